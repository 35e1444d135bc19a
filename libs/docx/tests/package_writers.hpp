#pragma once
// The single-file writers' step after the package's parts are made, which the tests feed with part
// lists no document makes (a main part that does not parse, names to refuse, real packages' parts).
#include <string>

#include "docx/common/error.hpp"
#include "docx/forms/flat.hpp"
#include "docx/forms/wordml2003_write.hpp"

namespace quirewell::docx::flat::detail {
std::string write_package(const PartList& parts);
}  // namespace quirewell::docx::flat::detail

namespace quirewell::docx::wordml2003_write::detail {
DocxResult<std::string> write_package(const PartList& parts, const doc::CoreProps& core);
}  // namespace quirewell::docx::wordml2003_write::detail
