/*
 * Draws the ribbon and turns clicks on it into session commands. Each frame `show` works out the
 * tab list from the user's layout and the contextual tabs, settles which tab is chosen, and only
 * then draws the tab row and, unless collapsed, the body; Read Mode replaces all of this with its
 * own toolbar. The two drawing steps share `ctx.ui.tab`, the name of the chosen tab, and leave
 * what they drew in `ctx.state`. Which tabs exist, which go to the overflow menu and how far a cue
 * scrolls are decided by `detail` functions that draw nothing themselves.
 */
#include "interface/ribbon/ribbon.hpp"
#include "interface/ribbon/ribbon_internal.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "base/white_space.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/chart/chart.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/cmd/smart_art/smart_art.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/language_names.hpp"
#include "interface/chrome/language_names_internal.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/flow.hpp"
#include "interface/ribbon/keytips.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/reading_toolbar.hpp"
#include "interface/ribbon/tabs.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/menu_button.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"

namespace quirewell::interface::ribbon {

using detail::chosen_tab;
using detail::cue_offset;
using detail::hidden_tabs;
using detail::tab_list;
using detail::tab_widths;
using detail::TabItem;
using detail::TabWidth;

namespace {

using engine::Json;

constexpr std::string_view kSep = " \u203A ";
// Built-in names that get the accent colour in the tab row and are kept out of the overflow menu.
// They are compared with the untranslated names, so an entry must match the string that
// `contextual_tabs` adds.
constexpr std::string_view kContextual[] = {"Table Design", "Table Layout", "Picture Format", "Shape Format",
                                            "Equation",     "Chart Design", "SmartArt Design"};

// A tab of the user's own never counts, even when it bears one of these names.
bool is_contextual(const TabItem& t) {
    return !t.custom && std::find(std::begin(kContextual), std::end(kContextual), t.name) != std::end(kContextual);
}

ImU32 col(theme::Rgba c) { return c.packed(); }

// The tab shown for a tab item: built-in names translated, the user's own as they are.
std::string shown(const TabItem& t) { return t.custom ? t.name : i18n::t(t.name); }

// Lays the row out from both ends: the buttons on the right are placed first, each moving `rx` to
// the left, and the tabs then share what remains between x = 8 and `rx`. The order matters, since
// `hidden_tabs` needs the final `rx`.
void tab_row(ribbon::RibbonContext& ctx, const theme::Tokens& t, const std::vector<TabItem>& list, float top,
             float width) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(0, top), ImVec2(width, top + kTabStripHeight), col(t.chrome));
    // Without a document the whole row does not react and shows faded, but for the File tab's
    // header: with it dimmed too, a window whose document was closed offers the pointer no way to
    // open or create one.
    const float cy = top + kTabStripHeight * 0.5f;
    // Held in an optional so that the fading can end in the middle of the function, before the
    // tabs are drawn.
    std::optional<widgets::Faded> faded;
    faded.emplace(!ctx.document_open());
    // Right part, from the right edge: Share, the editing mode, Comments.
    float rx = width - 10;
    {
        fonts::push(fonts::Family::semibold, 12.0f);
        std::string label = i18n::t("Share");
        // The 36 is the 26 before the text, which leaves room for the icon, and 10 after it. A
        // text 50 wide gives a button of 86; one 30 wide would give 66 and is raised to 74. The
        // font has to be pushed before this measurement.
        float w = std::max(74.0f, ImGui::CalcTextSize(label.c_str()).x + 36);
        ImVec2 p(rx - w, cy - 12);
        bool clicked =
            widgets::hit("##share", p, ImVec2(w, 24), i18n::t("Export a copy to share (PDF, Dore document)"));
        // `IsItemHovered` speaks of the item submitted last, so no other item may come between the
        // hit test and this fill.
        dl->AddRectFilled(p, ImVec2(p.x + w, p.y + 24), col(ImGui::IsItemHovered() ? t.accent_strong : t.accent), 4);
        icons::paint(dl, icons::IconRect{p.x + 7, cy - 7, p.x + 7 + 14, cy - 7 + 14}, "share", t.on_accent,
                     t.on_accent);
        ImVec2 ls = ImGui::CalcTextSize(label.c_str());
        dl->AddText(ImVec2(p.x + 26, cy - ls.y * 0.5f), col(t.on_accent), label.c_str());
        fonts::pop();
        if (clicked) (void)ctx.run("ui.backstage", Json{{"value", true}, {"page", "export"}});
        rx = p.x - 6;
    }
    // The mode and Comments buttons, vertically centred in the row.
    auto icon_text = [&](std::string_view icon, const std::string& label) {
        // The width has to be known before the button is drawn, because the button is placed by
        // its right edge, `rx`. The height is worked out as well, since the cursor position is the
        // top of the button and not its middle.
        const float w = widgets::icon_text_width_with(label, fonts::Family::proportional, 12.0f, false);
        const float h = std::max(ImGui::GetFontSize(), 16.0f) + 2 * ImGui::GetStyle().FramePadding.y;
        ImGui::SetCursorScreenPos(ImVec2(rx - w, cy - h * 0.5f));
        const widgets::Response r =
            widgets::icon_text_button_with(icon, label, fonts::Family::proportional, 12.0f, false);
        // The left edge goes back to the caller, which moves `rx` there less a gap.
        return std::pair(r.clicked, r.rect.x);
    };
    {
        // Read once, so the button, both menu entries and their ticks agree within the frame even
        // if a command run from the menu changes the setting.
        const bool reviewing = ctx.session.doc.settings.trackChanges;
        const std::string mode = i18n::t(reviewing ? "Reviewing" : "Editing");
        const auto [clicked, left] = icon_text("pencil", mode);
        if (clicked) ImGui::OpenPopup("##modeMenu");
        if (ImGui::BeginPopup("##modeMenu")) {
            menus::opened(ctx, reviewing ? "Reviewing" : "Editing", "review.trackChanges");
            for (const bool value : {false, true}) {
                const std::string label = i18n::t(value ? "Reviewing \u2014 edits become suggestions"
                                                        : "Editing \u2014 edit the document directly");
                // The entry of the mode in effect shows selected; choosing it runs the command all the same.
                const bool chosen = widgets::selectable(label.c_str(), value == reviewing);
                menus::note(ctx, "command", label, "review.trackChanges", Json{{"value", value}}, value == reviewing);
                if (chosen) (void)ctx.run("review.trackChanges", Json{{"value", value}});
            }
            ImGui::EndPopup();
        }
        rx = left - 4;
    }
    {
        const auto [clicked, left] = icon_text("comment", i18n::t("Comments"));
        if (clicked) (void)ctx.run("view.commentsPane", Json::object());
        rx = left - 8;
    }
    // The row-wide fade ends here because the File tab must stay usable without a document. From
    // here on each tab header and the overflow button fade on their own.
    faded.reset();
    // The tab strip in the rest of the row.
    std::vector<std::string> labels;
    for (const auto& tab : list) labels.push_back(shown(tab));
    fonts::push(fonts::Family::medium, 12.5f);
    // `CalcTextSize` measures in the current font, so this call has to stay between the push and
    // the pop.
    const std::vector<TabWidth> widths = tab_widths(
        list, labels, ctx.ui.tab, [](const std::string& label) { return ImGui::CalcTextSize(label.c_str()).x; });
    fonts::pop();
    // The 8 taken off is the margin at which the first tab starts, so the widths are compared with
    // the room from there to `rx`.
    const std::vector<bool> hidden = hidden_tabs(widths, rx - 8);
    // Screen readers find the tabs in one tab list, the chosen tab marked selected.
    const bool noting = a11y::noting();
    if (noting)
        a11y::begin_group(ImGui::GetID("##tabStrip"),
                          a11y::Control{a11y::Role::page_tab_list, "", ScreenRect{0, top, rx, kTabStripHeight}, true});
    float x = 8;
    for (size_t i = 0; i < list.size(); ++i) {
        // An overflowed tab is skipped before anything is recorded, so it has no rectangle in
        // `tab_rects`, no key tip and no accessibility note in this strip.
        if (hidden[i]) continue;
        const TabItem& tab = list[i];
        // While the backstage is open no tab shows as selected, though `ctx.ui.tab` keeps its
        // value.
        const bool selected = tab.name == ctx.ui.tab && !ctx.ui.backstage;
        std::string label = shown(tab);
        fonts::push(selected ? fonts::Family::semibold : fonts::Family::medium, 12.5f);
        ImVec2 ls = ImGui::CalcTextSize(label.c_str());
        const float w = ls.x + 18;
        ImVec2 p(x, top);
        ImGui::SetCursorScreenPos(p);
        // The index in the ID stack gives each header its own "##tabMenu". The popup must be
        // opened and drawn inside this same scope, or the two IDs would not match.
        ImGui::PushID(static_cast<int>(i));
        const bool reacts = ctx.document_open() || tab.name == "File";
        std::optional<widgets::Faded> header_faded;
        header_faded.emplace(!reacts);
        bool clicked = ImGui::InvisibleButton(tab.name.c_str(), ImVec2(w, kTabStripHeight));
        ctx.state.tab_rects.emplace_back(tab.name, ScreenRect{p.x, p.y, w, kTabStripHeight});
        bool hovered = ImGui::IsItemHovered();
        if (noting)
            a11y::note(ImGui::GetID(tab.name.c_str()),
                       a11y::Control{a11y::Role::page_tab, label, ScreenRect{p.x, p.y, w, kTabStripHeight}, reacts,
                                     false, selected});
        keytips::record_tab(ctx, ScreenRect{p.x, p.y, w, kTabStripHeight}, tab.name);
        // The double click is reported on the second press, while the button reports its click on
        // release, so a double click also runs "ui.tab" for the same tab. File is left out.
        if (hovered && ImGui::IsMouseDoubleClicked(0) && tab.name != "File")
            (void)ctx.run("ui.collapseRibbon", Json::object());
        if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("##tabMenu");
        widgets::customize_menu(ctx, "##tabMenu");
        ImGui::PopID();
        // Drawn before the label, since later shapes in a draw list cover earlier ones.
        if (hovered && !selected)
            dl->AddRectFilled(ImVec2(p.x, p.y + 4), ImVec2(p.x + w, p.y + kTabStripHeight - 4), col(t.hover), 4);
        const bool strong = selected || is_contextual(tab);
        dl->AddText(ImVec2(p.x + (w - ls.x) * 0.5f, cy - ls.y * 0.5f), col(strong ? t.accent_strong : t.text),
                    label.c_str());
        if (selected)
            dl->AddRectFilled(ImVec2(p.x + 8, top + kTabStripHeight - 3.5f),
                              ImVec2(p.x + w - 8, top + kTabStripHeight - 0.5f), col(t.accent), 2);
        fonts::pop();
        header_faded.reset();
        // Run after the font, ID and fade have been put back. The loop goes over the list that
        // `show` built for this frame, so a command that changes the layout does not disturb it.
        if (clicked) (void)ctx.run("ui.tab", Json{{"tab", tab.name}});
        x += w + 2;
    }
    if (noting) a11y::end_group();
    // The overflow button takes the place right after the last tab shown. Its 24 and the gap of 2
    // before it are the 26 that `hidden_tabs` sets aside.
    if (std::find(hidden.begin(), hidden.end(), true) != hidden.end()) {
        const widgets::Faded overflow_faded(!ctx.document_open());
        ImVec2 p(x, top);
        ImGui::SetCursorScreenPos(p);
        if (ImGui::InvisibleButton("##tabOverflow", ImVec2(24, kTabStripHeight))) ImGui::OpenPopup("##hiddenTabs");
        if (ImGui::IsItemHovered())
            dl->AddRectFilled(ImVec2(p.x, p.y + 4), ImVec2(p.x + 24, p.y + kTabStripHeight - 4), col(t.hover), 4);
        fonts::push(fonts::Family::medium, 12.5f);
        ImVec2 s = ImGui::CalcTextSize("\u00BB");
        dl->AddText(ImVec2(p.x + (24 - s.x) * 0.5f, cy - s.y * 0.5f), col(t.text), "\u00BB");
        fonts::pop();
        if (ImGui::BeginPopup("##hiddenTabs")) {
            menus::opened(ctx, "\u00BB", "ui.tab");
            for (size_t i = 0; i < list.size(); ++i) {
                if (!hidden[i]) continue;
                // ImGui hides what follows "##" but counts it in the ID, so two hidden tabs with
                // the same label remain separate entries. The note below gets the plain label.
                const bool chosen = widgets::menu_item((shown(list[i]) + "##" + std::to_string(i)).c_str());
                menus::note(ctx, "command", shown(list[i]), "ui.tab", Json{{"tab", list[i].name}});
                if (chosen) (void)ctx.run("ui.tab", Json{{"tab", list[i].name}});
            }
            ImGui::EndPopup();
        }
    }
}

