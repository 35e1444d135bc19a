// The written form of single records: which members each writes, in which places, and which it
// leaves out when they are empty. The compact form keeps the declaration order of the member
// tables, so one text per record shows both.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing/chart.hpp"
#include "doc/drawing/effects.hpp"
#include "doc/drawing/freeform.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/shape_extra.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/drawing/wrap.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"
#include "docjson/records.hpp"
#include "docjson/value.hpp"

namespace {

using namespace quirewell;
namespace d = quirewell::doc;
namespace o = quirewell::doc::para::obj;

// Writes one record straight through `write_value`, so a test needs no document around it, and
// returns what the writer has buffered. The argument type matters: the callers wrap inline objects
// in `InlineObject` and drawing items in `GraphicItem`, and the texts expected for those begin
// with the `type` tag.
template <class T>
std::string compact(const T& record) {
    docjson::Writer w(docjson::Form::compact, std::uint64_t{1} << 24, "over");
    docjson::detail::write_value(w, record);
    return w.buffer();
}

// The text of a default `Float`, spliced into the expected texts of shapes, pictures and groups.
// The case "inline placement" compares it with a real `Float{}`, so when a default of the
// placement changes, that case fails together with those that embed the text and points to the
// cause.
const std::string kInlineFloat =
    R"({"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]})";

// Fixes the text of default-built records, where two habits have to be told apart: some records
// leave an unset member out, so `CharProps{}` gives `{}`, while others write it as null, so
// `Borders{}` gives six nulls. A new member that is written by default breaks its case here.
TEST(RecordForms, EmptyRecordsWriteTheirFixedMembersInOrder) {
    struct Case {
        const char* what;
        // Both texts are owned strings, because `compact` returns a temporary and several expected
        // texts are joined at run time around `kInlineFloat`.
        std::string written, expected;
    };
    // The whole table is built before the first comparison, so the records are written in the
    // order of the rows and a crash while writing one of them shows up before any mismatch is
    // reported.
    const Case cases[] = {
        {"empty paragraph", compact(d::Block(d::para::Paragraph())), R"({"kind":"para","text":"","runs":[]})"},
        {"field end", compact(d::para::InlineObject(o::FieldEnd{})), R"({"type":"fieldEnd"})"},
        {"control end", compact(d::para::InlineObject(o::ControlEnd{})), R"({"type":"controlEnd"})"},
        {"shape without fill, line or text", compact(d::para::InlineObject(o::Shape{})),
         R"({"type":"shape","kind":"rectangle","w":0.0,"h":0.0,"fill":null,"stroke":null,"stroke_width":0.0,"float":)" +
             kInlineFloat + R"(,"story":null})"},
        {"picture without embedded object", compact(d::para::InlineObject(o::Image{})),
         R"({"type":"image","media":"","w":0.0,"h":0.0,"alt":"","float":)" + kInlineFloat +
             R"(,"crop":[0.0,0.0,0.0,0.0]})"},
        {"field showing its result", compact(d::para::InlineObject(o::Field{})),
         R"({"type":"field","instr":"","result":"","locked":false})"},
        {"permission range for nobody", compact(d::para::InlineObject(o::PermStart{})),
         R"({"type":"permStart","id":0})"},
        {"ruby without language", compact(d::para::InlineObject(o::Ruby{})),
         R"({"type":"ruby","base":"","ruby":"","align":"center","size":0.0,"raise":0.0,"base_size":0.0})"},
        {"group that is no canvas", compact(d::para::InlineObject(o::Group{})),
         R"({"type":"group","w":0.0,"h":0.0,"float":)" + kInlineFloat + R"(,"ch_w":0.0,"ch_h":0.0,"children":[]})"},
        {"inline placement", compact(d::para::Float{}), kInlineFloat},
        {"character properties", compact(d::props::CharProps{}), "{}"},
        {"paragraph properties", compact(d::props::ParaProps{}), "{}"},
        {"border set", compact(d::props::Borders{}),
         R"({"top":null,"left":null,"bottom":null,"right":null,"between":null,"inside_v":null})"},
        {"table properties", compact(d::props::TableProps{}),
         R"({"style":null,"width":null,"widthPct":null,"align":null,"indent":null,"borders":null,"cellMargins":null,"fixed":false,"look":{"headerRow":true,"totalRow":false,"bandedRows":true,"firstColumn":true,"lastColumn":false,"bandedColumns":false},"shading":null,"caption":null})"},
        {"row properties", compact(d::props::RowProps{}),
         R"({"height":null,"heightRule":"auto","header":false,"cantSplit":false})"},
        {"cell properties", compact(d::props::CellProps{}),
         R"({"width":null,"span":0,"vmerge":"none","shading":null,"borders":null,"valign":"top","margins":null,"textDirection":"horizontal","noWrap":false})"},
        {"section", compact(d::section::SectionProps{}),
         R"({"start":"nextPage","pageW":612.0,"pageH":792.0,"landscape":false,"marginTop":72.0,"marginBottom":72.0,"marginLeft":72.0,"marginRight":72.0,"header":36.0,"footer":36.0,"gutter":0.0,"columns":{"count":1,"space":36.0,"separator":false,"widths":[]},"headers":{"default":null,"first":null,"even":null},"footers":{"default":null,"first":null,"even":null},"titlePage":false,"pageNumStart":null,"pageNumFormat":"decimal","lineNumbers":null,"valign":"top","pageBorders":null,"rtl":false,"docGrid":null})"},
        {"style", compact(d::styles::Style{}),
         R"({"id":"","name":"","kind":"paragraph","basedOn":null,"next":null,"linked":null,"para":{},"chr":{},"priority":null,"quick":false,"hidden":false,"builtin":false,"table":null})"},
        {"style sheet without latent styles", compact(d::styles::StyleSheet{}),
         R"({"defaultChr":{},"defaultPara":{},"defaultParaPresent":true,"styles":[]})"},
        {"list level", compact(d::numbering::Level{}),
         R"({"start":1,"format":"decimal","text":"","align":"left","indent":0.0,"hanging":0.0,"suffix":"tab","chr":{},"restart":true,"legal":false,"style":null})"},
        {"equation tree", compact(d::math::Math{}), "{}"},
        {"content control", compact(d::control::ContentControl{}),
         R"({"tag":"","title":"","lock":"unlocked","placeholder":"","showingPlaceholder":false,"temporary":false,"kind":{"type":"richText"},"placeholderText":"","block":false})"},
        {"shape effects", compact(d::effects::ShapeEffects{}), "{}"},
        {"text effects", compact(d::wordart::TextEffects{}), "{}"},
        {"top-level comment", compact(d::Comment{}),
         R"({"author":"","initials":"","date":"","parent":null,"resolved":false,"part":0})"},
        {"revision outside a move", compact(d::Revision{}), R"({"kind":"insert","author":"","date":""})"},
        {"frame", compact(d::props::TextFrame{}),
         R"({"w":null,"h":null,"hExact":false,"x":0.0,"y":0.0,"xAlign":null,"yAlign":null,"hAnchor":"page","vAnchor":"page","wrap":"auto","hSpace":0.0,"vSpace":0.0})"},
        {"line spacing", compact(d::props::LineSpacing{}), R"({"rule":"multiple","value":1.0})"},
    };
    // `EXPECT_EQ` rather than `ASSERT_EQ` lets the loop go on after a mismatch, so one run reports
    // the differing records together, each under its `what`.
    for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
}

