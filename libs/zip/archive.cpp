#include "zip/archive.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <libdeflate.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "xml/reader.hpp"
#include "zip/crc32.hpp"

namespace quirewell::zip {

namespace {

constexpr uint32_t kEocdSig = 0x06054b50;
constexpr uint32_t kZip64EocdSig = 0x06064b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kLocalSig = 0x04034b50;

const std::string kInvalid = "invalid Zip archive: ";
const std::string kUnsupported = "unsupported Zip archive: ";

std::unexpected<ZipError> fail(std::string detail) { return std::unexpected(ZipError::zip(std::move(detail))); }

struct Cursor {
    std::string_view s;
    std::size_t at;
    bool has(std::size_t n) const { return at <= s.size() && s.size() - at >= n; }
    uint16_t u16() {
        uint16_t v =
            static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
        at += 2;
        return v;
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(s[at + k]);
        at += 4;
        return v;
    }
    uint64_t u64() {
        uint64_t lo = u32();
        uint64_t hi = u32();
        return hi << 32 | lo;
    }
};

constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Extra fields: calls f(id, data) for each well-formed field.
template <class F>
void each_extra(std::string_view extra, F&& f) {
    Cursor c{extra, 0};
    while (c.has(4)) {
        uint16_t id = c.u16();
        uint16_t len = c.u16();
        if (!c.has(len)) break;
        f(id, extra.substr(c.at, len));
        c.at += len;
    }
}

// Code page 437 to UTF-8.
std::string cp437_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out.push_back(ch);
        else
            base::utf8::append(out, kCp437High[c - 0x80]);
    }
    return out;
}

}  // namespace

