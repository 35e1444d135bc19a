// Bookmarks and hyperlinks through Session::run: the name rule, bookmarks put in, moved and
// deleted, links to addresses, bookmarks and the top of the document, the places a link can
// lead to, and which targets become links of an exported PDF. A document built by the insert
// commands is saved as DOCX, read by python-docx and by our reader.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/document.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/cmd/insert/bookmarks.hpp"
#include "engine/cmd/target.hpp"
#include "engine/io/io.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "python_script.hpp"
#include "testing/files.hpp"
#include "testing/tools.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;
namespace obj = doc::para::obj;
namespace insert = quirewell::engine::cmd::insert;

namespace {

const std::string kRule =
    "bad parameters: bookmark names start with a letter, have no spaces and at most 40 characters";

class Links : public engine::testing::CommandTest {
protected:
    // "name@offset" of every bookmark mark of the paragraph ("<" start, ">" end).
    std::vector<std::string> marks(const doc::para::Paragraph& p) const {
        std::vector<std::string> out;
        for (const auto& [off, o] : doc::para::placed_objects(p)) {
            if (const auto* b = o->as<obj::BookmarkStart>()) out.push_back("<" + b->name + "@" + std::to_string(off));
            if (const auto* e = o->as<obj::BookmarkEnd>()) out.push_back(">" + e->name + "@" + std::to_string(off));
        }
        return out;
    }
    using Marks = std::vector<std::string>;
};

TEST(BookmarkNames, TheRule) {
    const std::pair<std::string, bool> cases[] = {
        {"Intro", true},
        {"_x", true},
        {"a-b", true},
        {"tab\tinside", true},  // only the space counts as a space
        {std::string(40, 'n'), true},
        {"", false},
        {"1st", false},
        {"two words", false},
        {std::string(41, 'n'), false},
        {"日本語日本語日本語日本語日本", false},  // 14 characters, 42 bytes
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(insert::bookmark_name_ok(name), ok) << name;
}

TEST_F(Links, BookmarksArePutInMovedAndDeleted) {
    load("alpha beta\ngamma");
    const struct {
        json args;
        std::string error;
    } refused[] = {
        {json::object(), "bad parameters: `name` (string) is required"},
        {json{{"name", 7}}, "bad parameters: `name` (string) is required"},
        {json{{"name", "1st"}}, kRule},
        {json{{"name", "two words"}}, kRule},
        {json{{"name", "  "}}, kRule},
    };
    for (const auto& c : refused) EXPECT_EQ(fails("insert.bookmark", c.args), c.error) << c.args.dump();

    select(0, 6, 0, 10);
    const json answer = run("insert.bookmark", {{"name", " Intro "}});
    EXPECT_EQ(answer, cmd::sel_result(s)) << "the selection, still on \"beta\"";
    EXPECT_EQ(marks(para(0)), (Marks{"<Intro@6", ">Intro@13"}));
    auto range = insert::bookmark_range(s.doc, "Intro");
    ASSERT_TRUE(range);
    EXPECT_EQ(*range, std::pair(doc::Pos::body(0, 9), doc::Pos::body(0, 13)));
    EXPECT_EQ(para(0).text.substr(9, 4), "beta");

    // Typing over the selection replaces the bookmarked word and keeps both marks around the
    // new text.
    {
        const doc::Document before = s.doc;
        const Selection kept = s.selection;
        run("text.insert", {{"text", "BETA"}});
        EXPECT_EQ(para(0).text.substr(9, 4), "BETA");
        EXPECT_EQ(marks(para(0)), (Marks{"<Intro@6", ">Intro@13"}));
        s.doc = before;
        s.selection = kept;
    }

    // Renaming the same text to a name that breaks the rule is refused; the bookmark stays.
    EXPECT_EQ(fails("insert.bookmark", {{"name", "9lives"}}), kRule);
    EXPECT_EQ(marks(para(0)), (Marks{"<Intro@6", ">Intro@13"}));

    // The same name elsewhere, a header included, moves it; a caret gives an empty span.
    const std::uint32_t header = s.doc.add_part(doc::PartKind::header, doc::Document::from_text("head").body);
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Part(header), doc::Path::top(0), 2});
    run("insert.bookmark", {{"name", "Intro"}});
    EXPECT_EQ(marks(para(0)), Marks{});
    EXPECT_EQ(para(0).text, "alpha beta");
    const auto& in_header = *s.doc.parts.at(header).blocks[0]->para();
    EXPECT_EQ(marks(in_header), (Marks{"<Intro@2", ">Intro@5"}));
    EXPECT_EQ(insert::bookmark_range(s.doc, "Intro"), std::nullopt) << "only the body's bookmarks are found";

