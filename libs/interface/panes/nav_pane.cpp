/*
 * Draws the Navigation pane anew each frame: the search box first, then the tab row, then the one
 * tab that is chosen. The query lives in the toolkit's memory and the matches in the session, so
 * the Results tab reads whatever the box's last search or refresh left there. The tab bodies only
 * note a clicked row while they draw and run its command after their loop. Rectangles and texts of
 * what was drawn are gathered in one JSON object, handed to the panes' memory at the end of the
 * frame.
 */
#include "interface/panes/nav_pane.hpp"

#include <algorithm>
#include <utility>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/cmd/edit/search.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/panes/context.hpp"
#include "interface/panes/panes.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/ui_state.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface::nav_pane {

namespace detail {
// The last heading at or before the caret's paragraph, if any.
std::optional<std::size_t> current_heading(const std::vector<Heading>& list, const doc::Path& caret);
// Whether a selected text may become the query: not empty, one line, under 256 characters.
bool usable_query(std::string_view selected);
// Measures with the pane's fonts, so it needs a running toolkit frame; it draws nothing itself.
SnippetLayout lay_out_snippet(const Snippet& sn, float width);
}  // namespace detail
using detail::current_heading;
using detail::lay_out_snippet;
using detail::usable_query;

using engine::Json;

namespace {

// Bounds the rows drawn, not the matches: with 800 matches the label still says 800 and the first
// 500 get a row.
constexpr std::size_t kMaxResults = 500;

Json pos_json(const doc::Pos& p) { return engine::cmd::pos_json(p); }

// The list is built afresh from the document on each call, so it needs no invalidation after an
// edit.
void headings_body(panes::PaneContext& ctx, Json& drawn) {
    const engine::Session& s = ctx.session;
    const std::vector<Heading> list = headings(s.doc);
    const std::optional<std::size_t> current = current_heading(list, s.selection.focus.path);
    drawn["headings"] = Json::array();
    if (list.empty()) {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextDisabled(
            "%s", i18n::t("Create an interactive outline of your document.\n\nIt's a great way to keep track of where "
                          "you are or quickly move your content around.\n\nTo get started, go to the Home tab and "
                          "apply Heading styles to the headings in your document.")
                      .c_str());
        ImGui::PopTextWrapPos();
        return;
    }
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The index serves as the id, since two headings may have the same text.
        ImGui::PushID(static_cast<int>(i));
        // Level 0 gets no indent and level 2 gets 28 units.
        const float indent = static_cast<float>(list[i].level) * 14.0f;
        if (indent > 0) ImGui::Dummy(ImVec2(indent, 0)), ImGui::SameLine(0, 0);
        fonts::push(list[i].level == 0 ? fonts::Family::semibold : fonts::Family::proportional, 12.5f);
        // An empty `current` equals no index, so no row is marked when the caret stands before the
        // first heading.
        if (widgets::text_selectable(list[i].text, current == i)) chosen = i;
        fonts::pop();
        if (ImGui::IsItemHovered()) widgets::tooltip("%s", list[i].text.c_str());
        drawn["headings"].push_back({{"rect", panes::item_rect()}, {"current", current == i}, {"text", list[i].text}});
        ImGui::PopID();
    }
    if (chosen) {
        const doc::Pos at{doc::StoryRef::Body(), list[*chosen].path, 0};
        (void)ctx.run("caret.set", Json{{"pos", pos_json(at)}});
        // The heading goes near the top of the view rather than just into it.
        ctx.canvas.keep_caret_visible = false;
        ctx.canvas.caret_page_to_top = true;
        ctx.refocus_canvas = true;
    }
}

void pages_body(panes::PaneContext& ctx, Json& drawn) {
    drawn["pages"] = Json::array();
    // While the layout runs, the pages laid out so far: the list grows as it goes.
    const auto laid = ctx.session.view_layout();
    // The record keeps its empty "pages" array when there is no layout yet.
    if (!laid) return;
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < laid->pages.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        const std::string label = i18n::fmt(i18n::t("Page {page}"), {{"page", std::to_string(laid->pages[i].number)}});
        if (widgets::selectable(label.c_str(), ctx.session.caret_page == i)) chosen = i;
        drawn["pages"].push_back(panes::item_rect());
        ImGui::PopID();
    }
    // Sends the page's place in the list counted from 1, not the number on its label: the third
    // page sends 3 even when its label shows another number.
    if (chosen) (void)ctx.run("edit.goto", Json{{"page", *chosen + 1}});
}

