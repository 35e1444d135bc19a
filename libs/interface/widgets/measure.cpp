#include "interface/widgets/measure.hpp"
#include "interface/widgets/widgets_internal.hpp"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "interface/chrome/options.hpp"

namespace quirewell::interface::widgets {

std::string with_decimal(std::string_view text, char32_t separator) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (c == '.')
            base::utf8::append(out, separator);
        else
            out.push_back(c);
    return out;
}

namespace detail {

// A typed length in `unit`: every white-space character taken out, the rest read as a number
// with "," or "." as the decimal mark and an optional unit of its own (a bare number is in
// `unit`); none when that is no length.
std::optional<float> read_measure(std::string_view typed, geom::Unit unit) {
    std::string compact;
    for (std::size_t i = 0; i < typed.size();) {
        const base::utf8::Decoded d = base::utf8::decode(typed, i);
        const std::size_t len = std::max<std::size_t>(d.len, 1);
        if (!base::is_white_space(d.cp)) compact.append(typed.substr(i, len));
        i += len;
    }
    const std::optional<float> points = geom::parse_measure(compact, unit);
    if (!points) return std::nullopt;
    return *points / unit.points_per_unit();
}

}  // namespace detail
using detail::read_measure;

}  // namespace quirewell::interface::widgets

namespace quirewell::interface::options {

namespace {

std::optional<double> length_in(std::string_view typed, geom::Unit unit) {
    // Read in single precision, then widened.
    if (const std::optional<float> read = widgets::read_measure(typed, unit)) return static_cast<double>(*read);
    return std::nullopt;
}

}  // namespace

widgets::NumberField MeasureExt::measure(widgets::NumberField field, geom::Unit unit) {
    const char32_t separator = DECIMAL;
    field.suffix = std::string(unit.suffix());
    field.formatter = [separator](double value, widgets::DecimalRange decimals) {
        std::string text = widgets::format_in_range(value, decimals);
        return separator == '.' ? text : widgets::with_decimal(text, separator);
    };
    field.parser = [unit](std::string_view typed) { return length_in(typed, unit); };
    return field;
}

widgets::NumberField MeasureExt::measure_blank(widgets::NumberField field, geom::Unit unit) {
    field.formatter = [](double, widgets::DecimalRange) { return std::string(); };
    field.parser = [unit](std::string_view typed) { return length_in(typed, unit); };
    return field;
}

}  // namespace quirewell::interface::options
