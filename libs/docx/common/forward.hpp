#pragma once
// Declarations of the package records that the reader's and writer's entry points name, for
// headers that need none of their members; with doc/forward.hpp and docx/common/error.hpp they
// are all that read.hpp, write.hpp and the single-file forms need. Include
// docx/common/container.hpp to open or walk a package.
#include <string>
#include <utility>
#include <vector>

namespace quirewell::zip {
struct Package;
// The same list as zip/package.hpp's.
using PartList = std::vector<std::pair<std::string, std::string>>;
}  // namespace quirewell::zip

namespace quirewell::docx {
using zip::Package;
using zip::PartList;
}  // namespace quirewell::docx
