// Reading compound files held in memory.
//
// Opening reads the header, the FAT (through the header's list and the DIFAT chain), the
// directory, the mini FAT and the mini stream, and builds the tree of storages and
// streams. Every sector chain is walked with a bitmap of the sectors already seen, so a
// chain that runs into itself is refused instead of looping; every directory entry may be
// reached once only, so a cycle in the directory tree is refused too. Sizes taken from
// the file are compared with what the file can hold before anything is allocated.
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include <fmt/core.h>

#include "base/try.hpp"
#include "base/utf16.hpp"
#include "cfb/cfb.hpp"
#include "cfb/format.hpp"

namespace quirewell::cfb {

using namespace format;

namespace {

std::unexpected<Error> fail(std::string text) { return std::unexpected(Error{std::move(text)}); }

// A chain in the FAT or the mini FAT, walked with loop detection.
class ChainWalker {
public:
    // Keeps a reference to the table, so the table must outlive the walker. One walker serves one
    // chain, because its bitmap is never reset.
    ChainWalker(const std::vector<std::uint32_t>& table, std::uint32_t limit, const char* what)
        : table_(table), seen_(limit, false), limit_(limit), what_(what) {}

    // Checks sector `s` and marks it; an error when it is out of range or seen before.
    std::optional<Error> visit(std::uint32_t s) {
        // Both bounds matter: the table can be shorter than the limit when the FAT describes fewer
        // sectors than the file has. Special numbers that aren't chain ends, such as kFatSect,
        // also fail here.
        if (s >= limit_ || s >= table_.size())
            return Error{fmt::format("{} chain points to sector {}, outside the file", what_, s)};
        if (seen_[s]) return Error{fmt::format("{} chain loops back to sector {}", what_, s)};
        seen_[s] = true;
        return std::nullopt;
    }
    // Indexes without a check, so call it only after visit has accepted `s`.
    std::uint32_t next(std::uint32_t s) const { return table_[s]; }

private:
    const std::vector<std::uint32_t>& table_;
    std::vector<bool> seen_;
    std::uint32_t limit_;
    const char* what_;
};

// A free marker ends a chain just as the proper end marker does, so a start field holding either
// one means an empty chain.
bool is_chain_end(std::uint32_t s) { return s == kEndOfChain || s == kFreeSect; }

// Empty components are dropped, so "" and "/" both give no parts, and "/a//b" gives two. Parts are
// kept as UTF-16 units because upper_unit folds case unit by unit.
std::vector<std::u16string> split_path(std::string_view path) {
    std::vector<std::u16string> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        if (j > i) {
            std::u16string units;
            base::utf16::for_each_unit(path.substr(i, j - i), [&](char16_t u) { units.push_back(u); });
            parts.push_back(std::move(units));
        }
        // When no "/" was left, j is path.size(), so this puts i past the end and stops the loop.
        i = j + 1;
    }
    return parts;
}

std::u16string units_of(std::string_view name) {
    std::u16string units;
    base::utf16::for_each_unit(name, [&](char16_t u) { units.push_back(u); });
    return units;
}

// Folding maps one unit to one unit, so names of different length can't match. It goes through
// upper_unit, so Latin-1, Greek and Cyrillic letters are matched regardless of case as well as
// A-Z.
bool same_folded(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper_unit(a[i]) != upper_unit(b[i])) return false;
    return true;
}

}  // namespace

