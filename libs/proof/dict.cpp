#include "proof/dict.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "base/log.hpp"
#include "base/utf8.hpp"

namespace quirewell::proof {

std::pair<std::string, std::uint64_t> parse_hyphenated(std::string_view line) {
    std::string letters;
    letters.reserve(line.size());
    std::uint64_t mask = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < line.size();) {
        auto d = base::utf8::decode(line, i);
        const std::size_t len = d.len ? d.len : 1;
        if (line[i] == '-') {
            if (count > 0 && count < 64) mask |= std::uint64_t{1} << count;
        } else {
            letters.append(line.substr(i, len));
            ++count;
        }
        i += len;
    }
    return {std::move(letters), mask};
}

namespace {

std::expected<std::string, std::string> inflate_raw(std::span<const std::uint8_t> block) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return std::unexpected("hyphenation dictionary: inflate failed: init");
    std::string out;
    zs.next_in = const_cast<Bytef*>(block.data());
    zs.avail_in = static_cast<uInt>(block.size());
    char buf[65536];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            std::string why = zs.msg ? zs.msg : (rc == Z_BUF_ERROR ? "unexpected end of stream" : "error");
            inflateEnd(&zs);
            return std::unexpected("hyphenation dictionary: inflate failed: " + why);
        }
        out.append(buf, sizeof buf - zs.avail_out);
    }
    inflateEnd(&zs);
    return out;
}

void put_varint(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (; v >= 0x80; v >>= 7) out.push_back(static_cast<std::uint8_t>(v | 0x80));
    out.push_back(static_cast<std::uint8_t>(v));
}

void skip_varint(const std::uint8_t* b, std::size_t& pos) {
    while (b[pos++] & 0x80) {}
}

// A later record's head: the bytes its word shares with the word before, and the length of the rest.
std::pair<std::size_t, std::size_t> read_head(const std::uint8_t* b, std::size_t& pos) {
    const std::uint8_t h = b[pos++];
    if (h < 0xF0) return {h >> 4, h & 0x0F};
    const std::size_t shared = detail::varint(b, pos);
    return {shared, detail::varint(b, pos)};
}

// The first eight bytes of a word as a big-endian number, zeros after a shorter word: numbers
// that differ order their words the same way.
std::uint64_t head_of(std::string_view w) {
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < 8; ++i) h = h << 8 | (i < w.size() ? static_cast<unsigned char>(w[i]) : 0u);
    return h;
}

}  // namespace

std::expected<Dictionary, std::string> Dictionary::from_bytes(std::span<const std::uint8_t> block) {
    auto inflated = inflate_raw(block);
    if (!inflated) return std::unexpected(inflated.error());
    const std::string& t = *inflated;
    if (t.size() < 8 || t.compare(0, 8, "DCHYPH1\n") != 0) return std::unexpected("hyphenation dictionary: bad header");
    // The stored records take less than the text they come from: what it takes is reserved, and
    // the rest given back at the end.
    Dictionary d;
    d.bytes_.reserve(t.size());
    d.starts_.reserve(t.size() / kBlock + 1);
    d.heads_.reserve(t.size() / kBlock + 1);
    std::string line, letters, prev;
    for (std::size_t pos = 8; pos < t.size();) {
        if (pos + 1 >= t.size()) return std::unexpected("hyphenation dictionary: truncated");
        const std::size_t p = static_cast<unsigned char>(t[pos]);
        const std::size_t nl = t.find('\n', pos + 1);
        if (nl == std::string::npos) return std::unexpected("hyphenation dictionary: truncated");
        if (p > line.size()) return std::unexpected("hyphenation dictionary: bad prefix");
        line.resize(p);
        line.append(t, pos + 1, nl - pos - 1);
        if (!base::utf8::valid(line)) return std::unexpected("hyphenation dictionary: bad utf-8");
        // The letters and break mask parse_hyphenated gives: in valid UTF-8 a hyphen-minus byte is
        // always the character itself, and a character starts at every byte that is not a
        // continuation byte.
        letters.clear();
        std::uint64_t mask = 0;
        std::size_t count = 0;
        for (char c : line) {
            if (c == '-') {
                if (count > 0 && count < 64) mask |= std::uint64_t{1} << count;
                continue;
            }
            letters += c;
            count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }
        // Lookups find a word by its place in byte order.
        if (d.size_ > 0 && !(prev < letters)) return std::unexpected("hyphenation dictionary: out of order");
        if (d.size_ % kBlock == 0) {
            if (d.bytes_.size() > UINT32_MAX) return std::unexpected("hyphenation dictionary: too large");
            d.starts_.push_back(static_cast<std::uint32_t>(d.bytes_.size()));
            d.heads_.push_back(head_of(letters));
            put_varint(d.bytes_, letters.size());
            d.bytes_.insert(d.bytes_.end(), letters.begin(), letters.end());
        } else {
            std::size_t shared = 0;
            while (shared < prev.size() && shared < letters.size() && prev[shared] == letters[shared]) ++shared;
            const std::size_t rest = letters.size() - shared;
            if (shared < 15 && rest < 16) {
                d.bytes_.push_back(static_cast<std::uint8_t>(shared << 4 | rest));
            } else {
                d.bytes_.push_back(0xF0);
                put_varint(d.bytes_, shared);
                put_varint(d.bytes_, rest);
            }
            d.bytes_.insert(d.bytes_.end(), letters.begin() + static_cast<std::ptrdiff_t>(shared), letters.end());
        }
        put_varint(d.bytes_, mask);
        d.longest_ = std::max(d.longest_, letters.size());
        std::swap(prev, letters);
        ++d.size_;
        pos = nl + 1;
    }
    d.bytes_.resize(d.bytes_.size() + kPad);
    d.bytes_.shrink_to_fit();
    d.starts_.shrink_to_fit();
    d.heads_.shrink_to_fit();
    return d;
}

