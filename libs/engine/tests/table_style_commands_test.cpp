// Table styles made and changed by table.newStyle and table.modifyStyle: the regions of the
// arguments as stored in the style, the checks on names and bases, applying the style, the
// dialog's preview, and a created style surviving a DOCX save for us and for python-docx.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/styles/style_sheet.hpp"
#include "engine/cmd/table/style_edit.hpp"
#include "table_data_fixture.hpp"

namespace quirewell::engine::testing {
namespace {

using doc::props::BorderStyle;
using doc::props::Rgb;
using doc::styles::StyleKind;
using nlohmann::json;

class TableStyleCommands : public TableDataTest {
protected:
    void SetUp() override { load_table(Grid{{"Name", "Count"}, {"pears", "3"}, {"plums", "5"}}); }
    const doc::styles::Style& style(const std::string& id) {
        const auto* st = s.doc.styles.get(id);
        EXPECT_NE(st, nullptr) << id;
        static const doc::styles::Style none;
        return st ? *st : none;
    }
    // The style a newStyle with these arguments (and the name "Mine") builds.
    doc::styles::Style built(json args) {
        args["name"] = "Mine";
        args["apply"] = false;
        auto id = run("table.newStyle", args)["id"].get<std::string>();
        return style(id);
    }
};

TEST_F(TableStyleCommands, NewStyleIsCreatedOnTheGridAndApplied) {
    auto r = run("table.newStyle", {{"name", "  Ledger  "},
                                    {"headerRow", {{"fill", "#1F3864"}, {"bold", true}, {"color", "FFFFFF"}}},
                                    {"bandedRows", {{"fill", "D9E2F3"}}}});
    const std::string id = r["id"];
    EXPECT_EQ(id, "Ledger");
    const auto& st = style(id);
    EXPECT_EQ(st.name, "Ledger");
    EXPECT_EQ(st.kind, StyleKind::table);
    EXPECT_EQ(st.basedOn, "TableGrid");
    EXPECT_EQ(st.priority, 99u);
    EXPECT_FALSE(st.quick || st.hidden || st.builtin || st.locked || st.default_);
    ASSERT_TRUE(st.table);
    EXPECT_EQ(st.table->headerFill, (Rgb{0x1F, 0x38, 0x64}));
    EXPECT_EQ(st.table->headerChr->bold, true);
    EXPECT_EQ(st.table->headerChr->bold_cs, true);
    EXPECT_EQ(st.table->headerChr->color, doc::props::TextColor::of(Rgb{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(st.table->bandFill, (Rgb{0xD9, 0xE2, 0xF3}));
    EXPECT_FALSE(st.table->fill);
    // The table around the caret takes it; its paragraphs are laid out again.
    EXPECT_EQ(table().props->style, id);
    EXPECT_TRUE(s.dirty);
    // A second style of the same name is refused, in any letter case.
    EXPECT_EQ(fails("table.newStyle", {{"name", "LEDGER"}}), "a style named `LEDGER` already exists");
}

TEST_F(TableStyleCommands, RegionValuesAsStored) {
    auto st =
        built({{"wholeTable", {{"size", 2000}, {"font", "  Inter "}, {"borders", true}}},
               {"headerRow", {{"size", 0.5}, {"italic", true}, {"borders", false}}},
               {"lastRow", {{"size", "12"}, {"bold", 1}, {"font", "   "}, {"borders", true}, {"borderWidth", 10}}},
               {"firstColumn", {{"borders", true}, {"borderWidth", 0.1}, {"borderColor", "00ff00"}}}});
    EXPECT_EQ(st.chr.size, 1638.0f);
    EXPECT_EQ(st.chr.size_cs, 1638.0f);
    EXPECT_EQ(st.chr.font, "Inter");
    ASSERT_TRUE(st.table);
    const auto& parts = *st.table;
    // true without width or colour: 0.5 pt single lines of automatic colour on all six sides.
    ASSERT_TRUE(parts.borders);
    for (const auto* side : {&parts.borders->top, &parts.borders->left, &parts.borders->bottom, &parts.borders->right,
                             &parts.borders->between, &parts.borders->inside_v}) {
        ASSERT_TRUE(*side);
        EXPECT_EQ((*side)->style, BorderStyle::single);
        EXPECT_EQ((*side)->width, 0.5f);
        EXPECT_FALSE((*side)->color);
    }
    EXPECT_EQ(parts.headerChr->size, 1.0f);
    EXPECT_EQ(parts.headerChr->italic, true);
    // false: six explicit sides without lines, which is not the absent (inherited) set.
    ASSERT_TRUE(parts.headerBorders);
    ASSERT_TRUE(parts.headerBorders->inside_v);
    EXPECT_EQ(parts.headerBorders->inside_v->style, BorderStyle::none);
    EXPECT_EQ(parts.headerBorders->top->width, 0.0f);
    // A size as a string, bold as a number and a blank font are ignored.
    EXPECT_FALSE(parts.totalChr->size);
    EXPECT_FALSE(parts.totalChr->bold);
    EXPECT_FALSE(parts.totalChr->font);
    EXPECT_EQ(parts.totalBorders->top->width, 6.0f);
    EXPECT_EQ(parts.firstColBorders->left->width, 0.25f);
    EXPECT_EQ(parts.firstColBorders->left->color, (Rgb{0, 0xFF, 0}));
    EXPECT_FALSE(parts.lastColBorders);
}

TEST_F(TableStyleCommands, BandSizeAndParagraphFormatting) {
    struct Case {
        json band;
        std::optional<uint32_t> stored;
    };
    const Case cases[] = {{0, 1u},
                          {3, 3u},
                          {5000, 1000u},
                          {-2, std::nullopt},
                          {2.5, std::nullopt},
                          {"2", std::nullopt},
                          {json::parse("4"), 4u}};
    for (const auto& c : cases) {
        auto st = built({{"bandSize", c.band}, {"wholeTable", {{"fill", "EEEEEE"}}}});
        ASSERT_TRUE(st.table);
        EXPECT_EQ(st.table->bandSize, c.stored) << c.band.dump();
        ASSERT_TRUE(s.doc.styles.get("Mine"));
        s.doc.styles.remove("Mine");
    }
    // A paragraph style reference and list numbering are dropped from the style's paragraphs.
    auto st =
        built({{"para", {{"align", "center"}, {"style", "Heading1"}, {"numbering", {{"num", 1}, {"level", 0}}}}}});
    EXPECT_EQ(st.para.align, doc::props::Align::center);
    EXPECT_FALSE(st.para.style);
    EXPECT_FALSE(st.para.numbering);
    // Regions that set nothing leave a new style without table parts.
    s.doc.styles.remove("Mine");
    EXPECT_FALSE(built({{"headerRow", json::object()}, {"bandedRows", {{"bold", "yes"}}}}).table);
}

TEST_F(TableStyleCommands, BadArgumentsLeaveTheSheetAlone) {
    const auto before = s.doc.styles;
    struct Case {
        json args;
        const char* message;
    };
    const Case cases[] = {
        {json::object(), "bad parameters: `name` (string) is required"},
        {{{"name", 7}}, "bad parameters: `name` (string) is required"},
        {{{"name", "   "}}, "bad parameters: name is empty"},
        {{{"name", "heading 1"}}, "a style named `heading 1` already exists"},
        {{{"name", "X"}, {"basedOn", "Normal"}}, "bad parameters: no table style `Normal`"},
        {{{"name", "X"}, {"headerRow", "bold"}}, "bad parameters: a region is an object"},
        {{{"name", "X"}, {"wholeTable", 3}}, "bad parameters: a region is an object"},
        {{{"name", "X"}, {"headerRow", {{"fill", "red"}}}}, "bad parameters: `fill`: bad colour `red`"},
        {{{"name", "X"}, {"headerRow", {{"color", 255}}}}, "bad parameters: `color` is \"RRGGBB\" or null"},
        {{{"name", "X"}, {"lastRow", {{"borders", "yes"}}}}, "bad parameters: `borders` is true, false or null"},
        {{{"name", "X"}, {"lastRow", {{"borders", true}, {"borderColor", "12345"}}}},
         "bad parameters: `borderColor`: bad colour `12345`"},
        {{{"name", "X"}, {"para", {{"align", "sideways"}}}}, ""},
    };
    for (const auto& c : cases) {
        const std::string got = fails("table.newStyle", c.args);
        if (*c.message)
            EXPECT_EQ(got, c.message) << c.args.dump();
        else
            EXPECT_EQ(got.rfind("bad parameters: para: ", 0), 0u) << got;
        EXPECT_EQ(s.doc.styles, before) << c.args.dump();
        EXPECT_EQ(table().props->style, "TableGrid");
    }
    // A border colour is not looked at without lines.
    EXPECT_EQ(fails("table.newStyle", {{"name", "X"}, {"lastRow", {{"borders", false}, {"borderColor", 1}}}}),
              "(succeeded)");
}

TEST_F(TableStyleCommands, BaseAndApplyChoices) {
    // Based on a named table style by its display name; not applied when asked not to.
    auto r = run("table.newStyle", {{"name", "Blue"}, {"basedOn", "grid table 1 light"}, {"apply", false}});
    EXPECT_EQ(style(r["id"]).basedOn, "GridTable1Light");
    EXPECT_EQ(table().props->style, "TableGrid");
    // An apply of another type counts as true.
    run("table.newStyle", {{"name", "Green"}, {"apply", "no"}});
    EXPECT_EQ(table().props->style, "Green");
    // Outside a table nothing is applied, and the style is still made.
    caret(0);
    EXPECT_EQ(run("table.newStyle", {{"name", "Red"}})["id"], "Red");
    // Without TableGrid and TableNormal a new style has no base.
    s.doc.styles.remove("TableGrid");
    s.doc.styles.remove("TableNormal");
    EXPECT_FALSE(style(run("table.newStyle", {{"name", "Loose"}})["id"]).basedOn);
}

TEST_F(TableStyleCommands, ModifyingAStyle) {
    run("table.newStyle", {{"name", "Parent"}, {"headerRow", {{"fill", "111111"}}}, {"apply", false}});
    run("table.newStyle", {{"name", "Child"}, {"basedOn", "Parent"}, {"headerRow", {{"fill", "222222"}}}});
    ASSERT_EQ(table().props->style, "Child");

    // Without "style" the caret table's style is changed; an absent fill stays, null removes it.
    run("table.modifyStyle", {{"headerRow", {{"bold", true}}}});
    EXPECT_EQ(style("Child").table->headerFill, (Rgb{0x22, 0x22, 0x22}));
    run("table.modifyStyle", {{"headerRow", {{"fill", nullptr}}}});
    EXPECT_FALSE(style("Child").table->headerFill);
    EXPECT_EQ(style("Child").table->headerChr->bold, true);
    // The base's header fill shows again through the merged style.
    EXPECT_EQ(s.doc.styles.table_style("Child")->parts.headerFill, (Rgb{0x11, 0x11, 0x11}));

    EXPECT_EQ(fails("table.modifyStyle", {{"style", "Parent"}, {"basedOn", "Child"}}),
              "bad parameters: a style can't be based on itself");
    EXPECT_EQ(fails("table.modifyStyle", {{"style", "Parent"}, {"basedOn", "parent"}}),
              "bad parameters: a style can't be based on itself");
    EXPECT_EQ(fails("table.modifyStyle", {{"style", "Nope"}}), "bad parameters: no table style `Nope`");
    EXPECT_EQ(fails("table.modifyStyle", {{"style", "Child"}, {"name", "Heading 1"}}),
              "a style named `Heading 1` already exists");
    // Renaming to its own name in other letter case; basing on an unrelated style.
    EXPECT_EQ(run("table.modifyStyle", {{"style", "Child"}, {"name", "CHILD"}, {"basedOn", "Plain Table 1"}})["id"],
              "Child");
    EXPECT_EQ(style("Child").name, "CHILD");
    EXPECT_EQ(style("Child").basedOn, "PlainTable1");
    EXPECT_EQ(style("Child").priority, 99u);

    // Applied only when asked.
    run("table.modifyStyle", {{"style", "Parent"}, {"bandSize", 2}});
    EXPECT_EQ(table().props->style, "Child");
    run("table.modifyStyle", {{"style", "Parent"}, {"apply", true}});
    EXPECT_EQ(table().props->style, "Parent");

    // A table without a style, and the caret outside tables.
    run("table.newStyle", {{"name", "Spare"}, {"apply", false}});
    auto& t = **s.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(1));
    t.props.mut().style.reset();
    EXPECT_EQ(fails("table.modifyStyle"), "not available: the cursor isn't in a table with a style");
    caret(0);
    EXPECT_EQ(fails("table.modifyStyle", {{"bold", true}}), "not available: the cursor isn't in a table with a style");
}

TEST_F(TableStyleCommands, PreviewBuildsWithoutStoring) {
    run("table.newStyle", {{"name", "Base"}, {"wholeTable", {{"fill", "ABCDEF"}}}, {"apply", false}});
    const auto before = s.doc.styles;
    auto fresh = cmd::table_style::preview(s, {{"basedOn", "Base"}, {"headerRow", {{"fill", "000080"}}}});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->parts.fill, (Rgb{0xAB, 0xCD, 0xEF}));
    EXPECT_EQ(fresh->parts.headerFill, (Rgb{0, 0, 0x80}));
    // Editing an existing style keeps its own name out of the clash test.
    auto edited =
        cmd::table_style::preview(s, {{"style", "Base"}, {"name", "Base"}, {"bandedRows", {{"fill", "010203"}}}});
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->parts.bandFill, (Rgb{1, 2, 3}));
    EXPECT_FALSE(cmd::table_style::preview(s, {{"headerRow", {{"fill", "nope"}}}}));
    EXPECT_FALSE(cmd::table_style::preview(s, json::array()));
    EXPECT_EQ(s.doc.styles, before);
}

TEST_F(TableStyleCommands, CreatedStyleSurvivesDocx) {
    run("table.newStyle", {{"name", "Ledger"},
                           {"headerRow", {{"fill", "1F3864"}, {"bold", true}}},
                           {"bandedRows", {{"fill", "D9E2F3"}}},
                           {"wholeTable", {{"borders", true}, {"borderWidth", 1}, {"borderColor", "404040"}}}});
    run("table.look", {{"headerRow", true}, {"bandedRows", true}, {"firstColumn", false}});
    const auto back = docx_round_trip(s.doc);
    const auto* st = back.styles.get("Ledger");
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->name, "Ledger");
    EXPECT_EQ(st->basedOn, "TableGrid");
    ASSERT_TRUE(st->table);
    EXPECT_EQ(st->table->headerFill, (Rgb{0x1F, 0x38, 0x64}));
    EXPECT_EQ(st->table->bandFill, (Rgb{0xD9, 0xE2, 0xF3}));
    EXPECT_EQ(st->table->headerChr->bold, true);
    ASSERT_TRUE(st->table->borders && st->table->borders->inside_v);
    EXPECT_EQ(st->table->borders->inside_v->width, 1.0f);
    const auto* t = back.table(doc::StoryRef::Body(), doc::Path::top(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->props->style, "Ledger");
    EXPECT_EQ(t->props->look, table().props->look);
    EXPECT_EQ(texts_of(*t), texts());
    EXPECT_EQ(*t, table()) << "the same table read back";
    // The style reads back as it was made.
    EXPECT_EQ(*st, *s.doc.styles.get("Ledger"));

    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    const std::string out =
        python_docx_says(s.doc,
                         "t=d.tables[0]\n"
                         "print(t.style.name, int(t.style.type))\n"
                         "print(t.style.base_style.name)\n"
                         "e=t.style.element\n"
                         "ns={'w':'http://schemas.openxmlformats.org/wordprocessingml/2006/main'}\n"
                         "for p in e.findall('w:tblStylePr',ns):\n"
                         "    f=p.find('w:tcPr/w:shd',ns)\n"
                         "    print(p.get('{%s}type'%ns['w']), f.get('{%s}fill'%ns['w']) if f is not "
                         "None else None)\n");
    EXPECT_NE(out.find("Ledger 3\n"), std::string::npos) << out;  // WD_STYLE_TYPE.TABLE
    EXPECT_NE(out.find("Table Grid\n"), std::string::npos) << out;
    EXPECT_NE(out.find("firstRow 1F3864\n"), std::string::npos) << out;
    EXPECT_NE(out.find("band1Horz D9E2F3\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace quirewell::engine::testing
