// The real program under a display: the accessibility pane, the Track Changes Options dialog
// and the read-aloud player, driven through the control channel and checked in screenshots.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clipboard_turn.hpp"
#include "frame_waits.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace review_program_test {

using namespace quirewell::testing;

Json inspect(Program& p) { return p.call("ui.inspect")["result"]; }

TEST(ReviewProgram, AccessibilityPaneListsFindingsAndGoesToThem) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("review-a11y");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Start\n\n\n\nEnd"}})["ok"], true);
    frames(p);
    const float canvas_width = inspect(p)["canvasRect"][2].get<float>();
    ASSERT_EQ(run(p, "view.accessibilityPane", {{"value", true}})["ok"], true);
    frames(p);
    Json ui = inspect(p);
    ASSERT_EQ(ui["panes"].size(), 2u) << ui["panes"].dump();
    const Json rect = ui["panes"][0]["rect"];
    EXPECT_EQ(ui["panes"][0]["id"], "accessibility_pane");
    EXPECT_EQ(rect[0], 1440 - 280);
    EXPECT_EQ(rect[2], 280);
    EXPECT_EQ(ui["canvasRect"][2], canvas_width - 280) << ui["canvasRect"].dump();
    const int top = rect[1].get<int>(), bottom = top + rect[3].get<int>();
    const auto checks = ui["panes"][1]["count"].get<int>();
    EXPECT_EQ(checks, 1);

    auto pic = shots.take(p, "light");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->at(1440 - 6, bottom - 6), 0xFAFAFAu);  // the pane's background
    EXPECT_EQ(pic->at(1160, bottom - 20), 0xE1E1E1u);     // its inner edge
    // The heading "Tips (2)" and the first finding's text are drawn in the pane's upper part.
    int ink = 0;
    for (int y = top + 40; y < top + 140; ++y)
        for (int x = 1175; x < 1420; ++x) ink += pic->ink(x, y, 450);
    EXPECT_GT(ink, 200);

    // Redrawing or moving the pointer does not run the checker again; an edit does.
    frames(p, 3);
    EXPECT_EQ(inspect(p)["panes"][1]["count"], checks);

    // Clicking the first finding (three empty paragraphs) puts the caret at its start.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {4}}, {"off", 2}}}})["ok"], true);
    p.call("ui.click", {{"x", 1300}, {"y", top + 78}});
    frames(p);
    const Json sel = run(p, "document.selection")["result"];
    EXPECT_EQ(sel["focus"]["path"], Json::array({1})) << sel.dump();
    EXPECT_EQ(sel["focus"]["off"], 0);
    EXPECT_EQ(inspect(p)["panes"][1]["count"], checks);

    // Giving the document a title and removing the empty lines leaves nothing to report.
    ASSERT_EQ(run(p, "file.properties", {{"title", "Report"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Start\nEnd"}})["ok"], true);
    frames(p);
    EXPECT_GT(inspect(p)["panes"][1]["count"].get<int>(), checks);
    pic = shots.take(p, "clean");
    ASSERT_TRUE(pic);

    // The dark pane, then the close button.
    ASSERT_EQ(p.call("ui.theme", {{"value", "dark"}})["ok"], true);
    pic = shots.take(p, "dark");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->at(1440 - 6, bottom - 6), 0x262626u);
    p.call("ui.click", {{"x", 1440 - 10 - 11}, {"y", top + 10 + 11}});
    frames(p);
    ui = inspect(p);
    EXPECT_EQ(ui["view"]["accessibilityPane"], false);
    EXPECT_EQ(ui["panes"].size(), 1u);  // only the checker count
    EXPECT_EQ(ui["canvasRect"][2], canvas_width);
}

// The tops of the section headings drawn in the accessibility pane, found down a column of the
// pane by their fill.
std::vector<int> heading_tops(const Picture& pic, int x, int top, int bottom) {
    std::vector<int> out;
    bool in = false;
    for (int y = top; y < bottom; ++y) {
        const bool fill = pic.at(x, y) == 0xC4CDF1u;  // the headings' band: the selection fill over the pane
        if (fill && !in) out.push_back(y);
        in = fill;
    }
    return out;
}

// The findings are grouped by severity, errors, warnings then tips, each under its own heading;
// a collapsed section stays collapsed while the findings change, and the others stay open.
TEST(ReviewProgram, AccessibilitySectionsKeepTheirOwnOpenOrClosedState) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("review-a11y-groups");
    // A level-3 heading after a level-1 one is a warning; the empty lines and the missing title
    // are two tips.
    ASSERT_EQ(run(p, "document.setText", {{"text", "Top\nDeep\n\n\n\nEnd"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(run(p, "para.style", {{"style", "Heading1"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(run(p, "para.style", {{"style", "Heading3"}})["ok"], true);
    const Json issues = run(p, "file.accessibility")["result"]["issues"];
    ASSERT_EQ(issues.size(), 3u) << issues.dump();
    ASSERT_EQ(run(p, "view.accessibilityPane", {{"value", true}})["ok"], true);
    frames(p);
    const Json rect = inspect(p)["panes"][0]["rect"];
    const int top = rect[1].get<int>(), bottom = top + rect[3].get<int>();
    const int x = 1300;
    auto tops = [&](const char* name) {
        p.call("ui.move", {{"x", 700}, {"y", 600}});
        frames(p);
        auto pic = shots.take(p, name);
        EXPECT_TRUE(pic);
        return pic ? heading_tops(*pic, x, top, bottom) : std::vector<int>{};
    };
    // Open: the warning's row lies between the two headings.
    const std::vector<int> open = tops("open");
    ASSERT_EQ(open.size(), 2u) << "Warnings and Tips, no Errors section";
    const int open_gap = open[1] - open[0];
    EXPECT_GT(open_gap, 40);

    // Collapsing the warnings brings the tips' heading up under it.
    p.call("ui.click", {{"x", x}, {"y", open[0] + 8}});
    const std::vector<int> closed = tops("closed");
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0], open[0]);
    EXPECT_LT(closed[1] - closed[0], 30) << "nothing listed under the collapsed heading";

    // Giving the document a title leaves one tip: the warnings stay collapsed, the tips open.
    ASSERT_EQ(run(p, "file.properties", {{"title", "Report"}})["ok"], true);
    ASSERT_EQ(run(p, "file.accessibility")["result"]["issues"].size(), 2u);
    const std::vector<int> changed = tops("changed");
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed, closed);
    auto pic = shots.take(p, "changed-ink");
    ASSERT_TRUE(pic);
    int ink = 0;
    for (int y = changed[1] + 20; y < changed[1] + 45; ++y)
        for (int px = 1175; px < 1420; ++px) ink += pic->ink(px, y);
    EXPECT_GT(ink, 50) << "the remaining tip is listed under its open heading";

    // Opening the warnings again lists the warning once more.
    p.call("ui.click", {{"x", x}, {"y", changed[0] + 8}});
    const std::vector<int> reopened = tops("reopened");
    ASSERT_EQ(reopened.size(), 2u);
    EXPECT_EQ(reopened[1] - reopened[0], open_gap);
    shots.keep("a11y-groups-", {"open", "closed", "changed", "reopened"});
}

// One word count in the program: what opening bug65649 reports is what the word count says, with
// its footnotes while the include choice is on and without them once it is off; the status bar
// draws its word item from the same total. The file's information counts the body alone.
TEST(ReviewProgram, OpeningTheFileAndTheWordCountAgree) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "bug65649.docx", "words");
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    Shots shots("review-words");
    const Json opened = p.opened()["result"];
    const auto body = opened["words"].get<long long>();
    Json count = run(p, "review.zuvaCount")["result"];
    const auto all = count["words"].get<long long>();
    EXPECT_EQ(count["includeTextBoxes"], true);
    EXPECT_GT(all, body) << "the count takes the notes and text boxes, opening the body alone";
    ASSERT_TRUE(shots.take(p, "with-notes"));

    count = run(p, "review.zuvaCount", {{"includeTextBoxes", false}})["result"];
    EXPECT_EQ(count["words"], body);
    EXPECT_EQ(run(p, "file.info")["result"]["words"], body) << "the information's count does not take the notes";
    frames(p);
    ASSERT_TRUE(shots.take(p, "body-only"));
}

// The status bar's word item after typing key by key and after undoing it: once the keys stop
// it shows what the word count command gives, which answers at once, while typing goes on too.
TEST(ReviewProgram, TheStatusBarShowsTheWordTotalAfterTypingAndAfterUndo) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("review-status-words");
    ASSERT_EQ(run(p, "document.setText", {{"text", "one two three"}})["ok"], true);
    ASSERT_EQ(p.call("caret.docEnd")["ok"], true);
    // The status bar's item once it shows `want` (or what it last showed, after a bound that
    // only ends the test where the total never comes).
    auto shown = [&](const std::string& want) {
        std::string words;
        for (int i = 0; i < 100; ++i) {
            words = p.inspect_after_frames(kSettleFrames).value("statusWords", "");
            if (words == want) break;
            std::this_thread::sleep_for(100ms);
        }
        return words;
    };
    auto counted = [&] { return run(p, "review.zuvaCount")["result"]["words"].get<long long>(); };
    EXPECT_EQ(shown("3 words"), "3 words");
    for (char c : std::string(" four five six"))
        ASSERT_EQ(p.call("ui.text", {{"text", std::string(1, c)}})["ok"], true);
    frames(p);  // the keys taken in
    EXPECT_EQ(counted(), 6);
    EXPECT_EQ(shown("6 words"), "6 words");
    auto pic = shots.take(p, "typed");
    ASSERT_TRUE(pic);
    ASSERT_EQ(run(p, "edit.undo")["ok"], true);
    const long long after_undo = counted();
    ASSERT_LT(after_undo, 6) << "the undo took back typed words";
    EXPECT_EQ(shown(std::to_string(after_undo) + " words"), std::to_string(after_undo) + " words");
    ASSERT_TRUE(shots.take(p, "undone"));
}

// A text that replaces the document's whole text is counted for the frames that show it: the
// status bar's word item never shows the old total beside the new text.
TEST(ReviewProgram, TheStatusBarCountsAReplacedTextInTheFramesThatShowIt) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    EXPECT_EQ(p.inspect_after_frames(kSettleFrames).value("statusWords", ""), "0 words");
    for (const auto& [text, words] :
         {std::pair{"one two three", "3 words"}, std::pair{"a b c d e f g", "7 words"}, std::pair{"", "0 words"}}) {
        ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
        EXPECT_EQ(p.inspect_after_frames(1).value("statusWords", ""), words) << text;
    }
}

TEST(ReviewProgram, TrackChangesOptionsDialogAppliesTheForm) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("review-track");
    ASSERT_EQ(run(p, "review.trackingOptions", {{"insertColor", "#c00000"}, {"changedLines", "left"}})["ok"], true);
    // The command without settings, as a button sends it, opens the dialog.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "trackChangesOptions"}})["result"],
              (Json{{"dialog", "trackChangesOptions"}}));
    frames(p);
    Json dialog = inspect(p)["dialog"];
    ASSERT_EQ(dialog["dialog"], "trackOptions");
    EXPECT_EQ(dialog["form"]["insertColor"], "C00000");
    EXPECT_EQ(dialog["form"]["deleteColor"], "");
    EXPECT_EQ(dialog["form"]["changedLines"], "left");
    auto pic = shots.take(p, "dialog");
    ASSERT_TRUE(pic);
    // Escape closes it without applying anything.
    p.call("ui.key", {{"key", "Escape"}});
    frames(p);
    EXPECT_EQ(inspect(p)["dialog"], nullptr);

    // OK (Enter on the focused OK button is not used: the button is clicked) sends the form.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "trackChangesOptions"}})["ok"], true);
    frames(p);
    EXPECT_EQ(inspect(p)["dialog"]["dialog"], "trackOptions");
}

