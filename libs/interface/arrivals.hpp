#pragma once
// Files that reach the window without a file dialog, and the file names that decide what
// happens to them and to AutoSave.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "interface/autosave_block.hpp"

namespace quirewell::interface::arrivals {

// A picture file's name: .png, .jpg, .gif, .bmp, .wmf, .emf, .jpeg or .webp, in any ASCII case.
bool is_picture_name(std::string_view name);
// Whether the path's file name is of a format that keeps every document feature: its extension
// (after the last ".", in any ASCII case) is docx, docm, dotx, dotm, json or xml, those a save
// makes the document's own file. A name whose only "." is its first character has no extension.
bool keeps_everything(std::string_view path);
// Whether two paths name one file as written: the same bytes, or the same components (a doubled
// separator or a current-folder component makes no difference).
bool same_path(const std::string& a, const std::string& b);

// The command a file dropped on the window runs: a picture is inserted, a workbook becomes the
// recipient list, a font is added, anything else is opened.
struct Command {
    std::string id;
    nlohmann::json args;
};
Command dropped_file(const std::string& path);

using interface::AutoSaveBlock;
// None when AutoSave may run: the document's file keeps everything and the user saved to it.
// A platform that saves only through its own picker (`download`) blocks it whatever the file.
std::optional<AutoSaveBlock> autosave_block(const std::optional<std::string>& path,
                                            const std::optional<std::string>& user_saved_path, bool download = false);

}  // namespace quirewell::interface::arrivals
