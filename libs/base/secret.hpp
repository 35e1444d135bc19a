#pragma once
// A typed secret (a password): a fixed buffer that a text field edits in place, so that no copy
// of it is left behind in freed memory. Its bytes are overwritten with zeros when it is cleared
// and when it goes; a copy is a second buffer that is wiped the same way.
#include <array>
#include <cstddef>
#include <string_view>

#include <string.h>

namespace quirewell::base {

class Secret {
public:
    static constexpr std::size_t kBuffer = 1024;  // 255 characters of up to four bytes, and the end

    Secret() = default;
    Secret(const Secret& o) : bytes_(o.bytes_) {}
    Secret& operator=(const Secret& o) {
        if (this != &o) bytes_ = o.bytes_;
        return *this;
    }
    ~Secret() { clear(); }

    void clear() { ::explicit_bzero(bytes_.data(), bytes_.size()); }
    // Replaces the text; what does not fit (with the closing zero) is left out.
    void assign(std::string_view text) {
        clear();
        for (std::size_t i = 0; i < text.size() && i + 1 < bytes_.size(); ++i) bytes_[i] = text[i];
    }
    char* data() { return bytes_.data(); }
    const char* data() const { return bytes_.data(); }
    std::size_t capacity() const { return bytes_.size(); }
    std::string_view view() const { return {bytes_.data(), length()}; }
    bool empty() const { return bytes_[0] == '\0'; }
    std::size_t length() const {
        std::size_t n = 0;
        while (n < bytes_.size() && bytes_[n] != '\0') ++n;
        return n;
    }
    friend bool operator==(const Secret& a, const Secret& b) { return a.view() == b.view(); }

private:
    std::array<char, kBuffer> bytes_{};
};

}  // namespace quirewell::base
