// Citation styles by name, author names, bibliography entries and in-text citations in each
// style, the citation instruction, and the order of a bibliography.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/citations/citation_field.hpp"
#include "engine/cmd/citations/citations_internal.hpp"
#include "engine/cmd/citations/format.hpp"
#include "engine/cmd/citations/styles.hpp"

namespace quirewell::engine::cmd::citations::detail {
// Pins the exact text that citation formatting yields, from style lookup and name splitting up to
// whole entries, in-text citations and bibliography order. Small builder functions make the
// sources, and table rows pair a builder with a style and the expected strings, so one loop can
// send the same source through both entry and cite. Field instructions are written with
// citation_instr, declared here by hand, read back with citation_field, and planted in paragraphs
// by cited so that bib_order has citations to find. The tests share no state: each makes its own
// sources and documents.
std::string citation_instr(std::string_view tag, std::string_view pages);
}

namespace quirewell::engine {
namespace {

namespace cite_ns = cmd::citations;
using cite_ns::AuthorName;
using cite_ns::NameForm;

// A lookup that finds nothing becomes "(none)", which avoids dereferencing a null result and lets
// misses sit in the same table as hits.
std::string style_of(std::string_view name) {
    const auto* found = cite_ns::find_style(name);
    return found ? std::string(found->display_name) : "(none)";
}

TEST(CitationStyles, NamesIdentifiersAndFileNamesFindTheirStyle) {
    // Case, outer blanks and a leading backslash do not matter. The ending needs no dot and may be
    // repeated, as "chicagoxslxsl" still finds Chicago, but "xsl" by itself names no style.
    // "gostnamexyz" is found in spite of its extra letters, while "g" finds nothing. The spelling
    // "iso690nmerical.xsl" is itself the input under test, so correcting it would drop that case.
    const std::pair<const char*, const char*> cases[] = {
        {" mla ", "MLA"},
        {"Mla", "MLA"},
        {"GB/T 7714", "GB/T 7714"},
        {"gb/t 7714", "GB/T 7714"},
        {"gbt7714", "GB/T 7714"},
        {"GOST", "GOST (name sort)"},
        {"GostTitle.XSL", "GOST (title sort)"},
        {"GostName.xsl", "GOST (name sort)"},
        {"gostnamexyz", "GOST (name sort)"},
        {"iso690nmerical.xsl", "ISO 690 (numerical)"},
        {"ISO690Num", "ISO 690 (numerical)"},
        {"ISO690.XSL", "ISO 690 (author-date)"},
        {"SIST02", "SIST02"},
        {"sist02.xsl", "SIST02"},
        {"Harvard2008.xsl", "Harvard (Anglia)"},
        {"\\TURABIAN.XSL", "Turabian"},
        {"apaxsl", "APA"},
        {"chicagoxslxsl", "Chicago"},
        {"xsl", "(none)"},
        {"", "(none)"},
        {"   ", "(none)"},
        {"Vancouver", "(none)"},
        {"g", "(none)"},
    };
    // The quotes in the failure text make the empty and the blank name visible.
    for (const auto& [name, want] : cases) EXPECT_EQ(style_of(name), want) << "'" << name << "'";
    // find_style misses this name, but style_or_first falls back to the first style, so formatting
    // has a style to work with even for an unknown name.
    EXPECT_EQ(cite_ns::style_or_first("Vancouver").display_name, "APA");
    // Adding a style changes this count, and also the list of names in the refusal message that
    // citations_test.cpp expects from the style command.
    ASSERT_EQ(cite_ns::STYLES.size(), 12u);
    EXPECT_EQ(cite_ns::STYLES.back().display_name, "Turabian");
}

TEST(CitationFormat, AuthorTextsBecomeSurnamesAndGivenNames) {
    EXPECT_EQ(cite_ns::authors("Plato"), (std::vector<AuthorName>{{"Plato", ""}}));
    // The empty piece between the two semicolons is dropped and does not become a nameless author.
    EXPECT_EQ(cite_ns::authors("Smith, John;; Jones, Kate"),
              (std::vector<AuthorName>{{"Smith", "John"}, {"Jones", "Kate"}}));
    // Without a comma the last word is the surname and all words before it are given names.
    EXPECT_EQ(cite_ns::authors("John Ronald Tolkien"), (std::vector<AuthorName>{{"Tolkien", "John Ronald"}}));
    // A comma fixes the split, so the particles stay with the surname. Without one, as in the next
    // check, only "Berg" is the surname and "van der" ends up among the given names.
    EXPECT_EQ(cite_ns::authors("van der Berg, Anna"), (std::vector<AuthorName>{{"van der Berg", "Anna"}}));
    EXPECT_EQ(cite_ns::authors("Anna van der Berg"), (std::vector<AuthorName>{{"Berg", "Anna van der"}}));
    EXPECT_TRUE(cite_ns::authors(" ; ;  ").empty());

    // The flag sets a full stop after each initial; without it the letters are only parted by
    // spaces.
    EXPECT_EQ(cite_ns::initials("John Ronald", true), "J. R.");
    EXPECT_EQ(cite_ns::initials("John  Ronald", false), "J R");
    // A hyphen does not start a new initial, and the letter keeps the case it was written in.
    EXPECT_EQ(cite_ns::initials("jean-paul marie", true), "j. m.");
    // The first letter takes two bytes in UTF-8, so cutting by bytes would leave a broken
    // character.
    EXPECT_EQ(cite_ns::initials("Élise", true), "É.");
    EXPECT_EQ(cite_ns::initials("", true), "");

    // With one half of the name empty, the other stands alone, without a stray comma or space.
    EXPECT_EQ(cite_ns::name(NameForm::SurnameInitials, "Plato", ""), "Plato");
    EXPECT_EQ(cite_ns::name(NameForm::GivenSurname, "", "Anna"), "Anna");
    EXPECT_EQ(cite_ns::name(NameForm::InitialsSurname, "Tolkien", "John Ronald"), "J. R. Tolkien");
    EXPECT_EQ(cite_ns::name(NameForm::CapsSurnameBareInitials, "Tolkien", "John Ronald"), "TOLKIEN J R");
    // Capitals must work beyond ASCII, and only the surname gets them.
    EXPECT_EQ(cite_ns::name(NameForm::CapsSurnameGiven, "Öberg", "Lars"), "ÖBERG, Lars");
    EXPECT_EQ(cite_ns::name(NameForm::SurnameSpaceInitials, "Smith", "John Ronald"), "Smith J. R.");
}

// Two authors, the second with two given names, bring out both the joining word and the spacing of
// initials. The kind is left unset, and GB/T 7714 still marks the entry [M].
doc::Source book() {
    doc::Source s;
    s.tag = "Smi20";
    s.author = "Smith, John; Jones, Kate Ann";
    s.title = "Cats";
    s.year = "2020";
    s.publisher = "Penguin";
    s.city = "London";
    return s;
}
// The author is written without a comma, so the surname has to be split off first. The journal is
// enough for GB/T 7714 to choose [J], as no kind is set.
doc::Source article() {
    doc::Source s;
    s.tag = "Tol54";
    s.author = "John Ronald Tolkien";
    s.title = "Rings";
    s.year = "1954";
    s.journal = "Lore";
    s.volume = "3";
    s.pages = "10-20";
    return s;
}
// Has neither author nor year, which brings out "n.d." in the entries and the title in the
// author's place in the citations.
doc::Source website() {
    doc::Source s;
    s.tag = "Home";
    s.kind = "Website";
    s.title = "Home";
    s.url = "http://x.org";
    return s;
}

// Each row worked out by hand from the style's template, separators and name forms.
struct EntryCase {
    const char* style;
    // A function and not a source, so each row formats a newly built one.
    doc::Source (*source)();
    // Place in the bibliography. It shows only in numbered styles: 2 gives "[2]" in IEEE but
    // leaves no trace in APA.
    std::uint64_t number;
    // The pages being cited, empty for none. They are unrelated to the source's own pages, such as
    // the "10-20" of the article, which belong to the entry.
    const char* pages;
    const char* entry;
    const char* cite;
};

TEST(CitationFormat, EntriesAndCitationsFollowEachStyle) {
    // Styles differ in what they do with the same input. For number 2 and pages "5", GB/T 7714
    // cites "[2, 5]" while IEEE drops the pages and cites "[2]". MLA shortens two authors to "et
    // al." in the entry but names both in the citation. The last row gives an unknown style and
    // expects the APA text.
    const EntryCase cases[] = {
        {"APA", book, 1, "", "Smith, J., & Jones, K. A. (2020). Cats. Penguin.", "(Smith & Jones, 2020)"},
        {"APA", book, 1, "5", "Smith, J., & Jones, K. A. (2020). Cats. Penguin.", "(Smith & Jones, 2020, p. 5)"},
        {"APA", article, 1, "", "Tolkien, J. R. (1954). Rings. Lore, 3, 10-20.", "(Tolkien, 1954)"},
        {"APA", website, 1, "", "(n.d.). Home. http://x.org", "(Home, )"},
        {"Chicago", article, 1, "12", "Tolkien, John Ronald. 1954. Rings. Lore, 3, 10-20.", "(Tolkien 1954, 12)"},
        {"Chicago", book, 1, "", "Smith, John, and Kate Ann Jones. 2020. Cats. London: Penguin.",
         "(Smith and Jones 2020)"},
        {"IEEE", book, 2, "5", "[2] J. Smith, K. A. Jones, “Cats,” London: Penguin, 2020.", "[2]"},
        {"IEEE", article, 1, "", "[1] J. R. Tolkien, “Rings,” Lore, 3, 10-20, 1954.", "[1]"},
        {"GB/T 7714", book, 2, "5", "[2] SMITH J, JONES K A. Cats[M]. London: Penguin, 2020.", "[2, 5]"},
        {"GB/T 7714", article, 1, "", "[1] TOLKIEN J R. Rings[J]. Lore, 1954, 3: 10-20.", "[1]"},
        {"GB/T 7714", website, 3, "", "[3] Home[EB/OL]. n.d. http://x.org.", "[3]"},
        {"MLA", book, 1, "45", "Smith, John, et al. “Cats.” Penguin, 2020.", "(Smith and Jones 45)"},
        {"MLA", article, 1, "", "Tolkien, John Ronald. “Rings.” Lore, 3, 10-20, 1954.", "(Tolkien)"},
        {"GOST (name sort)", book, 1, "15", "1. Smith J., Jones K. A. Cats. – London : Penguin, 2020.", "[1, p. 15]"},
        {"GOST (title sort)", article, 4, "", "4. Tolkien J. R. Rings // Lore. – 1954. – Vol. 3. – P. 10-20.", "[4]"},
        {"Harvard (Anglia)", article, 1, "4", "Tolkien, J. R., 1954. Rings. Lore, 3, pp. 10-20.",
         "(Tolkien, 1954, p. 4)"},
        {"ISO 690 (author-date)", book, 1, "", "SMITH, John and JONES, Kate Ann, 2020. Cats. London: Penguin.",
         "(Smith and Jones 2020)"},
        {"ISO 690 (numerical)", article, 2, "7", "2. TOLKIEN, John Ronald. Rings. Lore. 1954, 3, 10-20.", "(2, p. 7)"},
        {"SIST02", book, 2, "", "2) Smith, John; Jones, Kate Ann. Cats. London, Penguin, 2020.", "(2)"},
        {"Turabian", article, 1, "", "Tolkien, John Ronald. “Rings.” Lore 3 (1954): 10-20.", "(Tolkien 1954)"},
        {"Turabian", website, 1, "", "Home. n.d. http://x.org.", "(Home )"},
        {"Vancouver", book, 1, "", "Smith, J., & Jones, K. A. (2020). Cats. Penguin.", "(Smith & Jones, 2020)"},
    };
    for (const EntryCase& c : cases) {
        const doc::Source src = c.source();
        EXPECT_EQ(cite_ns::entry(src, c.style, c.number), c.entry) << c.style << " " << src.tag;
        // Only the citation receives the cited pages, so the two APA book rows expect the same
        // entry.
        EXPECT_EQ(cite_ns::cite(src, c.style, c.number, c.pages), c.cite) << c.style << " " << src.tag;
    }
}

TEST(CitationFormat, AuthorListsAreCutAndJoinedByTheStyle) {
    doc::Source many = book();
    many.author = "Smith, John; Jones, Kate; Brown, Lee; Green, Ann";
    // GB/T 7714 prints three names and then "et al.", so Green, the fourth author, is left out.
    EXPECT_EQ(cite_ns::entry(many, "GB/T 7714", 1),
              "[1] SMITH J, JONES K, BROWN L, et al. Cats[M]. London: Penguin, 2020.");
    many.author = "Smith, John; Jones, Mary; Brown, Lee";
    EXPECT_EQ(cite_ns::name_list(many, cite_ns::style_or_first("APA")), "Smith, J., Jones, M., & Brown, L.");
    // Three authors shrink to the first one here, where the two of book() were both named.
    // Harvard, checked next, still names all three.
    EXPECT_EQ(cite_ns::cite(many, "APA", 1, ""), "(Smith et al., 2020)");
    EXPECT_EQ(cite_ns::cite(many, "Harvard (Anglia)", 1, "4"), "(Smith, Jones and Brown, 2020, p. 4)");
    doc::Source solo = book();
    solo.author = "Plato";
    solo.year = "2001";
    EXPECT_EQ(cite_ns::cite(solo, "APA", 1, ""), "(Plato, 2001)");
    // A lone author gets no "et al.", and an empty given name leaves no comma behind.
    EXPECT_EQ(cite_ns::entry(solo, "MLA", 1), "Plato. “Cats.” Penguin, 2001.");
}

TEST(CitationFormat, FullStopsAreNotDoubledButOtherMarksStay) {
    doc::Source s;
    s.author = "Smith, John";
    s.year = "2020";
    s.title = "Cats.";
    s.publisher = "Penguin";
    // The title brings its own full stop, which merges with the one the style sets after it. The
    // same holds for the stop after the initial.
    EXPECT_EQ(cite_ns::entry(s, "APA", 1), "Smith, J. (2020). Cats. Penguin.");
    s.author.clear();
    // Without an author the entry simply starts at the year; the title does not move forward as it
    // does in the citation checked next.
    EXPECT_EQ(cite_ns::entry(s, "APA", 1), "(2020). Cats. Penguin.");
    EXPECT_EQ(cite_ns::cite(s, "APA", 1, ""), "(Cats., 2020)");
    EXPECT_EQ(cite_ns::entry(s, "Chicago", 1), "2020. Cats. Penguin.");
    s.title = "Cats?";
    // Only a full stop is merged with the style's own, so one still follows the question mark.
    EXPECT_EQ(cite_ns::entry(s, "APA", 1), "(2020). Cats?. Penguin.");
}

TEST(CitationFormat, DocumentTypeCodesOfGbt7714) {
    // Each row holds kind, journal, address and expected code. A web kind wins over a filled
    // journal, a known kind such as "book" picks its own letter, and an unknown one such as "film"
    // falls to J with a journal and to Z without. An address adds "/OL".
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"Website", "", "", "EB/OL"}, {"web", "J", "u", "EB/OL"}, {"book", "", "u", "M/OL"}, {"", "", "", "M"},
        {"Report", "", "", "R"},      {"article", "", "", "J"},   {"film", "J", "", "J"},    {"film", "", "u", "Z/OL"},
    };
    for (const auto& [kind, journal, url, code] : cases) {
        doc::Source s;
        s.kind = kind;
        s.journal = journal;
        s.url = url;
        s.title = "T";
        const std::string e = cite_ns::entry(s, "GB/T 7714", 1);
        // The closing bracket is part of the search, since "T[M" alone would also accept
        // "T[M/OL]".
        EXPECT_NE(e.find(std::string("T[") + code + "]"), std::string::npos) << kind << ": " << e;
    }
}

