// The Comments pane's card dates, where a reply attaches, and how a card's head row is laid out.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/panes/comments_pane.hpp"
#include "interface/panes/panes.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

TEST(CommentsPane, DateStampShowsTheDayAndTheTime) {
    EXPECT_EQ(panes::date_stamp("2026-03-04T09:15:30Z"), "2026-03-04 09:15");
    EXPECT_EQ(panes::date_stamp("2026-03-04T09:15:30.123+02:00"), "2026-03-04 09:15");
    EXPECT_EQ(panes::date_stamp("2026-03-04"), "2026-03-04");  // the day alone stays whole
    EXPECT_EQ(panes::date_stamp(""), "");
    // Counted in characters, not bytes.
    EXPECT_EQ(panes::date_stamp("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9xxxxxxxxxx"),
              "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9xxxxxxxx");
}

TEST(CommentsPane, AReplyAttachesOneLevelUp) {
    doc::Document d;
    d.comments[1] = doc::Comment{};
    doc::Comment answer;
    answer.parent = 1;
    d.comments[2] = answer;
    doc::Comment orphan;
    orphan.parent = 7;  // its comment was deleted
    d.comments[3] = orphan;
    doc::Comment deeper;
    deeper.parent = 2;
    d.comments[4] = deeper;
    EXPECT_EQ(panes::reply_target(d, 1), 1u);
    EXPECT_EQ(panes::reply_target(d, 2), 1u);
    EXPECT_EQ(panes::reply_target(d, 3), 3u);
    EXPECT_EQ(panes::reply_target(d, 4), 2u);  // not further than one level
    EXPECT_EQ(panes::reply_target(d, 9), 9u);  // no such comment
    EXPECT_EQ(panes::stored_comment_text(d, 9), std::nullopt);
}

// The cards of the pane drawn in a window 290 wide, as the pane recorded them.
nlohmann::json drawn_cards(ZuvaApp& app) {
    for (int i = 0; i < 3; ++i)
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(290, 600));
            ImGui::Begin("comments", nullptr, ImGuiWindowFlags_NoDecoration);
            comments_pane::body(app, theme::Tokens::get());
            ImGui::End();
        });
    return panes::memory(app).drawn["comments_pane"]["cards"];
}

// A card's date stays one readable line: after an author short enough it follows on the same
// line, after one that wraps across the card it takes a line of its own below the name instead
// of being squeezed into the sliver left at the end of the name's line.
TEST(CommentsPane, TheDateStaysOneLineBesideOrBelowTheAuthor) {
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("one two three")), PlatformHooks{}, nullptr};
    const std::string long_name =
        "Pamela Teh <Pamela Teh <Pamela.Teh@example.com>> <Pamela Teh <Pamela.Teh@example.com>>";
    for (const std::string& name : {std::string("Ann"), long_name}) {
        ASSERT_TRUE(app.session->run("file.setAuthor", nlohmann::json{{"name", name}}));
        ASSERT_TRUE(app.session->run("review.newComment", nlohmann::json{{"text", "note"}}));
    }
    const nlohmann::json cards = drawn_cards(app);
    ASSERT_EQ(cards.size(), 2u) << cards.dump();
    const auto line_height = ImGui::GetTextLineHeight();
    for (const auto& c : cards) {
        const auto& date = c["date"];
        const auto& author = c["author"];
        ASSERT_TRUE(date.is_array() && author.is_array()) << c.dump();
        EXPECT_LT(date[3].get<float>(), 1.5f * line_height) << "one line: " << c.dump();
        EXPECT_GT(date[2].get<float>(), 60.0f) << "the whole stamp across: " << c.dump();
        EXPECT_LE(date[0].get<float>() + date[2].get<float>(), c["rect"][0].get<float>() + c["rect"][2].get<float>())
            << c.dump();
    }
    const auto& near = cards[0];
    EXPECT_NEAR(near["date"][1].get<float>(), near["author"][1].get<float>(), 2.0f) << "on the author's line";
    const auto& far = cards[1];
    EXPECT_GT(far["author"][3].get<float>(), 1.5f * line_height) << "the long name wraps: " << far.dump();
    EXPECT_GE(far["date"][1].get<float>(), far["author"][1].get<float>() + far["author"][3].get<float>() - 1.0f)
        << "below the name: " << far.dump();
}

}  // namespace
}  // namespace quirewell::interface
