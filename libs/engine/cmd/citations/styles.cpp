/*
 * Keeps the citation styles as one constant table and finds a row in it by name. Small constexpr
 * builders fill the in-text part of the rows, and gost builds the two rows that share a layout.
 * find_style compares whole display names first, then falls back to normalize_style_name and
 * match_alias over the identifiers; style_or_first wraps it for callers that must have a row.
 * Results point into the table, so they stay valid and need no freeing.
 */
#include "engine/cmd/citations/styles.hpp"

#include "engine/cmd/citations/citations_internal.hpp"

#include <vector>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "engine/cmd/references/citation_rules.hpp"

namespace quirewell::engine::cmd::citations {

namespace {

using N = NameForm;
using O = BibOrder;

constexpr InTextForm author_date(std::string_view year_sep, std::string_view page_sep) {
    return {InText::AuthorDate, year_sep, page_sep, {}, {}};
}
// No page_sep and an empty one differ: IEEE passes std::nullopt and so shows no pages, while an
// empty string would count as a separator that is present.
constexpr InTextForm numbered(std::optional<std::string_view> page_sep, std::string_view open, std::string_view close) {
    return {InText::Numbered, {}, page_sep, open, close};
}
// The absent page_sep doesn't hide pages here: the author-page form sets them off with a plain
// space.
constexpr InTextForm author_page() { return {InText::AuthorPage, {}, std::nullopt, {}, {}}; }

// Each ⟦ ⟧ pair holds a field together with the spaces and punctuation that belong to it, while
// {title} and {year} stand outside the pairs. Keep a new field's separators inside its pair.
constexpr std::string_view kGostBook = "{n}. ⟦{names} ⟧{title}. –⟦ {city} :⟧⟦ {publisher},⟧ {year}.⟦ – URL: {url}.⟧";
constexpr std::string_view kGostArticle =
    "{n}. ⟦{names} ⟧{title} // {journal}. – {year}.⟦ – Vol. {volume}.⟧⟦ – P. {pages}.⟧⟦ – URL: {url}.⟧";

// The two GOST rows differ only in their identifiers and their order.
constexpr CiteStyle gost(std::string_view name, std::array<std::string_view, 2> ids, BibOrder order) {
    // Values are matched to CiteStyle's members by position. Neighbours often share a type, so
    // swapping name_sep with last_sep, or the two templates, would still compile. The empty et_al
    // goes with a max_names of 0, which lists all names.
    return {name,
            ids,
            numbered(", p. ", "[", "]"),
            "and",
            3,
            ", ",
            ", ",
            ", ",
            "",
            0,
            N::SurnameSpaceInitials,
            N::SurnameSpaceInitials,
            kGostBook,
            kGostArticle,
            "References",
            order};
}

}  // namespace

// The header's extern declaration gives this constant external linkage. The size must equal the
// number of rows: a thirteenth fails to compile, but a missing one leaves an empty row whose
// display_name equals an empty query. The first row is the fallback of style_or_first, so moving
// it changes what unknown names get.
constexpr std::array<CiteStyle, 12> STYLES{{
    {"APA",
     {"apa", ""},
     author_date(", ", ", p. "),
     "&",
     3,
     ", ",
     ", & ",
     ", & ",
     "",
     0,
     N::SurnameInitials,
     N::SurnameInitials,
     "⟦{names} ⟧({year}). {title}.⟦ {publisher}.⟧⟦ {url}⟧",
     "⟦{names} ⟧({year}). {title}. {journal}⟦, {volume}⟧⟦, {pages}⟧.⟦ {url}⟧",
     "References",
     O::Author},
    {"Chicago",
     {"chicago", ""},
     author_date(" ", ", "),
     "and",
     3,
     ", ",
     ", and ",
     ", and ",
     "",
     0,
     N::SurnameGiven,
     N::GivenSurname,
     "⟦{names}. ⟧{year}. {title}.⟦ {pub}.⟧⟦ {url}⟧",
     "⟦{names}. ⟧{year}. {title}. {journal}⟦, {volume}⟧⟦, {pages}⟧.⟦ {url}⟧",
     "References",
     O::Author},
    {"GB/T 7714",
     {"gb", ""},
     numbered(", ", "[", "]"),
     "and",
     3,
     ", ",
     ", ",
     ", ",
     ", et al.",
     3,
     N::CapsSurnameBareInitials,
     N::CapsSurnameBareInitials,
     "[{n}] ⟦{names}. ⟧{title}[{type}].⟦ {pub},⟧ {year}.⟦ {url}.⟧",
     "[{n}] ⟦{names}. ⟧{title}[{type}]. {journal}, {year}⟦, {volume}⟧⟦: {pages}⟧.⟦ {url}.⟧",
     "References",
     O::Cited},
    gost("GOST (name sort)", {"gost", "gostname"}, O::Author),
    gost("GOST (title sort)", {"gosttitle", ""}, O::Title),
    {"Harvard (Anglia)",
     {"harvard", ""},
     author_date(", ", ", p. "),
     "and",
     4,
     ", ",
     " and ",
     " and ",
     "",
     0,
     N::SurnameInitials,
     N::SurnameInitials,
     "⟦{names}, ⟧{year}. {title}.⟦ {pub}.⟧⟦ Available at: <{url}>.⟧",
     "⟦{names}, ⟧{year}. {title}. {journal}⟦, {volume}⟧⟦, pp. {pages}⟧.⟦ Available at: <{url}>.⟧",
     "References",
     O::Author},
    {"IEEE",
     {"ieee", ""},
     numbered(std::nullopt, "[", "]"),
     "and",
     3,
     ", ",
     ", ",
     ", ",
     "",
     0,
     N::InitialsSurname,
     N::InitialsSurname,
     "[{n}] ⟦{names}, ⟧“{title},”⟦ {pub},⟧ {year}.⟦ {url}⟧",
     "[{n}] ⟦{names}, ⟧“{title},” {journal}⟦, {volume}⟧⟦, {pages}⟧, {year}.⟦ {url}⟧",
     "References",
     O::Cited},
    {"ISO 690 (author-date)",
     {"iso690", ""},
     author_date(" ", ", p. "),
     "and",
     4,
     ", ",
     " and ",
     " and ",
     "",
     0,
     N::CapsSurnameGiven,
     N::CapsSurnameGiven,
     "⟦{names}, ⟧{year}. {title}.⟦ {pub}.⟧⟦ Available from: {url}⟧",
     "⟦{names}, ⟧{year}. {title}. {journal}⟦, {volume}⟧⟦, {pages}⟧.⟦ Available from: {url}⟧",
     "References",
     O::Author},
    {"ISO 690 (numerical)",
     {"iso690num", "iso690nmerical"},
     numbered(", p. ", "(", ")"),
     "and",
     4,
     ", ",
     " and ",
     " and ",
     "",
     0,
     N::CapsSurnameGiven,
     N::CapsSurnameGiven,
     "{n}. ⟦{names}. ⟧{title}.⟦ {pub},⟧ {year}.⟦ Available from: {url}⟧",
     "{n}. ⟦{names}. ⟧{title}. {journal}. {year}⟦, {volume}⟧⟦, {pages}⟧.⟦ Available from: {url}⟧",
     "References",
     O::Cited},
    {"MLA",
     {"mla", ""},
     author_page(),
     "and",
     3,
     ", ",
     ", ",
     ", ",
     ", et al.",
     1,
     N::SurnameGiven,
     N::SurnameGiven,
     "⟦{names}. ⟧“{title}.”⟦ {publisher},⟧ {year}.⟦ {url}⟧",
     "⟦{names}. ⟧“{title}.” {journal}⟦, {volume}⟧⟦, {pages}⟧, {year}.⟦ {url}⟧",
     "Works Cited",
     O::Author},
    {"SIST02",
     {"sist", ""},
     numbered(", p. ", "(", ")"),
     "and",
     3,
     "; ",
     "; ",
     "; ",
     "",
     0,
     N::SurnameGiven,
     N::SurnameGiven,
     "{n}) ⟦{names}. ⟧{title}.⟦ {city},⟧⟦ {publisher},⟧ {year}.⟦ {url}⟧",
     "{n}) ⟦{names}. ⟧{title}. {journal}. {year}⟦, vol. {volume}⟧⟦, p. {pages}⟧.⟦ {url}⟧",
     "References",
     O::Cited},
    {"Turabian",
     {"turabian", ""},
     author_date(" ", ", "),
     "and",
     4,
     ", ",
     ", and ",
     ", and ",
     "",
     0,
     N::SurnameGiven,
     N::GivenSurname,
     "⟦{names}. ⟧{title}.⟦ {pub},⟧ {year}.⟦ {url}.⟧",
     "⟦{names}. ⟧“{title}.” {journal}⟦ {volume}⟧ ({year})⟦: {pages}⟧.⟦ {url}.⟧",
     "Bibliography",
     O::Author},
}};

const CiteStyle* find_style(std::string_view name) {
    const std::string_view trimmed = base::trim_white_space(name);
    for (const CiteStyle& row : STYLES)
        if (base::ascii_iequal(trimmed, row.display_name)) return &row;
    std::string normalized = normalize_style_name(name);
    // Runs after normalizing, when the dot is already gone: "APA.XSL" arrives as "apaxsl" and
    // becomes "apa".
    if (normalized.size() >= 3 && normalized.ends_with("xsl")) normalized.resize(normalized.size() - 3);
    std::vector<std::vector<std::string_view>> ids;
    ids.reserve(STYLES.size());
    // One list per row in table order keeps the index from match_alias valid for STYLES. For
    // "GostTitle.xsl" both "gost" and "gosttitle" are prefixes; the longer one wins and gives
    // index 4, the title-sorted row.
    for (const CiteStyle& row : STYLES) {
        ids.emplace_back();
        // An unused second identifier is left out, because an empty string is a prefix of every
        // name.
        for (std::string_view id : row.ids)
            if (!id.empty()) ids.back().push_back(id);
    }
    const auto found = match_alias(ids, normalized);
    return found ? &STYLES[*found] : nullptr;
}

const CiteStyle& style_or_first(std::string_view name) {
    const CiteStyle* row = find_style(name);
    return row ? *row : STYLES.front();
}

}  // namespace quirewell::engine::cmd::citations