// Draws the chosen tab's groups in a horizontally scrolling child window, then the edge cues, then
// the customisation menu. The cues depend on the offset and content width found while drawing the
// groups, so they can't come earlier.
void body(ribbon::RibbonContext& ctx, const theme::Tokens& t, const std::vector<engine::TabEntry>& entries, float top,
          float width) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(0, top), ImVec2(width, top + kBodyHeight), col(t.panel));
    dl->AddRect(ImVec2(0.5f, top + 0.5f), ImVec2(width - 0.5f, top + kBodyHeight - 0.5f), col(t.border));
    // The body's own area, beneath its groups and cues: screen readers find it among the
    // ribbon's controls, one of no specific kind without a name; a secondary click on a part of
    // it that no control takes opens the customisation entries (below).
    {
        ImRect whole(ImVec2(0, top), ImVec2(width, top + kBodyHeight));
        // The noted rectangle is cut down to the part the window really shows.
        whole.ClipWithFull(ImGui::GetCurrentWindow()->ClipRect);
        const ImGuiID id = ImGui::GetID("ribbon_body_area");
        // `ItemAdd` only registers the rectangle and takes no clicks, so the controls laid over it
        // still get the pointer.
        ImGui::ItemAdd(whole, id);
        a11y::note(id, a11y::Role::unknown, "",
                   ScreenRect{whole.Min.x, whole.Min.y, whole.GetWidth(), whole.GetHeight()},
                   ctx.document_open() || ctx.ui.tab == "Help", false);
    }
    ctx.ribbon_controls.clear();
    // Stays null for a tab that is not in the user's layout, such as a contextual one. If two
    // entries share the name, the last one is used. The pointer leads into `entries`, which must
    // outlive the drawing.
    const engine::TabEntry* entry = nullptr;
    for (const auto& e : entries)
        if (e.name == ctx.ui.tab) entry = &e;
    const float view_l = 8, view_r = width - 8;
    const float view = view_r - view_l;
    const ImVec2 visible_min(view_l, top + 1), visible_size(view, kBodyHeight - 2);
    // Tested before the child window begins, because ImGui clips this test to the current window.
    const bool hovered_body = ImGui::IsMouseHoveringRect(ImVec2(0, top), ImVec2(width, top + kBodyHeight));
    // The groups in the toolkit's horizontal scroll area, its scroll bar always hidden; the area
    // keeps its offset, one for the body whichever tab it shows.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(Flow::kRowSpacing, 2));
    ImGui::PushID("ribbon_body");
    ImGui::SetCursorScreenPos(visible_min);
    ImGui::SetNextWindowContentSize(ImVec2(0, visible_size.y));  // nothing to scroll upright
    ImGui::BeginChild("##area", visible_size, false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
    ImGuiWindow* area = ImGui::GetCurrentWindow();
    // ImGui applies a requested scroll when the window begins, so this is the offset in effect for
    // this frame. The groups start that much further left: with an offset of 160 the origin is 8 -
    // 160 = -152.
    const float offset = area->Scroll.x;
    const float origin = view_l - offset;
    std::optional<widgets::Faded> faded;
    // The Help tab stays usable without a document; the other tabs fade.
    faded.emplace(!ctx.document_open() && ctx.ui.tab != "Help");
    Flow flow(ctx, origin, top + 4);
    // A hidden tab's entry draws no groups; the body, its menu and its cues stay.
    if (!entry || !entry->hidden) {
        // Three cases: a tab without an entry gets its built-in groups only; a built-in tab with
        // an entry gets those and then the groups of its entry; a tab of the user's own gets just
        // the groups of its entry.
        if (!entry || !entry->custom) tabs::dispatch(flow, ctx.ui.tab);
        if (entry) {
            flow.tab = ctx.ui.tab;
            tabs::custom_groups(flow, entry->groups);
        }
    }
    // The groups' width, without the room after the last one, is the area's content width.
    const float content = std::max(flow.right() - Flow::kRoomAfter - origin, 0.0f);
    // ImGui derives the content size, and with it the furthest scroll position, from the distance
    // between these two cursors. It has to be set before `EndChild`.
    area->DC.CursorMaxPos.x = area->DC.CursorStartPos.x + content;
    faded.reset();
    ImGui::EndChild();
    ImGui::PopID();
    ImGui::PopStyleVar();
    ctx.state.scroll = offset;
    ctx.state.content = content;
    // Edge cues over the scrolled groups, each its own small window above the area, so that the
    // pointer over a cue reaches the cue and no group beneath it.
    const auto cue = [&](float left, const char* glyph, const char* tip) {
        // The child window is named after its glyph, which keeps the left and the right cue apart
        // under the same pushed ID.
        const ImVec2 p(left, visible_min.y), size(kCueWidth, visible_size.y);
        ImGui::PushID("ribbon_body");
        ImGui::SetCursorScreenPos(p);
        ImGui::BeginChild(glyph, size, false,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                              ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
        const bool clicked = edge_cue(ScreenRect{p.x, p.y, size.x, size.y}, glyph, i18n::t(tip), t);
        ImGui::EndChild();
        ImGui::PopID();
        return clicked;
    };
    std::optional<float> asked;
    // A cue appears only when more than one unit is hidden on its side, so rounding does not bring
    // one up. With content 1500 and view 1000, offset 160 shows both cues, since 340 is left on
    // the right; offset 500 shows only the left one.
    if (offset > 1 && cue(view_l, "\u2039", "Scroll ribbon left")) asked = cue_offset(offset, content, view, -1);
    // When both cues are clicked in one frame the right one wins.
    if (content - view - offset > 1 && cue(view_r - kCueWidth, "\u203A", "Scroll ribbon right"))
        asked = cue_offset(offset, content, view, +1);
    // The new offset goes into the area's remembered state: the next frame shows it.
    if (asked) ImGui::SetScrollX(area, *asked);
    // A secondary click anywhere in the body offers the customisation entries.
    ImGui::SetCursorScreenPos(ImVec2(0, top));
    // A control under the pointer keeps its own secondary click; the body menu opens only where no
    // item is hovered.
    if (hovered_body && ImGui::IsMouseClicked(ImGuiMouseButton_Right) && !ImGui::IsAnyItemHovered())
        ImGui::OpenPopup("##bodyMenu");
    widgets::customize_menu(ctx, "##bodyMenu");
}

void reading_toolbar(ribbon::RibbonContext& ctx, const theme::Tokens& t, float top, float width) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(0, top), ImVec2(width, top + kReadingToolbarHeight), col(t.panel));
    dl->AddRect(ImVec2(0.5f, top + 0.5f), ImVec2(width - 0.5f, top + kReadingToolbarHeight - 0.5f), col(t.border));
    reading_toolbar_row(ctx, top, width, kReadingToolbarHeight);
}

}  // namespace

