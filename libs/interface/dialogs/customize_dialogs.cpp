/*
 * Draws the two customisation dialogs, one for keyboard shortcuts and one for the ribbon and the
 * Quick Access Toolbar, frame by frame from a form passed in. `read` fills a form with first
 * choices; the page functions draw it and write clicks back into it. The key map and ribbon layout
 * are read from the session in each frame and changed through the commands
 * `tools.customizeKeyboard` and `tools.customizeRibbon`, so a selection can lose its target; the
 * pages check it first and fall back to the first entry. Both dialogs share the chooser of
 * categories and commands and the clipped list it is built on.
 */
#include "interface/dialogs/customize_dialogs.hpp"

#include <algorithm>
#include <cmath>

#include <SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "doc/text/unicode.hpp"
#include "engine/session.hpp"
#include "engine/settings/keymap.hpp"
#include "engine/settings/ribbon.hpp"
#include "interface/canvas/keys.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/host.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface {

namespace dialogs_keyboard {
// Steps their tests reach as well (declared again in them).
namespace detail {
// Whether a chord (in the key map's form) may be bound: it holds Mod, Ctrl or Alt, or its key is
// a function key.
bool chord_accepted(std::string_view chord);
// The chord of the last key press among `events` that may be bound, in the key map's form.
std::optional<std::string> captured_chord(const InputQueue& events);
}  // namespace detail
using detail::captured_chord;
using detail::chord_accepted;
}  // namespace dialogs_keyboard

namespace dialogs_ribbon {
namespace detail {
// The translated title of a registered command, else the id itself.
std::string label_of(const dialogs::DialogContext& ctx, std::string_view id);
}  // namespace detail
using detail::label_of;
}  // namespace dialogs_ribbon

using engine::Json;

namespace {

// Separates the steps of a command's location. first_place cuts at the first one, so "Home › Font"
// belongs to the category "Home"; a location without it is a category by itself.
constexpr std::string_view kSep = " \u203A ";

std::string_view first_place(std::string_view location) {
    auto cut = location.find(kSep);
    return cut == std::string_view::npos ? location : location.substr(0, cut);
}

// The empty key stands for all commands, here and in `commands`, where it turns the filter off.
// Other keys are English place names, translated just for display.
std::string category_label(std::string_view key) {
    return key.empty() ? i18n::t("All Commands") : i18n::t(std::string(key));
}

// A column's heading; the keyboard dialog's stand 4 points below what is above them.
void heading(const char* key, bool space_above) {
    if (space_above) widgets::space(4);
    // A column's first line beside a column of buttons keeps to the row's top, not to the
    // buttons' text baseline.
    ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset = 0;
    fonts::push(fonts::Family::semibold, 12.5f);
    ImGui::TextUnformatted(i18n::t(key).c_str());
    fonts::pop();
}

// As wide as its translated label with padding, or `min_width` if that is more, so buttons in a
// column line up. The item is marked under the English key, which stays the same in every
// language.
bool button(const char* key, bool enabled, float min_width = 0) {
    ImGui::BeginDisabled(!enabled);
    const std::string label = i18n::t(key);
    const float w = std::max(min_width, ImGui::CalcTextSize(label.c_str()).x + ImGui::GetStyle().FramePadding.x * 2);
    const bool clicked = widgets::button(label.c_str(), ImVec2(w, 0));
    dialogs::mark_item(key, enabled);
    ImGui::EndDisabled();
    return clicked && enabled;
}

// "All Commands" goes last, so the form's first choice, the front of `categories`, is also the
// first row of this list.
std::vector<dialogs_keyboard::Entry> category_entries(const dialogs::DialogContext& ctx) {
    std::vector<dialogs_keyboard::Entry> out;
    for (const auto& c : dialogs_keyboard::categories(ctx)) out.emplace_back(c, category_label(c));
    out.emplace_back("", category_label(""));
    return out;
}

// The chooser of both dialogs: categories beside the commands of the chosen one. Picking a
// category chooses its first command. True when the chosen command changed.
struct ChooserLook {
    // The two names are both the ImGui IDs of the lists and the prefixes under which their rows
    // are marked, so the two dialogs use different ones. Sizes are those of the rows' area; `list`
    // adds 4 for its padding.
    const char* categories_id;
    const char* commands_id;
    float categories_width, commands_width, height;
    bool captions;  // "Categories:" and "Commands:" above the lists
};

bool chooser(dialogs::DialogContext& ctx, std::string& category, std::string& command, const ChooserLook& look) {
    bool changed = false;
    ImGui::BeginGroup();
    if (look.captions) ImGui::TextUnformatted(i18n::t("Categories:").c_str());
    // The categories are handled before the commands are listed, so a new category shows its
    // commands in the same frame. `list` reports a click on the selected row as well: clicking the
    // current category again goes back to its first command and counts as a change. A category
    // without commands leaves the command empty.
    if (auto c = dialogs_keyboard::list(look.categories_id, category_entries(ctx), look.categories_width, look.height,
                                        category)) {
        category = *c;
        auto cmds = dialogs_keyboard::commands(ctx, category);
        command = cmds.empty() ? std::string() : cmds.front().first;
        changed = true;
    }
    ImGui::EndGroup();
    ImGui::SameLine();
    ImGui::BeginGroup();
    if (look.captions) ImGui::TextUnformatted(i18n::t("Commands:").c_str());
    if (auto c = dialogs_keyboard::list(look.commands_id, dialogs_keyboard::commands(ctx, category),
                                        look.commands_width, look.height, command)) {
        command = *c;
        changed = true;
    }
    ImGui::EndGroup();
    return changed;
}

// Half the list height less 10 points, on the 1/32-point grid: where the middle buttons start.
float middle_gap(float height) { return std::round((height / 2 - 10) * 32) / 32; }

// Up and Down about the middle of lists `height` high; -1, 1 or 0.
int move_buttons(float height, bool enabled) {
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0, middle_gap(height)));
    int by = 0;
    if (button("Up", enabled, 56)) by = -1;
    if (button("Down", enabled, 56)) by = 1;
    ImGui::EndGroup();
    return by;
}

