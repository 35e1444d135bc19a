/*
 * Draws the interface's buttons, lists, text fields, tooltips and ribbon split buttons through the
 * toolkit, and notes what was drawn for the accessibility tree. The notes rely on the toolkit's
 * last item, so they come straight after the item's own call. Text fields share one record of the
 * field that held the keyboard; it is compared before a field is drawn and refreshed after, so
 * text the program changed wins over the toolkit's copy. Sizes and menu states known only after
 * drawing are kept for the next frame. The command widgets take their texts from the session and
 * run commands through the context.
 */
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "base/log.hpp"
#include "base/utf8.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"
#include "engine/settings/keymap.hpp"
#include "engine/settings/ribbon.hpp"
#include "interface/a11y/access.hpp"
#include "interface/availability.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/text_paint.hpp"
#include "interface/chrome/text_paint_internal.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/context.hpp"
#include "interface/widgets/memory.hpp"

namespace quirewell::interface::widgets {

namespace {
// What a text field's callback works on: the text, and where to note a Tab.
struct FieldText {
    // The string whose own storage the toolkit edits; it has to outlive the field's call.
    std::string* text;
    // Null when the caller does not watch for Tab.
    bool* tabbed;
};
// Keeps the string and the toolkit's buffer the same. On a resize the string takes the new length,
// which may move its storage, so the toolkit is handed the new address; without that it would go
// on writing to the old one. Tab changes nothing in the text and is only noted. The toolkit calls
// this inside the field's own call, so both pointers need to live no longer than that.
int grow(ImGuiInputTextCallbackData* data) {
    auto* field = static_cast<FieldText*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        field->text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = field->text->data();
    }
    if (data->EventFlag == ImGuiInputTextFlags_CallbackCompletion && field->tabbed) *field->tabbed = true;
    return 0;
}

// Notes the text field drawn last: its text unless it hides it, its name from its id or hint.
void note_field(const char* id, const char* hint, std::string_view text, int flags) {
    if (!a11y::noting()) return;
    // The part from "##" on is an id and not shown: "Name##style" gives "Name", while "##find"
    // gives an empty name and falls back to the hint. Without "##" the whole id is the name.
    std::string_view name(id);
    name = name.substr(0, name.find("##"));
    if (name.empty() && hint) name = hint;
    const bool editable = (flags & ImGuiInputTextFlags_ReadOnly) == 0;
    // A password field is noted without a value, so its text does not reach the accessibility
    // tree.
    if (flags & ImGuiInputTextFlags_Password)
        a11y::note_item({.role = a11y::Role::password_text, .name = name, .editable = editable});
    else
        a11y::note_item({.role = a11y::Role::entry, .name = name, .value = text, .editable = editable});
}

}  // namespace

namespace {

// Calls `glyph(c, x)` for each character of `text` with its left edge `x` from the text's start,
// and gives the text's width: the advances of the current font at its current size, `spacing`
// between each two characters.
template <class Glyph>
float spaced_walk(std::string_view text, float spacing, Glyph&& glyph) {
    ImFont* font = ImGui::GetFont();
    // Glyph metrics are stored for the size the font was built at: a font built at 16 and shown at
    // 12 gives 0.75.
    const float scale = ImGui::GetFontSize() / font->FontSize;
    const char* at = text.data();
    const char* end = at + text.size();
    float x = 0;
    bool first = true;
    while (at < end) {
        unsigned int c = 0;
        const int used = ImTextCharFromUtf8(&c, at, end);
        // A step of no bytes would leave `at` in place and loop for ever.
        if (used <= 0) break;
        at += used;
        // The spacing goes before each character but the first, so none trails at the end.
        // Advances of 5, 6 and 7 with a spacing of 2 put the glyphs at 0, 7 and 15 and give a
        // width of 22.
        if (!first) x += spacing;
        first = false;
        glyph(static_cast<ImWchar>(c), x);
        x += font->GetCharAdvance(static_cast<ImWchar>(c)) * scale;
    }
    return x;
}

}  // namespace

// The child window has to be given a size before its content is drawn, so it takes the size
// measured in the frame before. With a cap of 300 and content 120 high, the first frame is 300
// high and the next 120. A width of 0 or less means as wide as the content was.
void scroll_area(const char* name, float width, float cap, const std::function<void()>& body) {
    const ImGuiID high = memory::id("scroll_area_height", name), wide = memory::id("scroll_area_width", name);
    const float seen_h = memory::get<float>(high).value_or(cap);
    float w = width;
    if (w <= 0) {
        const ImGuiStyle& style = ImGui::GetStyle();
        w = memory::get<float>(wide).value_or(0) + 2 * style.WindowPadding.x;
        // Content higher than the cap brings a scroll bar, which takes its width from the inside;
        // without this the widest row would be cut by it.
        if (seen_h > cap) w += style.ScrollbarSize;
    }
    ImGui::BeginChild(name, ImVec2(w, std::min(cap, seen_h)));
    // The group turns all that the body draws into one item, whose size can then be read.
    ImGui::BeginGroup();
    body();
    ImGui::EndGroup();
    // Both measures are taken before EndChild, after which the last item and the cursor are those
    // of the window around the area.
    const float used_w = ImGui::GetItemRectSize().x;
    const float used_h = ImGui::GetCursorPosY();
    ImGui::EndChild();
    memory::set(high, used_h);
    memory::set(wide, used_w);
}

