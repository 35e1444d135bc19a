// The clipboard pane's history, paste special, adopted foreign content, merged formatting and
// the format painter.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/budget.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/edit/adopt.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/edit/clipboard_internal.hpp"
#include "engine/cmd/edit/markup_text.hpp"
#include "engine/session.hpp"

// The plain text of pasted HTML and RTF, which a paste shows only through the document it makes.
namespace quirewell::engine::cmd::paste::detail {
std::string html_plain_text(std::string_view html);
std::expected<std::string, CmdError> rtf_plain_text(std::string_view rtf);
}  // namespace quirewell::engine::cmd::paste::detail

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

doc::Pos at(uint32_t block, uint64_t off) { return doc::Pos::body(block, off); }

class Clips : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("")};
    void load(std::string_view text) {
        s.set_document(doc::Document::from_text(text));
        s.selection = Selection::caret(at(0, 0));
    }
    const doc::para::Paragraph& para(uint32_t block) const {
        return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(block));
    }
    std::string text(uint32_t block = 0) const { return para(block).text; }
    void select(uint32_t b0, uint64_t o0, uint32_t b1, uint64_t o1) { s.selection = Selection{at(b0, o0), at(b1, o1)}; }
    json run(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    std::string fails(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        EXPECT_FALSE(r) << id;
        return r ? "" : r.error().message();
    }
    // Copies the whole of paragraph 0 after replacing the document by `text`.
    void copy_text(std::string_view text) {
        load(text);
        select(0, 0, 0, this->text().size());
        run("edit.copy");
    }
    std::vector<std::string> pane_texts() const {
        std::vector<std::string> out;
        for (const auto& item : s.clip_history.items) out.push_back(item.text);
        return out;
    }
};

TEST_F(Clips, HistoryKeepsDistinctCopiesNewestFirst) {
    copy_text("A");
    copy_text("A");
    EXPECT_EQ(pane_texts(), (std::vector<std::string>{"A"}));
    copy_text("B");
    copy_text("A");
    EXPECT_EQ(pane_texts(), (std::vector<std::string>{"A", "B", "A"}));
    for (int i = 0; i < 30; ++i) copy_text("item " + std::to_string(i));
    ASSERT_EQ(s.clip_history.items.size(), 24u);
    EXPECT_EQ(s.clip_history.items.front().text, "item 29");
    EXPECT_EQ(s.clip_history.items.back().text, "item 6");
    // Undo leaves the history alone; clearing it keeps the session's own copy for edit.paste.
    run("edit.clearClipboard");
    EXPECT_TRUE(s.clip_history.items.empty());
    load("");
    run("edit.paste");
    EXPECT_EQ(text(), "item 29");
}

TEST_F(Clips, HistorySizeLimits) {
    // 3 MiB of text costs over 4 MiB: pasteable, but not in the pane.
    copy_text(std::string(3 * 1024 * 1024, 'x'));
    EXPECT_TRUE(s.clip_history.items.empty());
    load("");
    run("edit.paste");
    EXPECT_EQ(text().size(), 3u * 1024 * 1024);
    // 1.5 MiB copies (a little over 3 MiB each) accumulate to seven: the eighth passes 24 MiB.
    for (char c = 'a'; c < 'a' + 8; ++c) copy_text(std::string(1536 * 1024, c));
    ASSERT_EQ(s.clip_history.items.size(), 7u);
    EXPECT_EQ(s.clip_history.items.front().text[0], 'h');
    EXPECT_EQ(s.clip_history.items.back().text[0], 'b');
}

TEST(ClipPreview, WordsAndLimit) {
    const std::string word120(120, 'w');
    struct Case {
        std::string text, preview;
    } cases[] = {
        {std::string(200, 'a'), std::string(120, 'a') + "\u2026"},
        {"one\xEF\xBF\xBCtwo", "one two"},
        {"  spaced \t\n out\u3000words ", "spaced out words"},
        {" \n\t", ""},
        {word120 + " more", word120 + " \u2026"},
        {word120, word120},
    };
    for (const auto& c : cases) {
        ClipItem item{doc::edit::Fragment::from_text(c.text), c.text, 0};
        EXPECT_EQ(item.preview(), c.preview) << c.text.substr(0, 20);
    }
}

