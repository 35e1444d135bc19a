/*
 * Holds compile-time string views and small tables with no code to run; being inline constexpr,
 * each is one object shared by the sources that include it. The name's prefix tells the use: part_
 * for paths in the zip, rel_ for relationship types, ct_ for content types, ns_ and uri_ for
 * namespaces and similar identifiers. Many differ by a single segment, so a constant of one group
 * cannot stand in for its neighbour in another. The using-directive makes the strings of
 * xml::names reachable through this namespace as well.
 */
#pragma once
// Fixed strings of the public formats the package layer reads and writes: namespace URIs,
// relationship types, content types, part names and the names of the single-file XML forms.
// Every string here is spelt exactly as the published standards define it and real files carry it
// (ECMA-376 / ISO/IEC 29500, the Office extension vocabularies, the 2003 XML schema).
#include <array>
#include <string_view>
#include <utility>

#include "xml/names.hpp"

namespace quirewell::docx::names {

// The namespaces and package part names of the container layer.
using namespace xml::names;

// The 2003 single-file XML vocabulary.
inline constexpr std::string_view ns_w2003 = "http://schemas.microsoft.com/office/word/2003/wordml";
// Has to be declared above w2003_namespaces, whose constant initializer reads it; the same goes
// for the other two URIs in that table.
inline constexpr std::string_view ns_wx2003 = "http://schemas.microsoft.com/office/word/2003/auxHint";
// The namespace of aml:annotation, the element whose w:type takes one of the ann_ values near the
// end.
inline constexpr std::string_view ns_aml = "http://schemas.microsoft.com/aml/2001/core";

// The "w:uri" of the compatibility settings of word-processing documents.
inline constexpr std::string_view compat_setting_uri = "http://schemas.microsoft.com/office/word";

// The bindings the 2003 single-file XML reader adds to the tables above.
inline constexpr std::array<Binding, 3> w2003_namespaces{{
    {"w", ns_w2003},
    {"wx", ns_wx2003},
    {"aml", ns_aml},
}};

// Easily confused with rel_core_props, which has an extra "relationships" segment: this one
// qualifies elements inside the part, the other leads to the part.
inline constexpr std::string_view ns_core_props =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
// The closing slash belongs to the name. XML compares namespace names character by character, so
// without it dc:title would be in a different namespace. The same holds for ns_dcterms and
// ns_dcmitype.
inline constexpr std::string_view ns_dc = "http://purl.org/dc/elements/1.1/";
// No "relationships" segment, which is what tells a namespace here from the relationship types of
// the same family.
inline constexpr std::string_view ns_bibliography =
    "http://schemas.openxmlformats.org/officeDocument/2006/bibliography";
inline constexpr std::string_view ns_dcterms = "http://purl.org/dc/terms/";

// ---- part names -------------------------------------------------------------------------------
// The folder of the main document and the parts it relates to.
inline constexpr std::string_view main_folder = "word/";
// Part names are written without a leading slash, as zip entries are. A relationship target is
// relative to the folder of its source part, so "fontTable.xml" related from here means
// main_folder plus that text, "word/fontTable.xml".
inline constexpr std::string_view part_main = "word/document.xml";
// Lies outside main_folder because document properties are related from the package root, not from
// the main part.
inline constexpr std::string_view part_core_props = "docProps/core.xml";
// fonts.cpp uses this as a key twice, for the table's bytes in the pass-through map and for its
// entry in the manifest, so what stores them must use the same spelling.
inline constexpr std::string_view part_font_table = "word/fontTable.xml";
inline constexpr std::string_view part_custom_props = "docProps/custom.xml";
// The name the macro project is kept under.
inline constexpr std::string_view part_vba_project = "word/vbaProject.bin";

// ---- relationship types -----------------------------------------------------------------------
inline constexpr std::string_view rel_office_document =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
// Document properties set by the user, not to be taken for rel_custom_xml, which leads to custom
// XML data parts.
inline constexpr std::string_view rel_custom_props =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
// Starts with "package/2006" where most types here start with "officeDocument/2006", so it cannot
// be built from their common base.
inline constexpr std::string_view rel_core_props =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
// These are the Transitional spellings. Strict files use another base for the same types, so a raw
// Strict type does not equal these until it has been translated.
inline constexpr std::string_view rel_styles =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::string_view rel_numbering =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";
inline constexpr std::string_view rel_footnotes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes";
inline constexpr std::string_view rel_endnotes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes";
inline constexpr std::string_view rel_comments =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
// A prefix of rel_custom_xml_props, so compare whole strings: a starts-with test would take the
// properties part for the data part.
inline constexpr std::string_view rel_custom_xml =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
// A document may have several header and footer relationships of the same type; the id tells them
// apart, not this string.
inline constexpr std::string_view rel_header =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline constexpr std::string_view rel_footer =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
inline constexpr std::string_view rel_image =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
// The target is commonly a URL rather than a part. The manifest marks such a relationship "E" and
// does not apply the part-name check to its target.
inline constexpr std::string_view rel_hyperlink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// ---- drawings: graphic frames and the parts they lead to --------------------------------------
inline constexpr std::string_view rel_chart =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
// A SmartArt frame refers to its data, layout, quick style and colours by four separate
// relationship ids, so these types are used together.
inline constexpr std::string_view rel_diagram_data =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData";
// A Microsoft extension with its own host and year, unlike the other four diagram types;
// ct_diagram_drawing differs from its siblings in the same way.
inline constexpr std::string_view rel_diagram_drawing =
    "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing";
inline constexpr std::string_view rel_diagram_layout =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramLayout";
inline constexpr std::string_view rel_diagram_quick_style =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramQuickStyle";
inline constexpr std::string_view rel_diagram_colors =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramColors";
// SmartArt parts: content types, namespaces and the prefixes of the published definition ids.
inline constexpr std::string_view ct_chart = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
inline constexpr std::string_view ct_diagram_data =
    "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml";
inline constexpr std::string_view ct_diagram_layout =
    "application/vnd.openxmlformats-officedocument.drawingml.diagramLayout+xml";
// The content type says "diagramStyle" where the relationship type says "diagramQuickStyle", so
// neither can be derived from the other.
inline constexpr std::string_view ct_diagram_style =
    "application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml";
inline constexpr std::string_view ct_diagram_colors =
    "application/vnd.openxmlformats-officedocument.drawingml.diagramColors+xml";
inline constexpr std::string_view ct_diagram_drawing = "application/vnd.ms-office.drawingml.diagramDrawing+xml";
inline constexpr std::string_view uri_ink = "http://schemas.microsoft.com/office/word/2010/wordprocessingInk";
inline constexpr std::string_view uri_chartex = "http://schemas.microsoft.com/office/drawing/2014/chartex";
// InkML has a registered type of its own, without the vendor prefix that the drawing types above
// carry.
inline constexpr std::string_view ct_inkml = "application/inkml+xml";
// The "uri" of "a:graphicData" for each kind of drawing the writer frames.
inline constexpr std::string_view uri_picture = "http://schemas.openxmlformats.org/drawingml/2006/picture";
// The same text is the namespace of the chart markup. rel_chart has "officeDocument" and
// "relationships" in place of "drawingml", and the two are not interchangeable.
inline constexpr std::string_view uri_chart = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr std::string_view uri_diagram = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
// Shape, group and canvas differ only in their last word, so a test on a shared prefix cannot tell
// which kind of drawing a frame holds.
inline constexpr std::string_view uri_shape = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
inline constexpr std::string_view uri_group = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
inline constexpr std::string_view uri_canvas = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas";
// The extension that marks a drawing's alternative text as decorative, and its namespace.
inline constexpr std::string_view uri_decorative_ext = "{C183D7F6-B498-43B3-948B-1728B52AA6E4}";
inline constexpr std::string_view ns_decorative = "http://schemas.microsoft.com/office/drawing/2017/decorative";

// ---- content types ----------------------------------------------------------------------------
inline constexpr std::string_view ct_custom_props =
    "application/vnd.openxmlformats-officedocument.custom-properties+xml";
inline constexpr std::string_view ct_octet_stream = "application/octet-stream";
// Applies to every .rels part, and is usually declared once in [Content_Types].xml as the default
// for that extension.
inline constexpr std::string_view ct_relationships = "application/vnd.openxmlformats-package.relationships+xml";
inline constexpr std::string_view ct_xml = "application/xml";
inline constexpr std::string_view ct_core_props = "application/vnd.openxmlformats-package.core-properties+xml";
// Word-processing parts: this prefix, a suffix ("document.main", "styles", "header", …) and "+xml".
inline constexpr std::string_view ct_wml_prefix = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// ---- what the package writer adds ----------------------------------------------------------
inline constexpr std::string_view rel_settings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
inline constexpr std::string_view rel_theme =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
// Spelt with a hyphen, as are the matching namespace and content type, whereas most types of this
// family use camel case.
inline constexpr std::string_view rel_extended_props =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
// Normally belongs to the settings part's relationships, not the main part's, with a target
// outside the package.
inline constexpr std::string_view rel_attached_template =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate";
inline constexpr std::string_view rel_font_table =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable";
// Differs from the types above in host and path, as does its content type; both go with
// part_vba_project.
inline constexpr std::string_view rel_vba_project = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
inline constexpr std::string_view ct_vba_project = "application/vnd.ms-office.vbaProject";
// The three comment extension types have different dates in their paths, and one date has no
// month, so each is written out in full. Their years need not match the namespaces either: 2011
// here, 2012 in ns_w15.
inline constexpr std::string_view rel_comments_extended =
    "http://schemas.microsoft.com/office/2011/relationships/commentsExtended";
inline constexpr std::string_view rel_comments_ids =
    "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds";
inline constexpr std::string_view rel_comments_extensible =
    "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible";

// Follows from part_main: its folder, then "_rels/", then its file name with ".rels" added. If
// part_main changes, this must change with it.
inline constexpr std::string_view part_main_rels = "word/_rels/document.xml.rels";
inline constexpr std::string_view part_app_props = "docProps/app.xml";
// The part's name in the package. The copy kept for re-saving lies under kept_theme::kKey instead,
// so looking up this name does not find that record.
inline constexpr std::string_view part_theme = "word/theme/theme1.xml";

// Content types of the main part, one per package flavour.
inline constexpr std::string_view ct_main_document =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
// Not reachable through ct_wml_prefix. That prefix with "document.main" and "+xml" gives
// ct_main_document, but the macro types have a different vendor tree.
inline constexpr std::string_view ct_main_macro_document = "application/vnd.ms-word.document.macroEnabled.main+xml";
inline constexpr std::string_view ct_main_template =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
// Not the macro document's type with one word swapped: "template" is followed by
// "macroEnabledTemplate", not "macroEnabled".
inline constexpr std::string_view ct_main_macro_template =
    "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";
inline constexpr std::string_view ct_theme = "application/vnd.openxmlformats-officedocument.theme+xml";
inline constexpr std::string_view ct_extended_props =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";

inline constexpr std::string_view rel_custom_xml_props =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXmlProps";
// Ends in "customXmlProperties" where the relationship type above says "customXmlProps".
inline constexpr std::string_view ct_custom_xml_props =
    "application/vnd.openxmlformats-officedocument.customXmlProperties+xml";
inline constexpr std::string_view ns_custom_xml = "http://schemas.openxmlformats.org/officeDocument/2006/customXml";

// The namespaces of the comment extension parts.
inline constexpr std::string_view ns_w15 = "http://schemas.microsoft.com/office/word/2012/wordml";
// This and the next end in a short segment after "wordml", and that segment is part of the name;
// cutting it off gives a different namespace.
inline constexpr std::string_view ns_w16cid = "http://schemas.microsoft.com/office/word/2016/wordml/cid";
inline constexpr std::string_view ns_w16cex = "http://schemas.microsoft.com/office/word/2018/wordml/cex";
inline constexpr std::string_view ns_extended_props =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
inline constexpr std::string_view ns_dcmitype = "http://purl.org/dc/dcmitype/";
// Core property dates carry xsi:type="dcterms:W3CDTF". The attribute's value itself uses a prefix,
// so both this namespace and ns_dcterms must be bound where it is written.
inline constexpr std::string_view ns_xsi = "http://www.w3.org/2001/XMLSchema-instance";

// ---- custom properties ------------------------------------------------------------------------
// The format identifier of user-defined properties.
inline constexpr std::string_view fmtid_user_defined = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

// ---- single-file XML forms --------------------------------------------------------------------
// The processing instruction that names the program of both single-file XML forms.
inline constexpr std::string_view mso_application_pi = R"(<?mso-application progid="Word.Document"?>)";
// Local name of the 2003 single-file XML root element.
inline constexpr std::string_view w2003_root = "wordDocument";
// Must remain "w:" followed by w2003_root, with the prefix that w2003_namespaces binds to
// ns_w2003. Use the local name once the prefix has been resolved, and this form where the
// qualified name is needed.
inline constexpr std::string_view w2003_root_qname = "w:wordDocument";
// Annotation types of the 2003 single-file XML (values of w:type on aml:annotation).
inline constexpr std::string_view ann_comment = "Word.Comment";
// Begins with the whole of ann_comment, so a starts-with test for a comment would also match its
// range marks; compare the full value.
inline constexpr std::string_view ann_comment_start = "Word.Comment.Start";
inline constexpr std::string_view ann_comment_end = "Word.Comment.End";
// Bookmarks have just the two range marks here, with no bare "Word.Bookmark" to match the one for
// comments.
inline constexpr std::string_view ann_bookmark_start = "Word.Bookmark.Start";
inline constexpr std::string_view ann_bookmark_end = "Word.Bookmark.End";
// Insertions and deletions are single values with no Start and End forms, so code that pairs range
// marks does not apply to them.
inline constexpr std::string_view ann_insertion = "Word.Insertion";
inline constexpr std::string_view ann_deletion = "Word.Deletion";

// The attributes of "w:documentProtection" that carry its password verifier, in writing order.
inline constexpr std::array<std::string_view, 16> protection_hash_attrs{"w:algorithmName",
                                                                        "w:hashValue",
                                                                        "w:saltValue",
                                                                        "w:spinCount",
                                                                        "w:cryptProviderType",
                                                                        "w:cryptAlgorithmClass",
                                                                        "w:cryptAlgorithmType",
                                                                        "w:cryptAlgorithmSid",
                                                                        "w:cryptSpinCount",
                                                                        "w:cryptProvider",
                                                                        "w:algIdExt",
                                                                        "w:algIdExtSource",
                                                                        "w:cryptProviderTypeExt",
                                                                        "w:cryptProviderTypeExtSource",
                                                                        "w:hash",
                                                                        "w:salt"};

}  // namespace quirewell::docx::names
