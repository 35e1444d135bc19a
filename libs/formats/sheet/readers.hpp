#pragma once
// The pieces the three workbook readers share, and the readers themselves.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/sheet/sheet.hpp"

namespace quirewell::zip {
class Archive;
}

namespace quirewell::formats::sheet {

// ---- Row store ----

inline constexpr std::size_t kMaxRows = 100'000;
inline constexpr std::size_t kMaxCells = 2'000'000;
inline constexpr std::size_t kMaxCellChars = 32'767;
// Bytes of cell text one sheet keeps in all: one long text copied into many cells (a shared
// string, a repeated cell or row) would otherwise take gigabytes from a file of a few kilobytes.
inline constexpr std::size_t kMaxTextBytes = 256u << 20;

struct Grid {
    Rows rows;
    std::size_t cells = 0;
    std::size_t bytes = 0;  // of the texts in `rows`, at most kMaxTextBytes
    // Stores `row` (its trailing blank cells cut) `repeat` times, within the row and cell caps.
    void push(Row row, std::uint64_t repeat);
};

// Appends `piece` to `text`, keeping the text within kMaxCellChars characters.
void push_capped(std::string& text, std::string_view piece);
// The same for a text whose character count the caller keeps in `chars`, so that many small
// pieces cost no recount of the text each: a cell of 32,767 characters followed by two million
// character references (a 10 MB worksheet) takes 17 s when every piece counts the text again,
// 21 ms with the count kept (bench_sheet, BM_XlsxCellOfCharacterReferences). The cell records
// keep that count beside their texts (`XCell::value_chars`, `inline_chars`, `OCell::chars`).
void push_capped(std::string& text, std::size_t& chars, std::string_view piece);

// ---- Display of numbers and dates ----

enum class DateKind : std::uint8_t { Date, Time, DateTime };

std::optional<DateKind> builtin_kind(std::uint32_t format_id);
std::optional<DateKind> custom_date(std::string_view code);
// The date kind of a cell format's number format: the workbook's own format codes (classified by
// `custom_date`) before the built-in ids.
using FormatKinds = std::map<std::uint32_t, std::optional<DateKind>>;
std::optional<DateKind> date_kind_of_format(std::uint32_t format_id, const FormatKinds& own);
std::optional<std::string> serial_date(bool date1904, DateKind kind, double serial);
std::optional<std::string> iso_datetime(std::string_view text);
std::string number(double x);
// A decimal floating-point number as the cell formats write them ("-1.5e3", "inf", "NaN").
std::optional<double> parse_double(std::string_view s);
// An unsigned decimal, a leading "+" allowed, saturating at the type's largest value.
std::optional<std::uint64_t> parse_unsigned(std::string_view s);

// ---- Packages and XML parts ----

// An element as the walk shows it: its local name and its well-formed attributes as written.
struct Element {
    std::string_view name;
    std::span<const std::pair<std::string_view, std::string_view>> attrs;
};

struct WalkEv {
    enum class Kind : std::uint8_t { Start, End, Text };
    Kind kind = Kind::Text;
    const Element* element = nullptr;  // Start
    std::string_view text;             // End: the local name; Text: the character data
};

void walk(std::string_view xml, const std::function<void(const WalkEv&)>& visit);
// The walk handed to a visitor's start(element), end(local name) and text(piece).
template <class V>
void walk_into(std::string_view xml, V& v) {
    walk(xml, [&](const WalkEv& ev) {
        switch (ev.kind) {
        case WalkEv::Kind::Start:
            v.start(*ev.element);
            break;
        case WalkEv::Kind::End:
            v.end(ev.text);
            break;
        case WalkEv::Kind::Text:
            v.text(ev.text);
            break;
        }
    });
}
std::optional<std::string> attr(const Element& e, std::string_view local_name);
std::string_view local_name(std::string_view qname);

struct Rel {
    std::string id;
    std::string rel_type;
    std::string target;
};
std::vector<Rel> relationships(std::string_view xml, std::string_view base);

struct SheetRef {
    std::string name;
    std::string path;
};

struct Workbook {
    std::vector<SheetRef> sheets;
    std::optional<std::string> shared_strings_path;
    std::optional<std::string> styles_path;
    bool date1904 = false;
};

class Package {
public:
    static std::expected<Package, std::string> open(std::string_view bytes);
    Package(Package&&) noexcept;
    Package& operator=(Package&&) noexcept;
    ~Package();

    bool has(std::string_view name) const;
    std::expected<std::string, std::string> read(std::string_view name);
    std::optional<std::string> workbook_path();
    std::optional<SheetKind> kind();

private:
    friend struct Testing;
    Package() = default;
    std::unique_ptr<zip::Archive> archive_;
    std::uint64_t total_ = 0;
};

std::expected<Workbook, std::string> workbook(Package& p);

// ---- The xlsx worksheet ----

struct XCell {
    std::optional<std::string> cell_type;
    std::string value;
    std::string inline_text;
    std::uint64_t col = 0;
    std::uint64_t style = 0;
    std::size_t value_chars = 0;  // characters of `value` and `inline_text`
    std::size_t inline_chars = 0;
};

std::vector<std::string> shared_strings(std::string_view xml);
std::vector<std::optional<DateKind>> cell_formats(std::string_view xml);
std::string xlsx_value(const XCell& c, const std::vector<std::string>& strings,
                       const std::vector<std::optional<DateKind>>& kinds, bool date1904);
std::optional<std::uint64_t> ref_col(std::string_view ref);
std::expected<Rows, std::string> xlsx_rows(Package& p, std::string_view path);

// ---- OpenDocument spreadsheets ----

struct OCell {
    std::string value_type;
    std::string text;
    std::optional<std::string> value;
    std::uint64_t repeat = 1;
    std::uint64_t paragraphs = 0;
    std::size_t chars = 0;  // of `text`
};

std::expected<SheetRows, std::string> ods_read(std::string_view content, std::optional<std::size_t> sheet);
std::string ods_value(const OCell& c);

// ---- Legacy BIFF8 workbooks ----

namespace xls {

struct Globals {
    std::vector<std::pair<std::string, std::uint32_t>> sheets;
    std::vector<std::string> strings;
    std::vector<std::optional<DateKind>> kinds;
    bool date1904 = false;
};

bool is_xls(std::string_view bytes);
std::expected<std::string, std::string> workbook_stream(std::string_view bytes);
std::expected<Globals, std::string> globals(std::string_view stream);
std::expected<std::vector<std::string>, std::string> sheet_names(std::string_view bytes);
std::expected<SheetRows, std::string> read_rows(std::string_view bytes, const SheetSel& sel);
std::optional<std::string> unicode_string(std::string_view data, std::size_t pos);

}  // namespace xls

}  // namespace quirewell::formats::sheet
