#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "docjson/value.hpp"

namespace quirewell::docjson::testing {

// The message with which reading `v` as a `T` fails, or "(read)" when it reads.
template <class T>
std::string failure(const nlohmann::json& v) {
    auto r = from_value<T>(v);
    return r ? std::string("(read)") : r.error().text();
}

}  // namespace quirewell::docjson::testing
