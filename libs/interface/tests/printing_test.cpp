// The print job controller without a window: routes, the checks of ui.print/ui.printSubmit and
// ui.printSettings, the page limit of a spooler job, the document's page colour left out and
// given back, and a job's outcome shown once in the status line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <imgui.h>
#include <imgui_internal.h>

#include <nlohmann/json.hpp>

#include "app_steps.hpp"
#include "base/utf8.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/layout_service.hpp"
#include "engine/pdf_service.hpp"
#include "engine/print/print.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/file_view/print_page.hpp"
#include "interface/file_view/print_page_internal.hpp"
#include "interface/file_view/printing.hpp"
#include "interface/file_view/state.hpp"
#include "interface/widgets/memory.hpp"
#include "layout/page/records.hpp"
#include "texture_host.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace printing::detail {
const char* status_name(const std::optional<tolvane::ui::printing::Status>& status);
}
namespace {

using Json = nlohmann::json;
namespace panel = tolvane::ui::printing;

// Distinct pages times copies a spooler job may hold.
constexpr std::size_t kJobPageLimit = 5000;

// A request and the error it must fail with.
struct Refused {
    Json params;
    const char* error;
};

std::string lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "Line " + std::to_string(i) + " of the printed text\n";
    return text;
}

// A shell over a document of `n` lines whose host offers what the test gives it.
// The document with a creation date of its own: a PDF of it is then the same file each time,
// where it would otherwise carry the time it was made.
doc::Document dated(doc::Document d) {
    d.core.created = "2024-05-06T07:08:09Z";
    return d;
}

struct PrintShell {
    std::vector<std::string> dialog_pdfs;
    std::optional<std::string> dialog_error;
    struct Job {
        std::string pdf;
        panel::Settings settings;
        bool collate;
        std::shared_ptr<panel::JobChannel> channel;
    };
    std::vector<Job> jobs;
    ZuvaApp app;

    PrintShell(bool native, bool dialog, int n = 3)
        : app(std::make_unique<engine::Session>(dated(doc::Document::from_text(lines(n)))), hooks(native, dialog),
              nullptr) {
        engine::Services services;
        services.layout = engine::page_layout_service();
        services.print.plan = engine::print::plan;
        services.print.write_pdf = engine::pdf_page_writer();
        app.session->set_services(std::move(services));
    }
    Services hooks(bool native, bool dialog) {
        Services h;
        if (native)
            h.submit_print = [this](std::string pdf, const panel::Settings& settings, bool collate) {
                jobs.push_back({std::move(pdf), settings, collate, std::make_shared<panel::JobChannel>()});
                return jobs.back().channel;
            };
        if (dialog)
            h.print_dialog = [this](std::string pdf) -> std::expected<void, UiError> {
                dialog_pdfs.push_back(std::move(pdf));
                if (dialog_error) return std::unexpected(*dialog_error);
                return {};
            };
        return h;
    }
    void printers_found() {
        app.print.printers = {{"Lab", false}, {"Office", true}};
        app.print.printer = "Office";
    }
    // A screen reader listens: the page notes what it draws for one.
    void listen() {
        struct Listening final : a11y::Outlet {
            bool listening() const override { return true; }
            void publish(std::shared_ptr<const a11y::Snapshot>) override {}
        };
        app.a11y = std::make_shared<a11y::State>();
        app.a11y->outlet = std::make_shared<Listening>();
    }
    // One frame of the print page in a 1400 × 900 window with the pointer at `mouse`; `noted` sees
    // every control the page noted for screen readers in it (the kit notes its controls from the
    // second frame on).
    void page_frame(const std::function<void(const a11y::Node&)>& noted, ImVec2 mouse = ImVec2(-100, -100),
                    bool down = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1400, 900));
        ImGui::Begin("print", nullptr, ImGuiWindowFlags_NoDecoration);
        print_page::show(app);
        ImGui::End();
        ImGui::Render();
        for (const auto& [id, node] : a11y::noted()) noted(node);
        a11y::end_frame(app);
    }
};

TEST(Printing, RoutesAndTheirChecks) {
    PrintShell none(false, false);
    EXPECT_EQ(none.app.run("ui.print", Json::object()).error(),
              "printing to the system print dialog isn't available here; export a PDF instead");
    EXPECT_FALSE(printing::can_submit(none.app));

    PrintShell dialog(false, true);
    EXPECT_TRUE(printing::can_submit(dialog.app));
    EXPECT_EQ(dialog.app.run("ui.print", Json{{"collate", "yes"}}).error(), "collate must be a boolean");
    EXPECT_FALSE(dialog.app.status_message) << "refused requests leave the status line alone";
    auto shown = dialog.app.run("ui.print", Json::object());
    ASSERT_TRUE(shown) << shown.error().message();
    ASSERT_EQ(dialog.dialog_pdfs.size(), 1u);
    EXPECT_EQ(*shown, (Json{{"bytes", dialog.dialog_pdfs[0].size()}, {"pending", false}, {"printing", true}}));
    EXPECT_EQ(dialog.app.status_message, std::optional<std::string>("Opening print dialog…"));
    dialog.dialog_error = "the dialog was closed";
    EXPECT_EQ(dialog.app.run("ui.printSubmit", Json::object()).error(), "the dialog was closed");
    EXPECT_EQ(dialog.app.status_message, std::optional<std::string>("Print failed: the dialog was closed"));

    PrintShell native(true, false);
    EXPECT_FALSE(printing::can_submit(native.app));
    EXPECT_EQ(native.app.run("ui.printSubmit", Json::object()).error(),
              "Select an available printer in File > Print before submitting.");
    native.printers_found();
    EXPECT_TRUE(printing::can_submit(native.app));
    const Refused bad[] = {
        {Json::array(), "print settings must be an object"},
        {Json{{"copies", 2.0}}, "copies must be an integer from 1 to 999"},
        {Json{{"copies", 1000}}, "copies must be an integer from 1 to 999"},
        {Json{{"copies", 0}}, "copies must be an integer from 1 to 999"},
        {Json{{"collate", 1}}, "collate must be a boolean"},
    };
    for (const auto& b : bad) EXPECT_EQ(native.app.run("ui.printSubmit", b.params).error(), b.error) << b.params;
    EXPECT_TRUE(native.jobs.empty());
}

