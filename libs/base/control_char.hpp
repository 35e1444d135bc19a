#pragma once
// Control characters, as text checks and cleaning see them.

namespace quirewell::base {

// A control character: C0 (U+0000 to U+001F), DEL or C1 (U+007F to U+009F).
constexpr bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace quirewell::base
