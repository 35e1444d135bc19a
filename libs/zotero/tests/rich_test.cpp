// Texts from the reference manager turned into paragraphs formatted like their place.
#include <gtest/gtest.h>

#include "doc/model/paragraph.hpp"
#include "zotero/rich.hpp"

namespace quirewell::zotero::rich {
namespace {

std::vector<std::string> texts(const doc::edit::Fragment& f) {
    std::vector<std::string> out;
    for (const auto& b : f.blocks) out.push_back(b.para()->text);
    return out;
}

TEST(ZoteroRich, PlainTextByLines) {
    doc::props::CharProps base;
    base.italic = true;
    using V = std::vector<std::string>;
    EXPECT_EQ(texts(fragment("a\r\nb\n", false, base)), (V{"a", "b"}));
    EXPECT_EQ(texts(fragment("", false, base)), (V{""}));
    EXPECT_EQ(texts(fragment("  \n\n \n", false, base)), (V{"  "}));
    EXPECT_EQ(texts(fragment("{\\rtf1 x}", false, base)), (V{"{\\rtf1 x}"})) << "not rich: taken literally";
    EXPECT_EQ(texts(fragment("<b>x</b>", false, base)), (V{"<b>x</b>"}));
    auto f = fragment("x", false, base);
    EXPECT_EQ(f.blocks[0].para()->runs[0].props->italic, std::optional<bool>(true));
}

TEST(ZoteroRich, ImportedRunsKeepOnlyEmphasisAndSafeLinks) {
    doc::props::CharProps base;
    base.font = "Serif";
    base.italic = true;
    doc::para::Paragraph p;
    doc::props::CharProps bold;
    bold.bold = true;
    bold.font = "Other";
    bold.link = "javascript:alert(1)";
    doc::props::CharProps upright;
    upright.italic = false;
    upright.link = "https://doi.org/10.1/x";
    (void)p.insert_text(0, "Bold", bold);
    (void)p.insert_text(4, "Up", upright);
    doc::Blocks blocks;
    blocks.push_back(doc::para_block(std::move(p)));
    auto out = from_doc(blocks, base);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].runs.size(), 2u);
    const auto& r0 = out[0].runs[0].props.get();
    const auto& r1 = out[0].runs[1].props.get();
    EXPECT_EQ(r0.font, std::optional<std::string>("Serif"));
    EXPECT_EQ(r0.bold, std::optional<bool>(true));
    EXPECT_FALSE(r0.link) << "a script link is dropped";
    EXPECT_EQ(r1.italic, std::optional<bool>(false));
    EXPECT_EQ(r1.link, std::optional<std::string>("https://doi.org/10.1/x"));
    for (std::string_view t : {"http://a", "HTTPS://a", "mailto:a@b", "doi:10.1/x"}) EXPECT_TRUE(keeps_link(t)) << t;
    for (std::string_view t : {"file:///etc/passwd", "javascript:x", "ftp://a", "#x"}) EXPECT_FALSE(keeps_link(t)) << t;
}

}  // namespace
}  // namespace quirewell::zotero::rich
