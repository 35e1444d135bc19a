#include "xml/write.hpp"
#include "xml/view.hpp"

#include <array>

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

template <class E>
void write_el(std::string& out, const E& e, int depth) {
    if (depth > limits::kMaxTreeDepth) return;
    if (e.name.starts_with("?:")) return;
    out.push_back('<');
    out.append(e.name);
    for (const auto& [k, v] : e.attrs) {
        if (k.starts_with("?:")) continue;
        out.push_back(' ');
        out.append(k);
        out.append("=\"");
        esc_into(out, v);
        out.push_back('"');
    }
    if (e.nodes.empty()) {
        out.append("/>");
        return;
    }
    out.push_back('>');
    for (const auto& n : e.nodes) {
        if (const auto* t = n.text())
            esc_into(out, *t);
        else
            write_el(out, *n.el(), depth + 1);
    }
    out.append("</");
    out.append(e.name);
    out.push_back('>');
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
        const char* rep = nullptr;
        std::size_t len = 1;
        bool drop = false;
        if (c < 0x80) {
            switch (c) {
            case '\t':
                rep = "&#9;";
                break;
            case '\n':
                rep = "&#10;";
                break;
            case '\r':
                rep = "&#13;";
                break;
            case '"':
                rep = "&quot;";
                break;
            case '&':
                rep = "&amp;";
                break;
            case '\'':
                rep = "&apos;";
                break;
            case '<':
                rep = "&lt;";
                break;
            case '>':
                rep = "&gt;";
                break;
            default:
                drop = c < 0x20;
                break;
            }
        } else {
            len = seq(text, i);
            if (len == 0) {
                len = 1;
                rep = "\xEF\xBF\xBD";
            } else if (len == 3 && c == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                       static_cast<unsigned char>(text[i + 2]) >= 0xBE) {
                drop = true;  // U+FFFE, U+FFFF
            }
        }
        if (rep || drop) {
            flush(i);
            if (rep) out.append(rep);
            run = i + len;
        }
        i += len;
    }
    flush(text.size());
}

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