TEST(ClipHistoryDescription, CountsCharactersAndObjects) {
    ClipHistory h;
    cmd::edit::offer_copy(h, doc::edit::Fragment::from_text("x"),
                          "caf\xC3\xA9\xEF\xBF\xBC"
                          "end\xEF\xBF\xBC");
    EXPECT_EQ(h.describe().dump(), "[{\"chars\":9,\"index\":0,\"objects\":2,\"preview\":\"caf\xC3\xA9 end\"}]");
    cmd::edit::offer_copy(h, doc::edit::Fragment{}, "nothing");  // no blocks: not kept
    EXPECT_EQ(h.items.size(), 1u);
}

TEST_F(Clips, PaneCommandsAndIndexes) {
    EXPECT_EQ(fails("edit.pasteClipboardItem", {{"index", 0}}),
              "not available: edit.pasteClipboardItem: the Clipboard pane is empty");
    copy_text("A");
    copy_text("B");
    copy_text("C");
    EXPECT_EQ(run("edit.clipboardItems").dump(),
              R"([{"chars":1,"index":0,"objects":0,"preview":"C"},{"chars":1,"index":1,"objects":0,"preview":"B"},)"
              R"({"chars":1,"index":2,"objects":0,"preview":"A"}])");
    struct Case {
        json args;
        std::string pasted_or_error;
    } cases[] = {
        {{{"index", 1.9}}, "B"},
        {{{"index", 2}}, "A"},
        {{{"index", -1}}, "bad parameters: `index` (number, 0 = newest) is required"},
        {{{"index", -0.5}}, "bad parameters: `index` (number, 0 = newest) is required"},
        {{{"index", "1"}}, "bad parameters: `index` (number, 0 = newest) is required"},
        {json::object(), "bad parameters: `index` (number, 0 = newest) is required"},
        {{{"index", 3}}, "bad parameters: no clipboard item 3 (there are 3)"},
        {{{"index", 1e30}}, "bad parameters: no clipboard item 18446744073709551615 (there are 3)"},
    };
    for (const auto& c : cases) {
        load("");
        auto r = s.run("edit.pasteClipboardItem", c.args);
        EXPECT_EQ(r ? text() : r.error().message(), c.pasted_or_error) << c.args.dump();
    }
    // Pasting leaves the session's own copy in place.
    ASSERT_TRUE(s.clipboard);
    EXPECT_EQ(s.clip_text, "C");
    // Paste All pastes the oldest first, each after the one before.
    load("");
    run("edit.pasteAllClipboard");
    EXPECT_EQ(text(), "ABC");
    EXPECT_EQ(run("edit.deleteClipboardItem", {{"index", 1}}).size(), 2u);
    EXPECT_EQ(pane_texts(), (std::vector<std::string>{"C", "A"}));
    // Only a JSON boolean sets the pane; anything else toggles it.
    EXPECT_EQ(run("edit.clipboardPane", {{"value", "yes"}}).dump(), R"({"count":2,"value":true})");
    EXPECT_EQ(run("edit.clipboardPane", {{"value", true}}).dump(), R"({"count":2,"value":true})");
    EXPECT_EQ(run("edit.clipboardPane", json(nullptr)).dump(), R"({"count":2,"value":false})");
}

