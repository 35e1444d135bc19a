// Document information, properties, paragraph details, the layout summary and the structural
// report, through the full registry and the real page layout.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "testing/files.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

// Gives a session the real page layout, which the page counts, the layout summary and the caret's
// place on a page depend on. A session built without this service still runs the same commands but
// reports no pages.
Session laid_out(doc::Document d) {
    Services services;
    services.layout = page_layout_service();
    return Session(std::move(d), std::move(services));
}

// Makes a result comparable with an expected message in one expression. A success gives the word
// "success", so a call that should have failed shows up as a plain mismatch and `error()` isn't
// called on a result that holds a value.
std::string error_of(const CmdResult& r) { return r ? "success" : r.error().message(); }

TEST(FileInfo, PropertiesSetCoreAndCustomValuesOrNothing) {
    Session s{doc::Document::from_text("x")};
    // The property is put into the document directly and not by a command, so the undo step
    // counted below belongs to the `file.properties` call alone.
    s.doc.customProps.push_back({"Client", "lpwstr", "A"});
    // Arguments that aren't an object name no property. The call succeeds all the same and replies
    // with the current values.
    auto same = s.run("file.properties", json::array());
    ASSERT_TRUE(same);
    EXPECT_EQ((*same)["custom"], json::parse(R"([{"kind":"lpwstr","name":"Client","value":"A"}])"));
    EXPECT_EQ((*same)["title"], "");
    EXPECT_EQ(s.undo_stack.size(), 1u) << "a call that names nothing is still an undo step";
    EXPECT_EQ(s.undo_stack.back()->name, "Properties");

    // The arguments `author` and `comments` are stored as `creator` and `description`. The custom
    // name "client" matches the existing "Client" whatever its letter case: the value changes from
    // A to B, while the stored spelling and kind stay and no second entry appears.
    auto set = s.run("file.properties",
                     json{{"title", "Plan"}, {"author", 5}, {"comments", "notes"}, {"custom", {{"client", "B"}}}});
    ASSERT_TRUE(set) << error_of(set);
    EXPECT_EQ((*set)["title"], "Plan");
    EXPECT_EQ((*set)["creator"], "") << "a number is ignored";
    EXPECT_EQ((*set)["description"], "notes");
    EXPECT_EQ((*set)["custom"], json::parse(R"([{"kind":"lpwstr","name":"Client","value":"B"}])"));
    // An author is needed first, as the number above was ignored, or the empty string in the next
    // call would have nothing to clear.
    s.doc.core.creator = "Ann";
    // An empty string is a value and clears the author, unlike the number, which was skipped. A
    // null removes a custom property, again without regard to letter case, and a null for a name
    // that isn't there is no error.
    ASSERT_TRUE(s.run("file.properties", json{{"author", ""}, {"custom", {{"CLIENT", nullptr}, {"absent", nullptr}}}}));
    EXPECT_EQ(s.doc.core.creator, "");
    EXPECT_TRUE(s.doc.customProps.empty());
    // Blanks around a custom name are kept as part of it. A name made of blanks alone is refused,
    // as the cases below show.
    ASSERT_TRUE(s.run("file.properties", json{{"custom", {{" padded ", "v"}}}}));
    EXPECT_EQ(s.doc.customProps.at(0).name, " padded ");

    const std::string names = "bad parameters: custom property names are 1–255 characters";
    struct Case {
        json custom;
        std::string error;
    };
    // The limits are tried on both sides: 255 characters pass and 256 fail, and a value of 1048576
    // bytes passes while one byte more fails. In the last case "a" is valid and "b" is not, so "a"
    // must not be stored before "b" is checked.
    const Case cases[] = {
        {json::array(), "bad parameters: `custom` must be an object of name → string or null"},
        {{{" ", "v"}}, names},
        {{{std::string(255, 'n'), "v"}}, ""},
        {{{std::string(256, 'n'), "v"}}, names},
        {{{"big", std::string(1 << 20, 'v')}}, ""},
        {{{"big", std::string((1 << 20) + 1, 'v')}},
         "bad parameters: custom property `big` must be a string (≤ 1048576 bytes) or null"},
        {{{"a", "kept?"}, {"b", 7}}, "bad parameters: custom property `b` must be a string (≤ 1048576 bytes) or null"},
    };
    for (const Case& c : cases) {
        // The copy is taken anew for each case, because the cases that succeed do change the
        // document. Each request also carries a title, so a title applied before the custom values
        // were checked would make a failing case differ from its copy.
        const doc::Document before = s.doc;
        auto r = s.run("file.properties", json{{"title", "Changed"}, {"custom", c.custom}});
        EXPECT_EQ(r ? std::string() : r.error().message(), c.error) << c.custom.dump().substr(0, 80);
        if (!c.error.empty()) {
            EXPECT_EQ(s.doc, before) << "a failure leaves the title and every member unchanged";
        }
    }
}

