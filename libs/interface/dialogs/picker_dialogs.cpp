// Search Commands (every command of the registry by words, or a search of the document), Icons
// (the built-in line icons by words and category) and Paste Special (the clipboard's content in
// a chosen form).
#include "interface/dialogs/picker_dialogs.hpp"

#include <algorithm>
#include <array>

#include <imgui.h>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"
#include "engine/text/unicode.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/panes/panes.hpp"
#include "interface/services.hpp"
#include "interface/system_clipboard.hpp"
#include "interface/ui_state.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"
#include "render/icon_lib/icon_lib.hpp"

namespace quirewell::interface::dialogs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// Whether every word of the query (split at white space) occurs in the command's title, ribbon
// place or id, in English or in the interface language, ignoring letter case; a blank query
// matches nothing.
bool command_matches(std::string_view query, const engine::CommandSpec& command);
// What the dialog lists: the matching commands in registry order, or while the query is blank
// the suggested ones the registry holds; at most 14.
std::vector<const engine::CommandSpec*> listed_commands(const engine::Registry& registry, std::string_view query);
// Until the first key press that is not a held key's repeat, or the first typed text, after the
// dialog opened: the text of this frame that the opening key typed is taken out of the frame.
void swallow_opening_text(DialogContext& ctx, CommandsForm& f);
// The shortcut a listed command shows: the chord that leads to it now (the user's own once its
// default chord went to another command); empty when none does.
std::string command_keys(const engine::Session& session, std::string_view id);
// The category a name chooses: trimmed, its ASCII letters compared without case; none for all.
std::optional<uint8_t> icon_category(std::string_view name);
// Inserts the selected icon (its id as stored); true when the dialog closes, whatever the command
// answered. Nothing happens while no icon is selected.
bool insert_icon(DialogContext& ctx, const IconsForm& f);
// The label and the explanation of a paste form by its key; another key shows itself
// (translated) and the plain text explanation.
std::string paste_label(std::string_view key);
std::string paste_explanation(std::string_view key);
// The line shown when nothing can be pasted: the clipboard's reason as a sentence (its first
// letter in capitals and a full stop after it), or "The clipboard is empty." for an empty clipboard.
std::string paste_reason(std::string_view reason);
// OK: pastes the kept content in the chosen form; the dialog then closes whatever the command
// answered, and also when no form is offered.
void apply_paste(DialogContext& ctx, const PasteSpecialForm& f);
}  // namespace detail
using detail::apply_paste;
using detail::command_keys;
using detail::command_matches;
using detail::icon_category;
using detail::insert_icon;
using detail::listed_commands;
using detail::paste_explanation;
using detail::paste_label;
using detail::paste_reason;
using detail::swallow_opening_text;

namespace picker_parts {
namespace {

constexpr std::size_t kListed = 14;
constexpr float kCommandWidth = 380;
constexpr float kIconsWidth = 560;
constexpr std::string_view kSuggested[] = {"review.spelling", "review.zuvaCount", "file.print"};

// A heading in the interface's semibold face at 12.5 points.
void heading(const char* english) {
    fonts::push(fonts::Family::semibold, 12.5f);
    ImGui::TextUnformatted(i18n::t(english).c_str());
    fonts::pop();
}

// Puts the keyboard into the next field unless something else is being used: taking it from a
// button held down would make the button's release no click, so no listed command, icon or
// Cancel could be clicked.
void keep_focus() {
    if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
}

// The words of a query, split at white space.
std::vector<std::string_view> words(std::string_view query) { return base::white_space_words(query); }

// A command's button: its title and ribbon place, and at the right its shortcut dimmed.
bool command_button(const engine::Session& session, const engine::CommandSpec& c, std::size_t n) {
    const std::string label = i18n::t(c.title) + "   \u2014   " + i18n::location(c.location);
    const std::string keys = command_keys(session, c.id);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float need = ImGui::CalcTextSize(label.c_str()).x +
                       (keys.empty() ? 0 : 24 + ImGui::CalcTextSize(keys.c_str()).x) + style.FramePadding.x * 2;
    ImGui::PushID(static_cast<int>(n));
    const bool clicked = widgets::button("##command", ImVec2(std::max(kCommandWidth, need), 0));
    mark_item("command." + std::string(c.id));
    ImGui::PopID();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const float y = min.y + style.FramePadding.y;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const theme::Tokens& t = theme::Tokens::get();
    dl->AddText(ImVec2(min.x + style.FramePadding.x, y), t.text.packed(), label.c_str());
    if (!keys.empty())
        dl->AddText(ImVec2(max.x - style.FramePadding.x - ImGui::CalcTextSize(keys.c_str()).x, y),
                    t.text_muted.packed(), keys.c_str());
    return clicked;
}

// Hands the text to the Navigation pane's search and shows its results.
void find_in_navigation_pane(DialogContext& ctx, const std::string& text) {
    interface::memory::set(interface::memory::id("nav_query"), text);
    ctx.ui.navTab = "results";
    (void)ctx.run("view.navigationPane", Json{{"value", true}});
    (void)ctx.run("edit.find", Json{{"text", text}});
}

struct PasteText {
    std::string_view key, label, explanation;
};
constexpr PasteText kPasteTexts[] = {
    {"formatted", "Formatted Text", "Keeps the fonts and formatting of the copied text."},
    {"rtf", "Rich Text Format (RTF)", "Reads the clipboard's rich text and keeps its formatting."},
    {"html", "HTML Format", "Reads the clipboard's web content and keeps its formatting."},
    {"picture", "Picture", "Pastes the clipboard's picture."},
    {"text", "Unformatted Text", "Drops all formatting and pastes plain text."},
};
constexpr std::string_view kPlainExplanation = "Drops all formatting and pastes plain text.";

const PasteText* paste_text(std::string_view key) {
    for (const PasteText& p : kPasteTexts)
        if (p.key == key) return &p;
    return nullptr;
}

}  // namespace
}  // namespace picker_parts

