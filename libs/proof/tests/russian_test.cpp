/*
 * Tests which Russian words are accepted beyond those a dictionary lists. A tiny word list without
 * affix rules stands behind most cases, so what passes there is due to the Russian code: prefixes,
 * particles, joined stems, and е written for ё. The later tests turn to the built-in supplement,
 * which generates the forms of extra words and keeps those of names apart. One case sends a
 * supplement word through the whole word check to show that the two are connected.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "proof/affix.hpp"
#include "proof/chars.hpp"
#include "proof/languages.hpp"

namespace quirewell::proof {
namespace {

// Built at the first call and then shared by the tests, which get it as const. The affix text sets
// the encoding and has no rules, so the dictionary itself knows the listed forms and no others.
const AffixDict& russian_words() {
    static const AffixDict d = *AffixDict::from_hunspell(
        "SET UTF-8\n",
        "кто\nскажи\nда\nкакой\nрусский\nнемецкий\nновому\nчто\nсевер\nзападный\nзвуковой\nбольшой\nделать\n"
        "писать\nпровод\nвод\nнефть\nещё\nдом\n",
        {"test"});
    return d;
}

// The accepted words are built from list entries: "северо-западный" from "север" and "западный",
// "по-русски" from "русский", "подписать" from "писать". Words in capitals such as "ВУЗ" pass
// without being listed, and quotes around a word do no harm.
TEST(RussianAcceptance, WordFormation) {
    const AffixDict& d = russian_words();
    for (std::string_view w : {"кто-нибудь",
                               "скажи-ка",
                               "да-с",
                               "какой-то-либо",
                               "по-русски",
                               "по-немецки",
                               "по-новому",
                               "кое-что",
                               "кой-какой",
                               "северо-западный",
                               "ультразвуковой",
                               "небольшой",
                               "переделать",
                               "подписать",
                               "водопровод",
                               "нефтепровод",
                               "еще",
                               "ВУЗы",
                               "СМИшный",
                               "ВУЗ",
                               "МосГорТранс",
                               "iPhone-совместимый",
                               "½дома",
                               "Дом",
                               "«дом»"})
        EXPECT_TRUE(ru::is_correct_with(d, w)) << w;
    // These come close to accepted patterns. "не" may join "большой" but not "делать", and
    // "северо" may stand before a hyphen but not after "дом". "домик" shows that a listed
    // beginning is not enough.
    for (std::string_view w : {"неделать", "дом-северо", "а--б", "кто-то-ещё-да-нет", "домик", "ДОМИКОВЫЙ"})
        EXPECT_FALSE(ru::is_correct_with(d, w)) << w;
    // Without a dictionary every word passes.
    EXPECT_TRUE(ru::is_correct_with(AffixDict{}, "домик"));
}

TEST(RussianAcceptance, YoVariants) {
    // Both directions are held: ё in the text finds a word listed with е, and below е in the text
    // finds one listed with ё.
    const AffixDict ye = *AffixDict::from_hunspell("", "еще\n", {});
    EXPECT_TRUE(ru::known(ye, "ещё"));
    EXPECT_TRUE(ru::known(russian_words(), "еще"));
    // Five е letters get no ё variants.
    const AffixDict five = *AffixDict::from_hunspell("", "ёеееее\n", {});
    EXPECT_FALSE(ru::known(five, "ееееее"));
}

}  // namespace
}  // namespace quirewell::proof

namespace quirewell::proof {
namespace {

// Ordinary words pass in any of the cases shown, but a name needs its capital: "Яндекса" is found
// and "яндекса" is not. The supplement does not take е for ё by itself, so "монтажером" fails
// where "монтажёром" passes.
TEST(RussianSupplement, GeneratedForms) {
    for (std::string_view w : {"маркетплейсами", "кешбэку", "интеграцией", "соцсетью", "юрлиц", "бонусными", "аналитик",
                               "колеруемого", "колерованная", "колерующийся", "колеровавшихся", "колерован",
                               "колерованы", "Яндекса", "МАРКЕТПЛЕЙС", "монтажёром", "мониторинг", "учетках"})
        EXPECT_TRUE(ru::extra::contains(w)) << w;
    for (std::string_view w : {"яндекса", "монтажером", "маркетплейсый"}) EXPECT_FALSE(ru::extra::contains(w)) << w;
    // The ending depends on the last letter of the stem, within the same class "m": ж takes "ей"
    // in the plural genitive, ц takes "ов", and both take "ем" in the instrumental.
    const auto m = ru::extra::forms("монтаж", "m");
    EXPECT_NE(std::find(m.begin(), m.end(), "монтажем"), m.end());
    EXPECT_NE(std::find(m.begin(), m.end(), "монтажей"), m.end());
    const auto c = ru::extra::forms("месяц", "m");
    EXPECT_NE(std::find(c.begin(), c.end(), "месяцем"), c.end());
    EXPECT_NE(std::find(c.begin(), c.end(), "месяцов"), c.end());
    // An unknown class gives the word alone, and so does a class whose endings do not fit the
    // word.
    EXPECT_EQ(ru::extra::forms("слово", "x"), std::vector<std::string>{"слово"});
    EXPECT_EQ(ru::extra::forms("слово", "f"), std::vector<std::string>{"слово"});
    // Through the word check, with any dictionary loaded.
    EXPECT_TRUE(ru::is_correct_with(russian_words(), "маркетплейсами"));
}

// The supplement is built once into two sets of lower-cased forms: the names' forms apart from
// the common ones.
TEST(RussianSupplement, BuiltOnceIntoCommonAndNameForms) {
    // The addresses are compared, so a second call must give the same object and not an equal
    // copy.
    const ru::extra::Extra& e = ru::extra::extra();
    EXPECT_EQ(&ru::extra::extra(), &e);
    EXPECT_TRUE(e.name_forms.contains("яндекса"));
    EXPECT_FALSE(e.common_forms.contains("яндекса"));
    EXPECT_TRUE(e.common_forms.contains("маркетплейсами"));
    EXPECT_FALSE(e.name_forms.contains("маркетплейсами"));
    // About 3,000 common forms and 70 forms of names.
    EXPECT_GT(e.common_forms.size(), 2500u);
    // The ranges leave room for some words to be added or taken out; a change in how forms are
    // generated can move the counts past them.
    EXPECT_LT(e.common_forms.size(), 3500u);
    EXPECT_GT(e.name_forms.size(), 40u);
    EXPECT_LT(e.name_forms.size(), 100u);
    // A form stored with a capital would be missed by lookups in small letters like those above.
    for (const auto* set : {&e.common_forms, &e.name_forms})
        for (const std::string& f : *set) EXPECT_EQ(chars::lower(f), f);
}

}  // namespace
}  // namespace quirewell::proof
