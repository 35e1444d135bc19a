// OpenDocument spreadsheets: the sheet names of content.xml, and one sheet's rows with their
// repeated rows and cells, covered cells and paragraph text.
#include <fmt/format.h>
#include <cmath>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "formats/sheet/readers.hpp"

namespace quirewell::formats::sheet {

namespace {

// Turns the elements of a content part into sheet names and the rows of one wanted sheet.
// OdsVisitor holds the open row, the open cell and nesting counters between calls, so its events
// must arrive in document order. A cell opens in start, gathers its text, and on closing is turned
// by ods_value into display text and added to the row; a closing row goes to the Grid with its
// repeat count. ods_read runs the walk and hands over the result.
constexpr std::size_t kMaxOdsSheets = 4'096;
constexpr std::size_t kMaxOdsRowCells = 1'000;
constexpr std::uint64_t kMaxOdsSpaces = 1'000;

// A repeat count attribute: 0, missing or unreadable counts once.
std::uint64_t ods_repeat(const Element& el, std::string_view name) {
    const auto v = attr(el, name);
    const auto n = v ? parse_unsigned(base::trim_white_space(*v)) : std::nullopt;
    return n && *n > 0 ? *n : 1;
}

// A duration of the form PT…H…M…S as hours, minutes and seconds.
std::optional<std::string> ods_duration(std::string_view v) {
    if (!v.starts_with("PT")) return std::nullopt;
    std::uint64_t hours = 0, minutes = 0;
    double seconds = 0;
    std::string buffer;
    const std::string_view rest = v.substr(2);
    for (std::size_t i = 0; i < rest.size();) {
        const char c = rest[i];
        // A whole character joins the buffer while it holds fewer than 20 bytes.
        std::size_t len = 1;
        while (i + len < rest.size() && (static_cast<unsigned char>(rest[i + len]) & 0xC0) == 0x80) ++len;
        const std::string_view one = rest.substr(i, len);
        i += len;
        // A number comes before its unit, so the buffer holds whatever was read since the last
        // unit: "PT09H05M30S" gives 09:05:30. Hours are not wrapped at 24, so "PT30H" gives
        // "30:00".
        if (c == 'H' || c == 'M') {
            const auto n = parse_unsigned(buffer);
            if (!n) return std::nullopt;
            (c == 'H' ? hours : minutes) = *n;
            buffer.clear();
        } else if (c == 'S') {
            const auto x = parse_double(buffer);
            if (!x) return std::nullopt;
            seconds = *x;
            buffer.clear();
        } else {
            if (buffer.size() >= 20) return std::nullopt;
            buffer += one;
        }
    }
    const double r = std::round(seconds);
    std::uint64_t s = 0;
    // Converting NaN, a negative or a too large double to an unsigned integer is undefined, so
    // those cases are settled before the cast.
    if (std::isnan(r) || r <= 0)
        s = 0;
    else if (r >= 18446744073709551616.0)
        s = UINT64_MAX;
    else
        s = static_cast<std::uint64_t>(r);
    if (s == 0) return fmt::format("{:02}:{:02}", hours, minutes);
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, s);
}

struct OdsRow {
    Row cells;
    // Empty cells seen since the last text. They are added only once another text follows, so
    // blanks at the end of a row take no room, even with a huge repeat count.
    std::uint64_t pending = 0;
    std::uint64_t repeat = 1;
    std::size_t bytes = 0;  // of the texts in `cells`
};

struct OdsVisitor {
    // Position of the sheet whose rows are wanted; empty when only the names are.
    std::optional<std::size_t> wanted;
    // Open tables around the current point: 1 is a sheet itself, more means a table nested inside
    // it.
    std::size_t depth = 0;
    std::vector<std::string> names;
    // True while inside the wanted sheet; rows and cells are looked at only then.
    bool active = false;
    std::optional<OdsRow> row;
    std::optional<OCell> cell;
    // Above zero inside a covered cell or an annotation, whose text must not reach the cell.
    std::size_t skip = 0;
    // Open paragraphs and headings; text outside them, such as white space between elements, is
    // ignored.
    std::size_t para = 0;
    Grid grid;

    void text(std::string_view piece) {
        if (para > 0 && skip == 0 && cell) push_capped(cell->text, cell->chars, piece);
    }

