// The real program under a display: a double click in the top margin of a page edits the header
// that page shows (made when there is none), typing fills it, Escape closes the editing, and
// every page shows the header; closed while still empty, the new header goes again. From a
// footnote, a double click in the footer margin stays in the note, and one on the note's own text
// leaves it for the body.
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "window_shots.hpp"

namespace header_footer_program_test {

using namespace quirewell::testing;

Json call_ok(Program& p, const std::string& method, const Json& args = Json::object()) {
    const Json r = p.call(method, args);
    EXPECT_EQ(r["ok"], true) << method << " " << r.dump();
    return r["result"];
}

// The header parts of the document, as {"id", "kind", "text"} entries.
Json headers(Program& p) {
    Json out = Json::array();
    const Json doc = call_ok(p, "document.inspect");
    for (const Json& part : doc["parts"])
        if (part["kind"] == "header") out.push_back(part);
    return out;
}

// A double click in the top margin of the second page, half-way down to the body, once the
// pages have stopped moving.
void double_click_top_margin(Program& p) {
    Json rect, last;
    ASSERT_TRUE(until([&] {
        const Json now = inspect_after_frame(p);
        last = std::exchange(rect, now["pages"][1]);
        const Json area = now["canvasRect"];
        const float top = rect[1].get<float>(), view = area[1].get<float>();
        return rect == last && top > view && top + 60 < view + area[3].get<float>();
    })) << "the second page's top is in view: "
        << rect.dump();
    const float scale = rect[2].get<float>() / 612;
    const float x = rect[0].get<float>() + 200 * scale, y = rect[1].get<float>() + 54 * scale;
    call_ok(p, "ui.click", {{"x", x}, {"y", y}, {"count", 2}});
}

TEST(HeaderFooterProgram, ADoubleClickInTheMarginEditsTheHeaderOfThatPage) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    Shots shots("header-footer");
    std::string text;
    for (int i = 0; i < 120; ++i) text += "Paragraph " + std::to_string(i) + " of a document with a line of words.\n";
    call_ok(p, "document.setText", {{"text", text}});
    call_ok(p, "view.zoom", {{"value", 40}});  // the pages side by side

    // Closed while empty, the header made by the double click goes again.
    double_click_top_margin(p);
    ASSERT_TRUE(until([&] { return headers(p).size() == 1; })) << "a header was made";
    EXPECT_NE(call_ok(p, "document.selection")["anchor"]["story"], "body");
    p.call("ui.key", {{"key", "Escape"}});
    ASSERT_TRUE(until([&] { return headers(p).empty(); })) << headers(p).dump();
    EXPECT_EQ(call_ok(p, "document.selection")["anchor"]["story"], "body");

    // Typed into, it stays and every page shows it.
    double_click_top_margin(p);
    ASSERT_TRUE(until([&] { return headers(p).size() == 1; }));
    const Json layout = call_ok(p, "document.layout");
    EXPECT_EQ(layout["caret"]["page"], 1) << "the caret is on the page clicked";
    p.call("ui.text", {{"text", "Draft copy"}});
    ASSERT_TRUE(until([&] { return headers(p)[0]["text"] == "Draft copy"; })) << headers(p).dump();
    const auto shot = shots.take(p, "typed");
    ASSERT_TRUE(shot);
    p.call("ui.key", {{"key", "Escape"}});
    ASSERT_TRUE(until([&] { return call_ok(p, "document.selection")["anchor"]["story"] == "body"; }));
    const Json header = headers(p);
    ASSERT_EQ(header.size(), 1u);
    const Json pages = call_ok(p, "document.layout")["pages"];
    ASSERT_GE(pages.size(), 3u);
    for (const Json& page : pages) EXPECT_EQ(page["header"], header[0]["id"]);
    p.call("app.quit", {{"force", true}});
}

