// What an OpenDocument file keeps beyond the text, for us and for the office suite: a table of
// contents stays an index with its title, entries and field; rows keep the heights they were
// given; list labels keep their colour in a text style of their own; endnotes stay after the
// text; equations are formula objects; list items and the user's styles keep their spacing; the body text keeps the size and spacing of Normal. Each is read back by our reader, from our own files and from real files other programs
// wrote, and checked against the office suite where it is installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "doc/styles/numbering.hpp"
#include "doc/styles/resolve.hpp"
#include "docx/read/read.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/hub/flow.hpp"
#include "formats/odt/odt.hpp"
#include "formats/tests/package_part.hpp"
#include "testing/office_suite.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::formats::odt {
// Its own namespace: these helpers would clash with the other reader tests' in one unit.
namespace kept_looks_test {

namespace fs = std::filesystem;
namespace obj = doc::para::obj;

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

std::string entry(std::string_view package, std::string_view name) { return package_part(package, name); }

// The document written in the format of the extension and read back; none when either fails.
std::optional<doc::Document> through(std::string_view ext, const doc::Document& d) {
    const auto bytes = formats::export_(ext, d);
    if (!bytes || !*bytes) return std::nullopt;
    auto back = formats::import(ext, **bytes);
    if (!back || !*back) return std::nullopt;
    return std::move(**back);
}

doc::para::Paragraph styled(std::string_view text, std::string style) {
    auto p = doc::para::Paragraph::with_text(text, {});
    p.props.mut().style = std::move(style);
    return p;
}

// A contents table as the References tab makes it: its title holding the field, two entries
// linked to their headings with a dotted page-number tab, then the headings themselves.
doc::Document with_contents() {
    doc::Document d;
    auto title = styled("Contents", "TOCHeading");
    EXPECT_TRUE(title.insert_object(title.text.size(),
                                    obj::Field{.instr = R"(TOC \o "1-3" \h \z \u)", .result = {}, .form = {}}, {}));
    std::vector<doc::SharedBlock> body{doc::para_block(std::move(title))};
    for (auto [text, level] : {std::pair{"Chapter\t1", 1}, std::pair{"Section\t1", 2}}) {
        doc::props::CharProps link;
        link.link = std::string("#_Toc") + std::to_string(level);
        auto entry = doc::para::Paragraph::with_text(text, link);
        entry.props.mut().style = "TOC" + std::to_string(level);
        entry.props.mut().tabs =
            std::vector{doc::props::TabStop{467.5f, doc::props::TabAlign::right, doc::props::TabLeader::dot}};
        body.push_back(doc::para_block(std::move(entry)));
    }
    body.push_back(doc::para_block(styled("Chapter", "Heading1")));
    body.push_back(doc::para_block(styled("Section", "Heading2")));
    body.push_back(doc::para_block(styled("After", "Normal")));
    d.body = doc::Blocks(std::move(body));
    return d;
}

struct Shown {
    std::string style, text;
    std::optional<std::string> field;
    bool operator==(const Shown&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Shown& s) {
        return os << s.style << ": " << s.text << (s.field ? " {" + *s.field + "}" : "");
    }
};

// The paragraphs from block `from` on, at most `most` of them.
std::vector<Shown> shown(const doc::Document& d, std::size_t most, std::size_t from = 0) {
    std::vector<Shown> out;
    for (std::size_t i = from; i < d.body.size() && out.size() < most; ++i) {
        const auto* p = d.body[i]->para();
        if (!p) continue;
        Shown s{p->props->style.value_or("Normal"), p->plain_text(), std::nullopt};
        for (const auto& o : p->objects)
            if (const auto* f = o.as<obj::Field>()) s.field = f->instr;
        out.push_back(std::move(s));
    }
    return out;
}

// Our contents table is an index of the format: the title in the index's title, the entries in
// its body in the contents styles, the source naming the outline levels the field takes; read
// back, the index's paragraphs are paragraphs of the contents styles with no field, and the text
// after it is no entry.
TEST(OdtKeptLooks, AContentsTableStaysAnIndex) {
    const auto bytes = export_(with_contents());
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string content = entry(*bytes, "content.xml");
    const std::size_t index = content.find("<text:table-of-content ");
    ASSERT_NE(index, std::string::npos) << content;
    const std::size_t source = content.find(R"(<text:table-of-content-source text:outline-level="3")", index);
    const std::size_t title = content.find(R"(<text:index-title )", index);
    const std::size_t entries = content.find(R"(Chapter<text:tab/>1)", index);
    const std::size_t end = content.find("</text:table-of-content>", index);
    EXPECT_LT(source, title);
    EXPECT_LT(title, entries);
    EXPECT_LT(entries, end);
    EXPECT_GT(content.find(">After<"), end);
    EXPECT_NE(entry(*bytes, "styles.xml").find(R"(style:name="Contents_20_2")"), std::string::npos);

    const auto back = import(*bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(shown(*back, 6), (std::vector<Shown>{{"ContentsHeading", "Contents", std::nullopt},
                                                   {"Contents1", "Chapter\t1", std::nullopt},
                                                   {"Contents2", "Section\t1", std::nullopt},
                                                   {"Heading1", "Chapter", std::nullopt},
                                                   {"Heading2", "Section", std::nullopt},
                                                   {"Normal", "After", std::nullopt}}));
    // The entries keep their indents and their page numbers' tab where it was.
    const auto* second = back->body[2]->para();
    ASSERT_TRUE(second->props->tabs && !second->props->tabs->empty());
    EXPECT_NEAR(second->props->tabs->back().pos, 467.5f, 0.1f);
    EXPECT_EQ(second->props->tabs->back().leader, doc::props::TabLeader::dot);
    EXPECT_NEAR(second->props->indentLeft.value_or(0), 12.0f, 0.1f);
}

// A word processor's contents field starts in its first entry, the contents heading before it:
// written here, the heading is the index's title and the entries its body, and they come back as
// paragraphs of the contents styles. Without a heading before it the index has no title, and
// reads back as its entries alone.
TEST(OdtKeptLooks, AContentsFieldThatStartsInItsFirstEntry) {
    auto word = docx::read::read(read_file(fs::path(testing::testdata_dir()) / "docx" / "toc.docx"));
    ASSERT_TRUE(word);
    std::size_t at = 0;
    while (at < word->body.size() && (!word->body[at]->para() || word->body[at]->para()->props->style != "TOCHeading"))
        ++at;
    ASSERT_LT(at + 2, word->body.size());
    const auto bytes = export_(*word);
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string content = entry(*bytes, "content.xml");
    const std::size_t title = content.find("<text:index-title ");
    ASSERT_NE(title, std::string::npos);
    EXPECT_LT(title, content.find(">Contents<", title));
    EXPECT_LT(content.find(">Contents<", title), content.find("Article 1<text:tab/>", title));
    const auto back = import(*bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(shown(*back, 3, at), (std::vector<Shown>{{"ContentsHeading", "Contents", std::nullopt},
                                                       {"Contents1", "Article 1\t92", std::nullopt},
                                                       {"Contents1", "Article 2\t27", std::nullopt}}));

    doc::Document untitled;
    auto first = styled("One\t1", "TOC1");
    ASSERT_TRUE(first.insert_object(0, obj::FieldStart{R"(TOC \o "1-2")"}, {}));
    auto second = styled("Two\t2", "TOC2");
    ASSERT_TRUE(second.insert_object(second.text.size(), obj::FieldEnd{}, {}));
    untitled.body = doc::Blocks({doc::para_block(styled("Before", "Normal")), doc::para_block(std::move(first)),
                                 doc::para_block(std::move(second)), doc::para_block(styled("After", "Normal"))});
    const auto plain = export_(untitled);
    ASSERT_TRUE(plain) << plain.error();
    const std::string body = entry(*plain, "content.xml");
    EXPECT_NE(body.find("<text:index-body>"), std::string::npos);
    EXPECT_EQ(body.find("<text:index-title "), std::string::npos);
    const auto again = import(*plain);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(shown(*again, 5), (std::vector<Shown>{{"Normal", "Before", std::nullopt},
                                                    {"Contents1", "One\t1", std::nullopt},
                                                    {"Contents2", "Two\t2", std::nullopt},
                                                    {"Normal", "After", std::nullopt}}));
}

// An office suite's contents table: its title and its entries are paragraphs of the file's own
// styles (the title's a heading style), with no field; the source and the title's template give
// nothing.
TEST(OdtKeptLooks, AContentsTableOfARealFile) {
    const auto d = import(read_file(fs::path(testing::testdata_dir()) / "odt" / "compdocfileformat.odt"));
    ASSERT_TRUE(d) << d.error();
    std::size_t at = 0;
    while (at < d->body.size() && (!d->body[at]->para() || d->body[at]->para()->plain_text() != "Contents")) ++at;
    ASSERT_LT(at + 3, d->body.size());
    EXPECT_EQ(shown(*d, 3, at), (std::vector<Shown>{{"Heading1", "Contents", std::nullopt},
                                                    {"xlcontentslevel1", "1\t Introduction  \t  3", std::nullopt},
                                                    {"xlcontentslevel2", "\t1.1\tLicense Notices\t3", std::nullopt}}));
    // No field anywhere in the body.
    for (const auto& s : shown(*d, d->body.size())) EXPECT_FALSE(s.field) << s.text;
}

// Row heights: at least and exactly, in our own OpenDocument and RTF files and back, and as an
// office suite's files give them (its RTF of such a table; in a real OpenDocument file, a fixed
// height on a first row, a least one on the second row of another table).
TEST(OdtKeptLooks, RowsKeepTheirHeights) {
    using HR = doc::props::HeightRule;
    doc::Document d;
    doc::table::Table t(3, 2, 468);
    t.rows[0].props.mut().height = 56.7f;
    t.rows[0].props.mut().heightRule = HR::atLeast;
    t.rows[1].props.mut().height = 28.35f;
    t.rows[1].props.mut().heightRule = HR::exact;
    d.body = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("Before", {})),
                          doc::SharedBlock::make(std::move(t)), doc::para_block(doc::para::Paragraph())});
    struct Want {
        std::optional<float> height;
        HR rule;
    };
    const Want want[] = {{56.7f, HR::atLeast}, {28.35f, HR::exact}, {std::nullopt, HR::auto_}};
    auto expect_heights = [&](const doc::Document& back) {
        const doc::table::Table* table = nullptr;
        for (const auto& b : back.body)
            if (!table) table = b->table();
        ASSERT_TRUE(table);
        ASSERT_EQ(table->rows.size(), 3u);
        for (std::size_t r = 0; r < 3; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(table->rows[r].props->heightRule, want[r].rule);
            EXPECT_EQ(table->rows[r].props->height.has_value(), want[r].height.has_value());
            if (want[r].height && table->rows[r].props->height) {
                EXPECT_NEAR(*table->rows[r].props->height, *want[r].height, 0.03f);
            }
        }
    };
    for (const char* ext : {"odt", "rtf"}) {
        SCOPED_TRACE(ext);
        const auto back = through(ext, d);
        ASSERT_TRUE(back);
        expect_heights(*back);
    }
    // The office suite's RTF of the same table.
    const auto suite =
        formats::import("rtf", read_file(fs::path(testing::testdata_dir()) / "rtf" / "RowHeightsOffice.rtf"));
    ASSERT_TRUE(suite && *suite);
    expect_heights(**suite);

