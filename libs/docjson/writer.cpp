#include "docjson/writer.hpp"

#include <charconv>
#include <cmath>
#include <utility>

#include "docjson/number.hpp"

namespace quirewell::docjson {

Writer::Writer(Form form, std::uint64_t budget, std::string over_budget)
    : form_(form), budget_(budget), over_budget_(std::move(over_budget)) {
    out_.reserve(128);
}

void Writer::set_sink(std::function<void(std::string_view)> sink) {
    sink_ = std::move(sink);
    out_.reserve(8192 + 256);
}

void Writer::put(std::string_view s) {
    if (s.size() > budget_) throw detail::Failure{over_budget_};
    budget_ -= s.size();
    out_.append(s);
    if (sink_ && out_.size() >= 8192) flush();
}

void Writer::put(char c) { put(std::string_view(&c, 1)); }

void Writer::flush() {
    if (sink_ && !out_.empty()) {
        sink_(out_);
        out_.clear();
    }
}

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
    if (depth_ >= kMaxNesting)
        throw detail::Failure{"the document nests more than 128 levels deep and cannot be written"};
    put(c);
    ++depth_;
    first_[depth_] = true;
}

void Writer::close(char c) {
    bool empty = first_[depth_];
    --depth_;
    if (form_ == Form::pretty && !empty) newline_indent(depth_);
    put(c);
}

void Writer::begin_object() { open('{'); }
void Writer::end_object() { close('}'); }
void Writer::begin_array() { open('['); }
void Writer::end_array() { close(']'); }

void Writer::element() {
    if (!first_[depth_]) put(',');
    first_[depth_] = false;
    if (form_ == Form::pretty) newline_indent(depth_);
}

void Writer::key(std::string_view name) {
    element();
    string(name);
    put(form_ == Form::pretty ? std::string_view(": ") : std::string_view(":"));
}

void Writer::null() { put("null"); }
void Writer::boolean(bool v) { put(v ? std::string_view("true") : std::string_view("false")); }

void Writer::u64(std::uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    put(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void Writer::i64(std::int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    put(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void Writer::f32(float v) {
    if (!std::isfinite(v)) throw detail::Failure{"number out of range"};
    std::string s;
    append_f32(s, v);
    put(s);
}

void Writer::f64(double v) {
    if (!std::isfinite(v)) throw detail::Failure{"number out of range"};
    std::string s;
    append_f64(s, v);
    put(s);
}

void Writer::string(std::string_view v) {
    static constexpr char hex[] = "0123456789abcdef";
    put('"');
    std::size_t start = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(v[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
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
    begin_array();
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        element();
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(data[i]));
        put(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    }
    end_array();
}

}  // namespace quirewell::docjson
