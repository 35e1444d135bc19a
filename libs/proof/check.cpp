// The check interface: a paragraph's text with its language runs gives its spelling and grammar
// findings, each word checked by the rules of its own language.
#include <algorithm>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "proof/english.hpp"
#include "proof/languages.hpp"
#include "proof/languages_internal.hpp"
#include "proof/proof.hpp"

namespace quirewell::proof {

namespace {

std::string_view spelling_message(ProofLang lang) {
    switch (lang) {
    case ProofLang::Polish:
        return "Możliwy błąd pisowni";
    case ProofLang::Portuguese:
        return "Possível erro de ortografia";
    case ProofLang::Italian:
        return "Possibile errore di ortografia";
    case ProofLang::Croatian:
        return "Moguća pravopisna pogreška";
    case ProofLang::Turkish:
        return "Olası yazım hatası";
    case ProofLang::Russian:
        return "Возможна орфографическая ошибка";
    default:
        return "Possible spelling mistake";
    }
}

// The language at a byte offset: of the first merged run ending beyond it, when it starts at or
// before it; English otherwise.
const LangRun* run_at(std::span<const LangRun> merged, std::size_t at) {
    // The search needs the runs' ends in ascending order. A run's end is exclusive: with runs 0-5
    // and 8-12, offset 5 skips the first and finds the second, whose start 8 lies beyond it, so no
    // run is returned.
    auto it =
        std::upper_bound(merged.begin(), merged.end(), at, [](std::size_t v, const LangRun& r) { return v < r.end; });
    if (it != merged.end() && it->start <= at) return &*it;
    return nullptr;
}

ProofLang lang_at(std::span<const LangRun> merged, std::size_t at) {
    const LangRun* r = run_at(merged, at);
    return r ? r->lang : ProofLang::English;
}

}  // namespace

// Widens the range both ways to the nearest white space or the text's edge, so punctuation
// touching a word belongs to its token. An end that is past the text or inside a character is not
// widened: the token then runs to the end of the text.
Span enclosing_token(std::string_view text, std::size_t start, std::size_t end) {
    Span s;
    if (start <= text.size() && base::utf8::is_boundary(text, start)) {
        std::size_t i = start;
        while (i > 0) {
            const std::size_t p = base::utf8::prev_boundary(text, i);
            if (base::is_white_space(base::utf8::decode(text, p).cp)) break;
            i = p;
        }
        s.start = i;
    }
    s.end = text.size();
    if (end <= text.size() && base::utf8::is_boundary(text, end)) {
        std::size_t i = end;
        while (i < text.size()) {
            auto d = base::utf8::decode(text, i);
            if (base::is_white_space(d.cp)) break;
            i += d.len ? d.len : 1;
        }
        s.end = i;
    }
    const std::string_view run = s.start <= s.end ? text.substr(s.start, s.end - s.start) : std::string_view{};
    s.address =
        run.find("://") != std::string_view::npos || run.find('@') != std::string_view::npos || run.starts_with("www.");
    return s;
}

// A language without a checker accepts every word, so its text gets no spelling findings. English
// takes the options itself; for the others they are applied first and can accept a word before the
// dictionary is asked.
bool is_correct_in_with(std::string_view word, ProofLang lang, ProofOptions options) {
    if (lang == ProofLang::English) return en::is_correct_with(word, options);
    if (!langs::covers(lang)) return true;
    return accepted_by_options(word, options.ignore_uppercase, options.ignore_numbers) || langs::is_correct(lang, word);
}

std::optional<Issue> spelling_issue(std::string_view text, std::size_t start, std::size_t end, ProofLang lang,
                                    ProofOptions options, bool in_address) {
    // Tested before the substr below, which throws when its start lies past the text, and so that
    // no character is cut in half.
    if (start > end || end > text.size() || !base::utf8::is_boundary(text, start) ||
        !base::utf8::is_boundary(text, end))
        return std::nullopt;
    if (in_address && options.ignore_internet) return std::nullopt;
    if (is_correct_in_with(text.substr(start, end - start), lang, options)) return std::nullopt;
    Issue is;
    is.message = std::string(spelling_message(lang));
    is.start = start;
    is.end = end;
    is.kind = IssueKind::spelling;
    is.lang = lang;
    return is;
}

std::vector<Issue> check_grammar_in(std::string_view text, ProofLang lang) {
    if (lang == ProofLang::English) return en::check_grammar(text);
    if (langs::covers(lang)) return langs::grammar(lang, text);
    return {};
}

std::vector<std::string> suggest_in(std::string_view word, std::size_t limit, ProofLang lang) {
    if (lang == ProofLang::English) return en::suggest(word, limit);
    if (langs::covers(lang)) return langs::suggest(lang, word, limit);
    return {};
}

// Puts the runs in order, checks each word in the language at its first byte, then runs each
// language's grammar check once over the whole text. Offsets in the findings are bytes of the
// text.
std::vector<Issue> check_text_with(std::string_view text, std::span<const LangRun> runs, ProofOptions options,
                                   bool grammar) {
    std::vector<LangRun> ordered;
    for (const LangRun& r : runs)
        if (r.start < r.end) ordered.push_back(r);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const LangRun& a, const LangRun& b) { return a.start < b.start; });
    std::vector<LangRun> merged;
    for (const LangRun& r : ordered) {
        // Only touching runs join: 0-4 and 4-9 of one language become 0-9. Across a gap they stay
        // apart, because the bytes between them count as English.
        if (!merged.empty() && merged.back().lang == r.lang && merged.back().end == r.start)
            merged.back().end = r.end;
        else
            merged.push_back(r);
    }
    std::vector<Issue> out;
    Span span{0, 0, false};
    for (const Token& t : words(text)) {
        // Tokens come in text order, so words within one stretch free of white space share a
        // single scan. The initial empty span contains no offset, which makes the first word
        // compute its own.
        if (!(t.start >= span.start && t.start < span.end)) span = enclosing_token(text, t.start, t.end);
        const LangRun* run = run_at(merged, t.start);
        if (auto is = spelling_issue(text, t.start, t.end, run ? run->lang : ProofLang::English, options, span.address))
            out.push_back(std::move(*is));
    }
    if (grammar) {
        std::vector<ProofLang> langs;
        std::size_t covered = 0;
        for (const LangRun& r : merged) {
            langs.push_back(r.lang);
            // `covered` is how far the runs reach from offset 0 without a gap. With runs 0-4 and
            // 6-9 over 9 bytes it stays 4, since 6 is beyond it, and English is added for the
            // uncovered bytes.
            if (r.start <= covered) covered = std::max(covered, r.end);
        }
        if (merged.empty() || covered < text.size()) langs.push_back(ProofLang::English);
        std::sort(langs.begin(), langs.end());
        // unique() drops only neighbouring equals, hence the sort before it; a language left in
        // twice would report its grammar findings twice.
        langs.erase(std::unique(langs.begin(), langs.end()), langs.end());
        // The checker sees text of other languages too, so a finding is kept only when it starts
        // where its own language applies.
        for (ProofLang l : langs)
            for (Issue& is : check_grammar_in(text, l))
                if (lang_at(merged, is.start) == l) out.push_back(std::move(is));
    }
    // Being stable, the sort leaves a spelling finding ahead of a grammar finding on the same
    // range, as they were added.
    std::stable_sort(out.begin(), out.end(), [](const Issue& a, const Issue& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    return out;
}

}  // namespace quirewell::proof
