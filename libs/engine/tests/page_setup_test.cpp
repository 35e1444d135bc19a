// The page-setup commands through Session::run: margins, orientation, paper, alignment, the
// header options and page numbering of the selected sections, columns and breaks, line numbers,
// hyphenation, text direction and the document grid; and a document built by them as another
// program and our own layout see it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "docjson/value.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/records.hpp"
#include "engine/cmd/target.hpp"
#include "engine/layout_service.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"
#include "testing/tools.hpp"

namespace quirewell::engine::cmd::page::detail {
using HyphenPoints = std::function<std::vector<std::size_t>(std::string_view word)>;
// The declaration has to agree with the definition in namespace and parameter types, or the test
// does not link. The points argument is what makes the scan testable: it takes a word and returns
// the byte offsets where the word may be divided, so a test can supply its own instead of a
// dictionary's.
nlohmann::json next_hyphenation(Session& s, const doc::Pos& from, const HyphenPoints& points);
}  // namespace quirewell::engine::cmd::page::detail

namespace quirewell::engine::testing {
namespace {

using doc::section::SectionProps;
using doc::section::SectionStart;
using nlohmann::json;

// Fixture for the page commands. It adds the page layout service to the session, because several
// tests check results that exist only once pages are laid out, such as the page that shows a
// header or the word at the start of a line.
class PageSetup : public CommandTest {
protected:
    // Commands that read the pages see the real page layout.
    PageSetup() { s.set_services(laid_out()); }
    // Builds a new set of services on each call, so a test that makes a second Session can give it
    // one of its own, as the table cell test does.
    static Services laid_out() {
        Services services;
        services.layout = page_layout_service();
        return services;
    }
    // Paragraphs a, b, c; a and b end sections of their own, whose properties are given.
    void three_sections(const SectionProps& first, const SectionProps& second, const SectionProps& last) {
        // A section's properties hang on the paragraph that ends it, and the final section's live
        // in lastSection. Three sections therefore need only two marked paragraphs, and the text
        // has to be loaded before they can be marked.
        load("a\nb\nc");
        edit_para(0).section = first;
        edit_para(1).section = second;
        s.doc.lastSection = last;
    }
    // The reference points into the document, so fetch it again after a command that adds or
    // removes sections. An index past the last section throws.
    const SectionProps& section(std::size_t i) const { return *s.doc.sections().at(i).second; }
    std::size_t section_count() const { return s.doc.sections().size(); }
};

// The order is top, bottom, left, right, not clockwise. What is not named keeps its default,
// including the 612 by 792 page that the numbers in these tests rely on.
SectionProps with_margins(float t, float b, float l, float r) {
    SectionProps p;
    p.marginTop = t, p.marginBottom = b, p.marginLeft = l, p.marginRight = r;
    return p;
}

// ---- margins ----

TEST_F(PageSetup, MarginPresetsSetTheMarginsAndTheMirrorSetting) {
    load("text");
    // A preset writes both the four margins of the section and the mirror switch, which belongs to
    // the document's settings. Mirrored means 90 on the left and 72 on the right.
    json r = run("layout.margins", {{"preset", "mirrored"}});
    EXPECT_TRUE(s.doc.settings.mirrorMargins);
    EXPECT_EQ(r["marginLeft"], 90);
    EXPECT_EQ(r["marginRight"], 72);
    EXPECT_EQ(cmd::page::margins_preset_at(s), "mirrored");
    run("layout.margins", {{"top", 50}});
    EXPECT_TRUE(s.doc.settings.mirrorMargins) << "explicit margins leave the mirror setting alone";
    EXPECT_EQ(s.doc.lastSection.marginTop, 50);
    // The mirror switch is still on, but a top margin of 50 is too far from 72 for any preset to
    // match.
    EXPECT_EQ(cmd::page::margins_preset_at(s), std::nullopt);
    run("layout.margins", {{"preset", "narrow"}});
    // A preset other than mirrored turns the switch off, where explicit margins left it as it was.
    EXPECT_FALSE(s.doc.settings.mirrorMargins);
    EXPECT_EQ(with_margins(36, 36, 36, 36).marginTop, s.doc.lastSection.marginTop);
    EXPECT_EQ(s.doc.lastSection.marginRight, 36);
    run("layout.margins", {{"preset", "wide"}, {"mirror", true}});
    EXPECT_TRUE(s.doc.settings.mirrorMargins) << "a given switch wins over the preset's";

    // Preset names are matched with their case, and an unknown one is an error rather than a
    // fallback to the explicit members.
    EXPECT_EQ(fails("layout.margins", {{"preset", "Normal"}}), "bad parameters: unknown preset `Normal`");
    // A preset that is not a string is ignored and the explicit members apply.
    run("layout.margins", {{"preset", 3}, {"left", 40}});
    EXPECT_EQ(s.doc.lastSection.marginLeft, 40);
}

// The sum is left 288 + right 200 + gutter 88 = 576. The next call names only the left margin, so
// right and gutter come from the section, and 288.01 + 200 + 88 = 576.01 is refused.
TEST_F(PageSetup, ExplicitMarginsAreCheckedAgainstThePageThenClampedAtZero) {
    load("text");
    // 612 - 36 = 576 across: exactly that is accepted, a hundredth more refused.
    run("layout.margins", {{"left", 288}, {"right", 200}, {"gutter", 88}});
    EXPECT_EQ(s.doc.lastSection.gutter, 88);
    EXPECT_EQ(fails("layout.margins", {{"left", 288.01}}), "bad parameters: margins leave no room for text");
    EXPECT_EQ(s.doc.lastSection.marginLeft, 288) << "a refused command changes nothing";
    // The same rule holds for the height: 400 + 400 is more than the whole 792 of the page.
    EXPECT_EQ(fails("layout.margins", {{"top", 400}, {"bottom", 400}}),
              "bad parameters: margins leave no room for text");
    run("layout.margins", {{"top", -10}, {"gutter", -4}, {"left", 72}, {"right", 72}});
    // Negative values are accepted and stored as 0, not refused.
    EXPECT_EQ(s.doc.lastSection.marginTop, 0);
    EXPECT_EQ(s.doc.lastSection.gutter, 0);
    // Strings and non-finite numbers count as absent.
    run("layout.margins", {{"bottom", "wide"}, {"left", nullptr}});
    // An absent member keeps the section's value, so both sides still hold the 72 they had before
    // this call.
    EXPECT_EQ(s.doc.lastSection.marginBottom, 72);
    EXPECT_EQ(s.doc.lastSection.marginLeft, 72);
}

TEST_F(PageSetup, MarginsOverSeveralSectionsTakeTheCaretSectionsValues) {
    three_sections(with_margins(10, 20, 30, 40), with_margins(50, 50, 50, 50), with_margins(60, 60, 60, 60));
    // The caret's section is the one holding the selection's focus: the first.
    s.selection = Selection{doc::Pos::body(2, 1), doc::Pos::body(0, 0)};
    // Only the top margin is given; the other three are filled in from the first section, which
    // holds the focus, and then written to the whole selection. So 12, 20, 30, 40 replaces the 50s
    // and 60s as well, and the right margin is 40 everywhere.
    run("layout.margins", {{"top", 12}});
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(section(i).marginTop, 12) << i;
        EXPECT_EQ(section(i).marginRight, 40) << i;
    }
    // A caret in the middle section changes that one only.
    caret(1);
    run("layout.margins", {{"left", 5}});
    // The outer sections still show the 30 that the previous command gave them.
    EXPECT_EQ(section(0).marginLeft, 30);
    EXPECT_EQ(section(1).marginLeft, 5);
    EXPECT_EQ(section(2).marginLeft, 30);
}

// A caret in a header changes the section whose page shows that header: the header's own block
// index, read as a body block, would name the first section instead.
TEST_F(PageSetup, ACaretInAHeaderChangesTheSectionItShowsIn) {
    three_sections(with_margins(10, 20, 30, 40), with_margins(50, 50, 50, 50), with_margins(60, 60, 60, 60));
    const auto header = s.doc.add_part(doc::PartKind::header, doc::Document::from_text("head").body);
    // Only the last section gets the header, so finding it on a page identifies that section.
    s.doc.lastSection.headers.default_ = header;
    const auto laid = s.layout();
    ASSERT_TRUE(laid);
    // Remembers the last page whose header is this part. Later steps dereference the result, hence
    // the ASSERT after the loop.
    std::optional<std::size_t> shown;
    for (std::size_t i = 0; i < laid->pages.size(); ++i)
        if (laid->pages[i].header == header) shown = i;
    ASSERT_TRUE(shown) << "the last section's page shows the header";
    ASSERT_EQ(laid->pages[*shown].section, 2u);
    // The position inside a header says nothing about the section, because it names only the
    // header's own story and block. The page the caret is on supplies it: page, then that page's
    // section, here index 2.
    s.caret_page = *shown;
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Part(header), doc::Path::top(0), 0});
    run("layout.margins", {{"left", 5}});
    EXPECT_EQ(section(0).marginLeft, 30);
    EXPECT_EQ(section(1).marginLeft, 50);
    EXPECT_EQ(section(2).marginLeft, 5);
}

