// Sources and in-text citations: the source list managed by tag, citation fields inserted at
// the caret, and the shown text of every citation written again.
#include <algorithm>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "doc/text/chars.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/citations/citation_field.hpp"
#include "engine/cmd/citations/citations_internal.hpp"
#include "engine/cmd/citations/commands.hpp"
#include "engine/cmd/citations/format.hpp"
#include "engine/cmd/citations/update.hpp"
#include "engine/cmd/insert/tracking.hpp"
#include "engine/cmd/languages.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::citations {

namespace detail {

// The instruction the citation command writes: tag and pages unchanged, no quoting.
std::string citation_instr(std::string_view tag, std::string_view pages) {
    // Tag "Lee2020" with pages "12-14" becomes `CITATION Lee2020 \p 12-14`; `refresh_citations`
    // later takes both back out of this text through `citation_field`, so the two forms must
    // change together.
    std::string out = "CITATION ";
    out += tag;
    // Without pages the switch is left out altogether, so no bare `\p` is written.
    if (!pages.empty()) {
        out += " \\p ";
        out += pages;
    }
    return out;
}

}  // namespace detail

namespace {

namespace obj = doc::para::obj;

std::expected<doc::Source, CmdError> read_source(const Json& value) {
    // A value that does not convert ends the command as bad parameters, carrying the converter's
    // own message.
    auto read = docjson::from_value<doc::Source>(value);
    if (!read) return std::unexpected(CmdError::bad_params(read.error().message));
    return std::move(*read);
}

Json source_list(const doc::Document& d) {
    // Starts as an array so that a document without sources answers `[]` and not null. The order
    // is that of storage, not of the bibliography.
    Json out = Json::array();
    for (const doc::Source& src : d.sources) out.push_back(docjson::to_value(src));
    return out;
}

// The tag a source without one is stored under: the first surname's letters and digits (or
// "Source") followed by the year.
std::string made_tag(const doc::Source& source) {
    const auto names = authors(source.author);
    // `base` only views the surname inside `names`, which has to stay alive through the loop.
    const std::string_view base = names.empty() ? std::string_view("Source") : std::string_view(names.front().surname);
    std::string out;
    for (std::size_t i = 0; i < base.size();) {
        const auto d = base::utf8::decode(base, i);
        // A decode that reports length 0 still moves on by one byte, otherwise the loop would
        // never end. The original bytes are copied, not encoded again: "O'Neil" with year "2019"
        // gives "ONeil2019".
        const std::size_t len = d.len ? d.len : 1;
        if (doc::chars::is_alphanumeric(d.cp)) out.append(base.substr(i, len));
        i += len;
    }
    return out + source.year;
}

// Adds the source or replaces the one with its tag; gives the tag it is stored under.
std::expected<std::string, CmdError> add_source(Session& s, doc::Source src) {
    if (src.tag.empty()) src.tag = made_tag(src);
    // Copied before `src` is moved into the list, because the tag is still needed for the search
    // and as the result.
    std::string tag = src.tag;
    auto same =
        std::find_if(s.doc.sources.begin(), s.doc.sources.end(), [&](const doc::Source& o) { return o.tag == tag; });
    if (same != s.doc.sources.end()) {
        *same = std::move(src);
        // Citations and generated lists hold copies of the source's text, so replacing a source
        // means writing both again.
        QW_TRY(refresh_citations(s));
        QW_TRY(update_generated(s));
    } else {
        s.doc.sources.push_back(std::move(src));
    }
    // `update_generated` has already raised these when a source was replaced; a source that was
    // merely appended relies on this step.
    ++s.edit_generation;
    s.dirty = true;
    return tag;
}

// The citation number of the tag in the order: its 1-based place, or one past the end.
std::uint64_t number_in(const doc::Document& d, const std::vector<std::size_t>& order, std::string_view tag) {
    // `order` holds indexes into `sources`: with order {2, 0}, the tag of `sources[0]` gets number
    // 2, and a tag outside the order gets 3.
    for (std::size_t k = 0; k < order.size(); ++k)
        if (d.sources[order[k]].tag == tag) return k + 1;
    return order.size() + 1;
}

const doc::Source* source_tagged(const doc::Document& d, std::string_view tag) {
    // The pointer leads into the `sources` vector, so it must not be kept across an addition or
    // removal.
    auto it = std::find_if(d.sources.begin(), d.sources.end(), [&](const doc::Source& o) { return o.tag == tag; });
    return it == d.sources.end() ? nullptr : &*it;
}

}  // namespace

