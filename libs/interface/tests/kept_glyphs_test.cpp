// The interface atlas kept between runs: a start takes up the atlas an earlier one rasterised for
// the same faces, characters, scale and program, and what it takes up is that atlas to the last
// pixel, glyph and lookup; a kept file that is damaged, cut short, made for other faces or by
// another program, or not one at all, is never taken up: the atlas is rasterised again (the same
// one) and kept in its place.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <imgui.h>

#include "base/file_write.hpp"
#include "interface/chrome/atlas_file.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"

namespace quirewell::interface {
namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path;
    explicit Folder(const std::string& name = "kept")
        : path(fs::path(::testing::TempDir()) / ("glyphs-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path only_file() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(path)) files.push_back(e.path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? fs::path() : files.front();
    }
};

int font_index(const ImFontAtlas& atlas, const ImFont* font) {
    for (int i = 0; i < atlas.Fonts.Size; ++i)
        if (atlas.Fonts[i] == font) return i;
    return -1;
}

// Whether two built atlases draw alike: the same texture, white pixel and line coordinates, the
// same fonts with the same metrics, glyphs and lookup tables, the same faces by name, size and
// font, the same reserved rectangles, and each family on the same font.
::testing::AssertionResult same_atlas(const fonts::Prebuilt& a, const fonts::Prebuilt& b) {
    const ImFontAtlas &x = *a.atlas, &y = *b.atlas;
    if (!x.IsBuilt() || !y.IsBuilt()) return ::testing::AssertionFailure() << "not built";
    if (x.TexWidth != y.TexWidth || x.TexHeight != y.TexHeight)
        return ::testing::AssertionFailure()
               << "texture " << x.TexWidth << "x" << x.TexHeight << " against " << y.TexWidth << "x" << y.TexHeight;
    if (!x.TexPixelsAlpha8 || !y.TexPixelsAlpha8 ||
        std::memcmp(x.TexPixelsAlpha8, y.TexPixelsAlpha8, size_t(x.TexWidth) * size_t(x.TexHeight)) != 0)
        return ::testing::AssertionFailure() << "the texture's pixels differ";
    if (x.TexUvWhitePixel.x != y.TexUvWhitePixel.x || x.TexUvWhitePixel.y != y.TexUvWhitePixel.y ||
        x.TexUvScale.x != y.TexUvScale.x || x.TexUvScale.y != y.TexUvScale.y ||
        std::memcmp(x.TexUvLines, y.TexUvLines, sizeof x.TexUvLines) != 0)
        return ::testing::AssertionFailure() << "texture coordinates differ";
    if (x.Fonts.Size != y.Fonts.Size || x.ConfigData.Size != y.ConfigData.Size ||
        x.CustomRects.Size != y.CustomRects.Size)
        return ::testing::AssertionFailure() << "fonts " << x.Fonts.Size << "/" << y.Fonts.Size << ", faces "
                                             << x.ConfigData.Size << "/" << y.ConfigData.Size;
    for (int i = 0; i < x.ConfigData.Size; ++i) {
        const ImFontConfig &c = x.ConfigData[i], &d = y.ConfigData[i];
        if (std::string(c.Name) != d.Name || c.SizePixels != d.SizePixels || c.MergeMode != d.MergeMode ||
            font_index(x, c.DstFont) != font_index(y, d.DstFont))
            return ::testing::AssertionFailure() << "face " << i << ": " << c.Name << " against " << d.Name;
    }
    for (int i = 0; i < x.Fonts.Size; ++i) {
        const ImFont &f = *x.Fonts[i], &g = *y.Fonts[i];
        if (f.FontSize != g.FontSize || f.Ascent != g.Ascent || f.Descent != g.Descent || f.Scale != g.Scale ||
            f.FallbackChar != g.FallbackChar || f.EllipsisChar != g.EllipsisChar || f.DotChar != g.DotChar ||
            f.FallbackAdvanceX != g.FallbackAdvanceX || f.MetricsTotalSurface != g.MetricsTotalSurface ||
            f.ConfigDataCount != g.ConfigDataCount ||
            f.ConfigData - x.ConfigData.Data != g.ConfigData - y.ConfigData.Data || f.ContainerAtlas != &x ||
            g.ContainerAtlas != &y || std::memcmp(f.Used4kPagesMap, g.Used4kPagesMap, sizeof f.Used4kPagesMap) != 0)
            return ::testing::AssertionFailure() << "font " << i << "'s metrics differ";
        if (f.Glyphs.Size != g.Glyphs.Size || f.IndexLookup.Size != g.IndexLookup.Size ||
            f.IndexAdvanceX.Size != g.IndexAdvanceX.Size ||
            (f.FallbackGlyph - f.Glyphs.Data) != (g.FallbackGlyph - g.Glyphs.Data))
            return ::testing::AssertionFailure()
                   << "font " << i << ": " << f.Glyphs.Size << " glyphs against " << g.Glyphs.Size;
        for (int k = 0; k < f.Glyphs.Size; ++k) {
            const ImFontGlyph &p = f.Glyphs[k], &q = g.Glyphs[k];
            if (p.Codepoint != q.Codepoint || p.Visible != q.Visible || p.Colored != q.Colored ||
                p.AdvanceX != q.AdvanceX || p.X0 != q.X0 || p.Y0 != q.Y0 || p.X1 != q.X1 || p.Y1 != q.Y1 ||
                p.U0 != q.U0 || p.V0 != q.V0 || p.U1 != q.U1 || p.V1 != q.V1)
                return ::testing::AssertionFailure() << "font " << i << ", glyph of U+" << std::hex << p.Codepoint;
        }
        for (int k = 0; k < f.IndexLookup.Size; ++k)
            if (f.IndexLookup[k] != g.IndexLookup[k] || f.IndexAdvanceX[k] != g.IndexAdvanceX[k])
                return ::testing::AssertionFailure() << "font " << i << ", lookup of U+" << std::hex << k;
    }
    for (int i = 0; i < x.CustomRects.Size; ++i) {
        const ImFontAtlasCustomRect &r = x.CustomRects[i], &s = y.CustomRects[i];
        if (r.X != s.X || r.Y != s.Y || r.Width != s.Width || r.Height != s.Height || r.GlyphID != s.GlyphID ||
            font_index(x, r.Font) != font_index(y, s.Font))
            return ::testing::AssertionFailure() << "reserved rectangle " << i;
    }
    for (int i = 0; i <= fonts::kFamilies; ++i)
        if (font_index(x, a.fonts[i]) != font_index(y, b.fonts[i]) || font_index(x, a.fonts[i]) < 0)
            return ::testing::AssertionFailure() << "family slot " << i;
    if (x.PackIdMouseCursors != y.PackIdMouseCursors || x.PackIdLines != y.PackIdLines)
        return ::testing::AssertionFailure() << "reserved rectangles' ids";
    return ::testing::AssertionSuccess();
}

fonts::Prebuilt english(float scale, const fonts::KeptAtlases* kept) {
    return fonts::prebuild(*i18n::Lang::from_code("en"), scale, "Document1", kept);
}

std::string read(const fs::path& p) { return base::read_file(p).value_or(std::string()); }
void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Taken up, the kept atlas is the atlas rasterised, at one and at two pixels a point.
TEST(KeptGlyphs, TheAtlasTakenUpIsTheOneRasterised) {
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        Folder folder;
        const fonts::KeptAtlases kept{folder.path, "program 1"};
        const fonts::Prebuilt fresh = english(scale, nullptr);
        EXPECT_FALSE(fresh.kept);
        const fonts::Prebuilt first = english(scale, &kept);
        EXPECT_FALSE(first.kept) << "nothing kept yet: rasterised";
        EXPECT_TRUE(same_atlas(first, fresh));
        const fs::path file = folder.only_file();
        EXPECT_GT(fs::file_size(file), size_t(first.atlas->TexWidth) * size_t(first.atlas->TexHeight));
        const fonts::Prebuilt again = english(scale, &kept);
        EXPECT_TRUE(again.kept);
        EXPECT_TRUE(same_atlas(again, fresh));
        EXPECT_EQ(again.chars, fresh.chars);
        EXPECT_EQ(again.ranges, fresh.ranges);
        // Taken up a second time it is the same again; nothing else is written.
        const fonts::Prebuilt third = english(scale, &kept);
        EXPECT_TRUE(third.kept);
        EXPECT_TRUE(same_atlas(third, fresh));
        EXPECT_EQ(folder.only_file(), file);
    }
}

