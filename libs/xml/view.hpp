#pragma once
// Read-only element trees over one arena per parsed part: what readers walk.
//
// Names, attributes and faults are exactly those of `parse_ns` (tree.hpp), and the accessors are
// El's; but an element is a few views: its name into the part's name table, its attributes and
// its text into the parsed bytes where they stand as written (into the arena where a reference
// or a line end had to be resolved). Building one costs a few stores and freeing it nothing, so
// large parts are read as these; `to_el` gives an owned copy where a reader keeps or edits
// markup. Views stay valid while their `Tree` (or, for a stream, until `release`) lives and the
// parsed bytes are not changed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xml/error.hpp"
#include "xml/tree.hpp"

namespace quirewell::xml {

struct Elem;

// A child node: an element or character data with references resolved.
struct Item {
    const Elem* element = nullptr;  // null for text
    // The text; for an element, its name, so that looking for a child by name reads no child.
    std::string_view chars;

    bool is_el() const { return element != nullptr; }
    bool is_text() const { return element == nullptr; }
    const Elem* el() const { return element; }
    const std::string_view* text() const { return element ? nullptr : &chars; }
};

// The child elements of an element in order, walked without building a list:
// `for (const Elem* c : e.elements())`.
class ElemRange {
public:
    class iterator {
    public:
        iterator(const Item* at, const Item* end) : at_(at), end_(end) { skip(); }
        const Elem* operator*() const { return at_->element; }
        iterator& operator++() {
            ++at_;
            skip();
            return *this;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }

    private:
        void skip() {
            while (at_ != end_ && !at_->element) ++at_;
        }
        const Item* at_;
        const Item* end_;
    };
    explicit ElemRange(std::span<const Item> items) : items_(items) {}
    iterator begin() const { return {items_.data(), items_.data() + items_.size()}; }
    iterator end() const { return {items_.data() + items_.size(), items_.data() + items_.size()}; }

private:
    std::span<const Item> items_;
};

struct Elem {
    std::string_view name;
    std::span<const AttrView> attrs;
    std::span<const Item> nodes;
    // The element as it stands in the parsed text (start tag to end tag) and the state of the
    // parse where it began (the namespace bindings in scope), never 0 with a source: elements of
    // equal text begun in one state are equal. Empty for copies, for elements not read to their
    // end and for elements read where unknown namespaces keep the document's prefixes (what they
    // are named depends on what came before).
    std::string_view source;
    std::uint64_t source_state = 0;

    // As El's (tree.hpp).
    std::optional<std::string_view> attr(std::string_view n) const;
    std::string text() const;
    std::string deep_text() const;
    const Elem* child(std::string_view n) const;
    std::optional<std::string_view> child_val(std::string_view n) const;
    std::vector<const Elem*> children(std::string_view n) const;
    std::vector<const Elem*> els() const;
    // The same elements as `els`, without a vector.
    ElemRange elements() const { return ElemRange(nodes); }
    const Elem* find(std::string_view n) const;
    std::string_view local() const;
    std::string to_xml() const;

    // An owned deep copy (at most 257 levels, as every walk).
    El to_el() const;
    El clone() const { return to_el(); }
};

// By the names the items hold: the children not named so are not read. Made where it is called,
// for the name asked for (mostly a literal) is then compared in a load or two.
[[gnu::always_inline]] inline const Elem* Elem::child(std::string_view n) const {
    for (const Item& item : nodes)
        if (item.element && item.chars.size() == n.size() && std::memcmp(item.chars.data(), n.data(), n.size()) == 0)
            return item.element;
    return nullptr;
}

class Arena;

// A parsed part, or a copy of one element: the root element, with the storage its views point
// into.
class Tree : public Elem {
public:
    // Parses like `parse_ns`. Views into `bytes` (unless it is UTF-16) stay valid while it does.
    static XmlResult<Tree> parse(std::string_view bytes, const Bindings& extra = {});
    // A copy that depends on nothing else.
    static Tree of(const El& e);
    static Tree of(const Elem& e);

    const Elem& root() const { return *this; }

