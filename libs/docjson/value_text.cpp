#include "docjson/value_text.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "docjson/number.hpp"

namespace quirewell::docjson {

namespace {

// A string that needs neither escaping nor a check of its UTF-8 goes out as it is; any other
// is left to the JSON library, so escapes and replaced bytes stay exactly as it writes them.
void append_string(std::string& out, const std::string& s) {
    bool plain = true;
    for (unsigned char c : s) {
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') {
            plain = false;
            break;
        }
    }
    if (plain) {
        out += '"';
        out += s;
        out += '"';
        return;
    }
    out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class I>
void append_integer(std::string& out, I v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void append_value_text(std::string& out, const nlohmann::json& value) {
    using T = nlohmann::json::value_t;
    switch (value.type()) {
    case T::null:
    case T::discarded:
        out += "null";
        return;
    case T::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case T::number_unsigned:
        append_integer(out, value.get<std::uint64_t>());
        return;
    case T::number_integer:
        append_integer(out, value.get<std::int64_t>());
        return;
    case T::number_float: {
        const double d = value.get<double>();
        if (std::isfinite(d))
            append_f64(out, d);
        else
            out += "null";
        return;
    }
    case T::string:
        append_string(out, value.get_ref<const std::string&>());
        return;
    case T::array: {
        out += '[';
        bool first = true;
        for (const auto& e : value) {
            if (!first) out += ',';
            first = false;
            append_value_text(out, e);
        }
        out += ']';
        return;
    }
    case T::object: {
        out += '{';
        bool first = true;
        for (const auto& [k, v] : value.items()) {
            if (!first) out += ',';
            first = false;
            append_string(out, k);
            out += ':';
            append_value_text(out, v);
        }
        out += '}';
        return;
    }
    case T::binary:
        out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
}

}  // namespace

std::string value_text(const nlohmann::json& value) {
    std::string out;
    append_value_text(out, value);
    return out;
}

}  // namespace quirewell::docjson
