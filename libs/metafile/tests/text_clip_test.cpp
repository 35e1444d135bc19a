// Text and clipping records: fonts, text colour and alignment, the characters and advances of
// the text records in each string form, and the clip areas items are drawn inside (rectangles,
// paths, regions, their saving and restoring), on small built streams and on pictures other
// programs wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "metafile/canvas.hpp"
#include "metafile/metafile.hpp"
#include "metafile/tests/records.hpp"
#include "metafile/text.hpp"
#include "testing/testdata.hpp"

namespace quirewell::metafile {
namespace text_clip_test {

using testing::Buf;
using testing::emf;
using testing::EmfHeader;
using testing::emr;
using testing::meta;
using testing::wmf;

std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An EMF header whose frame is 100 × 100 device pixels, 72 × 72 points.
EmfHeader unit_header() { return EmfHeader{}; }

// EMR_EXTCREATEFONTINDIRECTW at index 1 with a height, weight, italic flag, charset and face.
std::vector<std::uint8_t> font_rec(std::int32_t height, std::int32_t weight, bool italic, std::uint8_t charset,
                                   const std::u16string& face, std::int32_t escapement = 0) {
    Buf b;
    b.u32(1).i32(height).i32(0).i32(escapement).i32(0).i32(weight);
    b.u8(italic).u8(0).u8(0).u8(charset).u8(0).u8(0).u8(0).u8(0);
    for (std::size_t i = 0; i < 32; ++i) b.u16(i < face.size() ? face[i] : 0);
    b.pad_to(b.size() + 320 - 64 - 28);  // the rest of the ENUMLOGFONTEXDV record, unread
    return emr(82, b);
}

// EMR_EXTTEXTOUTW (or A) at a reference point with options, box, text units and advances.
std::vector<std::uint8_t> text_rec(std::int32_t x, std::int32_t y, std::uint32_t options, std::array<int, 4> box,
                                   const std::vector<std::uint8_t>& chars, std::uint32_t count,
                                   const std::vector<std::int32_t>& dx, bool wide = true) {
    Buf b;
    b.i32s({0, 0, 0, 0}).u32(1).f32(1).f32(1);  // bounds, graphics mode, scales (offset 8..36)
    const std::uint32_t off_string = 76;
    const std::uint32_t padded = std::uint32_t((chars.size() + 3) & ~std::size_t(3));
    b.i32(x).i32(y).u32(count).u32(off_string).u32(options).i32s({box[0], box[1], box[2], box[3]});
    b.u32(dx.empty() ? 0 : off_string + padded);
    b.bytes(chars).pad_to(b.size() + (padded - chars.size()));
    for (auto d : dx) b.i32(d);
    return emr(wide ? 84 : 83, b);
}

std::vector<std::uint8_t> utf16(const std::u16string& s) {
    std::vector<std::uint8_t> out;
    for (char16_t c : s) out.push_back(std::uint8_t(c)), out.push_back(std::uint8_t(c >> 8));
    return out;
}

std::vector<const TextItem*> texts(const Picture& p) {
    std::vector<const TextItem*> out;
    for (const auto& it : p.items)
        if (const auto* t = std::get_if<TextItem>(&it)) out.push_back(t);
    return out;
}

TEST(MetafileText, DecodesEachStringForm) {
    // UTF-16: a surrogate pair is one character taking both advances; a lone surrogate is U+FFFD;
    // a NUL adds its advance to the character before it.
    const double adv[] = {1, 2, 4, 8, 16};
    auto d = text::from_utf16(utf16(std::u16string(u"a\xD83D\xDE00\0b", 5)), adv);
    EXPECT_EQ(d.utf8,
              "a\xF0\x9F\x98\x80"
              "b");
    EXPECT_EQ(d.dx, (std::vector<double>{1, 14, 16}));
    EXPECT_EQ(text::from_utf16(utf16(u"x\xDC00"), {}).utf8, "x\xEF\xBF\xBD");

    struct Case {
        std::uint8_t charset;
        std::vector<std::uint8_t> bytes;
        std::string utf8;
        std::vector<double> dx;  // the advances given are 1, 2, 3, ... per byte
    } cases[] = {
        {0, {'A', 0x80, 0xE9}, "A\xE2\x82\xAC\xC3\xA9", {1, 2, 3}},        // windows-1252: euro, e acute
        {204, {0xCF, 0xF0, 0xE8}, "\xD0\x9F\xD1\x80\xD0\xB8", {1, 2, 3}},  // windows-1251: "При"
        {2, {0x41, 0xB7}, "\xEF\x81\x81\xEF\x82\xB7", {1, 2}},             // symbol: private use F041, F0B7
        {128, {0x93, 0xFA, 'x'}, "\xE6\x97\xA5x", {3, 3}},                 // Shift-JIS: one character of two bytes
        {136, {0xA4, 0xA4}, "\xE4\xB8\xAD", {3}},                          // Big5
    };
    for (const auto& c : cases) {
        std::vector<double> given;
        for (std::size_t i = 0; i < c.bytes.size(); ++i) given.push_back(double(i + 1));
        auto got = text::from_8bit(c.bytes, c.charset, given);
        EXPECT_EQ(got.utf8, c.utf8) << int(c.charset);
        EXPECT_EQ(got.dx, c.dx) << int(c.charset);
        EXPECT_TRUE(text::from_8bit(c.bytes, c.charset, {}).dx.empty());
    }
}

TEST(MetafileText, EmfTextRecordsBecomeTextItems) {
    const auto face = font_rec(-16, 700, true, 0, u"Segoe UI");
    auto pic =
        parse(emf(unit_header(), {face, emr(37, Buf().u32(1)), emr(24, Buf().u32(0x0000FF)), emr(22, Buf().u32(6 | 24)),
                                  text_rec(40, 50, 0, {0, 0, 0, 0}, utf16(u"Hi!"), 3, {8, 5, 4})}));
    ASSERT_TRUE(pic);
    auto t = texts(*pic);
    ASSERT_EQ(t.size(), 1u);
    const double k = pic->size[0] / 100.0;  // points per device pixel
    EXPECT_EQ(t[0]->text, "Hi!");
    EXPECT_NEAR(t[0]->x, 40 * k, 1e-3);
    EXPECT_NEAR(t[0]->y, 50 * k, 1e-3);
    EXPECT_NEAR(t[0]->height, 16 * k, 1e-3);
    EXPECT_FALSE(t[0]->cell);
    ASSERT_EQ(t[0]->dx.size(), 3u);
    EXPECT_NEAR(t[0]->dx[0], 8 * k, 1e-3);
    EXPECT_EQ(t[0]->align, 6u | 24u);
    EXPECT_EQ(t[0]->face, "Segoe UI");
    EXPECT_EQ(t[0]->weight, 700);
    EXPECT_TRUE(t[0]->italic);
    EXPECT_EQ(t[0]->colour, 0xFF0000FFu);
    EXPECT_EQ(t[0]->clip, 0u);

    // The wide record's text with an advance list that does not fit is drawn with the font's own.
    auto no_dx = text_rec(0, 0, 0, {0, 0, 0, 0}, utf16(u"ab"), 2, {});
    // Clipped text is kept inside its box, opaque text gets its box filled in the back colour
    // first; glyph numbers and counts past the record draw nothing.
    auto pic2 = parse(emf(unit_header(), {emr(25, Buf().u32(0x00FFFF)), no_dx,
                                          text_rec(0, 0, 0x4 | 0x2, {10, 20, 30, 40}, utf16(u"cd"), 2, {}),
                                          text_rec(0, 0, 0x10, {0, 0, 0, 0}, utf16(u"ef"), 2, {}),
                                          text_rec(0, 0, 0, {0, 0, 0, 0}, utf16(u"gh"), 900, {})}));
    ASSERT_TRUE(pic2);
    ASSERT_EQ(pic2->items.size(), 3u);
    EXPECT_TRUE(std::get<TextItem>(pic2->items[0]).dx.empty());
    const auto& fill = std::get<PathItem>(pic2->items[1]);
    EXPECT_TRUE(fill.fill);
    EXPECT_EQ(fill.fill_colour, 0xFF00FFFFu);
    EXPECT_EQ(fill.clip, 1u) << "the box is filled inside the text's own clip";
    const auto& clipped = std::get<TextItem>(pic2->items[2]);
    EXPECT_EQ(clipped.text, "cd");
    ASSERT_EQ(clipped.clip, 1u);
    ASSERT_EQ(pic2->clips.size(), 1u);
    ASSERT_EQ(pic2->clips[0].size(), 1u);
    EXPECT_FALSE(pic2->clips[0][0].outside);
    EXPECT_NEAR(pic2->clips[0][0].segs[2].p[0][0], 30 * pic2->size[0] / 100.0, 1e-3);
}

TEST(MetafileText, FontHeightsAndAngles) {
    // A positive height is the cell height; the escapement turns the text counter-clockwise, and
    // a world transform turning x down the device turns it back.
    auto pic =
        parse(emf(unit_header(), {font_rec(20, 400, false, 0, u"Arial", 300), emr(37, Buf().u32(1)),
                                  text_rec(0, 0, 0, {0, 0, 0, 0}, utf16(u"a"), 1, {}),
                                  emr(35, Buf().f32(0).f32(1).f32(-1).f32(0).f32(0).f32(0)),
                                  text_rec(0, 0, 0, {0, 0, 0, 0}, utf16(u"b"), 1, {}), emr(37, Buf().u32(0x8000000D)),
                                  text_rec(0, 0, 0, {0, 0, 0, 0}, utf16(u"c"), 1, {})}));
    ASSERT_TRUE(pic);
    auto t = texts(*pic);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_TRUE(t[0]->cell);
    EXPECT_NEAR(t[0]->height, 20 * pic->size[0] / 100.0, 1e-3);
    EXPECT_NEAR(t[0]->angle, 30, 1e-4);
    EXPECT_NEAR(t[1]->angle, -60, 1e-4);
    // The system font a stock selection gives has the default height and face.
    EXPECT_EQ(t[2]->height, 0);
    EXPECT_EQ(t[2]->face, "");
}

TEST(MetafileText, WmfTextRecords) {
    const std::int16_t box[4] = {0, 0, 1440, 720};  // 72 × 36 pt
    Buf font;
    font.u16s({-200, 0, 0, 0, 400}).u8(0).u8(0).u8(0).u8(204).u8(0).u8(0).u8(0).u8(0);
    font.bytes({'T', 'a', 'h', 'o', 'm', 'a', 0, 0});
    Buf ext;  // META_EXTTEXTOUT: y, x, length, options, box, string, advances
    ext.u16s({300, 100, 3, 0x4, 0, 0, 720, 360}).bytes({0xCF, 0xF0, 0xE8, 0}).u16s({100, 120, 140});
    Buf out;  // META_TEXTOUT: length, string, y, x
    out.u16s({2}).bytes({'o', 'k'}).u16s({500, 600});
    auto pic = parse(
        wmf({meta(0x02FB, font), meta(0x012D, Buf().u16(0)), meta(0x0209, Buf().u32(0x00336699)), meta(0x0A32, ext),
             meta(0x012E, Buf().u16(1)), meta(0x0214, Buf().u16s({40, 20})), meta(0x0521, out), meta(0x0521, out)},
            box));
    ASSERT_TRUE(pic);
    auto t = texts(*pic);
    ASSERT_EQ(t.size(), 3u);
    const double k = 72.0 / 1440;
    EXPECT_EQ(t[0]->text, "\xD0\x9F\xD1\x80\xD0\xB8");
    EXPECT_EQ(t[0]->face, "Tahoma");
    EXPECT_NEAR(t[0]->x, 100 * k, 1e-4);
    EXPECT_NEAR(t[0]->y, 300 * k, 1e-4);
    EXPECT_NEAR(t[0]->height, 200 * k, 1e-4);
    ASSERT_EQ(t[0]->dx.size(), 3u);
    EXPECT_NEAR(t[0]->dx[2], 140 * k, 1e-4);
    EXPECT_EQ(t[0]->colour, 0xFF336699u);
    EXPECT_EQ(t[0]->clip, 1u);
    // With TA_UPDATECP the text stands at the current position, not at its own point; without
    // advances the position does not move on.
    EXPECT_EQ(t[1]->text, "ok");
    EXPECT_NEAR(t[1]->x, 20 * k, 1e-4);
    EXPECT_NEAR(t[1]->y, 40 * k, 1e-4);
    EXPECT_NEAR(t[2]->x, 20 * k, 1e-4);
    EXPECT_EQ(t[1]->clip, 0u);
}

TEST(MetafileText, WmfSymbolFontKeepsItsFaceName) {
    // Equation pictures select "Symbol" with the symbol character set: the name is plain text,
    // the drawn codes stay in the private-use forms symbol fonts map.
    const std::int16_t box[4] = {0, 0, 1440, 720};
    Buf font;
    font.u16s({-200, 0, 0, 0, 400}).u8(0).u8(0).u8(0).u8(2).u8(0).u8(0).u8(0).u8(0);
    font.bytes({'S', 'y', 'm', 'b', 'o', 'l', 0, 0});
    Buf out;
    out.u16s({2}).bytes({0xE5, 'a'}).u16s({500, 600});
    auto pic = parse(wmf({meta(0x02FB, font), meta(0x012D, Buf().u16(0)), meta(0x0521, out)}, box));
    ASSERT_TRUE(pic);
    auto t = texts(*pic);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->face, "Symbol");
    EXPECT_EQ(t[0]->text, "\xEF\x83\xA5\xEF\x81\xA1");  // U+F0E5 U+F061
}

// The clip area of an item as "in/out x,y" per path (its first point, rounded to 0.01).
std::vector<std::string> area_of(const Picture& p, std::uint32_t clip) {
    std::vector<std::string> out;
    if (clip == 0) return out;
    char buf[64];
    for (const auto& cp : p.clips.at(clip - 1)) {
        std::snprintf(buf, sizeof buf, "%s %.2f,%.2f", cp.outside ? "out" : "in", cp.segs.at(0).p[0][0],
                      cp.segs.at(0).p[0][1]);
        out.push_back(buf);
    }
    return out;
}

TEST(MetafileClip, ClipRecordsShapeTheAreaItemsAreDrawnIn) {
    auto rect = [](int l, int t, int r, int b) { return emr(43, Buf().i32s({l, t, r, b})); };
    auto region = [](std::uint32_t mode, std::vector<std::array<int, 4>> rects) {
        Buf b;
        b.u32(rects.empty() ? 0 : std::uint32_t(32 + 16 * rects.size())).u32(mode);
        if (!rects.empty()) {
            b.u32(32).u32(1).u32(std::uint32_t(rects.size())).u32(std::uint32_t(16 * rects.size())).i32s({0, 0, 0, 0});
            for (auto r : rects) b.i32s({r[0], r[1], r[2], r[3]});
        }
        return emr(75, b);
    };
    auto pic = parse(
        emf(unit_header(),
            {emr(30, Buf().i32s({10, 10, 50, 50})),                                  // intersect
             rect(0, 0, 100, 100), emr(33, Buf()),                                   // save
             emr(29, Buf().i32s({20, 20, 30, 30})),                                  // exclude
             rect(0, 0, 100, 100), emr(34, Buf().i32(-1)),                           // restore
             rect(0, 0, 100, 100), region(5, {{60, 60, 70, 70}, {80, 80, 90, 90}}),  // copy a region
             rect(0, 0, 100, 100), region(5, {}),                                    // back to no clip
             rect(0, 0, 100, 100),
             // a path bracket selected as the clip: the star's way
             emr(59, Buf()), rect(5, 5, 15, 15), emr(60, Buf()), emr(67, Buf().u32(5)), rect(0, 0, 100, 100)}));
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->items.size(), 6u);
    auto clip_of = [&](std::size_t i) { return std::get<PathItem>(pic->items[i]).clip; };
    using A = std::vector<std::string>;
    EXPECT_EQ(area_of(*pic, clip_of(0)), (A{"in 7.20,7.20"}));
    EXPECT_EQ(area_of(*pic, clip_of(1)), (A{"in 7.20,7.20", "out 14.40,14.40"}));
    EXPECT_EQ(clip_of(2), clip_of(0)) << "restoring brings the saved area back";
    EXPECT_EQ(area_of(*pic, clip_of(3)), (A{"in 43.20,43.20"}));
    EXPECT_EQ(pic->clips.at(clip_of(3) - 1)[0].segs.size(), 10u) << "two rectangles of the region";
    EXPECT_EQ(clip_of(4), 0u);
    EXPECT_EQ(area_of(*pic, clip_of(5)), (A{"in 3.60,3.60"}));