bool has_signature(ByteView bytes) {
    return bytes.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

// The stages depend on each other: read_chain needs the finished FAT, the mini stream is located
// by the root entry of the directory, and the tree is built from directory bytes that live only
// during this call.
std::expected<File, Error> File::open(ByteView bytes) {
    // This one test lets all the header fields below be read without further bounds checks.
    if (bytes.size() < kHeaderFields) return fail("the file is too short for a compound-file header");
    if (!has_signature(bytes)) return fail("the compound-file signature is missing");
    const std::uint8_t* h = bytes.data();
    if (get16(h + kOffByteOrder) != 0xFFFE) return fail("the byte-order mark isn't little-endian");

    File f;
    f.data_ = bytes;
    std::uint16_t major = get16(h + kOffMajor);
    std::uint16_t shift = get16(h + kOffSectorShift);
    // Only these two pairs are accepted, so every later shift and division works with a sector
    // size of 512 or 4096.
    if (major == 3 && shift == 9) {
        f.version_ = 3;
    } else if (major == 4 && shift == 12) {
        f.version_ = 4;
    } else {
        return fail(fmt::format("unsupported compound-file version {} with sector shift {}", major, shift));
    }
    if (get16(h + kOffMiniShift) != kMiniSectorShift)
        return fail(fmt::format("unsupported mini sector shift {}", get16(h + kOffMiniShift)));
    f.sector_shift_ = shift;
    // Taken from the file as it stands. view, reader and read_node all compare with it to choose
    // between mini and regular sectors, and must keep choosing alike.
    f.mini_cutoff_ = get32(h + kOffMiniCutoff);
    const std::uint64_t sector_size = std::uint64_t{1} << shift;
    f.header_size_ = sector_size;  // the header fills sector -1 in both versions
    // Also keeps the subtraction below from wrapping and guarantees at least one sector.
    if (bytes.size() <= f.header_size_) return fail("the compound file has no sectors");
    // A short last sector is tolerated (some writers drop its padding); its missing bytes read as zeros.
    std::uint64_t sectors = (bytes.size() - f.header_size_ + sector_size - 1) / sector_size;
    // The division rounds up: 1000 bytes after a 512-byte header make 2 sectors. The cap makes the
    // count fit 32 bits and keeps the special sector numbers above it, so they fail every range
    // check.
    f.sector_count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(sectors, kMaxRegSect + std::uint64_t{1}));
    const std::uint32_t per_sector = static_cast<std::uint32_t>(sector_size / 4);

    // Needs s < sector_count_, which puts `off` inside the file. The result points into the file
    // or, for a short last sector, into `scratch`, which a later call may overwrite, so use the
    // bytes before asking for another sector.
    auto sector_ptr = [&](std::uint32_t s, Bytes& scratch) -> const std::uint8_t* {
        std::uint64_t off = f.header_size_ + (std::uint64_t{s} << shift);
        if (off + sector_size <= bytes.size()) return bytes.data() + off;
        scratch.assign(sector_size, 0);
        std::memcpy(scratch.data(), bytes.data() + off, bytes.size() - off);
        return scratch.data();
    };
    Bytes scratch;

    // FAT sectors: first from the header, then from the DIFAT chain.
    std::uint32_t fat_sectors = get32(h + kOffFatSectors);
    // Each FAT sector takes up a sector of the file, so a larger claim is impossible; testing it
    // here also bounds the reserve below.
    if (fat_sectors > f.sector_count_)
        return fail(
            fmt::format("the header claims {} FAT sectors in a file of {} sectors", fat_sectors, f.sector_count_));
    std::vector<std::uint32_t> fat_list;
    fat_list.reserve(fat_sectors);
    for (std::size_t i = 0; i < kHeaderDifat && fat_list.size() < fat_sectors; ++i) {
        std::uint32_t s = get32(h + kOffDifat + 4 * i);
        // In the header a free slot ends the list, whereas in the DIFAT sectors below it is
        // skipped and the scan goes on.
        if (s == kFreeSect) break;
        fat_list.push_back(s);
    }
    {
        std::vector<bool> seen(f.sector_count_, false);
        std::uint32_t d = get32(h + kOffFirstDifat);
        while (fat_list.size() < fat_sectors && !is_chain_end(d)) {
            if (d >= f.sector_count_) return fail(fmt::format("DIFAT chain points to sector {}, outside the file", d));
            if (seen[d]) return fail(fmt::format("DIFAT chain loops back to sector {}", d));
            seen[d] = true;
            const std::uint8_t* p = sector_ptr(d, scratch);
            // The last slot of a DIFAT sector is the link to the next one, so a 512-byte sector
            // has 128 slots but lists at most 127 FAT sectors.
            for (std::uint32_t i = 0; i + 1 < per_sector && fat_list.size() < fat_sectors; ++i) {
                std::uint32_t s = get32(p + 4 * i);
                if (s == kFreeSect) continue;
                fat_list.push_back(s);
            }
            d = get32(p + 4 * (per_sector - 1));
        }
    }
    if (fat_list.size() < fat_sectors)
        return fail(fmt::format("the FAT lists {} of its {} sectors", fat_list.size(), fat_sectors));
    {
        std::vector<bool> seen(f.sector_count_, false);
        f.fat_.reserve(std::min<std::uint64_t>(std::uint64_t{fat_sectors} * per_sector, f.sector_count_));
        // List order matters: each FAT sector continues the table where the one before stopped,
        // which is what makes fat_[s] the entry for sector s.
        for (std::uint32_t s : fat_list) {
            if (s >= f.sector_count_) return fail(fmt::format("FAT sector {} lies outside the file", s));
            if (seen[s]) return fail(fmt::format("FAT sector {} is listed twice", s));
            seen[s] = true;
            const std::uint8_t* p = sector_ptr(s, scratch);
            // Entries past the last sector of the file can never be used.
            for (std::uint32_t i = 0; i < per_sector && f.fat_.size() < f.sector_count_; ++i)
                f.fat_.push_back(get32(p + 4 * i));
        }
    }

    // Reads a whole chain of regular sectors; `size` bytes when given, else to its end.
    auto read_chain = [&](std::uint32_t start, std::optional<std::uint64_t> size,
                          const char* what) -> std::expected<Bytes, Error> {
        // Comes before the reserve, so a false size can't cause a huge allocation. Without a size,
        // the walker bounds the output, since it lets each sector through once.
        if (size && *size > std::uint64_t{f.sector_count_} * sector_size)
            return fail(fmt::format("{} claims {} bytes, more than the file holds", what, *size));
        Bytes out;
        if (size) out.reserve(*size);
        ChainWalker walk(f.fat_, f.sector_count_, what);
        std::uint32_t s = start;
        // With a size the walk stops as soon as enough bytes are there and doesn't look for an end
        // marker after them: 1000 bytes take 512 from the first sector and 488 from the second.
        while (size ? out.size() < *size : !is_chain_end(s)) {
            // Has to precede visit, which would report the end marker as a sector outside the
            // file.
            if (size && is_chain_end(s)) return fail(fmt::format("{} ends before its {} bytes", what, *size));
            if (auto e = walk.visit(s)) return std::unexpected(*e);
            const std::uint8_t* p = sector_ptr(s, scratch);
            std::uint64_t take = size ? std::min<std::uint64_t>(sector_size, *size - out.size()) : sector_size;
            out.insert(out.end(), p, p + take);
            s = walk.next(s);
        }
        return out;
    };

    // Directory.
    auto dir = QW_TRY(read_chain(get32(h + kOffFirstDir), std::nullopt, "the directory"));
    // read_chain without a size returns whole sectors, so nothing is left over: 4 entries per
    // 512-byte sector, 32 per 4096-byte one.
    const std::size_t entry_count = dir.size() / kDirEntry;
    if (entry_count == 0) return fail("the directory is empty");
    // Doesn't check `i`; descend tests each link against entry_count before using it here.
    auto entry = [&](std::uint32_t i) { return dir.data() + std::size_t{i} * kDirEntry; };
    if (entry(0)[kEntType] != kTypeRoot) return fail("the first directory entry isn't the root");

    auto entry_size = [&](const std::uint8_t* e) {
        std::uint64_t size = get64(e + kEntSize);
        // Version 3 files keep only the low 32 bits; some writers left garbage in the rest.
        return f.version_ == 3 ? (size & 0xFFFFFFFFu) : size;
    };

    // Mini FAT and mini stream.
    {
        std::uint32_t first = get32(h + kOffFirstMiniFat);
        if (!is_chain_end(first)) {
            auto mf = QW_TRY(read_chain(first, std::nullopt, "the mini FAT"));
            f.mini_fat_.reserve(mf.size() / 4);
            for (std::size_t i = 0; i + 4 <= mf.size(); i += 4) f.mini_fat_.push_back(get32(mf.data() + i));
        }
        // The root entry's size and start describe the mini stream itself, which lies in regular
        // sectors chained through the FAT.
        std::uint64_t mini_size = entry_size(entry(0));
        // Without a mini FAT the mini stream stays empty. Opening still succeeds, and read_node
        // then refuses any non-empty stream below the cutoff.
        if (mini_size > 0 && !f.mini_fat_.empty()) {
            auto ms = QW_TRY(read_chain(get32(entry(0) + kEntStart), mini_size, "the mini stream"));
            f.mini_stream_ = std::move(ms);
        }
    }

    // The tree: each storage's children are the nodes of the sibling tree below its child link,
    // in order. Every entry may be reached once only.
    std::vector<bool> reached(entry_count, false);
    // Marks the root in advance, so a link back to entry 0 is refused as a cycle.
    reached[0] = true;
    auto make_node = [&](std::uint32_t i) {
        const std::uint8_t* e = entry(i);
        // The stored length is in bytes and includes the two-byte terminator: 22 means 10 units.
        // Capping it at the 64-byte name field leaves at most 31 units, and an earlier zero unit
        // ends the name sooner.
        std::size_t len = std::min<std::size_t>(get16(e + kEntNameLen), 64);
        std::size_t units = len >= 2 ? len / 2 - 1 : 0;
        std::size_t n = 0;
        while (n < units && get16(e + 2 * n) != 0) ++n;
        Node node;
        node.name = base::utf16::from_utf16le(e, 2 * n);
        // Whatever isn't a stream becomes a storage. That covers the root, and descend has already
        // refused other types for the entries below it.
        node.kind = e[kEntType] == kTypeStream ? Kind::stream : Kind::storage;
        node.size = node.kind == Kind::stream ? entry_size(e) : 0;
        node.start = get32(e + kEntStart);
        return node;
    };
    f.nodes_.push_back(make_node(0));
    f.nodes_[0].name.clear();
    // (entry, node, depth); real files nest a few levels, and a cap keeps the total length of
    // all paths proportional to the file's size.
    struct Pending {
        // `entry` is an index into the directory and `node` one into nodes_; they differ because
        // nodes_ is filled in the order the walk reaches entries.
        std::uint32_t entry, node, depth;
    };
    std::vector<Pending> storages{{0, 0, 0}};
    while (!storages.empty()) {
        // Copies the fields out, since the pop and the later pushes would invalidate a reference
        // into the vector.
        auto [ent, node_index, depth] = storages.back();
        storages.pop_back();
        std::vector<std::uint32_t> children;
        // In-order walk of the sibling tree with an explicit stack.
        std::vector<std::uint32_t> stack;
        std::uint32_t cur = get32(entry(ent) + kEntChild);
        // Pushes `i` and everything down its left links, so the leftmost entry ends on top. For B
        // with left A and right C, the stack pops A, then B, and then C is descended into: A, B,
        // C.
        auto descend = [&](std::uint32_t i) -> std::optional<Error> {
            while (i != kNoStream) {
                if (i >= entry_count) return Error{fmt::format("directory entry {} links to missing entry {}", ent, i)};
                if (reached[i]) return Error{fmt::format("the directory tree has a cycle through entry {}", i)};
                // Marking on the way down means an entry is pushed at most once, which bounds the
                // whole walk by entry_count.
                reached[i] = true;
                std::uint8_t type = entry(i)[kEntType];
                if (type != kTypeStorage && type != kTypeStream)
                    return Error{fmt::format("directory entry {} has the bad type {}", i, type)};
                stack.push_back(i);
                i = get32(entry(i) + kEntLeft);
            }
            return std::nullopt;
        };
        if (auto e = descend(cur)) return std::unexpected(*e);
        while (!stack.empty()) {
            std::uint32_t i = stack.back();
            stack.pop_back();
            children.push_back(i);
            if (auto e = descend(get32(entry(i) + kEntRight))) return std::unexpected(*e);
        }
        for (std::uint32_t c : children) {
            // The index is taken before the push, and the parent is reached through node_index
            // rather than a reference, because push_back may move all the nodes.
            auto idx = static_cast<std::uint32_t>(f.nodes_.size());
            f.nodes_.push_back(make_node(c));
            f.nodes_[node_index].children.push_back(idx);
            // The child link of a stream is ignored; only storages are queued for a walk of their
            // own.
            if (f.nodes_.back().kind != Kind::storage) continue;
            // The root has depth 0, so storages at depth 64 are accepted and one at depth 65 is
            // refused.
            if (depth + 1 > kMaxStorageDepth)
                return fail(fmt::format("storages are nested more than {} levels deep", kMaxStorageDepth));
            storages.push_back({c, idx, depth + 1});
        }
    }
    return f;
}

