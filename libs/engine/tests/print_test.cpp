// Printing: typed page ranges, the print plan, and file.printPdf writing the planned pages of a
// real layout through the PDF writer.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "docx/read/read.hpp"
#include "engine/io/save.hpp"
#include "engine/layout_service.hpp"
#include "engine/pdf_service.hpp"
#include "engine/print/print.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "layout/page/records.hpp"
#include "pdf/write.hpp"
#include "testing/testdata.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;
using Pages = std::vector<std::size_t>;

namespace {

// The document with a creation date of its own, where it has none: a PDF of it is then the same
// file each time, where it would otherwise carry the time it was made.
doc::Document dated(doc::Document d) {
    if (d.core.created.empty()) d.core.created = "2024-05-06T07:08:09Z";
    return d;
}

TEST(PrintRange, ReadsPagesAndRanges) {
    struct Case {
        std::string text;
        std::size_t count;
        Pages pages;
    };
    const Case cases[] = {
        {"1-3, 5", 10, {0, 1, 2, 4}},
        {"5,1-3", 10, {0, 1, 2, 4}},
        {"5, 1-3, 2", 10, {0, 1, 2, 4}},
        {"2-2", 10, {1}},
        {"-3", 10, {0, 1, 2}},
        {"7-", 10, {6, 7, 8, 9}},
        {"+2", 10, {1}},
        {"1 2", 20, {11}},  // white space inside a piece is dropped
        {"1;2,,3", 10, {0, 1, 2}},
        {"\u00A01\u3000-\u20032", 10, {0, 1}},  // any Unicode white space
    };
    for (const auto& c : cases) {
        auto r = print::parse_page_range(c.text, c.count);
        ASSERT_TRUE(r) << c.text << ": " << r.error().text();
        EXPECT_EQ(*r, c.pages) << c.text;
    }
}

TEST(PrintRange, RefusesWithTheFirstBadPiece) {
    struct Case {
        std::string text;
        std::size_t count;
        std::string message;
    };
    const std::string type_pages = "type the pages to print, like 1-3, 5";
    const Case cases[] = {
        {"-", 10, "`-` isn't a page or a range like 2-4"},
        {"3-1", 10, "`3-1` runs backwards"},
        {" 3 - 1 ", 10, "`3-1` runs backwards"},
        {"1-2-3", 10, "`1-2-3` isn't a page or a range like 2-4"},
        {"x", 10, "`x` isn't a page or a range like 2-4"},
        {"+", 10, "`+` isn't a page or a range like 2-4"},
        {"99999999999999999999", 10, "`99999999999999999999` isn't a page or a range like 2-4"},
        {"x-0", 10, "`x-0` isn't a page or a range like 2-4"},  // the left side is read first
        {"2", 1, "page 2 doesn't exist; the document has 1 page"},
        {"0", 3, "page 0 doesn't exist; the document has 3 pages"},
        {"1, 9, x", 3, "page 9 doesn't exist; the document has 3 pages"},
        {"", 3, type_pages},
        {" ,; ,", 3, type_pages},
        {std::string(500, ','), 3, type_pages},
        {std::string(501, ','), 3, "the page range is too long"},
        {"1", 0, "the document has no pages"},
    };
    for (const auto& c : cases) {
        auto r = print::parse_page_range(c.text, c.count);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().text(), c.message) << c.text;
    }
    // The limit counts characters: 300 two-byte letters are within it.
    std::string letters;
    for (int i = 0; i < 300; ++i) letters += "\u00E9";
    EXPECT_EQ(print::parse_page_range(letters, 3).error().text(), "`" + letters + "` isn't a page or a range like 2-4");
}

