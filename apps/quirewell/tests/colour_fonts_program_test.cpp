// The real program under a display: a variable colour font added by the user draws each of its
// named instances in that instance's colours, and its gradients as the font sets them.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "window_shots.hpp"

namespace colour_fonts_program_test {

using namespace quirewell::testing;

// Big-endian fields appended to a table under construction.
struct Table {
    std::vector<uint8_t> b;
    Table& u8(uint8_t v) { return b.push_back(v), *this; }
    Table& u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
    Table& u24(uint32_t v) { return u8(uint8_t(v >> 16)).u16(uint16_t(v)); }
    Table& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
    Table& text(const std::u16string& s) {
        for (char16_t c : s) u16(c);
        return *this;
    }
};

std::vector<uint8_t> sfnt(const std::map<std::string, std::vector<uint8_t>>& tables) {
    Table f;
    f.u32(0x00010000).u16(uint16_t(tables.size())).u16(0).u16(0).u16(0);
    uint32_t at = uint32_t(12 + 16 * tables.size());
    for (const auto& [tag, bytes] : tables) {
        for (char c : tag) f.u8(uint8_t(c));
        f.u32(0).u32(at).u32(uint32_t(bytes.size()));
        at += uint32_t((bytes.size() + 3) & ~size_t(3));
    }
    for (const auto& [tag, bytes] : tables) {
        f.b.insert(f.b.end(), bytes.begin(), bytes.end());
        while (f.b.size() % 4) f.b.push_back(0);
    }
    return f.b;
}

// "Varcolr Test": squares for A and B, with a weight axis (100…400…900) and the named instances
// Regular (400) and Black (900). A paints its square blue and, over it, red whose alpha goes from
// 0 at the default location to 1 at the heaviest weight: Regular text is blue, Black text red.
// B paints its square with a sweep gradient around its centre, red at 0° turning to blue at 360°
// (counter-clockwise): just above the centre line on the right it is red, just below it blue.
std::vector<uint8_t> variable_colour_font() {
    Table head;
    head.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0).u16(1000);
    for (int i = 0; i < 16; ++i) head.u8(0);
    head.u16(0).u16(0).u16(1000).u16(800).u16(0).u16(8).u16(2).u16(0).u16(0);
    Table hhea;
    hhea.u32(0x00010000).u16(800).u16(uint16_t(-200)).u16(0).u16(1000);
    for (int i = 0; i < 11; ++i) hhea.u16(0);
    hhea.u16(3);
    Table maxp;
    maxp.u32(0x00010000).u16(3);
    for (int i = 0; i < 13; ++i) maxp.u16(0);
    Table os2;
    os2.u16(4).u16(500).u16(400).u16(5).u16(0);
    while (os2.b.size() < 62) os2.u8(0);
    os2.u16(0x40).u16(0x41).u16(0x41).u16(800).u16(uint16_t(-200)).u16(0).u16(800).u16(200).u32(1).u32(0);
    while (os2.b.size() < 96) os2.u8(0);
    Table hmtx;
    hmtx.u16(500).u16(0).u16(1000).u16(0).u16(1000).u16(0);
    Table cmap;
    cmap.u16(0).u16(1).u16(3).u16(1).u32(12);
    cmap.u16(4).u16(32).u16(0).u16(4).u16(4).u16(1).u16(0);
    cmap.u16(0x42).u16(0xFFFF).u16(0).u16(0x41).u16(0xFFFF).u16(uint16_t(1 - 0x41)).u16(1).u16(0).u16(0);
    Table glyf;  // glyphs 1 (A) and 2 (B): the square (0, 0)–(1000, 800)
    for (int g = 0; g < 2; ++g) {
        glyf.u16(1).u16(0).u16(0).u16(1000).u16(800).u16(3).u16(0).u8(1).u8(1).u8(1).u8(1);
        glyf.u16(0).u16(1000).u16(0).u16(uint16_t(-1000)).u16(0).u16(0).u16(800).u16(0);
    }
    Table loca;
    loca.u16(0).u16(0).u16(uint16_t(glyf.b.size() / 4)).u16(uint16_t(glyf.b.size() / 2));
    Table name;
    const std::vector<std::pair<uint16_t, std::u16string>> names = {
        {1, u"Varcolr Test"}, {2, u"Regular"}, {256, u"Regular"}, {257, u"Black"}};
    name.u16(0).u16(uint16_t(names.size())).u16(uint16_t(6 + 12 * names.size()));
    uint16_t off = 0;
    for (const auto& [id, s] : names) {
        name.u16(3).u16(1).u16(0x0409).u16(id).u16(uint16_t(s.size() * 2)).u16(off);
        off = uint16_t(off + s.size() * 2);
    }
    for (const auto& [id, s] : names) name.text(s);
    Table fvar;
    fvar.u16(1).u16(0).u16(16).u16(2).u16(1).u16(20).u16(2).u16(8);
    fvar.u32(0x77676874).u32(100 << 16).u32(400 << 16).u32(900 << 16).u16(0).u16(258);
    fvar.u16(256).u16(0).u32(400 << 16).u16(257).u16(0).u32(900 << 16);
    Table cpal;  // red, blue
    cpal.u16(0).u16(2).u16(1).u16(2).u32(14).u16(0).u8(0).u8(0).u8(255).u8(255).u8(255).u8(0).u8(0).u8(255);
    Table colr;
    colr.u16(1).u16(0).u32(0).u32(0).u16(0).u32(34).u32(56).u32(0).u32(0).u32(127);
    colr.u32(2).u16(1).u32(16).u16(2).u32(60);             // base glyph list at 34: paints at 50 and 94
    colr.u8(1).u8(2).u32(0);                               // 50: PaintColrLayers, layers 0 and 1
    colr.u32(2).u32(12).u32(23);                           // 56: layer list
    colr.u8(10).u24(6).u16(1).u8(2).u16(1).u16(16384);     // 68: the square in opaque blue
    colr.u8(10).u24(6).u16(1).u8(3).u16(0).u16(0).u32(0);  // 79: the square in red, alpha 0 + delta 0
    // 94: B, a sweep around the square's centre from red at 0° to blue at 360° (stored −1.0, 1.0)
    colr.u8(10).u24(6).u16(2).u8(8).u24(12).u16(500).u16(400).u16(uint16_t(-16384)).u16(16384);
    colr.u8(0).u16(2).u16(0).u16(0).u16(16384).u16(16384).u16(1).u16(16384);
    colr.u16(1).u32(12).u16(1).u32(22);               // 127: item variation store
    colr.u16(1).u16(1).u16(0).u16(16384).u16(16384);  // one region, peaking at the heaviest weight
    colr.u16(1).u16(1).u16(1).u16(0).u16(16384);      // delta 1.0
    return sfnt({{"COLR", colr.b},
                 {"CPAL", cpal.b},
                 {"OS/2", os2.b},
                 {"cmap", cmap.b},
                 {"fvar", fvar.b},
                 {"glyf", glyf.b},
                 {"head", head.b},
                 {"hhea", hhea.b},
                 {"hmtx", hmtx.b},
                 {"loca", loca.b},
                 {"maxp", maxp.b},
                 {"name", name.b}});
}

