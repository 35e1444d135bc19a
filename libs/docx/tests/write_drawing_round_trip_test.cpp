// Drawings written by us and read back by our reader come back as they were: pictures, shapes,
// text boxes, groups and canvases, made here and taken from real files; other programs open
// the packages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "doc/drawing/chart.hpp"
#include "doc/drawing/freeform.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/drawing/wrap.hpp"
#include "doc/edit/edit.hpp"
#include "docx/common/container.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace write_drawing_round_trip_test {
namespace {

namespace para = doc::para;
namespace obj = doc::para::obj;
using doc::Document;

// Rounding to two decimals gives the comparisons their tolerance: lengths that shift slightly when
// converted to file units and back still print alike, while a difference that changes the second
// decimal fails. 62.5 prints as 62.50.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

// An absent colour prints as "none", so it can't be mistaken for black, which prints as 000000.
// The eight bytes hold six hex digits and the terminator: 0x44, 0x72, 0xC4 gives 4472C4.
std::string rgb(const std::optional<doc::props::Rgb>& c) {
    if (!c) return "none";
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c->r, c->g, c->b);
    return buf;
}

// Turns a frame into text that two documents can be compared by. A field left out here can be lost
// in a round trip without any test that compares descriptions noticing, so a new field of Float
// needs a line here.
std::string describe_float(const para::Float& f) {
    std::string s = "wrap=" + std::to_string(static_cast<int>(f.wrap));
    // Anchors, offsets, distances and the wrap polygon are printed just for floating frames.
    // Whatever an inline frame holds in these fields is ignored, so it may come back different.
    if (f.wrap != para::Wrap::inline_) {
        s += " wt=" + std::to_string(static_cast<int>(f.wrapText)) + " h=" + std::to_string(static_cast<int>(f.hRel)) +
             " v=" + std::to_string(static_cast<int>(f.vRel));
        // An alignment takes the place of the offset on its axis: with hAlign set, x is not
        // printed and may change. The vertical axis works the same way with vAlign and y.
        s += f.hAlign ? " ha=" + std::to_string(static_cast<int>(*f.hAlign)) : " x=" + num(f.x);
        s += f.vAlign ? " va=" + std::to_string(static_cast<int>(*f.vAlign)) : " y=" + num(f.y);
        s += " dist=" + num(f.dist) + "/" + num(f.distTop) + "/" + num(f.distBottom);
        if (f.wrapPolygon) {
            // The edited flag and the points are printed as integers, without the rounding num
            // applies, so a polygon has to come back exactly and in the same point order.
            s += " poly=" + std::to_string(f.wrapPolygon->get().edited);
            for (const auto& p : f.wrapPolygon->get().points)
                s += " " + std::to_string(p[0]) + "," + std::to_string(p[1]);
        }
    }
    s += " rot=" + num(f.rot) + " flip=" + std::to_string(f.flipH) + std::to_string(f.flipV);
    s += " alt=[" + f.alt.text + "|" + f.alt.title + "|" + std::to_string(f.alt.decorative) + "]";
    s += " hidden=" + std::to_string(f.hidden);
    return s;
}

// Describes an object as one line of text. The call operator and story call each other, so a
// picture inside a text box inside a group is described at its own depth within the outer line. It
// keeps a reference to the document, which must outlive it, and looks up media and stories there.
struct Describer {
    const Document& d;

    std::string story(std::uint32_t id) const {
        auto it = d.parts.find(id);
        // A shape whose story id has no part still gets a description, so a text box that lost its
        // text shows up as a readable mismatch and not as a crash.
        if (it == d.parts.end()) return "<missing>";
        std::string s;
        for (const auto& b : it->second.blocks)
            doc::edit::each_para(*b, [&](const para::Paragraph& p) {
                // The slash marks the end of each paragraph, so text that was split or joined
                // differently on the way doesn't compare equal.
                s += p.text + "/";
                for (const auto& o : p.objects) s += "{" + (*this)(o) + "}";
            });
        // The body's link to the next box is not printed. LinkedTextBoxesStayLinked checks it
        // instead, because part ids may differ between the two documents.
        const doc::TextBody& body = it->second.body;
        s += " vert=" + std::to_string(static_cast<int>(body.vert)) +
             " anchor=" + std::to_string(static_cast<int>(body.anchor)) + " fit=" + std::to_string(body.autoFit) +
             " nowrap=" + std::to_string(body.noWrap);
        if (body.inset)
            for (auto v : *body.inset) s += " " + std::to_string(v);
        return s;
    }

