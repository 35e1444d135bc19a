#pragma once
// A namespace-aware XML pull reader over one in-memory UTF-8 text.
//
// It reports start tags, empty-element tags, end tags, character data (split around references,
// which come as events of their own, and around line ends written with a carriage return, CR LF
// or CR alone, each of which comes as a reference to a line feed, "#10"), CDATA sections, comments, the XML declaration, processing
// instructions and the document type declaration. It is deliberately lenient: an end tag closes
// the innermost open element whatever its name, comments are not checked for "--", duplicate
// attributes are allowed and malformed attributes are skipped. Its faults are: an unclosed tag,
// comment, CDATA section, declaration, instruction or attribute value; an ampersand without a
// closing semicolon in character data; an end tag while no element is open; unknown markup after
// "<!"; a start tag without a name; and an invalid namespace declaration.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "xml/error.hpp"

namespace quirewell::xml {

enum class EventKind { Start, Empty, End, Text, CData, Comment, Decl, PI, DocType, Ref, Eof };

struct Event {
    EventKind kind = EventKind::Eof;
    std::size_t begin = 0;  // offset of the first byte of the event in the text
    std::size_t end = 0;    // offset just past its last byte
    // Text: the raw character data. CData, Comment, PI, Decl, DocType: what stands between the
    // delimiters. Ref: the name between "&" and ";" ("amp", "#10", "#x1F"), or "#10" for a line
    // end written CR LF or CR (`begin` and `end` span those bytes). Start and Empty: the
    // tag's raw name. End: the raw name as written.
    std::string_view content;
};

struct RawAttr {
    std::string_view name;
    std::string_view value;  // as written between the quotes
    std::uint64_t key = 0;   // see Reader::name_key
};

enum class NsState { Bound, Unbound, Unknown };

struct Resolved {
    NsState state = NsState::Unbound;
    std::string_view uri;  // only when bound
};

class Reader {
public:
    explicit Reader(std::string_view text);

    // The next event; at the end of the text, Eof (again on every later call). A fault is
    // reported once as a malformed-XML error; the reader is finished afterwards.
    XmlResult<Event> next();
    // The same as `next`, without handing the event over: true with the event in `event()`, or
    // false with the fault in `fault()`.
    bool step();
    // The same as `step`, made in place where it is called in the unit that defines it (for a
    // loop that reads a whole document, in this library's own unit when its files are compiled
    // as one); elsewhere a call like `step`.
    bool step_here();
    // The same as `step` when what follows is the start or empty-element tag numbered `id` (see
    // tag_id), still known as such: true, with its event. Otherwise false, and nothing is read.
    // Cheaper than `step` where the tag to come is mostly one known: only that one is looked at.
    bool step_known(std::uint64_t id);
    // Just after a Start event: when character data without references (or none) follows, then
    // an end tag, reads on past that end tag, which closes the element as its End event would:
    // true, with the character data in `text` and the offset just past the end tag in `end`.
    // Otherwise false, and nothing is read. Made in place as `step_here` is.
    bool leaf_text(std::string_view& text, std::size_t& end);
    const Event& event() const { return event_; }
    const XmlError& fault() const { return fault_; }

    // Of the last Start or Empty event: its well-formed attributes in order (namespace
    // declarations included), the namespace of its name, and the resolution of a prefix in its
    // scope (its own declarations included). The empty prefix never takes the default namespace.
    std::span<const RawAttr> attrs() const {
        if (recalled_) [[unlikely]]
            recall_attrs();
        return {attrs_.data(), attrs_.size()};
    }
    // How many attributes `attrs` gives, without making them.
    std::size_t attr_count() const;
    Resolved element_ns() const;
    // Whether the last Start or Empty tag holds a namespace declaration ("xmlns", "xmlns:p").
    bool declares() const { return declares_; }
    // Whether every attribute value of the last Start or Empty tag is known to stand as written:
    // ASCII without references, tabs or line ends (false tells nothing).
    bool plain_values() const { return plain_values_; }
    // Of the last Start or Empty tag: a key of its raw name, or 0. Two names with one key are
    // the same name; a key's low 32 bits, less one, are below kNameKeys (names met lately mostly
    // have low bits of their own). Attributes carry theirs (RawAttr::key).
    std::uint64_t name_key() const { return tag_key_; }
    // Of the last Start or Empty tag: a number of the tag met lately that it is the same as byte
    // for byte, or 0. Tags with one number are the same; a number's low sixteen bits are below
    // kTagIds. Such a tag declares no namespace, and its attributes are those of the other.
    std::uint64_t tag_id() const { return tag_id_; }
    Resolved resolve_prefix(std::string_view prefix) const;

