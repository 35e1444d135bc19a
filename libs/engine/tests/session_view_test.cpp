// The cached layout of the current view, through a fake layout engine that counts its work.
#include <map>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/prefs.hpp"
#include "layout/page/entry.hpp"

using namespace quirewell;
using namespace quirewell::engine;

namespace {

// Counts up across the tests in this process and is never reset, so a serial names one layout for
// good. Tests compare serials with each other and never expect a fixed number.
int g_layouts = 0;
// What the fake made: each layout's serial number and options, each cache's clear count.
struct Made {
    int serial = 0;
    LayoutOptions options;
};
// Keyed by raw address, and entries stay after a layout is freed. A later layout at the same
// address overwrites the entry, so look up only layouts that are still held; `at` throws for one
// the fake did not make.
std::map<const layout::DocLayout*, Made> g_made;
std::map<const layout::LayoutCache*, int> g_cleared;
const Made& made(const std::shared_ptr<const layout::DocLayout>& l) { return g_made.at(l.get()); }
const Made& made(const layout::DocLayout& l) { return g_made.at(&l); }

std::shared_ptr<layout::LayoutCache> new_cache() { return std::make_shared<layout::LayoutCache>(); }
// Only counts the call, starting from zero for an address not seen before.
void clear_cache(layout::LayoutCache& c) { ++g_cleared[&c]; }
std::shared_ptr<const layout::DocLayout> lay_out(const doc::Document&, layout::LayoutCache&, const LayoutOptions& o) {
    auto l = std::make_shared<layout::DocLayout>();
    g_made[l.get()] = Made{++g_layouts, o};
    return l;
}
// Puts two paragraphs on a page, counting from 0: paragraph 1 is on page 0 and paragraph 5 on page
// 2. From 10 on there is no page, which lets a test ask about a caret that was not laid out.
std::optional<std::size_t> caret_page(const layout::DocLayout&, const doc::Pos& p, std::size_t) {
    if (p.path.last() >= 10) return std::nullopt;
    return p.path.last() / 2;
}

// Leaves `page_count` and the print service unset, which the first step of the print test relies
// on.
Services fake_layout() {
    Services svc;
    svc.layout.new_cache = new_cache;
    svc.layout.clear_cache = clear_cache;
    svc.layout.lay_out = lay_out;
    svc.layout.caret_page = caret_page;
    return svc;
}

class LayoutTest : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("a\nb\nc\nd\ne\nf"), Registry{}, fake_layout()};
};

TEST_F(LayoutTest, SameKeySameLayout) {
    // Holding the shared pointers matters here: while `a` lives its address cannot be reused, so
    // comparing addresses really compares layouts.
    auto a = s.layout();
    auto b = s.layout();
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    s.view.webWidth = 500;  // not part of the key in print mode
    EXPECT_EQ(s.layout().get(), a.get());
    s.view.mode = ViewMode::web;
    auto web = s.layout();
    EXPECT_NE(web.get(), a.get());
    s.view.webWidth = 600;
    EXPECT_NE(s.layout().get(), web.get());
    EXPECT_EQ(made(s.layout()).options.width, 600.0f);
}

TEST_F(LayoutTest, WhatInvalidatesTheCache) {
    auto base = s.layout();
    s.view.readColumnSize.second = 700;  // outside read mode the height is 0
    EXPECT_EQ(s.layout().get(), base.get());
    s.view.readMode = true;
    auto read = s.layout();
    EXPECT_NE(read.get(), base.get());
    EXPECT_EQ(made(read).options.mode, ViewMode::read);
    EXPECT_EQ(made(read).options.read_height, 700.0f);
    s.view.readColumnSize.second = 710;
    auto taller = s.layout();
    EXPECT_NE(taller.get(), read.get());
    // The new baseline is taken after leaving read mode, so that `plain` and `hidden` differ in
    // `showMarkup` alone.
    s.view.readMode = false;
    auto plain = s.layout();
    s.view.showMarkup = false;  // with insertions and deletions shown, deletions become hidden
    auto hidden = s.layout();
    EXPECT_NE(hidden.get(), plain.get());
    EXPECT_TRUE(made(hidden).options.deletions_hidden);
    s.view.zoom = 2;  // not part of the key
    EXPECT_EQ(s.layout().get(), hidden.get());
    // No text changes here; the counter alone has to make the cached layout stale.
    ++s.edit_generation;
    EXPECT_NE(s.layout().get(), hidden.get());
}

