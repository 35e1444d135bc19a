#pragma once
// The story writer: the state one package write shares across all its parts, and the writers
// of block lists, paragraphs, tables, inline marks, revisions and section properties. Internal
// to the writer; the library's face is write.hpp.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/drawing/graphic.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docx/common/container.hpp"
#include "docx/common/kept_watermark.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/drawing.hpp"
#include "docx/write/embed.hpp"
#include "docx/write/part_rels.hpp"
#include "docx/write/prop_hooks.hpp"

namespace quirewell::docx::write {

using hooks::ChangeAttrs;

// A length in points as a whole number of twips: limited to [lo, hi], not-a-number as 0,
// times 20, rounded half away from zero.
std::int64_t twips(float points, float lo, float hi);
inline std::string twips_text(float points, float lo, float hi) { return std::to_string(twips(points, lo, hi)); }
// Six upper-case hexadecimal digits, red first.
std::string hex(const doc::props::Rgb& rgb);
// The XML declaration line every composed part begins with.
void declaration(W& w);
// Whether carried markup can stand in a story part as it is: well-formed, and every prefix it
// uses declared on the story roots.
bool fits_story(std::string_view markup);

struct OpenMove {
    std::string id;
    std::uint32_t rev = 0;
    bool to = false;
};

struct PendingToc {
    std::string instr;
    bool locked = false;
    doc::props::CharProps props;
};

struct HeaderPart {
    std::string file;
    std::uint32_t id = 0;
    bool footer = false;
};

struct NoteContext {
    doc::para::NoteKind kind = doc::para::NoteKind::footnote;
    std::uint32_t id = 0;
};

class Writer {
public:
    explicit Writer(const doc::Document& document) : doc(document) {}

    const doc::Document& doc;
    // The carried-part writer and the register of part names of this save.
    embed::EmbedWriter embed{doc};
    std::vector<OpenMove> open_moves;
    std::vector<std::uint32_t> footnote_ids;
    std::vector<std::uint32_t> endnote_ids;
    std::vector<HeaderPart> header_parts;
    std::vector<std::size_t> inline_controls;
    doc::BoxBudget box_budget;
    std::optional<std::string> pending_run;
    std::optional<PendingToc> pending_toc;
    std::array<std::optional<std::uint32_t>, 3> last_headers;
    std::optional<NoteContext> current_note;
    std::optional<std::string> note_mark;
    std::map<std::string, std::uint32_t, std::less<>> bookmark_ids;
    std::unordered_set<std::uint32_t> used_docpr_ids;
    // Keyed by the address of the shared paragraph record, so copies are never found.
    std::unordered_map<const doc::para::Paragraph*, std::string> para_ids;
    // The replies without marks of their own (those answered in this program), by the comment
    // they answer, in ascending id: their marks are written beside that comment's, since other
    // programs show only the comments whose reference mark stands in the text.
    std::map<std::uint32_t, std::vector<std::uint32_t>> reply_marks;
    ChainNumbers text_box_chains;
    std::map<std::string, std::string, std::less<>> media_files;
    std::set<std::string, std::less<>> used_media;
    std::uint32_t equation_numbers = 0;
    std::uint32_t revision_counter = 0;
    std::uint32_t docpr_counter = 0;
    std::uint32_t relative_height = 251'658'240;
    std::uint32_t watermark_header = 0;
    // The watermark runs kept from reading, by header or footer part id: written in those parts
    // only, in place of the watermark built from the settings.
    std::optional<kept_watermark::Runs> watermark_runs;
    bool toc_start = false;
    bool toc_begin_next = false;
    bool toc_end_here = false;
    // The style of the paragraph being written, for sizes resolved through the style sheet.
    std::optional<std::string> para_style;

    // ---- stories ----
    void blocks(W& w, const doc::Blocks& list, PartRels& rels, bool top_level, std::size_t depth);
    // Sets the runs of a split-off drop-cap letter to the size the letter is drawn at, dropped
    // `lines` lines.
    void drop_cap_letter_sizes(doc::para::Paragraph& letter, std::uint32_t lines) const;
    void para(W& w, const doc::para::Paragraph& p, PartRels& rels, bool top_level, std::size_t depth);
    void para_inner(W& w, const doc::para::Paragraph& p, PartRels& rels, bool top_level, std::size_t depth,
                    bool drop_cap_letter);
    void table(W& w, const doc::table::Table& t, PartRels& rels, std::size_t depth);

