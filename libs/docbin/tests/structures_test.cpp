// The checked structures: file information block, piece table, formatting bins, style sheet
// and font table, with their errors and caps.
#include <gtest/gtest.h>

#include "docbin/fib.hpp"
#include "docbin/fkp.hpp"
#include "docbin/piece.hpp"
#include "docbin/stsh.hpp"
#include "docbin/tests/bytes_builder.hpp"

namespace {

using namespace quirewell::docbin;
using qw_docbin_test::fc_lcb_at;
using qw_docbin_test::fib_header;
using qw_docbin_test::Le;

std::string fib_error(const std::vector<std::uint8_t>& s) {
    auto f = Fib::parse(s);
    return f ? "" : f.error().message();
}

TEST(DocbinFib, IdentificationAndBlobChecks) {
    auto valid = fib_header(0x00C1, 0x5D).b;
    EXPECT_EQ(fib_error(valid), "");
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    std::vector<Case> cases;
    cases.push_back({std::vector<std::uint8_t>(valid.begin(), valid.begin() + 151),
                     "not a Dore 97-2003 document: WordDocument stream is 151 bytes"});
    cases.push_back(
        {std::vector<std::uint8_t>(valid.begin(), valid.begin() + 152), "not a Dore 97-2003 document: empty RgFcLcb"});
    auto v95 = std::vector<std::uint8_t>(152, 0xFF);
    v95[0] = 0xDC, v95[1] = 0xA5;
    cases.push_back({v95, "not a Dore 97-2003 document: Dore 6.0/95 format, only Dore 97-2003 is supported"});
    auto magic = valid;
    magic[0] = 0x34, magic[1] = 0x12;
    cases.push_back({magic, "not a Dore 97-2003 document: magic 0x1234, expected 0xA5EC"});
    auto csw = valid;
    csw[32] = 13;
    cases.push_back({csw, "not a Dore 97-2003 document: csw is 0x000D"});
    auto cslw = valid;
    cslw[62] = 0x2A, cslw[63] = 0x01;
    cases.push_back({cslw, "not a Dore 97-2003 document: cslw is 0x012A"});
    auto small = fib_header(0x00C1, 0x5C).b;
    cases.push_back({small, "not a Dore 97-2003 document: cbRgFcLcb is 0x005C for nFib 0x00C1"});
    cases.push_back({std::vector<std::uint8_t>(valid.begin(), valid.begin() + 897),
                     "not a Dore 97-2003 document: truncated RgFcLcb"});
    for (const auto& c : cases) EXPECT_EQ(fib_error(c.bytes), c.error);
    // Another version is not held to a size; 34 pairs are then all the blob holds.
    auto other = fib_header(0x00C0, 34).b;
    auto f = Fib::parse(other);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->fc_lcb.size(), 68u);
    EXPECT_FALSE(f->holds(101));
}