TEST_F(PageSetup, TheMarginPresetInForceAllowsHalfAPoint) {
    load("text");
    struct Case {
        // The order is top, bottom, left, right. The tolerance is strict: 72.4 and 71.6 are 0.4
        // away from 72 and still count as normal, while 72.5 is exactly half a point away and does
        // not.
        std::array<float, 4> tblr;
        std::optional<std::string_view> preset;
    } cases[] = {
        {{72.4f, 71.6f, 72, 72}, "normal"}, {{72.5f, 72, 72, 72}, std::nullopt}, {{72, 72, 54, 54}, "moderate"},
        {{72, 72, 144, 144}, "wide"},       {{72, 72, 90, 90}, "office2003"},    {{36, 36, 36, 36}, "narrow"},
        {{72, 72, 90, 72}, std::nullopt},  // mirrored only counts with mirrored margins on
        {{60, 72, 54, 54}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Replaces only the section's properties. The mirror switch is a document setting and
        // stays off through the loop, which is what keeps 90 and 72 from matching the mirrored
        // preset.
        s.doc.lastSection = with_margins(c.tblr[0], c.tblr[1], c.tblr[2], c.tblr[3]);
        EXPECT_EQ(cmd::page::margins_preset_at(s), c.preset) << c.tblr[0] << " " << c.tblr[2];
    }
}

// ---- orientation and paper ----

TEST_F(PageSetup, OrientationSwapsThePageAndTurnsTheMargins) {
    load("text");
    s.doc.lastSection = with_margins(72, 36, 54, 90);
    // The margins turn with the page: the new top is the old left (54), the new bottom the old
    // right (90), the new left the old bottom (36) and the new right the old top (72).
    json r = run("layout.orientation", {{"value", "landscape"}});
    EXPECT_EQ(r["landscape"], true);
    // A reference, not a copy, so the checks further down see what the later commands write.
    const SectionProps& p = s.doc.lastSection;
    EXPECT_EQ(std::pair(p.pageW, p.pageH), std::pair(792.0f, 612.0f));
    EXPECT_EQ(std::vector<float>({p.marginTop, p.marginBottom, p.marginLeft, p.marginRight}),
              std::vector<float>({54.0f, 90.0f, 36.0f, 72.0f}));
    run("layout.orientation", {{"value", "landscape"}});
    EXPECT_EQ(p.pageW, 792) << "already landscape: unchanged";
    run("layout.orientation", json::object());  // toggles back
    // Toggling back turns the margins the opposite way, so the round trip restores the six
    // original numbers exactly. Turning them the same way twice would have swapped top with bottom
    // and left with right.
    EXPECT_EQ(std::vector<float>({p.pageW, p.pageH, p.marginTop, p.marginBottom, p.marginLeft, p.marginRight}),
              std::vector<float>({612.0f, 792.0f, 72.0f, 36.0f, 54.0f, 90.0f}));
}

// The toggle picks one orientation for the whole selection instead of flipping each section. Here
// that is portrait, and the middle section, already portrait, is left alone; flipped on its own it
// would have ended up landscape.
TEST_F(PageSetup, ToggledOrientationLeavesSectionsAlreadyThere) {
    SectionProps land;
    land.landscape = true;
    // The landscape flag does not swap the sides by itself, so a landscape section built by hand
    // needs both steps.
    std::swap(land.pageW, land.pageH);
    three_sections(land, SectionProps{}, land);
    select(0, 0, 2, 0);
    run("layout.orientation", json::object());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(section(i).landscape) << i;
        EXPECT_EQ(section(i).pageW, 612) << i;
    }
}

TEST_F(PageSetup, PaperSizesByNameOrSidesKeepEachSectionsOrientation) {
    load("text");
    // Paper names ignore case, but blanks are not trimmed: the name with a trailing space is
    // refused below.
    json r = run("layout.size", {{"name", "a4"}});
    EXPECT_FLOAT_EQ(r["pageW"].get<float>(), 595.28f);
    EXPECT_FLOAT_EQ(s.doc.lastSection.pageH, 841.89f);
    EXPECT_EQ(fails("layout.size", {{"name", "A4 "}}), "bad parameters: unknown paper `A4 `");
    run("layout.size", {{"name", "envelope dl"}});
    EXPECT_FLOAT_EQ(s.doc.lastSection.pageW, 311.8f);
    run("layout.size", {{"width", 842}, {"height", 595}});
    // The two sides are sorted to suit the orientation the section already has. On a portrait page
    // the smaller one becomes the width, so 842 by 595 is stored as 595 by 842; on the landscape
    // page further down the larger one does.
    EXPECT_EQ(std::pair(s.doc.lastSection.pageW, s.doc.lastSection.pageH), std::pair(595.0f, 842.0f));
    run("layout.orientation", {{"value", "landscape"}});
    run("layout.size", {{"width", 612}, {"height", 1008}});
    EXPECT_EQ(std::pair(s.doc.lastSection.pageW, s.doc.lastSection.pageH), std::pair(1008.0f, 612.0f));
    // Given sides must come as a pair; the missing one is not taken from the current page.
    EXPECT_EQ(fails("layout.size", {{"height", 100}}), "bad parameters: `width` (number) is required");
    EXPECT_EQ(fails("layout.size", {{"width", 100}}), "bad parameters: `height` (number) is required");
    // The sides are clamped to 7.2–1584 pt, and no margins fit on a page 7.2 pt high.
    EXPECT_EQ(fails("layout.size", {{"width", 5000}, {"height", 1}}),
              "bad parameters: The margins don't fit on a page this size; make the margins smaller first.");
    // The refused size left the page as it was.
    EXPECT_EQ(s.doc.lastSection.pageW, 1008);
    // A page 40 pt wide has no room for margins of 72, so they are cleared first. The sizes then
    // become 1584, clamped from 5000, and 40, with the smaller one as the width because the page
    // is portrait again.
    run("layout.margins", {{"top", 0}, {"bottom", 0}, {"left", 0}, {"right", 0}});
    run("layout.orientation", {{"value", "portrait"}});
    run("layout.size", {{"width", 5000}, {"height", 40}});
    EXPECT_EQ(std::pair(s.doc.lastSection.pageW, s.doc.lastSection.pageH), std::pair(40.0f, 1584.0f));
}

// The middle section's side margins add up to 500 pt, more than the width of A5, about 420 pt. The
// other two sections would fit, so the test shows that the whole selection is checked before the
// first section is written.
TEST_F(PageSetup, APaperTooSmallForAnySelectedSectionChangesNone) {
    three_sections(with_margins(72, 72, 72, 72), with_margins(72, 72, 250, 250), SectionProps{});
    select(0, 0, 2, 0);
    EXPECT_EQ(fails("layout.size", {{"name", "A5"}}),
              "bad parameters: The margins don't fit on a page this size; make the margins smaller first.");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(section(i).pageW, 612) << i;
}

// ---- alignment, right-to-left, header options, page numbers ----

TEST_F(PageSetup, VerticalAlignmentReadsItsWordsExactly) {
    load("text");
    using doc::section::PageVAlign;
    // A word that is not known, such as Center with a capital, and a value that is no string both
    // mean top, without an error. The null row comes after justify, so it also shows that such a
    // value resets the alignment instead of leaving it.
    const std::pair<json, PageVAlign> cases[] = {
        {"center", PageVAlign::center}, {"middle", PageVAlign::center},   {"justified", PageVAlign::justify},
        {"both", PageVAlign::justify},  {"bottom", PageVAlign::bottom},   {"Center", PageVAlign::top},
        {7, PageVAlign::top},           {"justify", PageVAlign::justify}, {nullptr, PageVAlign::top},
    };
    for (const auto& [value, want] : cases) {
        json r = run("layout.verticalAlign", {{"value", value}});
        EXPECT_EQ(s.doc.lastSection.valign, want) << value;
        // The answer carries the keyword of the stored alignment, not the word given, so middle
        // and center answer alike.
        EXPECT_EQ(r["valign"], doc::keyword(want)) << value;
    }
}

