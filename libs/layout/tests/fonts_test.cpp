// Paragraphs laid out with the system's fonts through the font library.
#include "support.hpp"

#include "base/utf8.hpp"
#include "fonts/face.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/shape.hpp"
#include "layout/para/builder.hpp"
#include "layout/para/face_internal.hpp"

namespace quirewell::layout::para {
namespace {

TEST(RealFonts, LatinHebrewAndChineseShape) {
    test::RealFonts fonts;
    doc::Document d;
    doc::props::CharProps cp;
    cp.size = 12;
    cp.font = "Liberation Serif";
    auto p = doc::para::Paragraph::with_text("Wi \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE6\x97\xA5\xE6\x9C\xAC", cp);
    auto pl = layout_para(p, test::env_of(d, 400));
    ASSERT_EQ(pl.lines.size(), 1u);
    ASSERT_GE(pl.clusters.size(), 8u);
    EXPECT_GT(pl.clusters[0].adv, pl.clusters[1].adv) << "W is wider than i";
    for (const auto& c : pl.clusters) {
        EXPECT_GT(c.adv, 0) << c.start;
        EXPECT_GT(c.g1, c.g0) << c.start;
        for (std::uint32_t g = c.g0; g < c.g1; ++g) EXPECT_NE(pl.glyphs[g].gid, 0u) << "a face covers " << c.start;
    }
    EXPECT_FALSE(pl.lines[0].extras().vis.empty()) << "the Hebrew word is reordered";
    EXPECT_GT(pl.lines[0].height, 10);
}

// Kerning from the run's threshold: text at or above it is kerned (A and V close up), text
// below it and text with a threshold of 0 are not; the built-in defaults kern from 1 pt.
TEST(RealFonts, KerningFromTheRunsThreshold) {
    test::RealFonts fonts;
    doc::Document d;
    auto a_width = [&](float size, std::optional<float> kern) {
        doc::props::CharProps cp;
        cp.size = size;
        cp.font = "Liberation Serif";
        cp.kern = kern;
        auto pl = layout_para(doc::para::Paragraph::with_text("AV", cp), test::env_of(d, 400));
        return pl.clusters.at(0).adv / size;  // per point of size
    };
    const float unkerned = a_width(14, 0.0f);
    EXPECT_LT(a_width(14, 12.0f), unkerned - 0.01f) << "14 pt with a 12 pt threshold is kerned";
    EXPECT_LT(a_width(12, 12.0f), unkerned - 0.01f) << "at the threshold too";
    EXPECT_NEAR(a_width(10, 12.0f), unkerned, 1e-4) << "below it not";
    EXPECT_NEAR(a_width(14, std::nullopt), a_width(14, 12.0f), 1e-4) << "the defaults kern from 1 pt";
}

// The run's language reaches the shaper: Serbian italic Cyrillic, Japanese against Chinese
// ideograph forms and the Turkish fi each come out in the face's forms for that language.
TEST(RealFonts, RunLanguageSelectsLocalizedForms) {
    test::RealFonts fonts;
    doc::Document d;
    auto gids = [&](const char* font, bool italic, const char* lang, std::string_view text) {
        doc::props::CharProps cp;
        cp.size = 12;
        cp.font = font;
        cp.italic = italic;
        if (*lang) cp.lang = lang;
        auto pl = layout_para(doc::para::Paragraph::with_text(text, cp), test::env_of(d, 400));
        std::vector<std::uint32_t> out;
        for (const auto& g : pl.glyphs) out.push_back(g.gid);
        return out;
    };
    struct Case {
        const char* font;
        bool italic;
        std::string_view text;
        const char* lang;
        const char* other;
    } cases[] = {
        {"DejaVu Serif", true, "\u0431\u0433\u0434\u043F\u0442", "sr-Cyrl", "ru"},
        {"Noto Sans CJK JP", false, "\u76F4\u9AA8", "zh-CN", "ja-JP"},
        {"DejaVu Serif", false, "fi", "tr-TR", "en-US"},
    };
    for (const auto& c : cases) {
        auto ours = gids(c.font, c.italic, c.lang, c.text);
        EXPECT_EQ(ours.size(), base::utf8::count_chars(c.text)) << c.lang;
        EXPECT_NE(ours, gids(c.font, c.italic, c.other, c.text)) << c.font << " " << c.lang;
    }
}

// East Asian text in a run takes the run's East Asian language for its forms; the East Asian
// hint does not move the punctuation Latin and East Asian text share out of the run's face (only
// East Asian and Hangul characters take the East Asian face).
TEST(RealFonts, EastAsianLanguageAndHintReachEastAsianText) {
    test::RealFonts fonts;
    doc::Document d;
    auto gids = [&](std::string_view text, const char* lang_ea, bool hint) {
        doc::props::CharProps cp;
        cp.size = 12;
        cp.font = "Liberation Serif";
        cp.font_ea = "Noto Sans CJK JP";
        cp.lang = "en-US";
        if (*lang_ea) cp.lang_ea = lang_ea;
        if (hint) cp.font_hint = doc::props::FontHint::eastAsia;
        auto pl = layout_para(doc::para::Paragraph::with_text(text, cp), test::env_of(d, 400));
        std::vector<std::uint32_t> out;
        for (const auto& g : pl.glyphs) out.push_back(g.gid);
        return out;
    };
    const std::string_view han = "\u76F4\u9AA8";
    EXPECT_NE(gids(han, "zh-CN", false), gids(han, "ja-JP", false));
    const std::string_view quoted = "\u201C\u76F4\u201D";
    auto plain = gids(quoted, "", false);
    auto hinted = gids(quoted, "", true);
    ASSERT_EQ(plain.size(), 3u);
    ASSERT_EQ(hinted.size(), 3u);
    EXPECT_EQ(plain[0], hinted[0]) << "the opening quotation mark keeps the run's face";
    EXPECT_EQ(plain[1], hinted[1]);
}

// A serif font of the document's font table that is not installed: font selection's own stand-in
// of its class where it has one (Times New Roman → Liberation Serif, which also has Cyrillic),
// Cambria only for a name that would otherwise fall to the sans-serif list; Calibri, which some
// writers declare roman, keeps its metric twin Carlito.
TEST(RealFonts, MissingRomanFontsKeepTheirClassStandIn) {
    test::RealFonts fonts;
    const std::vector<std::string> roman = {"Times New Roman", "Times New Roman CYR", "Baltica",
                                            "Garamond",        "Liberation Serif",    "Calibri"};
    struct Case {
        const char* name;
        const char* family;  // what lookup_family hands on
        const char* face;    // the family font selection then shows
    } cases[] = {
        {"Times New Roman", "Times New Roman", "Liberation Serif"},
        {"Times New Roman CYR", "Times New Roman CYR", "Liberation Serif"},
        {"Garamond", "Garamond", "Caladea"},
        {"Baltica", "Cambria", "Caladea"},
        {"Liberation Serif", "Liberation Serif", "Liberation Serif"},
        {"Calibri", "Calibri", "Carlito"},  // declared roman by some writers: its metric twin still wins
        {"Verdana", "Verdana", "Carlito"},  // not in the roman list: passed on as it is
    };
    for (const auto& c : cases) {
        std::string family = lookup_family(roman, c.name);
        EXPECT_EQ(family, c.family) << c.name;
        auto r = fontsvc::resolve(family, false, false);
        const auto* face = static_cast<const fonts::FontFace*>(r.face.handle);
        ASSERT_NE(face, nullptr) << c.name;
        EXPECT_EQ(face->family, c.face) << c.name;
    }
}

// A field result that needs a second face (here for Myanmar letters the Latin face lacks) makes
// its line as tall as the same text typed in.
TEST(RealFonts, FieldResultsInASecondFaceTakeItsLineHeight) {
    test::RealFonts fonts;
    doc::Document d;
    doc::props::CharProps cp;
    cp.size = 11;
    cp.font = "Liberation Serif";
    const std::string text = "x \u1019\u103C\u1014\u103A\u1019\u102C";
    auto typed = layout_para(doc::para::Paragraph::with_text(text, cp), test::env_of(d, 400));
    doc::para::Paragraph p = doc::para::Paragraph::with_text("", cp);
    doc::para::obj::Field f;
    f.instr = " DOCPROPERTY Title ";
    f.result = text;
    ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(std::move(f)), cp));
    auto field = layout_para(p, test::env_of(d, 400));
    ASSERT_EQ(typed.lines.size(), 1u);
    ASSERT_EQ(field.lines.size(), 1u);
    auto latin = layout_para(doc::para::Paragraph::with_text("x", cp), test::env_of(d, 400));
    EXPECT_GT(typed.lines[0].height, latin.lines[0].height + 0.5f) << "the second face is the taller";
    EXPECT_NEAR(field.lines[0].height, typed.lines[0].height, 0.01f);
    EXPECT_NEAR(field.lines[0].baseline, typed.lines[0].baseline, 0.01f);
}

