#pragma once
// The tool commands that change document content: quick parts, document-property fields,
// signature lines, spreadsheet tables, header and footer links, navigation and distances, cell
// margins, the border painter, numbering values and new list formats.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::tools {

// insert.quickParts and insert.autoText: saves, deletes and inserts named pieces of content, in
// that order; lists the names.
CmdResult quick_parts(Session& s, const Json& args);
CmdResult doc_property(Session& s, const Json& args);
CmdResult signature_line(Session& s, const Json& args);
CmdResult insert_object(Session& s, const Json& args);
CmdResult spreadsheet(Session& s, const Json& args);
CmdResult link_to_previous(Session& s, const Json& args);
// Moves the caret to the next (step 1) or previous (step -1) header or footer part of the
// document, in section order.
CmdResult hf_nav(Session& s, int step);
CmdResult hf_next(Session& s, const Json& args);
CmdResult hf_previous(Session& s, const Json& args);
CmdResult hf_position(Session& s, const Json& args);
CmdResult cell_margins(Session& s, const Json& args);
CmdResult border_painter(Session& s, const Json& args);
CmdResult set_numbering_value(Session& s, const Json& args);
CmdResult define_bullet(Session& s, const Json& args);
CmdResult define_number(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::tools