// The members of inline objects that are written only when set, each in its place.
TEST(RecordForms, InlineObjectsWriteTheirConditionalMembersInPlace) {
    // The default shape in the test above has no `effects` member at all. One effect set is enough
    // to bring it in, after `story`, and inside it the effects that are not set stay out. 2.5 is
    // exact in binary, so the text is the same from a float as from a double.
    o::Shape soft;
    soft.effects.softEdge = 2.5f;
    soft.story = 4;
    soft.fill = d::props::Rgb{1, 2, 3};
    EXPECT_EQ(
        compact(d::para::InlineObject(soft)),
        R"({"type":"shape","kind":"rectangle","w":0.0,"h":0.0,"fill":[1,2,3],"stroke":null,"stroke_width":0.0,"float":)" +
            kInlineFloat + R"(,"story":4,"effects":{"softEdge":2.5}})");
    // `code` and `form` are missing from a default field and appear after `locked` once set. The
    // markup in `form` goes into the text unchanged, since it holds nothing that JSON has to
    // escape.
    o::Field code;
    code.instr = "PAGE";
    code.code = true;
    code.form = "<w:ffData/>";
    EXPECT_EQ(compact(d::para::InlineObject(code)),
              R"({"type":"field","instr":"PAGE","result":"","locked":false,"code":true,"form":"<w:ffData/>"})");
    // `id` is written even when it is 0, as the earlier case for an empty range shows, but
    // `editor` only when it names somebody.
    o::PermStart perm;
    perm.id = 3;
    perm.editor = "ann";
    EXPECT_EQ(compact(d::para::InlineObject(perm)), R"({"type":"permStart","id":3,"editor":"ann"})");
    o::Equation eq;
    eq.linear = "x";
    // A single node makes the tree differ from a default one, and that brings in the `math`
    // member. Without this line the equation would end after `display`.
    eq.math.nodes.push_back(d::math::MNode{d::math::MRun("x")});
    const std::string with_tree = compact(d::para::InlineObject(eq));
    // Only the beginning is compared: the order up to the tag of the first node matters here, not
    // the members that a math run writes after it.
    EXPECT_TRUE(with_tree.starts_with(R"({"type":"equation","linear":"x","display":false,"math":{"nodes":[{"t":"run")"))
        << with_tree;
    o::Ruby ruby;
    ruby.lang = "ja-JP";
    // `props` has to hold a value before `->` may reach into it, so an empty set of properties is
    // assigned first. `bold` then turns up as the one member of `props`, behind `lang`.
    ruby.props = d::props::CharProps{};
    ruby.props->bold = true;
    EXPECT_EQ(
        compact(d::para::InlineObject(ruby)),
        R"({"type":"ruby","base":"","ruby":"","align":"center","size":0.0,"raise":0.0,"base_size":0.0,"lang":"ja-JP","props":{"bold":true}})");
}