ZipResult<Archive> Archive::open(std::string_view bytes, std::size_t keep, Repeated repeated) {
    Archive a;
    a.bytes_ = bytes;
    if (bytes.size() < 22) return fail(kInvalid + "Could not find EOCD");
    // The end record sits within the last 65,535 + 22 bytes.
    std::size_t eocd = std::string_view::npos;
    std::size_t lowest = bytes.size() > 22 + 65535 ? bytes.size() - 22 - 65535 : 0;
    for (std::size_t p = bytes.size() - 22 + 1; p-- > lowest;) {
        Cursor c{bytes, p};
        if (c.u32() == kEocdSig) {
            eocd = p;
            break;
        }
    }
    if (eocd == std::string_view::npos) return fail(kInvalid + "Could not find EOCD");

    Cursor c{bytes, eocd + 4};
    uint16_t disk = c.u16();
    uint16_t cd_disk = c.u16();
    uint16_t disk_entries = c.u16();
    uint64_t total_entries = c.u16();
    uint64_t cd_size = c.u32();
    uint64_t cd_offset = c.u32();
    uint64_t footer_start = eocd;  // where the directory's trailer begins

    // A ZIP64 locator right before the end record leads to the ZIP64 end record.
    if (eocd >= 20) {
        Cursor l{bytes, eocd - 20};
        if (l.u32() == kZip64LocatorSig) {
            uint32_t z_disk = l.u32();
            uint64_t z_offset = l.u64();
            uint32_t disks = l.u32();
            if (z_disk != 0 || disks > 1) return fail(kUnsupported + "Support for multi-disk files is not implemented");
            // The record may be shifted by data in front of the archive: look for it just before
            // the locator first, then where the locator says.
            std::size_t at = std::string_view::npos;
            if (eocd >= 20 + 56) {
                for (std::size_t p = eocd - 20 - 56 + 1; p-- > 0;) {
                    Cursor z{bytes, p};
                    if (z.u32() == kZip64EocdSig) {
                        at = p;
                        break;
                    }
                    if (eocd - 20 - p > 65536) break;
                }
            }
            if (at == std::string_view::npos && z_offset + 56 <= bytes.size()) at = z_offset;
            if (at == std::string_view::npos) return fail(kInvalid + "Could not find ZIP64 EOCD");
            Cursor z{bytes, at};
            if (!z.has(56) || z.u32() != kZip64EocdSig) return fail(kInvalid + "Could not find ZIP64 EOCD");
            z.u64();  // record size
            z.u16();  // version made by
            z.u16();  // version needed
            uint32_t zd = z.u32();
            uint32_t zcd = z.u32();
            uint64_t zdisk_entries = z.u64();
            total_entries = z.u64();
            cd_size = z.u64();
            cd_offset = z.u64();
            if (zd != 0 || zcd != 0 || zdisk_entries != total_entries)
                return fail(kUnsupported + "Support for multi-disk files is not implemented");
            footer_start = at;
            disk = 0, cd_disk = 0, disk_entries = 0;
        }
    }
    if (disk != 0 || cd_disk != 0 || (disk_entries != total_entries && total_entries < 0xFFFF))
        return fail(kUnsupported + "Support for multi-disk files is not implemented");
    if (cd_size > footer_start || cd_offset > footer_start - cd_size)
        return fail(kInvalid + "Invalid central directory size or offset");
    a.archive_offset_ = footer_start - cd_size - cd_offset;
    a.directory_start_ = footer_start - cd_size;
    if (total_entries > cd_size / 46 + 1) return fail(kInvalid + "Oversized central directory");

    std::unordered_map<std::string, std::size_t> index;  // name to position in entries_
    // The names a Unicode Path field gave: readers that do not read the field see other names.
    std::unordered_set<std::string> unicode_names;
    std::size_t extra_count = 0;  // distinct names beyond `keep`
    Cursor d{bytes, static_cast<std::size_t>(a.directory_start_)};
    const std::size_t dir_end = static_cast<std::size_t>(footer_start);
    for (uint64_t n = 0; n < total_entries; ++n) {
        if (d.at + 46 > dir_end || d.u32() != kCentralSig) return fail(kInvalid + "Invalid Central Directory header");
        Entry e;
        d.u16();  // version made by
        d.u16();  // version needed
        e.flags = d.u16();
        e.method = d.u16();
        d.u32();  // time and date
        e.crc = d.u32();
        e.compressed_size = d.u32();
        e.size = d.u32();
        uint16_t name_len = d.u16();
        uint16_t extra_len = d.u16();
        uint16_t comment_len = d.u16();
        uint16_t start_disk = d.u16();
        d.u16();  // internal attributes
        d.u32();  // external attributes
        e.local_offset = d.u32();
        if (d.at + name_len + extra_len + comment_len > dir_end)
            return fail(kInvalid + "Invalid Central Directory header");
        std::string_view raw_name = bytes.substr(d.at, name_len);
        std::string_view extra = bytes.substr(d.at + name_len, extra_len);
        d.at += name_len + extra_len + comment_len;

        bool aes_extra = false;
        std::string unicode_name;
        bool has_unicode_name = false;
        each_extra(extra, [&](uint16_t id, std::string_view data) {
            if (id == 0x0001) {
                Cursor z{data, 0};
                if (e.size == 0xFFFFFFFF && z.has(8)) e.size = z.u64();
                if (e.compressed_size == 0xFFFFFFFF && z.has(8)) e.compressed_size = z.u64();
                if (e.local_offset == 0xFFFFFFFF && z.has(8)) e.local_offset = z.u64();
                if (start_disk == 0xFFFF && z.has(4)) start_disk = static_cast<uint16_t>(z.u32());
            } else if (id == 0x7075 && data.size() >= 5 && data[0] == 1) {
                // The field names the entry only while it matches the header's own name (its
                // CRC-32): a tool that renamed the entry and left the field has made it stale.
                Cursor z{data, 1};
                if (z.u32() == crc32(0, raw_name)) {
                    unicode_name = xml::utf8_lossy(data.substr(5));
                    has_unicode_name = true;
                }
            } else if (id == 0x9901) {
                aes_extra = true;
            }
        });
        if (e.method == 99 && !aes_extra) return fail(kInvalid + "AES encryption without AES extra data field");
        if (has_unicode_name)
            e.name = std::move(unicode_name);
        else if (e.flags & 0x0800)
            e.name = xml::utf8_lossy(raw_name);
        else
            e.name = cp437_to_utf8(raw_name);
        if (e.local_offset + a.archive_offset_ > a.directory_start_)
            return fail(kInvalid + "A local file entry can't start after the central directory");

        auto it = index.find(e.name);
        // Two entries that share a name only through a Unicode Path field are read as different
        // parts by readers that do not read the field: which one the package holds is ambiguous.
        if (it != index.end() && (has_unicode_name || unicode_names.contains(e.name)))
            return fail(kInvalid + "Two entries are named `" + e.name + "`, one through a Unicode path field");
        if (has_unicode_name) unicode_names.insert(e.name);
        if (it != index.end()) {
            if (repeated == Repeated::later && it->second < a.entries_.size()) a.entries_[it->second] = std::move(e);
            continue;
        }
        if (a.entries_.size() < keep) {
            index.emplace(e.name, a.entries_.size());
            a.entries_.push_back(std::move(e));
        } else {
            index.emplace(std::move(e.name), SIZE_MAX);
            ++extra_count;
        }
    }
    a.count_ = a.entries_.size() + extra_count;
    return a;
}

