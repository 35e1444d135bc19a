/*
 * Corrects the word just ended at the caret and serves the options that steer this. A run takes
 * the word before the trigger through case fixes, replacements, ordinals, links and capitals in
 * that order, so a later step works on what an earlier one wrote; an ordinal or a link ends the
 * run. Text changes go through one WordEdit, which shifts its caret as the paragraph grows or
 * shrinks, and the selection is set from it at the end. The session's preferences are the shared
 * state: the options command changes them and a run reads a copy. Built-in rows are constants, so
 * a user's removal or override lives in the preferences and is applied on lookup and on listing.
 */
#include "engine/cmd/tools/autocorrect.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/run_at.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "engine/text/unicode.hpp"
#include "proof/chars.hpp"
#include "proof/proof.hpp"

namespace quirewell::engine::cmd::tools {

namespace {

struct Row {
    std::string_view from, to;
};
// Word rows are spelled in lower case so that replacement_in can also match them with a capital. A
// row with other characters, such as "(c)", matches only exactly as written. The fraction rows
// have to stay together at the end, see kFirstFractionRow.
constexpr std::array<Row, 41> kBuiltinRows{{
    {"teh", "the"},
    {"adn", "and"},
    {"recieve", "receive"},
    {"recieved", "received"},
    {"seperate", "separate"},
    {"definately", "definitely"},
    {"occured", "occurred"},
    {"untill", "until"},
    {"wich", "which"},
    {"becuase", "because"},
    {"thier", "their"},
    {"alot", "a lot"},
    {"accomodate", "accommodate"},
    {"acheive", "achieve"},
    {"beleive", "believe"},
    {"calender", "calendar"},
    {"goverment", "government"},
    {"tommorow", "tomorrow"},
    {"wierd", "weird"},
    {"i", "I"},
    {"dont", "don't"},
    {"cant", "can't"},
    {"wont", "won't"},
    {"didnt", "didn't"},
    {"doesnt", "doesn't"},
    {"isnt", "isn't"},
    {"(c)", "\u00A9"},
    {"(r)", "\u00AE"},
    {"(tm)", "\u2122"},
    {"...", "\u2026"},
    {"->", "\u2192"},
    {"<-", "\u2190"},
    {"=>", "\u21D2"},
    {":)", "\u263A"},
    {":-)", "\u263A"},
    {":(", "\u2639"},
    {":-(", "\u2639"},
    {":|", "\U0001F610"},
    {"1/2", "\u00BD"},
    {"1/4", "\u00BC"},
    {"3/4", "\u00BE"},
}};
// Index of "1/2", counted from 0: rows from here to the end depend on the `fractions` switch.
// Adding or removing a row above the fractions means changing this number too.
constexpr std::size_t kFirstFractionRow = 38;

// Kept in lower case with the final period, because starts_sentence lowers the word before it
// looks it up here.
constexpr std::array<std::string_view, 24> kBuiltinExceptions{
    "e.g.", "i.e.", "etc.", "vs.", "cf.", "mr.", "mrs.", "ms.",  "dr.", "st.",  "no.",  "approx.",
    "fig.", "p.",   "pp.",  "jr.", "sr.", "ca.", "inc.", "ltd.", "co.", "vol.", "a.m.", "p.m."};
constexpr std::array<std::string_view, 10> kBuiltinInitialCaps{"CDs", "IDs", "PCs", "TVs", "DJs",
                                                               "GBs", "KBs", "MBs", "TBs", "VMs"};
// Words shaped like a Caps Lock slip, one small letter and then capitals, that case_fix leaves as
// typed.
constexpr std::array<std::string_view, 9> kCapsLockKept{"eSATA", "iSCSI", "mRNA", "tRNA", "rRNA",
                                                        "cDNA",  "eSIM",  "vCPU", "iOS"};
constexpr std::array<std::string_view, 7> kDays{"monday", "tuesday",  "wednesday", "thursday",
                                                "friday", "saturday", "sunday"};
// The straight quotes are in both sets, since the same character opens and closes a quotation.
constexpr std::u32string_view kOpening = U"\"'\u201C\u2018([";
constexpr std::u32string_view kClosing = U"\"'\u201D\u2019)]";
// Limits for what the options command accepts: the length of each user list, and the characters
// (not bytes) on the two sides of an entry.
constexpr std::size_t kListLimit = 10'000;
constexpr std::size_t kMaxFrom = 255;
constexpr std::size_t kMaxTo = 2000;

// Positions in the result count characters, while paragraph offsets count bytes. Callers that go
// back to the text have to add up encoded lengths, as autocorrect_zuva does when it walks back
// over a word.
std::u32string ac_chars(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto d = base::utf8::decode(s, i);
        out.push_back(d.cp);
        i += d.len;
    }
    return out;
}
std::string utf8_of(char32_t c) { return base::utf8::encode(c); }
// Gives a string because the capital of one character can be several characters, so the length may
// change as well.
std::string upper_of(char32_t c) {
    std::string out;
    doc::unicode::append_upper(out, c);
    return out;
}
std::string lower_of(char32_t c) {
    std::string out;
    doc::unicode::append_lower(out, c);
    return out;
}
bool is_letter(char32_t c) { return doc::unicode::is_alphabetic(c); }
// The Unicode Lowercase and Uppercase properties: a titlecase letter is neither, and a letter
// without a capital such as U+00AA may still be lower-case.
bool is_lower(char32_t c) { return proof::chars::is_lower(c); }
bool is_upper(char32_t c) { return proof::chars::is_upper(c); }
bool has_line_break(std::string_view s) { return s.find_first_of("\n\r") != std::string_view::npos; }
bool in(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }
template <class List>
bool holds(const List& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// Tells rows that are words of a language from symbol rows: at least one letter, and nothing but
// letters and the straight apostrophe. "teh" is a word row; "(c)" and "1/2" are not, so they also
// apply in text that is not English.
bool word_row(std::string_view from) {
    const std::u32string cs = ac_chars(from);
    return std::any_of(cs.begin(), cs.end(), is_letter) &&
           std::all_of(cs.begin(), cs.end(), [](char32_t c) { return is_letter(c) || c == U'\''; });
}

// Cuts by the byte length of the first character, so a first letter of several bytes is replaced
// whole. Text that is empty or does not begin with a small letter comes back unchanged.
std::string upper_first(std::string_view text) {
    const std::u32string cs = ac_chars(text);
    if (cs.empty() || !is_lower(cs[0])) return std::string(text);
    const std::size_t len = base::utf8::decode(text, 0).len;
    return upper_of(cs[0]) + std::string(text.substr(len));
}

// The paragraph at the caret and the edits of one AutoCorrect run, with the caret kept after
// the typed text.
struct WordEdit {
    Session& s;
    // Moves with every replacement, so word_end has to be asked again after one; an end kept from
    // before may be out of date.
    doc::Pos caret;
    // Bytes between the end of the word and the caret: 1 after a typed space or punctuation mark,
    // 0 at a paragraph end.
    std::size_t trigger_len;

    const doc::para::Paragraph* para() const { return s.doc.para(caret.story, caret.path); }
    std::size_t word_end() const { return static_cast<std::size_t>(caret.off) - trigger_len; }
    // Replaces the bytes [from, to) by `with`, in the formatting of the first replaced byte.
    // While changes are tracked the new text is a tracked insertion and the old a tracked
    // deletion (which goes outright where it is the author's own insertion): deleted outright, a
    // correction of a word that was there before would take it away with no change to review.
    std::expected<void, CmdError> replace(std::size_t from, std::size_t to, std::string_view with) {
        const std::size_t length = para()->text.size();
        auto p = s.doc.para_mut(caret.story, caret.path);
        if (!p) return std::unexpected(CmdError::from(p.error()));
        // Read before the text changes: after an outright deletion the byte at `from` would belong
        // to whatever followed the word.
        doc::props::CharProps props = doc::para::props_of_byte(**p, from);
        if (!s.doc.settings.trackChanges) {
            if (auto r = (*p)->delete_(from, to); !r) return std::unexpected(CmdError::from(r.error()));
            if (auto r = (*p)->insert_text(from, with, props); !r) return std::unexpected(CmdError::from(r.error()));
        } else {
            // The new text goes in before the old, which therefore moves up by with.size().
            // Replacing bytes 4 to 7 by a text of 2 bytes puts the new text at 4 to 6 and marks 6
            // to 9 as deleted. A deletion mark copied from the old formatting is cleared, or the
            // correction would arrive already deleted.
            props.ins = new_revision(s, doc::RevisionKind::insert);
            props.del.reset();
            if (auto r = (*p)->insert_text(from, with, props); !r) return std::unexpected(CmdError::from(r.error()));
            doc::Pos a = caret, b = caret;
            a.off = from + with.size();
            b.off = to + with.size();
            QW_TRY(track_delete_as(s, a, b, new_revision(s, doc::RevisionKind::delete_)));
        }
        // The shift is measured, not worked out from the arguments, because a tracked deletion may
        // leave the old text in place or take it out. Untracked, "(c)" becoming a sign of 2 bytes
        // moves a caret at 4 to 3.
        const int64_t moved = static_cast<int64_t>(para()->text.size()) - static_cast<int64_t>(length);
        caret.off = static_cast<uint64_t>(std::max<int64_t>(0, static_cast<int64_t>(caret.off) + moved));
        return {};
    }
};

// Whether the text at the word start is English, for the built-in word rows.
bool english_at(const Session& s, const doc::para::Paragraph& p, std::size_t at) {
    // The language set on the text decides, then the session's editing language. With neither
    // known the text counts as English, so the word rows stay in use.
    const auto resolved = s.doc.styles.resolve_char_in(p.props->style, nullptr, doc::para::props_of_byte(p, at));
    std::optional<std::string_view> tag;
    if (resolved.lang)
        tag = *resolved.lang;
    else if (s.editing_language)
        tag = *s.editing_language;
    if (!tag) return true;
    return proof::lang_from_tag(tag) == proof::ProofLang::English;
}

// A typed address without the punctuation that ends it.
std::string_view link_address(std::string_view word) {
    return base::trim_end_if(word, [](char32_t c) {
        return std::u32string_view(U".,;:!?)]\"'\u201D\u2019").find(c) != std::u32string_view::npos;
    });
}

// TWo INitial CApitals and cAPS LOCK: after `opening` characters of the opening set, the new
// text of each letter of the word's letter run.
struct CaseFix {
    std::size_t opening = 0;
    std::vector<std::string> letters;
};
// Splits the word into opening characters, letters and closing characters, and gives nothing if
// anything else is in it. "(THe)" has one opening character and the new letters T, h, e; "hELLO"
// gives H, e, l, l, o.
std::optional<CaseFix> case_fix(const AutoCorrectPrefs& ac, std::string_view word) {
    const std::u32string cs = ac_chars(word);
    std::size_t a = 0;
    while (a < cs.size() && in(kOpening, cs[a])) ++a;
    std::size_t b = a;
    while (b < cs.size() && is_letter(cs[b])) ++b;
    std::size_t c = b;
    while (c < cs.size() && in(kClosing, cs[c])) ++c;
    // Three letters are the least that tell a slip from an abbreviation such as "TV". The minimum
    // also keeps `run.begin() + 2` in rest_all inside the run with at least one letter to test.
    if (c != cs.size() || b - a < 3) return std::nullopt;
    const std::u32string run = cs.substr(a, b - a);
    std::string run_text;
    for (char32_t ch : run) run_text += utf8_of(ch);
    const auto rest_all = [&](bool (*test)(char32_t)) { return std::all_of(run.begin() + 2, run.end(), test); };
    CaseFix out{a, {}};
    if (ac.twoInitialCaps && is_upper(run[0]) && is_upper(run[1]) && rest_all(is_lower) &&
        !holds(kBuiltinInitialCaps, run_text) && !holds(ac.initialCapsExceptions, run_text)) {
        // One string per letter, changed or not, so that the caller can compare them one by one
        // and edit only those that differ.
        for (std::size_t i = 0; i < run.size(); ++i) out.letters.push_back(i == 1 ? lower_of(run[i]) : utf8_of(run[i]));
    } else if (ac.capsLock && is_lower(run[0]) && is_upper(run[1]) && rest_all(is_upper) &&
               !holds(kCapsLockKept, run_text)) {
        for (std::size_t i = 0; i < run.size(); ++i)
            out.letters.push_back(i == 0 ? upper_of(run[i]) : lower_of(run[i]));
    } else {
        return std::nullopt;
    }
    return out;
}

}  // namespace

// The user's entries come first, must match exactly, and apply whatever `whole_words` says. That
// flag is false where the text is not English, and then the built-in word rows are passed over.
std::optional<std::string> AutoCorrectPrefs::replacement_in(std::string_view word, bool whole_words) const {
    const AutoCorrectPrefs& ac = *this;
    for (const auto& [from, to] : ac.entries)
        if (from == word) return to;
    const std::string lowered = unicode::to_lower(word);
    const std::u32string word_chars = ac_chars(word);
    for (std::size_t i = 0; i < kBuiltinRows.size(); ++i) {
        const Row& row = kBuiltinRows[i];
        if (holds(ac.removed, row.from)) continue;
        // An override hides the built-in row entirely: with a user entry for "teh", "Teh" is not
        // corrected by the built-in row either.
        if (std::any_of(ac.entries.begin(), ac.entries.end(), [&](const auto& e) { return e.first == row.from; }))
            continue;
        if (!ac.fractions && i >= kFirstFractionRow) continue;
        if (!whole_words && word_row(row.from)) continue;
        if (row.from == word) return std::string(row.to);
        const std::u32string from_chars = ac_chars(row.from);
        // A row in small letters also matches a word that begins with a capital, and the capital
        // is carried over: "Teh" and "TEH" both give "The".
        if (!word_chars.empty() && std::all_of(from_chars.begin(), from_chars.end(), is_lower) && lowered == row.from &&
            is_upper(word_chars[0]))
            return upper_first(row.to);
    }
    return std::nullopt;
}

// `before` is the text from the paragraph start to the word. Nothing or only white space counts as
// a start. Otherwise white space must separate the word from a sentence end, and closing quotes or
// brackets may stand between: "Done.) " is a start, "Done.)" is not.
bool starts_sentence(std::string_view before, const std::vector<std::string>& exceptions) {
    std::string_view t = base::trim_white_space_end(before);
    if (t.empty()) return true;
    if (t.size() == before.size()) return false;
    t = base::trim_end_if(t, [](char32_t c) { return in(kClosing, c); });
    if (t.empty()) return false;
    const char last = t.back();
    if (last != '.' && last != '!' && last != '?') return false;
    // Dots in a row or an ellipsis often trail off within a sentence, so they do not start a new
    // one.
    if ((t.size() > 1 && t.ends_with("..")) || t.ends_with("\u2026")) return false;
    const auto pieces = base::white_space_words(t);
    const std::string_view token =
        base::trim_start_if(pieces.empty() ? t : pieces.back(), [](char32_t c) { return in(kOpening, c); });
    const std::u32string cs = ac_chars(token);
    // A capital with one mark after it reads as an initial, as in "J. ", so the name that follows
    // is left alone. Longer tokens are looked up in the exceptions in lower case, which makes
    // "Etc." match "etc.".
    if (cs.size() == 2 && is_upper(cs[0])) return false;
    return !holds(exceptions, unicode::to_lower(token));
}

// `next` is the character that follows the word. A single letter before a period is refused,
// because it may be the beginning of an abbreviation: "e" ended by "." stays small, so that "e.g."
// can still be typed.
bool should_capitalize(std::string_view word, char32_t next) {
    std::string_view stripped = word;
    while (!stripped.empty() && stripped.back() == '.') stripped.remove_suffix(1);
    if ((next == U'.' || word.ends_with('.')) && ac_chars(stripped).size() < 2) return false;
    if (word.empty()) return false;
    if (word == "e.g." || word == "i.e.") return true;
    const std::u32string cs = ac_chars(word);
    if (!is_lower(cs[0])) return false;
    // A word with a digit, a symbol or a capital further in, such as "eBook", is taken as spelled
    // on purpose. A period inside the word also rules it out, apart from the two abbreviations
    // accepted above.
    for (char32_t c : cs) {
        if (!(is_letter(c) || c == U'\'' || c == U'\u2019' || c == U'-' || c == U'.')) return false;
        if (is_upper(c)) return false;
    }
    return stripped.find('.') == std::string_view::npos;
}

bool ordinal_suffix(std::string_view word) {
    std::size_t digits = 0;
    while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9') ++digits;
    // At most nine digits, so std::stoull cannot overflow and throw. The suffix must be exactly
    // two bytes, which the caller counts on when it raises the last two.
    if (digits == 0 || digits > 9 || word.size() != digits + 2) return false;
    const uint64_t n = std::stoull(std::string(word.substr(0, digits)));
    std::string_view suffix = "th";
    // 11, 12 and 13 take "th" in each hundred: 112 % 100 is 12, so "112th" is right, while 21 goes
    // on to 21 % 10 = 1 and "21st".
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1)
            suffix = "st";
        else if (n % 10 == 2)
            suffix = "nd";
        else if (n % 10 == 3)
            suffix = "rd";
    }
    return word.substr(digits) == suffix;
}

