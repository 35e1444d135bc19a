#pragma once
// The face of the package layer towards the file layer for DOCX, DOCM, DOTX and DOTM files.
#include <optional>
#include <string_view>

#include "docx/common/container.hpp"
#include "docx/common/error.hpp"

namespace quirewell::docx {

// Opens the package held in the bytes of a whole file. A password-encrypted package (a compound
// file with the "EncryptionInfo" and "EncryptedPackage" streams) is decrypted with `password`
// first: without one it fails with PasswordRequired, with a wrong one with WrongPassword. The
// decrypted bytes live only inside the call and are overwritten with zeros before their memory
// is released, on every path. A plain package ignores the password.
//
// The DOCX reader builds the document from the package this returns.
DocxResult<Package> open_package(std::string_view bytes, std::optional<std::string_view> password = std::nullopt);
// The same, opening a plain package with `options` (a decrypted one is opened whole: its bytes do not
// outlive the call).
DocxResult<Package> open_package(std::string_view bytes, std::optional<std::string_view> password,
                                 const zip::OpenOptions& options);

}  // namespace quirewell::docx