// File comes first, then the visible layout tabs in their order, then the contextual ones, with
// Outlining moved to just behind File. Home, a hidden Insert and Review with the contextual tabs
// Table Design and Outlining give File, Outlining, Home, Review, Table Design.
std::vector<TabItem> detail::tab_list(const std::vector<engine::TabEntry>& entries,
                                      const std::vector<std::string>& contextual) {
    std::vector<TabItem> list{{"File", false}};
    for (const auto& e : entries)
        if (!e.hidden) list.push_back({e.name, e.custom});
    for (const auto& name : contextual) {
        if (name == "Outlining") {
            list.insert(list.begin() + 1, TabItem{name, false});
            continue;
        }
        // A contextual tab the layout already shows is not added again and stays where the user
        // put it.
        if (std::none_of(list.begin(), list.end(), [&](const TabItem& t) { return t.name == name; }))
            list.push_back({name, false});
    }
    return list;
}

// Keeps the current tab while it is listed, otherwise falls back to Home, then to the first tab
// other than File. With nothing but File listed, the result is "Home" even though the list lacks
// it, so a caller can't rely on finding the result there.
std::string detail::chosen_tab(const std::vector<TabItem>& list, const std::string& current) {
    auto listed = [&](std::string_view n) {
        return std::any_of(list.begin(), list.end(), [&](const TabItem& t) { return t.name == n; });
    };
    if (listed(current)) return current;
    if (listed("Home")) return "Home";
    for (const auto& t : list)
        if (t.name != "File") return t.name;
    return "Home";
}

