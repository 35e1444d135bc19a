// The File view without a window: which entries work with no document, the page guard, what
// the navigation entries do (Save in particular), the greeting, the recent list, the Info page's
// property commits and undo steps, its statistics lines, and what the Recover page says about
// the recovery service.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/layout_service.hpp"
#include "engine/recovery/service.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/file_view/backstage.hpp"
#include "interface/file_view/backstage_internal.hpp"
#include "interface/file_view/backstage_new.hpp"
#include "interface/file_view/backstage_new_internal.hpp"
#include "interface/widgets/memory.hpp"
#include "layout/page/records.hpp"
#include "render/render.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

struct Shell {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("Some words of the document")), Services{},
                nullptr};
    Shell() {
        app.ui.backstage = true;
        app.ui.backstagePage = "home";
    }
};

struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "qw_backstage_XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

// The buttons a page draws in a 500 × 700 window, by their names, from the frame in which the
// kit has noted them.
std::map<std::string, a11y::Bounds> drawn_buttons(ZuvaApp& app, void (*page)(file_view::FileViewContext&)) {
    struct Listening final : a11y::Outlet {
        bool listening() const override { return true; }
        void publish(std::shared_ptr<const a11y::Snapshot>) override {}
    };
    app.a11y = std::make_shared<a11y::State>();
    app.a11y->outlet = std::make_shared<Listening>();
    std::map<std::string, a11y::Bounds> buttons;
    for (int i = 0; i < 2; ++i) {
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(500, 700));
            ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
            page(app);
            ImGui::End();
        });
        buttons.clear();
        for (const auto& [id, node] : a11y::noted())
            if (node.role == a11y::Role::button && node.label && node.bounds) buttons[*node.label] = *node.bounds;
        a11y::end_frame(app);
    }
    return buttons;
}

// The width of a button labelled `text` in the medium family at 13.5 points.
float medium_button_width(const char* text) {
    fonts::push(fonts::Family::medium, 13.5f);
    const float width = ImGui::CalcTextSize(text).x + 2 * ImGui::GetStyle().FramePadding.x;
    fonts::pop();
    return width;
}

TEST(FileView, EntriesAndPagesWithoutADocument) {
    const std::set<std::string_view> free{"home", "new", "open", "options"};
    for (const backstage::NavEntry& e : backstage::kNavigation) {
        EXPECT_TRUE(backstage::detail::entry_enabled(e.id, true)) << e.id;
        EXPECT_EQ(backstage::detail::entry_enabled(e.id, false), free.contains(e.id)) << e.id;
    }
    // Stored ids that name no page draw Home and stay as they are.
    const std::pair<const char*, const char*> drawn[] = {
        {"print", "print"}, {"saveAs", "saveAs"}, {"recover", "recover"}, {"options", "options"},
        {"save", "home"},   {"close", "home"},    {"Print", "home"},      {"", "home"}};
    for (const auto& [stored, page] : drawn) EXPECT_EQ(backstage::detail::page_to_draw(stored), page) << stored;

    UiState ui;
    for (const char* stored : {"print", "info", "export", "nonsense"}) {
        ui.backstagePage = stored;
        backstage::detail::guard_page(ui, true);
        EXPECT_EQ(ui.backstagePage, stored) << "an open document reaches every page";
        backstage::detail::guard_page(ui, false);
        EXPECT_EQ(ui.backstagePage, "home") << stored;
    }
    for (const char* stored : {"new", "open", "options"}) {
        ui.backstagePage = stored;
        backstage::detail::guard_page(ui, false);
        EXPECT_EQ(ui.backstagePage, stored);
    }
}

