#include "xml/reader.hpp"

#include <atomic>

#include <algorithm>
#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/core.h>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "xml/names.hpp"

namespace quirewell::xml {

namespace {

// Scanning a block of 16 bytes at a time where that many remain: a bit per byte of the block
// that is one of the bytes looked for, lowest bit first.
#if defined(__SSE2__)
inline __m128i block(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i bytes_eq(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
inline unsigned bits(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }
#endif

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// What a line end written with a carriage return stands for: a reference to a line feed.
constexpr std::string_view kLineFeedRef = "#10";
// The bytes at which a run of character data stops: markup, a reference, or a carriage return.
inline bool data_stop(char c) { return c == '<' || c == '&' || c == '\r'; }
#if defined(__SSE2__)
inline __m128i data_stops(__m128i v) {
    return _mm_or_si128(_mm_or_si128(bytes_eq(v, '<'), bytes_eq(v, '&')), bytes_eq(v, '\r'));
}
#endif

// Byte classes for scanning tags.
enum : unsigned char { kSpace = 1, kQuote = 2, kGt = 4, kEq = 8, kBadInName = 16 };
constexpr auto kClass = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned char c : {' ', '\t', '\n', '\r'}) t[c] |= kSpace;
    for (unsigned char c : {'"', '\''}) t[c] |= kQuote | kBadInName;
    for (unsigned char c : {'<', '/'}) t[c] |= kBadInName;
    t['>'] |= kGt | kBadInName;
    t['='] |= kEq;
    return t;
}();
inline unsigned char cls(char c) { return kClass[static_cast<unsigned char>(c)]; }

std::size_t find(std::string_view s, std::string_view what, std::size_t from) {
    std::size_t at = s.find(what, from);
    return at;
}

// Length of the longest valid prefix of the sequence at `i` and whether it is complete.
// Returns {len, ok}: ok with len 1..4 for a valid character; otherwise len is how many bytes
// form the invalid start (at least 1) and `incomplete` tells an unexpected end.
struct Step {
    std::size_t len;
    bool ok;
    bool incomplete;
};

Step utf8_step(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return {1, true, false};
    std::size_t width;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        width = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        width = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        width = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return {1, false, false};
    }
    for (std::size_t k = 1; k < width; ++k) {
        if (i + k >= s.size()) return {k, false, true};
        unsigned char d = b(i + k);
        unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (d < l || d > h) return {k, false, false};
    }
    return {width, true, false};
}

}  // namespace

namespace {

// Whether every byte is ASCII: such text is valid UTF-8 as it stands.
bool all_ascii(std::string_view bytes) {
    unsigned char any = 0;
    for (char c : bytes) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

}  // namespace

namespace {

// Whether the bytes are valid UTF-8: blocks of ASCII and two-byte sequences (Latin, Greek,
// Cyrillic, Hebrew, Arabic letters) sixteen bytes at a time, then ASCII eight bytes at a time and
// two-byte sequences at once, the rest a sequence at a time.
bool valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    // As signed bytes, continuation bytes (0x80-0xBF) are below -64 and the leads of two-byte
    // sequences (0xC2-0xDF) between -63 and -32. A block is valid when all its bytes of 0x80 and
    // above are those, each lead followed by a continuation and each continuation preceded by a
    // lead (a lead at its end by the next block's first byte).
    unsigned pending = 0;  // the last block ended with a lead
    while (n - i >= 16) {
        const __m128i v = block(bytes.data() + i);
        const unsigned high = bits(v);
        if ((high | pending) == 0) {
            i += 16;
            continue;
        }
        const unsigned cont = bits(_mm_cmplt_epi8(v, _mm_set1_epi8(-64)));
        const unsigned lead =
            bits(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-63)), _mm_cmplt_epi8(v, _mm_set1_epi8(-32))));
        if ((cont | lead) != high || (((lead << 1) | pending) & 0xFFFF) != cont) break;
        pending = lead >> 15;
        i += 16;
    }
    // What follows begins at the pending lead.
    i -= pending;
