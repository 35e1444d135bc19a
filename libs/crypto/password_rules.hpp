#pragma once
// The rule every new password follows: 1 to 255 characters.
#include <optional>
#include <string_view>

#include "base/utf8.hpp"
#include "crypto/error.hpp"

namespace quirewell::crypto {

inline constexpr std::size_t kMaxPasswordChars = 255;

// The error for a password that breaks the rule, or none.
inline std::optional<CryptoError> password_fault(std::string_view password) {
    if (password.empty()) return CryptoError::encrypted("the password is empty");
    if (base::utf8::count_chars(password) > kMaxPasswordChars)
        return CryptoError::encrypted("passwords are at most " + std::to_string(kMaxPasswordChars) + " characters");
    return std::nullopt;
}

}  // namespace quirewell::crypto
