// Printing from the real program: the Print page finds the printers through a stand-in `lpstat`,
// ui.printSettings changes and reports the panel, and ui.printSubmit hands a PDF to a stand-in
// `lp`, whose receipt or complaint reaches the status line. The Print page's own button and its
// preview of a long document do their work beside the window, which goes on drawing.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "testing/tools.hpp"
#include "window_shots.hpp"

namespace print_program_test {

using namespace quirewell::testing;

std::string slurp(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_script(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
}

// The spooler's stand-ins in a folder put first on PATH: lpstat keeps the environment it was
// started with and lists Lab and the default Office; lp keeps its arguments and the document, waits
// for the file `hold` to go and answers.
struct Spooler {
    fs::path dir;
    Spooler() {
        std::string t = (fs::temp_directory_path() / "qw_spool_XXXXXX").string();
        dir = ::mkdtemp(t.data());
        write_script(
            dir / "lpstat",
            "env > \"" + (dir / "lpstat.env").string() +
                "\"\ncase \"$1\" in -e) echo Lab; echo Office;; *) printf 'printer Lab is idle.  enabled since "
                "today\\nprinter Office is idle.\\nsystem default destination: Office\\n';; esac\n");
        accept();
    }
    ~Spooler() { fs::remove_all(dir); }
    void accept() {
        write_script(dir / "lp", "printf '%s\\n' \"$@\" > \"" + (dir / "args").string() + "\"\ncat > \"" +
                                     (dir / "job.pdf").string() + "\"\nwhile [ -e \"" + (dir / "hold").string() +
                                     "\" ]; do sleep 0.05; done\necho 'request id is Lab-7 (1 file(s))'\n");
    }
    void refuse() { write_script(dir / "lp", "cat > /dev/null\necho 'lp: printer Lab is offline' >&2\nexit 1\n"); }
    std::string path_env() const { return "PATH=" + dir.string() + ":" + std::getenv("PATH"); }
};

// Asks for the panel's report until `done` holds (at most ten seconds).
template <class Done>
Json settings_until(Program& p, Done done) {
    Json r;
    for (int i = 0; i < 200; ++i) {
        r = p.call("ui.printSettings")["result"];
        if (done(r)) break;
        std::this_thread::sleep_for(50ms);
    }
    return r;
}

TEST(PrintProgram, PrintPageFindsPrintersAndJobsReachTheSpooler) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Spooler spooler;
    Program p({spooler.path_env()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "First page of the printed document"}})["ok"], true);

    // Nothing discovered yet: a submission is refused and nothing is printed.
    EXPECT_EQ(p.call("ui.printSubmit")["error"], "Select an available printer in File > Print before submitting.");
    Json idle = p.call("ui.printSettings")["result"];
    EXPECT_EQ(idle["status"], "idle");
    EXPECT_EQ(idle["printers"], Json::array());

    // The Print page discovers the printers once it is shown; the default is selected.
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "print"}})["ok"], true);
    Json found = settings_until(p, [](const Json& r) { return r["discovering"] == false && r["ready"] == true; });
    EXPECT_EQ(found["printers"],
              (Json::array({{{"default", false}, {"name", "Lab"}}, {{"default", true}, {"name", "Office"}}})));
    EXPECT_EQ(found["printer"], "Office");
    EXPECT_EQ(found["status"], "idle");
    EXPECT_EQ(found["duplex"], "printerDefault");
    const fs::path shot = fs::temp_directory_path() / "qw-print-page.png";
    EXPECT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);

    // Settings change together or not at all.
    EXPECT_EQ(p.call("ui.printSettings", {{"Copies", 2}})["error"],
              "unknown print setting; use printer, copies, duplex, grayscale or refresh");
    EXPECT_EQ(p.call("ui.printSettings", {{"printer", "Lab"}, {"copies", 0}})["error"],
              "copies must be an integer from 1 to 999");
    EXPECT_EQ(p.call("ui.printSettings", {{"printer", "Nowhere"}})["error"],
              "printer must be a name from the discovered list");
    EXPECT_EQ(p.call("ui.printSettings")["result"]["printer"], "Office");
    Json set = p.call("ui.printSettings", {{"printer", "Lab"}, {"copies", 3}, {"duplex", "longEdge"}});
    EXPECT_EQ(set["result"]["printer"], "Lab");
    EXPECT_EQ(set["result"]["copies"], 3);
    EXPECT_EQ(set["result"]["duplex"], "longEdge");

    // A job: three copies of a one-copy PDF, collated as the Print page says; the spooler holds it.
    EXPECT_EQ(p.call("ui.printSubmit", {{"copies", 2.0}})["error"], "copies must be an integer from 1 to 999");
    EXPECT_EQ(p.call("ui.printSubmit", {{"collate", "yes"}})["error"], "collate must be a boolean");
    std::ofstream(spooler.dir / "hold") << "";
    Json sent = p.call("ui.printSubmit", {{"collate", false}});
    ASSERT_EQ(sent["ok"], true) << sent.dump();
    EXPECT_EQ(sent["result"]["pending"], true);
    EXPECT_EQ(sent["result"]["printing"], true);
    EXPECT_GT(sent["result"]["bytes"].get<int>(), 500);
    Json busy = p.call("ui.printSettings")["result"];
    EXPECT_EQ(busy["busy"], true);
    EXPECT_EQ(busy["status"], "submitting");
    EXPECT_EQ(p.call("ui.printSettings", {{"copies", 2}})["error"],
              "wait for the active print submission before changing settings");
    EXPECT_EQ(p.call("ui.print")["error"], "Select an available printer in File > Print before submitting.");
    EXPECT_EQ(p.call("ui.inspect")["result"]["status"], "Submitting print job…");
    fs::remove(spooler.dir / "hold");
    Json done = settings_until(p, [](const Json& r) { return r["busy"] == false; });
    EXPECT_EQ(done["status"], "submitted");
    EXPECT_EQ(done["detail"], "request id is Lab-7 (1 file(s))");
    EXPECT_EQ(p.call("ui.inspect")["result"]["status"], "Print job submitted: request id is Lab-7 (1 file(s))");
    const std::string args = slurp(spooler.dir / "args");
    EXPECT_NE(args.find("-d\nLab\n"), std::string::npos) << args;
    EXPECT_NE(args.find("-n\n3\n"), std::string::npos) << args;
    EXPECT_NE(args.find("collate=false"), std::string::npos) << args;
    EXPECT_NE(args.find("sides=two-sided-long-edge"), std::string::npos) << args;
    const std::string pdf = slurp(spooler.dir / "job.pdf");
    EXPECT_TRUE(pdf.starts_with("%PDF-")) << "the document went to lp whole";
    EXPECT_EQ(pdf.size(), sent["result"]["bytes"].get<std::size_t>());

    // The spooler's complaint is the reason shown.
    spooler.refuse();
    ASSERT_EQ(p.call("ui.print", Json::object())["ok"], true);
    Json failed = settings_until(p, [](const Json& r) { return r["busy"] == false; });
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_EQ(failed["detail"], "lp: printer Lab is offline");
    EXPECT_EQ(p.call("ui.inspect")["result"]["status"], "Print failed: lp: printer Lab is offline");

    // A page range that names no page never reaches the spooler.
    Json none = p.call("ui.printSubmit", {{"range", "custom"}, {"pages", "40-50"}});
    EXPECT_EQ(none["ok"], false);
    EXPECT_NE(p.call("ui.inspect")["result"]["status"].get<std::string>().find("Print failed: "), std::string::npos);

    // The catalogue lists the three print commands.
    Json listed = p.call("engine.commands", {{"search", "ui.print"}})["result"];
    std::vector<std::string> ids;
    for (const auto& c : listed) ids.push_back(c["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"ui.printSettings", "ui.printSubmit", "ui.print"}));
    EXPECT_EQ(listed[0]["location"], "File › Print");
    EXPECT_EQ(listed[1]["enabled"], true);

    // Quitting waits until the spooler has the job.
    spooler.accept();
    std::ofstream(spooler.dir / "hold") << "";
    ASSERT_EQ(p.call("ui.print", Json::object())["ok"], true);
    ASSERT_EQ(p.call("app.quit", {{"force", true}})["ok"], true);
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(p.running()) << "the job is still being handed over";
    fs::remove(spooler.dir / "hold");
    EXPECT_EQ(p.wait_exit(15s), std::optional<int>(0));
}

// With a spooler the count is set in the printer panel: the page shows no copies box of its
// own, "Collate copies" shows from two of the panel's copies on, and the job gets the panel's
// count with the page's collate setting.
TEST(PrintProgram, WithASpoolerTheCopiesAreThePanels) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Spooler spooler;
    Program p({spooler.path_env()});
    ASSERT_TRUE(p.started());
    Shots shots("print-copies");
    ASSERT_EQ(p.call("document.setText", {{"text", "A page to print"}})["ok"], true);
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "print"}})["ok"], true);
    ASSERT_EQ(settings_until(p, [](const Json& r) { return r["ready"] == true; })["ready"], true);
    Json items = dialog_items(p);
    EXPECT_FALSE(items.contains("print.copies")) << items.dump();
    EXPECT_FALSE(items.contains("print.collate")) << "one copy needs no collating";

    for (const auto& [copies, collate_shown] : {std::pair{4, true}, std::pair{1, false}, std::pair{3, true}}) {
        ASSERT_EQ(p.call("ui.printSettings", {{"copies", copies}})["ok"], true) << copies;
        EXPECT_EQ(p.call("ui.printSettings")["result"]["copies"], copies);
        EXPECT_EQ(dialog_items(p).contains("print.collate"), collate_shown) << copies;
        EXPECT_FALSE(dialog_items(p).contains("print.copies")) << copies;
    }
    ASSERT_TRUE(shots.take(p, "copies"));
    click_dialog_item(p, "print.collate");
    Json sent = p.call("ui.print", Json::object());
    ASSERT_EQ(sent["ok"], true) << sent.dump();
    settings_until(p, [](const Json& r) { return r["busy"] == false; });
    const std::string args = slurp(spooler.dir / "args");
    EXPECT_NE(args.find("-n\n3\n"), std::string::npos) << args;
    EXPECT_NE(args.find("collate=false"), std::string::npos) << "the box clicked off: " << args;
}