TEST(PrintPlan, ChoosesPagesCopiesAndOrder) {
    struct Case {
        json args;
        std::size_t count, first, last;
        Pages order;
        std::size_t chosen;
        uint32_t copies;
    };
    const Case cases[] = {
        {json::object(), 3, 0, 0, {0, 1, 2}, 3, 1},
        {json(nullptr), 2, 0, 0, {0, 1}, 2, 1},
        {json{{"pages", "2-3"}}, 5, 0, 0, {1, 2}, 2, 1},
        {json{{"pages", "   "}}, 2, 0, 0, {0, 1}, 2, 1},  // blank pages: all
        {json{{"pages", "2"}, {"range", "all"}}, 2, 0, 0, {0, 1}, 2, 1},
        {json{{"range", "current"}}, 3, 5, 5, {2}, 1, 1},
        {json{{"range", "selection"}}, 10, 4, 1, {4}, 1, 1},
        {json{{"range", "selection"}}, 10, 1, 3, {1, 2, 3}, 3, 1},
        {json{{"pages", "2-5"}, {"parity", "odd"}}, 9, 0, 0, {2, 4}, 2, 1},
        {json{{"pages", "2-5"}, {"parity", "even"}}, 9, 0, 0, {1, 3}, 2, 1},
        {json{{"pages", "1-3"}, {"copies", 2}}, 9, 0, 0, {0, 1, 2, 0, 1, 2}, 3, 2},
        {json{{"pages", "1-3"}, {"copies", 2}, {"collate", false}}, 9, 0, 0, {0, 0, 1, 1, 2, 2}, 3, 2},
        {json{{"pages", "1-3"}, {"copies", 2}, {"collate", "false"}}, 9, 0, 0, {0, 1, 2, 0, 1, 2}, 3, 2},
        {json{{"pages", "1"}, {"copies", 0}}, 9, 0, 0, {0}, 1, 1},
        {json{{"pages", "1"}, {"copies", -3}}, 9, 0, 0, {0}, 1, 1},
        {json{{"pages", "1"}, {"copies", 2.7}}, 9, 0, 0, {0, 0}, 1, 2},
        {json{{"pages", "1"}, {"copies", 0.5}}, 9, 0, 0, {0}, 1, 1},
        {json{{"pages", "1"}, {"copies", "3"}}, 9, 0, 0, {0}, 1, 1},
        {json{{"pages", "1"}, {"copies", 1000}}, 9, 0, 0, Pages(999, 0), 1, 999},
    };
    for (const auto& c : cases) {
        auto r = print::plan(c.args, c.count, c.first, c.last);
        ASSERT_TRUE(r) << c.args << ": " << r.error().message();
        EXPECT_EQ(r->order, c.order) << c.args;
        EXPECT_EQ(r->chosen, c.chosen) << c.args;
        EXPECT_EQ(r->copies, c.copies) << c.args;
    }
    EXPECT_EQ(print::plan(json{{"copies", 500}}, 10, 0, 0)->order.size(), 5000u);
}

TEST(PrintPlan, RefusesAsBadParameters) {
    struct Case {
        json args;
        std::size_t count;
        std::string message;
    };
    const Case cases[] = {
        {json{{"range", "custom"}}, 3, "type the pages to print, like 1-3, 5"},
        {json{{"range", "All"}}, 3, "unknown range `All`; use all, current, selection or custom"},
        {json{{"range", "All"}, {"parity", "x"}}, 3, "unknown range `All`; use all, current, selection or custom"},
        {json{{"parity", "x"}}, 3, "unknown parity `x`; use all, odd or even"},
        {json{{"parity", "even"}}, 1, "no pages to print with these settings"},
        {json{{"copies", 455}}, 11, "11 pages \u00D7 455 copies is more than the 5000 pages one print job can hold"},
        {json{{"pages", "4"}}, 3, "page 4 doesn't exist; the document has 3 pages"},
    };
    for (const auto& c : cases) {
        auto r = print::plan(c.args, c.count, 0, 0);
        ASSERT_FALSE(r) << c.args;
        EXPECT_EQ(r.error().kind(), CmdError::Kind::BadParams) << c.args;
        EXPECT_EQ(r.error().message(), "bad parameters: " + c.message) << c.args;
    }
}

