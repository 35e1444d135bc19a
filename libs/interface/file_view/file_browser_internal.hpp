#pragma once
// The built-in file browser's listing rows, which only the browser and its tests use.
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

namespace quirewell::interface::file_browser::detail {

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
