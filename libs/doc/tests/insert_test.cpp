#include <gtest/gtest.h>

#include "edit_fixtures.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::testing;

namespace {

SharedBlock heading(const char* text, float page_w = 0) {
    para::Paragraph p = para::Paragraph::with_text(text, {});
    p.props.mut().style = "Heading1";
    p.mark = bold();
    if (page_w > 0) p.section.emplace().pageW = page_w;
    return para_block(std::move(p));
}

para::Paragraph with_props(const char* text, const char* style, float page_w = 0) {
    para::Paragraph p = para::Paragraph::with_text(text, {});
    if (style) p.props.mut().style = style;
    p.mark.mut().italic = true;
    if (page_w > 0) p.section.emplace().pageW = page_w;
    return p;
}

edit::Fragment fragment_of(std::vector<Block> blocks) {
    edit::Fragment f;
    f.blocks = std::move(blocks);
    return f;
}

}  // namespace

TEST(SplitParagraph, AtTheEndsAndInACell) {
    Document d = doc_of({heading("title", 500), table_of({{pb("ab")}}), pb("")});
    auto r = d.split_paragraph(Pos::body(0, 5));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, Pos::body(1, 0));
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"title", "", "ab", ""}));
    EXPECT_FALSE(d.body[0]->para()->section);
    ASSERT_TRUE(d.body[1]->para()->section);
    EXPECT_EQ(d.body[1]->para()->props->style, "Heading1");

    r = d.split_paragraph(Pos::body(0, 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"", "title", "", "ab", ""}));
    EXPECT_EQ(d.body[0]->para()->mark, bold());

    r = d.split_paragraph(Pos{kBody, Path{3, 0, 0, 0}, 1});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Pos{kBody, Path{3, 0, 0, 1}, 0}));
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"", "title", "", "a", "b", ""}));
}

TEST(SplitParagraph, FailuresChangeNothing) {
    Document d = doc_of({pb("d\xC3\xA9"), pb("")});
    const Document before = d;
    struct Case {
        Pos at;
        std::string message;
    } cases[] = {
        {Pos::body(0, 2), "offset 2 is not a character boundary in the paragraph"},
        {Pos::body(0, 9), "offset 9 is not a character boundary in the paragraph"},
        {Pos::body(4, 0), "no paragraph at 4"},
        {Pos{StoryRef::Part(3), Path{0}, 0}, "no story Part(3)"},
    };
    for (const auto& c : cases) {
        auto r = d.split_paragraph(c.at);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.message);
        EXPECT_EQ(d, before);
    }
}

TEST(InsertText, AdvancesByTheBytesInserted) {
    Document d = Document::from_text("ac");
    auto r = d.insert_text(Pos::body(0, 1), "b\xEF\xBF\xBC\xC3\xA9", bold());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, Pos::body(0, 4));
    EXPECT_EQ(d.body[0]->para()->text,
              "ab\xC3\xA9"
              "c");
    EXPECT_EQ(d.body[0]->para()->props_at(2), bold());
    EXPECT_FALSE(d.insert_text(Pos::body(0, 3), "x", {}));
    EXPECT_FALSE(d.insert_text(Pos::body(1, 0), "x", {}));
}

TEST(InsertObject, AdvancesByThree) {
    Document d = Document::from_text("ab");
    auto r = d.insert_object(Pos::body(0, 1), note_ref(4), {});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, Pos::body(0, 4));
    const auto* o = d.para(kBody, Path{0})->object_at(1);
    ASSERT_TRUE(o && o->is<para::obj::NoteRef>());
    auto bad = d.insert_object(Pos::body(0, 9), note_ref(5), {});
    ASSERT_FALSE(bad);
    EXPECT_EQ(d.body[0]->para()->objects.size(), 1u);
}

TEST(InsertBlock, AtAnIndexUpToTheLength) {
    Document d = doc_of({pb("a"), table_of({{pb("c1")}}), pb("")});
    ASSERT_TRUE(d.insert_block(kBody, Path{3}, *pb("end")));
    ASSERT_TRUE(d.insert_block(kBody, Path{0}, *pb("front")));
    ASSERT_TRUE(d.insert_block(kBody, Path{2, 0, 0, 1}, *pb("c2")));
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"front", "a", "c1", "c2", "", "end"}));
    const Document before = d;
    auto r = d.insert_block(kBody, Path{7}, *pb("x"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "no paragraph at 7");
    EXPECT_FALSE(d.insert_block(kBody, Path{2, 0, 3, 0}, *pb("x")));
    EXPECT_FALSE(d.insert_block(StoryRef::Part(2), Path{0}, *pb("x")));
    EXPECT_EQ(d, before);
}

