// Headers and footers through Session::run: made from text and presets, page numbers laid out on
// every page, edited by page with a different first page, closed (the empty new ones go again)
// and removed; saving leaves out the empty ones made while editing.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/insert/headers.hpp"
#include "engine/cmd/target.hpp"
#include "engine/io/io.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"
#include "python_script.hpp"
#include "testing/files.hpp"
#include "testing/tools.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;
namespace obj = doc::para::obj;

namespace {

using engine::testing::kObjectChar;

// Runs the header, footer and page number commands on small documents and checks what they change:
// the parts that hold the text, the section slots that name those parts by id, and the selection.
// Commands that fill or open a header or footer answer with the part's id as `story`, which the
// helpers use to look up its paragraphs. SetUp gives the session a layout service, so edits by
// page and the field results of each page can be checked against laid out pages. The commands work
// from the caret and may move it into the part, so the order of calls within a test matters.
class HeadersFooters : public engine::testing::CommandTest {
protected:
    void SetUp() override {
        Services services;
        services.layout = page_layout_service();
        s.set_services(std::move(services));
    }
    // Three pages: each line after the first starts a new page.
    void three_pages() {
        load("one\ntwo\nthree");
        edit_para(1).props.mut().pageBreakBefore = true;
        edit_para(2).props.mut().pageBreakBefore = true;
    }
    const doc::Part& part(std::uint32_t id) const { return s.doc.parts.at(id); }
    std::vector<std::string> texts(std::uint32_t id) const {
        std::vector<std::string> out;
        // A block that is no paragraph still gets an entry, so positions in the result match the
        // part's blocks.
        for (const auto& b : part(id).blocks) out.push_back(b->para() ? b->para()->text : "(table)");
        return out;
    }
    // Needs a part whose first block is a paragraph; a table there would give a null pointer.
    const doc::para::Paragraph& first_para(std::uint32_t id) const { return *part(id).blocks[0]->para(); }
    std::uint32_t story(const json& r) const { return r.at("story").get<std::uint32_t>(); }
    // What the header (or footer) of each page shows: its field results, one string a page.
    std::vector<std::string> shown(bool footer) {
        std::vector<std::string> out;
        auto laid = s.layout();
        // Without a layout the list is empty, so a comparison with the expected pages fails
        // instead of reading a missing result.
        if (!laid) return out;
        for (const auto& pg : laid->pages) {
            std::string text;
            // Only field results are collected, each in brackets, and the plain text around them
            // is left out: "Page 1 of 3" gives "[1][3]". A page without fields adds an empty
            // string, so there is one entry a page.
            for (const auto& it : footer ? pg.footer_items : pg.header_items)
                if (const auto* l = it.get<layout::placed::Lines>())
                    for (const auto& sh : l->para->extras().shown) text += "[" + sh.text + "]";
            out.push_back(text);
        }
        return out;
    }
};

TEST_F(HeadersFooters, TextAndPresetsFillTheCaretsSectionsOwnPart) {
    s.doc.core.title = "Annual report";
    // The cases run in order on one document, and the last relies on the footer left by an earlier
    // one: a preset that is a number changes nothing. Text wins over a preset given with it, and
    // "\n" splits paragraphs while "\r" stays in the text.
    struct Case {
        const char* command;
        json args;
        std::vector<std::string> texts;
        std::optional<doc::props::Align> align;
    } cases[] = {
        {"insert.header", {{"text", "a\nb"}}, {"a", "b"}, std::nullopt},
        {"insert.header", {{"text", "a\n"}}, {"a", ""}, std::nullopt},
        {"insert.header", {{"text", ""}}, {""}, std::nullopt},
        {"insert.header", {{"text", "x\ry"}, {"preset", "title"}}, {"x\ry"}, std::nullopt},
        {"insert.header", {{"preset", "Title"}}, {"[Type here]"}, std::nullopt},
        {"insert.header", {{"preset", "blankThree"}}, {"[Type here]\t[Type here]\t[Type here]"}, std::nullopt},
        {"insert.footer", {{"preset", "title"}}, {"Annual report"}, doc::props::Align::center},
        {"insert.header", {{"preset", "pageNumber"}}, {std::string(kObjectChar)}, doc::props::Align::center},
        {"insert.footer", {{"preset", 3}}, {"Annual report"}, doc::props::Align::center},  // unchanged
    };
    std::optional<std::uint32_t> header, footer;
    for (const auto& c : cases) {
        const json r = run(c.command, c.args);
        const bool is_header = std::string_view(c.command) == "insert.header";
        auto& known = is_header ? header : footer;
        // The first header and the first footer fix the ids; later cases must answer with the same
        // ones, as their text is replaced in place.
        if (!known) known = story(r);
        EXPECT_EQ(story(r), *known) << c.args.dump() << ": one part per section, found again";
        EXPECT_EQ(texts(*known), c.texts) << c.args.dump();
        EXPECT_EQ(first_para(*known).props->style, is_header ? "Header" : "Footer");
        EXPECT_EQ(first_para(*known).props->align, c.align) << c.args.dump();
        // The caret ends at the start of the part, not after the new text.
        EXPECT_EQ(s.selection, Selection::caret(doc::Pos{doc::StoryRef::Part(*known), doc::Path::top(0), 0}));
    }
    // With one section in the document, its slots are those of lastSection.
    EXPECT_EQ(s.doc.lastSection.headers.default_, header);
    EXPECT_EQ(s.doc.lastSection.footers.default_, footer);
    EXPECT_EQ(part(*header).kind, doc::PartKind::header);
    const auto* field = first_para(*header).objects.at(0).as<obj::Field>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->instr, "PAGE");

