// The session laying its document out through page layout, and the caret's page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/table.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "engine/session/layout_worker.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"
#include "testing/testdata.hpp"

using namespace quirewell;
using namespace quirewell::engine;

namespace {

Services real_layout() {
    Services svc;
    svc.layout = page_layout_service();
    return svc;
}

TEST(PageLayoutService, SessionLaysTheDocumentOutInPagesAndFindsTheCaretPage) {
    std::string text;
    for (int i = 0; i < 120; ++i) text += "paragraph " + std::to_string(i) + "\n";
    Session s{doc::Document::from_text(text), Registry{}, real_layout()};
    auto laid = s.layout();
    ASSERT_TRUE(laid);
    ASSERT_GE(laid->pages.size(), 2u);
    EXPECT_EQ(s.services.layout.page_count(*laid), laid->pages.size());
    EXPECT_EQ(s.services.layout.caret_page(*laid, doc::Pos::body(0, 0), 0), 0u);
    auto last = s.services.layout.caret_page(*laid, doc::Pos::body(119, 3), 0);
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, laid->pages.size() - 1);
    EXPECT_FALSE(s.services.layout.caret_page(*laid, doc::Pos::body(500, 0), 0));
    EXPECT_EQ(s.layout().get(), laid.get()) << "an unchanged view reuses the layout";
}

TEST(PageLayoutService, CaretMovesByLaidOutLines) {
    std::string para;
    for (int i = 0; i < 120; ++i) para += "word" + std::to_string(i) + " ";
    Session s{doc::Document::from_text(para + "\nshort"), real_layout()};
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    ASSERT_TRUE(s.run("caret.end", nlohmann::json::object()));
    const uint64_t line_end = s.selection.focus.off;
    EXPECT_GT(line_end, 0u);
    EXPECT_LT(line_end, para.size()) << "the first line ends inside the paragraph";
    ASSERT_TRUE(s.run("caret.home", nlohmann::json::object()));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 0));
    // Down goes to the second line of the same paragraph, then Up back to the first.
    ASSERT_TRUE(s.run("caret.down", nlohmann::json::object()));
    EXPECT_EQ(s.selection.focus.path, doc::Path::top(0));
    EXPECT_GE(s.selection.focus.off, line_end);
    EXPECT_TRUE(s.goal_x);
    ASSERT_TRUE(s.run("caret.up", nlohmann::json::object()));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 0));
    // The line unit covers the first line only.
    ASSERT_TRUE(s.run("select.line", nlohmann::json::object()));
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(0, 0));
    EXPECT_GE(s.selection.focus.off, line_end);
    EXPECT_LT(s.selection.focus.off, para.size());
    // A point on the first page finds text there.
    ASSERT_TRUE(s.run("caret.set", nlohmann::json{{"page", 0}, {"x", 100}, {"y", 80}}));
    EXPECT_EQ(s.selection.focus.path, doc::Path::top(0));
}

TEST(PageLayoutService, SystemDigitsFollowTheLocale) {
    auto svc = page_layout_service();
    EXPECT_EQ(svc.resolve_numerals(NumeralMode::system, std::string("fa_IR")), NumeralMode::hindi);
    EXPECT_EQ(svc.resolve_numerals(NumeralMode::system, std::string("en-US")), NumeralMode::arabic);
    EXPECT_EQ(svc.resolve_numerals(NumeralMode::system, std::nullopt), NumeralMode::arabic);
    EXPECT_EQ(svc.resolve_numerals(NumeralMode::context, std::string("ar")), NumeralMode::context);
}

}  // namespace

