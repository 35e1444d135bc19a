#pragma once
// The one mechanism behind every record of the JSON form. A record declares its members once,
// in declaration order, as a member table (`Record<T>::fields`): the JSON name, the pointer to
// the member, when the member is left out, and whether reading requires it. The writer, the
// reader and the duplicate and missing-member checks all walk that table. Tagged records
// (`Tagged<T>`) name their tag member and alternatives once and hand each alternative's own
// table to the same walkers. Members are written and read by `Codec<T>` of their type.
//
// Internal to the library: included by its sources only.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/shared.hpp"
#include "doc/box.hpp"
#include "doc/cow.hpp"
#include "doc/cow_vec.hpp"
#include "doc/keywords.hpp"
#include "doc/model/block_list.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/reader.hpp"
#include "docjson/writer.hpp"

namespace quirewell::docjson::detail {

template <class T, class = void>
struct Codec;

// A record whose codec is compiled once, in a unit of its own, instead of in every unit that
// reads or writes a record holding it: records.hpp declares `Apart<T>` for the large records
// (QW_DOCJSON_APART) and a unit under docjson/codecs/ defines its two functions from `Codec<T>`
// (QW_DOCJSON_APART_CODEC). Reading and writing are the same either way; the split keeps any one
// unit from compiling the codec of the whole document.
template <class T>
struct Apart {
    static constexpr bool value = false;
};

// ---- member tables ----

// The member names of a table grouped by their length, for matching a name: `order` lists the
// positions by ascending name length (declaration order within one length), and the positions
// of the names `n` bytes long stand in `order` from `start[n]` up to `start[n + 1]`.
template <std::size_t N>
struct NameIndex {
    static constexpr std::size_t kLongest = 47;  // longer names match nothing
    std::array<std::string_view, N> names{};
    std::array<std::uint8_t, N> order{};
    std::array<std::uint8_t, kLongest + 2> start{};
};

template <std::size_t N>
constexpr NameIndex<N> index_names(const std::array<std::string_view, N>& names) {
    static_assert(N < 256);
    NameIndex<N> ix;
    ix.names = names;
    for (std::string_view n : names) {
        if (n.size() > NameIndex<N>::kLongest) throw "a member name longer than the index holds";
        ++ix.start[n.size() + 1];
    }
    for (std::size_t n = 1; n < ix.start.size(); ++n)
        ix.start[n] = static_cast<std::uint8_t>(ix.start[n] + ix.start[n - 1]);
    auto next = ix.start;
    for (std::size_t i = 0; i < N; ++i) ix.order[next[names[i].size()]++] = static_cast<std::uint8_t>(i);
    return ix;
}

// The position of the member named `key` (the same length, the same bytes), or N for none: only
// the names of the key's length are compared.
template <std::size_t N>
std::size_t find_name(const NameIndex<N>& ix, std::string_view key) {
    const std::size_t n = key.size();
    if (n > NameIndex<N>::kLongest) return N;
    for (std::size_t k = ix.start[n], end = ix.start[n + 1]; k < end; ++k) {
        const std::size_t i = ix.order[k];
        if (std::char_traits<char>::compare(ix.names[i].data(), key.data(), n) == 0) return i;
    }
    return N;
}

// A member table: the fields of a record in declaration order, held as bases of one aggregate
// (cheaper to compile than a tuple of as many types), with their names indexed for matching.
// `size` counts them, `apply(fn)` calls fn with them all, `field_at<I>(table)` gives one.
template <std::size_t I, class F>
struct FieldLeaf {
    F f;
};
template <class Seq, class... F>
struct FieldTable;
template <std::size_t... I, class... F>
struct FieldTable<std::index_sequence<I...>, F...> : FieldLeaf<I, F>... {
    static constexpr std::size_t size = sizeof...(F);
    NameIndex<sizeof...(F)> index;
    template <class Fn>
    constexpr decltype(auto) apply(Fn&& fn) const {
        return fn(static_cast<const FieldLeaf<I, F>&>(*this).f...);
    }
};
template <std::size_t I, class F>
constexpr const F& field_at(const FieldLeaf<I, F>& leaf) {
    return leaf.f;
}
template <class... F, std::size_t... I>
constexpr auto table_of(std::index_sequence<I...>, F... f) {
    return FieldTable<std::index_sequence<I...>, F...>{
        FieldLeaf<I, F>{f}..., index_names(std::array<std::string_view, sizeof...(F)>{f.name...})};
}
template <class... F>
constexpr auto table(F... f) {
    return table_of(std::index_sequence_for<F...>{}, f...);
}

// Skip rules: true when the member is left out.
struct Always {
    template <class T>
    constexpr bool operator()(const T&) const {
        return false;
    }
};
struct WhenSet {
    template <class T>
    constexpr bool operator()(const T& v) const {
        return !v;
    }
};
struct WhenNotEmpty {
    template <class T>
    constexpr bool operator()(const T& v) const {
        return v.empty();
    }
};
struct WhenTrue {
    constexpr bool operator()(bool v) const { return !v; }
};
struct WhenNotDefault {
    template <class T>
    bool operator()(const T& v) const {
        return v == T{};
    }
};

template <class Owner, class T, class Skip>
struct Field {
    using owner_type = Owner;
    using value_type = T;
    std::string_view name;
    T Owner::*ptr;
    Skip skip;
    bool required;
    bool sizes = false;    // its unsigned 64-bit integers are sizes ("usize" in errors)
    bool present = false;  // not required, but the array form must give it (null for none)
    bool by_name = false;  // read from the object form only: the array form has no place for it
};

template <class Owner, class T, class Skip = Always>
constexpr auto field(std::string_view name, T Owner::*ptr, Skip skip = {}) {
    return Field<Owner, T, Skip>{name, ptr, skip, false};
}
// A member added after a record's array form was fixed: it follows the positional members in
// the object form and has no element of its own in the array form.
template <class Owner, class T, class Skip = Always>
constexpr auto named(std::string_view name, T Owner::*ptr, Skip skip = {}) {
    return Field<Owner, T, Skip>{name, ptr, skip, false, false, false, true};
}
template <class Owner, class T>
constexpr auto required(std::string_view name, T Owner::*ptr) {
    return Field<Owner, T, Always>{name, ptr, {}, true};
}
template <class Owner, class T>
constexpr auto present(std::string_view name, T Owner::*ptr) {
    return Field<Owner, T, Always>{name, ptr, {}, false, false, true};
}
// Members holding offsets or indices.
template <class Owner, class T>
constexpr auto required_sizes(std::string_view name, T Owner::*ptr) {
    return Field<Owner, T, Always>{name, ptr, {}, true, true};
}
template <class Owner, class T>
constexpr auto sizes_field(std::string_view name, T Owner::*ptr) {
    return Field<Owner, T, Always>{name, ptr, {}, false, true};
}

// A member the owner keeps in a record apart (reached through `get`, and `mut` for writing),
// written and read as if it were the owner's own.
template <class Owner, class T, class Skip>
struct ViaField {
    using owner_type = Owner;
    using value_type = T;
    std::string_view name;
    const T& (*get)(const Owner&);
    T& (*mut)(Owner&);
    Skip skip;
    bool required = false;
    bool sizes = false;
    bool present = false;
    bool by_name = false;
};

template <class Owner, class T, class Skip = Always>
constexpr auto via(std::string_view name, const T& (*get)(const Owner&), T& (*mut)(Owner&), Skip skip = {}) {
    return ViaField<Owner, T, Skip>{name, get, mut, skip};
}

// The same for a member added after the owner's array form was fixed (see `named`).
template <class Owner, class T, class Skip = Always>
constexpr auto named_via(std::string_view name, const T& (*get)(const Owner&), T& (*mut)(Owner&), Skip skip = {}) {
    return ViaField<Owner, T, Skip>{name, get, mut, skip, false, false, false, true};
}

// The member a field names, for reading and for writing.
template <class Owner, class F>
const auto& member_of(const Owner& v, const F& f) {
    if constexpr (requires { f.ptr; })
        return v.*(f.ptr);
    else
        return f.get(v);
}
template <class Owner, class F>
auto& member_mut(Owner& v, const F& f) {
    if constexpr (requires { f.ptr; })
        return v.*(f.ptr);
    else
        return f.mut(v);
}

template <class T>
void read_value(Reader& r, T& v);

template <class Owner, class F>
void read_member(Reader& r, Owner& out, const F& f) {
    if (f.sizes) {
        Reader::Sizes sizes(r);
        read_value(r, member_mut(out, f));
    } else {
        read_value(r, member_mut(out, f));
    }
}

// Specialised per record: `name` (for "struct <name>"), `fields` (a `table` of `Field`s) and,
// when absent members come from another record than the default-constructed one, `make()`.
template <class T>
struct Record;

template <class T>
concept IsRecord = requires {
    Record<T>::fields;
};

template <class T>
T make_default() {
    if constexpr (requires { Record<T>::make(); })
        return Record<T>::make();
    else
        return T{};
}

// What a record does once all its members have been read (`Record<T>::finish`), if anything.
template <class T>
void finish_read(T& v) {
    if constexpr (requires { Record<T>::finish(v); }) Record<T>::finish(v);
}

// The wanted part of the invalid-type text of a record: "struct <name>", unless the record
// names another.
template <class T>
std::string expecting() {
    if constexpr (requires { Record<T>::expecting; })
        return std::string(Record<T>::expecting);
    else
        return "struct " + std::string(Record<T>::name);
}

template <class Fields, class Fn, std::size_t... I>
void visit_field_at(const Fields& fields, std::size_t i, Fn&& fn, std::index_sequence<I...>) {
    ((i == I ? (fn(field_at<I>(fields)), 0) : 0), ...);
}
template <class Fields, class Fn>
void visit_field_at(const Fields& fields, std::size_t i, Fn&& fn) {
    visit_field_at(fields, i, fn, std::make_index_sequence<Fields::size>{});
}

// ---- writing ----

template <class T>
void write_value(Writer& w, const T& v) {
    if constexpr (Apart<T>::value)
        Apart<T>::write(w, v);
    else
        Codec<T>::write(w, v);
}

// The number of members a record writes: those whose omission condition does not hold.
template <class Owner, class Fields>
std::size_t member_count(const Owner& v, const Fields& fields) {
    return fields.apply([&](const auto&... f) { return (std::size_t{0} + ... + (f.skip(member_of(v, f)) ? 0 : 1)); });
}

template <class Owner, class Fields>
void write_fields(Writer& w, const Owner& v, const Fields& fields) {
    fields.apply([&](const auto&... f) {
        (
            [&] {
                const auto& m = member_of(v, f);
                if (f.skip(m)) return;
                w.member(f.name);
                write_value(w, m);
            }(),
            ...);
    });
}

// ---- reading ----

template <class T>
void read_value(Reader& r, T& v) {
    if constexpr (Apart<T>::value)
        Apart<T>::read(r, v);
    else
        Codec<T>::read(r, v);
}

inline std::string missing(std::string_view name) { return "missing field `" + std::string(name) + "`"; }
inline std::string duplicate(std::string_view name) { return "duplicate field `" + std::string(name) + "`"; }

// An array form holding more elements than its record after `read` of them: "trailing
// characters" in text, where the first surplus element begins; in a held record, the invalid
// length of the whole array. A tagged record's members after its tag are counted as a held
// sequence, from a command's value too.
[[noreturn]] inline void surplus(Reader& r, std::size_t read, bool as_sequence = false) {
    if (!r.held()) {
        r.peek();
        r.fail_at("trailing characters", r.pos() + 1);
    }
    std::size_t length = read;
    do {
        r.skip_value(!r.value_form());
        ++length;
    } while (r.next_or_close(']'));
    if (r.value_form() && !as_sequence)
        r.fail("invalid length " + std::to_string(length) + ", expected fewer elements in array");
    r.fail("invalid length " + std::to_string(length) + ", expected " + std::to_string(read) +
           (read == 1 ? " element in sequence" : " elements in sequence"));
}

// Reads the members of an object whose opening brace has been taken (budget entered). `tag` is
// the tag member of a tagged record, skipped here (its value was read before); `tag_seen` makes
// its first occurrence a duplicate.
template <class Owner, class Fields>
void read_object_members(Reader& r, Owner& out, const Fields& fields, std::string_view tag = {}) {
    static_assert(Fields::size <= 64);
    static constexpr std::size_t N = Fields::size;
    const auto& names = fields.index.names;
    std::uint64_t seen = 0;
    bool tag_seen = false;
    if (!r.empty_or_first('}')) {
        do {
            std::string_view k = r.key();
            std::size_t i = find_name(fields.index, k);
            if (i == N) {
                if (!tag.empty() && k == tag) {
                    if (tag_seen) {
                        r.peek();
                        r.fail(duplicate(tag));
                    }
                    tag_seen = true;
                }
                r.colon();
                // Its arrays and objects count against the nesting budget only inside a block,
                // where a record's members are held before they are read.
                r.skip_value(r.held() && !r.value_form());
                continue;
            }
            if (seen & (std::uint64_t{1} << i)) {
                r.peek();
                r.fail(duplicate(names[i]));
            }
            seen |= std::uint64_t{1} << i;
            r.colon();
            visit_field_at(fields, i, [&](const auto& f) { read_member(r, out, f); });
        } while (r.next_or_close('}'));
    }
    std::size_t i = 0;
    fields.apply([&](const auto&... f) {
        (
            [&] {
                if (f.required && !(seen & (std::uint64_t{1} << i))) r.fail(missing(f.name));
                ++i;
            }(),
            ...);
    });
}

// Reads the members of an array form whose opening bracket has been taken; `more` tells whether
// an element follows (false when the array has ended). `length_text` is the wanted part of the
// invalid-length text, whose count is the position of the first member the array lacks and
// cannot default (members with defaults before it count too).
template <class Owner, class Fields>
void read_array_members(Reader& r, Owner& out, const Fields& fields, bool more, std::string_view length_text,
                        bool surplus_as_sequence = false) {
    std::size_t position = 0;
    fields.apply([&](const auto&... f) {
        (
            [&] {
                if (f.by_name) return;
                if (!more) {
                    if (f.required || f.present)
                        r.fail("invalid length " + std::to_string(position) + ", expected " + std::string(length_text));
                    ++position;
                    return;
                }
                read_member(r, out, f);
                ++position;
                more = r.next_or_close(']');
            }(),
            ...);
    });
    if (more) surplus(r, position, surplus_as_sequence);
}

// The number of members the array form of a record gives by position.
template <class Fields>
std::size_t positional_count(const Fields& fields) {
    return fields.apply([](const auto&... f) { return (std::size_t{0} + ... + (f.by_name ? 0 : 1)); });
}

// " with 3 elements", " with 1 element": the count of a record's array form in length texts.
template <class Fields>
std::string with_elements(const Fields& fields) {
    const std::size_t n = positional_count(fields);
    return " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

template <class Fields>
std::string length_text(std::string_view name, const Fields& fields) {
    return "struct " + std::string(name) + with_elements(fields);
}

// Whether an alternative given as an array names its record in the invalid-length text
// ("struct Paragraph with 6 elements") rather than the variant ("struct variant …").
template <class TG>
constexpr bool names_record_length(std::size_t alt) {
    if constexpr (requires { TG::record_lengths; })
        return true;
    else if constexpr (requires { TG::record_length_alternative; })
        return alt == TG::record_length_alternative;
    else
        return false;
}

// ---- records ----

template <class T>
struct Codec<T, std::enable_if_t<IsRecord<T>>> {
    static void write(Writer& w, const T& v) {
        const bool open = w.open_record(member_count(v, Record<T>::fields));
        write_fields(w, v, Record<T>::fields);
        w.close_record(open);
    }
    static void read(Reader& r, T& v) {
        v = make_default<T>();
        int b = r.peek();
        if (b == '{') {
            r.bump();
            r.enter();
            read_object_members(r, v, Record<T>::fields);
            r.leave();
        } else if (b == '[') {
            r.bump();
            r.enter();
            bool more = !r.empty_or_first(']');
            read_array_members(r, v, Record<T>::fields, more, length_text(Record<T>::name, Record<T>::fields));
            r.leave();
        } else {
            r.invalid_type(expecting<T>());
        }
        finish_read(v);
    }
};

// Specialised per tagged record: `name` ("internally tagged enum <name>"), `tag` (the tag
// member), `names` (the tag values in alternative order), `index(v)`, `visit(v, f)` calling
// f(alternative, its fields) and `emplace(v, i, f)` making alternative i and calling f the same
// way.
template <class T>
struct Tagged;

template <class T>
concept IsTagged = requires {
    Tagged<T>::tag;
};

// ---- enumerations ----

// The JSON names of an enumeration: the model's keyword table unless the form names its own.
template <class E>
struct Names {
    static constexpr const auto& names = doc::Keywords<E>::names;
};

template <class E>
concept IsNamed = std::is_enum_v<E> && !IsTagged<E> && requires {
    Names<E>::names;
};

template <class Names>
[[noreturn]] void unknown_variant(Reader& r, std::string_view found, const Names& names) {
    std::string msg = "unknown variant `" + std::string(found) + "`, ";
    if (names.size() == 0)
        msg += "there are no variants";
    else
        msg += "expected " + variant_list(names.data(), names.size());
    r.fail(msg);
}

// An alternative's index by its name; fails with the unknown-variant text.
template <class Names>
std::size_t variant_index(Reader& r, std::string_view name, const Names& names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    unknown_variant(r, name, names);
}

// The object form of a variant, {"name": payload}: finds the name's index and hands it to `payload`, which
// reads the member's value; fails with the reader's texts when no object starts here or it holds more than
// the one member.
template <class Names, class Payload>
void read_variant_object(Reader& r, const Names& names, Payload&& payload) {
    int b = r.peek();
    if (b != '{') {
        if (r.held()) r.invalid_type("string or map");
        if (b < 0) r.fail("EOF while parsing a value");
        r.fail_at("expected value", r.pos() + 1);
    }
    if (r.held()) {
        // A held object names its variant only with exactly one member.
        const char* start = r.pos();
        r.bump();
        std::size_t members = 0;
        if (!r.empty_or_first('}')) {
            do {
                r.key();
                r.colon();
                r.skip_value(true);
                ++members;
            } while (r.next_or_close('}'));
        }
        if (members != 1) r.fail("invalid value: map, expected map with a single key");
        r.seek(start);
    }
    r.bump();
    r.enter();
    // From the text the member is read token by token: a name is due, and nothing but a string
    // can be one.
    int k = r.peek();
    if (k < 0) r.fail("EOF while parsing an object");
    if (k == '}') r.fail_at("expected value", r.pos() + 1);
    if (k != '"') r.fail_at("key must be a string", r.pos() + 1);
    std::size_t i = variant_index(r, r.key(), names);
    r.colon();
    payload(i);
    if (r.peek() != '}') {
        if (r.peek() < 0) r.fail("EOF while parsing an object");
        r.fail_at("expected value", r.pos() + 1);
    }
    r.bump();
    r.leave();
}

// The value of an alternative without content written as an object: null, or inside a tagged
// record (from the text or from a parsed value alike) also an empty object.
inline void read_unit_payload(Reader& r) {
    int b = r.peek();
    if (b == '{' && r.buffered()) {
        const char* at = r.pos();
        r.bump();
        if (r.peek() == '}') {
            r.bump();
            return;
        }
        r.seek(at);
    }
    if (b != 'n') r.invalid_type("unit");
    r.literal("null");
}

// A variant without content: its name, or an object whose one member is the name with null.
template <class Names>
std::size_t read_unit_variant(Reader& r, const Names& names) {
    if (r.peek() == '"') return variant_index(r, r.string(), names);
    std::size_t found = 0;
    read_variant_object(r, names, [&](std::size_t i) {
        read_unit_payload(r);
        found = i;
    });
    return found;
}

template <class E>
struct Codec<E, std::enable_if_t<IsNamed<E>>> {
    static void write(Writer& w, E v) {
        const auto& names = Names<E>::names;
        w.string(names[static_cast<std::size_t>(v)]);
    }
    static void read(Reader& r, E& v) { v = static_cast<E>(read_unit_variant(r, Names<E>::names)); }
};

// ---- tagged records ----

// The tag value: an alternative's name, or inside a held record also its index.
template <class Names>
std::size_t read_tag_value(Reader& r, const Names& names, bool from_text) {
    int b = r.peek();
    if (b == '"') return variant_index(r, r.string(), names);
    if (!from_text && (b >= '0' && b <= '9')) {
        const char* at = r.pos();
        Reader::Number n = r.number();
        if (n.kind == Reader::Number::unsigned_) {
            if (n.u < names.size()) return static_cast<std::size_t>(n.u);
            r.fail("invalid value: integer `" + std::to_string(n.u) + "`, expected variant index 0 <= i < " +
                   std::to_string(names.size()));
        }
        r.seek(at);  // a fraction or an exponent: described below
    }
    r.invalid_type("variant identifier");
}

// A tagged record: its tag member anywhere among the members, or first in the array form. Read
// from the text (a story's blocks, a text fill of a style), the record is held: its members are
// read as held values, and a failure among them is reported where the enclosing array or object
// reaches after the record (past the comma and white space that follow it in a list). Unless the
// splitting of the record itself fails first: its syntax, its tag, a duplicate tag, its nesting.
//
// The held members are not copied into a tree of parsed values to be handed on: the record is
// looked through for its tag and its members are then read again in place, giving the same
// values and failures. Copying them costs more than it saves: on the 5,000-page document
// (bench_docjson, QW_DOCX_BENCH_FILE from bench/gen_docx_pages.py 5000), parsing each block
// into a tree (nlohmann) took a read of the native text from 400 to 720 ms (+80 %) and of a
// recovery snapshot from 375 to 610 ms (+63 %), while the look for the tag costs 45 and 30 ms
// (+12 %, +9 %); even with the look dropped the copy stays above +50 %. Peak memory was the
// same (595 and 632 MB, the bench's own documents).
template <class T>
struct Codec<T, std::enable_if_t<IsTagged<T>>> {
    using TG = Tagged<T>;
    // A record only ever read as held content (`Tagged<T>::always_held`) takes tag indices from
    // every source.
    static constexpr bool names_only_outside = !requires { TG::always_held; };
    static void write(Writer& w, const T& v) {
        // The tag member and the alternative's own: never empty.
        std::size_t members = 1;
        TG::visit(v, [&](const auto& alt, const auto& fields) { members += member_count(alt, fields); });
        const bool open = w.open_record(members);
        w.member(TG::tag);
        w.string(TG::names[TG::index(v)]);
        TG::visit(v, [&](const auto& alt, const auto& fields) { write_fields(w, alt, fields); });
        w.close_record(open);
    }
    static void read(Reader& r, T& v) {
        // Held content takes tag indices; a command's parsed value, like the text, only names, unless
        // the record is only ever read inside blocks.
        if (r.held()) {
            Reader::Buffered buffered(r);
            return read_record(r, v, r.value_form() && names_only_outside);
        }
        int b = r.peek();
        if (b != '{' && b != '[') r.invalid_type("internally tagged enum " + std::string(TG::name));
        const char* start = r.pos();
        const char enclosing = r.innermost();
        const int depth = r.depth();
        try {
            Reader::Hold hold(r);
            Reader::Buffered buffered(r);
            read_record(r, v, names_only_outside);
        } catch (Failure& f) {
            r.reset_depth(depth);
            r.seek(start);
            split(r);
            r.past_held(enclosing);
            r.fail(std::move(f.message));
        }
    }

private:
    static void read_record(Reader& r, T& v, bool tag_from_text) {
        int b = r.peek();
        if (b == '{') {
            r.bump();
            r.enter();
            const char* members = r.pos();
            std::size_t alt = find_tag(r, tag_from_text);
            r.seek(members);
            TG::emplace(v, alt,
                        [&](auto& owner, const auto& fields) { read_object_members(r, owner, fields, TG::tag); });
            r.leave();
        } else if (b == '[') {
            r.bump();
            r.enter();
            if (r.empty_or_first(']')) r.fail(missing(TG::tag));
            std::size_t alt = read_tag_value(r, TG::names, tag_from_text);
            bool more = r.next_or_close(']');
            TG::emplace(v, alt, [&](auto& owner, const auto& fields) {
                using Owner = std::remove_cvref_t<decltype(owner)>;
                std::string wanted;
                if constexpr (IsRecord<Owner>) {
                    if (names_record_length<TG>(alt)) wanted = length_text(Record<Owner>::name, fields);
                }
                if (wanted.empty()) {
                    std::string variant(TG::names[alt]);
                    if (!variant.empty() && variant[0] >= 'a' && variant[0] <= 'z') variant[0] = char(variant[0] - 32);
                    wanted = "struct variant " + std::string(TG::name) + "::" + variant + with_elements(fields);
                }
                read_array_members(r, owner, fields, more, wanted, true);
            });
            r.leave();
        } else {
            r.invalid_type("internally tagged enum " + std::string(TG::name));
        }
    }

    // Looks through the object's members for the tag; the first member when written by us.
    static std::size_t find_tag(Reader& r, bool from_text) {
        if (!r.empty_or_first('}')) {
            do {
                std::string_view k = r.key();
                if (k == TG::tag) {
                    r.colon();
                    const std::size_t alt = read_tag_value(r, TG::names, from_text);
                    // A second tag fails before any other member is read.
                    while (r.next_or_close('}')) {
                        if (r.key() == TG::tag) r.fail(duplicate(TG::tag));
                        r.colon();
                        r.skip_value(true);
                    }
                    return alt;
                }
                r.colon();
                r.skip_value(true);
            } while (r.next_or_close('}'));
        }
        r.fail(missing(TG::tag));
    }

    // Splits the record from the text as holding it would, and fails with what that meets first:
    // a syntax error, the tag's failures (a second tag just after its name), a missing tag, the
    // nesting budget. Stops after the record's closing bracket.
    static void split(Reader& r) {
        const int b = r.peek();
        r.bump();
        r.enter();
        if (b == '{') {
            bool tagged = false;
            if (!r.empty_or_first('}')) {
                do {
                    std::string_view k = r.key();
                    if (k == TG::tag) {
                        // Where the second tag's name ends, before any white space after it.
                        if (tagged) r.fail(duplicate(TG::tag));
                        tagged = true;
                        r.colon();
                        read_tag_value(r, TG::names, names_only_outside);
                    } else {
                        r.colon();
                        r.skip_value(true);
                    }
                } while (r.next_or_close('}'));
            }
            if (!tagged) r.fail(missing(TG::tag));
        } else {
            if (r.empty_or_first(']')) r.fail(missing(TG::tag));
            read_tag_value(r, TG::names, names_only_outside);
            while (r.next_or_close(']')) r.skip_value(true);
        }
        r.leave();
    }
};

// Tagged records over a std::variant whose alternatives are records, or records held through a
// doc::Box (written and read as the record itself).
template <class T>
struct Unboxed {
    using type = T;
    // Alternative I made from its record's defaults.
    template <std::size_t I, class V>
    static T& emplace(V& v) {
        return v.template emplace<I>(make_default<T>());
    }
    static const T& get(const T& v) { return v; }
};
template <class T>
struct Unboxed<doc::Box<T>> {
    using type = T;
    template <std::size_t I, class V>
    static T& emplace(V& v) {
        return v.template emplace<I>().emplace(make_default<T>());
    }
    static const T& get(const doc::Box<T>& v) { return *v; }
};

// Alternative I, started from its record's defaults as a record read on its own is, then read
// by `f` and finished.
template <std::size_t I, class V, class F>
void emplace_alternative(V& v, F&& f) {
    using U = Unboxed<std::variant_alternative_t<I, V>>;
    auto& alt = U::template emplace<I>(v);
    f(alt, Record<typename U::type>::fields);
    finish_read(alt);
}

template <class V, std::size_t... I, class F>
void emplace_variant(V& v, std::size_t i, F&& f, std::index_sequence<I...>) {
    ((i == I ? (emplace_alternative<I>(v, f), 0) : 0), ...);
}

template <class V>
struct VariantTagged {
    static std::size_t index(const V& v) { return v.index(); }
    template <class F>
    static void visit(const V& v, F&& f) {
        std::visit(
            [&](const auto& alt) {
                using U = Unboxed<std::decay_t<decltype(alt)>>;
                f(U::get(alt), Record<typename U::type>::fields);
            },
            v);
    }
    template <class F>
    static void emplace(V& v, std::size_t i, F&& f) {
        emplace_variant(v, i, f, std::make_index_sequence<std::variant_size_v<V>>{});
    }
};

// ---- scalars ----

template <>
struct Codec<bool> {
    static void write(Writer& w, bool v) { w.boolean(v); }
    static void read(Reader& r, bool& v) {
        int b = r.peek();
        if (b == 't') {
            v = r.literal("true");
        } else if (b == 'f') {
            v = r.literal("false");
        } else {
            r.invalid_type("a boolean");
        }
    }
};

template <class I>
constexpr std::string_view int_name() {
    if constexpr (std::is_same_v<I, std::uint8_t>) return "u8";
    if constexpr (std::is_same_v<I, std::uint32_t>) return "u32";
    if constexpr (std::is_same_v<I, std::uint64_t>) return "u64";
    if constexpr (std::is_same_v<I, std::int32_t>) return "i32";
    if constexpr (std::is_same_v<I, std::int64_t>) return "i64";
}

std::string describe_number(const Reader::Number& n);

template <class I>
void read_integer(Reader& r, I& v) {
    int b = r.peek();
    auto name = [&] { return std::string(std::is_same_v<I, std::uint64_t> && r.sizes() ? "usize" : int_name<I>()); };
    if (b != '-' && !(b >= '0' && b <= '9')) r.invalid_type(name());
    Reader::Number n = r.number();
    switch (n.kind) {
    case Reader::Number::floating: {
        r.fail("invalid type: floating point `" + describe_number(n) + "`, expected " + name());
    }
    case Reader::Number::unsigned_:
        if (n.u > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
            r.fail("invalid value: integer `" + std::to_string(n.u) + "`, expected " + name());
        v = static_cast<I>(n.u);
        return;
    case Reader::Number::negative:
        if constexpr (std::is_signed_v<I>) {
            if (n.i >= static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
                v = static_cast<I>(n.i);
                return;
            }
        }
        r.fail("invalid value: integer `" + std::to_string(n.i) + "`, expected " + name());
    }
}

template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char32_t> &&
                                 !std::is_same_v<I, char>>> {
    static void write(Writer& w, I v) {
        if constexpr (std::is_signed_v<I>)
            w.i64(v);
        else
            w.u64(v);
    }
    static void read(Reader& r, I& v) { read_integer(r, v); }
};

template <>
struct Codec<float> {
    static void write(Writer& w, float v) { w.f32(v); }
    static void read(Reader& r, float& v) {
        int b = r.peek();
        if (b != '-' && !(b >= '0' && b <= '9')) r.invalid_type("f32");
        v = r.to_f32(r.number());
    }
};

template <>
struct Codec<double> {
    static void write(Writer& w, double v) { w.f64(v); }
    static void read(Reader& r, double& v) {
        int b = r.peek();
        if (b != '-' && !(b >= '0' && b <= '9')) r.invalid_type("f64");
        Reader::Number n = r.number();
        v = n.kind == Reader::Number::unsigned_  ? static_cast<double>(n.u)
            : n.kind == Reader::Number::negative ? static_cast<double>(n.i)
                                                 : n.f;
    }
};

template <>
struct Codec<std::string> {
    static void write(Writer& w, const std::string& v) { w.string(v); }
    static void read(Reader& r, std::string& v) {
        if (r.peek() != '"') r.invalid_type("a string");
        v = r.string();
    }
};

// A character: a string of that one character.
template <>
struct Codec<char32_t> {
    static void write(Writer& w, char32_t v);
    static void read(Reader& r, char32_t& v);
};

// ---- wrappers ----

// An optional value (std::optional or doc::Box): null when absent.
template <class O, class T>
struct NullableCodec {
    static void write(Writer& w, const O& v) {
        if (v)
            write_value(w, *v);
        else
            w.null();
    }
    static void read(Reader& r, O& v) {
        if (r.peek() == 'n') {
            r.literal("null");
            v.reset();
            return;
        }
        read_value(r, v.emplace(make_default<T>()));
    }
};

template <class T>
struct Codec<std::optional<T>> : NullableCodec<std::optional<T>, T> {};

template <class T>
struct Codec<doc::Box<T>> : NullableCodec<doc::Box<T>, T> {};
template <class T>
struct Codec<doc::SharedBox<T>> : NullableCodec<doc::SharedBox<T>, T> {};

template <class T>
struct Codec<doc::Cow<T>> {
    static void write(Writer& w, const doc::Cow<T>& v) { write_value(w, *v); }
    static void read(Reader& r, doc::Cow<T>& v) {
        T value = make_default<T>();
        read_value(r, value);
        v = std::move(value);
    }
};

template <class T>
struct Codec<doc::CowVec<T>> {
    static void write(Writer& w, const doc::CowVec<T>& v) { write_value(w, v.get()); }
    static void read(Reader& r, doc::CowVec<T>& v) {
        std::vector<T> value;
        read_value(r, value);
        v = std::move(value);
    }
};

template <class T>
struct Codec<base::Shared<T>> {
    static void write(Writer& w, const base::Shared<T>& v) { write_value(w, *v); }
    static void read(Reader& r, base::Shared<T>& v) {
        T value = make_default<T>();
        read_value(r, value);
        v = base::Shared<T>(std::move(value));
    }
};

// ---- sequences ----

// Reads the elements of an array (fails with the invalid-type text wanting `wanted` for any
// other kind), calling `element()` for each.
template <class F>
void read_elements(Reader& r, std::string_view wanted, F&& element) {
    if (r.peek() != '[') r.invalid_type(wanted);
    r.bump();
    r.enter();
    if (!r.empty_or_first(']')) {
        do {
            element();
        } while (r.next_or_close(']'));
    }
    r.leave();
}

// Reads the members of an object (wanted: "a map"), calling `member()` with the reader at each
// member name.
template <class F>
void read_map_members(Reader& r, F&& member) {
    if (r.peek() != '{') r.invalid_type("a map");
    r.bump();
    r.enter();
    if (!r.empty_or_first('}')) {
        do {
            member();
        } while (r.next_or_close('}'));
    }
    r.leave();
}

// A sequence: written and read element by element.
template <class S>
struct SequenceCodec {
    static void write(Writer& w, const S& v) {
        w.begin_array();
        for (const auto& x : v) {
            w.element();
            write_value(w, x);
        }
        w.end_array();
    }
    static void read(Reader& r, S& v) {
        v.clear();
        // No reservation: the elements are read straight from the text, whose element count is known
        // only at the closing bracket; counting ahead would read the text twice.
        read_elements(r, "a sequence", [&] { read_value(r, v.emplace_back(make_default<typename S::value_type>())); });
    }
};

template <class T>
struct Codec<std::vector<T>> : SequenceCodec<std::vector<T>> {};

// A story's blocks: written and read as a sequence. Where block lists are gathered or matched
// (docjson/story_lists.hpp), each list is one of them, in the order written; a block read equal
// to the one at its index in the matching list is replaced by that one.
template <class T>
struct Codec<T, std::enable_if_t<std::is_same_v<T, doc::BlockList>>> {
    static void write(Writer& w, const T& v) {
        if (StoryLists* s = w.story_lists()) s->lists.push_back(&v);
        SequenceCodec<T>::write(w, v);
    }
    static void read(Reader& r, T& v) {
        v.clear();
        StoryLists* s = r.story_lists();
        const T* like = nullptr;
        if (s) {
            if (s->next < s->lists.size()) like = s->lists[s->next];
            ++s->next;
        }
        std::size_t i = 0;
        read_elements(r, "a sequence", [&] {
            // A holder of nothing until the block read is put in it.
            typename T::value_type b = T::value_type::none();
            read_value(r, b);
            if (like && i < like->size() && (*like)[i] == b) b = (*like)[i];
            ++i;
            if (!s || s->keep) v.push_back(std::move(b));
            if (s && s->passed) s->passed(r.pos());
        });
    }
};

// Byte buffers: arrays of numbers 0 to 255, read straight into bytes.
template <>
struct Codec<std::vector<std::uint8_t>> {
    static void write(Writer& w, const std::vector<std::uint8_t>& v) { w.bytes(v.data(), v.size()); }
    static void read(Reader& r, std::vector<std::uint8_t>& v);
};

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
    static void write(Writer& w, const std::array<T, N>& v) {
        w.begin_array();
        for (const auto& x : v) {
            w.element();
            write_value(w, x);
        }
        w.end_array();
    }
    static void read(Reader& r, std::array<T, N>& v) {
        const std::string wanted = "an array of length " + std::to_string(N);
        if (r.peek() != '[') r.invalid_type(wanted);
        r.bump();
        r.enter();
        bool more = !r.empty_or_first(']');
        for (std::size_t i = 0; i < N; ++i) {
            if (!more) r.fail("invalid length " + std::to_string(i) + ", expected " + wanted);
            read_value(r, v[i]);
            more = r.next_or_close(']');
        }
        if (more) surplus(r, N);
        r.leave();
    }
};

template <class A, class B>
struct Codec<std::pair<A, B>> {
    static void write(Writer& w, const std::pair<A, B>& v) {
        w.begin_array();
        w.element();
        write_value(w, v.first);
        w.element();
        write_value(w, v.second);
        w.end_array();
    }
    static void read(Reader& r, std::pair<A, B>& v) {
        static constexpr std::string_view wanted = "a tuple of size 2";
        if (r.peek() != '[') r.invalid_type(wanted);
        r.bump();
        r.enter();
        if (r.empty_or_first(']')) r.fail("invalid length 0, expected " + std::string(wanted));
        v.first = make_default<A>();
        read_value(r, v.first);
        if (!r.next_or_close(']')) r.fail("invalid length 1, expected " + std::string(wanted));
        v.second = make_default<B>();
        read_value(r, v.second);
        if (r.next_or_close(']')) surplus(r, 2);
        r.leave();
    }
};

// ---- maps ----

// Maps keyed by unsigned 32-bit ids: decimal member names in ascending order.
std::uint32_t read_id_key(Reader& r);

template <class T>
struct Codec<std::map<std::uint32_t, T>> {
    static void write(Writer& w, const std::map<std::uint32_t, T>& v) {
        w.begin_object();
        for (const auto& [k, x] : v) {
            w.key(std::to_string(k));
            write_value(w, x);
        }
        w.end_object();
    }
    static void read(Reader& r, std::map<std::uint32_t, T>& v) {
        v.clear();
        read_map_members(r, [&] {
            std::uint32_t k = read_id_key(r);
            r.colon();
            T x = make_default<T>();
            read_value(r, x);
            v.insert_or_assign(k, std::move(x));
        });
    }
};

// Maps keyed by names, in ascending byte order of the names.
template <class T>
struct Codec<std::map<std::string, T>> {
    static void write(Writer& w, const std::map<std::string, T>& v) {
        w.begin_object();
        for (const auto& [k, x] : v) {
            w.key(k);
            write_value(w, x);
        }
        w.end_object();
    }
    static void read(Reader& r, std::map<std::string, T>& v) {
        v.clear();
        read_map_members(r, [&] {
            std::string k(r.key());
            r.colon();
            T x = make_default<T>();
            read_value(r, x);
            v.insert_or_assign(std::move(k), std::move(x));
        });
    }
};

}  // namespace quirewell::docjson::detail
