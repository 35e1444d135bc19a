// A document's main story as an interchange flow and back: objects, hidden and deleted runs,
// tables and their merges and nesting, paragraph kinds, and the limits of the document builder.
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/form_field.hpp"
#include "doc/model/form_field_internal.hpp"
#include "formats/hub/flow.hpp"
#include "formats/hub/to_doc.hpp"

namespace quirewell::formats::model {
namespace {

namespace props = doc::props;
namespace obj = doc::para::obj;

props::Border line() {
    props::Border b;
    b.style = props::BorderStyle::single;
    b.width = 1;
    return b;
}

doc::para::Paragraph with_objects(std::string_view text, std::vector<doc::para::InlineObject> objects,
                                  std::vector<doc::para::Run> runs = {}) {
    auto p = doc::para::Paragraph::with_text("", {});
    p.text = std::string(text);
    p.objects = std::move(objects);
    p.runs = runs.empty() ? std::vector<doc::para::Run>{{p.text.size(), {}}} : std::move(runs);
    return p;
}

doc::Document doc_of(std::vector<doc::SharedBlock> blocks) {
    doc::Document d;
    d.body = doc::Blocks(std::move(blocks));
    return d;
}

TEST(FlowOfObjects, PicturesBookmarksFieldsAndHiddenRuns) {
    doc::Document d;
    const std::string ico = d.add_media({0, 0, 1, 0}, "ICO");
    const std::string png = d.add_media({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0}, "png");
    obj::Image missing;
    missing.media = "gone.png";
    missing.alt = "[alt]";
    obj::Image icon;
    icon.media = ico;
    obj::Image picture;
    picture.media = png;
    picture.w = 10;
    obj::Field field;
    field.result = "42";
    props::CharProps hidden;
    hidden.hidden = true;
    const std::string P = "\uFFFC";
    // hidden run: "h" and a placeholder (a bookmark that must not count as shown); then the rest.
    auto p = with_objects("h" + P + "a" + P + P + P + P + P + P,
                          {obj::BookmarkStart{"hidden"}, missing, icon, obj::BookmarkStart{"_GoBack"},
                           obj::BookmarkStart{"kept"}, field, picture},
                          {{1 + 3, hidden}, {1 + 6 * 3, {}}});
    d.body = doc::Blocks({doc::para_block(p)});
    auto flow = flow_of(d, false);
    const Para& out = *flow.blocks[0].para();
    ASSERT_EQ(out.inlines.size(), 5u);
    EXPECT_EQ(std::get<Text>(out.inlines[0]).text, "a[alt]");
    EXPECT_EQ(std::get<Img>(out.inlines[1]).format, "ico");
    EXPECT_EQ(std::get<Bookmark>(out.inlines[2]).name, "kept");
    EXPECT_EQ(std::get<Text>(out.inlines[3]).text, "42");  // the field's result
    const Img& img = std::get<Img>(out.inlines[4]);
    EXPECT_EQ(img.format, "png");
    EXPECT_EQ(img.width, 10);
    EXPECT_TRUE(base::Shared<std::vector<std::uint8_t>>::ptr_eq(img.data, d.media.at(png)));
    EXPECT_EQ(out.text(), "a[alt]42");
}

// Page numbers and counts: texts of their own that know their field when the writer asks for
// them (two side by side stay two; one that never showed a number shows 1), otherwise the
// numbers they showed within the text around them. Other fields are their results either way.
TEST(FlowOfObjects, PageFieldsOnlyWhenAskedFor) {
    doc::Document d;
    const std::string P = "\uFFFC";
    auto p =
        with_objects("Page " + P + P + " of " + P + " " + P,
                     {obj::Field{"PAGE \\* roman", "iv", false, false, ""}, obj::Field{"page", "5", false, false, ""},
                      obj::Field{"NUMPAGES", "", false, false, ""}, obj::Field{"SECTIONPAGESX", "7", false, false, ""}},
                     {});
    d.body = doc::Blocks({doc::para_block(p)});
    auto shown = [](const Para& para) {
        std::string out;
        for (const auto& in : para.inlines) {
            const auto& t = std::get<Text>(in);
            const std::string word = field_instr(t.fmt.field, FieldNum::none);
            out += word.empty() ? "[" + t.text + "]" : "{" + word + ":" + t.text + "}";
        }
        return out;
    };
    EXPECT_EQ(shown(*flow_of(d, false).blocks[0].para()), "[Page iv5 of  7]");
    EXPECT_EQ(shown(*flow_of(d, false, true).blocks[0].para()), "[Page ]{PAGE:iv}{PAGE:5}[ of ]{NUMPAGES:1}[ 7]");
}

// Form fields show what they hold to every writer: a check box its box, ticked or not, a
// drop-down its chosen entry, a text box its result. Writers that keep fields are given each
// check box as a field of its own, its data with it, and a document built from the flow has
// the same boxes.
TEST(FlowOfObjects, FormFieldsShowWhatTheyHold) {
    const std::string ticked =
        R"(<w:ffData><w:name w:val="a"/><w:checkBox><w:sizeAuto/><w:checked/></w:checkBox></w:ffData>)";
    const std::string clear = R"(<w:ffData><w:name w:val="b"/><w:checkBox><w:sizeAuto/></w:checkBox></w:ffData>)";
    const std::string list =
        R"(<w:ffData><w:ddList><w:result w:val="1"/><w:listEntry w:val="Red"/><w:listEntry w:val="Green"/></w:ddList></w:ffData>)";
    const std::string P = "\uFFFC";
    auto p = with_objects(
        P + P + " " + P + " " + P,
        {obj::Field{"FORMCHECKBOX", "", false, false, ticked}, obj::Field{"FORMCHECKBOX", "", false, false, clear},
         obj::Field{"FORMDROPDOWN", "", false, false, list},
         obj::Field{"FORMTEXT", "typed", false, false, "<w:ffData><w:textInput/></w:ffData>"}});
    const doc::Document d = doc_of({doc::para_block(p)});
    EXPECT_EQ(flow_of(d, false).blocks[0].para()->text(), "\u2612\u2610 Green typed");

    const Flow kept = flow_of(d, false, true);
    const Para& fields = *kept.blocks[0].para();
    EXPECT_EQ(fields.text(), "\u2612\u2610 Green typed");
    ASSERT_EQ(fields.inlines.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Text& box = std::get<Text>(fields.inlines[i]);
        EXPECT_EQ(box.fmt.field, FieldKind::check_box);
        ASSERT_TRUE(box.fmt.form);
        EXPECT_EQ(*box.fmt.form, i == 0 ? ticked : clear);
    }
    const doc::Document back = to_doc_in(doc::section::SectionProps{}, kept);
    std::vector<std::pair<std::string, bool>> boxes;
    for (const auto& f : doc::form::enabled_fields(back)) boxes.emplace_back(f.data.name, f.data.checked);
    EXPECT_EQ(boxes, (std::vector<std::pair<std::string, bool>>{{"a", true}, {"b", false}}));
}

// Deleted text whose revisions are kept goes to the writers with what it shows of its fields,
// so that rejecting the deletion in the written file gives the words back; without the
// revisions it is left out whole. A picture in the deletion is left out either way.
TEST(FlowOfObjects, DeletedFieldResultsStayWithTheirDeletion) {
    doc::Document d;
    d.revisions.push_back(doc::Revision{doc::RevisionKind::delete_, "pavel", "2009-07-24T15:05:00Z", {}});
    const std::string png = d.add_media({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0}, "png");
    obj::Field link;
    link.instr = "HYPERLINK \"http://en.wikipedia.org/wiki/Tilaka\"";
    link.result = "tilaka";
    obj::Image picture;
    picture.media = png;
    props::CharProps gone;
    gone.del = 0;
    const std::string P = "\uFFFC";
    auto p = with_objects("spot (" + P + P + " or", {link, picture}, {{6, {}}, {6, gone}, {3, {}}});
    d.body = doc::Blocks({doc::para_block(p)});
    const Flow flow = flow_of(d, true);
    const Para& kept = *flow.blocks[0].para();
    EXPECT_EQ(kept.text(), "spot (tilaka or");
    ASSERT_EQ(kept.inlines.size(), 3u);
    const Text& deleted = std::get<Text>(kept.inlines[1]);
    EXPECT_EQ(deleted.text, "tilaka");
    ASSERT_TRUE(deleted.fmt.del);
    EXPECT_EQ(deleted.fmt.del->author, "pavel");
    EXPECT_EQ(flow_of(d, false).blocks[0].para()->text(), "spot ( or");
}

TEST(FlowOfTables, MergesHeadersBordersAndNesting) {
    doc::table::Table t(4, 2, 200);
    t.rows[0].cells[0].props.mut().vmerge = props::VMerge::restart;
    t.rows[1].cells[0].props.mut().vmerge = props::VMerge::continue_;
    t.rows[2].cells[0].props.mut().vmerge = props::VMerge::continue_;
    t.rows[3].cells[1].props.mut().vmerge = props::VMerge::restart;  // in the last row: spans 1
    doc::Document d = doc_of({doc::SharedBlock::make(t)});
    FTable ft = *flow_of(d, false).blocks[0].table();
    EXPECT_EQ(ft.rows[0][0].row_span, 3u);
    EXPECT_TRUE(ft.rows[1][0].covered);
    EXPECT_EQ(ft.rows[1][0].row_span, 1u);
    EXPECT_EQ(ft.rows[3][1].row_span, 1u);
    EXPECT_TRUE(ft.rows[0][0].header);  // the look's header row, the table having two rows or more
    EXPECT_FALSE(ft.rows[1][0].header);
    EXPECT_FALSE(ft.borderless);  // a table with a style never is
    doc::table::Table plain(1, 1, 100);
    plain.props.mut().style.reset();
    EXPECT_TRUE(flow_of(doc_of({doc::SharedBlock::make(plain)}), false).blocks[0].table()->borderless);
    props::Borders one;
    one.top = line();
    plain.rows[0].cells[0].props.mut().borders.emplace(one);
    EXPECT_FALSE(flow_of(doc_of({doc::SharedBlock::make(plain)}), false).blocks[0].table()->borderless);

    // Nine tables one inside the other: the ninth becomes paragraphs in a cell of the eighth.
    doc::table::Table inner(1, 1, 100);
    inner.rows[0].cells[0].blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("deep", {}))});
    for (int level = 0; level < 8; ++level) {
        doc::table::Table outer(1, 1, 100);
        outer.rows[0].cells[0].blocks = doc::Blocks({doc::SharedBlock::make(inner)});
        inner = std::move(outer);
    }
    auto flow = flow_of(doc_of({doc::SharedBlock::make(inner)}), false);
    const FTable* level = flow.blocks[0].table();
    int depth = 1;
    while (const FTable* next = level->rows[0][0].blocks[0].table()) {
        level = next;
        ++depth;
    }
    EXPECT_EQ(depth, 8);
    EXPECT_EQ(level->rows[0][0].blocks[0].para()->text(), "deep");
    // And back: eight nested tables in the document.
    doc::Document back = to_doc_in({}, flow);
    const doc::table::Table* dt = back.body[0]->table();
    int back_depth = 1;
    while (const doc::table::Table* next = dt->rows[0].cells[0].blocks[0]->table()) {
        dt = next;
        ++back_depth;
    }
    EXPECT_EQ(back_depth, 8);
}