// Whatever the kept file holds that is not the atlas of these faces, characters, scale and
// program, the atlas is rasterised, is the atlas rasterised without a kept file, and replaces the
// file, which the next start takes up.
TEST(KeptGlyphs, AFileThatIsNotTheAtlasIsNeverTakenUp) {
    Folder folder;
    const fonts::KeptAtlases kept{folder.path, "program 1"};
    const fonts::Prebuilt fresh = english(1.0f, nullptr);
    (void)english(1.0f, &kept);
    const fs::path file = folder.only_file();
    const std::string good = read(file);
    ASSERT_GT(good.size(), 100000u);
    const size_t pixels = size_t(fresh.atlas->TexWidth) * size_t(fresh.atlas->TexHeight);
    // The same atlas kept at another scale, or by another program.
    std::string other_scale, other_program;
    {
        Folder elsewhere("elsewhere");
        (void)english(1.5f, &kept);  // into `folder`, beside the right one
        for (const auto& e : fs::directory_iterator(folder.path))
            if (e.path() != file) other_scale = read(e.path());
        const fonts::KeptAtlases other{elsewhere.path, "program 2"};
        (void)english(1.0f, &other);
        other_program = read(elsewhere.only_file());
    }
    ASSERT_FALSE(other_scale.empty());
    ASSERT_EQ(other_program.size(), good.size()) << "the same atlas, but for the program's name";
    const auto flipped = [&](size_t at) {
        std::string s = good;
        s[at] = static_cast<char>(s[at] ^ 0x10);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a pixel changed", flipped(good.size() - pixels / 2)},
        {"the last pixel changed", flipped(good.size() - 1)},
        {"a byte before the texture changed", flipped(good.size() - pixels - 400)},
        {"the key changed", flipped(40)},
        {"the checksum changed", flipped(20)},
        {"the layout's number changed", flipped(8)},
        {"the magic changed", flipped(0)},
        {"cut short by a byte", good.substr(0, good.size() - 1)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"a byte more", good + "x"},
        {"only the head", good.substr(0, 28)},
        {"empty", ""},
        {"not an atlas", std::string(good.size(), 'q')},
        {"another scale's atlas", other_scale},
        {"another program's atlas", other_program},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(file, c.bytes);
        const fonts::Prebuilt built = english(1.0f, &kept);
        EXPECT_FALSE(built.kept);
        EXPECT_TRUE(same_atlas(built, fresh));
        EXPECT_EQ(read(file), good) << "the file is the right atlas again";
        EXPECT_TRUE(english(1.0f, &kept).kept);
    }
    // A folder that cannot be written leaves the atlas as rasterised.
    const fonts::KeptAtlases nowhere{"/proc/no-such-folder", "program 1"};
    const fonts::Prebuilt built = english(1.0f, &nowhere);
    EXPECT_FALSE(built.kept);
    EXPECT_TRUE(same_atlas(built, fresh));
}

