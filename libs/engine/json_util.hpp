#pragma once
// JSON helpers of the engine: 32-bit floats as JSON numbers, and a reader that refuses objects
// holding a member twice.
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd_error.hpp"

namespace quirewell::engine {

using Json = nlohmann::json;

// A JSON value held through a pointer, so that records in headers can keep one without the
// full JSON header. Copies are deep; an empty box holds null.
class JsonBox {
public:
    JsonBox();
    JsonBox(const Json& v);  // NOLINT: implicit by design
    JsonBox(Json&& v);       // NOLINT: implicit by design
    JsonBox(const JsonBox& o);
    JsonBox(JsonBox&& o) noexcept;
    JsonBox& operator=(const JsonBox& o);
    JsonBox& operator=(JsonBox&& o) noexcept;
    ~JsonBox();

    const Json& get() const { return *v_; }
    Json& get() { return *v_; }
    const Json& operator*() const { return *v_; }
    const Json* operator->() const { return v_.get(); }

    friend bool operator==(const JsonBox& a, const JsonBox& b);

private:
    std::unique_ptr<Json> v_;
};

// A JSON number for a 32-bit float: the float widened exactly to double precision, as the
// document JSON form writes it (0.1f is written 0.10000000149011612). Non-finite values give null.
Json f32_value(float v);

// Whether two JSON values are the same: the same kind and content, texts byte by byte, arrays
// element by element, objects member by member, numbers by value within one form (an integer
// never equals a floating-point number: 1 and 1.0 differ).
bool same_value(const Json& a, const Json& b);

// Parses JSON text. Fails with "duplicate field `name`" when an object holds a member twice,
// and with the parser's message for malformed text.
std::expected<Json, CmdError> parse_checked(std::string_view text);

}  // namespace quirewell::engine
