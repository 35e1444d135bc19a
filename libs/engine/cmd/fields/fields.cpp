/*
 * Finds the fields of a story or a selection, and locks, recodes, unlinks or steps through them.
 * The search gives snapshots that carry a position and copies of the field's data; the commands go
 * back to the document through that position. A snapshot therefore holds only as long as no text
 * before it is inserted or removed. Changing a flag or an instruction keeps the text length, so
 * those commands may walk the fields in order, while unlinking has to go from the last position to
 * the first.
 */
#include "engine/cmd/fields/fields.hpp"

#include <algorithm>
#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/fields.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/references/update.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p_internal.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "layout/fields.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::fields {
namespace {

namespace obj = doc::para::obj;

constexpr std::size_t kMark = 3;  // bytes of a U+FFFC placeholder
// In bytes of the trimmed instruction; exactly 4096 is still accepted.
constexpr std::size_t kMaxCode = 4096;

CmdError no_field() { return CmdError::plain("there is no field in the selection"); }

// Expects the position of a placeholder; the offset simply moves past its three bytes.
doc::Pos behind(const doc::Pos& p) { return doc::Pos{p.story, p.path, p.off + kMark}; }

// Where the field ends: behind its field-end mark, or behind the placeholder of a simple field.
doc::Pos field_end(const FieldAt& f) { return behind(f.end ? *f.end : f.pos); }

// Compares the paragraph only; the offset is left to the caller.
bool same_place(const doc::Pos& a, const doc::Pos& b) { return a.story == b.story && a.path == b.path; }

// Changes the lock flag and the instruction of the simple field or field-start mark at the
// field's position; its paragraph takes a new change stamp.
std::expected<void, CmdError> edit_field(Session& s, const FieldAt& f,
                                         const std::function<void(bool& locked, std::string& instr)>& change) {
    auto p = s.doc.para_mut(f.pos.story, f.pos.path);
    if (!p) return std::unexpected(CmdError::from(p.error()));
    if (doc::para::InlineObject* o = (*p)->object_at_mut(static_cast<std::size_t>(f.pos.off))) {
        // A complex field keeps its lock flag and instruction on its start mark, so the field's
        // start position serves both kinds.
        if (auto* simple = o->as<obj::Field>()) change(simple->locked, simple->instr);
        if (auto* start = o->as<obj::FieldStart>()) change(start->locked, start->instr);
    }
    (*p)->touch();
    return {};
}

}  // namespace

namespace detail {

// By start position; fields that start at one position keep their order.
void sort_by_start(std::vector<FieldAt>& fields) {
    std::stable_sort(fields.begin(), fields.end(), [](const FieldAt& a, const FieldAt& b) { return a.pos < b.pos; });
}

// The last position first; edits at one position keep their order.
void sort_for_unlink(std::vector<std::pair<doc::Pos, std::string>>& edits) {
    std::stable_sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
}

}  // namespace detail

Json FieldAt::json() const {
    return Json{
        {"code", code}, {"instr", instr}, {"locked", locked}, {"pos", pos_json(pos)}, {"range", end.has_value()}};
}

std::vector<FieldAt> story_fields(const doc::Document& doc, doc::StoryRef story) {
    std::vector<FieldAt> out;
    for (const doc::Path& path : doc.para_paths(story)) {
        const doc::para::Paragraph* p = doc.para(story, path);
        if (!p) continue;
        // The offsets and the objects run in parallel: the k-th offset is where the k-th object
        // stands in the text.
        const std::vector<std::size_t> offsets = p->object_offsets();
        for (std::size_t k = 0; k < offsets.size() && k < p->objects.size(); ++k)
            if (const auto* f = p->objects[k].as<obj::Field>())
                out.push_back(FieldAt{doc::Pos{story, path, offsets[k]}, std::nullopt, f->instr, f->locked, f->code});
    }
    for (doc::fields::FieldRange& r : doc.field_ranges(story))
        out.push_back(FieldAt{r.start, r.end, r.instr, r.locked, false});
    // The simple fields were collected before the complex ones, so the two groups have to be
    // merged by position. The caret search and the jumps rely on this order.
    detail::sort_by_start(out);
    return out;
}

