// Cross-references through Session::run: the targets of each kind, and REF and PAGEREF fields
// to headings, bookmarks and captions with the hidden bookmarks they need.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/cmd/references/cross_ref.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::references {
namespace {

using nlohmann::json;
namespace obj = doc::para::obj;

// Each test loads the sample document, runs the cross-reference command with the caret in a body
// paragraph, and then inspects the field placed at the caret and the bookmarks placed at the
// target. Objects take three bytes in a paragraph's text, which the offsets here count on.
class CrossRef : public ::testing::Test {
protected:
    // The layout service is supplied because the tests also ask for page numbers, which depend on
    // how the text falls onto pages.
    Session s{doc::Document::from_text(""), [] {
                  Services svc;
                  svc.layout = page_layout_service();
                  return svc;
              }()};

    // 0 "Intro" (Heading1), 1 text, 2 "Figure 21: Plan" and 3 "Figure 2: Map" (captions),
    // 4 "caption Figure 3" (style "caption"), 5 text with a bookmark "spot" round "marked words",
    // 6 "Results" (Heading2), then `filler` lines.
    void load(int filler = 0) {
        // "Figure 21" stands before "Figure 2" on purpose: a search for the start "Figure 2" meets
        // the longer number first.
        std::string text =
            "Intro\nSome text\nFigure 21: Plan\nFigure 2: Map\nFigure 3\nSee marked words here\nResults\n";
        for (int i = 0; i < filler; ++i) text += "Filler\n";
        s.set_document(doc::Document::from_text(text));
        style(0, "Heading1");
        style(2, "Caption");
        style(3, "Caption");
        style(4, "caption");
        style(6, "Heading2");
        auto& p = edit(5);
        (void)p.insert_object(16, obj::BookmarkEnd{"spot"}, {});
        (void)p.insert_object(4, obj::BookmarkStart{"spot"}, {});
        // The caret goes into "Some text", below the first heading and above the second, so that
        // one target is above it and the other below.
        s.selection = Selection::caret(doc::Pos::body(1, 4));
    }
    doc::para::Paragraph& edit(std::uint32_t b) { return **s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(b)); }
    void style(std::uint32_t b, const char* id) { edit(b).props.mut().style = id; }
    const doc::para::Paragraph& para(std::uint32_t b) const {
        return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(b));
    }
    // A failed command is recorded with its arguments and gives null, so the test goes on; tests
    // that expect a failure call the session themselves.
    json run(const json& args) {
        auto r = s.run("insert.crossReference", args);
        EXPECT_TRUE(r) << args.dump() << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    // Inserting leaves the caret right behind the new field, so the field starts three bytes
    // earlier. Needs a caret at offset 3 or more; gives null when the object there is no field.
    const obj::Field* field_before_caret() const {
        const doc::Pos& at = s.selection.focus;
        const auto* o = s.doc.para(at.story, at.path)->object_at(at.off - 3);
        return o ? o->as<obj::Field>() : nullptr;
    }
    // Names in document order, as the check on the hidden bookmarks needs.
    std::vector<std::string> bookmarks() const {
        std::vector<std::string> out;
        for (const auto& [name, at] : s.doc.bookmarks(s.doc.body)) out.push_back(name);
        return out;
    }
};

// Without a target the command lists what could be chosen and inserts nothing. A kind it does not
// know, such as "chapter", lists the headings.
TEST_F(CrossRef, ListsTheTargetsOfEachKind) {
    load();
    EXPECT_EQ(run(json::object()), json({"Intro", "Results"}));
    EXPECT_EQ(run({{"to", "chapter"}}), json({"Intro", "Results"}));
    EXPECT_EQ(run({{"to", "figure"}}), json({"Figure 21: Plan", "Figure 2: Map"})) << "'caption' is no caption";
    EXPECT_EQ(run({{"to", "table"}}), json::array());
    EXPECT_EQ(run({{"to", "bookmark"}}), json({"spot"}));
}

