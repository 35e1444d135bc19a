// Lists, sections, header stories, notes, bookmarks and floating drawings, from hand-made
// tables.
#include <gtest/gtest.h>

#include "docbin/drawing.hpp"
#include "docbin/list.hpp"
#include "docbin/media.hpp"
#include "docbin/notes.hpp"
#include "docbin/officeart.hpp"
#include "docbin/sections.hpp"
#include "docbin/tests/bytes_builder.hpp"

namespace quirewell::docbin::officeart::detail {
std::vector<Rec> children(ByteView bytes, std::uint32_t& budget);
}
namespace quirewell::docbin::sections::detail {
doc::section::SectionProps props_of(ByteView sepx);
}

namespace {

using namespace quirewell::docbin;
using qw_docbin_test::Le;
namespace sec = quirewell::doc::section;
namespace dp = quirewell::doc::para;

// A Fib whose blob holds `values` values, all 0 but those given.
Fib fib_with(std::size_t values, std::initializer_list<std::pair<std::size_t, std::uint32_t>> set) {
    Fib f;
    f.fc_lcb.assign(values, 0);
    for (auto [i, v] : set) f.fc_lcb[i] = v;
    return f;
}

// One LVL record: the LVLF with start, nfc and jc, no property bytes, and a number text.
Le lvl(std::uint32_t start, std::uint8_t nfc, std::vector<std::uint16_t> text, std::array<std::uint8_t, 9> nums = {}) {
    Le l;
    l.u32(start).u8(nfc).u8(0);
    for (auto n : nums) l.u8(n);
    l.u8(0).zeros(8).u8(0).u8(0).u16(0);
    l.u16(static_cast<std::uint32_t>(text.size()));
    for (auto u : text) l.u16(u);
    return l;
}

TEST(DocbinLists, DefinitionsAndOverrides) {
    // Two lists: a simple one (one level) and a full one (nine levels).
    Le t;
    t.zeros(4);  // something else at the start of the stream
    const std::uint32_t fc_lst = static_cast<std::uint32_t>(t.size());
    t.u16(2);
    t.u32(0x11).zeros(22).u8(1).u8(0);  // simple
    t.u32(0x22).zeros(22).u8(0).u8(0);
    t.bytes(lvl(0, 23, {0xF0B7}).b);
    t.bytes(lvl(0xFFFFFFFF, 0, {0, '.'}, {1}).b);
    for (int i = 1; i < 9; ++i) t.bytes(lvl(1, 255, {}).b);
    const std::uint32_t lcb_lst = static_cast<std::uint32_t>(t.size()) - fc_lst;
    // Three overrides: list 0x22 with a start of 5 for level 0; an unknown list; list 0x22 with
    // a formatting override of level 1.
    const std::uint32_t fc_lfo = static_cast<std::uint32_t>(t.size());
    t.u32(3);
    t.u32(0x22).zeros(8).u8(1).zeros(3);
    t.u32(0x99).zeros(8).u8(1).zeros(3);
    t.u32(0x22).zeros(8).u8(1).zeros(3);
    t.zeros(4).u32(5).u8(0x10).zeros(3);
    t.zeros(4).u32(0).u8(0x20).zeros(3).bytes(lvl(1, 4, {'x'}).b);
    t.zeros(4).u32(0).u8(0x21).zeros(3).bytes(lvl(3, 2, {'y'}).b);
    const auto fib = fib_with(150, {{146, fc_lst}, {147, lcb_lst}, {148, fc_lfo}, {149, 100}});
    const auto n = list::parse(t.b, fib, {});
    ASSERT_EQ(n.abstracts.size(), 3u);
    ASSERT_EQ(n.abstracts[0].levels.size(), 1u);
    EXPECT_EQ(n.abstracts[0].levels[0].text, "\u2022");
    EXPECT_EQ(n.abstracts[0].levels[0].format, quirewell::doc::NumFormat::bullet);
    const auto& full = n.abstracts[1].levels;
    ASSERT_EQ(full.size(), 9u);
    EXPECT_EQ(full[0].text, "%1.");
    EXPECT_EQ(full[0].start, 32767u);
    EXPECT_EQ(full[2].text, "\u2022");
    EXPECT_EQ(full[2].indent, 54.0f);
    EXPECT_EQ(full[2].hanging, 18.0f);
    ASSERT_EQ(n.nums.size(), 2u);
    EXPECT_EQ(n.nums[0].id, 1u);
    EXPECT_EQ(n.nums[0].abstractId, 1u);
    EXPECT_EQ(n.nums[0].startOverrides, (std::vector<std::pair<std::uint8_t, std::uint32_t>>{{0, 5}}));
    EXPECT_EQ(n.nums[1].id, 3u);  // the unknown list's override makes no instance, and its data is skipped
    EXPECT_EQ(n.nums[1].abstractId, 2u);
    EXPECT_EQ(n.abstracts[2].levels[1].text, "y");
    EXPECT_EQ(n.abstracts[2].levels[0], full[0]);
    // No list location, or a count out of range: no lists.
    EXPECT_TRUE(list::parse(t.b, fib_with(150, {{146, 0}, {147, 0}}), {}).abstracts.empty());
    std::vector<std::uint8_t> many = t.b;
    many[fc_lst] = 0xD1, many[fc_lst + 1] = 0x07;  // 2001
    EXPECT_TRUE(list::parse(many, fib, {}).abstracts.empty());
}

TEST(DocbinLists, LevelLabels) {
    // Symbol-font codes are bullets wherever they stand; the plain letters and signs that such a
    // font shows as bullets are bullets only as the whole label, so that a label's own words
    // ("Some-1-CrazyFormat" of test_numbered_list.doc) keep their letters.
    struct Case {
        std::vector<std::uint16_t> text;
        std::vector<std::uint8_t> nums;
        const char* label;
    };
    const Case cases[] = {
        {{0xF0A7, 0x006F, 0x00A7, 0x0041}, {}, "\u25AA\u006F\u00A7A"},
        {{0xF0B7}, {}, "\u2022"},
        {{0xF06F, 0xF077, 0xF078}, {}, "\u25CB\u25CF\u25CF"},
        {{0x006F}, {}, "\u25CB"},
        {{0x00A7}, {}, "\u25AA"},
        {{0x00B7}, {}, "\u2022"},
        {{0x0077}, {}, "\u25CF"},
        {{0x0053, 0x006F, 0x0000, 0x0078}, {3}, "So%1x"},
        {{0x00A7, 0x0000}, {2}, "\u00A7%1"},
    };
    for (const auto& c : cases) {
        RawLvl raw;
        raw.text = c.text;
        std::copy(c.nums.begin(), c.nums.end(), raw.nums.begin());
        EXPECT_EQ(list::level_of(raw, 0, {}).text, c.label) << c.label;
    }
    RawLvl raw;
    raw.text = {0xF0A7, 0x006F, 0x00A7, 0x0041};
    raw.nfc = 60;
    EXPECT_EQ(list::level_of(raw, 0, {}).format, quirewell::doc::NumFormat::decimal);
    raw.papx = {0x60, 0x84, 0xC8, 0x00, 0x5E, 0x84, 0xC0, 0x5D};  // first line +10 pt, left 1,200 pt
    EXPECT_EQ(list::level_of(raw, 0, {}).hanging, 0.0f);
    EXPECT_EQ(list::level_of(raw, 0, {}).indent, 1000.0f);
}

Le sepx(std::initializer_list<std::pair<std::uint16_t, std::int16_t>> sprms) {
    Le s;
    for (auto [op, v] : sprms) {
        s.u16(op);
        if ((op >> 13) < 2)
            s.u8(static_cast<std::uint32_t>(v));
        else
            s.u16(static_cast<std::uint16_t>(v));
    }
    return s;
}

TEST(DocbinSections, PageSetup) {
    auto landscape = sections::detail::props_of(sepx({{0xB01F, 15840}, {0xB020, 12240}}).b);
    EXPECT_EQ(landscape.pageW, 792.0f);
    EXPECT_TRUE(landscape.landscape);
    EXPECT_FALSE(sections::detail::props_of(sepx({{0xB01F, 15840}, {0xB020, 12240}, {0x301D, 1}}).b).landscape);
    EXPECT_TRUE(sections::detail::props_of(sepx({{0xB01F, 15840}, {0xB020, 12240}, {0x301D, 0}}).b).landscape);
    auto m =
        sections::detail::props_of(sepx({{0x9023, -1440}, {0xB021, 32000}, {0xB01F, 0}, {0x500B, -1}, {0x3009, 7}}).b);
    EXPECT_EQ(m.marginTop, 0.0f);
    EXPECT_EQ(m.marginLeft, 1584.0f);
    EXPECT_EQ(m.pageW, 7.2f);
    EXPECT_EQ(m.columns.count, 44u);
    EXPECT_EQ(m.start, sec::SectionStart::nextPage);
    EXPECT_EQ(sections::detail::props_of(sepx({{0x500B, 1}, {0x3009, 0}}).b).columns.count, 2u);
    EXPECT_EQ(sections::detail::props_of(sepx({{0x3009, 0}}).b).start, sec::SectionStart::continuous);

    // Two sections: one without properties, one with a SEPX in the main stream.
    Le main;
    main.zeros(16);
    const auto s2 = sepx({{0x9023, 720}});
    main.u16(static_cast<std::uint32_t>(s2.size())).bytes(s2.b);
    Le t;
    t.u32(0).u32(10).u32(20);
    t.u16(0).u32(0xFFFFFFFF).u16(0).u32(0);
    t.u16(0).u32(16).u16(0).u32(0);
    const auto fib = fib_with(24, {{12, 0}, {13, static_cast<std::uint32_t>(t.size())}});
    const auto list = sections::parse(Source(main.b), t.b, fib);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].end, 10u);
    EXPECT_EQ(list[0].props, sec::SectionProps());
    EXPECT_EQ(list[1].props.marginTop, 36.0f);
    EXPECT_TRUE(sections::parse(Source(main.b), t.b, fib_with(24, {{12, 0}, {13, 24}})).empty());
    // Header stories: backward ranges become empty.
    Le h;
    h.u32(0).u32(5).u32(3).u32(9);
    EXPECT_EQ(sections::header_stories(h.b, fib_with(24, {{22, 0}, {23, 16}})),
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 5}, {5, 5}, {3, 3}}));
}

