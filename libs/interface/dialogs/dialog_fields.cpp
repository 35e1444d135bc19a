#include "interface/dialogs/dialog_fields.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/utf8.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/ui_state.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialog_fields {

namespace {

// A one-line field on a text of at most `max_chars` characters: a character typed at the limit
// is refused, and what an edit (a paste) takes past it is cut off.
int keep_to_limit(ImGuiInputTextCallbackData* data) {
    const std::size_t max_chars = *static_cast<const std::size_t*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
        const ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetActiveID());
        if (!state) return 0;
        const int kept = state->CurLenW - std::abs(state->Stb.select_end - state->Stb.select_start);
        return static_cast<std::size_t>(std::max(kept, 0)) >= max_chars ? 1 : 0;
    }
    const std::string_view text(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    std::size_t bytes = 0;
    for (std::size_t chars = 0; bytes < text.size() && chars < max_chars; ++chars)
        bytes += std::max<std::size_t>(base::utf8::decode(text, bytes).len, 1);
    if (bytes < text.size()) data->DeleteChars(static_cast<int>(bytes), data->BufTextLen - static_cast<int>(bytes));
    return 0;
}

// The stripes of a default colour, left to right.
constexpr colors::Rgb kStripes[] = {{0xB0, 0x1E, 0x8F}, {0x1E, 0x6E, 0xB0}, {0x2E, 0x8B, 0x3E}};

ImU32 packed(colors::Rgb c) { return IM_COL32(c.r, c.g, c.b, 255); }

// The colours of the field's drop-down: the default first, then the palette.
bool colors_body(std::string& text, std::string_view default_label, std::string_view default_value,
                 const std::vector<colors::Rgb>& theme_colors, colors::FieldId field) {
    const bool none = dialogs::plain_button(i18n::t(default_label));
    dialogs::mark_item("noColor");
    if (none) {
        text = default_value;
        return true;
    }
    // A colour picked from the palette goes into the field; only a colour confirmed in the
    // colour dialog joins the recent colours.
    const bool close = colors::field_menu(theme_colors, field, text);
    // The palette's last control is "More Colors…": scripts find it under this name.
    dialogs::mark_item("moreColors");
    return close;
}

}  // namespace

void section_heading(std::string_view title) {
    widgets::space(4);
    fonts::push(fonts::Family::semibold, 12.5f);
    ImGui::TextUnformatted(i18n::t(title).c_str());
    fonts::pop();
}

void strong_text(std::string_view text) {
    fonts::push(fonts::Family::semibold, ImGui::GetFontSize());
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    fonts::pop();
}

void align_buttons_right(std::span<const std::string> labels) {
    const ImGuiStyle& style = ImGui::GetStyle();
    float width = 0;
    for (const std::string& l : labels)
        width += ImGui::CalcTextSize(l.c_str()).x + style.FramePadding.x * 2 + style.ItemSpacing.x;
    ImGui::SetCursorPosX(
        std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - width + style.ItemSpacing.x));
}

namespace {

// What a colour field shows for its text: the colour it names, and the caption of its button (the
// text itself when it names a colour, else the translated default).
struct ColorFieldLook {
    std::optional<colors::Rgb> swatch;  // none: the field's blank mark
    std::string caption;
};
ColorFieldLook color_field_look(std::string_view text, std::string_view default_label) {
    if (auto rgb = colors::Rgb::parse(text)) return {rgb, std::string(text)};
    return {std::nullopt, i18n::t(default_label)};
}

}  // namespace