TEST(DocbinFib, StoryLengthsAreCappedTogether) {
    auto with = [](std::int32_t text, std::int32_t ftn) {
        Le f = fib_header(0x00C1, 0x5D);
        f.put32(76, static_cast<std::uint32_t>(text));
        f.put32(80, static_cast<std::uint32_t>(ftn));
        return Fib::parse(f.b);
    };
    auto at_limit = with(99'999'990, 10);
    ASSERT_TRUE(at_limit);
    EXPECT_EQ(at_limit->ccp_ftn, 10u);
    auto over = with(99'999'990, 11);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message(), "limit exceeded: document claims 100000001 characters");
    auto negative = with(100'000'000, -5);
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->ccp_ftn, 0u);
    // A main text count that reads as negative (four billion) counts as none, as any other.
    auto negative_text = with(static_cast<std::int32_t>(4'000'000'000u), 10);
    ASSERT_TRUE(negative_text);
    EXPECT_EQ(negative_text->ccp_text, 0u);
    EXPECT_EQ(negative_text->ccp_ftn, 10u);
}

// A Clx of Prc items and a Pcdt at the start of a table stream.
Le pcdt(const std::vector<std::uint32_t>& cps, const std::vector<std::pair<std::uint32_t, std::uint16_t>>& pcds) {
    Le t;
    t.u8(2).u32(static_cast<std::uint32_t>(4 * cps.size() + 8 * pcds.size()));
    for (auto cp : cps) t.u32(cp);
    for (auto [fc, prm] : pcds) t.u16(0).u32(fc).u16(prm);
    return t;
}

std::string piece_error(const Le& t, std::uint32_t fc, std::uint32_t lcb) {
    auto p = PieceTable::parse(t.b, fc, lcb);
    return p ? "" : p.error().message();
}

TEST(DocbinPieces, ClxErrorsAndCaps) {
    Le ok = pcdt({0, 4}, {{0x40000800, 0}});
    EXPECT_EQ(piece_error(ok, 0, static_cast<std::uint32_t>(ok.size())), "");
    EXPECT_EQ(piece_error(ok, 0, 0), "malformed document: empty Clx");
    EXPECT_EQ(piece_error(ok, 1, static_cast<std::uint32_t>(ok.size())),
              "malformed document: Clx at 1+" + std::to_string(ok.size()) + " is outside the Table stream");
    Le prc_only;
    prc_only.u8(1).u16(2).u16(0x0835);
    EXPECT_EQ(piece_error(prc_only, 0, 5), "malformed document: Clx ends before the Pcdt");
    Le odd;
    odd.u8(5).zeros(8);
    EXPECT_EQ(piece_error(odd, 0, 9), "malformed document: unexpected Clx item 0x05");
    Le bad;
    bad.u8(2).u32(20).zeros(20);
    EXPECT_EQ(piece_error(bad, 0, 25), "malformed document: PlcPcd is 20 bytes");
    // The piece count is checked before anything is read for it.
    Le huge;
    huge.u8(2).u32(12'000'016).zeros(12'000'016);
    EXPECT_EQ(piece_error(huge, 0, static_cast<std::uint32_t>(huge.size())),
              "limit exceeded: piece table has 1000001 pieces");
    Le most;
    most.u8(2).u32(12'000'004).zeros(12'000'004);
    EXPECT_EQ(piece_error(most, 0, static_cast<std::uint32_t>(most.size())), "");
    // A Prc before the Pcdt is kept for the pieces' modifiers.
    Le with_prc;
    with_prc.u8(1).u16(3).bytes({0x35, 0x08, 0x01}).bytes(pcdt({0, 1}, {{0x40000000, 1}}).b);
    auto p = PieceTable::parse(with_prc.b, 0, static_cast<std::uint32_t>(with_prc.size()));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->prcs.size(), 1u);
    EXPECT_EQ(p->prcs[0], (std::vector<std::uint8_t>{0x35, 0x08, 0x01}));
}

TEST(DocbinPieces, CharactersByPosition) {
    // Piece 0: 8-bit at byte 0x400; piece 1 empty (its boundary goes back); piece 2: UTF-16 at 0x20.
    Le t = pcdt({0, 10, 5, 20}, {{0x40000800, 0}, {0x40000800, 0}, {0x20, 0}});
    auto p = PieceTable::parse(t.b, 0, static_cast<std::uint32_t>(t.size()));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cps, (std::vector<std::uint32_t>{0, 10, 10, 20}));
    std::vector<std::uint8_t> main(0x500, 0);
    main[0x400] = 0x80, main[0x401] = 0x81, main[0x402] = 0xE9;
    // UTF-16: 'A', a pair for U+1F600, a lone high surrogate as the piece's last unit.
    const std::uint16_t units[10] = {0x41, 0xD83D, 0xDE00, 0x42, 0, 0, 0, 0, 0, 0xD83D};
    for (int i = 0; i < 10; ++i) main[0x20 + 2 * i] = units[i] & 0xFF, main[0x21 + 2 * i] = units[i] >> 8;
    using P = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(p->char_at(Source(main), 0), (P{0x20AC, 1}));
    EXPECT_EQ(p->char_at(Source(main), 1), (P{0x81, 1}));
    EXPECT_EQ(p->char_at(Source(main), 2), (P{0xE9, 1}));
    EXPECT_EQ(p->char_at(Source(main), 10), (P{0x41, 1}));
    EXPECT_EQ(p->char_at(Source(main), 11), (P{0x1F600, 2}));
    EXPECT_EQ(p->char_at(Source(main), 12), (P{0xFFFD, 1}));  // a low half read alone
    EXPECT_EQ(p->char_at(Source(main), 19), (P{0xFFFD, 1}));  // its partner would lie in no piece
    EXPECT_EQ(p->char_at(Source(main), 20), (P{kNone, kNone}));
    ASSERT_EQ(p->piece_of(2), 0u);
    ASSERT_EQ(p->piece_of(11), 2u);
    EXPECT_EQ(p->fc_in(0, 2), 0x402u);
    EXPECT_EQ(p->fc_in(2, 11), 0x22u);
    // Outside the stream: nothing, and the walk goes on at the next boundary.
    EXPECT_EQ(p->char_at(Source(std::vector<std::uint8_t>(0x401, 0)), 3), (P{kNone, 10}));
    Le gap = pcdt({5, 8}, {{0x40000000, 0}});
    auto g = PieceTable::parse(gap.b, 0, static_cast<std::uint32_t>(gap.size()));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->char_at(Source(main), 2), (P{kNone, 5}));
    Le none = pcdt({0}, {});
    auto e = PieceTable::parse(none.b, 0, static_cast<std::uint32_t>(none.size()));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->char_at(Source(main), 0), (P{kNone, kNone}));
}