    const auto real = import(read_file(fs::path(testing::testdata_dir()) / "odt" / "compdocfileformat.odt"));
    ASSERT_TRUE(real) << real.error();
    // The tables are found by their rows' heights.
    bool exact = false, least = false;
    for (const auto& b : real->body) {
        const auto* rt = b->table();
        if (!rt || rt->rows.size() < 2) continue;
        const auto& r0 = rt->rows[0].props;
        if (!exact && r0->heightRule == HR::exact && r0->height && std::abs(*r0->height - 21.26f) < 0.05f &&
            rt->rows[1].props->heightRule == HR::auto_)
            exact = true;
        const auto& r1 = rt->rows[1].props;
        if (!least && r1->heightRule == HR::atLeast && r1->height && std::abs(*r1->height - 21.26f) < 0.05f)
            least = true;
    }
    EXPECT_TRUE(exact) << "a row 0.75 cm high exactly, the rows after it of no height";
    EXPECT_TRUE(least) << "a second row at least 0.75 cm high";
}

// Only the rows the document repeats on each page repeat in the file: a table's first row,
// which its style's heading-row look shows as a heading, does not, in OpenDocument and RTF alike.
TEST(OdtKeptLooks, OnlyRowsMarkedToRepeatRepeat) {
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "first row repeats" : "no row repeats");
        doc::Document d;
        doc::table::Table t(3, 2, 468);
        ASSERT_TRUE(t.props->look.headerRow) << "a new table's style shows its first row as a heading";
        t.rows[0].props.mut().header = marked;
        d.body = doc::Blocks({doc::SharedBlock::make(std::move(t)), doc::para_block(doc::para::Paragraph())});
        for (const char* ext : {"odt", "rtf"}) {
            SCOPED_TRACE(ext);
            const auto bytes = formats::export_(ext, d);
            ASSERT_TRUE(bytes && *bytes);
            const std::string& file = **bytes;
            const bool repeats = ext == std::string_view("odt")
                                     ? entry(file, "content.xml").find("<table:table-header-rows>") != std::string::npos
                                     : file.find("\\trhdr") != std::string::npos;
            EXPECT_EQ(repeats, marked);
            const auto back = formats::import(ext, file);
            ASSERT_TRUE(back && *back);
            const auto* table = (**back).body[0]->table();
            ASSERT_TRUE(table);
            EXPECT_EQ(table->rows[0].props->header, marked);
            EXPECT_FALSE(table->rows[1].props->header);
        }
    }
}

