#pragma once
// Namespace URIs of the Open Packaging Conventions and Office Open XML vocabularies, and the
// tables that give each one its canonical prefix when a tree is parsed (see tree.hpp). Every
// string here is spelt exactly as the published standards define it and real files carry it
// (ECMA-376 / ISO/IEC 29500 and the Office extension vocabularies).
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace quirewell::xml::names {

using Binding = std::pair<std::string_view, std::string_view>;  // (prefix, namespace URI)

// ---- namespaces -------------------------------------------------------------------------------
inline constexpr std::string_view ns_w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view ns_r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view ns_mc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr std::string_view ns_xml = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view ns_xmlns = "http://www.w3.org/2000/xmlns/";
inline constexpr std::string_view ns_package_rels = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view ns_content_types = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view ns_custom_props =
    "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
inline constexpr std::string_view ns_vt = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
inline constexpr std::string_view ns_flat_package = "http://schemas.microsoft.com/office/2006/xmlPackage";

// DrawingML, its charts and diagrams (the diagram URNs name built-in layouts, colours and styles).
inline constexpr std::string_view ns_drawingml = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view ns_chart = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr std::string_view ns_diagram = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
inline constexpr std::string_view ns_diagram_drawing = "http://schemas.microsoft.com/office/drawing/2008/diagram";
inline constexpr std::string_view diagram_layout_prefix = "urn:microsoft.com/office/officeart/2005/8/layout/";
inline constexpr std::string_view diagram_colors_prefix = "urn:microsoft.com/office/officeart/2005/8/colors/";
inline constexpr std::string_view diagram_quick_style_prefix = "urn:microsoft.com/office/officeart/2005/8/quickstyle/";

// The declaration every part begins with.
inline constexpr std::string_view xml_declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// Namespaces of story parts; also the declarations written on their roots, in this order.
inline constexpr std::array<Binding, 29> body_namespaces{{
    {"w", ns_w},
    {"r", ns_r},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"mc", ns_mc},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
    {"wpi", "http://schemas.microsoft.com/office/word/2010/wordprocessingInk"},
    {"w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
    {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"},
    {"wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"},
    {"dgm", "http://schemas.openxmlformats.org/drawingml/2006/diagram"},
    {"dsp", "http://schemas.microsoft.com/office/drawing/2008/diagram"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"w10", "urn:schemas-microsoft-com:office:word"},
    {"cx", "http://schemas.microsoft.com/office/drawing/2014/chartex"},
    {"cx1", "http://schemas.microsoft.com/office/drawing/2015/9/8/chartex"},
    {"cx2", "http://schemas.microsoft.com/office/drawing/2015/10/21/chartex"},
    {"cx3", "http://schemas.microsoft.com/office/drawing/2016/5/9/chartex"},
    {"cx4", "http://schemas.microsoft.com/office/drawing/2016/5/10/chartex"},
    {"cx5", "http://schemas.microsoft.com/office/drawing/2016/5/11/chartex"},
    {"cx6", "http://schemas.microsoft.com/office/drawing/2016/5/12/chartex"},
    {"cx7", "http://schemas.microsoft.com/office/drawing/2016/5/13/chartex"},
    {"cx8", "http://schemas.microsoft.com/office/drawing/2016/5/14/chartex"},
}};

// The value of mc:Ignorable on story roots.
inline constexpr std::string_view body_ignorable = "w14 w15 wp14";

// Namespaces of package-level parts.
inline constexpr std::array<Binding, 11> package_namespaces{{
    {"b", "http://schemas.openxmlformats.org/officeDocument/2006/bibliography"},
    {"rel", ns_package_rels},
    {"ct", ns_content_types},
    {"cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"dcterms", "http://purl.org/dc/terms/"},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    {"xml", ns_xml},
    {"ep", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
    {"op", ns_custom_props},
    {"vt", ns_vt},
}};

// Strict namespaces (ISO/IEC 29500-1) beside their Transitional forms (ECMA-376, ISO/IEC 29500-4).
// Those with a prefix are read under it, the prefix of their Transitional form; the others are
// only brought to their Transitional forms in markup carried into a package we write. Strict
// charts, diagrams and document properties are read under their prefixes too: named unknown,
// a Strict document's charts, SmartArt and properties would be lost on opening.
struct StrictForm {
    std::string_view prefix;
    std::string_view strict;
    std::string_view transitional;
};

inline constexpr std::array<StrictForm, 22> strict_forms{{
    {"w", "http://purl.oclc.org/ooxml/wordprocessingml/main", ns_w},
    {"r", "http://purl.oclc.org/ooxml/officeDocument/relationships", ns_r},
    {"wp", "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing",
     "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"a", "http://purl.oclc.org/ooxml/drawingml/main", ns_drawingml},
    {"pic", "http://purl.oclc.org/ooxml/drawingml/picture", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"m", "http://purl.oclc.org/ooxml/officeDocument/math",
     "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"dgm", "http://purl.oclc.org/ooxml/drawingml/diagram", ns_diagram},
    {"c", "http://purl.oclc.org/ooxml/drawingml/chart", ns_chart},
    {"ep", "http://purl.oclc.org/ooxml/officeDocument/extendedProperties",
     "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
    {"op", "http://purl.oclc.org/ooxml/officeDocument/customProperties", ns_custom_props},
    {"vt", "http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes", ns_vt},
    {"", "http://purl.oclc.org/ooxml/drawingml/chartDrawing",
     "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing"},
    {"", "http://purl.oclc.org/ooxml/drawingml/compatibility",
     "http://schemas.openxmlformats.org/drawingml/2006/compatibility"},
    {"", "http://purl.oclc.org/ooxml/drawingml/lockedCanvas",
     "http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas"},
    {"", "http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing",
     "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"},
    {"", "http://purl.oclc.org/ooxml/officeDocument/bibliography",
     "http://schemas.openxmlformats.org/officeDocument/2006/bibliography"},
    {"", "http://purl.oclc.org/ooxml/officeDocument/characteristics",
     "http://schemas.openxmlformats.org/officeDocument/2006/characteristics"},
    {"", "http://purl.oclc.org/ooxml/officeDocument/customXml",
     "http://schemas.openxmlformats.org/officeDocument/2006/customXml"},
    {"", "http://purl.oclc.org/ooxml/officeDocument/sharedTypes",
     "http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes"},
    {"", "http://purl.oclc.org/ooxml/spreadsheetml/main", "http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
    {"", "http://purl.oclc.org/ooxml/presentationml/main",
     "http://schemas.openxmlformats.org/presentationml/2006/main"},
    {"", "http://purl.oclc.org/ooxml/schemaLibrary/main", "http://schemas.openxmlformats.org/schemaLibrary/2006/main"},
}};

// The Strict namespaces read under the Transitional prefixes.
inline constexpr auto strict_namespaces = [] {
    constexpr std::size_t count = [] {
        std::size_t n = 0;
        for (const StrictForm& f : strict_forms) n += f.prefix.empty() ? 0 : 1;
        return n;
    }();
    std::array<Binding, count> out{};
    std::size_t at = 0;
    for (const StrictForm& f : strict_forms)
        if (!f.prefix.empty()) out[at++] = {f.prefix, f.strict};
    return out;
}();

// The Transitional form of a Strict namespace; nothing for any other text.
constexpr std::optional<std::string_view> transitional_namespace(std::string_view uri) {
    for (const StrictForm& f : strict_forms)
        if (f.strict == uri) return f.transitional;
    return std::nullopt;
}

// Namespaces of pre-release files read under the prefixes of their published forms: Word 2013
// previews wrote the comments-extended part (done and parent states) with this w15 namespace.
inline constexpr std::array<Binding, 1> alias_namespaces{{
    {"w15", "http://schemas.microsoft.com/office/word/2010/11/wordml"},
}};

// Further namespaces a markup-compatibility requirement may name.
inline constexpr std::array<Binding, 6> requirement_namespaces{{
    {"a14", "http://schemas.microsoft.com/office/drawing/2010/main"},
    {"w16se", "http://schemas.microsoft.com/office/word/2015/wordml/symex"},
    {"w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid"},
    {"w16cex", "http://schemas.microsoft.com/office/word/2018/wordml/cex"},
    {"w16sdtdh", "http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash"},
    {"w16", "http://schemas.microsoft.com/office/word/2018/wordml"},
}};

// ---- package part names ----------------------------------------------------------------------
inline constexpr std::string_view part_content_types = "[Content_Types].xml";
inline constexpr std::string_view part_package_rels = "_rels/.rels";

}  // namespace quirewell::xml::names