// Without a value the command flips the switch; with one it sets it, so giving true twice leaves
// it on.
TEST_F(PageSetup, SwitchesSetOrToggleTheSectionAndDocumentSettings) {
    load("text");
    run("layout.sectionRtl", json::object());
    EXPECT_TRUE(s.doc.lastSection.rtl);
    run("layout.sectionRtl", {{"value", true}});
    EXPECT_TRUE(s.doc.lastSection.rtl);
    run("layout.sectionRtl", json::object());
    EXPECT_FALSE(s.doc.lastSection.rtl);

    json r = run("layout.differentFirstPage", json::object());
    EXPECT_EQ(r["titlePage"], true);
    run("layout.differentFirstPage", {{"value", false}});
    EXPECT_FALSE(s.doc.lastSection.titlePage);

    // A copy, so that the comparison at the end of the test is with the state before the commands.
    const SectionProps before = s.doc.lastSection;
    r = run("layout.differentOddEven", json::object());
    // This switch answers with the selection, unlike the section commands, which answer with the
    // section's properties.
    EXPECT_EQ(r,
              (json{{"anchor", cmd::pos_json(doc::Pos::body(0, 0))}, {"focus", cmd::pos_json(doc::Pos::body(0, 0))}}));
    EXPECT_TRUE(s.doc.settings.evenOddHeaders);
    run("layout.differentOddEven", {{"value", true}});
    EXPECT_TRUE(s.doc.settings.evenOddHeaders);
    run("layout.differentOddEven", json::object());
    EXPECT_FALSE(s.doc.settings.evenOddHeaders);
    EXPECT_EQ(s.doc.lastSection, before) << "odd and even pages are a document setting";
}

// Format and start are treated differently when left out: an absent format keeps the old one, but
// an absent start clears it.
TEST_F(PageSetup, PageNumberFormatAndStart) {
    load("text");
    run("layout.pageNumberFormat", {{"start", 5}});
    EXPECT_EQ(s.doc.lastSection.pageNumStart, 5u);
    json r = run("layout.pageNumberFormat", {{"format", "lowerRoman"}});
    EXPECT_EQ(r["pageNumFormat"], "lowerRoman");
    EXPECT_EQ(s.doc.lastSection.pageNumStart, std::nullopt) << "no start: numbering continues";
    run("layout.pageNumberFormat", {{"start", 250000}});
    // A start above the limit is lowered to 100000 rather than refused.
    EXPECT_EQ(s.doc.lastSection.pageNumStart, 100000u);
    EXPECT_EQ(s.doc.lastSection.pageNumFormat, doc::NumFormat::lowerRoman) << "no format: it stays";
    run("layout.pageNumberFormat", {{"start", 2.9}, {"format", "roman"}});
    // The start is cut to a whole number, 2.9 to 2. The unknown format roman falls back to
    // decimal; it is neither an error nor a reason to keep lowerRoman.
    EXPECT_EQ(s.doc.lastSection.pageNumStart, 2u);
    EXPECT_EQ(s.doc.lastSection.pageNumFormat, doc::NumFormat::decimal);
    run("layout.pageNumberFormat", {{"start", -1}});
    // A negative start counts as no start, so it clears the 2 set before.
    EXPECT_EQ(s.doc.lastSection.pageNumStart, std::nullopt);
}

TEST_F(PageSetup, PageSetupWithoutASectionAsksForTheDialog) {
    load("text");
    // A full copy, since without a section the command must leave the whole document alone and
    // only queue a request for the dialog. Its answer is the section as it stands.
    const doc::Document before = s.doc;
    json r = run("layout.pageSetup", json::object());
    EXPECT_EQ(s.doc, before);
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(*s.ui_requests.back(), (json{{"open", "pageSetup"}}));
    EXPECT_EQ(r, docjson::to_value(before.lastSection));

    SectionProps wanted = with_margins(10, 20, 30, 40);
    wanted.pageW = 400;
    wanted.titlePage = true;
    // A given section replaces the old one as a whole. No dialog is requested this time, so the
    // count of requests stays at 1.
    r = run("layout.pageSetup", {{"section", docjson::to_value(wanted)}});
    EXPECT_EQ(s.doc.lastSection, wanted);
    EXPECT_EQ(r["pageW"], 400);
    EXPECT_EQ(s.ui_requests.size(), 1u);
    // A null section is an error, not the same as leaving the member out. Only the start of the
    // message is compared; rfind with position 0 matches at the beginning or not at all.
    EXPECT_EQ(fails("layout.pageSetup", {{"section", nullptr}}).rfind("bad parameters: ", 0), 0u);
    EXPECT_EQ(s.doc.lastSection, wanted);
    EXPECT_EQ(run("layout.section"), docjson::to_value(wanted));
}

// ---- columns ----

TEST_F(PageSetup, EqualAndPresetColumns) {
    load("text");  // text width 468
    // The presets share out 468 less the space between the columns: with 18 that leaves 450, split
    // one to two into 150 and 300. The space is held within 0 to 300, so 500 becomes 300 and -5
    // becomes 0, and a space that is no number gives the default of 36. An unknown preset, like
    // middle, is ignored.
    struct Case {
        json args;
        std::uint32_t count;
        float space;
        bool separator;
        std::vector<std::pair<float, float>> widths;
    } cases[] = {
        {{{"count", 2}}, 2, 36, false, {}},
        {{{"count", 3}, {"space", 500}, {"separator", true}}, 3, 300, true, {}},
        {{{"count", 2.9}, {"space", -5}}, 2, 0, false, {}},
        {{{"count", -2}, {"space", "wide"}}, 1, 36, false, {}},
        {{{"preset", "left"}, {"space", 18}}, 2, 18, false, {{150, 18}, {300, 0}}},
        {{{"preset", "right"}, {"space", 18}}, 2, 18, false, {{300, 18}, {150, 0}}},
        {{{"preset", "left"}, {"space", 18}, {"count", 3}}, 3, 18, false, {{150, 18}, {300, 0}}},
        {{{"preset", "middle"}}, 1, 36, false, {}},
    };
    for (const auto& c : cases) {
        run("layout.columns", c.args);
        const auto& col = s.doc.lastSection.columns;
        EXPECT_EQ(col.count, c.count) << c.args;
        EXPECT_EQ(col.space, c.space) << c.args;
        EXPECT_EQ(col.separator, c.separator) << c.args;
        EXPECT_EQ(col.widths, c.widths) << c.args;
    }
    // A count of 0 or 13 is refused, not clamped. The -2 in the table above is different: a
    // negative number counts as absent and gives the default of one column.
    for (json count : {0, 13})
        EXPECT_EQ(fails("layout.columns", {{"count", count}}), "bad parameters: columns must be 1–12");
}

TEST_F(PageSetup, UnequalColumnsAreCheckedAgainstTheTextWidth) {
    load("text");
    // The last column has nothing after it, so its 99 is stored as 0, and the section's general
    // space is taken from the first column.
    json r = run("layout.columns", {{"widths", {{100, 20}, {150, 99}}}});
    EXPECT_EQ(r["columns"],
              (json{{"count", 2}, {"space", 20}, {"separator", false}, {"widths", {{100, 20}, {150, 0}}}}));
    run("layout.columns", {{"widths", {{200}}}, {"space", 10}});
    // A single width is the same as no columns: the list is dropped, the count is 1 and the space
    // comes from the separate member.
    EXPECT_EQ(s.doc.lastSection.columns, (doc::section::Columns{1, 10, false, {}}));
    // Sums up to one point over the text width are accepted: 200 + 50 + 219 = 469. With 219.5 the
    // sum is 469.5, which is refused and shown rounded as 470.
    run("layout.columns", {{"widths", {{200, 50}, {219}}}});  // 469 = 468 + 1
    EXPECT_EQ(s.doc.lastSection.columns.count, 2u);
    const std::string too_wide = "bad parameters: the columns (470 pt) are wider than the text (468 pt)";
    EXPECT_EQ(fails("layout.columns", {{"widths", {{200, 50}, {219.5}}}}), too_wide);
    const std::string narrow = "bad parameters: each column must be at least 0.25\" wide, with 0–300 pt after it";
    // A quarter of an inch is 18 pt, so 17.9 is just too narrow, and a space of 301 is just past
    // the limit of 300.
    EXPECT_EQ(fails("layout.columns", {{"widths", {{17.9, 0}, {100}}}}), narrow);
    EXPECT_EQ(fails("layout.columns", {{"widths", {{100, 301}, {100}}}}), narrow);
    const std::string shape = "bad parameters: widths: [[width, space after], …] in points, 1–12 columns";
    EXPECT_EQ(fails("layout.columns", {{"widths", json::array()}}), shape);
    // Thirteen columns of 20 pt each, one more than allowed. This is reported as a wrong shape,
    // before any question of whether they fit.
    EXPECT_EQ(fails("layout.columns", {{"widths", json(13, json{20})}}), shape);
    EXPECT_EQ(fails("layout.columns", {{"widths", {{"wide"}}}}), shape);
    EXPECT_EQ(fails("layout.columns", {{"widths", 3}}), shape);
    EXPECT_EQ(fails("layout.columns", {{"count", 2}, {"apply", "Document"}}),
              "bad parameters: unknown apply `Document` (section, document or forward)");
    // Still the two columns of the accepted 469 pt call: none of the refused calls changed
    // anything.
    EXPECT_EQ(s.doc.lastSection.columns.count, 2u);
}

