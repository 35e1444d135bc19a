/*
 * Joins an error's message and position into one text.
 */
#include "docjson/error.hpp"

namespace quirewell::docjson {

std::string Error::text() const {
    if (line == 0) return message;
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace quirewell::docjson
