#pragma once
// Failures told by their text alone. `ErrorText` is the ground of the error types of the
// libraries whose failures carry nothing but a message (each names its own, so that one
// library's error is not taken for another's); `OsError` is base's own: a file that could not
// be read or written, a program that could not be started.
#include <string>
#include <utility>

namespace quirewell::base {

struct ErrorText {
    std::string text;

    ErrorText() = default;
    // A failure is made from its text, so `std::unexpected("…")` gives one.
    ErrorText(std::string t) : text(std::move(t)) {}  // NOLINT: implicit by design
    ErrorText(const char* t) : text(t) {}             // NOLINT: implicit by design

    // The text the user sees.
    const std::string& message() const { return text; }
    bool operator==(const ErrorText&) const = default;
};

// Why the operating system refused: "<path>: <system error text>", or why a program could not start.
struct OsError : ErrorText {
    using ErrorText::ErrorText;
};

}  // namespace quirewell::base
