// Paragraphs of the plain form read from their text: most paragraphs of most documents are
// properties and runs of text, which the body's parse gives as their text alone (see the stream's
// options in reader.cpp) and a walk over that text reads without a tree made and visited. The
// walk is made where the parse gives the paragraph (on the parse's thread while it has one): its
// text cleaned and its runs, with where their properties stand; the reader then only looks up
// the properties and makes the block. Anything it does not read the way `read_para` would is left
// to `read_para`, on the tree.
#include <array>
#include <cstring>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "docx/common/limits.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

namespace plain {

[[gnu::always_inline]] inline bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct Tag {
    std::string_view name;
    std::size_t end = 0;  // just past its ">"
    bool closing = false;
    bool empty = false;
    bool attrs = false;  // anything between its name and its end
};

// The tag at `at` (a "<" there) of a text the parse found well formed, holding tags only.
[[gnu::noinline]] void read_tag(std::string_view s, std::size_t at, Tag& t) {
    const char* p = s.data();
    const std::size_t n = s.size();
    std::size_t i = at + 1;
    t.closing = i < n && p[i] == '/';
    if (t.closing) ++i;
    const std::size_t name_at = i;
    while (i < n && !blank(p[i]) && p[i] != '>' && p[i] != '/') ++i;
    t.name = {p + name_at, i - name_at};
    t.attrs = false;
    for (; i < n && p[i] != '>'; ++i) {
        const char c = p[i];
        if (c == '"' || c == '\'') {
            while (++i < n && p[i] != c) {}
            t.attrs = true;
        } else if (!blank(c) && c != '/') {
            t.attrs = true;
        }
    }
    t.empty = !t.closing && i < n && p[i - 1] == '/';
    t.end = i + 1;
}

// What a tag is to the paragraph read: an end tag (which closes the innermost element open,
// whatever its name, as the parse has it), one of the elements read, an element of no content
// to it, or any other.
enum class Kind : std::uint8_t { other, close, p, ppr, r, rpr, t, tab, br, ignored };

[[gnu::noinline]] Kind other_tag(std::string_view s, std::size_t at, Tag& t) {
    read_tag(s, at, t);
    if (t.closing) return Kind::close;
    const std::string_view n = t.name;
    if (is(n, "w:r")) return Kind::r;
    if (is(n, "w:t")) return Kind::t;
    if (is(n, "w:p")) return Kind::p;
    if (is(n, "w:pPr")) return Kind::ppr;
    if (is(n, "w:rPr")) return Kind::rpr;
    if (is(n, "w:tab")) return Kind::tab;
    if (is(n, "w:br")) return Kind::br;
    // Proofing marks between runs, and the break a layout last put in a run, carry nothing read.
    if (is(n, "w:proofErr") || is(n, "w:lastRenderedPageBreak")) return Kind::ignored;
    return Kind::other;
}

// Whether the 22 bytes at `p` are ` xml:space="preserve">`, compared a word at a time.
[[gnu::always_inline]] inline bool preserving(const char* p) {
    static constexpr char kWant[] = " xml:space=\"preserve\">";
    static_assert(sizeof kWant == 23);
    std::uint64_t a, b, c, wa, wb, wc;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    std::memcpy(&c, p + 14, 8);
    std::memcpy(&wa, kWant, 8);
    std::memcpy(&wb, kWant + 8, 8);
    std::memcpy(&wc, kWant + 14, 8);
    return ((a ^ wa) | (b ^ wb) | (c ^ wc)) == 0;
}

// The tag at `at` (a "<" there) and what it is. The tags written most often are told from their
// first bytes.
[[gnu::always_inline]] inline Kind next(std::string_view s, std::size_t at, Tag& t) {
    const char* q = s.data() + at;
    const std::size_t left = s.size() - at;
    t.empty = false;
    t.attrs = false;
    if (left >= 6 && q[1] == '/' && q[2] == 'w' && q[3] == ':' && q[5] == '>') {
        t.closing = true;
        t.end = at + 6;
        return Kind::close;
    }
    t.closing = false;
    if (left >= 7 && q[1] == 'w' && q[2] == ':') {
        if (q[4] == '>') {
            t.end = at + 5;
            if (q[3] == 'r') return Kind::r;
            if (q[3] == 't') return Kind::t;
            if (q[3] == 'p') return Kind::p;
        } else if (q[4] == 'P' && q[5] == 'r' && q[6] == '>') {
            t.end = at + 7;
            if (q[3] == 'r') return Kind::rpr;
            if (q[3] == 'p') return Kind::ppr;
        } else if (q[3] == 't' && left >= 26 && preserving(q + 4)) {
            t.attrs = true;
            t.end = at + 26;
            return Kind::t;
        }
    }
    return other_tag(s, at, t);
}

// Where the next "<" from `i` is (the text's size when there is none).
[[gnu::always_inline]] inline std::size_t next_lt(std::string_view s, std::size_t i) {
    if (i >= s.size()) return s.size();
    if (s[i] == '<') return i;
    const void* lt = std::memchr(s.data() + i, '<', s.size() - i);
    return lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - s.data()) : s.size();
}

