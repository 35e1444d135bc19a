/*
 * Reads JSON from a byte range in one forward pass, token by token, as its callers ask for
 * strings, numbers, brackets and separators. All methods share one read position: peek moves it to
 * the next token, and the token methods check and consume from there. Nesting is counted by enter
 * and leave against a fixed limit, while skip_value tracks its open containers on a stack of its
 * own. Errors leave by exception through fail_at, which works out line and column only then.
 */
#include "docjson/reader.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "docjson/number.hpp"

namespace quirewell::docjson {

namespace {

// The length of the well-formed UTF-8 sequence at p (lead byte 0x80 or above), or 0.
std::size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
    // A well-formed sequence with such a lead byte has at least two bytes, so a decoded length of
    // 0 or 1 is taken as malformed.
    const auto d = base::utf8::decode(std::string_view(reinterpret_cast<const char*>(p), end - p), 0);
    return d.len > 1 ? d.len : 0;
}

}  // namespace

// Only pointers are kept, so the text must outlive the reader and the string views it hands out.
Reader::Reader(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

// The position does move past white space, so pos(), bump() and fail() afterwards refer to the
// byte returned. Going through unsigned char keeps the byte 0xFF at 255, apart from the -1 for the
// end.
int Reader::peek() {
    while (p_ < end_) {
        char c = *p_;
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            ++p_;
            continue;
        }
        return static_cast<unsigned char>(c);
    }
    return -1;
}

void Reader::fail(std::string message) const { fail_at(std::move(message), p_); }

void Reader::fail_at(std::string message, const char* at) const {
    if (at > end_) at = end_;
    std::uint32_t line = 1;
    const char* line_start = begin_;
    for (const char* q = begin_; q < at; ++q) {
        if (*q == '\n') {
            ++line;
            line_start = q + 1;
        }
    }
    throw detail::Failure{std::move(message), line, static_cast<std::uint32_t>(at - line_start)};
}

// Must come right after the opening bracket is consumed, because the byte before the position is
// recorded as the container's kind. Depths run from 1 to kMaxNesting, which is why open_ has one
// slot more than the limit; checking before the increment keeps the index inside it.
void Reader::enter() {
    if (depth_ >= limits::kMaxNesting) fail("recursion limit exceeded");
    ++depth_;
    open_[depth_] = p_[-1];
}

// Any other byte leaves the position where peek put it. In an object a comma is not taken, unlike
// in an array.
void Reader::past_held(char enclosing) {
    int b = peek();
    if (enclosing == '[') {
        if (b == ']') {
            ++p_;
        } else if (b == ',') {
            ++p_;
            peek();
        }
    } else if (enclosing == '{' && b == '}') {
        ++p_;
    }
}

void Reader::expect(char c, const char* message) {
    int b = peek();
    if (b == static_cast<unsigned char>(c)) {
        ++p_;
        return;
    }
    // The end of input is worded as an object's, which suits the colon after a member name.
    if (b < 0) fail("EOF while parsing an object");
    fail_at(message, p_ + 1);
}

bool Reader::next_or_close(char close) {
    int b = peek();
    if (b == ',') {
        ++p_;
        // Looking past the comma refuses "[1,]" here, and leaves the position on the first byte of
        // the next element or name.
        if (peek() == static_cast<unsigned char>(close)) fail_at("trailing comma", p_ + 1);
        return true;
    }
    if (b == static_cast<unsigned char>(close)) {
        ++p_;
        return false;
    }
    if (b < 0) fail(close == ']' ? "EOF while parsing a list" : "EOF while parsing an object");
    fail_at(close == ']' ? "expected `,` or `]`" : "expected `,` or `}`", p_ + 1);
}

// On false the first element is still unread and unchecked; in "[,1]" the comma is left for
// whoever reads the value to refuse.
bool Reader::empty_or_first(char close) {
    int b = peek();
    if (b == static_cast<unsigned char>(close)) {
        ++p_;
        return true;
    }
    if (b < 0) fail(close == ']' ? "EOF while parsing a list" : "EOF while parsing an object");
    return false;
}

std::string_view Reader::key() {
    int b = peek();
    if (b < 0) fail("EOF while parsing an object");
    if (b != '"') fail_at("key must be a string", p_ + 1);
    return string();
}

