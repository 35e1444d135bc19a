// The command chooser of the customisation dialogs: categories and the order of commands.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/command.hpp"
#include "interface/customize_dialogs.hpp"
#include "interface/i18n.hpp"

namespace quirewell::interface {
namespace {

engine::CmdResult nothing(engine::Session&, const engine::Json&) { return engine::Json::object(); }

TEST(CustomizeChooser, CategoriesAndCommandOrder) {
    i18n::set_current(i18n::effective("en"));
    engine::Registry registry({
        {"b.two", "zeta", "Home \u203A Font", "", "", engine::always, nothing, false},
        {"a.one", "Alpha", "Insert", "", "", engine::always, nothing, false},
        {"c.three", "alpha", "Home \u203A Paragraph \u203A Lists", "", "", engine::always, nothing, false},
        {"a.zero", "Alpha", "Home", "", "", engine::always, nothing, false},
        {"d.four", "Alphabet", "", "", "", engine::always, nothing, false},
    });
    EXPECT_EQ(dialogs_keyboard::categories(registry), (std::vector<std::string>{"", "Home", "Insert"}));
    auto ids = [&](std::string_view category) {
        std::vector<std::string> out;
        for (const auto& [id, label] : dialogs_keyboard::commands(registry, category)) out.push_back(id);
        return out;
    };
    // Equal lower-cased titles go by id; a title that is a prefix of another comes first.
    EXPECT_EQ(ids(""), (std::vector<std::string>{"a.one", "a.zero", "c.three", "d.four", "b.two"}));
    EXPECT_EQ(ids("Home"), (std::vector<std::string>{"a.zero", "c.three", "b.two"}));
    EXPECT_EQ(ids("Insert"), (std::vector<std::string>{"a.one"}));
    EXPECT_TRUE(ids("Mailings").empty());
}

TEST(CustomizeChooser, TreeAddressesAndForms) {
    using dialogs_ribbon::TreeItem;
    EXPECT_EQ(dialogs_ribbon::address(TreeItem{"Home", std::nullopt, std::nullopt}), (nlohmann::json{{"tab", "Home"}}));
    EXPECT_EQ(dialogs_ribbon::address(TreeItem{"Mine", "G", "format.bold"}),
              (nlohmann::json{{"tab", "Mine"}, {"group", "G"}, {"command", "format.bold"}}));
    dialogs_keyboard::KeyboardForm form;
    EXPECT_EQ(form.to_json().size(), 5u);
}

}  // namespace
}  // namespace quirewell::interface
