// A paragraph laid out again after an edit from its earlier layout must be the layout of the
// edited paragraph laid out whole: every line, cluster, glyph and width, to the last bit.
#include "chunk_testing.hpp"
#include "support.hpp"

#include <functional>

#include "doc/model/block.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/records.hpp"

namespace quirewell::layout {
namespace relayout_test {

using doc::para::Paragraph;
using para::ClKind;
using para::Cluster;
using para::LabelIn;
using para::layout_para;
using para::Line;
using para::ParaEnv;
using para::ParaLayout;
using para::relayout_para;
using para::StyleRun;

std::string words(std::size_t n) {
    static const char* kWords[] = {"alpha", "beta", "gamma", "delta", "epsilon",
                                   "zeta",  "eta",  "theta", "iota",  "kappa"};
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) s += ' ';
        s += kWords[(i * 7) % 10];
    }
    return s;
}

bool same_style(const ParaLayout& a, std::uint32_t i, const ParaLayout& b, std::uint32_t j) {
    if (i >= a.styles.size() || j >= b.styles.size()) return false;
    const StyleRun &x = a.styles[i], &y = b.styles[j];
    return x.face.id == y.face.id && x.size == y.size && x.synth_bold == y.synth_bold &&
           x.synth_italic == y.synth_italic && x.ascent == y.ascent && x.descent == y.descent && x.shift == y.shift &&
           *x.rc == *y.rc;
}

// Style indices may differ between the layouts: hyphens compare by their style's value.
bool same_hyphen(const ParaLayout& a, const Line& x, const ParaLayout& b, const Line& y) {
    if (x.hyphen().has_value() != y.hyphen().has_value()) return false;
    return !x.hyphen() || (x.hyphen()->gid == y.hyphen()->gid && x.hyphen()->width == y.hyphen()->width &&
                           same_style(a, x.hyphen()->style, b, y.hyphen()->style));
}

// Every difference that shows, as text; empty when the layouts agree.
std::string differences(const ParaLayout& a, const ParaLayout& b) {
    std::ostringstream out;
    if (a.height != b.height) out << "height " << a.height << " vs " << b.height << "\n";
    if (a.text_len != b.text_len) out << "text length\n";
    if (a.extras().bidi_levels != b.extras().bidi_levels) out << "levels\n";
    if (a.extras().hyph_after != b.extras().hyph_after) out << "hyphenation points\n";
    if (a.issues != b.issues) out << "proofing issues\n";
    if (a.label.has_value() != b.label.has_value() || (a.label && (a.label->x != b.label->x))) out << "label\n";
    if (a.clusters.size() != b.clusters.size()) {
        out << "clusters " << a.clusters.size() << " vs " << b.clusters.size() << "\n";
    } else {
        for (std::size_t k = 0; k < a.clusters.size(); ++k) {
            const Cluster &x = a.clusters[k], &y = b.clusters[k];
            bool same = x.start == y.start && x.end == y.end && x.adv == y.adv && x.kind == y.kind &&
                        x.break_after == y.break_after && x.obj_h == y.obj_h && x.obj_d == y.obj_d && x.dot == y.dot &&
                        same_style(a, x.style, b, y.style) && x.g1 - x.g0 == y.g1 - y.g0 &&
                        std::equal(a.glyphs.begin() + x.g0, a.glyphs.begin() + x.g1, b.glyphs.begin() + y.g0);
            if (!same) {
                out << "cluster " << k << " at " << x.start << "/" << y.start << "\n";
                break;
            }
        }
    }
    if (a.lines.size() != b.lines.size()) {
        out << "lines " << a.lines.size() << " vs " << b.lines.size() << "\n";
        return out.str();
    }
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        const Line &x = a.lines[i], &y = b.lines[i];
        // The edges alike, and held alike (a line keeps its own only where the clusters do not give them).
        const bool same_xs =
            x.xs.all(a.clusters, x.c0) == y.xs.all(b.clusters, y.c0) && x.xs.heap_bytes() == y.xs.heap_bytes();
        bool same = x.top == y.top && x.height == y.height && x.baseline == y.baseline && x.c0 == y.c0 &&
                    x.c1 == y.c1 && same_xs && x.extras().leaders == y.extras().leaders && x.end == y.end &&
                    x.start == y.start && x.stop == y.stop && x.left == y.left && x.right == y.right &&
                    same_hyphen(a, x, b, y) && x.beside == y.beside && x.extras().vis == y.extras().vis &&
                    x.rtl == y.rtl && x.has_extras() == y.has_extras();
        if (!same) {
            out << "line " << i << ": " << x.start << "-" << x.stop << " vs " << y.start << "-" << y.stop;
            if (x.top != y.top || x.height != y.height || x.baseline != y.baseline) out << " (vertical)";
            if (!same_xs) out << " (positions)";
            if (x.extras().vis != y.extras().vis) out << " (visual order)";
            if (x.has_extras() != y.has_extras())
                out << " (lists held " << x.has_extras() << "/" << y.has_extras() << ")";
            if (x.c0 != y.c0 || x.c1 != y.c1) out << " (clusters)";
            if (!same_hyphen(a, x, b, y)) out << " (hyphen)";
            out << "\n";
        }
    }
    return out.str();
}

