// Shaping word by word through a process-wide cache of shaped words.
//
// Text is cut after its spaces, before a character that starts a grapheme cluster of its own.
// Each word is shaped with a space standing for the text on either side; the shaper tells
// whether the face looked at those spaces (contextual lookups, kerning with the space). A word it
// did not look past shapes inside the text as it does alone, so its glyphs are kept and reused. A
// word it looked past is joined with its neighbour on that side and the two are shaped and
// checked together; a piece still open after that takes in the rest of the text on that side,
// and a text needing that twice is shaped whole, as is text of several script runs, of unknown
// direction or in a face whose shaper cannot tell or whose pieces mostly stay open.
//
// The cache is split into shards, each behind its own lock, and keeps two generations: a word
// found in the older one moves to the newer, and when the newer one is full the older one is
// dropped. So memory stays below twice the budget and the words not used lately leave first.
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/utf8.hpp"
#include "doc/text/cluster.hpp"
#include "fonts/script.hpp"
#include "fonts/shape.hpp"
#include "layout/para/face.hpp"

namespace quirewell::layout::fontsvc {
namespace {

constexpr std::size_t kShards = 16;
constexpr std::size_t kGenerationBytes = std::size_t{8} << 20;  // per generation, all shards together
constexpr std::size_t kShardBytes = kGenerationBytes / kShards;
constexpr std::size_t kMaxWord = 256;  // longer words are shaped but not kept

struct Entry {
    std::vector<ShapedGlyph> glyphs;  // clusters count from the piece's start
    std::vector<std::uint16_t> starts;
    bool open_before = false;  // the face looked at the space standing before the piece
    bool open_after = false;
};

// What a look-up found: nothing, or a piece, appended when it was closed on both sides.
struct Found {
    bool found = false;
    bool open_before = false;
    bool open_after = false;
    bool closed() const { return !open_before && !open_after; }
};

// Keys carry their hash, worked out once per lookup.
struct Key {
    std::size_t hash;
    std::string text;
};
struct KeyView {
    std::size_t hash;
    std::string_view text;
};
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(const Key& k) const { return k.hash; }
    std::size_t operator()(const KeyView& k) const { return k.hash; }
};
struct KeyEq {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return a.hash == b.hash && std::string_view(a.text) == std::string_view(b.text);
    }
};

using Map = std::unordered_map<Key, Entry, KeyHash, KeyEq>;

struct Shard {
    std::mutex mu;
    Map now, before;
    std::size_t bytes = 0;  // of `now`
};

struct Cache {
    std::array<Shard, kShards> shards;
    std::atomic<std::size_t> hits{0}, misses{0};
};

// Never destroyed: layout may still run on a worker while the process ends.
Cache& cache() {
    static Cache* c = new Cache;
    return *c;
}

std::size_t entry_bytes(std::string_view key, const Entry& e) {
    // The node, the key's and the vectors' heap blocks.
    return 96 + key.size() + e.glyphs.size() * sizeof(ShapedGlyph) + e.starts.size() * sizeof(std::uint16_t);
}

void append(const Entry& e, std::size_t at, ShapedText& out) {
    for (ShapedGlyph g : e.glyphs) {
        g.cluster += static_cast<std::uint32_t>(at);
        out.glyphs.push_back(g);
    }
    for (std::uint16_t s : e.starts) out.starts.push_back(at + s);
}

Found place(const Entry& e, std::size_t at, ShapedText& out) {
    Found f{true, e.open_before, e.open_after};
    if (f.closed()) append(e, at, out);
    return f;
}

Found find(KeyView key, std::size_t at, ShapedText& out) {
    Shard& sh = cache().shards[key.hash % kShards];
    std::lock_guard lock(sh.mu);
    auto it = sh.now.find(key);
    if (it == sh.now.end()) {
        auto old = sh.before.find(key);
        if (old == sh.before.end()) return Found{};
        auto node = sh.before.extract(old);
        sh.bytes += entry_bytes(node.key().text, node.mapped());
        it = sh.now.insert(std::move(node)).position;
    }
    return place(it->second, at, out);
}

