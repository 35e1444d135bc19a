#pragma once
// The DOCX writer's face: a document as the ordered entries of a word-processing package, and
// the package bytes of one of the four flavours. Writing never fails on a document; only the
// zipper can make a save fail.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/forward.hpp"
#include "docx/common/error.hpp"
#include "docx/common/forward.hpp"

namespace quirewell::docx::write {

class PartRels;

// (part name with a leading "/", content type), one "Override" of the content-type part each.
using Overrides = std::vector<std::pair<std::string, std::string>>;

// The package's entries in writing order: "[Content_Types].xml", "_rels/.rels",
// "word/document.xml", "word/_rels/document.xml.rels", then every other part, each
// relationships part right before its part. Never an error.
DocxResult<PartList> write_parts(const doc::Document& document, Flavor flavor);

// The zipped package; fails only when the zipper does.
DocxResult<std::string> write_as(const doc::Document& document, Flavor flavor);

// Files one part: its relationships part first when `rels` is not empty, then the part, then
// its content-type override.
void push_part(PartList& entries, Overrides& overrides, std::string name, std::string xml,
               std::string_view content_type, PartRels rels);

}  // namespace quirewell::docx::write
