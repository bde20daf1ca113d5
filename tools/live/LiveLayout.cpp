#include "LiveLayout.h"

#include <algorithm>
#include <cstdint>

namespace
{
// The largest size of output's aspect within room, or output itself when it
// fits and may not grow. In integers, so that the side that binds fills
// the room exactly.
cv::Size fitted(cv::Size output, cv::Size room, bool grow)
{
    if (!grow && output.width <= room.width && output.height <= room.height)
        return output;
    const std::int64_t w = output.width;
    const std::int64_t h = output.height;
    if (w * room.height >= room.width * h)
        return cv::Size(room.width, std::max<int>(1, static_cast<int>(h * room.width / w)));
    return cv::Size(std::max<int>(1, static_cast<int>(w * room.height / h)), room.height);
}
} // namespace

cv::Size LiveLayout::window(cv::Size output, cv::Size area)
{
    const cv::Size shown =
        fitted(output, cv::Size(std::max(1, area.width - panelWidth), std::max(1, area.height - statusHeight)), false);
    return cv::Size(shown.width + panelWidth,
                    std::max(shown.height + statusHeight, std::min(minimumHeight, area.height)));
}

cv::Rect LiveLayout::picture(cv::Size window, cv::Size output, bool panelShown)
{
    const cv::Size room(std::max(1, window.width - (panelShown ? panelWidth : 0)),
                        std::max(1, window.height - statusHeight));
    // A window made larger than the output shows it larger too.
    cv::Size shown = fitted(output, room, true);
    // A room within a pixel of the picture's aspect (the window's first
    // size, rounded) is filled.
    if (room.width - shown.width <= 1 && room.height - shown.height <= 1)
        shown = room;
    return cv::Rect((room.width - shown.width) / 2, statusHeight + (room.height - shown.height) / 2, shown.width,
                    shown.height);
}
