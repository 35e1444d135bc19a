// Find, advanced find, find next and previous, replace and replace all.
#include "engine/cmd/edit/find.hpp"
#include "base/try.hpp"

#include <nlohmann/json.hpp>

#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "doc/model/run_at.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/cmd/edit/search.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::cmd::edit {
namespace {

constexpr std::size_t kListed = 200;

// The nine find options by their argument names.
constexpr std::pair<const char*, bool FindState::*> kOptions[] = {
    {"matchCase", &FindState::matchCase},
    {"wholeZuva", &FindState::wholeZuva},
    {"regex", &FindState::regex},
    {"wildcards", &FindState::wildcards},
    {"special", &FindState::special},
    {"matchPrefix", &FindState::matchPrefix},
    {"matchSuffix", &FindState::matchSuffix},
    {"ignorePunct", &FindState::ignorePunct},
    {"ignoreSpace", &FindState::ignoreSpace},
};

Json match_list(const MatchList& matches) {
    Json list = Json::array();
    for (std::size_t i = 0; i < matches.size() && i < kListed; ++i)
        list.push_back(Json{{"end", pos_json(matches.end(i))}, {"start", pos_json(matches.start(i))}});
    return list;
}

void select_match(Session& s, const MatchList& m, std::size_t i) { s.selection = Selection{m.start(i), m.end(i)}; }

// The first match that starts at or after `at`, found by halving (the matches are in document
// order); the list's size when there is none.
std::size_t first_from(const MatchList& m, const doc::Pos& at) {
    std::size_t lo = 0, hi = m.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (m.start(mid) < at)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The properties a replacement takes: those of the first character it replaces (the run that
// starts at a run border), the paragraph mark's at the end of a paragraph.
doc::props::CharProps replaced_props(const Session& s, const doc::Pos& start) {
    const doc::para::Paragraph* p = s.doc.para(start.story, start.path);
    return p ? doc::para::props_of_byte(*p, static_cast<std::size_t>(start.off)) : doc::props::CharProps{};
}

}  // namespace

void read_opts(Session& s, const Json& args) {
    s.find.cached.reset();
    if (!args.is_object()) return;
    if (auto it = args.find("text"); it != args.end() && it->is_string()) s.find.text = it->get<std::string>();
    for (const auto& [name, member] : kOptions)
        if (auto it = args.find(name); it != args.end() && it->is_boolean()) s.find.*member = it->get<bool>();
    if (auto it = args.find("with"); it != args.end() && it->is_string()) s.find.with = it->get<std::string>();
}

CmdResult find(Session& s, const Json& args) {
    read_opts(s, args);
    if (!args.is_object() || !args.contains("text") || !args["text"].is_string()) {
        s.view.navPane = true;
        s.ui_requests.emplace_back(Json{{"focus", "navSearch"}});
        return Json{{"count", s.find.matches.size()}};
    }
    auto r = QW_TRY(search_full(s, s.selection.focus.story, false));
    s.find.matches = std::move(r.found);
    // The first match at or after the focus: a match selected already is stepped over.
    const std::size_t next = first_from(s.find.matches, s.selection.focus);
    s.find.index = next < s.find.matches.size() ? next : 0;
    if (!s.find.matches.empty()) select_match(s, s.find.matches, s.find.index);
    return Json{{"count", s.find.matches.size()}, {"matches", match_list(s.find.matches)}};
}

CmdResult advanced_find(Session& s, const Json& args) {
    const bool has_text = args.is_object() && args.contains("text") && args["text"].is_string();
    if (!has_text && !(args.is_object() && args.contains("highlight"))) {
        s.ui_requests.emplace_back(Json{{"open", "find"}});
        return Json{{"count", s.find.matches.size()}};
    }
    read_opts(s, args);
    std::string in = "main";
    if (auto it = args.find("in"); it != args.end() && it->is_string()) in = it->get<std::string>();
    if (in != "main" && in != "selection")
        return std::unexpected(CmdError::bad_params("`in` is main or selection, not `" + in + "`"));
    if (in == "selection" && s.selection.is_caret())
        return std::unexpected(CmdError::bad_params("`in: selection` needs a selection"));
    auto [start, end] = s.selection.ordered();
    auto r = QW_TRY(search_full(s, in == "main" ? doc::StoryRef::Body() : start.story, false));
    MatchList matches = std::move(r.found);
    if (in == "selection") matches.keep_if([&](const Match& m) { return !(m.start < start || m.end > end); });
    if (auto it = args.find("highlight"); it != args.end() && it->is_boolean()) {
        s.find.highlight = it->get<bool>();
        s.find.cached.reset();
    }
    s.find.matches = std::move(matches);
    s.find.index = 0;
    return Json{
        {"count", s.find.matches.size()}, {"highlight", s.find.highlight}, {"matches", match_list(s.find.matches)}};
}

CmdResult step(Session& s, int direction) {
    auto r = QW_TRY(search_full(s, s.selection.focus.story, false));
    s.find.matches = std::move(r.found);
    const auto& m = s.find.matches;
    if (m.empty()) return std::unexpected(CmdError::plain("no matches"));
    auto [start, end] = s.selection.ordered();
    std::size_t index;
    if (direction > 0) {
        index = first_from(m, end);
        if (index == m.size()) index = 0;
    } else {
        index = m.size() - 1;
        for (std::size_t i = m.size(); i-- > 0;)
            if (m.end(i) <= start) {
                index = i;
                break;
            }
    }
    s.find.index = index;
    select_match(s, m, index);
    return Json{{"count", m.size()}, {"index", index}};
}

namespace {

// The markers that show nothing (bookmarks, comment ranges, editing permissions) inside a match,
// which the search looked past: the replacement keeps them, those that open a range before the
// new text and those that close one after it, so that no comment or bookmark loses an end.
std::pair<std::vector<doc::para::InlineObject>, std::vector<doc::para::InlineObject>> unseen_markers_in(
    const doc::Document& d, const doc::Pos& start, const doc::Pos& end) {
    namespace obj = doc::para::obj;
    std::pair<std::vector<doc::para::InlineObject>, std::vector<doc::para::InlineObject>> out;
    for (const doc::Path& path : d.paths_between(start, end)) {
        const doc::para::Paragraph* p = d.para(start.story, path);
        if (!p || p->objects.empty()) continue;
        const std::size_t from = path == start.path ? start.off : 0;
        const std::size_t to = path == end.path ? end.off : p->text.size();
        for (const auto& placed : doc::para::placed_objects(*p)) {
            if (placed.offset < from || placed.offset + 3 > to) continue;
            const doc::para::InlineObject& o = *placed.object;
            if (o.is<obj::BookmarkStart>() || o.is<obj::CommentStart>() || o.is<obj::PermStart>())
                out.first.push_back(o);
            else if (o.is<obj::BookmarkEnd>() || o.is<obj::CommentEnd>() || o.is<obj::PermEnd>())
                out.second.push_back(o);
        }
    }
    return out;
}

}  // namespace

CmdResult replace(Session& s, const Json& args) {
    read_opts(s, args);
    const doc::StoryRef story = s.selection.focus.story;
    auto r = QW_TRY(search_full(s, story, true));
    auto [start, end] = s.selection.ordered();
    if (const std::size_t i = first_from(r.found, start);
        i < r.found.size() && r.found.start(i) == start && r.found.end(i) == end) {
        const auto [opening, closing] =
            s.doc.settings.trackChanges
                ? std::pair<std::vector<doc::para::InlineObject>, std::vector<doc::para::InlineObject>>{}
                : unseen_markers_in(s.doc, start, end);
        // As typed text with the typing properties, but a paragraph break in the new text splits
        // an emptied list item instead of taking it out of its list.
        QW_TRY(insert_text(s, r.with[i].value_or(""), false));
        doc::Pos after = s.selection.focus;
        for (const auto& o : closing) {
            auto n = s.doc.insert_object(after, o, {});
            if (!n) return std::unexpected(CmdError::from(n.error()));
            after = *n;
        }
        doc::Pos before = start;
        for (const auto& o : opening) {
            auto n = s.doc.insert_object(before, o, {});
            if (!n) return std::unexpected(CmdError::from(n.error()));
            before = *n;
            if (after.story == before.story && after.path == before.path) after.off += 3;
        }
        s.selection = Selection::caret(after);
    }
    (void)step(s, 1);
    auto again = QW_TRY(search_full(s, story, false));
    return Json{{"remaining", again.found.size()}};
}

namespace {

struct Replaced {
    std::size_t count = 0;
    bool capped = false;
};

// Replaces every match of the find query in one story.
std::expected<Replaced, CmdError> replace_in(Session& s, doc::StoryRef story) {
    const SearchResult r = QW_TRY(search_full(s, story, true));
    // Every match is checked against the story's controls in one pass; the replacements below
    // then skip the guards, which would look at the whole story once per match.
    {
        std::vector<std::pair<doc::Pos, doc::Pos>> ranges;
        ranges.reserve(r.found.size());
        for (const Match& m : r.found) ranges.emplace_back(m.start, m.end);
        QW_TRY(controls::check_deletions(s, story, ranges));
    }
    for (std::size_t i = r.found.size(); i-- > 0;) {
        const Match f = r.found[i];
        const std::string with = r.with[i].value_or("");
        if (s.doc.settings.trackChanges) {
            s.selection = Selection{f.start, f.end};
            QW_TRY(insert_text(s, with, false, Guards::checked));
            continue;
        }
        const doc::props::CharProps props = replaced_props(s, f.start);
        const auto [opening, closing] = unseen_markers_in(s.doc, f.start, f.end);
        auto at = s.doc.delete_range(f.start, f.end);
        if (!at) return std::unexpected(CmdError::from(at.error()));
        doc::Pos cur = *at;
        for (const auto& o : opening) {
            auto n = s.doc.insert_object(cur, o, {});
            if (!n) return std::unexpected(CmdError::from(n.error()));
            cur = *n;
        }
        std::size_t from = 0;
        while (true) {
            const std::size_t cr = with.find('\r', from), ps = with.find("\xE2\x80\xA9", from);
            const std::size_t cut = std::min(cr, ps);
            const std::string piece = with.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
            if (!piece.empty()) {
                auto n = s.doc.insert_text(cur, piece, props);
                if (!n) return std::unexpected(CmdError::from(n.error()));
                cur = *n;
            }
            if (cut == std::string::npos) break;
            auto split = s.doc.split_paragraph(cur);
            if (!split) return std::unexpected(CmdError::from(split.error()));
            cur = *split;
            from = cut + (cut == cr ? 1 : 3);
        }
        for (const auto& o : closing) {
            auto n = s.doc.insert_object(cur, o, {});
            if (!n) return std::unexpected(CmdError::from(n.error()));
            cur = *n;
        }
    }
    return Replaced{r.found.size(), r.capped};
}

}  // namespace

CmdResult replace_all(Session& s, const Json& args) {
    read_opts(s, args);
    // The story of the selection's focus, and no other.
    const Replaced all = QW_TRY(replace_in(s, s.selection.focus.story));
    const std::size_t n = all.count;
    // The search stops at its limit of matches: then say, to a person and to a script, that more
    // are left; "All done" would report the replacements that were not made as made.
    if (all.capped)
        counted_note(s, "We made {count} replacement. More matches are left: run Replace All again to go on.",
                     "We made {count} replacements. More matches are left: run Replace All again to go on.", n);
    else
        counted_note(s, "All done. We made {count} replacement.", "All done. We made {count} replacements.", n);
    Json result{{"replaced", n}};
    if (all.capped) result["more"] = true;
    return result;
}

}  // namespace quirewell::engine::cmd::edit