// Whether pdfinfo reports the file as tagged (the structure tree sits in a compressed object stream).
bool tagged(const std::string& path) {
    std::string out;
    if (FILE* f = popen(("pdfinfo '" + path + "' 2>&1").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    EXPECT_NE(out.find("Tagged:"), std::string::npos) << out;
    return out.find("Tagged:          yes") != std::string::npos;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Services that lay pages out, plan a print and write its PDF.
Services print_services() {
    Services svc;
    svc.layout = page_layout_service();
    svc.print.plan = print::plan;
    svc.print.write_pdf = pdf_page_writer();
    return svc;
}

TEST(PrintPdf, WritesThePlannedPagesOfTheLayout) {
    char tmpl[] = "/tmp/qwprintXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    Services svc = print_services();
    std::string text;
    for (int i = 0; i < 80; ++i) text += "Paragraph " + std::to_string(i) + "\n";
    Session s{doc::Document::from_text(text), std::move(svc)};
    auto laid = s.export_layout_with(false);
    ASSERT_TRUE(laid);
    const std::size_t pages = laid->pages.size();
    ASSERT_GE(pages, 2u);

    auto r = s.run("file.printPdf", json{{"path", dir + "/two"}, {"copies", 2}, {"collate", false}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"bytes", slurp(dir + "/two.pdf").size()},
                        {"chosen", pages},
                        {"copies", 2},
                        {"pages", 2 * pages},
                        {"path", dir + "/two.pdf"}}));
    EXPECT_FALSE(tagged(dir + "/two.pdf")) << "repeated pages are not tagged";

    auto one = s.run("file.printPdf", json{{"path", dir + "/one.PDF"}});
    ASSERT_TRUE(one) << one.error().message();
    EXPECT_EQ((*one)["path"], dir + "/one.PDF");
    EXPECT_TRUE(tagged(dir + "/one.PDF"));
    EXPECT_TRUE(s.undo_stack.empty()) << "printing changes nothing";

    auto no_path = s.run("file.printPdf", json{{"path", 5}});
    ASSERT_FALSE(no_path);
    EXPECT_EQ(no_path.error().message(), "bad parameters: `path` (string) is required");
    auto refused = s.run("file.printPdf", json{{"path", dir + "/never"}, {"parity", "odd"}, {"pages", "2"}});
    ASSERT_FALSE(refused);
    EXPECT_FALSE(std::filesystem::exists(dir + "/never.pdf")) << "nothing is written for a refused plan";
    std::filesystem::remove_all(dir);
}

// The temporary files of saves in progress in a folder.
std::vector<std::string> temporaries(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().starts_with(".quirewell-save-")) out.push_back(e.path().filename());
    return out;
}

// file.printPdf writes its file as the PDF is put together, through the safe save: the file
// being made is in its folder while the pages are written, and it is the PDF the print makes in
// memory. A write that fails partway (here past the process's file size limit) keeps the old
// file and leaves no temporary, and the error names the file.
TEST(PrintPdf, APrintToAFileGoesToItAsItIsMade) {
    char tmpl[] = "/tmp/qwprintXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::vector<std::vector<std::string>> seen;  // the temporaries each time the writer begins
    Services svc = print_services();
    svc.print.write_pdf = [&seen, dir, inner = pdf_page_writer()](const doc::Document& d, const layout::DocLayout& laid,
                                                                  const PdfOptions& o) {
        seen.push_back(temporaries(dir));
        return inner(d, laid, o);
    };
    std::string text;
    for (int i = 0; i < 200; ++i) text += "Paragraph " + std::to_string(i) + " of a print of several pages\n";
    Session s{dated(doc::Document::from_text(text)), std::move(svc)};
    const std::string path = dir + "/job.pdf";
    const json args{{"path", path}, {"pages", "2-4"}, {"copies", 2}};
    { std::ofstream(path) << "old"; }

    auto r = s.run("file.printPdf", args);
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].size(), 1u) << "the file is being made while the pages are written";
    const std::string written = slurp(path);
    EXPECT_EQ((*r)["bytes"], written.size());
    EXPECT_EQ((*r)["pages"], 6u);
    auto in_memory = s.print_pdf(args);
    ASSERT_TRUE(in_memory) << in_memory.error().message();
    EXPECT_TRUE(in_memory->first == written) << "the file differs from the PDF made in memory";
    EXPECT_TRUE(temporaries(dir).empty());

    // Writes past 4 KiB of a file fail with EFBIG (the signal that would end the process ignored).
    std::ofstream(path) << "old";
    ASSERT_GT(written.size(), 2 * 4096u);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    void (*was)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto failed = s.run("file.printPdf", args);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, was);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), path + ": File too large (os error 27)");
    EXPECT_EQ(slurp(path), "old");
    EXPECT_TRUE(temporaries(dir).empty());
    std::filesystem::remove_all(dir);
}

