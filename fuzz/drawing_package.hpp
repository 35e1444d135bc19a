/*
 * Builds a small document package in memory, as a map from part names to bytes, without touching
 * any file. The root relationships name the main part, whose own relationships lead by id to the
 * chart, diagram, picture, ink and object parts. The main part itself is left unset, so a caller
 * stores its bytes under "word/document.xml" before reading the package. Part names, relationship
 * targets and content types have to agree, or an id no longer leads to its part.
 */
#pragma once
// The package the drawing fuzz targets read: a chart, a SmartArt diagram with its drawing, a
// picture, an ink part and an embedded object under fixed relationship ids (rChart, rData,
// rLayout, rDrawing, rImage, rInk, rOle); the target puts its input in as the main part.
#include <string>
#include <string_view>

#include "docx/common/container.hpp"

namespace drawing_fuzz {

constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Nothing is escaped, so the arguments must already be fit for XML attribute values.
inline std::string rel(std::string_view id, std::string_view type, std::string_view target) {
    std::string t(type);
    // A type holding "://" is taken whole, others get the common prefix: "chart" becomes kRel +
    // "chart", while the diagram drawing type has a base of its own.
    if (t.find("://") == std::string::npos) t = std::string(kRel) + t;
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + t + "\" Target=\"" + std::string(target) + "\"/>";
}

// Returned by value; the fuzz targets keep one static package and copy it for each input, so no
// input sees another's main part.
inline quirewell::docx::Package base_package() {
    quirewell::docx::Package p;
    // The override gives the ink part its own type, where the xml default would make it plain XML.
    // Part names here start with a slash, the map's keys do not.
    p.parts["[Content_Types].xml"] =
        R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"
        R"(<Override PartName="/customXml/item1.xml" ContentType="application/inkml+xml"/></Types>)";
    p.parts["_rels/.rels"] = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                             rel("r1", "officeDocument", "word/document.xml") + "</Relationships>";
    // Targets are relative to word/: "charts/chart1.xml" is the key "word/charts/chart1.xml", and
    // "../customXml/item1.xml" climbs out to "customXml/item1.xml".
    p.parts["word/_rels/document.xml.rels"] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
        rel("rChart", "chart", "charts/chart1.xml") + rel("rData", "diagramData", "diagrams/data1.xml") +
        rel("rLayout", "diagramLayout", "diagrams/layout1.xml") +
        rel("rDrawing", "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
            "diagrams/drawing1.xml") +
        rel("rImage", "image", "media/image1.png") + rel("rInk", "customXml", "../customXml/item1.xml") +
        rel("rOle", "oleObject", "embeddings/oleObject1.bin") + "</Relationships>";
    // The categories and values are literals inside the chart, so no workbook is needed. The
    // values 1 and -3 put mixed signs into a percent-stacked bar.
    p.parts["word/charts/chart1.xml"] =
        R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart><c:title><c:tx><c:rich><a:p><a:r><a:t>T</a:t></a:r></a:p></c:rich></c:tx></c:title><c:plotArea><c:barChart><c:barDir val="col"/><c:grouping val="percentStacked"/>)"
        R"(<c:ser><c:tx><c:v>A</c:v></c:tx><c:cat><c:strLit><c:ptCount val="2"/><c:pt idx="0"><c:v>x</c:v></c:pt><c:pt idx="1"><c:v>y</c:v></c:pt></c:strLit></c:cat><c:val><c:numLit><c:ptCount val="2"/><c:pt idx="0"><c:v>1</c:v></c:pt><c:pt idx="1"><c:v>-3</c:v></c:pt></c:numLit></c:val></c:ser>)"
        R"(</c:barChart></c:plotArea><c:legend/></c:chart></c:chartSpace>)";
    // The two connections run 0 to 1 and 1 to 0, a cycle that following them must not turn into
    // endless recursion.
    p.parts["word/diagrams/data1.xml"] =
        R"(<dgm:dataModel xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><dgm:ptLst><dgm:pt modelId="0" type="doc"/><dgm:pt modelId="1"><dgm:t><a:p><a:r><a:t>A</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst><dgm:cxnLst><dgm:cxn modelId="c" srcId="0" destId="1"/><dgm:cxn modelId="d" srcId="1" destId="0"/></dgm:cxnLst></dgm:dataModel>)";
    p.parts["word/diagrams/layout1.xml"] = "<x/>";
    // The shape is extremely wide and flat: 12700 units are one point, so it is about 78740 points
    // by 1.
    p.parts["word/diagrams/drawing1.xml"] =
        R"(<dsp:drawing xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><dsp:spTree><dsp:sp><dsp:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="999999999" cy="12700"/></a:xfrm></dsp:spPr><dsp:txBody><a:p><a:r><a:t>A</a:t></a:r></a:p></dsp:txBody></dsp:sp></dsp:spTree></dsp:drawing>)";
    // Three plain bytes without a PNG signature: the relationship resolves, but there is no image
    // to decode.
    p.parts["word/media/image1.png"] = "PNG";
    p.parts["customXml/item1.xml"] = "<ink/>";
    p.parts["word/embeddings/oleObject1.bin"] = "OLE";
    return p;
}

}  // namespace drawing_fuzz