TEST_F(Clips, PasteSpecialFormats) {
    copy_text("own copy");
    struct Case {
        json args;
        std::string result_or_error;  // the result's dump, or the error
        std::string pasted;           // paragraph 0 after the paste
    } cases[] = {
        // The dialog: the forms on offer and a request carrying the pasteboard's content.
        {{{"text", "other"}, {"html", "<p>x</p>"}},
         R"({"formats":[{"id":"html","label":"HTML Format"},{"id":"text","label":"Unformatted Text"}]})",
         ""},
        {{{"text", "{\\rtf1 x}"}},
         R"~({"formats":[{"id":"rtf","label":"Rich Text Format (RTF)"},{"id":"text","label":"Unformatted Text"}]})~",
         ""},
        {json::object(),
         R"({"formats":[{"id":"formatted","label":"Formatted Text"},{"id":"text","label":"Unformatted Text"}]})", ""},
        {{{"as", "Keep"}, {"text", "own copy"}}, "formatted", "own copy"},
        {{{"as", "Keep"}, {"text", "not mine"}}, "the clipboard has no formatted content (available: text)", ""},
        {{{"as", "text"}, {"text", "one\r\ntwo"}}, "text", "one"},
        {{{"as", "HTML"}, {"html", "<b>bold</b> text"}}, "html", "bold text"},
        {{{"as", "rtf"}, {"rtf", "not rtf at all"}}, "bad RTF: the text does not begin with `{\\rtf`", ""},
        {{{"as", "rtf"}, {"rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}caf\\'e9 \\u8364?\\par two}"}},
         "rtf",
         "caf\xC3\xA9 \xE2\x82\xAC"},
        {{{"as", "markdown"}}, "bad parameters: unknown format `markdown` (formatted, rtf, html, picture or text)", ""},
        {{{"as", "picture"}, {"text", "not mine"}}, "the clipboard has no picture content (available: text)", ""},
        {{{"as", "text"}, {"text", std::string(16 * 1024 * 1024 + 1, 'x')}},
         "bad parameters: `text` is larger than 16 MB",
         ""},
        {{{"as", "png"}, {"picture", std::string(96 * 1024 * 1024 + 1, 'A')}},
         "bad parameters: `picture` is larger than 96 MB",
         ""},
    };
    for (const auto& c : cases) {
        load("");
        s.ui_requests.clear();
        auto r = s.run("edit.pasteSpecial", c.args);
        const std::string label = c.args.dump().substr(0, 60);
        if (!r) {
            EXPECT_EQ(r.error().message(), c.result_or_error) << label;
            continue;
        }
        if (!c.args.contains("as")) {
            EXPECT_EQ(r->dump(), c.result_or_error) << label;
            ASSERT_EQ(s.ui_requests.size(), 1u);
            const json& request = *s.ui_requests[0];
            EXPECT_EQ(request["open"], "pasteSpecial");
            for (const char* key : {"text", "html"}) EXPECT_EQ(request.contains(key), c.args.contains(key)) << label;
            continue;
        }
        EXPECT_EQ((*r)["pastedAs"], c.result_or_error) << label;
        EXPECT_EQ(text(), c.pasted) << label;
    }
    // Two CR LF lines pasted as text make two paragraphs.
    load("");
    run("edit.pasteSpecial", {{"as", "text"}, {"text", "one\r\ntwo"}});
    EXPECT_EQ(text(1), "two");
}

// Pasted text is not typed: an empty line in it is an empty list item, not the end of the list.
TEST_F(Clips, PastedTextKeepsAnEmptyLineInTheList) {
    const std::pair<const char*, json> pastes[] = {
        {"edit.pasteSpecial", {{"as", "text"}, {"text", "a\r\n\r\nb"}}},
        {"edit.pasteText", {{"text", "a\n\nb"}}},
    };
    for (const auto& [id, args] : pastes) {
        SCOPED_TRACE(id);
        load("");
        run("para.numbering");
        ASSERT_TRUE(para(0).props->numbering);
        run(id, args);
        ASSERT_EQ(s.doc.body.size(), 3u);
        const char* texts[] = {"a", "", "b"};
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(text(i), texts[i]);
            EXPECT_TRUE(para(i).props->numbering) << i;
        }
    }
}

// Whatever keeps the RTF from importing, the limits of the reading budget included, is told
// as bad RTF.
TEST_F(Clips, PasteSpecialRtfPastTheBudgetIsBadRtf) {
    std::string rtf = "{\\rtf1 ";
    for (std::size_t i = 0; i <= doc::budget::kMaxParagraphs; ++i) rtf += "a\\par ";
    rtf += "}";
    load("kept");
    EXPECT_EQ(fails("edit.pasteSpecial", {{"as", "rtf"}, {"rtf", rtf}}),
              "bad RTF: too large to paste: more than 1,000,000 paragraphs");
    EXPECT_EQ(text(), "kept");
}

