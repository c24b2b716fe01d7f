/*
 * Checks a collection that owns __PKBase pointers: its array growth in steps of ten, insertion and
 * removal, which operations destroy elements and which hand them back, walks driven by
 * PKIteratorHandler overrides, sorting, and elements made only on first need. Counted elements
 * bump a shared counter when destroyed, so each test can tell destruction from detachment by that
 * count. Handlers override Iterate, IterateIndex, IsMatch or Compare, and the collection calls
 * them for each non-null slot. The Deferred subclass supplies its elements through _MakeElements,
 * which the collection calls once, before the first operation that touches the elements.
 */
#include "tonaroframework/foundation/pkcollection.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// An element that carries a number and counts its destructions.
class Counted : public __PKBase {
 public:
  // A null counter leaves destruction uncounted, as for an element on the stack that no collection
  // owns.
  Counted(int number, int* destroyed) : value(number), _destroyed(destroyed) {}
  // The counter tells ClearItemAt, which destroys, from DetachItemAt, which leaves the element
  // alive.
  ~Counted() override {
    if (_destroyed != nullptr) ++*_destroyed;
  }
  int value;

 private:
  int* _destroyed;
};

// The static_cast assumes every element is a Counted, so callers must not pass a null slot.
int ValueOf(__PKBase* object) { return static_cast<Counted*>(object)->value; }

// A collection of counted elements with the given values.
class CollectionTest : public ::testing::Test {
 protected:
  // The collection takes ownership of each element, and every element reports to the fixture's
  // counter.
  void Fill(std::vector<int> values) {
    for (int v : values) collection.Add(new Counted(v, &destroyed));
  }
  // A null slot reads as -1, so an element list of 1, null, 2, 3 gives {1, -1, 2, 3}.
  std::vector<int> Values() const {
    std::vector<int> values;
    for (int i = 0; i < collection.GetCount(); ++i) {
      __PKBase* e = collection.GetItemAt(i);
      values.push_back(e ? ValueOf(e) : -1);
    }
    return values;
  }
  int destroyed = 0;
  __PKCollection collection;
};

// A handler whose visits run a caller-supplied function.
class VisitHandler : public PKIteratorHandler {
 public:
  // Iterate passes -1 as the index, so the supplied function can tell a plain walk from an indexed
  // one; its result decides whether the walk goes on.
  explicit VisitHandler(std::function<bool(__PKBase*, int)> visit) : _visit(std::move(visit)) {}
  bool Iterate(__PKBase* object) override {
    visited.push_back(ValueOf(object));
    return _visit(object, -1);
  }
  bool IterateIndex(__PKBase* object, int index) override {
    visited.push_back(ValueOf(object));
    indexes.push_back(index);
    return _visit(object, index);
  }
  std::vector<int> visited;
  std::vector<int> indexes;

 private:
  std::function<bool(__PKBase*, int)> _visit;
};

class ValueMatch : public PKIteratorHandler {
 public:
  explicit ValueMatch(int wanted) : _wanted(wanted) {}
  // FindFirst calls this for each non-null element in turn.
  bool IsMatch(__PKBase* object) override { return ValueOf(object) == _wanted; }

 private:
  int _wanted;
};

class ByValue : public PKIteratorHandler {
 public:
  // Integer division groups the values: with divisor 10, 20 and 21 compare as 2 - 2 = 0, that is,
  // equal.
  int Compare(__PKBase* first, __PKBase* second) override {
    ++comparisons;
    return ValueOf(first) / divisor - ValueOf(second) / divisor;
  }
  int divisor = 1;
  int comparisons = 0;
};

TEST_F(CollectionTest, AnswersItsNames) {
  EXPECT_STREQ(collection.ClassName(), "__PKCollection");
  EXPECT_STREQ(collection.__PKIteratorBase::ClassName(), "__PKIteratorBase");
}

TEST_F(CollectionTest, NewCollectionIsEmptyWithoutArray) {
  EXPECT_EQ(collection.GetCount(), 0);
  EXPECT_EQ(collection.GetCapacity(), 0);
  EXPECT_EQ(collection.GetItemAt(0), nullptr);
}

