#pragma once
// The text of one part of a written package (an OpenDocument file): empty when the package does
// not open or holds no such part.
#include <string>
#include <string_view>

#include "zip/archive.hpp"

namespace quirewell::formats {

inline std::string package_part(std::string_view package, std::string_view name) {
    auto archive = zip::Archive::open(package, 100);
    if (!archive) return {};
    for (std::size_t i = 0; i < archive->entries().size(); ++i)
        if (archive->entries()[i].name == name)
            if (auto data = archive->open_entry(i))
                return archive->read(*data, 1 << 24, archive->entries()[i].size).value_or("");
    return {};
}

}  // namespace quirewell::formats
