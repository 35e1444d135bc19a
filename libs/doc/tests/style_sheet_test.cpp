/*
 * Checks the style sheet: lookup by id and name, base chains, fresh ids, removal, insertion, the
 * gallery, the built-in set and the merging of table styles. Copies of a sheet share one style
 * list until one is changed, and table formatting may be left unread until a style is handed out,
 * so several tests check sharing or count reads as well as values. Many cases start from the
 * built-in sheet and depend on its exact ids, order and size of 54. The others build small sheets
 * from bare styles.
 */
#include "doc/styles/style_sheet.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quirewell::doc::styles {
namespace {

Style plain(std::string id, std::string name = "", std::optional<std::string> based = std::nullopt,
            StyleKind kind = StyleKind::paragraph) {
    Style s;
    s.id = std::move(id);
    s.name = name.empty() ? s.id : std::move(name);
    s.basedOn = std::move(based);
    s.kind = kind;
    return s;
}

std::vector<std::string> ids(const std::vector<const Style*>& v) {
    std::vector<std::string> out;
    for (const Style* s : v) out.push_back(s->id);
    return out;
}

std::vector<std::string> names(const std::vector<const Style*>& v) {
    std::vector<std::string> out;
    for (const Style* s : v) out.push_back(s->name);
    return out;
}

// ---- lookups ----

TEST(StyleSheetFind, IdFirstThenNameIgnoringAsciiCase) {
    // The lookup tries ids exactly, then names with ASCII case folded. "heading1" fails both ways,
    // since the id has a capital H and the name has a space. "Heading 1 " fails because the
    // trailing space is not trimmed.
    const StyleSheet sh = StyleSheet::builtin();
    struct Case {
        const char* ref;
        const char* id;  // nullptr: nothing found
    };
    const Case cases[] = {
        {"Heading1", "Heading1"},
        {"heading 1", "Heading1"},
        {"TABLE GRID", "TableGrid"},
        {"Grid Table 4 \u2013 Blue", "GridTable4AccentBlue"},
        {"grid table 4 \u2013 blue", "GridTable4AccentBlue"},
        {"heading1", nullptr},  // ids compare exactly
        {"Heading 1 ", nullptr},
        {"", nullptr},
        {"Nonexistent", nullptr},
    };
    for (const auto& c : cases) {
        const Style* s = sh.find(c.ref);
        if (!c.id) {
            EXPECT_EQ(s, nullptr) << c.ref;
        } else {
            ASSERT_NE(s, nullptr) << c.ref;
            EXPECT_EQ(s->id, c.id) << c.ref;
        }
    }
}

// The whole list is searched for an id before names are considered. "Quote" would match the name
// of the first style once case is folded, yet the second style wins by id. "QUOTE" equals no id,
// so the name match gives the first style.
TEST(StyleSheetFind, IdMatchAnywhereBeatsEarlierNameMatch) {
    StyleSheet sh = StyleSheet::empty();
    sh.styles.push_back(plain("Other", "quote"));
    sh.styles.push_back(plain("Quote", "Citation"));
    ASSERT_NE(sh.find("Quote"), nullptr);
    EXPECT_EQ(sh.find("Quote")->id, "Quote");
    EXPECT_EQ(sh.find("QUOTE")->id, "Other");
}

TEST(StyleSheetFind, CaseFoldingCoversAsciiLettersOnly) {
    StyleSheet sh = StyleSheet::empty();
    sh.styles.push_back(plain("s1", "\xC3\x89tude"));  // "Étude"
    EXPECT_NE(sh.find("\xC3\x89TUDE"), nullptr);
    EXPECT_EQ(sh.find("\xC3\xA9tude"), nullptr);  // "étude": the accented letter differs in case
}

TEST(StyleSheetFind, FirstOfDuplicateIdsWins) {
    StyleSheet sh = StyleSheet::empty();
    sh.styles.push_back(plain("A", "first"));
    sh.styles.push_back(plain("A", "second"));
    EXPECT_EQ(sh.find("A")->name, "first");
    EXPECT_EQ(sh.get("A")->name, "first");
    // Comparing the addresses shows that both calls reach the same element; nobody else holds this
    // list, so asking for write access has no need to move it.
    EXPECT_EQ(sh.get_mut("A"), sh.get("A"));
    EXPECT_EQ(sh.get("a"), nullptr);
    EXPECT_EQ(sh.get("first"), nullptr);  // no name lookup
    EXPECT_EQ(sh.get_mut("first"), nullptr);
}

// ---- chain ----

TEST(StyleSheetChain, BaseFirstByIdOnly) {
    const StyleSheet sh = StyleSheet::builtin();
    // The chain follows basedOn and is returned with the root first, so that formatting can be
    // laid on in that order and the style asked for has the last word. "Heading 1" is a name, not
    // an id, and gives an empty chain.
    EXPECT_EQ(ids(sh.chain("TOCHeading")), (std::vector<std::string>{"Normal", "Heading1", "TOCHeading"}));
    EXPECT_EQ(ids(sh.chain("Normal")), (std::vector<std::string>{"Normal"}));
    EXPECT_TRUE(sh.chain("Heading 1").empty());
    EXPECT_TRUE(sh.chain("missing").empty());
}

// The walk ends when it meets a style it already holds or a base that is not in the sheet. From A
// it takes A and B, finds A again and stops, and the reversed result is B, A. A missing base costs
// nothing but itself: Orphan still gets a chain of one.
TEST(StyleSheetChain, StopsAtCyclesMissingBasesAndThirtyTwoStyles) {
    StyleSheet sh = StyleSheet::empty();
    sh.styles.push_back(plain("A", "", "B"));
    sh.styles.push_back(plain("B", "", "A"));
    sh.styles.push_back(plain("Self", "", "Self"));
    sh.styles.push_back(plain("Orphan", "", "Gone"));
    EXPECT_EQ(ids(sh.chain("A")), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(ids(sh.chain("B")), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ids(sh.chain("Self")), (std::vector<std::string>{"Self"}));
    EXPECT_EQ(ids(sh.chain("Orphan")), (std::vector<std::string>{"Orphan"}));

    // S0 <- S1 <- ... <- S40: the chain of S40 holds S40 and its 31 nearest ancestors.
    StyleSheet deep = StyleSheet::empty();
    for (int i = 0; i <= 40; ++i)
        deep.styles.push_back(
            plain("S" + std::to_string(i), "", i == 0 ? std::nullopt : std::optional("S" + std::to_string(i - 1))));
    // Since the walk starts at the style asked for, the limit cuts the far end: 40 - 31 = 9, so S0
    // to S8 are left out and S9 leads.
    const auto c = deep.chain("S40");
    ASSERT_EQ(c.size(), 32u);
    EXPECT_EQ(c.front()->id, "S9");
    EXPECT_EQ(c.back()->id, "S40");
}

// ---- new_id ----

TEST(StyleSheetNewId, LettersAndDigitsNumberedWhenTaken) {
    StyleSheet sh = StyleSheet::builtin();
    struct Case {
        const char* name;
        const char* id;
    };
    // An id is the name with everything but letters and digits dropped, or "Style" if nothing is
    // left, followed by a number if it is taken. "Heading 1" becomes "Heading1", which exists, so
    // 1 is appended and gives "Heading11". The literal with the malformed byte is split in two
    // because a "b" straight after \xFF would be read as another hex digit.
    const Case cases[] = {
        {"Heading 1", "Heading11"},
        {"My Fancy Style", "MyFancyStyle"},
        {"!!! ---", "Style"},
        {"", "Style"},
        {"Caf\xC3\xA9 \xD0\x96 x\xC2\xB2", "Caf\xC3\xA9\xD0\x96x\xC2\xB2"},  // letters of any script, superscript two
        {"a\xFF"
         "b",
         "ab"},  // malformed bytes go
        {"Normal", "Normal1"},
    };
    for (const auto& c : cases) EXPECT_EQ(sh.new_id(c.name), c.id) << c.name;
}

TEST(StyleSheetNewId, SkipsEveryTakenNumberedForm) {
    StyleSheet sh = StyleSheet::empty();
    // The number is the first free one: with Mine and Mine1 to Mine4 taken, 5 is next. The
    // fallback "Style" is numbered by the same rule.
    for (const char* id : {"Mine", "Mine1", "Mine2", "Mine3", "Mine4"}) sh.styles.push_back(plain(id));
    EXPECT_EQ(sh.new_id("Mine"), "Mine5");
    sh.styles.push_back(plain("Style"));
    EXPECT_EQ(sh.new_id("..."), "Style1");
}

TEST(StyleSheetNewId, StillFreshPastTheNumberedRange) {
    StyleSheet sh = StyleSheet::empty();
    sh.styles.push_back(plain("X"));
    // Every form from X1 to X9999 is taken. The test does not fix what comes after that, only that
    // the id is unused and still starts with the cleaned name.
    for (int i = 1; i <= 9999; ++i) sh.styles.push_back(plain("X" + std::to_string(i)));
    const std::string id = sh.new_id("X");
    EXPECT_EQ(sh.find(id), nullptr) << id;
    EXPECT_EQ(id.rfind("X", 0), 0u);
}

// ---- remove and upsert ----

TEST(StyleSheetRemove, DependantsInheritTheBaseAndLoseNextAndLinked) {
    // Normal has no base to pass on, so its dependants end up with none, and a next that named it
    // is cleared. TOCHeading is based on Heading1 and keeps that link.
    StyleSheet sh = StyleSheet::builtin();
    const auto removed = sh.remove("Normal");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->id, "Normal");
    EXPECT_EQ(sh.styles.size(), 53u);
    EXPECT_EQ(sh.find("Normal"), nullptr);
    // The style is looked up after the removal, since pointers into the list do not outlive a
    // change to it.
    const Style* h1 = sh.find("Heading1");
    EXPECT_FALSE(h1->basedOn);
    EXPECT_FALSE(h1->next);
    // The linked id names a style that the built-in sheet does not contain. Removal clears only
    // references to the removed id and does not tidy up others that lead nowhere.
    EXPECT_EQ(h1->linked, "Heading1Char");
    EXPECT_EQ(sh.find("TOCHeading")->basedOn, "Heading1");
    // The rest keep their order.
    EXPECT_EQ(sh.styles[0].id, "DefaultParagraphFont");
    EXPECT_EQ(sh.styles[1].id, "NoSpacing");
}

TEST(StyleSheetRemove, ChildTakesTheRemovedStylesBase) {
    StyleSheet sh = StyleSheet::builtin();
    // TOCHeading moves up to what Heading1 was based on, so its chain becomes one shorter instead
    // of breaking.
    ASSERT_TRUE(sh.remove("Heading1"));
    EXPECT_EQ(sh.find("TOCHeading")->basedOn, "Normal");
    EXPECT_EQ(ids(sh.chain("TOCHeading")), (std::vector<std::string>{"Normal", "TOCHeading"}));
}

// Once B is removed, A would take over B's base, which is A itself. That link is dropped, so A
// ends up with no base. C covers the other two references, next and linked, which are cleared and
// not redirected.
TEST(StyleSheetRemove, CycleDoesNotLeaveASelfReference) {
    StyleSheet sh = StyleSheet::empty();
    sh.styles.push_back(plain("A", "", "B"));
    sh.styles.push_back(plain("B", "", "A"));
    Style c = plain("C");
    c.next = "B";
    c.linked = "B";
    sh.styles.push_back(c);
    ASSERT_TRUE(sh.remove("B"));
    EXPECT_FALSE(sh.find("A")->basedOn);
    EXPECT_FALSE(sh.find("C")->next);
    EXPECT_FALSE(sh.find("C")->linked);
}

TEST(StyleSheetRemove, UnknownIdChangesNothing) {
    StyleSheet sh = StyleSheet::builtin();
    const StyleSheet before = sh;
    // "heading 1" would be found as a name, but removal goes by exact id.
    EXPECT_FALSE(sh.remove("heading 1"));
    EXPECT_FALSE(sh.remove("Missing"));
    EXPECT_EQ(sh, before);
}

TEST(StyleSheetUpsert, ReplacesInPlaceOrAppends) {
    StyleSheet sh = StyleSheet::builtin();
    // This is a copy, so setting bold on it leaves the sheet alone until upsert puts it back.
    Style q = *sh.find("Quote");
    q.chr.bold = true;
    // The place is kept as an index, which still means something if upsert gives the list new
    // storage, where a pointer would not.
    const auto pos = sh.find("Quote") - sh.styles.data();
    sh.upsert(q);
    EXPECT_EQ(sh.styles.size(), 54u);
    EXPECT_EQ(sh.styles[pos].id, "Quote");
    EXPECT_EQ(sh.styles[pos].chr.bold, true);
    sh.upsert(plain("Brand New"));
    EXPECT_EQ(sh.styles.size(), 55u);
    EXPECT_EQ(sh.styles.back().id, "Brand New");
}

// ---- copies ----

// Copies of a sheet hold one style list until one of them changes it; every way of changing
// a sheet leaves the other copies as they were.
TEST(StyleSheetCopies, ShareTheListUntilOneChanges) {
    const StyleSheet original = StyleSheet::builtin();
    struct Case {
        // Each change works on a copy of the sheet and has to leave it different from the
        // original, or the inequality check below fails.
        const char* what;
        void (*change)(StyleSheet&);
    };
    const Case cases[] = {
        {"get_mut", [](StyleSheet& sh) { sh.get_mut("Heading1")->chr.size = 99; }},
        {"upsert of a known id", [](StyleSheet& sh) { sh.upsert(plain("Normal", "Changed")); }},
        {"upsert of a new id", [](StyleSheet& sh) { sh.upsert(plain("Fresh")); }},
        {"remove", [](StyleSheet& sh) { ASSERT_TRUE(sh.remove("Heading1")); }},
        {"push_back", [](StyleSheet& sh) { sh.styles.push_back(plain("Pushed")); }},
        {"clear", [](StyleSheet& sh) { sh.styles.clear(); }},
        {"mut", [](StyleSheet& sh) { sh.styles.mut().front().hidden = true; }},
        {"add_default_gallery",
         [](StyleSheet& sh) {
             // The list is emptied first so that there are gallery styles to append. The result is
             // shorter than the full built-in list, so it surely differs.
             sh.styles.clear();
             sh.add_default_gallery();
         }},
    };
    for (const auto& c : cases) {
        // A second, untouched copy shows that a write detaches only the sheet being written to,
        // and that the other holders still agree with each other.
        const StyleSheet before = original;
        StyleSheet copy = original;
        EXPECT_TRUE(StyleList::same(copy.styles, original.styles)) << c.what;
        c.change(copy);
        EXPECT_FALSE(StyleList::same(copy.styles, original.styles)) << c.what;
        EXPECT_NE(copy, original) << c.what;
        EXPECT_EQ(original, StyleSheet::builtin()) << c.what;
        EXPECT_EQ(before, original) << c.what;
    }
}

TEST(StyleSheetCopies, LookingUpWithoutChangingKeepsTheListShared) {
    const StyleSheet original = StyleSheet::builtin();
    StyleSheet copy = original;
    // Failed calls matter here: asking for write access to an unknown id, or removing one, must
    // find out that there is nothing to do before the list is copied.
    EXPECT_EQ(copy.get_mut("NoSuchStyle"), nullptr);
    EXPECT_NE(copy.get("Heading1"), nullptr);
    EXPECT_FALSE(copy.remove("NoSuchStyle"));
    EXPECT_NE(copy.find("Heading1"), nullptr);
    EXPECT_FALSE(copy.chain("Heading2").empty());
    // The sheet is not const, yet looping over its styles for reading must not detach the list
    // either.
    for (const Style& s : copy.styles) EXPECT_FALSE(s.id.empty());
    EXPECT_TRUE(StyleList::same(copy.styles, original.styles));
    // Equal lists that are not the same one compare by content.
    StyleSheet rebuilt = StyleSheet::builtin();
    // Two separate calls build two lists, so this pair is equal without sharing and tests the
    // comparison of contents.
    EXPECT_FALSE(StyleList::same(rebuilt.styles, original.styles));
    EXPECT_EQ(rebuilt.styles, original.styles);
}

// A style's table parts live in their own allocation: a copied style has its own parts.
TEST(StyleCopies, TableStylePartsAreCopiedWithTheStyle) {
    const StyleSheet sh = StyleSheet::builtin();
    const Style* grid = sh.find("GridTable4AccentBlue");
    ASSERT_TRUE(grid && grid->table);
    // Copying the style must also copy the parts behind its table member; if both styles pointed
    // at one allocation, the new header fill below would show up in the sheet as well.
    Style copy = *grid;
    ASSERT_TRUE(copy.table);
    EXPECT_NE(copy.table.get(), grid->table.get());
    EXPECT_EQ(copy, *grid);
    copy.table->headerFill = props::Rgb{1, 2, 3};
    EXPECT_NE(copy, *grid);
    EXPECT_NE(grid->table->headerFill, (props::Rgb{1, 2, 3}));
    // Absent parts are different from the parts that were there, so the styles stay unequal. With
    // nothing held, value_or gives the fallback, here a blank set of parts.
    copy.table.reset();
    EXPECT_NE(copy, *grid);
    EXPECT_EQ(copy.table.value_or(TableStyleParts{}), TableStyleParts{});
    EXPECT_EQ(grid->table.value_or(TableStyleParts{}), *grid->table);
    // Plain styles hold no parts, and two plain styles compare equal.
    EXPECT_FALSE(sh.find("Normal")->table);
    EXPECT_EQ(plain("A"), plain("A"));
}

// ---- formatting left for later ----

// Formatting read on demand: style `index` gets `index + 1` points of space before and a fill,
// and every read is counted.
class CountedFormatting final : public LaterFormatting {
public:
    // The same count goes to the base class and to the counters, one for each style that waits.
    // The vector gets its size here because atomics can be neither copied nor moved, which rules
    // out growing it later.
    explicit CountedFormatting(std::size_t count) : LaterFormatting(count), reads(count) {}
    // Mutable because read is const, and atomic because the threaded test may enter read from
    // several threads.
    mutable std::vector<std::atomic<int>> reads;

protected:
    // The values depend on the index, so a test can tell which formatting a style received: index
    // 2 gives 3 points before and a fill of {2, 0, 0}. An index at or beyond the count would run
    // past the counters.
    void read(Style& style, std::uint32_t index) const override {
        reads[index].fetch_add(1);
        style.para.spaceBefore = static_cast<float>(index + 1);
        TableStyleParts parts;
        parts.fill = props::Rgb{static_cast<std::uint8_t>(index), 0, 0};
        style.table = parts;
    }
};

// A paragraph style and three table styles whose formatting waits ("T2" is based on "T1").
struct LaterSheet {
    // The fixture keeps its own pointer to the source, next to those held by the styles, so that
    // the counters can still be read after the sheet has changed.
    std::shared_ptr<CountedFormatting> later = std::make_shared<CountedFormatting>(3);
    StyleSheet sheet;