TEST(CitationField, InstructionsAreWrittenAndReadBack) {
    auto read = [](std::string_view instr) -> std::pair<std::string, std::string> {
        auto r = cite_ns::citation_field(instr);
        if (!r) return {"(none)", ""};
        return {std::string(r->tag), std::string(r->pages)};
    };
    // The pages run on after the switch, so the language switch stays in them; a second page
    // switch does end them, as the "A" case shows with "3".
    EXPECT_EQ(read("CITATION Smith2020 \\p 12 \\l 1033"),
              (std::pair<std::string, std::string>{"Smith2020", "12 \\l 1033"}));
    EXPECT_EQ(read(" CITATION  Smith2020 "), (std::pair<std::string, std::string>{"Smith2020", ""}));
    EXPECT_EQ(read("CITATION\u2003A \\p 3 \\p 4"), (std::pair<std::string, std::string>{"A", "3"}));
    // The keyword must match in case, must be followed by a tag, and must end where the word ends,
    // so "CITATIONS" is refused.
    EXPECT_EQ(read("citation Smith2020").first, "(none)");
    EXPECT_EQ(read("CITATION").first, "(none)");
    EXPECT_EQ(read("CITATIONS X").first, "(none)");
    EXPECT_EQ(cite_ns::detail::citation_instr("Smith2020", "12-14"), "CITATION Smith2020 \\p 12-14");
    // Empty pages leave out the whole switch, not just its value.
    EXPECT_EQ(cite_ns::detail::citation_instr("Smith2020", ""), "CITATION Smith2020");
    EXPECT_EQ(read(cite_ns::detail::citation_instr("Smith2020", "12-14")),
              (std::pair<std::string, std::string>{"Smith2020", "12-14"}));
}

