#pragma once
// Numbers written in field switches and hidden bookmark names: decimal digits with an optional
// leading "+", nothing else, no overflow.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "doc/error.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine::cmd::references {

// The number, when the text is an optional "+" and one or more digits whose value is at most `max`.
std::optional<std::uint64_t> read_unsigned(std::string_view text, std::uint64_t max = UINT64_MAX);

// A result of the document model as one of a command: a model error becomes its command error.
template <class T>
std::expected<T, CmdError> doc_ok(std::expected<T, doc::DocError>&& r) {
    if (!r) return std::unexpected(CmdError::from(r.error()));
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(*r);
}

// The count a JSON number gives: a non-negative integer as it is, another finite number not
// below zero with its fraction dropped (the largest count beyond the range); none otherwise.
std::optional<std::uint64_t> json_count(const nlohmann::json& v);
// A member that is a JSON boolean; none when absent, of another type or not an object.
std::optional<bool> json_flag(const nlohmann::json& args, const char* name);

// `prefix` followed by the number zero-padded to nine digits ("_Toc000000001").
std::string hidden_name(std::string_view prefix, std::uint64_t number);

// One above the largest number of the names that are `prefix` and a number (1 when none; the
// largest number stays the largest).
template <class Names>
std::uint64_t next_hidden_number(const Names& names, std::string_view prefix) {
    std::optional<std::uint64_t> best;
    for (const auto& name : names) {
        const std::string_view n = name;
        if (!n.starts_with(prefix)) continue;
        if (auto v = read_unsigned(n.substr(prefix.size())); v && (!best || *v > *best)) best = v;
    }
    if (!best) return 1;
    return *best == UINT64_MAX ? *best : *best + 1;
}

}  // namespace quirewell::engine::cmd::references
