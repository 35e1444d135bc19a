#include "docjson/writer.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "docjson/number.hpp"
#include "docjson/value_builder.hpp"

namespace quirewell::docjson {

namespace {

// The index of the first byte at or after `i` that a JSON string must escape (a quotation
// mark, a backslash or a control character), or the size; eight bytes at a time.
std::size_t next_escape(std::string_view v, std::size_t i) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto has_zero = [&](std::uint64_t x) { return (x - ones) & ~x & highs; };
    while (i + 8 <= v.size()) {
        std::uint64_t x;
        std::memcpy(&x, v.data() + i, 8);
        std::uint64_t hit = has_zero(x ^ (ones * '"')) | has_zero(x ^ (ones * '\\')) | ((x - ones * 0x20) & ~x & highs);
        if (hit) break;
        i += 8;
    }
    for (; i < v.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(v[i]);
        if (c < 0x20 || c == '"' || c == '\\') return i;
    }
    return v.size();
}

// The decimal digits of a byte, written into `out`; gives their number.
std::size_t byte_digits(char* out, unsigned v) {
    std::size_t k = 0;
    if (v >= 100) out[k++] = static_cast<char>('0' + v / 100);
    if (v >= 10) out[k++] = static_cast<char>('0' + v / 10 % 10);
    out[k++] = static_cast<char>('0' + v % 10);
    return k;
}

}  // namespace

Writer::Writer(Form form, std::uint64_t budget, std::string over_budget)
    : form_(form), budget_(budget), over_budget_(std::move(over_budget)) {
    out_.reserve(128);
}

Writer::Writer(ValueBuilder& value) : form_(Form::value), budget_(static_cast<std::uint64_t>(-1)), value_(&value) {}

void Writer::over() const { throw detail::Failure{over_budget_}; }

void Writer::refused(const Error& e) { throw detail::Failure{e.message}; }

void Writer::newline_indent(int depth) {
    static constexpr std::string_view spaces =
        "                                                                                ";
    put('\n');
    std::size_t n = static_cast<std::size_t>(depth) * 2;
    while (n > 0) {
        std::size_t k = n < spaces.size() ? n : spaces.size();
        put(spaces.substr(0, k));
        n -= k;
    }
}

void Writer::open(char c) {
    if (depth_ >= limits::kMaxNesting)
        throw detail::Failure{"the document nests more than " + std::to_string(limits::kMaxNesting) +
                              " levels deep and cannot be written"};
    put(c);
    ++depth_;
    written_ = false;
}

void Writer::close(char c) {
    const bool received = written_;
    --depth_;
    if (form_ == Form::pretty && received) newline_indent(depth_);
    put(c);
    written_ = true;
}

void Writer::begin_object() {
    if (value_) return value_->open(true);
    open('{');
}
void Writer::end_object() {
    if (value_) return value_->close();
    close('}');
}
bool Writer::open_record(std::size_t members) {
    begin_object();
    if (members > 0) return true;
    end_object();
    return false;
}
void Writer::begin_array() {
    if (value_) return value_->open(false);
    open('[');
}
void Writer::end_array() {
    if (value_) return value_->close();
    close(']');
}

void Writer::element() {
    if (value_) return;
    if (written_) put(',');
    if (form_ == Form::pretty) newline_indent(depth_);
}

void Writer::key(std::string_view name) {
    if (value_) return value_->key(name);
    if (next_escape(name, 0) != name.size() || name.size() > 60) {
        element();
        text(name);
        put(form_ == Form::pretty ? std::string_view(": ") : std::string_view(":"));
        return;
    }
    member(name);
}

void Writer::member(std::string_view name) {
    if (value_) return value_->key(name);
    if (form_ == Form::pretty) {
        element();
        put('"');
        put(name);
        put("\": ");
        return;
    }
    // Compact: the separator, the quotation marks, the name and the colon, each a piece of its
    // own, so that a budget running out stops the text after the last piece that fitted.
    if (written_) put(',');
    put('"');
    put(name);
    put('"');
    put(':');
}

void Writer::null() {
    if (value_) return value_->null();
    put("null");
    written_ = true;
}
void Writer::boolean(bool v) {
    if (value_) return value_->boolean(v);
    put(v ? std::string_view("true") : std::string_view("false"));
    written_ = true;
}

void Writer::u64(std::uint64_t v) {
    if (value_) return value_->u64(v);
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    put(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    written_ = true;
}

void Writer::i64(std::int64_t v) {
    if (value_) return value_->i64(v);
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    put(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    written_ = true;
}

void Writer::f32(float v) {
    if (value_) return value_->f64(static_cast<double>(v));
    if (!std::isfinite(v)) return null();  // no number stands for it
    scratch_.clear();
    append_f32(scratch_, v);
    put(scratch_);
    written_ = true;
}

void Writer::f64(double v) {
    if (value_) return value_->f64(v);
    if (!std::isfinite(v)) return null();  // no number stands for it
    scratch_.clear();
    append_f64(scratch_, v);
    put(scratch_);
    written_ = true;
}

void Writer::string(std::string_view v) {
    if (value_) return value_->string(v);
    text(v);
    written_ = true;
}

void Writer::text(std::string_view v) {
    static constexpr char hex[] = "0123456789abcdef";
    put('"');
    std::size_t start = 0;
    for (std::size_t i = next_escape(v, 0); i < v.size(); i = next_escape(v, i + 1)) {
        unsigned char c = static_cast<unsigned char>(v[i]);
        if (i > start) put(v.substr(start, i - start));
        start = i + 1;
        switch (c) {
        case '"':
            put("\\\"");
            break;
        case '\\':
            put("\\\\");
            break;
        case '\b':
            put("\\b");
            break;
        case '\t':
            put("\\t");
            break;
        case '\n':
            put("\\n");
            break;
        case '\f':
            put("\\f");
            break;
        case '\r':
            put("\\r");
            break;
        default: {
            char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            put(std::string_view(esc, 6));
        }
        }
    }
    if (start < v.size()) put(v.substr(start));
    put('"');
}

void Writer::bytes(const std::uint8_t* data, std::size_t n) {
    if (value_) return value_->bytes(data, n);
    begin_array();
    if (n == 0) {
        end_array();
        return;
    }
    char num[3];
    if (form_ != Form::pretty) {
        // Each number and each comma is a piece of the snapshot budget.
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) put(',');
            put(std::string_view(num, byte_digits(num, data[i])));
        }
        written_ = true;
        end_array();
        return;
    }
    // The pretty lines gather in a local chunk that goes out as one piece.
    const std::size_t indent = static_cast<std::size_t>(depth_) * 2;
    std::string chunk;
    chunk.reserve(8192 + 256 + indent);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) chunk += ',';
        chunk += '\n';
        chunk.append(indent, ' ');
        chunk.append(num, byte_digits(num, data[i]));
        if (chunk.size() >= 8192) {
            put(chunk);
            chunk.clear();
        }
    }
    put(chunk);
    written_ = true;
    end_array();
}

}  // namespace quirewell::docjson
