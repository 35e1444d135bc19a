#include "xml/tree.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <pthread.h>
#include <sched.h>
#include <time.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/thread_entry.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "xml/limits.hpp"
#include "xml/reader.hpp"
#include "xml/view.hpp"

namespace quirewell::xml {

El::El() = default;
El::El(std::string n) : name(std::move(n)) {}
El::El(std::string n, Attrs a) : name(std::move(n)), attrs(std::move(a)) {}
El::El(std::string n, Attrs a, std::vector<Node> children)
    : name(std::move(n)), attrs(std::move(a)), nodes(std::move(children)) {}

namespace parsing {

using namespace limits;

// Whether two names are equal: names are short, and comparing them in a few wide loads beats a
// call to memcmp.
[[gnu::always_inline]] inline bool same_name(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8) {
        std::uint64_t x0, x1, y0, y1;
        std::memcpy(&x0, p, 8);
        std::memcpy(&y0, q, 8);
        std::memcpy(&x1, p + n - 8, 8);
        std::memcpy(&y1, q + n - 8, 8);
        if (x0 != y0 || x1 != y1) return false;
        return n <= 16 || std::memcmp(p + 8, q + 8, n - 16) == 0;
    }
    if (n >= 4) {
        std::uint32_t x0, x1, y0, y1;
        std::memcpy(&x0, p, 4);
        std::memcpy(&y0, q, 4);
        std::memcpy(&x1, p + n - 4, 4);
        std::memcpy(&y1, q + n - 4, 4);
        return x0 == y0 && x1 == y1;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

template <class Table>
std::optional<std::string_view> search(const Table& table, std::string_view uri) {
    for (const auto& [prefix, ns] : table)
        if (ns == uri) return prefix;
    return std::nullopt;
}

std::optional<std::string_view> fixed_prefix(std::string_view uri) {
    if (auto p = search(names::body_namespaces, uri)) return p;
    if (auto p = search(names::package_namespaces, uri)) return p;
    if (auto p = search(names::strict_namespaces, uri)) return p;
    return search(names::alias_namespaces, uri);
}

// The canonical prefix of a namespace: the extra table's first, else the fixed tables'.
std::optional<std::string_view> canonical_prefix(std::string_view uri, const Bindings& extra) {
    if (auto p = search(extra, uri)) return p;
    return fixed_prefix(uri);
}

std::string qualify(std::string_view prefix, std::string_view local) {
    std::string out;
    out.reserve(prefix.size() + 1 + local.size());
    out.append(prefix).push_back(':');
    out.append(local);
    return out;
}

// The name of an element or attribute given how its prefix resolved.
// The canonical prefixes of the namespaces one parse has met, most recent first: a document
// names a handful of namespaces many thousand times.
class PrefixCache {
public:
    std::string_view prefix(std::string_view uri, const Bindings& extra) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == uri) {
                if (i > 0) std::swap(entries_[i], entries_[0]);
                return entries_[0].second;
            }
        auto found = canonical_prefix(uri, extra);
        std::string_view p = found ? *found : std::string_view("?");
        if (entries_.size() < kSize) entries_.emplace_back();
        std::rotate(entries_.begin(), entries_.end() - 1, entries_.end());
        entries_[0] = {std::string(uri), p};
        return p;
    }

private:
    static constexpr std::size_t kSize = 8;
    std::vector<std::pair<std::string, std::string_view>> entries_;
};

std::string canonical_name(std::string_view raw, const Resolved& ns, const Bindings& extra, PrefixCache& cache) {
    std::size_t colon = raw.find(':');
    std::string_view local_raw = colon == std::string_view::npos ? raw : raw.substr(colon + 1);
    std::string local = utf8_lossy(local_raw);
    if (ns.state != NsState::Bound) return local;
    return qualify(cache.prefix(ns.uri, extra), local);
}

// Splits at Unicode white space into non-empty tokens.
std::vector<std::string_view> split_unicode_space(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < s.size();) {
        auto d = base::utf8::decode(s, i);
        bool space = base::is_white_space(d.cp);
        if (space && start != std::string_view::npos) {
            out.push_back(s.substr(start, i - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = i;
        }
        i += d.len;
    }
    if (start != std::string_view::npos) out.push_back(s.substr(start));
    return out;
}

std::string rewrite_requires(std::string_view value, const Reader& reader) {
    auto tokens = split_unicode_space(value);
    if (tokens.size() > kMaxRequirementTokens) return "?";
    for (auto t : tokens)
        if (t.size() > kMaxRequirementToken) return "?";
    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        auto r = reader.resolve_prefix(tokens[i]);
        if (i) out.push_back(' ');
        out.append(r.state == NsState::Bound ? requirement_prefix(r.uri) : std::string_view("?"));
    }
    return out;
}

template <class E>
void deep_text_into(const E& e, std::string& out, int depth) {
    for (const auto& n : e.nodes) {
        if (const auto* t = n.text()) {
            out += *t;
        } else if (depth < kMaxTreeDepth) {
            deep_text_into(*n.el(), out, depth + 1);
        }
    }
}

template <class E>
const E* find_in(const E& e, std::string_view name, int depth) {
    // `depth` is the level of e's children below the starting element.
    if (depth > kMaxTreeDepth + 1) return nullptr;
    for (const auto& n : e.nodes) {
        const E* c = n.el();
        if (!c) continue;
        if (c->name == name) return c;
        if (const E* f = find_in(*c, name, depth + 1)) return f;
    }
    return nullptr;
}

}  // namespace parsing

using namespace parsing;

std::string_view requirement_prefix(std::string_view uri) {
    if (auto p = fixed_prefix(uri)) return *p;
    if (auto p = search(names::requirement_namespaces, uri)) return *p;
    return "?";
}

Attrs body_ns() {
    Attrs out;
    out.reserve(names::body_namespaces.size() + 1);
    for (const auto& [prefix, uri] : names::body_namespaces)
        out.emplace_back(qualify("xmlns", prefix), std::string(uri));
    out.emplace_back("mc:Ignorable", std::string(names::body_ignorable));
    return out;
}

std::optional<std::string> utf16_to_utf8(std::string_view bytes) {
    if (bytes.size() < 2) return std::nullopt;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    bool little;
    if (b(0) == 0xFF && b(1) == 0xFE)
        little = true;
    else if (b(0) == 0xFE && b(1) == 0xFF)
        little = false;
    else
        return std::nullopt;
    std::size_t units = (bytes.size() - 2) / 2;
    auto unit = [&](std::size_t k) -> char32_t {
        std::size_t i = 2 + 2 * k;
        return little ? (char32_t(b(i + 1)) << 8 | b(i)) : (char32_t(b(i)) << 8 | b(i + 1));
    };
    std::string out;
    out.reserve(units * 2);
    for (std::size_t k = 0; k < units; ++k) {
        char32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            char32_t lo = unit(k + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                base::utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++k;
                continue;
            }
        }
        base::utf8::append(out, (u >= 0xD800 && u <= 0xDFFF) ? char32_t(0xFFFD) : u);
    }
    return out;
}

namespace parsing {

// Canonical names of raw names met in one namespace scope: a document spells a few hundred names
// many thousand times. Entries of an older scope are never returned; the names themselves are
// kept by the caller for as long as the trees that use them.
class NameCache {
public:
    // Room for 2^bits names at once (a small document names a few dozen).
    explicit NameCache(unsigned bits = 9) : shift_(64 - bits), slots_(std::size_t(1) << bits) {}
    [[gnu::always_inline]] std::optional<std::string_view> find(std::string_view raw) const {
        const Key k = key(raw);
        const Slot& s = slots_[slot(k)];
        if (s.scope == scope_ && s.key == k &&
            (raw.size() <= kKeyed || std::memcmp(s.raw.data(), raw.data(), raw.size()) == 0))
            return s.name;
        return std::nullopt;
    }
    // After `find` failed: among every name of the scope, for the names whose slot another took.
    [[gnu::noinline]] std::optional<std::string_view> find_other(std::string_view raw) {
        auto it = all_.find(raw);
        if (it == all_.end()) return std::nullopt;
        put_slot(raw, it->second);
        return it->second;
    }
    void put(std::string_view raw, std::string_view name) {
        if (all_.size() < kMaxAll) all_.emplace(std::string(raw), name);
        put_slot(raw, name);
    }
    // Changes whenever the namespace bindings do.
    std::uint64_t scope() const { return scope_; }
    // The namespace bindings changed: forget every entry.
    void new_scope() {
        ++scope_;
        all_.clear();
    }

private:
    void put_slot(std::string_view raw, std::string_view name) {
        const Key k = key(raw);
        Slot& s = slots_[slot(k)];
        s.scope = scope_;
        s.key = k;
        // A copy: comparing with the name's first place in the text would miss the cache.
        if (raw.size() > kKeyed) s.raw.assign(raw);
        s.name = name;
    }

    // The length and the first and last eight bytes (fewer, overlapping, for shorter names): a
    // name of up to 16 bytes is wholly given by them, and names of one vocabulary differ there.
    struct Key {
        std::uint64_t head = 0, tail = 0;
        std::size_t size = 0;
        bool operator==(const Key&) const = default;
    };
    static constexpr std::size_t kKeyed = 16;
    static Key key(std::string_view raw) {
        Key k;
        const std::size_t n = raw.size();
        const char* p = raw.data();
        k.size = n;
        if (n >= 8) {
            std::memcpy(&k.head, p, 8);
            std::memcpy(&k.tail, p + n - 8, 8);
        } else if (n >= 4) {
            std::uint32_t a = 0, b = 0;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            k.head = a;
            k.tail = b;
        } else if (n > 0) {
            auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])); };
            k.head = byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
        }
        return k;
    }
    struct Slot {
        std::uint64_t scope = 0;
        Key key;
        std::string raw;  // names longer than a key holds
        std::string_view name;
    };
    std::size_t slot(const Key& k) const {
        std::uint64_t h = (k.head * 0x9E3779B97F4A7C15u) ^ (k.tail * 0xC2B2AE3D27D4EB4Fu) ^ k.size;
        return static_cast<std::size_t>((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9u >> shift_);
    }
    std::uint64_t scope_ = 1;
    unsigned shift_;
    std::vector<Slot> slots_;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    static constexpr std::size_t kMaxAll = 4096;
    std::unordered_map<std::string, std::string_view, Hash, std::equal_to<>> all_;  // every name of the scope
};

// Whether an attribute value stands as written: ASCII without references, tabs or line ends.
constexpr auto kNotPlainValue = [] {
    std::array<bool, 256> t{};
    for (int c = 0x80; c < 0x100; ++c) t[c] = true;
    for (unsigned char c : {'&', '\t', '\n', '\r'}) t[c] = true;
    return t;
}();
bool plain_value(std::string_view raw) {
    for (char ch : raw)
        if (kNotPlainValue[static_cast<unsigned char>(ch)]) return false;
    return true;
}

// Whether the character data of one event is short ASCII, which is valid as it stands: most is,
// and is found so a word at a time where it is read.
[[gnu::always_inline]] inline bool short_ascii(std::string_view s) {
    const char* p = s.data();
    const std::size_t n = s.size();
    if (n > 256) return false;
    std::uint64_t any = 0, w = 0;
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&w, p + i, 8);
            any |= w;
        }
        std::memcpy(&w, p + n - 8, 8);
        any |= w;
    } else {
        for (std::size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
    }
    return (any & 0x8080808080808080u) == 0;
}

// As utf8_fault, for the character data of one event.
[[gnu::always_inline]] inline std::optional<std::string> text_fault(std::string_view s) {
    if (short_ascii(s)) return std::nullopt;
    return utf8_fault(s);
}

