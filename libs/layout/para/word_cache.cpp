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
//
// Laying out the paragraphs of bench/layout_bench.cpp takes a quarter less time so than with each
// text shaped whole (11.6 against 15.5 ms).
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "doc/text/cluster.hpp"
#include "fonts/script.hpp"
#include "fonts/shape.hpp"
#include "layout/para/face.hpp"
#include "layout/para/face_internal.hpp"

namespace quirewell::layout::fontsvc {
namespace {

constexpr std::size_t kShards = 16;
constexpr std::size_t kGenerationBytes = std::size_t{8} << 20;  // per generation, all shards together
constexpr std::size_t kShardBytes = kGenerationBytes / kShards;
constexpr std::size_t kMaxWord = 256;  // longer words are shaped but not kept

// A kept glyph: a shaped glyph whose cluster counts from the start of its word, which is short,
// so it is kept in 32 bits.
struct KeptGlyph {
    std::uint32_t cluster = 0;
    std::uint32_t glyph_id = 0;
    std::int32_t x_advance = 0;
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;
};
static_assert(kMaxWord <= UINT32_MAX);

// One kept piece in a single heap block: this header, then its glyphs, its cluster starts and
// its key, so that a look-up touches one block.
struct Piece {
    std::uint32_t key_len = 0;
    std::uint32_t n_glyphs = 0;
    std::uint32_t n_starts = 0;
    bool open_before = false;  // the face looked at the space standing before the piece
    bool open_after = false;

    const KeptGlyph* glyphs() const { return reinterpret_cast<const KeptGlyph*>(this + 1); }
    const std::uint16_t* starts() const { return reinterpret_cast<const std::uint16_t*>(glyphs() + n_glyphs); }
    std::string_view key() const { return {reinterpret_cast<const char*>(starts() + n_starts), key_len}; }
    std::size_t bytes() const { return size_of(key_len, n_glyphs, n_starts); }

    static std::size_t size_of(std::size_t key, std::size_t glyphs, std::size_t starts) {
        return sizeof(Piece) + glyphs * sizeof(KeptGlyph) + starts * sizeof(std::uint16_t) + key;
    }
    // Glyph clusters count from the piece's start, and so do `starts`.
    static Piece* make(std::string_view key, std::span<const ShapedGlyph> glyphs, std::span<const std::size_t> starts,
                       bool open_before, bool open_after) {
        void* mem = ::operator new(size_of(key.size(), glyphs.size(), starts.size()));
        auto* p = new (mem) Piece;
        p->key_len = static_cast<std::uint32_t>(key.size());
        p->n_glyphs = static_cast<std::uint32_t>(glyphs.size());
        p->n_starts = static_cast<std::uint32_t>(starts.size());
        p->open_before = open_before;
        p->open_after = open_after;
        auto* g = const_cast<KeptGlyph*>(p->glyphs());
        for (const ShapedGlyph& sg : glyphs)
            *g++ = {static_cast<std::uint32_t>(sg.cluster), sg.glyph_id, sg.x_advance, sg.x_offset, sg.y_offset};
        auto* s = const_cast<std::uint16_t*>(p->starts());
        for (std::size_t x : starts) *s++ = static_cast<std::uint16_t>(x);
        std::memcpy(const_cast<char*>(p->key().data()), key.data(), key.size());
        return p;
    }
    static void free(Piece* p) { ::operator delete(p); }
};
static_assert(alignof(KeptGlyph) <= alignof(Piece) && sizeof(Piece) % alignof(KeptGlyph) == 0);

// What a look-up found: nothing, or a piece, appended when it was closed on both sides.
struct Found {
    bool found = false;
    bool open_before = false;
    bool open_after = false;
    bool closed() const { return !open_before && !open_after; }
};

// Pieces by key hash, in open addressing (linear probing, at most half full); it owns them. A
// piece taken out leaves a marker that look-ups step over.
class Table {
public:
    Table() = default;
    Table(Table&& o) noexcept : slots_(std::move(o.slots_)), used_(o.used_), live_(o.live_) { o.used_ = o.live_ = 0; }
    Table& operator=(Table&& o) noexcept {
        std::swap(slots_, o.slots_);
        std::swap(used_, o.used_);
        std::swap(live_, o.live_);
        return *this;
    }
    ~Table() {
        for (const Slot& s : slots_)
            if (s.piece && s.piece != taken()) Piece::free(s.piece);
    }

    std::size_t size() const { return live_; }
    template <class F>
    void each(F f) const {
        for (const Slot& s : slots_)
            if (s.piece && s.piece != taken()) f(*s.piece);
    }

    const Piece* find(std::size_t hash, std::string_view key) const {
        if (slots_.empty()) return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = index(hash) & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (!s.piece) return nullptr;
            if (s.hash == hash && s.piece != taken() && s.piece->key() == key) return s.piece;
        }
    }
    // Takes the piece out of the table (the caller owns it); null when absent.
    Piece* take(std::size_t hash, std::string_view key) {
        if (slots_.empty()) return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = index(hash) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (!s.piece) return nullptr;
            if (s.hash == hash && s.piece != taken() && s.piece->key() == key) {
                Piece* p = s.piece;
                s.piece = taken();
                --live_;
                return p;
            }
        }
    }
    // Adds a piece whose key is not in the table.
    void insert(std::size_t hash, Piece* p) {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = index(hash) & mask;
        while (slots_[i].piece) i = (i + 1) & mask;
        slots_[i] = Slot{hash, p};
        ++used_;
        ++live_;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        Piece* piece = nullptr;
    };
    static Piece* taken() {
        static Piece marker;
        return &marker;
    }
    // The shard was chosen by the hash's remainder; the slot comes from the rest of it.
    static std::size_t index(std::size_t hash) { return hash / kShards; }
    void grow() {
        std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        used_ = live_ = 0;
        for (const Slot& s : old)
            if (s.piece && s.piece != taken()) insert(s.hash, s.piece);
    }

