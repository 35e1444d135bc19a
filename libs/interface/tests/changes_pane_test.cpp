// How the Reviewing Pane's cards name a change and show its text.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/panes/changes_pane.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::changes_pane::detail {
// The line that names a change on its card, translated: "Inserted", "Deleted", "Moved from",
// "Moved to", or for a formatting change "Formatted" and the changed properties.
std::string kind_label(const nlohmann::json& entry);
}  // namespace quirewell::interface::changes_pane::detail
namespace quirewell::interface::changes_pane {
using detail::kind_label;
}  // namespace quirewell::interface::changes_pane

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;

TEST(ChangesPane, EachKindOfChangeHasItsLabel) {
    struct Case {
        Json entry;
        std::string english, german;
    };
    const Case cases[] = {
        {{{"kind", "insert"}}, "Inserted", "Eingefügt"},
        {{{"kind", "delete"}}, "Deleted", "Gelöscht"},
        {{{"kind", "moveFrom"}, {"move", "m1"}}, "Moved from", "Verschoben von"},
        {{{"kind", "moveTo"}, {"move", "m1"}}, "Moved to", "Verschoben nach"},
        {{{"kind", "format"}, {"props", Json::array()}}, "Formatted", "Formatiert"},
        {{{"kind", "format"}, {"props", {{{"prop", "bold"}, {"value", true}}}}}, "Formatted: Bold", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(changes_pane::kind_label(c.entry), c.english) << c.entry.dump();
    i18n::CURRENT = *i18n::Lang::from_code("de");
    for (const Case& c : cases) {
        if (!c.german.empty()) {
            EXPECT_EQ(changes_pane::kind_label(c.entry), c.german) << c.entry.dump();
        }
    }
    EXPECT_EQ(i18n::fmt(i18n::t("Changes ({n})"), {{"n", "3"}}), "Änderungen (3)");
    i18n::CURRENT = i18n::english();
}

TEST(ChangesPane, TextShowsLineBreaksAsPilcrowsAndIsCutAtWholeCharacters) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string shown;
    };
    const Case cases[] = {
        {"", 10, ""},
        {"plain", 10, "plain"},
        {"two\nlines", 20, "two\u00B6lines"},
        {"\n", 5, "\u00B6"},
        {"abcdef", 3, "abc\u2026"},
        {"abc", 3, "abc"},  // exactly the limit: nothing cut
        {"\u00E9\u00E9\u00E9\u00E9", 2, "\u00E9\u00E9\u2026"},
        {"\u4E2D\u6587\n\u5B57", 3, "\u4E2D\u6587\u00B6\u2026"},
    };
    for (const Case& c : cases) EXPECT_EQ(changes_pane::shown_text(c.text, c.limit), c.shown) << c.text;
}

}  // namespace
}  // namespace quirewell::interface
