/*
 * Works out where a running control server's key file lies: the settings folder comes from the
 * environment, the file name from the sandbox's instance id or else the port. key_path asks
 * instance_id, which reads the info file and passes valid UTF-8 to parse_instance_id. Nothing is
 * cached or created, so a later call can answer differently if the environment has changed.
 */
#include "control_key/control_key.hpp"

#include <cstdlib>

#include "base/ascii.hpp"
#include "base/file_write.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"

namespace quirewell::control_key {
namespace {

constexpr const char* kFolderName = "Velmarrow Dore";

// The pointer belongs to the environment and a later setenv may invalidate it, so callers build
// their path at once.
const char* non_empty_env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

}  // namespace

std::optional<std::filesystem::path> settings_dir() {
    if (const char* profile = non_empty_env("QUIREWELL_PROFILE_DIR")) return std::filesystem::path(profile);
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (const char* xdg = non_empty_env("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / kFolderName;
    // An empty HOME names no folder: joined, it would put the settings, the recovery folder and
    // the control key below whatever folder the program was started in.
    if (const char* home = non_empty_env("HOME")) return std::filesystem::path(home) / ".config" / kFolderName;
    return std::nullopt;
}

std::optional<std::string> parse_instance_id(std::string_view text) {
    constexpr std::string_view key = "instance-id=";
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Moves on before the tests below, so continue can't meet the same line twice.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.starts_with(key)) continue;
        std::string_view rest = line.substr(key.size());
        rest = base::trim_white_space(rest);
        if (rest.empty()) return std::nullopt;
        // The id becomes part of a file name in key_path, so a slash or dot rejects it.
        for (char c : rest) {
            if (!base::is_ascii_alnum(c) && c != '-' && c != '_') return std::nullopt;
        }
        return std::string(rest);
    }
    return std::nullopt;
}

std::optional<std::string> instance_id() {
    auto text = base::read_file("/.flatpak-info");
    if (!text || !base::utf8::valid(*text)) return std::nullopt;
    return parse_instance_id(*text);
}

std::filesystem::path key_path(const std::filesystem::path& settings_folder, uint16_t port) {
    if (auto id = instance_id()) return settings_folder / ("control-key." + *id);
    return settings_folder / ("control-key.local-" + std::to_string(port));
}

}  // namespace quirewell::control_key
