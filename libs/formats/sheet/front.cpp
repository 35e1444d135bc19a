// The front of the workbook readers: the kind of a file, its sheet names, one sheet's rows, and
// merge-field names for a header row.
#include <unordered_set>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "formats/sheet/readers.hpp"

namespace quirewell::formats::sheet {

namespace {

// Picks a reader by the first bytes of a file and brings the results into one form. Compound files
// go straight to the xls functions; anything else is opened as a package by open_sheets, which
// yields either a parsed workbook or OpenDocument content. sheet_names and read_rows both branch
// on which of the two is present, and read_rows needs the names before it can choose a sheet.
// Failures travel up as error texts, except in detect, which just gives no kind. field_names
// stands apart and works on a header row alone.
constexpr std::string_view kCompoundSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Looks at the signature only, so a compound file that holds something else still reaches the xls
// functions, and their error is the one returned.
bool sheet_compound(std::string_view bytes) { return bytes.size() >= 8 && bytes.starts_with(kCompoundSignature); }

std::string not_a_spreadsheet() { return "not an Excel or OpenDocument spreadsheet"; }

std::vector<std::string> names_of(const Workbook& wb) {
    std::vector<std::string> names;
    names.reserve(wb.sheets.size());
    for (const SheetRef& s : wb.sheets) names.push_back(s.name);
    return names;
}

}  // namespace

// Leading dots are optional and ASCII case is ignored, so ".XLSX" and "xlsx" both match; an empty
// text does not.
bool is_extension(std::string_view ext) {
    while (ext.starts_with('.')) ext.remove_prefix(1);
    for (std::string_view e : {"xlsx", "xlsm", "xls", "ods"})
        if (base::ascii_iequal(ext, e)) return true;
    return false;
}

std::optional<SheetKind> detect(std::string_view bytes) {
    if (xls::is_xls(bytes)) return SheetKind::Xls;
    // The cheap test for "PK" spares other files the attempt to open a package. An error from
    // opening is dropped here, whereas open_sheets passes it on.
    if (bytes.size() >= 2 && bytes.starts_with("PK")) {
        auto p = Package::open(bytes);
        if (!p) return std::nullopt;
        return p->kind();
    }
    return std::nullopt;
}

namespace {

// A zip workbook opened: the package with its workbook part read (xlsx), or the content part of
// an OpenDocument spreadsheet.
struct OpenedSheets {
    Package package;
    // Set for xlsx and empty for OpenDocument; callers use its presence to tell which of the two
    // they hold. `content` is filled only in the OpenDocument case.
    std::optional<Workbook> workbook;
    std::string content;
};

std::expected<OpenedSheets, std::string> open_sheets(std::string_view bytes) {
    auto p = Package::open(bytes);
    if (!p) return std::unexpected(std::move(p.error()));
    const auto kind = p->kind();
    if (kind == SheetKind::Xlsx) {
        auto wb = workbook(*p);
        if (!wb) return std::unexpected(std::move(wb.error()));
        // The package is moved last, after its part has been read from it. It travels along
        // because read_rows still needs it to reach the sheet parts.
        return OpenedSheets{std::move(*p), std::move(*wb), {}};
    }
    if (kind == SheetKind::Ods) {
        auto content = p->read("content.xml");
        if (!content) return std::unexpected(std::move(content.error()));
        return OpenedSheets{std::move(*p), std::nullopt, std::move(*content)};
    }
    return std::unexpected(not_a_spreadsheet());
}

}  // namespace

std::expected<std::vector<std::string>, std::string> sheet_names(std::string_view bytes) {
    if (sheet_compound(bytes)) return xls::sheet_names(bytes);
    auto opened = open_sheets(bytes);
    if (!opened) return std::unexpected(std::move(opened.error()));
    if (opened->workbook) return names_of(*opened->workbook);
    // Without a sheet index the walk collects names and no rows.
    auto read = ods_read(opened->content, std::nullopt);
    if (!read) return std::unexpected(std::move(read.error()));
    return std::move(read->names);
}

// Names come first, then the selection is resolved against them, then the rows of that one sheet
// are read.
std::expected<SheetRows, std::string> read_rows(std::string_view bytes, const SheetSel& sel) {
    if (sheet_compound(bytes)) return xls::read_rows(bytes, sel);
    auto opened = open_sheets(bytes);
    if (!opened) return std::unexpected(std::move(opened.error()));
    SheetRows out;
    if (opened->workbook) {
        out.names = names_of(*opened->workbook);
    } else {
        auto read = ods_read(opened->content, std::nullopt);
        if (!read) return std::unexpected(std::move(read.error()));
        out.names = std::move(read->names);
    }
    // The index refers to `out.names`, which names_of builds in the order of `sheets`, so it is
    // valid for both lists.
    const auto i = resolve(out.names, sel);
    if (!i) return std::unexpected(std::move(i.error()));
    if (opened->workbook) {
        const auto& sheets = opened->workbook->sheets;
        if (*i >= sheets.size()) return std::unexpected(std::string("no such sheet"));
        auto rows = xlsx_rows(opened->package, sheets[*i].path);
        if (!rows) return std::unexpected(std::move(rows.error()));
        out.rows = std::move(*rows);
    } else {
        // OpenDocument content is walked a second time, because the index was not known until the
        // names had been read. Only the rows of this pass are used.
        auto read = ods_read(opened->content, *i);
        if (!read) return std::unexpected(std::move(read.error()));
        out.rows = std::move(read->rows);
    }
    return out;
}

// Gives one name per header cell, in the same order, so positions still match the columns. The
// header "Name", " name ", "" becomes "Name", "name 2", "Column 3".
std::vector<std::string> field_names(const std::vector<std::string>& header) {
    std::vector<std::string> out;
    out.reserve(header.size());
    std::unordered_set<std::string> taken;  // the names given so far, ASCII letters in lower case
    for (std::size_t p = 0; p < header.size(); ++p) {
        std::string stem(base::trim_white_space(header[p]));
        if (stem.empty()) stem = "Column " + std::to_string(p + 1);
        std::string candidate = stem;
        // Counts up until a name is free, including against names that already end in a number:
        // after "A" and "A 2", a further "a" becomes "a 3".
        for (std::uint64_t n = 2; taken.contains(base::ascii_lower(candidate)); ++n)
            candidate = stem + " " + std::to_string(n);
        taken.insert(base::ascii_lower(candidate));
        out.push_back(std::move(candidate));
    }
    return out;
}

}  // namespace quirewell::formats::sheet
