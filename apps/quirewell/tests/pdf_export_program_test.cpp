// PDF files written from the real program — File › Export › PDF, Print › "Save these pages as
// PDF…" and Save As with a .pdf name: the export runs beside the window, which goes on drawing and
// answering; a long one shows how far it has come; the file holds the document as it was when the
// path was picked; quitting during an export ends the program cleanly.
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
#include "testing/tools.hpp"

namespace pdf_export_program_test {

using namespace quirewell::testing;

// Plain paragraphs, 800 pages of them by default: long enough that an export that lays them out
// shows its progress. One that takes the window's layout over writes some 2,000 pages a second,
// so it is given three times as many.
std::string long_text(int paragraphs) {
    std::string text;
    for (int i = 0; i < paragraphs; ++i)
        text += "Paragraph " + std::to_string(i) +
                " of a long report, with enough words in it to fill a line and a half of the page.\n";
    return text;
}

// Paragraphs of an export from the window's layout that runs well past the half second after which
// it shows its progress, on a fast machine too (some 5,000 pages; 2,000 took about half a second).
constexpr int kLastsPastHalfASecond = 150000;

// Opens the long text from a file (it is more than a request may carry).
bool open_long_document(Program& p, const fs::path& dir, int paragraphs = 20000) {
    const fs::path file = dir / "report.txt";
    std::ofstream(file) << long_text(paragraphs);
    return p.call("file.open", {{"path", file.string()}})["ok"] == true;
}

// Types the path into the built-in file browser, which is opening for a save, and saves there.
void save_in_file_browser(Program& p, const fs::path& target) {
    const Json browser = browser_drawn(p);
    ASSERT_TRUE(browser.is_object());
    ASSERT_EQ(browser["saving"], true);
    pick_typed_name(p, target.string());
}

// Opens File › Export, presses "PDF document (*.pdf)" and saves at the path.
void export_through_file_view(Program& p, const fs::path& target) {
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "export"}})["ok"], true);
    ASSERT_EQ(inspect_after_frame(p)["ui"]["backstagePage"], "export");
    p.call("ui.click", {{"x", 399}, {"y", 122}});  // the first button of the Export page
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"].is_object(); }));
    ASSERT_TRUE(inspect_after_frame(p)["fileBrowser"]["fileName"].get<std::string>().ends_with(".pdf"));
    save_in_file_browser(p, target);
}

// A stand-in `lpstat` first on PATH that finds no printer, so that the Print page is drawn alike
// wherever the test runs.
struct NoPrinters {
    fs::path dir = fs::temp_directory_path() / ("qw-no-printers-" + std::to_string(::getpid()));
    NoPrinters() {
        fs::create_directories(dir);
        std::ofstream(dir / "lpstat") << "#!/bin/sh\nexit 0\n";
        fs::permissions(dir / "lpstat", fs::perms::owner_all);
    }
    ~NoPrinters() { fs::remove_all(dir); }
    std::string path_env() const { return "PATH=" + dir.string() + ":" + std::getenv("PATH"); }
};

// Opens File › Print, asks for `copies` copies in the printer panel, presses "Save these pages as
// PDF…" and saves at the path.
void save_pages_through_print_page(Program& p, const fs::path& target, int copies) {
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "print"}})["ok"], true);
    ASSERT_EQ(inspect_after_frame(p)["ui"]["backstagePage"], "print");
    ASSERT_EQ(p.call("ui.printSettings", {{"copies", copies}})["ok"], true);
    p.call("ui.click", {{"x", 399}, {"y", 363}});  // "Save these pages as PDF…", with no printer found
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"].is_object(); }));
    ASSERT_TRUE(inspect_after_frame(p)["fileBrowser"]["fileName"].get<std::string>().ends_with(".pdf"));
    save_in_file_browser(p, target);
}

// What was seen of an export while it ran, asked every 20 ms: the window's state when it first
// showed the progress with a page count, and the frames drawn meanwhile.
struct Watched {
    bool running = false, shown = false, edited = false;
    uint64_t first_frame = 0, last_frame = 0;
    Json seen;
};

// Watches the export to `target` until it ends: takes an edit while it runs when `edit` says so,
// and a screenshot (kept as `shot` in the temporary folder) once its progress shows.
Watched watch_export(Program& p, const fs::path& target, const std::string& shot, bool edit = true) {
    Watched w;
    const auto until_done = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until_done) {
        Json r = p.call("ui.inspect");
        EXPECT_EQ(r["ok"], true);
        if (r["ok"] != true) break;
        const Json& ui = r["result"];
        const Json& job = ui["pdfExport"];
        if (job.is_null()) {
            if (w.running) break;
            std::this_thread::sleep_for(5ms);
            continue;
        }
        const uint64_t frame = ui["perf"]["frames"].get<uint64_t>();
        if (!w.running) w.first_frame = frame;
        w.running = true;
        w.last_frame = frame;
        EXPECT_EQ(job["path"], target.string());
        if (edit && !w.edited) {
            w.edited = p.call("text.insert", {{"text", "Typed during the export. "}})["ok"] == true;
            EXPECT_TRUE(w.edited);
        }
        // The status line takes up the page count in the frame after the job has counted them.
        // The screenshot waits for a frame drawn beside the job: taking it is slow on a busy
        // machine, and the job may end meanwhile.
        const bool counted =
            ui["status"].is_string() && ui["status"].get<std::string>().starts_with("Exporting PDF… page ");
        const bool drawn_beside = w.last_frame > w.first_frame;
        if (job["shown"] == true && job["pages"].get<uint64_t>() > 0 && counted && drawn_beside && !w.shown) {
            w.shown = true;
            w.seen = ui;
            const fs::path file = target.parent_path() / "progress.png";
            EXPECT_EQ(p.call("ui.screenshot", {{"path", file.string()}})["ok"], true);
            fs::copy_file(file, fs::temp_directory_path() / shot, fs::copy_options::overwrite_existing);
        }
        std::this_thread::sleep_for(20ms);
    }
    return w;
}