// Some 2,400 pages of plain paragraphs, opened from a file (more than a request may carry): a
// print of them runs past the half second after which it shows its progress on a fast machine
// too (800 pages took 450 ms).
bool open_long_document(Program& p, const fs::path& dir) {
    std::string text;
    for (int i = 0; i < 60000; ++i)
        text += "Paragraph " + std::to_string(i) +
                " of a long report, with enough words in it to fill a line and a half of the page.\n";
    const fs::path file = dir / "report.txt";
    std::ofstream(file) << text;
    return p.call("file.open", {{"path", file.string()}})["ok"] == true;
}

// The Print page of a long document: its preview is laid out beside the window, which draws
// frames meanwhile, also after an edit until the new layout is ready.
// Its Print button writes the pages beside the window too: the window answers, draws and takes
// an edit, the panel tells how far the writing has come after half a second, and the spooler
// gets the document as it was when the button was pressed, every page once.
TEST(PrintProgram, ThePrintButtonAndThePreviewWorkBesideTheWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Spooler spooler;
    Program p({spooler.path_env()});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(open_long_document(p, spooler.dir));
    // Asking where the caret is lays the document out for its pages, in the frame: done first.
    inspect_after_frame(p);
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "print"}})["ok"], true);

    // The preview: frames keep coming while it is prepared.
    uint64_t first_frame = 0, last_frame = 0;
    bool preparing = false;
    ASSERT_TRUE(until([&] {
        const Json ui = p.call("ui.inspect")["result"];
        const uint64_t frame = ui["perf"]["frames"].get<uint64_t>();
        if (ui["printPreview"].is_object() && ui["printPreview"]["preparing"] == true) {
            if (!preparing) first_frame = frame;
            preparing = true;
            last_frame = frame;
        }
        return ui["printPreview"].is_object() && ui["printPreview"]["current"] == true;
    }));
    EXPECT_TRUE(preparing) << "the preview was seen being prepared";
    EXPECT_GT(last_frame, first_frame + 3) << "the window drew frames while the preview was laid out";
    const Json laid = inspect_after_frame(p)["printPreview"];
    EXPECT_GT(laid["pages"].get<int>(), 700);

    // An edit while the page shows: the page waits for the new layout, which is made beside the
    // window as well.
    ASSERT_EQ(p.call("engine.execute", {{"command", "text.insert"}, {"params", {{"text", "Edited first. "}}}})["ok"],
              true);
    // Requests are answered before the frame draws: the new layout starts in the frame after.
    Json after_edit;
    ASSERT_TRUE(until([&] {
        after_edit = p.call("ui.inspect")["result"]["printPreview"];
        return after_edit["preparing"] == true || after_edit["current"] == true;
    }));
    EXPECT_EQ(after_edit["current"], false);
    EXPECT_EQ(after_edit["preparing"], true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["printPreview"]["current"] == true; }));
    ASSERT_TRUE(until([&] { return p.call("ui.printSettings")["result"]["ready"] == true; }));
    inspect_after_frame(p);

    // With Print Markup on, the preview's layout (without markup) does not serve: the job lays the
    // document out on its own thread, then writes it. The Print button is under the printer panel
    // (checked against the screenshot below).
    ASSERT_EQ(p.call("file.printMarkup", {{"value", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.click", {{"x", 399}, {"y", 317}})["ok"], true);
    bool running = false, shown = false, edited = false;
    first_frame = last_frame = 0;
    Json seen;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        const Json r = p.call("ui.inspect");
        ASSERT_EQ(r["ok"], true);
        const Json& ui = r["result"];
        const Json& job = ui["printJob"];
        if (job.is_null()) {
            if (running) break;
            std::this_thread::sleep_for(5ms);
            continue;
        }
        const uint64_t frame = ui["perf"]["frames"].get<uint64_t>();
        if (!running) first_frame = frame;
        running = true;
        last_frame = frame;
        if (!edited) {
            edited = p.call("text.insert", {{"text", "Typed while printing. "}})["ok"] == true;
            EXPECT_TRUE(edited);
        }
        // The status line takes the page count in the frame after the job has counted its pages.
        const bool counted =
            ui["status"].is_string() && ui["status"].get<std::string>().starts_with("Submitting print job… page ");
        if (job["shown"] == true && job["pages"].get<uint64_t>() > 0 && counted && !shown) {
            shown = true;
            seen = ui;
            const fs::path file = fs::temp_directory_path() / "qw-print-button-progress.png";
            EXPECT_EQ(p.call("ui.screenshot", {{"path", file.string()}})["ok"], true);
        }
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(running) << "the print was seen being written";
    EXPECT_GT(last_frame, first_frame + 3) << "the window drew frames while the pages were written";
    ASSERT_TRUE(shown) << "the print showed its progress";
    const std::string pages = std::to_string(seen["printJob"]["pages"].get<uint64_t>());
    const std::string status = seen["status"].is_string() ? seen["status"].get<std::string>() : "";
    EXPECT_TRUE(status.starts_with("Submitting print job… page ") && status.ends_with(" of " + pages)) << status;
    EXPECT_EQ(seen["printJob"]["pages"], laid["pages"]) << "every page once: the spooler makes the copies";

    const Json done = settings_until(p, [](const Json& r) { return r["status"] == "submitted"; });
    EXPECT_EQ(done["detail"], "request id is Lab-7 (1 file(s))");
    const fs::path pdf = spooler.dir / "job.pdf";
    const std::string info = output_of("pdfinfo '" + pdf.string() + "' 2>&1");
    EXPECT_NE(info.find(" " + pages + "\n"), std::string::npos) << info;
    const std::string text = output_of("pdftotext -l 1 '" + pdf.string() + "' - 2>&1");
    EXPECT_NE(text.find("Edited first. Paragraph 0 of a long report"), std::string::npos) << text.substr(0, 400);
    EXPECT_EQ(text.find("Typed while printing"), std::string::npos);
    EXPECT_NE(p.call("document.text")["result"].dump().find("Typed while printing"), std::string::npos);

    // Back in the document the page's layout is kept, of the document as it was when the page
    // last laid it out.
    ASSERT_EQ(p.call("ui.backstage", {{"value", false}})["ok"], true);
    const Json kept = inspect_after_frame(p)["printPreview"];
    ASSERT_TRUE(kept.is_object());
    EXPECT_GT(kept["pages"].get<int>(), 700);
}

}  // namespace print_program_test