// Bytes with a right checksum and key whose contents do not hold together (a glyph's texture
// coordinates outside the texture, a face's font that is not there, a family on no font) are not
// taken up either, and an atlas that cannot be written whole is not written.
TEST(KeptGlyphs, ContentsThatDoNotHoldTogetherAreNotTakenUp) {
    const fonts::Prebuilt built = english(1.0f, nullptr);
    const ImFontAtlas& atlas = *built.atlas;
    std::vector<int> slots;
    for (ImFont* f : built.fonts) slots.push_back(font_index(atlas, f));
    const std::string key = "the key";
    const std::string good = fonts::atlas_file::write(atlas, key, slots);
    ASSERT_FALSE(good.empty());
    {
        ImFontAtlas back;
        std::vector<int> read_slots(slots.size(), -1);
        ASSERT_TRUE(fonts::atlas_file::read(good, key, back, read_slots));
        EXPECT_EQ(read_slots, slots);
        EXPECT_FALSE(fonts::atlas_file::read(good, "another key", back, read_slots));
        EXPECT_FALSE(back.IsBuilt()) << "left cleared";
        std::vector<int> fewer(slots.size() - 1);
        EXPECT_FALSE(fonts::atlas_file::read(good, key, back, fewer));
    }
    struct Case {
        const char* what;
        std::function<void(ImFontAtlas&, std::vector<int>&)> change;
        bool writes;  // the change still writes (and is refused on reading)
    } cases[] = {
        {"a glyph below the texture", [](ImFontAtlas& a, std::vector<int>&) { a.Fonts[0]->Glyphs[5].V1 = 1.5f; }, true},
        {"a glyph's coordinate not a number",
         [](ImFontAtlas& a, std::vector<int>&) { a.Fonts[1]->Glyphs[0].X1 = std::nanf(""); }, true},
        {"a reserved rectangle outside the texture",
         [](ImFontAtlas& a, std::vector<int>&) { a.CustomRects[0].Y = static_cast<unsigned short>(a.TexHeight); },
         true},
        {"a family on no font", [](ImFontAtlas&, std::vector<int>& s) { s[2] = 99; }, false},
        {"a face whose font is not the atlas's",
         [](ImFontAtlas& a, std::vector<int>&) { a.ConfigData[0].DstFont = nullptr; }, false},
        {"no texture", [](ImFontAtlas& a, std::vector<int>&) { a.TexReady = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fonts::Prebuilt copy = english(1.0f, nullptr);
        std::vector<int> changed_slots = slots;
        c.change(*copy.atlas, changed_slots);
        const std::string bytes = fonts::atlas_file::write(*copy.atlas, key, changed_slots);
        EXPECT_EQ(!bytes.empty(), c.writes);
        if (bytes.empty()) continue;
        ImFontAtlas back;
        std::vector<int> read_slots(slots.size(), -1);
        EXPECT_FALSE(fonts::atlas_file::read(bytes, key, back, read_slots));
        EXPECT_FALSE(back.IsBuilt());
    }
}

}  // namespace
}  // namespace quirewell::interface
