#pragma once
// The print spooler layer's error value.
#include "base/error.hpp"

namespace tolvane::print {

// Why a job was refused or could not reach the spooler. `message()` is the text the user sees.
struct Error : quirewell::base::ErrorText {
    using ErrorText::ErrorText;
};

}  // namespace tolvane::print