// A print taken out of the session and written elsewhere (as the window writes one beside its
// frames) is the very PDF the session's own print writes, for every range; it takes the layout for
// print that something holds, and lays out itself when nothing does.
TEST(PrintPdf, APrintTakenOutOfTheSessionIsTheSessionsPrint) {
    Services svc = print_services();
    std::string text;
    for (int i = 0; i < 120; ++i) text += "Paragraph " + std::to_string(i) + "\n";
    Session s{dated(doc::Document::from_text(text)), std::move(svc)};
    s.selection = Selection::caret(doc::Pos::body(70, 0));
    auto laid = s.export_layout_with(false);
    ASSERT_TRUE(laid);
    const std::size_t pages = laid->pages.size(), caret = s.current_pages(*laid).first;
    ASSERT_GE(pages, 4u);
    ASSERT_GT(caret, 0u);
    laid.reset();
    const json requests[] = {
        json::object(),
        json{{"pages", "2-3"}, {"copies", 2}, {"collate", false}},
        json{{"range", "current"}, {"parity", "all"}},
        json{{"markup", true}},
    };
    for (const json& args : requests) {
        SCOPED_TRACE(args.dump());
        auto expected = s.print_pdf(args);
        ASSERT_TRUE(expected) << expected.error().message();
        auto taken = print::take_print(s, args, false);
        ASSERT_TRUE(taken) << taken.error().message();
        EXPECT_FALSE(taken->laid) << "nothing holds a layout for print";
        auto progress = std::make_shared<pdf::Progress>();
        auto written = print::write_print(s.doc, *taken, progress);
        ASSERT_TRUE(written) << written.error().message();
        EXPECT_EQ(written->second, expected->second);
        EXPECT_TRUE(written->first == expected->first) << "the PDF differs from the session's print";
        EXPECT_EQ(progress->pages.load(), expected->second.order.size());
        EXPECT_EQ(progress->done.load(), expected->second.order.size());
    }
    EXPECT_EQ((*s.print_pdf(json{{"range", "current"}})).second.order, (Pages{caret})) << "the caret's page";

    // A layout for print still held (the print preview's) is taken; after an edit it is not.
    auto preview = s.export_layout_with(false);
    EXPECT_EQ(print::take_print(s, json::object(), false)->laid, preview);
    EXPECT_FALSE(print::take_print(s, json{{"markup", true}}, false)->laid) << "another markup";
    ++s.edit_generation;
    EXPECT_FALSE(print::take_print(s, json::object(), false)->laid);

    // A cancelled print stops before its first page; a refused plan is the write's failure.
    auto taken = print::take_print(s, json::object(), false);
    auto cancelled = std::make_shared<pdf::Progress>();
    cancelled->cancel = true;
    EXPECT_EQ(print::write_print(s.doc, *taken, cancelled).error().message(),
              "PDF writing failed: the export was cancelled");
    taken = print::take_print(s, json{{"pages", "40"}}, false);
    ASSERT_TRUE(taken);
    EXPECT_EQ(print::write_print(s.doc, *taken).error().message(),
              "bad parameters: page 40 doesn't exist; the document has " + std::to_string(pages) + " pages");

    Session bare{doc::Document::from_text("No layout"), Services{}};
    EXPECT_EQ(print::take_print(bare, json::object(), false).error().message(),
              "not available: printing needs the page layout and the PDF writer, which this session does not have; "
              "print from the program's window");
}

