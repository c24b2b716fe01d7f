// The record services' reconciliation of a caller's version with the size of
// the record it moves. The wrappers themselves are declared with every other
// service in hkservices.h.
#pragma once

#include <cstdint>

#include "tonaropdk/hostabi.h"

// Adjusts `version` to the host layout that a record of `tag` and `size`
// bytes has (a size of 0 changes nothing); may warn the plug-in developer
// through HK_AlertMessage. Never changes `tag`.
void HandleZorvanVersion(EXTAG& tag, std::int32_t size, std::uint32_t& version);
