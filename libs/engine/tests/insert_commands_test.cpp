// The insert commands run by id: tables at the caret sized to the text width, pictures and
// icons stored as media under the name of their format, shapes, text boxes and drawing-canvas
// members, symbols, cover pages, breaks, drop caps, horizontal lines, link removal and the text
// of another document taken over with its pictures and lists. One document built this way is
// saved, read by python-docx and reopened by our reader.
#include <filesystem>
#include <fstream>
#include <set>

#include "command_fixture.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/edit/fragment.hpp"
#include "doc/model/table.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/edit/adopt.hpp"
#include "engine/cmd/insert/base64.hpp"
#include "engine/io/io.hpp"
#include "engine/io/page_image.hpp"
#include "layout/page/records.hpp"
#include "picture/picture.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using json = nlohmann::json;

namespace {

namespace obj = doc::para::obj;

std::filesystem::path testdata(const char* folder, const char* name) {
    return std::filesystem::path(quirewell::testing::testdata_dir()) / folder / name;
}

std::string picture_data(const char* name) {
    const std::string bytes = quirewell::testing::file_bytes(testdata("pictures", name));
    EXPECT_FALSE(bytes.empty()) << name;
    return cmd::insert::base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Every body paragraph, table cells included.
std::vector<const doc::para::Paragraph*> all_paras(const doc::Document& d) {
    std::vector<const doc::para::Paragraph*> out;
    for (const doc::Path& path : d.para_paths(doc::StoryRef::Body()))
        out.push_back(d.para(doc::StoryRef::Body(), path));
    return out;
}

std::string run_python(const std::string& script, const std::filesystem::path& file) {
    const auto script_path = file.parent_path() / "check.py";
    std::ofstream(script_path) << script;
    return quirewell::testing::run("/usr/bin/python3 '" + script_path.string() + "' '" + file.string() + "'").second;
}

class InsertCommands : public engine::testing::CommandTest {
protected:
    const doc::table::Table* table_at(uint32_t block) const {
        return s.doc.table(doc::StoryRef::Body(), doc::Path::top(block));
    }
    const obj::Shape* shape_at(uint32_t block, std::size_t i = 0) const {
        const auto& p = para(block);
        return i < p.objects.size() ? p.objects[i].as<obj::Shape>() : nullptr;
    }
    std::size_t body_size() const { return s.doc.body.size(); }
};

// ---- tables ----

TEST_F(InsertCommands, TableGoesWhereTheCaretIsAndFillsTheTextWidth) {
    // Inside a paragraph: split, the table between the halves, the caret in its first cell.
    load("Hello world");
    caret(0, 5);
    EXPECT_EQ(run("insert.table", {{"rows", 3}, {"cols", 3}})["table"], json::array({1}));
    ASSERT_EQ(body_size(), 3u);
    EXPECT_EQ(para(0).text, "Hello");
    EXPECT_EQ(para(2).text, " world");
    const auto* t = table_at(1);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows.size(), 3u);
    for (const auto& row : t->rows) EXPECT_EQ(row.cells.size(), 3u);
    ASSERT_EQ(t->grid.size(), 3u);
    for (float w : t->grid) EXPECT_FLOAT_EQ(w, 156);  // 612 pt page less two 72 pt margins
    EXPECT_EQ(t->props->style, "TableGrid");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0}));

    // A selection is replaced: the text between the halves goes.
    load("Hello world");
    select(0, 2, 0, 7);
    run("insert.table", {{"rows", 3}, {"cols", 3}});
    ASSERT_EQ(body_size(), 3u);
    EXPECT_EQ(para(0).text, "He");
    EXPECT_EQ(para(2).text, "orld");

    // At the start no split; at the end an empty paragraph follows; the gutter narrows the columns.
    load("ab");
    s.doc.lastSection.gutter = 18;
    run("insert.table", json::object());
    ASSERT_NE(table_at(0), nullptr);
    EXPECT_EQ(para(1).text, "ab");
    EXPECT_EQ(table_at(0)->grid, (std::vector<float>{225, 225}));
    load("ab");
    caret(0, 2);
    edit_para(0).props.mut().style = "Heading1";
    run("insert.table", json::object());
    ASSERT_EQ(body_size(), 3u);
    EXPECT_TRUE(para(2).text.empty());
    // The halves of a split paragraph keep its style, also at its end (Enter would go on in the
    // heading's following style).
    EXPECT_EQ(para(2).props->style, std::optional<std::string>("Heading1"));
}

