// Build tool: writes one member of a font collection (.ttc) as a standalone font file.
//
//   sfnt_member IN.ttc "Noto Sans CJK SC" OUT.otf
//
// The member is the one whose English family name (name id 1, Windows Unicode) equals the given
// name. Its tables are copied in directory order, each on a four-byte boundary, and the head
// table's checksum adjustment is computed afresh for the new file.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Both readers are big-endian and give 0 when a byte lies past the end, so a truncated file reads
// as zeros.
uint32_t u16(const Bytes& b, size_t at) { return at + 2 <= b.size() ? uint32_t(b[at] << 8 | b[at + 1]) : 0; }
uint32_t u32(const Bytes& b, size_t at) { return at + 4 <= b.size() ? u16(b, at) << 16 | u16(b, at + 2) : 0; }
void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}
// Overwrites in place, high byte first; the four bytes at `at` must already exist.
void set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}
// Adds big-endian words modulo 2^32, padding a short last word with zeros: bytes 01 02 03 04 05
// give 0x01020304 + 0x05000000 = 0x06020304.
uint32_t checksum(const Bytes& b, size_t at, size_t len) {
    uint32_t sum = 0;
    for (size_t i = 0; i < len; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < len ? b[at + i + k] : 0);
        sum += word;
    }
    return sum;
}

struct Table {
    uint32_t tag, offset, length;
};

std::vector<Table> directory(const Bytes& b, size_t at) {
    std::vector<Table> out;
    uint32_t n = u16(b, at + 4);
    for (uint32_t i = 0; i < n; ++i) {
        // Records of 16 bytes follow a 12-byte header, so record 2 starts at `at` + 44. The stored
        // checksum at r + 4 is passed over because main computes it again.
        size_t r = at + 12 + 16 * size_t(i);
        Table t{u32(b, r), u32(b, r + 8), u32(b, r + 12)};
        // Offsets count from the start of the collection, not of the member. One table outside the
        // file discards the whole member, so main can copy tables without checking their ranges.
        if (size_t(t.offset) + t.length > b.size()) return {};
        out.push_back(t);
    }
    return out;
}

// The member's English family name, from its Windows Unicode name records.
std::string family(const Bytes& b, const std::vector<Table>& tables) {
    for (const auto& t : tables) {
        if (t.tag != 0x6E616D65) continue;  // 'name'
        uint32_t count = u16(b, t.offset + 2), strings = t.offset + u16(b, t.offset + 4);
        for (uint32_t i = 0; i < count; ++i) {
            size_t r = t.offset + 6 + 12 * size_t(i);
            if (u16(b, r) != 3 || u16(b, r + 2) != 1 || u16(b, r + 4) != 0x409 || u16(b, r + 6) != 1) continue;
            uint32_t len = u16(b, r + 8), off = strings + u16(b, r + 10);
            std::string s;
            // Each two-byte unit beyond ASCII becomes '?', and an odd last byte is ignored.
            for (uint32_t k = 0; k + 1 < len; k += 2) {
                uint32_t c = u16(b, off + k);
                s.push_back(c < 0x80 ? char(c) : '?');
            }
            return s;
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sfnt_member IN.ttc FAMILY OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An input that could not be opened leaves b empty, reads as 0 here and ends with the same
    // message.
    if (u32(b, 0) != 0x74746366) {  // 'ttcf'
        std::fprintf(stderr, "%s: not a font collection\n", argv[1]);
        return 1;
    }
    uint32_t members = u32(b, 8);
    for (uint32_t m = 0; m < members; ++m) {
        size_t at = u32(b, 12 + 4 * size_t(m));
        auto tables = directory(b, at);
        if (tables.empty() || family(b, tables) != argv[2]) continue;

        Bytes out;
        put32(out, u32(b, at));
        put16(out, uint32_t(tables.size()));
        // These three header fields depend on the table count, which is unchanged because
        // directory gives all tables or none.
        for (int k = 0; k < 3; ++k) put16(out, u16(b, at + 6 + 2 * size_t(k)));
        size_t records = out.size();
        // Room for the records comes first, since offsets are known only as tables are appended.
        // With 10 tables the first starts at 12 + 160 = 172.
        out.resize(records + 16 * tables.size());
        size_t head_at = 0;
        for (size_t i = 0; i < tables.size(); ++i) {
            const auto& t = tables[i];
            size_t start = out.size();
            out.insert(out.end(), b.begin() + t.offset, b.begin() + t.offset + t.length);
            while (out.size() % 4) out.push_back(0);
            // The adjustment must be zero before the table's checksum and the file's sum are
            // taken.
            if (t.tag == 0x68656164 && t.length >= 12) {  // 'head'
                head_at = start;
                set32(out, start + 8, 0);
            }
            size_t r = records + 16 * i;
            set32(out, r, t.tag);
            set32(out, r + 4, checksum(out, start, t.length));
            set32(out, r + 8, uint32_t(start));
            set32(out, r + 12, t.length);
        }
        // Runs last because the sum covers the finished records too. No table can start at 0, so 0
        // means no head table was seen.
        if (head_at) set32(out, head_at + 8, 0xB1B0AFBAu - checksum(out, 0, out.size()));
        std::ofstream o(argv[3], std::ios::binary);
        o.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        return o ? 0 : 1;
    }
    std::fprintf(stderr, "%s: no member of family \"%s\"\n", argv[1], argv[2]);
    return 1;
}