bool declares_namespace(std::string_view attr_name) { return attr_name == "xmlns" || attr_name.starts_with("xmlns:"); }

// The characters the five predefined entities stand for, for text views to point at.
constexpr std::string_view kEntityChars = "<>&'\"";
constexpr std::string_view kLineFeed = "\n";

}  // namespace parsing

using namespace parsing;

// Storage for trees: blocks handed out in order and freed all at once, or back to a mark.
class Arena {
public:
    using Mark = ElemStream::Mark;

    // `n` is more than 0: while there is no chunk, room for nothing would be a null pointer.
    [[gnu::always_inline]] void* alloc(std::size_t n, std::size_t align) {
        const std::size_t at = (used_ + align - 1) & ~(align - 1);
        if (at + n <= room_) [[likely]] {
            used_ = at + n;
            return base_ + at;
        }
        return alloc_in_next(n, align);
    }
    // The current chunk is full.
    [[gnu::noinline]] void* alloc_in_next(std::size_t n, std::size_t align) {
        // The next kept chunk if it is large enough, else a new one (dropping the smaller rest).
        std::size_t next = chunks_.empty() ? 0 : current_ + 1;
        if (next < chunks_.size() && chunks_[next].size < n + align) chunks_.resize(next);
        if (next >= chunks_.size()) {
            std::size_t size = std::max<std::size_t>(
                n + align, chunks_.empty() ? kFirst : std::min(chunks_.back().size * 2, kLargest));
            chunks_.push_back({std::make_unique_for_overwrite<std::byte[]>(size), size});
        }
        current_ = next;
        used_ = 0;
        base_ = chunks_[current_].data.get();
        room_ = chunks_[current_].size;
        return alloc(n, align);
    }
    // Room for `n` values of a trivial type, left unset.
    template <class T>
    T* alloc_array(std::size_t n) {
        return static_cast<T*>(alloc(n * sizeof(T), alignof(T)));
    }
    template <class T>
    [[gnu::always_inline]] std::span<const T> copy(std::span<const T> items) {
        if (items.empty()) return {};
        auto* p = static_cast<T*>(alloc(items.size() * sizeof(T), alignof(T)));
        std::uninitialized_copy(items.begin(), items.end(), p);
        return {p, items.size()};
    }
    std::string_view copy(std::string_view s) {
        if (s.empty()) return {};
        auto* p = static_cast<char*>(alloc(s.size(), 1));
        std::memcpy(p, s.data(), s.size());
        return {p, s.size()};
    }
    [[gnu::always_inline]] const Elem* make(const Elem& e) {
        auto* p = static_cast<Elem*>(alloc(sizeof(Elem), alignof(Elem)));
        return new (p) Elem(e);
    }

    Mark mark() const { return {current_, used_}; }
    // Frees everything handed out after `m`; the chunks are kept for what comes next.
    void rewind(Mark m) {
        if (chunks_.empty()) return;
        current_ = m.chunk;
        used_ = m.used;
        base_ = chunks_[current_].data.get();
        room_ = chunks_[current_].size;
    }
    // Trades what the two hand out and hold (the transcoded text stays).
    void swap(Arena& other) noexcept {
        chunks_.swap(other.chunks_);
        std::swap(current_, other.current_);
        std::swap(used_, other.used_);
        std::swap(base_, other.base_);
        std::swap(room_, other.room_);
    }

private:
    static constexpr std::size_t kFirst = 16 * 1024;
    static constexpr std::size_t kLargest = 1024 * 1024;
    struct Chunk {
        std::unique_ptr<std::byte[]> data;
        std::size_t size = 0;
    };
    std::vector<Chunk> chunks_;
    std::size_t current_ = 0;
    std::size_t used_ = 0;
    // The current chunk's bytes and size (none while there is no chunk).
    std::byte* base_ = nullptr;
    std::size_t room_ = 0;

public:
    std::string text;  // the document transcoded to UTF-8, when it was not
};

// Values of the open elements, innermost last (their children, where those begin): a stack grown
// by doubling and cut back from its end, whose pushes cost a compare and a store.
template <class T>
class GrowingStack {
public:
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    const T* data() const { return items_.get(); }
    T& back() { return items_[n_ - 1]; }
    const T& back() const { return items_[n_ - 1]; }
    // Drops the items from `n` on (n is at most the size).
    void resize(std::size_t n) { n_ = n; }
    void pop_back() { --n_; }
    [[gnu::always_inline]] void push_back(const T& item) {
        if (n_ == room_) [[unlikely]]
            grow();
        items_[n_++] = item;
    }

private:
    [[gnu::noinline]] void grow() {
        const std::size_t room = std::max<std::size_t>(64, room_ * 2);
        auto items = std::make_unique_for_overwrite<T[]>(room);
        if (n_) std::memcpy(static_cast<void*>(items.get()), items_.get(), n_ * sizeof(T));
        items_ = std::move(items);
        room_ = room;
    }
    std::unique_ptr<T[]> items_;
    std::size_t n_ = 0, room_ = 0;
};
using ItemStack = GrowingStack<Item>;

// Which children `TreeBuilder::finish_as_text` reads as text alone (see BlockStreamOptions).
struct TextRules {
    std::vector<std::string> names, any_below, refused;
    // Prefixes a name may have: those the tree of such a text is parsed with again.
    std::vector<std::string_view> prefixes;
};

// What a tag's element is to a read as text alone: its names not as written (or a declaration,
// a value not as written); named as written, but in no list; named in
// `names`; in `any_below`; in `refused`.
enum TextClass : std::uint8_t { kNotAsWritten = 0, kUnlisted, kListed, kAnyBelow, kRefused, kUnclassed };

// Builds elements from the events of one document. Its first `floor` open elements are entered:
// they keep no children; each child of the innermost one is handed out when complete. Names go
// to `names`, everything else to `nodes`.
class TreeBuilder {
public:
    TreeBuilder(std::string_view bytes, const Bindings& extra, Arena& names, Arena& nodes, std::string& transcoded)
        : extra_(extra),
          names_arena_(names),
          arena_(nodes),
          reader_(decoded(bytes, transcoded)),
          names_(cache_bits(bytes.size())),
          attr_names_(cache_bits(bytes.size())),
          state_(next_state()) {}

    static XmlResult<Tree> parse(std::string_view bytes, const Bindings& extra, std::size_t limit = kMaxElements) {
        Tree t;
        TreeBuilder builder(bytes, extra, *t.arena_, *t.arena_, t.arena_->text);
        builder.limit_ = limit;
        const Elem* root = QW_TRY(builder.start());
        if (!root) return std::unexpected(XmlError::malformed("no root element"));
        const Elem* done = QW_TRY(builder.finish());
        static_cast<Elem&>(t) = *done;
        return t;
    }

    // Reads on to the start of the next child of the innermost entered element (at the start of
    // the document: the root) and gives it with its attributes; null when that element ends
    // (it is then closed) or the document ends.
    XmlResult<const Elem*> start() {
        if (per_child_) count_ = 0;
        while (true) {
            if (empty_pending_) {
                empty_pending_ = false;
                leave();
                return nullptr;
            }
            if (ended_) return nullptr;
            // Children mostly begin as the one before did.
            if (!reader_.step_known(last_child_tag_) && !reader_.step()) return std::unexpected(reader_.fault());
            const Event& ev = reader_.event();
            switch (ev.kind) {
            case EventKind::Start:
            case EventKind::Empty:
                last_child_tag_ = reader_.tag_id();
                // A tag made before in this scope, as `finish` makes one: what `open` would make.
                if (const BuiltTag* b = built_as_written();
                    b && (ev.kind == EventKind::Empty || open_count() < kMaxOpenElements)) {
                    if (++count_ > limit_) return std::unexpected(XmlError::limit("too many XML elements"));
                    root_seen_ = true;
                    flush_text();
                    const bool start = ev.kind == EventKind::Start;
                    stack_.emplace_back(b->name, built_attrs(*b, ev.content, nullptr), std::span<const Item>{},
                                        source(ev.begin, start ? ev.begin : ev.end), state_);
                    starts_.push_back(children_.size());
                    empty_pending_ = !start;
                    return &stack_.back();
                }
                QW_TRY(open(ev));
                return &stack_.back();
            case EventKind::End:
                if (!stack_.empty()) {
                    leave();
                    return nullptr;
                }
                break;
            case EventKind::Text:
            case EventKind::Ref:
                // Character data directly in an entered element is not kept, but must decode.
                if (auto fault = text_fault(ev.content); fault && !stack_.empty())
                    return std::unexpected(XmlError::malformed("cannot decode input using UTF-8: " + *fault));
                break;
            case EventKind::Eof:
                if (stack_.empty()) {
                    if (!root_seen_) return std::unexpected(XmlError::malformed("no root element"));
                    ended_ = true;
                    return nullptr;
                }
                at_eof_ = true;
                note_unread();
                leave();
                return nullptr;
            default:
                break;
            }
        }
    }

    // The element `start` gave, completed with everything below it. Nearly all the work of a
    // parse passes through this loop: the reader's and the builder's steps are inlined into it.
    XmlResult<const Elem*> finish() {
        if (empty_pending_) {
            empty_pending_ = false;
            close_scope(open_count());
            return pop();
        }
        const std::size_t level = open_count();
        // At the end of the text, every element open below this one closes there.
        auto close_all = [&] {
            while (open_count() > level) attach(pop());
            return pop();
        };
        if (at_eof_) return close_all();
        while (true) {
            if (!reader_.step_here()) return std::unexpected(reader_.fault());
            const Event& ev = reader_.event();
            switch (ev.kind) {
            case EventKind::Start:
                if (const BuiltTag* b = built_as_written(); b && open_count() < kMaxOpenElements) {
                    if (++count_ > limit_) return std::unexpected(XmlError::limit("too many XML elements"));
                    flush_text();
                    // Character data alone and the end tag (a run's text): the element is made
                    // whole at once, as its text and end tag would make it.
                    std::string_view chars;
                    std::size_t end;
                    if (reader_.leaf_text(chars, end)) {
                        if (!short_ascii(chars)) [[unlikely]] {
                            if (auto fault = utf8_fault(chars))
                                return std::unexpected(
                                    XmlError::malformed("cannot decode input using UTF-8: " + *fault));
                        }
                        attach(leaf(*b, ev, chars, end));
                        break;
                    }
                    // Made in its place on the stack: a copy of one made aside costs more than the
                    // making.
                    stack_.emplace_back(b->name, built_attrs(*b, ev.content, nullptr), std::span<const Item>{},
                                        source(ev.begin, ev.begin), state_);
                    starts_.push_back(children_.size());
                    break;
                }
                QW_TRY(open(ev));
                break;
            case EventKind::Empty:
                if (const BuiltTag* b = built_as_written()) {
                    if (++count_ > limit_) return std::unexpected(XmlError::limit("too many XML elements"));
                    void* room = arena_.alloc(sizeof(Elem) + b->attr_count * sizeof(AttrView), alignof(Elem));
                    Elem* e = new (room)
                        Elem(built_element(*b, ev.content, static_cast<Elem*>(room) + 1, source(ev.begin, ev.end)));
                    flush_text();
                    attach(e);
                    break;
                }
                QW_TRY(add_empty(ev));
                break;
            case EventKind::End:
                close_scope(open_count());
                if (open_count() == level) return pop(ev.end);
                attach(pop(ev.end));
                break;
            case EventKind::Text:
                if (!short_ascii(ev.content)) [[unlikely]] {
                    if (auto fault = utf8_fault(ev.content))
                        return std::unexpected(XmlError::malformed("cannot decode input using UTF-8: " + *fault));
                }
                push_text(ev.content);
                break;
            case EventKind::CData:
                push_text(cdata_text(ev.content));
                break;
            case EventKind::Ref: {
                if (auto fault = text_fault(ev.content))
                    return std::unexpected(XmlError::malformed("cannot decode input using UTF-8: " + *fault));
                if (auto c = predefined_entity(ev.content)) {
                    push_text(kEntityChars.substr(kEntityChars.find(*c), 1));
                } else if (auto cp = char_ref(ev.content)) {
                    // A line feed (mostly a line end as written) needs no copy.
                    push_text(*cp == '\n' ? kLineFeed : arena_.copy(base::utf8::encode(*cp)));
                } else {
                    note_entity_left_out();
                }
                break;
            }
            case EventKind::Eof:
                at_eof_ = true;
                note_unread();
                return close_all();
            default:
                break;
            }
        }
    }