// Japanese text in a missing Gothic face is drawn in a Gothic face of the machine, in a missing
// Mincho face (or a face of no East Asian design) in the usual Mincho one.
TEST(RealFonts, MissingGothicFacesFallBackToAGothicDesign) {
    test::RealFonts fonts;
    doc::Document d;
    auto ideograph_family = [&](const char* font, bool east_asian_only) {
        doc::props::CharProps cp;
        cp.size = 11;
        if (east_asian_only)
            cp.font_ea = font;
        else
            cp.font = font;
        auto pl = layout_para(doc::para::Paragraph::with_text("A\uFF08\uFF27\uFF28\uFF31\uFF09\u65E5\u672C", cp),
                              test::env_of(d, 400));
        EXPECT_GE(pl.clusters.size(), 2u);
        const auto& st = pl.styles[pl.clusters.back().style];
        const auto* face = static_cast<const fonts::FontFace*>(st.face.handle);
        return face ? face->family : std::string("(none)");
    };
    for (const char* gothic :
         {"MS Gothic", "MS PGothic", "\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", "Yu Gothic", "Meiryo", "SimHei"}) {
        EXPECT_TRUE(fontsvc::gothic_design(gothic)) << gothic;
        std::string family = ideograph_family(gothic, false);
        EXPECT_TRUE(fontsvc::gothic_design(family)) << gothic << " drawn in " << family;
    }
    EXPECT_TRUE(fontsvc::gothic_design(ideograph_family("MS Gothic", true)));
    for (const char* other : {"MS Mincho", "Times New Roman", "Calibri"}) {
        EXPECT_FALSE(fontsvc::gothic_design(other)) << other;
        std::string family = ideograph_family(other, false);
        EXPECT_FALSE(fontsvc::gothic_design(family)) << other << " drawn in " << family;
    }
}

}  // namespace
}  // namespace quirewell::layout::para

