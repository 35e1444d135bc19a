/*
 * Turns sources into bibliography entries and in-text citations, and decides which sources a
 * bibliography lists and in what order. An entry is built by walking the style's template, whose
 * segments are expanded one by one through placeholders; author names are split, reshaped and
 * joined on the way. Citations in the text use surnames or a number instead of a template.
 * Ordering reads the citation fields of the body and, unless citation order is asked for, sorts by
 * collation key.
 */
#include "engine/cmd/citations/format.hpp"
#include "engine/cmd/citations/citations_internal.hpp"
#include "engine/cmd/references/toc.hpp"

#include <algorithm>
#include <unordered_set>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/text/collate.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/citations/citation_field.hpp"
#include "engine/cmd/references/citation_rules.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::citations {

namespace {

// These enclose the optional parts of a template. Each takes several bytes in UTF-8, so code that
// steps past one must use its size and not 1.
constexpr std::string_view kOpen = "⟦";
constexpr std::string_view kClose = "⟧";

// Two names have a separator of their own; longer lists use `last` before the final name. With ",
// " and " & ", three names become "A, B & C". One name stands alone, and no names give an empty
// text.
std::string join_names(const std::vector<std::string>& names, std::string_view sep, std::string_view two,
                       std::string_view last) {
    std::string out;
    if (names.size() == 2) return names[0] + std::string(two) + names[1];
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += i + 1 == names.size() ? last : sep;
        out += names[i];
    }
    return out;
}

// The GB/T 7714 document-type code of the source.
std::string type_code(const doc::Source& src) {
    const std::string kind = base::ascii_lower(src.kind);
    // Returns at once because this code already carries the online suffix. For the rest, a journal
    // outranks the kind, and a URL adds the suffix: a report with a URL gives "R/OL".
    if (kind == "web" || kind == "website") return "EB/OL";
    std::string code;
    if (!src.journal.empty())
        code = "J";
    else if (kind.empty() || kind == "book")
        code = "M";
    else if (kind == "report")
        code = "R";
    else if (kind == "article")
        code = "J";
    else
        code = "Z";
    if (!src.url.empty()) code += "/OL";
    return code;
}

// An unknown key gives an empty text, the same as a field without a value, so an optional segment
// that uses one disappears.
std::string placeholder(std::string_view key, const doc::Source& src, const CiteStyle& style, std::uint64_t n) {
    if (key == "n") return std::to_string(n);
    if (key == "names") return name_list(src, style);
    if (key == "title") return src.title;
    // Never empty, so a missing year can't cause an optional segment to be dropped.
    if (key == "year") return src.year.empty() ? "n.d." : src.year;
    if (key == "pub") {
        if (src.city.empty()) return src.publisher;
        if (src.publisher.empty()) return src.city;
        return src.city + ": " + src.publisher;
    }
    if (key == "publisher") return src.publisher;
    if (key == "city") return src.city;
    if (key == "journal") return src.journal;
    if (key == "volume") return src.volume;
    if (key == "pages") return src.pages;
    if (key == "url") return src.url;
    if (key == "type") return type_code(src);
    return {};
}

// Expands one segment of a template; none when it is optional and a placeholder is empty.
std::optional<std::string> expand(std::string_view seg, bool optional, const doc::Source& src, const CiteStyle& style,
                                  std::uint64_t n) {
    std::string out;
    while (!seg.empty()) {
        const std::size_t open = seg.find('{');
        // The closing brace is looked for after the opening one. If either is missing, the rest of
        // the segment is kept as plain text.
        const std::size_t close = open == std::string_view::npos ? open : seg.find('}', open);
        if (close == std::string_view::npos) {
            push_text(out, seg);
            break;
        }
        push_text(out, seg.substr(0, open));
        const std::string value = placeholder(seg.substr(open + 1, close - open - 1), src, style, n);
        // One empty value discards the whole segment with its literal text: ", vol. {volume}"
        // leaves no stray ", vol. " when there is no volume.
        if (optional && value.empty()) return std::nullopt;
        push_text(out, value);
        seg.remove_prefix(close + 1);
    }
    return out;
}

std::string lower(std::string_view text) { return doc::unicode::to_lower(text); }

}  // namespace

// Prevents doubled points where pieces meet: "Lee, A." followed by ". Title" gives "Lee, A.
// Title". One point at most is removed.
void push_text(std::string& buffer, std::string_view text) {
    if (text.starts_with('.') && buffer.ends_with('.')) text.remove_prefix(1);
    buffer += text;
}

