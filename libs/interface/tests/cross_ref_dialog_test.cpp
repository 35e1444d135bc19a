// The Cross-reference, Index, Mark Index Entry and Table of Contents dialogs' forms without a window: the targets the
// first reads for each reference type and what it offers to insert, what the second reads from a
// contents field's instruction and the document, and the arguments both send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialog_frames.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/refs_cross_ref.hpp"
#include "interface/dialogs/refs_index.hpp"
#include "interface/dialogs/refs_toc.hpp"

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_refs::detail {
// A Mark or Mark All: the outcome goes into the message; the form stays as it is.
void mark(dialogs::DialogContext& ctx, MarkForm& f, bool all);
}  // namespace quirewell::interface::dialogs_refs::detail
namespace quirewell::interface::dialogs_refs {
using detail::mark;
}  // namespace quirewell::interface::dialogs_refs

namespace quirewell::interface::dialogs_refs::detail {
// The text a row of the Options page's style levels shows for a style name: the localised name
// when the sheet's first style of that display name is built in, else the name as it stands.
std::string toc_style_label(const doc::styles::StyleSheet& sheet, std::string_view name);
}  // namespace quirewell::interface::dialogs_refs::detail
namespace quirewell::interface::dialogs_refs {
using detail::toc_style_label;
}  // namespace quirewell::interface::dialogs_refs

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_refs::detail {
// The values of "Insert reference to:" for a reference type, with their English labels.
std::vector<std::pair<const char*, const char*>> cross_ref_shows(std::string_view to);
}  // namespace quirewell::interface::dialogs_refs::detail
namespace quirewell::interface::dialogs_refs {
using detail::cross_ref_shows;
}  // namespace quirewell::interface::dialogs_refs