std::string_view Dictionary::first_word(std::size_t block, std::size_t& after) const {
    std::size_t pos = starts_[block];
    const std::size_t n = detail::varint(bytes_.data(), pos);
    after = pos + n;
    return {reinterpret_cast<const char*>(bytes_.data() + pos), n};
}

std::string Dictionary::word(std::size_t i) const {
    std::string w(longest_ + kPad, '\0');
    std::size_t len = 0;
    std::uint64_t m = 0;
    for (std::size_t pos = starts_[i / kBlock], j = 0; j <= i % kBlock; ++j) pos = read(pos, j == 0, w.data(), len, m);
    w.resize(len);
    return w;
}

std::uint64_t Dictionary::mask(std::size_t i) const {
    std::string w(longest_ + kPad, '\0');
    std::size_t len = 0;
    std::uint64_t m = 0;
    for (std::size_t pos = starts_[i / kBlock], j = 0; j <= i % kBlock; ++j) pos = read(pos, j == 0, w.data(), len, m);
    return m;
}

const Dictionary& Dictionary::en_us() {
    static const Dictionary list = [] {
        auto d = from_bytes(data::en_us_words());
        if (d) return std::move(*d);
        QW_LOG_ERROR("quirewell_proof::hyphen", "{}", d.error());
        return Dictionary{};
    }();
    return list;
}

std::optional<std::uint64_t> Dictionary::get(std::string_view key) const {
    const std::uint8_t* b = bytes_.data();
    // The last block whose first word is not after the key.
    const std::uint64_t head = head_of(key);
    std::size_t lo = 0, hi = starts_.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        int c = heads_[mid] < head ? -1 : heads_[mid] > head ? 1 : 0;
        if (c == 0) {
            std::size_t after = 0;
            c = first_word(mid, after).compare(key);
            if (c == 0) return detail::varint(b, after);
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0) return std::nullopt;
    const std::size_t block = lo - 1;
    std::size_t pos = 0;
    const std::string_view first = first_word(block, pos);
    skip_varint(b, pos);
    // The word before is below the key and shares its first `same` bytes with it. A word that
    // shares more with the word before is below the key too; one that shares less is above it.
    std::size_t same = 0;
    while (same < first.size() && same < key.size() && first[same] == key[same]) ++same;
    const std::size_t end = std::min(size_, (block + 1) * kBlock);
    for (std::size_t i = block * kBlock + 1; i < end; ++i) {
        const auto [shared, rest] = read_head(b, pos);
        const auto* s = reinterpret_cast<const unsigned char*>(b + pos);
        pos += rest;
        if (shared < same) return std::nullopt;
        if (shared == same) {
            const std::size_t left = key.size() - same;
            std::size_t k = 0;
            while (k < rest && k < left && s[k] == static_cast<unsigned char>(key[same + k])) ++k;
            if (k == left) {
                if (k == rest) return detail::varint(b, pos);
                return std::nullopt;  // the key is a prefix of the word
            }
            if (k < rest && s[k] > static_cast<unsigned char>(key[same + k])) return std::nullopt;
            same += k;
        }
        skip_varint(b, pos);
    }
    return std::nullopt;
}

}  // namespace quirewell::proof