ZipResult<EntryData> Archive::open_entry(std::size_t i) const {
    const Entry& e = entries_[i];
    if (e.flags & 0x0001) return fail(kUnsupported + "Password required to decrypt file");
    if (e.method != 0 && e.method != 8) return fail(kUnsupported + "Compression method not supported");
    uint64_t at = archive_offset_ + e.local_offset;
    if (at > bytes_.size() || bytes_.size() - at < 30) return fail("i/o error");
    Cursor c{bytes_, static_cast<std::size_t>(at)};
    if (c.u32() != kLocalSig) return fail(kInvalid + "Invalid local file header");
    c.at += 22;
    uint16_t name_len = c.u16();
    uint16_t extra_len = c.u16();
    return EntryData{&e, static_cast<std::size_t>(at) + 30 + name_len + extra_len};
}

ZipResult<std::string_view> Archive::data_of(const EntryData& data) const {
    const Entry& e = *data.entry;
    if (data.offset > bytes_.size() || bytes_.size() - data.offset < e.compressed_size) return fail("i/o error");
    return bytes_.substr(data.offset, static_cast<std::size_t>(e.compressed_size));
}

ZipResult<std::string> Archive::read(const EntryData& data, std::size_t limit, std::size_t reserve) const {
    const std::string_view in = QW_TRY(data_of(data));
    return read_entry(*data.entry, in, limit, reserve);
}

namespace {

// madvise's MADV_COLLAPSE, which older system headers do not name.
constexpr int kCollapse = 25;

// Whether the system's setting lets memory that asks for large pages have them (it is not
// "never"); a collapse would make one whatever the setting.
bool large_pages_allowed() {
    static const bool allowed = [] {
        std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
        if (!f) return false;
        char line[128] = {};
        const bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        return read && std::string_view(line).find("[never]") == std::string_view::npos;
    }();
    return allowed;
}

// Asks for large pages over the room of `s`, from the small page holding its first byte to the
// one holding its last (a hint: nothing changes where the system gives none). Where the room is
// memory mapped for it alone at a large page's start (see reserve_more), all of it can be.
void prefer_large_pages(std::string& s) {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<std::uintptr_t>(s.data());
    const std::uintptr_t from = base / page * page;
    const std::uintptr_t to = (base + s.capacity() + page - 1) / page * page;
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    // The room's first small page was written when it was allocated, before the hint: its large
    // page, which the room begins, is made one now rather than filled a small page at a time.
    const std::uintptr_t first = base / kLargePage * kLargePage;
    if (first >= from && first + kLargePage <= to && large_pages_allowed())
        madvise(reinterpret_cast<void*>(first), kLargePage, kCollapse);
}

// madvise's MADV_POPULATE_WRITE, which older system headers do not name.
constexpr int kPopulateWrite = 23;
// Room of this many bytes or more, short of large pages, is mostly memory new to the process (the
// allocator maps room this large for itself alone, until the process has given back some as large).
constexpr std::size_t kPopulateFrom = std::size_t(128) << 10;
// The most a deflated entry is taken to fill before it is read, as a multiple of its stored bytes
// (markup packs some 10 to 70 times): what a declared size promises beyond that is not believed.
constexpr std::size_t kLikelyRatio = 64;

// Has the system back the whole small pages among `n` bytes from `p` at once, before they are
// written: that costs about half of taking them one page fault at a time (a hint: systems that do
// not know it ignore it).
void populate(char* p, std::size_t n) {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t from = (base + page - 1) / page * page;
    const std::uintptr_t to = (base + n) / page * page;
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, kPopulateWrite);
}