namespace quirewell::interface {
namespace {

using dialogs_refs::CrossRefForm;
using nlohmann::json;

// Two headings around a plain paragraph.
std::unique_ptr<engine::Session> headings_session() {
    auto s = std::make_unique<engine::Session>(doc::Document::from_text("Intro\nbody text\nResults"));
    for (std::uint32_t block : {0u, 2u}) {
        s->selection = engine::Selection::caret(doc::Pos::body(block, 0));
        EXPECT_TRUE(s->run("styles.apply", json{{"style", "Heading1"}}));
    }
    return s;
}

TEST(CrossRefForm, ReadsTheTargetsOfATypeAndSelectsTheFirst) {
    ZuvaApp app{headings_session(), Services{}, nullptr};
    CrossRefForm f = CrossRefForm::read(app, "heading");
    EXPECT_EQ(dialogs_refs::cross_ref_json(f),
              (json{{"to", "heading"}, {"show", "text"}, {"targets", {"Intro", "Results"}}, {"selected", 0}}));
    f.selected = 1;
    f.show = "page";
    EXPECT_EQ(f.params(), (json{{"to", "heading"}, {"target", "Results"}, {"show", "page"}}));

    const CrossRefForm none = CrossRefForm::read(app, "figure");
    EXPECT_TRUE(none.targets.empty());
    EXPECT_FALSE(none.selected);
    EXPECT_EQ(none.params(), std::nullopt);

    ASSERT_TRUE(dialogs::open_named(app, "crossReference"));
    const json seen = app.dialog->to_json();
    EXPECT_EQ(seen["refs"], "crossRef");
    EXPECT_EQ(seen["targets"], (json{"Intro", "Results"}));
}

TEST(CrossRefForm, WhatToInsertDependsOnTheType) {
    auto values = [](std::string_view to) {
        std::vector<std::string> out;
        for (const auto& [value, label] : dialogs_refs::cross_ref_shows(to)) out.emplace_back(value);
        return out;
    };
    EXPECT_EQ(values("heading"), (std::vector<std::string>{"text", "page", "aboveBelow"}));
    EXPECT_EQ(values("bookmark"), (std::vector<std::string>{"text", "page", "aboveBelow"}));
    for (const char* to : {"figure", "table", "equation", "other"})
        EXPECT_EQ(values(to), (std::vector<std::string>{"text", "number", "page", "aboveBelow"})) << to;
}

using dialogs_refs::TocForm;

std::uint8_t style_level(const TocForm& f, const std::string& name) {
    for (const auto& [n, level] : f.styleLevels)
        if (n == name) return level;
    return 255;
}

// Puts a field with this instruction at the start of a body paragraph: a simple field, or one
// held as a start and an end with `complex`.
void put_field(doc::Document& d, std::uint32_t block, const char* instr, bool complex = false) {
    auto p = d.para_mut(doc::StoryRef::Body(), doc::Path::top(block));
    ASSERT_TRUE(p);
    if (!complex) {
        doc::para::obj::Field field;
        field.instr = instr;
        ASSERT_TRUE((*p)->insert_object(0, std::move(field), {}));
        return;
    }
    doc::para::obj::FieldStart start;
    start.instr = instr;
    ASSERT_TRUE((*p)->insert_object(0, doc::para::obj::FieldEnd{}, {}));
    ASSERT_TRUE((*p)->insert_object(0, std::move(start), {}));
}

// The contents form of a copy of `d` whose first paragraph begins with a contents field of this
// instruction.
TocForm read_toc(doc::Document d, const std::string& instruction) {
    put_field(d, 0, instruction.c_str());
    ZuvaApp app{std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr};
    return TocForm::read(app);
}

TEST(TocForm, WithoutAContentsFieldTheDefaultInstructionHolds) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("Intro")), Services{}, nullptr};
    const TocForm f = TocForm::read(app);
    EXPECT_EQ(f.levels, 3);
    EXPECT_TRUE(f.hyperlinks && f.headingStyles && f.outlineLevels && f.pageNumbers && f.rightAlign);
    EXPECT_FALSE(f.tcFields);
    EXPECT_EQ(f.leader, "dot");
    EXPECT_EQ(style_level(f, "Title"), 0);
    EXPECT_EQ(style_level(f, "heading 1"), 255) << "heading styles are not listed";
    EXPECT_EQ(f.params(), (json{{"levels", 3},
                                {"pageNumbers", true},
                                {"rightAlign", true},
                                {"tabLeader", "dot"},
                                {"hyperlinks", true},
                                {"headingStyles", true},
                                {"outlineLevels", true},
                                {"tcFields", false},
                                {"styleLevels", json::object()}}));
    ASSERT_TRUE(dialogs::open_named(app, "toc"));
    EXPECT_EQ(app.dialog->to_json()["refs"], "toc");
    EXPECT_EQ(app.dialog->to_json()["levels"], 3);
}

TEST(TocForm, ReadsTheSwitchesOfAnInstruction) {
    const doc::Document d = doc::Document::from_text("Intro");
    struct Case {
        const char* instruction;
        std::uint8_t levels;
        bool pageNumbers, rightAlign, hyperlinks, headingStyles, outlineLevels, tcFields;
    };
    const Case cases[] = {
        {"TOC \\o \"2-5\"", 5, true, true, false, true, false, false},
        {"TOC \\f \\n", 3, false, true, false, false, false, true},
        {"TOC \\o \"1-3\" \\p \" \"", 3, true, false, false, true, false, false},
        {"TOC \\o \"1-3\" \\p \"\t\" \\h \\u", 3, true, true, true, true, true, false},
        {"TOC \\o \"x\"", 3, true, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instruction);
        const TocForm f = read_toc(d, c.instruction);
        EXPECT_EQ(f.levels, c.levels);
        EXPECT_EQ(f.pageNumbers, c.pageNumbers);
        EXPECT_EQ(f.rightAlign, c.rightAlign);
        EXPECT_EQ(f.hyperlinks, c.hyperlinks);
        EXPECT_EQ(f.headingStyles, c.headingStyles);
        EXPECT_EQ(f.outlineLevels, c.outlineLevels);
        EXPECT_EQ(f.tcFields, c.tcFields);
    }
    const TocForm styled = read_toc(d, "TOC \\t \"title,1, Subtitle,x, quote, 0, Nothing,2, Strong\"");
    EXPECT_EQ(style_level(styled, "Title"), 1);
    EXPECT_EQ(style_level(styled, "Subtitle"), 0);
    EXPECT_EQ(style_level(styled, "Quote"), 0) << "a level of 0 feeds nothing";
    EXPECT_EQ(styled.params()["styleLevels"], (json{{"Title", 1}}));
}