// ---- Search Commands ----

Json json(const CommandsForm& f) { return Json{{"query", f.query}}; }

std::optional<Dialog> open_commands(DialogContext&, const OpenContext&) { return Dialog(CommandsForm{}); }

bool detail::command_matches(std::string_view query, const engine::CommandSpec& c) {
    const std::vector<std::string_view> ws = picker_parts::words(query);
    if (ws.empty()) return false;
    using engine::unicode::to_lower;
    const std::string title = i18n::t(c.title), place = i18n::location(c.location);
    const std::string text = to_lower(c.title) + ' ' + to_lower(c.location) + ' ' + to_lower(c.id) + ' ' +
                             i18n::lowercase(title) + ' ' + i18n::lowercase(place);
    return std::all_of(ws.begin(), ws.end(), [&](std::string_view w) {
        return text.find(to_lower(w)) != std::string::npos || text.find(i18n::lowercase(w)) != std::string::npos;
    });
}

std::vector<const engine::CommandSpec*> detail::listed_commands(const engine::Registry& registry,
                                                                std::string_view query) {
    std::vector<const engine::CommandSpec*> out;
    if (base::is_blank(query)) {
        for (std::string_view id : picker_parts::kSuggested)
            if (const auto* c = registry.get(id)) out.push_back(c);
        return out;
    }
    for (const engine::CommandSpec& c : registry.records()) {
        if (out.size() == picker_parts::kListed) break;
        if (command_matches(query, c)) out.push_back(&c);
    }
    return out;
}

void detail::swallow_opening_text(DialogContext& ctx, CommandsForm& f) {
    for (auto it = ctx.frame_events.begin(); f.opened && it != ctx.frame_events.end();) {
        if (it->kind == InputEvent::Kind::key && it->pressed && !it->repeat) {
            f.opened = false;
            break;
        }
        if (it->kind != InputEvent::Kind::text) {
            ++it;
            continue;
        }
        // Its characters are the first the toolkit holds for this frame.
        std::size_t chars = 0;
        for (std::size_t i = 0; i < it->text.size(); i += base::utf8::decode(it->text, i).len) ++chars;
        ImVector<ImWchar>& queue = ImGui::GetIO().InputQueueCharacters;
        const int n = static_cast<int>(std::min<std::size_t>(chars, static_cast<std::size_t>(queue.Size)));
        if (n > 0) queue.erase(queue.begin(), queue.begin() + n);
        ctx.frame_events.erase(it);
        f.opened = false;
    }
}

// Runs a listed command with no arguments; the dialog closes whatever it answered (the command
// entry tells a refusal).
static void run_listed(DialogContext& ctx, std::string_view id) { (void)ctx.run(id, Json::object()); }

std::string detail::command_keys(const engine::Session& session, std::string_view id) {
    return widgets::shortcut_text(session, id);
}

