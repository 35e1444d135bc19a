#pragma once

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "docjson/value.hpp"
#include "docjson/value_form_internal.hpp"

namespace quirewell::docjson::testing {

// The message with which reading `v` as a `T` fails, or "(read)" when it reads.
template <class T>
std::string failure(const nlohmann::json& v) {
    auto r = from_value<T>(v);
    return r ? std::string("(read)") : r.error().text();
}

// The records that commands never exchange (styles, style sheets, list levels) have no value
// form; these build and read one the way `to_value` and `from_value` do, to look at a record's
// members.
template <class T>
nlohmann::json record_value(const T& record) {
    return detail::value_of(record);
}

template <class T>
std::expected<T, Error> record_from_value(const nlohmann::json& value) {
    return detail::record_of<T>(value);
}

}  // namespace quirewell::docjson::testing
