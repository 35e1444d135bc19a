#pragma once
// Spreadsheets read as mail-merge recipient lists: .xlsx and .xlsm workbooks, OpenDocument
// spreadsheets and legacy .xls workbooks. Every cell comes back as the text a merged letter
// shows, numbers and dates already formatted in fixed, locale-independent forms. Failures are
// message texts for the user.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quirewell::formats::sheet {

enum class SheetKind : std::uint8_t { Xlsx, Xls, Ods };

// Which sheet to read: by name, or by its 0-based position in the workbook's sheet list.
struct Name {
    std::string name;
};
struct Index {
    std::size_t index = 0;
};
using SheetSel = std::variant<Name, Index>;

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

struct SheetRows {
    std::vector<std::string> names;  // every sheet of the workbook, in order
    Rows rows;                       // the chosen sheet's non-blank rows
};

// The kind of workbook the bytes hold, from their content alone.
std::optional<SheetKind> detect(std::string_view bytes);
// Whether a file extension ("xlsx", ".ODS") names a workbook.
bool is_extension(std::string_view extension);
std::expected<std::vector<std::string>, std::string> sheet_names(std::string_view bytes);
std::expected<SheetRows, std::string> read_rows(std::string_view bytes, const SheetSel& sel);
// The position in `names` of the sheet a selection picks: the exact name, else the trimmed name
// ignoring ASCII case, or an index below the count.
std::expected<std::size_t, std::string> resolve(const std::vector<std::string>& names, const SheetSel& sel);
// Unique merge-field names for a header row ("Column 3" for a blank cell, "City 2" for a repeat).
std::vector<std::string> field_names(const std::vector<std::string>& header);

}  // namespace quirewell::formats::sheet
