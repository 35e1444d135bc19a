// Moving, sizing, copying, nudging, turning and picking drawing objects: what the canvas's drags,
// arrow keys and Shift-clicks run. Each move is checked against the laid-out page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing/shape_look.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/draw/connectors.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "layout/hit/hit.hpp"
#include "zip/package.hpp"

namespace quirewell::engine::cmd::connectors::detail {
// Declared here so that the table at the end of the file can call it directly. Its parameter type
// has to match the definition, or the test program doesn't link.
std::optional<doc::Pos> body_pos(const nlohmann::json& end);
}  // namespace quirewell::engine::cmd::connectors::detail

namespace quirewell::engine {
namespace {

using nlohmann::json;
namespace obj = doc::para::obj;
using doc::para::Anchor;
using doc::para::Wrap;

// One session `s` is the state the helpers share, and its selection is the hidden argument between
// them: `load` and `select_at` set it, commands may change it, and `shown` and `placement` read
// whatever it addresses at that moment. A test that wants to look at another object therefore
// selects that one first.
class ObjectMoves : public ::testing::Test {
protected:
    // The lambda is called on the spot because the services have to be filled in before the
    // session is constructed, and a member initialiser has room for one expression only.
    Session s{doc::Document::from_text(""), [] {
                  Services svc;
                  svc.layout = page_layout_service();
                  return svc;
              }()};

    // Forty paragraphs "Line n"; a 100 × 50 picture at the start of the first, selected.
    void load(Wrap wrap = Wrap::inline_) {
        std::string text;
        for (int i = 0; i < 40; ++i) text += "Line " + std::to_string(i) + "\n";
        s.set_document(doc::Document::from_text(text));
        obj::Image picture;
        picture.w = 100;
        picture.h = 50;
        picture.float_.wrap = wrap;
        // An inline picture keeps its offsets at their defaults. The nudge test relies on this
        // when it expects the stored offsets to equal the nudge itself, 6 and -2.
        if (wrap != Wrap::inline_) {
            picture.float_.x = 30;
            picture.float_.y = 40;
        }
        ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->insert_object(0, picture, {}));
        select_at(doc::Pos::body(0, 0));
    }
    // Selects exactly one object placeholder, hence the 3. Nothing checks that an object is there:
    // `at` has to be the offset where one starts.
    void select_at(const doc::Pos& at) { s.selection = Selection{at, doc::Pos{at.story, at.path, at.off + 3}}; }
    // A refused command is recorded as a failure without ending the test, and the caller gets a
    // null value instead of a reply.
    json run(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        EXPECT_TRUE(r) << id << " " << args.dump() << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    // The counterpart of `run` for refusals. An unexpected success comes back as a text that
    // differs from the expected messages, so the comparison fails and shows what happened.
    std::string fails(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        return r ? std::string("(succeeded)") : r.error().message();
    }
    // The selected object as laid out now.
    layout::hit::ObjectHit shown() {
        // Goes from the selection to the laid-out page, so it reports where the object really ends
        // up and not the offsets stored for it. When nothing is found, an empty hit is returned so
        // that the comparisons after it fail in the ordinary way.
        const auto found = cmd::objects::object_selection(s);
        EXPECT_TRUE(found) << "no object selected";
        auto laid = s.layout();
        auto hit = found ? layout::hit::object(*laid, found->first, 0) : std::nullopt;
        EXPECT_TRUE(hit) << "the selected object is not on a page";
        return hit.value_or(layout::hit::ObjectHit{});
    }
    // The stored placement, as opposed to the place on the page that `shown` gives. An object has
    // to be selected. The reference points into the document, so call this again after a command
    // instead of keeping the result.
    const doc::para::Float& placement() {
        const auto found = cmd::objects::object_selection(s);
        EXPECT_TRUE(found);
        const doc::para::Paragraph* p = s.doc.para(found->first.story, found->first.path);
        return *p->object_at(found->first.off)->float_();
    }
};

TEST_F(ObjectMoves, BoundsFloatsAnInlinePictureWhereTheDragEndedAndUndoPutsItBack) {
    load();
    const json r = run("arrange.bounds", {{"page", 0}, {"x", 100}, {"y", 200}});
    ASSERT_TRUE(r["object"].is_object());
    const auto at = cmd::parse_pos(r["pos"]);
    ASSERT_TRUE(at);
    EXPECT_NE(at->path, doc::Path::top(0)) << "re-anchored in the paragraph under its new place";
    // Floating objects are anchored at the start of their paragraph, in front of its text.
    EXPECT_EQ(at->off, 0u);
    EXPECT_EQ(s.selection.ordered().first, *at) << "the moved object stays selected";
    const auto& f = placement();
    EXPECT_EQ(f.wrap, Wrap::square);
    EXPECT_EQ(f.hRel, Anchor::column);
    EXPECT_EQ(f.vRel, Anchor::paragraph);
    const auto hit = shown();
    EXPECT_NEAR(hit.rect.x, 100, 0.01);
    EXPECT_NEAR(hit.rect.y, 200, 0.01);
    // The anchor paragraph starts at or above the object's top.
    auto laid = s.layout();
    // Half a point of slack, as these are laid-out float coordinates.
    EXPECT_LE(hit.origin.y, 200.5f);

    ASSERT_TRUE(s.undo());
    // Reads paragraph 0 directly, so the check doesn't depend on where the undo leaves the
    // selection. One undo has to reverse the new anchor and the new wrapping together.
    EXPECT_EQ(s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->object_at(0)->float_()->wrap, Wrap::inline_);
}

TEST_F(ObjectMoves, AMoveThatReflowsTheTextStillLandsOnTheWantedPage) {
    // A tall inline picture low on the first page pushes its paragraph to the second; floating it
    // lets that paragraph's text go back to the first page, so the paragraph first chosen as the
    // anchor no longer starts on the page the object was dropped on.
    load();
    uint32_t k = 0;
    // Looks for the first paragraph starting below y = 450. A picture 400 pt high placed there
    // would reach past 850, which is more than the first page holds, so its line has to go to the
    // next page. If no paragraph qualifies, k ends at 40 and the assertion below stops the test.
    for (; k < 40; ++k)
        if (layout::hit::caret_on(*s.layout(), doc::Pos::body(k, 0), 0)->y > 450) break;
    ASSERT_LT(k, 30u) << "the first page ends further down than expected";
    obj::Image tall;
    tall.w = 150;
    tall.h = 400;
    ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(k)))->insert_object(0, tall, {}));
    // The picture was put into the document without a command, so the generation is raised by hand
    // to make the session see that its layout is out of date.
    ++s.edit_generation;
    select_at(doc::Pos::body(k, 0));
    ASSERT_EQ(shown().page, 1u) << "the picture starts the second page";
    run("arrange.bounds", {{"page", 1}, {"x", 100}, {"y", 200}});
    // This confirms that the reflow took place. If the paragraph stayed on the second page, the
    // checks below would pass without testing the case they are meant for.
    ASSERT_EQ(layout::hit::caret_on(*s.layout(), doc::Pos::body(k, 0), 0)->page, 0u) << "the text went back";
    const auto hit = shown();
    EXPECT_EQ(hit.page, 1u);
    EXPECT_NEAR(hit.rect.x, 100, 0.01);
    EXPECT_NEAR(hit.rect.y, 200, 0.01);
}

