#pragma once
// Internal: the members of FontDb behind its locks.
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

#include "fonts/fontdb.hpp"

namespace quirewell::fonts {

struct PairHash {
    size_t operator()(const std::pair<uint32_t, uint32_t>& k) const noexcept {
        return std::hash<uint64_t>()((uint64_t(k.first) << 32) | k.second);
    }
};

struct FallbackKey {
    char32_t c;
    uint32_t exclude;
    friend bool operator==(const FallbackKey&, const FallbackKey&) = default;
};
struct FallbackKeyHash {
    size_t operator()(const FallbackKey& k) const noexcept {
        return std::hash<uint64_t>()((uint64_t(k.c) << 32) | k.exclude);
    }
};

struct FallbackCache {
    std::unordered_map<FallbackKey, FacePtr, FallbackKeyHash> entries;
    size_t face_count = 0;
};

struct EaKey {
    std::u32string chars;
    uint32_t exclude;
    bool bold, italic;
    friend bool operator==(const EaKey&, const EaKey&) = default;
};
struct EaKeyHash {
    size_t operator()(const EaKey& k) const noexcept {
        return std::hash<std::u32string>()(k.chars) ^ (size_t(k.exclude) * 0x9E3779B97F4A7C15ull) ^
               (k.bold ? 0x51 : 0) ^ (k.italic ? 0xA3 : 0);
    }
};
struct EaFallbackCache {
    std::unordered_map<EaKey, FacePtr, EaKeyHash> entries;
    uint64_t generation = 0;   // the number of loaded faces when the entries were made
    uint64_t total_chars = 0;  // key characters inserted since the map was last emptied
    // `FontDb::generation` when the entries were made: a removal and an addition of faces leave
    // their number as it was.
    uint64_t font_generation = 0;
};

struct IndexedFile {
    std::filesystem::path path;
    // The inclusive code-point ranges the file maps to glyphs other than 0; none until it was
    // first read for fallback.
    std::optional<std::vector<std::pair<uint32_t, uint32_t>>> coverage;
    bool loaded = false;  // chosen for loading once: never considered again
};

// What system fallback already tried: characters that no system face covered (emptied when it
// reaches 65,536) and the candidate families whose catalogued faces it loaded.
struct CoverageIndex {
    std::unordered_set<char32_t> tried_chars;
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
    std::vector<std::filesystem::path> dirs;

    mutable std::shared_mutex faces_lock;
    std::vector<FacePtr> faces;

    std::mutex outlines_lock;
    std::unordered_map<std::pair<uint32_t, uint32_t>, std::shared_ptr<const GlyphPath>, PairHash> outlines;

    std::shared_mutex fallback_lock_cache;
    FallbackCache fallback_cache;
    std::shared_mutex ea_lock;
    EaFallbackCache ea_fallback_cache;

    std::shared_mutex catalog_lock;
    std::vector<CatalogEntry> catalog;
    std::once_flag catalog_once;

    std::mutex load_lock;
    mutable std::shared_mutex user_lock;
    UserFonts user;

    std::atomic<uint64_t> generation{0};
    std::atomic<uint32_t> catalog_generation{0};

    std::mutex coverage_index_lock;
    CoverageIndex coverage_index;
    std::mutex sys_fallback_lock;
    SysFallback sys_fallback;
    std::mutex fallback_search_lock;
};

// Whether the compiled family name of a face equals `name`, ASCII case ignored.
bool family_is(const FontFace& f, std::string_view name);

}  // namespace quirewell::fonts
