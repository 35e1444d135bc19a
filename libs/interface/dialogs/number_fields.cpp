/*
 * Supplies the number fields, label cells and radio or check helpers that dialogs build their
 * grids from. Each field draws a toolkit control over the caller's variable and reports whether
 * the value changed in this frame. Labels are translated from their English text and also
 * announced to accessibility for the control that follows, so a label has to be drawn before its
 * field. FieldGrid ties a table's begin and end to its own lifetime, while the functions in
 * `fields` work in a table the caller has already opened.
 */
#include "interface/dialogs/number_fields.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/json_util.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/widgets/measure.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

bool length_field(const char* id, float& value, geom::Unit unit, float speed, float lo, float hi, bool blank,
                  widgets::DecimalRange decimals) {
    widgets::NumberField field;
    field.speed = speed;
    field.min = lo;
    field.max = hi;
    field.decimals = decimals;
    field = blank ? options::MeasureExt::measure_blank(std::move(field), unit)
                  : options::MeasureExt::measure(std::move(field), unit);
    ImGui::SetNextItemWidth(110);
    return widgets::number_field(id, value, field);
}

bool count_field(const char* id, uint32_t& value, uint32_t lo, uint32_t hi, float width, std::string_view zero_text) {
    const uint32_t before = value;
    // The toolkit prints a format without a conversion as it stands; a '%' of the text is doubled.
    std::string format = "%lld";
    if (value == 0 && !zero_text.empty()) {
        format.clear();
        // A text of "50%" becomes the format "50%%", which prints as "50%".
        for (const char c : zero_text) format += c == '%' ? std::string("%%") : std::string(1, c);
    }
    // Edited as a signed number: a typed "-1" is a number below the minimum, not one that wraps
    // round to the top of the unsigned range.
    int64_t edited_value = value;
    // The toolkit reads value and limits through untyped pointers as 64-bit signed numbers, so the
    // limits need that type too.
    const int64_t least = lo, most = hi;
    ImGui::SetNextItemWidth(width);
    const bool edited = ImGui::DragScalar(id, ImGuiDataType_S64, &edited_value, 0.2f, &least, &most, format.c_str(),
                                          ImGuiSliderFlags_AlwaysClamp);
    // Without an edit nothing is written back, so a value already outside the range stays as it
    // is.
    if (!edited) return false;
    // Clamped before narrowing: with `lo` 1, a typed -1 becomes 1. If the value was 1 already, the
    // result is false despite the edit.
    value = static_cast<uint32_t>(std::clamp(edited_value, least, most));
    return value != before;
}

FieldGrid::FieldGrid(const char* id, int columns, float label_width) {
    open_ = begin_grid(id, columns);
    // Column widths have to be declared before the first row is begun, which is why this happens
    // in the constructor. Even indexes are the label columns.
    if (open_ && label_width > 0) {
        for (int c = 0; c < columns; ++c)
            if (c % 2 == 0)
                ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, label_width);
            else
                ImGui::TableSetupColumn(nullptr);
    }
}

FieldGrid::~FieldGrid() {
    // The table may be ended only if it was really begun.
    if (open_) end_grid();
}

void FieldGrid::cell() {
    if (open_) ImGui::TableNextColumn();
}

void FieldGrid::label(std::string_view english) {
    cell();
    ImGui::AlignTextToFramePadding();
    const std::string shown = i18n::t(english);
    ImGui::TextUnformatted(shown.c_str());
    a11y::label_next(shown);  // screen readers call the field beside it by it
}

bool radio(std::string_view english, bool selected) { return widgets::radio(i18n::t(english).c_str(), selected); }

bool check(std::string_view english, bool& value) { return widgets::check(i18n::t(english).c_str(), &value); }

void direction_radios(bool& rtl) {
    // The flag changes before the second button is drawn, so both show the new direction in the
    // same frame.
    if (radio("Left-to-right", !rtl)) rtl = false;
    mark_item("rtl.false");
    ImGui::SameLine();
    if (radio("Right-to-left", rtl)) rtl = true;
    mark_item("rtl.true");
}

namespace fields {

void label(std::string_view english) {
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    const std::string shown = i18n::t(english);
    ImGui::TextUnformatted(shown.c_str());
    a11y::label_next(shown);
}

void cell() { ImGui::TableNextColumn(); }

Json json_number(float v) { return std::isfinite(v) ? engine::f32_value(v) : Json(nullptr); }

float kept(float value, float previous, float lo, float hi) {
    // Tested first because std::clamp would hand a NaN straight back.
    if (!std::isfinite(value)) return previous;
    return std::clamp(value, lo, hi);
}

bool number(const char* id, float& value, float speed, float lo, float hi, const char* format, float width) {
    const float before = value;
    ImGui::SetNextItemWidth(width);
    ImGui::DragFloat(id, &value, speed, lo, hi, format, ImGuiSliderFlags_AlwaysClamp);
    // Applied every frame, edited or not: 12 in a range of 0 to 10 becomes 10 at once and counts
    // as a change. If the earlier value was not finite either, zero brought into the range stands
    // in, for example 1 in a range of 1 to 5.
    value = kept(value, std::isfinite(before) ? before : std::clamp(0.0f, lo, hi), lo, hi);
    return value != before;
}

}  // namespace fields

}  // namespace quirewell::interface::dialogs
