#pragma once
// In-memory JSON values as one line of text, the way command results go out over the control
// channel: no white space, members in the value's own (byte) order, strings as UTF-8 with
// invalid bytes replaced, and floats in the document form's 64-bit number text (12.0, 0.00001,
// 2.5e-6, 1e+16) rather than the JSON library's own (1e-05, 2.5e-06). A float that is not
// finite is written as null.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quirewell::docjson {

std::string value_text(const nlohmann::json& value);

}  // namespace quirewell::docjson