namespace {

// A document long enough to be laid out behind the window: some hundreds of pages.
doc::Document long_document() {
    std::string text = "Title\n";
    for (int i = 0; i < 4000; ++i)
        text += "Paragraph " + std::to_string(i) + " of a long document, with words enough to fill a line or two.\n";
    return doc::Document::from_text(text);
}

std::size_t whole_page_count(const doc::Document& d) {
    Session fresh{doc::Document(d), real_layout()};
    return fresh.layout()->pages.size();
}

// What the view shows until the layout behind ends.
std::shared_ptr<const layout::DocLayout> view_until_laid_out(Session& s) {
    auto laid = s.view_layout();
    for (int i = 0; i < 200000 && s.layout_progress(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        laid = s.view_layout();
    }
    return laid;
}

}  // namespace

// Three paragraphs of some hundred pages between them: few blocks, but as long to lay out as a
// document of many.
doc::Document few_long_paragraphs() {
    std::string para;
    while (para.size() < 120'000) para += "words of a long paragraph ";
    return doc::Document::from_text(para + "\n" + para + "\n" + para);
}

// The same text in the cells of a table.
doc::Document long_table() {
    doc::Document d = few_long_paragraphs();
    doc::table::Table t;
    t.rows.resize(1);
    for (std::size_t i = 0; i < 3; ++i) {
        doc::table::Cell cell;
        cell.blocks.push_back(doc::Block(*std::as_const(d.body)[i]));
        t.rows[0].cells.push_back(std::move(cell));
    }
    d.body.clear();
    d.body.push_back(doc::Block(std::move(t)));
    d.body.push_back(doc::Block(doc::para::Paragraph()));
    return d;
}

TEST(PageLayoutService, ALongDocumentShowsItsFirstPagesWhileTheWholeIsLaidOutBehind) {
    const std::pair<const char*, doc::Document (*)()> cases[] = {
        {"many paragraphs", long_document},
        {"few long paragraphs", few_long_paragraphs},
        {"a table of long cells", long_table},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        Session s{doc::Document{}, real_layout()};
        s.set_document(make());
        const std::size_t whole = whole_page_count(s.doc);
        ASSERT_GT(whole, 50u);
        auto first = s.view_layout();
        ASSERT_TRUE(first);
        ASSERT_TRUE(s.layout_progress()) << "the rest is laid out behind";
        EXPECT_EQ(first->pages.size(), 8u) << "the first pages only";
        const auto top = s.services.layout.first_body_line(*first, 0);
        ASSERT_TRUE(top) << "the first page shows the text";
        EXPECT_EQ(top->off, 0u);
        EXPECT_EQ(s.services.layout.caret_page(*first, *top, 0), 0u);
        EXPECT_FALSE(s.current_layout()) << "the first pages are no layout of the whole document";
        EXPECT_EQ(s.view_layout().get(), first.get()) << "the frames meanwhile show the same pages";

        // The layout that needs every page waits for them.
        auto all = s.layout();
        ASSERT_TRUE(all);
        EXPECT_EQ(all->pages.size(), whole);
        EXPECT_FALSE(s.layout_progress());
        EXPECT_EQ(s.view_layout().get(), all.get());
        EXPECT_EQ(s.current_layout().get(), all.get());
    }
}

TEST(PageLayoutService, TheViewTakesTheWholeLayoutOnceItIsDone) {
    Session s{doc::Document{}, real_layout()};
    s.set_document(long_document());
    const std::size_t whole = whole_page_count(s.doc);
    auto laid = view_until_laid_out(s);
    ASSERT_TRUE(laid);
    EXPECT_EQ(laid->pages.size(), whole);
    EXPECT_EQ(s.layout().get(), laid.get()) << "kept as the session's layout";
    // An edit lays out again in the frame, from what the whole layout recorded.
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    ASSERT_TRUE(s.run("text.insert", {{"text", "More "}}));
    auto edited = s.view_layout();
    EXPECT_FALSE(s.layout_progress());
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->pages.size(), whole);
    // So does a view laid out afresh once the document has been laid out whole: its pages stay
    // where they stand.
    s.relayout();
    auto again = s.view_layout();
    EXPECT_FALSE(s.layout_progress());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pages.size(), whole);
}

TEST(PageLayoutService, AnEditWhileTheLayoutRunsShowsTheEditedDocument) {
    Session s{doc::Document{}, real_layout()};
    s.set_document(long_document());
    auto first = s.view_layout();
    ASSERT_TRUE(s.layout_progress());
    const auto span = s.services.layout.line_span(*first, doc::Pos::body(0, 0), 0);
    ASSERT_TRUE(span);
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    ASSERT_TRUE(s.run("text.insert", {{"text", "Edited. "}}));
    // The first pages are those of the document as it is now, never the ones before the edit.
    auto shown = s.view_layout();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown.get(), first.get());
    const auto edited_span = s.services.layout.line_span(*shown, doc::Pos::body(0, 0), 0);
    ASSERT_TRUE(edited_span);
    EXPECT_EQ(edited_span->end, span->end + 8) << "the first line holds the inserted text";
    // And the whole layout that follows is that of the edited document.
    auto laid = view_until_laid_out(s);
    ASSERT_TRUE(laid);
    EXPECT_EQ(laid->pages.size(), whole_page_count(s.doc));
    const auto whole_span = s.services.layout.line_span(*laid, doc::Pos::body(0, 0), 0);
    ASSERT_TRUE(whole_span);
    EXPECT_EQ(whole_span->end, span->end + 8);
}