// Tries three things in turn and stops at the first that finds a field. The last one walks
// backward, so the field opened latest wins: with an outer field from 0 to 20 and an inner one
// from 6 to 12, a caret at 9 gives the inner field, and one at 15 the outer, because the inner one
// has ended.
std::vector<FieldAt> selected(const Session& s) {
    const auto [start, end] = s.selection.ordered();
    std::vector<FieldAt> all = story_fields(s.doc, start.story);
    std::vector<FieldAt> out;
    // The range is half open: a field that starts right at the selection's end is not included. A
    // selection in which no field starts falls through to the caret rules, applied at its start.
    if (start != end) {
        for (const FieldAt& f : all)
            if (f.pos >= start && f.pos < end) out.push_back(f);
        if (!out.empty()) return out;
    }
    // At the caret: a simple field at it, then one directly before it.
    for (const std::uint64_t off : {start.off, start.off >= kMark ? start.off - kMark : ~std::uint64_t{0}}) {
        // With the caret at 5 this looks for a simple field at 5, then for one at 2, whose
        // placeholder ends at 5. Below offset 3 nothing can end at the caret, and the largest
        // offset stands in as one that matches no field.
        for (const FieldAt& f : all)
            if (!f.end && same_place(f.pos, start) && f.pos.off == off) return {f};
    }
    // The innermost complex field around the caret: the latest one that opened before it.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->end && it->pos < start && *it->end >= start) return {*it};
    return {};
}

// Reads the field again from the document instead of trusting the snapshot, so a complex field or
// a position without a simple field gives an empty text.
std::string shown_text(Session& s, const FieldAt& field) {
    const doc::para::Paragraph* p = s.doc.para(field.pos.story, field.pos.path);
    const doc::para::InlineObject* o = p ? p->object_at(static_cast<std::size_t>(field.pos.off)) : nullptr;
    const obj::Field* f = o ? o->as<obj::Field>() : nullptr;
    if (!f) return {};
    layout::FieldCtx ctx;
    // Stays 1 when there is no layout or the field's page cannot be found.
    std::uint32_t page = 1;
    if (auto laid = s.layout()) {
        const std::size_t count = std::min<std::size_t>(laid->pages.size(), std::numeric_limits<std::uint32_t>::max());
        ctx.page_count = ctx.section_pages = static_cast<std::uint32_t>(count);
        // The service gives an index into the laid-out pages, which is checked against the count;
        // the field shows the number that page carries, which need not be index plus one.
        if (s.services.layout.caret_on)
            if (auto box = s.services.layout.caret_on(*laid, field.pos, s.caret_page); box && box->page < count)
                page = laid->pages[box->page].number;
    }
    ctx.page = page;
    ctx.title = s.doc.core.title;
    ctx.author = s.doc.core.creator;
    if (s.path) {
        const std::string_view path = *s.path;
        const std::size_t slash = path.find_last_of('/');
        // Keeps what follows the last slash, or the whole path without one, and sanitizes it
        // because a file name need not be valid UTF-8.
        ctx.file_name = base::utf8::sanitize(slash == std::string_view::npos ? path : path.substr(slash + 1));
    }
    return layout::field_text_on(f->instr, f->result, ctx, page).first;
}

// The count in the answer covers every selected field, including those that already had the wanted
// state.
CmdResult set_locked(Session& s, bool locked) {
    const std::vector<FieldAt> fields = selected(s);
    if (fields.empty()) return std::unexpected(no_field());
    for (const FieldAt& f : fields)
        QW_TRY(edit_field(s, f, [&](bool& is_locked, std::string&) { is_locked = locked; }));
    return Json{{"fields", fields.size()}, {"locked", locked}};
}

namespace {

// The simple fields among the fields (those without an end mark), in their order.
std::vector<FieldAt> simple_fields(std::vector<FieldAt> fields) {
    std::erase_if(fields, [](const FieldAt& f) { return f.end.has_value(); });
    return fields;
}

// Sets (or inverts, without `to`) the show-code flag of the selected simple fields; gives how
// many changed.
std::expected<std::size_t, CmdError> set_code_shown(Session& s, std::optional<bool> to) {
    std::size_t changed = 0;
    for (const FieldAt& f : simple_fields(selected(s))) {
        // A field already in the wanted state is passed over, so its paragraph gets no new change
        // stamp.
        if (to && f.code == *to) continue;
        auto p = s.doc.para_mut(f.pos.story, f.pos.path);
        if (!p) return std::unexpected(CmdError::from(p.error()));
        if (doc::para::InlineObject* o = (*p)->object_at_mut(static_cast<std::size_t>(f.pos.off)))
            if (auto* simple = o->as<obj::Field>()) {
                // Without a target each field flips on its own, so a mixed selection stays mixed.
                simple->code = to ? *to : !simple->code;
                ++changed;
            }
        (*p)->touch();
    }
    return changed;
}

}  // namespace

