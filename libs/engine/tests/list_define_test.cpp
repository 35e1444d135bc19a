// Whole list definitions through commands: reading a list's levels, defining new lists and
// changing lists in place, linking styles to levels and numbering the selection.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/styles/numbering.hpp"
#include "engine/cmd/lists/lists.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using doc::numbering::Level;
using nlohmann::json;

namespace {

// Adds two shortcuts to the command fixture. Tests call add_list to get a list to work on and
// num_of to see what a command did to a paragraph.
class ListDefine : public engine::testing::CommandTest {
protected:
    // A list over a definition of its own, with the levels of the plain numbered list.
    std::uint32_t add_list() {
        // The star takes the list number out of the returned optional. That number goes into a
        // paragraph's NumRef and into the `num` argument of the commands.
        return *s.doc.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::number}),
                                               std::nullopt);
    }
    // Reads the paragraph's own numbering. A paragraph that is numbered through its style gives
    // nullopt here, although list.get would find its list.
    std::optional<doc::props::NumRef> num_of(uint32_t block) const { return para(block).props->numbering; }
};

// Without a usable `num` the command looks at the caret's paragraph, first at its own numbering
// and, failing that, at its style's.
TEST_F(ListDefine, GetReadsTheCaretListOrTheOneNamed) {
    load("plain\nstyled\nown");
    // At this point no paragraph has numbering, so it doesn't matter which one the caret is in.
    EXPECT_EQ(fails("list.get"), "not in a list");
    const auto a = add_list();
    const auto b = add_list();
    // The style points at b and the third paragraph at a. With two different lists, the number in
    // the answer shows which way the command found it.
    s.doc.styles.get_mut("Heading2")->para.numbering = doc::props::NumRef{b, 1};
    edit_para(1).props.mut().style = "Heading2";
    edit_para(2).props.mut().numbering = doc::props::NumRef{a, 3};

    caret(1);  // numbered only through its style
    auto r = run("list.get");
    EXPECT_EQ(r["num"], b);
    ASSERT_EQ(r["levels"].size(), 9u);
    // Levels are counted from 0 in the array but from 1 in the text pattern, so levels[1] shows
    // its own number as "%2".
    EXPECT_EQ(r["levels"][1]["format"], "lowerLetter");
    EXPECT_EQ(r["levels"][1]["text"], "%2.");
    caret(2);
    EXPECT_EQ(run("list.get")["num"], a);

    caret(0);
    EXPECT_EQ(run("list.get", {{"num", 1.9}})["num"], 1);                         // made whole
    EXPECT_EQ(fails("list.get", {{"num", -3}}), "bad parameters: no such list");  // list 0
    // List numbers are 32-bit, at most 4294967295. A larger value has to end in the same error and
    // must not reach some existing list.
    EXPECT_EQ(fails("list.get", {{"num", 1e12}}), "bad parameters: no such list");
    EXPECT_EQ(fails("list.get", {{"num", "1"}}), "not in a list");  // not a number: the caret's list
}

