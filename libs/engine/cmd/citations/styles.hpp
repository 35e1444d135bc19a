#pragma once
// The citation styles the reference commands know: a fixed table of twelve rows, each with its
// in-text form, the way a bibliography entry writes its names, its two entry templates, the
// heading of its bibliography and the order of its entries.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::engine::cmd::citations {

// The shape of an in-text citation.
enum class InText : std::uint8_t {
    AuthorDate,  // "(" author year_sep year [page_sep pages] ")"
    AuthorPage,  // "(" author [" " pages] ")"
    Numbered,    // open number [page_sep pages] close; pages only with a page_sep
};

struct InTextForm {
    InText kind = InText::AuthorDate;
    std::string_view year_sep;                 // author-date only
    std::optional<std::string_view> page_sep;  // none: pages are never shown (numbered only)
    std::string_view open;                     // numbered only
    std::string_view close;
};

// How one name of a bibliography entry is written (S surname, G given names, I. initials).
enum class NameForm : std::uint8_t {
    SurnameGiven = 0,             // S, G
    GivenSurname = 1,             // G S
    SurnameInitials = 2,          // S, I. I.
    InitialsSurname = 3,          // I. I. S
    SurnameSpaceInitials = 4,     // S I. I.
    CapsSurnameGiven = 5,         // SURNAME, G
    CapsSurnameBareInitials = 6,  // SURNAME I I
};

// The order of a bibliography's entries.
enum class BibOrder : std::uint8_t { Author = 0, Title = 1, Cited = 2 };

struct CiteStyle {
    std::string_view display_name;
    std::array<std::string_view, 2> ids;  // lower-case identifiers; the second may be empty
    InTextForm in_text;
    std::string_view and_zuva;  // before the last surname of an in-text author list
    std::uint32_t et_al_from = 3;
    std::string_view name_sep;
    std::string_view two_sep;
    std::string_view last_sep;
    std::string_view et_al;       // after a cut name list
    std::uint32_t max_names = 0;  // 0: all
    NameForm first_form = NameForm::SurnameGiven;
    NameForm other_form = NameForm::SurnameGiven;
    std::string_view book_template;
    std::string_view article_template;
    std::string_view bib_title;
    BibOrder order = BibOrder::Author;
};

// The twelve styles in table order; the first (APA) stands in for a name that is not found.
extern const std::array<CiteStyle, 12> STYLES;

// The row a style name designates: a display name in any ASCII case, else the row whose
// identifier is the longest prefix of the name's ASCII letters and digits (lower-cased, one
// trailing "xsl" dropped); none when nothing matches.
const CiteStyle* find_style(std::string_view name);

}  // namespace quirewell::engine::cmd::citations
