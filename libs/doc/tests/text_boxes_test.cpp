/*
 * Covers text boxes, which a Document keeps as numbered parts. A shape names the box it shows by
 * its story id, and a box can link to another through body.next. Either reference may dangle or
 * form a loop, so many tests set up ids that lead nowhere or back. Copying takes two steps:
 * text_box_parts gathers the boxes that a list of blocks shows, nested ones included, and
 * inserting or adopting then stores them under new ids in the target document.
 */
#include <gtest/gtest.h>

#include "doc/edit/edit.hpp"
#include "doc/model/document.hpp"
#include "doc_fixtures.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::testing;

namespace {

using Chains = std::vector<std::vector<std::uint32_t>>;

// The default argument is built anew at each call, so every box made with it has its own
// paragraph. The link is not checked, which lets tests point it at missing parts.
Part box(std::optional<std::uint32_t> next = std::nullopt, Blocks blocks = {pb("")}) {
    Part p{PartKind::textBox, std::move(blocks), {}};
    p.body.next = next;
    return p;
}

}  // namespace

TEST(TextBoxChains, Table) {
    struct Case {
        const char* name;
        std::map<std::uint32_t, Part> parts;
        // A box without a usable link forms no chain, so box 3 of the first case is not listed.
        Chains want;
    } cases[] = {
        {"simple", {{1, box(2)}, {2, box()}, {3, box()}}, {{1, 2}}},
        {"self", {{1, box(1)}}, {}},
        {"missing", {{1, box(9)}}, {}},
        {"to a header", {{1, box(2)}, {2, Part{PartKind::header, {pb("")}, {}}}}, {}},
        {"two claim one", {{1, box(2)}, {2, box()}, {3, box(2)}}, {{1, 2}}},
        {"cycle", {{1, box(2)}, {2, box(1)}}, {}},
        {"tail loops back", {{1, box(2)}, {2, box(3)}, {3, box(2)}}, {{1, 2, 3}}},
    };
    for (auto& c : cases) {
        Document d;
        d.parts = c.parts;
        // When two boxes claim the same successor, the one with the lower id gets it. A pure cycle
        // has no box to start from and gives no chain. When a tail loops back, the chain ends
        // before the box that it already holds.
        EXPECT_EQ(d.text_box_chains(), c.want) << c.name;
    }
    Document d;
    d.parts = {{1, box(2)}, {2, box()}, {3, box()}};
    // Asking for a later member still gives the whole chain from its head.
    EXPECT_EQ(d.text_box_chain(2), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_FALSE(d.text_box_chain(3));
}

TEST(TextBoxChains, LongChainIsCut) {
    Document d;
    for (std::uint32_t i = 1; i <= 300; ++i)
        d.parts[i] = box(i < 300 ? std::optional<std::uint32_t>(i + 1) : std::nullopt);
    auto chains = d.text_box_chains();
    ASSERT_EQ(chains.size(), 1u);
    // A chain is cut at 256 boxes, and the rest do not form a second one: box 290 belongs to none.
    EXPECT_EQ(chains[0].size(), 256u);
    EXPECT_FALSE(d.text_box_chain(290));
}

TEST(TextBoxes, Sizes) {
    Document d;
    para::obj::Group g;
    g.w = 200;
    // The group shows 100 units of child width in 200 points, a scale of 2, so the child of width
    // 50 comes out at 100.
    g.ch_w = 100;
    g.h = 100;
    g.ch_h = 0;  // scale 1
    auto child = shape_showing(7);
    child.as<para::obj::Shape>()->w = 50;
    auto wide = shape_showing(8);
    wide.as<para::obj::Shape>()->w = 3000;
    g.children = {{0, 0, child}, {0, 0, wide}};
    auto first = shape_showing(9);
    first.as<para::obj::Shape>()->w = 11;
    auto second = shape_showing(9);
    second.as<para::obj::Shape>()->w = 22;
    d.body = {pb({para::InlineObject(g), first})};
    d.parts[1] = Part{PartKind::header, {pb({second})}, {}};
    auto s = d.text_box_sizes({7, 8, 9, 10});
    EXPECT_EQ(s[7], (std::pair<float, float>{100, 50}));
    // Twice 3000 would be 6000, but a size is capped at 4000.
    EXPECT_EQ(s[8].first, 4000);
    // Box 9 is shown both in the body and in the header, and the body's shape decides.
    EXPECT_EQ(s[9].first, 11);
    // Asks with count because operator[] would add an entry for the missing id.
    EXPECT_FALSE(s.count(10));
}

TEST(TextBoxes, Anchor) {
    Document d;
    d.body = {pb("a"), pb("b"), pb({"0123456789", shape_showing(5)})};
    d.parts[5] = box(std::nullopt, {pb({shape_showing(6)})});
    d.parts[6] = box();
    d.parts[7] = box();
    // The anchor lies just past the shape: ten digits, plus three for the object's own place in
    // the text, make 13.
    EXPECT_EQ(d.text_box_anchor(5), Pos::body(2, 13));
    // Box 6 is shown from inside box 5, so its anchor lies in that box's story and not in the
    // body.
    EXPECT_EQ(d.text_box_anchor(6), (Pos{StoryRef::Part(5), Path{0}, 3}));
    EXPECT_FALSE(d.text_box_anchor(7));
}

TEST(TextBoxes, Prune) {
    Document none;
    EXPECT_EQ(none.prune_text_boxes(), 0u);
    Document d;
    d.body = {pb({shape_showing(1)})};
    d.parts[1] = box();
    d.parts[2] = box(std::nullopt, {pb({shape_showing(3)})});  // shown by nothing
    d.parts[3] = box();                                        // shown only from 2
    d.parts[4] = box(5);                                       // shown from a header, links to 5
    d.parts[5] = box();                                        // shown by nothing
    d.parts[6] = Part{PartKind::header, {pb({shape_showing(4)})}, {}};
    d.parts[8] = Part{PartKind::comment, {pb({shape_showing(9)})}, {}};
    d.parts[9] = box();
    // Boxes 2, 3 and 5 go. A shape inside an unshown box does not keep another box alive, and
    // neither does a link alone, so what is kept has to be traced from the body, headers and
    // comments.
    EXPECT_EQ(d.prune_text_boxes(), 3u);
    std::vector<std::uint32_t> left;
    for (auto& [id, _] : d.parts) left.push_back(id);
    EXPECT_EQ(left, (std::vector<std::uint32_t>{1, 4, 6, 8, 9}));
    // Box 4 stays, but its link to the removed box 5 must be cleared so that it does not dangle.
    EXPECT_FALSE(d.parts[4].body.next);
}

TEST(TextBoxes, PartsOfCopiedBlocks) {
    Document d;
    d.parts[7] = box(std::nullopt, {pb({shape_showing(9)})});
    d.parts[9] = box();
    d.parts[3] = Part{PartKind::footnote, {pb("")}, {}};
    std::vector<Block> blocks{*pb({shape_showing(7), shape_showing(3), shape_showing(44)})};
    auto parts = d.text_box_parts(blocks);
    // Box 9 is found through box 7. Part 3 is a footnote and part 44 does not exist, so neither is
    // taken.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts.count(7) && parts.count(9));
    // The gathered parts share their blocks with the document instead of copying them.
    EXPECT_TRUE(SharedBlock::ptr_eq(parts[7].blocks[0], d.parts[7].blocks[0]));
}

TEST(TextBoxes, AdoptGivesInsertedContentItsOwnBoxes) {
    Document d;
    d.parts[5] = box(6, {pb("inside")});
    d.body = {pb("x")};
    edit::Fragment f;
    f.blocks = {*pb({shape_showing(5), shape_showing(77)})};
    f.parts = d.text_box_parts(f.blocks);
    ASSERT_TRUE(d.insert_fragment(Pos::body(0, 1), f));
    // Inserted in front of the first copy, so objects 0 and 1 come from this call and objects 2
    // and 3 from the one before.
    ASSERT_TRUE(d.insert_fragment(Pos::body(0, 0), f));
    const auto& p = *d.body[0]->para();
    ASSERT_EQ(p.objects.size(), 4u);
    auto a = p.objects[0].as<para::obj::Shape>()->story;
    auto b = p.objects[2].as<para::obj::Shape>()->story;
    ASSERT_TRUE(a && b);
    // Two insertions of the same fragment must not end up showing the same box.
    EXPECT_NE(*a, *b);
    EXPECT_NE(*a, 5u);
    EXPECT_FALSE(p.objects[1].as<para::obj::Shape>()->story);  // no source: the reference is cleared
    EXPECT_EQ(d.parts[*a].kind, PartKind::textBox);
    // The source box linked to 6, but a copy starts unlinked, so that it does not join the
    // original's chain.
    EXPECT_FALSE(d.parts[*a].body.next);
    EXPECT_EQ(d.story_text(StoryRef::Part(*a), false), "inside");
}

TEST(TextBoxes, AdoptStopsAtEightLevels) {
    // Box 1 shows box 2, ... box 9 shows box 10.
    Document src;
    for (std::uint32_t i = 1; i <= 10; ++i) src.parts[i] = box(std::nullopt, {pb({shape_showing(i + 1)})});
    std::vector<Block> blocks{*pb({shape_showing(1)})};
    auto parts = src.text_box_parts(blocks);
    Document d;
    // The blocks are changed in place: their shapes now name the new boxes in d.
    d.adopt_text_boxes(blocks, parts);
    EXPECT_EQ(d.parts.size(), 8u);
    // Follow the chain of new boxes down to the innermost, whose shape lost its story.
    std::optional<std::uint32_t> id = blocks[0].para()->objects[0].as<para::obj::Shape>()->story;
    int depth = 0;
    while (id) {
        ++depth;
        id = d.parts[*id].blocks[0]->para()->objects[0].as<para::obj::Shape>()->story;
    }
    EXPECT_EQ(depth, 8);
}

TEST(TextBoxes, NotesInTextBox) {
    Document d;
    d.parts[1] = box(std::nullopt, {pb({note_ref(7), shape_showing(2), note_ref(9)})});
    d.parts[2] = box(std::nullopt, {pb({note_ref(8)})});
    d.parts[3] = Part{PartKind::header, {pb({note_ref(1)})}, {}};
    // The notes come in reading order, with those of the nested box placed where its shape stands:
    // 7, then 8 from box 2, then 9.
    EXPECT_EQ(d.notes_in_text_box(1), (std::vector<std::uint32_t>{7, 8, 9}));
    // Part 3 holds a note reference but is a header, not a text box.
    EXPECT_TRUE(d.notes_in_text_box(3).empty());
    EXPECT_TRUE(d.notes_in_text_box(99).empty());
}

TEST(TextBoxes, ConvertNotes) {
    Document d;
    props::CharProps ref_style;
    ref_style.style = "FootnoteReference";
    para::Paragraph body_para;
    ASSERT_TRUE(body_para.insert_text(0, "see", {}));
    ASSERT_TRUE(body_para.insert_object(3, note_ref(1), ref_style));
    d.body = {para_block(body_para), pb("plain")};
    auto note = para::Paragraph::with_text("note", {});
    note.props.mut().style = "FootnoteText";
    auto odd = para::Paragraph::with_text("odd", {});
    odd.props.mut().style = "footnotetext";
    d.parts[1] = Part{PartKind::footnote, {para_block(note), para_block(odd)}, {}};
    d.parts[2] = Part{PartKind::endnote, {pb("e")}, {}};
    // The copy shares its blocks with d, so the conversion must replace a block it changes and not
    // write into the shared one.
    Document untouched = d;
    EXPECT_EQ(d.convert_notes(false, false), 0u);
    EXPECT_EQ(d, untouched);
    auto plain_stamp = d.body[1]->para()->rev;
    // The first flag turns footnotes into endnotes and the second does the reverse. The result
    // counts the notes converted, here only part 1.
    EXPECT_EQ(d.convert_notes(true, false), 1u);
    EXPECT_EQ(d.parts[1].kind, PartKind::endnote);
    EXPECT_EQ(d.parts[2].kind, PartKind::endnote);
    const auto& bp = *d.body[0]->para();
    EXPECT_EQ(bp.objects[0].as<para::obj::NoteRef>()->kind, para::NoteKind::endnote);
    EXPECT_EQ(bp.runs.back().props->style, "EndnoteReference");
    EXPECT_EQ(d.parts[1].blocks[0]->para()->props->style, "EndnoteText");
    // The style id is compared exactly, so one that differs in case is left alone.
    EXPECT_EQ(d.parts[1].blocks[1]->para()->props->style, "footnotetext");
    // A paragraph without note references keeps its stamp and its shared block.
    EXPECT_EQ(d.body[1]->para()->rev, plain_stamp);
    EXPECT_TRUE(SharedBlock::ptr_eq(d.body[1], untouched.body[1]));
    EXPECT_EQ(untouched.parts[1].kind, PartKind::footnote);
    // Both notes are endnotes by now and become footnotes. With both flags set, each note changes
    // kind just once in a call, or they would turn straight back.
    EXPECT_EQ(d.convert_notes(true, true), 2u);
    EXPECT_EQ(d.parts[1].kind, PartKind::footnote);
}
