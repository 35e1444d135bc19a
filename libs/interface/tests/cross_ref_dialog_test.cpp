// The Cross-reference dialog's form without a window: the targets it reads for each reference
// type, what it offers to insert for each, and the arguments Insert sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/refs_cross_ref.hpp"

namespace quirewell::interface {
namespace {

using dialogs_refs::CrossRefForm;
using nlohmann::json;

// Two headings around a plain paragraph.
std::unique_ptr<engine::Session> headings_session() {
    auto s = std::make_unique<engine::Session>(doc::Document::from_text("Intro\nbody text\nResults"));
    for (std::uint32_t block : {0u, 2u}) {
        s->selection = engine::Selection::caret(doc::Pos::body(block, 0));
        EXPECT_TRUE(s->run("styles.apply", json{{"style", "Heading1"}}));
    }
    return s;
}

TEST(CrossRefForm, ReadsTheTargetsOfATypeAndSelectsTheFirst) {
    ZuvaApp app{headings_session(), PlatformHooks{}, nullptr};
    CrossRefForm f = CrossRefForm::read(app, "heading");
    EXPECT_EQ(dialogs_refs::cross_ref_json(f),
              (json{{"to", "heading"}, {"show", "text"}, {"targets", {"Intro", "Results"}}, {"selected", 0}}));
    f.selected = 1;
    f.show = "page";
    EXPECT_EQ(f.params(), (json{{"to", "heading"}, {"target", "Results"}, {"show", "page"}}));

    const CrossRefForm none = CrossRefForm::read(app, "figure");
    EXPECT_TRUE(none.targets.empty());
    EXPECT_FALSE(none.selected);
    EXPECT_EQ(none.params(), std::nullopt);

    ASSERT_TRUE(dialogs::open_named(app, "crossReference", json::object()));
    const json seen = app.dialog->to_json();
    EXPECT_EQ(seen["refs"], "crossRef");
    EXPECT_EQ(seen["targets"], (json{"Intro", "Results"}));
}

TEST(CrossRefForm, WhatToInsertDependsOnTheType) {
    auto values = [](std::string_view to) {
        std::vector<std::string> out;
        for (const auto& [value, label] : dialogs_refs::cross_ref_shows(to)) out.emplace_back(value);
        return out;
    };
    EXPECT_EQ(values("heading"), (std::vector<std::string>{"text", "page", "aboveBelow"}));
    EXPECT_EQ(values("bookmark"), (std::vector<std::string>{"text", "page", "aboveBelow"}));
    for (const char* to : {"figure", "table", "equation", "other"})
        EXPECT_EQ(values(to), (std::vector<std::string>{"text", "number", "page", "aboveBelow"})) << to;
}

}  // namespace
}  // namespace quirewell::interface