TEST(DocbinNotes, PairsAndBookmarks) {
    // Two references (and the closing CP), four text CPs.
    Le t;
    t.u32(10).u32(20).u32(99).u16(0).u16(0);
    const std::uint32_t text_at = static_cast<std::uint32_t>(t.size());
    t.u32(0).u32(5).u32(9).u32(12);
    const auto fib = fib_with(8, {{4, 0}, {5, text_at}, {6, text_at}, {7, 16}});
    EXPECT_EQ(notes::parse_notes(t.b, fib, 2, 3),
              (std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{{10, 0, 5}, {20, 5, 9}}));
    EXPECT_FALSE(notes::plc_of(std::vector<std::uint8_t>(60'010, 0), 0, 60'010, 2));
    // Bookmarks A over [10, 20) and B over [20, 30), and a reversed one.
    Le b;
    b.u16(0xFFFF).u16(3).u16(0);
    b.u16(1).text16(u"A").u16(1).text16(u"B").u16(1).text16(u"C");
    const std::uint32_t bkf = static_cast<std::uint32_t>(b.size());
    b.u32(10).u32(20).u32(40).u32(0).zeros(12);
    const std::uint32_t bkl = static_cast<std::uint32_t>(b.size());
    b.u32(20).u32(30).u32(35).u32(0).zeros(6);
    const auto bf = fib_with(
        48,
        {{42, 0}, {43, bkf}, {44, bkf}, {45, bkl - bkf}, {46, bkl}, {47, static_cast<std::uint32_t>(b.size()) - bkl}});
    const auto marks = notes::parse_bookmarks(b.b, bf);
    std::vector<std::tuple<std::uint32_t, bool, std::string>> got;
    for (const auto& [cp, m] : marks) got.emplace_back(cp, m.start, m.name);
    EXPECT_EQ(got, (std::vector<std::tuple<std::uint32_t, bool, std::string>>{
                       {10, true, "A"}, {20, true, "B"}, {20, false, "A"}, {30, false, "B"}}));
    EXPECT_EQ(notes::sttb_strings(std::vector<std::uint8_t>{0x3D, 0xD8, 0x41, 0x00}, 2), "\uFFFDA");
}

// Each reference pairs with the text range of its own index: an empty, backward or overlapping
// range drops its note alone, and the notes after it keep their own references.
TEST(DocbinNotes, ADroppedRangeShiftsNoLaterPair) {
    Le t;
    t.u32(10).u32(20).u32(30).u32(40).u32(50).u32(99).zeros(10);  // five references and the closing CP
    const std::uint32_t text_at = static_cast<std::uint32_t>(t.size());
    // [0, 5) kept, [5, 5) empty, [5, 2) backward, [2, 9) overlapping the first, [9, 12) kept.
    t.u32(0).u32(5).u32(5).u32(2).u32(9).u32(12);
    const auto fib = fib_with(8, {{4, 0}, {5, text_at}, {6, text_at}, {7, 24}});
    EXPECT_EQ(notes::parse_notes(t.b, fib, 2, 3),
              (std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{{10, 0, 5}, {50, 9, 12}}));
    // Without a text table there are no notes, whatever the references.
    EXPECT_TRUE(notes::parse_notes(t.b, fib_with(8, {{4, 0}, {5, text_at}}), 2, 3).empty());
}

// Both bookmark tables are sorted by CP, so a bookmark inside another ends before it: each
// start's FBKF names the entry of the end table that ends it. End indexes that are not distinct
// entries of the table pair the two tables in order instead.
TEST(DocbinNotes, BookmarksEndWhereTheirStartNamesTheirEnd) {
    auto marks = [](std::vector<std::uint16_t> ends_of) {
        // Outer over [0, 100), Inner over [10, 20), Later over [30, 40).
        Le b;
        b.u16(0xFFFF).u16(3).u16(0);
        b.u16(5).text16(u"Outer").u16(5).text16(u"Inner").u16(5).text16(u"Later");
        const std::uint32_t bkf = static_cast<std::uint32_t>(b.size());
        b.u32(0).u32(10).u32(30).u32(200);
        for (std::uint16_t e : ends_of) b.u16(e).u16(0);
        const std::uint32_t bkl = static_cast<std::uint32_t>(b.size());
        b.u32(20).u32(40).u32(100).u32(200);
        const auto fib = fib_with(48, {{42, 0},
                                       {43, bkf},
                                       {44, bkf},
                                       {45, bkl - bkf},
                                       {46, bkl},
                                       {47, static_cast<std::uint32_t>(b.size()) - bkl}});
        std::vector<std::tuple<std::uint32_t, bool, std::string>> got;
        for (const auto& [cp, m] : notes::parse_bookmarks(b.b, fib)) got.emplace_back(cp, m.start, m.name);
        return got;
    };
    using Marks = std::vector<std::tuple<std::uint32_t, bool, std::string>>;
    EXPECT_EQ(marks({2, 0, 1}), (Marks{{0, true, "Outer"},
                                       {10, true, "Inner"},
                                       {20, false, "Inner"},
                                       {30, true, "Later"},
                                       {40, false, "Later"},
                                       {100, false, "Outer"}}));
    const Marks in_order{{0, true, "Outer"},  {10, true, "Inner"},  {20, false, "Outer"},
                         {30, true, "Later"}, {40, false, "Inner"}, {100, false, "Later"}};
    EXPECT_EQ(marks({0, 0, 1}), in_order) << "an end named twice";
    EXPECT_EQ(marks({2, 0, 3}), in_order) << "an end past the table";
}

TEST(DocbinDrawings, AnchorsAndShapes) {
    // A shape map with a rotated rectangle (id 1), a deleted-free group (id 2) and a shape of type 0.
    Node rect;
    rect.props.spid = 1;
    rect.props.shape_type = 1;
    rect.props.rotation = 90;
    Node zero;
    zero.props.spid = 3;
    Node group;
    group.group = true;
    group.props.spid = 2;
    group.props.group_rect = std::array<std::int32_t, 4>{0, 0, 1000, 500};
    Node member;
    member.props.shape_type = 3;
    member.props.child_anchor = std::array<std::int32_t, 4>{500, 250, 1000, 500};
    group.children.push_back(member);
    std::map<std::uint32_t, Node> shapes = {{1, rect}, {2, group}, {3, zero}};
    // Three FSPAs: rect 2000 × 1000 twips wrapping square; the group; the empty shape.
    Le plc;
    plc.u32(7).u32(7).u32(9).u32(12);
    plc.u32(1).u32(0).u32(0).u32(2000).u32(1000).u16(2 << 5).u32(0);
    plc.u32(2).u32(0).u32(0).u32(2000).u32(1000).u16((3 << 5) | 0x4000).u32(0);
    plc.u32(3).u32(0).u32(0).u32(20).u32(20).u16(0).u32(0);
    std::vector<ByteView> blips;
    DrawContext ctx;
    ctx.blips = &blips;
    Pictures pictures;
    const auto out =
        drawing::anchors(plc.b, std::pair<std::uint32_t, std::uint32_t>{0, static_cast<std::uint32_t>(plc.size())}, 0,
                         shapes, ctx, pictures);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(pictures.dropped_warnings, 1u);  // the shape of type 0
    const auto* s = out[0].second.as<dp::obj::Shape>();
    ASSERT_TRUE(s);
    EXPECT_EQ(out[0].first, 7u);
    EXPECT_EQ(s->w, 50.0f);
    EXPECT_EQ(s->h, 100.0f);
    EXPECT_EQ(s->float_.x, 25.0f);
    EXPECT_EQ(s->float_.y, -25.0f);
    EXPECT_EQ(s->float_.wrap, dp::Wrap::square);
    EXPECT_EQ(s->float_.dist, 9.0f);
    EXPECT_EQ(s->fill, (quirewell::doc::props::Rgb{255, 255, 255}));
    EXPECT_EQ(s->stroke_width, 0.75f);
    const auto* g = out[1].second.as<dp::obj::Group>();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->float_.wrap, dp::Wrap::behindText);
    EXPECT_EQ(g->ch_w, 1000.0f);
    EXPECT_EQ(g->ch_h, 500.0f);
    ASSERT_EQ(g->children.size(), 1u);
    EXPECT_EQ(g->children[0].x, 500.0f);
    EXPECT_EQ(g->children[0].y, 250.0f);
    const auto* e = g->children[0].obj.as<dp::obj::Shape>();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, dp::ShapeKind::ellipse);
    EXPECT_EQ(e->w, 500.0f);
    // Text boxes: empty, reversed and lid-0 ranges are left out.
    Le tx;
    tx.u32(0).u32(10).u32(10).u32(25);
    for (std::uint32_t lid : {5u, 6u, 0u}) tx.zeros(14).u32(lid).zeros(4);
    EXPECT_EQ(drawing::textbox_stories(
                  tx.b, std::pair<std::uint32_t, std::uint32_t>{0, static_cast<std::uint32_t>(tx.size())}),
              (std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{{5, 0, 10}}));
}