// The dimmed line under the chooser: where the chosen command sits, and its id.
void location_line(dialogs::DialogContext& ctx, std::string_view command) {
    // An id the registry does not know, the empty one included, draws nothing and leaves no
    // "location" mark.
    if (const auto* record = ctx.session.registry->get(command)) {
        ImGui::TextDisabled("%s", (i18n::location(record->location) + " \u00B7 " + std::string(command)).c_str());
        dialogs::mark_item("location");
    }
}

// The first tab of the layout, no group, no command; on an uncustomised ribbon the first of the
// built-in tabs, "File", which the tree does not list, so its first frame selects its first row.
dialogs_ribbon::TreeItem first_tab(const dialogs::DialogContext& ctx) {
    const auto& tabs = ctx.session.ribbon.tabs;
    return {tabs.empty() ? std::string("File") : tabs.front().name, std::nullopt, std::nullopt};
}

// One drawn row of the ribbon tree.
struct Row {
    // Holds copies of names and labels, not references into the layout, so the rows drawn in a
    // frame outlive a change made to the layout while they are being drawn.
    dialogs_ribbon::TreeItem item;
    std::string label;
    std::optional<bool> shown;  // a tab's check box; none for groups and commands
    int depth = 0;
};

// The rows of the layout's tabs, the default tabs when it lists none. "File" opens the File view
// and is never a tab of the layout, so it has no row: its check box could only be refused.
std::vector<Row> tree_rows(const dialogs::DialogContext& ctx) {
    std::vector<Row> rows;
    const std::string custom = i18n::t("(Custom)");
    for (const engine::TabEntry& tab : ctx.session.ribbon.effective_tabs()) {
        // A custom tab's name is the user's own text and is shown as typed with "(Custom)" after
        // it; a built-in name is translated. The item keeps the untranslated name in both cases,
        // as that is what the command is given.
        rows.push_back({{tab.name, std::nullopt, std::nullopt},
                        tab.custom ? tab.name + " " + custom : i18n::t(tab.name),
                        !tab.hidden,
                        0});
        // A tab with one custom group of two commands gives four rows, of depths 0, 1, 2 and 2.
        // Built-in groups are not in `groups` and so get no row.
        for (const engine::CustomGroup& g : tab.groups) {
            rows.push_back({{tab.name, g.name, std::nullopt}, g.name + " " + custom, std::nullopt, 1});
            for (const std::string& c : g.commands)
                rows.push_back({{tab.name, g.name, c}, dialogs_ribbon::label_of(ctx, c), std::nullopt, 2});
        }
    }
    return rows;
}

// How scripts find a row of the tree: "tree." and the tab, then "/" and the group and "/" and
// the command where the row is one.
std::string tree_key(const dialogs_ribbon::TreeItem& item) {
    std::string key = "tree." + item.tab;
    if (item.group) key += "/" + *item.group;
    if (item.command) key += "/" + *item.command;
    return key;
}