#endif
    while (i < n) {
        if (n - i >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if ((w & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (i + 1 >= n || (p[i + 1] & 0xC0) != 0x80) return false;
            i += 2;
        } else {
            const Step st = utf8_step(bytes, i);
            if (!st.ok) return false;
            i += st.len;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> utf8_fault(std::string_view bytes) {
    if (valid_utf8(bytes)) return std::nullopt;
    for (std::size_t i = 0; i < bytes.size();) {
        Step st = utf8_step(bytes, i);
        if (st.ok) {
            i += st.len;
            continue;
        }
        if (st.incomplete) return fmt::format("incomplete utf-8 byte sequence from index {}", i);
        return fmt::format("invalid utf-8 sequence of {} bytes from index {}", st.len, i);
    }
    return std::nullopt;
}

std::string utf8_lossy(std::string_view bytes) {
    if (all_ascii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        Step st = utf8_step(bytes, i);
        if (st.ok) {
            out.append(bytes.substr(i, st.len));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        i += st.len;
    }
    return out;
}

std::optional<char32_t> char_ref(std::string_view name) {
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    std::string_view digits = name.substr(1);
    int radix = 10;
    if (digits[0] == 'x') {
        radix = 16;
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : digits) {
        const int d = radix == 16 ? base::hex_digit(c) : base::is_ascii_digit(c) ? c - '0' : -1;
        if (d < 0) return std::nullopt;
        v = v * radix + d;
        if (v > 0x10FFFF) return std::nullopt;
    }
    if (v == 0 || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(v);
}

namespace {
std::atomic<std::uint64_t> entity_refs_left_out{0};
std::atomic<std::uint64_t> texts_unread{0};
}  // namespace

void note_entity_left_out() { entity_refs_left_out.fetch_add(1, std::memory_order_relaxed); }
std::uint64_t entities_left_out() { return entity_refs_left_out.load(std::memory_order_relaxed); }
void note_text_left_unread() { texts_unread.fetch_add(1, std::memory_order_relaxed); }
std::uint64_t texts_left_unread() { return texts_unread.load(std::memory_order_relaxed); }

std::optional<char> predefined_entity(std::string_view name) {
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "amp") return '&';
    if (name == "apos") return '\'';
    if (name == "quot") return '"';
    return std::nullopt;
}

std::optional<std::string> normalize_attr_value(std::string_view raw) {
    // Most values are plain ASCII without line ends, tabs or references: they stand as written.
    bool plain = true, ascii = true;
    for (char ch : raw) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80)
            ascii = false;
        else if (c == '\r' || c == '\n' || c == '\t' || c == '&')
            plain = false;
    }
    if (plain) {
        if (!ascii && utf8_fault(raw)) return std::nullopt;
        return std::string(raw);
    }
    if (utf8_fault(raw)) return std::nullopt;
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            out.push_back(' ');
        } else if (c == '\n' || c == '\t') {
            out.push_back(' ');
        } else if (c == '&') {
            std::size_t semi = raw.find(';', i + 1);
            if (semi == std::string_view::npos) return std::nullopt;
            std::string_view name = raw.substr(i + 1, semi - i - 1);
            if (auto e = predefined_entity(name)) {
                out.push_back(*e);
            } else if (auto cp = char_ref(name)) {
                base::utf8::append(out, *cp);
            } else {
                return std::nullopt;
            }
            i = semi;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<std::string_view> Reader::lookup(std::string_view prefix, bool use_default) const {
    if (prefix == "xml") return names::ns_xml;
    if (prefix.empty() && !use_default) return std::nullopt;
    for (std::size_t i = bindings_.size(); i-- > 0;) {
        if (bindings_[i].prefix == prefix) {
            if (bindings_[i].uri.empty()) return std::nullopt;  // default namespace undone
            return std::string_view(bindings_[i].uri);
        }
    }
    return std::nullopt;
}

Resolved Reader::resolve_prefix(std::string_view prefix) const {
    if (prefix.empty()) return {NsState::Unbound, {}};
    if (auto uri = lookup(prefix, false)) return {NsState::Bound, *uri};
    return {NsState::Unknown, {}};
}

Resolved Reader::element_ns() const {
    std::size_t colon = tag_name_.find(':');
    if (colon == std::string_view::npos) {
        auto uri = lookup({}, true);
        return uri ? Resolved{NsState::Bound, *uri} : Resolved{NsState::Unbound, {}};
    }
    Resolved ns = resolve_prefix(tag_name_.substr(0, colon));
    if (ns.state == NsState::Unbound) ns.state = NsState::Unknown;  // ":a"
    return ns;
}

// Pushes the namespace declarations among attrs_; a fault description for an invalid one.
std::optional<std::string> Reader::declare() {
    for (const RawAttr& a : attrs_) {
        std::string_view prefix;
        if (a.name == "xmlns") {
            prefix = {};
        } else if (a.name.starts_with("xmlns:")) {
            prefix = a.name.substr(6);
        } else {
            continue;
        }
        auto value = normalize_attr_value(a.value);
        std::string uri = value ? std::move(*value) : utf8_lossy(a.value);
        if (prefix == "xmlns")
            return std::string("invalid namespace declaration: the prefix `xmlns` cannot be declared");
        if (prefix == "xml") {
            if (uri != names::ns_xml)
                return fmt::format("invalid namespace declaration: the prefix `xml` cannot be bound to `{}`", uri);
            continue;
        }
        if (uri == names::ns_xml || uri == names::ns_xmlns)
            return fmt::format("invalid namespace declaration: `{}` cannot be bound to a prefix", uri);
        if (!prefix.empty() && uri.empty())
            return fmt::format("invalid namespace declaration: the prefix `{}` cannot be bound to an empty namespace",
                               prefix);
        bindings_.push_back({prefix, std::move(uri)});
    }
    return std::nullopt;
}

namespace {

// The first byte at or after `p` that ends a name: white space, a quote, "<", "/" or ">", and
// also "=" for an attribute's name; `end` when none does. Names are short: a byte at a time
// costs less than a block.
template <bool kAttrName>
[[gnu::always_inline]] inline const char* name_end(const char* p, const char* end) {
    constexpr unsigned char stop = kSpace | kBadInName | (kAttrName ? kEq : 0);
    while (p < end && !(cls(*p) & stop)) ++p;
    return p;
}

// Whether an attribute value's byte keeps it from standing as written: not ASCII, a reference,
// a tab or a line end.
constexpr auto kNotPlain = [] {
    std::array<bool, 256> t{};
    for (int c = 0x80; c < 0x100; ++c) t[c] = true;
    for (unsigned char c : {'&', '\t', '\n', '\r'}) t[c] = true;
    return t;
}();

// The quote `q` that closes a value beginning at `p`, or null; `plain` is cleared when a byte
// before it keeps the value from standing as written (and, a block at a time, for any other
// control character too: what such a value holds is then looked at again).
[[gnu::always_inline]] inline const char* value_end(const char* p, const char* end, char q, bool& plain) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = block(p);
        const unsigned quotes = bits(bytes_eq(v, q));
        // As signed bytes, those of 0x80 and above are negative: below a space with the controls.
        const unsigned not_plain = bits(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(' ')), bytes_eq(v, '&')));
        if (quotes) {
            const unsigned before = (quotes & (0u - quotes)) - 1;
            if (not_plain & before) plain = false;
            return p + __builtin_ctz(quotes);
        }
        if (not_plain) plain = false;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == q) return p;
        if (kNotPlain[static_cast<unsigned char>(*p)]) plain = false;
    }
    return nullptr;
}

