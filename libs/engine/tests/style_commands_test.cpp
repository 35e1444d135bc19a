// Style commands through Session::run: applying paragraph and character styles, headings on
// demand, promotion and demotion, and creating, modifying and deleting styles with every
// reference to a deleted style repaired.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/numbering.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using doc::styles::Style;
using doc::styles::StyleKind;
using nlohmann::json;

namespace {

class StyleCommands : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("")};

    void load(std::string_view text) {
        s.set_document(doc::Document::from_text(text));
        s.selection = Selection::caret(doc::Pos::body(0, 0));
    }
    void caret(uint32_t block, uint64_t off = 0) { s.selection = Selection::caret(doc::Pos::body(block, off)); }
    const doc::para::Paragraph& para(uint32_t block = 0) const {
        return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(block));
    }
    doc::para::Paragraph& edit(uint32_t block) {
        return **s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(block));
    }
    json run(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        EXPECT_TRUE(r) << id << ": " << r.error().message();
        return r ? *r : json();
    }
    std::string fails(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        return r ? std::string("(succeeded)") : r.error().message();
    }
    void add(Style st) { s.doc.styles.upsert(std::move(st)); }
};

TEST_F(StyleCommands, ApplyingParagraphStylesDropsDirectFontsAndEndsLists) {
    load("some text");
    edit(0).format(0, 4, [](doc::props::CharProps& c) { c.font = "X", c.size = 30.0f, c.bold = true; });
    edit(0).props.numbering = doc::props::NumRef{5, 0};
    s.typing_props = doc::props::CharProps{};
    run("para.style", json{{"style", "heading 2"}});
    EXPECT_EQ(para().props.style, "Heading2");
    EXPECT_FALSE(para().props.numbering.has_value());
    EXPECT_FALSE(para().props_at(1).font || para().props_at(1).size);
    EXPECT_EQ(para().props_at(1).bold, true);
    EXPECT_FALSE(s.typing_props.has_value());

    edit(0).props.numbering = doc::props::NumRef{5, 0};
    run("para.style", json{{"style", "Quote"}});
    EXPECT_TRUE(para().props.numbering.has_value());

    // Over two paragraphs direct fonts stay.
    load("a\nb");
    edit(1).format(0, 1, [](doc::props::CharProps& c) { c.font = "X"; });
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(1, 1)};
    run("para.normal");
    EXPECT_EQ(para(1).props_at(1).font, "X");
    EXPECT_EQ(para(1).props.style, "Normal");

    // A character style formats the word at the caret.
    load("one two");
    caret(0, 1);
    run("para.style", json{{"style", "Strong"}});
    EXPECT_EQ(para().props_at(1).style, s.doc.styles.find("Strong")->id);
    EXPECT_FALSE(para().props_at(5).style.has_value());
    EXPECT_EQ(fails("para.style", json{{"style", "Nope"}}), "bad parameters: no style `Nope`");
}

TEST_F(StyleCommands, StylesPaneAndApply) {
    load("x");
    auto r = run("styles.apply");
    EXPECT_EQ(r, (json{{"pane", true}}));
    EXPECT_TRUE(s.view.stylesPane);
    EXPECT_TRUE(s.undo_stack.empty());
    EXPECT_EQ(fails("styles.apply", json{{"style", "  "}}), "bad parameters: `style` must not be empty");
    EXPECT_EQ(fails("styles.apply", json{{"style", nullptr}}), "bad parameters: `style` must be a string (name or id)");
    run("styles.apply", json{{"style", "Title"}});
    EXPECT_EQ(para().props.style, "Title");
}

TEST_F(StyleCommands, PromoteAndDemoteCopyMissingHeadingStyles) {
    load("head\nbody\nmore");
    s.doc.styles.remove("Heading1");
    s.doc.styles.remove("Heading1Char");
    edit(0).props.style = "Heading3";
    caret(1);
    run("para.promote");
    EXPECT_EQ(para(1).props.style, "Heading3");
    run("para.promote");
    EXPECT_EQ(para(1).props.style, "Heading2");
    run("para.promote");
    EXPECT_EQ(para(1).props.style, "Heading1");
    EXPECT_EQ(*s.doc.styles.get_mut("Heading1"), *doc::styles::StyleSheet::builtin().find("Heading1"));
    run("para.promote");  // already level 1
    EXPECT_EQ(para(1).props.style, "Heading1");
    caret(2);
    run("para.demote");  // body text stays body text
    EXPECT_FALSE(para(2).props.style.has_value());
    edit(2).props.numbering = doc::props::NumRef{1, 8};
    run("para.demote");
    EXPECT_EQ(para(2).props.numbering->level, 8);
}