// The tree: a tab's check box shows or hides it at once; a click on a label selects the row.
void tree(dialogs::DialogContext& ctx, dialogs_ribbon::RibbonForm& form, const std::vector<Row>& rows, float height) {
    // Padding and rounding are pushed before BeginChild because a child takes them as it begins,
    // and popped after EndChild. The item spacing is pushed and popped inside, so it applies to
    // the rows alone.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2, 2));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 2);
    ImGui::BeginChild("rb_tree", ImVec2(250 + 4, height + 4), true);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, ImGui::GetStyle().ItemSpacing.y));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Labels can repeat, for one command may stand in several groups, so the row number makes
        // the IDs distinct.
        ImGui::PushID(static_cast<int>(i));
        if (row.depth > 0) ImGui::Indent(row.depth == 1 ? 24.0f : 40.0f);
        if (row.shown) {
            // The check box works on a copy. Its new value is sent as "show" or "hide" with the
            // tab's name, and the next frame reads the state back from the layout, so a refused
            // change leaves the box as it was.
            bool shown = *row.shown;
            if (widgets::check("##shown", &shown))
                dialogs_ribbon::change(ctx, form, Json{{shown ? "show" : "hide", row.item.tab}});
            dialogs::mark_item("shown." + row.item.tab);
            ImGui::SameLine();
        }
        if (widgets::selectable(row.label.c_str(), form.selected == row.item)) {
            form.selected = row.item;
            // The rename field acts on the selected row, so choosing a row ends a rename in
            // progress rather than turning it on the new row.
            form.renaming.reset();
        }
        dialogs::mark_item(tree_key(row.item));
        if (row.depth > 0) ImGui::Unindent(row.depth == 1 ? 24.0f : 40.0f);
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    dialogs::mark_item("rb_tree");
    ImGui::PopStyleVar(2);
}

// Reads the name a change answers with. A refused change, an answer that is no object, and a
// member missing or not text all give none, and the callers then leave the selection alone.
std::optional<std::string> text_member(const std::optional<Json>& result, const char* name) {
    if (!result || !result->is_object()) return std::nullopt;
    const auto it = result->find(name);
    return it != result->end() && it->is_string() ? std::optional<std::string>(it->get<std::string>()) : std::nullopt;
}

// The rows and the two flags are taken at the start of the frame. A button that changes the layout
// may set `sel` to a row not yet among them; the next frame rebuilds the rows and finds it there,
// or falls back to the first row.
void ribbon_page(dialogs::DialogContext& ctx, dialogs_ribbon::RibbonForm& form, float height) {
    using dialogs_ribbon::TreeItem;
    const std::vector<Row> rows = tree_rows(ctx);
    // The selected row can vanish through a reset, a removal or a change made elsewhere. Checking
    // here, before anything uses it, means the buttons below work on a row that is in the tree, or
    // on an empty item when there are no rows.
    if (std::none_of(rows.begin(), rows.end(), [&](const Row& r) { return r.item == form.selected; }))
        form.selected = rows.empty() ? TreeItem{} : rows.front().item;
    TreeItem& sel = form.selected;
    const auto tabs = ctx.session.ribbon.effective_tabs();
    // Tells custom tabs, which can be removed and renamed, from built-in ones, which can just be
    // hidden or moved. A custom group inside a built-in tab is covered by `in_group` instead.
    const bool custom_tab =
        std::any_of(tabs.begin(), tabs.end(), [&](const auto& t) { return t.custom && t.name == sel.tab; });
    const bool in_group = sel.group.has_value();

    // The middle column.
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0, middle_gap(height)));
    const bool can_add = in_group && !form.command.empty();
    if (button("Add >>", can_add, 96)) {
        Json add = Json{{"tab", sel.tab}, {"group", *sel.group}, {"command", form.command}};
        // With a command selected the new one is placed after it. The selection then moves to the
        // new command, so adding A, B and C in turn leaves them in that order.
        if (sel.command) add["after"] = *sel.command;
        if (dialogs_ribbon::change(ctx, form, Json{{"add", add}})) sel = TreeItem{sel.tab, sel.group, form.command};
    }
    if (!can_add && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        widgets::tooltip("%s", i18n::t("Pick a custom group (New Group makes one)").c_str());
    if (button("<< Remove", in_group || custom_tab, 96)) {
        // After a removal the selection moves to the parent: from a command to its group, from a
        // group to its tab. For a tab there is nothing left to clear, and the next frame finds its
        // row gone and selects the first one.
        if (dialogs_ribbon::change(ctx, form, Json{{"remove", dialogs_ribbon::address(sel)}})) {
            if (sel.command)
                sel.command.reset();
            else
                sel.group.reset();
        }
    }
    ImGui::EndGroup();
    ImGui::SameLine(0, 4);

    // The right column: the tree with its move buttons, then the rows of buttons under it.
    ImGui::BeginGroup();
    heading("Ribbon tabs", false);
    tree(ctx, form, rows, height);
    ImGui::SameLine();
    // 0 means that neither button was clicked. The move applies to whatever is selected, tab,
    // group or command, since `address` names its full path.
    if (const int by = move_buttons(height, true)) {
        Json move = dialogs_ribbon::address(sel);
        move["by"] = by;
        dialogs_ribbon::change(ctx, form, Json{{"move", move}});
    }
    if (button("New Tab", true)) {
        const auto r = dialogs_ribbon::change(ctx, form, Json{{"newTab", {{"after", sel.tab}}}});
        // Selects the group "New Group" in the tab just made, so a command can be added straight
        // away. The tab's name is read from the answer, as the command chooses it.
        if (auto tab = text_member(r, "tab")) sel = TreeItem{*tab, std::string("New Group"), std::nullopt};
    }
    ImGui::SameLine();
    if (button("New Group", true)) {
        const auto r = dialogs_ribbon::change(ctx, form, Json{{"newGroup", {{"tab", sel.tab}}}});
        if (auto group = text_member(r, "group")) sel = TreeItem{sel.tab, *group, std::nullopt};
    }
    ImGui::SameLine();
    const bool can_rename = !sel.command && (in_group || custom_tab);
    // Holding a name in `renaming` is what keeps the field open. It starts as the group's name
    // when a row in a group is selected, otherwise as the tab's.
    if (button("Rename\u2026", can_rename)) form.renaming = in_group ? *sel.group : sel.tab;
    if (form.renaming) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(i18n::t("Name:").c_str());
        ImGui::SameLine();
        ImGui::SetNextItemWidth(140);
        char buf[256] = {};
        // ImGui edits a char buffer, so the name is copied in and back in each frame. At most 255
        // bytes are copied, and the zero-filled buffer supplies the terminator.
        form.renaming->copy(buf, sizeof buf - 1);
        const bool entered = widgets::text_field("##rb_rename", buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue);
        dialogs::mark_item("renaming");
        *form.renaming = buf;
        ImGui::SameLine();
        // The button comes first in the expression: with `entered` in front, Enter would skip the
        // call and the button would not be drawn in that frame.
        const bool ok = button("OK", true) || entered;
        ImGui::SameLine();
        const bool cancel = button("Cancel", true);
        if (ok) {
            Json rename = dialogs_ribbon::address(sel);
            // Takes the text and closes the field in one step, whatever the outcome. If the rename
            // is refused, the message from `change` shows and the selection keeps the old name.
            rename["to"] = *std::exchange(form.renaming, std::nullopt);
            const auto r = dialogs_ribbon::change(ctx, form, Json{{"rename", rename}});
            if (auto name = text_member(r, "name")) {
                // The selection finds its row by name, so it has to take the new one; otherwise
                // the next frame would not find it and would jump to the first row.
                if (in_group)
                    sel.group = *name;
                else
                    sel.tab = *name;
            }
        } else if (cancel) {
            form.renaming.reset();
        }
    }
    ImGui::EndGroup();
}