// The first ">" at or after `p`, or null. Tags are mostly short: two blocks at a time.
[[gnu::always_inline]] inline const char* find_gt(const char* p, const char* end) {
#if defined(__SSE2__)
    while (end - p >= 32) {
        const unsigned b = bits(bytes_eq(block(p), '>')) | bits(bytes_eq(block(p + 16), '>')) << 16;
        if (b) return p + static_cast<unsigned>(__builtin_ctz(b));
        p += 32;
    }
    if (end - p >= 16) {
        if (const unsigned b = bits(bytes_eq(block(p), '>'))) return p + static_cast<unsigned>(__builtin_ctz(b));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (*p == '>') return p;
    return nullptr;
}

// Where character data from `p` ends: its first "<", "&" or carriage return (a line end, passed
// on as a line feed), or `end`.
[[gnu::always_inline]] inline const char* data_end(const char* p, const char* end) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = block(p);
        if (const unsigned b = bits(data_stops(v))) return p + static_cast<unsigned>(__builtin_ctz(b));
        p += 16;
    }
#endif
    while (p < end && !data_stop(*p)) ++p;
    return p;
}

template <class T>
[[gnu::always_inline]] inline T load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether the `n` bytes (at least four) at `a` and `b` are the same: a few wide loads, the last
// ones overlapping.
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, std::size_t n) {
    if (n >= 16) {
#if defined(__SSE2__)
        for (std::size_t i = 0; i + 16 < n; i += 16)
            if (bits(_mm_cmpeq_epi8(block(a + i), block(b + i))) != 0xFFFF) return false;
        return bits(_mm_cmpeq_epi8(block(a + n - 16), block(b + n - 16))) == 0xFFFF;
#else
        return std::memcmp(a, b, n) == 0;
#endif
    }
    if (n >= 8)
        return load<std::uint64_t>(a) == load<std::uint64_t>(b) &&
               load<std::uint64_t>(a + n - 8) == load<std::uint64_t>(b + n - 8);
    return load<std::uint32_t>(a) == load<std::uint32_t>(b) &&
           load<std::uint32_t>(a + n - 4) == load<std::uint32_t>(b + n - 4);
}

}  // namespace