TEST(Printing, SpoolerJobsCarryThePanelAndReportOnce) {
    PrintShell s(true, false);
    s.printers_found();
    ASSERT_TRUE(printing::settings(s.app, Json{{"printer", "Lab"}, {"copies", 3}, {"grayscale", true}}));
    s.app.ui.print_settings.collate = false;
    auto sent = s.app.run("ui.printSubmit", Json::object());
    ASSERT_TRUE(sent) << sent.error().message();
    EXPECT_EQ((*sent)["pending"], true);
    ASSERT_EQ(s.jobs.size(), 1u);
    EXPECT_EQ(s.jobs[0].settings, (panel::Settings{"Lab", 3, std::nullopt, true}));
    EXPECT_FALSE(s.jobs[0].collate);
    EXPECT_TRUE(s.jobs[0].pdf.starts_with("%PDF-"));
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Submitting print job…"));
    EXPECT_EQ(s.app.run("ui.print", Json::object()).error(),
              "Select an available printer in File > Print before submitting.")
        << "one job at a time";
    EXPECT_EQ(printing::settings(s.app, Json{{"copies", 2}}).error(),
              "wait for the active print submission before changing settings");
    EXPECT_EQ((*printing::settings(s.app, Json::object()))["status"], "submitting");

    s.app.poll_printing();
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Submitting print job…"));
    s.jobs[0].channel->send(panel::JobResult("  request id is Lab-3  "));
    s.jobs[0].channel->close();
    s.app.poll_printing();
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Print job submitted:   request id is Lab-3  "));
    s.app.status_message.reset();
    s.app.poll_printing();
    EXPECT_FALSE(s.app.status_message) << "an outcome is shown once";

    // The same outcome after a new job is shown again.
    ASSERT_TRUE(s.app.run("ui.print", Json{{"copies", 2}}));
    EXPECT_EQ(s.jobs[1].settings.copies, 2u);
    EXPECT_EQ(s.jobs[1].pdf, s.jobs[0].pdf) << "the spooler makes the copies; the PDF holds each page once";
    s.jobs[1].channel->send(panel::JobResult("  request id is Lab-3  "));
    s.app.poll_printing();
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Print job submitted:   request id is Lab-3  "));
    s.app.status_message.reset();
    ASSERT_TRUE(s.app.run("ui.print", Json::object()));
    s.jobs[2].channel->close();
    s.app.poll_printing();
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Print failed: the printing worker stopped."));
}

TEST(Printing, PageLimitOfASpoolerJob) {
    PrintShell s(true, true, 300);
    s.printers_found();
    auto laid = s.app.session->export_layout_with(false);
    const std::size_t pages = laid->pages.size();
    ASSERT_GE(pages, 6u);
    const uint32_t most = uint32_t(kJobPageLimit / pages);
    ASSERT_TRUE(printing::settings(s.app, Json{{"copies", most + 1}}));
    EXPECT_EQ(s.app.run("ui.print", Json::object()).error(),
              "the selected pages and copies exceed the print-job page limit");
    EXPECT_EQ(s.app.status_message, std::optional<std::string>(
                                        "Print failed: the selected pages and copies exceed the print-job page limit"));
    EXPECT_TRUE(s.jobs.empty());
    ASSERT_TRUE(printing::settings(s.app, Json{{"copies", most}}));
    EXPECT_TRUE(s.app.run("ui.print", Json::object()));
    EXPECT_EQ(s.jobs.size(), 1u);
}

TEST(Printing, PageColourLeftOutUnlessBackgroundsPrintAndAlwaysGivenBack) {
    PrintShell s(false, true);
    s.app.session->doc.settings.pageColor = doc::props::Rgb{10, 20, 30};
    s.app.ui.printBackgrounds = true;
    ASSERT_TRUE(s.app.run("ui.print", Json::object()));
    s.app.ui.printBackgrounds = false;
    ASSERT_TRUE(s.app.run("ui.print", Json::object()));
    ASSERT_EQ(s.dialog_pdfs.size(), 2u);
    EXPECT_NE(s.dialog_pdfs[0], s.dialog_pdfs[1]) << "the page colour is drawn only when backgrounds print";
    EXPECT_EQ(s.app.session->doc.settings.pageColor, (doc::props::Rgb{10, 20, 30}));
    // Also when writing fails.
    EXPECT_FALSE(s.app.run("ui.print", Json{{"range", "custom"}, {"pages", "40-50"}}));
    EXPECT_EQ(s.app.session->doc.settings.pageColor, (doc::props::Rgb{10, 20, 30}));
    EXPECT_TRUE(s.app.status_message && s.app.status_message->starts_with("Print failed: bad parameters: "))
        << s.app.status_message.value_or("");
}

// With the option on, a print brings the fields up to date first; with it off they print as
// they stand.
TEST(Printing, FieldsAreUpdatedBeforePrintingWhenTheOptionSaysSo) {
    PrintShell s(false, true, 3);
    auto result = [&] {
        for (const auto& o : s.app.session->doc.body[0]->para()->objects)
            if (const auto* f = o.as<doc::para::obj::Field>(); f && f->instr == "TITLE") return f->result;
        return std::string("(no field)");
    };
    s.app.session->doc.core.title = "Old title";
    ASSERT_TRUE(s.app.session->run("insert.field", Json{{"instr", "TITLE"}, {"result", "Old title"}}));
    s.app.session->doc.core.title = "New title";
    s.app.ui.updateFieldsBeforePrint = false;
    ASSERT_TRUE(s.app.run("ui.print", Json::object()));
    EXPECT_EQ(result(), "Old title");
    s.app.ui.updateFieldsBeforePrint = true;
    ASSERT_TRUE(s.app.run("ui.print", Json::object()));
    EXPECT_EQ(result(), "New title");
    EXPECT_EQ(s.dialog_pdfs.size(), 2u);
}

TEST(Printing, SettingsChangeTogetherOrNotAtAll) {
    PrintShell s(true, false);
    s.printers_found();
    const Refused bad[] = {
        {Json::array(), "print settings must be an object"},
        {Json{{"Copies", 2}}, "unknown print setting; use printer, copies, duplex, grayscale or refresh"},
        {Json{{"printer", "Lab"}, {"copies", 0}}, "copies must be an integer from 1 to 999"},
        {Json{{"printer", "Nowhere"}, {"copies", 0}}, "printer must be a name from the discovered list"},
        {Json{{"printer", 7}}, "printer must be a name from the discovered list"},
        {Json{{"duplex", "both"}}, "duplex must be printerDefault, off, longEdge or shortEdge"},
        {Json{{"grayscale", "no"}}, "grayscale must be a boolean"},
        {Json{{"refresh", 1}}, "refresh must be a boolean"},
        {Json{{"copies", 4}, {"refresh", true}}, "native printer discovery is unavailable here"},
    };
    for (const auto& b : bad) EXPECT_EQ(printing::settings(s.app, b.params).error(), b.error) << b.params;
    auto report = printing::settings(s.app, Json::object());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->dump(),
              R"({"busy":false,"copies":1,"detail":"","discovering":false,"duplex":"printerDefault","grayscale":false,)"
              R"("printer":"Office","printers":[{"default":false,"name":"Lab"},{"default":true,"name":"Office"}],)"
              R"("ready":true,"status":"idle"})");
    for (const Json& d : {Json(nullptr), Json("printerDefault")}) {
        ASSERT_TRUE(printing::settings(s.app, Json{{"duplex", "shortEdge"}}));
        EXPECT_EQ((*printing::settings(s.app, Json{{"duplex", d}}))["duplex"], "printerDefault");
    }
    EXPECT_EQ((*printing::settings(s.app, Json{{"duplex", "longEdge"}}))["duplex"], "longEdge");
}