// A bullet's colour is in the text style its level names, where the office suite looks for it,
// as well as in the level's own properties, which our reader reads back.
TEST(OdtKeptLooks, ListLabelsKeepTheirColourInATextStyle) {
    doc::Document d;
    doc::numbering::Level level;
    level.format = doc::NumFormat::bullet;
    level.text = "\xE2\x96\xA0";
    level.indent = 36;
    level.hanging = 18;
    level.chr.color = doc::props::TextColor::of(doc::props::Rgb{0xC0, 0, 0});
    const auto num = d.numbering.try_add_levels({level}, std::nullopt);
    ASSERT_TRUE(num);
    std::vector<doc::SharedBlock> body;
    for (const char* text : {"One", "Two"}) {
        auto p = doc::para::Paragraph::with_text(text, {});
        p.props.mut().numbering = doc::props::NumRef{*num, 0};
        body.push_back(doc::para_block(std::move(p)));
    }
    body.push_back(doc::para_block(doc::para::Paragraph()));
    d.body = doc::Blocks(std::move(body));
    const auto bytes = export_(d);
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string content = entry(*bytes, "content.xml"), styles = entry(*bytes, "styles.xml");
    EXPECT_NE(content.find(R"(<text:list-level-style-bullet text:level="1" text:style-name="ListLabel_20_1")"),
              std::string::npos)
        << content;
    EXPECT_NE(styles.find(R"(<style:style style:name="ListLabel_20_1" style:display-name="ListLabel 1" )"
                          R"(style:family="text"><style:text-properties fo:color="#c00000"/></style:style>)"),
              std::string::npos)
        << styles;
    const auto back = import(*bytes);
    ASSERT_TRUE(back) << back.error();
    const auto* first = back->body[0]->para();
    ASSERT_TRUE(first->props->numbering);
    const auto l = back->numbering.level(first->props->numbering->num, 0);
    ASSERT_TRUE(l && l->chr.color && l->chr.color->rgb);
    EXPECT_EQ(*l->chr.color->rgb, (doc::props::Rgb{0xC0, 0, 0}));
}

// List items in the list paragraph style take their indents from their list level, not from the
// style, and leave out the space between them as the style says; a style of the user's gives its
// paragraphs its spacing.
TEST(OdtKeptLooks, ListItemsAndTheUsersStylesKeepTheirSpacing) {
    doc::Document d;
    const auto num = d.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::number}), {});
    ASSERT_TRUE(num);
    doc::styles::Style mine;
    mine.id = mine.name = "Spaced";
    mine.kind = doc::styles::StyleKind::paragraph;
    mine.basedOn = "Normal";
    mine.para.spaceBefore = 15;
    mine.para.spaceAfter = 9;
    d.styles.upsert(mine);
    ASSERT_TRUE(d.styles.get("ListParagraph"));
    std::vector<doc::SharedBlock> body;
    for (const char* text : {"One", "Two"}) {
        auto p = styled(text, "ListParagraph");
        p.props.mut().numbering = doc::props::NumRef{*num, 0};
        body.push_back(doc::para_block(std::move(p)));
    }
    body.push_back(doc::para_block(styled("Spaced out", "Spaced")));
    d.body = doc::Blocks(std::move(body));
    const auto bytes = export_(d);
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string content = entry(*bytes, "content.xml");
    // The items' paragraph style, and the user's style's.
    auto style_of = [&](std::string_view text) {
        const std::size_t at = content.find(std::string(">") + std::string(text) + "<");
        if (at == std::string::npos) return std::string();
        const std::size_t name = content.rfind("text:style-name=\"P", at);
        if (name == std::string::npos) return std::string();
        const std::string id = content.substr(name + 17, content.find('"', name + 17) - name - 17);
        const std::size_t def = content.find("<style:style style:name=\"" + id + "\"");
        return def == std::string::npos ? std::string()
                                        : content.substr(def, content.find("</style:style>", def) - def);
    };
    const std::string item = style_of("One");
    EXPECT_NE(item.find(R"(style:contextual-spacing="true")"), std::string::npos) << content;
    EXPECT_EQ(item.find("fo:margin-left"), std::string::npos) << "the style's indent over the level's: " << item;
    // The user's style is a style of its own, with the spacing it gives.
    EXPECT_NE(content.find(R"(<text:p text:style-name="Spaced">Spaced out<)"), std::string::npos) << content;
    const std::string styles = entry(*bytes, "styles.xml");
    const std::size_t def = styles.find(R"(<style:style style:name="Spaced" style:display-name="Spaced")");
    ASSERT_NE(def, std::string::npos) << styles;
    const std::string spaced = styles.substr(def, styles.find("</style:style>", def) - def);
    EXPECT_NE(spaced.find(R"(fo:margin-top="15pt")"), std::string::npos) << content;
    EXPECT_NE(spaced.find(R"(fo:margin-bottom="9pt")"), std::string::npos) << content;
    EXPECT_EQ(spaced.find("contextual-spacing"), std::string::npos) << spaced;
}