TEST(PasteMarkup, PlainTextOfRtfAndHtml) {
    struct Case {
        std::string rtf, text;
    } rtf[] = {
        {"  {\\rtf1 plain}", "plain"},
        {"{\\rtf1{\\*\\generator x;}{\\colortbl;\\red0;}one\\par two\\tab three}", "one\ntwo\tthree"},
        {"{\\rtf1\\uc2 \\u-10179\\u-8704??x}", "\xF0\x9F\x98\x80x"},
        {"{\\rtf1 a\\{b\\}\\\\c\\~d\\emdash e}",
         "a{b}\\c\xC2\xA0"
         "d\xE2\x80\x94"
         "e"},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}}", "shown"},
    };
    for (const auto& c : rtf) EXPECT_EQ(cmd::paste::detail::rtf_plain_text(c.rtf).value_or("<fail>"), c.text) << c.rtf;
    EXPECT_FALSE(cmd::paste::detail::rtf_plain_text("{\\RTF1 upper}"));
    EXPECT_FALSE(cmd::paste::detail::rtf_plain_text("{\\rtf1" + std::string(600, '{')));
    EXPECT_EQ(cmd::paste::detail::html_plain_text("<p>caf&#233; &#x20AC;&amp;</p><p>b<br>c</p>"),
              "caf\xC3\xA9 \xE2\x82\xAC&\nb\nc");
}

TEST_F(Clips, PasteRtfAndHtmlFallThrough) {
    // Blank HTML falls to the RTF (with leading spaces), upper-case RTF falls to the text.
    load("");
    run("edit.paste", {{"text", "t"}, {"html", "  "}, {"rtf", " {\\rtf1 from rtf}"}});
    EXPECT_EQ(text(), "from rtf");
    load("");
    run("edit.paste", {{"text", "t"}, {"rtf", "{\\RTF1 upper}"}});
    EXPECT_EQ(text(), "t");
}

// A foreign document with a picture, a list, styles, revisions and a section break.
doc::Document foreign_document() {
    doc::Document f = doc::Document::from_text("first\nsecond\nthird");
    f.media.emplace("pic", doc::Bytes(std::vector<uint8_t>{1, 2, 3}));
    f.media.emplace("same.jpg", doc::Bytes(std::vector<uint8_t>{9, 9}));
    f.revisions = {{doc::RevisionKind::insert, "a", "", {}}, {doc::RevisionKind::delete_, "b", "", {}}};
    auto num = f.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::number}), {});
    doc::para::Paragraph& first = *doc::unshare(f.body[0]).para();
    first.props.mut().numbering = doc::props::NumRef{*num, 0};
    first.runs.front().props.mut().ins = 0;
    first.mark.mut().del = 7;
    doc::para::obj::Image wide;
    wide.media = "pic";
    wide.w = 936;
    wide.h = 300;
    EXPECT_TRUE(first.insert_object(0, wide, {}));
    doc::para::obj::Image narrow = wide;
    narrow.media = "same.jpg";
    narrow.w = 400;
    EXPECT_TRUE(first.insert_object(0, narrow, {}));
    doc::para::obj::Image floating = wide;
    floating.float_.wrap = doc::para::Wrap::square;
    EXPECT_TRUE(first.insert_object(0, floating, {}));
    doc::para::Paragraph& second = *doc::unshare(f.body[1]).para();
    second.props.mut().numbering = doc::props::NumRef{99, 0};
    second.runs.front().props.mut().del = 1;
    second.section.emplace();
    second.section->headers.default_ = 4;
    second.section->footers.first = 5;
    second.section->titlePage = true;
    second.section->pageW = 700;
    doc::styles::Style mine;
    mine.id = "Heading1";
    mine.para.align = doc::props::Align::right;
    f.styles.upsert(mine);
    doc::styles::Style fresh;
    fresh.id = "PastedStyle";
    f.styles.upsert(fresh);
    return f;
}

