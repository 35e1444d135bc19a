// The text watermark written as a header run: the text and font rules, the run's markup, the
// headers that carry it, and round trips through our reader and other programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "docx/common/container.hpp"
#include "docx/common/kept_watermark.hpp"
#include "docx/read/read.hpp"
#include "docx/write/watermark.hpp"
#include "docx/write/write.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"
#include "write_helpers.hpp"
#include "xml/tree.hpp"

namespace quirewell::docx::testing {
namespace {

using doc::Document;
using doc::Watermark;
using doc::props::Rgb;
namespace watermark = write::watermark;

// Wraps the text in one paragraph block, so a test can give a body, a header or a footer content
// that it can later find as ">text<" in the markup.
doc::SharedBlock text_block(std::string_view text) {
    return doc::para_block(doc::para::Paragraph::with_text(text, {}));
}

// The count is in pieces, not bytes: repeat(kHan, 200) is 200 characters in 600 bytes. The limit
// tests rely on this to tell a cut by characters from a cut by bytes.
std::string repeat(std::string_view piece, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += piece;
    return s;
}

// The bytes are spelled out so that the literals do not depend on the source encoding. Characters
// of two different widths and a non-ASCII space let the tests catch code that cuts in the middle
// of a character or only knows ASCII blanks.
const std::string kHan = "\xE4\xBF\x9D";        // 保, three bytes
const std::string kHan2 = "\xE5\xAF\x86";       // 密, three bytes
const std::string kEmoji = "\xF0\x9F\x92\xA7";  // a four-byte character
const std::string kIdeoSpace = "\xE3\x80\x80";  // U+3000, white space

// An attribute of the shape's text path in a written run, unescaped.
std::string textpath_attr(const std::string& run, std::string_view name) {
    // A bare run is not a document, because its w:, v: and o: prefixes are declared nowhere. The
    // wrapper element carries the declarations from kNs, and the parser then undoes the escaping,
    // so callers compare plain text.
    auto root = parse_ns(std::string("<x") + kNs + ">" + run + "</x>");
    EXPECT_TRUE(root.has_value());
    if (!root) return {};
    const El* shape = root->find("v:shape");
    // Failures here are recorded with EXPECT and not ASSERT, since ASSERT returns no value and
    // cannot be used in a function that returns a string. The caller gets an empty string and goes
    // on to its own comparison.
    const El* path = shape ? shape->child("v:textpath") : nullptr;
    EXPECT_NE(path, nullptr);
    return path ? std::string(path->attr(name).value_or("")) : std::string();
}

// ---- the text and font rules ----------------------------------------------------------------

struct TextCase {
    // Shown with each failed check, as the loops do not otherwise tell which row they are on.
    const char* name;
    // Given to the watermark as it stands, as the text in one test and as the font name in the
    // other.
    std::string in;
    // In the text test an empty value means that no run may be built. In the font test it is the
    // bare family name, and the test puts the quotes and the size around it.
    std::string want;
};

// The limit counts characters. In the mixed row 70 groups of three make 210 characters: 66 whole
// groups give 198, and the next two characters fill up the 200, so the last group loses only its
// emoji. Surrounding white space counts as text and is kept.
TEST(WatermarkTexts, TextIsCutToItsFirst200Characters) {
    const TextCase cases[] = {
        {"empty", "", ""},
        {"short", "DRAFT", "DRAFT"},
        {"not trimmed", "  DRAFT \t", "  DRAFT \t"},
        {"199", repeat("a", 199), repeat("a", 199)},
        {"exactly 200", repeat("a", 200), repeat("a", 200)},
        {"201", repeat("a", 201), repeat("a", 200)},
        {"250", repeat("x", 250), repeat("x", 200)},
        {"three-byte character at the cut", repeat("a", 199) + kHan + kHan2, repeat("a", 199) + kHan},
        {"200 three-byte characters", repeat(kHan, 200), repeat(kHan, 200)},
        {"four-byte characters past 200", repeat(kEmoji, 230), repeat(kEmoji, 200)},
        {"mixed widths", repeat(kHan + "b" + kEmoji, 70), repeat(kHan + "b" + kEmoji, 66) + kHan + "b"},
    };
    for (const auto& c : cases) {
        Watermark wm;
        wm.text = c.in;
        // The shape number 1 and the default section are only there to satisfy the call; the rows
        // differ in the text alone.
        const auto run = watermark::run(wm, 1, {});
        // No run is the right answer for empty text, so the check compares both ways, and the loop
        // then skips the row that has no markup to look into.
        ASSERT_EQ(run.has_value(), !c.want.empty()) << c.name;
        if (!run) continue;
        const std::string got = textpath_attr(*run, "string");
        EXPECT_EQ(got, c.want) << c.name;
        // A cut inside a multi-byte character would leave a broken sequence, which a length check
        // alone would let through.
        EXPECT_TRUE(base::utf8::valid(got)) << c.name;
        EXPECT_LE(base::utf8::count_chars(got), 200u) << c.name;
    }
}

// Dropping comes before counting: in repeat("f;", 100) + "tail" the hundred semicolons do not use
// up the limit, so all 100 letters stay and "tail" falls off. The blank check also comes after
// dropping, which is why " ; : " ends up as the default family, while " Arial " keeps its spaces.
TEST(WatermarkTexts, FontFamilyDropsQuotesColonsAndSemicolonsKeepingAtMost100) {
    const TextCase cases[] = {
        {"plain", "Calibri Light", "Calibri Light"},
        {"each dropped character", "Ca\"li'b:r;i", "Calibri"},
        {"style injection", "Evil\";mso-hide:all;x:\"", "Evilmso-hideallx"},
        {"empty", "", "Aptos"},
        {"only spaces", "   ", "Aptos"},
        {"only Unicode spaces", kIdeoSpace + " \t", "Aptos"},
        {"all dropped", "\"';:;'\"", "Aptos"},
        {"spaces left after dropping", " ; : ", "Aptos"},
        {"kept as given, not trimmed", " Arial ", " Arial "},
        {"exactly 100", repeat("f", 100), repeat("f", 100)},
        {"101", repeat("f", 101), repeat("f", 100)},
        {"dropped characters do not count", repeat("f;", 100) + "tail", repeat("f", 100)},
        {"100 kept then dropped ones", repeat("f", 100) + ";;;", repeat("f", 100)},
        {"three-byte character at the cut", repeat("f", 99) + kHan + kHan2, repeat("f", 99) + kHan},
        {"four-byte characters", repeat(kEmoji, 120), repeat(kEmoji, 100)},
        {"Han name", "\xE5\xAE\x8B\xE4\xBD\x93", "\xE5\xAE\x8B\xE4\xBD\x93"},
    };
    for (const auto& c : cases) {
        Watermark wm;
        // The text must not be blank, or there would be no run whose font could be examined.
        wm.text = "DRAFT";
        wm.font = c.in;
        const auto run = watermark::run(wm, 1, {});
        ASSERT_TRUE(run) << c.name;
        const std::string style = textpath_attr(*run, "style");
        // The whole style is compared, not just the family, so a declaration slipped in before or
        // after it would fail the test too.
        EXPECT_EQ(style, "font-family:\"" + c.want + "\";font-size:1pt") << c.name;
        EXPECT_TRUE(base::utf8::valid(style)) << c.name;
    }
}

// Blankness is judged on the text after the cut. With 200 spaces before "late" nothing visible is
// left, while with 199 spaces the "x" is the 200th character and still counts. An ideographic
// space is blank like an ASCII one.
TEST(WatermarkTexts, BlankTextShowsNothing) {
    struct Case {
        std::string text;
        bool shows;
    };
    const Case cases[] = {
        {"", false},
        {"    ", false},
        {kIdeoSpace + "\t\n", false},
        {repeat(" ", 200) + "late", false},  // the text after the cut does not count
        {repeat(" ", 199) + "x", true},
        {"DRAFT", true},
    };
    for (const auto& c : cases) {
        Watermark wm;
        wm.text = c.text;
        EXPECT_EQ(watermark::run(wm, 1, {}).has_value(), c.shows) << "'" << c.text << "'";
    }
}

// ---- the run --------------------------------------------------------------------------------

Watermark mark(std::string text, std::string font = "Calibri", Rgb color = {0xC0, 0xC0, 0xC0}, bool diagonal = false,
               bool semi = false) {
    // The defaults describe an opaque, horizontal, grey mark, so a test names only what it varies.
    // Passing {} for the colour does not pick the grey default but a default-constructed Rgb.
    Watermark wm;
    wm.text = std::move(text);
    wm.font = std::move(font);
    wm.color = color;
    wm.diagonal = diagonal;
    wm.semitransparent = semi;
    return wm;
}

// The style attribute of the shape, unescaped.
std::string shape_style(const std::string& run) {
    // Same wrapping as for the text path, but this reads the style of the shape itself, which
    // holds the size, the position and the rotation.
    auto root = parse_ns(std::string("<x") + kNs + ">" + run + "</x>");
    EXPECT_TRUE(root.has_value());
    if (!root) return {};
    const El* shape = root->find("v:shape");
    return shape ? std::string(shape->attr("style").value_or("")) : std::string();
}

// Pins the markup byte for byte. The width is half the page, 612 / 2 = 306. The height fits width
// / (0.55 × characters): 306 / (0.55 × 12) = 46.36, written as 46.4. The colour {10, 20, 255}
// becomes #0A14FF, and the number 7 passed to the call ends the shape id.
TEST(WatermarkRun, HorizontalOnALetterPageInFull) {
    doc::section::SectionProps letter;  // 612 × 792 points
    auto run = watermark::run(mark("CONFIDENTIAL", "Calibri", {10, 20, 255}), 7, letter);
    ASSERT_TRUE(run);
    EXPECT_EQ(*run,
              "<w:r><w:rPr><w:noProof/></w:rPr><w:pict>"
              "<v:shapetype id=\"_x0000_t136\" coordsize=\"21600,21600\" o:spt=\"136\" "
              "path=\"m0,0l21600,0m0,21600l21600,21600e\"><v:path textpathok=\"t\"/>"
              "<v:textpath on=\"t\" fitshape=\"t\"/></v:shapetype>"
              "<v:shape id=\"PowerPlusWaterMarkObject7\" type=\"#_x0000_t136\" "
              "style=\"position:absolute;margin-left:0;margin-top:0;width:306.0pt;height:46.4pt;"
              "z-index:-251654144;mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
              "mso-position-vertical:center;mso-position-vertical-relative:margin\" "
              "o:allowincell=\"f\" fillcolor=\"#0A14FF\" stroked=\"f\">"
              "<v:textpath style=\"font-family:&quot;Calibri&quot;;font-size:1pt\" string=\"CONFIDENTIAL\"/>"
              "</v:shape></w:pict></w:r>");
}

// The expected sizes follow the page and the character count. On a diagonal the width is half the
// page diagonal: sqrt(612² + 792²) = 1000.9, so 500.5, and the height is 500.45 / 6.6 = 75.8.
// Widths stay within 36 to 2000 points and heights within 12 to 400: "X" would be 306 / 0.55 = 556
// high and is held at 400.
TEST(WatermarkRun, SizeRotationAndTransparency) {
    struct Case {
        const char* name;
        Watermark wm;
        // In points. The rows include sizes no real page has, as well as a NaN, which has to end
        // up at the lower width bound of 36 and not be printed into the style.
        float pageW, pageH;
        // Text with one decimal, matched literally, so the rounding and the number format are
        // tested together with the value.
        std::string width, height;
        bool rotated;
    };
    const Case cases[] = {
        {"diagonal letter", mark("CONFIDENTIAL", "", {}, true), 612, 792, "500.5", "75.8", true},
        {"one letter: height at its upper bound", mark("X"), 612, 792, "306.0", "400.0", false},
        {"long text: height at its lower bound", mark(repeat("w", 200)), 612, 792, "306.0", "12.0", false},
        {"250 characters count as 200", mark(repeat("w", 250)), 612, 792, "306.0", "12.0", false},
        {"characters, not bytes", mark(repeat(kHan, 12)), 612, 792, "306.0", "46.4", false},
        {"tiny page", mark("AB"), 10, 10, "36.0", "32.7", false},
        {"huge page", mark("AB"), 90'000, 90'000, "2000.0", "400.0", false},
        {"huge diagonal page", mark(repeat("a", 100), "", {}, true), 4000, 4000, "2000.0", "36.4", true},
        {"page size not a number", mark("AB"), std::nanf(""), 792, "36.0", "32.7", false},
    };
    for (const auto& c : cases) {
        doc::section::SectionProps s;
        s.pageW = c.pageW;
        s.pageH = c.pageH;
        // Twelve Han characters give the same 46.4 as the twelve letters of CONFIDENTIAL. Counting
        // their 36 bytes instead would give 306 / 19.8, about 15.5.
        auto run = watermark::run(c.wm, 1, s);
        ASSERT_TRUE(run) << c.name;
        std::string style = shape_style(*run);
        EXPECT_NE(style.find(";width:" + c.width + "pt;height:" + c.height + "pt;"), std::string::npos)
            << c.name << ": " << style;
        // Comparing the result of the search with the flag tests both directions: a diagonal mark
        // has the rotation right after the height, and a horizontal one must not have it there.
        EXPECT_EQ(style.find("pt;rotation:315;z-index:") != std::string::npos, c.rotated) << c.name << ": " << style;
        // None of the rows is semitransparent, so a fill element would be wrong in each of them.
        EXPECT_EQ(run->find("<v:fill"), std::string::npos) << c.name;
    }
    // Transparency is a child element of the shape, not a part of its style, and it has to stand
    // before the text path.
    auto semi = watermark::run(mark("DRAFT", "Arial", {}, false, true), 3, {});
    ASSERT_TRUE(semi);
    EXPECT_NE(semi->find("stroked=\"f\"><v:fill opacity=\".5\"/><v:textpath "), std::string::npos) << *semi;
}

// The same run is checked twice, first as raw text for the exact escapes and then parsed to see
// that the original text comes out again. Either check alone could miss an error that the other
// one shows.
TEST(WatermarkRun, TextAndFontCannotBreakTheMarkup) {
    Watermark wm = mark("a<b & \"c\" 'd'>\te\nf", "Evil\";mso-hide:all;x:\"<&>");
    auto run = watermark::run(wm, 1, {});
    ASSERT_TRUE(run);
    // Tab and line feed have to be written as character references. An XML parser turns a literal
    // tab or line feed in an attribute into a space, so the text would not read back as it was.
    EXPECT_NE(run->find("string=\"a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;&#9;e&#10;f\""), std::string::npos)
        << *run;
    auto root = parse_ns(std::string("<x") + kNs + ">" + *run + "</x>");
    ASSERT_TRUE(root.has_value()) << *run;
    const El* path = root->find("v:shape") ? root->find("v:shape")->child("v:textpath") : nullptr;
    ASSERT_NE(path, nullptr);
    // This text is far below the limit and has nothing XML forbids, so it must come back
    // unchanged.
    EXPECT_EQ(path->attr("string").value_or(""), wm.text);
    // One declaration for the family and one for the size, nothing smuggled in between.
    EXPECT_EQ(path->attr("style").value_or(""), "font-family:\"Evilmso-hideallx<&>\";font-size:1pt");
    // Characters XML cannot hold are left out rather than written into a file no reader opens.
    auto odd = watermark::run(mark("a\x01"
                                   "b\xEF\xBF\xBE"
                                   "c",
                                   "F\x02ont"),
                              1, {});
    // The literal above is split because a hex escape takes in all the hex digits that follow it:
    // "\x01b" would be read as one character. The bytes EF BF BE are U+FFFE, which XML does not
    // allow, just like the control characters 1 and 2.
    ASSERT_TRUE(odd);
    auto odd_root = parse_ns(std::string("<x") + kNs + ">" + *odd + "</x>");
    ASSERT_TRUE(odd_root.has_value()) << *odd;
    const El* odd_path = odd_root->find("v:shape") ? odd_root->find("v:shape")->child("v:textpath") : nullptr;
    ASSERT_NE(odd_path, nullptr);
    EXPECT_EQ(odd_path->attr("string").value_or(""), "abc");
    EXPECT_EQ(odd_path->attr("style").value_or(""), "font-family:\"Font\";font-size:1pt");
}

// ---- in the package -------------------------------------------------------------------------

std::size_t count_of(const std::string& hay, const std::string& needle) {
    // Moving on by one character also counts overlapping matches. The match is plain text, so a
    // needle for an id should include the closing quote; without it, Object1 would be found in
    // Object10 as well.
    std::size_t n = 0;
    for (auto at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

// The document sets only a first-page header, which leaves the default slot empty. The writer has
// to fill that slot with a header of its own, and the shape numbers then follow the order of the
// header parts, 1 in the generated one and 2 in the document's.
TEST(WatermarkPackage, EveryHeaderCarriesItNumberedInOrderAndNoFooterDoes) {
    Document d;
    std::uint32_t first = d.add_part(doc::PartKind::header, {text_block("First page")});
    std::uint32_t foot = d.add_part(doc::PartKind::footer, {text_block("Foot")});
    // Turns on the separate first page, to which the first-page header set below belongs.
    d.lastSection.titlePage = true;
    d.lastSection.headers.first = first;
    d.lastSection.footers.default_ = foot;
    d.settings.watermark = mark("DRAFT");
    auto parts = parts_of(d);
    // The default header is generated to carry the watermark and comes first; the document's
    // own first-page header is the second.
    ASSERT_TRUE(parts.contains("word/header1.xml"));
    ASSERT_TRUE(parts.contains("word/header2.xml"));
    EXPECT_FALSE(parts.contains("word/header3.xml"));
    const std::string& generated = parts["word/header1.xml"];
    // The generated header needs a paragraph of its own, and the run stands directly at its start.
    EXPECT_EQ(count_of(generated, "<w:p><w:r><w:rPr><w:noProof/></w:rPr><w:pict>"), 1u) << generated;
    EXPECT_EQ(count_of(generated, "id=\"PowerPlusWaterMarkObject1\""), 1u);
    EXPECT_EQ(count_of(parts["word/header2.xml"], "id=\"PowerPlusWaterMarkObject2\""), 1u);
    // The document's own header must keep its content next to the added run.
    EXPECT_NE(parts["word/header2.xml"].find(">First page<"), std::string::npos);
    EXPECT_EQ(parts["word/footer1.xml"].find("v:shape"), std::string::npos);
    const std::string& m = parts["word/document.xml"];
    EXPECT_NE(m.find("<w:headerReference w:type=\"default\""), std::string::npos);
    EXPECT_NE(m.find("<w:headerReference w:type=\"first\""), std::string::npos);

    // Both headers hold the same watermark; it reads back once.
    auto bytes = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(bytes);
    auto back = read::read(*bytes);
    ASSERT_TRUE(back && back->settings.watermark);
    EXPECT_EQ(*back->settings.watermark, *d.settings.watermark);
}

// The watermark goes into the paragraph that is already there. A paragraph of its own would push
// the header's text down by a line.
TEST(WatermarkPackage, RunOpensTheFirstParagraphOfAnExistingHeader) {
    Document d;
    std::uint32_t head = d.add_part(doc::PartKind::header, {text_block(("Head")), text_block(("Two"))});
    d.lastSection.headers.default_ = head;
    d.settings.watermark = mark("DRAFT");
    auto parts = parts_of(d);
    const std::string& h = parts["word/header1.xml"];
    // There are two paragraphs in the header, but only one run may be added for the whole part.
    EXPECT_EQ(count_of(h, "PowerPlusWaterMarkObject"), 1u);
    auto shape = h.find("PowerPlusWaterMarkObject");
    auto head_text = h.find(">Head<");
    // Searches again from one character after the first match to reach the second paragraph. The
    // closing bracket in the needle keeps it from matching w:pPr or w:pict.
    auto second_para = h.find("<w:p>", h.find("<w:p>") + 1);
    ASSERT_NE(head_text, std::string::npos);
    // The two comparisons together place the run: it stands before "Head", and "Head" stands
    // before the second paragraph, so both are in the first.
    EXPECT_LT(shape, head_text);
    EXPECT_LT(head_text, second_para);
}

// The generated header fills only the slots that neither the section nor an earlier one fills:
// a later section without headers inherits them and writes no reference of its own.
TEST(WatermarkPackage, GeneratedHeaderFillsOnlySlotsNoEarlierSectionFilled) {
    // Cuts out each section's properties, from the opening tag up to its closing tag, in document
    // order.
    auto sections = [](const std::string& m) {
        std::vector<std::string> out;
        for (std::size_t at = m.find("<w:sectPr>"); at != std::string::npos; at = m.find("<w:sectPr>", at + 1))
            out.push_back(m.substr(at, m.find("</w:sectPr>", at) - at));
        return out;
    };
    struct Case {
        const char* name;
        // These two switches decide which slots are in use: the first-page one needs a title page,
        // the even one needs even and odd headers. The default slot is in use in all rows.
        bool title_page, even_odd;
        // The reference types expected in the first section, in the order they are written.
        std::vector<std::string> first_refs;
    };
    const Case cases[] = {
        {"default slot only", false, false, {"default"}},
        {"title page", true, false, {"default", "first"}},
        {"title page and even pages", true, true, {"default", "first", "even"}},
    };
    for (const Case& c : cases) {
        Document d;
        doc::para::Paragraph one = doc::para::Paragraph::with_text("one", {});
        // A paragraph that carries section properties ends that section. The body therefore has
        // two sections: "one" closes the first, and "two" belongs to lastSection.
        one.section = doc::section::SectionProps{};
        one.section->titlePage = c.title_page;
        d.body = {doc::para_block(one), text_block("two")};
        // The second section also asks for a title page, so its missing references show
        // inheritance and not merely that it has no use for the slot.
        d.lastSection.titlePage = c.title_page;
        d.settings.evenOddHeaders = c.even_odd;
        d.settings.watermark = mark("DRAFT");
        auto parts = parts_of(d);
        const auto secs = sections(parts["word/document.xml"]);
        ASSERT_EQ(secs.size(), 2u) << c.name;
        std::vector<std::string> types;
        for (std::size_t at = secs[0].find("<w:headerReference w:type=\""); at != std::string::npos;
             at = secs[0].find("<w:headerReference w:type=\"", at + 1)) {
            const std::size_t from = at + std::string_view("<w:headerReference w:type=\"").size();
            types.push_back(secs[0].substr(from, secs[0].find('"', from) - from));
        }
        EXPECT_EQ(types, c.first_refs) << c.name << ": " << secs[0];
        // The number of references to rId1 equals the number of filled slots, so they all share
        // one part. With a title page and even pages that makes three references to a single
        // header.
        EXPECT_EQ(count_of(secs[0], "r:id=\"rId1\""), c.first_refs.size()) << c.name << ": one generated header";
        EXPECT_EQ(secs[1].find("w:headerReference"), std::string::npos) << c.name << ": " << secs[1];
        EXPECT_TRUE(parts.contains("word/header1.xml")) << c.name;
        EXPECT_FALSE(parts.contains("word/header2.xml")) << c.name;
    }
}

// Three spaces show nothing, so no header may be generated just to hold them. The second half adds
// a real header to the same document: that one is written as usual, but without a shape.
TEST(WatermarkPackage, BlankWatermarkWritesNoRunAndNoHeader) {
    Document d;
    d.settings.watermark = mark("   ");
    auto parts = parts_of(d);
    EXPECT_FALSE(parts.contains("word/header1.xml"));

    std::uint32_t head = d.add_part(doc::PartKind::header, {text_block(("Head"))});
    d.lastSection.headers.default_ = head;
    parts = parts_of(d);
    ASSERT_TRUE(parts.contains("word/header1.xml"));
    EXPECT_EQ(parts["word/header1.xml"].find("v:shape"), std::string::npos);
}

// ---- round trips ----------------------------------------------------------------------------

std::optional<Watermark> watermark_after_round_trip(const Document& d) {
    auto bytes = write::write_as(d, Flavor::Document);
    EXPECT_TRUE(bytes.has_value());
    if (!bytes) return std::nullopt;
    auto back = read::read(*bytes);
    EXPECT_TRUE(back.has_value());
    if (!back) return std::nullopt;
    return back->settings.watermark;
}

// What comes back is what was written, after the limits and the font rules. Hence some rows expect
// another value than they set: 250 characters return as 200, a font of 130 as 100, and an empty
// font as the default family that was put in its place.
TEST(WatermarkRoundTrip, ReadBackAsWritten) {
    struct Case {
        const char* name;
        Watermark wm;
        Watermark want;
    };
    const Case cases[] = {
        {"plain", mark("DRAFT", "Arial"), mark("DRAFT", "Arial")},
        {"diagonal, coloured, semitransparent", mark("SECRET", "Times New Roman", {10, 20, 255}, true, true),
         mark("SECRET", "Times New Roman", {10, 20, 255}, true, true)},
        {"markup characters and white space", mark("a<b & \"c\" 'd'>\tx", "Courier New"),
         mark("a<b & \"c\" 'd'>\tx", "Courier New")},
        {"Han text and font", mark(kHan + kHan2, "\xE5\xAE\x8B\xE4\xBD\x93", {255, 0, 0}, true),
         mark(kHan + kHan2, "\xE5\xAE\x8B\xE4\xBD\x93", {255, 0, 0}, true)},
        {"long text cut", mark(repeat("z", 250), "Arial"), mark(repeat("z", 200), "Arial")},
        {"empty font", mark("DRAFT", ""), mark("DRAFT", "Aptos")},
        {"font with dropped characters", mark("DRAFT", "Fo\"o;:'x"), mark("DRAFT", "Foox")},
        {"long font cut", mark("DRAFT", repeat("f", 130)), mark("DRAFT", repeat("f", 100))},
    };
    for (const auto& c : cases) {
        Document d;
        d.body = {text_block(("Body"))};
        // The document is new and was not read from a file, so the run is built from these values
        // and there is no kept markup to fall back on.
        d.settings.watermark = c.wm;
        auto back = watermark_after_round_trip(d);
        ASSERT_TRUE(back) << c.name;
        // The text comes back as the watermark's own.
        EXPECT_EQ(*back, c.want) << c.name << ": text '" << back->text << "' font '" << back->font << "'";
    }
}

// The fixture's watermark was not built by this writer, so this tests that the reader and the
// writer agree on markup other than their own.
TEST(WatermarkRoundTrip, RealFileKeepsItsWatermark) {
    auto first = read::read(read_fixture("docx/watermark_chinese.docx"));
    ASSERT_TRUE(first && first->settings.watermark);
    auto back = watermark_after_round_trip(*first);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *first->settings.watermark);
    // Read back again after a second save: nothing drifts.
    Document again = *first;
    again.settings.watermark = back;
    // Setting the value that was read back must lead to the same value again, otherwise each save
    // would move it a little further away.
    EXPECT_EQ(watermark_after_round_trip(again), back);
}

// ---- the watermark of a read document --------------------------------------------------------

// The header parts of a saved package that draw a watermark, by part name.
std::map<std::string, std::string> watermark_headers(const std::string& package) {
    // The result holds copies of the part data, so it can still be used after the opened package
    // is gone.
    std::map<std::string, std::string> out;
    auto opened = Package::open(package);
    EXPECT_TRUE(opened.has_value());
    if (!opened) return out;
    for (const auto& [name, data] : opened->parts)
        if (name.starts_with("word/header") && data.find("PowerPlusWaterMarkObject") != std::string::npos)
            out[name] = data;
    return out;
}

// Real files hold the watermark in one header of several (the others are first-page or even-page
// headers without it): saving keeps it in that header only, as the file had it (its shape id, the
// text-box drawing given to programs without VML). Written into every
// header, it would show on the first page of Strict01.docx, which has none.
TEST(WatermarkKept, OnlyTheHeaderThatHeldItCarriesItAsItWas) {
    struct Case {
        const char* file;
        // The id the shape has in the source file. Finding it again shows that the markup was
        // carried over, since a newly built shape gets a small running number instead.
        const char* shape_id;
        std::vector<const char*> kept;  // markup the header keeps
    };
    const Case cases[] = {
        {"Strict01.docx",
         "PowerPlusWaterMarkObject357476642",
         {"<w:txbxContent>", "<wps:wsp>", ">CONFIDENTIAL</w:t>", "<mc:Fallback>", "v:formulas"}},
        {"watermark_chinese.docx", "PowerPlusWaterMarkObject79365401", {"v:formulas", "<o:lock", "<w10:wrap"}},
    };
    for (const Case& c : cases) {
        auto first = read::read(read_fixture(std::string("docx/") + c.file));
        ASSERT_TRUE(first && first->settings.watermark) << c.file;
        auto saved = write::write_as(*first, Flavor::Document);
        ASSERT_TRUE(saved) << c.file;
        auto held = watermark_headers(*saved);
        ASSERT_EQ(held.size(), 1u) << c.file;
        const std::string& header = held.begin()->second;
        // The quotes around the id make this an exact match, and the count of one rules out that a
        // rebuilt copy was put beside the kept one.
        EXPECT_EQ(count_of(header, std::string("id=\"") + c.shape_id + "\""), 1u) << c.file;
        for (const char* k : c.kept) EXPECT_NE(header.find(k), std::string::npos) << c.file << ": " << k;
        EXPECT_EQ(header.find("<wp:wsp"), std::string::npos) << c.file << ": a Strict name in a transitional part";

        // Read and saved again: the same watermark, still in one header only.
        auto back = read::read(*saved);
        ASSERT_TRUE(back && back->settings.watermark) << c.file;
        // Only the watermark's values are compared here; the markup itself is compared after the
        // second save.
        EXPECT_EQ(*back->settings.watermark, *first->settings.watermark) << c.file;
        auto again = write::write_as(*back, Flavor::Document);
        ASSERT_TRUE(again) << c.file;
        // The same markup (an extension whose unknown content the first save left out is written
        // empty the second time: the same element).
        auto again_held = watermark_headers(*again);
        ASSERT_EQ(again_held.size(), 1u) << c.file;
        EXPECT_EQ(again_held.begin()->first, held.begin()->first) << c.file;
        // Parsed trees are compared instead of bytes, so a difference in spelling that means the
        // same in XML does not fail the test.
        auto first_tree = xml::parse_ns(header), again_tree = xml::parse_ns(again_held.begin()->second);
        ASSERT_TRUE(first_tree && again_tree) << c.file;
        EXPECT_EQ(*again_tree, *first_tree) << c.file;
        expect_package_accepted(*back, *again, std::string("kept watermark ") + c.file);
    }
}

// Once the watermark is changed or removed, the kept runs no longer say what it is: a changed
// watermark is built again for every header, a removed one is written nowhere.
TEST(WatermarkKept, AChangedOrRemovedWatermarkIsNotTakenFromTheFile) {
    auto first = read::read(read_fixture("docx/watermark_chinese.docx"));
    ASSERT_TRUE(first && first->settings.watermark);
    Document changed = *first;
    changed.settings.watermark->text = "DRAFT";
    auto saved = write::write_as(changed, Flavor::Document);
    ASSERT_TRUE(saved);
    auto held = watermark_headers(*saved);
    EXPECT_EQ(held.size(), 3u);
    for (const auto& [name, header] : held) {
        EXPECT_NE(header.find("string=\"DRAFT\""), std::string::npos) << name;
        EXPECT_EQ(header.find("PowerPlusWaterMarkObject79365401"), std::string::npos) << name;
    }
    Document removed = *first;
    // Without a watermark in the settings the kept markup must not bring it back, although the
    // document was read from a file that has one.
    removed.settings.watermark.reset();
    saved = write::write_as(removed, Flavor::Document);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(watermark_headers(*saved).empty());
}

// A read document whose watermark is kept still fills an empty header slot with the watermark
// header, as a new one does; the package stays well formed.
TEST(WatermarkKept, AnEmptySlotTakesTheWatermarkHeader) {
    auto first = read::read(read_fixture("docx/watermark_chinese.docx"));
    ASSERT_TRUE(first && first->settings.watermark);
    Document d = *first;
    // A title page without a first-page header makes the empty slot this test needs.
    d.lastSection.titlePage = true;
    d.lastSection.headers.first.reset();
    auto saved = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(saved);
    auto parts = parts_of(d);
    const std::string& m = parts["word/document.xml"];
    // The last section properties in the text belong to lastSection, the one changed above. The
    // needle leaves the bracket open, so the tag may have attributes.
    const std::string last = m.substr(m.rfind("<w:sectPr"));
    EXPECT_NE(last.find("<w:headerReference w:type=\"first\""), std::string::npos) << last;
    // The first-page slot has a reference, yet there is still one header with a watermark. The new
    // reference thus adds no second watermark header to the package.
    EXPECT_EQ(watermark_headers(*saved).size(), 1u) << "the kept watermark stays in its own header";
    expect_package_accepted(d, *saved, "kept watermark, empty first slot");
}

// The kept record is checked before use: a damaged one is ignored rather than written.
TEST(WatermarkKept, DamagedRecordsAreIgnored) {
    Watermark wm = mark("DRAFT", "Arial");
    const std::string run = "<w:r><w:t>x</w:t></w:r>";
    const std::string good = kept_watermark::record(wm, {{3, run}});
    struct Case {
        const char* name;
        std::string record;
        bool used;
    };
    const Case cases[] = {
        {"as written", good, true},
        {"another watermark's", kept_watermark::record(mark("SECRET", "Arial"), {{3, run}}), false},
        {"length beyond the end", kept_watermark::summary(wm) + "\n3 999\n" + run, false},
        {"no length", kept_watermark::summary(wm) + "\n3\n" + run, false},
        {"no parts", kept_watermark::summary(wm) + "\n", false},
        {"no line feed", kept_watermark::summary(wm), false},
    };
    for (const Case& c : cases) {
        Document d;
        d.settings.watermark = wm;
        // The record travels in the passthrough data under its own key, as bytes, which is where
        // runs_for looks for it.
        d.passthrough[std::string(kept_watermark::kKey)] =
            doc::Bytes(std::vector<std::uint8_t>(c.record.begin(), c.record.end()));
        auto runs = kept_watermark::runs_for(d);
        EXPECT_EQ(runs.has_value(), c.used) << c.name;
        // The content is compared only for the row that should be used. An unexpected result in
        // another row has already failed the check above.
        if (runs && c.used) {
            EXPECT_EQ(*runs, (kept_watermark::Runs{{3, run}})) << c.name;
        }
    }
}

TEST(WatermarkPeers, OtherProgramsAcceptTheWatermarkHeaders) {
    auto first = read::read(read_fixture("docx/watermark_chinese.docx"));
    ASSERT_TRUE(first);
    // Both values differ from the file's, so the runs are built anew and not taken from the kept
    // markup. They hold the characters most likely to break XML or the style.
    first->settings.watermark->font = "Evil\";x:\"<&>";
    first->settings.watermark->text = "<&>\"'\t";
    auto bytes = write::write_as(*first, Flavor::Document);
    ASSERT_TRUE(bytes);
    std::string path = temp_file(*bytes, ".docx");
    expect_package_accepted(*first, *bytes, "watermark");
    // The check with python-docx runs only where that package is installed. The path is passed as
    // a quoted argument, and the script reads the default header of the first section and prints
    // whether the shape's name is in it.
    if (tool_present(python_has("docx"), "python3-docx")) {
        auto [rc, out] =
            run("/usr/bin/python3 -c 'import docx,sys\nh = docx.Document(sys.argv[1]).sections[0].header\n"
                "print(\"PowerPlusWaterMarkObject\" in h._element.xml)' '" +
                path + "'");
        EXPECT_EQ(rc, 0) << out;
        EXPECT_EQ(out, "True\n");
    }
}

}  // namespace
}  // namespace quirewell::docx::testing
