#pragma once
// The model's kind of a bibliography source from the source type a package names it by.
#include <string>
#include <string_view>

namespace quirewell::docx::write {

// An OOXML source-type name, white space trimmed, to the model's source kind: the empty text
// gives "book", a known name (its first letter in either case) its kind ("JournalArticle" and
// "journalArticle" give "article"), "article" and "website" themselves, any other text itself in
// ASCII lower case.
std::string from_source_type(std::string_view type);

}  // namespace quirewell::docx::write