std::vector<TabWidth> detail::tab_widths(const std::vector<TabItem>& list, const std::vector<std::string>& labels,
                                         const std::string& current,
                                         const std::function<float(const std::string&)>& measure) {
    std::vector<TabWidth> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TabItem& t = list[i];
        const float w = i < labels.size() ? measure(labels[i]) : 0.0f;
        // The 18 is the padding inside a header and the 2 the gap after it, the same numbers
        // `tab_row` draws with; change them together. A text 40 wide takes 60. File, the current
        // tab and the contextual ones are marked as staying.
        out.push_back({w + 18 + 2, t.name == "File" || t.name == current || is_contextual(t)});
    }
    return out;
}

// Hides tabs from the right until the rest fits beside the overflow button, passing over those
// that stay. Four tabs of 60 that may all go, with 200 available: 240 is too much, 180 + 26 = 206
// still is, 120 + 26 = 146 fits, so the last two are hidden. If too many tabs stay, the result can
// still be wider than the room.
std::vector<bool> detail::hidden_tabs(const std::vector<TabWidth>& widths, float available) {
    std::vector<bool> hidden(widths.size(), false);
    float total = 0;
    for (const TabWidth& w : widths) total += w.width;
    // When everything fits no overflow button is drawn, so its 26 is not counted here: a total of
    // 240 fits exactly into 240.
    if (total <= available) return hidden;
    for (size_t i = widths.size(); i-- > 0 && total + 26 > available;) {
        if (widths[i].stays) continue;
        hidden[i] = true;
        total -= widths[i].width;
    }
    return hidden;
}

