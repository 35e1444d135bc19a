#pragma once
// The legacy binary document reader (.doc, the 97-2003 format): a compound file whose
// WordDocument, 0Table/1Table and Data streams become a `Document`. It only reads, keeps no
// state between calls and runs on the caller's thread.
//
//   if (docbin::is_encrypted(bytes)) ... ask for a password ...
//   auto d = docbin::read_with_password(bytes, password);   // Document or DocbinError
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/model/document.hpp"
#include "doc/model/losses.hpp"
#include "docbin/bytes.hpp"
#include "docbin/error.hpp"

namespace quirewell::cfb {
class File;
}

namespace quirewell::docbin {

// Whether the bytes are a compound file whose main stream says it is encrypted.
bool is_encrypted(ByteView file);

// The stream at "/" + name, at most 1 GiB and one byte of it; none when it cannot be read.
std::optional<std::vector<std::uint8_t>> stream(const cfb::File& file, std::string_view name);

// What the reader leaves out (the comments) is counted in `losses` when one is given, for the
// caller to tell: a save over the file would otherwise lose them without the user knowing.
std::expected<doc::Document, DocbinError> read_with_password(ByteView file, std::optional<std::string_view> password,
                                                             doc::Losses* losses = nullptr);

}  // namespace quirewell::docbin
