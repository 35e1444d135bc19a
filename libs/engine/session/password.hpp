#pragma once
// A document password. Its bytes are overwritten with zeros over the whole allocation when the
// password is dropped or replaced, so that no copy of the secret stays in freed memory.
#include <string>
#include <string_view>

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

}  // namespace quirewell::engine