std::string two_lines(std::string_view label) {
    // Characters, not bytes: a label's length and the place of its spaces count code points.
    std::vector<std::size_t> starts;
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx; leaving them out makes
    // `starts` hold the byte offset of each code point.
    for (std::size_t i = 0; i < label.size(); ++i)
        if ((static_cast<unsigned char>(label[i]) & 0xC0) != 0x80) starts.push_back(i);
    const std::size_t count = starts.size();
    if (count < 11) return std::string(label);
    // "Table of Contents" has 17 characters, so the target is 8. Its spaces are at 5 and 8, the
    // second is nearest, and the result is "Table of" above "Contents".
    const std::size_t target = count / 2;
    std::optional<std::size_t> best;  // the chosen space's character index
    for (std::size_t k = 0; k < count; ++k) {
        if (label[starts[k]] != ' ') continue;
        // The indices are unsigned, so the smaller is taken from the larger; a plain difference
        // would wrap around.
        const auto distance = [&](std::size_t at) { return at > target ? at - target : target - at; };
        // The strict comparison is what keeps the earlier of two equally near spaces.
        if (!best || distance(k) < distance(*best)) best = k;
    }
    if (!best) return std::string(label);
    // Slicing goes by bytes, hence the way back through `starts`. The space itself is dropped, and
    // being ASCII it is one byte long.
    std::string_view before = label.substr(0, starts[*best]);
    std::string_view after = label.substr(starts[*best] + 1);
    after = base::trim_start_if(after, base::is_white_space);  // any white space, not only ASCII
    return std::string(before) + "\n" + std::string(after);
}

