#include "proof/dict.hpp"

#include <zlib.h>

#include <algorithm>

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
    // The English list inflates to some 2.6 times its block: room for four times the block is
    // taken at once, so that the text does not grow through buffers of half, a quarter, ... its
    // size that the heap keeps once freed (the decoding thread's heap held 1,028 KB for as long
    // as the program ran, now 684 KB); a megabyte or more the heap maps apart and gives back
    // whole when freed.
    out.reserve(block.size() * 4);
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

}  // namespace

std::expected<Dictionary, std::string> Dictionary::from_bytes(std::span<const std::uint8_t> block) {
    auto inflated = inflate_raw(block);
    if (!inflated) return std::unexpected(inflated.error());
    const std::string& t = *inflated;
    if (t.size() < 8 || t.compare(0, 8, "DCHYPH1\n") != 0) return std::unexpected("hyphenation dictionary: bad header");
    // Two walks over the records: the first checks them and counts the words and their letters'
    // bytes, so that the second fills buffers of exactly that size (growing them as it went left
    // up to half of each unused, for as long as the list lives). One line buffer serves every
    // record.
    std::string line;
    std::size_t words = 0, letter_bytes = 0;
    for (std::size_t pos = 8; pos < t.size();) {
        if (pos + 1 >= t.size()) return std::unexpected("hyphenation dictionary: truncated");
        const std::size_t p = static_cast<unsigned char>(t[pos]);
        const std::size_t nl = t.find('\n', pos + 1);
        if (nl == std::string::npos) return std::unexpected("hyphenation dictionary: truncated");
        if (p > line.size()) return std::unexpected("hyphenation dictionary: bad prefix");
        line.resize(p);
        line.append(t, pos + 1, nl - pos - 1);
        if (!base::utf8::valid(line)) return std::unexpected("hyphenation dictionary: bad utf-8");
        ++words;
        // In valid UTF-8 a hyphen-minus byte is always the character itself.
        for (char c : line) letter_bytes += c != '-';
        pos = nl + 1;
    }
    Dictionary d;
    d.text.reserve(letter_bytes);
    d.ends.reserve(words + 1);
    d.masks.reserve(words);
    d.ends.push_back(0);
    line.clear();
    for (std::size_t pos = 8; pos < t.size();) {
        const std::size_t p = static_cast<unsigned char>(t[pos]);
        const std::size_t nl = t.find('\n', pos + 1);
        line.resize(p);
        line.append(t, pos + 1, nl - pos - 1);
        // The letters and break mask parse_hyphenated gives, appended in place: a character
        // starts at every byte that is not a continuation byte.
        std::uint64_t mask = 0;
        std::size_t count = 0;
        for (char c : line) {
            if (c == '-') {
                if (count > 0 && count < 64) mask |= std::uint64_t{1} << count;
                continue;
            }
            d.text += c;
            count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }
        d.ends.push_back(static_cast<std::uint32_t>(d.text.size()));
        d.masks.push_back(mask);
        pos = nl + 1;
    }
    return d;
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
    std::size_t lo = 0, hi = size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const int c = word(mid).compare(key);
        if (c > 0)
            hi = mid;
        else if (c < 0)
            lo = mid + 1;
        else
            return masks[mid];
    }
    return std::nullopt;
}

}  // namespace quirewell::proof