doc::props::CharProps big() {
    auto c = test::size10();
    c.size = 20;
    return c;
}

struct EditCase {
    const char* name;
    std::function<Paragraph()> make;
    std::function<void(Paragraph&)> edit;
    bool real_fonts = false;
    bool incremental = true;  // the edit is one the incremental way takes
};

Paragraph plain() { return test::para10(words(120)); }

Paragraph with_props(void (*f)(doc::props::ParaProps&), std::string text = words(120)) {
    Paragraph p = test::para10(text);
    f(p.props.mut());
    return p;
}

// The offset of the n-th occurrence of `what` in the text.
std::size_t nth(const Paragraph& p, std::string_view what, std::size_t n) {
    std::size_t at = 0;
    for (std::size_t i = 0; i <= n; ++i) at = p.text.find(what, i == 0 ? 0 : at + 1);
    return at;
}

void insert(Paragraph& p, std::size_t at, std::string_view s) { ASSERT_TRUE(p.insert_text(at, s, test::size10())); }
void erase(Paragraph& p, std::size_t a, std::size_t b) { ASSERT_TRUE(p.delete_(a, b)); }

const float kWidth = 150;

// The text range of line `i` of the paragraph laid out whole.
std::pair<std::size_t, std::size_t> line_range(const Paragraph& p, std::size_t i) {
    doc::Document d;
    auto pl = layout_para(p, test::env_of(d, kWidth));
    return {pl.lines.at(i).start, pl.lines.at(i).stop};
}

const char kHebrew[] = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // shalom
const char kArabic[] = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // salam

std::string mixed_text() {
    std::string s;
    for (int i = 0; i < 40; ++i) {
        s += words(3);
        s += ' ';
        s += i % 2 ? kHebrew : kArabic;
        s += " 123 ";
    }
    return s;
}

std::string long_words() {
    std::string s;
    for (int i = 0; i < 20; ++i) s += "extraordinary communication representative hyphenation ";
    return s;
}

std::string tabbed_text() {
    std::string s;
    for (int i = 0; i < 30; ++i) s += words(3) + "\t" + std::to_string(i * 7) + ".5 ";
    return s;
}

std::string broken_text() {
    std::string s;
    for (int i = 0; i < 12; ++i) s += words(9) + "\n";
    return s;
}

