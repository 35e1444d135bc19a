// Pieces of dialogs and panes: the accessibility issue groups and the colour field's look.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/review/accessibility.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/panes/accessibility_list.hpp"

namespace quirewell::interface {
namespace {

using nlohmann::json;

TEST(AccessibilityList, GroupsBySeverityInFixedOrder) {
    i18n::set_current(i18n::english());
    const json issues = json::array({{{"kind", "tip"}, {"text", "a"}},
                                     {{"kind", "warning"}, {"text", "b"}},
                                     {{"kind", "note"}, {"text", "c"}},
                                     {{"kind", "warning"}, {"text", "b"}},
                                     {{"text", "no kind"}}});
    const auto g = accessibility_list::groups(issues);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].heading, "Warnings (2)");
    EXPECT_EQ(g[0].issues, (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(g[1].heading, "Tips (1)");
    EXPECT_EQ(g[1].issues, (std::vector<std::size_t>{0}));
    EXPECT_TRUE(accessibility_list::groups(json::array()).empty());
    EXPECT_TRUE(accessibility_list::groups(json::object()).empty());
    i18n::set_current(*i18n::from_code("de"));
    EXPECT_EQ(accessibility_list::groups(json::array({{{"kind", "error"}}}))[0].heading, "Fehler (1)");
    i18n::set_current(i18n::english());
}

// The advice under an issue is a sentence for a person: the one that names a command and its
// argument shows where to do it; the others, and anything that names no command, stay as they are.
TEST(AccessibilityList, AFixNamingACommandReadsAsItsPlace) {
    engine::Session s{doc::Document{}};
    const auto& registry = *s.registry;
    struct Case {
        const char* fix;
        const char* shown;
    } cases[] = {
        {"file.properties {title}", "Fill in Title in File › Info › Properties"},
        {"Place it in line with text (Layout › Wrap Text)", "Place it in line with text (Layout › Wrap Text)"},
        {"Describe it in the Alt Text pane (object.altText), or mark it decorative",
         "Describe it in the Alt Text pane (object.altText), or mark it decorative"},
        {"no.suchCommand {title}", "no.suchCommand {title}"},
        {"file.properties {}", "file.properties {}"},
        {"file.properties {two words}", "file.properties {two words}"},
        {"file.properties", "file.properties"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(accessibility_list::fix_text(registry, c.fix), c.shown) << c.fix;

    // What the checker gives an untitled document is what the first case reads.
    const json found = json(engine::cmd::accessibility::check(s.doc));
    bool titled = false;
    for (const json& f : found)
        if (f.value("rule", "") == "docTitle") {
            titled = true;
            EXPECT_EQ(accessibility_list::fix_text(registry, f.value("fix", "")),
                      "Fill in Title in File › Info › Properties");
        }
    EXPECT_TRUE(titled) << found.dump();
}

TEST(ColorField, SwatchAndCaptionFollowTheText) {
    i18n::set_current(i18n::english());
    struct Case {
        const char* text;
        bool colour;
        const char* caption;
    };
    for (const Case& c : {Case{"FF0000", true, "FF0000"}, Case{" #00ff00 ", true, " #00ff00 "},
                          Case{"", false, "By author"}, Case{"red", false, "By author"}}) {
        const auto look = dialog_fields::color_field_look(c.text, std::nullopt, "By author");
        EXPECT_EQ(look.swatch.has_value(), c.colour) << c.text;
        EXPECT_EQ(look.caption, c.caption) << c.text;
    }
    EXPECT_EQ(dialog_fields::color_field_look("FF0000", std::nullopt, "By author").swatch,
              std::optional<colors::Rgb>(colors::Rgb{255, 0, 0}));
    // With a fixed colour the default shows that colour instead of the stripes.
    EXPECT_EQ(dialog_fields::color_field_look("", colors::Rgb{1, 2, 3}, "Automatic").swatch,
              std::optional<colors::Rgb>(colors::Rgb{1, 2, 3}));
    EXPECT_EQ(dialog_fields::color_field_look("", std::nullopt, "Automatic").caption, "Automatic");
}

}  // namespace
}  // namespace quirewell::interface