TEST(DocbinPictures, RawPicturesAndTheCache) {
    // A PICF of 68 bytes, 1440 × 720 twips at 50 %, then a PNG signature after 8 other bytes.
    Le data;
    data.zeros(3);
    const std::uint32_t at = static_cast<std::uint32_t>(data.size());
    Le pic;
    pic.u32(0).u16(68).u16(0).zeros(20).u16(1440).u16(720).u16(500).u16(500).zeros(32);
    pic.zeros(8).bytes({0x89, 'P', 'N', 'G', 1, 2, 3});
    pic.put32(0, static_cast<std::uint32_t>(pic.size()));
    data.bytes(pic.b);
    Pictures p;
    auto a = p.get(Source(ByteView(data.b)), at);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "image1.png");
    EXPECT_EQ(a->width, 36.0f);
    EXPECT_EQ(a->height, 18.0f);
    EXPECT_EQ(p.media.at("image1.png")->size(), 7u);
    EXPECT_EQ(p.get(Source(ByteView(data.b)), at), a);
    EXPECT_EQ(p.media.size(), 1u);
    EXPECT_FALSE(p.get(Source(ByteView(data.b)), static_cast<std::uint32_t>(data.size()) - 30));
    EXPECT_EQ(sniff(std::vector<std::uint8_t>{0, 0, 0, 0, 'B', 'M'}), std::nullopt);
    EXPECT_STREQ(ext_of(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}), "jpeg");
}

}  // namespace