// Makes a paragraph of "x" followed by one citation field per tag, in the order given. It returns
// a value, so a failed insertion can only be reported with EXPECT; ASSERT needs a void function.
doc::para::Paragraph cited(std::initializer_list<const char*> tags) {
    doc::para::Paragraph p = doc::para::Paragraph::with_text("x", {});
    for (const char* tag : tags) {
        doc::para::obj::Field f;
        f.instr = cite_ns::detail::citation_instr(tag, "");
        // The end of the text is read again for each tag, because an inserted field lengthens the
        // text; a remembered offset would not keep the fields in order.
        EXPECT_TRUE(p.insert_object(p.text.size(), f, {}));
    }
    return p;
}

TEST(CitationFormat, BibliographyOrderFollowsCitationsAndKeys) {
    doc::Document d = doc::Document::from_text("");
    auto src = [](const char* tag, const char* author, const char* title) {
        doc::Source s;
        s.tag = tag;
        s.author = author;
        s.title = title;
        return s;
    };
    // Case is ignored when sorting. By author the keys are Adams, apples, Zola and zola, hence 2,
    // 1, 0, 3, whereas plain byte order would put "Zola" before "apples".
    d.sources = {src("A", "Zola, E.", "Nana"), src("B", "", "apples"), src("C", "Adams, D.", "Hitch"),
                 src("D", "zola, Q.", "Earlier")};
    using O = cite_ns::BibOrder;
    // Nothing cited: every source, sorted by author key (the title when no author), equal keys in list order.
    EXPECT_EQ(cite_ns::bib_order(d, O::Author, std::nullopt), (std::vector<std::size_t>{2, 1, 0, 3}));
    EXPECT_EQ(cite_ns::bib_order(d, O::Title, std::nullopt), (std::vector<std::size_t>{1, 3, 2, 0}));
    // With nothing cited there is no citation order to follow, so the source list's own order is
    // used.
    EXPECT_EQ(cite_ns::bib_order(d, O::Cited, std::nullopt), (std::vector<std::size_t>{0, 1, 2, 3}));
    // B, A, B and a tag without a source cited: only the cited ones, in the order of first citation.
    d.body.clear();
    d.body.push_back(doc::para_block(cited({"B", "A"})));
    d.body.push_back(doc::para_block(cited({"B", "X"})));
    // The numbers are positions in the source list: B is 1 and A is 0. The second B adds nothing
    // and X is skipped.
    EXPECT_EQ(cite_ns::bib_order(d, O::Cited, std::nullopt), (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(cite_ns::bib_order(d, O::Author, std::nullopt), (std::vector<std::size_t>{1, 0}));
    // Equal titles keep the order of the source list, whichever of them was cited first.
    d.sources = {src("A", "Zola, E.", "Same"), src("B", "Adams, D.", "Same"), src("C", "", "Alpha")};
    d.body.clear();
    d.body.push_back(doc::para_block(cited({"B", "C", "A"})));
    // "Alpha" comes first, then A and B with equal titles in list order, although B was cited
    // before A and has the earlier author.
    EXPECT_EQ(cite_ns::bib_order(d, O::Title, std::nullopt), (std::vector<std::size_t>{2, 0, 1}));
    // A citation in a table cell of the main text counts; one in a header or a footnote does not.
    d.body.clear();
    d.body.push_back(doc::para_block(cited({"C"})));
    doc::table::Table t(1, 1, 100);
    // Replaces the blocks the new cell came with, so the citation of B is the cell's only content.
    t.rows[0].cells[0].blocks = {doc::para_block(cited({"B"}))};
    d.body.push_back(doc::SharedBlock::make(doc::Block(std::move(t))));
    d.body.push_back(doc::para_block(doc::para::Paragraph::with_text("after", {})));
    d.add_part(doc::PartKind::header, {doc::para_block(cited({"A"}))});
    d.add_part(doc::PartKind::footnote, {doc::para_block(cited({"A"}))});
    // C from the body comes first and B from the cell second. A is cited only in the header and
    // the footnote, so position 0 is missing.
    EXPECT_EQ(cite_ns::bib_order(d, O::Cited, std::nullopt), (std::vector<std::size_t>{2, 1}));
}

}  // namespace
}  // namespace quirewell::engine
