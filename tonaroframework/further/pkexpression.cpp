/*
 * Reads and writes the expression record at fixed offsets, ties it to its text or shape
 * definition, places it in a cell, and gathers the expressions a cell shows. Visibility loads the
 * staff list elements of the chosen mode. Gathering a cell reuses one working object across incis
 * and keeps clones of the visible ones.
 */
#include "tonaroframework/further/pkexpression.h"

#include <cstring>
#include <memory>

#include "tonaroframework/further/pkshapeexpressiondef.h"
#include "tonaroframework/further/pktextexpressiondef.h"
#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkmeasure.h"

namespace {
// Measure flag: the measure holds expressions.
constexpr std::uint16_t kMeasureHasExpressions = 0x4000;
}  // namespace

PKExpression::PKExpression() {
  _SetDataBlock(_record);
  _SetLoadedSize(kRecordSize);
}

// Only the private offset constants are passed here, so there is no range check.
std::uint16_t PKExpression::_Unsigned(int offset) const {
  std::uint16_t value;
  std::memcpy(&value, _record + offset, sizeof value);
  return value;
}

void PKExpression::_SetUnsigned(int offset, std::uint16_t value) {
  std::memcpy(_record + offset, &value, sizeof value);
}

// The high word counts in units of 65536: high 1 and low -2 give 65534.
std::int32_t PKExpression::GetMeasurePos() const {
  return std::int32_t(std::int16_t(_Unsigned(kPositionHighOffset))) * 65536 +
         std::int32_t(std::int16_t(_Unsigned(kPositionLowOffset)));
}

void PKExpression::SetMeasurePos(std::int32_t position) {
  // The inverse of GetMeasurePos: a signed low word, the high word carrying the
  // rest.
  const std::int16_t low = std::int16_t(std::uint16_t(std::uint32_t(position) & 0xFFFF));
  // Subtracting the signed low word makes the division exact: 40000 has low bits 0x9C40, read as
  // -25536, so high is (40000 + 25536) / 65536 = 1.
  const std::int32_t high = (position - low) / 65536;
  _SetUnsigned(kPositionLowOffset, std::uint16_t(low));
  _SetUnsigned(kPositionHighOffset, std::uint16_t(std::int16_t(high)));
}

PKTextExpressionDef* PKExpression::CreateTextExpressionDef() {
  if (IsShape()) return nullptr;
  auto* definition = new PKTextExpressionDef();
  definition->Load(GetDefinitionNumber());
  return definition;
}

PKShapeExpressionDef* PKExpression::CreateShapeExpressionDef() {
  if (!IsShape()) return nullptr;
  auto* definition = new PKShapeExpressionDef();
  definition->Load(GetDefinitionNumber());
  return definition;
}

bool PKExpression::AssignTextExpressionDef(PKTextExpressionDef* definition) {
  if (definition == nullptr || definition->GetItemNo() == 0) return false;
  _SetUnsigned(kDefinitionOffset, definition->GetItemNo());
  // Clearing the shape bit makes IsShape false, so CreateTextExpressionDef then answers a
  // definition.
  _SetUnsigned(kFlagsOffset, std::uint16_t(GetFlags() & ~kShapeDefinition));
  return true;
}

bool PKExpression::SaveNewToCell(PKCell* cell) {
  if (cell == nullptr) return false;
  PKMeasure measure;
  if (!measure.Load(std::uint16_t(cell->GetMeasure()))) return false;
  // The measure is marked and saved before the expression itself is written.
  measure._SetMeFlag(kMeasureHasExpressions, true);
  measure.Save();
  SetStaffList(0);
  SetStaff(std::int16_t(cell->GetStaff()));
  return SaveNew(std::uint16_t(cell->GetMeasure()));
}

bool PKExpression::IsVisibleOnStaff(std::int16_t staff, PKStaffListElement::STAFFLIST_MODES mode) {
  if (staff == GetStaff()) return true;
  // Staff list 0 means none, as SaveNewToCell writes it.
  if (GetStaffList() == 0 || mode == 0) return false;
  PKStaffListElements list;
  // The override selects which kind of staff list elements the load fetches.
  list.SetTagOverride(PKStaffListElement::TagOfMode(mode));
  list.LoadAllForItem(GetStaffList());
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.GetStaffListElementAt(i)->GetStaff() == staff) return true;
  return false;
}

void PKExpressions::LoadAllInCell(PKCell* cell, PKStaffListElement::STAFFLIST_MODES mode) {
  ClearAll();
  if (cell == nullptr) return;
  std::unique_ptr<PKExpression> working = _CreateWorking(CreateElement());
  const std::uint16_t measure = std::uint16_t(cell->GetMeasure());
  // Incis stop at 0x7FFF so the int16 cast stays positive. The first inci that fails to load ends
  // the walk, even if later ones exist.
  for (int inci = 0; inci <= 0x7FFF && working->Load(measure, std::int16_t(inci)); ++inci)
    if (working->IsVisibleOnStaff(std::int16_t(cell->GetStaff()), mode)) _AddClone(working.get());
}
