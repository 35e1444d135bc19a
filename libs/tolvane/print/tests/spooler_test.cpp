// The spooler client: the argument vector of `lp`, refused printer names, the job sent on
// standard input to a stand-in `lp`, and the printer list of `lpstat`.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/files.hpp"
#include "tolvane/print/spooler.hpp"

using namespace tolvane::print;
namespace fs = std::filesystem;

namespace {

// The spooler's programs are found on PATH: a test puts a stand-in in a folder of its own in
// front of the others.
class Spooler : public ::testing::Test {
protected:
    void SetUp() override {
        const char* p = ::getenv("PATH");
        path = p ? p : "";
    }
    void TearDown() override { ::setenv("PATH", path.c_str(), 1); }
    void stand_in(const char* name, const std::string& body) {
        const fs::path bin = dir / ("bin" + std::to_string(++folders));
        fs::create_directories(bin);
        std::ofstream(bin / name) << "#!/bin/sh\n" << body;
        ::chmod((bin / name).c_str(), 0755);
        ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    }
    // A PATH on which neither program is found.
    void no_spooler() {
        fs::create_directories(dir / "empty");
        ::setenv("PATH", (dir / "empty").c_str(), 1);
    }
    quirewell::testing::TempFolder folder{"qw_spool_"};
    fs::path dir = folder.path();
    std::string path;
    int folders = 0;
};

TEST_F(Spooler, ArgumentsOfAJob) {
    Job job;
    job.title = "Velmarrow Dore document";
    job.destination = "office; rm -rf ~";
    job.copies = 5000;
    job.collate = false;
    job.fit = true;
    job.monochrome = true;
    job.sides = Sides::long_edge;
    EXPECT_EQ(lp_args(job),
              (std::vector<std::string>{"-d", "office; rm -rf ~", "-n", "999", "-t", "Velmarrow Dore document", "-o",
                                        "collate=false", "-o", "sides=two-sided-long-edge", "-o",
                                        "print-color-mode=monochrome", "-o", "print-scaling=auto-fit"}));
    // A destination is the argument of -d, whatever it begins with.
    job.destination = "-oraw";
    const auto raw = lp_args(job);
    EXPECT_EQ(std::vector<std::string>(raw.begin(), raw.begin() + 2), (std::vector<std::string>{"-d", "-oraw"}));
    // Copies 0 is sent as 1, 7 as 7; without destination, sides, monochrome and fit exactly the
    // copies, the title, collation and "no fitting" remain.
    Job plain;
    plain.title = "T";
    plain.copies = 0;
    EXPECT_EQ(lp_args(plain),
              (std::vector<std::string>{"-n", "1", "-t", "T", "-o", "collate=false", "-o", "fit-to-page=false"}));
    plain.copies = 7;
    EXPECT_EQ(lp_args(plain)[1], "7");
    plain.copies = 1000;
    EXPECT_EQ(lp_args(plain)[1], "999");
    plain.collate = true;
    EXPECT_EQ(lp_args(plain)[5], "collate=true");
    // Extra options come last; those the spooler must not take from us are left out silently.
    plain.options = {{"PageSize", "A4"},          {"media type", "plain"}, {"finishing", "a/b"},  {"x", "a=b"},
                     {std::string(65, 'k'), "v"}, {"number-up", "2"},      {"ColorModel", "Gray"}};
    auto extra = lp_args(plain);
    EXPECT_EQ(std::vector<std::string>(extra.begin() + 8, extra.end()),
              (std::vector<std::string>{"-o", "number-up=2", "-o", "ColorModel=Gray"}));
}

TEST_F(Spooler, SendsThePdfOnStandardInputAndReportsTheAnswer) {
    stand_in("lp", "printf '%s\\n' \"$@\" > \"" + (dir / "args").string() + "\"\ncat > \"" + (dir / "job").string() +
                       "\"\necho 'request id is office-7 (1 file(s))'\n");
    Job job;
    job.title = "T";
    job.destination = "office";
    std::string pdf = "%PDF-1.7\n" + std::string(1 << 20, 'x');
    auto r = submit_with_progress(pdf, job);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, "request id is office-7 (1 file(s))") << "only a \"(0 file(s))\" ending is cut";
    EXPECT_EQ(quirewell::testing::file_bytes(dir / "job"), pdf);
    EXPECT_TRUE(quirewell::testing::file_bytes(dir / "args").starts_with("-d\noffice\n-n\n1\n-t\nT\n"));