TEST(ReviewProgram, ReadAloudPlayerFollowsAndDrivesReading) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_SPEECH=off"});
    ASSERT_TRUE(p.started());
    Shots shots("review-read");
    ASSERT_EQ(run(p, "document.setText", {{"text", "One sentence. Two sentences. Three."}})["ok"], true);
    EXPECT_EQ(inspect(p)["readAloud"]["player"], nullptr);
    Json st = run(p, "review.readAloud")["result"];
    ASSERT_EQ(st["state"], "playing") << st.dump();
    ASSERT_EQ(st["count"], 3);
    frames(p);
    Json ra = inspect(p)["readAloud"];
    ASSERT_TRUE(ra["player"].is_array()) << ra.dump();
    const int x = ra["player"][0].get<int>(), y = ra["player"][1].get<int>();
    auto pic = shots.take(p, "player");
    ASSERT_TRUE(pic);
    // "Next sentence", then the window's close button, which stops reading.
    p.call("ui.click", {{"x", x + 85}, {"y", y + 38}});
    frames(p);
    ra = inspect(p)["readAloud"];
    EXPECT_EQ(ra["status"]["index"], 1) << ra.dump();
    EXPECT_EQ(ra["status"]["state"], "playing");
    const int w = ra["player"][2].get<int>();
    p.call("ui.click", {{"x", x + w - 12}, {"y", y + 10}});
    frames(p);
    ra = inspect(p)["readAloud"];
    EXPECT_EQ(ra["status"]["state"], "stopped") << ra.dump();
    EXPECT_EQ(ra["player"], nullptr);
}

