#include "engine/recovery/listing.hpp"
#include "engine/recovery/listing_internal.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/utf8.hpp"

namespace quirewell::engine::recovery {

nlohmann::json info_json(const RecoveryInfo& info) {
    return {{"id", info.id}, {"name", info.name}, {"savedAt", info.savedAt}};
}

namespace desktop {

std::optional<uint64_t> generation(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    if (!base::utf8::valid(name) || name.size() < 14) return std::nullopt;
    constexpr std::string_view head = "snapshot-", tail = ".json";
    if (!name.starts_with(head) || !name.ends_with(tail)) return std::nullopt;
    std::string_view digits(name);
    digits = digits.substr(head.size(), digits.size() - head.size() - tail.size());
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t d = static_cast<uint64_t>(c - '0');
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

void sort_newest_first(std::vector<std::filesystem::path>& paths) {
    std::stable_sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
        auto ga = generation(a), gb = generation(b);
        if (ga && gb) return *ga > *gb;
        return ga.has_value() && !gb.has_value();
    });
}

std::vector<RecoveryInfo> inventory(std::vector<RecoveryInfo> out) {
    std::stable_sort(out.begin(), out.end(), [](const RecoveryInfo& a, const RecoveryInfo& b) {
        if (a.savedAt != b.savedAt) return a.savedAt > b.savedAt;
        return a.id < b.id;
    });
    return out;
}

namespace detail {

// The id text of 16 bytes.
std::string id_text(const unsigned char (&bytes)[16]);

}  // namespace detail

using detail::id_text;

std::string detail::id_text(const unsigned char (&bytes)[16]) {
    std::string out;
    out.reserve(32);
    for (unsigned char b : bytes) out += fmt::format("{:02x}", b);
    return out;
}

std::expected<std::string, CmdError> new_id() {
    unsigned char bytes[16];
    if (getentropy(bytes, sizeof bytes) != 0) {
        int e = errno;
        return std::unexpected(
            CmdError::plain(fmt::format("the entropy source failed (os error {}): {}", e, std::strerror(e))));
    }
    return id_text(bytes);
}

}  // namespace desktop
}  // namespace quirewell::engine::recovery
