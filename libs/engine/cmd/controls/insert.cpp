// Content controls inserted at the selection: inline around or at the selection, or around
// whole paragraphs.
#include "engine/cmd/controls/insert.hpp"

#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/control/ranges.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/run_at.hpp"
#include "engine/cmd/controls/controls_internal.hpp"
#include "engine/cmd/controls/dates.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::controls {

using doc::control::ContentControl;
using doc::control::ControlKind;
using doc::control::ControlLock;
namespace obj = doc::para::obj;

namespace {

// Counted in characters kept, not in bytes or in characters read.
constexpr std::size_t kMaxCleanChars = 1024;
constexpr std::size_t kMaxItems = 1000;

// While changes are tracked, what an insertion puts in is a tracked insertion: unmarked, the
// control and its text would enter the document as accepted content no reviewer is shown.
void tracked(Session& s, doc::props::CharProps& props) {
    // The properties are usually copied from neighbouring text, which may carry a tracked
    // insertion of its own. It is dropped first, so that new content never joins that older
    // revision, even with tracking off.
    props.ins.reset();
    if (s.doc.settings.trackChanges) props.ins = new_revision(s, doc::RevisionKind::insert);
}

// Turns a document error into a command error, so that document calls can stand inside QW_TRY
// here.
std::expected<doc::Pos, CmdError> doc_step(std::expected<doc::Pos, doc::DocError>&& r) {
    if (!r) return std::unexpected(CmdError::from(r.error()));
    return *r;
}

// The properties of the text at the offset (the mark's at the paragraph's end), without the
// placeholder style.
doc::props::CharProps props_at_offset(const doc::para::Paragraph& p, std::size_t off) {
    doc::props::CharProps out = off >= p.text.size() ? *p.mark : doc::para::props_of_byte(p, off);
    if (out.style == "PlaceholderText") out.style.reset();
    return out;
}

// Zero-padded, so that parse_date can read the first ten bytes back: year 2024, month 3, day 5
// gives "2024-03-05T00:00:00Z".
std::string iso_full_date(const ParsedDate& d) {
    char iso[32];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT00:00:00Z", d.year, d.month, d.day);
    return iso;
}

// Puts the markers at the outer ends of the paragraphs, whatever offsets the selection had in
// them. The steps depend on their order: placeholder text, then end markers, then start markers,
// then the caret.
std::expected<void, CmdError> place_block(Session& s, ContentControl control, const doc::Pos& start,
                                          const doc::Pos& end) {
    control.block = true;
    // The control can span several paragraphs only when both paths differ in nothing but their
    // last index, that is, when they are siblings. If the selection ends at another level, such as
    // inside a table cell, only the first paragraph is wrapped.
    const bool same_list = start.path.size() == end.path.size() && start.path.with_last(0) == end.path.with_last(0);
    const doc::Path last = same_list ? end.path : start.path;
    const auto* first_para = s.doc.para(start.story, start.path);
    doc::props::CharProps base;
    if (first_para) {
        base = *first_para->mark;
        // The first run with text gives the markers their properties; the paragraph mark's serve
        // when there is none.
        for (const auto& run : first_para->runs)
            if (run.len > 0) {
                base = *run.props;
                break;
            }
        if (base.style == "PlaceholderText") base.style.reset();
    }
    tracked(s, base);
    std::optional<ContentControl> item;
    // A repeating section starts out with one item directly inside it, so two start markers and
    // two end markers go around the same paragraphs.
    if (control.kind == ControlKind::repeatingSection) {
        item.emplace(ControlKind(ControlKind::repeatingSectionItem));
        item->block = true;
        item->id = *control.id + 1;
    }
    const std::string placeholder = placeholder_text(control);
    // Only a single empty paragraph receives the placeholder; existing text becomes the control's
    // content as it is.
    if (last == start.path && first_para && first_para->text.empty() && !placeholder.empty()) {
        control.showingPlaceholder = true;
        QW_TRY(
            doc_step(s.doc.insert_text(doc::Pos{start.story, start.path, 0}, placeholder, placeholder_props(s, base))));
    }
    // Looked up after the placeholder went in, so that the size below includes it and the end
    // marker lands behind it.
    const auto* last_para = s.doc.para(start.story, last);
    if (!last_para) return std::unexpected(CmdError::plain("no paragraph at the selection"));
    std::size_t at = last_para->text.size();
    doc::props::CharProps end_props = last_para->props_at(at);
    tracked(s, end_props);
    const int ends = item ? 2 : 1;
    // The ends go in before the starts because both may be in one paragraph, and a start marker
    // placed first would shift the end offset. Around "abc" the end marker goes in at 3, and the
    // start marker at 0 then moves it to 6.
    for (int i = 0; i < ends; ++i) {
        QW_TRY(doc_step(s.doc.insert_object(doc::Pos{start.story, last, at}, obj::ControlEnd{}, end_props)));
        at += 3;
    }
    // The section's start marker comes first and the item's follows at 3, which nests the item
    // inside the section. The caret ends up behind both, at 6, or at 3 for a control without an
    // item.
    std::size_t off = 0;
    QW_TRY(doc_step(
        s.doc.insert_object(doc::Pos{start.story, start.path, off}, obj::ControlStart{std::move(control)}, base)));
    off += 3;
    if (item) {
        QW_TRY(doc_step(
            s.doc.insert_object(doc::Pos{start.story, start.path, off}, obj::ControlStart{std::move(*item)}, base)));
        off += 3;
    }
    s.selection = Selection::caret(doc::Pos{start.story, start.path, off});
    return {};
}

// Builds the control from the arguments, then takes one of three ways: block markers around whole
// paragraphs, inline markers around the selected text, or a control with new content in place of
// the selection. The control is moved into its start marker, so its settings and its placeholder
// flag must be complete before that insertion.
CmdResult insert(Session& s, const Json& args, ControlKind kind) {
    ContentControl control(kind);
    control.id = new_id(s.doc);
    if (const auto t = p::str(args, "title")) control.title = clean_text(*t);
    if (const auto t = p::str(args, "tag")) control.tag = clean_text(*t);
    bool checked = false;
    std::optional<ParsedDate> date;
    switch (kind.type()) {
    case ControlKind::Type::text:
        // Single-line, which makes refuses_paragraph turn down a paragraph break in it.
        control.kind.as<ControlKind::Text>()->multiLine = false;
        break;
    case ControlKind::Type::gallery:
        *control.kind.as<ControlKind::Gallery>() = {true, "Quick Parts", "General", false};
        break;
    case ControlKind::Type::checkBox:
        if (args.is_object())
            if (auto it = args.find("checked"); it != args.end() && it->is_boolean()) checked = it->get<bool>();
        control.kind.as<ControlKind::CheckBox>()->checked = checked;
        break;
    case ControlKind::Type::comboBox:
    case ControlKind::Type::dropDown:
        // Without an "items" array the control keeps the entries its kind starts with; an empty
        // array clears them.
        if (auto items = items_param(args)) control.kind.entries()->items = std::move(*items);
        break;
    case ControlKind::Type::date: {
        auto& d = *control.kind.as<ControlKind::Date>();
        d.format = "M/d/yyyy";
        d.lid = "en-US";
        d.calendar = "gregorian";
        d.storeAs = "dateTime";
        if (const auto f = p::str(args, "format")) {
            std::string cleaned = clean_text(*f);
            // A pattern that is blank once cleaned would show no date, so the default stays.
            if (!base::is_blank(cleaned)) d.format = std::move(cleaned);
        }
        break;
    }
    default:
        break;
    }

    auto [start, end] = s.selection.ordered();
    const auto* sp = s.doc.para(start.story, start.path);
    const auto* ep = s.doc.para(end.story, end.path);
    if (start.story != end.story || !sp || !ep)
        return std::unexpected(CmdError::plain("no paragraph at the selection"));
    // Only the control at the selection's start is asked. The refusal goes to the status note too,
    // as the guards do it.
    if (auto c = s.doc.control_at(start); c && !c->control.contents_editable()) {
        s.status_note = std::string(kNoEdit);
        return std::unexpected(CmdError::plain(std::string(kNoEdit)));
    }
    const bool same_para = start.path == end.path;
    // With "Hello" selected from 0 to 5, rich text becomes a block control; with 1 to 5 it stays
    // inline. An empty paragraph doesn't count as whole, so rich text goes in inline there.
    // Galleries and repeating sections are block controls whatever is selected.
    const bool whole_para = same_para && start.off == 0 && !sp->text.empty() && end.off == sp->text.size();
    const bool block = kind == ControlKind::Type::gallery || kind == ControlKind::repeatingSection ||
                       (kind == ControlKind::richText && (!same_para || whole_para));
    if (block) {
        QW_TRY(place_block(s, std::move(control), start, end));
        s.goal_x.reset();
        return sel_result(s);
    }

    // Copied before the selection is deleted, so the new content keeps the look of the text it
    // replaces.
    doc::props::CharProps base = props_at_offset(*sp, static_cast<std::size_t>(start.off));
    tracked(s, base);
    if (same_para && start != end &&
        (kind == ControlKind::richText || kind == ControlKind::text || kind == ControlKind::picture)) {
        // The end marker goes first so that the start offset still holds. For a selection from 2
        // to 6 the end marker goes in at 6 and the start marker at 2, which moves the selected
        // text to 5 to 9; the new selection covers just that text.
        QW_TRY(doc_step(s.insert_mark(end, obj::ControlEnd{}, base)));
        QW_TRY(doc_step(s.insert_mark(start, obj::ControlStart{std::move(control)}, base)));
        s.selection =
            Selection{doc::Pos{start.story, start.path, start.off + 3}, doc::Pos{end.story, end.path, end.off + 3}};
        return sel_result(s);
    }

    // The remaining cases replace the selection. Plain text and picture controls come here as well
    // when the selection spans paragraphs, since an inline control is wrapped only around text of
    // one paragraph.
    const doc::Pos after = QW_TRY(delete_selection(s));
    const doc::Pos at = s.doc.typing_pos(after);
    std::string content;
    doc::props::CharProps content_props = base;
    // A check box shows the symbol for its state and a given date shows as formatted text, both
    // with the surrounding properties because they are real content. Anything else gets its
    // placeholder and the flag for it.
    if (kind == ControlKind::checkBox) {
        const auto& b = *control.kind.as<ControlKind::CheckBox>();
        content = base::utf8::encode(checked ? b.checkedChar : b.uncheckedChar);
    } else if (const auto d = kind == ControlKind::date ? p::str(args, "date") : std::nullopt; d) {
        // The date is read once the control has its place: a selection that cannot take a
        // control is the first thing reported.
        date = parse_date(*d);
        if (!date) return std::unexpected(CmdError::bad_params("date: YYYY-MM-DD"));
        auto& settings = *control.kind.as<ControlKind::Date>();
        settings.fullDate = iso_full_date(*date);
        content = format_date_value(settings.format, date->year, date->month, date->day);
    } else {
        content = placeholder_text(control);
        content_props = placeholder_props(s, base);
        control.showingPlaceholder = true;
    }
    // Each insertion returns the position behind what it put in, and the next one starts there:
    // start marker, content, end marker. Empty content is left out, as for a picture control,
    // which has no default placeholder.
    doc::Pos p = QW_TRY(doc_step(s.doc.insert_object(at, obj::ControlStart{std::move(control)}, base)));
    const doc::Pos content_start = p;
    if (!content.empty()) p = QW_TRY(doc_step(s.doc.insert_text(p, content, content_props)));
    QW_TRY(doc_step(s.doc.insert_object(p, obj::ControlEnd{}, base)));
    s.selection = Selection::caret(content_start);
    s.goal_x.reset();
    return sel_result(s);
}

}  // namespace