void Reader::AttrList::grow(std::size_t n) {
    const std::size_t room = std::max<std::size_t>({8, n, room_ * 2});
    auto items = std::make_unique<RawAttr[]>(room);
    std::copy(items_.get(), items_.get() + n_, items.get());
    items_ = std::move(items);
    room_ = room;
}

Reader::Reader(std::string_view text) : text_(text) {
    if (text.size() >= 4096) {
        known_names_ = std::make_unique<std::array<NameSet, kNameSets>>();
        known_tags_ = std::make_unique<std::array<KnownTag, kTags>>();
    }
}

XmlResult<Event> Reader::next() {
    if (!step()) return std::unexpected(std::move(fault_));
    return event_;
}

bool Reader::fail(std::string detail) {
    flags_ |= kDone;
    fault_ = XmlError::malformed(std::move(detail));
    return false;
}

// Not declared inline, so that it is also there to call from units compiled on their own; GCC
// warns that it then might not be inlined, but it is wherever this definition is seen.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
[[gnu::always_inline]] bool Reader::step_here() {
    if (flags_) [[unlikely]] {
        if (flags_ & kDone) return eof();
        close_scope();
        flags_ &= ~kPopPending;
    }
    if (pos_ >= text_.size()) {
        flags_ |= kDone;
        return eof();
    }
    char c = text_[pos_];
    if (c == '<') {
        // Tags are nearly every event: they skip the tests for the other kinds of markup.
        char second = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        return second == '/' ? end_tag(pos_) : second == '!' || second == '?' ? markup() : tag(pos_);
    }
    std::size_t begin = pos_;
    if (c == '\r') [[unlikely]] {
        // A line end in character data is passed on as one line feed, whether it is written CR LF
        // or CR alone: as a reference to it, which every reader of references already turns into
        // its character. XML 1.0 (section 2.11, end-of-line handling) requires this of every
        // parser, CDATA sections included; keeping the carriage return would give a document
        // written with Windows line ends a stray character at each line end of its text. A
        // carriage return written as a character reference stays one.
        pos_ += pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n' ? 2 : 1;
        return set(EventKind::Ref, begin, pos_, kLineFeedRef);
    }
    if (c == '&') {
        std::size_t i = pos_ + 1;
        while (i < text_.size() && text_[i] != ';' && text_[i] != '<') ++i;
        if (i >= text_.size() || text_[i] != ';')
            return fail(fmt::format("unclosed reference at byte {}: `&` without a closing `;`", begin));
        pos_ = i + 1;
        return set(EventKind::Ref, begin, pos_, span(begin + 1, i));
    }
    std::size_t i = pos_;
#if defined(__SSE2__)
    while (text_.size() - i >= 16) {
        const __m128i v = block(text_.data() + i);
        if (const unsigned b = bits(data_stops(v))) {
            pos_ = i + __builtin_ctz(b);
            return set(EventKind::Text, begin, pos_, span(begin, pos_));
        }
        i += 16;
    }
#endif
    while (i < text_.size() && !data_stop(text_[i])) ++i;
    pos_ = i;
    return set(EventKind::Text, begin, i, span(begin, i));
}

[[gnu::always_inline]] bool Reader::leaf_text(std::string_view& text, std::size_t& end) {
    const char* const data = text_.data();
    const char* const stop = data + text_.size();
    const char* const from = data + pos_;
    // Mostly another tag follows at once.
    if (stop - from >= 2 && from[0] == '<' && from[1] != '/') return false;
    const char* const lt = data_end(from, stop);
    if (stop - lt < 2 || *lt != '<' || lt[1] != '/') return false;
    const char* gt = find_gt(lt + 2, stop);
    if (!gt) return false;
    text = span(pos_, std::size_t(lt - data));
    close_scope();
    pos_ = std::size_t(gt - data) + 1;
    end = pos_;
    return true;
}

#pragma GCC diagnostic pop

bool Reader::step() { return step_here(); }

bool Reader::step_known(std::uint64_t id) {
    if (flags_ || !known_tags_ || !id) return false;
    const KnownTag& k = (*known_tags_)[id & (kTags - 1)];
    // A known tag holds one ">", its last byte, and begins as no other markup does: where it
    // stands, `step` reads it and finds it known.
    if (k.id != id || text_.size() - pos_ < k.size) return false;
    const char* s = text_.data() + pos_;
    if (!same_bytes(k.bytes.data(), s, k.size)) return false;
    recalled_ = &k;
    recalled_at_ = s;
    tag_key_ = k.key;
    tag_id_ = k.id;
    declares_ = false;
    plain_values_ = k.plain;
    return open_tag(pos_, pos_ + k.size - 1, span(pos_ + 1, pos_ + 1 + k.name_size), k.empty);
}

