#pragma once
// A document's comments appended to plain-text, Markdown and HTML exports.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/forward.hpp"

namespace quirewell::formats::comments {

struct Note {
    std::string author;
    std::string quote;
    std::string text;
    std::vector<std::pair<std::string, std::string>> replies;
};

std::vector<Note> notes(const doc::Document& d);
std::string text_of(const doc::Document& d, std::uint32_t part);
// The bytes with the comments laid out for the extension ("txt", "md", "html", …, lower case,
// no dot); unchanged for other extensions or a document without comments.
std::string append(std::string_view ext, const doc::Document& d, std::string bytes);

}  // namespace quirewell::formats::comments
