// AutoCorrect while typing and its options command, typed one character at a time through the
// session as keys arrive.
#include <algorithm>

#include "doc/model/block.hpp"
#include "doc/model/run_at.hpp"
#include "engine/cmd/tools/autocorrect.hpp"
#include "engine/settings/prefs.hpp"
#include "engine/tests/command_fixture.hpp"

namespace quirewell::engine {
namespace cmd::tools::detail {
std::optional<std::string> typed_link_target(std::string_view word);
}
namespace {

using nlohmann::json;

class AutoCorrectTyping : public testing::CommandTest {
protected:
    static const doc::props::CharProps& byte(const doc::para::Paragraph& p, std::size_t off) {
        return doc::para::props_of_byte(p, off);
    }
    void type(std::string_view t) {
        for (std::size_t i = 0; i < t.size();) {
            std::size_t n = 1;
            while (i + n < t.size() && (static_cast<unsigned char>(t[i + n]) & 0xC0) == 0x80) ++n;
            run("text.insert", {{"text", std::string(t.substr(i, n))}});
            i += n;
        }
    }
    std::string typed(std::string_view t) {
        load("");
        type(t);
        return para().text;
    }
};

TEST_F(AutoCorrectTyping, WordsAreCorrectedAsTheyEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {"so teh ", "So the "},
        {"so Teh,", "So The,"},
        {"so THe ", "So The "},
        {"so tHE ", "So The "},
        {"so IDs ", "So IDs "},
        {"so iOS ", "So iOS "},
        {"so ABC ", "So ABC "},
        {"so (THe) ", "So (The) "},
        {"so THe2 ", "So THe2 "},
        {"wait... ", "Wait\u2026 "},
        {"... ", "\u2026 "},
        {"great:) ", "Great\u263A "},
        {"so -> ", "So \u2192 "},
        {"hello. world ", "Hello. World "},
        {"see e.g. this ", "See e.g. this "},
        {"by J. smith ", "By J. smith "},
        {"so.. next ", "So.. next "},
        {"on monday ", "On Monday "},
        {"a  ", "A  "},
        {"so\u00A0teh ", "so\u00A0the "},  // no trigger after "so"
        {"so (c) ", "So \u00A9 "},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(typed(in), out) << in;
}

// Lower and upper case are the characters' Unicode case properties, not whether a case mapping
// changes them: a titlecase letter such as U+01C5 is neither, the feminine ordinal U+00AA is
// lower-case although it has no capital.
TEST_F(AutoCorrectTyping, CaseIsTheCharactersCaseProperty) {
    const std::pair<const char*, const char*> cases[] = {
        {"so \u01C5Abc ", "So \u01C5Abc "},        // not two initial capitals
        {"so \u00AABCD ", "So \u00AAbcd "},        // caps lock after a lower-case first letter
        {"so \u01C5. next ", "So \u01C5. Next "},  // no capital initial before the full stop
        {"so A. next ", "So A. next "},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(typed(in), out) << in;
}

TEST_F(AutoCorrectTyping, OrdinalsAreRaisedAndNotCapitalised) {
    load("");
    type("the 21st ");
    const auto& p = para();
    EXPECT_EQ(p.text, "The 21st ");
    EXPECT_EQ(byte(p, 6).vert_align, doc::props::VertAlign::superscript);
    EXPECT_NE(byte(p, 5).vert_align, doc::props::VertAlign::superscript);
    load("");
    type("a 11st ");
    EXPECT_NE(byte(para(), 4).vert_align, doc::props::VertAlign::superscript);
    EXPECT_TRUE(cmd::tools::ordinal_suffix("1st"));
    EXPECT_TRUE(cmd::tools::ordinal_suffix("112th"));
    EXPECT_FALSE(cmd::tools::ordinal_suffix("1ST"));
    EXPECT_FALSE(cmd::tools::ordinal_suffix("1sts"));
}

// Typed text becomes a link only to a web address: never to a mail address, a file, a script or
// any other scheme a typed word could name.
TEST_F(AutoCorrectTyping, LinksOnlyToWebAddresses) {
    load("");
    type("see www.example.com, then ");
    const auto& p = para();
    EXPECT_EQ(byte(p, 4).link, "http://www.example.com");
    EXPECT_EQ(byte(p, 4).style, "Hyperlink");
    EXPECT_FALSE(byte(p, 19).link);  // the comma
    EXPECT_FALSE(byte(p, 21).link);  // typed after it

    for (const char* word : {"mailto:ann@example.com", "file:///etc/passwd", "javascript:alert(1)",
                             "ftp://example.com/x", "data:text/html,x", "\\\\server\\share\\x"}) {
        load("");
        type(std::string("go ") + word + " ");
        EXPECT_FALSE(byte(para(), 4).link) << word;
        EXPECT_EQ(cmd::tools::detail::typed_link_target(word), std::nullopt) << word;
    }
    EXPECT_EQ(cmd::tools::detail::typed_link_target("HTTPS://Example.org)."), "HTTPS://Example.org");
}

// The word decides by its length, punctuation included; the link then leaves the punctuation out.
TEST_F(AutoCorrectTyping, AWordLongerThanEightBytesLinksWhatRemainsOfIt) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"www.abcd", std::nullopt},         // eight bytes
        {"www.abcde", "http://www.abcde"},  // nine
        {"www.ab.c)", "http://www.ab.c"},   // nine with the parenthesis, eight without
        {"http://x\"", "http://x"},         // the same for an address with its scheme
    };
    for (const auto& [word, target] : cases) EXPECT_EQ(cmd::tools::detail::typed_link_target(word), target) << word;
    load("");
    type("at www.ab.c) now ");
    EXPECT_EQ(byte(para(), 3).link, "http://www.ab.c");
    EXPECT_FALSE(byte(para(), 11).link);  // the parenthesis
}