// Frames of a shell until `done` holds, each taking what the Print button's job has finished; at
// most a minute.
template <class Done>
bool frames_until(PrintShell& s, Done done) {
    for (int i = 0; i < 60000 && !done(); ++i) {
        printing::poll(s.app);
        s.app.poll_printing();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The Print button's job writes the pages on a thread of its own and hands the spooler exactly
// what a print inside the frame hands it, for the document as it was when the button was pressed.
TEST(Printing, ThePrintButtonsJobHandsOverWhatAPrintInTheFrameWrites) {
    struct Case {
        const char* name;
        Json params;
        bool backgrounds;
    };
    const Case cases[] = {
        {"every page", Json::object(), true},
        {"odd pages of a range, no page colour", Json{{"range", "custom"}, {"pages", "2-5"}, {"parity", "odd"}}, false},
        {"two copies, not collated", Json{{"copies", 2}, {"collate", false}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintShell s(true, false, 200);
        s.printers_found();
        s.app.session->doc.settings.pageColor = doc::props::Rgb{10, 20, 30};
        s.app.ui.printBackgrounds = c.backgrounds;
        ASSERT_TRUE(s.app.run("ui.printSubmit", c.params));  // written in the frame
        ASSERT_EQ(s.jobs.size(), 1u);
        s.jobs[0].channel->close();
        s.app.poll_printing();

        auto started = printing::start(s.app, c.params);
        ASSERT_TRUE(started) << started.error().message();
        EXPECT_EQ(*started, (Json{{"pending", true}, {"printing", true}}));
        // Pending from the start: the panel is busy and says so, another print is refused.
        EXPECT_TRUE(s.app.print.job);
        EXPECT_EQ((*printing::settings(s.app, Json::object()))["status"], "submitting");
        EXPECT_EQ(s.app.status_message, std::optional<std::string>("Submitting print job…"));
        EXPECT_EQ(printing::start(s.app, c.params).error(),
                  "Select an available printer in File > Print before submitting.");
        // Edits made meanwhile are not printed, nor is the page colour taken out for good.
        ASSERT_TRUE(s.app.session->run("text.insert", Json{{"text", "Typed while the print is written. "}}));
        ASSERT_TRUE(frames_until(s, [&] { return s.jobs.size() == 2; }));
        EXPECT_EQ(s.jobs[1].pdf, s.jobs[0].pdf);
        EXPECT_EQ(s.jobs[1].settings, s.jobs[0].settings);
        EXPECT_EQ(s.jobs[1].collate, s.jobs[0].collate);
        EXPECT_EQ(s.app.print.job, s.jobs[1].channel) << "the spooler's worker now holds the job";
        EXPECT_FALSE(s.app.print_job);
        EXPECT_EQ(s.app.session->doc.settings.pageColor, (doc::props::Rgb{10, 20, 30}));
        s.jobs[1].channel->send(panel::JobResult("request id is Lab-9"));
        s.app.poll_printing();
        EXPECT_EQ(s.app.status_message, std::optional<std::string>("Print job submitted: request id is Lab-9"));
    }
}

// Planning and writing fail on the job's thread: the outcome is the job's, shown under the panel
// and once in the status line, and nothing reaches the spooler.
TEST(Printing, APrintButtonJobThatCannotBeWrittenFailsAsAJob) {
    PrintShell s(true, false, 300);
    s.printers_found();
    const std::size_t pages = s.app.session->export_layout_with(false)->pages.size();
    ASSERT_TRUE(printing::settings(s.app, Json{{"copies", uint32_t(kJobPageLimit / pages) + 1}}));
    const Refused bad[] = {
        {Json::object(), "the selected pages and copies exceed the print-job page limit"},
        {Json{{"range", "custom"}, {"pages", "40-50"}}, "bad parameters: "},
    };
    for (const Refused& b : bad) {
        ASSERT_TRUE(printing::start(s.app, b.params)) << b.params;
        ASSERT_TRUE(frames_until(s, [&] { return !s.app.print.job; }));
        const Json report = *printing::settings(s.app, Json::object());
        EXPECT_EQ(report["status"], "failed");
        EXPECT_TRUE(report["detail"].get<std::string>().starts_with(b.error)) << report["detail"];
        EXPECT_TRUE(s.app.status_message && s.app.status_message->starts_with(std::string("Print failed: ") + b.error))
            << s.app.status_message.value_or("");
        EXPECT_TRUE(s.jobs.empty());
    }
}

// Closing the window while the pages are written waits for the job as while the spooler takes it;
// a quit (a script's) cancels the writing: nothing goes to the spooler.
TEST(Printing, QuittingWhileAPrintIsWrittenSendsNothing) {
    PrintShell s(true, false, 2000);
    s.printers_found();
    ASSERT_TRUE(printing::start(s.app, Json::object()));
    ASSERT_TRUE(printing::writing(s.app));
    EXPECT_FALSE(s.app.close_requested()) << "the window stays open: the print is being submitted";
    EXPECT_EQ(s.app.status_message,
              std::optional<std::string>("Wait for the print job to finish submitting before closing."));
    s.app.quit_requested = true;
    ASSERT_TRUE(frames_until(s, [&] { return !s.app.print.job; }));
    EXPECT_FALSE(s.app.print_job);
    EXPECT_TRUE(s.jobs.empty());
    EXPECT_FALSE(s.app.print.status);
}

// Once the spooler's worker holds the job, closing waits for it as before.
TEST(Printing, AJobWithTheSpoolerKeepsTheWindowOpen) {
    PrintShell s(true, false, 20);
    s.printers_found();
    ASSERT_TRUE(printing::start(s.app, Json::object()));
    ASSERT_TRUE(frames_until(s, [&] { return s.jobs.size() == 1; }));
    EXPECT_FALSE(printing::writing(s.app));
    EXPECT_FALSE(s.app.close_requested());
    EXPECT_EQ(s.app.status_message,
              std::optional<std::string>("Wait for the print job to finish submitting before closing."));
    s.jobs[0].channel->send(panel::JobResult("request id is Lab-3"));
    s.app.poll_printing();
    EXPECT_TRUE(s.app.close_requested());
}

// The Print page's Print button hands nothing to the spooler in the frame that takes the click:
// the pages are written beside the window, which says so, and reach the spooler in a later frame.
TEST(PrintPage, ThePrintButtonWritesThePagesBesideTheFrame) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell s(true, false, 300);
    s.printers_found();
    s.listen();
    std::optional<a11y::Bounds> button;
    auto frame = [&](ImVec2 mouse, bool down) {
        s.page_frame(
            [&](const a11y::Node& node) {
                if (node.role == a11y::Role::button && node.label == "Print") button = node.bounds;
            },
            mouse, down);
    };
    frame(ImVec2(-100, -100), false);  // the kit notes its controls from the next frame
    frame(ImVec2(-100, -100), false);
    ASSERT_TRUE(button);
    const ImVec2 middle(float(button->x0 + button->x1) / 2, float(button->y0 + button->y1) / 2);
    frame(middle, false);
    frame(middle, true);
    frame(middle, false);
    EXPECT_TRUE(s.jobs.empty()) << "nothing was written in the frame";
    ASSERT_TRUE(s.app.print_job);
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Submitting print job…"));
    EXPECT_FALSE(printing::can_submit(s.app)) << "a second print waits";
    ASSERT_TRUE(frames_until(s, [&] { return s.jobs.size() == 1; }));
    EXPECT_TRUE(s.jobs[0].pdf.starts_with("%PDF-"));
    EXPECT_EQ(s.jobs[0].settings.printer, "Office");
}

// The page count line counts the distinct pages the settings print against the pages of the
// print layout: a custom range of one page of many, the odd pages, a one-page document.
TEST(PrintPage, ThePageCountLineCountsThePagesThatWillPrint) {
    auto drawn_line = [](PrintShell& s) {
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1400, 900));
        ImGui::Begin("print", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::LogToBuffer();
        print_page::show(s.app);
        std::string drawn = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
        return drawn;
    };
    {
        ToolkitContext toolkit;
        ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
        PrintShell one(false, true, 1);
        const std::string single = drawn_line(one);
        EXPECT_NE(single.find("1 of 1 pages will print"), std::string::npos) << single;
    }
    ToolkitContext toolkit;  // the page keeps its layout in the toolkit's memory
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell s(false, true, 200);
    (void)drawn_line(s);
    const std::size_t total = print_page::inspect(s.app)["pages"].get<std::size_t>();
    ASSERT_GE(total, 3u) << "a document of several pages";
    const struct {
        const char* range;
        const char* pages;
        const char* parity;
        std::size_t count;
    } cases[] = {
        {"custom", "2", "all", 1},
        {"custom", "1-2", "all", 2},
        {"all", "", "odd", (total + 1) / 2},
        {"all", "", "all", total},
    };
    for (const auto& c : cases) {
        s.app.ui.print_settings.range = c.range;
        s.app.ui.print_settings.pages = c.pages;
        s.app.ui.print_settings.parity = c.parity;
        const std::string drawn = drawn_line(s);
        const std::string line = std::to_string(c.count) + " of " + std::to_string(total) + " pages will print";
        EXPECT_NE(drawn.find(line), std::string::npos) << c.range << " " << c.pages << " " << c.parity << ": " << drawn;
    }
}

TEST(Printing, StatusTextsAndCatalogue) {
    EXPECT_EQ(printing::feedback(panel::status::Submitted{" \t "}), "Print job submitted.");
    EXPECT_EQ(printing::feedback(panel::status::Failed{"out of paper"}), "Print failed: out of paper");
    EXPECT_EQ(printing::feedback(panel::status::NoPrinters{}),
              "No printers found. Configure a system printer or export a PDF.");
    EXPECT_STREQ(printing::detail::status_name(std::nullopt), "idle");
    EXPECT_STREQ(printing::detail::status_name(panel::Status(panel::status::WorkerStopped{})), "workerStopped");

    PrintShell s(false, true);
    Json entries = printing::commands(s.app);
    ASSERT_EQ(entries.size(), 3u);
    std::vector<std::string> keys;
    for (auto it = entries[0].begin(); it != entries[0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"enabled", "id", "label", "location", "params", "shortcut"}));
    EXPECT_EQ(entries[0]["id"], "ui.printSettings");
    EXPECT_EQ(entries[2]["label"], "Print (alias of ui.printSubmit)");
    EXPECT_EQ(entries[1]["shortcut"], nullptr);
    EXPECT_EQ(entries[1]["enabled"], true) << "a print-dialog host can print";
    PrintShell native(true, false);
    EXPECT_EQ(printing::commands(native.app)[1]["enabled"], false) << "no printer chosen yet";
}

}  // namespace
}  // namespace quirewell::interface

