// The desktop-appearance watcher's answers as the frame takes them: every answer waiting counts
// as the last of them, and an answer that cannot tell keeps the appearance remembered before.
#include <gtest/gtest.h>

#include "app_steps.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"

namespace quirewell::interface {
namespace {

TEST(DesktopAppearance, TheLastWaitingAnswerCounts) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr);
    app.ui.theme = Appearance::system;
    auto answers = std::make_shared<base::Channel<std::optional<bool>>>();
    app.desktop_theme = answers;
    struct Case {
        std::vector<std::optional<bool>> waiting;
        std::optional<bool> remembered;
    };
    const Case cases[] = {
        {{std::nullopt}, std::nullopt},  // cannot tell: nothing to remember yet
        {{false, true}, true},           // several at once: the last
        {{}, true},                      // none waiting: kept
        {{false, std::nullopt}, true},   // the last cannot tell: kept
        {{std::nullopt, false}, false},  // the last is light
    };
    for (const auto& c : cases) {
        for (const auto& a : c.waiting) answers->send(a);
        AppSteps::take_desktop_answers(app);
        EXPECT_EQ(app.desktop_dark, c.remembered) << ::testing::PrintToString(c.waiting);
        EXPECT_FALSE(answers->try_recv()) << "every waiting answer is taken";
    }
    EXPECT_FALSE(app.ui_is_dark());
}

}  // namespace
}  // namespace quirewell::interface
