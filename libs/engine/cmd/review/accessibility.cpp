/*
 * Walks the paragraphs of a document's body and turns accessibility problems into JSON findings.
 * check() makes a Checker, whose run() applies the paragraph rules in reading order, noting tables
 * and empty paragraphs on the way, and then the table and title rules. take() moves the findings
 * out, order_issues sorts them by severity, and only then is the list cut to its limit. The
 * Checker carries state from paragraph to paragraph (the last heading level, the findings so far),
 * so one object serves one run and the paths must come in order.
 */
#include "engine/cmd/review/accessibility.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "doc/drawing/freeform.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::accessibility {

namespace {

using doc::Path;
using doc::Pos;
using doc::StoryRef;
namespace obj = doc::para::obj;

// Applied after sorting, so tips are the first to be cut. Checker::kWalkLimit works earlier, while
// findings are still in walk order.
constexpr std::size_t kResultLimit = 500;
// The number of columns tested for being empty; columns past it are not looked at, which bounds
// the work on very wide rows.
constexpr std::size_t kColumnLimit = 63;
// U+FFFC, the object replacement character, as its three UTF-8 bytes. Each one in a paragraph's
// text marks the place of an inline object.
constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";

// The indices as a plain array. A paragraph in a table might give [4, 1, 0, 0]: block 4, its row
// 1, cell 0, paragraph 0.
Json path_json(const Path& path) {
    Json out = Json::array();
    for (std::uint32_t i : path.ix) out.push_back(i);
    return out;
}

Json at_start(const Path& path) { return pos_json(Pos{StoryRef::Body(), path, 0}); }

// A paragraph finding: kind, rule, issue, where and pos at its start, then the fix when given.
Json paragraph_finding(const char* kind, const char* rule, std::string issue, const Path& path, const char* fix) {
    Json f{{"kind", kind},
           {"rule", rule},
           {"issue", std::move(issue)},
           {"where", path_json(path)},
           {"pos", at_start(path)}};
    // `fix` may be null, as link_text passes it. The key is then left out, because a JSON string
    // can't be built from a null pointer.
    if (fix) f["fix"] = fix;
    return f;
}

// Undoes the sRGB curve for one channel, giving 0 to 1. Dark values use the straight part: byte 10
// is 0.039 and is divided by 12.92, while byte 11 is 0.043 and takes the power.
double linear(std::uint8_t byte) {
    const double s = byte / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1; contrast_ratio depends on that
// range.
double luminance(doc::props::Rgb c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

// Whether a text-box story says what its shape shows: a table, or a paragraph with text.
bool story_describes(const doc::Document& doc, std::uint32_t id) {
    const auto part = doc.parts.find(id);
    if (part == doc.parts.end()) return false;
    for (const auto& block : part->second.blocks) {
        // A table counts as a description even when its cells are blank, since its text isn't
        // read.
        if (block->is_table()) return true;
        if (!base::is_blank(block->para()->plain_text())) return true;
    }
    return false;
}

// The placement, description and kind word of an object the rules look at; none for others.
struct ObjectFacts {
    // Points into the document's object, so it holds only while the document is unchanged.
    // facts_of sets it in every branch that returns facts, which is why it and objects() use it
    // without a null test.
    const doc::para::Float* placement = nullptr;
    bool described = false;
    // Set for a freeform shape that carries ink; objects() leaves such shapes out of both of its
    // rules.
    bool ink = false;
    const char* what = "";
};

// Sorts an object by the type its variant holds. Other types give no facts, and the caller then
// moves on to the next object.
std::optional<ObjectFacts> facts_of(const doc::Document& doc, const doc::para::InlineObject& object) {
    ObjectFacts f;
    if (const auto* image = std::get_if<obj::Image>(&object.v)) {
        f.placement = &image->float_;
        f.described = !base::is_blank(image->alt);
        f.what = image->ole ? "object" : "picture";
    } else if (const auto* graphic = std::get_if<obj::Graphic>(&object.v)) {
        f.placement = &graphic->float_;
        f.described = !base::is_blank(graphic->alt);
        f.what = "chart";
    } else if (const auto* shape = std::get_if<obj::Shape>(&object.v)) {
        f.placement = &shape->float_;
        // A shape can be described by the text inside it. A text box with words passes without
        // alternative text, while an empty one doesn't.
        f.described = !base::is_blank(shape->float_.alt.text) || (shape->story && story_describes(doc, *shape->story));
        f.ink = shape->freeform && (*shape->freeform)->ink.has_value();
        f.what = shape->story ? "textBox" : "shape";
    } else if (const auto* group = std::get_if<obj::Group>(&object.v)) {
        f.placement = &group->float_;
        f.described = !base::is_blank(group->float_.alt.text);
        f.what = "group";
    } else {
        return std::nullopt;
    }
    // For all four types a title alone is enough, even when the alternative text is blank.
    if (!base::is_blank(f.placement->alt.title)) f.described = true;
    return f;
}

// A cell with no blocks is empty too, since all_of holds for an empty range. A nested table makes
// the cell count as filled, whatever is in it.
bool empty_cell(const doc::table::Cell& cell) {
    return std::all_of(cell.blocks.begin(), cell.blocks.end(),
                       [](const doc::SharedBlock& b) { return b->is_para() && base::is_blank(b->para()->text); });
}

}  // namespace

// The order of the colours doesn't matter, as the lighter one always goes on top. The 0.05 keeps
// the divisor above zero and sets the upper end: white on black is 1.05 / 0.05 = 21.
double contrast_ratio(doc::props::Rgb a, doc::props::Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Findings past the limit are dropped without notice. This happens before sorting, so what is kept
// depends on walk order, not on severity.
void Checker::add(Json finding) {
    if (found_.size() < kWalkLimit) found_.push_back(std::move(finding));
}

// Pairs the placeholders in the text with para->objects: the first placeholder belongs to
// objects[0], the second to objects[1]. One object can yield both an alternative-text error and a
// floating tip.
void Checker::objects(const Path& path) {
    const auto* para = doc_.para(StoryRef::Body(), path);
    std::size_t index = 0;
    // The search and the index step forward together in the loop header, so a `continue` can't put
    // them out of step. The loop ends as soon as either side runs out.
    for (std::size_t off = para->text.find(kPlaceholder); off != std::string::npos && index < para->objects.size();
         off = para->text.find(kPlaceholder, off + kPlaceholder.size()), ++index) {
        const auto f = facts_of(doc_, para->objects[index]);
        // Decorative objects are skipped before both rules, so marking one as decorative also ends
        // its floating tip.
        if (!f || f->placement->alt.decorative || f->placement->hidden || f->ink) continue;
        const Pos at{StoryRef::Body(), path, off};
        // The placeholder is three bytes long, so an object at offset 5 is selected from 5 to 8. A
        // smaller step would end inside a character.
        const Json select{{"anchor", pos_json(at)}, {"focus", pos_json(Pos{StoryRef::Body(), path, off + 3})}};
        const bool chart = std::holds_alternative<obj::Graphic>(para->objects[index].v);
        if (!f->described)
            add(Json{{"kind", "error"},
                     {"rule", "altText"},
                     {"issue", chart ? "Chart or diagram has no alternative text" : "Missing alternative text"},
                     {"what", f->what},
                     {"where", path_json(path)},
                     {"pos", pos_json(at)},
                     {"select", select},
                     {"fix", "Describe it in the Alt Text pane (object.altText), or mark it decorative"},
                     {"action",
                      {{"label", "Mark as decorative"},
                       {"command", "object.altText"},
                       {"params", {{"decorative", true}}}}}});
        if (f->placement->is_floating())
            add(Json{
                {"kind", "tip"},
                {"rule", "floating"},
                {"issue", "Object isn't in line with text, so its reading order is unclear"},
                {"what", f->what},
                {"where", path_json(path)},
                {"pos", pos_json(at)},
                {"select", select},
                {"fix", "Place it in line with text (Layout › Wrap Text)"},
                {"action",
                 {{"label", "In Line with Text"}, {"command", "arrange.wrap"}, {"params", {{"wrap", "inline"}}}}}});
    }
}

void Checker::blank_run(const std::vector<Path>& run) {
    // Shorter runs, including an empty one, are let through silently. run() relies on this and
    // calls here without checking the length.
    if (run.size() < 3) return;
    add(paragraph_finding("tip", "blankParagraphs", fmt::format("{} empty paragraphs in a row", run.size()),
                          run.front(),
                          "Use Space Before/After (Layout › Paragraph) or a page break instead of empty paragraphs"));
}

// The level comes from the resolved style, so it may be set by the style or on the paragraph
// itself. Levels count from 0 and messages from 1: after level 0, level 2 is reported as Heading 3
// after Heading 1.
void Checker::headings(const Path& path) {
    const auto* para = doc_.para(StoryRef::Body(), path);
    const auto level = doc_.styles.resolve_para_in(para->props).outlineLevel;
    // Blank headings are passed over before last_heading_ changes, so they neither cause a finding
    // nor hide a gap between the headings around them.
    if (!level || base::is_blank(para->plain_text())) return;
    // Only a jump downwards by more than one level is reported. The first heading may have any
    // level, and going back up is always accepted.
    if (last_heading_ && *last_heading_ + 1 < *level)
        add(paragraph_finding(
            "warning", "headingOrder",
            fmt::format("Heading level skipped (Heading {} after Heading {})", *level + 1, *last_heading_ + 1), path,
            "Use the next heading level down, so the outline has no gaps"));
    // Stored even after a reported gap, so a second heading of the same level isn't reported
    // again.
    last_heading_ = *level;
}

// Paragraphs without a link leave before their text is built and lowered. The tip is given at most
// once for a paragraph, however many links it has.
void Checker::link_text(const Path& path) {
    const auto* para = doc_.para(StoryRef::Body(), path);
    if (std::none_of(para->runs.begin(), para->runs.end(), [](const auto& r) { return r.props->link.has_value(); }))
        return;
    const std::string lower = base::ascii_lower(para->plain_text());
    if (lower.find("click here") != std::string::npos)
        add(paragraph_finding("tip", "linkText", "Link text \"click here\" isn't descriptive", path, nullptr));
}

// Finds the colour behind each run and compares it with the text colour. From farthest to nearest,
// that is the page, the table or cell, the paragraph, the run's shading and its highlight.
void Checker::contrast(const Path& path) {
    const auto* para = doc_.para(StoryRef::Body(), path);
    doc::props::Rgb behind = doc_.settings.pageColor.value_or(doc::props::Rgb{255, 255, 255});
    // A paragraph in a cell has at least four indices. For {2, 0, 1, 0} the table is {2}, the row
    // 0 and the cell 1; in nested tables the same step finds the innermost one.
    if (path.ix.size() > 3) {
        const Path table_path(std::vector<std::uint32_t>(path.ix.begin(), path.ix.end() - 3));
        if (const auto* table = doc_.table(StoryRef::Body(), table_path)) {
            const std::size_t row = path.ix[path.ix.size() - 3], cell = path.ix[path.ix.size() - 2];
            const auto* c = row < table->rows.size() && cell < table->rows[row].cells.size()
                                ? &table->rows[row].cells[cell]
                                : nullptr;
            // The cell's own shading comes before the table's.
            if (c && c->props->shading)
                behind = *c->props->shading;
            else if (table->props->shading)
                behind = *table->props->shading;
        }
    }
    const auto para_shading = doc_.styles.resolve_para_in(para->props).shading;
    std::size_t start = 0;
    for (const auto& run : para->runs) {
        const std::string_view text = std::string_view(para->text).substr(start, run.len);
        // Moved on before any `continue`, so blank and hidden runs still count towards the start
        // of the next one.
        start += run.len;
        if (base::is_blank(text) || run.props->hidden.value_or(false)) continue;
        const auto resolved = doc_.styles.resolve_char_in(para->props->style, nullptr, run.props);
        // An automatic colour has no fixed value to measure. The use of color.rgb below relies on
        // such runs being gone.
        if (resolved.color.is_auto()) continue;
        const doc::props::Rgb back = resolved.highlight ? *resolved.highlight
                                     : resolved.shading ? *resolved.shading
                                     : para_shading     ? *para_shading
                                                        : behind;
        // Large text gets by with less contrast. Mid grey 808080 on white comes to about 3.9:
        // enough for size 18 or bold 14, but a tip for smaller text. Below 3.0 the finding becomes
        // a warning.
        const bool large = resolved.size >= 18 || (resolved.bold && resolved.size >= 14);
        const double needed = large ? 3.0 : 4.5;
        const double ratio = contrast_ratio(*resolved.color.rgb, back);
        if (ratio >= needed) continue;
        add(paragraph_finding(ratio < 3.0 ? "warning" : "tip", "contrast",
                              fmt::format("Text is hard to read: contrast {:.1f}:1, {}:1 needed", ratio, needed), path,
                              "Use a darker or lighter text colour, or change the shading behind it"));
        // The first hard-to-read run settles it, so a paragraph gives at most one contrast
        // finding.
        return;
    }
}

void Checker::table(const Path& path, const doc::table::Table& table) {
    // Builds a finding whose "where" is the table but whose "pos" lies inside a cell, as a caret
    // needs a paragraph. For table {5}, row 2, cell 0 it is {5, 2, 0, 0}.
    const auto finding = [&](const char* kind, const char* rule, std::string issue, std::uint32_t row,
                             std::uint32_t cell, const char* fix) {
        Path at = path;
        at.ix.insert(at.ix.end(), {row, cell, 0});
        return Json{{"kind", kind},        {"rule", rule}, {"issue", std::move(issue)}, {"where", path_json(path)},
                    {"pos", at_start(at)}, {"fix", fix}};
    };
    const auto absent = [](const std::optional<std::string>& t) { return !t || base::is_blank(*t); };
    if (absent(table.props->caption) && absent(table.props->description))
        add(finding("warning", "tableAltText", "Table has no alternative text", 0, 0,
                    "Give it a title or description (table.altText)"));
    if (table.rows.empty()) return;
    // A table of one row is exempt, as it has nothing below for a header to describe.
    if (table.rows.size() >= 2 && !table.rows.front().props->header) {
        Json f = finding("warning", "tableHeader", "Table has no header row", 0, 0,
                         "Repeat the first row as a header row (table.repeatHeader)");
        f["action"] = {
            {"label", "Repeat Header Rows"}, {"command", "table.repeatHeader"}, {"params", {{"value", true}}}};
        add(std::move(f));
    }
    // Whether any cell holds something. Without this, a table that is still wholly empty would be
    // reported once for each row and column.
    const bool content = std::any_of(table.rows.begin(), table.rows.end(), [](const doc::table::Row& r) {
        return std::any_of(r.cells.begin(), r.cells.end(), [](const doc::table::Cell& c) { return !empty_cell(c); });
    });
    if (content && table.rows.size() >= 2) {
        std::size_t widest = 0;
        for (std::uint32_t r = 0; r < table.rows.size(); ++r) {
            const auto& cells = table.rows[r].cells;
            widest = std::max(widest, cells.size());
            // A row without cells is excluded first, because all_of would call it empty.
            if (!cells.empty() && std::all_of(cells.begin(), cells.end(), empty_cell))
                add(finding("warning", "blankRow",
                            fmt::format("Row {} of a table is empty: it looks like spacing", r + 1), r, 0,
                            "Delete the row and use cell margins or spacing instead"));
        }
        if (widest >= 2)
            for (std::uint32_t c = 0; c < std::min(widest, kColumnLimit); ++c) {
                // Rows too short to reach the column don't count against it. Columns are counted
                // by cell position, so a cell spanning two columns still counts as one.
                const bool empty = std::all_of(table.rows.begin(), table.rows.end(), [&](const doc::table::Row& r) {
                    return c >= r.cells.size() || empty_cell(r.cells[c]);
                });
                if (empty)
                    add(finding("warning", "blankColumn",
                                fmt::format("Column {} of a table is empty: it looks like spacing", c + 1), 0, c,
                                "Delete the column and use cell margins instead"));
            }
    }
    const bool merged = std::any_of(table.rows.begin(), table.rows.end(), [](const doc::table::Row& r) {
        return std::any_of(r.cells.begin(), r.cells.end(), [](const doc::table::Cell& c) {
            return c.props->span > 1 || c.props->vmerge != doc::props::VMerge::none;
        });
    });
    if (merged)
        add(finding("tip", "mergedCells", "Table has merged cells, which screen readers can lose track of", 0, 0,
                    "Split the merged cells (Table Layout › Merge)"));
}

void Checker::title() {
    if (base::is_blank(doc_.core.title))
        add(Json{{"kind", "tip"},
                 {"rule", "docTitle"},
                 {"issue", "Document has no title"},
                 {"fix", "file.properties {title}"}});
}

// Tables are only noted during the walk and checked after it, so each is checked once and its
// findings come after those of the paragraphs.
void Checker::run() {
    std::vector<Path> paths;
    Path prefix;
    doc::walk(doc_.body, prefix, paths, 0);
    std::vector<Path> tables, empties;
    for (const Path& path : paths) {
        const auto* para = doc_.para(StoryRef::Body(), path);
        if (!para) continue;
        // Tables are found through the paragraphs in their cells: the path without its last three
        // indices is the table's. Many paragraphs share a table, hence the search before adding
        // it.
        if (path.ix.size() > 3) {
            Path table_path(std::vector<std::uint32_t>(path.ix.begin(), path.ix.end() - 3));
            if (std::find(tables.begin(), tables.end(), table_path) == tables.end())
                tables.push_back(std::move(table_path));
        }
        objects(path);
        // Only top-level paragraphs count, and one that carries a section break doesn't, since it
        // has a purpose even without text.
        const bool empty = path.ix.size() == 1 && base::is_blank(para->text) && !para->section;
        // Neighbours must have consecutive indices. With empty paragraphs at 3 and 5 and a table
        // at 4, the run ends at 3 and a new one starts at 5.
        const bool joins = empty && (empties.empty() || empties.back().ix[0] + 1 == path.ix[0]);
        if (!joins) {
            blank_run(empties);
            empties.clear();
        }
        if (empty) empties.push_back(path);
        headings(path);
        link_text(path);
        contrast(path);
    }
    // A run that reaches the end of the document has no later paragraph to close it, so it is
    // reported here.
    blank_run(empties);
    for (const Path& path : tables)
        if (const auto* t = doc_.table(StoryRef::Body(), path)) table(path, *t);
    title();
}

namespace detail {

// Stable sort of an array of issue objects by severity: "error" first, then "warning", then the
// rest.
void order_issues(Json& issues) {
    // Anything without a readable "kind" ranks with the tips, so odd entries go last and are not
    // lost.
    const auto severity = [](const Json& issue) {
        if (!issue.is_object()) return 2;
        auto k = issue.find("kind");
        if (k == issue.end() || !k->is_string()) return 2;
        if (*k == "error") return 0;
        if (*k == "warning") return 1;
        return 2;
    };
    if (!issues.is_array()) return;
    std::vector<Json> list(issues.begin(), issues.end());
    // The sort has to be stable to keep walk order within each severity.
    std::stable_sort(list.begin(), list.end(),
                     [&severity](const Json& a, const Json& b) { return severity(a) < severity(b); });
    issues = Json(std::move(list));
}

}  // namespace detail

std::vector<Json> check(const doc::Document& document) {
    Checker checker(document);
    checker.run();
    Json list(checker.take());
    detail::order_issues(list);
    std::vector<Json> out(list.begin(), list.end());
    // Cut only after sorting, so an error late in the document still displaces an early tip.
    if (out.size() > kResultLimit) out.resize(kResultLimit);
    return out;
}

CmdResult check_command(Session& s, const Json&) {
    Json issues(check(s.doc));
    // Read before `issues` is moved into the result, after which it could no longer be relied on.
    const bool ok = issues.empty();
    return Json{{"ok", ok}, {"issues", std::move(issues)}};
}

}  // namespace quirewell::engine::cmd::accessibility
