#pragma once
// The appearance and animation settings: light, dark or the desktop's, and whether controls
// animate, with their codes in the settings file.
#include <cstdint>
#include <string_view>

namespace quirewell::interface {

enum class Appearance : uint8_t { light, dark, system };
enum class Animations : uint8_t { system, on, off };

std::string_view appearance_code(Appearance a);
std::string_view animations_code(Animations a);

}  // namespace quirewell::interface