// Goes down one component at a time. A path without components gives the root, and a path that
// continues below a stream gives null, as streams have no children. The pointer leads into nodes_.
const File::Node* File::find(std::string_view path) const {
    const Node* node = &nodes_[0];
    for (const auto& part : split_path(path)) {
        const Node* exact = nullptr;
        const Node* folded = nullptr;
        for (std::uint32_t c : node->children) {
            const Node& child = nodes_[c];
            auto units = units_of(child.name);
            if (units == part) {
                exact = &child;
                break;
            }
            // Remembers the first case-insensitive match but keeps looking, since a later sibling
            // may match exactly and takes precedence.
            if (!folded && same_folded(units, part)) folded = &child;
        }
        node = exact ? exact : folded;
        if (!node) return nullptr;
    }
    return node;
}

bool File::is_stream(std::string_view path) const {
    const Node* n = find(path);
    return n && n->kind == Kind::stream;
}

// The root counts as a storage, so this holds for "" and "/" too.
bool File::is_storage(std::string_view path) const {
    const Node* n = find(path);
    return n && n->kind == Kind::storage;
}

// Gives the size from the directory entry without walking the chain, so `read` may still fail for
// the same path.
std::expected<std::uint64_t, Error> File::stream_size(std::string_view path) const {
    const Node* n = find(path);
    if (!n || n->kind != Kind::stream) return fail(fmt::format("no stream `{}`", path));
    return n->size;
}

