// Style commands through Session::run: applying paragraph and character styles, headings on
// demand, promotion and demotion, and creating, modifying and deleting styles with every
// reference of the text and the style sheet to a deleted style repaired.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/numbering.hpp"
#include "doc/styles/resolve.hpp"
#include "docx/write/write.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "zip/package.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using doc::styles::Style;
using doc::styles::StyleKind;
using nlohmann::json;

namespace {

// The tests load plain text, set paragraph, run or style state directly on the document, run a
// command by its id, and read the outcome back from `s.doc`. State set directly does not go
// through a command, so a test can start from combinations that no single command produces.
class StyleCommands : public engine::testing::CommandTest {
protected:
    // Puts a style in the sheet as given. styles.create would derive the id, base and next style
    // itself, and these tests need to choose them.
    void add(Style st) { s.doc.styles.upsert(std::move(st)); }
};

// Applying a paragraph style to a single paragraph clears direct font and size, so that the
// style's own show, but keeps emphasis such as bold. A heading also takes the paragraph out of its
// list, while Quote leaves it in.
TEST_F(StyleCommands, ApplyingParagraphStylesDropsDirectFontsAndEndsLists) {
    load("some text");
    edit_para(0).format(0, 4, [](doc::props::CharProps& c) { c.font = "X", c.size = 30.0f, c.bold = true; });
    edit_para(0).props.mut().numbering = doc::props::NumRef{5, 0};
    // An empty but present value: the check below can then tell that the command reset the pending
    // typing format, which an unset one would not show.
    s.typing_props = doc::props::CharProps{};
    // The lookup goes by style name and ignores case: "heading 2" finds the style whose id is
    // Heading2.
    run("para.style", json{{"style", "heading 2"}});
    EXPECT_EQ(para().props->style, "Heading2");
    EXPECT_FALSE(para().props->numbering.has_value());
    EXPECT_FALSE(para().props_at(1).font || para().props_at(1).size);
    EXPECT_EQ(para().props_at(1).bold, true);
    EXPECT_FALSE(s.typing_props.has_value());

    // The heading removed the list membership, so it is set again before trying a style that
    // should keep it.
    edit_para(0).props.mut().numbering = doc::props::NumRef{5, 0};
    run("para.style", json{{"style", "Quote"}});
    EXPECT_TRUE(para().props->numbering.has_value());

    // Over two paragraphs direct fonts stay.
    load("a\nb");
    // The paragraph is one character long, so offset 1 is its end, and props_at(1) below reads the
    // format of that character.
    edit_para(1).format(0, 1, [](doc::props::CharProps& c) { c.font = "X"; });
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(1, 1)};
    run("para.normal");
    EXPECT_EQ(para(1).props_at(1).font, "X");
    EXPECT_EQ(para(1).props->style, "Normal");

    // A character style formats the word at the caret.
    load("one two");
    // The caret stands inside "one", offsets 0 to 3, with nothing selected. The style must cover
    // that word and stop before "two", which offset 5 probes.
    caret(0, 1);
    run("para.style", json{{"style", "Strong"}});
    EXPECT_EQ(para().props_at(1).style, s.doc.styles.find("Strong")->id);
    EXPECT_FALSE(para().props_at(5).style.has_value());
    EXPECT_EQ(fails("para.style", json{{"style", "Nope"}}), "bad parameters: no style `Nope`");
}

// Without a `style` parameter the command just opens the pane, which is view state and so adds no
// undo step. With one, it applies the style as para.style does.
TEST_F(StyleCommands, StylesPaneAndApply) {
    load("x");
    auto r = run("styles.apply");
    EXPECT_EQ(r, (json{{"pane", true}}));
    EXPECT_TRUE(s.view.stylesPane);
    EXPECT_TRUE(s.undo_stack.empty());
    // The value is trimmed before the test for emptiness, so blanks alone are refused.
    EXPECT_EQ(fails("styles.apply", json{{"style", "  "}}), "bad parameters: `style` must not be empty");
    // A null `style` counts as given: it is an error and does not fall back to opening the pane.
    EXPECT_EQ(fails("styles.apply", json{{"style", nullptr}}), "bad parameters: `style` must be a string (name or id)");
    run("styles.apply", json{{"style", "Title"}});
    EXPECT_EQ(para().props->style, "Title");
}