    LaterSheet() {
        std::vector<Style> list{plain("P")};
        // Quick puts P in the gallery. It has no formatting waiting, so handing it out counts no
        // read.
        list[0].quick = true;
        for (std::uint32_t i = 0; i < 3; ++i) {
            Style t = plain("T" + std::to_string(i), "", i == 2 ? std::optional<std::string>("T1") : std::nullopt,
                            StyleKind::table);
            // Index i belongs to style "T" + i, which sits at position i + 1 in the list because P
            // comes first. T1 is therefore styles[2] with read index 1.
            t.later = {later, i};
            list.push_back(std::move(t));
        }
        sheet.styles = StyleList(std::move(list));
    }
    std::vector<int> reads() const {
        std::vector<int> out;
        for (const auto& r : later->reads) out.push_back(r.load());
        return out;
    }
};

// A style's formatting is read when the style is given out, and only then: looking styles up
// by id or name reads the one found, a chain the styles in it, the gallery none; the whole list
// (iterating it, comparing, changing it) reads every one first.
TEST(StyleSheetLater, FormattingIsReadWhenTheStyleIsGivenOut) {
    LaterSheet s;
    // The headers show the styles as they stand, with id and name but without the formatting that
    // waits. The gallery and new_id need no more than that, so the counters are still zero after
    // them.
    ASSERT_EQ(s.sheet.styles.headers()[1].id, "T0");
    EXPECT_FALSE(s.sheet.styles.headers()[1].table);
    EXPECT_EQ(ids(s.sheet.gallery()), (std::vector<std::string>{"P"}));
    EXPECT_EQ(s.sheet.get("P")->id, "P");
    EXPECT_EQ(s.sheet.new_id("T1"), "T11");
    EXPECT_EQ(s.reads(), (std::vector<int>{0, 0, 0}));

    // No id equals "t1", since ids are compared exactly; the match comes from the name "T1", which
    // was filled in from the id.
    const Style* t1 = s.sheet.find("t1");  // by name
    ASSERT_TRUE(t1 && t1->table);
    EXPECT_EQ(t1->para.spaceBefore, 2.0f);
    EXPECT_EQ(s.reads(), (std::vector<int>{0, 1, 0}));
    // Merging T2 needs T1 as well, but T1 was read just above and its counter stays at 1. T2 lies
    // on top, so its 3 points win over the 2 from T1.
    const auto merged = s.sheet.table_style("T2");
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->para.spaceBefore, 3.0f);
    EXPECT_EQ(merged->parts.fill, (props::Rgb{2, 0, 0}));
    EXPECT_EQ(s.reads(), (std::vector<int>{0, 1, 1}));
    // Asked again, nothing is read again.
    EXPECT_EQ(s.sheet.get("T2")->para.spaceBefore, 3.0f);
    // Going by position hands out a single style, unlike looping over the list.
    EXPECT_EQ(s.sheet.styles[2].para.spaceBefore, 2.0f);
    EXPECT_EQ(s.reads(), (std::vector<int>{0, 1, 1}));

