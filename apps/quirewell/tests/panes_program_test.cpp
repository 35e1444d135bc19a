// The real program under a display: the side panes driven through the control channel, with
// their rows and buttons clicked and typed into, and checked in screenshots.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clipboard_turn.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace panes_program_test {

using namespace quirewell::testing;

// The pane entry of that id as last drawn, or null.
Json pane(Program& p, const std::string& id) {
    const Json ui = p.call("ui.inspect");
    for (const Json& e : ui["result"]["panes"])
        if (e["id"] == id) return e;
    return nullptr;
}

void click_rect(Program& p, const Json& rect) {
    const float x = rect[0].get<float>() + rect[2].get<float>() / 2,
                y = rect[1].get<float>() + rect[3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
}

using Outline = std::vector<std::pair<std::string, int>>;

// The outline of the diagram in the first paragraph.
Outline outline(Program& p) {
    Outline out;
    const Json para = run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"];
    for (const Json& o : para["objects"])
        if (o.contains("graphic") && o["graphic"].contains("smartArt"))
            for (const Json& i : o["graphic"]["smartArt"]["items"])
                out.emplace_back(i["text"].get<std::string>(), i.value("level", 0));
    return out;
}

TEST(PanesProgram, SmartArtTextPaneEditsTheOutline) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("panes-smartart");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Intro"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"], true);
    ASSERT_EQ(run(p, "insert.smartArt", {{"layout", "hierarchy"}})["ok"], true);
    frames(p);
    const float canvas_width = p.call("ui.inspect")["result"]["canvasRect"][2].get<float>();
    ASSERT_EQ(pane(p, "smart_art_pane"), nullptr);
    ASSERT_EQ(run(p, "smartArt.textPane", {{"value", true}})["ok"], true);
    frames(p);
    Json sa = pane(p, "smart_art_pane");
    ASSERT_TRUE(sa.is_object());
    EXPECT_EQ(sa["rect"][0], 0);
    EXPECT_EQ(sa["rect"][2], 250);
    EXPECT_EQ(p.call("ui.inspect")["result"]["canvasRect"][2], canvas_width - 250);
    ASSERT_EQ(sa["rows"].size(), 6u) << sa.dump();
    EXPECT_EQ(sa["selected"], nullptr);
    // Deeper items are indented 16 points a level.
    EXPECT_EQ(sa["rows"][1][0].get<float>() - sa["rows"][0][0].get<float>(), 16.0f);
    EXPECT_EQ(sa["rows"][2][0].get<float>() - sa["rows"][0][0].get<float>(), 32.0f);
    EXPECT_EQ(sa["buttons"]["Remove"]["enabled"], false);  // nothing selected
    EXPECT_EQ(sa["buttons"]["Add"]["enabled"], true);
    const Json remove = sa["buttons"]["Remove"]["rect"];
    EXPECT_LE(remove[0].get<float>() + remove[2].get<float>(), 250 - 10) << "the buttons fit the pane";
    // 4 points under the hint, besides the toolkit's item spacing of 4 between two items; the list
    // is as high as its rows, and the buttons stand in one row under it. The toolkit puts windows
    // on whole pixels, so edges may be half a point off.
    const auto top = [](const Json& r) { return r[1].get<float>(); };
    const auto bottom_of = [](const Json& r) { return r[1].get<float>() + r[3].get<float>(); };
    EXPECT_NEAR(top(sa["list"]) - bottom_of(sa["hint"]), 4 + 4, 0.5);
    EXPECT_NEAR(top(sa["list"]), top(sa["rows"][0]), 0.5);
    EXPECT_NEAR(bottom_of(sa["list"]), bottom_of(sa["rows"][5]), 0.5);
    for (const char* b : {"Add", "Promote", "Demote"}) EXPECT_EQ(top(sa["buttons"][b]["rect"]), top(remove)) << b;
    EXPECT_LT(top(remove), bottom_of(sa["list"]) + 20);

    auto pic = shots.take(p, "light");
    ASSERT_TRUE(pic);
    const int bottom = sa["rect"][1].get<int>() + sa["rect"][3].get<int>();
    EXPECT_EQ(pic->at(6, bottom - 6), 0xFAFAFAu);  // the pane's background
    // The item texts are drawn in their fields.
    int ink = 0;
    const Json row = sa["rows"][0];
    for (int y = row[1].get<int>(); y < row[1].get<int>() + row[3].get<int>(); ++y)
        for (int x = row[0].get<int>(); x < row[0].get<int>() + 60; ++x) ink += pic->ink(x, y);
    EXPECT_GT(ink, 20);

    // Five characters typed into one item: five edits, one undo step.
    click_rect(p, sa["rows"][1]);
    frames(p);
    EXPECT_EQ(pane(p, "smart_art_pane")["selected"], 1);
    ASSERT_EQ(p.call("ui.key", {{"key", "End"}})["ok"], true);
    for (const char* c : {"a", "b", "c", "d", "e"}) ASSERT_EQ(p.call("ui.text", {{"text", c}})["ok"], true);
    frames(p, 8);
    Outline now = outline(p);
    ASSERT_EQ(now.size(), 6u);
    EXPECT_EQ(now[1], (std::pair<std::string, int>{"Designabcde", 1}));
    EXPECT_EQ(pane(p, "smart_art_pane")["edited"], 1);
    EXPECT_EQ(run(p, "document.text")["result"]["text"].get<std::string>().find("abcde"), std::string::npos)
        << "the typing stayed in the pane";

    // Enter adds an item after the deeper items and moves the typing into it.
    ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
    frames(p, 4);
    sa = pane(p, "smart_art_pane");
    EXPECT_EQ(sa["selected"], 3);
    ASSERT_EQ(sa["rows"].size(), 7u);
    ASSERT_EQ(p.call("ui.text", {{"text", "N"}})["ok"], true);
    frames(p, 3);
    now = outline(p);
    ASSERT_EQ(now.size(), 7u);
    EXPECT_EQ(now[3], (std::pair<std::string, int>{"N", 1}));

    // Undo takes back the new item's text, then the item, then the five characters at once. The
    // field still holding the keyboard lets go instead of writing its text back later.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(run(p, "edit.undo")["ok"], true);
    now = outline(p);
    ASSERT_EQ(now.size(), 6u);
    EXPECT_EQ(now[1].first, "Design");

    // The buttons act on the item last focused.
    frames(p);
    sa = pane(p, "smart_art_pane");
    click_rect(p, sa["rows"][3]);  // "Build"
    frames(p);
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p);
    sa = pane(p, "smart_art_pane");
    EXPECT_EQ(sa["selected"], 3);
    EXPECT_EQ(sa["buttons"]["Remove"]["enabled"], true);
    click_rect(p, sa["buttons"]["Demote"]["rect"]);
    frames(p);
    EXPECT_EQ(outline(p),
              (Outline{{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 2}, {"Code", 3}, {"Tests", 3}}));
    click_rect(p, sa["buttons"]["Promote"]["rect"]);
    frames(p);
    click_rect(p, sa["buttons"]["Remove"]["rect"]);
    frames(p);
    EXPECT_EQ(outline(p), (Outline{{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Code", 1}, {"Tests", 1}}))
        << "the removed item's sub-items take its level";
    EXPECT_EQ(pane(p, "smart_art_pane")["selected"], 2);

    // One item left: Remove is off.
    ASSERT_EQ(run(p, "smartArt.items", {{"items", {"Only"}}})["ok"], true);
    frames(p);
    sa = pane(p, "smart_art_pane");
    EXPECT_EQ(sa["rows"].size(), 1u);
    EXPECT_EQ(sa["buttons"]["Remove"]["enabled"], false);

    // Without the diagram selected the pane hides while its switch stays on; it comes back.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    frames(p);
    EXPECT_EQ(pane(p, "smart_art_pane"), nullptr);
    EXPECT_EQ(p.call("ui.inspect")["result"]["view"]["smartArtPane"], true);
    ASSERT_EQ(run(p, "select.range",
                  {{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 5}}},
                   {"focus", {{"story", "body"}, {"path", {0}}, {"off", 8}}}})["ok"],
              true);
    frames(p);
    sa = pane(p, "smart_art_pane");
    ASSERT_TRUE(sa.is_object());

    // The dark pane, then the close button.
    ASSERT_EQ(p.call("ui.theme", {{"value", "dark"}})["ok"], true);
    pic = shots.take(p, "dark");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->at(6, bottom - 6), 0x262626u);
    p.call("ui.click", {{"x", 250 - 10 - 11}, {"y", sa["rect"][1].get<int>() + 10 + 11}});
    frames(p);
    EXPECT_EQ(p.call("ui.inspect")["result"]["view"]["smartArtPane"], false);
    EXPECT_EQ(pane(p, "smart_art_pane"), nullptr);

    // Enter in a line of a 99-item diagram adds the hundredth item; then Add is off, and Enter
    // adds nothing more.
    ASSERT_EQ(run(p, "smartArt.textPane", {{"value", true}})["ok"], true);
    Json many = Json::array();
    for (int i = 0; i < 99; ++i) many.push_back("item " + std::to_string(i));
    ASSERT_EQ(run(p, "smartArt.items", {{"items", many}})["ok"], true);
    frames(p);
    sa = pane(p, "smart_art_pane");
    ASSERT_TRUE(sa.is_object());
    EXPECT_EQ(sa["buttons"]["Add"]["enabled"], true);
    // Too many rows for the pane: the list stops 40 points above the pane's inner bottom edge
    // (the pane's padding is 10) and scrolls.
    EXPECT_NEAR(bottom_of(sa["list"]) + 40, sa["rect"][1].get<float>() + sa["rect"][3].get<float>() - 10, 0.5);
    EXPECT_GT(bottom_of(sa["rows"][98]), bottom_of(sa["list"]));
    for (std::size_t want : {100u, 100u}) {
        click_rect(p, pane(p, "smart_art_pane")["rows"][0]);
        frames(p);
        ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
        frames(p, 4);
        EXPECT_EQ(outline(p).size(), want);
        EXPECT_EQ(pane(p, "smart_art_pane")["buttons"]["Add"]["enabled"], false);
    }
}

}  // namespace panes_program_test