TEST(FileView, EntriesSwitchPagesAndCloseTheDocument) {
    Shell s;
    backstage::activate(s.app, "info");
    EXPECT_EQ(s.app.ui.backstagePage, "info");
    backstage::activate(s.app, "options");
    EXPECT_TRUE(s.app.options_open);
    backstage::activate(s.app, "print");
    EXPECT_EQ(s.app.ui.backstagePage, "print");
    EXPECT_FALSE(s.app.options_open);

    s.app.session->dirty = false;
    backstage::activate(s.app, "close");
    EXPECT_FALSE(s.app.document_open());
    EXPECT_TRUE(s.app.ui.backstage);
    for (const char* dimmed : {"info", "recover", "save", "saveAs", "export", "close"}) {
        backstage::activate(s.app, dimmed);
        EXPECT_EQ(s.app.ui.backstagePage, "print") << dimmed << " does nothing without a document";
    }
    backstage::detail::guard_page(s.app.ui, s.app.document_open());
    EXPECT_EQ(s.app.ui.backstagePage, "home");
    backstage::activate(s.app, "new");
    EXPECT_EQ(s.app.ui.backstagePage, "new");
}

// Escape closes the File view, except while a dialog above it is open: the key that closes the
// dialog leaves the view where it was.
TEST(FileView, EscapeClosesTheViewUnlessADialogIsOpen) {
    for (const bool about : {false, true}) {
        ToolkitContext toolkit;
        ImGui::GetIO().DisplaySize = ImVec2(1200, 800);
        Shell s;
        if (about) {
            ASSERT_TRUE(s.app.run("ui.dialog", Json{{"name", "about"}}));
        }
        auto frame = [&](bool escape) {
            ImGuiIO& io = ImGui::GetIO();
            io.DeltaTime = 1.0f / 60;
            io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = escape;
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(1200, 800));
            ImGui::Begin("view", nullptr, ImGuiWindowFlags_NoDecoration);
            backstage::show(s.app);
            ImGui::End();
            dialogs::show(s.app);
            ImGui::Render();
        };
        for (int i = 0; i < 3; ++i) frame(false);
        frame(true);
        frame(false);
        EXPECT_EQ(s.app.ui.backstage, about) << (about ? "the About dialog took the key" : "no dialog");
    }
}

TEST(FileView, SaveGoesToSaveAsUnlessTheDocumentWasStored) {
    {
        Shell s;  // never saved: Save As, and no command runs
        backstage::activate(s.app, "save");
        EXPECT_EQ(s.app.ui.backstagePage, "saveAs");
        EXPECT_TRUE(s.app.ui.backstage);
        EXPECT_EQ(s.app.canvas.last_activity_ms, 0) << "no command ran";
    }
    {
        Shell s;  // the save fails: Save As, the File view stays
        s.app.session->path = "/nonexistent-qw-folder/Notes.docx";
        backstage::activate(s.app, "save");
        EXPECT_EQ(s.app.ui.backstagePage, "saveAs");
        EXPECT_TRUE(s.app.ui.backstage);
        EXPECT_GT(s.app.canvas.last_activity_ms, 0);
    }
    {
        Shell s;  // saved: the File view closes and the document gets the keyboard
        TempDir dir;
        s.app.session->path = (dir.path / "Notes.docx").string();
        s.app.session->dirty = true;
        s.app.canvas.focus_request = false;
        backstage::activate(s.app, "save");
        EXPECT_FALSE(s.app.ui.backstage);
        EXPECT_TRUE(s.app.canvas.focus_request);
        EXPECT_TRUE(fs::exists(dir.path / "Notes.docx"));
        EXPECT_FALSE(s.app.session->dirty);
    }
}

TEST(FileView, CommandsThatOpenTheFileView) {
    Shell s;
    s.app.ui.backstage = false;
    (void)s.app.run("file.recover", Json::object());
    EXPECT_TRUE(s.app.ui.backstage);
    EXPECT_EQ(s.app.ui.backstagePage, "recover");
    s.app.ui.backstage = false;
    (void)s.app.run("file.recover", Json{{"refresh", true}});
    EXPECT_FALSE(s.app.ui.backstage) << "with arguments the command only acts";
    ASSERT_TRUE(s.app.run("file.print", Json::object()));
    EXPECT_TRUE(s.app.ui.backstage);
    EXPECT_EQ(s.app.ui.backstagePage, "print");
}

