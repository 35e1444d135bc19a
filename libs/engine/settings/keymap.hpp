#pragma once
// Key chords and the user's key map.
//
// A chord is text: modifiers "Mod+", "Ctrl+", "Alt+", "Shift+" in this order, then one key.
// "Mod" is the primary modifier (the Control key on Linux; "Ctrl" is then the Super key). The
// key map keeps the user's bindings and switched-off defaults over the commands' default
// shortcuts.
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd_error.hpp"
#include "engine/forward.hpp"

namespace quirewell::engine {

namespace keymap {

// The canonical form of a chord text, or none when the text is no chord.
std::optional<std::string> normalize(std::string_view text);

// The first record, in registry order, one of whose default chords normalises to `chord`
// (which must already be canonical).
const CommandSpec* builtin(const Registry& registry, std::string_view chord);

}  // namespace keymap

struct KeyMap {
    std::map<std::string, std::string> assigned;  // chord -> command id
    std::set<std::string> removed;                // chords whose default is switched off

    // Reads the JSON form leniently; never fails.
    static KeyMap from_value(const Json& value);
    // {"assigned": {chord: id, …}, "removed": [chord, …]}, both always written.
    Json to_json() const;

    void retain_known(const Registry& registry);
    void reset();
    // The id of the command that had the chord before, when another command; or a bad-parameters error.
    std::expected<std::optional<std::string>, CmdError> assign(const Registry& registry, std::string_view id,
                                                               std::string_view chord);
    // Whether a binding was removed; or a bad-parameters error.
    std::expected<bool, CmdError> remove(const Registry& registry, std::string_view id, std::string_view chord);
    const CommandSpec* resolve(const Registry& registry, std::string_view chord) const;
    std::vector<std::string> keys_for(const Registry& registry, std::string_view id) const;

    friend bool operator==(const KeyMap&, const KeyMap&) = default;
};

}  // namespace quirewell::engine