namespace panes_program_test {

std::string document_text(Program& p) { return run(p, "document.text")["result"]["text"].get<std::string>(); }

Json select_range(Program& p, int block, int from, int to) {
    return run(p, "select.range",
               {{"anchor", {{"story", "body"}, {"path", {block}}, {"off", from}}},
                {"focus", {{"story", "body"}, {"path", {block}}, {"off", to}}}});
}

TEST(PanesProgram, ClipboardPanePastesDeletesAndClears) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("panes-clipboard");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha beta\nGamma"}})["ok"], true);
    ASSERT_EQ(run(p, "edit.clipboardPane", {{"value", true}})["ok"], true);
    frames(p);
    Json cp = pane(p, "clipboard_pane");
    ASSERT_TRUE(cp.is_object());
    EXPECT_EQ(cp["rect"][0], 0);
    EXPECT_EQ(cp["rect"][2], 250);
    EXPECT_EQ(cp["cards"].size(), 0u);
    EXPECT_EQ(cp["enabled"], false);
    EXPECT_EQ(cp["hint"], "Nothing collected yet. Items you copy or cut appear here.");

    {
        ClipboardTurn turn;
        ASSERT_EQ(select_range(p, 0, 0, 5)["ok"], true);
        ASSERT_EQ(run(p, "edit.copy")["ok"], true);
        ASSERT_EQ(select_range(p, 1, 0, 5)["ok"], true);
        ASSERT_EQ(run(p, "edit.copy")["ok"], true);
    }
    frames(p);
    cp = pane(p, "clipboard_pane");
    ASSERT_EQ(cp["cards"].size(), 2u) << cp.dump();
    EXPECT_EQ(cp["cards"][0]["lines"], Json::array({"Gamma"}));  // newest first
    EXPECT_EQ(cp["cards"][1]["lines"], Json::array({"Alpha"}));
    EXPECT_EQ(cp["enabled"], true);
    EXPECT_EQ(cp["hint"], "Click an item to paste it.");
    auto pic = shots.take(p, "light");
    ASSERT_TRUE(pic);
    const Json card = cp["cards"][0]["rect"];
    EXPECT_EQ(pic->at(card[0].get<int>() - 4, card[1].get<int>() + card[3].get<int>() + 4), 0xFFFFFFu)
        << "the card's fill around its text";

    // A click on the second card pastes "Alpha" at the caret; the next typing goes to the page.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 5}}}})["ok"], true);
    click_rect(p, cp["cards"][1]["rect"]);
    frames(p);
    EXPECT_EQ(document_text(p), "Alpha beta\nGammaAlpha");
    ASSERT_EQ(p.call("ui.text", {{"text", "Z"}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(document_text(p), "Alpha beta\nGammaAlphaZ");

    // Delete takes the newest card out; Clear All empties the list.
    click_rect(p, cp["cards"][0]["delete"]);
    frames(p);
    cp = pane(p, "clipboard_pane");
    ASSERT_EQ(cp["cards"].size(), 1u);
    EXPECT_EQ(cp["cards"][0]["lines"], Json::array({"Alpha"}));
    click_rect(p, cp["clearAll"]);
    frames(p);
    cp = pane(p, "clipboard_pane");
    EXPECT_EQ(cp["cards"].size(), 0u);
    EXPECT_EQ(cp["enabled"], false);

    // Beside the SmartArt text pane, the clipboard lies further in.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(run(p, "insert.smartArt")["ok"], true);
    ASSERT_EQ(run(p, "smartArt.textPane", {{"value", true}})["ok"], true);
    frames(p);
    EXPECT_EQ(pane(p, "smart_art_pane")["rect"][0], 0);
    EXPECT_EQ(pane(p, "clipboard_pane")["rect"][0], 250);
    pic = shots.take(p, "both");
    ASSERT_TRUE(pic);

    // The close button.
    cp = pane(p, "clipboard_pane");
    p.call("ui.click", {{"x", 500 - 10 - 11}, {"y", cp["rect"][1].get<int>() + 10 + 11}});
    frames(p);
    EXPECT_EQ(p.call("ui.inspect")["result"]["view"]["clipboardPane"], false);
    EXPECT_EQ(pane(p, "clipboard_pane"), nullptr);
}

}  // namespace panes_program_test

namespace panes_program_test {

// The first object of the first paragraph as the document's JSON form gives it.
Json first_object(Program& p) {
    return run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"]["objects"][0];
}

TEST(PanesProgram, AltTextPaneDescribesObjectsAndTables) {
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("qw-alt-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("panes-alttext");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Intro"}})["ok"], true);
    ASSERT_EQ(run(p, "view.altTextPane", {{"value", true}})["ok"], true);
    frames(p);
    Json at = pane(p, "alt_text_pane");
    ASSERT_TRUE(at.is_object());
    EXPECT_EQ(at["rect"][0], 1440 - 260);
    EXPECT_EQ(at["form"], nullptr);  // nothing to describe

    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"], true);
    ASSERT_EQ(run(p, "insert.smartArt")["ok"], true);
    frames(p);
    at = pane(p, "alt_text_pane");
    ASSERT_EQ(at["form"], "object");
    // Typing changes nothing until the box lets go; then one command describes the diagram. The
    // window shares its display with the programs of other tests, and a window of theirs taking
    // the keyboard drops the draft (as another application does): then it is typed again.
    const Json rect = at["rect"];
    for (int attempt = 0; attempt < 3; ++attempt) {
        click_rect(p, at["boxes"]["alt_obj"]["rect"]);
        frames(p);
        ASSERT_EQ(p.call("ui.text", {{"text", "Team"}})["ok"], true);
        frames(p, 3);
        EXPECT_EQ(first_object(p)["alt"], "");
        auto pic = shots.take(p, "typing");
        ASSERT_TRUE(pic);
        p.call("ui.click",
               {{"x", rect[0].get<float>() + 100}, {"y", rect[1].get<float>() + rect[3].get<float>() - 20}});
        frames(p);
        if (first_object(p)["alt"] == "Team") break;
    }
    EXPECT_EQ(first_object(p)["alt"], "Team");
    ASSERT_EQ(run(p, "edit.undo")["ok"], true);
    EXPECT_EQ(first_object(p)["alt"], "");
    ASSERT_EQ(run(p, "edit.redo")["ok"], true);

