#pragma once
// Carried parts: the parts the reader kept without modelling them (embedded objects and what
// they reach, the font table, custom XML, parts of unknown kinds) copied back into the package
// under free names with their relationships, and the register of part names in use during one
// save. Beside it, the small edits that bring carried markup up to date: relationship ids,
// extents, attributes and VML styles.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/drawing/graphic.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "docx/common/container.hpp"
#include "docx/common/manifest.hpp"
#include "docx/write/part_rels.hpp"
#include "docx/write/write.hpp"

namespace quirewell::docx::write::embed {

// Keys of the document's pass-through map that hold text records, not parts.
inline constexpr std::string_view kCustomXmlRoots = "quirewell:customXml.roots";
inline constexpr std::string_view kUnmodelledRoots = "quirewell:unmodelled.roots";
inline constexpr std::string_view kVbaRelated = "quirewell:vbaProject.related";

// One part copied into the package being written.
struct CarriedPart {
    std::string name;
    std::string bytes;
    std::string content_type;
    PartRels rels;
};

// Old part name → its name in the package being written.
using NameMap = std::unordered_map<std::string, std::string>;

class EmbedWriter {
public:
    explicit EmbedWriter(const doc::Document& document);

    // The copied parts in the order they were copied.
    std::vector<CarriedPart> parts;
    const std::map<std::string, doc::Bytes>& carried;
    // Every part name in use, in ASCII lower case.
    std::unordered_set<std::string> used;
    // Per base name, the last number `alloc` tried.
    std::unordered_map<std::string, std::uint32_t> counters;
    // Shared by the root relationships and the embedded objects that reuse copies.
    NameMap new_names;
    EmbeddedManifest manifest;
    // Bytes still allowed for giving an object its own copies of parts already copied.
    std::uint64_t copy_budget = 268'435'456;
    // Bytes of carried object markup still allowed in this save.
    std::uint64_t markup_budget = 134'217'728;

    // Whether a lower-case name belongs to a family the writer names itself: relationship parts,
    // document properties (the thumbnail excepted), headers and footers.
    static bool reserved(std::string_view lower);
    // A free name as close as possible to `name`, registered.
    std::string alloc(std::string_view name);
    // The first free prefix + n + extension, n from 1, registered.
    std::string fresh(std::string_view prefix, std::string_view extension);
    // One number shared by all prefixes, the smallest for which every name is free; all
    // registered. Empty for no prefixes (or when no number is left).
    std::vector<std::string> fresh_set(const std::vector<std::string_view>& prefixes, std::string_view extension);
    // Registers the media files the writer will write under "word/media/".
    void reserve_media(const std::vector<std::string>& file_names);
    // A media file's bytes, so that a carried part with the same name and bytes (the preview of
    // an embedded object, also shown as a picture) is filed once under its own name instead of
    // being copied under a new one on every save. Without it each save renames the preview again
    // (image1_2, image1_2_2, ...), and a document saved twice never reads back the same.
    void share_media(const std::string& file_name, const doc::Bytes& bytes);
    // The media files that carried trees took over; they are written even when no story shows them.
    std::set<std::string> shared_media;
    // Once the media are filed, later carried parts get names of their own.
    void end_media_sharing() { media_parts_.clear(); }
    // Whether the part is in the manifest and its bytes are carried.
    bool available(std::string_view name) const;
    // The cost of copying the trees under the roots: bytes plus 4,096 per part, at most 4,096
    // distinct parts counted.
    std::uint64_t tree_cost(const std::vector<std::string>& roots) const;
    // Copies the part and everything it reaches; its new name, or nothing when it is not
    // available. The indices of the parts appended go to `copied`.
    std::optional<std::string> copy_tree(const std::string& name, NameMap& names, std::vector<std::size_t>& copied);
    // The carried font table and the fonts it reaches, related from the main document.
    void font_table(PartRels& document_rels);
    // The carried custom XML and unmodelled roots of one owner ("D" the main document, "P" the
    // package), related from `rels`.
    void custom_xml_rels(std::string_view owner, PartRels& rels);
    void unmodelled_rels(std::string_view owner, PartRels& rels);

private:
    // Media part name in lower case → (file name, bytes).
    std::unordered_map<std::string, std::pair<std::string, doc::Bytes>> media_parts_;
    // The media file name when the carried part `name` has the same name and bytes as one.
    std::optional<std::string> same_media(const std::string& name) const;
    bool take(const std::string& lower);
    void root_rels(std::string_view key, bool custom_xml_only, std::string_view owner, PartRels& rels);
};

// Files the macro project, in the flavours that can hold one, after the parts related to it;
// relates it from the main document. In the other flavours it is left out with a warning.
void macro_project(const doc::Document& document, Flavor flavor, PartList& entries, Overrides& overrides,
                   PartRels& document_rels);

// ---- edits of carried markup ----

// Appends the value of every relationship-reference attribute ("r:…" or "o:relid") in the
// tree, each value once, in document order. Call with depth 0.
void rel_attr_values(const El& element, std::vector<std::string>& values, std::size_t depth = 0);
// Replaces reference values that are keys of the map. Call with depth 0.
void set_rel_ids(El& element, const std::unordered_map<std::string, std::string>& ids, std::size_t depth = 0);
// A serialised part with the values of its relId attributes mapped.
std::string patch_rel_ids(std::string_view bytes, const std::unordered_map<std::string, std::string>& ids);
// Sets "cx" and "cy" of the element (when present) to the size in EMU.
void set_size_attrs(El& element, float width, float height);
// Sets the first attribute of that name, or appends it when absent and the value is not empty.
void set_attr(El& element, std::string_view name, std::string_view value);
// A length in points as VML styles write it: two decimals at most, trailing zeros dropped.
std::string pt(float value);
// A VML style rebuilt for the frame and size: the old placement and size declarations replaced.
std::string vml_style_with(std::string_view style, const doc::para::Float& frame, float width, float height);

}  // namespace quirewell::docx::write::embed
