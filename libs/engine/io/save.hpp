#pragma once
// The writing side of the file layer: a document encoded in the format its name asks for,
// Dore packages encrypted with a password, files replaced through a temporary file
// (safe_save.hpp), and document files renamed without ever replacing another file. Every path
// passes the automation write check first (file_access.hpp).
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "doc/model/document.hpp"
#include "engine/cmd_error.hpp"
#include "engine/services.hpp"

namespace quirewell::engine::io {

// The bytes of the document in the format of the name's extension.
std::expected<std::string, CmdError> save_bytes_opts(std::string_view name, const doc::Document& document,
                                                     const SaveOptions& options);
// As `save_bytes_opts`, encrypted when a password is given and the name is a Dore package.
std::expected<std::string, CmdError> save_bytes_with(std::string_view name, const doc::Document& document,
                                                     std::optional<std::string_view> password,
                                                     const SaveOptions& options);
// Writes the document to the path, replacing the file only once the new one is complete. A path
// that is a symbolic link is saved through: the file it leads to is replaced and the link stays.
std::expected<void, CmdError> save_path_with(const std::filesystem::path& path, const doc::Document& document,
                                             std::optional<std::string_view> password, const SaveOptions& options);
// Writes finished bytes to a path the same way.
std::expected<void, CmdError> write_file(const std::filesystem::path& path, std::string_view bytes);
// docx, docm, dotx and dotm names, in any letter case.
bool can_encrypt(std::string_view name);
// Whether a document can be saved under the name: its extension is one of a format written here.
bool can_save(std::string_view name);
// Renames a document file; never replaces another file, except that a change of letter case
// alone goes through on a file system that ignores case.
std::expected<void, CmdError> rename_file(const std::filesystem::path& from, const std::filesystem::path& to);
bool only_case_differs(const std::filesystem::path& from, const std::filesystem::path& to);

// A copy of the document whose metafile pictures (EMF, WMF) are drawn as PNG pictures under
// the same names, for formats that cannot hold metafiles; none when it has no such picture.
std::optional<doc::Document> metafiles_as_png(const doc::Document& document);

// The spin count of the password hash of encrypted saves.
inline constexpr uint32_t kSaveSpinCount = 100000;

}  // namespace quirewell::engine::io
