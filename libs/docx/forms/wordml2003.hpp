#pragma once
// Reading the 2003 single-file XML form: the whole document is converted into the parts of an
// Office Open XML package held in memory, which the DOCX reader then reads like any package.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/common/container.hpp"
#include "docx/common/error.hpp"
#include "docx/write/part_rels.hpp"

namespace quirewell::docx::wordml2003 {

// The package that a 2003 single-file XML document converts into.
DocxResult<Package> convert(std::string_view bytes);

// Whether an element or attribute name is kept: no prefix, "xml", or a body namespace prefix.
bool keep(std::string_view name);
// The Office Open XML spelling of a 2003 name ("w:fareast" → "w:eastAsia", "w:h-ansi" → "w:hAnsi").
std::string rename(std::string_view name);
// The attributes that pass `keep`, renamed, in order.
Attrs attrs(const Attrs& list);
El val_el(std::string_view name, std::string_view value);
// w:numPr from the children of a w:listPr.
El list_pr(const El& list_pr);

// The state of one conversion. Slots index `rels`: 0 the main document, 1 footnotes,
// 2 endnotes, 3 comments, 4 + n the n-th header or footer part. The four sets alone would give
// a header's picture or link a relationship of the main document, which the header part cannot
// reach: the logo of every letterhead would be lost on opening.
struct Conv {
    std::vector<write::PartRels> rels = std::vector<write::PartRels>(4);
    std::vector<Node> footnotes;
    std::vector<Node> endnotes;
    std::vector<Node> comments;
    std::vector<std::pair<std::string, El>> header_parts;
    std::map<std::string, std::string, std::less<>> media;  // picture name → "media/imageN.ext"
    PartMap parts;
    int64_t next_note_id = 1;
    uint64_t stories = 0;

    std::vector<Node> node(const El& el, std::size_t slot, int depth);
    std::vector<Node> kids(const El& el, std::size_t slot, int depth);
    El section(const El& sect_pr, std::size_t slot, int depth);
    El hyperlink(const El& hlink, std::size_t slot, int depth);
    std::vector<Node> annotation(const El& ann, std::size_t slot, int depth);

    // Decodes the pictures of w:binData elements below `el` into parts.
    DocxResult<void> collect_media(const El& el, int depth, uint64_t& media_bytes);
    // Stores an XML part: the declaration, then the element.
    void put(const std::string& name, const El& el);
    // Stores the relationships part of a slot under the main folder, when it has any.
    void put_rels(std::string_view file, std::size_t slot);
};

}  // namespace quirewell::docx::wordml2003