std::expected<Bytes, Error> File::read(std::string_view path) const {
    const Node* n = find(path);
    if (!n || n->kind != Kind::stream) return fail(fmt::format("no stream `{}`", path));
    return read_node(*n);
}

std::optional<ByteView> File::view(std::string_view path) const {
    const Node* n = find(path);
    if (!n || n->kind != Kind::stream) return std::nullopt;
    const std::uint64_t size = n->size;
    // An empty stream gives a present but empty view, distinct from the missing value that means
    // "use read".
    if (size == 0) return ByteView{};
    // Small streams are cut into 64-byte pieces inside the mini stream, so they go through `read`.
    if (size < mini_cutoff_) return std::nullopt;
    const std::uint64_t sector_size = std::uint64_t{1} << sector_shift_;
    const std::uint64_t sectors = (size + sector_size - 1) / sector_size;
    // The first test keeps the subtraction from wrapping; together they ensure the whole run fits
    // in the file's sectors.
    if (n->start >= sector_count_ || sectors > sector_count_ - n->start) return std::nullopt;
    // Each sector of the chain is the one after the sector before it; the walk stops at the
    // stream's last sector, so it is bounded by the stream's own size.
    std::uint32_t s = n->start;
    // 1100 bytes in 512-byte sectors starting at 5 need sectors 5 to 7: fat_[5] must be 6 and
    // fat_[6] must be 7, while fat_[7] isn't looked at.
    for (std::uint64_t k = 1; k < sectors; ++k, ++s)
        if (s >= fat_.size() || fat_[s] != s + 1) return std::nullopt;
    const std::uint64_t off = header_size_ + (std::uint64_t{n->start} << sector_shift_);
    // A last sector cut short inside the stream's own bytes gives no view, because the missing
    // zeros that `read` supplies don't exist in the file.
    if (off > data_.size() || size > data_.size() - off) return std::nullopt;
    return data_.subspan(static_cast<std::size_t>(off), static_cast<std::size_t>(size));
}

