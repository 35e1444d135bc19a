/*
 * Finds fonts and their tables inside a file held in memory. A collection leads through an array
 * of member offsets to a table directory; a single font has its directory at byte 0. Font::open
 * checks that the directory fits, so table() can walk its records later.
 */
#include "fonts/sfnt.hpp"

namespace quirewell::fonts::sfnt {

namespace {

// A 12-byte header precedes 16-byte records, so 3 tables need 60 bytes.
bool directory_fits(Bytes data, size_t off, uint16_t* num_tables) {
    if (!fits(data, off, 12)) return false;
    uint16_t n = u16(data, off + 4);
    if (!fits(data, off + 12, size_t(n) * 16)) return false;
    *num_tables = n;
    return true;
}

}  // namespace

uint32_t face_count(Bytes data) {
    if (data.size() <= 11) return 0;
    if (u32(data, 0) == tag("ttcf")) {
        uint32_t count = u32(data, 8);
        if (!fits(data, 12, size_t(count) * 4)) return 0;
        return count;
    }
    uint16_t n = 0;
    return directory_fits(data, 0, &n) ? 1 : 0;
}

std::optional<Font> Font::open(Bytes data, uint32_t index) {
    size_t off = 0;
    if (fits(data, 0, 4) && u32(data, 0) == tag("ttcf")) {
        uint32_t count = u32(data, 8);
        if (data.size() < 12 || !fits(data, 12, size_t(count) * 4) || index >= count) return std::nullopt;
        off = u32(data, 12 + size_t(index) * 4);
    } else if (index != 0) {
        return std::nullopt;
    }
    Font f;
    if (!directory_fits(data, off, &f.num_tables_)) return std::nullopt;
    // This is a view, so the caller's bytes must outlive the Font and the spans table() returns.
    f.file_ = data;
    f.dir_ = off;
    f.index_ = index;
    return f;
}

std::optional<Bytes> Font::table(uint32_t t) const {
    for (uint16_t i = 0; i < num_tables_; ++i) {
        size_t rec = dir_ + 12 + size_t(i) * 16;
        if (u32(file_, rec) != t) continue;
        uint32_t off = u32(file_, rec + 8);
        uint32_t len = u32(file_, rec + 12);
        // Table offsets count from the start of the file, for collection members too. A first
        // match that does not fit ends the search.
        if (!fits(file_, off, len)) return std::nullopt;
        return file_.subspan(off, len);
    }
    return std::nullopt;
}

}  // namespace quirewell::fonts::sfnt