// The export was seen running beside the window, showed its page progress in the status line and
// ended with "Exported …"; the file has the pages it counted and holds the document as it was
// when the path was picked (without the edit made meanwhile).
void expect_exported_beside_the_window(Program& p, const Watched& w, const fs::path& target) {
    ASSERT_TRUE(w.running) << "the export was seen running";
    // A window that waited for the export would answer no request while it ran: between two
    // answers that saw it running, the window drew. (How many frames depends on the machine's
    // load: the export's own threads take the processors a small machine has.)
    EXPECT_GT(w.last_frame, w.first_frame) << "the window drew frames during the export";
    ASSERT_TRUE(w.shown) << "the export showed its progress";
    const std::string status = w.seen["status"].is_string() ? w.seen["status"].get<std::string>() : "";
    const std::string pages = std::to_string(w.seen["pdfExport"]["pages"].get<uint64_t>());
    EXPECT_TRUE(status.starts_with("Exporting PDF… page ") && status.ends_with(" of " + pages)) << status;

    const Json done = inspect_after_frame(p);
    EXPECT_EQ(done["pdfExport"], nullptr);
    EXPECT_EQ(done["status"], "Exported " + target.string());
    const std::string info = output_of("pdfinfo '" + target.string() + "' 2>&1");
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    EXPECT_NE(info.find(" " + pages + "\n"), std::string::npos) << info;
    const std::string text = output_of("pdftotext -l 1 '" + target.string() + "' - 2>&1");
    EXPECT_NE(text.find("Paragraph 0 of a long report"), std::string::npos) << text.substr(0, 400);
    EXPECT_EQ(text.find("Typed during the export"), std::string::npos);
    if (w.edited) {
        EXPECT_NE(p.call("document.text")["result"].dump().find("Typed during the export"), std::string::npos);
    }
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
    ASSERT_TRUE(open_long_document(p, dir.path, kLastsPastHalfASecond));
    // Without spelling marks the window's pages are what an export lays out.
    ASSERT_EQ(p.call("file.options", {{"checkSpelling", false}})["ok"], true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["layingOut"].is_null(); })) << "laid out";
    export_through_file_view(p, target);
    // While it runs the window answers, draws frames, takes an edit, and after half a second
    // tells how far the export has come, in the File view and in the status line.
    const Watched w = watch_export(p, target, "qw-pdf-export-progress.png");
    ASSERT_NO_FATAL_FAILURE(expect_exported_beside_the_window(p, w, target));
    // The pages written are those the window had laid out: the document is not laid out a second
    // time beside them.
    EXPECT_EQ(w.seen["pdfExport"]["layoutHeld"], true);
}

// Print › "Save these pages as PDF…" writes beside the window as the export does, and the Print
// page shows the progress line under the button.
TEST(PdfExportProgram, PrintPagesAsPdfRunBesideTheWindowAndShowTheirProgress) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Folder dir;
    NoPrinters printers;
    const fs::path target = dir.path / "pages.pdf";
    Program p({"QUIREWELL_FILE_DIALOG=builtin", printers.path_env()});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(open_long_document(p, dir.path));
    // With Print Markup on, the preview's layout (without markup) does not serve: the export lays
    // the document out on its own thread, then writes six copies of every page.
    ASSERT_EQ(p.call("file.printMarkup", {{"value", true}})["ok"], true);
    save_pages_through_print_page(p, target, 6);
    // No edit here: the Print page would lay its preview out again beside the export, and the two
    // layouts share the processor (the preview's relayout has a test of its own).
    const Watched w = watch_export(p, target, "qw-print-page-progress.png", false);
    ASSERT_NO_FATAL_FAILURE(expect_exported_beside_the_window(p, w, target));
    const uint64_t pages = w.seen["pdfExport"]["pages"].get<uint64_t>();
    EXPECT_TRUE(pages > 6 * 700 && pages % 6 == 0) << pages << " pages: six copies of some 770";
    EXPECT_EQ(w.seen["ui"]["backstagePage"], "print") << "the progress was seen on the Print page";
}

// Save As with a .pdf name writes beside the window too; the document keeps its own file.
TEST(PdfExportProgram, SaveAsAPdfRunsBesideTheWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Folder dir;
    const fs::path target = dir.path / "saved.pdf";
    Program p({"QUIREWELL_FILE_DIALOG=builtin"});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(open_long_document(p, dir.path, kLastsPastHalfASecond));
    p.call("ui.key", {{"key", "F12"}});  // Save As
    save_in_file_browser(p, target);
    const Watched w = watch_export(p, target, "qw-save-as-pdf-progress.png");
    ASSERT_NO_FATAL_FAILURE(expect_exported_beside_the_window(p, w, target));
    EXPECT_EQ(p.call("ui.inspect")["result"]["title"], "report") << "the document is still report.txt";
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

}  // namespace pdf_export_program_test