TEST(FileInfo, InfoOfANewDocument) {
    Session s = laid_out(doc::Document::from_text("one two\nthree"));
    auto r = s.run("file.info", json::object());
    ASSERT_TRUE(r) << error_of(r);
    // A document that was never opened from or saved to a file has a null path, not an empty one.
    EXPECT_EQ((*r)["path"], nullptr);
    EXPECT_EQ((*r)["encrypted"], false);
    EXPECT_EQ((*r)["dirty"], false);
    EXPECT_EQ((*r)["pages"], 1);
    EXPECT_EQ((*r)["words"], 3);
    EXPECT_EQ((*r)["paragraphs"], 2);
    EXPECT_EQ((*r)["sections"], 1);
    EXPECT_EQ((*r)["comments"], 0);
    EXPECT_EQ((*r)["trackChanges"], false);
    EXPECT_TRUE((*r)["layoutMs"].is_number());
    EXPECT_EQ((*r)["properties"]["revision"], 0);
    EXPECT_FALSE((*r)["properties"].contains("custom"));
    // A path may hold bytes that are not UTF-8, but a JSON string may not. The byte FF therefore
    // comes back as the three bytes EF BF BD, the replacement character U+FFFD, and the rest of
    // the path is unchanged.
    s.path = "/tmp/bad\xff name.docx";
    // The information shows the document as encrypted as soon as a password is set, with no save
    // in between.
    ASSERT_TRUE(s.run("file.encrypt", json{{"password", "pw"}}));
    r = s.run("file.info", json::object());
    EXPECT_EQ((*r)["path"], "/tmp/bad\xEF\xBF\xBD name.docx");
    EXPECT_EQ((*r)["encrypted"], true);
}

// "one two" and "three", a footnote of three words after "three".
doc::Document three_words_and_a_note() {
    doc::Document d = doc::Document::from_text("one two\nthree");
    // The footnote's text has to exist as a part first, since the reference placed in the body
    // carries the id that `add_part` returns.
    const auto note = d.add_part(doc::PartKind::footnote, doc::Document::from_text("four five six").body);
    const auto placed = d.insert_object(doc::Pos::body(1, 5),
                                        doc::para::InlineObject(doc::para::obj::NoteRef{.id = note, .custom = {}}),
                                        doc::props::CharProps{});
    // This is an EXPECT and not an ASSERT because GoogleTest's fatal assertions can be used only
    // in functions that return void.
    EXPECT_TRUE(placed.has_value());
    return d;
}

// The information's word total is the body's, whether or not the status bar is set to count the
// notes too.
TEST(FileInfo, InfoCountsTheBodysWordsAlone) {
    Session s = laid_out(three_words_and_a_note());
    // Both settings run on one session. The body has three words and the note three more, so a
    // total of 6 in the second round would mean that the preference had leaked into the
    // information.
    for (const bool notes : {false, true}) {
        s.prefs.countNotes = notes;
        auto r = s.run("file.info", json::object());
        ASSERT_TRUE(r) << error_of(r);
        EXPECT_EQ((*r)["words"], 3) << (notes ? "with the notes counted elsewhere" : "the body alone");
    }
}

