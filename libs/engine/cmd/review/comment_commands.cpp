/*
 * Carries out the comment commands on the session's document. A comment is spread over three
 * places that share its id: a record in `s.doc.comments`, a part holding its text, and start and
 * end markers set in paragraphs. Creation makes the part first, then the record, then the markers,
 * while deletion takes the markers out before the records and parts. Replies have a record and a
 * part but no markers, and hang on their thread through `parent`. Commands given no id can fall
 * back on the caret, and navigation and listing both work from `comment_list`.
 */
#include "engine/cmd/review/comment_commands.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/ids.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/cmd/clock.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/review/comments.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::cmd::review {

namespace detail {

// The anchor positions of the listed comments that have one, in list order: where Next and
// Previous comment go.
std::vector<doc::Pos> anchored(std::vector<std::pair<uint32_t, std::optional<doc::Pos>>> comments) {
    std::vector<doc::Pos> out;
    // The list is taken by value, so its positions can be moved out instead of copied.
    for (auto& [id, at] : comments)
        if (at) out.push_back(std::move(*at));
    return out;
}

}  // namespace detail

namespace {

// Upper bound on the paragraphs `edit_comment` builds from one text; lines past it are not stored.
constexpr std::size_t kMaxCommentLines = 10000;

// A usable comment id: an integer from 0 to 2^32 - 1, or a finite non-negative number whose
// fraction is dropped into that range.
std::optional<std::uint32_t> comment_id_arg(const Json& args) {
    if (!args.is_object()) return std::nullopt;
    const auto it = args.find("id");
    if (it == args.end() || !it->is_number()) return std::nullopt;
    // Tested before the signed case because `is_number_integer` is true for unsigned values too,
    // and a very large one read as int64 would turn negative.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        return v <= UINT32_MAX ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(v)) : std::nullopt;
    }
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        return v >= 0 && v <= UINT32_MAX ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(v)) : std::nullopt;
    }
    const double d = it->get<double>();
    if (!std::isfinite(d) || d < 0) return std::nullopt;
    // The sign is checked before the fraction goes and the upper bound after it: 7.9 gives 7, -0.5
    // is refused, and 4294967295.5 still passes as 4294967295.
    const double whole = std::trunc(d);
    if (whole > static_cast<double>(UINT32_MAX)) return std::nullopt;
    return static_cast<std::uint32_t>(whole);
}

// An empty string counts as given; only a missing or non-string `text` yields nothing.
std::optional<std::string> text_arg(const Json& args) {
    if (!args.is_object()) return std::nullopt;
    const auto it = args.find("text");
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

CmdError text_required() { return CmdError::bad_params("`text` (string) is required"); }

// A new comment part holding the text as one paragraph.
std::expected<std::uint32_t, CmdError> add_text_part(Session& s, std::string_view text) {
    // The text goes in whole as a single paragraph; splitting at line feeds happens only in
    // `edit_comment`.
    doc::Blocks blocks;
    blocks.push_back(doc::para_block(doc::para::Paragraph::with_text(text, {})));
    auto part = s.doc.try_add_part(doc::PartKind::comment, std::move(blocks));
    if (!part) return std::unexpected(CmdError::from(part.error()));
    return *part;
}

// Only builds the record. The caller stores it under a fresh id, and `part` must already exist in
// the document.
doc::Comment new_record(const Session& s, std::uint32_t part, std::optional<std::uint32_t> parent) {
    doc::Comment c;
    c.author = s.author;
    c.initials = s.user_initials();
    c.date = now_iso();
    c.parent = parent;
    c.part = part;
    return c;
}

// The comment markers of the paragraph in offset order: (offset, id, whether a start).
std::vector<std::tuple<std::size_t, std::uint32_t, bool>> comment_marks(const doc::para::Paragraph& p) {
    std::vector<std::tuple<std::size_t, std::uint32_t, bool>> out;
    for (const auto& [off, o] : doc::para::placed_objects(p)) {
        if (const auto* a = o->as<doc::para::obj::CommentStart>()) out.emplace_back(off, a->id, true);
        if (const auto* b = o->as<doc::para::obj::CommentEnd>()) out.emplace_back(off, b->id, false);
    }
    return out;
}

// The ids from `start` on down its replies, breadth first, each once.
std::vector<std::uint32_t> thread_of(const doc::Document& d, std::uint32_t start) {
    // Records know their parent only, so the links are first turned round into parent to replies.
    // With 2 and 3 answering 1, and 4 answering 2, the walk from 1 lists 1, then 2 and 3, then 4.
    std::map<std::uint32_t, std::vector<std::uint32_t>> replies;
    for (const auto& [id, c] : d.comments)
        if (c.parent) replies[*c.parent].push_back(id);
    std::vector<std::uint32_t> list{start};
    std::set<std::uint32_t> seen{start};
    // The list doubles as the queue and grows while it is walked, hence the index, which stays
    // valid when the vector reallocates. `seen` ends the walk even if parent links form a circle.
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto it = replies.find(list[i]);
        if (it == replies.end()) continue;
        for (std::uint32_t r : it->second)
            if (seen.insert(r).second) list.push_back(r);
    }
    return list;
}

