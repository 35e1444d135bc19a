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

// The bytes of a file of at most kMaxFileBytes, or why it cannot be read.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);
std::expected<AffixDict, std::string> load(const std::filesystem::path& aff, const std::filesystem::path& dic);
// The two files' texts as UTF-8, by the SET line of the affix file's first 8,192 bytes.
std::expected<std::pair<std::string, std::string>, std::string> decode(std::string_view aff, std::string_view dic);
std::string decode_latin2(std::string_view bytes);
std::string decode_koi8r(std::string_view bytes);
std::string decode_cp1251(std::string_view bytes);

}  // namespace quirewell::proof::hunspell
