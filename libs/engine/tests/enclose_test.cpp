// Enclose Characters through Session::run: enclosing, re-shaping and removing, the fit rule,
// a new enclosure at the caret, and the argument errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

// Drives the "format.enclose" command on a one-paragraph document and checks the field it leaves,
// the selection and the exact error texts. A test loads its text, sets a selection or caret, and
// issues the command through run or fails; field then looks up the object at a byte offset. The
// session lasts for the whole test, so a later command acts on the enclosure and the selection
// that an earlier one left.
class Enclose : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("")};
    void load(std::string_view text) { s.set_document(doc::Document::from_text(text)); }
    void select(uint64_t a, uint64_t b) { s.selection = Selection{doc::Pos::body(0, a), doc::Pos::body(0, b)}; }
    const doc::para::Paragraph& para() const { return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(0)); }
    // Null both when no object stands at the offset and when the object there is of another kind.
    const doc::para::obj::Field* field(std::size_t off) const {
        const auto* o = para().object_at(off);
        return o ? o->as<doc::para::obj::Field>() : nullptr;
    }
    void run(const json& args) {
        auto r = s.run("format.enclose", args);
        ASSERT_TRUE(r) << args.dump() << ": " << r.error().message();
    }
    // Success comes back as a text too, so WhatFits can compare one string for both outcomes.
    std::string fails(const json& args) {
        auto r = s.run("format.enclose", args);
        return r ? std::string("(succeeded)") : r.error().message();
    }
};

TEST_F(Enclose, EncloseReshapeAndRemove) {
    load("a1b");
    select(1, 2);
    run(json{{"shape", "circle"}});
    ASSERT_TRUE(field(1));
    EXPECT_EQ(field(1)->instr, "eq \\o\\ac(\u25CB,1)");
    EXPECT_EQ(field(1)->result, "1");
    EXPECT_EQ(s.selection.anchor.off, 1u);
    // The placeholder takes three bytes, so an enclosure starting at 1 ends at 4.
    EXPECT_EQ(s.selection.focus.off, 4u);
    run(json{{"shape", "SQUARE "}, {"style", "Enlarge"}});
    EXPECT_EQ(field(1)->instr, "eq \\o\\ac(\u25A1,1) \\* enlarge");
    run(json{{"shape", "triangle"}});  // keeps the enlarge style
    EXPECT_EQ(field(1)->instr, "eq \\o\\ac(\u25B3,1) \\* enlarge");
    s.selection = Selection::caret(doc::Pos::body(0, 4));  // right after the enclosure
    run(json{{"shape", nullptr}});
    EXPECT_EQ(para().text, "a1b");
    // The removal has put the plain "1" back, so a second null finds nothing to remove.
    select(0, 1);
    EXPECT_EQ(fails(json{{"shape", nullptr}}), "no enclosed characters at the selection");
}

TEST_F(Enclose, WhatFits) {
    struct Case {
        const char* text;
        bool fits;
    };
    // Width decides, not the number of characters: two half-width digits fit, while two full-width
    // ones, or one of each, don't.
    for (const Case& c : {Case{"12", true}, Case{"\uFF11\uFF12", false},
                          Case{"\uFF11"
                               "2",
                               false},
                          Case{"123", false}, Case{"\u4E00", true}}) {
        load(c.text);
        // The end is a byte length: U+4E00 is one character but is selected as 0 to 3.
        select(0, std::string_view(c.text).size());
        auto msg = fails(json{{"shape", "circle"}});
        if (c.fits)
            EXPECT_EQ(msg, "(succeeded)") << c.text;
        else
            EXPECT_EQ(msg, "select one full-width character or up to two half-width characters") << c.text;
    }
    load("(,");
    select(0, 2);
    run(json{{"shape", "diamond"}});
    // Parentheses and commas are syntax inside the field instruction, so enclosed ones are escaped
    // with a backslash.
    EXPECT_EQ(field(0)->instr, "eq \\o\\ac(\u25C7,\\(\\,)");
}

TEST_F(Enclose, CaretAndArguments) {
    load("xy");
    s.selection = Selection::caret(doc::Pos::body(0, 1));
    EXPECT_EQ(fails(json{{"shape", "diamond"}}), "select the characters to enclose");
    run(json{{"shape", "diamond"}, {"text", "A"}});
    ASSERT_TRUE(field(1));
    EXPECT_EQ(field(1)->result, "A");
    // Leaving out the shape isn't the same as giving null, which asks for removal.
    EXPECT_EQ(fails(json::object()),
              "bad parameters: `shape` is required: circle, square, triangle, diamond, or null to remove");
    EXPECT_EQ(fails(json{{"shape", "oval"}}), "bad parameters: shape: circle|square|triangle|diamond|null");
    EXPECT_EQ(fails(json{{"shape", "circle"}, {"style", "big"}}), "bad parameters: style: shrink|enlarge");
    EXPECT_EQ(fails(json{{"shape", "circle"}, {"text", "abc"}}),
              "bad parameters: text: one full-width character or up to two half-width characters");
}

}  // namespace
