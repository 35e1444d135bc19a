#include "interface/chrome/title_bar_geometry_internal.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace quirewell::interface::chrome {

namespace {

// The shortest text that reads back as the same float, with a decimal point where it would have
// none ("28.0", "127.9", "1e20", "inf", "NaN").
std::string float_text(float v) {
    if (std::isnan(v)) return "NaN";
    std::string s = fmt::format("{}", v);
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

}  // namespace

std::string debug_form(const MacTitleBar& bar) {
    return "MacTitleBar { height: " + float_text(bar.height) + ", content_left: " + float_text(bar.content_left) + " }";
}

TitleBarGeometry title_bar_geometry(bool native, const MacTitleBar& bar) {
    TitleBarGeometry g;
    if (!native) return g;
    g.bar_height = bar.height;
    g.item_height = 22;
    // Truncated toward zero into a signed byte; a value that is not a number gives 0.
    const float left = std::isnan(bar.content_left) ? 0.0f : std::clamp(std::trunc(bar.content_left), -128.0f, 127.0f);
    g.left = left;
    return g;
}

}  // namespace quirewell::interface::chrome