TEST_F(Clips, AdoptTakesOverMediaListsStylesAndRevisions) {
    load("x");
    s.doc.media.emplace("image1.jpg", doc::Bytes(std::vector<uint8_t>{9, 9}));
    s.doc.revisions.resize(5);
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(s.doc.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::bullet}), {}));
    uint32_t largest = 0;
    for (const auto& n : s.doc.numbering.nums) largest = std::max(largest, n.id);
    const auto heading = *s.doc.styles.find("Heading1");

    doc::edit::Fragment f = cmd::paste::adopt(s, foreign_document());
    ASSERT_EQ(f.blocks.size(), 3u);
    const auto& first = *f.blocks[0].para();
    const auto& second = *f.blocks[1].para();
    // Identical bytes reuse the destination's entry; a name without extension is stored as png.
    EXPECT_EQ(first.objects[1].as<doc::para::obj::Image>()->media, "image1.jpg");
    const std::string png = first.objects[2].as<doc::para::obj::Image>()->media;
    EXPECT_TRUE(png.ends_with(".png")) << png;
    EXPECT_TRUE(s.doc.media.count(png));
    // Pictures in line wider than the 468 pt text width shrink in proportion; others stay.
    const auto* wide = first.objects[2].as<doc::para::obj::Image>();
    EXPECT_FLOAT_EQ(wide->w, 468);
    EXPECT_FLOAT_EQ(wide->h, 150);
    EXPECT_FLOAT_EQ(first.objects[1].as<doc::para::obj::Image>()->w, 400);
    EXPECT_FLOAT_EQ(first.objects[0].as<doc::para::obj::Image>()->w, 936);
    // The list comes after the destination's; an undefined list loses its numbering.
    EXPECT_EQ(first.props->numbering->num, largest + 1);
    EXPECT_EQ(second.props->numbering->num, 0u);
    const auto* adopted = s.doc.numbering.num(largest + 1);
    ASSERT_TRUE(adopted);
    EXPECT_TRUE(s.doc.numbering.abstract_num(adopted->abstractId));
    // Revisions follow the destination's five; one outside the source's list goes.
    EXPECT_EQ(s.doc.revisions.size(), 7u);
    EXPECT_EQ(first.props_at(first.text.size() - 1).ins, 5u);
    EXPECT_FALSE(first.mark->del);
    EXPECT_EQ(second.props_at(0).del, 6u);
    // The destination's styles win; missing ones are added.
    EXPECT_EQ(*s.doc.styles.find("Heading1"), heading);
    EXPECT_TRUE(s.doc.styles.find("PastedStyle"));
    // A pasted section keeps its page but not its headers, footers or title page.
    ASSERT_TRUE(second.section);
    EXPECT_FLOAT_EQ(second.section->pageW, 700);
    EXPECT_EQ(second.section->headers, doc::section::HeaderSet{});
    EXPECT_EQ(second.section->footers, doc::section::HeaderSet{});
    EXPECT_FALSE(second.section->titlePage);
}

TEST_F(Clips, AdoptWidthLimitAndFirstLists) {
    load("x");
    s.doc.lastSection.pageW = 100;  // 100 − 144 is below 18, and the limit is at least 36
    s.doc.numbering = {};
    doc::edit::Fragment f = cmd::paste::adopt(s, foreign_document());
    EXPECT_FLOAT_EQ(f.blocks[0].para()->objects[2].as<doc::para::obj::Image>()->w, 36);
    EXPECT_EQ(f.blocks[0].para()->props->numbering->num, 1u);
    EXPECT_EQ(s.doc.numbering.abstracts.at(0).id, 0u);
}