// With changes tracked, correcting a word that stood in the document before takes it away as a
// tracked deletion, beside the correction as a tracked insertion.
TEST_F(AutoCorrectTyping, ACorrectionIsTrackedWhileChangesAreTracked) {
    load("teh");
    s.prefs.autocorrect.capSentences = false;
    s.doc.settings.trackChanges = true;
    caret(0, 3);
    type(" ");
    const auto& p = para();
    EXPECT_EQ(p.text, "theteh ");
    EXPECT_TRUE(byte(p, 0).ins);
    EXPECT_FALSE(byte(p, 0).del);
    EXPECT_TRUE(byte(p, 3).del) << "the word as it stood is kept for review";
    EXPECT_FALSE(byte(p, 3).ins);
}

TEST_F(AutoCorrectTyping, OneUndoTakesBackTheCorrectionOnly) {
    load("");
    type("teh ");
    EXPECT_EQ(para().text, "The ");
    run("edit.undo");
    EXPECT_EQ(para().text, "teh ");
    EXPECT_EQ(s.selection.focus.off, 4u);
    run("edit.undo");
    EXPECT_EQ(para().text, "");
}

TEST_F(AutoCorrectTyping, SwitchesAndLanguage) {
    s.prefs.autocorrect.enabled = false;
    EXPECT_EQ(typed("so teh "), "so teh ");
    s.prefs.autocorrect.enabled = true;
    s.prefs.autocorrect.fractions = false;
    EXPECT_EQ(typed("1/2 (c) "), "1/2 \u00A9 ");
    s.prefs.autocorrect.capSentences = false;
    EXPECT_EQ(typed("hello "), "hello ");
    // Polish text keeps English misspellings but takes the symbol rows.
    load("");
    run("review.language", {{"lang", "pl-PL"}});
    type("teh -> ");
    EXPECT_EQ(para().text, "teh \u2192 ");
}