    // The title is read when the command runs: with it cleared, the same preset puts in a
    // placeholder text.
    s.doc.core.title.clear();
    run("insert.footer", {{"preset", "title"}});
    EXPECT_EQ(texts(*footer), std::vector<std::string>{"[Document title]"});
}

TEST_F(HeadersFooters, ASectionWithAnInheritedHeaderGetsItsOwn) {
    load("first\nsecond");
    // Section properties on a paragraph end a section there, so "first" is in sections()[0] and
    // "second" in lastSection.
    edit_para(0).section = doc::section::SectionProps{};
    const std::uint32_t inherited = story(run("insert.header", {{"text", "shared"}}));
    EXPECT_EQ(s.doc.sections()[0].second->headers.default_, inherited);
    caret(1);
    // Neither text nor preset is given, so the new part holds one empty paragraph and copies
    // nothing from the inherited header.
    const std::uint32_t own = story(run("insert.header", json::object()));
    EXPECT_NE(own, inherited);
    EXPECT_EQ(texts(own), std::vector<std::string>{""});
    EXPECT_EQ(s.doc.lastSection.headers.default_, own);
    // The first section's header must stay as it was, since the second section showed that very
    // part until now.
    EXPECT_EQ(texts(inherited), std::vector<std::string>{"shared"});
}

// From inside the second section's header, a footer or page number goes to that section, not to
// the section of the body block whose index the header's paragraph has.
TEST_F(HeadersFooters, CommandsRunInAHeaderWorkOnItsSection) {
    load("first\nsecond");
    edit_para(0).section = doc::section::SectionProps{};
    edit_para(1).props.mut().pageBreakBefore = true;
    caret(1);
    const std::uint32_t second = story(run("insert.header", {{"text", "second's header"}}));
    // The caret is now in block 0 of the header. Read as a body index, 0 would be "first" and so
    // the wrong section, which is what the next commands must not fall for.
    ASSERT_EQ(s.selection.focus.story, doc::StoryRef::Part(second));
    const std::uint32_t footer = story(run("insert.footer", {{"text", "second's footer"}}));
    EXPECT_EQ(s.doc.lastSection.footers.default_, footer);
    EXPECT_FALSE(s.doc.sections()[0].second->footers.default_) << "the first section has none";
    // Inserting the footer moved the caret into it, so it is put back in the header to start from
    // there again.
    s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Part(second)));
    const std::uint32_t numbered = story(run("insert.pageNumber", {{"position", "bottom"}}));
    // The page number goes into the footer this section already has, so no second part is made.
    EXPECT_EQ(numbered, footer);
    EXPECT_FALSE(s.doc.sections()[0].second->footers.default_);
    EXPECT_FALSE(s.doc.sections()[0].second->headers.default_);
}