// Growth happens only when the array is full and goes to the next multiple of ten above the count
// then needed: the 11th add needs 11 and gets 20, while the 20th still fits.
TEST_F(CollectionTest, GrowsByMultiplesOfTenAboveTheNumberNeeded) {
  struct Case {
    int adds, capacity;
  };
  const Case cases[] = {{1, 10}, {9, 10}, {10, 10}, {11, 20}, {20, 20}, {21, 30}, {35, 40}};
  for (const Case& c : cases) {
    __PKCollection grown;
    for (int i = 0; i < c.adds; ++i) grown.Add(nullptr);
    EXPECT_EQ(grown.GetCapacity(), c.capacity) << c.adds << " adds";
    EXPECT_EQ(grown.GetCount(), c.adds);
  }
}

// Here the whole need arrives at once: 0 + 10 does not fit in an empty array and gets 20, whereas
// adds made one at a time stop at 10; 9 + 1 fits the existing 10, and zero or a negative need
// allocates nothing.
TEST_F(CollectionTest, RequireElementMakesRoomOnlyWhenItDoesNotFit) {
  struct Case {
    int present, more, capacity;
  };
  const Case cases[] = {
      {0, 0, 0}, {0, -3, 0}, {0, 1, 10}, {0, 9, 10}, {0, 10, 20}, {0, 25, 30},
      {9, 1, 10},  // the last free slot is enough
      {10, 1, 20}, {5, 15, 30},
  };
  for (const Case& c : cases) {
    __PKCollection grown;
    for (int i = 0; i < c.present; ++i) grown.Add(nullptr);
    grown._RequireElement(c.more);
    EXPECT_EQ(grown.GetCapacity(), c.capacity) << c.present << " present, " << c.more << " more";
    EXPECT_EQ(grown.GetCount(), c.present);
  }
}

// Out-of-range indexes answer null, and an element the collection does not hold has index -1.
TEST_F(CollectionTest, AnswersElementsOnlyInRange) {
  Fill({10, 20, 30});
  EXPECT_EQ(collection.GetItemAt(-1), nullptr);
  EXPECT_EQ(collection.GetItemAt(3), nullptr);
  EXPECT_EQ(ValueOf(collection.GetItemAt(2)), 30);
  Counted stranger(99, nullptr);
  EXPECT_EQ(collection.GetIndexOf(&stranger), -1);
  EXPECT_FALSE(collection.ElementExists(&stranger));
  EXPECT_EQ(collection.GetIndexOf(collection.GetItemAt(1)), 1);
  EXPECT_TRUE(collection.ElementExists(collection.GetItemAt(1)));
}

// After the null is inserted at the front, values 2 and 3 share &a and the first of them wins;
// elements whose user data was never set match a null search.
TEST_F(CollectionTest, FindsElementsByUserData) {
  Fill({1, 2, 3});
  int a = 0, b = 0;
  collection.InsertItemAt(nullptr, 0);
  collection.GetItemAt(2)->SetUserData(&a);
  collection.GetItemAt(3)->SetUserData(&a);
  EXPECT_EQ(ValueOf(collection.FindUserData(&a)), 2);
  EXPECT_EQ(collection.FindUserData(&b), nullptr);
  EXPECT_EQ(ValueOf(collection.FindUserData(nullptr)), 1) << "the null slot is passed over";
}

