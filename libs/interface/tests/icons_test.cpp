// The built-in interface icons: the catalogue of names, the drawings that names share, the grid
// the drawings are laid out on, the fixed and faded colours, and the boxed initial of an unknown
// name. Drawings are compared by the vertices they add to a draw list.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/icons_internal.hpp"
#include "interface/tests/toolkit_context.hpp"

namespace quirewell::interface {
namespace icons_test {

struct Vertex {
    float x, y;
    ImU32 col;
    friend bool operator==(const Vertex&, const Vertex&) = default;
};

const theme::Rgba kInk{0x42, 0x42, 0x42, 255};
const theme::Rgba kAccent{0x3B, 0x5B, 0xDB, 255};

// The vertices one icon adds, painted into the rectangle in one toolkit frame.
std::vector<Vertex> vertices(std::string_view name, icons::IconRect rect, theme::Rgba ink = kInk,
                             theme::Rgba accent = kAccent) {
    std::vector<Vertex> out;
    for (const ImDrawVert& v : drawn_vertices([&](ImDrawList* dl) { icons::paint(dl, rect, name, ink, accent); }))
        out.push_back({v.pos.x, v.pos.y, v.col});
    return out;
}

std::vector<Vertex> square(std::string_view name, float side = 20) { return vertices(name, {0, 0, side, side}); }

ImU32 rgb_of(ImU32 c) { return c & ~IM_COL32_A_MASK; }
ImU32 packed(theme::Rgba c) { return c.packed(); }

struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    int n = 0;
    float cx() const { return (x0 + x1) / 2; }
    float cy() const { return (y0 + y1) / 2; }
};
// The extent of the opaque-enough vertices in the colour (alpha ignored: edges fade out).
Box box_of(const std::vector<Vertex>& vs, ImU32 colour) {
    Box b;
    for (const Vertex& v : vs) {
        if (rgb_of(v.col) != rgb_of(colour) || (v.col >> IM_COL32_A_SHIFT) == 0) continue;
        b.x0 = std::min(b.x0, v.x), b.y0 = std::min(b.y0, v.y), b.x1 = std::max(b.x1, v.x), b.y1 = std::max(b.y1, v.y);
        ++b.n;
    }
    return b;
}
bool has_colour(const std::vector<Vertex>& vs, ImU32 exact) {
    return std::any_of(vs.begin(), vs.end(), [&](const Vertex& v) { return v.col == exact; });
}

TEST(BuiltInIcons, TheCatalogueHoldsItsNamesExactly) {
    ToolkitContext toolkit;
    const auto all = icons::detail::names();
    EXPECT_EQ(all.size(), 307u);
    for (std::string_view n : all) {
        EXPECT_TRUE(icons::detail::known(n)) << n;
        EXPECT_GE(n.size(), 3u) << n;
        EXPECT_LE(n.size(), 18u) << n;
        EXPECT_NE(n.size(), 17u) << n;
    }
    for (std::string_view n :
         {"ccGallery",   "ccRepeat",   "colWidth",    "combine",       "fontdialog",    "indentLeft",
          "indentRight", "last",       "markEntry",   "models3d",      "onlinePicture", "prevChange",
          "prevComment", "properties", "resolve",     "restrict",      "reviewingPane", "rowHeight",
          "sideToSide",  "spaceAfter", "spaceBefore", "switchWindows", "syncScroll",    "tableOfAuthorities"})
        EXPECT_TRUE(icons::detail::known(n)) << n;
    for (std::string_view n : {"Bold", "bold ", "gear", "", "zoomin"}) EXPECT_FALSE(icons::detail::known(n)) << n;
}

// Names that share a drawing draw the same vertices; names whose drawing has one detail of its
// own draw different ones.
// The first atlas of the interface's fonts already holds every character an icon draws (the
// language icon's kana, the phonetic guide's kanji): drawing the ribbon never rebuilds the atlas,
// which takes tens of milliseconds of a frame.
TEST(BuiltInIcons, TheFirstAtlasHoldsTheCharactersOfEveryIcon) {
    ToolkitContext toolkit;
    const i18n::LangInfo& lang = i18n::english();
    fonts::ensure(lang, "");
    for (const std::string_view name : icons::detail::names()) (void)square(name);
    EXPECT_FALSE(fonts::ensure(lang, "")) << "the atlas was built again for an icon's characters";
}

TEST(BuiltInIcons, NamesShareDrawingsAndDetailsFollowTheName) {
    ToolkitContext toolkit;
    const std::vector<std::vector<std::string_view>> same = {
        {"rules", "mergeField", "matchFields", "addressBlock", "greetingLine", "highlightFields"},
        {"autofit", "colWidth", "rowHeight", "distributeCols", "distributeRows"},
        {"sources", "bibliography"},
        {"protect", "restrict", "blockAuthors"},
        {"combine", "compare"},
        {"draft", "justify"},
        {"editor", "spelling"},
        {"mailMerge", "recipients", "editRecipients"},
        {"first", "previous"},
        {"last", "next"},
        {"info", "properties"},
        {"language", "translate"},
        {"markup", "reviewingPane"},
        {"sideToSide", "multiplePages"},
        {"position", "wrapText"},
        {"sideBySide", "syncScroll", "switchWindows"},
        {"splitCells", "splitTable"},
        {"update", "updateTable"},
        {"zoom", "zoomIn"},
        {"index", "markEntry"},
        {"markCitation", "tableOfAuthorities"},
        {"indentLeft", "spaceBefore", "spaceAfter"},
    };
    for (const auto& group : same) {
        const auto first = square(group.front());
        EXPECT_FALSE(first.empty()) << group.front();
        for (std::string_view n : group) EXPECT_EQ(square(n), first) << group.front() << " and " << n;
    }
    const std::pair<std::string_view, std::string_view> differ[] = {
        {"zoomIn", "zoomOut"},
        {"indentLeft", "indentRight"},
        {"index", "markCitation"},
        {"outlineExpand", "outlineCollapse"},
        {"textBoxLink", "textBoxUnlink"},
        {"nextChange", "prevChange"},
        {"nextComment", "prevComment"},
        {"outlineTop", "outlineBody"},
        {"outlineUp", "outlineDown"},
        {"outlineDemote", "outlinePromote"},
        {"indent", "outdent"},
        {"insertBelow", "insertRight"},
        {"pen", "pencil"},
        {"alignLeft", "alignRight"},
        {"next", "nextChange"},
        {"comment", "newComment"},
        {"deleteComment", "resolve"},
        {"find", "zoomOut"},
    };
    for (const auto& [a, b] : differ) EXPECT_NE(square(a), square(b)) << a << " and " << b;
    // zoomOut is zoomIn without its vertical bar: fewer vertices, the same start.
    const auto in = square("zoomIn"), out = square("zoomOut");
    ASSERT_LT(out.size(), in.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
}

// The grid is the largest square that fits the rectangle, centred in it; strokes scale with it.
TEST(BuiltInIcons, DrawingsFillTheLargestCentredSquare) {
    ToolkitContext toolkit;
    const ImU32 ink = packed(kInk);
    // The minus sign is a line from (4, 10) to (16, 10) of the grid (outlines run half a point
    // down and right, through pixel centres).
    const Box wide = box_of(vertices("minus", {0, 0, 40, 20}), ink);
    EXPECT_NEAR(wide.x0, 14, 1.5);
    EXPECT_NEAR(wide.x1, 26, 1.5);
    EXPECT_NEAR(wide.cy(), 10.5, 0.2);
    const Box tall = box_of(vertices("minus", {100, 0, 120, 40}), ink);
    EXPECT_NEAR(tall.x0, 104, 1.5);
    EXPECT_NEAR(tall.x1, 116, 1.5);
    EXPECT_NEAR(tall.cy(), 20.5, 0.2);
    // 1.25 grid units: 2 points on a 32-point icon, 1 point on a 16-point one.
    const Box big = box_of(square("minus", 32), ink), small = box_of(square("minus", 16), ink);
    EXPECT_NEAR((big.y1 - big.y0) - (small.y1 - small.y0), 1.0, 0.3);
    // A page sheet spans (4, 2) to (16, 18).
    const Box page = box_of(square("blankPage"), ink);
    EXPECT_NEAR(page.x0, 4, 1.2);
    EXPECT_NEAR(page.x1, 16, 1.2);
    EXPECT_NEAR(page.y0, 2, 1.2);
    EXPECT_NEAR(page.y1, 18, 1.2);
}

// Strokes scale with the grid square: an empty rectangle or a fully transparent ink draws no
// outline at all, and a height that is not a number takes the unit from the width alone.
TEST(BuiltInIcons, OutlinesVanishWithoutWidthOrInk) {
    ToolkitContext toolkit;
    const theme::Rgba clear{0, 0, 0, 0};
    struct Case {
        const char* what;
        icons::IconRect rect;
        theme::Rgba ink;
    } cases[] = {
        {"no width", {5, 5, 5, 25}, kInk},
        {"no height", {5, 5, 25, 5}, kInk},
        {"transparent ink", {0, 0, 20, 20}, clear},
    };
    for (const Case& c : cases) EXPECT_TRUE(vertices("minus", c.rect, c.ink).empty()) << c.what;
    // A bookmark is a closed outline in the accent, so only its colour matters.
    EXPECT_TRUE(vertices("bookmark", {0, 0, 20, 20}, kInk, clear).empty());
    EXPECT_FALSE(vertices("bookmark", {0, 0, 20, 20}).empty());
    const std::vector<Vertex> nan_high = vertices("minus", {0, 0, 40, std::nanf("")});
    ASSERT_FALSE(nan_high.empty());
    for (const Vertex& v : nan_high) EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
    const Box b = box_of(nan_high, packed(kInk));
    // Two points a unit: the line from grid (4, 10) to (16, 10) runs from x 8 to 32 at y 20 (and
    // half a point down, through pixel centres).
    EXPECT_NEAR(b.x0, 8, 2.5);
    EXPECT_NEAR(b.x1, 32, 2.5);
    EXPECT_NEAR(b.cy(), 20.5, 0.2);
    // A width that is not a number takes the unit from the height alone, the same way across.
    const std::vector<Vertex> nan_wide = vertices("minus", {0, 0, std::nanf(""), 40});
    ASSERT_FALSE(nan_wide.empty());
    for (const Vertex& v : nan_wide) EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
    const Box across = box_of(nan_wide, packed(kInk));
    EXPECT_NEAR(across.x0, 8, 2.5);
    EXPECT_NEAR(across.x1, 32, 2.5);
    EXPECT_NEAR(across.cy(), 20.5, 0.2);
}

// The accent dot of the indent family sits at the right only when the name says "Right".
TEST(BuiltInIcons, TheIndentDotSitsWhereTheNameSays) {
    ToolkitContext toolkit;
    const ImU32 accent = packed(kAccent);
    EXPECT_NEAR(box_of(square("indentRight"), accent).cx(), 15, 0.3);
    EXPECT_NEAR(box_of(square("indentLeft"), accent).cx(), 5, 0.3);
    EXPECT_NEAR(box_of(square("spaceAfter"), accent).cx(), 5, 0.3);
    EXPECT_NEAR(box_of(square("indentRight"), accent).cy(), 10, 0.3);
}

// The online picture is the picture drawn in the top left 80 % of the rectangle, then a circle on
// the grid of the whole rectangle.
TEST(BuiltInIcons, TheOnlinePictureNestsThePicture) {
    ToolkitContext toolkit;
    const auto online = square("onlinePicture");
    const auto picture = vertices("picture", {0, 0, 16, 16});
    ASSERT_GT(online.size(), picture.size());
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), online.begin()));
    const std::vector<Vertex> circle(online.begin() + static_cast<std::ptrdiff_t>(picture.size()), online.end());
    const Box c = box_of(circle, packed(kAccent));
    EXPECT_NEAR(c.cx(), 15, 0.3);
    EXPECT_NEAR(c.cy(), 15, 0.3);
    EXPECT_NEAR(c.x1 - c.x0, 7, 1.0);
}