// Adds `points` to the gap the toolkit leaves between two items anyway. The empty item brings a
// second item spacing, so one is taken off: with a spacing of 8, space(20) draws 12 and the next
// item starts 8 + 12 + 8 = 28 below the last one.
void space(float points) {
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    if (points < spacing) {
        // An item cannot have a negative height, so for less than one spacing the cursor moves
        // back instead: with a spacing of 8, space(3) goes back by 5 and the next item starts 3 +
        // 8 = 11 below. Negative points count as 0.
        const float y = ImGui::GetCursorPosY() - (spacing - std::max(0.0f, points));
        // At the top of the window no spacing stands above the cursor, and moving back must not
        // lift it over the content's start.
        ImGui::SetCursorPosY(std::max(ImGui::GetCursorStartPos().y, y));
    }
    ImGui::Dummy(ImVec2(0, std::max(0.0f, points - spacing)));
}

// Uses the same walk as the drawing in `spaced_text`, so the measured width and the drawn one
// agree under the same font and spacing.
float spaced_text_width(std::string_view text, float spacing) {
    return spaced_walk(text, spacing, [](ImWchar, float) {});
}

void spaced_text(ImDrawList* dl, const ImVec2& pos, ImU32 colour, std::string_view text, float spacing) {
    // Like the toolkit's own text, only the start is put on a whole point: the glyphs after it
    // keep their fractional places, which land on whole pixels of a high-density display.
    ImFont* font = ImGui::GetFont();
    const float scale = ImGui::GetFontSize() / font->FontSize;
    const ImVec2 start(std::floor(pos.x), std::floor(pos.y));
    // The quads below are written by hand into the current draw command, which must have the
    // font's texture bound; the pop at the end restores the one before.
    dl->PushTextureID(font->ContainerAtlas->TexID);
    spaced_walk(text, spacing, [&](ImWchar c, float x) {
        const ImFontGlyph* glyph = font->FindGlyph(c);
        // A glyph without ink, such as a space, draws nothing, but the walk has its advance all
        // the same.
        if (!glyph || !glyph->Visible) return;
        // A glyph with colours of its own is tinted white, which leaves them as they are, and
        // takes over only the alpha of `colour`.
        const ImU32 shade = glyph->Colored ? (colour | ~IM_COL32_A_MASK) : colour;
        // One rectangle is two triangles: six indices over four vertices. The reserve must match
        // what PrimRectUV writes.
        dl->PrimReserve(6, 4);
        dl->PrimRectUV(ImVec2(start.x + x + glyph->X0 * scale, start.y + glyph->Y0 * scale),
                       ImVec2(start.x + x + glyph->X1 * scale, start.y + glyph->Y1 * scale),
                       ImVec2(glyph->U0, glyph->V0), ImVec2(glyph->U1, glyph->V1), shade);
    });
    dl->PopTextureID();
}

bool button(const char* label, const ImVec2& size) {
    // A side the caller leaves to the button is at least the smallest control's; the outline
    // follows the button's state (the toolkit has one outline colour for every state).
    const theme::Controls& controls = theme::controls();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 text = ImGui::CalcTextSize(label, nullptr, true);
    ImVec2 wanted = size;
    // Only a side of exactly 0 is filled in. A text 30 wide with a padding of 8 comes to 46, and a
    // least width of 60 makes it 60. Other values go to the toolkit as they are.
    if (wanted.x == 0) wanted.x = std::max(text.x + style.FramePadding.x * 2, controls.min_width);
    if (wanted.y == 0) wanted.y = std::max(text.y + style.FramePadding.y * 2, controls.min_height);
    // The toolkit's own border is off for this call, so that only the outline below is drawn.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    const bool clicked = ImGui::Button(label, wanted);
    ImGui::PopStyleVar();
    // `style` refers to the live style, so after the pop this reads the theme's border width again
    // and not the 0 pushed above.
    if (style.FrameBorderSize > 0 && ImGui::IsItemVisible()) {
        // Pressed is asked first, since a pressed button is as a rule hovered too.
        const theme::Rgba outline = ImGui::IsItemActive()    ? controls.outline_pressed
                                    : ImGui::IsItemHovered() ? controls.outline_hovered
                                                             : controls.outline_rest;
        ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), outline.packed(),
                                            style.FrameRounding, 0, style.FrameBorderSize);
    }
    a11y::note_item({.role = a11y::Role::button, .name = label});
    return clicked;
}

bool primary_button(const std::string& caption) {
    const theme::Tokens& t = theme::Tokens::get();
    // The accent fill in every state: hovering and pressing show in the outline, as on every button.
    ImGui::PushStyleColor(ImGuiCol_Button, t.accent.packed());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, t.accent.packed());
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, t.accent.packed());
    ImGui::PushStyleColor(ImGuiCol_Text, t.on_accent.packed());
    const bool clicked = button(caption.c_str());
    ImGui::PopStyleColor(4);
    return clicked;
}

bool toggle_button(const char* label, bool on, const ImVec2& size) {
    // Only the colour at rest changes; hovered and pressed keep theirs. `on` stays the same during
    // the call, so the push and the pop match.
    if (on) ImGui::PushStyleColor(ImGuiCol_Button, theme::Tokens::get().accent_soft.packed());
    const bool clicked = button(label, size);
    if (on) ImGui::PopStyleColor();
    // `button` has just noted this item as a plain button; this note follows it with the toggle
    // role and the state.
    a11y::note_item({.role = a11y::Role::toggle_button, .name = label, .checked = on});
    return clicked;
}