// Looks mostly for fragments instead of whole texts. A fragment that spans two neighbours proves
// that nothing is written between them, and one that ends in a brace proves that its last member
// closes the record. `f` gathers settings from step to step, so the order of the steps counts.
TEST(RecordForms, SetMembersTakeTheirPlaces) {
    // A rotated picture: `rot` between `effect` and `flipH`; decorative alternative text alone.
    d::para::Float f;
    f.rot = 90;
    f.flipH = true;
    f.alt.decorative = true;
    const std::string placed = compact(f);
    // The fragment starts at `effect` and runs on to `flipH`, so it fails if `rot` moves or if
    // another member comes between them. The whole number 90 is written as `90.0` because the
    // member is a floating-point one.
    EXPECT_NE(placed.find(R"("effect":[0.0,0.0,0.0,0.0],"rot":90.0,"flipH":true)"), std::string::npos) << placed;
    EXPECT_NE(placed.find(R"("alt":{"decorative":true})"), std::string::npos) << placed;
    f.wrapText = d::para::WrapText::largest;
    EXPECT_NE(compact(f).find(R"("wrapText":"largest")"), std::string::npos);
    // The stacking number follows the other members; the anchor's own switches are not kept.
    f.relativeHeight = 7;
    // `wrapText` is still set from the step before, yet `alt` is followed directly by
    // `relativeHeight` and the closing brace. So this also shows that `wrapText` is written
    // somewhere ahead of `alt`.
    EXPECT_NE(compact(f).find(R"("alt":{"decorative":true},"relativeHeight":7})"), std::string::npos) << compact(f);
    // Reads the written text back through a parsed JSON value. The assertion on `back` has to come
    // before `*back`, because a failed read holds an error and no placement to look at.
    auto back = docjson::from_value<d::para::Float>(nlohmann::json::parse(compact(f)));
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_TRUE(*back == f);
    // A floating table's placement ends with its overlap switch; names it does not hold are skipped.
    d::props::TableFloat tf;
    // Just `x` differs from the defaults. The JSON read further down also gives just `x` besides
    // the two names to be skipped, so the placement it yields must equal `tf`.
    tf.x = 36;
    EXPECT_NE(compact(tf).find(R"("overlap":false})"), std::string::npos) << compact(tf);
    // The JSON name is `float`, whereas the C++ member is `float_`, since `float` is a keyword.
    // Were the two unknown names refused instead of skipped, the read would fail and the next
    // assertion would print its error.
    auto tf_back = docjson::from_value<d::props::TableProps>(
        nlohmann::json::parse(R"({"float":{"x":36,"hRelOmitted":true,"vRelOmitted":true}})"));
    ASSERT_TRUE(tf_back) << tf_back.error().text();
    EXPECT_EQ(tf_back->float_, tf);
    d::props::TableProps floating;
    floating.float_ = tf;
    // The same placement goes through the writer and back inside its table, which also checks that
    // the name written for it is the name that the reader looks for.
    auto table_back = docjson::from_value<d::props::TableProps>(nlohmann::json::parse(compact(floating)));
    ASSERT_TRUE(table_back) << table_back.error().text();
    EXPECT_EQ(table_back->float_, floating.float_);

    // A reply names its parent; a moved revision its move under the snake-case name.
    d::Comment reply;
    reply.parent = 4;
    // The comma belongs to the check: it ends the number, so a parent of 40 would not match, and
    // it shows that another member follows.
    EXPECT_NE(compact(reply).find(R"("parent":4,)"), std::string::npos);
    d::Revision moved;
    moved.move_name = "move1";
    EXPECT_NE(compact(moved).find(R"("move_name":"move1")"), std::string::npos);

    // A header set with only its default part; a hanging indent as a negative first line.
    d::section::HeaderSet headers;
    // The member is `default_` because `default` is a keyword; the text says `default`. The two
    // parts that are not set stay as nulls, so the three names are there whichever part is in use.
    headers.default_ = 7;
    EXPECT_EQ(compact(headers), R"({"default":7,"first":null,"even":null})");
    d::props::ParaProps p;
    p.indentFirst = -18;
    // An explicit false is written, whereas an unset `keepNext` is left out, as the `{}` of
    // default paragraph properties shows. A writer that skipped false values would lose this
    // difference.
    p.keepNext = false;
    EXPECT_EQ(compact(p), R"({"indentFirst":-18.0,"keepNext":false})");

    // A table drawn right to left ends with the flag; a style both locked and default writes
    // both flags after `builtin` and before `table`.
    d::props::TableProps t;
    t.bidiVisual = true;
    const std::string table = compact(t);
    // 18 is the length of the expected ending: 12 for the quoted name, 1 for the colon, 4 for
    // `true` and 1 for the brace. Change the number together with the text. A text shorter than
    // that would make the subtraction wrap round and `substr` throw.
    EXPECT_EQ(table.substr(table.size() - 18), R"("bidiVisual":true})") << table;
    d::styles::Style s;
    s.locked = true;
    s.default_ = true;
    // `locked` and `default` do not appear in the text of a default style, where `builtin` stands
    // right before `table`. Here they come in between, in this order.
    EXPECT_NE(compact(s).find(R"("builtin":false,"locked":true,"default":true,"table":null})"), std::string::npos)
        << compact(s);
}

