/*
 * Inserts footnotes and endnotes, sets their numbering and placement, converts between the kinds,
 * and steps through and lists them. A note lives in two places joined by one id: a mark in the
 * main text and a part holding the note's own story; `note` creates the part, fills its story and
 * then puts the mark at the selection. Options are kept in the document settings and in each
 * section's own values. Arguments of the wrong type are treated as left out.
 */
#include "engine/cmd/references/notes.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/cmd/page/page_internal.hpp"
#include "engine/cmd/review/review_internal.hpp"
#include "engine/cmd_error_internal.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/control_char.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/keywords.hpp"
#include "doc/model/block.hpp"
#include "doc/model/block_list.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/cmd/insert/tracking.hpp"
#include "engine/cmd/references/numbers.hpp"
#include "engine/cmd/review/resolve.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::references {

namespace obj = doc::para::obj;

namespace {

using doc::section::NotePos;
using doc::section::NoteRestart;

using base::is_control;

// The custom mark: trimmed, control characters dropped, at most ten characters.
std::string custom_mark(const Json& args) {
    if (!args.is_object()) return {};
    auto it = args.find("mark");
    if (it == args.end() || !it->is_string()) return {};
    const std::string& raw = it->get_ref<const std::string&>();
    const std::string_view text = base::trim_white_space(raw);
    std::string out;
    std::size_t chars = 0;
    // The count covers kept characters, not bytes: a dropped control character uses up none of the
    // ten, and a character is copied whole with all its bytes.
    for (std::size_t i = 0; i < text.size() && chars < 10;) {
        const auto d = base::utf8::decode(text, i);
        if (!is_control(d.cp)) {
            out.append(text.substr(i, d.len));
            ++chars;
        }
        i += d.len;
    }
    return out;
}

// `is` is the type test to apply, such as &Json::is_string. The pointer returned points into
// `args` and lasts only as long as it does; null stands for an absent name and a wrong type alike.
const Json* member(const Json& args, const char* name, bool (Json::*is)() const noexcept) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(name);
    if (it == args.end() || !((*it).*is)()) return nullptr;
    return &*it;
}

std::string debug(const std::string& v) { return Json(v).dump(); }

// A keyword's index in the table is cast straight to the enum value, so the two have to stay in
// the same order.
std::optional<doc::NumFormat> num_format(std::string_view keyword) {
    for (std::size_t i = 0; i < doc::NumFormat::keywords.size(); ++i)
        if (doc::NumFormat::keywords[i] == keyword) return doc::NumFormat(static_cast<doc::NumFormat::Value>(i));
    return std::nullopt;
}

// Has three outcomes: an empty optional for a member left out, so the setting stays as it is, a
// format for a known keyword, and an error for an unknown one.
std::expected<std::optional<doc::NumFormat>, CmdError> format_member(const Json& args, const char* name) {
    const Json* v = member(args, name, &Json::is_string);
    if (!v) return std::nullopt;
    auto f = num_format(v->get<std::string>());
    if (!f) return std::unexpected(CmdError::bad_params("unknown number format " + debug(v->get<std::string>())));
    return f;
}

Json options_json(const doc::NoteOptions& o) {
    return Json{{"pos", doc::keyword(o.pos)},
                {"numFmt", o.format.ooxml()},
                {"numStart", o.start},
                {"numRestart", doc::keyword(o.restart)}};
}

}  // namespace