    // The element `start` gave becomes the innermost entered element.
    void enter() { ++floor_; }
    void set_text_rules(const TextRules* rules) { rules_ = rules; }

    // The element `start` gave (by a start tag), read to its end as text alone, when everything in
    // it keeps to the rules (see BlockStreamOptions::as_text): its name, attributes and text
    // without children. Null otherwise, with nothing read: `finish` reads it as a tree, meeting
    // whatever fault or limit there is where it would have.
    const Elem* finish_as_text() {
        if (!rules_ || empty_pending_ || at_eof_) return nullptr;
        if (!declaring_.empty() && declaring_.back() == open_count()) return nullptr;
        const Reader::Mark mark = reader_.mark();
        const std::size_t counted = count_;
        auto back = [&]() -> const Elem* {
            reader_.rewind(mark);
            count_ = counted;
            return nullptr;
        };
        if (seen_state_ != state_) {
            seen_recent_.fill(nullptr);
            seen_.clear();
            seen_state_ = state_;
        }
        // Elements open in it (itself first), and the depth of the one opened last that takes any
        // name below it (0: none) and where it began.
        std::size_t open = 1, any_from = 0, any_begin = 0;
        // Its end, once read.
        auto done = [&](std::size_t end) {
            const Elem& e = stack_.back();
            const std::size_t begin = static_cast<std::size_t>(e.source.data() - reader_.text().data());
            const Elem* out = arena_.make(Elem{e.name, e.attrs, {}, source(begin, end), e.source_state});
            stack_.pop_back();
            starts_.pop_back();
            return out;
        };
        while (true) {
            // Mostly read over at once: what the reader would read of it is read here, as far as
            // its tags are ones met before.
            std::size_t end = 0;
            switch (read_text_run(open_count(), open, any_from, any_begin, end)) {
            case TextRun::done:
                return done(end);
            case TextRun::broken:
                return back();
            case TextRun::other:
                break;
            }
            if (!reader_.step_here()) return back();
            const Event& ev = reader_.event();
            switch (ev.kind) {
            case EventKind::Start:
            case EventKind::Empty: {
                const BuiltTag* b = built_as_written();
                const std::uint8_t c =
                    b ? (b->text_class != kUnclassed ? b->text_class : built_text_class()) : text_class_of_tag();
                if (c == kNotAsWritten || c == kRefused || (c == kUnlisted && any_from == 0)) return back();
                if (++count_ > limit_) return back();
                remember_text_tag(ev, c);
                const bool any = c == kAnyBelow && any_from == 0;
                if (ev.kind == EventKind::Empty) {
                    if (any && !seen(source(ev.begin, ev.end))) return back();
                    break;
                }
                if (open_count() + open + 1 >= kMaxOpenElements) return back();
                std::string_view chars;
                std::size_t end;
                if (reader_.leaf_text(chars, end)) {
                    if (!short_ascii(chars) && utf8_fault(chars)) return back();
                    if (any && !seen(source(ev.begin, end))) return back();
                    break;
                }
                ++open;
                if (any) {
                    any_from = open;
                    any_begin = ev.begin;
                }
                break;
            }
            case EventKind::End: {
                if (any_from == open) {
                    any_from = 0;
                    if (!seen(source(any_begin, ev.end))) return back();
                }
                if (--open > 0) break;
                return done(ev.end);
            }
            case EventKind::Text:
                if (!short_ascii(ev.content) && utf8_fault(ev.content)) return back();
                break;
            default:
                return back();
            }
        }
    }

    // The next child of the innermost entered element, when it begins with the start tag
    // numbered `id` (Reader::tag_id) made before in this scope into an element named `name` (the
    // same text, where names are kept), and everything in it is read by `read_text_run` from
    // tags and texts met before: what `start` and then `finish_as_text` would give. Null
    // otherwise, with nothing read and nothing noted, for those to read it.
    const Elem* start_as_text(std::uint64_t id, std::string_view name) {
        if (!rules_ || empty_pending_ || ended_ || at_eof_ || seen_state_ != state_) return nullptr;
        if (per_child_) count_ = 0;
        const Reader::Mark mark = reader_.mark();
        const std::size_t counted = count_;
        if (!reader_.step_known(id)) return nullptr;
        auto back = [&]() -> const Elem* {
            reader_.rewind(mark);
            count_ = counted;
            return nullptr;
        };
        const Event& ev = reader_.event();
        const BuiltTag* b = built_as_written();
        if (ev.kind != EventKind::Start || !b || b->name.data() != name.data() || b->name.size() != name.size() ||
            open_count() >= kMaxOpenElements || count_ >= limit_)
            return back();
        ++count_;
        const std::size_t begin = ev.begin;
        const std::string_view raw = ev.content;
        std::size_t end = 0;
        if (!read_same_tags(id, end)) {
            // As deep as its element would be on the stack.
            std::size_t open = 1, any_from = 0, any_begin = 0;
            const std::size_t from = reader_.offset(), elements_before = count_;
            if (read_text_run<false>(open_count() + 1, open, any_from, any_begin, end) != TextRun::done) return back();
            // Children mostly of another form are not looked over for it each time: after each
            // one in a row that was not of it, the next few are passed over (twice as many each
            // time, up to 15).
            SameTags& m = same_tags_;
            if (m.skip > 0) {
                --m.skip;
            } else if (note_same_tags(id, from, end, count_ - elements_before)) {
                m.misses = 0;
            } else {
                m.skip = static_cast<std::uint8_t>((1u << m.misses) - 1);
                if (m.misses < 4) ++m.misses;
            }
        }
        root_seen_ = true;
        flush_text();
        last_child_tag_ = id;
        return arena_.make(Elem{b->name, built_attrs(*b, raw, nullptr), {}, source(begin, end), state_});
    }
    // From here on the elements of each child `start` gives are counted apart, up to `limit` for
    // each, instead of those of the whole document up to kMaxElements: for a reader that keeps
    // nothing of a child once it has read it, so that a document's size is bounded by its bytes
    // and a child's by the limit.
    void count_each_child(std::size_t limit) {
        per_child_ = true;
        limit_ = limit;
    }
    // The tag the child `start` gave last began with (Reader::tag_id), or 0.
    std::uint64_t last_child_tag() const { return last_child_tag_; }

    std::string_view read_so_far() const { return reader_.text().substr(0, reader_.offset()); }
    std::string_view text() const { return reader_.text(); }

private:
    static constexpr std::size_t kNone = std::size_t(-1);
    // The name caches' room: a short text names few.
    static unsigned cache_bits(std::size_t size) { return size >= 4096 ? 9 : 5; }

    // The elements open: counted by `starts_`, which keeps one entry per element of `stack_` and
    // whose size needs no division.
    [[gnu::always_inline]] std::size_t open_count() const { return starts_.size(); }

    static std::string_view decoded(std::string_view bytes, std::string& transcoded) {
        if (auto t = utf16_to_utf8(bytes)) {
            transcoded = std::move(*t);
            return transcoded;
        }
        if (bytes.size() >= 3 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        return bytes;
    }

    // Text as written when it is valid UTF-8, else a repaired copy.
    std::string_view lossy(std::string_view raw) {
        if (!utf8_fault(raw)) return raw;
        return arena_.copy(utf8_lossy(raw));
    }
    // A CDATA section's text, as `lossy` gives it, with each line end (CR LF or CR alone) a line
    // feed, as the reader passes on those of character data (XML 1.0, section 2.11: line ends are
    // normalised before parsing, so inside CDATA sections too).
    std::string_view cdata_text(std::string_view raw) {
        const std::string_view text = lossy(raw);
        if (text.find('\r') == std::string_view::npos) return text;
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r') {
                out.push_back(text[i]);
                continue;
            }
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
        return arena_.copy(out);
    }

    // The innermost entered element ends.
    void leave() {
        close_scope(open_count());
        (void)pop();
        --floor_;
        if (stack_.empty()) ended_ = true;
    }

    // A start or empty-element tag: its element pushed.
    [[gnu::always_inline]] XmlResult<void> open(const Event& ev) {
        if (++count_ > limit_) return std::unexpected(XmlError::limit("too many XML elements"));
        root_seen_ = true;
        Elem e = make_element(ev.content);
        // A start tag's element gets the rest of its text when it closes.
        e.source = source(ev.begin, ev.kind == EventKind::Start ? ev.begin : ev.end);
        if (ev.kind == EventKind::Start) {
            if (open_count() >= kMaxOpenElements) return std::unexpected(XmlError::limit("XML nesting too deep"));
        } else {
            empty_pending_ = true;
        }
        flush_text();
        stack_.push_back(e);
        starts_.push_back(children_.size());
        return {};
    }

    // An empty-element tag below the element `finish` completes: its element made and attached
    // at once, as `open` and `pop` would.
    [[gnu::always_inline]] XmlResult<void> add_empty(const Event& ev) {
        if (++count_ > limit_) return std::unexpected(XmlError::limit("too many XML elements"));
        root_seen_ = true;
        // Made in its place in the arena, its attributes after it.
        static_assert(sizeof(Elem) % alignof(AttrView) == 0);
        void* room = arena_.alloc(sizeof(Elem) + reader_.attr_count() * sizeof(AttrView), alignof(Elem));
        Elem* e = new (room) Elem(make_element(ev.content, reinterpret_cast<AttrView*>(static_cast<Elem*>(room) + 1)));
        e->source = source(ev.begin, ev.end);
        flush_text();
        close_scope(open_count() + 1);
        attach(e);
        return {};
    }

    // The innermost open element, closed: its children placed after it at their final size, and
    // its text up to `end` (where its end tag ends) when that was read.
    [[gnu::always_inline]] const Elem* pop(std::size_t end = kNone) {
        flush_text();
        Elem& done = stack_.back();
        if (end != kNone)
            done.source = source(static_cast<std::size_t>(done.source.data() - reader_.text().data()), end);
        // Made in one piece of the arena, its children right after it.
        static_assert(sizeof(Elem) % alignof(Item) == 0 && alignof(Elem) >= alignof(Item));
        const std::size_t from = starts_.back();
        const std::size_t n = children_.size() - from;
        void* room = arena_.alloc(sizeof(Elem) + n * sizeof(Item), alignof(Elem));
        Elem* out = new (room) Elem(done);
        if (n) {
            auto* items = reinterpret_cast<Item*>(out + 1);
            // Mostly a single child, copied without a call.
            if (n == 1)
                new (items) Item(children_.data()[from]);
            else
                std::memcpy(static_cast<void*>(items), children_.data() + from, n * sizeof(Item));
            out->nodes = std::span<const Item>(items, n);
            children_.resize(from);
        }
        stack_.pop_back();
        starts_.pop_back();
        if (stack_.empty()) [[unlikely]]
            root_closed();
        return out;
    }

