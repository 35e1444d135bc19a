#pragma once
// Command records and the registry that looks them up by id.
//
// Every engine command is one CommandSpec: its id ("format.bold"), its texts for the interface,
// an enabled test, the handler and whether it changes the document; what else Session::run,
// the block routing and document protection do around a command follows from its id. All
// texts are literals of the program; a record holds no state of its own.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd_error.hpp"
#include "engine/forward.hpp"

namespace quirewell::engine {

using CmdResult = std::expected<Json, CmdError>;

// Gives no reason when the command can run now, else the reason shown to the user.
using EnabledTest = std::optional<std::string_view> (*)(const Session&);
// Runs the command with the session and its JSON arguments.
using Handler = CmdResult (*)(Session&, const Json&);

struct CommandSpec {
    std::string_view id;        // area dot action in lower camel case
    std::string_view title;     // the English label; also the name of the command's undo step
    std::string_view location;  // ribbon place: tab, group and sub-group joined by " › "
    std::string_view shortcut;  // default chords joined by " / ", empty for none
    // Argument help for people and scripts: a JSON-like shape, "?" marking an optional member and
    // "→" the result; "{}" for none.
    std::string_view args;
    EnabledTest enabled;
    Handler handler;
    bool changes;  // the command changes the document
};

// The enabled test of every command that can always run: never a reason.
std::optional<std::string_view> always(const Session&);

class Registry {
public:
    Registry() = default;
    // Keeps the records in the given order; an id given twice is looked up as its later record.
    explicit Registry(std::vector<CommandSpec> records);

    const CommandSpec* get(std::string_view id) const;
    const std::vector<CommandSpec>& records() const { return records_; }

private:
    std::vector<CommandSpec> records_;
    std::unordered_map<std::string_view, std::size_t> index_;
};

}  // namespace quirewell::engine
