/*
 * Finds text whose formatting resolves to hidden, in the body and in the document's parts, and
 * removes it on request. hidden_text gives the findings in document order; remove_hidden works
 * through them backwards and returns the notes whose references it took out, which
 * remove_orphaned_notes then drops if nothing else refers to them. unsupported_hidden reports what
 * this removal does not reach, inside opaque objects and through table styles. inspect_doc ties
 * them together: it records the findings first, then makes the removals asked for, then looks
 * again for what is left.
 */
#include "engine/cmd/tools/hidden_content.hpp"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/keywords.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph_internal.hpp"
#include "doc/model/table.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::tools {

namespace {

using doc::para::ObjectKind;
using doc::para::Paragraph;

// Stands in a paragraph's text for an inline object and takes three bytes, so ranges and offsets
// count it as three.
constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";
// Limits the lists of hidden text and of removed notes. The full number of findings is still given
// as hiddenCount, and "truncated" tells that the list was cut.
constexpr std::size_t kMaxReports = 1000;
constexpr std::size_t kMaxTableDepth = 32;

std::string story_name(const doc::Document& d, doc::StoryRef story) {
    if (story.is_body()) return "body";
    const auto it = d.parts.find(story.id);
    return it == d.parts.end() ? "unknown" : std::string(doc::keyword(it->second.kind));
}

// The stories in the finder's order: the body, then the parts by id.
std::vector<doc::StoryRef> inspected_stories(const doc::Document& d) {
    std::vector<doc::StoryRef> out{doc::StoryRef::Body()};
    for (const auto& [id, part] : d.parts) out.push_back(doc::StoryRef::Part(id));
    return out;
}

// Each placeholder of the text: its byte offset and its object (none past the object list).
std::vector<std::pair<std::size_t, const doc::para::InlineObject*>> placeholders(const Paragraph& p) {
    std::vector<std::pair<std::size_t, const doc::para::InlineObject*>> out;
    // Placeholders and objects are matched by order, so the number found so far is the index of
    // the next object. With three placeholders and two objects the third gets a null pointer,
    // which callers have to expect.
    for (std::size_t at = p.text.find(kPlaceholder); at != std::string::npos;
         at = p.text.find(kPlaceholder, at + kPlaceholder.size()))
        out.emplace_back(at, out.size() < p.objects.size() ? &p.objects[out.size()] : nullptr);
    return out;
}

// A placeholder without an object counts as a marker too, so a hidden range holding nothing else
// is not reported as text.
bool is_marker(const doc::para::InlineObject* o) { return !o || o->is_marker(); }
bool is_control_marker(const doc::para::InlineObject* o) {
    return o && (o->kind() == ObjectKind::controlStart || o->kind() == ObjectKind::controlEnd);
}

// Whether the bytes [start, end) are all marker placeholders.
bool only_markers(const Paragraph& p, std::size_t start, std::size_t end) {
    return doc::para::only_objects(p, start, end, is_marker);
}

// Asks for the resolved value, because text can be hidden by its style with nothing set on the run
// itself. Table styles are not considered here; tables_hiding_text reports those separately.
bool hidden_props(const doc::Document& d, const Paragraph& p, const doc::props::CharProps& props) {
    return d.styles.resolve_char_in(p.props->style, nullptr, props).hidden;
}

// Whether the paragraph can go with its mark: not the last of its container, no section break,
// no content-control start or end, and not standing between two tables.
bool removable_with_mark(const doc::Document& d, doc::StoryRef story, const doc::Path& path, const Paragraph& p) {
    const doc::Blocks* list = d.container(story, path);
    if (!list || path.empty()) return false;
    const std::size_t i = path.last();
    // The last block has to stay, and a section break would go with its paragraph. Past this test
    // a following block is sure to exist, which the last line relies on.
    if (i + 1 >= list->size() || p.section) return false;
    // A control's start and end belong together, and erasing the block would take one without
    // regard to the other.
    for (const auto& [at, o] : placeholders(p))
        if (is_control_marker(o)) return false;
    // With the paragraph gone, two tables on either side of it would stand directly against each
    // other.
    return i == 0 || (*list)[i - 1]->is_para() || (*list)[i + 1]->is_para();
}

// Looks at the style's base and at its conditional parts, such as header row and bands. Whether
// the table at hand uses such a part is not checked, so a style can be reported although no cell
// shows the effect.
bool style_hides_text(const doc::styles::TableStyleProps& st) {
    if (st.chr.hidden.value_or(false)) return true;
    for (const auto* c : {&st.parts.headerChr, &st.parts.bandChr, &st.parts.firstColChr, &st.parts.lastColChr,
                          &st.parts.totalChr, &st.parts.colBandChr})
        if ((*c)->hidden.value_or(false)) return true;
    return false;
}

}  // namespace