void results_body(panes::PaneContext& ctx, const theme::Tokens& t, Json& drawn) {
    const auto matches = ctx.session.find.matches;  // a copy: a click changes the session
    ImGui::TextDisabled("%s", (std::to_string(matches.size()) + " results").c_str());
    drawn["results"] = Json::array();
    std::optional<std::size_t> chosen;
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    // `i` stays the index into the matches even when a row is skipped, so `chosen` can be looked
    // up in them directly.
    for (std::size_t i = 0; i < matches.size() && i < kMaxResults; ++i) {
        const auto& [start, end] = matches[i];
        const doc::para::Paragraph* para = ctx.session.doc.para(start.story, start.path);
        // A match whose paragraph is not found gets no row, so "results" in the record can be
        // shorter than the list of matches.
        if (!para) continue;
        const Snippet sn = snippet(para->text, start.off, end.off);
        ImGui::PushID(static_cast<int>(i));
        // Three pieces wrapped at the pane's width; the match on the find highlight.
        const float width = std::max(20.0f, ImGui::GetContentRegionAvail().x);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // Text put straight on the draw list does not move the layout cursor; the button below
        // takes up the space for it.
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const SnippetLayout laid = lay_out_snippet(sn, width);
        for (const SnippetRun& r : laid.runs) {
            const bool match = r.segment == 1;
            fonts::push(match ? fonts::Family::semibold : fonts::Family::proportional, 12.0f);
            const ImVec2 o(at.x + r.x, at.y + static_cast<float>(r.line) * laid.line_height);
            if (match) dl->AddRectFilled(o, ImVec2(o.x + r.w, o.y + laid.line_height), t.highlight.packed());
            dl->AddText(o, text, r.text.c_str(), r.text.c_str() + r.text.size());
            fonts::pop();
        }
        // The row's full height is `y + line`: three lines of 15 give 30 + 15 = 45.
        const float y = static_cast<float>(laid.lines - 1) * laid.line_height, line = laid.line_height;
        // The button covers the whole wrapped text, so a click on any of its lines picks the
        // match.
        ImGui::SetCursorScreenPos(at);
        if (ImGui::InvisibleButton("##result", ImVec2(width, y + line))) chosen = i;
        drawn["results"].push_back(panes::item_rect());
        ImGui::Separator();
        ImGui::PopID();
    }
    if (chosen)
        (void)ctx.run("select.range",
                      Json{{"anchor", pos_json(matches.start(*chosen))}, {"focus", pos_json(matches.end(*chosen))}});
}

}  // namespace

std::vector<Heading> headings(const doc::Document& d) {
    std::vector<Heading> out;
    for (const doc::Path& path : d.para_paths(doc::StoryRef::Body())) {
        const doc::para::Paragraph* p = d.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        const auto resolved = d.styles.resolve_para_in(p->props);
        // The resolved outline level decides, not the style's name, so a paragraph of any style
        // can be a heading.
        if (!resolved.outlineLevel) continue;
        // Tests the prefix alone: "TOC1" and "TOCHeading" are both left out.
        if (resolved.style.size() >= 3 && resolved.style.starts_with("TOC")) continue;
        std::string text(base::trim_white_space(p->plain_text()));
        if (text.empty()) continue;
        out.push_back({path, *resolved.outlineLevel, std::move(text)});
    }
    return out;
}

// Compares only `ix`, and a later entry replaces an earlier one, so the last of several headings
// with the same `ix` wins. With headings at 2, 5 and 9, a caret at 7 gives index 1 and a caret at
// 1 gives nothing.
std::optional<std::size_t> detail::current_heading(const std::vector<Heading>& list, const doc::Path& caret) {
    std::optional<std::size_t> current;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].path.ix <= caret.ix) current = i;
    return current;
}

// The limit counts characters, not bytes: 255 characters pass whatever their encoded length, 256
// do not.
bool detail::usable_query(std::string_view selected) {
    return !selected.empty() && selected.find_first_of("\r\n") == std::string_view::npos &&
           base::utf8::count_chars(selected) < 256;
}

