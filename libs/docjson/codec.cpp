#include "docjson/codec.hpp"

#include "docjson/number.hpp"

namespace quirewell::docjson::detail {

std::string describe_number(const Reader::Number& n) {
    switch (n.kind) {
    case Reader::Number::unsigned_:
        return std::to_string(n.u);
    case Reader::Number::negative:
        return std::to_string(n.i);
    case Reader::Number::floating:
        break;
    }
    return describe_f64(n.f);
}

void Codec<char32_t>::write(Writer& w, char32_t c) {
    std::string s;
    std::uint32_t cp = c;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    w.string(s);
}

void Codec<char32_t>::read(Reader& r, char32_t& v) {
    if (r.peek() != '"') r.invalid_type("a character");
    std::string_view s = r.string();
    // The reader has checked the UTF-8; decode the one character.
    auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])); };
    std::size_t n = s.empty() ? 0 : u(0) < 0x80 ? 1 : u(0) < 0xE0 ? 2 : u(0) < 0xF0 ? 3 : 4;
    if (n == 0 || s.size() != n) r.fail("invalid value: string " + describe_string(s) + ", expected a character");
    std::uint32_t cp = n == 1   ? u(0)
                       : n == 2 ? ((u(0) & 0x1F) << 6) | (u(1) & 0x3F)
                       : n == 3 ? ((u(0) & 0x0F) << 12) | ((u(1) & 0x3F) << 6) | (u(2) & 0x3F)
                                : ((u(0) & 0x07) << 18) | ((u(1) & 0x3F) << 12) | ((u(2) & 0x3F) << 6) | (u(3) & 0x3F);
    v = static_cast<char32_t>(cp);
}

void Codec<std::vector<std::uint8_t>>::read(Reader& r, std::vector<std::uint8_t>& v) {
    v.clear();
    read_elements(r, "a sequence", [&] {
        // Fast path: up to three plain digits; anything else takes the general integer reader.
        int b = r.peek();
        const char* p = r.pos();
        const char* end = r.end();
        unsigned value = 0;
        int digits = 0;
        while (digits < 4 && b >= '0' && b <= '9') {
            value = value * 10 + static_cast<unsigned>(b - '0');
            ++digits;
            b = p + digits < end ? static_cast<unsigned char>(p[digits]) : -1;
        }
        bool plain = digits > 0 && digits <= 3 && value <= 255 && !(digits > 1 && p[0] == '0') && b != '.' &&
                     b != 'e' && b != 'E';
        if (plain) {
            r.seek(p + digits);
            v.push_back(static_cast<std::uint8_t>(value));
        } else {
            std::uint8_t x = 0;
            read_integer(r, x);
            v.push_back(x);
        }
    });
}

std::uint32_t read_id_key(Reader& r) {
    int b = r.peek();
    if (b < 0) r.fail("EOF while parsing an object");
    if (b != '"') r.fail_at("key must be a string", r.pos() + 1);
    r.bump();
    int c = r.raw();
    if (c < 0) r.fail("EOF while parsing a string");
    if (c != '-' && !(c >= '0' && c <= '9'))
        r.fail_at("invalid value: expected key to be a number in quotes", r.pos() + 1);
    std::uint32_t id = 0;
    read_integer(r, id);
    if (r.raw() < 0) r.fail("EOF while parsing a string");
    if (r.raw() != '"') r.fail_at("expected `\"`", r.pos() + 1);
    r.bump();
    return id;
}

}  // namespace quirewell::docjson::detail
