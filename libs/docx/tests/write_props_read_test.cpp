// The two small readers beside the property writers: one tab stop, and the decorative flag of a
// drawing's non-visual properties. Both must read back what the writers produce.
#include <gtest/gtest.h>

#include <string>

#include "docx/read/props.hpp"
#include "docx/read/reader.hpp"
#include "docx/write/props.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

using namespace doc::props;

// Puts the fragment under a root that declares kNs and the adec prefix, and returns its first
// child. The conditional gives an El of its own rather than a reference into root, which is gone
// after the return; a fragment that does not parse fails the test and gives an empty element.
xml::Tree parsed_props(const std::string& xml) {
    auto root =
        parse_ns(std::string("<w:x") + kNs +
                 R"( xmlns:adec="http://schemas.microsoft.com/office/drawing/2017/decorative">)" + xml + "</w:x>");
    EXPECT_TRUE(root) << xml;
    return xml::Tree::of(root ? *root->els()[0] : El());
}

TEST(ReadTabStop, PositionKindAndLeader) {
    struct Case {
        const char* xml;
        // No value means the stop cannot be used, which is different from a usable stop at
        // position 0.
        std::optional<TabStop> stop;
    };
    using A = TabAlign;
    using L = TabLeader;
    // 720 twips are 36 points, a unit such as 1in is understood, spaces around the number are
    // ignored, and 400000 twips (20000 points) are cut to 14400. A missing, empty or non-numeric
    // position rejects the stop. An unknown kind or leader does not: it falls back to left or
    // none, and case matters, so Center reads as left.
    const Case cases[] = {
        {R"(<w:tab w:pos="720"/>)", TabStop{36, A::left, L::none}},
        {R"(<w:tab w:pos="1in"/>)", TabStop{72, A::left, L::none}},
        {R"(<w:tab w:pos="-720"/>)", TabStop{-36, A::left, L::none}},
        {R"(<w:tab w:pos=" 720 "/>)", TabStop{36, A::left, L::none}},
        {R"(<w:tab w:pos="400000"/>)", TabStop{14400, A::left, L::none}},
        {R"(<w:tab pos="720"/>)", TabStop{36, A::left, L::none}},
        {R"(<w:tab w:pos="720qt"/>)", std::nullopt},
        {R"(<w:tab w:pos=""/>)", std::nullopt},
        {R"(<w:tab w:pos="abc"/>)", std::nullopt},
        {R"(<w:tab w:val="clear"/>)", std::nullopt},
        {R"(<w:tab w:val="end" w:pos="0"/>)", TabStop{0, A::right, L::none}},
        {R"(<w:tab w:val="start" w:pos="0"/>)", TabStop{0, A::left, L::none}},
        {R"(<w:tab w:val="num" w:pos="0"/>)", TabStop{0, A::left, L::none}},
        {R"(<w:tab w:val="Center" w:pos="0"/>)", TabStop{0, A::left, L::none}},
        {R"(<w:tab w:val="center" w:pos="0"/>)", TabStop{0, A::center, L::none}},
        {R"(<w:tab w:val="decimal" w:leader="dot" w:pos="0"/>)", TabStop{0, A::decimal, L::dot}},
        {R"(<w:tab w:val="bar" w:leader="hyphen" w:pos="0"/>)", TabStop{0, A::bar, L::hyphen}},
        {R"(<w:tab w:val="clear" w:leader="heavy" w:pos="0"/>)", TabStop{0, A::clear, L::underscore}},
        {R"(<w:tab w:leader="underscore" w:pos="0"/>)", TabStop{0, A::left, L::underscore}},
        {R"(<w:tab w:leader="middleDot" w:pos="0"/>)", TabStop{0, A::left, L::middleDot}},
        {R"(<w:tab w:leader="MiddleDot" w:pos="0"/>)", TabStop{0, A::left, L::none}},
    };
    for (const auto& c : cases) EXPECT_EQ(read::props::tab_stop(parsed_props(c.xml)), c.stop) << c.xml;
}

TEST(ReadTabStop, ParagraphKeepsUsableStopsAmongTheFirst64) {
    std::string xml = "<w:pPr><w:tabs>";
    // The ten stops without a position use up places among the first 64 before they are dropped:
    // 64 - 10 = 54 remain. If they were dropped first, all 60 others would fit.
    for (int i = 0; i < 10; ++i) xml += R"(<w:tab w:val="left"/>)";
    for (int i = 10; i < 70; ++i) xml += R"(<w:tab w:val="left" w:pos=")" + std::to_string(20 * (i + 1)) + "\"/>";
    xml += "</w:tabs></w:pPr>";
    auto [p, mark] = read::props::PropCtx{}.ppr(parsed_props(xml));
    ASSERT_TRUE(p.tabs);
    ASSERT_EQ(p.tabs->size(), 54u);
    // The first usable stop is i = 10, 220 twips or 11 points; the last is i = 63, 1280 twips or
    // 64 points.
    EXPECT_EQ(p.tabs->front().pos, 11);
    EXPECT_EQ(p.tabs->back().pos, 64);
}

