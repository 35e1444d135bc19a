#pragma once
// A bibliography source turned into text: its author names, one bibliography entry from a
// style's template, one in-text citation; the order of the bibliography and the page of a
// position in the session's page layout.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/model/document.hpp"
#include "engine/cmd/citations/styles.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::citations {

struct AuthorName {
    std::string surname;
    std::string given;
    friend bool operator==(const AuthorName&, const AuthorName&) = default;
};

// The authors of an author text: pieces between ";" written "Surname, Given" or "Given Surname".
std::vector<AuthorName> authors(std::string_view field);
// The first character of each word of the given names, "J. R." with points, "J R" without.
std::string initials(std::string_view given, bool points);
// One name in the form; a missing part leaves no separator behind.
std::string name(NameForm form, std::string_view surname, std::string_view given);
// The lower-cased first surname, or the lower-cased title without authors.
std::string author_key(const doc::Source& source);
// The "{names}" of an entry in the style.
std::string name_list(const doc::Source& source, const CiteStyle& style);
// One bibliography entry from the style's template; `n` is the entry's number.
std::string entry(const doc::Source& source, std::string_view style, std::uint64_t n);
// One in-text citation; `n` shows in numbered styles only.
std::string cite(const doc::Source& source, std::string_view style, std::uint64_t n, std::string_view pages);
// The sources of the bibliography as indexes into `sources`: the cited ones once any is cited
// (all before), in order of first citation or sorted by author or title.
std::vector<std::size_t> bib_order(const doc::Document& d, BibOrder order, std::optional<std::string_view> lang);
// The number of the page showing the position in the session's layout; 1 when none does.
std::uint32_t page_of(Session& s, const doc::Pos& at);
// Appends the text; a leading "." after a buffer ending in "." is left out.
void push_text(std::string& buffer, std::string_view text);

}  // namespace quirewell::engine::cmd::citations
