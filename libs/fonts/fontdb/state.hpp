#pragma once
// Internal: the members of FontDb behind its locks.
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

#include "base/siphash.hpp"
#include "fonts/fontdb.hpp"

namespace quirewell::fonts {

// Each hash map of a database hashes with a seed of its own, drawn at random when the database
// is made, so that which keys share a bucket differs from map to map and from run to run.
struct HashSeed {
    uint64_t k0 = 0, k1 = 0;
    static HashSeed random();
};
// A 64-bit key mixed under a seed (the seed taken in, then a full avalanche of the bits).
inline size_t seeded_mix(uint64_t x, const HashSeed& seed) noexcept {
    x ^= seed.k0;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL ^ (seed.k1 | 1);
    x ^= x >> 33;
    return size_t(x);
}

struct PairHash {
    HashSeed seed;
    size_t operator()(const std::pair<uint32_t, uint32_t>& k) const noexcept {
        return seeded_mix((uint64_t(k.first) << 32) | k.second, seed);
    }
};

struct CharHash {
    HashSeed seed;
    size_t operator()(char32_t c) const noexcept { return seeded_mix(c, seed); }
};

struct FallbackKey {
    char32_t c;
    uint32_t exclude;
    friend bool operator==(const FallbackKey&, const FallbackKey&) = default;
};
struct FallbackKeyHash {
    HashSeed seed;
    size_t operator()(const FallbackKey& k) const noexcept {
        return seeded_mix((uint64_t(k.c) << 32) | k.exclude, seed);
    }
};

struct FallbackCache {
    std::unordered_map<FallbackKey, FacePtr, FallbackKeyHash> entries;
    size_t generation = 0;  // the number of loaded faces when the entries were started
};

struct EaKey {
    std::u32string chars;
    uint32_t exclude;
    bool bold, italic;
    friend bool operator==(const EaKey&, const EaKey&) = default;
};
struct EaKeyHash {
    HashSeed seed;
    size_t operator()(const EaKey& k) const noexcept {
        base::SipHasher13 h(base::SipKey{seed.k0, seed.k1});
        h.write(k.chars.data(), k.chars.size() * sizeof(char32_t));
        const uint8_t tail[6] = {uint8_t(k.exclude),       uint8_t(k.exclude >> 8), uint8_t(k.exclude >> 16),
                                 uint8_t(k.exclude >> 24), uint8_t(k.bold),         uint8_t(k.italic)};
        h.write(tail, sizeof tail);
        return size_t(h.finish());
    }
};
struct EaFallbackCache {
    std::unordered_map<EaKey, FacePtr, EaKeyHash> entries;
    size_t generation = 0;   // the number of loaded faces when the entries were started
    size_t total_chars = 0;  // key characters inserted since the map was last emptied; saturates
    // `FontDb::generation` when the entries were made: a removal and an addition of faces leave
    // their number as it was.
    uint64_t font_generation = 0;
};

struct IndexedFile {
    std::filesystem::path path;
    // The inclusive code-point ranges the file maps to glyphs other than 0; none until it was
    // first read for fallback.
    std::optional<std::vector<std::pair<uint32_t, uint32_t>>> coverage;
    bool loaded = false;  // its faces were handed to the database once: never considered again
};

// What system fallback already tried: characters that no catalogued file covered (emptied when
// it reaches 65,536) and the candidate families whose catalogued faces it loaded or tried to.
struct CoverageIndex {
    std::unordered_set<char32_t, CharHash> tried_chars;
    std::set<std::string> tried_families;
};

// The slow path's memory of which catalogued files cover which characters.
struct SysFallback {
    std::vector<IndexedFile> files;     // sorted by path
    std::optional<uint32_t> built_for;  // the catalogue generation of `files`
};

struct UserFonts {
    std::vector<UserFont> fonts;
    std::optional<std::filesystem::path> dir;
};

struct FontDb::State {
    State();

    std::vector<std::filesystem::path> dirs;

    mutable std::shared_mutex faces_lock;
    std::vector<FacePtr> faces;

    std::mutex outlines_lock;
    std::unordered_map<std::pair<uint32_t, uint32_t>, std::shared_ptr<const GlyphPath>, PairHash> outlines;

    std::shared_mutex fallback_cache_lock;
    FallbackCache fallback_cache;
    std::shared_mutex ea_fallback_cache_lock;
    EaFallbackCache ea_fallback_cache;

    std::shared_mutex catalog_lock;
    std::vector<CatalogEntry> catalog;
    std::once_flag catalog_once;

    std::mutex load_lock;
    mutable std::shared_mutex user_fonts_lock;
    UserFonts user_fonts;

    std::atomic<uint64_t> generation{0};
    std::atomic<uint32_t> catalog_generation{0};

    std::mutex coverage_index_lock;
    CoverageIndex coverage_index;
    std::mutex sys_fallback_lock;
    SysFallback sys_fallback;
    std::mutex fallback_lock;  // serialises the slow path of character fallback
};

// Whether the compiled family name of a face equals `name`, ASCII case ignored.
bool family_is(const FontFace& f, std::string_view name);

}  // namespace quirewell::fonts