TEST(ParagraphKinds, StylesOutlineLevelsAndRules) {
    doc::Document d;
    doc::styles::Style based;
    based.id = "MyTitle";
    based.name = "My title";
    based.basedOn = "Title";
    d.styles.upsert(based);
    doc::styles::Style named;
    named.id = "NotTitle";
    named.name = "Title";
    d.styles.upsert(named);
    auto styled = [](std::string_view style, std::string_view text = "x") {
        auto p = doc::para::Paragraph::with_text(text, {});
        p.props.mut().style = std::string(style);
        return p;
    };
    EXPECT_EQ(para_kind(d, styled("MyTitle")).kind, ParaKind::Title);
    EXPECT_EQ(para_kind(d, styled("NotTitle")).kind, ParaKind::Normal);
    EXPECT_EQ(para_kind(d, styled("quote")).kind, ParaKind::Normal);
    EXPECT_EQ(para_kind(d, styled("Source Code")).kind, ParaKind::Code);  // no such style: the id decides
    auto heading = styled("Title");
    heading.props.mut().outlineLevel = 7;
    const Classified h = para_kind(d, heading);
    EXPECT_EQ(h.kind, ParaKind::Heading);
    EXPECT_EQ(h.level, 6);
    auto rule = styled("Normal", " ");
    props::Borders b;
    b.bottom = line();
    rule.props.mut().borders = b;
    EXPECT_EQ(para_kind(d, rule).kind, ParaKind::Rule);
    rule.props.mut().numbering = props::NumRef{77, 0};  // a list instance that does not exist
    EXPECT_FALSE(para_kind(d, rule).list);
}

