// The command records of the `speech` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/speech/speech.hpp"

namespace quirewell::engine::cmd::speech {

// Ties the read-aloud commands and the citation caret move to the handlers in speech.cpp. All of
// them can run at any time, so cases such as nothing to read or no citation ahead are reported by
// the handlers as errors. Only review.readAloud has a keyboard shortcut. The reading speed range
// shown here also stands in that handler's error text, so the two need to be changed together.
std::vector<CommandSpec> specs() {
    return {
        {"review.readAloud", "Read Aloud", "Review › Speech", "Mod+Alt+Space", R"~({"skipCitations"?: bool})~", always,
         speech::read_aloud, false},
        {"readAloud.playPause", "Play/Pause", "Review › Speech", "", R"~({})~", always, speech::play_pause, false},
        {"readAloud.next", "Next Sentence", "Review › Speech", "", R"~({})~", always, speech::next, false},
        {"readAloud.previous", "Previous Sentence", "Review › Speech", "", R"~({})~", always, speech::previous, false},
        {"readAloud.stop", "Stop Reading", "Review › Speech", "", R"~({})~", always, speech::stop, false},
        {"readAloud.speed", "Reading Speed", "Review › Speech", "", R"~({"value": number (0.5…3, 1 = normal)})~",
         always, speech::speed, false},
        {"readAloud.skipCitations", "Skip Citations and Bibliography", "Review › Speech", "", R"~({"value"?: bool})~",
         always, speech::skip_citations, false},
        {"readAloud.status", "Read Aloud Status", "Review › Speech", "", R"~({})~", always, speech::status, false},
        {"caret.pastCitation", "Move Past Citation", "Zotero › Citations", "", R"~({})~", always, speech::past_citation,
         false},
    };
}

}  // namespace quirewell::engine::cmd::speech