TEST_F(ObjectMoves, MovesAreClampedToKeepTheObjectOnThePage) {
    load(Wrap::square);
    // The left limit is 12 - 100 = -88: the object may hang over the edge until 12 pt of its width
    // are left. The y of 10 is within the limits and stays as given, so the two axes are clamped
    // separately.
    run("arrange.bounds", {{"x", -500}, {"y", 10}});
    EXPECT_NEAR(shown().rect.x, -88, 0.01) << "12 pt of a 100 pt object stay visible";
    EXPECT_NEAR(shown().rect.y, 10, 0.01);
    run("arrange.bounds", {{"x", 50}, {"y", -500}});
    // The same rule with the height: 12 - 50 = -38.
    EXPECT_NEAR(shown().rect.y, -38, 0.01) << "12 pt of a 50 pt high object stay visible";
    run("arrange.bounds", {{"x", 10000}, {"y", 300}});
    // On the right the strip is measured from the page edge: 612 - 12 = 600, whatever the object's
    // width.
    EXPECT_NEAR(shown().rect.x, 600, 0.01) << "612 pt page";
    EXPECT_NEAR(shown().rect.y, 300, 0.01);
}

TEST_F(ObjectMoves, SizesAndRefusals) {
    load(Wrap::square);
    const auto before = shown().rect;
    // Width alone is given, so the height keeps its 50 pt; the ratio of the sides isn't preserved
    // by this command. The 2 pt asked for are raised to the minimum.
    run("arrange.bounds", {{"width", 2}});
    const auto after = shown().rect;
    EXPECT_NEAR(after.w, 4, 0.01) << "at least 4 pt";
    EXPECT_NEAR(after.h, 50, 0.01);
    EXPECT_NEAR(after.x, before.x, 0.01) << "a size alone leaves the place";
    EXPECT_NEAR(after.y, before.y, 0.01);
    // The upper limit for a side is 4000 pt, so 9000 is cut down and not refused.
    run("arrange.bounds", {{"width", 9000}, {"height", 30}});
    EXPECT_NEAR(shown().rect.w, 4000, 0.01);

    // Wrong parameters are refused with an exact message, unlike sizes and places out of range,
    // which are clamped. Pages count from 0, and these forty lines don't reach a page 3.
    const struct {
        const char* id;
        json args;
        const char* error;
    } cases[] = {
        {"arrange.bounds", {{"x", 5}}, "bad parameters: `x` and `y` go together"},
        {"arrange.bounds", {{"page", 3}, {"x", 72}, {"y", 72}}, "bad parameters: no page 3"},
        {"arrange.copyTo", {{"x", 5}}, "bad parameters: `x` and `y` are required"},
        {"arrange.rotation", json::object(), "bad parameters: `degrees` (number) is required"},
        {"arrange.rotate", {{"direction", "up"}}, "bad parameters: unknown direction `up`"},
    };
    for (const auto& c : cases) EXPECT_EQ(fails(c.id, c.args), c.error) << c.id << " " << c.args.dump();

    // Paragraph 3 holds no object. The arguments below satisfy all three commands at once, so the
    // missing selection is what is left for them to complain about.
    s.selection = Selection::caret(doc::Pos::body(3, 2));
    for (const char* id : {"arrange.bounds", "arrange.nudge", "arrange.rotation"})
        EXPECT_NE(fails(id, {{"x", 1}, {"y", 1}, {"degrees", 1}}).find("select a"), std::string::npos) << id;
}