    std::string operator()(const para::InlineObject& o) const {
        if (const auto* im = o.as<obj::Image>()) {
            auto bytes = d.media.find(im->media);
            // The picture is compared by its byte count, not by its media key, since the reader is
            // free to give the file another key. A key that is missing from the media map prints
            // as 0 bytes, which no real picture does.
            std::string s = "image bytes=" + std::to_string(bytes == d.media.end() ? 0 : bytes->second->size());
            s += " size=" + num(im->w) + "x" + num(im->h) + " alt=" + im->alt;
            s += " crop=" + num(im->crop[0]) + "," + num(im->crop[1]) + "," + num(im->crop[2]) + "," + num(im->crop[3]);
            return s + " " + describe_float(im->float_);
        }
        if (const auto* sh = o.as<obj::Shape>()) {
            std::string s = "shape kind=" + std::to_string(static_cast<int>(sh->kind)) + " size=" + num(sh->w) + "x" +
                            num(sh->h) + " fill=" + rgb(sh->fill) + " stroke=" + rgb(sh->stroke) + "/" +
                            num(sh->stroke_width);
            // Prints 1 when the effects differ from the default in any way. Of their details just
            // the shadow's distance and angle are spelled out below, so a change in blur or glow
            // alone would leave the text as it was.
            s += " effects=" + std::to_string(sh->effects == doc::effects::ShapeEffects{} ? 0 : 1);
            if (sh->effects.shadow)
                s += " shadow=" + num(sh->effects.shadow->distance) + "@" + num(sh->effects.shadow->angle);
            if (sh->extra.warp) s += " warp=" + sh->extra.warp->preset;
            if (sh->extra.corner) s += " corner=" + std::to_string(*sh->extra.corner);
            s += " arrows=" + std::to_string(sh->extra.arrowStart) + std::to_string(sh->extra.arrowEnd);
            // Connector ends are compared by site number alone; which shape they are attached to
            // is not part of the text.
            if (sh->extra.start) s += " start=" + std::to_string(sh->extra.start->site);
            if (sh->extra.end) s += " end=" + std::to_string(sh->extra.end->site);
            if (sh->freeform) s += " paths=" + std::to_string(sh->freeform->get().paths.size());
            if (sh->gradient) {
                const auto& g = sh->gradient->get();
                // An absent angle prints as "@none" and so stays distinct from an angle of zero,
                // "@0.00". The rounded gradient box made below begins "@135.00 scaled".
                s += " gradient=" + std::to_string(static_cast<int>(g.path)) +
                     (g.angle ? "@" + num(*g.angle) : std::string("@none")) + (g.scaled ? " scaled" : "") +
                     (g.rotWithShape ? " turns" : "") + " focus=" + num(g.focus[0]) + "," + num(g.focus[1]) + "," +
                     num(g.focus[2]) + "," + num(g.focus[3]);
                if (g.tile)
                    s += " tile=" + num((*g.tile)[0]) + "," + num((*g.tile)[1]) + "," + num((*g.tile)[2]) + "," +
                         num((*g.tile)[3]);
                // Stops are printed in stored order, so reordering them counts as a difference.
                // The star's middle stop prints as 62.50:102030/0.25.
                for (const auto& stop : g.stops)
                    s += " " + num(stop.pos) + ":" + rgb(stop.color) + "/" + num(stop.alpha);
            }
            // A shape without a story prints nothing here, while one with an empty story still
            // prints its brackets and body settings, so the two can't be confused.
            if (sh->story) s += " story=[" + story(*sh->story) + "]";
            return s + " " + describe_float(sh->float_);
        }
        if (const auto* g = o.as<obj::Group>()) {
            std::string s = std::string(g->canvas ? "canvas" : "group") + " size=" + num(g->w) + "x" + num(g->h) +
                            " child=" + num(g->ch_w) + "x" + num(g->ch_h);
            if (g->canvas) s += " bg=" + rgb(g->canvas->fill) + " line=" + rgb(g->canvas->stroke);
            s += " " + describe_float(g->float_) + " {";
            // Members are described through the same operator, at their position in the group's
            // own child space. Their order matters, since it is kept in the text.
            for (const auto& c : g->children) s += " @" + num(c.x) + "," + num(c.y) + " " + (*this)(c.obj) + ";";
            return s + " }";
        }
        if (const auto* gr = o.as<obj::Graphic>())
            return "graphic kind=" + std::to_string(static_cast<int>(gr->graphic->kind)) + " size=" + num(gr->w) + "x" +
                   num(gr->h) + " alt=" + gr->alt + " " + describe_float(gr->float_);
        // Any other kind of inline object gives an empty text. Within a story it still leaves an
        // empty pair of braces, so its place among the paragraph's objects is compared.
        return {};
    }
};