    // What the document holds is read only up to a fault that the reading rules pass over: noted
    // once, as text left unread.
    void note_unread() {
        if (std::exchange(noted_unread_, true)) return;
        note_text_left_unread();
    }
    // The root has closed: the document's reading stops here. A tag after it, start or end, says
    // that an end tag too many closed elements early and the root with them: what followed in
    // those elements was read into the wrong ones or not at all, and is text left unread. White
    // space, comments, instructions and stray characters after the root are not.
    [[gnu::noinline]] void root_closed() {
        const std::string_view rest = reader_.text().substr(std::min(reader_.offset(), reader_.text().size()));
        for (std::size_t at = rest.find('<'); at != std::string_view::npos && at + 1 < rest.size();
             at = rest.find('<', at + 1)) {
            const auto c = static_cast<unsigned char>(rest[at + 1]);
            if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return note_unread();
            if (c == '/' || c == '_' || c == ':' || c >= 0x80) return note_unread();
        }
    }
    [[gnu::always_inline]] void attach(const Elem* e) { children_.push_back(Item{e, e->name}); }
    // Character data: joined to the text just before it in the same element.
    [[gnu::always_inline]] void push_text(std::string_view t) {
        if (children_.size() > starts_.back() && children_.back().is_text()) {
            if (!joining_) {
                joined_.assign(children_.back().chars);
                joining_ = true;
            }
            joined_.append(t);
            return;
        }
        children_.push_back(Item{nullptr, t});
    }
    [[gnu::always_inline]] void flush_text() {
        if (joining_) [[unlikely]]
            join_text();
    }
    [[gnu::noinline]] void join_text() {
        children_.back().chars = arena_.copy(joined_);
        joining_ = false;
    }

    // The scope of the element at `depth` (1 for the root) ends: names resolve as before it.
    [[gnu::always_inline]] void close_scope(std::size_t depth) {
        if (!declaring_.empty() && declaring_.back() == depth) {
            declaring_.pop_back();
            names_.new_scope();
            attr_names_.new_scope();
            state_ = next_state();
        }
    }

    // A number no state of any parse in this process had before.
    static std::uint64_t next_state() {
        static std::atomic<std::uint64_t> last{0};
        return last.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    // The text of the event that began at `begin`, up to `end`.
    std::string_view source(std::size_t begin, std::size_t end) const {
        return {reader_.text().data() + begin, end - begin};
    }

    // The names of the tags the reader knows (Reader::tag_id), for the scope they were found in.
    struct BuiltTag {
        std::uint64_t id = 0, scope = 0;
        std::string_view name;
        std::array<std::string_view, Reader::kTagAttrs> attrs;
        // Where each value stands from the tag's "<", and its length (when as written).
        std::array<std::uint8_t, Reader::kTagAttrs> value_at{}, value_size{};
        std::uint8_t attr_count = 0;
        bool as_written = false;  // every value stands as written
        // The id when the element is made from this alone (see built_as_written), else 0.
        std::uint64_t fast_id = 0;
        std::uint8_t text_class = kUnclassed;  // found when first asked for
    };
    using BuiltTags = std::array<BuiltTag, Reader::kTagIds>;

    // The canonical names of the names the reader keys (Reader::name_key), for the scope they
    // were found in.
    struct Keyed {
        std::uint64_t key = 0, scope = 0;
        std::string_view name;
    };
    using KeyedNames = std::array<Keyed, Reader::kNameKeys>;

    template <class Resolve>
    [[gnu::always_inline]] std::string_view keyed(std::unique_ptr<KeyedNames>& known, NameCache& cache,
                                                  std::uint64_t key, std::string_view raw, const Resolve& resolve) {
        if (!key) return cached(cache, raw, resolve);
        // Made at the first key (a reader of a short text gives none).
        if (!known) [[unlikely]]
            known = std::make_unique<KeyedNames>();
        Keyed& k = (*known)[(key & 0xFFFFFFFFu) - 1];
        if (k.key == key && k.scope == cache.scope()) return k.name;
        k = {key, cache.scope(), cached(cache, raw, resolve)};
        return k.name;
    }

    template <class Resolve>
    std::string_view cached(NameCache& cache, std::string_view raw, const Resolve& resolve) {
        if (auto hit = cache.find(raw)) return *hit;
        if (auto hit = cache.find_other(raw)) return *hit;
        std::string_view name = names_arena_.copy(canonical_name(raw, resolve(), extra_, prefixes_));
        cache.put(raw, name);
        return name;
    }

    // What the last tag was made into before, when it is a known tag (Reader::tag_id) met in
    // this scope whose values all stood as written: its element is made from that alone (see
    // `built_element`).
    [[gnu::always_inline]] const BuiltTag* built_as_written() const {
        const std::uint64_t id = reader_.tag_id();
        if (!id) return nullptr;
        const BuiltTag& b = (*built_tags_)[id & 0xFFFFu];
        return b.fast_id == id && b.scope == names_.scope() ? &b : nullptr;
    }
    // The element of the last tag, `raw` its raw name, from what a tag the same as it was made
    // into (as `make_element` makes it): its attributes into `attr_room`, or the arena.
    [[gnu::always_inline]] Elem built_element(const BuiltTag& b, std::string_view raw, void* attr_room,
                                              std::string_view text) {
        return Elem{b.name, built_attrs(b, raw, attr_room), {}, text, state_};
    }
    // Its attributes.
    [[gnu::always_inline]] std::span<const AttrView> built_attrs(const BuiltTag& b, std::string_view raw,
                                                                 void* attr_room) {
        const std::size_t n = b.attr_count;
        if (n == 0) return {};
        auto* out =
            static_cast<AttrView*>(attr_room ? attr_room : arena_.alloc(n * sizeof(AttrView), alignof(AttrView)));
        // Its values stand where they stood in that tag, from the "<".
        const char* lt = raw.data() - 1;
        for (std::size_t i = 0; i < n; ++i) new (out + i) AttrView(b.attrs[i], {lt + b.value_at[i], b.value_size[i]});
        return {out, n};
    }

    // The element of a known start tag (event `ev`) that holds only the character data `chars`,
    // its end tag ending at `end`: made in one piece of the arena, its text and attributes after it.
    [[gnu::always_inline]] const Elem* leaf(const BuiltTag& b, const Event& ev, std::string_view chars,
                                            std::size_t end) {
        static_assert(sizeof(Item) % alignof(AttrView) == 0);
        const std::size_t n = chars.empty() ? 0 : 1;
        void* room = arena_.alloc(sizeof(Elem) + n * sizeof(Item) + b.attr_count * sizeof(AttrView), alignof(Elem));
        auto* items = reinterpret_cast<Item*>(static_cast<Elem*>(room) + 1);
        Elem* e = new (room) Elem(built_element(b, ev.content, items + n, source(ev.begin, end)));
        if (n) {
            new (items) Item{nullptr, chars};
            e->nodes = std::span<const Item>(items, 1);
        }
        return e;
    }

    // The element of the last start or empty-element tag; `attr_room`, when given, holds its
    // attributes as the reader gave them.
    [[gnu::always_inline]] Elem make_element(std::string_view raw, AttrView* attr_room = nullptr) {
        // Namespace declarations of this element apply to its own names.
        const std::uint64_t begun_in = state_;
        const bool declaring = reader_.declares();
        if (declaring) open_scope(open_count() + 1);
        auto element_ns = [&] { return reader_.element_ns(); };
        // A tag the same as one met lately takes the names it had when the scope is the same.
        const std::uint64_t id = reader_.tag_id();
        BuiltTag* built = nullptr;
        if (id) {
            if (!own_built_tags_) {
                own_built_tags_ = std::make_unique<BuiltTags>();
                built_tags_ = own_built_tags_.get();
            }
            built = &(*own_built_tags_)[id & 0xFFFFu];
        }
        const bool known = built && built->id == id && built->scope == names_.scope();
        Elem e;
        e.name = known ? built->name : keyed(keyed_names_, names_, reader_.name_key(), raw, element_ns);
        e.source_state = begun_in;
        const std::size_t count = reader_.attr_count();
        if (count == 0) {
            if (built && !known) remember(*built, id, e.name, {}, raw, true);
            return e;
        }
        const bool plain = reader_.plain_values();
        AttrView* out =
            attr_room ? attr_room : static_cast<AttrView*>(arena_.alloc(count * sizeof(AttrView), alignof(AttrView)));
        std::size_t n = 0;
        if (known) {
            // A known tag declares nothing: its attributes are those of the tag it is the same as.
            if (built->as_written) {
                // Its values stand where they stood in that tag, from the "<".
                const char* lt = raw.data() - 1;
                for (; n < count; ++n)
                    new (out + n) AttrView(built->attrs[n], {lt + built->value_at[n], built->value_size[n]});
            } else {
                for (const auto& a : reader_.attrs()) {
                    const std::string_view name = built->attrs[n];
                    const bool as_written = (plain || plain_value(a.value)) && !requirement(e, name);
                    new (out + n++) AttrView(name, as_written ? a.value : value_of(e, name, a.value));
                }
            }
            e.attrs = std::span<const AttrView>(out, n);
            return e;
        }
        bool all_as_written = true;
        for (const auto& a : reader_.attrs()) {
            if (declaring && declares_namespace(a.name)) continue;
            auto resolve = [&] {
                std::size_t colon = a.name.find(':');
                return colon == std::string_view::npos ? Resolved{} : reader_.resolve_prefix(a.name.substr(0, colon));
            };
            const std::string_view name = keyed(keyed_attr_names_, attr_names_, a.key, a.name, resolve);
            const bool as_written = (plain || plain_value(a.value)) && !requirement(e, name);
            all_as_written &= as_written;
            new (out + n++) AttrView(name, as_written ? a.value : value_of(e, name, a.value));
        }
        if (n) e.attrs = std::span<const AttrView>(out, n);
        if (built) remember(*built, id, e.name, std::span<const AttrView>(out, n), raw, all_as_written);
        return e;
    }

    // What a known tag (raw name `raw`) was made into; `as_written` when every value of `attrs`
    // is the tag's own text.
    [[gnu::noinline]] void remember(BuiltTag& built, std::uint64_t id, std::string_view name,
                                    std::span<const AttrView> attrs, std::string_view raw, bool as_written) {
        built.id = id;
        built.as_written = as_written;
        built.fast_id = as_written ? id : 0;
        built.scope = names_.scope();
        built.name = name;
        built.attr_count = static_cast<std::uint8_t>(attrs.size());
        built.text_class = kUnclassed;
        const char* lt = raw.data() - 1;
        for (std::size_t i = 0; i < attrs.size(); ++i) {
            built.attrs[i] = attrs[i].first;
            if (as_written) {
                built.value_at[i] = static_cast<std::uint8_t>(attrs[i].second.data() - lt);
                built.value_size[i] = static_cast<std::uint8_t>(attrs[i].second.size());
            }
        }
    }

    // Whether an element of that text, taking any name below it, was met before in this scope
    // (noted as met when not: its parent is given whole this once). Past a few thousand such
    // texts, every one counts as met.
    bool seen(std::string_view text) {
        // Mostly one met lately again: found by its bytes among those first.
        const std::string*& recent = seen_recent_[seen_slot(text)];
        if (recent && same_name(*recent, text)) return true;
        if (seen_.size() >= kMaxSeen) return true;
        auto at = seen_.find(text);
        const bool met = at != seen_.end();
        if (!met) at = seen_.emplace(text).first;
        recent = &*at;
        return met;
    }
    // Whether `seen` would find the text met before, noting nothing.
    bool seen_before(std::string_view text) const {
        const std::string* recent = seen_recent_[seen_slot(text)];
        if (recent && same_name(*recent, text)) return true;
        return seen_.size() >= kMaxSeen || seen_.find(text) != seen_.end();
    }
    // Where a text is kept among those met lately: a hash of all its bytes, eight at a time.
    static std::size_t seen_slot(std::string_view text) {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::uint64_t h = n * 0x9E3779B97F4A7C15u, w = 0;
        if (n < 8) {
            std::memcpy(&w, p, n);
            h = (h ^ w) * 0xC2B2AE3D27D4EB4Fu;
        } else {
            for (std::size_t i = 0; i + 8 < n; i += 8) {
                std::memcpy(&w, p + i, 8);
                h = ((h ^ w) * 0xC2B2AE3D27D4EB4Fu) ^ (h >> 29);
            }
            std::memcpy(&w, p + n - 8, 8);
            h = ((h ^ w) * 0xC2B2AE3D27D4EB4Fu) ^ (h >> 29);
        }
        return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15u) >> (64 - kSeenRecentBits));
    }
    // Start and empty-element tags of up to 32 bytes that `finish_as_text` took lately, by their
    // bytes: a tag the same byte for byte in the same namespace scope is read as the reader would
    // read it, and has the same text class. Only tags whose first ">" ends them are kept.
    struct TextTag {
#if defined(__SSE2__)
        __m128i head, tail;  // its bytes, zero past its end
#endif
        std::uint64_t state = 0;  // the scope it was met in; 0 while empty
        std::uint8_t size = 0;
        std::uint8_t text_class = kUnclassed;
        bool empty = false;
    };
    static constexpr std::size_t kTextTagBits = 8, kTextTagBytes = 32;
    // Where the tag of `size` bytes at `p` is kept: by its length and the eight bytes at each end
    // (tags alike but for a value mostly differ near their end).
    static std::size_t text_tag_slot(const char* p, std::size_t size) {
        std::uint64_t head, tail;
        std::memcpy(&head, p, 8);
        if (size >= 8) {
            std::memcpy(&tail, p + size - 8, 8);
        } else {
            head &= (std::uint64_t(1) << (8 * size)) - 1;
            tail = 0;
        }
        const std::uint64_t h = (head ^ (tail * 0xC2B2AE3D27D4EB4Fu) ^ size) * 0x9E3779B97F4A7C15u;
        return static_cast<std::size_t>(h >> (64 - kTextTagBits));
    }
    // The tag of the last event, of text class `c`, kept for `read_text_run`.
    void remember_text_tag(const Event& ev, std::uint8_t c) {
#if defined(__SSE2__)
        const std::size_t size = ev.end - ev.begin;
        const char* p = reader_.text().data() + ev.begin;
        if (size > kTextTagBytes || reader_.text().size() - ev.begin < kTextTagBytes) return;
        if (std::memchr(p, '>', size) != p + size - 1) return;
        if (!text_tags_) text_tags_ = std::make_unique<std::array<TextTag, std::size_t(1) << kTextTagBits>>();
        TextTag& t = (*text_tags_)[text_tag_slot(p, size)];
        alignas(16) std::array<char, kTextTagBytes> bytes{};
        std::memcpy(bytes.data(), p, size);
        t.head = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes.data()));
        t.tail = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes.data() + 16));
        t.state = state_;
        t.size = static_cast<std::uint8_t>(size);
        t.text_class = c;
        t.empty = ev.kind == EventKind::Empty;
