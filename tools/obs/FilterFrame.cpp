#include "FilterFrame.h"

#include <graphics/vec4.h>

namespace
{
// Ends a texture render however the scope is left: OBS keeps a stack of
// targets and projections that must stay balanced.
class TextureRenderScope
{
public:
    explicit TextureRenderScope(gs_texrender_t* texrender) : texrender(texrender) {}
    ~TextureRenderScope() { gs_texrender_end(texrender); }
    TextureRenderScope(const TextureRenderScope&) = delete;
    TextureRenderScope& operator=(const TextureRenderScope&) = delete;

private:
    gs_texrender_t* texrender;
};

void clearTarget()
{
    vec4 transparent;
    vec4_zero(&transparent);
    gs_clear(GS_CLEAR_COLOR, &transparent, 0.0f, 0);
}
} // namespace

bool FilterFrame::capture(obs_source_t* filter, int width, int height)
{
    // OBS draws the source first into a texture of its own, in OBS's usual
    // sRGB format: a source that is sRGB-aware (OBS's picture source) writes
    // its colours encoded there, any other its bytes as they are. The copy
    // below skips the decoding, so the capture gets the bytes either way.
    if (!obs_source_process_filter_begin(filter, GS_RGBA, OBS_NO_DIRECT_RENDERING))
        return false;
    if (captured == nullptr)
        captured = gs_texrender_create(GS_RGBA_UNORM, GS_ZS_NONE);
    gs_texrender_reset(captured);
    if (!gs_texrender_begin(captured, static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
        return false;
    const TextureRenderScope scope(captured);
    clearTarget();
    // Top and bottom swapped: the picture's top row lands in GL's top row.
    gs_ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -100.0f, 100.0f);
    // A copy: the premultiplied texels as OBS made them.
    gs_blend_state_push();
    gs_enable_blending(false);
    obs_source_process_filter_end(filter, obs_get_base_effect(OBS_EFFECT_DEFAULT), static_cast<uint32_t>(width),
                                  static_cast<uint32_t>(height));
    gs_blend_state_pop();
    return true;
}

FFGLTextureStruct FilterFrame::input(int width, int height) const
{
    gs_texture_t* texture = captured != nullptr ? gs_texrender_get_texture(captured) : nullptr;
    const auto* name = texture != nullptr ? static_cast<const GLuint*>(gs_texture_get_obj(texture)) : nullptr;
    const auto w = static_cast<FFUInt32>(width);
    const auto h = static_cast<FFUInt32>(height);
    return {w, h, w, h, name != nullptr ? *name : 0u};
}

bool FilterFrame::renderOutput(int width, int height, const std::function<bool(GLuint framebuffer)>& draw)
{
    if (output == nullptr)
        output = gs_texrender_create(GS_RGBA_UNORM, GS_ZS_NONE);
    gs_texrender_reset(output);
    if (!gs_texrender_begin(output, static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
        return false;
    const TextureRenderScope scope(output);
    clearTarget();
    // OBS names no framebuffer, but the target it has just bound is the
    // texture render's own.
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    return draw(static_cast<GLuint>(framebuffer));
}

void FilterFrame::draw(int width, int height) const
{
    gs_texture_t* texture = output != nullptr ? gs_texrender_get_texture(output) : nullptr;
    if (texture == nullptr)
        return;
    gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
    const bool previous = gs_framebuffer_srgb_enabled();
    gs_enable_framebuffer_srgb(false);
    // Premultiplied colour goes over what lies below as OBS's own
    // premultiplied sources (pictures) draw theirs; whether to blend at all
    // stays the caller's choice.
    gs_blend_state_push();
    gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
    gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), texture);
    while (gs_effect_loop(effect, "Draw"))
        gs_draw_sprite(texture, GS_FLIP_V, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    gs_blend_state_pop();
    gs_enable_framebuffer_srgb(previous);
}

void FilterFrame::release()
{
    if (captured != nullptr)
        gs_texrender_destroy(captured);
    if (output != nullptr)
        gs_texrender_destroy(output);
    captured = nullptr;
    output = nullptr;
}