void qat_page(dialogs::DialogContext& ctx, dialogs_ribbon::RibbonForm& form, float height) {
    const std::vector<std::string> qat = ctx.session.ribbon.effective_qat();
    const auto on_toolbar = [&](std::string_view id) { return std::find(qat.begin(), qat.end(), id) != qat.end(); };
    // A selection no longer on the toolbar gives way to the first command. This also serves the
    // first frame, when nothing has been chosen, and the frame after a removal. On an empty
    // toolbar it stays empty, which disables Remove, Up and Down.
    if (!on_toolbar(form.qatSelected)) form.qatSelected = qat.empty() ? std::string() : qat.front();
    const bool chosen = !form.qatSelected.empty();

    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0, middle_gap(height)));
    // A command can stand on the toolbar once, so Add is off while the chosen one is there
    // already.
    if (button("Add >>", !form.command.empty() && !on_toolbar(form.command), 96)) {
        if (dialogs_ribbon::change(ctx, form, Json{{"qatAdd", form.command}})) form.qatSelected = form.command;
    }
    if (button("<< Remove", chosen, 96)) dialogs_ribbon::change(ctx, form, Json{{"qatRemove", form.qatSelected}});
    ImGui::EndGroup();
    ImGui::SameLine(0, 4);

    ImGui::BeginGroup();
    heading("Quick Access Toolbar", false);
    std::vector<dialogs_keyboard::Entry> entries;
    for (const std::string& id : qat) entries.emplace_back(id, dialogs_ribbon::label_of(ctx, id));
    if (auto id = dialogs_keyboard::list("rb_qat", entries, 250, height, form.qatSelected)) form.qatSelected = *id;
    ImGui::SameLine();
    if (const int by = move_buttons(height, chosen))
        dialogs_ribbon::change(ctx, form, Json{{"qatMove", {{"command", form.qatSelected}, {"by", by}}}});
    ImGui::EndGroup();
}