TEST_F(InsertCommands, TableCountsStylesAndNesting) {
    struct Case {
        json rows, cols;
        std::size_t r, c;
    } cases[] = {{0, 100, 1, 63}, {5000, -3, 1000, 2}, {2.9, "4", 2, 2}, {nullptr, 1e300, 2, 63}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows.dump() + " " + c.cols.dump());
        load("x");
        json args = json::object();
        if (!c.rows.is_null()) args["rows"] = c.rows;
        args["cols"] = c.cols;
        run("insert.table", args);
        ASSERT_NE(table_at(0), nullptr);
        EXPECT_EQ(table_at(0)->rows.size(), c.r);
        EXPECT_EQ(table_at(0)->grid.size(), c.c);
    }
    // A style found by its name; an unknown one fails and changes nothing.
    load("x");
    run("insert.table", {{"style", "table grid"}});
    EXPECT_EQ(table_at(0)->props->style, "TableGrid");
    load("x");
    EXPECT_EQ(fails("insert.table", {{"style", "Fancy"}}), "bad parameters: no table style `Fancy`");
    // A paragraph style's id or name is no table style.
    EXPECT_EQ(fails("insert.table", {{"style", "Heading1"}}), "bad parameters: no table style `Heading1`");
    EXPECT_EQ(fails("insert.table", {{"style", "heading 1"}}), "bad parameters: no table style `heading 1`");
    EXPECT_EQ(body_size(), 1u);
    // Inside a cell the table nests in the cell's blocks and the caret lands in its first cell.
    run("insert.table", json::object());
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 0, 0, 0}, 0});
    EXPECT_EQ(run("insert.table", json::object())["table"], json::array({0, 0, 0, 0}));
    EXPECT_NE(s.doc.table(doc::StoryRef::Body(), doc::Path{0, 0, 0, 0}), nullptr);
    EXPECT_EQ(s.selection.focus.path, (doc::Path{0, 0, 0, 0, 0, 0, 0}));
}

// In a cell already sixteen tables deep (the deepest the walks over a document reach) a new
// table comes in as the paragraphs of its cells, so that what is typed there is still found,
// counted and saved; the caret goes to the first of them.
TEST_F(InsertCommands, TableInACellSixteenDeepComesInAsItsParagraphs) {
    load("x");
    for (int level = 1; level <= 16; ++level) {
        EXPECT_TRUE(run("insert.table", {{"rows", 1}, {"cols", 1}})["table"].is_array()) << level;
        ASSERT_EQ(s.selection.focus.path.size(), 1u + 3u * level) << level;
    }
    run("text.insert", {{"text", "abcd"}});
    const doc::Path deepest = s.selection.focus.path;
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), deepest, 2});
    EXPECT_TRUE(run("insert.table", {{"rows", 2}, {"cols", 2}})["table"].is_null());
    const doc::Blocks& list = *s.doc.container(doc::StoryRef::Body(), deepest);
    std::vector<std::string> texts;
    for (const auto& b : list) texts.push_back(b->para() ? b->para()->text : "<table>");
    EXPECT_EQ(texts, (std::vector<std::string>{"ab", "", "", "", "", "cd"}));
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos{doc::StoryRef::Body(), deepest.with_last(1), 0}));
    run("text.insert", {{"text", "found"}});
    EXPECT_NE(s.doc.story_text(doc::StoryRef::Body(), false).find("found"), std::string::npos);
    // One level up, after the sixteenth table, a table still comes in as a table.
    const doc::Path sixteenth(std::vector<uint32_t>(deepest.ix.begin(), deepest.ix.end() - 3));
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), sixteenth.with_last(sixteenth.last() + 1), 0});
    EXPECT_TRUE(run("insert.table", {{"rows", 1}, {"cols", 1}})["table"].is_array());
}

// ---- pictures and icons ----

