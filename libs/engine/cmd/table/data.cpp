// Sorting table rows, table formulas, and converting between paragraphs and tables.
#include "engine/cmd/table/data.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/text/locale_number.hpp"
#include "engine/cmd/languages.hpp"
#include "engine/cmd/table/resize.hpp"
#include "engine/cmd/table/shared.hpp"
#include "engine/cmd/table/shared_internal.hpp"
#include "engine/cmd/table/sort_keys.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::table {
namespace {

using doc::table::Cell;
using doc::table::Row;

// The messages in `from_text` spell out both limits, so a change here must be made there too.
constexpr std::size_t kTextTableColumns = 63;
constexpr std::size_t kTextTableRows = 32'767;

// The view borrows from `lang`, which must outlive it; passing a temporary would leave the result
// dangling.
std::optional<std::string_view> data_tag_of(const std::optional<std::string>& lang) {
    if (lang) return std::string_view(*lang);
    return std::nullopt;
}

// A position inside a cell needs at least four path entries: the table, row, cell and block
// indices. A shorter path names no block within the cell.
std::expected<doc::PathCell, CmdError> data_caret_cell(const Session& s) {
    const auto at = s.selection.focus.path.cell();
    if (!at || s.selection.focus.path.size() < 4)
        return std::unexpected(CmdError::not_available("the cursor isn't in a table"));
    return *at;
}

// Changes ASCII letters only, whatever the locale, so the bytes of multibyte UTF-8 characters pass
// through intact.
std::string formula_upper(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return out;
}

}  // namespace

CmdResult sort_table(Session& s, const Json& args) {
    // `column` is a cell position within the row, counted from 0, not a grid column; without it
    // the first cell is used.
    const std::size_t column = static_cast<std::size_t>(p::u64(args, "column").value_or(0));
    const bool descending = p::bool_(args, "descending") == true;
    const auto header_arg = p::bool_(args, "header");
    const auto at = QW_TRY(data_caret_cell(s));
    const doc::StoryRef story = s.selection.focus.story;
    const auto* current = s.doc.table(story, at.table);
    if (!current) return fail("no table");

    // An explicit `header` argument wins over the first row's own flag. The `min` below keeps
    // `skip` at 0 for a table without rows.
    const bool header = header_arg.value_or(!current->rows.empty() && current->rows.front().props->header);
    const std::size_t skip = std::min<std::size_t>(header ? 1 : 0, current->rows.size());
    // A cell merged down holds rows together: moving them apart would leave a merge without its
    // start or running into other rows, so such a table is left as it is.
    for (std::size_t r = skip; r < current->rows.size(); ++r)
        for (const auto& cell : current->rows[r].cells)
            if (cell.props->vmerge == doc::props::VMerge::continue_)
                return fail("rows with cells merged down can't be sorted; split those cells first");

    // All keys share one language, taken from the first sortable row whose cell in this column has
    // one, so that rows are compared by the same rules. Rows too short to have the column are
    // passed over.
    std::optional<std::string> sort_lang;
    for (std::size_t r = skip; r < current->rows.size() && !sort_lang; ++r)
        if (column < current->rows[r].cells.size()) sort_lang = cell_lang(s, current->rows[r].cells[column]);
    if (!sort_lang) sort_lang = default_lang(s);

    const LangOf lang_of = [&](const doc::para::Paragraph& p) { return para_lang(s.doc, p); };
    struct Keyed {
        RowKey key;
        std::size_t row;
    };
    // Keys are built once, before anything is moved, and carry row numbers instead of pointers, so
    // they still apply to the table opened for writing later.
    std::vector<Keyed> keyed;
    for (std::size_t r = skip; r < current->rows.size(); ++r)
        keyed.push_back({row_key(current->rows[r], column, sort_lang, lang_of), r});
    // Stability keeps rows with equal keys in their present order. The direction goes into the
    // comparison because reversing the sorted list would turn such ties round as well.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const Keyed& a, const Keyed& b) { return row_before(a.key, b.key, descending); });

    auto t = s.doc.table_mut(story, at.table);
    if (!t) return std::unexpected(CmdError::from(t.error()));
    std::vector<Row> rows;
    rows.reserve((*t)->rows.size());
    // Header first, then the rest in key order: with a header and rows 1 to 3 keyed 30, 10, 20,
    // the new order is 0, 2, 3, 1. Each row number occurs once, so no row is moved from twice.
    for (std::size_t r = 0; r < skip; ++r) rows.push_back(std::move((*t)->rows[r]));
    for (const Keyed& k : keyed) rows.push_back(std::move((*t)->rows[k.row]));
    (*t)->rows = std::move(rows);
    QW_TRY(touch_cells(s, at.table));
    return sel_result(s);
}