    void start(const Element& el) {
        const std::string_view n = el.name;
        if (n == "table") {
            // Only an outermost table is a sheet and gets a name. A nested one just raises
            // `depth`, which shuts out its rows and cells.
            if (depth == 0) {
                const std::size_t i = names.size();
                active = false;
                // Sheets beyond the limit get no name and stay inactive.
                if (i < kMaxOdsSheets) {
                    active = wanted == i;
                    names.push_back(attr(el, "name").value_or("Sheet" + std::to_string(i + 1)));
                }
            }
            ++depth;
            return;
        }
        if (!active || depth != 1) return;
        if (n == "table-row") {
            row = OdsRow{{}, 0, ods_repeat(el, "number-rows-repeated"), 0};
        } else if ((n == "table-cell" || n == "covered-table-cell") && row) {
            OCell c;
            c.repeat = ods_repeat(el, "number-columns-repeated");
            if (n == "table-cell") {
                c.value_type = attr(el, "value-type").value_or("");
                // Only these types have a typed value to read; other cells show their paragraph
                // text.
                const char* which = c.value_type == "date"      ? "date-value"
                                    : c.value_type == "time"    ? "time-value"
                                    : c.value_type == "boolean" ? "boolean-value"
                                    : c.value_type == "float"   ? "value"
                                                                : nullptr;
                if (which) c.value = attr(el, which);
            } else {
                // A covered cell still holds its column position. With its text suppressed it ends
                // up empty and is counted as a blank.
                ++skip;
            }
            cell = std::move(c);
        } else if ((n == "p" || n == "h") && cell) {
            // A line break goes between paragraphs, not before the first: "a" and "b" give two
            // lines. `para` rises even while skipping, so that it balances with end.
            if (skip == 0 && cell->paragraphs > 0) push_capped(cell->text, cell->chars, "\n");
            if (skip == 0) ++cell->paragraphs;
            ++para;
        } else if (n == "s") {
            if (para > 0 && skip == 0 && cell) {
                // Capped before the string is built, so a huge count cannot claim memory.
                const std::uint64_t count = std::min(ods_repeat(el, "c"), kMaxOdsSpaces);
                text(std::string(static_cast<std::size_t>(count), ' '));
            }
        } else if (n == "tab") {
            text("\t");
        } else if (n == "line-break") {
            text("\n");
        } else if (n == "annotation" && cell) {
            ++skip;
        }
    }

    void end_cell() {
        std::optional<OCell> c = std::move(cell);
        // A moved-from optional still holds a value, so it has to be cleared by hand.
        cell.reset();
        if (!c || !row) return;
        std::string text = ods_value(*c);
        Row& cells = row->cells;
        if (text.empty()) {
            row->pending = row->pending > UINT64_MAX - c->repeat ? UINT64_MAX : row->pending + c->repeat;
            return;
        }
        // With A in the row, an empty cell repeated 3 times and then B repeated twice, the row
        // becomes A, three blanks, B, B. Neither step can pass kMaxOdsRowCells, so the
        // subtractions do not wrap.
        const std::uint64_t blanks = std::min<std::uint64_t>(row->pending, kMaxOdsRowCells - cells.size());
        cells.resize(cells.size() + static_cast<std::size_t>(blanks));
        row->pending = 0;
        const std::uint64_t copies = std::min<std::uint64_t>(c->repeat, kMaxOdsRowCells - cells.size());
        for (std::uint64_t i = 0; i < copies && text.size() <= kMaxTextBytes - row->bytes; ++i) {
            row->bytes += text.size();
            cells.push_back(text);
        }
    }

    void end(std::string_view n) {
        if (n == "table") {
            const std::size_t was = depth;
            if (depth > 0) --depth;
            // Closing a nested table leaves the sheet active; only the outermost one ends it.
            if (was <= 1) active = false;
            return;
        }
        if (!active || depth != 1) return;
        if (n == "p" || n == "h") {
            if (para > 0) --para;
        } else if (n == "table-row") {
            if (row) {
                grid.push(std::move(row->cells), row->repeat);
                row.reset();
            }
        } else if (n == "annotation") {
            if (skip > 0) --skip;
        } else if (n == "covered-table-cell") {
            if (skip > 0) --skip;
            end_cell();
        } else if (n == "table-cell") {
            end_cell();
        }
    }
};

}  // namespace

// Prefers the typed value and falls back to the paragraph text when it is missing or unreadable.
// Booleans have no such fallback: any value other than "1" or "true" gives FALSE.
std::string ods_value(const OCell& c) {
    if (!c.value) return c.text;
    const std::string_view v = base::trim_white_space(*c.value);
    if (c.value_type == "date") return iso_datetime(v).value_or(c.text);
    if (c.value_type == "time") return ods_duration(v).value_or(c.text);
    if (c.value_type == "boolean") return v == "1" || base::ascii_iequal(v, "true") ? "TRUE" : "FALSE";
    if (c.value_type == "float") {
        if (const auto x = parse_double(v)) return number(*x);
        return c.text;
    }
    return c.text;
}

// Fails only when no sheet was named. An index past the last sheet gives the names with no rows,
// so callers should resolve it first.
std::expected<SheetRows, std::string> ods_read(std::string_view content, std::optional<std::size_t> sheet) {
    OdsVisitor v;
    v.wanted = sheet;
    walk_into(content, v);
    if (v.names.empty()) return std::unexpected(std::string("the spreadsheet has no sheets"));
    return SheetRows{std::move(v.names), std::move(v.grid.rows)};
}

}  // namespace quirewell::formats::sheet