TEST(DocbinBins, TablesAndPages) {
    std::vector<std::uint8_t> t(64, 0);
    for (std::uint32_t lcb : {0u, 3u, 5u, 13u}) {
        auto b = Bins::parse(t, 0, lcb);
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->fcs.empty()) << lcb;
    }
    auto outside = Bins::parse(t, 60, 12);
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error().message(), "malformed document: bin table outside the Table stream");
    std::vector<std::uint8_t> big(800'012, 0);
    auto over = Bins::parse(big, 0, 800'012);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message(), "limit exceeded: bin table has 100001 entries");
    EXPECT_TRUE(Bins::parse(big, 0, 800'004));

    // One bin: FCs 0x400 to 0x500 on page 1 (top bits set besides).
    Le table;
    table.u32(0x400).u32(0x500).u32(0xFFC00001);
    auto bins = Bins::parse(table.b, 0, 12);
    ASSERT_TRUE(bins);
    EXPECT_EQ(bins->pns[0], 1u);
    std::vector<std::uint8_t> main(1024, 0);
    auto page = std::span(main).subspan(512);
    // A CHPX page of two runs: 0x400 (bold) and 0x480 (no CHPX).
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) page[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(0, 0x400), put32(4, 0x480), put32(8, 0x500);
    page[12] = 100, page[13] = 0;
    page[200] = 3, page[201] = 0x35, page[202] = 0x08, page[203] = 0x01;
    page[511] = 2;
    EXPECT_EQ(bins->chpx(Source(main), 0x400).size(), 3u);
    EXPECT_EQ(bins->chpx(Source(main), 0x47F)[0], 0x35);
    EXPECT_TRUE(bins->chpx(Source(main), 0x480).empty());
    EXPECT_TRUE(bins->chpx(Source(main), 0x500).empty());  // the last boundary belongs to no bin
    EXPECT_TRUE(bins->chpx(Source(main), 0x3FF).empty());
    EXPECT_TRUE(bins->chpx(Source(std::span(main).first(1000)), 0x400).empty());  // page cut short
    // The same page read as a PAPX page: one BxPap per run after the FCs.
    page[511] = 2;
    page[12] = 110;  // run 0's PAPX at 220: cb 0, cb' 3: istd 7 and four bytes
    page[12 + 13] = 0;
    page[220] = 0, page[221] = 3, page[222] = 7, page[223] = 0, page[224] = 0x03, page[225] = 0x24, page[226] = 1,
    page[227] = 0;
    auto [istd, props] = bins->papx(Source(main), 0x410);
    EXPECT_EQ(istd, 7);
    EXPECT_EQ(props.size(), 4u);
    page[220] = 1;  // cb 1: one data byte, too short to hold a style index
    EXPECT_EQ(bins->papx(Source(main), 0x410).first, 0);
    page[511] = 0;
    EXPECT_TRUE(bins->chpx(Source(main), 0x400).empty());
    EXPECT_EQ(bins->papx(Source(main), 0x400).first, 0);

    // Runs found by position on a page of many runs, and on a damaged page whose run starts
    // fall back: each run answers up to the first later start.
    for (bool damaged : {false, true}) {
        auto fresh = Bins::parse(table.b, 0, 12);
        std::vector<std::uint8_t> m(1024, 0);
        auto pg = std::span(m).subspan(512);
        auto at32 = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) pg[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        constexpr std::uint32_t kRuns = 40;  // starts 0x400, 0x404, ... and the page's end 0x4A0
        for (std::uint32_t k = 0; k <= kRuns; ++k) at32(4 * k, 0x400 + 4 * k);
        if (damaged) at32(4 * 10, 0x470);  // run 10 starts after runs 11 to 27
        pg[511] = kRuns;
        const auto run = [&](std::uint32_t fc) {
            const auto r = fresh->chpx_run(Source(m), fc);
            return std::pair{r.lo, r.hi};
        };
        EXPECT_EQ(run(0x400), (std::pair<std::uint32_t, std::uint32_t>{0x400, 0x404}));
        EXPECT_EQ(run(0x407), (std::pair<std::uint32_t, std::uint32_t>{0x404, 0x408}));
        EXPECT_EQ(run(0x49F), (std::pair<std::uint32_t, std::uint32_t>{0x49C, 0x500}));
        if (damaged) {
            // 0x429 lies in run 9 as far as the runs after it go (run 10's start is past it).
            EXPECT_EQ(run(0x429), (std::pair<std::uint32_t, std::uint32_t>{0x424, 0x42C}));
            EXPECT_EQ(run(0x471), (std::pair<std::uint32_t, std::uint32_t>{0x470, 0x474}));
        } else {
            EXPECT_EQ(run(0x429), (std::pair<std::uint32_t, std::uint32_t>{0x428, 0x42C}));
        }
    }
}

// A style sheet: STSHI of 18 bytes (base size 10), then the STDs.
Le stsh_of(std::uint16_t cstd, const std::vector<Le>& stds) {
    Le s;
    s.u16(18).u16(cstd).u16(10).zeros(14);
    for (const auto& d : stds) s.u16(static_cast<std::uint32_t>(d.size())).bytes(d.b);
    return s;
}

Le std_of(std::uint8_t kind, std::uint16_t base, const std::u16string& name, const std::vector<Le>& upx) {
    Le d;
    d.u16(0).u16(static_cast<std::uint32_t>(kind | (base << 4))).u16(static_cast<std::uint32_t>(upx.size())).zeros(4);
    d.u16(static_cast<std::uint32_t>(name.size())).text16(name).u16(0);
    for (const auto& u : upx) {
        d.u16(static_cast<std::uint32_t>(u.size())).bytes(u.b);
        if (u.size() % 2) d.u8(0);
    }
    return d;
}

TEST(DocbinStyleSheet, SlotsKeepTheirIndexes) {
    Le papx;
    papx.u16(0).bytes({0x03, 0x24, 0x01});  // istd, then sprmPJc80 centre (odd length: a pad byte)
    Le chpx;
    chpx.bytes({0x35, 0x08, 0x01});
    auto s = stsh_of(3, {std_of(1, 0x0FFF, u"Normal", {papx, chpx}), Le{}, std_of(2, 0, u"Strong", {chpx})});
    auto raw = stsh::parse(s.b, 0, static_cast<std::uint32_t>(s.size()));
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->size(), 3u);
    EXPECT_EQ((*raw)[0].name, "Normal");
    EXPECT_EQ((*raw)[0].papx, (std::vector<std::uint8_t>{0x03, 0x24, 0x01}));
    EXPECT_EQ((*raw)[0].chpx, (std::vector<std::uint8_t>{0x35, 0x08, 0x01}));
    EXPECT_EQ((*raw)[0].base, 0x0FFF);
    EXPECT_EQ((*raw)[1].name, "");
    EXPECT_EQ((*raw)[2].kind, 2);
    EXPECT_EQ((*raw)[2].chpx.size(), 3u);
    EXPECT_TRUE((*raw)[2].papx.empty());
    auto outside = stsh::parse(s.b, 1, static_cast<std::uint32_t>(s.size()));
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error().message(), "malformed document: STSH outside the Table stream");
    auto none = stsh::parse(s.b, 5, 0);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // At most 4096 slots are read.
    std::vector<Le> many(5000, std_of(1, 0x0FFF, u"x", {}));
    auto m = stsh_of(5000, many);
    auto capped = stsh::parse(m.b, 0, static_cast<std::uint32_t>(m.size()));
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->size(), 4096u);
}