// Hides the tooltips of this frame until one has been up for the theme's delay, and gives the
// seconds still to wait, or none when nothing is waiting. It must run after the frame's tooltips
// are submitted and before the toolkit renders, as it works on their windows.
std::optional<float> delay_tooltips(double now) {
    // When the tooltip now up first appeared; -1 while none is. It is shared by all tooltips, so
    // going from one straight to the next without a frame between does not start the wait again.
    static double since = -1;
    ImGuiContext& g = *GImGui;
    bool showing = false;
    // While something is dragged, tooltip windows are not counted, so the one that follows the
    // drag shows at once.
    for (ImGuiWindow* w : g.Windows) showing |= w->Active && (w->Flags & ImGuiWindowFlags_Tooltip) && !g.DragDropActive;
    if (!showing) {
        since = -1;
        return std::nullopt;
    }
    // A clock that went backwards starts the wait again, which would otherwise grow by the jump.
    if (since < 0 || now < since) since = now;
    // With a delay of 0.5, a tooltip first seen at 10.0 has 0.3 left at 10.2.
    const double wait = theme::controls().tooltip_delay - (now - since);
    if (wait <= 0) return std::nullopt;
    // The toolkit works this flag out anew whenever the window begins, so it is set again in each
    // frame of the wait.
    for (ImGuiWindow* w : g.Windows)
        if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip)) w->Hidden = true;
    return static_cast<float>(wait);
}

bool small_button(const char* label) {
    const bool clicked = ImGui::SmallButton(label);
    a11y::note_item({.role = a11y::Role::button, .name = label});
    return clicked;
}

bool menu_item(const char* label, const char* shortcut, std::optional<bool> checked, bool enabled) {
    const bool clicked = ImGui::MenuItem(label, shortcut, checked.value_or(false), enabled);
    // No value for `checked` means a plain item; a value, even false, makes it an item that can be
    // checked.
    a11y::note_item({.role = checked ? a11y::Role::check_menu_item : a11y::Role::menu_item,
                     .name = label,
                     .checked = checked.value_or(false)});
    return clicked;
}

bool slider(const char* id, float* value, float min, float max, const char* format, int flags, std::string_view name) {
    const bool changed = ImGui::SliderFloat(id, value, min, max, format, flags);
    if (!a11y::noting()) return changed;
    // Stays empty without a format. The format has to take one floating-point number, as the
    // toolkit's slider demands too; longer text is cut to 63 characters.
    char shown[64] = "";
    if (format && *format) std::snprintf(shown, sizeof shown, format, static_cast<double>(*value));
    a11y::note_item({.role = a11y::Role::slider,
                     .name = name.empty() ? std::string_view(id) : name,
                     .value = std::string_view(shown),
                     .range = a11y::Range{*value, min, max}});
    return changed;
}

bool begin_menu(const char* label) {
    if (!a11y::noting()) return ImGui::BeginMenu(label);
    // Noted while the menu around it is drawn: once open, the sub-menu's window is the current one.
    const ImGuiID id = ImGui::GetID(label);
    // The item is not drawn yet, so its place is worked out from the cursor: the rest of the row,
    // one text line high.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const std::string_view name(label);
    a11y::note(id, a11y::Control{.role = a11y::Role::menu,
                                 .name = name.substr(0, name.find("##")),
                                 .rect = ScreenRect{at.x, at.y, ImGui::GetContentRegionAvail().x,
                                                    ImGui::GetTextLineHeightWithSpacing()}});
    const bool open = ImGui::BeginMenu(label);
    if (open) a11y::hold_window(id);
    return open;
}

// Only to be called when `begin_menu` gave true, as the toolkit's EndMenu requires.
void end_menu() { ImGui::EndMenu(); }

bool check(const char* label, bool* value) {
    const bool clicked = ImGui::Checkbox(label, value);
    // The toolkit has already switched `*value` on a click, so the new state is noted.
    a11y::note_item({.role = a11y::Role::check_box, .name = label, .checked = *value});
    return clicked;
}

bool radio(const char* label, bool active) {
    const bool clicked = ImGui::RadioButton(label, active);
    // `active` is what the caller passed in; after a click the change shows once the caller draws
    // with the new choice.
    a11y::note_item({.role = a11y::Role::radio_button, .name = label, .checked = active});
    return clicked;
}

// Called between two items: keeps the next one on the line when it fits, and otherwise leaves the
// cursor on the new line. With the right edge at 400, the last item ending at 300 and a gap of 8,
// a next width of 80 reaches 388 and stays, while 100 reaches 408 and wraps.
void wrap_same_line(float next_width, float least_room, float spacing) {
    const float left = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMin().x;
    // The room counts as at least `least_room` wide, so a very narrow window does not put every
    // item on a line of its own.
    const float right = std::max(ImGui::GetContentRegionMaxAbs().x, left + least_room);
    // A negative spacing stands for the style's, here and in SameLine alike.
    const float gap = spacing < 0 ? ImGui::GetStyle().ItemSpacing.x : spacing;
    if (ImGui::GetItemRectMax().x + gap + next_width <= right) ImGui::SameLine(0, spacing);
}

