#pragma once
// Helpers of the fonts tests: installed font files (from scripts/setup), folders of chosen fonts
// for databases that do not depend on the machine, and small hand-made font files.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fonts/face.hpp"
#include "fonts/font_bytes.hpp"
#include "testing/testdata.hpp"

namespace qwtest {

namespace fs = std::filesystem;

inline const fs::path kNoto = "/usr/share/fonts/truetype/noto";
inline const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";
inline const fs::path kLiberation = "/usr/share/fonts/truetype/liberation2";
inline const fs::path kCrosextra = "/usr/share/fonts/truetype/crosextra";
inline const fs::path kTexGyreMath = "/usr/share/texmf/fonts/opentype/public/tex-gyre-math";

inline fs::path testdata(const std::string& rel) { return fs::path(quirewell::testing::testdata_dir()) / rel; }

// A fresh temporary folder, removed with the object.
struct TempDir {
    fs::path path;
    TempDir();
    ~TempDir();
    // Links (symbolic) the given files into the folder under their own names.
    void link(const std::vector<fs::path>& files) const;
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const;
};

std::vector<uint8_t> read_bytes(const fs::path& p);
// A face built straight from a font file (collection member `index`); null when none.
quirewell::fonts::FacePtr face_of(const fs::path& file, unsigned index = 0);

// A single font file made of the given tables (tag → bytes), table directory in tag order.
std::vector<uint8_t> make_sfnt(const std::map<std::string, std::vector<uint8_t>>& tables,
                               uint32_t version = 0x00010000);
// Big-endian field writers.
void put16(std::vector<uint8_t>& b, size_t off, uint16_t v);
void put32(std::vector<uint8_t>& b, size_t off, uint32_t v);
// A head table (54 bytes) with the given units per em.
std::vector<uint8_t> head_table(uint16_t upem);
// An hhea table (36 bytes).
std::vector<uint8_t> hhea_table(int16_t ascender, int16_t descender, int16_t line_gap);
// An OS/2 table of `size` bytes with the Windows ascent and descent at 74 and 76.
std::vector<uint8_t> os2_table(size_t size, uint16_t win_ascent, uint16_t win_descent, uint16_t weight = 400);
// A name table with Windows English records (id → text).
std::vector<uint8_t> name_table(const std::vector<std::pair<uint16_t, std::u16string>>& records,
                                uint16_t lcid = 0x0409);

}  // namespace qwtest
