#pragma once
// HTML: the writer of whole documents and of clipboard fragments over the interchange flow,
// and the escaping that other text exports share.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/forward.hpp"
#include "formats/hub/model.hpp"

namespace quirewell::formats::html {

std::string export_(const doc::Document& d);
std::string export_flow(const model::Flow& flow, std::string_view lang);
// The HTML form of a copied selection: no head, no metadata; its notes follow it as a whole
// document's do.
std::string export_fragment(const doc::Document& d);

// The notes met while one document or fragment is written, as list items, in the order of their
// reference marks (numbered from 1); without a list the notes are left out, marks and all.
using Notes = std::vector<std::string>;
void blocks_html(const std::vector<model::FBlock>& blocks, std::string& out, unsigned depth, Notes* notes = nullptr);
std::string para_html(const model::Para& p, Notes* notes = nullptr);
// The style attribute of a paragraph's element, with its leading space, or nothing.
std::string para_attrs(bool page_break_before, std::optional<doc::props::Align> align);
std::string inlines_html(const std::vector<model::Inline>& inlines, Notes* notes = nullptr);
std::string esc(std::string_view text);

}  // namespace quirewell::formats::html
