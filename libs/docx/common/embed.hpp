#pragma once
// Unparsed elements carried for re-saving: the relationship ids an element refers to, and the
// element as XML that parses on its own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx/common/container.hpp"

namespace quirewell::docx {

// In drawing markup kept with an object, the attribute of a picture ("a:blip") that names the
// document's media in place of its relationship id; saving relates that media again.
inline constexpr std::string_view kKeptMediaAttr = "quirewell-media";

// The element serialised with the declarations of every body namespace on its root; nothing
// when it serialises to nothing, the text would pass 1 MiB, or the text would not be well-formed
// on its own (for instance a name of a package-level namespace, which no body declaration covers).
std::optional<std::string> standalone_xml(const El& element);

// Adds the ids that the tree refers to (attributes "r:…" and "o:relid") to `ids`, each once in
// order of first appearance, down to 256 levels below the element. False when there would be
// more than 64.
bool rel_ids(const El& element, std::vector<std::string>& ids, int depth = 0);

}  // namespace quirewell::docx