TEST_F(ObjectMoves, CopyToLeavesTheOriginalAndSelectsTheMovedCopy) {
    load(Wrap::square);
    const auto original = shown().rect;
    const json r = run("arrange.copyTo", {{"page", 0}, {"x", 300}, {"y", 400}});
    EXPECT_EQ(cmd::objects::all_objects(s).size(), 2u);
    const auto copy = shown().rect;
    EXPECT_NEAR(copy.x, 300, 0.01);
    EXPECT_NEAR(copy.y, 400, 0.01);
    // The position in the reply is that of the copy, which is also the new selection.
    EXPECT_EQ(cmd::parse_pos(r["pos"]), s.selection.ordered().first);
    // The original is still the first thing in paragraph 0, so it can be addressed by its old
    // position after the copy went in further down.
    select_at(doc::Pos::body(0, 0));
    EXPECT_NEAR(shown().rect.x, original.x, 0.01) << "the original stays";
    EXPECT_NEAR(shown().rect.y, original.y, 0.01);
    // Inserting the copy and moving it to the drop point count as a single step; were they two,
    // this undo would leave two objects.
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(cmd::objects::all_objects(s).size(), 1u) << "one undo step";
}

// The copy goes in as a paste does: while changes are tracked it is an insertion, and rejecting
// the changes takes it out again.
TEST_F(ObjectMoves, ACopyIsATrackedInsertionWhileChangesAreTracked) {
    load(Wrap::square);
    // Set after the picture went in, so the original is not a tracked change and has to survive
    // the rejection below.
    s.doc.settings.trackChanges = true;
    // Dropped at the top of the text, the copy stays anchored in the original's paragraph.
    const json r = run("arrange.copyTo", {{"page", 0}, {"x", 100}, {"y", 72}});
    const auto copy = cmd::parse_pos(r["pos"]);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->path, doc::Path::top(0));
    const doc::para::Paragraph* p = s.doc.para(copy->story, copy->path);
    ASSERT_TRUE(p);
    // The + 1 looks inside the copy's placeholder. At its very edge the properties could be those
    // of the neighbouring text or of the original, which sits in the same paragraph.
    EXPECT_TRUE(p->props_at(static_cast<std::size_t>(copy->off) + 1).ins) << "the copy's placeholder is inserted";
    ASSERT_EQ(cmd::objects::all_objects(s).size(), 2u);
    ASSERT_TRUE(s.run("review.rejectAll", json::object()));
    EXPECT_EQ(cmd::objects::all_objects(s).size(), 1u) << "rejecting takes the copy out";
}

TEST_F(ObjectMoves, NudgeShiftsFloatingObjectsOnlyAndTurnsAlignmentIntoOffsets) {
    load(Wrap::square);
    const auto start = shown().rect;
    run("arrange.nudge", {{"dx", 6}, {"dy", -1}});
    EXPECT_NEAR(shown().rect.x, start.x + 6, 0.01);
    EXPECT_NEAR(shown().rect.y, start.y - 1, 0.01);
    // The stored offset is what gets limited here, to 4000, so the check reads the placement and
    // not the place on the page.
    run("arrange.nudge", {{"dx", 5000}});
    EXPECT_FLOAT_EQ(placement().x, 4000);

    // An aligned object keeps its place when the alignment becomes plain offsets.
    (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->object_at_mut(0)->float_()->hAlign =
        doc::para::FloatAlign::center;
    // The alignment was set directly in the document, so the generation has to be raised before
    // `shown` can measure the centred place that the nudge is compared with.
    ++s.edit_generation;
    const auto centred = shown().rect;
    run("arrange.nudge", {{"dy", 1}});
    // The nudge was vertical, and still the horizontal alignment has to go: its effect is turned
    // into an x offset that gives the same place, which the next check confirms.
    EXPECT_FALSE(placement().hAlign);
    EXPECT_NEAR(shown().rect.x, centred.x, 0.01);
    EXPECT_NEAR(shown().rect.y, centred.y + 1, 0.01);

    // An inline picture is left to the caret keys: the command's guard refuses it, while the
    // handler itself only shifts the stored offsets, which apply once the picture floats.
    load(Wrap::inline_);
    EXPECT_NE(fails("arrange.nudge", {{"dx", 6}}).find("select a floating picture or shape first"), std::string::npos);
    // Calling the handler directly goes round the guard that has just refused the same request as
    // a command.
    const auto nudged = cmd::objects::nudge(s, {{"dx", 6}, {"dy", -2}});
    ASSERT_TRUE(nudged) << nudged.error().message();
    EXPECT_EQ(placement().wrap, Wrap::inline_);
    EXPECT_FLOAT_EQ(placement().x, 6);
    EXPECT_FLOAT_EQ(placement().y, -2);
}

TEST_F(ObjectMoves, EditingAPlacementInPlaceRenewsTheParagraphStamp) {
    load(Wrap::square);
    const doc::Pos at = doc::Pos::body(0, 0);
    const std::uint64_t before = s.doc.para(at.story, at.path)->rev;
    // Changing a float in place leaves the paragraph's text as it was, so the higher `rev` is the
    // sign that the paragraph is different. Code that compares stamps would otherwise take it for
    // unchanged.
    const auto edited = cmd::objects::edit_float(s, at, [](doc::para::Float& f) { f.y = 77; });
    ASSERT_TRUE(edited) << edited.error().message();
    EXPECT_FLOAT_EQ(edited->float_()->y, 77) << "the reply is the object after the edit";
    EXPECT_FLOAT_EQ(placement().y, 77);
    EXPECT_GT(s.doc.para(at.story, at.path)->rev, before);

    // Offset 3 is just behind the picture, where the text begins. Unlike the commands that accept
    // a caret beside an object, `edit_float` needs the exact offset of the object, and it reports
    // an error without running the edit on something else.
    const auto gone = cmd::objects::edit_float(s, doc::Pos::body(0, 3), [](doc::para::Float& f) { f.y = 1; });
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().message(), "object vanished");
}