// Offsets are bytes into `text`. Bad ones lead to empty pieces rather than an exception, so
// matches that no longer fit the text can still be passed.
Snippet snippet(std::string_view text, std::uint64_t start, std::uint64_t end) {
    const std::size_t n = text.size();
    // Steps back to the start of the character that holds `at`; 0 and the text's end are returned
    // as they are.
    auto down = [&](std::size_t at) {
        while (at > 0 && at < n && !base::utf8::is_boundary(text, at)) --at;
        return at;
    };
    // The order of the tests matters: once `a <= b` and `b <= n` hold, both offsets are within the
    // text for the boundary checks and for `substr`.
    auto piece = [&](std::uint64_t a, std::uint64_t b) {
        if (a > b || b > n || !base::utf8::is_boundary(text, a) || !base::utf8::is_boundary(text, b))
            return std::string();
        return std::string(text.substr(a, b - a));
    };
    Snippet s;
    // A start at 100 takes the text from byte 70, or from 69 if 70 falls inside a character that
    // begins at 69. A start past the end is passed on unchanged, for `piece` to turn into an empty
    // string.
    s.before = piece(start > n ? start : down(start >= 30 ? start - 30 : 0), start);
    s.match = piece(start, end);
    // Testing `end > n` first also keeps `end + 40` from overflowing. With an end at 10 in a text
    // of 30 bytes, the piece runs from 10 to 30.
    s.after = piece(end, end > n ? end : down(std::min<std::uint64_t>(end + 40, n)));
    return s;
}

// Lays the three segments out as one flowing text: `x` and `line` carry over from one to the next,
// so the match begins where the text before it stopped. Each pass of the inner loop emits one run,
// moves to a new line or ends the segment.
SnippetLayout detail::lay_out_snippet(const Snippet& sn, float width) {
    SnippetLayout out;
    fonts::push(fonts::Family::proportional, 12.0f);
    // Taken from the regular font before the semibold one is pushed; all lines share this height.
    out.line_height = ImGui::GetTextLineHeight();
    float x = 0;
    int line = 0;
    bool wrapped = false;  // the current line began at a wrap: blanks at its start are not drawn
    const std::string* segments[] = {&sn.before, &sn.match, &sn.after};
    for (int k = 0; k < 3; ++k) {
        const std::string& s = *segments[k];
        if (k == 1) fonts::push(fonts::Family::semibold, 12.0f);
        const char* p = s.c_str();
        const char* stop = p + s.size();
        while (p < stop) {
            if (wrapped && x == 0) {
                while (p < stop && (*p == ' ' || *p == '\t')) ++p;
                // The segment held only blanks from here on; `x` is still 0, so the next segment's
                // leading blanks are dropped too.
                if (p == stop) break;
            }
            const char* next = ImGui::GetFont()->CalcWordWrapPositionA(1.0f, p, stop, width - x);
            if (next == p && x > 0) {  // nothing fits on what is left of the line
                x = 0, ++line, wrapped = true;
                continue;
            }
            // Even a whole line is too narrow here, so one complete character is taken anyway;
            // without at least one byte of progress the loop would never end.
            if (next == p)
                next = p + std::max<std::size_t>(base::utf8::decode(std::string_view(p, stop - p), 0).len, 1);
            const float w = ImGui::CalcTextSize(p, next).x;
            out.runs.push_back({k, std::string(p, next), x, line, w});
            x += w;
            p = next;
            // Text left over means the line is full. When the segment is used up, `x` stays put
            // and the next segment continues on the same line.
            if (p < stop) x = 0, ++line, wrapped = true;
        }
        if (k == 1) fonts::pop();
    }
    fonts::pop();
    out.lines = line + 1;
    return out;
}

