// A long document read beside the window comes with its first page drawn where it was read, as
// the window will draw it: from the first pages the window shows, placed at the zoom the file
// brings, with the view's options. While the rest is laid out, a script's request that needs
// pages not yet laid out waits for them, and one that needs none of them is answered at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app_steps.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/page_images.hpp"
#include "interface/control.hpp"
#include "interface/file_reads.hpp"
#include "layout/display/page.hpp"
#include "layout/page/records.hpp"
#include "render/affine.hpp"
#include "render/options.hpp"
#include "render/render.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::canvas::detail {
// The render scale of a page W × H points at `display` image pixels per point with textures at
// most `max_side` pixels a side.
float render_scale(float display, float max_side, float w, float h);
// The pixmap sides of a page rendered at `s` pixels per point.
std::pair<std::uint32_t, std::uint32_t> pixmap_size(float s, float w, float h);
}  // namespace quirewell::interface::canvas::detail
namespace quirewell::interface::canvas {
using detail::pixmap_size;
using detail::render_scale;
}  // namespace quirewell::interface::canvas
namespace quirewell::render::pixel_memory::detail {
std::size_t kept_bytes() noexcept;
}  // namespace quirewell::render::pixel_memory::detail

namespace quirewell::interface {
namespace file_reads_test {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Enough text for the window to lay the document out behind it, its first pages first.
std::string long_text() {
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "Paragraph " + std::to_string(i) + " has words enough to run over the line of its page.\n";
    return text;
}

TEST(FileReads, ALongDocumentComesWithItsFirstPageDrawnAsTheWindowDrawsIt) {
    const fs::path file = fs::temp_directory_path() / ("qw-file-reads-" + std::to_string(::getpid()) + ".docx");
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
    engine::Services services;
    services.layout = engine::page_layout_service();
    app.session->set_services(std::move(services));
    // Saved at 150 %, then shown at 100 %: the page is drawn at the zoom the file brings.
    ASSERT_TRUE(app.run("document.setText", Json{{"text", long_text()}}));
    ASSERT_TRUE(app.run("view.zoom", Json{{"value", 150}}));
    ASSERT_TRUE(app.run("file.saveAs", Json{{"path", file.string()}}));
    ASSERT_TRUE(app.run("view.zoom", Json{{"value", 100}}));
    app.reads_beside_window = true;
    app.canvas.last_fit_w = 1200;
    app.canvas.last_fit_h = 700;
    app.canvas.last_ppp = 1.5f;

    file_reads::begin(app, file_reads::Then::reply, Json{{"path", file.string()}});
    for (int i = 0; i < 3000 && !app.file_reads.reads.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        file_reads::poll(app);
    }
    ASSERT_TRUE(app.file_reads.reads.empty()) << "the file is read";
    ASSERT_EQ(app.session->path, file.string());

    const auto ahead = app.canvas.prepared_page;
    ASSERT_TRUE(ahead) << "the first page is drawn where the file was read";
    const auto laid = app.session->view_layout();
    ASSERT_TRUE(app.session->layout_progress()) << "the rest is laid out behind the window";
    EXPECT_EQ(ahead->layout, laid) << "drawn from the pages the window shows";
    EXPECT_EQ(ahead->index, 0u);
    const float scale = canvas::geometry(*laid, app.session->view, 1200, 700).scale;
    EXPECT_FLOAT_EQ(scale, 1.5f * 4 / 3) << "the file's zoom";
    const layout::Page& page = laid->pages[0];
    const float s = canvas::render_scale(scale * 1.5f, 16384, page.w, page.h);
    EXPECT_EQ(ahead->scale, s);
    render::RenderOptions options = canvas::page_render_options(canvas::page_view(*app.session, false));
    EXPECT_TRUE(ahead->options == options);
    const auto draws = layout::display::page_display(app.session->doc, page, options.display);
    ASSERT_TRUE(ahead->draws);
    EXPECT_TRUE(*ahead->draws == draws);
    const auto [w, h] = canvas::pixmap_size(s, page.w, page.h);
    const render::Rendered now =
        render::render_list(app.session->doc, draws, w, h, render::Affine::scale(s, s), options,
                            render::worker_count(std::thread::hardware_concurrency()), page.w, page.h, page.markup_w);
    ASSERT_EQ(ahead->image.width, w);
    ASSERT_EQ(ahead->image.height, h);
    EXPECT_TRUE(ahead->image.data == now.data) << "the pixels the window would draw";
    fs::remove(file);
}

// An application with a long document opened beside the window, the rest of its pages being laid
// out behind it.
struct Opened {
    fs::path file = fs::temp_directory_path() / ("qw-held-requests-" + std::to_string(::getpid()) + ".docx");
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
    Opened() {
        engine::Services services;
        services.layout = engine::page_layout_service();
        app.session->set_services(std::move(services));
        EXPECT_TRUE(app.run("document.setText", Json{{"text", long_text() + long_text() + long_text()}}));
        EXPECT_TRUE(app.run("file.saveAs", Json{{"path", file.string()}}));
        app.reads_beside_window = true;
        file_reads::begin(app, file_reads::Then::reply, Json{{"path", file.string()}});
        for (int i = 0; i < 3000 && !app.file_reads.reads.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            file_reads::poll(app);
        }
        (void)app.session->view_layout();
    }
    ~Opened() { fs::remove(file); }
    std::shared_ptr<ReplyChannel> send(const Json& command) {
        auto channel = std::make_shared<ReplyChannel>();
        AppSteps::handle_request(app, {"engine.execute", engine::JsonBox(command), ReplySender(channel)});
        return channel;
    }
};

TEST(HeldRequests, AScriptsRequestIsAnsweredOnceThePagesItNeedsAreLaidOut) {
    Opened o;
    ASSERT_TRUE(o.app.session->layout_progress()) << "the test needs a layout behind the window";
    const Json far{{"command", "edit.goto"}, {"params", {{"page", 1000000}}}};
    const auto waiting = o.send(far);
    EXPECT_FALSE(waiting->try_recv()) << "not answered before every page is laid out";
    // One that needs a page laid out already is answered at once; so is one that needs none.
    const auto near = o.send(Json{{"command", "edit.goto"}, {"params", {{"page", 2}}}});
    const auto text = o.send(Json{{"command", "document.text"}});
    EXPECT_TRUE(near->try_recv());
    EXPECT_TRUE(text->try_recv());
    EXPECT_EQ(o.app.held_commands.size(), 1u);
    std::optional<engine::JsonBox> answered;
    for (int i = 0; i < 60000 && !answered; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        (void)o.app.session->view_layout();
        AppSteps::run_held_commands(o.app);
        answered = waiting->try_recv();
    }
    ASSERT_TRUE(answered) << "answered once every page is laid out";
    EXPECT_FALSE(o.app.session->layout_progress());
    const auto again = o.send(far)->try_recv();
    ASSERT_TRUE(again) << "answered at once now";
    EXPECT_EQ(answered->get(), again->get()) << "with the reply it gives then";
}

// The page-sized buffers kept from drawing pages stay while the rest of the document is laid out
// behind the window, however long no page is drawn, and in the frame that ends the layout: the
// page a jump waits for is drawn as soon as the layout comes to it. The next frame lets them go
// if they have been idle long enough.
TEST(HeldRequests, PixelBuffersStayWhileTheDocumentIsLaidOut) {
    using namespace std::chrono_literals;
    Opened o;
    ASSERT_TRUE(o.app.session->layout_progress()) << "the test needs a layout behind the window";
    // What the document opened over held goes on a thread of its own.
    AppSteps::wait_let_go(o.app);
    render::pixel_memory::release();
    (void)render::render_list(o.app.session->doc, layout::display::DrawList{}, 794, 1123,
                              render::Affine::scale(1.3333, 1.3333), render::RenderOptions{}, 0, 595, 842);
    const std::size_t kept = render::pixel_memory::detail::kept_bytes();
    ASSERT_GT(kept, 0u) << "the drawing keeps the buffer of the page it drew";
    o.app.pixel_buffers_idle = 0ms;
    // The frames while the pages are laid out.
    for (int i = 0; i < 60000 && o.app.session->layout_progress(); ++i) {
        AppSteps::memory_tick(o.app);
        ASSERT_EQ(render::pixel_memory::detail::kept_bytes(), kept) << "kept while pages are laid out";
        std::this_thread::sleep_for(1ms);
        (void)o.app.session->view_layout();
    }
    ASSERT_FALSE(o.app.session->layout_progress()) << "every page laid out";
    AppSteps::memory_tick(o.app);
    EXPECT_EQ(render::pixel_memory::detail::kept_bytes(), kept) << "kept for the page drawn as the layout is done";
    AppSteps::memory_tick(o.app);
    EXPECT_EQ(render::pixel_memory::detail::kept_bytes(), 0u) << "idle past its time after the layout";
}

TEST(HeldRequests, AScriptsRequestForADocumentReplacedMeanwhileIsToldSo) {
    Opened o;
    ASSERT_TRUE(o.app.session->layout_progress()) << "the test needs a layout behind the window";
    const auto waiting = o.send(Json{{"command", "review.zuvaCount"}});
    EXPECT_FALSE(waiting->try_recv());
    ASSERT_TRUE(o.app.execute("file.new", Json::object()));
    AppSteps::run_held_commands(o.app);
    const auto told = waiting->try_recv();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->get()["ok"], false);
    EXPECT_EQ(told->get()["error"], "the document was replaced while the request waited for its pages to be laid out");
    EXPECT_TRUE(o.app.held_commands.empty());
}

}  // namespace file_reads_test
}  // namespace quirewell::interface
