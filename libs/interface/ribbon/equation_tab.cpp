/*
 * Draws the buttons, headings, symbol cells and pop-ups of the equation controls and runs the
 * commands behind them. Typeset faces go through paint_math, which uses a picture from the preview
 * atlas or falls back to plain text, while menus go through detail::drop_down, which remembers
 * whether its popup was open. The Symbols group and its pop-up share two remembered numbers, the
 * chosen set and the first symbol shown; both are clamped when read, and a choice in the pop-up
 * overwrites them. Controls reserve their item first, read hover and clicks while it is still the
 * toolkit's last item, and then paint.
 */
#include "interface/ribbon/equation_tab.hpp"
#include "interface/ribbon/equation_tab_internal.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "doc/eq/math_linear.hpp"
#include "doc/eq/math_symbols.hpp"
#include "engine/math_gallery.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/insert_symbol_gallery.hpp"
#include "interface/host.hpp"
#include "interface/previews/math_atlas.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/menu_button.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"

namespace quirewell::interface::equation_tab {

using detail::drop_down;
using detail::insert_symbol;
using detail::symbol_hover;
using detail::symbol_set;
using engine::Json;

namespace {

constexpr float kCaptionSize = 11.5f;
constexpr float kCell = 22;
constexpr std::size_t kRows = 3, kColumns = 10;
// Both numbers are kept in the widget memory under these keys; the pop-up receives the resulting
// ids, so it writes the same entries that symbols() reads.
constexpr const char* kSetKey = "eq_symbol_set";
constexpr const char* kStartKey = "eq_symbol_start";

// The step through uintptr_t brings the 64-bit id to pointer width before the cast.
ImTextureID texture_of(std::uint64_t id) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id)); }

// Labels break at line feeds on a large button; tooltips and menu names need them on one line.
std::string flat(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// A set number past the end gives an empty list, not an out-of-range read.
std::u32string set_symbols(std::size_t set) {
    const auto& sets = engine::math_gallery::SYMBOL_SETS;
    return set < sets.size() ? doc::math::chars_of(sets[set].chars) : std::u32string();
}

}  // namespace

void paint_math(ribbon::RibbonContext& ctx, ImVec2 mn, ImVec2 mx, std::string_view key, std::string_view linear,
                float size, const doc::math::Row* nodes, bool display) {
    const theme::Tokens& t = theme::Tokens::get();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float w = mx.x - mn.x, h = mx.y - mn.y;
    std::optional<previews::AtlasSpot> spot;
    // An empty rectangle asks for no picture and falls through to the text path.
    if (w > 0 && h > 0) {
        // The linear text is parsed only when no nodes are given. That happens on every such call,
        // even if the picture is already in the atlas.
        const doc::math::Row parsed = nodes ? doc::math::Row() : doc::math_linear::parse(linear);
        spot = previews::math_texture(ctx.widgets.previews, ctx.session, key, nodes ? *nodes : parsed, size, w, h,
                                      display);
    }
    if (spot) {
        dl->AddImage(texture_of(spot->texture), mn, mx, ImVec2(spot->u0, spot->v0), ImVec2(spot->u1, spot->v1),
                     t.text.packed());
        return;
    }
    // The view need not end in a zero byte, which CalcTextSize and AddText rely on here, so it is
    // copied.
    const std::string text(linear);
    if (fonts::want(text) && ctx.host) ctx.host->request_repaint();  // characters the font lacks come later
    fonts::push(fonts::Family::proportional, 11);
    const ImVec2 ts = ImGui::CalcTextSize(text.c_str());
    // Text wider than the box is centred all the same and cut at both ends: 60 wide in a box of 40
    // starts 10 left of it. Passing true intersects with the current clip, so text in a scrolled
    // gallery stays inside its scroll area.
    dl->PushClipRect(mn, mx, true);
    dl->AddText(ImVec2(mn.x + (w - ts.x) / 2, mn.y + (h - ts.y) / 2), t.text_muted.packed(), text.c_str());
    dl->PopClipRect();
    fonts::pop();
}