// Every drawing of the main story, tables and text boxes included, in document order.
std::vector<std::string> drawings_of(const Document& d, bool graphics = true) {
    // A group, or a text box with pictures in it, adds one entry here: what it contains is folded
    // into its own text.
    std::vector<std::string> out;
    Describer describe{d};
    for (const auto& block : d.body)
        doc::edit::each_para(*block, [&](const para::Paragraph& p) {
            for (const auto& o : p.objects) {
                // With graphics off, charts, diagrams and ink standing directly in a paragraph are
                // skipped. One held inside a group would still appear in the group's text.
                if (!graphics && o.is<obj::Graphic>()) continue;
                if (o.is<obj::Image>() || o.is<obj::Shape>() || o.is<obj::Group>() || o.is<obj::Graphic>())
                    out.push_back(describe(o));
            }
        });
    return out;
}

// Writes a document to package bytes and reads it again. On failure it records the error and
// returns a new Document, so callers go on to their own assertions; a function that returns a
// value can't use the ASSERT macros.
Document read_back(const Document& d, std::string* bytes_out = nullptr) {
    auto bytes = write::write_as(d, Flavor::Document);
    EXPECT_TRUE(bytes.has_value());
    if (!bytes) return Document();
    // Stored before reading, so a caller can still look at the written package when the reader
    // rejects it.
    if (bytes_out) *bytes_out = *bytes;
    auto back = read::read(*bytes);
    // The message is built only when the check fails, so error() is not called on a successful
    // result.
    EXPECT_TRUE(back.has_value()) << back.error().message();
    return back ? std::move(*back) : Document();
}

// Builds a paragraph with the objects placed after the text, in the order given. Text, objects and
// runs have to stay in step: one placeholder character and one run for each object.
para::Paragraph round_trip_para(const std::vector<para::InlineObject>& objects, std::string_view text = "") {
    para::Paragraph p = para::Paragraph::with_text(text, {});
    for (const auto& o : objects) {
        // This is U+FFFC, the object replacement character. It takes three bytes in UTF-8, which
        // is the length given to its run below. After "Inline: ", eight bytes long, the picture's
        // run covers bytes 8 to 10.
        p.text += "\xEF\xBF\xBC";
        p.objects.push_back(o);
        p.runs.push_back({3, {}});
    }
    return p;
}

// A small real PNG: 1 × 1 pixel.
std::vector<std::uint8_t> tiny_png() {
    return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
            0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
            0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
            0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}