TEST_F(StyleCommands, PromoteAndDemoteCopyMissingHeadingStyles) {
    load("head\nbody\nmore");
    // Both halves of the linked heading pair go, so the later promotion to level 1 has to bring
    // the style back by itself.
    s.doc.styles.remove("Heading1");
    s.doc.styles.remove("Heading1Char");
    edit_para(0).props.mut().style = "Heading3";
    caret(1);
    // Paragraph 1 is body text below a Heading3 paragraph, and its first promotion gives it that
    // same level. The next ones go 3 to 2 to 1, and a further one stays at 1.
    run("para.promote");
    EXPECT_EQ(para(1).props->style, "Heading3");
    run("para.promote");
    EXPECT_EQ(para(1).props->style, "Heading2");
    run("para.promote");
    EXPECT_EQ(para(1).props->style, "Heading1");
    // The restored style must equal the built-in definition in all its members, not just carry the
    // same id.
    EXPECT_EQ(*s.doc.styles.get_mut("Heading1"), *doc::styles::StyleSheet::builtin().find("Heading1"));
    run("para.promote");  // already level 1
    EXPECT_EQ(para(1).props->style, "Heading1");
    caret(2);
    run("para.demote");  // body text stays body text
    EXPECT_FALSE(para(2).props->style.has_value());
    // List levels count from 0 and 8 is the deepest, so demoting here must leave the number alone,
    // not raise it to 9.
    edit_para(2).props.mut().numbering = doc::props::NumRef{1, 8};
    run("para.demote");
    EXPECT_EQ(para(2).props->numbering->level, 8);
}

// The heading commands apply only styles the document has; promotion and demotion stop at the
// first and last heading levels, and a list paragraph moves its list level, not its style.
TEST_F(StyleCommands, HeadingLevelsStopAtTheirEnds) {
    load("head");
    s.doc.styles.remove("Heading1");
    EXPECT_EQ(fails("para.heading1"), "bad parameters: no style `Heading1`");
    EXPECT_FALSE(s.doc.styles.get("Heading1")) << "only promotion adds missing heading styles";

    // A null `style` or `style_after` means no paragraph style, that is, body text. A
    // `list_level_after` of -1 means the row has no list level to check.
    struct Case {
        const char* style;
        std::optional<doc::props::NumRef> list;
        const char* command;
        const char* style_after;
        int list_level_after;
    };
    // The first three rows step the heading number and stop at 9. The next two move a list
    // paragraph without giving it a style: promoting at level 0 stays at 0, demoting goes to 1.
    // The last row has both a heading style and a list, and the list wins: level 4 becomes 3 and
    // Heading2 stays.
    const Case cases[] = {
        {"Heading9", std::nullopt, "para.demote", "Heading9", -1},
        {"Heading8", std::nullopt, "para.demote", "Heading9", -1},
        {"Heading2", std::nullopt, "para.promote", "Heading1", -1},
        {nullptr, doc::props::NumRef{3, 0}, "para.promote", nullptr, 0},
        {nullptr, doc::props::NumRef{3, 0}, "para.demote", nullptr, 1},
        {"Heading2", doc::props::NumRef{3, 4}, "para.promote", "Heading2", 3},
    };
    for (const Case& c : cases) {
        // Each case loads fresh text, so no style or list level carries over from the row before.
        load("text");
        auto& props = edit_para(0).props.mut();
        if (c.style) props.style = c.style;
        props.numbering = c.list;
        run(c.command);
        const auto& after = para().props;
        EXPECT_EQ(after->style, c.style_after ? std::optional<std::string>(c.style_after) : std::nullopt)
            << c.command << " " << (c.style ? c.style : "body");
        if (c.list_level_after >= 0) {
            ASSERT_TRUE(after->numbering);
            EXPECT_EQ(after->numbering->level, c.list_level_after) << c.command;
        }
    }
}

