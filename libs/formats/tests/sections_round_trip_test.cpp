// Sections, their page setup and the headers and footers they show, and metafile pictures, kept
// by RTF and OpenDocument files: through our own writers and readers, and as python3-odf reads
// our OpenDocument master pages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docx/read/read.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/hub/model.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/tests/package_part.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"
#include "testing/zip_builder.hpp"
#include "xml/tree.hpp"
#include "zip/archive.hpp"
#include "zip/package.hpp"

namespace quirewell::formats {
namespace {

namespace fs = std::filesystem;
using doc::section::HeaderSet;
using doc::section::SectionProps;
using doc::section::SectionStart;

doc::Document docx(const char* name) {
    auto d = docx::read::read(testing::file_bytes((fs::path(testing::testdata_dir()) / "docx" / name).string()));
    EXPECT_TRUE(d) << name;
    return d ? std::move(*d) : doc::Document();
}

std::string saved(const char* ext, const doc::Document& d) {
    auto out = export_(ext, d);
    EXPECT_TRUE(out && *out) << ext;
    return out && *out ? **out : std::string();
}

doc::Document through(const char* ext, const doc::Document& d, doc::Losses* losses = nullptr) {
    auto back = import(ext, saved(ext, d), losses);
    EXPECT_TRUE(back && *back) << ext;
    return back && *back ? std::move(**back) : doc::Document();
}

std::string part_text(const doc::Document& d, std::optional<std::uint32_t> id) {
    if (!id) return "-";
    std::string t = d.story_text(doc::StoryRef::Part(*id), false);
    while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
    return t;
}

// What each section's pages show at the top and at the bottom, by kind of page, a section
// without a header or footer of a kind showing the one of the section before it, as Word does;
// "" is a blank one, "-" none at all.
std::vector<std::string> shown(const doc::Document& d) {
    std::vector<std::string> out;
    HeaderSet h, f;
    auto inherit = [](HeaderSet& into, const HeaderSet& own) {
        if (own.default_) into.default_ = own.default_;
        if (own.first) into.first = own.first;
        if (own.even) into.even = own.even;
    };
    for (const auto& [at, s] : d.sections()) {
        inherit(h, s->headers);
        inherit(f, s->footers);
        std::string line;
        for (const HeaderSet* set : {&h, &f}) {
            auto blank = [&](std::optional<std::uint32_t> id) {
                const std::string t = part_text(d, id);
                return t == "-" ? std::string() : t;
            };
            line += "[" + (s->titlePage ? "first:" + blank(set->first) + " " : std::string()) +
                    (d.settings.evenOddHeaders ? "odd:" + blank(set->default_) + " even:" + blank(set->even)
                                               : "all:" + blank(set->default_)) +
                    "]";
        }
        out.push_back(line);
    }
    return out;
}

// A section's setup; the distance of the header or footer from the edge where it shows one.
std::string setup(const SectionProps& s, bool header, bool footer) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "start %d page %.0fx%.0f%s margins %.0f %.0f %.0f %.0f cols %u/%.0f%s",
                  static_cast<int>(s.start), s.pageW, s.pageH, s.landscape ? " landscape" : "", s.marginTop,
                  s.marginBottom, s.marginLeft, s.marginRight, s.columns.count,
                  s.columns.count > 1 ? s.columns.space : 0, s.columns.separator ? " line" : "");
    std::string out = buf;
    if (header) out += " header at " + std::to_string(std::lround(s.header));
    if (footer) out += " footer at " + std::to_string(std::lround(s.footer));
    if (s.titlePage) out += " title";
    if (s.pageNumStart) out += " from " + std::to_string(*s.pageNumStart);
    out += " numbers " + std::string(s.pageNumFormat.ooxml());
    return out;
}

std::vector<std::string> setups(const doc::Document& d) {
    std::vector<std::string> out;
    bool header = false, footer = false;
    auto any = [](const HeaderSet& h) { return h.default_ || h.first || h.even; };
    for (const auto& [at, s] : d.sections()) {
        header = header || any(s->headers);
        footer = footer || any(s->footers);
        out.push_back(setup(*s, header, footer));
    }
    return out;
}

// The pages of the document with the headers: a title page of its own with a header of its
// own, a section that goes on on the same page, sections with the headers of the one before,
// a header of their own and odd and even headers.
TEST(SectionsThroughRtfAndOdt, EverySectionShowsTheHeadersItShowedBefore) {
    const doc::Document d = docx("Headers.docx");
    const std::vector<std::string> want = {
        "[first:First page header. odd:Normal header. even:][first: odd: even:]",
        "[first:First page header. odd:Normal header. even:][first: odd: even:]",
        "[first:First page header. odd:Normal header. even:][first: odd: even:]",
        "[odd:Just a plain header. even:][odd: even:]",
        "[odd:ODD/even \u2026 BLACK. even:Odd/EVEN.. white][odd: even:]",
    };
    ASSERT_EQ(shown(d), want) << "the document as Word shows it";
    for (const char* ext : {"rtf", "odt"}) {
        SCOPED_TRACE(ext);
        doc::Losses losses;
        const doc::Document back = through(ext, d, &losses);
        EXPECT_EQ(shown(back), want);
        EXPECT_EQ(setups(back), setups(d));
        EXPECT_TRUE(losses.empty());
    }
}