TEST_F(ObjectMoves, RotationAndQuarterTurns) {
    load(Wrap::square);
    // Angles are stored in the range from 0 up to but not including 360: 450 - 360 = 90, -90 + 360
    // = 270, and a full turn becomes 0.
    const struct {
        float degrees;
        float stored;
    } exact[] = {{450, 90}, {-90, 270}, {360, 0}, {-0.5f, 359.5f}};
    for (const auto& c : exact) {
        run("arrange.rotation", {{"degrees", c.degrees}});
        EXPECT_FLOAT_EQ(placement().rot, c.stored) << c.degrees;
    }
    run("arrange.rotation", {{"degrees", 30}, {"flipV", true}});
    EXPECT_TRUE(placement().flipV);
    // Takes the flip back and leaves the angle at 30, which is where the table of turns starts.
    run("arrange.rotation", {{"degrees", 30}, {"flipV", false}});

    // The rows build on one another. From 30, right adds 90 and gives 120, and left takes it back
    // to 30. A horizontal flip mirrors the angle as well, 360 - 30 = 330, and the second flip,
    // under its other name, restores both angle and flag. Reordering the rows changes the expected
    // values.
    const struct {
        const char* direction;
        float angle;
        bool flip_h;
    } turns[] = {{"right", 120, false}, {"left", 30, false}, {"flipHorizontal", 330, true}, {"flipH", 30, false}};
    for (const auto& t : turns) {
        run("arrange.rotate", {{"direction", t.direction}});
        EXPECT_FLOAT_EQ(placement().rot, t.angle) << t.direction;
        EXPECT_EQ(placement().flipH, t.flip_h) << t.direction;
    }
    // Without a direction the command makes a quarter turn, and four of them add up to 360, so the
    // angle is back at 30. Width and height aren't swapped on the way.
    for (int i = 0; i < 4; ++i) run("arrange.rotate");
    EXPECT_FLOAT_EQ(placement().rot, 30);
    const auto* picture = s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->object_at(0)->as<obj::Image>();
    EXPECT_FLOAT_EQ(picture->w, 100) << "turning keeps the size";
}

TEST_F(ObjectMoves, AddingObjectsToTheSelection) {
    load(Wrap::square);
    // With the shapes in paragraphs 2 and 5 there are three objects, numbered in document order: 0
    // is the picture, 1 and 2 are the shapes. The caret is put into paragraph 1, away from all of
    // them, so that nothing is picked beforehand.
    obj::Shape shape;
    shape.w = shape.h = 20;
    for (uint32_t block : {2u, 5u})
        ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(block)))->insert_object(0, shape, {}));
    s.selection = Selection::caret(doc::Pos::body(1, 2));
    const json r = run("select.addObject", {{"objects", {0, 1, 2}}});
    ASSERT_EQ(r["selected"].size(), 3u) << r.dump();
    EXPECT_EQ(cmd::parse_pos(r["selected"][0]), doc::Pos::body(0, 0)) << "the first becomes the selection";
    // Adding one already added takes it out again; adding the selected one changes nothing.
    EXPECT_EQ(run("select.addObject", {{"pos", cmd::pos_json(doc::Pos::body(2, 0))}})["selected"].size(), 2u);
    EXPECT_EQ(run("select.addObject", {{"index", 0}})["selected"].size(), 2u);
    // There is an object 2, but the index has to be a whole number in the JSON as well: 2.0 is
    // refused, not rounded.
    EXPECT_EQ(fails("select.addObject", {{"index", 2.0}}), "bad parameters: no picture or shape there");
    EXPECT_EQ(fails("select.addObject", {{"pos", cmd::pos_json(doc::Pos::body(3, 0))}}),
              "bad parameters: no picture or shape there");
    EXPECT_EQ(fails("select.addObject"), "bad parameters: `pos`, `index` or `objects` required");
    // Another command ends the multiple pick.
    run("arrange.nudge", {{"dx", 1}});
    // What remains is the one object that is the selection proper.
    EXPECT_EQ(cmd::objects::picked_objects(s).size(), 1u);

    // This command is more lenient than `select.addObject`: a negative index becomes 0 and a
    // fraction is cut off, so 1.9 selects object 1, the shape in paragraph 2. An index past the
    // last object is still refused.
    run("select.objects", {{"index", -3}});
    EXPECT_EQ(s.selection.ordered().first, doc::Pos::body(0, 0));
    run("select.objects", {{"index", 1.9}});
    EXPECT_EQ(s.selection.ordered().first, doc::Pos::body(2, 0));
    EXPECT_EQ(fails("select.objects", {{"index", 3}}), "no such object");
}