// Making the program the default app is the user's own click in the Options page: a script is
// told where that is, whatever it passes, and nothing changes.
TEST(FileView, DefaultAppIsRefusedToScripts) {
    Shell s;
    for (const Json& args : {Json::object(), Json{{"value", true}}}) {
        auto r = s.app.run("ui.makeDefaultApp", args);
        ASSERT_FALSE(r) << r->dump();
        EXPECT_EQ(r.error(),
                  "making Velmarrow Dore the default app needs a click in File › Options › General; "
                  "scripts and agents can't change system defaults");
    }
    EXPECT_EQ(s.app.ui.backstagePage, "home");
}

// A template's thumbnail is laid out on the user's paper: A4 in a German region, Letter in the
// United States; a template that does not load still gives its blank page.
TEST(FileView, TemplateThumbnailsUseTheUsersPaper) {
    struct Case {
        const char* region;
        const char* id;
        double width;
    };
    const Case cases[] = {{"de_DE", "blank", 595.3}, {"en_US", "blank", 612}, {"de_DE", "no-such-template", 595.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.region) + " " + c.id);
        engine::Services services;
        services.layout = engine::page_layout_service();
        engine::Session user(doc::Document{}, std::move(services));
        user.default_region = geom::Region::from_tag(c.region);
        const auto scratch = backstage::detail::template_scratch(user, c.id);
        ASSERT_TRUE(scratch);
        const auto laid = scratch->layout();
        ASSERT_TRUE(laid);
        ASSERT_FALSE(laid->pages.empty());
        EXPECT_NEAR(laid->pages[0].w, c.width, 0.5);
    }
}

// A thumbnail is the template's first page as it prints, 150 points wide: the spelling and
// grammar marks of the screen (red and blue underlines) are not on it.
TEST(FileView, TemplateThumbnailsShowThePrintedPage) {
    engine::Services services;
    services.layout = engine::page_layout_service();
    engine::Session user(doc::Document{}, std::move(services));
    user.default_region = geom::Region::from_tag("en_US");
    auto marks_in = [](const render::PixelBytes& data) {
        std::size_t n = 0;
        for (std::size_t i = 0; i + 3 < data.size(); i += 4) {
            const int r = data[i], g = data[i + 1], b = data[i + 2];
            const bool spelling = r > 180 && g < 90 && b < 90;
            const bool grammar = b > 150 && r < 80 && g > 60 && g < 110;
            n += spelling || grammar;
        }
        return n;
    };
    std::size_t on_screen = 0;
    for (const char* id : {"report", "resume", "letter", "sample"}) {
        SCOPED_TRACE(id);
        // The screen layout of the same document does carry marks (drawn large enough for their
        // lines to take whole pixels); the thumbnail must not.
        const auto scratch = backstage::detail::template_scratch(user, id);
        const auto screen = scratch->layout();
        ASSERT_TRUE(screen && !screen->pages.empty());
        const auto shown = render::render_page(scratch->doc, screen->pages[0], 1200 / screen->pages[0].w, {});
        const auto preview = backstage::detail::template_preview(user, id, 2.0f);
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->width, 300u);
        EXPECT_EQ(preview->height, 389u);  // Letter paper, 11 by 8.5: 388.2 pixels, rounded up
        EXPECT_EQ(preview->pixels.size(), 300u * 389u * 4u);
        EXPECT_EQ(marks_in(preview->pixels), 0u);
        on_screen += marks_in(shown.data);
    }
    EXPECT_GT(on_screen, 0u);  // what the test looks for is there to be found
}