    // Placed clip paths land where the items do.
    auto placed = pic->place({0, 0, 200, 200}, {0, 0, 0, 0});
    auto areas = pic->place_clips({0, 0, 200, 200}, {0, 0, 0, 0});
    ASSERT_EQ(areas.size(), pic->clips.size());
    EXPECT_EQ(std::get<PlacedPath>(placed[0]).clip, clip_of(0));
    const auto& first = areas.at(clip_of(0) - 1).at(0).path.at(0);
    EXPECT_NEAR(first.p[0].first, 20, 1e-3);
    EXPECT_NEAR(first.p[0].second, 20, 1e-3);
}

TEST(MetafileClip, WmfClipRectangles) {
    const std::int16_t box[4] = {0, 0, 100, 100};
    auto rect = meta(0x041B, Buf().u16s({100, 100, 0, 0}));
    auto pic = parse(wmf({meta(0x0416, Buf().u16s({40, 30, 20, 10})), rect, meta(0x0415, Buf().u16s({35, 25, 25, 15})),
                          rect, meta(0x012C, Buf().u16(0)), rect},
                         box, 100));
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->items.size(), 3u);
    auto clip_of = [&](std::size_t i) { return std::get<PathItem>(pic->items[i]).clip; };
    using A = std::vector<std::string>;
    EXPECT_EQ(area_of(*pic, clip_of(0)), (A{"in 7.20,14.40"}));
    EXPECT_EQ(area_of(*pic, clip_of(1)), (A{"in 7.20,14.40", "out 10.80,18.00"}));
    EXPECT_EQ(clip_of(2), 0u);
}