namespace {

using namespace quirewell::docbin;
using qw_docbin_test::Le;

std::vector<std::uint8_t> cat_recs(std::initializer_list<Le> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.b.begin(), p.b.end());
    return out;
}

Le rec(std::uint16_t ver_inst, std::uint16_t type, const std::vector<std::uint8_t>& body) {
    Le r;
    r.u16(ver_inst).u16(type).u32(static_cast<std::uint32_t>(body.size())).bytes(body);
    return r;
}

TEST(DocbinOfficeArt, ShapePropertiesAndBlips) {
    // A property table of six entries: pib (with fBid), crop left 1.5, a scheme fill colour, a
    // line colour, fill booleans and a complex description.
    Le opt;
    opt.u16(0x4104).u32(2);
    opt.u16(0x0102).u32(98304);
    opt.u16(0x0181).u32(0x08000001);
    opt.u16(0x01C0).u32(0x00FF0000);
    opt.u16(0x01BF).u32(0x00100000);
    opt.u16(0x8381).u32(12);
    opt.text16(u"Hello").u16(0);
    const auto opt_rec = rec(static_cast<std::uint16_t>(6 << 4 | 3), 0xF00B, opt.b);
    const auto sp = rec(0x0F, 0xF004, cat_recs({rec(0x0C92, 0xF00A, Le().u32(1025).u32(0x40).b), opt_rec}));
    std::uint32_t budget = 100;
    const Props p = officeart::shape(sp.b.size() > 8 ? ByteView(sp.b).subspan(8) : ByteView{}, budget);
    EXPECT_EQ(p.pib, 2u);
    EXPECT_FLOAT_EQ(p.crop[0], 0.99f);
    EXPECT_FALSE(p.fill_color);
    EXPECT_EQ(p.line_color, (std::array<std::uint8_t, 3>{0, 0, 0xFF}));
    EXPECT_EQ(p.filled, false);
    EXPECT_EQ(p.description, "Hello");
    EXPECT_EQ(p.spid, 1025u);
    EXPECT_EQ(p.shape_type, 0xC9);
    EXPECT_EQ(p.flags, 0x40u);
    // A later table's description whose data would begin past that table's end is passed over:
    // the description read before stays.
    Le late;
    late.u16(0x8380).u32(1000).u16(0x8381).u32(4).text16(u"No");
    const auto sp2 = rec(0x0F, 0xF004, cat_recs({opt_rec, rec(2 << 4 | 3, 0xF122, late.b)}));
    budget = 100;
    EXPECT_EQ(officeart::shape(ByteView(sp2.b).subspan(8), budget).description, "Hello");

    // A PNG blip after one UID (instance 0x6E0) and after two (0x6E1).
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 9, 9};
    for (std::uint16_t inst : {0x6E0, 0x6E1}) {
        Le body;
        body.zeros(inst & 1 ? 32 : 16).u8(0xFF).bytes(png);
        const auto r = rec(static_cast<std::uint16_t>(inst << 4), 0xF01E, body.b);
        std::uint32_t one = 1;
        const auto recs = officeart::detail::children(r.b, one);
        ASSERT_EQ(recs.size(), 1u);
        auto b = officeart::blip(recs[0], 1000);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->ext, "png");
        EXPECT_EQ(b->bytes, png);
        EXPECT_FALSE(officeart::blip(recs[0], 3));  // over the remaining budget
    }
    // A blip store entry keeps its blip in the delay stream at foDelay.
    Le fbse;
    fbse.zeros(20).u32(8 + 17 + 6).zeros(4).u32(4).u8(0).u8(0).u8(0).u8(0).zeros(2);
    Le delay;
    delay.zeros(4);
    Le pbody;
    pbody.zeros(16).u8(0xFF).bytes(png);
    delay.bytes(rec(0x6E00, 0xF01E, pbody.b).b);
    auto b = officeart::fbse_blip(fbse.b, Source(ByteView(delay.b)), 1000);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bytes, png);
    EXPECT_FALSE(officeart::fbse_blip(ByteView(fbse.b).first(33), Source(ByteView(delay.b)), 1000));
    EXPECT_TRUE(officeart::content(std::vector<std::uint8_t>(7, 0)).blips.empty());

    // A device-independent bitmap (2 × 2 pixels, 24 bits) becomes a PNG; a damaged one stays a
    // BMP, flagged as one the program cannot draw.
    Le dib;
    dib.u32(40).u32(2).u32(2).u16(1).u16(24).u32(0).u32(16).zeros(16);
    for (int row = 0; row < 2; ++row) dib.bytes({0, 0, 255, 0, 255, 0}).zeros(2);
    Le blip_body;
    blip_body.zeros(16).u8(0xFF).bytes(dib.b);
    std::uint32_t one = 1;
    const auto dib_rec = rec(0x7A80, 0xF01F, blip_body.b);
    auto converted = officeart::blip(officeart::detail::children(dib_rec.b, one)[0], 1 << 20);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->ext, "png");
    EXPECT_FALSE(converted->undrawable);
    EXPECT_EQ(converted->bytes[1], 'P');
    Le bad_body;
    bad_body.zeros(16).u8(0xFF).u32(40).u32(100000).u32(100000).u16(1).u16(24).zeros(24);
    one = 1;
    const auto bad_rec = rec(0x7A80, 0xF01F, bad_body.b);
    auto kept = officeart::blip(officeart::detail::children(bad_rec.b, one)[0], 1 << 20);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->ext, "bmp");
    EXPECT_TRUE(kept->undrawable);
    EXPECT_EQ(kept->bytes[0], 'B');
}