// The body text's style carries what the document's Normal style sets itself over the defaults,
// which its paragraphs do not repeat: the office suite shows the text at Normal's size and with
// its spacing. A Normal that sets nothing leaves the style bare.
TEST(OdtKeptLooks, TheBodyTextStyleHasNormalsLook) {
    struct Case {
        const char* file;
        std::vector<const char*> has;
    };
    for (const Case& c : {
             // Normal at 12 points over defaults of 10.
             Case{"drawing.docx", {R"(fo:font-size="12pt")"}},
             // Normal's spacing over the defaults' 8 points after at 108 %.
             Case{"bib-chernigovka_17459.docx", {R"(fo:margin-bottom="10pt")", R"(fo:line-height="115%")"}},
             Case{"test_various.docx",
                  {R"(fo:margin-top="0pt")", R"(fo:margin-bottom="10pt")", R"(fo:line-height="115%")",
                   R"(fo:font-size="11pt")"}},
         }) {
        SCOPED_TRACE(c.file);
        auto d = docx::read::read(read_file(fs::path(testing::testdata_dir()) / "docx" / c.file));
        ASSERT_TRUE(d);
        const auto bytes = export_(*d);
        ASSERT_TRUE(bytes) << bytes.error();
        const std::string styles = entry(*bytes, "styles.xml");
        const std::size_t def = styles.find(R"(<style:style style:name="Standard")");
        ASSERT_NE(def, std::string::npos) << styles;
        const std::string standard = styles.substr(def, styles.find("</style:style>", def) - def);
        for (const char* attr : c.has) EXPECT_NE(standard.find(attr), std::string::npos) << attr << " in " << standard;
        // Read back, the size is the body text's again.
        auto back = import(*bytes);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->styles.resolve_char_in("Normal", nullptr, {}).size,
                  d->styles.resolve_char_in("Normal", nullptr, {}).size);
    }
    doc::Document plain;
    plain.body = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("Plain", {}))});
    const auto bytes = export_(plain);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_NE(entry(*bytes, "styles.xml")
                  .find(R"(<style:style style:name="Standard" style:family="paragraph" style:class="text"/>)"),
              std::string::npos);
}

