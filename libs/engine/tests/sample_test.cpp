/*
 * Builds the sample handbook and the letter, report and resume templates, then compares them with
 * exact expected contents, so an edit to a sample's wording, block order or formatting has to be
 * matched here. Blocks are addressed by fixed position, and the body sizes are asserted before
 * paragraphs are read by index. The two handbook tests each build their own copy, so changing the
 * document in one does not reach the other.
 */
#include <gtest/gtest.h>

#include <string>

#include "doc/model/block.hpp"
#include "engine/sample.hpp"

// The letter of a given day and its date line, which the letter of today cannot show.
namespace quirewell::engine::sample::detail {
// Declared by hand rather than through a header: if the parameter types differ from the
// definitions, the test program does not link.
doc::Document letter_at(int64_t seconds);
std::string long_date(int64_t seconds);
}  // namespace quirewell::engine::sample::detail

using namespace quirewell;
using namespace quirewell::engine;

namespace {

// Block i must be a paragraph: the expectation records a failure but does not stop, and the
// pointer is dereferenced next. The result refers into d, so d has to outlive it.
const doc::para::Paragraph& para(const doc::Document& d, uint32_t i) {
    const auto* p = d.para(doc::StoryRef::Body(), doc::Path{i});
    EXPECT_NE(p, nullptr) << i;
    return *p;
}

// A paragraph that names no style reads as an empty string.
std::string style_of(const doc::Document& d, uint32_t i) { return para(d, i).props->style.value_or(""); }

TEST(SampleDocuments, HandbookStructure) {
    doc::Document d = sample::sample_document();
    // An assertion, not an expectation, because the indices below reach up to 21 and must not be
    // used on a shorter body.
    ASSERT_EQ(d.body.size(), 22u);
    EXPECT_TRUE(d.body.back()->is_para());
    EXPECT_TRUE(d.body[13]->is_table());
    EXPECT_EQ(d.core.title, "The Open Studio Handbook");
    EXPECT_EQ(d.core.creator, "Velmarrow Dore");
    EXPECT_EQ(style_of(d, 0), "Title");
    EXPECT_EQ(style_of(d, 5), "Quote");
    EXPECT_EQ(para(d, 5).props->spaceBefore, 12.0f);
    EXPECT_EQ(para(d, 2).runs.size(), 5u);
    EXPECT_EQ(para(d, 2).runs[4].len, 260u);
    // Cuts the last 260 bytes, the length of run 4, so the text must split exactly before the
    // space that opens this phrase.
    EXPECT_TRUE(para(d, 2)
                    .text.substr(para(d, 2).text.size() - 260)
                    .starts_with(" regulars claim the back room, and somebody always brings bread."));
    EXPECT_EQ(para(d, 4).text.size(), 277u);
    EXPECT_EQ(para(d, 20).runs.size(), 3u);
    EXPECT_EQ(para(d, 20).runs[2].len, 212u);
    EXPECT_EQ(para(d, 20).runs[1].props->color, doc::props::TextColor::of(doc::props::Rgb{21, 96, 130}));
    EXPECT_EQ(para(d, 21).runs[1].props->style, "Hyperlink");
    EXPECT_TRUE(para(d, 21).runs[1].props->link.has_value());
    for (uint32_t i : {7u, 8u, 9u, 10u}) {
        EXPECT_EQ(style_of(d, i), "ListParagraph");
        EXPECT_EQ(para(d, i).props->numbering, (doc::props::NumRef{1, 0})) << i;
        EXPECT_EQ(para(d, i).runs[0].props->bold, true);
    }
    for (uint32_t i : {15u, 16u, 17u, 18u}) EXPECT_EQ(para(d, i).props->numbering, (doc::props::NumRef{2, 0})) << i;
    ASSERT_EQ(d.numbering.abstracts.size(), 2u);
    EXPECT_EQ(d.numbering.abstracts[0].id, 0u);
    EXPECT_EQ(d.numbering.abstracts[0].levels[2].text, "\u25AA");
    EXPECT_EQ(d.numbering.abstracts[0].levels[3].chr.font, "Arial");
    EXPECT_EQ(d.numbering.abstracts[1].levels[4].text, "%5.");
    EXPECT_EQ(d.numbering.abstracts[1].levels[4].indent, 180.0f);
    EXPECT_EQ(d.numbering.abstracts[1].levels[1].format, doc::NumFormat{doc::NumFormat::lowerLetter});
    // Both lists repeat three markers over nine levels: level 4 takes entry 4 % 3 = 1, the hollow
    // bullet or the lower-case letter.
    const char* bullets[] = {"\u2022", "\u25CB", "\u25AA"};
    const doc::NumFormat::Value numbers[] = {doc::NumFormat::decimal, doc::NumFormat::lowerLetter,
                                             doc::NumFormat::lowerRoman};
    for (std::size_t a = 0; a < 2; ++a) {
        ASSERT_EQ(d.numbering.abstracts[a].levels.size(), 9u);
        for (std::size_t l = 0; l < 9; ++l) {
            SCOPED_TRACE(::testing::Message() << "list " << a << " level " << l);
            const doc::numbering::Level& lv = d.numbering.abstracts[a].levels[l];
            EXPECT_EQ(lv.start, 1u);
            EXPECT_EQ(lv.align, doc::props::Align::left);
            // Each level steps in by 36: level 0 stands at 36, level 4 at 180 and level 8 at 324.
            EXPECT_EQ(lv.indent, 36.0f * static_cast<float>(l + 1));
            EXPECT_EQ(lv.hanging, 18.0f);
            EXPECT_EQ(lv.suffix, doc::numbering::LevelSuffix::tab);
            EXPECT_TRUE(lv.restart);
            EXPECT_FALSE(lv.legal);
            EXPECT_FALSE(lv.style);
            if (a == 0) {
                EXPECT_EQ(lv.format, doc::NumFormat{doc::NumFormat::bullet});
                EXPECT_EQ(lv.text, bullets[l % 3]);
                EXPECT_EQ(lv.chr.font, "Arial");
            } else {
                EXPECT_EQ(lv.format, doc::NumFormat{numbers[l % 3]});
                // The placeholder counts levels from one while the index counts from zero, so
                // level 4 reads "%5.".
                EXPECT_EQ(lv.text, "%" + std::to_string(l + 1) + ".");
            }
        }
    }
    // This adds a third definition to d, so it has to follow the checks that expect two. The
    // returned number is 3 while the new definition's id is 2: the two are counted separately.
    EXPECT_EQ(d.numbering.try_add_levels(d.numbering.abstracts[0].levels, std::nullopt), 3u);
    EXPECT_EQ(d.numbering.abstracts.back().id, 2u);
}

TEST(SampleDocuments, HandbookTableAndParts) {
    doc::Document d = sample::sample_document();
    // Relies on block 13 being a table, which HandbookStructure checks.
    const auto& t = *d.body[13]->table();
    ASSERT_EQ(t.rows.size(), 5u);
    // Four equal columns add up to 468, the same distance as the right tab stop in the resume.
    EXPECT_EQ(t.grid, (std::vector<float>{117, 117, 117, 117}));
    EXPECT_EQ(t.props->style, "GridTable4AccentBlue");
    EXPECT_TRUE(t.props->look.headerRow && t.props->look.bandedRows && t.props->look.firstColumn);
    EXPECT_FALSE(t.props->look.totalRow || t.props->look.lastColumn || t.props->look.bandedColumns);
    EXPECT_TRUE(t.rows[0].props->header);
    EXPECT_FALSE(t.rows[1].props->header);
    EXPECT_EQ(t.rows[2].cells[0].blocks[0]->para()->text, "Kiln (cone 10)");
    ASSERT_EQ(d.parts.size(), 2u);
    EXPECT_EQ(d.parts.at(1).kind, doc::PartKind::footer);
    EXPECT_EQ(d.parts.at(2).kind, doc::PartKind::header);
    // The section refers to its footer and header by the same numbers that key the parts, 1 and 2.
    EXPECT_EQ(d.lastSection.footers.default_, 1u);
    EXPECT_EQ(d.lastSection.headers.default_, 2u);
    const auto* footer = d.parts.at(1).blocks[0]->para();
    ASSERT_EQ(footer->objects.size(), 1u);
    EXPECT_EQ(footer->objects[0].as<doc::para::obj::Field>()->instr, "PAGE");
    EXPECT_EQ(footer->objects[0].as<doc::para::obj::Field>()->result, "1");
    EXPECT_EQ(footer->props->align, doc::props::Align::center);
    const auto* header = d.parts.at(2).blocks[0]->para();
    EXPECT_EQ(header->text, "The Open Studio Handbook\t\tSpring edition");
    // Both optional layers must be present before the lines below dereference them.
    ASSERT_TRUE(header->props->borders && header->props->borders->bottom);
    EXPECT_EQ(header->props->borders->bottom->width, 0.5f);
    EXPECT_EQ(header->props->borders->bottom->style, doc::props::BorderStyle::single);
    EXPECT_EQ(header->props->borders->bottom->color, (doc::props::Rgb{191, 191, 191}));
    EXPECT_EQ(header->props->borders->bottom->space, 4.0f);
    EXPECT_EQ(header->props->style, "Header");
    EXPECT_EQ(footer->props->style, "Footer");
    EXPECT_FALSE(footer->objects[0].as<doc::para::obj::Field>()->locked);
    EXPECT_EQ(footer->runs.size(), 1u);
}

TEST(SampleDocuments, TemplatesKeepANewDocumentsSetup) {
    doc::Document blank;
    // The letter's date varies with the day, so only setup is compared here, not text. Styles are
    // compared whole: a template that added or altered one would fail.
    for (const doc::Document& d : {sample::sample_document(), sample::letter(), sample::report(), sample::resume()}) {
        EXPECT_EQ(d.lastSection.pageW, blank.lastSection.pageW);
        EXPECT_EQ(d.lastSection.pageH, blank.lastSection.pageH);
        EXPECT_EQ(d.lastSection.marginLeft, blank.lastSection.marginLeft);
        EXPECT_EQ(d.settings, blank.settings);
        EXPECT_EQ(d.styles, blank.styles);
    }
}

TEST(SampleDocuments, LetterReportResume) {
    int64_t march_5_2024 = 1709640000;  // 2024-03-05T12:00:00Z
    doc::Document l = sample::detail::letter_at(march_5_2024);
    ASSERT_EQ(l.body.size(), 15u);
    EXPECT_EQ(para(l, 3).text, "March 5, 2024");
    EXPECT_EQ(para(l, 10).text.size(), 139u);
    // Zero is an ordinary time, not a missing one. It is midnight UTC, so a conversion to a local
    // zone west of it would give December 31, 1969.
    EXPECT_EQ(sample::detail::long_date(0), "January 1, 1970");
    doc::Document r = sample::report();
    ASSERT_EQ(r.body.size(), 11u);
    EXPECT_EQ(style_of(r, 7), "Heading2");
    // Directly after the Heading2 paragraph comes one that names no style.
    EXPECT_EQ(style_of(r, 8), "");
    doc::Document cv = sample::resume();
    ASSERT_EQ(cv.body.size(), 9u);
    const auto& lead = para(cv, 3);
    EXPECT_EQ(lead.text, "Lead Illustrator, Harbor Books\t2021 \u2013 present");
    ASSERT_EQ(lead.runs.size(), 2u);
    EXPECT_EQ(lead.runs[1].props->italic, true);
    const auto& skills = para(cv, 8);
    EXPECT_EQ(skills.runs.size(), 1u);
    // The skills paragraph carries a tab stop although its text holds no tab, so the stop is
    // checked on the properties.
    EXPECT_EQ(skills.text.find('\t'), std::string::npos);
    ASSERT_TRUE(skills.props->tabs && skills.props->tabs->size() == 1);
    EXPECT_EQ((*skills.props->tabs)[0],
              (doc::props::TabStop{468, doc::props::TabAlign::right, doc::props::TabLeader::none}));
}

}  // namespace
