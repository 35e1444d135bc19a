#include "docx/read/entry.hpp"

#include "base/try.hpp"
#include "crypto/crypt.hpp"

namespace quirewell::docx {

DocxResult<Package> open_package(std::string_view bytes, std::optional<std::string_view> password) {
    return open_package(bytes, password, {});
}

DocxResult<Package> open_package(std::string_view bytes, std::optional<std::string_view> password,
                                 const zip::OpenOptions& options) {
    if (!crypto::is_encrypted(bytes)) return Package::open(bytes, options);
    // SecureBytes wipes its whole allocation when it is released, whichever way this returns.
    auto plain = QW_TRY(crypto::decrypt(bytes, password));
    return Package::open(crypto::as_text(plain));
}

}  // namespace quirewell::docx