TEST_F(HeadersFooters, PageNumbersAreLaidOutOnEveryPage) {
    three_pages();
    // With no arguments the number goes at the bottom, centred, as a lone field.
    const std::uint32_t footer = story(run("insert.pageNumber"));
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 0))) << "the caret stays";
    EXPECT_EQ(texts(footer), std::vector<std::string>{std::string(kObjectChar)});
    EXPECT_EQ(first_para(footer).props->align, doc::props::Align::center);
    EXPECT_EQ(first_para(footer).props->tabs,
              (std::vector<doc::props::TabStop>{{0, doc::props::TabAlign::clear, doc::props::TabLeader::none}}));
    // One part with one field serves all three pages; the number is worked out for each page at
    // layout.
    EXPECT_EQ(shown(true), (std::vector<std::string>{"[1]", "[2]", "[3]"}));
    run("view.fieldCodes", {{"value", true}});
    EXPECT_EQ(shown(true), (std::vector<std::string>{"[{ PAGE }]", "[{ PAGE }]", "[{ PAGE }]"}));
    // Has to be turned off again, or the later checks would see field codes in place of numbers.
    run("view.fieldCodes", {{"value", false}});

    // Text for the page number to replace: none of it may be left in the paragraph checked below.
    run("insert.header", {{"text", "old content"}});
    const std::uint32_t header =
        story(run("insert.pageNumber", {{"position", "top"}, {"align", "right"}, {"format", "x of y"}}));
    const auto& p = first_para(header);
    EXPECT_EQ(p.text, "Page " + std::string(kObjectChar) + " of " + std::string(kObjectChar));
    ASSERT_EQ(p.objects.size(), 2u);
    EXPECT_EQ(p.objects[0].as<obj::Field>()->instr, "PAGE");
    EXPECT_EQ(p.objects[1].as<obj::Field>()->instr, "NUMPAGES");
    // "Page " takes bytes 0 to 4 and the first field bytes 5 to 7, so offset 6 lies inside that
    // field. The end of the text belongs to the second field, and offset 1 lies in the plain word,
    // which has no bold of its own.
    EXPECT_EQ(p.props_at(6).bold, true);
    EXPECT_EQ(p.props_at(p.text.size()).bold, true);
    EXPECT_EQ(p.props_at(1).bold, std::nullopt);
    EXPECT_EQ(p.props->align, doc::props::Align::right);
    EXPECT_EQ(shown(false), (std::vector<std::string>{"[1][3]", "[2][3]", "[3][3]"}));

    // Any format holding "of" gives the long form, others the lone field; "middle" is the footer.
    run("insert.pageNumber", {{"position", "middle"}, {"format", "offset"}, {"align", "left"}});
    EXPECT_EQ(first_para(footer).objects.size(), 2u);
    EXPECT_EQ(first_para(footer).props->align, doc::props::Align::left);
    // Also shows that the footer is filled anew: the two fields of the long form give way to a
    // single one.
    run("insert.pageNumber", {{"format", "1, 2, 3"}});
    EXPECT_EQ(texts(footer), std::vector<std::string>{std::string(kObjectChar)});

    // At the current position the field goes into the body text at the caret and the format is not
    // used: "x of y" still gives one PAGE field. The caret moves from 3 to 6, past the three-byte
    // placeholder.
    caret(1, 3);
    const json at = run("insert.pageNumber", {{"position", "current"}, {"format", "x of y"}});
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 6)));
    // No part is involved here, so the answer describes the selection and has no `story` of its
    // own.
    EXPECT_EQ(at, cmd::sel_result(s));
    EXPECT_EQ(para(1).text, "two" + std::string(kObjectChar));
    EXPECT_EQ(para(1).objects.at(0).as<obj::Field>()->instr, "PAGE");
}

