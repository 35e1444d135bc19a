#pragma once
// Reading an installed Hunspell dictionary: both files bounded in size, decoded by the character
// set the affix file names, and built into an AffixDict.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "proof/affix.hpp"

namespace quirewell::proof::hunspell {

std::expected<AffixDict, std::string> load(const std::filesystem::path& aff, const std::filesystem::path& dic);
// The two files' texts as UTF-8, by the SET line of the affix file's first 8,192 bytes.
std::expected<std::pair<std::string, std::string>, std::string> decode(std::string_view aff, std::string_view dic);
// A single-byte text: bytes below 0x80 as ASCII, a byte b from 0x80 up as the character at
// b - 0x80 of `table` (U+FFFD past its end).
std::string decode_high(std::string_view bytes, std::u16string_view table);
// ISO-8859-2: bytes below 0xA0 as the same code point, from 0xA0 up by the published table.
std::string decode_latin2(std::string_view bytes);

}  // namespace quirewell::proof::hunspell
