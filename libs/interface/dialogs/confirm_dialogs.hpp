#pragma once
// Small dialogs of the shell: the notice of a file that could not be opened or was opened only
// in part, which the user dismisses, and the question before a save over such a file.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/json_util.hpp"
#include "interface/error.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

// What the last notice of an unencrypted copy named: the document (its generation), the format's
// name and the lines of what its file leaves out.
struct ExportTold {
    uint64_t generation = 0;
    std::string format;
    std::string lines;
    bool operator==(const ExportTold&) const = default;
};

namespace confirm {

// A message about a file that the user dismisses: why it could not be opened, or what of it
// could not be read.
struct NoticeForm {
    std::string title;    // names the file
    std::string message;  // in the user's words
    std::string path;     // the file as given
    nlohmann::ordered_json to_json() const;
};

// The question before a save writes over the file the document was opened from, when reading
// it left columns of wide tables out: the save's arguments, and the command a Save Changes
// prompt was waiting to run after the save (none when the save was the user's own).
struct LossForm {
    std::string name;     // the file's name
    std::string message;  // what the save would lose
    engine::JsonBox args;
    std::string then;  // the waiting command, empty when none
    engine::JsonBox then_args;
    uint64_t generation = 0;  // the document the prompt asked about
    nlohmann::ordered_json to_json() const;
};

// After a person's file.open: a failure shows the notice (its text from the file layer goes to
// the log), an opening that cut tables or left things out shows the notice naming them (what a
// reader cannot carry is told to the person). Nothing when neither. The failure is a notice: a
// file dropped on the window while the File view shows leaves the File view open, which hides the
// status bar, so a failure told only there was told nowhere to be seen.
void after_open(dialogs::DialogContext& ctx, const std::string& path,
                const std::expected<nlohmann::json, UiError>& result);
// After a person's file.save or file.saveAs that failed: the notice names the file and says why;
// the failure text goes to the log. Kept as a notice: a save from the File view that fails leaves
// the File view open, which hides the status bar, so the failure was told nowhere to be seen.
void after_save(dialogs::DialogContext& ctx, const std::string& path, const UiError& error);
// After a person's copy of a document that has a password in a file that cannot be encrypted
// (any save but a Dore document's, a PDF, a picture of a page): once per document and format, a
// notice that anyone can open the file. Kept: the copy would be taken for one kept as secret as
// the document, while its text lies in the clear.
void tell_unencrypted_copy(dialogs::DialogContext& ctx, const std::string& path);

// Before a person's file.save or file.saveAs: true, with the question shown, when the save
// would write over a file whose tables were cut on opening, or over the document's file while
// another window or program has changed it since, and {"force": true} was not given.
// `then` is the command a Save Changes prompt runs after the save ("" for none).
bool ask_before_losing(dialogs::DialogContext& ctx, const nlohmann::json& args, const std::string& then = {},
                       const engine::JsonBox& then_args = {}, uint64_t generation = 0);

// Draws whichever of the dialogs is open.
void show(dialogs::DialogContext& ctx);

}  // namespace confirm
}  // namespace quirewell::interface
