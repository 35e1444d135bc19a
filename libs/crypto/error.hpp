#pragma once
// The encryption layer's error value.
#include <cstdint>
#include <expected>
#include <string>

#include "xml/error.hpp"

namespace quirewell::crypto {

// Why a package could not be encrypted, decrypted or protected. `message()` is the text the
// user sees. Variants without a detail carry an empty one.
struct CryptoError {
    enum class Kind : uint8_t {
        Xml,               // "malformed XML: …"
        Limit,             // "limit exceeded: …"
        PasswordRequired,  // "this document is protected with a password"
        WrongPassword,     // "the password is incorrect"
        Encrypted,         // "encrypted document: …"
    };

    Kind kind = Kind::Encrypted;
    std::string detail;

    CryptoError() = default;
    CryptoError(Kind k, std::string d) : kind(k), detail(std::move(d)) {}
    // An encryption descriptor that does not parse.
    CryptoError(const xml::XmlError& e)  // NOLINT: implicit by design
        : kind(e.kind == xml::XmlError::Kind::Limit ? Kind::Limit : Kind::Xml), detail(e.detail) {}

    std::string message() const;
    bool operator==(const CryptoError&) const = default;

    static CryptoError limit(std::string d) { return {Kind::Limit, std::move(d)}; }
    static CryptoError password_required() { return {Kind::PasswordRequired, {}}; }
    static CryptoError wrong_password() { return {Kind::WrongPassword, {}}; }
    static CryptoError encrypted(std::string d) { return {Kind::Encrypted, std::move(d)}; }
};

template <class T>
using CryptoResult = std::expected<T, CryptoError>;

}  // namespace quirewell::crypto