// Reports the tables of a block list whose style hides text, then goes into their cells for nested
// ones. The story is passed as a flag and an id; the id counts only when the flag is set.
void tables_hiding_text(const doc::Document& d, bool in_part, std::uint32_t part, const doc::Blocks& blocks,
                        std::size_t depth, std::vector<Json>& out) {
    // Bounds the recursion. The story's own tables are at depth 0, so 32 levels of nesting below
    // them are still read and deeper ones are skipped.
    if (depth > kMaxTableDepth) return;
    const doc::StoryRef story = in_part ? doc::StoryRef::Part(part) : doc::StoryRef::Body();
    for (const auto& block : blocks) {
        const doc::table::Table* t = block->table();
        if (!t) continue;
        if (t->props->style)
            if (auto st = d.styles.table_style(*t->props->style); st && style_hides_text(*st))
                out.push_back(Json{{"story", story_name(d, story)},
                                   {"object", "table"},
                                   {"style", *t->props->style},
                                   {"reason", "text hidden by a table style isn't inspected or removed"}});
        for (const auto& row : t->rows)
            for (const auto& cell : row.cells) tables_hiding_text(d, in_part, part, cell.blocks, depth + 1, out);
    }
}

namespace {

std::vector<Json> reports(const doc::Document& d, const std::vector<Hidden>& found) {
    std::vector<Json> out;
    for (std::size_t i = 0; i < found.size() && i < kMaxReports; ++i) out.push_back(found[i].report(d));
    return out;
}

// Removes the hidden text, last finding first; gives the note parts whose references went.
std::expected<std::vector<uint32_t>, CmdError> remove_hidden(doc::Document& d) {
    std::vector<uint32_t> notes;
    const std::vector<Hidden> found = hidden_text(d);
    // Going backwards keeps the remaining findings valid: removing bytes 10 to 15 does not move a
    // range at 2 to 5, and erasing block 7 does not renumber block 3. From the front, each removal
    // would shift the paths and offsets still to come.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const Paragraph* p = d.para(it->story, it->path);
        if (!p) continue;
        bool control = false;
        // The objects in the range are read before anything is deleted, since the note references
        // vanish with the text.
        for (const auto& [at, o] : placeholders(*p)) {
            if (at < it->start || at >= it->end || !o) continue;
            if (const auto* ref = o->as<doc::para::obj::NoteRef>()) notes.push_back(ref->id);
            control |= is_control_marker(o);
        }
        // When the paragraph may not go, its text is still deleted below and the empty paragraph
        // stays.
        if (it->whole && removable_with_mark(d, it->story, it->path, *p)) {
            auto list = d.container_mut(it->story, it->path);
            if (!list) return std::unexpected(CmdError::from(list.error()));
            (*list)->erase((*list)->begin() + it->path.last());
            continue;
        }
        if (it->start >= it->end) continue;
        // The other end of a content control can lie in another paragraph, which an edit of this
        // one alone does not reach. Such a range therefore goes through the document's
        // delete_range, the others through the paragraph's own deletion.
        if (control) {
            if (auto r =
                    d.delete_range(doc::Pos{it->story, it->path, it->start}, doc::Pos{it->story, it->path, it->end});
                !r)
                return std::unexpected(CmdError::from(r.error()));
        } else {
            auto para = d.para_mut(it->story, it->path);
            if (!para) return std::unexpected(CmdError::from(para.error()));
            if (auto r = (*para)->delete_(it->start, it->end); !r) return std::unexpected(CmdError::from(r.error()));
        }
    }
    return notes;
}