widgets::Response section_heading(ribbon::RibbonContext& ctx, std::string_view text) {
    const theme::Tokens& t = theme::Tokens::get();
    const std::string shown = i18n::t(text);
    const float w = std::max(240.0f, ImGui::GetContentRegionAvail().x);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The dummy item takes the strip's room in the layout. Hover is read right after it, because
    // the toolkit answers for the last item only.
    ImGui::Dummy(ImVec2(w, 20));
    const widgets::Response response{.rect = ScreenRect{p.x, p.y, w, 20}, .hovered = ImGui::IsItemHovered()};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(p, ImVec2(p.x + w, p.y + 20), t.hover.packed());
    fonts::push(fonts::Family::semibold, kCaptionSize);
    const ImVec2 ts = ImGui::CalcTextSize(shown.c_str());
    dl->AddText(ImVec2(p.x + 6, p.y + 10 - ts.y / 2), t.text.packed(), shown.c_str());
    fonts::pop();
    ribbon::menus::note(ctx, "heading", shown, "");
    return response;
}

void math_menu_button(ribbon::RibbonContext& ctx, std::string_view face, std::string_view label, const MenuFn& menu) {
    const theme::Tokens& t = theme::Tokens::get();
    const std::string shown = widgets::large_label(label);
    const std::vector<std::string> lines = widgets::caption_lines(shown);
    float widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, widgets::menu_text_width(line));
    // The widest caption line plus 22, but at least 46: a line of 30 gives 52, a line of 20 gives
    // 46.
    const ImVec2 size(std::max(widest + 22, 46.0f), 66);
    // The button, its popup and the open flag in drop_down have fixed names, so this id alone
    // keeps two menu buttons apart. It uses the untranslated label and so stays the same in every
    // language; labels must differ within one parent.
    ImGui::PushID(std::string(label).c_str());
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton("##math_menu", size);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 q(p.x + size.x, p.y + size.y);
    if (hovered) dl->AddRectFilled(p, q, t.hover.packed(), 4);
    const float cx = p.x + size.x / 2;
    const ImVec2 f0(cx - 20, p.y + 2), f1(cx + 20, p.y + 34);
    dl->AddRectFilled(f0, f1, t.field.packed(), 3);
    // The "btn:" prefix keeps this picture, made at size 12, apart from a symbol cell's "sym:"
    // picture of the same text at size 11.
    paint_math(ctx, f0, f1, "btn:" + std::string(face), face, 12, nullptr, false);
    // Caption lines start 36 below the button's top and are 13 apart, so two lines sit at 36 and
    // 49. The flag passed on is true for the last line only.
    for (std::size_t i = 0; i < lines.size(); ++i)
        widgets::label_line(dl, lines[i], fonts::Family::proportional, kCaptionSize, t.text, i + 1 == lines.size(), cx,
                            p.y + 36 + 13 * static_cast<float>(i));
    if (hovered) widgets::tooltip("%s", flat(shown).c_str());
    drop_down(ctx, clicked, "##math_menu_popup", ImVec2(p.x, q.y), 260, flat(std::string(label)), "", menu);
    ImGui::PopID();
}

void insert_button(ribbon::RibbonContext& ctx) {
    const theme::Tokens& t = theme::Tokens::get();
    const std::string caption = i18n::t("Equation");
    const float w = std::max(widgets::menu_text_width(caption) + 22, 48.0f);
    ImGui::PushID("eq_insert");
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const bool top_clicked = ImGui::InvisibleButton("eq_insert_top", ImVec2(w, 34));
    const bool top_hovered = ImGui::IsItemHovered();
    // The cursor is set by hand because the toolkit would put its item spacing between the halves;
    // 34 and 32 then make exactly 66.
    ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + 34));
    const bool bottom_clicked = ImGui::InvisibleButton("eq_insert_bottom", ImVec2(w, 32));
    const bool bottom_hovered = ImGui::IsItemHovered();
    if (top_hovered) dl->AddRectFilled(p, ImVec2(p.x + w, p.y + 34), t.hover.packed(), 4);
    if (bottom_hovered) dl->AddRectFilled(ImVec2(p.x, p.y + 34), ImVec2(p.x + w, p.y + 66), t.hover.packed(), 4);
    const float cx = p.x + w / 2;
    icons::paint(dl, icons::IconRect{cx - 16, p.y + 2, cx - 16 + 32, p.y + 2 + 32}, "equation", t.icon, t.accent);
    widgets::label_line(dl, caption, fonts::Family::proportional, kCaptionSize, t.text, true, cx, p.y + 36);
    // The hover text names the shortcut itself: the command tooltip would name it a second time.
    if (top_hovered) widgets::tooltip("%s", i18n::t("Insert a new equation (Alt+=)").c_str());
    if (top_clicked) {
        (void)ctx.run("insert.equation", Json::object());
        // The command's result is ignored, so the keyboard goes back to the pages even when the
        // command is refused.
        ctx.widgets.refocus_canvas = true;
    }
    // A least width of 0 leaves the popup as wide as its content. The call must stay inside the
    // "eq_insert" id, which gives this menu its own open flag.
    drop_down(ctx, bottom_clicked, "##eq_insert_menu", ImVec2(p.x, p.y + 66), 0, "Equation", "insert.equation",
              [](ribbon::RibbonContext& c) { builtin_menu(c); });
    ImGui::PopID();
    // The whole button is the item the ribbon moves past, and the toolkit's last item after it.
    ImGui::SetCursorScreenPos(p);
    ImGui::Dummy(ImVec2(w, 66));
}

