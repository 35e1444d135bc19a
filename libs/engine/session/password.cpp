#include "engine/session/password.hpp"

#include <openssl/crypto.h>

#include <utility>

namespace quirewell::engine {

void wipe_string(std::string& s) noexcept {
    // Small strings live inside the object, longer ones in their own allocation; both are
    // covered by data()..data()+capacity().
    if (s.capacity() > 0) OPENSSL_cleanse(s.data(), s.capacity());
    s.clear();
}

Password::Password(std::string_view text) {
    text_.reserve(text.size());
    text_.assign(text);
}

Password& Password::operator=(const Password& other) {
    if (this != &other) {
        wipe();
        text_.reserve(other.text_.size());
        text_.assign(other.text_);
    }
    return *this;
}

Password::Password(Password&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }

Password& Password::operator=(Password&& other) noexcept {
    if (this != &other) {
        wipe();
        text_ = std::move(other.text_);
        other.wipe();
    }
    return *this;
}

void Password::wipe() noexcept { wipe_string(text_); }

}  // namespace quirewell::engine