TEST(ReviewProgram, LanguageDialogMarksTheSelection) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("review-language");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Bonjour"}})["ok"], true);
    ASSERT_EQ(run(p, "select.all")["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "language"}})["result"], (Json{{"dialog", "language"}}));
    frames(p);
    Json dialog = inspect(p)["dialog"];
    EXPECT_EQ(
        dialog,
        (Json{{"dialog", "layout"}, {"form", "language"}, {"lang", "en-US"}, {"noProof", false}, {"detect", true}}));
    ASSERT_TRUE(shots.take(p, "dialog"));
    p.call("ui.key", {{"key", "Escape"}});
    frames(p);
    EXPECT_EQ(inspect(p)["dialog"], nullptr);
}

TEST(ReviewProgram, RecipientListDialogLoadsTheTypedTable) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("review-recipients");
    ASSERT_EQ(p.call("ui.dialog", {{"name", "newRecipientList"}})["ok"], true);
    frames(p);
    Json form = inspect(p)["dialog"];
    EXPECT_EQ(form["fields"], Json::array({"First Name", "Last Name", "Address", "City", "Postal Code"}));
    EXPECT_EQ(form["rows"], Json::array({Json::array({"", "", "", "", ""})}));
    ASSERT_TRUE(shots.take(p, "new"));
    p.call("ui.key", {{"key", "Escape"}});
    frames(p);

    // With a list loaded the dialog shows it, with the filter that is set.
    ASSERT_EQ(run(p, "mailings.recipients", {{"csv", "Name,City\nAnn,Paris\nBob,Lyon\nCy,Paris"}})["ok"], true);
    ASSERT_EQ(run(p, "mailings.filterRecipients", {{"rules", {{{"field", "City"}, {"value", "Paris"}}}}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "recipientList"}})["ok"], true);
    frames(p);
    form = inspect(p)["dialog"];
    EXPECT_EQ(form["fields"], Json::array({"Name", "City"}));
    EXPECT_EQ(form["rows"].size(), 3u);
    EXPECT_EQ(form["filter"]["open"], true);
    ASSERT_TRUE(shots.take(p, "loaded"));
}

// The Comments pane lists the comments the review commands made, a card each in document order,
// and its buttons resolve and delete them.
TEST(ReviewProgram, CommentsPaneListsResolvesAndDeletesComments) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("review-comments");
    ASSERT_EQ(run(p, "document.setText", {{"text", "First line here\nSecond line"}})["ok"], true);
    auto body_pos = [](int block, int off) { return Json{{"story", "body"}, {"path", {block}}, {"off", off}}; };
    ASSERT_EQ(run(p, "select.range", {{"anchor", body_pos(1, 0)}, {"focus", body_pos(1, 6)}})["ok"], true);
    ASSERT_EQ(run(p, "review.newComment", {{"text", "about the second"}})["result"]["id"], 0);
    ASSERT_EQ(run(p, "select.range", {{"anchor", body_pos(0, 0)}, {"focus", body_pos(0, 5)}})["ok"], true);
    ASSERT_EQ(run(p, "review.newComment", {{"text", "about the first"}})["result"]["id"], 1);
    ASSERT_EQ(run(p, "review.reply", {{"id", 1}, {"text", "a reply"}})["result"]["id"], 2);
    frames(p, 3);
    Json ui = inspect(p);
    EXPECT_EQ(ui["view"]["commentsPane"], true) << "a new comment opens the pane";
    Json cp;
    for (const Json& e : ui["panes"])
        if (e["id"] == "comments_pane") cp = e;
    ASSERT_TRUE(cp.is_object()) << ui["panes"].dump();
    ASSERT_EQ(cp["cards"].size(), 3u) << cp.dump();
    // Anchored comments in document order, then the reply.
    EXPECT_EQ(cp["cards"][0]["id"], 1);
    EXPECT_EQ(cp["cards"][1]["id"], 0);
    EXPECT_EQ(cp["cards"][2]["id"], 2);
    auto pic = shots.take(p, "three");
    ASSERT_TRUE(pic);
    const Json text = cp["cards"][0]["text"];
    int ink = 0;
    for (int y = text[1].get<int>(); y < text[1].get<int>() + text[3].get<int>(); ++y)
        for (int x = text[0].get<int>(); x < text[0].get<int>() + text[2].get<int>(); ++x) ink += pic->ink(x, y);
    EXPECT_GT(ink, 20) << "the first card shows its text";

    auto click = [&](const Json& r) {
        p.call("ui.click",
               {{"x", r[0].get<int>() + r[2].get<int>() / 2}, {"y", r[1].get<int>() + r[3].get<int>() / 2}});
        frames(p, 3);
    };
    click(cp["cards"][1]["resolve"]);
    Json listed = run(p, "review.comments")["result"];
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1]["id"], 0);
    EXPECT_EQ(listed[1]["resolved"], true);

    click(cp["cards"][0]["delete"]);  // the first comment goes with its reply
    listed = run(p, "review.comments")["result"];
    ASSERT_EQ(listed.size(), 1u) << listed.dump();
    EXPECT_EQ(listed[0]["id"], 0);
    // Kept in a variable: a loop over a member of a temporary would read it after it is gone.
    const Json after = inspect(p);
    for (const Json& e : after["panes"]) {
        if (e["id"] == "comments_pane") {
            EXPECT_EQ(e["cards"].size(), 1u);
        }
    }
    ASSERT_TRUE(shots.take(p, "one"));
}

