// The Insert Hyperlink dialog (address or place in this document) and the Bookmark dialog.
#include "interface/dialogs/link.hpp"

#include <algorithm>

#include <imgui.h>

#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/insert/bookmarks.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

// Steps their tests reach as well (declared again in them).
namespace detail {
// The left indent of a heading's row in the place list: 8 points, and 14 more for each level
// below the first, up to level 9 (`level` is the heading's JSON member: a missing value, or one
// that is not a non-negative integer, counts as level 1).
float heading_indent(const Json& level);
// Runs `link.targets` once: while `targets` is absent; a failure leaves it absent.
void fetch_targets(dialogs::DialogContext& ctx, LinkForm& f);
// Makes `target` (with its label) the pick; the text to display stays as it is.
void choose_place(LinkForm& f, Json target, std::string label);
// The arguments of `insert.link` for OK: the address and the text as typed, or the picked place
// with the text when it is not empty; none while a place is asked for and none is picked.
std::optional<Json> link_args(const LinkForm& f);
// OK: runs `insert.link`, whatever it answers; true when the dialog closes (false only while a
// place is asked for and none is picked).
bool apply_link(dialogs::DialogContext& ctx, const LinkForm& f);
enum class BookmarkAction { add, remove, go_to };
// Runs the action's command for the trimmed name; true when the dialog closes (Add, whatever the
// command answered). A deletion that succeeded empties the name and sets `deleted`.
bool apply_bookmark(dialogs::DialogContext& ctx, BookmarkForm& f, BookmarkAction action);
// The names the dialog lists: the body's bookmarks in reading order, without the hidden ones
// (a name beginning with "_") unless `hidden`, and unless `by_location` sorted by their
// lower-case forms (stable: names that differ only in case keep their document order).
std::vector<std::string> bookmark_names(const doc::Document& d, bool by_location, bool hidden);
}  // namespace detail
using detail::apply_bookmark;
using detail::apply_link;
using detail::bookmark_names;
using detail::BookmarkAction;
using detail::choose_place;
using detail::fetch_targets;
using detail::heading_indent;
using detail::link_args;

namespace link_parts {
namespace {

void grid_label(const std::string& label) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label.c_str());
    ImGui::TableNextColumn();
}

// A section label of the place list: the interface's semibold face at 12.5 points.
void section_label(const char* english) {
    fonts::push(fonts::Family::semibold, 12.5f);
    ImGui::TextUnformatted(i18n::t(english).c_str());
    fonts::pop();
}

// Whether the pick's target holds `member` with the value `value`.
bool picked(const LinkForm& f, const char* member, const Json& value) {
    if (!f.pick || !f.pick->first.is_object()) return false;
    const auto it = f.pick->first.find(member);
    return it != f.pick->first.end() && *it == value;
}

// One selectable row of the place list at `indent` points, marked for scripts as "place." and
// its number from 0; true when clicked.
bool place_row(const std::string& label, bool selected, float indent, std::size_t n) {
    ImGui::PushID(static_cast<int>(n));
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
    const bool clicked = widgets::selectable(label.empty() ? "##empty" : label.c_str(), selected);
    mark_item("place." + std::to_string(n));
    ImGui::PopID();
    return clicked;
}

// The list of places: the top of the document, the headings indented by level, the bookmarks.
void place_list(LinkForm& f) {
    std::size_t row = 0;
    const std::string top = i18n::t("Top of the Document");
    if (place_row(top, picked(f, "top", Json(true)), 0, row++)) choose_place(f, Json{{"top", true}}, top);
    if (!f.targets || !f.targets->is_object()) return;
    const Json& t = *f.targets;
    if (const auto h = t.find("headings"); h != t.end() && h->is_array() && !h->empty()) {
        section_label("Headings");
        for (const Json& heading : *h) {
            const Json block = heading.is_object() ? heading.value("block", Json()) : Json();
            const Json level = heading.is_object() ? heading.value("level", Json()) : Json();
            const std::string text = heading.is_object() && heading.contains("text") && heading["text"].is_string()
                                         ? heading["text"].get<std::string>()
                                         : std::string();
            if (place_row(text, picked(f, "heading", block), heading_indent(level), row++))
                choose_place(f, Json{{"heading", block}}, text);
        }
    }
    if (const auto b = t.find("bookmarks"); b != t.end() && b->is_array() && !b->empty()) {
        section_label("Bookmarks");
        for (const Json& name : *b) {
            if (!name.is_string()) continue;
            const std::string n = name.get<std::string>();
            if (place_row(n, picked(f, "bookmark", name), 8, row++)) choose_place(f, Json{{"bookmark", n}}, n);
        }
    }
}

std::string trimmed(const std::string& s) { return std::string(base::trim_white_space(s)); }

