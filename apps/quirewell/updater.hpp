#pragma once
// The updater: a program of its own, installed beside this one, that looks for a newer version
// in the background. The program starts it once at start-up and never waits for it.
#include <filesystem>
#include <optional>

namespace quirewell::app {

// Starts the updater of this program's own file with "--background --app quirewell --version"
// and the version; it shares the program's standard input, output and error. Nothing is said
// when there is no updater or it cannot start. Call it while the process has no other thread.
void start_updater();

}  // namespace quirewell::app