namespace quirewell::layout::para {
namespace {

// Liberation Sans kerns the space against capitals (space–A, space–T, space–Y and back). With
// kerning on, a line laid out from separately shaped pieces must put every glyph where shaping
// the whole line at once puts it.
TEST(RealFonts, KernedSpacesAtPieceJoinsMatchShapingTheWholeLine) {
    test::RealFonts fonts;
    doc::Document d;
    for (const char* family : {"Liberation Sans", "Liberation Serif"}) {
        SCOPED_TRACE(family);
        const std::string text = "Type A Year. To Vary AT YOU Wave A Tall Yacht. \"A\" Y";
        doc::props::CharProps cp;
        cp.size = 20;
        cp.font = family;
        cp.kern = 1;
        auto pl = layout_para(doc::para::Paragraph::with_text(text, cp), test::env_of(d, 2000));
        ASSERT_EQ(pl.lines.size(), 1u);
        auto face = fonts::FontDb::global().face(family, "Regular");
        ASSERT_TRUE(face);
        auto whole = fonts::shape(*face, text, {}, fonts::same_char, "en-US");
        ASSERT_EQ(whole.size(), pl.glyphs.size());
        const double k = 20.0 / face->units_per_em;
        // Pen positions of the whole line, by glyph.
        std::vector<double> pen;
        double x = 0;
        for (const auto& g : whole) {
            pen.push_back(x + g.x_offset * k);
            x += g.x_advance * k;
        }
        std::size_t gi = 0;
        for (std::size_t c = 0; c < pl.clusters.size(); ++c) {
            const auto& cl = pl.clusters[c];
            for (std::uint32_t g = cl.g0; g < cl.g1; ++g, ++gi) {
                ASSERT_LT(gi, whole.size());
                EXPECT_EQ(pl.glyphs[g].gid, whole[gi].glyph_id) << gi;
                EXPECT_NEAR(pl.lines[0].xs.at(c - pl.lines[0].c0, pl.clusters, pl.lines[0].c0) + pl.glyphs[g].dx,
                            pen[gi], 0.01)
                    << "glyph " << gi << " at byte " << cl.start;
            }
        }
    }
}

}  // namespace
}  // namespace quirewell::layout::para