    // Where the reader stands after an event, to be read on from again with `rewind`: the events
    // after it are read again, and the namespace scopes opened after it are gone.
    struct Mark {
        std::size_t pos = 0, open = 0, bindings = 0, scopes = 0;
        Event event;
        std::uint8_t flags = 0;
    };
    Mark mark() const { return {pos_, open_, bindings_.size(), scopes_.size(), event_, flags_}; }
    void rewind(const Mark& m) {
        pos_ = m.pos;
        open_ = m.open;
        bindings_.resize(m.bindings);
        scopes_.resize(m.scopes);
        event_ = m.event;
        flags_ = m.flags;
    }

    // The text up to `to` was read by the caller, from where the reader stood after an event
    // (that left no scope pending): character data, and tags that declare no namespace and
    // close none of the scopes open, `opened` more of them start tags than end tags. The reader
    // reads on from there as if it had read them.
    void read_over(std::size_t to, std::ptrdiff_t opened) {
        pos_ = to;
        open_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(open_) + opened);
    }

    // Number of elements open after the last event.
    std::size_t depth() const { return open_ - ((flags_ & kPopPending) ? 1 : 0); }
    std::string_view text() const { return text_; }
    // Offset of the first byte not yet read.
    std::size_t offset() const { return pos_; }

private:
    struct Binding {
        std::string_view prefix;  // empty: the default namespace
        std::string uri;          // empty for the default namespace: no default
    };

    // The event read, given as the last one: true.
    [[gnu::always_inline]] bool set(EventKind kind, std::size_t begin, std::size_t end, std::string_view content) {
        event_ = {kind, begin, end, content};
        return true;
    }
    // The text from `begin` to `end`, both within it (no bounds test, unlike substr).
    [[gnu::always_inline]] std::string_view span(std::size_t begin, std::size_t end) const {
        return {text_.data() + begin, end - begin};
    }
    [[gnu::always_inline]] bool eof() { return set(EventKind::Eof, text_.size(), text_.size(), {}); }
    // The reader ends with a malformed-XML fault: false.
    [[gnu::cold]] bool fail(std::string detail);
    bool markup();
    inline bool tag(std::size_t lt);
    inline bool plain_tag(std::size_t lt, std::size_t& gt, std::string_view& name, bool& empty);
    // Where the name at `p` ends, as a walk to its first ending byte finds (see plain_tag).
    struct NameSet;
    template <bool kAttrName>
    const char* scan_name(NameSet* sets, const char* p, const char* end, std::uint64_t& key);
    // A start or empty-element tag read, its attributes in attrs_: its scope opened.
    inline bool open_tag(std::size_t lt, std::size_t gt, std::string_view name, bool empty);
    inline bool end_tag(std::size_t lt);
    std::optional<std::string> declare();
    // The innermost open element closes: the bindings it declared go.
    [[gnu::always_inline]] void close_scope() {
        if (!scopes_.empty() && scopes_.back().first == open_) {
            bindings_.resize(scopes_.back().second);
            scopes_.pop_back();
        }
        --open_;
    }
    std::optional<std::string_view> lookup(std::string_view prefix, bool use_default) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    Event event_;
    XmlError fault_;
    // Tested at once before each event: the reader has finished; the scope of the last
    // empty-element tag (one that declares namespaces) is still pushed.
    enum : std::uint8_t { kDone = 1, kPopPending = 2 };
    std::uint8_t flags_ = 0;
    bool declares_ = false;
    bool plain_values_ = false;
    std::vector<Binding> bindings_;
    std::size_t open_ = 0;  // open elements, the last empty-element tag's while its scope is pushed
    // Per open element that declares namespaces: its depth and where its bindings start.
    std::vector<std::pair<std::size_t, std::size_t>> scopes_;
    // The attributes of the last tag: room grown by doubling, whose push is a compare and a store.
    class AttrList {
    public:
        const RawAttr* data() const { return items_.get(); }
        std::size_t size() const { return n_; }
        const RawAttr& operator[](std::size_t i) const { return items_[i]; }
        const RawAttr* begin() const { return items_.get(); }
        const RawAttr* end() const { return items_.get() + n_; }
        void clear() { n_ = 0; }
        [[gnu::always_inline]] void push_back(const RawAttr& a) {
            if (n_ == room_) [[unlikely]]
                grow(n_ + 1);
            items_[n_++] = a;
        }
        // The list made `n` attributes long, to be written from the pointer given.
        [[gnu::always_inline]] RawAttr* resize(std::size_t n) {
            if (n > room_) [[unlikely]]
                grow(n);
            n_ = n;
            return items_.get();
        }

    private:
        void grow(std::size_t n);
        std::unique_ptr<RawAttr[]> items_;
        std::size_t n_ = 0, room_ = 0;
    };
    // Made when asked for (see recall_tag): until then, the known tag that has them and where
    // the tag stands.
    mutable AttrList attrs_;
    struct KnownTag;
    mutable const KnownTag* recalled_ = nullptr;
    const char* recalled_at_ = nullptr;
    void recall_attrs() const;
    std::string_view tag_name_;  // raw name of the last start or empty-element tag
    std::uint64_t tag_key_ = 0;

