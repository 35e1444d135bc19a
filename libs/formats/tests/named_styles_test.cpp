// The paragraph and character styles a user made stay styles: read from the office suite's
// OpenDocument files as styles of the document, and written by us as named styles of the styles
// part and as style sheet entries (\s, \cs), their bases kept, what a paragraph or run sets over
// them its own; the office suite reads ours as such styles where it is installed. An RTF file's
// paragraphs and runs show what their own words give, the style's look among them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/tests/package_part.hpp"
#include "testing/files.hpp"
#include "testing/office_suite.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::formats {
namespace named_styles_test {

namespace fs = std::filesystem;
using doc::styles::Style;
using doc::styles::StyleKind;

// The document's style of that name, of that kind.
const Style* named(const doc::Document& d, std::string_view name, StyleKind kind) {
    for (const auto& st : d.styles.styles.get())
        if (st.name == name && st.kind == kind) return &st;
    return nullptr;
}

const doc::para::Paragraph* para_with(const doc::Document& d, std::string_view text) {
    for (const auto& b : d.body)
        if (const auto* p = b->para(); p && p->text.find(text) != std::string::npos) return p;
    return nullptr;
}

// The run holding `text` of the paragraph.
const doc::para::Run* run_with(const doc::para::Paragraph& p, std::string_view text) {
    const std::size_t at = p.text.find(text);
    std::size_t offset = 0;
    for (const auto& r : p.runs) {
        if (at >= offset && at < offset + r.len) return &r;
        offset += r.len;
    }
    return nullptr;
}

TEST(NamedStyles, TheOfficeSuitesStylesAreReadAsStyles) {
    const auto read =
        import("odt", testing::file_bytes(fs::path(testing::testdata_dir()) / "odt/NamedStylesOffice.odt"));
    ASSERT_TRUE(read && *read);
    const doc::Document& d = **read;
    const Style* block = named(d, "Note Block", StyleKind::paragraph);
    const Style* term = named(d, "Key Term", StyleKind::character);
    ASSERT_TRUE(block && term);
    const auto* p = para_with(d, "key term");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->props->style, block->id);
    // The style gives the spacing, the indent and the italic, not the paragraph.
    EXPECT_FALSE(p->props->spaceBefore || p->props->indentLeft);
    const auto* plain = run_with(*p, "note with");
    const auto* key = run_with(*p, "key term");
    ASSERT_TRUE(plain && key);
    EXPECT_FALSE(plain->props->italic);
    EXPECT_EQ(key->props->style, term->id);
    EXPECT_FALSE(key->props->bold) << "the character style's bold";
    // What a paragraph sets over its style is its own.
    const auto* more = para_with(d, "More space below.");
    ASSERT_TRUE(more);
    EXPECT_EQ(more->props->style, block->id);
    // Plain text stays in the body text's style.
    const auto* standard = para_with(d, "Plain.");
    ASSERT_TRUE(standard);
    EXPECT_FALSE(standard->props->style && *standard->props->style != "Normal");
}

// What the office suite's file shows, from OpenDocument through its styles and from RTF through
// each paragraph's and run's own words.
TEST(NamedStyles, TheOfficeSuitesStyledTextShowsItsLook) {
    for (const char* file : {"odt/NamedStylesOffice.odt", "rtf/NamedStylesOffice.rtf"}) {
        SCOPED_TRACE(file);
        const std::string name = file;
        const auto read = import(name.substr(0, 3), testing::file_bytes(fs::path(testing::testdata_dir()) / file));
        ASSERT_TRUE(read && *read);
        const doc::Document& d = **read;
        const auto* p = para_with(d, "key term");
        ASSERT_TRUE(p);
        const auto rp = d.styles.resolve_para_in(*p->props);
        EXPECT_NEAR(rp.spaceBefore, 9, 0.05);
        EXPECT_NEAR(rp.spaceAfter, 3, 0.05);
        EXPECT_NEAR(rp.indentLeft, 18, 0.05);
        const auto* plain = run_with(*p, "note with");
        const auto* key = run_with(*p, "key term");
        ASSERT_TRUE(plain && key);
        EXPECT_TRUE(d.styles.resolve_char_in(p->props->style, nullptr, plain->props.get()).italic);
        const auto rc = d.styles.resolve_char_in(p->props->style, nullptr, key->props.get());
        EXPECT_TRUE(rc.bold && rc.italic);
        EXPECT_EQ(rc.color.rgb, (doc::props::Rgb{0, 0, 0xc0}));
        const auto* more = para_with(d, "More space below.");
        ASSERT_TRUE(more);
        EXPECT_NEAR(d.styles.resolve_para_in(*more->props).spaceAfter, 12, 0.05);
        EXPECT_NEAR(d.styles.resolve_para_in(*more->props).indentLeft, 18, 0.05);
    }
}

