/*
 * Reads optional members out of a request's parameters, giving none for a missing member or a
 * wrong type so that callers need no type checks of their own.
 */
#include <algorithm>
#include <limits>

#include "interface/control.hpp"

namespace quirewell::interface {

std::optional<float> control_number(const engine::Json& params, const char* name) {
    if (!params.is_object()) return std::nullopt;
    const auto it = params.find(name);
    if (it == params.end() || !it->is_number()) return std::nullopt;
    // Integers go through a double; a double outside the float's range has no float to become.
    const double v = it->is_number_float()      ? it->get<double>()
                     : it->is_number_unsigned() ? static_cast<double>(it->get<uint64_t>())
                                                : static_cast<double>(it->get<int64_t>());
    // Converting a double beyond the float's range is undefined in C++, so the clamp has to come
    // before the cast: 1e39 becomes about 3.4e38, and -1e39 its negative.
    constexpr double top = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -top, top));
}

std::optional<std::string_view> control_text(const engine::Json& params, const char* name) {
    if (!params.is_object()) return std::nullopt;
    const auto it = params.find(name);
    if (it == params.end() || !it->is_string()) return std::nullopt;
    return std::string_view(it->get_ref<const std::string&>());
}

}  // namespace quirewell::interface
