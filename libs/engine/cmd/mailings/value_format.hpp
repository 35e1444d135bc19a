#pragma once
// The format switches of a merge field applied to a record's value: a date picture (\@), a
// number picture (\#), a case or number-word format (\*) and the texts before and after a value
// that is not empty (\b, \f).
#include <string>
#include <string_view>

namespace quirewell::engine::cmd::mailings {

// The value as a MERGEFIELD instruction with those switches shows it. A picture that does not
// fit the value (a date picture on a value that reads as no date, a number picture on text)
// leaves the value as it is.
std::string formatted_value(std::string_view instruction, std::string value);

}  // namespace quirewell::engine::cmd::mailings
