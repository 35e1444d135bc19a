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

#include "doc/apart_vec.hpp"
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
// Draws a fresh stamp: unique in the process and larger than every stamp drawn before.
std::uint64_t draw_stamp();

struct Run {
    std::size_t len = 0;          // below 2^63
    Cow<props::CharProps> props;  // shared with the runs that have the same formatting (see Paragraph)
    bool operator==(const Run&) const = default;
};

// A paragraph's runs: a sequence as `std::vector<Run>` is, whose first run, while it is the only
// one, is held in the list itself. Most paragraphs are of one run, which so costs no allocation.
// With the object list below it takes bug65649.docx's lists from 6.4 to 2.2 KiB a page, 6.6 % of
// its model's heap, and the 5,000-page document's from 1.6 to 0.5 (bench_model_holders).
// The list takes 16 bytes, the size of a run: its first word is the length of the run held in it,
// or, with the top bit set (which no length of a run reaches), says the runs are held apart, in
// one allocation after their count and room, or that there are none.
class RunList {
public:
    using value_type = Run;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Run&;
    using const_reference = const Run&;
    using iterator = Run*;
    using const_iterator = const Run*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    RunList() noexcept : apart_{kApart, nullptr} {}
    RunList(std::initializer_list<Run> runs) : RunList() { assign(runs.begin(), runs.end()); }
    RunList(const std::vector<Run>& runs) : RunList() {
        assign(runs.begin(), runs.end());
    }                                               // NOLINT: implicit by design
    RunList(std::vector<Run>&& runs) : RunList() {  // NOLINT: implicit by design
        assign(std::make_move_iterator(runs.begin()), std::make_move_iterator(runs.end()));
    }
    RunList(const RunList& o) : RunList() { assign(o.begin(), o.end()); }
    RunList(RunList&& o) noexcept : RunList() { take(o); }
    RunList& operator=(const RunList& o) {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    RunList& operator=(RunList&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    RunList& operator=(std::initializer_list<Run> runs) {
        assign(runs.begin(), runs.end());
        return *this;
    }
    ~RunList() { release(); }

    size_type size() const noexcept { return own() ? 1 : apart_.runs ? head()->size : 0; }
    bool empty() const noexcept { return size() == 0; }
    // Room for one run while none is held apart (the list's own).
    size_type capacity() const noexcept { return !own() && apart_.runs ? head()->room : 1; }
    Run* data() noexcept { return own() ? &one_ : apart_.runs; }
    const Run* data() const noexcept { return own() ? &one_ : apart_.runs; }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size(); }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
    Run& operator[](size_type i) noexcept { return data()[i]; }
    const Run& operator[](size_type i) const noexcept { return data()[i]; }
    Run& at(size_type i) {
        if (i >= size()) throw std::out_of_range("run index");
        return data()[i];
    }
    const Run& at(size_type i) const {
        if (i >= size()) throw std::out_of_range("run index");
        return data()[i];
    }
    Run& front() noexcept { return data()[0]; }
    const Run& front() const noexcept { return data()[0]; }
    Run& back() noexcept { return data()[size() - 1]; }
    const Run& back() const noexcept { return data()[size() - 1]; }

    void reserve(size_type n) {
        if (n > capacity()) regrow(n);
    }
    void clear() noexcept {
        if (own()) {
            std::destroy_at(&one_);
            apart_ = {kApart, nullptr};
        } else if (apart_.runs) {
            std::destroy_n(apart_.runs, head()->size);
            head()->size = 0;
        }
    }
    void push_back(const Run& r) { emplace_back(r); }
    void push_back(Run&& r) { emplace_back(std::move(r)); }
    template <class... A>
    Run& emplace_back(A&&... a) {
        if (!own() && !apart_.runs) {
            // Made in the list's own room; one whose making throws leaves the list empty.
            try {
                new (&one_) Run{std::forward<A>(a)...};
            } catch (...) {
                apart_ = {kApart, nullptr};
                throw;
            }
            if ((one_.len & kApart) == 0) return one_;
            // A length the list's own room cannot tell from its form: held apart.
            Run r(std::move(one_));
            std::destroy_at(&one_);
            apart_ = {kApart, nullptr};
            regrow(1);
            return place(std::move(r));
        }
        if (size() == capacity()) {
            // Made before the move, which may take what it is made from.
            Run r{std::forward<A>(a)...};
            regrow(grown());
            return place(std::move(r));
        }
        return place(std::forward<A>(a)...);
    }
    void pop_back() noexcept {
        if (own()) {
            clear();
            return;
        }
        std::destroy_at(apart_.runs + --head()->size);
    }
    void resize(size_type n) {
        if (n < size()) {
            erase(begin() + static_cast<difference_type>(n), end());
            return;
        }
        reserve(n);
        while (size() < n) emplace_back();
    }
    iterator insert(const_iterator pos, Run r) {
        const auto at = static_cast<size_type>(pos - begin());
        emplace_back(std::move(r));
        std::rotate(begin() + static_cast<difference_type>(at), end() - 1, end());
        return begin() + static_cast<difference_type>(at);
    }
    template <class It>
    iterator insert(const_iterator pos, It first, It last) {
        const auto at = static_cast<size_type>(pos - begin());
        const size_type before = size();
        for (; first != last; ++first) emplace_back(*first);
        std::rotate(begin() + static_cast<difference_type>(at), begin() + static_cast<difference_type>(before), end());
        return begin() + static_cast<difference_type>(at);
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        Run* f = begin() + (first - begin());
        if (first == last) return f;
        if (own()) {
            clear();
            return begin();
        }
        Run* l = begin() + (last - begin());
        Run* kept_end = std::move(l, end(), f);
        std::destroy(kept_end, end());
        head()->size = static_cast<std::uint32_t>(kept_end - begin());
        return f;
    }
    template <class It>
    void assign(It first, It last) {
        clear();
        if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<It>::iterator_category>)
            reserve(static_cast<size_type>(std::distance(first, last)));
        for (; first != last; ++first) emplace_back(*first);
    }
    void assign(size_type n, const Run& r) {
        clear();
        reserve(n);
        while (size() < n) emplace_back(r);
    }
    void swap(RunList& o) noexcept {
        RunList t(std::move(o));
        o = std::move(*this);
        *this = std::move(t);
    }
    friend void swap(RunList& a, RunList& b) noexcept { a.swap(b); }