// The chord field: takes the keyboard when clicked or when nothing else holds it, and while it
// holds it turns this frame's key presses into the form's chord. True when Escape was pressed
// there without modifiers.
bool capture(dialogs::DialogContext& ctx, dialogs_keyboard::KeyboardForm& form) {
    const theme::Tokens& t = theme::Tokens::get();
    // Taken before the button, which moves the cursor on; the field is painted over this rectangle
    // at the end, once the chord of this frame is known.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 size(300, 26);
    const bool clicked = ImGui::InvisibleButton("##capture", size);
    dialogs::mark_item("shortcut");
    // Whether the field holds the keyboard lives in the toolkit's memory beside the field's id.
    // The toolkit has no focus lock to keep Tab and the arrows from the field; none is needed, as
    // the dialog has no other control that takes the keyboard by them.
    const ImGuiID held = ImGui::GetItemID();
    bool capturing = memory::get<bool>(held).value_or(false);
    // A click takes the keyboard, and so does a frame in which no item is active or focused, so
    // the field is ready when the dialog opens. Another control becoming active, such as a button
    // being pressed, ends it.
    if (clicked || (!ImGui::IsAnyItemActive() && !ImGui::IsAnyItemFocused()))
        capturing = true;
    else if (ImGui::IsAnyItemActive() && !ImGui::IsItemActive())
        capturing = false;
    memory::set<bool>(held, capturing);
    bool escape = false;
    if (capturing) {
        // Escape counts with no modifier held. With one it can be a chord to bind, and
        // captured_chord deals with it below.
        for (const InputEvent& e : ctx.frame_events)
            if (e.kind == InputEvent::Kind::key && e.pressed && e.key == SDL_SCANCODE_ESCAPE && e.mods == Mods{})
                escape = true;
        // A frame without an acceptable key press leaves the chord as it was, so it stays on show
        // after the keys are let go.
        if (auto chord = dialogs_keyboard::captured_chord(ctx.frame_events)) form.pressed = *chord;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 q(p.x + size.x, p.y + size.y);
    dl->AddRectFilled(p, q, t.field.packed(), 2.0f);
    if (capturing)
        dl->AddRect(p, q, t.accent.packed(), 2.0f, 0, 1.5f);
    else
        dl->AddRect(p, q, t.field_border.packed(), 2.0f, 0, 1.0f);
    fonts::push(fonts::Family::proportional, 13.0f);
    const bool empty = form.pressed.empty();
    const std::string shown = empty ? i18n::t("Press a key combination") : widgets::key_text(form.pressed);
    dl->AddText(ImVec2(p.x + 6, p.y + (size.y - ImGui::GetFontSize()) * 0.5f),
                (empty ? t.text_disabled : t.text).packed(), shown.c_str());
    fonts::pop();
    return escape;
}

// Draws the keyboard dialog; true when Close was clicked or Escape pressed in the chord field.
bool keyboard_page(dialogs::DialogContext& ctx, dialogs_keyboard::KeyboardForm& form) {
    const engine::Registry& registry = *ctx.session.registry;
    heading("Choose a command", true);
    // A new command drops the chosen key, and the check below then picks the first key of that
    // command.
    if (chooser(ctx, form.category, form.command, ChooserLook{"kb_categories", "kb_commands", 170, 300, 170, true}))
        form.current.clear();
    heading("Choose a shortcut", true);
    std::vector<dialogs_keyboard::Entry> keys;
    if (!form.command.empty())
        for (const auto& k : ctx.session.keymap.keys_for(registry, form.command))
            keys.emplace_back(k, widgets::key_text(k));
    // A chosen key the command does not have (none chosen yet, or just removed) gives way to the
    // command's first key.
    if (std::none_of(keys.begin(), keys.end(), [&](const auto& e) { return e.first == form.current; }))
        form.current = keys.empty() ? std::string() : keys.front().first;
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Keys for this command:").c_str());
    if (auto k = dialogs_keyboard::list("kb_current", keys, 170, 70, form.current)) form.current = *k;
    ImGui::EndGroup();
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("New shortcut:").c_str());
    const bool escape = capture(ctx, form);
    widgets::space(4);
    if (!form.pressed.empty()) {
        // Looks up which command, if any, holds the pressed chord now. It is information for the
        // user and does not stop Assign, which is off just when the chosen command itself has that
        // key.
        const auto* record = ctx.session.keymap.resolve(registry, form.pressed);
        ImGui::TextUnformatted(
            record ? i18n::fmt(i18n::t("Now used by {command}"), {{"command", i18n::t(std::string(record->title))}})
                         .c_str()
                   : i18n::t("Not used by any command").c_str());
    }
    ImGui::EndGroup();
    if (ctx.session.registry->get(form.command)) {
        widgets::space(4);
        location_line(ctx, form.command);
    }
    widgets::space(8);
    // While the question is open it takes the place of Assign, Remove, Reset All and Close. Escape
    // in the chord field still closes the dialog, as the value is returned here too.
    if (form.confirmReset) {
        ImGui::TextUnformatted(i18n::t("Remove every custom shortcut and restore the built-in keys?").c_str());
        if (button("Yes", true)) {
            if (auto r = ctx.run("tools.customizeKeyboard", Json{{"reset", true}}); !r) ctx.status(r.error().message());
            form.confirmReset = false;
        }
        ImGui::SameLine();
        if (button("No", true)) form.confirmReset = false;
        return escape;
    }
    const bool has_key = std::any_of(keys.begin(), keys.end(), [&](const auto& e) { return e.first == form.pressed; });
    if (button("Assign", !form.command.empty() && !form.pressed.empty() && !has_key)) {
        auto r =
            ctx.run("tools.customizeKeyboard", Json{{"assign", {{"command", form.command}, {"key", form.pressed}}}});
        if (!r)
            ctx.status(r.error().message());
        else {
            // The key just assigned becomes the chosen one and the chord field is emptied, so
            // Remove would undo the assignment. On failure both stay, and the chord can be tried
            // again.
            form.current = form.pressed;
            form.pressed.clear();
        }
    }
    ImGui::SameLine();
    if (button("Remove", !form.current.empty())) {
        auto r =
            ctx.run("tools.customizeKeyboard", Json{{"remove", {{"command", form.command}, {"key", form.current}}}});
        if (!r)
            ctx.status(r.error().message());
        else
            form.current.clear();
    }
    ImGui::SameLine();
    // Offered when the key map differs from a default-constructed one, that is, when there is
    // something to reset.
    if (button("Reset All\u2026", ctx.session.keymap != engine::KeyMap{})) form.confirmReset = true;
    ImGui::SameLine();
    bool close = false;
    {
        // The row's closing button: a plain one, as the dialog has nothing to confirm.
        dialogs::RightToLeft row;
        close = row.button(i18n::t("Close"));
        dialogs::mark_item("close");
    }
    return close || escape;
}

}  // namespace

