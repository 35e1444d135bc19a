/*
 * Builds a ZIP archive in one growing string: a local header and body for each part, then the
 * central directory, then the end records. `zip_entries` keeps each local header's values and
 * offset in a `Central` as it appends, and replays them in a second pass, so that both headers of
 * an entry agree. `safe_part_name` decides which parts are written, and `openable` skips the same
 * ones, so that it judges what would really be in the archive. `zip_entries` does not apply the
 * package limits itself; a caller has to ask `openable` first.
 */
#include <algorithm>
#include <set>

#include <fmt/core.h>
#include <zlib.h>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "zip/limits.hpp"
#include "zip/package.hpp"

namespace quirewell::zip {

namespace {

constexpr const char* kLog = "quirewell_docx::package";
// Packed as years since 1980 from bit 9, month from bit 5 and day in the low bits: 0x0021 is year
// 0, month 1, day 1. A fixed date keeps the clock out of the output.
constexpr uint16_t kDosDate = 0x0021;  // 1980-01-01
constexpr uint16_t kDosTime = 0x0000;
// The Unix mode sits in the upper 16 bits of the external attributes; 0100000 marks a regular
// file.
constexpr uint32_t kUnixMode = 0100644u << 16;
constexpr uint64_t k4G = 1ull << 32;

// ZIP numbers are little-endian whatever the host: 0x0314 goes out as the bytes 14 03.
void put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put64(std::string& out, uint64_t v) {
    put32(out, static_cast<uint32_t>(v));
    put32(out, static_cast<uint32_t>(v >> 32));
}

bool stored(std::string_view name) {
    std::string lower = base::ascii_lower(name);
    for (std::string_view ext : {".png", ".jpg", ".jpeg", ".gif", ".webp"})
        if (std::string_view(lower).ends_with(ext)) return true;
    return false;
}

std::optional<std::string> deflate_raw(std::string_view data) {
    z_stream z{};
    // Negative window bits give a bare deflate stream without zlib's header and trailer, the form
    // a ZIP entry holds.
    if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    std::string out;
    // With `deflateBound` bytes of room a single `Z_FINISH` call can complete the stream, so no
    // output loop is needed; anything but `Z_STREAM_END` counts as failure.
    out.resize(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    std::size_t produced = out.size() - z.avail_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    out.resize(produced);
    return out;
}

// What the central directory repeats of an entry. `name` is a view into the caller's list, which
// must stay unchanged until the directory is written.
struct Central {
    std::string_view name;
    uint16_t version;
    uint16_t flags;
    uint16_t method;
    uint32_t crc;
    uint32_t compressed;
    uint32_t size;
    uint64_t offset;
};

bool ascii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

bool safe_part_name(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    for (char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    std::size_t start = 0;
    bool first = true;
    // Checks one segment per turn. A trailing slash leaves an empty last segment, so "word/" is
    // refused. The colon test covers the first segment alone: "c:/x.xml" is refused,
    // "word/c:d.xml" passes.
    while (true) {
        std::size_t slash = name.find('/', start);
        std::string_view seg =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (first && seg.find(':') != std::string_view::npos) return false;
        first = false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

ZipResult<void> openable(const PartList& entries) {
    const auto count = static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const auto& e) { return safe_part_name(e.first); }));
    if (count > limits::kMaxEntries) return std::unexpected(ZipError::limit(fmt::format("{} zip entries", count)));
    uint64_t total = 0;
    for (const auto& [name, data] : entries) {
        if (!safe_part_name(name)) continue;
        if (data.size() > limits::kMaxPart)
            return std::unexpected(ZipError::limit(fmt::format("part {} declares {} bytes", name, data.size())));
        total += data.size();
        // Tested after each addition, so the part named is the one that crosses the limit; a total
        // exactly at the limit passes.
        if (total > limits::kMaxTotal)
            return std::unexpected(ZipError::limit(fmt::format("part {} decompresses past the size limit", name)));
    }
    return {};
}

ZipResult<std::string> zip_entries(const PartList& entries, const ZipOptions& options) {
    std::string out;
    std::vector<Central> central;
    std::set<std::string_view> seen;
    for (const auto& [name, data] : entries) {
        // A name with "..", a leading "/" or a drive's colon would be unpacked outside the folder
        // of whoever unzips the archive.
        if (!safe_part_name(name)) {
            QW_LOG_WARN(kLog, "docx: leaving out part with an unsafe name \"{}\"", name);
            continue;
        }
        // The archive records a name's length in 16 bits: a longer name cannot be written.
        if (name.size() > 0xFFFF) return std::unexpected(ZipError::zip("invalid Zip archive: File name too long"));
        // Names are compared byte for byte, so two that differ only in case both go in.
        if (!seen.insert(name).second)
            return std::unexpected(ZipError::zip("invalid Zip archive: Duplicate filename: " + name));
        // Must come before `deflate_raw`, which narrows the size to zlib's 32-bit count.
        if (data.size() >= k4G) return std::unexpected(ZipError::zip("Large file option has not been set"));
        bool store = stored(name);
        for (std::string_view prefix : options.stored_prefixes) store = store || name.starts_with(prefix);
        std::string deflated;
        std::string_view body = data;
        if (!store) {
            auto d = deflate_raw(data);
            if (!d) return std::unexpected(ZipError::zip("i/o error"));
            deflated = std::move(*d);
            body = deflated;
        }
        // Checked again because deflate can make incompressible data slightly longer, and the
        // compressed size has a 32-bit field.
        if (body.size() >= k4G) return std::unexpected(ZipError::zip("Large file option has not been set"));
        // The version needed is 1.0 for stored and 2.0 for deflated entries, and flag 0x0800 marks
        // a non-ASCII name as UTF-8. The checksum is of the uncompressed bytes. `out.size()` is
        // taken before the header is appended, so it is the offset of the local header.
        Central c{name,
                  static_cast<uint16_t>(store ? 10 : 20),
                  static_cast<uint16_t>(ascii(name) ? 0 : 0x0800),
                  static_cast<uint16_t>(store ? 0 : 8),
                  static_cast<uint32_t>(crc32_z(0L, reinterpret_cast<const Bytef*>(data.data()), data.size())),
                  static_cast<uint32_t>(body.size()),
                  static_cast<uint32_t>(data.size()),
                  out.size()};
        put32(out, 0x04034b50);
        put16(out, c.version);
        put16(out, c.flags);
        put16(out, c.method);
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, c.crc);
        put32(out, c.compressed);
        put32(out, c.size);
        put16(out, static_cast<uint16_t>(name.size()));
        put16(out, 0);
        out.append(name);
        out.append(body);
        central.push_back(c);
    }

    const uint64_t cd_start = out.size();
    for (const Central& c : central) {
        // An offset that does not fit in 32 bits, or equals the all-ones marker, moves to a ZIP64
        // extra field of 12 bytes: a 2-byte id, a 2-byte length and the 8-byte offset. The entry
        // then needs version 4.5.
        bool far = c.offset >= 0xFFFFFFFFull;
        put32(out, 0x02014b50);
        put16(out, 0x0314);  // made by Unix, 2.0
        put16(out, far ? 45 : c.version);
        put16(out, c.flags);
        put16(out, c.method);
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, c.crc);
        put32(out, c.compressed);
        put32(out, c.size);
        put16(out, static_cast<uint16_t>(c.name.size()));
        put16(out, far ? 12 : 0);
        put16(out, 0);  // comment
        put16(out, 0);  // disk
        put16(out, 0);  // internal attributes
        put32(out, options.permissions ? kUnixMode : 0);
        put32(out, far ? 0xFFFFFFFFu : static_cast<uint32_t>(c.offset));
        out.append(c.name);
        if (far) {
            put16(out, 0x0001);
            put16(out, 8);
            put64(out, c.offset);
        }
    }
    const uint64_t cd_size = out.size() - cd_start;
    const uint64_t count = central.size();
    bool zip64 = count >= 65536 || cd_start >= 0xFFFFFFFFull || cd_size >= 0xFFFFFFFFull;
    if (zip64) {
        uint64_t record = out.size();
        put32(out, 0x06064b50);
        // The record's size leaves out its own signature and this field: 56 bytes in all less 12
        // is 44.
        put64(out, 44);
        put16(out, 0x0314);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, cd_size);
        put64(out, cd_start);
        // The locator gives the offset of the ZIP64 record, which readers reach by going back from
        // the end record.
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, record);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    uint16_t count16 = count >= 0xFFFF ? 0xFFFF : static_cast<uint16_t>(count);
    put16(out, count16);
    put16(out, count16);
    // All ones sends a reader to the ZIP64 record for the real value; the same thresholds set
    // `zip64`, so that record is there whenever this marker is written.
    put32(out, cd_size >= 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(cd_size));
    put32(out, cd_start >= 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(cd_start));
    put16(out, 0);
    return out;
}

}  // namespace quirewell::zip