// A layout for print made of a copy of the document on another thread (the print preview's) is
// kept by the session as its own only while the document is still the one it was made of, and
// only for the markup it was made with; a print then takes it.
TEST(PrintPdf, ALayoutMadeElsewhereIsKeptForTheDocumentItWasMadeOf) {
    Services svc = print_services();
    std::string text;
    for (int i = 0; i < 60; ++i) text += "Paragraph " + std::to_string(i) + "\n";
    Session s{doc::Document::from_text(text), std::move(svc)};
    auto made_now = [&](bool markup) {
        const doc::Document copy = s.doc;
        auto cache = s.services.layout.new_cache();
        return std::pair{s.export_layout_stamp(markup),
                         s.services.layout.lay_out(copy, *cache, s.export_layout_options(markup))};
    };
    auto [stamp, laid] = made_now(false);
    ASSERT_TRUE(laid);
    EXPECT_FALSE(s.held_export_layout(false));
    ASSERT_TRUE(s.keep_export_layout(stamp, laid));
    EXPECT_EQ(s.held_export_layout(false), laid);
    EXPECT_FALSE(s.held_export_layout(true)) << "kept for its own markup only";
    EXPECT_EQ(print::take_print(s, json::object(), false)->laid, laid);
    EXPECT_EQ(s.export_layout_with(false), laid) << "not laid out again";

    // Made before an edit: not kept, and what was kept goes with the edit.
    auto [old_stamp, old_laid] = made_now(false);
    ASSERT_TRUE(s.run("text.insert", json{{"text", "An edit. "}}));
    EXPECT_FALSE(s.keep_export_layout(old_stamp, old_laid));
    EXPECT_FALSE(s.held_export_layout(false));
    EXPECT_FALSE(print::take_print(s, json::object(), false)->laid);
    auto [marked_stamp, marked] = made_now(true);
    ASSERT_TRUE(s.keep_export_layout(marked_stamp, marked));
    EXPECT_EQ(s.held_export_layout(true), marked);
    EXPECT_FALSE(s.held_export_layout(false));
    EXPECT_FALSE(s.keep_export_layout(marked_stamp, nullptr)) << "no layout, nothing kept";
}

// A plan check sees the plan before any page is written and its refusal is the print's.
TEST(PrintPdf, APlanCheckRefusesBeforeAnyPageIsWritten) {
    Services svc = print_services();
    Session s{doc::Document::from_text("One\nTwo\nThree"), std::move(svc)};
    auto taken = print::take_print(s, json{{"copies", 3}}, false);
    ASSERT_TRUE(taken);
    std::optional<PrintPlan> seen;
    auto progress = std::make_shared<pdf::Progress>();
    auto refused =
        print::write_print(s.doc, *taken, progress, [&](const PrintPlan& plan) -> std::expected<void, CmdError> {
            seen = plan;
            return std::unexpected(CmdError::plain("too many pages for the printer"));
        });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "too many pages for the printer");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->copies, 3u);
    EXPECT_EQ(progress->done.load(), 0u) << "nothing was written";
    auto passed = print::write_print(s.doc, *taken, progress,
                                     [](const PrintPlan&) -> std::expected<void, CmdError> { return {}; });
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->second, *seen);
}

// A print job of every page, once, is the very PDF that exporting the document gives: without
// markup the tracked deletions are gone from both, with it both show them marked.
TEST(PrintPdf, AJobIsWhatExportGives) {
    char tmpl[] = "/tmp/qwprintXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    auto read = docx::read::read(slurp(std::string(::quirewell::testing::testdata_dir()) + "/docx/delins.docx"));
    ASSERT_TRUE(read);
    Services svc = print_services();
    Session s{std::move(*read), std::move(svc)};
    for (bool markup : {false, true}) {
        SCOPED_TRACE(markup);
        auto r = s.run("file.printPdf", json{{"path", dir + "/job"}, {"markup", markup}});
        ASSERT_TRUE(r) << r.error().message();
        pdf::PdfOptions o;
        o.tagged = true;
        o.markup = markup;
        o.comments = markup && s.prefs.markup.comments;
        auto exported = pdf::export_(s.doc, o);
        ASSERT_TRUE(exported);
        EXPECT_TRUE(slurp(dir + "/job.pdf") == *exported) << "the job's PDF differs from the export";
    }
    std::filesystem::remove_all(dir);
}

// The PDF writer of a print gets the markup switch and the comments switch of the export
// choices: comments only with markup and while the markup options show them.
TEST(PrintPdf, TheWriterGetsTheMarkupAndCommentsSwitches) {
    char tmpl[] = "/tmp/qwprintXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::optional<PdfOptions> seen;
    Services svc = print_services();
    svc.print.write_pdf = [&seen, inner = pdf_page_writer()](const doc::Document& d, const layout::DocLayout& laid,
                                                             const PdfOptions& o) {
        seen = o;
        return inner(d, laid, o);
    };
    Session s{doc::Document::from_text("One page"), std::move(svc)};
    const struct {
        json markup;
        bool comments_shown;
        bool markup_seen, comments_seen;
    } cases[] = {
        {true, true, true, true},
        {true, false, true, false},
        {false, true, false, false},
        {nullptr, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup.dump() + (c.comments_shown ? " comments" : ""));
        s.prefs.markup.comments = c.comments_shown;
        json args{{"path", dir + "/job"}};
        if (!c.markup.is_null()) args["markup"] = c.markup;
        seen.reset();
        ASSERT_TRUE(s.run("file.printPdf", args));
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->markup, c.markup_seen);
        EXPECT_EQ(seen->comments, c.comments_seen);
    }
    std::filesystem::remove_all(dir);
}

