// Texts from the reference manager turned into paragraphs formatted like their place.
#include <gtest/gtest.h>

#include "doc/model/paragraph.hpp"
#include "testing/log_capture.hpp"
#include "zotero/rich.hpp"

namespace quirewell::zotero::rich {
namespace {

// The text of each block in order; expects a fragment made of paragraphs only.
std::vector<std::string> texts(const doc::edit::Fragment& f) {
    std::vector<std::string> out;
    for (const auto& b : f.blocks) out.push_back(b.para()->text);
    return out;
}

TEST(ZoteroRich, PlainTextByLines) {
    doc::props::CharProps base;
    base.italic = true;
    using V = std::vector<std::string>;
    // A CR LF pair is one line break, and the break at the end opens no further paragraph.
    EXPECT_EQ(texts(fragment("a\r\nb\n", false, base)), (V{"a", "b"}));
    // Even an empty text gives one paragraph, so there is always a block to insert.
    EXPECT_EQ(texts(fragment("", false, base)), (V{""}));
    // Of these blank lines only the first remains, with its spaces.
    EXPECT_EQ(texts(fragment("  \n\n \n", false, base)), (V{"  "}));
    EXPECT_EQ(texts(fragment("{\\rtf1 x}", false, base)), (V{"{\\rtf1 x}"})) << "not rich: taken literally";
    EXPECT_EQ(texts(fragment("<b>x</b>", false, base)), (V{"<b>x</b>"}));
    auto f = fragment("x", false, base);
    // Plain text brings no formatting of its own, so its run takes the italic of base.
    EXPECT_EQ(f.blocks[0].para()->runs[0].props->italic, std::optional<bool>(true));
}

TEST(ZoteroRich, ImportedRunsKeepOnlyEmphasisAndLinks) {
    doc::props::CharProps base;
    base.font = "Serif";
    base.italic = true;
    doc::para::Paragraph p;
    doc::props::CharProps bold;
    bold.bold = true;
    bold.font = "Other";
    bold.link = "javascript:alert(1)";
    doc::props::CharProps upright;
    // Set to false rather than left unset: an unset value would not show whether the text can
    // switch off the italic of base.
    upright.italic = false;
    upright.link = "https://doi.org/10.1/x";
    (void)p.insert_text(0, "Bold", bold);
    (void)p.insert_text(4, "Up", upright);
    doc::Blocks blocks;
    blocks.push_back(doc::para_block(std::move(p)));
    // Each run is laid over base: the font comes from base even where the text names another,
    // while bold, italic and link come from the text.
    auto out = from_doc(blocks, base);
    ASSERT_EQ(out.size(), 1u);
    // The two insertions differ in formatting, so they must stay separate runs and not be joined.
    ASSERT_EQ(out[0].runs.size(), 2u);
    const auto& r0 = out[0].runs[0].props.get();
    const auto& r1 = out[0].runs[1].props.get();
    EXPECT_EQ(r0.font, std::optional<std::string>("Serif"));
    EXPECT_EQ(r0.bold, std::optional<bool>(true));
    EXPECT_EQ(r0.link, std::optional<std::string>("javascript:alert(1)")) << "the link target is kept as sent";
    EXPECT_EQ(r1.italic, std::optional<bool>(false));
    EXPECT_EQ(r1.link, std::optional<std::string>("https://doi.org/10.1/x"));
    // Sends one linked run through from_doc and compares the target exactly. The sizes are tested
    // first, so a result without a paragraph or run answers false instead of being indexed.
    auto keeps_link = [&](std::string_view target) {
        doc::para::Paragraph linked;
        doc::props::CharProps props;
        props.link = std::string(target);
        (void)linked.insert_text(0, "x", props);
        doc::Blocks one;
        one.push_back(doc::para_block(std::move(linked)));
        auto read = from_doc(one, base);
        return read.size() == 1 && read[0].runs.size() == 1 && read[0].runs[0].props->link == std::string(target);
    };
    // The upper-case scheme must come back as written, and "#x" has no scheme at all.
    for (std::string_view t : {"http://a", "HTTPS://a", "mailto:a@b", "doi:10.1/x", "ftp://a", "#x"})
        EXPECT_TRUE(keeps_link(t)) << t;
}

// Rich HTML is always read as HTML, also past the reading budget (the rest is left out), and
// never inserted as its markup.
TEST(ZoteroRich, RichHtmlPastTheReadingBudgetIsStillReadAsHtml) {
    // 4 MiB and 16 characters, 4194320 in all, in a single paragraph.
    const std::string big = std::string((std::size_t{4} << 20) + 16, 'a');
    // The short paragraph stands before the long one, so it is read before the budget runs out and
    // its text and bold can be checked.
    const std::string text = "<p><b>Smith</b> 2020</p><p>" + big + "</p>";
    auto f = fragment(text, true, {});
    ASSERT_FALSE(f.blocks.empty());
    const auto* first = f.blocks[0].para();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, "Smith 2020");
    ASSERT_FALSE(first->runs.empty());
    // The bold element ends after "Smith", so the first run is that word alone.
    EXPECT_EQ(first->runs[0].props->bold, std::optional<bool>(true));
    // Had the text been taken as plain lines, the tags would show up here as "<p>" and "<b>".
    for (const auto& b : f.blocks) EXPECT_EQ(b.para()->text.find('<'), std::string::npos) << "no markup as text";
}

TEST(ZoteroRich, UnreadableRtfIsWarnedWithTheReadersOwnMessageAndInsertedAsText) {
    // A paragraph past the readers' per-paragraph text limit: the RTF reader refuses it.
    const std::string big = "{\\rtf1 " + std::string((std::size_t{4} << 20) + 16, 'a') + "}";
    // The blank line in front does not hide the RTF: the warning below shows that it was still
    // recognised and tried.
    const std::string text = "  \n" + big + "\nnext";
    // Watching has to start before the call, or its warning would not be among the lines read
    // afterwards.
    quirewell::testing::watch_warnings();
    auto f = fragment(text, true, {});
    const auto lines = quirewell::testing::warnings();
    ASSERT_EQ(lines.size(), 1u);
    // Only the start and the end are compared, since the reader's detail stands between them. The
    // message of a failure is cut to 200 characters.
    EXPECT_TRUE(lines[0].starts_with("quirewell_zotero::rich Zotero sent RTF we could not read (too large to open: "))
        << lines[0].substr(0, 200);
    EXPECT_TRUE(lines[0].ends_with("); inserting it as text")) << lines[0].substr(0, 200);
    // Unlike HTML, refused RTF falls back to its source: the three lines become three paragraphs,
    // with the big one unshortened.
    ASSERT_EQ(f.blocks.size(), 3u) << "the whole text as plain lines, markup included";
    EXPECT_EQ(f.blocks[0].para()->text, "  ");
    EXPECT_EQ(f.blocks[1].para()->text, big);
    EXPECT_EQ(f.blocks[2].para()->text, "next");
}

}  // namespace
}  // namespace quirewell::zotero::rich