// Revision marks and list references inside tables, a table nested in a cell included, move
// behind the destination's revisions and lists like those of the body's paragraphs.
TEST_F(Clips, AdoptRemapsTheRecordsOfTablesAndOfTheParagraphsInTheirCells) {
    load("x");
    s.doc.revisions.resize(3);
    doc::Document foreign = doc::Document::from_text("after");
    foreign.revisions.resize(2);
    const auto num =
        foreign.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::bullet}), {});
    ASSERT_TRUE(num);

    doc::table::Table inner(1, 1, 100);
    inner.props.mut().fmtChange.get_or_insert().rev = 1;          // → 4
    inner.rows[0].props.mut().fmtChange.get_or_insert().rev = 2;  // outside the source's two: goes
    doc::para::Paragraph& deep = *doc::unshare(inner.rows[0].cells[0].blocks[0]).para();
    ASSERT_TRUE(deep.insert_text(0, "deep", {}));
    deep.runs.front().props.mut().ins = 0;  // → 3
    deep.props.mut().numbering = doc::props::NumRef{*num, 0};
    deep.props.mut().fmtChange.get_or_insert().rev = 1;  // → 4
    deep.props.mut().numChange.get_or_insert().rev = 9;  // goes

    doc::table::Table outer(1, 2, 200);
    outer.rows[0].cells[0].props.mut().fmtChange.get_or_insert().rev = 0;  // → 3
    outer.rows[0].cells[1].props.mut().fmtChange.get_or_insert().rev = 5;  // goes
    outer.rows[0].cells[1].blocks.push_back(doc::SharedBlock(doc::Block(std::move(inner))));
    foreign.body.insert(foreign.body.begin(), doc::SharedBlock(doc::Block(std::move(outer))));

    const uint32_t before_lists = [&] {
        uint32_t largest = 0;
        for (const auto& n : s.doc.numbering.nums) largest = std::max(largest, n.id);
        return largest;
    }();
    doc::edit::Fragment f = cmd::paste::adopt(s, std::move(foreign));
    ASSERT_EQ(f.blocks.size(), 2u);
    const auto* t = f.blocks[0].table();
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->props->fmtChange);
    ASSERT_TRUE(t->rows[0].cells[0].props->fmtChange);
    EXPECT_EQ(t->rows[0].cells[0].props->fmtChange->rev, 3u);
    EXPECT_FALSE(t->rows[0].cells[1].props->fmtChange);
    ASSERT_EQ(t->rows[0].cells[1].blocks.size(), 2u);
    const auto* nested = t->rows[0].cells[1].blocks[1]->table();
    ASSERT_TRUE(nested);
    ASSERT_TRUE(nested->props->fmtChange);
    EXPECT_EQ(nested->props->fmtChange->rev, 4u);
    EXPECT_FALSE(nested->rows[0].props->fmtChange);
    const auto* p = nested->rows[0].cells[0].blocks[0]->para();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->props_at(0).ins, 3u);
    ASSERT_TRUE(p->props->numbering);
    EXPECT_EQ(p->props->numbering->num, before_lists + 1) << "after the destination's lists, or 1";
    ASSERT_TRUE(p->props->fmtChange);
    EXPECT_EQ(p->props->fmtChange->rev, 4u);
    EXPECT_FALSE(p->props->numChange);
    EXPECT_EQ(s.doc.revisions.size(), 5u);
}

TEST_F(Clips, PasteMergeTakesTheDestinationFormatting) {
    load("heading");
    ASSERT_TRUE(s.doc.format_paragraphs(at(0, 0), at(0, 0), [](auto& p) { p.style = "Heading1"; }));
    // A bold red run copied from elsewhere.
    load("bold red\nheading");
    ASSERT_TRUE(s.doc.format_range(at(0, 0), at(0, 8), [](doc::props::CharProps& c) {
        c.bold = true;
        c.color = doc::props::TextColor::of(doc::props::Rgb{255, 0, 0});
    }));
    select(0, 0, 0, 8);
    run("edit.copy");
    ASSERT_TRUE(s.doc.format_paragraphs(at(1, 0), at(1, 0), [](auto& p) { p.style = "Heading1"; }));
    s.selection = Selection::caret(at(1, 7));
    run("edit.pasteMerge", {{"text", "bold red"}});
    const auto& p = para(1);
    EXPECT_EQ(p.text, "headingbold red");
    EXPECT_EQ(p.props->style, "Heading1");
    EXPECT_EQ(p.props_at(9).bold, true);
    EXPECT_FALSE(p.props_at(9).color);
}

// A link pasted with merged formatting keeps its target.
TEST_F(Clips, PasteMergeKeepsALinkWhole) {
    load("site\nplain");
    ASSERT_TRUE(s.doc.format_range(at(0, 0), at(0, 4), [](doc::props::CharProps& c) {
        c.link = "https://example.org/";
        c.bold = true;
    }));
    select(0, 0, 0, 4);
    run("edit.copy");
    s.selection = Selection::caret(at(1, 5));
    run("edit.pasteMerge", {{"text", "site"}});
    ASSERT_EQ(para(1).text, "plainsite");
    const doc::props::CharProps c = para(1).props_at(7);
    EXPECT_EQ(c.link, "https://example.org/");
}