const std::vector<EditCase>& cases() {
    static const std::vector<EditCase> kCases = {
        {"insert-at-start", plain, [](Paragraph& p) { insert(p, 0, "x"); }},
        {"insert-in-a-word-mid", plain, [](Paragraph& p) { insert(p, nth(p, "gamma", 8) + 2, "q"); }},
        {"insert-at-end", plain, [](Paragraph& p) { insert(p, p.text.size(), " omega"); }},
        {"insert-a-space-in-a-word", plain, [](Paragraph& p) { insert(p, nth(p, "epsilon", 5) + 3, " "); }},
        {"delete-a-space", plain, [](Paragraph& p) { erase(p, nth(p, " ", 40), nth(p, " ", 40) + 1); }},
        {"delete-at-start", plain, [](Paragraph& p) { erase(p, 0, 1); }},
        {"delete-at-end", plain, [](Paragraph& p) { erase(p, p.text.size() - 3, p.text.size()); }},
        {"delete-across-a-line-end", plain,
         [](Paragraph& p) {
             auto [a, b] = line_range(p, 6);
             erase(p, b - 3, b + 3);
         }},
        {"delete-a-whole-line", plain,
         [](Paragraph& p) {
             auto [a, b] = line_range(p, 6);
             erase(p, a, b);
         }},
        {"insert-many-words", plain, [](Paragraph& p) { insert(p, nth(p, " ", 30) + 1, words(17) + " "); }},
        {"insert-a-long-word", plain,
         [](Paragraph& p) { insert(p, nth(p, " ", 30) + 1, "supercalifragilisticexpialidocious "); }},
        {"font-change-at-the-edit", plain,
         [](Paragraph& p) { ASSERT_TRUE(p.insert_text(nth(p, " ", 50), " LARGE", big())); }},
        {"format-a-word", plain,
         [](Paragraph& p) {
             std::size_t at = nth(p, "theta", 6);
             ASSERT_TRUE(p.format(at, at + 5, [](doc::props::CharProps& c) { c.bold = true; }));
         }},
        {"justified",
         [] { return with_props([](doc::props::ParaProps& pp) { pp.align = doc::props::Align::justify; }); },
         [](Paragraph& p) { insert(p, nth(p, "iota", 7), "ab "); }},
        {"centred-delete",
         [] { return with_props([](doc::props::ParaProps& pp) { pp.align = doc::props::Align::center; }); },
         [](Paragraph& p) { erase(p, nth(p, "kappa", 4), nth(p, "kappa", 4) + 6); }},
        {"soft-hyphen", plain, [](Paragraph& p) { insert(p, nth(p, "epsilon", 9) + 3, "\xC2\xAD"); }},
        {"tabs",
         [] {
             return with_props(
                 [](doc::props::ParaProps& pp) {
                     pp.tabs = std::vector<doc::props::TabStop>{
                         {100, doc::props::TabAlign::decimal, doc::props::TabLeader::dot}};
                 },
                 tabbed_text());
         },
         [](Paragraph& p) { insert(p, nth(p, "\t", 12), "zz"); }},
        {"line-breaks-insert", [] { return test::para10(broken_text()); },
         [](Paragraph& p) { insert(p, nth(p, "\n", 5), " more words here"); }},
        {"line-breaks-join", [] { return test::para10(broken_text()); },
         [](Paragraph& p) { erase(p, nth(p, "\n", 5), nth(p, "\n", 5) + 1); }},
        {"mixed-scripts", [] { return test::para10(mixed_text()); },
         [](Paragraph& p) { insert(p, nth(p, kHebrew, 9) + 2, "\xD7\x90"); }, true},
        // A left-to-right paragraph of Latin letters gains its first right-to-left word, or a
        // word in another left-to-right script, far from its end.
        // (Levels where there were none: laid out whole.)
        {"hebrew-into-latin", plain, [](Paragraph& p) { insert(p, nth(p, "delta", 3) + 2, kHebrew); }, true, false},
        {"greek-into-latin", plain, [](Paragraph& p) { insert(p, nth(p, "gamma", 2), "\xCE\xB1\xCE\xB2 "); }, true},
        {"mixed-scripts-latin", [] { return test::para10(mixed_text()); },
         [](Paragraph& p) { insert(p, nth(p, "delta", 10) + 1, "x"); }, true},
        {"right-to-left", [] { return with_props([](doc::props::ParaProps& pp) { pp.bidi = true; }, mixed_text()); },
         [](Paragraph& p) { erase(p, nth(p, kArabic, 6), nth(p, kArabic, 6) + 2); }, true},
        // Levels taken over from the layout before the edit, away from the edit.
        {"latin-into-a-paragraph-ending-in-hebrew", [] { return test::para10(words(120) + " " + kHebrew); },
         [](Paragraph& p) { insert(p, nth(p, "delta", 6) + 2, "x"); }, true},
        {"hebrew-into-latin-of-a-paragraph-ending-in-hebrew", [] { return test::para10(words(120) + " " + kHebrew); },
         [](Paragraph& p) { insert(p, nth(p, "delta", 6), std::string(kHebrew) + " "); }, true},
        // A bracket pair far around the edit takes the direction of what it encloses.
        {"hebrew-into-a-bracket-pair",
         [] { return with_props([](doc::props::ParaProps& pp) { pp.bidi = true; }, "a (" + words(120) + ") b"); },
         [](Paragraph& p) { insert(p, nth(p, "delta", 6), std::string(kHebrew) + " "); }, true, false},
        {"real-fonts-kerning", [] { return test::para10("AVAT WAVE Tolerance " + words(100)); },
         [](Paragraph& p) { insert(p, nth(p, "delta", 12) + 2, "AV"); }, true},
    };
    return kCases;
}