TEST_F(PageSetup, ColumnsApplyToTheSelectionTheDocumentOrOnward) {
    three_sections(SectionProps{}, SectionProps{}, SectionProps{});
    caret(1);
    run("layout.columns", {{"count", 2}});
    EXPECT_EQ(
        std::vector<std::uint32_t>({section(0).columns.count, section(1).columns.count, section(2).columns.count}),
        std::vector<std::uint32_t>({1u, 2u, 1u}));
    run("layout.columns", {{"count", 3}, {"apply", "document"}});
    EXPECT_EQ(
        std::vector<std::uint32_t>({section(0).columns.count, section(1).columns.count, section(2).columns.count}),
        std::vector<std::uint32_t>({3u, 3u, 3u}));

    load("one paragraph of text");
    // The caret stands after the four bytes of the first word and its space. Applying columns
    // forward splits the paragraph there and gives only the part after the split the new columns.
    caret(0, 4);
    json r = run("layout.columns", {{"count", 2}, {"apply", "forward"}});
    ASSERT_EQ(section_count(), 2u);
    EXPECT_EQ(para(0).text, "one ");
    EXPECT_EQ(para(1).text, "paragraph of text");
    EXPECT_EQ(section(0).columns.count, 1u) << "the old section keeps its columns";
    EXPECT_EQ(section(1).columns.count, 2u);
    // The new section starts as continuous, so changing the columns midway does not push the text
    // to a new page.
    EXPECT_EQ(section(1).start, SectionStart::continuous);
    EXPECT_EQ(r["columns"]["count"], 2);
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 0)));
}

TEST_F(PageSetup, TheColumnPresetInForce) {
    load("text");
    using Widths = std::vector<std::pair<float, float>>;
    // Explicit widths are judged by their proportions. 234 and 234.4 are close enough to count as
    // two equal columns, a first column half as wide as the second is left, and the reverse is
    // right. Three unequal columns, or four of any kind, match no preset.
    const std::tuple<std::uint32_t, Widths, std::optional<std::string_view>> cases[] = {
        {1, {}, "one"},
        {2, {}, "two"},
        {2, {{150, 18}, {300, 0}}, "left"},
        {2, {{300, 18}, {150, 0}}, "right"},
        {2, {{234, 0}, {234.4f, 0}}, "two"},
        {3, {}, "three"},
        {3, {{100, 0}, {100, 0}, {200, 0}}, std::nullopt},
        {4, {}, std::nullopt},
    };
    for (const auto& [count, widths, want] : cases) {
        s.doc.lastSection.columns = {count, 36, false, widths};
        EXPECT_EQ(cmd::page::columns_preset_at(s), want) << count;
    }
}

// ---- breaks ----

TEST_F(PageSetup, PageColumnAndTextWrappingBreaksAreTheTypingCommands) {
    const std::pair<const char*, const char*> kinds[] = {
        {"page", "text.pageBreak"}, {"column", "text.columnBreak"}, {"textWrapping", "text.lineBreak"}};
    for (const auto& [kind, typing] : kinds) {
        load("abcd");
        caret(0, 2);
        json r = run("layout.break", {{"kind", kind}});
        // Kept as a copy because the next load replaces the document. The typing command then runs
        // on an identical fresh one, and both the document and the answer must agree.
        const doc::Document by_break = s.doc;
        load("abcd");
        caret(0, 2);
        EXPECT_EQ(run(typing), r) << kind;
        EXPECT_EQ(s.doc, by_break) << kind;
    }
    load("abcd");
    json r = run("layout.break", json::object());
    const doc::Document by_break = s.doc;
    load("abcd");
    run("text.pageBreak");
    EXPECT_EQ(s.doc, by_break) << "no kind: a page break";
    // Break kinds are matched with their case.
    EXPECT_EQ(fails("layout.break", {{"kind", "NextPage"}}), "bad parameters: unknown break `NextPage`");
}

TEST_F(PageSetup, ANextPageBreakStartsASectionWithTheOldSetup) {
    load("abcd\nlast");
    run("layout.orientation", {{"value", "landscape"}});
    run("layout.columns", {{"count", 2}});
    // A start other than the default shows which of the two sections keeps it after the split.
    s.doc.lastSection.start = SectionStart::oddPage;
    const SectionProps old = s.doc.lastSection;
    // The break goes in at the start of the selection and deletes nothing, so the text divides
    // into a and bcd.
    select(0, 1, 0, 3);  // "bc"
    json r = run("layout.break", {{"kind", "nextPage"}});
    ASSERT_EQ(section_count(), 2u);
    EXPECT_EQ(para(0).text, "a");
    EXPECT_EQ(para(1).text, "bcd");
    ASSERT_TRUE(para(0).section);
    EXPECT_EQ(*para(0).section, old) << "the section ending at the break keeps all it had, its start too";
    // The new section copies everything from the old one except how it starts, which the kind of
    // break decides. Landscape and the two columns therefore carry over.
    SectionProps fresh = old;
    fresh.start = SectionStart::nextPage;
    EXPECT_EQ(s.doc.lastSection, fresh);
    // The selected bc was at offsets 1 to 3; less the split offset of 1 it is 0 to 2 in the new
    // paragraph.
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(1, 0), doc::Pos::body(1, 2)}));
    EXPECT_EQ(r,
              (json{{"anchor", cmd::pos_json(doc::Pos::body(1, 0))}, {"focus", cmd::pos_json(doc::Pos::body(1, 2))}}));

    // A backward selection stays backward; a later block moves down by one.
    load("abcd\nlast");
    // The anchor lies in a later paragraph and only moves from block 1 to 2. The focus is the
    // split point itself and becomes the start of the second half.
    s.selection = Selection{doc::Pos::body(1, 2), doc::Pos::body(0, 1)};
    run("layout.break", {{"kind", "evenPage"}});
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(2, 2), doc::Pos::body(1, 0)}));
    EXPECT_EQ(s.doc.lastSection.start, SectionStart::evenPage);
}

TEST_F(PageSetup, ABreakInAParagraphThatEndedASectionSplitsThatSection) {
    SectionProps first = with_margins(10, 10, 10, 10);
    first.start = SectionStart::oddPage;
    SectionProps second = with_margins(20, 20, 20, 20);
    three_sections(first, second, SectionProps{});
    edit_para(0).text = "a";  // keep the text as it is: one byte
    caret(0, 1);
    run("layout.break", {{"kind", "continuous"}});
    // The caret was at the end of the text, so the second half is an empty paragraph and forms a
    // section of its own: a, the empty paragraph, b and c make four sections.
    ASSERT_EQ(section_count(), 4u);
    EXPECT_EQ(section(0), first) << "ends at the first half with its old properties";
    // The paragraph had ended the first section, so after the split both halves must carry
    // properties: the old ones on the first half, and a copy with the new start on the second.
    SectionProps tail = first;
    tail.start = SectionStart::continuous;
    EXPECT_EQ(section(1), tail) << "the second half carries the new section";
    EXPECT_EQ(s.doc.sections()[1].first, 1u);
    EXPECT_EQ(section(2), second) << "the following section is untouched";
}

