/*
 * Converts colours, text colours, points and path segments to and from JSON, and reads line
 * spacings. Several readers accept more forms than the writers produce, so a reader first peeks at
 * the opening byte and picks its branch from it. Positions taken from the Reader let a value be
 * skipped and read again once its context is known, and a failure on that second pass is raised
 * anew from a later position. The code after `fail` and `invalid_type` relies on those calls not
 * returning.
 */
#include "docjson/records.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/white_space.hpp"

namespace quirewell::docjson::detail {

void Codec<d::props::Rgb>::write(Writer& w, const d::props::Rgb& c) {
    w.begin_array();
    w.element();
    w.u64(c.r);
    w.element();
    w.u64(c.g);
    w.element();
    w.u64(c.b);
    w.end_array();
}

namespace {

constexpr std::string_view kColourText = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
// The position carries the meaning: index 0 leads to the automatic colour and index 1 to a colour
// given by numbers.
constexpr std::array<std::string_view, 2> kWrittenNames{"Auto", "Rgb"};

// A text colour held as a value: the rules of every source once the value is known whole.
void read_text_colour(Reader& r, d::props::TextColor& c) {
    int b = r.peek();
    if (b == '"') {
        std::string_view text = r.string();
        auto parsed = d::props::TextColor::parse(text);
        if (!parsed)
            r.fail("invalid value: string " + describe_string(text) + ", expected `auto`, `RRGGBB` or `#RRGGBB`");
        c = *parsed;
        return;
    }
    if (b != '{') r.invalid_type("string or map");
    // The members as a parsed object holds them: each name once, its last value.
    r.bump();
    std::vector<std::pair<std::string, const char*>> members;
    if (!r.empty_or_first('}')) {
        do {
            std::string name(r.key());
            r.colon();
            const char* at = r.pos();
            r.skip_value();
            // With `{"Rgb": [1, 2, 3], "Rgb": [4, 5, 6]}` the second name is found here and only
            // its position is replaced, so one member remains, the size check passes and the
            // colour reads as 4, 5, 6.
            auto same = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; });
            if (same == members.end())
                members.emplace_back(std::move(name), at);
            else
                same->second = at;
        } while (r.next_or_close('}'));
    }
    // The payload is read by going back into the object, so the place after the closing brace is
    // kept for the last `seek`.
    const char* after = r.pos();
    if (members.size() != 1) r.fail("invalid value: map, expected map with a single key");
    r.seek(members[0].second);
    std::size_t i = variant_index(r, members[0].first, kWrittenNames);
    if (i == 0) {
        // Tested before `literal`, so that a number or a string in this place is reported as a
        // wrong type and not as a misspelt `null`.
        if (r.peek() != 'n') r.invalid_type("unit");
        r.literal("null");
        c = d::props::TextColor::automatic();
    } else {
        d::props::Rgb rgb;
        read_value(r, rgb);
        c = d::props::TextColor::of(rgb);
    }
    r.seek(after);
}

}  // namespace

void Codec<d::props::Rgb>::read(Reader& r, d::props::Rgb& c) {
    int b = r.peek();
    if (b == '"') {
        std::string_view text = r.string();
        auto parsed = d::props::Rgb::parse(text);
        if (!parsed)
            r.fail("invalid value: string " + describe_string(text) + ", expected " + std::string(kColourText));
        c = *parsed;
        return;
    }
    if (b != '[') r.invalid_type(kColourText);
    r.bump();
    r.enter();
    // Filled apart from `c`, so an array that fails leaves the caller's colour as it was. With
    // `[1, 2]`, `more` turns false after the second number and the next round fails with length 2.
    std::uint8_t v[3] = {};
    bool more = !r.empty_or_first(']');
    for (std::size_t n = 0; n < 3; ++n) {
        if (!more) r.fail("invalid length " + std::to_string(n) + ", expected " + std::string(kColourText));
        read_integer(r, v[n]);
        more = r.next_or_close(']');
    }
    if (more) {
        // A fourth element, whatever it holds and however many follow.
        r.skip_value(r.held() && !r.value_form());
        r.fail("invalid length 4, expected " + std::string(kColourText));
    }
    r.leave();
    c = {v[0], v[1], v[2]};
}

