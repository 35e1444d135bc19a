#pragma once
// The HTML reader: bytes decoded (by the plain-text decoder when they carry a byte-order mark,
// declare a Western charset or are not UTF-8), tokens, and the tree builder that makes
// paragraphs, lists and tables of the interchange flow. It never fails: any text yields a document.
#include <array>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/forward.hpp"
#include "doc/model/losses.hpp"
#include "doc/props/section_props.hpp"
#include "formats/hub/model.hpp"

namespace quirewell::formats::html {

using Attrs = std::vector<std::pair<std::string, std::string>>;
// Gives the bytes of a picture the document names by a source that is not a data URI.
using ImageResolver = std::function<std::optional<model::SharedBytes>(std::string_view)>;

// Character data, references decoded; empty for comments, declarations and processing
// instructions.
struct Text {
    std::string text;
};
struct StartTag {
    std::string name;
    Attrs attrs;
    bool self_closing = false;
};
struct EndTag {
    std::string name;
};
using Tok = std::variant<Text, StartTag, EndTag>;

// The tokenizer over the whole decoded input `src`; `pos` is where the next token starts: it only
// moves forward and always rests on a character boundary.
struct Lexer {
    std::string_view src;
    std::size_t pos = 0;

    explicit Lexer(std::string_view text) : src(text) {}
    std::optional<Tok> next();
    void skip_past(std::string_view text);
};

std::string unescape(std::string_view text);
std::optional<std::string> attr(const Attrs& attrs, std::string_view name);
std::optional<float> css_len_pt(std::string_view text);

std::string decode(std::string_view bytes);
model::Flow parse(std::string_view text);
// With `over_budget`, a text of more paragraphs than the reading budget allows gives an empty
// flow and the budget's message there.
model::Flow parse_with(std::string_view text, const ImageResolver& resolve_image, std::string* over_budget = nullptr);
// The tables cut to the column limit are added to `losses` when one is given. Past the reading
// budget the paragraphs beyond its limit are left out; `read` refuses the text instead.
doc::Document import(std::string_view text, doc::Losses* losses = nullptr);
// `import`, refusing a text past the reading budget with the budget's message.
std::expected<doc::Document, std::string> read(std::string_view text, doc::Losses* losses = nullptr);
// `read` on the given page setup, asking `resolve_image` (when given) for the pictures that are
// not data URIs.
std::expected<doc::Document, std::string> read_on(std::string_view text, const ImageResolver& resolve_image,
                                                  const doc::section::SectionProps& page,
                                                  doc::Losses* losses = nullptr);
doc::Document import_on(std::string_view text, const ImageResolver& resolve_image,
                        const doc::section::SectionProps& page, doc::Losses* losses = nullptr);

}  // namespace quirewell::formats::html
