// The command records of the `speech` module, in registry order.
#include "engine/cmd/specs.hpp"

namespace quirewell::engine::cmd::speech {

// Lists the read-aloud commands and the citation caret move with their labels and argument texts,
// and gives every record the same handler, not_built::equations. Whichever id is run, control
// therefore goes to that one function, and the ids differ only in what the record itself says. All
// are available at any time. The caret move alone carries extra flags, joined with `|`, which mark
// it as a caret command, recorded, and ending an equation.
std::vector<CommandSpec> specs() {
    return {
        {"review.readAloud", "Read Aloud", "Review › Speech", "Mod+Alt+Space", R"~({"skipCitations"?: bool})~", always,
         not_built::equations, false},
        {"readAloud.playPause", "Play/Pause", "Review › Speech", "", R"~({})~", always, not_built::equations, false},
        {"readAloud.next", "Next Sentence", "Review › Speech", "", R"~({})~", always, not_built::equations, false},
        {"readAloud.previous", "Previous Sentence", "Review › Speech", "", R"~({})~", always, not_built::equations,
         false},
        {"readAloud.stop", "Stop Reading", "Review › Speech", "", R"~({})~", always, not_built::equations, false},
        {"readAloud.speed", "Reading Speed", "Review › Speech", "", R"~({"value": number (0.5…3, 1 = normal)})~",
         always, not_built::equations, false},
        {"readAloud.skipCitations", "Skip Citations and Bibliography", "Review › Speech", "", R"~({"value"?: bool})~",
         always, not_built::equations, false},
        {"readAloud.status", "Read Aloud Status", "Review › Speech", "", R"~({})~", always, not_built::equations,
         false},
        {"caret.pastCitation", "Move Past Citation", "Zotero › Citations", "", R"~({})~", always, not_built::equations,
         false, CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
    };
}

}  // namespace quirewell::engine::cmd::speech
