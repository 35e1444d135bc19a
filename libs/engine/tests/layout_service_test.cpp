// The session laying its document out through page layout, and the caret's page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "layout/page/entry.hpp"

using namespace quirewell;
using namespace quirewell::engine;

namespace {

Services real_layout() {
    Services svc;
    svc.layout = page_layout_service();
    return svc;
}

TEST(PageLayoutService, SessionLaysTheDocumentOutInPagesAndFindsTheCaretPage) {
    std::string text;
    for (int i = 0; i < 120; ++i) text += "paragraph " + std::to_string(i) + "\n";
    Session s{doc::Document::from_text(text), Registry{}, real_layout()};
    auto laid = s.layout();
    ASSERT_TRUE(laid);
    ASSERT_GE(laid->pages.size(), 2u);
    EXPECT_EQ(s.services.layout.page_count(*laid), laid->pages.size());
    EXPECT_EQ(s.services.layout.caret_page(*laid, doc::Pos::body(0, 0), 0), 0u);
    auto last = s.services.layout.caret_page(*laid, doc::Pos::body(119, 3), 0);
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, laid->pages.size() - 1);
    EXPECT_FALSE(s.services.layout.caret_page(*laid, doc::Pos::body(500, 0), 0));
    EXPECT_EQ(s.layout().get(), laid.get()) << "an unchanged view reuses the layout";
}

TEST(PageLayoutService, CaretMovesByLaidOutLines) {
    std::string para;
    for (int i = 0; i < 120; ++i) para += "word" + std::to_string(i) + " ";
    Session s{doc::Document::from_text(para + "\nshort"), real_layout()};
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    ASSERT_TRUE(s.run("caret.end", nlohmann::json::object()));
    const uint64_t line_end = s.selection.focus.off;
    EXPECT_GT(line_end, 0u);
    EXPECT_LT(line_end, para.size()) << "the first line ends inside the paragraph";
    ASSERT_TRUE(s.run("caret.home", nlohmann::json::object()));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 0));
    // Down goes to the second line of the same paragraph, then Up back to the first.
    ASSERT_TRUE(s.run("caret.down", nlohmann::json::object()));
    EXPECT_EQ(s.selection.focus.path, doc::Path::top(0));
    EXPECT_GE(s.selection.focus.off, line_end);
    EXPECT_TRUE(s.goal_x);
    ASSERT_TRUE(s.run("caret.up", nlohmann::json::object()));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 0));
    // The line unit covers the first line only.
    ASSERT_TRUE(s.run("select.line", nlohmann::json::object()));
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(0, 0));
    EXPECT_GE(s.selection.focus.off, line_end);
    EXPECT_LT(s.selection.focus.off, para.size());
    // A point on the first page finds text there.
    ASSERT_TRUE(s.run("caret.set", nlohmann::json{{"page", 0}, {"x", 100}, {"y", 80}}));
    EXPECT_EQ(s.selection.focus.path, doc::Path::top(0));
}

TEST(PageLayoutService, SystemDigitsFollowTheLocale) {
    auto svc = page_layout_service();
    EXPECT_EQ(svc.resolve_numerals(NumeralMode::system, std::string("fa_IR")), NumeralMode::hindi);
    EXPECT_EQ(svc.resolve_numerals(NumeralMode::system, std::string("en-US")), NumeralMode::arabic);
    EXPECT_EQ(svc.resolve_numerals(NumeralMode::system, std::nullopt), NumeralMode::arabic);
    EXPECT_EQ(svc.resolve_numerals(NumeralMode::context, std::string("ar")), NumeralMode::context);
}

}  // namespace