// Opening a file replies with the body's words as well; the status line's total counts the notes
// when it is set to.
TEST(FileInfo, OpeningAFileRepliesWithTheBodysWords) {
    const quirewell::testing::TempFolder dir("qw-open-words-");
    Session s = laid_out(three_words_and_a_note());
    const std::string path = (dir.path() / "notes.docx").string();
    // The document is saved first so that the file to be opened really contains the footnote.
    ASSERT_TRUE(s.run("file.saveAs", json{{"path", path}}));
    for (const bool notes : {false, true}) {
        // The preference is set before the file is opened, since the status line's total is looked
        // at right after the open without another command between.
        s.prefs.countNotes = notes;
        auto r = s.run("file.open", json{{"path", path}});
        ASSERT_TRUE(r) << error_of(r);
        EXPECT_EQ((*r)["words"], 3) << (notes ? "with the notes counted for the status line" : "the body alone");
        ASSERT_TRUE(s.word_total);
        // Reply and status line differ on purpose: with notes counted the total is 3 + 3 = 6
        // words, while the reply stays at 3.
        EXPECT_EQ(s.word_total->words, notes ? 6u : 3u);
    }
}

TEST(FileInfo, ParagraphDetails) {
    doc::Document d = doc::Document::from_text("first\nsecond");
    // The table goes in at index 1, so "second" moves to block 2. The alignment set on the next
    // line and the path {2} further down both mean that paragraph.
    d.body.insert(d.body.begin() + 1, doc::SharedBlock(doc::Block(doc::table::Table(1, 2, 200))));
    // Blocks of a body are shared, so `unshare` is called to get one that can be written to before
    // its paragraph is changed.
    unshare(d.body[2]).para()->props.mut().align = doc::props::Align::center;
    Session s{std::move(d)};
    auto first = s.run("document.paragraph", json::object());
    ASSERT_TRUE(first) << error_of(first);
    EXPECT_EQ((*first)["paragraph"]["text"], "first");
    const json& resolved = (*first)["resolved"];
    for (const char* member : {"style", "align", "indentLeft", "spaceAfter", "lineSpacing", "outlineLevel", "numbering",
                               "dropCap", "zuvaWrap", "indentChars"})
        EXPECT_TRUE(resolved.contains(member)) << member << " in " << resolved.dump();
    EXPECT_FALSE(resolved.contains("frame")) << "no text frame, no member";
    auto third = s.run("document.paragraph", json{{"path", {2}}});
    ASSERT_TRUE(third);
    EXPECT_EQ((*third)["resolved"]["align"], "center");
    // A path into a table names block, row, cell and the block in that cell: here block 1, row 0,
    // cell 1 and its first paragraph.
    auto cell = s.run("document.paragraph", json{{"path", {1, 0, 1, 0}}});
    ASSERT_TRUE(cell) << error_of(cell);
    // These paths end at the table itself, end at a row, lie past the last block, or go into a
    // paragraph as if it were a table. With braces, `json{1}` is an array of one number, which is
    // the form a path needs.
    for (const json& path : {json{1}, json{1, 0}, json{9}, json{0, 0, 0, 0}})
        EXPECT_EQ(error_of(s.run("document.paragraph", json{{"path", path}})), "bad parameters: no paragraph there")
            << path;
    // A path given as text fails while the arguments are read. Just the start of the message is
    // compared, as the rest describes the type mismatch.
    auto text = s.run("document.paragraph", json{{"path", "0"}});
    ASSERT_FALSE(text);
    EXPECT_TRUE(text.error().message().starts_with("bad parameters: ")) << text.error().message();
}

