// Faults of the JSON form that reading and writing mend (dangling references after reading,
// equations without nodes, equation node tags) and what reading leaves as it stands.
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/drawing/graphic.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"
#include "docjson/snapshot.hpp"

namespace quirewell::docjson::detail {
// The compact snapshot written into memory (docjson/write.cpp).
std::expected<std::string, Error> snapshot_text(std::uint64_t budget, std::uint32_t version, const RecoveryInfo& info,
                                                std::uint64_t generation, const doc::Document& doc);
}  // namespace quirewell::docjson::detail

namespace {

using namespace quirewell;

// Returns a reference into `d`, which must outlive it. The first block has to be a paragraph, as
// the pointer is dereferenced without a check.
const doc::para::Paragraph& first_para(const doc::Document& d) { return *d.body.at(0)->para(); }

// Runs and objects stand as read in a native document: runs that cover less or more than the
// text, a text without runs, and object characters that outnumber the objects or are outnumbered
// by them. Nothing matches characters and objects up, in a snapshot either; a snapshot's runs
// that do not cover the text are rebuilt as opening a document rebuilds them, since what no run
// covers would be neither shown nor saved.
TEST(ReadingAsWritten, RunsAndObjectsStandAsRead) {
    // Run lengths count UTF-8 bytes. "Hi" has 2 bytes against runs of 14, and "abc" has 3 against
    // none. The third text has 5 bytes, one object character and two objects; the fourth has 7
    // bytes, two object characters and one object. The last has 5 bytes, and its first run ends at
    // byte 4, between the two bytes of the accented letter.
    auto d = docjson::document_from_json(R"({"body": [
        {"kind": "para", "text": "Hi", "runs": [{"len": 10, "props": {"bold": true}}, {"len": 4}]},
        {"kind": "para", "text": "abc", "runs": []},
        {"kind": "para", "text": "a\uFFFCb", "runs": [{"len": 5}],
         "objects": [{"type": "bookmarkStart", "name": "x"}, {"type": "bookmarkEnd", "name": "x"}]},
        {"kind": "para", "text": "\uFFFCa\uFFFC", "runs": [{"len": 3}, {"len": 1}, {"len": 3}],
         "objects": [{"type": "bookmarkStart", "name": "y"}]},
        {"kind": "para", "text": "caf\u00e9", "runs": [{"len": 4, "props": {"italic": true}}, {"len": 1}]}
    ]})");
    ASSERT_TRUE(d) << d.error().text();
    // Run on the native document and again on the one read from the snapshot, since objects must
    // come out the same in both.
    auto objects = [](const doc::Document& got) {
        EXPECT_EQ(got.body.at(2)->para()->objects.size(), 2u) << "an object beyond the last character stays";
        const auto& p3 = *got.body.at(3)->para();
        // The literal is split before the `a` because `a` is a hex digit and would otherwise be
        // taken into the escape `\xBC`.
        EXPECT_EQ(p3.text,
                  "\xEF\xBF\xBC"
                  "a\xEF\xBF\xBC")
            << "a character beyond the last object stays";
        ASSERT_EQ(p3.objects.size(), 1u);
        // Objects are looked up by byte offset: the first character is at 0, and the second at 4,
        // after its three bytes and the `a`.
        EXPECT_TRUE(p3.object_at(0));
        EXPECT_FALSE(p3.object_at(4)) << "the second character has no object";
    };
    auto lengths = [](const doc::para::Paragraph& p) {
        std::vector<std::size_t> out;
        for (const auto& r : p.runs) out.push_back(r.len);
        return out;
    };
    using Lens = std::vector<std::size_t>;
    objects(*d);
    EXPECT_EQ(lengths(*d->body.at(0)->para()), (Lens{10, 4}));
    EXPECT_EQ(lengths(*d->body.at(1)->para()), Lens{});
    EXPECT_EQ(lengths(*d->body.at(3)->para()), (Lens{3, 1, 3}));
    EXPECT_EQ(lengths(*d->body.at(4)->para()), (Lens{4, 1}));

    // The snapshot is written from the document as read, with its uneven runs still in place, so
    // any change to them seen below comes from reading the snapshot.
    auto snap = docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, {"i", "n", "t"}, 1, *d);
    ASSERT_TRUE(snap) << snap.error().text();
    auto back = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(std::string(*snap)));
    ASSERT_TRUE(back) << back.error().text();
    const doc::Document& s = back->document;
    objects(s);
    // The run of 10 is cut to the 2 bytes of the text and the run of 4, left with nothing to
    // cover, goes. The formatting of the run that stays is kept.
    EXPECT_EQ(lengths(*s.body.at(0)->para()), Lens{2});
    EXPECT_EQ(s.body.at(0)->para()->runs[0].props->bold, true);
    EXPECT_EQ(lengths(*s.body.at(1)->para()), Lens{3}) << "a text without runs gets one";
    EXPECT_EQ(lengths(*s.body.at(3)->para()), (Lens{3, 1, 3})) << "runs that cover the text stay as they are";
    // The run of 4 grows to 5 to take in the whole letter, which leaves no byte for the second
    // run.
    EXPECT_EQ(lengths(*s.body.at(4)->para()), (Lens{5})) << "a run ending inside a character reaches its end";
}

