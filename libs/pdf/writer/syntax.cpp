#include "pdf/writer/syntax.hpp"

#include <libdeflate.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/utf8.hpp"

namespace quirewell::pdf::writer::syntax {

void num(std::string& out, double v) {
    if (!std::isfinite(v)) v = 0;
    double r = std::round(v * 10000.0) / 10000.0;
    if (r == 0 || std::abs(r) >= 1e15) {
        out += r == 0 ? "0" : (r < 0 ? "-1000000000000000" : "1000000000000000");
        return;
    }
    // Whole numbers are most of what a page holds.
    if (r == std::trunc(r)) {
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(r));
        out.append(buf, end);
        return;
    }
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 4);
    if (ec != std::errc()) {
        out += '0';
        return;
    }
    char* e = end;
    while (e > buf && e[-1] == '0') --e;
    if (e > buf && e[-1] == '.') --e;
    out.append(buf, e);
}

std::string num(double v) {
    std::string s;
    num(s, v);
    return s;
}

namespace {

// The bytes with each byte `plain` refuses written as `mark` and two hex digits.
template <class Plain>
std::string escaped(std::string_view bytes, char mark, Plain plain) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (plain(c)) {
            out += char(c);
        } else {
            out += mark;
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string name(std::string_view n) {
    return "/" + escaped(n, '#', [](unsigned char c) {
               return c > 0x20 && c < 0x7F && std::string_view("()<>[]{}/%#").find(char(c)) == std::string_view::npos;
           });
}

std::string literal(std::string_view bytes) {
    std::string out = "(";
    for (unsigned char c : bytes) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c > 0x7E) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", unsigned(c));
            out += buf;
        } else {
            out += char(c);
        }
    }
    out += ')';
    return out;
}

std::string utf16_hex(std::string_view utf8) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    auto unit = [&](uint16_t u) {
        out += hex[(u >> 12) & 15];
        out += hex[(u >> 8) & 15];
        out += hex[(u >> 4) & 15];
        out += hex[u & 15];
    };
    for (std::size_t i = 0; i < utf8.size();) {
        auto d = base::utf8::decode(utf8, i);
        i += d.len ? d.len : 1;
        char32_t cp = d.cp;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(uint16_t(0xD800 + (cp >> 10)));
            unit(uint16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            unit(uint16_t(cp));
        }
    }
    return out;
}

std::string text(std::string_view utf8) {
    bool ascii = true;
    for (unsigned char c : utf8) ascii = ascii && c >= 0x20 && c < 0x7F;
    if (ascii) return literal(utf8);
    return "<FEFF" + utf16_hex(utf8) + ">";
}

std::string xml(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto d = base::utf8::decode(utf8, i);
        i += d.len ? d.len : 1;
        char32_t c = d.cp;
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        case '\'':
            out += "&apos;";
            continue;
        default:
            break;
        }
        bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
                       (c >= 0x10000 && c <= 0x10FFFF);
        if (allowed) base::utf8::append(out, c);
    }
    return out;
}

std::string uri(std::string_view utf8) {
    return escaped(utf8, '%', [](unsigned char c) { return c > 0x20 && c < 0x7F; });
}

namespace {

// The compressor of this thread (streams are compressed on several at once), made once: making
// one costs more than compressing a short stream.
struct Owned {
    libdeflate_compressor* c = nullptr;
    ~Owned() { libdeflate_free_compressor(c); }
};
thread_local Owned owned;

libdeflate_compressor* compressor() {
    if (!owned.c) owned.c = libdeflate_alloc_compressor(6);
    return owned.c;
}

}  // namespace

void let_go_compressor() {
    libdeflate_free_compressor(owned.c);
    owned.c = nullptr;
}

std::string deflate(std::span<const uint8_t> bytes) {
    libdeflate_compressor* c = compressor();
    if (!c) return {};
    // Room for the worst case, not written beforehand: of a large stream's room, only the pages
    // the compressed bytes reach are ever touched.
    std::size_t made = 0;
    std::string out;
    out.resize_and_overwrite(libdeflate_zlib_compress_bound(c, bytes.size()), [&](char* room, std::size_t size) {
        made = libdeflate_zlib_compress(c, bytes.data(), bytes.size(), room, size);
        return made;
    });
    if (made == 0) return {};
    return out;
}

}  // namespace quirewell::pdf::writer::syntax