TEST_F(ObjectMoves, ACaretBesideAnObjectAddressesIt) {
    load(Wrap::square);
    // Offset 3 is the place directly behind the picture's placeholder, so nothing is selected here
    // and the picture is found from the caret alone.
    s.selection = Selection::caret(doc::Pos::body(0, 3));
    run("arrange.rotation", {{"degrees", 45}});
    EXPECT_FLOAT_EQ(s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->object_at(0)->float_()->rot, 45);
}

// What `selected_all` finds for carets and selections around objects: paragraph 0 holds the
// picture at 0 ("￼Line 0"); paragraph 2 becomes "Li" + shape + bookmark + shape + "ne 2".
TEST_F(ObjectMoves, SelectedAllTakesTheObjectBesideACaretAndOnlyDrawingObjects) {
    load(Wrap::square);
    doc::para::Paragraph& p2 = *s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(2)).value();
    obj::Shape shape;
    shape.w = shape.h = 20;
    // Each placeholder takes three offsets, so the insertions go in from left to right at 2, 5 and
    // 8, and "ne 2" starts at 11. The positions in the table below depend on this order.
    ASSERT_TRUE(p2.insert_object(2, shape, {}));
    ASSERT_TRUE(p2.insert_object(5, obj::BookmarkStart{}, {}));
    ASSERT_TRUE(p2.insert_object(8, shape, {}));
    struct Case {
        doc::Pos anchor, focus;
        std::vector<doc::Pos> found;
        const char* what;
    };
    const auto at = doc::Pos::body;
    // A caret takes the drawing object that ends or starts at it. A range takes the objects that
    // start inside it, with its end excluded: from (2, 3) to (2, 8) the first shape starts too
    // early and the second starts right at the end, so nothing is found. For the same reason the
    // range from (0, 1) misses the picture, which starts at 0.
    const Case cases[] = {
        {at(0, 3), at(0, 3), {at(0, 0)}, "a caret after a picture"},
        {at(0, 0), at(0, 0), {at(0, 0)}, "a caret before it"},
        {at(0, 4), at(0, 4), {}, "a caret one character further"},
        {at(2, 5), at(2, 5), {at(2, 2)}, "between a shape and a bookmark: the shape before"},
        {at(2, 8), at(2, 8), {at(2, 8)}, "between a bookmark and a shape: the shape after"},
        {at(1, 2), at(1, 2), {}, "a caret in a paragraph without objects"},
        {at(0, 1), at(2, 11), {at(2, 2), at(2, 8)}, "across paragraphs, the bookmark left out"},
        {at(2, 11), at(0, 0), {at(0, 0), at(2, 2), at(2, 8)}, "backwards, in document order"},
        {at(2, 3), at(2, 8), {}, "ending where the second shape starts"},
    };
    for (const Case& c : cases) {
        s.selection = Selection{c.anchor, c.focus};
        std::vector<doc::Pos> found;
        for (const auto& [pos, object] : cmd::objects::selected_all(s)) found.push_back(pos);
        EXPECT_EQ(found, c.found) << c.what;
        // The second argument limits how many objects are returned; with 1 the result has one
        // entry, or none where the full search finds none.
        const auto first = cmd::objects::selected_all(s, 1);
        EXPECT_EQ(first.size(), std::min<std::size_t>(c.found.size(), 1)) << c.what;
    }
}

// Four text boxes A to D in paragraphs 0 to 3 (A holds text, B and C are empty, D holds spaces)
// and a plain rectangle in paragraph 4.
class TextBoxLinks : public ObjectMoves {
protected:
    // The part numbers of the boxes' texts, in the order A to D. Links are made between these
    // parts and not between the shapes that show them.
    std::vector<uint32_t> boxes;
    void boxes_and_rectangle() {
        load(Wrap::square);
        const char* texts[] = {"A's text", "", "", "  \n "};
        for (uint32_t i = 0; i < 4; ++i) {
            obj::Shape box;
            box.w = 100;
            box.h = 40;
            box.float_.wrap = Wrap::square;
            // A box's text is a document part of its own, and the shape merely refers to it by
            // number. An empty string gives an empty box; D gets two paragraphs with nothing but
            // spaces.
            box.story = s.doc.add_part(doc::PartKind::textBox, doc::Document::from_text(texts[i]).body);
            boxes.push_back(*box.story);
            // Box A goes in at offset 0 too, in front of the picture from `load`, so position 0 of
            // paragraph 0 addresses the box from here on.
            ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(i)))->insert_object(0, box, {}));
        }
        obj::Shape plain;
        plain.w = plain.h = 20;
        ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(4)))->insert_object(0, plain, {}));
    }
    json box_at(uint32_t block) { return cmd::pos_json(doc::Pos::body(block, 0)); }
    // The link lives in the body of the part: the number of the part its text flows on into, or
    // nothing at the end of a chain.
    std::optional<uint32_t> next(uint32_t box) { return s.doc.parts.at(box).body.next; }
};

