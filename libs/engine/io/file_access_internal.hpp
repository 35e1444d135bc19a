#pragma once
// Steps the file layer shares with the gate once a path has passed it. Internal to the engine.
#include <expected>
#include <filesystem>
#include <string>

#include "engine/io/file_access.hpp"

namespace quirewell::engine::file_access {

// The path a file operation should use after the check: without roots the path as given; inside
// a scope the resolved path, which the caller opens with O_NOFOLLOW (`open_flags`): a link put in
// its place after the check would otherwise lead a script's read or write outside the root.
struct Checked {
    std::filesystem::path path;
    int open_flags = 0;
};
std::expected<Checked, CmdError> checked(const std::filesystem::path& path, bool for_writing);

// The path as text, each invalid UTF-8 sequence replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace quirewell::engine::file_access