namespace {

float label_width(std::string_view label) {
    const std::string_view shown = label.substr(0, label.find("##"));
    return ImGui::CalcTextSize(shown.data(), shown.data() + shown.size()).x;
}

}  // namespace

// The text up to "##" and the padding on both sides.
float button_width(std::string_view label) { return label_width(label) + ImGui::GetStyle().FramePadding.x * 2; }

// The round mark takes a square as high as a frame; the gap after it counts only when there is a
// text to show.
float radio_width(std::string_view label) {
    const float text = label_width(label);
    return ImGui::GetFrameHeight() + (text > 0 ? ImGui::GetStyle().ItemInnerSpacing.x + text : 0);
}

bool combo_begin(const char* label, const char* preview, int flags) {
    const bool open = ImGui::BeginCombo(label, preview, flags);
    // Once the list is open the toolkit's last item is the list's window: the box becomes the
    // last item again, so that what is noted or marked next finds the box.
    if (open) GImGui->LastItemData = GImGui->CurrentWindowStack.back().ParentLastItemDataBackup;
    // A closed box scrolled out of view is not noted. An open one always is, because its rows need
    // it as their parent.
    if (!a11y::noting() || !(open || ImGui::IsItemVisible())) return open;
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const std::string_view name(label);
    const a11y::Control box{.role = a11y::Role::combo_box,
                            .name = name.substr(0, name.find("##")),
                            .rect = ScreenRect{min.x, min.y, max.x - min.x, max.y - min.y},
                            .enabled = (ImGui::GetItemFlags() & ImGuiItemFlags_Disabled) == 0,
                            .value = std::string_view(preview ? preview : "")};
    if (open)
        a11y::begin_group(ImGui::GetItemID(), box);  // the rows drawn in the list are its children
    else
        a11y::note(ImGui::GetItemID(), box);
    return open;
}

// Only for a `combo_begin` that gave true. The group opened last is closed first, then the list.
void combo_end() {
    a11y::end_group();
    ImGui::EndCombo();
}

bool selectable(const char* label, bool selected, int flags, const ImVec2& size) {
    // A list row may show a document's name (a style, a heading) in a script the atlas lacks.
    fonts::want(label);
    if (selected) ImGui::PushStyleColor(ImGuiCol_Text, theme::visuals().selection_stroke.colour.packed());
    const bool clicked = ImGui::Selectable(label, selected, flags, size);
    if (selected) ImGui::PopStyleColor();
    a11y::note_item({.role = a11y::Role::list_item, .name = label, .selected = selected});
    return clicked;
}

// A row for text that may hold "##", which the toolkit would take for the start of an id and cut
// from the label. The row itself has a fixed hidden label and the text is painted over it. As that
// label is the same for each row, the caller has to give each its own id scope.
bool text_selectable(std::string_view text, bool selected, int flags, const ImVec2& size) {
    const std::string shown(text);
    fonts::want(shown.c_str());
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Taken before the row is drawn, which moves the cursor on. The offset lines the text up with
    // text already on the line.
    const ImVec2 at(window->DC.CursorPos.x, window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
    if (selected) ImGui::PushStyleColor(ImGuiCol_Text, theme::visuals().selection_stroke.colour.packed());
    const bool clicked = ImGui::Selectable("##text", selected, flags, size);
    const ImRect row(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const char* end = shown.c_str() + shown.size();
    // Clipped to the row, so a long text does not run over what stands beside it.
    ImGui::RenderTextClippedEx(window->DrawList, at, row.Max, shown.c_str(), end, nullptr, ImVec2(0, 0), &row);
    if (selected) ImGui::PopStyleColor();
    a11y::note_item({.role = a11y::Role::list_item, .name = shown, .selected = selected});
    return clicked;
}

namespace {

// The toolkit's tooltip window with the corners of the theme's menus and pop-ups, begun (closed
// with `ImGui::EndTooltip`).
void begin_tooltip() {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, theme::visuals().menu_rounding);
    ImGui::BeginTooltip();
    // The window takes its rounding when it begins, so the style can go back before the content is
    // drawn.
    ImGui::PopStyleVar();
}

}  // namespace

// `format` is read as a printf format. Text that is not a literal goes in through "%s", as `hit`
// does it, or a percent sign in it would be read as a conversion.
void tooltip(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, theme::visuals().menu_rounding);
    ImGui::SetTooltipV(format, args);
    ImGui::PopStyleVar();
    va_end(args);
}

bool link(const char* label) {
    ImGui::PushStyleColor(ImGuiCol_Text, theme::visuals().hyperlink_color.packed());
    // The size is that of the visible text; with none given the whole width of the row would react
    // to the pointer.
    const bool clicked = ImGui::Selectable(label, false, 0, ImGui::CalcTextSize(label, nullptr, true));
    ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    a11y::note_item({.role = a11y::Role::link, .name = label});
    return clicked;
}