CmdResult toggle_code(Session& s) {
    // Complex fields have no show-code flag; a selection with only those is reported as having no
    // field.
    if (simple_fields(selected(s)).empty()) return std::unexpected(no_field());
    const auto changed = QW_TRY(set_code_shown(s, std::nullopt));
    return Json{{"fields", changed}};
}

std::expected<void, CmdError> show_results(Session& s) {
    QW_TRY(set_code_shown(s, false));
    return {};
}

CmdResult unlink(Session& s) {
    const std::vector<FieldAt> fields = selected(s);
    if (fields.empty()) return std::unexpected(no_field());
    // Every field is checked before the first edit, so a refusal leaves the document untouched.
    for (const FieldAt& f : fields) QW_TRY(controls::check_edit(s, f.pos, field_end(f)));
    // (where a mark or simple field stands, the text that replaces it)
    std::vector<std::pair<doc::Pos, std::string>> edits;
    // The texts are worked out before anything is removed, since they depend on the fields and the
    // layout as they are now. A complex field loses just its two marks and what stands between
    // them stays; a simple field is replaced by its text.
    for (const FieldAt& f : fields) {
        if (f.end) {
            edits.emplace_back(*f.end, std::string());
            edits.emplace_back(f.pos, std::string());
        } else {
            edits.emplace_back(f.pos, shown_text(s, f));
        }
    }
    // The last position first, so that the earlier ones stay where they are.
    detail::sort_for_unlink(edits);
    // Sorting has put equal positions next to each other. One position must be edited once, as a
    // second edit would hit whatever moved up into its place.
    edits.erase(
        std::unique(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        edits.end());
    // With placeholders at 4 and 10, removing the one at 4 first would shift the other to 7 and
    // make its stored position wrong.
    for (const auto& [at, text] : edits) {
        auto p = s.doc.para_mut(at.story, at.path);
        if (!p) return std::unexpected(CmdError::from(p.error()));
        doc::para::Paragraph& para = **p;
        const auto off = static_cast<std::size_t>(at.off);
        if (!para.object_at(off)) continue;
        // Read before the deletion, so that the replacement text takes the formatting of the
        // placeholder it stands for.
        const doc::props::CharProps props = off < para.text.size() ? para.props_at(off + 1) : *para.mark;
        auto del = para.delete_(off, off + kMark);
        if (!del) return std::unexpected(CmdError::from(del.error()));
        if (!text.empty()) {
            auto ins = para.insert_text(off, text, props);
            if (!ins) return std::unexpected(CmdError::from(ins.error()));
        }
    }
    // The text may have become shorter, which can leave the selection beyond its end.
    s.clamp_selection();
    return Json{{"fields", fields.size()}};
}

CmdResult set_code(Session& s, const Json& args) {
    // Trimmed before the tests, so an instruction of white space alone counts as empty. U+FFFC is
    // refused because in paragraph text it stands for an object.
    const std::string_view code = base::trim_white_space(QW_TRY(p::req_str(args, "code")));
    if (code.empty() || code.size() > kMaxCode || code.find("\xEF\xBF\xBC") != std::string_view::npos)
        return std::unexpected(CmdError::bad_params("bad field code"));
    const std::vector<FieldAt> fields = selected(s);
    if (fields.empty()) return std::unexpected(no_field());
    QW_TRY(edit_field(s, fields.front(), [&](bool&, std::string& instr) { instr = code; }));
    // Comes after the new instruction is stored, so that the update works from it.
    QW_TRY(references::update_fields(s));
    return Json{{"instr", code}};
}

// The selection set here is also the starting point of the next jump. With fields at 4 and 10, a
// caret at 4 selects the first field, the next call the second, and the one after that wraps round
// to 4.
CmdResult go(Session& s, bool forward) {
    const auto [start, end] = s.selection.ordered();
    const std::vector<FieldAt> all = story_fields(s.doc, start.story);
    if (all.empty()) return std::unexpected(CmdError::plain("the document has no fields"));
    const FieldAt* target = nullptr;
    if (forward) {
        const bool collapsed = start == end;
        for (const FieldAt& f : all)
            if (collapsed ? f.pos >= start : f.pos > start) {
                target = &f;
                break;
            }
        if (!target) target = &all.front();
    } else {
        // Walks backward and takes the first field that starts strictly before the selection, so
        // the field selected now is not found again.
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->pos < start) {
                target = &*it;
                break;
            }
        if (!target) target = &all.back();
    }
    // Covers the whole field, for a complex one through its end mark. Jumps compare start
    // positions only, so a field nested in the selected one is still reached next.
    s.selection = Selection{target->pos, field_end(*target)};
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::fields
