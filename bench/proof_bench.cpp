// Proofing: loading each installed Hunspell dictionary (and the Turkish one into its own model),
// with the most memory a load takes beside what the dictionary keeps,
// checking a 1,000-word paragraph in English and in Italian, English and Italian suggestions,
// suggestions for a misspelt word of each language, the first decoding of the built-in English
// word list and of the US English hyphenation patterns, pattern values of listed words, lookups in
// the built-in English list and the user dictionary, the hyphenation of a paragraph by the list,
// and the layout of bug65649.docx with proofing marks on and off.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "docx/read/read.hpp"
#include "layout/page/entry.hpp"
#include "proof/chars.hpp"
#include "proof/dict.hpp"
#include "proof/dictionaries.hpp"
#include "proof/hunspell.hpp"
#include "proof/hunspell_internal.hpp"
#include "proof/hyphen.hpp"
#include "proof/languages.hpp"
#include "proof/patterns.hpp"
#include "proof/proof.hpp"
#include "proof/tr/turkish.hpp"

namespace {

using namespace quirewell;

std::string paragraph(std::string_view words, std::size_t count) {
    std::string out;
    std::size_t n = 0;
    while (n < count)
        for (std::string_view rest = words; !rest.empty() && n < count; ++n) {
            const std::size_t sp = rest.find(' ');
            out.append(rest.substr(0, sp));
            out += n % 17 == 16 ? ". " : " ";
            rest = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp + 1);
        }
    return out;
}

void LoadDictionary(benchmark::State& state, const char* tag) {
    const std::string base = std::string("/usr/share/hunspell/") + tag;
    if (!std::filesystem::exists(base + ".dic")) {
        state.SkipWithError("not installed");
        return;
    }
    std::size_t stems = 0;
    for (auto _ : state) {
        auto d = proof::hunspell::load(base + ".aff", base + ".dic");
        if (!d) {
            state.SkipWithError(d.error().c_str());
            return;
        }
        state.PauseTiming();
        stems = 0;
        for (auto it = d->stems_with_prefix(""); it != std::default_sentinel; ++it) ++stems;
        state.ResumeTiming();
    }
    state.counters["stems"] = double(stems);
    // Once more, outside the timing: the most resident memory the load took above where it began
    // (the count of the most restarted first, the free pages given back) and the heap the
    // dictionary holds after it (`kept_mib`).
    auto status = [](const char* field) {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.starts_with(field)) return std::stod(line.substr(std::string_view(field).size())) / 1024.0;
        return 0.0;
    };
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = status("VmRSS:");
    const std::size_t heap0 = mallinfo2().uordblks + mallinfo2().hblkhd;
    auto d = proof::hunspell::load(base + ".aff", base + ".dic");
    const std::size_t heap1 = mallinfo2().uordblks + mallinfo2().hblkhd;
    state.counters["peak_mib"] = status("VmHWM:") - before;
    state.counters["kept_mib"] = (double(heap1) - double(heap0)) / (1024.0 * 1024.0);
}
BENCHMARK_CAPTURE(LoadDictionary, it_IT, "it_IT")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadDictionary, pl_PL, "pl_PL")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadDictionary, pt_BR, "pt_BR")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadDictionary, ru_RU, "ru_RU")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadDictionary, hr_HR, "hr_HR")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadDictionary, tr_TR, "tr_TR")->Unit(benchmark::kMillisecond);

// The Turkish dictionary is read by its own model, not the general affix engine.
void LoadTurkishDictionary(benchmark::State& state) {
    const std::string base = "/usr/share/hunspell/tr_TR";
    auto aff = proof::hunspell::read_file(base + ".aff");
    auto dic = proof::hunspell::read_file(base + ".dic");
    if (!aff || !dic) {
        state.SkipWithError("not installed");
        return;
    }
    std::size_t words = 0;
    for (auto _ : state) words = proof::tr::TrDict::from_hunspell(*aff, *dic).word_count();
    state.counters["words"] = double(words);
    // The heap the dictionary holds after it is made (`kept_mib`), outside the timing.
    const auto heap = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
    malloc_trim(0);
    const std::size_t heap0 = heap();
    auto d = std::make_unique<proof::tr::TrDict>(proof::tr::TrDict::from_hunspell(*aff, *dic));
    state.counters["kept_mib"] = (double(heap()) - double(heap0)) / (1024.0 * 1024.0);
}
BENCHMARK(LoadTurkishDictionary)->Unit(benchmark::kMillisecond);

