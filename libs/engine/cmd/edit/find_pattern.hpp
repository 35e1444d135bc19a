#pragma once
// The two small languages of Find and Replace: the find text (literal text with ^ codes, the
// wildcard language, or a regular expression) compiled into one expression for PCRE2, and the
// replacement text parsed into pieces that expand per match.
//
// The searched text stands for the document's marks with these characters: U+000D the mark of a
// paragraph, U+001D the mark of a paragraph that ends a section, U+000A a line break, U+000C a
// page break, U+000E a column break, U+0009 a tab and U+FFFC an inline object.
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/cmd_error.hpp"

namespace quirewell::engine::cmd::find_pattern {

// The nine find options, as the find commands read them from their arguments.
struct Options {
    bool matchCase = false;
    bool wholeZuva = false;
    bool matchPrefix = false;
    bool matchSuffix = false;
    bool ignorePunct = false;
    bool ignoreSpace = false;
    bool wildcards = false;
    bool special = true;
    bool regex = false;
};

struct Compiled {
    std::string expr;
    bool caseless = false;
    bool crosses_marks = false;  // a match may run over paragraph marks
    // The expression ends on a word boundary (whole word, suffix, a wildcard `>` at the end):
    // at the end of a slice of the searched text the search decides that boundary with the text
    // beyond in view. PCRE2 cannot keep a match inside a slice without ending the subject there,
    // and a subject's end is always a boundary, so without this a whole-word search would find
    // "cat" in "category" when a tracked deletion sits after its "t".
    bool word_end = false;
};

struct Literal {
    std::string text;
    friend bool operator==(const Literal&, const Literal&) = default;
};
struct Group {
    unsigned n = 0;  // 1 to 9
    friend bool operator==(const Group&, const Group&) = default;
};
struct WholeMatch {
    friend bool operator==(const WholeMatch&, const WholeMatch&) = default;
};
struct Clipboard {
    friend bool operator==(const Clipboard&, const Clipboard&) = default;
};
using Piece = std::variant<Literal, Group, WholeMatch, Clipboard>;

// The expression of the find text, or what is wrong with it (bad parameters).
std::expected<Compiled, CmdError> compile(std::string_view text, const Options& o);
// The pieces of a replacement text; never fails.
std::vector<Piece> parse_replace(std::string_view text, const Options& o);
// The replacement of one match: `group(n)` gives the text of group n of the match, if any.
std::string expand(const std::vector<Piece>& pieces, std::string_view match,
                   const std::function<std::optional<std::string>(unsigned)>& group, std::string_view clipboard);

// The expression of the special code ^c, if c names one.
std::optional<std::string> find_code(char32_t c);
// The character of a numeric code that starts at `at` (just after the ^) and the number of
// characters it took.
std::optional<std::pair<char32_t, std::size_t>> numeric_code(const std::u32string& chars, std::size_t at);
// The expression matching exactly the character c.
std::string lit(char32_t c);

}  // namespace quirewell::engine::cmd::find_pattern