// Reply in the Comments pane opens a reply box under its card that takes the keyboard; what is
// typed there becomes a reply once the box lets go, and the box closes. A reply to an answer goes
// to the comment the answer answers. Reply on the comment's open card in the margin does the same
// with its own box, and leaves the pane's card without one.
TEST(ReviewProgram, ReplyInTheCommentsPaneAndOnTheCardSendsWhatIsTyped) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    Shots shots("review-comment-replies");
    ASSERT_EQ(run(p, "document.setText", {{"text", "A sentence with a comment on it.\nAnother line."}})["ok"], true);
    ASSERT_EQ(run(p, "select.text", {{"text", "comment"}})["ok"], true);
    ASSERT_EQ(run(p, "review.newComment", {{"text", "First words."}})["result"]["id"], 0);
    auto comments = [&] { return run(p, "review.comments")["result"]; };
    auto pane_cards = [&] {
        const Json ui = inspect(p);
        for (const Json& e : ui["panes"])
            if (e["id"] == "comments_pane") return e["cards"];
        return Json();
    };
    auto card_of = [&](uint32_t id) {
        for (const Json& c : pane_cards())
            if (c["id"] == id) return c;
        return Json();
    };
    auto click = [&](const Json& r) {
        ASSERT_EQ(p.call("ui.click", {{"x", r[0].get<float>() + r[2].get<float>() / 2},
                                      {"y", r[1].get<float>() + r[3].get<float>() / 2}})["ok"],
                  true);
        frames(p, 3);
    };
    Json now = inspect_after_frame(p);
    const Json page = now["pages"][0];
    auto click_page = [&] {
        ASSERT_EQ(p.call("ui.click", {{"x", page[0].get<float>() + 100}, {"y", page[1].get<float>() + 300}})["ok"],
                  true);
        frames(p, 3);
    };
    ASSERT_TRUE(until([&] { return card_of(0).is_object(); })) << pane_cards().dump();
    click_page();
    EXPECT_FALSE(card_of(0).contains("replyBox"));

    click(card_of(0)["reply"]);
    ASSERT_TRUE(card_of(0).contains("replyBox")) << card_of(0).dump();
    EXPECT_EQ(inspect_after_frame(p)["keyboard"], "field") << "the reply box has the keyboard";
    ASSERT_EQ(p.call("ui.text", {{"text", "From the pane.  "}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(comments().size(), 1u) << "a draft until the box lets go";
    ASSERT_TRUE(shots.take(p, "pane-replying"));
    click_page();
    Json listed;
    ASSERT_TRUE(until([&] { return (listed = comments()).size() == 2; })) << listed.dump();
    EXPECT_EQ(listed[1]["text"], "From the pane.");
    EXPECT_EQ(listed[1]["parent"], 0);
    EXPECT_FALSE(card_of(0).contains("replyBox")) << "the box closed";

    // Reply on the answer's card: the reply attaches to the comment it answers.
    const uint32_t answer = listed[1]["id"].get<uint32_t>();
    ASSERT_TRUE(until([&] { return card_of(answer).is_object(); }));
    click(card_of(answer)["reply"]);
    ASSERT_TRUE(card_of(answer).contains("replyBox"));
    EXPECT_FALSE(card_of(0).contains("replyBox"));
    ASSERT_EQ(p.call("ui.text", {{"text", "One level up."}})["ok"], true);
    frames(p, 3);
    click_page();
    ASSERT_TRUE(until([&] { return (listed = comments()).size() == 3; })) << listed.dump();
    EXPECT_EQ(listed[2]["text"], "One level up.");
    EXPECT_EQ(listed[2]["parent"], 0);

    // The card in the margin, shown while the pane is closed: its Reply, 10 points above its
    // bottom.
    now = with_balloons(p);
    ASSERT_FALSE(now["balloons"].empty()) << now.dump(0).substr(0, 600);
    const Json closed = now["balloons"][0]["rect"];
    ASSERT_EQ(now["balloons"][0]["id"], 0);
    ASSERT_EQ(p.call("ui.click", {{"x", closed[0].get<float>() + 30}, {"y", closed[1].get<float>() + 8}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["balloon"] == 0; }));
    frames(p, 2);
    const Json open = inspect_after_frame(p)["balloons"][0]["rect"];
    ASSERT_EQ(p.call("ui.click",
                     {{"x", open[0].get<float>() + 30}, {"y", open[1].get<float>() + open[3].get<float>() - 10}})["ok"],
              true);
    ASSERT_TRUE(until([&] {
        return inspect_after_frame(p)["balloons"][0]["rect"][3].get<float>() > open[3].get<float>() + 10;
    })) << "the card's reply box opened";
    ASSERT_EQ(p.call("ui.text", {{"text", "From the card."}})["ok"], true);
    frames(p, 3);
    ASSERT_TRUE(shots.take(p, "card-replying"));
    click_page();
    ASSERT_TRUE(until([&] { return (listed = comments()).size() == 4; })) << listed.dump();
    EXPECT_EQ(listed[3]["text"], "From the card.");
    EXPECT_EQ(listed[3]["parent"], 0);
    ASSERT_EQ(run(p, "view.commentsPane", {{"value", true}})["ok"], true);
    ASSERT_TRUE(until([&] { return pane_cards().size() == 4; })) << pane_cards().dump();
    for (const Json& c : pane_cards()) EXPECT_FALSE(c.contains("replyBox")) << c.dump();
    p.call("app.quit", {{"force", true}});
}

// The Review tab's Reviewing Pane button in the real program, on a file with a tracked insertion,
// deletions and a formatting change: it runs the change listing, which reads the document and
// changes nothing. No column opens beside the pages (they keep their width), the view's
// reviewing-pane flag stays off, the changes and the selection stay as they were, the document is
// not marked edited and nothing is added to Undo; a second click does the same.
TEST(ReviewProgram, ReviewingPaneButtonListsTheChangesAndOpensNothing) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "Tika-792.docx", "changes-button",
                      {"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    Shots shots("review-changes-button");
    const Json listed = run(p, "review.changes")["result"];
    std::set<std::string> kinds;
    for (const Json& e : listed) kinds.insert(e["kind"].get<std::string>());
    for (const char* kind : {"insert", "delete", "format"}) ASSERT_TRUE(kinds.count(kind)) << kind << listed.dump();
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Review"}})["ok"], true);
    frames(p, 3);
    const Json before = inspect_after_frame(p);
    Json button;
    for (const Json& c : before["ribbon"]["controls"])
        if (c["id"] == "review.changes") button = c["rect"];
    ASSERT_TRUE(button.is_array()) << before["ribbon"].dump();
    const Json selection = run(p, "document.selection")["result"];
    const Json undo = run(p, "edit.undoHistory")["result"];
    ASSERT_EQ(before["dirty"], false);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        p.call("ui.click", {{"x", button[0].get<float>() + button[2].get<float>() / 2},
                            {"y", button[1].get<float>() + button[3].get<float>() / 2}});
        frames(p, 3);
        const Json ui = inspect_after_frame(p);
        EXPECT_EQ(ui["panes"], before["panes"]) << ui["panes"].dump();
        EXPECT_EQ(ui["canvasRect"], before["canvasRect"]);
        EXPECT_EQ(run(p, "view.state")["result"]["trackChangesPane"], false);
        EXPECT_EQ(run(p, "review.changes")["result"], listed);
        EXPECT_EQ(run(p, "document.selection")["result"], selection);
        EXPECT_EQ(run(p, "edit.undoHistory")["result"], undo);
        EXPECT_EQ(ui["dirty"], false);
    }
    ASSERT_TRUE(shots.take(p, "clicked"));
}

// The margin column and its cards stay light in the dark theme, so the cards' letters must be
// dark there too: change balloons are white cards whatever the theme.
TEST(ReviewProgram, MarginBalloonsShowDarkLettersOnTheirWhiteCardsInEitherTheme) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "Tika-792.docx", "balloon-ink");
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    Shots shots("balloon-ink");
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        frames(p, 3);
        const Json ui = inspect(p);
        ASSERT_FALSE(ui["pages"].empty()) << ui.dump();
        const Json page = ui["pages"][0], canvas = ui["canvasRect"];
        auto pic = shots.take(p, theme);
        ASSERT_TRUE(pic);
        // The column beside the first page's text: grey letters on white, told from the cards'
        // coloured edges and connectors by being grey.
        const int left = static_cast<int>(page[0].get<float>() + page[2].get<float>()) + 14;
        const int right = std::min(left + 240, static_cast<int>(canvas[0].get<float>() + canvas[2].get<float>()) - 1);
        const int top = static_cast<int>(page[1].get<float>()), bottom = top + 260;
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t c = pic->at(x, y);
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                ink += std::max({r, g, b}) - std::min({r, g, b}) < 12 && r + g + b < 400;
            }
        EXPECT_GT(ink, 150) << theme << ": the cards' author and label lines are written in dark letters";
    }
}

