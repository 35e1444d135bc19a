#pragma once
// The value form's writing and reading of one record, for `to_value` and `from_value` and for
// the library's tests of records that have no value form of their own. Internal to the library.
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "docjson/error.hpp"
#include "docjson/reader.hpp"
#include "docjson/records.hpp"
#include "docjson/value_builder.hpp"
#include "docjson/writer.hpp"

namespace quirewell::docjson::detail {

template <class T>
nlohmann::json value_of(const T& record) {
    ValueBuilder builder;
    Writer w(builder);
    write_value(w, record);
    return builder.take();
}

// Values hold no position; the text of the value is read by the text reader.
template <class T>
std::expected<T, Error> record_of(const nlohmann::json& value) {
    std::string text;
    try {
        text = value.dump();
    } catch (const nlohmann::json::exception&) {
        return std::unexpected(Error{"invalid unicode code point"});
    }
    try {
        Reader r(text);
        r.set_value_form();
        Reader::Hold held(r);
        T out = make_default<T>();
        read_value(r, out);
        return out;
    } catch (const Failure& f) {
        return std::unexpected(Error{f.message});
    }
}

}  // namespace quirewell::docjson::detail
