#pragma once
// The table of contents: a holder paragraph (the first top-level paragraph holding a simple TOC
// field without `\c`) followed by generated entry paragraphs, styled "TOC1" to "TOC9", that
// every rebuild writes anew from the instruction, the headings and a fresh layout.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/forward.hpp"
#include "engine/cmd/references/headings.hpp"
#include "engine/command.hpp"

namespace quirewell::doc::para {
struct InlineObject;
struct Paragraph;
}  // namespace quirewell::doc::para
namespace quirewell::layout {
struct DocLayout;
}

namespace quirewell::engine::cmd::references {

using Switches = std::vector<std::pair<char32_t, std::optional<std::string>>>;

// Keeps the leader the entries have now (for `regenerate_toc`).
inline constexpr std::uint8_t kKeepLeader = 255;

// The instruction of the first simple field object named TOC without a `c` switch.
std::optional<std::string> toc_field(const std::vector<doc::para::InlineObject>& objects);

// The block indexes of the holder and of the last entry paragraph (both included).
std::optional<std::pair<std::size_t, std::size_t>> toc_range(const doc::Blocks& body);

// "1-3" as (1, 3): each bound an optional "+" and digits below 256, 0 read as 1, above 9 as 9,
// the smaller first; a text without "-" gives both bounds.
std::optional<std::pair<std::uint8_t, std::uint8_t>> level_range(std::string_view text);
// The level 1 to 9 of a style id "Heading" followed by a number ("Heading 2" too).
std::optional<std::uint8_t> heading_style_level(const doc::props::ParaProps& props);
// The tab leader of a name ("none", "dot", "hyphen", "underscore", "middleDot"; others dot).
std::uint8_t leader(std::string_view name);

// The offset of the first character a heading shows: past the page and column breaks and the
// bookmark, comment and permission markers it starts with. Its page is the heading's page and
// its hidden bookmarks start at that character too.
std::size_t heading_start(const doc::para::Paragraph& p);
// Where a new hidden bookmark of a heading goes: just past its last leading break (before the
// markers that follow it), so that it starts at the heading's first character.
std::size_t hidden_bookmark_offset(const doc::para::Paragraph& p);
// A position among the breaks and markers a paragraph starts with moved to `heading_start`: the
// page a bookmark there belongs to is that of the text it marks.
doc::Pos shown_from(const doc::Document& d, const doc::Pos& pos);

// The number of the laid-out page holding the position, 1 when it is on none (or there is no
// layout); `hint` is the page to look at first and becomes the page found.
std::uint32_t laid_page_number(const Session& s, const layout::DocLayout* laid, const doc::Pos& pos, std::size_t& hint);

// Where the right tab of generated entries goes (a table of contents, a bibliography, a table
// of figures or of authorities): just inside the right edge of the widest column of the section
// holding top-level block `block`, the section of the entries themselves wherever the caret is.
// A tab at the text width of the caret's section would stand past the right margin of a
// narrower section or past the column of a section with columns, and the page numbers with it.
float right_tab(const Session& s, std::size_t block);

// Keeps the selection on its text after top-level blocks of the body up to `last` were removed
// or added (the body held `size_before` blocks before): ends in later blocks move by as many
// blocks as the body gained or lost. Left at their indexes, they would stand on other text once a
// generated table or list above them grew or shrank, and typing would replace that.
void follow_blocks(Session& s, std::size_t last, std::size_t size_before);

// With change tracking on, records a paragraph about to be inserted as a tracked insertion:
// its runs and its mark carry the author's insertion revision.
void track_insertion(Session& s, doc::para::Paragraph& p);

// The instruction written for the arguments of `references.toc`.
std::string toc_instr(const Json& args);
// The entries an instruction with these switches lists, in reading order.
std::vector<TocEntry> toc_entries(const Session& s, const Switches& switches);
// The name of the `_Toc` bookmark at the offset of the top-level paragraph, made when missing.
std::expected<std::string, CmdError> toc_bookmark(Session& s, std::uint32_t block, std::size_t offset);
// Turns a table of contents held as a complex field into the holder form.
std::expected<void, CmdError> range_toc_to_field(Session& s);
// Rebuilds the entries of the table of contents with the leader (`kKeepLeader`: the current one).
std::expected<void, CmdError> regenerate_toc(Session& s, std::uint8_t leader);

// `references.toc`: inserts a table, replaces it ({...}) or rebuilds it ({}).
CmdResult insert_toc(Session& s, const Json& args);
// `references.updateToc`.
CmdResult update_toc(Session& s, const Json& args);
// `references.removeToc`.
CmdResult remove_toc(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::references
