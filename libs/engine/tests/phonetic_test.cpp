/*
 * Runs format.phonetic on a one-paragraph document and checks the state it returns, the guide
 * object left in the text, the selection and the error messages. Each test first loads text of a
 * known character size, because a guide's size and raise are worked out from it, then sets a
 * selection or caret and runs the command. Where no limit applies, the expected raises fit 0.8 ×
 * base size + 0.2 × guide size + offset. A guide takes up three offsets in the paragraph, so a
 * caret at 0 or 3 touches one that starts at 0.
 */
#include <string>

#include "command_fixture.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/phonetic/phonetic.hpp"

namespace quirewell::engine::testing {
namespace {

class Phonetic : public CommandTest {
protected:
    // One paragraph of text at the given size.
    void load_sized(std::string_view text, float size) {
        load(text);
        doc::props::CharProps props;
        props.size = size;
        auto& p = edit_para(0);
        // The size goes on every run and on the paragraph mark, replacing their former properties,
        // so that no part of the base text has another size.
        for (auto& r : p.runs) r.props = props;
        p.mark = props;
    }
    // Null when there is no object at the offset or it is not a guide, which the removal test uses
    // to see whether one is left. The pointer leads into the document, so fetch it again after a
    // command that changes the guide.
    const doc::para::obj::Ruby* ruby(std::size_t off) const {
        const auto* o = para().object_at(off);
        return o ? std::get_if<doc::para::obj::Ruby>(&o->v) : nullptr;
    }
};

TEST_F(Phonetic, NewGuideTakesItsSizeAndRaiseFromTheBaseText) {
    load_sized("abc def", 10.5f);
    select(0, 0, 0, 3);
    // The spaces around the guide text are trimmed, and with no size given the guide gets 5, just
    // under half of 10.5.
    const auto st = run("format.phonetic", {{"ruby", " xyz "}});
    EXPECT_EQ(
        st,
        (Json{
            {"align", "center"}, {"base", "abc"}, {"existing", true}, {"offset", 0}, {"ruby", "xyz"}, {"size", 5.0f}}));
    const auto* r = ruby(0);
    ASSERT_TRUE(r);
    // 0.8 × 10.5 + 0.2 × 5 = 8.4 + 1, with no offset.
    EXPECT_FLOAT_EQ(r->raise, 9.4f);
    EXPECT_FLOAT_EQ(r->base_size, 10.5f);
    EXPECT_EQ(para().text.substr(3), " def");
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)}));
    // A caret right before or after the guide finds it; two characters on it does not.
    for (std::uint64_t at : {0u, 3u}) {
        caret(0, at);
        EXPECT_EQ(cmd::phonetic::state(s)["existing"], true) << at;
    }
    caret(0, 5);
    EXPECT_EQ(cmd::phonetic::state(s)["existing"], false);
    EXPECT_EQ(cmd::phonetic::state(s)["base"], "");

    load_sized("abc", 12.0f);
    select(0, 0, 0, 3);
    run("format.phonetic", {{"ruby", "x"}, {"size", 6}, {"offset", 2}, {"align", "left"}});
    // 0.8 × 12 + 0.2 × 6 + 2 = 9.6 + 1.2 + 2.
    EXPECT_FLOAT_EQ(ruby(0)->raise, 12.8f);
    EXPECT_EQ(ruby(0)->align, doc::para::RubyAlign::left);
    caret(0, 3);  // just after the guide
    const auto after = cmd::phonetic::state(s);
    EXPECT_EQ(after["existing"], true);
    EXPECT_EQ(after["offset"], 2.0);
    EXPECT_EQ(after["size"], 6.0);
}