TEST(InsertBlock, ATableAtTheEndGetsAParagraphAfterIt) {
    Document d;
    const auto id = d.add_part(PartKind::header, {pb("h")});
    ASSERT_TRUE(d.insert_block(StoryRef::Part(id), Path{1}, *table_of({{pb("cell")}})));
    EXPECT_EQ(shape_of(d.parts.at(id).blocks), "ptp");
    ASSERT_TRUE(d.insert_block(kBody, Path{0}, *table_of({{pb("cell")}})));
    EXPECT_EQ(shape_of(d.body), "tp");
}

TEST(RemoveBlock, KeepsListsEndingWithAParagraph) {
    Document d = doc_of({pb("a"), table_of({{pb("only")}}), pb("last")});
    const Document snapshot = d;
    auto cell = d.remove_block(kBody, Path{1, 0, 0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->para()->text, "only");
    auto last = d.remove_block(kBody, Path{2});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->para()->text, "last");
    EXPECT_EQ(shape_of(d.body), "ptp");
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"a", "", ""}));
    EXPECT_EQ(para_texts(snapshot), (std::vector<std::string>{"a", "only", "last"}));

    auto r = d.remove_block(kBody, Path{3});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "no paragraph at 3");
    Document one = Document::from_text("x");
    ASSERT_TRUE(one.remove_block(kBody, Path{0}));
    EXPECT_EQ(para_texts(one), (std::vector<std::string>{""}));
}

TEST(SetStory, ReplacesTheBlocks) {
    Document d = Document::from_text("a\nb");
    ASSERT_TRUE(d.set_story(kBody, {}));
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{""}));
    ASSERT_TRUE(d.set_story(kBody, {pb("a"), table_of({{pb("b")}})}));
    EXPECT_EQ(shape_of(d.body), "ptp");
    const auto id = d.add_part(PartKind::header, {pb("h")});
    ASSERT_TRUE(d.set_story(StoryRef::Part(id), {pb("x"), pb("y")}));
    EXPECT_EQ(para_texts(d, StoryRef::Part(id)), (std::vector<std::string>{"x", "y"}));
    auto r = d.set_story(StoryRef::Part(9), {pb("z")});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "no story Part(9)");
}

TEST(InsertFragment, OneParagraphBringsOnlyItsContent) {
    Document d = doc_of({heading("Headline", 480)});
    auto f = fragment_of({Block(with_props("XYZ", "Quote", 300))});
    auto r = d.insert_fragment(Pos::body(0, 4), f);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, Pos::body(0, 7));
    const auto& p = *d.body[0]->para();
    EXPECT_EQ(p.text, "HeadXYZline");
    EXPECT_EQ(p.props->style, "Heading1");
    EXPECT_EQ(p.mark, bold());
    ASSERT_TRUE(p.section);
    EXPECT_EQ(p.section->pageW, 480);
    EXPECT_EQ(f.blocks[0].para()->text, "XYZ");  // the fragment is unchanged
}

TEST(InsertFragment, SeveralParagraphs) {
    struct Case {
        const char* target_style;
        std::optional<std::string> head_style;
    } cases[] = {{nullptr, "StyleA"}, {"Own", "Own"}};
    for (const auto& c : cases) {
        Document d =
            doc_of({pb("zero"), pb("one"), para_block(with_props("0123456789", c.target_style, 555)), pb("after")});
        auto f = fragment_of({Block(with_props("A", "StyleA", 100)), Block(with_props("B", "StyleB", 200)),
                              Block(with_props("C", "StyleC", 300))});
        auto r = d.insert_fragment(Pos::body(2, 5), f);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, Pos::body(4, 1));
        EXPECT_EQ(para_texts(d), (std::vector<std::string>{"zero", "one", "01234A", "B", "C56789", "after"}));
        const auto& head = *d.body[2]->para();
        EXPECT_EQ(head.props->style, c.head_style);
        EXPECT_FALSE(head.section);
        const auto& mid = *d.body[3]->para();
        EXPECT_EQ(mid.props->style, "StyleB");
        ASSERT_TRUE(mid.section);
        EXPECT_EQ(mid.section->pageW, 200);
        const auto& last = *d.body[4]->para();
        EXPECT_EQ(last.props->style, "StyleC");
        ASSERT_TRUE(last.section);
        EXPECT_EQ(last.section->pageW, 555);  // the target's own break ends the inserted content
    }
}