// The kinds and their property groups, the long base of 18 bytes, and STDs cut short.
TEST(DocbinStyleSheet, KindsGroupsAndBaseSizes) {
    Le istd_only;
    istd_only.u16(0);  // a first group holding only the style index
    Le chpx;
    chpx.bytes({0x35, 0x08, 0x01});
    Le table_group;
    table_group.bytes({1, 2, 3, 4});
    const std::u16string long_name(300, u'n');
    auto s = stsh_of(6, {std_of(0, 3, u"Zero", {istd_only, chpx}), std_of(3, 0, u"Grid", {table_group, chpx}),
                         std_of(4, 0, u"Outline", {table_group}), std_of(1, 0, long_name, {})});
    // A fifth STD that claims 40 bytes where only 6 remain: an empty slot.
    s.u16(40).bytes({1, 0, 2, 0, 0, 0});
    auto raw = stsh::parse(s.b, 0, static_cast<std::uint32_t>(s.size()));
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->size(), 5u);
    EXPECT_EQ((*raw)[0].kind, 1) << "kind 0 reads as a paragraph style";
    EXPECT_EQ((*raw)[0].base, 3);
    EXPECT_TRUE((*raw)[0].papx.empty()) << "a first group of only the style index";
    EXPECT_EQ((*raw)[0].chpx, (std::vector<std::uint8_t>{0x35, 0x08, 0x01}));
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ((*raw)[i].kind, i + 2);
        EXPECT_TRUE((*raw)[i].papx.empty()) << i;
        EXPECT_TRUE((*raw)[i].chpx.empty()) << i;
    }
    EXPECT_EQ((*raw)[3].name, std::string(256, 'n')) << "names are cut to 256 units";
    EXPECT_EQ((*raw)[4].name, "");
    EXPECT_EQ((*raw)[4].kind, 0);

    // With a base of 18 bytes the name follows the eight bytes more.
    Le d;
    d.u16(0).u16(1 | (0x0FFF << 4)).u16(1).zeros(12);
    d.u16(4).text16(u"Long").u16(0);
    d.u16(3).bytes({0, 0, 0x42}).u8(0);
    Le s18;
    s18.u16(18).u16(1).u16(18).zeros(14).u16(static_cast<std::uint32_t>(d.size())).bytes(d.b);
    raw = stsh::parse(s18.b, 0, static_cast<std::uint32_t>(s18.size()));
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->size(), 1u);
    EXPECT_EQ((*raw)[0].name, "Long");
    EXPECT_EQ((*raw)[0].base, 0x0FFF);
    EXPECT_EQ((*raw)[0].papx, (std::vector<std::uint8_t>{0x42}));

    // A header shorter than its own count field, or a sheet one byte past the stream's end.
    Le short_header;
    short_header.u16(3).u16(1);
    EXPECT_TRUE(stsh::parse(short_header.b, 0, 4)->empty());
    EXPECT_FALSE(stsh::parse(s18.b, 1, static_cast<std::uint32_t>(s18.size())));
}