bool Reader::markup() {
    std::size_t lt = pos_;
    if (lt + 1 < text_.size() && text_[lt + 1] == '/') return end_tag(lt);
    std::string_view rest = text_.substr(lt);
    auto closed = [&](std::string_view open, std::string_view close, EventKind kind, std::string_view what) {
        std::size_t at = find(text_, close, lt + open.size());
        if (at == std::string_view::npos) return fail(fmt::format("unclosed {} at byte {}", what, lt));
        pos_ = at + close.size();
        return set(kind, lt, pos_, text_.substr(lt + open.size(), at - lt - open.size()));
    };
    if (rest.starts_with("<!--")) return closed("<!--", "-->", EventKind::Comment, "comment");
    if (rest.starts_with("<![CDATA[")) return closed("<![CDATA[", "]]>", EventKind::CData, "CDATA section");
    if (rest.starts_with("<!")) {
        if (rest.size() >= 9) {
            std::string_view word = rest.substr(2, 7);
            bool doctype = true;
            for (std::size_t k = 0; k < 7; ++k)
                if ((word[k] & ~0x20) != "DOCTYPE"[k]) doctype = false;
            if (doctype) {
                int brackets = 0;
                char quote = 0;
                for (std::size_t i = lt + 9; i < text_.size(); ++i) {
                    char c = text_[i];
                    if (quote) {
                        if (c == quote) quote = 0;
                    } else if (c == '"' || c == '\'') {
                        quote = c;
                    } else if (c == '[') {
                        ++brackets;
                    } else if (c == ']') {
                        if (brackets > 0) --brackets;
                    } else if (c == '>' && brackets == 0) {
                        pos_ = i + 1;
                        return set(EventKind::DocType, lt, pos_, text_.substr(lt + 9, i - lt - 9));
                    }
                }
                return fail(fmt::format("unclosed document type declaration at byte {}", lt));
            }
        }
        if (rest.size() < 9 &&
            (std::string_view("<!DOCTYPE").starts_with(rest) || std::string_view("<![CDATA[").starts_with(rest) ||
             std::string_view("<!--").starts_with(rest)))
            return fail(fmt::format("unclosed markup at byte {}", lt));
        return fail(fmt::format("unknown markup after `<!` at byte {}", lt));
    }
    if (rest.starts_with("<?")) {
        if (!closed("<?", "?>", EventKind::PI, "processing instruction")) return false;
        const std::string_view content = event_.content;
        if (content.starts_with("xml") && (content.size() == 3 || is_space(content[3]))) event_.kind = EventKind::Decl;
        return true;
    }
    return tag(lt);
}

[[gnu::always_inline]] bool Reader::end_tag(std::size_t lt) {
    const char* gt = find_gt(text_.data() + lt + 2, text_.data() + text_.size());
    if (!gt) return fail(fmt::format("unclosed end tag at byte {}", lt));
    if (open_ == 0) return fail(fmt::format("end tag at byte {} while no element is open", lt));
    const char* name_at = text_.data() + lt + 2;
    std::string_view name(name_at, std::size_t(gt - name_at));
    while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
    close_scope();
    pos_ = std::size_t(gt - text_.data()) + 1;
    return set(EventKind::End, lt, pos_, name);
}

template <bool kAttrName>
[[gnu::always_inline]] inline const char* Reader::scan_name(NameSet* sets, const char* p, const char* end,
                                                            std::uint64_t& key) {
    constexpr unsigned char stop = kSpace | kBadInName | (kAttrName ? kEq : 0);
    key = 0;
    if (end - p <= 16 || !sets) return name_end<kAttrName>(p, end);
    std::uint64_t head, tail;
    std::memcpy(&head, p, 8);
    std::memcpy(&tail, p + 8, 8);
    const auto at = static_cast<std::uint32_t>((head * 0x9E3779B97F4A7C15u) >> 56);
    NameSet& set = sets[at];
    for (std::uint32_t w = 0; w < kNameWays; ++w) {
        const KnownName& k = set.ways[w];
        if ((((head ^ k.head) & k.head_mask) | ((tail ^ k.tail) & k.tail_mask)) == 0 && (cls(p[k.size]) & stop)) {
            key = k.key;
            return p + k.size;
        }
    }
    const char* e = name_end<kAttrName>(p, end);
    const auto n = static_cast<std::uint32_t>(e - p);
    // A name holding "=" ends earlier as an attribute's: only names alike for both are kept.
    if (n == 0 || n > 16 || (!kAttrName && std::memchr(p, '=', n))) return e;
    const std::uint32_t w = set.next++ % kNameWays;
    KnownName& k = set.ways[w];
    key = k.key = std::uint64_t(++stamps_) << 32 | (at * kNameWays + w + 1);
    auto mask = [](std::uint32_t bytes) {
        return bytes >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * bytes)) - 1;
    };
    k.size = n;
    k.head_mask = mask(n);
    k.tail_mask = n > 8 ? mask(n - 8) : 0;
    k.head = head & k.head_mask;
    k.tail = tail & k.tail_mask;
    return e;
}