TEST_F(StyleCommands, CreateAndModify) {
    load("text");
    // Direct paragraph formatting at the caret is the source of the new style: the spacing must
    // arrive in it, while the list membership set next must not, since a style made from one list
    // item should not pull other text into that list.
    edit_para(0).props.mut().spaceAfter = 20.0f;
    edit_para(0).props.mut().numbering = doc::props::NumRef{4, 2};
    // The name is trimmed and kept as "My Style!", while the id also loses the space and the
    // exclamation mark, giving MyStyle. The unknown base "Nothing" is no error: the style falls
    // back to Normal.
    auto r = run("styles.create", json{{"name", "  My Style! "}, {"basedOn", "Nothing"}});
    EXPECT_EQ(r, (json{{"id", "MyStyle"}}));
    const Style* st = s.doc.styles.find("MyStyle");
    ASSERT_TRUE(st);
    EXPECT_EQ(st->name, "My Style!");
    EXPECT_EQ(st->basedOn, "Normal");
    EXPECT_EQ(st->next, "MyStyle");
    EXPECT_EQ(st->para.spaceAfter, 20.0f);
    EXPECT_FALSE(st->para.numbering.has_value());
    EXPECT_EQ(para().props->style, "MyStyle");
    // Name clashes are found regardless of case, so "my style!" collides with "My Style!".
    EXPECT_EQ(fails("styles.create", json{{"name", "my style!"}}), "a style named `my style!` already exists");
    EXPECT_EQ(fails("styles.create", json{{"name", " "}}), "bad parameters: name is empty");

    // An empty `name` leaves the name as it was, so a caller can send the field blank while
    // changing just the formatting.
    run("styles.modify", json{{"style", "Normal"}, {"chr", {{"bold", true}}}, {"name", ""}});
    EXPECT_EQ(s.doc.styles.find("Normal")->chr.bold, true);
    EXPECT_EQ(s.doc.styles.find("Normal")->name, "Normal");
    // A string where a boolean belongs is refused. The check covers just the prefix, leaving the
    // wording of the detail free to change.
    EXPECT_NE(fails("styles.modify", json{{"style", "Normal"}, {"chr", {{"bold", "yes"}}}}).find("bad parameters: "),
              std::string::npos);
    EXPECT_EQ(fails("styles.modify", json{{"style", "Gone"}}), "bad parameters: no style `Gone`");
}

TEST_F(StyleCommands, DeletionRestylesTheTextAndClearsTheSheetsReferences) {
    load("a\nb");
    // The styles form a web around Custom: it and CustomChar link to each other, Child names it as
    // both base and next, and Normal names it as next. Deleting it must leave none of these names
    // dangling.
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
    edit_para(0).props.mut().style = "Custom";
    edit_para(1).format(0, 1, [](doc::props::CharProps& c) { c.style = "CustomChar"; });
    // A list level can name a style too. This one is planted to show, at the end, that deletion
    // leaves numbering definitions as they are.
    auto levels = doc::numbering::levels_for({doc::numbering::ListKind::number});
    levels[0].style = "Custom";
    (void)s.doc.numbering.try_add_levels(levels, std::nullopt);

    auto r = run("styles.delete", json{{"style", "custom"}});
    // Deleting one half of a linked pair deletes both, and the result lists the style asked for
    // first, then its partner.
    EXPECT_EQ(r["deleted"], (json{"Custom", "CustomChar"}));
    // The two are paragraph 0, which used Custom, and the run in paragraph 1, which used
    // CustomChar.
    EXPECT_EQ(r["restyled"], 2);
    // Text falls back to the deleted style's base, not to Normal, so a paragraph that derived from
    // Heading1 remains a heading.
    EXPECT_EQ(para(0).props->style, "Heading1");
    // The run may end with no style or with another one; what matters is that it no longer names
    // the deleted style.
    EXPECT_FALSE(para(1).props_at(1).style.has_value() && *para(1).props_at(1).style == "CustomChar");
    for (const auto& st : s.doc.styles.styles)
        for (const auto* ref : {&st.basedOn, &st.next, &st.linked})
            EXPECT_TRUE(!*ref || (**ref != "Custom" && **ref != "CustomChar")) << st.id << " names " << **ref;
    // A child is joined to its grandparent: Child was based on Custom, Custom on Heading1, so
    // Child is now based on Heading1 and keeps what it inherited from there.
    EXPECT_EQ(s.doc.styles.find("Child")->basedOn, "Heading1");
    // The paragraphs, marks and runs are restyled; a list level linked to the style is not.
    EXPECT_EQ(s.doc.numbering.abstracts.back().levels[0].style, std::optional<std::string>("Custom"));

    EXPECT_EQ(fails("styles.delete", json{{"style", "Normal"}}), "`Normal` is a built-in style and can't be deleted");
}