TEST(FileInfo, LayoutSummaryDescribesPagesAndTheCaret) {
    std::string text;
    // The text ends with a line break, so 120 numbered lines make 121 paragraphs, the last one
    // empty. That empty paragraph takes up a line too, which is why the lines of all pages add up
    // to 121.
    for (int i = 0; i < 120; ++i) text += "Line " + std::to_string(i) + "\n";
    Session s = laid_out(doc::Document::from_text(text));
    auto r = s.run("document.layout", json::object());
    ASSERT_TRUE(r) << error_of(r);
    const json& pages = (*r)["pages"];
    ASSERT_GE(pages.size(), 2u);
    // Page numbers start at 1, while the caret's `page` further down is an index that starts at 0,
    // so number 1 and page 0 are the same page.
    EXPECT_EQ(pages[0]["number"], 1);
    EXPECT_EQ(pages[0]["w"], 612);
    EXPECT_EQ(pages[0]["firstBlock"], 0);
    EXPECT_EQ(pages[0]["header"], nullptr);
    // The second page has to begin with a later block than the first, which shows that
    // `firstBlock` follows the flow of the text.
    EXPECT_GT(pages[1]["firstBlock"].get<int>(), 0);
    int lines = 0;
    for (const json& p : pages) lines += p["lines"].get<int>();
    EXPECT_EQ(lines, 121) << "every paragraph is one line";
    ASSERT_TRUE((*r)["caret"].is_object());
    EXPECT_EQ((*r)["caret"]["page"], 0);
    EXPECT_GT((*r)["caret"]["h"].get<double>(), 0);
    EXPECT_TRUE((*r)["ms"].is_number());

    Session bare{doc::Document::from_text("x")};
    auto none = bare.run("document.layout", json::object());
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, json::parse(R"({"caret":null,"ms":null,"pages":[]})")) << "no page layout, nothing laid out";
}

// The descriptive commands at their edges: what a replaced body keeps, an author name of only
// blanks, a privacy option given as text, and a story that can't be read.
TEST(FileInfo, EdgesOfSetTextAuthorPrivacyAndStories) {
    Session s{doc::Document::from_text("body")};
    s.doc.add_part(doc::PartKind::header, {doc::para_block(doc::para::Paragraph::with_text("head", {}))});
    // The text box becomes a second part beside the header, anchored in the body that is about to
    // be replaced.
    ASSERT_TRUE(s.run("insert.textBox", json{{"text", "boxed"}}));
    const std::size_t with_box = s.doc.parts.size();
    ASSERT_EQ(with_box, 2u);
    s.selection = Selection::caret(doc::Pos::body(0, 2));
    // A carriage return with a line feed counts as one break, and the break at the end opens an
    // empty third paragraph. The result is the blocks "a", "b" and "".
    ASSERT_TRUE(s.run("document.setText", json{{"text", "a\r\nb\n"}}));
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "a\nb\n");
    EXPECT_EQ(s.doc.body.size(), 3u);
    EXPECT_EQ(s.doc.parts.size(), 1u) << "the header stays, the text box anchored in the old body goes";
    EXPECT_EQ(s.doc.parts.begin()->second.kind, doc::PartKind::header);
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 0)));

    ASSERT_TRUE(s.run("file.setAuthor", json{{"name", "Ann Lee"}}));
    // Control characters count as blank along with spaces and tabs, so a name that would show
    // nothing is refused even though it isn't empty.
    for (const char* blank : {" \t\x07 ", "\x01\u0090\t"})
        EXPECT_EQ(error_of(s.run("file.setAuthor", json{{"name", blank}})), "bad parameters: `name` must not be blank");
    EXPECT_EQ(s.author, "Ann Lee") << "a refused name leaves the one before";

    ASSERT_TRUE(s.run("file.privacyOptions", json{{"removePersonalInfo", true}}));
    EXPECT_EQ(error_of(s.run("file.privacyOptions", json{{"removeDateTime", "yes"}})),
              "bad parameters: give removePersonalInfo or removeDateTime (file.privacy reads them)");
    // One usable option is enough for the call to succeed. The text "no" is skipped and
    // `removePersonalInfo` keeps the true of the earlier call, whereas the call before had no
    // usable option at all and was refused.
    auto kept = s.run("file.privacyOptions", json{{"removeDateTime", true}, {"removePersonalInfo", "no"}});
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, (json{{"removeDateTime", true}, {"removePersonalInfo", true}}));

    // A story given as a number is the caret's story.
    auto text = s.run("document.text", json{{"story", 5}});
    ASSERT_TRUE(text);
    EXPECT_EQ((*text)["text"], "a\nb\n");
}