// Spacing set to "auto", as pages from the web have it, is written as the 14 points it shows,
// where the space it holds besides (5 points in drawing.docx's Normal (Web)) came out, and RTF
// marks it as auto; above a cell's first paragraph it is none.
TEST(OdtKeptLooks, AutoSpacingIsTheSpaceItShows) {
    auto word = docx::read::read(read_file(fs::path(testing::testdata_dir()) / "docx" / "drawing.docx"));
    ASSERT_TRUE(word);
    const auto* web = word->styles.get("a3");
    ASSERT_TRUE(web && web->name == "Normal (Web)" && web->para.spaceBeforeAuto.value_or(false));
    const auto bytes = export_(*word);
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string styles = entry(*bytes, "styles.xml");
    const std::size_t def = styles.find(R"(<style:style style:name="Normal_20__28_Web_29_")");
    ASSERT_NE(def, std::string::npos) << styles;
    EXPECT_NE(styles.substr(def, styles.find("</style:style>", def) - def)
                  .find(R"(<style:paragraph-properties fo:margin-top="14pt" fo:margin-bottom="14pt"/>)"),
              std::string::npos);
    const auto rtf = formats::export_("rtf", *word);
    ASSERT_TRUE(rtf && *rtf);
    // RTF says the spacing is "auto" too, for the readers that collapse it between paragraphs.
    EXPECT_NE((**rtf).find("\\sb280\\sbauto1\\sa280\\saauto1 Normal (Web);}"), std::string::npos);

    // A paragraph's own, and in a cell.
    doc::Document d;
    doc::props::ParaProps spaced;
    spaced.spaceBefore = 5;
    spaced.spaceBeforeAuto = true;
    spaced.spaceAfter = 5;
    spaced.spaceAfterAuto = true;
    auto auto_para = [&](std::string_view text) {
        auto p = doc::para::Paragraph::with_text(text, {});
        p.props = spaced;
        return doc::para_block(std::move(p));
    };
    doc::table::Table t(1, 1, 468);
    t.rows[0].cells[0].blocks = doc::Blocks({auto_para("first"), auto_para("second")});
    d.body =
        doc::Blocks({auto_para("body"), doc::SharedBlock::make(std::move(t)), doc::para_block(doc::para::Paragraph())});
    const auto flow = model::flow_of(d, false);
    ASSERT_GE(flow.blocks.size(), 2u);
    ASSERT_TRUE(flow.blocks[0].para() && flow.blocks[1].table());
    EXPECT_EQ(flow.blocks[0].para()->space_before, 14.0f);
    EXPECT_EQ(flow.blocks[0].para()->space_after, 14.0f);
    const auto& cell = flow.blocks[1].table()->rows.at(0).at(0).blocks;
    ASSERT_EQ(cell.size(), 2u);
    EXPECT_EQ(cell[0].para()->space_before, 0.0f);
    EXPECT_FALSE(cell[0].para()->before_auto);
    EXPECT_EQ(cell[1].para()->space_before, 14.0f);
    EXPECT_TRUE(cell[1].para()->before_auto);
    const auto body = formats::export_("rtf", d);
    ASSERT_TRUE(body && *body);
    EXPECT_NE((**body).find("\\pard\\plain\\ql\\sb280\\sbauto1\\sa280\\saauto1"), std::string::npos) << **body;
}