namespace {

// The functions a formula names, as written after its "=".
constexpr std::array<std::pair<std::string_view, Formula::Fn>, 6> kFunctions{{
    {"SUM", Formula::Fn::sum},
    {"AVERAGE", Formula::Fn::average},
    {"COUNT", Formula::Fn::count},
    {"MAX", Formula::Fn::max},
    {"MIN", Formula::Fn::min},
    {"PRODUCT", Formula::Fn::product},
}};

}  // namespace

// Expects text already in upper case. The function name must follow the `=` directly; if none
// matches, the function that `Formula` starts with stands. `=COUNT(LEFT)` gives count over the
// cells to the left, and without `LEFT` anywhere the cells above are used.
Formula read_formula(std::string_view upper) {
    Formula f;
    if (upper.starts_with('='))
        for (const auto& [name, fn] : kFunctions)
            if (upper.substr(1).starts_with(name)) {
                f.fn = fn;
                break;
            }
    f.left = upper.find("LEFT") != std::string_view::npos;
    return f;
}

// Stricter than `read_formula`: the whole text must be one known function over `ABOVE` or `LEFT`,
// with white space allowed between the parts. ` = SUM ( LEFT ) ` passes; `=SUM(ABOVE)+1` and
// `=SUM(A1)` don't.
bool plain_formula(std::string_view upper) {
    std::string_view rest = base::trim_white_space(upper);
    if (!rest.starts_with('=')) return false;
    rest = base::trim_white_space(rest.substr(1));
    const auto open = rest.find('(');
    if (open == std::string_view::npos || !rest.ends_with(')')) return false;
    const std::string_view name = base::trim_white_space(rest.substr(0, open));
    // The 2 stands for both brackets. The text ends with `)` after the opening bracket, so the
    // length can't go below zero; `=SUM()` gives an empty direction and is rejected.
    const std::string_view dir = base::trim_white_space(rest.substr(open + 1, rest.size() - open - 2));
    return std::any_of(kFunctions.begin(), kFunctions.end(), [&](const auto& f) { return f.first == name; }) &&
           (dir == "ABOVE" || dir == "LEFT");
}

double compute(Formula::Fn fn, const std::vector<double>& values) {
    using Fn = Formula::Fn;
    // The product is handled ahead of the empty test, so with no values it's 1, while the other
    // functions give 0.
    if (fn == Fn::product) {
        double product = 1;
        for (double v : values) product *= v;
        return product;
    }
    // Besides giving 0, this guards the dereferences of `max_element` and `min_element` and the
    // division for the average, none of which work on an empty list.
    if (values.empty()) return 0;
    switch (fn) {
    case Fn::count:
        return static_cast<double>(values.size());
    case Fn::max:
        return *std::max_element(values.begin(), values.end());
    case Fn::min:
        return *std::min_element(values.begin(), values.end());
    default:
        break;
    }
    double sum = 0;
    for (double v : values) sum += v;
    return fn == Fn::average ? sum / static_cast<double>(values.size()) : sum;
}