    // Decorative: the check box marks it.
    frames(p);
    click_rect(p, pane(p, "alt_text_pane")["decorative"]);
    frames(p);
    EXPECT_EQ(first_object(p)["float"]["alt"]["decorative"], true) << first_object(p)["float"].dump();
    frames(p);
    at = pane(p, "alt_text_pane");
    EXPECT_EQ(at["boxes"]["alt_obj"]["enabled"], false);
    EXPECT_EQ(at["boxes"]["alt_obj"]["current"], "Team");

    // A caret in a table gives the table form.
    const fs::path docx = dir / "TestTableColumns.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "TestTableColumns.docx", docx);
    ASSERT_EQ(p.call("file.open", {{"path", docx.string()}})["ok"], true);
    ASSERT_EQ(run(p, "view.altTextPane", {{"value", true}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0, 0, 0, 0}}, {"off", 0}}}})["ok"], true);
    frames(p, 3);
    at = pane(p, "alt_text_pane");
    ASSERT_EQ(at["form"], "table") << at.dump();
    click_rect(p, at["boxes"]["alt_table_title"]["rect"]);
    frames(p);
    ASSERT_EQ(p.call("ui.text", {{"text", "Columns"}})["ok"], true);
    frames(p, 2);
    ASSERT_EQ(p.call("ui.key", {{"key", "Tab"}})["ok"], true);  // on to the description box
    frames(p, 3);
    auto pic = shots.take(p, "table");
    ASSERT_TRUE(pic);
    at = pane(p, "alt_text_pane");
    EXPECT_EQ(at["boxes"]["alt_table_title"]["current"], "Columns");
    EXPECT_EQ(at["boxes"]["alt_table_text"]["current"], "");
    fs::remove_all(dir);
}

}  // namespace panes_program_test

namespace panes_program_test {

Json caret_at(Program& p, Json path, int off = 0) {
    return run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", std::move(path)}, {"off", off}}}});
}

TEST(PanesProgram, NavigationPaneSearchesAndGoesToHeadings) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("panes-nav");
    ASSERT_EQ(
        run(p, "document.setText", {{"text", "Intro\nChapter one\nbody text here\nSection two\nmore text"}})["ok"],
        true);
    ASSERT_EQ(run(p, "view.navigationPane", {{"value", true}})["ok"], true);
    frames(p);
    Json nav = pane(p, "nav_pane");
    ASSERT_TRUE(nav.is_object());
    EXPECT_EQ(nav["rect"][0], 0);
    EXPECT_EQ(nav["rect"][2], 260);
    EXPECT_EQ(nav["tab"], "headings");
    EXPECT_EQ(nav["headings"].size(), 0u);  // the help text instead

    for (const auto& [block, style] : {std::pair{1, "Heading1"}, std::pair{3, "Heading2"}}) {
        ASSERT_EQ(caret_at(p, {block})["ok"], true);
        ASSERT_EQ(run(p, "styles.apply", {{"style", style}})["ok"], true);
    }
    ASSERT_EQ(caret_at(p, {4}, 2)["ok"], true);
    frames(p);
    nav = pane(p, "nav_pane");
    ASSERT_EQ(nav["headings"].size(), 2u) << nav.dump();
    EXPECT_EQ(nav["headings"][0]["text"], "Chapter one");
    EXPECT_EQ(nav["headings"][1]["current"], true);
    EXPECT_GT(nav["headings"][1]["rect"][0].get<float>(), nav["headings"][0]["rect"][0].get<float>());  // indented
    auto pic = shots.take(p, "headings");
    ASSERT_TRUE(pic);

    // A click on a heading puts the caret at its start and gives the keyboard back to the page.
    click_rect(p, nav["headings"][0]["rect"]);
    frames(p);
    Json sel = run(p, "document.selection")["result"];
    EXPECT_EQ(sel["focus"]["path"], Json::array({1}));
    EXPECT_EQ(sel["focus"]["off"], 0);
    ASSERT_EQ(p.call("ui.text", {{"text", "Z"}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(run(p, "document.text")["result"]["text"].get<std::string>().substr(6, 12), "ZChapter one");

    // Typing in the search box searches as it goes; the Results tab lists the matches.
    click_rect(p, nav["search"]);
    frames(p);
    ASSERT_EQ(p.call("ui.text", {{"text", "text"}})["ok"], true);
    frames(p, 3);
    click_rect(p, nav["tabs"]["results"]);
    frames(p);
    nav = pane(p, "nav_pane");
    EXPECT_EQ(nav["query"], "text");
    EXPECT_EQ(nav["tab"], "results");
    ASSERT_EQ(nav["results"].size(), 2u) << nav.dump();
    pic = shots.take(p, "results");
    ASSERT_TRUE(pic);
    click_rect(p, nav["results"][1]);
    frames(p);
    sel = run(p, "document.selection")["result"];
    EXPECT_EQ(sel["anchor"]["path"], Json::array({4}));
    EXPECT_EQ(sel["focus"]["off"].get<int>() - sel["anchor"]["off"].get<int>(), 4);

    // Find without a text puts a one-line selection into the box.
    ASSERT_EQ(caret_at(p, {2})["ok"], true);
    ASSERT_EQ(run(p, "select.range",
                  {{"anchor", {{"story", "body"}, {"path", {2}}, {"off", 0}}},
                   {"focus", {{"story", "body"}, {"path", {2}}, {"off", 4}}}})["ok"],
              true);
    ASSERT_EQ(run(p, "edit.find")["ok"], true);
    frames(p, 3);
    nav = pane(p, "nav_pane");
    EXPECT_EQ(nav["query"], "body");

    // The Pages tab lists the pages; a tab choice is kept in the settings.
    click_rect(p, nav["tabs"]["pages"]);
    frames(p);
    nav = pane(p, "nav_pane");
    EXPECT_EQ(nav["pages"].size(), 1u);
    EXPECT_EQ(p.call("ui.inspect")["result"]["ui"]["navTab"], "pages");
}

// The search box searches as the query is typed: each query selects the first match at or after
// the focus, which the match the shorter query selected leaves at its end, so that "t" selects the
// one in the caret's paragraph, "tw" the one in the next and "two", with none after it, the first.
TEST(PanesProgram, NavigationSearchSelectsTheFirstMatchAfterTheFocus) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "one two\none two\none two"}})["ok"], true);
    ASSERT_EQ(caret_at(p, {1})["ok"], true);
    ASSERT_EQ(run(p, "edit.find")["ok"], true);
    frames(p, 3);
    for (const char* letter : {"t", "w", "o"}) {
        ASSERT_EQ(p.call("ui.text", {{"text", letter}})["ok"], true);
        frames(p, 2);
    }
    EXPECT_EQ(pane(p, "nav_pane")["query"], "two");
    Json sel = run(p, "document.selection")["result"];
    EXPECT_EQ(sel["anchor"]["path"], Json::array({0})) << sel.dump();
    EXPECT_EQ(sel["anchor"]["off"], 4) << sel.dump();
    EXPECT_EQ(sel["focus"]["off"], 7) << sel.dump();
}

