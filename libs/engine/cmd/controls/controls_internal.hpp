#pragma once
// Steps the content-control commands share that are no part of the commands' interface.
#include <string>
#include <string_view>

namespace quirewell::doc::control {
struct ContentControl;
}

namespace quirewell::engine::cmd::controls {

// Without control characters and U+FFFC; at most 1,024 characters.
std::string clean_text(std::string_view text);
// The control's own placeholder text, else the default of its kind.
std::string placeholder_text(const doc::control::ContentControl& c);

}  // namespace quirewell::engine::cmd::controls