// Each part of a section's setup that both formats carry, and the ways a section starts that
// RTF has.
TEST(SectionsThroughRtfAndOdt, PageSetupsOfEachSection) {
    struct Case {
        const char* what;
        void (*change)(SectionProps&);
        bool rtf_only = false;
    };
    const Case cases[] = {
        {"a landscape page", [](SectionProps& s) { s.pageW = 842, s.pageH = 595, s.landscape = true; }},
        {"margins and the header and footer distances",
         [](SectionProps& s) {
             s.marginTop = 90, s.marginBottom = 80, s.marginLeft = 50, s.marginRight = 40;
             s.header = 20, s.footer = 25;
         }},
        {"three columns with a line between them",
         [](SectionProps& s) { s.columns.count = 3, s.columns.space = 18, s.columns.separator = true; }},
        {"a title page and pages numbered from 5", [](SectionProps& s) { s.titlePage = true, s.pageNumStart = 5; }},
        // OpenDocument page layouts carry no form of the page numbers.
        {"pages numbered from 5 in small roman numerals",
         [](SectionProps& s) { s.pageNumStart = 5, s.pageNumFormat = doc::NumFormat::lowerRoman; }, true},
        {"capital letters", [](SectionProps& s) { s.pageNumFormat = doc::NumFormat::upperLetter; }, true},
        {"starting on an odd page", [](SectionProps& s) { s.start = SectionStart::oddPage; }, true},
        {"starting on an even page", [](SectionProps& s) { s.start = SectionStart::evenPage; }, true},
        {"starting in the next column", [](SectionProps& s) { s.start = SectionStart::nextColumn; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc::Document d;
        auto first = doc::para::Paragraph::with_text("one", {});
        first.section = SectionProps{};
        c.change(*first.section);
        // With a header and a footer, which the distances and the title page are for.
        first.section->headers.default_ =
            d.add_part(doc::PartKind::header, doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("h", {}))}));
        first.section->footers.default_ =
            d.add_part(doc::PartKind::footer, doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("f", {}))}));
        d.body = doc::Blocks(
            {doc::para_block(std::move(first)), doc::para_block(doc::para::Paragraph::with_text("two", {}))});
        d.lastSection.pageW = 595;
        d.lastSection.pageH = 842;
        c.change(d.lastSection);
        d.lastSection.start = SectionStart::nextPage;
        for (const char* ext : {"rtf", "odt"}) {
            if (c.rtf_only && std::string_view(ext) == "odt") continue;
            SCOPED_TRACE(ext);
            const doc::Document back = through(ext, d);
            EXPECT_EQ(setups(back), setups(d));
        }
    }
}

// A section that goes on on the page of the one before has no page of its own: RTF says so,
// and OpenDocument writes it as a text section with its columns.
TEST(SectionsThroughRtfAndOdt, ASectionWithoutAPageOfItsOwn) {
    doc::Document d;
    auto a = doc::para::Paragraph::with_text("one", {});
    a.section = SectionProps{};
    auto b = doc::para::Paragraph::with_text("two", {});
    b.section = SectionProps{};
    b.section->start = SectionStart::continuous;
    b.section->columns.count = 2;
    d.body = doc::Blocks({doc::para_block(std::move(a)), doc::para_block(std::move(b)),
                          doc::para_block(doc::para::Paragraph::with_text("three", {}))});
    for (const char* ext : {"rtf", "odt"}) {
        SCOPED_TRACE(ext);
        const doc::Document back = through(ext, d);
        ASSERT_EQ(back.sections().size(), 3u);
        EXPECT_EQ(back.sections()[1].second->start, SectionStart::continuous);
        EXPECT_EQ(back.sections()[1].second->columns.count, 2u);
        EXPECT_EQ(back.story_text(doc::StoryRef::Body(), false), "one\ntwo\nthree");
    }
}

// A section that begins with a table (a landscape page for it) keeps the table: the table is the
// first block on its pages, not the last of the portrait section before.
TEST(SectionsThroughRtfAndOdt, ASectionThatBeginsWithATableKeepsIt) {
    doc::Document d;
    auto a = doc::para::Paragraph::with_text("portrait", {});
    a.section = SectionProps{};
    doc::table::Table t(1, 1, 468);
    t.rows[0].cells[0].blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("cell", {}))});
    d.body = doc::Blocks({doc::para_block(std::move(a)), doc::SharedBlock::make(t),
                          doc::para_block(doc::para::Paragraph::with_text("after", {}))});
    d.lastSection.pageW = 792;
    d.lastSection.pageH = 612;
    d.lastSection.landscape = true;
    for (const char* ext : {"rtf", "odt"}) {
        SCOPED_TRACE(ext);
        const doc::Document back = through(ext, d);
        const auto sections = back.sections();
        ASSERT_EQ(sections.size(), 2u);
        // The first section ends with its paragraph; the table opens the landscape one.
        ASSERT_TRUE(back.body[0]->para());
        EXPECT_EQ(back.body[0]->para()->plain_text(), "portrait");
        EXPECT_TRUE(back.body[0]->para()->section);
        EXPECT_FALSE(sections[0].second->landscape);
        EXPECT_TRUE(back.body[1]->is_table());
        EXPECT_TRUE(back.lastSection.landscape);
        EXPECT_EQ(back.lastSection.pageW, 792);
    }
}

// A list that goes on from one page-starting section into the next stays one list.
TEST(SectionsThroughRtfAndOdt, AListGoesOnAcrossASectionBreak) {
    model::Flow f;
    for (const char* text : {"one", "two", "three"}) {
        model::Para p;
        p.push_text(text, {});
        p.list = model::ListMark{true, 0};
        f.blocks.emplace_back(std::move(p));
    }
    f.blocks[0].para()->section = SectionProps{};
    const doc::Document d = model::to_doc_in(SectionProps{}, f);
    for (const char* ext : {"rtf", "odt"}) {
        SCOPED_TRACE(ext);
        const doc::Document back = through(ext, d);
        ASSERT_EQ(back.sections().size(), 2u);
        ASSERT_EQ(back.body.size(), 3u);
        std::set<std::uint32_t> lists;
        for (const auto& b : back.body) {
            const auto* p = b->para();
            ASSERT_TRUE(p && p->props->numbering);
            lists.insert(p->props->numbering->num);
        }
        EXPECT_EQ(lists.size(), 1u) << "one list";
    }
}