// A find without a text selects the search box's whole query, so that typing replaces it; a
// click into the box later only places the cursor, so that typing adds to the query.
TEST(PanesProgram, NavigationSearchBoxSelectsAllOnlyWhenFindAsksForIt) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "alpha beta\ngamma alpha"}})["ok"], true);
    ASSERT_EQ(run(p, "select.range",
                  {{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 0}}},
                   {"focus", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"],
              true);
    ASSERT_EQ(run(p, "edit.find")["ok"], true);
    frames(p, 3);
    ASSERT_EQ(pane(p, "nav_pane")["query"], "alpha");
    ASSERT_EQ(p.call("ui.text", {{"text", "gam"}})["ok"], true);
    frames(p, 2);
    EXPECT_EQ(pane(p, "nav_pane")["query"], "gam") << "the selected query is typed over";

    // The keyboard goes back to the page, then a click at the box's right end.
    ASSERT_EQ(p.call("ui.clickText", {{"page", 0}, {"x", 200}, {"y", 120}})["ok"], true);
    frames(p, 2);
    const Json box = pane(p, "nav_pane")["search"];
    ASSERT_TRUE(box.is_array()) << box.dump();
    ASSERT_EQ(p.call("ui.click", {{"x", box[0].get<float>() + box[2].get<float>() - 6},
                                  {"y", box[1].get<float>() + box[3].get<float>() / 2}})["ok"],
              true);
    frames(p, 2);
    ASSERT_EQ(p.call("ui.text", {{"text", "ma"}})["ok"], true);
    frames(p, 2);
    EXPECT_EQ(pane(p, "nav_pane")["query"], "gamma") << "a click keeps the query and adds to it";
}

// The row of the Styles pane that shows `name`, or null.
Json style_row(const Json& pane_entry, const std::string& name) {
    for (const Json& row : pane_entry["rows"])
        if (row["name"] == name) return row;
    return nullptr;
}

TEST(PanesProgram, StylesPaneAppliesStylesAndTheInspectorClearsLevels) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("panes-styles");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Intro words\nSecond"}})["ok"], true);
    ASSERT_EQ(caret_at(p, {0})["ok"], true);
    ASSERT_EQ(run(p, "view.stylesPane", {{"value", true}})["ok"], true);
    frames(p);
    Json sp = pane(p, "styles_pane");
    ASSERT_TRUE(sp.is_object());
    EXPECT_EQ(sp["rect"][0], 1440 - 250);
    EXPECT_EQ(sp["current"], "Normal");
    EXPECT_EQ(sp["currentName"], "Normal");
    // Alphabetical, hidden and table styles left out, character styles marked "a".
    std::vector<std::string> names;
    for (const Json& row : sp["rows"]) {
        std::string name = row["name"].get<std::string>();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.push_back(std::move(name));
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << sp["rows"].dump();
    EXPECT_EQ(style_row(sp, "Table Grid"), nullptr);
    EXPECT_EQ(style_row(sp, "Default Paragraph Font"), nullptr);
    ASSERT_TRUE(style_row(sp, "Strong").is_object());
    EXPECT_EQ(style_row(sp, "Strong")["marker"], "a");
    EXPECT_EQ(style_row(sp, "Normal")["marker"], "\xC2\xB6");
    EXPECT_EQ(style_row(sp, "Normal")["selected"], true);

    // A click on a row applies the style to the caret's paragraph.
    click_rect(p, style_row(sp, "Heading 1")["rect"]);
    frames(p, 3);
    EXPECT_EQ(run(p, "format.state")["result"]["style"], "Heading1");
    sp = pane(p, "styles_pane");
    EXPECT_EQ(sp["current"], "Heading1");
    EXPECT_EQ(style_row(sp, "Heading 1")["selected"], true);

    // The Style Inspector button opens the inspector inside the Styles pane's column.
    click_rect(p, sp["inspectorButton"]);
    frames(p, 3);
    Json si = pane(p, "style_inspector");
    ASSERT_TRUE(si.is_object());
    EXPECT_EQ(si["rect"][0], 1440 - 250 - 240);
    EXPECT_EQ(si["paragraph"]["style"], "Heading 1");
    EXPECT_EQ(si["paragraph"]["resetEnabled"], true);
    EXPECT_EQ(si["character"]["style"], nullptr);

    // Direct formatting shows as readable lines; its clear button takes it away.
    ASSERT_EQ(run(p, "select.range",
                  {{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 0}}},
                   {"focus", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"],
              true);
    ASSERT_EQ(run(p, "format.italic")["ok"], true);
    ASSERT_EQ(run(p, "format.size", {{"size", 11}})["ok"], true);
    frames(p, 3);
    si = pane(p, "style_inspector");
    const Json direct = si["character"]["direct"];
    EXPECT_NE(std::find(direct.begin(), direct.end(), Json("Italic")), direct.end()) << direct.dump();
    EXPECT_NE(std::find(direct.begin(), direct.end(), Json("Size: 11 pt")), direct.end()) << direct.dump();
    auto pic = shots.take(p, "inspector");
    ASSERT_TRUE(pic);
    // The four clear buttons' icon keeps its pink eraser beside the button's own colours.
    for (const char* level : {"paragraphStyle", "paragraphFormatting", "characterStyle", "characterFormatting"}) {
        const Json& rect = si["buttons"][level];
        ASSERT_TRUE(rect.is_array()) << level;
        int pink = 0;
        for (int y = rect[1].get<int>(); y < rect[1].get<int>() + rect[3].get<int>(); ++y)
            for (int x = rect[0].get<int>(); x < rect[0].get<int>() + rect[2].get<int>(); ++x) {
                const uint32_t c = pic->at(x, y);
                const int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
                if (r > 200 && g < 150 && b > 120 && b < 200) ++pink;
            }
        EXPECT_GT(pink, 0) << level;
    }
    // The panes' background below their content.
    const int bottom = si["rect"][1].get<int>() + si["rect"][3].get<int>();
    EXPECT_EQ(pic->at(si["rect"][0].get<int>() + 6, bottom - 6), 0xFAFAFAu);

    click_rect(p, si["buttons"]["characterFormatting"]);
    frames(p, 3);
    si = pane(p, "style_inspector");
    EXPECT_EQ(si["character"]["direct"], Json::array()) << si.dump();
    EXPECT_EQ(run(p, "format.state")["result"]["style"], "Heading1");
    click_rect(p, si["buttons"]["paragraphStyle"]);
    frames(p, 3);
    EXPECT_EQ(pane(p, "style_inspector")["paragraph"]["resetEnabled"], false);
    EXPECT_EQ(pane(p, "styles_pane")["current"], "Normal");

    // Each pane's close button runs its command.
    ASSERT_EQ(run(p, "styles.inspector", {{"value", false}})["ok"], true);
    ASSERT_EQ(run(p, "view.stylesPane", {{"value", false}})["ok"], true);
    frames(p);
    EXPECT_EQ(pane(p, "styles_pane"), nullptr);
    EXPECT_EQ(pane(p, "style_inspector"), nullptr);
}

// "New Style…" puts the New Style form in the dialog slot without running a command: the
// status line keeps telling the last command's failure.
// A file whose style is named with 100,000 characters: the pane names it by its first 255 and an
// ellipsis, in its label and in its row, and the pane is drawn, buttons, rows and close button
// alike (shown whole, the name took the pane past what one drawing can hold and left it blank).
TEST(PanesProgram, StylesPaneDrawsAStyleNamedAtGreatLength) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" / "LongStyleName.docx",
                      "long-style-name");
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    Shots shots("panes-long-style-name");
    ASSERT_EQ(run(p, "view.stylesPane", {{"value", true}})["ok"], true);
    frames(p, 3);
    const Json sp = pane(p, "styles_pane");
    ASSERT_TRUE(sp.is_object());
    auto pic = shots.take(p, "pane");
    ASSERT_TRUE(pic);
    const auto ink_in = [&](const Json& r) {
        int ink = 0;
        for (int y = r[1].get<int>(); y < r[1].get<int>() + r[3].get<int>(); ++y)
            for (int x = r[0].get<int>(); x < r[0].get<int>() + r[2].get<int>(); ++x) ink += pic->ink(x, y);
        return ink;
    };
    const Json r = sp["rect"];
    // The header's title and close button, and the buttons under the label.
    EXPECT_GT(ink_in(Json::array({r[0], r[1], r[2], 30})), 20) << "the header";
    EXPECT_GT(ink_in(sp["newStyleButton"]), 20);
    EXPECT_GT(ink_in(sp["manageButton"]), 20);
    std::string shown;
    for (int i = 0; i < 300; ++i) shown += "Long style name "[i % 16];
    shown = shown.substr(0, 255) + "\u2026";
    EXPECT_EQ(sp["current"], "LongOne");
    EXPECT_EQ(sp["currentName"], shown);
    const Json row = style_row(sp, shown);
    ASSERT_TRUE(row.is_object()) << sp["rows"].dump();
    EXPECT_EQ(row["selected"], true);
    const Json normal = style_row(sp, "Normal");
    ASSERT_TRUE(normal.is_object()) << sp["rows"].dump();
    EXPECT_GT(ink_in(normal["rect"]), 20) << "the rows";
}