// The result carries its own sector list and a view of the file's bytes, so it relies on those
// bytes staying alive, not on this File.
std::expected<StreamReader, Error> File::reader(std::string_view path) const {
    const Node* n = find(path);
    if (!n || n->kind != Kind::stream) return fail(fmt::format("no stream `{}`", path));
    StreamReader r;
    r.data_ = data_;
    r.header_size_ = header_size_;
    r.sector_shift_ = sector_shift_;
    r.size_ = n->size;
    if (n->size == 0) return r;
    if (n->size < mini_cutoff_) {
        r.small_ = QW_TRY(read_node(*n));
        return r;
    }
    const std::uint64_t sector_size = std::uint64_t{1} << sector_shift_;
    // Bounds the reserve below and keeps the rounding up in the next step from overflowing on a
    // huge declared size.
    if (n->size > std::uint64_t{sector_count_} * sector_size)
        return fail(fmt::format("stream `{}` claims {} bytes, more than the file holds", n->name, n->size));
    const std::uint64_t count = (n->size + sector_size - 1) / sector_size;
    r.sectors_.reserve(static_cast<std::size_t>(count));
    ChainWalker walk(fat_, sector_count_, "a stream");
    std::uint32_t s = n->start;
    // Walks the whole chain now, with the checks read_node makes, so that StreamReader::read can
    // use the numbers without checking them again.
    while (r.sectors_.size() < count) {
        if (is_chain_end(s)) return fail(fmt::format("stream `{}` ends before its {} bytes", n->name, n->size));
        if (auto e = walk.visit(s)) return std::unexpected(*e);
        r.sectors_.push_back(s);
        s = walk.next(s);
    }
    return r;
}

