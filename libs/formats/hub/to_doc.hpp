#pragma once
// An interchange flow built into a document. Never fails: limits replace errors (tables nest
// at most eight deep, at most 32,767 rows and 63 columns, picture sizes held to 1–1,584 pt,
// character sizes outside 1–1,638 pt dropped, list levels above 8 read as 8).
#include <string>
#include <string_view>
#include <vector>

#include "doc/forward.hpp"
#include "doc/model/losses.hpp"
#include "doc/props/char_props.hpp"
#include "formats/hub/model.hpp"

namespace quirewell::formats::model {

// A new document on `page` holding the flow. The tables cut to the column limit are added to
// `losses` when one is given.
doc::Document to_doc_in(doc::section::SectionProps page, const Flow& flow, doc::Losses* losses = nullptr);
// The same, emptying the flow's blocks as it goes (less memory at a time for a long flow: 16 MiB
// of pasted HTML peaks at 790 MiB against 985 MiB, bench_markup BM_FirstPasteHtml16MiB).
doc::Document to_doc_in(doc::section::SectionProps page, Flow&& flow, doc::Losses* losses = nullptr);
// Blocks of an existing document (a header or footer story); never empty.
std::vector<doc::SharedBlock> part_blocks(doc::Document& d, const std::vector<FBlock>& blocks,
                                          doc::Losses* losses = nullptr);

doc::props::CharProps char_props(const Fmt& fmt);
std::string clean_text(std::string_view text);
bool uses_kind(const std::vector<FBlock>& blocks, ParaKind kind, std::uint8_t level, unsigned depth);

}  // namespace quirewell::formats::model
