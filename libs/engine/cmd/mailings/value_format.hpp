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

// The number picture's text of a number: `0` a digit, `#` a digit or a space, `x` a digit that
// drops those to its left, `.` the decimal point, `,` grouping of the integer digits in threes,
// `-` and `+` the sign, `'…'` literal text, any other character itself; up to three sections
// separated by `;` for positive, negative and zero values.
std::string format_number_picture(std::string_view picture, double value);

}  // namespace quirewell::engine::cmd::mailings
