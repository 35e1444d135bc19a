#pragma once
// Headers and footers: the part of the caret's section, filled from text or a preset, page
// numbers, editing the header or footer a page shows, closing the editing (the headers and
// footers made during it and left empty go again) and removing them.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/command.hpp"

namespace quirewell::doc {
class Document;
}

namespace quirewell::engine::cmd::insert {

// The id of the caret's section's own default header (or footer), made as one empty paragraph
// when the section has none; an entry inherited from an earlier section does not count.
std::expected<std::uint32_t, CmdError> hf_part(Session& s, bool header);
// Whether the page (0-based) shows a header (or footer) that exists, and its id; "no page {}"
// beyond the last page.
std::expected<std::optional<std::uint32_t>, CmdError> shown_hf(Session& s, std::uint64_t page, bool header);

// insert.header / insert.footer: {"text"?, "preset"?} → {"story"}.
CmdResult header_footer(Session& s, const Json& args, bool header);
// insert.pageNumber: {"position"?, "align"?, "format"?} → {"story"}, or the selection at the caret.
CmdResult page_number(Session& s, const Json& args);
// insert.createHeader / insert.createFooter: {"page"?} → {"story"}, the caret at the part's end.
CmdResult create_hf(Session& s, const Json& args, bool header);
// insert.editHeader / insert.editFooter: {"page"?} → {"story"}, or what the creating command gives.
CmdResult edit_hf(Session& s, const Json& args, bool header);
// insert.closeHeader: drops the empty headers made while editing, the caret to the body's start.
CmdResult close_header(Session& s, const Json& args);
// insert.removeEmptyHeaders.
CmdResult remove_empty_headers(Session& s, const Json& args);
// insert.removeHeader: every section's header slots emptied (the parts stay).
CmdResult remove_header(Session& s, const Json& args);
// insert.removeFooter: the last section's footer slots emptied (the parts stay).
CmdResult remove_footer(Session& s, const Json& args);

// The headers and footers made in this session, in order, that are still one paragraph without
// text or objects.
std::vector<std::uint32_t> new_empty_headers(const Session& s);
// Empties every section slot naming one of the parts and removes the parts; true when a part
// was removed.
bool strip_headers(doc::Document& d, const std::vector<std::uint32_t>& ids);
// The document that saving writes when headers or footers made in this session are still empty:
// a copy without them; none when the session's document itself is to be written.
std::optional<doc::Document> saved_copy(const Session& s);

}  // namespace quirewell::engine::cmd::insert