// A style of ours based on another of ours, a character style over it, a paragraph with a space
// of its own and a run that sets the style's italic off.
doc::Document ours() {
    doc::Document d;
    Style block;
    block.id = "QuoteBlock";
    block.name = "Quote Block";
    block.kind = StyleKind::paragraph;
    block.basedOn = "Normal";
    block.para.spaceBefore = 6;
    block.para.indentLeft = 24;
    block.chr.italic = true;
    d.styles.upsert(block);
    Style inner;
    inner.id = "QuoteInner";
    inner.name = "Quote Inner";
    inner.kind = StyleKind::paragraph;
    inner.basedOn = "QuoteBlock";
    inner.para.align = doc::props::Align::center;
    inner.chr.color = doc::props::TextColor::of(doc::props::Rgb{0x80, 0, 0});
    d.styles.upsert(inner);
    Style term;
    term.id = "KeyTerm";
    term.name = "Key Term";
    term.kind = StyleKind::character;
    term.chr.bold = true;
    d.styles.upsert(term);
    auto p = doc::para::Paragraph::with_text("Said key term upright", {});
    p.props.mut().style = "QuoteInner";
    p.props.mut().spaceAfter = 10;
    EXPECT_TRUE(p.format(5, 13, [](doc::props::CharProps& c) { c.style = "KeyTerm"; }));
    EXPECT_TRUE(p.format(14, 21, [](doc::props::CharProps& c) { c.italic = false; }));
    d.body = doc::Blocks({doc::para_block(std::move(p))});
    return d;
}

// What `ours()` shows; with `styles` also the styles it is in.
void expect_ours(const doc::Document& d, bool styles) {
    const auto* p = para_with(d, "Said");
    ASSERT_TRUE(p);
    if (styles) {
        const Style* block = named(d, "Quote Block", StyleKind::paragraph);
        const Style* inner = named(d, "Quote Inner", StyleKind::paragraph);
        const Style* term = named(d, "Key Term", StyleKind::character);
        ASSERT_TRUE(block && inner && term);
        EXPECT_EQ(inner->basedOn, block->id);
        EXPECT_EQ(p->props->style, inner->id);
        const auto* key = run_with(*p, "key term");
        ASSERT_TRUE(key);
        EXPECT_EQ(key->props->style, term->id);
    }
    const auto rp = d.styles.resolve_para_in(*p->props);
    EXPECT_NEAR(rp.spaceBefore, 6, 0.01);
    EXPECT_NEAR(rp.spaceAfter, 10, 0.01);
    EXPECT_NEAR(rp.indentLeft, 24, 0.01);
    EXPECT_EQ(rp.align, doc::props::Align::center);
    auto look = [&](std::string_view text) {
        const auto* r = run_with(*p, text);
        EXPECT_TRUE(r) << text;
        return r ? std::pair(r, d.styles.resolve_char_in(p->props->style, nullptr, r->props.get()))
                 : std::pair(r, doc::resolve::ResolvedChar{});
    };
    const auto [said, said_look] = look("Said");
    EXPECT_TRUE(said_look.italic);
    EXPECT_EQ(said_look.color.rgb, (doc::props::Rgb{0x80, 0, 0}));
    EXPECT_FALSE(said_look.bold);
    const auto [key, key_look] = look("key term");
    ASSERT_TRUE(key);
    EXPECT_TRUE(key_look.bold && key_look.italic);
    const auto [upright, upright_look] = look("upright");
    EXPECT_FALSE(upright_look.italic);
}