// Room for `n` bytes in `s`, of which `likely` are expected to be written: those are backed at once
// when they are more than a little, and the room is in large pages when it is much (asked for
// before the bytes are copied over). The room asked for is then whole large pages less a few
// bytes, which the allocator's own bookkeeping and the string's terminator take: memory of that
// size comes mapped at a large page's start, so that its first and its last large page lie whole
// within it and no part of the text is filled a small page at a time.
void reserve_more(std::string& s, std::size_t n, std::size_t likely) {
    if (n < kLargePagesFrom) {
        s.reserve(n);
        if (std::min(n, likely) >= kPopulateFrom) populate(s.data(), std::min(n, likely));
        return;
    }
    constexpr std::size_t kOwnBytes = 64;
    std::string more;
    more.reserve((n + kOwnBytes + kLargePage - 1) / kLargePage * kLargePage - kOwnBytes);
    prefer_large_pages(more);
    more.append(s);
    s.swap(more);
}

// This thread's whole-buffer inflater, made when first needed (nothing when it cannot be had).
libdeflate_decompressor* whole_inflater() {
    struct Owned {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~Owned() { libdeflate_free_decompressor(d); }
    };
    thread_local Owned owned;
    return owned.d;
}

// Inflates a deflated entry at once into the room `out` has (it holds nothing yet), up to
// `limit` bytes. True when the stream ends within that room, having read nothing past its stored
// bytes, and what it gives has the entry's checksum (not looked at without `check`: the caller
// takes it). Anything else (a stream longer than the room, cut short or corrupt, a wrong
// checksum) leaves `out` empty for the streaming inflater, which tells which of these it is.
bool inflate_whole(const Entry& e, std::string_view in, std::size_t limit, std::string& out, bool check = true) {
    libdeflate_decompressor* d = whole_inflater();
    if (!d) return false;
    const std::size_t room = std::min(out.capacity(), limit);
    bool whole = false;
    out.resize_and_overwrite(room, [&](char* p, std::size_t) {
        std::size_t used = 0, made = 0;
        whole =
            libdeflate_deflate_decompress_ex(d, in.data(), in.size(), p, room, &used, &made) == LIBDEFLATE_SUCCESS &&
            used <= in.size();
        return whole ? made : 0;
    });
    if (whole && (!check || crc32(0, out) == e.crc)) return true;
    out.clear();
    return false;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_entry_whole(const Entry& e, std::string_view in, std::size_t limit) {
    if (e.size > limit || (e.method != 0 && e.method != 8)) return std::nullopt;
    if (e.method == 0 && in.size() != e.size) return std::nullopt;
    const auto n = static_cast<std::size_t>(e.size);
    std::vector<std::uint8_t> out;
    out.reserve(n);
    if (n >= kPopulateFrom) populate(reinterpret_cast<char*>(out.data()), n);
    out.resize(n);
    std::size_t made = n;
    if (e.method == 0) {
        std::memcpy(out.data(), in.data(), n);
    } else {
        libdeflate_decompressor* d = whole_inflater();
        std::size_t used = 0;
        if (!d ||
            libdeflate_deflate_decompress_ex(d, in.data(), in.size(), out.data(), n, &used, &made) !=
                LIBDEFLATE_SUCCESS ||
            used > in.size())
            return std::nullopt;
        out.resize(made);
    }
    if (crc32(0, std::string_view(reinterpret_cast<const char*>(out.data()), out.size())) != e.crc) return std::nullopt;
    return out;
}

ZipResult<std::string> read_entry(const Entry& e, std::string_view in, std::size_t limit, std::size_t reserve,
                                  std::optional<std::uint32_t>* unchecked) {
    if (unchecked) unchecked->reset();
    std::string out;
    // What the stored bytes can be expected to fill, beyond which the room is left to be backed as
    // it is written.
    const std::size_t likely = e.method == 0 ? in.size() : in.size() * kLikelyRatio;
    reserve_more(out, reserve, likely);
    if (e.method == 0) {
        out.assign(in.substr(0, std::min(in.size(), limit)));
        if (out.size() < in.size()) return out;  // cut at the limit: the caller refuses it
    } else if (reserve >= e.size && inflate_whole(e, in, limit, out, !unchecked)) {
        // Room for all the entry declares: it is inflated at once when it holds to that.
        if (unchecked) *unchecked = e.crc;
        return out;
    } else {
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return fail("i/o error");
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        std::size_t in_left = in.size();
        bool ended = false;
        std::string err;
        while (out.size() < limit) {
            if (z.avail_in == 0 && in_left > 0) {
                uInt chunk = static_cast<uInt>(std::min<std::size_t>(in_left, 1u << 30));
                z.avail_in = chunk;
                in_left -= chunk;
            }
            const std::size_t old = out.size();
            int rc = Z_OK;
            if (out.capacity() == old) {
                // The room reserved is full: what follows, if anything, comes through a small
                // buffer, so that a stream ending here does not grow the string (growing
                // doubles it).
                char probe[4096];
                const std::size_t room = std::min<std::size_t>(limit - old, sizeof probe);
                z.next_out = reinterpret_cast<Bytef*>(probe);
                z.avail_out = static_cast<uInt>(room);
                rc = inflate(&z, Z_NO_FLUSH);
                // More than the room reserved is coming: room for what the entry declares (its
                // text has proved as long as the reservation), else twice as much, so that a
                // long part is not copied at each doubling of its string.
                if (z.avail_out == 0 && rc == Z_OK)
                    reserve_more(out, std::min<std::size_t>(limit, std::max<std::size_t>(e.size, 2 * old)), likely);
                out.append(probe, room - z.avail_out);
            } else {
                const std::size_t room =
                    std::min<std::size_t>({limit - old, std::size_t{1} << 20, out.capacity() - old});
                // Inflated straight into the string's room, which is never zeroed first.
                out.resize_and_overwrite(old + room, [&](char* p, std::size_t) {
                    z.next_out = reinterpret_cast<Bytef*>(p + old);
                    z.avail_out = static_cast<uInt>(room);
                    rc = inflate(&z, Z_NO_FLUSH);
                    return old + room - z.avail_out;
                });
            }
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
                err = "corrupt deflate stream";
                break;
            }
            if (rc == Z_BUF_ERROR && z.avail_in == 0 && in_left == 0) {
                err = "incomplete deflate stream";
                break;
            }
            if (z.avail_in == 0 && in_left == 0 && z.avail_out != 0) {
                err = "incomplete deflate stream";
                break;
            }
        }
        inflateEnd(&z);
        if (!err.empty()) return fail(err);
        if (!ended) return out;  // cut at the limit
    }
    const std::uint32_t crc = crc32(0, out);
    if (crc != e.crc) return fail("Invalid checksum");
    return out;
}

}  // namespace quirewell::zip