namespace quirewell::interface {
namespace {

TEST(PrintPage, ArgumentsOfThePrintButton) {
    print_page::PrintSettings s;
    EXPECT_EQ(s.params().dump(), R"({"collate":true,"copies":1,"parity":"all","range":"all"})");
    s.pages = "1-3, 5";
    EXPECT_FALSE(s.params().contains("pages")) << "pages only with a custom range";
    s.range = "custom";
    s.copies = 4;
    s.collate = false;
    EXPECT_EQ(s.params().dump(), R"({"collate":false,"copies":4,"pages":"1-3, 5","parity":"all","range":"custom"})");
}

// The print layout and preview image the page keeps in the toolkit's memory.
std::optional<print_page::detail::PrintLayout> kept_layout() {
    return memory::get<print_page::detail::PrintLayout>(print_page::detail::layout_id());
}
std::optional<print_page::detail::PreviewTexture> kept_texture() {
    return memory::get<print_page::detail::PreviewTexture>(print_page::detail::texture_id());
}

// A small document is laid out for the preview in the frame; a larger one on a thread of its own,
// the page showing that the preview is being prepared, also after an edit, until the new layout
// is ready. The session keeps it for printing that very document.
TEST(PrintPage, ALargeDocumentIsLaidOutForThePreviewBesideTheFrame) {
    const auto nothing = [](const a11y::Node&) {};
    {
        ToolkitContext toolkit;
        ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
        PrintShell small(false, false, 3);
        small.page_frame(nothing);
        EXPECT_EQ(print_page::inspect(small.app), (Json{{"current", true},
                                                        {"generation", small.app.session->edit_generation},
                                                        {"pages", 1},
                                                        {"preparing", false}}));
    }
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell s(false, false, int(print_page::detail::kInFrameBlocks) * 5);
    s.listen();
    engine::Session& session = *s.app.session;
    auto frames_until = [&](auto done) {
        for (int i = 0; i < 60000 && !done(); ++i) {
            s.page_frame(nothing);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    // The frame draws the page while the layout is being made: a preview of no pages yet.
    std::vector<std::string> images;
    s.page_frame(nothing);
    s.page_frame([&](const a11y::Node& node) {
        if (node.role == a11y::Role::image) images.push_back(node.label.value_or(""));
    });
    if (AppSteps::file_view_state(s.app).print_relayout && !kept_layout()) {
        EXPECT_EQ(images, std::vector<std::string>{"Page 1 of 0"});
        EXPECT_EQ(print_page::inspect(s.app),
                  (Json{{"current", false}, {"generation", 0}, {"pages", 0}, {"preparing", true}}));
    }
    ASSERT_TRUE(frames_until([&] { return !AppSteps::file_view_state(s.app).print_relayout; }));
    ASSERT_TRUE(kept_layout());
    const auto first = kept_layout()->layout;
    ASSERT_TRUE(first);
    EXPECT_EQ(kept_layout()->generation, session.edit_generation);
    EXPECT_GT(first->pages.size(), 20u);
    EXPECT_EQ(print_page::inspect(s.app)["current"], true);
    EXPECT_EQ(session.held_export_layout(false), first) << "a print takes the preview's layout";

    // After an edit the page waits for the new layout.
    ASSERT_TRUE(session.run("text.insert", Json{{"text", "An edit before the Print page shows again. "}}));
    s.page_frame(nothing);
    EXPECT_EQ(print_page::inspect(s.app)["current"], false);
    EXPECT_EQ(print_page::inspect(s.app)["preparing"], true);
    ASSERT_TRUE(frames_until([&] { return print_page::inspect(s.app)["current"] == true; }));
    EXPECT_FALSE(AppSteps::file_view_state(s.app).print_relayout);
    EXPECT_NE(kept_layout()->layout, first);
    EXPECT_EQ(session.held_export_layout(false), kept_layout()->layout);
    // The same pages as a layout made in the frame.
    const auto fresh = session.services.layout.lay_out(session.doc, *session.services.layout.new_cache(),
                                                       session.export_layout_options(false));
    ASSERT_EQ(fresh->pages.size(), kept_layout()->layout->pages.size());

    // A layout that ends after a further edit is not taken: a new one is made.
    ASSERT_TRUE(session.run("text.insert", Json{{"text", "Another. "}}));
    s.page_frame(nothing);
    const std::weak_ptr<print_page::Relayout> stale = AppSteps::file_view_state(s.app).print_relayout;
    ASSERT_FALSE(stale.expired());
    ASSERT_TRUE(session.run("text.insert", Json{{"text", "A third. "}}));
    ASSERT_TRUE(frames_until([&] { return print_page::inspect(s.app)["current"] == true; }));
    EXPECT_TRUE(stale.expired());
    EXPECT_EQ(kept_layout()->generation, session.edit_generation);
}

// The page lays the document out once per edit generation and keeps the layout, whether or not
// the page shows in between; the session's own layout is not touched.
TEST(PrintPage, ThePrintLayoutIsMadeOncePerEdit) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell s(false, false, 60);
    engine::Session& session = *s.app.session;
    int layouts = 0;
    auto lay_out = session.services.layout.lay_out;
    session.services.layout.lay_out = [&layouts, lay_out](auto&&... a) {
        ++layouts;
        return lay_out(a...);
    };
    const auto nothing = [](const a11y::Node&) {};
    EXPECT_FALSE(kept_layout()) << "nothing is kept before the page first shows";
    s.page_frame(nothing);
    s.page_frame(nothing);
    EXPECT_EQ(layouts, 1);
    ASSERT_TRUE(kept_layout());
    const auto first = kept_layout()->layout;
    EXPECT_EQ(kept_layout()->generation, session.edit_generation);
    EXPECT_FALSE(session.cached_layout) << "the view's layout stays as it was";
    ASSERT_TRUE(session.run("text.insert", Json{{"text", "Edited. "}}));
    const std::weak_ptr<const layout::DocLayout> before = first;
    EXPECT_EQ(kept_layout()->layout, first) << "kept till the page shows again";
    s.page_frame(nothing);
    s.page_frame(nothing);
    EXPECT_EQ(layouts, 2);
    EXPECT_EQ(kept_layout()->generation, session.edit_generation);
    EXPECT_NE(kept_layout()->layout, first);
}

// The preview's image is rendered once per key (edit generation, page, whole points of display
// width, hundredths of the pixel density), replacing the one before it.
TEST(PrintPage, ThePreviewImageIsRenderedOncePerKey) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell s(false, false, 120);
    TextureHost host;
    s.app.host = &host;
    s.app.ui.uiScale.percent = 200;
    const auto nothing = [](const a11y::Node&) {};
    s.page_frame(nothing);
    ASSERT_EQ(host.textures.size(), 1u);
    ASSERT_TRUE(kept_texture());
    const uint64_t first = kept_texture()->texture;
    EXPECT_EQ(host.names.at(first), "print_page_preview");
    EXPECT_EQ(kept_texture()->key.generation, s.app.session->edit_generation);
    EXPECT_EQ(kept_texture()->key.page, 0u);
    EXPECT_EQ(kept_texture()->key.density, 200u);
    // Fitted into the preview, the page's image has its displayed width in pixels at density 2.
    const uint32_t shown = kept_texture()->key.width;
    EXPECT_NEAR(double(host.textures.at(first).w), 2.0 * shown, 3.0);
    s.page_frame(nothing);
    EXPECT_EQ(kept_texture()->texture, first) << "the same key: the same image";
    EXPECT_EQ(host.textures.size(), 1u);

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"an edit",
         [&] {
             ASSERT_TRUE(s.app.session->run("text.insert", Json{{"text", "Edited. "}}));
         }},
        {"the next page", [&] { s.app.ui.print_settings.preview_page = 1; }},
        {"a zoom", [&] { s.app.ui.print_settings.zoom = 0.75f; }},
        {"a density 0.01 higher", [&] { s.app.ui.uiScale.percent = 201; }},
    };
    uint64_t last = first;
    for (const Change& c : changes) {
        c.make();
        s.page_frame(nothing);
        ASSERT_TRUE(kept_texture()) << c.what;
        EXPECT_NE(kept_texture()->texture, last) << c.what;
        EXPECT_EQ(host.textures.size(), 1u) << c.what << ": the image before it is released";
        EXPECT_EQ(host.unknown_destroyed, 0) << c.what;
        last = kept_texture()->texture;
    }
    EXPECT_EQ(kept_texture()->key.page, 1u);
    EXPECT_EQ(kept_texture()->key.width, 612u) << "a letter page at 75 %: one screen point per page point";
    EXPECT_EQ(kept_texture()->key.density, 201u);
}

