// The document grid of a section, the character grid step, and what proofing is given.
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
    EXPECT_EQ(runs[1].lang, proof::ProofLang::english);
    EXPECT_FALSE(runs[0].skip);
    EXPECT_TRUE(paragraph_issues(test::para10("   "), {}, {}, true).empty());
    EXPECT_TRUE(paragraph_issues(test::para10(std::string(100001, 'a')), {}, {}, true).empty());
}

}  // namespace
}  // namespace quirewell::layout::para
