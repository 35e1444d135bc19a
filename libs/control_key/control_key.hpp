#pragma once
// Where the settings folder is, and the name of the control key file a running control
// server keeps in it. A local client that follows the same rules finds a running instance.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::control_key {

// `QUIREWELL_PROFILE_DIR` when set and not empty (used as given); otherwise
// `$XDG_CONFIG_HOME/Velmarrow Dore`, or `$HOME/.config/Velmarrow Dore` (where Linux keeps a
// user's application settings); none without either.
std::optional<std::filesystem::path> settings_dir();

// The sandbox instance id of "/.flatpak-info", when the program runs in such a sandbox.
std::optional<std::string> instance_id();
std::optional<std::string> parse_instance_id(std::string_view text);

// "control-key.<instance id>" inside a sandbox, otherwise "control-key.local-<port>".
std::filesystem::path key_path(const std::filesystem::path& settings_folder, uint16_t port);

}  // namespace quirewell::control_key