#else
        (void)ev;
        (void)c;
#endif
    }
    enum class TextRun : std::uint8_t { done, broken, other };
    // Reads on in a child being read as text alone (see finish_as_text, whose `open`, `any_from`
    // and `any_begin` it keeps) over character data, end tags and tags kept by
    // `remember_text_tag`, as the reader and `finish_as_text` would: `done` at the child's end
    // (`end` where it ends), `broken` where it breaks the rules, `other` before anything else
    // (the reader reads on from there).
    //
    // `outer` is how many elements are open outside the child (the child itself included). Given
    // `kNoting` false, a text below an element that takes any name not met before ends the read
    // (`broken`) without its being noted as met.
    template <bool kNoting = true>
    [[gnu::always_inline]] TextRun read_text_run(std::size_t outer, std::size_t& open_in, std::size_t& any_from_in,
                                                 std::size_t& any_begin_in, std::size_t& end) {
#if defined(__SSE2__)
        if (!text_tags_) return TextRun::other;
        const TextTag* const tags = text_tags_->data();
        const std::uint64_t state = state_;
        const char* const data = reader_.text().data();
        const char* const stop = data + reader_.text().size();
        const char* p = data + reader_.offset();
        // Kept here while it reads, and given back where it stops.
        std::size_t open = open_in, any_from = any_from_in, any_begin = any_begin_in, count = count_;
        const std::size_t opened_from = open;
        // The depth within it at which an element opened meets the limit of open elements.
        const std::size_t deepest = outer + 1 < kMaxOpenElements ? kMaxOpenElements - 1 - outer : 0;
        TextRun result = TextRun::other;
        auto met = [&](std::string_view text) { return kNoting ? seen(text) : seen_before(text); };
        auto block = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
        auto bits = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
        // Every load below stays within the text.
        while (stop - p >= std::ptrdiff_t(kTextTagBytes)) {
            if (*p != '<') {
                // Character data, to its first "<", "&" or carriage return (a line end, which the
                // reader passes on as a line feed): valid UTF-8, as every Text event.
                const char* q = p;
                unsigned high = 0;
                while (true) {
                    const __m128i v = block(q);
                    const unsigned stops = bits(_mm_or_si128(
                        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('&'))),
                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
                    if (stops) {
                        high |= bits(v) & ((stops & (0u - stops)) - 1);
                        q += __builtin_ctz(stops);
                        break;
                    }
                    high |= bits(v);
                    q += 16;
                    if (stop - q < 16) goto out;
                }
                if (high && utf8_fault(std::string_view(p, std::size_t(q - p)))) [[unlikely]]
                    return TextRun::broken;
                p = q;
                if (*p != '<') break;
                continue;
            }
            const __m128i head = block(p);
            unsigned gt = bits(_mm_cmpeq_epi8(head, _mm_set1_epi8('>')));
            if (p[1] == '/') {
                // An end tag closes the innermost element whatever its name.
                if (!gt) [[unlikely]]
                    break;
                const char* after = p + __builtin_ctz(gt) + 1;
                if (any_from == open) [[unlikely]] {
                    any_from = 0;
                    if (!met(source(any_begin, std::size_t(after - data)))) return TextRun::broken;
                }
                p = after;
                if (--open == 0) {
                    result = TextRun::done;
                    break;
                }
                continue;
            }
            if (!gt) [[unlikely]] {
                gt = bits(_mm_cmpeq_epi8(block(p + 16), _mm_set1_epi8('>'))) << 16;
                if (!gt) break;
            }
            const std::size_t size = std::size_t(__builtin_ctz(gt)) + 1;
            const TextTag& t = tags[text_tag_slot(p, size)];
            if (t.state != state || t.size != size) break;
            // Which of its first 32 bytes are its own, and whether each is the kept tag's.
            const std::uint32_t own = size == 32 ? ~0u : (1u << size) - 1;
            const std::uint32_t same = bits(_mm_cmpeq_epi8(head, t.head)) | bits(_mm_cmpeq_epi8(block(p + 16), t.tail))
                                                                                << 16;
            if ((same & own) != own) break;
            const std::uint8_t c = t.text_class;
            if (c != kListed) [[unlikely]] {
                if (any_from == 0) {
                    if (c == kUnlisted) return TextRun::broken;
                    if (c == kAnyBelow) {
                        if (count >= limit_) break;
                        if (t.empty) {
                            ++count;
                            if (!met(source(std::size_t(p - data), std::size_t(p - data) + size)))
                                return TextRun::broken;
                            p += size;
                            continue;
                        }
                        if (open >= deepest) break;
                        ++count;
                        any_from = ++open;
                        any_begin = std::size_t(p - data);
                        p += size;
                        continue;
                    }
                }
            }
            if (count >= limit_) [[unlikely]]
                break;
            ++count;
            if (!t.empty) {
                if (open >= deepest) [[unlikely]] {
                    --count;
                    break;
                }
                ++open;
            }
            p += size;
        }
    out:
        end = std::size_t(p - data);
        reader_.read_over(end, static_cast<std::ptrdiff_t>(open) - static_cast<std::ptrdiff_t>(opened_from));
        open_in = open;
        any_from_in = any_from;
        any_begin_in = any_begin;
        count_ = count;
        return result;
#else
        (void)outer;
        (void)open_in;
        (void)any_from_in;
        (void)any_begin_in;
        (void)end;
        return TextRun::other;
#endif
    }
    // The tags of the last child `start_as_text` read whose content is start tags, one piece of
    // character data (maybe none) and end tags, each tag one `read_text_run` reads over (listed
    // ones, none empty): a child after it that begins with the same start tag, at the same depth
    // in the same scope, with the same bytes before and after its character data, is read over at
    // once as `read_text_run` would read it. Mostly a document's paragraphs of one run of text.
    struct SameTags {
        std::uint64_t state = 0, id = 0;  // id 0: none noted
        std::size_t depth = 0;
        std::uint8_t head_size = 0, tail_size = 0, starts = 0;
        // Children in a row not of the form (up to 4), and those still to pass over.
        std::uint8_t misses = 0, skip = 0;
        alignas(16) std::array<char, 32> head{}, tail{};
    };
    static constexpr std::size_t kSameTagsBytes = 32;
#if defined(__SSE2__)
    // Whether the `size` bytes (up to 32) at `p`, which may load 32, are those of `want`.
    [[gnu::always_inline]] static bool same_32(const char* p, const std::array<char, 32>& want, std::size_t size) {
        const auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
        const auto wanted = [&](std::size_t at) {
            return _mm_load_si128(reinterpret_cast<const __m128i*>(want.data() + at));
        };
        const std::uint32_t same =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(p), wanted(0)))) |
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(p + 16), wanted(16)))) << 16;
        const std::uint32_t own = size == 32 ? ~0u : (std::uint32_t(1) << size) - 1;
        return (same & own) == own;
    }
#endif
    // Reads over the rest of the child whose start tag (`id`) was just read, when its tags are
    // those noted (see SameTags) and its character data ASCII without references or carriage
    // returns: `end` where it ends, with the elements counted and the reader past it, as
    // `read_text_run` would leave them. False otherwise, with nothing read.
    [[gnu::always_inline]] bool read_same_tags(std::uint64_t id, std::size_t& end) {
#if defined(__SSE2__)
        const SameTags& m = same_tags_;
        if (m.id != id || m.state != state_ || m.depth != open_count()) return false;
        const char* const data = reader_.text().data();
        const char* const stop = data + reader_.text().size();
        const char* p = data + reader_.offset();
        // Every load stays within the text, and the child ends where `read_text_run` reads on.
        if (stop - p < std::ptrdiff_t(2 * kSameTagsBytes)) return false;
        if (!same_32(p, m.head, m.head_size)) return false;
        const char* q = p + m.head_size;
        while (true) {
            if (stop - q < std::ptrdiff_t(16 + 2 * kSameTagsBytes)) return false;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('&'))),
                             _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))));
            const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
            if (stops) {
                if (high & ((stops & (0u - stops)) - 1)) return false;
                q += __builtin_ctz(stops);
                break;
            }
            if (high) return false;
            q += 16;
        }
        if (*q != '<' || !same_32(q, m.tail, m.tail_size)) return false;
        if (count_ + m.starts > limit_) return false;
        count_ += m.starts;
        end = static_cast<std::size_t>(q + m.tail_size - data);
        // The child's own element closed, as `read_text_run` leaves the reader at its end.
        reader_.read_over(end, -1);
        return true;
