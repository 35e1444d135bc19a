#include "xml/view.hpp"

#include <gtest/gtest.h>

#include "xml/tests/print.hpp"

#include <string>
#include <vector>

using namespace quirewell::xml;

namespace {

const std::string kWordMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

Tree view_of(std::string_view xml, std::string_view keep_foreign_below = {}) {
    auto r = Tree::parse(xml, {}, keep_foreign_below);
    EXPECT_TRUE(r) << (r ? "" : r.error().message()) << " for " << xml;
    return r ? std::move(*r) : Tree::of(El());
}

// The views say what the owned tree says, whatever had to be resolved on the way: references
// joined to the text around them, CDATA, normalised and repaired attribute values, requirements,
// foreign namespaces kept below extensions, byte-order marks and UTF-16.
TEST(Tree, ViewsHoldWhatTheOwnedTreeHolds) {
    const std::string ns = " xmlns:w=\"" + kWordMain + "\"";
    const std::vector<std::string> cases = {
        "<w:p" + ns + "><w:r><w:t>plain</w:t></w:r></w:p>",
        "<w:t" + ns + ">a&amp;b&#x41;&#66;c&lt;<![CDATA[x<y]]>z</w:t>",
        "<w:t" + ns + ">&amp;</w:t>",
        "<w:t" + ns + ">one<w:br/>two&gt;<w:br/>&quot;three&apos;</w:t>",
        "<w:p" + ns + " w:a=\"x&#10;y\" w:b=\"t\tu\" w:c=\"caf\xC3\xA9\" w:d=\"bad\xFFvalue\" w:e=\"&bogus;\"/>",
        "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
        "<mc:Choice Requires=\"wps\"><x/></mc:Choice></mc:AlternateContent>",
        "\xEF\xBB\xBF<w:p" + ns + ">bom</w:p>",
        "<a:ext xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" uri=\"u\">"
        "<x:b xmlns:x=\"urn:x\" x:c=\"2\"><x:d/></x:b></a:ext>",
    };
    for (const std::string& xml : cases) {
        auto owned = parse_ns(xml, {}, "a:ext");
        ASSERT_TRUE(owned) << xml;
        EXPECT_EQ(view_of(xml, "a:ext").to_el(), *owned) << xml;
    }
    // Text pieces joined across references come out as one text node.
    Tree t = view_of(cases[1]);
    ASSERT_EQ(t.nodes.size(), 1u);
    EXPECT_EQ(*t.nodes[0].text(), "a&bABc<x<yz");
    EXPECT_EQ(t.text(), "a&bABc<x<yz");
}

// Views of a tree stay valid when the tree moves, also over a transcoded UTF-16 document as
// short as a string's own buffer.
TEST(Tree, ViewsSurviveMovingTheTree) {
    const std::string utf16("\xFF\xFE<\0a\0>\0x\0<\0/\0a\0>\0", 18);
    // The other documents' bytes outlive their views (only a UTF-16 document's are the tree's own).
    std::vector<std::string> sources;
    for (int i = 0; i < 20; ++i) sources.push_back("<b>" + std::to_string(i) + "</b>");
    std::vector<Tree> trees;
    trees.push_back(view_of(utf16));
    for (const std::string& s : sources) trees.push_back(view_of(s));
    Tree moved = std::move(trees[0]);
    EXPECT_EQ(moved.name, "a");
    EXPECT_EQ(moved.text(), "x");
    EXPECT_EQ(trees[20].text(), "19");
}

// A copy depends on nothing it was made from; an owned copy of a view is equal to the original.
TEST(Tree, CopiesStandAlone) {
    El original("w:p", {{"w:a", "1"}});
    original.push(El("w:r")).push_text("text");
    original.push_text("tail");
    Tree from_owned = Tree::of(original);
    Tree from_view = Tree::of(from_owned.root());
    original = El();
    from_owned = Tree::of(El("x"));
    EXPECT_EQ(from_view.name, "w:p");
    EXPECT_EQ(from_view.attr("w:a"), std::optional<std::string_view>("1"));
    EXPECT_EQ(from_view.child("w:r")->text(), "text");
    EXPECT_EQ(from_view.deep_text(), "texttail");
    EXPECT_EQ(from_view.to_xml(), R"(<w:p w:a="1"><w:r>text</w:r>tail</w:p>)");
}

// Each element read to its end carries its text as written and the state the parse began it in:
// equal texts met while no namespace declaration began or ended between them share a state, and
// one that other bindings are in scope for (a redeclared prefix, another document) does not;
// elements at or below an extension point (and those holding one) and copies carry none.
TEST(Tree, ElementsCarryTheirTextAndTheStateTheyBeganIn) {
    const std::string a = "<w:b w:val=\"1\"/>", r = "<w:r><w:t>x &amp; y</w:t></w:r>";
    const std::string xml = "<w:p xmlns:w=\"" + kWordMain + "\">" + a + r + a + r + "<w:s xmlns:w=\"urn:other\">" + a +
                            "</w:s><w:e><a:ext xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + r +
                            "</a:ext></w:e>" + a + "</w:p>";
    Tree t = view_of(xml, "a:ext");
    const auto els = t.els();
    ASSERT_EQ(els.size(), 7u);
    EXPECT_EQ(t.source, xml);
    for (std::size_t i : {0, 2, 6}) EXPECT_EQ(els[i]->source, a) << i;
    for (std::size_t i : {1, 3}) EXPECT_EQ(els[i]->source, r) << i;
    EXPECT_EQ(els[1]->child("w:t")->source, "<w:t>x &amp; y</w:t>");
    EXPECT_NE(els[0]->source_state, 0u);
    EXPECT_EQ(els[2]->source_state, els[0]->source_state);
    EXPECT_NE(els[6]->source_state, 0u);  // a state of its own once the redeclaring element ended
    // Under the redeclared prefix the same text names another element.
    const Elem* redeclared = els[4]->els()[0];
    EXPECT_EQ(redeclared->source, a);
    EXPECT_NE(redeclared->source_state, 0u);
    EXPECT_NE(redeclared->source_state, els[0]->source_state);
    EXPECT_NE(redeclared->name, els[0]->name);
    // The extension, what is below it and what holds it.
    EXPECT_EQ(els[5]->source_state, 0u);
    EXPECT_EQ(els[5]->els()[0]->source_state, 0u);
    EXPECT_EQ(els[5]->els()[0]->els()[0]->source_state, 0u);
    EXPECT_EQ(t.source_state, 0u);
    // Another parse of the same text begins in states of its own.
    Tree again = view_of(xml, "a:ext");
    EXPECT_EQ(again.els()[0]->source, a);
    EXPECT_NE(again.els()[0]->source_state, els[0]->source_state);
    EXPECT_TRUE(Tree::of(*els[1]).source.empty());
    EXPECT_TRUE(Tree::of(*els[1]).child("w:t")->source.empty());
    // A stream's element has its text once it is finished.
    ElemStream st(xml, {}, "a:ext");
    ASSERT_TRUE(st.start());
    st.enter();
    ASSERT_TRUE(st.start());
    ASSERT_TRUE(st.finish());
    auto started = st.start();
    ASSERT_TRUE(started && *started);
    EXPECT_TRUE((*started)->source.empty());
    auto finished = st.finish();
    ASSERT_TRUE(finished);
    EXPECT_EQ((*finished)->source, r);
    EXPECT_NE((*finished)->source_state, 0u);
}

// Blocks read after storage was released come out as a whole parse gives them: released
// storage holds nothing of the blocks before.
TEST(ElemStream, ReleasedStorageLeavesNothingBehind) {
    std::string body;
    for (int i = 0; i < 60; ++i) {
        body += "<w:p w:a=\"" + std::to_string(i) + "\">";
        for (int k = 0; k < i % 25; ++k)
            body += "<w:r w:k=\"" + std::to_string(k) + "\"><w:t>t&amp;" + std::string(std::size_t(k * 40), 'x') +
                    "</w:t></w:r>";
        body += "</w:p>";
    }
    std::string xml = "<w:document xmlns:w=\"" + kWordMain + "\"><w:body>" + body + "</w:body></w:document>";
    auto whole = parse_ns(xml);
    ASSERT_TRUE(whole);
    const El& want = *whole->child("w:body");
    ElemStream s(xml);
    ASSERT_TRUE(s.start());
    s.enter();
    auto b = s.start();
    ASSERT_TRUE(b && *b);
    EXPECT_EQ((*b)->name, "w:body");
    s.enter();
    const auto mark = s.mark();
    std::size_t i = 0;
    while (true) {
        auto c = s.start();
        ASSERT_TRUE(c);
        if (!*c) break;
        auto block = s.finish();
        ASSERT_TRUE(block);
        ASSERT_LT(i, want.els().size());
        EXPECT_EQ((*block)->to_el(), *want.els()[i]) << i;
        ++i;
        s.release(mark);
    }
    EXPECT_EQ(i, 60u);
    EXPECT_EQ(s.start().value_or(nullptr), nullptr);
}

}  // namespace
