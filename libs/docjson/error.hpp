#pragma once
// The failure of a JSON read or write: a message and, for reading errors, the line and column
// of the text where the problem was found (line 0: no position).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quirewell::docjson {

struct Error {
    std::string message;
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    // The message, followed by " at line L column C" when the error carries a position.
    std::string text() const;
    bool operator==(const Error&) const = default;
};

// The expected variants as an unknown-variant failure words them: "`a`", "`a` or `b`", or
// "one of `a`, `b`, `c`".
std::string variant_list(const std::string_view* names, std::size_t n);

}  // namespace quirewell::docjson
