// The real program under a display: what the canvas draws over the pages for the editing session,
// the faint frame around an equation being edited, the chrome of a content control over the
// selection and the find matches over a balloon's connector.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "screenshot.hpp"
#include "window_shots.hpp"

namespace canvas_overlays_program_test {

using namespace quirewell::testing;

bool grey_wash(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r == g && g == b && r >= 0xEC && r <= 0xF2;
}

// While an equation is being edited a light grey frame lies around it; closing the equation takes
// it away. The pixels that are white page after closing and grey while editing are the frame's.
TEST(CanvasOverlaysProgram, AnEquationBeingEditedHasAGreyFrame) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    Shots shots("equation-frame");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Area "}})["ok"], true);
    ASSERT_EQ(run(p, "caret.docEnd")["ok"], true);
    ASSERT_EQ(run(p, "insert.equation", {{"linear", "x+y=z"}})["ok"], true);
    frames(p, 3);
    const Json caret = inspect_now(p)["caret"];
    ASSERT_TRUE(caret.is_object());
    const auto editing = shots.take(p, "editing");
    ASSERT_TRUE(editing);
    ASSERT_EQ(run(p, "equation.exit")["ok"], true);
    EXPECT_TRUE(until([&] { return run(p, "equation.get")["result"]["editing"] == false; }));
    frames(p, 3);
    const auto closed = shots.take(p, "closed");
    ASSERT_TRUE(closed);
    shots.keep("equation-frame-", {"editing", "closed"});

    // The caret stands at the end of the equation: the frame reaches 2 px beyond it and spans
    // the equation to its left.
    const int cx = static_cast<int>(caret["x"].get<float>()), cy = static_cast<int>(caret["y"].get<float>());
    const int ch = static_cast<int>(caret["h"].get<float>());
    int framed = 0, beyond = 0;
    for (int y = cy - 8; y < cy + ch + 8; ++y)
        for (int x = cx - 60; x < cx + 12; ++x) {
            if (x < 0 || y < 0 || x >= editing->width || y >= editing->height) continue;
            if (closed->at(x, y) != 0xFFFFFF || !grey_wash(editing->at(x, y))) continue;
            if (x <= cx + 3)
                ++framed;
            else
                ++beyond;
        }
    EXPECT_GT(framed, 100) << "grey frame pixels around the equation";
    EXPECT_EQ(beyond, 0) << "the frame ends 2 px beyond the equation";
}

// The chrome of the control holding the caret is drawn over the selection: with the selection
// running from the control through the text after it, the control's drop-down button keeps the
// colour it has with a bare caret.
TEST(CanvasOverlaysProgram, ContentControlChromeLiesOverTheSelection) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    Shots shots("control-over-selection");
    const fs::path file = shots.dir / "list.xml";
    std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<pkg:package xmlns:pkg="http://schemas.microsoft.com/office/2006/xmlPackage">
<pkg:part pkg:name="/_rels/.rels" pkg:contentType="application/vnd.openxmlformats-package.relationships+xml"><pkg:xmlData>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>
</pkg:xmlData></pkg:part>
<pkg:part pkg:name="/word/document.xml" pkg:contentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"><pkg:xmlData>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>
<w:p><w:r><w:t xml:space="preserve">Pick: </w:t></w:r><w:sdt><w:sdtPr><w:dropDownList><w:listItem w:displayText="One" w:value="1"/><w:listItem w:displayText="Other" w:value="o"/></w:dropDownList></w:sdtPr><w:sdtContent><w:r><w:t>Other</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t xml:space="preserve"> and a good deal of text after the list</w:t></w:r></w:p>
</w:body></w:document>
</pkg:xmlData></pkg:part>
</pkg:package>
)";
    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    auto at = [](int off) { return Json{{"story", "body"}, {"path", {0}}, {"off", off}}; };
    ASSERT_EQ(p.call("caret.set", {{"pos", at(10)}})["ok"], true);
    Json now;
    ASSERT_TRUE(until([&] { return !(now = inspect_after_frame(p))["contentControls"]["dropdown"].is_null(); }));
    const Json button = now["contentControls"]["dropdown"];
    frames(p, 3);
    const auto bare = shots.take(p, "caret");
    ASSERT_TRUE(bare);

    // Select from the end of the paragraph back into the control: the caret stays in it.
    ASSERT_EQ(p.call("select.range", {{"anchor", at(40)}, {"focus", at(10)}})["ok"], true);
    ASSERT_TRUE(until([&] { return !(now = inspect_after_frame(p))["contentControls"]["dropdown"].is_null(); }));
    ASSERT_EQ(now["contentControls"]["dropdown"], button) << "the button stands where it stood";
    frames(p, 3);
    const auto selected = shots.take(p, "selected");
    ASSERT_TRUE(selected);
    shots.keep("control-over-selection-", {"caret", "selected"});

    // The button's fill, left of its arrow, and the text after the button, which the selection covers.
    const int bx = static_cast<int>(button[0].get<float>()), by = static_cast<int>(button[1].get<float>());
    const int bh = static_cast<int>(button[3].get<float>()), bw = static_cast<int>(button[2].get<float>());
    int fill = 0, changed = 0;
    for (int y = by + 3; y < by + bh - 3; ++y)
        for (int x = bx + 2; x < bx + 4; ++x, ++fill) changed += selected->at(x, y) != bare->at(x, y);
    EXPECT_GT(fill, 0);
    EXPECT_EQ(changed, 0) << "of " << fill << " pixels of the button's fill, e.g. " << std::hex
                          << selected->at(bx + 2, by + bh / 2) << " instead of " << bare->at(bx + 2, by + bh / 2);
    int washed = 0;
    for (int y = by + 2; y < by + bh - 2; ++y)
        for (int x = bx + bw + 20; x < bx + bw + 60; ++x) washed += selected->at(x, y) != bare->at(x, y);
    EXPECT_GT(washed, 0) << "the selection covers the text after the button";
}