// A string without escapes is returned as a view straight into the input. At the first backslash
// the part before it is copied to scratch_ and scan_string_slow goes on from the backslash itself,
// so nothing is read twice. The next string with an escape overwrites scratch_, so copy a result
// that has to last, for instance across skip_value or key.
std::string_view Reader::string() {
    ++p_;  // the opening quotation mark
    const char* start = p_;
    while (p_ < end_) {
        unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            std::string_view s(start, static_cast<std::size_t>(p_ - start));
            ++p_;
            return s;
        }
        if (c == '\\') {
            scratch_.assign(start, p_);
            scan_string_slow(scratch_);
            return scratch_;
        }
        if (c < 0x20) fail_at("control character (\\u0000-\\u001F) found while parsing a string", p_ + 1);
        if (c < 0x80) {
            ++p_;
            continue;
        }
        std::size_t n =
            utf8_sequence(reinterpret_cast<const unsigned char*>(p_), reinterpret_cast<const unsigned char*>(end_));
        if (n == 0) fail_at("invalid unicode code point", p_ + 1);
        p_ += n;
    }
    fail_at("EOF while parsing a string", end_);
}

// Four digits give at most 0xFFFF, so the sum cannot overflow: 00e9 gives 14 * 16 + 9 = 233. The
// digit is consumed before it is judged, so p_ is already one past a bad one.
std::uint32_t Reader::hex4() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (p_ >= end_) fail_at("EOF while parsing a string", end_);
        int h = base::hex_digit(*p_);
        ++p_;
        if (h < 0) fail_at("invalid escape", p_);
        v = v * 16 + static_cast<std::uint32_t>(h);
    }
    return v;
}

// Starts inside the string and appends to what `out` already holds, up to and including the
// closing quotation mark.
void Reader::scan_string_slow(std::string& out) {
    while (p_ < end_) {
        unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            ++p_;
            return;
        }
        if (c == '\\') {
            ++p_;
            // Leaves the loop, so a backslash as the last byte is reported as an unfinished
            // string.
            if (p_ >= end_) break;
            char e = *p_++;
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::uint32_t cp = hex4();
                // A code point above 0xFFFF is escaped as two UTF-16 halves, high then low. A low
                // half that comes first has no partner and is refused.
                if (cp >= 0xDC00 && cp <= 0xDFFF) fail_at("lone leading surrogate in hex escape", p_);
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (p_ >= end_) fail_at("EOF while parsing a string", end_);
                    // The length is tested first, so p_[1] is never read beyond the end.
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
                        fail_at("unexpected end of hex escape", p_ + 1);
                    }
                    p_ += 2;
                    std::uint32_t lo = hex4();
                    if (lo < 0xDC00 || lo > 0xDFFF) fail_at("lone leading surrogate in hex escape", p_);
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                base::utf8::append(out, cp);
                break;
            }
            default:
                fail_at("invalid escape", p_);
            }
            continue;
        }
        if (c < 0x20) fail_at("control character (\\u0000-\\u001F) found while parsing a string", p_ + 1);
        if (c < 0x80) {
            // Copy the run of plain bytes at once.
            const char* q = p_ + 1;
            while (q < end_ && static_cast<unsigned char>(*q) >= 0x20 && static_cast<unsigned char>(*q) < 0x80 &&
                   *q != '"' && *q != '\\')
                ++q;
            out.append(p_, q);
            p_ = q;
            continue;
        }
        std::size_t n =
            utf8_sequence(reinterpret_cast<const unsigned char*>(p_), reinterpret_cast<const unsigned char*>(end_));
        if (n == 0) fail_at("invalid unicode code point", p_ + 1);
        out.append(p_, n);
        p_ += n;
    }
    fail_at("EOF while parsing a string", end_);
}