TEST(InsertFragment, TablesAtEitherEnd) {
    struct Case {
        std::vector<Block> blocks;
        std::uint64_t at;
        std::string shape;
        std::vector<std::string> texts;
        Pos result;
    };
    std::vector<Case> cases;
    cases.push_back({{*table_of({{pb("t")}})}, 0, "ptpp", {"", "t", "text", "after"}, Pos::body(2, 0)});
    cases.push_back({{*table_of({{pb("t")}})}, 2, "ptpp", {"te", "t", "xt", "after"}, Pos::body(2, 0)});
    cases.push_back({{*pb("P"), *table_of({{pb("t")}})}, 2, "ptpp", {"teP", "t", "xt", "after"}, Pos::body(2, 0)});
    cases.push_back(
        {{*table_of({{pb("t")}}), *pb("M"), *pb("Z")}, 2, "ptppp", {"te", "t", "M", "Zxt", "after"}, Pos::body(3, 1)});
    for (auto& c : cases) {
        Document d = doc_of({pb("text"), pb("after")});
        auto r = d.insert_fragment(Pos::body(0, c.at), fragment_of(c.blocks));
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, c.result);
        EXPECT_EQ(shape_of(d.body), c.shape);
        EXPECT_EQ(para_texts(d), c.texts);
    }
}

TEST(InsertFragment, IntoACell) {
    Document d = doc_of({table_of({{pb("abc")}}), pb("")});
    auto r = d.insert_fragment(Pos{kBody, Path{0, 0, 0, 0}, 1}, edit::Fragment::from_text("x\ny"));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Pos{kBody, Path{0, 0, 0, 1}, 1}));
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"ax", "ybc", ""}));
}

TEST(InsertFragment, EmptyFragmentsAndMissingTargets) {
    Document d = Document::from_text("abc");
    const Document before = d;
    auto r = d.insert_fragment(Pos::body(0, 1), edit::Fragment{});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, Pos::body(0, 1));
    auto bad = d.insert_fragment(Pos::body(3, 0), edit::Fragment::from_text("x"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "no paragraph at 3");
    EXPECT_EQ(d, before);
}

TEST(InsertFragment, TextBoxesAreCopiedIntoNewParts) {
    Document src;
    const auto box = src.add_part(PartKind::textBox, {pb("boxed")});  // 1
    src.body = {pb({"s", shape_showing(box), shape_showing(77)}), pb("")};
    edit::Fragment f = src.copy_range(Pos::body(0, 0), Pos::body(0, 7));
    ASSERT_EQ(f.parts.size(), 1u);
    f.parts.at(box).body.next = 42;

    Document d;
    for (std::uint32_t id = 1; id <= 5; ++id) d.add_part(PartKind::header, {pb("h")});
    for (int paste = 0; paste < 2; ++paste) ASSERT_TRUE(d.insert_fragment(Pos::body(0, 0), f));
    // Two pastes, two independent boxes after the highest id in use.
    ASSERT_EQ(d.parts.size(), 7u);
    for (std::uint32_t id : {6u, 7u}) {
        EXPECT_EQ(d.parts.at(id).kind, PartKind::textBox);
        EXPECT_EQ(para_texts(d, StoryRef::Part(id)), (std::vector<std::string>{"boxed"}));
        EXPECT_FALSE(d.parts.at(id).body.next);
    }
    const auto& p = *d.body[0]->para();
    ASSERT_EQ(p.objects.size(), 4u);
    EXPECT_EQ(p.objects[0].as<para::obj::Shape>()->story, 7u);
    EXPECT_FALSE(p.objects[1].as<para::obj::Shape>()->story);  // its box exists nowhere
    EXPECT_EQ(p.objects[2].as<para::obj::Shape>()->story, 6u);
    EXPECT_EQ(f.blocks[0].para()->objects[0].as<para::obj::Shape>()->story, box);
}