void Codec<d::props::TextColor>::write(Writer& w, const d::props::TextColor& c) {
    if (!c.rgb) {
        w.string("Auto");
        return;
    }
    w.begin_object();
    w.key("Rgb");
    write_value(w, *c.rgb);
    w.end_object();
}

void Codec<d::props::TextColor>::read(Reader& r, d::props::TextColor& c) {
    if (r.held()) return read_text_colour(r, c);
    // From the text the value is first read whole; what it then fails is reported where the
    // enclosing object stands after it.
    const char enclosing = r.innermost();
    const int depth = r.depth();
    const char* start = r.pos();
    r.peek();
    // This first pass lets an ill-formed value fail for its syntax before its type or content is
    // looked at.
    r.skip_value(true);
    const char* end = r.pos();
    r.seek(start);
    try {
        read_text_colour(r, c);
    } catch (Failure& f) {
        // The failed read may have entered an array without leaving it, so the depth is put back
        // together with the position.
        r.reset_depth(depth);
        r.seek(end);
        r.past_held(enclosing);
        r.fail(std::move(f.message));
    }
}

namespace {

// The members of a line spacing's object, its opening brace taken. A value that comes before the
// rule is taken whole (any well-formed value) and read as a number only once the rule is read,
// failing there; members of other names are skipped.
void read_spacing_members(Reader& r, d::props::LineSpacing& v) {
    bool rule = false;
    bool value = false;
    // Start of a value met before its rule. It stays null when the rule comes first, which tells
    // the code below that nothing is waiting.
    const char* held = nullptr;
    if (!r.empty_or_first('}')) {
        do {
            const std::string_view k = r.key();
            const bool is_rule = k == "rule";
            if (!is_rule && k != "value") {
                r.colon();
                r.skip_value(r.held() && !r.value_form());
                // In a do-while loop `continue` still runs the condition, so `next_or_close` takes
                // the comma or the brace on this path too.
                continue;
            }
            if (is_rule ? rule : value) {
                r.peek();
                r.fail(duplicate(is_rule ? "rule" : "value"));
            }
            r.colon();
            if (!is_rule) {
                value = true;
                if (rule) {
                    read_value(r, v.value);
                } else {
                    r.peek();
                    held = r.pos();
                    r.skip_value(true);
                }
                continue;
            }
            rule = true;
            read_value(r, v.rule);
            // For `{"value": 12, "rule": ...}` the 12 was skipped and its start kept; now that the
            // rule is read, the reader goes back to the 12, reads it, and returns to the place
            // after the rule.
            if (!held) continue;
            const char* after = r.pos();
            const int depth = r.depth();
            r.seek(held);
            try {
                read_value(r, v.value);
            } catch (Failure& f) {
                r.reset_depth(depth);
                r.seek(after);
                r.fail(std::move(f.message));
            }
            r.seek(after);
        } while (r.next_or_close('}'));
    }
    // The rule is asked for first, so `{}` reports `rule`. An object with a value but no rule also
    // ends here, its value not yet read as a number.
    if (!rule) r.fail(missing("rule"));
    if (!value) r.fail(missing("value"));
}

}  // namespace

void Codec<d::props::LineSpacing>::read(Reader& r, d::props::LineSpacing& v) {
    constexpr std::string_view kExpecting = "adjacently tagged enum LineSpacing";
    using Rule = decltype(v.rule);
    int b = r.peek();
    // Cleared before the form is checked, so nothing of the earlier contents remains even when
    // reading fails.
    v = d::props::LineSpacing{};
    if (b == '{') {
        r.bump();
        r.enter();
        read_spacing_members(r, v);
        r.leave();
        return;
    }
    if (b != '[') r.invalid_type(kExpecting);
    r.bump();
    r.enter();
    if (r.empty_or_first(']')) r.fail("invalid length 0, expected " + std::string(kExpecting));
    // The rule stands as a tag: its name, inside a held record also its index.
    v.rule = static_cast<Rule>(read_tag_value(r, Names<Rule>::names, !r.held() || r.value_form()));
    if (!r.next_or_close(']')) r.fail("invalid length 1, expected " + std::string(kExpecting));
    read_value(r, v.value);
    if (r.next_or_close(']')) surplus(r, 2);
    r.leave();
}