    // ---- inline objects, fields, notes, bookmarks and range marks ----
    void object(W& w, const doc::para::InlineObject& obj, const doc::props::CharProps& props, PartRels& rels,
                std::size_t depth);
    void field_start(W& w, std::string_view instr, bool locked, std::string_view form,
                     const doc::props::CharProps& props);
    void field_result(W& w, std::string_view text, bool deleted);
    // An enclosed character written as its equation field; false when the instruction is not one.
    bool enclosure(W& w, std::string_view instr, const doc::props::CharProps& props);
    std::string bookmark_id(std::string_view name);
    // A comment's range start, or its range end and reference run, each followed by those of
    // the replies filed under it.
    void comment_start(W& w, std::uint32_t id, int depth);
    void comment_end(W& w, std::uint32_t id, int depth);
    // The id a note reference to the part carries, registering the note on first sight.
    std::uint32_t note_number(doc::para::NoteKind kind, std::uint32_t part);
    // The id of the first note: 2 with a continuation notice of that kind, else 1.
    std::uint32_t note_base(doc::para::NoteKind kind) const;

    // ---- revisions ----
    bool in_range(std::uint32_t rev) const { return rev < doc.revisions.size(); }
    // Whether a run with these properties is written as deleted text.
    bool deleted_text(const doc::props::CharProps& props) const;
    struct RevAttrs {
        std::string id;
        std::string author;
        std::optional<std::string> date;
    };
    RevAttrs rev_attrs(std::uint32_t rev);
    ChangeAttrs change_attrs(std::uint32_t rev);
    void rev_open(W& w, const doc::props::CharProps& props);
    void rev_close(W& w, const doc::props::CharProps& props) const;
    void move_ranges(W& w, const std::vector<std::pair<std::uint32_t, bool>>& moves);
    std::vector<std::pair<std::uint32_t, bool>> moves_of(const doc::props::CharProps& props) const;
    void rpr_change(W& w, const doc::props::PropChange<doc::props::CharProps>& change);
    void rpr(W& w, const doc::props::CharProps& props);

    // ---- drawings ----
    // A fresh drawing id: one more than the last issued, saturating.
    std::string next_docpr();
    // The drawing id a shape carries when it is set and not yet written, else a fresh one.
    std::string shape_docpr(std::uint32_t id);
    // The drawing ids and stacking order taken while trying to write kept markup. When the
    // markup is refused they are given back, so that the drawing then written from the model is
    // numbered as if it had no markup: a shape keeps its own id, which connectors name.
    struct KeptAttempt {
        explicit KeptAttempt(Writer& writer)
            : w(writer), docpr_counter(writer.docpr_counter), relative_height(writer.relative_height) {}
        Writer& w;
        std::uint32_t docpr_counter;
        std::uint32_t relative_height;
        std::vector<std::uint32_t> own_ids;  // shape ids registered by the attempt
        // `shape_docpr`, remembering an id it registers.
        std::string shape_id(std::uint32_t id);
        void give_back();
    };
    // The frame of a drawing from its opening tag up to and including "wp:docPr"; the caller
    // closes "wp:anchor" (floating) or "wp:inline".
    void drawing_open(W& w, const doc::para::Float& f, std::string_view id, std::string_view name, float width,
                      float height, std::string_view descr);
    // A whole "w:drawing" around a built "a:graphic".
    void graphic_frame(W& w, const doc::para::Float& f, std::string_view id, std::string_view name, float width,
                       float height, std::string_view descr, const El& graphic);
    // One "pic:pic" of a picture (nothing for another kind), offset (x, y) inside its group.
    void pic(W& w, const doc::para::InlineObject& o, std::string_view file_name, PartRels& rels, float x, float y);
    // One "wps:wsp" of a shape (nothing for another kind); `id` only for a group member.
    void wsp(W& w, const doc::para::InlineObject& o, const std::optional<std::string>& id, float x, float y,
             PartRels& rels, std::size_t depth);
    // Brings "w14:xfrm" elements of ink markup to the current rotation and flips, and scales their
    // offsets and extents from the size the ink was read at to its current size. Call with depth 0.
    static void ink_transform(El& el, bool flip_h, bool flip_v, std::size_t depth, float old_w, float old_h,
                              float new_w, float new_h, float rot);
    // The "a:graphic" of an editable SmartArt diagram: its five parts generated and queued with the
    // carried parts, related from `rels`. Empty when no names are left for the parts.
    std::string smart_art_graphic(const doc::smart_art::SmartArtSpec& art, PartRels& rels, float width, float height);
    // Brings carried drawing markup to the object's current size, rotation, flips and description.
    void resize_object(El& el, const doc::para::Float& f, std::string_view descr, std::size_t depth, float width,
                       float height);
    // The drawing branches of `object`: a picture, a shape, a group or canvas, a graphic frame.
    void picture_object(W& w, const doc::para::obj::Image& image, const doc::props::CharProps& props, PartRels& rels);
    void shape_object(W& w, const doc::para::InlineObject& o, const doc::props::CharProps& props, PartRels& rels,
                      std::size_t depth);
    // Writes a drawing from the markup it was read from, with the id `id`, the text of `stories`
    // in its text boxes in markup order and its pictures related to the document's media; false
    // when that cannot be done (nothing is written then).
    bool kept_drawing(W& w, const doc::graphic::Embedded& markup, const doc::para::Float& f, std::string_view id,
                      const std::vector<std::optional<std::uint32_t>>& stories, const doc::props::CharProps& props,
                      PartRels& rels, std::size_t depth);
    // Relates the media that kept markup names (see `kKeptMediaAttr`) to this part; false when
    // the document lacks one.
    bool kept_media(El& el, PartRels& rels, int depth);
    // Writes an unchanged shape from the markup it was read from; false when that cannot be done.
    bool kept_shape(W& w, const doc::para::obj::Shape& s, const doc::props::CharProps& props, PartRels& rels,
                    std::size_t depth);
    void group_object(W& w, const doc::para::obj::Group& group, const doc::props::CharProps& props, PartRels& rels,
                      std::size_t depth);
    void graphic_object(W& w, const doc::para::obj::Graphic& graphic, const doc::props::CharProps& props,
                        PartRels& rels);

