// One worksheet of an Office Open XML workbook as rows of display texts: shared strings, the
// cell formats that show dates, and the cells with their cached values.
#include <map>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "formats/sheet/readers.hpp"

namespace quirewell::formats::sheet {

namespace {

// Turns one worksheet into rows of display texts in three passes over XML parts. The shared
// strings and the cell formats are read first into two lists that cells refer to by position, so
// an entry without usable content still takes its place. The sheet walk then gathers one cell at a
// time, turns it into text at its end tag and stores it under its row number. Limits on columns,
// rows, slots and text bytes drop the cells past them without failing the read; a part that cannot
// be read does fail it.
constexpr std::size_t kMaxSharedStrings = 2'000'000;
constexpr std::size_t kMaxFormats = 65'536;
constexpr std::uint64_t kMaxColumns = 1'000;
// Lies above kMaxColumns, so a cell whose reference gives no column is dropped by the same test as
// one too far right.
constexpr std::uint64_t kBadColumn = UINT64_MAX;

// Gives nothing for a missing or unreadable id or one past 32 bits. A numFmt is then skipped,
// while an xf counts as format 0.
std::optional<std::uint32_t> xlsx_format_id(const Element& el) {
    const auto v = attr(el, "numFmtId");
    if (!v) return std::nullopt;
    const auto n = parse_unsigned(base::trim_white_space(*v));
    if (!n || *n > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(*n);
}

// What the worksheet walk keeps.
struct XlsxSheetVisitor {
    const std::vector<std::string>& strings;
    const std::vector<std::optional<DateKind>>& kinds;
    bool date1904 = false;

    XlsxSheetVisitor(const std::vector<std::string>& s, const std::vector<std::optional<DateKind>>& k, bool d1904)
        : strings(s), kinds(k), date1904(d1904) {}

    bool in_data = false;
    std::uint64_t row = 0;
    std::uint64_t next_col = 0;
    std::optional<XCell> cell;
    bool in_value = false;
    bool in_text = false;
    std::uint64_t phonetic = 0;
    std::map<std::uint64_t, Row> rows;
    // Counts the places in all the row lists, gaps included: a lone cell in column index 999 costs
    // 1,000 of them.
    std::uint64_t slots = 0;
    std::size_t text_bytes = 0;  // of the texts in `rows`

    void start(const Element& el) {
        const std::string_view n = el.name;
        if (n == "sheetData") {
            in_data = true;
        } else if (n == "row" && in_data) {
            const auto r = attr(el, "r");
            const auto number = r ? parse_unsigned(base::trim_white_space(*r)) : std::nullopt;
            // A row without a readable number follows the one before it: after row 5 comes 6, and
            // a first row is 1. The count stays at its maximum instead of wrapping to 0.
            row = number ? *number : (row == UINT64_MAX ? row : row + 1);
            next_col = 0;
        } else if (n == "c" && in_data) {
            std::uint64_t col = next_col;
            if (const auto r = attr(el, "r")) col = ref_col(base::trim_white_space(*r)).value_or(kBadColumn);
            // After a bad reference this stays at the bad column, so the cells that follow without
            // a reference are dropped too, until one has a reference or a new row starts.
            next_col = col == UINT64_MAX ? col : col + 1;
            const auto s = attr(el, "s");
            const auto style = s ? parse_unsigned(base::trim_white_space(*s)) : std::nullopt;
            cell = XCell{attr(el, "t"), {}, {}, col, style.value_or(0), 0, 0};
        } else if (n == "v") {
            in_value = cell.has_value();
        } else if (n == "t") {
            in_text = cell.has_value();
        } else if (n == "rPh") {
            // A depth, not a flag, so that text stays excluded until the outermost rPh has closed.
            ++phonetic;
        }
    }

    void end(std::string_view n) {
        if (n == "sheetData") {
            in_data = false;
        } else if (n == "v") {
            in_value = false;
        } else if (n == "t") {
            in_text = false;
        } else if (n == "rPh") {
            if (phonetic > 0) --phonetic;
        } else if (n == "c" && cell) {
            const XCell c = std::move(*cell);
            cell.reset();
            std::string text = xlsx_value(c, strings, kinds, date1904);
            // This must come before any use of c.col + 1, which would wrap to 0 for the bad
            // column. Returning on empty text also keeps blank cells from creating rows or
            // padding, and from erasing an earlier text at the same place.
            if (c.col >= kMaxColumns || text.empty()) return;
            auto it = rows.find(row);
            if (it == rows.end()) {
                if (rows.size() >= kMaxRows) return;
                it = rows.emplace(row, Row()).first;
            }
            Row& list = it->second;
            // A repeated cell replaces the earlier text, so the old bytes are taken off first: 10
            // stored bytes with 4 replaced by 7 make 13. Since text_bytes never exceeds the limit
            // and includes old, neither subtraction can go below zero.
            const std::size_t old = c.col < list.size() ? list[c.col].size() : 0;
            if (text.size() > kMaxTextBytes - (text_bytes - old)) return;
            if (list.size() < c.col + 1) {
                // Only the growth is charged: a row holding column 0 that gets column 3 adds 3
                // slots. The counters change after their checks, so a refused cell leaves them as
                // they were.
                const std::uint64_t add = c.col + 1 - list.size();
                if (slots + add > kMaxCells) return;
                slots += add;
                list.resize(c.col + 1);
            }
            text_bytes = text_bytes - old + text.size();
            list[c.col] = std::move(text);
        }
    }

    void text(std::string_view t) {
        if (!cell) return;
        if (in_value)
            push_capped(cell->value, cell->value_chars, t);
        else if (in_text && phonetic == 0)
            push_capped(cell->inline_text, cell->inline_chars, t);
    }
};

}  // namespace

std::vector<std::string> shared_strings(std::string_view xml) {
    std::vector<std::string> out;
    std::optional<std::string> item;
    std::size_t item_chars = 0;
    bool in_text = false;
    std::uint64_t phonetic = 0;
    walk(xml, [&](const WalkEv& ev) {
        switch (ev.kind) {
        case WalkEv::Kind::Start:
            if (ev.element->name == "si") {
                item.emplace();
                item_chars = 0;
            } else if (ev.element->name == "t")
                in_text = true;
            else if (ev.element->name == "rPh")
                ++phonetic;
            break;
        case WalkEv::Kind::Text:
            if (in_text && phonetic == 0 && item) push_capped(*item, item_chars, ev.text);
            break;
        case WalkEv::Kind::End:
            if (ev.text == "t") {
                in_text = false;
            } else if (ev.text == "rPh") {
                if (phonetic > 0) --phonetic;
            } else if (ev.text == "si" && item) {
                // Items past the limit are left off the end, so the indexes of those kept still
                // hold; a cell that points past them gets an empty text.
                if (out.size() < kMaxSharedStrings) out.push_back(std::move(*item));
                item.reset();
            }
            break;
        }
    });
    return out;
}

std::vector<std::optional<DateKind>> cell_formats(std::string_view xml) {
    FormatKinds custom;
    std::vector<std::uint32_t> ids;
    bool in_xfs = false;
    walk(xml, [&](const WalkEv& ev) {
        // Only an xf inside cellXfs counts. One elsewhere in the part would shift the positions
        // that the cells' style numbers refer to.
        if (ev.kind == WalkEv::Kind::End && ev.text == "cellXfs") in_xfs = false;
        if (ev.kind != WalkEv::Kind::Start) return;
        const Element& el = *ev.element;
        if (el.name == "numFmt" && custom.size() < kMaxFormats) {
            if (const auto id = xlsx_format_id(el)) custom[*id] = custom_date(attr(el, "formatCode").value_or(""));
        } else if (el.name == "cellXfs") {
            in_xfs = true;
        } else if (el.name == "xf" && in_xfs && ids.size() < kMaxFormats) {
            ids.push_back(xlsx_format_id(el).value_or(0));
        }
    });
    std::vector<std::optional<DateKind>> out;
    out.reserve(ids.size());
    // Resolved after the walk, so a custom format is found even if it is defined after the xf that
    // uses it.
    for (std::uint32_t id : ids) out.push_back(date_kind_of_format(id, custom));
    return out;
}

// Reads the leading letters as a base-26 number with A as 1, then makes it zero-based: "AB12"
// gives 1 * 26 + 2 - 1 = 27. No letters, or more than three, give nothing.
std::optional<std::uint64_t> ref_col(std::string_view ref) {
    std::uint64_t n = 0;
    std::size_t letters = 0;
    for (char c : ref) {
        if (!base::is_ascii_letter(c)) break;
        if (++letters > 3) return std::nullopt;
        n = n * 26 + static_cast<std::uint64_t>(base::ascii_upper(c) - 'A' + 1);
    }
    if (letters == 0) return std::nullopt;
    return n - 1;
}

std::string xlsx_value(const XCell& c, const std::vector<std::string>& strings,
                       const std::vector<std::optional<DateKind>>& kinds, bool date1904) {
    const std::string_view trimmed = base::trim_white_space(c.value);
    const std::string type = c.cell_type.value_or("");
    if (c.cell_type) {
        if (type == "inlineStr") return c.inline_text;
        if (type == "str" || type == "e") return c.value;
        if (type == "b") return trimmed == "1" || base::ascii_iequal(trimmed, "true") ? "TRUE" : "FALSE";
        if (type == "d") return iso_datetime(trimmed).value_or(std::string(trimmed));
        if (type == "s") {
            const auto i = parse_unsigned(trimmed);
            return i && *i < strings.size() ? strings[*i] : std::string();
        }
    }
    // Reached by cells with no type or one not handled above.
    if (trimmed.empty()) return c.inline_text;
    const auto x = parse_double(trimmed);
    if (!x) return std::string(trimmed);
    // A style past the list, one that is no date, or a serial that gives no date falls through to
    // the plain number.
    if (c.style < kinds.size() && kinds[c.style])
        if (auto d = serial_date(date1904, *kinds[c.style], *x)) return std::move(*d);
    return number(*x);
}

std::expected<Rows, std::string> xlsx_rows(Package& p, std::string_view path) {
    auto wb = workbook(p);
    if (!wb) return std::unexpected(std::move(wb.error()));
    // A part named by the workbook's relationships, else its usual name when the package has it.
    const auto part_of = [&](const std::optional<std::string>& named,
                             std::string_view usual) -> std::expected<std::optional<std::string>, std::string> {
        std::string where;
        if (named)
            where = *named;
        else if (p.has(usual))
            where = usual;
        else
            return std::nullopt;
        auto bytes = p.read(where);
        if (!bytes) return std::unexpected(std::move(bytes.error()));
        return std::optional<std::string>(std::move(*bytes));
    };
    auto sst = part_of(wb->shared_strings_path, "xl/sharedStrings.xml");
    if (!sst) return std::unexpected(std::move(sst.error()));
    // Without this part the list is empty and cells of type "s" come out empty; without styles,
    // date serials show as numbers.
    const std::vector<std::string> strings = *sst ? shared_strings(**sst) : std::vector<std::string>();
    auto styles = part_of(wb->styles_path, "xl/styles.xml");
    if (!styles) return std::unexpected(std::move(styles.error()));
    const auto kinds = *styles ? cell_formats(**styles) : std::vector<std::optional<DateKind>>();
    auto sheet = p.read(path);
    if (!sheet) return std::unexpected(std::move(sheet.error()));

    // The visitor holds references to both lists, so they must outlive the walk.
    XlsxSheetVisitor v(strings, kinds, wb->date1904);
    walk_into(*sheet, v);
    Grid g;
    // The map yields rows in ascending number whatever their order in the sheet. The number itself
    // is not passed on.
    for (auto& [n, row] : v.rows) g.push(std::move(row), 1);
    return std::move(g.rows);
}

}  // namespace quirewell::formats::sheet
