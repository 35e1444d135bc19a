// Sources managed by tag, citations inserted at the caret, refreshed when the style or a
// source changes, and the citation style command.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/citations/commands.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;
namespace obj = doc::para::obj;

// Runs the citation commands through a session and checks their replies, the document they leave
// and the undo steps they record. Sources live in the document and are found by tag, so a test
// adds a source before citing it by tag, while a citation can also bring its source along. The
// current style is held both by the session and in the document's settings, and decides the text
// shown by each refreshed field. The fixture adds two readers to the shared command helpers: one
// lists a paragraph's fields, the other picks a tag from a reply.
class Citations : public testing::CommandTest {
protected:
    // The fields of the paragraph as (instruction, shown text).
    std::vector<std::pair<std::string, std::string>> fields(uint32_t block) const {
        std::vector<std::pair<std::string, std::string>> out;
        // Objects other than fields are skipped, so positions in the result count fields only, in
        // paragraph order.
        for (const auto& o : para(block).objects)
            if (const auto* f = o.as<obj::Field>()) out.emplace_back(f->instr, f->result);
        return out;
    }
    // Uses at, which throws on a missing entry, so a list that is too short fails the test and is
    // not read past its end.
    std::string tag_of(const json& list, std::size_t k) { return list.at(k).at("tag").get<std::string>(); }
};

TEST_F(Citations, SourcesAreAddedReplacedAndRemovedByTag) {
    load("Text");
    EXPECT_EQ(run("references.sources"), json::array());
    // Parameters that are not an object are treated like none and just list the sources.
    EXPECT_EQ(run("references.sources", json(3)), json::array());
    json list =
        run("references.sources", {{"add", {{"author", "Smith, John; Doe, Jane"}, {"year", "2020"}, {"title", "T"}}}});
    ASSERT_EQ(list.size(), 1u);
    // A source without a tag gets one from the first author's surname and the year; the second
    // author plays no part.
    EXPECT_EQ(tag_of(list, 0), "Smith2020");
    // The count changes whenever a member is added to or dropped from the listed form of a source.
    EXPECT_EQ(list[0].size(), 18u) << "every member, empty ones included";
    EXPECT_EQ(list[0]["doi"], "");
    list = run("references.sources", {{"add", {{"title", "Untitled"}}}});
    // With neither author nor year to build on, the tag is a fixed word.
    EXPECT_EQ(tag_of(list, 1), "Source");
    list = run("references.sources", {{"add", {{"author", "O'Neil, P."}, {"year", "1999"}}}});
    // The apostrophe is dropped from the tag. The later case loses its hyphen too but keeps its
    // letters beyond ASCII.
    EXPECT_EQ(tag_of(list, 2), "ONeil1999");
    list = run("references.sources", {{"add", {{"author", "Jane van Berg"}}}});
    // No year simply means no digits, and the name without a comma gives its last word.
    EXPECT_EQ(tag_of(list, 3), "Berg");
    list = run("references.sources", {{"add", {{"author", "Łukasz Żółw-Ski"}, {"year", "2001"}}}});
    EXPECT_EQ(tag_of(list, 4), "ŻółwSki2001");

    // The same tag again replaces the source in its place.
    list = run("references.sources", {{"add", {{"tag", "Source"}, {"title", "Named"}}}});
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[1]["title"], "Named");
    // Added, then removed in the same command; a tag no source has changes nothing.
    list = run("references.sources", {{"add", {{"tag", "Tmp"}}}, {"remove", "Tmp"}});
    // Adding runs before removing. The other way round "Tmp" would still be there and the list
    // would hold six.
    EXPECT_EQ(list.size(), 5u);
    list = run("references.sources", {{"remove", "nothing"}});
    EXPECT_EQ(list.size(), 5u);
    list = run("references.sources", {{"remove", "source"}});
    EXPECT_EQ(list.size(), 5u) << "tags are compared with their case";
    list = run("references.sources", {{"remove", "Berg"}});
    EXPECT_EQ(list.size(), 4u);
    // The source that followed the removed one moves up from position 4 to 3.
    EXPECT_EQ(tag_of(list, 3), "ŻółwSki2001");
}

TEST_F(Citations, UnreadableSourcesFailAndChangeNothing) {
    load("Text");
    run("references.sources", {{"add", {{"tag", "A"}}}});
    // A copy, so that it still holds the old list after the failing commands.
    const auto before = s.doc.sources;
    // Only the start of the message is compared, which leaves the wording after it free to change.
    EXPECT_NE(fails("references.sources", {{"add", "text"}}).find("bad parameters: "), std::string::npos);
    EXPECT_NE(fails("references.sources", {{"add", {{"title", 5}}}}).find("bad parameters: "), std::string::npos);
    // A year given as a number is refused, not converted, and the citation command reads its
    // source as strictly as the sources command does.
    EXPECT_NE(fails("references.citation", {{"source", {{"tag", "B"}, {"year", 2020}}}}).find("bad parameters: "),
              std::string::npos);
    EXPECT_EQ(s.doc.sources, before);
}

