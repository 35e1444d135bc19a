// Track Changes Options, Language and the customisation dialogs in the one dialog slot: what
// opens them, their kind names and the JSON scripts read.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "engine/settings/ribbon.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/customize_dialogs.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/track_options.hpp"

namespace quirewell::interface {
namespace {

using nlohmann::json;

struct Shell {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), PlatformHooks{}, nullptr};

    json opened(const std::string& name) {
        const auto kind = dialogs::open_named(app, name, json::object());
        EXPECT_TRUE(kind) << name;
        return app.dialog ? app.dialog->to_json() : json();
    }
};

TEST(MovedDialogs, KindNamesAndTags) {
    struct Case {
        const char* name;
        const char* kind_name;  // what the slot answers
        const char* tag;
    };
    const Case cases[] = {
        {"trackChangesOptions", "trackChangesOptions", "trackOptions"},
        {"language", "language", "layout"},
        {"customizeKeyboard", "customizeKeyboard", "customizeKeyboard"},
        {"customizeRibbon", "customizeRibbon", "customizeRibbon"},
        {"customizeQuickAccess", "customizeRibbon", "customizeRibbon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell s;
        EXPECT_EQ(dialogs::open_named(s.app, c.name, json::object()), std::optional<std::string>(c.kind_name));
        ASSERT_TRUE(s.app.dialog);
        EXPECT_EQ(s.app.dialog->to_json()["dialog"], c.tag);
        EXPECT_TRUE(s.app.modal_open());
    }
}

TEST(MovedDialogs, TrackOptionsFormIsBoxed) {
    Shell s;
    ASSERT_TRUE(s.app.session->run("review.trackingOptions", json{{"insertColor", "#c00000"}, {"ink", false}}));
    const json d = s.opened("trackChangesOptions");
    ASSERT_EQ(d.size(), 2u) << d.dump();
    const json& form = d["form"];
    EXPECT_EQ(form.size(), 13u) << form.dump();
    EXPECT_EQ(form["insertColor"], "C00000");
    EXPECT_EQ(form["ink"], false);
    EXPECT_EQ(form["deleteColor"], "");
}

TEST(MovedDialogs, LanguageFormSitsBesideTheFamilyTag) {
    Shell s;
    EXPECT_EQ(
        s.opened("language"),
        (json{{"dialog", "layout"}, {"form", "language"}, {"lang", "en-US"}, {"noProof", false}, {"detect", true}}));
}

TEST(MovedDialogs, RibbonFormOnEitherPage) {
    Shell s;
    const json ribbon = s.opened("customizeRibbon")["form"];
    const std::string first_tab = s.app.session->ribbon.effective_tabs().front().name;
    EXPECT_EQ(ribbon["page"], "ribbon");
    EXPECT_EQ(ribbon["selected"], (json{{"tab", first_tab}, {"group", nullptr}, {"command", nullptr}}));
    EXPECT_EQ(ribbon["qatSelected"], "");
    EXPECT_EQ(ribbon["renaming"], nullptr);
    EXPECT_EQ(ribbon["confirmReset"], false);
    EXPECT_EQ(ribbon["message"], "");
    EXPECT_FALSE(ribbon["category"].get<std::string>().empty());
    EXPECT_FALSE(ribbon["command"].get<std::string>().empty());
    EXPECT_EQ(ribbon.size(), 8u) << ribbon.dump();
    EXPECT_FALSE(ribbon.contains("toolbarSelected"));

    const json qat = s.opened("customizeQuickAccess")["form"];
    EXPECT_EQ(qat["page"], "quickAccess");
    // The menu items open it in place of the open dialog.
    dialogs_ribbon::open(s.app, 0);
    ASSERT_TRUE(s.app.dialog && s.app.dialog->get<dialogs_ribbon::RibbonForm>());
    EXPECT_EQ(s.app.dialog->get<dialogs_ribbon::RibbonForm>()->page, 0);
}

TEST(MovedDialogs, CommandsWithoutArgumentsOpenThem) {
    struct Case {
        const char* command;
        json args;
        const char* tag;
        int page;  // the ribbon form's page, or -1
    };
    const Case cases[] = {
        {"review.trackingOptions", json::object(), "trackOptions", -1},
        {"review.language", json::object(), "layout", -1},
        {"tools.customizeKeyboard", json::object(), "customizeKeyboard", -1},
        {"tools.customizeRibbon", json::object(), "customizeRibbon", 0},
        {"tools.customizeRibbon", json{{"page", "qat"}}, "customizeRibbon", 1},
        {"tools.customizeRibbon", json{{"page", "quickAccess"}}, "customizeRibbon", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
        Shell s;
        ASSERT_TRUE(s.app.run(c.command, c.args));
        ASSERT_TRUE(s.app.dialog);
        EXPECT_EQ(s.app.dialog->to_json()["dialog"], c.tag);
        if (c.page >= 0) {
            ASSERT_TRUE(s.app.dialog->get<dialogs_ribbon::RibbonForm>());
            EXPECT_EQ(s.app.dialog->get<dialogs_ribbon::RibbonForm>()->page, c.page);
        }
        s.app.close_dialogs();
        EXPECT_FALSE(s.app.dialog);
    }
}

}  // namespace
}  // namespace quirewell::interface