TEST_F(InsertCommands, PicturesAreStoredOnceUnderTheirFormatsName) {
    load("x");
    const json png = run("insert.picture", {{"data", picture_data("testPNG.png")}});
    EXPECT_EQ(png["media"], "image1.png");
    const json jpeg = run("insert.picture", {{"path", testdata("pictures", "jfif-iguana.jpg").string()}});
    EXPECT_EQ(jpeg["media"], "image2.jpeg");
    // The same bytes again, from the file and as data: no new entries.
    EXPECT_EQ(run("insert.picture", {{"path", testdata("pictures", "testPNG.png").string()}})["media"], "image1.png");
    EXPECT_EQ(run("insert.picture", {{"data", picture_data("jfif-iguana.jpg")}})["media"], "image2.jpeg");
    // A TIFF keeps its own extension, so the saved package announces it as image/tiff.
    EXPECT_EQ(run("insert.picture", {{"data", picture_data("testTIFF.tif")}})["media"], "image3.tiff");
    EXPECT_EQ(run("insert.picture", {{"data", picture_data("testGIF.gif")}})["media"], "image4.gif");
    EXPECT_EQ(run("insert.picture", {{"data", picture_data("testBMP.bmp")}})["media"], "image5.bmp");
    EXPECT_EQ(run("insert.picture", {{"data", picture_data("testWEBP.webp")}})["media"], "image6.webp");
    EXPECT_EQ(s.doc.media.size(), 6u);
    EXPECT_EQ(para().objects.size(), 8u);

    // Bytes no reader takes are refused and leave nothing behind.
    EXPECT_EQ(
        fails("insert.picture", {{"data", cmd::insert::base64_encode(std::vector<std::uint8_t>{'G', 'I', 'F', '8'})}}),
        "not a supported image (PNG, JPEG, GIF, WebP, BMP, WMF, EMF)");
    EXPECT_EQ(s.doc.media.size(), 6u);
}

TEST_F(InsertCommands, IconsAreDrawnListedAndRefused) {
    load("x");
    const json r = run("insert.icon", {{"id", " heart "}, {"color", " #c00050"}});
    EXPECT_EQ(r["icon"], "heart");
    EXPECT_FLOAT_EQ(r["width"].get<float>(), 72);
    EXPECT_FLOAT_EQ(r["height"].get<float>(), 72);
    const auto* image = para().objects[0].as<obj::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->alt, "Heart");
    EXPECT_EQ(image->media, "image1.png");
    const auto info = picture::info(*s.doc.media.at("image1.png"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 300u);  // 72 pt at 300 pixels an inch
    // Sizes are clamped to 4 … 1,584 pt and the picture then fits the text.
    EXPECT_FLOAT_EQ(run("insert.icon", {{"id", "sun"}, {"size", 10000}})["width"].get<float>(), 468);
    EXPECT_FLOAT_EQ(run("insert.icon", {{"id", "sun"}, {"size", 1}})["width"].get<float>(), 4);

    EXPECT_EQ(fails("insert.icon", {{"id", "Heart"}}),
              "bad parameters: no icon \"Heart\" (insert.icon without an id lists them)");
    EXPECT_EQ(fails("insert.icon", {{"id", "heart"}, {"color", "red"}}),
              "bad parameters: bad color \"red\": use RRGGBB");

    s.ui_requests.clear();
    const json weather = run("insert.icon", {{"category", " WEATHER "}});
    ASSERT_EQ(weather["icons"].size(), 7u);
    EXPECT_EQ(
        weather["icons"][0],
        (json{{"category", "Weather"}, {"id", "sun"}, {"keywords", weather["icons"][0]["keywords"]}, {"name", "Sun"}}));
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0]->dump(), R"({"open":"icons"})");
    EXPECT_EQ(run("insert.icon", {{"category", "none"}})["icons"].size(), 61u);
}

// ---- shapes, text boxes and the drawing canvas ----

