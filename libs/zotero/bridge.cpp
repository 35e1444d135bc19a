// The bridge's document operations: field ids, insertion, conversion between the text and
// notes, placeholders, result text and the bibliography style.
#include "zotero/bridge.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/session.hpp"
#include "zotero/rich.hpp"

namespace quirewell::zotero::bridge {
namespace {

namespace obj = doc::para::obj;

constexpr const char* kBridgeLog = "quirewell_zotero::bridge";
constexpr std::string_view kPlaceholderAddress = "https://www.zotero.org/?";

// The body, an id without a part and parts of other kinds all give false. With `want` set, the
// part must be of just that kind.
bool is_note(const doc::Document& d, doc::StoryRef story, std::optional<doc::PartKind> want = std::nullopt) {
    if (story.is_body()) return false;
    auto it = d.parts.find(story.id);
    if (it == d.parts.end()) return false;
    const auto kind = it->second.kind;
    if (want) return kind == *want;
    return kind == doc::PartKind::footnote || kind == doc::PartKind::endnote;
}

std::string doc_error(const doc::DocError& e) { return e.message(); }

// The formatting a new field takes at `at`: the text just before it, else the first run,
// else the paragraph mark; a note reference's character style is left out.
doc::props::CharProps field_props(const doc::Document& d, const doc::Pos& at) {
    doc::props::CharProps props;
    if (const auto* p = d.para(at.story, at.path)) {
        const doc::props::CharProps* found = nullptr;
        std::size_t off = 0;
        for (const auto& run : p->runs) {
            const std::size_t start = off, end = off + run.len;
            off = end;
            if (run.len == 0) continue;
            // The start is exclusive and the end inclusive, so on a border the run to the left
            // wins: with runs 0-5 and 5-9, offset 5 takes the first and offset 6 the second.
            // Offset 0 has nothing before it and takes the first run that isn't empty.
            if (at.off == 0 || (start < at.off && at.off <= end)) {
                found = &run.props.get();
                break;
            }
        }
        props = found ? *found : p->mark.get();
    }
    // Matches ids such as "FootnoteReference". Without this a field put right after a note's mark
    // would take on the look of the mark.
    if (props.style && props.style->size() >= 9 && props.style->ends_with("Reference")) props.style.reset();
    return props;
}

// The formatting of the run that holds a field's start mark.
doc::props::CharProps start_props(const doc::Document& d, const doc::Pos& at) {
    const auto* p = d.para(at.story, at.path);
    if (!p) return {};
    std::size_t off = 0;
    for (const auto& run : p->runs) {
        off += run.len;
        // Strictly greater, so on a border the run to the right wins, the reverse of field_props:
        // with runs of 5 and 4, offset 5 gives the second run, the one whose first character is
        // the start mark.
        if (off > at.off) return run.props.get();
    }
    return p->mark.get();
}

// A string id is used without JSON quotes, while other values take their JSON form: "ab" gives ab
// and 42 gives 42.
std::string placeholder_text(const Json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

bool matches_placeholder(const std::optional<std::string>& link, std::string_view address) {
    if (!link || !link->starts_with(address)) return false;
    // The address must end here or go on with '&'. Otherwise the address for id 1 would also match
    // the link of id 12. The index is in range because the link starts with the address and is
    // longer.
    return link->size() == address.size() || (*link)[address.size()] == '&';
}

}  // namespace

// Must run before the document is changed. While undo_taken stays set, further calls do nothing,
// so a series of field edits shares one checkpoint.
void Bridge::take_undo(Session& s) {
    if (undo_taken) return;
    s.checkpoint("Zotero");
    undo_taken = true;
}

// Closes an edit of the document. Clamping comes last because both the edit and ensure_nonempty
// can change the text that the selection points into.
void Bridge::end_edit(Session& s) {
    s.doc.ensure_nonempty();
    ++s.edit_generation;
    s.dirty = true;
    s.clamp_selection();
}

std::vector<ZField> Bridge::fields(Session& s) {
    auto list = fields::list(s.doc);
    // Ids belong to fields by position: field_ids[i] names list[i]. When the counts differ that
    // pairing is lost, so every field gets a new id. The counter only goes up, so a dropped id is
    // not handed to another field.
    if (list.size() != field_ids.size()) {
        field_ids.clear();
        for (std::size_t i = 0; i < list.size(); ++i) field_ids.push_back(++last_field_id);
    }
    return list;
}

// Looks the id up after fields() has brought the ids into step, so an id dropped by a renumbering
// ends in the error below.
Result<std::pair<std::size_t, ZField>> Bridge::field(Session& s, std::uint64_t id) {
    auto list = fields(s);
    for (std::size_t i = 0; i < field_ids.size() && i < list.size(); ++i)
        if (field_ids[i] == id) return std::pair{i, std::move(list[i])};
    return std::unexpected(fmt::format("no field with id {}", id));
}

// Gives a just inserted field its id while the others keep theirs. With ids {4, 7}, a last id of 7
// and a new field at index 1, the result is {4, 8, 7}. If the list isn't exactly one longer than
// the ids, all are renumbered and the new id is put in its place. `index` must lie within `list`.
std::uint64_t Bridge::adopt(const std::vector<ZField>& list, std::size_t index) {
    const std::uint64_t id = ++last_field_id;
    if (list.size() == field_ids.size() + 1) {
        field_ids.insert(field_ids.begin() + static_cast<std::ptrdiff_t>(index), id);
    } else {
        field_ids.clear();
        for (std::size_t i = 0; i < list.size(); ++i) field_ids.push_back(++last_field_id);
        field_ids[index] = id;
    }
    return id;
}

// Returns the place where the text was taken out and leaves the caret there. With nothing
// selected, the document stays as it is.
Result<doc::Pos> delete_selection(Session& s) {
    auto [a, b] = s.selection.ordered();
    doc::Pos at = a;
    if (a != b) {
        auto r = s.doc.delete_range(a, b);
        if (!r) return std::unexpected(doc_error(r.error()));
        at = *r;
    }
    s.selection = engine::Selection::caret(at);
    return at;
}

// Builds a field at the selection as a start mark, content and an end mark, then finds it again by
// its start and gives it an id. Without `content` the text is "{Citation}". A note_type of 1 or 2
// first makes a footnote or endnote, but only from the body; inside a note the field goes in at
// the caret.
Result<std::pair<std::uint64_t, ZField>> Bridge::insert_field(Session& s, std::int64_t note_type,
                                                              const doc::edit::Fragment* content) {
    const doc::Pos first = s.selection.ordered().first;
    if (!first.story.is_body() && !is_note(s.doc, first.story))
        return std::unexpected(std::string("a citation can't go here (only in the text, a footnote or an endnote)"));
    if (s.selection.is_caret()) s.selection = engine::Selection::caret(s.doc.past_field_ends(s.selection.focus));
    (void)fields(s);
    take_undo(s);
    if ((note_type == 1 || note_type == 2) && s.selection.focus.story.is_body()) {
        s.join_previous = true;
        // The command has to leave the selection where the field belongs, since the steps below
        // insert there.
        auto r = s.run(note_type == 1 ? "references.footnote" : "references.endnote", Json::object());
        if (!r) return std::unexpected(r.error().message());
    }
    auto at = delete_selection(s);
    if (!at) return std::unexpected(at.error());
    const doc::Pos p = *at;
    // Read after the deletion and before the start mark goes in, so the formatting comes from the
    // text that stays around the field.
    const auto props = field_props(s.doc, p);
    auto after_start = s.doc.insert_object(p, obj::FieldStart{std::string(fields::stored_code("")), false}, props);
    if (!after_start) return std::unexpected(doc_error(after_start.error()));
    auto after_content =
        content ? s.doc.insert_fragment(*after_start, *content) : s.doc.insert_text(*after_start, "{Citation}", props);
    if (!after_content) return std::unexpected(doc_error(after_content.error()));
    auto after_end = s.doc.insert_object(*after_content, obj::FieldEnd{}, props);
    if (!after_end) return std::unexpected(doc_error(after_end.error()));
    s.selection = engine::Selection::caret(*after_end);
    end_edit(s);
    // Calls fields::list and not fields(): the list is now one longer than field_ids, and fields()
    // would answer that by renumbering every field before adopt() can slot in the new one.
    auto list = fields::list(s.doc);
    auto it = std::find_if(list.begin(), list.end(), [&](const ZField& f) { return f.start == p; });
    if (it == list.end()) return std::unexpected(std::string("the new field was not found"));
    const auto index = static_cast<std::size_t>(it - list.begin());
    const std::uint64_t id = adopt(list, index);
    return std::pair{id, list[index]};
}

// Looks through the paragraphs of the body for the reference to this note and gives the position
// just before its mark, or nothing if there is none.
std::optional<doc::Pos> note_ref_pos(const Session& s, std::uint32_t note) {
    std::vector<doc::Path> paths;
    doc::Path prefix;
    doc::walk(s.doc.body, prefix, paths, 0);
    for (const auto& path : paths) {
        const auto* p = s.doc.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        for (std::size_t off : p->object_offsets()) {
            const auto* o = p->object_at(off);
            if (const auto* ref = o ? o->as<obj::NoteRef>() : nullptr; ref && ref->id == note)
                return doc::Pos{doc::StoryRef::Body(), path, off};
        }
    }
    return std::nullopt;
}

// Takes a note away, part and reference mark together, when its paragraphs hold only white space
// and marks. Returns the place in the body where the reference stood; nothing means that the note
// was kept or the story isn't a note with a reference.
std::optional<doc::Pos> remove_empty_note(Session& s, doc::StoryRef story) {
    if (story.is_body()) return std::nullopt;
    auto it = s.doc.parts.find(story.id);
    if (it == s.doc.parts.end()) return std::nullopt;
    for (const auto& shared : it->second.blocks) {
        const auto* p = shared->para();
        if (!p) continue;
        for (const auto& o : p->objects) {
            // Start and end marks and note references don't count as content. Any other object,
            // such as a picture, keeps the note.
            const bool mark = o.is<obj::FieldStart>() || o.is<obj::FieldEnd>() || o.is<obj::ControlStart>() ||
                              o.is<obj::ControlEnd>() || o.is<obj::NoteRef>() || o.is<obj::BookmarkStart>() ||
                              o.is<obj::BookmarkEnd>() || o.is<obj::CommentStart>() || o.is<obj::CommentEnd>() ||
                              o.is<obj::PermStart>() || o.is<obj::PermEnd>();
            if (!mark) return std::nullopt;
        }
        for (std::size_t i = 0; i < p->text.size();) {
            auto d = base::utf8::decode(p->text, i);
            // U+FFFC is the character that stands for an object in the text, and the objects were
            // judged above.
            if (d.cp != 0xFFFC && !base::is_white_space(d.cp)) return std::nullopt;
            // Steps at least one byte, so a decoded length of zero can't hold the loop in place.
            i += std::max<std::size_t>(d.len, 1);
        }
    }
    auto mark = note_ref_pos(s, story.id);
    if (!mark) return std::nullopt;
    doc::Pos end = *mark;
    // Offsets count UTF-8 bytes, and the object character U+FFFC takes three.
    end.off += 3;
    // The reference goes first and the part after it, so a failed deletion leaves no mark pointing
    // at an erased note.
    if (!s.doc.delete_range(*mark, end)) return std::nullopt;
    s.doc.parts.erase(story.id);
    s.selection = engine::Selection::caret(*mark);
    return mark;
}

// Moves a whole field, marks included, by copying it, deleting it and inserting the copy at the
// new place. A note_type of 1 means footnote, 2 endnote and any other value the running text.
Result<void> Bridge::convert_field(Session& s, std::uint64_t id, std::int64_t note_type) {
    auto found = field(s, id);
    if (!found) return std::unexpected(found.error());
    const ZField f = found->second;
    const doc::StoryRef story = f.start.story;
    const bool to_text = note_type != 1 && note_type != 2;
    const auto target = note_type == 1 ? doc::PartKind::footnote : doc::PartKind::endnote;
    // These three checks return success before an undo step is taken: the field is in the text
    // already, sits in a story that is neither body nor note, or is in the right kind of note.
    if (to_text && story.is_body()) return {};
    if (!story.is_body() && !is_note(s.doc, story)) return {};
    if (!to_text && is_note(s.doc, story, target)) return {};

    take_undo(s);
    const engine::Selection remembered = s.selection;
    const doc::Pos after = f.after();
    // The copy must come before the deletion, as it is then the only holder of the field.
    const doc::edit::Fragment piece = s.doc.copy_range(f.start, after);
    if (auto r = s.doc.delete_range(f.start, after); !r) return std::unexpected(doc_error(r.error()));

    doc::Pos p = f.start;
    if (!story.is_body()) {
        // A note left empty goes away and its field takes the place of the mark. A note with other
        // text stays, and the field goes right behind its mark: a mark at offset 10 gives 13.
        if (auto removed = remove_empty_note(s, story)) {
            p = *removed;
        } else if (auto mark = note_ref_pos(s, story.id)) {
            p = *mark;
            p.off += 3;
        } else {
            return std::unexpected(std::string("the note's reference mark was not found"));
        }
    }
    // The remembered selection may point past the changed text, so it is restored before end_edit
    // clamps it.
    auto give_back = [&] {
        s.selection = remembered;
        end_edit(s);
    };
    if (to_text) {
        auto r = s.doc.insert_fragment(p, piece);
        if (!r) return std::unexpected(doc_error(r.error()));
        give_back();
        return {};
    }
    s.selection = engine::Selection::caret(p);
    s.join_previous = true;
    auto made = s.run(target == doc::PartKind::footnote ? "references.footnote" : "references.endnote", Json::object());
    // With no new note to go into, the copy goes back in at p so that the citation isn't lost with
    // the deletion.
    if (!made) {
        (void)s.doc.insert_fragment(p, piece);
        give_back();
        return std::unexpected(made.error().message());
    }
    auto r = s.doc.insert_fragment(s.selection.focus, piece);
    // Runs before the result is checked, because the document has changed even when the insertion
    // failed.
    give_back();
    if (!r) return std::unexpected(doc_error(r.error()));
    return {};
}

// Turns each linked placeholder into a field that keeps the placeholder's text. The answer is
// three arrays in step with each other: field ids, field codes and note numbers, in the order of
// `ids`.
Result<Json> Bridge::convert_placeholders(Session& s, const std::vector<Json>& ids, std::int64_t note_type) {
    std::vector<std::uint64_t> made;
    for (const Json& id : ids) {
        const std::string address = std::string(kPlaceholderAddress) + placeholder_text(id);
        std::optional<std::pair<doc::Pos, doc::Pos>> range;
        std::vector<doc::StoryRef> stories{doc::StoryRef::Body()};
        for (const auto& [pid, part] : s.doc.parts) stories.push_back(doc::StoryRef::Part(pid));
        for (const auto& story : stories) {
            for (const auto& path : s.doc.para_paths(story)) {
                const auto* p = s.doc.para(story, path);
                if (!p) continue;
                std::size_t off = 0;
                std::optional<std::size_t> from;
                std::size_t to = 0;
                // Neighbouring runs with the same link form one range, as a change of formatting
                // can split a placeholder. Runs of 4 plain, 3 linked, 2 linked and 5 plain bytes
                // give 4 to 9. The first match wins, with the body searched before the parts.
                for (const auto& run : p->runs) {
                    const std::size_t start = off;
                    off += run.len;
                    if (matches_placeholder(run.props->link, address)) {
                        if (!from) from = start;
                        to = off;
                    } else if (from) {
                        break;
                    }
                }
                if (from) {
                    range = std::pair{doc::Pos{story, path, *from}, doc::Pos{story, path, to}};
                    break;
                }
            }
            if (range) break;
        }
        if (!range) return std::unexpected(fmt::format("placeholder {} was not found", placeholder_text(id)));
        take_undo(s);
        // The link is taken off the copy; otherwise the text inside the new field would still
        // match as a placeholder.
        doc::edit::Fragment text = s.doc.copy_range(range->first, range->second);
        for (auto& block : text.blocks)
            if (auto* p = block.para())
                (void)p->format(0, p->text.size(), [](doc::props::CharProps& c) { c.link.reset(); });
        auto at = s.doc.delete_range(range->first, range->second);
        if (!at) return std::unexpected(doc_error(at.error()));
        // insert_field works from the selection, so the caret is put where the placeholder was.
        s.selection = engine::Selection::caret(*at);
        auto inserted = insert_field(s, note_type, &text);
        if (!inserted) return std::unexpected(inserted.error());
        made.push_back(inserted->first);
    }
    // Codes and notes are read only after the loop, since each insertion can shift the index of
    // fields made earlier.
    const auto list = fields(s);
    Json out_ids = Json::array(), codes = Json::array(), notes = Json::array();
    for (std::uint64_t id : made) {
        out_ids.push_back(id);
        auto it = std::find(field_ids.begin(), field_ids.end(), id);
        const auto index = static_cast<std::size_t>(it - field_ids.begin());
        if (it != field_ids.end() && index < list.size()) {
            codes.push_back(list[index].code);
            notes.push_back(list[index].note);
        } else {
            // An id no longer on the list still gets an entry, which keeps the three arrays the
            // same length.
            codes.push_back("");
            notes.push_back(0);
        }
    }
    return Json::array({out_ids, codes, notes});
}

void ensure_bib_style(Session& s) {
    // A style the document already has is left as it is.
    if (s.doc.styles.get("Bibliography")) return;
    doc::styles::Style style;
    style.id = "Bibliography";
    style.name = "Bibliography";
    style.kind = doc::styles::StyleKind::paragraph;
    style.basedOn = "Normal";
    style.next = "Bibliography";
    s.doc.styles.upsert(std::move(style));
}

// Replaces what lies between the field's marks. The marks themselves stay, so the field keeps its
// place and its id.
Result<void> Bridge::set_text(Session& s, std::uint64_t id, const std::string& text, bool rich) {
    auto found = field(s, id);
    if (!found) return std::unexpected(found.error());
    const ZField f = found->second;
    take_undo(s);
    // Taken from the start mark, which survives the deletion, so the new text has its base
    // formatting even if the old content was empty.
    const auto base = start_props(s.doc, f.start);
    const doc::edit::Fragment content = rich::fragment(text, rich, base);
    auto at = s.doc.delete_range(f.content_start(), f.end);
    if (!at) return std::unexpected(doc_error(at.error()));
    auto end = s.doc.insert_fragment(*at, content);
    if (!end) return std::unexpected(doc_error(end.error()));
    // A code that starts with BIBL, in any case, is a bibliography. Every paragraph it touches
    // gets fresh properties with only the style set, which drops direct indents and spacing so
    // that the style's values show.
    if (f.code.size() >= 4 && base::ascii_iequal(std::string_view(f.code).substr(0, 4), "BIBL")) {
        ensure_bib_style(s);
        for (const auto& path : s.doc.paths_between(f.start, *end)) {
            auto p = s.doc.para_mut(f.start.story, path);
            if (!p) continue;
            doc::props::ParaProps only;
            only.style = "Bibliography";
            (*p)->props = only;
            (*p)->touch();
        }
    } else if (content.blocks.size() > 1) {
        QW_LOG_DEBUG(kBridgeLog, "Zotero citation text spans paragraphs");
    }
    end_edit(s);
    return {};
}

Result<void> set_bibliography_style(Session& s, std::int64_t first, std::int64_t body, std::int64_t line,
                                    std::int64_t entry, const wire::Call& call) {
    // Twenty twips make a point, so 720 gives 36. The clamp to 31680 either way bounds the result
    // at 1584 points.
    auto points = [](std::int64_t twips) {
        return static_cast<float>(std::clamp<std::int64_t>(twips, -31680, 31680)) / 20.0f;
    };
    std::optional<std::vector<doc::props::TabStop>> tabs;
    if (call.args.size() > 5 && call.args[5].is_array()) {
        std::vector<doc::props::TabStop> stops;
        std::size_t looked = 0;
        for (const auto& v : call.args[5]) {
            // Counts every element looked at, skipped ones too, so a huge array costs at most 64
            // steps.
            if (looked++ >= 64) break;
            if (!v.is_number_integer()) continue;
            // An unsigned value above INT64_MAX would turn negative in the conversion; it is held
            // at the maximum and then clamped by points().
            const std::int64_t t = v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                                       ? INT64_MAX
                                       : v.get<std::int64_t>();
            doc::props::TabStop stop;
            stop.pos = std::max(0.0f, points(t));
            stops.push_back(stop);
        }
        // Without a usable stop `tabs` stays unset, and the assignment below then clears the tabs
        // the style had.
        if (!stops.empty()) tabs = std::move(stops);
    }
    ensure_bib_style(s);
    auto* style = s.doc.styles.get_mut("Bibliography");
    if (!style) return std::unexpected(std::string("the bibliography style is missing"));
    style->para.indentFirst = points(first);
    style->para.indentLeft = points(body);
    // 240 stands for single spacing, so 480 gives 2.0. Zero or less means single, and 60 would be
    // 0.25 but is raised to 0.5.
    style->para.lineSpacing =
        doc::props::LineSpacing{doc::props::LineSpacing::Rule::multiple,
                                line <= 0 ? 1.0f : std::clamp(static_cast<float>(line) / 240.0f, 0.5f, 5.0f)};
    style->para.spaceBefore = 0.0f;
    // Space after an entry can't be negative, while the two indents above may be, as a hanging
    // first line needs.
    style->para.spaceAfter = std::max(0.0f, points(entry));
    style->para.tabs = std::move(tabs);
    return {};
}

}  // namespace quirewell::zotero::bridge