    // Names of up to 16 bytes met lately, by their first eight bytes (what follows a shorter name
    // included): a name that is one of them is read by comparing it whole and testing the byte
    // after it. Only texts long enough to gain by it have them.
    struct KnownName {
        std::uint64_t head = 0, tail = 0;            // its bytes, zero past its end
        std::uint64_t head_mask = 0, tail_mask = 0;  // which bytes of head and tail it has
        std::uint64_t key = 0;  // its name key (a number of its own in the high half), 0 while empty
        std::uint32_t size = 0;
    };
    static constexpr std::size_t kNameSets = 256, kNameWays = 2;
    struct NameSet {
        std::array<KnownName, kNameWays> ways{};
        std::uint32_t next = 0;  // the way the next new name takes
    };
    std::unique_ptr<std::array<NameSet, kNameSets>> known_names_;
    std::uint32_t stamps_ = 0;

    // Start and empty-element tags of up to 96 bytes met lately, as the walk of their regular
    // form read them: a tag the same byte for byte as one of them is given again from it. A tag
    // is found by its length and the bytes at its ends. Only texts long enough to gain by it have
    // them; tags that declare namespaces or hold a ">" are never kept.
    struct KnownTag {
        static constexpr std::size_t kBytes = 96, kAttrs = 6;
        struct Attr {
            std::uint64_t key = 0;
            std::uint8_t name_at = 0, name_size = 0, value_at = 0, value_size = 0;  // from the "<"
        };
        std::uint32_t size = 0;  // from "<" to ">", 0 while empty
        std::uint8_t name_size = 0, attrs = 0;
        bool empty = false, plain = false;
        std::uint64_t key = 0;
        std::uint64_t id = 0;  // see tag_id
        std::array<Attr, kAttrs> attr{};
        std::array<char, kBytes> bytes{};
    };
    static constexpr std::size_t kTagBits = 9, kTags = std::size_t(1) << kTagBits;
    std::unique_ptr<std::array<KnownTag, kTags>> known_tags_;
    std::uint64_t tag_id_ = 0, tag_stamps_ = 0;
    // The tag at `lt` given again from a known tag (its attributes made only when asked for):
    // true. Otherwise `slot`, when not null, is where it may be kept, and `size` its length.
    inline bool recall_tag(std::size_t lt, KnownTag*& slot, std::size_t& size);

public:
    static constexpr std::size_t kNameKeys = kNameSets * kNameWays;
    static constexpr std::size_t kTagIds = kTags, kTagAttrs = KnownTag::kAttrs;
};

inline std::size_t Reader::attr_count() const { return recalled_ ? recalled_->attrs : attrs_.size(); }

// An attribute value as XML 1.0 normalises it for an undeclared type: line ends normalised, each
// tab, line feed and carriage return turned into a space, character references and the five
// predefined entities replaced. Nothing when the value holds another entity, a malformed
// reference or invalid UTF-8.
std::optional<std::string> normalize_attr_value(std::string_view raw);

// Whether a text is one namespace-well-formed XML document as a strict parser sees it: exactly
// one root element with only white space, comments and instructions around it, matching end
// tags, well-formed names, no attribute given twice, attribute values without "<" and with
// defined references only, only predefined entities and valid character references in the
// text, and every prefix declared. No document type declaration is accepted.
bool well_formed(std::string_view text);

// The character a character reference names ("#65", "#x41"), when it is well formed and names a
// Unicode scalar value other than NUL.
std::optional<char32_t> char_ref(std::string_view name);

// The character of one of the five predefined entities ("lt", "gt", "amp", "apos", "quot").
std::optional<char> predefined_entity(std::string_view name);

// References to entities other than the five predefined ones ("&lol9;", "&nbsp;") name text that
// a document type declaration gives, or nothing at all; the parsers of this library expand no
// declarations (so a document cannot grow a billion times over), and leave such text out. They
// count each reference left out in a counter of the whole process, which only grows: a reader
// takes its difference over its reading to tell the user that text is missing.
void note_entity_left_out();
std::uint64_t entities_left_out();

// A damaged part is read as far as the rules above read it, and what they leave unread is counted
// the same way: the parsers of this library note a document that ends with elements still open
// (cut short, or its elements thrown out of step by a "<" written as text) and one whose root
// closes while elements follow it (an end tag too many), and the package readers note a part they
// could not parse at all and left out. A reader tells the user that the file is damaged when the
// counter moved over its reading.
void note_text_left_unread();
std::uint64_t texts_left_unread();

// Nothing when the bytes are valid UTF-8; otherwise a description of the first fault and its
// byte index ("invalid utf-8 sequence of 1 bytes from index 3", "incomplete utf-8 byte sequence
// from index 7").
std::optional<std::string> utf8_fault(std::string_view bytes);

// The bytes with each invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace quirewell::xml