// A style whose link names itself is one style, removed and reported once.
TEST_F(StyleCommands, AStyleLinkedToItselfIsDeletedOnce) {
    load("a");
    add(Style{.id = "Self", .name = "Self", .kind = StyleKind::paragraph, .basedOn = "Heading1", .linked = "Self"});
    edit_para(0).props.mut().style = "Self";
    auto r = run("styles.delete", json{{"style", "Self"}});
    // Braces around a single value build a one-element JSON array, so this compares with a list
    // holding "Self" once.
    EXPECT_EQ(r["deleted"], (json{"Self"}));
    EXPECT_EQ(r["restyled"], 1);
    EXPECT_EQ(para(0).props->style, "Heading1");
    EXPECT_EQ(s.doc.styles.find("Self"), nullptr);
}

TEST_F(StyleCommands, UpdateToMatchMovesDirectFormattingIntoTheStyle) {
    load("bold big\nother\nthird");
    // The range 0 to 8 covers all of "bold big", so the caret at offset 2 is well inside the
    // formatted run.
    edit_para(0).format(0, 8, [](doc::props::CharProps& c) { c.bold = true, c.size = 14.0f; });
    edit_para(0).props.mut().numbering = doc::props::NumRef{2, 0};
    edit_para(0).props.mut().spaceAfter = 30.0f;
    caret(0, 2);
    // With no `style` given, the style of the paragraph at the caret is updated. This paragraph
    // names none, so that is Normal, and the command then writes the name into it.
    run("styles.updateToMatch");
    const Style* normal = s.doc.styles.find("Normal");
    EXPECT_EQ(normal->chr.bold, true);
    EXPECT_EQ(normal->chr.size, 14.0f);
    EXPECT_EQ(normal->para.spaceAfter, 30.0f);
    EXPECT_FALSE(normal->para.numbering.has_value());
    EXPECT_EQ(para(0).props->style, "Normal");
    EXPECT_FALSE(para(0).props_at(2).bold || para(0).props_at(2).size);
    EXPECT_FALSE(para(0).props->spaceAfter.has_value());
    EXPECT_TRUE(para(0).props->numbering.has_value());  // never moved, never stripped
    // Paragraph 1 has no formatting of its own and names no style, so bold can reach it just
    // through the changed Normal.
    auto other = s.doc.styles.resolve_char_in(std::nullopt, nullptr, para(1).props_at(1));
    EXPECT_TRUE(other.bold);

    // Into another style: the paragraph becomes a paragraph of that style.
    load("x");
    edit_para(0).format(0, 1, [](doc::props::CharProps& c) {
        c.color = doc::props::TextColor::of(doc::props::Rgb{1, 2, 3});
    });
    run("styles.updateToMatch", json{{"style", "Heading1"}});
    EXPECT_EQ(para().props->style, "Heading1");
    EXPECT_EQ(s.doc.styles.find("Heading1")->chr.color->rgb, (doc::props::Rgb{1, 2, 3}));
    EXPECT_FALSE(para().props_at(1).color.has_value());
    EXPECT_EQ(fails("styles.updateToMatch", json{{"style", "Nope"}}), "bad parameters: no style `Nope`");
    // A table style exists in the sheet but has no paragraph or character role here, so it gets
    // its own message, which quotes the name and not the id.
    s.doc.styles.upsert({.id = "Grid", .name = "Grid Table", .kind = StyleKind::table});
    EXPECT_EQ(fails("styles.updateToMatch", json{{"style", "Grid"}}),
              "`Grid Table` can't be updated to match the selection");

    // A character style: only its own record changes.
    load("word");
    edit_para(0).format(0, 4, [](doc::props::CharProps& c) { c.italic = true; });
    caret(0, 2);
    run("styles.updateToMatch", json{{"style", "Strong"}});
    EXPECT_EQ(s.doc.styles.find("Strong")->chr.italic, true);
    // Updating a character style strips nothing: the word keeps its direct italic although Strong
    // now sets the same.
    EXPECT_EQ(para().props_at(2).italic, true);
}

