/*
 * Turns tracked-change data from character properties into document revisions. Marks gathers sprms
 * into flags, author indexes and packed dates, which stay raw until Table::mark asks Table::index
 * for a revision. Only then are the name from authors() and the text from date_of() looked up.
 */
#include "docbin/revisions.hpp"

#include <algorithm>
#include <cstdio>

#include "docbin/notes.hpp"

namespace quirewell::docbin::revisions {

namespace {

// A toggle operand: set, or the opposite of a style that sets nothing.
bool toggled_on(ByteView o) { return !o.empty() && (o[0] == 0x01 || o[0] == 0x81); }

constexpr std::size_t kMaxAuthors = 10'000;
constexpr std::size_t kAuthorChars = 256;

}  // namespace

void Marks::apply(const Sprm& s) {
    const ByteView o = s.operand;
    switch (s.opcode) {
    case 0x0800:
        del = toggled_on(o);
        break;
    case 0x0801:
        ins = toggled_on(o);
        break;
    case 0x4804:
        // An operand that is too short leaves the earlier author or date as it was, whereas an
        // empty toggle operand switches its mark off.
        if (o.size() >= 2) ins_author = le16(o, 0);
        break;
    case 0x4863:
        if (o.size() >= 2) del_author = le16(o, 0);
        break;
    case 0x6805:
        if (o.size() >= 4) ins_date = le32(o, 0);
        break;
    case 0x6864:
        if (o.size() >= 4) del_date = le32(o, 0);
        break;
    default:
        break;
    }
}

std::string date_of(std::uint32_t v) {
    if (v == 0) return {};
    // Year counts from 1900 and the top three bits are ignored: 0x06837A5E holds year 104, month
    // 3, day 15, hour 9 and minute 30, giving 2004-03-15T09:30:00Z.
    const unsigned minute = v & 0x3F, hour = (v >> 6) & 0x1F, day = (v >> 11) & 0x1F, month = (v >> 16) & 0x0F,
                   year = 1900 + ((v >> 20) & 0x1FF);
    if (minute > 59 || hour > 23 || day < 1 || day > 31 || month < 1 || month > 12) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:00Z", year, month, day, hour, minute);
    return buf;
}

std::vector<std::string> authors(ByteView t, const Fib& fib) {
    std::vector<std::string> out;
    if (!fib.holds(104)) return out;
    const auto [fc, lcb] = fib.pair(51);
    if (lcb < 6 || !fits(t, fc, lcb)) return out;
    const ByteView s = t.subspan(fc, lcb);
    // Only the extended form (two-byte characters) is written by the versions that mark revisions.
    if (le16(s, 0) != 0xFFFF) return out;
    const std::size_t count = std::min<std::size_t>(le16(s, 2), kMaxAuthors);
    const std::size_t extra = le16(s, 4);
    std::size_t pos = 6;
    for (std::size_t i = 0; i < count; ++i) {
        if (!fits(s, pos, 2)) break;
        const std::size_t cch = le16(s, pos);
        if (!fits(s, pos + 2, 2 * cch)) break;
        out.push_back(notes::sttb_strings(s.subspan(pos + 2, 2 * cch), std::min(cch, kAuthorChars)));
        // The step uses the full stored length even when the name was cut to 256 characters, so
        // the next entry is still found: 5 characters and no extra bytes advance 12.
        pos += 2 + 2 * cch + extra;
    }
    return out;
}

std::uint32_t Table::index(doc::RevisionKind kind, std::uint16_t author, std::uint32_t date) {
    // The index returned is a position in the caller's vector, so that vector must outlive the
    // Table and keep its entries in place. An author index past the table gives an empty name.
    const auto key = std::make_tuple(kind, author, date);
    if (auto it = made_.find(key); it != made_.end()) return it->second;
    const auto i = static_cast<std::uint32_t>(out_.size());
    out_.push_back(doc::Revision{kind, author < authors_.size() ? authors_[author] : std::string(), date_of(date), {}});
    made_.emplace(key, i);
    return i;
}

void Table::mark(doc::props::CharProps& props, const Marks& m) {
    if (m.ins) props.ins = index(doc::RevisionKind::insert, m.ins_author, m.ins_date);
    if (m.del) props.del = index(doc::RevisionKind::delete_, m.del_author, m.del_date);
}

}  // namespace quirewell::docbin::revisions
