// The Comments pane's card dates, where a reply attaches, and how a card's head row is laid out.
#include <cfloat>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "app_steps.hpp"
#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/panes/comments_pane.hpp"
#include "interface/panes/panes.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/widgets/memory.hpp"
#include "toolkit_context.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::panes::detail {
// The comment a reply to `id` attaches to: the comment it answers when that still exists, else
// `id` itself (one level up, never further).
uint32_t reply_target(const doc::Document& doc, uint32_t id);
// The id in the toolkit's memory of the pair (`key`, comment id): "comment_edit" keeps the draft of
// a comment's text; "comment_reply_open", "comment_reply_focus" and "comment_reply" keep its reply
// box open, its one-shot request for the keyboard and its draft.
uint32_t comment_memory_id(std::string_view key, uint32_t id);
// The comment's stored text, one line per paragraph; none when there is no such comment.
std::optional<std::string> stored_comment_text(const doc::Document& doc, uint32_t id);
}  // namespace quirewell::interface::panes::detail
namespace quirewell::interface::panes {
using detail::comment_memory_id;
using detail::reply_target;
using detail::stored_comment_text;
}  // namespace quirewell::interface::panes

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
nlohmann::json drawn_cards(ZuvaApp& app, float width = 290) {
    for (int i = 0; i < 3; ++i)
        frame_in_window("comments", width, 600, [&] { comments_pane::body(app, theme::Tokens::get()); });
    return panes::memory(app).drawn["comments_pane"]["cards"];
}

// A card's date stays one readable line: after an author short enough it follows on the same
// line, after one that wraps across the card it takes a line of its own below the name instead
// of being squeezed into the sliver left at the end of the name's line.
TEST(CommentsPane, TheDateStaysOneLineBesideOrBelowTheAuthor) {
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("one two three")), Services{}, nullptr};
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

// "Go to", "Reply", "Resolve" and "Delete" stand in one row, left to right, however narrow the pane.
TEST(CommentsPane, TheButtonsStandInOneRow) {
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("one two three")), Services{}, nullptr};
    ASSERT_TRUE(app.session->run("review.newComment", nlohmann::json{{"text", "note"}}));
    for (const float width : {290.0f, 120.0f}) {
        SCOPED_TRACE(width);
        const nlohmann::json cards = drawn_cards(app, width);
        ASSERT_EQ(cards.size(), 1u) << cards.dump();
        const nlohmann::json& c = cards[0];
        float x = -1;
        for (const char* name : {"goTo", "reply", "resolve", "delete"}) {
            const nlohmann::json& r = c[name];
            ASSERT_TRUE(r.is_array()) << c.dump();
            EXPECT_FLOAT_EQ(r[1].get<float>(), c["goTo"][1].get<float>()) << name << ": " << c.dump();
            EXPECT_GT(r[0].get<float>(), x) << name << ": " << c.dump();
            x = r[0].get<float>();
        }
    }
}

// Clicks the middle of a rectangle [x, y, w, h] recorded by the pane, then lets go, drawing the
// pane in each frame.
void click_in_pane(ZuvaApp& app, const nlohmann::json& r) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2);
    for (const bool down : {false, true, false}) {
        io.MouseDown[0] = down;
        frame_in_window("comments", 290, 600, [&] { comments_pane::body(app, theme::Tokens::get()); });
    }
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
}