TEST(Relayout, AnEditedParagraphLaysOutAsItsWholeLayout) {
    doc::Document d;
    const ParaEnv env = test::env_of(d, kWidth);
    for (const EditCase& c : cases()) {
        SCOPED_TRACE(c.name);
        std::optional<test::RealFonts> fonts;
        if (c.real_fonts) fonts.emplace();
        const Paragraph was = c.make();
        Paragraph now = was;
        c.edit(now);
        ASSERT_FALSE(was == now);
        const ParaLayout before = layout_para(was, env);
        ASSERT_GT(before.lines.size(), 10u);
        auto again = relayout_para(before, was, now, env);
        if (c.incremental) {
            ASSERT_TRUE(again.has_value()) << "laid out whole";
        }
        if (again) {
            const ParaLayout whole = layout_para(now, env);
            EXPECT_EQ(differences(*again, whole), "");
            EXPECT_EQ(again->has_extras(), whole.has_extras()) << "the rarely used lists are held only when used";
        }
    }
}

// Typing character after character, each layout made from the one before.
TEST(Relayout, TypingWordByWordStaysEqualToWholeLayouts) {
    doc::Document d;
    const ParaEnv env = test::env_of(d, kWidth);
    Paragraph p = plain();
    ParaLayout pl = layout_para(p, env);
    std::size_t at = nth(p, "zeta", 3);
    const std::string typed = "typing a sentence of new words ";
    std::size_t incremental = 0;
    for (char ch : typed) {
        Paragraph next = p;
        insert(next, at++, std::string(1, ch));
        auto again = relayout_para(pl, p, next, env);
        ParaLayout whole = layout_para(next, env);
        if (again) {
            ++incremental;
            ASSERT_EQ(differences(*again, whole), "") << "after typing up to offset " << at;
            pl = std::move(*again);
        } else {
            pl = std::move(whole);
        }
        p = std::move(next);
    }
    EXPECT_EQ(incremental, typed.size());
    // The styles do not grow with the edits.
    EXPECT_EQ(pl.styles.size(), layout_para(p, env).styles.size());
}

