// How the host keeps preferences, by its version. Hosts before 0x08000000
// keep each preference structure or array whole under its "pf" tag. Later
// hosts keep preferences only in twelve-byte "ot" records (item number -2,
// and a few others), as the record services of the library translate them;
// they hold no "pf" records and refuse to load or store one.
#pragma once

#include <cstdint>

#include "tonaropdk/hostabi.h"

namespace simhost {

// The first host version that keeps preferences in "ot" records.
constexpr std::uint32_t kFirstOtPreferenceVersion = 0x08000000;

// Answers whether the tag is a preference record's ("pf" and two characters).
bool IsPreferenceTag(EXTAG tag);

// Answers whether a host of `hostVersion` keeps records of `tag` at all.
bool KeepsRecordsOf(EXTAG tag, std::uint32_t hostVersion);

}  // namespace simhost
