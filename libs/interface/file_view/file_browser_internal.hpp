#pragma once
// The built-in file browser's listing rows and path comparison, which only the browser and its
// tests use, the message line that the interface root also shows to scripts, and the filters of
// a save, which the file dialogs give the browser.
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "interface/file_view/file_browser.hpp"

namespace quirewell::interface::file_browser {

// The filters of a save: "*.ext" for the proposed name's extension when it has one, then all files.
std::vector<file_dialogs::Filter> save_filters(const std::string& proposed);

// The line under the list as shown (translated, its values filled), or empty; `danger` tells
// whether it is drawn in the danger colour.
std::string message_text(const FileBrowser& browser, bool* danger = nullptr);

}  // namespace quirewell::interface::file_browser

namespace quirewell::interface::file_browser::detail {

// Whether two paths name the same place, component by component (separators doubled or at the
// end do not count).
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// What the listing's rows read and write of the browser in a frame.
struct RowState {
    std::optional<std::filesystem::path> selected;   // read: its entry is shown selected
    std::optional<std::filesystem::path> open_next;  // written: a folder double-clicked
    std::optional<Entry> chosen;                     // written: the entry clicked
    bool accept = false;                             // set by a double click on a file
};
// The listing's visible rows `first` … `last` − 1 of `entries`: 24 points high, the selected
// entry on the soft accent, the one under the pointer on the hover colour, a folder or file icon,
// the name cut at the row's end. Nothing is drawn when the range leaves the entries.
void entry_rows(const std::vector<Entry>& entries, std::size_t first, std::size_t last, RowState& state);

}  // namespace quirewell::interface::file_browser::detail
