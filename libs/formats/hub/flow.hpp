#pragma once
// A document's main story as an interchange flow, and the classification of its paragraphs.
// A paragraph that ends a section carries the section's setup (with the ids of its headers and
// footers in the document); the parts themselves (headers, footers, text boxes, and comments
// unless asked for) are not carried.
// The flow carries more of each paragraph than its text and direct alignment: its spacing,
// indents, borders, tabs and keeps, the looks of its styles, notes, comments, page and date
// fields, check boxes and list labels. Every lightweight-format writer starts here, and without
// them each export would silently drop the document's notes, comments, fields and layout.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/forward.hpp"
#include "formats/hub/model.hpp"

namespace quirewell::formats::model {

// With `keep_revisions`, deleted text stays and insertion and deletion marks are attached. With
// `page_fields`, page numbers and counts are texts of their own that know their field
// (Fmt::field); otherwise they are the numbers they showed, part of the text around them. With
// `comments`, the body's comments are marks of the flow where their ranges start and end.
Flow flow_of(const doc::Document& d, bool keep_revisions, bool page_fields = false, bool comments = false);
std::vector<FBlock> flow_blocks(const doc::Document& d, const doc::Blocks& blocks, unsigned depth, bool keep_revisions,
                                bool page_fields = false, bool comments = false);
std::vector<Para> flow_paras_in(const doc::Document& d, const doc::para::Paragraph& p, bool keep_revisions,
                                bool page_fields = false);

// The styles of the user's that the blocks' paragraphs and text are in, each after its bases.
std::vector<FStyle> user_styles(const doc::Document& d, const std::vector<FBlock>& blocks);

// The inlines with every equation turned into its linear text: `inlines` itself when it holds
// no equation, otherwise `storage` filled with the new list.
const std::vector<Inline>& equations_as_text(const std::vector<Inline>& inlines, std::vector<Inline>& storage);

struct Classified {
    ParaKind kind = ParaKind::Normal;
    std::uint8_t level = 0;  // heading level
    std::optional<ListMark> list;
};
Classified para_kind(const doc::Document& d, const doc::para::Paragraph& p);
bool is_code_style(std::string_view id_or_name);
bool is_mono(std::string_view font);

}  // namespace quirewell::formats::model