void body(panes::PaneContext& ctx, const theme::Tokens& t) {
    if (!panes::body_start(ctx, t, "Navigation", "view.navigationPane")) return;
    panes::Memory& mem = panes::memory(ctx);
    Json drawn = Json::object();
    // The search text, kept in the toolkit's memory.
    const ImGuiID query_key = interface::memory::id("nav_query");
    std::string query = interface::memory::get<std::string>(query_key).value_or(std::string());

    // Takes the request and clears it in one step, so it is acted on in one frame only.
    const bool focus = std::exchange(ctx.focus_nav_search, false);
    bool changed = false;
    if (focus) {
        // A one-line selection becomes the query and is searched at once.
        std::string selected = ctx.session.selected_text();
        if (usable_query(selected)) {
            query = std::move(selected);
            changed = true;
        }
    }
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    // Applies to the next item, so it has to stand directly before the search field.
    if (focus) ImGui::SetKeyboardFocusHere();
    const std::string hint = i18n::t("Search document");
    // A click into the box places the cursor; a focus request selects the whole query.
    const int select_all = focus || mem.nav_select_all ? ImGuiInputTextFlags_AutoSelectAll : 0;
    // Carries the flag into one more frame, because the toolkit may give the field the keyboard
    // only in the frame after the request.
    mem.nav_select_all = focus;
    // `|=` keeps a change already made by the selection above, which the field itself would not
    // report.
    changed |= widgets::line_field("##nav_query", query, select_all, hint.c_str());
    interface::memory::set(query_key, query);
    // Enter lets go of the box; it takes the keyboard back at once: the found text is selected in
    // the document, and the next key meant for the box (Enter again, a letter) would replace it.
    const bool entered = ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                                                        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)));
    // Reads the last item's rectangle, so no other item may come between the field and this line.
    drawn["search"] = panes::item_rect();
    drawn["query"] = query;
    const engine::Session& s = ctx.session;
    // Both counters are compared, so another document counts as a change even if its edit count
    // happens to be the same.
    const std::pair<uint64_t, uint64_t> now{s.document_generation, s.edit_generation};
    // The pane shows what its searches found; the text a failed one leaves in the session ("no
    // matches") would reach the status line after the next command, which it is not of.
    const auto search = [&](std::string_view id, const Json& args) {
        if (!ctx.session.run(id, args)) ctx.session.message.clear();
    };
    if (changed) {
        if (!query.empty())
            search("edit.find", Json{{"text", query}});
        else
            ctx.session.find.matches.clear();
        // Marks the matches as belonging to this state, so the refresh below does not run until a
        // counter moves.
        mem.nav_found_for = now;
    } else if (!query.empty() && mem.nav_found_for && *mem.nav_found_for != now) {
        // The document changed under the results: they are found again where the text is now,
        // and the selection is left where it is.
        if (auto found = engine::cmd::edit::search_full(s, doc::StoryRef::Body(), false))
            ctx.session.find.matches = std::move(found->found);
        // Set even when the search gave nothing back: the old matches then stay, and the search is
        // not repeated every frame.
        mem.nav_found_for = now;
    }
    // -1 means the item just submitted, the search field, so this must come before any further
    // widget.
    if (entered) ImGui::SetKeyboardFocusHere(-1);

    widgets::space(4);
    // A reference into the interface settings: a click on a tab below changes the setting itself.
    std::string& tab = ctx.ui.navTab;
    // The first string is the key stored in the settings and the record; the second is the label
    // to translate.
    static constexpr std::pair<const char*, const char*> kTabs[] = {
        {"headings", "Headings"}, {"pages", "Pages"}, {"results", "Results"}};
    drawn["tabs"] = Json::object();
    for (std::size_t i = 0; i < std::size(kTabs); ++i) {
        if (i > 0) ImGui::SameLine();
        const std::string label = i18n::t(kTabs[i].second);
        const ImVec2 size = ImGui::CalcTextSize(label.c_str());
        // The explicit size keeps a tab as wide as its label, as a selectable would otherwise fill
        // the row. The click counts at once, so the body below already shows the new tab.
        if (widgets::selectable(label.c_str(), tab == kTabs[i].first, 0, size)) tab = kTabs[i].first;
        drawn["tabs"][kTabs[i].first] = panes::item_rect();
    }
    drawn["tab"] = tab;
    ImGui::Separator();
    if (ImGui::BeginChild("nav_body", ImVec2(0, 0), false)) {
        // Any value other than "results" and "pages" shows the headings.
        if (tab == "results")
            results_body(ctx, t, drawn);
        else if (tab == "pages")
            pages_body(ctx, drawn);
        else
            headings_body(ctx, drawn);
    }
    // Must be called even when `BeginChild` returned false.
    ImGui::EndChild();
    // The key equals the pane's id in the placement list, which is how `placed_json` finds this
    // record and merges it into the pane's entry.
    mem.drawn["nav_pane"] = std::move(drawn);
}

}  // namespace quirewell::interface::nav_pane
