// One story walked on its own: a single 8-bit piece of text with no formatting bins, and the
// note references, bookmarks, floating drawings and section ends the driver lends the walk.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/model/paragraph.hpp"
#include "docbin/media.hpp"
#include "docbin/walk.hpp"

namespace {

using namespace quirewell;
using namespace quirewell::docbin;
namespace obj = quirewell::doc::para::obj;
using namespace std::string_literals;

// The text of the main stream, one piece over all of it, and what the walk is lent.
struct Story {
    std::vector<std::uint8_t> bytes;
    Source main;
    PieceTable pieces;
    Bins none;
    std::vector<std::string> fonts;
    std::vector<RawStyle> raw;
    doc::styles::StyleSheet styles;
    std::uint64_t budget = 1000;
    StoryContext ctx;
    Pictures pictures;

    explicit Story(const std::string& text) : bytes(text.begin(), text.end()), main(ByteView(bytes)) {
        pieces.cps = {0, std::uint32_t(text.size())};
        pieces.pcds = {Pcd{0, 0, true}};
        ctx.zuva_document = &main;
        ctx.pieces = &pieces;
        ctx.char_bins = &none;
        ctx.para_bins = &none;
        ctx.fonts = &fonts;
        ctx.raw_styles = &raw;
        ctx.styles = &styles;
        ctx.char_budget = &budget;
    }
    std::vector<ParaOut> walk(std::uint32_t from, std::uint32_t to) { return docbin::walk(ctx, from, to, pictures); }
};

// Each paragraph as its text (objects as "<kind>"), its end and whether a cell mark ended it.
std::string shown(const std::vector<ParaOut>& paras) {
    std::string out;
    for (const auto& p : paras) {
        std::size_t k = 0;
        out += '[';
        for (std::size_t i = 0; i < p.para.text.size(); ++i) {
            if (p.para.text.compare(i, 3, "\uFFFC") == 0) {
                const auto& o = p.para.objects.at(k++);
                out += o.is<obj::NoteRef>()         ? "<note>"
                       : o.is<obj::BookmarkStart>() ? "<start " + o.as<obj::BookmarkStart>()->name + ">"
                       : o.is<obj::BookmarkEnd>()   ? "<end " + o.as<obj::BookmarkEnd>()->name + ">"
                                                    : "<object>";
                i += 2;
            } else {
                out += p.para.text[i];
            }
        }
        out += "] " + std::to_string(p.end) + (p.row.cell_end ? " cell" : "") + "; ";
    }
    return out;
}

TEST(StoryWalk, ParagraphsEndAtTheirMarksAndTheStorysEnd) {
    struct Case {
        const char* what;
        std::string text;
        std::uint32_t from, to;
        std::vector<std::uint32_t> section_ends;
        std::string want;
    } cases[] = {
        {"empty range", "ab\r", 2, 2, {}, ""},
        {"range past the pieces", "ab\r", 3, 9, {}, ""},
        {"text after the last mark", "ab\rcd", 0, 5, {}, "[ab] 3; [cd] 5; "},
        {"no paragraph after a final mark", "ab\r", 0, 3, {}, "[ab] 3; "},
        {"story end past the pieces", "ab\rcd", 0, 90, {}, "[ab] 3; [cd] 5; "},
        {"cell mark",
         "a\x07"
         "b\r",
         0,
         4,
         {},
         "[a] 2 cell; [b] 4; "},
        {"page break at a section end",
         "ab\x0C"
         "cd\r",
         0,
         6,
         {3},
         "[ab] 3; [cd] 6; "},
        {"page break elsewhere",
         "ab\x0C"
         "cd\r",
         0,
         6,
         {6},
         "[ab\fcd] 6; "},
        {"characters replaced and dropped",
         "a\x0B"
         "b\x1E"
         "c\x1F"
         "d\x05\x03\x04\x09"
         "e\x0E"
         "f\x00\x0A\r"s,
         0,
         17,
         {},
         "[a\nb\u2011c\u00ADd\te\x0E"
         "f] 17; "},
    };
    for (const Case& c : cases) {
        Story s(c.text);
        s.ctx.section_ends = c.section_ends;
        EXPECT_EQ(shown(s.walk(c.from, c.to)), c.want) << c.what;
    }
}

TEST(StoryWalk, NoteReferencesBookmarksAndFloatingDrawings) {
    // Note references at CPs 1 and 4; the number character at CP 3 refers to no note.
    Story notes(
        "a\x02"
        "b\x02\x02\r");
    notes.ctx.note_refs = {{1, doc::para::NoteKind::footnote, 7}, {4, doc::para::NoteKind::endnote, 9}};
    auto paras = notes.walk(0, 6);
    EXPECT_EQ(shown(paras), "[a<note>b<note>] 6; ");
    ASSERT_EQ(paras.at(0).para.objects.size(), 2u);
    EXPECT_EQ(paras[0].para.objects[0].as<obj::NoteRef>()->id, 7u);
    EXPECT_EQ(paras[0].para.objects[1].as<obj::NoteRef>()->id, 9u);
    EXPECT_EQ(paras[0].para.objects[1].as<obj::NoteRef>()->kind, doc::para::NoteKind::endnote);

    // Two drawings anchored at one CP both stand there, in list order; one at a CP without an
    // anchor character never appears.
    Story drawings(
        "a\x08"
        "b\r");
    obj::Shape first, second;
    first.w = 1;
    second.w = 2;
    drawings.ctx.floats = {
        {1, doc::para::InlineObject(first)}, {1, doc::para::InlineObject(second)}, {2, doc::para::InlineObject(first)}};
    paras = drawings.walk(0, 4);
    EXPECT_EQ(shown(paras), "[a<object><object>b] 4; ");
    ASSERT_EQ(paras.at(0).para.objects.size(), 2u);
    EXPECT_EQ(paras[0].para.objects[0].as<obj::Shape>()->w, 1.0f);
    EXPECT_EQ(paras[0].para.objects[1].as<obj::Shape>()->w, 2.0f);

    // A bookmark that starts before the story comes out at its first character; one that ends at
    // the story's end does not.
    Story marks("xab\r");
    marks.ctx.bookmarks = {{0, Mark{true, "early"}}, {2, Mark{false, "early"}}, {4, Mark{false, "late"}}};
    EXPECT_EQ(shown(marks.walk(1, 4)), "[<start early>a<end early>b] 4; ");

    // With nothing left of the reading budget only the bookmarks at the start come out, alone.
    marks.budget = 0;
    EXPECT_EQ(shown(marks.walk(1, 4)), "[<start early>] 4; ");
    Story spent("ab\r");
    spent.budget = 0;
    EXPECT_EQ(shown(spent.walk(0, 3)), "");
    // The budget ends the story quietly: what was read stays as its last paragraph.
    Story short_budget("abcd\r");
    short_budget.budget = 2;
    EXPECT_EQ(shown(short_budget.walk(0, 5)), "[ab] 5; ");
}

// The piece's property modifier formats the text characters of the piece and nothing else: the
// paragraph's properties come from its PAPX alone and its mark's from its CHPX alone.
// A paragraph mark's list level and list instance: the level is capped at 8, the instance's sign
// is dropped, and an instance of 0 or beyond 2046 either way names no list.
TEST(StoryWalk, ListInstanceAndLevelOfAParagraphMark) {
    struct Case {
        std::optional<std::uint8_t> level;
        std::int16_t instance;
        std::optional<doc::props::NumRef> want;
    } cases[] = {
        {1, -3, doc::props::NumRef{3, 1}},
        {12, 5, doc::props::NumRef{5, 8}},
        {std::nullopt, 2046, doc::props::NumRef{2046, 0}},
        {0, -2046, doc::props::NumRef{2046, 0}},
        {3, 0, std::nullopt},
        {3, 2047, std::nullopt},
        {3, -2047, std::nullopt},
    };
    for (const Case& c : cases) {
        // The text at the start of the main stream, its paragraph properties on the page after.
        Story s("ab\r");
        s.bytes.resize(1024);
        s.main = Source(ByteView(s.bytes));
        std::vector<std::uint8_t> grpprl;
        if (c.level) grpprl.insert(grpprl.end(), {0x0A, 0x26, *c.level});
        const auto ilfo = static_cast<std::uint16_t>(c.instance);
        grpprl.insert(grpprl.end(),
                      {0x0B, 0x46, static_cast<std::uint8_t>(ilfo), static_cast<std::uint8_t>(ilfo >> 8)});
        if (grpprl.size() % 2 == 0) grpprl.push_back(0);  // the odd length a count of words gives
        std::uint8_t* page = s.bytes.data() + 512;
        page[4] = 3;     // one paragraph, from position 0 to 3
        page[8] = 0x80;  // its properties at byte 256 of the page
        page[256] = static_cast<std::uint8_t>((grpprl.size() + 2 + 1) / 2);
        std::copy(grpprl.begin(), grpprl.end(), page + 259);  // after the style index 0
        page[511] = 1;
        Bins paras;
        paras.fcs = {0, 3};
        paras.pns = {1};
        s.ctx.para_bins = &paras;
        const auto out = s.walk(0, 3);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].para.props->numbering, c.want) << int(c.instance) << " at level " << int(c.level.value_or(0));
    }
}

TEST(StoryWalk, APiecesModifierFormatsItsTextAlone) {
    Story s("ab\r");
    // Bold, list instance 1, centred: a complex modifier naming the first property list.
    s.pieces.prcs = {{0x35, 0x08, 0x01, 0x0B, 0x46, 0x01, 0x00, 0x03, 0x24, 0x01}};
    s.pieces.pcds[0].prm = 1;
    const auto paras = s.walk(0, 3);
    ASSERT_EQ(paras.size(), 1u);
    const auto& p = paras[0].para;
    ASSERT_EQ(p.runs.size(), 1u);
    EXPECT_EQ(p.runs[0].props->bold, true);
    EXPECT_FALSE(p.props->numbering);
    EXPECT_FALSE(p.props->align);
    EXPECT_FALSE(p.mark->bold);
}

}  // namespace
