// The document grid of a section, the character grid step, and what proofing is given.
#include "layout/para/layout_internal.hpp"
#include "layout/para/proofing.hpp"
#include "support.hpp"

namespace quirewell::layout::para {
namespace {

TEST(Grid, OfASection) {
    doc::Document d;
    doc::section::SectionProps s;
    EXPECT_EQ(Grid::of(d, s), Grid{});
    using T = doc::section::DocGridType;
    struct Case {
        T type;
        float pitch;
        std::int32_t space;
        std::optional<float> line, chr;
    } cases[] = {{T::lines, 0, 0, 1, std::nullopt},
                 {T::lines, std::numeric_limits<float>::infinity(), 0, 18, std::nullopt},
                 {T::lines, 2000, 0, 1584, std::nullopt},
                 {T::linesAndChars, 18, 4096, 18, 1},
                 {T::snapToChars, 18, -100000000, 18, 1}};
    for (const Case& c : cases) {
        s.docGrid = doc::section::DocGrid{c.type, c.pitch, c.space};
        Grid g = Grid::of(d, s);
        EXPECT_EQ(g.line_pitch, c.line);
        EXPECT_EQ(g.snap_chars, c.type == T::snapToChars);
        if (c.chr) {
            ASSERT_TRUE(g.char_pitch);
            // The pitch is the Normal size plus the spacing, at least 1 pt.
            float want = std::clamp(g.base_size + static_cast<float>(std::clamp(c.space, -6488064, 6488064)) / 4096.0f,
                                    1.0f, 1584.0f);
            EXPECT_FLOAT_EQ(*g.char_pitch, want);
        } else {
            EXPECT_FALSE(g.char_pitch);
        }
    }
}

TEST(Grid, CharacterCells) {
    doc::Document d;
    struct Case {
        const char* text;
        float size;
        float want;                    // advance of the first cluster on the grid
        float plain;                   // and without it
    } cases[] = {{"a", 12, 10.5f, 6},  // a 6 pt letter takes one cell
                 {"\xE6\x97\xA5", 21, 21, 21},
                 {"\xE6\x97\xA5", 10.5f, 10.5f, 10.5f}};
    for (const Case& c : cases) {
        doc::props::CharProps cp;
        cp.size = c.size;
        auto p = doc::para::Paragraph::with_text(c.text, cp);
        ParaEnv env = test::env_of(d, 300);
        env.grid = Grid{18, 10.5f, 10.5f, true};
        auto pl = layout_para(p, env);
        EXPECT_FLOAT_EQ(pl.clusters[0].adv, c.want) << c.text;
        p.props.mut().snapToGrid = false;
        EXPECT_FLOAT_EQ(layout_para(p, env).clusters[0].adv, c.plain) << "without the paragraph's snap";
    }
}

// The pitches come from the Normal style's size: 10.5 pt with no spacing, a point more for 4096,
// and at least 1 pt however negative the spacing; an unusable Normal size counts as 10.5 pt.
TEST(Grid, PitchesFromTheNormalSize) {
    doc::Document d;
    ASSERT_NE(d.styles.get_mut("Normal"), nullptr);
    using T = doc::section::DocGridType;
    doc::section::SectionProps s;
    struct Case {
        float normal;
        T type;
        std::int32_t space;
        float base, chr;
    } cases[] = {{10.5f, T::linesAndChars, 0, 10.5f, 10.5f},
                 {10.5f, T::snapToChars, 4096, 10.5f, 11.5f},
                 {10.5f, T::linesAndChars, -100000000, 10.5f, 1},
                 {12, T::linesAndChars, 100000000, 12, 1584},
                 {std::numeric_limits<float>::quiet_NaN(), T::linesAndChars, 0, 10.5f, 10.5f},
                 {3000, T::snapToChars, 0, 1584, 1584},
                 {0.2f, T::linesAndChars, 0, 1, 1}};
    for (const Case& c : cases) {
        d.styles.get_mut("Normal")->chr.size = c.normal;
        s.docGrid = doc::section::DocGrid{c.type, 18, c.space};
        const Grid g = Grid::of(d, s);
        EXPECT_EQ(g.base_size, c.base) << c.normal;
        ASSERT_TRUE(g.char_pitch) << c.normal;
        EXPECT_FLOAT_EQ(*g.char_pitch, c.chr) << c.normal << " " << c.space;
    }
    s.docGrid = doc::section::DocGrid{T::lines, 18, 4096};
    EXPECT_EQ(Grid::of(d, s).base_size, 1.0f) << "Normal at 0.2 pt";
    EXPECT_FALSE(Grid::of(d, s).char_pitch) << "a grid of lines places no characters";
}

// Snapping to characters: a cluster takes the cells its advance needs, with 0.01 of a cell to
// spare, and is centred in them; a wide character takes cells by its size alone; clusters of
// other kinds and, without the snap, narrow ones are left alone.
TEST(Grid, ClustersTakeWholeCells) {
    const std::string text = "abc\xE6\x97\xA5\xE6\x97\xA5 d\t";
    struct Case {
        std::uint32_t start, end;
        ClKind kind;
        float adv;
        std::uint32_t style;
        float snapped, plain;  // the advance with snap to characters, and with lines and characters
    } cases[] = {
        {0, 1, ClKind::Text, 6, 0, 10.5f, 6},          // one cell, centred
        {1, 2, ClKind::Text, 10.6f, 0, 10.5f, 10.6f},  // still one: the tolerance
        {2, 3, ClKind::Text, 11, 0, 21, 11},           // two cells
        {3, 6, ClKind::Text, 30, 1, 21, 21},           // 21 pt over 10.5 pt: two cells
        {6, 9, ClKind::Text, 3, 0, 10.5f, 10.5f},      // 10.5 pt: one cell
        {9, 10, ClKind::Space, 3, 0, 3, 3},            // a narrow space stays
        {10, 11, ClKind::Text, 0, 0, 0, 0},            // no advance: left alone
        {11, 12, ClKind::Tab, 20, 0, 20, 20},
    };
    std::vector<StyleRun> styles(2);
    styles[0].size = 10.5f;
    styles[1].size = 21;
    for (bool snap : {true, false}) {
        std::vector<Cluster> clusters;
        std::vector<Glyph> glyphs;
        for (const Case& c : cases) {
            Cluster k;
            k.start = c.start;
            k.end = c.end;
            k.kind = c.kind;
            k.adv = c.adv;
            k.style = c.style;
            k.g0 = static_cast<std::uint32_t>(glyphs.size());
            glyphs.push_back(Glyph{1, 0.5f, 0});
            k.g1 = static_cast<std::uint32_t>(glyphs.size());
            clusters.push_back(k);
        }
        snap_to_char_grid(clusters, glyphs, styles, text, Grid{18, 10.5f, 10.5f, snap});
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const float want = snap ? cases[i].snapped : cases[i].plain;
            EXPECT_FLOAT_EQ(clusters[i].adv, want) << i << (snap ? " snapped" : " plain");
            EXPECT_FLOAT_EQ(glyphs[i].dx, 0.5f + (want - cases[i].adv) / 2) << i << " centred";
        }
    }
}

TEST(Proofing, ProofTextMasksObjectsAndDeletions) {
    auto p = test::para10("ab cd");
    doc::props::CharProps del = test::size10();
    del.del = 0;
    ASSERT_TRUE(p.insert_text(2, "XY", del));
    ASSERT_TRUE(p.insert_object(0, doc::para::obj::BookmarkStart{"b"}, test::size10()));
    std::string t = proof_text(p);
    EXPECT_EQ(t.size(), p.text.size());
    EXPECT_EQ(t, std::string("\x01\x01\x01"
                             "ab\x01\x01 cd"));
}

TEST(Proofing, RunsAndLimits) {
    doc::Document d;
    auto p = test::para10("see here");
    doc::props::CharProps link = test::size10();
    link.link = "https://example.org";
    link.lang = "en-US";
    ASSERT_TRUE(p.insert_text(3, " link", link));
    auto runs = proof_runs(d, p, nullptr);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[1].skip);
    EXPECT_EQ(runs[1].lang, proof::ProofLang::English);
    EXPECT_FALSE(runs[0].skip);
    EXPECT_TRUE(paragraph_issues(test::para10("   "), {}, {}, true).empty());
    EXPECT_TRUE(paragraph_issues(test::para10(std::string(100001, 'a')), {}, {}, true).empty());
}