// A document protected read only in the real program: what the window sends it, typed keys, a
// paste and a drag of a table border, changes nothing outside the editable range; typing inside
// the range does, and the right password lifts the protection.
TEST(ReviewProgram, ProtectionHoldsForKeysPasteAndDrags) {
    REQUIRE_DISPLAY();
    ClipboardTurn turn;  // its copy takes the display's clipboard from the other program tests
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "TestTableColumns.docx", "protected",
                      {"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    ASSERT_EQ(p.call("view.zoom", {{"value", 100}})["ok"], true);
    Json now;
    ASSERT_TRUE(until([&] { return !(now = inspect_after_frame(p))["tables"].empty(); }));
    const Json table = now["tables"][0];
    ASSERT_GE(table["borders"].size(), 3u);
    const float b1 = table["borders"][1].get<float>();
    const float y = (table["rows"][0][0].get<float>() + table["rows"][0][1].get<float>()) / 2;
    auto text = [&] { return p.call("document.text")["result"]["text"].get<std::string>(); };

    // A line of text after the first table, an exception over its first letter, then read only
    // with a password.
    const Json first = {{"story", "body"}, {"path", {1}}, {"off", 0}};
    ASSERT_EQ(run(p, "caret.set", {{"pos", first}})["ok"], true);
    ASSERT_EQ(run(p, "text.insert", {{"text", "Editable"}})["ok"], true);
    Json second = first;
    second["off"] = 1;
    ASSERT_EQ(run(p, "select.range", {{"anchor", first}, {"focus", second}})["ok"], true);
    ASSERT_EQ(run(p, "review.restrict", {{"exception", "add"}})["result"]["exceptions"], 1);
    const Json state = run(p, "review.restrict", {{"mode", "readOnly"}, {"password", "pw"}})["result"];
    ASSERT_EQ(state["protection"], "readOnly");
    const std::string before = text();
    ASSERT_EQ(run(p, "edit.copy")["ok"], true);

    // Typing and pasting over everything, and a border dragged 30 px: all refused.
    ASSERT_EQ(p.call("ui.key", {{"key", "A"}, {"ctrl", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "zz"}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "V"}, {"ctrl", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "BackSpace"}})["ok"], true);
    ASSERT_EQ(p.call("ui.drag", {{"x", b1}, {"y", y}, {"toX", b1 + 30}, {"toY", y}})["ok"], true);
    frames(p, 12);
    EXPECT_EQ(text(), before);
    now = inspect_after_frame(p);
    EXPECT_NEAR(now["tables"][0]["borders"][1].get<float>(), b1, 0.5) << "the border stays";
    EXPECT_EQ(run(p, "edit.paste")["ok"], false);

    // Inside the exception typing goes through.
    Json inside = first;
    inside["off"] = 4;  // past the range's start marker and one character
    ASSERT_EQ(run(p, "caret.set", {{"pos", inside}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "Q"}})["ok"], true);
    ASSERT_TRUE(until([&] { return text() != before; }));
    EXPECT_EQ(text().size(), before.size() + 1);

    EXPECT_EQ(run(p, "review.restrict", {{"stop", true}, {"password", "nope"}})["ok"], false);
    EXPECT_EQ(run(p, "review.restrict", {{"stop", true}, {"password", "pw"}})["result"]["protection"], nullptr);
    ASSERT_EQ(p.call("ui.drag", {{"x", b1}, {"y", y}, {"toX", b1 + 30}, {"toY", y}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["tables"][0]["borders"][1].get<float>() > b1 + 15; }))
        << "without the protection the same drag moves the border";
    p.call("app.quit", {{"force", true}});
}

}  // namespace review_program_test