// A thumbnail's scale and size: 150 points across the page at the display's pixels per point,
// scale 1 for a page without width; its sides rounded up, a page taller than 1,000,000 points
// taken as that tall, each side within 1 to 16,000 pixels.
TEST(FileView, ThumbnailSizesFollowThePageWithinTheirCaps) {
    struct Case {
        double w, h, ppp, scale;
        std::uint32_t px_w, px_h;
    };
    const Case cases[] = {
        {612, 792, 2, 150.0 / 612 * 2, 300, 389},
        {612, 792, 1, 150.0 / 612, 150, 195},
        {0, 792, 2, 1, 1, 792},             // no width: scale 1
        {300, 2e6, 1, 0.5, 150, 16000},     // 1,000,000 points tall at most, then 16,000 pixels
        {1e-9, 10, 1, 1.5e11, 150, 16000},  // a huge scale is kept; the pixels are capped
        {-5, 10, 1, 1, 1, 10},              // a negative width: scale 1, a side of at least 1
    };
    for (const Case& c : cases) {
        const double k = backstage::detail::thumbnail_scale(c.w, c.ppp);
        EXPECT_NEAR(k, c.scale, c.scale * 1e-9) << c.w << " " << c.ppp;
        EXPECT_EQ(backstage::detail::thumbnail_pixels(c.w, c.h, k), (std::pair{c.px_w, c.px_h})) << c.w << " " << c.h;
    }
}

// The renderer's premultiplied pixels become straight ones for the window: alpha 0 and 255 as
// they are, the rest divided out and rounded to the nearest.
TEST(FileView, ThumbnailPixelsTurnStraightAlpha) {
    render::PixelBytes px{10, 20, 30, 0, 10, 20, 30, 255, 64, 32, 0, 128, 1, 1, 1, 1, 100, 50, 25, 101};
    backstage::detail::straight_alpha(px);
    EXPECT_EQ(std::vector<int>(px.begin(), px.end()),
              (std::vector<int>{10, 20, 30, 0, 10, 20, 30, 255, 128, 64, 0, 128, 255, 255, 255, 1, 252, 126, 63, 101}));
}

