#pragma once
// Web and mail addresses handed to the desktop's opener, xdg-open, started with an argument
// vector (never through a shell). Whether it worked is known only later: the opener is watched
// on a thread of its own, and a failure is reported from there.
#include <chrono>
#include <functional>
#include <string>

namespace quirewell::platform {

// Starts the opener for `address` and returns at once. `failed` is called once, on the watching
// thread, with the reason in a person's words when the opener cannot be started, or ends with a
// failure within `watch`; an opener still running after that has handed the address over to a
// program that stays (a browser started in its place), and what that program does later is not
// reported.
void open_address(const std::string& address, std::function<void(std::string reason)> failed,
                  std::chrono::milliseconds watch = std::chrono::seconds(10));

}  // namespace quirewell::platform
