/*
 * Exercises a reference-counted, copy-on-write holder: copies share one value, `make_mut` gives a
 * holder that shares its value a copy of its own, and the value goes with its last holder. The
 * value types keep static tallies of live objects, which the tests compare at fixed points to
 * catch values leaked or destroyed too early. The tallies span the whole process, so a value left
 * alive by one test upsets those that start by asserting zero. The functions at the end make and
 * read a type that another test file sees only as a declaration.
 */
#include "base/shared.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using quirewell::base::Shared;

namespace {

struct Counted {
    static inline int live = 0;
    int value = 0;
    Counted() { ++live; }
    explicit Counted(int v) : value(v) { ++live; }
    // Declaring a copy constructor suppresses the implicit move, so even an rvalue goes through a
    // constructor that counts and the tally stays balanced.
    Counted(const Counted& o) : value(o.value) { ++live; }
    ~Counted() { --live; }
    bool operator==(const Counted& o) const { return value == o.value; }
};

TEST(Shared, CopyingSharesAndMakeMutCopiesOnlyWhenShared) {
    Shared<std::string> a(std::string("hello"));
    Shared<std::string> b = a;
    EXPECT_TRUE(Shared<std::string>::ptr_eq(a, b));
    EXPECT_EQ(a.use_count(), 2u);

    // `b` is one of two holders here, so it gets its own string before the append; `a` keeps
    // "hello" and its count falls from 2 to 1.
    b.make_mut() += " world";
    EXPECT_EQ(*a, "hello");
    EXPECT_EQ(*b, "hello world");
    EXPECT_FALSE(Shared<std::string>::ptr_eq(a, b));
    EXPECT_EQ(a.use_count(), 1u);

    // A unique holder writes in place.
    const std::string* before = &*b;
    b.make_mut() += "!";
    EXPECT_EQ(&*b, before);
}

TEST(Shared, EqualityComparesContents) {
    Shared<std::string> a(std::string("x"));
    Shared<std::string> b(std::string("x"));
    Shared<std::string> c(std::string("y"));
    // The two strings were made separately, so this equality cannot come from both holders
    // pointing at one value.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a, a);
}

TEST(Shared, ReleasesTheValueWithTheLastHolder) {
    ASSERT_EQ(Counted::live, 0);
    {
        auto a = Shared<Counted>::make(5);
        // Eleven holders, `a` and the ten in the vector, yet only one value is alive.
        std::vector<Shared<Counted>> copies(10, a);
        EXPECT_EQ(Counted::live, 1);
        // One of the eleven splits off with its own value, which has no other holder and so goes
        // when the vector is cleared.
        copies[3].make_mut().value = 6;
        EXPECT_EQ(Counted::live, 2);
        Shared<Counted> moved = std::move(copies[0]);
        EXPECT_EQ(moved->value, 5);
        copies.clear();
        EXPECT_EQ(Counted::live, 1);
        // Source and target already hold the same value in both assignments, so letting go of the
        // old one must not destroy what is being taken.
        a = moved;
        a = std::move(moved);
        EXPECT_EQ(a->value, 5);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(Shared, AHolderOfNothingIsCopiedAndAssignedWithoutAValue) {
    ASSERT_EQ(Counted::live, 0);
    {
        auto none = Shared<Counted>::none();
        EXPECT_FALSE(none.has_value());
        EXPECT_EQ(Counted::live, 0);  // no value made for it
        Shared<Counted> copy = none;
        EXPECT_FALSE(copy.has_value());
        EXPECT_EQ(copy.use_count(), 0u);
        auto a = Shared<Counted>::make(3);
        EXPECT_TRUE(a.has_value());
        copy = a;  // given a value
        EXPECT_TRUE(copy.has_value());
        EXPECT_EQ(copy->value, 3);
        EXPECT_EQ(a.use_count(), 2u);
        // The 3 survives this because `copy` still holds it; replacing `copy` below drops the last
        // holder and destroys it.
        a = none;  // and one holder of it back to nothing
        EXPECT_FALSE(a.has_value());
        EXPECT_EQ(copy.use_count(), 1u);
        copy = Shared<Counted>::none();
        EXPECT_EQ(Counted::live, 0);
        std::vector<Shared<Counted>> many(4, Shared<Counted>::none());
        many[1] = Shared<Counted>::make(7);
        // Erasing the first element shifts the rest down by assignment, so the 7 moves from index
        // 1 onto an empty holder at index 0 and must be neither lost nor duplicated.
        many.erase(many.begin());
        EXPECT_TRUE(many[0].has_value());
        EXPECT_EQ(Counted::live, 1);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(Shared, CountsAtomicallyAcrossThreads) {
    auto root = Shared<Counted>::make(1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The capture is by value, so each thread owns a holder of its own. Those are gone once
        // the threads are joined, which is why the count is back to 1 afterwards.
        threads.emplace_back([root] {
            for (int i = 0; i < 10000; ++i) {
                Shared<Counted> copy = root;
                Shared<Counted> mine = copy;
                mine.make_mut().value = i;  // always copies: the root is shared
                ASSERT_EQ(copy->value, 1);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(root.use_count(), 1u);
    EXPECT_EQ(root->value, 1);
}

// Values of many types, each type's first value made on several threads at once: every box is
// destroyed by the destructor of its own type.
template <int N>
struct Kind {
    static inline std::atomic<int> live = 0;
    // `live` at zero shows only that makes and destructions balance; `gone` also shows how many
    // times this very type's destructor ran.
    static inline std::atomic<int> gone = 0;
    // The length depends on N, so each kind has a different size.
    std::array<int, N + 1> tag{};
    explicit Kind(int v) {
        tag.fill(v);
        ++live;
    }
    Kind(const Kind& o) : tag(o.tag) { ++live; }
    ~Kind() {
        --live;
        ++gone;
    }
    bool operator==(const Kind& o) const { return tag == o.tag; }
};

// A `shared_ptr<void>` remembers how to delete what it was made with, so holders of unrelated
// types can sit in one vector and each is still destroyed properly.
template <int... N>
void make_each(std::integer_sequence<int, N...>, int t, std::vector<std::shared_ptr<void>>& out) {
    (out.push_back(std::make_shared<Shared<Kind<N>>>(Shared<Kind<N>>::make(t))), ...);
}

template <int... N>
bool each_gone(std::integer_sequence<int, N...>, int made) {
    // The count must match exactly, so making a value may not leave behind a temporary whose
    // destruction would add to `gone`.
    return ((Kind<N>::live == 0 && Kind<N>::gone == made) && ...);
}

TEST(Shared, EveryKindOfValueIsDestroyedAsItsOwn) {
    using Kinds = std::make_integer_sequence<int, 24>;
    constexpr int kThreads = 6;
    std::atomic<int> ready = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &ready] {
            std::vector<std::shared_ptr<void>> held;
            // A starting gate: each thread reports in and then waits for all six, so that their
            // first makes of each type overlap. Without it an early thread could finish before the
            // next one starts.
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            make_each(Kinds{}, t, held);
            make_each(Kinds{}, t, held);
        });
    for (auto& t : threads) t.join();
    // Two rounds on six threads make 12 values of each kind.
    EXPECT_TRUE(each_gone(Kinds{}, 2 * kThreads));
}

}  // namespace

namespace quirewell::base::testing {

// Defined here, declared only in shared_incomplete_test.cpp.
struct OnlyDeclared {
    static inline int live = 0;
    int value = 0;
    explicit OnlyDeclared(int v) : value(v) { ++live; }
    OnlyDeclared(const OnlyDeclared& o) : value(o.value) { ++live; }
    ~OnlyDeclared() { --live; }
    bool operator==(const OnlyDeclared&) const = default;
};

// Making the value and reading its member both need the full definition, so they are done here on
// behalf of the file that has only the declaration.
Shared<OnlyDeclared> make_only_declared(int value) { return Shared<OnlyDeclared>::make(value); }
int value_of(const Shared<OnlyDeclared>& s) { return s->value; }
int only_declared_live() { return OnlyDeclared::live; }

}  // namespace quirewell::base::testing
