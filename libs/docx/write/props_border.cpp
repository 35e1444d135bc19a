// Border lines, border sets, cell margins, shading and the start tag of a tracked change.
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "docx/write/props.hpp"

namespace quirewell::docx::write::props {

using namespace doc::props;

std::int64_t scaled(float v, float lo, float hi, double factor) {
    double x = std::isnan(v) ? 0.0 : static_cast<double>(v);
    x = std::clamp(x, static_cast<double>(lo), static_cast<double>(hi));
    return static_cast<std::int64_t>(std::round(x * factor));
}

std::int64_t twips(float points) { return scaled(points, -14400, 14400, 20); }

void toggle(W& w, std::string_view name, std::optional<bool> value) {
    if (!value) return;
    if (*value)
        w.empty(name);
    else
        w.val(name, "0");
}

namespace {

std::string_view line_style(BorderStyle s) {
    switch (s) {
    case BorderStyle::none:
        return "nil";
    case BorderStyle::single:
        return "single";
    case BorderStyle::double_:
        return "double";
    case BorderStyle::dotted:
        return "dotted";
    case BorderStyle::dashed:
        return "dashed";
    case BorderStyle::thick:
        return "thick";
    case BorderStyle::triple:
        return "triple";
    case BorderStyle::dotDash:
        return "dotDash";
    case BorderStyle::wave:
        return "wave";
    }
    return "single";
}

}  // namespace

void border_el(W& w, std::string_view name, const Border& b) {
    // A line thinner than a sixteenth of a point (the hairlines other word processors draw) still
    // shows: it is written as the thinnest width the attribute holds, not as a line of no width,
    // which no reader draws.
    std::int64_t eighths = scaled(b.width, 0, 12, 8);
    if (eighths == 0 && b.width > 0) eighths = 1;
    std::string sz = std::to_string(eighths);
    std::string space = std::to_string(scaled(b.space, 0, 31, 1));
    std::string color = b.color ? b.color->hex() : std::string("auto");
    // The file's own keyword while it still stands for the style the record has.
    std::string_view line =
        !b.line.empty() && border_style_from_ooxml(b.line) == b.style ? std::string_view(b.line) : line_style(b.style);
    w.empty(name, {{"w:val", std::string(line)}, {"w:sz", sz}, {"w:space", space}, {"w:color", color}});
}

void borders(W& w, std::string_view name, const Borders& set, std::optional<std::string_view> between_name,
             const Attrs& start_attrs) {
    w.open(name, start_attrs);
    if (set.top) border_el(w, "w:top", *set.top);
    if (set.left) border_el(w, "w:left", *set.left);
    if (set.bottom) border_el(w, "w:bottom", *set.bottom);
    if (set.right) border_el(w, "w:right", *set.right);
    if (between_name) {
        if (set.between) border_el(w, *between_name, *set.between);
        if (*between_name == "w:insideH" && set.inside_v) border_el(w, "w:insideV", *set.inside_v);
    }
    w.close(name);
}

void margins(W& w, std::string_view name, float top, float left, float bottom, float right) {
    w.open(name);
    auto side = [&](std::string_view side_name, float v) {
        w.empty(side_name, {{"w:w", std::to_string(scaled(v, 0, 1584, 20))}, {"w:type", "dxa"}});
    };
    side("w:top", top);
    side("w:left", left);
    side("w:bottom", bottom);
    side("w:right", right);
    w.close(name);
}

void margins(W& w, std::string_view name, const std::array<float, 4>& m) { margins(w, name, m[0], m[1], m[2], m[3]); }

void open_change(W& w, std::string_view name, const Attrs& attrs) { w.open(name, attrs); }

void shd(W& w, Rgb fill) { w.empty("w:shd", {{"w:val", "clear"}, {"w:color", "auto"}, {"w:fill", fill.hex()}}); }

}  // namespace quirewell::docx::write::props
