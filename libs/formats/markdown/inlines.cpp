// The Markdown reader's inlines: delimiter runs resolved by the CommonMark rules, code spans,
// links and data-URI pictures, autolinks, escapes, character references, the line-break tag
// and empty anchors that name bookmarks.
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <unordered_map>
#include <variant>

#include <unicode/uchar.h>

#include "base/ascii.hpp"
#include "base/control_char.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "formats/html/entities.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/markdown/markdown.hpp"

namespace quirewell::formats::markdown {
namespace {

using model::Fmt;
using model::Inline;

constexpr unsigned kMaxLinkDepth = 32;
constexpr std::size_t kRefWindow = 33;
constexpr std::size_t kAngleWindow = 4096;

enum class Emph : std::uint8_t { Italic, Bold, Strike };

// A paragraph of many short pieces makes millions of nodes: a node is a few words, its text
// kept in one buffer of the parser's and its formatting named by its place in the parser's list
// of formattings; a delimiter run and an inline object are held in lists of their own. Nodes
// that each held their text, a copy of its formatting and lists of the emphases opened and
// closed (320 bytes a node) took 320 MiB and 218 ms for the nodes of a paragraph of a MiB of
// unclosed emphasis, which reads whole at a peak of 45 MiB in 31 ms with these.
struct Node {
    enum class Kind : std::uint8_t { Text, Held, Delim };
    std::size_t at = 0;     // a text's offset in the buffer, or the index of the held object or run
    std::uint32_t len = 0;  // a text's length
    std::uint32_t tag = 0;  // the kind in the low two bits, a text's formatting above them
    Node(Kind k, std::uint32_t fmt, std::size_t at_, std::size_t len_)
        : at(at_), len(static_cast<std::uint32_t>(len_)), tag(fmt << 2 | static_cast<std::uint32_t>(k)) {}
    Kind kind() const { return static_cast<Kind>(tag & 3); }
    std::uint32_t fmt() const { return tag >> 2; }
};
// A delimiter run, and the emphasis it opens and closes (counted by kind: the order in which a
// run's emphases open or close does not change the formatting they give).
struct Delim {
    std::uint32_t run_len = 0, remaining = 0;
    std::array<std::uint32_t, 3> opens{}, closes{};
    char ch = '*';
    bool can_open = false, can_close = false;
};
bool ascii_punct(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

bool is_ws(char32_t c) { return base::is_white_space(c); }
bool is_alnum(char32_t c) {
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    const auto t = u_charType(static_cast<UChar32>(c));
    return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}
using base::is_control;
bool is_punct(char32_t c) { return !is_alnum(c) && !is_ws(c) && !is_control(c); }

// An image's alternative text: the texts its label's inlines hold, in order.
std::string image_alt_text(const std::vector<Inline>& label) {
    std::string alt;
    for (const auto& in : label)
        if (const auto* tx = std::get_if<model::Text>(&in)) alt += tx->text;
    return alt;
}

char32_t char_before(std::string_view t, std::size_t p) {
    if (p == 0) return ' ';
    std::size_t q = p - 1;
    while (q > 0 && (static_cast<unsigned char>(t[q]) & 0xC0) == 0x80) --q;
    return base::utf8::decode(t, q).cp;
}
char32_t char_at(std::string_view t, std::size_t p) { return p >= t.size() ? U' ' : base::utf8::decode(t, p).cp; }

// A window of at most `n` bytes from `from`, cut back to a character boundary.
std::string_view window(std::string_view t, std::size_t from, std::size_t n) {
    std::size_t end = std::min(t.size(), from + n);
    while (end > from && end < t.size() && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80) --end;
    return t.substr(from, end - from);
}

struct Backticks {
    std::unordered_map<std::size_t, std::vector<std::size_t>> runs;
    explicit Backticks(std::string_view t) {
        for (std::size_t i = 0; i < t.size();) {
            if (t[i] != '`') {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < t.size() && t[j] == '`') ++j;
            runs[j - i].push_back(i);
            i = j;
        }
    }
    std::optional<std::size_t> find(std::size_t from, std::size_t len) const {
        auto it = runs.find(len);
        if (it == runs.end()) return std::nullopt;
        auto at = std::lower_bound(it->second.begin(), it->second.end(), from);
        if (at == it->second.end()) return std::nullopt;
        return *at;
    }
};

// The length of the white-space character at byte `j` of `s`, or 0 when there is none. White space
// is told by characters: the bytes 0x85 and 0xA0 inside a letter such as "à" are no space.
std::size_t ws_len(std::string_view s, std::size_t j) {
    if (j >= s.size()) return 0;
    const auto d = base::utf8::decode(s, j);
    return is_ws(d.cp) ? std::max<std::size_t>(d.len, 1) : 0;
}

std::optional<std::string> tag_attr(std::string_view tag, std::string_view name) {
    const std::string lower = base::ascii_lower(tag);
    const auto skip_ws = [&](std::size_t j) {
        while (const std::size_t n = ws_len(lower, j)) j += n;
        return j;
    };
    std::size_t from = 0;
    for (;;) {
        const std::size_t a = lower.find(name, from);
        if (a == std::string::npos) return std::nullopt;
        from = a + 1;
        if (a == 0 || !ws_len(lower, base::utf8::prev_boundary(lower, a))) continue;
        std::size_t j = skip_ws(a + name.size());
        if (j >= lower.size() || lower[j] != '=') continue;
        j = skip_ws(j + 1);
        if (j >= lower.size()) return std::nullopt;
        if (tag[j] == '"' || tag[j] == '\'') {
            const std::size_t end = tag.find(tag[j], j + 1);
            if (end == std::string_view::npos) return std::nullopt;
            return std::string(tag.substr(j + 1, end - j - 1));
        }
        std::size_t end = j;
        while (end < tag.size() && !ws_len(tag, end) && tag[end] != '>')
            end += std::max<std::size_t>(base::utf8::decode(tag, end).len, 1);
        return std::string(tag.substr(j, end - j));
    }
}

std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && ascii_punct(text[i + 1])) {
            out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

void emit_text(std::vector<Inline>& out, std::string_view text, const Fmt& fmt, int italic, int bold, int strike) {
    if (text.empty()) return;
    Fmt f = fmt;
    if (italic > 0) f.italic = true;
    if (bold > 0) f.bold = true;
    if (strike > 0) f.strike = true;
    if (!out.empty())
        if (auto* t = std::get_if<model::Text>(&out.back()); t && t->fmt == f) {
            t->text += text;
            return;
        }
    out.emplace_back(model::Text{std::string(text), f});
}

class Parser {
public:
    Parser(std::string_view text, const Fmt& base, unsigned depth)
        : t_(text), base_(base), depth_(depth), ticks_(text), fmts_{base} {
        const std::size_t n = text.size();
        budget_ = n > (std::numeric_limits<std::size_t>::max() - 8192) / 8 ? std::numeric_limits<std::size_t>::max()
                                                                           : 8 * n + 8192;
    }

    std::vector<Inline> run() {
        reserve();
        tokenize();
        resolve();
        return emit();
    }

private:
    // Room for what the text can make, so that the lists are not moved as they grow: every node
    // but a text starts at one of the characters that may begin markup, a text follows each, a
    // delimiter run is one of *, _ and ~ at least, and the texts are no longer than the text.
    void reserve() {
        std::size_t marks = 0, delimiters = 0;
        for (const char c : t_) {
            const bool delimiter = c == '*' || c == '_' || c == '~';
            delimiters += delimiter;
            marks += delimiter || c == '\\' || c == '&' || c == '`' || c == '<' || c == '[' || c == '!';
        }
        nodes_.reserve(2 * marks + 2);
        delims_.reserve(delimiters);
        buffer_.reserve(t_.size());
    }

    void push_text(std::string_view text, const Fmt& fmt) { push_text(text, fmt_index(fmt)); }
    void push_text(std::string_view text, std::uint32_t fmt) {
        if (text.empty()) return;
        // The buffer ends with the last node's text, so a text of the same formatting after it
        // only lengthens it.
        for (std::string_view rest = text; !rest.empty();) {
            const std::size_t room = UINT32_MAX;
            if (!nodes_.empty() && nodes_.back().kind() == Node::Kind::Text && nodes_.back().fmt() == fmt &&
                nodes_.back().len < room) {
                const std::size_t more = std::min<std::size_t>(rest.size(), room - nodes_.back().len);
                nodes_.back().len += static_cast<std::uint32_t>(more);
                rest.remove_prefix(more);
            } else {
                const std::size_t piece = std::min<std::size_t>(rest.size(), room);
                nodes_.emplace_back(Node::Kind::Text, fmt, buffer_.size() + (text.size() - rest.size()), piece);
                rest.remove_prefix(piece);
            }
        }
        buffer_ += text;
    }
    // The place of a formatting in `fmts_`: the paragraph's own and the last one met are most of them.
    std::uint32_t fmt_index(const Fmt& fmt) {
        if (&fmt == &base_ || fmts_.front() == fmt) return 0;
        if (!(fmts_.back() == fmt)) fmts_.push_back(fmt);
        return static_cast<std::uint32_t>(fmts_.size() - 1);
    }
    void push_inline(Inline in) {
        nodes_.emplace_back(Node::Kind::Held, 0, held_.size(), 0);
        held_.push_back(std::move(in));
    }

    void flush(std::size_t to) {
        if (to > pending_) push_text(t_.substr(pending_, to - pending_), 0);
        pending_ = to;
    }
    void spend(std::size_t n) { budget_ = n >= budget_ ? 0 : budget_ - n; }

    std::optional<std::size_t> matching_bracket(std::size_t s) {
        if (auto it = bracket_cache_.find(s); it != bracket_cache_.end()) return it->second;
        if (budget_ == 0) return std::nullopt;
        std::vector<std::size_t> stack;
        std::optional<std::size_t> match;
        std::size_t j = s;
        bool gave_up = false;
        for (; j < t_.size(); ++j) {
            if (budget_ < j - s) {
                gave_up = true;
                break;
            }
            const char c = t_[j];
            if (c == '[') {
                stack.push_back(j);
            } else if (c == '\\') {
                ++j;
            } else if (c == ']') {
                if (stack.empty()) continue;
                const std::size_t top = stack.back();
                stack.pop_back();
                bracket_cache_[top] = j;
                if (stack.empty()) {
                    match = j;
                    break;
                }
            } else if (c == '`') {
                std::size_t k = 0;
                while (j + k < t_.size() && t_[j + k] == '`') ++k;
                if (auto close = ticks_.find(j + k, k))
                    j = *close + k - 1;
                else
                    j += k - 1;
            }
        }
        if (!match && !gave_up)
            for (std::size_t o : stack) bracket_cache_[o] = std::nullopt;
        spend((match ? *match : t_.size()) - s);
        return match;
    }

    bool ws_at(std::size_t j) const { return j < t_.size() && is_ws(base::utf8::decode(t_, j).cp); }
    std::size_t skip_ws(std::size_t j) const {
        while (j < t_.size() && ws_at(j)) j += std::max<std::size_t>(base::utf8::decode(t_, j).len, 1);
        return j;
    }

    // The destination and title after "](" at m + 1; gives the target and the offset after ")".
    std::optional<std::pair<std::string, std::size_t>> destination(std::size_t m) {
        std::size_t j = skip_ws(m + 2);
        std::string dest;
        if (j < t_.size() && t_[j] == '<') {
            const std::size_t close = t_.find('>', j + 1);
            if (close == std::string_view::npos) return std::nullopt;
            const std::string_view inner = t_.substr(j + 1, close - j - 1);
            if (inner.find('\n') != std::string_view::npos) return std::nullopt;
            dest = inner;
            j = close + 1;
        } else {
            const std::size_t start = j;
            int nesting = 0;
            while (j < t_.size()) {
                if (ws_at(j)) break;
                const char c = t_[j];
                if (c == '\\' && j + 1 < t_.size()) {
                    j += 2;
                    continue;
                }
                if (c == '(') ++nesting;
                if (c == ')') {
                    if (nesting == 0) break;
                    --nesting;
                }
                ++j;
            }
            dest = t_.substr(start, j - start);
        }
        j = skip_ws(j);
        if (j < t_.size() && (t_[j] == '"' || t_[j] == '\'' || t_[j] == '(')) {
            const char closer = t_[j] == '(' ? ')' : t_[j];
            const std::size_t end = t_.find(closer, j + 1);
            if (end == std::string_view::npos) return std::nullopt;
            j = skip_ws(end + 1);
        }
        if (j >= t_.size() || t_[j] != ')') return std::nullopt;
        return std::pair{unescape(dest), j + 1};
    }

    // A link or picture whose bracket is at s; the offset to go on from, or nothing.
    std::optional<std::size_t> link_or_image(std::size_t s, bool image) {
        if (depth_ >= kMaxLinkDepth) return std::nullopt;
        auto m = matching_bracket(s);
        if (!m || *m + 1 >= t_.size() || t_[*m + 1] != '(' || budget_ == 0) return std::nullopt;
        auto dest = destination(*m);
        if (!dest) {
            spend(t_.size() - *m);
            return std::nullopt;
        }
        spend(dest->second - *m);
        // Links do not nest: inside link text a well-formed link stays text, its reading paid for.
        if (!image && base_.link) return std::nullopt;
        const std::string_view inner = t_.substr(s + 1, *m - s - 1);
        flush(image ? s - 1 : s);
        if (image) {
            const std::string alt = image_alt_text(Parser(inner, Fmt{}, depth_ + 1).run());
            std::optional<model::Img> img;
            if (auto bytes = model::data_uri(dest->first))
                img = model::make_img(std::move(*bytes), std::nullopt, std::nullopt, alt);
            if (img)
                push_inline(Inline(std::move(*img)));
            else
                push_text(alt, base_);
        } else {
            Fmt f = base_;
            f.link = dest->first;
            for (auto& in : Parser(inner, f, depth_ + 1).run()) push_inline(std::move(in));
        }
        pending_ = dest->second;
        return dest->second;
    }

    void tokenize() {
        std::size_t p = 0;
        while (p < t_.size()) {
            const char c = t_[p];
            if (c == '*' || c == '_' || c == '~') {
                std::size_t n = 0;
                while (p + n < t_.size() && t_[p + n] == c) ++n;
                flush(p);
                const char32_t before = char_before(t_, p), after = char_at(t_, p + n);
                const bool left = !is_ws(after) && (!is_punct(after) || is_ws(before) || is_punct(before));
                const bool right = !is_ws(before) && (!is_punct(before) || is_ws(after) || is_punct(after));
                Delim d;
                d.ch = c;
                d.run_len = d.remaining = static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX));
                if (c == '*') {
                    d.can_open = left;
                    d.can_close = right;
                } else if (c == '_') {
                    d.can_open = left && (!right || is_punct(before));
                    d.can_close = right && (!left || is_punct(after));
                } else if (n == 2) {
                    d.can_open = left;
                    d.can_close = right;
                }
                if ((d.can_open || d.can_close) && n <= UINT32_MAX) {
                    nodes_.emplace_back(Node::Kind::Delim, 0, delims_.size(), 0);
                    delims_.push_back(d);
                } else {
                    push_text(t_.substr(p, n), 0);
                }
                p += n;
                pending_ = p;
                continue;
            }
            if (c == '\\') {
                flush(p);
                if (p + 1 < t_.size() && ascii_punct(t_[p + 1])) {
                    push_text(t_.substr(p + 1, 1), 0);
                    p += 2;
                } else {
                    push_text("\\", 0);
                    p += 1;
                }
                pending_ = p;
                continue;
            }
            if (c == '&') {
                const std::string_view w = window(t_, p, kRefWindow);
                const std::size_t k = w.find(';');
                if (k != std::string_view::npos)
                    if (auto decoded = html::decode_entity(w.substr(1, k - 1))) {
                        flush(p);
                        push_text(*decoded, 0);
                        p += k + 1;
                        pending_ = p;
                        continue;
                    }
                ++p;
                continue;
            }
            if (c == '`') {
                std::size_t n = 0;
                while (p + n < t_.size() && t_[p + n] == '`') ++n;
                flush(p);
                if (auto close = ticks_.find(p + n, n)) {
                    std::string content(t_.substr(p + n, *close - p - n));
                    std::replace(content.begin(), content.end(), '\n', ' ');
                    if (content.size() > 1 && content.front() == ' ' && content.back() == ' ' &&
                        !base::is_blank(content))
                        content = content.substr(1, content.size() - 2);
                    Fmt f = base_;
                    f.code = true;
                    push_text(content, f);
                    p = *close + n;
                } else {
                    push_text(t_.substr(p, n), 0);
                    p += n;
                }
                pending_ = p;
                continue;
            }
            if (c == '<') {
                if (auto next = angle(p)) {
                    p = *next;
                    pending_ = p;
                    continue;
                }
                ++p;
                continue;
            }
            if (c == '[' || (c == '!' && p + 1 < t_.size() && t_[p + 1] == '[')) {
                const bool image = c == '!';
                const std::size_t s = image ? p + 1 : p;
                if (auto next = link_or_image(s, image)) {
                    p = *next;
                    continue;
                }
                p = image ? p + 1 : p + 1;
                continue;
            }
            ++p;
        }
        flush(t_.size());
    }