// Works out the text to show without changing the document. It raises the formula to upper case
// itself, so callers may pass any case.
std::expected<std::string, CmdError> formula_result(const Session& s, doc::StoryRef story, const doc::PathCell& at,
                                                    const doc::Path& para, std::string_view text) {
    const Formula f = read_formula(formula_upper(text));
    const auto* t = s.doc.table(story, at.table);
    if (!t) return fail("no table");

    // The cells to the left in the caret's row, or those above it in its cell position.
    std::vector<const Cell*> sources;
    const std::size_t r = at.row, c = at.cell;
    if (f.left) {
        if (r < t->rows.size())
            for (std::size_t i = 0; i < c && i < t->rows[r].cells.size(); ++i) sources.push_back(&t->rows[r].cells[i]);
    } else {
        // "Above" goes by cell position in each row, not by grid column; rows too short to have
        // that position add nothing.
        for (std::size_t i = 0; i < r && i < t->rows.size(); ++i)
            if (c < t->rows[i].cells.size()) sources.push_back(&t->rows[i].cells[c]);
    }

    const auto fallback = default_lang(s);
    std::vector<double> values;
    for (const Cell* cell : sources) {
        // Each cell is read in its own language, so cells with different number formats can be
        // combined.
        auto lang = cell_lang(s, *cell);
        if (!lang) lang = fallback;
        const auto n = doc::locale_number::parse_number(base::trim_white_space(cell_text(*cell)), data_tag_of(lang));
        // Cells that hold no finite number are left out, not taken as zero: 2, `n/a` and 4 average
        // to 3 and count as 2.
        if (n && std::isfinite(*n)) values.push_back(*n);
    }

    // The result is written in the language of the paragraph it goes into if that has text, else
    // that of the first source cell with one, else the default.
    std::optional<std::string> result_lang;
    if (const auto* here = s.doc.para(story, para); here && !base::is_blank(here->plain_text()))
        result_lang = para_lang(s.doc, *here);
    for (const Cell* cell : sources) {
        if (result_lang) break;
        result_lang = cell_lang(s, *cell);
    }
    if (!result_lang) result_lang = fallback;
    return doc::locale_number::format_number(data_tag_of(result_lang), compute(f.fn, values));
}

CmdResult formula(Session& s, const Json& args) {
    const auto at = QW_TRY(data_caret_cell(s));
    const std::string text(p::str(args, "formula").value_or("=SUM(ABOVE)"));
    const std::string upper = formula_upper(text);
    // Computed before the insertion, so a formula that fails leaves the document as it was.
    std::string shown = QW_TRY(formula_result(s, s.selection.focus.story, at, s.selection.focus.path, upper));

    doc::para::obj::Field field;
    field.instr = upper;
    // Copied, not moved, because the reply at the end still needs the text.
    field.result = shown;
    auto after = s.doc.insert_object(s.selection.focus, doc::para::InlineObject(std::move(field)), s.typing_props_at());
    if (!after) return std::unexpected(CmdError::from(after.error()));
    s.selection = Selection::caret(*after);
    return Json{{"result", std::move(shown)}};
}

CmdResult to_text(Session& s, const Json& args) {
    const auto at = QW_TRY(data_caret_cell(s));
    const auto sep_word = p::str(args, "separator");
    // Any other word, or none, means a tab.
    const std::string_view sep = sep_word == "paragraph" ? "\n" : sep_word == "comma" ? "," : "\t";
    const doc::StoryRef story = s.selection.focus.story;
    const auto* found = s.doc.table(story, at.table);
    if (!found) return fail("no table");
    // The rows are read after the table has left the document, when `found` would no longer be
    // valid, hence the copy.
    const doc::table::Table copy = *found;
    if (auto gone = s.doc.remove_block(story, at.table); !gone) return std::unexpected(CmdError::from(gone.error()));

    std::uint32_t inserted = 0;
    const std::uint32_t first = at.table.last();
    for (const Row& row : copy.rows) {
        std::string line;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (i > 0) line += sep;
            line += cell_text(row.cells[i]);
        }
        std::string_view rest = line;
        // Splits the line at each newline, whether from the `paragraph` separator or from within a
        // cell, since a paragraph is made per piece: cells `a` and `b` joined as `a\nb` give two.
        // The body runs before the end test, so an empty line still yields one empty paragraph.
        while (true) {
            const auto nl = rest.find('\n');
            auto para = doc::para::Paragraph::with_text(rest.substr(0, nl), {});
            if (auto put = s.doc.insert_block(story, at.table.with_last(first + inserted), doc::Block(std::move(para)));
                !put)
                return std::unexpected(CmdError::from(put.error()));
            ++inserted;
            if (nl == std::string_view::npos) break;
            rest.remove_prefix(nl + 1);
        }
    }
    // The table's old path now names the first paragraph put in its place.
    s.selection = Selection::caret(doc::Pos{story, at.table, 0});
    return sel_result(s);
}

