#pragma once
// Writing a file while it is made, which the save and the print of the engine share. Internal to
// the library.
#include <expected>
#include <filesystem>
#include <functional>
#include <string_view>

#include "engine/cmd_error.hpp"

namespace quirewell::engine::io {

// Takes a file's bytes in order; false once they could not be written (nothing more is).
using PutBytes = std::function<bool(std::string_view)>;
// `folder` is the folder the file is made in, where the maker may keep scratch files of its own.
using MakeFile = std::function<std::expected<void, CmdError>(const PutBytes& put, const std::filesystem::path& folder)>;
// Writes a file to a path as `write_file` does while it is made: `make` hands its bytes to `put`
// in order, in as many pieces as it likes, so that a large file is never held whole. A failed
// write is the error, named with the path as `write_file` names it; `make`'s own error, when no
// write failed, is the error as it is. Either way the old file stays and no temporary is left.
std::expected<void, CmdError> write_file_made(const std::filesystem::path& path, const MakeFile& make);

}  // namespace quirewell::engine::io