    // Deleting: an unknown name fails and changes nothing; a known one takes both marks out
    // and the selection stays on the same text.
    caret(1, 1);
    run("insert.bookmark", {{"name", "Later"}});
    select(1, 0, 1, 11);  // all of "g" Later "amma"
    EXPECT_EQ(fails("insert.deleteBookmark", {{"name", "Nowhere"}}), "bad parameters: no bookmark `Nowhere`");
    EXPECT_EQ(marks(para(1)), (Marks{"<Later@1", ">Later@4"}));
    run("insert.deleteBookmark", {{"name", " Later "}});
    EXPECT_EQ(para(1).text, "gamma");
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(1, 0), doc::Pos::body(1, 5)}));

    // A lone end mark is no bookmark: the command fails and the mark is put back.
    ASSERT_TRUE(edit_para(1).insert_object(2, obj::BookmarkEnd{"Stray"}, {}));
    EXPECT_EQ(fails("insert.deleteBookmark", {{"name", "Stray"}}), "bad parameters: no bookmark `Stray`");
    EXPECT_EQ(marks(para(1)), Marks{">Stray@2"});
}

TEST_F(Links, TheSpanOfABookmarkEndsAtItsFirstEndMarkAfterIt) {
    load("abcdef\nxyz");
    // An end mark of the name before the start does not count; one in a later paragraph does.
    ASSERT_TRUE(edit_para(1).insert_object(1, obj::BookmarkEnd{"B"}, {}));
    ASSERT_TRUE(edit_para(0).insert_object(4, obj::BookmarkStart{"B"}, {}));
    ASSERT_TRUE(edit_para(0).insert_object(1, obj::BookmarkEnd{"B"}, {}));
    ASSERT_TRUE(edit_para(0).insert_object(0, obj::BookmarkStart{"Open"}, {}));
    EXPECT_EQ(insert::bookmark_range(s.doc, "B"), std::pair(doc::Pos::body(0, 13), doc::Pos::body(1, 1)));
    EXPECT_EQ(insert::bookmark_range(s.doc, "Open"), std::pair(doc::Pos::body(0, 3), doc::Pos::body(0, 3)));
    EXPECT_EQ(insert::bookmark_range(s.doc, "b"), std::nullopt) << "names match exactly";
}

TEST_F(Links, LinksToAddressesBookmarksAndTheTop) {
    load("see the report\n");
    const auto linked = [&](uint32_t block, std::size_t off) {
        const auto& c = para(block).props_at(off);
        return c.link.value_or("(none)") + "|" + c.style.value_or("(none)");
    };
    // A caret: the text goes in linked, after the typed text's formatting.
    caret(0, 4);
    s.typing_props = doc::props::CharProps{};
    s.typing_props->bold = true;
    run("insert.link", {{"url", "https://example.com/r"}, {"text", "x"}});
    EXPECT_EQ(para(0).text, "see xthe report");
    EXPECT_EQ(linked(0, 5), "https://example.com/r|Hyperlink");
    EXPECT_EQ(para(0).props_at(5).bold, true);
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 5)));
    EXPECT_FALSE(s.typing_props);

    // A selection is linked in place and "text" plays no part; the target may be of any scheme.
    select(0, 9, 0, 15);
    run("insert.link", {{"url", "ftp://files.example.com/report"}, {"text", "ignored"}});
    EXPECT_EQ(para(0).text, "see xthe report");
    EXPECT_EQ(linked(0, 10), "ftp://files.example.com/report|Hyperlink");
    EXPECT_EQ(linked(0, 8), "(none)|(none)");

    caret(1);
    run("insert.link", {{"top", true}});
    EXPECT_EQ(para(1).text, "Top of the Document");
    EXPECT_EQ(linked(1, 1), "#_top|Hyperlink");

    // No target: the link dialog opens and nothing changes.
    for (const json& args : {json::object(), json{{"top", false}}, json{{"heading", -2}}}) {
        s.ui_requests.clear();
        const doc::Document before = s.doc;
        run("insert.link", args);
        ASSERT_EQ(s.ui_requests.size(), 1u) << args.dump();
        EXPECT_EQ(s.ui_requests[0].get(), (json{{"open", "link"}}));
        EXPECT_TRUE(s.doc == before);
    }

    // Bookmarks: hidden ones too, when they exist.
    ASSERT_TRUE(edit_para(0).insert_object(0, obj::BookmarkStart{"_Toc000000001"}, {}));
    caret(1, 0);
    run("insert.link", {{"bookmark", "_Toc000000001"}, {"text", "Back"}});
    EXPECT_EQ(linked(1, 1), "#_Toc000000001|Hyperlink");
    EXPECT_EQ(fails("insert.link", {{"bookmark", "Missing"}}), "bad parameters: no bookmark `Missing`");
    EXPECT_EQ(fails("insert.link", {{"heading", 0}}), "bad parameters: block 0 is not a heading");

    // While changes are tracked the text put in is a tracked insertion: rejecting the changes
    // takes it out again.
    {
        const doc::Document before = s.doc;
        const Selection kept = s.selection;
        s.doc.settings.trackChanges = true;
        caret(0, 0);
        run("insert.link", {{"url", "https://example.com/t"}, {"text", "new "}});
        EXPECT_TRUE(para(0).props_at(1).ins.has_value());
        run("review.rejectAll");
        EXPECT_EQ(para(0).text, before.body[0]->para()->text);
        s.doc = before;
        s.selection = kept;
    }

    // The target's length.
    EXPECT_EQ(fails("insert.link", {{"url", ""}}), "bad parameters: bad url");
    EXPECT_EQ(fails("insert.link", {{"url", std::string(4097, 'u')}}), "bad parameters: bad url");
    run("insert.link", {{"url", std::string(4096, 'u')}, {"text", "long"}});
    EXPECT_EQ(para(1).props_at(5).link->size(), 4096u);
}

