/*
 * Keeps a JSON value behind an owning pointer, compares two values by kind as well as content, and
 * parses text while tracking the member names of each open object. The parser's callback reports a
 * repeated name by throwing a private type, and `parse_checked` turns that and the library's own
 * exceptions into an error result.
 */
#include "engine/json_util.hpp"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/cmd_error_internal.hpp"

namespace quirewell::engine {

JsonBox::JsonBox() : v_(std::make_unique<Json>()) {}
JsonBox::JsonBox(const Json& v) : v_(std::make_unique<Json>(v)) {}
JsonBox::JsonBox(Json&& v) : v_(std::make_unique<Json>(std::move(v))) {}
JsonBox::JsonBox(const JsonBox& o) : v_(std::make_unique<Json>(*o.v_)) {}
JsonBox::JsonBox(JsonBox&& o) noexcept : v_(std::exchange(o.v_, nullptr)) {
    if (!v_) v_ = std::make_unique<Json>();
}
JsonBox& JsonBox::operator=(const JsonBox& o) {
    if (this != &o) *v_ = *o.v_;
    return *this;
}
JsonBox& JsonBox::operator=(JsonBox&& o) noexcept {
    // The old value goes to the source box, which frees it at its own end, so nothing is allocated
    // here.
    if (this != &o) std::swap(v_, o.v_);
    return *this;
}
JsonBox::~JsonBox() = default;
bool operator==(const JsonBox& a, const JsonBox& b) { return *a.v_ == *b.v_; }

bool same_value(const Json& a, const Json& b) {
    // The library's == converts between number forms and would call 1 and 1.0 equal. Numbers are
    // settled before the type check because signed and unsigned integers have different types, yet
    // compare by value here.
    if (a.is_number() && b.is_number()) return a.is_number_float() == b.is_number_float() && a == b;
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same_value(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto there = b.find(it.key());
            if (there == b.end() || !same_value(it.value(), *there)) return false;
        }
        return true;
    }
    return a == b;
}

Json f32_value(float v) {
    if (!std::isfinite(v)) return nullptr;
    return static_cast<double>(v);
}

namespace {
struct DuplicateField {
    std::string name;
};
}  // namespace

std::expected<Json, CmdError> parse_checked(std::string_view text) {
    // One set for each open object, the innermost last: {"a":{"a":1}} passes, {"a":1,"a":2} fails
    // at its second key.
    std::vector<std::set<std::string>> keys;
    auto cb = [&](int, Json::parse_event_t ev, Json& parsed) {
        switch (ev) {
        case Json::parse_event_t::object_start:
            keys.emplace_back();
            break;
        case Json::parse_event_t::object_end:
            if (!keys.empty()) keys.pop_back();
            break;
        case Json::parse_event_t::key:
            if (!keys.empty() && parsed.is_string()) {
                const auto& k = parsed.get_ref<const std::string&>();
                // Thrown because returning false from the callback would only drop the value and
                // let the parse go on.
                if (!keys.back().insert(k).second) throw DuplicateField{k};
            }
            break;
        default:
            break;
        }
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), cb);
    } catch (const DuplicateField& d) {
        return fail("duplicate field `" + d.name + "`");
    } catch (const Json::exception& e) {
        return fail(e.what());
    }
}

}  // namespace quirewell::engine