// The key's numbers are whole: the fraction dropped, below zero 0, beyond the range the largest.
TEST(PrintPage, ThePreviewKeyTakesWholeNumbers) {
    const struct {
        float v;
        uint32_t whole;
    } cases[] = {{459.9f, 459},      {459.0f, 459},       {0.4f, 0},    {-3.0f, 0},
                 {std::nanf(""), 0}, {1e12f, UINT32_MAX}, {200.0f, 200}};
    for (const auto& c : cases) EXPECT_EQ(print_page::detail::whole_points(c.v), c.whole) << c.v;
    const auto key = print_page::detail::preview_key(7, 2, 459.6f, 199.9f);
    EXPECT_EQ(key, (print_page::detail::PreviewKey{7, 2, 459, 199}));
    EXPECT_EQ(print_page::detail::preview_key(7, 2, 459.2f, 199.2f), key) << "the same whole points, the same key";
}

TEST(PrintPage, PreviewScaleZoomAndImageSize) {
    // A letter page in a 632 × 812 point space is drawn one screen point per page point: 75 %.
    EXPECT_FLOAT_EQ(print_page::detail::preview_scale(std::nullopt, 632, 846 - 34, 612, 792), 1.0f);
    EXPECT_FLOAT_EQ(print_page::detail::preview_scale(0.9f, 632, 812, 612, 792), 1.2f);
    EXPECT_FLOAT_EQ(print_page::detail::preview_scale(std::nullopt, 10, 10, 612, 792), 0.01f);
    struct Step {
        float z;
        int direction;
        float zoom;
    };
    const Step steps[] = {{0.75f, 1, 0.9f}, {0.15f, -1, 0.1f}, {4.96f, 1, 5.0f}, {0.1f, -1, 0.1f}, {1.0f, -1, 0.9f}};
    for (const auto& st : steps) EXPECT_FLOAT_EQ(print_page::detail::stepped_zoom(st.z, st.direction), st.zoom) << st.z;

    // The image follows the displayed width and density, within the texture and pixmap limits.
    auto letter = print_page::detail::preview_image(612, 792, 612, 2, 16384);
    EXPECT_DOUBLE_EQ(letter.scale, 2.0);
    EXPECT_EQ(letter.width, 1224u);
    EXPECT_EQ(letter.height, 1584u);
    // A very tall page: the texture limit is taken over its whole height, and the image over at
    // most its first 1,000,000 points.
    auto huge = print_page::detail::preview_image(100000, 2000000, 600, 1, 16384);
    EXPECT_DOUBLE_EQ(huge.scale, 16384.0 / 2000000);
    EXPECT_EQ(huge.width, 820u);
    EXPECT_EQ(huge.height, 8192u);
    auto capped = print_page::detail::preview_image(612, 792, 6000, 2, 2048);
    EXPECT_LE(capped.height, 2048u);
    auto broken = print_page::detail::preview_image(612, 792, std::nanf(""), 2, 16384);
    EXPECT_GT(broken.width, 0u);
    // The scale is the shown pixels per page point, held to 0.05-4 and the texture limit.
    const struct {
        float page_w, page_h, shown_w, density;
        double scale;
        uint32_t width, height;
    } sizes[] = {
        {612, 792, 459, 2, 1.5, 918, 1188},
        {612, 792, 306, 1, 0.5, 306, 396},
        {612, 792, 10, 1, 0.05, 31, 40},
        {612, 792, 100000, 2, 4, 2448, 3168},
    };
    for (const auto& c : sizes) {
        const auto image = print_page::detail::preview_image(c.page_w, c.page_h, c.shown_w, c.density, 16384);
        EXPECT_DOUBLE_EQ(image.scale, c.scale) << c.shown_w;
        EXPECT_EQ(image.width, c.width) << c.shown_w;
        EXPECT_EQ(image.height, c.height) << c.shown_w;
    }
}

