#pragma once
// The languages that sorting, comparing and formatting commands use: of the document, of a
// paragraph, and for text without a language of its own.
#include <optional>
#include <string>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd {

// The language of unformatted text in a paragraph without a style.
std::optional<std::string> doc_lang(const doc::Document& d);
// The language of the paragraph's first non-empty run, or of its mark when it has none.
std::optional<std::string> para_lang(const doc::Document& d, const doc::para::Paragraph& p);
// The document's language, else the session's editing language.
std::optional<std::string> default_lang(const Session& s);

}  // namespace quirewell::engine::cmd