// Random edits of text of many kinds (spaces, tabs, breaks, soft hyphens, quotes and brackets,
// slashes, digits, Hebrew and Arabic), each laid out from the layout before it and compared with
// the whole layout, in the measuring face and in real fonts, left to right and right to left.
TEST(Relayout, RandomEditsStayEqualToWholeLayouts) {
    static const char* kPieces[] = {"extraordinary",
                                    "communication ",
                                    "a",
                                    "word",
                                    " ",
                                    "  ",
                                    "\t",
                                    "\n",
                                    "\xC2\xAD",
                                    "\"",
                                    " (",
                                    ")",
                                    "/",
                                    "and/or",
                                    "12.5",
                                    kHebrew,
                                    kArabic,
                                    "-",
                                    ",",
                                    ".",
                                    "\xE2\x80\x94",
                                    "x"};
    doc::Document d;
    std::uint64_t seed = 12345;
    auto next = [&](std::uint64_t n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return (seed >> 33) % n;
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::optional<test::RealFonts> fonts;
        if (round == 2 || round == 3) fonts.emplace();
        // The last two rounds hyphenate, at most two lines in a row.
        d.settings.autoHyphenation = round >= 4;
        d.settings.consecutiveHyphenLimit = round >= 4 ? 2 : 0;
        ParaEnv env = test::env_of(d, round % 2 ? 120.0f : 200.0f);
        Paragraph p = test::para10(mixed_text() + " " + words(60) + " " + long_words());
        if (round % 2) p.props.mut().bidi = true;
        p.props.mut().align = round == 1 ? doc::props::Align::justify : doc::props::Align::left;
        ParaLayout pl = layout_para(p, env);
        std::size_t incremental = 0;
        for (int i = 0; i < 150; ++i) {
            Paragraph q = p;
            std::size_t at = next(q.text.size() + 1);
            while (!q.is_boundary(at)) --at;
            if (next(3) == 0 && !q.text.empty()) {
                std::size_t to = std::min(q.text.size(), at + 1 + next(12));
                while (!q.is_boundary(to)) ++to;
                erase(q, at, to);
            } else {
                std::string s;
                for (std::uint64_t k = 0, n = 1 + next(4); k < n; ++k) s += kPieces[next(std::size(kPieces))];
                if (next(4) == 0)
                    ASSERT_TRUE(q.insert_text(at, s, big()));
                else
                    insert(q, at, s);
            }
            auto again = relayout_para(pl, p, q, env);
            ParaLayout whole = layout_para(q, env);
            if (again) {
                ++incremental;
                ASSERT_EQ(differences(*again, whole), "") << "edit " << i << " at " << at;
                pl = std::move(*again);
            } else {
                pl = std::move(whole);
            }
            p = std::move(q);
        }
        EXPECT_GT(incremental, 100u);
        if (round >= 4) {
            EXPECT_TRUE(
                std::any_of(pl.lines.begin(), pl.lines.end(), [](const Line& l) { return l.hyphen().has_value(); }));
        }
    }
}

// A paragraph of many chunks of clusters: edits at chunk edges, inside them and over several
// of them, each made from the layout before it, equal the whole layout, and the layout they
// were made from (which shares its untouched chunks, tab advances included) stays as it was.
TEST(Relayout, EditsOfAParagraphOfManyChunksKeepTheLayoutsBeforeThem) {
    doc::Document d;
    const ParaEnv env = test::env_of(d, 300);
    Paragraph p = with_props(
        [](doc::props::ParaProps& pp) {
            pp.tabs = std::vector<doc::props::TabStop>{{100, doc::props::TabAlign::right, doc::props::TabLeader::none}};
        },
        words(2500) + " " + tabbed_text() + words(2500));
    ParaLayout pl = layout_para(p, env);
    const std::size_t kChunk = para::ClusterStore::kSize;
    ASSERT_GT(pl.clusters.size(), 6 * kChunk);
    std::size_t incremental = 0;
    const std::size_t mid = nth(p, "\t", 10);
    const std::vector<std::function<void(Paragraph&)>> edits = {
        [&](Paragraph& q) { insert(q, kChunk, "x"); },
        [&](Paragraph& q) { insert(q, kChunk - 1, "yy "); },
        [&](Paragraph& q) { insert(q, 3 * kChunk + 2, words(900) + " "); },
        [&](Paragraph& q) { erase(q, kChunk + 10, 3 * kChunk); },
        [&](Paragraph& q) { insert(q, mid, "zz"); },
        [&](Paragraph& q) { erase(q, mid - 1, mid + 1); },
        [&](Paragraph& q) { insert(q, q.text.size(), " omega"); },
        [&](Paragraph& q) { erase(q, 0, 6); },
        [&](Paragraph& q) { insert(q, 2 * kChunk, "q"); },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(i);
        Paragraph q = p;
        edits[i](q);
        ASSERT_FALSE(p == q);
        auto again = relayout_para(pl, p, q, env);
        ParaLayout whole = layout_para(q, env);
        if (again) {
            ++incremental;
            ASSERT_EQ(differences(*again, whole), "");
            EXPECT_EQ(differences(pl, layout_para(p, env)), "") << "the layout before the edit changed";
            EXPECT_GT(para::Testing::shared_with(again->clusters, pl.clusters), again->clusters.size() / 2);
            pl = std::move(*again);
        } else {
            pl = std::move(whole);
        }
        p = std::move(q);
    }
    EXPECT_GE(incremental, edits.size() - 1);
}

