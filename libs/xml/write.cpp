#include "xml/write.hpp"
#include "xml/view.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "xml/limits.hpp"

namespace quirewell::xml {

namespace {

// Length of a well-formed UTF-8 sequence at i, or 0.
std::size_t seq(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    std::size_t width;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        width = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        width = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        width = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else
        return 0;
    if (i + width > s.size()) return 0;
    for (std::size_t k = 1; k < width; ++k) {
        unsigned char d = b(i + k);
        if (d < (k == 1 ? lo : 0x80) || d > (k == 1 ? hi : 0xBF)) return 0;
    }
    return width;
}

}  // namespace

namespace {

// Bytes written as they are whatever follows them: printable ASCII other than the five that
// markup uses.
constexpr auto kPlainByte = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c) t[c] = true;
    for (unsigned char c : {'"', '&', '\'', '<', '>'}) t[c] = false;
    return t;
}();

}  // namespace

namespace {

// What stands for the byte sequence at `text[i]`, whose first byte is not plain: `rep` in its
// place (none: copied as it stands), or nothing when `drop`; `len` bytes are taken.
struct Escape {
    const char* rep = nullptr;
    std::size_t len = 1;
    bool drop = false;
};

Escape escape_at(std::string_view text, std::size_t i) {
    Escape e;
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        switch (c) {
        case '\t':
            e.rep = "&#9;";
            break;
        case '\n':
            e.rep = "&#10;";
            break;
        case '\r':
            e.rep = "&#13;";
            break;
        case '"':
            e.rep = "&quot;";
            break;
        case '&':
            e.rep = "&amp;";
            break;
        case '\'':
            e.rep = "&apos;";
            break;
        case '<':
            e.rep = "&lt;";
            break;
        case '>':
            e.rep = "&gt;";
            break;
        default:
            e.drop = c < 0x20;
            break;
        }
    } else {
        e.len = seq(text, i);
        if (e.len == 0) {
            e.len = 1;
            e.rep = "\xEF\xBF\xBD";
        } else if (e.len == 3 && c == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                   static_cast<unsigned char>(text[i + 2]) >= 0xBE) {
            e.drop = true;  // U+FFFE, U+FFFF
        }
    }
    return e;
}

// The longest that `escape_at` makes of one byte.
constexpr std::size_t kMaxEscapedByte = 6;

// `esc` written onto the end of `out`: what `W` appends, without a text of its own each time.
void esc_into(std::string& out, std::string_view text) {
    std::size_t run = 0;  // start of the pending run of bytes copied unchanged
    auto flush = [&](std::size_t upto) {
        if (upto > run) out.append(text.substr(run, upto - run));
    };
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (kPlainByte[c]) {
            ++i;
            continue;
        }
        Escape e = escape_at(text, i);
        if (e.rep || e.drop) {
            flush(i);
            if (e.rep) out.append(e.rep);
            run = i + e.len;
        }
        i += e.len;
    }
    flush(text.size());
}

// Writes element trees into a string through a pointer, making room for a name, an attribute or
// a short text at a time, so that each piece costs a copy rather than an append. The string holds
// unwritten room until `finish`.
template <class E>
class TreeWriter {
public:
    explicit TreeWriter(std::string& out) : out_(out), at_(out.size()) {}

    void element(const E& e, int depth) {
        if (depth > limits::kMaxTreeDepth) return;
        if (foreign(e.name)) return;
        room(e.name.size() + 1);
        put('<');
        put(e.name);
        for (const auto& [k, v] : e.attrs) {
            if (foreign(k)) continue;
            room(k.size() + 4);
            put(' ');
            put(k);
            put('=');
            put('"');
            text(v);
            room(1);
            put('"');
        }
        if (e.nodes.empty()) {
            room(2);
            put('/');
            put('>');
            return;
        }
        room(1);
        put('>');
        for (const auto& n : e.nodes) {
            if (const auto* t = n.text())
                text(*t);
            else
                element(*n.el(), depth + 1);
        }
        room(e.name.size() + 3);
        put('<');
        put('/');
        put(e.name);
        put('>');
    }