// A tag in its regular form read in one walk: names free of quotes, angle brackets and slashes,
// each attribute name followed at once by "=" and a quoted value, and the tag closed by ">" or
// "/>". It gives what the general walk in `tag` would; for any other form it gives false, and
// `tag` reads the tag again that way.
[[gnu::always_inline]] bool Reader::plain_tag(std::size_t lt, std::size_t& gt, std::string_view& name, bool& empty) {
    const char* data = text_.data();
    const char* end = data + text_.size();
    const char* name_at = data + lt + 1;
    NameSet* const sets = known_names_ ? known_names_->data() : nullptr;
    const char* p = scan_name<false>(sets, name_at, end, tag_key_);
    if (p == name_at) return false;
    name = std::string_view(name_at, std::size_t(p - name_at));
    attrs_.clear();
    declares_ = false;
    plain_values_ = true;
    while (true) {
        // Mostly a single space stands before an attribute or the tag's end.
        if (p < end && *p == ' ') ++p;
        while (p < end && (cls(*p) & kSpace)) ++p;
        if (p >= end) return false;
        if (*p == '>' || (*p == '/' && p + 1 < end && p[1] == '>')) {
            empty = *p == '/';
            gt = std::size_t(p - data) + (empty ? 1 : 0);
            return true;
        }
        const char* ns = p;
        std::uint64_t key;
        p = scan_name<true>(sets, p, end, key);
        if (p == ns || end - p < 2) return false;
        // "=" and a quote, as one load.
        std::uint16_t eq_quote;
        std::memcpy(&eq_quote, p, 2);
        if (eq_quote != ('=' | '"' << 8) && eq_quote != ('=' | '\'' << 8)) return false;
        const std::string_view aname(ns, std::size_t(p - ns));
        const char q = p[1];
        p += 2;
        const char* close = value_end(p, end, q, plain_values_);
        if (!close) return false;
        attrs_.push_back({aname, std::string_view(p, std::size_t(close - p)), key});
        declares_ |= aname.size() >= 5 && aname[0] == 'x' && aname.starts_with("xmlns");
        p = close + 1;
    }
}

[[gnu::always_inline]] bool Reader::recall_tag(std::size_t lt, KnownTag*& slot, std::size_t& size) {
    const char* s = text_.data() + lt;
    const char* gt = find_gt(s + 1, text_.data() + text_.size());
    if (!gt) return false;
    size = std::size_t(gt - s) + 1;
    if (size < 4 || size > KnownTag::kBytes) return false;
    const bool wide = size >= 9;
    const std::uint64_t head = wide ? load<std::uint64_t>(s + 1) : load<std::uint32_t>(s);
    const std::uint64_t tail = wide ? load<std::uint64_t>(gt - 7) : load<std::uint32_t>(gt - 3);
    const std::uint64_t h = (head ^ (tail * 0xC2B2AE3D27D4EB4Fu) ^ size) * 0x9E3779B97F4A7C15u;
    KnownTag& k = (*known_tags_)[h >> (64 - kTagBits)];
    slot = &k;
    if (k.size != size || !same_bytes(k.bytes.data(), s, size)) return false;
    recalled_ = &k;
    recalled_at_ = s;
    tag_key_ = k.key;
    tag_id_ = k.id;
    declares_ = false;
    plain_values_ = k.plain;
    return true;
}

void Reader::recall_attrs() const {
    const KnownTag& k = *recalled_;
    const char* s = recalled_at_;
    RawAttr* out = attrs_.resize(k.attrs);
    for (std::uint32_t i = 0; i < k.attrs; ++i) {
        const KnownTag::Attr& a = k.attr[i];
        out[i] = {{s + a.name_at, a.name_size}, {s + a.value_at, a.value_size}, a.key};
    }
    recalled_ = nullptr;
}

