// The one container of the framework: a growable array of __PKBase pointers
// that owns the objects it holds. Slots may hold null; every traversal and
// search passes over them.
#pragma once

#include <cstdint>

#include "tonaroframework/foundation/pkiteratorbase.h"
#include "tonaroframework/foundation/pkiteratorhandler.h"

class __PKCollection : public __PKIteratorBase {
 public:
  __PKCollection() = default;
  __PKCollection(const __PKCollection&) = delete;
  __PKCollection& operator=(const __PKCollection&) = delete;

  // Answers "__PKCollection".
  const char* ClassName() override { return "__PKCollection"; }
  // Calls handler->Iterate on each non-null element from index 0; answers the
  // number of visits that returned true (false stops). 0 for a null handler.
  int ForEach(PKIteratorHandler* handler) override;
  // Answers the first non-null element for which handler->IsMatch is true, or null.
  __PKBase* FindFirst(PKIteratorHandler* handler) override;
  // Destroys every element and releases the array.
  ~__PKCollection() override;
  // As ForEach, calling handler->IterateIndex(element, index).
  virtual int ForEachIndex(PKIteratorHandler* handler);

  // Answers the number of elements in use.
  int GetCount() const {
    _Ensure();
    return _count;
  }
  // Answers the number of slots of the array (0 when there is none).
  int GetCapacity() const {
    _Ensure();
    return _capacity;
  }
  // Answers the element at `index`, or null when the index is out of range.
  __PKBase* GetItemAt(int index) const {
    _Ensure();
    return _IsInRange(index) ? _elements[index] : nullptr;
  }
  // Appends `object` (null is allowed), taking ownership of it.
  void Add(__PKBase* object) {
    _Ensure();
    if (_count == _capacity) _RequireElement(1);
    _elements[_count++] = object;
  }
  // Inserts `object` at `index`; an index at or past the count appends, a
  // negative index inserts at the front.
  void InsertItemAt(__PKBase* object, int index);
  // Answers the index of the first slot holding this very object, or -1.
  int GetIndexOf(__PKBase* object) const;
  // Answers whether some slot holds this very object.
  bool ElementExists(__PKBase* object) const;
  // Answers the first non-null element whose user data equals `data`, or null.
  __PKBase* FindUserData(void* data) const;
  // Removes the element at `index` without destroying it (the caller owns it
  // again); false and no change when out of range.
  bool DetachItemAt(int index);
  // Removes and destroys the element at `index`; false and no change when out of range.
  bool ClearItemAt(int index);
  // Destroys every element and sets the count to 0; the array stays.
  void ClearAll();
  // Destroys the elements from `index` to the end and sets the count to
  // `index`; nothing for an index at or past the count (a negative one is 0).
  void _ClearFrom(int index);
  // Like ForEach, beginning at index `start` (a negative start begins at 0).
  int ToEndFrom(int start, PKIteratorHandler* handler);
  // Exchange sort by handler->Compare; answers whether any two elements were
  // exchanged (false for a null handler). Not stable.
  bool Sort(PKIteratorHandler* handler);

  // Destroys the elements of slots 0..count-1 and nulls those slots; the count
  // stays as it is (the caller resets it).
  void _FreeElements();
  // Makes room for `more` further elements, growing the array to the smallest
  // multiple of 10 above the number needed; 0 or less does nothing.
  void _RequireElement(int more);
  // Answers whether the elements are still to be made (see _DeferElements).
  bool _ElementsDeferred() const { return _deferred; }

 protected:
  // For a collection whose elements mirror data it can make them from: leaves
  // them unmade, so that a collection nobody looks into never pays for them.
  // The first operation that reads or changes the elements (all but ClearAll
  // and destruction, which find nothing to destroy) makes them with
  // _MakeElements. Called while the collection holds no element.
  void _DeferElements() { _deferred = true; }
  // Makes the elements of a deferred collection; the default makes none.
  virtual void _MakeElements() {}

 private:
  void _Ensure() const {
    if (_deferred) const_cast<__PKCollection*>(this)->_MakeDeferredElements();
  }
  void _MakeDeferredElements();
  int _Traverse(int start, PKIteratorHandler* handler, bool withIndex);
  // Takes the element out of its slot, closing the gap.
  void _RemoveSlot(int index);
  bool _IsInRange(int index) const { return index >= 0 && index < _count; }

  // The slot array comes from the object pool: most collections are the few notes of an entry.
  static __PKBase** _AllocateSlots(std::int32_t capacity);
  static void _ReleaseSlots(__PKBase** slots, std::int32_t capacity);

  std::int32_t _count = 0;
  std::int32_t _capacity = 0;
  bool _deferred = false;
  __PKBase** _elements = nullptr;
};
