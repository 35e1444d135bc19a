/*
 * Walks the length-prefixed records of the style sheet and of the font table, giving one entry per
 * index. Both walks clip a record to the bytes at hand and step by its stored length, so an
 * unusable record leaves an empty entry and does not shift the later ones. Only parse reports an
 * error, and only for a range outside the stream.
 */
#include "docbin/stsh.hpp"

#include <algorithm>

#include "base/utf8.hpp"

namespace quirewell::docbin::stsh {

std::expected<std::vector<RawStyle>, DocbinError> parse(ByteView table, std::uint32_t fc, std::uint32_t lcb) {
    if (!fits(table, fc, lcb)) return std::unexpected(DocbinError::malformed("STSH outside the Table stream"));
    std::vector<RawStyle> out;
    if (lcb < 4) return out;
    const ByteView st = table.subspan(fc, lcb);
    const std::size_t cb_stshi = le16(st, 0);
    // A header of at least 4 bytes after its own 2-byte length makes the words at 2 and 4 readable
    // below.
    if (cb_stshi < 4 || cb_stshi + 2 > lcb) return out;
    const std::size_t cstd = le16(st, 2);
    if (cstd == 0) return out;
    const std::size_t limit = std::min<std::size_t>(cstd, 4096);
    const std::size_t base_size = le16(st, 4) == 18 ? 18 : 10;
    std::size_t pos = cb_stshi + 2;
    while (out.size() < limit && fits(st, pos, 2)) {
        const std::size_t cb_std = le16(st, pos);
        // The loop condition guarantees the 2 length bytes, so avail is at least 2 and the
        // subtraction on the next line cannot wrap.
        const std::size_t avail = std::min(cb_std + 2, st.size() - pos);
        const ByteView std_bytes = st.subspan(pos + 2, avail - 2);
        const std::size_t next = pos + avail;
        RawStyle slot;
        // This minimum keeps the fixed reads below in bounds: a cb_std of 5 guarantees 3 bytes,
        // enough for the kind at byte 2, and 6 guarantees 4, enough for the whole word that also
        // holds the base.
        const std::size_t need = std::min(cb_std < 2 ? 0 : cb_std - 2, base_size);
        if (cb_std == 0 || std_bytes.size() < need) {
            out.push_back(std::move(slot));
            pos = next;
            continue;
        }
        std::size_t cupx = 0;
        if (cb_std < 5) {
            slot.kind = 1;
            slot.base = 0x0FFF;
        } else {
            const std::uint8_t k = std_bytes[2] & 0x0F;
            slot.kind = k == 0 ? 1 : k;
            // The low four bits of the word are the kind and the upper twelve the base: 0x0011 is
            // a paragraph style based on style 1.
            slot.base = cb_std == 5 ? 0x0FFF : static_cast<std::uint16_t>(le16(std_bytes, 2) >> 4);
            cupx = cb_std < 8 ? 0 : std::min<std::size_t>(std_bytes[4] & 0x0F, 3);
        }
        std::vector<ByteView> groups;
        if (fits(std_bytes, base_size, 2)) {
            const std::size_t n = std::min<std::size_t>(le16(std_bytes, base_size), 256);
            if (fits(std_bytes, base_size + 2, 2 * n)) {
                slot.name = utf16_text(std_bytes.subspan(base_size + 2, 2 * n), n);
                // Skips the 2-byte length, the name and its 2-byte terminator.
                std::size_t g = base_size + 4 + 2 * n;
                for (std::size_t i = 0; i < cupx; ++i) {
                    if (!fits(std_bytes, g, 2)) break;
                    const std::size_t cbupx = le16(std_bytes, g);
                    groups.push_back(sub(std_bytes, g + 2, cbupx));
                    // Groups are padded to an even length: one of 5 bytes takes 2 + 5 + 1 = 8.
                    g += 2 + cbupx + (cbupx & 1);
                }
            }
        }
        // The groups are views into the table stream; copying lets a RawStyle outlive it.
        auto bytes = [](ByteView v) { return std::vector<std::uint8_t>(v.begin(), v.end()); };
        // A paragraph style has its paragraph group first, led by the 2-byte style index dropped
        // here, then its character group. A character style has only the latter. Other kinds keep
        // just name and base.
        if (slot.kind == 1) {
            if (!groups.empty() && groups[0].size() > 2) slot.papx = bytes(groups[0].subspan(2));
            if (groups.size() > 1) slot.chpx = bytes(groups[1]);
        } else if (slot.kind == 2) {
            if (!groups.empty()) slot.chpx = bytes(groups[0]);
        }
        out.push_back(std::move(slot));
        pos = next;
    }
    return out;
}

std::optional<std::uint16_t> default_font(ByteView table, std::uint32_t fc, std::uint32_t lcb) {
    if (!fits(table, fc, lcb) || lcb < 16) return std::nullopt;
    const ByteView st = table.subspan(fc, lcb);
    // The font index ends at byte 16, which is inside the header only when its length, not
    // counting the length field itself, is at least 14.
    if (le16(st, 0) < 14) return std::nullopt;
    return le16(st, 14);
}

namespace {
bool all_controls(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto d = base::utf8::decode(s, i);
        i += d.len;
        if (!(d.cp <= 0x1F || d.cp == 0x7F)) return false;
    }
    return true;
}
}  // namespace

std::vector<std::string> fonts(ByteView table, std::uint32_t fc, std::uint32_t lcb) {
    std::vector<std::string> out;
    if (!fits(table, fc, lcb) || lcb < 2) return out;
    const ByteView t = table.subspan(fc, lcb);
    const bool extended = le16(t, 0) == 0xFFFF;
    std::size_t count, extra, pos;
    if (extended) {
        if (lcb < 4) return out;
        count = le16(t, 2);
        extra = lcb >= 6 ? le16(t, 4) : 0;
        pos = 6;
    } else {
        count = le16(t, 0);
        extra = lcb >= 4 ? le16(t, 2) : 0;
        pos = 4;
    }
    count = std::min<std::size_t>(count, 1024);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t len, start;
        if (extended) {
            if (pos + 2 > lcb) break;
            // The extended form counts two-byte characters in a 2-byte field; the other form
            // counts bytes in a single byte.
            len = 2 * std::size_t{le16(t, pos)};
            start = pos + 2;
        } else {
            if (pos >= lcb) break;
            len = t[pos];
            start = pos + 1;
        }
        const ByteView data = start <= t.size() ? t.subspan(start, std::min(len, t.size() - start)) : ByteView{};
        std::string name;
        // The name starts 39 bytes into the record; a record with nothing past that gets an empty
        // name.
        if (data.size() > 39) {
            const ByteView tail = data.subspan(39);
            std::size_t n = 0;
            while (n < 64 && 2 * n + 2 <= tail.size() && le16(tail, 2 * n) != 0) ++n;
            name = utf16_text(tail, n);
            if (!name.empty() && all_controls(name)) {
                name.clear();
                for (std::size_t k = 0; k < tail.size() && k < 64 && tail[k] != 0; ++k)
                    base::utf8::append(name, cp1252(tail[k]));
            }
        }
        out.push_back(std::move(name));
        // Uses the stored length, not the clipped one. In the short form, a record of 50 bytes at
        // 4 has its data at 5, its name at 44 and, without extra bytes, its successor at 55.
        pos = start + len + extra;
    }
    return out;
}

}  // namespace quirewell::docbin::stsh