TEST_F(InsertCommands, ShapesTakeTheirKindsDefaults) {
    const auto fill = doc::props::Rgb::from_u32(0x156082), stroke = doc::props::Rgb::from_u32(0x0E405A);
    struct Case {
        json args;
        doc::para::ShapeKind kind;
        float w, h;
        std::optional<doc::props::Rgb> fill;
        bool in_front;
    } cases[] = {
        {json::object(), doc::para::ShapeKind::rectangle, 108, 72, fill, false},
        {{{"kind", "line"}}, doc::para::ShapeKind::line, 108, 1, std::nullopt, false},
        {{{"kind", "straightConnector"}, {"height", 0}},
         doc::para::ShapeKind::straightConnector,
         108,
         0,
         std::nullopt,
         true},
        {{{"kind", "ellipse"}, {"height", 0}, {"width", 1}}, doc::para::ShapeKind::ellipse, 4, 1, fill, false},
        {{{"kind", "rightTriangle"}, {"fill", "none"}, {"stroke", "none"}},
         doc::para::ShapeKind::rightTriangle,
         108,
         72,
         std::nullopt,
         false},
        {{{"kind", {{"star", nullptr}}}, {"fill", "00FF00"}, {"width", 5000}},
         doc::para::ShapeKind::star,
         2000,
         72,
         doc::props::Rgb::from_u32(0x00FF00),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        load("ab");
        caret(0, 1);
        run("insert.shape", c.args);
        const auto* sh = shape_at(0);
        ASSERT_NE(sh, nullptr);
        EXPECT_EQ(sh->kind, c.kind);
        EXPECT_FLOAT_EQ(sh->w, c.w);
        EXPECT_FLOAT_EQ(sh->h, c.h);
        EXPECT_EQ(sh->fill, c.fill);
        EXPECT_EQ(sh->stroke, stroke);
        EXPECT_FLOAT_EQ(sh->stroke_width, 1);
        EXPECT_EQ(sh->float_.wrap == doc::para::Wrap::inFrontOfText, c.in_front);
        // The new shape is selected.
        EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 1), doc::Pos::body(0, 4)}));
    }
    load("x");
    run("insert.shape", {{"kind", "arrow"}, {"arrow", "both"}});
    EXPECT_TRUE(shape_at(0)->extra.arrowStart);
    EXPECT_TRUE(shape_at(0)->extra.arrowEnd);
    // The next insertion replaces the selected shape.
    run("insert.shape", {{"arrow", 5}});
    ASSERT_EQ(para().objects.size(), 1u);
    ASSERT_NE(shape_at(0), nullptr);
    EXPECT_EQ(shape_at(0)->kind, doc::para::ShapeKind::rectangle);
    EXPECT_FALSE(shape_at(0)->extra.arrowEnd);
    EXPECT_EQ(fails("insert.shape", {{"arrow", "left"}}),
              "bad parameters: `arrow`: none, start, end or both, not `left`");
    EXPECT_NE(fails("insert.shape", {{"kind", "blob"}}).find("unknown variant `blob`"), std::string::npos);
    EXPECT_EQ(fails("insert.shape", {{"kind", nullptr}}).rfind("bad parameters: ", 0), 0u);
    EXPECT_EQ(para().objects.size(), 1u);
}

TEST_F(InsertCommands, TextBoxesAndCanvasMembers) {
    load("ab");
    caret(0, 1);
    const json r = run("insert.textBox", {{"text", "inside"}, {"width", 5}});
    const uint32_t id = r["story"].get<uint32_t>();
    const auto* box = shape_at(0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, doc::para::ShapeKind::textBox);
    EXPECT_EQ(box->story, id);
    EXPECT_FLOAT_EQ(box->w, 18);
    EXPECT_FLOAT_EQ(box->h, 72);
    EXPECT_FLOAT_EQ(box->stroke_width, 0.75f);
    EXPECT_EQ(s.doc.parts.at(id).kind, doc::PartKind::textBox);
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Part(id), false), "inside");
    EXPECT_EQ(s.selection.focus, s.doc.end_of(doc::StoryRef::Part(id)));
    // Not inside a text box.
    EXPECT_EQ(fails("insert.textBox"), "not available: insert.textBox: text boxes can't go inside a text box");

    // With a canvas selected, pictures, shapes and text boxes become its members, centred and
    // cascading, shrunk to its frame; the text and the selection stay.
    load("x");
    doc::para::obj::Group canvas;
    canvas.w = canvas.ch_w = 432;
    canvas.h = canvas.ch_h = 216;
    canvas.canvas = doc::para::CanvasStyle{};
    ASSERT_TRUE(s.doc.insert_object(doc::Pos::body(0, 0), doc::para::InlineObject(canvas), {}));
    select(0, 0, 0, 3);
    const Selection selected = s.selection;
    EXPECT_EQ(run("insert.picture", {{"data", picture_data("testPNG.png")}})["canvasMember"], 0);
    run("insert.shape", json::object());
    run("insert.textBox", json::object());
    s.selection = selected;
    run("insert.shape", {{"width", 2000}, {"height", 2000}});
    EXPECT_EQ(para().objects.size(), 1u);
    EXPECT_EQ(s.selection, selected);
    const auto* group = para().objects[0].as<obj::Group>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->children.size(), 4u);
    EXPECT_FLOAT_EQ(group->children[1].x, (432 - 108) / 2.0f + 12);
    EXPECT_FLOAT_EQ(group->children[1].y, (216 - 72) / 2.0f + 12);
    const auto* big = group->children[3].obj.as<obj::Shape>();
    ASSERT_NE(big, nullptr);
    EXPECT_FLOAT_EQ(big->w, 216);
    EXPECT_FLOAT_EQ(big->h, 216);
    EXPECT_FLOAT_EQ(group->children[3].x, 144);  // centred, then 36 pt along the cascade
    EXPECT_FLOAT_EQ(group->children[3].y, 0);    // but never out of the frame
}