bool edge_cue(const ScreenRect& rect, const char* glyph, const std::string& hover_text, const theme::Tokens& tokens) {
    const ImVec2 p(rect.x, rect.y), q(rect.x + rect.w, rect.y + rect.h);
    // The glyph serves as the item's ID as well as its picture, so two cues in the same ID scope
    // need different glyphs.
    const bool clicked = widgets::hit(glyph, p, ImVec2(rect.w, rect.h), hover_text);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The filled background covers the part of the groups that lies beneath the cue.
    dl->AddRectFilled(p, q, col(tokens.panel));
    fonts::push(fonts::Family::proportional, 18.0f);
    const ImVec2 s = ImGui::CalcTextSize(glyph);
    dl->AddText(ImVec2(p.x + (rect.w - s.x) * 0.5f, p.y + (rect.h - s.y) * 0.5f),
                col(hovered ? tokens.text : tokens.text_muted), glyph);
    fonts::pop();
    return clicked;
}

// Moves by one step and stays within the content. With content 1500 and view 1000, a step right
// from 400 would reach 560 and stops at 500; a step left from 100 stops at 0. The inner `max`
// keeps the upper bound from falling below 0 when the content is narrower than the view, as
// `clamp` requires.
float detail::cue_offset(float offset, float content, float view, int direction) {
    return std::clamp(offset + static_cast<float>(direction) * kCueStep, 0.0f, std::max(content - view, 0.0f));
}

