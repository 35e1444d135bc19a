#pragma once
// The renderer's error value.
#include "base/error.hpp"

namespace quirewell::render {

// Why something could not be drawn: an icon path text that does not parse. `message()` is
// the text the user (or the icon table's author) sees.
struct RenderError : base::ErrorText {
    using ErrorText::ErrorText;
};

}  // namespace quirewell::render
