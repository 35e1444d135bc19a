/*
 * Fills the document information record and nests the headings into a bookmark tree. metadata()
 * prefers the options to the core properties for title and author and leaves blank values unset.
 * Its date comes from created_date, which cuts fixed character columns with chars() and reads them
 * with number(), or else from the clock. Exporter::outline walks the flat heading list with one
 * cursor, which the recursive build() shares and advances.
 */
#include "pdf/metadata.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "pdf/exporter.hpp"
#include "pdf/text_order.hpp"

namespace quirewell::pdf {

namespace {

// Characters a to b (exclusive) of the text, when both ends are character boundaries.
std::optional<std::string_view> chars(std::string_view text, std::size_t a, std::size_t b) {
    std::size_t i = 0, n = 0, start = std::string_view::npos;
    while (true) {
        if (n == a) start = i;
        // Tested before the end of the text, so a range that ends exactly there still counts:
        // characters 8 to 10 of "2024-05-06" give "06".
        if (n == b)
            return start == std::string_view::npos ? std::nullopt : std::optional(text.substr(start, i - start));
        if (i >= text.size()) return std::nullopt;
        auto d = base::utf8::decode(text, i);
        // A byte that cannot be decoded counts as one character, which keeps the walk moving.
        i += d.len ? d.len : 1;
        ++n;
    }
}

std::optional<int> number(std::optional<std::string_view> s, bool sign) {
    if (!s || s->empty()) return std::nullopt;
    std::string_view v = *s;
    bool negative = false;
    if (sign && (v[0] == '+' || v[0] == '-')) {
        negative = v[0] == '-';
        v.remove_prefix(1);
    }
    if (v.empty()) return std::nullopt;
    int out = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // The whole text has to be digits: "5T" stops at the T and gives none rather than 5.
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return negative ? -out : out;
}

// The system clock's date and time in UTC.
writer::DateTime now_utc() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm t{};
    ::gmtime_r(&now, &t);
    // A clock may report second 60 for a leap second; it is held to 59.
    return {
        std::clamp(t.tm_year + 1900, 0, 9999), t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, std::min(t.tm_sec, 59)};
}

}  // namespace

namespace detail {

// The date and time of an ISO 8601 text (date first); none when it is shorter than 10
// characters or its year, month or day cannot be read.
std::optional<writer::DateTime> created_date(std::string_view text) {
    if (base::utf8::count_chars(text) < 10) return std::nullopt;
    auto year = number(chars(text, 0, 4), true);
    auto month = number(chars(text, 5, 7), false);
    auto day = number(chars(text, 8, 10), false);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    writer::DateTime d;
    d.year = std::clamp(*year, 0, 9999);
    d.month = *month;
    d.day = *day;
    // A missing or unreadable time part becomes 0 and one too large is cut to its maximum, so a
    // bare date means midnight and hour 24 becomes 23.
    d.hour = std::min(number(chars(text, 11, 13), false).value_or(0), 23);
    d.minute = std::min(number(chars(text, 14, 16), false).value_or(0), 59);
    d.second = std::min(number(chars(text, 17, 19), false).value_or(0), 59);
    // from_chars accepts a minus sign by itself, even where number() was told to take no sign, so
    // "-5" arrives here as -5 and is raised to 0.
    d.hour = std::max(d.hour, 0), d.minute = std::max(d.minute, 0), d.second = std::max(d.second, 0);
    return d;
}

}  // namespace detail

using detail::created_date;

writer::Metadata metadata(const doc::Document& doc, const PdfOptions& options) {
    writer::Metadata m;
    const auto& core = doc.core;
    // An option that is set wins even when blank: an empty title option leaves the title out and
    // does not fall back to the core one.
    std::string title = options.title ? *options.title : core.title;
    if (!base::is_blank(title)) m.title = title;
    std::string author = options.author ? *options.author : core.creator;
    if (!base::is_blank(author)) m.authors = {author};
    if (!base::is_blank(core.subject))
        m.subject = core.subject;
    else if (!base::is_blank(core.description))
        m.subject = core.description;
    m.keywords = split_keywords(core.keywords);
    if (const auto& lang = doc.styles.defaultChr.lang;
        lang && !lang->empty() &&
        std::all_of(lang->begin(), lang->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        m.language = *lang;
    m.creator = m.producer = "Velmarrow Dore";
    m.created = created_date(core.created);
    if (!m.created) m.created = now_utc();
    return m;
}

namespace {

// Takes headings from the cursor on while their level is at least the minimum, and leaves the
// first lower one for the caller's loop.
std::vector<writer::OutlineNode> build(const std::vector<HeadingEntry>& e, std::size_t& cursor, unsigned minimum) {
    std::vector<writer::OutlineNode> nodes;
    while (cursor < e.size()) {
        const HeadingEntry& h = e[cursor];
        if (h.level < minimum) break;
        ++cursor;
        writer::OutlineNode n{h.title, {h.page, h.x, h.y}, {}};
        // Skipped levels need no filler nodes: levels 0, 2, 1 make the 2 and then the 1 both
        // children of the 0, since the minimum inside is 1.
        if (cursor < e.size() && e[cursor].level > h.level) n.children = build(e, cursor, h.level + 1u);
        nodes.push_back(std::move(n));
    }
    return nodes;
}

}  // namespace

std::vector<writer::OutlineNode> Exporter::outline(const std::vector<HeadingEntry>& entries) {
    std::vector<writer::OutlineNode> top;
    std::size_t cursor = 0;
    while (cursor < entries.size()) {
        std::size_t before = cursor;
        for (auto& n : build(entries, cursor, 0)) top.push_back(std::move(n));
        if (cursor == before) ++cursor;
    }
    return top;
}

}  // namespace quirewell::pdf