namespace detail {

// The link target of a typed web address, or none. Only http and https targets are made:
// "www." addresses get "http://".
std::optional<std::string> typed_link_target(std::string_view word) {
    std::string lower(word);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool web = lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("www.");
    if (!web || word.size() <= 8) return std::nullopt;
    const std::string_view address = link_address(word);
    return lower.starts_with("www.") ? "http://" + std::string(address) : std::string(address);
}

}  // namespace detail

// Expects the caret right after the trigger character, or right after the word when `at_para_end`
// is set. It does nothing and succeeds if there is no paragraph, no word or no trigger there.
std::expected<void, CmdError> autocorrect_zuva(Session& s, bool at_para_end) {
    const AutoCorrectPrefs ac = s.prefs.autocorrect;
    if (!ac.enabled) return {};
    const doc::Pos caret = s.selection.focus;
    const doc::para::Paragraph* p = s.doc.para(caret.story, caret.path);
    const std::size_t off = static_cast<std::size_t>(caret.off);
    if (!p || off == 0 || off > p->text.size() || !p->is_boundary(off)) return {};
    char32_t trigger = U'\n';
    if (!at_para_end) {
        const char c = p->text[off - 1];
        // The triggers are ASCII, one byte each, which is why the byte before the caret can be
        // read as a character and trigger_len is 1.
        if (std::string_view(" ,.;:!?").find(c) == std::string_view::npos) return {};
        trigger = static_cast<char32_t>(c);
    }
    WordEdit edit{s, caret, at_para_end ? 0u : 1u};
    const std::size_t end = edit.word_end();
    // Trims everything that is not white space off the end, so the length left over is the start
    // of the word. In "see teh " with the caret at 8, `end` is 7 and `start` is 4. A second space
    // in a row gives start == end and the run stops.
    const std::size_t start = base::trim_end_if(std::string_view(p->text).substr(0, end), [](char32_t c) {
                                  return !base::is_white_space(c);
                              }).size();
    if (start == end) return {};
    std::string word = p->text.substr(start, end - start);
    const auto finish = [&]() -> std::expected<void, CmdError> {
        s.selection = Selection::caret(edit.caret);
        return {};
    };

    // Case fixes, letter by letter from the last, each keeping its own formatting.
    if (ac.twoInitialCaps || ac.capsLock)
        if (auto fixed = case_fix(ac, word)) {
            const std::u32string chars = ac_chars(word);
            std::size_t at = end;  // walks back over the word
            // Steps over closing characters after the letters first. Going from the last letter to
            // the first keeps `at` valid, since an edit changes only offsets behind the letters
            // still to come.
            for (std::size_t i = chars.size(); i > fixed->opening + fixed->letters.size(); --i)
                at -= utf8_of(chars[i - 1]).size();
            for (std::size_t i = fixed->letters.size(); i > 0; --i) {
                const std::string old_text = utf8_of(chars[fixed->opening + i - 1]);
                at -= old_text.size();
                if (fixed->letters[i - 1] != old_text)
                    QW_TRY(edit.replace(at, at + old_text.size(), fixed->letters[i - 1]));
            }
            std::string rebuilt;
            for (std::size_t i = 0; i < chars.size(); ++i) {
                // For an opening character this subtraction wraps around to a huge number; the
                // test of `i` in the next line comes first and keeps `k` from being used then.
                const std::size_t k = i - fixed->opening;
                rebuilt += i >= fixed->opening && k < fixed->letters.size() ? fixed->letters[k] : utf8_of(chars[i]);
            }
            // The replacements look up the corrected word: "TEh" has become "Teh" here, which the
            // built-in row then turns into "The".
            word = std::move(rebuilt);
        }

    // Replacements: the list, then the "..." ending and smiley endings.
    if (ac.replaceText) {
        // Paragraph and word end are asked for again because the case fixes may have changed the
        // text and moved the caret.
        const doc::para::Paragraph* q = edit.para();
        const bool whole_words = !q || english_at(s, *q, start);
        const std::size_t word_end = edit.word_end();
        if (auto with = ac.replacement_in(word, whole_words)) {
            QW_TRY(edit.replace(start, word_end, *with));
        } else if (word.size() >= 4 && word.ends_with("...")) {
            QW_TRY(edit.replace(word_end - 3, word_end, "\u2026"));
        } else {
            for (std::string_view smiley : {":-)", ":-(", ":)", ":(", ":|"}) {
                if (!word.ends_with(smiley) || word.size() <= smiley.size()) continue;
                // The result is used without a check, so each smiley in the loop's list has to
                // remain the `from` of a built-in row.
                const auto row = std::find_if(kBuiltinRows.begin(), kBuiltinRows.end(),
                                              [&](const Row& r) { return r.from == smiley; });
                QW_TRY(edit.replace(word_end - smiley.size(), word_end, row->to));
                break;
            }
        }
    }

    const doc::para::Paragraph* now = edit.para();
    const std::size_t now_end = edit.word_end();
    if (!now || now_end < start || now_end > now->text.size()) return finish();
    const std::string current = now->text.substr(start, now_end - start);

    // Only formatting changes, so the caret stays where it is. In "21st" at the paragraph start,
    // bytes 2 to 4 are raised.
    if (ac.ordinals && ordinal_suffix(current)) {
        doc::Pos a = caret, b = caret;
        a.off = now_end - 2;
        b.off = now_end;
        if (auto r = s.doc.format_range(
                a, b, [](doc::props::CharProps& c) { c.vert_align = doc::props::VertAlign::superscript; });
            !r)
            return std::unexpected(CmdError::from(r.error()));
        return finish();
    }

    if (ac.links) {
        if (auto target = detail::typed_link_target(current)) {
            const std::size_t address_len = link_address(current).size();
            doc::Pos a = caret, b = caret;
            a.off = start;
            b.off = start + address_len;
            if (auto r = s.doc.format_range(a, b,
                                            [&](doc::props::CharProps& c) {
                                                c.style = "Hyperlink";
                                                c.link = *target;
                                            });
                !r)
                return std::unexpected(CmdError::from(r.error()));
            // Text typed next would otherwise continue the link. The typing properties are taken
            // from the linked text, to keep its other formatting, and lose the style and the link.
            doc::props::CharProps next;
            if (const doc::para::Paragraph* q = edit.para()) next = doc::para::props_of_byte(*q, start);
            next.style.reset();
            next.link.reset();
            s.typing_props = next;
            return finish();
        }
    }

    // Capitals at sentence starts, in cells and for the names of days.
    const std::string_view before(now->text.data(), start);
    // The first word of a table cell follows the `capCells` switch alone; later sentences in the
    // same cell follow `capSentences`.
    const bool cell_start = base::is_blank(before) && caret.path.cell().has_value();
    const bool on = cell_start ? ac.capCells : ac.capSentences;
    const auto pieces = base::white_space_words(current);
    // A replacement can put a space into the word. After "alot." has become "a lot", the first
    // word is "a" and a space follows it, not the period, so it may be capitalized as "A lot".
    const std::string first = pieces.empty() ? current : std::string(pieces.front());
    const char32_t next = current.size() > first.size() ? U' ' : trigger;
    bool capital = on && starts_sentence(before, ac.exception_list()) && should_capitalize(first, next);
    // Names of days get their capital anywhere in a sentence, whatever the sentence and cell
    // switches say.
    if (ac.capDays && holds(kDays, first)) capital = true;
    if (capital && !current.empty()) {
        const auto d = base::utf8::decode(current, 0);
        const std::string upper = upper_of(d.cp);
        // A letter without a different capital is left alone, so no edit and no revision is made
        // for it.
        if (upper != current.substr(0, d.len)) QW_TRY(edit.replace(start, start + d.len, upper));
    }
    return finish();
}

