#include "interface/dialogs/number_fields.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "interface/a11y/access.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/widgets/measure.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

float settle_length(float typed, float before, float lo, float hi) {
    if (!std::isfinite(typed)) return before;
    return lo <= hi ? std::clamp(typed, lo, hi) : typed;
}

bool length_field(const char* id, float& value, geom::Unit unit, float speed, float lo, float hi) {
    const std::string format = "%.2f" + std::string(unit.suffix());
    const float before = value;
    ImGui::SetNextItemWidth(110);
    // The toolkit's own clamping is left off: it would also hold a value nobody edited. The box
    // shows the length as the ribbon's do, with the region's decimal separator.
    const char32_t separator = widgets::decimal();
    const bool edited = widgets::drag_shown(id, value, speed, 0, 0, format.c_str(), ImGuiSliderFlags_None,
                                            [&](float v) { return widgets::measure_text(v, unit, separator); });
    if (!edited) return false;
    value = settle_length(value, before, lo, hi);
    return value != before;
}

bool count_field(const char* id, uint32_t& value, uint32_t lo, uint32_t hi) {
    const uint32_t before = value;
    ImGui::SetNextItemWidth(110);
    const bool edited =
        ImGui::DragScalar(id, ImGuiDataType_U32, &value, 0.2f, &lo, &hi, "%u", ImGuiSliderFlags_AlwaysClamp);
    if (!edited) return false;
    value = std::clamp(value, lo, hi);
    return value != before;
}

FieldGrid::FieldGrid(const char* id, int columns, float label_width) {
    open_ = begin_grid(id, columns);
    if (open_ && label_width > 0) {
        for (int c = 0; c < columns; ++c)
            if (c % 2 == 0)
                ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, label_width);
            else
                ImGui::TableSetupColumn(nullptr);
    }
}

FieldGrid::~FieldGrid() {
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
    if (radio("Left-to-right", !rtl)) rtl = false;
    mark_item("rtl.false");
    ImGui::SameLine();
    if (radio("Right-to-left", rtl)) rtl = true;
    mark_item("rtl.true");
}

}  // namespace quirewell::interface::dialogs
