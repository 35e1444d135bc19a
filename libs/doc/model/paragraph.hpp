#pragma once
// A paragraph: UTF-8 text in which each inline object stands as one U+FFFC, the formatting
// runs that cover the text, paragraph and mark properties, the objects, an optional section
// break and the change stamp.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "doc/box.hpp"
#include "doc/cow.hpp"
#include "doc/error.hpp"
#include "doc/function_ref.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"
#include "doc/props/section_props.hpp"

namespace quirewell::doc::para {

// The process-wide change-stamp counter; the first stamp drawn is 1.
extern std::atomic<std::uint64_t> REV;

struct Run {
    std::size_t len = 0;
    Cow<props::CharProps> props;  // shared with the runs that have the same formatting (see Paragraph)
    bool operator==(const Run&) const = default;
};

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const ByteRange&) const = default;
};

struct Paragraph {
    std::string text;
    std::vector<Run> runs;
    // The paragraph's properties and its mark's, each shared with the paragraphs that have the same
    // (and a run's with the runs that have the same): held as values in every paragraph and run,
    // the records of bug65649.docx would take 306 KiB a page instead of 4.3, five times its whole
    // model, and the 5,000-page document's 59.8 instead of 18.0 (bench_model_holders); its
    // process peaks at 32 MiB resident (130 MiB for 5,000 pages), values would add 170 % (157 %).
    Cow<props::ParaProps> props;
    Cow<props::CharProps> mark;
    std::vector<InlineObject> objects;
    Box<section::SectionProps> section;
    std::uint64_t rev;

    // An empty paragraph with a fresh stamp.
    Paragraph();
    // A copy of every member (a member added here is added to the copy too). Its text keeps the
    // room the source's had to grow, up to a sixteenth: the copy an edit of a shared paragraph
    // makes then takes the edit where it lies instead of being copied once more to grow.
    Paragraph(const Paragraph& o);
    Paragraph& operator=(const Paragraph& o);
    Paragraph(Paragraph&&) = default;
    Paragraph& operator=(Paragraph&&) = default;
    // The text without U+FFFC in one run with a copy of `props`, which also formats the mark.
    static Paragraph with_text(std::string_view text, const props::CharProps& props);

    // Draws a new stamp into `rev`: unique in the process and larger than every stamp drawn before.
    void touch();

    // --- text and runs; each change normalizes the runs and draws a new stamp ---

    // Inserts the text (U+FFFC removed) at `pos`; gives the number of bytes inserted.
    std::expected<std::size_t, DocError> insert_text(std::size_t pos, std::string_view text,
                                                     const props::CharProps& props);
    // Inserts a U+FFFC at `pos` and the object at its place in `objects`.
    std::expected<void, DocError> insert_object(std::size_t pos, InlineObject object, const props::CharProps& props);
    // Adds a run of `len` bytes at `pos`, cutting the run that holds it; used by the inserts.
    void insert_run(std::size_t pos, std::size_t len, props::CharProps props);
    // Deletes the bytes between the offsets (either order) with the objects they hold.
    std::expected<void, DocError> delete_(std::size_t a, std::size_t b);
    // Deletes the range but keeps the objects whose U+FFFC starts at one of `keep`.
    std::expected<void, DocError> delete_except(std::size_t a, std::size_t b, const std::vector<std::size_t>& keep);
    // Applies `change` to the character properties of the text between the offsets.
    std::expected<void, DocError> format(std::size_t a, std::size_t b, FunctionRef<void(props::CharProps&)> change);
    // Appends the other paragraph's text, runs and objects (and its section break, if any).
    void append(Paragraph&& other);
    // Cuts the paragraph at `at`; gives the tail as a new paragraph.
    std::expected<Paragraph, DocError> split_off(std::size_t at);
    // Rebuilds the runs into the normalized form (no stamp drawn).
    void normalize();

    // --- reading ---

    // The character properties in effect at `pos`.
    const props::CharProps& props_at(std::size_t pos) const;
    // The object whose U+FFFC starts at `pos`, if any.
    const InlineObject* object_at(std::size_t pos) const;
    InlineObject* object_at_mut(std::size_t pos);
    // The text with each U+FFFC replaced by its object's text.
    std::string plain_text() const;
    // As `plain_text`, with characters of runs in symbol fonts mapped to Unicode.
    std::string shown_text() const;
    // As `plain_text`, leaving out the characters that start inside any of the ranges.
    std::string text_without(std::vector<ByteRange> ranges) const;
    // The byte offset of every U+FFFC, in text order.
    std::vector<std::size_t> object_offsets() const;
    // Each run's byte range, in order.
    std::vector<ByteRange> run_ranges() const;
    // The ranges of runs that carry a tracked deletion, one per run.
    std::vector<ByteRange> deleted_ranges() const;
    // Whether `pos` is a valid offset: within the text and on a character boundary.
    bool is_boundary(std::size_t pos) const;

    // --- caret, word and sentence boundaries: offsets are clamped to the text and moved back
    // to the start of their character; nothing fails ---

    // The next caret stop after `pos` (the text length at the end).
    std::size_t next_boundary(std::size_t pos) const;
    // The previous caret stop before `pos` (0 at the start).
    std::size_t prev_boundary(std::size_t pos) const;
    // Where a backspace at `pos` starts deleting: one code point in scripts typed by parts of
    // syllables, a whole caret cluster elsewhere.
    std::size_t backspace_from(std::size_t pos) const;
    // The start of the word at or before `pos`.
    std::size_t zuva_start(std::size_t pos) const;
    // The end of the word (or the character) at `pos` and of the spaces after it.
    std::size_t zuva_end(std::size_t pos) const;
    // The word around `pos` with its trailing spaces; a non-word character is its own unit.
    ByteRange zuva_at(std::size_t pos) const;
    // The sentence around `pos`: from its first character to the first one after its
    // terminators and the spaces after them.
    ByteRange sentence_at(std::size_t pos) const;

    // Equal when every member but the stamp is equal.
    bool operator==(const Paragraph& o) const;
};

}  // namespace quirewell::doc::para