TEST(PanesProgram, NewStyleOpensItsFormWithoutACommand) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "view.stylesPane", {{"value", true}})["ok"], true);
    frames(p);
    const Json sp = pane(p, "styles_pane");
    ASSERT_TRUE(sp.is_object() && sp.contains("newStyleButton")) << sp.dump();
    EXPECT_EQ(run(p, "edit.goto", {{"bookmark", "NoSuchPlace"}})["ok"], false);
    frames(p);
    const Json before = p.call("ui.inspect")["result"]["status"];
    ASSERT_TRUE(before.is_string() && !before.get<std::string>().empty()) << before.dump();
    click_rect(p, sp["newStyleButton"]);
    frames(p, 3);
    const Json ui = p.call("ui.inspect")["result"];
    ASSERT_TRUE(ui["dialog"].is_object()) << ui.dump();
    EXPECT_EQ(ui["dialog"]["dialog"], "newStyle");
    EXPECT_EQ(ui["dialog"]["name"], "Style1");
    EXPECT_EQ(ui["status"], before) << "no command ran to clear the failure";
}

TEST(PanesProgram, StylesPaneShowsBuiltInNamesInTheInterfaceLanguage) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_LANGUAGE=de"});
    ASSERT_TRUE(p.started());
    Shots shots("panes-styles-de");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Titel"}})["ok"], true);
    ASSERT_EQ(caret_at(p, {0})["ok"], true);
    ASSERT_EQ(run(p, "para.style", {{"style", "Heading2"}})["ok"], true);
    ASSERT_EQ(run(p, "view.stylesPane", {{"value", true}})["ok"], true);
    frames(p, 3);
    const Json sp = pane(p, "styles_pane");
    ASSERT_TRUE(sp.is_object());
    EXPECT_EQ(sp["currentName"],
              "\xC3\x9C"
              "berschrift 2");
    EXPECT_TRUE(style_row(sp, "Standard").is_object());
    EXPECT_EQ(style_row(sp,
                        "\xC3\x9C"
                        "berschrift 2")["selected"],
              true);
    ASSERT_TRUE(shots.take(p, "de"));
}

TEST(PanesProgram, CommentsPaneDocksRightmostBesideTheOtherRightPanes) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("panes-comments");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Intro"}})["ok"], true);
    ASSERT_EQ(run(p, "view.commentsPane", {{"value", true}})["ok"], true);
    ASSERT_EQ(run(p, "view.stylesPane", {{"value", true}})["ok"], true);
    frames(p);
    const Json cp = pane(p, "comments_pane");
    ASSERT_TRUE(cp.is_object());
    // The Styles pane lies outermost on the right; the Comments pane nearest the pages.
    EXPECT_EQ(pane(p, "styles_pane")["rect"][0], 1440 - 250);
    EXPECT_EQ(cp["rect"][0], 1440 - 250 - 290);
    EXPECT_EQ(cp["rect"][2], 290);
    ASSERT_TRUE(cp["newComment"].is_array());
    EXPECT_EQ(cp["cards"], Json::array());
    auto pic = shots.take(p, "open");
    ASSERT_TRUE(pic);
    // The "New Comment" button's icon draws ink inside its rectangle.
    const Json b = cp["newComment"];
    bool ink = false;
    for (int y = b[1].get<int>(); y < b[1].get<int>() + b[3].get<int>(); ++y)
        for (int x = b[0].get<int>(); x < b[0].get<int>() + 24; ++x) ink = ink || pic->ink(x, y, 450);
    EXPECT_TRUE(ink);
    ASSERT_EQ(run(p, "view.commentsPane", {{"value", false}})["ok"], true);
    frames(p);
    EXPECT_EQ(pane(p, "comments_pane"), nullptr);
}

