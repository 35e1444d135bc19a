// Change Case through Session::run: the automatic cycle, the five modes with full case
// mappings and the final sigma, selection ends moved over text that changes length, run
// formatting kept per group, and tracked rewrites.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

class ChangeCase : public engine::testing::CommandTest {
protected:
    void change(const json& args = json::object()) { run("format.changeCase", args); }
};

TEST_F(ChangeCase, CycleWithoutMode) {
    load("hello world");
    select(0, 0, 0, 11);
    change();
    EXPECT_EQ(para().text, "HELLO WORLD");
    change();
    EXPECT_EQ(para().text, "Hello World");
    change();
    EXPECT_EQ(para().text, "hello world");
    load("12, 34!");
    select(0, 0, 0, 7);
    const doc::Document before = s.doc;
    change();
    EXPECT_EQ(s.doc, before);
}

TEST_F(ChangeCase, Modes) {
    struct Case {
        const char* text;
        const char* mode;
        uint64_t from;
        const char* want;
    };
    const Case cases[] = {
        {"straße", "upper", 0, "STRASSE"},
        {"ΟΔΟΣ", "lower", 0, "οδος" /* final sigma */},
        {"HELLO. WORLD", "sentence", 0, "Hello. World"},
        {"HELLO. WORLD", "anything", 0, "Hello. World"},
        {"e.g. this", "sentence", 0, "E.G. This"},
        {"3RD PLACE", "sentence", 0, "3Rd place"},
        {"(the end)", "title", 0, "(The End)"},
        {"o'neil", "title", 0, "O'neil"},
        {"aBc", "toggle", 0, "AbC"},
        {"x HELLO", "sentence", 2, "x hello"},  // not at the paragraph start: no capital
    };
    for (const auto& c : cases) {
        load(c.text);
        select(0, c.from, 0, std::string_view(c.text).size());
        change(json{{"mode", c.mode}});
        EXPECT_EQ(para().text, c.want) << c.text << " " << c.mode;
    }
    EXPECT_EQ(std::string("οδος").substr(6), "\xCF\x82");
    // A lone capital sigma is no word ending: the ordinary small sigma.
    load("Σ");
    select(0, 0, 0, 2);
    change(json{{"mode", "lower"}});
    EXPECT_EQ(para().text, "σ");
}

TEST_F(ChangeCase, LengthChangesMoveTheSelectionAndKeepRuns) {
    load("aß ßb");
    // "aß" bold, " ßb" plain: two groups keep their own formatting.
    (void)(*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->format(0, 3, [](doc::props::CharProps& c) {
        c.bold = true;
    });
    select(0, 0, 0, 7);
    change(json{{"mode", "upper"}});
    EXPECT_EQ(para().text, "ASS SSB");
    EXPECT_EQ(s.selection.focus.off, 7u);
    EXPECT_EQ(para().props_at(1).bold, true);
    EXPECT_EQ(para().props_at(3).bold, true);  // "SS" of the bold run
    EXPECT_FALSE(para().props_at(5).bold.has_value());
    std::size_t total = 0;
    for (const auto& r : para().runs) total += r.len;
    EXPECT_EQ(total, para().text.size());

    // A tracked formatting change stays on letters whose bytes change in number ("ﬁ" is three
    // bytes, "FI" two), as on those rewritten in place.
    load("\xEF\xAC\x81x");
    (void)(*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->format(0, 4, [](doc::props::CharProps& c) {
        c.bold = true;
        c.fmt_change.get_or_insert().rev = 0;
    });
    select(0, 0, 0, 4);
    change(json{{"mode", "upper"}});
    EXPECT_EQ(para().text, "FIX");
    EXPECT_TRUE(para().props_at(0).fmt_change);
    EXPECT_TRUE(para().props_at(2).fmt_change);

    // A caret inside a word changes that word; the caret moves with the longer text.
    load("maße x");
    s.selection = Selection::caret(doc::Pos::body(0, 4));  // after "maß"
    change(json{{"mode", "upper"}});
    EXPECT_EQ(para().text, "MASSE x");
    EXPECT_EQ(s.selection.focus.off, 5u);
}

TEST_F(ChangeCase, TrackedRewrites) {
    load("word");
    s.doc.settings.trackChanges = true;
    select(0, 0, 0, 4);
    change(json{{"mode", "upper"}});
    EXPECT_EQ(para().text, "wordWORD");
    EXPECT_TRUE(para().props_at(1).del.has_value());
    EXPECT_TRUE(para().props_at(5).ins.has_value());
    EXPECT_FALSE(para().props_at(5).del.has_value());
    // Deleted text is neither read nor rewritten; the author's own insertion changes in place.
    select(0, 0, 0, 8);
    change(json{{"mode", "lower"}});
    EXPECT_EQ(para().text, "wordword");
    EXPECT_TRUE(para().props_at(1).del.has_value());
    EXPECT_TRUE(para().props_at(5).ins.has_value());
}

}  // namespace
