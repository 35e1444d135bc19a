#pragma once
// The CRC-32 of ZIP entries (the reflected polynomial 0x04C11DB7, as zlib's crc32 computes it).
#include <cstdint>
#include <string_view>

namespace quirewell::zip {

// The CRC of `bytes` continuing from `crc` (0 to begin), as zlib's crc32 gives it; long inputs
// are folded a carry-less multiply at a time where the processor has one.
std::uint32_t crc32(std::uint32_t crc, std::string_view bytes);

}  // namespace quirewell::zip
