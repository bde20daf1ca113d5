/*
 * Implements both test picture source types as libobs callbacks over a Picture. show, on the
 * test's thread, stores a copy of the image and marks it changed. render, on OBS's graphics
 * thread, turns a changed image into a texture before drawing it. guard keeps these threads and
 * the size callbacks from seeing a half-replaced image.
 */
#include "TestPictureSource.h"

#include <mutex>

namespace
{
struct Picture
{
    // Set only by makeSrgbAwarePicture. It picks the texture format, the sampling and the
    // framebuffer encoding in render.
    bool srgbAware = false;
    std::mutex guard;
    cv::Mat bgra;
    // Starts true, so the first render builds from whatever bgra holds.
    bool changed = true;
    gs_texture_t* texture = nullptr;
};

Picture* pictureOf(void* data)
{
    return static_cast<Picture*>(data);
}

const char* name(void*)
{
    return "Test picture";
}

void* makePicture(obs_data_t*, obs_source_t*)
{
    return new Picture;
}

void* makeSrgbAwarePicture(obs_data_t*, obs_source_t*)
{
    auto* picture = new Picture;
    picture->srgbAware = true;
    return picture;
}

void destroy(void* data)
{
    Picture* picture = pictureOf(data);
    obs_enter_graphics();
    gs_texture_destroy(picture->texture);
    obs_leave_graphics();
    delete picture;
}

uint32_t width(void* data)
{
    const std::lock_guard<std::mutex> lock(pictureOf(data)->guard);
    return static_cast<uint32_t>(pictureOf(data)->bgra.cols);
}

uint32_t height(void* data)
{
    const std::lock_guard<std::mutex> lock(pictureOf(data)->guard);
    return static_cast<uint32_t>(pictureOf(data)->bgra.rows);
}

void render(void* data, gs_effect_t* effect)
{
    Picture* picture = pictureOf(data);
    const std::lock_guard<std::mutex> lock(picture->guard);
    if (picture->changed)
    {
        // The old texture goes first, so an empty picture leaves none and nothing is drawn.
        gs_texture_destroy(picture->texture);
        picture->texture = nullptr;
        if (!picture->bgra.empty())
        {
            const uint8_t* rows = picture->bgra.data;
            // One level from a single pointer. show stores a clone, whose rows sit back to back at
            // cols*4 bytes each.
            picture->texture =
                gs_texture_create(static_cast<uint32_t>(picture->bgra.cols), static_cast<uint32_t>(picture->bgra.rows),
                                  picture->srgbAware ? GS_BGRA : GS_BGRA_UNORM, 1, &rows, 0);
        }
        picture->changed = false;
    }
    if (picture->texture == nullptr)
        return;
    // The framebuffer's sRGB state is switched for this draw only and restored after it.
    const bool previous = gs_framebuffer_srgb_enabled();
    gs_enable_framebuffer_srgb(picture->srgbAware);
    gs_eparam_t* image = gs_effect_get_param_by_name(effect, "image");
    if (picture->srgbAware)
        gs_effect_set_texture_srgb(image, picture->texture);
    else
        gs_effect_set_texture(image, picture->texture);
    gs_draw_sprite(picture->texture, 0, static_cast<uint32_t>(picture->bgra.cols),
                   static_cast<uint32_t>(picture->bgra.rows));
    gs_enable_framebuffer_srgb(previous);
}
} // namespace

void TestPictureSource::registerTypes()
{
    obs_source_info info = {};
    // One info fills both registrations. The second changes only the id, the flags and create.
    info.id = id;
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_VIDEO;
    info.get_name = name;
    info.create = makePicture;
    info.destroy = destroy;
    info.get_width = width;
    info.get_height = height;
    info.video_render = render;
    obs_register_source(&info);
    info.id = srgbAwareId;
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_SRGB;
    info.create = makeSrgbAwarePicture;
    obs_register_source(&info);
}

obs_source_t* TestPictureSource::create(const std::string& sourceName, const cv::Mat& bgra, bool srgbAware)
{
    obs_source_t* source = obs_source_create_private(srgbAware ? srgbAwareId : id, sourceName.c_str(), nullptr);
    // The picture is shown before returning, so the first render already has it.
    show(source, bgra);
    return source;
}

void TestPictureSource::show(obs_source_t* source, const cv::Mat& bgra)
{
    Picture* picture = pictureOf(obs_obj_get_data(source));
    const std::lock_guard<std::mutex> lock(picture->guard);
    picture->bgra = bgra.clone();
    picture->changed = true;
}
