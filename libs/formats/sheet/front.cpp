// The front of the workbook readers: the kind of a file, its sheet names, one sheet's rows, and
// merge-field names for a header row.
#include <unordered_set>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "formats/sheet/readers.hpp"

namespace quirewell::formats::sheet {

namespace {

constexpr std::string_view kCompoundSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

bool sheet_compound(std::string_view bytes) { return bytes.size() >= 8 && bytes.starts_with(kCompoundSignature); }

std::string not_a_spreadsheet() { return "not an Excel or OpenDocument spreadsheet"; }

std::vector<std::string> names_of(const Workbook& wb) {
    std::vector<std::string> names;
    names.reserve(wb.sheets.size());
    for (const SheetRef& s : wb.sheets) names.push_back(s.name);
    return names;
}

}  // namespace

bool is_extension(std::string_view ext) {
    while (ext.starts_with('.')) ext.remove_prefix(1);
    for (std::string_view e : {"xlsx", "xlsm", "xls", "ods"})
        if (base::ascii_iequal(ext, e)) return true;
    return false;
}

std::optional<SheetKind> detect(std::string_view bytes) {
    if (xls::is_xls(bytes)) return SheetKind::Xls;
    if (bytes.size() >= 2 && bytes.starts_with("PK")) {
        auto p = Package::open(bytes);
        if (!p) return std::nullopt;
        return p->kind();
    }
    return std::nullopt;
}

std::expected<std::vector<std::string>, std::string> sheet_names(std::string_view bytes) {
    if (sheet_compound(bytes)) return xls::sheet_names(bytes);
    auto p = Package::open(bytes);
    if (!p) return std::unexpected(std::move(p.error()));
    switch (p->kind().value_or(SheetKind::Xls)) {
    case SheetKind::Xlsx: {
        auto wb = workbook(*p);
        if (!wb) return std::unexpected(std::move(wb.error()));
        return names_of(*wb);
    }
    case SheetKind::Ods: {
        auto content = p->read("content.xml");
        if (!content) return std::unexpected(std::move(content.error()));
        auto read = ods_read(*content, std::nullopt);
        if (!read) return std::unexpected(std::move(read.error()));
        return std::move(read->names);
    }
    case SheetKind::Xls:
        break;  // a zip package is never a legacy workbook: no kind
    }
    return std::unexpected(not_a_spreadsheet());
}

std::expected<SheetRows, std::string> read_rows(std::string_view bytes, const SheetSel& sel) {
    if (sheet_compound(bytes)) return xls::read_rows(bytes, sel);
    auto p = Package::open(bytes);
    if (!p) return std::unexpected(std::move(p.error()));
    switch (p->kind().value_or(SheetKind::Xls)) {
    case SheetKind::Xlsx: {
        auto wb = workbook(*p);
        if (!wb) return std::unexpected(std::move(wb.error()));
        SheetRows out;
        out.names = names_of(*wb);
        const auto i = resolve(out.names, sel);
        if (!i) return std::unexpected(std::move(i.error()));
        if (*i >= wb->sheets.size()) return std::unexpected(std::string("no such sheet"));
        auto rows = xlsx_rows(*p, wb->sheets[*i].path);
        if (!rows) return std::unexpected(std::move(rows.error()));
        out.rows = std::move(*rows);
        return out;
    }
    case SheetKind::Ods: {
        auto content = p->read("content.xml");
        if (!content) return std::unexpected(std::move(content.error()));
        auto listed = ods_read(*content, std::nullopt);
        if (!listed) return std::unexpected(std::move(listed.error()));
        const auto i = resolve(listed->names, sel);
        if (!i) return std::unexpected(std::move(i.error()));
        auto read = ods_read(*content, *i);
        if (!read) return std::unexpected(std::move(read.error()));
        return SheetRows{std::move(listed->names), std::move(read->rows)};
    }
    case SheetKind::Xls:
        break;
    }
    return std::unexpected(not_a_spreadsheet());
}

std::vector<std::string> field_names(const std::vector<std::string>& header) {
    std::vector<std::string> out;
    out.reserve(header.size());
    std::unordered_set<std::string> taken;  // the names given so far, ASCII letters in lower case
    for (std::size_t p = 0; p < header.size(); ++p) {
        std::string stem(base::trim_white_space(header[p]));
        if (stem.empty()) stem = "Column " + std::to_string(p + 1);
        std::string candidate = stem;
        for (std::uint64_t n = 2; taken.contains(base::ascii_lower(candidate)); ++n)
            candidate = stem + " " + std::to_string(n);
        taken.insert(base::ascii_lower(candidate));
        out.push_back(std::move(candidate));
    }
    return out;
}

}  // namespace quirewell::formats::sheet
