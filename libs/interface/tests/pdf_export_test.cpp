// The worker that writes PDF files beside the window (File › Export › PDF, Save As with a .pdf
// name, Print › "Save these pages as PDF…"): the file holds the document as it was when the
// export began, the outcome reaches the status line once the frame after it takes it, a path that
// cannot be written and a second export while one runs are refused, and a job dropped while it
// runs is cancelled before it writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app_steps.hpp"
#include "doc/model/document.hpp"
#include "engine/layout_service.hpp"
#include "engine/pdf_service.hpp"
#include "engine/print/print.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/canvas/page_images.hpp"
#include "interface/file_view/pdf_export.hpp"
#include "interface/file_view/pdf_export_internal.hpp"
#include "interface/file_view/state.hpp"
#include "layout/page/records.hpp"
#include "render/render.hpp"
#include "texture_host.hpp"

namespace quirewell::render::pixel_memory::detail {
std::size_t kept_bytes() noexcept;
}  // namespace quirewell::render::pixel_memory::detail

namespace quirewell::interface {
namespace pdf_export_test {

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
        while (AppSteps::file_view_state(app).pdf_job && std::chrono::steady_clock::now() < until) {
            pdf_export::poll(app);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

// The session lays out and prints as the program's does.
void give_print_services(ZuvaApp& app) {
    engine::Services services;
    services.layout = engine::page_layout_service();
    services.print.plan = engine::print::plan;
    services.print.write_pdf = engine::pdf_page_writer();
    app.session->set_services(std::move(services));
}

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
    if (AppSteps::file_view_state(s.app).pdf_job) {
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().message(), "A PDF export is still running.");
    }
    s.finish();
    ASSERT_FALSE(AppSteps::file_view_state(s.app).pdf_job);
    EXPECT_EQ(pdf_export::inspect(s.app), nullptr);
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Exported " + target.string() + ".pdf"));
    // The Export page, which hides the status bar, tells it too, until another message comes.
    EXPECT_EQ(pdf_export::detail::progress_text(s.app), "Exported " + target.string() + ".pdf");
    s.app.status("Saved");
    EXPECT_EQ(pdf_export::detail::progress_text(s.app), "");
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
    AppSteps::file_view_state(s.app).pdf_job.reset();  // what closing the program does
    EXPECT_FALSE(fs::exists(target)) << "a long document is still being laid out when it is dropped";
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(s.dir)) ++left;
    EXPECT_EQ(left, 0u) << "no temporary file is left behind";
}

// Save As with a .pdf name goes beside the window too: the File view closes at once, the document
// keeps its own file and its unsaved changes, and is stamped as a save stamps it. Another Save As
// to a PDF while it runs is refused with the export's own reason.
TEST(PdfExportJob, SaveAsWithAPdfNameExportsBesideTheWindow) {
    Shell s(40);
    s.app.ui.backstage = true;
    s.app.session->path = (s.dir / "report.docx").string();
    s.app.session->dirty = true;
    const uint32_t revision = s.app.session->doc.core.revision;
    const fs::path target = s.dir / "Copy.PDF";
    auto started =
        s.app.finish_pick(file_dialogs::after::SaveDocument{file_dialogs::after_save::Nothing{}}, target.string());
    ASSERT_TRUE(started) << started.error().message();
    EXPECT_EQ(*started, (Json{{"exporting", true}, {"path", target.string()}}));
    EXPECT_FALSE(s.app.ui.backstage);
    EXPECT_EQ(s.app.session->doc.core.revision, revision + 1);
    if (AppSteps::file_view_state(s.app).pdf_job) {
        auto second = s.app.finish_pick(file_dialogs::after::SaveDocument{file_dialogs::after_save::Nothing{}},
                                        (s.dir / "second.pdf").string());
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().message(), "A PDF export is still running.");
        EXPECT_EQ(s.app.status_message, std::optional<std::string>("A PDF export is still running."));
    }
    s.app.session->doc = doc::Document::from_text("Replaced while exporting");
    s.finish();
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Exported " + target.string()));
    EXPECT_EQ(s.app.session->path, std::optional<std::string>((s.dir / "report.docx").string()));
    EXPECT_TRUE(s.app.session->dirty);
    EXPECT_FALSE(s.app.user_saved_path) << "a PDF does not keep everything: AutoSave stays off";
    const std::string text = pdf_text(target);
    EXPECT_NE(text.find("Exported line 39"), std::string::npos) << text.substr(0, 200);
    EXPECT_EQ(text.find("Replaced while exporting"), std::string::npos);
    EXPECT_FALSE(fs::exists(s.dir / "second.pdf"));
}

