#pragma once
// Number text of the JSON form: the shortest digits that read back to the same value, laid out
// in plain decimal notation within an exponent window and in scientific notation outside it.
#include <string>

namespace quirewell::docjson {

// A finite 32-bit float as the files write it: 12.0, 0.000001, 1e-7, 1e+13, -0.0.
void append_f32(std::string& out, float v);
// A finite 64-bit float (a chart value) with 64-bit shortest digits, plain from 0.00001 up to
// exponent 15 and scientific outside: 1000000000000000.0, 1e+16, 0.00001, 2.5e-6.
void append_f64(std::string& out, double v);
// A 64-bit float as reading errors describe it: 1.5, 100.0, 1e16, 1e-7.
std::string describe_f64(double v);

}  // namespace quirewell::docjson
