/*
 * Works out one scale factor from the environment or, when that is silent, from the X server. Text
 * from either source goes through positive, which turns unusable numbers into none, and the result
 * is clamped at the end. The overload without arguments opens a connection just for the call and
 * hands it to the other.
 */
#include "display_scale.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace quirewell::platform {

namespace {

std::optional<float> positive(std::string_view text) {
    std::string s(text);
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    // Text after the number is accepted, so "96 dpi" gives 96. Text without a number, zero,
    // negatives, infinity and NaN give none.
    if (end == s.c_str() || !std::isfinite(v) || v <= 0) return std::nullopt;
    return v;
}

}  // namespace

namespace detail {

// The Xft.dpi value of an X resource database's text; none when absent or not a positive number.
std::optional<float> xft_dpi(std::string_view resources) {
    size_t at = 0;
    while (at < resources.size()) {
        size_t end = resources.find('\n', at);
        if (end == std::string_view::npos) end = resources.size();
        std::string_view line = resources.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with("Xft.dpi:")) continue;
        line.remove_prefix(8);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        // The first Xft.dpi line decides, even when its value is unusable.
        return positive(line);
    }
    return std::nullopt;
}

}  // namespace detail

float desktop_scale(Display* display) {
    float scale = 1.0f;
    if (const char* gdk = std::getenv("GDK_SCALE"); gdk && *gdk) {
        // An unusable GDK_SCALE counts as 1, and the X resources still aren't consulted.
        // GDK_SCALE=2 with GDK_DPI_SCALE=0.5 gives 1.
        scale = positive(gdk).value_or(1.0f);
        if (const char* dpi = std::getenv("GDK_DPI_SCALE"); dpi && *dpi) scale *= positive(dpi).value_or(1.0f);
    } else if (display) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The resources are the root window's property; 1 MiB of them is far more than a desktop sets.
        if (XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, 1L << 18, False, XA_STRING,
                               &type, &format, &items, &after, &data) == Success &&
            data) {
            if (type == XA_STRING && format == 8)
                if (auto dpi = detail::xft_dpi(std::string_view(reinterpret_cast<const char*>(data), items)))
                    scale = *dpi / 96.0f;
            // Xlib allocated the data, so it is freed whatever its type.
            XFree(data);
        }
    }
    // 144 dpi gives 1.5 and passes unchanged; 480 dpi gives 5 and becomes 4.
    return std::clamp(scale, 0.5f, 4.0f);
}

float desktop_scale() {
    // With GDK_SCALE set the other overload doesn't touch the display, so no connection is opened.
    if (const char* gdk = std::getenv("GDK_SCALE"); gdk && *gdk) return desktop_scale(nullptr);
    Display* display = XOpenDisplay(nullptr);
    const float scale = desktop_scale(display);
    if (display) XCloseDisplay(display);
    return scale;
}

}  // namespace quirewell::platform