// Adding or removing a font lays the document out again: the layout under way behind the window
// is ended before the cache it shares is emptied, and the next frames start a new one.
TEST(PageLayoutService, AFontAddedOrRemovedWhileTheLayoutRunsEndsItBeforeTheCacheGoes) {
    const auto font = std::filesystem::path(quirewell::testing::testdata_dir()) / "fonts" / "SourceSans3VF-Upright.otf";
    Session s{doc::Document{}, real_layout()};
    s.set_document(long_document());
    ASSERT_TRUE(s.view_layout());
    ASSERT_TRUE(s.layout_progress());
    auto added = s.run("font.add", {{"path", font.string()}});
    ASSERT_TRUE(added) << added.error().message();
    EXPECT_FALSE(s.layout_progress()) << "the layout behind still runs over the emptied cache";
    ASSERT_TRUE(s.view_layout());
    ASSERT_TRUE(s.layout_progress());
    const std::string family = (*added)["families"][0];
    ASSERT_TRUE(s.run("font.remove", {{"family", family}}));
    EXPECT_FALSE(s.layout_progress());
    auto laid = view_until_laid_out(s);
    ASSERT_TRUE(laid);
    EXPECT_EQ(laid->pages.size(), whole_page_count(s.doc));
}

// The layouts behind the window run one after another on one thread that lives with the session:
// a thread started for each would leave what the window frees later of the layout it made in an
// arena that no thread uses. A layout stopped midway gives way to the next, whose pages are those
// shown, and a session that goes while one runs waits for it to stop.
TEST(PageLayoutService, LayoutsBehindTheWindowRunOnTheSessionsOneThread) {
    std::mutex mutex;
    std::vector<pid_t> threads;     // the thread of each run, in turn
    std::vector<bool> stopped;      // and whether it was stopped
    std::atomic<bool> hold{false};  // the next run waits until it is stopped
    Services svc = real_layout();
    svc.layout.lay_out_watched = [&, watched = svc.layout.lay_out_watched](
                                     const doc::Document& d, layout::LayoutCache& cache, const LayoutOptions& o,
                                     std::size_t limit, const std::atomic<bool>& stop, std::atomic<std::size_t>& pages,
                                     std::atomic<std::size_t>& blocks, bool& whole) {
        if (hold.exchange(false))
            while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        {
            std::lock_guard lock(mutex);
            threads.push_back(::gettid());
            stopped.push_back(stop.load());
        }
        return watched(d, cache, o, limit, stop, pages, blocks, whole);
    };
    const auto runs = [&] {
        std::lock_guard lock(mutex);
        return std::pair(threads, stopped);
    };
    {
        Session s{doc::Document{}, svc};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            s.set_document(long_document());
            auto laid = view_until_laid_out(s);
            ASSERT_TRUE(laid);
            EXPECT_EQ(laid->pages.size(), whole_page_count(s.doc));
        }
        const auto [before, _] = runs();
        ASSERT_GE(before.size(), 3u);
        const pid_t worker = before.front();
        EXPECT_NE(worker, ::gettid()) << "behind the window";
        for (pid_t t : before) EXPECT_EQ(t, worker) << "every layout on the first one's thread";

        // Stopped by an edit while it runs: the layout that follows is the edited document's.
        hold = true;
        s.set_document(long_document());
        const auto first = s.view_layout();
        ASSERT_TRUE(s.layout_progress());
        const auto span = s.services.layout.line_span(*first, doc::Pos::body(0, 0), 0);
        ASSERT_TRUE(span);
        s.selection = Selection::caret(doc::Pos::body(0, 0));
        ASSERT_TRUE(s.run("text.insert", {{"text", "Edited. "}}));
        auto laid = view_until_laid_out(s);
        ASSERT_TRUE(laid);
        EXPECT_EQ(laid->pages.size(), whole_page_count(s.doc));
        const auto edited = s.services.layout.line_span(*laid, doc::Pos::body(0, 0), 0);
        ASSERT_TRUE(edited);
        EXPECT_EQ(edited->end, span->end + 8) << "the stopped layout's pages are dropped";
        EXPECT_EQ(s.current_layout().get(), laid.get());
        const auto [after, was_stopped] = runs();
        ASSERT_GT(after.size(), before.size() + 1);
        EXPECT_TRUE(was_stopped[before.size()]) << "the held run was stopped";
        for (pid_t t : after) EXPECT_EQ(t, worker);

        // A session that goes while its layout runs stops it and waits for it.
        hold = true;
        s.set_document(long_document());
        ASSERT_TRUE(s.view_layout());
        ASSERT_TRUE(s.layout_progress());
    }
    EXPECT_FALSE(hold) << "the last layout ran";
    EXPECT_TRUE(runs().second.back()) << "and was stopped";
}