// ---- symbols and cover pages ----

TEST_F(InsertCommands, SymbolsTypeInTheirOwnFont) {
    load("ab");
    caret(0, 1);
    run("insert.symbol", {{"char", "→"}});
    EXPECT_EQ(para().text, "a→b");
    run("insert.symbol", {{"char", "x"}, {"font", "  Wingdings 3 "}});
    run("text.insert", {{"text", "y"}});
    EXPECT_EQ(para().text, "a→xyb");
    const auto& runs = para().runs;
    auto font_at = [&](std::size_t off) {
        std::size_t at = 0;
        for (const auto& r : runs) {
            if (off < at + r.len) return r.props->font;
            at += r.len;
        }
        return std::optional<std::string>();
    };
    EXPECT_EQ(font_at(4), "Wingdings 3");
    EXPECT_NE(font_at(5), "Wingdings 3");
    // Spaces alone are no font; a selection is replaced.
    select(0, 0, 0, 1);
    run("insert.symbol", {{"char", "Ω"}, {"font", "   "}});
    EXPECT_EQ(para().text, "Ω→xyb");
    EXPECT_EQ(fails("insert.symbol", {{"char", ""}}), "bad parameters: char: 1–64 characters");
    EXPECT_EQ(fails("insert.symbol", {{"char", std::string(65, 'z')}}), "bad parameters: char: 1–64 characters");
    EXPECT_EQ(fails("insert.symbol"), "bad parameters: `char` (string) is required");
    EXPECT_EQ(fails("insert.symbol", {{"char", "z"}, {"font", std::string(257, 'F')}}),
              "bad parameters: font: a family name");
    run("insert.symbol", {{"char", std::string(64, 'z')}});
}

TEST_F(InsertCommands, CoverPageOpensTheDocument) {
    load("Hello");
    caret(0, 3);
    run("insert.coverPage", json::object());
    ASSERT_EQ(body_size(), 27u);
    EXPECT_EQ(para(8).text, "Document Title");
    EXPECT_EQ(para(8).props->style, "Title");
    ASSERT_TRUE(para(8).props->borders && para(8).props->borders->bottom);
    EXPECT_FLOAT_EQ(para(8).props->borders->bottom->width, 2);
    EXPECT_FALSE(para(8).props->borders->top);
    EXPECT_EQ(para(8).runs[0].props->size, 44.0f);
    EXPECT_EQ(para(9).text, "Document subtitle");
    EXPECT_EQ(para(9).props->style, "Subtitle");
    EXPECT_EQ(para(24).text, s.author);
    EXPECT_EQ(para(24).runs[0].props->bold, true);
    EXPECT_TRUE(para(25).text.ends_with(", 20" + para(25).text.substr(para(25).text.size() - 3, 2) + "\f"));
    EXPECT_EQ(para(26).text, "Hello");
    for (uint32_t i : {0u, 7u, 10u, 23u}) EXPECT_TRUE(para(i).text.empty()) << i;
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 0)));
    // The cover is one page: the document's own text begins the second.
    const auto laid = engine::io::export_layout(s.doc, false);
    ASSERT_TRUE(!laid.pages.empty());
    EXPECT_EQ(laid.pages.size(), 2u);
    // A given empty author stays empty; a second cover page goes before the first.
    run("insert.coverPage", {{"author", ""}, {"title", "Second"}});
    ASSERT_EQ(body_size(), 53u);
    EXPECT_EQ(para(8).text, "Second");
    EXPECT_TRUE(para(24).text.empty());
    EXPECT_EQ(para(34).text, "Document Title");
}

// ---- breaks, drop caps, lines and links ----

