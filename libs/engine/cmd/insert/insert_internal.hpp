#pragma once
// Steps the insert commands share with each other and with other command modules of the engine:
// the extension picture bytes are stored under, and a field put in at the caret. Internal to
// the engine.
#include <string>
#include <string_view>

#include "engine/command.hpp"
#include "picture/picture.hpp"

namespace quirewell::engine::cmd::insert {

// The extension a raster picture is stored under, from the format its content shows: the saved
// package names the content type after it.
std::string_view raster_ext(picture::Format f);

// Replaces the selection by a field with the instruction and result (unlocked, showing its
// result) in the typing properties; the caret goes just after it.
std::expected<void, CmdError> place_field(Session& s, std::string instr, std::string result);

}  // namespace quirewell::engine::cmd::insert
