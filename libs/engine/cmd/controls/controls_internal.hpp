#pragma once
// Steps the content-control commands share that are no part of the commands' interface.
#include <string>

namespace quirewell::doc::control {
struct ContentControl;
}

namespace quirewell::engine::cmd::controls {

// The control's own placeholder text, else the default of its kind.
std::string placeholder_text(const doc::control::ContentControl& c);

}  // namespace quirewell::engine::cmd::controls
