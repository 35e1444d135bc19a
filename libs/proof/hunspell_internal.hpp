#pragma once
// What the proofing library's own files share about Hunspell dictionary files: bounded reading
// (the Turkish dictionary builds its own word tables from the same two files) and the upper
// halves of the Cyrillic code pages.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quirewell::proof::hunspell {

constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;

// The bytes of a file of at most kMaxFileBytes, or why it cannot be read.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);
// The upper halves (0x80 to 0xFF) of the KOI8-R and Windows-1251 code pages, 128 characters each.
extern const std::u16string_view kKoi8rHigh;
extern const std::u16string_view kCp1251High;

}  // namespace quirewell::proof::hunspell