CmdResult from_text(Session& s, const Json& args) {
    const char sep = p::str(args, "separator") == "comma" ? ',' : '\t';
    const auto [start, end] = s.selection.ordered();
    // Both ends must be siblings: the paths may differ only in their last entry. The tests for an
    // empty path and for equal length come first because the comparison relies on both.
    if (start.story != end.story || start.path.empty() || start.path.size() != end.path.size() ||
        !std::equal(start.path.ix.begin(), start.path.ix.end() - 1, end.path.ix.begin()))
        return fail("select paragraphs to convert");
    const doc::StoryRef story = start.story;
    std::vector<std::string> texts;
    const std::uint32_t first = start.path.last(), last = end.path.last();
    for (std::uint32_t i = first; i <= last; ++i)
        if (const auto* p = s.doc.para(story, start.path.with_last(i))) texts.push_back(p->plain_text());
    // A block that isn't a paragraph adds no text, so the count falls short: blocks 3 to 6 with a
    // table at 5 give three texts instead of four. Stopping here keeps that table from being
    // removed below.
    if (texts.size() < std::size_t{last} - first + 1) return fail("select only paragraphs to convert");
    const std::size_t columns = column_count(texts, sep);
    if (columns > kTextTableColumns) return fail("a table can have at most 63 columns");
    // A table holds at most 32,767 rows: more paragraphs would lose those past the last row.
    if (texts.size() > kTextTableRows) return fail("a table can have at most 32,767 rows");

    doc::table::Table table(texts.size(), columns, section_text_width(s));
    for (std::size_t r = 0; r < texts.size(); ++r) {
        std::string_view rest = texts[r];
        for (std::size_t c = 0; c < columns; ++c) {
            // Cuts off one piece per cell and trims it: with three columns, `a, b` split at commas
            // fills `a` and `b` and leaves the third cell as the table was built.
            const auto cut = rest.find(sep);
            auto& blocks = table.rows[r].cells[c].blocks;
            blocks.clear();
            blocks.push_back(
                doc::para_block(doc::para::Paragraph::with_text(base::trim_white_space(rest.substr(0, cut)), {})));
            if (cut == std::string_view::npos) break;  // the row's other cells stay empty
            rest.remove_prefix(cut + 1);
        }
    }
    // Goes from last to first, because removing a block shifts those after it: for 3 to 5 the
    // order is 5, 4, 3. Testing before decrementing also lets the unsigned counter stop properly
    // when `first` is 0.
    for (std::uint32_t i = last + 1; i-- > first;)
        if (auto gone = s.doc.remove_block(story, start.path.with_last(i)); !gone)
            return std::unexpected(CmdError::from(gone.error()));
    const doc::Path at = start.path.with_last(first);
    if (auto put = s.doc.insert_block(story, at, doc::Block(std::move(table))); !put)
        return std::unexpected(CmdError::from(put.error()));
    doc::Path caret = at;
    // Row 0, cell 0 and block 0 are added after the table's index, which puts the caret in the
    // first cell.
    caret.ix.insert(caret.ix.end(), {0, 0, 0});
    s.selection = Selection::caret(doc::Pos{story, caret, 0});
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::table