    std::vector<float> before;
    // Only T0 was still waiting, and the loop reads it. P sets no space before, so value_or
    // supplies its 0.
    for (const Style& st : s.sheet.styles) before.push_back(st.para.spaceBefore.value_or(0));
    EXPECT_EQ(before, (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(s.reads(), (std::vector<int>{1, 1, 1}));
}

// Copies of a sheet share its styles, read or not: a copy that changes its list reads every
// style first, so that neither it nor the sheet it came from goes without; and sheets compare by
// what their styles hold once read.
TEST(StyleSheetLater, CopiesAndComparisonsSeeTheFormatting) {
    LaterSheet s;
    StyleSheet copy = s.sheet;
    // P itself has nothing to read, but write access detaches the whole list, and that requires
    // all of it to be read. The counters at 1 show that both sheets use the result of one reading.
    copy.get_mut("P")->hidden = true;
    EXPECT_EQ(s.reads(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(copy.get("T0")->para.spaceBefore, 1.0f);
    EXPECT_EQ(s.sheet.get("T0")->para.spaceBefore, 1.0f);

    LaterSheet a, b;
    EXPECT_EQ(a.sheet, b.sheet);
    EXPECT_EQ(a.reads(), (std::vector<int>{1, 1, 1}));
    LaterSheet c;
    // This sheet is given styles that have already been read, one after another, as a counterpart
    // to sheets whose formatting still waits.
    StyleSheet eager = c.sheet;
    for (const char* id : {"T0", "T1", "T2"}) eager.upsert(*c.sheet.get(id));
    // A fresh fixture is needed for each comparison, because comparing reads the formatting and
    // the sheet would no longer be waiting the next time.
    LaterSheet d;
    EXPECT_EQ(d.sheet, eager);
    // Only one fill differs here; ids, names and kinds are all the same. A comparison of the
    // headers alone would wrongly find the sheets equal.
    eager.get_mut("T1")->table->fill = props::Rgb{9, 9, 9};
    LaterSheet e;
    EXPECT_NE(e.sheet, eager);
}

// Threads asking for one style at once read its formatting once, and each sees all of it.
TEST(StyleSheetLater, ThreadsAskingAtOnceReadOnce) {
    // Whether the threads really collide is up to the scheduler, so the test is repeated with a
    // fresh sheet each time.
    for (int round = 0; round < 20; ++round) {
        LaterSheet s;
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 6; ++i)
            threads.emplace_back([&, i] {
                // Odd threads go by id and even ones by position, and both ways lead to T1, so the
                // two paths must share one guard. Each thread checks the table and the spacing,
                // which would catch a style handed out half filled.
                const Style* st = i % 2 ? s.sheet.get("T1") : &s.sheet.styles[2];
                if (!st->table || st->para.spaceBefore != 2.0f) wrong.fetch_add(1);
            });
        // All threads must be joined before the counters are checked, and before the sheet they
        // refer to goes away at the end of the round.
        for (auto& t : threads) t.join();
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_EQ(s.reads(), (std::vector<int>{0, 1, 0}));
    }
}

// ---- gallery ----

TEST(StyleSheetGallery, BuiltinGalleryOrder) {
    // Priority decides first and the name breaks ties. Heading 1 has 10 and Heading 2 has 11;
    // Title comes between them because it shares 10 and its name sorts after "Heading 1". Headings
    // 4 to 9 are missing because they are not marked quick.
    const StyleSheet sh = StyleSheet::builtin();
    EXPECT_EQ(
        names(sh.gallery()),
        (std::vector<std::string>{"Normal", "No Spacing", "Heading 1", "Title", "Heading 2", "Subtitle", "Heading 3",
                                  "Subtle Emphasis", "Emphasis", "Intense Emphasis", "Strong", "Quote", "Intense Quote",
                                  "Subtle Reference", "Intense Reference", "Book Title", "List Paragraph"}));
}

TEST(StyleSheetGallery, SkipsTableAndHiddenStylesAndSortsAbsentPriorityAs99) {
    StyleSheet sh = StyleSheet::empty();
    auto add = [&](std::string id, std::optional<std::uint32_t> prio, StyleKind kind = StyleKind::paragraph,
                   bool hidden = false) {
        Style s = plain(id, id, std::nullopt, kind);
        s.priority = prio;
        s.quick = true;
        s.hidden = hidden;
        sh.styles.push_back(s);
    };
    // Styles are added out of order on purpose. The character style c leads with 5, Y trails with
    // 100, and a, which has no priority, falls among those with 99. T, H and N have the lowest
    // numbers but are left out as a table style, a hidden style and one not marked quick.
    add("b", 99);
    add("T", 1, StyleKind::table);
    add("H", 1, StyleKind::paragraph, true);
    add("a", std::nullopt);
    add("Z", 99);
    add("Y", 100);
    add("c", 5, StyleKind::character);
    add("ab", 99);
    add("\xC3\x84rger", 99);  // a non-ASCII first byte sorts after every ASCII letter
    Style notQuick = plain("N");
    notQuick.priority = 0;
    sh.styles.push_back(notQuick);
    // Bytewise names: upper case before lower case, a prefix first.
    EXPECT_EQ(names(sh.gallery()), (std::vector<std::string>{"c", "Z", "a", "ab", "b", "\xC3\x84rger", "Y"}));
}

// ---- built-in set ----

TEST(BuiltinStyles, FiftyFourStylesInOrder) {
    const StyleSheet sh = StyleSheet::builtin();
    // The order is fixed as well as the set, since other tests rely on positions and on styles
    // being appended in this sequence.
    const std::vector<std::string> expected = {"Normal",
                                               "DefaultParagraphFont",
                                               "NoSpacing",
                                               "Heading1",
                                               "Heading2",
                                               "Heading3",
                                               "Heading4",
                                               "Heading5",
                                               "Heading6",
                                               "Heading7",
                                               "Heading8",
                                               "Heading9",
                                               "Title",
                                               "Subtitle",
                                               "SubtleEmphasis",
                                               "Emphasis",
                                               "IntenseEmphasis",
                                               "Strong",
                                               "Quote",
                                               "IntenseQuote",
                                               "SubtleReference",
                                               "IntenseReference",
                                               "BookTitle",
                                               "ListParagraph",
                                               "Hyperlink",
                                               "Caption",
                                               "Header",
                                               "Footer",
                                               "FootnoteText",
                                               "FootnoteReference",
                                               "EndnoteText",
                                               "EndnoteReference",
                                               "TOCHeading",
                                               "TOC1",
                                               "TOC2",
                                               "TOC3",
                                               "TOC4",
                                               "TOC5",
                                               "TOC6",
                                               "TOC7",
                                               "TOC8",
                                               "TOC9",
                                               "TableGrid",
                                               "TableNormal",
                                               "PlainTable1",
                                               "GridTable1Light",
                                               "GridTable4AccentBlue",
                                               "ListTable3AccentBlue",
                                               "GridTable4AccentOrange",
                                               "ListTable3AccentOrange",
                                               "GridTable4AccentGreen",
                                               "ListTable3AccentGreen",
                                               "GridTable4AccentPurple",
                                               "ListTable3AccentPurple"};
    std::vector<std::string> got;
    for (const auto& s : sh.styles) got.push_back(s.id);
    EXPECT_EQ(got, expected);
    for (const auto& s : sh.styles) {
        EXPECT_TRUE(s.builtin) << s.id;
        EXPECT_FALSE(s.locked || s.default_) << s.id;
        EXPECT_EQ(s.hidden, s.id == "DefaultParagraphFont" || s.id == "TableNormal") << s.id;
        // Linked must be set for the nine headings and for nothing else. TOCHeading does not start
        // with "Heading", so it counts among those without a link.
        EXPECT_EQ(s.linked.has_value(), s.id.starts_with("Heading")) << s.id;
        // TableNormal is the one table style without parts; the styles of other kinds have none
        // either.
        EXPECT_EQ(s.table.has_value(), s.kind == StyleKind::table && s.id != "TableNormal") << s.id;
    }
}

TEST(BuiltinStyles, DocumentDefaults) {
    const StyleSheet sh = StyleSheet::builtin();
    // The expected records are compared whole, so a default that sets one field more than those
    // listed here also fails.
    props::CharProps chr;
    chr.font = "Aptos";
    chr.size = 12;
    chr.kern = 1;
    chr.lang = "en-US";
    EXPECT_EQ(sh.defaultChr, chr);
    props::ParaProps para;
    para.spaceBefore = 0;
    para.spaceAfter = 8;
    para.lineSpacing = props::LineSpacing{props::LineSpacing::Rule::multiple, 1.15f};
    para.widowControl = true;
    EXPECT_EQ(sh.defaultPara, para);
    EXPECT_TRUE(sh.defaultParaPresent);
    EXPECT_FALSE(sh.latentStyles);
}

TEST(BuiltinStyles, HeadingFamily) {
    const StyleSheet sh = StyleSheet::builtin();
    struct Case {
        int n;
        float before, after;
        const char* font;
        float size;
        bool italic;
        props::Rgb color;
        bool quick;
    };
    const props::Rgb blue{15, 71, 97}, g89{89, 89, 89}, g39{39, 39, 39};
    // Headings 5 and 8 are not covered by these rows.
    const Case cases[] = {
        {1, 18, 4, "Aptos Display", 20, false, blue, true}, {2, 8, 4, "Aptos Display", 16, false, blue, true},
        {3, 8, 4, "Aptos", 14, false, blue, true},          {4, 4, 2, "Aptos", 12, true, blue, false},
        {6, 2, 0, "Aptos", 12, true, g89, false},           {7, 2, 0, "Aptos", 12, false, g89, false},
        {9, 0, 0, "Aptos", 12, false, g39, false},
    };
    for (const auto& c : cases) {
        const std::string n = std::to_string(c.n);
        const Style* s = sh.find("Heading" + n);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name, "Heading " + n);
        EXPECT_EQ(s->basedOn, "Normal");
        EXPECT_EQ(s->next, "Normal");
        EXPECT_EQ(s->linked, "Heading" + n + "Char");
        // Heading n has priority 9 + n and outline level n - 1, so Heading 1 has 10 and 0.
        EXPECT_EQ(s->priority, 9u + c.n);
        EXPECT_EQ(s->quick, c.quick);
        EXPECT_EQ(s->para.outlineLevel, c.n - 1);
        EXPECT_EQ(s->para.keepNext, true);
        EXPECT_EQ(s->para.keepLines, true);
        EXPECT_EQ(s->para.spaceBefore, c.before);  // zeros are set values, not absent
        EXPECT_EQ(s->para.spaceAfter, c.after);
        EXPECT_EQ(s->chr.font, c.font);
        EXPECT_EQ(s->chr.size, c.size);
        // An upright heading must leave italic unset. An explicit false would be a setting of its
        // own and would override an italic inherited from the base.
        EXPECT_EQ(s->chr.italic, c.italic ? std::optional(true) : std::nullopt);
        EXPECT_EQ(s->chr.color, props::TextColor::of(c.color));
    }
}

TEST(BuiltinStyles, ContentsLevelsAndSelectedRows) {
    const StyleSheet sh = StyleSheet::builtin();
    for (int n = 1; n <= 9; ++n) {
        const Style* s = sh.find("TOC" + std::to_string(n));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name, "TOC " + std::to_string(n));
        // Each level adds 12 points, up to 96 for level 9.
        EXPECT_EQ(s->para.indentLeft, std::optional<float>((n - 1) * 12.0f));  // level 1 sets 0 explicitly
        EXPECT_EQ(s->para.spaceAfter, 5.0f);
        EXPECT_EQ(s->priority, 39u);
    }
    const Style* iq = sh.find("IntenseQuote");
    ASSERT_TRUE(iq->para.borders);
    const props::Border rule{props::BorderStyle::single, 0.5f, props::Rgb{15, 71, 97}, 10};
    EXPECT_EQ(iq->para.borders->top, rule);
    EXPECT_EQ(iq->para.borders->bottom, rule);
    // The paragraph has a rule above and one below, with nothing at the left side or between
    // paragraphs.
    EXPECT_FALSE(iq->para.borders->left || iq->para.borders->between);
    EXPECT_EQ(iq->para.indentLeft, 43.2f);
    const Style* header = sh.find("Footer");
    ASSERT_TRUE(header->para.tabs);
    // The stops match the default page: 468 is the width between its margins and 234 is the middle
    // of it.
    EXPECT_EQ(*header->para.tabs, (std::vector<props::TabStop>{{234, props::TabAlign::center, props::TabLeader::none},
                                                               {468, props::TabAlign::right, props::TabLeader::none}}));
    EXPECT_EQ(sh.find("FootnoteReference")->chr.vert_align, props::VertAlign::superscript);
    EXPECT_EQ(sh.find("Hyperlink")->chr.underline, props::Underline::single);
    EXPECT_EQ(sh.find("Title")->chr.spacing, -0.5f);
    EXPECT_EQ(sh.find("TOCHeading")->para.outlineLevel, 9);
    EXPECT_FALSE(sh.find("TableNormal")->priority);
}

TEST(BuiltinStyles, TableStyleParts) {
    const StyleSheet sh = StyleSheet::builtin();
    const props::Rgb white{255, 255, 255};
    const Style* grid = sh.find("TableGrid");
    ASSERT_TRUE(grid->table && grid->table->borders);
    EXPECT_EQ(grid->table->borders->inside_v, (props::Border{props::BorderStyle::single, 0.5f, std::nullopt, 0}));

    // This lookup goes by display name, whose dash is U+2013 and not a hyphen; the purple style
    // below is looked up by id.
    const Style* green = sh.find("Grid Table 4 \u2013 Green");
    ASSERT_TRUE(green && green->table);
    const props::Border light{props::BorderStyle::single, 0.5f, props::Rgb{193, 240, 200}, 0};
    // The grid style draws its lines between rows in the same light colour that it uses for the
    // bands.
    EXPECT_EQ(green->table->borders->between, light);
    EXPECT_EQ(green->table->headerFill, (props::Rgb{25, 107, 36}));
    EXPECT_EQ(green->table->headerChr->color, props::TextColor::of(white));
    EXPECT_EQ(green->table->headerChr->bold, true);
    EXPECT_EQ(green->table->bandFill, (props::Rgb{193, 240, 200}));
    EXPECT_EQ(green->table->firstColChr->bold, true);

    const Style* purple = sh.find("ListTable3AccentPurple");
    ASSERT_TRUE(purple && purple->table);
    const props::Border dark{props::BorderStyle::single, 0.5f, props::Rgb{113, 46, 141}, 0};
    EXPECT_EQ(purple->table->borders->top, dark);
    // The list style differs from the grid style in having no lines inside the table and no band
    // fill. It has a rule above the total row in the colour of its outer border.
    EXPECT_FALSE(purple->table->borders->between || purple->table->borders->inside_v);
    EXPECT_EQ(purple->table->totalBorderTop, dark);
    EXPECT_FALSE(purple->table->bandFill);
    EXPECT_EQ(purple->name, "List Table 3 \u2013 Purple");
}

TEST(BuiltinStyles, EachCallIsIndependent) {
    StyleSheet a = StyleSheet::builtin();
    const StyleSheet b = StyleSheet::builtin();
    EXPECT_EQ(a, b);
    a.get_mut("Normal")->chr.bold = true;
    EXPECT_NE(a, b);
    // The last check asks for another new sheet after the change, so that any state kept between
    // calls would show up.
    EXPECT_FALSE(StyleSheet::builtin().find("Normal")->chr.bold);
}

// ---- add_default_gallery ----

std::vector<std::string> style_ids(const StyleSheet& sh) {
    std::vector<std::string> out;
    for (const auto& s : sh.styles) out.push_back(s.id);
    return out;
}

TEST(AddDefaultGallery, PromotesTheFilesCopyAndAppendsTheMissingGalleryStyles) {
    StyleSheet sh = StyleSheet::empty();
    // This stands for a style loaded from a file: marked built-in, but neither quick nor given a
    // priority. It is promoted where it stands and takes priority 0 from the built-in set.
    Style normal = plain("Normal");
    normal.builtin = true;
    sh.styles.push_back(normal);
    sh.add_default_gallery();
    // Missing styles are appended in the order of the built-in set, not of the gallery, so the
    // three headings come before Title. One style was there and sixteen are added, which gives 17.
    EXPECT_EQ(style_ids(sh), (std::vector<std::string>{
                                 "Normal", "NoSpacing", "Heading1", "Heading2", "Heading3", "Title", "Subtitle",
                                 "SubtleEmphasis", "Emphasis", "IntenseEmphasis", "Strong", "Quote", "IntenseQuote",
                                 "SubtleReference", "IntenseReference", "BookTitle", "ListParagraph"}));
    EXPECT_TRUE(sh.styles[0].quick);
    EXPECT_EQ(sh.styles[0].priority, 0u);
    // Appended styles are complete copies.
    EXPECT_EQ(sh.styles[2], *StyleSheet::builtin().find("Heading1"));
    EXPECT_EQ(sh.gallery().size(), 17u);
}

TEST(AddDefaultGallery, MatchesByNameAndRespectsKindBuiltinFlagAndPriority) {
    StyleSheet sh = StyleSheet::empty();
    // The id is foreign, but the name equals "Heading 1" once case is folded. The style is
    // therefore taken as the file's own Heading 1 and receives quick and priority 10.
    Style h = plain("Kop1", "HEADING 1");
    h.builtin = true;
    Style nospacing = plain("NoSpacing");  // not marked built-in
    // The id and name fit Subtitle but the kind does not, so the style is left unpromoted. It
    // still occupies the id, and the count at the end shows that no second Subtitle is appended.
    Style subtitle = plain("Subtitle", "Subtitle", std::nullopt, StyleKind::character);
    subtitle.builtin = true;
    Style quote = plain("Quote");
    quote.builtin = true;
    // A priority the file has set is kept; the built-in one only fills a gap.
    quote.priority = 7;
    for (const auto& s : {h, nospacing, subtitle, quote}) sh.styles.push_back(s);
    sh.add_default_gallery();

    const Style* kop = sh.get_mut("Kop1");
    EXPECT_TRUE(kop->quick);
    EXPECT_EQ(kop->priority, 10u);
    EXPECT_EQ(sh.find("Heading1"), nullptr);  // no second Heading 1
    EXPECT_FALSE(sh.get_mut("NoSpacing")->quick);
    EXPECT_EQ(sh.get_mut("Subtitle")->kind, StyleKind::character);
    EXPECT_FALSE(sh.get_mut("Subtitle")->quick);
    EXPECT_TRUE(sh.get_mut("Quote")->quick);
    EXPECT_EQ(sh.get_mut("Quote")->priority, 7u);
    int subtitles = 0;
    for (const auto& s : sh.styles) subtitles += s.id == "Subtitle";
    EXPECT_EQ(subtitles, 1);
}

TEST(AddDefaultGallery, StyleWhoseIdIsTheDisplayNameBlocksTheAppend) {
    StyleSheet sh = StyleSheet::empty();
    // This style has another name, yet its id equals the display name "Book Title". Looking up
    // that name would give this style, so the built-in one is not added: 1 + 16 = 17.
    sh.styles.push_back(plain("Book Title", "Something else"));
    sh.add_default_gallery();
    EXPECT_EQ(sh.find("BookTitle"), nullptr);
    EXPECT_EQ(sh.styles.size(), 17u);  // the sixteen others were appended
}

// ---- table styles ----

props::Border line(float width) { return props::Border{props::BorderStyle::single, width, std::nullopt, 0}; }

TEST(TableStyle, ChainMergesPartsSideBySide) {
    StyleSheet sh = StyleSheet::empty();
    Style base = plain("Base", "Base", std::nullopt, StyleKind::table);
    base.table.emplace();
    base.table->headerBorders.emplace();
    base.table->headerBorders->top = line(1);
    // Base sets both edges and Derived only the bottom one, so the merged borders show whether
    // they are joined edge by edge or replaced as a whole.
    base.table->headerBorders->bottom = line(1);
    base.table->headerFill = props::Rgb{1, 2, 3};
    base.table->bandSize = 1;
    base.table->headerChr.mut().font = "Base Font";
    base.table->headerChr.mut().italic = true;
    base.para.spaceAfter = 3;
    base.chr.size = 9;
    Style derived = plain("Derived", "Derived Look", "Base", StyleKind::table);
    derived.table.emplace();
    derived.table->headerBorders.emplace();
    derived.table->headerBorders->bottom = line(2);
    derived.table->bandSize = 2;
    derived.table->headerChr.mut().bold = true;
    // An explicit false must win over the true from Base. If the merge took false for "not set",
    // the header would stay italic.
    derived.table->headerChr.mut().italic = false;
    derived.chr.size = 10;
    // These references name another style. The merged result stands for the finished look and must
    // not carry them along, which the last two checks confirm.
    derived.chr.style = "Ignored";
    derived.para.style = "Ignored";
    sh.styles = {base, derived};

    // Formatting is laid on from Base to Derived. Band size 2 replaces 1 and text size 10 replaces
    // 9, while the header fill, the header font and the 3 points after come through from Base
    // because Derived does not set them.
    const auto t = sh.table_style("Derived");
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->parts.headerBorders);
    EXPECT_EQ(t->parts.headerBorders->top, line(1));
    EXPECT_EQ(t->parts.headerBorders->bottom, line(2));
    EXPECT_EQ(t->parts.headerFill, (props::Rgb{1, 2, 3}));
    EXPECT_EQ(t->parts.bandSize, 2u);
    EXPECT_EQ(t->parts.headerChr->font, "Base Font");
    EXPECT_EQ(t->parts.headerChr->bold, true);
    EXPECT_EQ(t->parts.headerChr->italic, false);
    EXPECT_EQ(t->para.spaceAfter, 3.0f);
    EXPECT_EQ(t->chr.size, 10.0f);
    EXPECT_FALSE(t->para.style);
    EXPECT_FALSE(t->chr.style);
}

