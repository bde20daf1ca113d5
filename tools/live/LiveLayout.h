// Where skeinfly-live puts things in its window: the effect's picture on the
// left, the parameter panel on the right and the status line along the
// bottom. Sizes are in framebuffer pixels; rectangles are in GL's
// coordinates (origin at the bottom left).
#pragma once

#include <opencv2/core.hpp>

class LiveLayout
{
public:
    static constexpr int panelWidth = 400;
    static constexpr int statusHeight = 26;
    // Below this the panel's controls would mostly be scrolled away.
    static constexpr int minimumHeight = 720;

    // The window's first size in an area of the screen (a monitor's work
    // area less the window's frame): the effect's output at most at its own
    // size, scaled down with its aspect kept until the picture, the panel
    // and the status line fit; at least minimumHeight high where the area
    // allows, for the panel.
    static cv::Size window(cv::Size output, cv::Size area);

    // The picture's place in a window of any size: scaled into what the
    // panel (when shown) and the status line leave, aspect kept, centred.
    static cv::Rect picture(cv::Size window, cv::Size output, bool panelShown);
};