// Joining the paragraph that ends a section with the last paragraph of the document (Delete at
// its end, Backspace at the start of the last section, or a selection over the break) removes
// the break: one section is left, with the final section's setup, and no empty page follows;
// Undo brings the break back. A join with a paragraph before the last moves the break down.
TEST_F(PageSetup, JoiningTheLastParagraphToASectionEndRemovesTheBreak) {
    const SectionProps first = with_margins(10, 10, 10, 10);
    SectionProps last = with_margins(30, 30, 30, 30);
    // Landscape and other margins make the final section easy to tell from the first, so the check
    // below shows which setup survives the join.
    last.landscape = true;
    struct Case {
        const char* what;
        std::function<void()> join;
    } cases[] = {
        {"Delete at the end", [&] { caret(0, 1), run("text.delete"); }},
        {"Backspace at the start", [&] { caret(1, 0), run("text.backspace"); }},
        {"a selection over the break", [&] { select(0, 0, 1, 1), run("text.delete"); }},
        {"a tracked Delete, then Accept All",
         [&] {
             // With tracking on, the deletion is only recorded, and the break goes away when it is
             // accepted. Tracking is switched off in between by its command, which leaves
             // accepting as the last step and so the one that Undo takes back.
             run("review.trackChanges", {{"value", true}});
             caret(0, 1), run("text.delete");
             run("review.trackChanges", {{"value", false}});
             run("review.acceptAll");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load("a\nb");
        edit_para(0).section = first;
        s.doc.lastSection = last;
        c.join();
        // The paragraphs must have been joined before the first of them can be examined, so this
        // check stops the case.
        ASSERT_EQ(s.doc.body.size(), 1u);
        EXPECT_FALSE(para(0).section) << "the last paragraph carries no break";
        ASSERT_EQ(section_count(), 1u);
        EXPECT_EQ(section(0), last);
        // If the joined paragraph still carried a break, a final section without text would follow
        // and could add a page.
        auto laid = s.layout();
        ASSERT_TRUE(laid);
        EXPECT_EQ(laid->pages.size(), 1u) << "no empty page after the text";
        run("edit.undo");
        ASSERT_EQ(section_count(), 2u);
        EXPECT_EQ(section(0), first);
        // The deletion after the loop has to take effect at once, so tracking must be off whatever
        // the undo brought back.
        s.doc.settings.trackChanges = false;
    }
    // Before another paragraph the joined paragraph still ends the section.
    load("a\nb\nc");
    // Here c still follows the joined paragraph, so the break has text to divide and stays, now at
    // the end of ab.
    edit_para(0).section = first;
    caret(0, 1);
    run("text.delete");
    ASSERT_EQ(section_count(), 2u);
    EXPECT_EQ(section(0), first);
    EXPECT_EQ(s.doc.sections()[0].first, 0u);
    EXPECT_EQ(para(0).text, "ab");
}

TEST_F(PageSetup, SectionBreaksGoInTheMainTextOnly) {
    load("text");
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(doc::table::Table(1, 2, 100))));
    // The path reads block 1, row 0, cell 0, paragraph 0: a caret inside the first table cell.
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0});
    const doc::Document before = s.doc;
    EXPECT_EQ(fails("layout.break", {{"kind", "nextPage"}}), "section breaks go in the main text");
    // Columns applied forward need a section break as well, so they meet the same refusal.
    EXPECT_EQ(fails("layout.columns", {{"count", 2}, {"apply", "forward"}}), "section breaks go in the main text");
    const auto header = s.doc.add_part(doc::PartKind::header, doc::Document::from_text("head").body);
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Part(header), doc::Path::top(0), 0});
    EXPECT_EQ(fails("layout.break", {{"kind", "oddPage"}}), "section breaks go in the main text");
    // Only the number of body blocks is compared, since the header part was added after the copy
    // was made.
    EXPECT_EQ(s.doc.body.size(), before.body.size());
}

TEST(PageSplit, PositionsMoveAcrossASplit) {
    using cmd::page::shifted_by_split;
    // Paragraph 2 is split at offset 5 and its second half becomes paragraph 3. Offset 7 turns
    // into 7 - 5 = 2 there, the split point itself belongs to the second half, and later blocks
    // move down by one.
    const doc::Pos split = doc::Pos::body(2, 5), next = doc::Pos::body(3, 0);
    EXPECT_EQ(shifted_by_split(doc::Pos::body(2, 7), split, next), doc::Pos::body(3, 2));
    EXPECT_EQ(shifted_by_split(doc::Pos::body(2, 5), split, next), doc::Pos::body(3, 0));
    EXPECT_EQ(shifted_by_split(doc::Pos::body(2, 4), split, next), doc::Pos::body(2, 4));
    EXPECT_EQ(shifted_by_split(doc::Pos::body(1, 9), split, next), doc::Pos::body(1, 9));
    EXPECT_EQ(shifted_by_split(doc::Pos::body(4, 1), split, next), doc::Pos::body(5, 1));
    const doc::Pos in_cell{doc::StoryRef::Body(), doc::Path{4, 0, 1, 0}, 1};
    // Inside a table only the top-level index changes, 4 to 5; row, cell, paragraph and offset
    // stay. A position in another story does not move at all.
    EXPECT_EQ(shifted_by_split(in_cell, split, next), (doc::Pos{doc::StoryRef::Body(), doc::Path{5, 0, 1, 0}, 1}));
    const doc::Pos in_part{doc::StoryRef::Part(3), doc::Path::top(4), 1};
    EXPECT_EQ(shifted_by_split(in_part, split, next), in_part);
}

// ---- line numbers and hyphenation ----

TEST_F(PageSetup, LineNumbersAreSetAnewOrAdjusted) {
    using doc::section::LineNumbering;
    using doc::section::LineNumberRestart;
    load("text");
    run("layout.lineNumbers", json::object());
    // The four values are the interval, the first number, the distance and where counting starts
    // again.
    EXPECT_EQ(s.doc.lastSection.lineNumbers, (LineNumbering{1, 1, 0, LineNumberRestart::continuous}));
    s.doc.lastSection.lineNumbers = LineNumbering{5, 3, 12, LineNumberRestart::page};
    // A call without members sets the defaults anew, even over existing numbering: nothing of 5,
    // 3, 12 and page survives.
    run("layout.lineNumbers", json::object());
    EXPECT_EQ(s.doc.lastSection.lineNumbers, (LineNumbering{1, 1, 0, LineNumberRestart::continuous}));
    run("layout.lineNumbers", {{"value", "restartSection"}});
    EXPECT_EQ(s.doc.lastSection.lineNumbers->restart, LineNumberRestart::section);

    s.doc.lastSection.lineNumbers.reset();
    run("layout.lineNumbers", {{"countBy", 5}});
    EXPECT_EQ(s.doc.lastSection.lineNumbers, (LineNumbering{5, 1, 0, LineNumberRestart::continuous}));
    s.doc.lastSection.lineNumbers = LineNumbering{1, 1, 0, LineNumberRestart::page};
    // With details given, existing numbering is adjusted instead, so the restart at each page is
    // kept. The three numbers are cut to their limits of 100, 32767 and 1584.
    json r = run("layout.lineNumbers", {{"countBy", 250}, {"start", 40000}, {"distance", 2000}});
    EXPECT_EQ(s.doc.lastSection.lineNumbers, (LineNumbering{100, 32767, 1584, LineNumberRestart::page}));
    EXPECT_EQ(r["lineNumbers"], (json{{"countBy", 100}, {"start", 32767}, {"distance", 1584}, {"restart", "page"}}));
    run("layout.lineNumbers", {{"value", "restartPage"}, {"start", 0}, {"countBy", 0}});
    // Interval and first number are raised from 0 to 1. The distance was not given and keeps the
    // 1584 from the call before.
    EXPECT_EQ(s.doc.lastSection.lineNumbers, (LineNumbering{1, 1, 1584, LineNumberRestart::page}));

    EXPECT_EQ(fails("layout.lineNumbers", {{"value", "None"}}), "bad parameters: unknown value `None`");
    // Switching the numbers off wins over any detail given with it, and the answer then holds
    // null.
    r = run("layout.lineNumbers", {{"value", "none"}, {"countBy", 3}});
    EXPECT_EQ(s.doc.lastSection.lineNumbers, std::nullopt);
    EXPECT_EQ(r["lineNumbers"], nullptr);
}

