/*
 * Checks two helpers for markup taken out of a document: one gathers the relationship ids an
 * element tree names, the other prints an element as XML that parses on its own. Small cases are
 * parsed from text that carries the shared namespace declarations, while trees that must hit a
 * size or depth limit are built node by node. Each limit is tried at its last accepted value and
 * one step beyond.
 */
#include "docx/common/embed.hpp"

#include <gtest/gtest.h>

#include <fmt/core.h>

#include "helpers.hpp"

using namespace quirewell::docx;

namespace {

const std::string kDecl =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:v=\"urn:schemas-microsoft-com:vml\"";

TEST(RelIds, DistinctIdsInOrderOfAppearance) {
    // rId7 stands on two elements but is listed once. An attribute in the r namespace counts
    // whatever its local name, even an empty one with an empty value; in the o namespace relid
    // counts but relidx does not, and an unprefixed relid is ignored.
    auto e = parse_ns("<w:object " + kDecl +
                      "><v:shape r:id=\"rId7\"><v:imagedata r:id=\"rId7\" o:relid=\"rId8\"/>"
                      "</v:shape><w:x r:embed=\"rId9\" relid=\"no\" o:relidx=\"no\" r:=\"\"/></w:object>");
    ASSERT_TRUE(e);
    std::vector<std::string> ids;
    EXPECT_TRUE(rel_ids(*e, ids));
    EXPECT_EQ(ids, (std::vector<std::string>{"rId7", "rId8", "rId9", ""}));
}

TEST(RelIds, AtMostSixtyFourIds) {
    auto tree = [](int n) {
        El root("w:object");
        for (int i = 0; i < n; ++i) root.nodes.emplace_back(El("v:x", {{"r:id", fmt::format("rId{}", i)}}));
        return root;
    };
    std::vector<std::string> ids;
    EXPECT_TRUE(rel_ids(tree(64), ids));
    EXPECT_EQ(ids.size(), 64u);
    ids.clear();
    // The 65th distinct id makes the call report failure; what the vector then holds is not
    // checked.
    EXPECT_FALSE(rel_ids(tree(65), ids));
}

TEST(RelIds, DeeperThan256LevelsIsNotSeen) {
    El root("w:object");
    El* at = &root;
    for (int i = 1; i <= 257; ++i) {
        // Levels 1 to 255 share one id, so the limit of 64 distinct ids cannot end the walk before
        // the depth limit does. With the root as level 0, d256 is found and d257 is not, yet the
        // call still succeeds.
        std::string id = i >= 256 ? fmt::format("d{}", i) : "same";
        // Each element gets a single child, so no node list grows again and the pointer to the
        // newest element stays valid.
        at = at->nodes.emplace_back(El("w:e", {{"r:id", id}})).el();
    }
    std::vector<std::string> ids;
    EXPECT_TRUE(rel_ids(root, ids));
    EXPECT_EQ(ids, (std::vector<std::string>{"same", "d256"}));
}

TEST(StandaloneXml, DeclaresEveryBodyNamespaceBeforeTheOwnAttributes) {
    auto e = parse_ns("<w:sdt " + kDecl + " w:x=\"1\"><w:sdtContent><w:p/></w:sdtContent></w:sdt>");
    ASSERT_TRUE(e);
    auto text = standalone_xml(*e);
    ASSERT_TRUE(text);
    EXPECT_TRUE(
        text->starts_with("<w:sdt xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                          "xmlns:wp="))
        << *text;
    std::size_t own = text->find(" w:x=\"1\"");
    ASSERT_NE(own, std::string::npos);
    // A missing cx8 declaration fails here too, because npos is larger than any position.
    EXPECT_GT(own, text->find("xmlns:cx8="));
    // It parses on its own into the same element.
    auto back = parse_ns(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *e);
}

TEST(StandaloneXml, NothingForUnknownOrOversizedElements) {
    EXPECT_FALSE(standalone_xml(El("?:x")));
    // A name whose prefix no body declaration covers would make the saved part unreadable.
    EXPECT_FALSE(standalone_xml(El("w:x", {{"xsi:type", "t"}})));
    // XML forbids the same attribute twice on one element, so nothing is returned.
    EXPECT_FALSE(standalone_xml(El("w:x", {{"a", "1"}, {"a", "2"}})));
    El big("w:p");
    // The 2400 bytes leave space for the tags and namespace declarations around the text.
    push_text(big, std::string(1'048'576 - 2400, 'a'));
    auto small_enough = standalone_xml(big);
    ASSERT_TRUE(small_enough);
    EXPECT_LE(small_enough->size(), 1'048'576u);
    // The markup's real size is measured rather than assumed: had the first result been 1,048,000
    // bytes, room would be 576. An 'a' needs no escaping, so each one adds exactly one byte.
    std::size_t room = 1'048'576 - small_enough->size();
    push_text(big, std::string(room, 'a'));
    EXPECT_EQ(standalone_xml(big)->size(), 1'048'576u);
    push_text(big, "a");
    EXPECT_FALSE(standalone_xml(big));
}

}  // namespace