TEST_F(Links, TargetsListTheVisibleBookmarksOnce) {
    load("one\ntwo");
    EXPECT_EQ(run("link.targets"), (json{{"top", true}, {"headings", json::array()}, {"bookmarks", json::array()}}));
    for (const auto& [block, name] :
         {std::pair{1u, "Beta"}, std::pair{0u, "_Hidden"}, std::pair{0u, "Alpha"}, std::pair{1u, "Alpha"}})
        ASSERT_TRUE(edit_para(block).insert_object(0, obj::BookmarkStart{name}, {}));
    EXPECT_EQ(run("link.targets")["bookmarks"], (json{"Alpha", "Beta"}));
}

// Every target is kept in the document, but only web, mail and internal ones become links of
// an exported PDF.
TEST_F(Links, HeadingsAreOfferedAndALinkToOneGetsItsHiddenBookmark) {
    load("Intro\nBody text");
    caret(0, 0);
    run("para.heading1");
    EXPECT_EQ(run("link.targets")["headings"], (json{{{"block", 0}, {"level", 1}, {"text", "Intro"}}}));
    select(1, 0, 1, 4);
    run("insert.link", {{"heading", 0}});
    const auto bookmarks = s.doc.bookmarks(s.doc.body);
    ASSERT_EQ(bookmarks.size(), 1u);
    EXPECT_TRUE(bookmarks[0].first.starts_with("_Toc")) << bookmarks[0].first;
    EXPECT_EQ(para(1).runs.front().props->link, "#" + bookmarks[0].first);
    EXPECT_EQ(fails("insert.link", {{"heading", 1}}).substr(0, 15), "bad parameters:") << "the body is no heading";
}

TEST_F(Links, OnlyFollowableTargetsBecomePdfLinks) {
    QW_NEED_TOOL(quirewell::testing::have_program("mutool"), "mutool");
    load("Intro\nweb\nmail\nfiles\nscript\nlocal\nback");
    run("insert.bookmark", {{"name", "Intro"}});
    const std::pair<uint32_t, const char*> targets[] = {
        {1, "https://example.com/web"}, {2, "mailto:someone@example.com"}, {3, "ftp://example.com/files"},
        {4, "javascript:alert(1)"},     {5, "file:///etc/passwd"},
    };
    for (const auto& [block, url] : targets) {
        select(block, 0, block, 3);
        run("insert.link", {{"url", url}});
    }
    select(6, 0, 6, 4);
    run("insert.link", {{"bookmark", "Intro"}});
    for (const auto& [block, url] : targets) EXPECT_EQ(para(block).props_at(1).link, url);

    quirewell::testing::TempFolder folder{"qw_links_"};
    const std::string path = (folder / "links.pdf").string();
    ASSERT_TRUE(s.run("file.exportPdf", {{"path", path}}));
    const std::string objects = quirewell::testing::run("mutool show '" + path + "' grep").second;
    EXPECT_NE(objects.find("/URI(https://example.com/web)"), std::string::npos) << objects;
    EXPECT_NE(objects.find("/URI(mailto:someone@example.com)"), std::string::npos);
    EXPECT_NE(objects.find("/Dest["), std::string::npos) << "the link to the bookmark";
    for (const char* never : {"ftp:", "javascript", "/etc/passwd"})
        EXPECT_EQ(objects.find(never), std::string::npos) << never;
}

