#pragma once
// The interface's error value.
#include "base/error.hpp"

namespace quirewell::interface {

// Why the interface refused or could not carry out a command, read its saved state or reach a
// file. `message()` is the text the user (or the control channel's client) sees.
struct UiError : base::ErrorText {
    using ErrorText::ErrorText;
};

}  // namespace quirewell::interface