void store(KeyView key, Entry e) {
    Shard& sh = cache().shards[key.hash % kShards];
    const std::size_t b = entry_bytes(key.text, e);
    Map dropped;
    {
        std::lock_guard lock(sh.mu);
        if (sh.bytes + b > kShardBytes) {
            dropped = std::move(sh.before);
            sh.before = std::move(sh.now);
            sh.now = Map();
            sh.bytes = 0;
        }
        if (sh.now.try_emplace(Key{key.hash, std::string(key.text)}, std::move(e)).second) sh.bytes += b;
    }
    // `dropped` is freed here, outside the lock.
}

// Whether a grapheme cluster surely starts at p when a space comes before it.
bool clean_start(std::string_view text, std::size_t p) {
    char32_t c = base::utf8::decode(text, p).cp;
    if (c < 0x300) return true;
    auto gcb = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
    return gcb != U_GCB_EXTEND && gcb != U_GCB_ZWJ && gcb != U_GCB_SPACING_MARK && !doc::cluster::is_dependent_sign(c);
}

// The end of the word that starts at a: after its spaces, where the next word can start.
std::size_t word_end(std::string_view text, std::size_t a) {
    for (std::size_t i = text.find(' ', a); i != std::string_view::npos; i = text.find(' ', i)) {
        std::size_t p = text.find_first_not_of(' ', i);
        if (p == std::string_view::npos) break;
        if (clean_start(text, p)) return p;
        i = p;
    }
    return text.size();
}

template <class T>
void put(std::string& key, const T& v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void shape_whole(const FaceRef& face, std::string_view text, std::span<const Feature> features,
                 doc::FunctionRef<char32_t(char32_t)> map, std::optional<bool> rtl, std::string_view lang,
                 ShapedText& out) {
    out.glyphs = shape(face, text, features, map, rtl, lang);
    auto starts = doc::cluster::cluster_starts(text);
    out.starts.assign(starts.begin(), starts.end());
}

}  // namespace