    // ---- embedded objects ----
    // The object's current frame, alternative text and size (points), for bringing carried markup
    // to them (`resize_object`).
    struct ResizeRequest {
        doc::para::Float frame;
        std::string alt;
        float width = 0, height = 0;
    };
    // The carried markup of an object made fit for the part being written: its parts copied into
    // the package, its relationships renumbered into `rels`, then brought to `resize` when given.
    // Nothing when the markup is over budget, does not parse or misses a part.
    std::optional<El> embedded_tree(const doc::graphic::Embedded& embedded, PartRels& rels,
                                    const std::optional<ResizeRequest>& resize = std::nullopt);
    // The embedded object a picture previews, as one run at the picture's size; false when the
    // picture has none or it cannot be written, so that the picture is written plainly.
    bool embedded_object(W& w, const doc::para::obj::Image& image, const doc::props::CharProps& props, PartRels& rels);

    // ---- media ----
    // Gives every media item its file name under "word/media/".
    void assign_media();

    // ---- sections ----
    void sectpr(W& w, const doc::section::SectionProps& section, PartRels& rels);

private:
    // The name of the insertion or deletion wrapper, or nothing when none is written.
    std::optional<std::string_view> wrapper(std::optional<std::uint32_t> rev, bool insertion) const;
};

// The content type of a media file by its extension; "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view name);

// ---- section children and note properties ----
void sectpr_body(W& w, const doc::section::SectionProps& section);
void note_pr_inner(W& w, const doc::section::NoteProps& props);

// ---- contents field ----
bool is_toc(std::string_view instr);
std::optional<std::pair<std::size_t, std::size_t>> toc_span(const doc::Blocks& list);

// ---- parts ----
// Gives the last top-level paragraph of each comment's story its paragraph id; the list of
// (comment id, paragraph id) in ascending comment id.
std::vector<std::pair<std::uint32_t, std::string>> assign_comment_para_ids(const doc::Document& document,
                                                                           Writer& writer);
// Finds the replies that have no marks in any story and files them under the comment they
// answer (`Writer::reply_marks`).
void assign_reply_marks(const doc::Document& document, Writer& writer);
using docx::durable_id_ok;
struct DurableRecord {
    std::string para_id;
    std::string durable_id;
    std::optional<std::string> date_utc;
};
std::vector<DurableRecord> assign_durable_ids(const doc::Document& document,
                                              const std::vector<std::pair<std::uint32_t, std::string>>& para_ids);
// The comments part and the relationships its stories collected.
std::pair<std::string, PartRels> comments_xml(Writer& writer, const doc::Document& document);
std::string comments_extended_xml(const doc::Document& document,
                                  const std::vector<std::pair<std::uint32_t, std::string>>& para_ids);
std::string comments_ids_xml(const std::vector<DurableRecord>& records);
std::string comments_extensible_xml(const std::vector<DurableRecord>& records);

// The notes part of a kind with the relationships its stories collected, or nothing when none is
// written.
std::optional<std::pair<std::string, PartRels>> notes_xml(Writer& writer, const doc::Document& document,
                                                          doc::para::NoteKind kind);

std::string styles_xml(const doc::styles::StyleSheet& sheet);
std::string ooxml_style_name(std::string_view display);
std::string numbering_xml(const doc::numbering::Numbering& numbering);
// The same with the picture bullets, whose pictures the writer files and `rels` relates.
std::string numbering_xml(const doc::numbering::Numbering& numbering, Writer* writer, PartRels& rels);
void write_level(W& w, unsigned index, const doc::numbering::Level& level);

// The settings part and its relationships.
std::pair<std::string, PartRels> settings_xml(const doc::Document& document, bool footnotes, bool endnotes);
std::string theme_xml(const doc::Settings& settings);
std::string core_xml(const doc::Document& document);
// The bibliography sources as a custom XML item, its properties part, and one name list.
std::string sources_xml(const doc::Document& document);
std::string source_props_xml();
void write_name_list(W& w, std::string_view text);
std::string app_xml(const doc::Document& document);

}  // namespace quirewell::docx::write