    std::vector<Slot> slots_;  // a power of two in size
    std::size_t used_ = 0;     // slots holding a piece or a marker
    std::size_t live_ = 0;
};

struct Shard {
    std::mutex mu;
    Table now, before;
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

// A piece's share of the budget: its block and two table slots.
std::size_t piece_bytes(const Piece& p) { return p.bytes() + 32; }

void append(const ShapedGlyph* glyphs, std::size_t n_glyphs, std::size_t at, ShapedText& out) {
    const std::size_t g0 = out.glyphs.size();
    out.glyphs.resize(g0 + n_glyphs);
    ShapedGlyph* g = out.glyphs.data() + g0;
    for (std::size_t i = 0; i < n_glyphs; ++i) {
        *g = glyphs[i];
        g++->cluster += at;
    }
}

void append(const KeptGlyph* glyphs, std::size_t n_glyphs, std::size_t at, ShapedText& out) {
    const std::size_t g0 = out.glyphs.size();
    out.glyphs.resize(g0 + n_glyphs);
    ShapedGlyph* g = out.glyphs.data() + g0;
    for (std::size_t i = 0; i < n_glyphs; ++i, ++g, ++glyphs)
        *g = {glyphs->cluster + std::uint64_t{at}, glyphs->glyph_id, glyphs->x_advance, glyphs->x_offset,
              glyphs->y_offset};
}

Found place(const Piece& p, std::size_t at, ShapedText& out) {
    Found f{true, p.open_before, p.open_after};
    if (!f.closed()) return f;
    append(p.glyphs(), p.n_glyphs, at, out);
    const std::size_t s0 = out.starts.size();
    out.starts.resize(s0 + p.n_starts);
    std::size_t* s = out.starts.data() + s0;
    for (std::uint32_t i = 0; i < p.n_starts; ++i) s[i] = at + p.starts()[i];
    return f;
}

Found find(std::size_t hash, std::string_view key, std::size_t at, ShapedText& out) {
    Shard& sh = cache().shards[hash % kShards];
    std::lock_guard lock(sh.mu);
    const Piece* p = sh.now.find(hash, key);
    if (!p) {
        Piece* old = sh.before.take(hash, key);
        if (!old) return Found{};
        sh.now.insert(hash, old);
        sh.bytes += piece_bytes(*old);
        p = old;
    }
    return place(*p, at, out);
}

void store(std::size_t hash, Piece* p) {
    Shard& sh = cache().shards[hash % kShards];
    const std::size_t b = piece_bytes(*p);
    Table dropped;
    {
        std::lock_guard lock(sh.mu);
        if (sh.bytes + b > kShardBytes) {
            dropped = std::move(sh.before);
            sh.before = std::move(sh.now);
            sh.now = Table();
            sh.bytes = 0;
        }
        if (sh.now.find(hash, p->key()) || sh.before.find(hash, p->key())) {
            Piece::free(p);  // another thread kept it first
        } else {
            sh.now.insert(hash, p);
            sh.bytes += b;
        }
    }
    // `dropped` is freed here, outside the lock.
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

bool clean_start(std::string_view text, std::size_t p) {
    const auto d = base::utf8::decode(text, p);
    if (d.cp < 0x300) return true;
    // After a space only the character itself decides; a space and that one character are
    // enough for the cluster rules (and keep the check short in long paragraphs).
    std::string pair(1, ' ');
    pair.append(text.substr(p, std::max<std::size_t>(d.len, 1)));
    return doc::cluster::is_cluster_boundary(pair, 1);
}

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
        std::size_t hash = 0;
        if (keep) {
            key.resize(head);
            key.push_back(static_cast<char>(sides));
            key.append(p);
            hash = std::hash<std::string_view>{}(key);
            Found f = find(hash, key, a, out);
            if (f.found) {
                cache().hits.fetch_add(1, std::memory_order_relaxed);
                return f;
            }
            cache().misses.fetch_add(1, std::memory_order_relaxed);
        }
        auto shaped = shape_piece(face, p, features, map, dir, script, lang, sides & 1, sides & 2);
        Found f{true, shaped.open_before, shaped.open_after};
        auto starts = doc::cluster::cluster_starts(p);
        if (f.closed()) {
            append(shaped.glyphs.data(), shaped.glyphs.size(), a, out);
            for (std::size_t s : starts) out.starts.push_back(a + s);
        }
        if (keep) store(hash, Piece::make(key, shaped.glyphs, starts, f.open_before, f.open_after));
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
        sh.before.each([&](const Piece& p) { s.bytes += piece_bytes(p); });
    }
    s.hits = cache().hits.load(std::memory_order_relaxed);
    s.misses = cache().misses.load(std::memory_order_relaxed);
    return s;
}

void clear_word_cache() {
    for (Shard& sh : cache().shards) {
        Table now, before;
        std::lock_guard lock(sh.mu);
        std::swap(now, sh.now);
        std::swap(before, sh.before);
        sh.bytes = 0;
    }
    cache().hits.store(0, std::memory_order_relaxed);
    cache().misses.store(0, std::memory_order_relaxed);
}

}  // namespace quirewell::layout::fontsvc