TEST(FileInfo, InspectReportsTheStructure) {
    // A default document already has one empty paragraph and one section. The block is compared as
    // a whole, so members such as `props`, `list` or `runs` must be absent when there is nothing
    // to report.
    Session fresh = laid_out(doc::Document{});
    auto empty = fresh.run("document.inspect", json(nullptr));
    ASSERT_TRUE(empty) << error_of(empty);
    EXPECT_EQ((*empty)["blocks"],
              json::parse(R"([{"index":0,"len":0,"style":"Normal","text":"","type":"paragraph"}])"));
    EXPECT_EQ((*empty)["sections"].size(), 1u);
    EXPECT_EQ((*empty)["sections"][0]["endBlock"], 0);
    EXPECT_TRUE((*empty)["sections"][0]["props"].is_object());
    EXPECT_EQ((*empty)["canUndo"], false);
    EXPECT_EQ((*empty)["canRedo"], false);
    EXPECT_EQ((*empty)["pages"], 1);

    doc::Document d = doc::Document::from_text("plain\nstyled");
    {
        auto& p = *unshare(d.body[1]).para();
        p.props.mut().style = "Heading1";
        // The numbering has a level of 2 but the list number 0, which means no list, so the block
        // must be reported without `list`.
        p.props.mut().numbering = doc::props::NumRef{0, 2};
        p.runs.clear();
        // Six runs of one byte cover the six letters of "styled", and those at odd offsets are
        // bold. Only runs with formatting of their own are reported, which leaves the ones
        // starting at 1, 3 and 5, with `end` just past the last letter.
        for (int i = 0; i < 6; ++i) {
            doc::props::CharProps props;
            if (i % 2) props.bold = true;
            p.runs.push_back({1, props});
        }
        unshare(d.body[0]).para()->props.mut().align = doc::props::Align::right;
    }
    {
        doc::props::CharProps italic;
        italic.italic = true;
        doc::para::Paragraph many = doc::para::Paragraph::with_text(std::string(60, 'x'), {});
        // Sixty runs of one byte are assigned directly, matching the 60 letters. They stay apart
        // although their formatting is the same, which gives the report more than it will list;
        // the last one kept starts at 49.
        many.runs.assign(60, doc::para::Run{1, italic});
        d.body.push_back(doc::para_block(std::move(many)));
    }
    doc::table::Table t(2, 3, 300);
    t.rows[0].cells[0].props.mut().span = 0;
    // The second row gets a fourth cell, so the rows differ in length and the column count has to
    // come from the widest row, not from the first.
    t.rows[1].cells.push_back(doc::table::Cell::empty());
    // The cell holds a paragraph, a nested table and another paragraph. Its text is reported as
    // "a\nb", so the nested table adds neither text nor an empty line.
    t.rows[1].cells[0].blocks = {doc::para_block(doc::para::Paragraph::with_text("a", {})),
                                 doc::SharedBlock(doc::Block(doc::table::Table(1, 1, 50))),
                                 doc::para_block(doc::para::Paragraph::with_text("b", {}))};
    t.props.mut().style.reset();
    // The table is inserted after the paragraphs were prepared by index. The final order is the
    // right-aligned paragraph, the table, "styled" and the paragraph of 60 runs, as blocks 0 to 3.
    d.body.insert(d.body.begin() + 1, doc::SharedBlock(doc::Block(std::move(t))));
    Session s = laid_out(std::move(d));
    // The `text` argument isn't a boolean here, so it is ignored and the texts are included as
    // they are by default.
    auto r = s.run("document.inspect", json{{"text", "yes"}});
    ASSERT_TRUE(r) << error_of(r);
    const json& blocks = (*r)["blocks"];
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0]["props"], json::parse(R"({"align":"right"})")) << "only the members that are set";
    EXPECT_EQ(blocks[1]["type"], "table");
    EXPECT_EQ(blocks[1]["cols"], 4) << "the widest row spans four columns";
    EXPECT_EQ(blocks[1]["style"], nullptr);
    EXPECT_EQ(blocks[1]["cells"][1][0], "a\nb");
    const json& styled = blocks[2];
    EXPECT_EQ(styled["style"], "Heading1");
    EXPECT_FALSE(styled.contains("list")) << "list 0 is no list";
    ASSERT_EQ(styled["runs"].size(), 3u);
    EXPECT_EQ(styled["runs"][0]["start"], 1);
    EXPECT_EQ(styled["runs"][0]["end"], 2);
    EXPECT_EQ(styled["runs"][1]["start"], 3);
    EXPECT_EQ(styled["runs"][2]["start"], 5);
    EXPECT_EQ(styled["text"], "styled");
    ASSERT_EQ(blocks[3]["runs"].size(), 50u) << "at most 50 runs";
    EXPECT_EQ(blocks[3]["runs"][49]["start"], 49);

    // False drops the text from the blocks, but the selection's text stays in the report.
    auto no_text = s.run("document.inspect", json{{"text", false}});
    ASSERT_TRUE(no_text);
    for (const json& b : (*no_text)["blocks"]) EXPECT_FALSE(b.contains("text"));
    EXPECT_TRUE((*no_text)["selection"].contains("text"));

    std::string many;
    // The body has 2500 words in 2501 paragraphs. The list of blocks stops at 2000, with 1999 as
    // the last index, while the word count still covers the whole body.
    for (int i = 0; i < 2500; ++i) many += "w\n";
    Session big{doc::Document::from_text(many)};
    auto capped = big.run("document.inspect", json::object());
    ASSERT_TRUE(capped);
    EXPECT_EQ((*capped)["blocks"].size(), 2000u);
    EXPECT_EQ((*capped)["blocks"].back()["index"], 1999);
    EXPECT_EQ((*capped)["words"], 2500);
    EXPECT_EQ((*capped)["pages"], 0) << "a session without page layout has no pages";
}