namespace {

// The field that held the keyboard when last drawn, with the text it left in its buffer.
struct HeldField {
    ImGuiID id = 0;
    std::string text;
};

// One record is enough, since at most one field holds the keyboard; `before_field` compares the id
// before it uses the text.
HeldField& held_field() {
    static HeldField held;
    return held;
}

// The text a field holding the keyboard edits, replaced by `text` with the caret at its end.
void reload_held(ImGuiInputTextState& st, std::string_view text) {
    // A character takes at least one byte in UTF-8, so the byte count plus the terminator is room
    // enough for the wide text.
    st.TextW.resize(static_cast<int>(text.size()) + 1);
    (void)ImTextStrFromUtf8(st.TextW.Data, st.TextW.Size, text.data(), text.data() + text.size());
    // The wide length is counted after the conversion, as it can be less than the byte count: "é"
    // is two bytes and one character.
    int len = 0;
    while (len < st.TextW.Size && st.TextW[len] != 0) ++len;
    st.CurLenW = len;
    st.CurLenA = static_cast<int>(text.size());
    // The text Escape goes back to is replaced too; otherwise Escape would bring back what stood
    // there before the program's change.
    for (ImVector<char>* a : {&st.TextA, &st.InitialTextA}) {
        a->resize(static_cast<int>(text.size()) + 1);
        std::copy(text.begin(), text.end(), a->Data);
        (*a)[static_cast<int>(text.size())] = 0;
    }
    st.TextAIsValid = true;
    // The positions count wide characters. Setting all three to the end also drops a selection,
    // which could reach past a shorter new text.
    st.Stb.cursor = st.Stb.select_start = st.Stb.select_end = len;
}

// Before a field is drawn: a field holding the keyboard whose text the program changed since it
// was last drawn (a list row or a button filled it in) takes the new text, instead of writing its
// own back over it.
void before_field(const char* id, std::string_view text) {
    // The same id the toolkit works out for the field, as long as both are asked in the same id
    // scope.
    const ImGuiID key = ImGui::GetID(id);
    const HeldField& held = held_field();
    // The record must be this field's own: for a field that has just taken the keyboard it may
    // still hold another field's text, and a difference from that says nothing.
    if (ImGui::GetActiveID() == key && held.id == key && held.text != text)
        if (ImGuiInputTextState* st = ImGui::GetInputTextState(key)) reload_held(*st, text);
}

// After a field is drawn: remembers its text while it holds the keyboard.
void after_field(std::string_view text) {
    // Asks about the last item, so nothing may be drawn between the field and this call.
    if (!ImGui::IsItemActive()) return;
    HeldField& held = held_field();
    held.id = ImGui::GetItemID();
    held.text.assign(text);
}

}  // namespace

bool field_taking_keyboard() {
    // A focus request (or Tab) is a tabbing move the toolkit resolves when the next frame
    // starts; the field it lands on is made active in that frame, without that frame's typing.
    const ImGuiContext* g = ImGui::GetCurrentContext();
    return g && g->NavMoveSubmitted && (g->NavMoveFlags & ImGuiNavMoveFlags_Tabbing) != 0;
}

bool text_field(const char* id, char* buffer, std::size_t size, int flags, ImGuiInputTextCallback callback,
                void* user_data) {
    // The order is fixed: a text changed by the program goes in before the field is drawn, and the
    // result is remembered and noted while the field is still the last item.
    before_field(id, buffer);
    const bool changed = ImGui::InputText(id, buffer, size, flags, callback, user_data);
    after_field(buffer);
    note_field(id, nullptr, buffer, flags);
    return changed;
}

bool text_field_hint(const char* id, const char* hint, char* buffer, std::size_t size, int flags,
                     ImGuiInputTextCallback callback, void* user_data) {
    before_field(id, buffer);
    const bool changed = ImGui::InputTextWithHint(id, hint, buffer, size, flags, callback, user_data);
    after_field(buffer);
    note_field(id, hint, buffer, flags);
    return changed;
}

bool line_field(const char* id, std::string& text, int flags, const char* hint, bool* tabbed) {
    // A field may hold a document's text in characters the atlas lacks (a check box control's
    // symbols "☒" and "☐", a title): without them they would show as question marks.
    fonts::want(text);
    before_field(id, text);
    FieldText field{&text, tabbed};
    // The flag makes the toolkit hand Tab to the callback instead of moving to the next field. It
    // is set only when the caller asks, so Tab works as usual in other fields. `*tabbed` starts
    // false in each call.
    if (tabbed) {
        *tabbed = false;
        flags |= ImGuiInputTextFlags_CallbackCompletion;
    }
    // The toolkit counts the terminator in the buffer size, which a string's capacity leaves out.
    // Text that outgrows it goes through `grow`.
    const bool changed = ImGui::InputTextWithHint(id, hint ? hint : "", text.data(), text.capacity() + 1,
                                                  flags | ImGuiInputTextFlags_CallbackResize, grow, &field);
    after_field(text);
    // Noted from the string, not the buffer handed in: the resize callback may have moved it.
    note_field(id, hint, text.c_str(), flags);
    return changed;
}

bool text_area(const char* id, std::string& text, float width, float height, int flags) {
    // The same steps as in `line_field`, with no hint and no watch for Tab.
    before_field(id, text);
    FieldText field{&text, nullptr};
    const bool changed = ImGui::InputTextMultiline(id, text.data(), text.capacity() + 1, ImVec2(width, height),
                                                   flags | ImGuiInputTextFlags_CallbackResize, grow, &field);
    after_field(text);
    note_field(id, nullptr, text, flags);
    return changed;
}

using engine::Json;