// Deletes the start and end markers of the comments from every story.
std::expected<void, CmdError> remove_anchors(Session& s, const std::set<std::uint32_t>& ids) {
    for (const doc::StoryRef story : s.doc.control_stories()) {
        for (const doc::Path& path : s.doc.para_paths(story)) {
            const doc::para::Paragraph* p = s.doc.para(story, path);
            if (!p) continue;
            std::vector<std::size_t> offs;
            for (const auto& [off, id, start] : comment_marks(*p))
                if (ids.contains(id)) offs.push_back(off);
            // Paragraphs without a matching marker are left before `para_mut`, so only those that
            // will change are opened for writing.
            if (offs.empty()) continue;
            auto m = s.doc.para_mut(story, path);
            if (!m) return std::unexpected(CmdError::from(m.error()));
            // Back to front, so the offsets still to come stay right. With markers at 4 and 12,
            // removing 12 to 15 leaves 4 untouched; the other way round the second marker would
            // have slid to 9.
            for (auto it = offs.rbegin(); it != offs.rend(); ++it)
                if (auto r = (*m)->delete_(*it, *it + 3); !r) return std::unexpected(CmdError::from(r.error()));
        }
    }
    return {};
}

}  // namespace

// Nothing is reserved here: the caller must store a record under the id before asking for another
// one.
std::expected<std::uint32_t, CmdError> comment_id(const doc::Document& d) {
    std::vector<std::uint32_t> ids;
    ids.reserve(d.comments.size());
    for (const auto& [id, c] : d.comments) ids.push_back(id);
    auto id = doc::free_id(ids, 0);
    if (!id) return std::unexpected(CmdError::plain("no free comment id"));
    return *id;
}

std::optional<std::uint32_t> comment_range_at_caret(const Session& s) {
    const doc::Pos& caret = s.selection.focus;
    const doc::para::Paragraph* p = s.doc.para(caret.story, caret.path);
    if (!p) return std::nullopt;
    // Ranges started but not yet ended, in order of their starts, so the last is the innermost.
    // With 1 starting at 0 and 2 running from 5 to 12, a caret at 8 gives 2; at 12 the end marker
    // is still read, which leaves 1. An end whose start lies in an earlier paragraph erases
    // nothing.
    std::vector<std::uint32_t> open;
    for (const auto& [off, id, start] : comment_marks(*p)) {
        if (off > caret.off) break;
        if (start)
            open.push_back(id);
        else
            std::erase(open, id);
    }
    if (open.empty()) return std::nullopt;
    return open.back();
}