TEST(NamedStyles, OursAreWrittenAsStylesAndReadBack) {
    const doc::Document d = ours();
    const auto odt = export_("odt", d);
    ASSERT_TRUE(odt && *odt);
    auto part = [&](std::string_view name) { return package_part(**odt, name); };
    const std::string styles = part("styles.xml");
    EXPECT_NE(styles.find(R"(<style:style style:name="Quote_20_Block" style:display-name="Quote Block" )"
                          R"(style:family="paragraph" style:parent-style-name="Standard">)"),
              std::string::npos)
        << styles;
    EXPECT_NE(styles.find(R"(<style:style style:name="Quote_20_Inner" style:display-name="Quote Inner" )"
                          R"(style:family="paragraph" style:parent-style-name="Quote_20_Block">)"),
              std::string::npos);
    EXPECT_NE(
        styles.find(R"(<style:style style:name="Key_20_Term" style:display-name="Key Term" style:family="text">)"),
        std::string::npos);
    const std::string content = part("content.xml");
    EXPECT_NE(content.find(R"(style:parent-style-name="Quote_20_Inner")"), std::string::npos) << content;
    EXPECT_NE(content.find(R"(<text:span text:style-name="Key_20_Term">key term</text:span>)"), std::string::npos);
    EXPECT_EQ(content.find("fo:margin-left"), std::string::npos) << "the style's indent stays the style's";

    const auto rtf = export_("rtf", d);
    ASSERT_TRUE(rtf && *rtf);
    const std::string& r = **rtf;
    EXPECT_NE(r.find(R"({\s10\sbasedon0\snext10)"), std::string::npos) << r;
    EXPECT_NE(r.find(R"( Quote Block;})"), std::string::npos);
    EXPECT_NE(r.find(R"({\s11\sbasedon10\snext11)"), std::string::npos);
    EXPECT_NE(r.find(R"({\*\cs12\additive)"), std::string::npos);
    EXPECT_NE(r.find(R"(\pard\plain\s11)"), std::string::npos);
    EXPECT_NE(r.find(R"({\cs12)"), std::string::npos);

    for (const char* ext : {"odt", "rtf"}) {
        SCOPED_TRACE(ext);
        const auto back = import(ext, std::string_view(ext) == "odt" ? **odt : **rtf);
        ASSERT_TRUE(back && *back);
        const bool styles = std::string_view(ext) == "odt";
        expect_ours(**back, styles);
        // And once more through our own file.
        const auto again = export_(ext, **back);
        ASSERT_TRUE(again && *again);
        const auto twice = import(ext, **again);
        ASSERT_TRUE(twice && *twice);
        expect_ours(**twice, styles);
    }
}

// Styles of the user's named as the writer's own styles are (fixed ones, automatic ones) are
// written under names of their own, and each keeps its look; one named as the headings' common
// style is read back as the paragraph's own look, the heading keeping its style's.
TEST(NamedStyles, NamesLikeTheWritersOwnStayApart) {
    doc::Document d;
    std::vector<doc::SharedBlock> body;
    float indent = 10;
    for (const char* name : {"Heading", "P1", "Standard", "T1"}) {
        Style st;
        st.id = std::string("Mine") + std::to_string(static_cast<int>(indent));
        st.name = name;
        st.kind = StyleKind::paragraph;
        st.basedOn = "Normal";
        st.para.indentLeft = indent;
        indent += 10;
        d.styles.upsert(st);
        auto p = doc::para::Paragraph::with_text(std::string("In ") + name, {});
        p.props.mut().style = st.id;
        body.push_back(doc::para_block(std::move(p)));
    }
    auto heading = doc::para::Paragraph::with_text("A heading", {});
    heading.props.mut().style = "Heading1";
    body.push_back(doc::para_block(std::move(heading)));
    d.body = doc::Blocks(std::move(body));
    const auto bytes = export_("odt", d);
    ASSERT_TRUE(bytes && *bytes);
    const auto back = import("odt", **bytes);
    ASSERT_TRUE(back && *back);
    indent = 10;
    for (const char* name : {"Heading", "P1", "Standard", "T1"}) {
        SCOPED_TRACE(name);
        const auto* p = para_with(**back, std::string("In ") + name);
        ASSERT_TRUE(p);
        if (std::string_view(name) != "Heading") {
            const Style* st = named(**back, name, StyleKind::paragraph);
            ASSERT_TRUE(st);
            EXPECT_EQ(p->props->style, st->id);
        }
        EXPECT_NEAR((*back)->styles.resolve_para_in(*p->props).indentLeft, indent, 0.01);
        indent += 10;
    }
    const auto* h = para_with(**back, "A heading");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->props->style, "Heading1");
    EXPECT_NEAR((*back)->styles.resolve_para_in(*h->props).indentLeft, 0, 0.01);
}

