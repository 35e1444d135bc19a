#pragma once
// The property context shared by every property reader (theme colours and fonts, the colour
// map, the style-id lookup) and the readers of run, paragraph, table, row and cell properties.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/cow.hpp"
#include "doc/cow_pool.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"
#include "doc/props/section_props.hpp"
#include "doc/props/table_props.hpp"
#include "docx/common/container.hpp"
#include "xml/view.hpp"

namespace quirewell::docx::read {

// The reader walks read-only views of the parsed parts; `xml::El` is what it keeps or edits.
using El = xml::Elem;
using Node = xml::Item;

// Whether a name is `lit`: the lengths first, then the bytes compared in place (a call to compare
// them costs more than the comparison where names are told apart by the dozen).
template <std::size_t N>
inline bool is(std::string_view name, const char (&lit)[N]) {
    return name.size() == N - 1 && std::memcmp(name.data(), lit, N - 1) == 0;
}

}  // namespace quirewell::docx::read

namespace quirewell::docx::read::props {

using doc::props::Rgb;

class PropMemo;

struct PropCtx {
    // Theme slot per mapping slot: text 1, background 1, text 2, background 2, accent 1–6,
    // hyperlink, followed hyperlink.
    std::optional<std::array<std::uint8_t, 12>> color_map;
    std::string major_latin, minor_latin, major_cs, minor_cs;
    // Colours by theme slot: dark 1, light 1, dark 2, light 2, accent 1–6, hyperlink,
    // followed hyperlink.
    std::vector<Rgb> scheme;
    // The document's theme colours, used inside text effects.
    std::vector<Rgb> theme_colors;
    // Style id as written in the package → the model's style id.
    std::map<std::string, std::string, std::less<>> style_ids;

    // The model's id of a style id written in the package.
    std::string style_id(std::string_view id) const;
    // A theme colour reference with its tint and shade attributes.
    std::optional<Rgb> theme_color(const El& el, std::string_view color, std::string_view tint,
                                   std::string_view shade) const;
    // The colour a "w:shd" element shows: its pattern's colour over its fill
    // (doc::props::shading_shown), the fill alone for a clear pattern.
    std::optional<Rgb> shd_fill(const El& el) const;
    // A "w:rPr" element.
    doc::props::CharProps rpr(const El& el) const;
    // A "w:pPr" element: the paragraph's properties and those of its mark; the mark's and the
    // borders through `memo` when given.
    std::pair<doc::props::ParaProps, doc::props::CharProps> ppr(const El& el, PropMemo* memo = nullptr) const;
    // One border line ("w:top", "w:bdr", …). The border and cell readers are the context's: a
    // border's theme colour is the document's theme's, and read without it a themed border
    // would show and save back the file's stand-in colour instead of the one the file means.
    doc::props::Border border(const El& el) const;
    // A border set ("w:pBdr", "w:tblBorders", "w:tcBorders").
    doc::props::Borders borders(const El& el) const;
    doc::props::TableProps tblpr(const El& el) const;
    // The cell's properties and whether it continues a legacy horizontal merge; its borders
    // through `memo` when given (cells that differ in width share a few border sets).
    std::pair<doc::props::CellProps, bool> tcpr(const El& el, PropMemo* memo = nullptr) const;
};

// What the property readers gave for property elements met before: a document repeats the same
// few run, paragraph and cell properties (and a style sheet the same border sets) many thousand
// times. An element is known by its whole
// content (names, attributes, text, children), so a result is given again only for an element
// equal to the one it was read from; the results stay right while the context does not change.
// Read afresh each time, bug65649.docx takes 714.6 M instructions a read instead of 288.3 M, and
// the 5,000-page bench document about 400 ms instead of 60 ms.
class PropMemo {
public:
    using CharPool = doc::SharePool<doc::Cow<doc::props::CharProps>>;
    using ParaPool = doc::SharePool<doc::Cow<doc::props::ParaProps>>;
    using CellPool = doc::SharePool<doc::Cow<doc::props::CellProps>>;
    PropMemo() = default;
    // The shared records it makes (run, paragraph, mark and cell properties) go through these
    // pools first, so that elements that differ but give alike properties give one record, the
    // one the pools give others.
    PropMemo(CharPool* chars, ParaPool* paras, CellPool* cells = nullptr)
        : chars_(chars), paras_(paras), cells_(cells) {}

