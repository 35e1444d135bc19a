/*
 * Reads and writes the decimal numbers of field text, JSON arguments and hidden bookmark names,
 * with input that fails a check giving an empty optional instead of an error.
 */
#include "engine/cmd/references/numbers.hpp"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace quirewell::engine::cmd::references {

std::optional<std::uint64_t> read_unsigned(std::string_view text, std::uint64_t max) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tested before the multiplication so v cannot wrap, and d > max first so max - d cannot
        // either. With max 255, "256" stops at v 25, d 6, because 25 > (255 - 6) / 10 = 24.
        if (d > max || v > (max - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

std::string hidden_name(std::string_view prefix, std::uint64_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 9) digits.insert(0, 9 - digits.size(), '0');
    return std::string(prefix) + digits;
}

std::optional<std::uint64_t> json_count(const nlohmann::json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < 0) return std::nullopt;
    // As a double this literal is 2 to the 64th, which the cast below could not hold.
    if (d >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(d);
}

std::optional<bool> json_flag(const nlohmann::json& args, const char* name) {
    if (!args.is_object()) return std::nullopt;
    auto it = args.find(name);
    if (it == args.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

}  // namespace quirewell::engine::cmd::references
