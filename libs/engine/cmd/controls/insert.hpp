#pragma once
// Inserting content controls: the nine insertion commands, the ids of new controls and the list
// entries a command's arguments give.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/command.hpp"

namespace quirewell::doc {
class Document;
}
namespace quirewell::doc::control {
struct ListItem;
}

namespace quirewell::engine::cmd::controls {

// List entries from the "items" argument of a command's arguments: strings, or {"display",
// "value"} objects (first 1,000; entries whose display text is empty skipped); none when "items"
// is missing or not an array, which callers take as not given.
std::optional<std::vector<doc::control::ListItem>> items_param(const Json& args);
// An id no control of the document uses, counted up from 1,000,000 plus the number of ids in use.
std::int64_t new_id(const doc::Document& d);

CmdResult insert_rich_text(Session& s, const Json& args);
CmdResult insert_plain_text(Session& s, const Json& args);
CmdResult insert_picture(Session& s, const Json& args);
CmdResult insert_building_block(Session& s, const Json& args);
CmdResult insert_check_box(Session& s, const Json& args);
CmdResult insert_combo_box(Session& s, const Json& args);
CmdResult insert_drop_down(Session& s, const Json& args);
CmdResult insert_date_picker(Session& s, const Json& args);
CmdResult insert_repeating_section(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::controls