// The New page's search text is kept in the toolkit's memory whatever its length, and filters
// the tiles once trimmed and lower-cased; each tile's page is 150 by 194 points, its caption
// under it.
TEST(FileView, TheTemplateSearchKeepsLongTextAndTilesAre150By194) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    Shell s;
    s.app.ui.backstagePage = "new";
    const ImGuiID key = memory::id("backstage_template_search");
    struct Case {
        std::string search;
        std::set<std::string> shown;
    };
    const std::set<std::string> kTemplateLabels{"Blank document", "Studio handbook (sample)", "Letter",
                                                "R\u00E9sum\u00E9", "Report"};
    const Case cases[] = {
        {std::string(300, ' ') + "LETTER ", {"Letter"}},
        {"re", {"R\u00E9sum\u00E9", "Report"}},
        {"", {"Blank document", "Studio handbook (sample)", "Letter", "R\u00E9sum\u00E9", "Report"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        memory::set<std::string>(key, c.search);
        const auto buttons = drawn_buttons(s.app, backstage::show);
        std::set<std::string> shown;
        for (const auto& [name, b] : buttons) {
            if (!kTemplateLabels.contains(name)) continue;  // the File view's own entries
            shown.insert(name);
            EXPECT_NEAR(b.x1 - b.x0, 150, 0.5) << name;
            EXPECT_NEAR(b.y1 - b.y0, 194, 0.5) << name;
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(*memory::get<std::string>(key), c.search) << "the page keeps the text as it was";
    }
    memory::forget();
}

TEST(FileView, GreetingFollowsTheUtcHour) {
    const std::pair<const char*, std::string_view> cases[] = {{"2026-12-18T00:00:00Z", "Good morning"},
                                                              {"2026-12-18T11:59:59Z", "Good morning"},
                                                              {"2026-12-18T12:00:00Z", "Good afternoon"},
                                                              {"2026-12-18T17:59:00Z", "Good afternoon"},
                                                              {"2026-12-18T18:00:00Z", "Good evening"},
                                                              {"2026-12-18T23:10:00Z", "Good evening"},
                                                              {"2026-12-18T1", "Good morning"},
                                                              {"2026-12-18Tx9:00:00Z", "Good morning"},
                                                              {"", "Good morning"},
                                                              {"2026-12-18T+1:00:00Z", "Good morning"}};
    for (const auto& [time, text] : cases) EXPECT_EQ(backstage::greeting(time), text) << time;
}

TEST(FileView, RecentRowsAndNames) {
    EXPECT_EQ(backstage::recent_rows(80, 100), 50u);
    EXPECT_EQ(backstage::recent_rows(3, 12), 3u);
    EXPECT_EQ(backstage::recent_rows(7, 0), 0u);
    EXPECT_EQ(backstage::recent_name("/home/ana/Reports/June.docx"), "June.docx");
    EXPECT_EQ(backstage::recent_name("/"), "/");
    EXPECT_EQ(backstage::recent_name("/home/ana/folder/"), "folder");
    EXPECT_EQ(backstage::recent_name("/home/ana/folder//"), "folder");
    EXPECT_EQ(backstage::recent_name("//"), "//");
    EXPECT_EQ(backstage::recent_name("/home/ana/.."), "/home/ana/..") << "no name component";
    EXPECT_EQ(backstage::recent_name("/tmp/bad\xFF.docx"), "bad\xEF\xBF\xBD.docx") << "invalid bytes replaced";
}

TEST(FileView, TypingIntoOnePropertyIsOneUndoStep) {
    Shell s;
    engine::Session& session = *s.app.session;
    const std::size_t before = session.undo_stack.size();
    auto type = [&](std::size_t row, const std::string& text) {
        std::array<std::string, 5> texts{session.doc.core.title, session.doc.core.subject, session.doc.core.creator,
                                         session.doc.core.keywords, session.doc.core.category};
        texts[row] = text;
        backstage::commit_properties(s.app, texts, row, row);
    };
    type(0, "P");
    type(0, "Pl");
    type(0, "Pla");
    EXPECT_EQ(session.doc.core.title, "Pla");
    EXPECT_EQ(session.undo_stack.size(), before + 1) << "three keystrokes, one step";

    type(1, "S");  // another field: a new step
    type(1, "Su");
    EXPECT_EQ(session.undo_stack.size(), before + 2);

    ASSERT_TRUE(s.app.run("text.insert", Json{{"text", "x"}}));  // the document changed in between
    const std::size_t edited = session.undo_stack.size();
    type(1, "Sub");
    EXPECT_EQ(session.undo_stack.size(), edited + 1);

    // Leaving the field forgets it: coming back starts a new step.
    backstage::commit_properties(s.app, {session.doc.core.title, session.doc.core.subject, "", "", ""}, std::nullopt,
                                 std::nullopt);
    type(1, "Subj");
    EXPECT_EQ(session.undo_stack.size(), edited + 2);
    EXPECT_EQ(session.doc.core.subject, "Subj");

    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.doc.core.subject, "Sub");
}

TEST(FileView, StatisticsAndLocationLines) {
    const Json info{{"pages", 3}, {"words", 1204}, {"comments", 0}, {"path", "/home/ana/June.docx"}};
    EXPECT_EQ(backstage::statistic_line("Pages", info, "pages"), "Pages: 3");
    EXPECT_EQ(backstage::statistic_line("Words", info, "words"), "Words: 1204");
    EXPECT_EQ(backstage::statistic_line("Comments", info, "comments"), "Comments: 0");
    EXPECT_EQ(backstage::statistic_line("Sections", info, "sections"), "Sections: ");
    EXPECT_EQ(backstage::statistic_line("Pages", Json(nullptr), "pages"), "Pages: ") << "a failed file.info";
    EXPECT_EQ(backstage::location_line(info), "Location: /home/ana/June.docx");
    EXPECT_EQ(backstage::location_line(Json{{"path", nullptr}}), "Location: Not saved yet");
    EXPECT_EQ(backstage::location_line(Json(nullptr)), "Location: Not saved yet");

    Shell s;  // the real command's members
    const Json real = *s.app.session->run("file.info", Json::object());
    EXPECT_EQ(backstage::statistic_line("Paragraphs", real, "paragraphs"), "Paragraphs: 1");
    EXPECT_EQ(backstage::statistic_line("Words", real, "words"), "Words: 5");
}

// The Statistics column, its heading, its five lines and the location line under them, is drawn
// in the text colour: the location is one more line of it, not a secondary note.
TEST(FileView, TheStatisticsColumnIsDrawnInTheTextColour) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    Shell s;
    s.app.ui.backstagePage = "info";
    std::vector<ImDrawVert> v;
    for (int i = 0; i < 2; ++i) v = drawn_vertices([&](ImDrawList*) { backstage::info_page(s.app); });
    std::set<ImU32> colours;
    float lowest = 0;
    for (const ImDrawVert& p : v)
        if (p.pos.x > 420 && (p.col >> 24) != 0) {
            colours.insert(p.col);
            lowest = std::max(lowest, p.pos.y);
        }
    ASSERT_FALSE(colours.empty()) << "nothing drawn in the second column";
    EXPECT_EQ(colours, std::set<ImU32>{ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text])});
    // Seven lines: the heading, five statistics and the location.
    EXPECT_GT(lowest, 6 * ImGui::GetTextLineHeight());
}