Le ffn(const std::u16string& name) {
    Le f;
    f.zeros(39).text16(name).u16(0);
    return f;
}

TEST(DocbinStyleSheet, FontNames) {
    Le t;
    const std::vector<Le> fonts = {ffn(u"Times New Roman"), ffn(u""), ffn(u"Arial")};
    t.u16(3).u16(0);
    for (const auto& f : fonts) t.u8(static_cast<std::uint32_t>(f.size())).bytes(f.b);
    EXPECT_EQ(stsh::fonts(t.b, 0, static_cast<std::uint32_t>(t.size())),
              (std::vector<std::string>{"Times New Roman", "", "Arial"}));
    // A name of control characters only is read again as single bytes.
    Le c;
    Le odd;
    odd.zeros(39).u16(0x0001).u16(0x0002).u16(0);
    c.u16(1).u16(0).u8(static_cast<std::uint32_t>(odd.size())).bytes(odd.b);
    EXPECT_EQ(stsh::fonts(c.b, 0, static_cast<std::uint32_t>(c.size())), (std::vector<std::string>{"\x01"}));
    EXPECT_TRUE(stsh::fonts(t.b, 1, static_cast<std::uint32_t>(t.size())).empty());
}

// Font tables of two-byte lengths, names cut to 64 units, and entries too short to hold a name.
TEST(DocbinStyleSheet, ExtendedFontTablesAndShortEntries) {
    auto entry = [](Le f) {  // lengths count two-byte units: an odd entry gets a byte more
        if (f.size() % 2) f.u8(0);
        Le e;
        e.u16(static_cast<std::uint32_t>(f.size() / 2)).bytes(f.b);
        return e;
    };
    Le t;
    t.u16(0xFFFF).u16(3).u16(2);  // extended, three entries, two extra bytes after each
    Le short_ffn;
    short_ffn.zeros(20);
    for (const Le& f : {ffn(std::u16string(80, u'f')), short_ffn, ffn(u"Arial")}) t.bytes(entry(f).b).u16(0);
    EXPECT_EQ(stsh::fonts(t.b, 0, static_cast<std::uint32_t>(t.size())),
              (std::vector<std::string>{std::string(64, 'f'), "", "Arial"}));
}

}  // namespace