// Builds the note's paragraph, stores it as the story of a new part, then replaces the selection
// with the mark. The caret ends in the note, after its text.
CmdResult note(Session& s, const Json& args, NoteKindArg kind) {
    const bool foot = kind == NoteKindArg::footnote;
    // A note's text shows only under a mark in the main text: a mark in a header, a footer, a
    // text box, a comment or another note would keep its text off every page.
    if (!s.selection.focus.story.is_body() || !s.selection.anchor.story.is_body())
        return fail(foot ? "a footnote goes in the main text" : "an endnote goes in the main text");
    std::string text;
    if (const Json* t = member(args, "text", &Json::is_string)) text = t->get<std::string>();
    const std::string mark = custom_mark(args);

    doc::para::Paragraph p;
    p.props.mut().style = foot ? "FootnoteText" : "EndnoteText";
    // The part comes first because the mark needs its id, which also names the story set below.
    const std::uint32_t id =
        QW_TRY(doc_ok(s.doc.try_add_part(foot ? doc::PartKind::footnote : doc::PartKind::endnote, {})));
    obj::NoteRef ref;
    ref.kind = foot ? doc::para::NoteKind::footnote : doc::para::NoteKind::endnote;
    ref.id = id;
    ref.custom = mark;
    // While changes are tracked the reference and the note's first text are an insertion:
    // unmarked, the note would go in as accepted text that no reviewer sees or can reject.
    doc::props::CharProps ref_props;
    ref_props.style = foot ? "FootnoteReference" : "EndnoteReference";
    ref_props = insert::tracked(s, std::move(ref_props));
    const doc::props::CharProps text_props = insert::tracked(s, {});
    // The same mark goes in twice: here at the head of the note's own paragraph and later in the
    // main text. A space parts it from the text, so `Sea` is stored as mark, space, `Sea`.
    QW_TRY(doc_ok(p.insert_object(0, ref, ref_props)));
    QW_TRY(doc_ok(p.insert_text(p.text.size(), " " + text, text_props)));
    // The paragraph's end is tracked as well, so that it belongs to the same insertion as the
    // text.
    if (text_props.ins) p.mark.mut().ins = text_props.ins;
    const doc::StoryRef story = doc::StoryRef::Part(id);
    QW_TRY(doc_ok(s.doc.set_story(story, doc::Blocks{doc::Block(std::move(p))})));
    // Deleting the selection gives the place for the mark, as positions inside the removed text no
    // longer hold.
    const doc::Pos at = QW_TRY(delete_selection(s));
    QW_TRY(doc_ok(s.doc.insert_object(at, ref, ref_props)));
    s.selection = Selection::caret(s.doc.end_of(story));
    return Json{{"id", id}};
}

CmdResult footnote(Session& s, const Json& args) { return note(s, args, NoteKindArg::footnote); }
CmdResult endnote(Session& s, const Json& args) { return note(s, args, NoteKindArg::endnote); }

// Checks all arguments before the first write, so a bad one returns an error with every option as
// it was. Without arguments it changes nothing and reports the options in force.
CmdResult note_options(Session& s, const Json& args) {
    const auto foot_format = QW_TRY(format_member(args, "footnoteFormat"));
    const auto end_format = QW_TRY(format_member(args, "endnoteFormat"));

    bool endnotes = false;
    if (const Json* k = member(args, "kind", &Json::is_string)) {
        const std::string v = k->get<std::string>();
        if (v == "endnote")
            endnotes = true;
        else if (v != "footnote")
            return std::unexpected(CmdError::bad_params("unknown `kind` " + debug(v) + "; use footnote or endnote"));
    }
    std::optional<NotePos> pos;
    if (const Json* p = member(args, "pos", &Json::is_string)) {
        const std::string v = p->get<std::string>();
        // A known keyword isn't enough, since the two kinds take different places: `docEnd` fits
        // endnotes and is refused for footnotes.
        const auto read = doc::from_keyword<NotePos>(v);
        const bool fits = read && (endnotes ? (*read == NotePos::sectEnd || *read == NotePos::docEnd)
                                            : (*read == NotePos::pageBottom || *read == NotePos::beneathText));
        if (!fits)
            return std::unexpected(
                CmdError::bad_params("`pos` " + debug(v) + " doesn't apply here; use " +
                                     (endnotes ? "sectEnd or docEnd" : "pageBottom or beneathText")));
        pos = read;
    }
    std::optional<NoteRestart> restart;
    if (const Json* r = member(args, "numRestart", &Json::is_string)) {
        const std::string v = r->get<std::string>();
        restart = doc::from_keyword<NoteRestart>(v);
        if (!restart)
            return std::unexpected(
                CmdError::bad_params("unknown `numRestart` " + debug(v) + "; use continuous, eachSect or eachPage"));
        if (endnotes && *restart == NoteRestart::eachPage)
            return std::unexpected(CmdError::bad_params("endnotes can't start again on each page"));
    }
    const auto fmt = QW_TRY(format_member(args, "numFmt"));
    std::optional<std::uint32_t> start;
    if (const Json* n = member(args, "numStart", &Json::is_number)) {
        const float f = n->get<float>();
        // Rounded, then held to 1 to 32767: 2.6 gives 3, 0 gives 1 and 40000 gives 32767. An
        // infinite value leaves the start unset.
        if (std::isfinite(f)) start = static_cast<std::uint32_t>(std::clamp(std::round(f), 1.0f, 32767.0f));
    }
    bool section_scope = false;
    if (const Json* sc = member(args, "scope", &Json::is_string)) {
        const std::string v = sc->get<std::string>();
        if (v == "section")
            section_scope = true;
        else if (v != "document")
            return std::unexpected(CmdError::bad_params("unknown `scope` " + debug(v) + "; use document or section"));
    }

    if (pos || fmt || start || restart) {
        auto set = [&](doc::section::NoteProps& np) {
            if (pos) np.pos = pos;
            if (fmt) np.numFmt = fmt;
            if (start) np.numStart = start;
            if (restart) np.numRestart = restart;
        };
        if (section_scope) {
            page::with_sect(
                s, [&](doc::section::SectionProps& sect) { set(endnotes ? sect.endnotePr : sect.footnotePr); });
        } else {
            const auto sections = s.doc.sections();
            doc::section::NoteProps& np = endnotes ? s.doc.settings.endnotePr : s.doc.settings.footnotePr;
            if (pos) np.pos = pos;
            if (start) np.numStart = start;
            if (restart) np.numRestart = restart;
            // For the whole document the format has its own settings field, so it is not set
            // through `np` as it is for a section.
            if (fmt) (endnotes ? s.doc.settings.endnoteFormat : s.doc.settings.footnoteFormat) = *fmt;
            // Each section's own value is cleared for just the options given, so that it can't
            // override the new document value; its other options stay.
            for (const auto& [block, props] : sections) {
                doc::section::SectionProps& sect = s.doc.section_mut(block);
                doc::section::NoteProps& own = endnotes ? sect.endnotePr : sect.footnotePr;
                if (pos) own.pos.reset();
                if (fmt) own.numFmt.reset();
                if (start) own.numStart.reset();
                if (restart) own.numRestart.reset();
            }
        }
    }
    // Written after `numFmt`, so `footnoteFormat` wins when both set the document's footnote
    // format. These two leave section values alone.
    if (foot_format) s.doc.settings.footnoteFormat = *foot_format;
    if (end_format) s.doc.settings.endnoteFormat = *end_format;

    // Reports both kinds as they apply at the current section, whichever kind was changed.
    const doc::section::SectionProps here = page::sect(s);
    return Json{{"footnote", options_json(s.doc.note_options(here, false))},
                {"endnote", options_json(s.doc.note_options(here, true))},
                {"footnoteFormat", s.doc.settings.footnoteFormat.ooxml()},
                {"endnoteFormat", s.doc.settings.endnoteFormat.ooxml()}};
}

