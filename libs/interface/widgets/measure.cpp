#include "interface/widgets/measure.hpp"

#include <algorithm>
#include <unordered_map>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::widgets {

namespace {

char32_t& separator_now() {
    static char32_t separator = '.';
    return separator;
}

}  // namespace

char32_t decimal() { return separator_now(); }
void set_decimal(char32_t separator) { separator_now() = separator; }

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

std::string measure_text(float value, geom::Unit unit, char32_t separator) {
    return unit.format_with(separator, value * unit.points_per_unit());
}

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

bool drag_shown(const char* id, float& value, float speed, float min, float max, const char* format, int flags,
                const std::function<std::string(float)>& shown) {
    // The toolkit's text is drawn invisible and ours over it, except in its own text entry.
    if (ImGui::TempInputIsActive(ImGui::GetID(id))) return ImGui::DragFloat(id, &value, speed, min, max, format, flags);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    const bool changed = ImGui::DragFloat(id, &value, speed, min, max, format, flags);
    ImGui::PopStyleColor();
    if (ImGui::TempInputIsActive(ImGui::GetItemID())) return changed;  // opened in this frame
    const std::string text = shown(value);
    ImGui::RenderTextClipped(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), text.c_str(), text.c_str() + text.size(),
                             nullptr, ImVec2(0.5f, 0.5f));
    return changed;
}

LengthEdit length_box(const char* id, float value, float width, float speed, float min, float max, geom::Unit unit) {
    // The text being typed, by the box's toolkit id, while the box is a text field.
    static std::unordered_map<ImGuiID, std::string> typed;
    const char32_t separator = decimal();
    LengthEdit out;
    const ImGuiID key = ImGui::GetID(id);
    const ImGuiID focus = ImGui::GetID((std::string(id) + "#focus").c_str());
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const auto found = typed.find(key);
    if (found == typed.end()) {
        float v = value;
        ImGui::SetNextItemWidth(width);
        // "%.2f" rounds what a drag gives to the two decimals the box shows. The toolkit's own
        // text entry is left off: it takes neither a unit nor a decimal comma.
        const bool changed = drag_shown(id, v, speed, 0, 0, "%.2f", ImGuiSliderFlags_NoInput,
                                        [&](float x) { return measure_text(x, unit, separator); });
        out.shown = measure_text(v, unit, separator);
        out.dragging =
            ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left) && !ImGui::IsItemActivated();
        if (const float now = dialogs::settle_length(v, value, min, max); changed && now != value) out.value = now;
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            typed[key] = unit.number(separator, value * unit.points_per_unit());
            storage->SetBool(focus, true);  // asks for the keyboard next frame
        }
        return out;
    }
    std::string& text = found->second;
    if (storage->GetBool(focus, false)) {
        storage->SetBool(focus, false);
        ImGui::SetKeyboardFocusHere();
    }
    ImGui::SetNextItemWidth(width);
    ImGui::PushID(id);
    bool tabbed = false;
    line_field("##typed", text, ImGuiInputTextFlags_AutoSelectAll, nullptr, &tabbed);
    ImGui::PopID();
    out.shown = text;
    // Enter, a click elsewhere or Tab takes the typed length; the box is a drag box again next frame.
    if (!ImGui::IsItemDeactivated() && !tabbed) return out;
    const std::optional<float> read = read_measure(text, unit);
    typed.erase(found);
    if (const float now = read ? dialogs::settle_length(*read, value, min, max) : value; now != value) out.value = now;
    return out;
}

}  // namespace quirewell::interface::widgets