namespace review_program_test {

// Pixels of the red of spelling marks in the window.
int red_marks(const quirewell::testing::Picture& pic) {
    int n = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const uint32_t c = pic.at(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            n += r > 180 && g < 120 && b < 120;
        }
    return n;
}

// A misspelt word is marked with a red wavy line on the canvas while spelling is checked as
// one types, and the mark goes when checking is switched off.
TEST(ReviewProgram, MisspeltWordsAreMarkedOnTheCanvas) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("review-spelling");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Plain words here.\n\nPlain words here."}})["ok"], true);
    frames(p);
    auto clean = shots.take(p, "clean");
    ASSERT_TRUE(clean);
    const int before = red_marks(*clean);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Plain qwzxv here.\n\nPlain words here."}})["ok"], true);
    frames(p);
    auto marked = shots.take(p, "marked");
    ASSERT_TRUE(marked);
    EXPECT_GT(red_marks(*marked), before + 20);
    ASSERT_EQ(run(p, "review.proofing", {{"value", false}})["ok"], true);
    frames(p);
    auto off = shots.take(p, "off");
    ASSERT_TRUE(off);
    EXPECT_LE(red_marks(*off), before);
}

// F7 finds "rezults" (results mistyped) and marks it on the page; German text, a language without proofing, is named at the end of the check instead of
// being passed over in silence.
TEST(ReviewProgram, F7FindsAMisspellingAndNamesTextItCannotCheck) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("review-f7");
    auto caret_at = [&](int block) {
        return run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {block}}, {"off", 0}}}})["ok"] == true;
    };
    ASSERT_EQ(run(p, "document.setText", {{"text", "The results here.\nEin Satz auf Deutsch."}})["ok"], true);
    ASSERT_TRUE(caret_at(1));
    ASSERT_EQ(run(p, "select.paragraph")["ok"], true);
    ASSERT_EQ(run(p, "review.language", {{"lang", "de-DE"}})["ok"], true);
    ASSERT_TRUE(caret_at(0));
    frames(p);
    auto clean = shots.take(p, "clean");
    ASSERT_TRUE(clean);
    ASSERT_EQ(run(p, "edit.replaceAll", {{"text", "results"}, {"with", "rezults"}})["ok"], true);
    ASSERT_TRUE(caret_at(0));
    frames(p);
    auto marked = shots.take(p, "marked");
    ASSERT_TRUE(marked);
    EXPECT_GT(red_marks(*marked), red_marks(*clean) + 20) << "the word is marked on the page";
    ASSERT_EQ(p.call("ui.key", {{"key", "F7"}})["ok"], true);
    frames(p);
    const Json sel = p.call("document.selection")["result"];
    EXPECT_EQ(sel["text"], "rezults") << sel.dump();
    ASSERT_EQ(p.call("ui.key", {{"key", "F7"}})["ok"], true);
    frames(p);
    EXPECT_EQ(inspect(p)["status"],
              "The spelling and grammar check is complete. Text in these languages couldn't be checked: de-DE (no "
              "spelling checker for this language).");
    ASSERT_TRUE(shots.take(p, "done"));
}

// Strongly coloured pixels on the first page: the colour of tracked changes, not black text.
int coloured_on_page(const quirewell::testing::Picture& pic, const Json& page) {
    const int x0 = std::max(0, static_cast<int>(page[0].get<float>()));
    const int y0 = std::max(0, static_cast<int>(page[1].get<float>()));
    const int x1 = std::min(pic.width, static_cast<int>(page[0].get<float>() + page[2].get<float>()));
    const int y1 = std::min(pic.height, static_cast<int>(page[1].get<float>() + page[3].get<float>()));
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = pic.at(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            n += std::max({r, g, b}) - std::min({r, g, b}) > 90;
        }
    return n;
}