// The preview's zoom slider runs evenly from 10 % to 500 %: a click in its middle gives about
// 255 %. In a 1400-point window the row leaves it its widest, 110 points.
TEST(PrintPage, TheZoomSliderRunsFromTenToFiveHundredPercent) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell shell(false, false, 1);
    shell.listen();
    std::optional<a11y::Bounds> slider;
    auto frame = [&](ImVec2 mouse, bool down) {
        shell.page_frame(
            [&](const a11y::Node& node) {
                if (node.role == a11y::Role::slider && node.label == "Zoom") slider = node.bounds;
            },
            mouse, down);
    };
    frame(ImVec2(-100, -100), false);  // the kit notes its controls from the next frame
    frame(ImVec2(-100, -100), false);
    ASSERT_TRUE(slider) << "the bar is wide enough for the slider";
    EXPECT_NEAR(slider->x1 - slider->x0, 110, 0.5);
    const ImVec2 middle(float(slider->x0 + slider->x1) / 2, float(slider->y0 + slider->y1) / 2);
    frame(middle, false);
    frame(middle, true);
    frame(middle, false);
    ASSERT_TRUE(shell.app.ui.print_settings.zoom);
    EXPECT_NEAR(*shell.app.ui.print_settings.zoom, (0.1f + 5.0f) / 2, 0.1f);
}

// The slider takes what the row leaves once One Page, the percentage and Zoom In are placed,
// less 26 points, twice the narrowest interactive control (40 points) and 12 points, at most
// 110; below 40 it is not shown.
TEST(PrintPage, TheZoomSliderShowsWhereTheRowLeavesRoom) {
    const struct {
        float left, min_control;
        std::optional<float> width;
    } cases[] = {{157.9f, 40, std::nullopt}, {158, 40, 40.0f},
                 {200, 40, 82.0f},           {228, 40, 110.0f},
                 {600, 40, 110.0f},          {94, 8, 40.0f},
                 {93.9f, 8, std::nullopt},   {0, 40, std::nullopt},
                 {-50, 40, std::nullopt},    {std::nanf(""), 40, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(print_page::detail::zoom_slider_width(c.left, c.min_control), c.width)
            << c.left << " " << c.min_control;
}

// The zoom group is placed from the row's right edge leftwards: screen readers meet One Page,
// Zoom In, the slider and Zoom Out in that order, while the row reads from left to right as
// Zoom Out, slider, Zoom In, One Page.
TEST(PrintPage, TheZoomGroupIsPlacedFromTheRightEdge) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell shell(false, false, 1);
    shell.listen();
    std::vector<std::pair<std::string, a11y::Bounds>> seen;
    for (int i = 0; i < 2; ++i) {  // the kit notes its controls from the second frame
        seen.clear();
        shell.page_frame([&](const a11y::Node& node) {
            const std::string label = node.label.value_or(std::string());
            if (node.bounds && (label == "One Page" || label == "Zoom In" || label == "Zoom" || label == "Zoom Out"))
                seen.emplace_back(label, *node.bounds);
        });
    }
    ASSERT_EQ(seen.size(), 4u);
    const char* order[] = {"One Page", "Zoom In", "Zoom", "Zoom Out"};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, order[i]) << i;
        if (i > 0) {
            EXPECT_LT(seen[i].second.x1, seen[i - 1].second.x0) << seen[i].first << " stands left of the one before";
        }
    }
}

// Off the spooler route the copies row forces the count into 1 to 999 after its box, whatever
// set it: 0 becomes 1 and 5000 becomes 999.
TEST(PrintPage, TheCopiesRowForcesTheCountIntoRange) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell shell(false, false, 1);
    for (const auto& [set, shown] : {std::pair<uint32_t, uint32_t>{0, 1}, {5000, 999}, {7, 7}}) {
        shell.app.ui.print_settings.copies = set;
        shell.page_frame([](const a11y::Node&) {});
        EXPECT_EQ(shell.app.ui.print_settings.copies, shown) << set;
    }
}

// The settings column is exactly 380 points wide and scrolls vertically within the page's
// height; the preview starts 24 points to its right.
TEST(PrintPage, TheSettingsColumnIs380WideAndScrollsDownOnly) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell shell(false, false, 1);
    for (int i = 0; i < 3; ++i) shell.page_frame([](const a11y::Node&) {});
    const ImGuiWindow* column = nullptr;
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if ((w->Flags & ImGuiWindowFlags_ChildWindow) &&
            std::string_view(w->Name).find("print_settings") != std::string_view::npos)
            column = w;
    ASSERT_TRUE(column) << "a scroll area named print_settings";
    EXPECT_FLOAT_EQ(column->Size.x, 380);
    EXPECT_GE(column->Size.y, 64);
    EXPECT_FALSE(column->ScrollbarX) << "no horizontal scrolling";
    EXPECT_FALSE(column->Flags & ImGuiWindowFlags_HorizontalScrollbar);
}

