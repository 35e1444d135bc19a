#pragma once
// The printer panel's error value.
#include "base/error.hpp"

namespace tolvane::ui {

// Why a print job failed, as the panel shows it. `message()` is the text the user sees.
struct PanelError : quirewell::base::ErrorText {
    using ErrorText::ErrorText;
};

}  // namespace tolvane::ui