TEST_F(InsertCommands, BreaksDropCapsLinesAndLinks) {
    load("abcd");
    select(0, 1, 0, 3);
    run("insert.pageBreak");
    EXPECT_EQ(para().text, "a\fd");

    load("abcd");
    caret(0, 2);
    run("insert.blankPage");
    ASSERT_EQ(body_size(), 2u);
    EXPECT_EQ(para(0).text, "ab\f");
    EXPECT_EQ(para(1).text, "\fcd");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 0)));

    load("one\ntwo");
    select(0, 0, 1, 1);
    struct Case {
        json args;
        uint8_t lines;
    } cases[] = {{{{"lines", 0}}, 0},  {{{"lines", 25}}, 10}, {{{"lines", 2.7}}, 2},
                 {{{"lines", -1}}, 3}, {json::object(), 3},   {json::array(), 3}};
    for (const auto& c : cases) {
        run("insert.dropCap", c.args);
        EXPECT_EQ(para(0).props->dropCap, c.lines) << c.args.dump();
        EXPECT_EQ(para(1).props->dropCap, c.lines) << c.args.dump();
    }

    load("boxed");
    doc::props::Borders box;
    doc::props::Border side;
    side.style = doc::props::BorderStyle::double_;
    side.width = 3;
    box.top = box.left = box.bottom = box.right = side;
    edit_para(0).props.mut().borders = box;
    run("insert.horizontalLine");
    const auto& borders = para().props->borders;
    ASSERT_TRUE(borders && borders->bottom);
    EXPECT_FALSE(borders->top || borders->left || borders->right || borders->between || borders->inside_v);
    EXPECT_EQ(borders->bottom->style, doc::props::BorderStyle::single);
    EXPECT_FLOAT_EQ(borders->bottom->width, 1.5f);
    EXPECT_FALSE(borders->bottom->color);
    EXPECT_FLOAT_EQ(borders->bottom->space, 0);

    // Link removal takes the "Hyperlink" style with the link, and leaves any other style.
    load("linked other");
    ASSERT_TRUE(s.doc.format_range(doc::Pos::body(0, 0), doc::Pos::body(0, 6), [](doc::props::CharProps& c) {
        c.link = "https://example.org/";
        c.style = "Hyperlink";
    }));
    ASSERT_TRUE(s.doc.format_range(doc::Pos::body(0, 6), doc::Pos::body(0, 12), [](doc::props::CharProps& c) {
        c.link = "#_top";
        c.style = "Strong";
    }));
    select(0, 0, 0, 12);
    run("insert.removeLink");
    for (const auto& r : para().runs) {
        EXPECT_FALSE(r.props->link);
        EXPECT_NE(r.props->style, "Hyperlink");
    }
    EXPECT_EQ(para().runs.back().props->style, "Strong");
}

// ---- tracked changes ----

// While changes are tracked what the commands put in is a tracked insertion: rejecting every
// change gives the text and objects back as they were.
TEST_F(InsertCommands, TrackedInsertionsAreRejectedWhole) {
    const char* ids[] = {"insert.picture", "insert.shape",     "insert.textBox",  "insert.icon",
                         "insert.table",   "insert.coverPage", "insert.blankPage"};
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        load("alpha beta\ngamma");
        s.doc.settings.trackChanges = true;
        const doc::Document before = s.doc;
        caret(1, 0);
        json args = json::object();
        if (std::string_view(id) == "insert.picture") args["data"] = picture_data("testPNG.png");
        if (std::string_view(id) == "insert.icon") args["id"] = "sun";
        run(id, args);
        EXPECT_NE(s.doc.body, before.body);
        run("review.rejectAll");
        ASSERT_EQ(body_size(), 2u);
        EXPECT_EQ(para(0).text, "alpha beta");
        EXPECT_EQ(para(1).text, "gamma");
        EXPECT_TRUE(para(1).objects.empty());
    }
    // A table inside a paragraph splits it; rejecting the changes joins the halves again.
    load("alpha beta");
    s.doc.settings.protection = "trackedChanges";
    caret(0, 3);
    run("insert.table");
    EXPECT_EQ(body_size(), 3u);
    s.doc.settings.protection.reset();
    run("review.rejectAll");
    ASSERT_EQ(body_size(), 1u);
    EXPECT_EQ(para().text, "alpha beta");
}

// ---- text from a file ----

