#pragma once
// The compiled-in fonts. Thirteen small single-face files are linked into the program (Source
// Sans 3 ×4, Source Serif 4 ×5, Inter ×3, JetBrains Mono), and so is the table of larger East
// Asian faces (TolvaneFont rows), each a single font of its own.
//
//   for (const TolvaneFont* f : japanese_document_fonts()) use(f->family, FontBytes::from_static(f->data));
#include <cstdint>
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
// The font files of the table's rows.
std::span<const uint8_t> shippori_mincho();
std::span<const uint8_t> bizud_pgothic();
std::span<const uint8_t> bizud_pgothic_bold();
std::span<const uint8_t> bizud_mincho();
std::span<const uint8_t> noto_sans_cjk_sc();
// Lets the system take back the pages of the compiled-in files read so far: they lie read-only in
// the program's own file, so the next read of a page brings it in again from there. Start-up reads
// most of the small files and the tables of the large ones to list their faces and build the
// interface's glyphs, some 8 MiB that no frame reads again.
void release_pages();
}  // namespace compiled

// One row of the compiled-in font table.
struct TolvaneFont {
    std::string_view family;
    std::string_view style;
    std::vector<std::string_view> scripts;  // ISO 15924 tags
    std::span<const uint8_t> data;          // the font file's bytes (a single font), linked into the program
};

// COMPILED_FONTS, in table order: Shippori Mincho, BIZ UDPGothic Regular and Bold, BIZ UDMincho,
// Noto Sans CJK SC.
std::span<const TolvaneFont> compiled_fonts();

// Rows whose scripts include "Jpan" / "Hans", in table order.
std::vector<const TolvaneFont*> japanese_fonts();
std::vector<const TolvaneFont*> chinese_fonts();
// The Japanese rows ordered for documents (Mincho families first, Regular before other styles)
// and for the interface ("BIZ UDPGothic" first, the non-bold face before the bold one).
std::vector<const TolvaneFont*> japanese_document_fonts();
std::vector<const TolvaneFont*> japanese_ui_fonts();

}  // namespace quirewell::fonts