TEST_F(TextBoxLinks, ChainsRefuseCyclesSecondPredecessorsAndBoxesWithText) {
    boxes_and_rectangle();
    select_at(doc::Pos::body(0, 0));
    EXPECT_EQ(run("shape.link", {{"target", box_at(1)}}), (json{{"textBox", boxes[0]}, {"next", boxes[1]}}));
    select_at(doc::Pos::body(1, 0));
    run("shape.link", {{"target", box_at(2)}});
    EXPECT_EQ(s.doc.text_box_chain(boxes[0]), (std::vector<uint32_t>{boxes[0], boxes[1], boxes[2]}));

    select_at(doc::Pos::body(2, 0));
    // A already runs through B to C, so a link from C back to A would close a circle and the text
    // would have no last box.
    EXPECT_EQ(fails("shape.link", {{"target", box_at(0)}}),
              "a text box can't link to itself or to a box its text already runs through");
    select_at(doc::Pos::body(3, 0));
    // B is already the continuation of A. With a second box linking to it, it would belong to two
    // chains.
    EXPECT_EQ(fails("shape.link", {{"target", box_at(1)}}), "another text box already links to that one");
    select_at(doc::Pos::body(1, 0));
    EXPECT_NE(fails("shape.link", {{"target", box_at(3)}}).find("already linked: break the link first"),
              std::string::npos);
    select_at(doc::Pos::body(2, 0));
    EXPECT_EQ(fails("shape.link", {{"target", box_at(4)}}), "bad parameters: the target isn't a text box");
    // A target may be given as a number instead of a position; there is no object 99.
    EXPECT_EQ(fails("shape.link", {{"target", 99}}), "bad parameters: no object there");
    EXPECT_EQ(fails("shape.link"), "bad parameters: `target`: the text box to link to");
    run("shape.link", {{"target", box_at(3)}});  // only white space in it
    EXPECT_EQ(next(boxes[2]), boxes[3]);

    // Breaking the middle link leaves A, B and C, D.
    select_at(doc::Pos::body(1, 0));
    run("shape.breakLink");
    EXPECT_EQ(s.doc.text_box_chain(boxes[0]), (std::vector<uint32_t>{boxes[0], boxes[1]}));
    EXPECT_EQ(s.doc.text_box_chain(boxes[2]), (std::vector<uint32_t>{boxes[2], boxes[3]}));
    // B is still linked from A, but it has no link onwards, and that is the one this command
    // breaks.
    EXPECT_NE(fails("shape.breakLink").find("linked to another first"), std::string::npos);
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(next(boxes[1]), boxes[2]) << "one undo step puts the link back";

    // A box with text can't be linked to; the caret inside a box's text addresses that box.
    select_at(doc::Pos::body(2, 0));
    // Takes D out of the chain. While A still runs through to D, linking D to A would be refused
    // as a circle, and the refusal for a box with text would not be reached.
    run("shape.breakLink");
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Part(boxes[3]), doc::Path::top(0), 0});
    EXPECT_EQ(fails("shape.link", {{"target", box_at(0)}}), "the text box to link to must be empty");
    EXPECT_EQ(run("shape.textDirection", {{"dir", "stacked"}})["body"]["vert"], "stacked");
    // The reply shows the stored name, "center", and not the word that was passed in. Horizontal
    // words such as `left` aren't accepted, since the anchor is vertical.
    EXPECT_EQ(run("shape.alignText", {{"anchor", "middle"}})["body"]["anchor"], "center");
    EXPECT_EQ(fails("shape.alignText", {{"anchor", "left"}}), "bad parameters: unknown text alignment `left`");
}

// Both names of stacked letters store the same direction, which the saved file names with the
// published DrawingML value.
TEST_F(TextBoxLinks, StackedTextIsSavedAsWordArtVert) {
    boxes_and_rectangle();
    select_at(doc::Pos::body(0, 0));
    EXPECT_EQ(fails("shape.textDirection", {{"dir", "sideways"}}), "bad parameters: unknown text direction `sideways`");
    EXPECT_EQ(run("shape.textDirection", {{"dir", "zuvaArtVert"}})["body"]["vert"], "stacked");
    select_at(doc::Pos::body(1, 0));
    EXPECT_EQ(run("shape.textDirection", {{"dir", "stacked"}})["body"],
              run("shape.textDirection", {{"dir", "zuvaArtVert"}})["body"]);
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto package = zip::Package::open(*bytes);
    ASSERT_TRUE(package);
    const std::string* main_part = package->get("word/document.xml");
    ASSERT_TRUE(main_part);
    const std::string& xml = *main_part;
    std::size_t count = 0;
    // Restarting one character after each match counts all of them. A and B are the two boxes that
    // were changed; C and D have to be written without this direction.
    for (std::size_t at = xml.find("vert=\"wordArtVert\""); at != std::string::npos;
         at = xml.find("vert=\"wordArtVert\"", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << "one per box";
    EXPECT_EQ(xml.find("zuvaArtVert"), std::string::npos);
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    // Looking up the same number after the round trip also expects the reader to number this part
    // as it was in the saved document.
    EXPECT_EQ(back->parts.at(boxes[0]).body.vert, doc::TextVert::stacked);
}

TEST_F(TextBoxLinks, ACopiedTextBoxTakesItsTextAlongInABoxOfItsOwn) {
    boxes_and_rectangle();
    select_at(doc::Pos::body(0, 0));
    const json r = run("arrange.copyTo", {{"x", 300}, {"y", 500}});
    const auto copy = cmd::parse_pos(r["pos"]);
    ASSERT_TRUE(copy);
    const auto* shape = s.doc.para(copy->story, copy->path)->object_at(copy->off)->as<obj::Shape>();
    ASSERT_TRUE(shape && shape->story);
    // A shared part would mean that typing in the copy changes the original too.
    EXPECT_NE(*shape->story, boxes[0]);
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Part(*shape->story), false),
              s.doc.story_text(doc::StoryRef::Part(boxes[0]), false));
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Part(boxes[0]), false).find("A's text"), 0u)
        << "the original keeps its text";
}

