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

class Arena;

// A parsed part, or a copy of one element: the root element, with the storage its views point
// into.
class Tree : public Elem {
public:
    // Parses like `parse_ns`. Views into `bytes` (unless it is UTF-16) stay valid while it does.
    static XmlResult<Tree> parse(std::string_view bytes, const Bindings& extra = {},
                                 std::string_view keep_foreign_below = {});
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

// A document read one child at a time (see ElementStream in tree.hpp), giving views. Elements
// `start` gives stay valid until the next call; those `finish` gives until `release` frees
// everything given after the mark it names.
class ElemStream {
public:
    explicit ElemStream(std::string_view bytes, Bindings extra = {}, std::string_view keep_foreign_below = {});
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

}  // namespace quirewell::xml