TEST_F(Citations, ACitationGoesAtTheCaretWithItsShownText) {
    load("Hello world");
    run("references.sources", {{"add", {{"tag", "Smith2020"}, {"author", "Smith, John"}, {"year", "2020"}}}});
    select(0, 0, 0, 5);  // "Hello" is replaced
    EXPECT_EQ(run("references.citation", {{"tag", "Smith2020"}, {"pages", "12-14"}}), (json{{"tag", "Smith2020"}}));
    EXPECT_EQ(fields(0), (std::vector<std::pair<std::string, std::string>>{
                             {"CITATION Smith2020 \\p 12-14", "(Smith, 2020, p. 12-14)"}}));
    // The field stands in the text as one placeholder character of three UTF-8 bytes. Offsets
    // count bytes, so the caret after it is at 3.
    EXPECT_EQ(para(0).text, "\xEF\xBF\xBC world");
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(0, 3));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 3));
    run("references.citation", {{"tag", "Smith2020"}});
    // The second citation went in at the caret left by the first, which makes it the last field.
    // Without pages both the switch and "p." are gone.
    EXPECT_EQ(fields(0).back(), (std::pair<std::string, std::string>{"CITATION Smith2020", "(Smith, 2020)"}));
}

TEST_F(Citations, MissingTagsAndSourcesAreRefused) {
    load("Hello");
    const doc::Document before = s.doc;
    EXPECT_EQ(fails("references.citation", {{"tag", "X"}}), "bad parameters: no source `X`");
    // No parameters, an array and a tag that is not a string get the same answer; only a readable
    // tag leads to the lookup that names the missing source.
    EXPECT_EQ(fails("references.citation"), "bad parameters: give `tag` or `source`");
    EXPECT_EQ(fails("references.citation", json::array()), "bad parameters: give `tag` or `source`");
    EXPECT_EQ(fails("references.citation", {{"tag", 3}}), "bad parameters: give `tag` or `source`");
    EXPECT_TRUE(s.doc == before);
}

TEST_F(Citations, ACitedSourceIsAddedAndCitedUnderItsStoredTag) {
    load("Hello");
    run("references.sources", {{"add", {{"tag", "Doe2001"}, {"author", "Doe, A"}, {"year", "2001"}}}});
    caret(0, 5);
    // No tag is given, so one is made from surname and year. It comes out as "Doe2001", the tag
    // already stored.
    run("references.citation", {{"source", {{"author", "Doe, Jane"}, {"year", "2001"}}}});
    ASSERT_EQ(s.doc.sources.size(), 1u) << "the made tag replaced the source of that tag";
    EXPECT_EQ(s.doc.sources[0].author, "Doe, Jane");
    EXPECT_EQ(fields(0).back().first, "CITATION Doe2001");
}

TEST_F(Citations, NumberedStylesRenumberEveryCitation) {
    load("One\nTwo");
    run("references.citationStyle", {{"style", "ieee"}});
    run("references.sources", {{"add", {{"tag", "A"}, {"author", "Alpha, A"}}}});
    run("references.sources", {{"add", {{"tag", "B"}, {"author", "Beta, B"}}}});
    caret(1, 3);
    run("references.citation", {{"tag", "B"}});
    // B is second in the source list but the only one cited, so it gets 1: numbers follow the
    // citations, not the list.
    EXPECT_EQ(fields(1).at(0).second, "[1]");
    caret(0, 0);
    run("references.citation", {{"tag", "A"}});
    EXPECT_EQ(fields(0).at(0).second, "[1]") << "first in the text now";
    EXPECT_EQ(fields(1).at(0).second, "[2]") << "renumbered in the same command";
    // In an author-date style other citations are left alone.
    run("references.citationStyle", {{"style", "APA"}});
    EXPECT_EQ(fields(0).at(0).second, "(Alpha, )");
    (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(1)))->objects[0].as<obj::Field>()->result = "typed";
    // Offset 3 is just behind the field inserted at the start of the paragraph.
    caret(0, 3);
    run("references.citation", {{"tag", "B"}});
    // The marker survives even though the new citation names the same source, B.
    EXPECT_EQ(fields(1).at(0).second, "typed");
}