// A fragment's text boxes may hold control boundaries whose partners were not copied (the
// clipboard keeps a box as it was when copied). Pasting gives each box a copy of its story as it
// came, those boundaries included, in the body as in a table cell; the document's own story
// stays paired.
TEST(InsertFragment, TextBoxesComeInAsTheyWereCopied) {
    struct Case {
        const char* what;
        Blocks box;
        std::vector<std::string> box_texts;
    } cases[] = {
        {"a start without its end", {pb({"x", control_start(), "y"})}, {"x#y"}},
        {"two ends without their start", {pb({"one", control_end(), control_end()})}, {"one##"}},
        {"a table's wrapper opening a control nothing closes",
         {wrapped(table_of({{pb("a")}}), 1, 0), pb("one"), pb("two")},
         {"a", "one", "two"}},
    };
    for (const auto& c : cases) {
        edit::Fragment f;
        f.blocks = {*pb({"s", shape_showing(3)}), *pb("t")};
        f.parts.emplace(3, Part{PartKind::textBox, c.box, {}});
        for (const Pos& at : {Pos::body(0, 1), Pos{kBody, Path{1, 0, 0, 0}, 1}}) {
            Document d = doc_of({pb({"a", control_start(), "b", control_end()}), table_of({{pb("cell")}}), pb("")});
            ASSERT_TRUE(d.insert_fragment(at, f)) << c.what;
            ASSERT_EQ(d.parts.size(), 1u) << c.what;
            const auto& [id, part] = *d.parts.begin();
            EXPECT_EQ(part.kind, PartKind::textBox);
            EXPECT_EQ(part.blocks, c.box) << c.what << " at " << at.path.text();
            EXPECT_FALSE(balanced(d, StoryRef::Part(id))) << c.what;
            EXPECT_EQ(para_texts(d, StoryRef::Part(id)), c.box_texts) << c.what;
            EXPECT_TRUE(balanced(d, kBody)) << c.what;
        }
        // The fragment itself is left as it was.
        EXPECT_EQ(f.parts.at(3).blocks, c.box) << c.what;
    }
}

namespace {

// A paragraph with a paragraph style (none for nullptr), an italic mark when asked, and a
// section break of the given page width (none for 0).
para::Paragraph styled(std::vector<Piece> pieces, const char* style, float page_w, bool italic_mark = false) {
    para::Paragraph p = para_of(std::move(pieces));
    if (style) p.props.mut().style = style;
    if (italic_mark) p.mark.mut().italic = true;
    if (page_w > 0) p.section.emplace().pageW = page_w;
    return p;
}

// For each block of a list: a paragraph's text (objects as "#"), or "<table>".
std::vector<std::string> list_texts(const Blocks& blocks) {
    std::vector<std::string> out;
    for (const auto& b : blocks) {
        if (!b->is_para()) {
            out.push_back("<table>");
            continue;
        }
        out.push_back(shown_text(b->para()->text));
    }
    return out;
}

// For each block of a list: a paragraph's style ("" for none) and the page width of its section
// break (0 for none); tables give "<table>" and 0.
std::vector<std::pair<std::string, float>> list_props(const Blocks& blocks) {
    std::vector<std::pair<std::string, float>> out;
    for (const auto& b : blocks) {
        const auto* p = b->para();
        if (!p) {
            out.emplace_back("<table>", 0.0f);
            continue;
        }
        out.emplace_back(p->props->style.value_or(""), p->section ? p->section->pageW : 0.0f);
    }
    return out;
}

// Every block list of the blocks, at every depth, is non-empty and ends with a paragraph.
bool well_formed(const Blocks& blocks) {
    if (blocks.empty() || !blocks.back()->is_para()) return false;
    for (const auto& b : blocks)
        if (const auto* t = b->table())
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    if (!well_formed(cell.blocks)) return false;
    return true;
}

}  // namespace

