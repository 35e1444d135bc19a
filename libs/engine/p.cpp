/*
 * Finds a named member of a JSON argument object and converts it to a plain type. The typed
 * readers go through `member`, so a missing argument and one of the wrong type both come out as
 * none, and the `req_` forms turn that none into an error naming the argument.
 */
#include "engine/p_internal.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace quirewell::engine::p {

const Json* member(const Json& args, std::string_view name) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(name);
    return it == args.end() ? nullptr : &*it;
}

std::optional<float> f32(const Json& args, std::string_view name) {
    const Json* v = member(args, name);
    if (!v || !v->is_number()) return std::nullopt;
    float f = static_cast<float>(v->get<double>());
    // Checked after the narrowing: 1e39 is finite as a double but not as a float.
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::optional<std::string_view> str(const Json& args, std::string_view name) {
    const Json* v = member(args, name);
    if (!v || !v->is_string()) return std::nullopt;
    return std::string_view(v->get_ref<const std::string&>());
}

std::optional<uint64_t> u64(const Json& args, std::string_view name) {
    const Json* v = member(args, name);
    if (!v) return std::nullopt;
    // Tested first, since the library counts unsigned values as integers too, and one above the
    // signed maximum would turn negative in the branch below.
    if (v->is_number_unsigned()) return v->get<uint64_t>();
    if (v->is_number_integer()) {
        int64_t i = v->get<int64_t>();
        if (i < 0) return std::nullopt;
        return static_cast<uint64_t>(i);
    }
    if (v->is_number_float()) {
        double d = v->get<double>();
        if (!std::isfinite(d) || d < 0) return std::nullopt;
        constexpr double two64 = 18446744073709551616.0;
        // Converting a double this large to uint64_t is undefined, hence the cap. Below it the
        // cast truncates: 2.9 gives 2.
        if (d >= two64) return std::numeric_limits<uint64_t>::max();
        return static_cast<uint64_t>(d);
    }
    return std::nullopt;
}

std::optional<bool> bool_(const Json& args, std::string_view name) {
    const Json* v = member(args, name);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::expected<float, CmdError> req_f32(const Json& args, std::string_view name) {
    if (auto f = f32(args, name)) return *f;
    return std::unexpected(CmdError::bad_params("`" + std::string(name) + "` (number) is required"));
}

std::expected<std::string_view, CmdError> req_str(const Json& args, std::string_view name) {
    if (auto s = str(args, name)) return *s;
    return std::unexpected(CmdError::bad_params("`" + std::string(name) + "` (string) is required"));
}

}  // namespace quirewell::engine::p