    operator std::vector<Run>() const { return std::vector<Run>(begin(), end()); }  // NOLINT: implicit by design
    friend bool operator==(const RunList& a, const RunList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const RunList& a, const std::vector<Run>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // The count and room of the runs held apart, which follow it in the same allocation.
    struct alignas(Run) Head {
        std::uint32_t size;
        std::uint32_t room;
    };
    // The list's form while its runs are held apart or there are none: `tag` is kApart, `runs`
    // the first run held apart (null while none is). It shares its first member with a run, so
    // that `tag` reads a held run's length.
    struct Apart {
        std::size_t tag;
        Run* runs;
    };
    static constexpr std::size_t kApart = std::size_t(1) << (std::numeric_limits<std::size_t>::digits - 1);

    // Whether the list holds its one run itself.
    bool own() const noexcept { return (apart_.tag & kApart) == 0; }
    Head* head() const noexcept { return reinterpret_cast<Head*>(apart_.runs) - 1; }
    size_type grown() const { return capacity() < 4 ? 4 : capacity() * 2; }
    // Moves the runs into room for `n` (at least their number) apart.
    void regrow(size_type n) {
        if (n > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many runs");
        void* block = ::operator new(sizeof(Head) + n * sizeof(Run));
        Head* h = new (block) Head{0, static_cast<std::uint32_t>(n)};
        Run* fresh = reinterpret_cast<Run*>(h + 1);
        Head* old = !own() && apart_.runs ? head() : nullptr;
        const size_type count = size();
        Run* from = data();
        std::uninitialized_move_n(from, count, fresh);
        std::destroy_n(from, count);
        if (old) ::operator delete(old);
        h->size = static_cast<std::uint32_t>(count);
        apart_ = {kApart, fresh};
    }
    // Makes a run at the end of the runs held apart, which have room for it.
    template <class... A>
    Run& place(A&&... a) {
        Head* h = head();
        Run* r = new (apart_.runs + h->size) Run{std::forward<A>(a)...};
        ++h->size;
        return *r;
    }
    void release() noexcept {
        clear();
        if (!own() && apart_.runs) ::operator delete(head());
        apart_ = {kApart, nullptr};
    }
    // Takes what `o` holds, leaving it empty; this list holds nothing.
    void take(RunList& o) noexcept {
        if (o.own()) {
            new (&one_) Run(std::move(o.one_));
            std::destroy_at(&o.one_);
        } else {
            apart_ = o.apart_;
        }
        o.apart_ = {kApart, nullptr};
    }

    union {
        Run one_;  // while `own()`
        Apart apart_;
    };
};
static_assert(sizeof(RunList) == sizeof(Run));

// A paragraph's inline objects, held through one pointer that is null while there are none, as
// in most paragraphs (measured with the run list above).
using ObjectList = ApartVec<InlineObject>;

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const ByteRange&) const = default;
};