// A shape cut out of strips, as a word processor writes a picture clipped to a star: every
// excluded rectangle that overlaps none before it joins one path of rectangles (the area keeps
// them all, not just the first few), changed in place until something is drawn in the area; an
// overlapping rectangle starts a path of its own.
TEST(MetafileClip, ExcludedStripsGatherIntoOnePath) {
    const std::int16_t box[4] = {0, 0, 100, 100};
    auto rect = meta(0x041B, Buf().u16s({100, 100, 0, 0}));
    auto exclude = [](int l, int t, int r, int b) { return meta(0x0415, Buf().u16s({b, r, t, l})); };
    std::vector<std::uint8_t> strips;
    for (int y = 0; y < 100; ++y)
        for (const auto& r : {exclude(0, y, 40 - y % 40, y + 1), exclude(60 + y % 40, y, 100, y + 1)})
            strips.insert(strips.end(), r.begin(), r.end());
    auto pic = parse(wmf({meta(0x0416, Buf().u16s({100, 100, 0, 0})), strips, rect, exclude(10, 10, 20, 20),
                          exclude(15, 15, 25, 25), rect},
                         box, 72));
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->items.size(), 2u);
    auto area = [&](std::size_t i) { return pic->clips.at(std::get<PathItem>(pic->items[i]).clip - 1); };
    const auto first = area(0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_FALSE(first[0].outside);
    EXPECT_TRUE(first[1].outside);
    EXPECT_EQ(first[1].segs.size(), 200u * 5u) << "all 200 strips";
    // After the first rectangle was drawn the area is copied: (10, 10)–(20, 20) overlaps a strip
    // and (15, 15)–(25, 25) overlaps it, so each is a path of its own.
    const auto second = area(1);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[1].segs.size(), 200u * 5u);
    EXPECT_EQ(pic->clips.size(), 4u);
}