    Tree(Tree&&) noexcept;
    Tree& operator=(Tree&&) noexcept;
    ~Tree();

private:
    Tree();
    friend class TreeBuilder;
    std::unique_ptr<Arena> arena_;
};

// A document read one child at a time, for documents too large to hold whole as a tree, giving
// views. Names, attributes, limits and faults are those of `parse_ns`. The caller walks down
// through entered elements, which keep no children (character data directly in them is
// dropped), and takes every other element whole. Elements `start` gives stay valid until the
// next call; those `finish` gives until `release` frees everything given after the mark it names.
class ElemStream {
public:
    explicit ElemStream(std::string_view bytes, Bindings extra = {});
    ~ElemStream();
    ElemStream(ElemStream&&) noexcept;
    ElemStream& operator=(ElemStream&&) = delete;

    XmlResult<const Elem*> start();
    XmlResult<const Elem*> finish();
    void enter();

    struct Mark {
        std::size_t chunk = 0;
        std::size_t used = 0;
    };
    Mark mark() const;
    void release(Mark m);
    // The text the stream reads (the bytes given, or their transcoding to UTF-8), up to where
    // it has read: views given before point into it, later ones after it.
    std::string_view read_so_far() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Memory for what a reader makes of a child as the stream parses it (BlockStreamOptions::digest):
// it lasts as long as the child's element.
class BlockStreamRoom {
public:
    explicit BlockStreamRoom(Arena& arena) : arena_(arena) {}
    // `n` bytes (more than 0) at a multiple of `align`.
    void* alloc(std::size_t n, std::size_t align);

private:
    Arena& arena_;
};

// How a BlockStream (below) reads.
struct BlockStreamOptions {
    Bindings extra;
    std::vector<std::vector<std::string>> enter;
    // Whether the parse runs on a thread of its own: only for a text of `threaded_from`
    // bytes or more, when the process may run on more than one processor (or always / never).
    enum class Threading { automatic, always, never } threading = Threading::automatic;
    std::size_t threaded_from = std::size_t(1) << 20;
    // Parsed items are handed over in batches of about this much text, at most `ahead`
    // batches ahead of the one being read.
    std::size_t batch_bytes = std::size_t(32) << 10;
    std::size_t ahead = 8;
    // When this many batches in a row are taken up by the reader on the processor the parse
    // finished them on, the two threads are taking turns on one processor (the others busy): the
    // parse then goes on on the reader's thread, where it costs no hand-overs. 0: never.
    std::size_t together_limit = 8;
    // When this many sizeable batches in a row had the parse's thread running for less than 60%
    // of the time it took to fill them, the processor it is on is busy with others: the parse
    // goes on on the reader's thread as above. 0: never.
    std::size_t starved_limit = 3;
    // Gives back what `BlockStream::forget` names, on the parse's thread while there is one.
    std::function<void(std::size_t from, std::size_t to)> forget;
    // Children of entered elements named in `as_text` are given as their text alone (an item of
    // kind `text`: the element's name, attributes and text, without children) when
    //   - every element in them is named in `text_names` or `text_any_below`, or lies below an
    //     element named in `text_any_below`, and none is named in `text_refused`;
    //   - every element and attribute name is written as its canonical name, with no prefix or
    //     one of the story namespaces' or `extra`'s; every value stands as written;
    //   - they declare no namespace, hold no references, CDATA sections, comments or
    //     instructions, and keep within the limits;
    //   - every element named in `text_any_below` in them has a text met before in the same
    //     namespace scope: the first time a text is met, its parent is given whole, so that a
    //     reader that remembers what it made of such an element by its text knows it the next
    //     time.
    // A reader of such an element needs no tree of it, and can have one made by
    // `BlockStream::tree_of`. Other such children are given whole, as always.
    std::vector<std::string> as_text, text_names, text_any_below, text_refused;
    // Called with each child given as its text alone, where the parse gives it (on the parse's
    // thread while there is one): what it gives comes with the item (`Item::digest`). A reader
    // does there the part of its reading of such a child that needs nothing but the child's text,
    // off its own thread. It is called for one child at a time, in document order.
    std::function<const void*(const Elem& child, BlockStreamRoom& room)> digest;
};

// A document read ahead of its reader, on a thread of its own when it is large: the parse runs
// while the reader does other work and while it reads what was parsed before. Because the parse
// cannot wait for the reader's decisions, which elements are entered is said up front: the root,
// and below it the elements `enter` names level by level (`enter[0]` the root's children
// entered, `enter[1]` theirs, ...); every other child of an entered element is given whole.
// Names, attributes, limits and faults are those of ElemStream, a fault given where the parse met
// it: after every item before it; but the elements are counted for each child given (and its
// `tree_of`), up to limits::kMaxChildElements, not for the whole document: what was read before
// is not held.
//
//     BlockStream::Options o;
//     o.enter = {{"w:body"}, {"w:tbl"}};
//     BlockStream s(bytes, o);
//     auto root = QW_TRY(s.next());   // Kind::start: the root with its attributes
//     while (true) { auto item = QW_TRY(s.next()); if (item.kind == Kind::done) break; ... }
//
// The element of an item stays valid until the next call to `next`. `bytes` must outlive the
// stream, and stay unchanged where it has not been read yet (see `Item::read_to`).
//
// What the stream and the view trees bound, measured on the main part of the 5,000-page bench
// document (43.5 MB) and of bug65649.docx (12.6 MB): parsed whole as owned elements it raises the
// peak by 435 MiB (474 ms) and 117 MiB (93 ms); as a tree of views by 182 MiB (102 ms) and 49 MiB
// (28 ms); streamed with nothing kept by under 0.1 MiB (31 ms, 7 ms). The owned tree alone would
// take 89 KiB a page of the bench document, more than the whole program is allowed.
class BlockStream {
public:
    using Options = BlockStreamOptions;