// Level 2 is the base because its lowerRoman format differs from the decimal fallback, so "left
// alone" and "fallen back" can be told apart.
TEST_F(ListDefine, LevelObjectsReadAndWriteBack) {
    const Level base = cmd::lists::default_level(2);
    // Lays the JSON over the base and writes the result out again, so a case covers both the
    // reader and the writer.
    auto from = [&](const json& v, std::uint8_t index = 2) {
        return cmd::lists::level_json(cmd::lists::level_from(base, index, v));
    };
    const json plain = cmd::lists::level_json(base);
    // `alignedAt` is worked out when writing: the text indent of 108 less a hanging indent of 18
    // gives 90.
    EXPECT_EQ(plain, (json{{"align", "left"},
                           {"alignedAt", 90},
                           {"bold", false},
                           {"color", nullptr},
                           {"follow", "tab"},
                           {"font", nullptr},
                           {"format", "lowerRoman"},
                           {"indentAt", 108},
                           {"italic", false},
                           {"legal", false},
                           {"restartAfter", nullptr},
                           {"start", 1},
                           {"style", nullptr},
                           {"tabAt", nullptr},
                           {"text", "%3."}}));
    EXPECT_EQ(plain.dump().substr(0, 10), R"({"align":")");  // members in name order

    // One input object, the member to look at and its expected value. A nullptr for `out` becomes
    // JSON null, which means the member is unset.
    struct Case {
        json in;
        const char* member;
        json out;
    };
    const std::string long_text(100, 'x');
    std::string long_wide;
    // "é" takes two bytes in UTF-8, so 70 of them are 140 bytes. The limit of 64 characters leaves
    // 128 bytes; a limit counted in bytes would leave 32 characters.
    for (int i = 0; i < 70; ++i) long_wide += "é";
    // Three outcomes recur. A value of the wrong JSON type leaves the base's member, a number out
    // of range is clamped (`start` to 0..32767, `tabAt` to 1584 at most), and an unknown word
    // falls back to decimal, left or tab.
    const Case cases[] = {
        {{{"format", "upperRoman"}}, "format", "upperRoman"},
        {{{"format", "Roman"}}, "format", "decimal"},
        {{{"format", "chicago"}}, "format", "chicago"},
        {{{"format", 3}}, "format", "lowerRoman"},  // not a text: left alone
        {{{"start", 50000}}, "start", 32767},
        {{{"start", -4}}, "start", 0},
        {{{"start", 7.9}}, "start", 7},
        {{{"text", long_text}}, "text", std::string(64, 'x')},
        {{{"text", long_wide}}, "text", long_wide.substr(0, 128)},  // characters, not bytes
        {{{"restartAfter", 0}}, "restartAfter", 0},
        {{{"restartAfter", 2}}, "restartAfter", nullptr},  // the level above: the default
        {{{"restartAfter", 1}}, "restartAfter", 1},
        {{{"restartAfter", 9}}, "restartAfter", 8},
        {{{"restartAfter", -1}}, "restartAfter", nullptr},
        {{{"style", "Heading 3"}}, "style", "Heading 3"},
        {{{"style", ""}}, "style", nullptr},
        {{{"align", "center"}}, "align", "center"},
        {{{"align", "justify"}}, "align", "left"},
        {{{"follow", "space"}}, "follow", "space"},
        {{{"follow", "other"}}, "follow", "tab"},
        {{{"tabAt", 40}}, "tabAt", 40},
        {{{"tabAt", 5000}}, "tabAt", 1584},
        {{{"tabAt", "40"}}, "tabAt", nullptr},
        {{{"font", "  \t"}}, "font", nullptr},
        {{{"font", "\u00A0\u3000"}}, "font", nullptr},  // no-break and ideographic spaces are white space too
        {{{"font", "Symbol"}}, "font", "Symbol"},
        {{{"bold", true}}, "bold", true},
        {{{"color", "ff0000"}}, "color", "FF0000"},
        {{{"color", "red"}}, "color", nullptr},
        {{{"legal", true}}, "legal", true},
    };
    for (const auto& c : cases) EXPECT_EQ(from(c.in)[c.member], c.out) << c.in.dump();

    // Positions: the hanging indent is the text indent less where the number stands.
    auto both = from({{"alignedAt", 18}, {"indentAt", 36}});
    EXPECT_EQ(both["alignedAt"], 18);
    EXPECT_EQ(both["indentAt"], 36);
    auto aligned = from({{"alignedAt", 0}});
    EXPECT_EQ(aligned["indentAt"], 108);  // text indent kept, hanging indent equal to it
    EXPECT_EQ(cmd::lists::level_from(base, 2, json{{"alignedAt", 0}}).hanging, 108.0f);
    EXPECT_EQ(from({{"indentAt", -9000}})["indentAt"], -1584);
    // The hanging indent may become negative: 60 less 90 is -30, and writing it back gives 60 + 30
    // = 90 again.
    EXPECT_EQ(from({{"indentAt", 60}})["alignedAt"], 90);  // the number stays where it stood
    EXPECT_EQ(from(json::array()), plain);                 // not an object: the base
}