TEST_F(LayoutTest, BalloonsAndOutline) {
    s.prefs.markup.balloons = BalloonMode::revisions;
    EXPECT_TRUE(s.layout_options().deletions_in_balloons);
    // An open comments pane overrides the balloon preference, so deletions go back into the text
    // flow's options.
    s.view.commentsPane = true;
    EXPECT_FALSE(s.layout_options().deletions_in_balloons);
    s.view.mode = ViewMode::outline;
    // Only the first number of each pair reaches the options, as a sorted set: {3, 99} and {1, 5}
    // become {1, 3}.
    s.view.outline.collapsed = {{3, 99}, {1, 5}};
    s.view.outline.showLevel = 2;
    auto o = s.layout_options().outline;
    ASSERT_TRUE(o);
    EXPECT_EQ(o->collapsed, (std::set<std::size_t>{1, 3}));
    EXPECT_EQ(o->level, 2);
    auto first = s.layout();
    s.view.outline.collapsed.push_back({4, 1});
    EXPECT_NE(s.layout().get(), first.get());
}

TEST_F(LayoutTest, ExportLayoutLeavesTheCacheAlone) {
    auto a = s.layout();
    auto e = s.export_layout_with(true);
    ASSERT_TRUE(e);
    EXPECT_EQ(made(e).options.mode, ViewMode::print);
    EXPECT_TRUE(made(e).options.print_markup);
    EXPECT_FALSE(made(e).options.proofing_marks);
    EXPECT_EQ(s.layout().get(), a.get());
    // The preference wins over the argument: markup is asked for, yet with comments switched off
    // the layout is made without it.
    s.prefs.markup.comments = false;
    EXPECT_FALSE(made(s.export_layout_with(true)).options.print_markup);
}

// A layout for print that something still holds (the Print page's preview) serves the next
// print of the same document and markup; a change, other markup, or nobody holding it lays out anew.
TEST_F(LayoutTest, APrintLayoutStillHeldServesTheNextPrint) {
    auto preview = s.export_layout_with(false);
    ASSERT_TRUE(preview);
    // The serial is copied because a freed layout's address may be handed to the next one, so
    // comparing pointers could report a match that is not there.
    const int serial = made(preview).serial;
    EXPECT_EQ(made(s.export_layout_with(false)).serial, serial);
    // This temporary dies at the end of the statement but has already displaced the plain layout.
    // The next plain call therefore lays out anew, although `preview` still holds the old one.
    EXPECT_NE(made(s.export_layout_with(true)).serial, serial) << "with markup";
    preview = s.export_layout_with(false);
    const int again = made(preview).serial;
    EXPECT_NE(again, serial) << "the markup layout took the place";
    const int held = again;
    ++s.edit_generation;
    EXPECT_NE(made(s.export_layout_with(false)).serial, held) << "after an edit";
    // Has to be fetched again, as the layout made after the edit was a temporary and is gone.
    // Holding this one leaves the relayout as the only reason for the next miss.
    preview = s.export_layout_with(false);
    const int kept = made(preview).serial;
    s.relayout();
    EXPECT_NE(made(s.export_layout_with(false)).serial, kept) << "after a relayout";
    preview.reset();
    // Both calls drop their layout at the end of the statement, so the second finds nothing alive
    // to reuse and gets a new serial.
    const int dropped = made(s.export_layout_with(false)).serial;
    EXPECT_NE(made(s.export_layout_with(false)).serial, dropped) << "once nothing holds it";
}

TEST_F(LayoutTest, RelayoutDropsTheEntryAndClearsTheParagraphCache) {
    auto a = s.layout();
    // Read as a starting value and not assumed to be zero, since an earlier test's cache may have
    // had the same address.
    int cleared = g_cleared[s.layout_cache.get()];
    s.relayout();
    EXPECT_EQ(g_cleared[s.layout_cache.get()], cleared + 1);
    EXPECT_NE(s.layout().get(), a.get());
}