// With one revision, 0 is the only valid index, and 4 is the only part there is. Every other
// reference in the text points at nothing, yet the read succeeds.
TEST(MendAfterReading, ReferencesToMissingRevisionsAndPartsAreDropped) {
    auto d = docjson::document_from_json(R"({
        "revisions": [{"kind": "insert", "author": "a", "date": ""}],
        "parts": {"4": {"kind": "header", "blocks": []}},
        "lastSection": {"headers": {"default": 4, "first": 9, "even": null}},
        "body": [{"kind": "para", "text": "ab\uFFFC", "runs": [{"len": 1, "props": {"ins": 0}}, {"len": 1, "props": {"del": 1}},
                  {"len": 3, "props": {"fmtChange": {"rev": 7, "old": {}}}}],
                  "props": {"fmtChange": {"rev": 3, "old": {}}},
                  "objects": [{"type": "shape", "kind": "textBox", "w": 10, "h": 10, "fill": null, "stroke": null,
                               "stroke_width": 1, "float": {"wrap": "inline", "hRel": "column", "vRel": "column",
                               "x": 0, "y": 0, "dist": 0, "distTop": 0, "distBottom": 0, "effect": [0, 0, 0, 0]},
                               "story": 12}]}]
    })");
    ASSERT_TRUE(d) << d.error().text();
    const auto& p = first_para(*d);
    EXPECT_EQ(p.runs[0].props->ins, 0u);
    // Index 1 is the first one past the end of the single revision, so this also checks the bound
    // itself.
    EXPECT_FALSE(p.runs[1].props->del);
    EXPECT_FALSE(p.runs[2].props->fmt_change);
    // The whole change record goes, with the old properties it carries, and not just its revision
    // number.
    EXPECT_FALSE(p.props->fmtChange);
    // Only the link to the missing part 12 is dropped; the shape itself stays among the objects.
    EXPECT_FALSE(p.objects.at(0).as<doc::para::obj::Shape>()->story);
    EXPECT_EQ(d->lastSection.headers.default_, 4u);
    EXPECT_FALSE(d->lastSection.headers.first);
}

// `eq.linear` is the equation's text while `eq.math.linear` is a flag, and both are set here.
// Comparing the whole of `math` at the end covers the markup, the justification, the flag and the
// empty node list together.
TEST(EquationForm, AnEquationWithoutNodesKeepsItsMarkupAndJustification) {
    doc::para::obj::Equation eq;
    eq.linear = "x";
    eq.math.omml = "<m:oMath/>";
    eq.math.jc = doc::math::MathJc::left;
    eq.math.linear = true;
    doc::Document d;
    // Blocks can be shared between documents, so a block is made this document's own through
    // `unshare` before it is changed.
    auto* p = doc::unshare(d.body[0]).para();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->insert_object(0, eq, {}));
    auto text = docjson::write_native(d);
    ASSERT_TRUE(text);
    auto back = docjson::document_from_json(*text);
    ASSERT_TRUE(back) << back.error().text();
    const auto* got = first_para(*back).objects.at(0).as<doc::para::obj::Equation>();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->math, eq.math);
}