// The four paragraphs start out unnumbered, numbered in another list, styled as a heading and
// styled Normal, since applying a list treats them differently.
TEST_F(ListDefine, NewListNumbersTheSelection) {
    load("a\nb\nc\nd");
    const auto old = add_list();
    edit_para(1).props.mut().numbering = doc::props::NumRef{old, 4};
    edit_para(1).props.mut().indentLeft = 50.0f;
    edit_para(2).props.mut().style = "Heading1";
    edit_para(3).props.mut().style = "Normal";
    select(0, 0, 3, 1);
    // An empty array is valid: all nine levels take their defaults. With no `num` a new list is
    // made, and with no `apply` the selection is numbered.
    auto r = run("list.define", {{"levels", json::array()}});
    const std::uint32_t num = r["num"];
    EXPECT_NE(num, old);
    EXPECT_TRUE(r.contains("anchor") && r.contains("focus"));
    EXPECT_EQ(num_of(0), (doc::props::NumRef{num, 0}));
    EXPECT_EQ(num_of(1), (doc::props::NumRef{num, 4}));  // keeps its level
    // The indent of 50 set on the paragraph itself is cleared when it joins the new list.
    EXPECT_FALSE(para(1).props->indentLeft);
    // A paragraph with no style or with Normal becomes ListParagraph; another style, such as
    // Heading1 below, is kept.
    EXPECT_EQ(para(0).props->style, "ListParagraph");
    EXPECT_EQ(para(2).props->style, "Heading1");
    EXPECT_EQ(para(3).props->style, "ListParagraph");
    auto got = run("list.get", {{"num", num}});
    for (std::uint8_t i = 0; i < 9; ++i)
        EXPECT_EQ(got["levels"][i], cmd::lists::level_json(cmd::lists::default_level(i)));

    // The first level in upper Roman, nothing numbered, a name kept to 64 characters.
    load("x");
    r = run("list.define",
            {{"levels", {{{"format", "upperRoman"}}}}, {"apply", false}, {"name", std::string(80, 'n')}});
    EXPECT_FALSE(num_of(0));
    // The answer names an instance. Its abstractId leads to the definition, which holds the levels
    // and the name.
    const auto* inst = s.doc.numbering.num(r["num"]);
    ASSERT_TRUE(inst);
    const auto* def = s.doc.numbering.abstract_num(inst->abstractId);
    ASSERT_TRUE(def && def->levels.size() == 9);
    EXPECT_EQ(def->levels[0].format.value, doc::NumFormat::upperRoman);
    EXPECT_EQ(def->levels[1], cmd::lists::default_level(1));
    EXPECT_EQ(def->name, std::string(64, 'n'));
    // U+2003 and U+00A0 count as white space too. A blank name is stored as no name, not as an
    // empty one.
    for (const char* blank : {"   ", "\u2003\u00A0"}) {
        r = run("list.define", {{"levels", json::array()}, {"apply", false}, {"name", blank}});
        EXPECT_FALSE(s.doc.numbering.abstract_num(s.doc.numbering.num(r["num"])->abstractId)->name) << blank;
    }
}