std::vector<AuthorName> authors(std::string_view field) {
    std::vector<AuthorName> out;
    for (const std::string& piece : author_pieces(field)) {
        const std::string_view p = piece;
        // A comma decides first, with the surname before it; otherwise the last space does, with
        // the surname after it. "Lee, Ann May" and "Ann May Lee" both give surname "Lee" and given
        // names "Ann May". A single word is all surname.
        if (const std::size_t comma = p.find(','); comma != std::string_view::npos) {
            out.push_back({std::string(base::trim_white_space(p.substr(0, comma))),
                           std::string(base::trim_white_space(p.substr(comma + 1)))});
        } else if (const std::size_t space = p.rfind(' '); space != std::string_view::npos) {
            out.push_back({std::string(base::trim_white_space(p.substr(space + 1))),
                           std::string(base::trim_white_space(p.substr(0, space)))});
        } else {
            out.push_back({piece, {}});
        }
    }
    return out;
}

// Takes the first character of each word, where only white space separates words: "Ann May" gives
// "A. M." with points and "A M" without, and "Jean-Paul" gives "J.". Slicing by decoded length
// keeps a multi-byte character whole.
std::string initials(std::string_view given, bool points) {
    std::vector<std::string_view> firsts;
    std::size_t i = 0;
    bool in_word = false;
    while (i < given.size()) {
        const auto d = base::utf8::decode(given, i);
        const std::size_t len = d.len ? d.len : 1;
        const bool white = base::is_white_space(d.cp);
        if (!white && !in_word) firsts.push_back(given.substr(i, len));
        in_word = !white;
        i += len;
    }
    std::string out;
    for (std::size_t k = 0; k < firsts.size(); ++k) {
        if (k) out += points ? ". " : " ";
        out += firsts[k];
    }
    if (points && !out.empty()) out += '.';
    return out;
}

std::string name(NameForm form, std::string_view surname, std::string_view given) {
    std::string a, b, sep;
    switch (form) {
    case NameForm::SurnameGiven:
        a = surname, sep = ", ", b = given;
        break;
    case NameForm::GivenSurname:
        a = given, sep = " ", b = surname;
        break;
    case NameForm::SurnameInitials:
        a = surname, sep = ", ", b = initials(given, true);
        break;
    case NameForm::InitialsSurname:
        a = initials(given, true), sep = " ", b = surname;
        break;
    case NameForm::SurnameSpaceInitials:
        a = surname, sep = " ", b = initials(given, true);
        break;
    case NameForm::CapsSurnameGiven:
        a = doc::unicode::to_upper(surname), sep = ", ", b = given;
        break;
    case NameForm::CapsSurnameBareInitials:
        a = doc::unicode::to_upper(surname), sep = " ", b = initials(given, false);
        break;
    }
    // The separator is used only between two non-empty parts, so an author with a surname alone
    // gets no trailing comma or space.
    if (!a.empty() && !b.empty()) return a + sep + b;
    return a + b;
}

// The first author's surname stands for the source, and the title does when there are no authors.
// Lower case makes capitals irrelevant to the order.
std::string author_key(const doc::Source& source) {
    const auto names = authors(source.author);
    return lower(names.empty() ? std::string_view(source.title) : std::string_view(names.front().surname));
}

std::string name_list(const doc::Source& source, const CiteStyle& style) {
    const auto all = authors(source.author);
    // A limit of 0 means no limit. With a limit of 3 and five authors, three names are written and
    // the style's closing text follows; with exactly three, nothing is cut.
    const bool cut = style.max_names != 0 && all.size() > style.max_names;
    const std::size_t taken = cut ? style.max_names : all.size();
    std::vector<std::string> names;
    names.reserve(taken);
    for (std::size_t i = 0; i < taken; ++i)
        names.push_back(name(i == 0 ? style.first_form : style.other_form, all[i].surname, all[i].given));
    std::string out = join_names(names, style.name_sep, style.two_sep, style.last_sep);
    if (cut) out += style.et_al;
    return out;
}

std::string entry(const doc::Source& source, std::string_view style_name, std::uint64_t n) {
    const CiteStyle& style = style_or_first(style_name);
    // The journal field alone picks the template; the source's kind plays no part here.
    std::string_view rest = source.journal.empty() ? style.book_template : style.article_template;
    std::string out;
    while (!rest.empty()) {
        std::optional<std::string> seg;
        if (rest.starts_with(kOpen)) {
            rest.remove_prefix(kOpen.size());
            const std::size_t close = rest.find(kClose);
            // Without a closing mark, the optional segment runs to the end of the template, and
            // the loop then stops.
            seg = expand(rest.substr(0, close), true, source, style, n);
            rest = close == std::string_view::npos ? std::string_view{} : rest.substr(close + kClose.size());
        } else {
            const std::size_t open = rest.find(kOpen);
            // Plain text up to the next opening mark. The template doesn't start with a mark here,
            // so at least one byte is consumed in each round.
            seg = expand(rest.substr(0, open), false, source, style, n);
            rest = open == std::string_view::npos ? std::string_view{} : rest.substr(open);
        }
        // Joined through push_text, as a point ending one segment may meet a point starting the
        // next, notably when an optional part between them was dropped.
        if (seg) push_text(out, *seg);
    }
    return out;
}

