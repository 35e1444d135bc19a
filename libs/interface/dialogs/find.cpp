// The Find and Replace dialog: the page strip, the Find and Replace pages with their options and
// the Special menu, the command row with the messages its commands leave, and the Go To page.
#include "interface/dialogs/find.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "engine/json_util.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

// Steps their tests reach as well (declared again in them).
namespace detail {
// The arguments every command of the Find and Replace pages sends, rebuilt from the form.
Json search_args(const FindForm& f);
// The Go To target read by the page rule: {"page": n}, {"pageBy": n}, or none when the text is
// not a page expression ("12", "+2", "-1", "−1"; an empty text is one page forward).
std::optional<Json> page_target(std::string_view typed);
// What Go To, Next or Enter sends for the form's target: none when there is nothing to send
// (an empty bookmark name) or the page text is unreadable, in which case `hint` is set.
struct GoToRequest {
    std::optional<Json> args;
    bool hint = false;
};
GoToRequest goto_request(GoToWhat what, const std::string& target);
// The messages the command buttons leave, from a command's result.
std::string find_next_message(const Json& result);
std::string replace_all_message(const Json& result);
std::string highlight_message(const Json& result);
// The Special menu: (English name, code) for the field it writes into.
struct SpecialEntry {
    std::string_view name, code;
};
std::span<const SpecialEntry> special_entries(const FindExtra& extra);
// The bookmarks Go To offers: the document's in reading order, without the hidden ones ("_…").
std::vector<std::string> goto_bookmarks(const doc::Document& document);
}  // namespace detail
using detail::find_next_message;
using detail::goto_bookmarks;
using detail::goto_request;
using detail::GoToRequest;
using detail::highlight_message;
using detail::page_target;
using detail::replace_all_message;
using detail::search_args;
using detail::special_entries;
using detail::SpecialEntry;