void Codec<geom::Point>::write(Writer& w, const geom::Point& p) {
    w.begin_array();
    w.element();
    w.f32(p.x);
    w.element();
    w.f32(p.y);
    w.end_array();
}

// Read as two numbers of one kind: a short point wants "an array of length 2", as boxes and
// other fixed runs of numbers do.
void Codec<geom::Point>::read(Reader& r, geom::Point& p) {
    // Read into a separate array, so `p` changes only after both numbers have been read.
    std::array<float, 2> v{};
    Codec<std::array<float, 2>>::read(r, v);
    p = {v[0], v[1]};
}

namespace {

// The order must match the alternatives of PathSeg: the writer indexes this table with
// `s.index()`, and the reader turns the position of a name back into a segment type.
constexpr std::array<std::string_view, 4> kSegNames{"move", "line", "cubic", "close"};

// Callers pass a braced list, from which `N` cannot be deduced, so they name the size themselves.
template <std::size_t N>
void write_floats(Writer& w, const std::array<float, N>& v) {
    Codec<std::array<float, N>>::write(w, v);
}

}  // namespace

void Codec<d::graphic::PathSeg>::write(Writer& w, const d::graphic::PathSeg& s) {
    std::size_t i = s.index();
    // A closing segment has no numbers and is a bare string, so it must return before an object is
    // opened.
    if (i == 3) {
        w.string("close");
        return;
    }
    w.begin_object();
    w.key(kSegNames[i]);
    if (auto* m = std::get_if<d::graphic::PathMove>(&s)) write_floats<2>(w, {m->x, m->y});
    if (auto* l = std::get_if<d::graphic::PathLine>(&s)) write_floats<2>(w, {l->x, l->y});
    if (auto* c = std::get_if<d::graphic::PathCubic>(&s)) write_floats<6>(w, {c->x1, c->y1, c->x2, c->y2, c->x, c->y});
    w.end_object();
}

namespace {

// The numbers of a segment: an array of exactly `n`.
std::array<float, 6> segment_numbers(Reader& r, std::size_t n, std::string_view variant) {
    if (r.peek() != '[') r.invalid_type("tuple variant");
    r.bump();
    r.enter();
    // Six slots serve both sizes: for a move or a line the last four stay 0 and the caller does
    // not use them.
    std::array<float, 6> v{};
    bool more = !r.empty_or_first(']');
    for (std::size_t i = 0; i < n; ++i) {
        if (!more)
            r.fail("invalid length " + std::to_string(i) + ", expected tuple variant PathSeg::" + std::string(variant) +
                   " with " + std::to_string(n) + " elements");
        read_value(r, v[i]);
        more = r.next_or_close(']');
    }
    // All surplus elements are counted here, unlike in the colour reader: `[1, 2, 3]` for a line
    // reports length 3 where 2 were expected.
    if (more) {
        std::size_t length = n;
        do {
            r.skip_value(r.held() && !r.value_form());
            ++length;
        } while (r.next_or_close(']'));
        r.fail("invalid length " + std::to_string(length) + ", expected " + std::to_string(n) +
               " elements in sequence");
    }
    r.leave();
    return v;
}

}  // namespace

void Codec<d::graphic::PathSeg>::read(Reader& r, d::graphic::PathSeg& s) {
    int b = r.peek();
    if (b == '"') {
        std::size_t i = variant_index(r, r.string(), kSegNames);
        // A name such as "move" is known but needs numbers, so on its own it fails as the wrong
        // kind of variant.
        if (i != 3) r.fail("invalid type: unit variant, expected tuple variant");
        s = d::graphic::PathClose{};
        return;
    }
    read_variant_object(r, kSegNames, [&](std::size_t i) {
        // Closing is also accepted as an object member, though the writer gives the bare string.
        if (i == 3) {
            read_unit_payload(r);
            s = d::graphic::PathClose{};
        } else if (i == 2) {
            auto v = segment_numbers(r, 6, "Cubic");
            s = d::graphic::PathCubic{v[0], v[1], v[2], v[3], v[4], v[5]};
        } else {
            auto v = segment_numbers(r, 2, i == 0 ? "Move" : "Line");
            if (i == 0)
                s = d::graphic::PathMove{v[0], v[1]};
            else
                s = d::graphic::PathLine{v[0], v[1]};
        }
    });
}

}  // namespace quirewell::docjson::detail