bool draw(DialogContext& ctx, CommandsForm& f) {
    using namespace picker_parts;
    swallow_opening_text(ctx, f);
    const std::string hint = i18n::t("Type a command, e.g. \"insert table\"");
    ImGui::SetNextItemWidth(kCommandWidth);
    keep_focus();
    widgets::line_field("##command_query", f.query, 0, hint.c_str());
    mark_item("query");
    const std::string query(base::trim_white_space(f.query));
    const auto listed = listed_commands(*ctx.session.registry, query);
    if (query.empty()) heading("Suggested");
    const bool enter = enter_pressed();
    const engine::CommandSpec* chosen = enter && !listed.empty() ? listed.front() : nullptr;
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (command_button(ctx.session, *listed[i], i) && !chosen) chosen = listed[i];
    bool find = false;
    if (!query.empty()) {
        ImGui::Separator();
        const std::string label = i18n::fmt(i18n::t("Find \u201C{text}\u201D in the document"), {{"text", query}});
        find = widgets::button(label.c_str(), ImVec2(kCommandWidth, 0));
        mark_item("find");
        find = find || (enter && listed.empty());
    }
    if (chosen) {
        run_listed(ctx, chosen->id);
        return true;
    }
    if (find) {
        find_in_navigation_pane(ctx, query);
        return true;
    }
    return escape_pressed();
}

// ---- Icons ----

Json json(const IconsForm& f) { return Json{{"query", f.query}, {"category", f.category}, {"selected", f.selected}}; }

std::optional<Dialog> open_icons(DialogContext&, const OpenContext&) { return Dialog(IconsForm{}); }

std::optional<uint8_t> detail::icon_category(std::string_view name) {
    const std::string_view n = base::trim_white_space(name);
    const auto& names = render::icon_lib::kCategoryNames;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (base::ascii_iequal(names[i], n)) return static_cast<uint8_t>(i);
    return std::nullopt;
}

bool detail::insert_icon(DialogContext& ctx, const IconsForm& f) {
    if (f.selected.empty()) return false;
    (void)ctx.run("insert.icon", Json{{"id", f.selected}});
    return true;
}

bool draw(DialogContext& ctx, IconsForm& f) {
    using namespace picker_parts;
    namespace lib = render::icon_lib;
    const theme::Tokens& t = theme::Tokens::get();
    ImGui::SetNextItemWidth(kIconsWidth);
    keep_focus();
    widgets::line_field("##icon_query", f.query, 0, i18n::t("Search icons").c_str());
    mark_item("query");

    // The category chips, wrapping at the body's width.
    widgets::space(4);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    const float left = ImGui::GetCursorPosX();
    float x = left;
    for (std::size_t i = 0; i <= lib::kCategoryNames.size(); ++i) {
        const std::string english = i == 0 ? std::string("All") : std::string(lib::kCategoryNames[i - 1]);
        const std::string label = i18n::t(english);
        const ImVec2 size(ImGui::CalcTextSize(label.c_str()).x + 16, ImGui::GetFrameHeight());
        if (i > 0) {
            if (x + size.x <= left + kIconsWidth)
                ImGui::SameLine();
            else
                x = left;
        }
        ImGui::PushID(static_cast<int>(i));
        const bool on = i == 0 ? f.category.empty() : f.category == english;
        ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.5f, 0.5f));
        if (widgets::selectable(label.c_str(), on, 0, size)) f.category = i == 0 ? std::string() : english;
        mark_item("category." + (i == 0 ? std::string() : english));
        ImGui::PopStyleVar();
        ImGui::PopID();
        x += size.x + 4;
    }
    ImGui::PopStyleVar();

    widgets::space(4);
    const std::optional<uint8_t> category = icon_category(f.category);
    const auto found = lib::search(
        f.query, category ? std::optional<lib::Category>(static_cast<lib::Category>(*category)) : std::nullopt);
    bool accept = false;
    if (ImGui::BeginChild("icon_grid", ImVec2(kIconsWidth, 300), false)) {
        if (found.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, t.text_muted.packed());
            ImGui::TextUnformatted(i18n::t("No icons match your search.").c_str());
            ImGui::PopStyleColor();
        }
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
        const float width = ImGui::GetContentRegionAvail().x;
        const int per_row = std::max(1, static_cast<int>((width + 6) / (56 + 6)));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        for (std::size_t i = 0; i < found.size(); ++i) {
            const lib::Icon& icon = *found[i];
            if (i % static_cast<std::size_t>(per_row) != 0) ImGui::SameLine();
            const std::string id(icon.id);
            ImGui::PushID(id.c_str());
            const bool clicked = ImGui::InvisibleButton("##icon", ImVec2(56, 56));
            mark_item("icon." + id);
            const bool hovered = ImGui::IsItemHovered();
            const bool twice = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
            ImGui::PopID();
            const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            if (icon.id == f.selected) {
                dl->AddRectFilled(min, max, t.accent_soft.packed(), 4);
                dl->AddRect(min, max, t.accent.packed(), 4, 0, 1.5f);
            } else if (hovered) {
                dl->AddRectFilled(min, max, t.hover.packed(), 4);
                dl->AddRect(min, max, t.border.packed(), 4);
            } else {
                dl->AddRect(min, max, t.border.packed(), 4);
            }
            icons::library(dl, icons::IconRect{min.x + 12, min.y + 12, min.x + 44, min.y + 44}, icon.id, t.icon);
            if (hovered) widgets::tooltip("%s", i18n::t(icon.label).c_str());
            if (clicked || twice) f.selected = id;
            if (twice) accept = true;
        }
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();

    widgets::space(4);
    const lib::Icon* chosen = nullptr;
    for (const lib::Icon& icon : lib::ICONS)
        if (icon.id == base::trim_white_space(f.selected)) chosen = &icon;
    ImGui::TextUnformatted(chosen ? i18n::t(chosen->label).c_str() : "");
    const auto [ok, cancel] = buttons(ctx, i18n::t("Insert"));
    if (cancel) return true;
    return (ok || accept) && insert_icon(ctx, f);
}