TEST(TocForm, StyleLevelsPairThePiecesByPositionAndKeepTheWrittenLevel) {
    doc::Document d = doc::Document::from_text("Intro");
    auto& list = d.styles.styles.mut();
    for (const char* id : {"Sa", "Sb", "Sc", "Sd", "headingNote", "HeadingNote", "TOCNote"}) {
        doc::styles::Style st;
        st.id = id;
        st.name = std::string("n") + id;
        st.kind = doc::styles::StyleKind::paragraph;
        list.push_back(std::move(st));
    }
    struct Case {
        const char* pieces;
        std::vector<std::pair<const char*, int>> levels;  // name → level; 0: none
    };
    const Case cases[] = {
        {"nSa,12, nSb,+3, nSc, 007 ,nSd,0", {{"nSa", 12}, {"nSb", 3}, {"nSc", 7}, {"nSd", 0}}},
        {"nSa,255,nSb,256", {{"nSa", 255}, {"nSb", 0}}},
        {"nSa,x,nSb,2", {{"nSa", 0}, {"nSb", 2}}},
        {"nSa,300,nSb,-3,nSc,1,nSd", {{"nSa", 0}, {"nSb", 0}, {"nSc", 1}, {"nSd", 0}}},
        {"nSa,,nSb,2", {{"nSa", 0}, {"nSb", 2}}},
        {"nSa,+,nSb,++2,nSc,2 3", {{"nSa", 0}, {"nSb", 0}, {"nSc", 0}}},
        {"NSA,4,nheadingNote,5,nHeadingNote,6,nTOCNote,7", {{"nSa", 4}, {"nheadingNote", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces);
        const TocForm f = read_toc(d, std::string("TOC \\t \"") + c.pieces + "\"");
        for (const auto& [name, level] : c.levels) EXPECT_EQ(style_level(f, name), level) << name;
    }
    const TocForm f = read_toc(d, "TOC \\t \"nHeadingNote,6,nTOCNote,7\"");
    EXPECT_EQ(style_level(f, "nHeadingNote"), 255) << "ids beginning with Heading are not listed";
    EXPECT_EQ(style_level(f, "nTOCNote"), 255) << "nor those beginning with TOC";
}

TEST(TocForm, StyleRowsAreNamedByTheFirstStyleOfThatDisplayName) {
    doc::styles::StyleSheet sheet = doc::styles::StyleSheet::empty();
    auto add = [&](const char* id, const char* name, bool builtin) {
        doc::styles::Style st;
        st.id = id;
        st.name = name;
        st.kind = doc::styles::StyleKind::paragraph;
        st.builtin = builtin;
        sheet.styles.mut().push_back(std::move(st));
    };
    add("Heading 3", "Subhead", true);   // a built-in style whose id is another style's name
    add("Mine", "Heading 3", false);     // the user's style of that name
    add("Heading4", "Heading 4", true);  // a built-in style under its own name
    add("Other", "heading 4", false);    // differs from it in case only
    i18n::CURRENT = *i18n::Lang::from_code("de");
    const std::string localised3 = i18n::builtin_style_name("Heading 3");
    const std::string localised4 = i18n::builtin_style_name("Heading 4");
    ASSERT_NE(localised3, "Heading 3");
    EXPECT_EQ(dialogs_refs::toc_style_label(sheet, "Heading 3"), "Heading 3") << "a name, never an id, decides";
    EXPECT_EQ(dialogs_refs::toc_style_label(sheet, "Heading 4"), localised4);
    EXPECT_EQ(dialogs_refs::toc_style_label(sheet, "heading 4"), "heading 4") << "names compare exactly";
    EXPECT_EQ(dialogs_refs::toc_style_label(sheet, "Nowhere"), "Nowhere");
    i18n::CURRENT = i18n::english();
}

TEST(TocForm, ReadsTheFirstContentsFieldOfTheBodyThatIsNoTableOfFigures) {
    doc::Document d = doc::Document::from_text("Figures\nContents\nMore");
    auto put = [&](std::uint32_t block, const char* instr) { put_field(d, block, instr); };
    put(0, "TOC \\C \"Figure\" \\o \"1-2\"");
    put(1, "TOC \\o \"2-5\"");
    put(2, "TOC \\o \"1-7\"");
    ZuvaApp app{std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr};
    EXPECT_EQ(TocForm::read(app).levels, 5) << "the table of figures is passed over, whatever its switch's case";
}

// The references dialogs' field: the first simple field of the main text by its exact name; a
// contents field with \c is a table of figures and is passed over, an index with \c is not; a
// table cell is not searched.
TEST(BodyField, FindsTheFirstSimpleFieldOfTheMainTextByName) {
    doc::Document d = doc::Document::from_text("Figures\nIndex\nContents\nMore");
    put_field(d, 0, "TOC \\c \"Figure\"");
    put_field(d, 1, "INDEX \\c \"2\"");
    put_field(d, 2, "TOC \\o \"2-4\"");
    put_field(d, 3, "TOC \\o \"1-9\"");
    const auto toc = dialogs_refs::body_field(d, "TOC");
    ASSERT_TRUE(toc);
    EXPECT_EQ(toc->name, "TOC");
    const auto* o = engine::cmd::references::first_switch(*toc, 'o');
    ASSERT_TRUE(o && o->second);
    EXPECT_EQ(*o->second, "2-4") << "the second contents field: the first has \\c";
    const auto index = dialogs_refs::body_field(d, "INDEX");
    ASSERT_TRUE(index) << "\\c passes over contents fields only";
    EXPECT_TRUE(engine::cmd::references::has_switch(*index, 'c'));
    EXPECT_FALSE(dialogs_refs::body_field(d, "TOA"));
    EXPECT_FALSE(dialogs_refs::body_field(doc::Document::from_text("none"), "TOC"));

    // A contents field inside a table cell is not searched.
    doc::Document t = doc::Document::from_text("before");
    ASSERT_TRUE(t.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(doc::table::Table(1, 1, 300))));
    auto cell = t.para_mut(doc::StoryRef::Body(), doc::Path{1, 0, 0, 0});
    ASSERT_TRUE(cell);
    doc::para::obj::Field field;
    field.instr = "TOC \\o \"1-5\"";
    ASSERT_TRUE((*cell)->insert_object(0, std::move(field), {}));
    EXPECT_FALSE(dialogs_refs::body_field(t, "TOC"));
}

TEST(TocForm, AFieldHeldAsAStartAndAnEndIsNotRead) {
    doc::Document d = doc::Document::from_text("Contents\nIndex");
    put_field(d, 0, "TOC \\o \"1-6\"", true);
    put_field(d, 1, "INDEX \\r \\c \"3\"", true);
    ZuvaApp app{std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr};
    EXPECT_EQ(TocForm::read(app).levels, 3) << "the default instruction, not the complex field";
    const dialogs_refs::IndexForm f = dialogs_refs::IndexForm::read(app);
    EXPECT_EQ(f.kind, "indented");
    EXPECT_EQ(f.columns, 2u);
}

TEST(IndexForm, ReadsTheIndexFieldOrTheDefaults) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("Atmosphere words")), Services{}, nullptr};
    dialogs_refs::IndexForm f = dialogs_refs::IndexForm::read(app);
    EXPECT_EQ(
        dialogs_refs::index_json(f),
        (json{{"kind", "indented"}, {"columns", 2}, {"rightAlign", false}, {"leader", "dot"}, {"headings", true}}));
    EXPECT_EQ(
        f.params(),
        (json{{"type", "indented"}, {"columns", 2}, {"rightAlign", false}, {"tabLeader", "dot"}, {"headings", true}}));
    ASSERT_TRUE(app.session->run("references.index", json{{"type", "runIn"}, {"columns", 3}, {"headings", false}}));
    f = dialogs_refs::IndexForm::read(app);
    EXPECT_EQ(f.kind, "runIn");
    EXPECT_EQ(f.columns, 3u);
    EXPECT_FALSE(f.headings);
}