TEST_F(AutoCorrectTyping, OptionsEditEntriesAndExceptions) {
    json st = run("tools.autocorrect");
    EXPECT_EQ(st["entries"].size(), 41u);
    EXPECT_EQ(st["exceptions"].size(), 24u);
    EXPECT_EQ(st["exceptions"][0], "a.m.");
    EXPECT_EQ(st["exceptions"][23], "vs.");
    EXPECT_EQ(run("tools.autocorrect", {{"capsLock", "no"}})["capsLock"], true);
    EXPECT_EQ(fails("tools.autocorrect", {{"add", nullptr}}),
              "bad parameters: `add` is {\"from\": string, \"to\": string}");
    EXPECT_EQ(fails("tools.autocorrect", {{"add", {{"from", "  "}, {"to", "x"}}}}),
              "bad parameters: an entry replaces 1–255 characters (one line) with at most 2000");
    EXPECT_EQ(fails("tools.autocorrect", {{"add", {{"from", "x"}, {"to", std::string(2001, 'y')}}}}),
              "bad parameters: an entry replaces 1–255 characters (one line) with at most 2000");
    st = run("tools.autocorrect", {{"add", {{"from", "teh"}, {"to", "tea"}}}});
    int teh = 0;
    for (const auto& e : st["entries"])
        if (e["from"] == "teh") {
            ++teh;
            EXPECT_EQ(e["builtIn"], false);
        }
    EXPECT_EQ(teh, 1);
    EXPECT_EQ(typed("so teh "), "So tea ");
    EXPECT_EQ(typed("so Teh "), "So Teh ");
    // Deleting removes the own entry and the built-in row at once; a second delete fails.
    run("tools.autocorrect", {{"delete", "teh"}});
    EXPECT_EQ(typed("so teh "), "So teh ");
    EXPECT_EQ(fails("tools.autocorrect", {{"delete", "teh"}}), "bad parameters: no AutoCorrect entry \"teh\"");
    run("tools.autocorrect", {{"deleteException", "approx."}});
    EXPECT_EQ(run("tools.autocorrect")["exceptions"].size(), 23u);
    EXPECT_EQ(run("tools.autocorrect", {{"addException", "  Approx. "}})["exceptions"].size(), 24u);
    EXPECT_TRUE(s.prefs.autocorrect.exceptions.empty());
    EXPECT_EQ(fails("tools.autocorrect", {{"addException", "two words"}}),
              "bad parameters: an exception is one abbreviation, like \"approx.\"");
    EXPECT_EQ(run("tools.autocorrect", {{"addInitialCapsException", "IDs"}})["initialCapsExceptions"].size(), 10u);
    run("tools.autocorrect", {{"addInitialCapsException", "QWerty"}});
    EXPECT_EQ(typed("so QWerty "), "So QWerty ");
}

// The options list each replacement as {"builtIn", "from", "to"} and nothing else; with every
// built-in row deleted the list is empty, still a list.
TEST_F(AutoCorrectTyping, OptionsListEntriesAsObjects) {
    json st = run("tools.autocorrect", {{"add", {{"from", "(C)"}, {"to", "c"}}}});
    const json want[] = {{{"builtIn", true}, {"from", "(c)"}, {"to", "\u00A9"}},
                         {{"builtIn", false}, {"from", "(C)"}, {"to", "c"}},
                         {{"builtIn", true}, {"from", "teh"}, {"to", "the"}}};
    for (const json& w : want) EXPECT_EQ(std::count(st["entries"].begin(), st["entries"].end(), w), 1) << w.dump();
    for (const json& e : st["entries"]) EXPECT_EQ(e.size(), 3u) << e.dump();
    for (const json& e : json(st["entries"])) run("tools.autocorrect", {{"delete", e["from"]}});
    st = run("tools.autocorrect");
    ASSERT_TRUE(st["entries"].is_array()) << st.dump();
    EXPECT_TRUE(st["entries"].empty()) << st["entries"].dump();
}