TEST(FileView, RecoverPageFollowsTheService) {
    Shell s;
    using V = backstage::RecoveryView;
    V stopped = backstage::recovery_view(s.app);
    EXPECT_EQ(stopped.notes, std::vector<std::string>{"Local recovery is unavailable or still loading."});
    EXPECT_TRUE(stopped.entries.empty());
    EXPECT_FALSE(stopped.busy);
    EXPECT_FALSE(stopped.can_refresh);

    s.app.session->password = engine::Password{};
    EXPECT_EQ(backstage::recovery_view(s.app).notes.front(),
              "Recovery is disabled while this document has a password.");
    s.app.session->password.reset();

    TempDir dir;
    auto started = engine::recovery::Recovery::start(dir.path / "recovery", [] {});
    ASSERT_TRUE(started) << started.error().message();
    s.app.session->recovery = *started;
    // The worker lists the (empty) folder first; wait for that answer.
    for (int i = 0; i < 1000 && !(*started)->enabled; ++i) {
        s.app.session->recovery_tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE((*started)->enabled);
    V empty = backstage::recovery_view(s.app);
    EXPECT_EQ(empty.notes, std::vector<std::string>{"No recovery copies."});
    EXPECT_TRUE(empty.can_refresh);
    EXPECT_FALSE(empty.busy);

    (*started)->busy = true;  // a job under way
    V busy = backstage::recovery_view(s.app);
    EXPECT_TRUE(busy.busy);
    EXPECT_FALSE(busy.can_refresh);
    (*started)->busy = false;
    (*started)->error = "the recovery folder is full";
    (*started)->documents = {{"0123456789abcdef0123456789abcdef", "Plans", "2026-12-18T06:00:00Z"}};
    V listed = backstage::recovery_view(s.app);
    EXPECT_EQ(listed.notes, std::vector<std::string>{"the recovery folder is full"});
    ASSERT_EQ(listed.entries.size(), 1u);
    EXPECT_EQ(listed.entries[0].name, "Plans");
}

// The protection buttons are drawn in the medium family at 13.5 points, with a password and
// without.
TEST(FileView, ProtectionButtonsUseTheMediumFont) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    Shell s;
    s.app.ui.backstagePage = "info";
    auto buttons = drawn_buttons(s.app, backstage::info_page);
    ASSERT_TRUE(buttons.contains("Encrypt with Password\u2026"));
    frame_with(false, [&] {
        const a11y::Bounds& b = buttons["Encrypt with Password\u2026"];
        EXPECT_NEAR(b.x1 - b.x0, medium_button_width("Encrypt with Password\u2026"), 0.5);
    });
    s.app.session->password = engine::Password{};
    buttons = drawn_buttons(s.app, backstage::info_page);
    ASSERT_TRUE(buttons.contains("Change Password\u2026") && buttons.contains("Remove Password"));
    frame_with(false, [&] {
        for (const char* label : {"Change Password\u2026", "Remove Password"}) {
            const a11y::Bounds& b = buttons[label];
            EXPECT_NEAR(b.x1 - b.x0, medium_button_width(label), 0.5) << label;
        }
    });
}