CmdResult sources(Session& s, const Json& args) {
    if (!args.is_object()) return source_list(s.doc);
    // Adding comes before removing, and a failed addition returns before anything is removed. The
    // list returned shows the outcome of both.
    if (auto add = args.find("add"); add != args.end()) {
        doc::Source src = QW_TRY(read_source(*add));
        QW_TRY(add_source(s, std::move(src)));
    }
    if (auto tag = p::str(args, "remove")) {
        std::erase_if(s.doc.sources, [&](const doc::Source& o) { return o.tag == *tag; });
    }
    return source_list(s.doc);
}

CmdResult citation(Session& s, const Json& args) {
    const auto give = [] { return std::unexpected(CmdError::bad_params("give `tag` or `source`")); };
    if (!args.is_object()) return give();
    std::optional<std::string> stored;
    if (auto src = args.find("source"); src != args.end()) {
        doc::Source read = QW_TRY(read_source(*src));
        // The source is stored before a tag is chosen, and an explicit `tag` wins over it: with
        // tag "A" and a source tagged "B", B is stored and A is cited.
        stored = QW_TRY(add_source(s, std::move(read)));
    }
    std::string tag;
    if (auto t = p::str(args, "tag"))
        tag = *t;
    else if (stored)
        tag = *stored;
    else
        return give();
    const doc::Source* src = source_tagged(s.doc, tag);
    if (!src) return std::unexpected(CmdError::bad_params("no source `" + tag + "`"));
    const std::string pages(p::str(args, "pages").value_or(""));
    const CiteStyle& style = style_or_first(s.citation_style);
    const auto order = bib_order(s.doc, style.order, default_lang(s));
    // Counted before the new field exists, so the number is provisional: with two other sources
    // cited, a source cited for the first time gets 3 even if the caret stands before both.
    const std::uint64_t n = number_in(s.doc, order, tag);
    const doc::props::CharProps props = insert::tracked(s, s.typing_props_at());
    obj::Field field;
    field.instr = detail::citation_instr(tag, pages);
    field.result = cite(*src, style.display_name, n, pages);
    // The selection goes only after the tag has been checked and the text made, so an unknown tag
    // leaves the selected text alone.
    const doc::Pos at = QW_TRY(delete_selection(s));
    auto after = s.doc.insert_object(at, std::move(field), props);
    if (!after) return std::unexpected(CmdError::from(after.error()));
    s.selection = Selection::caret(*after);
    // The new field can change the order of first citation and so the numbers other citations
    // show; this pass also corrects the provisional one. Other styles show no number and need no
    // pass.
    if (style.in_text.kind == InText::Numbered) QW_TRY(refresh_citations(s));
    return Json{{"tag", tag}};
}

std::expected<void, CmdError> refresh_citations(Session& s) {
    const CiteStyle& style = style_or_first(s.citation_style);
    // One order serves the whole pass, since only shown results change, never the instructions or
    // the sources.
    const auto order = bib_order(s.doc, style.order, default_lang(s));
    std::vector<doc::Path> paths;
    doc::Path prefix;
    doc::walk(s.doc.body, prefix, paths, 0);
    for (const doc::Path& path : paths) {
        const doc::para::Paragraph* p = s.doc.para(doc::StoryRef::Body(), path);
        if (!p || p->objects.empty()) continue;
        // New texts are gathered from the read-only paragraph first, so a paragraph without
        // citations to rewrite is never opened for editing.
        std::vector<std::pair<std::size_t, std::string>> texts;  // object index, new text
        for (std::size_t k = 0; k < p->objects.size(); ++k) {
            const auto* f = p->objects[k].as<obj::Field>();
            // A locked field keeps the text it shows.
            if (!f || f->locked) continue;
            const auto ref = citation_field(f->instr);
            const doc::Source* src = ref ? source_tagged(s.doc, ref->tag) : nullptr;
            // A citation whose tag has no source any more also keeps its last text instead of
            // being emptied.
            if (!src) continue;
            texts.emplace_back(k, cite(*src, style.display_name, number_in(s.doc, order, ref->tag), ref->pages));
        }
        if (texts.empty()) continue;
        auto edit = s.doc.para_mut(doc::StoryRef::Body(), path);
        if (!edit) return std::unexpected(CmdError::from(edit.error()));
        // The indexes gathered above still fit, as no object was added or removed in between.
        for (auto& [k, text] : texts)
            if (auto* f = (*edit)->objects[k].as<obj::Field>()) f->result = std::move(text);
        (*edit)->touch();
    }
    return {};
}

}  // namespace quirewell::engine::cmd::citations
