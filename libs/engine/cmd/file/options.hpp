#pragma once
// The Options command: the user's general, editing and proofing settings.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/command.hpp"
#include "proof/proof.hpp"

namespace quirewell::engine::cmd::options {

// file.options: checks every given setting first, then applies them all; without a setting it
// asks the interface to open the Options page. Returns `current` and "opened".
CmdResult options(Session& s, const Json& args);
// The settings as the Options page shows them.
Json current(const Session& s);
// The trimmed words of a list member; a bad-parameters error for a bad list.
std::expected<std::vector<std::string>, CmdError> words_param(const Json& args, std::string_view name);
// Points the spelling dictionaries at the folder (none: the system folders only) and makes
// proofing look again.
void use_dictionaries_folder(const std::optional<std::string>& folder);

}  // namespace quirewell::engine::cmd::options