// Holds a part of the layout at one width by drawing it in the single cell of a table, which stays
// open until the object is destroyed. What is drawn during its life lands in the cell, so the
// object's scope marks the part.
FixedWidth::FixedWidth(const char* id, float width) {
    // No padding of its own: the part's content starts and ends at its edges.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(0, 0));
    open_ = ImGui::BeginTable(id, 1, ImGuiTableFlags_NoPadOuterX | ImGuiTableFlags_NoPadInnerX, ImVec2(width, 0));
    ImGui::PopStyleVar();
    // BeginTable gives false when the table is out of view. No column may be set up then, and the
    // destructor must not end a table.
    if (!open_) return;
    ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, width);
    ImGui::TableNextColumn();
}

FixedWidth::~FixedWidth() {
    if (open_) ImGui::EndTable();
}

// Fades and disables what is drawn during the object's life. The constructor marks where the
// window's vertices stand and the destructor scales the alpha of those added since, so shapes
// painted straight into the draw list fade along with the toolkit's widgets.
Faded::Faded(bool on) {
    // Returning here leaves `dl_` unset, which tells the destructor to do nothing. An alpha of 0
    // has to be turned away because it is divided by below.
    if (!on || ImGui::GetStyle().DisabledAlpha <= 0) return;
    // This multiplies the style's alpha by the disabled alpha, and the division below undoes it: 1
    // becomes 0.6 and is pushed as 0.6 / 0.6 = 1. Otherwise widgets would be faded twice, to 0.36.
    ImGui::BeginDisabled();
    // The toolkit's own widgets are faded below with the rest, once.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha / ImGui::GetStyle().DisabledAlpha);
    dl_ = ImGui::GetWindowDrawList();
    // An index and not a pointer, since the vertex buffer may move as it grows.
    from_ = dl_->VtxBuffer.Size;
}

Faded::~Faded() {
    if (!dl_) return;
    // Pops in the reverse order. The pop brings back the alpha BeginDisabled had set, and
    // EndDisabled then the one before it; the other way round the faded alpha would stay in the
    // style.
    ImGui::PopStyleVar();
    ImGui::EndDisabled();
    const float alpha = ImGui::GetStyle().DisabledAlpha;
    for (int i = from_; i < dl_->VtxBuffer.Size; ++i) {
        ImU32& c = dl_->VtxBuffer[i].col;
        // Adding 0.5 rounds to the nearest step: 128 at 0.6 is 76.8 and becomes 77. The colour
        // channels stay as they are.
        const auto a = static_cast<ImU32>(static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) * alpha + 0.5f);
        c = (c & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
    }
}

// A clickable area without a look of its own, over something painted by hand. It moves the layout
// cursor to `pos`, and the toolkit demands a size that is not 0 on either side.
bool hit(const char* id, const ImVec2& pos, const ImVec2& size, const std::string& tooltip) {
    ImGui::SetCursorScreenPos(pos);
    bool clicked = ImGui::InvisibleButton(id, size);
    if (!tooltip.empty() && ImGui::IsItemHovered()) widgets::tooltip("%s", tooltip.c_str());
    // The tooltip is also the name in the accessibility tree, so an area without one is not noted.
    if (!tooltip.empty())
        a11y::note(ImGui::GetItemID(), a11y::Role::button, tooltip, ScreenRect{pos.x, pos.y, size.x, size.y}, true,
                   false);
    return clicked;
}

// Cuts at a character's edge and never inside its bytes: "héllo" with a limit of 2 takes 1 + 2
// bytes and gives "hé…". The ellipsis comes on top of the limit.
std::string bounded(std::string_view text, std::size_t most) {
    std::size_t at = 0, chars = 0;
    while (at < text.size() && chars < most) {
        // At least one byte is taken each time, so the loop ends whatever the decoder gives.
        at += std::max<std::size_t>(base::utf8::decode(text, at).len, 1);
        ++chars;
    }
    // A text that ends within the limit comes back whole, without an ellipsis.
    if (at >= text.size()) return std::string(text);
    return std::string(text.substr(0, at)) + "\u2026";
}

// Looks for draw lists with more vertices in one piece than 16-bit indices can reach and empties
// them for this frame. It has to run after drawing and before the toolkit gathers the lists to
// render.
void drop_overfull_drawings() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    auto check = [](ImDrawList* dl, const char* name) {
        // A 16-bit index reaches 65,536 vertices; beyond that it would wrap round and join the
        // wrong points. With wider indices there is nothing to check.
        if (!dl || (sizeof(ImDrawIdx) > 2) || dl->_VtxCurrentIdx < (1u << 16)) return;
        QW_LOG_WARN("quirewell_ui::widgets", "window {} drew {} vertices in one piece; drawn empty in this frame",
                    name ? name : "?", dl->_VtxCurrentIdx);
        dl->_ResetForNewFrame();
    };
    for (ImGuiWindow* w : g.Windows)
        if (w->Active) check(w->DrawList, w->Name);
    // The lists drawn behind and in front of all windows belong to the viewports. One that has not
    // been used is null, which the check lets pass.
    for (ImGuiViewportP* vp : g.Viewports)
        for (ImDrawList* dl : vp->DrawLists) check(dl, "viewport");
}

// Measures in the font current at the call, so the font the text will be drawn in must be pushed
// first.
std::string fit_text(const std::string& text, float width) {
    return theme::fit_measured(text, width, [](const std::string& t) { return ImGui::CalcTextSize(t.c_str()).x; });
}

