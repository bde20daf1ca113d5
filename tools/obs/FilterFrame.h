// What a filter draws in OBS: the picture of the source below it captured
// into a texture for the effect, the effect's output target, and the draw of
// that output into OBS's target. OBS's context is current (video_render, or
// obs_enter_graphics) for every call.
//
// Colour: both textures are plain UNORM RGBA8, never sRGB, and the filter is
// not sRGB-aware, so bytes pass through unchanged (an sRGB texture would
// hand the effect grey 128 as 55). What a source wrote into OBS's own sRGB
// texture is copied as bytes, encoded as OBS keeps them.
// Orientation: OBS keeps the top row first; an FFGL effect expects GL's
// bottom-left origin. The capture draws the picture upside down in OBS's
// terms, so that the effect sees it the right way up, and the draw back
// flips the output again.
// Alpha: the capture holds what OBS hands a filter, premultiplied, and the
// output is drawn back as premultiplied colour (one, one minus source
// alpha), as OBS's own picture sources draw theirs (see EffectFilter).
#pragma once

#include "FFGL.h"

#include <obs-module.h>

#include <epoxy/gl.h>

#include <functional>

class FilterFrame
{
public:
    FilterFrame() = default;
    FilterFrame(const FilterFrame&) = delete;
    FilterFrame& operator=(const FilterFrame&) = delete;

    // The filter's input, width x height, into the capture texture. False
    // when OBS has nothing to draw.
    bool capture(obs_source_t* filter, int width, int height);
    // The capture as an FFGL input.
    FFGLTextureStruct input(int width, int height) const;
    // Binds the output target cleared to transparent black and calls draw
    // with its framebuffer name; answers draw's answer, false when the
    // target cannot be had.
    bool renderOutput(int width, int height, const std::function<bool(GLuint framebuffer)>& draw);
    // The last output into OBS's current target, width x height.
    void draw(int width, int height) const;
    // Destroys the textures; harmless twice.
    void release();

private:
    gs_texrender_t* captured = nullptr;
    gs_texrender_t* output = nullptr;
};
