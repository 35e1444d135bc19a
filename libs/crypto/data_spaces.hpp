#pragma once
// The data-space streams that accompany an encrypted package in its compound file: they
// name the transform (the encryption) applied to the "EncryptedPackage" stream. Their
// contents are the same in every encrypted file.
#include <string_view>

#include "crypto/primitives.hpp"

namespace quirewell::crypto {

// Appends a length-prefixed UTF-16LE text: its byte count (u32), the text, then zero
// bytes until the buffer's length is a multiple of 4.
void lp_p4(Bytes& out, std::string_view text);

Bytes data_space_version();     // "\x06DataSpaces/Version", 76 bytes
Bytes data_space_map();         // "\x06DataSpaces/DataSpaceMap", 112 bytes
Bytes data_space_definition();  // ".../DataSpaceInfo/StrongEncryptionDataSpace", 64 bytes
Bytes primary_transform();      // ".../TransformInfo/StrongEncryptionTransform/\x06Primary", 200 bytes

}  // namespace quirewell::crypto
