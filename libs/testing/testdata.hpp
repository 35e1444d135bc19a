#pragma once
// The project's testdata/ folder, for tests that read fixture files, and the shared/ folder
// beside the checkout (../shared: the real documents other programs wrote and the reference
// renderings of some of them), which a clone need not have beside it.
// Each test program gets their definitions from the build, so the absolute paths
// stay out of every other compile command and compiled objects can be shared
// between checkouts.

namespace quirewell::testing {

const char* testdata_dir();
const char* shared_dir();

}  // namespace quirewell::testing