#else
        (void)id;
        (void)end;
        return false;
#endif
    }
    // Notes the tags of the child `read_text_run` just read from `from` to `end` (after its start
    // tag, `id`), counting `elements` in it, when they are of the form SameTags keeps; false when
    // they are not.
    bool note_same_tags(std::uint64_t id, std::size_t from, std::size_t end, std::size_t elements) {
#if defined(__SSE2__)
        // Each start tag kept takes three bytes at least.
        if (!text_tags_ || elements == 0 || elements > kSameTagsBytes / 3) return false;
        const char* const data = reader_.text().data();
        const char* const e = data + end;
        const char* const head = data + from;
        const char* h = head;
        std::size_t starts = 0;
        // Start tags, each one `read_text_run` knew (and so could load 32 bytes at).
        while (e - h >= 2 && h[0] == '<' && h[1] != '/') {
            const void* gt = std::memchr(h, '>', std::min<std::size_t>(std::size_t(e - h), kTextTagBytes));
            if (!gt) return false;
            const std::size_t size = std::size_t(static_cast<const char*>(gt) - h) + 1;
            const TextTag& t = (*text_tags_)[text_tag_slot(h, size)];
            if (t.state != state_ || t.size != size || t.empty || t.text_class != kListed) return false;
            alignas(16) std::array<char, 32> kept;
            _mm_store_si128(reinterpret_cast<__m128i*>(kept.data()), t.head);
            _mm_store_si128(reinterpret_cast<__m128i*>(kept.data() + 16), t.tail);
            if (!same_32(h, kept, size)) return false;
            h += size;
            ++starts;
        }
        if (starts != elements || std::size_t(h - head) > kSameTagsBytes) return false;
        const char* q = h;
        while (q < e && *q != '<') ++q;
        const char* const tail = q;
        std::size_t ends = 0;
        // End tags alone: those of the start tags, then the child's own.
        while (q < e) {
            if (e - q < 2 || q[0] != '<' || q[1] != '/') return false;
            const void* gt = std::memchr(q, '>', std::size_t(e - q));
            if (!gt) return false;
            q = static_cast<const char*>(gt) + 1;
            ++ends;
        }
        if (ends != starts + 1 || std::size_t(e - tail) > kSameTagsBytes) return false;
        SameTags& m = same_tags_;
        m.state = state_;
        m.id = id;
        m.depth = open_count();
        m.starts = static_cast<std::uint8_t>(starts);
        m.head_size = static_cast<std::uint8_t>(h - head);
        m.tail_size = static_cast<std::uint8_t>(e - tail);
        m.head.fill(0);
        m.tail.fill(0);
        std::memcpy(m.head.data(), head, m.head_size);
        std::memcpy(m.tail.data(), tail, m.tail_size);
        return true;
#else
        (void)id;
        (void)from;
        (void)end;
        (void)elements;
        return false;
#endif
    }

    // The text class of the last tag, a tag made before whose class is not known yet.
    [[gnu::noinline]] std::uint8_t built_text_class() {
        BuiltTag& b = (*own_built_tags_)[reader_.tag_id() & 0xFFFFu];
        const std::string_view raw = reader_.event().content;
        bool written = same_name(b.name, raw) && declarable(b.name);
        const auto raw_attrs = reader_.attrs();
        if (raw_attrs.size() != b.attr_count) written = false;
        for (std::size_t i = 0; written && i < b.attr_count; ++i)
            written = same_name(b.attrs[i], raw_attrs[i].name) && declarable(b.attrs[i]);
        b.text_class = written ? text_class_of(b.name) : std::uint8_t(kNotAsWritten);
        return b.text_class;
    }
    // Whether a name's prefix (if any) is one a text read as text alone is parsed again with.
    bool declarable(std::string_view name) const {
        const std::size_t colon = name.find(':');
        if (colon == std::string_view::npos) return true;
        const std::string_view prefix = name.substr(0, colon);
        if (prefix == "xml") return true;
        for (std::string_view p : rules_->prefixes)
            if (p == prefix) return true;
        return false;
    }
    // The text class of an element named `name` as written: looked up by where the name is kept
    // (names are made once per scope), else found in the rules.
    std::uint8_t text_class_of(std::string_view name) {
        auto& [at, size, c] = text_classes_[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % kTextClasses];
        if (at == name.data() && size == name.size()) return c;
        at = name.data();
        size = name.size();
        return c = text_class_in_rules(name);
    }
    std::uint8_t text_class_in_rules(std::string_view name) const {
        if (name == "mc:Choice") return kNotAsWritten;  // its requirement is rewritten
        for (const auto& n : rules_->refused)
            if (n == name) return kRefused;
        for (const auto& n : rules_->any_below)
            if (n == name) return kAnyBelow;
        for (const auto& n : rules_->names)
            if (n == name) return kListed;
        return kUnlisted;
    }
    // The same for the last tag, not one made before: its names resolved as `make_element` does.
    [[gnu::noinline]] std::uint8_t text_class_of_tag() {
        if (reader_.declares()) return kNotAsWritten;
        const std::string_view raw = reader_.event().content;
        auto element_ns = [&] { return reader_.element_ns(); };
        const std::string_view name = keyed(keyed_names_, names_, reader_.name_key(), raw, element_ns);
        if (!same_name(name, raw) || !declarable(name)) return kNotAsWritten;
        const bool plain = reader_.plain_values();
        for (const auto& a : reader_.attrs()) {
            if (!plain && !plain_value(a.value)) return kNotAsWritten;
            auto resolve = [&] {
                std::size_t colon = a.name.find(':');
                return colon == std::string_view::npos ? Resolved{} : reader_.resolve_prefix(a.name.substr(0, colon));
            };
            const std::string_view an = keyed(keyed_attr_names_, attr_names_, a.key, a.name, resolve);
            if (!same_name(an, a.name) || !declarable(an)) return kNotAsWritten;
        }
        // Kept as `make_element` keeps what it makes of a known tag, so that the tag is known the
        // next time.
        if (const std::uint64_t id = reader_.tag_id()) {
            if (!own_built_tags_) {
                own_built_tags_ = std::make_unique<BuiltTags>();
                built_tags_ = own_built_tags_.get();
            }
            attrs_.clear();
            for (const auto& a : reader_.attrs()) {
                auto resolve = [&] {
                    std::size_t colon = a.name.find(':');
                    return colon == std::string_view::npos ? Resolved{}
                                                           : reader_.resolve_prefix(a.name.substr(0, colon));
                };
                attrs_.emplace_back(keyed(keyed_attr_names_, attr_names_, a.key, a.name, resolve), a.value);
            }
            remember((*own_built_tags_)[id & 0xFFFFu], id, name, attrs_, raw, true);
        }
        return text_class_of(name);
    }

    // Markup-compatibility requirements name namespaces by prefix: they are given canonical ones.
    static bool requirement(const Elem& e, std::string_view name) {
        return name.size() == 8 && name == "Requires" && e.name == "mc:Choice";
    }

    // The value of an attribute that does not stand as written.
    [[gnu::noinline]] std::string_view value_of(const Elem& e, std::string_view name, std::string_view raw) {
        auto value = normalize_attr_value(raw);
        std::string v = value ? std::move(*value) : utf8_lossy(raw);
        if (requirement(e, name)) v = rewrite_requires(v, reader_);
        return arena_.copy(v);
    }

    // The namespace bindings change at the element at `depth` (1 for the root).
    [[gnu::noinline]] void open_scope(std::size_t depth) {
        declaring_.push_back(depth);
        names_.new_scope();
        attr_names_.new_scope();
        state_ = next_state();
    }

    const Bindings& extra_;
    Arena& names_arena_;
    Arena& arena_;
    Reader reader_;
    std::vector<Elem> stack_;           // open elements, without their children
    GrowingStack<std::size_t> starts_;  // per open element: where its children begin in children_
    ItemStack children_;                // children of the open elements, innermost last
    std::string joined_;                // the last text child's pieces, while more follow
    bool joining_ = false;
    std::vector<AttrView> attrs_;         // the attributes of the element being opened
    std::vector<std::size_t> declaring_;  // depths of open elements that declare namespaces
    std::size_t floor_ = 0;
    std::size_t count_ = 0;
    std::size_t limit_ = kMaxElements;  // of the elements counted
    bool per_child_ = false;            // counted for each child given, else for the document
    bool empty_pending_ = false;        // the top of the stack came from an empty-element tag
    bool root_seen_ = false;
    bool at_eof_ = false;
    bool ended_ = false;
    bool noted_unread_ = false;
    PrefixCache prefixes_;
    NameCache names_, attr_names_;
    std::unique_ptr<KeyedNames> keyed_names_, keyed_attr_names_;
    // Until a tag is made into names and kept, an empty table that knows none.
    static const BuiltTags* no_built_tags();
    std::unique_ptr<BuiltTags> own_built_tags_;
    const BuiltTags* built_tags_ = no_built_tags();
    std::uint64_t state_;  // changes whenever the namespace bindings do
    const TextRules* rules_ = nullptr;
    struct SeenHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    static constexpr std::size_t kMaxSeen = 4096;
    std::unordered_set<std::string, SeenHash, std::equal_to<>> seen_;
    // Texts of seen_ (its nodes stay where they are until it is cleared).
    static constexpr std::size_t kSeenRecentBits = 6;
    std::array<const std::string*, std::size_t(1) << kSeenRecentBits> seen_recent_{};
    std::uint64_t seen_state_ = 0;
    std::unique_ptr<std::array<TextTag, std::size_t(1) << kTextTagBits>> text_tags_;
    SameTags same_tags_;
    std::uint64_t last_child_tag_ = 0;  // the tag (Reader::tag_id) of the child `start` gave last
    static constexpr std::size_t kTextClasses = 64;
    std::array<std::tuple<const char*, std::size_t, std::uint8_t>, kTextClasses> text_classes_{};
};

const TreeBuilder::BuiltTags* TreeBuilder::no_built_tags() {
    static const BuiltTags none{};
    return &none;
}

// ---- trees --------------------------------------------------------------------------------

Tree::Tree() : arena_(std::make_unique<Arena>()) {}
Tree::Tree(Tree&&) noexcept = default;
Tree& Tree::operator=(Tree&&) noexcept = default;
Tree::~Tree() = default;

XmlResult<Tree> Tree::parse(std::string_view bytes, const Bindings& extra) { return TreeBuilder::parse(bytes, extra); }