// Pixels of a screenshot that are clearly red and clearly blue.
std::pair<int, int> red_and_blue(const Picture& pic) {
    int red = 0, blue = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const uint32_t c = pic.at(x, y);
            const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            if (r > 200 && g < 60 && b < 60) ++red;
            if (b > 200 && r < 60 && g < 60) ++blue;
        }
    return {red, blue};
}

TEST(ColourFontsProgram, InstancesAndGradientsOfAColourFontDrawAsTheFontSetsThem) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("colour-fonts");
    const fs::path font = shots.dir / "varcolr.ttf";
    {
        const auto bytes = variable_colour_font();
        std::ofstream(font, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const Json added = run(p, "font.add", {{"path", font.string()}});
    ASSERT_EQ(added["ok"], true) << added.dump();

    struct Case {
        bool bold;  // Black (900) for bold, Regular otherwise
        bool red;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bold ? "Black" : "Regular");
        ASSERT_EQ(run(p, "format.font", {{"name", "Varcolr Test"}})["ok"], true);
        ASSERT_EQ(run(p, "format.size", {{"size", 72}})["ok"], true);
        ASSERT_EQ(run(p, "format.bold", {{"value", c.bold}})["ok"], true);
        type_text(p, "A");
        auto pic = shots.take(p, c.bold ? "black" : "regular");
        ASSERT_TRUE(pic);
        const auto [red, blue] = red_and_blue(*pic);
        if (c.red) {
            EXPECT_GT(red, 2000) << "the Black instance paints its red layer opaque";
        } else {
            EXPECT_LT(red, blue / 20) << "the Regular instance's red layer is transparent";
            EXPECT_GT(blue, 2000);
        }
        p.call("ui.key", {{"key", "Return"}});
    }

    // The sweep: what typing B added to the window is its square.
    ASSERT_EQ(run(p, "format.bold", {{"value", false}})["ok"], true);
    auto before = shots.take(p, "before-sweep");
    type_text(p, "B");
    auto sweep = shots.take(p, "sweep");
    ASSERT_TRUE(before && sweep);
    ASSERT_EQ(before->width, sweep->width);
    int x0 = sweep->width, y0 = sweep->height, x1 = -1, y1 = -1;
    for (int y = 0; y < sweep->height; ++y)
        for (int x = 0; x < sweep->width; ++x) {
            const uint32_t c = sweep->at(x, y);
            const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            if (c == before->at(x, y) || g > 80 || std::max(r, b) < 120) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    ASSERT_GT(x1 - x0, 40) << "the B square is drawn";
    ASSERT_GT(y1 - y0, 30);
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, dx = (x1 - x0) / 3, dy = std::max(2, (y1 - y0) / 12);
    const uint32_t above = sweep->at(cx + dx, cy - dy), below = sweep->at(cx + dx, cy + dy);
    auto red = [](uint32_t c) { return int(c >> 16) - int(c & 0xFF); };
    EXPECT_GT(red(above), 100) << std::hex << above << ": the sweep starts red at 0°";
    EXPECT_LT(red(below), -100) << std::hex << below << ": and ends blue at 360°";
    shots.keep("colour-fonts-", {"regular", "black", "sweep"});
}

}  // namespace colour_fonts_program_test
