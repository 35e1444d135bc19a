#pragma once
// The time texts that commands write into revisions, comments and document properties.
#include <cstdint>
#include <string>

namespace quirewell::engine::cmd {

// The current UTC time as 2026-03-07T09:05:02Z (1970-01-01T00:00:00Z for a clock before 1970).
std::string now_iso();
// The same text for a count of seconds since 1970.
std::string iso_utc(int64_t seconds);

}  // namespace quirewell::engine::cmd