bool enabled(const WidgetContext& ctx, std::string_view id) { return ctx.enabled(id); }

// Goes from the general reason to the particular one, so that with no document open that is what
// the user reads, and not a command's own complaint about a missing selection. No value means the
// id may run now.
std::optional<std::string> disabled_reason(const WidgetContext& ctx, std::string_view id) {
    if (enabled(ctx, id)) return std::nullopt;
    if (!ctx.document_open() && !works_without_document(id)) return i18n::t("No document is open.");
    if (const auto* record = ctx.session.registry->get(id)) return std::string(*record->enabled(ctx.session));
    if (id.starts_with("ui.zotero.")) return i18n::t("Waiting for Zotero…");
    // From here on the id is one the registry does not know, so the reason is chosen by the id
    // itself.
    if (id == "ui.crop") return i18n::t("select a picture first");
    // Takes over the answer for another id; that one is not passed on again, so the call goes one
    // level deep.
    if (id == "ui.linkTextBox") return disabled_reason(ctx, "shape.link");
    // An id nobody runs (an engine command this build does not carry, or no id at all).
    return i18n::t("Not available right now");
}

// Turns a chord from the keymap's names into those on the keys: "Mod+Shift+K" gives "Ctrl+Shift+K"
// and "Ctrl+K" gives "Super+K". Both are replaced in one pass over the input; replacing "Mod+"
// first and "Ctrl+" after would turn the fresh "Ctrl+" into "Super+".
std::string key_text(std::string_view chord) {
    std::string out;
    out.reserve(chord.size() + 8);
    for (std::size_t i = 0; i < chord.size();) {
        const std::string_view rest = chord.substr(i);
        if (rest.starts_with("Mod+")) {
            out += "Ctrl+";
            i += 4;
        } else if (rest.starts_with("Ctrl+")) {
            out += "Super+";
            i += 5;
        } else {
            out += chord[i++];
        }
    }
    return out;
}

std::string shortcut_text(const WidgetContext& ctx, std::string_view id) { return shortcut_text(ctx.session, id); }

std::string shortcut_text(const engine::Session& session, std::string_view id) {
    // With several chords only the first is shown; with none the text is empty, which callers take
    // as no shortcut.
    const std::vector<std::string> chords = session.keymap.keys_for(*session.registry, id);
    return chords.empty() ? std::string() : key_text(chords.front());
}

// A title "Bold" with the chord "Mod+B" becomes "Bold (Ctrl+B)". An id the registry does not know
// still gets a title, but has no place and does not count as unavailable.
TooltipText tooltip_text(const WidgetContext& ctx, const std::string& title, std::string_view id) {
    const engine::CommandSpec* command = ctx.session.registry->get(id);
    // The first chord that leads to the command now: a default one still its, else the user's.
    const std::string keys = shortcut_text(ctx, id);
    TooltipText out;
    out.title = keys.empty() ? title : title + " (" + keys + ")";
    if (command) out.place = i18n::location(command->location);
    // A command without an enabled test can run at any time. With one, an answer is the reason why
    // it cannot, and no answer means it can.
    out.unavailable = command && command->enabled && command->enabled(ctx.session);
    return out;
}

void tooltip(const WidgetContext& ctx, bool hovered, const std::string& title, std::string_view id) {
    if (!hovered) return;
    const TooltipText text = tooltip_text(ctx, title, id);
    begin_tooltip();
    // An empty item that gives the tooltip a least width of 260; longer lines still widen it.
    ImGui::Dummy(ImVec2(260, 0));
    fonts::push(fonts::Family::semibold, 12);
    ImGui::TextUnformatted(text.title.c_str());
    fonts::pop();
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    if (text.place && !text.place->empty()) ImGui::TextUnformatted(text.place->c_str());
    if (text.unavailable) ImGui::TextUnformatted(i18n::t("Not available right now").c_str());
    ImGui::PopStyleColor();
    ImGui::EndTooltip();
}

// Swaps the one command whose button runs an interface action instead. Any other id comes back as
// the same view, so the result must not outlive the text behind `id`.
std::string_view button_command(std::string_view id) { return id == "picture.crop" ? "ui.crop" : id; }

// Pressed wins over checked, and checked over hovered; with none of them nothing is painted. A
// checked button keeps its outline while pressed, so its state can still be seen.
void bg(ImDrawList* dl, const ImVec2& min, const ImVec2& max, bool hovered, bool held, bool checked,
        const theme::Tokens& t) {
    const ImU32 outline = canvas::scaled_color(t.accent, 0.5f);
    auto outlined = [&] {
        // Half a point inwards puts the centre of the one-point line in the middle of a pixel,
        // which keeps it sharp.
        dl->AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), outline, 4, 0, 1);
    };
    if (held) {
        dl->AddRectFilled(min, max, t.pressed.packed(), 4);
        if (checked) outlined();
    } else if (checked) {
        dl->AddRectFilled(min, max, t.accent_soft.packed(), 4);
        outlined();
    } else if (hovered) {
        dl->AddRectFilled(min, max, t.hover.packed(), 4);
    }
}