    // An autolink, line-break tag or bookmark anchor at p; the offset after it.
    std::optional<std::size_t> angle(std::size_t p) {
        const std::string_view w = window(t_, p + 1, kAngleWindow);
        const std::size_t gt = w.find('>');
        if (gt == std::string_view::npos || gt == 0) return std::nullopt;
        const std::string_view inner = w.substr(0, gt);
        const std::size_t after = p + 1 + gt + 1;
        const std::string lower = base::ascii_lower(inner);
        if (inner.find_first_of(" \n<") == std::string_view::npos) {
            const bool at = inner.find('@') != std::string_view::npos,
                       slash = inner.find('/') != std::string_view::npos;
            if (inner.find("://") != std::string_view::npos || lower.starts_with("mailto:") || (at && !slash)) {
                flush(p);
                Fmt f = base_;
                f.link = (at && inner.find(':') == std::string_view::npos) ? "mailto:" + std::string(inner)
                                                                           : std::string(inner);
                push_text(inner, f);
                return after;
            }
        }
        std::string_view bare = lower;
        while (!bare.empty() && bare.back() == '/') bare.remove_suffix(1);
        if (base::trim_white_space(bare) == "br") {
            flush(p);
            push_text("\n", 0);
            return after;
        }
        if (lower.starts_with("a ") && base::ascii_lower(t_.substr(after, 4)) == "</a>") {
            flush(p);
            auto name = tag_attr(inner, "id");
            if (!name) name = tag_attr(inner, "name");
            if (name) push_inline(Inline(model::Bookmark{*name}));
            return after + 4;
        }
        return std::nullopt;
    }

