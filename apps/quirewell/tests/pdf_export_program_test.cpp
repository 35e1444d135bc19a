// File › Export › PDF in the real program: the export runs beside the window, which goes on
// drawing and answering; a long one shows how far it has come; the file holds the document as it
// was when the path was picked; quitting during an export ends the program cleanly.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"

namespace {

using namespace quirewell::testing;

std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        ::pclose(f);
    }
    return out;
}

// Some 800 pages of plain paragraphs: long enough that its export shows its progress.
std::string long_text() {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "Paragraph " + std::to_string(i) +
                " of a long report, with enough words in it to fill a line and a half of the page.\n";
    return text;
}

// Opens the long text from a file (it is more than a request may carry).
bool open_long_document(Program& p, const fs::path& dir) {
    const fs::path file = dir / "report.txt";
    std::ofstream(file) << long_text();
    return p.call("file.open", {{"path", file.string()}})["ok"] == true;
}

Json centre(const Json& box) {
    return Json{{"x", box[0].get<double>() + box[2].get<double>() / 2},
                {"y", box[1].get<double>() + box[3].get<double>() / 2}};
}

// Opens File › Export, presses "PDF document (*.pdf)", types the path into the built-in file
// browser and presses its Save button.
void export_through_file_view(Program& p, const fs::path& target) {
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "export"}})["ok"], true);
    ASSERT_EQ(inspect_after_frame(p)["ui"]["backstagePage"], "export");
    p.call("ui.click", {{"x", 399}, {"y", 122}});  // the first button of the Export page
    Json browser;
    ASSERT_TRUE(until([&] {
        browser = inspect_after_frame(p)["fileBrowser"];
        return browser.is_object() && browser["nameField"][2].get<double>() > 0;
    }));
    ASSERT_EQ(browser["saving"], true);
    ASSERT_TRUE(browser["fileName"].get<std::string>().ends_with(".pdf")) << browser["fileName"];
    p.call("ui.click", centre(browser["nameField"]));
    p.call("ui.key", {{"key", "A"}, {"cmd", true}});
    p.call("ui.text", {{"text", target.string()}});
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"]["fileName"] == target.string(); }));
    p.call("ui.click", centre(browser["accept"]));
}

struct Folder {
    fs::path path = fs::temp_directory_path() / ("qw-pdf-export-" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
};

TEST(PdfExportProgram, ExportRunsBesideTheWindowAndShowsItsProgress) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Folder dir;
    const fs::path target = dir.path / "report.pdf";
    Program p({"QUIREWELL_FILE_DIALOG=builtin"});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(open_long_document(p, dir.path));
    export_through_file_view(p, target);

    // While it runs the window answers, draws frames, takes an edit, and after half a second
    // tells how far the export has come, in the File view and in the status line.
    bool running = false, shown = false, edited = false;
    uint64_t first_frame = 0, last_frame = 0;
    Json seen;
    const auto until_done = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until_done) {
        Json r = p.call("ui.inspect");
        ASSERT_EQ(r["ok"], true);
        const Json& ui = r["result"];
        const Json& job = ui["pdfExport"];
        if (job.is_null()) {
            if (running) break;
            std::this_thread::sleep_for(5ms);
            continue;
        }
        const uint64_t frame = ui["perf"]["frames"].get<uint64_t>();
        if (!running) first_frame = frame;
        running = true;
        last_frame = frame;
        EXPECT_EQ(job["path"], target.string());
        if (!edited) {
            edited = p.call("text.insert", {{"text", "Typed during the export. "}})["ok"] == true;
            EXPECT_TRUE(edited);
        }
        if (job["shown"] == true && job["pages"].get<uint64_t>() > 0 && !shown) {
            shown = true;
            seen = ui;
            EXPECT_EQ(p.call("ui.screenshot", {{"path", (dir.path / "progress.png").string()}})["ok"], true);
            fs::copy_file(dir.path / "progress.png", fs::temp_directory_path() / "qw-pdf-export-progress.png",
                          fs::copy_options::overwrite_existing);
        }
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(running) << "the export was seen running";
    EXPECT_GT(last_frame, first_frame + 3) << "the window drew frames during the export";
    ASSERT_TRUE(shown) << "the export showed its progress";
    const std::string status = seen["status"].is_string() ? seen["status"].get<std::string>() : "";
    const std::string pages = std::to_string(seen["pdfExport"]["pages"].get<uint64_t>());
    EXPECT_TRUE(status.starts_with("Exporting PDF… page ") && status.ends_with(" of " + pages)) << status;

    const Json done = inspect_after_frame(p);
    EXPECT_EQ(done["pdfExport"], nullptr);
    EXPECT_EQ(done["status"], "Exported " + target.string());
    const std::string info = output_of("pdfinfo '" + target.string() + "' 2>&1");
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    EXPECT_NE(info.find(" " + pages + "\n"), std::string::npos) << info;
    // The file holds the document as it was when the export began.
    const std::string text = output_of("pdftotext -l 1 '" + target.string() + "' - 2>&1");
    EXPECT_NE(text.find("Paragraph 0 of a long report"), std::string::npos) << text.substr(0, 400);
    EXPECT_EQ(text.find("Typed during the export"), std::string::npos);
    EXPECT_NE(p.call("document.text")["result"].dump().find("Typed during the export"), std::string::npos);
}

// Quitting while an export runs cancels it and ends the program normally, leaving no file or a
// whole one, and no temporary file beside it.
TEST(PdfExportProgram, QuittingDuringAnExportEndsCleanly) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Folder dir;
    const fs::path target = dir.path / "cancelled.pdf";
    Program p({"QUIREWELL_FILE_DIALOG=builtin"});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(open_long_document(p, dir.path));
    export_through_file_view(p, target);
    ASSERT_TRUE(until([&] { return !p.call("ui.inspect")["result"]["pdfExport"].is_null(); }));
    EXPECT_EQ(p.quit(30s), std::optional<int>(0));
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir.path)) {
        if (e.path().extension() == ".txt") continue;  // the document
        ++files;
        EXPECT_EQ(e.path(), target) << "only the export's own file may be there";
    }
    if (files == 1) {
        EXPECT_NE(output_of("pdfinfo '" + target.string() + "' 2>&1").find("Pages:"), std::string::npos);
    }
}

}  // namespace