// A section that goes on on the page of the one before stands as a text section, which no list
// item can hold: the list ends before it and again before it ends, and the file stays well formed.
TEST(SectionsThroughRtfAndOdt, AListEndsAtATextSection) {
    model::Flow f;
    for (const char* text : {"one", "two", "three", "four"}) {
        model::Para p;
        p.push_text(text, {});
        p.list = model::ListMark{false, 0};
        f.blocks.emplace_back(std::move(p));
    }
    f.blocks[0].para()->section = SectionProps{};
    f.blocks[2].para()->section = SectionProps{};
    f.blocks[2].para()->section->start = SectionStart::continuous;
    const doc::Document d = model::to_doc_in(SectionProps{}, f);
    const auto bytes = export_("odt", d);
    ASSERT_TRUE(bytes && *bytes);
    const std::string content = package_part(**bytes, "content.xml");
    EXPECT_TRUE(xml::parse_ns(content)) << content;
    const std::size_t open = content.find("<text:section "), close = content.find("</text:section>");
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    // Every list ends before the section's start and before its end.
    auto lists_balanced = [&](std::size_t upto) {
        std::size_t starts = 0, ends = 0;
        for (std::size_t at = content.find("<text:list ", 0); at < upto; at = content.find("<text:list ", at + 1))
            ++starts;
        for (std::size_t at = content.find("</text:list>", 0); at < upto; at = content.find("</text:list>", at + 1))
            ++ends;
        return starts == ends;
    };
    EXPECT_TRUE(lists_balanced(open));
    EXPECT_TRUE(lists_balanced(close));
    const doc::Document back = through("odt", d);
    EXPECT_EQ(back.story_text(doc::StoryRef::Body(), false), "one\ntwo\nthree\nfour");
    ASSERT_EQ(back.sections().size(), 3u);
    EXPECT_EQ(back.sections()[1].second->start, SectionStart::continuous);
}

// Footers of every kind, and a header made of a table.
TEST(SectionsThroughRtfAndOdt, FootersOfEveryKindAndAHeaderTable) {
    doc::Document d;
    d.settings.evenOddHeaders = true;
    d.lastSection.titlePage = true;
    auto add = [&](doc::PartKind kind, const char* text) {
        return d.add_part(kind, doc::Blocks({doc::para_block(doc::para::Paragraph::with_text(text, {}))}));
    };
    d.lastSection.footers = {add(doc::PartKind::footer, "odd foot"), add(doc::PartKind::footer, "first foot"),
                             add(doc::PartKind::footer, "even foot")};
    doc::table::Table t(1, 2, 200);
    t.rows[0].cells[0].blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("left", {}))});
    t.rows[0].cells[1].blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("right", {}))});
    d.lastSection.headers.default_ = d.add_part(
        doc::PartKind::header,
        doc::Blocks({doc::SharedBlock::make(t), doc::para_block(doc::para::Paragraph::with_text("top", {}))}));
    d.body = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("body", {}))});
    const std::string header = part_text(d, d.lastSection.headers.default_);
    for (const char* ext : {"rtf", "odt"}) {
        SCOPED_TRACE(ext);
        const doc::Document back = through(ext, d);
        EXPECT_EQ(shown(back), (std::vector<std::string>{"[first: odd:" + header +
                                                         " even:][first:first foot odd:odd foot even:even foot]"}));
        const auto& blocks = back.parts.at(*back.lastSection.headers.default_).blocks;
        ASSERT_FALSE(blocks.empty());
        EXPECT_TRUE(blocks[0]->table()) << "the header's table stays a table";
    }
}

// A section whose first paragraph holds nothing but a page break starts with a page on which
// nothing but its headers stand: the break still breaks there, which a break before a paragraph
// at the top of a page does not.
TEST(SectionsThroughRtfAndOdt, ABreakFirstInASectionStillBreaks) {
    doc::Document d;
    auto end = doc::para::Paragraph::with_text("one", {});
    end.section = SectionProps{};
    d.body = doc::Blocks({doc::para_block(std::move(end)), doc::para_block(doc::para::Paragraph::with_text("\f", {})),
                          doc::para_block(doc::para::Paragraph::with_text("two", {}))});
    auto breaks = [](const doc::Document& doc) {
        std::string out;
        for (const auto& b : doc.body)
            if (const auto* p = b->para())
                out += std::string(p->props->pageBreakBefore.value_or(false) ? "^" : "") +
                       (p->text == "\f" ? std::string("<break>") : p->text) + (p->section ? "|" : " ");
        return out;
    };
    // RTF has the break itself; OpenDocument breaks before the paragraph after it.
    EXPECT_EQ(breaks(through("rtf", d)), "one|<break> two ");
    EXPECT_EQ(breaks(through("odt", d)), "one| ^two ");
}

// A story's first paragraph with its page fields as {INSTRUCTION:shown number}.
std::string with_fields(const doc::Document& d, std::optional<std::uint32_t> id) {
    if (!id || !d.parts.count(*id)) return "-";
    const auto& blocks = d.parts.at(*id).blocks;
    const doc::para::Paragraph* p = blocks.empty() ? nullptr : blocks[0]->para();
    if (!p) return "-";
    std::string out;
    std::size_t object = 0;
    for (std::size_t i = 0; i < p->text.size();) {
        if (p->text.compare(i, 3, "\uFFFC") == 0) {
            if (object < p->objects.size())
                if (const auto* f = p->objects[object].as<doc::para::obj::Field>())
                    out += "{" + f->instr + ":" + f->result + "}";
            ++object;
            i += 3;
        } else {
            out += p->text[i++];
        }
    }
    return out;
}

