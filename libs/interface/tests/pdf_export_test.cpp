// File › Export › PDF's worker: the file holds the document as it was when the export began,
// the outcome reaches the status line once the frame after it takes it, a path that cannot be
// written and a second export while one runs are refused, and a job dropped while it runs is
// cancelled before it writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/file_view/pdf_export.hpp"

namespace quirewell::interface {
namespace {

namespace fs = std::filesystem;
using engine::Json;

std::string lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "Exported line " + std::to_string(i) + "\n";
    return text;
}

struct Shell {
    fs::path dir = fs::temp_directory_path() / ("qw-pdf-export-unit-" + std::to_string(::getpid()));
    ZuvaApp app;
    explicit Shell(int n) : app(std::make_unique<engine::Session>(doc::Document::from_text(lines(n))), {}, nullptr) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Shell() { fs::remove_all(dir); }
    // Frames until the export has ended (at most a minute).
    void finish() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (app.pdf_job && std::chrono::steady_clock::now() < until) {
            pdf_export::poll(app);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

std::string slurp(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The text of a PDF as pdftotext reads it.
std::string pdf_text(const fs::path& path) {
    std::string out;
    if (FILE* f = ::popen(("pdftotext '" + path.string() + "' - 2>&1").c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        ::pclose(f);
    }
    return out;
}

TEST(PdfExportJob, WritesTheDocumentAsItWasAndTellsTheOutcome) {
    Shell s(40);
    const fs::path target = s.dir / "copy";
    auto started = pdf_export::start(s.app, target.string());
    ASSERT_TRUE(started) << started.error().message();
    EXPECT_EQ(*started, (Json{{"exporting", true}, {"path", target.string() + ".pdf"}}));
    // Edits after the start stay out of the file.
    s.app.session->doc = doc::Document::from_text("Replaced while exporting");
    const auto second = pdf_export::start(s.app, (s.dir / "second.pdf").string());
    if (s.app.pdf_job) {
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().message(), "A PDF export is still running.");
    }
    s.finish();
    ASSERT_FALSE(s.app.pdf_job);
    EXPECT_EQ(pdf_export::inspect(s.app), nullptr);
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Exported " + target.string() + ".pdf"));
    // The Export page, which hides the status bar, tells it too, until another message comes.
    EXPECT_EQ(pdf_export::progress_text(s.app), "Exported " + target.string() + ".pdf");
    s.app.status("Saved");
    EXPECT_EQ(pdf_export::progress_text(s.app), "");
    const std::string pdf = slurp(target.string() + ".pdf");
    EXPECT_TRUE(pdf.starts_with("%PDF-")) << pdf.substr(0, 16);
    const std::string text = pdf_text(target.string() + ".pdf");
    EXPECT_NE(text.find("Exported line 39"), std::string::npos) << text.substr(0, 200);
    EXPECT_EQ(text.find("Replaced while exporting"), std::string::npos);
}

TEST(PdfExportJob, AFailedExportSaysWhy) {
    Shell s(3);
    const fs::path target = s.dir / "missing-folder" / "out.pdf";
    ASSERT_TRUE(pdf_export::start(s.app, target.string()));
    s.finish();
    ASSERT_TRUE(s.app.status_message);
    EXPECT_TRUE(s.app.status_message->starts_with("Couldn't export " + target.string() + ": "))
        << *s.app.status_message;
    EXPECT_FALSE(fs::exists(target));
}

TEST(PdfExportJob, DroppingARunningJobCancelsItBeforeItWrites) {
    Shell s(20000);
    const fs::path target = s.dir / "dropped.pdf";
    ASSERT_TRUE(pdf_export::start(s.app, target.string()));
    s.app.pdf_job.reset();  // what closing the program does
    EXPECT_FALSE(fs::exists(target)) << "a long document is still being laid out when it is dropped";
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(s.dir)) ++left;
    EXPECT_EQ(left, 0u) << "no temporary file is left behind";
}

}  // namespace
}  // namespace quirewell::interface