// A list paragraph edited in its first line places its label again.
TEST(Relayout, EditInTheFirstLineOfAListParagraph) {
    doc::Document d;
    ParaEnv env = test::env_of(d, kWidth);
    doc::numbering::Level lv;
    lv.indent = 36;
    lv.hanging = 18;
    LabelIn label{"1.", lv};
    env.label = &label;
    Paragraph was = test::para10(words(80));
    was.props.mut().align = doc::props::Align::center;
    Paragraph now = was;
    insert(now, 3, "xyz ");
    const ParaLayout before = layout_para(was, env);
    auto again = relayout_para(before, was, now, env);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(differences(*again, layout_para(now, env)), "");
}

// What the incremental way leaves to the whole layout still comes out right through the page
// layout's cache: typing into a long paragraph laid out through one cache gives the pages a
// fresh cache gives.
TEST(Relayout, PageLayoutAfterTypingEqualsAFreshLayout) {
    doc::Document d;
    d.body = {doc::para_block(Paragraph::with_text(words(3000), {})),
              doc::para_block(Paragraph::with_text(words(40), {}))};
    LayoutCache cache;
    (void)layout(d, cache, {});
    for (std::size_t at : {std::size_t(5000), std::size_t(5001), std::size_t(12)}) {
        ASSERT_TRUE(d.insert_text(doc::Pos::body(0, at), "x", {}));
        DocLayout again = layout(d, cache, {});
        LayoutCache fresh;
        DocLayout whole = layout(d, fresh, {});
        ASSERT_EQ(again.pages.size(), whole.pages.size());
        const auto* a = again.pages.front().items.front().get<placed::Lines>();
        const auto* b = whole.pages.front().items.front().get<placed::Lines>();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(differences(*a->para, *b->para), "");
    }
}