// The secondary stories in id order with their kinds and texts, a list membership and a section
// break, and the sections they end.
TEST(FileInfo, InspectReportsPartsListsAndSections) {
    doc::Document d = doc::Document::from_text("one\ntwo\nthree");
    const auto note = d.add_part(doc::PartKind::footnote, doc::Document::from_text("a note").body);
    const auto head = d.add_part(doc::PartKind::header, doc::Document::from_text("top\nline").body);
    // The note is referenced from the body, so that a count with notes would take its words.
    ASSERT_TRUE(d.insert_object(doc::Pos::body(2, 5),
                                doc::para::InlineObject(doc::para::obj::NoteRef{.id = note, .custom = {}}),
                                doc::props::CharProps{}));
    {
        auto& p = *unshare(d.body[0]).para();
        // This numbering is list 3 at level 1, which has to come back as `num` 3 and `level` 1 and
        // not the other way round.
        p.props.mut().numbering = doc::props::NumRef{3, 1};
        // Section properties on a paragraph end a section there. The break at block 0 thus gives
        // two sections: one that ends at block 0 and one that takes the rest and ends at block 2.
        p.section = doc::section::SectionProps{};
    }
    Session s{std::move(d)};
    auto r = s.run("document.inspect", json{{"text", false}});
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ((*r)["words"], 3) << "the body's words, not the note's";
    s.prefs.countNotes = true;
    EXPECT_EQ((*s.run("document.inspect", json::object()))["words"], 3) << "notes stay out when counted elsewhere";
    const json& parts = (*r)["parts"];
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]["id"], std::min(note, head)) << "parts come in id order";
    EXPECT_EQ(parts[1]["id"], std::max(note, head));
    for (const json& part : parts) {
        // The part is recognised by its id and not by its place in the list, because the order
        // follows the ids that `add_part` handed out.
        const bool is_note = part["id"] == note;
        EXPECT_EQ(part["kind"], is_note ? "footnote" : "header");
        EXPECT_EQ(part["text"], is_note ? "a note" : "top\nline") << "part texts stay without paragraph texts";
    }
    const json& blocks = (*r)["blocks"];
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0]["list"], (json{{"level", 1}, {"num", 3}}));
    EXPECT_EQ(blocks[0]["sectionBreak"], true);
    EXPECT_FALSE(blocks[1].contains("list"));
    EXPECT_FALSE(blocks[1].contains("sectionBreak"));
    EXPECT_FALSE(blocks[1].contains("props"));
    const json& sections = (*r)["sections"];
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0]["endBlock"], 0);
    EXPECT_EQ(sections[1]["endBlock"], 2);
}

}  // namespace
