#pragma once
// Replacing a file safely: the bytes go to a fresh temporary file in the destination's folder
// (".quirewell-save-<pid>-<n>.tmp"), which is flushed to stable storage and renamed over the
// destination, and then the folder is flushed so that the rename itself survives a power cut.
// On any failure the temporary file is removed and the destination is left as it was.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/cmd_error.hpp"

namespace quirewell::engine::io::safe_save {

// Nothing, or the error's text: the system's description with " (os error N)", or one of
// "save destination needs a file name", "could not create a save temporary file",
// "failed to write whole buffer".
std::expected<void, CmdError> write(const std::filesystem::path& destination, std::string_view bytes);

// Hands bytes on to the file being made; false once a write has failed (the save then fails with
// that write's error, whatever the maker answers).
using Put = std::function<bool(std::string_view)>;
// The bytes made as they come: `make` puts the file's bytes in order, in as many pieces as it
// likes, and answers whether it made the whole file. A file too large to be held in memory at
// once is written so. Its own error is the save's error, and the destination is left as it was.
std::expected<void, CmdError> write_made(const std::filesystem::path& destination,
                                         const std::function<std::expected<void, CmdError>(const Put&)>& make);

}  // namespace quirewell::engine::io::safe_save