TEST(ToDocLimits, HeadingsRulesPicturesAndSizes) {
    Flow f;
    Para h9;
    h9.kind = ParaKind::Heading;
    h9.level = 9;
    Para h0 = h9;
    h0.level = 0;
    Para rule;
    rule.kind = ParaKind::Rule;
    rule.borders = props::Borders{};
    Para pic;
    Img img;
    img.format = "png";
    img.data = SharedBytes(std::vector<std::uint8_t>{1, 2, 3});
    img.width = std::numeric_limits<float>::quiet_NaN();
    img.height = 2000;
    pic.inlines.emplace_back(img);
    Fmt tiny;
    tiny.size = 0.5f;
    tiny.code = true;
    tiny.font = "Arial";
    pic.push_text("t", tiny);
    Fmt controls;
    controls.ins = RevMark{"a", "d", std::nullopt};
    pic.push_text("\x01\x02", controls);
    f.blocks = {h9, h0, rule, pic};
    doc::Document d = to_doc_in({}, f);
    EXPECT_EQ(d.body[0]->para()->props->style, "Heading6");
    EXPECT_EQ(d.body[1]->para()->props->style, "Heading1");
    const auto& border = d.body[2]->para()->props->borders;
    ASSERT_TRUE(border && border->bottom);
    EXPECT_FALSE(border->top);
    EXPECT_EQ(border->bottom->width, 0.75f);
    EXPECT_EQ(border->bottom->color, (Rgb{160, 160, 160}));
    const auto& p = *d.body[3]->para();
    const auto* image = p.objects[0].as<doc::para::obj::Image>();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->w, 72);
    EXPECT_EQ(image->h, 1584);
    EXPECT_TRUE(image->media.ends_with(".png"));
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_FALSE(p.runs[1].props->size);
    EXPECT_EQ(p.runs[1].props->font, "Courier New");
    EXPECT_EQ(d.revisions.size(), 1u);  // the control characters add no run, but their mark counts
    EXPECT_EQ(part_blocks(d, {}).size(), 1u);
}

}  // namespace
}  // namespace quirewell::formats::model