    stand_in("lp", "exec 0<&-\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n");
    auto refused = submit_with_progress(pdf, job);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "lp: The printer or class does not exist.");
    // A spooler that stops reading early and still says yes has not got the job: it would print
    // a cut-off document.
    stand_in("lp", "head -c 100 > /dev/null\nexec 0<&-\necho 'request id is office-8'\n");
    auto cut = submit_with_progress(pdf, job);
    ASSERT_FALSE(cut) << *cut;
    EXPECT_EQ(cut.error().message(), "the print job could not be sent to the spooler: Broken pipe");
    stand_in("lp", "exit 2\n");
    EXPECT_EQ(submit_with_progress(pdf, job).error().message(), "the print job was refused");
    no_spooler();
    EXPECT_EQ(submit_with_progress(pdf, job).error().message(),
              "the print spooler is not available: No such file or directory");
}

// A started spooler whose standard input we do not hold has not got the document, whatever it
// answers; one that fails says why itself.
TEST_F(Spooler, AStartedSpoolerWithoutItsInputHasNotGotTheJob) {
    struct Case {
        const char* lp;
        const char* message;
    };
    const Case cases[] = {
        {"echo 'request id is office-9'\n", "the print job could not be sent to the spooler: no pipe to the spooler"},
        {"echo 'lp: Unable to print.' >&2\nexit 1\n", "lp: Unable to print."},
    };
    for (const Case& c : cases) {
        stand_in("lp", c.lp);
        auto lp = quirewell::base::start_program({"lp"});
        ASSERT_TRUE(lp) << lp.error().message();
        ::close(lp->in);
        lp->in = -1;
        auto r = submit_via(*lp, "%PDF-1.7\n");
        ASSERT_FALSE(r) << c.lp << *r;
        EXPECT_EQ(r.error().message(), c.message) << c.lp;
    }
}

// The document goes in from a thread named "print job" of the submitting process: once the
// first bytes have come, the stand-in finds that thread among its parent's, still writing the
// rest of a document larger than the pipe holds.
TEST_F(Spooler, TheDocumentIsFedByAPrintJobThread) {
    stand_in("lp", "head -c 1 > /dev/null\ncat /proc/$PPID/task/*/comm > \"" + (dir / "threads").string() +
                       "\"\ncat > /dev/null\n");
    Job job;
    job.title = "T";
    auto r = submit_with_progress("%PDF-1.7\n" + std::string(4 << 20, 'x'), job);
    ASSERT_TRUE(r) << r.error().message();
    const std::string threads = quirewell::testing::file_bytes(dir / "threads");
    EXPECT_NE(threads.find("print job\n"), std::string::npos) << threads;
}

TEST(SpoolerReceipt, NoFilesEndingIsCut) {
    EXPECT_EQ(job_message("request id is lab-12 (0 file(s))\n"), "request id is lab-12");
    EXPECT_EQ(job_message(""), "");
    EXPECT_EQ(job_message("  request id is lab-12  \n"), "request id is lab-12");
    EXPECT_EQ(job_message("(0 file(s))"), "");
}

TEST_F(Spooler, PrinterList) {
    const char* text =
        "printer office is idle.  enabled since Mon 01 Jan 2026\n"
        "printer lab-2 disabled since Mon 01 Jan 2026 -\n\treason unknown\n"
        "system default destination: lab-2\n";
    EXPECT_EQ(parse_lpstat(text), (std::vector<Printer>{{"office", false}, {"lab-2", true}}));
    // Carriage returns before the line feeds change nothing; without the default line no
    // printer is the default; further names follow, each once.
    EXPECT_EQ(parse_lpstat("printer office is idle.\r\nsystem default destination: office\r\n"),
              (std::vector<Printer>{{"office", true}}));
    EXPECT_EQ(parse_lpstat("printer office is idle.\nprinter \n"), (std::vector<Printer>{{"office", false}}));
    EXPECT_EQ(printers_parsed("printer office is idle.\nsystem default destination:lab/2",
                              std::string_view("office\n\n  lab/2 \nlab/2\n")),
              (std::vector<Printer>{{"office", false}, {"lab/2", true}}));
    stand_in("lpstat",
             std::string("[ \"$LC_ALL\" = C ] && [ \"$LANG\" = C ] && [ \"$SOFTWARE\" = Tolvane ] || exit 1\n") +
                 "[ \"$1\" = -e ] && printf 'office\\nremote\\n' && exit 0\n" +
                 "printf 'printer office is idle.\\nsystem default destination: office\\n'\n");
    EXPECT_EQ(printers(), (std::vector<Printer>{{"office", true}, {"remote", false}}));
    no_spooler();
    EXPECT_TRUE(printers().empty());
}

}  // namespace