// The balloons of the markup column lie under the find matches: where the blue dashed line from a
// commented word to its card runs through a highlighted match, the match's dark yellow washes
// over it, so the dashes there are darker than the wash on white in every channel, blue too,
// instead of a blue line drawn on the yellow.
TEST(CanvasOverlaysProgram, FindMatchesLieOverABalloonsConnector) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    Shots shots("connector-under-matches");
    const std::string text =
        "A sentence with a comment on it and a good many more words after it, so many that they run on to a "
        "second line of the same paragraph and then to a third one below.";
    ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
    ASSERT_EQ(run(p, "select.text", {{"text", "comment"}})["ok"], true);
    ASSERT_EQ(run(p, "review.newComment", {{"text", "First words."}})["ok"], true);
    Json now = inspect_after_frame(p);
    if (now["view"]["commentsPane"] == true) {
        ASSERT_EQ(run(p, "view.commentsPane")["ok"], true);
    }
    // The caret at the start of the paragraph, so that the card is the current one in both
    // pictures and its connector is drawn alike.
    const Json start{{"story", "body"}, {"path", {0}}, {"off", 0}};
    ASSERT_EQ(p.call("caret.set", {{"pos", start}})["ok"], true);
    ASSERT_TRUE(until([&] { return !(now = inspect_after_frame(p))["balloons"].empty(); })) << now.dump(0);
    frames(p, 3);
    const auto bare = shots.take(p, "caret");
    ASSERT_TRUE(bare);
    // A match from the first line well into the second: its pieces lie above and below the
    // connector, which runs along the first line's foot.
    const std::string match = text.substr(text.find("a good"), text.find(" and then") - text.find("a good"));
    ASSERT_EQ(run(p, "edit.advancedFind", {{"text", match}, {"highlight", true}})["ok"], true);
    ASSERT_EQ(p.call("caret.set", {{"pos", start}})["ok"], true);
    now = inspect_after_frame(p);
    frames(p, 3);
    const auto found = shots.take(p, "found");
    ASSERT_TRUE(found);
    shots.keep("connector-under-matches-", {"caret", "found"});

    const Json page = now["pages"][0], card = now["balloons"][0]["rect"];
    const int px = page[0].get<int>(), right = px + page[2].get<int>();
    const int top = card[1].get<int>();
    // The connector's row: the one with most ink just inside the page's right edge.
    int row = -1, most = 0;
    for (int y = std::max(top - 80, 0); y < top + 40 && y < bare->height; ++y) {
        int n = 0;
        for (int x = right - 60; x < right - 2; ++x) n += bare->at(x, y) != 0xFFFFFF;
        if (n > most) most = n, row = y;
    }
    ASSERT_GT(most, 10) << "the connector's dashes near the page's edge";
    auto covered = [&](int x) {
        return found->at(x, row - 3) != bare->at(x, row - 3) && found->at(x, row + 3) != bare->at(x, row + 3);
    };
    // The wash on white beside the connector.
    std::optional<uint32_t> wash;
    for (int x = px; x < right && !wash; ++x)
        if (covered(x) && bare->at(x, row) == 0xFFFFFF) wash = found->at(x, row);
    ASSERT_TRUE(wash) << "a highlighted match over the connector's row " << row;
    const int wash_blue = *wash & 0xFF;
    int dashes = 0, over = 0;
    for (int x = px; x < right; ++x) {
        const uint32_t b = bare->at(x, row);
        if (b == 0xFFFFFF || !covered(x) || (b & 0xFF) < ((b >> 16) & 0xFF) + 40) continue;  // a blue dash pixel
        ++dashes;
        over += static_cast<int>(found->at(x, row) & 0xFF) > wash_blue + 2;
    }
    EXPECT_GT(dashes, 10) << "dash pixels in the match, row " << row;
    EXPECT_EQ(over, 0) << "of " << dashes << " dash pixels in the match, bluer than the wash " << std::hex << *wash;
}

}  // namespace canvas_overlays_program_test

