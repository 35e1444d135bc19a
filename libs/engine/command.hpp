#pragma once
// Command records and the registry that looks them up by id.
//
// Every engine command is one CommandSpec: its id ("format.bold"), its texts for the interface,
// an enabled test, the handler, whether it changes the document and the flags that tell
// Session::run what else to do around it. All
// texts are literals of the program; a record holds no state of its own. Session::run and
// document protection read only the record, never the text of the id.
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

// What Session::run does around a command besides taking an undo step for a document change.
enum class CmdFlag : uint32_t {
    none = 0,
    typing = 1 << 0,              // its undo step is named "Typing" and joins the open typing step
    caret = 1 << 1,               // moves the caret: ends the typing run; extends a column block
                                  // in column selection mode and widens a selection with "extend"
    recorded = 1 << 2,            // a recording macro takes it although it leaves the document alone
    ends_equation = 1 << 3,       // the editing of an equation ends before it runs
    history = 1 << 4,             // walks the undo history: drops a pending tracked move, never
                                  // recorded or repeated, leaves no go-back position
    macro = 1 << 5,               // repeats or records commands: never recorded or repeated itself
    keeps_move = 1 << 6,          // a tracked cut's pending move waits through it (cut, paste)
    reroutes = 1 << 7,            // connectors are routed again after it
    keeps_picks = 1 << 8,         // the extra objects of a multi-object selection stay picked
    ignores_protection = 1 << 9,  // document protection never stops it (file commands, undo
                                  // and redo, restricting editing itself)
    comment = 1 << 11,            // works on comments: a comments-only document allows it
    untracked_format = 1 << 12,   // the formatting it changes is never recorded as a tracked
                                  // change (accepting, rejecting, comparing, the file commands)
    control_locks = 1 << 13,      // its "lockEdit" and "lockDelete" arguments change a content
                                  // control's locks: refused on a protected document
    // A document whose protection tracks every change refuses these two kinds.
    bypasses_tracking = 1 << 22,  // changes what change tracking can't record: accepting or
                                  // rejecting changes, moving paragraphs
    tracking_switch = 1 << 23,    // switches change tracking: refused there unless "value" is true
};
constexpr CmdFlag operator|(CmdFlag a, CmdFlag b) {
    return static_cast<CmdFlag>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

struct CommandSpec {
    std::string_view id;        // area dot action in lower camel case
    std::string_view title;     // the English label; also the name of the command's undo step
    std::string_view location;  // ribbon place: tab, group and sub-group joined by " › "
    std::string_view shortcut;  // default chords joined by " / ", empty for none
    std::string_view params;    // argument help for people and scripts
    EnabledTest enabled;
    Handler handler;
    bool changes;  // the command changes the document
    CmdFlag flags = CmdFlag::none;

    // Whether the record carries any of the flags.
    bool has(CmdFlag f) const { return (static_cast<uint32_t>(flags) & static_cast<uint32_t>(f)) != 0; }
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
    std::size_t size() const { return records_.size(); }

private:
    std::vector<CommandSpec> records_;
    std::unordered_map<std::string_view, std::size_t> index_;
};

}  // namespace quirewell::engine