TEST_F(InsertCommands, TextFromFileTakesItsPicturesListsAndStylesAlong) {
    // The destination already has a picture and a list, so the file's names and ids must move.
    load("first\nsecond");
    run("insert.picture", {{"data", picture_data("testPNG.png")}});
    select(1, 0, 1, 0);
    run("para.bullets");
    const std::size_t own_nums = s.doc.numbering.nums.size();
    ASSERT_GE(own_nums, 1u);
    const uint32_t own_list = para(1).props->numbering->num;

    caret(0, 5);  // after the picture and "fi"
    EXPECT_EQ(fails("insert.textFromFile"), "bad parameters: `path` (string) is required");
    EXPECT_EQ(fails("insert.textFromFile", {{"path", "/nonexistent/file.docx"}}).rfind("/nonexistent/file.docx", 0),
              0u);
    run("insert.textFromFile", {{"path", testdata("docx", "test_2006ml.docx").string()}});

    // Every picture names media of this document; the file's pictures came along.
    std::set<std::string> named;
    std::size_t listed = 0;
    for (const auto* p : all_paras(s.doc)) {
        for (const auto& o : p->objects)
            if (const auto* image = o.as<obj::Image>()) {
                EXPECT_TRUE(s.doc.media.contains(image->media)) << image->media;
                named.insert(image->media);
            }
        if (p->props->numbering && p->props->numbering->num != 0) {
            const uint32_t num = p->props->numbering->num;
            if (num == own_list) continue;
            ++listed;
            bool found = false;
            for (const auto& n : s.doc.numbering.nums) found |= n.id == num;
            EXPECT_TRUE(found) << num;
            // Its list style is the file's, taken over after our own.
            EXPECT_GT(num, own_list);
        }
        if (p->section) {
            EXPECT_FALSE(p->section->headers.default_ || p->section->headers.first || p->section->headers.even);
            EXPECT_FALSE(p->section->titlePage);
        }
    }
    // Its notes and comments came along, and the text refers to them under their new ids.
    std::size_t notes = 0, comments = 0;
    for (const auto* p : all_paras(s.doc))
        for (const auto& o : p->objects) {
            if (const auto* n = o.as<obj::NoteRef>()) {
                ++notes;
                ASSERT_TRUE(s.doc.parts.contains(n->id));
                EXPECT_EQ(s.doc.parts.at(n->id).kind,
                          n->kind == doc::para::NoteKind::footnote ? doc::PartKind::footnote : doc::PartKind::endnote);
                EXPECT_FALSE(s.doc.story_text(doc::StoryRef::Part(n->id), false).empty());
            }
            if (const auto* c = o.as<obj::CommentStart>()) {
                ++comments;
                ASSERT_TRUE(s.doc.comments.contains(c->id));
                EXPECT_EQ(s.doc.parts.at(s.doc.comments.at(c->id).part).kind, doc::PartKind::comment);
            }
        }
    EXPECT_EQ(notes, 2u);
    EXPECT_EQ(comments, 1u);
    EXPECT_GE(named.size(), 2u);  // our PNG and at least the file's photograph
    EXPECT_GE(listed, 2u);
    EXPECT_GT(s.doc.numbering.nums.size(), own_nums);
    EXPECT_EQ(para(0).text.substr(0, 5),
              "\xEF\xBF\xBC"
              "fi");
    // Undo takes the whole insertion back.
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(s.doc.media.size(), 1u);
    EXPECT_EQ(s.doc.numbering.nums.size(), own_nums);
}

// Updating fields never reads a file that a field names: INCLUDETEXT and INCLUDEPICTURE keep
// the results they have, whatever the update answers.
TEST_F(InsertCommands, FieldUpdateLeavesIncludedFilesUnread) {
    quirewell::testing::TempFolder dir;
    std::ofstream(dir / "secret.txt") << "SECRET WORDS";
    const std::string png = quirewell::testing::file_bytes(testdata("pictures", "testPNG.png"));
    std::ofstream(dir / "p.png", std::ios::binary).write(png.data(), static_cast<std::streamsize>(png.size()));
    load("text");
    obj::Field text;
    text.instr = "INCLUDETEXT \"" + (dir / "secret.txt").string() + "\"";
    text.result = "kept text";
    obj::Field image;
    image.instr = "INCLUDEPICTURE \"" + (dir / "p.png").string() + "\"";
    image.result = "kept picture";
    ASSERT_TRUE(s.doc.insert_object(doc::Pos::body(0, 4), doc::para::InlineObject(image), {}));
    ASSERT_TRUE(s.doc.insert_object(doc::Pos::body(0, 4), doc::para::InlineObject(text), {}));
    select(0, 0, 0, para().text.size());
    (void)s.run("references.updateFields", json::object());
    ASSERT_EQ(para().objects.size(), 2u);
    EXPECT_EQ(para().objects[0].as<obj::Field>()->result, "kept text");
    EXPECT_EQ(para().objects[1].as<obj::Field>()->result, "kept picture");
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), true).find("SECRET"), std::string::npos);
    EXPECT_TRUE(s.doc.media.empty());
}