// The entries are listed by their typed text alone: lower-cased first (beyond ASCII too), then as
// typed, so that "Abc" comes before "abc"; the replacement and the built-in flag take no part.
TEST_F(AutoCorrectTyping, OptionsListEntriesInTypedTextOrder) {
    json st = run("tools.autocorrect");
    for (const json& e : json(st["entries"])) run("tools.autocorrect", {{"delete", e["from"]}});
    for (const char* from : {"abc", "\xC3\x89z", "Abc", "zz", "abbout", "ezra",
                             "\xC3\xA9"
                             "a"})  // Éz, éa
        run("tools.autocorrect", {{"add", {{"from", from}, {"to", "a"}}}});
    std::vector<std::string> listed;
    st = run("tools.autocorrect");
    for (const json& e : st["entries"]) listed.push_back(e["from"]);
    EXPECT_EQ(listed, (std::vector<std::string>{"abbout", "Abc", "abc", "ezra", "zz",
                                                "\xC3\xA9"
                                                "a",
                                                "\xC3\x89z"}));

    // With the built-in rows back, an own entry that differs from a built-in one only in case sits
    // beside it, the capital first, whichever was added later.
    s.prefs.autocorrect = cmd::tools::AutoCorrectPrefs{};
    run("tools.autocorrect", {{"add", {{"from", "(C)"}, {"to", "c"}}}});
    listed.clear();
    st = run("tools.autocorrect");
    for (const json& e : st["entries"]) listed.push_back(e["from"]);
    const auto own = std::find(listed.begin(), listed.end(), "(C)");
    ASSERT_NE(own, listed.end());
    ASSERT_NE(own + 1, listed.end());
    EXPECT_EQ(*(own + 1), "(c)");
}

// The effective exceptions: a removed word takes out the built-in whatever the case of its ASCII
// letters, the user's words are listed lower-cased (beyond ASCII too), and the list is in byte
// order with each word once, even one the user saved in another case than a built-in.
TEST_F(AutoCorrectTyping, ExceptionListFoldsCase) {
    cmd::tools::AutoCorrectPrefs ac;
    ac.exceptionsRemoved = {"VS.", "approx.", "E.G."};
    ac.exceptions = {"dept.", "Dept.", "Approx.", "A.M.", "\xC3\x89T\xC3\x89."};  // ÉTÉ.
    const auto list = ac.exception_list();
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    EXPECT_TRUE(std::adjacent_find(list.begin(), list.end()) == list.end());
    // 24 built-ins less three, and "dept.", "approx." (the user's own) and "été." ("a.m." is one).
    EXPECT_EQ(list.size(), 21u + 3u);
    for (const char* one : {"dept.", "approx.", "a.m.", "\xC3\xA9t\xC3\xA9."})
        EXPECT_EQ(std::count(list.begin(), list.end(), one), 1) << one;
    for (const char* gone : {"vs.", "VS.", "e.g.", "Dept.", "Approx.", "A.M.", "\xC3\x89T\xC3\x89."})
        EXPECT_EQ(std::count(list.begin(), list.end(), gone), 0) << gone;
}

// A list pattern becomes a list only at the space typed after it on its own. Text that arrives
// otherwise, pasted or inserted in one piece, keeps its pattern through Enter.
TEST_F(AutoCorrectTyping, ListPatternsOnlyAtTheirTypedSpace) {
    struct Case {
        const char* text;
        bool paste;
    };
    const Case cases[] = {
        {"- 5 degrees at night", true},
        {"I. M. Pei designed it.", true},
        {"1. First", true},
        {"1. First", false},
        {"1. ", false},
        {"* ", true},
    };
    for (const auto& [text, paste] : cases) {
        SCOPED_TRACE(std::string(text) + (paste ? " pasted" : " inserted"));
        load("");
        if (paste)
            run("edit.paste", {{"text", text}});
        else
            run("text.insert", {{"text", text}});
        run("text.newParagraph");
        ASSERT_EQ(s.doc.body.size(), 2u);
        EXPECT_EQ(para(0).text, text);
        EXPECT_FALSE(para(0).props->numbering);
        EXPECT_FALSE(para(1).props->numbering);
        EXPECT_EQ(s.selection.focus, doc::Pos::body(1, 0));
    }

    // Typed key by key, the space makes the list, the item's text goes into it, and Enter gives
    // the next item of the same list.
    load("");
    type("1. First");
    ASSERT_TRUE(para(0).props->numbering);
    EXPECT_EQ(para(0).text, "First");
    run("text.newParagraph");
    ASSERT_EQ(s.doc.body.size(), 2u);
    EXPECT_EQ(para(1).props->numbering, para(0).props->numbering);

    s.prefs.autocorrect.numbering = false;
    load("");
    type("1. ");
    run("text.newParagraph");
    EXPECT_FALSE(para(0).props->numbering);
    EXPECT_EQ(para(0).text, "1. ");
}

}  // namespace
}  // namespace quirewell::engine