TEST_F(StyleCommands, UpdateToMatchTakesOnlyTheStartOfARange) {
    // A range that starts where a bold run ends takes the run after its start (a caret there
    // would take the bold one before it).
    load("bold plain\nindented\nalso");
    edit_para(0).format(0, 4, [](doc::props::CharProps& c) { c.bold = true; });
    edit_para(0).format(4, 10, [](doc::props::CharProps& c) { c.italic = true; });
    // Indents of 10, 20 and 10 points: the start paragraph gives the style 10, so paragraphs 0 and
    // 2 lose their equal direct value, and paragraph 1 keeps its 20 because it differs.
    edit_para(0).props.mut().indentLeft = 10.0f;
    edit_para(1).props.mut().indentLeft = 20.0f;
    edit_para(2).props.mut().indentLeft = 10.0f;
    select(0, 4, 2, 2);
    run("styles.updateToMatch");
    const Style* normal = s.doc.styles.find("Normal");
    EXPECT_FALSE(normal->chr.bold.has_value());
    EXPECT_EQ(normal->chr.italic, true);
    EXPECT_EQ(normal->para.indentLeft, 10.0f);
    // Only direct values equal to the start paragraph's leave the other paragraphs.
    EXPECT_FALSE(para(0).props->indentLeft.has_value());
    EXPECT_EQ(para(1).props->indentLeft, 20.0f);
    EXPECT_FALSE(para(2).props->indentLeft.has_value());
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(para(i).props->style, "Normal") << i;
    EXPECT_EQ(para(0).props_at(2).bold, true);  // not the style's, so it stays
    EXPECT_FALSE(para(0).props_at(6).italic.has_value());
}

TEST_F(StyleCommands, UpdateToMatchDropsWhatTheSelectionLacks) {
    // The style's own colour goes when the text at the selection has none: the style then takes
    // what its base gives again.
    load("x");
    s.doc.styles.upsert({.id = "Base", .name = "Base", .kind = StyleKind::paragraph, .basedOn = "Normal"});
    Style own{.id = "Own", .name = "Own", .kind = StyleKind::paragraph, .basedOn = "Base"};
    own.chr.color = doc::props::TextColor::of(doc::props::Rgb{9, 9, 9});
    own.chr.size = 30.0f;
    s.doc.styles.upsert(own);
    // The text's size equals what Own already sets, while it has no colour. One update thus shows
    // both outcomes: the size of 30 stays in the style, the colour goes.
    edit_para(0).format(0, 1, [](doc::props::CharProps& c) { c.size = 30.0f; });
    caret(0, 1);
    run("styles.updateToMatch", json{{"style", "Own"}});
    const Style* st = s.doc.styles.find("Own");
    EXPECT_FALSE(st->chr.color.has_value());
    EXPECT_EQ(st->chr.size, 30.0f);  // equal to what it gave: kept
    EXPECT_EQ(para().props->style, "Own");
    EXPECT_FALSE(para().props_at(1).size.has_value());
    // A style member of another type is no style: the paragraph's own is updated.
    edit_para(0).format(0, 1, [](doc::props::CharProps& c) { c.italic = true; });
    run("styles.updateToMatch", json{{"style", 7}});
    EXPECT_EQ(s.doc.styles.find("Own")->chr.italic, true);
    EXPECT_FALSE(s.doc.styles.find("Normal")->chr.italic.has_value());
}

