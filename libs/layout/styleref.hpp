#pragma once
// STYLEREF fields: an index of the body's paragraphs (style, text, character-style runs, list
// numbers) built once per layout, the position on a page from which a field searches, and the
// evaluation of a field code against them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "doc/model/position.hpp"

namespace quirewell::doc {
class Document;
}
namespace quirewell::doc::para {
struct Paragraph;
}

namespace quirewell::layout {

struct Placed;

// Where a search starts: between entries (a page without indexed paragraphs, `next` being the
// first entry at or after its first block), the span of entries from `first` to `last` placed
// on a page, or the entry `index` of the field's own paragraph. Each kind reads its own members.
struct StylePos {
    enum class Kind : std::uint8_t { Between, Span, At } kind = Kind::Between;
    std::size_t next = 0;   // Between
    std::size_t first = 0;  // Span
    std::size_t last = 0;   // Span
    std::size_t index = 0;  // At
    bool operator==(const StylePos&) const = default;
};

struct StyleRefArgs {
    enum class Form : std::uint8_t { Text, Number, Context, Bare };
    std::string name;
    bool last = false;      // \l
    bool position = false;  // \p
    bool suppress = false;  // \t
    Form number_form = Form::Text;
};

class StyleIndex {
public:
    struct Entry {
        doc::Path path;
        std::string style;                                      // the paragraph's own style id, or "Normal"
        std::string text;                                       // cleaned plain text
        std::vector<std::pair<std::string, std::string>> runs;  // (character style id, text)
        std::vector<std::pair<std::string, bool>> levels;       // (number text, shown by the own label)
        std::optional<std::string> label;
        std::uint32_t style_ordinal = 0;
    };

    static StyleIndex build(const doc::Document& d);
    // The position of a page from the paths of its body pieces and its first block.
    StylePos page_at(const std::vector<Placed>& items, std::size_t first_block) const;
    // The text a STYLEREF field code shows from the position.
    std::string eval(std::string_view code, const StylePos& pos) const;

    std::vector<Entry> entries;
    std::map<doc::Path, std::size_t> by_path;
    std::unordered_map<std::string, std::pair<std::string, bool>> style_names;  // lower-cased → (id, character)
};

// The switches and the style name of a STYLEREF field code.
StyleRefArgs parse(std::string_view code);
// Control characters become spaces; white space is trimmed from both ends.
std::string clean(std::string_view text);
// A simple field of the paragraph is STYLEREF.
bool has_styleref(const doc::para::Paragraph& p);
// A part story (header, footer, note, comment, text box) holds a STYLEREF field.
bool headers_use_styleref(const doc::Document& d);

}  // namespace quirewell::layout