namespace {

template <class E>
const Elem* copy_into(Arena& arena, const E& e, int depth) {
    Elem out;
    out.name = arena.copy(std::string_view(e.name));
    std::vector<AttrView> attrs;
    attrs.reserve(e.attrs.size());
    for (const auto& [k, v] : e.attrs)
        attrs.emplace_back(arena.copy(std::string_view(k)), arena.copy(std::string_view(v)));
    out.attrs = arena.copy(std::span<const AttrView>(attrs));
    std::vector<Item> items;
    items.reserve(e.nodes.size());
    for (const auto& n : e.nodes) {
        if (const auto* t = n.text())
            items.push_back(Item{nullptr, arena.copy(std::string_view(*t))});
        else if (depth < kMaxTreeDepth) {
            const Elem* c = copy_into(arena, *n.el(), depth + 1);
            items.push_back(Item{c, c->name});
        }
    }
    out.nodes = arena.copy(std::span<const Item>(items));
    return arena.make(out);
}

El owned(const Elem& e, int depth) {
    El out{std::string(e.name)};
    out.attrs.reserve(e.attrs.size());
    for (const auto& [k, v] : e.attrs) out.attrs.emplace_back(std::string(k), std::string(v));
    out.nodes.reserve(e.nodes.size());
    for (const Item& n : e.nodes) {
        if (n.is_text())
            out.nodes.emplace_back(std::string(n.chars));
        else if (depth < kMaxTreeDepth)
            out.nodes.emplace_back(owned(*n.element, depth + 1));
    }
    return out;
}

}  // namespace

Tree Tree::of(const El& e) {
    Tree t;
    static_cast<Elem&>(t) = *copy_into(*t.arena_, e, 0);
    return t;
}

Tree Tree::of(const Elem& e) {
    Tree t;
    static_cast<Elem&>(t) = *copy_into(*t.arena_, e, 0);
    return t;
}

El Elem::to_el() const { return owned(*this, 0); }

// ---- streams ------------------------------------------------------------------------------

struct ElemStream::State {
    Bindings extra;
    std::string transcoded;
    Arena names, nodes;
    TreeBuilder builder;
    State(std::string_view bytes, Bindings e) : extra(std::move(e)), builder(bytes, extra, names, nodes, transcoded) {}
};

ElemStream::ElemStream(std::string_view bytes, Bindings extra)
    : state_(std::make_unique<State>(bytes, std::move(extra))) {}
ElemStream::~ElemStream() = default;
ElemStream::ElemStream(ElemStream&&) noexcept = default;

XmlResult<const Elem*> ElemStream::start() { return state_->builder.start(); }
XmlResult<const Elem*> ElemStream::finish() { return state_->builder.finish(); }
void ElemStream::enter() { state_->builder.enter(); }
ElemStream::Mark ElemStream::mark() const { return state_->nodes.mark(); }
void ElemStream::release(Mark m) { state_->nodes.rewind(m); }
std::string_view ElemStream::read_so_far() const { return state_->builder.read_so_far(); }

// ---- streams read ahead -------------------------------------------------------------------

namespace {

// The processors this process may run on.
std::size_t usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<std::size_t>(CPU_COUNT(&set));
}

}  // namespace

// Batches going one way between two threads, through a queue that a receiver finding it empty
// waits on until `wake_at` are there or the sender says no more follow: the two wake each other
// once every few batches instead of at every one.
template <class T>
class Lane {
public:
    explicit Lane(std::size_t wake_at) : wake_at_(std::max<std::size_t>(wake_at, 1)) {}

    // False once the lane is closed (the value is dropped). `last` when no more follow but for a
    // close.
    bool send(T value, bool last = false) {
        std::unique_lock lock(mutex_);
        if (closed_) return false;
        items_.push_back(std::move(value));
        last_ = last_ || last;
        const bool wake = waiting_ && (items_.size() >= wake_at_ || last_);
        lock.unlock();
        if (wake) ready_.notify_one();
        return true;
    }
    // A value, or none once the lane is closed and drained.
    std::optional<T> recv() {
        std::unique_lock lock(mutex_);
        if (items_.empty()) {
            waiting_ = true;
            ready_.wait(lock, [&] { return closed_ || items_.size() >= wake_at_ || (last_ && !items_.empty()); });
            waiting_ = false;
        }
        if (items_.empty()) return std::nullopt;
        std::optional<T> v(std::move(items_.front()));
        items_.pop_front();
        return v;
    }
    // A value if one is there, without waiting.
    std::optional<T> try_recv() {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        std::optional<T> v(std::move(items_.front()));
        items_.pop_front();
        return v;
    }
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

private:
    const std::size_t wake_at_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> items_;
    bool waiting_ = false, last_ = false, closed_ = false;
};