// The custom page field holds at most 500 characters, whatever their bytes: a longer text is cut
// between characters to its first 500.
TEST(PrintPage, TheCustomPageFieldHoldsFiveHundredCharacters) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell shell(false, false, 1);
    std::string accented;
    for (int i = 0; i < 600; ++i) accented += "\u00e9";
    const std::pair<std::string, std::size_t> cases[] = {{std::string(501, '1'), 500}, {accented, 500}, {"1-3, 5", 6}};
    for (const auto& [pages, kept] : cases) {
        shell.app.ui.print_settings.range = "custom";
        shell.app.ui.print_settings.pages = pages;
        shell.page_frame([](const a11y::Node&) {});
        const std::string& now = shell.app.ui.print_settings.pages;
        EXPECT_TRUE(base::utf8::valid(now));
        EXPECT_EQ(base::utf8::count_chars(now), kept) << pages.size() << " bytes";
    }
}

// "Collate copies" follows the count as the copies box leaves it in the same frame: a drag from
// one copy to five shows the check box in the frame of the drag itself.
TEST(PrintPage, CollateShowsInTheFrameTheCountReachesTwo) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell shell(false, false, 1);
    shell.listen();
    bool collate = false;
    const auto frame = [&](ImVec2 mouse, bool down) {
        collate = false;
        shell.page_frame(
            [&](const a11y::Node& node) {
                collate = collate || (node.role == a11y::Role::check_box && node.label == "Collate copies");
            },
            mouse, down);
    };
    for (int i = 0; i < 3; ++i) frame(ImVec2(-100, -100), false);
    const nlohmann::json box = dialogs::drawn_items()["print.copies"]["rect"];
    ASSERT_TRUE(box.is_array()) << dialogs::drawn_items().dump();
    const ImVec2 at(box[0].get<float>() + 10, box[1].get<float>() + box[3].get<float>() / 2);
    frame(at, false);
    frame(at, true);
    EXPECT_FALSE(collate) << "one copy";
    frame(ImVec2(at.x + 20, at.y), true);  // 0.2 a point: four more copies
    EXPECT_EQ(shell.app.ui.print_settings.copies, 5u);
    EXPECT_TRUE(collate) << "shown in the frame the count became 5";
}

// While a job is being submitted to the spooler, "Collate copies" is greyed with the printer
// panel, and the page has no copies box of its own: the count is the panel's.
TEST(PrintPage, CollateWaitsWhileAJobIsSubmitted) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell shell(true, false, 1);
    shell.app.print.copies = 2;
    shell.printers_found();
    shell.listen();
    ASSERT_TRUE(shell.app.run("ui.printSubmit", Json::object()));
    ASSERT_EQ(shell.jobs.size(), 1u);
    ASSERT_TRUE(shell.app.print.job) << "the job is still with the spooler's worker";
    std::optional<bool> collate_disabled;
    for (int i = 0; i < 3; ++i) {
        collate_disabled.reset();
        shell.page_frame([&](const a11y::Node& node) {
            if (node.role == a11y::Role::check_box && node.label == "Collate copies") collate_disabled = node.disabled;
        });
    }
    ASSERT_TRUE(collate_disabled) << "two copies show the check box";
    EXPECT_TRUE(*collate_disabled);
    EXPECT_FALSE(dialogs::drawn_items()["print.collate"]["enabled"].get<bool>()) << dialogs::drawn_items().dump();
    EXPECT_FALSE(dialogs::drawn_items().contains("print.copies")) << dialogs::drawn_items().dump();
}

// The preview's page is outlined in the theme's strong border colour (#C8C8C8 in the light
// theme), not the faint one of panels.
TEST(PrintPage, ThePreviewPageHasTheStrongBorder) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell shell(false, false, 1);
    shell.listen();
    std::optional<a11y::Bounds> image;
    for (int i = 0; i < 2; ++i)
        shell.page_frame([&](const a11y::Node& node) {
            if (node.role == a11y::Role::image) image = node.bounds;
        });
    ASSERT_TRUE(image);
    const theme::Tokens& t = theme::Tokens::get();
    ASSERT_EQ(t.border_strong.packed(), IM_COL32(0xC8, 0xC8, 0xC8, 255));
    std::size_t strong = 0, faint = 0;
    const ImDrawData* drawn = ImGui::GetDrawData();
    ASSERT_TRUE(drawn);
    for (int l = 0; l < drawn->CmdListsCount; ++l)
        for (const ImDrawVert& v : drawn->CmdLists[l]->VtxBuffer) {
            if (v.pos.x < image->x0 || v.pos.x > image->x1 || v.pos.y < image->y0 || v.pos.y > image->y1) continue;
            strong += v.col == t.border_strong.packed();
            faint += v.col == t.border.packed();
        }
    EXPECT_GT(strong, 0u);
    EXPECT_EQ(faint, 0u);
}

// Screen readers find the preview as an image named by its page label, and the navigation
// buttons by their captions.
TEST(PrintPage, ThePreviewIsAnImageNamedByItsPage) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell shell(false, false, 1);
    shell.listen();
    std::vector<std::pair<a11y::Role, std::string>> seen;
    std::optional<a11y::Bounds> image;
    for (int i = 0; i < 2; ++i) {  // the kit notes its controls from the second frame
        seen.clear();
        shell.page_frame([&](const a11y::Node& node) {
            seen.emplace_back(node.role, node.label.value_or(std::string()));
            if (node.role == a11y::Role::image) image = node.bounds;
        });
    }
    const std::string label = "Page 1 of " + std::to_string(kept_layout()->layout->pages.size());
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::pair{a11y::Role::image, label}), seen.end()) << label;
    ASSERT_TRUE(image);
    EXPECT_GT(image->x1 - image->x0, 100);
    EXPECT_GT(image->y1 - image->y0, 100);
    for (const char* caption : {"Previous Page", "Next Page", "One Page", "Zoom In", "Zoom Out"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), std::pair{a11y::Role::button, std::string(caption)}), seen.end())
            << caption;
}