std::vector<std::string> contextual_tabs(const engine::Session& s) {
    std::vector<std::string> out;
    // The depth of the focus path tells whether the caret is in a table. Only the focus end of the
    // selection is looked at, not its other end.
    if (s.selection.focus.path.size() >= 4) {
        out.emplace_back("Table Design");
        out.emplace_back("Table Layout");
    }
    if (has_picture_selected(s)) out.emplace_back("Picture Format");
    if (has_shape_selected(s)) out.emplace_back("Shape Format");
    if (engine::cmd::smart_art::selected_smart_art(s)) out.emplace_back("SmartArt Design");
    if (engine::cmd::chart::selected_chart(s)) out.emplace_back("Chart Design");
    if (s.math) out.emplace_back("Equation");
    if (s.view.mode == engine::ViewMode::outline) out.emplace_back("Outlining");
    return out;
}

bool has_picture_selected(const engine::Session& s) {
    const auto objects = engine::cmd::objects::selected_all(s, 1);
    // Only the first object decides, whatever else is selected; the test for an empty result has
    // to come before `front()`.
    return !objects.empty() && std::holds_alternative<doc::para::obj::Image>(objects.front().second.v);
}

bool has_shape_selected(const engine::Session& s) {
    const auto objects = engine::cmd::objects::selected_all(s, 1);
    if (objects.empty()) return false;
    const auto& v = objects.front().second.v;
    if (std::holds_alternative<doc::para::obj::Shape>(v)) return true;
    // A group counts only if it has a canvas, so an ordinary group does not bring up Shape Format.
    return std::holds_alternative<doc::para::obj::Group>(v) && std::get<doc::para::obj::Group>(v).canvas.has_value();
}