namespace {

// The replacement entries as the options list them: for each (from, to, built in) the object
// {"builtIn", "from", "to"}, in order.
nlohmann::json autocorrect_entries(std::vector<std::tuple<std::string, std::string, bool>> entries) {
    nlohmann::json out = nlohmann::json::array();
    for (auto& [from, to, builtin] : entries)
        out.push_back(nlohmann::json{{"builtIn", builtin}, {"from", std::move(from)}, {"to", std::move(to)}});
    return out;
}

}  // namespace

// Applies the members present in `args` in a fixed order and returns the resulting settings, so a
// call with none of them is a plain query. Adding comes before deleting: a call that does both
// with the same name ends with the entry gone.
CmdResult autocorrect_options(Session& s, const Json& args) {
    AutoCorrectPrefs& ac = s.prefs.autocorrect;
    const auto one_line_word = [](std::string_view w) {
        return !w.empty() && base::utf8::count_chars(w) <= kMaxFrom && !has_line_break(w) &&
               std::none_of(w.begin(), w.end(), [](char c) { return c == ' ' || c == '\t'; }) &&
               base::white_space_words(w).size() == 1 && base::white_space_words(w)[0].size() == w.size();
    };
    for (const auto& [name, member] : kAutoCorrectSwitches)
        if (auto v = p::bool_(args, name)) ac.*member = *v;
    if (const Json* add = p::member(args, "add")) {
        const auto from = p::str(*add, "from");
        const auto to = p::str(*add, "to");
        if (!from || !to) return std::unexpected(CmdError::bad_params("`add` is {\"from\": string, \"to\": string}"));
        if (base::is_blank(*from) || base::utf8::count_chars(*from) > kMaxFrom || has_line_break(*from) ||
            base::utf8::count_chars(*to) > kMaxTo || has_line_break(*to))
            return std::unexpected(
                CmdError::bad_params("an entry replaces 1–255 characters (one line) with at most 2000"));
        // An entry with the same `from` is replaced, not doubled, and goes to the end. Erasing
        // first also lets an existing entry be changed while the list is full.
        std::erase_if(ac.entries, [&](const auto& e) { return e.first == *from; });
        if (ac.entries.size() > kListLimit - 1)
            return std::unexpected(CmdError::bad_params("too many AutoCorrect entries"));
        ac.entries.emplace_back(std::string(*from), std::string(*to));
        std::erase(ac.removed, std::string(*from));
    }
    if (auto name = p::str(args, "delete")) {
        const std::size_t before = ac.entries.size();
        std::erase_if(ac.entries, [&](const auto& e) { return e.first == *name; });
        bool deleted = ac.entries.size() != before;
        const bool builtin =
            std::any_of(kBuiltinRows.begin(), kBuiltinRows.end(), [&](const Row& r) { return r.from == *name; });
        // Built-in rows cannot be erased, so the name is noted in `removed`. Deleting an
        // overridden "teh" drops the user's entry and the built-in row together, and the default
        // does not come back until "teh" is added again.
        if (builtin && !holds(ac.removed, *name)) {
            ac.removed.emplace_back(*name);
            deleted = true;
        }
        if (!deleted) return std::unexpected(CmdError::bad_params("no AutoCorrect entry " + Json(*name).dump()));
    }
    if (auto word = p::str(args, "addException")) {
        const std::string w(base::trim_white_space(unicode::to_lower(base::trim_white_space(*word))));
        if (!one_line_word(w))
            return std::unexpected(CmdError::bad_params("an exception is one abbreviation, like \"approx.\""));
        // Adding a built-in exception that was deleted only takes the deletion back; it is not
        // stored a second time among the user's own.
        std::erase(ac.exceptionsRemoved, w);
        if (!holds(kBuiltinExceptions, w) && !holds(ac.exceptions, w) && ac.exceptions.size() < kListLimit)
            ac.exceptions.push_back(w);
    }
    if (auto word = p::str(args, "deleteException")) {
        const std::string w = unicode::to_lower(base::trim_white_space(*word));
        // A user's exception is erased, a built-in one is recorded as removed. Unlike "delete", an
        // unknown name is not an error here.
        std::erase(ac.exceptions, w);
        if (holds(kBuiltinExceptions, w) && !holds(ac.exceptionsRemoved, w)) ac.exceptionsRemoved.push_back(w);
    }
    if (auto word = p::str(args, "addInitialCapsException")) {
        // The case is kept, since case_fix compares these words with the letters exactly as typed.
        const std::string w(base::trim_white_space(*word));
        if (!one_line_word(w))
            return std::unexpected(CmdError::bad_params("an INitial CAps exception is one word, like \"IDs\""));
        if (!holds(kBuiltinInitialCaps, w) && !holds(ac.initialCapsExceptions, w) &&
            ac.initialCapsExceptions.size() < kListLimit)
            ac.initialCapsExceptions.push_back(w);
    }
    if (auto word = p::str(args, "deleteInitialCapsException"))
        std::erase(ac.initialCapsExceptions, std::string(base::trim_white_space(*word)));

    Json out = Json::object();
    for (const auto& [name, member] : kAutoCorrectSwitches) out[std::string(name)] = ac.*member;
    out["entries"] = autocorrect_entries(ac.list());
    Json user = Json::array();
    for (const auto& [from, to] : ac.entries) user.push_back(Json::array({from, to}));
    out["user"] = std::move(user);
    out["exceptions"] = ac.exception_list();
    Json caps = Json::array();
    for (std::string_view w : kBuiltinInitialCaps) caps.push_back(w);
    for (const auto& w : ac.initialCapsExceptions) caps.push_back(w);
    out["initialCapsExceptions"] = std::move(caps);
    return out;
}