// A document with one drawing of every kind the writer builds.
Document drawings_document() {
    Document d;
    // Cleared so that the paragraphs pushed at the end are the whole body and the drawing count in
    // the tests is exact.
    d.body.clear();
    std::string png = d.add_media(tiny_png(), "png");

    obj::Image inline_pic;
    inline_pic.media = png;
    inline_pic.w = 72;
    inline_pic.h = 36;
    inline_pic.alt = "A tiny picture";
    // Four different values, so that sides swapped by the writer or the reader would show. They
    // print as 0.10,0.00,0.25,0.05.
    inline_pic.crop = {0.1f, 0, 0.25f, 0.05f};

    obj::Image floating = inline_pic;
    floating.alt = "Floating";
    floating.crop = {0, 0, 0, 0};
    para::Float& f = floating.float_;
    f.wrap = para::Wrap::square;
    f.wrapText = para::WrapText::left;
    f.hRel = para::Anchor::page;
    f.vRel = para::Anchor::paragraph;
    // One axis is placed by offset and the other by alignment, so this single picture covers both
    // ways of positioning a frame.
    f.x = 100;
    f.vAlign = para::FloatAlign::center;
    f.dist = 9;
    f.distTop = 3;
    f.distBottom = 4;
    f.rot = 30;
    f.flipH = true;
    f.alt.title = "Title";

    obj::Shape rect;
    rect.kind = para::ShapeKind::roundedRectangle;
    rect.w = 120;
    rect.h = 60;
    // The gradient's first stop has this same colour. Both the fill and the stops are in the
    // description, so both have to survive although they overlap.
    rect.fill = doc::props::Rgb{0x44, 0x72, 0xC4};
    rect.stroke = doc::props::Rgb{0x20, 0x30, 0x40};
    rect.stroke_width = 1.5f;
    rect.extra.corner = 25000;
    doc::fill::Gradient linear;
    linear.stops = {{0, {0x44, 0x72, 0xC4}, 1}, {100, {0xFF, 0xFF, 0xFF}, 1}};
    linear.angle = 135;
    linear.scaled = true;
    rect.gradient = base::Shared<doc::fill::Gradient>(linear);
    rect.float_.wrap = para::Wrap::tight;
    rect.float_.hRel = para::Anchor::margin;
    rect.float_.vRel = para::Anchor::margin;
    rect.float_.x = 10;
    rect.float_.y = 20;
    rect.float_.wrapPolygon = base::Shared<doc::wrap::WrapPolygon>(
        doc::wrap::WrapPolygon{true, {{0, 0}, {21600, 0}, {21600, 21600}, {0, 21600}}});
    rect.float_.alt.text = "A rounded box";

    obj::Shape arrow;
    arrow.kind = para::ShapeKind::straightConnector;
    arrow.w = 50;
    // A horizontal line has no height, so this also checks that a zero extent is kept. Its float
    // is left at the default, which makes it one of the four inline frames counted later.
    arrow.h = 0;
    arrow.stroke = doc::props::Rgb{0, 0, 0};
    arrow.stroke_width = 2;
    arrow.extra.arrowEnd = true;

    obj::Shape star;
    star.kind = para::ShapeKind::star;
    star.w = 40;
    star.h = 40;
    star.fill = doc::props::Rgb{0xFF, 0xC0, 0};
    star.effects.shadow = doc::effects::Shadow{{0, 0, 0}, 60, 4, 3, 45, false};
    doc::fill::Gradient radial;
    // The middle stop has a fractional position and partial opacity, which the two-stop gradient
    // above doesn't try.
    radial.stops = {{0, {0xFF, 0xC0, 0}, 1}, {62.5f, {0x10, 0x20, 0x30}, 0.25f}, {100, {0, 0, 0xFF}, 1}};
    radial.path = doc::fill::GradientPath::circle;
    radial.focus = {20, 30, 80, 70};
    // Set against the box's gradient: a path in place of an angle, not turning with the shape, and
    // a tile with negative sides. Together the two reach both branches of the gradient text.
    radial.rotWithShape = false;
    radial.tile = std::array<float, 4>{-100, -100, 0, 12.5f};
    star.gradient = base::Shared<doc::fill::Gradient>(radial);
    star.float_.wrap = para::Wrap::inFrontOfText;
    star.float_.hRel = para::Anchor::column;
    star.float_.vRel = para::Anchor::paragraph;

    doc::TextBody body;
    body.vert = doc::TextVert::vert270;
    body.anchor = doc::props::VAlign::center;
    body.inset = std::array<std::uint32_t, 4>{12700, 25400, 38100, 0};
    body.noWrap = true;
    // The part has to exist before its body can be set, and the id returned here is what ties the
    // shape to its text.
    std::uint32_t story =
        d.add_part(doc::PartKind::textBox, {doc::para_block(para::Paragraph::with_text("Inside the box", {}))});
    d.parts[story].body = body;
    obj::Shape box;
    box.kind = para::ShapeKind::textBox;
    box.w = 150;
    box.h = 80;
    box.stroke = doc::props::Rgb{0, 0, 0};
    box.stroke_width = 0.75f;
    box.fill = doc::props::Rgb{0xFF, 0xFF, 0xFF};
    box.story = story;
    box.float_.wrap = para::Wrap::topAndBottom;
    box.float_.hRel = para::Anchor::column;
    box.float_.vRel = para::Anchor::paragraph;
    box.float_.hAlign = para::FloatAlign::center;
    box.float_.y = 12;

    // Two linked boxes: the text flows from the first into the second.
    std::uint32_t second = d.add_part(doc::PartKind::textBox, {doc::para_block(para::Paragraph::with_text("", {}))});
    std::uint32_t first =
        d.add_part(doc::PartKind::textBox, {doc::para_block(para::Paragraph::with_text("Flowing text", {}))});
    d.parts[first].body.next = second;
    obj::Shape b1 = box;
    b1.story = first;
    // The copy inherits the centred alignment from box. It has to be cleared, or x would have no
    // effect and the two linked boxes would be described alike wherever they stand.
    b1.float_.hAlign.reset();
    b1.float_.x = 0;
    obj::Shape b2 = b1;
    b2.story = second;
    b2.float_.x = 200;

    obj::Group group;
    group.w = 200;
    group.h = 100;
    // The child space is as large as the group itself, so members are not scaled: the picture at
    // 100,50 sits exactly in the middle of the 200 by 100 frame.
    group.ch_w = 200;
    group.ch_h = 100;
    obj::Shape member = star;
    // A member is placed by the coordinates given with it in children, so the star's own floating
    // position is dropped, along with its shadow.
    member.float_ = {};
    member.effects = {};
    obj::Image member_pic = inline_pic;
    member_pic.crop = {0, 0, 0, 0};
    member_pic.alt = "";
    group.children.push_back({0, 0, member});
    group.children.push_back({100, 50, member_pic});

    // Copied before the group is turned. Taken afterwards, the canvas would also carry the group's
    // horizontal flip, and the two cases would no longer be separate.
    obj::Group canvas = group;
    canvas.canvas = para::CanvasStyle{doc::props::Rgb{0xEE, 0xEE, 0xEE}, std::nullopt, 0};
    // Turned and mirrored: a group keeps them in its transform, a canvas in its extension.
    group.float_.rot = 90;
    group.float_.flipH = true;
    canvas.float_.rot = 45;
    canvas.float_.flipV = true;

    // Five paragraphs with 1, 4, 3, 1 and 1 drawings, ten in all. EveryKindComesBack asserts that
    // total and OtherProgramsOpenTheDrawings the four inline ones, so adding a drawing here means
    // updating those numbers.
    d.body.push_back(doc::para_block(round_trip_para({inline_pic}, "Inline: ")));
    d.body.push_back(doc::para_block(round_trip_para({floating, rect, arrow, star})));
    d.body.push_back(doc::para_block(round_trip_para({box, b1, b2})));
    d.body.push_back(doc::para_block(round_trip_para({group})));
    d.body.push_back(doc::para_block(round_trip_para({canvas})));
    return d;
}

