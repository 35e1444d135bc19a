/*
 * Turns the kept markup of legacy form fields into FormData, works out the text they show, and
 * writes such markup for check boxes. read splits the markup with tags_of into a flat list of tags
 * that know their parent, then picks values by parent and local name through attr, on_off and
 * number. enabled_fields walks the body and the parts with collect, which calls read on each field
 * object that has form markup. The tags are views into the markup, which must outlive them.
 */
#include "doc/model/form_field.hpp"
#include "doc/model/form_field_internal.hpp"

#include <algorithm>
#include <charconv>

#include "base/utf8.hpp"
#include "doc/limits.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "doc/text/chars.hpp"

namespace quirewell::doc::form {
namespace {

// One tag of the kept markup: where it lies, its local name, the local name of the element
// it stands in, and its attributes' text.
struct Tag {
    std::size_t begin = 0, end = 0;
    std::string_view name;    // local name
    std::string_view prefix;  // "w:" or empty
    std::string_view parent;  // local name of the enclosing element
    std::string_view attrs;
    bool closing = false;
    bool empty = false;
};

// Scans once from left to right, keeping the names of the open elements on a stack to give each
// tag its parent. For a w:name element directly inside w:ffData the tag gets the name "name", the
// prefix "w:" and the parent "ffData". Declarations, comments and processing instructions give no
// tag.
std::vector<Tag> tags_of(std::string_view s) {
    std::vector<Tag> out;
    std::vector<std::string_view> open;
    std::size_t i = 0;
    while ((i = s.find('<', i)) != std::string_view::npos) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '?' || s[j] == '!')) {
            std::size_t e = s.find('>', j);
            if (e == std::string_view::npos) break;
            i = e + 1;
            continue;
        }
        // The end of the tag, quoted attribute values passed over.
        char quote = 0;
        std::size_t e = j;
        for (; e < s.size(); ++e) {
            // Inside quotes only the same quote character ends the value, so a greater-than sign
            // or the other kind of quote in an attribute does not end the tag.
            if (quote) {
                if (s[e] == quote) quote = 0;
            } else if (s[e] == '"' || s[e] == '\'') {
                quote = s[e];
            } else if (s[e] == '>') {
                break;
            }
        }
        // An unfinished tag at the end of the text is dropped; the tags before it are still
        // returned.
        if (e >= s.size()) break;
        Tag t;
        t.begin = i;
        t.end = e + 1;
        std::string_view body = s.substr(j, e - j);
        if (!body.empty() && body.front() == '/') {
            t.closing = true;
            body.remove_prefix(1);
        }
        if (!body.empty() && body.back() == '/') {
            t.empty = true;
            body.remove_suffix(1);
        }
        std::size_t name_end = body.find_first_of(" \t\r\n");
        std::string_view qname = body.substr(0, name_end);
        t.attrs = name_end == std::string_view::npos ? std::string_view{} : body.substr(name_end);
        std::size_t colon = qname.find(':');
        t.name = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
        t.prefix = colon == std::string_view::npos ? std::string_view{} : qname.substr(0, colon + 1);
        // A closing tag takes its own element off the stack before looking up the parent, so it
        // reports the same parent as its start tag. Self-closing elements are never pushed, as no
        // closing tag would remove them.
        if (t.closing) {
            if (!open.empty()) open.pop_back();
            t.parent = open.empty() ? std::string_view{} : open.back();
        } else {
            t.parent = open.empty() ? std::string_view{} : open.back();
            if (!t.empty) open.push_back(t.name);
        }
        out.push_back(t);
        i = e + 1;
    }
    return out;
}

// Appends the character a reference stands for, given without its ampersand and semicolon: "lt"
// gives a less-than sign, "#65" and "#x41" both give "A". Whatever it cannot resolve is put back
// as it was written, so no text is lost.
void append_entity(std::string& out, std::string_view ent) {
    if (ent == "amp") return out.push_back('&');
    if (ent == "lt") return out.push_back('<');
    if (ent == "gt") return out.push_back('>');
    if (ent == "quot") return out.push_back('"');
    if (ent == "apos") return out.push_back('\'');
    if (ent.size() > 1 && ent[0] == '#') {
        std::uint32_t v = 0;
        const bool hex = ent[1] == 'x' || ent[1] == 'X';
        std::string_view digits = ent.substr(hex ? 2 : 1);
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
        // The digits must be used up to the last one, and the value must be a Unicode scalar: not
        // zero, not a surrogate, at most 0x10FFFF. A number too large for 32 bits fails through
        // ec.
        if (ec == std::errc() && p == digits.data() + digits.size() && v != 0 && v <= 0x10FFFF &&
            (v < 0xD800 || v > 0xDFFF)) {
            out += base::utf8::encode(static_cast<char32_t>(v));
            return;
        }
    }
    out.push_back('&');
    out.append(ent);
    out.push_back(';');
}

