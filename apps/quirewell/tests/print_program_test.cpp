// Printing from the real program: the Print page finds the printers through a stand-in `lpstat`,
// ui.printSettings changes and reports the panel, and ui.printSubmit hands a PDF to a stand-in
// `lp`, whose receipt or complaint reaches the status line.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"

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

// The spooler's stand-ins in a folder put first on PATH: lpstat lists Lab and the default Office;
// lp keeps its arguments and the document, waits for the file `hold` to go and answers.
struct Spooler {
    fs::path dir;
    Spooler() {
        std::string t = (fs::temp_directory_path() / "qw_spool_XXXXXX").string();
        dir = ::mkdtemp(t.data());
        write_script(dir / "lpstat",
                     "case \"$1\" in -e) echo Lab; echo Office;; *) printf 'printer Lab is idle.  enabled since "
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

}  // namespace print_program_test
