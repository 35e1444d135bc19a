// The suggestions, in their order, for misspellings of the six languages on the installed Debian
// dictionaries, as recorded in the table below. The generator is tuned for speed often; the table
// holds every such change to exactly the suggestions it gave before. When a dictionary package
// brings other stem counts the table no longer applies and the language is left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "dict_testing.hpp"
#include "installed_dictionary.hpp"
#include "proof/suggest.hpp"
#include "proof/tr/turkish.hpp"
#include "testing/tools.hpp"

namespace quirewell::proof {
namespace {

// One row of a table. The views point into string literals, which live as long as the program, so
// nothing is copied until the comparison. Rows are filled by position, so the word has to stay the
// first member.
struct Expected {
    std::string_view word;
    // Best suggestion first. The order is part of what is compared, and an empty list means that
    // no suggestion at all may come, as for "KITAPLR" in the Turkish table.
    std::vector<std::string_view> suggestions;
};

// A language whose dictionary is an AffixDict, with its rows. Turkish has a dictionary type of its
// own and so cannot be an entry here; its test stands apart and shares the comparison alone.
struct TableLang {
    const char* tag;
    // Compared for equality with the loaded dictionary before any row is used, so it has to be
    // renewed together with the rows when they are recorded again.
    std::size_t stems;  // of the dictionary the table was made with
    // A plain function pointer, filled with the suggest_in of the language. It takes the
    // dictionary, the word and the number of suggestions wanted.
    std::vector<std::string> (*suggest)(const AffixDict&, std::string_view, std::size_t);
    std::vector<Expected> cases;
};

// Writes a list in the form the table uses, so that printed results can be put into it. The words
// a and b give {"a", "b"}, and an empty list gives {}. Quotes and backslashes inside a word are
// not escaped.
std::string quoted(const std::vector<std::string>& list) {
    std::string out = "{";
    // out holds just the opening brace until the first word is in, so its size tells whether a
    // comma is due: at size 1 a bare quote is written, later a comma, a space and a quote. The
    // brackets around the conditional are needed, since + binds more tightly than ?:.
    for (const auto& s : list) out += (out.size() > 1 ? ", \"" : "\"") + s + "\"";
    return out + "}";
}

// Takes the suggester as a function of the word alone. The caller binds dictionary and limit,
// which lets the affix languages and Turkish share this code although their dictionaries have
// different types.
void check_cases(const char* tag, const std::vector<Expected>& cases,
                 const std::function<std::vector<std::string>(std::string_view)>& suggest) {
    for (const Expected& e : cases) {
        const std::vector<std::string> got = suggest(e.word);
        // The views are turned into strings because vectors of different element types cannot be
        // compared with ==. The comparison then covers length, order and each word.
        const std::vector<std::string> want(e.suggestions.begin(), e.suggestions.end());
        // EXPECT lets the loop go on, so one run shows all the rows that changed. The message ends
        // with the present result as a complete row, for example {"samochut", {"samochód"}}, which
        // can replace the old one if the change is wanted.
        EXPECT_EQ(got, want) << tag << " `" << e.word << "`; now: {\"" << e.word << "\", " << quoted(got) << "},";
    }
}

// The languages are independent of each other: one without its dictionary, or with another stem
// count, is passed over and the rest are still compared.
TEST(SuggestTable, AffixLanguagesGiveTheRecordedSuggestions) {
    // The rows record what the generator gives, not what would be best: "исчо" does not lead to
    // "ещё". Some words are right already, such as "fotografia" and "sutra", and their rows list
    // other words but not the word itself. Several words come in more than one letter case, as
    // "kuca", "Kuca" and "KUCA", to hold the case of the suggestions. Splits into two words, as "o
    // que" for "oque", are suggestions like any other and have their place in the order.
    const std::vector<TableLang> langs = {
        {"pt_BR",
         312295,
         pt::suggest::suggest_in,
         {
             {"informacao", {"informação", "informadão", "informarão", "informara", "informaram", "informaras"}},
             {"desenvolvimentoss", {"desenvolvimentos s", "desenvolvimentos"}},
             {"educacao", {"educação", "educadão", "educarão", "educara", "educaram", "educaras"}},
             {"organizacao", {"organização", "organizadão", "organizarão", "organizara", "organizaram", "organizaras"}},
             {"coracao", {"coração", "cloração", "caraco", "caraca", "caracas", "coaração"}},
             {"eleicoes", {"eleições", "elei coes", "elaicos", "elescos", "eleitos"}},
             {"voce", {"você", "boce", "coce", "vice", "voe", "roce"}},
             {"nao", {"não", "m ao", "na o", "nai", "ano", "noa"}},
             {"tambem", {"também", "sambem", "lambem", "cambem", "bambem", "tombem"}},
             {"memoria", {"memória", "memoriá", "me moria", "memorai", "memora", "memoriza"}},
             {"relogio", {"relógio", "r elogio", "relo gio", "elogio", "Remógio", "relógios"}},
             {"aviao", {"avião", "aviso", "avia-o", "avia o", "aviai", "avio"}},
             {"cidadao", {"cidadão", "cidadoa", "cidadãos", "cidadã", "cidadãs", "cicada"}},
             {"conceicao", {"conceição", "confeição", "concepção", "conceira", "conceiras", "concei-a"}},
             {"publico", {"público", "pulico", "publicou", "publicá", "publica", "public."}},
             {"musica", {"música", "musicá", "mucica", "mu sica", "mus ica", "musca"}},
             {"facil", {"fácil", "facial", "facie", "falci", "falcis", "fac."}},
             {"brasil", {"Brasil", "Br Asil", "branil", "brasis", "brasio", "Bras."}},
             {"Informacao", {"Informação", "Informadão", "Informarão", "Informara", "Informaram", "Informaras"}},
             {"SAUDE", {"SAÚDE", "SAUDÊ", "SALDE", "SAIDE", "SUADE", "SUDE"}},
             {"portugues", {"português", "por tugues", "portuguesá", "portuguese", "portuguesa", "portugueso"}},
             {"ideia", {"odeia", "i deia", "idria", "ide ia", "Edeia", "ideai"}},
             {"paralelepipedo", {"paralelepípedo", "paralelipípedo", "paralelepípedos", "paralelepipedal"}},
             {"oque", {"oquê", "o que", "que", "soque", "noque", "roque"}},
             {"derrepente", {"der repente", "derre pente", "derreteste", "derrete-te", "derreteante", "derreante"}},
             {"agua", {"água", "aguá", "agla", "agia", "auga", "argua"}},
             {"pao", {"pão", "paó", "paô", "pai", "Pa o", "apo"}},
             {"excessao", {"excesso", "excussão", "excelsar", "excelso", "excelsa", "excelsado"}},
             {"atraz", {"a traz", "atrás", "traz", "matraz", "antraz", "agraz"}},
             {"concerteza", {"com certeza", "concerte-a", "incerteza", "convertera", "converte-a", "contenteza"}},
         }},
        {"it_IT",
         95346,
         it::suggest::suggest_in,
         {
             {"fotogarfia", {"fotografia", "fitografia", "fotografie", "fotografi", "fotografa", "fotografai"}},
             {"perche", {"perché", "per che", "parche", "porche", "petche", "pesche"}},
             {"citta", {"città", "cita", "citata", "ritta", "ditta", "pitta"}},
             {"universita", {"università", "universitari", "universi"}},
             {"caffe", {"caffè", "raffe", "gaffe", "zaffe", "coffe", "Carife"}},
             {"piu", {"più", "pi", "pia", "pii", "pio", "pie"}},
             {"gia", {"già", "gai", "gaia", "glia", "gioa", "gira"}},
             {"qualcoas", {"qualcosa"}},
             {"ciaoo", {"ciao", "ciano", "Ciad", "CIO", "Cino", "Ciro"}},
             {"Fotogarfia", {"Fotografia", "Fitografia", "Fotografie", "Fotografi", "Fotografa", "Fotografai"}},
             {"ITALAINO", {"ITALIANO", "IALINO", "INALANO", "INALINO", "ITALIANI", "ITALICO"}},
             {"bellissmo", {"bellissimo", "bullismo", "bellicismo", "bellissimi", "bellissima", "bellissime"}},
             {"amicco", {"ammicco", "amico", "ammiccò", "amicò", "Amicis", "Annicco"}},
             {"lunedi", {"lunedì", "ludi", "lungi", "lunghi", "luni", "lunavi"}},
             {"daccordo", {"accordo", "raccordo", "disaccordo", "discordo"}},
             {"picolo", {"pico lo", "piolo", "piccolo", "vicolo", "pirolo", "pinolo"}},
             {"accadmeia", {"accademia", "Accadia", "accadrei", "accademie", "accademica", "accadeva"}},
             {"ragazo", {"ragazzo", "ragano", "razzo", "ragno", "ragas", "ragade"}},
             {"aqua", {"a qua", "qua", "arqua", "acqua", "equa", "Arquà"}},
             {"fotografia", {"fotografai", "fotografa", "fotografica", "fotografi", "fitografia", "fonografia"}},
             {"efficenza", {"efficienza", "efficienze"}},
             {"conoscienza", {"conoscenza", "cono scienza", "conosci Enza", "coscienza", "conoscenze"}},
             {"propio", {"proprio", "propino", "protio", "prozio", "pro pio", "propinò"}},
             {"sopratutto", {"soprattutto", "sopra tutto", "soprattetto"}},
             {"qual'è", {"qua l'è", "quale", "quand'è", "quant'è", "quali", "qual"}},
         }},
        {"pl_PL",
         308304,
         pl::suggest::suggest_in,
         {
             {"przyjacielk",
              {"przyjaciel", "przyjaciela", "przyjaciele", "przyjacielu", "przyjacielem", "przyjacielski"}},
             {"zolw", {"żółw", "zol", "zolów", "molw", "zoli", "zole"}},
             {"zrodlo", {"źródło", "źródłu", "zrosło", "źródle", "zrodzę", "zrodzi"}},
             {"gesla", {"gęślą", "tesla", "mesla", "gesta", "gęsia", "gusła"}},
             {"ksiazka", {"książka", "książką", "Książka", "ksiąska", "książko", "książki"}},
             {"dziekuje", {"dziękuje", "dziękuję", "dziek uje", "dziękujże", "dziękuj", "dziękują"}},
             {"prosze", {"proszę", "prósze", "prośże", "prószę", "aprosze", "proszek"}},
             {"wszytko", {"wszyto", "wszystko", "wszytkom", "wizytko", "wszywko", "wszytka"}},
             {"samochut", {"samochód"}},
             {"żeka", {"rzeka", "zeka", "eka", "żelka", "weka", "teka"}},
             {"zle", {"złe", "źle", "le", "ze", "szle", "zile"}},
             {"pszyjaciel", {"przyjaciel", "przyjaciela", "przyjacielu", "przyjaciele"}},
             {"warszawa", {"Warszawa", "warszawą", "warszaw", "warszawka", "marszawa", "warszawo"}},
             {"ZOLW", {"ŻÓŁW", "ZOL", "ZOLÓW", "MOLW", "ZOLI", "ZOLE"}},
             {"hleb", {"chleb", "Haleb", "gleb", "żleb", "źleb", "hl"}},
             {"jezyk", {"jeżyk", "język", "jerzyk", "Jeżyk", "Jerzyk", "Jeżyka"}},
             {"mowic", {"mówić", "mowie", "Monic", "mówił", "mówię", "mówi"}},
             {"Ksiazka", {"Książka", "Książką", "Ksiąska", "Książko", "Książki", "Książkę"}},
             {"bak", {"bag", "bąk", "ba", "abak", "brak", "bank"}},
             {"wogóle", {"w ogóle", "ogóle", "wole", "Woguły"}},
             {"narazie", {"na razie", "narazi", "narzazie", "naradzie", "zarazie", "nakazie"}},
             {"napewno", {"na pewno", "nawiewno"}},
             {"spowrotem", {"powrotem", "Skowronem"}},
             {"rzadko", {"rządku", "Zadko", "Radko", "rzażko", "rzadka", "rzadki"}},
             {"kturego", {"którego", "któregom", "któregoś", "któregoż", "któremu"}},
         }},
        {"ru_RU",
         146269,
         ru::suggest::suggest_in,
         {
             {"сабака", {"собака", "абака", "слабака", "табака", "кабака", "салака"}},
             {"превет", {"привет", "привит", "ревет", "преет", "поревет", "прервет"}},
             {"исчо", {"исчах", "изо", "иска", "исчез", "иск", "иску"}},
             {"елка", {"ёлка", "ела", "телка", "мелка", "шелка", "белка"}},
             {"жолтый", {"желтый", "жёлтый", "жатый", "шалый", "желтой", "желтым"}},
             {"щастье", {"счастье"}},
             {"извените", {"извините", "и звените", "звените", "измените", "изведите", "извинить"}},
             {"пожалуста", {"пожалуйста", "пожал уста"}},
             {"тоесть", {"доесть", "то есть", "тесть", "поесть", "доест", "десть"}},
             {"вобщем", {"общем", "воющем", "вобьем", "в общем", "вобьём", "вопрем"}},
             {"Сабака", {"Собака", "Абака", "Слабака", "Табака", "Кабака", "Салака"}},
             {"МАЛАКО", {"МАЛАГА", "МАЛОГО", "МОЛОКО", "МАЛАКОН", "МАЛАБО", "МОЛОКА"}},
             {"карова", {"корова", "крова", "какова", "Сарова", "Кирова", "коровы"}},
             {"симпатичнй", {"симпатичной", "симпатичней", "симпатичный", "симпатична", "симпатично", "симпатичны"}},
             {"здраствуйте", {"здравствуйте"}},
             {"порусски", {"по русски", "прусский", "прусским", "прусских", "прусские", "поруки"}},
             {"ктото", {"Киото", "КЗОТа", "квота", "кота", "катода", "кто"}},
             {"ещё", {"еще", "её", "ищи", "ища", "ящер", "ящик"}},
             {"вкраце", {"вкратце", "враге", "враче"}},
             {"оченьхорошо", {"очень хорошо"}},
             {"придти", {"приди", "прийти", "приюти", "бритте", "бритты", "придете"}},
             {"будующий", {"будущий", "бушующий", "бунтующий", "будущей", "бушующей", "бытующий"}},
             {"каллектив", {"коллектив", "коллективы", "коллективу", "коллективе", "коллектива"}},
             {"сдесь", {"здесь", "свесь", "спесь", "смесь", "стезя", "стези"}},
             {"чуство", {"чувство", "чувства", "чувству", "чувстве", "чувств", "чувством"}},
         }},
        {"hr_HR",
         53597,
         hr::suggest::suggest_in,
         {
             {"kuca", {"kuća", "kuka", "kuc a", "skuca", "ukuca", "kukca"}},
             {"cevapi", {"ćevapi"}},
             {"zivot", {"život", "pivot", "zlot", "zvon", "zidom", "zigota"}},
             {"hvla", {"hvala", "hala", "hola", "hula", "HV-a", "HV"}},
             {"dobr", {"dobar", "dob", "dobra", "dobre", "dobri", "dobro"}},
             {"sto", {"što", "to", "isto", "usto", "sito", "stao"}},
             {"cesto", {"često", "cestom", "gesto", "vesto", "cisto", "cesta"}},
             {"djecak", {"dječak", "djeca", "dječaka", "dječaku", "dječake", "djeda"}},
             {"zagreb", {"Zagreb", "zagreba", "zagrebe", "zagrebi", "zagrebu", "Magreb"}},
             {"KUCA", {"KUĆA", "KUKA", "KUC A", "SKUCA", "UKUCA", "KUKCA"}},
             {"lipo", {"lio", "lipom", "lipov", "pipo", "sipo", "lupo"}},
             {"mozda", {"možda", "moda", "mozga", "mada", "mode", "modi"}},
             {"ucitelj", {"učitelj", "učitelja", "učitelju", "učitelje", "učitelji"}},
             {"sutra", {"sura", "futra", "jutra", "putra", "satra", "sutre"}},
             {"prijatlej", {"prijatelj", "prijale", "prijate", "prijatne", "prijatnoj", "prijatelja"}},
             {"čovijek", {"čovjek", "čovjeka", "čovjeku"}},
             {"Kuca", {"Kuća", "Kuka", "Kuc a", "Skuca", "Ukuca", "Kukca"}},
             {"nemogu", {"ne mogu", "nemoguć", "nogu", "nekog", "nekoga", "nekomu"}},
             {"neznam", {"ne znam", "neznan", "Nenad", "nezvan", "neznana", "neznanu"}},
             {"pogresan", {"pogrešan", "potresan", "progresa", "potresa", "potresam", "potresaš"}},
             {"vecer", {"večer", "Venera", "Venere", "Veneri", "Veneru", "Venero"}},
             {"ljepo", {"lijepo", "ljeto", "ljepšo", "lijep", "lijepa", "lijepu"}},
             {"cijeli", {"cijelje", "cijel i", "cijel", "cijelih", "cijelim", "cijelio"}},
             {"srecom", {"srećom", "srkom", "srpom", "sramom", "srazom", "srcem"}},
             {"gdije", {"gdje", "bdije", "grije", "grijeh"}},
         }},
    };
    // Counts the languages whose rows were really compared, not those whose dictionary was merely
    // found.
    int tried = 0;
    for (const TableLang& l : langs) {
        // The dictionary is loaded anew for each language and released at the end of the round, so
        // no two of them are held at once by this loop.
        auto d = installed::load(l.tag);
        // No dictionary for the tag is no failure, since the tests also have to run on machines
        // without these packages.
        if (!d) continue;
        // Other words in the dictionary change the suggestions with no change in the generator, so
        // this must be settled before any row is compared. The count is the whole test: a
        // dictionary with different words but the same number of stems is still held to the table.
        if (Testing::stem_count(*d) != l.stems) {
            // Without this line a language left out would look just like one that passed. It gives
            // the present count beside the recorded one.
            std::cout << l.tag << ": " << Testing::stem_count(*d) << " stems, the table was made with " << l.stems
                      << "\n";
            // Leaves before tried is raised, so if no language fits its table, the test reports
            // itself as skipped.
            continue;
        }
        ++tried;
        // The limit of 6 belongs to the recorded data: many rows have exactly six suggestions, and
        // another limit would cut or lengthen them. Shorter rows, such as the single "qualcosa"
        // for "qualcoas", mean that no more were found. The lambda refers to l and d, which
        // outlive the call.
        check_cases(l.tag, l.cases, [&](std::string_view w) { return l.suggest(*d, w, 6); });
    }
    // A loop that compared nothing would otherwise count as a pass.
    if (tried == 0) GTEST_SKIP() << "none of the dictionaries the table was made with is installed";
}

// The same comparison for Turkish, with the dictionary class of that language and its own entry
// point. Having one dictionary, the test can skip as a whole where the loop above moves on to the
// next language.
TEST(SuggestTable, TurkishGivesTheRecordedSuggestions) {
    // The missing file is dealt with first. Once it is there, failing to load it is an error,
    // which the assertion below reports instead of skipping.
    QW_NEED_TOOL(std::filesystem::exists(installed::base_path("tr_TR") + ".dic"), "hunspell tr_TR");
    const auto turkish = installed::turkish();
    ASSERT_TRUE(turkish);
    // d refers to what turkish holds, so turkish has to stay in scope for as long as the suggester
    // is used.
    const tr::TrDict& d = *turkish;
    // Plays the part of the stem counts above, but counts the words of the Turkish dictionary, so
    // it cannot be set against a stem count from the general Hunspell reader.
    constexpr std::size_t kWords = 371169;
    // GTEST_SKIP returns from the test at once, so with another word count none of the rows below
    // is compared.
    if (d.word_count() != kWords) GTEST_SKIP() << d.word_count() << " words, the table was made with " << kWords;
    // Turkish pairs i with İ and ı with I, and the rows keep that apart: "istanbul" leads to
    // "İstanbul", but "Istanbul", which begins with the dotless capital, gives nothing. Likewise
    // "kitaplr" has three suggestions and "KITAPLR" has none. Several rows are words typed without
    // their Turkish letters, as "gunaydin" for "günaydın", where more than one letter has to be
    // restored.
    const std::vector<Expected> cases = {
        {"kitaplr", {"kitapla", "kitaplı", "kitaplar"}},
        {"gunaydin", {"günaydın"}},
        {"tesekkurler", {"teşekkürler"}},
        {"nasilsin", {"asilsin", "nailsin"}},
        {"guzel", {"güzel", "gazel"}},
        {"istanbul", {"İstanbul"}},
        {"cocuk", {"çocuk", "bocuk", "gocuk"}},
        {"ktaplar", {"kaplar", "etaplar", "itaplar", "kitaplar"}},
        {"merhba", {"merhaba"}},
        {"evlerimzden", {"evlerimden", "evlerimizden"}},
        {"KITAPLR", {}},
        {"okull", {"okul", "okula", "okulu", "okulla", "okullu"}},
        {"sehir", {"şehir", "nehir", "tehir", "zehir", "sihir", "sedir"}},
        {"Istanbul", {}},
        {"degil", {"değil", "debil", "delil", "denil", "deril", "deşil"}},
        {"herkez", {"herkes", "herke", "merkez", "herkiz", "herken"}},
        {"yalniz", {"yalnız"}},
        {"birsey", {"birey", "birse", "birsek", "birsem", "birsen"}},
        {"hersey", {"herse", "hersek", "hersel"}},
        {"yanlız", {"yalnız", "yalız", "yanız", "yanlı", "yansız", "yanlık"}},
        {"kirpik", {"kırpık", "kirpi", "kirdik", "kirlik", "kirpim"}},
        {"ogrenci", {"öğrenci"}},
        {"ogretmen", {"öğretmen"}},
        {"cok", {"çok", "çök", "ok", "bok", "dok", "fok"}},
        {"buyuk", {"büyük", "suyuk", "buçuk", "buluk", "buruk", "buyum"}},
    };
    // The same limit of 6 as for the other languages. "sehir" reaches it, so its row would change
    // with the limit, while "merhba" with one suggestion stays below it.
    check_cases("tr_TR", cases, [&](std::string_view w) { return tr::suggest::suggest_with(d, w, 6); });
}

}  // namespace
}  // namespace quirewell::proof