// ---- the keyboard form and the shared lists ----

namespace dialogs_keyboard {

// Without Mod, Ctrl or Alt, what follows the last "+" must be "F" and digits: "F5" and "Shift+F12"
// pass, while "Shift+A", "F" and "Shift++" (whose last part is empty) do not. This keeps ordinary
// typing from being bound to commands.
bool detail::chord_accepted(std::string_view chord) {
    if (chord.find("Mod+") != std::string_view::npos || chord.find("Ctrl+") != std::string_view::npos ||
        chord.find("Alt+") != std::string_view::npos)
        return true;
    const auto cut = chord.rfind('+');
    const std::string_view key = cut == std::string_view::npos ? chord : chord.substr(cut + 1);
    return key.size() > 1 && key[0] == 'F' &&
           std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Key releases, keys without a name and chords that cannot be normalised are passed over. When a
// frame holds several acceptable presses the last wins: "Ctrl+B" and then "Ctrl+I" gives the
// second.
std::optional<std::string> detail::captured_chord(const InputQueue& events) {
    std::optional<std::string> out;
    for (const InputEvent& e : events) {
        if (e.kind != InputEvent::Kind::key || !e.pressed) continue;
        const auto name = keys::key_name(e.key);
        if (!name) continue;
        auto chord = engine::keymap::normalize(keys::combo(e.mods, *name, true));
        if (chord && chord_accepted(*chord)) out = std::move(chord);
    }
    return out;
}

// Collects the first place of each command's location, without duplicates: ribbon tabs in the
// order of kTabs, then other places in byte order. A tab no command lives under is left out, as
// are commands without a location, which can still be found under "All Commands".
std::vector<std::string> categories(const dialogs::DialogContext& ctx) {
    const engine::Registry& registry = *ctx.session.registry;
    static constexpr std::string_view kTabs[] = {"File",      "Home",       "Insert",   "Draw",   "Design",
                                                 "Layout",    "References", "Mailings", "Review", "View",
                                                 "Developer", "Zotero",     "Help"};
    std::vector<std::string> tabs, others;
    for (const auto& record : registry.records()) {
        const std::string_view place = first_place(record.location);
        if (place.empty()) continue;
        const bool tab = std::find(std::begin(kTabs), std::end(kTabs), place) != std::end(kTabs);
        auto& list = tab ? tabs : others;
        if (std::find(list.begin(), list.end(), place) == list.end()) list.emplace_back(place);
    }
    std::vector<std::string> out;
    for (std::string_view tab : kTabs)
        if (std::find(tabs.begin(), tabs.end(), tab) != tabs.end()) out.emplace_back(tab);
    std::sort(others.begin(), others.end());
    out.insert(out.end(), others.begin(), others.end());
    return out;
}

std::vector<Entry> commands(const dialogs::DialogContext& ctx, std::string_view category) {
    const engine::Registry& registry = *ctx.session.registry;
    struct Row {
        std::string key, id, label;
    };
    std::vector<Row> rows;
    for (const auto& record : registry.records()) {
        if (!category.empty() && first_place(record.location) != category) continue;
        std::string label = i18n::t(std::string(record.title));
        // The sort key is made from the label before the label is moved; a braced list is
        // evaluated from left to right, so these members must stay in this order.
        rows.push_back({doc::unicode::to_lower(label), std::string(record.id), std::move(label)});
    }
    // Sorted by the translated title without regard to case, with the id deciding between equal
    // titles, so the order follows the interface language and is the same in every frame.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.key != b.key ? a.key < b.key : a.id < b.id; });
    std::vector<Entry> out;
    for (auto& r : rows) out.emplace_back(std::move(r.id), std::move(r.label));
    return out;
}

// Returns the key of the row clicked in this frame, even if it was selected already, and leaves it
// to the caller to store it. The clipper draws the rows in view alone, so a long list costs
// little, and rows scrolled out are not marked.
std::optional<std::string> list(const char* name, const std::vector<Entry>& entries, float width, float height,
                                std::string_view selected) {
    std::optional<std::string> clicked;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2, 2));
    ImGui::BeginChild(name, ImVec2(width + 4, height + 4), true);
    const float row = ImGui::GetTextLineHeight() + 4;
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(entries.size()), row);
    while (clipper.Step())
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const auto& [key, label] = entries[static_cast<std::size_t>(i)];
            ImGui::PushID(i);
            // The clipper reckons with rows exactly `row` high, so the item is made shorter by the
            // spacing ImGui adds after it. With text 13 high and a spacing of 4, a row is 17 and
            // the item 13.
            if (widgets::selectable(label.c_str(), key == selected, 0,
                                    ImVec2(0, row - ImGui::GetStyle().ItemSpacing.y)))
                clicked = key;
            dialogs::mark_item(std::string(name) + "." + key);
            ImGui::PopID();
        }
    ImGui::EndChild();
    dialogs::mark_item(name);
    ImGui::PopStyleVar();
    return clicked;
}

