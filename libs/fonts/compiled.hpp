#pragma once
// The compiled-in fonts. Thirteen small single-face files are linked into the program (Source
// Sans 3 ×4, Source Serif 4 ×5, Inter ×3, JetBrains Mono); of the table of larger East Asian,
// Arabic and Thai faces (TolvaneFont rows), Shippori Mincho is linked in too, and the others are
// mapped on first use from the files of the font packages that scripts/setup installs. A row
// whose file is missing has empty data and is skipped by the database.
//
//   for (const TolvaneFont* f : japanese_document_fonts()) use(f->family, f->data(), f->index());
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "fonts/font_bytes.hpp"

namespace quirewell::fonts {

namespace compiled {
struct BuiltinFile {
    std::string_view label;  // "Source Sans 3 Regular"
    std::span<const uint8_t> bytes;
};
// The thirteen built-in files in load order; the first is Source Sans 3 Regular.
std::span<const BuiltinFile> builtin_files();
// The font file of the table's Shippori Mincho row.
std::span<const uint8_t> shippori_mincho();
}  // namespace compiled

// One row of the compiled-in font table.
struct TolvaneFont {
    std::string_view family;
    std::string_view style;
    std::vector<std::string_view> scripts;  // ISO 15924 tags
    std::filesystem::path file;             // the installed file the row reads, when not linked in
    std::string_view member_family;         // for a collection: the family of the member to use
    std::span<const uint8_t> linked = {};   // the file's bytes linked into the program, if they are

    // The font file's bytes (the linked ones, else the file mapped once; empty when it is missing).
    const FontBytes& data() const;
    // The member of a collection that holds this row's face (0 for a single font).
    uint32_t index() const;
    bool has_script(std::string_view tag) const;
};

// COMPILED_FONTS, in table order: Shippori Mincho, BIZ UDPGothic Regular and Bold, BIZ UDMincho,
// Noto Sans CJK SC, Noto Sans Arabic, Noto Sans Thai.
std::span<const TolvaneFont> compiled_fonts();

// Rows whose scripts include "Jpan" / "Hans", in table order.
std::vector<const TolvaneFont*> japanese_fonts();
std::vector<const TolvaneFont*> chinese_fonts();
// The Japanese rows ordered for documents (Mincho families first, Regular before other styles)
// and for the interface ("BIZ UDPGothic" first, the non-bold face before the bold one).
std::vector<const TolvaneFont*> japanese_document_fonts();
std::vector<const TolvaneFont*> japanese_ui_fonts();

}  // namespace quirewell::fonts