// Fixed colours do not follow the caller's colours: a disabled button passes one colour for both
// and still shows them.
TEST(BuiltInIcons, FixedColoursStayWhenInkAndAccentAreOne) {
    ToolkitContext toolkit;
    const theme::Rgba grey{0xA8, 0xA8, 0xA8, 255};
    const struct {
        std::string_view name;
        ImU32 colour;
    } cases[] = {
        {"fontcolor", IM_COL32(0xD1, 0x3B, 0x3B, 255)},
        {"highlight", IM_COL32(0xF2, 0xC8, 0x11, 255)},
        {"picture", IM_COL32(0x2E, 0x8B, 0x57, 255)},
        {"picture", IM_COL32(0xF2, 0xC8, 0x11, 255)},
        {"pencil", IM_COL32(0xE0, 0x7B, 0x1F, 255)},
        {"eraser", IM_COL32(0xE8, 0x6F, 0xA0, 255)},
        {"outlineExpand", IM_COL32(255, 255, 255, 255)},
        {"darkMode", IM_COL32(255, 255, 255, 230)},
        {"effects", IM_COL32(0, 0, 0, 40)},
        {"shapeEffects", IM_COL32(0, 0, 0, 80)},
        {"chart", IM_COL32(0xE0, 0x7B, 0x1F, 255)},
        {"deleteComment", IM_COL32(0xD1, 0x3B, 0x3B, 255)},
    };
    for (const auto& c : cases) {
        const auto vs = vertices(c.name, {0, 0, 20, 20}, grey, grey);
        EXPECT_TRUE(has_colour(vs, c.colour)) << c.name;
        EXPECT_TRUE(has_colour(vs, packed(grey))) << c.name;
    }
    // A pen's tip is the accent, a pencil's is orange.
    EXPECT_FALSE(has_colour(square("pen"), IM_COL32(0xE0, 0x7B, 0x1F, 255)));
}