// Scans the token by the JSON grammar first, then picks the narrowest kind. Integers from 0 to
// 2^64 - 1 become unsigned_, those from -2^63 to -1 negative, and all else floating, including
// 18446744073709551616 and anything with a fraction or exponent, such as 1.0 or 1e2. The first
// byte is read unchecked, so the caller must have peeked it.
Reader::Number Reader::number() {
    Number n;
    n.start = p_;
    const char* q = p_;
    bool negative = false;
    if (*q == '-') {
        negative = true;
        ++q;
    }
    if (q >= end_) fail_at("EOF while parsing a value", end_);
    const char* int_start = q;
    if (*q == '0') {
        ++q;
        // JSON allows no leading zeros: 0 and 0.5 pass, 012 does not.
        if (q < end_ && base::is_ascii_digit(*q)) fail_at("invalid number", q + 1);
    } else if (base::is_ascii_digit(*q)) {
        while (q < end_ && base::is_ascii_digit(*q)) ++q;
    } else {
        fail_at("invalid number", q + 1);
    }
    const char* int_end = q;
    bool floating = false;
    if (q < end_ && *q == '.') {
        ++q;
        if (q >= end_) fail_at("EOF while parsing a value", end_);
        if (!base::is_ascii_digit(*q)) fail_at("invalid number", q + 1);
        while (q < end_ && base::is_ascii_digit(*q)) ++q;
        floating = true;
    }
    long exp_value = 0;
    if (q < end_ && (*q == 'e' || *q == 'E')) {
        ++q;
        bool exp_negative = false;
        if (q < end_ && (*q == '+' || *q == '-')) {
            exp_negative = *q == '-';
            ++q;
        }
        if (q >= end_) fail_at("EOF while parsing a value", end_);
        if (!base::is_ascii_digit(*q)) fail_at("invalid number", q + 1);
        while (q < end_ && base::is_ascii_digit(*q)) {
            // Further digits are dropped once the value has nine, so it stays below 10^9 and
            // cannot overflow even a 32-bit long. It only serves to tell overflow from underflow,
            // where such sizes decide alike.
            if (exp_value < 100000000) exp_value = exp_value * 10 + (*q - '0');
            ++q;
        }
        if (exp_negative) exp_value = -exp_value;
        floating = true;
    }
    p_ = q;
    n.end = q;
    if (!floating) {
        std::uint64_t v = 0;
        auto r = std::from_chars(int_start, int_end, v);
        if (r.ec == std::errc()) {
            if (!negative) {
                n.kind = Number::unsigned_;
                n.u = v;
                return n;
            }
            // "-0" is no integer: it stands for the float -0.0, as a number beyond the 64-bit
            // integers does.
            if (v != 0 && v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
                n.kind = Number::negative;
                // Negating in unsigned arithmetic also works for 2^63, whose positive value does
                // not fit the signed type: it becomes the smallest 64-bit integer.
                n.i = static_cast<std::int64_t>(0 - v);
                return n;
            }
        }
    }
    n.kind = Number::floating;
    double d = 0;
    auto r = std::from_chars(n.start, n.end, d);
    // from_chars gives the same error for too large and too small, and leaves d as it was. For
    // 1e400 the estimate is 1 + 400 = 401, so it is refused; for 1e-400 it is 1 - 400 = -399, so
    // it becomes zero with its sign kept.
    if (r.ec == std::errc::result_out_of_range) {
        // Under- or overflow: the magnitude's decimal exponent tells which.
        const char* first = int_start;
        while (first < int_end && *first == '0') ++first;
        long magnitude = static_cast<long>(int_end - first) + exp_value;
        if (first == int_end) {
            magnitude = exp_value;  // fraction only: leading zeros after the point count too
        }
        if (magnitude > 0) fail_at("number out of range", n.end);
        d = negative ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || !std::isfinite(d)) {
        fail_at("number out of range", n.end);
    }
    n.f = d;
    return n;
}

// Integers convert directly and may round, but cannot overflow: the largest, about 1.8e19, is far
// below the 32-bit float limit of about 3.4e38.
float Reader::to_f32(const Number& n) const {
    switch (n.kind) {
    case Number::unsigned_:
        return static_cast<float>(n.u);
    case Number::negative:
        return static_cast<float>(n.i);
    case Number::floating:
        break;
    }
    if (value_form_) {
        // A parsed value holds its number as a 64-bit float, which is rounded once more. One beyond
        // the 32-bit range is refused rather than kept as infinite: the document would be written
        // with null in its place, losing a set size or indent, and a page width or margin so
        // written keeps the native file from opening.
        const float g = static_cast<float>(n.f);
        if (!std::isfinite(g)) fail_at("number out of range", n.end);
        return g;
    }
    // The text is read straight to 32 bits rather than through its 64-bit value: rounded twice,
    // the text written for ±7.038531e-26 would read back as the neighbouring float, so a saved
    // document or recovery snapshot would not come back equal to what was written.
    float f = 0;
    auto r = std::from_chars(n.start, n.end, f);
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow gives zero; overflow is refused. The 64-bit value tells them apart.
        if (std::fabs(n.f) > 1) fail_at("number out of range", n.end);
        f = std::signbit(n.f) ? -0.0f : 0.0f;
    } else if (r.ec != std::errc() || !std::isfinite(f)) {
        fail_at("number out of range", n.end);
    }
    return f;
}

