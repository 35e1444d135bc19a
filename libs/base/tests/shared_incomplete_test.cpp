// Holders of a Shared whose value type is only declared here: copying, moving, assigning and
// dropping them must work and must run the value's own destructor (defined in shared_test.cpp).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/shared.hpp"

namespace quirewell::base::testing {

struct OnlyDeclared;
Shared<OnlyDeclared> make_only_declared(int value);
int value_of(const Shared<OnlyDeclared>& s);
int only_declared_live();

namespace {

struct Holder {
    Shared<OnlyDeclared> part;  // the record's header needs no more than the declaration
};

TEST(SharedIncomplete, HoldersCopyMoveAndReleaseWithoutTheDefinition) {
    const int before = only_declared_live();
    {
        Holder a{make_only_declared(7)};
        std::vector<Holder> copies(5, a);
        EXPECT_EQ(a.part.use_count(), 6u);
        EXPECT_EQ(only_declared_live(), before + 1);
        Holder moved = std::move(copies[0]);
        copies[1] = Holder{make_only_declared(8)};
        EXPECT_EQ(only_declared_live(), before + 2);
        copies.clear();
        EXPECT_EQ(only_declared_live(), before + 1);  // the 8 went with its last holder
        EXPECT_EQ(value_of(moved.part), 7);
        EXPECT_TRUE(Shared<OnlyDeclared>::ptr_eq(a.part, moved.part));
    }
    EXPECT_EQ(only_declared_live(), before);
}

}  // namespace
}  // namespace quirewell::base::testing
