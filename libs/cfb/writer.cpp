// Writing compound files.
//
// Layout of a written file, in sector order after the header: the FAT sectors, the DIFAT
// sectors (only when the FAT needs more than the header's 109 slots), the directory, the
// mini FAT, the mini stream, then each large stream in the order given. Streams shorter
// than 4096 bytes live in the mini stream. Each storage's children form a balanced binary
// tree in the format's name order, coloured as a valid red-black tree: every node black
// except the nodes of an incomplete last level, which are red.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include <fmt/core.h>

#include "base/utf16.hpp"
#include "cfb/cfb.hpp"
#include "cfb/format.hpp"

namespace quirewell::cfb {

using namespace format;

namespace {

// Wraps a message as the error side of a result, so a check in write() can stop with a single
// return.
std::unexpected<Error> fail(std::string text) { return std::unexpected(Error{std::move(text)}); }

// One directory entry in the making. A node's index in the list is also its entry number in the
// written directory, so nodes are appended and never moved or removed once others refer to them.
struct WNode {
    std::u16string name;
    std::string path;  // for messages
    Kind kind = Kind::storage;
    // Points into the caller's span and is set only for streams. The bytes are read again when the
    // sectors are filled, so the span must stay valid until write() returns.
    const NewStream* stream = nullptr;
    std::vector<std::size_t> children;  // indices into the node list
    // Filled while laying out.
    std::uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
    std::uint8_t color = kBlack;
    // A mini-sector number for a small stream, a sector number for a large one. An empty stream
    // keeps kEndOfChain.
    std::uint32_t start = kEndOfChain;
};

// The format's name order: shorter names first, then unit by unit in upper case.
bool name_less(const std::u16string& a, const std::u16string& b) {
    // Length decides before spelling, so "Z" sorts ahead of "AA".
    if (a.size() != b.size()) return a.size() < b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = upper_unit(a[i]), y = upper_unit(b[i]);
        if (x != y) return x < y;
    }
    return false;
}

// Derived from the order itself, so the duplicate check and the tree sort cannot disagree: two
// names are equal exactly when neither sorts first, which makes `Data` and `data` the same name.
bool name_equal(const std::u16string& a, const std::u16string& b) { return !name_less(a, b) && !name_less(b, a); }

// Rounds up: 513 bytes in 512-byte sectors give (513 + 511) / 512 = 2. Zero gives 0, so an empty
// region takes no sectors. `b` must not be zero.
std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// Builds a balanced tree over sorted[lo, hi) and returns its root; `depth` is the root's level.
std::uint32_t build_tree(std::vector<WNode>& nodes, const std::vector<std::size_t>& sorted, std::size_t lo,
                         std::size_t hi, int depth, int red_depth) {
    if (lo >= hi) return kNoStream;
    // The middle element keeps both halves within one node of each other, so a level fills before
    // the next one starts. Five names put index 2 at the root, 1 and 4 below it, and 0 and 3 on
    // the last level.
    std::size_t mid = lo + (hi - lo) / 2;
    WNode& n = nodes[sorted[mid]];  // the list does not grow here, so the reference stays valid
    // A red_depth of -1 matches no level and leaves the whole tree black.
    n.color = depth == red_depth ? kRed : kBlack;
    n.left = build_tree(nodes, sorted, lo, mid, depth + 1, red_depth);
    n.right = build_tree(nodes, sorted, mid + 1, hi, depth + 1, red_depth);
    return static_cast<std::uint32_t>(sorted[mid]);
}

}  // namespace