float show(ribbon::RibbonContext& ctx, const theme::Tokens& t, float top, float width) {
    // The menu open in this frame, if any, notes itself from here on: the tab row's as well.
    ctx.menu_seen = nullptr;
    // Read Mode returns before the tab switching below, so the remembered tabs, the chosen tab and
    // the lists in `ctx.state` stay as they were until it ends.
    if (ctx.session.view.readMode) {
        reading_toolbar(ctx, t, top, width);
        return kReadingToolbarHeight;
    }
    // The Outlining tab comes up with the Outline view and gives back the tab chosen before.
    // Editing an equation brings up the Equation tab the same way; the user may leave it while
    // editing, and the tab before comes back only to a user still on it.
    const auto switch_with = [&](bool on, std::optional<std::string>& before, const char* tab) {
        // A filled `before` also marks that the switch has been made, so the tab is forced once
        // and not in every frame. From Insert, starting an equation stores Insert and shows
        // Equation; ending it restores Insert, but a user who has moved to Home stays there and
        // the stored name is dropped.
        if (!on) {
            if (before) {
                std::string was = std::move(*before);
                before.reset();
                if (ctx.ui.tab == tab) ctx.ui.tab = was;
            }
        } else if (!before) {
            before = ctx.ui.tab;
            ctx.ui.tab = tab;
        }
    };
    // Outlining is handled second, so it is the tab shown if both conditions begin in the same
    // frame.
    switch_with(ctx.session.math.has_value(), ctx.tab_before_equation, "Equation");
    switch_with(ctx.session.view.mode == engine::ViewMode::outline, ctx.tab_before_outline, "Outlining");
    // Both lists are held here for the whole frame, because commands run by `tab_row` may change
    // the layout while `list` and `entries` are still in use.
    const std::vector<engine::TabEntry> entries = ctx.session.ribbon.effective_tabs();
    const std::vector<TabItem> list = tab_list(entries, contextual_tabs(ctx.session));
    // A chosen tab can vanish, as Table Design does when the caret leaves the table. This must be
    // settled before `tab_row`, which measures and highlights by `ctx.ui.tab`.
    if (std::string chosen = chosen_tab(list, ctx.ui.tab); chosen != ctx.ui.tab) ctx.ui.tab = chosen;
    ctx.state.tabs.clear();
    ctx.state.tab_rects.clear();
    // Holds the name of every listed tab, including those in the overflow menu; `tab_rects` is
    // filled by `tab_row` with just the ones drawn.
    for (const auto& item : list) ctx.state.tabs.push_back(item.name);
    tab_row(ctx, t, list, top, width);
    // Read after the tab row, so a change made by a command run there already counts in this
    // frame. While collapsed, `ctx.state` keeps the scroll offset and content width of the last
    // body drawn.
    if (ctx.ui.ribbonCollapsed) return kTabStripHeight;
    body(ctx, t, entries, top + kTabStripHeight, width);
    return kTabStripHeight + kBodyHeight;
}

void language_menu(ribbon::RibbonContext& ctx) {
    // Read again every time the menu is drawn, so the ticks follow the selection.
    const auto state = ctx.session.run("format.state", Json::object());
    // If the command fails, a null pointer is passed in place of its result. Otherwise the pointer
    // leads into `state`, which has to live through this call.
    const auto menu = ribbon::menu_state(state ? &*state : nullptr, ctx.session.selection.is_caret(),
                                         ribbon::caret_lang_tag(ctx.session));
    for (const ribbon::MenuEntry& e : ribbon::menu_entries(menu)) {
        if (e.separator_before) menus::separator(ctx);
        using A = ribbon::MenuEntry::Action;
        switch (e.action) {
        case A::set_language:
            mi_check(ctx, e.label, e.ticked, "review.language", Json{{"lang", e.language}});
            break;
        case A::switch_no_proof:
            // Sends the opposite of the present state, so choosing the entry again switches
            // proofing back.
            mi_check(ctx, e.label, e.ticked, "review.language", Json{{"noProof", !menu.no_proof}});
            break;
        case A::choose_language:
            // The same command as for a language entry, but with no arguments, so it names neither
            // a language nor a proofing state.
            mi_check(ctx, e.label, false, "review.language", Json::object());
            break;
        case A::preferences:
            mi_check(ctx, e.label, false, "file.options", Json{{"pane", "language"}});
            break;
        }
    }
}

}  // namespace quirewell::interface::ribbon
