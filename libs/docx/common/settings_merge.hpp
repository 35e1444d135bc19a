#pragma once
// Merging a settings part that was read with the freshly written one, on the XML text itself so
// that carried elements keep their exact bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirewell::docx::settings_merge {

// One top-level child of the settings root: its name and the byte range of its source text.
struct Child {
    std::string name;
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct Scan {
    std::size_t content_start = 0;
    std::size_t content_end = 0;
    std::vector<Child> list;
};

// The children of the settings root, or nothing when the text cannot be scanned safely.
std::optional<Scan> children(std::string_view text);
// Whether the part holds a child the model does not own.
bool has_unowned(std::string_view bytes);
// The kept part rebuilt with the fresh part's owned elements; nothing when that cannot be done
// safely. A kept element that refers to a relationship ("r:id") is dropped: its relationship
// would point into the package it was read from.
std::optional<std::string> merge(std::string_view kept, std::string_view fresh);
std::optional<std::string> merge_compat(std::string_view kept, std::string_view fresh);

}  // namespace quirewell::docx::settings_merge