// Where a window shows the layouts, a layout behind it starts once the frame that asked for it is
// presented, and leaves the processors to what draws that frame until then; a window that presents
// none holds it only a while, and a session without a window holds none.
TEST(PageLayoutService, TheLayoutBehindAWindowWaitsForTheFrameThatAskedForIt) {
    std::atomic<bool> presented{false};
    std::atomic<int> calls{0}, before_frame{0};
    Services svc = real_layout();
    svc.layout.lay_out_watched = [&, watched = svc.layout.lay_out_watched](
                                     const doc::Document& d, layout::LayoutCache& cache, const LayoutOptions& o,
                                     std::size_t limit, const std::atomic<bool>& stop, std::atomic<std::size_t>& pages,
                                     std::atomic<std::size_t>& blocks, bool& whole) {
        ++calls;
        if (!presented.load()) ++before_frame;
        return watched(d, cache, o, limit, stop, pages, blocks, whole);
    };
    struct Case {
        const char* name;
        bool window, presents;
        bool laid_before_frame;
    };
    const Case cases[] = {
        {"a window that presents its frame", true, true, false},
        {"a window that presents none", true, false, true},
        {"no window", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presented = false;
        calls = 0;
        before_frame = 0;
        Session s{doc::Document{}, svc};
        s.holds_layout_for_frames = c.window;
        s.set_document(long_document());
        ASSERT_TRUE(s.view_layout());
        ASSERT_TRUE(s.layout_progress());
        if (c.presents) {
            // The frame is presented some milliseconds after it asked.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            presented = true;
            s.frame_presented();
        }
        const auto laid = view_until_laid_out(s);
        ASSERT_TRUE(laid);
        EXPECT_EQ(laid->pages.size(), whole_page_count(s.doc));
        EXPECT_GT(calls.load(), 0);
        EXPECT_EQ(before_frame.load() > 0, c.laid_before_frame);
    }
}

// Work that fails on the layout thread ends alone: what was given after it still runs there, or
// a layout the session waits for would never come.
TEST(PageLayoutService, WorkThatFailsOnTheLayoutThreadLeavesTheThreadToTheNext) {
    LayoutWorker worker;
    std::promise<pid_t> first, next;
    std::future<pid_t> first_ran = first.get_future(), next_ran = next.get_future();
    worker.run([&] {
        first.set_value(::gettid());
        throw std::runtime_error("no layout");
    });
    worker.run([] { throw 1; });  // and what is not a std::exception
    worker.run([&] { next.set_value(::gettid()); });
    ASSERT_EQ(next_ran.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the work after the failures";
    EXPECT_EQ(next_ran.get(), first_ran.get()) << "on the same thread";
}

TEST(PageLayoutService, AShorterDocumentIsLaidOutInTheFrame) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\n";
    Session s{doc::Document{}, real_layout()};
    s.set_document(doc::Document::from_text(text));
    auto laid = s.view_layout();
    ASSERT_TRUE(laid);
    EXPECT_FALSE(s.layout_progress());
    EXPECT_GT(laid->pages.size(), 1u);
    EXPECT_EQ(s.layout().get(), laid.get());
}

// While the whole layout runs, longer runs of first pages are shown as they are laid out, and the
// progress tells how many pages the whole will come to.
TEST(PageLayoutService, LongerRunsOfFirstPagesShowAsTheyAreLaidOut) {
    Session s{doc::Document{}, real_layout()};
    s.set_document(long_document());
    const std::size_t whole = whole_page_count(s.doc);
    ASSERT_GT(whole, 64u);
    auto laid = s.view_layout();
    ASSERT_TRUE(s.layout_progress());
    std::size_t longest = laid->pages.size(), estimated = 0;
    for (int i = 0; i < 200000 && s.layout_progress(); ++i) {
        if (laid->pages.size() > 8 && laid->pages.size() < whole) {
            longest = std::max(longest, laid->pages.size());
            estimated = s.layout_progress()->estimated;
            // The run is the whole layout's first pages.
            EXPECT_EQ(s.services.layout.caret_page(*laid, doc::Pos::body(0, 0), 0), 0u);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        laid = s.view_layout();
    }
    EXPECT_EQ(longest, 64u) << "a run of 64 pages came between the first 8 and the whole";
    EXPECT_NEAR(double(estimated), double(whole), double(whole) / 5) << "the estimate is near the count";
    EXPECT_EQ(laid->pages.size(), whole);
}

// A command that needs the caret's page and the next, or a page, gets the pages laid out so far
// when they hold them, without waiting; otherwise it waits for the whole layout.
TEST(PageLayoutService, CommandsTakeThePagesLaidOutSoFarWhenTheyHoldWhatTheyNeed) {
    Session s{doc::Document{}, real_layout()};
    s.set_document(long_document());
    const std::size_t whole = whole_page_count(s.doc);
    auto first = s.view_layout();
    ASSERT_TRUE(s.layout_progress());
    const doc::Pos start = doc::Pos::body(0, 0), end = s.doc.end_of(doc::StoryRef::Body());
    EXPECT_FALSE(s.layout_waits({start, std::nullopt}));
    EXPECT_FALSE(s.layout_waits({std::nullopt, 3}));
    EXPECT_TRUE(s.layout_waits({end, std::nullopt})) << "the end is not laid out yet";
    EXPECT_TRUE(s.layout_waits({std::nullopt, whole - 1}));
    EXPECT_TRUE(s.layout_waits({})) << "every page";
    const auto near = s.layout_for({start, std::nullopt});
    ASSERT_TRUE(near);
    EXPECT_LT(near->pages.size(), whole);
    EXPECT_TRUE(s.layout_progress()) << "nothing waited for the whole layout";

    // Page Down moves among the pages laid out; the layout goes on.
    s.selection = Selection::caret(start);
    ASSERT_TRUE(s.run("caret.pageDown", Json::object()));
    EXPECT_EQ(s.caret_page, 1u);
    EXPECT_TRUE(s.layout_progress());
    // Go to a page among them, likewise; a later one waits for every page.
    ASSERT_TRUE(s.run("edit.goto", {{"page", 3}}));
    EXPECT_EQ(s.caret_page, 2u);
    EXPECT_TRUE(s.layout_progress());
    ASSERT_TRUE(s.run("edit.goto", {{"page", whole}}));
    EXPECT_EQ(s.caret_page, whole - 1);
    EXPECT_FALSE(s.layout_progress());
    EXPECT_FALSE(s.layout_waits({end, std::nullopt}));
}

// What the window holds while the layout runs: the moves by lines and pages, Go To a page, and
// the commands that count every page; not the moves through the text.
TEST(PageLayoutService, TheCommandsThatNeedTheLayoutSayWhatTheyNeed) {
    Session s{doc::Document::from_text("one\ntwo\n"), real_layout()};
    s.selection = Selection::caret(doc::Pos::body(1, 2));
    struct Case {
        const char* id;
        Json args;
        bool needs;
        bool around;
        std::optional<std::size_t> page;
    };
    const Case cases[] = {
        {"caret.down", Json::object(), true, true, std::nullopt},
        {"caret.pageDown", Json::object(), true, true, std::nullopt},
        {"caret.end", Json::object(), true, true, std::nullopt},
        {"caret.right", Json::object(), true, true, std::nullopt},
        {"edit.goto", {{"page", 5}}, true, false, 4},
        {"edit.goto", {{"pageBy", 2}}, true, false, std::nullopt},
        {"edit.goto", Json::object(), false, false, std::nullopt},
        {"references.updateFields", Json::object(), true, false, std::nullopt},
        {"caret.docEnd", Json::object(), false, false, std::nullopt},
        {"caret.paraDown", Json::object(), false, false, std::nullopt},
        {"text.insert", {{"text", "x"}}, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto need = s.layout_need(c.id, c.args);
        ASSERT_EQ(need.has_value(), c.needs) << c.id << " " << c.args.dump();
        if (!need) continue;
        EXPECT_EQ(need->around.has_value(), c.around) << c.id;
        if (need->around) {
            EXPECT_EQ(*need->around, s.selection.focus) << c.id;
        }
        EXPECT_EQ(need->page, c.page) << c.id << " " << c.args.dump();
    }
}

namespace {

// The lines of every page, as (page, line start) pairs: what the pages show of the text.
std::vector<std::pair<std::size_t, std::uint32_t>> page_lines(const layout::DocLayout& l) {
    std::vector<std::pair<std::size_t, std::uint32_t>> out;
    for (std::size_t pg = 0; pg < l.pages.size(); ++pg)
        for (const auto& it : l.pages[pg].items)
            if (const auto* lines = it.get<layout::placed::Lines>())
                for (std::uint32_t i = lines->l0; i < lines->l1; ++i) out.emplace_back(pg, lines->para->lines[i].start);
    return out;
}

// Typing into a long paragraph whose every word is alike, where each later line moves by a word:
// the frame shows the edit at once with the lines far behind it left unsettled, the whole layout
// settles them on a thread of its own and is what a fresh layout gives, and a key typed meanwhile
// ends it and shows again at once. A layout asked for outright, or for a caret move, settles
// every line.
TEST(PageLayoutService, TypingIntoALongParagraphShowsAtOnceAndSettlesTheLinesBehind) {
    std::string text;
    for (int i = 0; i < 30000; ++i) text += "abcdefgh ";
    Session s{doc::Document::from_text(text), real_layout()};
    ASSERT_TRUE(s.layout());
    const auto fresh = [&] {
        Session f{doc::Document(s.doc), real_layout()};
        return page_lines(*f.layout());
    };
    s.selection = Selection::caret(doc::Pos::body(0, 90));
    ASSERT_TRUE(s.run("text.insert", {{"text", "wxyzabcdefgh "}}));
    auto shown = s.view_layout();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->unsettled);
    EXPECT_TRUE(s.layout_progress()) << "settled behind the window";
    auto laid = view_until_laid_out(s);
    ASSERT_TRUE(laid);
    EXPECT_FALSE(laid->unsettled);
    EXPECT_EQ(page_lines(*laid), fresh());
    EXPECT_EQ(s.view_layout().get(), laid.get());

    // A key while the lines settle: shown at once, the settling started again.
    ASSERT_TRUE(s.run("text.insert", {{"text", "wxyzabcdefgh "}}));
    ASSERT_TRUE(s.view_layout()->unsettled);
    ASSERT_TRUE(s.run("text.insert", {{"text", "wxyzabcdefgh "}}));
    const auto t0 = std::chrono::steady_clock::now();
    shown = s.view_layout();
    const auto waited = std::chrono::steady_clock::now() - t0;
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->unsettled);
    EXPECT_LT(waited, std::chrono::seconds(1)) << "the settling under way ends soon";
    laid = s.layout();
    ASSERT_TRUE(laid);
    EXPECT_FALSE(laid->unsettled);
    EXPECT_EQ(page_lines(*laid), fresh());
    EXPECT_FALSE(s.layout_progress());

    // A caret move goes by the settled lines.
    ASSERT_TRUE(s.run("text.insert", {{"text", "wxyzabcdefgh "}}));
    ASSERT_TRUE(s.view_layout()->unsettled);
    ASSERT_TRUE(s.run("caret.down", nlohmann::json::object()));
    ASSERT_TRUE(s.current_layout());
    EXPECT_FALSE(s.current_layout()->unsettled);

    // Without the frame: the layout a command asks for settles every line.
    ASSERT_TRUE(s.run("text.insert", {{"text", "wxyzabcdefgh "}}));
    laid = s.layout();
    ASSERT_TRUE(laid);
    EXPECT_FALSE(laid->unsettled);
    EXPECT_EQ(page_lines(*laid), fresh());
}

}  // namespace
