#pragma once
// Reading an installed Hunspell dictionary: both files bounded in size, decoded by the character
// set the affix file names, and built into an AffixDict.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "proof/affix.hpp"

namespace quirewell::proof::hunspell {

constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;

// The bytes of a file of at most kMaxFileBytes, or why it cannot be read. Public because the
// Turkish dictionary, which builds its own word tables, reads its two files through it too.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);
std::expected<AffixDict, std::string> load(const std::filesystem::path& aff, const std::filesystem::path& dic);
// The two files' texts as UTF-8, by the SET line of the affix file's first 8,192 bytes.
std::expected<std::pair<std::string, std::string>, std::string> decode(std::string_view aff, std::string_view dic);
// A single-byte text: bytes below 0x80 as ASCII, a byte b from 0x80 up as the character at
// b - 0x80 of `table` (U+FFFD past its end).
std::string decode_high(std::string_view bytes, std::u16string_view table);
// ISO-8859-2: bytes below 0xA0 as the same code point, from 0xA0 up by the published table.
std::string decode_latin2(std::string_view bytes);
// The upper halves (0x80 to 0xFF) of the KOI8-R and Windows-1251 code pages, 128 characters each.
extern const std::u16string_view kKoi8rHigh;
extern const std::u16string_view kCp1251High;

}  // namespace quirewell::proof::hunspell