// Every clip area keeps its own copy of the paths it took over, and that copy is charged to the
// picture's budget: many small changes of an area holding a large path stop at the budget
// instead of copying the large path thousands of times.
TEST(MetafileClip, CopiedAreasAreCharged) {
    canvas::Canvas cv;
    std::vector<geom::Op> big{geom::Op::move({0, 0})};
    for (int i = 1; i < 1000; ++i) big.push_back(geom::Op::line({double(i), double(i % 7)}));
    cv.clip_path(big, false, canvas::ClipMode::copy);
    const std::uint64_t after_big = cv.budget;
    EXPECT_EQ(after_big, canvas::kOpCost * 1000);
    for (int i = 0; i < 10; ++i) cv.clip_rect(0, 0, 100 - i, 100, canvas::ClipMode::intersect);
    EXPECT_EQ(cv.clips.size(), 11u);
    EXPECT_EQ(cv.budget, after_big + 10 * canvas::kOpCost * (1000 + 5) + canvas::kOpCost * 5 * 45)
        << "each area: the large path and the rectangles before it, copied";
}

TEST(MetafileClip, AreasStayBounded) {
    // Thousands of clip changes make at most the limit of areas, and an area holds at most the
    // limit of paths; later changes are left out rather than growing without end.
    std::vector<std::uint8_t> many;
    for (int i = 0; i < 40; ++i) {
        auto r = emr(30, Buf().i32s({i, 0, 100, 100}));
        many.insert(many.end(), r.begin(), r.end());
    }
    auto reset = emr(75, Buf().u32(0).u32(5));
    many.insert(many.end(), reset.begin(), reset.end());
    for (int i = 0; i < 5000; ++i)
        for (const auto& r : {emr(33, Buf()), emr(30, Buf().i32s({0, 0, 100 - i % 50, 100})), emr(34, Buf().i32(-1))})
            many.insert(many.end(), r.begin(), r.end());
    auto pic = parse(emf(unit_header(), {many, emr(43, Buf().i32s({0, 0, 10, 10}))}));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->clips.size(), canvas::kMaxClipAreas);
    std::size_t largest = 0;
    for (const auto& area : pic->clips) largest = std::max(largest, area.size());
    EXPECT_EQ(largest, canvas::kMaxClipPaths);
    EXPECT_EQ(std::get<PathItem>(pic->items.at(0)).clip, 0u);

    // Clipping to an empty path hides what follows rather than showing it.
    auto rect = emr(43, Buf().i32s({0, 0, 10, 10}));
    auto empty = parse(emf(unit_header(), {emr(59, Buf()), emr(60, Buf()), emr(67, Buf().u32(5)), rect}));
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->items.size(), 1u);
    const auto& hidden = empty->clips.at(std::get<PathItem>(empty->items[0]).clip - 1);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_FALSE(hidden[0].outside);
}