TEST_F(Phonetic, ChangingAGuideKeepsItsOffsetAndAnEmptyGuideRemovesIt) {
    load_sized("abc", 12.0f);
    select(0, 0, 0, 3);
    run("format.phonetic", {{"ruby", "x"}, {"size", 6}, {"offset", 2}});
    caret(0, 0);
    run("format.phonetic", {{"ruby", "y"}, {"size", 8}});
    EXPECT_EQ(ruby(0)->ruby, "y");
    // The command named no offset, so the 2 from before stays; only the guide's share of the raise
    // grows, by 0.2 for each of the two points.
    EXPECT_FLOAT_EQ(ruby(0)->raise, 12.8f + 0.2f * 2.0f);
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)}));

    for (const Json& nothing : {Json("  "), Json(nullptr)}) {
        caret(0, 3);
        // The first pass removes the guide "y" set above; the second finds plain text and needs a
        // new guide before it can remove one.
        if (!ruby(0)) {
            select(0, 0, 0, 3);
            run("format.phonetic", {{"ruby", "z"}});
            caret(0, 3);
        }
        run("format.phonetic", {{"ruby", nothing}});
        EXPECT_EQ(para().text, "abc");
        // The base text comes back with its own character size, not just its letters.
        EXPECT_EQ(para().runs.front().props->size, 12.0f);
        EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)}));
    }
}

TEST_F(Phonetic, WithoutAGuideTextTheDialogIsAskedFor) {
    load_sized("abc def", 10.5f);
    select(0, 4, 0, 7);
    s.ui_requests.clear();
    // A missing `ruby` asks for the dialog, unlike null or blank text, which removes a guide. The
    // alignment passed along is not taken up: the state still says center.
    for (const Json& args : {Json::object(), Json{{"align", "left"}}}) {
        const auto st = run("format.phonetic", args);
        EXPECT_EQ(st, (Json{{"align", "center"},
                            {"base", "def"},
                            {"existing", false},
                            {"offset", 0},
                            {"ruby", ""},
                            {"size", 5.0f}}));
    }
    ASSERT_EQ(s.ui_requests.size(), 2u);
    EXPECT_EQ(s.ui_requests[0].get(), (Json{{"open", "phonetic"}}));
    EXPECT_EQ(para().text, "abc def");
}

TEST_F(Phonetic, LimitsAndRefusals) {
    load_sized("abc\tdef", 10.5f);
    const std::string plain = "a phonetic guide goes over plain text (no objects, tabs or breaks)";
    const struct {
        uint64_t from, to;
        Json args;
        // The first case has nothing selected either, so it also fixes the order: a wrong type is
        // reported before the selection is looked at. The last range, 2 to 5, takes in the tab at
        // offset 3.
        std::string error;
    } cases[] = {
        {0, 0, {{"ruby", 3}}, "bad parameters: `ruby` must be a string or null"},
        {0, 3, {{"ruby", "x"}, {"align", "Center"}}, "bad parameters: unknown alignment `Center`"},
        {0, 0, {{"ruby", "x"}}, "select the text, within one paragraph, to set a phonetic guide over"},
        {0, 0, {{"ruby", ""}}, "no phonetic guide at the selection"},
        {2, 5, {{"ruby", "x"}}, plain},
    };
    for (const auto& c : cases) {
        select(0, c.from, 0, c.to);
        EXPECT_EQ(fails("format.phonetic", c.args), c.error) << c.args.dump();
    }
    EXPECT_EQ(para().text, "abc\tdef");

    load_sized(std::string(256, 'a'), 10.5f);
    select(0, 0, 0, 256);
    EXPECT_EQ(fails("format.phonetic", {{"ruby", "x"}}), "a phonetic guide covers at most 255 characters");

    // Numbers out of range are clamped; a non-string alignment is ignored; a guide is cut at
    // 255 characters before it is trimmed.
    select(0, 0, 0, 3);
    run("format.phonetic", {{"ruby", std::string(300, 'r')}, {"offset", 5000}, {"align", 3}, {"size", 0}});
    EXPECT_EQ(ruby(0)->ruby.size(), 255u);
    EXPECT_FLOAT_EQ(ruby(0)->size, 1.0f);
    // The limit holds for the whole raise, not for the offset alone: the base and guide shares are
    // not added on top of 1584.
    EXPECT_FLOAT_EQ(ruby(0)->raise, 1584.0f);
    EXPECT_EQ(ruby(0)->align, doc::para::RubyAlign::center);
    caret(0, 0);
    run("format.phonetic", {{"ruby", "r"}, {"offset", -5000}});
    EXPECT_FLOAT_EQ(ruby(0)->raise, 0.0f);
}

}  // namespace
}  // namespace quirewell::engine::testing
