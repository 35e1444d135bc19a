// A document given a table of contents, notes and captions through Session::run, saved as DOCX:
// python-docx, an independent reader, finds the TOC field, the footnote part and the SEQ
// fields, and our reader gives the document back.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "testing/tools.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;
namespace obj = doc::para::obj;

// The fields of the body as "instr=result" in reading order, complex ones by their start.
std::vector<std::string> body_fields(const doc::Document& d) {
    // A simple field holds its result in the object, so "SEQ Figure=1" shows both parts. A complex
    // field begins with a FieldStart and is listed with "…" in place of a result, so a comparison
    // of two lists covers only the instruction of such fields.
    std::vector<std::string> out;
    for (const doc::Path& path : d.para_paths(doc::StoryRef::Body()))
        for (const auto& o : d.para(doc::StoryRef::Body(), path)->objects) {
            if (const auto* f = o.as<obj::Field>()) out.push_back(f->instr + "=" + f->result);
            if (const auto* f = o.as<obj::FieldStart>()) out.push_back(f->instr + "=…");
        }
    return out;
}

// The document goes out through the DOCX writer and is checked twice: first read back by the
// engine's own reader and compared with the original, then opened by python-docx if that is
// installed.
TEST(ReferencesDocx, TableOfContentsNotesAndCaptionsSurviveSaving) {
    // The leading line break makes block 0 an empty paragraph, kept free for the table of
    // contents. That puts "Chapter one" at 1, "A picture" at 2, "Text" at 3, "Chapter two" at 4
    // and "Section" at 5, the numbers used below.
    Session s{doc::Document::from_text("\nChapter one\nA picture\nText\nChapter two\nSection\nMore text"), [] {
                  Services svc;
                  svc.layout = page_layout_service();
                  return svc;
              }()};
    auto set_style = [&](std::uint32_t b, const char* id) {
        (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(b)))->props.mut().style = id;
    };
    set_style(1, "Heading1");
    set_style(4, "Heading1");
    set_style(5, "Heading2");
    // The ASSERT inside this lambda returns from the lambda only: after a failed command the test
    // records the failure and goes on to the next one.
    auto run = [&](const char* id, const json& args, doc::Pos at) {
        s.selection = Selection::caret(at);
        auto r = s.run(id, args);
        ASSERT_TRUE(r) << id << ": " << r.error().message();
    };
    // The table of contents comes last because it adds paragraphs at the top of the body. The
    // positions of the caption and the footnote count blocks without it, and would point at other
    // text if it were inserted first.
    run("references.caption", {{"text", "A map"}, {"chapter", 1}}, doc::Pos::body(2, 3));
    run("references.footnote", {{"text", "A note."}}, doc::Pos::body(3, 4));
    run("references.toc", json::object(), doc::Pos::body(0, 0));

    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    // Text, fields, bookmarks and paragraph styles are compared one by one before the whole
    // documents are, so that a failure shows which part was lost. These checks don't stop the
    // test.
    EXPECT_EQ(back->story_text(doc::StoryRef::Body(), false), s.doc.story_text(doc::StoryRef::Body(), false));
    EXPECT_EQ(body_fields(*back), body_fields(s.doc));
    EXPECT_EQ(back->bookmarks(back->body), s.doc.bookmarks(s.doc.body));
    for (std::uint32_t b = 0; b < s.doc.body.size(); ++b)
        EXPECT_EQ(back->para(doc::StoryRef::Body(), doc::Path::top(b))->props->style,
                  s.doc.para(doc::StoryRef::Body(), doc::Path::top(b))->props->style)
            << b;
    // Note texts are collected in the order in which each document lists its parts, and the part
    // ids are not compared here.
    std::vector<std::string> notes, notes_back;
    for (const auto& [id, part] : s.doc.parts)
        if (part.kind == doc::PartKind::footnote) notes.push_back(s.doc.story_text(doc::StoryRef::Part(id), false));
    for (const auto& [id, part] : back->parts)
        if (part.kind == doc::PartKind::footnote)
            notes_back.push_back(back->story_text(doc::StoryRef::Part(id), false));
    EXPECT_EQ(notes_back, notes);
    // Equal but for what saving adds to every document: the full style sheet, the default
    // note separators and the parts the reader keeps as they were.
    doc::Document again = std::move(*back);
    // The three members are copied from the original, so the equality check says nothing about
    // them. From here on `back` has been moved from and must not be read.
    again.styles = s.doc.styles;
    again.footnoteSeparators = s.doc.footnoteSeparators;
    again.passthrough = s.doc.passthrough;
    EXPECT_TRUE(again == s.doc);

    if (!quirewell::testing::tool_present(quirewell::testing::python_has("docx"), "python3-docx")) return;
    // Instructions are gathered from w:instrText first and w:fldSimple second, which is not
    // document order, so the SEQ and STYLEREF list is sorted before printing. Footnotes with a
    // w:type are separators and are skipped; only notes written by a user are printed.
    const std::string script =
        "import docx,sys\n"
        "from docx.oxml.ns import qn\n"
        "from lxml import etree\n"
        "d=docx.Document(sys.argv[1])\n"
        "body=d.element.body\n"
        "instr=[e.text.strip() for e in body.iter(qn('w:instrText'))]\n"
        "instr+=[e.get(qn('w:instr')).strip() for e in body.iter(qn('w:fldSimple'))]\n"
        "print([i for i in instr if i.startswith('TOC')])\n"
        "print(sorted(i for i in instr if i.startswith('SEQ') or i.startswith('STYLEREF')))\n"
        "st=[p.find(qn('w:pPr')+'/'+qn('w:pStyle')) for p in body.iter(qn('w:p'))]\n"
        "print([e.get(qn('w:val')) for e in st if e is not None and e.get(qn('w:val'))[:3] in ('TOC','Cap')])\n"
        "part=[p for p in d.part.package.iter_parts() if str(p.partname)=='/word/footnotes.xml'][0]\n"
        "x=etree.fromstring(part.blob)\n"
        "for f in x.iter(qn('w:footnote')):\n"
        "    if f.get(qn('w:type')) is None:\n"
        "        print(''.join(t.text for t in f.iter(qn('w:t'))).strip())\n"
        "refs=[r.get(qn('w:id')) for r in body.iter(qn('w:footnoteReference'))]\n"
        "print(len(refs))\n";
    // The view is built from pointer and length because a DOCX is a zip archive and may hold zero
    // bytes, which would cut off a C string.
    const std::string file = quirewell::testing::temp_file(std::string_view(bytes->data(), bytes->size()), ".docx");
    const std::string checker = quirewell::testing::temp_file(script, ".py");
    const auto [status, out] = quirewell::testing::run("/usr/bin/python3 '" + checker + "' '" + file + "'");
    std::filesystem::remove(file);
    std::filesystem::remove(checker);
    EXPECT_EQ(status, 0);
    // Python prints a list with each backslash doubled, and C++ doubles them once more, hence four
    // for one. The two Heading1 paragraphs and the one Heading2 give TOC1, TOC1, TOC2 under the
    // TOCHeading line.
    EXPECT_EQ(out,
              "['TOC \\\\o \"1-3\" \\\\h \\\\z \\\\u']\n"
              "['SEQ Figure \\\\* ARABIC \\\\s 1', 'STYLEREF 1 \\\\s']\n"
              "['TOCHeading', 'TOC1', 'TOC1', 'TOC2', 'Caption']\n"
              "A note.\n"
              "1\n");
}

}  // namespace
}  // namespace quirewell::engine