TEST_F(CrossRef, InsertsFieldsWithHiddenBookmarks) {
    load();
    struct Case {
        json args;
        std::string instr;
        std::string shown;
    };
    // The rows run in order on one document, and the numbers show when a hidden bookmark is
    // reused. Results keeps number 1 in all its rows. "Figure 2" matches "Figure 21: Plan" first;
    // only the colon reaches the Map caption. That caption gets two bookmarks, 3 round its whole
    // text and 4 round "Figure 2", since the two shows need different ranges. The named bookmark
    // is referred to directly and needs no hidden one.
    const Case cases[] = {
        {{{"target", "Res"}}, "REF _Ref000000001 \\h", "Results"},
        {{{"target", "Results"}, {"show", "page"}}, "PAGEREF _Ref000000001 \\h", "1"},
        {{{"to", "figure"}, {"target", "Figure 2"}, {"show", "number"}}, "REF _Ref000000002 \\h", "Figure 21"},
        {{{"to", "figure"}, {"target", "Figure 2:"}}, "REF _Ref000000003 \\h", "Figure 2: Map"},
        {{{"to", "figure"}, {"target", "Figure 2:"}, {"show", "number"}}, "REF _Ref000000004 \\h", "Figure 2"},
        {{{"to", "figure"}, {"target", "Figure 2: M"}, {"show", "number"}}, "REF _Ref000000004 \\h", "Figure 2"},
        {{{"target", "Intro"}, {"show", "aboveBelow"}}, "REF _Ref000000005 \\h", "above"},
        {{{"target", "Results"}, {"show", "aboveBelow"}}, "REF _Ref000000001 \\h", "below"},
        {{{"to", "bookmark"}, {"target", "spot"}}, "REF spot \\h", "marked words"},
        {{{"to", "bookmark"}, {"target", "spot"}, {"show", "number"}}, "REF spot \\h", "spot"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), json({{"inserted", c.shown}})) << c.args.dump();
        const obj::Field* f = field_before_caret();
        ASSERT_TRUE(f) << c.args.dump();
        EXPECT_EQ(f->instr, c.instr) << c.args.dump();
        EXPECT_EQ(f->result, c.shown) << c.args.dump();
    }
    // The hidden bookmark of the "number" show ends before the first colon.
    const auto placed = doc::para::placed_objects(para(3));
    // Two hidden bookmarks on this caption make two starts and two ends.
    ASSERT_GE(placed.size(), 4u);
    EXPECT_EQ(para(3).plain_text(), "Figure 2: Map");
    // The numbers tell the order of creation, the list the order in the document. Bookmark 4 comes
    // before 3 although both start at the caption's first letter, because the later start went in
    // front.
    EXPECT_EQ(bookmarks(), (std::vector<std::string>{"_Ref000000005", "_Ref000000002", "_Ref000000004", "_Ref000000003",
                                                     "spot", "_Ref000000001"}));
}

// An above/below reference shows the direction of its target when it is made; updating the
// fields then shows the target's text, as for every REF field.
TEST_F(CrossRef, UpdatingFieldsShowsTheTargetsText) {
    load();
    run({{"target", "Intro"}, {"show", "aboveBelow"}});
    run({{"target", "Results"}, {"show", "aboveBelow"}});
    run({{"target", "Results"}});
    // Reads the fields of paragraph 1 from left to right, which is also the order they were
    // inserted in, as the caret moves behind each new one.
    const auto results = [&] {
        std::vector<std::string> out;
        for (const auto& o : para(1).objects)
            if (const auto* f = o.as<obj::Field>()) out.push_back(f->result);
        return out;
    };
    ASSERT_EQ(results(), (std::vector<std::string>{"above", "below", "Results"}));
    // Overwriting the results makes sure that the texts found afterwards come from the update, the
    // third one included, which would otherwise look the same before and after.
    for (auto& o : edit(1).objects)
        if (auto* f = o.as<obj::Field>()) f->result = "stale";
    ASSERT_TRUE(s.run("references.updateFields", json::object()));
    EXPECT_EQ(results(), (std::vector<std::string>{"Intro", "Results", "Results"}));
}

