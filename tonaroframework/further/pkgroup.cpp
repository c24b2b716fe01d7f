/*
 * Reads and writes the group record, makes and reads its name text blocks, and places staves
 * against the group. Placement walks the score order taken from the system staves of item 0. Each
 * placement call fetches that order afresh.
 */
#include "tonaroframework/further/pkgroup.h"

#include <cstring>
#include <vector>

#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pktextblock.h"
#include "tonaroframework/score/pksystemstaff.h"
#include "tonaropdk/hkbinding.h"

namespace {

// Answers the document's staves in score order (the system staves of item 0).
std::vector<std::int16_t> ScoreOrder() {
  PKSystemStaves staves;
  staves.LoadAllForItem(0);
  std::vector<std::int16_t> order;
  for (int i = 0; i < staves.GetCount(); ++i) {
    auto *staff = static_cast<PKSystemStaff *>(staves.GetItemAt(i));
    if (staff != nullptr) order.push_back(staff->GetStaff());
  }
  return order;
}

}  // namespace

std::uint32_t PKGroup::ZorvanVersion() { return RunningTonaroVersion < 0x10000000 ? 0x09000000 : 0x0F000200; }

std::int16_t PKGroup::_Get(int offset) const {
  std::int16_t value;
  std::memcpy(&value, _record + offset, sizeof value);
  return value;
}

void PKGroup::_Set(int offset, std::int16_t value) { std::memcpy(_record + offset, &value, sizeof value); }

bool PKGroup::LoadFirst() {
  // Resetting the detail key to 0, 0 makes LoadNext start from the beginning.
  _SetDetailKey(0, 0);
  return LoadNext();
}

PKString *PKGroup::_CreateBlockText(std::uint16_t block) {
  PKTextBlock text;
  text.Load(block);
  return text.CreateRawTextString();
}

PKString *PKGroup::CreateFullNameString() { return _CreateBlockText(GetFullNameID()); }

PKString *PKGroup::CreateAbbreviatedNameString() { return _CreateBlockText(GetAbbreviatedNameID()); }

bool PKGroup::_SaveNewNameBlock(PKString *text, int offset) {
  std::int16_t block = 0;
  // On failure the name field keeps its old block number.
  if (!PKTextBlock::SaveNewWithText(text, kNameTextKind, &block)) return false;
  _Set(offset, block);
  return true;
}

bool PKGroup::SaveNewFullNameBlock(PKString *text) { return _SaveNewNameBlock(text, kFullNameOffset); }

bool PKGroup::SaveNewAbbreviatedNameBlock(PKString *text) { return _SaveNewNameBlock(text, kAbbreviatedNameOffset); }

int PKGroup::CalcStaffIndex(short staff) {
  bool inside = false;
  int passed = 0;
  // With order 3, 5, 7, 9 and a group from 5 to 7, staff 7 answers 1, while staves 3 and 9 answer
  // -1.
  for (std::int16_t s : ScoreOrder()) {
    if (s == GetStartStaff()) inside = true;
    if (inside) {
      if (s == staff) return passed;
      ++passed;
    }
    if (s == GetEndStaff()) inside = false;
  }
  return -1;
}

int PKGroup::CalcStaffSpan() {
  int count = 0;
  for (std::int16_t s : ScoreOrder()) {
    // Counting starts at the start staff and runs through the end staff. Order 3, 5, 7 with a
    // group from 5 to 7 gives 2; an end met before the start gives 0.
    if (s == GetStartStaff() || count > 0) ++count;
    if (s == GetEndStaff()) return count;
  }
  return 0;
}

bool PKGroup::ContainsStaff(short staff) {
  // Start and end are accepted without a walk, even if they are absent from the score order.
  if (staff == GetStartStaff() || staff == GetEndStaff()) return true;
  bool afterStart = false;
  for (std::int16_t s : ScoreOrder()) {
    // Meeting the end first answers false, so the walk finds only staves strictly between start
    // and end.
    if (s == GetEndStaff()) return false;
    if (afterStart && s == staff) return true;
    if (s == GetStartStaff()) afterStart = true;
  }
  return false;
}
