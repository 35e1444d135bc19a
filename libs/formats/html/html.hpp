#pragma once
// HTML: the writer of whole documents and of clipboard fragments over the interchange flow,
// and the escaping that other text exports share.
#include <string>
#include <string_view>
#include <vector>

#include "doc/forward.hpp"
#include "formats/hub/model.hpp"

namespace quirewell::formats::html {

std::string export_(const doc::Document& d);
std::string export_flow(const model::Flow& flow, std::string_view lang);
// The HTML form of a copied selection: no head, no metadata.
std::string export_fragment(const doc::Document& d);

void blocks_html(const std::vector<model::FBlock>& blocks, std::string& out, unsigned depth);
std::string para_html(const model::Para& p);
std::string para_attrs(bool page_break_before, std::optional<doc::props::Align> align);
std::string inlines_html(const std::vector<model::Inline>& inlines);
std::string esc(std::string_view text);

}  // namespace quirewell::formats::html