struct Paragraph {
    std::string text;
    RunList runs;
    // The paragraph's properties and its mark's, each shared with the paragraphs that have the same
    // (and a run's with the runs that have the same): held as values in every paragraph and run,
    // the records of bug65649.docx would take 306 KiB a page instead of 4.3, five times its whole
    // model, and the 5,000-page document's 59.8 instead of 18.0 (bench_model_holders); its
    // process peaks at 32 MiB resident (130 MiB for 5,000 pages), values would add 170 % (157 %).
    Cow<props::ParaProps> props;
    Cow<props::CharProps> mark;
    ObjectList objects;
    Box<section::SectionProps> section;
    std::uint64_t rev;

    // An empty paragraph with a fresh stamp.
    Paragraph();
    // An empty paragraph that has no stamp yet (0): for a reader that fills it in and then draws
    // its one stamp (`touch`).
    struct Unstamped {};
    explicit Paragraph(Unstamped) : rev(0) {}
    // A copy of every member (a member added here is added to the copy too). Its text keeps the
    // room the source's had to grow, up to a sixteenth: the copy an edit of a shared paragraph
    // makes then takes the edit where it lies instead of being copied once more to grow.
    Paragraph(const Paragraph& o);
    Paragraph& operator=(const Paragraph& o);
    Paragraph(Paragraph&&) = default;
    Paragraph& operator=(Paragraph&&) = default;
    // A paragraph of `text` with these properties and mark and a fresh stamp, and no runs yet:
    // a reader adds the runs that cover the text.
    Paragraph(std::string_view text, const Cow<props::ParaProps>& props, const Cow<props::CharProps>& mark);
    // As above, taking the records of the holders given, which are left hollow (Cow::take): no
    // holder is counted or uncounted.
    Paragraph(std::string_view text, Cow<props::ParaProps>&& props, Cow<props::CharProps>&& mark);
    // The text without U+FFFC in one run with a copy of `props`, which also formats the mark.
    static Paragraph with_text(std::string_view text, const props::CharProps& props);

    // Draws a new stamp into `rev`.
    void touch() { rev = draw_stamp(); }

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
    // The number of U+FFFC characters before `pos`.
    std::size_t objects_before(std::size_t pos) const;
    // Whether every character of [from, to) (within the text) is a U+FFFC whose object `holds`
    // accepts: it is given none for a U+FFFC past the object list. True for an empty range.
    bool only_objects(std::size_t from, std::size_t to, bool (*holds)(const InlineObject*)) const;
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