// Where the character data from `i` ends: at the first "<", "&" or carriage return (a line end,
// which the XML reader passes on as a line feed and which is left to it), or the text's size.
[[gnu::always_inline]] inline std::size_t text_end(std::string_view s, std::size_t i) {
    const char* p = s.data();
    const std::size_t n = s.size();
#if defined(__SSE2__)
    while (n - i >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned hit = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('&'))),
                         _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))));
        if (hit) return i + static_cast<std::size_t>(__builtin_ctz(hit));
        i += 16;
    }
#endif
    while (i < n && p[i] != '<' && p[i] != '&' && p[i] != '\r') ++i;
    return i;
}

// Whether the bytes [from, to) of `s` are printable ASCII only, and so stand cleaned as written
// (false says nothing). Sixteen are looked at at a time while that stays within `s`.
[[gnu::always_inline]] inline bool printable_ascii(std::string_view s, std::size_t from, std::size_t to) {
    std::size_t i = from;
#if defined(__SSE2__)
    for (; i < to && i + 16 <= s.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        // Bytes compare as signed: those of 0x80 and above are below 0x20 too.
        unsigned below = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20))));
        if (to - i < 16) below &= (1u << (to - i)) - 1;
        if (below) return false;
    }
#endif
    for (; i < to; ++i)
        if (static_cast<unsigned char>(s[i]) < 0x20 || static_cast<unsigned char>(s[i]) >= 0x80) return false;
    return true;
}

// Where the first ">" or quote from `i` is (the text's size when there is none).
[[gnu::always_inline]] inline std::size_t tag_stop(std::string_view s, std::size_t i) {
    const char* p = s.data();
    const std::size_t n = s.size();
#if defined(__SSE2__)
    while (n - i >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hits =
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))));
        if (const auto hit = static_cast<unsigned>(_mm_movemask_epi8(hits)))
            return i + static_cast<std::size_t>(__builtin_ctz(hit));
        i += 16;
    }
#endif
    while (i < n && p[i] != '>' && p[i] != '"' && p[i] != '\'') ++i;
    return i;
}

// Where the element whose start tag `t` is ends. An end tag closes the innermost element open,
// whatever its name, as the parse has it. Each tag is passed over to its ">", quoted values
// skipped whole.
std::size_t element_end(std::string_view s, const Tag& t) {
    if (t.empty) return t.end;
    const char* p = s.data();
    const std::size_t n = s.size();
    std::size_t i = t.end;
    for (std::size_t open = 1; open > 0;) {
        i = next_lt(s, i);
        if (i + 1 >= n) return 0;
        const bool closing = p[i + 1] == '/';
        std::size_t gt = i + 1;
        while (true) {
            gt = tag_stop(s, gt);
            if (gt >= n) return 0;
            if (p[gt] == '>') break;
            const void* close = std::memchr(p + gt + 1, p[gt], n - gt - 1);
            if (!close) return 0;
            gt = static_cast<std::size_t>(static_cast<const char*>(close) - p) + 1;
        }
        if (closing)
            --open;
        else if (p[gt - 1] != '/')
            ++open;
        i = gt + 1;
    }
    return i;
}

