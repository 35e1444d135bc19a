// The text watermark run: a VML text path (shape type 136) stretched over a box whose width
// follows the page and whose height follows the length of the text.
#include "docx/write/watermark.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/numeric.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "docx/common/container.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write::watermark {

namespace {

constexpr std::size_t kMaxText = 200;
constexpr std::size_t kMaxFont = 100;

using base::finite_or_zero;

std::string one_decimal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

// The watermark text as written: its first 200 characters, unchanged (not trimmed).
std::string text(std::string_view t) {
    std::size_t at = 0;
    for (std::size_t chars = 0; at < t.size() && chars < kMaxText; ++chars) at += base::utf8::decode(t, at).len;
    return std::string(t.substr(0, at));
}

// The font family as written: the characters of `font` other than the double quote, the
// apostrophe, ":" and ";", at most 100 of them; "Aptos" when that is blank.
std::string font_family(std::string_view font) {
    std::string out;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < font.size() && kept < kMaxFont;) {
        auto d = base::utf8::decode(font, at);
        // These would end the quoted family name or the declaration inside the style text.
        if (d.cp != '"' && d.cp != '\'' && d.cp != ':' && d.cp != ';') {
            out.append(font.substr(at, d.len));
            ++kept;
        }
        at += d.len;
    }
    if (base::trim_white_space(out).empty()) return "Aptos";
    return out;
}

}  // namespace

std::optional<std::string> run(const doc::Watermark& watermark, std::uint32_t number,
                               const doc::section::SectionProps& section) {
    const std::string t = text(watermark.text);
    if (base::trim_white_space(t).empty()) return std::nullopt;

    const float w = std::clamp(finite_or_zero(section.pageW), 72.0f, 4000.0f);
    const float h = std::clamp(finite_or_zero(section.pageH), 72.0f, 4000.0f);
    const float reference = watermark.diagonal ? std::sqrt(w * w + h * h) : w;
    float width = std::clamp(reference * 0.5f, 36.0f, 2000.0f);
    const std::size_t count = std::max<std::size_t>(base::utf8::count_chars(t), 1);
    float height = std::clamp(width / (static_cast<float>(count) * 0.55f), 12.0f, 400.0f);

    std::string style = "position:absolute;margin-left:0;margin-top:0;width:" + one_decimal(width) +
                        "pt;height:" + one_decimal(height) + "pt;";
    if (watermark.diagonal) style += "rotation:315;";
    style +=
        "z-index:-251654144;mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
        "mso-position-vertical:center;mso-position-vertical-relative:margin";
    const std::string path_style = "font-family:\"" + font_family(watermark.font) + "\";font-size:1pt";

    W x;
    x.open("w:r").open("w:rPr").empty("w:noProof").close("w:rPr").open("w:pict");
    x.open("v:shapetype", {{"id", "_x0000_t136"},
                           {"coordsize", "21600,21600"},
                           {"o:spt", "136"},
                           {"path", "m0,0l21600,0m0,21600l21600,21600e"}});
    x.empty("v:path", {{"textpathok", "t"}});
    x.empty("v:textpath", {{"on", "t"}, {"fitshape", "t"}});
    x.close("v:shapetype");
    const std::string id = "PowerPlusWaterMarkObject" + std::to_string(number);
    const std::string fill = "#" + hex(watermark.color);
    x.open("v:shape", {{"id", id},
                       {"type", "#_x0000_t136"},
                       {"style", style},
                       {"o:allowincell", "f"},
                       {"fillcolor", fill},
                       {"stroked", "f"}});
    if (watermark.semitransparent) x.empty("v:fill", {{"opacity", ".5"}});
    x.empty("v:textpath", {{"style", path_style}, {"string", t}});
    x.close("v:shape").close("w:pict").close("w:r");
    return x.take();
}

}  // namespace quirewell::docx::write::watermark