// One blip record read on its own, with the remaining media budget.
std::optional<Blip> blip_of(std::uint16_t ver_inst, std::uint16_t type, const std::vector<std::uint8_t>& body,
                            std::uint64_t budget) {
    const Le r = rec(ver_inst, type, body);
    std::uint32_t one = 1;
    const auto recs = officeart::detail::children(r.b, one);
    if (recs.size() != 1) return std::nullopt;
    return officeart::blip(recs[0], budget);
}

// A bitmap header of `bi_size` bytes with the fields the pixel offset depends on; a core header
// (12 bytes) keeps only its size, 16-bit width and height, planes and bit count.
std::vector<std::uint8_t> dib_header(std::uint32_t bi_size, std::uint32_t width, std::uint16_t bits,
                                     std::uint32_t compression, std::uint32_t used, std::uint32_t height = 1) {
    Le h;
    if (bi_size == 12) {
        h.u32(12).u16(width).u16(height).u16(1).u16(bits);
        return h.b;
    }
    h.u32(bi_size).u32(width).u32(height).u16(1).u16(bits).u32(compression).zeros(12).u32(used).u32(0);
    h.zeros(bi_size > h.size() ? bi_size - h.size() : 0);
    return h.b;
}

// Where the pixels of a device-independent bitmap begin once it is made a BMP file: after the
// file header, the bitmap header, its colour table and the bit-field masks of a version 1
// header. Bitmaps too wide for the decoder are kept as those BMP files, so the offset shows.
TEST(DocbinOfficeArt, BitmapsGetThePixelOffsetOfTheirHeaderAndColourTable) {
    struct Case {
        std::uint32_t bi_size, width;
        std::uint16_t bits;
        std::uint32_t compression, used;
        std::optional<std::uint32_t> offset;
    };
    const Case cases[] = {
        {40, 100000, 8, 0, 0, 14 + 40 + 1024},
        {40, 100000, 32, 3, 0, 14 + 40 + 12},
        {40, 100000, 32, 6, 0, 14 + 40 + 16},
        {40, 100000, 24, 0, 300, 14 + 40 + 1024},  // at most 256 entries are counted
        {40, 100000, 4, 0, 2, 14 + 40 + 8},
        {108, 100000, 32, 3, 0, 14 + 108},  // the masks belong to the larger header
        {12, 60000, 8, 0, 0, 14 + 12 + 3 * 256},
        {11, 100000, 8, 0, 0, std::nullopt},
        {125, 100000, 8, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "header " << c.bi_size << ", " << c.bits << " bits");
        Le body;
        body.zeros(16).u8(0xFF).bytes(dib_header(c.bi_size, c.width, c.bits, c.compression, c.used)).zeros(64);
        const auto b = blip_of(0x7A80, 0xF01F, body.b, 1 << 20);
        ASSERT_EQ(b.has_value(), c.offset.has_value());
        if (!b) continue;
        EXPECT_EQ(b->ext, "bmp");
        EXPECT_TRUE(b->undrawable);
        ASSERT_GE(b->bytes.size(), 14u);
        EXPECT_EQ(b->bytes[0], 'B');
        EXPECT_EQ(b->bytes[1], 'M');
        EXPECT_EQ(le32(b->bytes, 2), body.size() - 17 + 14) << "the file size";
        EXPECT_EQ(le32(b->bytes, 10), *c.offset);
    }

    // A bitmap that decodes but whose PNG would not fit the budget left stays a BMP file.
    Le noisy;
    noisy.zeros(16).u8(0xFF).bytes(dib_header(40, 16, 24, 0, 0, 16));
    std::uint32_t seed = 12345;
    for (int i = 0; i < 16 * 16 * 3; ++i) {
        seed = seed * 1103515245 + 12345;
        noisy.u8(seed >> 16);
    }
    const std::uint64_t bmp_size = noisy.size() - 17 + 14;
    const auto roomy = blip_of(0x7A80, 0xF01F, noisy.b, 1 << 20);
    ASSERT_TRUE(roomy);
    ASSERT_EQ(roomy->ext, "png");
    ASSERT_GT(roomy->bytes.size(), bmp_size) << "noise does not compress";
    const auto tight = blip_of(0x7A80, 0xF01F, noisy.b, bmp_size);
    ASSERT_TRUE(tight);
    EXPECT_EQ(tight->ext, "bmp");
    EXPECT_TRUE(tight->undrawable);
    EXPECT_EQ(tight->bytes.size(), bmp_size);
    EXPECT_FALSE(blip_of(0x7A80, 0xF01F, noisy.b, bmp_size - 1)) << "not even the BMP file fits";
}

