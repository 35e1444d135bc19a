// The printer panel's state: discovery and job results taken per frame, the selection kept or
// chosen anew, readiness, and a panel that is drawn starting exactly one discovery.
#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include <imgui.h>

#include "tolvane/ui/printing.hpp"

namespace tolvane::ui::printing {
namespace {

// Stands in for the host's discovery and keeps a share of each channel handed out, so the size of
// `started` counts the discoveries and its last element is the newest.
struct FakeDiscovery {
    std::vector<std::shared_ptr<DiscoveryChannel>> started;
    // The function captures `this`, so the fake must outlive it. Functions from separate calls
    // record into the same vector.
    Discover fn() {
        return [this] {
            started.push_back(std::make_shared<DiscoveryChannel>());
            return started.back();
        };
    }
    // Needs a discovery to have been started, as back() of an empty vector is undefined. The list
    // goes in before the close, so the next poll finds a value and does not report a failure.
    void deliver(PrinterList list) {
        started.back()->send(std::move(list));
        started.back()->close();
    }
};

const Labels kLabels{
    "Printer",   "Select a printer",     "Refresh printers",      "Copies",   "Printer default", "Two-sided printing",
    "One-sided", "Two-sided: long edge", "Two-sided: short edge", "Grayscale"};

// One headless toolkit frame around `draw`.
class Frames : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(800, 600);
        // With no file name the toolkit neither loads nor saves window settings, so no layout
        // carries over from one run to the next.
        io.IniFilename = nullptr;
        unsigned char* pixels;
        int w, h;
        // Builds the font atlas, which no renderer back end does here; the pixels themselves go
        // unused.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override { ImGui::DestroyContext(); }
    template <class F>
    void frame(float width, F draw) {
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        // Position and size are set anew each frame, since the toolkit would otherwise keep those
        // of the "panel" window from the frame before.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width, 500));
        ImGui::Begin("panel");
        draw();
        ImGui::End();
        ImGui::Render();
    }
};

TEST_F(Frames, FirstShowDiscoversOnceAndLaterFramesDoNot) {
    State s;
    FakeDiscovery d;
    int repaints = 0;
    Repaint repaint = [&](uint32_t ms) {
        EXPECT_LE(ms, 100u);
        ++repaints;
    };
    // One call both starts the discovery and polls it; the channel is open and empty, so that poll
    // asks for another frame.
    frame(400, [&] { s.show("quirewell_print_settings", d.fn(), kLabels, repaint); });
    ASSERT_EQ(d.started.size(), 1u);
    EXPECT_TRUE(s.started);
    EXPECT_TRUE(s.status && std::holds_alternative<status::FindingPrinters>(*s.status));
    EXPECT_GT(repaints, 0) << "frames keep coming while the discovery runs";
    // Closed while empty, so the poll of the next frame reports the failure. The frames after it
    // find `started` set and leave discovery alone; only the explicit refresh() below starts a
    // second one.
    d.started.back()->close();  // the discovery fails
    for (int i = 0; i < 3; ++i) frame(400, [&] { s.show("quirewell_print_settings", d.fn(), kLabels, repaint); });
    EXPECT_EQ(d.started.size(), 1u) << "a failed discovery is not retried by itself";
    EXPECT_TRUE(s.status && std::holds_alternative<status::DiscoveryFailed>(*s.status));
    EXPECT_TRUE(s.refresh(d.fn()));
    EXPECT_EQ(d.started.size(), 2u);
}

TEST_F(Frames, PanelDrawsAtEveryWidthAndWhileAJobIsPending) {
    State s;
    FakeDiscovery d;
    s.started = true;
    s.printers = {{"Lab", true}};
    s.printer = "Lab";
    // Left open and empty, so the job stays pending and every frame draws the panel disabled.
    s.job = std::make_shared<JobChannel>();
    // At 10 the room inside the window is below the combo's lower bound of 32, at 2000 it is above
    // the upper bound of 230.
    for (float w : {10.0f, 300.0f, 2000.0f})
        frame(w, [&] { s.show("quirewell_print_settings", d.fn(), kLabels, nullptr); });
    EXPECT_TRUE(d.started.empty()) << "no discovery while a job is pending";
    EXPECT_EQ(s.copies, 1u);
}

// The panel sets the width of its two combo boxes only: the available width kept to 32 … 230
// points; the copies value keeps the toolkit's own width.
TEST_F(Frames, TheCombosKeepTheirWidthAndTheCopiesTheToolkitsOwn) {
    State s;
    FakeDiscovery d;
    s.started = true;
    for (float w : {10.0f, 300.0f, 2000.0f}) {
        std::map<std::string, float> widths;
        float toolkit_width = 0;
        const Note note = [&](const Noted& n) {
            // The note runs while its control is still the toolkit's last item, so this measures
            // that control. Combo and number labels begin with "##", so no label text widens their
            // rectangles. The name is copied because Noted holds only views.
            widths[std::string(n.name)] = ImGui::GetItemRectSize().x;
            // Asked inside the window, where the width set for the printer combo has already been
            // used up, so this is the toolkit's default.
            if (n.control == Control::number) toolkit_width = ImGui::CalcItemWidth();
        };
        float available = 0;
        frame(w, [&] {
            // Read before show() draws anything, at the same cursor position where show() reads it
            // for its own clamp.
            available = ImGui::GetContentRegionAvail().x;
            s.show("quirewell_print_settings", d.fn(), kLabels, nullptr, note);
        });
        const float combo = std::clamp(available, 32.0f, 230.0f);
        EXPECT_FLOAT_EQ(widths["Printer"], combo) << w;
        EXPECT_FLOAT_EQ(widths["Two-sided printing"], combo) << w;
        EXPECT_FLOAT_EQ(widths["Copies"], toolkit_width) << w;
    }
}

TEST(PrinterPanel, NewListKeepsOrChoosesTheSelection) {
    struct Case {
        const char* selected;
        PrinterList list;
        const char* expected;
        bool no_printers;
    };
    const Case cases[] = {
        {"Lab", {{"Office", true}, {"Lab", false}}, "Lab", false},       // kept though another is default
        {"Gone", {{"Office", false}, {"Lab", true}}, "Lab", false},      // the default
        {"Gone", {{"Office", false}, {"Lab", false}}, "Office", false},  // the first
        {"", {{"Office", false}}, "Office", false},
        {"Lab", {}, "", true},
    };
    for (const auto& c : cases) {
        State s;
        FakeDiscovery d;
        s.printer = c.selected;
        // refresh() overwrites this receipt with FindingPrinters; the list then clears the status
        // or, if empty, sets NoPrinters.
        s.status = status::Submitted{"old receipt"};
        ASSERT_TRUE(s.refresh(d.fn()));
        // Nothing has been sent yet, so this poll must leave the discovery pending.
        s.poll(nullptr);
        EXPECT_FALSE(s.ready()) << "not ready while discovering";
        d.deliver(c.list);
        s.poll(nullptr);
        EXPECT_EQ(s.printer, c.expected) << c.selected;
        EXPECT_EQ(s.printers, c.list);
        EXPECT_FALSE(s.discovery);
        EXPECT_EQ(s.status.has_value(), c.no_printers) << "a new list replaces the old status";
        // After a non-empty list the selection is one of its names, kept or chosen, so readiness
        // depends only on whether the list has entries.
        EXPECT_EQ(s.ready(), !c.list.empty());
    }
}

TEST(PrinterPanel, JobResultsAndReadiness) {
    State s;
    s.printers = {{"Lab", false}};
    s.printer = "Lab";
    EXPECT_TRUE(s.ready());
    FakeDiscovery d;

    auto job = std::make_shared<JobChannel>();
    // The test plays the host here: it sets the channel and the Submitting status itself, as the
    // state has no method for either.
    s.job = job;
    s.status = status::Submitting{};
    EXPECT_FALSE(s.ready());
    EXPECT_FALSE(s.refresh(d.fn())) << "no discovery while a job is pending";
    EXPECT_TRUE(d.started.empty());
    s.poll(nullptr);
    EXPECT_TRUE(s.job) << "nothing arrived yet";
    job->send(JobResult("request id is Lab-7"));
    job->close();
    s.poll(nullptr);
    ASSERT_TRUE(s.status && std::holds_alternative<status::Submitted>(*s.status));
    EXPECT_EQ(std::get<status::Submitted>(*s.status).receipt, "request id is Lab-7");
    EXPECT_TRUE(s.ready());

    s.job = std::make_shared<JobChannel>();
    // The channel is not closed this time: a received result is enough to end the job.
    s.job->send(JobResult(std::unexpected("the print job was refused")));
    s.poll(nullptr);
    ASSERT_TRUE(s.status && std::holds_alternative<status::Failed>(*s.status));
    EXPECT_EQ(std::get<status::Failed>(*s.status).error, "the print job was refused");

    s.job = std::make_shared<JobChannel>();
    // Closing without a result gives WorkerStopped, as there is no error text to show.
    s.job->close();
    s.poll(nullptr);
    EXPECT_TRUE(s.status && std::holds_alternative<status::WorkerStopped>(*s.status));

    // No work is pending and the list still holds Lab, so the selection alone decides the two
    // checks that follow.
    s.printer = "Elsewhere";
    EXPECT_FALSE(s.ready()) << "the selection is not in the list";
    s.printer.clear();
    EXPECT_FALSE(s.ready());
}

TEST(PrinterPanel, ListAndJobResultAtTheSamePollLeaveTheJobStatus) {
    State s;
    FakeDiscovery d;
    ASSERT_TRUE(s.refresh(d.fn()));
    // Set after refresh(), which would refuse to start with a job pending. Both results then wait
    // for one poll: the list clears the status first, and the job's failure sets it afterwards.
    s.job = std::make_shared<JobChannel>();
    d.deliver({{"Lab", true}});
    s.job->send(JobResult(std::unexpected("out of paper")));
    s.poll(nullptr);
    ASSERT_TRUE(s.status && std::holds_alternative<status::Failed>(*s.status));
    EXPECT_EQ(s.printer, "Lab");
    EXPECT_FALSE(s.discovery);
    EXPECT_FALSE(s.job);
}

TEST(PrinterPanel, ClosedDiscoveryEmptiesTheListAndKeepsTheSelection) {
    State s;
    s.printers = {{"Lab", false}};
    s.printer = "Lab";
    FakeDiscovery d;
    ASSERT_TRUE(s.refresh(d.fn()));
    EXPECT_FALSE(s.refresh(d.fn())) << "one discovery at a time";
    d.started.back()->close();
    s.poll(nullptr);
    EXPECT_TRUE(s.printers.empty());
    // The name is kept although the list is empty, so a later list with Lab in it keeps the
    // selection; until then ready() is false.
    EXPECT_EQ(s.printer, "Lab");
    EXPECT_TRUE(s.status && std::holds_alternative<status::DiscoveryFailed>(*s.status));
    EXPECT_FALSE(s.ready());
}

TEST(PrinterPanel, StatusesCompareByKindAndText) {
    EXPECT_TRUE(Status(status::Submitted{"a"}) == Status(status::Submitted{"a"}));
    EXPECT_FALSE(Status(status::Submitted{"a"}) == Status(status::Submitted{"b"}));
    // The text is the same, but a variant compares which alternative it holds before the values.
    EXPECT_FALSE(Status(status::Failed{"a"}) == Status(status::Submitted{"a"}));
    EXPECT_TRUE(Status(status::NoPrinters{}) == Status(status::NoPrinters{}));
}

}  // namespace
}  // namespace tolvane::ui::printing