// A thousand words of `words` over and over, proofed as English.
void check_english(benchmark::State& state, std::string_view words) {
    const std::string text = paragraph(words, 1000);
    (void)proof::check_text_with("warm up", {}, {}, true);
    for (auto _ : state) benchmark::DoNotOptimize(proof::check_text_with(text, {}, {}, true));
}

void CheckEnglishParagraph(benchmark::State& state) {
    check_english(state,
                  "the quick brown fox jumps over the lazy dog while seven wizards quietly judge boxing matches and "
                  "documents are hyphenated carefully by experienced typesetters who recieve their instructions daily");
}
BENCHMARK(CheckEnglishParagraph)->Unit(benchmark::kMillisecond);

// Words the English list lacks (a Latin placeholder text proofed as English, as a document in a
// language without a dictionary of its own is): each tries every inflection and prefix rule.
void CheckUnlistedWordsParagraph(benchmark::State& state) {
    check_english(state,
                  "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore "
                  "et dolore magna aliqua ut enim ad minim veniam quis nostrud exercitation ullamco laboris nisi");
}
BENCHMARK(CheckUnlistedWordsParagraph)->Unit(benchmark::kMillisecond);

void CheckItalianParagraph(benchmark::State& state) {
    const std::string text = paragraph(
        "la casa della nonna era piena di libri antichi e di fotografie che raccontavano storie di viaggi "
        "lontani l'amico del paese portava sempre fiori freschi dal giardino",
        1000);
    if (!proof::can_check(proof::ProofLang::Italian)) {
        state.SkipWithError("no Italian dictionary installed");
        return;
    }
    const proof::LangRun runs[] = {{0, text.size(), proof::ProofLang::Italian}};
    for (auto _ : state) benchmark::DoNotOptimize(proof::check_text_with(text, runs, {}, true));
}
BENCHMARK(CheckItalianParagraph)->Unit(benchmark::kMillisecond);

// Every checked word of a non-English paragraph, and every English word the lists lack, is looked
// up in the user dictionary: 2,000 long words (past any small-string buffer), half of them added.
void UserDictionaryLookup(benchmark::State& state) {
    std::vector<std::string> words;
    for (int i = 0; i < 2000; ++i) words.push_back("internationalisation" + std::to_string(i));
    for (std::size_t i = 0; i < words.size(); i += 2) proof::add_zuva(words[i]);
    for (auto _ : state) {
        std::size_t found = 0;
        for (const std::string& w : words) found += proof::in_user_dictionary(std::string_view(w));
        benchmark::DoNotOptimize(found);
    }
    for (std::size_t i = 0; i < words.size(); i += 2) proof::remove_zuva(words[i]);
}
BENCHMARK(UserDictionaryLookup)->Unit(benchmark::kMicrosecond);

void SuggestEnglish(benchmark::State& state) {
    (void)proof::suggest_in("warm", 6, proof::ProofLang::English);
    for (auto _ : state) benchmark::DoNotOptimize(proof::suggest_in("recieve", 6, proof::ProofLang::English));
}
BENCHMARK(SuggestEnglish)->Unit(benchmark::kMillisecond);

void SuggestItalian(benchmark::State& state) {
    if (!proof::can_check(proof::ProofLang::Italian)) {
        state.SkipWithError("no Italian dictionary installed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(proof::suggest_in("fotografia", 6, proof::ProofLang::Italian));
}
BENCHMARK(SuggestItalian)->Unit(benchmark::kMillisecond);

// Six suggestions for a misspelt word of each language with an installed dictionary (the goal is
// 20 ms); the dictionary is loaded before timing.
void SuggestMisspelt(benchmark::State& state, proof::ProofLang lang, const char* word) {
    if (!proof::can_check(lang)) {
        state.SkipWithError("dictionary not installed");
        return;
    }
    std::size_t found = 0;
    for (auto _ : state) {
        auto s = proof::suggest_in(word, 6, lang);
        found = s.size();
        benchmark::DoNotOptimize(s);
    }
    state.counters["suggestions"] = double(found);
}
BENCHMARK_CAPTURE(SuggestMisspelt, it_IT, proof::ProofLang::Italian, "fotogarfia")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SuggestMisspelt, pl_PL, proof::ProofLang::Polish, "przyjacielk")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SuggestMisspelt, pt_BR, proof::ProofLang::Portuguese, "informacao")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SuggestMisspelt, ru_RU, proof::ProofLang::Russian, "сабака")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SuggestMisspelt, hr_HR, proof::ProofLang::Croatian, "kuca")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SuggestMisspelt, tr_TR, proof::ProofLang::Turkish, "kitaplr")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SuggestMisspelt, pt_BR_long, proof::ProofLang::Portuguese, "desenvolvimentoss")
    ->Unit(benchmark::kMillisecond);

