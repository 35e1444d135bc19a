#pragma once
// The project's testdata/ folder, for tests that read fixture files.
// Each test program gets its definition from the build, so the absolute path
// stays out of every other compile command and compiled objects can be shared
// between checkouts.

namespace quirewell::testing {

const char* testdata_dir();

}  // namespace quirewell::testing