// Checks the written text as well as the round trip, because a wrong tag used alike by writer and
// reader would still read back equal.
TEST(EquationForm, NodesAreTaggedByT) {
    using namespace doc::math;
    doc::para::obj::Equation eq;
    Frac f;
    f.num.push_back(MNode{MRun("a")});
    f.den.push_back(MNode{MRun("b")});
    eq.math.nodes.push_back(MNode{f});
    // Only `e` is filled. The character stays at its default, the integral sign U+222B, which is
    // looked for below as its UTF-8 bytes E2 88 AB.
    Nary n;
    n.e.push_back(MNode{MRun("x")});
    eq.math.nodes.push_back(MNode{n});
    doc::Document d;
    ASSERT_TRUE(doc::unshare(d.body[0]).para()->insert_object(0, eq, {}));
    auto text = docjson::write_native(d);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"t\": \"frac\",\n"), std::string::npos);
    // The kind was not set on the fraction, so this is its default being written out.
    EXPECT_NE(text->find("\"kind\": \"bar\""), std::string::npos);
    EXPECT_NE(text->find("\"chr\": \"\xE2\x88\xAB\""), std::string::npos);
    auto back = docjson::document_from_json(*text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, d);
    // The fraction has `num` but no `den`. An argument left out is an error and is not read as an
    // empty list.
    auto missing = docjson::document_from_json(
        R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [{"type": "equation",
            "linear": "", "display": false, "math": {"nodes": [{"t": "frac", "num": []}]}}]}]})");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "missing field `den`");
}

// Structures write every member, absent characters as null; the equation settings write all
// four members even at their defaults and read what is left out as the defaults.
TEST(EquationForm, StructuresAndSettingsWriteEveryMember) {
    using namespace doc::math;
    doc::para::obj::Equation eq;
    Nary n;
    n.chr = U'\U0001D6F4';  // outside the Basic Multilingual Plane
    eq.math.nodes.push_back(MNode{n});
    eq.math.nodes.push_back(MNode{Delim{}});
    eq.math.nodes.push_back(MNode{BorderBox{}});
    eq.math.nodes.push_back(MNode{Matrix{}});
    doc::Document d;
    // The settings are optional, so they are set to a default value here to be present in the file
    // at all.
    d.settings.math = MathProps{};
    ASSERT_TRUE(doc::unshare(d.body[0]).para()->insert_object(0, eq, {}));
    auto text = docjson::write_native(d);
    ASSERT_TRUE(text);
    // Each search shows only that the member stands somewhere in the text, not in which node. That
    // is why `hide` is looked for separately, close behind the tag of its own node.
    for (const char* member : {"\"lim_loc\": null", "\"chr\": \"\xF0\x9D\x9B\xB4\"", "\"beg\": null", "\"end\": null",
                               "\"sep\": null", "\"elems\": []", "\"col_jc\": []", "\"brkBin\": \"before\"",
                               "\"brkBinSub\": \"minusMinus\"", "\"wrapIndent\": 72", "\"wrapRight\": false"})
        EXPECT_NE(text->find(member), std::string::npos) << member;
    const auto box = text->find("\"t\": \"borderBox\"");
    ASSERT_NE(box, std::string::npos);
    // `substr` stops at the end of the text, so a tag with fewer than 400 bytes after it does no
    // harm.
    const std::string after = text->substr(box, 400);
    EXPECT_NE(after.find("\"hide\": [\n"), std::string::npos) << after;
    auto back = docjson::document_from_json(*text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, d);

    // The break is given in its one-key object form and the other three members are left out, so
    // they must come back as `minusMinus`, 72 and false.
    auto settings = docjson::document_from_json(R"({"settings": {"math": {"brkBin": {"repeat": null}}}})");
    ASSERT_TRUE(settings) << settings.error().text();
    EXPECT_EQ(settings->settings.math, (MathProps{BrkBin::repeat, BrkBinSub::minusMinus, 72, false}));
    // "minus" begins two of the spellings, but only a full spelling is accepted.
    auto unknown = docjson::document_from_json(R"({"settings": {"math": {"brkBinSub": "minus"}}})");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message,
              "unknown variant `minus`, expected one of `minusMinus`, `minusPlus`, `plusMinus`");
}