TEST_F(StyleCommands, StyleListsAndVisibility) {
    load("x");
    auto& sheet = s.doc.styles;
    // The sheet is emptied so that the lists below hold exactly the styles added here.
    sheet.styles.clear();
    sheet.upsert({.id = "B", .name = "Banana", .kind = StyleKind::paragraph});
    sheet.upsert({.id = "A", .name = "apple", .kind = StyleKind::paragraph, .basedOn = "B"});
    // P and PChar link to each other and are listed as one entry of type "linked". Lone links to
    // B, but B does not link back, so Lone keeps an entry of its own.
    sheet.upsert({.id = "P", .name = "Pair", .kind = StyleKind::paragraph, .linked = "PChar", .priority = 1u});
    sheet.upsert({.id = "PChar", .name = "Pair Char", .kind = StyleKind::character, .linked = "P"});
    sheet.upsert({.id = "Lone", .name = "Lone Char", .kind = StyleKind::character, .linked = "B"});
    sheet.upsert({.id = "N", .name = "List", .kind = StyleKind::numbering});
    sheet.upsert({.id = "T", .name = "Grid", .kind = StyleKind::table, .quick = true});
    sheet.get_mut("A")->chr.bold = true;
    sheet.get_mut("A")->para.lineSpacing = doc::props::LineSpacing{doc::props::LineSpacing::Rule::exactly, 12};

    auto list = run("styles.manage");
    std::vector<std::string> ids;
    for (const auto& e : list) ids.push_back(e["id"]);
    // P comes first through its priority of 1; the others have none and follow by name without
    // regard to case: apple, Banana, Grid, Lone Char. PChar is folded into P, and the numbering
    // style N is left out.
    EXPECT_EQ(ids, (std::vector<std::string>{"P", "A", "B", "T", "Lone"}));
    EXPECT_EQ(list[0]["type"], "linked");
    // The base is reported by its name, "Banana", not by its id "B".
    EXPECT_EQ(list[1]["basedOn"], "Banana");
    EXPECT_EQ(list[1]["format"], (json{{"bold", true}}));
    // A table style is reported as outside the gallery even though its `quick` flag is set.
    EXPECT_EQ(list[3]["inGallery"], false);
    EXPECT_EQ(*s.ui_requests.back(), (json{{"open", "manageStyles"}}));
    list = run("styles.manage", json{{"sort", "alphabetical"}});
    EXPECT_EQ(list[0]["id"], "A");
    EXPECT_EQ(fails("styles.manage", json{{"sort", "Alphabetical"}}),
              "bad parameters: unknown sort `Alphabetical` (recommended|alphabetical)");
    // Unlike styles.manage, this returns all seven styles, including the linked partner and the
    // numbering style.
    EXPECT_EQ(run("styles.list").size(), 7u);

    auto r = run("styles.setVisibility", json{{"style", "BANANA"}, {"gallery", true}, {"hidden", true}});
    // Asked for both at once, the gallery wins: a style shown there cannot be hidden too, so
    // `hidden` comes back false.
    EXPECT_EQ(r, (json{{"hidden", false}, {"inGallery", true}, {"style", "B"}}));
    EXPECT_EQ(fails("styles.setVisibility", json{{"style", "B"}}), "bad parameters: give `gallery` and/or `hidden`");
    run("styles.addToGallery", json{{"style", "B"}, {"value", false}});
    EXPECT_FALSE(sheet.get_mut("B")->quick);
    const bool pane = s.view.stylesPane;
    run("styles.pane");
    run("styles.pane");
    EXPECT_EQ(s.view.stylesPane, pane);
}