TEST_F(PageSetup, HyphenationSettingsToggleOnlyWithoutDetails) {
    load("text");
    auto& st = s.doc.settings;
    EXPECT_EQ(run("layout.hyphenation"), (json{{"value", true}, {"zone", 18}, {"caps", true}, {"limit", 0}}));
    run("layout.hyphenation", json::array());  // not an object: toggles as well
    EXPECT_FALSE(st.autoHyphenation);
    // Giving a detail changes that detail alone. The zone is set while hyphenation stays off;
    // without this rule a dialog that sends only the zone would flip the switch as well.
    run("layout.hyphenation", {{"zone", 20}});
    EXPECT_FALSE(st.autoHyphenation);
    EXPECT_EQ(st.hyphenationZone, 20);
    // The null zone is passed over, but the explicit value still sets the switch.
    run("layout.hyphenation", {{"zone", nullptr}, {"value", true}});
    EXPECT_TRUE(st.autoHyphenation);
    run("layout.hyphenation", {{"zone", nullptr}});
    EXPECT_FALSE(st.autoHyphenation) << "a null detail is no detail";
    run("layout.hyphenation", {{"limit", 2.7}, {"caps", false}, {"zone", 5000}});
    // The limit is cut to a whole number, 2.7 to 2, and the zone is lowered from 5000 to its
    // maximum of 1584.
    EXPECT_EQ(st.consecutiveHyphenLimit, 2u);
    EXPECT_FALSE(st.hyphenateCaps);
    EXPECT_EQ(st.hyphenationZone, 1584);
    // A negative limit counts as absent and leaves the 2 in place, while one that is too large, as
    // below, is lowered to 32767.
    run("layout.hyphenation", {{"limit", -1}});
    EXPECT_EQ(st.consecutiveHyphenLimit, 2u);
    run("layout.hyphenation", {{"limit", 99999}});
    EXPECT_EQ(st.consecutiveHyphenLimit, 32767u);
}

// A paragraph that wraps over several lines, with the words the scan should and should not
// offer. The points given here stand in for a hyphenation dictionary.
class ManualHyphenation : public PageSetup {
protected:
    // Offers every offset that leaves at least two bytes on both sides, so a word of ten letters
    // gives 2 to 8. Words under five bytes get no points. The rule is simple on purpose, so the
    // tests can work out the expected offsets.
    static std::vector<std::size_t> points(std::string_view word) {
        if (word.size() < 5) return {};
        std::vector<std::size_t> out;
        for (std::size_t i = 2; i + 2 <= word.size(); ++i) out.push_back(i);
        return out;
    }
    // Calls the scan directly with the points above. Going through the command would use its own
    // dictionary instead.
    json next(const doc::Pos& from) { return cmd::page::detail::next_hyphenation(s, from, points); }
};

TEST_F(ManualHyphenation, TheCommandAnswersDoneWithoutDictionaryPoints) {
    load(std::string(40, 'x') + " " + std::string(200, 'y'));
    EXPECT_EQ(run("layout.manualHyphenation"), (json{{"done", true}}));
    // A starting position that cannot be read is an error, while null, as in the next call, is the
    // same as giving none.
    EXPECT_EQ(fails("layout.manualHyphenation", {{"from", {{"block", "x"}}}}), "bad parameters: bad `from`");
    EXPECT_EQ(run("layout.manualHyphenation", {{"from", nullptr}}), (json{{"done", true}}));
    EXPECT_EQ(run("layout.manualHyphenation", {{"from", {{"block", 0}, {"off", 3}}}}), (json{{"done", true}}));
}

TEST_F(ManualHyphenation, TheScanOffersWordsAtLineStartsInDocumentOrder) {
    // Short lines that fit leave nothing to offer.
    load("short line\nanother");
    EXPECT_EQ(next(doc::Pos::body(0, 0)), (json{{"done", true}}));

    std::string text;
    // Ten letters and a blank make 11 bytes, so each word begins at a multiple of 11; the
    // remainder check below rests on that.
    for (int i = 0; i < 30; ++i) text += "abcdefghij ";
    load(text);
    auto pl = s.layout();
    ASSERT_FALSE(pl->pages.empty());
    json first = next(doc::Pos::body(0, 0));
    // The members are read right after this, so an answer of done has to stop the test here.
    ASSERT_FALSE(first.contains("done")) << first;
    EXPECT_EQ(first["zuva"], "abcdefghij");
    EXPECT_EQ(first["points"], (json{2, 3, 4, 5, 6, 7, 8}));
    const auto off = first["pos"]["off"].get<std::uint64_t>();
    // The first line has no line before it that could take part of its first word.
    EXPECT_GT(off, 0u) << "never the start of the paragraph's first line";
    EXPECT_EQ(off % 11, 0u) << "a word at a line start";
    const auto suggest = first["suggest"].get<std::size_t>();
    EXPECT_GE(suggest, 2u);
    EXPECT_LE(suggest, 8u);
    // From exactly the word it comes again; one byte later the next line's word.
    EXPECT_EQ(next(doc::Pos::body(0, off)), first);
    // Starting one byte past the offered word skips it, which is how a caller steps from one
    // suggestion to the next.
    json second = next(doc::Pos::body(0, off + 1));
    ASSERT_TRUE(second.contains("pos")) << second;
    EXPECT_GT(second["pos"]["off"].get<std::uint64_t>(), off);
}

TEST_F(ManualHyphenation, TheSuggestionIsTheLargestPointThatFitsTheRoomLeft) {
    // First words of every length that leave "abcdefghij" at the start of the second line:
    // the shortest leaves the most room on the first line, the longest the least.
    const std::string word = "abcdefghij";
    // Collects the lengths n for which the word begins the second line. The first word takes n
    // bytes and the blank one more, so the word starts at n + 1. The lengths are found by laying
    // the text out, so the test does not depend on the widths of a particular font.
    std::vector<std::size_t> starts;
    for (std::size_t n = 20; n < 300; ++n) {
        load(std::string(n, 'x') + " " + word + " and a few more words");
        const auto* lines = s.layout()->pages.at(0).items.back().get<layout::placed::Lines>();
        ASSERT_TRUE(lines);
        if (lines->para->lines.size() > 1 && lines->para->lines[1].start == n + 1) starts.push_back(n);
    }
    // The two ends of the list are compared, so they must be different lengths.
    ASSERT_GE(starts.size(), 2u);
    std::vector<std::size_t> suggestions;
    for (std::size_t n : {starts.front(), starts.back()}) {
        load(std::string(n, 'x') + " " + word + " and a few more words");
        const json r = next(doc::Pos::body(0, 0));
        // With the longest first word the scan may have nothing to suggest, so an answer without a
        // suggestion is skipped here and counted after the loop.
        if (r.contains("suggest")) {
            EXPECT_EQ(r["pos"]["off"], n + 1);
            suggestions.push_back(r["suggest"].get<std::size_t>());
        }
    }
    ASSERT_FALSE(suggestions.empty()) << "with the most room some point fits";
    // The shortest first word is the one that only just pushed the word to the next line, so the
    // room falls short by little and the largest of the points 2 to 8 fits.
    EXPECT_EQ(suggestions.front(), 8u) << "nearly the word's width to spare: its last point";
    EXPECT_EQ(suggestions.size(), 1u) << "a first line filled to its end leaves no room for any point";
}

TEST_F(ManualHyphenation, ShortCapitalAndSoftHyphenatedWordsAreLeftOut) {
    struct Case {
        std::string word;
        bool caps;
        bool offered;
    } cases[] = {
        {"abcde", true, true},   {"abcd", true, false},         {"ABCDEFG", false, false},
        {"ABCDEFG", true, true}, {"abcdef\u00AD", true, false},
    };
    for (const auto& c : cases) {
        // The shortest unbroken first word that pushes the word under test to the start of
        // the second line: the line before then has nearly the word's width to spare.
        std::optional<std::size_t> at;
        // Stops at the first length that works, because that one leaves the most room. The session
        // then still holds the matching text, which the scan below reads.
        for (std::size_t n = 20; n < 200 && !at; ++n) {
            load(std::string(n, 'x') + " " + c.word + " and some more short words to follow it");
            const auto* lines = s.layout()->pages.at(0).items.back().get<layout::placed::Lines>();
            ASSERT_TRUE(lines);
            if (lines->para->lines.size() > 1 && lines->para->lines[1].start == n + 1) at = n + 1;
        }
        ASSERT_TRUE(at) << "no first word puts " << c.word << " at a line start";
        s.doc.settings.hyphenateCaps = c.caps;
        json r = next(doc::Pos::body(0, 0));
        // The scan may instead offer a later word that happens to begin a line, so an answer
        // counts only when its position is that of the word under test.
        const bool offered = r.contains("zuva") && r["pos"]["off"] == *at;
        EXPECT_EQ(offered, c.offered) << c.word << " " << r;
        if (offered) {
            EXPECT_EQ(r["zuva"], c.word);
        }
    }
}

// ---- text direction ----

