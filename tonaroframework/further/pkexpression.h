// Expressions: markings placed in a measure of a staff (a dynamic, a tempo
// text, a rehearsal mark), keyed by measure and inci. Each names its
// definition, a text expression definition or, with the shape flag, a shape
// expression definition, and may also show on the staves of a staff list.
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkcollectiondata.h"
#include "tonaroframework/records/pkother.h"
#include "tonaroframework/score/pkstafflistelement.h"

class PKCell;
class PKShapeExpressionDef;
class PKTextExpressionDef;

class PKExpression : public __PKInciOther {
 public:
  static constexpr EXTAG kTag = 0x534F4459;  // 'SODY'
  static constexpr std::int32_t kRecordSize = 24;
  // Flag word bit: the definition is a shape expression definition.
  static constexpr std::uint16_t kShapeDefinition = 0x2000;

  // A new expression: 24 zero bytes that count as held, so that it can be placed without a load.
  PKExpression();
  const char* ClassName() override { return "PKExpression"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  __PKBaseData* CreateObject() override { return new PKExpression(); }
  EXTAG Tag() override { return kTag; }
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }

  // Answers a new text definition (the caller owns it) loaded with the
  // expression's definition number, whether or not it loaded; null for a shape
  // expression.
  PKTextExpressionDef* CreateTextExpressionDef();
  // Answers a new shape definition (the caller owns it) loaded with that
  // number, whether or not it loaded; null for a text expression.
  PKShapeExpressionDef* CreateShapeExpressionDef();
  // Names a text definition and clears the shape flag; false (unchanged) for
  // a null definition or one numbered 0.
  bool AssignTextExpressionDef(PKTextExpressionDef* definition);
  // Places the expression in the cell as a new record of its measure, on the
  // cell's staff and no staff list, marking the measure as holding
  // expressions; false (nothing written) when the measure does not load.
  bool SaveNewToCell(PKCell* cell);
  // Answers whether the expression shows on `staff`: its own staff, or a
  // staff of its staff list of the kind `mode` selects (never with mode 0).
  bool IsVisibleOnStaff(std::int16_t staff, PKStaffListElement::STAFFLIST_MODES mode);

  std::uint16_t GetDefinitionNumber() const { return _Unsigned(kDefinitionOffset); }
  std::int16_t GetStaff() const { return std::int16_t(_Unsigned(kStaffOffset)); }
  void SetStaff(std::int16_t staff) { _SetUnsigned(kStaffOffset, std::uint16_t(staff)); }
  std::uint16_t GetFlags() const { return _Unsigned(kFlagsOffset); }
  bool IsShape() const { return (GetFlags() & kShapeDefinition) != 0; }
  std::uint16_t GetStaffList() const { return _Unsigned(kStaffListOffset); }
  void SetStaffList(std::uint16_t list) { _SetUnsigned(kStaffListOffset, list); }
  // The position in the measure: the signed word at 16 above the signed word
  // at 2.
  std::int32_t GetMeasurePos() const;
  void SetMeasurePos(std::int32_t position);

 private:
  static constexpr int kDefinitionOffset = 0;
  static constexpr int kPositionLowOffset = 2;
  static constexpr int kStaffOffset = 8;
  static constexpr int kFlagsOffset = 10;
  static constexpr int kStaffListOffset = 14;
  static constexpr int kPositionHighOffset = 16;

  std::uint16_t _Unsigned(int offset) const;
  void _SetUnsigned(int offset, std::uint16_t value);

  std::uint8_t _record[kRecordSize] = {};
};

// The expressions of measures.
class PKExpressions : public __PKCollectionInciOther {
 public:
  const char* ClassName() override { return "PKExpressions"; }
  // Answers an empty expression (24 zero bytes).
  PKExpression* CreateElement() override { return new PKExpression(); }
  // Replaces the elements by clones of the cell's measure's expressions that
  // show on the cell's staff (`mode` as for IsVisibleOnStaff), incis 0 on up
  // to the first that does not load.
  void LoadAllInCell(PKCell* cell, PKStaffListElement::STAFFLIST_MODES mode);
  PKExpression* GetExpressionAt(int index) const { return static_cast<PKExpression*>(GetItemAt(index)); }
};