TEST(ReadTabStop, WrittenStopsReadBack) {
    ParaProps p;
    std::vector<TabStop> stops;
    // Six kinds by five leaders give 30 stops. Positions run from -90 to 29 * 18 - 90 = 432
    // points, each different and a whole number of twips, so a lost or swapped stop shows up.
    for (auto a :
         {TabAlign::left, TabAlign::center, TabAlign::right, TabAlign::decimal, TabAlign::bar, TabAlign::clear})
        for (auto l : {TabLeader::none, TabLeader::dot, TabLeader::hyphen, TabLeader::underscore, TabLeader::middleDot})
            stops.push_back({static_cast<float>(stops.size()) * 18 - 90, a, l});
    stops.push_back({20000, TabAlign::left, TabLeader::none});
    p.tabs = stops;
    W w;
    w.raw("<w:pPr>");
    write::props::ppr_inner(w, p);
    w.raw("</w:pPr>");
    auto [back, mark] = read::props::PropCtx{}.ppr(parsed_props(xml::W(w).take()));
    stops.back().pos = 14400;  // limited on the way out and in
    // back.tabs is optional; it equals the plain vector only if it holds a value.
    EXPECT_EQ(back.tabs, stops);
}

bool decorative(const std::string& xml) {
    // An empty string stands for a missing element, which the reader is given as a null pointer.
    if (xml.empty()) return read::story::nv_alt(nullptr).alt.decorative;
    xml::Tree el = parsed_props(xml);
    return read::story::nv_alt(&el).alt.decorative;
}

std::string doc_pr(const std::string& exts) {
    return R"(<wp:docPr id="1" name="Picture 1"><a:extLst>)" + exts + "</a:extLst></wp:docPr>";
}

// Extensions under another uri are ignored; the comparison does not depend on letter case.
const std::string kUri = "{C183D7F6-B498-43B3-948B-1728B52AA6E4}";

std::string ext(const std::string& uri, const std::string& body) {
    return R"(<a:ext uri=")" + uri + "\">" + body + "</a:ext>";
}

TEST(ReadDecorative, ExtensionFlag) {
    struct Case {
        const char* what;
        std::string xml;
        bool want;
    };
    // The element is matched by its local name, even under another prefix, but its val must have
    // no prefix. Of the values here 0, off and false turn the flag off, and the others, even an
    // empty one or False, turn it on. It has to sit directly inside an extension of the list, and
    // a 0 in one place does not hide a 1 further on.
    const Case cases[] = {
        {"as written", doc_pr(ext(kUri, R"(<adec:decorative val="1"/>)")), true},
        {"true", doc_pr(ext(kUri, R"(<adec:decorative val="true"/>)")), true},
        {"on", doc_pr(ext(kUri, R"(<adec:decorative val="on"/>)")), true},
        {"empty value", doc_pr(ext(kUri, R"(<adec:decorative val=""/>)")), true},
        {"capital False", doc_pr(ext(kUri, R"(<adec:decorative val="False"/>)")), true},
        {"other prefix", doc_pr(ext(kUri, R"(<x:decorative xmlns:x="urn:x" val="1"/>)")), true},
        {"zero", doc_pr(ext(kUri, R"(<adec:decorative val="0"/>)")), false},
        {"off", doc_pr(ext(kUri, R"(<adec:decorative val="off"/>)")), false},
        {"false", doc_pr(ext(kUri, R"(<adec:decorative val="false"/>)")), false},
        {"no val", doc_pr(ext(kUri, R"(<adec:decorative/>)")), false},
        {"prefixed val", doc_pr(ext(kUri, R"(<adec:decorative adec:val="1"/>)")), false},
        {"later child", doc_pr(ext(kUri, R"(<adec:decorative val="0"/><adec:decorative val="1"/>)")), true},
        {"later extension",
         doc_pr(ext(kUri, R"(<adec:decorative val="0"/>)") + ext(kUri, R"(<adec:decorative val="1"/>)")), true},
        {"lower-case uri", doc_pr(ext("{c183d7f6-b498-43b3-948b-1728b52aa6e4}", R"(<adec:decorative val="1"/>)")),
         true},
        {"other uri", doc_pr(ext("{00000000-0000-0000-0000-000000000000}", R"(<adec:decorative val="1"/>)")), false},
        {"directly in the list", doc_pr(R"(<adec:decorative val="1"/>)"), false},
        {"grandchild", doc_pr(ext(kUri, R"(<a:x><adec:decorative val="1"/></a:x>)")), false},
        {"no list", R"(<wp:docPr id="1" name="Picture 1"/>)", false},
        {"no element", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(decorative(c.xml), c.want) << c.what;
}

}  // namespace
}  // namespace quirewell::docx::testing
