#pragma once
// The tests' way to what the clipboard's owner offers, which the program itself never asks.
#include <string>
#include <vector>

#include "platform/x11_pasteboard.hpp"

namespace quirewell::platform {

struct Testing {
    static std::vector<std::string> targets(X11Pasteboard& board) { return board.targets(); }
};

}  // namespace quirewell::platform
