#pragma once
// The manual hyphenation walk: word by word, each word at a line end that could be hyphenated is
// selected and offered with its hyphenation points; Yes puts an optional hyphen at the chosen
// point, No leaves the word, and the walk goes on to the next candidate until none is left.
// layout.manualHyphenation finds the candidates; the positions it gives are passed back to the
// engine as they came, only their "off" moved.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_layout {

struct ManualForm {
    std::string zuva;                   // the word offered; empty when there is none
    nlohmann::json pos;                 // where the word starts, as the command gave it; null when none
    std::vector<std::uint64_t> points;  // the permitted points, in characters from the word's start
    std::uint64_t choice = 0;           // the chosen point, in characters
    bool done = false;                  // the walk has ended

    // The first step: from the selection's earlier end when something is selected, else from the
    // start of the body (not from the caret).
    static ManualForm start(dialogs::DialogContext& ctx);
    // The next candidate from `from`, selected in the document, as layout.manualHyphenation
    // answers: the permitted points among its "points" (other members skipped), its "suggest" as
    // the choice (else the last point, else 0), and the end of the walk when it says "done" or
    // names no word. A failure, or an answer that is not an object, ends the walk.
    static ManualForm next(dialogs::DialogContext& ctx, const nlohmann::json& from);
    // Leaves the word as it is and moves on.
    void skip(dialogs::DialogContext& ctx);
    // Puts an optional hyphen at the chosen point and moves on; a refused step is said in the
    // status line and the walk stays on the word.
    void accept(dialogs::DialogContext& ctx);
};

// A copy of the position object (an empty object for anything else) with its "off" set.
nlohmann::json with_off(const nlohmann::json& pos, std::uint64_t off);

// The panel; true when the dialog closes.
bool manual_ui(dialogs::DialogContext& ctx, ManualForm& f);

}  // namespace quirewell::interface::dialogs_layout