// Where each bookmark's start and end stand in a paragraph's text.
std::vector<std::pair<std::string, std::string>> bookmark_places(const doc::para::Paragraph& p) {
    std::vector<std::pair<std::string, std::string>> marks;
    std::size_t next = 0;
    std::string shown;
    for (std::size_t i = 0; i < p.text.size();) {
        if (p.text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
            const auto& o = p.objects[next++];
            if (const auto* b = o.as<obj::BookmarkStart>()) marks.emplace_back("start " + b->name, shown);
            if (const auto* b = o.as<obj::BookmarkEnd>()) marks.emplace_back("end " + b->name, shown);
            i += 3;
        } else {
            shown += p.text[i++];
        }
    }
    return marks;
}

// A bookmark that marks text is written as its start and end around it, for the office suite;
// read back, from our file and from the suite's, each bookmark is the place where it starts.
TEST(OdtKeptLooks, ABookmarkMarksItsText) {
    auto marked = doc::para::Paragraph::with_text("The target here", {});
    ASSERT_TRUE(marked.insert_object(10, obj::BookmarkEnd{"tgt"}, {}));
    ASSERT_TRUE(marked.insert_object(4, obj::BookmarkStart{"tgt"}, {}));
    ASSERT_TRUE(marked.insert_object(0, obj::BookmarkEnd{"top"}, {}));
    ASSERT_TRUE(marked.insert_object(0, obj::BookmarkStart{"top"}, {}));
    doc::Document d;
    d.body = doc::Blocks({doc::para_block(std::move(marked))});
    const auto bytes = export_(d);
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string content = entry(*bytes, "content.xml");
    EXPECT_NE(content.find(R"(<text:bookmark text:name="top"/>The <text:bookmark-start text:name="tgt"/>target)"
                           R"(<text:bookmark-end text:name="tgt"/> here)"),
              std::string::npos)
        << content;
    const std::vector<std::pair<std::string, std::string>> want = {
        {"start top", ""}, {"end top", ""}, {"start tgt", "The "}, {"end tgt", "The "}};
    const auto back = import(*bytes);
    ASSERT_TRUE(back) << back.error();
    ASSERT_TRUE(back->body[0]->para());
    EXPECT_EQ(bookmark_places(*back->body[0]->para()), want);
    // The same file as the office suite saved it again.
    const auto suite = import(read_file(fs::path(testing::testdata_dir()) / "odt" / "BookmarkRangeOffice.odt"));
    ASSERT_TRUE(suite) << suite.error();
    ASSERT_TRUE(suite->body[0]->para());
    EXPECT_EQ(suite->body[0]->para()->text.find("The"), 6u);
    EXPECT_EQ(bookmark_places(*suite->body[0]->para()), want);
}

// A heading in the office suite's file takes its font, size and bold from its heading style,
// which the document's heading style then gives, so a later change of the style reaches it; what
// an automatic style over it sets (a page break) stays the heading's own.
TEST(OdtKeptLooks, AHeadingsLookStaysWithItsStyle) {
    const auto d = import(read_file(fs::path(testing::testdata_dir()) / "odt" / "ChapterDateOffice.odt"));
    ASSERT_TRUE(d) << d.error();
    const doc::styles::Style* h1 = d->styles.get("Heading1");
    ASSERT_TRUE(h1);
    EXPECT_EQ(h1->chr.bold, std::optional<bool>(true));
    EXPECT_EQ(h1->chr.size, std::optional<float>(16));
    int headings = 0;
    for (const auto& b : d->body) {
        const auto* p = b->para();
        if (!p || p->props->style != "Heading1") continue;
        ++headings;
        SCOPED_TRACE(p->text);
        for (const auto& run : p->runs) {
            EXPECT_FALSE(run.props->bold) << "direct bold";
            EXPECT_FALSE(run.props->font) << *run.props->font;
            EXPECT_FALSE(run.props->size);
            EXPECT_FALSE(run.props->color);
        }
        const auto shown = d->styles.resolve_char_in("Heading1", nullptr, p->props_at(0));
        EXPECT_TRUE(shown.bold);
        EXPECT_EQ(shown.size, 16);
    }
    EXPECT_GE(headings, 2);
}

// A document with endnotes tells the office suite that they follow the text, as they do here; one
// without says nothing of them.
TEST(OdtKeptLooks, EndnotesFollowTheText) {
    auto with_note = [](doc::PartKind kind) {
        doc::Document d;
        doc::Part part;
        part.kind = kind;
        part.blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("Note words", {}))});
        d.parts[5] = std::move(part);
        auto p = doc::para::Paragraph::with_text("Body", {});
        EXPECT_TRUE(p.insert_object(
            4,
            obj::NoteRef{
                kind == doc::PartKind::endnote ? doc::para::NoteKind::endnote : doc::para::NoteKind::footnote, 5, {}},
            {}));
        d.body = doc::Blocks({doc::para_block(std::move(p))});
        return d;
    };
    const std::string continuous = R"(<config:config-item config:name="ContinuousEndnotes" config:type="boolean">true)";
    for (auto [kind, said] : {std::pair{doc::PartKind::endnote, true}, std::pair{doc::PartKind::footnote, false}}) {
        SCOPED_TRACE(said ? "endnote" : "footnote");
        const auto bytes = export_(with_note(kind));
        ASSERT_TRUE(bytes) << bytes.error();
        EXPECT_EQ(entry(*bytes, "settings.xml").find(continuous) != std::string::npos, said);
    }
}