// The parse (the builder, its arenas and `depth`) belongs to the worker thread when there is one,
// and the reading side (`reading`, `at`, `fault`, `ended`) to the thread calling `next`; they
// meet only in the two lanes. Items go over in batches, each with its own node arena: a batch
// comes back through `empty` once read, and its arena is rewound and filled again, so that no more
// than `ahead` batches are parsed ahead of the reader.
//
// Names are the exception: the builder interns them in one arena for the whole parse, which only
// the parse appends to, and items of later batches point to names made for earlier ones. That
// holds across threads because a name, once written, stays where it is: the arena's chunks are
// separate allocations that its growth moves only the owning pointers of, and it never frees or
// reuses one before it is destroyed (only a rewind lets a chunk be dropped or written again, and
// the names arena is never rewound). A name is written before the batch that first uses it is
// sent, and the channel's lock orders the write before the reader's loads.
//
// Two threads that keep landing on one processor (the process may run on others, but they are
// busy) only take turns, and pay for every hand-over. The reader notes where each batch was
// finished; after `together_limit` batches in a row finished on the processor it takes them up
// on, it asks the parse to come back: the parse sends an empty batch saying so and ends, and the
// reader, having read every batch before it, joins it and parses on itself.
// The time of that clock, in nanoseconds.
inline std::int64_t clock_ns(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct BlockStream::State {
    using Kind = Item::Kind;
    struct Batch {
        Arena nodes;
        std::vector<Item> items;
        std::optional<XmlError> fault;  // met after the items
        // Text the reader gave back while it read the batch, given back by the parse.
        std::vector<std::pair<std::size_t, std::size_t>> forget;
        int processor = -1;  // where the parse finished it
        // How long filling it took, and how much of that the parse's thread ran (0: not timed).
        std::int64_t fill_ns = 0, ran_ns = 0;
        bool came_back = false;  // the parse's last: it goes on on the reader's thread
    };
    using BatchPtr = std::unique_ptr<Batch>;

    Options options;
    Source source;  // until the builder is made
    std::string transcoded;
    Arena names, nodes;
    std::optional<TreeBuilder> builder;
    TextRules rules;
    std::size_t text_failures = 0, skip_text = 0;  // children in a row not given as text, and to pass
    // The start tag (Reader::tag_id) and name of the last child given as text, and its depth.
    std::uint64_t text_child_tag = 0;
    std::string_view text_child_name;
    std::size_t text_child_depth = 0;
    std::string_view text;
    std::size_t depth = 0;  // entered elements open

    std::optional<XmlError> fault;
    bool ended = false;
    // Parsed batches to the reader, and read ones back. The reader waits for two (or the last),
    // the parse for room for half of them: with both waiting, every batch would lie in one of
    // the lanes, more than either waits for, so they never wait on each other.
    std::size_t batches = std::max<std::size_t>(options.ahead, 1);
    Lane<BatchPtr> parsed{std::min<std::size_t>(batches, 2)}, empty{batches / 2};
    BatchPtr reading;
    std::vector<std::pair<std::size_t, std::size_t>> forget_early;  // before the first batch came
    std::size_t at = 0;
    std::size_t together = 0;  // batches in a row taken up where they were finished
    std::size_t starved = 0;   // sizeable batches in a row filled while the parse mostly waited to run
    std::atomic<bool> come_back{false};
    std::mutex placed;  // held while the parse's thread is sent to its first processor
    std::jthread worker;

    State(Source s, std::size_t size, Options o) : options(std::move(o)), source(std::move(s)) {
        using enum Options::Threading;
        const bool threaded = options.threading == always || (options.threading == automatic &&
                                                              size >= options.threaded_from && usable_processors() > 1);
        if (!threaded) return;
        for (std::size_t i = 0; i < batches; ++i) empty.send(std::make_unique<Batch>());
        // The system puts a new thread on the processor whose load has been least of late, which
        // on a busy or virtual machine is mostly the one its maker runs on: the parse would then
        // take turns with the reader while another processor may be free, start late, and soon
        // come back to the reader's thread (see `together_limit`). It is sent to start on another
        // of the processors the process may run on, and may go to any of them once it runs.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        const int maker = sched_getcpu();
        const bool elsewhere = maker >= 0 && sched_getaffinity(0, sizeof allowed, &allowed) == 0 &&
                               CPU_ISSET(maker, &allowed) && CPU_COUNT(&allowed) > 1;
        std::unique_lock placing(placed);
        worker = std::jthread([this, allowed, elsewhere](std::stop_token stop) {
            // A parse that fails on its thread ends the stream: the reader gets a fault.
            base::thread_entry(
                "xml parse",
                [&] {
                    if (elsewhere) {
                        // Once it has been sent off (it may have begun before).
                        { std::lock_guard wait(placed); }
                        sched_setaffinity(0, sizeof allowed, &allowed);
                    }
                    run(stop);
                },
                [&]() noexcept { parsed.close(); });
        });
        if (elsewhere) {
            cpu_set_t others = allowed;
            CPU_CLR(maker, &others);
            pthread_setaffinity_np(worker.native_handle(), sizeof others, &others);
        }
    }
    ~State() {
        // A parse waiting for room, or parsing on, stops at the next item.
        parsed.close();
        empty.close();
        if (worker.joinable()) {
            worker.request_stop();
            worker.join();
        }
    }

    // The text from the source, and the builder over it: on the parse's thread, before its
    // first item.
    XmlResult<void> open() {
        const std::string_view bytes = QW_TRY(std::exchange(source, nullptr)());
        builder.emplace(bytes, options.extra, names, nodes, transcoded);
        if (!options.as_text.empty()) {
            rules.names = options.text_names;
            rules.any_below = options.text_any_below;
            rules.refused = options.text_refused;
            for (const auto& [prefix, uri] : names::body_namespaces) rules.prefixes.push_back(prefix);
            for (const auto& [prefix, uri] : options.extra) rules.prefixes.push_back(prefix);
            builder->set_text_rules(&rules);
        }
        // The reader keeps nothing of a child once read: each is held to the limit of one.
        builder->count_each_child(kMaxChildElements);
        text = builder->text();
        return {};
    }

    // The parse's next item.
    XmlResult<Item> step() {
        if (!builder) QW_TRY(open());
        TreeBuilder& builder = *this->builder;
        // A child that begins as the last one given as text did is mostly given so again: read
        // at once, without the steps below.
        if (text_child_tag && skip_text == 0 && depth == text_child_depth) {
            if (const Elem* t = builder.start_as_text(text_child_tag, text_child_name)) {
                text_failures = 0;
                return text_item(t);
            }
        }
        const Elem* e = QW_TRY(builder.start());
        const std::size_t level = depth;
        if (!e) {
            if (depth == 0) return Item{Kind::done, nullptr, builder.read_so_far().size()};
            --depth;
            return Item{Kind::end, nullptr, builder.read_so_far().size()};
        }
        if (level == 0 || (level - 1 < options.enter.size() &&
                           std::find(options.enter[level - 1].begin(), options.enter[level - 1].end(), e->name) !=
                               options.enter[level - 1].end())) {
            builder.enter();
            ++depth;
            // The builder keeps its own copy only until the next call.
            return Item{Kind::start, nodes.make(*e), builder.read_so_far().size()};
        }
        if (as_text(e->name)) {
            // A document whose children mostly break the rules is not read twice over: after each
            // child in a row that did, the next few are built whole at once (twice as many each
            // time, up to 16).
            if (skip_text > 0) {
                --skip_text;
            } else if (const Elem* t = builder.finish_as_text()) {
                text_failures = 0;
                text_child_tag = builder.last_child_tag();
                text_child_name = e->name;
                text_child_depth = level;
                return text_item(t);
            } else {
                skip_text = (std::size_t(1) << std::min<std::size_t>(text_failures, 4)) - 1;
                ++text_failures;
            }
        }
        const Elem* whole = QW_TRY(builder.finish());
        return Item{Kind::whole, whole, builder.read_so_far().size()};
    }

    // A child given as its text alone, with what the reader's digest made of it.
    [[gnu::always_inline]] Item text_item(const Elem* t) {
        Item item{Kind::text, t, builder->read_so_far().size()};
        if (options.digest) {
            BlockStreamRoom room(nodes);
            item.digest = options.digest(*t, room);
        }
        return item;
    }

    // Whether children of that name may be given as their text alone.
    [[gnu::always_inline]] bool as_text(std::string_view name) const {
        for (const std::string& n : options.as_text)
            if (same_name(n, name)) return true;
        return false;
    }

    // The worker: batches filled until the document ends or fails, or the stream goes. A batch
    // ends after about `batch_bytes` of text, and after an entered element's start, so that the
    // reader learns of it early.
    void run(std::stop_token stop) {
        bool last = false;
        while (!last) {
            std::optional<BatchPtr> got = empty.recv();
            if (!got) return;
            BatchPtr b = std::move(*got);
            if (options.forget)
                for (const auto& [from, to] : b->forget) options.forget(from, to);
            b->forget.clear();
            b->nodes.rewind({});
            b->items.clear();
            b->fault.reset();
            if (come_back.load(std::memory_order_relaxed)) {
                // The builder is left where it is for the reader's thread, which joins this one
                // before it touches it.
                b->came_back = true;
                parsed.send(std::move(b), true);
                return;
            }
            nodes.swap(b->nodes);
            const std::size_t from = builder ? builder->read_so_far().size() : 0;
            const bool timed = options.starved_limit != 0;
            const std::int64_t filling = timed ? clock_ns(CLOCK_MONOTONIC) : 0;
            const std::int64_t running = timed ? clock_ns(CLOCK_THREAD_CPUTIME_ID) : 0;
            while (true) {
                if (stop.stop_requested()) return;
                auto item = step();
                if (!item) {
                    b->fault = std::move(item.error());
                    last = true;
                    break;
                }
                b->items.push_back(*item);
                if (item->kind == Kind::done) {
                    last = true;
                    break;
                }
                if (item->kind == Kind::start || item->read_to - from >= options.batch_bytes) break;
            }
            nodes.swap(b->nodes);
            b->processor = sched_getcpu();
            if (timed) {
                b->fill_ns = clock_ns(CLOCK_MONOTONIC) - filling;
                b->ran_ns = clock_ns(CLOCK_THREAD_CPUTIME_ID) - running;
            }
            if (!parsed.send(std::move(b), last)) return;
        }
    }

    XmlResult<Item> next() {
        if (fault) return std::unexpected(*fault);
        if (ended) return Item{Kind::done, nullptr, text.size()};
        if (!worker.joinable()) {
            // What was given before is no longer needed.
            nodes.rewind({});
            return took(step());
        }
        while (true) {
            if (reading && at < reading->items.size()) return took(reading->items[at++]);
            if (reading && reading->fault) return took(std::unexpected(*reading->fault));
            // A batch read goes back at once, waking a parse that waits for room.
            if (reading) empty.send(std::move(reading));
            std::optional<BatchPtr> got = parsed.recv();
            // The parse gives its last batch with the document's end or a fault, and stops
            // before that only when the stream goes.
            if (!got) return took(std::unexpected(XmlError::malformed("the parse stopped")));
            reading = std::move(*got);
            reading->forget = std::exchange(forget_early, {});
            at = 0;
            if (reading->came_back) {
                take_back();
                return next();
            }
            if (options.together_limit && reading->processor >= 0 && reading->processor == sched_getcpu()) {
                if (++together >= options.together_limit) come_back.store(true, std::memory_order_relaxed);
            } else {
                together = 0;
            }
            // Only batches of a tenth of a millisecond or more say how the parse's thread fares.
            if (options.starved_limit && reading->fill_ns >= 100'000) {
                if (reading->ran_ns * 10 < reading->fill_ns * 6) {
                    if (++starved >= options.starved_limit) come_back.store(true, std::memory_order_relaxed);
                } else {
                    starved = 0;
                }
            }
        }
    }

    // The parse has ended its thread, leaving the builder for this one: what the batches still
    // going back were to give back is given back here, in the order asked, and the batches go.
    void take_back() {
        worker.join();
        while (auto b = empty.try_recv())
            if (options.forget)
                for (const auto& [from, to] : (*b)->forget) options.forget(from, to);
        if (options.forget)
            for (const auto& [from, to] : reading->forget) options.forget(from, to);
        reading.reset();
    }

    XmlResult<Item> took(XmlResult<Item> r) {
        if (!r)
            fault = r.error();
        else if (r->kind == Kind::done)
            ended = true;
        return r;
    }
};

BlockStream::BlockStream(std::string_view bytes, Options options)
    : BlockStream([bytes]() -> XmlResult<std::string_view> { return bytes; }, bytes.size(), std::move(options)) {}
BlockStream::BlockStream(Source source, std::size_t size, Options options)
    : state_(std::make_unique<State>(std::move(source), size, std::move(options))) {}
BlockStream::~BlockStream() = default;

XmlResult<BlockStream::Item> BlockStream::next() { return state_->next(); }

XmlResult<void> BlockStream::skip() {
    for (std::size_t open = 1; open > 0;) {
        const Item item = QW_TRY(next());
        if (item.kind == Item::Kind::start)
            ++open;
        else if (item.kind == Item::Kind::end)
            --open;
        else if (item.kind == Item::Kind::done)
            break;
    }
    return {};
}

void BlockStream::forget(std::size_t from, std::size_t to) {
    State& s = *state_;
    if (!s.options.forget) return;
    if (!s.worker.joinable()) return s.options.forget(from, to);
    (s.reading ? s.reading->forget : s.forget_early).emplace_back(from, to);
}

std::string_view BlockStream::text() const { return state_->text; }

XmlResult<Tree> BlockStream::tree_of(std::string_view text) const {
    // Every name in it stands as written, with one of these prefixes: declared around it, they
    // name what they named where it stood.
    // Only the prefixes the text may use: each name of letters and digits before a colon.
    std::vector<std::string_view> used;
    for (std::size_t at = text.find(':'); at != std::string_view::npos; at = text.find(':', at + 1)) {
        std::size_t from = at;
        while (from > 0 && std::isalnum(static_cast<unsigned char>(text[from - 1]))) --from;
        const std::string_view prefix = text.substr(from, at - from);
        if (!prefix.empty() && std::find(used.begin(), used.end(), prefix) == used.end()) used.push_back(prefix);
    }
    std::string wrapped = "<t";
    auto declare = [&](std::string_view prefix, std::string_view uri) {
        if (std::find(used.begin(), used.end(), prefix) != used.end())
            wrapped.append(" xmlns:").append(prefix).append("=\"").append(uri).append("\"");
    };
    for (const auto& [prefix, uri] : names::body_namespaces) declare(prefix, uri);
    for (const auto& [prefix, uri] : state_->options.extra) declare(prefix, uri);
    wrapped.append(">").append(text).append("</t>");
    const Tree whole = QW_TRY(TreeBuilder::parse(wrapped, state_->options.extra, kMaxChildElements + 1));
    const Elem* element = nullptr;
    for (const Elem* c : whole.elements()) element = element ? element : c;
    if (!element) return std::unexpected(XmlError::malformed("no element"));
    return Tree::of(*element);
}
bool BlockStream::threaded() const { return state_->worker.joinable(); }

void* BlockStreamRoom::alloc(std::size_t n, std::size_t align) { return arena_.alloc(n, align); }

XmlResult<El> parse_ns(std::string_view bytes, const Bindings& extra) {
    Tree t = QW_TRY(Tree::parse(bytes, extra));
    return t.to_el();
}

// ---- accessors ----------------------------------------------------------------------------

namespace {

template <class E>
[[gnu::always_inline]] inline std::optional<std::string_view> attr_of(const E& e, std::string_view n) {
    // The first of the whole name wins, else the first whose whole name is what follows the
    // name's last colon.
    for (const auto& [k, v] : e.attrs)
        if (same_name(k, n)) return std::string_view(v);
    const std::size_t colon = n.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view local(n.data() + colon + 1, n.size() - colon - 1);
    for (const auto& [k, v] : e.attrs)
        if (same_name(k, local)) return std::string_view(v);
    return std::nullopt;
}

template <class E>
std::string text_of(const E& e) {
    std::string out;
    for (const auto& n : e.nodes)
        if (const auto* t = n.text()) out += *t;
    return out;
}

template <class E>
[[gnu::always_inline]] inline const E* child_of(const E& e, std::string_view n) {
    for (const auto& node : e.nodes)
        if (const E* c = node.el(); c && same_name(c->name, n)) return c;
    return nullptr;
}

template <class E>
std::vector<const E*> children_of(const E& e, std::string_view n) {
    std::vector<const E*> out;
    for (const auto& node : e.nodes)
        if (const E* c = node.el(); c && same_name(c->name, n)) out.push_back(c);
    return out;
}

template <class E>
std::vector<const E*> els_of(const E& e) {
    std::vector<const E*> out;
    for (const auto& node : e.nodes)
        if (const E* c = node.el()) out.push_back(c);
    return out;
}

std::string_view local_of(std::string_view name) {
    std::size_t c = name.rfind(':');
    return c == std::string_view::npos ? name : name.substr(c + 1);
}

}  // namespace

bool operator==(const El& a, const El& b) { return a.name == b.name && a.attrs == b.attrs && a.nodes == b.nodes; }

void push_text(El& el, std::string_view text) {
    if (!el.nodes.empty()) {
        if (auto* s = std::get_if<std::string>(&el.nodes.back().value)) {
            s->append(text);
            return;
        }
    }
    el.nodes.emplace_back(std::string(text));
}

std::optional<std::string_view> El::attr(std::string_view n) const { return attr_of(*this, n); }
std::string El::text() const { return text_of(*this); }
std::string El::deep_text() const {
    std::string out;
    deep_text_into(*this, out, 0);
    return out;
}
const El* El::child(std::string_view n) const { return child_of(*this, n); }
std::optional<std::string_view> El::child_val(std::string_view n) const {
    const El* c = child(n);
    return c ? c->attr("w:val") : std::nullopt;
}
std::vector<const El*> El::children(std::string_view n) const { return children_of(*this, n); }
std::vector<const El*> El::els() const { return els_of(*this); }
const El* El::find(std::string_view n) const { return find_in(*this, n, 1); }
std::string_view El::local() const { return local_of(name); }

std::optional<std::string_view> Elem::attr(std::string_view n) const { return attr_of(*this, n); }
std::string Elem::text() const { return text_of(*this); }
std::string Elem::deep_text() const {
    std::string out;
    deep_text_into(*this, out, 0);
    return out;
}
std::optional<std::string_view> Elem::child_val(std::string_view n) const {
    const Elem* c = child(n);
    return c ? c->attr("w:val") : std::nullopt;
}
std::vector<const Elem*> Elem::children(std::string_view n) const {
    std::vector<const Elem*> out;
    for (const Item& item : nodes)
        if (item.element && same_name(item.chars, n)) out.push_back(item.element);
    return out;
}
std::vector<const Elem*> Elem::els() const { return els_of(*this); }
const Elem* Elem::find(std::string_view n) const { return find_in(*this, n, 1); }
std::string_view Elem::local() const { return local_of(name); }

}  // namespace quirewell::xml