// The value of the attribute whose local name is `name`, entities resolved.
std::optional<std::string> attr(const Tag& t, std::string_view name) {
    std::string_view a = t.attrs;
    std::size_t i = 0;
    // Each round takes one name, equals sign and quoted value and goes on after the closing quote.
    // Malformed text ends the search, and the attribute counts as absent.
    while (i < a.size()) {
        while (i < a.size() && (a[i] == ' ' || a[i] == '\t' || a[i] == '\r' || a[i] == '\n')) ++i;
        std::size_t eq = a.find('=', i);
        if (eq == std::string_view::npos) break;
        std::string_view qname = a.substr(i, eq - i);
        while (!qname.empty() && (qname.back() == ' ' || qname.back() == '\t')) qname.remove_suffix(1);
        std::size_t q = eq + 1;
        while (q < a.size() && a[q] != '"' && a[q] != '\'') ++q;
        if (q >= a.size()) break;
        std::size_t close = a.find(a[q], q + 1);
        if (close == std::string_view::npos) break;
        std::string_view raw = a.substr(q + 1, close - q - 1);
        std::size_t colon = qname.find(':');
        std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
        if (local == name) {
            std::string v;
            for (std::size_t k = 0; k < raw.size(); ++k) {
                if (raw[k] == '&') {
                    std::size_t semi = raw.find(';', k);
                    // A semicolon more than 10 bytes away is not taken as the end of a reference;
                    // the ampersand is then copied as plain text.
                    if (semi != std::string_view::npos && semi - k <= 10) {
                        append_entity(v, raw.substr(k + 1, semi - k - 1));
                        k = semi;
                        continue;
                    }
                }
                v.push_back(raw[k]);
            }
            return v;
        }
        i = close + 1;
    }
    return std::nullopt;
}

// An on/off value: present without a value is on.
bool on_off(const Tag& t) {
    auto v = attr(t, "val");
    if (!v) return true;
    // Any other value, even an empty one, counts as on; the comparison is case-sensitive.
    return !(*v == "0" || *v == "false" || *v == "off");
}

std::optional<std::uint32_t> number(const Tag& t) {
    auto v = attr(t, "val");
    if (!v) return std::nullopt;
    std::uint32_t n = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    // The whole value must be a decimal number that fits 32 bits: "12" is read, while "12pt", "-1"
    // and an empty value give nothing.
    if (ec != std::errc() || p != v->data() + v->size()) return std::nullopt;
    return n;
}

// The first word of a field instruction. A backslash ends it too, so a switch written without a
// space before it is not taken into the name.
std::string_view name_of(std::string_view instr) {
    std::size_t i = instr.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos) return {};
    std::size_t e = instr.find_first_of(" \t\r\n\\", i);
    return instr.substr(i, e == std::string_view::npos ? std::string_view::npos : e - i);
}

// Folds only the ASCII letters, so the result does not depend on the locale.
bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
               return up(x) == up(y);
           });
}

// Walks the blocks in reading order and goes down into table cells. The path is shared by all
// levels, so every push is undone before the level returns.
void collect(StoryRef story, const Blocks& blocks, Path& prefix, std::size_t depth, std::vector<Place>& out) {
    if (depth > limits::kTableDepth) return;
    for (std::size_t bi = 0; bi < blocks.size(); ++bi) {
        prefix.ix.push_back(static_cast<std::uint32_t>(bi));
        const Block& b = *blocks[bi];
        if (const auto* t = b.table()) {
            for (std::size_t r = 0; r < t->rows.size(); ++r)
                for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c) {
                    prefix.ix.push_back(static_cast<std::uint32_t>(r));
                    prefix.ix.push_back(static_cast<std::uint32_t>(c));
                    collect(story, t->rows[r].cells[c].blocks, prefix, depth + 1, out);
                    prefix.ix.resize(prefix.ix.size() - 2);
                }
        } else if (const auto* p = b.para(); p && !p->objects.empty()) {
            std::size_t k = 0;
            for (std::size_t off = p->text.find(chars::kObject); off != std::string::npos && k < p->objects.size();
                 off = p->text.find(chars::kObject, off + chars::kObjectLen), ++k) {
                const auto* f = p->objects[k].as<para::obj::Field>();
                // The loop's own step still runs after this, so k stays level with the object
                // characters in the text.
                if (!f || f->form.empty()) continue;
                auto data = read(*f);
                if (data && data->enabled) out.push_back({Pos{story, prefix, off}, std::move(*data)});
            }
        }
        prefix.ix.pop_back();
    }
}

}  // namespace