std::string clean_text(std::string_view text) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size() && chars < kMaxCleanChars;) {
        const auto d = base::utf8::decode(text, i);
        const char32_t c = d.cp;
        // A decode that reports no length still moves on by one byte, otherwise the loop would
        // never end.
        const std::size_t len = d.len ? d.len : 1;
        // Control characters are dropped, so "A", a tab and "B" become "AB". U+FFFC goes too,
        // because in paragraph text that character stands for an object.
        if (!(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC)) {
            base::utf8::append(out, c);
            ++chars;
        }
        i += len;
    }
    return out;
}

// No value means that there was no array to read, which the caller must tell apart from an array
// without usable entries.
std::optional<std::vector<doc::control::ListItem>> items_param(const Json& args) {
    if (!args.is_object()) return std::nullopt;
    const auto found = args.find("items");
    if (found == args.end() || !found->is_array()) return std::nullopt;
    std::vector<doc::control::ListItem> out;
    std::size_t seen = 0;
    for (const auto& e : *found) {
        // Counts the entries looked at, including those passed over, so nothing behind the
        // thousandth is read.
        if (seen++ == kMaxItems) break;
        doc::control::ListItem item;
        // A plain string serves as both display and value. An object without "value" takes its
        // display for it, and an entry with neither form is passed over.
        if (e.is_string()) {
            item.display = clean_text(e.get_ref<const std::string&>());
            item.value = item.display;
        } else if (const auto d = p::str(e, "display")) {
            item.display = clean_text(*d);
            const auto v = p::str(e, "value");
            item.value = v ? clean_text(*v) : item.display;
        } else {
            continue;
        }
        // Cleaning can leave nothing of a display text, and such an entry is dropped.
        if (!item.display.empty()) out.push_back(std::move(item));
    }
    return out;
}