bool symbol_button(ribbon::RibbonContext& ctx, char32_t symbol, const theme::Tokens& t) {
    const std::string text = base::utf8::encode(symbol);
    const menus::Area a = menus::area(("sym:" + text).c_str(), kCell, kCell);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a.min, a.max, t.field.packed(), 2);
    if (a.hovered) dl->AddRect(a.min, a.max, t.accent.packed(), 2, 0, 1);
    // The symbol as one run of its own: "√" is the character, not an empty radical.
    const doc::math::Row nodes{doc::math::MNode{doc::math::MRun(text)}};
    // With the nodes given, the text serves only as the fallback until the picture is there.
    paint_math(ctx, a.min, a.max, "sym:" + text, text, 11, &nodes, false);
    if (a.hovered) widgets::tooltip("%s", symbol_hover(symbol).c_str());
    return a.clicked;
}

namespace detail {

// Opens the popup `name` on a click that did not just close it, and draws it under `anchor` at
// least `min_width` wide while it is open; `button` names the menu for the window's inspection.
void drop_down(ribbon::RibbonContext& ctx, bool clicked, const char* name, ImVec2 anchor, float min_width,
               std::string_view button, std::string_view id, const MenuFn& menu, float max_width) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The flag tells whether the previous call drew the popup; a click that arrives while it is
    // set does not open the popup again. The key leaves out the popup's name, so each id scope may
    // hold only one drop_down.
    const ImGuiID seen = ImGui::GetID("##menu_seen");
    if (clicked && !storage->GetBool(seen, false)) ImGui::OpenPopup(name);
    // Position and size limits apply to the next window and so come before BeginPopup, which
    // discards them when the popup is closed. Setting the position in every frame keeps an open
    // menu under its button.
    ImGui::SetNextWindowPos(anchor);
    ImGui::SetNextWindowSizeConstraints(ImVec2(min_width, 0), ImVec2(max_width, FLT_MAX));
    bool open = false;
    if (ImGui::BeginPopup(name)) {
        open = true;
        menus::opened(ctx, button, id);
        menu(ctx);
        ImGui::EndPopup();
    }
    // Stored on every call, also when the popup is closed, or the flag would stay set and block
    // the next opening.
    storage->SetBool(seen, open);
}

// Notes a control of the Equation tab's Symbols group for the window's inspection, at the last item.
void note_symbol_control(ribbon::RibbonContext& ctx, std::string_view kind, std::string_view id, std::string_view label,
                         bool enabled) {
    // Call this directly after the control, before another item replaces its rectangle.
    const ImVec2 mn = ImGui::GetItemRectMin(), mx = ImGui::GetItemRectMax();
    ctx.ribbon_controls.push_back(
        ribbon::RibbonControl{"Symbols", std::string(kind), std::string(id), std::string(label),
                              ScreenRect{mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}, false, enabled});
}

void insert_symbol(ribbon::RibbonContext& ctx, char32_t symbol) {
    (void)ctx.run("equation.insertSymbol", Json{{"char", base::utf8::encode(symbol)}});
    ctx.widgets.refocus_canvas = true;
}

std::size_t symbol_set(std::optional<std::size_t> stored) {
    // There must be at least one set, since the last index is size() - 1. With 8 sets, a
    // remembered 12 gives 7 and nothing remembered gives 0.
    const std::size_t last = engine::math_gallery::SYMBOL_SETS.size() - 1;
    return std::min(stored.value_or(0), last);
}

std::size_t symbol_start(std::optional<std::size_t> stored, std::size_t count) {
    // An empty set is handled first because count - 1 would wrap around. With 25 symbols, a
    // remembered 40 gives 24.
    return count == 0 ? 0 : std::min(stored.value_or(0), count - 1);
}

