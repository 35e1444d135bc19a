#pragma once
// Weighing the Cyrillic and Greek single-byte code pages against each other and against what
// the byte-statistics detector guessed: short texts and texts in capitals fool the detector
// (a few words of KOI8-R read as Greek, Windows-1251 as Hebrew or KOI8-R), so each code page's
// reading of the bytes is scored by how much it looks like text of its script. Also the
// encoding steps the text reader, the weighing and the HTML reader's charset sniff share.
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::formats::txt {

// The encoding (a canonical name of `encoding_of`) `sample` reads best in: `guess`, the
// detector's single-byte encoding, unless a Cyrillic or Greek code page reads clearly better.
std::string_view weigh_code_pages(std::string_view sample, std::string_view guess);

// The canonical name of the encoding a label names, none for an unknown label.
std::optional<std::string_view> encoding_of(std::string_view label);
// The bytes in a named encoding (a canonical name of `encoding_of`), with replacement and
// without byte-order-mark handling.
std::string decode_in(std::string_view bytes, std::string_view encoding);
// The bytes as UTF-8, each maximal ill-formed subsequence replaced by one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace quirewell::formats::txt