// Sector numbers depend on the size of every region, so this works in passes: build the name tree,
// link the directory, measure the streams, settle the sector counts, then allocate the buffer once
// and fill it. Every error is returned before that allocation.
std::expected<Bytes, Error> write(std::span<const NewStream> streams, int version) {
    if (version != 3 && version != 4) return fail(fmt::format("can't write compound-file version {}", version));
    const std::uint32_t shift = version == 3 ? 9 : 12;
    const std::uint64_t sector_size = std::uint64_t{1} << shift;
    const std::uint64_t per_sector = sector_size / 4;

    // The tree of names. Node 0 is the root.
    std::vector<WNode> nodes(1);
    nodes[0].name = u"Root Entry";
    for (const NewStream& s : streams) {
        std::vector<std::string_view> parts;
        // find() gives npos after the last slash, which min() turns into the length, so the step
        // to j + 1 ends the loop. Empty pieces are dropped: "/a//b" gives `a` and `b`.
        for (std::size_t i = 0; i <= s.path.size();) {
            std::size_t j = std::min(s.path.find('/', i), s.path.size());
            if (j > i) parts.push_back(std::string_view(s.path).substr(i, j - i));
            i = j + 1;
        }
        if (parts.empty()) return fail("a stream has an empty path");
        // The last part names the stream itself and does not count as a storage level.
        if (parts.size() - 1 > kMaxStorageDepth)
            return fail(fmt::format("storages are nested more than {} levels deep", kMaxStorageDepth));
        std::size_t cur = 0;
        std::string path;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            std::string_view part = parts[k];
            const bool last = k + 1 == parts.size();
            std::u16string units;
            // The length limit applies to UTF-16 units, not to the bytes of the path, so the part
            // is converted before it is measured.
            base::utf16::for_each_unit(part, [&](char16_t u) { units.push_back(u); });
            if (units.size() > kMaxNameUnits)
                return fail(fmt::format("the name `{}` is longer than {} characters", part, kMaxNameUnits));
            if (part.find_first_of("\\:!") != std::string_view::npos)
                return fail(fmt::format("the name `{}` holds a character that compound files forbid", part));
            path += "/";
            path += part;
            std::size_t found = SIZE_MAX;
            for (std::size_t c : nodes[cur].children)
                if (name_equal(nodes[c].name, units)) found = c;
            // A match is acceptable only when it is a storage and more parts follow; the walk then
            // goes down into it. After `a/c`, the path `a/b` reuses `a`, while a stream called `a`
            // is refused.
            if (found != SIZE_MAX) {
                if (last && nodes[found].kind == Kind::stream)
                    return fail(fmt::format("the stream `{}` is given twice", path));
                if (last || nodes[found].kind == Kind::stream)
                    return fail(fmt::format("`{}` is both a storage and a stream", path));
                cur = found;
                continue;
            }
            WNode n;
            n.name = std::move(units);
            n.path = path;
            n.kind = last ? Kind::stream : Kind::storage;
            n.stream = last ? &s : nullptr;
            // Appending may move the whole list, so the parent is reached again through its index
            // and not through a reference kept from before.
            nodes.push_back(std::move(n));
            nodes[cur].children.push_back(nodes.size() - 1);
            cur = nodes.size() - 1;
        }
    }

    // Directory trees.
    for (WNode& parent : nodes) {
        if (parent.kind != Kind::storage || parent.children.empty()) continue;
        std::vector<std::size_t> sorted = parent.children;
        std::sort(sorted.begin(), sorted.end(),
                  [&](std::size_t a, std::size_t b) { return name_less(nodes[a].name, nodes[b].name); });
        // Levels 0..h-1; the last level is red when it is not full.
        int height = 0;
        while ((std::size_t{1} << height) - 1 < sorted.size()) ++height;
        // Three children fill two levels (3 == 4 - 1) and stay black. Four need a third level, and
        // the single node on it becomes red.
        bool full = sorted.size() == (std::size_t{1} << height) - 1;
        std::uint32_t root = build_tree(nodes, sorted, 0, sorted.size(), 0, full ? -1 : height - 1);
        parent.child = root;
    }

    // Stream data: the small ones into the mini stream.
    std::vector<std::uint32_t> mini_fat;
    std::uint64_t mini_bytes = 0;
    std::uint64_t big_sectors = 0;
    // The order of this walk fixes the mini-sector numbers. The copying pass further down must
    // visit the nodes in the same order and round sizes the same way, or the offsets no longer
    // match `start`.
    for (WNode& n : nodes) {
        if (n.kind != Kind::stream) continue;
        std::uint64_t size = n.stream->data.size();
        if (version == 3 && size > 0x80000000u)
            return fail(fmt::format("the stream `{}` is too large for a compound file", n.path));
        if (size == 0) continue;
        if (size < kMiniCutoff) {
            // A first stream of 100 bytes takes two mini sectors: its entries are 1 and
            // kEndOfChain, and mini_bytes grows by 128.
            std::uint64_t count = ceil_div(size, 64);
            n.start = static_cast<std::uint32_t>(mini_fat.size());
            for (std::uint64_t k = 0; k < count; ++k)
                mini_fat.push_back(k + 1 == count ? kEndOfChain : static_cast<std::uint32_t>(mini_fat.size() + 1));
            mini_bytes += count * 64;
        } else {
            big_sectors += ceil_div(size, sector_size);
        }
    }
    const std::uint64_t dir_sectors = ceil_div(nodes.size() * kDirEntry, sector_size);
    const std::uint64_t mini_fat_sectors = ceil_div(mini_fat.size() * 4, sector_size);
    const std::uint64_t mini_stream_sectors = ceil_div(mini_bytes, sector_size);
    const std::uint64_t body = dir_sectors + mini_fat_sectors + mini_stream_sectors + big_sectors;
    // The FAT covers itself and the DIFAT too.
    std::uint64_t fat_sectors = ceil_div(body, per_sector);
    std::uint64_t difat_sectors = 0;
    // The FAT must also describe its own sectors, so the count grows until it covers everything.
    // With 128 body sectors in version 3 the first guess is 1, but 128 entries are fewer than the
    // 129 sectors, so it becomes 2. The DIFAT count follows the FAT count and is recomputed each
    // round.
    for (;;) {
        difat_sectors = fat_sectors > kHeaderDifat ? ceil_div(fat_sectors - kHeaderDifat, per_sector - 1) : 0;
        if (fat_sectors * per_sector >= body + fat_sectors + difat_sectors) break;
        ++fat_sectors;
    }
    const std::uint64_t total = body + fat_sectors + difat_sectors;
    // Higher values are reserved for markers such as kEndOfChain. Checking here also keeps the
    // later casts to 32 bits from losing digits.
    if (total > kMaxRegSect) return fail("the streams are too large for a compound file");
    const std::uint64_t header_size = sector_size;
    const std::uint64_t file_size = header_size + total * sector_size;

    // The zero fill supplies the padding behind each stream, the end of each name and the entry
    // fields that are not written below.
    Bytes out(file_size, 0);
    // The header takes up a full sector, also when sectors are 4096 bytes, so sector 0 starts one
    // sector into the file.
    auto sector = [&](std::uint64_t s) { return out.data() + header_size + s * sector_size; };

    // Sector numbers of each region.
    const std::uint64_t first_difat = fat_sectors;
    const std::uint64_t first_dir = first_difat + difat_sectors;
    const std::uint64_t first_mini_fat = first_dir + dir_sectors;
    const std::uint64_t first_mini_stream = first_mini_fat + mini_fat_sectors;
    std::uint64_t next_big = first_mini_stream + mini_stream_sectors;

    std::vector<std::uint32_t> fat(fat_sectors * per_sector, kFreeSect);
    // Links a run of adjacent sectors: chain(5, 3) stores 6, 7 and kEndOfChain at 5, 6 and 7. A
    // count of zero writes nothing, so an absent region needs no test.
    auto chain = [&](std::uint64_t first, std::uint64_t count) {
        for (std::uint64_t k = 0; k < count; ++k)
            fat[first + k] = k + 1 == count ? kEndOfChain : static_cast<std::uint32_t>(first + k + 1);
    };
    for (std::uint64_t k = 0; k < fat_sectors; ++k) fat[k] = kFatSect;
    for (std::uint64_t k = 0; k < difat_sectors; ++k) fat[first_difat + k] = kDifSect;
    chain(first_dir, dir_sectors);
    chain(first_mini_fat, mini_fat_sectors);
    chain(first_mini_stream, mini_stream_sectors);

    // Stream bytes.
    std::uint64_t mini_off = 0;
    for (WNode& n : nodes) {
        if (n.kind != Kind::stream || n.stream->data.empty()) continue;
        ByteView data = n.stream->data;
        if (data.size() < kMiniCutoff) {
            // The sectors of the mini stream are adjacent, so one copy may run across a sector
            // boundary.
            std::memcpy(sector(first_mini_stream) + mini_off, data.data(), data.size());
            mini_off += ceil_div(data.size(), 64) * 64;
        } else {
            std::uint64_t count = ceil_div(data.size(), sector_size);
            n.start = static_cast<std::uint32_t>(next_big);
            chain(next_big, count);
            std::memcpy(sector(next_big), data.data(), data.size());
            next_big += count;
        }
    }
    for (std::size_t k = 0; k < mini_fat.size(); ++k) put32(sector(first_mini_fat) + 4 * k, mini_fat[k]);
    for (std::size_t k = 0; k < fat.size(); ++k) put32(sector(k / per_sector) + 4 * (k % per_sector), fat[k]);

    // Directory entries; unused slots of the last sector get empty links.
    nodes[0].start = mini_bytes > 0 ? static_cast<std::uint32_t>(first_mini_stream) : kEndOfChain;
    const std::uint64_t slots = dir_sectors * sector_size / kDirEntry;
    for (std::uint64_t k = 0; k < slots; ++k) {
        std::uint8_t* e = sector(first_dir) + k * kDirEntry;
        if (k >= nodes.size()) {
            put32(e + kEntLeft, kNoStream);
            put32(e + kEntRight, kNoStream);
            put32(e + kEntChild, kNoStream);
            continue;
        }
        const WNode& n = nodes[k];
        for (std::size_t u = 0; u < n.name.size(); ++u) put16(e + 2 * u, n.name[u]);
        // The length is in bytes and includes the closing zero unit: "Root Entry" gives 2 * (10 +
        // 1) = 22.
        put16(e + kEntNameLen, static_cast<std::uint16_t>(2 * (n.name.size() + 1)));
        e[kEntType] = k == 0 ? kTypeRoot : n.kind == Kind::stream ? kTypeStream : kTypeStorage;
        e[kEntColor] = k == 0 ? kBlack : n.color;
        put32(e + kEntLeft, n.left);
        put32(e + kEntRight, n.right);
        put32(e + kEntChild, n.child);
        // The root entry carries the start and size of the mini stream, through which small
        // streams are found.
        if (k == 0) {
            put32(e + kEntStart, n.start);
            put64(e + kEntSize, mini_bytes);
        } else if (n.kind == Kind::stream) {
            put32(e + kEntStart, n.stream->data.empty() ? kEndOfChain : n.start);
            put64(e + kEntSize, n.stream->data.size());
        }
    }

    // Header.
    std::uint8_t* h = out.data();
    std::memcpy(h, kSignature.data(), kSignature.size());
    put16(h + kOffMinor, 0x003E);
    put16(h + kOffMajor, static_cast<std::uint16_t>(version));
    put16(h + kOffByteOrder, 0xFFFE);
    put16(h + kOffSectorShift, static_cast<std::uint16_t>(shift));
    put16(h + kOffMiniShift, kMiniSectorShift);
    // The format keeps this count at zero in version 3.
    put32(h + kOffDirSectors, version == 3 ? 0 : static_cast<std::uint32_t>(dir_sectors));
    put32(h + kOffFatSectors, static_cast<std::uint32_t>(fat_sectors));
    put32(h + kOffFirstDir, static_cast<std::uint32_t>(first_dir));
    put32(h + kOffMiniCutoff, kMiniCutoff);
    put32(h + kOffFirstMiniFat, mini_fat_sectors ? static_cast<std::uint32_t>(first_mini_fat) : kEndOfChain);
    put32(h + kOffMiniFatSectors, static_cast<std::uint32_t>(mini_fat_sectors));
    put32(h + kOffFirstDifat, difat_sectors ? static_cast<std::uint32_t>(first_difat) : kEndOfChain);
    put32(h + kOffDifatSectors, static_cast<std::uint32_t>(difat_sectors));
    for (std::size_t k = 0; k < kHeaderDifat; ++k)
        put32(h + kOffDifat + 4 * k, k < fat_sectors ? static_cast<std::uint32_t>(k) : kFreeSect);
    // DIFAT sectors: the FAT sector numbers past the first 109, then the next DIFAT sector.
    for (std::uint64_t d = 0; d < difat_sectors; ++d) {
        std::uint8_t* p = sector(first_difat + d);
        // The last slot of each sector is kept for the link to the next, so a version 3 sector
        // lists 127 FAT sectors. The second one therefore begins with FAT sector 109 + 127 = 236.
        for (std::uint64_t k = 0; k + 1 < per_sector; ++k) {
            std::uint64_t fat_index = kHeaderDifat + d * (per_sector - 1) + k;
            put32(p + 4 * k, fat_index < fat_sectors ? static_cast<std::uint32_t>(fat_index) : kFreeSect);
        }
        put32(p + 4 * (per_sector - 1),
              d + 1 < difat_sectors ? static_cast<std::uint32_t>(first_difat + d + 1) : kEndOfChain);
    }
    return out;
}

}  // namespace quirewell::cfb
