#pragma once
// The time texts that commands write into revisions, comments and document properties.
#include <string>

namespace quirewell::engine::cmd {

// The current UTC time as 2026-03-07T09:05:02Z (1970-01-01T00:00:00Z for a clock before 1970).
std::string now_iso();

}  // namespace quirewell::engine::cmd
