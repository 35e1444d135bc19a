/*
 * Pins the exact XML text expected from `esc`, from chained writer calls and from `to_xml`. One
 * table of escaping cases drives both the `esc` test and a tree test, which holds the two paths to
 * the same output. The last test sends written text through `parse_ns` and compares the trees.
 */
#include "xml/write.hpp"

#include <gtest/gtest.h>

#include "xml/tests/print.hpp"

using namespace quirewell::xml;

namespace {

struct EscCase {
    std::string in;
    std::string out;
};
// The row with a NUL gives its length because a string made from the bare literal would end there.
// Disallowed characters vanish, but a malformed byte becomes U+FFFD: `bad\xFF` grows from 4 bytes
// to 6.
const EscCase kEscCases[] = {
    {"a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
    {"\"'&<>", "&quot;&apos;&amp;&lt;&gt;"},
    {std::string("x\x01y\x1Fz", 5), "xyz"},
    {std::string("n\0ul", 4), "nul"},
    {"\xEF\xBF\xBF\xEF\xBF\xBEk", "k"},                                                // U+FFFF, U+FFFE dropped
    {"\xC2\x85\xEF\xBF\xBD\xF0\x9F\x98\x80", "\xC2\x85\xEF\xBF\xBD\xF0\x9F\x98\x80"},  // kept
    {"\xED\x9F\xBF\xEE\x80\x80", "\xED\x9F\xBF\xEE\x80\x80"},                          // U+D7FF, U+E000 kept
    {"bad\xFF", "bad\xEF\xBF\xBD"},
    {"", ""},
};

TEST(Esc, ReplacesMarkupAndLineBreaksDropsDisallowedCharacters) {
    for (const auto& c : kEscCases) EXPECT_EQ(esc(c.in), c.out) << c.in;
}

TEST(W, WritesTagsAsSpecified) {
    W w;
    // `empty` is expected as one self-closed tag, a `leaf` with empty text as a start and an end
    // tag.
    w.open("w:p", {{"w:a", "1\"2"}})
        .empty("w:b")
        .leaf("w:t", {}, "")
        .leaf("w:t", {{"xml:space", "preserve"}}, "a<b")
        .val("w:b", "0")
        .raw("<x/>")
        .close("w:p");
    EXPECT_EQ(W(w).take(),
              "<w:p w:a=\"1&quot;2\"><w:b/><w:t></w:t><w:t xml:space=\"preserve\">a&lt;b</w:t>"
              "<w:b w:val=\"0\"/><x/></w:p>");
    Attrs list = {{"b", "2"}, {"a", "1"}};
    W v;
    v.empty("e", list);
    EXPECT_EQ(v.take(), "<e b=\"2\" a=\"1\"/>");
}

TEST(ToXml, EmptyElementsTextAndUnknownNamespaces) {
    EXPECT_EQ(El("w:a").to_xml(), "<w:a/>");
    El only_empty_text("w:a");
    // With no earlier text to append to, even an empty text adds a node, and that node rules out
    // the short form `<w:a/>`.
    push_text(only_empty_text, "");
    EXPECT_EQ(only_empty_text.to_xml(), "<w:a></w:a>");

    // The parser gives the prefix `?` to a namespace without a canonical one. Such an element goes
    // with its whole subtree, here `w:inside` too.
    El e("w:a", {{"x", "1"}, {"?:y", "2"}, {"z", "a\tb"}});
    El unknown("?:u");
    unknown.nodes.emplace_back(El("w:inside"));
    e.nodes.emplace_back(std::move(unknown));
    push_text(e, "t&");
    EXPECT_EQ(e.to_xml(), "<w:a x=\"1\" z=\"a&#9;b\">t&amp;</w:a>");

    // The child is left out, yet having held a node still brings the separate end tag.
    El all_dropped("w:a");
    all_dropped.nodes.emplace_back(El("?:u"));
    EXPECT_EQ(all_dropped.to_xml(), "<w:a></w:a>");
    EXPECT_EQ(El("?:root").to_xml(), "");
}

// Element trees escape their attribute values and texts as `esc` does, whether a text is short,
// long (over 4 KB) or stands among elements, and however large the tree grows.
TEST(ToXml, EscapesAsEscDoesInTextsOfAnyLengthAndLargeTrees) {
    for (const auto& c : kEscCases) {
        El e("w:a", {{"w:v", c.in}});
        push_text(e, c.in);
        EXPECT_EQ(e.to_xml(), "<w:a w:v=\"" + c.out + "\">" + c.out + "</w:a>") << c.in;
    }

    std::string long_text, long_out;
    // Each round adds 5 bytes, so the text reaches 10,000, past the 4 KB named above.
    for (int i = 0; i < 2000; ++i) {
        long_text += "a<b\t\xFF";
        long_out += "a&lt;b&#9;\xEF\xBF\xBD";
    }
    El mixed("w:a");
    mixed.nodes.emplace_back(El("w:b"));
    push_text(mixed, long_text);
    mixed.nodes.emplace_back(El("w:c", {{"w:k", "&"}}));
    EXPECT_EQ(mixed.to_xml(), "<w:a><w:b/>" + long_out + "<w:c w:k=\"&amp;\"/></w:a>");

    El wide("w:p");
    std::string wide_out = "<w:p>";
    for (int i = 0; i < 5000; ++i) {
        El r("w:r", {{"w:val", std::to_string(i)}});
        push_text(r, i % 2 ? "x" : "\"");
        wide.nodes.emplace_back(std::move(r));
        wide_out += "<w:r w:val=\"" + std::to_string(i) + "\">" + (i % 2 ? "x" : "&quot;") + "</w:r>";
    }
    EXPECT_EQ(wide.to_xml(), wide_out + "</w:p>");
}

// A tree is written down to 256 levels below its root; deeper elements are left out, the
// element above them still closed by an end tag of its own.
TEST(ToXml, WritesTwoHundredAndFiftySixLevelsBelowTheRoot) {
    El root("w:a");
    // Stays valid because each `nodes` vector gets one element and never grows after its address
    // is taken.
    El* at = &root;
    for (int depth = 1; depth <= 300; ++depth) {
        at->nodes.emplace_back(El("w:a", {{"d", std::to_string(depth)}}));
        at = at->nodes.back().el();
    }
    const std::string xml = root.to_xml();
    std::size_t opened = 0;
    // End tags start with `</`, so this counts start tags only: the root and 256 levels below it.
    for (std::size_t i = xml.find("<w:a"); i != std::string::npos; i = xml.find("<w:a", i + 1)) ++opened;
    EXPECT_EQ(opened, 257u);
    EXPECT_NE(xml.find("<w:a d=\"256\"></w:a>"), std::string::npos);
    EXPECT_EQ(xml.find("d=\"257\""), std::string::npos);
    EXPECT_TRUE(xml.ends_with("</w:a></w:a>"));
}

TEST(ToXml, ParsesBackToTheSameTree) {
    // Written raw, the line break and tab would be read back as spaces; character references keep
    // them.
    El e("w:p", {{"w:val", "line\nbreak\tand tab"}, {"r:id", "<&>\"'"}});
    El r("w:r");
    El t("w:t", {{"xml:space", "preserve"}});
    push_text(t, " spaced \r\n text ");
    r.nodes.emplace_back(std::move(t));
    e.nodes.emplace_back(std::move(r));
    push_text(e, "tail \xF0\x9F\x98\x80");
    std::string xml = e.to_xml();
    // Add the declarations on the root, as the callers do.
    std::string decl;
    for (const auto& [prefix, uri] : names::body_namespaces)
        decl += " xmlns:" + std::string(prefix) + "=\"" + esc(uri) + "\"";
    // Goes right after the tag name, before the first attribute. The parser leaves declarations
    // out of the tree, so the comparison still holds.
    xml.insert(std::string("<w:p").size(), decl);
    auto back = parse_ns(xml);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, e);
}

}  // namespace