// ---- Paste Special ----

Json json(const PasteSpecialForm& f) { return Json{{"formats", f.formats}, {"choice", f.choice}}; }

std::optional<Dialog> paste_special(DialogContext& ctx, const Json& data) {
    namespace paste = engine::cmd::paste;
    PasteSpecialForm f;
    if (data.is_object())
        for (const char* key : {"text", "html", "rtf", "picture"})
            if (const auto it = data.find(key); it != data.end() && it->is_string()) f.data[key] = *it;
    static constexpr const char* kKeys[] = {"formatted", "rtf", "html", "picture", "text"};
    for (paste::Format format : paste::available(ctx.session, data))
        f.formats.emplace_back(kKeys[static_cast<std::size_t>(format)]);
    if (f.formats.empty()) f.message = system_clipboard::nothing_to_paste(ctx.platform_hooks);
    return Dialog(std::move(f));
}

std::optional<Dialog> open_paste_special(DialogContext& ctx, const OpenContext&) {
    return paste_special(ctx, Json::object());
}

std::string detail::paste_label(std::string_view key) {
    const auto* p = picker_parts::paste_text(key);
    return i18n::t(p ? p->label : key);
}

std::string detail::paste_explanation(std::string_view key) {
    const auto* p = picker_parts::paste_text(key);
    return i18n::t(p ? p->explanation : picker_parts::kPlainExplanation);
}

std::string detail::paste_reason(std::string_view reason) {
    if (reason.empty() || reason == "the clipboard is empty") return i18n::t("The clipboard is empty.");
    const std::size_t first = base::utf8::decode(reason, 0).len;
    return engine::unicode::to_upper(reason.substr(0, first)) + std::string(reason.substr(first)) + ".";
}

void detail::apply_paste(DialogContext& ctx, const PasteSpecialForm& f) {
    if (f.choice >= f.formats.size()) return;
    Json args = f.data;
    args["as"] = f.formats[f.choice];
    (void)ctx.run("edit.pasteSpecial", args);
}

bool draw(DialogContext& ctx, PasteSpecialForm& f) {
    using namespace picker_parts;
    const theme::Tokens& t = theme::Tokens::get();
    heading("Paste as:");
    if (f.formats.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, t.text_muted.packed());
        ImGui::TextUnformatted(paste_reason(f.message).c_str());
        ImGui::PopStyleColor();
    }
    for (std::size_t i = 0; i < f.formats.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (widgets::radio(paste_label(f.formats[i]).c_str(), f.choice == i)) f.choice = i;
        mark_item("format." + f.formats[i]);
        ImGui::PopID();
    }
    if (f.choice < f.formats.size()) {
        widgets::space(6);
        heading("Result");
        ImGui::TextUnformatted(paste_explanation(f.formats[f.choice]).c_str());
    }
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (cancel) return true;
    if (ok) apply_paste(ctx, f);
    return ok;
}

}  // namespace quirewell::interface::dialogs
