#pragma once
// The File view: a navigation column on the left and one page at a time beside it (Home, New,
// Open, Info, Recover, Save As, Print, Export, Options). While it is open it is the whole window.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "docjson/recovery_info.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace backstage {

// The navigation column's entries in order: (id, English label). "save" and "close" act; the
// others name pages.
struct NavEntry {
    std::string_view id;
    std::string_view label;
};
inline constexpr std::array<NavEntry, 11> kNavigation{{{"home", "Home"},
                                                       {"new", "New"},
                                                       {"open", "Open"},
                                                       {"info", "Info"},
                                                       {"recover", "Recover"},
                                                       {"save", "Save"},
                                                       {"saveAs", "Save As"},
                                                       {"print", "Print"},
                                                       {"export", "Export"},
                                                       {"close", "Close"},
                                                       {"options", "Options"}}};

// Closes the File view and gives the keyboard back to the document.
void close(file_view::FileViewContext& ctx);
// What a click on the navigation entry `id` does (a disabled entry does nothing).
void activate(file_view::FileViewContext& ctx, std::string_view id);

// The whole File view for one frame, over the full window.
void show(file_view::FileViewContext& ctx);
// A page heading: the translated text at 26 points, semibold, then 16 points of space.
void heading(const char* text);

// ---- Home, Open and Save As ----
// The English greeting for a UTC time text "YYYY-MM-DDTHH…": morning before 12, afternoon until
// 17, evening from 18; an hour that cannot be read counts as 9.
std::string_view greeting(std::string_view iso_time);
void home_page(file_view::FileViewContext& ctx);
void open_page(file_view::FileViewContext& ctx);
void open_list(file_view::FileViewContext& ctx);

// ---- Info, Recover, Print and Export ----
// The five properties the Info page edits, in order, with their row labels.
inline constexpr std::array<std::string_view, 5> kPropertyLabels{"Title", "Subject", "Author", "Keywords", "Category"};
void info_page(file_view::FileViewContext& ctx);
void recovery_page(file_view::FileViewContext& ctx);
// The Print page when `backstagePage` is "print", the Export page otherwise.
void export_page(file_view::FileViewContext& ctx);

}  // namespace backstage
}  // namespace quirewell::interface