// A pane column is as wide as its default until its inner edge is dragged; it never gets narrower
// than 96 points, has no upper bound of its own and comes back at its dragged width when closed
// and opened again. A pane command given {"value": true} leaves an open pane open; without a
// value it turns the pane over.
TEST(PanesProgram, PaneColumnsResizeFromTheirInnerEdge) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Intro"}})["ok"], true);
    ASSERT_EQ(run(p, "view.navigationPane", {{"value", true}})["ok"], true);
    ASSERT_EQ(run(p, "view.stylesPane", {{"value", true}})["ok"], true);
    frames(p);
    auto rect = [&](const char* id) { return pane(p, id)["rect"]; };
    const float window = rect("styles_pane")[0].get<float>() + rect("styles_pane")[2].get<float>();
    ASSERT_EQ(rect("nav_pane")[2], 260);
    ASSERT_EQ(rect("styles_pane")[2], 250);
    const float mid = rect("nav_pane")[1].get<float>() + rect("nav_pane")[3].get<float>() / 2;
    auto drag = [&](float from, float to) {
        ASSERT_EQ(p.call("ui.drag", {{"x", from}, {"y", mid}, {"toX", to}, {"toY", mid}})["ok"], true);
        frames(p, 3);
    };
    // The edge takes hold on either side of it: just inside the column as just beside it.
    struct Step {
        const char* id;
        float from, to;
        float width;  // the column's width afterwards
    };
    for (const Step& step :
         {Step{"nav_pane", 262, 20, 96}, Step{"nav_pane", 94, 400, 402},
          Step{"styles_pane", window - 252, window - 10, 96}, Step{"styles_pane", window - 95, window - 700, 701},
          Step{"styles_pane", window - 701, window - 600, 600}}) {
        drag(step.from, step.to);
        const Json r = rect(step.id);
        EXPECT_EQ(r[2], step.width) << step.id << " dragged to " << step.to;
        if (std::string(step.id) == "styles_pane") {
            EXPECT_EQ(r[0].get<float>() + r[2].get<float>(), window) << "docked on the right";
        } else {
            EXPECT_EQ(r[0], 0) << "docked on the left";
        }
    }
    ASSERT_EQ(run(p, "view.navigationPane", {{"value", true}})["ok"], true);
    frames(p);
    EXPECT_EQ(rect("nav_pane")[2], 402) << "a true value leaves the open pane open";
    ASSERT_EQ(run(p, "view.navigationPane")["ok"], true);
    frames(p);
    EXPECT_EQ(pane(p, "nav_pane"), nullptr) << "no value turns it over";
    ASSERT_EQ(run(p, "view.navigationPane")["ok"], true);
    frames(p);
    EXPECT_EQ(rect("nav_pane")[2], 402) << "opened again at its dragged width";
}

// A heading or a style name holding "##" is shown whole in its pane row: the toolkit would end a
// label there. The row of "Notes ## draft" reaches further right than the row of "Notes".
TEST(PanesProgram, RowsShowADocumentsTextWhole) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("panes-hash-rows");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Intro\nNotes ## draft\nNotes"}})["ok"], true);
    // Each style made goes on the caret's paragraph, which then goes back to Normal.
    ASSERT_EQ(caret_at(p, {0})["ok"], true);
    for (const char* name : {"Notes ## draft", "Notes"})
        ASSERT_EQ(run(p, "styles.create", {{"name", name}})["ok"], true);
    ASSERT_EQ(run(p, "styles.apply", {{"style", "Normal"}})["ok"], true);
    for (const int block : {1, 2}) {
        ASSERT_EQ(caret_at(p, {block})["ok"], true);
        ASSERT_EQ(run(p, "styles.apply", {{"style", "Heading1"}})["ok"], true);
    }
    ASSERT_EQ(caret_at(p, {0})["ok"], true);
    ASSERT_EQ(run(p, "view.navigationPane", {{"value", true}})["ok"], true);
    ASSERT_EQ(run(p, "view.stylesPane", {{"value", true}})["ok"], true);
    frames(p, 3);
    const Json nav = pane(p, "nav_pane"), styles = pane(p, "styles_pane");
    ASSERT_EQ(nav["headings"].size(), 2u) << nav.dump();
    Json long_row, short_row;
    for (const Json& r : styles["rows"]) {
        if (r["name"] == "Notes ## draft") long_row = r["rect"];
        if (r["name"] == "Notes") short_row = r["rect"];
    }
    ASSERT_TRUE(long_row.is_array() && short_row.is_array()) << styles.dump();
    auto pic = shots.take(p, "rows");
    ASSERT_TRUE(pic);
    // The rightmost column of the row that holds dark ink.
    auto ink_end = [&](const Json& rect) {
        int end = -1;
        const int x0 = rect[0].get<int>(), y0 = rect[1].get<int>();
        for (int y = y0; y < y0 + rect[3].get<int>(); ++y)
            for (int x = x0; x < x0 + rect[2].get<int>(); ++x)
                if (pic->ink(x, y)) end = std::max(end, x);
        return end;
    };
    struct Pair {
        const char* where;
        Json whole, plain;
    };
    for (const Pair& pr : {Pair{"navigation", nav["headings"][0]["rect"], nav["headings"][1]["rect"]},
                           Pair{"styles", long_row, short_row}}) {
        const int whole = ink_end(pr.whole), plain = ink_end(pr.plain);
        EXPECT_GT(plain, 0) << pr.where;
        EXPECT_GT(whole, plain + 20) << pr.where << ": \" ## draft\" is drawn after \"Notes\"";
    }
}

// The text a comment was about deleted, the pane still shows that comment and its reply, after
// the comments anchored in the text, as `review.comments` lists them; the text cut and pasted
// back anchors it again.
TEST(PanesProgram, CommentsPaneKeepsCommentsWhoseTextWasDeleted) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha beta gamma.\nSecond line."}})["ok"], true);
    ASSERT_EQ(run(p, "select.text", {{"text", "beta"}})["ok"], true);
    ASSERT_EQ(run(p, "review.newComment", {{"text", "about beta"}})["ok"], true);
    ASSERT_EQ(run(p, "review.reply", {{"id", 0}, {"text", "a reply"}})["ok"], true);
    ASSERT_EQ(run(p, "select.text", {{"text", "Second"}})["ok"], true);
    ASSERT_EQ(run(p, "review.newComment", {{"text", "about second"}})["ok"], true);
    ASSERT_EQ(run(p, "view.commentsPane", {{"value", true}})["ok"], true);
    // The cards' ids in the pane's order, and the listed ids in the list's.
    const auto cards = [&] {
        std::vector<int> ids;
        const Json ui = p.inspect_after_frames(kSettleFrames);
        for (const Json& e : ui["panes"])
            if (e["id"] == "comments_pane")
                for (const Json& c : e["cards"]) ids.push_back(c["id"].get<int>());
        return ids;
    };
    const auto listed = [&] {
        std::vector<int> ids;
        const Json list = run(p, "review.comments")["result"];
        for (const Json& e : list) ids.push_back(e["id"].get<int>());
        return ids;
    };
    EXPECT_EQ(cards(), (std::vector<int>{0, 2, 1}));
    const ClipboardTurn turn;  // the cut takes the display's clipboard
    const Json from{{"story", "body"}, {"path", {0}}, {"off", 0}}, to{{"story", "body"}, {"path", {0}}, {"off", 20}};
    ASSERT_EQ(run(p, "select.range", {{"anchor", from}, {"focus", to}})["ok"], true);
    ASSERT_EQ(run(p, "edit.cut")["ok"], true);
    EXPECT_EQ(listed(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(cards(), listed()) << "the comment and its reply stay, after the anchored one";
    EXPECT_TRUE(run(p, "review.comments")["result"][1]["anchor"].is_null());
    ASSERT_EQ(run(p, "caret.docEnd")["ok"], true);
    ASSERT_EQ(run(p, "edit.paste")["ok"], true);
    EXPECT_EQ(cards(), listed());
    EXPECT_FALSE(run(p, "review.comments")["result"][1]["anchor"].is_null()) << "the pasted text anchors it again";
}

// A click on a heading of the Navigation pane brings that heading's line near the top of the
// view, 40 points below it, whether the heading lies pages further down or above the view.
TEST(PanesProgram, NavigationHeadingGoesNearTheTopOfTheView) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    std::string text = "Opening heading";
    for (int i = 1; i < 240; ++i) text += i == 150 ? "\nFar heading" : "\nline " + std::to_string(i);
    ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
    for (int block : {0, 150}) {
        ASSERT_EQ(caret_at(p, {block})["ok"], true);
        ASSERT_EQ(run(p, "styles.apply", {{"style", "Heading1"}})["ok"], true);
    }
    ASSERT_EQ(caret_at(p, {1})["ok"], true);
    ASSERT_EQ(run(p, "view.navigationPane", {{"value", true}})["ok"], true);
    frames(p, 3);
    const Json nav = pane(p, "nav_pane");
    ASSERT_EQ(nav["headings"].size(), 2u) << nav.dump();
    // The caret's top below the top of the document area, in screen points.
    auto caret_below_top = [&] {
        const Json ui = p.call("ui.inspect")["result"];
        return ui["caret"]["y"].get<float>() - ui["canvasRect"][1].get<float>();
    };
    for (int row : {1, 0}) {
        click_rect(p, nav["headings"][row]["rect"]);
        frames(p, 3);
        const Json sel = run(p, "document.selection")["result"];
        EXPECT_EQ(sel["focus"]["path"], Json::array({row == 1 ? 150 : 0}));
        EXPECT_NEAR(caret_below_top(), 40.0f, 1.5f) << "heading row " << row;
    }
}