// An edit's layout with a budget of lines behind the edit: where the new lines fall into step
// with the old ones within it, every line is settled and the layout is the whole one; where they
// do not, the lines before the first unsettled one are the whole layout's, and settling the rest
// gives the whole layout. Typing again into a layout with unsettled lines, before them or among
// them, keeps that so.
TEST(Relayout, LinesLeftUnsettledBehindAnEditSettleIntoTheWholeLayout) {
    doc::Document d;
    const ParaEnv env = test::env_of(d, kWidth);
    std::string text;
    for (int i = 0; i < 600; ++i) text += "abcdefgh ";
    const Paragraph first = test::para10(text);
    const std::size_t word = 9;
    struct Step {
        const char* name;
        std::function<void(Paragraph&)> edit;
        bool settled;  // the new lines fall into step with the old ones within the budget
    };
    // With every word alike, a longer word more shifts each later line by a word or two (a copy
    // of the word would read as one more at the end); a letter moved from a word to the next one
    // leaves the breaks after that line as they were. Each step edits the layout the step before
    // made.
    const Step steps[] = {
        {"a letter moved within a line",
         [&](Paragraph& p) {
             erase(p, 40 * word + 7, 40 * word + 8);
             insert(p, 41 * word + 3, "h");
         },
         true},
        {"a word more: every later line moves", [&](Paragraph& p) { insert(p, 20 * word, "wxyzabcdefgh "); }, false},
        {"a word more among the unsettled lines", [&](Paragraph& p) { insert(p, 500 * word, "wxyzabcdefgh "); }, false},
        {"a word more before the unsettled lines", [&](Paragraph& p) { insert(p, 10 * word, "wxyzabcdefgh "); }, false},
        // The lines fall into step with the old ones again only past the first unsettled line,
        // before the line cut short by the edit among them: taking them over from there would
        // take that line over as if it were settled.
        {"the first word more taken out again", [&](Paragraph& p) { erase(p, 20 * word + 13, 20 * word + 26); }, false},
    };
    Paragraph p = first;
    ParaLayout pl = layout_para(p, env);
    ASSERT_GT(pl.lines.size(), 150u);
    std::size_t unsettled = std::size_t(-1);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Paragraph next = p;
        step.edit(next);
        para::LineBudget budget;
        budget.lines = 4;
        budget.before_unsettled = unsettled;
        auto again = relayout_para(pl, p, next, env, &budget);
        ASSERT_TRUE(again.has_value());
        const ParaLayout whole = layout_para(next, env);
        if (unsettled != std::size_t(-1)) {
            EXPECT_TRUE(budget.unsettled) << "only settling settles lines";
        }
        if (step.settled && unsettled == std::size_t(-1)) {
            EXPECT_FALSE(budget.unsettled.has_value());
            EXPECT_EQ(differences(*again, whole), "");
        } else if (!step.settled) {
            ASSERT_TRUE(budget.unsettled.has_value()) << "the lines were broken to the end";
            EXPECT_LT(*budget.unsettled, pl.lines.size() / 2 + 30) << "far more lines broken than the budget";
        }
        if (budget.unsettled) {
            const std::size_t u = *budget.unsettled;
            ASSERT_LE(u, whole.lines.size());
            for (std::size_t i = 0; i < u; ++i) {
                const Line &x = again->lines[i], &y = whole.lines[i];
                ASSERT_TRUE(x.c0 == y.c0 && x.c1 == y.c1 && x.top == y.top && x.baseline == y.baseline &&
                            x.start == y.start && x.stop == y.stop && x.xs.back() == y.xs.back())
                    << "line " << i << " of those before the first unsettled one";
            }
            auto settled = para::settle_para(*again, env, u, budget.mark_style);
            ASSERT_TRUE(settled.has_value());
            EXPECT_EQ(differences(*settled, whole), "");
            // A settled layout is what a layout that must settle every line starts from.
            EXPECT_EQ(differences(*relayout_para(*settled, next, next, env), whole), "");
        }
        unsettled = budget.unsettled.value_or(std::size_t(-1));
        pl = std::move(*again);
        p = std::move(next);
    }
    // Stopped, settling gives nothing.
    const std::atomic<bool> stop{true};
    Paragraph next = first;
    insert(next, 2 * word, "wxyzabcdefgh ");
    para::LineBudget budget;
    budget.lines = 2;
    auto again = relayout_para(layout_para(first, env), first, next, env, &budget);
    ASSERT_TRUE(again && budget.unsettled);
    EXPECT_FALSE(para::settle_para(*again, env, *budget.unsettled, budget.mark_style, &stop).has_value());
}

// Through the page layout: a pass that may leave lines unsettled after typing says so, a pass
// that may not settles them, and its pages are those of a fresh layout.
TEST(Relayout, APageLayoutThatSettlesEveryLineAfterOneThatLeftSomeIsTheFreshLayout) {
    doc::Document d;
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "abcdefgh ";
    d.body = {doc::para_block(Paragraph::with_text(text, {})), doc::para_block(Paragraph::with_text(words(40), {}))};
    LayoutCache cache;
    (void)layout(d, cache, {});
    LayoutWatch leave;
    leave.unsettled_budget = 8;
    const auto lines_of = [](const DocLayout& l) {
        std::vector<std::pair<std::size_t, const ParaLayout*>> out;
        for (std::size_t pg = 0; pg < l.pages.size(); ++pg)
            for (const auto& it : l.pages[pg].items)
                if (const auto* lines = it.get<placed::Lines>()) out.emplace_back(pg, &*lines->para);
        return out;
    };
    for (std::size_t at : {std::size_t(900), std::size_t(909), std::size_t(30000)}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(d.insert_text(doc::Pos::body(0, at), "wxyzabcdefgh ", {}));
        DocLayout quick = layout(d, cache, {}, leave);
        EXPECT_TRUE(quick.unsettled);
        DocLayout again = layout(d, cache, {});
        EXPECT_FALSE(again.unsettled);
        LayoutCache fresh;
        DocLayout whole = layout(d, fresh, {});
        ASSERT_EQ(again.pages.size(), whole.pages.size());
        const auto a = lines_of(again), b = lines_of(whole);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].first, b[i].first);
            ASSERT_EQ(differences(*a[i].second, *b[i].second), "") << "piece " << i;
        }
    }
}

}  // namespace relayout_test
}  // namespace quirewell::layout