// A node is tagged by `t` with one of the sixteen names; any other tag, or none, fails.
TEST(EquationForm, NodesWithoutAKnownTagFail) {
    // Gives the message of the failed read, or "(read)" when the node was accepted, so that one
    // comparison serves both outcomes.
    auto node = [](const std::string& n) {
        auto d = docjson::document_from_json(
            R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [{"type": "equation",
            "linear": "", "math": {"nodes": [)" +
            n + "]}}]}]}");
        return d ? std::string("(read)") : d.error().message;
    };
    EXPECT_EQ(node(R"({"t": "fraction", "num": [], "den": []})"),
              "unknown variant `fraction`, expected one of `run`, `frac`, `script`, `rad`, `nary`, `delim`, `func`, "
              "`lim`, `acc`, `bar`, `borderBox`, `boxed`, `groupChr`, `eqArr`, `matrix`, `phant`");
    // `kind` does not stand in for the tag, even when its value is a known node name.
    EXPECT_EQ(node(R"({"kind": "frac", "num": [], "den": []})"), "missing field `t`");
    // A run needs no more than its tag and its text.
    EXPECT_EQ(node(R"({"t": "run", "text": "x"})"), "(read)");
}

}  // namespace

namespace {

// Four floats are made bad in different places: the default tab in the settings, the width and one
// effect margin of a shape, and one coordinate of a curve inside a graphic. The count returned
// must find them all.
TEST(MendFloats, FloatsThatAreNotFiniteBecomeZeroSoTheDocumentWrites) {
    doc::Document d = doc::Document::from_text("a");
    d.settings.defaultTab = std::numeric_limits<float>::quiet_NaN();
    doc::para::obj::Shape shape;
    shape.w = std::numeric_limits<float>::infinity();
    shape.float_.effect[2] = -std::numeric_limits<float>::infinity();
    doc::para::obj::Graphic graphic;
    doc::graphic::Graphic g;
    g.items.push_back(doc::graphic::PathItem{{doc::graphic::PathCubic{0, 1, 2, std::nanf(""), 4, 5}}, {}, {}, 1});
    graphic.graphic = g;
    ASSERT_TRUE(doc::unshare(d.body[0]).para()->insert_object(0, shape, {}));
    ASSERT_TRUE(doc::unshare(d.body[0]).para()->insert_object(0, graphic, {}));
    doc::Document copy = d;  // shares its blocks with `d`

    // Unmended, the floats have no number: the file holds null where they stand.
    auto before = docjson::write_native(d);
    ASSERT_TRUE(before);
    EXPECT_NE(before->find("\"defaultTab\": null"), std::string::npos);
    EXPECT_EQ(docjson::keep_floats_finite(d), 4u);
    EXPECT_EQ(d.settings.defaultTab, 0.0f);
    auto after = docjson::write_native(d);
    ASSERT_TRUE(after);
    EXPECT_NE(after->find("\"defaultTab\": 0.0"), std::string::npos);
    EXPECT_TRUE(docjson::document_from_json(*after)) << "the mended document reads back";
    // The count is of floats changed, so a second pass over a mended document gives 0.
    EXPECT_EQ(docjson::keep_floats_finite(d), 0u);
    // The copy sharing the blocks is left as it was.
    EXPECT_EQ(docjson::keep_floats_finite(copy), 4u);
}

// A float kept apart (a ruby's own formatting) is set to zero where it stands; the rest of its
// record stays.
TEST(MendFloats, AFloatInARecordKeptApartIsMendedInPlace) {
    doc::Document d = doc::Document::from_text("a");
    doc::para::obj::Ruby ruby;
    ruby.base = "x";
    ruby.ruby = "y";
    doc::props::CharProps props;
    props.bold = true;
    props.size = std::numeric_limits<float>::quiet_NaN();
    ruby.props = props;
    ASSERT_TRUE(doc::unshare(d.body[0]).para()->insert_object(0, ruby, {}));
    // Only the size is counted; `bold` in the same record is no float.
    EXPECT_EQ(docjson::keep_floats_finite(d), 1u);
    const auto* mended = d.body[0]->para()->objects.at(0).as<doc::para::obj::Ruby>();
    ASSERT_TRUE(mended && mended->props);
    EXPECT_EQ(mended->props->bold, true);
    // The size must be present and zero. An absent size would not equal 0.0f, so this also shows
    // that mending sets the value and does not clear it.
    EXPECT_EQ(mended->props->size, 0.0f);
}

}  // namespace