// The "w:style" element a DOCX save of the session's document writes for style `id`.
std::string saved_style(const Session& s, const std::string& id) {
    // Going through a real save checks what ends up in the file, not just the flags in memory. On
    // failure the helper returns a short message in place of the element, which the tests print
    // when a search fails.
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    if (!bytes) return "write failed: " + bytes.error().message();
    auto package = zip::Package::open(*bytes);
    const std::string* styles = package ? package->get("word/styles.xml") : nullptr;
    if (!styles) return "no styles part";
    // The closing quote is part of the search, so an id does not match a longer one that begins
    // with it.
    const std::size_t at = styles->find("w:styleId=\"" + id + "\"");
    if (at == std::string::npos) return "no style " + id;
    // Searches backwards, since other attributes may stand before the id. The space after the tag
    // name keeps the enclosing "w:styles" element from matching.
    const std::size_t from = styles->rfind("<w:style ", at);
    return styles->substr(from, styles->find("</w:style>", at) - from);
}

// The command stores the two flags it is given: a style hidden here is saved hidden, with the
// mark that brings it back into the lists once used, and a style shown again is saved with
// neither mark.
TEST_F(StyleCommands, HidingAStyleStoresOnlyItsFlags) {
    load("x");
    add({.id = "Memo", .name = "Memo", .kind = StyleKind::paragraph});
    EXPECT_EQ(run("styles.setVisibility", json{{"style", "Memo"}, {"hidden", true}}),
              (json{{"hidden", true}, {"inGallery", false}, {"style", "Memo"}}));
    std::string memo = saved_style(s, "Memo");
    EXPECT_NE(memo.find("<w:semiHidden/><w:unhideWhenUsed/>"), std::string::npos) << memo;

    // `hidden` is not given here, yet adding the style to the gallery must clear it. The check for
    // "w:qFormat" also proves that the Memo element was found, which the two searches for absent
    // marks could not.
    run("styles.setVisibility", json{{"style", "Memo"}, {"gallery", true}});
    memo = saved_style(s, "Memo");
    EXPECT_EQ(memo.find("w:semiHidden"), std::string::npos) << memo;
    EXPECT_EQ(memo.find("w:unhideWhenUsed"), std::string::npos) << memo;
    EXPECT_NE(memo.find("<w:qFormat/>"), std::string::npos) << memo;
}

// Names are ordered by their full lower case: a capital accented or Cyrillic letter sorts with its
// small letter, not before every small letter as its bytes would put it.
TEST_F(StyleCommands, StyleListsFoldTheCaseOfEveryLetter) {
    load("x");
    auto& sheet = s.doc.styles;
    sheet.styles.clear();
    sheet.upsert({.id = "E1", .name = "\u00C9lan", .kind = StyleKind::paragraph});    // Élan
    sheet.upsert({.id = "E2", .name = "\u00E9clair", .kind = StyleKind::paragraph});  // éclair
    sheet.upsert(
        {.id = "C1", .name = "\u0417\u0430\u043C\u0435\u0442\u043A\u0430", .kind = StyleKind::paragraph});  // Заметка
    sheet.upsert({.id = "C2", .name = "\u0432\u0432\u043E\u0434", .kind = StyleKind::paragraph});           // ввод
    // The priority of 100 puts zebra after the styles that have none in the recommended order,
    // while alphabetically it comes first.
    sheet.upsert({.id = "Z", .name = "zebra", .kind = StyleKind::paragraph, .priority = 100u});
    for (const char* sort : {"alphabetical", "recommended"}) {
        std::vector<std::string> ids;
        for (const auto& e : run("styles.manage", json{{"sort", sort}})) ids.push_back(e["id"]);
        // In lower case "éclair" precedes "élan" and "ввод" precedes "заметка", so E2 stands
        // before E1 and C2 before C1 in both orders. Compared as written, the capitals would come
        // first. Letters are ordered by code, not by a language's dictionary, which is why "zebra"
        // stands before "éclair".
        const std::vector<std::string> want = std::string_view(sort) == "alphabetical"
                                                  ? std::vector<std::string>{"Z", "E2", "E1", "C2", "C1"}
                                                  : std::vector<std::string>{"E2", "E1", "C2", "C1", "Z"};
        EXPECT_EQ(ids, want) << sort;
    }
}

}  // namespace