// The office suite, converting our file: it keeps the contents table as an index, the rows' heights
// and the bullet's colour in the file it writes, and prints the endnote on the first page.
TEST(OdtKeptLooks, TheOfficeSuiteKeepsThem) {
    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    QW_NEED_TOOL(quirewell::testing::have_program("pdftotext"), "pdftotext");
    doc::Document d = with_contents();
    doc::table::Table t(2, 1, 468);
    t.rows[0].props.mut().height = 56.7f;
    t.rows[0].props.mut().heightRule = doc::props::HeightRule::exact;
    doc::numbering::Level level;
    level.format = doc::NumFormat::bullet;
    level.text = "\xE2\x80\xA2";
    level.indent = 36;
    level.hanging = 18;
    level.chr.color = doc::props::TextColor::of(doc::props::Rgb{0x00, 0x70, 0xC0});
    const auto num = d.numbering.try_add_levels({level}, std::nullopt);
    ASSERT_TRUE(num);
    auto item = doc::para::Paragraph::with_text("Item", {});
    item.props.mut().numbering = doc::props::NumRef{*num, 0};
    doc::Part part;
    part.kind = doc::PartKind::endnote;
    part.blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("Endnote words", {}))});
    d.parts[9] = std::move(part);
    auto noted = doc::para::Paragraph::with_text("Noted", {});
    ASSERT_TRUE(noted.insert_object(5, obj::NoteRef{doc::para::NoteKind::endnote, 9, {}}, {}));
    std::vector<doc::SharedBlock> body(d.body.begin(), d.body.end());
    body.push_back(doc::SharedBlock::make(std::move(t)));
    body.push_back(doc::para_block(std::move(item)));
    body.push_back(doc::para_block(std::move(noted)));
    d.body = doc::Blocks(std::move(body));
    const auto bytes = export_(d);
    ASSERT_TRUE(bytes) << bytes.error();

    const fs::path dir = fs::temp_directory_path() / ("qw-odt-kept-" + std::to_string(::getpid()));
    fs::create_directories(dir / "out");
    std::ofstream(dir / "ours.odt", std::ios::binary) << *bytes;
    ASSERT_EQ(testing::office_convert({dir, "pdf", {"ours.odt"}}), "");
    ASSERT_EQ(std::system(("cd " + dir.string() + " && pdftotext -f 1 -l 1 ours.pdf first.txt").c_str()), 0);
    ASSERT_EQ(testing::office_convert({dir, "odt", {"ours.odt"}, "", "out"}), "");
    const std::string first_page = read_file(dir / "first.txt");
    EXPECT_NE(first_page.find("Endnote words"), std::string::npos) << first_page;
    const std::string written = read_file(dir / "out" / "ours.odt");
    const std::string content = entry(written, "content.xml"), styles = entry(written, "styles.xml");
    const std::size_t index = content.find("<text:index-body>");
    ASSERT_NE(index, std::string::npos) << content;
    EXPECT_LT(content.find("Section", index), content.find("</text:index-body>", index));
    EXPECT_NE(content.find("style:row-height=\""), std::string::npos);
    EXPECT_NE(styles.find("fo:color=\"#0070c0\""), std::string::npos);
    fs::remove_all(dir);
}