TEST(IndexDialog, MarkEntryStandsFourPointsBelowTheLastOption) {
    DialogFrames frames;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("Atmosphere words")), Services{}, nullptr};
    ASSERT_TRUE(dialogs::open_named(app, "index"));
    frames(app);
    frames(app);
    const json last = DialogFrames::item("index.headings")["rect"],
               button = DialogFrames::item("index.markEntry")["rect"];
    ASSERT_TRUE(last.is_array() && button.is_array()) << dialogs::drawn_items().dump();
    // The check box sits in the grid's last cell; after the grid come 4 points of space on top of
    // the toolkit's spacing between two items (and the cell's own padding), then the button.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float gap = button[1].get<float>() - (last[1].get<float>() + last[3].get<float>());
    EXPECT_GE(gap, 4 + style.ItemSpacing.y);
    EXPECT_LE(gap, 4 + style.ItemSpacing.y + 2 * style.CellPadding.y);
}

TEST(MarkForm, ReadsTheSelectionAndBuildsTheMarkArguments) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("the ionosphere layer")), Services{},
                nullptr};
    app.session->selection = engine::Selection{doc::Pos::body(0, 15), doc::Pos::body(0, 20)};  // "layer"
    ASSERT_TRUE(app.session->run("insert.bookmark", json{{"name", "_hidden"}}));
    ASSERT_TRUE(app.session->run("insert.bookmark", json{{"name", "Layers"}}));
    app.session->selection = engine::Selection{doc::Pos::body(0, 3), doc::Pos::body(0, 15)};
    dialogs_refs::MarkForm f = dialogs_refs::MarkForm::read(app);
    EXPECT_EQ(f.entry, "ionosphere");
    EXPECT_EQ(f.bookmarks, (std::vector<std::string>{"Layers"}));
    EXPECT_EQ(f.bookmark, "Layers");
    EXPECT_EQ(f.see, "See ");
    EXPECT_EQ(f.params(false),
              (json{{"entry", "ionosphere"}, {"subentry", ""}, {"bold", false}, {"italic", false}, {"all", false}}));
    f.option = "range";
    EXPECT_EQ(f.params(true)["bookmark"], "Layers");
    EXPECT_EQ(f.params(true)["text"], "ionosphere");
    f.option = "see";
    f.see = " See Air ";
    EXPECT_EQ(f.params(false)["crossReference"], "See Air");
    EXPECT_FALSE(f.params(false).contains("bookmark"));

    f.option = "page";
    dialogs_refs::mark(app, f, false);
    EXPECT_EQ(f.message, "Entry marked.");
    dialogs_refs::mark(app, f, true);
    EXPECT_EQ(f.message.find(" entries marked."), f.message.size() - 16) << f.message;
    EXPECT_EQ(f.entry, "ionosphere") << "marking keeps the fields";
}

TEST(MarkForm, MarkAllReportsItsCountWithOneTemplate) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("the ionosphere layer")), Services{},
                nullptr};
    app.session->selection = engine::Selection{doc::Pos::body(0, 4), doc::Pos::body(0, 14)};
    dialogs_refs::MarkForm f = dialogs_refs::MarkForm::read(app);
    f.message = "earlier";
    dialogs_refs::mark(app, f, true);
    EXPECT_EQ(f.message, "1 entries marked.");
    dialogs_refs::mark(app, f, true);
    EXPECT_EQ(f.message, "0 entries marked.");
}

}  // namespace
}  // namespace quirewell::interface
