/*
 * Turns an error's kind and detail into the one line the user sees; the two password kinds have
 * fixed sentences, so their detail is not read.
 */
#include "crypto/error.hpp"

namespace quirewell::crypto {

std::string CryptoError::message() const {
    switch (kind) {
    case Kind::Xml:
        return "malformed XML: " + detail;
    case Kind::Limit:
        return "limit exceeded: " + detail;
    case Kind::PasswordRequired:
        return "this document is protected with a password";
    case Kind::WrongPassword:
        return "the password is incorrect";
    case Kind::Encrypted:
        return "encrypted document: " + detail;
    }
    return detail;
}

}  // namespace quirewell::crypto