// The office suite reads our files' styles as styles, the base kept, and the text in them.
TEST(NamedStyles, TheOfficeSuiteReadsOursAsStyles) {
    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    const doc::Document d = ours();
    const testing::TempFolder dir("qw-named-styles-");
    for (const char* ext : {"odt", "rtf"}) {
        const auto bytes = export_(ext, d);
        ASSERT_TRUE(bytes && *bytes);
        std::ofstream(dir / (std::string("ours_") + ext + "." + ext), std::ios::binary) << **bytes;
    }
    for (const char* ext : {"odt", "rtf"}) {
        SCOPED_TRACE(ext);
        ASSERT_EQ(testing::office_convert({dir.path(), "fodt", {std::string("ours_") + ext + "." + ext}}), "");
        const std::string flat = testing::file_bytes(dir / (std::string("ours_") + ext + ".fodt"));
        const std::size_t inner = flat.find(R"(style:name="Quote_20_Inner" style:display-name="Quote Inner")");
        ASSERT_NE(inner, std::string::npos) << flat;
        const std::string head = flat.substr(inner, flat.find('>', inner) - inner);
        EXPECT_NE(head.find(R"(style:parent-style-name="Quote_20_Block")"), std::string::npos) << head;
        EXPECT_NE(flat.find(R"(style:name="Key_20_Term" style:display-name="Key Term" style:family="text")"),
                  std::string::npos);
        // The text in the character style (the suite may set its font in a span inside).
        const std::size_t span = flat.find(R"(<text:span text:style-name="Key_20_Term">)");
        ASSERT_NE(span, std::string::npos) << flat;
        EXPECT_LT(flat.find("key term<", span) - span, 100u) << flat.substr(span, 200);
    }
}

// The suite reads the size of Normal's text from our RTF: a document whose default is 11 points
// shows its body text at 11 points there, not at the format's own 12.
TEST(NamedStyles, TheOfficeSuiteShowsNormalsTextAtItsSizeFromRtf) {
    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    doc::Document d;
    d.styles.defaultChr.size = 11;
    d.body = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("Body text", {}))});
    const testing::TempFolder dir("qw-normal-size-");
    const auto bytes = export_("rtf", d);
    ASSERT_TRUE(bytes && *bytes);
    std::ofstream(dir / "size.rtf", std::ios::binary) << **bytes;
    ASSERT_EQ(testing::office_convert({dir.path(), "fodt", {"size.rtf"}}), "");
    const std::string flat = testing::file_bytes(dir / "size.fodt");
    // The body text's style gives 11 points, and neither the paragraph nor its text sets another
    // size over it.
    const auto entry = [&](std::string_view name) {
        const std::size_t at = flat.find("style:name=\"" + std::string(name) + "\"");
        return at == std::string::npos ? std::string() : flat.substr(at, flat.find("</style:style>", at) - at);
    };
    EXPECT_NE(entry("Standard").find(R"(fo:font-size="11pt")"), std::string::npos) << entry("Standard");
    const std::size_t body = flat.find("Body text</text:");
    ASSERT_NE(body, std::string::npos) << flat;
    for (const char* automatic : {"P1", "T1"})
        EXPECT_EQ(entry(automatic).find("fo:font-size=\"12pt\""), std::string::npos) << entry(automatic);
}

}  // namespace named_styles_test
}  // namespace quirewell::formats