[[gnu::always_inline]] bool Reader::tag(std::size_t lt) {
    recalled_ = nullptr;
    KnownTag* slot = nullptr;
    std::size_t size = 0;
    if (known_tags_ && recall_tag(lt, slot, size))
        return open_tag(lt, lt + size - 1, span(lt + 1, lt + 1 + slot->name_size), slot->empty);
    tag_id_ = 0;
    std::size_t plain_gt = 0;
    std::string_view plain_name;
    bool plain_empty = false;
    if (plain_tag(lt, plain_gt, plain_name, plain_empty)) {
        // Kept when its first ">" ends it.
        if (slot && plain_gt == lt + size - 1 && !declares_ && attrs_.size() <= KnownTag::kAttrs) {
            KnownTag& k = *slot;
            const char* s = text_.data() + lt;
            k.size = static_cast<std::uint32_t>(size);
            std::memcpy(k.bytes.data(), s, size);
            k.name_size = static_cast<std::uint8_t>(plain_name.size());
            k.attrs = static_cast<std::uint8_t>(attrs_.size());
            k.empty = plain_empty;
            k.plain = plain_values_;
            k.key = tag_key_;
            k.id = tag_id_ = ++tag_stamps_ << 16 | std::uint64_t(slot - known_tags_->data());
            for (std::size_t i = 0; i < attrs_.size(); ++i) {
                const RawAttr& a = attrs_[i];
                k.attr[i] = {a.key, static_cast<std::uint8_t>(a.name.data() - s),
                             static_cast<std::uint8_t>(a.name.size()), static_cast<std::uint8_t>(a.value.data() - s),
                             static_cast<std::uint8_t>(a.value.size())};
            }
        }
        return open_tag(lt, plain_gt, plain_name, plain_empty);
    }
    tag_key_ = 0;
    // Find the closing '>' outside quoted attribute values.
    std::size_t i = lt + 1;
    char quote = 0;
    std::size_t quote_at = 0;
    const char* data = text_.data();
    const std::size_t n = text_.size();
    while (i < n) {
        while (i < n && !(cls(data[i]) & (kGt | kQuote))) ++i;
        if (i >= n || data[i] == '>') break;
        quote = data[i];
        quote_at = i;
        const void* q = std::memchr(data + i + 1, quote, n - i - 1);
        if (!q) {
            i = n;
            break;
        }
        i = std::size_t(static_cast<const char*>(q) - data) + 1;
        quote = 0;
    }
    if (i >= n) {
        if (quote) return fail(fmt::format("unclosed attribute value at byte {}", quote_at));
        return fail(fmt::format("unclosed tag at byte {}", lt));
    }
    const std::size_t gt = i;
    // The tag's body between "<" and ">" (without a closing "/"), walked by pointer.
    const char* p = data + lt + 1;
    const char* e = data + gt;
    const bool empty = e > p && e[-1] == '/';
    if (empty) --e;

    const char* name_at = p;
    while (p < e && !(cls(*p) & kSpace) && *p != '/') ++p;
    const std::string_view name(name_at, std::size_t(p - name_at));
    if (name.empty()) return fail(fmt::format("tag without a name at byte {}", lt));

    // Attributes: malformed ones are skipped.
    attrs_.clear();
    declares_ = false;
    plain_values_ = false;
    auto skip_space = [&] {
        while (p < e && (cls(*p) & kSpace)) ++p;
    };
    while (p < e) {
        skip_space();
        if (p >= e) break;
        const char* ns = p;
        unsigned char seen = 0;
        for (unsigned char c; p < e && !((c = cls(*p)) & (kSpace | kEq)); ++p) seen |= c;
        const char* after_name = p;
        skip_space();
        if (p >= e || *p != '=') {
            // A name without a value: skip the name only.
            p = after_name > ns ? after_name : ns + 1;
            continue;
        }
        ++p;  // '='
        skip_space();
        if (p >= e) break;
        const char q = *p;
        if (q != '"' && q != '\'') {
            while (p < e && !(cls(*p) & kSpace)) ++p;
            continue;
        }
        const auto* close = static_cast<const char*>(std::memchr(p + 1, q, std::size_t(e - p - 1)));
        if (!close) break;  // cannot happen: quotes balance in the tag
        const std::string_view value(p + 1, std::size_t(close - p - 1));
        p = close + 1;
        if (!(seen & kBadInName) && after_name > ns) {
            const std::string_view aname(ns, std::size_t(after_name - ns));
            attrs_.push_back({aname, value});
            declares_ |= aname.size() >= 5 && aname[0] == 'x' && aname.starts_with("xmlns");
        }
    }

    return open_tag(lt, gt, name, empty);
}

[[gnu::always_inline]] bool Reader::open_tag(std::size_t lt, std::size_t gt, std::string_view name, bool empty) {
    if (declares_) [[unlikely]] {
        // Its scope, pushed until the next event when the element is empty.
        ++open_;
        scopes_.emplace_back(open_, bindings_.size());
        if (auto fault = declare()) return fail(fmt::format("{} (at byte {})", *fault, lt));
        if (empty) flags_ |= kPopPending;
    } else if (!empty) {
        // An empty element that declares nothing opens no scope: it is never counted open.
        ++open_;
    }
    tag_name_ = name;
    pos_ = gt + 1;
    return set(empty ? EventKind::Empty : EventKind::Start, lt, pos_, name);
}

