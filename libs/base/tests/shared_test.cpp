#include "base/shared.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/record_slabs.hpp"

using quirewell::base::Shared;

namespace {

struct Counted {
    static inline int live = 0;
    int value = 0;
    Counted() { ++live; }
    explicit Counted(int v) : value(v) { ++live; }
    Counted(const Counted& o) : value(o.value) { ++live; }
    ~Counted() { --live; }
    bool operator==(const Counted& o) const { return value == o.value; }
};

TEST(Shared, CopyingSharesAndMakeMutCopiesOnlyWhenShared) {
    Shared<std::string> a(std::string("hello"));
    Shared<std::string> b = a;
    EXPECT_TRUE(Shared<std::string>::ptr_eq(a, b));
    EXPECT_EQ(a.use_count(), 2u);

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
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a, a);
}

TEST(Shared, ReleasesTheValueWithTheLastHolder) {
    ASSERT_EQ(Counted::live, 0);
    {
        auto a = Shared<Counted>::make(5);
        std::vector<Shared<Counted>> copies(10, a);
        EXPECT_EQ(Counted::live, 1);
        copies[3].make_mut().value = 6;
        EXPECT_EQ(Counted::live, 2);
        Shared<Counted> moved = std::move(copies[0]);
        EXPECT_EQ(moved->value, 5);
        copies.clear();
        EXPECT_EQ(Counted::live, 1);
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
        a = none;  // and one holder of it back to nothing
        EXPECT_FALSE(a.has_value());
        EXPECT_EQ(copy.use_count(), 1u);
        copy = Shared<Counted>::none();
        EXPECT_EQ(Counted::live, 0);
        std::vector<Shared<Counted>> many(4, Shared<Counted>::none());
        many[1] = Shared<Counted>::make(7);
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

// Holders counted ahead: the count covers them before they are made, so dropping some of them
// (here, from other threads) never drops the value while the rest still hold it; what is taken
// back leaves the count exact, and the value goes with the last holder.
TEST(Shared, HoldersCountedAheadKeepTheValueAndTheCountComesOutExact) {
    // Relative to what the threads of the test above left (they count values without a lock).
    const int before = Counted::live;
    {
        auto root = Shared<Counted>::make(7);
        root.prepay(10);
        EXPECT_EQ(root.use_count(), 11u);
        std::vector<Shared<Counted>> made;
        for (int i = 0; i < 6; ++i) made.push_back(root.prepaid_copy());
        EXPECT_TRUE(Shared<Counted>::ptr_eq(made[5], root));
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back(
                [held = std::move(made[t])]() mutable { const Shared<Counted> gone = std::move(held); });
        for (auto& t : threads) t.join();
        EXPECT_EQ(Counted::live, before + 1);
        root.refund(4);
        EXPECT_EQ(root.use_count(), 4u) << "the root and the three copies left";
        // Writing through a copy copies while another holds the value, and then no more.
        made[3].make_mut().value = 8;
        EXPECT_EQ(root->value, 7);
        EXPECT_EQ(root.use_count(), 3u);
        made.clear();
        EXPECT_EQ(root.use_count(), 1u);
        root.make_mut().value = 9;
        EXPECT_EQ(Counted::live, before + 1) << "a lone holder writes in place";
        // Holders counted ahead and never made, all taken back.
        root.prepay(3);
        root.refund(3);
        EXPECT_EQ(root.use_count(), 1u);
    }
    EXPECT_EQ(Counted::live, before);
}

// Values of many types, each type's first value made on several threads at once, in boxes of
// their own and in slabs' rooms: every box is destroyed by the destructor of its own type and of
// its own kind of room (a slab's room given back to its slab, which is freed with its last).
template <int N>
struct Kind {
    static inline std::atomic<int> live = 0;
    static inline std::atomic<int> gone = 0;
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

template <int... N>
void make_each(std::integer_sequence<int, N...>, quirewell::base::RecordSlabs* slabs, int t,
               std::vector<std::shared_ptr<void>>& out) {
    (out.push_back(
         std::make_shared<Shared<Kind<N>>>(slabs ? Shared<Kind<N>>::make_in(*slabs, t) : Shared<Kind<N>>::make(t))),
     ...);
}

template <int... N>
bool each_gone(std::integer_sequence<int, N...>, int made) {
    return ((Kind<N>::live == 0 && Kind<N>::gone == made) && ...);
}

TEST(Shared, EveryKindOfValueIsDestroyedAsItsOwn) {
    using Kinds = std::make_integer_sequence<int, 24>;
    constexpr int kThreads = 6;
    const std::size_t slabs_before = quirewell::base::RecordSlabs::bytes_held();
    std::atomic<int> ready = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &ready] {
            // Slabs of the largest record among the types, as a reader's are of one.
            quirewell::base::RecordSlabs slabs(Shared<Kind<23>>::slab_record_size());
            std::vector<std::shared_ptr<void>> held;
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            make_each(Kinds{}, t % 2 ? &slabs : nullptr, t, held);
            make_each(Kinds{}, t % 2 ? nullptr : &slabs, t, held);
        });
    for (auto& t : threads) t.join();
    EXPECT_TRUE(each_gone(Kinds{}, 2 * kThreads));
    EXPECT_EQ(quirewell::base::RecordSlabs::bytes_held(), slabs_before);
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

Shared<OnlyDeclared> make_only_declared(int value) { return Shared<OnlyDeclared>::make(value); }
int value_of(const Shared<OnlyDeclared>& s) { return s->value; }
int only_declared_live() { return OnlyDeclared::live; }

}  // namespace quirewell::base::testing