// Zoomed in so far that a page is wider than the view, a heading chosen in the Navigation pane
// brings its page's left edge 18 points inside the view's left edge, wherever the view stood
// across, and its line 40 points below the view's top.
TEST(PanesProgram, AHeadingChosenAtHighZoomBringsItsPagesLeftEdgeIntoView) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
    std::string text = "Opening heading\nThe far right end";
    for (int i = 2; i < 120; ++i) text += i == 80 ? "\nFar heading" : "\nline " + std::to_string(i);
    ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
    for (int block : {0, 80}) {
        ASSERT_EQ(caret_at(p, {block})["ok"], true);
        ASSERT_EQ(run(p, "styles.apply", {{"style", "Heading1"}})["ok"], true);
    }
    ASSERT_EQ(run(p, "view.navigationPane", {{"value", true}})["ok"], true);
    ASSERT_EQ(p.call("view.zoom", {{"value", 400}})["ok"], true);
    // The caret at the end of a right-aligned line takes the view over to the page's right side.
    ASSERT_EQ(caret_at(p, {1}, 17)["ok"], true);
    ASSERT_EQ(run(p, "para.alignRight")["ok"], true);
    frames(p, 4);
    Json ui = p.call("ui.inspect")["result"];
    const float left = ui["canvasRect"][0].get<float>(), top = ui["canvasRect"][1].get<float>();
    ASSERT_LT(ui["pages"][0][0].get<float>(), left - 1500) << "the view is not over the page's right side";
    const Json nav = pane(p, "nav_pane");
    ASSERT_EQ(nav["headings"].size(), 2u) << nav.dump();
    for (int row : {1, 0}) {
        click_rect(p, nav["headings"][row]["rect"]);
        frames(p, 4);
        EXPECT_EQ(run(p, "document.selection")["result"]["focus"]["path"], Json::array({row == 1 ? 80 : 0}));
        ui = p.call("ui.inspect")["result"];
        float page_x = 0;  // the page the caret is on: the last one starting above it
        for (const Json& r : ui["pages"])
            if (r[1].get<float>() <= ui["caret"]["y"].get<float>()) page_x = r[0].get<float>();
        EXPECT_NEAR(page_x, left + 18, 1.5) << "heading row " << row << ": the page's left edge";
        EXPECT_NEAR(ui["caret"]["y"].get<float>() - top, 40.0f, 1.5f) << "heading row " << row;
    }
}