TEST(MetafileText, PicturesOtherProgramsWrote) {
    const auto dir = std::filesystem::path(quirewell::testing::testdata_dir()) / "metafile";
    struct Case {
        const char* file;
        std::vector<std::string> texts;
    } cases[] = {
        // Labels of embedded-object pictures a word processor wrote.
        {"object_label.emf", {"TestText.txt"}},
        {"object_label.wmf", {"CorelDRAW.csl"}},
        {"testWMF_charset.wmf", {"test_embedded_pac", "kage_", "\xE6\x99\xAE\xE6\x9E\x97\xE6\x96\xAF", "?", ".rtf"}},
    };
    for (const auto& c : cases) {
        auto pic = parse(read_file(dir / c.file));
        ASSERT_TRUE(pic) << c.file;
        std::vector<std::string> got;
        for (const auto* t : texts(*pic)) got.push_back(t->text);
        EXPECT_EQ(got, c.texts) << c.file;
    }
    // The star picture keeps its bitmap inside the star: the bitmap has a clip area of one path
    // (the star polygon), and the items after it are drawn unclipped again.
    auto star = parse(read_file(dir / "star_picture_save_as.emf"));
    ASSERT_TRUE(star);
    bool clipped_bitmap = false;
    for (const auto& it : star->items)
        if (const auto* bm = std::get_if<BitmapItem>(&it); bm && bm->clip != 0) {
            clipped_bitmap = true;
            EXPECT_GE(star->clips.at(bm->clip - 1).at(0).segs.size(), 10u);
        }
    EXPECT_TRUE(clipped_bitmap);
    EXPECT_EQ(std::visit([](const auto& i) { return i.clip; }, star->items.back()), 0u);
}