// A document made by the header, field, bookmark and link commands, saved as DOCX: python-docx
// finds the header and footer parts with their text, the field instructions and the links, and
// our reader gives the same document back.
TEST_F(Links, ADocumentBuiltByTheCommandsSurvivesDocx) {
    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    Services services;
    services.layout = page_layout_service();
    s.set_services(std::move(services));
    load("Summary\nsee ");
    s.doc.core.title = "Field guide";
    run("insert.header", {{"preset", "title"}});
    run("insert.pageNumber", {{"format", "x of y"}});
    caret(0, 7);
    run("insert.field", {{"instr", " AUTHOR "}, {"result", "Ann"}});
    select(0, 0, 0, 7);
    run("insert.bookmark", {{"name", "Summary"}});
    caret(1, 4);
    run("insert.link", {{"url", "https://example.com/guide"}, {"text", "the guide"}});
    run("insert.link", {{"bookmark", "Summary"}, {"text", " or above"}});
    run("insert.dateTime", {{"format", "yyyy"}, {"update", true}});

    quirewell::testing::TempFolder folder{"qw_built_"};
    const std::string path = (folder / "built.docx").string();
    ASSERT_TRUE(s.run("file.save", {{"path", path}}));
    const std::string script =
        "import docx,sys\n"
        "from docx.oxml.ns import qn\n"
        "d=docx.Document(sys.argv[1])\n"
        "s=d.sections[0]\n"
        "print(s.header.paragraphs[0].text, s.header.paragraphs[0].alignment)\n"
        "print([t.text for t in s.footer._element.iter(qn('w:instrText'))], s.footer.paragraphs[0].text)\n"
        "body=d.element.body\n"
        "print([t.text for t in body.iter(qn('w:instrText'))] + [f.get(qn('w:instr')) for f in "
        "body.iter(qn('w:fldSimple'))])\n"
        "print([b.get(qn('w:name')) for b in body.iter(qn('w:bookmarkStart'))])\n"
        "for h in body.iter(qn('w:hyperlink')):\n"
        "    rid=h.get(qn('r:id'))\n"
        "    print(d.part.rels[rid].target_ref if rid else '#'+h.get(qn('w:anchor')), "
        "''.join(t.text for t in h.iter(qn('w:t'))))\n";
    const std::string out = engine::testing::run_python(folder.path(), script, path);
    EXPECT_EQ(out,
              "Field guide CENTER (1)\n"
              "[' PAGE ', ' NUMPAGES '] Page 1 of 1\n"
              "[' AUTHOR ', ' DATE \\\\@ \"yyyy\" ']\n"
              "['Summary']\n"
              "https://example.com/guide the guide\n"
              "#Summary  or above\n")
        << out;

    auto reopened = io::open_path(path);
    ASSERT_TRUE(reopened) << reopened.error().message();
    const doc::Document& d = *reopened;
    EXPECT_EQ(d.story_text(doc::StoryRef::Part(*d.lastSection.headers.default_), false), "Field guide");
    EXPECT_EQ(d.story_text(doc::StoryRef::Body(), false), s.doc.story_text(doc::StoryRef::Body(), false));
    const auto* body1 = d.para(doc::StoryRef::Body(), doc::Path::top(1));
    ASSERT_TRUE(body1);
    EXPECT_EQ(body1->props_at(5).link, "https://example.com/guide");
    EXPECT_EQ(body1->props_at(5).style, "Hyperlink");
    EXPECT_EQ(body1->props_at(14).link, "#Summary");
    EXPECT_EQ(insert::bookmark_range(d, "Summary"), insert::bookmark_range(s.doc, "Summary"));
}

}  // namespace