    void finish() { out_.resize(at_); }

private:
    // A name of a namespace no table knows, which is not written.
    static bool foreign(std::string_view name) { return name.size() >= 2 && name[0] == '?' && name[1] == ':'; }
    // Room for `n` more bytes.
    void room(std::size_t n) {
        if (out_.size() - at_ >= n) [[likely]]
            return;
        out_.resize(std::max(out_.size() * 2, at_ + n + 1024));
    }
    void put(char c) { out_[at_++] = c; }
    void put(std::string_view s) {
        std::memcpy(out_.data() + at_, s.data(), s.size());
        at_ += s.size();
    }
    void text(std::string_view t) {
        if (t.size() > 4096) {
            // A long text is escaped by appending rather than given room for its worst case.
            finish();
            esc_into(out_, t);
            at_ = out_.size();
            return;
        }
        room(t.size() * kMaxEscapedByte);
        char* p = out_.data() + at_;
        for (std::size_t i = 0; i < t.size();) {
            unsigned char c = static_cast<unsigned char>(t[i]);
            if (kPlainByte[c]) {
                *p++ = static_cast<char>(c);
                ++i;
                continue;
            }
            Escape e = escape_at(t, i);
            if (e.rep) {
                for (const char* r = e.rep; *r; ++r) *p++ = *r;
            } else if (!e.drop) {
                std::memcpy(p, t.data() + i, e.len);
                p += e.len;
            }
            i += e.len;
        }
        at_ = static_cast<std::size_t>(p - out_.data());
    }

    std::string& out_;
    std::size_t at_;
};

template <class E>
void write_el(std::string& out, const E& e, int depth) {
    TreeWriter<E> w(out);
    w.element(e, depth);
    w.finish();
}

}  // namespace

std::string esc(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    esc_into(out, text);
    return out;
}

std::string El::to_xml() const {
    std::string out;
    write_el(out, *this, 0);
    return out;
}

std::string Elem::to_xml() const {
    std::string out;
    write_el(out, *this, 0);
    return out;
}

void W::attr(std::string_view name, std::string_view value) {
    out_.push_back(' ');
    out_.append(name);
    out_.append("=\"");
    esc_into(out_, value);
    out_.push_back('"');
}

W& W::attrs(std::initializer_list<AttrView> list) {
    for (const auto& [k, v] : list) attr(k, v);
    return *this;
}
W& W::attrs(const Attrs& list) {
    for (const auto& [k, v] : list) attr(k, v);
    return *this;
}

W& W::open(std::string_view name, std::initializer_list<AttrView> list) {
    out_.push_back('<');
    out_.append(name);
    attrs(list);
    out_.push_back('>');
    return *this;
}
W& W::open(std::string_view name, const Attrs& list) {
    out_.push_back('<');
    out_.append(name);
    attrs(list);
    out_.push_back('>');
    return *this;
}

W& W::empty(std::string_view name, std::initializer_list<AttrView> list) {
    out_.push_back('<');
    out_.append(name);
    attrs(list);
    out_.append("/>");
    return *this;
}
W& W::empty(std::string_view name, const Attrs& list) {
    out_.push_back('<');
    out_.append(name);
    attrs(list);
    out_.append("/>");
    return *this;
}

W& W::leaf(std::string_view name, std::initializer_list<AttrView> list, std::string_view text) {
    open(name, list);
    esc_into(out_, text);
    return close(name);
}
W& W::leaf(std::string_view name, const Attrs& list, std::string_view text) {
    open(name, list);
    esc_into(out_, text);
    return close(name);
}

W& W::val(std::string_view name, std::string_view value) {
    out_.push_back('<');
    out_.append(name);
    attr("w:val", value);
    out_.append("/>");
    return *this;
}

W& W::close(std::string_view name) {
    out_.append("</");
    out_.append(name);
    out_.push_back('>');
    return *this;
}

}  // namespace quirewell::xml
