#pragma once
// A step the SmartArt data and drawing parts share. Internal to this library.
#include <cstdint>
#include <string>

namespace quirewell::charts::smart_art {

// The model id of number n: "{5743A57A-0000-4000-8000-" and n in 12 upper-case hex digits, "}".
std::string model_id(std::uint64_t n);

}  // namespace quirewell::charts::smart_art