void shape_words(const FaceRef& face, std::string_view text, std::span<const Feature> features,
                 doc::FunctionRef<char32_t(char32_t)> map, std::uint8_t map_key, std::optional<bool> rtl,
                 std::string_view lang, ShapedText& out) {
    out.glyphs.clear();
    out.starts.clear();
    if (text.empty()) return;
    out.glyphs.reserve(text.size());
    out.starts.reserve(text.size());
    bool kerning = true;
    for (const Feature& ft : features)
        if (std::memcmp(ft.tag, "kern", 4) == 0) kerning = ft.value != 0;
    const bool apart = map_key != kUncachedMap && text.size() <= 0x7FFFFFFF && lang.size() < 256 &&
                       features.size() < 256 && shapes_in_pieces(face, kerning) && (rtl || !fonts::has_rtl(text)) &&
                       fonts::script::script_runs(text).size() == 1;
    if (!apart) {
        shape_whole(face, text, features, map, rtl, lang, out);
        return;
    }
    const std::uint32_t script = fonts::run_script(text);
    const bool dir = rtl.value_or(false);

    thread_local std::string key;
    key.clear();
    put(key, face.id);
    put(key, static_cast<std::uint8_t>(face.handle ? 1 : 0));
    put(key, map_key);
    put(key, static_cast<std::uint8_t>(rtl ? (*rtl ? 2 : 1) : 0));
    put(key, script);
    put(key, static_cast<std::uint8_t>(features.size()));
    for (const Feature& ft : features) {
        key.append(ft.tag, 4);
        put(key, ft.value);
    }
    put(key, static_cast<std::uint8_t>(lang.size()));
    key.append(lang);
    const std::size_t head = key.size();

    // Shapes text[a, b) with a space standing before it and after it as `sides` asks (bit 0,
    // bit 1), from the cache where it can.
    auto piece = [&](std::size_t a, std::size_t b, std::uint8_t sides) -> Found {
        std::string_view p = text.substr(a, b - a);
        const bool keep = p.size() <= kMaxWord;
        KeyView kv{};
        if (keep) {
            key.resize(head);
            key.push_back(static_cast<char>(sides));
            key.append(p);
            kv = KeyView{std::hash<std::string_view>{}(key), key};
            Found f = find(kv, a, out);
            if (f.found) {
                cache().hits.fetch_add(1, std::memory_order_relaxed);
                return f;
            }
            cache().misses.fetch_add(1, std::memory_order_relaxed);
        }
        auto shaped = shape_piece(face, p, features, map, dir, script, lang, sides & 1, sides & 2);
        if (!keep) {
            Found f{true, shaped.open_before, shaped.open_after};
            if (!f.closed()) return f;
            for (ShapedGlyph g : shaped.glyphs) {
                g.cluster += static_cast<std::uint32_t>(a);
                out.glyphs.push_back(g);
            }
            for (std::size_t s : doc::cluster::cluster_starts(p)) out.starts.push_back(a + s);
            return f;
        }
        Entry e;
        e.glyphs = std::move(shaped.glyphs);
        e.open_before = shaped.open_before;
        e.open_after = shaped.open_after;
        for (std::size_t s : doc::cluster::cluster_starts(p)) e.starts.push_back(static_cast<std::uint16_t>(s));
        Found f = place(e, a, out);
        store(kv, std::move(e));
        return f;
    };

    // Where each placed piece starts, in the text and in the output.
    struct Placed {
        std::size_t at, glyphs, starts;
    };
    thread_local std::vector<Placed> placed;
    placed.clear();
    bool widened = false;  // a piece of this text took in the rest of the text on a side
    for (std::size_t a = 0; a < text.size();) {
        std::size_t b = word_end(text, a);
        for (bool joined = false;; joined = true) {
            const std::size_t g0 = out.glyphs.size(), s0 = out.starts.size();
            Found f = piece(a, b, 3);
            // At an end of the text nothing stands beyond the piece: shape it so.
            if ((f.open_before && a == 0) || (f.open_after && b == text.size()))
                f = piece(a, b, static_cast<std::uint8_t>((a > 0 ? 1 : 0) | (b < text.size() ? 2 : 0)));
            if (f.closed()) {
                placed.push_back({a, g0, s0});
                break;
            }
            // An open piece takes in its neighbouring word on each open side; still open, the rest
            // of the text on that side. A second piece that needs the rest: the text is shaped whole.
            if (joined && widened) {
                shape_whole(face, text, features, map, rtl, lang, out);
                return;
            }
            widened = widened || joined;
            if (f.open_before) {
                const std::size_t keep = joined ? 0 : placed.size() - 1;
                a = placed[keep].at;
                out.glyphs.resize(placed[keep].glyphs);
                out.starts.resize(placed[keep].starts);
                placed.resize(keep);
            }
            if (f.open_after) b = joined ? text.size() : word_end(text, b);
        }
        a = b;
    }
}

WordCacheStats word_cache_stats() {
    WordCacheStats s;
    for (Shard& sh : cache().shards) {
        std::lock_guard lock(sh.mu);
        s.words += sh.now.size() + sh.before.size();
        s.bytes += sh.bytes;
        for (const auto& [k, e] : sh.before) s.bytes += entry_bytes(k.text, e);
    }
    s.hits = cache().hits.load(std::memory_order_relaxed);
    s.misses = cache().misses.load(std::memory_order_relaxed);
    return s;
}

void clear_word_cache() {
    for (Shard& sh : cache().shards) {
        Map now, before;
        std::lock_guard lock(sh.mu);
        now.swap(sh.now);
        before.swap(sh.before);
        sh.bytes = 0;
    }
    cache().hits.store(0, std::memory_order_relaxed);
    cache().misses.store(0, std::memory_order_relaxed);
}

}  // namespace quirewell::layout::fontsvc
