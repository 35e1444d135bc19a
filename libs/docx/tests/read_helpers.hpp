#pragma once
// Helpers of the reader's tests: small packages built from part texts, and the body text of a
// document in the form the fixtures' expectation files hold.
#include <string>
#include <utility>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docx/common/container.hpp"
#include "docx/read/read.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::testing {

inline constexpr const char* kNs =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")"
    R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
    R"( xmlns:wpg="http://schemas.microsoft.com/office/word/2010/wordprocessingGroup")"
    R"( xmlns:wpc="http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas")"
    R"( xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart")"
    R"( xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram")"
    R"( xmlns:wpi="http://schemas.microsoft.com/office/word/2010/wordprocessingInk")"
    R"( xmlns:cx1="http://schemas.microsoft.com/office/drawing/2015/9/8/chartex")"
    R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")"
    R"( xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml")"
    R"( xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office")"
    R"( xmlns:w10="urn:schemas-microsoft-com:office:word")";

inline std::string rel_xml(const std::vector<std::vector<std::string>>& rels) {
    std::string s =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (const auto& r : rels) {
        s += "<Relationship Id=\"" + r[0] + "\" Type=\"" + r[1] + "\" Target=\"" + r[2] + "\"";
        if (r.size() > 3) s += " TargetMode=\"External\"";
        s += "/>";
    }
    return s + "</Relationships>";
}

inline const std::string kOfficeDoc =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline const std::string kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A package: the main part "word/document.xml" with `body` inside "w:body", its relationships
// and further parts.
struct Pkg {
    std::string body{};
    std::vector<std::vector<std::string>> rels{};  // id, type (suffix of the officeDocument base or a full URI), target
    std::vector<std::pair<std::string, std::string>> parts{};
    std::string root_extra{};  // children of w:document before w:body

    Package build() const {
        Package p;
        p.parts["[Content_Types].xml"] =
            R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/></Types>)";
        p.parts["_rels/.rels"] = rel_xml({{"rId1", kOfficeDoc, "word/document.xml"}});
        p.parts["word/document.xml"] =
            std::string("<w:document") + kNs + ">" + root_extra + "<w:body>" + body + "</w:body></w:document>";
        std::vector<std::vector<std::string>> full;
        for (auto r : rels) {
            if (r[1].find("://") == std::string::npos) r[1] = kRelBase + r[1];
            full.push_back(r);
        }
        if (!full.empty()) p.parts["word/_rels/document.xml.rels"] = rel_xml(full);
        for (const auto& [n, b] : parts) p.parts[n] = b;
        return p;
    }
};

// Wraps story content in the namespace declarations of a part root.
inline std::string part_xml(const std::string& root, const std::string& content) {
    return "<" + root + kNs + ">" + content + "</" + root + ">";
}

inline doc::Document read_body(const std::string& body) {
    auto d = read::read_opened(Pkg{body}.build());
    if (!d) return doc::Document();
    return std::move(*d);
}

// The text of a paragraph as the expectation files hold it: objects give the text they carry
// (a field its result), equations nothing; page and column breaks read as line feeds.
inline std::string para_line(const doc::para::Paragraph& p) {
    std::string out;
    std::size_t obj = 0;
    for (std::size_t i = 0; i < p.text.size();) {
        if (p.text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
            if (obj < p.objects.size()) {
                const auto& o = p.objects[obj];
                if (!o.is<doc::para::obj::Equation>()) out += o.plain_text();
            }
            ++obj;
            i += 3;
            continue;
        }
        char c = p.text[i++];
        if (c == '\x0C' || c == '\x0E') c = '\n';
        out += c;
    }
    return out;
}

inline void body_lines(const doc::Blocks& blocks, std::vector<std::string>& out) {
    for (const auto& b : blocks) {
        if (const auto* p = b->para())
            out.push_back(para_line(*p));
        else if (const auto* t = b->table())
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) body_lines(cell.blocks, out);
    }
}

inline std::string escape_line(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// A reader of a one-paragraph main part, for tests of the reader's own passes; tests may replace
// the package and the relationships before using it.
struct ReaderFixture {
    Package pkg = Pkg{"<w:p/>"}.build();
    Rels root_rels, rels;
    read::Reader r{pkg, "word/document.xml", root_rels, rels};
};

}  // namespace quirewell::docx::testing