TEST_F(LayoutTest, CurrentPages) {
    auto l = s.layout();
    // The selection runs backwards, from paragraph 5 (page 2) to paragraph 1 (page 0), and the
    // pages still come out lowest first.
    s.selection = Selection{doc::Pos::body(5, 0), doc::Pos::body(1, 0)};
    EXPECT_EQ(s.current_pages(*l), (std::pair<std::size_t, std::size_t>{0, 2}));
    // Paragraph 12 has no page in the fake, so the range falls back to the page of the other end,
    // 4 / 2 = 2.
    s.selection = Selection{doc::Pos::body(4, 0), doc::Pos::body(12, 0)};
    EXPECT_EQ(s.current_pages(*l), (std::pair<std::size_t, std::size_t>{2, 2}));
}

}  // namespace

namespace {

std::size_t page_count(const layout::DocLayout&) { return 4; }

// `first` and `last` are page indexes from 0, both included. A range other than "none" or
// "current" takes every page.
std::expected<PrintPlan, CmdError> plan(const Json& args, std::size_t pages, std::size_t first, std::size_t last) {
    if (args.value("range", "") == "none")
        return std::unexpected(CmdError::plain("no pages to print with these settings"));
    PrintPlan p;
    if (args.value("range", "") == "current") {
        for (std::size_t i = first; i <= last; ++i) p.order.push_back(i);
    } else {
        for (std::size_t i = 0; i < pages; ++i) p.order.push_back(i);
    }
    p.chosen = p.order.size();
    p.copies = args.value("copies", 1u);
    return p;
}

int g_exports = 0;
std::expected<std::string, PdfError> export_layout(const doc::Document&, const layout::DocLayout& l,
                                                   const PdfOptions& o) {
    // Counted before the failures below, so an unchanged count proves that the writer was not
    // called at all.
    ++g_exports;
    if (o.pages.size() == 1 && o.pages[0] == 3) return std::unexpected(PdfError{PdfError::Kind::missing_page, 4, ""});
    if (!o.single_copy) return std::unexpected(PdfError{PdfError::Kind::writer, 0, "disk full"});
    // The text carries the page count and both markup flags, the writer's and the layout's, so one
    // string comparison checks that they agree.
    return "%PDF " + std::to_string(o.pages.size()) + (o.markup ? " markup" : "") +
           (made(l).options.print_markup ? " balloons" : "");
}

TEST_F(LayoutTest, PrintPdfPlansAndWrites) {
    s.services.layout.page_count = page_count;
    EXPECT_EQ(s.print_pdf(Json::object()).error().message(),
              "not available: printing needs the page layout and the PDF writer, which this session does not have; "
              "print from the program's window");
    s.services.print = PrintService{plan, export_layout};
    auto all = s.print_pdf(Json::object());
    ASSERT_TRUE(all) << all.error().message();
    EXPECT_EQ(all->first, "%PDF 4");
    EXPECT_EQ(all->second.order.size(), 4u);
    // The preference is the default when the arguments don't mention markup; an explicit false
    // overrides it in the next call but one.
    s.prefs.printMarkup = true;
    EXPECT_EQ(s.print_pdf(Json::object())->first, "%PDF 4 markup balloons");
    EXPECT_EQ(s.print_pdf(Json{{"markup", false}})->first, "%PDF 4");
    s.selection = Selection::caret(doc::Pos::body(2, 0));
    EXPECT_EQ(s.print_pdf(Json{{"range", "current"}})->second.order, (std::vector<std::size_t>{1}));
    int before = g_exports;
    EXPECT_EQ(s.print_pdf(Json{{"range", "none"}}).error().message(), "no pages to print with these settings");
    EXPECT_EQ(g_exports, before);  // a refused plan writes nothing
    // Paragraph 6 gives page 6 / 2 = 3, the single index the fake writer rejects. The message says
    // page 4 because people count pages from 1. The fake never looks at the document, which has
    // only six paragraphs.
    s.selection = Selection::caret(doc::Pos::body(6, 0));
    EXPECT_EQ(s.print_pdf(Json{{"range", "current"}}).error().message(), "page 4 does not exist");
    // Without a range all four pages are planned, so the missing page check is passed and the
    // three copies lead to the writer error.
    EXPECT_EQ(s.print_pdf(Json{{"copies", 3}}).error().message(), "PDF writing failed: disk full");
    EXPECT_EQ(pdf_error(PdfError{PdfError::Kind::no_pages, 0, ""}).message(), "the document has no pages to export");
}

}  // namespace