// What must not be proofed has no issues, however the word is spelt; the plain word beside it
// does, and an issue reaching into a skipped run is dropped.
TEST(Proofing, SkippedRunsHaveNoIssues) {
    doc::Document d;
    auto starts = [](const std::vector<proof::Issue>& issues) {
        std::vector<std::size_t> out;
        for (const auto& is : issues) out.push_back(is.start);
        return out;
    };
    auto p = test::para10("qwzx ");
    doc::props::CharProps link = test::size10(), hidden = test::size10(), off = test::size10();
    link.link = "https://example.org";
    hidden.hidden = true;
    off.no_proof = true;
    ASSERT_TRUE(p.insert_text(5, "qwzx ", link));
    ASSERT_TRUE(p.insert_text(10, "qwzx ", hidden));
    ASSERT_TRUE(p.insert_text(15, "qwzx", off));
    auto runs = proof_runs(d, p, nullptr);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(starts(paragraph_issues(p, runs, {}, false)), (std::vector<std::size_t>{0}));

    // A word that starts in a plain run and ends in one not to be proofed.
    auto straddle = test::para10("the qw");
    ASSERT_TRUE(straddle.insert_text(6, "zx", off));
    EXPECT_TRUE(paragraph_issues(straddle, proof_runs(d, straddle, nullptr), {}, false).empty());
    auto plain = test::para10("the qwzx");
    EXPECT_EQ(starts(paragraph_issues(plain, proof_runs(d, plain, nullptr), {}, false)), (std::vector<std::size_t>{4}));
}