// Pastes of one paragraph, several, one table and a table last, into a body paragraph at its
// start, middle and end, into a table cell and into a cell of a nested table: the target's list
// holds the fragment's content at the position, the caret ends up just after it, the target's
// paragraph properties stay with the head (taken from the first pasted paragraph only when the
// head has none of its own) and its section break moves to the paragraph that ends the pasted
// content; middle blocks keep their own; a pasted shape shows a box of its own.
TEST(InsertFragment, PasteCases) {
    // Body: "abcd" (style Target, section break 500), a table whose cell holds "cell" (style
    // Target), a nested table whose cell holds "deep" (no properties) and an empty paragraph,
    // then an empty paragraph.
    const Path body{0}, cell{1, 0, 0, 0}, deep{1, 0, 0, 1, 0, 0, 0};
    auto target = [] {
        Blocks nested_cell{para_block(styled({"deep"}, nullptr, 0))};
        Blocks outer_cell{para_block(styled({"cell"}, "Target", 0)), table_of({nested_cell}), pb("")};
        para::Paragraph first = styled({"abcd"}, "Target", 500);
        first.mark = bold();
        return doc_of({para_block(std::move(first)), table_of({outer_cell}), pb("")});
    };
    edit::Fragment one;
    one.blocks = {Block(styled({"X", shape_showing(9)}, "Frag", 100, true))};
    one.parts.emplace(9, Part{PartKind::textBox, {pb("boxed")}, {}});
    edit::Fragment several;
    several.blocks = {Block(styled({"A"}, "A", 100)), Block(styled({"B", note_ref(4)}, "B", 200)),
                      Block(styled({"C"}, "C", 300, true))};
    edit::Fragment table;
    table.blocks = {*table_of({{pb("t")}})};
    edit::Fragment table_last;
    table_last.blocks = {Block(styled({"A"}, "A", 100)), *table_of({{pb("t")}})};

    using Props = std::vector<std::pair<std::string, float>>;
    struct Case {
        const char* what;
        Path path;
        std::uint64_t off;
        const edit::Fragment* f;
        std::vector<std::string> texts;  // the target's block list afterwards
        Props props;
        Pos caret;
    };
    const std::string T = "<table>";
    const Case cases[] = {
        {"one paragraph at the start",
         body,
         0,
         &one,
         {"X#abcd", T, ""},
         {{"Target", 500}, {T, 0}, {"", 0}},
         Pos::body(0, 4)},
        {"one paragraph in the middle",
         body,
         2,
         &one,
         {"abX#cd", T, ""},
         {{"Target", 500}, {T, 0}, {"", 0}},
         Pos::body(0, 6)},
        {"one paragraph at the end",
         body,
         4,
         &one,
         {"abcdX#", T, ""},
         {{"Target", 500}, {T, 0}, {"", 0}},
         Pos::body(0, 8)},
        {"several in the middle",
         body,
         2,
         &several,
         {"abA", "B#", "Ccd", T, ""},
         {{"Target", 0}, {"B", 200}, {"C", 500}, {T, 0}, {"", 0}},
         Pos::body(2, 1)},
        {"several at the end",
         body,
         4,
         &several,
         {"abcdA", "B#", "C", T, ""},
         {{"Target", 0}, {"B", 200}, {"C", 500}, {T, 0}, {"", 0}},
         Pos::body(2, 1)},
        {"one table at the start",
         body,
         0,
         &table,
         {"", T, "abcd", T, ""},
         {{"Target", 0}, {T, 0}, {"Target", 500}, {T, 0}, {"", 0}},
         Pos::body(2, 0)},
        {"a table last at the end",
         body,
         4,
         &table_last,
         {"abcdA", T, "", T, ""},
         {{"Target", 0}, {T, 0}, {"Target", 500}, {T, 0}, {"", 0}},
         Pos::body(2, 0)},
        {"one paragraph into a cell",
         cell,
         2,
         &one,
         {"ceX#ll", T, ""},
         {{"Target", 0}, {T, 0}, {"", 0}},
         Pos{kBody, cell, 6}},
        {"several into a cell",
         cell,
         2,
         &several,
         {"ceA", "B#", "Cll", T, ""},
         {{"Target", 0}, {"B", 200}, {"C", 0}, {T, 0}, {"", 0}},
         Pos{kBody, cell.with_last(2), 1}},
        {"one table into a cell",
         cell,
         0,
         &table,
         {"", T, "cell", T, ""},
         {{"Target", 0}, {T, 0}, {"Target", 0}, {T, 0}, {"", 0}},
         Pos{kBody, cell.with_last(2), 0}},
        {"one paragraph into a nested cell", deep, 2, &one, {"deX#ep"}, {{"", 0}}, Pos{kBody, deep, 6}},
        {"several into a nested cell",
         deep,
         2,
         &several,
         {"deA", "B#", "Cep"},
         {{"A", 0}, {"B", 200}, {"C", 0}},
         Pos{kBody, deep.with_last(2), 1}},
        {"a table last into a nested cell",
         deep,
         4,
         &table_last,
         {"deepA", T, ""},
         {{"A", 0}, {T, 0}, {"", 0}},
         Pos{kBody, deep.with_last(2), 0}},
    };
    for (const auto& c : cases) {
        Document d = target();
        const edit::Fragment given = *c.f;
        auto r = d.insert_fragment(Pos{kBody, c.path, c.off}, *c.f);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(*r, c.caret) << c.what;
        const Blocks& list = *d.container(kBody, c.path);
        EXPECT_EQ(list_texts(list), c.texts) << c.what;
        EXPECT_EQ(list_props(list), c.props) << c.what;
        // The head keeps the target's mark; a pasted last paragraph brings its own.
        EXPECT_EQ(list[c.path.last()]->para()->mark, c.path == body ? bold() : props::CharProps{}) << c.what;
        if (c.f == &several) {
            EXPECT_TRUE(list[c.caret.path.last()]->para()->mark->italic) << c.what;
        }
        EXPECT_TRUE(well_formed(d.body)) << c.what;
        EXPECT_EQ(*c.f, given) << c.what;
        // The pasted shape shows a new box holding a copy of the fragment's.
        if (c.f == &one) {
            ASSERT_EQ(d.parts.size(), 1u) << c.what;
            const auto& [id, part] = *d.parts.begin();
            EXPECT_EQ(part.kind, PartKind::textBox) << c.what;
            EXPECT_EQ(para_texts(d, StoryRef::Part(id)), (std::vector<std::string>{"boxed"})) << c.what;
            const auto* shape = d.para(kBody, c.path)->object_at(c.off + 1);
            ASSERT_TRUE(shape && shape->is<para::obj::Shape>()) << c.what;
            EXPECT_EQ(shape->as<para::obj::Shape>()->story, id) << c.what;
        } else {
            EXPECT_TRUE(d.parts.empty()) << c.what;
        }
    }
}

