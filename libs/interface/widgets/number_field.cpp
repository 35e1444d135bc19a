#include "interface/widgets/number_field.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/white_space.hpp"

namespace quirewell::interface::widgets {

namespace {

std::string fixed_decimals(double value, int decimals) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Whether a number read back from a text is the field's number: equal as single-precision
// numbers, give or take the rounding a division in single precision leaves (16 of its steps).
bool reads_back(double read, double value) {
    const float a = static_cast<float>(read), b = static_cast<float>(value);
    if (a == b) return true;
    const float largest = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= 16 * FLT_EPSILON * largest;
}

// The plain reading of typed text: a number in the C locale's form, white space around it allowed.
std::optional<double> plain_number(std::string_view typed) {
    std::string text(typed);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    for (; *end; ++end)
        if (!base::is_white_space(static_cast<unsigned char>(*end))) return std::nullopt;
    return v;
}

std::string formatted(const NumberField& field, float value) {
    return field.formatter ? field.formatter(value, field.decimals) : format_in_range(value, field.decimals);
}

// The last number field drawn and its text.
struct LastField {
    ImGuiID id = 0;
    int frame = -1;
    std::string text;
};
LastField& last_field() {
    static LastField last;
    return last;
}

// The field being typed into (one at most): its text as it opened, as typed so far, and its
// value before.
struct TextBox {
    ImGuiID id = 0;
    int frame = -1;  // the last frame it was drawn as a text box
    std::string opened, typed;
    float before = 0;
};
TextBox& text_box() {
    static TextBox box;
    return box;
}

}  // namespace

std::string format_in_range(double value, DecimalRange range) {
    const int most = std::clamp(range.most, 0, 16);
    const int least = std::clamp(range.least, 0, most);
    if (std::isfinite(value))
        for (int decimals = least; decimals < most; ++decimals) {
            std::string text = fixed_decimals(value, decimals);
            if (reads_back(std::strtod(text.c_str(), nullptr), value)) return text;
        }
    return fixed_decimals(value, most);
}

namespace detail {

// What a number field keeps of an edit: a value that is not a finite number (in single
// precision too) is refused, the value `before` the edit staying; any other is held to
// [lo, hi]. lo > hi means no range.
float settle_number(double edited, float before, float lo, float hi) {
    const auto v = static_cast<float>(edited);
    if (!std::isfinite(edited) || !std::isfinite(v)) return before;
    return lo <= hi ? std::clamp(v, lo, hi) : v;
}

}  // namespace detail
using detail::settle_number;

bool number_field(const char* id_text, float& value, const NumberField& field) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiStyle& style = g.Style;
    const ImGuiID id = window->GetID(id_text);
    const ImVec2 label = ImGui::CalcTextSize(id_text, nullptr, true);
    const ImVec2 at = window->DC.CursorPos;
    const ImRect frame(at, ImVec2(at.x + ImGui::CalcItemWidth(), at.y + label.y + style.FramePadding.y * 2));
    const ImRect whole(frame.Min,
                       ImVec2(frame.Max.x + (label.x > 0 ? style.ItemInnerSpacing.x + label.x : 0), frame.Max.y));
    ImGui::ItemSize(whole, style.FramePadding.y);
    if (!ImGui::ItemAdd(whole, id, &frame, ImGuiItemFlags_Inputable)) return false;

    const auto settle = [&](double edited) { return settle_number(edited, value, field.min, field.max); };
    LastField& last = last_field();
    last.id = id;
    last.frame = ImGui::GetFrameCount();

    const bool hovered = ImGui::ItemHoverable(frame, id);
    bool typing = ImGui::TempInputIsActive(id);
    if (!typing) {
        const bool tabbed = (g.LastItemData.StatusFlags & ImGuiItemStatusFlags_FocusedByTabbing) != 0;
        const bool clicked = hovered && g.IO.MouseClicked[0];
        const bool double_clicked = hovered && g.IO.MouseDoubleClicked[0];
        const bool asked = g.NavActivateInputId == id;
        if (tabbed || clicked || double_clicked || asked || g.NavActivateId == id) {
            ImGui::SetActiveID(id, window);
            ImGui::SetFocusID(id, window);
            ImGui::FocusWindow(window);
            g.ActiveIdUsingNavDirMask = (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right);
            typing = tabbed || (clicked && g.IO.KeyCtrl) || double_clicked || asked;
        }
    }

    if (typing) {
        TextBox& box = text_box();
        char text[256];
        std::snprintf(text, sizeof text, "%s", formatted(field, value).c_str());
        const int frame_now = ImGui::GetFrameCount();
        if (box.id != id || box.frame != frame_now - 1) box = TextBox{id, frame_now, text, text, value};
        box.frame = frame_now;
        // The text box gives its text back in `text` whenever it changed (Escape puts back the
        // text it opened with).
        const bool edited = ImGui::TempInputText(
            frame, id, id_text, text, sizeof text,
            ImGuiInputTextFlags_AutoSelectAll | static_cast<int>(ImGuiInputTextFlags_NoMarkEdited));
        const std::string now = edited ? std::string(text) : box.typed;
        const float before = value;
        // An edit is a change of the text; the text it opened with gives back the value it
        // opened with.
        if (now != box.typed) {
            box.typed = now;
            if (now == box.opened)
                value = box.before;
            else if (const std::optional<double> read = field.parser ? field.parser(now) : plain_number(now))
                value = settle(*read);
        }
        last.text = now;
        if (value == before) return false;
        ImGui::MarkItemEdited(id);
        return true;
    }

    const ImU32 fill = ImGui::GetColorU32(g.ActiveId == id ? ImGuiCol_FrameBgActive
                                          : hovered        ? ImGuiCol_FrameBgHovered
                                                           : ImGuiCol_FrameBg);
    ImGui::RenderNavHighlight(frame, id);
    ImGui::RenderFrame(frame.Min, frame.Max, fill, true, style.FrameRounding);
    // The drag rounds to the most decimals the field shows.
    char rounding[16];
    std::snprintf(rounding, sizeof rounding, "%%.%df", std::clamp(field.decimals.most, 0, 16));
    float dragged = value;
    const float* lo = field.min < field.max ? &field.min : nullptr;
    const float* hi = field.min < field.max ? &field.max : nullptr;
    bool changed = ImGui::DragBehavior(id, ImGuiDataType_Float, &dragged, field.speed, lo, hi, rounding, 0);
    if (changed) {
        const float now = settle(dragged);
        changed = now != value;
        value = now;
        if (changed) ImGui::MarkItemEdited(id);
    }
    last.text = formatted(field, value) + field.suffix;
    ImGui::RenderTextClipped(frame.Min, frame.Max, last.text.data(), last.text.data() + last.text.size(), nullptr,
                             ImVec2(0.5f, 0.5f));
    if (label.x > 0)
        ImGui::RenderText(ImVec2(frame.Max.x + style.ItemInnerSpacing.x, frame.Min.y + style.FramePadding.y), id_text);
    return changed;
}

std::optional<std::string> number_field_text() {
    const LastField& last = last_field();
    if (last.frame != ImGui::GetFrameCount() || last.id == 0 || last.id != ImGui::GetItemID()) return std::nullopt;
    return last.text;
}

}  // namespace quirewell::interface::widgets
