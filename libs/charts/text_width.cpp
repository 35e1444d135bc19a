#include "charts/text_width.hpp"

#include <cmath>

#include "base/control_char.hpp"
#include "base/utf8.hpp"

namespace quirewell::charts {

namespace {

// The estimated advance of a character in ems: 0.55, and a whole em for an East Asian wide
// character, which the estimate would otherwise draw at half its width.
constexpr double kAdvance = 0.55;
constexpr double kWideAdvance = 1.0;

// East Asian wide and fullwidth characters (Unicode East Asian Width W and F): Hangul Jamo,
// CJK radicals to ideographs, Yi, Hangul syllables, compatibility ideographs, vertical and
// small forms, fullwidth forms, wide symbols and emoji, the supplementary ideograph planes.
bool wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

double em_of(char32_t c) { return wide(c) ? kWideAdvance : kAdvance; }

}  // namespace

float text_width(std::string_view text, float size, bool) {
    if (text.empty() || !(size > 0) || !std::isfinite(size)) return 0;
    double ems = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        ems += em_of(d.cp);
        i += d.len > 0 ? d.len : 1;
    }
    return static_cast<float>(ems * static_cast<double>(size));
}

std::size_t fitting_prefix(std::string_view text, float width, float size, bool) {
    if (!(size > 0) || !std::isfinite(size)) return width >= 0 ? text.size() : 0;
    double w = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        w += em_of(d.cp) * static_cast<double>(size);
        if (w > static_cast<double>(width) + 1e-4) return i;
        i += d.len > 0 ? d.len : 1;
    }
    return text.size();
}

std::string spaced_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const std::size_t n = d.len > 0 ? d.len : 1;
        if (base::is_control(d.cp))
            out += ' ';
        else
            out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace quirewell::charts