// The root of a tree made again from `text`, known to the memo as the element of that text begun
// in `state` that it was made from.
El known_as(const xml::Tree& tree, std::string_view text, std::uint64_t state) {
    El e = tree.root();
    e.source = text;
    e.source_state = state;
    return e;
}

// A list reference that names a level only.
constexpr std::uint32_t kLevelOnly = 4294967295u;

// The form most paragraphs have: maybe their properties, then one run of printable ASCII text and
// nothing else: `<w:p>`, maybe `<w:pPr>...</w:pPr>`, `<w:r><w:t>` (or the text's start tag keeping
// spaces) and `</w:t></w:r></w:p>` around the text. Walked from its ends as the walk below would
// walk it; null when it is not of that form.
const Walked* walk_one_text(std::string_view s, xml::BlockStreamRoom& room) {
    static constexpr char kEnd[] = "</w:t></w:r></w:p>";
    constexpr std::size_t kParaSize = 5, kRunSize = 9, kEndSize = sizeof kEnd - 1;  // `<w:p>`, `<w:r><w:t`
    constexpr std::size_t kPreserving = 22;                                         // ` xml:space="preserve">`
    static_assert(kEndSize == 18);
    // Compared a word at a time.
    const auto same = [](const char* at, const char* want) {
        std::uint64_t a, b;
        std::memcpy(&a, at, 8);
        std::memcpy(&b, want, 8);
        return a == b;
    };
    const char* p = s.data();
    if (s.size() < kParaSize + kRunSize + 1 + kEndSize || !same(p, "<w:p><w:")) return nullptr;
    std::uint32_t ppr_at = 0, ppr_size = 0;
    std::size_t r = kParaSize;
    // The properties, as the walk reads them as the first child (a child's tag begins with "<").
    if (same(p + kParaSize, "<w:pPr><")) {
        Tag t;
        t.end = kParaSize + 7;
        const std::size_t end = element_end(s, t);
        if (!end) return nullptr;
        ppr_at = static_cast<std::uint32_t>(kParaSize);
        ppr_size = static_cast<std::uint32_t>(end - kParaSize);
        r = end;
        if (s.size() - r < kRunSize + 1 + kEndSize) return nullptr;
    }
    const char* last = p + s.size() - kEndSize;
    if (!same(p + r, "<w:r><w:") || p[r + 8] != 't' || !same(last, kEnd) || !same(last + 8, kEnd + 8) ||
        !same(last + 10, kEnd + 10))
        return nullptr;
    std::size_t at = r + kRunSize;
    if (s[at] == '>')
        ++at;
    else if (s.size() - at >= kPreserving + kEndSize && preserving(s.data() + at))
        at += kPreserving;
    else
        return nullptr;
    const std::size_t stop = s.size() - kEndSize;
    // The text: printable ASCII, no "<" or "&" (a carriage return is not printable). Sixteen bytes
    // at a time, the end's bytes after it in reach.
#if defined(__SSE2__)
    for (std::size_t i = at; i < stop; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // Bytes compare as signed: those of 0x80 and above are below 0x20 too.
        unsigned bad = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('&'))))));
        if (stop - i < 16) bad &= (1u << (stop - i)) - 1;
        if (bad) return nullptr;
    }
#else
    if (text_end(s, at) != stop || !printable_ascii(s, at, stop)) return nullptr;
#endif
    const auto len = static_cast<std::uint32_t>(stop - at);
    static_assert(sizeof(Walked) % alignof(Run) == 0 && alignof(Walked) >= alignof(Run));
    void* place = room.alloc(sizeof(Walked) + sizeof(Run), alignof(Walked));
    auto* out = new (place) Walked{};
    out->ppr_at = ppr_at;
    out->ppr_size = ppr_size;
    out->run_count = 1;
    // The walk leaves the text at 0 when there is none.
    out->text_at = len ? static_cast<std::uint32_t>(at) : 0;
    out->text_size = len;
    Run run;
    run.len = len;
    run.formats = true;
    new (out + 1) Run(run);
    return out;
}

