#pragma once
// A document password. Its bytes are overwritten with zeros over the whole allocation when the
// password is dropped or replaced, so that no copy of the secret stays in freed memory.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quirewell::engine {

class Password {
public:
    static constexpr std::size_t kMaxChars = 255;

    Password() = default;
    explicit Password(std::string_view text);
    Password(const Password& other) : Password(other.view()) {}
    Password& operator=(const Password& other);
    Password(Password&& other) noexcept;
    Password& operator=(Password&& other) noexcept;
    ~Password() { wipe(); }

    std::string_view view() const { return text_; }
    bool empty() const { return text_.empty(); }
    // Overwrites the whole buffer with zeros and leaves the password empty.
    void wipe() noexcept;

    friend bool operator==(const Password& a, const Password& b) { return a.text_ == b.text_; }

private:
    std::string text_;
};

// Overwrites the whole buffer of a string (its capacity, not only its size) with zeros.
void wipe_string(std::string& s) noexcept;

// Command arguments that carry secrets. A member named "password", at any depth of the
// arguments, is a secret: what the interface keeps or writes out of arguments (logs, traces of
// commands or requests, a form that runs a command again) does not hold it, and once the command
// that took it has run, the strings that carried it are wiped.
//
// The copy of `args` to keep or write out: the same value without any secret member.
nlohmann::json without_passwords(const nlohmann::json& args);
// Overwrites the text of every secret member of `args` with zeros over its whole buffer and
// leaves it empty; true when there was one.
bool wipe_passwords(nlohmann::json& args) noexcept;
// The copy of `args` that the editing session keeps of a command it runs (the repeat command and
// the steps of a macro being recorded): the arguments less their own "password" member when they
// are an object; what nested objects hold is kept as given.
nlohmann::json without_password_member(const nlohmann::json& args);

}  // namespace quirewell::engine