// Looks only at the letters of the word; in "nullx" the x is left for the next separator check.
// False is returned for "null" as well as "false", so the caller has to know which word it asked
// for.
bool Reader::literal(std::string_view word) {
    for (char c : word) {
        if (p_ >= end_) fail_at("EOF while parsing a value", end_);
        if (*p_ != c) fail_at("expected ident", p_ + 1);
        ++p_;
    }
    return word == "true";
}

// Open containers are held as a stack of the closing brackets they await, not by recursion, so
// deep nesting uses heap memory and not the call stack. Skipped text is still checked in full for
// syntax. depth_ itself does not change, so there is nothing to give back afterwards.
void Reader::skip_value(bool counted) {
    std::vector<char> stack;
    auto take_unit = [&] {
        // The same test as in enter, with the containers on the local stack added to those already
        // open. An empty container needs its unit too.
        if (counted && depth_ + static_cast<int>(stack.size()) >= limits::kMaxNesting) fail("recursion limit exceeded");
    };
    for (;;) {
        // A value is due.
        int b = peek();
        bool done_value = true;
        switch (b) {
        case '{':
            ++p_;
            take_unit();
            // An empty container is already a complete value: this leaves the switch with
            // done_value still true. A non-empty one clears it, and the outer loop goes on to the
            // first value inside.
            if (empty_or_first('}')) break;
            stack.push_back('}');
            key();
            colon();
            done_value = false;
            break;
        case '[':
            ++p_;
            take_unit();
            if (empty_or_first(']')) break;
            stack.push_back(']');
            done_value = false;
            break;
        case '"':
            string();
            break;
        case 't':
            literal("true");
            break;
        case 'f':
            literal("false");
            break;
        case 'n':
            literal("null");
            break;
        case -1:
            fail("EOF while parsing a value");
        default:
            if (b == '-' || base::is_ascii_digit(static_cast<char>(b))) {
                number();
                break;
            }
            fail_at("expected value", p_ + 1);
        }
        if (!done_value) continue;
        // After a value: close what ends here.
        for (;;) {
            // A closed container is itself a finished value, so the loop goes on with its parent.
            // In "[[1],2]" the bracket after 1 pops the inner array, the comma then belongs to the
            // outer one, and 2 is read next; the last bracket empties the stack and ends the skip.
            if (stack.empty()) return;
            char close = stack.back();
            if (next_or_close(close)) {
                if (close == '}') {
                    key();
                    colon();
                }
                break;
            }
            stack.pop_back();
        }
    }
}

// Scalars are consumed whole, so a malformed one fails with its own syntax error instead of being
// described. Of an array or object just the opening bracket is taken.
std::string Reader::describe_value() {
    int b = peek();
    switch (b) {
    case 'n':
        literal("null");
        return "null";
    case 't':
        literal("true");
        return "boolean `true`";
    case 'f':
        literal("false");
        return "boolean `false`";
    case '"':
        return "string " + describe_string(string());
    case '[':
        ++p_;
        return "sequence";
    case '{':
        ++p_;
        return "map";
    case -1:
        fail("EOF while parsing a value");
    default:
        break;
    }
    if (b == '-' || base::is_ascii_digit(static_cast<char>(b))) {
        Number n = number();
        switch (n.kind) {
        case Number::unsigned_:
            return "integer `" + std::to_string(n.u) + "`";
        case Number::negative:
            return "integer `" + std::to_string(n.i) + "`";
        case Number::floating:
            return "floating point `" + describe_f64(n.f) + "`";
        }
    }
    fail_at("expected value", p_ + 1);
}

// The value is described first because that moves the position: the error then points at its last
// byte. For a text of 12 it reads "invalid type: integer `12`, expected ..." at column 2.
void Reader::invalid_type(std::string_view wanted) {
    std::string found = describe_value();
    fail("invalid type: " + found + ", expected " + std::string(wanted));
}

std::string describe_string(std::string_view s) { return base::utf8::debug_quoted(s); }

// Two names give "`body` or `part`", three or more "one of `a`, `b`, `c`". The caller passes at
// least one name, as with none the list after "one of" would be blank.
std::string variant_list(const std::string_view* names, std::size_t n) {
    std::string out;
    if (n == 1) return "`" + std::string(names[0]) + "`";
    if (n == 2) return "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
    out = "one of ";
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ", ";
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

}  // namespace quirewell::docjson
