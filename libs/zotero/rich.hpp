#pragma once
// Citation and bibliography texts from the reference manager as plain paragraphs that take
// the formatting of the place they go to, keeping only the emphasis citation styles use.
#include <string_view>

#include "doc/edit/fragment.hpp"
#include "doc/model/block.hpp"
#include "doc/props/char_props.hpp"

namespace quirewell::zotero::rich {

doc::edit::Fragment fragment(std::string_view text, bool rich, const doc::props::CharProps& base);
std::vector<doc::para::Paragraph> plain(std::string_view text, const doc::props::CharProps& base);
std::vector<doc::para::Paragraph> from_doc(const doc::Blocks& blocks, const doc::props::CharProps& base);

}  // namespace quirewell::zotero::rich