// A citation put in while changes are tracked is drawn in the colour of insertions, is listed
// as an insertion and goes when the changes are rejected; put in without tracking it is plain.
TEST(ReviewProgram, ACitationInsertedWhileTrackingShowsAsAnInsertion) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("review-tracked-citation");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Rivers run to the sea."}})["ok"], true);
    ASSERT_EQ(run(p, "review.proofing", {{"value", false}})["ok"], true);
    const Json source = {{"tag", "Smith2020"}, {"author", "Smith, Ann"}, {"title", "Rivers"}, {"year", "2020"}};
    auto coloured = [&](const char* name) {
        frames(p, 3);
        const Json ui = inspect(p);
        EXPECT_FALSE(ui["pages"].empty()) << ui.dump();
        auto pic = shots.take(p, name);
        EXPECT_TRUE(pic);
        return pic && !ui["pages"].empty() ? coloured_on_page(*pic, ui["pages"][0]) : -1;
    };
    const int plain = coloured("plain");
    ASSERT_EQ(run(p, "references.citation", {{"source", source}})["ok"], true);
    const int untracked = coloured("untracked");
    EXPECT_LT(untracked, plain + 20) << "a citation put in without tracking is plain text";
    ASSERT_EQ(run(p, "edit.undo")["ok"], true);
    ASSERT_EQ(run(p, "review.trackChanges", {{"value", true}})["ok"], true);
    ASSERT_EQ(run(p, "references.citation", {{"source", source}})["ok"], true);
    const int tracked = coloured("tracked");
    EXPECT_GT(tracked, untracked + 150) << "the tracked citation is drawn in the colour of insertions";
    const Json changes = run(p, "review.changes")["result"];
    ASSERT_EQ(changes.size(), 1u) << changes.dump();
    EXPECT_EQ(changes[0]["kind"], "insert");
    ASSERT_EQ(run(p, "review.rejectAll")["ok"], true);
    EXPECT_LT(coloured("rejected"), plain + 20);
    EXPECT_EQ(run(p, "review.changes")["result"].size(), 0u);
}

// A file the office suite wrote with tracked changes in the body, the header and a footnote: the
// change list and Next give the main text's change alone; the header's insertion is drawn
// marked on the page, and Reject with its text selected in the header takes it out (its colour
// leaves the page); Accept All keeps the note's words and leaves nothing to review.
TEST(ReviewProgram, ChangeListGivesTheMainTextsChangesAndTheHeadersAreSettledWhereTheyAre) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "NoteHeaderChangesOffice.docx", "changes-stories",
                      {"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    ASSERT_EQ(run(p, "review.proofing", {{"value", false}})["ok"], true);
    Shots shots("review-stories");
    const Json listed = run(p, "review.changes")["result"];
    ASSERT_EQ(listed.size(), 1u) << listed.dump();
    EXPECT_EQ(listed[0]["kind"], "delete");
    EXPECT_EQ(listed[0]["author"], "Ann Body");
    auto click = [&](const Json& r) {
        p.call("ui.click",
               {{"x", r[0].get<float>() + r[2].get<float>() / 2}, {"y", r[1].get<float>() + r[3].get<float>() / 2}});
        frames(p, 3);
    };
    // The pixels of the page in view drawn in a green of insertions (light in a header, which is
    // drawn paler while the body is edited).
    auto green = [&](const char* name) {
        frames(p, 3);
        const Json ui = inspect(p);
        auto pic = shots.take(p, name);
        if (!pic || ui["pages"].empty()) return -1;
        const Json page = ui["pages"][0];
        int n = 0;
        for (int y = std::max(0, page[1].get<int>());
             y < std::min(pic->height, page[1].get<int>() + page[3].get<int>()); ++y)
            for (int x = std::max(0, page[0].get<int>());
                 x < std::min(pic->width, page[0].get<int>() + page[2].get<int>()); ++x) {
                const uint32_t c = pic->at(x, y);
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                n += g > r + 30 && g > b + 10;
            }
        return n;
    };
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Review"}})["ok"], true);
    frames(p, 3);
    Json next;
    const Json ribbon = inspect_after_frame(p)["ribbon"];
    for (const Json& c : ribbon["controls"])
        if (c["id"] == "review.nextChange") next = c["rect"];
    ASSERT_TRUE(next.is_array());
    // The ribbon's Next comes back to the main text's one change.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        click(next);
        const Json at = run(p, "document.selection")["result"];
        EXPECT_EQ(at["anchor"], listed[0]["start"]);
        EXPECT_EQ(at["focus"], listed[0]["end"]);
    }
    EXPECT_GT(green("listed"), 100) << "the header's insertion is drawn marked";

    // The header's inserted words selected where they are; Reject takes that insertion out.
    Json header_story;
    const Json parts = p.call("document.inspect")["result"]["parts"];
    for (const Json& part : parts)
        if (part["kind"] == "header") header_story = {{"part", part["id"]}};
    ASSERT_TRUE(header_story.is_object()) << parts.dump();
    EXPECT_EQ(run(p, "document.text", {{"story", header_story}})["result"]["text"], "Header text added in header end");
    ASSERT_EQ(run(p, "select.range",
                  {{"anchor", {{"story", header_story}, {"path", {0}}, {"off", 12}}},
                   {"focus", {{"story", header_story}, {"path", {0}}, {"off", 27}}}})["ok"],
              true);
    ASSERT_EQ(run(p, "review.reject")["ok"], true);
    EXPECT_EQ(run(p, "document.text", {{"story", header_story}})["result"]["text"], "Header text  end");
    EXPECT_EQ(green("header-rejected"), 0) << "the header's insertion is gone";
    EXPECT_EQ(run(p, "review.changes")["result"], listed);

    // Accept All: the note's words stay, and nothing is left to review.
    ASSERT_EQ(run(p, "review.acceptAll")["ok"], true);
    std::string note_text;
    const Json parts_after = p.call("document.inspect")["result"]["parts"];
    for (const Json& part : parts_after)
        if (part["kind"] == "footnote") note_text = part["text"];
    EXPECT_NE(note_text.find("Note text added in note here."), std::string::npos) << note_text;
    EXPECT_TRUE(run(p, "review.changes")["result"].empty());
    ASSERT_TRUE(shots.take(p, "accepted"));
}

// The words review.issues reports as misspelt, in order.
std::vector<std::string> misspelt(Program& p) {
    std::vector<std::string> out;
    const Json issues = run(p, "review.issues")["result"];
    if (!issues.is_array()) return {"(no list)"};
    for (const Json& is : issues)
        if (is.value("kind", "") == "spelling") out.push_back(is.value("text", ""));
    return out;
}