// A bitmap becomes a PNG in the colours it was stored in: red, green and blue alone without an
// alpha channel, with one when its header names an alpha mask (even where every pixel is
// opaque), eight bits a sample.
TEST(DocbinOfficeArt, BitmapsArePngsInTheirOwnColours) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> header;
        std::vector<std::uint8_t> pixels;
        std::uint8_t colour_type;
    };
    std::vector<std::uint8_t> v4 = dib_header(108, 2, 32, 3, 0, 2);
    const std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    for (int m = 0; m < 4; ++m)
        for (int k = 0; k < 4; ++k) v4[40 + 4 * m + k] = static_cast<std::uint8_t>(masks[m] >> (8 * k));
    const Case cases[] = {
        {"24 bits", dib_header(40, 2, 24, 0, 0, 2), {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}, 2},
        {"32 bits with an alpha mask", v4, std::vector<std::uint8_t>(16, 0xFF), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Le body;
        body.zeros(16).u8(0xFF).bytes(c.header).bytes(c.pixels);
        const auto b = blip_of(0x7A80, 0xF01F, body.b, 1 << 20);
        ASSERT_TRUE(b);
        ASSERT_EQ(b->ext, "png");
        EXPECT_FALSE(b->undrawable);
        ASSERT_GE(b->bytes.size(), 26u);
        EXPECT_EQ(b->bytes[24], 8) << "bits a sample";
        EXPECT_EQ(b->bytes[25], c.colour_type);
    }
}

// The PNG encoder writes into a PictureWriter, which takes runs up to its limit and refuses one
// that would pass it, keeping what it had; it grows twice as large at a time, never past the limit.
TEST(DocbinOfficeArt, APictureWriterStopsAtTheRemainingBudget) {
    PictureWriter w;
    w.limit = 10;
    const std::vector<std::uint8_t> four{1, 2, 3, 4};
    ASSERT_EQ(w.write(four), 4u);
    ASSERT_EQ(w.write(four), 4u);
    EXPECT_LE(w.bytes.capacity(), 10u);
    const auto refused = w.write(std::span(four).first(3));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "picture exceeds remaining media budget");
    EXPECT_EQ(w.bytes, (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}));
    ASSERT_EQ(w.write(std::span(four).first(2)), 2u);
    EXPECT_EQ(w.bytes.size(), 10u);
    EXPECT_FALSE(w.write(std::span(four).first(1)));
    EXPECT_EQ(w.write(std::span(four).first(0)), 0u);
}

// A zlib stream holding `data` in one stored block.
std::vector<std::uint8_t> zlib_stored(const std::vector<std::uint8_t>& data) {
    Le z;
    z.u8(0x78)
        .u8(0x01)
        .u8(0x01)
        .u16(static_cast<std::uint32_t>(data.size()))
        .u16(static_cast<std::uint16_t>(~data.size()))
        .bytes(data);
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : data) a = (a + v) % 65521, b = (b + a) % 65521;
    const std::uint32_t adler = b << 16 | a;
    z.u8(adler >> 24).u8(adler >> 16).u8(adler >> 8).u8(adler);
    return z.b;
}

