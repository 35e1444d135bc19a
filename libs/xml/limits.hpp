#pragma once
// The bounds the XML layer keeps on what it reads, so that hostile input stays small.
#include <cstddef>

namespace quirewell::xml::limits {

// Elements of one parsed document.
inline constexpr std::size_t kMaxElements = 8'000'000;
// Elements of one child of an entered element of a document read a child at a time, its reader
// keeping nothing of a child once read (the body of a word-processing document, block by block):
// four for each byte of the most text a paragraph may hold (4 MiB), for a paragraph formatted anew
// at every character takes three or so (a run, its text and, every other one, its properties and
// a property) and must open again.
inline constexpr std::size_t kMaxChildElements = std::size_t{16} << 20;
// Elements open at once while a document is parsed ("XML nesting too deep" beyond).
inline constexpr std::size_t kMaxOpenElements = 256;
// Levels below an element that walks over a tree visit (text, search, writing).
inline constexpr int kMaxTreeDepth = 256;
// Tokens of one markup-compatibility requirement, and the length of one token.
inline constexpr std::size_t kMaxRequirementTokens = 64;
inline constexpr std::size_t kMaxRequirementToken = 128;

}  // namespace quirewell::xml::limits
