#pragma once

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "docjson/reader.hpp"
#include "docjson/records.hpp"
#include "docjson/value.hpp"
#include "docjson/value_builder.hpp"

namespace quirewell::docjson::testing {

// The message with which reading `v` as a `T` fails, or "(read)" when it reads.
template <class T>
std::string failure(const nlohmann::json& v) {
    auto r = from_value<T>(v);
    return r ? std::string("(read)") : r.error().text();
}

// The records that commands never exchange (styles, style sheets, list levels) have no value
// form; these build one the way `to_value` and `from_value` do, to look at a record's members.
template <class T>
nlohmann::json record_value(const T& record) {
    ValueBuilder builder;
    Writer w(builder);
    detail::write_value(w, record);
    return builder.take();
}

template <class T>
std::expected<T, Error> record_from_value(const nlohmann::json& value) {
    const std::string text = value.dump();
    try {
        Reader r(text);
        r.set_value_form();
        Reader::Hold held(r);
        T out = detail::make_default<T>();
        detail::read_value(r, out);
        return out;
    } catch (const detail::Failure& f) {
        return std::unexpected(Error{f.message});
    }
}

}  // namespace quirewell::docjson::testing