// Where a placed text's glyphs stand: the file's advances per character (a glyph cluster keeps
// its own advances inside its character), the font's advances otherwise, the alignment flags
// against ascent 0.8 and descent 0.2, and the frame turned by the text's angle.
TEST(MetafileText, GlyphsAreLaidOutAlongTheBaseline) {
    // Three characters, the second drawn by two glyphs (a base and a mark), each 0.5 em wide.
    const std::vector<TextGlyph> glyphs{{0, 0.5, 0, 0}, {1, 0.5, 0, 0}, {1, 0, 0.1, 0.2}, {2, 0.5, 0, 0}};
    auto frame_point = [](const TextLayout& l, double x, double y) {
        const auto& f = l.frame;
        return std::array{f[0] * x + f[2] * y + f[4], f[1] * x + f[3] * y + f[5]};
    };
    TextItem item;
    PlacedText placed{100, 50, 10, 1, {}, 0, 0};
    auto own = lay_out_text(item, placed, glyphs, 3, 0.8, 0.2);
    ASSERT_TRUE(own);
    EXPECT_DOUBLE_EQ(own->em, 10);
    ASSERT_EQ(own->at.size(), 4u);
    EXPECT_EQ(own->at[1], (std::array{5.0, 0.0}));
    EXPECT_EQ(own->at[2], (std::array{11.0, -2.0}));  // the mark's offsets, y up in the font
    EXPECT_EQ(own->at[3], (std::array{10.0, 0.0}));
    EXPECT_DOUBLE_EQ(own->width, 15);
    // Top alignment (the default): the baseline one ascent below the reference point.
    EXPECT_EQ(frame_point(*own, 0, 0), (std::array{100.0, 58.0}));

    placed.dx = {8, 8, 8};
    auto fixed = lay_out_text(item, placed, glyphs, 3, 0.8, 0.2);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->at[1], (std::array{8.0, 0.0}));
    EXPECT_EQ(fixed->at[2], (std::array{14.0, -2.0}));  // after the base glyph's own advance
    EXPECT_EQ(fixed->at[3], (std::array{16.0, 0.0}));
    EXPECT_DOUBLE_EQ(fixed->width, 24);

    struct Align {
        std::uint32_t flags;
        std::array<double, 2> origin;  // where the frame's origin lands
    };
    for (const Align& a :
         {Align{kAlignCenter, {88, 58}}, Align{kAlignRight, {76, 58}}, Align{kAlignBaseline, {100, 50}},
          Align{kAlignBottom, {100, 48}}, Align{kAlignRight | kAlignBaseline, {76, 50}}}) {
        item.align = a.flags;
        auto l = lay_out_text(item, placed, glyphs, 3, 0.8, 0.2);
        ASSERT_TRUE(l);
        auto o = frame_point(*l, 0, 0);
        EXPECT_NEAR(o[0], a.origin[0], 1e-9) << a.flags;
        EXPECT_NEAR(o[1], a.origin[1], 1e-9) << a.flags;
    }

    // Turned a quarter counter-clockwise: the baseline runs up the target.
    item.align = kAlignBaseline;
    item.angle = 90;
    item.underline = true;
    auto up = lay_out_text(item, placed, glyphs, 3, 0.8, 0.2);
    ASSERT_TRUE(up);
    auto end = frame_point(*up, 24, 0);
    EXPECT_NEAR(end[0], 100, 1e-9);
    EXPECT_NEAR(end[1], 26, 1e-9);
    ASSERT_EQ(up->lines.size(), 1u);  // the underline, below the baseline in the frame
    EXPECT_GT(up->lines[0][1], 0);
    EXPECT_DOUBLE_EQ(up->lines[0][2], 24);

    // A cell height becomes an em by the face's line height; sizes that cannot be drawn give none.
    item.cell = true;
    placed.height = 12;
    EXPECT_DOUBLE_EQ(lay_out_text(item, placed, glyphs, 3, 0.8, 0.4)->em, 10);
    item.cell = false;
    placed.height = 0;
    EXPECT_DOUBLE_EQ(lay_out_text(item, placed, glyphs, 3, 0.8, 0.2)->em, 10);  // the default font
    placed.height = std::nan("");
    EXPECT_DOUBLE_EQ(lay_out_text(item, placed, glyphs, 3, 0.8, 0.2)->em, 10);
    for (double bad : {1e6, double(INFINITY)}) {
        placed.height = bad;
        EXPECT_FALSE(lay_out_text(item, placed, glyphs, 3, 0.8, 0.2)) << bad;
    }
    placed.height = 10;
    placed.x = INFINITY;
    EXPECT_FALSE(lay_out_text(item, placed, glyphs, 3, 0.8, 0.2));
}

}  // namespace text_clip_test
}  // namespace quirewell::metafile