TEST_F(HeadersFooters, EditingByPageWithADifferentFirstPage) {
    three_pages();
    // Gives the first page a slot of its own. insert.header still fills the default slot, so page
    // 0 shows no header until one is made for it.
    s.doc.lastSection.titlePage = true;
    const std::uint32_t running = story(run("insert.header", {{"text", "Running"}}));
    caret(2, 1);

    // Page 2 shows the running header: the caret goes to its end on that page.
    const std::size_t steps = s.undo_stack.size();
    // Pages count from zero, so 1 is the second page. Offset 7 below is the length of "Running".
    EXPECT_EQ(run("insert.editHeader", {{"page", 1}}), (json{{"story", running}}));
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos{doc::StoryRef::Part(running), doc::Path::top(0), 7}));
    EXPECT_EQ(s.caret_page, 1u);
    EXPECT_EQ(s.undo_stack.size(), steps) << "editing an existing header is no undo step";

    // The first page shows none: its slot gets a new part, entered in the first section.
    const std::uint32_t first = story(run("insert.editHeader", {{"page", 0}}));
    EXPECT_NE(first, running);
    EXPECT_EQ(s.doc.lastSection.headers.first, first);
    EXPECT_EQ(s.doc.lastSection.headers.default_, running);
    // Only the part made by editing is listed; the running header came from insert.header and is
    // not.
    EXPECT_EQ(s.hf_list, std::vector<std::uint32_t>{first});
    EXPECT_EQ(s.caret_page, 0u);
    ASSERT_EQ(s.undo_stack.size(), steps + 1);
    EXPECT_EQ(s.undo_stack.back()->name, "Header");
    // The caret is already in the new part, so the text goes there and not into the body.
    run("text.insert", {{"text", "Cover"}});
    EXPECT_EQ(shown(false).size(), 3u);
    auto laid = s.layout();
    ASSERT_TRUE(laid);
    EXPECT_EQ(laid->pages[0].header, first);
    EXPECT_EQ(laid->pages[1].header, running);
    EXPECT_EQ(laid->pages[2].header, running);

    EXPECT_EQ(fails("insert.editHeader", {{"page", 99}}), "bad parameters: no page 99");
    // A fraction is cut off, not rounded: 3.5 becomes 3, which is just past the last page, 2.
    EXPECT_EQ(fails("insert.createFooter", {{"page", 3.5}}), "bad parameters: no page 3");
    caret(0);
    // Paragraph 0 is on the title page, yet the answer is the running header: without a page the
    // default slot is used, not the first-page one.
    EXPECT_EQ(run("insert.editHeader", {{"page", -1}}), (json{{"story", running}})) << "no page: the caret's section";

    // A footer where no page has one: made for the section, found again on the next edit.
    const std::uint32_t footer = story(run("insert.editFooter", {{"page", 2.9}}));
    EXPECT_EQ(s.doc.lastSection.footers.default_, footer);
    EXPECT_EQ(s.caret_page, 2u);
    // With no page given, the section is found from the caret, which the last command left in this
    // footer.
    EXPECT_EQ(run("insert.editFooter"), (json{{"story", footer}}));
}

TEST_F(HeadersFooters, ClosingRemovesOnlyTheEmptyNewOnes) {
    three_pages();
    // Creating a footer puts the caret in it, so the text typed next fills this part and keeps it
    // from being removed on closing.
    const std::uint32_t kept = story(run("insert.createFooter"));
    run("text.insert", {{"text", "typed"}});
    const std::uint32_t empty = story(run("insert.createHeader"));
    // The list holds both parts in the order they were made, filled or not; new_empty_headers then
    // picks out those still empty.
    EXPECT_EQ(s.hf_list, (std::vector<std::uint32_t>{kept, empty}));
    EXPECT_EQ(cmd::insert::new_empty_headers(s), std::vector<std::uint32_t>{empty});
    const std::size_t steps = s.undo_stack.size();

    const json closed = run("insert.closeHeader");
    EXPECT_EQ(closed, cmd::sel_result(s));
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 0)));
    // Closing removes the part and also clears the slot that named it, so no section is left
    // pointing at a missing id.
    EXPECT_FALSE(s.doc.parts.contains(empty));
    EXPECT_EQ(s.doc.lastSection.headers.default_, std::nullopt);
    EXPECT_EQ(s.doc.lastSection.footers.default_, kept);
    ASSERT_EQ(s.undo_stack.size(), steps + 1) << "the removal is a step of its own";
    EXPECT_EQ(s.undo_stack.back()->name, "Close Header and Footer");
    // Undo brings the removed part back, which leaves an empty header in the document for the next
    // check.
    ASSERT_TRUE(s.undo());
    EXPECT_TRUE(s.doc.parts.contains(empty));

    // Nothing made and empty: nothing changes, and no step is taken.
    s.hf_list.clear();
    // A full copy, so that the last comparison covers parts, sections and body at once.
    const doc::Document before = s.doc;
    const std::size_t now = s.undo_stack.size();
    run("insert.closeHeader");
    EXPECT_EQ(s.undo_stack.size(), now);
    run("insert.removeEmptyHeaders");
    EXPECT_TRUE(s.doc == before);
}