TEST_F(PageSetup, TextDirectionCyclesInTheSection) {
    using doc::props::TextDirection;
    load("text");
    // Without a value the direction moves on by one step: horizontal, down, up and back to
    // horizontal.
    run("layout.textDirection");
    EXPECT_EQ(s.doc.lastSection.textDirection, TextDirection::down);
    json r = run("layout.textDirection");
    EXPECT_EQ(s.doc.lastSection.textDirection, TextDirection::up);
    EXPECT_EQ(r["textDirection"], "up");
    run("layout.textDirection");
    EXPECT_EQ(s.doc.lastSection.textDirection, TextDirection::horizontal);
    // Other names for the same directions are accepted: rotate90 means down and btLr means up.
    // Case matters, as the refusal of Down shows.
    run("layout.textDirection", {{"value", "rotate90"}});
    EXPECT_EQ(s.doc.lastSection.textDirection, TextDirection::down);
    run("layout.textDirection", {{"value", "btLr"}});
    EXPECT_EQ(cmd::page::text_direction_at(s), TextDirection::up);
    EXPECT_EQ(fails("layout.textDirection", {{"value", "Down"}}), "bad parameters: unknown text direction `Down`");
}

TEST_F(PageSetup, TextDirectionInACellIsTheTableCommands) {
    // A session of its own with the full command registry, since the command passes the work on to
    // the table command when the caret is in a cell.
    Session t{doc::Document::from_text("text"), cmd::registry(), laid_out()};
    ASSERT_TRUE(t.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(doc::table::Table(1, 2, 100))));
    (*t.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(1)))->rows[0].cells[1].props.mut().textDirection =
        doc::props::TextDirection::down;
    // Looks the cell up afresh on each call, so no reference is held while commands change the
    // table.
    auto cell = [&](std::size_t c) {
        return t.doc.table(doc::StoryRef::Body(), doc::Path::top(1))->rows[0].cells[c].props->textDirection;
    };
    using doc::props::TextDirection;
    // The next direction after the cell's, given to the table command, which turns the cell and
    // answers as the table command does.
    t.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0});
    auto r = t.run("layout.textDirection", json::object());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(cell(0), TextDirection::down);
    EXPECT_EQ(*r, cmd::sel_result(t));
    t.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 1, 0}, 0});
    EXPECT_EQ(cmd::page::text_direction_at(t), TextDirection::down);
    // The step starts from the selected cell's own direction. The second cell was already down, so
    // it goes on to up.
    ASSERT_TRUE(t.run("layout.textDirection", json::object()));
    EXPECT_EQ(cell(1), TextDirection::up);
    EXPECT_EQ(cell(0), TextDirection::down) << "only the selected cell turns";
    ASSERT_TRUE(t.run("layout.textDirection", {{"value", "horz"}}));
    EXPECT_EQ(cell(1), TextDirection::horizontal);
    EXPECT_EQ(t.doc.lastSection.textDirection, TextDirection::horizontal) << "the section is left alone";
}

TEST_F(PageSetup, TextDirectionInATextBoxTurnsTheBox) {
    load("anchor");
    doc::para::obj::Shape box;
    box.w = 100;
    box.h = 40;
    // The text of the box is a part of its own. It has to be added before the shape is inserted,
    // because the shape refers to it by number.
    box.story = s.doc.add_part(doc::PartKind::textBox, doc::Document::from_text("inside").body);
    ASSERT_TRUE(edit_para(0).insert_object(0, box, {}));
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Part(*box.story), doc::Path::top(0), 2});
    json r = run("layout.textDirection");
    // A box stores its direction in its own terms: vert stands for down and vert270 for up. The
    // caret is in the part's story, and that is what selects the box instead of the section.
    EXPECT_EQ(s.doc.parts.at(*box.story).body.vert, doc::TextVert::vert);
    EXPECT_EQ(r["textBox"], *box.story);
    EXPECT_EQ(r["body"]["vert"], "vert");
    run("layout.textDirection", {{"value", "up"}});
    EXPECT_EQ(s.doc.parts.at(*box.story).body.vert, doc::TextVert::vert270);
    EXPECT_EQ(cmd::page::text_direction_at(s), doc::props::TextDirection::up);
    EXPECT_EQ(s.doc.lastSection.textDirection, doc::props::TextDirection::horizontal);
}

// ---- document grid ----

TEST_F(PageSetup, TheDocumentGridDerivesItsPitches) {
    load("text");
    // A base font size of 10.5 pt, that of a "Normal" paragraph.
    s.doc.styles.defaultChr.size = 10.5f;
    // The paragraph style's own size would win over the default, so it is cleared for the 10.5 to
    // take effect.
    if (auto* normal = s.doc.styles.get_mut("Normal")) normal->chr.size.reset();
    const doc::Document before = s.doc;
    // The counts follow from the text area of 468 by 648 pt: 648 / 18 = 36 lines, and 468 / 10.5 =
    // 44.57, cut to 44 characters.
    EXPECT_EQ(run("layout.documentGrid"), (json{{"type", "none"},
                                                {"linePitch", 18},
                                                {"charSpace", 0},
                                                {"charPitch", 10.5},
                                                {"linesPerPage", 36},
                                                {"charsPerLine", 44}}));
    EXPECT_EQ(s.doc, before) << "no member: nothing changes";
    json r = run("layout.documentGrid", {{"linesPerPage", 40}});
    // A number of lines is stored as a pitch: 648 / 40 = 16.2.
    EXPECT_FLOAT_EQ(s.doc.lastSection.docGrid->linePitch, 16.2f);
    EXPECT_EQ(r["linesPerPage"], 40);
    EXPECT_EQ(r["type"], "none");
    run("layout.documentGrid", {{"linesPerPage", 40}, {"linePitch", 20}});
    // When both are given, the explicit pitch wins over the one worked out from the number of
    // lines.
    EXPECT_EQ(s.doc.lastSection.docGrid->linePitch, 20);
    r = run("layout.documentGrid", {{"charsPerLine", 40}, {"type", "linesAndChars"}});
    // 40 characters need a pitch of 468 / 40 = 11.7, which is 1.2 more than the font size. The
    // extra is stored in units of 1/4096 pt: 1.2 * 4096 = 4915.2, cut to 4915.
    EXPECT_EQ(s.doc.lastSection.docGrid->charSpace, 4915);
    EXPECT_EQ(r["charsPerLine"], 40);
    EXPECT_EQ(r["type"], "linesAndChars");
    run("layout.documentGrid", {{"charSpace", -1e9}});
    // The lower limit is -1584 pt in the same units: -1584 * 4096 = -6488064.
    EXPECT_EQ(s.doc.lastSection.docGrid->charSpace, -6488064);
    run("layout.documentGrid", {{"type", "default"}});
    EXPECT_EQ(s.doc.lastSection.docGrid->type, doc::section::DocGridType::default_);
    EXPECT_EQ(fails("layout.documentGrid", {{"type", "grid"}}), "bad parameters: unknown grid type `grid`");
}

// ---- the records ----