std::string cite(const doc::Source& source, std::string_view style_name, std::uint64_t n, std::string_view pages) {
    const CiteStyle& style = style_or_first(style_name);
    const InTextForm& form = style.in_text;
    if (form.kind == InText::Numbered) {
        std::string out(form.open);
        out += std::to_string(n);
        // A numbered style without a page separator has no way to show pages, so they are left
        // out.
        if (form.page_sep && !pages.empty()) {
            out += *form.page_sep;
            out += pages;
        }
        out += form.close;
        return out;
    }
    const auto names = authors(source.author);
    std::string label;
    // With a threshold of 3, two authors are both named while three are cut to the first surname
    // and "et al.". A single author never reaches this test.
    const std::size_t threshold = std::max<std::size_t>(2, style.et_al_from);
    if (names.empty()) {
        label = source.title;
    } else if (names.size() == 1) {
        label = names[0].surname;
    } else if (names.size() >= threshold) {
        label = names[0].surname + " et al.";
    } else {
        // Commas go between all but the last surname, which follows the style's joining text: "A,
        // B and C" if that is "and".
        for (std::size_t i = 0; i + 1 < names.size(); ++i) {
            if (i) label += ", ";
            label += names[i].surname;
        }
        label += ' ';
        label += style.and_zuva;
        label += ' ';
        label += names.back().surname;
    }
    std::string out = "(" + label;
    if (form.kind == InText::AuthorDate) {
        out += form.year_sep;
        out += source.year;
        if (!pages.empty()) {
            out += form.page_sep.value_or(std::string_view{});
            out += pages;
        }
    } else if (!pages.empty()) {
        out += ' ';
        out += pages;
    }
    out += ')';
    return out;
}

// Returns indexes into the document's source list, not copies, so they hold only while that list
// is unchanged.
std::vector<std::size_t> bib_order(const doc::Document& d, BibOrder order, std::optional<std::string_view> lang) {
    std::vector<std::string> tags;
    std::unordered_set<std::string_view> seen;
    std::vector<doc::Path> paths;
    doc::Path prefix;
    doc::walk(d.body, prefix, paths, 0);
    for (const doc::Path& path : paths) {
        const doc::para::Paragraph* p = d.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        for (const doc::para::InlineObject& o : p->objects) {
            const auto* f = o.as<doc::para::obj::Field>();
            if (!f) continue;
            const auto ref = citation_field(f->instr);
            // Only the first citation of a tag counts, which makes `tags` a list in order of first
            // appearance.
            if (ref && !seen.contains(ref->tag)) {
                tags.emplace_back(ref->tag);
                seen.insert(ref->tag);  // a slice of the instruction, which outlives the walk
            }
        }
    }
    std::vector<std::size_t> out;
    // A document that cites nothing lists all its sources, so a bibliography can be made before
    // the first citation.
    if (tags.empty()) {
        for (std::size_t i = 0; i < d.sources.size(); ++i) out.push_back(i);
    } else if (order == BibOrder::Cited) {
        for (const std::string& tag : tags) {
            // A cited tag without a source is skipped. If several sources share a tag, the first
            // is taken.
            auto it =
                std::find_if(d.sources.begin(), d.sources.end(), [&](const doc::Source& s) { return s.tag == tag; });
            if (it != d.sources.end()) out.push_back(static_cast<std::size_t>(it - d.sources.begin()));
        }
        return out;
    } else {
        // For the sorted orders, uncited sources are left out just the same; the order gathered
        // here serves only to break ties.
        for (std::size_t i = 0; i < d.sources.size(); ++i)
            if (seen.contains(d.sources[i].tag)) out.push_back(i);
    }
    if (order == BibOrder::Cited) return out;
    // Each key is computed once, before sorting, and paired with the source's index.
    std::vector<std::pair<doc::collate::SortKey, std::size_t>> keyed;
    keyed.reserve(out.size());
    for (std::size_t i : out) {
        const doc::Source& src = d.sources[i];
        keyed.emplace_back(doc::collate::sort_key(order == BibOrder::Author ? author_key(src) : src.title, lang), i);
    }
    // By key, then by place in the source list: sources with equal keys keep their order.
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t k = 0; k < keyed.size(); ++k) out[k] = keyed[k].second;
    return out;
}

std::uint32_t page_of(Session& s, const doc::Pos& at) {
    std::size_t hint = 0;
    // Held in a local so that the layout outlives the raw pointer passed on. The hint starts at 0
    // because nothing is kept from one look-up to the next.
    const auto laid = s.layout();
    return references::laid_page_number(s, laid.get(), at, hint);
}

}  // namespace quirewell::engine::cmd::citations
