/*
 * Renders one OBS source into an offscreen texture and copies it back as an OpenCV image. draw
 * fills the texrender target, and read stages that target into the staging surface and maps it.
 * take does both on a temporary instance, which frees its GPU objects on return.
 */
#include "SourceSnapshot.h"

#include <graphics/vec4.h>

#include <opencv2/imgproc.hpp>

#include <cstring>

SourceSnapshot::SourceSnapshot(int width, int height) : width(width), height(height)
{
    obs_enter_graphics();
    target = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
    stage = gs_stagesurface_create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), GS_RGBA);
    obs_leave_graphics();
}

SourceSnapshot::~SourceSnapshot()
{
    obs_enter_graphics();
    gs_stagesurface_destroy(stage);
    gs_texrender_destroy(target);
    obs_leave_graphics();
}

void SourceSnapshot::draw(obs_source_t* source)
{
    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
    obs_enter_graphics();
    // The reset lets begin run again on a target that was drawn before.
    gs_texrender_reset(target);
    if (gs_texrender_begin(target, w, h))
    {
        vec4 transparent;
        vec4_zero(&transparent);
        gs_clear(GS_CLEAR_COLOR, &transparent, 0.0f, 0);
        // Top 0 and bottom h give one unit per pixel, with y growing downward.
        gs_ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -100.0f, 100.0f);
        // The caller's blend state is kept and restored around the source's draw.
        gs_blend_state_push();
        gs_reset_blend_state();
        obs_source_video_render(source);
        gs_blend_state_pop();
        gs_texrender_end(target);
    }
    obs_leave_graphics();
}

cv::Mat SourceSnapshot::read()
{
    // Zero-filled, so a failed map returns transparent black.
    cv::Mat rgba(height, width, CV_8UC4, cv::Scalar::all(0));
    obs_enter_graphics();
    gs_stage_texture(stage, gs_texrender_get_texture(target));
    uint8_t* data = nullptr;
    uint32_t lineSize = 0;
    if (gs_stagesurface_map(stage, &data, &lineSize))
    {
        // Copied row by row because lineSize can exceed width*4 bytes.
        for (int y = 0; y < height; ++y)
            std::memcpy(rgba.ptr(y), data + static_cast<std::size_t>(y) * lineSize,
                        static_cast<std::size_t>(width) * 4);
        gs_stagesurface_unmap(stage);
    }
    obs_leave_graphics();
    cv::Mat bgra;
    cv::cvtColor(rgba, bgra, cv::COLOR_RGBA2BGRA);
    return bgra;
}

cv::Mat SourceSnapshot::take(obs_source_t* source, int width, int height)
{
    SourceSnapshot snapshot(width, height);
    snapshot.draw(source);
    return snapshot.read();
}
