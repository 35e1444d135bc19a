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

class Spooler : public ::testing::Test {
protected:
    void SetUp() override { saved = commands(); }
    void TearDown() override { commands() = saved; }
    fs::path script(const char* name, const std::string& body) {
        fs::path p = dir / name;
        std::ofstream(p) << "#!/bin/sh\n" << body;
        ::chmod(p.c_str(), 0755);
        return p;
    }
    quirewell::testing::TempFolder folder{"qw_spool_"};
    fs::path dir = folder.path();
    Commands saved;
};

TEST_F(Spooler, ArgumentsOfAJob) {
    Job job;
    job.title = "Velmarrow Dore document";
    job.printer = "office; rm -rf ~";
    job.copies = 5000;
    job.collate = false;
    job.grayscale = true;
    job.sides = Sides::long_edge;
    auto a = lp_arguments(job);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (std::vector<std::string>{"lp", "-d", "office; rm -rf ~", "-t", "Velmarrow Dore document", "-n",
                                            "999", "-o", "collate=false", "-o", "fit-to-page", "-o",
                                            "print-color-mode=monochrome", "-o", "sides=two-sided-long-edge", "--"}));
    job.copies = 0;
    job.printer.reset();
    EXPECT_EQ((*lp_arguments(job))[1], "-t");
    EXPECT_EQ((*lp_arguments(job))[4], "1");
    job.printer = "-oraw";
    auto refused = lp_arguments(job);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the printer name `-oraw` is not valid");
}

TEST_F(Spooler, SendsThePdfOnStandardInputAndReportsTheAnswer) {
    commands().lp = script("lp", "printf '%s\\n' \"$@\" > \"" + (dir / "args").string() + "\"\ncat > \"" +
                                     (dir / "job").string() + "\"\necho 'request id is office-7 (1 file(s))'\n");
    Job job;
    job.title = "T";
    job.printer = "office";
    std::string pdf = "%PDF-1.7\n" + std::string(1 << 20, 'x');
    auto r = submit_with_progress(pdf, job);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, "request id is office-7 (1 file(s))");
    EXPECT_EQ(quirewell::testing::file_bytes(dir / "job"), pdf);
    EXPECT_TRUE(quirewell::testing::file_bytes(dir / "args").starts_with("-d\noffice\n-t\nT\n"));

    commands().lp = script("lp-refuses", "exec 0<&-\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n");
    auto refused = submit_with_progress(pdf, job);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "lp: The printer or class does not exist.");
    commands().lp = script("lp-silent", "exit 2\n");
    EXPECT_EQ(submit_with_progress(pdf, job).error(), "the print job was refused");
    commands().lp = (dir / "no-such-lp").string();
    EXPECT_EQ(submit_with_progress(pdf, job).error(), "the print spooler is not available: No such file or directory");
}

TEST_F(Spooler, PrinterList) {
    const char* text =
        "printer office is idle.  enabled since Mon 01 Jan 2026\n"
        "printer lab-2 disabled since Mon 01 Jan 2026 -\n\treason unknown\n"
        "system default destination: lab-2\n";
    EXPECT_EQ(parse_lpstat(text), (std::vector<Printer>{{"office", false}, {"lab-2", true}}));
    commands().lpstat = script("lpstat", std::string("[ \"$LC_ALL\" = C ] && printf '") + "printer office is idle.\\n" +
                                             "system default destination: office\\n'\n");
    EXPECT_EQ(printers(), (std::vector<Printer>{{"office", true}}));
    commands().lpstat = (dir / "missing").string();
    EXPECT_TRUE(printers().empty());
}

}  // namespace
