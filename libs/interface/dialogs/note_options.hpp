#pragma once
// The Footnote and Endnote dialog: where the notes of each kind go and how they are numbered,
// converting notes between the kinds, and inserting a note. The form holds both kinds' options
// (footnotes first); Apply and the insert button write the chosen kind's options.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/forward.hpp"
#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs_notes {

struct NoteForm {
    bool endnote = false;                 // the kind edited, written and inserted
    std::array<std::string, 2> pos;       // footnotes pageBottom|beneathText; endnotes sectEnd|docEnd
    std::array<std::string, 2> fmt;       // number format; a name read from the document is kept as is
    std::array<uint32_t, 2> start{1, 1};  // 1 to 32767
    std::array<std::string, 2> restart;   // continuous, eachSect, eachPage (footnotes only)
    std::string mark;                     // the custom mark of the note to insert
    bool whole = true;                    // the whole document, else the section at the caret

    // The options in effect at the caret; the defaults where the query gives nothing.
    static NoteForm read(engine::Session& session);
    // The arguments of `references.noteOptions` for the kind being edited.
    nlohmann::json params() const;
};

// A drop-down 170 points wide over a value: shows the label of the item with that value
// (nothing when none has it), translated when `translate`; picking an item stores its value.
// Drawn dimmed and inert while not `enabled`.
void choice(const char* id, std::string& value, const std::vector<std::pair<std::string, std::string>>& items,
            bool translate, bool enabled = true);

// The dialog's body, each frame: draws and edits the form and runs what its buttons ask for. True
// when the dialog is to close.
bool note_options(dialogs::DialogContext& ctx, NoteForm& f);

}  // namespace quirewell::interface::dialogs_notes

// The dialog framework's own overloads for this form.
namespace quirewell::interface::dialogs {
nlohmann::json json(const dialogs_notes::NoteForm& f);
bool draw(dialogs::DialogContext& ctx, dialogs_notes::NoteForm& f);
}  // namespace quirewell::interface::dialogs