    doc::props::CharProps rpr(const PropCtx& pc, const El& el);
    // The same as a shared record: an element equal to one met before gives the very record it
    // gave, so that the runs holding it share it.
    doc::Cow<doc::props::CharProps> rpr_shared(const PropCtx& pc, const El& el);
    // The paragraph's and its mark's properties as shared records: an element equal to one met
    // before gives the very records it gave, so that the paragraphs holding them share them.
    std::pair<doc::Cow<doc::props::ParaProps>, doc::Cow<doc::props::CharProps>> ppr(const PropCtx& pc, const El& el);
    // A cell's properties as a shared record (and whether the cell goes on with the one before
    // it): an element equal to one met before gives the very record, so that the cells holding
    // it share it.
    std::pair<doc::Cow<doc::props::CellProps>, bool> tcpr(const PropCtx& pc, const El& el);
    doc::props::Borders borders(const PropCtx& pc, const El& el);
    // What `rpr_shared` and `ppr` gave before for an element of the text `source` begun in the
    // parse state `state` (as an element read from a text is known), without the element; null
    // when they have not.
    const doc::Cow<doc::props::CharProps>* known_rpr(std::string_view source, std::uint64_t state);
    const std::pair<doc::Cow<doc::props::ParaProps>, doc::Cow<doc::props::CharProps>>* known_ppr(
        std::string_view source, std::uint64_t state);
    // Forgets every result (the context changed).
    void clear();

private:
    // From the length and eight words spread over the key: keys are long, and a bucket's keys
    // are compared whole anyway.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const;
    };
    template <class V>
    struct Known {
        using Entry = std::pair<const std::string, V>;
        std::unordered_map<std::string, V, KeyHash, std::equal_to<>> map;
        // The entries given last, the latest first: an element equal to one of the few before it
        // (runs of one formatting, the cells of a row like those of the row above) is known
        // without a key written or hashed. Entries stay put until `clear`.
        static constexpr std::size_t kRecent = 16;
        std::array<const Entry*, kRecent> recent{};

        std::size_t size() const { return map.size(); }
        void clear() {
            map.clear();
            recent.fill(nullptr);
        }
        // The recent entry of an element read from a text (same_key), moved to the front.
        const Entry* find_recent(const El& el) {
            for (std::size_t i = 0; i < kRecent && recent[i]; ++i)
                if (same_key(recent[i]->first, el)) {
                    const Entry* e = recent[i];
                    std::copy_backward(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(i),
                                       recent.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    return recent[0] = e;
                }
            return nullptr;
        }
        void remember(const Entry* e) {
            std::copy_backward(recent.begin(), recent.end() - 1, recent.end());
            recent[0] = e;
        }
    };
    // Whether `known` is the key `key` would give for `el`, told without writing it (only for
    // an element known by its text; false otherwise).
    static bool same_key(const std::string& known, const El& el);
    // The key of an element, in key_; empty when it is too large or deep to be worth one.
    std::string_view key(const El& el);
    template <class V, class Read>
    V get(Known<V>& known, const El& el, const Read& read);
    template <class V>
    const V* known_of(Known<V>& known, std::string_view source, std::uint64_t state);
    // A record made and about to be remembered, given the pooled record of its value.
    template <class V>
    void settle(V& v);

    CharPool* chars_ = nullptr;
    ParaPool* paras_ = nullptr;
    CellPool* cells_ = nullptr;

    std::string key_;  // room for the key being written
    Known<doc::Cow<doc::props::CharProps>> rpr_;
    Known<std::pair<doc::Cow<doc::props::ParaProps>, doc::Cow<doc::props::CharProps>>> ppr_;
    Known<std::pair<doc::Cow<doc::props::CellProps>, bool>> tc_pr_;
    Known<doc::props::Borders> borders_;
};

// One header or footer reference of a section.
struct HfRef {
    std::string type;
    std::string id;
    bool footer = false;
};
// A "w:sectPr" without its parts: the properties and the header and footer references.
std::pair<doc::section::SectionProps, std::vector<HfRef>> sectpr(const El& el);
// A "w:footnotePr" or "w:endnotePr"; the number format only when `with_format`.
doc::section::NoteProps note_pr(const El& el, bool with_format);

// One "w:tab" element.
std::optional<doc::props::TabStop> tab_stop(const El& el);
// An OOXML justification keyword.
doc::props::Align align(std::string_view keyword);
// A floating-position keyword.
std::optional<doc::para::FloatAlign> float_align_from_ooxml(std::string_view keyword);
// Four margins ("w:tblCellMar", "w:tcMar"): top, left, bottom, right; a side the element does
// not give is 0.
std::array<float, 4> margins(const El& el);
// A "w:trPr" element.
doc::props::RowProps trpr(const El& el);

}  // namespace quirewell::docx::read::props
