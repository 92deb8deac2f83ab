#include <gtest/gtest.h>

#include "engine/Platform/ArrayClass.h"

namespace {

// Counts live instances so that deletions by the array are visible.
struct Tracked {
    static int alive;
    int id;
    explicit Tracked(int i) : id(i) { ++alive; }
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

class ArrayClassTest : public ::testing::Test {
protected:
    void SetUp() override { Tracked::alive = 0; }
};

TEST_F(ArrayClassTest, AddAppendsAndGrowsByStep) {
    cARRAY_CLASS<Tracked> a(2);
    EXPECT_EQ(a.Length(), 0);
    const int expectedLength[] = {2, 2, 4, 4, 6};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a.Add(new Tracked(i)), i);
        EXPECT_EQ(a.Count(), i + 1);
        EXPECT_EQ(a.Length(), expectedLength[i]);
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Get(i)->id, i);
    EXPECT_EQ(a.Get(5), nullptr);  // grown slot is empty
}

TEST_F(ArrayClassTest, AddReusesFirstEmptySlotBelowCount) {
    cARRAY_CLASS_NO_DELETE<Tracked> a(4);
    Tracked t0(0), t1(1), t2(2), t3(3);
    a.Add(&t0);
    a.Add(&t1);
    a.Add(&t2);
    a.Set(0, nullptr);
    a.Set(1, nullptr);
    EXPECT_EQ(a.Add(&t3), 0);
    EXPECT_EQ(a.Add(&t3), 1);
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(a.Add(&t3), 3);  // no hole left: at the used count
}

TEST_F(ArrayClassTest, ZeroGrowStepStillGrows) {
    cARRAY_CLASS<Tracked> a(0);
    EXPECT_EQ(a.Add(new Tracked(0)), 0);
    EXPECT_EQ(a.Add(new Tracked(1)), 1);
    EXPECT_EQ(a.Length(), 2);
}

TEST_F(ArrayClassTest, OutOfRangeAccessIsRefused) {
    cARRAY_CLASS_NO_DELETE<Tracked> a(2);
    Tracked t(0);
    a.Add(&t);
    for (int i : {-1, 2, 100}) {
        EXPECT_EQ(a.Get(i), nullptr) << i;
        EXPECT_EQ(a[i], nullptr) << i;
        EXPECT_FALSE(a.Set(i, &t)) << i;
    }
    EXPECT_EQ(a[0], &t);
}

TEST_F(ArrayClassTest, SetLengthGrowsWithEmptySlotsAndIgnoresNegative) {
    cARRAY_CLASS<Tracked> a(1);
    a.Add(new Tracked(0));
    a.SetLength(5);
    EXPECT_EQ(a.Length(), 5);
    EXPECT_EQ(a.Count(), 1);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(a.Get(i), nullptr);
    EXPECT_TRUE(a.Set(3, new Tracked(3)));
    EXPECT_EQ(a.Count(), 4);
    a.SetLength(-1);
    EXPECT_EQ(a.Length(), 5);
    EXPECT_EQ(Tracked::alive, 2);
}

TEST_F(ArrayClassTest, OwningArrayDeletesElementsOnShrink) {
    cARRAY_CLASS<Tracked> a(4);
    for (int i = 0; i < 4; ++i) a.Add(new Tracked(i));
    a.SetLength(2);  // the two that no longer fit are deleted, not lost
    EXPECT_EQ(Tracked::alive, 2);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Get(1)->id, 1);
    a.SetLength(0);
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(a.Length(), 0);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Add(new Tracked(9)), 0);  // usable again after emptying
}

TEST_F(ArrayClassTest, OwningArrayDeletesElementsWhenDestroyed) {
    {
        cARRAY_CLASS<Tracked> a(3);
        for (int i = 0; i < 3; ++i) a.Add(new Tracked(i));
        delete a.Get(1);  // a slot cleared by its user is skipped
        a.Set(1, nullptr);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(ArrayClassTest, NonOwningArrayOnlyForgetsElements) {
    Tracked t0(0), t1(1);
    {
        cARRAY_CLASS_NO_DELETE<Tracked> a(2);
        a.Add(&t0);
        a.Add(&t1);
        a.SetLength(1);
        a.SetLength(0);
        EXPECT_EQ(a.Count(), 0);
        a.Add(&t0);
    }
    EXPECT_EQ(Tracked::alive, 2);
}

}  // namespace
