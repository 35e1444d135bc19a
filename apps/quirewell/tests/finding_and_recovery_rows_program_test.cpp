// The real program under a display: the rows of the accessibility pane and of the File view's
// Recover page, worked by clicks where the screenshots show their buttons: a finding's remedy
// button runs its remedy, a copy's Discard… button only asks, and its Restore button opens it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "recovery_copies.hpp"
#include "window_shots.hpp"

namespace finding_and_recovery_rows_program_test {

using namespace quirewell::testing;

Json inspect(Program& p) { return p.call("ui.inspect")["result"]; }

// The spans [from, to) of row y, between x0 and x1, that differ from the background colour for
// at least `least` pixels in a row: buttons, which text alone never makes.
std::vector<std::pair<int, int>> wide_spans(const Picture& pic, int y, int x0, int x1, uint32_t background, int least) {
    std::vector<std::pair<int, int>> out;
    int start = -1;
    for (int x = x0; x <= x1; ++x) {
        const bool other = x < x1 && pic.at(x, y) != background;
        if (other && start < 0) start = x;
        if (!other && start >= 0) {
            if (x - start >= least) out.emplace_back(start, x);
            start = -1;
        }
    }
    return out;
}

TEST(FindingAndRecoveryRowsProgram, TheRemedyButtonOfAFindingRunsItsRemedy) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("rows-finding");
    ASSERT_EQ(run(p, "file.properties", {{"title", "Report"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Start"}})["ok"], true);
    ASSERT_EQ(run(p, "insert.shape", {{"kind", "ellipse"}, {"width", 120}, {"height", 80}})["ok"], true);
    const Json before = run(p, "file.accessibility")["result"]["issues"];
    ASSERT_EQ(before.size(), 1u) << before.dump();
    ASSERT_EQ(before[0]["action"]["label"], "Mark as decorative");
    ASSERT_EQ(run(p, "view.accessibilityPane", {{"value", true}})["ok"], true);
    frames(p);
    const Json pane = inspect(p)["panes"][0];
    ASSERT_EQ(pane["id"], "accessibility_pane");
    const int left = pane["rect"][0].get<int>(), top = pane["rect"][1].get<int>();

    // The row under its group's heading: the issue as a button as wide as its text, the advice
    // beneath it and then the remedy button; both buttons start at the pane's left edge and end
    // well before its right one, where the heading runs across the pane.
    auto narrow_buttons = [&](const Picture& pic) {
        const uint32_t background = pic.at(left + 270, top + 400);
        std::vector<std::pair<int, std::pair<int, int>>> found;  // a row inside each, its span
        int last = -100;  // the last row that held a button (its caption's glyphs may break a row)
        for (int y = top + 30; y < top + 200; ++y) {
            const auto spans = wide_spans(pic, y, left + 2, left + 278, background, 60);
            if (spans.empty() || spans.front().first >= left + 20 || spans.back().second >= left + 250) continue;
            const std::pair<int, int> span{spans.front().first, spans.back().second};
            if (y - last > 3)
                found.push_back({y + 6, span});
            else
                found.back().second = {std::min(found.back().second.first, span.first),
                                       std::max(found.back().second.second, span.second)};
            last = y;
        }
        return found;
    };
    auto remedy_button = [&](const Picture& pic, int& remedy_y, std::pair<int, int>& remedy) {
        const auto found = narrow_buttons(pic);
        remedy_y = -1;
        ASSERT_EQ(found.size(), 2u) << "the issue's button and the remedy's, neither across the pane";
        remedy_y = found[1].first;
        remedy = found[1].second;
    };
    // In German the remedy's caption is translated, and its button grows with it.
    ASSERT_EQ(p.call("ui.language", {{"value", "de"}})["ok"], true);
    frames(p);
    auto german = shots.take(p, "finding-de");
    ASSERT_TRUE(german);
    int german_y = -1;
    std::pair<int, int> german_remedy;
    remedy_button(*german, german_y, german_remedy);
    ASSERT_GE(german_y, 0) << "no remedy button under the finding in German";
    ASSERT_EQ(p.call("ui.language", {{"value", "en"}})["ok"], true);
    frames(p);

    auto pic = shots.take(p, "finding");
    ASSERT_TRUE(pic);
    int remedy_y = -1;
    std::pair<int, int> remedy;
    remedy_button(*pic, remedy_y, remedy);
    ASSERT_GE(remedy_y, 0) << "no remedy button under the finding";
    EXPECT_GT(german_remedy.second - german_remedy.first, remedy.second - remedy.first + 20)
        << "\"Als dekorativ markieren\" against \"Mark as decorative\"";
    int ink = 0;
    for (int x = remedy.first; x < remedy.second; ++x) ink += pic->ink(x, remedy_y);
    EXPECT_GT(ink, 0) << "the button shows its caption";

    // A click on it runs the remedy: the shape counts as decorative and the finding goes.
    p.call("ui.click", {{"x", (remedy.first + remedy.second) / 2}, {"y", remedy_y}});
    frames(p, 3);
    EXPECT_EQ(run(p, "file.accessibility")["result"]["issues"], Json::array());
    ASSERT_TRUE(shots.take(p, "remedied"));
}

// The advice under a finding is drawn in the weak (dimmed) text colour of the light look, not in
// the muted colour of the status bar.
TEST(FindingAndRecoveryRowsProgram, TheAdviceOfAFindingIsDrawnInTheWeakTextColour) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("rows-advice");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Start"}})["ok"], true);
    const Json issues = run(p, "file.accessibility")["result"]["issues"];
    ASSERT_TRUE(std::any_of(issues.begin(), issues.end(), [](const Json& f) {
        return f.value("fix", Json()).is_string();
    })) << issues.dump();
    ASSERT_EQ(run(p, "view.accessibilityPane", {{"value", true}})["ok"], true);
    frames(p);
    const Json pane = inspect(p)["panes"][0];
    ASSERT_EQ(pane["id"], "accessibility_pane");
    auto pic = shots.take(p, "advice");
    ASSERT_TRUE(pic);
    // The first finding's button, then its advice in the rows below it: the darkest pixel of the
    // advice's glyphs is the weak colour (0xA8A8A8), lighter than the muted one (0x616161).
    const int left = pane["rect"][0].get<int>(), top = pane["rect"][1].get<int>();
    const uint32_t background = pic->at(left + 200, top + 400);
    int button_end = -1;
    for (int y = top + 50; y < top + 200; ++y) {
        // A button starts at the pane's left edge and ends well before its right one, where the
        // group's heading runs across the pane.
        const auto spans = wide_spans(*pic, y, left + 2, left + 278, background, 60);
        const bool button = !spans.empty() && spans.front().first < left + 20 && spans.back().second < left + 250;
        if (button) button_end = y;
        if (!button && button_end >= 0 && y > button_end + 2) break;
    }
    ASSERT_GE(button_end, 0) << "no finding's button";
    auto sum = [](uint32_t c) { return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)); };
    int darkest = sum(background), inked = 0;
    for (int y = button_end + 2; y < button_end + 30; ++y)
        for (int x = left + 2; x < left + 250; ++x) {
            darkest = std::min(darkest, sum(pic->at(x, y)));
            inked += sum(pic->at(x, y)) < sum(background) - 90;
        }
    EXPECT_GT(inked, 20) << "the advice is drawn under the button";
    EXPECT_GE(darkest, 3 * 0xA8 - 12) << "the advice in the weak colour, not darker";
    EXPECT_LE(darkest, 3 * 0xA8 + 40) << "the advice in the weak colour, its glyphs smoothed at their edges";
}

TEST(FindingAndRecoveryRowsProgram, DiscardAsksFirstAndRestoreOpensTheCopy) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("rows-recover");
    const std::string id = "00112233445566778899aabbccddeeff";
    auto listed = [&] { return recovery_copies_listed(p); };
    ASSERT_TRUE(leave_and_list_recovery_copy(p, id));
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "recover"}})["ok"], true);
    frames(p);

    // The copy's row ends in two buttons, Restore and then Discard….
    auto pic = shots.take(p, "page");
    ASSERT_TRUE(pic);
    const uint32_t background = pic->at(pic->width - 20, pic->height / 2);
    int row_y = -1;
    std::vector<std::pair<int, int>> buttons;
    for (int y = 100; y < 200 && row_y < 0; ++y) {
        buttons = wide_spans(*pic, y, 400, pic->width - 1, background, 40);
        if (buttons.size() == 2) row_y = y + 4;
    }
    ASSERT_GE(row_y, 0) << "no row with two buttons";
    auto click_button = [&](std::size_t which) {
        const auto [from, to] = buttons[which];
        p.call("ui.click", {{"x", (from + to) / 2}, {"y", row_y}});
        frames(p, 3);
    };

    // Discard… only asks; Escape keeps the copy.
    click_button(1);
    EXPECT_EQ(inspect(p)["dialog"], (Json{{"dialog", "discardRecovery"}, {"id", id}, {"name", "Notes.docx"}}));
    ASSERT_TRUE(shots.take(p, "asked"));
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p);
    EXPECT_EQ(inspect(p)["dialog"], nullptr);
    EXPECT_EQ(listed(), 1u) << "only the confirmation removes a copy";

    // Restore opens the copy, without a file path.
    click_button(0);
    auto text = [&] { return p.call("document.text")["result"]["text"].get<std::string>(); };
    EXPECT_TRUE(until([&] { return text().starts_with("left by a crash"); })) << text();
    EXPECT_EQ(inspect(p)["title"], "Document1");
}

}  // namespace finding_and_recovery_rows_program_test