const Walked* walk(const xml::Elem& el, WalkRoom& kept, xml::BlockStreamRoom& room) {
    const std::string_view s = el.source;
    if (s.empty() || el.source_state == 0 || s.size() >= Walked::kAfterRuns) return nullptr;
    if (const Walked* one = walk_one_text(s, room)) return one;
    Tag t;
    if (next(s, 0, t) != Kind::p) return nullptr;
    Walked walked;
    std::vector<Run>& runs = kept.runs;
    std::size_t run_count = 0;
    // The paragraph's text: while it is one piece of the text as written, that piece; else
    // joined in `kept.text`.
    std::size_t one_at = 0, one_size = 0;
    bool joined = false;
    auto join = [&] {
        if (joined) return;
        kept.text.assign(s.data() + one_at, one_size);
        joined = true;
    };
    std::size_t i = t.end;
    bool first = true;
    for (bool open = !t.empty; open; first = false) {
        i = next_lt(s, i);
        if (i >= s.size()) return nullptr;
        const std::size_t at = i;
        switch (next(s, at, t)) {
        case Kind::close:
            open = false;
            i = t.end;
            break;
        case Kind::ppr: {
            // Only as the first child: `read_para` takes the first wherever it stands.
            if (!first) return nullptr;
            const std::size_t end = element_end(s, t);
            if (!end) return nullptr;
            walked.ppr_at = static_cast<std::uint32_t>(at);
            walked.ppr_size = static_cast<std::uint32_t>(end - at);
            i = end;
            break;
        }
        case Kind::r: {
            i = t.end;
            if (t.empty) break;
            Run run;
            for (bool run_first = true;; run_first = false) {
                i = next_lt(s, i);
                if (i >= s.size()) return nullptr;
                const std::size_t child = i;
                const Kind kind = next(s, child, t);
                i = t.end;
                if (kind == Kind::close) break;
                if (kind == Kind::rpr) {
                    // Only as the first child: its formatting is the whole run's.
                    if (!run_first) return nullptr;
                    const std::size_t end = element_end(s, t);
                    if (!end) return nullptr;
                    run.rpr_at = static_cast<std::uint32_t>(child);
                    run.rpr_size = static_cast<std::uint32_t>(end - child);
                    i = end;
                    continue;
                }
                run.formats = true;
                switch (kind) {
                case Kind::t: {
                    if (t.empty) break;
                    const std::size_t stop = text_end(s, i);
                    if (stop >= s.size() || s[stop] != '<' || next(s, stop, t) != Kind::close) return nullptr;
                    if (stop > i) {
                        const std::string_view piece(s.data() + i, stop - i);
                        const bool ascii = printable_ascii(s, i, stop);
                        if (!joined && one_size == 0 && (ascii || story::clean_as_written(piece))) {
                            one_at = i;
                            one_size = piece.size();
                            run.len += static_cast<std::uint32_t>(piece.size());
                        } else {
                            join();
                            const std::size_t from = kept.text.size();
                            if (ascii)
                                kept.text.append(piece);
                            else
                                story::clean_text_into(kept.text, piece);
                            run.len += static_cast<std::uint32_t>(kept.text.size() - from);
                        }
                    }
                    i = t.end;
                    break;
                }
                case Kind::tab:
                    if (!t.empty) return nullptr;
                    join();
                    kept.text += '\t';
                    ++run.len;
                    break;
                case Kind::br:
                    // Only a plain line break: its kind and clearing are the tree's to read.
                    if (!t.empty || t.attrs) return nullptr;
                    join();
                    kept.text += '\n';
                    ++run.len;
                    break;
                case Kind::ignored:
                    if (!t.empty) return nullptr;
                    break;
                default:
                    return nullptr;
                }
            }
            if (run_count == runs.size()) [[unlikely]]
                runs.resize(std::max<std::size_t>(8, runs.size() * 2));
            runs[run_count++] = run;
            break;
        }
        case Kind::ignored:
            if (!t.empty) return nullptr;
            i = t.end;
            break;
        default:
            return nullptr;
        }
    }
    if (i != s.size()) return nullptr;
    // In one piece of the room: the walk, its runs, then a text joined (a text can only be
    // shorter than what it was cleaned from, and the runs fewer than its bytes).
    static_assert(sizeof(Walked) % alignof(Run) == 0 && alignof(Walked) >= alignof(Run));
    const std::size_t text_size = joined ? kept.text.size() : 0;
    void* place = room.alloc(sizeof(Walked) + run_count * sizeof(Run) + text_size, alignof(Walked));
    walked.run_count = static_cast<std::uint32_t>(run_count);
    auto* out = new (place) Walked(walked);
    auto* placed = reinterpret_cast<Run*>(out + 1);
    if (run_count == 1)
        new (placed) Run(runs[0]);
    else if (run_count)
        std::memcpy(static_cast<void*>(placed), runs.data(), run_count * sizeof(Run));
    if (joined) {
        if (text_size) std::memcpy(reinterpret_cast<char*>(placed + run_count), kept.text.data(), text_size);
        out->text_at = Walked::kAfterRuns;
        out->text_size = static_cast<std::uint32_t>(text_size);
    } else {
        out->text_at = static_cast<std::uint32_t>(one_at);
        out->text_size = static_cast<std::uint32_t>(one_size);
    }
    return out;
}

}  // namespace plain