// Screen readers hear the printer panel's controls by the labels drawn with them: the printer
// and two-sided boxes with what they show, the copies with their number, the grayscale switch.
TEST(PrintPage, ThePrinterPanelIsHeardByItsLabels) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell shell(true, false, 1);
    shell.app.services.discover_printers = [] {
        auto found = std::make_shared<panel::DiscoveryChannel>();
        found->send({{"Lab", false}, {"Office", true}});
        return found;
    };
    shell.listen();
    struct Seen {
        a11y::Role role;
        std::string name, value;
        bool checked;
    };
    std::vector<Seen> seen;
    for (int i = 0; i < 3; ++i) {
        seen.clear();
        shell.page_frame([&](const a11y::Node& node) {
            seen.push_back({node.role, node.label.value_or(""), node.value.value_or(""), node.checked});
        });
    }
    auto find = [&](a11y::Role role, const std::string& name) -> const Seen* {
        for (const Seen& s : seen)
            if (s.role == role && s.name == name) return &s;
        return nullptr;
    };
    const Seen* printer = find(a11y::Role::combo_box, "Printer");
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->value, "Office");
    EXPECT_TRUE(find(a11y::Role::button, "Refresh printers"));
    const Seen* copies = find(a11y::Role::slider, "Copies");
    ASSERT_TRUE(copies);
    EXPECT_EQ(copies->value, "1");
    const Seen* sides = find(a11y::Role::combo_box, "Two-sided printing");
    ASSERT_TRUE(sides);
    EXPECT_EQ(sides->value, "Printer default");
    const Seen* gray = find(a11y::Role::check_box, "Grayscale");
    ASSERT_TRUE(gray);
    EXPECT_FALSE(gray->checked);
    const Seen* range = find(a11y::Role::combo_box, "Pages");
    ASSERT_TRUE(range);
    EXPECT_EQ(range->value, "All pages");
}

// The separator above the export buttons sits 8 points below the page count line and 4 points
// above the first button.
TEST(PrintPage, TheExportSeparatorKeepsItsGaps) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    const ImU32 marked = IM_COL32(1, 2, 3, 255);
    ImGui::GetStyle().Colors[ImGuiCol_Separator] = ImGui::ColorConvertU32ToFloat4(marked);
    PrintShell shell(false, false, 1);
    shell.listen();
    std::optional<a11y::Bounds> parity, pdf;
    float line_top = 0, line_bottom = 0, text_height = 0;
    for (int i = 0; i < 2; ++i) {
        shell.page_frame([&](const a11y::Node& node) {
            if (node.role == a11y::Role::combo_box) parity = node.bounds;  // the last box is the parity
            if (node.role == a11y::Role::button && node.label == "PDF document (*.pdf)") pdf = node.bounds;
        });
        text_height = ImGui::GetTextLineHeight();
        line_top = 1e9f, line_bottom = -1e9f;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (v.col == marked)
                    line_top = std::min(line_top, v.pos.y), line_bottom = std::max(line_bottom, v.pos.y);
    }
    ASSERT_TRUE(parity && pdf);
    ASSERT_LT(line_top, line_bottom);
    const float line = std::round((line_top + line_bottom) / 2 - 0.5f);  // the 1-point line's top edge
    EXPECT_NEAR(line - (parity->y1 + 8 + text_height), 8, 0.5);          // below the page count line
    EXPECT_NEAR(pdf->y0 - line, 4, 0.5);
}

// The Pages and parity lists set the Print page's settings; picking the choice already made
// changes nothing (the preview stays on its page). The preview's arrows stop at the first and the
// last page: drawn disabled there, a click on them does nothing.
TEST(PrintPage, ChoiceListsAndPreviewArrowsStayWithinWhatTheyOffer) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(1400, 900);
    PrintShell shell(false, true, 60);
    shell.listen();
    struct Seen {
        a11y::Role role;
        std::string name, value;
        bool disabled;
        a11y::Bounds bounds;
    };
    std::vector<Seen> seen;
    auto frame = [&](ImVec2 mouse = ImVec2(-100, -100), bool down = false) {
        seen.clear();
        shell.page_frame(
            [&](const a11y::Node& node) {
                seen.push_back({node.role, node.label.value_or(""), node.value.value_or(""), node.disabled,
                                node.bounds.value_or(a11y::Bounds{})});
            },
            mouse, down);
    };
    auto find = [&](a11y::Role role, const std::string& name) -> std::optional<Seen> {
        for (const Seen& s : seen)
            if (s.role == role && s.name == name) return s;
        return std::nullopt;
    };
    auto click = [&](const Seen& control) {
        const ImVec2 at((control.bounds.x0 + control.bounds.x1) / 2, (control.bounds.y0 + control.bounds.y1) / 2);
        frame(at, true);
        frame(at, false);
        frame();
        frame();
    };
    auto pick = [&](const std::optional<Seen>& box, const std::string& entry) {
        ASSERT_TRUE(box);
        click(*box);
        const auto row = find(a11y::Role::list_item, entry);
        ASSERT_TRUE(row) << entry;
        click(*row);
    };
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(kept_layout()->layout->pages.size(), 3u);
    print_page::PrintSettings& settings = shell.app.ui.print_settings;

    // On the first page the previous-page arrow is disabled and does nothing.
    auto previous = find(a11y::Role::button, "Previous Page"), next = find(a11y::Role::button, "Next Page");
    ASSERT_TRUE(previous && next);
    EXPECT_TRUE(previous->disabled);
    EXPECT_FALSE(next->disabled);
    click(*previous);
    EXPECT_EQ(settings.preview_page, 0u);
    click(*next);
    click(*find(a11y::Role::button, "Next Page"));
    EXPECT_EQ(settings.preview_page, 2u);
    next = find(a11y::Role::button, "Next Page");
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->disabled) << "no page after the last";
    click(*next);
    EXPECT_EQ(settings.preview_page, 2u);
    EXPECT_FALSE(find(a11y::Role::button, "Previous Page")->disabled);

    // "All pages" is chosen already: picking it again leaves the preview where it is.
    pick(find(a11y::Role::combo_box, "Pages"), "All pages");
    EXPECT_EQ(settings.range, "all");
    EXPECT_EQ(settings.preview_page, 2u) << "no change, so the preview is not sent back to the first page";
    // Another choice is taken, shown in the box and takes the preview to the pages it prints.
    pick(find(a11y::Role::combo_box, "Pages"), "Current page");
    EXPECT_EQ(settings.range, "current");
    EXPECT_EQ(settings.preview_page, 0u);
    EXPECT_EQ(find(a11y::Role::combo_box, "Pages")->value, "Current page");

    // The parity box is the last box of the settings.
    auto parity = [&]() -> std::optional<Seen> {
        std::optional<Seen> last;
        for (const Seen& s : seen)
            if (s.role == a11y::Role::combo_box) last = s;
        return last;
    };
    EXPECT_EQ(parity()->value, "All pages in the range");
    pick(parity(), "Odd pages only");
    EXPECT_EQ(settings.parity, "odd");
    EXPECT_EQ(parity()->value, "Odd pages only");
    pick(parity(), "Even pages only");
    EXPECT_EQ(settings.parity, "even");
    EXPECT_EQ(shell.app.ui.print_settings.params()["parity"], "even");

    // A value that no choice has shows an empty box; any pick then sets it.
    settings.parity = "sideways";
    frame();
    frame();
    EXPECT_EQ(parity()->value, "");
    pick(parity(), "All pages in the range");
    EXPECT_EQ(settings.parity, "all");
}

}  // namespace
}  // namespace quirewell::interface
