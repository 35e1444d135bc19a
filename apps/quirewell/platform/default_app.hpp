#pragma once
// Making the program the desktop's default for word-processing documents: a desktop entry for the
// running program is written among the user's applications, and the desktop's own tool,
// xdg-mime, started with an argument vector (never through a shell), makes that entry the default
// for the document types.
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace quirewell::platform::default_app {

// The name of the desktop entry.
inline constexpr std::string_view kEntryName = "velmarrow-dore.desktop";

// The media types it is made the default for: DOCX and its macro and template forms, Word 97
// documents and templates, RTF and OpenDocument text.
std::span<const std::string_view> media_types();

// The folder of the user's desktop entries: $XDG_DATA_HOME/applications, else
// ~/.local/share/applications; empty when neither variable names a folder.
std::filesystem::path applications_folder();

// The text of the desktop entry that starts `program` with the files it is given; none when the
// path cannot stand in an entry (it holds a line break or is not UTF-8).
std::expected<std::string, std::string> desktop_entry(const std::filesystem::path& program);

// Writes the entry for `program` and runs xdg-mime: true when the types have it as their default
// now; otherwise why not, in a person's words.
std::expected<bool, std::string> make_default(const std::filesystem::path& program);

}  // namespace quirewell::platform::default_app