// Collects the ids of the controls in the document's stories; controls without one are passed
// over.
std::int64_t new_id(const doc::Document& d) {
    std::set<std::int64_t> used;
    for (const auto story : d.control_stories())
        if (const auto* blocks = d.story_blocks(story))
            doc::control::walk_controls(*blocks, [&](const ContentControl& c) {
                if (c.id) used.insert(*c.id);
            });
    // Starting above the number of known ids keeps the search short. With the ids 7 and 1000002 in
    // use it starts at 1000002, finds that taken and gives 1000003.
    std::int64_t id = 1000000 + static_cast<std::int64_t>(used.size());
    while (used.contains(id)) ++id;
    return id;
}

// The commands differ only in the kind they pass; insert reads the arguments that apply to that
// kind and ignores the others.
CmdResult insert_rich_text(Session& s, const Json& a) { return insert(s, a, ControlKind::richText); }
CmdResult insert_plain_text(Session& s, const Json& a) { return insert(s, a, ControlKind::text); }
CmdResult insert_picture(Session& s, const Json& a) { return insert(s, a, ControlKind::picture); }
CmdResult insert_building_block(Session& s, const Json& a) { return insert(s, a, ControlKind::Type::gallery); }
CmdResult insert_check_box(Session& s, const Json& a) { return insert(s, a, ControlKind::checkBox); }
CmdResult insert_combo_box(Session& s, const Json& a) { return insert(s, a, ControlKind::comboBox); }
CmdResult insert_drop_down(Session& s, const Json& a) { return insert(s, a, ControlKind::dropDown); }
CmdResult insert_date_picker(Session& s, const Json& a) { return insert(s, a, ControlKind::date); }
CmdResult insert_repeating_section(Session& s, const Json& a) { return insert(s, a, ControlKind::repeatingSection); }

}  // namespace quirewell::engine::cmd::controls