    // The delimiter runs matched by the CommonMark rules. The runs that may still open lie on a
    // stack; a closer looks down it for the nearest opener that may take it. Where none does, no
    // later closer of the same character, length modulo three and openness finds one below this
    // point either: the point is kept for them as the bottom of their search, so every run is
    // looked at a bounded number of times and the work grows with the text.
    void resolve() {
        std::vector<std::size_t> stack;
        // By character (*, _, ~), length modulo three and whether the closer may open: the
        // lowest place on the stack worth a look, as an index of the delimiter runs.
        std::array<std::size_t, 3 * 3 * 2> openers_bottom{};
        const auto char_index = [](char c) -> std::size_t { return c == '*' ? 0 : c == '_' ? 1 : 2; };
        for (std::size_t i = 0; i < delims_.size(); ++i) {
            Delim& d = delims_[i];
            if (!d.can_close) {
                stack.push_back(i);
                continue;
            }
            while (d.remaining > 0) {
                const std::size_t key = (char_index(d.ch) * 3 + d.run_len % 3) * 2 + (d.can_open ? 1 : 0);
                std::optional<std::size_t> found;
                for (std::size_t s = stack.size(); s-- > 0;) {
                    const std::size_t oi = stack[s];
                    if (oi < openers_bottom[key]) break;
                    const Delim& o = delims_[oi];
                    if (o.ch != d.ch || !o.can_open || o.remaining == 0) continue;
                    if (d.ch == '~' && (o.remaining < 2 || d.remaining == 1)) continue;
                    if ((o.can_close || d.can_open) && (o.run_len + d.run_len) % 3 == 0 &&
                        !(o.run_len % 3 == 0 && d.run_len % 3 == 0))
                        continue;
                    found = s;
                    break;
                }
                if (!found) {
                    openers_bottom[key] = i;
                    if (d.can_open) stack.push_back(i);
                    break;
                }
                Delim& o = delims_[stack[*found]];
                std::uint32_t used = 2;
                Emph kind = Emph::Strike;
                if (d.ch != '~') {
                    if (o.remaining == 1 || d.remaining == 1) {
                        used = 1;
                        kind = Emph::Italic;
                    } else {
                        kind = Emph::Bold;
                    }
                }
                o.remaining -= used;
                d.remaining -= used;
                ++o.opens[static_cast<int>(kind)];
                ++d.closes[static_cast<int>(kind)];
                const bool drop = o.remaining == 0;
                stack.resize(*found + 1);
                if (drop) stack.pop_back();
            }
        }
    }

