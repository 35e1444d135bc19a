// The Alt Text pane's drafts: kept while typing, committed once when the box lets go and only
// when the text differs, dropped when the box is left alone.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/alt_text.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/input.hpp"
#include "interface/panes/alt_text_pane.hpp"
#include "interface/panes/panes.hpp"
#include "interface/widgets/memory.hpp"
#include "toolkit_context.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::a11y_pane::detail {
// What a draft box does with one frame's events: the box shows the draft while there is one,
// else the current text.
struct DraftEvents {
    bool changed = false;    // the text changed in this frame (then `text` holds it)
    bool let_go = false;     // the box lost the keyboard in this frame
    bool has_focus = false;  // the box holds the keyboard
    std::string text;
};

// Keeps or drops the draft for one frame and gives the text to commit, if any: the draft is kept
// while typing, dropped when the box lets go (committing it when it differs from `current`)
// and dropped when the box neither has nor just lost the keyboard.
std::optional<std::string> settle_draft(std::optional<std::string>& draft, const DraftEvents& e,
                                        const std::string& current);
// The id in the toolkit's memory of the draft of the box (key, path).
std::uint32_t draft_id(std::string_view key, const doc::Path& path);
}  // namespace quirewell::interface::a11y_pane::detail
namespace quirewell::interface::a11y_pane {
using detail::draft_id;
using detail::DraftEvents;
using detail::settle_draft;
}  // namespace quirewell::interface::a11y_pane

namespace quirewell::interface {
namespace {

using a11y_pane::DraftEvents;
using a11y_pane::settle_draft;

TEST(AltTextPane, DraftsCommitOnceWhenTheBoxLetsGo) {
    std::optional<std::string> draft;
    // Typing keeps a draft and commits nothing.
    EXPECT_EQ(settle_draft(draft, {true, false, true, "Ch"}, "old"), std::nullopt);
    EXPECT_EQ(settle_draft(draft, {true, false, true, "Chart"}, "old"), std::nullopt);
    EXPECT_EQ(settle_draft(draft, {false, false, true, "Chart"}, "old"), std::nullopt);
    EXPECT_EQ(draft, std::optional<std::string>("Chart"));
    // Letting go commits the draft and drops it.
    EXPECT_EQ(settle_draft(draft, {false, true, false, "Chart"}, "old"), std::optional<std::string>("Chart"));
    EXPECT_EQ(draft, std::nullopt);

    // Leaving the box unchanged commits nothing; cleared, it commits the empty text.
    EXPECT_EQ(settle_draft(draft, {false, true, false, "old"}, "old"), std::nullopt);
    EXPECT_EQ(settle_draft(draft, {true, false, true, ""}, "old"), std::nullopt);
    EXPECT_EQ(settle_draft(draft, {false, true, false, ""}, "old"), std::optional<std::string>(""));
    // Typed back to the current text: nothing to commit.
    EXPECT_EQ(settle_draft(draft, {true, true, false, "old"}, "old"), std::nullopt);

    // A draft left behind by a box that no longer has the keyboard is dropped, not committed.
    draft = "stale";
    EXPECT_EQ(settle_draft(draft, {false, false, false, "stale"}, "old"), std::nullopt);
    EXPECT_EQ(draft, std::nullopt);
}

// The box of the table form that holds the keyboard while the window loses it to another
// application keeps it and its draft: nothing is committed then, and what was typed is committed
// when the box is left by a click elsewhere in the window, as without leaving the window.
TEST(AltTextPane, LosingTheWindowsKeyboardKeepsTheDraftUntilTheBoxIsLeft) {
    ToolkitContext toolkit;
    for (const bool leave_window : {true, false}) {
        SCOPED_TRACE(leave_window ? "the window loses the keyboard" : "a click elsewhere");
        ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("text")), Services{}, nullptr};
        ASSERT_TRUE(app.session->run("insert.table", nlohmann::json{{"rows", 2}, {"cols", 2}}));
        const auto table = engine::cmd::table::focus_table(*app.session);
        ASSERT_TRUE(table);
        const auto caption = [&] {
            const doc::table::Table* t = app.session->doc.table(app.session->selection.focus.story, *table);
            return t ? t->props->caption : std::optional<std::string>("(no table)");
        };
        ImGuiIO& io = ImGui::GetIO();
        const auto frame = [&](ImVec2 mouse, bool down) {
            io.MousePos = mouse;
            io.MouseDown[0] = down;
            frame_in_window("alt text", 300, 600, [&] { a11y_pane::alt_text(app, theme::Tokens::get()); });
        };
        // The title box's draft, in the toolkit's memory under the box's key and the table's path.
        const auto draft = [&] { return memory::get<std::string>(a11y_pane::draft_id("alt_table_title", *table)); };
        const ImVec2 away(-50, -50);
        for (int i = 0; i < 3; ++i) frame(away, false);
        const nlohmann::json r = panes::memory(app).drawn["alt_text_pane"]["boxes"]["alt_table_title"]["rect"];
        ASSERT_TRUE(r.is_array()) << panes::memory(app).drawn.dump();
        const ImVec2 box(r[0].get<float>() + 10, r[1].get<float>() + r[3].get<float>() / 2);
        frame(box, true);
        frame(box, false);
        io.AddInputCharactersUTF8("Draft");
        frame(box, false);
        frame(box, false);
        ASSERT_EQ(draft(), std::optional<std::string>("Draft")) << "typing keeps a draft";
        EXPECT_EQ(caption(), std::nullopt) << "nothing committed while typing";

        if (leave_window) {
            InputEvent lost;
            lost.kind = InputEvent::Kind::focus_lost;
            app.frame_events.push_back(lost);
            frame(box, false);
            app.frame_events.clear();
            EXPECT_EQ(draft(), std::optional<std::string>("Draft")) << "the draft stays";
            EXPECT_EQ(caption(), std::nullopt) << "nothing committed on leaving the window";
        }
        // Back in the window: a click elsewhere in it.
        const ImVec2 elsewhere(150, 580);
        frame(elsewhere, true);
        frame(elsewhere, false);
        for (int i = 0; i < 3; ++i) frame(away, false);
        EXPECT_EQ(draft(), std::nullopt);
        EXPECT_EQ(caption(), std::optional<std::string>("Draft"));
    }
}

}  // namespace
}  // namespace quirewell::interface