TEST(WriteDrawingRoundTrip, EveryKindComesBack) {
    Document d = drawings_document();
    std::vector<std::string> before = drawings_of(d);
    // Checked before the round trip, so that a Describer or walk that misses drawings can't make
    // the test pass by comparing too little. The sizes are asserted before the loop because it
    // indexes both lists.
    ASSERT_EQ(before.size(), 10u);
    Document back = read_back(d);
    std::vector<std::string> after = drawings_of(back);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "drawing " << i;
}

TEST(WriteDrawingRoundTrip, LinkedTextBoxesStayLinked) {
    Document back = read_back(drawings_document());
    auto chains = back.text_box_chains();
    // There are three text boxes, but the one that stands alone forms no chain, so just the linked
    // pair is expected.
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(chains[0].size(), 2u);
    // The head of the chain must still hold its single paragraph: reading the linked boxes may
    // neither split the flowing text nor add the second box's empty paragraph to it.
    EXPECT_EQ(back.parts[chains[0][0]].blocks.size(), 1u);
}

TEST(WriteDrawingRoundTrip, WrittenTwiceGivesTheSameBytes) {
    Document d = drawings_document();
    // Parts are compared before they are zipped, so a difference points at the content and not at
    // the container.
    auto a = write::write_parts(d, Flavor::Document);
    auto b = write::write_parts(d, Flavor::Document);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    // And a document read back writes what it was written from, part for part.
    Document back = read_back(d);
    auto c = write::write_parts(back, Flavor::Document);
    ASSERT_TRUE(c);
    // Keyed by name, so the main part is found wherever the writer put it in its list.
    std::map<std::string, std::string> first, again;
    for (auto& [n, x] : *a) first[n] = x;
    for (auto& [n, x] : *c) again[n] = x;
    const std::string& x = first["word/document.xml"];
    const std::string& y = again["word/document.xml"];
    // The four-iterator form stops at the end of the shorter text, so texts of different length
    // are fine. The message shows 400 characters from 200 before the difference: for one at 1000
    // it starts at 800, for one at 50 it starts at 0.
    auto at = std::mismatch(x.begin(), x.end(), y.begin(), y.end()).first - x.begin();
    EXPECT_TRUE(x == y) << "first difference at " << at << ": " << x.substr(at > 200 ? at - 200 : 0, 400);
}

// Checks a written package with other programs: every XML part is well-formed to xmllint, the
// ZIP container tests clean, and python-docx opens it and counts the inline pictures.
void check_with_peers(const std::string& bytes, const std::string& what, std::optional<std::size_t> inline_shapes) {
    std::string path = temp_file(bytes, ".docx");
    if (tool_present(have_program("unzip"), "unzip")) {
        auto [rc, out] = run("unzip -t -q '" + path + "'");
        EXPECT_EQ(rc, 0) << what << ": " << out;
    }
    if (tool_present(have_program("xmllint"), "xmllint")) {
        auto opened = Package::open(bytes);
        // Within a helper this leaves just the helper: the calling test carries on with the
        // failure recorded.
        ASSERT_TRUE(opened.has_value()) << what;
        for (const auto& [name, data] : opened->parts) {
            if (is_xml_entry(name)) {
                EXPECT_EQ(xmllint_complaint(data), "") << what << " " << name;
            }
        }
    }
    if (inline_shapes && tool_present(python_has("docx"), "python3-docx")) {
        auto [rc, out] =
            run("/usr/bin/python3 -c 'import docx,sys; print(len(docx.Document(sys.argv[1]).inline_shapes))' '" + path +
                "'");
        EXPECT_EQ(rc, 0) << what << ": " << out;
        // Python's print ends with a newline, so the expected text has one too. The whole output
        // is compared, so anything else captured with the number also fails.
        EXPECT_EQ(out, std::to_string(*inline_shapes) + "\n") << what;
    }
}