bool StreamReader::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    // Subtracts instead of adding, so a huge offset can't wrap around. Reading zero bytes at
    // exactly the end is allowed.
    if (offset > size_ || out.size() > size_ - offset) return false;
    // No sectors means a stream held in small_ or an empty one; for the empty one the range test
    // above lets through just an empty `out`.
    if (sectors_.empty()) {
        if (!out.empty()) std::memcpy(out.data(), small_.data() + offset, out.size());
        return true;
    }
    const std::uint64_t sector_size = std::uint64_t{1} << sector_shift_;
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t at = offset + done;
        // With 512-byte sectors, offset 1000 falls in the second sector of the chain (k = 1) at
        // byte 488, so this round takes at most 24 bytes.
        const std::uint64_t k = at >> sector_shift_, within = at & (sector_size - 1);
        const std::uint64_t take = std::min<std::uint64_t>(sector_size - within, out.size() - done);
        // Every sector starts inside the file (checked when the chain was walked); a last
        // sector cut short by the file's end reads as zeros, as `File::read` gives it.
        const std::uint64_t off = header_size_ + (std::uint64_t{sectors_[k]} << sector_shift_) + within;
        const std::uint64_t avail = off < data_.size() ? data_.size() - off : 0;
        const std::uint64_t copy = std::min(take, avail);
        if (copy > 0) std::memcpy(out.data() + done, data_.data() + off, static_cast<std::size_t>(copy));
        if (copy < take) std::memset(out.data() + done + copy, 0, static_cast<std::size_t>(take - copy));
        // Advances by `take`, not `copy`, since the zeros filled in are part of the stream.
        done += static_cast<std::size_t>(take);
    }
    return true;
}

