#pragma once
// Durable file writing: the bytes go to a temporary file in the target's folder, which is
// flushed to disk, renamed over the target, and the folder is flushed too. A reader sees
// either the old file or the whole new one, never a part.
#include <sys/types.h>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/error.hpp"

namespace quirewell::base {

struct WriteOptions {
    // Permission bits of a newly created file (reduced by the umask). An existing target
    // keeps its own bits.
    mode_t mode = 0666;
    // Whether to fsync the file and its folder (tests of huge files may skip it).
    bool durable = true;
    // The temporary file's name in the target's folder, created or written over; empty: a fresh
    // name of its own.
    std::string temp_name{};
};

// Writes `bytes` to `path` atomically. A path that is a symbolic link is written through: the
// file the link leads to is replaced and the link stays. The error is "<path>: <system error text>".
std::expected<void, OsError> write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                                               const WriteOptions& options = {});

// The path a write to `path` should replace: while `path` is a symbolic link, the path it leads to
// (a relative link read from the link's folder), up to 40 links; the last path need not exist.
// The error is the system's error number (ELOOP for too many links).
std::expected<std::filesystem::path, int> through_links(const std::filesystem::path& path);

// Reads a whole file; the error is "<path>: <system error text>".
std::expected<std::string, OsError> read_file(const std::filesystem::path& path);

// Creates a folder and its missing parents with the given permission bits (reduced by the
// umask). An existing folder is fine; an existing file in the way is ENOTDIR.
std::expected<void, std::error_code> create_dirs(const std::filesystem::path& path, mode_t mode = 0777);

}  // namespace quirewell::base