TEST(WriteDrawingRoundTrip, OtherProgramsOpenTheDrawings) {
    std::string bytes;
    read_back(drawings_document(), &bytes);
    check_with_peers(bytes, "drawings", 4);  // the inline picture, connector, group and canvas
}

// The inline frames python-docx lists: those of a drawing straight in a paragraph's run (not the
// fallback drawing of an embedded object).
std::size_t inline_frames(const El& el, std::string_view parent = {}, std::string_view grand = {},
                          std::string_view great = {}) {
    std::size_t n = el.name == "wp:inline" && parent == "w:drawing" && grand == "w:r" && great == "w:p";
    for (const El* c : el.els()) n += inline_frames(*c, el.name, parent, grand);
    return n;
}

// Real files: read, write, read back; the drawing objects come back the same.
struct CorpusCase {
    const char* file;
    // Charts and diagrams are left out of this number, since the test asks for drawings without
    // graphics. That is why SmartArt.docx and test_charts.docx are listed with 0.
    std::size_t drawings;  // drawings the reader finds in the main story
};

class DrawingCorpus : public ::testing::TestWithParam<CorpusCase> {};

// The switches of every floating frame in a part ("locked", "layoutInCell", "allowOverlap", each
// "1" or "0", an absent one as the reader takes it), joined, each combination once.
void anchor_switches(const xml::El& el, std::set<std::string>& out) {
    for (const xml::El* c : el.els()) {
        if (c->name == "wp:anchor") {
            std::string s;
            // The order here fixes the digits: locked, layoutInCell, allowOverlap. An anchor with
            // none of the three gives 011, and one with just locked="1" gives 111.
            for (auto [name, absent] : {std::pair{"locked", '0'}, {"layoutInCell", '1'}, {"allowOverlap", '1'}}) {
                auto v = c->attr(name);
                s += !v ? absent : *v == "0" || *v == "false" || *v == "off" ? '0' : '1';
            }
            out.insert(s);
        }
        anchor_switches(*c, out);
    }
}

TEST_P(DrawingCorpus, DrawingsSurviveASave) {
    const CorpusCase& c = GetParam();
    std::string original = read_fixture(std::string("docx/") + c.file);
    auto doc = read::read(original);
    ASSERT_TRUE(doc.has_value()) << c.file;
    // Graphic frames need the chart and diagram part writers, which are not built yet.
    std::vector<std::string> before = drawings_of(*doc, false);
    // This checks the reader against a fixed count, so drawings it stopped finding would fail here
    // and not vanish from both sides of the comparison.
    EXPECT_EQ(before.size(), c.drawings) << c.file;
    std::string bytes;
    Document back = read_back(*doc, &bytes);
    std::vector<std::string> after = drawings_of(back, false);
    ASSERT_EQ(after.size(), before.size()) << c.file;
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << c.file << " drawing " << i;

    // python-docx lists every inline DrawingML frame. A file whose drawings are all DrawingML
    // and none a chart or diagram (those are left out on saving) keeps its count; where VML
    // drawings are written as DrawingML, the count is that of the inline frames we wrote.
    std::optional<std::size_t> inline_count;
    auto opened = Package::open(bytes);
    ASSERT_TRUE(opened.has_value());
    auto main = parse_ns(opened->parts["word/document.xml"]);
    ASSERT_TRUE(main.has_value());
    // The number expected of python-docx comes from the written package, so check_with_peers
    // compares two independent counts of the same file.
    std::size_t written = inline_frames(*main);
    inline_count = written;
    auto source = Package::open(original);
    ASSERT_TRUE(source.has_value());
    const std::string& old_main = source->parts["word/document.xml"];
    // A plain file passes three tests: asking for graphics finds no more drawings, and the main
    // part's text has neither a w:pict element nor a v: tag. Then nothing is converted or dropped,
    // and the count python-docx gives for the source must equal the count written.
    bool plain = drawings_of(*doc).size() == before.size() && old_main.find("<w:pict") == std::string::npos &&
                 old_main.find("<v:") == std::string::npos;
    if (plain && tool_present(python_has("docx"), "python3-docx")) {
        std::string path = temp_file(original, ".docx");
        auto [rc, out] =
            run("/usr/bin/python3 -c 'import docx,sys; print(len(docx.Document(sys.argv[1]).inline_shapes))' '" + path +
                "'");
        ASSERT_EQ(rc, 0) << out;
        EXPECT_EQ(std::stoul(out), written) << c.file;
    }
    check_with_peers(bytes, c.file, inline_count);

    // A frame's own switches, in every story, are those it was read with where its shape's markup
    // is kept, else the writer's (not locked, laid out in its cell, overlap allowed): no frame is
    // written with switches of its own making.
    auto switches = [](const Package& pkg) {
        std::set<std::string> out;
        // Headers, footers and notes lie under word/ too, so their frames are included.
        // Relationship files end in .rels and are passed over, as is a part that doesn't parse.
        for (const auto& [name, data] : pkg.parts)
            if (name.starts_with("word/") && name.ends_with(".xml"))
                if (auto tree = parse_ns(data)) anchor_switches(*tree, out);
        return out;
    };
    std::set<std::string> allowed = switches(*source);
    // The writer's own combination is allowed for any file. If a source has just 111, the written
    // package may hold 111 and 011, but a frame with 010 fails. The sets don't tell which frame a
    // combination belongs to.
    allowed.insert("011");
    for (const std::string& s : switches(*opened)) EXPECT_TRUE(allowed.count(s)) << c.file << " " << s;
}

