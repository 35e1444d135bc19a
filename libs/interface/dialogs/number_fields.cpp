#include "interface/dialogs/number_fields.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include <imgui.h>
#include <imgui_internal.h>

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

bool length_field(const char* id, float& value, geom::Unit unit, float speed, float lo, float hi, bool blank) {
    // The text being typed into a field, by the field's id; a field without one is a drag box.
    static std::unordered_map<ImGuiID, std::string> typing;
    const ImGuiID key = ImGui::GetID(id);
    const ImGuiID focus = ImGui::GetID((std::string(id) + "#focus").c_str());
    const float before = value;
    ImGui::SetNextItemWidth(110);
    const auto found = typing.find(key);
    if (found == typing.end()) {
        const std::string format = blank ? std::string() : "%.2f" + std::string(unit.suffix());
        // The toolkit's own clamping is left off: it would also hold a value nobody edited. The
        // box shows the length as the ribbon's do, with the region's decimal separator.
        const char32_t separator = widgets::decimal();
        const bool edited = widgets::drag_shown(
            id, value, speed, 0, 0, format.c_str(), ImGuiSliderFlags_None,
            [&](float v) { return blank ? std::string() : widgets::measure_text(v, unit, separator); });
        // Its own text box (Tab, a double-click, Ctrl+click or Enter opens it) takes only digits
        // and knows no units: the field's text box stands in for it from the next frame.
        if (ImGui::TempInputIsActive(key)) {
            ImGui::ClearActiveID();
            value = before;
            char number[32] = "";
            if (!blank) std::snprintf(number, sizeof number, "%.2f", static_cast<double>(value));
            typing[key] = widgets::with_decimal(number, widgets::decimal());
            ImGui::GetStateStorage()->SetBool(focus, true);  // asks for the keyboard next frame
            return false;
        }
        if (!edited) return false;
        value = settle_length(value, before, lo, hi);
        return value != before;
    }
    if (ImGui::GetStateStorage()->GetBool(focus, false)) {
        ImGui::GetStateStorage()->SetBool(focus, false);
        ImGui::SetKeyboardFocusHere();
    }
    ImGui::PushID(id);
    // Tab is left to the toolkit, which moves on to the next field as from its own text box.
    const bool edited = widgets::line_field("##typed", found->second, ImGuiInputTextFlags_AutoSelectAll);
    ImGui::PopID();
    // Each edit that reads as a length is taken at once, as the toolkit's own text box does.
    if (edited)
        if (const std::optional<float> typed = widgets::read_measure(found->second, unit))
            value = settle_length(*typed, before, lo, hi);
    if (ImGui::IsItemDeactivated()) typing.erase(found);
    return value != before;
}

bool count_field(const char* id, uint32_t& value, uint32_t lo, uint32_t hi, float width, std::string_view zero_text) {
    const uint32_t before = value;
    // The toolkit prints a format without a conversion as it stands; a '%' of the text is doubled.
    std::string format = "%lld";
    if (value == 0 && !zero_text.empty()) {
        format.clear();
        for (const char c : zero_text) format += c == '%' ? std::string("%%") : std::string(1, c);
    }
    // Edited as a signed number: a typed "-1" is a number below the minimum, not one that wraps
    // round to the top of the unsigned range.
    int64_t edited_value = value;
    const int64_t least = lo, most = hi;
    ImGui::SetNextItemWidth(width);
    const bool edited = ImGui::DragScalar(id, ImGuiDataType_S64, &edited_value, 0.2f, &least, &most, format.c_str(),
                                          ImGuiSliderFlags_AlwaysClamp);
    if (!edited) return false;
    value = static_cast<uint32_t>(std::clamp(edited_value, least, most));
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