TEST_F(ListDefine, InPlaceChangesEveryInstanceOfTheDefinition) {
    load("one\ntwo\nthree");
    const auto a = add_list();
    const auto b = *s.doc.numbering.restart(a);  // a second instance of the same definition
    ASSERT_EQ(s.doc.numbering.num(a)->abstractId, s.doc.numbering.num(b)->abstractId);
    auto& nb = s.doc.numbering;
    // The override belongs to instance a alone. Until the command runs, b still shows the
    // definition's own level 0.
    Level over = cmd::lists::default_level(0);
    over.format = doc::NumFormat{doc::NumFormat::hex};
    for (auto& n : nb.nums)
        if (n.id == a) n.levelOverrides.push_back({0, over});
    edit_para(0).props.mut().numbering = doc::props::NumRef{a, 0};
    edit_para(1).props.mut().numbering = doc::props::NumRef{b, 0};
    // A paragraph's `rev` changes when it is touched, so comparing it shows which paragraphs the
    // command marked as changed.
    const auto before0 = para(0).rev, before1 = para(1).rev, before2 = para(2).rev;

    caret(2);
    // The null leaves level 0 as it is, and the second element changes the text of level 1.
    auto r =
        run("list.define", {{"num", a}, {"levels", {nullptr, {{"text", "(%2)"}}}}, {"apply", false}, {"name", "Mine"}});
    EXPECT_EQ(r["num"], a);
    EXPECT_TRUE(s.doc.numbering.num(a)->levelOverrides.empty());
    EXPECT_EQ(s.doc.numbering.level(a, 0)->format.value, doc::NumFormat::hex);  // base was the override
    EXPECT_EQ(s.doc.numbering.level(b, 1)->text, "(%2)");                       // the shared definition
    EXPECT_EQ(s.doc.numbering.abstract_num(s.doc.numbering.num(a)->abstractId)->name, "Mine");
    EXPECT_NE(para(0).rev, before0);
    // The command named a, but b shares the definition, so b's paragraph has to be marked as
    // changed as well.
    EXPECT_NE(para(1).rev, before1);
    EXPECT_EQ(para(2).rev, before2);
    EXPECT_FALSE(num_of(2));

    // An instance whose definition is missing gets one.
    nb.abstracts.clear();
    // Instance b keeps its number. Level 0 takes the given format, and level 1, which isn't given,
    // comes out with the default text.
    r = run("list.define", {{"num", b}, {"levels", {{{"format", "upperLetter"}}}}, {"apply", false}});
    EXPECT_EQ(r["num"], b);
    EXPECT_EQ(s.doc.numbering.level(b, 0)->format.value, doc::NumFormat::upperLetter);
    EXPECT_EQ(s.doc.numbering.level(b, 1)->text, "%2.");
}

TEST_F(ListDefine, LevelsLinkStyles) {
    load("head\nbody");
    edit_para(0).props.mut().style = "Heading2";
    const auto before = para(0).rev, body_before = para(1).rev;
    caret(1);
    // The position in the array decides the level a style is linked to: "heading 1" goes to level
    // 0 and Heading2 to level 1. An unknown style name is passed over and creates no style.
    auto r =
        run("list.define", {{"levels", {{{"style", "heading 1"}}, {{"style", "Heading2"}}, {{"style", "NoSuchStyle"}}}},
                            {"apply", false}});
    const std::uint32_t num = r["num"];
    EXPECT_EQ(s.doc.styles.find("Heading1")->para.numbering, (doc::props::NumRef{num, 0}));  // by display name
    EXPECT_EQ(s.doc.styles.find("Heading2")->para.numbering, (doc::props::NumRef{num, 1}));
    EXPECT_FALSE(s.doc.styles.find("NoSuchStyle"));
    EXPECT_NE(para(0).rev, before);       // its style was linked
    EXPECT_EQ(para(1).rev, body_before);  // untouched
    caret(0);
    // The paragraph has no numbering of its own; the list is found through Heading2, which the
    // command has just linked.
    EXPECT_EQ(run("list.get")["num"], num);
}

TEST_F(ListDefine, ArgumentErrorsLeaveTheDocument) {
    load("a");
    const auto a = add_list();
    // The copy is taken after add_list, so the comparison below also covers the numbering table.
    const doc::Document before = s.doc;
    EXPECT_EQ(fails("list.define"), "bad parameters: `levels` (array) is required");
    EXPECT_EQ(fails("list.define", {{"levels", json::object()}}), "bad parameters: `levels` (array) is required");
    EXPECT_EQ(fails("list.define", {{"levels", json::array()}, {"num", a + 5}}), "bad parameters: no such list");
    EXPECT_EQ(s.doc, before);
    // "num" that is not a number makes a new list.
    auto r = run("list.define", {{"levels", json::array()}, {"num", "1"}});
    // list.get treats a text `num` as missing in the same way, but falls back to the caret's list
    // instead of making one.
    EXPECT_NE(r["num"], a);
}

}  // namespace
