/*
 * Builds the inputs of the font tests: scratch folders that hold links or written files, faces
 * read from font files, and small font files put together in memory. The table builders fill byte
 * vectors through the big-endian writers, and make_sfnt joins their results into one file that can
 * be written to a folder or parsed directly.
 */
#include "fixtures.hpp"

#include <unistd.h>

#include <fstream>
#include <random>

namespace qwtest {

TempDir::TempDir() {
    std::random_device rd;
    // The process id and a random number keep test processes running at the same time out of each
    // other's folders.
    path = fs::temp_directory_path() / ("qw-fonts-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path);
}

TempDir::~TempDir() {
    // With an error code remove_all does not throw out of the destructor for a file system error.
    // Links are removed themselves, their targets stay.
    std::error_code ec;
    fs::remove_all(path, ec);
}

void TempDir::link(const std::vector<fs::path>& files) const {
    // Targets should be absolute, since a relative one would resolve against the temporary folder.
    // Two files of the same name make create_symlink throw.
    for (const auto& f : files) fs::create_symlink(f, path / f.filename());
}

void TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> read_bytes(const fs::path& p) {
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

quirewell::fonts::FacePtr face_of(const fs::path& file, unsigned index) {
    using namespace quirewell::fonts;
    auto bytes = FontBytes::map_file(file, 128 << 20);
    if (!bytes) return nullptr;
    for (auto& f : enumerate_faces(*bytes, face_count(*bytes)))
        if (f.index == index) return make_face(*bytes, index, f.family, f.style, f.legacy, {});
    return nullptr;
}

void put16(std::vector<uint8_t>& b, size_t off, uint16_t v) {
    // Grows the vector only when needed and fills gaps with zero, so fields may be written in any
    // order.
    if (b.size() < off + 2) b.resize(off + 2);
    b[off] = uint8_t(v >> 8);
    b[off + 1] = uint8_t(v);
}

void put32(std::vector<uint8_t>& b, size_t off, uint32_t v) {
    put16(b, off, uint16_t(v >> 16));
    put16(b, off + 2, uint16_t(v));
}

std::vector<uint8_t> make_sfnt(const std::map<std::string, std::vector<uint8_t>>& tables, uint32_t version) {
    std::vector<uint8_t> out;
    put32(out, 0, version);
    put16(out, 4, uint16_t(tables.size()));
    put16(out, 6, 0);
    put16(out, 8, 0);
    put16(out, 10, 0);
    out.resize(12 + 16 * tables.size());
    size_t off = 12 + 16 * tables.size();
    size_t rec = 12;
    for (const auto& [tag, bytes] : tables) {
        for (size_t i = 0; i < 4; ++i) out[rec + i] = uint8_t(i < tag.size() ? tag[i] : ' ');
        put32(out, rec + 4, 0);
        put32(out, rec + 8, uint32_t(off));
        put32(out, rec + 12, uint32_t(bytes.size()));
        rec += 16;
        // Rounds up to a multiple of 4 exactly as the padding below does, or the recorded offsets
        // would miss their tables: 54 bytes advance by 56.
        off += (bytes.size() + 3) & ~size_t(3);
    }
    for (const auto& [tag, bytes] : tables) {
        out.insert(out.end(), bytes.begin(), bytes.end());
        while (out.size() % 4) out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> head_table(uint16_t upem) {
    std::vector<uint8_t> b(54, 0);
    put32(b, 0, 0x00010000);
    put32(b, 12, 0x5F0F3CF5);
    put16(b, 18, upem);
    return b;
}

std::vector<uint8_t> hhea_table(int16_t ascender, int16_t descender, int16_t line_gap) {
    std::vector<uint8_t> b(36, 0);
    put32(b, 0, 0x00010000);
    put16(b, 4, uint16_t(ascender));
    // The cast keeps the two's complement bits: -200 is stored as 0xFF38.
    put16(b, 6, uint16_t(descender));
    put16(b, 8, uint16_t(line_gap));
    return b;
}

std::vector<uint8_t> os2_table(size_t size, uint16_t win_ascent, uint16_t win_descent, uint16_t weight) {
    std::vector<uint8_t> b(size, 0);
    if (size >= 6) put16(b, 4, weight);
    // Without the size checks put16 would lengthen a table meant to be short.
    if (size >= 78) {
        put16(b, 74, win_ascent);
        put16(b, 76, win_descent);
    }
    return b;
}

std::vector<uint8_t> name_table(const std::vector<std::pair<uint16_t, std::u16string>>& records, uint16_t lcid) {
    std::vector<uint8_t> b;
    put16(b, 0, 0);
    put16(b, 2, uint16_t(records.size()));
    size_t storage = 6 + 12 * records.size();
    put16(b, 4, uint16_t(storage));
    std::vector<uint8_t> strings;
    for (size_t i = 0; i < records.size(); ++i) {
        size_t r = 6 + 12 * i;
        put16(b, r, 3);
        put16(b, r + 2, 1);
        put16(b, r + 4, lcid);
        put16(b, r + 6, records[i].first);
        put16(b, r + 8, uint16_t(records[i].second.size() * 2));
        // Taken before the text is appended, relative to the string storage: after a first name of
        // 2 characters the second starts at 4.
        put16(b, r + 10, uint16_t(strings.size()));
        for (char16_t c : records[i].second) {
            strings.push_back(uint8_t(c >> 8));
            strings.push_back(uint8_t(c));
        }
    }
    b.resize(storage);
    b.insert(b.end(), strings.begin(), strings.end());
    return b;
}

}  // namespace qwtest