// A field of a pane that lets go of the keyboard with nothing else taking it hands the keys back
// to the pages: Escape in the Navigation pane's search box, or the pane closing while the box
// holds them, and typing goes on at the caret instead of being lost.
TEST(PanesProgram, TypingGoesBackToTheCaretWhenAPaneFieldLetsGo) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "alpha beta gamma"}})["ok"], true);
    ASSERT_EQ(caret_at(p, {0}, 5)["ok"], true);
    ASSERT_EQ(run(p, "view.navigationPane", {{"value", true}})["ok"], true);
    frames(p);
    const Json nav = pane(p, "nav_pane");
    ASSERT_TRUE(nav.is_object());
    const auto text = [&] { return run(p, "document.text")["result"]["text"].get<std::string>(); };

    // Escape in the search box: a query that matches nothing leaves the caret where it was.
    click_rect(p, nav["search"]);
    frames(p);
    ASSERT_EQ(p.call("ui.text", {{"text", "zz"}})["ok"], true);
    EXPECT_EQ(inspect_now(p)["keyboard"], "field");
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    EXPECT_EQ(inspect_now(p)["keyboard"], "pages");
    ASSERT_EQ(p.call("ui.text", {{"text", "X"}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(text().substr(0, 11), "alphaX beta");

    // The pane closed by its command while the box holds the keys.
    click_rect(p, pane(p, "nav_pane")["search"]);
    frames(p);
    ASSERT_EQ(p.call("ui.text", {{"text", "q"}})["ok"], true);
    EXPECT_EQ(inspect_now(p)["keyboard"], "field");
    ASSERT_EQ(run(p, "view.navigationPane", {{"value", false}})["ok"], true);
    EXPECT_EQ(inspect_now(p)["keyboard"], "pages");
    ASSERT_EQ(p.call("ui.text", {{"text", "Y"}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(text().substr(0, 12), "alphaXY beta");
}

// Enter and Shift+Enter in the search box leave the found text selected and the box keeps the
// keyboard: Enter never reaches the document, where it would put a paragraph break in place of
// the found text, nor does the next letter typed. An edit while results are listed finds them
// again, so that a row selects the text it shows.
TEST(PanesProgram, NavigationSearchEnterKeepsTheBoxAndResultsFollowEdits) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    Shots shots("panes-nav-enter");
    const std::string text = "North region\nSouth region\nEast region";
    ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
    ASSERT_EQ(caret_at(p, {0})["ok"], true);
    ASSERT_EQ(run(p, "view.navigationPane", {{"value", true}})["ok"], true);
    frames(p);
    click_rect(p, pane(p, "nav_pane")["search"]);
    frames(p);
    ASSERT_EQ(p.call("ui.text", {{"text", "region"}})["ok"], true);
    frames(p, 3);
    auto selected = [&] {
        const Json sel = run(p, "document.selection")["result"];
        return Json{sel["anchor"]["path"][0], sel["anchor"]["off"], sel["focus"]["off"]};
    };
    EXPECT_EQ(selected(), (Json{0, 6, 12})) << "typing found the first result";
    for (const bool shift : {false, true, false}) {
        Json key = {{"key", "Return"}};
        if (shift) key["shift"] = true;
        ASSERT_EQ(p.call("ui.key", key)["ok"], true);
        frames(p, 3);
        EXPECT_EQ(selected(), (Json{0, 6, 12})) << key;
        EXPECT_EQ(inspect_now(p)["keyboard"], "field") << "the box keeps the keyboard";
    }
    ASSERT_EQ(p.call("ui.text", {{"text", "s"}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(run(p, "document.text")["result"]["text"], text) << "no key reached the document";
    EXPECT_EQ(pane(p, "nav_pane")["query"], "regions");
    ASSERT_TRUE(shots.take(p, "entered"));
    ASSERT_EQ(p.call("ui.key", {{"key", "BackSpace"}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(pane(p, "nav_pane")["query"], "region");

    // An edit before a result moves it; its row still selects the found text.
    click_rect(p, pane(p, "nav_pane")["tabs"]["results"]);
    frames(p);
    ASSERT_EQ(caret_at(p, {1})["ok"], true);
    ASSERT_EQ(run(p, "text.insert", {{"text", "Deep "}})["ok"], true);
    frames(p, 3);
    const Json nav = pane(p, "nav_pane");
    ASSERT_EQ(nav["results"].size(), 3u) << nav.dump();
    click_rect(p, nav["results"][1]);
    frames(p, 3);
    EXPECT_EQ(selected(), (Json{1, 11, 17})) << "the result after the inserted word";
    ASSERT_TRUE(shots.take(p, "after-edit"));
}

// A search of the pane that finds nothing leaves no text behind for the status line: the next
// command's status is its own.
TEST(PanesProgram, ANavigationSearchThatFindsNothingLeavesNoStatusForTheNextCommand) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "North region"}})["ok"], true);
    ASSERT_EQ(run(p, "view.navigationPane", {{"value", true}})["ok"], true);
    frames(p);
    click_rect(p, pane(p, "nav_pane")["search"]);
    frames(p);
    ASSERT_EQ(p.call("ui.text", {{"text", "zebra"}})["ok"], true);
    frames(p, 3);
    ASSERT_EQ(p.call("ui.key", {{"key", "Return"}})["ok"], true);
    frames(p, 3);
    ASSERT_EQ(run(p, "select.all")["ok"], true);
    frames(p);
    const Json status = p.call("ui.inspect")["result"]["status"];
    EXPECT_EQ(status.dump().find("no matches"), std::string::npos) << status.dump();
}

// A style name of twenty thousand characters, made by a command or read from a DOCX file, shows
// its first 255 characters and an ellipsis in the Styles pane's rows and label and in the Style
// Inspector, and the program draws on (it ended on a draw list of too many vertices).
TEST(PanesProgram, AVeryLongStyleNameIsShownCutAndDrawsOn) {
    REQUIRE_DISPLAY();
    Shots shots("panes-long-style");
    const std::string name = "Long" + std::string(20000, 'x');
    const std::string shown = name.substr(0, 255) + "\u2026";
    const fs::path file = shots.dir / "long-style.docx";
    auto looks = [&](Program& p, const std::string& picture) {
        ASSERT_EQ(run(p, "view.stylesPane", {{"value", true}})["ok"], true);
        ASSERT_EQ(run(p, "styles.inspector", {{"value", true}})["ok"], true);
        frames(p, 3);
        ASSERT_TRUE(p.running()) << "the program ended drawing the panes";
        const Json sp = pane(p, "styles_pane");
        ASSERT_TRUE(sp.is_object());
        EXPECT_EQ(sp["currentName"], shown);
        bool listed = false;
        for (const Json& row : sp["rows"]) listed = listed || row["name"] == shown;
        EXPECT_TRUE(listed) << "a row shows the cut name";
        EXPECT_TRUE(shots.take(p, picture));
        ASSERT_TRUE(p.running());
    };
    {
        Program p;
        ASSERT_TRUE(p.started());
        ASSERT_EQ(run(p, "document.setText", {{"text", "Styled words"}})["ok"], true);
        ASSERT_EQ(run(p, "styles.create", {{"name", name}})["ok"], true);
        ASSERT_NO_FATAL_FAILURE(looks(p, "created"));
        ASSERT_EQ(p.call("file.saveAs", {{"path", file.string()}})["ok"], true);
    }
    Program opened({}, {file.string()});
    ASSERT_TRUE(opened.started());
    ASSERT_TRUE(until([&] { return run(opened, "document.text")["result"]["text"] == "Styled words"; }));
    ASSERT_NO_FATAL_FAILURE(looks(opened, "opened"));
}

// In read mode a click on a heading in the navigation pane brings the page that holds it to the
// left edge of the view, also when that page is already in view.
TEST(PanesProgram, AHeadingChosenInReadModeBringsItsPageToTheLeftEdge) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
    std::string text = "Chapter one\n";
    for (int i = 0; i < 30; ++i) text += "A line of the first chapter, long enough to wrap in a column.\n";
    text += "Chapter two\nThe second chapter.";
    ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
    for (const int block : {0, 31}) {
        ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {block}}, {"off", 0}}}})["ok"], true);
        ASSERT_EQ(run(p, "styles.apply", {{"style", "Heading1"}})["ok"], true);
    }
    ASSERT_EQ(run(p, "caret.docStart")["ok"], true);
    ASSERT_EQ(run(p, "view.navigationPane", {{"value", true}})["ok"], true);
    ASSERT_EQ(p.call("view.readMode")["ok"], true);
    frames(p, 6);
    Json ui = p.call("ui.inspect")["result"];
    const float left = ui["canvasRect"][0].get<float>();
    ASSERT_GE(ui["pages"].size(), 2u) << "the first chapter fills more than a page";
    const float first_x = ui["pages"][0][0].get<float>();
    // The page that holds the second heading, found by the caret there.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {31}}, {"off", 0}}}})["ok"], true);
    frames(p, 3);
    ui = p.call("ui.inspect")["result"];
    ASSERT_TRUE(ui["caret"].is_object()) << "the second heading is in view";
    const float caret_x = ui["caret"]["x"].get<float>();
    std::size_t page = 0;
    for (std::size_t i = 0; i < ui["pages"].size(); ++i)
        if (const Json& r = ui["pages"][i];
            r[0].get<float>() <= caret_x && caret_x <= r[0].get<float>() + r[2].get<float>())
            page = i;
    ASSERT_GE(page, 1u);
    ASSERT_EQ(run(p, "caret.docStart")["ok"], true);
    frames(p, 3);
    ui = p.call("ui.inspect")["result"];
    const float before = ui["pages"][page][0].get<float>();
    ASSERT_LT(before, ui["canvasRect"][0].get<float>() + ui["canvasRect"][2].get<float>()) << "its page is in view";
    ASSERT_GT(before, first_x + 1) << "to the right of the first page";
    const Json nav = pane(p, "nav_pane");
    ASSERT_EQ(nav["headings"].size(), 2u) << nav.dump();
    click_rect(p, nav["headings"][1]["rect"]);
    frames(p, 6);
    ui = p.call("ui.inspect")["result"];
    EXPECT_EQ(run(p, "document.selection")["result"]["focus"]["path"], Json::array({31}));
    EXPECT_NEAR(ui["pages"][page][0].get<float>(), left + 18, 1.5) << "the page 18 points from the view's left";
}

}  // namespace panes_program_test
