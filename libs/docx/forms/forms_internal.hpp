#pragma once
// Steps the single-file XML readers share; not for use outside the package layer.
#include <string_view>

#include "docx/common/error.hpp"
#include "docx/common/forward.hpp"

namespace quirewell::docx::flat {

// The parts of a flat package as a package held in memory, with a content-type part added when
// the file has none. Limits: 20,000 parts, 256 MiB per part, 512 MiB in all. `flat::read` and the
// single-file entry, which keeps the read's losses for the user, both read through it.
DocxResult<Package> read_package(std::string_view bytes);

}  // namespace quirewell::docx::flat