INSTANTIATE_TEST_SUITE_P(Docx, DrawingCorpus,
                         ::testing::Values(CorpusCase{"VariousPictures.docx", 5}, CorpusCase{"drawing.docx", 21},
                                           CorpusCase{"test_text_box.docx", 1}, CorpusCase{"bug65649.docx", 4},
                                           CorpusCase{"test_various.docx", 1}, CorpusCase{"Headers.docx", 1},
                                           CorpusCase{"test_2006ml.docx", 13}, CorpusCase{"Strict01.docx", 16},
                                           CorpusCase{"bib-chernigovka_17459.docx", 1}, CorpusCase{"SmartArt.docx", 0},
                                           CorpusCase{"test_charts.docx", 0}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, and they must be unique. The last five characters,
                             // ".docx", are cut, so bib-chernigovka_17459.docx becomes
                             // bib_chernigovka_17459. The cast matters because isalnum is
                             // undefined for negative values.
                             std::string n = info.param.file;
                             n = n.substr(0, n.size() - 5);
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Ink kept as read: its part is carried into the new package and its transform follows the
// object's current size.
TEST(WriteDrawingRoundTrip, InkComesBackWithItsPartAtItsNewSize) {
    Pkg pkg;
    pkg.body =
        R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="1270000" cy="635000"/><wp:docPr id="1" name="Ink 1"/>)"
        R"(<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingInk">)"
        R"(<w14:contentPart r:id="rInk" bwMode="auto"><w14:nvContentPartPr><w14:cNvContentPartPr/></w14:nvContentPartPr>)"
        R"(<w14:xfrm><a:off x="0" y="0"/><a:ext cx="1270000" cy="635000"/></w14:xfrm></w14:contentPart>)"
        R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
    pkg.rels = {{"rInk", "customXml", "../customXml/item1.xml"}};
    pkg.parts = {
        {"customXml/item1.xml",
         R"(<inkml:ink xmlns:inkml="http://www.w3.org/2003/InkML"><inkml:trace>0 0, 10 10</inkml:trace></inkml:ink>)"}};
    Package p = pkg.build();
    // Replaces the content types after the package is built, so that the ink part is declared as
    // InkML and not as general XML.
    p.parts["[Content_Types].xml"] =
        R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Override PartName="/customXml/item1.xml" ContentType="application/inkml+xml"/></Types>)";
    auto d = read::read_opened(p);
    ASSERT_TRUE(d.has_value());
    auto* para = d->body.at(0).make_mut().para();
    ASSERT_NE(para, nullptr);
    ASSERT_EQ(para->objects.size(), 1u);
    auto* ink = para->objects[0].as<obj::Graphic>();
    ASSERT_NE(ink, nullptr);
    ASSERT_EQ(ink->graphic->kind, doc::graphic::GraphicKind::ink);
    // There are 12700 EMU to a point, so the source frame is 100 by 50 points. A width of 200
    // gives 2540000, while the height stays at 635000.
    ink->w = 200;  // made twice as wide

    auto entries = write::write_parts(*d, Flavor::Document);
    ASSERT_TRUE(entries.has_value());
    std::string main, ink_part;
    for (const auto& [name, bytes] : *entries) {
        if (name == "word/document.xml") main = bytes;
        // The part is found by its content, since the writer may store it under another name than
        // the one it was read from.
        if (bytes.find("inkml:trace") != std::string::npos) ink_part = name;
    }
    EXPECT_FALSE(ink_part.empty());
    // The size stands in two places, the ink's own transform and the frame's extent. Both must
    // follow the new width, or the markup kept from the source would contradict its frame.
    EXPECT_NE(main.find(R"(<a:ext cx="2540000" cy="635000"/>)"), std::string::npos) << main;
    EXPECT_NE(main.find(R"(<wp:extent cx="2540000" cy="635000"/>)"), std::string::npos) << main;

    Document back = read_back(*d);
    auto after = drawings_of(back);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], drawings_of(*d)[0]);
}