// Drops the notes whose references went and that nothing else refers to; their records.
Json remove_orphaned_notes(doc::Document& d, std::vector<uint32_t> notes) {
    Json out = Json::array();
    // A note may have been collected from several references; sorted and made unique, it gets one
    // record, in order of id.
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    std::set<uint32_t> referenced;
    // Gathers the notes still referred to from any story. A reference to a note from inside its
    // own story does not count: the mark at the start of a note's text would otherwise keep the
    // note alive for good.
    for (doc::StoryRef story : inspected_stories(d))
        for (const doc::Path& path : d.para_paths(story))
            if (const Paragraph* p = d.para(story, path))
                for (const auto& [at, o] : placeholders(*p))
                    if (const auto* ref = o ? o->as<doc::para::obj::NoteRef>() : nullptr)
                        if (story.is_body() || story.id != ref->id) referenced.insert(ref->id);
    for (uint32_t id : notes) {
        const auto it = d.parts.find(id);
        if (referenced.contains(id) || it == d.parts.end()) continue;
        // An id that names a part of another kind is passed over, so only footnotes and endnotes
        // are ever dropped here.
        if (it->second.kind != doc::PartKind::footnote && it->second.kind != doc::PartKind::endnote) continue;
        // A full list stops the records and not the removal.
        if (out.size() < kMaxReports) {
            std::string text = d.story_text(doc::StoryRef::Part(id), false);
            // After an erase the search goes on from the same offset, where the rest of the text
            // has moved up, so two placeholders in a row are both removed.
            for (std::size_t at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, at))
                text.erase(at, kPlaceholder.size());
            std::string_view trimmed = base::trim_white_space(text);
            std::size_t cut = 0;
            // Cuts the record to 1,000 characters. Stepping by decoded length keeps the cut on a
            // character boundary: 1,000 two-byte letters give 2,000 bytes.
            for (std::size_t n = 0; cut < trimmed.size() && n < 1000; ++n) cut += base::utf8::decode(trimmed, cut).len;
            out.push_back(Json{{"kind", std::string(doc::keyword(it->second.kind))},
                               {"part", id},
                               {"text", std::string(trimmed.substr(0, cut))}});
        }
        d.parts.erase(it);
    }
    return out;
}

}  // namespace

// The range is checked against the paragraph as it now is. One that does not fit or would split a
// character gives an empty text, and the record still names the story.
Json Hidden::report(const doc::Document& d) const {
    Json out{{"story", story_name(d, story)}};
    if (!story.is_body()) out["part"] = story.id;
    const Paragraph* p = d.para(story, path);
    std::string text;
    if (p && start <= end && end <= p->text.size() && p->is_boundary(start) && p->is_boundary(end))
        text = p->text.substr(start, end - start);
    out["text"] = std::move(text);
    return out;
}

// Gives one finding per stretch of hidden text, or a single one for the whole paragraph when its
// mark is hidden as well. Text hidden under a visible mark is reported by its ranges, so the
// paragraph itself survives a removal.
std::vector<Hidden> hidden_text(const doc::Document& d) {
    std::vector<Hidden> out;
    for (doc::StoryRef story : inspected_stories(d))
        for (const doc::Path& path : d.para_paths(story)) {
            const Paragraph* p = d.para(story, path);
            if (!p) continue;
            std::vector<std::pair<std::size_t, std::size_t>> ranges;
            // Stays true for a paragraph without text, so an empty paragraph with a hidden mark
            // counts as wholly hidden.
            bool all = true;
            std::size_t at = 0;
            for (const auto& run : p->runs) {
                // An empty run shows nothing, so a visible one must not make the paragraph count
                // as partly visible.
                if (run.len == 0) continue;
                const std::size_t from = at;
                at += run.len;
                if (!hidden_props(d, *p, *run.props)) {
                    all = false;
                    continue;
                }
                // Neighbouring hidden runs are joined. Runs of 5 and 3 hidden bytes, 4 visible and
                // 2 hidden give the ranges 0 to 8 and 12 to 14.
                if (!ranges.empty() && ranges.back().second == from)
                    ranges.back().second = at;
                else
                    ranges.emplace_back(from, at);
            }
            if (all && hidden_props(d, *p, *p->mark)) {
                // A paragraph that has to stay and holds nothing but markers is not reported, as
                // there is no text in it to take out; otherwise it would come up again after every
                // removal.
                if (removable_with_mark(d, story, path, *p) || !only_markers(*p, 0, p->text.size()))
                    out.push_back(Hidden{path, story, 0, p->text.size(), true});
                continue;
            }
            for (const auto& [from, to] : ranges)
                if (!only_markers(*p, from, to)) out.push_back(Hidden{path, story, from, to, false});
        }
    return out;
}