std::string symbol_hover(char32_t symbol) {
    std::string out = base::utf8::encode(symbol) + "  ";
    if (const auto name = doc::math_symbols::symbol_name(symbol)) {
        out += '\\';
        out += *name;
        return out;
    }
    char code[16];
    // Four digits are the minimum, not a limit: 2A becomes "U+002A" and 1D400 becomes "U+1D400".
    // Eight digits, the most a 32-bit value needs, also fit the buffer.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(symbol));
    return out + code;
}

void all_symbol_sets(ribbon::RibbonContext& ctx, std::size_t chosen, ImGuiID set_id, ImGuiID start_id) {
    const auto& sets = engine::math_gallery::SYMBOL_SETS;
    // One framed choice per set, in a row that wraps; the chosen one shows selected.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.5f, 0.5f));
    float x = 0;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const std::string name = i18n::t(sets[i].name);
        // x is the width used so far in the line, including the spacing of 4 pushed above. Choices
        // 150, 150 and 120 wide: the second ends at 304 and stays, the third would end at 428,
        // past 404, and starts a new line.
        const float w = ImGui::CalcTextSize(name.c_str()).x + 12;
        if (x > 0 && x + w <= 404)
            ImGui::SameLine();
        else
            x = 0;
        x += w + 4;
        // Taken before the choice is drawn, since the cursor has moved on by the time the frame is
        // painted.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The flag keeps the pop-up open after a choice, so the symbols of the new set can be
        // picked straight away. The mark follows `chosen`, read before this call, and so moves one
        // frame later than the grid.
        if (widgets::selectable(name.c_str(), i == chosen, ImGuiSelectableFlags_DontClosePopups, ImVec2(w, 20))) {
            memory::set<std::size_t>(set_id, i);
            // The old start counted symbols of the previous set, so the new set begins at its
            // first.
            memory::set<std::size_t>(start_id, 0);
        }
        ImGui::GetWindowDrawList()->AddRect(at, ImVec2(at.x + w, at.y + 20), theme::Tokens::get().border.packed(), 3);
        menus::note(ctx, "set", name, "", nullptr, i == chosen);
    }
    ImGui::PopStyleVar(2);
    menus::separator(ctx);
    const std::size_t set = symbol_set(memory::get<std::size_t>(set_id));  // a choice made above shows at once
    const std::u32string list = set_symbols(set);
    const theme::Tokens& t = theme::Tokens::get();
    constexpr float kWidth = 404;
    // A cell and its gap take 23, and the last cell needs no gap, hence the added 1: 405 / 23
    // gives 17 cells, which fill 390 of the 404.
    const std::size_t per_row = static_cast<std::size_t>((kWidth + 1) / (kCell + 1));
    // Rounds up, so a part-filled row counts: 40 symbols give 56 / 17 = 3 rows.
    const std::size_t rows = (list.size() + per_row - 1) / per_row;
    // 15 rows need 346 and fit; 16 would need 369, so the height stops at 360 and the grid
    // scrolls. The added 1 also keeps an empty set from passing a height of 0, which the toolkit
    // takes as all the room left.
    ImGui::BeginChild("##eq_symbol_grid", ImVec2(kWidth, std::min(360.0f, (kCell + 1) * static_cast<float>(rows) + 1)));
    // This gap of 1 is the one counted in per_row and in the height; change them together.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 1));
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i % per_row != 0) ImGui::SameLine();
        const bool clicked = symbol_button(ctx, list[i], t);
        menus::note(ctx, "cell", base::utf8::encode(list[i]), "equation.insertSymbol",
                    Json{{"char", base::utf8::encode(list[i])}});
        if (clicked) insert_symbol(ctx, list[i]);
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
}

}  // namespace detail

void symbols(ribbon::RibbonContext& ctx) {
    const ImGuiID set_id = memory::id(kSetKey), start_id = memory::id(kStartKey);
    // Only the local copies are clamped; the remembered numbers stay as stored. Both are read
    // before anything is drawn, so a set or start stored during this call reaches the rows in the
    // next frame.
    const std::size_t set = detail::symbol_set(memory::get<std::size_t>(set_id));
    const std::u32string list = set_symbols(set);
    const std::size_t start = detail::symbol_start(memory::get<std::size_t>(start_id), list.size());
    const theme::Tokens& t = theme::Tokens::get();
    dialogs_insert::symbol_rows(ctx, kRows, kColumns, start, list, t);
    ImGui::SameLine(0, 1);
    dialogs_insert::symbol_column(ctx, kColumns, kRows, start, start_id, list, set, set_id, t);
}

}  // namespace quirewell::interface::equation_tab
