/*
 * Carries out commands that work on the content at the caret or selection: stored pieces, property
 * fields, signature lines, tables from CSV text, header and footer settings, cell margins and list
 * numbering. Arguments come in as JSON, and the answer is a JSON result or a CmdError. Commands
 * that replace the selection call delete_selection first, insert at the position it gives back and
 * then move the caret behind the new content. Others only fill in defaults and pass the work to
 * another command through Session::run. The section and table commands find their target from the
 * caret's path with caret_section and caret_table.
 */
#include "engine/cmd/tools/content.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/table.hpp"
#include "doc/styles/numbering.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/insert/tracking.hpp"
#include "engine/cmd/mailings/recipients.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/cmd/page/page_internal.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/cmd/text_edit_internal.hpp"
#include "engine/cmd/tools/listings.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/text/unicode.hpp"

namespace quirewell::engine::cmd::tools {

namespace {

CmdError model_error(const doc::DocError& e) { return CmdError::from(e); }

// The section of the caret: in the main text the one that holds the caret's top-level block; in
// a header or footer the section it is being edited for. There the caret's first path index is
// the header's own block index: read as a body block it names an unrelated section, mostly the
// first, whose header Link to Previous would then drop.
doc::section::SectionProps& caret_section(Session& s) {
    // Both lookups hand section_mut a block index: here the first member of the section's pair,
    // further down the caret's top-level block. An edited section that is no longer in the list
    // falls through to the path.
    if (const auto edited = page::edited_section(s))
        if (const auto sections = s.doc.sections(); *edited < sections.size())
            return s.doc.section_mut(sections[*edited].first);
    const doc::Path& path = s.selection.focus.path;
    return s.doc.section_mut(path.empty() ? 0 : path.ix[0]);
}

// The path of the table holding the caret, when the caret is in a cell.
std::optional<doc::Path> caret_table(const Session& s) {
    // Inside a cell a path ends in row, cell and block within the cell, after the path of the
    // table itself. Dropping those three leaves the innermost table: {5,1,2,0} gives {5}, and
    // {5,1,2,0,3,1,0} gives the nested table {5,1,2,0}. Fewer than four indices cannot be inside a
    // table.
    const doc::Path& path = s.selection.focus.path;
    if (path.size() < 4) return std::nullopt;
    return doc::Path(std::vector<uint32_t>(path.ix.begin(), path.ix.end() - 3));
}

// The lines of a signature line: "X " and 30 underscores, then the signer and the title when given.
std::vector<std::string> signature_lines(std::string_view signer, std::string_view title) {
    std::vector<std::string> out{"X " + std::string(30, '_')};
    if (!signer.empty()) out.emplace_back(signer);
    if (!title.empty()) out.emplace_back(title);
    return out;
}

// A whole number of at most 100,000; 1 when absent.
uint32_t list_number(const Json& args, std::string_view name) {
    // The limit is applied in 64 bits, before the narrowing: 4,294,967,297 becomes 100,000, where
    // a cast made first would give 1.
    return static_cast<uint32_t>(std::min<uint64_t>(p::u64(args, name).value_or(1), 100'000));
}

}  // namespace

// One call may carry all three arguments, and the order of the steps decides the outcome: a part
// saved under a name can be inserted by the same call, while a name both deleted and inserted
// fails. A failed insert does not take back a save or delete made before it. Saving under a name
// in use replaces the stored part.
CmdResult quick_parts(Session& s, const Json& args) {
    if (auto name = p::str(args, "save")) {
        const auto [start, end] = s.selection.ordered();
        if (start == end) return std::unexpected(CmdError::bad_params("select the content to save"));
        doc::edit::Fragment part = s.doc.copy_range(start, end);
        // Text saved from the start of a note leaves the note's own mark behind: inserted, it
        // would be a second mark naming that note.
        drop_own_note_mark(s.doc, start.story, part);
        s.quick_parts[std::string(*name)] = std::move(part);
    }
    // Deleting a name that is not stored changes nothing and gives no error.
    if (auto name = p::str(args, "delete")) s.quick_parts.erase(std::string(*name));
    if (auto name = p::str(args, "insert")) {
        const auto it = s.quick_parts.find(std::string(*name));
        if (it == s.quick_parts.end())
            return std::unexpected(CmdError::bad_params("no Quick Part `" + std::string(*name) + "`"));
        // Inserted as a paste is: a part inserted twice would otherwise give two marks one note or
        // comment, and with changes tracked its text would go in unrecorded.
        QW_TRY(paste::insert(s, it->second));
    }
    Json names = Json::array();
    for (const auto& [name, fragment] : s.quick_parts) names.push_back(name);
    return Json{{"parts", std::move(names)}};
}

// Replaces the selection with a field that shows a core property; the name is matched without
// regard to case. The property is looked up before anything is deleted, so an unknown name is
// refused with the selection still intact.
CmdResult doc_property(Session& s, const Json& args) {
    const std::string name = unicode::to_lower(p::str(args, "name").value_or("Title"));
    const doc::CoreProps& core = s.doc.core;
    const std::string* value = nullptr;
    if (name == "title")
        value = &core.title;
    else if (name == "author" || name == "creator")
        value = &core.creator;
    else if (name == "subject")
        value = &core.subject;
    else if (name == "keywords")
        value = &core.keywords;
    else if (name == "comments" || name == "description")
        value = &core.description;
    else if (name == "category")
        value = &core.category;
    else
        return std::unexpected(CmdError::bad_params("unknown property"));
    // Title and author have field instructions of their own; the others go by DOCPROPERTY and the
    // lower-cased name as given, so "Subject" becomes "DOCPROPERTY subject". The result holds the
    // property's value at the moment of insertion.
    doc::para::obj::Field field;
    field.instr = name == "title"                           ? "TITLE"
                  : (name == "author" || name == "creator") ? "AUTHOR"
                                                            : "DOCPROPERTY " + name;
    field.result = *value;
    // Read while the selection still stands: after the deletion the text that gives the typing
    // format may be gone.
    const doc::props::CharProps typing = s.typing_props_at();
    const doc::Pos at = QW_TRY(delete_selection(s));
    // While changes are tracked the field goes in as a tracked insertion, as typed text does:
    // unmarked, rejecting the changes would bring the replaced text back and keep the field too.
    const doc::props::CharProps props = insert::tracked(s, typing);
    auto after = s.doc.insert_object(at, doc::para::InlineObject(std::move(field)), props);
    if (!after) return std::unexpected(model_error(after.error()));
    s.selection = Selection::caret(*after);
    return sel_result(s);
}

// Builds one paragraph per line as a fragment, puts it in place of the selection and then goes
// back over the new paragraph marks. With a signer and no title that makes two paragraphs.
CmdResult signature_line(Session& s, const Json& args) {
    const auto lines = signature_lines(p::str(args, "signer").value_or(""), p::str(args, "title").value_or(""));
    const doc::Pos at = QW_TRY(delete_selection(s));
    // While changes are tracked the lines go in as a tracked insertion, runs and the paragraph
    // marks the insertion makes: unmarked, rejecting the changes could not take them out again.
    std::optional<uint32_t> rev;
    // One revision serves the runs and the marks alike, so the signature is a single insertion.
    // With tracking off it stays empty, and the loop over the marks is skipped.
    if (s.doc.settings.trackChanges) rev = new_revision(s, doc::RevisionKind::insert);
    doc::props::CharProps props;
    props.ins = rev;
    doc::edit::Fragment fragment;
    for (const std::string& line : lines) {
        doc::para::Paragraph para = doc::para::Paragraph::with_text(line, props);
        // The marks go in without the insertion, because the last line ends in a mark that is not
        // new. Those that did come in with the lines are set once the insertion has shown where
        // they lie.
        para.mark.mut().ins.reset();
        para.props.mut().style = "NoSpacing";
        fragment.blocks.emplace_back(std::move(para));
    }
    auto end = s.doc.insert_fragment(at, fragment);
    if (!end) return std::unexpected(model_error(end.error()));
    // The lines before the last end in marks of their own, in the caret's block list.
    if (rev)
        for (uint32_t k = at.path.last(); k < end->path.last(); ++k) {
            // Three lines put in at block 4 end in block 6, so the marks of blocks 4 and 5 take
            // the revision and that of block 6 is left alone.
            auto para = s.doc.para_mut(at.story, at.path.with_last(k));
            if (!para) return std::unexpected(model_error(para.error()));
            (*para)->mark.mut().ins = rev;
            (*para)->mark.mut().del.reset();
            (*para)->touch();
        }
    s.selection = Selection::caret(*end);
    return sel_result(s);
}

// Refuses a missing path itself, then leaves reading and inserting to insert.textFromFile.
CmdResult insert_object(Session& s, const Json& args) {
    const std::string path(QW_TRY(p::req_str(args, "path")));
    return s.run("insert.textFromFile", Json{{"path", path}});
}

// Turns CSV text into a table in two steps: insert.table makes the grid, then the cells are filled
// through the table the caret is in. The second step depends on insert.table leaving the caret
// inside the new table; if it is not in one, the command ends without filling. With no text given,
// a sample of three rows and three columns is used.
CmdResult spreadsheet(Session& s, const Json& args) {
    const auto rows = mailings::parse_csv(p::str(args, "csv").value_or("A,B,C\n1,2,3\n4,5,6"));
    std::size_t cols = 1;
    for (const auto& row : rows) cols = std::max(cols, row.size());
    // The longest row sets the width, from 1 to 63 columns. Rows of 2 and 5 fields give 5 columns;
    // in a row of 70 fields the last 7 have no cell and are left out.
    cols = std::min<std::size_t>(cols, 63);
    QW_TRY(s.run("insert.table",
                 Json{{"rows", std::max<std::size_t>(rows.size(), 1)}, {"cols", cols}, {"style", "GridTable1Light"}}));
    const auto table_path = caret_table(s);
    if (!table_path) return sel_result(s);
    auto table = s.doc.table_mut(s.selection.focus.story, *table_path);
    if (!table) return std::unexpected(model_error(table.error()));
    // Bounded by the table as well as by the data, since the table made may have fewer rows or
    // cells than the text asks for.
    for (std::size_t r = 0; r < rows.size() && r < (*table)->rows.size(); ++r) {
        auto& cells = (*table)->rows[r].cells;
        // A row the table put in as a tracked insertion takes its text into the same insertion.
        doc::props::CharProps props;
        props.ins = (*table)->rows[r].props->ins;
        for (std::size_t c = 0; c < rows[r].size() && c < cells.size(); ++c) {
            // The new paragraph takes the place of all the cell's blocks. Its mark carries the
            // same insertion as its text, or none when the row has none.
            doc::para::Paragraph p = doc::para::Paragraph::with_text(rows[r][c], props);
            p.mark.mut().ins = props.ins;
            cells[c].blocks = doc::Blocks{doc::para_block(std::move(p))};
        }
    }
    return sel_result(s);
}

// Empties the section's references to its headers, or to its footers when "footer" is true:
// default, first page and even pages together. The parts they named are not deleted here.
CmdResult link_to_previous(Session& s, const Json& args) {
    doc::section::SectionProps& section = caret_section(s);
    (p::bool_(args, "footer").value_or(false) ? section.footers : section.headers) = doc::section::HeaderSet{};
    return Json{{"linked", true}};
}

// Lists the header and footer parts in the order the sections first name them, then steps round
// that list, so that the last part is followed by the first. With an empty list the caret goes to
// the start of the part it is in.
CmdResult hf_nav(Session& s, int step) {
    const doc::StoryRef story = s.selection.focus.story;
    if (story.is_body()) return std::unexpected(CmdError::not_available("edit a header or footer first"));
    std::vector<uint32_t> list;
    // Sections can share a part, so each id is listed once. With 3, 7, 3, 9 the search for 3 would
    // stop at the first entry each time, and stepping forward would never reach 9.
    auto add = [&](const std::optional<uint32_t>& id) {
        if (id && std::find(list.begin(), list.end(), *id) == list.end()) list.push_back(*id);
    };
    for (const auto& [end, section] : s.doc.sections())
        for (const doc::section::HeaderSet* set : {&section->headers, &section->footers}) {
            add(set->default_);
            add(set->first);
            add(set->even);
        }
    uint32_t target = story.id;
    if (!list.empty()) {
        const auto it = std::find(list.begin(), list.end(), story.id);
        const long n = static_cast<long>(list.size());
        // A story that no section names is taken as standing at the first entry.
        const long current = it == list.end() ? 0 : static_cast<long>(it - list.begin());
        // In C++ the remainder of a negative number is negative, so n is added before the second
        // remainder: with 4 parts, a step of -1 from index 0 gives -1, then 3, the last part.
        target = list[static_cast<std::size_t>(((current + step) % n + n) % n)];
    }
    s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Part(target)));
    return sel_result(s);
}

CmdResult hf_next(Session& s, const Json&) { return hf_nav(s, 1); }
CmdResult hf_previous(Session& s, const Json&) { return hf_nav(s, -1); }

// Changes just the distances that are given, limited to 0 through 300, and reports both as they
// then stand; a call without either argument reads them.
CmdResult hf_position(Session& s, const Json& args) {
    doc::section::SectionProps& section = caret_section(s);
    if (auto v = p::f32(args, "header")) section.header = std::clamp(*v, 0.0f, 300.0f);
    if (auto v = p::f32(args, "footer")) section.footer = std::clamp(*v, 0.0f, 300.0f);
    // JSON has no notation for infinity or NaN, so a distance that is not finite is reported as
    // null.
    auto number = [](float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
    return Json{{"footer", number(section.footer)}, {"header", number(section.header)}};
}

// Sets all four margins of the caret's table at once. A side not given takes its default and not
// its present value: a call with "top" alone puts left and right back to 5.4. The array's order is
// top, left, bottom, right.
CmdResult cell_margins(Session& s, const Json& args) {
    const auto table_path = caret_table(s);
    if (!table_path) return std::unexpected(CmdError::not_available("not in a table"));
    const doc::StoryRef story = s.selection.focus.story;
    std::array<float, 4> margins{};
    const std::array<std::pair<const char*, float>, 4> sides{
        {{"top", 0.0f}, {"left", 5.4f}, {"bottom", 0.0f}, {"right", 5.4f}}};
    for (std::size_t i = 0; i < 4; ++i)
        margins[i] = std::clamp(p::f32(args, sides[i].first).value_or(sides[i].second), 0.0f, 144.0f);
    auto table = s.doc.table_mut(story, *table_path);
    if (!table) return std::unexpected(model_error(table.error()));
    (*table)->props.mut().cellMargins = margins;
    // The paragraphs in the table, nested tables included, are touched although their text is
    // unchanged, since the margins alter the room they have.
    for (const doc::Path& path : s.doc.para_paths(story)) {
        // A path lies in the table when it is longer than the table's and begins with it: for
        // table {5}, {5,0,1,0} does and {6} does not. The length is tested first, so that
        // std::equal does not read past a shorter path.
        if (path.size() <= table_path->size() ||
            !std::equal(table_path->ix.begin(), table_path->ix.end(), path.ix.begin()))
            continue;
        auto para = s.doc.para_mut(story, path);
        if (!para) return std::unexpected(model_error(para.error()));
        (*para)->touch();
    }
    return sel_result(s);
}

// Passes on to table.borders with the defaults filled in; a colour that is missing or not a string
// goes as null.
CmdResult border_painter(Session& s, const Json& args) {
    const Json* color = p::member(args, "color");
    return s.run("table.borders", Json{{"kind", std::string(p::str(args, "kind").value_or("all"))},
                                       {"width", p::f32(args, "width").value_or(0.5f)},
                                       {"color", color && color->is_string() ? *color : Json(nullptr)}});
}

// Gives the caret's paragraph a new number by splitting its list there. A fresh list instance with
// a start override at the paragraph's level takes over from the caret on; earlier paragraphs keep
// the old one. In a list of five items on one level, the value 10 on the third gives 1, 2, 10, 11,
// 12.
CmdResult set_numbering_value(Session& s, const Json& args) {
    const uint32_t value = list_number(args, "value");
    const doc::Pos caret = s.selection.focus;
    const doc::para::Paragraph* here = s.doc.para(caret.story, caret.path);
    if (!here || !here->props->numbering) return std::unexpected(CmdError::plain("not in a numbered list"));
    // A copy, because the loop over the paragraphs rewrites this very paragraph's numbering and
    // still has to compare with the old list.
    const doc::props::NumRef old = *here->props->numbering;
    const auto fresh = s.doc.numbering.restart(old.num);
    if (!fresh) return std::unexpected(CmdError::plain("bad list"));
    for (auto& num : s.doc.numbering.nums.mut())
        if (num.id == *fresh) num.startOverrides = {{old.level, value}};
    for (const doc::Path& path : s.doc.para_paths(caret.story)) {
        if (path < caret.path) continue;
        const doc::para::Paragraph* p = s.doc.para(caret.story, path);
        // Ends at the first paragraph without numbering or of another list. Paragraphs of the old
        // list beyond that point keep their old instance.
        if (!p || !p->props->numbering || p->props->numbering->num != old.num) break;
        auto para = s.doc.para_mut(caret.story, path);
        if (!para) return std::unexpected(model_error(para.error()));
        (*para)->props.mut().numbering->num = *fresh;
        (*para)->touch();
    }
    return sel_result(s);
}

CmdResult define_bullet(Session& s, const Json& args) {
    return s.run("para.bullets", Json{{"kind", std::string(p::str(args, "char").value_or("\u2605"))}});
}

// Adds a list definition with the standard numbered levels, rewrites its first level and applies
// that level to the selected paragraphs. In the text, %1 stands for the number: format
// "upperRoman", text "Article %1" and start 3 give "Article III".
CmdResult define_number(Session& s, const Json& args) {
    const doc::NumFormat format = doc::NumFormat::from_ooxml(p::str(args, "format").value_or("decimal"));
    const std::string text(p::str(args, "text").value_or("%1."));
    const uint32_t start = list_number(args, "start");
    auto num = s.doc.numbering.try_add_levels(
        doc::numbering::levels_for(doc::numbering::ListKind{doc::numbering::ListKind::number}), std::nullopt);
    if (!num) return std::unexpected(model_error(num.error()));
    const doc::numbering::Num* instance = s.doc.numbering.num(*num);
    if (!instance) return std::unexpected(CmdError::plain("bad list"));
    // The instance only refers to its definition, and the levels belong to the latter, so the
    // change is made in the abstract entry with this id. Deeper levels stay standard.
    const uint32_t abstract_id = instance->abstractId;
    for (auto& abstract : s.doc.numbering.abstracts.mut())
        if (abstract.id == abstract_id && !abstract.levels.empty()) {
            abstract.levels[0].format = format;
            abstract.levels[0].text = text;
            abstract.levels[0].start = start;
        }
    const uint32_t id = *num;
    return para::fmt(s, [&](doc::props::ParaProps& p) {
        p.numbering = doc::props::NumRef{id, 0};
        p.style = "ListParagraph";
    });
}

}  // namespace quirewell::engine::cmd::tools