// A button of the bookmark dialog's column, at least 90 points wide, marked as `key`.
bool column_button(const std::string& label, const char* key, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    const float width = std::max(90.0f, ImGui::CalcTextSize(label.c_str()).x + ImGui::GetStyle().FramePadding.x * 2);
    const bool clicked = widgets::button(label.c_str(), ImVec2(width, 0));
    mark_item(key, enabled);
    ImGui::EndDisabled();
    return clicked && enabled;
}

}  // namespace
}  // namespace link_parts

// ---- Insert Hyperlink ----

Json json(const LinkForm& f) {
    Json out = Json::object();
    out["url"] = f.url;
    out["text"] = f.text;
    out["place"] = f.place;
    out["targets"] = f.targets ? *f.targets : Json();
    out["pick"] = f.pick ? Json::array({f.pick->first, f.pick->second}) : Json();
    return out;
}

std::optional<Dialog> open_link(dialogs::DialogContext& ctx, const OpenContext&) {
    LinkForm f;
    f.text = ctx.session.selected_text();
    return Dialog(std::move(f));
}

float detail::heading_indent(const Json& level) {
    int64_t n = 1;
    if (level.is_number_unsigned())
        n = static_cast<int64_t>(std::min<uint64_t>(level.get<uint64_t>(), 100));
    else if (level.is_number_integer() && level.get<int64_t>() >= 0)
        n = level.get<int64_t>();
    return 8.0f + 14.0f * static_cast<float>(std::clamp<int64_t>(n - 1, 0, 8));
}

void detail::fetch_targets(dialogs::DialogContext& ctx, LinkForm& f) {
    if (f.targets) return;
    if (auto r = ctx.run("link.targets", Json::object())) f.targets = std::move(*r);
}

void detail::choose_place(LinkForm& f, Json target, std::string label) {
    f.pick = std::pair<Json, std::string>(std::move(target), std::move(label));
}

std::optional<Json> detail::link_args(const LinkForm& f) {
    if (!f.place) return Json{{"url", f.url}, {"text", f.text}};
    if (!f.pick) return std::nullopt;
    Json args = f.pick->first.is_object() ? f.pick->first : Json::object();
    if (!f.text.empty()) args["text"] = f.text;
    return args;
}

bool detail::apply_link(dialogs::DialogContext& ctx, const LinkForm& f) {
    const auto args = link_args(f);
    if (!args) return false;
    (void)ctx.run("insert.link", *args);
    return true;
}

bool draw(dialogs::DialogContext& ctx, LinkForm& f) {
    using namespace link_parts;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Link to:").c_str());
    for (bool place : {false, true}) {
        ImGui::SameLine();
        const std::string label = i18n::t(place ? "Place in This Document" : "Existing File or Web Page");
        const ImVec2 size(ImGui::CalcTextSize(label.c_str()).x, ImGui::GetFrameHeight());
        const bool chosen = widgets::selectable(label.c_str(), f.place == place, 0, size);
        mark_item(place ? "linkTo.place" : "linkTo.address");
        if (chosen) {
            f.place = place;
            if (place) fetch_targets(ctx, f);
        }
    }
    widgets::space(4);
    if (begin_grid("lnk")) {
        grid_label(i18n::t("Text to display:"));
        ImGui::SetNextItemWidth(300);
        widgets::line_field("##link_text", f.text);
        mark_item("text");
        if (!f.place) {
            grid_label(i18n::t("Address:"));
            ImGui::SetNextItemWidth(300);
            widgets::line_field("##link_url", f.url);
            mark_item("url");
        }
        end_grid();
    }
    if (f.place) {
        widgets::space(4);
        ImGui::TextUnformatted(i18n::t("Select a place in this document:").c_str());
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
        // As high as the list, within 160 to 220 points.
        std::size_t rows = 1;
        if (f.targets && f.targets->is_object())
            for (const char* member : {"headings", "bookmarks"})
                if (const auto it = f.targets->find(member); it != f.targets->end() && it->is_array() && !it->empty())
                    rows += it->size() + 1;
        const float content = static_cast<float>(rows) * ImGui::GetTextLineHeightWithSpacing() + 12;
        if (ImGui::BeginChild("link_places", ImVec2(0, std::clamp(content, 160.0f, 220.0f)), true)) place_list(f);
        ImGui::EndChild();
        ImGui::PopStyleVar();
    }
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (cancel) return true;
    return ok && apply_link(ctx, f);
}

// ---- Bookmark ----

Json json(const BookmarkForm& f) {
    return Json{{"name", f.name}, {"by_location", f.by_location}, {"hidden", f.hidden}, {"deleted", f.deleted}};
}

