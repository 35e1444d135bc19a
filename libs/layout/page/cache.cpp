/*
 * Hashes layout keys in two ways and trims the layout cache. A table's own hash is seeded apart
 * from other tables', while one fixed hash gives the notes of use that can be compared across
 * tables. Those notes gather in `used`, which `settle_used` must have sorted before `prune`
 * searches it; `drop_gone` goes by paragraph stamps alone.
 */
#include "layout/page/cache.hpp"

#include <algorithm>
#include <bit>
#include <random>
#include <string_view>

#include "base/siphash.hpp"
#include "layout/page/cache_internal.hpp"
#include "layout/page/header_memo.hpp"
#include "layout/page/reuse.hpp"
#include "layout/table/memo.hpp"

namespace quirewell::layout {
namespace {

void mix(std::size_t& h, std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

// The one fixed hash of a key, the same in every table and pass.
std::uint64_t key_hash(const Key& k) noexcept {
    std::size_t h = k.stamp;
    mix(h, k.width_bits);
    mix(h, k.exclusions);
    mix(h, k.context);
    mix(h, k.eq_base);
    return h;
}

}  // namespace

KeyUse KeyUse::of(const Key& k) { return {k.stamp, key_hash(k)}; }

std::size_t KeyHash::operator()(const Key& k) const noexcept {
    // The fields fill all 32 bytes (8 + 8 + 8 + 4 + 4), low byte first, so no byte is hashed
    // unset.
    unsigned char b[32];
    auto put = [&](std::size_t at, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + std::size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(0, k.stamp, 8);
    put(8, k.context, 8);
    put(16, k.exclusions, 8);
    put(24, k.width_bits, 4);
    put(28, k.eq_base, 4);
    return base::siphash13(key, std::string_view(reinterpret_cast<const char*>(b), sizeof b));
}

base::SipKey fresh_table_key() {
    // Random numbers are drawn once per thread; each later call adds one to `k0`, so tables made
    // on one thread still get different keys.
    thread_local base::SipKey next = [] {
        std::random_device rd;
        return base::SipKey{(std::uint64_t(rd()) << 32) | rd(), (std::uint64_t(rd()) << 32) | rd()};
    }();
    base::SipKey k = next;
    ++next.k0;
    return k;
}

// Defined here because the header only declares the types behind its unique pointers, which must
// be complete where they are destroyed.
LayoutCache::LayoutCache() = default;
LayoutCache::LayoutCache(LayoutCache&&) noexcept = default;
LayoutCache& LayoutCache::operator=(LayoutCache&&) noexcept = default;
LayoutCache::~LayoutCache() = default;

void LayoutCache::clear() {
    flow.reset();
    style_index.reset();
    style_index_body.clear();
    paragraphs.clear();
    unsettled.clear();
    sizes.clear();
    outlines.clear();
    outline.reset();
    page_memo.reset();
    headers.reset();
    table_rows.reset();
    added_bytes = 0;
}

namespace {

bool before(const KeyUse& a, const KeyUse& b) { return a.hash != b.hash ? a.hash < b.hash : a.stamp < b.stamp; }

}  // namespace

void LayoutCache::settle_used() {
    std::sort(used.begin(), used.end(), before);
    used.erase(std::unique(used.begin(), used.end()), used.end());
}

void LayoutCache::prune(const std::vector<std::uint64_t>& kept) {
    // With 100 used keys the limit is 4 * 1,024 = 4,096 entries, with 3,000 it is 12,000.
    std::size_t limit = 4 * std::max<std::size_t>(used.size(), 1024);
    if (paragraphs.size() + sizes.size() <= limit) return;
    // Both searches need sorted input: `used` in the order of `before`, `kept` ascending.
    auto gone = [&](const Key& k) {
        return !std::binary_search(used.begin(), used.end(), KeyUse::of(k), before) &&
               !std::binary_search(kept.begin(), kept.end(), k.stamp);
    };
    // A layout with unsettled lines goes with the key of its settled form.
    std::erase_if(paragraphs, [&](const auto& e) { return gone(e.first) && gone(unsettled_key(e.first)); });
    std::erase_if(sizes, [&](const auto& e) { return gone(e.first); });
    // Runs last, since it goes by what is left in `paragraphs`.
    std::erase_if(unsettled, [&](const auto& e) { return !paragraphs.contains(e.first); });
}

void LayoutCache::drop_gone(const std::vector<std::uint64_t>& stamps) {
    // An unsettled key keeps its paragraph's stamp, so one test serves all three tables.
    auto gone = [&](const auto& e) { return !std::binary_search(stamps.begin(), stamps.end(), e.first.stamp); };
    std::erase_if(paragraphs, gone);
    std::erase_if(sizes, gone);
    std::erase_if(unsettled, gone);
    added_bytes = 0;
}

std::uint64_t hash_of(std::string_view text) {
    base::SipHasher13 h;
    h.write(text);
    const char ff = char(0xFF);
    h.write(std::string_view(&ff, 1));
    return h.finish();
}

}  // namespace quirewell::layout