// Two rectangles (paragraphs 0 and 1; the picture of `load` is replaced) and a connector in
// paragraph 2, all floating.
class Connectors : public ObjectMoves {
protected:
    void shapes() {
        load(Wrap::square);
        auto shape_in = [&](uint32_t block, doc::para::ShapeKind kind, float x, float y) {
            obj::Shape sh;
            sh.kind = kind;
            sh.w = kind == doc::para::ShapeKind::rectangle ? 100 : 60;
            sh.h = kind == doc::para::ShapeKind::rectangle ? 50 : 60;
            sh.float_.wrap = Wrap::inFrontOfText;
            sh.float_.x = x;
            sh.float_.y = y;
            auto& para = **s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(block));
            if (block == 0) {
                ASSERT_TRUE(s.doc.delete_range(doc::Pos::body(0, 0), doc::Pos::body(0, 3)));
            }
            ASSERT_TRUE(para.insert_object(0, sh, {}));
        };
        shape_in(0, doc::para::ShapeKind::rectangle, 0, 0);
        shape_in(1, doc::para::ShapeKind::rectangle, 300, 100);
        shape_in(2, doc::para::ShapeKind::straightConnector, 150, 200);
        ++s.edit_generation;
    }
    // Measures an object and leaves it selected, so the connector has to be selected again before
    // the next `shape.connect`.
    layout::hit::ObjectHit at(uint32_t block) {
        select_at(doc::Pos::body(block, 0));
        return shown();
    }
    // The connector's (start, end) on the page.
    std::pair<geom::Point, geom::Point> ends() {
        // The rectangle on the page has no direction of its own; the flips tell which corner is
        // the start. Unflipped, a 60 × 60 connector at (150, 200) runs to (210, 260); with `flipH`
        // it runs from (210, 200) to (150, 260). `at(2)` has to come first, because `placement`
        // reads the selection it makes.
        const auto h = at(2);
        const auto& f = placement();
        return {{f.flipH ? h.rect.x + h.rect.w : h.rect.x, f.flipV ? h.rect.y + h.rect.h : h.rect.y},
                {f.flipH ? h.rect.x : h.rect.x + h.rect.w, f.flipV ? h.rect.y : h.rect.y + h.rect.h}};
    }
    const obj::Shape& connector() {
        return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(2))->object_at(0)->as<obj::Shape>();
    }
};

TEST_F(Connectors, EndsGlueToSitesAndFollowTheShapesTheyAreGluedTo) {
    shapes();
    // Both rectangles are measured before anything is glued, and the expected end points below are
    // worked out from these places.
    const auto a = at(0), b = at(1);
    select_at(doc::Pos::body(2, 0));
    // Glue the end to the first rectangle's right side (site 3).
    run("shape.connect", {{"end", {{"path", {0}}, {"off", 0}, {"site", 3}}}});
    ASSERT_TRUE(connector().extra.end);
    // Glue is stored as the shape's drawing id and a site number, so the rectangle has to have an
    // id by the time a connector refers to it.
    const uint32_t a_id = connector().extra.end->id;
    EXPECT_NE(a_id, 0u) << "the rectangle got a drawing id";
    EXPECT_NEAR(ends().second.x, a.rect.x + a.rect.w, 0.01);
    EXPECT_NEAR(ends().second.y, a.rect.y + a.rect.h / 2, 0.01);
    // Dragging the start 10 pt from the second rectangle's top middle glues it there.
    select_at(doc::Pos::body(2, 0));
    // The end jumps onto the site itself, so the 10 pt are gone in the check below.
    run("shape.connect", {{"start", {{"x", b.rect.x + b.rect.w / 2 + 10}, {"y", b.rect.y}}}});
    ASSERT_TRUE(connector().extra.start);
    EXPECT_EQ(connector().extra.start->site, 0u);
    EXPECT_NEAR(ends().first.x, b.rect.x + b.rect.w / 2, 0.01);
    EXPECT_NEAR(ends().first.y, b.rect.y, 0.01);

    // Moving the first rectangle takes the glued end with it.
    select_at(doc::Pos::body(0, 0));
    // The connector isn't touched by this command: its end follows because connectors are routed
    // again afterwards, and the glued end shifts by the same 40 and 30.
    run("arrange.nudge", {{"dx", 40}, {"dy", 30}});
    EXPECT_NEAR(ends().second.x, a.rect.x + a.rect.w + 40, 0.01);
    EXPECT_NEAR(ends().second.y, a.rect.y + a.rect.h / 2 + 30, 0.01);
    EXPECT_NEAR(ends().first.x, b.rect.x + b.rect.w / 2, 0.01) << "the other end stays on its shape";

    // Unglued, an end stays where it is; dragged far from every shape, it stays free there.
    select_at(doc::Pos::body(2, 0));
    // Null removes the glue and nothing else, while a point moves the end. Both ends can be
    // changed in one call.
    run("shape.connect", {{"start", nullptr}, {"end", {{"x", 500}, {"y", 600}}}});
    EXPECT_FALSE(connector().extra.start);
    EXPECT_FALSE(connector().extra.end);
    EXPECT_NEAR(ends().first.x, b.rect.x + b.rect.w / 2, 0.01);
    EXPECT_NEAR(ends().second.x, 500, 0.01);
    EXPECT_NEAR(ends().second.y, 600, 0.01);

    // A point needs at least `x`, and a shape needs an existing site. Paragraph 2 holds the
    // connector itself, which can't be glued to, and paragraph 7 has no shape.
    const struct {
        json args;
        const char* error;
    } refusals[] = {
        {{{"end", {{"y", 100}}}}, "bad parameters: `end`: a shape or a point"},
        {{{"start", 5}}, "bad parameters: `start`: a shape or a point"},
        {{{"start", {{"path", {0}}, {"off", 0}, {"site", 9}}}}, "bad parameters: `start`: no such connection site"},
        {{{"start", {{"path", {2}}, {"off", 0}}}}, "bad parameters: `start`: connectors glue to shapes and text boxes"},
        {{{"start", {{"path", {7}}, {"off", 0}}}}, "bad parameters: `start`: no shape there on this page"},
        {{{"end", {{"x", 5}, {"page", 3}}}}, "bad parameters: a connector's ends stay on its page"},
    };
    for (const auto& r : refusals) {
        select_at(doc::Pos::body(2, 0));
        EXPECT_EQ(fails("shape.connect", r.args), r.error) << r.args.dump();
    }
    select_at(doc::Pos::body(0, 0));
    // No arguments are passed, and still the message is about the selection, which is checked
    // before the parameters.
    EXPECT_EQ(fails("shape.connect"), "not available: shape.connect: select a connector first");
}