// Metafile blips: their 34-byte header gives the size inflated (0: not known) and stored, and
// whether the data is compressed; what comes out must not pass the size given or the budget.
TEST(DocbinOfficeArt, MetafilesInflateWithinTheirStatedSizeAndTheBudget) {
    std::vector<std::uint8_t> wmf(300);
    for (std::size_t i = 0; i < wmf.size(); ++i) wmf[i] = static_cast<std::uint8_t>(i * 7);
    const std::vector<std::uint8_t> packed = zlib_stored(wmf);
    auto body = [&](std::uint32_t cb_size, std::uint8_t compression, const std::vector<std::uint8_t>& data) {
        Le b;
        b.zeros(16).u32(cb_size).zeros(24).u32(static_cast<std::uint32_t>(data.size())).u8(compression).u8(0xFE);
        return b.bytes(data).b;
    };
    struct Case {
        const char* what;
        std::uint16_t type;
        std::uint32_t cb_size;
        std::uint8_t compression;
        std::uint64_t budget;
        const char* ext;  // nullptr: no blip
    };
    const Case cases[] = {
        {"size not known", 0xF01B, 0, 0, 1 << 20, "wmf"},
        {"exactly the size", 0xF01B, 300, 0, 1 << 20, "wmf"},
        {"more than the size", 0xF01B, 299, 0, 1 << 20, nullptr},
        {"more than the budget", 0xF01A, 0, 0, 299, nullptr},
        {"enhanced", 0xF01A, 300, 0, 1 << 20, "emf"},
        {"Mac picture", 0xF01C, 300, 0, 1 << 20, "pict"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto b =
            blip_of(c.type == 0xF01C ? 0x5420 : 0x2160, c.type, body(c.cb_size, c.compression, packed), c.budget);
        ASSERT_EQ(b.has_value(), c.ext != nullptr);
        if (!b) continue;
        EXPECT_EQ(b->ext, c.ext);
        EXPECT_EQ(b->bytes, wmf);
        EXPECT_EQ(b->undrawable, c.type == 0xF01C);
    }
    // Not compressed: the stored bytes as they are, within the budget.
    const auto raw = blip_of(0x2160, 0xF01B, body(300, 0xFE, wmf), 1 << 20);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->bytes, wmf);
    EXPECT_FALSE(blip_of(0x2160, 0xF01B, body(300, 0xFE, wmf), 299));
    EXPECT_FALSE(blip_of(0x2160, 0xF01B, body(300, 0, {0x78, 0x01, 0x05}), 1 << 20)) << "a broken stream";
    Le cut;
    cut.zeros(16 + 20);
    EXPECT_FALSE(blip_of(0x2160, 0xF01B, cut.b, 1 << 20)) << "the body ends inside the header";
}

// A shape container: its FSP record (shape id and flags) and an optional property table.
Le sp_rec(std::uint32_t spid, std::uint32_t flags = 0, std::vector<std::uint8_t> opt = {}) {
    std::vector<std::uint8_t> body = rec(0x0012, 0xF00A, Le().u32(spid).u32(flags).b).b;
    body.insert(body.end(), opt.begin(), opt.end());
    return rec(0x0F, 0xF004, body);
}
// A group container: its own shape, then the members.
Le group_rec(std::uint32_t spid, const std::vector<Le>& members, std::uint32_t flags = 1) {
    std::vector<std::uint8_t> body = sp_rec(spid, flags).b;
    for (const Le& m : members) body.insert(body.end(), m.b.begin(), m.b.end());
    return rec(0x0F, 0xF003, body);
}
// One drawing entry of the content: its dgglbl byte and a drawing container around the patriarch.
std::vector<std::uint8_t> drawing(std::uint8_t dgglbl, const std::vector<Le>& top) {
    std::vector<std::uint8_t> out{dgglbl};
    const auto dg = rec(0x0F, 0xF002, group_rec(1024, top, 5).b);
    out.insert(out.end(), dg.b.begin(), dg.b.end());
    return out;
}