// Print › "Save these pages as PDF…": the planned pages in their order (here uncollated copies),
// from the print preview's layout while it holds one and from a layout of the export's own
// otherwise; a range that names no page fails the export and writes nothing.
TEST(PdfExportJob, PrintedPagesAreWrittenBesideTheWindow) {
    Shell s(200);
    give_print_services(s.app);
    const std::size_t pages = s.app.session->export_layout_with(false)->pages.size();
    ASSERT_GE(pages, 3u);
    const Json params{{"pages", "2-3"}, {"copies", 2}, {"collate", false}};
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "from the preview's layout" : "laid out by the export");
        auto held = preview ? s.app.session->export_layout_with(false) : nullptr;
        const fs::path target = s.dir / (preview ? "preview" : "own");
        auto started = pdf_export::start_print(s.app, target.string(), params);
        ASSERT_TRUE(started) << started.error().message();
        EXPECT_EQ(*started, (Json{{"exporting", true}, {"path", target.string() + ".pdf"}}));
        if (AppSteps::file_view_state(s.app).pdf_job) {
            const auto second = pdf_export::start_print(s.app, (s.dir / "second").string(), params);
            ASSERT_FALSE(second);
            EXPECT_EQ(second.error().message(), "A PDF export is still running.");
        }
        const doc::Document before = s.app.session->doc;
        s.app.session->doc = doc::Document::from_text("Replaced while exporting");
        s.finish();
        s.app.session->doc = before;
        EXPECT_EQ(s.app.status_message, std::optional<std::string>("Exported " + target.string() + ".pdf"));
        const std::string text = pdf_text(target.string() + ".pdf");
        // Page 2 twice, then page 3 twice: each page break of pdftotext is a form feed.
        std::vector<std::string> shown;
        for (std::size_t at = 0, next; (next = text.find('\f', at)) != std::string::npos; at = next + 1)
            shown.push_back(text.substr(at, next - at));
        ASSERT_EQ(shown.size(), 4u) << text.substr(0, 400);
        EXPECT_EQ(shown[0], shown[1]);
        EXPECT_EQ(shown[2], shown[3]);
        EXPECT_NE(shown[0], shown[2]);
        EXPECT_EQ(shown[0].find("Exported line 0\n"), std::string::npos) << "not the first page";
        EXPECT_NE(shown[0].find("Exported line "), std::string::npos) << "the document as it was";
    }

    const fs::path never = s.dir / "never.pdf";
    ASSERT_TRUE(pdf_export::start_print(s.app, never.string(), Json{{"pages", "900"}}));
    s.finish();
    EXPECT_EQ(s.app.status_message,
              std::optional<std::string>("Couldn't export " + never.string() +
                                         ": bad parameters: page 900 doesn't exist; the document has " +
                                         std::to_string(pages) + " pages"));
    EXPECT_FALSE(fs::exists(never));
    EXPECT_FALSE(fs::exists(s.dir / "second.pdf"));
}