CmdResult convert_notes(Session& s, const Json& args) {
    const Json* to = member(args, "to", &Json::is_string);
    if (!to) return std::unexpected(CmdError::bad_params("`to` (string) is required"));
    const std::string v = to->get<std::string>();
    bool foot_to_end = false, end_to_foot = false;
    if (v == "endnote" || v == "endnotes")
        foot_to_end = true;
    else if (v == "footnote" || v == "footnotes")
        end_to_foot = true;
    else if (v == "swap")
        foot_to_end = end_to_foot = true;
    else
        return std::unexpected(CmdError::bad_params("unknown `to` " + debug(v) + "; use endnote, footnote or swap"));
    // `swap` passes both directions in one call; two calls in a row would turn the notes just
    // converted back again.
    return Json{{"converted", s.doc.convert_notes(foot_to_end, end_to_foot)}};
}

CmdResult next_footnote(Session& s, const Json&) {
    // Gathers the marks of footnotes and endnotes alike, in the order of the body's paragraphs.
    std::vector<doc::Pos> refs;
    for (const doc::Path& path : s.doc.para_paths(doc::StoryRef::Body()))
        if (const doc::para::Paragraph* p = s.doc.para(doc::StoryRef::Body(), path))
            for (const auto& placed : doc::para::placed_objects(*p))
                if (placed.object->is<obj::NoteRef>())
                    refs.push_back(doc::Pos{doc::StoryRef::Body(), path, placed.offset});
    if (refs.empty()) return sel_result(s);
    // The first mark is the target unless one lies strictly after the focus, so the search wraps
    // round at the end and a caret standing at a mark moves on to the next. A focus outside the
    // main text also goes to the first mark.
    doc::Pos target = refs.front();
    if (s.selection.focus.story == doc::StoryRef::Body())
        for (const doc::Pos& r : refs)
            if (r > s.selection.focus) {
                target = r;
                break;
            }
    s.selection = Selection::caret(target);
    return sel_result(s);
}

CmdResult list_notes(Session& s, const Json&) {
    Json out = Json::array();
    // A note whose mark was deleted, or whose tracked insertion was rejected, keeps its story
    // (undo brings the mark back to it) but is no note of the document: only the notes the
    // document shows are listed, by ascending id.
    for (const doc::StoryRef story : review::listed_stories(s.doc)) {
        if (story.is_body()) continue;
        const std::uint32_t id = story.id;
        const doc::Part& part = s.doc.parts.at(id);
        if (part.kind != doc::PartKind::footnote && part.kind != doc::PartKind::endnote) continue;
        out.push_back(Json{
            {"id", id}, {"kind", doc::keyword(part.kind)}, {"text", s.doc.story_text(doc::StoryRef::Part(id), false)}});
    }
    return out;
}

}  // namespace quirewell::engine::cmd::references
