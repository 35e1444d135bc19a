// Border lines, border sets, cell margins, shading and the start tag of tracked changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "docx/write/props.hpp"
#include "helpers.hpp"

namespace quirewell::docx::testing {
namespace {

using doc::props::Border;
using doc::props::Borders;
using doc::props::BorderStyle;
using doc::props::Rgb;
namespace wp = write::props;

// A fresh writer for each call keeps rows from leaking into each other. The element name is fixed,
// so the expected strings differ only in their attributes.
std::string border_xml(const Border& b) {
    W w;
    wp::border_el(w, "w:top", b);
    return w.take();
}

TEST(WritePropsBorder, LineAttributesInOrderWithLimits) {
    struct Case {
        Border border;
        std::string xml;
    };
    // Widths are written in eighths of a point: 0.5 gives 4, while 20 would give 160 and stops at
    // 96. A positive width never falls below 1, so 0.1 (0.8 eighths) and 0.0625 (exactly half an
    // eighth) both give 1. Negative and NaN widths give 0. Spacing is in whole points from 0 to
    // 31, with halves going up: 4.5 becomes 5, 40 becomes 31, and NaN becomes 0. A missing colour
    // is written as auto, and even a border of style none keeps all four attributes.
    const Case cases[] = {
        {{BorderStyle::single, 0.5f, Rgb{0x1F, 0x4E, 0x79}, 0},
         R"(<w:top w:val="single" w:sz="4" w:space="0" w:color="1F4E79"/>)"},
        {{BorderStyle::double_, 20, std::nullopt, 4.5f},
         R"(<w:top w:val="double" w:sz="96" w:space="5" w:color="auto"/>)"},
        {{BorderStyle::none, -3, Rgb{10, 200, 0}, 40},
         R"(<w:top w:val="nil" w:sz="0" w:space="31" w:color="0AC800"/>)"},
        {{BorderStyle::dotted, 0.1f, std::nullopt, -2},
         R"(<w:top w:val="dotted" w:sz="1" w:space="0" w:color="auto"/>)"},
        {{BorderStyle::dashed, kNaN, std::nullopt, kNaN},
         R"(<w:top w:val="dashed" w:sz="0" w:space="0" w:color="auto"/>)"},
        {{BorderStyle::thick, kInf, std::nullopt, kInf},
         R"(<w:top w:val="thick" w:sz="96" w:space="31" w:color="auto"/>)"},
        {{BorderStyle::triple, 0.75f, std::nullopt, 0.5f},
         R"(<w:top w:val="triple" w:sz="6" w:space="1" w:color="auto"/>)"},
        {{BorderStyle::dotDash, 1.5f, std::nullopt, 0},
         R"(<w:top w:val="dotDash" w:sz="12" w:space="0" w:color="auto"/>)"},
        {{BorderStyle::wave, 0.0625f, std::nullopt, 0}, R"(<w:top w:val="wave" w:sz="1" w:space="0" w:color="auto"/>)"},
        // A hairline thinner than half an eighth of a point is still a line.
        {{BorderStyle::single, 0.05f, std::nullopt, 0},
         R"(<w:top w:val="single" w:sz="1" w:space="0" w:color="auto"/>)"},
        // The file's own keyword while the style still matches it; a changed style wins.
        {{BorderStyle::single, 0.75f, std::nullopt, 0, "outset"},
         R"(<w:top w:val="outset" w:sz="6" w:space="0" w:color="auto"/>)"},
        {{BorderStyle::dashed, 0.75f, std::nullopt, 0, "dashSmallGap"},
         R"(<w:top w:val="dashSmallGap" w:sz="6" w:space="0" w:color="auto"/>)"},
        {{BorderStyle::double_, 0.75f, std::nullopt, 0, "outset"},
         R"(<w:top w:val="double" w:sz="6" w:space="0" w:color="auto"/>)"},
    };
    // A failed EXPECT_EQ does not stop the loop, so one run reports every row that differs.
    for (const auto& c : cases) EXPECT_EQ(border_xml(c.border), c.xml);
}

TEST(WritePropsBorder, SetsWriteTheirSidesByCaller) {
    Border b{BorderStyle::single, 0.5f, std::nullopt, 0};
    auto side = [](std::string_view name) {
        return "<" + std::string(name) + R"( w:val="single" w:sz="4" w:space="0" w:color="auto"/>)";
    };
    // All six lines are set, so an element absent from the output was left out by the writer and
    // not by the input.
    Borders all{b, b, b, b, b, b};
    // The optional name decides the fate of both inside lines. With "w:between" one inside line is
    // written under that name, with "w:insideH" the vertical one follows as w:insideV, and with
    // nullopt neither appears.
    auto write = [&](const Borders& set, std::optional<std::string_view> between, const Attrs& attrs,
                     std::string_view name) {
        W w;
        wp::borders(w, name, set, between, attrs);
        return w.take();
    };
    // Paragraph set: `between` under its own name, never the inside vertical line.
    EXPECT_EQ(write(all, "w:between", {}, "w:pBdr"), "<w:pBdr>" + side("w:top") + side("w:left") + side("w:bottom") +
                                                         side("w:right") + side("w:between") + "</w:pBdr>");
    // Table and cell sets: inside lines both ways.
    EXPECT_EQ(write(all, "w:insideH", {}, "w:tcBorders"), "<w:tcBorders>" + side("w:top") + side("w:left") +
                                                              side("w:bottom") + side("w:right") + side("w:insideH") +
                                                              side("w:insideV") + "</w:tcBorders>");
    // Only the inside vertical line present in a table set.
    Borders v_only;
    // The horizontal name is passed but that line is unset, so w:insideV must not depend on its
    // partner being present.
    v_only.inside_v = b;
    EXPECT_EQ(write(v_only, "w:insideH", {}, "w:tblBorders"), "<w:tblBorders>" + side("w:insideV") + "</w:tblBorders>");
    // Page set: start-tag attributes, neither inside line.
    EXPECT_EQ(write(all, std::nullopt, {{"w:offsetFrom", "text"}}, "w:pgBorders"),
              R"(<w:pgBorders w:offsetFrom="text">)" + side("w:top") + side("w:left") + side("w:bottom") +
                  side("w:right") + "</w:pgBorders>");
    // No side: the tags alone.
    EXPECT_EQ(write(Borders{}, "w:between", {}, "w:pBdr"), "<w:pBdr></w:pBdr>");
    // Sides keep schema order whatever is missing.
    Borders some;
    // Left and bottom stay unset and must vanish altogether, not turn into empty or nil elements.
    some.right = b;
    some.top = b;
    EXPECT_EQ(write(some, "w:between", {}, "w:pBdr"), "<w:pBdr>" + side("w:top") + side("w:right") + "</w:pBdr>");
}

TEST(WritePropsBorder, MarginsAlwaysFourSidesInTwips) {
    W w;
    // The values run top, left, bottom, right, at 20 twips to the point. 5.4 gives 108, and 2000
    // would give 40000 but is capped at 31680. Negative and NaN margins become 0.
    wp::margins(w, "w:tcMar", -3, 5.4f, 2000, kNaN);
    EXPECT_EQ(w.take(), R"(<w:tcMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>)"
                        R"(<w:bottom w:w="31680" w:type="dxa"/><w:right w:w="0" w:type="dxa"/></w:tcMar>)");
    W a;
    // The array overload takes the same side order. A zero margin is still written out, not
    // skipped.
    wp::margins(a, "w:tblCellMar", std::array<float, 4>{0, 5.4f, 0, 5.4f});
    EXPECT_EQ(a.take(), R"(<w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>)"
                        R"(<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar>)");
}

TEST(WritePropsBorder, ShadingAndChangeStartTag) {
    W w;
    wp::shd(w, Rgb{255, 255, 0});
    // Each channel takes two uppercase hex digits, so 1 must become 01 or the fill would lose its
    // six-digit form.
    wp::shd(w, Rgb{1, 2, 0x0A});
    EXPECT_EQ(w.take(), R"(<w:shd w:val="clear" w:color="auto" w:fill="FFFF00"/>)"
                        R"(<w:shd w:val="clear" w:color="auto" w:fill="01020A"/>)");
    W c;
    // Only the start tag is written, which leaves the caller to add the content and the end tag.
    // An empty attribute list leaves no stray space before the bracket.
    wp::open_change(c, "w:rPrChange", {});
    // Attributes keep the order given, and the ampersand in the author must be escaped for the XML
    // to stay well formed.
    wp::open_change(c, "w:pPrChange", {{"w:id", "3"}, {"w:author", "A & B"}, {"w:date", "2024-01-02T03:04:05Z"}});
    EXPECT_EQ(c.take(), R"(<w:rPrChange><w:pPrChange w:id="3" w:author="A &amp; B" w:date="2024-01-02T03:04:05Z">)");
}

TEST(WritePropsBorder, TwipsRoundHalfAwayFromZeroWithinLimits) {
    EXPECT_EQ(wp::twips(36), 720);
    // 0.025 points is half a twip, the tie case, and it moves away from zero on both sides.
    EXPECT_EQ(wp::twips(0.025f), 1);
    EXPECT_EQ(wp::twips(-0.025f), -1);
    // 36.03 points is 720.6 twips, so plain truncation would give 720 and fail here.
    EXPECT_EQ(wp::twips(36.03f), 721);
    EXPECT_EQ(wp::twips(20000), 288000);
    // Unlike margins, the bare conversion keeps the sign, and its limit of 288000 applies in both
    // directions.
    EXPECT_EQ(wp::twips(-kInf), -288000);
    // NaN passes through ordinary comparisons unclamped, and converting it to an integer is
    // undefined, so it needs its own path to 0.
    EXPECT_EQ(wp::twips(kNaN), 0);
}

}  // namespace
}  // namespace quirewell::docx::testing