// A footer made in the first section shows on every page after it; Remove Footer takes it off all
// of them, as Remove Header does for headers.
TEST_F(HeadersFooters, RemovingHeadersOrFootersEmptiesEverySection) {
    load("a\nb\nc");
    // Ends a section after "a" and another after "b", which with the last one makes three, each
    // given its own header and footer below.
    edit_para(0).section = doc::section::SectionProps{};
    edit_para(1).section = doc::section::SectionProps{};
    std::vector<std::uint32_t> footers;
    for (std::uint32_t b = 0; b < 3; ++b) {
        caret(b);
        run("insert.header", {{"text", "h"}});
        caret(b);  // the caret went into the header
        footers.push_back(story(run("insert.footer", {{"text", "f"}})));
    }
    // Counted after the loop, so it can show that removal only clears slots and deletes no part.
    const std::size_t parts = s.doc.parts.size();
    // The caret is in the third section's footer, yet the command has to clear the slots of the
    // first two as well.
    run("insert.removeFooter");
    for (const auto& [block, sec] : s.doc.sections()) EXPECT_EQ(sec->footers, doc::section::HeaderSet{}) << block;
    EXPECT_EQ(s.doc.lastSection.footers, doc::section::HeaderSet{});
    // No page shows a footer any more: the last section's own emptied slots alone would show
    // the second section's footer on the last page.
    const auto laid = s.layout();
    ASSERT_TRUE(laid);
    EXPECT_EQ(laid->pages.size(), 3u);
    // Checks what layout shows and not just the slots, since an empty slot takes over the footer
    // of the section before.
    for (std::size_t i = 0; i < laid->pages.size(); ++i) EXPECT_FALSE(laid->pages[i].footer) << "page " << i;
    run("insert.removeHeader");
    for (const auto& [block, sec] : s.doc.sections()) EXPECT_EQ(sec->headers, doc::section::HeaderSet{}) << block;
    EXPECT_EQ(s.doc.parts.size(), parts) << "the parts stay";
    for (const std::uint32_t id : footers) EXPECT_EQ(s.doc.parts.count(id), 1u) << id;
}

// Saving writes a copy without the empty headers made while editing; the open document keeps
// them, with the caret in them. python-docx and our reader read the file back.
TEST_F(HeadersFooters, SavingLeavesOutTheEmptyNewHeaders) {
    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    quirewell::testing::TempFolder folder{"qw_headers_"};
    const std::string path = (folder / "doc.docx").string();
    three_pages();
    s.doc.lastSection.titlePage = true;
    run("insert.footer", {{"text", ""}});  // an empty footer not made by editing: it is saved
    // Page 1 and not 0: with a different first page, this makes the default header, the one the
    // script looks at.
    const std::uint32_t made = story(run("insert.editHeader", {{"page", 1}}));
    const auto read = [&] {
        // In python-docx, is_linked_to_previous is true when the section has no header or footer
        // definition of its own. The header text is read only when there is one; otherwise "-" is
        // printed.
        const std::string script =
            "import docx,sys\n"
            "d=docx.Document(sys.argv[1])\n"
            "s=d.sections[0]\n"
            "print(s.different_first_page_header_footer, s.header.is_linked_to_previous, "
            "s.footer.is_linked_to_previous)\n"
            "print(repr(s.header.paragraphs[0].text) if not s.header.is_linked_to_previous else '-')\n";
        return engine::testing::run_python(folder.path(), script, path);
    };
    // The second round shows that the first save left the open document as it was: the header is
    // still there, still empty and still left out.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(s.run("file.save", {{"path", path}})) << "save " << round;
        const std::string out = read();
        // True for the different first page, True for no header in the file, False for a footer
        // that is there: it is saved though empty, as it came from insert.footer.
        EXPECT_EQ(out, "True True False\n-\n");
        EXPECT_TRUE(s.doc.parts.contains(made)) << "the open document keeps it";
        EXPECT_EQ(s.selection.focus.story, doc::StoryRef::Part(made));
        EXPECT_EQ(s.doc.lastSection.headers.default_, made);
        // Reads the file with the engine too, to check that no header slot at all is set, while
        // the footer is present with empty text.
        auto reopened = io::open_path(path);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->lastSection.headers, doc::section::HeaderSet{});
        ASSERT_TRUE(reopened->lastSection.footers.default_);
        EXPECT_EQ(reopened->story_text(doc::StoryRef::Part(*reopened->lastSection.footers.default_), false), "");
    }

    // The caret has stayed in the header through both saves, so the text lands there. The header
    // is no longer empty and must now be written: the second flag turns False and its text is
    // printed.
    run("text.insert", {{"text", "Draft"}});
    ASSERT_TRUE(s.run("file.save", {{"path", path}}));
    const std::string out = read();
    EXPECT_EQ(out, "True False False\n'Draft'\n");
}

}  // namespace