// Index 8 lies past the end and appends; -1 puts the new element in front.
TEST_F(CollectionTest, InsertsAtTheIndexAppendsPastTheEndAndFrontsNegativeIndexes) {
  struct Case {
    int index;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {2, {1, 2, 9, 3}}, {3, {1, 2, 3, 9}}, {8, {1, 2, 3, 9}}, {-1, {9, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    int count = 0;
    __PKCollection list;
    for (int v : {1, 2, 3}) list.Add(new Counted(v, &count));
    list.InsertItemAt(new Counted(9, &count), c.index);
    std::vector<int> values;
    for (int i = 0; i < list.GetCount(); ++i) values.push_back(ValueOf(list.GetItemAt(i)));
    EXPECT_EQ(values, c.expected) << "at " << c.index;
  }
}

// The eleventh element does not fit in 10, so the array grows to 20 and the tail moves up by one.
TEST_F(CollectionTest, InsertingIntoAFullArrayGrowsIt) {
  Fill({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(collection.GetCapacity(), 10);
  collection.InsertItemAt(new Counted(42, &destroyed), 4);
  EXPECT_EQ(collection.GetCapacity(), 20);
  EXPECT_EQ(Values(), (std::vector<int>{0, 1, 2, 3, 42, 4, 5, 6, 7, 8, 9}));
}

// Both calls close the gap they leave; index 2 equals the count and is refused like -1 and 5.
TEST_F(CollectionTest, ClearItemAtDestroysAndDetachItemAtHandsBack) {
  Fill({1, 2, 3, 4});
  EXPECT_TRUE(collection.ClearItemAt(1));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(Values(), (std::vector<int>{1, 3, 4}));

  __PKBase* detached = collection.GetItemAt(0);
  EXPECT_TRUE(collection.DetachItemAt(0));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(Values(), (std::vector<int>{3, 4}));
  EXPECT_FALSE(collection.ElementExists(detached));
  // A detached element belongs to the caller, who must delete it.
  delete detached;
  EXPECT_EQ(destroyed, 2);

  for (int index : {-1, 2, 5}) {
    EXPECT_FALSE(collection.ClearItemAt(index));
    EXPECT_FALSE(collection.DetachItemAt(index));
  }
  EXPECT_EQ(Values(), (std::vector<int>{3, 4}));
  EXPECT_EQ(destroyed, 2);
}

// The element at the index and every later one are destroyed; an index at or past the count does
// nothing, and a negative index clears all three remaining (3 + 3 = 6).
TEST_F(CollectionTest, ClearFromDestroysTheTailAndKeepsTheHead) {
  Fill({1, 2, 3, 4, 5});
  collection._ClearFrom(2);
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(Values(), (std::vector<int>{1, 2}));
  for (int index : {2, 7}) collection._ClearFrom(index);
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(Values(), (std::vector<int>{1, 2}));
  collection.Add(new Counted(9, &destroyed));
  EXPECT_EQ(Values(), (std::vector<int>{1, 2, 9}));
  collection._ClearFrom(-3);
  EXPECT_EQ(destroyed, 6);
  EXPECT_EQ(collection.GetCount(), 0);
}

TEST_F(CollectionTest, DetachingTheOnlyElementLeavesItAlive) {
  Fill({7});
  __PKBase* only = collection.GetItemAt(0);
  EXPECT_TRUE(collection.DetachItemAt(0));
  EXPECT_EQ(collection.GetCount(), 0);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(ValueOf(only), 7);
  delete only;
}

// Eleven destructions for twelve slots: the null slot is skipped, and the array of 20 is kept for
// reuse.
TEST_F(CollectionTest, ClearAllDestroysEveryElementAndKeepsTheArray) {
  Fill({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  collection.InsertItemAt(nullptr, 3);
  collection.ClearAll();
  EXPECT_EQ(destroyed, 11);
  EXPECT_EQ(collection.GetCount(), 0);
  EXPECT_EQ(collection.GetCapacity(), 20);
  Fill({5});
  EXPECT_EQ(Values(), (std::vector<int>{5}));
}

TEST_F(CollectionTest, DestructionDestroysEveryElement) {
  int count = 0;
  {
    __PKCollection list;
    for (int v : {1, 2, 3}) list.Add(new Counted(v, &count));
    list.Add(nullptr);
  }
  EXPECT_EQ(count, 3);
}

// The slots stay counted but hold null, so walks find nothing and a later ClearAll destroys
// nothing twice.
TEST_F(CollectionTest, FreeElementsWithoutResetLeavesOnlyNullSlots) {
  Fill({1, 2, 3});
  collection._FreeElements();
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(collection.GetCount(), 3);
  EXPECT_EQ(collection.GetItemAt(1), nullptr);
  VisitHandler handler([](__PKBase*, int) { return true; });
  EXPECT_EQ(collection.ForEach(&handler), 0);
  EXPECT_TRUE(handler.visited.empty());
  EXPECT_EQ(collection.FindFirst(&handler), nullptr);
  collection.ClearAll();
  EXPECT_EQ(destroyed, 3);
}

// The count is the number of visits the handler accepted: 1 and 2 say true and 3 says false, so
// the walk ends with 2.
TEST_F(CollectionTest, ForEachStopsWhenTheHandlerSaysFalse) {
  Fill({1, 2, 3, 4});
  VisitHandler handler([](__PKBase* e, int) { return ValueOf(e) != 3; });
  EXPECT_EQ(collection.ForEach(&handler), 2);
  EXPECT_EQ(handler.visited, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(collection.ForEach(nullptr), 0);
}

// The slots are 1, null, 2, 3, null; indexed walks report real slot numbers, and ToEndFrom starts
// at slot 2.
TEST_F(CollectionTest, TraversalsSkipNullSlotsWithoutCountingThem) {
  Fill({1, 2, 3});
  collection.InsertItemAt(nullptr, 1);
  collection.Add(nullptr);
  VisitHandler all([](__PKBase*, int) { return true; });
  EXPECT_EQ(collection.ForEach(&all), 3);
  EXPECT_EQ(all.visited, (std::vector<int>{1, 2, 3}));

  VisitHandler indexed([](__PKBase*, int) { return true; });
  EXPECT_EQ(collection.ForEachIndex(&indexed), 3);
  EXPECT_EQ(indexed.indexes, (std::vector<int>{0, 2, 3}));

  VisitHandler fromTwo([](__PKBase*, int) { return true; });
  EXPECT_EQ(collection.ToEndFrom(2, &fromTwo), 2);
  EXPECT_EQ(fromTwo.visited, (std::vector<int>{2, 3}));
  VisitHandler pastEnd([](__PKBase*, int) { return true; });
  EXPECT_EQ(collection.ToEndFrom(9, &pastEnd), 0);
}

// The walk reads the count anew at each step, so 11 and 12 appended during earlier visits are
// visited; adding only below 3 keeps the walk finite.
TEST_F(CollectionTest, ElementsAddedDuringAVisitAreVisitedLater) {
  Fill({1, 2});
  VisitHandler handler([this](__PKBase* e, int) {
    if (ValueOf(e) < 3) collection.Add(new Counted(ValueOf(e) + 10, &destroyed));
    return true;
  });
  EXPECT_EQ(collection.ForEach(&handler), 4);
  EXPECT_EQ(handler.visited, (std::vector<int>{1, 2, 11, 12}));
}

// After a removal the walk moves on to the next index, so the element that slid into the freed
// slot is skipped: removing 2 at slot 1 slides 3 there, and the next visit is 4; removing the last
// element skips nothing.
TEST_F(CollectionTest, RemovingDuringAVisitPassesOverTheElementThatMovesIn) {
  struct Case {
    int removeWhenVisiting;  // value whose visit removes something
    int removedIndexOffset;  // 0: the visited element itself, -1: the one before it
    std::vector<int> visited;
    int accepted;
    std::vector<int> left;
  };
  const Case cases[] = {
      {2, 0, {1, 2, 4, 5}, 4, {1, 3, 4, 5}},
      {3, -1, {1, 2, 3, 5}, 4, {1, 3, 4, 5}},
      {5, 0, {1, 2, 3, 4, 5}, 5, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    int count = 0;
    __PKCollection list;
    for (int v : {1, 2, 3, 4, 5}) list.Add(new Counted(v, &count));
    VisitHandler handler([&](__PKBase* e, int index) {
      // An offset of -1 removes the element just before the one being visited.
      if (ValueOf(e) == c.removeWhenVisiting) list.ClearItemAt(index + c.removedIndexOffset);
      return true;
    });
    EXPECT_EQ(list.ForEachIndex(&handler), c.accepted) << "removing at " << c.removeWhenVisiting;
    EXPECT_EQ(handler.visited, c.visited) << "removing at " << c.removeWhenVisiting;
    std::vector<int> left;
    for (int i = 0; i < list.GetCount(); ++i) left.push_back(ValueOf(list.GetItemAt(i)));
    EXPECT_EQ(left, c.left);
    // Exactly one element was destroyed, and this is checked before the list goes out of scope.
    EXPECT_EQ(count, 1);
  }
}

// The first visit is accepted, and the emptied collection then ends the walk.
TEST_F(CollectionTest, ClearingEverythingDuringAVisitEndsTheWalk) {
  Fill({1, 2, 3});
  VisitHandler handler([this](__PKBase*, int) {
    collection.ClearAll();
    return true;
  });
  EXPECT_EQ(collection.ForEach(&handler), 1);
  EXPECT_EQ(destroyed, 3);
}

// The null slot at the front is passed over, and of the two 2s the one at slot 3 is found.
TEST_F(CollectionTest, FindFirstAnswersTheFirstMatchOrNull) {
  ValueMatch two(2);
  EXPECT_EQ(collection.FindFirst(&two), nullptr);
  Fill({1, 3});
  EXPECT_EQ(collection.FindFirst(&two), nullptr);
  Fill({2, 2});
  collection.InsertItemAt(nullptr, 0);
  EXPECT_EQ(collection.FindFirst(&two), collection.GetItemAt(3));
  EXPECT_EQ(collection.FindFirst(nullptr), nullptr);
}

// The result tells whether any exchange happened, so an empty, a single or an already sorted
// collection answers false.
TEST_F(CollectionTest, SortOrdersAscendingAndReportsExchanges) {
  struct Case {
    std::vector<int> values;
    bool exchanged;
    std::vector<int> sorted;
  };
  const Case cases[] = {
      {{3, 1, 2}, true, {1, 2, 3}},
      {{1, 2, 3}, false, {1, 2, 3}},
      {{5, 4, 3, 2, 1}, true, {1, 2, 3, 4, 5}},
      {{}, false, {}},
      {{7}, false, {7}},
      {{2, 2, 1, 1}, true, {1, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    int count = 0;
    __PKCollection list;
    for (int v : c.values) list.Add(new Counted(v, &count));
    ByValue byValue;
    EXPECT_EQ(list.Sort(&byValue), c.exchanged);
    std::vector<int> sorted;
    for (int i = 0; i < list.GetCount(); ++i) sorted.push_back(ValueOf(list.GetItemAt(i)));
    EXPECT_EQ(sorted, c.sorted);
  }
  EXPECT_FALSE(collection.Sort(nullptr));
}

// A plain PKIteratorHandler leaves the order untouched and reports no exchange.
TEST_F(CollectionTest, SortWithEveryElementEqualChangesNothing) {
  Fill({3, 1, 2});
  PKIteratorHandler equal;
  EXPECT_FALSE(collection.Sort(&equal));
  EXPECT_EQ(Values(), (std::vector<int>{3, 1, 2}));
}

// The null stays at slot 1 while 1, 2 and 3 are ordered around it.
TEST_F(CollectionTest, SortLeavesNullSlotsWhereTheyAre) {
  Fill({3, 1, 2});
  collection.InsertItemAt(nullptr, 1);
  ByValue byValue;
  EXPECT_TRUE(collection.Sort(&byValue));
  EXPECT_EQ(Values(), (std::vector<int>{1, -1, 2, 3}));
}

TEST_F(CollectionTest, SortIsNotStable) {
  // Compared by tens only: 20 and 21 are equal. The exchange of 20 with 10
  // carries 20 past 21, so the two equal elements end in reverse order.
  Fill({20, 21, 10});
  ByValue byTens;
  byTens.divisor = 10;
  EXPECT_TRUE(collection.Sort(&byTens));
  EXPECT_EQ(Values(), (std::vector<int>{10, 21, 20}));
  EXPECT_EQ(byTens.comparisons, 3);
}


// A collection whose elements, 1 to 3, are made when first needed.
class Deferred : public __PKCollection {
 public:
  // Deferring here means no element exists until an operation needs one.
  explicit Deferred(int* destroyed) : _destroyed(destroyed) { _DeferElements(); }
  int made = 0;

 protected:
  // This is called once, on first need; made counts the calls.
  void _MakeElements() override {
    ++made;
    for (int v : {1, 2, 3}) Add(new Counted(v, _destroyed));
  }

 private:
  int* _destroyed;
};

// Each case's total destroyed is three, whether the operation destroyed some of the elements or
// the collection's destruction did; DetachItemAt(3) is out of range and detaches nothing.
TEST(DeferredCollection, EveryOperationOnTheElementsMakesThemOnceFirst) {
  struct Case {
    const char* name;
    std::function<void(Deferred&)> use;
  };
  VisitHandler visitor([](__PKBase*, int) { return true; });
  ValueMatch match(2);
  // Sort with a ValueMatch uses the handler's default comparison, which is enough to force the
  // elements to be made.
  const Case cases[] = {
      {"GetCount", [](Deferred& c) { EXPECT_EQ(c.GetCount(), 3); }},
      {"GetCapacity", [](Deferred& c) { EXPECT_GE(c.GetCapacity(), 3); }},
      {"GetItemAt", [](Deferred& c) { EXPECT_EQ(ValueOf(c.GetItemAt(2)), 3); }},
      {"Add", [](Deferred& c) { c.Add(nullptr); }},
      {"InsertItemAt", [](Deferred& c) { c.InsertItemAt(nullptr, 0); }},
      {"GetIndexOf", [](Deferred& c) { EXPECT_EQ(c.GetIndexOf(nullptr), -1); }},
      {"FindUserData", [](Deferred& c) { EXPECT_EQ(c.FindUserData(&c), nullptr); }},
      {"DetachItemAt", [](Deferred& c) { EXPECT_TRUE(c.DetachItemAt(3) == false); }},
      {"ClearItemAt", [](Deferred& c) { EXPECT_TRUE(c.ClearItemAt(0)); }},
      {"_ClearFrom", [](Deferred& c) { c._ClearFrom(1); }},
      {"ForEach", [&visitor](Deferred& c) { EXPECT_EQ(c.ForEach(&visitor), 3); }},
      {"FindFirst", [&match](Deferred& c) { EXPECT_EQ(ValueOf(c.FindFirst(&match)), 2); }},
      {"Sort", [&match](Deferred& c) { c.Sort(&match); }},
  };
  for (const Case& c : cases) {
    int destroyed = 0;
    {
      Deferred collection(&destroyed);
      EXPECT_EQ(collection.made, 0) << c.name;
      EXPECT_TRUE(collection._ElementsDeferred()) << c.name;
      c.use(collection);
      EXPECT_EQ(collection.made, 1) << c.name;
      EXPECT_FALSE(collection._ElementsDeferred()) << c.name;
      collection.GetCount();
      EXPECT_EQ(collection.made, 1) << c.name;
    }
    EXPECT_EQ(destroyed, 3) << c.name;
  }
}

// ClearAll on a deferred collection drops the deferral without making anything, so GetCount
// answers 0, and destroying either collection destroys nothing.
TEST(DeferredCollection, ClearingOrDestroyingItMakesNothing) {
  int destroyed = 0;
  {
    Deferred untouched(&destroyed);
    Deferred cleared(&destroyed);
    cleared.ClearAll();
    EXPECT_EQ(cleared.made, 0);
    EXPECT_EQ(cleared.GetCount(), 0);
    EXPECT_EQ(cleared.made, 0);
    EXPECT_EQ(untouched.made, 0);
  }
  EXPECT_EQ(destroyed, 0);
}

}  // namespace
