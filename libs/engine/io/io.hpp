#pragma once
// The file layer: a document from a file or from bytes, its reader chosen by content signature
// and extension, and the small file readers other commands use. Every path passes the automation
// read check first (file_access.hpp). Failures are texts for the user, never logged here.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "doc/model/document.hpp"
#include "docx/read/losses.hpp"
#include "engine/cmd_error.hpp"
#include "geom/region.hpp"

namespace quirewell::engine::io {

struct Opened {
    doc::Document document;
    // The file was a password-encrypted Dore package that was decrypted.
    bool encrypted = false;
    // What the file held that the document could not take: tables cut to the column limit, and
    // what the reader left out whole (headers, notes, comments and the like), by kind.
    docx::read::Losses losses;
};

using Result = std::expected<Opened, CmdError>;

Result open_path_in(const std::filesystem::path& path, std::optional<std::string_view> password,
                    const geom::Region& region);
Result open_bytes_in(std::string_view name, std::string_view bytes, std::optional<std::string_view> password,
                     const geom::Region& region);
// With the en-US region and no password.
std::expected<doc::Document, CmdError> open_path(const std::filesystem::path& path);
std::expected<doc::Document, CmdError> open_bytes(std::string_view name, std::string_view bytes);
// The reader chosen by the content alone; `ext` only words the failure.
Result open_by_content(std::string_view name, std::string_view ext, std::string_view bytes,
                       std::optional<std::string_view> password, const doc::section::SectionProps& page);
// A legacy binary document: `encrypted` tells its own encryption flag, taken before reading.
Result open_binary_doc(std::string_view bytes, std::optional<std::string_view> password);

// ---- file readers ----

// The whole file; failures are the path, ": " and the system's text.
std::expected<std::string, CmdError> read_file(const std::filesystem::path& path);
// At most `count` bytes from the start of the file.
std::expected<std::string, CmdError> read_file_head(const std::filesystem::path& path, std::size_t count);
// A regular file of at most `cap` bytes; larger ones fail with "<path>: the <noun> is larger than N MB".
std::expected<std::string, CmdError> read_file_capped(const std::filesystem::path& path, uint64_t cap,
                                                      std::string_view noun);
// A regular file of size 0 that the read check lets through.
bool is_empty_file(const std::filesystem::path& path);

}  // namespace quirewell::engine::io

namespace quirewell::engine::io_ext {

// The readers chosen by extension: the packages, the binary format without a password, the
// single-file XML forms and the formats library (its pictures fitted to the text width).
// Nothing when no reader takes the extension.
std::optional<io::Result> open(std::string_view ext, std::string_view bytes, const doc::section::SectionProps& page);

}  // namespace quirewell::engine::io_ext