namespace {

constexpr const char* kTabNames[] = {"find", "replace", "goTo"};

// The member written as JSON text; "null" when the result has no such member.
std::string member_text(const Json& result, const char* name) {
    if (!result.is_object()) return "null";
    const auto it = result.find(name);
    return it == result.end() ? std::string("null") : it->dump();
}

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

constexpr SpecialEntry kFindPlain[] = {
    {"Paragraph Mark", "^p"},
    {"Tab Character", "^t"},
    {"Any Character", "^?"},
    {"Any Digit", "^#"},
    {"Any Letter", "^$"},
    {"Caret Character", "^^"},
    {"Section Character", "^%"},
    {"Paragraph Character", "^v"},
    {"Column Break", "^n"},
    {"Em Dash", "^+"},
    {"En Dash", "^="},
    {"Graphic", "^g"},
    {"Manual Line Break", "^l"},
    {"Manual Page Break", "^m"},
    {"Nonbreaking Hyphen", "^~"},
    {"Nonbreaking Space", "^s"},
    {"Optional Hyphen", "^-"},
    {"Section Break", "^b"},
    {"White Space", "^w"},
};
constexpr SpecialEntry kFindWildcards[] = {
    {"Any Character", "?"},
    {"Character in Range", "[-]"},
    {"Beginning of Dore", "<"},
    {"End of Dore", ">"},
    {"Expression", "()"},
    {"Not", "[!]"},
    {"Num Occurrences", "{,}"},
    {"Previous 1 or More", "@"},
    {"0 or More Characters", "*"},
    {"Paragraph Mark", "^13"},
    {"Tab Character", "^t"},
    {"Caret Character", "^^"},
    {"Section Character", "^%"},
    {"Paragraph Character", "^v"},
    {"Column Break", "^n"},
    {"Em Dash", "^+"},
    {"En Dash", "^="},
    {"Graphic", "^g"},
    {"Manual Line Break", "^l"},
    {"Manual Page Break", "^m"},
    {"Nonbreaking Hyphen", "^~"},
    {"Nonbreaking Space", "^s"},
    {"Optional Hyphen", "^-"},
};
// With wildcards the replacement list begins with the found expression.
constexpr SpecialEntry kReplaceWith[] = {
    {"Find What Expression", "\\1"},
    {"Paragraph Mark", "^p"},
    {"Tab Character", "^t"},
    {"Caret Character", "^^"},
    {"Section Character", "^%"},
    {"Paragraph Character", "^v"},
    {"Clipboard Contents", "^c"},
    {"Column Break", "^n"},
    {"Em Dash", "^+"},
    {"En Dash", "^="},
    {"Find What Text", "^&"},
    {"Manual Line Break", "^l"},
    {"Manual Page Break", "^m"},
    {"Nonbreaking Hyphen", "^~"},
    {"Nonbreaking Space", "^s"},
    {"Optional Hyphen", "^-"},
};

// The width of the label column: the widest of the labels, so that both pages line up.
float label_column(std::initializer_list<const char*> labels) {
    float w = 0;
    for (const char* l : labels) w = std::max(w, ImGui::CalcTextSize(i18n::t(l).c_str()).x);
    return w + 10;
}

void label(const char* english, float column) {
    const float x = ImGui::GetCursorPosX();
    ImGui::AlignTextToFramePadding();
    const std::string shown = i18n::t(english);
    ImGui::TextUnformatted(shown.c_str());
    a11y::label_next(shown);
    ImGui::SameLine(x + column);
}

// A page or choice button of a strip: selectable, as wide as its label.
bool strip_button(const std::string& shown, const char* id, bool selected) {
    const std::string label = shown + "##" + id;
    return widgets::selectable(label.c_str(), selected, 0, ImGui::CalcTextSize(shown.c_str()));
}

void dimmed(const std::string& text) {
    if (text.empty()) return;
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(ImGui::GetContentRegionAvail().x, 340.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
}

// A check box, marked for scripts under `key`.
void keyed_check(const char* english, const char* key, bool& value, bool disabled) {
    if (disabled) ImGui::BeginDisabled();
    widgets::check(i18n::t(english).c_str(), &value);
    mark_item(key, !disabled);
    if (disabled) ImGui::EndDisabled();
}

// The Special menu button; a pick is appended to the field the menu writes into.
void special_menu(FindForm& f) {
    const std::string label = i18n::t("Special") + " \u25BE";
    if (plain_button(label)) ImGui::OpenPopup("find_special");
    mark_item("special");
    if (!ImGui::BeginPopup("find_special")) return;
    for (const SpecialEntry& e : special_entries(f.extra)) {
        const std::string item = i18n::t(e.name) + "   " + std::string(e.code);
        const bool picked = plain_button(item);
        mark_item("special." + std::string(e.code));
        if (picked) {
            (f.extra.toReplace ? f.replace : f.query) += e.code;
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::EndPopup();
}

// The Go To page below the strip; true when the dialog must close.
bool goto_body(dialogs::DialogContext& ctx, FindForm& f) {
    std::vector<std::string> marks;
    if (f.goto_what == GoToWhat::bookmark) marks = goto_bookmarks(ctx.session.doc);
    const float top = ImGui::GetCursorPosY();
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Go to what:").c_str());
    const std::pair<const char*, GoToWhat> kinds[] = {{"Page", GoToWhat::page}, {"Bookmark", GoToWhat::bookmark}};
    for (const auto& [english, what] : kinds) {
        const bool picked = strip_button(i18n::t(english), english, f.goto_what == what);
        mark_item(what == GoToWhat::page ? "goto.page" : "goto.bookmark");
        if (picked && f.goto_what != what) {
            f.goto_what = what;
            f.goto_target.clear();
            f.message.clear();
        }
    }
    ImGui::EndGroup();
    ImGui::SameLine(0, 16);
    ImGui::SetCursorPosY(top);
    ImGui::BeginGroup();
    if (f.goto_what == GoToWhat::page) {
        ImGui::TextUnformatted(i18n::t("Enter page number:").c_str());
        ImGui::SetNextItemWidth(220);
        // The field keeps the keyboard while the page is shown; asked for again only while no
        // control is held, so that the typed text is not selected anew in every frame and a
        // press on a button of the page is not taken away from it.
        if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
        widgets::line_field("##goto_target", f.goto_target);
        mark_item("target");
        dimmed(i18n::t("Type +2 or -1 to move from the page you are on."));
    } else {
        ImGui::TextUnformatted(i18n::t("Enter bookmark name:").c_str());
        ImGui::SetNextItemWidth(220);
        const bool listing = widgets::combo_begin("##goto_bookmark", f.goto_target.c_str());
        mark_item("target");
        if (listing) {
            for (std::size_t i = 0; i < marks.size(); ++i) {
                ImGui::PushID(static_cast<int>(i));
                if (widgets::selectable(marks[i].empty() ? " " : marks[i].c_str(), marks[i] == f.goto_target))
                    f.goto_target = marks[i];
                mark_item("target." + marks[i]);
                ImGui::PopID();
            }
            widgets::combo_end();
        }
        if (marks.empty()) dimmed(i18n::t("This document has no bookmarks."));
    }
    ImGui::EndGroup();
    dimmed(f.message);
    const bool enter = enter_pressed();
    widgets::space(8);
    std::optional<Json> pending;
    bool go = enter;
    if (f.goto_what == GoToWhat::page && base::is_blank(f.goto_target)) {
        if (plain_button(i18n::t("Previous"))) {
            pending = Json{{"pageBy", -1}};
            go = false;
        }
        mark_item("previous");
        ImGui::SameLine();
        go |= plain_button(i18n::t("Next"));
        mark_item("next");
    } else {
        go |= plain_button(i18n::t("Go To"));
        mark_item("go");
    }
    ImGui::SameLine();
    const bool close_clicked = plain_button(i18n::t("Close"));
    mark_item("close");
    const bool close = close_clicked || escape_pressed();
    if (go && !pending) {
        GoToRequest r = goto_request(f.goto_what, f.goto_target);
        if (r.hint) f.message = i18n::t("Type a page number, or +2 / -1.");
        pending = std::move(r.args);
    }
    if (pending) {
        const auto r = ctx.run("edit.goto", *pending);
        if (r)
            f.message.clear();
        else
            f.message = r.error().message();
    }
    return close;
}

// The Find and Replace pages below the strip; true when the dialog must close.
bool find_body(dialogs::DialogContext& ctx, FindForm& f) {
    const bool replacing = f.tab == FindTab::replace;
    const float column = label_column({"Find what:", "Replace with:"});
    label("Find what:", column);
    ImGui::SetNextItemWidth(240);
    widgets::line_field("##find_what", f.query);
    mark_item("query");
    if (ImGui::IsItemActivated()) f.extra.toReplace = false;
    if (f.focus) {
        f.focus = false;
        ImGui::SetKeyboardFocusHere(-1);
    }
    if (replacing) {
        label("Replace with:", column);
        ImGui::SetNextItemWidth(228);
        widgets::line_field("##replace_with", f.replace);
        mark_item("replace");
        if (ImGui::IsItemActivated()) f.extra.toReplace = true;
    } else {
        f.extra.toReplace = false;
    }
    keyed_check("Match case", "match_case", f.match_case, f.extra.wildcards);
    ImGui::SameLine();
    keyed_check("Whole words", "whole_zuva", f.whole_zuva, f.extra.wildcards);
    ImGui::SameLine();
    keyed_check("Use wildcards", "wildcards", f.extra.wildcards, false);
    const std::string toggle = std::string(f.extra.more ? "\u25BE" : "\u25B8") + " " + i18n::t("Search Options");
    if (strip_button(toggle, "search_options", f.extra.more)) f.extra.more = !f.extra.more;
    mark_item("more");
    if (f.extra.more) {
        keyed_check("Match prefix", "prefix", f.extra.prefix, f.extra.wildcards);
        ImGui::SameLine();
        keyed_check("Match suffix", "suffix", f.extra.suffix, f.extra.wildcards);
        keyed_check("Ignore punctuation characters", "ignorePunct", f.extra.ignorePunct, f.extra.wildcards);
        ImGui::SameLine();
        keyed_check("Ignore white-space characters", "ignoreSpace", f.extra.ignoreSpace, f.extra.wildcards);
        keyed_check("Regular expressions", "regex", f.regex, false);
        ImGui::SameLine();
        special_menu(f);
    }
    const Json args = search_args(f);
    const bool highlighting = ctx.session.find.highlight;
    widgets::space(2);
    const bool highlight = strip_button(i18n::t("Reading Highlight"), "reading_highlight", highlighting);
    mark_item("highlight");
    if (highlight) {
        Json with = args;
        with["highlight"] = !highlighting;
        const auto r = ctx.run("edit.advancedFind", with);
        f.message = !r ? r.error().message() : highlighting ? std::string() : highlight_message(*r);
    }
    dimmed(f.message);
    widgets::space(8);
    if (replacing) {
        const bool all = plain_button(i18n::t("Replace All"));
        mark_item("replaceAll");
        if (all) {
            const auto r = ctx.run("edit.replaceAll", args);
            f.message = r ? replace_all_message(*r) : r.error().message();
        }
        ImGui::SameLine();
        const bool one = plain_button(i18n::t("Replace"));
        mark_item("replaceOne");
        if (one) (void)ctx.run("edit.replace", args);
        ImGui::SameLine();
    }
    const bool next = plain_button(i18n::t("Find Next"));
    mark_item("findNext");
    ImGui::SameLine();
    const bool close_clicked = plain_button(i18n::t("Close"));
    mark_item("close");
    const bool close = close_clicked || escape_pressed();
    if (next || enter_pressed()) {
        const auto r = ctx.run("edit.findNext", args);
        f.message = r ? find_next_message(*r) : r.error().message();
    }
    return close;
}

}  // namespace

Json json(const FindForm& f) {
    return Json{{"query", f.query},
                {"replace", f.replace},
                {"match_case", f.match_case},
                {"whole_zuva", f.whole_zuva},
                {"regex", f.regex},
                {"extra",
                 {{"wildcards", f.extra.wildcards},
                  {"prefix", f.extra.prefix},
                  {"suffix", f.extra.suffix},
                  {"ignorePunct", f.extra.ignorePunct},
                  {"ignoreSpace", f.extra.ignoreSpace},
                  {"more", f.extra.more},
                  {"toReplace", f.extra.toReplace}}},
                {"tab", kTabNames[static_cast<int>(f.tab)]},
                {"goto_what", f.goto_what == GoToWhat::page ? "page" : "bookmark"},
                {"goto_target", f.goto_target},
                {"message", f.message},
                {"focus", f.focus}};
}

namespace {

// The form as it opens on a page: the selected text (or the last search text when the selection
// is collapsed), the remembered replacement and options; the further options shown when one of
// them is on.
FindForm find_form(const engine::Session& session, FindTab tab) {
    const engine::FindState& remembered = session.find;
    FindForm f;
    // A selection over marks or objects without text shows its own (empty) text; only a collapsed
    // selection shows the last search text.
    f.query = session.selection.is_caret() ? remembered.text : session.selected_text();
    f.replace = remembered.with;
    f.match_case = remembered.matchCase;
    f.whole_zuva = remembered.wholeZuva;
    f.regex = remembered.regex;
    f.extra.wildcards = remembered.wildcards;
    f.extra.prefix = remembered.matchPrefix;
    f.extra.suffix = remembered.matchSuffix;
    f.extra.ignorePunct = remembered.ignorePunct;
    f.extra.ignoreSpace = remembered.ignoreSpace;
    f.extra.more = f.extra.wildcards || f.extra.prefix || f.extra.suffix || f.extra.ignorePunct || f.extra.ignoreSpace;
    f.tab = tab;
    return f;
}

}  // namespace

std::optional<Dialog> open_find(dialogs::DialogContext& ctx, const OpenContext& c) {
    const FindTab tab = c.name == "replace" ? FindTab::replace : c.name == "goto" ? FindTab::goTo : FindTab::find;
    return Dialog(find_form(ctx.session, tab));
}

Json detail::search_args(const FindForm& f) {
    return Json{{"text", f.query},
                {"with", f.replace},
                {"matchCase", f.match_case},
                {"wholeZuva", f.whole_zuva},
                {"regex", f.regex},
                {"wildcards", f.extra.wildcards},
                {"matchPrefix", f.extra.prefix},
                {"matchSuffix", f.extra.suffix},
                {"ignorePunct", f.extra.ignorePunct},
                {"ignoreSpace", f.extra.ignoreSpace}};
}

std::optional<Json> detail::page_target(std::string_view typed) {
    std::string t(base::trim_white_space(typed));
    for (std::size_t at; (at = t.find("\u2212")) != std::string::npos;) t.replace(at, 3, "-");
    if (t.empty()) return Json{{"pageBy", 1}};
    // A signed 64-bit number: an optional "-" and digits alone, within range.
    const auto signed_number = [](std::string_view s) -> std::optional<int64_t> {
        const std::string_view digits = s.starts_with('-') ? s.substr(1) : s;
        if (!all_digits(digits)) return std::nullopt;
        int64_t n = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
        return n;
    };
    if (t.front() == '-') {
        const std::optional<int64_t> n = signed_number(t);
        if (!n) return std::nullopt;
        return Json{{"pageBy", *n}};
    }
    if (t.front() == '+') {
        // The number after the "+" may carry a sign of its own; it must not be negative.
        std::string_view rest = std::string_view(t).substr(1);
        if (rest.starts_with('+')) rest.remove_prefix(1);
        const std::optional<int64_t> n = signed_number(rest);
        if (!n || *n < 0) return std::nullopt;
        return Json{{"pageBy", *n}};
    }
    if (!all_digits(t)) return std::nullopt;
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc() || end != t.data() + t.size() || n == 0) return std::nullopt;
    return Json{{"page", n}};
}

GoToRequest detail::goto_request(GoToWhat what, const std::string& target) {
    if (what == GoToWhat::bookmark) {
        if (target.empty()) return {};
        return {Json{{"bookmark", target}}, false};
    }
    auto args = page_target(target);
    const bool hint = !args;
    return {std::move(args), hint};
}

std::string detail::find_next_message(const Json& result) {
    uint64_t index = 0;
    if (result.is_object())
        if (const auto it = result.find("index"); it != result.end())
            if (it->is_number_unsigned() || (it->is_number_integer() && it->get<int64_t>() >= 0))
                index = it->get<uint64_t>();
    const std::string shown =
        index == std::numeric_limits<uint64_t>::max() ? "18446744073709551616" : std::to_string(index + 1);
    // Put together from fixed English pieces, as Replace All's message is: neither is looked up.
    return "Match " + shown + " of " + member_text(result, "count");
}

std::string detail::replace_all_message(const Json& result) {
    return "All done. We made " + member_text(result, "replaced") + " replacements.";
}

std::string detail::highlight_message(const Json& result) {
    return i18n::fmt(i18n::t("{count} items highlighted"), {{"count", member_text(result, "count")}});
}

std::span<const SpecialEntry> detail::special_entries(const FindExtra& extra) {
    using List = std::span<const SpecialEntry>;
    if (extra.toReplace) return extra.wildcards ? List(kReplaceWith) : List(kReplaceWith).subspan(1);
    return extra.wildcards ? List(kFindWildcards) : List(kFindPlain);
}

std::vector<std::string> detail::goto_bookmarks(const doc::Document& document) {
    std::vector<std::string> out;
    for (const auto& [name, pos] : document.bookmarks(document.body))
        if (!name.starts_with('_')) out.push_back(name);
    return out;
}

bool draw(dialogs::DialogContext& ctx, FindForm& f) {
    static constexpr std::pair<const char*, FindTab> kTabs[] = {
        {"Find", FindTab::find}, {"Replace", FindTab::replace}, {"Go To", FindTab::goTo}};
    // The page buttons in one row that wraps.
    bool first = true;
    for (const auto& [english, tab] : kTabs) {
        const std::string shown = i18n::t(english);
        if (!first) widgets::wrap_same_line(ImGui::CalcTextSize(shown.c_str()).x, kContentMinWidth);
        first = false;
        const bool picked = strip_button(shown, kTabNames[static_cast<int>(tab)], f.tab == tab);
        mark_item(std::string("page.") + kTabNames[static_cast<int>(tab)]);
        if (picked && f.tab != tab) {
            f.tab = tab;
            f.message.clear();
        }
    }
    ImGui::Separator();
    return f.tab == FindTab::goTo ? goto_body(ctx, f) : find_body(ctx, f);
}

}  // namespace quirewell::interface::dialogs