namespace {

bool name_start(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool name_char(unsigned char c) { return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// A qualified name: an NCName, or two joined by one colon.
bool qname_ok(std::string_view name) {
    std::size_t colon = name.find(':');
    auto ncname = [](std::string_view s) {
        if (s.empty() || !name_start(static_cast<unsigned char>(s[0]))) return false;
        for (char c : s)
            if (!name_char(static_cast<unsigned char>(c))) return false;
        return true;
    };
    if (colon == std::string_view::npos) return ncname(name);
    return ncname(name.substr(0, colon)) && ncname(name.substr(colon + 1));
}

// The number of attributes of a tag ("<name …>" or "<name …/>") written in strict syntax, or
// SIZE_MAX when any part of the tag is not.
std::size_t strict_attr_count(std::string_view tag) {
    std::string_view body = tag.substr(1, tag.size() - 2);
    if (body.ends_with('/')) body.remove_suffix(1);
    std::size_t i = 0;
    while (i < body.size() && !is_space(body[i])) ++i;
    std::size_t count = 0;
    while (true) {
        std::size_t ws = i;
        while (i < body.size() && is_space(body[i])) ++i;
        if (i >= body.size()) return count;
        if (i == ws) return SIZE_MAX;  // attributes are separated by white space
        std::size_t name = i;
        while (i < body.size() && !is_space(body[i]) && body[i] != '=') ++i;
        if (i == name) return SIZE_MAX;
        while (i < body.size() && is_space(body[i])) ++i;
        if (i >= body.size() || body[i] != '=') return SIZE_MAX;
        ++i;
        while (i < body.size() && is_space(body[i])) ++i;
        if (i >= body.size() || (body[i] != '"' && body[i] != '\'')) return SIZE_MAX;
        std::size_t close = body.find(body[i], i + 1);
        if (close == std::string_view::npos) return SIZE_MAX;
        i = close + 1;
        ++count;
    }
}

bool prefix_bound(const Reader& r, std::string_view name) {
    std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return true;
    std::string_view prefix = name.substr(0, colon);
    if (prefix == "xmlns") return true;
    return r.resolve_prefix(prefix).state == NsState::Bound;
}

}  // namespace

bool well_formed(std::string_view text) {
    if (utf8_fault(text)) return false;
    Reader r(text);
    std::vector<std::string_view> open;
    bool root_seen = false;
    while (true) {
        auto ev = r.next();
        if (!ev) return false;
        switch (ev->kind) {
        case EventKind::Eof:
            return root_seen && open.empty();
        case EventKind::Start:
        case EventKind::Empty: {
            if (open.empty()) {
                if (root_seen) return false;
                root_seen = true;
            }
            if (!qname_ok(ev->content) || !prefix_bound(r, ev->content)) return false;
            // Every attribute must have been well formed: none may have been skipped.
            std::string_view tag = r.text().substr(ev->begin, ev->end - ev->begin);
            if (strict_attr_count(tag) != r.attrs().size()) return false;
            for (std::size_t i = 0; i < r.attrs().size(); ++i) {
                const RawAttr& a = r.attrs()[i];
                if (!qname_ok(a.name) || !prefix_bound(r, a.name)) return false;
                if (a.value.find('<') != std::string_view::npos || !normalize_attr_value(a.value)) return false;
                for (std::size_t j = 0; j < i; ++j)
                    if (r.attrs()[j].name == a.name) return false;
            }
            if (ev->kind == EventKind::Start) open.push_back(ev->content);
            break;
        }
        case EventKind::End:
            if (open.empty() || open.back() != ev->content) return false;
            open.pop_back();
            break;
        case EventKind::Text:
            if (open.empty()) {
                for (char c : ev->content)
                    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
            } else if (ev->content.find("]]>") != std::string_view::npos) {
                return false;
            }
            break;
        case EventKind::Ref:
            // A line end outside the root is white space.
            if (open.empty() && r.text()[ev->begin] == '\r') break;
            if (open.empty() || !(predefined_entity(ev->content) || char_ref(ev->content))) return false;
            break;
        case EventKind::CData:
            if (open.empty()) return false;
            break;
        case EventKind::DocType:
            return false;
        case EventKind::Comment:
            if (ev->content.find("--") != std::string_view::npos || ev->content.ends_with("-")) return false;
            break;
        default:
            break;
        }
    }
}

}  // namespace quirewell::xml
