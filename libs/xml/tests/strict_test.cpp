/*
 * Checks the change from Strict to Transitional names at three levels: one relationship type, the
 * namespace tables, and whole XML texts. The table test walks the tables in names.hpp, so a new
 * Strict form with a prefix also needs its binding in strict_namespaces and in one of the
 * Transitional tables. The text test builds input and expected output with the same helpers, given
 * Strict or Transitional URIs, so whatever a helper writes by itself must come through unchanged.
 */
#include "xml/strict.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

#include "xml/names.hpp"

using namespace quirewell::xml;

namespace {

constexpr const char* kStrictA = "http://purl.oclc.org/ooxml/drawingml/main";
// Has no slash at its end, since it serves both as a namespace and, with "/chart" or the like
// added, as the start of a relationship type.
constexpr const char* kStrictR = "http://purl.oclc.org/ooxml/officeDocument/relationships";

TEST(StrictForms, RelationshipTypesTakeTheirTransitionalSpelling) {
    const std::string t = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    struct Case {
        std::string type, expected;
    };
    // Swapping the leading part is not enough: "extendedProperties" also becomes
    // "extended-properties". The leading part must end at a slash, so "relationshipsX/chart" stays
    // as it is, and so does the bare namespace, which names no type.
    const Case cases[] = {
        {std::string(kStrictR) + "/chart", t + "chart"},
        {std::string(kStrictR) + "/customXmlProps", t + "customXmlProps"},
        {std::string(kStrictR) + "/extendedProperties", t + "extended-properties"},
        {std::string(kStrictR) + "/customProperties", t + "custom-properties"},
        {t + "chart", t + "chart"},
        {"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
         "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing"},
        {"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
         "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"},
        {std::string(kStrictR) + "X/chart", std::string(kStrictR) + "X/chart"},
        {std::string(kStrictR), std::string(kStrictR)},
    };
    for (const Case& c : cases) EXPECT_EQ(transitional_relationship(c.type), c.expected) << c.type;
}

TEST(StrictForms, EveryPrefixedFormIsReadUnderItsTransitionalPrefix) {
    for (const auto& f : names::strict_forms) {
        ASSERT_EQ(names::transitional_namespace(f.strict), f.transitional) << f.strict;
        // A form without a prefix has only its mapping to check; the tables below are keyed by
        // prefix.
        if (f.prefix.empty()) continue;
        bool listed = false;
        for (const auto& [prefix, uri] : names::strict_namespaces)
            listed = listed || (prefix == f.prefix && uri == f.strict);
        EXPECT_TRUE(listed) << f.strict;
        bool same_prefix = false;
        // Spans give both tables one type, so one loop can search them; a match in either is
        // enough.
        for (const auto& table : {std::span<const names::Binding>(names::body_namespaces),
                                  std::span<const names::Binding>(names::package_namespaces)})
            for (const auto& [prefix, uri] : table)
                same_prefix = same_prefix || (prefix == f.prefix && uri == f.transitional);
        EXPECT_TRUE(same_prefix) << f.strict;
    }
    // The lookup goes one way: a Transitional namespace gives nothing, and neither does an
    // unlisted one that merely begins like a Strict one.
    EXPECT_FALSE(names::transitional_namespace(names::ns_drawingml));
    EXPECT_FALSE(names::transitional_namespace("http://purl.oclc.org/ooxml/drawingml/unknown"));
}

// Only declarations, and the graphic kind of a DrawingML graphicData, change; every other
// attribute value and all character data stay as written.
TEST(StrictForms, TextTakesTransitionalNamespaces) {
    const std::string sa = kStrictA, sr = kStrictR, sc = "http://purl.oclc.org/ooxml/drawingml/chart",
                      sd = "http://purl.oclc.org/ooxml/drawingml/diagram",
                      sw = "http://purl.oclc.org/ooxml/wordprocessingml/main";
    const std::string ta(names::ns_drawingml), tr(names::ns_r), tc(names::ns_chart), td(names::ns_diagram),
        tw(names::ns_w);
    // The Strict URI in the character data and in v is fixed, whatever the arguments, so a plain
    // search and replace over the text would fail here. The declaration of r is in single quotes,
    // which must be kept.
    auto chart = [&](const std::string& c, const std::string& a, const std::string& r) {
        return "<c:chartSpace xmlns:c=\"" + c + "\" xmlns:a=\"" + a + "\" xmlns:r='" + r + "'><c:t>" + sa +
               "</c:t><c:x r:id=\"rId1\" v=\"" + sa + "\"/></c:chartSpace>";
    };
    // Two siblings each declare r anew, so both declarations have to change, not just the first.
    auto nested = [&](const std::string& dgm, const std::string& r) {
        return "<?xml version=\"1.0\"?><dgm:l xmlns:dgm=\"" + dgm + "\"><dgm:shape xmlns:r=\"" + r +
               "\" r:blip=\"\"/><dgm:shape xmlns:r=\"" + r + "\" r:blip=\"\"/></dgm:l>";
    };
    // Only the uri of graphicData follows the kind argument. The same attribute on a:ext inside it
    // and on w:x beside it always holds the Strict chart URI and must stay.
    auto graphic = [&](const std::string& w, const std::string& a, const std::string& kind) {
        return "<w:d xmlns:w=\"" + w + "\" xmlns:a=\"" + a + "\"><a:graphicData uri=\"" + kind + "\"><a:ext uri=\"" +
               sc + "\"/></a:graphicData><w:x uri=\"" + sc + "\"/></w:d>";
    };
    struct Case {
        std::string text;
        std::optional<std::string> expected;  // nothing: left as it is
    };
    // In the fourth case the Strict graphic kind alone, under Transitional declarations, is enough
    // to cause a rewrite. In the last, a and b name different namespaces until a takes its
    // Transitional form; then a:v and b:v would be one attribute given twice, so the whole text is
    // refused.
    const Case cases[] = {
        {chart(sc, sa, sr), chart(tc, ta, tr)},
        {nested(sd, sr), nested(td, tr)},
        {graphic(sw, sa, sc), graphic(tw, ta, tc)},
        {graphic(tw, ta, sc), graphic(tw, ta, tc)},
        {"<x xmlns=\"http://purl.oclc.org/ooxml/officeDocument/customXml\"/>",
         "<x xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\"/>"},
        // Nothing Strict, a namespace the published list does not hold, or only values and text
        // naming one.
        {chart(tc, ta, tr), std::nullopt},
        {"<x xmlns:u=\"http://purl.oclc.org/ooxml/unknown\"/>", std::nullopt},
        {"<x v=\"" + sa + "\">" + sa + "</x>", std::nullopt},
        {"<g:graphicData xmlns:g=\"urn:other\" uri=\"" + sc + "\"/>", std::nullopt},
        // Not XML to its end: left for what it is.
        {"<x xmlns:a=\"" + sa + "\">", std::nullopt},
        {"<x xmlns:a=\"" + sa + "\"><y a=\"1></y></x>", std::nullopt},
        // Two attributes that would have one name.
        {"<x xmlns:a=\"" + sa + "\" xmlns:b=\"" + ta + "\" a:v=\"1\" b:v=\"2\"/>", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(transitional_text(c.text), c.expected) << c.text;
}

}  // namespace