namespace {

// `levels` tables nested in one another's first cell, the innermost holding `inner`; each outer
// cell holds its table and an empty paragraph.
SharedBlock nest(std::size_t levels, Blocks inner) {
    SharedBlock b = table_of({std::move(inner)});
    for (std::size_t l = 1; l < levels; ++l) b = table_of({{b, pb("")}});
    return b;
}

// The path of block `j` of the innermost cell of `nest(levels, …)` at top-level index 0.
Path inner_path(std::size_t levels, std::uint32_t j) {
    Path p{0};
    for (std::size_t l = 1; l < levels; ++l) p.ix.insert(p.ix.end(), {0, 0, 0});
    p.ix.insert(p.ix.end(), {0, 0, j});
    return p;
}

std::size_t nesting(const Blocks& blocks) {
    std::size_t most = 0;
    for (const auto& b : blocks)
        if (const auto* t = b->table())
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) most = std::max(most, 1 + nesting(cell.blocks));
    return most;
}

}  // namespace

// Tables pasted into a cell never nest deeper than the walks over a document reach (sixteen
// levels): those that would give way to their paragraphs, so that their text stays in the
// document where finding, counting, showing and saving it reach it.
TEST(InsertFragment, TablesNestNoDeeperThanTheWalksReach) {
    struct Case {
        const char* what;
        std::size_t levels;  // of the target's tables; 0: a body paragraph
        std::vector<Block> blocks;
        std::vector<std::string> texts;  // of the whole body, in reading order
        std::size_t nesting;
        std::uint32_t caret_index;
        std::uint64_t caret_off;
    };
    std::vector<Case> cases = {
        {"a table into a cell sixteen tables deep", 16, {*table_of({{pb("x")}})}, {"abxcd", ""}, 16, 0, 3},
        {"a table two deep into a cell fifteen deep",
         15,
         {*table_of({{pb("o"), table_of({{pb("in")}}), pb("")}})},
         {"ab", "o", "in", "", "cd", ""},
         16,
         2,
         0},
        {"paragraphs around a table into a cell sixteen deep",
         16,
         {*pb("A"), *table_of({{pb("t1"), pb("t2")}}), *pb("Z")},
         {"abA", "t1", "t2", "Zcd", ""},
         16,
         3,
         1},
    };
    std::vector<std::string> deep_texts{"ab", "deep"};
    deep_texts.resize(18);  // the empty paragraphs after each of the sixteen outer tables
    deep_texts.push_back("cd");
    cases.push_back({"seventeen levels into a body paragraph", 0, {*nest(17, {pb("deep")})}, deep_texts, 16, 2, 0});
    for (const auto& c : cases) {
        Document d = c.levels ? doc_of({nest(c.levels, {pb("abcd")}), pb("")}) : doc_of({pb("abcd")});
        const Path target = c.levels ? inner_path(c.levels, 0) : Path{0};
        edit::Fragment f;
        f.blocks = c.blocks;
        auto r = d.insert_fragment(Pos{kBody, target, 2}, f);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(*r, (Pos{kBody, target.with_last(c.caret_index), c.caret_off})) << c.what;
        EXPECT_EQ(nesting(d.body), c.nesting) << c.what;
        std::vector<std::string> texts = para_texts(d);
        if (c.levels) {  // the target's tables' own empty paragraphs come after the cell
            ASSERT_GE(texts.size(), c.levels - 1) << c.what;
            texts.erase(texts.end() - static_cast<std::ptrdiff_t>(c.levels), texts.end() - 1);
        }
        EXPECT_EQ(texts, c.texts) << c.what;
        EXPECT_EQ(f.blocks, c.blocks) << c.what;
    }
}

