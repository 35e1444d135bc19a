#pragma once
// The value form of the records: the in-memory JSON values that commands return and take.
// Objects list their members in byte order of the names; 32-bit floats become the 64-bit
// numbers of exactly their value (a float that is not finite becomes null). Reading a record
// back from a value follows the rules of reading JSON text; its failures carry no position.
//
// Available for the records listed in value.cpp.
#include <expected>

#include <nlohmann/json_fwd.hpp>

#include "docjson/error.hpp"

namespace quirewell::docjson {

template <class T>
nlohmann::json to_value(const T& record);

template <class T>
std::expected<T, Error> from_value(const nlohmann::json& value);

}  // namespace quirewell::docjson