// The footer margin of a first page whose only text sits at its top: scrolled so that the margin
// is in view and the text is not, a double click there edits the footer, and the view does not
// move to the body line the first press went to.
TEST(HeaderFooterProgram, ADoubleClickInAFooterFarBelowThePagesTextEditsTheFooter) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    std::string text = "A short first page.\n\f";
    for (int i = 0; i < 60; ++i) text += "Paragraph " + std::to_string(i) + " of a document with a line of words.\n";
    call_ok(p, "document.setText", {{"text", text}});
    const Json area = inspect_after_frame(p)["canvasRect"];
    const float view_top = area[1].get<float>(), view_bottom = view_top + area[3].get<float>();
    call_ok(p, "ui.wheel", {{"x", area[0].get<float>() + 200}, {"y", view_top + 200}, {"dy", -12}, {"unit", "line"}});
    // The wheel's scroll glides to its end, by steps that shrink below what the reports show:
    // it has come to rest once the page stands still for several frames in a row.
    Json rect, last, scroll;
    int still = 0;
    ASSERT_TRUE(until([&] {
        const Json now = inspect_after_frame(p);
        last = std::exchange(rect, now["pages"][0]);
        scroll = now["scroll"];
        still = rect == last ? still + 1 : 0;
        return still >= 5 && rect[1].get<float>() < view_top;
    })) << rect.dump();
    const float scale = rect[2].get<float>() / 612;
    const float text_y = rect[1].get<float>() + 80 * scale, margin_y = rect[1].get<float>() + 760 * scale;
    ASSERT_LT(text_y, view_top) << "the first page's text is out of view";
    ASSERT_LT(margin_y, view_bottom) << "its footer margin is in view";

    call_ok(p, "ui.click", {{"x", rect[0].get<float>() + 200 * scale}, {"y", margin_y}, {"count", 2}});
    ASSERT_TRUE(until([&] {
        const Json doc = call_ok(p, "document.inspect");
        for (const Json& part : doc["parts"])
            if (part["kind"] == "footer") return true;
        return false;
    })) << "a footer was made for the page";
    const Json story = call_ok(p, "document.selection")["anchor"]["story"];
    EXPECT_TRUE(story.is_object() && story.contains("part")) << story.dump();
    EXPECT_EQ(call_ok(p, "document.layout")["caret"]["page"], 0) << "the caret is on the page clicked";
    EXPECT_EQ(inspect_after_frame(p)["scroll"], scroll) << "the view stayed where it was";
    p.call("ui.text", {{"text", "Footer of the first page"}});
    ASSERT_TRUE(until([&] {
        const Json doc = call_ok(p, "document.inspect");
        for (const Json& part : doc["parts"])
            if (part["kind"] == "footer" && part["text"] == "Footer of the first page") return true;
        return false;
    })) << call_ok(p, "document.inspect")["parts"].dump();
    p.call("app.quit", {{"force", true}});
}

// A script's typing goes in at the selection: a story named in its arguments is not read, so the
// body at the caret takes the text and the header does not; with the selection in the header it
// goes there.
TEST(HeaderFooterProgram, ScriptedTypingGoesInAtTheSelection) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    call_ok(p, "document.setText", {{"text", "Body text"}});
    call_ok(p, "insert.editHeader");
    call_ok(p, "text.insert", {{"text", "Head"}});
    call_ok(p, "insert.closeHeader");
    ASSERT_EQ(headers(p).size(), 1u);
    const Json part{{"part", headers(p)[0]["id"]}};
    call_ok(p, "caret.docEnd");
    const Json r = call_ok(p, "text.insert", {{"text", "!"}, {"story", part}});
    EXPECT_EQ(r["focus"]["story"], "body") << r.dump();
    EXPECT_EQ(call_ok(p, "engine.execute", {{"command", "document.text"}})["text"], "Body text!");
    EXPECT_EQ(headers(p)[0]["text"], "Head");
    const Json at{{"story", part}, {"path", {0}}, {"off", 4}};
    call_ok(p, "select.range", {{"anchor", at}, {"focus", at}});
    call_ok(p, "text.insert", {{"text", "er"}});
    EXPECT_EQ(headers(p)[0]["text"], "Header");
    EXPECT_EQ(call_ok(p, "engine.execute", {{"command", "document.text"}, {"params", {{"story", "body"}}}})["text"],
              "Body text!");
    p.call("app.quit", {{"force", true}});
}

// Two paragraphs and a footnote at the first one's end, the note being edited, the whole page in
// view.
void footnote_at_the_first_paragraphs_end(Program& p) {
    call_ok(p, "document.setText", {{"text", "A walk along the old towpath.\nThe second paragraph."}});
    call_ok(p, "select.range",
            {{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 28}}},
             {"focus", {{"story", "body"}, {"path", {0}}, {"off", 28}}}});
    call_ok(p, "references.footnote", {{"text", "The path is closed east of the lock until June."}});
    call_ok(p, "view.zoom", {{"value", 50}});  // the whole page in view
}

