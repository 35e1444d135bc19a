/*
 * Converts single characters and byte sequences from JSON, writes characters back as strings, and
 * reads object keys that hold a number in quotes. All readers work on the one Reader cursor, so
 * each must leave it just past what it consumed. Input that does not fit ends in the reader's
 * error calls, with numbers put into words by kind.
 */
#include "docjson/codec.hpp"

#include "base/utf8.hpp"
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

void Codec<char32_t>::write(Writer& w, char32_t c) { w.string(base::utf8::encode(c)); }

void Codec<char32_t>::read(Reader& r, char32_t& v) {
    if (r.peek() != '"') r.invalid_type("a character");
    std::string_view s = r.string();
    // The reader has checked the UTF-8: one character is one decoded sequence covering the text.
    const auto d = s.empty() ? base::utf8::Decoded{0, 0} : base::utf8::decode(s, 0);
    // The empty test is needed by itself: an empty string gives length 0, which equals its size.
    // For "ab" the first sequence covers one byte of two, so it is refused.
    if (s.empty() || d.len != s.size())
        r.fail("invalid value: string " + describe_string(s) + ", expected a character");
    v = d.cp;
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
        // Reading up to a fourth digit lets 1000 be told from 100; 256, 07 and 1.5 also leave the
        // fast path.
        while (digits < 4 && b >= '0' && b <= '9') {
            value = value * 10 + static_cast<unsigned>(b - '0');
            ++digits;
            b = p + digits < end ? static_cast<unsigned char>(p[digits]) : -1;
        }
        bool plain = digits > 0 && digits <= 3 && value <= 255 && !(digits > 1 && p[0] == '0') && b != '.' &&
                     b != 'e' && b != 'E';
        if (plain) {
            // The cursor moves only here, so otherwise read_integer starts at the number's first
            // digit.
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
    // A minus sign passes, leaving read_integer to judge it; a space after the opening quote does
    // not.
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