    std::vector<Inline> emit() {
        std::vector<Inline> out;
        int counters[3] = {0, 0, 0};
        std::optional<std::uint32_t> last_fmt;
        // What the last text emitted was made of: a text of the same formatting and the same
        // emphasis open lengthens it, with no formatting built or compared.
        struct Made {
            std::uint32_t fmt = 0;
            bool italic = false, bold = false, strike = false;
            bool operator==(const Made&) const = default;
        };
        Made made;
        bool made_last = false;  // whether the last inline emitted is the text `made` tells of
        static const Fmt kEmpty;
        const auto emit_own = [&](std::string_view text, std::optional<std::uint32_t> fmt) {
            if (text.empty()) return;
            const Made now{fmt.value_or(UINT32_MAX), counters[0] > 0, counters[1] > 0, counters[2] > 0};
            if (made_last && made == now) {
                std::get<model::Text>(out.back()).text += text;
                return;
            }
            emit_text(out, text, fmt ? fmts_[*fmt] : kEmpty, counters[0], counters[1], counters[2]);
            made = now;
            made_last = true;
        };
        for (const Node& node : nodes_) {
            switch (node.kind()) {
            case Node::Kind::Text:
                emit_own(std::string_view(buffer_).substr(node.at, node.len), node.fmt());
                last_fmt = node.fmt();
                break;
            case Node::Kind::Held: {
                Inline& in = held_[node.at];
                if (auto* tx = std::get_if<model::Text>(&in))
                    emit_text(out, tx->text, tx->fmt, counters[0], counters[1], counters[2]);
                else
                    out.push_back(std::move(in));
                made_last = false;
                break;
            }
            case Node::Kind::Delim: {
                const Delim& d = delims_[node.at];
                for (int e = 0; e < 3; ++e) counters[e] = std::max(0, counters[e] - static_cast<int>(d.closes[e]));
                if (d.remaining > 0) emit_own(std::string(d.remaining, d.ch), last_fmt);
                for (int e = 0; e < 3; ++e) counters[e] += static_cast<int>(d.opens[e]);
                break;
            }
            }
        }
        return out;
    }

    std::string_view t_;
    Fmt base_;
    unsigned depth_;
    Backticks ticks_;
    std::size_t budget_ = 0;
    std::size_t pending_ = 0;
    std::vector<Node> nodes_;
    std::string buffer_;  // the texts of the nodes, in order
    std::vector<Delim> delims_;
    std::vector<Inline> held_;
    std::vector<Fmt> fmts_;
    std::unordered_map<std::size_t, std::optional<std::size_t>> bracket_cache_;
};

}  // namespace

std::vector<Inline> parse_inlines(std::string_view text, const Fmt& base, unsigned depth) {
    if (text.empty()) return {};
    return Parser(text, base, depth).run();
}

}  // namespace quirewell::formats::markdown