// "Reply" stores true under the pairs ("comment_reply_open", id) and ("comment_reply_focus", id)
// of the toolkit's memory; the card shows its reply box while the first holds true, and the first
// frame that draws the box takes the second and gives the box the keyboard over the draft kept
// under ("comment_reply", id). Other comments' cards draw no box; the entries go with the document.
TEST(CommentsPane, TheReplyBoxFollowsTheToolkitMemory) {
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("one two three")), Services{}, nullptr};
    for (const char* text : {"first", "second"})
        ASSERT_TRUE(app.session->run("review.newComment", nlohmann::json{{"text", text}}));
    std::vector<uint32_t> ids;
    for (const auto& [id, c] : app.session->doc.comments) ids.push_back(id);
    ASSERT_EQ(ids.size(), 2u);
    panes::memory(app).comment_focus.reset();
    const auto open = [](uint32_t id) { return panes::comment_memory_id("comment_reply_open", id); };
    const auto focus = [](uint32_t id) { return panes::comment_memory_id("comment_reply_focus", id); };
    const auto draft = [](uint32_t id) { return panes::comment_memory_id("comment_reply", id); };
    auto boxes = [](const nlohmann::json& cards) {
        std::vector<uint32_t> out;
        for (const auto& c : cards)
            if (c.contains("replyBox")) out.push_back(c["id"].get<uint32_t>());
        return out;
    };
    nlohmann::json cards = drawn_cards(app);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_TRUE(boxes(cards).empty());
    memory::set(open(ids[1]), false);
    EXPECT_TRUE(boxes(drawn_cards(app)).empty()) << "a false flag is closed";
    memory::set(draft(ids[1]), std::string("half a reply"));

    const nlohmann::json* card = nullptr;
    for (const auto& c : cards)
        if (c["id"] == ids[1]) card = &c;
    ASSERT_NE(card, nullptr);
    // The press and release frames draw the box already: the request is taken at once.
    click_in_pane(app, (*card)["reply"]);
    EXPECT_EQ(memory::get<bool>(open(ids[1])), true);
    EXPECT_FALSE(memory::get<bool>(focus(ids[1]))) << "the focus request is taken";
    EXPECT_FALSE(memory::get<bool>(open(ids[0])));
    EXPECT_EQ(boxes(drawn_cards(app)), std::vector<uint32_t>{ids[1]});
    EXPECT_EQ(memory::get<bool>(open(ids[1])), true) << "the box stays open while it has the keyboard";
    const ImGuiID active = ImGui::GetCurrentContext()->ActiveId;
    ASSERT_NE(active, 0u) << "the box took the keyboard";
    ImGuiInputTextState* typed = ImGui::GetInputTextState(active);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->CurLenW, 12) << "over the draft";

    // They go with the document: the next one's comment of the same id opens no box and sends
    // nothing.
    AppSteps::forget_document_views(app);
    AppSteps::wait_let_go(app);
    EXPECT_FALSE(memory::get<bool>(open(ids[1])));
    EXPECT_FALSE(memory::get<std::string>(draft(ids[1])));
}

// What is typed into a comment's text box stays a draft in the toolkit's memory under
// ("comment_edit", id) while the box has the keyboard, and goes with the document.
TEST(CommentsPane, ATextDraftLivesInTheToolkitMemoryAndGoesWithTheDocument) {
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("one two three")), Services{}, nullptr};
    ASSERT_TRUE(app.session->run("review.newComment", nlohmann::json{{"text", "first"}}));
    const uint32_t id = app.session->doc.comments.begin()->first;
    panes::memory(app).comment_focus.reset();
    const uint32_t key = panes::comment_memory_id("comment_edit", id);
    const nlohmann::json cards = drawn_cards(app);
    ASSERT_EQ(cards.size(), 1u);
    click_in_pane(app, cards[0]["text"]);
    ImGui::GetIO().AddInputCharactersUTF8("!");
    (void)drawn_cards(app);
    const std::optional<std::string> draft = memory::get<std::string>(key);
    ASSERT_TRUE(draft) << "typing keeps a draft";
    EXPECT_NE(draft->find('!'), std::string::npos) << *draft;
    EXPECT_EQ(panes::stored_comment_text(app.session->doc, id), "first") << "nothing sent while typing";
    AppSteps::forget_document_views(app);
    AppSteps::wait_let_go(app);
    EXPECT_FALSE(memory::get<std::string>(key));
}

