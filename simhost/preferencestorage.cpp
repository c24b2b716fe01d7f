/*
 * Preference tags share their first two characters; hosts from kFirstOtPreferenceVersion keep none
 * of them.
 */
#include "simhost/preferencestorage.h"

namespace simhost {

bool IsPreferenceTag(EXTAG tag) { return (tag >> 16) == (MakeTag('p', 'f', 0, 0) >> 16); }

bool KeepsRecordsOf(EXTAG tag, std::uint32_t hostVersion) {
  return !IsPreferenceTag(tag) || hostVersion < kFirstOtPreferenceVersion;
}

}  // namespace simhost