// The rows at the foot of the navigation column, Support and under it About: white labels in the
// 13-point proportional face, 22 points in, not the entries' 14-point medium face.
TEST(FileView, AboutAndSupportRowsHaveWhiteThirteenPointLabels) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    Shell s;
    s.app.ui.backstagePage = "home";
    // The white label glyphs of the column in a band of heights: their left and right ends.
    auto label = [](const std::vector<ImDrawVert>& v, float y0, float y1) {
        float left = 1e9f, right = -1e9f;
        for (const ImDrawVert& p : v)
            if (p.col == IM_COL32_WHITE && p.pos.x < 200 && p.pos.y >= y0 && p.pos.y < y1) {
                left = std::min(left, p.pos.x);
                right = std::max(right, p.pos.x);
            }
        return std::pair{left, right};
    };
    std::vector<ImDrawVert> v;
    for (int i = 0; i < 2; ++i) v = drawn_vertices([&](ImDrawList*) { backstage::show(s.app); });
    const float height = ImGui::GetIO().DisplaySize.y;
    const float about_top = height - 12 - 32, support_top = about_top - 32;
    frame_with(false, [&] {
        fonts::push(fonts::Family::proportional, 13.0f);
        for (const auto& [text, top] : {std::pair{"About", about_top}, std::pair{"Support", support_top}}) {
            const auto [left, right] = label(v, top, top + 32);
            ASSERT_LT(left, right) << text;
            EXPECT_NEAR(left, 22, 1.5) << text;
            EXPECT_NEAR(right - 22, ImGui::CalcTextSize(text).x, 1.0) << text;
        }
        fonts::pop();
    });
}

// The foot rows sit at the bottom of the column while there is room, and never over the entries:
// in a short window Support follows Options and About follows Support.
TEST(FileView, TheFootRowsStayBelowTheEntriesInAShortWindow) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    Shell s;
    s.app.ui.backstagePage = "home";
    struct Case {
        float height;
        bool at_the_foot;
    };
    for (const Case c : {Case{700, true}, Case{600, true}, Case{520, false}, Case{400, false}}) {
        ImGui::GetIO().DisplaySize = ImVec2(760, c.height);
        const auto rows = drawn_buttons(s.app, backstage::show);
        ASSERT_TRUE(rows.contains("Options") && rows.contains("Support") && rows.contains("About")) << c.height;
        const a11y::Bounds &options = rows.at("Options"), &support = rows.at("Support"), &about = rows.at("About");
        EXPECT_GE(support.y0, options.y1 - 0.5f) << c.height << ": Support below Options";
        EXPECT_NEAR(about.y0, support.y1, 0.5f) << c.height << ": About right under Support";
        EXPECT_NEAR(about.y1 - about.y0, 32, 0.5f) << c.height;
        if (c.at_the_foot) {
            EXPECT_NEAR(about.y1, c.height - 12, 0.5f) << c.height << ": at the foot of the column";
        } else {
            EXPECT_NEAR(support.y0, options.y1, 0.5f) << c.height << ": straight after the entries";
        }
    }
    ImGui::GetIO().DisplaySize = ImVec2(800, 600);
}

// In a narrow page every column of the recovery grid is still at least 180 points wide, so the
// row buttons start two such columns in.
TEST(FileView, RecoveryGridColumnsAreAtLeast180Wide) {
    ToolkitContext toolkit;
    Shell s;
    TempDir dir;
    auto started = engine::recovery::Recovery::start(dir.path / "recovery", [] {});
    ASSERT_TRUE(started) << started.error().message();
    s.app.session->recovery = *started;
    for (int i = 0; i < 1000 && !(*started)->enabled; ++i) {
        s.app.session->recovery_tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE((*started)->enabled);
    (*started)->documents = {{"0123456789abcdef0123456789abcdef", "A", "2026-12-18T06:00:00Z"}};
    auto buttons = drawn_buttons(s.app, backstage::recovery_page);
    ASSERT_TRUE(buttons.contains("Restore"));
    EXPECT_GE(buttons["Restore"].x0, 2 * 180);
    EXPECT_LT(buttons["Restore"].x0, 2 * 180 + 60) << "the columns fit their cells rather than stretching";
}

}  // namespace
}  // namespace quirewell::interface