// Starts with the first category and its first command. The chosen key is left empty for
// keyboard_page to fill, since that reads the command's keys in each frame anyway.
KeyboardForm KeyboardForm::read(const dialogs::DialogContext& ctx) {
    KeyboardForm form;
    const auto cats = categories(ctx);
    form.category = cats.empty() ? std::string() : cats.front();
    const auto cmds = commands(ctx, form.category);
    form.command = cmds.empty() ? std::string() : cmds.front().first;
    return form;
}

Json KeyboardForm::to_json() const {
    return Json{{"category", category},
                {"command", command},
                {"current", current},
                {"pressed", pressed},
                {"confirmReset", confirmReset}};
}

}  // namespace dialogs_keyboard

// ---- the ribbon form ----

namespace dialogs_ribbon {

void open(dialogs::DialogContext& ctx, Page page) {
    (void)dialogs::open_named(ctx, page == Page::quickAccess ? "customizeQuickAccess" : "customizeRibbon");
}

// Makes the same first choice as the keyboard form. The toolbar's selection stays empty until
// qat_page finds it missing and takes the first command.
RibbonForm RibbonForm::read(const dialogs::DialogContext& ctx, Page page) {
    RibbonForm form;
    form.page = page;
    const auto cats = dialogs_keyboard::categories(ctx);
    form.category = cats.empty() ? std::string() : cats.front();
    const auto cmds = dialogs_keyboard::commands(ctx, form.category);
    form.command = cmds.empty() ? std::string() : cmds.front().first;
    form.selected = first_tab(ctx);
    return form;
}

// Names a row by its path, leaving out the parts it does not have: a group gives "tab" and
// "group", a command all three. "remove", "move" and "rename" tell by this which kind of row is
// meant.
Json address(const TreeItem& item) {
    Json out{{"tab", item.tab}};
    if (item.group) out["group"] = *item.group;
    if (item.command) out["command"] = *item.command;
    return out;
}

// Changes to the ribbon and toolbar all go through here, so the dialog's message is that of the
// latest one: the error if it was refused, empty if it worked. Success returns a value even when
// the answer is null, so callers can test the result alone.
std::optional<Json> change(dialogs::DialogContext& ctx, RibbonForm& form, const Json& params) {
    auto r = ctx.session.run("tools.customizeRibbon", params);
    form.message = r ? std::string() : r.error().message();
    if (!r) return std::nullopt;
    return std::move(*r);
}

std::string detail::label_of(const dialogs::DialogContext& ctx, std::string_view id) {
    const auto* record = ctx.session.registry->get(id);
    return record ? i18n::t(std::string(record->title)) : std::string(id);
}

// The ordered type keeps the members in the order they are set. A group, command or rename that is
// absent is written as null rather than left out, so the set of members does not vary.
nlohmann::ordered_json RibbonForm::to_json() const {
    nlohmann::ordered_json o;
    o["page"] = page == Page::quickAccess ? "quickAccess" : "ribbon";
    o["category"] = category;
    o["command"] = command;
    o["selected"] = {{"tab", selected.tab},
                     {"group", selected.group ? Json(*selected.group) : Json(nullptr)},
                     {"command", selected.command ? Json(*selected.command) : Json(nullptr)}};
    o["qatSelected"] = qatSelected;
    o["renaming"] = renaming ? Json(*renaming) : Json(nullptr);
    o["confirmReset"] = confirmReset;
    o["message"] = message;
    return o;
}

bool customize_ribbon(dialogs::DialogContext& ctx, RibbonForm& form) {
    constexpr float kHeight = 300;
    // The two pages.
    for (Page page : {Page::ribbon, Page::quickAccess}) {
        const bool ribbon = page == Page::ribbon;
        if (!ribbon) ImGui::SameLine();
        const std::string label = i18n::t(ribbon ? "Ribbon" : "Quick Access Toolbar");
        const bool picked =
            widgets::selectable(label.c_str(), form.page == page, 0, ImGui::CalcTextSize(label.c_str()));
        dialogs::mark_item(ribbon ? "page.ribbon" : "page.quickAccess");
        // The rename, the reset question and the message belong to the page being left, so they
        // are dropped. The question above all must not carry over, as its Yes resets whichever
        // page is shown.
        if (picked && form.page != page) {
            form.page = page;
            form.renaming.reset();
            form.confirmReset = false;
            form.message.clear();
        }
    }
    ImGui::Separator();
    ImGui::BeginGroup();
    heading("Choose a command", false);
    // The result is not needed: nothing in this form depends on the chosen command the way the
    // keyboard form's chosen key does.
    chooser(ctx, form.category, form.command, ChooserLook{"rb_categories", "rb_commands", 150, 230, kHeight, false});
    ImGui::EndGroup();
    ImGui::SameLine(0, 4);
    if (form.page == Page::quickAccess)
        qat_page(ctx, form, kHeight);
    else
        ribbon_page(ctx, form, kHeight);
    location_line(ctx, form.command);
    if (!form.message.empty()) {
        // The warning colour: the theme's orange.
        ImGui::PushStyleColor(ImGuiCol_Text, theme::Tokens::get().orange.packed());
        ImGui::TextWrapped("%s", form.message.c_str());
        ImGui::PopStyleColor();
    }
    widgets::space(6);
    // While the question is open the dialog cannot be closed from here: the function returns false
    // before it looks at Escape or draws Close.
    if (form.confirmReset) {
        ImGui::TextUnformatted(i18n::t(form.page == Page::ribbon
                                           ? "Remove every custom tab and group and show all tabs again?"
                                           : "Put the default commands back on the Quick Access Toolbar?")
                                   .c_str());
        if (button("Yes", true)) {
            dialogs_ribbon::change(ctx, form, Json{{"reset", form.page == Page::ribbon ? "ribbon" : "qat"}});
            // The first tab the tree lists, whichever page was put back.
            const std::vector<engine::TabEntry> tabs = ctx.session.ribbon.effective_tabs();
            form.selected = {tabs.empty() ? std::string() : tabs.front().name, std::nullopt, std::nullopt};
            form.confirmReset = false;
        }
        ImGui::SameLine();
        if (button("No", true)) form.confirmReset = false;
        return false;
    }
    const engine::RibbonLayout& layout = ctx.session.ribbon;
    // Enabled when the shown page has been customised: the layout lists tabs of its own, or has a
    // toolbar list in place of the default one. An empty toolbar list counts, as it too differs
    // from the default.
    if (button("Reset\u2026", form.page == Page::ribbon ? !layout.tabs.empty() : layout.qat.has_value()))
        form.confirmReset = true;
    ImGui::SameLine();
    // Escape closes as Close does, except while the rename field holds the keyboard.
    const bool escape = !form.renaming && dialogs::escape_pressed();
    dialogs::RightToLeft row;
    const bool close = row.button(i18n::t("Close"));  // plain: every change is made at once
    dialogs::mark_item("close");
    return close || escape;
}

}  // namespace dialogs_ribbon

// ---- the keyboard dialog ----

namespace dialogs_keyboard {

bool customize_keyboard(dialogs::DialogContext& ctx, KeyboardForm& form) { return keyboard_page(ctx, form); }

}  // namespace dialogs_keyboard
}  // namespace quirewell::interface