TEST_F(Citations, TheStyleCommandRefreshesCitationsButNotLockedOnesOrThoseWithoutASource) {
    load("Text");
    run("references.sources", {{"add", {{"tag", "S"}, {"author", "Smith, J"}, {"year", "2019"}}}});
    caret(0, 4);
    run("references.citation", {{"tag", "S"}, {"pages", "45"}});
    run("references.citation", {{"tag", "S"}});
    doc::para::Paragraph& p = edit_para(0);
    obj::Field lost;
    lost.instr = "CITATION Gone";
    lost.result = "(Gone)";
    // Goes behind the two citations, so the locked field chosen next by position is the second
    // one.
    ASSERT_TRUE(p.insert_object(p.text.size(), lost, {}));
    p.objects[1].as<obj::Field>()->locked = true;
    EXPECT_EQ(run("references.citationStyle", {{"style", "mla"}}), (json{{"style", "MLA"}}));
    EXPECT_EQ(s.citation_style, "MLA");
    // The style must reach the document's settings as well as the session, since an opened
    // document brings its style from there.
    EXPECT_EQ(s.doc.settings.bibStyle, "MLA");
    // Only the first field is rewritten in the new style. The locked one keeps its APA text, and
    // the last has no source to be formatted from.
    EXPECT_EQ(fields(0),
              (std::vector<std::pair<std::string, std::string>>{
                  {"CITATION S \\p 45", "(Smith 45)"}, {"CITATION S", "(Smith, 2019)"}, {"CITATION Gone", "(Gone)"}}));
    // Left out, the style is APA and not the current one; the citations are refreshed as for a
    // named style.
    EXPECT_EQ(run("references.citationStyle"), (json{{"style", "APA"}}));
    EXPECT_EQ(fields(0)[0].second, "(Smith, 2019, p. 45)");
    const doc::Document before = s.doc;
    // The names are listed in full and in order, so a new style has to be added here too.
    EXPECT_EQ(fails("references.citationStyle", {{"style", "Vancouver"}}),
              "bad parameters: style must be one of [\"APA\", \"Chicago\", \"GB/T 7714\", \"GOST (name sort)\", "
              "\"GOST (title sort)\", \"Harvard (Anglia)\", \"IEEE\", \"ISO 690 (author-date)\", \"ISO 690 "
              "(numerical)\", \"MLA\", \"SIST02\", \"Turabian\"]");
    EXPECT_TRUE(s.doc == before);
    EXPECT_EQ(s.citation_style, "APA");
}

TEST_F(Citations, ReplacingASourceRefreshesItsCitationsInTheSameStep) {
    load("Text");
    run("references.sources", {{"add", {{"tag", "S"}, {"author", "Smith, J"}, {"year", "2019"}}}});
    caret(0, 4);
    run("references.citation", {{"tag", "S"}});
    const std::size_t steps = s.undo_stack.size();
    run("references.sources", {{"add", {{"tag", "S"}, {"author", "Brown, K"}, {"year", "2021"}}}});
    EXPECT_EQ(fields(0)[0].second, "(Brown, 2021)");
    // Replacing the source and refreshing its citation share one step. With two, a single undo
    // would leave the shown text and the source out of agreement.
    EXPECT_EQ(s.undo_stack.size(), steps + 1);
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(fields(0)[0].second, "(Smith, 2019)");
    EXPECT_EQ(s.doc.sources[0].author, "Smith, J");
    // Removing a source leaves the shown text of its citations.
    run("references.sources", {{"remove", "S"}});
    EXPECT_EQ(fields(0)[0].second, "(Smith, 2019)");
}

TEST_F(Citations, MarkCitationAndResearcher) {
    load("See Brown v. \"Board\" here");
    select(0, 4, 0, 20);
    EXPECT_EQ(run("references.markCitation"), (json{{"entry", "Brown v. \"Board\""}}));
    // The inner quotes are left out of the instruction, where quotes mark the ends of the entry,
    // but the reply keeps them. The field shows no text.
    EXPECT_EQ(fields(0), (std::vector<std::pair<std::string, std::string>>{{"TA \\l \"Brown v. Board\"", ""}}));
    // The mark is placed behind the selected text, which runs from 4 to 20, and does not replace
    // it as a citation does.
    EXPECT_EQ(para(0).text.substr(20, 3), "\xEF\xBF\xBC");
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 20)) << "the selection stays";
    caret(0, 0);
    EXPECT_EQ(fails("references.markCitation"), "bad parameters: select a citation or give `entry`");
    const std::size_t steps = s.undo_stack.size();
    EXPECT_EQ(run("references.researcher"), (json{{"available", false}}));
    EXPECT_EQ(s.message, "Researcher needs an online service; Velmarrow Dore keeps your documents offline.");
    // The command only answers and sets a message, so there is nothing to undo.
    EXPECT_EQ(s.undo_stack.size(), steps);
}

TEST_F(Citations, AnOpenedDocumentBringsItsStyle) {
    const std::pair<const char*, const char*> cases[] = {
        {"\\IEEE_2006.XSL", "IEEE"}, {"gostname", "GOST (name sort)"}, {"Vancouver", "APA"}, {"", "APA"}};
    // One session opens all the documents in turn, so the unknown name also shows that the style
    // of the document before it does not linger.
    for (const auto& [stored, want] : cases) {
        doc::Document d = doc::Document::from_text("x");
        d.settings.bibStyle = stored;
        s.set_document(std::move(d));
        EXPECT_EQ(s.citation_style, want) << stored;
    }
    s.set_document(doc::Document::from_text("x"));
    EXPECT_EQ(s.citation_style, "APA");
}

}  // namespace
}  // namespace quirewell::engine