// A pasted text box's picture names the media it was stored under here, not a picture of this
// document that happens to carry the foreign name.
TEST_F(InsertCommands, PastedTextBoxesReferToTheAdoptedPictures) {
    load("x");
    s.doc.media.emplace("image1.png", doc::Bytes(std::vector<uint8_t>{1, 2, 3}));
    doc::Document foreign;
    foreign.media.emplace("image1.png", doc::Bytes(std::vector<uint8_t>{7, 7, 7}));
    obj::Image image;
    image.media = "image1.png";
    image.w = image.h = 10;
    doc::para::Paragraph inside;
    ASSERT_TRUE(inside.insert_object(0, doc::para::InlineObject(image), {}));
    doc::Blocks blocks;
    blocks.emplace_back(doc::Block(std::move(inside)));
    const uint32_t box = foreign.add_part(doc::PartKind::textBox, std::move(blocks));
    obj::Shape frame;
    frame.kind = doc::para::ShapeKind::textBox;
    frame.story = box;
    ASSERT_TRUE(foreign.insert_object(doc::Pos::body(0, 0), doc::para::InlineObject(frame), {}));

    const doc::edit::Fragment f = cmd::paste::adopt(s, std::move(foreign));
    ASSERT_EQ(f.parts.count(box), 1u);
    const auto* p = f.parts.at(box).blocks[0]->para();
    ASSERT_NE(p, nullptr);
    const auto* adopted = p->objects[0].as<obj::Image>();
    ASSERT_NE(adopted, nullptr);
    EXPECT_NE(adopted->media, "image1.png");
    ASSERT_TRUE(s.doc.media.contains(adopted->media));
    EXPECT_EQ(*s.doc.media.at(adopted->media), doc::Bytes(std::vector<uint8_t>{7, 7, 7}));
}

// ---- a built document saved and read again ----

TEST_F(InsertCommands, SavedDocumentReadsBack) {
    load("Title line\nafter");
    caret(0, 10);
    run("insert.table", {{"rows", 3}, {"cols", 3}});
    run("text.insert", {{"text", "cell"}});
    caret(2, 0);
    run("insert.picture", {{"data", picture_data("jfif-iguana.jpg")}});
    run("insert.picture", {{"data", picture_data("testTIFF.tif")}});
    run("insert.shape", json::object());
    run("insert.pageBreak");
    run("insert.horizontalLine");

    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();

    // Our reader: the same table, pictures and media.
    auto back = io::open_bytes("built.docx", *bytes);
    ASSERT_TRUE(back) << back.error().message();
    const auto* t = back->table(doc::StoryRef::Body(), doc::Path::top(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows.size(), 3u);
    EXPECT_EQ(t->grid, table_at(1)->grid);
    EXPECT_EQ(back->story_text(doc::StoryRef::Body(), false), s.doc.story_text(doc::StoryRef::Body(), false));
    ASSERT_EQ(back->media.size(), 2u);
    std::set<std::string> exts;
    for (const auto& [name, data] : back->media) {
        exts.insert(name.substr(name.rfind('.') + 1));
        EXPECT_TRUE(*data == *s.doc.media.begin()->second || *data == *std::next(s.doc.media.begin())->second);
    }
    EXPECT_EQ(exts, (std::set<std::string>{"jpeg", "tiff"}));
    EXPECT_EQ(back->para(doc::StoryRef::Body(), doc::Path::top(2))->props->borders, para(2).props->borders);

    // python-docx: the table's shape and the picture parts with their content types.
    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    quirewell::testing::TempFolder dir;
    const auto path = dir / "built.docx";
    std::ofstream(path, std::ios::binary).write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    const std::string out = run_python(
        "import docx,sys\n"
        "d=docx.Document(sys.argv[1])\n"
        "t=d.tables[0]\n"
        "print(len(d.tables), len(t.rows), len(t.columns), t.cell(0,0).text)\n"
        "for s in d.inline_shapes:\n"
        "    rid=s._inline.graphic.graphicData.pic.blipFill.blip.embed\n"
        "    print(d.part.related_parts[rid].content_type)\n",
        path);
    EXPECT_EQ(out, "1 3 3 cell\nimage/jpeg\nimage/tiff\n");
}

}  // namespace