std::optional<Dialog> open_bookmark(dialogs::DialogContext& ctx, const OpenContext&) {
    BookmarkForm f;
    f.name = bookmark_at_caret(ctx);
    return Dialog(std::move(f));
}

std::vector<std::string> detail::bookmark_names(const doc::Document& d, bool by_location, bool hidden) {
    std::vector<std::string> names;
    for (auto& [name, at] : d.bookmarks(d.body))
        if (hidden || !name.starts_with('_')) names.push_back(name);
    if (by_location) return names;
    // By name: by the names' lower-case forms; names that differ only in letter case keep their
    // document order.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) keyed.emplace_back(doc::unicode::to_lower(name), std::move(name));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) names[i] = std::move(keyed[i].second);
    return names;
}

std::string bookmark_at_caret(const dialogs::DialogContext& ctx) {
    const doc::Document& d = ctx.session.doc;
    const doc::Pos& caret = ctx.session.selection.focus;
    const auto marks = d.bookmarks(d.body);
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        const auto& [name, start] = *it;
        if (name.starts_with('_') || start > caret) continue;
        if (engine::cmd::insert::bookmark_span(d, name, start).second >= caret) return name;
    }
    return {};
}

bool detail::apply_bookmark(dialogs::DialogContext& ctx, BookmarkForm& f, BookmarkAction action) {
    const std::string name = link_parts::trimmed(f.name);
    const char* id = action == BookmarkAction::add      ? "insert.bookmark"
                     : action == BookmarkAction::remove ? "insert.deleteBookmark"
                                                        : "edit.goto";
    auto r = ctx.run(id, Json{{action == BookmarkAction::go_to ? "bookmark" : "name", name}});
    // Only a deletion that was done empties the box and renames Cancel to Close: a refused one
    // would otherwise read as done.
    if (r && action == BookmarkAction::remove) {
        f.name.clear();
        f.deleted = true;
    }
    return action == BookmarkAction::add;
}

bool draw(dialogs::DialogContext& ctx, BookmarkForm& f) {
    using namespace link_parts;
    const std::vector<std::string> names = bookmark_names(ctx.session.doc, f.by_location, f.hidden);

    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Bookmark name:").c_str());
    ImGui::SetNextItemWidth(240);
    widgets::line_field("##bookmark_name", f.name);
    mark_item("name");
    const theme::Tokens& t = theme::Tokens::get();
    ImGui::PushStyleColor(ImGuiCol_Border, t.border.packed());
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 4);
    // Inside the 1-point outline, a scroll area of 232 × 150 points whose rows keep off its sides.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(5, 5));
    if (ImGui::BeginChild("bookmark_list", ImVec2(232 + 2, 150 + 2), true)) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (widgets::selectable(names[i].empty() ? "##empty" : names[i].c_str(), names[i] == f.name))
                f.name = names[i];
            mark_item("list." + names[i]);
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    ImGui::EndGroup();
    // The name as the box and the list left it in this frame: a name typed with Enter in one
    // frame is added.
    const std::string name = trimmed(f.name);
    const bool valid = engine::cmd::insert::bookmark_name_ok(name);
    const bool listed = std::find(names.begin(), names.end(), name) != names.end();
    ImGui::SameLine(0, 10);
    ImGui::BeginGroup();
    widgets::space(18);
    const bool add = column_button(i18n::t("Add"), "add", valid);
    const bool remove = column_button(i18n::t("Delete"), "delete", listed);
    const bool go_to = column_button(i18n::t("Go To"), "goTo", listed);
    ImGui::EndGroup();

    widgets::space(6);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Sort by:").c_str());
    ImGui::SameLine();
    ImGui::BeginGroup();
    if (widgets::radio(i18n::t("Name").c_str(), !f.by_location)) f.by_location = false;
    mark_item("sort.name");
    if (widgets::radio(i18n::t("Location").c_str(), f.by_location)) f.by_location = true;
    mark_item("sort.location");
    ImGui::EndGroup();
    widgets::check(i18n::t("Hidden bookmarks").c_str(), &f.hidden);
    mark_item("hidden");

    bool close = false;
    if (add || (valid && enter_pressed()))
        close = apply_bookmark(ctx, f, BookmarkAction::add);
    else if (remove)
        apply_bookmark(ctx, f, BookmarkAction::remove);
    else if (go_to)
        apply_bookmark(ctx, f, BookmarkAction::go_to);

    widgets::space(8);
    bool cancel = escape_pressed();
    {
        RightToLeft row;
        if (row.button(i18n::t(f.deleted ? "Close" : "Cancel"))) cancel = true;
        mark_item(f.deleted ? "close" : "cancel");
    }
    return close || cancel;
}

}  // namespace quirewell::interface::dialogs