// Deleted letters and objects keep the words around them apart; the longest paragraph checked
// has 100,000 bytes.
TEST(Proofing, DeletionsObjectsAndTheLengthLimit) {
    doc::Document d;
    auto p = test::para10("cat dog");
    doc::props::CharProps del = test::size10();
    del.del = 0;
    ASSERT_TRUE(p.insert_text(3, "qwzx", del));  // "catqwzx dog" with the letters deleted
    EXPECT_TRUE(paragraph_issues(p, proof_runs(d, p, nullptr), {}, false).empty());
    auto joined = test::para10("catdog");
    ASSERT_EQ(paragraph_issues(joined, proof_runs(d, joined, nullptr), {}, false).size(), 1u);
    auto obj = test::para10("catdog");
    ASSERT_TRUE(obj.insert_object(3, doc::para::obj::BookmarkStart{"b"}, test::size10()));
    EXPECT_TRUE(paragraph_issues(obj, proof_runs(d, obj, nullptr), {}, false).empty())
        << "the object keeps the two words apart";

    for (std::size_t size : {std::size_t{100000}, std::size_t{100001}}) {
        std::string text = "qwzx";
        while (text.size() + 4 <= size) text += " cat";
        text.append(size - text.size(), ' ');
        auto long_para = test::para10(text);
        ASSERT_EQ(long_para.text.size(), size);
        EXPECT_EQ(paragraph_issues(long_para, proof_runs(d, long_para, nullptr), {}, false).size(),
                  size == 100000 ? 1u : 0u)
            << size;
    }
}

}  // namespace
}  // namespace quirewell::layout::para
