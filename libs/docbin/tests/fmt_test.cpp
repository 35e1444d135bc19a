// Property modifiers: the sprm walk, character and paragraph sprms, tab changes and the style
// mapping.
#include <gtest/gtest.h>

#include "docbin/fmt.hpp"

namespace {

using namespace quirewell::docbin;
namespace p = quirewell::doc::props;
using Bytes = std::vector<std::uint8_t>;

// Lists the opcodes that the walk reports, in order, so a test can see where it stopped and
// whether it stepped over an operand by the right length.
std::vector<std::uint16_t> opcodes(const Bytes& g) {
    std::vector<std::uint16_t> out;
    for_each_sprm(g, [&](const Sprm& s) { out.push_back(s.opcode); });
    return out;
}

TEST(DocbinSprms, WalkSizesAndStops) {
    EXPECT_TRUE(opcodes({}).empty());
    EXPECT_TRUE(opcodes({0x35}).empty());
    EXPECT_TRUE(opcodes({0x35, 0x08}).empty());  // the operand is missing
    // The last two bytes form an opcode with no operand. It is dropped, and the complete modifier
    // before it is still reported.
    EXPECT_EQ(opcodes({0x35, 0x08, 0x01, 0x3E, 0x2A}), (std::vector<std::uint16_t>{0x0835}));
    // Sizes by class: 2 bytes (0x4A43), 4 bytes (0x6870), 3 bytes (0xE...), variable (0xD...).
    EXPECT_EQ(opcodes({0x43, 0x4A, 0x18, 0x00, 0x70, 0x68, 1, 2, 3, 4, 0x35, 0x08, 0x01}),
              (std::vector<std::uint16_t>{0x4A43, 0x6870, 0x0835}));
    // For this opcode the first operand byte is a count: 2 skips 0xAA and 0xBB. The 0x0835 that
    // follows shows that the walk landed on the next modifier.
    EXPECT_EQ(opcodes({0x00, 0xD6, 0x02, 0xAA, 0xBB, 0x35, 0x08, 0x01}), (std::vector<std::uint16_t>{0xD600, 0x0835}));
    // sprmTDefTable takes its 16-bit size; sprmPChgTabs with 255 is sized from its counts.
    EXPECT_EQ(opcodes({0x08, 0xD6, 0x02, 0x00, 0x09, 0x35, 0x08, 0x01}), (std::vector<std::uint16_t>{0xD608, 0x0835}));
    // After the 255 come one deletion of 4 bytes (position and tolerance) and one addition of 3
    // (position and descriptor). With the two count bytes that makes 1 + 4 + 1 + 3 = 9 bytes to
    // skip before 0x0835.
    Bytes tabs = {0x15, 0xC6, 255, 1, 0x10, 0x00, 0x20, 0x00, 1, 0x30, 0x00, 0x01, 0x35, 0x08, 0x01};
    EXPECT_EQ(opcodes(tabs), (std::vector<std::uint16_t>{0xC615, 0x0835}));
    // Three deletions would need 12 bytes and only two are left.
    Bytes cut = {0x15, 0xC6, 255, 3, 0, 0};  // the addition count lies past the end
    EXPECT_TRUE(opcodes(cut).empty());
}

// The result starts as a copy of the base, and the base is also passed on unchanged, because
// toggling operands refer to it and not to what has been built so far.
p::CharProps chr(const Bytes& g, const p::CharProps& base = {}, const std::vector<std::string>& fonts = {}) {
    p::CharProps out = base;
    for_each_sprm(g, [&](const Sprm& s) { fmt::apply_char(out, s, base, fonts); });
    return out;
}

TEST(DocbinSprms, CharacterProperties) {
    p::CharProps bold;
    bold.bold = true;
    // 0x81 means the opposite of the base: an unset bold becomes true and a true one false. 0x80
    // means the same as the base, so an unset value stays unset. 0x00 writes an explicit false.
    EXPECT_EQ(chr({0x35, 0x08, 0x81}).bold, true);
    EXPECT_EQ(chr({0x35, 0x08, 0x81}, bold).bold, false);
    EXPECT_EQ(chr({0x35, 0x08, 0x80}).bold, std::nullopt);
    EXPECT_EQ(chr({0x35, 0x08, 0x00}, bold).bold, false);
    // An ordinary nonzero operand counts as on, not just 1.
    EXPECT_EQ(chr({0x3C, 0x08, 0x07}).hidden, true);
    EXPECT_EQ(chr({0x42, 0x2A, 0x00}).color, p::TextColor::automatic());
    EXPECT_EQ(chr({0x42, 0x2A, 0x01}).color, p::TextColor::of({0, 0, 0}));
    // 0x11 is 17, past the last palette entry, so no colour is set; this differs from 0, which
    // sets the automatic colour.
    EXPECT_EQ(chr({0x42, 0x2A, 0x11}).color, std::nullopt);
    EXPECT_EQ(chr({0x0C, 0x2A, 0x07}).highlight, p::Highlight::yellow);
    EXPECT_EQ(chr({0x0C, 0x2A, 0x01}).highlight, p::Highlight::black);
    EXPECT_EQ(chr({0x0C, 0x2A, 0x00}).highlight, p::Highlight::none);
    // Sizes are in half-points and are limited to 1 to 1638 pt. 0x0018 is 24, or 12 pt; 0x0FA0 is
    // 4000, or 2000 pt, and is cut to 1638; 0 is raised to 1.
    EXPECT_EQ(chr({0x43, 0x4A, 0x00, 0x00}).size, 1.0f);
    EXPECT_EQ(chr({0x43, 0x4A, 0xA0, 0x0F}).size, 1638.0f);
    EXPECT_EQ(chr({0x43, 0x4A, 0x18, 0x00}).size, 12.0f);
    const std::vector<std::string> fonts = {"A", "B", "C", "D", "E"};
    // The font operand is an index into the list. With five names 5 is just past the end and
    // leaves the font unset, while 4 picks the last one.
    EXPECT_EQ(chr({0x4F, 0x4A, 0x05, 0x00}, {}, fonts).font, std::nullopt);
    EXPECT_EQ(chr({0x4F, 0x4A, 0x04, 0x00}, {}, fonts).font, "E");
    EXPECT_EQ(chr({0x70, 0x68, 0xFF, 0x00, 0x00, 0xFF}).color, p::TextColor::of({255, 0, 0}));
    // The operand is a signed position, and its sign picks the alignment: 0xFFFE is -2 and gives
    // subscript, 6 gives superscript.
    EXPECT_EQ(chr({0x45, 0x48, 0xFE, 0xFF}).vert_align, p::VertAlign::subscript);
    EXPECT_EQ(chr({0x45, 0x48, 0x00, 0x00}).vert_align, p::VertAlign::baseline);
    EXPECT_EQ(chr({0x45, 0x48, 0x06, 0x00}).vert_align, p::VertAlign::superscript);
    // Several codes may share one style: 4 and 20 are both dotted, 1 and 28 both single.
    const std::pair<std::uint8_t, p::Underline> lines[] = {
        {0, p::Underline::none},    {1, p::Underline::single},      {3, p::Underline::double_},
        {4, p::Underline::dotted},  {11, p::Underline::wave},       {20, p::Underline::dotted},
        {23, p::Underline::thick},  {27, p::Underline::doubleWave}, {28, p::Underline::single},
        {9, p::Underline::dotDash}, {26, p::Underline::dotDotDash}, {2, p::Underline::words}};
    for (auto [code, u] : lines) EXPECT_EQ(chr({0x3E, 0x2A, code}).underline, u) << int(code);
}

// Unlike the character helper, this one has no separate base. The modifiers change the starting
// properties directly, on a copy that the caller does not see.
p::ParaProps para(const Bytes& g, p::ParaProps start = {}) {
    for_each_sprm(g, [&](const Sprm& s) { fmt::apply_para(start, s); });
    return start;
}

TEST(DocbinSprms, ParagraphProperties) {
    EXPECT_EQ(para({0x03, 0x24, 0x05}).align, p::Align::left);
    EXPECT_EQ(para({0x03, 0x24, 0x04}).align, p::Align::distribute);
    EXPECT_EQ(para({0x61, 0x24, 0x01}).align, p::Align::center);
    p::ParaProps keep;
    keep.keepNext = true;
    // A zero operand does not switch the property off: a true value stays true and an unset one
    // stays unset.
    EXPECT_EQ(para({0x06, 0x24, 0x00}, keep).keepNext, true);
    EXPECT_EQ(para({0x06, 0x24, 0x00}).keepNext, std::nullopt);
    EXPECT_EQ(para({0x06, 0x24, 0xFF}).keepNext, true);
    // 9 is limited to 8. It is a ceiling and not an offset, since the stylesheet test below reads
    // operand 3 as level 3.
    EXPECT_EQ(para({0x40, 0x26, 0x09}).outlineLevel, 8);
    using R = p::LineSpacing::Rule;
    // The operand is a signed line value followed by a flag for multiples. 240 with the flag is
    // one line. 0xFF3C is -196, and a negative value means exactly 196 / 20 = 9.8 pt. 10 with the
    // flag would be about 0.04 lines and is raised to 0.06.
    EXPECT_EQ(para({0x12, 0x64, 0xF0, 0x00, 0x01, 0x00}).lineSpacing, (p::LineSpacing{R::multiple, 1.0f}));
    EXPECT_EQ(para({0x12, 0x64, 0x3C, 0xFF, 0x00, 0x00}).lineSpacing, (p::LineSpacing{R::exactly, 9.8f}));
    EXPECT_EQ(para({0x12, 0x64, 0x00, 0x00, 0x00, 0x00}).lineSpacing, (p::LineSpacing{R::atLeast, 0.0f}));
    EXPECT_EQ(para({0x12, 0x64, 0x0A, 0x00, 0x01, 0x00}).lineSpacing, (p::LineSpacing{R::multiple, 0.06f}));
    // Indents are signed twentieths of a point: 0xEA60 is 60000 unsigned but -5536 signed, which
    // gives -276.8 pt.
    EXPECT_FLOAT_EQ(*para({0x5E, 0x84, 0x60, 0xEA}).indentLeft, -276.8f);
    EXPECT_EQ(para({0x5E, 0x84, 0x10, 0x27}).indentLeft, 500.0f);
    EXPECT_EQ(para({0x0F, 0x84, 0xF0, 0xD8}).indentLeft, -500.0f);
    // 0x8000 is the lowest signed value, and negative spacing is raised to 0.
    EXPECT_EQ(para({0x13, 0xA4, 0x00, 0x80}).spaceBefore, 0.0f);
    EXPECT_EQ(para({0x14, 0xA4, 0xF0, 0x00}).spaceAfter, 12.0f);
    // The character-based indent counts in hundredths, so 100 is one character.
    EXPECT_EQ(para({0x56, 0x44, 0x64, 0x00}).indentLeftChars, 1.0f);
}

// If the tabs are still unset, the result is a single stop at -1. A test can thus tell "never set"
// from an empty list.
std::vector<p::TabStop> tabs_after(const Bytes& g, std::optional<std::vector<p::TabStop>> start = {}) {
    p::ParaProps pp;
    pp.tabs = std::move(start);
    return para(g, pp).tabs.value_or(std::vector<p::TabStop>{{-1, p::TabAlign::left, p::TabLeader::none}});
}

TEST(DocbinSprms, TabChanges) {
    using A = p::TabAlign;
    using L = p::TabLeader;
    // 0x02D0 is 720 twentieths, or 36 pt. The deletion is kept as a clear stop even though there
    // was nothing to remove, so that it can still cancel an inherited stop.
    EXPECT_EQ(tabs_after({0x0D, 0xC6, 0x04, 0x01, 0xD0, 0x02, 0x00}),
              (std::vector<p::TabStop>{{36, A::clear, L::none}}));
    // Delete near 36.5 pt, add a centre stop at 72 pt over an existing right stop.
    std::vector<p::TabStop> start = {{36, A::left, L::none}, {72, A::right, L::none}};
    // 0x02DA is 730, or 36.5 pt. It takes out the stop at 36 although the positions differ by half
    // a point, and the clear stop keeps the position from the operand.
    EXPECT_EQ(tabs_after({0x0D, 0xC6, 0x07, 0x01, 0xDA, 0x02, 0x01, 0xA0, 0x05, 0x01}, start),
              (std::vector<p::TabStop>{{36.5f, A::clear, L::none}, {72, A::center, L::none}}));
    // The descriptor packs two values: in 0x2B the low three bits are 3, for decimal, and the next
    // three are 5, for the middle dot.
    EXPECT_EQ(tabs_after({0x0D, 0xC6, 0x05, 0x00, 0x01, 0xA0, 0x05, 0x2B}),
              (std::vector<p::TabStop>{{72, A::decimal, L::middleDot}}));
    // Cut off before the addition count: nothing at all changes.
    EXPECT_EQ(tabs_after({0x0D, 0xC6, 0x03, 0x01, 0xD0, 0x02}, start), start);
    // The new clear stop goes in front of the one at 72, so the list stays in order of position.
    EXPECT_EQ(tabs_after({0x0D, 0xC6, 0x04, 0x01, 0xD0, 0x02, 0x00}, std::vector<p::TabStop>{{72, A::left, L::none}}),
              (std::vector<p::TabStop>{{36, A::clear, L::none}, {72, A::left, L::none}}));
    // The longer form carries a tolerance per deletion, which is skipped.
    EXPECT_EQ(tabs_after({0x15, 0xC6, 0x06, 0x01, 0xD0, 0x02, 0x10, 0x00, 0x00}, start),
              (std::vector<p::TabStop>{{36, A::clear, L::none}, {72, A::right, L::none}}));
}

TEST(DocbinStyles, IdsAndHeadingLevels) {
    // Ids are matched or capitalised, not just copied. Known names take a fixed spelling, as in
    // "Body text"; other names get a capital on each word, and the rest of the word and double
    // spaces stay. A capital may take more letters than the original, as the sharp s shows.
    const std::pair<const char*, const char*> ids[] = {{"heading 2", "Heading 2"},
                                                       {"HEADING 3", "HEADING 3"},
                                                       {"Body Text", "Body text"},
                                                       {"body text 2", "Body text 2"},
                                                       {" Normal ", "Normal"},
                                                       {"my style", "My Style"},
                                                       {"list  bullet", "List  Bullet"},
                                                       {"ABC def", "ABC Def"},
                                                       {"default paragraph font", "Default Paragraph Font"},
                                                       {"\xC3\xA9t\xC3\xA9 style", "\xC3\x89t\xC3\xA9 Style"},
                                                       {"stra\xC3\x9F"
                                                        "e",
                                                        "Stra\xC3\x9F"
                                                        "e"},
                                                       {"\xC3\x9F"
                                                        "x",
                                                        "SSx"}};
    for (auto [name, id] : ids) EXPECT_EQ(fmt::style_id(name), id) << name;
    // 0 means that the name is no heading. Levels run from 1 to 9, so 10 gives 0. Outer spaces and
    // letter case are ignored, but exactly one space must precede the number, which may have a
    // leading zero or a plus sign.
    const std::pair<const char*, int> levels[] = {{"heading 2", 2},  {"Heading 10", 0},   {"heading 01", 1},
                                                  {"heading +1", 1}, {"heading1", 0},     {"heading  1", 0},
                                                  {"heading -1", 0}, {"  HEADING 9 ", 9}, {"heading ", 0}};
    for (auto [name, level] : levels) EXPECT_EQ(fmt::heading_level(name), level) << name;
}

// The parameters take character modifiers before paragraph ones, the reverse of the order in
// RawStyle. Both have the same type, so swapping them would compile without complaint.
RawStyle raw(std::string name, std::uint16_t base, std::uint8_t kind, Bytes chpx = {}, Bytes papx = {}) {
    return RawStyle{std::move(name), std::move(papx), std::move(chpx), base, kind};
}

TEST(DocbinStyles, SheetResolvesBaseChains) {
    // A base is an index into this list, and 0x0FFF means none. The empty slot has to stay in
    // place: without it the indexes of the later styles would shift, and A and B, at 5 and 6,
    // would no longer name each other.
    std::vector<RawStyle> slots = {
        raw("Normal", 0x0FFF, 1, {0x35, 0x08, 0x01}, {0x40, 0x26, 0x03}),  // bold, outline level 3
        raw("heading 2", 0, 1, {0x35, 0x08, 0x81}),                        // toggles the base's bold
        raw("", 0, 0),
        raw("heading 1", 0x0FFF, 2),  // a character style gets no outline level from its name
        raw("Loose", 2, 1),           // based on an empty slot: nothing inherited
        raw("A", 6, 1, {0x36, 0x08, 0x01}),
        raw("B", 5, 1, {0x37, 0x08, 0x01}),
        raw("Body Text", 0x0FFF, 1),
    };
    auto sheet = fmt::stylesheet(slots, {"Times New Roman", "Arial"});
    EXPECT_EQ(sheet.defaultChr.font, "Times New Roman");
    EXPECT_EQ(sheet.defaultChr.size, 10.0f);
    // The file's seven named styles in slot order, and nothing else: no gallery is added, and
    // none is quick, built in or given a priority.
    std::vector<std::string> own;
    for (const auto& s : sheet.styles) {
        own.push_back(s.id);
        EXPECT_FALSE(s.quick || s.builtin || s.hidden || s.locked || s.default_) << s.id;
        EXPECT_EQ(s.priority, std::nullopt) << s.id;
    }
    EXPECT_EQ(own, (std::vector<std::string>{"Normal", "Heading 2", "Heading 1", "Loose", "A", "B", "Body text"}));
    // Lookup goes by id and not by the name in the file, as "Body text" and "Body Text" show
    // further down. The pointers are used only while `sheet` exists.
    const auto* normal = sheet.get("Normal");
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->chr.bold, true);
    const auto* h2 = sheet.get("Heading 2");
    ASSERT_TRUE(h2);
    EXPECT_EQ(h2->basedOn, "Normal");
    // The toggle is resolved against the inherited bold of Normal, so the result is an explicit
    // false and not unset.
    EXPECT_EQ(h2->chr.bold, false);
    EXPECT_EQ(h2->para.outlineLevel, 3);  // inherited, so the name's level does not replace it
    const auto* h1 = sheet.get("Heading 1");
    ASSERT_TRUE(h1);
    EXPECT_EQ(h1->kind, quirewell::doc::styles::StyleKind::character);
    EXPECT_EQ(h1->para.outlineLevel, std::nullopt);
    const auto* loose = sheet.get("Loose");
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->basedOn, std::nullopt);
    // Two styles based on each other each merge both, the other first.
    const auto* a = sheet.get("A");
    const auto* b = sheet.get("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->chr.italic, true);
    EXPECT_EQ(a->chr.strike, true);
    EXPECT_EQ(b->chr.italic, true);
    const auto* body = sheet.get("Body text");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->name, "Body Text");
    EXPECT_EQ(fmt::stylesheet({}, {}).defaultChr.font, std::nullopt);
    // Only the 16 nearest styles of a chain contribute.
    std::vector<RawStyle> chain;
    // Each style is based on the next, up to s19. Counting s0 itself, s15 is the sixteenth and its
    // italic arrives, while s16 is the seventeenth and its bold does not.
    for (int i = 0; i < 20; ++i)
        chain.push_back(raw("s" + std::to_string(i), static_cast<std::uint16_t>(i + 1 < 20 ? i + 1 : 0x0FFF), 1,
                            i == 16   ? Bytes{0x35, 0x08, 0x01}
                            : i == 15 ? Bytes{0x36, 0x08, 0x01}
                                      : Bytes{}));
    auto long_sheet = fmt::stylesheet(chain, {});
    EXPECT_EQ(long_sheet.styles[0].chr.bold, std::nullopt);
    EXPECT_EQ(long_sheet.styles[0].chr.italic, true);
}

}  // namespace