// Page numbers and counts in a footer stay fields, which the office suite fills in page by page
// (the count of a section's pages only in RTF: OpenDocument has no such field).
TEST(SectionsThroughRtfAndOdt, PageFieldsInAFooterStayFields) {
    doc::Document d;
    doc::para::Paragraph foot;
    namespace obj = doc::para::obj;
    foot.text = "Page \uFFFC of \uFFFC (\uFFFC)";
    foot.objects = {doc::para::InlineObject(obj::Field{" PAGE  \\* MERGEFORMAT ", "1", false, false, ""}),
                    doc::para::InlineObject(obj::Field{"NUMPAGES", "3", false, false, ""}),
                    doc::para::InlineObject(obj::Field{"SECTIONPAGES", "2", false, false, ""})};
    doc::props::CharProps bold;
    bold.bold = true;
    foot.runs = {doc::para::Run{foot.text.size(), doc::Cow<doc::props::CharProps>(bold)}};
    d.lastSection.footers.default_ = d.add_part(doc::PartKind::footer, doc::Blocks({doc::para_block(std::move(foot))}));
    d.body = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("body", {}))});
    const struct {
        const char* ext;
        const char* footer;
    } cases[] = {
        {"rtf", "Page {PAGE:1} of {NUMPAGES:3} ({SECTIONPAGES:2})"},
        {"odt", "Page {PAGE:1} of {NUMPAGES:3} (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const doc::Document back = through(c.ext, d);
        EXPECT_EQ(with_fields(back, back.lastSection.footers.default_), c.footer);
        // The fields keep the text's formatting.
        const auto& p = *back.parts.at(*back.lastSection.footers.default_).blocks.at(0)->para();
        for (const auto& run : p.runs) EXPECT_TRUE(run.props->bold.value_or(false));
    }
}

// The page numbers in the footers of a file the office suite wrote are read as page fields.
TEST(SectionsThroughRtfAndOdt, PageNumbersOfARealFileAreFields) {
    auto d = import(
        "odt", testing::file_bytes((fs::path(testing::testdata_dir()) / "odt" / "compdocfileformat.odt").string()));
    ASSERT_TRUE(d && *d);
    std::set<std::string> footers;
    for (const auto& [at, s] : (*d)->sections()) {
        footers.insert(with_fields(**d, s->footers.default_));
        footers.insert(with_fields(**d, s->footers.even));
    }
    EXPECT_TRUE(footers.count("\t\t{PAGE:25}")) << ::testing::PrintToString(footers);
    EXPECT_TRUE(footers.count("{PAGE:25}")) << ::testing::PrintToString(footers);
}

// A footer's page numbers are its fields; the bare page number word of older RTF writers is
// not one of the words read, so the footer keeps the text and the field around it.
TEST(SectionsThroughRtfAndOdt, AnRtfFootersPageNumbersAreItsFields) {
    auto d = import("rtf", std::string("{\\rtf1 {\\footer Page \\chpgn  of {\\field{\\*\\fldinst {\\b  NUMPAGES }}"
                                       "{\\fldrslt {\\b 9}}}}x\\par}"));
    ASSERT_TRUE(d && *d);
    EXPECT_EQ(with_fields(**d, (*d)->lastSection.footers.default_), "Page  of {NUMPAGES:9}");
}

// The office suite's own RTF and OpenDocument files of a footer "Page N of M" read as fields.
TEST(SectionsThroughRtfAndOdt, PageFieldsTheOfficeSuiteWrote) {
    for (const char* file : {"rtf/PageFieldsOffice.rtf", "odt/PageFieldsOffice.odt"}) {
        SCOPED_TRACE(file);
        const std::string ext = fs::path(file).extension().string().substr(1);
        auto d = import(ext, testing::file_bytes((fs::path(testing::testdata_dir()) / file).string()));
        ASSERT_TRUE(d && *d);
        EXPECT_EQ(with_fields(**d, (*d)->lastSection.footers.default_), "Page {PAGE:3} of {NUMPAGES:3}");
    }
}

// The link each field of a story's first paragraph is in ("" for none), in order.
std::vector<std::string> field_links(const doc::Document& d, std::optional<std::uint32_t> id) {
    std::vector<std::string> out;
    if (!id || !d.parts.count(*id) || d.parts.at(*id).blocks.empty()) return out;
    const doc::para::Paragraph* p = d.parts.at(*id).blocks[0]->para();
    if (!p) return out;
    std::size_t run = 0, run_end = p->runs.empty() ? 0 : p->runs[0].len, object = 0;
    for (std::size_t i = 0; i < p->text.size(); ++i) {
        while (run + 1 < p->runs.size() && i >= run_end) run_end += p->runs[++run].len;
        if (p->text.compare(i, 3, "\uFFFC") != 0) continue;
        if (object < p->objects.size() && p->objects[object].as<doc::para::obj::Field>())
            out.push_back(run < p->runs.size() && i < run_end ? p->runs[run].props->link.value_or("") : "");
        ++object;
    }
    return out;
}

// A page field's own number form (its `\*` switch), two fields side by side and a page number
// that is a link's text come back as they were.
TEST(SectionsThroughRtfAndOdt, PageFieldsKeepTheirNumberFormsNeighboursAndLinks) {
    namespace obj = doc::para::obj;
    doc::para::Paragraph foot;
    foot.text = "\uFFFC/\uFFFC \uFFFC\uFFFC \uFFFC";
    foot.objects = {doc::para::InlineObject(obj::Field{"PAGE \\* roman", "iv", false, false, ""}),
                    doc::para::InlineObject(obj::Field{" NUMPAGES  \\* ALPHABETIC ", "C", false, false, ""}),
                    doc::para::InlineObject(obj::Field{"PAGE", "4", false, false, ""}),
                    doc::para::InlineObject(obj::Field{"PAGE", "4", false, false, ""}),
                    doc::para::InlineObject(obj::Field{"PAGE \\* ROMAN \\* MERGEFORMAT", "IV", false, false, ""})};
    doc::props::CharProps link;
    link.link = "https://example.com/";
    const std::size_t linked = foot.text.size() - 3;
    foot.runs = {doc::para::Run{linked, doc::Cow<doc::props::CharProps>(doc::props::CharProps{})},
                 doc::para::Run{3, doc::Cow<doc::props::CharProps>(link)}};
    doc::Document d;
    d.lastSection.footers.default_ = d.add_part(doc::PartKind::footer, doc::Blocks({doc::para_block(std::move(foot))}));
    d.body = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("body", {}))});
    for (const char* ext : {"rtf", "odt"}) {
        SCOPED_TRACE(ext);
        const doc::Document back = through(ext, d);
        const auto id = back.lastSection.footers.default_;
        EXPECT_EQ(with_fields(back, id),
                  "{PAGE \\* roman:iv}/{NUMPAGES \\* ALPHABETIC:C} {PAGE:4}{PAGE:4} {PAGE \\* ROMAN:IV}");
        EXPECT_EQ(field_links(back, id), (std::vector<std::string>{"", "", "", "", "https://example.com/"}));
    }
}

