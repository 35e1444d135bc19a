#pragma once
// The manifest of parts carried through a document unmodelled: per part its content type and
// relationships, kept as text in the document's pass-through map so that the writer can emit the
// parts again.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "docx/common/container.hpp"

namespace quirewell::docx {

// The pass-through key under which the manifest text is stored.
inline constexpr std::string_view kEmbeddedPartsKey = "quirewell:embedded.parts";

struct EmbeddedPart {
    std::string content_type;
    std::vector<Rel> rels;
    bool operator==(const EmbeddedPart&) const = default;
};

struct EmbeddedManifest {
    std::map<std::string, EmbeddedPart, std::less<>> parts;

    // Lines of tab-separated fields: "P", name, content type for every part, then "R", part name,
    // id, type, target, "E" or "I" for every relationship. Texts that cannot stand on one line
    // are left out.
    std::string to_bytes() const;
    // Reads the text form; what it cannot use it ignores, and so it never fails. Parts whose
    // names could not be written back safely into a package, and internal relationships whose
    // targets are such names, are left out.
    static EmbeddedManifest parse(std::string_view bytes);

    bool operator==(const EmbeddedManifest&) const = default;
};

}  // namespace quirewell::docx
