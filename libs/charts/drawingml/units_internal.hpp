#pragma once
// A step the readers of drawing markup share, here and in the DOCX reader above this library.
// Internal to the readers: not part of the units' own interface.
#include <optional>
#include <string_view>

namespace quirewell::charts::units {

// A decimal number as attributes of drawing markup write it: ASCII spaces around it and a leading
// "+" allowed; not a number when anything else is left over or the value is not finite.
std::optional<double> decimal_number(std::string_view s);

}  // namespace quirewell::charts::units