namespace {

// How a swatch shows that its text names no colour: a diagonal line across the empty square (no
// colour at all), or three coloured stripes (a colour chosen elsewhere, such as each author's own).
enum class Blank { slash, stripes };

// The swatch and the drop-down of a colour field; true when the drop-down's menu was shown.
bool field_row(dialogs::DialogContext& ctx, std::string& text, std::string_view default_label,
               std::string_view default_value, const std::vector<colors::Rgb>& theme_colors,
               std::optional<colors::Rgb> fixed, Blank blank) {
    const theme::Tokens& t = theme::Tokens::get();
    ImGui::PushID("colorField");
    const colors::FieldId field = ImGui::GetID("");
    colors::take_field(ctx.widgets, field, text);
    const ColorFieldLook look = color_field_look(text, default_label);
    const std::optional<colors::Rgb> fill = look.swatch ? look.swatch : fixed;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float y = p.y + (ImGui::GetFrameHeight() - 16) * 0.5f;
    const ImVec2 a(p.x, y), b(p.x + 16, y + 16);
    if (fill)
        dl->AddRectFilled(a, b, packed(*fill), 2.0f);
    else if (blank == Blank::slash)
        dl->AddLine(ImVec2(a.x, b.y), ImVec2(b.x, a.y), t.text_muted.packed(), 1.0f);
    else
        for (int i = 0; i < 3; ++i)
            dl->AddRectFilled(ImVec2(a.x + 16.0f * static_cast<float>(i) / 3, a.y),
                              ImVec2(a.x + 16.0f * static_cast<float>(i + 1) / 3, b.y), packed(kStripes[i]));
    dl->AddRect(a, b, t.border_strong.packed(), 2.0f, 0, 1.0f);
    // The square is an item that senses the pointer resting on it and nothing else.
    const ImRect square(a, b);
    const ImGuiID swatch = ImGui::GetID("swatch");
    ImGui::ItemSize(ImVec2(16, 16));
    if (ImGui::ItemAdd(square, swatch)) (void)ImGui::ItemHoverable(square, swatch);
    ImGui::SameLine();
    bool shown = false;
    // A row of an open menu: the toolkit's menus are pop-ups that are not modal.
    const ImGuiWindowFlags window = ImGui::GetCurrentWindow()->Flags;
    if ((window & ImGuiWindowFlags_Popup) && !(window & ImGuiWindowFlags_Modal)) {
        if (widgets::begin_menu(look.caption.c_str())) {
            shown = true;
            if (colors_body(text, default_label, default_value, theme_colors, field)) ImGui::CloseCurrentPopup();
            widgets::end_menu();
        }
    } else {
        if (widgets::button(look.caption.c_str())) ImGui::OpenPopup("##colors");
        if (ImGui::BeginPopup("##colors")) {
            shown = true;
            if (colors_body(text, default_label, default_value, theme_colors, field)) ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
    }
    ImGui::PopID();
    return shown;
}

}  // namespace

bool limited_field(const char* id, std::string& text, std::size_t max_chars, float width) {
    std::vector<char> buffer(max_chars * 4 + 1, 0);
    std::copy_n(text.data(), std::min(text.size(), buffer.size() - 1), buffer.data());
    ImGui::SetNextItemWidth(width);
    const bool changed = widgets::text_field(id, buffer.data(), buffer.size(),
                                             ImGuiInputTextFlags_CallbackCharFilter | ImGuiInputTextFlags_CallbackEdit,
                                             keep_to_limit, &max_chars);
    if (changed) text.assign(buffer.data());
    return changed;
}

bool labelled_field(std::string_view english, const char* id, std::string& text, float width) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t(english).c_str());
    ImGui::SameLine();
    ImGui::SetNextItemWidth(width);
    return widgets::line_field(id, text);
}

}  // namespace quirewell::interface::dialog_fields

namespace quirewell::interface::dialogs_lists {

bool color(dialogs::DialogContext& ctx, std::string& text, std::string_view default_label,
           const std::vector<colors::Rgb>& theme_colors, std::optional<colors::Rgb> fixed) {
    return dialog_fields::field_row(ctx, text, default_label, {}, theme_colors, fixed, dialog_fields::Blank::stripes);
}

}  // namespace quirewell::interface::dialogs_lists

namespace quirewell::interface::dialogs {

void color_field(DialogContext& ctx, std::string& text, std::string_view default_label,
                 const std::vector<colors::Rgb>& theme_colors, std::string_view default_value) {
    (void)dialog_fields::field_row(ctx, text, default_label, default_value, theme_colors, std::nullopt,
                                   dialog_fields::Blank::slash);
}

void color_menu(DialogContext& ctx, const std::vector<colors::Rgb>& palette, std::string& target) {
    color_field(ctx, target, "No Color", palette);
}

}  // namespace quirewell::interface::dialogs