std::expected<Bytes, Error> File::read_node(const Node& node) const {
    const std::uint64_t size = node.size;
    Bytes out;
    if (size == 0) return out;
    if (size < mini_cutoff_) {
        constexpr std::uint64_t mini = std::uint64_t{1} << kMiniSectorShift;
        // Checked before the reserve, so the allocation is no larger than the mini stream already
        // in memory.
        if (size > mini_stream_.size())
            return fail(fmt::format("stream `{}` is larger than the mini stream", node.name));
        out.reserve(size);
        // The extra one admits a partial last mini sector: 130 bytes give 130 / 64 + 1 = 3,
        // sectors 0 to 2. For an exact 128 bytes it admits one too many, which the offset test in
        // the loop refuses.
        auto limit =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(mini_fat_.size(), mini_stream_.size() / mini + 1));
        ChainWalker walk(mini_fat_, limit, "a mini stream");
        std::uint32_t s = node.start;
        while (out.size() < size) {
            if (is_chain_end(s)) return fail(fmt::format("stream `{}` ends before its {} bytes", node.name, size));
            if (auto e = walk.visit(s)) return std::unexpected(*e);
            std::uint64_t off = std::uint64_t{s} * mini;
            if (off >= mini_stream_.size()) return fail(fmt::format("mini sector {} lies outside the mini stream", s));
            std::uint64_t take = std::min({mini, size - out.size(), mini_stream_.size() - off});
            out.insert(out.end(), mini_stream_.begin() + off, mini_stream_.begin() + off + take);
            s = walk.next(s);
        }
        return out;
    }
    const std::uint64_t sector_size = std::uint64_t{1} << sector_shift_;
    if (size > std::uint64_t{sector_count_} * sector_size)
        return fail(fmt::format("stream `{}` claims {} bytes, more than the file holds", node.name, size));
    out.reserve(size);
    ChainWalker walk(fat_, sector_count_, "a stream");
    std::uint32_t s = node.start;
    while (out.size() < size) {
        if (is_chain_end(s)) return fail(fmt::format("stream `{}` ends before its {} bytes", node.name, size));
        // Must come before the offset is used: a sector that passes starts inside the file, so
        // computing `avail` can't wrap.
        if (auto e = walk.visit(s)) return std::unexpected(*e);
        std::uint64_t off = header_size_ + (std::uint64_t{s} << sector_shift_);
        std::uint64_t take = std::min(sector_size, size - out.size());
        std::uint64_t avail = data_.size() - off;  // off < data_.size(): s < sector_count_
        out.insert(out.end(), data_.begin() + off, data_.begin() + off + std::min(take, avail));
        // Fills in what a short last sector lacks, so the result has exactly `size` bytes.
        if (take > avail) out.resize(out.size() + (take - avail), 0);
        s = walk.next(s);
    }
    return out;
}

std::vector<Entry> File::entries() const {
    std::vector<Entry> out;
    std::vector<std::pair<std::uint32_t, std::string>> stack;
    // Pushed in reverse, so the first child is on top and comes out first. The empty prefix leaves
    // the root's name out of the paths.
    for (auto it = nodes_[0].children.rbegin(); it != nodes_[0].children.rend(); ++it) stack.emplace_back(*it, "");
    while (!stack.empty()) {
        auto [i, prefix] = std::move(stack.back());
        stack.pop_back();
        const Node& n = nodes_[i];
        std::string path = prefix + "/" + n.name;
        out.push_back({path, n.kind, n.size});
        // Children land above the siblings still waiting, so a storage's whole subtree is listed
        // before its next sibling.
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) stack.emplace_back(*it, path);
    }
    return out;
}

}  // namespace quirewell::cfb
