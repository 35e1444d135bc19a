#pragma once
// The story walk: one story's characters, read one position at a time through the piece table,
// become paragraphs with their formatting, fields, objects and table facts.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/model/budget.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/style_sheet.hpp"
#include "docbin/fkp.hpp"
#include "docbin/piece.hpp"
#include "docbin/stsh.hpp"
#include "docbin/table.hpp"

namespace quirewell::docbin {

class Pictures;

// One bookmark boundary.
struct Mark {
    bool start = true;
    std::string name;
};

struct NoteRefAt {
    std::uint32_t cp = 0;
    doc::para::NoteKind kind = doc::para::NoteKind::footnote;
    std::uint32_t id = 0;
};

struct StoryContext {
    const Source* zuva_document = nullptr;  // the main stream
    const Source* data = nullptr;           // the Data stream
    const PieceTable* pieces = nullptr;
    const Bins* char_bins = nullptr;
    const Bins* para_bins = nullptr;
    const std::vector<std::string>* fonts = nullptr;
    const std::vector<RawStyle>* raw_styles = nullptr;
    const doc::styles::StyleSheet* styles = nullptr;
    std::vector<NoteRefAt> note_refs;
    std::vector<std::pair<std::uint32_t, Mark>> bookmarks;
    std::vector<std::pair<std::uint32_t, doc::para::InlineObject>> floats;
    std::vector<std::uint32_t> section_ends;
    // In a note's own story: its kind. The note's number character there becomes a reference to
    // the note itself (with part id 0, which the driver fills in once the note is a part): dropped,
    // the note would show without the number the file gives it at its start, where a note read
    // from a package shows its own.
    std::optional<doc::para::NoteKind> own_note;
    std::uint64_t* char_budget = nullptr;
    // The reading budget the paragraphs are counted against as they end; the walk stops once it
    // is passed. The character budget alone lets a file grow a thousandfold: a main text of four
    // million empty paragraphs, a 4 MiB file, took 4.2 GiB to read without this budget, and stops
    // at 1 GiB with it (bench_docbin's BM_PeakMemoryParagraphMarks).
    doc::budget::Budget* budget = nullptr;
    // Makes a text box part of the blocks given and answers its id (none once no more parts may
    // be made); a ZuvaArt shape held in line shows its words in one.
    const std::function<std::optional<std::uint32_t>(doc::Blocks)>* add_text_box = nullptr;
};

// The paragraph under construction.
struct ParaBuild {
    std::string text;
    std::vector<doc::para::Run> runs;
    std::vector<doc::para::InlineObject> objects;
    doc::props::ParaProps props;
    doc::props::CharProps mark;
    std::optional<doc::Cow<doc::props::CharProps>> last;
    // Counts every push, so that a caller can tell whether anything was pushed since a moment.
    std::uint64_t serial = 0;

    // Appends a character with these properties (shared with the other runs that have them).
    void push(char32_t c, const doc::Cow<doc::props::CharProps>& props);
};

// The outermost open field.
struct FieldBuild {
    std::string instr;
    // The formatting of the instruction's first character: a phonetic guide's base text takes it.
    std::optional<doc::props::CharProps> instr_props;
    std::optional<std::vector<std::pair<char32_t, doc::props::CharProps>>> result;
    std::uint32_t nesting = 1;
    // Of each field open inside this one's result: whether its instruction is being read,
    // which is not part of the result shown (joined to it, a page number nested in a result
    // would show as "PAGE 3" where the document shows "3").
    std::vector<bool> inner_instr;
    // A form field's data, as the "w:ffData" markup the document keeps it in; empty for others.
    std::string form;
};

// The character properties one CHPX gives on top of `base`.
doc::props::CharProps char_props(ByteView chpx, const std::vector<std::string>& fonts,
                                 const doc::props::CharProps& base);
// The words of a ZuvaArt shape of w × h points as the story of a text box standing for it: one
// centred paragraph in their font and colour, at the size that fills the box.
doc::Blocks art_words(std::string_view words, std::string_view font,
                      const std::optional<std::array<std::uint8_t, 3>>& color, float w, float h);
// Makes those blocks a text box part of the document, without insets and with its lines unwrapped
// so that the words fill it; none once the document holds `max_parts` parts.
std::optional<std::uint32_t> art_part(doc::Document& d, doc::Blocks blocks, std::size_t max_parts);
// The text box of that size showing the part's words, neither filled nor outlined.
doc::para::obj::Shape art_box(std::uint32_t part, float w, float h);
// Adds a closed field to the paragraph: linked result text, or a field object.
void finish_field(FieldBuild field, ParaBuild& para);

std::vector<ParaOut> walk(const StoryContext& ctx, std::uint32_t from, std::uint32_t to, Pictures& pictures);

}  // namespace quirewell::docbin