// A table that gives way to its paragraphs takes its control wrappers with it; the markers they
// paired with go too, so that only paired boundaries come in.
TEST(InsertFragment, FlattenedTablesLeaveNoUnpairedControls) {
    Document d = doc_of({nest(16, {pb("abcd")}), pb("")});
    edit::Fragment f;
    // The first start marker pairs with the first table's wrapper; the second table's cell
    // pairs its own.
    f.blocks = {*pb({"a", control_start()}), *wrapped(table_of({{pb("t")}}), 0, 1), *pb("z"),
                *table_of({{pb({control_start(), "u", control_end()})}}), *pb("")};
    ASSERT_TRUE(d.insert_fragment(Pos{kBody, inner_path(16, 0), 2}, f));
    EXPECT_TRUE(balanced(d));
    const Blocks& cell = *d.container(kBody, inner_path(16, 0));
    EXPECT_EQ(list_texts(cell), (std::vector<std::string>{"aba", "t", "z", "#u#", "cd"}));
}

// A table placed as one block (an inserted or converted table) keeps to the same sixteen levels
// as a pasted one: in a cell already sixteen deep it gives way to its paragraphs, in place and in
// reading order; with room for part of it, its structure stays down to where the room ends.
TEST(InsertBlock, TablesNestNoDeeperThanTheWalksReach) {
    struct Case {
        const char* what;
        std::size_t levels;  // of the target's tables; 0: the body
        SharedBlock block;
        std::vector<std::string> list;   // the texts of the target's list afterwards ("" for a table)
        std::vector<std::string> words;  // found in the story's text afterwards
    };
    const Case cases[] = {
        {"a table into a cell sixteen deep",
         16,
         table_of({{pb("a1")}, {pb("b1"), pb("b2")}}),
         {"a1", "b1", "b2", "abcd"},
         {"a1", "b1", "b2"}},
        {"two levels into a cell fifteen deep",
         15,
         table_of({{pb("o"), table_of({{pb("in")}}), pb("")}}),
         {"", "abcd"},
         {"o", "in"}},
        {"sixteen levels into the body", 0, nest(16, {pb("deep")}), {"", "abcd"}, {"deep"}},
        {"seventeen levels into the body", 0, nest(17, {pb("deep")}), {"", "abcd"}, {"deep"}},
    };
    for (const auto& c : cases) {
        Document d = c.levels ? doc_of({nest(c.levels, {pb("abcd")}), pb("")}) : doc_of({pb("abcd")});
        const Path target = c.levels ? inner_path(c.levels, 0) : Path{0};
        ASSERT_TRUE(d.insert_block(kBody, target, *c.block)) << c.what;
        EXPECT_EQ(nesting(d.body), 16u) << c.what;
        const std::string text = d.story_text(kBody, false);
        for (const auto& w : c.words) EXPECT_NE(text.find(w), std::string::npos) << c.what << ": " << w;
        std::vector<std::string> got;
        for (const auto& b : *d.container(kBody, target)) got.push_back(b->para() ? b->para()->text : "");
        EXPECT_EQ(got, c.list) << c.what;
    }
}