// A PDF saved with a layout for print given (the Print page's preview, while it holds one) is
// the very file saving lays out for, for every test document; the layout is written as given.
TEST(PrintPdf, ASaveWritesTheLayoutForPrintItIsGiven) {
    Services svc;
    svc.layout = page_layout_service();
    std::size_t compared = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(::quirewell::testing::testdata_dir()) + "/docx")) {
        if (entry.path().extension() != ".docx") continue;
        SCOPED_TRACE(entry.path().filename().string());
        auto read = docx::read::read(slurp(entry.path().string()));
        if (!read) continue;
        Session s{dated(std::move(*read)), svc};
        SaveOptions options;
        auto laid_out = io::save_bytes_opts("copy.pdf", s.doc, options);
        ASSERT_TRUE(laid_out) << laid_out.error().message();
        options.laid = s.export_layout_with(false);
        auto given = io::save_bytes_opts("copy.pdf", s.doc, options);
        ASSERT_TRUE(given) << given.error().message();
        EXPECT_TRUE(*given == *laid_out) << "the PDF of the given layout differs";
        ++compared;
    }
    EXPECT_GT(compared, 20u);

    // With the tracked changes shown, the deleted text is in the file: the layout given is the one written.
    auto read = docx::read::read(slurp(std::string(::quirewell::testing::testdata_dir()) + "/docx/delins.docx"));
    ASSERT_TRUE(read);
    Session s{std::move(*read), svc};
    SaveOptions options;
    options.laid = s.export_layout_with(true);
    auto marked = io::save_bytes_opts("copy.pdf", s.doc, options);
    ASSERT_TRUE(marked);
    EXPECT_FALSE(*marked == *io::save_bytes_opts("copy.pdf", s.doc, SaveOptions{}));
}

// Printed without markup, a file's tracked deletions are left out: the pages read, word for word
// and place for place, as those of the document with its changes accepted, with no blank room
// where deleted text stood; with markup the deleted text is printed, marked.
TEST(PrintPdf, WithoutMarkupThePagesAreThoseOfTheAcceptedDocument) {
    char tmpl[] = "/tmp/qwprintXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    Services svc = print_services();
    auto read = docx::read::read(slurp(std::string(::quirewell::testing::testdata_dir()) + "/docx/delins.docx"));
    ASSERT_TRUE(read);
    // The words of the printed pages with their places, as pdftotext reads them.
    auto printed_words = [&](Session& s, bool markup, const std::string& name) {
        auto printed = s.print_pdf(json{{"markup", markup}});
        EXPECT_TRUE(printed) << printed.error().message();
        if (!printed) return std::string();
        const std::string path = dir + "/" + name + ".pdf";
        std::ofstream(path, std::ios::binary) << printed->first;
        std::string out;
        if (FILE* f = ::popen(("pdftotext -bbox '" + path + "' - 2>&1 | grep '<word'").c_str(), "r")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
            ::pclose(f);
        }
        return out;
    };
    Session s{*read, svc};
    const std::string plain = printed_words(s, false, "plain");
    const std::string marked = printed_words(s, true, "marked");
    Session accepted{std::move(*read), svc};
    ASSERT_TRUE(accepted.run("review.acceptAll", json::object()));
    const std::string final_text = printed_words(accepted, false, "accepted");
    ASSERT_NE(final_text.find(">Nepalese<"), std::string::npos) << final_text;
    EXPECT_EQ(plain, final_text);
    EXPECT_EQ(plain.find(">Maang<"), std::string::npos);
    EXPECT_NE(marked.find(">Maang<"), std::string::npos) << marked;
}

}  // namespace