// The office suite's RTF and OpenDocument files of a footer with page fields of their own number
// forms, two side by side and one in a link.
TEST(SectionsThroughRtfAndOdt, PageFieldFormsTheOfficeSuiteWrote) {
    for (const char* file : {"rtf/PageFormsOffice.rtf", "odt/PageFormsOffice.odt"}) {
        SCOPED_TRACE(file);
        const std::string ext = fs::path(file).extension().string().substr(1);
        auto d = import(ext, testing::file_bytes((fs::path(testing::testdata_dir()) / file).string()));
        ASSERT_TRUE(d && *d);
        const auto id = (*d)->lastSection.footers.default_;
        EXPECT_EQ(with_fields(**d, id),
                  "Page {PAGE \\* roman:iii} of {NUMPAGES \\* ALPHABETIC:C} twice "
                  "{PAGE:3}{PAGE:3} link {PAGE \\* ROMAN:III} empty {PAGE:3}");
        EXPECT_EQ(field_links(**d, id), (std::vector<std::string>{"", "", "", "", "https://example.com/", ""}));
    }
}

// Page fields that another program left empty still read as fields.
TEST(SectionsThroughRtfAndOdt, EmptyPageFieldsAreFieldsStill) {
    auto d = import(
        "odt", testing::file_bytes((fs::path(testing::testdata_dir()) / "odt" / "EmptyPageFieldsOdfpy.odt").string()));
    ASSERT_TRUE(d && *d);
    EXPECT_EQ(with_fields(**d, (*d)->lastSection.footers.default_), "Page {PAGE:1} of {NUMPAGES:1}");
}

// The fields of a header's first paragraph: whether each keeps its text (a fixed date).
std::vector<bool> fields_locked(const doc::Document& d, std::optional<std::uint32_t> id) {
    std::vector<bool> out;
    if (!id || !d.parts.count(*id) || d.parts.at(*id).blocks.empty()) return out;
    if (const doc::para::Paragraph* p = d.parts.at(*id).blocks[0]->para())
        for (const auto& o : p->objects)
            if (const auto* f = o.as<doc::para::obj::Field>()) out.push_back(f->locked);
    return out;
}

// Dates and the names of chapters in a header stay fields: a date with its picture (and, fixed,
// the date it keeps), a chapter by its heading level. OpenDocument names a chapter by heading
// level only: a reference to another style stays its text there; its dates come back as the
// text they show.
TEST(SectionsThroughRtfAndOdt, DateAndChapterFieldsInAHeaderStayFields) {
    namespace obj = doc::para::obj;
    doc::para::Paragraph head;
    head.text = "\uFFFC|\uFFFC|\uFFFC|\uFFFC|\uFFFC|\uFFFC|\uFFFC";
    head.objects = {
        doc::para::InlineObject(obj::Field{" STYLEREF  1 \\* MERGEFORMAT ", "Beta", false, false, ""}),
        doc::para::InlineObject(obj::Field{"STYLEREF \"Heading 2\"", "Sub", false, false, ""}),
        doc::para::InlineObject(obj::Field{"STYLEREF \"Quote\"", "Said", false, false, ""}),
        doc::para::InlineObject(obj::Field{"DATE \\@ \"dd MMMM yyyy\"", "05 March 2024", true, false, ""}),
        doc::para::InlineObject(
            obj::Field{"DATE \\@ \"h:mm AM/PM 'on' dddd\"", "9:05 AM on Tuesday", false, false, ""}),
        doc::para::InlineObject(obj::Field{"DATE \\@ \"h:mm AM/PM 'on' dddd\"", "9:05 PM on Tuesday", true, false, ""}),
        doc::para::InlineObject(obj::Field{"DATE \\@ \"dd MMMM yyyy\"", "someday", true, false, ""})};
    head.runs = {doc::para::Run{head.text.size(), doc::Cow<doc::props::CharProps>(doc::props::CharProps{})}};
    doc::Document d;
    d.lastSection.headers.default_ = d.add_part(doc::PartKind::header, doc::Blocks({doc::para_block(std::move(head))}));
    d.body = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("body", {}))});
    const struct {
        const char* ext;
        const char* header;
        std::vector<bool> locked;
    } cases[] = {
        {"rtf",
         "{STYLEREF  1 \\* MERGEFORMAT:Beta}|{STYLEREF \"Heading 2\":Sub}|{STYLEREF \"Quote\":Said}|"
         "{DATE \\@ \"dd MMMM yyyy\":05 March 2024}|{DATE \\@ \"h:mm AM/PM 'on' dddd\":9:05 AM on Tuesday}|"
         "{DATE \\@ \"h:mm AM/PM 'on' dddd\":9:05 PM on Tuesday}|{DATE \\@ \"dd MMMM yyyy\":someday}",
         {false, false, false, true, false, true, true}},
        {"odt",
         "{STYLEREF 1:Beta}|{STYLEREF 2:Sub}|Said|05 March 2024|9:05 AM on Tuesday|9:05 PM on Tuesday|someday",
         {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const doc::Document back = through(c.ext, d);
        EXPECT_EQ(with_fields(back, back.lastSection.headers.default_), c.header);
        EXPECT_EQ(fields_locked(back, back.lastSection.headers.default_), c.locked);
    }
}

// The office suite's RTF and OpenDocument files of a header with a chapter's name and a fixed
// date (its OpenDocument file leaves the chapter's text empty; the date is the text it shows).
TEST(SectionsThroughRtfAndOdt, DateAndChapterFieldsTheOfficeSuiteWrote) {
    const struct {
        const char* file;
        const char* header;
        std::vector<bool> locked;
    } cases[] = {
        {"rtf/ChapterDateOffice.rtf",
         "Chapter: {STYLEREF  1 \\* MERGEFORMAT:Beta} dated {DATE \\@\"dd\\ MMMM\\ yyyy\":05 March 2024}",
         {false, true}},
        {"odt/ChapterDateOffice.odt", "Chapter: {STYLEREF 1:} dated 05 March 2024", {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string ext = fs::path(c.file).extension().string().substr(1);
        auto d = import(ext, testing::file_bytes((fs::path(testing::testdata_dir()) / c.file).string()));
        ASSERT_TRUE(d && *d);
        const auto id = (*d)->lastSection.headers.default_;
        EXPECT_EQ(with_fields(**d, id), c.header);
        EXPECT_EQ(fields_locked(**d, id), c.locked);
    }
}

// A chapter's number and a chapter's name are two references to the heading: the number one
// shows the heading's number, never its text, and is written back as a number.
TEST(SectionsThroughRtfAndOdt, AChaptersNumberIsNoSecondName) {
    auto d = import(
        "odt", testing::file_bytes((fs::path(testing::testdata_dir()) / "odt" / "compdocfileformat.odt").string()));
    ASSERT_TRUE(d && *d);
    std::vector<std::string> headers;
    for (const auto& [at, s] : (**d).sections())
        for (auto id : {s->headers.default_, s->headers.even})
            if (id) headers.push_back(with_fields(**d, id));
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers[0], "\t\t{STYLEREF 2 \\w:9} {STYLEREF 2:Glossary}");

    namespace obj = doc::para::obj;
    doc::para::Paragraph head;
    head.text = "\uFFFC \uFFFC \uFFFC";
    head.objects = {doc::para::InlineObject(obj::Field{"STYLEREF 1 \\w", "3", false, false, ""}),
                    doc::para::InlineObject(obj::Field{"STYLEREF \"Heading 2\" \\n", "3.1", false, false, ""}),
                    doc::para::InlineObject(obj::Field{"STYLEREF 1", "Name", false, false, ""})};
    head.runs = {doc::para::Run{head.text.size(), doc::Cow<doc::props::CharProps>(doc::props::CharProps{})}};
    doc::Document two;
    two.lastSection.headers.default_ =
        two.add_part(doc::PartKind::header, doc::Blocks({doc::para_block(std::move(head))}));
    two.body = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("body", {}))});
    const doc::Document back = through("odt", two);
    EXPECT_EQ(with_fields(back, back.lastSection.headers.default_),
              "{STYLEREF 1 \\w:3} {STYLEREF 2 \\w:3.1} {STYLEREF 1:Name}");
}

