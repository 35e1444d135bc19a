// The written form of single records: which members each writes, in which places, and which it
// leaves out when they are empty. The compact form keeps the declaration order of the member
// tables, so one text per record shows both.
#include <string>

#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docjson/records.hpp"

namespace {

using namespace quirewell;
namespace d = quirewell::doc;
namespace o = quirewell::doc::para::obj;

template <class T>
std::string compact(const T& record) {
    docjson::Writer w(docjson::Form::compact, std::uint64_t{1} << 24, "over");
    docjson::detail::write_value(w, record);
    return w.buffer();
}

const std::string kInlineFloat =
    R"({"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]})";

TEST(RecordForms, EmptyRecordsWriteTheirFixedMembersInOrder) {
    struct Case {
        const char* what;
        std::string written, expected;
    };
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
    for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
}

TEST(RecordForms, SetMembersTakeTheirPlaces) {
    // A rotated picture: `rot` between `effect` and `flipH`; decorative alternative text alone.
    d::para::Float f;
    f.rot = 90;
    f.flipH = true;
    f.alt.decorative = true;
    const std::string placed = compact(f);
    EXPECT_NE(placed.find(R"("effect":[0.0,0.0,0.0,0.0],"rot":90.0,"flipH":true)"), std::string::npos) << placed;
    EXPECT_NE(placed.find(R"("alt":{"decorative":true})"), std::string::npos) << placed;
    f.wrapText = d::para::WrapText::largest;
    EXPECT_NE(compact(f).find(R"("wrapText":"largest")"), std::string::npos);

    // A reply names its parent; a moved revision its move under the snake-case name.
    d::Comment reply;
    reply.parent = 4;
    EXPECT_NE(compact(reply).find(R"("parent":4,)"), std::string::npos);
    d::Revision moved;
    moved.move_name = "move1";
    EXPECT_NE(compact(moved).find(R"("move_name":"move1")"), std::string::npos);

    // A header set with only its default part; a hanging indent as a negative first line.
    d::section::HeaderSet headers;
    headers.default_ = 7;
    EXPECT_EQ(compact(headers), R"({"default":7,"first":null,"even":null})");
    d::props::ParaProps p;
    p.indentFirst = -18;
    p.keepNext = false;
    EXPECT_EQ(compact(p), R"({"indentFirst":-18.0,"keepNext":false})");

    // A table drawn right to left ends with the flag; a style both locked and default writes
    // both flags after `builtin` and before `table`.
    d::props::TableProps t;
    t.bidiVisual = true;
    const std::string table = compact(t);
    EXPECT_EQ(table.substr(table.size() - 18), R"("bidiVisual":true})") << table;
    d::styles::Style s;
    s.locked = true;
    s.default_ = true;
    EXPECT_NE(compact(s).find(R"("builtin":false,"locked":true,"default":true,"table":null})"), std::string::npos)
        << compact(s);
}

}  // namespace