std::optional<FormData> read(std::string_view form, std::string_view instr) {
    if (form.empty()) return std::nullopt;
    FormData d;
    bool kind_known = false;
    for (const Tag& t : tags_of(form)) {
        // Closing tags carry the same name and parent but no attributes. Without this check the
        // end tag of an "enabled" element would read as on and undo a stored "0".
        if (t.closing) continue;
        if (t.parent == "ffData") {
            if (t.name == "name") d.name = attr(t, "val").value_or("");
            if (t.name == "enabled") d.enabled = on_off(t);
            if (t.name == "checkBox") d.kind = FormKind::checkBox, kind_known = true;
            if (t.name == "ddList") d.kind = FormKind::dropDown, kind_known = true;
            if (t.name == "textInput") d.kind = FormKind::text, kind_known = true;
        } else if (t.parent == "checkBox") {
            // The size is given in half points: 20 makes a box of 10 pt. Zero, unreadable values
            // and those above 3276 (1,638 pt) leave boxSize empty, which means the size of the
            // text.
            if (t.name == "size")
                if (auto n = number(t); n && *n > 0 && *n <= 3276) d.boxSize = static_cast<float>(*n) / 2;
            if (t.name == "default") d.checked = on_off(t);
        } else if (t.parent == "ddList") {
            // Entries past the first 1,024 are ignored. One without a value is kept as an empty
            // string, so the later entries keep their index.
            if (t.name == "listEntry" && d.entries.size() < 1024) d.entries.push_back(attr(t, "val").value_or(""));
        } else if (t.parent == "textInput") {
            if (t.name == "default") d.defaultText = attr(t, "val").value_or("");
            if (t.name == "maxLength") d.maxLength = number(t).value_or(0);
        }
    }
    // The current state after the defaults: a box's "checked", a list's "result".
    std::optional<std::uint32_t> result, default_entry;
    // A second pass lets the current state win wherever it stands in the markup: a box with
    // default "1" and checked "0" ends up unticked even if the default comes last.
    for (const Tag& t : tags_of(form)) {
        if (t.closing) continue;
        if (t.parent == "checkBox" && t.name == "checked") d.checked = on_off(t);
        if (t.parent == "ddList" && t.name == "result") result = number(t);
        if (t.parent == "ddList" && t.name == "default") default_entry = number(t);
    }
    // Without a kind element the instruction decides; any other instruction leaves the kind at
    // text.
    if (!kind_known) {
        const std::string_view name = name_of(instr);
        if (iequal(name, "FORMCHECKBOX"))
            d.kind = FormKind::checkBox;
        else if (iequal(name, "FORMDROPDOWN"))
            d.kind = FormKind::dropDown;
    }
    // An unreadable result counts as absent and lets the default in. A result out of range does
    // not: with 3 entries, result 5 and default 1, the first entry is chosen.
    const std::uint32_t chosen = result ? *result : default_entry.value_or(0);
    d.chosen = chosen < d.entries.size() ? chosen : 0;
    return d;
}

std::optional<FormData> read(const para::obj::Field& f) { return read(f.form, f.instr); }

std::string shown(const para::obj::Field& f, const FormData& data) {
    switch (data.kind) {
    case FormKind::checkBox:
        return data.checked ? "\u2612" : "\u2610";
    case FormKind::dropDown:
        // An empty list has no entry 0, although chosen is 0 then, so the stored result is shown
        // instead.
        if (data.chosen < data.entries.size()) return data.entries[data.chosen];
        return f.result;
    case FormKind::text:
        break;
    }
    return f.result;
}

std::string check_box_markup(std::string_view name, bool checked) {
    std::string out = "<w:ffData><w:name w:val=\"";
    // Escapes what would break the attribute value and drops control characters other than tab,
    // which either cannot stand in XML or would not survive in an attribute. The cast matters
    // where char is signed: the bytes of non-ASCII UTF-8 characters would be negative there and
    // get dropped.
    for (const char c : name) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
            out += c;
    }
    out += "\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:checkBox><w:sizeAuto/>";
    // The unticked state is written out with the value "0", since the element without a value
    // means on. Read back, this markup gives an enabled check box without a size of its own.
    out += checked ? "<w:checked/>" : "<w:checked w:val=\"0\"/>";
    return out + "</w:checkBox></w:ffData>";
}

std::vector<Place> enabled_fields(const Document& d) {
    std::vector<Place> out;
    // One path serves all the calls, since collect hands it back empty each time.
    Path prefix;
    collect(StoryRef::Body(), d.body, prefix, 0, out);
    for (const auto& [id, part] : d.parts) collect(StoryRef::Part(id), part.blocks, prefix, 0, out);
    return out;
}

}  // namespace quirewell::doc::form