// Faded accents multiply the accent's components in linear light.
TEST(BuiltInIcons, FadedAccentsMultiplyInLinearLight) {
    ToolkitContext toolkit;
    auto fade = [](ImU32 c, float k) {
        ImU32 out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const double v = ((c >> shift) & 0xFF) / 255.0;
            const double lin = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            const double m = lin * k;
            const double s = m <= 0.0031308 ? m * 12.92 : 1.055 * std::pow(m, 1 / 2.4) - 0.055;
            out |= static_cast<ImU32>(std::lround(s * 255)) << shift;
        }
        return out;
    };
    const ImU32 accent = packed(kAccent);
    EXPECT_TRUE(has_colour(square("paste"), fade(accent, 0.18f)));
    EXPECT_TRUE(has_colour(square("margins"), fade(accent, 0.3f)));
    EXPECT_TRUE(has_colour(square("pageColor"), fade(accent, 0.5f)));
    EXPECT_TRUE(has_colour(square("gridlines"), fade(accent, 0.6f)));
    EXPECT_FALSE(has_colour(square("paste"), fade(accent, 0.5f)));
}

// An unknown name: a box inset by 12 % of the width with a one-point outline, and the name's first
// character, capitalised when it is a to z, at 0.45 of the height in the middle.
TEST(BuiltInIcons, AnUnknownNameDrawsABoxedInitial) {
    ToolkitContext toolkit;
    const ImU32 ink = packed(kInk), accent = packed(kAccent);
    const auto xyz = vertices("xyz", {100, 100, 140, 120});
    const Box box = box_of(xyz, ink);
    EXPECT_NEAR(box.x0, 104.8, 1.2);
    EXPECT_NEAR(box.x1, 135.2, 1.2);
    EXPECT_NEAR(box.y0, 104.8, 1.2);
    EXPECT_NEAR(box.y1, 115.2, 1.2);
    const Box letter = box_of(xyz, accent);
    ASSERT_GT(letter.n, 0);
    EXPECT_NEAR(letter.cx(), 120, 1.5);
    EXPECT_NEAR(letter.cy(), 110, 1.5);
    // Twice the height, twice the letter.
    const Box tall = box_of(vertices("xyz", {100, 100, 140, 140}), accent);
    EXPECT_NEAR((tall.y1 - tall.y0) / (letter.y1 - letter.y0), 2.0, 0.25);
    // A name that differs from "bold" in case is unknown; the empty name has a box and no letter.
    EXPECT_EQ(box_of(vertices("Bold", {100, 100, 140, 120}), ink).x0, box.x0);
    EXPECT_EQ(box_of(vertices("", {100, 100, 140, 120}), accent).n, 0);
    EXPECT_GT(box_of(vertices("\u00E9t\u00E9", {100, 100, 140, 120}), accent).n, 0);
    EXPECT_EQ(icons::detail::fallback_initial("\u00E9t\u00E9"), "\u00E9");
    EXPECT_EQ(icons::detail::fallback_initial("xyz"), "X");
}

}  // namespace icons_test
}  // namespace quirewell::interface