TEST(PageRecords, SeventeenRecordsAlwaysAvailable) {
    // The records are compared with the rows by position, so a new command needs its row at the
    // same place in the list.
    const auto records = cmd::page::specs();
    struct Row {
        const char* id;
        const char* title;
        const char* location;
    };
    const Row rows[] = {
        {"layout.margins", "Margins", "Layout › Page Setup"},
        {"layout.orientation", "Orientation", "Layout › Page Setup"},
        {"layout.size", "Size", "Layout › Page Setup"},
        {"layout.columns", "Columns", "Layout › Page Setup"},
        {"layout.break", "Breaks", "Layout › Page Setup"},
        {"layout.lineNumbers", "Line Numbers", "Layout › Page Setup"},
        {"layout.hyphenation", "Hyphenation", "Layout › Page Setup"},
        {"layout.manualHyphenation", "Manual Hyphenation", "Layout › Page Setup › Hyphenation"},
        {"layout.pageSetup", "Page Setup", "Layout › Page Setup"},
        {"layout.verticalAlign", "Vertical Alignment", "Layout › Page Setup › Layout"},
        {"layout.sectionRtl", "Right-to-Left Section", "Layout › Page Setup"},
        {"layout.textDirection", "Text Direction", "Layout › Page Setup"},
        {"layout.differentFirstPage", "Different First Page", "Header & Footer › Options"},
        {"layout.differentOddEven", "Different Odd & Even Pages", "Header & Footer › Options"},
        {"layout.pageNumberFormat", "Format Page Numbers", "Insert › Header & Footer › Page Number"},
        {"layout.documentGrid", "Document Grid", "Layout › Page Setup › Document Grid"},
        {"layout.section", "Section Properties", "Layout › Page Setup"},
    };
    // The loop indexes the rows by the number of records, so a difference in length has to stop
    // the test first.
    ASSERT_EQ(records.size(), std::size(rows));
    Session s{doc::Document::from_text("text")};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].id, rows[i].id);
        EXPECT_EQ(records[i].title, rows[i].title) << rows[i].id;
        EXPECT_EQ(records[i].location, rows[i].location) << rows[i].id;
        EXPECT_EQ(records[i].shortcut, "");
        EXPECT_EQ(records[i].enabled(s), std::nullopt);
        // The changes flag must be false for exactly these two; the undo checks after the loop
        // test the same division by running commands.
        const bool reads_only = records[i].id == "layout.manualHyphenation" || records[i].id == "layout.section";
        EXPECT_EQ(records[i].changes, !reads_only) << records[i].id;
        // Every record has its handler: no command of the list answers "not built".
        auto r = s.run(records[i].id, json::object());
        // Some commands fail without arguments, as the paper size does when its width is missing.
        // That is accepted here; only an answer that there is no handler is not.
        if (!r) {
            EXPECT_EQ(r.error().message().find("not built"), std::string::npos) << records[i].id;
        }
    }
    // The two that only read leave no undo step behind; a change leaves one.
    for (const char* id : {"layout.section", "layout.manualHyphenation"}) {
        // The loop above has already run commands on this session, so the number of undo steps is
        // compared with the current one, not with zero.
        const std::size_t steps = s.undo_stack.size();
        ASSERT_TRUE(s.run(id, json::object())) << id;
        EXPECT_EQ(s.undo_stack.size(), steps) << id;
    }
    const std::size_t steps = s.undo_stack.size();
    ASSERT_TRUE(s.run("layout.margins", json{{"preset", "narrow"}}));
    EXPECT_EQ(s.undo_stack.size(), steps + 1);
    // The help texts of the two header and footer switches show no arguments.
    for (const CommandSpec& r : records)
        if (r.id == "layout.differentFirstPage" || r.id == "layout.differentOddEven") {
            EXPECT_EQ(r.args, "{}") << r.id;
        }
}

// ---- the built document elsewhere ----

// Three sections built by commands: portrait Letter with two columns; after a next-page break
// a landscape Legal section with narrow margins; after a continuous break one of three columns.
class BuiltDocument : public PageSetup {
protected:
    // The caret numbers count the empty paragraphs that the breaks leave behind. After the first
    // break the blocks are the first text, an empty one, the landscape text and the third text;
    // after the second, another empty one stands before the third text, which is then block 4.
    void build() {
        load("first page text\nlandscape text\nthird section");
        run("layout.columns", {{"count", 2}, {"separator", true}});
        caret(1);
        run("layout.break", {{"kind", "nextPage"}});  // splits at the start: an empty paragraph ends section 1
        caret(2);
        // The section is still portrait at this point, so Legal is stored as 612 by 1008, and the
        // next command turns it to 1008 by 612.
        run("layout.size", {{"name", "Legal"}});
        run("layout.orientation", {{"value", "landscape"}});
        run("layout.margins", {{"preset", "narrow"}});
        // The new section took over the two columns of the first one, so a single column has to be
        // set explicitly.
        run("layout.columns", {{"count", 1}});
        caret(3);
        run("layout.break", {{"kind", "continuous"}});
        caret(4);
        run("layout.columns", {{"count", 3}, {"space", 18}});
        run("layout.pageNumberFormat", {{"format", "upperRoman"}, {"start", 4}});
        run("layout.lineNumbers", {{"countBy", 5}});
    }
};

TEST_F(BuiltDocument, OurLayoutGivesAPagePerNextPageSection) {
    build();
    ASSERT_EQ(section_count(), 3u);
    auto laid = s.layout();
    ASSERT_EQ(laid->pages.size(), 2u) << "the continuous section shares the landscape page";
    EXPECT_EQ(std::pair(laid->pages[0].w, laid->pages[0].h), std::pair(612.0f, 792.0f));
    EXPECT_EQ(std::pair(laid->pages[1].w, laid->pages[1].h), std::pair(1008.0f, 612.0f));
    // The caret is still at the start of the third text, so this break moves that text to a page
    // of its own.
    run("layout.break", {{"kind", "nextPage"}});
    EXPECT_EQ(s.layout()->pages.size(), 3u);
}

TEST_F(PageSetup, EachBreakGivesThePagesOfItsKind) {
    // An odd-page section after page 1 must begin on page 3, with a blank page 2 between, hence
    // three pages; an even-page one fits on page 2. The plain page break adds a page but no
    // section, and the continuous one shares page 1, whose top still belongs to section 0.
    const std::tuple<const char*, std::size_t, std::size_t> cases[] = {
        // kind, pages, the section at the top of the last page
        {"page", 2, 0}, {"nextPage", 2, 1}, {"oddPage", 3, 1}, {"evenPage", 2, 1}, {"continuous", 1, 0},
    };
    for (const auto& [kind, pages, last_section] : cases) {
        load("one\ntwo");
        caret(1);
        run("layout.break", {{"kind", kind}});
        auto laid = s.layout();
        ASSERT_EQ(laid->pages.size(), pages) << kind;
        EXPECT_EQ(laid->pages.back().section, last_section) << kind;
    }
    // A column break in two columns moves the next paragraph into the second column.
    load("one\ntwo");
    run("layout.columns", {{"count", 2}});
    caret(1);
    run("layout.break", {{"kind", "column"}});
    auto laid = s.layout();
    ASSERT_EQ(laid->pages.size(), 1u);
    // Collects the left edges of the body text in the order the page holds it. Text of other
    // stories is left out, since it says nothing about the columns.
    std::vector<float> xs;
    for (const auto& item : laid->pages[0].items)
        if (const auto* l = item.get<layout::placed::Lines>(); l && l->story.is_body()) xs.push_back(l->x);
    ASSERT_GE(xs.size(), 2u);
    // Each column is (468 - 36) / 2 = 216 wide, so the second one begins 216 + 36 = 252 to the
    // right of the first. A difference over 200 therefore cannot come from an indent within one
    // column.
    EXPECT_GT(xs.back(), xs.front() + 200) << "the text after the break stands in the second column";
}

TEST_F(BuiltDocument, SavedAsDocxItReadsBackEqualAndAnotherReaderAgrees) {
    build();
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    // Both lists point into their documents, so the saved and the reread one must stay alive
    // through the loop.
    const auto ours = s.doc.sections(), theirs = back->sections();
    ASSERT_EQ(theirs.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(theirs[i].first, ours[i].first) << i;
        // Compared as JSON, so a failure prints the properties that differ.
        EXPECT_EQ(docjson::to_value(*theirs[i].second), docjson::to_value(*ours[i].second)) << i;
    }

    // The round trip through our own reader is checked before this point, as it needs no outside
    // tool.
    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    const std::string path = quirewell::testing::temp_file(std::string_view(bytes->data(), bytes->size()), ".docx");
    // Prints one line for each section: page width and height, orientation, kind of start, top and
    // left margin, and the number of columns. The column count is read from the XML element itself
    // and is None when the element or its attribute is absent.
    const std::string script =
        "import docx,sys\n"
        "from docx.oxml.ns import qn\n"
        "d=docx.Document(sys.argv[1])\n"
        "for s in d.sections:\n"
        "    cols=s._sectPr.find(qn('w:cols'))\n"
        "    n=cols.get(qn('w:num')) if cols is not None else None\n"
        "    print(round(s.page_width.pt,2), round(s.page_height.pt,2), s.orientation, s.start_type,\n"
        "          s.top_margin.pt, s.left_margin.pt, n)\n";
    const std::string script_path = quirewell::testing::temp_file(script, ".py");
    auto [status, out] = quirewell::testing::run("/usr/bin/python3 '" + script_path + "' '" + path + "'");
    // Both temporary files are removed before the output is judged, so a failed check does not
    // leave them behind.
    std::filesystem::remove(path);
    std::filesystem::remove(script_path);
    EXPECT_EQ(status, 0) << out;
    // The third section repeats the Legal landscape page and the margins of 36 because the
    // continuous break copied them; only its start and its columns differ.
    EXPECT_EQ(out,
              "612.0 792.0 PORTRAIT (0) NEW_PAGE (2) 72.0 72.0 2\n"
              "1008.0 612.0 LANDSCAPE (1) NEW_PAGE (2) 36.0 36.0 1\n"
              "1008.0 612.0 LANDSCAPE (1) CONTINUOUS (0) 36.0 36.0 3\n");
}

}  // namespace
}  // namespace quirewell::engine::testing
