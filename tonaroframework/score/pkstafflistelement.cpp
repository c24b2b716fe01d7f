/*
 * Maps a staff-list kind to its tag by table index; a value outside kNone..kMode4 answers 0.
 */
#include "tonaroframework/score/pkstafflistelement.h"

EXTAG PKStaffListElement::TagOfMode(STAFFLIST_MODES mode) {
  static const EXTAG kTags[] = {0, 0x6F744443, 0x6F746463, 0x6F74494F, 0x6F74696F};
  return (mode >= kNone && mode <= kMode4) ? kTags[mode] : 0;
}
