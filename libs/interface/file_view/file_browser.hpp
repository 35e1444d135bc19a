#pragma once
// The built-in file browser: shown when the desktop has no file dialog to offer, or when asked
// for. It lists one folder (folders first, then the files of the chosen type), takes typed
// locations and names, and ends with a picked path or a cancel.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "interface/file_view/file_dialogs.hpp"

namespace quirewell::interface::file_browser {

struct Entry {
    std::string name;            // the file name, what is not UTF-8 in it replaced
    std::filesystem::path path;  // the folder joined with the file's own name, byte for byte
    bool folder = false;
};

// A folder as one navigation read it: its entries, and whether it held more than they are.
struct Listing {
    std::vector<Entry> entries;
    bool truncated = false;
};

// How the browser ended in a frame: a picked path, or a cancel (no path).
struct Outcome {
    std::optional<std::filesystem::path> path;
};

// What an activation left to say under the list: nothing, a name that was not found (Open), or
// a path that exists (Save As), which a second activation with the same path replaces.
struct NotFound {
    std::string name;
};
struct Exists {
    std::filesystem::path path;
};
using Message = std::variant<std::monostate, NotFound, Exists>;

struct FileBrowser {
    // What the browser is for (an Open or a Save As, and of what) and what is done with the path.
    file_dialogs::FileDialogRequest request;
    file_dialogs::AfterPick after;
    Message message;
    std::filesystem::path folder;
    std::string location;   // the typed location
    std::string file_name;  // the typed name
    std::vector<file_dialogs::Filter> filters;
    // The last navigation's listing, or why the folder could not be read.
    std::variant<Listing, std::string> listing;
    std::optional<std::filesystem::path> selected;  // the entry chosen last
    std::size_t filter = 0;                         // the chosen filter
    bool fallback = false;                          // standing in for a system dialog that could not be shown
    bool focus_name = true;                         // the name field takes the keyboard on the first frame
    bool select_name = true;                        // and selects all its text when it does

    bool saving() const { return std::holds_alternative<file_dialogs::Save>(request); }
    // Lists the folder: folders first, then the files that match the chosen filter, all by
    // their lower-cased names; names beginning with "." are left out. A folder that can't be
    // read leaves its error as the listing. Clears the selection and the message; the typed name
    // and the filter stay.
    void navigate(const std::filesystem::path& to);
    // The Open or Save button (or Enter, or a double-clicked file): the picked path, or none
    // while the browser stays open: a folder opens, an Open of a missing file and a Save As
    // over an existing one say so (the second Save As of that same path picks it). A Save As
    // name without an extension takes the chosen filter's first one.
    std::optional<std::filesystem::path> activate();
};

// The user's home folder: HOME when set (empty: none), else USERPROFILE.
std::optional<std::filesystem::path> home();
// A typed location against the shown folder: "~" and "~/…" from the home folder, an absolute
// path as it is, anything else under the folder; none for a blank text.
std::optional<std::filesystem::path> resolve(const std::filesystem::path& folder, std::string_view typed);

// What one frame of the body asked for: a cancel (wins), an activation, or neither.
struct BodyAsks {
    bool cancel = false;
    bool activate = false;
};
// The body in the current window, from its four pieces: the toolbar, the list frame, the
// file-name row and the buttons row, with the fallback note and the message line.
BodyAsks body(FileBrowser& browser);
// Draws the browser's body into the current window; the outcome once the user picks or cancels.
std::optional<Outcome> show(FileBrowser& browser);

}  // namespace quirewell::interface::file_browser
