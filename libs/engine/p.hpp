#pragma once
// Tolerant readers of command arguments. They give none when the arguments are not an object,
// have no member of that name or hold a value of another type; only `req_f32` fails.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd_error.hpp"

namespace quirewell::engine::p {

using Json = nlohmann::json;

// Any JSON number, as a finite 32-bit float (too large for a float gives none).
std::optional<float> f32(const Json& args, std::string_view name);
// A JSON string, borrowed from the arguments.
std::optional<std::string_view> str(const Json& args, std::string_view name);
// A non-negative integer, or a finite non-negative float truncated (saturating at the maximum).
std::optional<uint64_t> u64(const Json& args, std::string_view name);
// A JSON boolean (the strings "true" and "false" are not booleans).
std::optional<bool> bool_(const Json& args, std::string_view name);
// `f32`, or BadParams "`name` (number) is required".
std::expected<float, CmdError> req_f32(const Json& args, std::string_view name);

}  // namespace quirewell::engine::p
