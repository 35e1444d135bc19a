/*
 * Pins the JSON entries and the sort orders that listing commands report, by calling the helpers
 * beneath those commands on small hand-built documents. Functions declared by hand at the top are
 * resolved when linking, so a change to their parameters surfaces there and not while compiling.
 * Revision marks in text are indexes into the document's revision list, which is why tests fill
 * that list, or pass one along, before asking who made a change. Whole entries are often compared
 * through dump(): the JSON library keeps object keys sorted and writes NaN as null, so one string
 * fixes the keys, the values and the number format together.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/model/fields.hpp"
#include "engine/cmd/draw/ink.hpp"
#include "engine/cmd/draw/ink_order.hpp"
#include "engine/cmd/fields/fields.hpp"
#include "engine/cmd/file/inspect_internal.hpp"
#include "engine/cmd/format/results.hpp"
#include "engine/cmd/objects/item_lists.hpp"
#include "engine/cmd/references/citation_rules.hpp"
#include "engine/cmd/review/change_list.hpp"
#include "engine/cmd/review/review_internal.hpp"
#include "engine/cmd/templates/styles.hpp"
#include "engine/cmd/tools/listings.hpp"
#include "engine/session.hpp"

// The entry the ink replay lists for a stroke on a page.
namespace quirewell::engine::cmd::draw::detail {
Json replay_entry(std::size_t page, const PlacedInk& stroke);
}  // namespace quirewell::engine::cmd::draw::detail
// One change's entry, with no describer, as the change list writes it.
namespace quirewell::engine::cmd::review::detail {
Json change_entry(const doc::Document& d, const Change& change, Describe describe);
}  // namespace quirewell::engine::cmd::review::detail
// Whether Change Case records the replacement of text from `start` as a tracked change.
namespace quirewell::engine::cmd::format::detail {
bool tracked(const doc::Document& d, const doc::para::Paragraph& p, std::size_t start, std::string_view author);
}  // namespace quirewell::engine::cmd::format::detail

namespace quirewell::engine::cmd::fields::detail {
void sort_by_start(std::vector<FieldAt>& fields);
void sort_for_unlink(std::vector<std::pair<doc::Pos, std::string>>& edits);
}  // namespace quirewell::engine::cmd::fields::detail

namespace quirewell::engine::cmd::para::detail {
// Must keep the same members in the same order as the type sort_entry was built with. The linker
// does not compare struct layouts, so a mismatch would make the tests read the returned object
// wrongly without any error.
struct SortEntry {
    NaturalKey key;
    doc::SharedBlock block;
};
SortEntry sort_entry(const doc::SharedBlock& block, const std::optional<std::string>& lang);
}  // namespace quirewell::engine::cmd::para::detail

using namespace quirewell;
using namespace quirewell::engine;
using namespace quirewell::engine::cmd;
using nlohmann::json;

namespace {

// Both arguments are indexes into a revision list, so 0 names the first record and only nullopt
// leaves the text unmarked.
doc::props::CharProps marked(std::optional<uint32_t> ins, std::optional<uint32_t> del) {
    doc::props::CharProps p;
    p.ins = ins;
    p.del = del;
    return p;
}

TEST(ChangeListing, Entries) {
    doc::Document d = doc::Document::from_text("first line\nsecond line");
    // Index 0 is a plain change by Ann; index 1 carries the move name that the later entries look
    // up.
    d.revisions = {{doc::RevisionKind::insert, "Ann", "2024-01-01T00:00:00Z", std::nullopt},
                   {doc::RevisionKind::delete_, "Bob", "", std::string("move1")}};
    // The range runs from offset 6 of "first line" to offset 6 of "second line", so its text is
    // "line", a newline for the paragraph break, and "second".
    review::Change del{doc::Pos::body(0, 6), doc::Pos::body(1, 6), {}, 0, "delete"};
    json e = review::detail::change_entry(d, del, nullptr);
    EXPECT_EQ(e["text"], "line\nsecond");
    EXPECT_EQ(e["author"], "Ann");
    EXPECT_FALSE(e.contains("description"));
    std::vector<std::string> keys;
    for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
    // Iteration follows the sorted keys, so this list also proves that no "move" or "description"
    // key was written for a plain deletion.
    EXPECT_EQ(keys, (std::vector<std::string>{"author", "date", "end", "kind", "start", "text"}));

    review::Change move{doc::Pos::body(0, 0), doc::Pos::body(0, 5), {}, 1, "moveTo"};
    json m = review::detail::change_entry(d, move, nullptr);
    EXPECT_EQ(m["move"], "move1");
    EXPECT_EQ(m["description"], "Moved to");
    EXPECT_EQ(m["date"], "");  // empty stays empty
    move.kind = "moveFrom";
    EXPECT_EQ(review::detail::change_entry(d, move, nullptr)["description"], "Moved from");
    // Only indexes 0 and 1 exist. The entry must then give a null author and drop both the move
    // name and the description, although the kind still says "moveFrom"; the kind alone does not
    // earn a description.
    move.revision = 7;  // out of range
    json lost = review::detail::change_entry(d, move, nullptr);
    EXPECT_TRUE(lost["author"].is_null());
    EXPECT_FALSE(lost.contains("move"));
    EXPECT_FALSE(lost.contains("description"));
    // A formatting change may have no revision at all. With no describer it still gets the general
    // wording and an empty props array, so readers can loop over props without testing for it.
    review::Change fmt{doc::Pos::body(0, 0), doc::Pos::body(0, 5), {}, std::nullopt, "format"};
    json f = review::detail::change_entry(d, fmt, nullptr);
    EXPECT_EQ(f["description"], "Formatted");
    EXPECT_EQ(f["props"], json::array());
    // An empty list must be [] and not null, which is what a default-constructed JSON value would
    // give.
    EXPECT_EQ(review::change_list(d, {}, nullptr), json::array());
}

TEST(ChangeListing, MovedTextAndMarkers) {
    doc::para::Paragraph p;
    ASSERT_TRUE(p.insert_text(0, "aa", marked(0, std::nullopt)));
    // These two letters carry both marks: inserted by revision 1 and deleted by revision 2, which
    // share the move name "m2".
    ASSERT_TRUE(p.insert_text(2, "bb", marked(1, 2)));
    ASSERT_TRUE(p.insert_text(4, "cc", {}));
    std::vector<doc::Revision> revs{{doc::RevisionKind::insert, "A", "", std::string("m1")},
                                    {doc::RevisionKind::insert, "A", "", std::string("m2")},
                                    {doc::RevisionKind::delete_, "A", "", std::string("m2")}};
    auto items = moves::moved_text(p, {"m2"}, revs);
    // One item covers offsets 2 to 4 with both flags set, rather than one item for each mark. "aa"
    // belongs to "m1" and "cc" has no mark, so neither is listed.
    EXPECT_EQ(items, (std::vector<moves::MovedText>{{2, 4, true, true}}));
    EXPECT_EQ(moves::moved_text(p, {"m1", "m2"}, revs).size(), 2u);

    std::vector<protect::Region> regions{{doc::Pos::body(2, 0), doc::Pos::body(2, 1)},
                                         {doc::Pos::body(1, 0), doc::Pos::body(1, 9)},
                                         {doc::Pos::body(1, 0), doc::Pos::body(1, 2)}};
    // Only the start decides the order. The region ending at offset 9 was listed before the one
    // ending at 2, and it stays first although it is longer.
    protect::sort_regions(regions);
    EXPECT_EQ(regions[0].second.off, 9u);  // equal starts keep their order
    EXPECT_EQ(regions[2].first.path, doc::Path{2});
}

TEST(Inspection, CellsPartsSectionsPages) {
    doc::table::Table t(2, 2, 100);
    t.rows[0].cells[0].blocks = {doc::para_block(doc::para::Paragraph::with_text("a", {})),
                                 doc::para_block(doc::para::Paragraph::with_text("b", {}))};
    // Leaves the second row one cell shorter than the first, so the grid must follow each row's
    // own cell count instead of padding to a rectangle.
    t.rows[1].cells.pop_back();
    // A cell holding nothing but a nested table has no paragraph of its own, and its grid text is
    // expected to be empty.
    t.rows[1].cells[0].blocks = {doc::SharedBlock(doc::Block(doc::table::Table(1, 1, 10)))};
    EXPECT_EQ(file::cell_text_grid(t), json::parse(R"([["a\nb", ""], [""]])"));

    doc::Document d = doc::Document::from_text("x");
    EXPECT_EQ(file::part_entries(d), json::array());
    d.add_part(doc::PartKind::footnote, {doc::para_block(doc::para::Paragraph::with_text("note", {}))});
    // Part ids count from 1: the first part added is listed as 1, the same number StoryRef::Part
    // takes.
    EXPECT_EQ(file::part_entries(d), json::parse(R"([{"id": 1, "kind": "footnote", "text": "note"}])"));
    // The caller's function turns the section properties into JSON, and the listing adds the index
    // of the block that ends the section. With one paragraph and one section that index is 0.
    json sections = file::section_entries(d, [](const doc::section::SectionProps& p) { return json(p.pageW); });
    EXPECT_EQ(sections, json::parse(R"([{"endBlock": 0, "props": 612.0}])"));

    // The height is NaN and the header is absent; both must come out as null with their keys still
    // present.
    file::PageSummary page{3, 612, NAN, 1, 40, 7, std::nullopt, 2};
    EXPECT_EQ(file::page_entry(page).dump(),
              R"({"firstBlock":7,"footer":2,"h":null,"header":null,"lines":40,"number":3,"section":1,"w":612.0})");
}

TEST(InkOrder, NumbersAndReplay) {
    Session s(doc::Document::from_text("a\nb"));
    doc::Document& d = s.doc;
    // With no ink in the document, numbering starts at 1.
    EXPECT_EQ(draw::next_order(s), 1u);
    auto stroke = [](std::optional<uint32_t> order, bool ink) {
        doc::para::obj::Shape s;
        doc::freeform::Freeform f;
        // The ink tool is what makes a drawing count as ink. Without it the shape may still carry
        // an order number, which must be ignored.
        if (ink) f.ink = doc::freeform::InkTool::pen;
        f.order = order;
        s.freeform = base::Shared<doc::freeform::Freeform>(f);
        return doc::para::InlineObject(std::move(s));
    };
    auto& p = *d.para_mut(doc::StoryRef::Body(), doc::Path{0}).value();
    ASSERT_TRUE(p.insert_object(0, stroke(2, true), {}));
    ASSERT_TRUE(p.insert_object(0, stroke(7, true), {}));
    ASSERT_TRUE(p.insert_object(0, stroke(50, false), {}));  // not ink
    doc::table::Table t(1, 1, 50);
    doc::para::Paragraph cell;
    ASSERT_TRUE(cell.insert_object(0, stroke(9, true), {}));
    t.rows[0].cells[0].blocks = {doc::para_block(std::move(cell))};
    d.body.insert(d.body.begin() + 1, doc::SharedBlock(doc::Block(std::move(t))));
    // The highest ink order in the body is now 9, inside the cell, so the next is 10. Skipping
    // tables would give 8, and counting the shape that is not ink would give 51.
    EXPECT_EQ(draw::next_order(s), 10u);  // ink in a table cell of the body counts
    d.add_part(doc::PartKind::header, {doc::para_block(doc::para::Paragraph())});
    (void)d.para_mut(doc::StoryRef::Part(1), doc::Path{0}).value()->insert_object(0, stroke(99, true), {});
    // Counting the header's stroke, numbered 99, would have given 100.
    EXPECT_EQ(draw::next_order(s), 10u);  // a header does not count
    ASSERT_TRUE(p.insert_object(0, stroke(UINT32_MAX, true), {}));
    // At the largest 32-bit value the number stays put. Adding one would wrap to 0 and place new
    // ink before everything drawn earlier.
    EXPECT_EQ(draw::next_order(s), UINT32_MAX);

    // A replay entry counts the points of every path of the stroke (2 + 3 here).
    doc::freeform::Freeform drawn;
    drawn.paths = {{{{0, 0}, {1, 1}}, false}, {{{0, 0}, {1, 1}, {2, 2}}, false}};
    drawn.ink = doc::freeform::InkTool::pen;
    drawn.order = 3;
    draw::PlacedInk numbered{doc::Pos::body(0, 0), {}, 0, 0, 1, 1, base::Shared<doc::freeform::Freeform>(drawn), {}, 1};
    EXPECT_EQ(draw::detail::replay_entry(0, numbered).dump(),
              R"({"order":3,"page":0,"points":5,"pos":{"off":0,"path":[0],"story":"body"},"tool":"pen"})");
    // Without a tool or an order the entry must keep both keys as null, so that each stroke has
    // the same shape for readers.
    drawn.ink.reset();
    drawn.order.reset();
    const draw::PlacedInk bare{
        doc::Pos::body(2, 0), {}, 0, 0, 1, 1, base::Shared<doc::freeform::Freeform>(drawn), {}, 1};
    const json entry = draw::detail::replay_entry(2, bare);
    EXPECT_TRUE(entry["order"].is_null());
    EXPECT_TRUE(entry["tool"].is_null());
    EXPECT_EQ(entry["page"], 2);
}

TEST(FormattingResults, StylesAndTracking) {
    doc::styles::StyleSheet sheet = doc::styles::StyleSheet::builtin();
    json entries = styles::style_entries(sheet);
    ASSERT_EQ(entries.size(), sheet.styles.size());
    // Entries follow the sheet's own order, so index i on both sides means the same style.
    for (std::size_t i = 0; i < sheet.styles.size(); ++i) {
        EXPECT_EQ(entries[i]["id"], sheet.styles[i].id);
        if (!sheet.styles[i].basedOn) {
            EXPECT_TRUE(entries[i]["basedOn"].is_null());
        }
    }
    // Fields left unset show the defaults: the kind is paragraph and quick is false.
    std::vector<doc::styles::Style> few(3);
    few[0].id = "Normal", few[0].name = "Normal", few[0].quick = true;
    few[1].id = "Heading1", few[1].name = "heading 1", few[1].basedOn = "Normal";
    few[2].id = "Strong", few[2].name = "Strong", few[2].kind = doc::styles::StyleKind::character;
    doc::styles::StyleSheet small;
    small.styles = few;
    EXPECT_EQ(styles::style_entries(small).dump(),
              R"([{"basedOn":null,"id":"Normal","kind":"paragraph","name":"Normal","quick":true},)"
              R"({"basedOn":"Normal","id":"Heading1","kind":"paragraph","name":"heading 1","quick":false},)"
              R"({"basedOn":null,"id":"Strong","kind":"character","name":"Strong","quick":false}])");
    std::vector<doc::styles::Style> three(3);
    three[0].id = "b", three[0].name = "beta";
    three[1].id = "A", three[1].name = "Alpha";
    three[2].id = "a", three[2].name = "alpha";
    three[1].kind = doc::styles::StyleKind::character;
    doc::Document listed;
    listed.styles.styles = three;
    // Unlike style_entries, this list is sorted: the input order b, A, a comes back as A, a, b. It
    // also names the kind under "type" instead of "kind".
    json organizer = templates::style_list(listed);
    EXPECT_EQ(organizer[0]["id"], "A");
    EXPECT_EQ(organizer[0]["type"], "character");
    EXPECT_EQ(organizer[1]["id"], "a");
    EXPECT_EQ(organizer[2]["id"], "b");

    doc::Document d;
    d.revisions = {{doc::RevisionKind::insert, "Me", "", std::nullopt},
                   {doc::RevisionKind::insert, "You", "", std::nullopt}};
    doc::para::Paragraph p;
    // Offsets 0 to 3 belong to Me and offsets 4 to 8 to You, so the starts 1 and 5 used below fall
    // inside one insertion each.
    ASSERT_TRUE(p.insert_text(0, "mine", marked(0, std::nullopt)));
    ASSERT_TRUE(p.insert_text(4, "yours", marked(1, std::nullopt)));
    d.settings.trackChanges = true;
    // Text that the same author has inserted is changed in place without a further record. The
    // same offset counts as tracked once the author is "You".
    EXPECT_FALSE(format::detail::tracked(d, p, 1, "Me"));
    EXPECT_TRUE(format::detail::tracked(d, p, 5, "Me"));
    EXPECT_TRUE(format::detail::tracked(d, p, 1, "You"));
    d.settings.trackChanges = false;
    // The setting wins over authorship: offset 5 was tracked for Me a moment ago and is not with
    // tracking off.
    EXPECT_FALSE(format::detail::tracked(d, p, 5, "Me"));
}

TEST(FormattingResults, SortEntries) {
    auto entry = [](const char* text) {
        return para::detail::sort_entry(doc::para_block(doc::para::Paragraph::with_text(text, {})), std::nullopt);
    };
    // Blanks before the digits are skipped when looking for the number, though they stay in the
    // text key.
    EXPECT_EQ(entry(" 10 ").key.number, 10.0);
    EXPECT_EQ(entry("9").key.number, 9.0);
    // The number is the leading run of digits: signs, separators and letters end it.
    EXPECT_EQ(entry("9 apples").key.number, 9.0);
    EXPECT_EQ(entry("12.5 kg").key.number, 12.0);
    EXPECT_FALSE(entry("-3").key.number);
    EXPECT_FALSE(entry("apples").key.number);
    EXPECT_EQ(entry(" 10 ").key.key, doc::collate::sort_key(" 10 ", std::nullopt));  // untrimmed
    // A table has no paragraph text to sort by, so it gets the key of an empty string and no
    // number.
    auto table = para::detail::sort_entry(doc::SharedBlock(doc::Block(doc::table::Table(1, 1, 10))), std::nullopt);
    EXPECT_FALSE(table.key.number);
    EXPECT_EQ(table.key.key, doc::collate::sort_key("", std::nullopt));
    // The entry shares the block rather than copying it.
    doc::SharedBlock b = doc::para_block(doc::para::Paragraph::with_text("x", {}));
    EXPECT_EQ(&para::detail::sort_entry(b, std::nullopt).block.get(), &b.get());
}

TEST(CanvasMembers, SizesOfMeasurableKinds) {
    std::vector<doc::para::GroupChild> kids;
    doc::para::obj::Shape s;
    s.w = 10, s.h = 20;
    kids.push_back({1, 2, doc::para::InlineObject(s)});
    // A bookmark has no size to measure and is listed as 0 by 0 instead of being left out, so
    // "index" still matches the position in the group. Its NaN x becomes null.
    kids.push_back({NAN, 4, doc::para::InlineObject(doc::para::obj::BookmarkStart{"b"})});
    EXPECT_EQ(
        canvas::members(kids).dump(),
        R"([{"height":20.0,"index":0,"width":10.0,"x":1.0,"y":2.0},{"height":0.0,"index":1,"width":0.0,"x":null,"y":4.0}])");
}

TEST(FieldOrder, StableSorts) {
    const auto field = [](doc::Pos at, const char* instr) { return fields::FieldAt{at, std::nullopt, instr}; };
    std::vector<fields::FieldAt> f{field(doc::Pos{doc::StoryRef::Part(1), doc::Path{0}, 0}, "p"),
                                   field(doc::Pos::body(2, 0), "a"),
                                   field(doc::Pos::body(1, 0), "b"),
                                   field(doc::Pos::body(1, 0), "c"),
                                   field(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 1}, 0}, "d"),
                                   field(doc::Pos::body(0, 5), "e")};
    // The body comes before parts, and paths are compared before offsets: "e" at path 0, offset 5
    // precedes "d" at path 0/1, offset 0. "b" and "c" share a start and keep their order.
    fields::detail::sort_by_start(f);
    std::vector<std::string> order;
    for (const auto& x : f) order.push_back(x.instr);
    EXPECT_EQ(order, (std::vector<std::string>{"e", "d", "b", "c", "a", "p"}));

    std::vector<std::pair<doc::Pos, std::string>> edits{{doc::Pos::body(1, 3), "1"},
                                                        {doc::Pos::body(1, 9), "2"},
                                                        {doc::Pos::body(1, 3), "3"},
                                                        {doc::Pos::body(0, 9), "4"}};
    // Runs from the last position to the first, so replacing text at one place does not shift the
    // places still to be edited. Edits "1" and "3" share a position and keep their given order,
    // hence "2134".
    fields::detail::sort_for_unlink(edits);
    std::string texts;
    for (const auto& [at, text] : edits) texts += text;
    EXPECT_EQ(texts, "2134");
}

}  // namespace
