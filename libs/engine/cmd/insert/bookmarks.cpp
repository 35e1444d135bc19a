/*
 * Sets and removes bookmarks, finds the text they cover, and makes links to addresses, bookmarks
 * and headings. A bookmark is a pair of start and end marks sharing a name, each taking up room in
 * the paragraph text, so adding or deleting one shifts later offsets. `bookmark` and
 * `delete_bookmark` both go through `remove_bookmark`, which keeps the selection in step with the
 * deletions. `link` turns its arguments into one target, then either formats the selected text or
 * inserts new text at the caret.
 */
#include "engine/cmd/insert/bookmarks.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/cmd/insert/link_targets.hpp"
#include "engine/cmd/insert/tracking.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::insert {
namespace {

namespace obj = doc::para::obj;

// Text offsets count UTF-8 bytes, in which this character takes three. Deleting a mark and
// stepping past one both rely on this length.
constexpr std::size_t kMarkBytes = 3;  // a U+FFFC placeholder
constexpr std::size_t kMaxNameBytes = 40;
constexpr std::size_t kMaxTargetBytes = 4096;
// What the bookmark name rule says when a name breaks it.
constexpr std::string_view kBookmarkRule =
    "bookmark names start with a letter, have no spaces and at most 40 characters";

CmdError no_bookmark(std::string_view name) { return CmdError::bad_params(fmt::format("no bookmark `{}`", name)); }

bool marks(const doc::para::InlineObject& o, std::string_view name) {
    if (const auto* b = o.as<obj::BookmarkStart>()) return b->name == name;
    if (const auto* e = o.as<obj::BookmarkEnd>()) return e->name == name;
    return false;
}

// A selection end behind a deleted mark of its paragraph moves back with the text.
void follow_deletion(doc::Pos& end, doc::StoryRef story, const doc::Path& path, std::size_t at) {
    // With a mark deleted at 4, an end at 10 moves to 7, while an end at 4 or before stays.
    if (end.story == story && end.path == path && end.off > at)
        end.off = end.off >= kMarkBytes ? end.off - kMarkBytes : 0;
}

std::expected<std::string, CmdError> trimmed_name(const Json& args) {
    return std::string(base::trim_white_space(QW_TRY(p::req_str(args, "name"))));
}

}  // namespace

bool bookmark_name_ok(std::string_view name) {
    return !name.empty() && name.find(' ') == std::string_view::npos && name.size() <= kMaxNameBytes &&
           !(name[0] >= '0' && name[0] <= '9');
}

// Searches the body and all parts, and removes every mark of that name, repeated or unpaired ones
// included. The result is true only if a start mark was among them, so a stray end mark is removed
// without counting as a bookmark.
std::expected<bool, CmdError> remove_bookmark(Session& s, std::string_view name) {
    std::vector<doc::StoryRef> stories{doc::StoryRef::Body()};
    for (const auto& [id, part] : s.doc.parts) stories.push_back(doc::StoryRef::Part(id));
    bool found = false;
    for (const doc::StoryRef story : stories)
        for (const doc::Path& path : s.doc.para_paths(story)) {
            const doc::para::Paragraph* p = s.doc.para(story, path);
            if (!p) continue;
            std::vector<std::size_t> at;
            for (const auto& [off, o] : doc::para::placed_objects(*p))
                if (marks(*o, name)) {
                    at.push_back(off);
                    found = found || o->as<obj::BookmarkStart>();
                }
            // Paragraphs without such a mark are passed over before mutable access is requested.
            if (at.empty()) continue;
            auto mut = s.doc.para_mut(story, path);
            if (!mut) return std::unexpected(CmdError::from(mut.error()));
            // Deleting from the back keeps the remaining offsets valid: with marks at 4 and 10,
            // removing the one at 4 first would move the other to 7.
            for (auto it = at.rbegin(); it != at.rend(); ++it) {
                if (auto del = (*mut)->delete_(*it, *it + kMarkBytes); !del)
                    return std::unexpected(CmdError::from(del.error()));
                follow_deletion(s.selection.anchor, story, path, *it);
                follow_deletion(s.selection.focus, story, path, *it);
            }
        }
    s.clamp_selection();
    return found;
}

CmdResult bookmark(Session& s, const Json& args) {
    const std::string name = QW_TRY(trimmed_name(args));
    // The name is checked before anything is removed, so a refused name leaves an existing
    // bookmark in place.
    if (!bookmark_name_ok(name)) return std::unexpected(CmdError::bad_params(std::string(kBookmarkRule)));
    // An existing bookmark of this name is moved rather than duplicated. This has to come before
    // the selection is read, because the removal can shift its ends.
    QW_TRY(remove_bookmark(s, name));
    const auto [start, end] = s.selection.ordered();
    // The end mark first: the start's offset stays valid when both are in one paragraph. The
    // selection follows the marks: left where it was, it would cover the start mark and text
    // shifted by it, and typing over it would delete the new bookmark's start with text that was
    // never selected.
    if (auto r = s.insert_mark(end, obj::BookmarkEnd{name}, {}); !r) return std::unexpected(CmdError::from(r.error()));
    if (auto r = s.insert_mark(start, obj::BookmarkStart{name}, {}); !r)
        return std::unexpected(CmdError::from(r.error()));
    return sel_result(s);
}