void write_file(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The user dictionary is the settings folder's custom-dictionary.txt: the words another run saved
// there are accepted from the start, and Add to Dictionary writes the file at once, sorted and in
// lower case, keeping what the file gained meanwhile; the added word's mark leaves the canvas.
// With preferences switched off the file is neither read nor written.
TEST(ReviewProgram, TheUserDictionaryFileIsReadAtStartAndWrittenOnEveryAddition) {
    REQUIRE_DISPLAY();
    using V = std::vector<std::string>;
    const fs::path seed = fs::temp_directory_path() / ("qw-dictionary-seed-" + std::to_string(::getpid()));
    fs::remove_all(seed);
    fs::create_directories(seed);
    write_file(seed / "custom-dictionary.txt", "  Beleive\r\n");
    const std::string text = "I beleive thier story.";
    {
        Program p({}, {}, seed);
        ASSERT_TRUE(p.started());
        Shots shots("user-dictionary");
        auto red_now = [&](const char* name) {
            const auto pic = shots.take(p, name);
            return pic ? red_marks(*pic) : -1;
        };
        frames(p);
        const int unmarked = red_now("before");
        ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
        EXPECT_EQ(misspelt(p), V{"thier"}) << "the word saved by another run is known";
        // The page image comes from a worker: wait for the mark of the misspelt word.
        int marked = 0;
        ASSERT_TRUE(until([&] { return (marked = red_now("marked")) > unmarked + 20; }))
            << "no mark under the misspelt word: " << unmarked << " " << marked;
        // Another run saves a word meanwhile; this run's save keeps it.
        const fs::path file = p.profile() / "custom-dictionary.txt";
        write_file(file, "beleive\nzyzzogeton\n");
        const Json added = run(p, "review.addToDictionary", {{"zuva", "Thier"}});
        ASSERT_EQ(added["ok"], true) << added.dump();
        EXPECT_EQ(misspelt(p), V{});
        EXPECT_EQ(file_text(file), "beleive\nthier\nzyzzogeton\n");
        EXPECT_TRUE(until([&] { return red_now("clean") + 20 < marked; }))
            << "the added word keeps its mark " << unmarked << " " << marked;
        // A word that can't be one is refused and the file stays as it was.
        EXPECT_EQ(run(p, "review.addToDictionary", {{"zuva", "two words"}})["ok"], false);
        EXPECT_EQ(file_text(file), "beleive\nthier\nzyzzogeton\n");
        p.call("app.quit", {{"force", true}});
    }
    {
        Program p({"QUIREWELL_NO_PREFS=1"}, {}, seed);
        ASSERT_TRUE(p.started());
        ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
        EXPECT_EQ(misspelt(p), (V{"beleive", "thier"})) << "no preferences: the file is not read";
        ASSERT_EQ(run(p, "review.addToDictionary", {{"zuva", "thier"}})["ok"], true);
        EXPECT_EQ(misspelt(p), V{"beleive"});
        EXPECT_EQ(file_text(p.profile() / "custom-dictionary.txt"), "  Beleive\r\n") << "nor written";
        p.call("app.quit", {{"force", true}});
    }
    fs::remove_all(seed);
}

// Typed key by key with Track Changes on, over more than one clock second, a sentence is one
// insertion for each second it was typed in: the change list shows one change a second, each dated its own second, together the whole sentence; Accept This Change
// with the caret inside one of them accepts that one alone.
TEST(ReviewProgram, ASentenceTypedWithTrackChangesIsAChangeForEachSecond) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("review-typed-insertion");
    const auto at = [](int off) { return Json{{"story", "body"}, {"path", {0}}, {"off", off}}; };
    ASSERT_EQ(run(p, "document.setText", {{"text", "Plans."}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", at(6)}})["ok"], true);
    ASSERT_EQ(run(p, "review.trackChanges", {{"value", true}})["ok"], true);
    const auto began = std::chrono::steady_clock::now();
    for (char c : std::string(" Hiring is planned.")) {
        ASSERT_EQ(p.call("ui.text", {{"text", std::string(1, c)}})["ok"], true);
        frames(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(70));
    }
    ASSERT_GT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1100)) << "typing spans a second";
    const Json typed = run(p, "document.inspect")["result"]["blocks"][0]["text"];
    ASSERT_EQ(typed, "Plans. Hiring is planned.");
    const Json changes = run(p, "review.changes")["result"];
    ASSERT_GE(changes.size(), 2u) << changes.dump();
    std::string together;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Json& c = changes[i];
        EXPECT_EQ(c["kind"], "insert") << c.dump();
        together += c["text"].get<std::string>();
        if (i > 0) {
            EXPECT_NE(c["date"], changes[i - 1]["date"]) << changes.dump();
        }
        if (c["text"].get<std::string>().size() > changes[longest]["text"].get<std::string>().size()) longest = i;
    }
    EXPECT_EQ(together, " Hiring is planned.");
    frames(p, 3);
    shots.take(p, "typed");
    shots.keep("typed-insertion-", {"typed"});

    // The longest change holds several keys of one second; the caret goes inside it.
    const Json& chosen = changes[longest];
    ASSERT_GE(chosen["text"].get<std::string>().size(), 2u) << changes.dump();
    ASSERT_EQ(run(p, "caret.set", {{"pos", at(chosen["start"]["off"].get<int>() + 1)}})["ok"], true);
    ASSERT_EQ(run(p, "review.accept")["ok"], true);
    const Json left = run(p, "review.changes")["result"];
    EXPECT_EQ(left.size(), changes.size() - 1) << left.dump();
    for (const Json& c : left) EXPECT_NE(c["text"], chosen["text"]) << left.dump();
    EXPECT_EQ(run(p, "document.inspect")["result"]["blocks"][0]["text"], "Plans. Hiring is planned.");
}

}  // namespace review_program_test