TEST_F(Clips, FormatPainter) {
    auto setup = [&] {
        load("bold plain\nnext para");
        ASSERT_TRUE(s.doc.format_range(at(0, 0), at(0, 4), [](doc::props::CharProps& c) { c.bold = true; }));
        ASSERT_TRUE(s.doc.format_paragraphs(at(0, 0), at(0, 0), [](auto& p) { p.style = "Heading1"; }));
    };
    setup();
    EXPECT_EQ(run("edit.formatPainter").dump(), R"({"active":true})");
    EXPECT_EQ(run("edit.formatPainter").dump(), R"({"active":false})");
    EXPECT_EQ(fails("edit.pasteFormat"), "no formatting copied");
    // Between the bold run and the plain one, the plain run is picked.
    s.selection = Selection::caret(at(0, 4));
    run("edit.copyFormat");
    EXPECT_FALSE(s.painter->first.bold);
    // A caret inside a word paints the word and its paragraph; one-shot forgets the formatting.
    s.selection = Selection::caret(at(0, 1));
    run("edit.copyFormat");
    s.selection = Selection::caret(at(1, 6));
    run("edit.pasteFormat");
    // props_at gives the character before the offset: "para" is bold, the space before it not.
    EXPECT_EQ(para(1).props_at(6).bold, true);
    EXPECT_FALSE(para(1).props_at(5).bold);
    EXPECT_EQ(para(1).props->style, "Heading1");
    EXPECT_EQ(fails("edit.pasteFormat"), "no formatting copied");
    // Sticky: three in a row; a selection inside a paragraph not at its start keeps the paragraph.
    setup();
    s.selection = Selection::caret(at(0, 0));
    run("edit.formatPainter", {{"sticky", true}});
    for (uint64_t off : {1, 3, 5}) {
        select(1, off, 1, off + 1);
        run("edit.pasteFormat");
        EXPECT_EQ(para(1).props_at(off + 1).bold, true);
    }
    EXPECT_FALSE(para(1).props->style);
    select(1, 0, 1, 2);
    run("edit.pasteFormat");
    EXPECT_EQ(para(1).props->style, "Heading1");
}

// A caret in an empty paragraph paints the paragraph mark, which gives the empty line its look and
// the text typed there its formatting.
TEST_F(Clips, PainterAtACaretInAnEmptyParagraphPaintsItsMark) {
    load("bold\n\nend ");
    ASSERT_TRUE(s.doc.format_range(at(0, 0), at(0, 4), [](doc::props::CharProps& c) {
        c.bold = true;
        c.size = 20.0f;
    }));
    s.selection = Selection::caret(at(0, 1));
    run("edit.formatPainter", {{"sticky", true}});
    s.selection = Selection::caret(at(1, 0));
    run("edit.pasteFormat");
    EXPECT_EQ(para(1).mark->bold, true);
    EXPECT_EQ(para(1).mark->size, 20.0f);
    // After the closing space nothing is painted; the mark of a paragraph holding text stays.
    s.selection = Selection::caret(at(2, 4));
    run("edit.pasteFormat");
    EXPECT_FALSE(para(2).mark->bold);
    EXPECT_FALSE(para(2).props_at(3).bold);
}

TEST_F(Clips, PainterKeepsLinksAndChangeMarks) {
    load("linked word");
    ASSERT_TRUE(s.doc.format_range(at(0, 0), at(0, 6), [](doc::props::CharProps& c) {
        c.link = "https://example.com/";
        c.ins = 0;
    }));
    s.doc.revisions.resize(1);
    // Picked from the plain run: a caret in the linked word keeps its link and insertion mark.
    s.selection = Selection::caret(at(0, 8));
    run("edit.copyFormat");
    s.selection = Selection::caret(at(0, 2));
    run("edit.pasteFormat");
    EXPECT_EQ(para(0).props_at(2).link, "https://example.com/");
    EXPECT_EQ(para(0).props_at(2).ins, 0u);
    // Picked from the linked run, a selection takes the link.
    s.selection = Selection::caret(at(0, 1));
    run("edit.copyFormat");
    select(0, 7, 0, 11);
    run("edit.pasteFormat");
    EXPECT_EQ(para(0).props_at(8).link, "https://example.com/");
}

}  // namespace