std::optional<doc::SharedBlock> Reader::read_plain_para(StoryCtx& ctx, const El& el, const plain::Walked& walked,
                                                        int depth, const xml::BlockStream& stream) {
    if (depth + 3 > limits::kMaxTreeDepth) return std::nullopt;
    // Markers waiting for the paragraph and open fields take the tree's way.
    if (!ctx.pending.empty() || !ctx.fields.empty()) return std::nullopt;
    const std::uint64_t state = el.source_state;
    // The properties, when there are: those remembered (which stay put while the memo is not
    // cleared), or made here.
    using ParaAndMark = std::pair<doc::Cow<doc::props::ParaProps>, doc::Cow<CharProps>>;
    const ParaAndMark* got = nullptr;
    std::optional<ParaAndMark> made;
    const std::string_view source = el.source;
    if (walked.ppr_size) {
        const std::string_view text = walked.ppr(source);
        if (const auto* known = memo.known_ppr(text, state)) {
            got = known;
        } else {
            auto tree = stream.tree_of(text);
            if (!tree) return std::nullopt;
            got = &made.emplace(memo.ppr(pc, plain::known_as(*tree, text, state)));
        }
    }
    // The runs: the only one a paragraph mostly has goes straight to the paragraph, others by way
    // of the builder, which joins alike runs.
    PB& pb = plain_pb;
    const std::span<const plain::Run> runs = walked.runs();
    const doc::Cow<CharProps>* one = nullptr;
    std::size_t only_len = 0;
    static const RunCtx none;
    // A run's own record when the remembered one does not stand as it is.
    std::optional<doc::Cow<CharProps>> own;
    for (const plain::Run& run : runs) {
        own.reset();
        const doc::Cow<CharProps>* props = &plain_run_props();
        if (run.rpr_size) {
            const std::string_view text(source.data() + run.rpr_at, run.rpr_size);
            if (const auto* known = memo.known_rpr(text, state)) {
                if (run_changes(**known, none))
                    props = &own.emplace(run_props_in(*known, {}, none));
                else
                    props = known;
            } else {
                auto tree = stream.tree_of(text);
                if (!tree) {
                    pb.runs.clear();
                    return std::nullopt;
                }
                props = &own.emplace(run_props(plain::known_as(*tree, text, state), none));
            }
        }
        if (!run.formats || !run.len) continue;
        if (runs.size() == 1) {
            one = props;
            only_len = run.len;
        } else {
            pb.push_run(run.len, *props);
        }
    }
    for (auto& last : moves.last) last.reset();
    if (got) {
        // The remembered records are shared: written only where something changes.
        if (got->first->numbering && got->first->numbering->num == plain::kLevelOnly) {
            if (!made) got = &made.emplace(*got);
            inherit_list(made->first.mut());
        }
        return plain_block(walked.text(source), pb, one, only_len, got->first, got->second);
    }
    static const doc::Cow<doc::props::ParaProps> no_props;
    static const doc::Cow<CharProps> no_mark;
    return plain_block(walked.text(source), pb, one, only_len, no_props, no_mark);
}

}  // namespace quirewell::docx::read
