#include "proof/proof.hpp"

#include <gtest/gtest.h>

namespace quirewell::proof {
namespace {

TEST(ProofLang, FromTagByPrimarySubtag) {
    struct Case {
        std::optional<std::string_view> tag;
        ProofLang want;
    } cases[] = {{"en-US", ProofLang::english},
                 {"EN", ProofLang::english},
                 {"pl-PL", ProofLang::polish},
                 {"bg", ProofLang::bulgarian},
                 {"pt-BR", ProofLang::portuguese},
                 {"it", ProofLang::italian},
                 {"hr-HR", ProofLang::croatian},
                 {"tr_TR", ProofLang::turkish},
                 {"ru", ProofLang::russian},
                 {"ja-JP", ProofLang::none},
                 {"", ProofLang::none},
                 {std::nullopt, ProofLang::none}};
    for (const Case& c : cases) EXPECT_EQ(lang_from_tag(c.tag), c.want) << (c.tag ? *c.tag : "(none)");
}

}  // namespace
}  // namespace quirewell::proof