// Drafts reach the document when their box lets go: a reply loses its trailing blanks (not its
// leading ones) and goes to the comment an answer answers; a blank reply and a text changed back
// to what is stored send nothing; a draft of a deleted comment is dropped.
TEST(CommentsPane, DraftsAreCommittedAsTyped) {
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("one two three")), Services{}, nullptr};
    ASSERT_TRUE(app.session->run("review.newComment", nlohmann::json{{"text", "first"}}));
    const doc::Document& d = app.session->doc;
    ASSERT_EQ(d.comments.size(), 1u);
    const uint32_t first = d.comments.begin()->first;
    auto replies_to = [&](uint32_t id) {
        std::vector<std::string> out;
        for (const auto& [cid, c] : d.comments)
            if (c.parent == id) out.push_back(*panes::stored_comment_text(d, cid));
        return out;
    };
    auto reply_draft = [](uint32_t id) { return panes::comment_memory_id("comment_reply", id); };

    memory::set(reply_draft(first), std::string(" \t "));
    panes::commit_reply(app, first);
    EXPECT_EQ(d.comments.size(), 1u) << "a blank reply sends nothing";
    EXPECT_FALSE(memory::get<std::string>(reply_draft(first))) << "the draft is taken";

    memory::set(reply_draft(first), std::string("  sure  "));
    panes::commit_reply(app, first);
    ASSERT_EQ(replies_to(first), std::vector<std::string>{"  sure"});
    uint32_t answer = 0;
    for (const auto& [cid, c] : d.comments)
        if (c.parent == first) answer = cid;
    memory::set(reply_draft(answer), std::string("again"));
    panes::commit_reply(app, answer);
    EXPECT_EQ(replies_to(first), (std::vector<std::string>{"  sure", "again"})) << "one level up";
    EXPECT_TRUE(replies_to(answer).empty());

    const std::size_t undo = app.session->undo_stack.size();
    const auto text_draft = [](uint32_t id) { return panes::comment_memory_id("comment_edit", id); };
    memory::set(text_draft(first), std::string("first"));
    panes::commit_comment(app, first);
    EXPECT_EQ(app.session->undo_stack.size(), undo) << "unchanged text sends nothing";
    EXPECT_FALSE(memory::get<std::string>(text_draft(first)));
    memory::set(text_draft(first), std::string("first, edited "));
    panes::commit_comment(app, first);
    EXPECT_EQ(panes::stored_comment_text(d, first), "first, edited ");

    memory::set(text_draft(999), std::string("lost"));
    panes::commit_comment(app, 999);
    EXPECT_FALSE(memory::get<std::string>(text_draft(999)));
}

// Every comment `review.comments` lists has its card, in that order: one whose commented words
// were deleted, and its reply, still show after the anchored ones, and their "Go to" leaves the
// caret where it is.
TEST(CommentsPane, ACommentWhoseTextWasDeletedKeepsItsCard) {
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("alpha beta\nlast")), Services{}, nullptr};
    engine::Session& s = *app.session;
    s.selection = engine::Selection{doc::Pos::body(0, 6), doc::Pos::body(0, 10)};  // "beta"
    ASSERT_TRUE(s.run("review.newComment", nlohmann::json{{"text", "about beta"}}));
    ASSERT_TRUE(s.run("review.reply", nlohmann::json{{"id", 0}, {"text", "a reply"}}));
    s.selection = engine::Selection{doc::Pos::body(1, 0), doc::Pos::body(1, 4)};
    ASSERT_TRUE(s.run("review.newComment", nlohmann::json{{"text", "about last"}}));
    s.selection = engine::Selection{doc::Pos::body(0, 0), doc::Pos::body(1, 0)};
    ASSERT_TRUE(s.run("text.delete", nlohmann::json::object()));
    const auto listed = s.run("review.comments", nlohmann::json::object());
    ASSERT_TRUE(listed && listed->size() == 3u) << (listed ? listed->dump() : "");
    const nlohmann::json cards = drawn_cards(app);
    ASSERT_EQ(cards.size(), 3u) << cards.dump();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(cards[i]["id"], (*listed)[i]["id"]) << cards.dump();
    ASSERT_TRUE((*listed)[1]["anchor"].is_null()) << listed->dump();
    // The caret at the end of "last", away from the one anchor left.
    const doc::Pos end = doc::Pos::body(0, s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->text.size());
    s.selection = engine::Selection::caret(end);
    click_in_pane(app, cards[1]["goTo"]);
    EXPECT_EQ(s.selection.focus, end);
    EXPECT_EQ(s.selection.anchor, end);
    click_in_pane(app, cards[0]["goTo"]);
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 0)) << "the anchored comment's Go to does move it";
}

}  // namespace
}  // namespace quirewell::interface