// Headings whose outline numbering shows no label (as the office suite's DOCX files have them)
// are no list items: written as such, they showed a bullet.
TEST(SectionsThroughRtfAndOdt, HeadingsWithoutALabelAreNoListItems) {
    auto read = docx::read::read(
        testing::file_bytes((fs::path(testing::testdata_dir()) / "docx" / "ChapterDateOffice.docx").string()));
    ASSERT_TRUE(read);
    const doc::Document d = std::move(*read);
    for (const char* ext : {"rtf", "odt"}) {
        SCOPED_TRACE(ext);
        const doc::Document back = through(ext, d);
        std::vector<std::string> listed;
        for (const auto& b : back.body)
            if (const auto* p = b->para(); p && !p->plain_text().empty())
                listed.push_back(p->plain_text() + (p->props->numbering ? " (listed)" : ""));
        EXPECT_EQ(listed, (std::vector<std::string>{"Alpha", "one", "Beta", "two"}));
    }
    // The office suite's RTF file of the same headings (their list levels: \levelnfc255).
    auto rtf = import(
        "rtf", testing::file_bytes((fs::path(testing::testdata_dir()) / "rtf" / "ChapterDateOffice.rtf").string()));
    ASSERT_TRUE(rtf && *rtf);
    for (const auto& b : (*rtf)->body) {
        if (const auto* p = b->para()) {
            EXPECT_FALSE(p->props->numbering) << p->plain_text();
        }
    }
}

// Sections that start on an odd page, on an even page and in the next column keep those starts
// through RTF; through OpenDocument, whose page layouts are not read for the side they are for
// and whose column breaks start no section, each comes back starting on the next page.
TEST(SectionsThroughRtfAndOdt, OddEvenAndNextColumnStartsComeBackThroughRtf) {
    auto starts = [](const doc::Document& doc) {
        std::vector<SectionStart> out;
        for (const auto& [at, s] : doc.sections()) out.push_back(s->start);
        return out;
    };
    const doc::Document d = docx("SectionStarts.docx");
    const std::vector<SectionStart> want = {SectionStart::nextPage, SectionStart::oddPage, SectionStart::evenPage,
                                            SectionStart::nextPage, SectionStart::nextColumn};
    ASSERT_EQ(starts(d), want);
    const std::vector<SectionStart> odt = {SectionStart::nextPage, SectionStart::nextPage, SectionStart::nextPage,
                                           SectionStart::nextPage, SectionStart::nextPage};
    for (const char* ext : {"rtf", "odt"}) {
        SCOPED_TRACE(ext);
        const doc::Document back = through(ext, d);
        EXPECT_EQ(starts(back), std::string_view(ext) == "odt" ? odt : want);
        EXPECT_EQ(shown(back), shown(d));  // the footer on every page
    }
}

