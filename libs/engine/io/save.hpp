#pragma once
// The writing side of the file layer: a document encoded in the format its name asks for,
// Dore packages encrypted with a password, files replaced through a temporary file
// (safe_save.hpp), and document files renamed without ever replacing another file. Every path
// passes the automation write check first (file_access.hpp).
#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "doc/model/document.hpp"
#include "engine/cmd_error.hpp"
#include "engine/forward.hpp"
#include "engine/services.hpp"
#include "layout/page/options.hpp"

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
// The layout at hand that a PDF of the session's document with these options writes from: the
// Print page's, or the window's when it prints the pages a fresh layout would; none when the
// document is to be laid out afresh.
std::shared_ptr<const layout::DocLayout> export_layout_at_hand(const Session& s, const SaveOptions& options);
// Held by a save from its last look at the file it replaces to the look after its rename: an
// advisory lock on the folder the file is written into, which every save of this program takes,
// so that two windows or programs saving one file at once take turns, and the second sees the
// first one's file. Released when it goes.
class SaveLock {
public:
    SaveLock() = default;
    explicit SaveLock(int fd) : fd_(fd) {}
    SaveLock(SaveLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    SaveLock& operator=(SaveLock&& other) noexcept;
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    ~SaveLock();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
// Takes the lock for a save to the path (through links, as a save goes), waiting at most `wait`
// for another save to end. A folder that cannot be opened is not locked (the save itself then
// says what is wrong).
std::expected<SaveLock, CmdError> lock_for_save(const std::filesystem::path& path,
                                                std::chrono::milliseconds wait = std::chrono::seconds(10));

// Writes finished bytes to a path the same way.
std::expected<void, CmdError> write_file(const std::filesystem::path& path, std::string_view bytes);
// docx, docm, dotx and dotm names, in any letter case.
bool can_encrypt(std::string_view name);
// Renames a document file; never replaces another file, except that a change of letter case
// alone goes through on a file system that ignores case.
std::expected<void, CmdError> rename_file(const std::filesystem::path& from, const std::filesystem::path& to);
bool only_case_differs(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace quirewell::engine::io