// Skips removed and overridden rows just as replacement_in does, so that the options show what a
// run would use; the two have to change together. The `fractions` switch is not applied here.
std::vector<std::tuple<std::string, std::string, bool>> AutoCorrectPrefs::list() const {
    const AutoCorrectPrefs& ac = *this;
    std::vector<std::tuple<std::string, std::string, bool>> out;
    for (const Row& row : kBuiltinRows) {
        if (holds(ac.removed, row.from)) continue;
        if (std::any_of(ac.entries.begin(), ac.entries.end(), [&](const auto& e) { return e.first == row.from; }))
            continue;
        out.emplace_back(row.from, row.to, true);
    }
    for (const auto& [from, to] : ac.entries) out.emplace_back(from, to, false);
    std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) {
        const std::string lx = unicode::to_lower(std::get<0>(x)), ly = unicode::to_lower(std::get<0>(y));
        // Order ignores case first; the exact spelling decides between entries that differ only in
        // case, which keeps the order fixed.
        return lx != ly ? lx < ly : std::get<0>(x) < std::get<0>(y);
    });
    return out;
}

std::vector<std::string> AutoCorrectPrefs::exception_list() const {
    const AutoCorrectPrefs& ac = *this;
    std::vector<std::string> out;
    for (std::string_view e : kBuiltinExceptions)
        if (std::none_of(ac.exceptionsRemoved.begin(), ac.exceptionsRemoved.end(),
                         [&](const std::string& r) { return base::ascii_iequal(r, e); }))
            out.emplace_back(e);
    // Lowered because starts_sentence looks up lowered words. Sorting has to come before
    // std::unique, which removes only neighbouring duplicates.
    for (const std::string& e : ac.exceptions) out.push_back(unicode::to_lower(e));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace quirewell::engine::cmd::tools