std::optional<std::uint32_t> comment_at_caret(const Session& s) {
    const doc::Pos& caret = s.selection.focus;
    const doc::para::Paragraph* p = s.doc.para(caret.story, caret.path);
    if (!p) return std::nullopt;
    if (auto id = comment_range_at_caret(s)) return id;
    // The fallback marker may be a start or an end, and may stand after the caret.
    const auto marks = comment_marks(*p);
    if (marks.empty()) return std::nullopt;
    return std::get<1>(marks.front());
}

// Missing text is no error here, unlike in a reply: the comment starts out empty.
CmdResult new_comment(Session& s, const Json& args) {
    const std::string text = text_arg(args).value_or("");
    auto [start, end] = s.selection.ordered();
    // With a bare caret the comment covers the range `zuva_at` finds around it, less trailing
    // white space: a range from 4 to 9 holding "word " ends at 8. In an empty paragraph both
    // markers go in at the caret.
    if (start == end) {
        const doc::para::Paragraph* p = s.doc.para(start.story, start.path);
        if (p && !p->text.empty()) {
            doc::para::ByteRange w = p->zuva_at(static_cast<std::size_t>(start.off));
            if (w.start <= w.end && w.end <= p->text.size()) {
                const std::string_view word(p->text.data() + w.start, w.end - w.start);
                w.end = w.start + base::trim_white_space_end(word).size();
            }
            start.off = w.start;
            end.off = w.end;
        }
    }
    const std::uint32_t part = QW_TRY(add_text_part(s, text));
    const std::uint32_t id = QW_TRY(comment_id(s.doc));
    s.doc.comments[id] = new_record(s, part, std::nullopt);
    // The end marker goes in first, since a start marker placed earlier in the same paragraph
    // would shift the end offset. When both offsets are equal, the start then lands in front of
    // the end, as it must.
    if (auto r = s.insert_mark(end, doc::para::obj::CommentEnd{id}, {}); !r)
        return std::unexpected(CmdError::from(r.error()));
    if (auto r = s.insert_mark(start, doc::para::obj::CommentStart{id}, {}); !r)
        return std::unexpected(CmdError::from(r.error()));
    s.view.commentsPane = true;
    return Json{{"id", id}, {"story", part}};
}

CmdResult reply(Session& s, const Json& args) {
    const auto to = comment_id_arg(args);
    if (!to) return std::unexpected(CmdError::bad_params("`id` required"));
    if (!s.doc.comments.contains(*to)) return std::unexpected(CmdError::bad_params("no such comment"));
    const auto text = text_arg(args);
    if (!text) return std::unexpected(text_required());
    // Both arguments have been checked by now, so a refused reply adds no part to the document.
    const std::uint32_t part = QW_TRY(add_text_part(s, *text));
    const std::uint32_t id = QW_TRY(comment_id(s.doc));
    s.doc.comments[id] = new_record(s, part, *to);
    return Json{{"id", id}};
}

