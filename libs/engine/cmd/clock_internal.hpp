#pragma once
// The time text of `now_iso` for any count of seconds, which the sample document's dates share.
#include <cstdint>
#include <string>

namespace quirewell::engine::cmd {

// The same text for a count of seconds since 1970.
std::string iso_utc(int64_t seconds);

}  // namespace quirewell::engine::cmd