// Insertions and deletions in a header stay tracked changes, with their authors.
TEST(SectionsThroughRtfAndOdt, TrackedChangesInAHeaderStayTracked) {
    doc::para::Paragraph head = doc::para::Paragraph::with_text("Head added gone", {});
    doc::props::CharProps inserted, deleted;
    inserted.ins = 0;
    deleted.del = 1;
    head.runs = {doc::para::Run{5, doc::Cow<doc::props::CharProps>(doc::props::CharProps{})},
                 doc::para::Run{5, doc::Cow<doc::props::CharProps>(inserted)},
                 doc::para::Run{5, doc::Cow<doc::props::CharProps>(deleted)}};
    doc::Document d;
    d.revisions = {{doc::RevisionKind::insert, "Ann", "2024-01-02T03:04:00Z", std::nullopt},
                   {doc::RevisionKind::delete_, "Bob", "2024-01-02T03:05:00Z", std::nullopt}};
    d.lastSection.headers.default_ = d.add_part(doc::PartKind::header, doc::Blocks({doc::para_block(std::move(head))}));
    d.body = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("body", {}))});
    for (const char* ext : {"rtf", "odt"}) {
        SCOPED_TRACE(ext);
        const doc::Document back = through(ext, d);
        ASSERT_TRUE(back.lastSection.headers.default_);
        const auto* p = back.parts.at(*back.lastSection.headers.default_).blocks.at(0)->para();
        ASSERT_TRUE(p);
        // Each run as its text with the change it is part of: "+author" inserted, "-author" deleted.
        std::string runs;
        std::size_t at = 0;
        for (const auto& run : p->runs) {
            std::string mark;
            if (run.props->ins && *run.props->ins < back.revisions.size())
                mark = "+" + back.revisions[*run.props->ins].author;
            if (run.props->del && *run.props->del < back.revisions.size())
                mark = "-" + back.revisions[*run.props->del].author;
            runs += "[" + p->text.substr(at, run.len) + mark + "]";
            at += run.len;
        }
        EXPECT_EQ(runs, "[Head ][added+Ann][ gone-Bob]");
    }
}

// The header and footer of the master page of a file the office suite wrote.
TEST(SectionsThroughRtfAndOdt, TheMasterPageOfARealFileGivesItsHeaderAndFooter) {
    doc::Losses losses;
    auto d = import(
        "odt", testing::file_bytes((fs::path(testing::testdata_dir()) / "odt" / "HeaderFooter.odt").string()), &losses);
    ASSERT_TRUE(d && *d);
    const auto& s = (*d)->lastSection;
    EXPECT_EQ(part_text(**d, s.headers.default_), "HELLO HEADER!");
    EXPECT_EQ(part_text(**d, s.footers.default_), "HELLLO FOOTER!");
    EXPECT_FALSE(s.headers.first || s.headers.even || s.titlePage || (*d)->settings.evenOddHeaders);
    // 2cm from the top edge to the header, whose spacing of 0.499cm the text begins below.
    EXPECT_NEAR(s.header, 56.69f, 0.01f);
    EXPECT_NEAR(s.marginTop, 70.84f, 0.01f);
    EXPECT_EQ(losses.count(doc::LeftOut::header), 0u);
    EXPECT_EQ(losses.count(doc::LeftOut::footer), 0u);
    EXPECT_EQ(losses.count(doc::LeftOut::comment), 1u) << "the header's comment alone: those of the text are read";
}

// A master page whose page layout is missing, or names one the file does not hold, is passed
// over: the text opens whole on the new-document page, without that master page's header and
// footer.
TEST(SectionsThroughRtfAndOdt, AMasterPageWithoutItsPageLayoutIsPassedOver) {
    const std::string original =
        testing::file_bytes((fs::path(testing::testdata_dir()) / "odt" / "HeaderFooter.odt").string());
    auto whole = import("odt", original);
    ASSERT_TRUE(whole && *whole);
    auto archive = zip::Archive::open(original, 64);
    ASSERT_TRUE(archive);
    for (std::string_view replacement : {"", " style:page-layout-name=\"NoSuchLayout\""}) {
        std::vector<testing::ZipItem> items;
        for (std::size_t i = 0; i < archive->entries().size(); ++i) {
            auto data = archive->open_entry(i);
            ASSERT_TRUE(data);
            auto bytes = archive->read(*data, 1 << 24, 0);
            ASSERT_TRUE(bytes);
            std::string content = *bytes;
            const std::string& name = archive->entries()[i].name;
            if (name == "styles.xml") {
                const std::string attr = " style:page-layout-name=\"Mpm1\">";
                const std::size_t at = content.find(attr);
                ASSERT_NE(at, std::string::npos);
                content.replace(at, attr.size(), std::string(replacement) + ">");
            }
            items.emplace_back(name, std::move(content), name == "mimetype" ? 0 : 8);
        }
        doc::Losses losses;
        auto d = import("odt", testing::build_zip(items), &losses);
        ASSERT_TRUE(d && *d) << replacement;
        const auto& s = (*d)->lastSection;
        EXPECT_EQ((*d)->story_text(doc::StoryRef::Body(), false), (*whole)->story_text(doc::StoryRef::Body(), false))
            << replacement;
        EXPECT_EQ(part_text(**d, s.headers.default_), "-") << replacement;
        EXPECT_EQ(part_text(**d, s.footers.default_), "-") << replacement;
        EXPECT_EQ(s.pageW, 612.0f);
        EXPECT_EQ(s.pageH, 792.0f);
    }
}

// A title page's master page that the next page follows with another: the section's first page
// shows the title page's (blank) header, the pages after it the other master page's.
TEST(SectionsThroughRtfAndOdt, AMasterPageForTheFirstPageAndTheOneAfterIt) {
    const std::string ns = R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                           R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
                           R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
                           R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")";
    zip::PartList parts;
    parts.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    parts.emplace_back("content.xml",
                       "<office:document-content " + ns +
                           R"(><office:automatic-styles><style:style style:name="P1" style:family="paragraph" )"
                           R"(style:master-page-name="Title"/></office:automatic-styles><office:body><office:text>)"
                           R"(<text:p text:style-name="P1">Title</text:p><text:p>Body</text:p>)"
                           "</office:text></office:body></office:document-content>");
    parts.emplace_back(
        "styles.xml",
        "<office:document-styles " + ns +
            R"(><office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties )"
            R"(fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="1cm"/></style:page-layout>)"
            R"(</office:automatic-styles><office:master-styles>)"
            R"(<style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header><text:p>Running)"
            R"( head</text:p></style:header></style:master-page><style:master-page style:name="Title" )"
            R"(style:page-layout-name="pm1" style:next-style-name="Standard"/></office:master-styles>)"
            "</office:document-styles>");
    auto d = import("odt", *zip::zip_entries(parts));
    ASSERT_TRUE(d && *d);
    EXPECT_EQ(shown(**d), (std::vector<std::string>{"[first: all:Running head][first: all:]"}));
}

