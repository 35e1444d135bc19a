/*
 * Checks the fixed tables behind the equation gallery and the listing that is made from them. The
 * tests read GALLERIES, SYMBOL_SETS and BUILTIN_EQUATIONS by position and compare totals, so an
 * entry that is added, removed or moved needs the numbers here changed with it. Lookup by id must
 * lead back into the same tables. One built-in equation is also parsed, to check the tree its
 * linear text gives.
 */
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "doc/eq/math.hpp"
#include "doc/eq/math_linear.hpp"
#include "engine/cmd/equation/handlers.hpp"
#include "engine/math_gallery.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine::cmd::equation;
using namespace quirewell::engine::math_gallery;
using nlohmann::json;

namespace {

TEST(EquationGallery, TablesHoldTheirCounts) {
    const auto& g = GALLERIES;
    ASSERT_EQ(g.size(), 11u);
    std::size_t sections = 0, templates = 0;
    for (const auto& gal : g) {
        sections += gal.sections.size();
        for (const auto& s : gal.sections) templates += s.templates.size();
    }
    EXPECT_EQ(sections, 38u);
    EXPECT_EQ(templates, 222u);
    const std::size_t counts[] = {72, 54, 44, 117, 61, 42, 104, 25};
    ASSERT_EQ(SYMBOL_SETS.size(), 8u);
    // The counts are characters, not bytes, since many symbols take several bytes in UTF-8.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(base::utf8::count_chars(SYMBOL_SETS[i].chars), counts[i]);
    ASSERT_EQ(BUILTIN_EQUATIONS.size(), 14u);
    auto count_fa = [](std::string_view s) {
        std::size_t n = 0;
        // Counts U+2061, the invisible function application character. Searching on from p + 1
        // cannot find the same one twice.
        for (std::size_t p = s.find("\u2061"); p != std::string_view::npos; p = s.find("\u2061", p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count_fa(BUILTIN_EQUATIONS[6].linear), 1u);   // derivative: lim
    EXPECT_EQ(count_fa(BUILTIN_EQUATIONS[11].linear), 4u);  // trig2: four cosines
    EXPECT_EQ(count_fa(BUILTIN_EQUATIONS[0].linear), 0u);
}

// Each section holds the very templates their ids find, no id twice, the sections in gallery order.
TEST(EquationGallery, SectionsHoldTheTemplatesTheirIdsFind) {
    std::set<std::string_view> ids;
    for (const Gallery& g : GALLERIES)
        for (const Section& s : g.sections)
            for (const Template& t : s.templates) {
                // Addresses are compared, so template_ must return the table's own entry and not
                // an equal copy. The loops take references for the same reason.
                EXPECT_EQ(template_(t.id), &t) << t.id;
                // insert reports false in second for an id that is already there, in whichever
                // gallery it was met.
                EXPECT_TRUE(ids.insert(t.id).second) << t.id;
            }
    EXPECT_EQ(ids.size(), 222u);
    EXPECT_EQ(GALLERIES[3].sections[0].heading, "Integrals");
    EXPECT_EQ(GALLERIES[3].sections[0].templates[1].id, "int.limits");
    EXPECT_EQ(GALLERIES[4].sections.back().heading, "Common Large Operators");
    EXPECT_EQ(GALLERIES[4].sections.back().templates.front().id, "nary.binomial");
    EXPECT_EQ(GALLERIES[10].sections.back().templates.back().id, "mat.identityN");
}

// The function applied in the derivative is the limit as a whole, h → 0 below "lim": its
// argument is the difference quotient alone.
TEST(EquationGallery, DerivativeAppliesTheLimitToTheQuotient) {
    const engine::math_gallery::Template& derivative = BUILTIN_EQUATIONS[6];
    ASSERT_EQ(derivative.id, "derivative");
    EXPECT_NE(derivative.linear.find("\u252C(h\u21920)\u2061\u3016"), std::string_view::npos);
    const doc::math::Row nodes = doc::math_linear::parse(derivative.linear);
    ASSERT_FALSE(nodes.empty());
    // The applied function is the last node of the row. The pointers taken here and below point
    // into nodes, which must outlive them.
    const auto* f = std::get_if<doc::math::Func>(&nodes.back().v);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->name.size(), 1u);
    const auto* lim = std::get_if<doc::math::Lim>(&f->name[0].v);
    ASSERT_TRUE(lim) << "the function's name is the limit";
    EXPECT_FALSE(lim->upper);
    EXPECT_EQ(doc::math::to_linear(lim->lim), "h\u21920");
    EXPECT_EQ(doc::math::to_linear(lim->e), "lim");
}

TEST(EquationGallery, Listing) {
    // The handler is called directly, so the session does without registered commands.
    engine::Session s(doc::Document::from_text(""), engine::Registry{});
    auto listed = gallery(s, json::object());
    ASSERT_TRUE(listed);
    json l = *listed;
    std::vector<std::string> keys;
    for (auto it = l.begin(); it != l.end(); ++it) keys.push_back(it.key());
    // nlohmann's json keeps object keys sorted, hence the alphabetical order.
    EXPECT_EQ(keys, (std::vector<std::string>{"builtins", "structures", "symbols"}));
    EXPECT_EQ(l["structures"][4]["label"], "Large Operator");
    EXPECT_EQ(l["structures"][8]["label"], "Limit and Log");
    const json& integrals = l["structures"][3]["sections"][0]["templates"];
    // Two templates may share the same linear text, so the id is what tells them apart.
    EXPECT_EQ(integrals[1]["linear"], integrals[2]["linear"]);
    EXPECT_NE(integrals[1]["id"], integrals[2]["id"]);
    EXPECT_EQ(l["builtins"][13],
              json({{"id", "bayes"}, {"label", "Bayes' rule"}, {"linear", "P(A|B)=(P(B|A)P(A))/P(B)"}}));
    EXPECT_EQ(l["symbols"][0]["name"], "Basic Math");
    EXPECT_EQ(*gallery(s, json::object()), l);
}

}  // namespace