void split(WidgetContext& ctx, std::string_view icon, const std::string& label, std::string_view id, const Json& args,
           bool checked, std::optional<theme::Rgba> bar, const std::function<void()>& menu) {
    const std::string title = i18n::t(label);
    const theme::Tokens& t = theme::Tokens::get();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The fixed names below, "##main", "##arrow" and "##menu", are told apart by the command and
    // the label, so two buttons of one command with different labels do not clash.
    ImGui::PushID(std::string(id).c_str());
    ImGui::PushID(label.c_str());
    // Both parts react whatever the command's enabled test says: the command entry refuses a
    // command that may not run now.
    const bool clicked = ImGui::InvisibleButton("##main", ImVec2(24, 22));
    const ImVec2 m = ImGui::GetItemRectMin();
    const bool main_hovered = ImGui::IsItemHovered(), main_held = ImGui::IsItemActive();
    const bool right = ImGui::IsItemClicked(ImGuiMouseButton_Right);
    keytip_badge(ScreenRect{m.x, m.y, 24, 22}, id, title);
    ImGui::SameLine();
    // The key in the window's storage under which the button keeps whether its menu was open when
    // last drawn.
    const ImGuiID menu_seen = ImGui::GetID("##menu_seen");
    const bool arrow_clicked = ImGui::InvisibleButton("##arrow", ImVec2(11, 22));
    const ImVec2 a = ImGui::GetItemRectMin();
    const bool arrow_hovered = ImGui::IsItemHovered(), arrow_held = ImGui::IsItemActive();

    // Painted only now because the look depends on the states of both parts; the invisible buttons
    // draw nothing themselves.
    bg(dl, m, ImVec2(m.x + 24, m.y + 22), main_hovered, main_held, checked, t);
    if (arrow_held)
        dl->AddRectFilled(a, ImVec2(a.x + 11, a.y + 22), t.pressed.packed(), 4);
    else if (arrow_hovered)
        dl->AddRectFilled(a, ImVec2(a.x + 11, a.y + 22), t.hover.packed(), 4);
    // A 17-point icon centred in the 24 by 22 part: half of it, 8.5, on each side of the centre at
    // 12, 11.
    icons::paint(dl, icons::IconRect{m.x + 12 - 8.5f, m.y + 11 - 8.5f, m.x + 12 - 8.5f + 17, m.y + 11 - 8.5f + 17},
                 icon, t.icon, t.accent);
    // The strip in the chosen colour lies over the icon's lower edge, from 17 to 20 of the 22
    // points, and so has to be painted after it.
    if (bar) dl->AddRectFilled(ImVec2(m.x + 4, m.y + 22 - 5), ImVec2(m.x + 24 - 4, m.y + 22 - 2), bar->packed());
    icons::paint(dl, icons::IconRect{a.x + 0.5f, a.y + 6, a.x + 0.5f + 10, a.y + 6 + 10}, "dropdown", t.icon, t.accent);

    tooltip(ctx, main_hovered && !arrow_hovered, title, id);
    Response response;
    response.secondary = right;
    // Called in every frame and not just on a right click, since an open pop-up has to be drawn
    // again each time.
    command_menu(ctx, response, id);
    if (clicked) {
        (void)ctx.run(id, args);
        // Ids that start with "ui." leave the focus request as it is; the others set it.
        if (!id.starts_with("ui.")) ctx.pages_focus_request = true;
    }
    // The arrow opens the menu and closes it again: a click that closed it opens nothing.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    if (arrow_clicked && !storage->GetBool(menu_seen, false)) ImGui::OpenPopup("##menu");
    // Puts the menu's corner right below the arrow. This applies to the next window begun, so it
    // must stand directly before BeginPopup.
    ImGui::SetNextWindowPos(ImVec2(a.x, a.y + 22));
    bool open = false;
    if (ImGui::BeginPopup("##menu")) {
        open = true;
        menu();
        ImGui::EndPopup();
    }
    // Written after the pop-up was drawn, so an arrow click in the next frame is judged by whether
    // the menu was open in this one.
    storage->SetBool(menu_seen, open);
    ImGui::PopID();
    ImGui::PopID();
}

void customize_menu(WidgetContext& ctx, const char* popup_id) {
    // The caller opens the pop-up, in the same id scope; this only draws it while it is open.
    if (!ImGui::BeginPopup(popup_id)) return;
    a11y::note_menu("");
    customize_menu_items(ctx);
    ImGui::EndPopup();
}

// The menu of a right click on a command's button. It opens and draws the pop-up under the
// caller's current id scope, so each button needs a scope of its own around the call.
void command_menu(WidgetContext& ctx, const Response& response, std::string_view id) {
    if (response.secondary) ImGui::OpenPopup("##command_menu");
    if (!ImGui::BeginPopup("##command_menu")) return;
    a11y::note_menu("");
    const bool registered = ctx.session.registry->get(id) != nullptr;
    const auto qat = ctx.session.ribbon.effective_qat();
    const bool on = std::find(qat.begin(), qat.end(), id) != qat.end();
    // An id that is on the toolbar but not registered can still be taken off; one that is neither
    // gets only the general items.
    if (on || registered) {
        if (menu_item(i18n::t(on ? "Remove from Quick Access Toolbar" : "Add to Quick Access Toolbar").c_str()))
            (void)ctx.run("tools.customizeRibbon", Json{{on ? "qatRemove" : "qatAdd", std::string(id)}});
    }
    if (registered) ImGui::Separator();
    customize_menu_items(ctx);
    ImGui::EndPopup();
}

}  // namespace quirewell::interface::widgets