// While an export runs the window keeps neither the pixel buffer it holds for the next page
// drawn nor a texture made ahead: the export's own memory comes on top. Both come back after it.
TEST(PdfExportJob, WhileItRunsTheWindowKeepsNoBufferOrTextureForTheNextPage) {
    constexpr std::size_t kShown = std::size_t(794) * 1123 * 4;
    render::pixel_memory::release();
    TextureHost host;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text(lines(400))), {}, &host);
    give_print_services(app);
    ASSERT_TRUE(app.session->layout());
    ASSERT_GT(app.session->layout()->pages.size(), 1u);
    app.canvas.page_images = std::make_unique<canvas::PageCache>(&host);
    const auto draw = [&] {
        return render::render_list(app.session->doc, layout::display::DrawList{}, 794, 1123,
                                   render::Affine::scale(1.3333, 1.3333), render::RenderOptions{}, 0, 595, 842);
    };
    ASSERT_TRUE(app.canvas.page_images->store(0, 1, draw()));
    (void)draw();  // a page drawn and handed over: its buffer is kept for the next
    app.pixel_buffers_idle = std::chrono::hours(1);
    AppSteps::memory_tick(app);
    ASSERT_EQ(render::pixel_memory::detail::kept_bytes(), kShown) << "kept for the next page while no export runs";
    EXPECT_TRUE(host.spare_holds.empty()) << "nothing to tell the host before an export";

    const fs::path dir = fs::temp_directory_path() / ("qw-pdf-export-held-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(pdf_export::start(app, (dir / "out.pdf").string()));
    ASSERT_TRUE(AppSteps::file_view_state(app).pdf_job);
    AppSteps::memory_tick(app);
    EXPECT_EQ(render::pixel_memory::detail::kept_bytes(), 0u) << "the buffer goes while the export runs";
    EXPECT_EQ(host.spare_holds, std::vector<bool>{true});
    (void)draw();  // a page drawn meanwhile keeps nothing either
    AppSteps::memory_tick(app);
    EXPECT_EQ(render::pixel_memory::detail::kept_bytes(), 0u);
    EXPECT_EQ(host.spare_holds, std::vector<bool>{true}) << "told once";

    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (AppSteps::file_view_state(app).pdf_job && std::chrono::steady_clock::now() < until) {
        pdf_export::poll(app);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(AppSteps::file_view_state(app).pdf_job);
    EXPECT_TRUE(fs::exists(dir / "out.pdf"));
    (void)draw();
    AppSteps::memory_tick(app);
    EXPECT_EQ(render::pixel_memory::detail::kept_bytes(), kShown) << "kept again once the export is done";
    EXPECT_EQ(host.spare_holds, (std::vector<bool>{true, false}));
    fs::remove_all(dir);
    render::pixel_memory::release();
}

// A script's export writes the file before it answers, on the window's thread: it holds the
// same, and gives the buffer back before it starts.
TEST(PdfExportJob, AScriptsExportKeepsNoBufferOrTextureForTheNextPageEither) {
    constexpr std::size_t kShown = std::size_t(794) * 1123 * 4;
    render::pixel_memory::release();
    TextureHost host;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text(lines(40))), {}, &host);
    give_print_services(app);
    ASSERT_TRUE(app.session->layout());
    (void)render::render_list(app.session->doc, layout::display::DrawList{}, 794, 1123,
                              render::Affine::scale(1.3333, 1.3333), render::RenderOptions{}, 0, 595, 842);
    ASSERT_EQ(render::pixel_memory::detail::kept_bytes(), kShown);

    const fs::path dir = fs::temp_directory_path() / ("qw-pdf-export-script-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto written = app.execute("file.exportPdf", Json{{"path", (dir / "out.pdf").string()}});
    ASSERT_TRUE(written) << written.error().message();
    EXPECT_TRUE(fs::exists(dir / "out.pdf"));
    EXPECT_EQ(host.spare_holds, (std::vector<bool>{true, false})) << "held while it wrote, and let go after";
    EXPECT_EQ(render::pixel_memory::detail::kept_bytes(), 0u) << "the buffer went before the export";
    fs::remove_all(dir);
    render::pixel_memory::release();
}

}  // namespace pdf_export_test
}  // namespace quirewell::interface