// The chain of T runs through the paragraph style P, but P adds nothing to the merged table style:
// its 44 points and bold must not turn up.
TEST(TableStyle, OnlyTableStylesOfTheChainCount) {
    StyleSheet sh = StyleSheet::empty();
    Style para = plain("P");
    para.para.spaceAfter = 44;
    para.chr.bold = true;
    Style tbl = plain("T", "Table Look", "P", StyleKind::table);
    tbl.chr.italic = true;
    sh.styles = {para, tbl};
    const auto t = sh.table_style("T");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->para.spaceAfter);
    EXPECT_FALSE(t->chr.bold);
    EXPECT_EQ(t->chr.italic, true);
    EXPECT_EQ(t->parts, TableStyleParts{});  // no conditional parts anywhere

    // Each of these fails for its own reason: P is a paragraph style, Missing does not exist,
    // "Table Look" is a name, and "t" differs from the id in case.
    for (const char* id : {"P", "Missing", "Table Look", "t"}) EXPECT_FALSE(sh.table_style(id)) << id;
}

TEST(TableStyle, BuiltinAccentStyleOverTableNormal) {
    const StyleSheet sh = StyleSheet::builtin();
    const auto t = sh.table_style("GridTable4AccentOrange");
    ASSERT_TRUE(t);
    // The merged parts equal the style's own, so nothing else in its chain contributes any. The
    // explicit 0 after paragraphs matters because the document default is 8.
    EXPECT_EQ(t->parts, *sh.find("GridTable4AccentOrange")->table);
    EXPECT_EQ(t->para.spaceAfter, 0.0f);
    EXPECT_FALSE(sh.table_style("Normal"));
}