namespace canvas_overlays_program_test {

// The open card stacks its rows 3 points apart, with 4 points more before each reply's author and
// 2 more before the buttons. Three comments measure it: one line of text, two lines (the
// difference is one line, L) and one line with a one-line reply, which adds 4 + A + 3 + (L + 8) + 3
// for the space, the reply's author line A (semibold, up to a point shorter than L), the gap, its
// editor (a line and its padding) and the gap.
TEST(CanvasOverlaysProgram, TheOpenCardsRowsAreThreePointsApart) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "alpha\n\n\n\n\nbeta\n\n\n\n\ngamma"}})["ok"], true);
    std::vector<int64_t> ids;
    for (const char* word : {"alpha", "beta", "gamma"}) {
        ASSERT_EQ(run(p, "select.text", {{"text", word}})["ok"], true);
        const Json made = run(p, "review.newComment", {{"text", std::string(word) == "beta" ? "one\ntwo" : "one"}});
        ASSERT_EQ(made["ok"], true) << made;
        ids.push_back(made["result"]["id"].get<int64_t>());
    }
    ASSERT_EQ(run(p, "review.reply", {{"id", ids[2]}, {"text", "r"}})["ok"], true);
    Json now = with_balloons(p, 3);
    ASSERT_EQ(now["balloons"].size(), 3u);
    // Each card opened in turn, by a click on its author line, once it has measured itself.
    auto opened_height = [&](int64_t id) {
        Json card;
        const Json before = inspect_after_frame(p);
        for (const Json& b : before["balloons"])
            if (b["id"] == id) card = b["rect"];
        EXPECT_TRUE(card.is_array()) << id;
        if (!card.is_array()) return 0.0;
        EXPECT_EQ(p.call("ui.click", {{"x", card[0].get<double>() + 40}, {"y", card[1].get<double>() + 8}})["ok"],
                  true);
        frames(p, 4);
        const Json seen = inspect_after_frame(p);
        EXPECT_EQ(seen["balloon"], id);
        for (const Json& b : seen["balloons"])
            if (b["id"] == id) return b["rect"][3].get<double>();
        return 0.0;
    };
    const double one = opened_height(ids[0]), two = opened_height(ids[1]), replied = opened_height(ids[2]);
    const double line = two - one;
    ASSERT_GT(line, 8);
    EXPECT_NEAR(replied - one - 2 * line, 4 + 3 + 8 + 3 - 0.5, 1.0) << "one line " << line;
}

// The open card edits its comment in the comments pane's text box: Enter breaks its line, and a
// click on the page lets go of the box, which sends the edit and gives the keyboard back to the
// pages.
TEST(CanvasOverlaysProgram, TheOpenCardSendsAnEditWhenItsBoxLetsGo) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "alpha beta"}})["ok"], true);
    ASSERT_EQ(run(p, "select.text", {{"text", "alpha"}})["ok"], true);
    const Json made = run(p, "review.newComment", {{"text", "one"}});
    ASSERT_EQ(made["ok"], true) << made;
    const int64_t id = made["result"]["id"].get<int64_t>();
    Json now = with_balloons(p, 1);
    ASSERT_EQ(now["balloons"].size(), 1u);
    const Json card = now["balloons"][0]["rect"];
    ASSERT_EQ(p.call("ui.click", {{"x", card[0].get<double>() + 40}, {"y", card[1].get<double>() + 8}})["ok"], true);
    frames(p, 4);
    ASSERT_EQ(inspect_after_frame(p)["balloon"], id);
    ASSERT_EQ(p.call("ui.text", {{"text", " more"}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "and more"}})["ok"], true);
    frames(p, 4);
    EXPECT_EQ(inspect_after_frame(p)["keyboard"], "field") << "Enter keeps the box";
    const Json page = now["pages"][0];
    ASSERT_EQ(p.call("ui.click", {{"x", page[0].get<double>() + page[2].get<double>() / 3},
                                  {"y", page[1].get<double>() + page[3].get<double>() / 2}})["ok"],
              true);
    frames(p, 4);
    auto text_of = [&](int64_t which) {
        const Json listed = run(p, "review.comments")["result"];  // kept: its elements are read
        for (const Json& c : listed)
            if (c["id"] == which) return c["text"].get<std::string>();
        return std::string("(none)");
    };
    EXPECT_EQ(text_of(id), "one more\nand more") << "the edit waited for the box to let go";
    EXPECT_EQ(inspect_after_frame(p)["keyboard"], "pages");
}

}  // namespace canvas_overlays_program_test