// python3-odf finds each section's master page with the headers it shows.
TEST(SectionsThroughRtfAndOdt, PythonOdfReadsOurMasterPages) {
    QW_NEED_TOOL(std::system("/usr/bin/python3 -c 'import odf' 2>/dev/null") == 0, "python3-odf");
    const std::string file = testing::temp_file(saved("odt", docx("Headers.docx")), ".odt");
    const std::string script =
        "import sys\n"
        "from odf.opendocument import load\n"
        "from odf import style, text, teletype\n"
        "d = load(sys.argv[1])\n"
        "for m in d.masterstyles.getElementsByType(style.MasterPage):\n"
        "    parts = [m.getAttribute('name')]\n"
        "    for h in m.childNodes:\n"
        "        if h.tagName.startswith('style:header'):\n"
        "            parts.append(h.tagName + '=' + ' '.join(teletype.extractText(p) for p in "
        "h.getElementsByType(text.P)))\n"
        "    print(' | '.join(parts))\n"
        "used = [s.getAttribute('masterpagename') for s in d.automaticstyles.getElementsByType(style.Style)]\n"
        "print('used', ' '.join(sorted(u for u in used if u)))\n";
    const std::string py = testing::temp_file(script, ".py");
    const std::string out = testing::output_of("/usr/bin/python3 " + py + " " + file);
    fs::remove(file);
    fs::remove(py);
    EXPECT_EQ(out,
              "Standard | style:header=Normal header. | style:header-left= | style:header-first=First page header.\n"
              "Section3 | style:header=Normal header. | style:header-left= | style:header-first=First page header.\n"
              "Section4 | style:header=Just a plain header. | style:header-left=\n"
              "Section5 | style:header=ODD/even \u2026 BLACK. | style:header-left=Odd/EVEN.. white\n"
              "used Section3 Section4 Section5\n");
}

// A section of vertical text (text_direction_tbRl.docx: a landscape section, a horizontal one,
// then a vertical one again) keeps it: the office suite laid the text out across the page.
TEST(SectionsThroughRtfAndOdt, VerticalTextStaysVertical) {
    const auto d = docx("text_direction_tbRl.docx");
    const std::string odt = saved("odt", d);
    const std::string styles = package_part(odt, "styles.xml");
    ASSERT_FALSE(styles.empty());
    std::vector<std::string> modes;
    for (std::size_t at = styles.find("<style:page-layout-properties"); at != std::string::npos;
         at = styles.find("<style:page-layout-properties", at + 1)) {
        const std::string props = styles.substr(at, styles.find('>', at) - at);
        modes.push_back(props.find(R"(style:writing-mode="tb-rl")") != std::string::npos ? "tb-rl" : "-");
    }
    // The first section's page layout and the last one's; the horizontal section has no page of
    // its own.
    EXPECT_EQ(modes, (std::vector<std::string>{"tb-rl", "tb-rl"})) << styles;
    const std::string rtf = saved("rtf", d);
    std::vector<bool> flows;
    for (std::size_t at = rtf.find("\\sectd"); at != std::string::npos; at = rtf.find("\\sectd", at + 1))
        flows.push_back(rtf.substr(at, rtf.find('\n', at) - at).find("\\stextflow1") != std::string::npos);
    EXPECT_EQ(flows, (std::vector<bool>{true, false, true})) << rtf;
}

// Enhanced and Windows metafiles among the pictures come back as the pictures they were.
TEST(SectionsThroughRtfAndOdt, MetafilePicturesComeBack) {
    const doc::Document d = docx("VariousPictures.docx");
    auto pictures = [](const doc::Document& doc) {
        std::vector<std::pair<std::string, std::size_t>> out;  // (kind, bytes) in reading order
        for (const auto& b : doc.body)
            if (const auto* p = b->para())
                for (const auto& o : p->objects)
                    if (const auto* img = o.as<doc::para::obj::Image>()) {
                        const auto m = doc.media.find(img->media);
                        if (m == doc.media.end()) continue;
                        const auto& bytes = *m->second;
                        const bool emf = bytes.size() > 44 && bytes[40] == ' ' && bytes[41] == 'E';
                        const bool wmf = bytes.size() > 4 &&
                                         ((bytes[0] == 0xD7 && bytes[1] == 0xCD) || (bytes[0] == 1 && bytes[2] == 9));
                        out.emplace_back(emf ? "emf" : wmf ? "wmf" : "raster", bytes.size());
                    }
        return out;
    };
    const auto before = pictures(d);
    ASSERT_EQ(before.size(), 5u);
    for (const char* ext : {"rtf", "odt"}) {
        SCOPED_TRACE(ext);
        doc::Losses losses;
        const auto after = pictures(through(ext, d, &losses));
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t k = 0; k < before.size(); ++k) {
            EXPECT_EQ(after[k].first, before[k].first) << k;
            // RTF gives a Windows metafile without its 22-byte placeable header.
            const bool placeable_dropped = std::string_view(ext) == "rtf" && before[k].first == "wmf";
            EXPECT_EQ(after[k].second + (placeable_dropped ? 22 : 0), before[k].second) << k;
        }
        EXPECT_EQ(losses.count(doc::LeftOut::picture), 0u);
    }
}

}  // namespace
}  // namespace quirewell::formats