// Equations are formula objects: a folder of the package each, whose MathML keeps the linear
// text, named in the manifest as formulas; read back, and from a file pandoc wrote, they are
// equations again (display ones too), and pandoc reads ours as math.
TEST(OdtKeptLooks, EquationsAreFormulaObjects) {
    doc::Document d;
    auto p = doc::para::Paragraph::with_text("Energy ", {});
    obj::Equation inline_eq;
    inline_eq.linear = "E=mc^2";
    ASSERT_TRUE(p.insert_object(p.text.size(), inline_eq, {}));
    auto q = doc::para::Paragraph();
    obj::Equation shown;
    shown.linear = "(a+b)/2";
    shown.display = true;
    ASSERT_TRUE(q.insert_object(0, shown, {}));
    d.body = doc::Blocks({doc::para_block(std::move(p)), doc::para_block(std::move(q))});
    const auto bytes = export_(d);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_NE(entry(*bytes, "content.xml").find(R"(<draw:object xlink:href="./Object 1")"), std::string::npos);
    EXPECT_NE(entry(*bytes, "META-INF/manifest.xml")
                  .find(R"(manifest:full-path="Object 2/" manifest:version="1.3" )"
                        R"(manifest:media-type="application/vnd.oasis.opendocument.formula")"),
              std::string::npos);
    EXPECT_NE(entry(*bytes, "Object 1/content.xml").find("<mi>E</mi>"), std::string::npos);

    using Eq = std::pair<std::string, bool>;
    auto equations = [](const doc::Document& doc) {
        std::vector<Eq> out;
        for (const auto& b : doc.body)
            if (const auto* para = b->para())
                for (const auto& o : para->objects)
                    if (const auto* e = o.as<obj::Equation>()) out.emplace_back(e->linear, e->display);
        return out;
    };
    const auto back = import(*bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(equations(*back), (std::vector<Eq>{{"E=mc^2", false}, {"(a+b)/2", true}}));

    const auto pandoc = import(read_file(fs::path(testing::testdata_dir()) / "odt" / "PandocFormulas.odt"));
    ASSERT_TRUE(pandoc) << pandoc.error();
    EXPECT_EQ(equations(*pandoc),
              (std::vector<Eq>{{"E=mc^2", false}, {"(a+b)/2", false}, {"\u2211_(i=1)^n\u2592i=(n(n+1))/2", true}}));
    EXPECT_EQ(pandoc->body[0]->para()->plain_text(), "Energy is E=mc^2 and a half is (a+b)/2.");

    if (std::system("command -v pandoc >/dev/null 2>&1") != 0) return;
    const fs::path dir = fs::temp_directory_path() / ("qw-odt-formulas-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "ours.odt", std::ios::binary) << *bytes;
    ASSERT_EQ(
        std::system(
            ("pandoc -f odt -t latex " + (dir / "ours.odt").string() + " -o " + (dir / "ours.tex").string()).c_str()),
        0);
    const std::string tex = read_file(dir / "ours.tex");
    EXPECT_NE(tex.find("mc^{2}"), std::string::npos) << tex;
    EXPECT_NE(tex.find("\\frac{a + b}{2}"), std::string::npos) << tex;
    fs::remove_all(dir);
}

// The body's paragraphs as their runs' text and whether each shows bold.
using Runs = std::vector<std::pair<std::string, bool>>;
std::vector<Runs> weights(const doc::Document& d) {
    std::vector<Runs> out;
    for (const auto& b : d.body) {
        const auto* p = b->para();
        if (!p) continue;
        Runs runs;
        std::size_t at = 0;
        for (const auto& r : p->runs) {
            const bool bold = d.styles.resolve_char_in(p->props->style, nullptr, r.props.get()).bold;
            runs.emplace_back(p->text.substr(at, r.len), bold);
            at += r.len;
        }
        out.push_back(std::move(runs));
    }
    return out;
}

// Text of normal weight in a heading whose style is bold: a span or a whole heading set so in the
// office suite's OpenDocument and RTF files reads as not bold, and ours are written so and read
// back so; a heading style that is not bold gets no normal weight written over it.
TEST(OdtKeptLooks, NormalWeightInABoldHeadingStaysNormal) {
    for (const char* file : {"odt/NamedStylesOffice.odt", "rtf/NamedStylesOffice.rtf"}) {
        SCOPED_TRACE(file);
        const std::string name = file;
        const auto d = formats::import(name.substr(0, 3), read_file(fs::path(testing::testdata_dir()) / file));
        ASSERT_TRUE(d && *d);
        const auto w = weights(**d);
        ASSERT_GE(w.size(), 2u);
        EXPECT_EQ(w[0], (Runs{{"Bold ", true}, {"plain", false}, {" bold", true}})) << "a span of normal weight";
        EXPECT_EQ(w[1], (Runs{{"Light heading", false}})) << "a heading of normal weight";
        EXPECT_TRUE((*d)->styles.resolve_char_in("Heading1", nullptr, {}).bold) << "the heading style stays bold";
    }
}

doc::Document headings(bool bold_style) {
    doc::Document d;
    d.styles.get_mut("Heading1")->chr.bold = bold_style;
    auto p = doc::para::Paragraph::with_text("Bold plain", {});
    p.props.mut().style = "Heading1";
    EXPECT_TRUE(p.format(5, 10, [](doc::props::CharProps& c) { c.bold = false; }));
    d.body = doc::Blocks({doc::para_block(std::move(p))});
    return d;
}

TEST(OdtKeptLooks, NormalWeightInOurBoldHeadingsIsWrittenSo) {
    const doc::Document d = headings(true);
    for (const char* ext : {"odt", "rtf"}) {
        SCOPED_TRACE(ext);
        const auto back = through(ext, d);
        ASSERT_TRUE(back);
        EXPECT_EQ(weights(*back), (std::vector<Runs>{{{"Bold ", true}, {"plain", false}}}));
    }
}

TEST(OdtKeptLooks, NoNormalWeightOverAHeadingStyleThatIsNotBold) {
    const auto bytes = formats::export_("odt", headings(false));
    ASSERT_TRUE(bytes && *bytes);
    const std::string text = entry(**bytes, "content.xml");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("font-weight"), std::string::npos) << text;
    const auto rtf = formats::export_("rtf", headings(false));
    ASSERT_TRUE(rtf && *rtf);
    EXPECT_EQ((**rtf).find("\\b0"), std::string::npos) << **rtf;
}

}  // namespace kept_looks_test
}  // namespace quirewell::formats::odt