CmdResult delete_bookmark(Session& s, const Json& args) {
    const std::string name = QW_TRY(trimmed_name(args));
    if (!QW_TRY(remove_bookmark(s, name))) return std::unexpected(no_bookmark(name));
    return sel_result(s);
}

// Gives the text between the marks, without the marks themselves: a start mark at 4 and an end
// mark at 12 give 7 to 12. `start` must be the position of the start mark.
std::pair<doc::Pos, doc::Pos> bookmark_span(const doc::Document& d, std::string_view name, const doc::Pos& start) {
    const doc::Pos from{start.story, start.path, start.off + kMarkBytes};
    bool after = false;
    for (const doc::Path& path : d.para_paths(start.story)) {
        const bool own = path == start.path;
        after = after || own;
        // Paragraphs before the start mark's own are skipped, and within its own only later end
        // marks count, so an end mark standing earlier can't produce a reversed range.
        if (!after) continue;
        const doc::para::Paragraph* p = d.para(start.story, path);
        if (!p) continue;
        for (const auto& [off, o] : doc::para::placed_objects(*p))
            if (const auto* e = o->as<obj::BookmarkEnd>(); e && e->name == name && (!own || off > start.off))
                return {from, doc::Pos{start.story, path, off}};
    }
    // Without a matching end mark the range is empty, just behind the start mark.
    return {from, from};
}

std::optional<std::pair<doc::Pos, doc::Pos>> bookmark_range(const doc::Document& d, std::string_view name) {
    // Only the body is searched, and the first bookmark of that name decides.
    for (const auto& [mark, at] : d.bookmarks(d.body))
        if (mark == name) return bookmark_span(d, name, at);
    return std::nullopt;
}

// The first argument present wins, in the order url, top, bookmark, heading. With none of them the
// command changes no text and asks the interface to open its link dialog.
CmdResult link(Session& s, const Json& args) {
    std::string target, shown;
    if (const auto url = p::str(args, "url")) {
        target = shown = *url;
    } else if (p::bool_(args, "top") == std::optional<bool>(true)) {
        target = "#_top";
        shown = "Top of the Document";
    } else if (const auto name = p::str(args, "bookmark")) {
        const auto marks = s.doc.bookmarks(s.doc.body);
        // An unknown bookmark is refused here, so no link to a missing name is made.
        if (std::none_of(marks.begin(), marks.end(), [&](const auto& m) { return m.first == *name; }))
            return std::unexpected(no_bookmark(*name));
        target = "#" + std::string(*name);
        shown = *name;
    } else if (const auto block = p::u64(args, "heading")) {
        const std::vector<references::TocEntry> entries = link_headings(s);
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const references::TocEntry& e) {
            // The argument is a top-level block number, so headings with a longer path can't be
            // chosen.
            return e.path.size() == 1 && e.path.ix[0] == *block;
        });
        if (entry == entries.end())
            return std::unexpected(CmdError::bad_params(fmt::format("block {} is not a heading", *block)));
        shown = entry->text;
        target = "#" + QW_TRY(heading_bookmark(s, entry->path.ix[0]));
    } else {
        s.ui_requests.emplace_back(Json{{"open", "link"}});
        return sel_result(s);
    }
    // One check covers every branch; an empty url arrives here and is refused too.
    if (target.empty() || target.size() > kMaxTargetBytes) return std::unexpected(CmdError::bad_params("bad url"));
    // Selected text stays as it is and only gains the link and its style; the "text" argument
    // plays no part.
    if (!s.selection.is_caret()) {
        const auto [a, b] = s.selection.ordered();
        auto r = s.doc.format_range(a, b, [&](doc::props::CharProps& c) {
            c.link = target;
            c.style = "Hyperlink";
        });
        if (!r) return std::unexpected(CmdError::from(r.error()));
        return sel_result(s);
    }
    // At a caret there is no text to carry the link, so the "text" argument is inserted or,
    // without it, the default chosen above: the address, bookmark name or heading text.
    const std::string text(p::str(args, "text").value_or(shown));
    doc::props::CharProps props = s.typing_props_at();
    props.style = "Hyperlink";
    props.link = target;
    // While changes are tracked the link text is a tracked insertion like typed text: put in
    // plain, rejecting the changes would keep it.
    props = tracked(s, std::move(props));
    if (!text.empty()) {
        auto after = s.doc.insert_text(s.selection.focus, text, props);
        if (!after) return std::unexpected(CmdError::from(after.error()));
        // The caret moves behind the inserted text, and the pending typing properties are then
        // dropped.
        s.selection = Selection::caret(*after);
    }
    s.typing_props.reset();
    return sel_result(s);
}

CmdResult link_targets(Session& s, const Json&) {
    Json names = Json::array();
    std::set<std::string> seen;
    for (const auto& [name, at] : s.doc.bookmarks(s.doc.body))
        if (!name.starts_with('_') && seen.insert(name).second) names.push_back(name);
    return Json{
        {"top", true}, {"headings", headings_json(references::headings(link_headings(s)))}, {"bookmarks", names}};
}

}  // namespace quirewell::engine::cmd::insert
