/*
 * Finds the citation fields of a document and stores the manager's document data in it. Fields are
 * recognised by a prefix in their field code, then listed in reading order, with the fields of
 * each note placed where its reference mark stands in the body. The document data is cut into
 * numbered custom properties and joined again on reading. One marker in that data differs between
 * the stored form and the form the manager sees, so writing and reading swap it in opposite
 * directions.
 */
#include "zotero/fields.hpp"

#include <algorithm>
#include <limits>
#include <variant>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/fields.hpp"

namespace quirewell::zotero::fields {
namespace {

constexpr std::string_view kPrefix = "ADDIN ZOTERO_";
constexpr std::string_view kPrefPrefix = "ZOTERO_PREF_";
constexpr std::size_t kMaxChunks = 10000;
// Counted in code points, not bytes, so a chunk of non-ASCII text takes more than 255 bytes.
constexpr std::size_t kChunkChars = 255;
constexpr std::string_view kStoredType = R"(name="fieldType" value="Field")";
constexpr std::string_view kManagerType = R"(name="fieldType" value="ReferenceMark")";

// Needs a non-empty search text, since an empty one would match at every position without end.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Continues behind the inserted text, so a replacement that contains the search text is
        // not replaced again.
        at += to.size();
    }
    return text;
}

}  // namespace

doc::Pos ZField::content_start() const {
    doc::Pos p = start;
    // The start mark takes three offset units, so the content begins three past it; the end mark
    // in after() has the same width.
    p.off += 3;
    return p;
}

doc::Pos ZField::after() const {
    doc::Pos p = end;
    p.off += 3;
    return p;
}

// Both edges count as inside. With the start mark at 10 and the end mark at 30, offsets 13 to 30
// are in the field, while 12 and 31 are not.
bool ZField::contains(const doc::Pos& pos) const {
    if (!(pos.story == start.story)) return false;
    return !(pos < content_start()) && !(end < pos);
}

// The prefix matches in any ASCII letter case, after leading white space: "  addin zotero_ITEM x "
// gives "ITEM x". The result is a view into the argument and must not outlive it.
std::optional<std::string_view> zotero_code(std::string_view field_code) {
    std::string_view rest = base::trim_white_space_start(field_code);
    if (rest.size() < kPrefix.size() || !base::ascii_iequal(rest.substr(0, kPrefix.size()), kPrefix))
        return std::nullopt;
    return base::trim_white_space(rest.substr(kPrefix.size()));
}

std::string stored_code(std::string_view code) {
    return std::string(kPrefix) + std::string(base::trim_white_space(code));
}

std::vector<ZField> story_fields(const doc::Document& doc, doc::StoryRef story, std::uint32_t note) {
    std::vector<doc::fields::FieldRange> ranges;
    if (story.is_body())
        ranges = doc::fields::scan_story(story, doc.body).ranges;
    else
        ranges = doc.field_ranges(story);
    std::vector<ZField> out;
    for (auto& r : ranges)
        if (auto code = zotero_code(r.instr)) out.push_back(ZField{r.start, r.end, std::string(*code), note});
    return out;
}