TEST(TableStyleParts, OverlayBordersWholeWhenLowerAbsentAndColoursReplaced) {
    TableStyleParts lower;
    lower.fill = props::Rgb{1, 1, 1};
    lower.cellMargins = std::array<float, 4>{1, 2, 3, 4};
    lower.totalBorderTop = line(1);
    TableStyleParts upper;
    upper.colBandBorders.emplace();
    upper.colBandBorders->left = line(3);
    upper.cellMargins = std::array<float, 4>{5, 6, 7, 8};
    upper.colBandChr.mut().caps = true;
    // The call changes lower in place. What upper leaves unset stays, as with the fill and the
    // total border, while the four margins are replaced as a unit. Lower has no column band
    // borders, so it takes the whole set from upper.
    lower.overlay(upper);
    EXPECT_EQ(lower.fill, (props::Rgb{1, 1, 1}));
    EXPECT_EQ(lower.cellMargins, (std::array<float, 4>{5, 6, 7, 8}));
    EXPECT_EQ(lower.totalBorderTop, line(1));
    ASSERT_TRUE(lower.colBandBorders);
    EXPECT_EQ(lower.colBandBorders->left, line(3));
    EXPECT_EQ(lower.colBandChr->caps, true);
}

}  // namespace
}  // namespace quirewell::doc::styles