// The text of the document's part of that kind (empty when there is none).
std::string text_of_part(Program& p, const std::string& kind) {
    const Json doc = call_ok(p, "document.inspect");
    for (const Json& part : doc["parts"])
        if (part["kind"] == kind) return part["text"].get<std::string>();
    return std::string();
}

// A footnote being edited: a double click in the footer margin below it opens no footer (only a
// margin double click from the body does) and selects a word of the note there, which typing then
// replaces.
TEST(HeaderFooterProgram, ADoubleClickInTheFooterMarginFromAFootnoteStaysInTheNote) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    footnote_at_the_first_paragraphs_end(p);
    const std::string note = text_of_part(p, "footnote");
    ASSERT_NE(note.find("until June."), std::string::npos) << note;
    const Json story = call_ok(p, "document.selection")["focus"]["story"];
    ASSERT_TRUE(story.is_object() && story.contains("part")) << story.dump();
    ASSERT_EQ(call_ok(p, "document.layout")["pages"][0]["footer"], nullptr) << "no footer yet";
    inspect_after_frame(p);

    call_ok(p, "ui.clickText", {{"page", 0}, {"x", 150}, {"y", 760}, {"count", 2}});
    Json selection;
    ASSERT_TRUE(until([&] {
        selection = call_ok(p, "document.selection");
        return selection["text"].is_string() && !selection["text"].get<std::string>().empty();
    })) << selection.dump();
    EXPECT_EQ(selection["focus"]["story"], story) << "the word is the note's: " << selection.dump();
    const std::string word = selection["text"].get<std::string>();
    ASSERT_NE(note.find(word), std::string::npos) << word << " is of " << note;
    const Json doc = call_ok(p, "document.inspect");
    for (const Json& part : doc["parts"]) EXPECT_NE(part["kind"], "footer") << "no footer was made";
    p.call("app.quit", {{"force", true}});
}

// A footnote being edited, a double click on one of its words leaves the note: the caret goes to
// the body at the point nearest to the click, and what is typed lands there, the note untouched.
TEST(HeaderFooterProgram, ADoubleClickOnAFootnotesWordLeavesForTheBody) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    footnote_at_the_first_paragraphs_end(p);
    const std::string note = text_of_part(p, "footnote");
    ASSERT_NE(note.find("closed"), std::string::npos) << note;
    const Json story = call_ok(p, "document.selection")["focus"]["story"];
    ASSERT_TRUE(story.is_object() && story.contains("part")) << story.dump();
    // Where the note's line stands, in page points: the caret at its start; then a point well
    // inside the line's text.
    const Json start = {{"story", story}, {"path", {0}}, {"off", 0}};
    call_ok(p, "select.range", {{"anchor", start}, {"focus", start}});
    const Json caret = call_ok(p, "document.layout")["caret"];
    const float x = caret["x"].get<float>() + 60, y = caret["y"].get<float>() + caret["h"].get<float>() / 2;
    inspect_after_frame(p);

    call_ok(p, "ui.clickText", {{"page", 0}, {"x", x}, {"y", y}, {"count", 2}});
    Json selection;
    ASSERT_TRUE(until([&] {
        selection = call_ok(p, "document.selection");
        return selection["focus"]["story"] == "body";
    })) << selection.dump();
    EXPECT_EQ(selection["text"], "") << "no word is selected: " << selection.dump();
    p.call("ui.text", {{"text", "Z"}});
    ASSERT_TRUE(until([&] {
        const Json blocks = call_ok(p, "document.inspect")["blocks"];
        return blocks.size() == 2 && (blocks[0]["text"].get<std::string>().find('Z') != std::string::npos ||
                                      blocks[1]["text"].get<std::string>().find('Z') != std::string::npos);
    })) << call_ok(p, "document.inspect")["blocks"].dump();
    EXPECT_EQ(text_of_part(p, "footnote"), note) << "the note is as it was";
    p.call("app.quit", {{"force", true}});
}

}  // namespace header_footer_program_test