// Also, outside the timing, the heap the decoded list holds (`kept_mib`: what stays for as long as
// the program runs).
void FirstUseOfTheEnglishList(benchmark::State& state) {
    for (auto _ : state) {
        auto d = proof::Dictionary::from_bytes(proof::data::en_us_words());
        benchmark::DoNotOptimize(d->size());
    }
    const auto heap = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
    malloc_trim(0);
    const std::size_t heap0 = heap();
    auto d = proof::Dictionary::from_bytes(proof::data::en_us_words());
    const std::size_t heap1 = heap();
    state.counters["kept_mib"] = (double(heap1) - double(heap0)) / (1024.0 * 1024.0);
    state.counters["words"] = double(d->size());
}
BENCHMARK(FirstUseOfTheEnglishList)->Unit(benchmark::kMillisecond);

// The US English hyphenation patterns: reading them from their text (with the heap they keep,
// `kept_mib`), and the pattern values of 10,000 listed words.
void FirstUseOfTheEnglishPatterns(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(proof::Patterns::parse(proof::data::patterns_en_us()).table.size());
    const auto heap = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
    malloc_trim(0);
    const std::size_t heap0 = heap();
    auto p = std::make_unique<proof::Patterns>(proof::Patterns::parse(proof::data::patterns_en_us()));
    const std::size_t heap1 = heap();
    state.counters["kept_mib"] = (double(heap1) - double(heap0)) / (1024.0 * 1024.0);
    state.counters["patterns"] = double(p->table.size());
}
BENCHMARK(FirstUseOfTheEnglishPatterns)->Unit(benchmark::kMillisecond);

void EnglishPatternValues(benchmark::State& state) {
    const proof::Dictionary& list = proof::Dictionary::en_us();
    std::vector<std::u32string> words;
    for (std::size_t i = 0; i < list.size() && words.size() < 10000; i += list.size() / 10000)
        words.push_back(proof::chars::decode(list.word(i)));
    const proof::Patterns& p = proof::Patterns::en_us();
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto& w : words)
            if (auto v = p.values(w)) n += v->size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(EnglishPatternValues)->Unit(benchmark::kMillisecond);

// Exact lookups in the built-in English list: 10,000 listed words spread over the whole list, and
// each of them with a letter more or one less, which mostly is not listed (`found` counts the hits).
void EnglishListLookups(benchmark::State& state) {
    const proof::Dictionary& list = proof::Dictionary::en_us();
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < list.size() && keys.size() < 30000; i += list.size() / 10000) {
        const std::string w(list.word(i));
        keys.push_back(w);
        keys.push_back(w + "q");
        keys.push_back(w.substr(0, w.size() - 1));
    }
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const std::string& k : keys) found += list.get(k).has_value();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(EnglishListLookups)->Unit(benchmark::kMillisecond);

// Where the list breaks the words of a 1,000-word paragraph, suffix stripping included, as the
// layout asks for each word of a hyphenated paragraph.
void EnglishListBreaks(benchmark::State& state) {
    const std::u32string text = proof::chars::decode(
        paragraph("internationalization hyphenation documents typesetters instructions received carefully "
                  "representatives paragraphs justification computers windows processed unbelievable "
                  "extraordinarily manuscripts publishers qwzxy",
                  1000));
    std::vector<std::u32string> words;
    std::u32string w;
    for (char32_t c : text) {
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {  // the text is ASCII
            w.push_back(c);
        } else if (!w.empty()) {
            words.push_back(w);
            w.clear();
        }
    }
    (void)proof::Dictionary::en_us();
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto& word : words)
            if (auto b = proof::core_breaks(word)) n += b->size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(EnglishListBreaks)->Unit(benchmark::kMicrosecond);

void LayOutBug65649(benchmark::State& state) {
    std::ifstream in(std::string(QW_BENCH_TESTDATA) + "/docx/bug65649.docx", std::ios::binary);
    auto d = docx::read::read(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    if (!d) {
        state.SkipWithError("unreadable");
        return;
    }
    layout::LayoutOptions o;
    o.proofing = state.range(0) != 0;
    for (auto _ : state) {
        auto cache = std::make_unique<layout::LayoutCache>();
        benchmark::DoNotOptimize(layout::layout(*d, *cache, o).pages.size());
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(LayOutBug65649)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
