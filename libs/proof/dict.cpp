#include "proof/dict.hpp"

#include <zlib.h>

#include <algorithm>

#include "base/utf8.hpp"

namespace quirewell::proof {

std::pair<std::string, std::uint64_t> parse_hyphenated(std::string_view line) {
    std::pair<std::string, std::uint64_t> out;
    auto& [letters, mask] = out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t len = 1;
        if (static_cast<unsigned char>(line[i]) >= 0x80) {
            const auto d = base::utf8::decode(line, i);
            len = d.len ? d.len : 1;
        } else if (line[i] == '-') {
            if (count > 0 && count < 64) mask |= std::uint64_t{1} << count;
            ++i;
            continue;
        }
        letters.append(line, i, len);
        ++count;
        i += len;
    }
    return out;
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
    Dictionary d;
    d.ends.push_back(0);
    std::string line;  // the record before's full line, then this record's
    for (std::size_t pos = 8; pos < t.size();) {
        if (pos + 1 >= t.size()) return std::unexpected("hyphenation dictionary: truncated");
        const std::size_t p = static_cast<unsigned char>(t[pos]);
        // Searched from the byte after the count: a count of 10 is no line end.
        const std::size_t nl = t.find('\n', pos + 1);
        if (nl == std::string::npos) return std::unexpected("hyphenation dictionary: truncated");
        if (p > line.size()) return std::unexpected("hyphenation dictionary: bad prefix");
        line.resize(p);
        line.append(t, pos + 1, nl - pos - 1);
        if (!base::utf8::valid(line)) return std::unexpected("hyphenation dictionary: bad utf-8");
        const auto [letters, mask] = parse_hyphenated(line);
        d.text += letters;
        d.ends.push_back(static_cast<std::uint32_t>(d.text.size()));
        d.masks.push_back(mask);
        pos = nl + 1;
    }
    // The list lives as long as the program: it keeps no room its growing left over.
    d.text.shrink_to_fit();
    d.ends.shrink_to_fit();
    d.masks.shrink_to_fit();
    return d;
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