TEST(DocbinOfficeArt, ContentMapsTheTopLevelShapesOfEachDrawing) {
    // The blip store of two entries, then the main drawing: a shape, a second shape of the same id,
    // a group holding a deleted shape and a kept one, a deleted top-level group, and a chain of
    // nested groups 13 levels deep; then a header drawing (dgglbl 2) and seven empty drawings.
    const auto bstore = rec(0x0F, 0xF001, cat_recs({rec(0x0002, 0xF007, Le().zeros(36).b), rec(0x0002, 0xF007, {})}));
    Le chain = group_rec(3012, {sp_rec(3013)});  // at depth 12 below the patriarch's members
    for (std::uint32_t id = 3011; id >= 3001; --id) chain = group_rec(id, {chain});
    std::vector<std::uint8_t> bytes = rec(0x0F, 0xF000, bstore.b).b;
    const auto main = drawing(0, {sp_rec(2001), sp_rec(2001, 0x40), group_rec(2002, {sp_rec(2003, 8), sp_rec(2004)}),
                                  group_rec(2005, {}, 1 | 8), group_rec(3000, {chain})});
    bytes.insert(bytes.end(), main.begin(), main.end());
    const auto header = drawing(2, {sp_rec(4001)});
    bytes.insert(bytes.end(), header.begin(), header.end());
    for (int i = 0; i < 7; ++i) {
        const auto more = drawing(0, {sp_rec(5000 + i)});
        bytes.insert(bytes.end(), more.begin(), more.end());
    }

    const Content c = officeart::content(bytes);
    EXPECT_EQ(c.blips.size(), 2u);
    ASSERT_TRUE(c.main.contains(2001));
    EXPECT_EQ(c.main.at(2001).props.flags, 0u) << "the first shape of an id wins";
    ASSERT_TRUE(c.main.contains(2002));
    ASSERT_EQ(c.main.at(2002).children.size(), 1u) << "the deleted member is left out";
    EXPECT_EQ(c.main.at(2002).children[0].props.spid, 2004u);
    EXPECT_TRUE(c.main.contains(2005)) << "a deleted top-level group stays";
    EXPECT_FALSE(c.main.contains(1024)) << "the patriarch is not a shape of its own";
    EXPECT_FALSE(c.main.contains(2003));
    // With the patriarch at depth 0, group 3000 is at depth 1: 3010 at depth 11 is the last one
    // read, and 3011 at depth 12 is left out with everything below it.
    const Node* g = &c.main.at(3000);
    std::uint32_t deepest = 3000;
    while (!g->children.empty()) {
        g = &g->children[0];
        deepest = g->props.spid;
    }
    EXPECT_EQ(deepest, 3010u);
    EXPECT_EQ(c.headers.size(), 1u);
    EXPECT_TRUE(c.headers.contains(4001)) << "any dgglbl but 0 is the headers' drawing";
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(c.main.contains(5000 + i)) << i;
    EXPECT_FALSE(c.main.contains(5006)) << "a ninth drawing is not read";

    // Without the drawing-group container first there is no blip store, but the drawings after
    // that first record are still read.
    std::vector<std::uint8_t> other = rec(0x0F, 0xF00B, bstore.b).b;
    other.insert(other.end(), header.begin(), header.end());
    const Content o = officeart::content(other);
    EXPECT_TRUE(o.blips.empty());
    EXPECT_TRUE(o.headers.contains(4001));

    // A property table applies as many properties as its instance says and its body holds: a
    // table claiming ten in a 40-byte body applies six, one claiming five applies five.
    Le opt;
    for (std::uint32_t i = 0; i < 6; ++i) opt.u16(0x0384 + (i % 4)).u32(100 + i);
    opt.zeros(4);
    ASSERT_EQ(opt.b.size(), 40u);
    const auto distances = [&](std::uint16_t count) {
        const auto sp = sp_rec(7, 0, rec(static_cast<std::uint16_t>(count << 4 | 3), 0xF00B, opt.b).b);
        std::uint32_t budget = 100;
        return officeart::shape(ByteView(sp.b).subspan(8), budget).wrap_dist;
    };
    EXPECT_EQ(distances(10)[0], 104) << "the fifth property sets the left distance again";
    EXPECT_EQ(distances(10)[1], 105) << "and the sixth the top one";
    EXPECT_EQ(distances(10)[2], 102);
    EXPECT_EQ(distances(5)[0], 104);
    EXPECT_EQ(distances(5)[1], 101) << "a sixth property is not read";
}

// The diagram flags of a drawing say whether the text holds it in line; only with the bit that
// says the flag is set does it count. A drawing held in line takes its room in the line like a
// picture, though its anchor says "in front of the text", and keeps only its turn and flips.
TEST(DocbinDrawings, ADrawingHeldInLineTakesItsRoomInTheLine) {
    const struct {
        std::uint32_t flags;  // the diagram flags property, absent when 0xFFFFFFFF
        bool in_line;
    } cases[] = {{0x00010001, true}, {0x00000001, false}, {0x00010000, false}, {0xFFFFFFFF, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        Le opt;
        opt.u16(0x0004).u32(0x005A0000);            // turned by 90 degrees
        opt.u16(0x0390).u32(3).u16(0x0392).u32(3);  // by the character and the line
        if (c.flags != 0xFFFFFFFF) opt.u16(0x053F).u32(c.flags);
        const std::uint16_t count = c.flags != 0xFFFFFFFF ? 4 : 3;
        const auto opt_rec = rec(static_cast<std::uint16_t>(count << 4 | 3), 0xF00B, opt.b);
        const auto sp = rec(0x0F, 0xF004, cat_recs({rec(0x0012, 0xF00A, Le().u32(7).u32(0x40).b), opt_rec}));
        std::uint32_t budget = 100;
        Node node;
        node.props = officeart::shape(ByteView(sp.b).subspan(8), budget);
        EXPECT_EQ(node.props.pseudo_inline, c.in_line);
        // Its anchor: 2000 x 1000 twips at (100, 200), wrapping in front of the text.
        Le plc;
        plc.u32(4).u32(5);
        plc.u32(7).u32(100).u32(200).u32(2100).u32(1200).u16((3 << 5) | (2 << 1) | (2 << 3)).u32(0);
        std::vector<ByteView> blips;
        DrawContext ctx;
        ctx.blips = &blips;
        Pictures pictures;
        const auto out =
            drawing::anchors(plc.b, std::pair<std::uint32_t, std::uint32_t>{0, static_cast<std::uint32_t>(plc.size())},
                             0, {{7, node}}, ctx, pictures);
        ASSERT_EQ(out.size(), 1u);
        const auto* s = out[0].second.as<dp::obj::Shape>();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->w, 50.0f);
        EXPECT_EQ(s->h, 100.0f);
        dp::Float want;
        want.rot = 90;
        want.flipH = true;
        if (!c.in_line) {
            want.wrap = dp::Wrap::inFrontOfText;
            want.hRel = dp::Anchor::character;
            want.vRel = dp::Anchor::line;
            want.x = 5 + 25;
            want.y = 10 - 25;
            want.dist = 9;
            want.relativeHeight = 0;  // the drawing's first shape
        }
        EXPECT_EQ(s->float_, want);
    }
}

}  // namespace