TEST_F(StyleCommands, CreateAndModify) {
    load("text");
    edit(0).props.spaceAfter = 20.0f;
    edit(0).props.numbering = doc::props::NumRef{4, 2};
    auto r = run("styles.create", json{{"name", "  My Style! "}, {"basedOn", "Nothing"}});
    EXPECT_EQ(r, (json{{"id", "MyStyle"}}));
    const Style* st = s.doc.styles.find("MyStyle");
    ASSERT_TRUE(st);
    EXPECT_EQ(st->name, "My Style!");
    EXPECT_EQ(st->basedOn, "Normal");
    EXPECT_EQ(st->next, "MyStyle");
    EXPECT_EQ(st->para.spaceAfter, 20.0f);
    EXPECT_FALSE(st->para.numbering.has_value());
    EXPECT_EQ(para().props.style, "MyStyle");
    EXPECT_EQ(fails("styles.create", json{{"name", "my style!"}}), "a style named `my style!` already exists");
    EXPECT_EQ(fails("styles.create", json{{"name", " "}}), "bad parameters: name is empty");

    run("styles.modify", json{{"style", "Normal"}, {"chr", {{"bold", true}}}, {"name", ""}});
    EXPECT_EQ(s.doc.styles.find("Normal")->chr.bold, true);
    EXPECT_EQ(s.doc.styles.find("Normal")->name, "Normal");
    EXPECT_NE(fails("styles.modify", json{{"style", "Normal"}, {"chr", {{"bold", "yes"}}}}).find("bad parameters: "),
              std::string::npos);
    EXPECT_EQ(fails("styles.modify", json{{"style", "Gone"}}), "bad parameters: no style `Gone`");
}

TEST_F(StyleCommands, DeletionLeavesNoDanglingReferences) {
    load("a\nb");
    Style para_style{
        .id = "Custom", .name = "Custom", .kind = StyleKind::paragraph, .basedOn = "Heading1", .linked = "CustomChar"};
    Style char_style{.id = "CustomChar",
                     .name = "Custom Char",
                     .kind = StyleKind::character,
                     .basedOn = "Heading1Char",
                     .linked = "Custom"};
    Style child{.id = "Child", .name = "Child", .kind = StyleKind::paragraph, .basedOn = "Custom", .next = "Custom"};
    add(para_style);
    add(char_style);
    add(child);
    s.doc.styles.get_mut("Normal")->next = "Custom";
    edit(0).props.style = "Custom";
    edit(1).format(0, 1, [](doc::props::CharProps& c) { c.style = "CustomChar"; });
    auto levels = doc::numbering::levels_for({doc::numbering::ListKind::number});
    levels[0].style = "Custom";
    (void)s.doc.numbering.try_add_levels(levels, std::nullopt);

    auto r = run("styles.delete", json{{"style", "custom"}});
    EXPECT_EQ(r["deleted"], (json{"Custom", "CustomChar"}));
    EXPECT_EQ(r["restyled"], 2);
    EXPECT_EQ(para(0).props.style, "Heading1");
    EXPECT_FALSE(para(1).props_at(1).style.has_value() && *para(1).props_at(1).style == "CustomChar");
    for (const auto& st : s.doc.styles.styles)
        for (const auto* ref : {&st.basedOn, &st.next, &st.linked})
            EXPECT_TRUE(!*ref || (**ref != "Custom" && **ref != "CustomChar")) << st.id << " names " << **ref;
    EXPECT_EQ(s.doc.styles.find("Child")->basedOn, "Heading1");
    for (const auto& def : s.doc.numbering.abstracts)
        for (const auto& l : def.levels) EXPECT_NE(l.style, std::optional<std::string>("Custom"));

    EXPECT_EQ(fails("styles.delete", json{{"style", "Normal"}}), "`Normal` is a built-in style and can't be deleted");
}

}  // namespace