std::vector<Json> unsupported_hidden(const doc::Document& d) {
    std::vector<Json> out;
    for (doc::StoryRef story : inspected_stories(d)) {
        for (const doc::Path& path : d.para_paths(story)) {
            const Paragraph* p = d.para(story, path);
            if (!p) continue;
            for (const auto& [at, o] : placeholders(*p)) {
                const auto* opaque = o ? o->as<doc::para::obj::Opaque>() : nullptr;
                // A plain search of the object's XML for the name of the hidden-text property. It
                // tells that the object may hold hidden text, not where or how much.
                if (!opaque || opaque->xml.find("vanish") == std::string::npos) continue;
                // Finds the run that holds the placeholder, the first whose end lies beyond its
                // offset: with runs of 4 and 3 bytes, offset 4 belongs to the second. If no run
                // reaches that far, the paragraph mark's properties serve.
                const doc::props::CharProps* props = &*p->mark;
                std::size_t end = 0;
                for (const auto& run : p->runs) {
                    end += run.len;
                    if (end > at) {
                        props = &*run.props;
                        break;
                    }
                }
                // An object in a hidden run is left to hidden_text, which examines that run
                // itself.
                if (hidden_props(d, *p, *props)) continue;
                out.push_back(Json{{"story", story_name(d, story)},
                                   {"object", "opaque"},
                                   {"format", opaque->format},
                                   {"reason", "hidden text inside an object kept from the source file"}});
            }
        }
        if (const doc::Blocks* blocks = d.story_blocks(story))
            tables_hiding_text(d, !story.is_body(), story.id, *blocks, 0, out);
    }
    return out;
}

// Reports first and removes second, so "found" describes the document before the removals. The
// names in "remove" are handled in the order given, and one that is not known has no effect. If a
// step fails the command returns at once, and the removals made before it stand.
CmdResult inspect_doc(Session& s, const Json& args) {
    std::vector<std::string> removal;
    if (const Json* list = p::member(args, "remove"); list && list->is_array())
        for (const Json& e : *list)
            if (e.is_string()) removal.push_back(e.get<std::string>());

    const std::vector<Hidden> hidden = hidden_text(s.doc);
    // Counts body paragraphs that hold an inserted or deleted run, not single changes: three
    // changes in one paragraph add 1. Headers, notes and paragraph marks are not looked at.
    std::size_t revisions = 0;
    for (const doc::Path& path : s.doc.para_paths(doc::StoryRef::Body()))
        if (const Paragraph* p = s.doc.para(doc::StoryRef::Body(), path))
            revisions += std::any_of(p->runs.begin(), p->runs.end(), [](const auto& r) {
                return r.props->ins.has_value() || r.props->del.has_value();
            });
    std::size_t headers = 0;
    for (const auto& [id, part] : s.doc.parts)
        headers += part.kind == doc::PartKind::header || part.kind == doc::PartKind::footer;
    Json found{{"comments", s.doc.comments.size()},
               {"revisions", revisions},
               {"properties", !s.doc.core.creator.empty() || !s.doc.core.lastModifiedBy.empty()},
               {"hiddenText", !hidden.empty()},
               {"hiddenCount", hidden.size()},
               {"hidden", reports(s.doc, hidden)},
               {"truncated", hidden.size() > kMaxReports},
               {"unsupported", unsupported_hidden(s.doc)},
               {"headers", headers}};

    Json removed_notes = Json::array();
    for (const std::string& name : removal) {
        if (name == "headers") {
            QW_TRY(s.run("insert.removeHeader", Json::object()));
            QW_TRY(s.run("insert.removeFooter", Json::object()));
        } else if (name == "comments") {
            QW_TRY(s.run("review.deleteComment", Json{{"all", true}}));
        } else if (name == "revisions") {
            QW_TRY(s.run("review.acceptAll", Json::object()));
        } else if (name == "properties") {
            doc::CoreProps& core = s.doc.core;
            // The title is taken out before the record is reset and is the one property that
            // survives.
            std::string title = std::move(core.title);
            core = doc::CoreProps{};
            core.title = std::move(title);
        } else if (name == "hidden") {
            // Notes are dealt with after all hidden text is gone, because only then is it certain
            // which references remain.
            const auto notes = QW_TRY(remove_hidden(s.doc));
            if (!notes.empty())
                for (auto& record : remove_orphaned_notes(s.doc, notes))
                    if (removed_notes.size() < kMaxReports) removed_notes.push_back(std::move(record));
        }
    }
    // The removals may have taken away the blocks the selection pointed to.
    s.clamp_selection();
    Json residual = Json::array();
    // The document is searched afresh, so "residual" shows what the removal left. It stays empty
    // when hidden text was not among the names.
    if (std::find(removal.begin(), removal.end(), "hidden") != removal.end()) {
        for (auto& r : reports(s.doc, hidden_text(s.doc))) residual.push_back(std::move(r));
        for (auto& r : unsupported_hidden(s.doc)) residual.push_back(std::move(r));
    }
    return Json{{"found", std::move(found)},
                {"removed", removal},
                {"residual", std::move(residual)},
                {"removedNotes", std::move(removed_notes)}};
}

}  // namespace quirewell::engine::cmd::tools
