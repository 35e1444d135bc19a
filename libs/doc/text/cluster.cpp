#include "doc/text/cluster.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "base/utf8.hpp"
#include "doc/text/cluster_internal.hpp"
#include "doc/text/code_ranges.hpp"

namespace quirewell::doc::cluster {

namespace utf8 = base::utf8;

namespace {

constexpr CodeRange dependent_signs[] = {
    // Myanmar and its extensions.
    {0x102B, 0x103E},
    {0x1056, 0x1059},
    {0x105E, 0x1060},
    {0x1062, 0x1064},
    {0x1067, 0x106D},
    {0x1071, 0x1074},
    {0x1082, 0x108D},
    {0x108F, 0x108F},
    {0x109A, 0x109D},
    {0xA9E5, 0xA9E5},
    {0xAA7B, 0xAA7D},
    // Khmer.
    {0x17B4, 0x17D1},
    {0x17D3, 0x17D3},
    {0x17DD, 0x17DD},
    // Tai Tham.
    {0x1A55, 0x1A5E},
    {0x1A61, 0x1A7C},
    {0x1A7F, 0x1A7F},
};

constexpr CodeRange myanmar_letters[] = {
    {0x1000, 0x102A}, {0x103F, 0x103F}, {0x1050, 0x1055}, {0x105A, 0x105D}, {0x1061, 0x1061},
    {0x1065, 0x1066}, {0x106E, 0x1070}, {0x1075, 0x1081}, {0x108E, 0x108E},
};

constexpr CodeRange myanmar_chars[] = {{0x1000, 0x109F}, {0xA9E0, 0xA9FF}, {0xAA60, 0xAA7F}};

constexpr char32_t myanmar_virama = 0x1039;

// Extended grapheme cluster boundaries of UTF-8 text, with byte offsets. The text is handed
// to the break iterator as UTF-16, which it walks much faster than UTF-8.
class GraphemeBreaks {
public:
    explicit GraphemeBreaks(std::string_view text) {
        units_.reserve(text.size());
        byte_at_.reserve(text.size() + 1);
        for (std::size_t i = 0; i < text.size();) {
            const auto d = utf8::decode(text, i);
            const char32_t c = d.cp;
            if (c < 0x10000) {
                units_.push_back(static_cast<char16_t>(c));
                byte_at_.push_back(static_cast<uint32_t>(i));
            } else {
                units_.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
                units_.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
                byte_at_.push_back(static_cast<uint32_t>(i));
                byte_at_.push_back(static_cast<uint32_t>(i));
            }
            i += d.len;
        }
        byte_at_.push_back(static_cast<uint32_t>(text.size()));
        UErrorCode status = U_ZERO_ERROR;
        text_ = utext_openUChars(nullptr, units_.data(), static_cast<int64_t>(units_.size()), &status);
        iter_ = iterator();
        if (U_SUCCESS(status) && iter_ != nullptr) iter_->setText(text_, status);
        ok_ = U_SUCCESS(status) && iter_ != nullptr;
    }
    ~GraphemeBreaks() { utext_close(text_); }
    GraphemeBreaks(const GraphemeBreaks&) = delete;
    GraphemeBreaks& operator=(const GraphemeBreaks&) = delete;

    bool ok() const { return ok_; }
    // The byte offset of the next boundary after the current one, or nothing at the end.
    std::optional<std::size_t> next() {
        const int32_t b = iter_->next();
        if (b == icu::BreakIterator::DONE) return std::nullopt;
        return byte_at_[static_cast<std::size_t>(b)];
    }
    // Whether a boundary lies at the byte offset of a character start.
    bool is_boundary(std::size_t offset) {
        const auto it = std::lower_bound(byte_at_.begin(), byte_at_.end(), static_cast<uint32_t>(offset));
        if (it == byte_at_.end() || *it != offset) return false;
        return iter_->isBoundary(static_cast<int32_t>(it - byte_at_.begin()));
    }

private:
    // One break iterator per thread, made once.
    static icu::BreakIterator* iterator() {
        thread_local std::unique_ptr<icu::BreakIterator> iter = [] {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::BreakIterator> it(
                icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
            if (U_FAILURE(status)) it.reset();
            return it;
        }();
        return iter.get();
    }

    std::u16string units_;
    std::vector<uint32_t> byte_at_;  // byte offset of each UTF-16 unit, then the text's length
    UText* text_ = nullptr;
    icu::BreakIterator* iter_ = nullptr;
    bool ok_ = false;
};

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// In ASCII text every character is a grapheme of its own, except that CR LF is one.
bool ascii_boundary(std::string_view text, std::size_t offset) {
    return !(text[offset - 1] == '\r' && text[offset] == '\n');
}

char32_t char_before(std::string_view text, std::size_t offset) {
    return utf8::decode(text, utf8::prev_boundary(text, offset)).cp;
}

}  // namespace

bool is_stacker(char32_t c) { return c == 0x1039 || c == 0x17D2 || c == 0x1A60; }

bool is_dependent_sign(char32_t c) { return in_ranges(c, dependent_signs); }

std::vector<std::size_t> cluster_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    if (text.empty()) return starts;
    starts.push_back(0);
    if (is_ascii(text)) {
        for (std::size_t i = 1; i < text.size(); ++i)
            if (ascii_boundary(text, i)) starts.push_back(i);
        return starts;
    }
    GraphemeBreaks breaks(text);
    if (!breaks.ok()) {
        // Without segmentation data every character is its own grapheme.
        for (std::size_t i = utf8::decode(text, 0).len; i < text.size(); i += utf8::decode(text, i).len) {
            if (!is_stacker(char_before(text, i)) && !is_dependent_sign(utf8::decode(text, i).cp)) starts.push_back(i);
        }
        return starts;
    }
    for (auto b = breaks.next(); b && *b < text.size(); b = breaks.next()) {
        const std::size_t offset = *b;
        if (is_stacker(char_before(text, offset))) continue;
        if (is_dependent_sign(utf8::decode(text, offset).cp)) continue;
        starts.push_back(offset);
    }
    return starts;
}

bool is_cluster_boundary(std::string_view text, std::size_t offset) {
    if (offset == 0 || offset >= text.size()) return true;
    if ((static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) return false;
    if (is_ascii(text)) return ascii_boundary(text, offset);
    GraphemeBreaks breaks(text);
    if (breaks.ok() && !breaks.is_boundary(offset)) return false;
    if (is_stacker(char_before(text, offset))) return false;
    if (is_dependent_sign(utf8::decode(text, offset).cp)) return false;
    return true;
}

std::vector<std::size_t> myanmar_breaks(std::string_view text) {
    struct Char {
        char32_t c;
        std::size_t offset;
    };
    std::vector<Char> chars;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        chars.push_back({d.cp, i});
        i += d.len;
    }
    std::vector<std::size_t> breaks;
    for (std::size_t k = 1; k < chars.size(); ++k) {
        const char32_t prev = chars[k - 1].c;
        if (!in_ranges(prev, myanmar_chars) || prev == myanmar_virama) continue;
        if (!in_ranges(chars[k].c, myanmar_letters)) continue;
        std::size_t j = k + 1;
        if (j < chars.size() && (chars[j].c == 0x103B || chars[j].c == 0x103E)) j = k + 2;
        if (j < chars.size() && (chars[j].c == 0x1037 || chars[j].c == 0x1039 || chars[j].c == 0x103A)) continue;
        breaks.push_back(chars[k].offset);
    }
    return breaks;
}

}  // namespace quirewell::doc::cluster