// A caption target is found by the start of its text alone: its number without the label
// finds none.
TEST_F(CrossRef, ACaptionIsFoundByTheStartOfItsText) {
    load();
    // "21" and "Map" do occur in captions, but not at the start.
    for (const char* missing : {"2", "21", "Map"}) {
        auto r = s.run("insert.crossReference", {{"to", "figure"}, {"target", missing}});
        ASSERT_FALSE(r) << missing;
        EXPECT_EQ(r.error().message(), std::string("bad parameters: no figure `") + missing + "`");
    }
    EXPECT_EQ(run({{"to", "figure"}, {"target", "Figure 2:"}, {"show", "number"}}), json({{"inserted", "Figure 2"}}));
}

TEST_F(CrossRef, NumbersAndFailures) {
    load();
    (void)edit(1).insert_object(0, obj::BookmarkStart{"_Ref123456789"}, {});
    (void)edit(1).insert_object(3, obj::BookmarkStart{"_Ref12a"}, {});
    (void)edit(1).insert_object(6, obj::BookmarkStart{"_RefX"}, {});
    // The new number is one above the highest in use, 123456789 here. Names with anything but
    // digits after the prefix do not count and do not disturb the search.
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    run({{"target", "Intro"}});
    EXPECT_EQ(field_before_caret()->instr, "REF _Ref123456790 \\h");

    const doc::Document before = s.doc;
    // The message repeats the kind as it was given, even though an unknown kind searches the
    // headings.
    auto r = s.run("insert.crossReference", {{"to", "chapter"}, {"target", "X"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "bad parameters: no chapter `X`");
    // A selection holding the only matching heading is deleted first: then nothing matches and
    // the document is put back.
    s.selection = Selection{doc::Pos::body(6, 0), doc::Pos::body(6, 7)};
    // The heading is there when the command starts, so the failure comes only after the selected
    // text is gone. The comparison below therefore tests the way back, not just an early refusal.
    r = s.run("insert.crossReference", {{"target", "Results"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "bad parameters: no heading `Results`");
    EXPECT_EQ(s.doc, before);
}

TEST_F(CrossRef, TheCaretInsideTheTargetStaysOnItsText) {
    load();
    s.selection = Selection::caret(doc::Pos::body(6, 3));  // "Res|ults"
    // The bookmark start goes in at offset 0 and pushes the caret from 3 to 6, so it still stands
    // between "Res" and "ults" when the field is inserted.
    run({{"target", "Results"}});
    EXPECT_EQ(para(6).plain_text(), "ResResultsults") << "the field shows the heading inside it";
    const auto placed = doc::para::placed_objects(para(6));
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[1].offset, 6u) << "the field after 'Res' and the bookmark start";
    EXPECT_TRUE(placed[1].object->is<obj::Field>());
}

TEST_F(CrossRef, PageOfATargetFurtherOn) {
    load(0);
    std::string text = "Intro\n";
    for (int i = 0; i < 65; ++i) text += "Filler\n";
    text += "Far heading\n";
    s.set_document(doc::Document::from_text(text));
    style(0, "Heading1");
    // One heading and 65 filler lines come before it, which makes this block 66.
    style(66, "Heading1");
    s.selection = Selection::caret(doc::Pos::body(1, 0));
    EXPECT_EQ(run({{"target", "Far"}, {"show", "page"}}), json({{"inserted", "3"}}));
}

TEST_F(CrossRef, AHeadingAfterAPageBreakIsOnTheNextPage) {
    // The break at the start of "Results" moves its text to page 2; the hidden bookmark starts
    // after the break, so its page reference shows 2.
    load();
    // The form feed is one byte at the front of the heading's own paragraph, so the heading text
    // begins at offset 1, where the bookmark start is expected below.
    ASSERT_TRUE(edit(6).insert_text(0, "\f", {}));
    EXPECT_EQ(run({{"target", "Results"}, {"show", "page"}}), json({{"inserted", "2"}}));
    const auto placed = doc::para::placed_objects(para(6));
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed.front().offset, 1u);
    EXPECT_TRUE(placed.front().object->is<obj::BookmarkStart>());
}

}  // namespace
}  // namespace quirewell::engine::cmd::references
