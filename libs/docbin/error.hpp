#pragma once
// The reader's one error type: seven kinds with fixed texts, five of them followed by a detail.
#include <cstdint>
#include <string>

namespace quirewell::docbin {

struct DocbinError {
    enum class Kind : std::uint8_t {
        NotCompoundFile,
        NotZuva97,
        PasswordRequired,
        WrongPassword,
        Encryption,
        LimitExceeded,
        Malformed
    };
    Kind kind = Kind::Malformed;
    std::string detail;

    static DocbinError not_compound_file(std::string d) { return {Kind::NotCompoundFile, std::move(d)}; }
    static DocbinError not_zuva97(std::string d) { return {Kind::NotZuva97, std::move(d)}; }
    static DocbinError password_required() { return {Kind::PasswordRequired, {}}; }
    static DocbinError wrong_password() { return {Kind::WrongPassword, {}}; }
    static DocbinError encryption(std::string d) { return {Kind::Encryption, std::move(d)}; }
    static DocbinError limit_exceeded(std::string d) { return {Kind::LimitExceeded, std::move(d)}; }
    static DocbinError malformed(std::string d) { return {Kind::Malformed, std::move(d)}; }

    // The text shown to the user.
    std::string message() const;
    bool operator==(const DocbinError&) const = default;
};

}  // namespace quirewell::docbin
