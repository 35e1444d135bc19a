#pragma once
// The built-in file browser: shown when the desktop has no file dialog to offer, or when asked
// for. It lists one folder (folders first, then the files of the chosen type), takes typed
// locations and names, and ends with a picked path or a cancel.
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/file_view/file_dialogs.hpp"

namespace quirewell::interface::file_browser {

inline constexpr std::size_t kMaxEntries = 100000;

struct Entry {
    std::string name;  // shown: the entry's name with what is not UTF-8 replaced
    bool folder = false;
    std::filesystem::path leaf;  // the name as the folder holds it, byte for byte
};

// How the browser ended in a frame: a picked path, or a cancel (no path).
struct Outcome {
    std::optional<std::filesystem::path> path;
};

struct FileBrowser {
    file_dialogs::FileDialogRequest request;
    file_dialogs::AfterPick after;
    bool fallback = false;  // standing in for a system dialog that could not be shown
    std::filesystem::path folder;
    std::string file_name;  // the typed name
    std::vector<file_dialogs::Filter> filters;
    std::size_t filter = 0;  // the chosen filter
    std::vector<Entry> entries;
    std::optional<std::filesystem::path> selected;  // the entry chosen last
    std::string message;                            // why the folder cannot be shown, or why a name was refused
    std::string location;                           // the typed location
    // Where the name field and the Save or Open button were drawn last: x, y, width and height
    // in points, for scripts to click (all zero until the browser has been drawn).
    std::array<float, 4> name_box{};
    std::array<float, 4> accept_box{};

    bool saving() const { return std::holds_alternative<file_dialogs::Save>(request); }
    // Lists the folder: folders first, then the files that match the chosen filter, each group
    // by name; names beginning with "." are left out. An unreadable folder leaves the list empty
    // and says why in `message`.
    void navigate(const std::filesystem::path& to);
    // The path the typed name picks, or why not: an open needs an existing file, a save a name
    // in an existing folder (a folder name opens that folder instead).
    std::optional<std::filesystem::path> accept();
};

// The filters of a save: "*.ext" for the proposed name's extension when it has one, then all files.
std::vector<file_dialogs::Filter> save_filters(const std::string& proposed);
// The user's home folder: HOME when set (empty: none), else USERPROFILE.
std::optional<std::filesystem::path> home();
// A typed location against the shown folder: "~" and "~/…" from the home folder, an absolute
// path as it is, anything else under the folder; none for a blank text.
std::optional<std::filesystem::path> resolve(const std::filesystem::path& folder, std::string_view typed);

// What the listing's rows read and write of the browser in a frame.
struct RowState {
    std::optional<std::filesystem::path> selected;   // read: its entry is shown selected
    std::optional<std::filesystem::path> open_next;  // written: a folder double-clicked
    std::optional<Entry> chosen;                     // written: the entry clicked
    bool accept = false;                             // set by a double click on a file
};
// Whether two paths name the same place, component by component (separators doubled or at the
// end do not count).
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);
// The listing's visible rows `first` … `last` − 1 of the entries of `folder`: 24 points high, the
// selected entry on the soft accent, the one under the pointer on the hover colour, a folder or
// file icon, the name cut at the row's end. Nothing is drawn when the range leaves the entries.
void entry_rows(const std::filesystem::path& folder, const std::vector<Entry>& entries, std::size_t first,
                std::size_t last, RowState& state);

// Draws the browser's body into the current window; the outcome once the user picks or cancels.
std::optional<Outcome> show(FileBrowser& browser);

}  // namespace quirewell::interface::file_browser