std::vector<ZField> list(const doc::Document& doc) {
    struct NoteEv {
        std::uint32_t id, index;
    };
    struct Ev {
        doc::Pos at;
        std::variant<ZField, NoteEv> what;
    };
    // Holds body fields and note references together, so that one sort by body position settles
    // the order of both.
    std::vector<Ev> events;
    for (auto& f : story_fields(doc, doc::StoryRef::Body(), 0)) events.push_back({f.start, f});

    std::vector<doc::Path> paths;
    doc::Path prefix;
    doc::walk(doc.body, prefix, paths, 0);
    // Footnotes and endnotes are numbered separately.
    std::uint32_t counters[2] = {0, 0};
    for (const auto& path : paths) {
        const auto* para = doc.para(doc::StoryRef::Body(), path);
        if (!para) continue;
        for (std::size_t off : para->object_offsets()) {
            const auto* obj = para->object_at(off);
            const auto* ref = obj ? obj->as<doc::para::obj::NoteRef>() : nullptr;
            if (!ref) continue;
            std::uint32_t& counter = counters[ref->kind == doc::para::NoteKind::footnote ? 0 : 1];
            // A reference with a custom mark takes no number of its own and reports the current
            // one, or 1 if none has been counted: automatic, custom, automatic gives 1, 1, 2.
            if (ref->custom.empty() && counter < std::numeric_limits<std::uint32_t>::max()) ++counter;
            events.push_back({doc::Pos{doc::StoryRef::Body(), path, off}, NoteEv{ref->id, counter == 0 ? 1 : counter}});
        }
    }
    // Every position here lies in the body, so they compare directly; positions inside notes are
    // added only after sorting.
    std::stable_sort(events.begin(), events.end(), [](const Ev& a, const Ev& b) { return a.at < b.at; });

    std::vector<ZField> out;
    for (auto& ev : events) {
        if (auto* f = std::get_if<ZField>(&ev.what)) {
            out.push_back(std::move(*f));
        } else {
            const auto& n = std::get<NoteEv>(ev.what);
            // A reference whose note part is not in the document adds no fields, though it was
            // counted in the numbering.
            if (!doc.parts.contains(n.id)) continue;
            for (auto& f : story_fields(doc, doc::StoryRef::Part(n.id), n.index)) out.push_back(std::move(f));
        }
    }
    return out;
}

// Gives the number behind the property prefix: "ZOTERO_PREF_12" gives 12, and a plus sign before
// the digits is allowed. No digits, other characters or a number beyond 64 bits give nothing.
std::optional<std::uint64_t> pref_index(std::string_view name) {
    if (name.size() < kPrefPrefix.size() + 1 || !base::ascii_iequal(name.substr(0, kPrefPrefix.size()), kPrefPrefix))
        return std::nullopt;
    std::string_view rest = name.substr(kPrefPrefix.size());
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    if (rest.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : rest) {
        if (!base::is_ascii_digit(c)) return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

std::string get_prefs(const doc::Document& doc) {
    std::string text;
    for (std::size_t n = 1; n <= kMaxChunks; ++n) {
        const std::string want = std::string(kPrefPrefix) + std::to_string(n);
        auto it = std::find_if(doc.customProps.begin(), doc.customProps.end(),
                               [&](const doc::CustomProp& p) { return base::ascii_iequal(p.name, want); });
        // The first missing number ends the data, so chunks must be numbered from 1 without gaps.
        if (it == doc.customProps.end()) break;
        text += it->value;
    }
    return replace_all(std::move(text), kStoredType, kManagerType);
}

void set_prefs(doc::Document& doc, std::string_view text) {
    const std::string stored = replace_all(std::string(text), kManagerType, kStoredType);
    // All numbered chunks go first. If shorter data left old higher numbers in place, get_prefs
    // would append them to the new text.
    std::erase_if(doc.customProps, [](const doc::CustomProp& p) { return pref_index(p.name).has_value(); });
    std::size_t at = 0;
    // 600 ASCII characters become chunks of 255, 255 and 90; empty text writes no property at all.
    for (std::size_t n = 1; at < stored.size() && n <= kMaxChunks; ++n) {
        std::size_t end = at;
        // Steps by whole characters so that no chunk splits one, and by at least one byte so that
        // the loop moves on even where decoding reports no length.
        for (std::size_t chars = 0; chars < kChunkChars && end < stored.size(); ++chars)
            end += std::max<std::size_t>(base::utf8::decode(stored, end).len, 1);
        doc.set_custom_prop(std::string(kPrefPrefix) + std::to_string(n),
                            std::string_view(stored).substr(at, end - at));
        at = end;
    }
}

}  // namespace quirewell::zotero::fields