// A connector end names a body position by its path and offset, or as any position in the body.
TEST(ConnectorEnds, BodyPositionsFromTheirPathAndOffset) {
    // Seventy entries with a different value at index 65. At most 64 levels of a path are read, so
    // neither the 9 nor the ones around it may show up in the result.
    std::vector<json> many(70, json(1));
    many[65] = 9;
    // Path entries that aren't integers from 0 to 4294967295 are skipped and the rest kept: {3,
    // 1.0, 2} gives {3, 2}, and 4294967296 is dropped as one too large. If no index is left, or
    // the offset is negative, `block` decides, with offset 0 where none is usable. A usable path
    // wins over the story named beside it, but a position in another part without such a path
    // gives nothing.
    const struct {
        json end;
        std::optional<doc::Pos> pos;
    } cases[] = {
        {{{"path", {3, -1}}, {"off", 5}}, doc::Pos::body(3, 5)},
        {{{"path", {3, 1.0, 2}}, {"off", 5}}, doc::Pos{doc::StoryRef::Body(), doc::Path({3, 2}), 5}},
        {{{"path", {4294967296LL, 4294967295LL}}, {"off", 0}}, doc::Pos::body(4294967295u, 0)},
        {{{"path", {json::array(), "2", 1}}, {"off", 7}}, doc::Pos::body(1, 7)},
        {{{"path", many}, {"off", 0}},
         doc::Pos{doc::StoryRef::Body(), doc::Path(std::vector<std::uint32_t>(64, 1)), 0}},
        {{{"path", {2}}, {"off", 3}, {"story", {{"part", 4}}}}, doc::Pos::body(2, 3)},
        {{{"path", {-1}}, {"block", 6}, {"off", 2}}, doc::Pos::body(6, 2)},
        {{{"path", {2}}, {"off", -1}, {"block", 4}}, doc::Pos::body(4, 0)},
        {{{"path", {1}}, {"off", 0}, {"story", "body"}}, doc::Pos::body(1, 0)},
        {{{"path", "1"}, {"block", 2}}, doc::Pos::body(2, 0)},
        {{{"story", {{"part", 3}}}, {"path", "x"}, {"off", 0}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cmd::connectors::detail::body_pos(c.end), c.pos) << c.end.dump();
    // With no index taken, the position reader decides.
    for (const json& end : {json{{"path", json::array()}, {"off", 5}}, json{{"path", {-1}}, {"off", 5}}})
        EXPECT_EQ(cmd::connectors::detail::body_pos(end), cmd::parse_pos(end)) << end.dump();
}

// Connectors are routed again after the commands that can move shapes: the arrange, shape,
// picture and draw families and the shape insertion, and after no other insertion.
TEST(ConnectorEnds, RoutedAgainAfterTheCommandsThatMoveShapes) {
    // A family counts with its dot, so "arrange" alone doesn't match, while of the insertions
    // `insert.shape` has to match as a whole: `insert.shapes` starts the same way and is left out.
    const struct {
        const char* id;
        bool reroutes;
    } cases[] = {
        {"arrange.nudge", true}, {"shape.connect", true},   {"picture.change", true}, {"draw.lassoMove", true},
        {"insert.shape", true},  {"insert.picture", false}, {"insert.canvas", false}, {"insert.shapes", false},
        {"canvas.scale", false}, {"text.insert", false},    {"arrange", false},       {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(cmd::connectors::reroutes_after(c.id), c.reroutes) << c.id;
}

}  // namespace
}  // namespace quirewell::engine