// The document settings: the fixed members always, an absent colour, picture, watermark and
// restriction as null, and the optional ones only once they say something.
TEST(RecordForms, SettingsWriteTheirFixedMembersAndTheOthersOnlyWhenSet) {
    const std::string plain = compact(d::Settings{});
    // Entries that include a value and a comma pin both the default and the place; those that stop
    // at the colon ask only that the member is written, whatever its default is.
    for (const char* member : {R"("trackChanges":false,)", R"("pageColor":null,"pagePicture":null,"watermark":null,)",
                               R"("protection":null,)", R"("compatMode":)", R"("allowSpaceOfSameStyleInTable":)",
                               R"("gridH":)", R"("gridV":)", R"("linkStyles":)"})
        EXPECT_NE(plain.find(member), std::string::npos) << member << " in " << plain;
    // Most names are searched without quotes, which would also catch them inside a longer name.
    // `math` and `zoom` keep their quotes so that only a whole name counts.
    for (const char* member :
         {"footnotePr", "endnotePr", "protectFormatting", "protectHash", "romanFonts", "sumParagraphSpacing",
          R"("math")", "bibStyle", "attachedTemplate", R"("zoom")", "removePersonalInfo", "removeDateTime"})
        EXPECT_EQ(plain.find(member), std::string::npos) << member << " in " << plain;
    EXPECT_EQ(plain.back(), '}');

    d::Settings set;
    set.footnotePr.numStart = 5;
    // The missing fit is written as null inside `zoom` and not left out, so a zoom that is present
    // has both members.
    set.zoom = d::Zoom{120, std::nullopt};
    set.protectFormatting = true;
    set.removeDateTime = true;
    const std::string written = compact(set);
    // One fragment checks three things: `footnotePr` holds just the member that was set,
    // `protection` stays as null after it, and `protectFormatting` comes next.
    EXPECT_NE(written.find(R"("footnotePr":{"numStart":5},"protection":null,"protectFormatting":true,)"),
              std::string::npos)
        << written;
    // Setting the footnote properties must not bring in those for endnotes: each of the two is
    // left out on its own account.
    EXPECT_EQ(written.find("endnotePr"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("zoom":{"percent":120,"fit":null},)"), std::string::npos) << written;
    // 22 is the length of the expected ending: 16 for the quoted name, 1 for the colon, 4 for
    // `true` and 1 for the brace. It proves that `removeDateTime` closes the settings.
    EXPECT_EQ(written.substr(written.size() - 22), R"("removeDateTime":true})") << written;
    EXPECT_EQ(compact(d::Zoom{80, d::ZoomFit::pageWidth}), R"({"percent":80,"fit":"pageWidth"})");

    // `title` is left unset on purpose: it is written as an empty string, not dropped. The member
    // name `fill_type` keeps its underscore in the text.
    d::PagePicture picture;
    picture.media = "image1.png";
    picture.fill_type = "tile";
    EXPECT_EQ(compact(picture), R"({"media":"image1.png","fill_type":"tile","title":""})");
    d::CustomProp prop{"Client", "lpwstr", "Ann"};
    EXPECT_EQ(compact(prop), R"({"name":"Client","kind":"lpwstr","value":"Ann"})");
}

// Text effects, the editable drawing descriptions and tracked formatting changes: optional
// members left out or written as null as each record has it, unions with their tag first, and
// lists written even when empty.
TEST(RecordForms, EffectsDrawingsAndChangesWriteTheirMembersInOrder) {
    namespace w = d::wordart;
    w::TextEffects glow;
    glow.glow = d::effects::Glow{};
    w::TextEffects none_fill;
    // A fill that is present but says "none" is not the same as no fill. This one writes
    // `{"type":"none"}`, while in `glow` above the member is missing altogether.
    none_fill.fill = w::TextFill{};
    w::TextEffects gradient;
    gradient.fill = (w::TextFill{w::TextFill::Gradient{{}, 30}});
    gradient.outline = w::TextOutline{};
    w::TextEffects solid;
    solid.fill = (w::TextFill{w::TextFill::Solid{{255, 128, 0}, 5}});
    solid.reflection = w::Reflection{};

    d::chart::ChartSpec chart;
    // The missing value becomes null at its own position, `[1.0,null]`. Dropping it would shift
    // the values after it to other categories.
    chart.series.push_back({"s", {1.0, std::nullopt}});
    d::freeform::Freeform drawing;
    drawing.paths.push_back({{{1, 2}}, true});
    // Copied before the ink members are set, so `drawing` stays a plain drawing and the two cases
    // differ just in `ink` and `order` at the end of the text.
    d::freeform::Freeform ink = drawing;
    ink.ink = d::freeform::InkTool::highlighter;
    ink.order = 3;
    d::para::ShapeExtra arrow;
    arrow.arrowEnd = true;
    d::para::ShapeExtra glued;
    // The end counts as set although its id and site are both 0, so presence decides and not the
    // value. The warp beside it has an empty list of adjustments, and there `adj` is left out.
    glued.start = d::connector::ConnEnd{};
    glued.warp = w::TextWarp{"textArchUp", {}};
    d::para::ShapeExtra warped;
    warped.id = 7;
    // An adjustment is a pair of name and number and is written as a two-element array, giving
    // `[["adj",-5]]`. The outer brackets are the list of pairs.
    warped.warp = w::TextWarp{"textWave1", {{"adj", -5}}};
    d::wrap::WrapPolygon polygon;
    polygon.points = {{-5, 3}, {21600, 0}};

    d::props::CharProps changed;
    // Revision 2 with nothing set before it: `old` is still written, as `{}`, because reading a
    // formatting change back needs both members.
    changed.fmt_change = d::props::PropChange<d::props::CharProps>{2, {}};
    d::props::CharProps twice;
    twice.bold = true;
    // The former properties are themselves a changed set, so the record nests: revision 3 has an
    // `old` whose own `fmtChange` is revision 2. `bold` belongs to the present state and therefore
    // stands outside `old`.
    twice.fmt_change = d::props::PropChange<d::props::CharProps>{3, changed};
    d::props::ParaProps renumbered;
    renumbered.numChange = d::props::NumChange{1, ""};

    struct Case {
        const char* what;
        std::string written, expected;
    };
    // The first row builds its expected text from `compact(Glow{})`, as it is about the wrapper
    // alone; the glow's own members are spelled out in the test of graphics further down.
    const Case cases[] = {
        {"text effects with a glow alone", compact(glow), R"({"glow":)" + compact(d::effects::Glow{}) + "}"},
        {"no fill", compact(none_fill), R"({"fill":{"type":"none"}})"},
        {"gradient without stops, outline without colour", compact(gradient),
         R"({"fill":{"type":"gradient","stops":[],"angle":30.0},"outline":{"color":null,"width":0.75,"transparency":0.0}})"},
        {"solid fill and reflection", compact(solid),
         R"({"fill":{"type":"solid","color":[255,128,0],"transparency":5.0},"reflection":{"transparency":50.0,"size":50.0,"distance":0.0,"blur":0.5}})"},
        {"chart without title or legend, a missing value", compact(chart),
         R"({"type":"column","categories":[],"series":[{"name":"s","values":[1.0,null]}],"title":null,"legend":null,"dataLabels":false})"},
        {"SmartArt without items", compact(d::smart_art::SmartArtSpec{}),
         R"({"layout":"basicList","items":[],"colors":"accent1"})"},
        {"drawing that is no ink", compact(drawing),
         R"({"w":0.0,"h":0.0,"paths":[{"pts":[[1.0,2.0]],"closed":true}],"alpha":1.0})"},
        {"ink stroke in drawing order", compact(ink),
         R"({"w":0.0,"h":0.0,"paths":[{"pts":[[1.0,2.0]],"closed":true}],"alpha":1.0,"ink":"highlighter","order":3})"},
        {"shape settings with nothing set", compact(d::para::ShapeExtra{}), "{}"},
        {"an arrow at the end alone", compact(arrow), R"({"arrowEnd":true})"},
        {"a warp without adjustments, an end glued to shape 0", compact(glued),
         R"({"warp":{"preset":"textArchUp"},"start":{"id":0,"site":0}})"},
        {"a drawing id and a warp with an adjustment", compact(warped),
         R"({"id":7,"warp":{"preset":"textWave1","adj":[["adj",-5]]}})"},
        {"wrap polygon", compact(polygon), R"({"edited":false,"points":[[-5,3],[21600,0]]})"},
        {"a change from nothing", compact(changed), R"({"fmtChange":{"rev":2,"old":{}}})"},
        {"a change of a change", compact(twice),
         R"({"bold":true,"fmtChange":{"rev":3,"old":{"fmtChange":{"rev":2,"old":{}}}}})"},
        {"renumbered without a former number", compact(renumbered), R"({"numChange":{"rev":1,"original":""}})"},
        // The value form sorts the members by name.
        {"solid fill as a value", docjson::to_value(solid).dump(),
         R"({"fill":{"color":[255,128,0],"transparency":5.0,"type":"solid"},"reflection":{"blur":0.5,"distance":0.0,"size":50.0,"transparency":50.0}})"},
        {"chart as a value", docjson::to_value(chart).dump(),
         R"({"categories":[],"dataLabels":false,"legend":null,"series":[{"name":"s","values":[1.0,null]}],"title":null,"type":"column"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
    // `is_empty` has to agree with the written form: the default settings write `{}` and one arrow
    // is enough to write a member.
    EXPECT_TRUE(d::para::ShapeExtra{}.is_empty());
    EXPECT_FALSE(arrow.is_empty());
}

// Drawing frames: the four fixed members, the kept package and descriptions only when present;
// items with their tag first and every member written (null for an absent colour or font);
// path segments in their external form; shape effects only as set.
// A control's identifier keeps its sign; the kept markup is written when there is any, an
// element list holding one empty piece included; a list kind writes its entries and last value.
TEST(RecordForms, AContentControlWritesItsIdentifierAndKeptMarkupWhenItHasThem) {
    // Nothing below sets `placeholderText`, yet the expected text holds "Pick an option.": it
    // comes with the combo box kind, whereas a default control has an empty one. The kind also
    // brings its own `items` and `lastValue`, written even when empty.
    d::control::ContentControl c(d::control::ControlKind::comboBox);
    c.id = -42;
    // A list of one empty string, not an empty list. Its length decides whether `extra` is
    // written, so the piece survives as `[""]`.
    c.extra = {""};
    EXPECT_EQ(
        compact(c),
        R"({"id":-42,"tag":"","title":"","lock":"unlocked","placeholder":"","showingPlaceholder":false,"temporary":false,"kind":{"type":"comboBox","items":[],"lastValue":""},"placeholderText":"Pick an option.","block":false,"extra":[""]})");
    // With the list empty again, `block` must be followed directly by `rprXml`. The identifier is
    // still set, but it stands at the front, outside the ending that is compared.
    c.extra.clear();
    c.rprXml = "<w:rPr/>";
    c.endPrXml = "<w:sdtEndPr/>";
    const std::string kept = compact(c);
    EXPECT_TRUE(kept.ends_with(R"("block":false,"rprXml":"<w:rPr/>","endPrXml":"<w:sdtEndPr/>"})")) << kept;
}

TEST(RecordForms, GraphicsTheirItemsAndShapeEffects) {
    namespace g = d::graphic;
    // The base for `kept` and `drawn`, which copy it and change the copies, so `bare` still has no
    // items and no package when its own cases are written.
    g::Graphic bare;
    bare.kind = g::GraphicKind::ink;
    bare.w = 10;
    bare.h = 5;

    g::ShapeItem plain_shape;
    plain_shape.rect = {1, 2, 3, 4};
    plain_shape.kind = d::para::ShapeKind::ellipse;
    g::ShapeItem outlined = plain_shape;
    outlined.fill = d::props::Rgb{255, 0, 0};
    outlined.stroke = d::props::Rgb{0, 0, 255};
    outlined.stroke_width = 1.5f;
    g::PathItem path;
    // One segment of each kind used here. The first three become objects with one name and a flat
    // list of coordinates, six of them for the cubic, while the close carries no data and is
    // written as the bare string "close".
    path.segs = {g::PathMove{0, 1}, g::PathLine{2, 3}, g::PathCubic{1, 2, 3, 4, 5, 6}, g::PathClose{}};
    g::TextItem text;
    text.rect = {0, 0, 20, 10};
    text.text = "Q1";
    text.size = 9;
    text.bold = true;
    text.align = g::TextAlign::right;
    // A copy that differs in the font alone, so the two text cases show `font` as null and as a
    // name in the same last place.
    g::TextItem named = text;
    named.font = "Aptos";
    g::ImageItem image;
    image.rect = {0, 0, 8, 8};
    image.media = "image1.png";

    g::Graphic kept = bare;
    kept.kind = g::GraphicKind::chart;
    kept.items = {g::GraphicItem(image)};
    // Filled completely before it is handed to `kept.source`, so that the markup and its one
    // reference both appear under `source` in the expected text.
    g::Embedded package;
    package.xml = "<c:chartSpace/>";
    package.refs.push_back({"rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                            "../media/image1.png", false});
    kept.source = base::Shared<g::Embedded>(package);

    g::Graphic drawn = bare;
    // Serves the value form only: there the item sits in its graphic, and its `type` tag is sorted
    // among the other names instead of coming first.
    drawn.items = {g::GraphicItem(plain_shape)};

    d::effects::ShapeEffects soft;
    soft.softEdge = 2.5f;
    d::effects::ShapeEffects both;
    // Assigning a default shadow makes it present, and a present effect writes its members in
    // full, defaults included. `soft` above shows the other side: effects never assigned leave no
    // trace.
    both.shadow = d::effects::Shadow{};
    both.glow = d::effects::Glow{};

    struct Case {
        const char* what;
        std::string written, expected;
    };
    const Case cases[] = {
        {"graphic without package or description", compact(bare), R"({"kind":"ink","items":[],"w":10.0,"h":5.0})"},
        {"shape item without fill or outline", compact(g::GraphicItem(plain_shape)),
         R"({"type":"shape","rect":[1.0,2.0,3.0,4.0],"kind":"ellipse","fill":null,"stroke":null,"stroke_width":0.0})"},
        {"shape item filled and outlined", compact(g::GraphicItem(outlined)),
         R"({"type":"shape","rect":[1.0,2.0,3.0,4.0],"kind":"ellipse","fill":[255,0,0],"stroke":[0,0,255],"stroke_width":1.5})"},
        {"path item, no box, a bare close", compact(g::GraphicItem(path)),
         R"({"type":"path","segs":[{"move":[0.0,1.0]},{"line":[2.0,3.0]},{"cubic":[1.0,2.0,3.0,4.0,5.0,6.0]},"close"],"fill":null,"stroke":null,"stroke_width":0.0})"},
        {"text item without a font", compact(g::GraphicItem(text)),
         R"({"type":"text","rect":[0.0,0.0,20.0,10.0],"text":"Q1","size":9.0,"color":[0,0,0],"bold":true,"align":"right","font":null})"},
        {"text item with a font", compact(g::GraphicItem(named)),
         R"({"type":"text","rect":[0.0,0.0,20.0,10.0],"text":"Q1","size":9.0,"color":[0,0,0],"bold":true,"align":"right","font":"Aptos"})"},
        {"image item", compact(g::GraphicItem(image)),
         R"({"type":"image","rect":[0.0,0.0,8.0,8.0],"media":"image1.png"})"},
        {"graphic with its kept package", compact(kept),
         R"({"kind":"chart","items":[{"type":"image","rect":[0.0,0.0,8.0,8.0],"media":"image1.png"}],"w":10.0,"h":5.0,"source":{"xml":"<c:chartSpace/>","refs":[{"id":"rId1","kind":"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image","target":"../media/image1.png","external":false}]}})"},
        {"soft edge alone", compact(soft), R"({"softEdge":2.5})"},
        {"shadow and glow", compact(both),
         R"({"shadow":{"color":[0,0,0],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,"rotWithShape":false},"glow":{"color":[21,96,130],"size":5.0,"transparency":60.0}})"},
        // The value form sorts the members by name, the tag among them.
        {"graphic as a value", docjson::to_value(bare).dump(), R"({"h":5.0,"items":[],"kind":"ink","w":10.0})"},
        {"shape item as a value", docjson::to_value(drawn).dump(),
         R"({"h":5.0,"items":[{"fill":null,"kind":"ellipse","rect":[1.0,2.0,3.0,4.0],"stroke":null,"stroke_width":0.0,"type":"shape"}],"kind":"ink","w":10.0})"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
}

// A text item that names no alignment, in either form, is centred in its box; one that names
// its alignment keeps it.
TEST(RecordForms, ATextItemWithoutAnAlignmentIsCentred) {
    using nlohmann::json;
    namespace g = d::graphic;
    // Puts the item into a small graphic, reads it and returns the alignment as a word. A failed
    // read or an item of another kind comes back as text too, so a failing comparison prints the
    // cause. The `std::string` wrappers are needed because the returns of a lambda must agree in
    // type.
    auto align = [](const std::string& item) {
        auto r = docjson::from_value<g::Graphic>(
            json::parse(R"({"kind": "chart", "w": 10, "h": 5, "items": [)" + item + "]}"));
        if (!r) return r.error().text();
        // The list is checked for being empty before its first item is touched, and `get_if` gives
        // null for any other kind of item, which the next line turns into a message.
        const auto* t = r->items.empty() ? nullptr : std::get_if<g::TextItem>(&r->items[0]);
        if (!t) return std::string("not a text item");
        return std::string(t->align == g::TextAlign::center ? "center"
                           : t->align == g::TextAlign::left ? "left"
                                                            : "right");
    };
    EXPECT_EQ(align(R"({"type":"text","rect":[0,0,20,10],"text":"Q1","size":9,"color":[0,0,0]})"), "center");
    // The array form gives the members by position: tag, box, text, size and colour. It stops
    // before `bold`, `align` and `font`, so the alignment has to come from the default here as
    // well.
    EXPECT_EQ(align(R"(["text",[0,0,20,10],"Q1",9,[0,0,0]])"), "center");
    EXPECT_EQ(align(R"({"type":"text","rect":[0,0,20,10],"text":"Q1","size":9,"color":[0,0,0],"align":"left"})"),
              "left");
}

// An equation writes its tree when it holds anything a default tree does not: nodes, or the
// markup and justification kept from a word-processing file for a tree without nodes, which a
// saved document must not lose.
TEST(RecordForms, AnEquationKeepsTheMarkupAndJustificationOfATreeWithoutNodes) {
    // A tree equal to a default one is not written, so the text ends after `display`, without an
    // empty `math` member.
    o::Equation bare;
    bare.linear = "x";
    EXPECT_EQ(compact(d::para::InlineObject(bare)), R"({"type":"equation","linear":"x","display":false})");
    o::Equation kept = bare;
    kept.display = true;
    // The tree still has no nodes, so a writer that looked only at the nodes would drop this
    // markup. In the expected text `math` holds `omml` and `jc` and no `nodes` member.
    kept.math.omml = "<m:oMath><m:acc/></m:oMath>";
    kept.math.jc = d::math::MathJc::left;
    EXPECT_EQ(compact(d::para::InlineObject(kept)),
              R"({"type":"equation","linear":"x","display":true,"math":{"omml":"<m:oMath><m:acc/></m:oMath>",)"
              R"("jc":"left"}})");
    // Read from a document, written and read again.
    auto read = docjson::document_from_json(
        R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [{"type": "equation", )"
        R"("linear": "x", "display": true, "math": {"omml": "<m:oMath><m:acc/></m:oMath>", "jc": "left"}}]}]})");
    ASSERT_TRUE(read) << read.error().message;
    auto text = docjson::write_native(*read);
    ASSERT_TRUE(text) << text.error().message;
    auto back = docjson::document_from_json(*text);
    ASSERT_TRUE(back) << back.error().message;
    // `at` throws on a list that came back too short instead of reading past its end, and `get_if`
    // gives null if the object returned as another kind, so the pointer is asserted before it is
    // used.
    const auto* eq = std::get_if<o::Equation>(&back->body.at(0)->para()->objects.at(0).v);
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->math, kept.math);
    EXPECT_TRUE(eq->display);
}

// Tracked changes read back: a formatting change needs both members, a numbering change none.
TEST(RecordForms, ChangeRecordsReadBack) {
    using nlohmann::json;
    // Reads the change as a member of character properties and returns either the value form or
    // the error text, so accepted and refused input can be compared in the same way. The value
    // form sorts names, which puts `old` before `rev` in the results below.
    auto chr = [](const json& change) {
        auto r = docjson::from_value<d::props::CharProps>(json{{"fmtChange", change}});
        return r ? docjson::to_value(*r).dump() : r.error().text();
    };
    auto para = [](const json& change) {
        auto r = docjson::from_value<d::props::ParaProps>(json{{"numChange", change}});
        return r ? docjson::to_value(*r).dump() : r.error().text();
    };
    EXPECT_EQ(chr(json::parse(R"({"rev": 1})")), "missing field `old`");
    EXPECT_EQ(chr(json::parse(R"({"old": {}})")), "missing field `rev`");
    // Null does not pass for an empty set of properties: "nothing before" has to be given as `{}`.
    EXPECT_EQ(chr(json::parse(R"({"rev": 1, "old": null})")), "invalid type: null, expected struct CharProps");
    EXPECT_EQ(chr(json::parse(R"({"rev": -1, "old": {}})")), "invalid value: integer `-1`, expected u32");
    // The array form takes the revision first and the old properties second, and yields the same
    // record as the object form.
    EXPECT_EQ(chr(json::parse(R"([4, {}])")), R"({"fmtChange":{"old":{},"rev":4}})");
    // Too short and too long are told apart: one element leaves `old` without a value, while with
    // three both members are filled and the extra one is refused.
    EXPECT_EQ(chr(json::parse("[4]")), "invalid length 1, expected struct PropChange with 2 elements");
    EXPECT_EQ(chr(json::parse("[4, {}, 1]")), "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(chr(json(5)), "invalid type: integer `5`, expected struct PropChange");
    // Unlike a formatting change, an empty object is accepted here and gives revision 0 and an
    // empty original. The array form may stop early in the same way: `[3]` gives just the
    // revision.
    EXPECT_EQ(para(json::object()), R"({"numChange":{"original":"","rev":0}})");
    EXPECT_EQ(para(json::parse("[3]")), R"({"numChange":{"original":"","rev":3}})");
    EXPECT_EQ(para(json::parse(R"([3, "1.", 0])")), "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(para(json("1.")), "invalid type: string \"1.\", expected struct NumChange");
    // The repeated name has to be read from text through `document_from_json`. A parsed
    // `nlohmann::json` object holds one entry per name, so the helpers above would never see the
    // second `rev`.
    auto twice = docjson::document_from_json(
        R"({"body": [{"kind": "para", "text": "", "runs": [], "props": {"numChange": {"rev": 1, "rev": 2}}}]})");
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().message, "duplicate field `rev`");
}

}  // namespace

namespace {

// Every name of a member table matches its own position, and only its own bytes do: another
// case, a space after it, a byte fewer or more match nothing (the member count, not a position).
template <class T>
void expect_names_match_their_positions() {
    const auto& ix = docjson::detail::Record<T>::fields.index;
    // The number of names doubles as the "not found" result of `find_name`, one past the last
    // valid position.
    const std::size_t n = ix.names.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string name(ix.names[i]);
        EXPECT_EQ(docjson::detail::find_name(ix, name), i) << name;
        std::string upper = name;
        // Flips the ASCII case bit of the first byte: `b` is 0x62 and becomes `B`, 0x42. It relies
        // on names that are not empty and begin with a letter.
        upper[0] = static_cast<char>(upper[0] ^ 0x20);
        for (const std::string& miss : {upper, name + " ", name.substr(0, name.size() - 1), name + "s"}) {
            const std::size_t found = docjson::detail::find_name(ix, miss);
            // A changed name may happen to be another member, as in a table that had both `tab`
            // and `tabs`, so a hit is accepted if the name at that position is the one asked for.
            // The test against `n` must come first, since `names[n]` would be out of range.
            EXPECT_TRUE(found == n || ix.names[found] == miss) << miss;
        }
    }
    // The empty name and one of 200 bytes are lengths that a lookup by length has to turn away
    // without reading outside its tables.
    EXPECT_EQ(docjson::detail::find_name(ix, ""), n);
    EXPECT_EQ(docjson::detail::find_name(ix, std::string(200, 'a')), n);
}

}  // namespace

// The type has to be spelled out in each call, since the helper takes no argument from which it
// could be deduced.
TEST(RecordForms, MemberNamesMatchByLengthAndBytes) {
    expect_names_match_their_positions<d::props::CharProps>();
    expect_names_match_their_positions<d::props::ParaProps>();
    expect_names_match_their_positions<d::props::TabStop>();
    expect_names_match_their_positions<d::props::Borders>();
    expect_names_match_their_positions<d::math::MRun>();
    const auto& chr = docjson::detail::Record<d::props::CharProps>::fields.index;
    // Positions count from 0, so `bold` is the fourth name of its table. These fixed numbers catch
    // what the loop in the helper cannot: a member inserted or moved ahead of them shifts the
    // position while each name still matches its own.
    EXPECT_EQ(docjson::detail::find_name(chr, "bold"), 3u);
    EXPECT_EQ(docjson::detail::find_name(chr, "fmtChange"), 39u);
    const auto& borders = docjson::detail::Record<d::props::Borders>::fields.index;
    // The position follows the written order of a border set: top 0, left 1, bottom 2, right 3,
    // between 4, inside_v 5. The camel-case spelling on the next line is no alias and gives the
    // member count.
    EXPECT_EQ(docjson::detail::find_name(borders, "inside_v"), 5u);
    EXPECT_EQ(docjson::detail::find_name(borders, "insideV"), borders.names.size());
}