// Editable SmartArt diagrams are written as five new parts generated from their descriptions
// and read back as the same diagrams.
TEST(WriteDrawingRoundTrip, SmartArtDiagramsComeBackFromTheirDescriptions) {
    std::optional<Document> doc{Document()};
    doc->body.clear();
    doc::smart_art::SmartArtSpec art;
    // The number is the item's level: "Detail" stands beneath "First", so nesting as well as order
    // is put to the test.
    art.items = {{"First", 0}, {"Detail", 1}, {"Second", 0}};
    doc::graphic::Graphic g;
    g.kind = doc::graphic::GraphicKind::diagram;
    g.w = 300;
    g.h = 150;
    g.smartArt = base::Shared<doc::smart_art::SmartArtSpec>(art);
    obj::Graphic frame;
    frame.w = 300;
    frame.h = 150;
    frame.alt = "Plan";
    frame.graphic = base::Shared<doc::graphic::Graphic>(g);
    // The same frame twice, with both copies holding one shared Graphic. The writer still has to
    // give each its own set of parts, which the count below confirms: two diagrams make ten.
    doc->body.push_back(doc::para_block(round_trip_para({frame, frame})));
    auto diagrams = [](const Document& d) {
        std::vector<std::pair<std::string, doc::smart_art::SmartArtSpec>> out;
        Describer describe{d};
        for (const auto& block : d.body)
            doc::edit::each_para(*block, [&](const para::Paragraph& p) {
                for (const auto& o : p.objects)
                    if (const auto* g = o.as<obj::Graphic>(); g && g->graphic->smartArt)
                        out.emplace_back(describe(o), **g->graphic->smartArt);
            });
        return out;
    };
    auto before = diagrams(*doc);
    ASSERT_FALSE(before.empty());
    std::string bytes;
    Document back = read_back(*doc, &bytes);
    auto after = diagrams(back);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first) << i;
        EXPECT_TRUE(after[i].second == before[i].second) << i;
    }
    auto opened = Package::open(bytes);
    ASSERT_TRUE(opened.has_value());
    std::size_t parts = 0;
    for (const auto& [name, data] : opened->parts)
        if (name.starts_with("word/diagrams/") && !name.starts_with("word/diagrams/_rels")) ++parts;
    EXPECT_EQ(parts, 5 * before.size());
    check_with_peers(bytes, "SmartArt.docx", std::nullopt);
}

// Editable charts are written as chart parts generated from their descriptions, read back as the
// same charts, and saved again rather than dropped.
TEST(WriteDrawingRoundTrip, ChartsComeBackFromTheirDescriptions) {
    using doc::chart::ChartType;
    std::optional<Document> doc{Document()};
    doc->body.clear();
    std::vector<para::InlineObject> frames;
    // Three types in one paragraph, so the charts also have to keep their order and get part names
    // that don't collide.
    for (ChartType type : {ChartType::column, ChartType::pie, ChartType::line}) {
        doc::graphic::Graphic g;
        g.kind = doc::graphic::GraphicKind::chart;
        g.w = 300;
        g.h = 200;
        g.chart = base::Shared<doc::chart::ChartSpec>(doc::chart::ChartSpec::sample(type));
        obj::Graphic frame;
        frame.w = 300;
        frame.h = 200;
        frame.graphic = base::Shared<doc::graphic::Graphic>(g);
        frames.push_back(frame);
    }
    doc->body.push_back(doc::para_block(round_trip_para(frames)));
    auto charts = [](const Document& d) {
        std::vector<doc::chart::ChartSpec> out;
        for (const auto& block : d.body)
            doc::edit::each_para(*block, [&](const para::Paragraph& p) {
                for (const auto& o : p.objects)
                    if (const auto* g = o.as<obj::Graphic>(); g && g->graphic->chart)
                        out.push_back(**g->graphic->chart);
            });
        return out;
    };
    auto before = charts(*doc);
    ASSERT_EQ(before.size(), 3u);
    std::string bytes;
    Document back = read_back(*doc, &bytes);
    EXPECT_TRUE(charts(back) == before);
    auto opened = Package::open(bytes);
    ASSERT_TRUE(opened.has_value());
    std::size_t parts = 0;
    // The prefix leaves out relationship files, which lie in word/charts/_rels/, so one match for
    // each of the three charts is expected.
    for (const auto& [name, data] : opened->parts)
        if (name.starts_with("word/charts/chart")) ++parts;
    EXPECT_EQ(parts, 3u);
    std::string again_bytes;
    // The second save starts from charts that came out of a file and not from ones built in
    // memory. Comparing with the first list again shows that nothing drifts from one save to the
    // next.
    Document again = read_back(back, &again_bytes);
    EXPECT_TRUE(charts(again) == before);
    check_with_peers(bytes, "charts", std::nullopt);
}

}  // namespace
}  // namespace write_drawing_round_trip_test
}  // namespace quirewell::docx::testing