    struct Item {
        enum class Kind : std::uint8_t {
            start,  // an entered element begins: its name and attributes (no children)
            whole,  // a child of the innermost entered element, with everything below it
            end,    // the innermost entered element ends
            done,   // the document has ended (and so does every later call)
            text,   // a child given as its text alone (see Options::as_text)
        };
        Kind kind = Kind::done;
        const Elem* element = nullptr;  // for start, whole and text
        // How far the parse had read the text when it gave the item: nothing before it is read
        // again for later items, except the start tags of the elements entered (their namespace
        // declarations).
        std::size_t read_to = 0;
        // For a text item: what `Options::digest` gave (valid as long as the element).
        const void* digest = nullptr;
    };

    explicit BlockStream(std::string_view bytes, Options options = {});
    // The text comes from `source`, called once before the parse begins, on the parse's thread
    // when it has one (a part inflated there, say); `size` is about what it gives, for the
    // choice of thread. A fault of the source is the stream's first.
    using Source = std::function<XmlResult<std::string_view>()>;
    BlockStream(Source source, std::size_t size, Options options = {});
    // Stops and joins the parse, wherever it is (it ends the item it is parsing).
    ~BlockStream();
    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;

    // The next item in document order, or the fault met before it (again at every later call).
    XmlResult<Item> next();
    // Reads on past the end of the innermost entered element (after its start was given).
    XmlResult<void> skip();
    // The reader no longer needs text [from, to) (nor does the parse: that is the reader's to
    // know): `Options::forget` is called with it, on the parse's thread when there is one (before
    // the parse goes on past the batch read now), else at once. Ranges go in the order asked.
    void forget(std::size_t from, std::size_t to);
    // The text the stream reads: the bytes given, or their transcoding to UTF-8 (`read_to` counts
    // in it); known once `next` has given an item.
    std::string_view text() const;
    // The tree of an element a `text` item gave (its text, or that of an element within it), as
    // the stream would have given it whole, but for where its views point and the parse states
    // its elements record.
    XmlResult<Tree> tree_of(std::string_view text) const;
    // Whether the parse runs on a thread of its own (false again once it came back to the
    // reader's thread).
    bool threaded() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quirewell::xml