CmdResult edit_comment(Session& s, const Json& args) {
    const auto id = comment_id_arg(args);
    if (!id) return std::unexpected(CmdError::bad_params("`id` required"));
    const auto text = text_arg(args);
    if (!text) return std::unexpected(text_required());
    const auto it = s.doc.comments.find(*id);
    if (it == s.doc.comments.end()) return std::unexpected(CmdError::bad_params("no such comment"));
    doc::Blocks blocks;
    std::string_view rest = *text;
    // One paragraph per line, carriage returns at line ends dropped: "a\r\nb" gives "a" and "b",
    // "a\n" gives "a" and an empty paragraph, and an empty text gives one empty paragraph.
    while (blocks.size() < kMaxCommentLines) {
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        blocks.push_back(doc::para_block(doc::para::Paragraph::with_text(line, {})));
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    // Replaces the story of the existing part, so the record, its replies and its markers stay as
    // they are.
    if (auto r = s.doc.set_story(doc::StoryRef::Part(it->second.part), std::move(blocks)); !r)
        return std::unexpected(CmdError::from(r.error()));
    return Json{{"id", *id}};
}

CmdResult delete_comment(Session& s, const Json& args) {
    std::vector<std::uint32_t> ids;
    // Only a literal true selects everything. `contains` must come first, because indexing a const
    // object needs the key to be present.
    if (args.is_object() && args.contains("all") && args["all"] == true) {
        for (const auto& [id, c] : s.doc.comments) ids.push_back(id);
    } else {
        auto start = comment_id_arg(args);
        if (!start) start = comment_at_caret(s);
        if (!start) return std::unexpected(CmdError::bad_params("no comment here"));
        ids = thread_of(s.doc, *start);
    }
    // Markers go before any record, so a failure here returns with all records and parts still in
    // place.
    QW_TRY(remove_anchors(s, std::set<std::uint32_t>(ids.begin(), ids.end())));
    for (const std::uint32_t id : ids) {
        const auto it = s.doc.comments.find(id);
        if (it == s.doc.comments.end()) continue;
        // Read before the erase, which invalidates `it`.
        const std::uint32_t part = it->second.part;
        s.doc.comments.erase(it);
        s.doc.parts.erase(part);
    }
    // Removing markers shortens paragraphs, so the selection may now point past the end of its
    // text.
    s.clamp_selection();
    return Json{{"deleted", ids}};
}

Json nav_comment(Session& s, int direction) {
    const std::vector<doc::Pos> at = detail::anchored(comment_list(s.doc));
    if (!at.empty()) {
        const doc::Pos& caret = s.selection.focus;
        std::optional<doc::Pos> to;
        if (direction > 0) {
            // Strict comparison lets a caret standing on an anchor move on. With anchors at 3, 9
            // and 20 in one paragraph, a caret at 9 goes to 20 or back to 3, and from 20 the next
            // is 3 again. Both searches rely on the list being in document order.
            const auto it = std::find_if(at.begin(), at.end(), [&](const doc::Pos& p) { return p > caret; });
            to = it != at.end() ? *it : at.front();
        } else {
            const auto it = std::find_if(at.rbegin(), at.rend(), [&](const doc::Pos& p) { return p < caret; });
            to = it != at.rend() ? *it : at.back();
        }
        s.selection = Selection::caret(*to);
    }
    return sel_result(s);
}

CmdResult resolve_comment(Session& s, const Json& args) {
    std::optional<std::uint32_t> id = comment_id_arg(args);
    if (!id) id = comment_at_caret(s);
    if (!id) return std::unexpected(CmdError::bad_params("`id` required"));
    const auto it = s.doc.comments.find(*id);
    if (it == s.doc.comments.end()) return std::unexpected(CmdError::bad_params("no such comment"));
    const auto value = args.is_object() ? args.find("value") : args.end();
    // A `value` that is missing or not a boolean toggles the flag. Replies keep their own flags.
    it->second.resolved = value != args.end() && value->is_boolean() ? value->get<bool>() : !it->second.resolved;
    return sel_result(s);
}

CmdResult list_comments(Session& s, const Json&) {
    Json out = Json::array();
    for (const auto& [id, anchor] : comment_list(s.doc)) {
        // `comment_list` also reports start markers that have no record; these are left out, while
        // an id marked twice appears twice.
        const auto it = s.doc.comments.find(id);
        if (it == s.doc.comments.end()) continue;
        const doc::Comment& c = it->second;
        out.push_back(Json{
            {"anchor", anchor ? pos_json(*anchor) : Json(nullptr)},
            {"author", c.author},
            {"date", c.date},
            {"id", id},
            {"parent", c.parent ? Json(*c.parent) : Json(nullptr)},
            {"resolved", c.resolved},
            {"text", s.doc.story_text(doc::StoryRef::Part(c.part), false)},
        });
    }
    return out;
}

}  // namespace quirewell::engine::cmd::review
