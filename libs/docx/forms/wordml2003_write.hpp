#pragma once
// Writing the 2003 single-file XML form. The parts of an ordinary package are read back as
// element trees and rewritten into one wordDocument tree: stories referred to (notes, comments,
// headers, footers) are inlined where they are referred to, revisions, bookmarks and comment
// ranges become annotations, pictures travel as Base64 in w:binData with VML shapes, and every
// element outside a fixed list is left out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"
#include "docx/common/container.hpp"
#include "docx/common/error.hpp"

namespace quirewell::docx::wordml2003_write {

// ---- names and values ----
// The 2003 spelling of a 2006 name ("w:bCs" → "w:b-cs", "w:eastAsia" → "w:fareast").
std::string rename(std::string_view name);
// The attributes of a 2006 element that survive in 2003, renamed, on/off values normalised.
Attrs attrs(const El& el);
// w:nfc with the numeric code of a w:numFmt keyword.
El nfc(const El& num_fmt);
// w:listPr from the children of a w:numPr.
El list_pr(const std::vector<Node>& num_pr_children);
// A w:tblLook holding exactly one attribute.
El attr_el(const Attr& attr);
// The number with at most two decimals, trailing zeros and point removed.
std::string trim_num(double value);

// ---- story conversion ----
// The hash of an annotation key: the family letter and the source id.
struct AnnKeyHash {
    std::size_t operator()(const std::pair<char, std::string>& k) const noexcept {
        return std::hash<std::string>()(k.second) * 31 + static_cast<unsigned char>(k.first);
    }
};

struct Conv {
    const Package* pkg = nullptr;
    Rels rels;
    std::unordered_map<std::string, El> footnotes;
    std::unordered_map<std::string, El> endnotes;
    std::unordered_map<std::string, El> comments;
    Rels footnote_rels;
    Rels endnote_rels;
    Rels comment_rels;
    std::optional<El> styles;
    std::optional<El> numbering;
    std::optional<El> settings;
    std::unordered_map<std::string, std::string> bin_names;
    std::vector<El> bins;
    std::unordered_map<std::pair<char, std::string>, int64_t, AnnKeyHash> ann_ids;
    int64_t next_ann = 0;
    int64_t next_shape = 1025;
    uint64_t inlined = 0;
    bool nested = false;

    // The converter of a package whose main part has the relationships `main_rels`.
    Conv(const Package& package, Rels main_rels);

    std::vector<Node> kids(const El& el, const Rels& rels, std::string_view ctx, int depth);
    std::vector<Node> node(const El& el, const Rels& rels, std::string_view ctx, int depth);
    El annotation(std::string_view kind, int64_t number, Attrs extras, std::optional<std::vector<Node>> content);
    int64_t ann_id(char kind, std::string_view id);
    std::vector<Node> comment(const El& reference, int depth);
    El section(const El& sect_pr, const Rels& rels, int depth);
    std::vector<Node> picture(const El& drawing, const Rels& rels);
    std::optional<std::string> bin_for(std::string_view target);
};

// ---- document assembly ----
// Merges default property elements into the container (w:pPr or w:rPr) of a style; the style's
// own properties win.
void fold(El& style, std::string_view container, const std::vector<El>& defaults);

// The 2003 single-file XML of a document: the parts of a plain .docx package converted with the
// document's core properties. Fails with the package writer's error or when the main part does not
// parse.
DocxResult<std::string> write(const doc::Document& document);

}  // namespace quirewell::docx::wordml2003_write
