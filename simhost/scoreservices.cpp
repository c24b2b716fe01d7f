// The services about the score's layout: staves and slots, measure lengths,
// the selection and whole-document regions, region actions (rebeaming,
// redrawing: accepted and logged) and the music clipboard.
#include <cstring>

#include "simhost/serviceentry.h"
#include "tonaropdk/hostabi.h"

namespace simhost {
namespace {

// Every caller below reaches this only after EnterService succeeded, and EnterService fails when
// no host is current, so the dereference has a host.
Host& CurrentHost() { return *Host::Current(); }

// The 32-bit arguments are narrowed to the document's 16-bit staff and staff-list types; a failed
// entry answers 0.
std::int32_t TONARO_CALL SlotToInst(std::int32_t slot, std::int32_t staffList, std::uint32_t version) {
  if (!EnterService("HK_SlotToInst", version)) return 0;
  return CurrentHost().document.SlotToStaff(std::int16_t(slot), std::uint16_t(staffList));
}

std::int32_t TONARO_CALL InstToSlot(std::int32_t staff, std::int32_t staffList, std::uint32_t version) {
  if (!EnterService("HK_InstToSlot", version)) return 0;
  return CurrentHost().document.StaffToSlot(std::int16_t(staff), std::uint16_t(staffList));
}

std::int32_t TONARO_CALL GetMeasureDuration(std::int32_t staff, std::int32_t measure, std::uint32_t version) {
  if (!EnterService("HK_GetMeasureDuration", version)) return 0;
  return CurrentHost().document.MeasureDuration(std::int16_t(staff), std::int16_t(measure));
}

// Only the start and end measures decide emptiness: both 0 means nothing is selected, whatever the
// other fields hold.
bool IsEmptyRegion(const EREGION& region) { return region.startMeasure == 0 && region.endMeasure == 0; }

// Fills both regions; answers 0 when nothing is selected.
std::int32_t TONARO_CALL GetCurERegions(std::int32_t* unused, EREGION* selection, EREGION* document,
                                        std::uint32_t version) {
  if (!EnterService("HK_GetCurERegions", version)) return 0;
  Host& host = CurrentHost();
  // Each output pointer may be null and is then skipped on its own; the first is always set to 0.
  if (unused != nullptr) *unused = 0;
  if (selection != nullptr) *selection = host.document.Selection();
  if (document != nullptr) *document = host.document.WholeDocument();
  // The selection is read again for the answer, so it agrees with what was copied into *selection.
  return IsEmptyRegion(host.document.Selection()) ? 0 : 1;
}

// Logs a region passed to one of the region actions; false when the call is to fail.
bool LogRegion(const char* service, const EREGION* region, std::uint32_t version) {
  // A failed entry and a null region both fail the call; only accepted regions are appended to
  // regionCalls, in call order, for tests to inspect.
  if (!EnterService(service, version) || region == nullptr) return false;
  CurrentHost().regionCalls.push_back(Host::RegionCall{service, *region});
  return true;
}

std::int32_t TONARO_CALL SetCurERegion(EREGION* region, std::uint32_t version) {
  if (!LogRegion("HK_SetCurERegion", region, version)) return 0;
  // The region is logged before it becomes the selection, so a failed call changes neither the log
  // nor the selection.
  CurrentHost().document.SetSelection(*region);
  return 1;
}

std::int32_t TONARO_CALL RebeamRegion(EREGION* region, std::int32_t, std::uint32_t version) {
  // The middle argument is ignored; rebeaming is only logged and answers 1.
  return LogRegion("HK_RebeamRegion", region, version) ? 1 : 0;
}

std::int32_t TONARO_CALL RedrawMusic(EREGION* region, std::uint32_t version) {
  return LogRegion("HK_RedrawMusic", region, version) ? 1 : 0;
}

// Mode 1 copies, mode 2 cuts; answers the clip's token or 0.
std::int32_t TONARO_CALL CopyCutMusic(void* request, std::int32_t mode, std::uint32_t version) {
  // Any mode other than 1 or 2 answers 0 before the request is read.
  if (!EnterService("HK_CopyCutMusic", version) || request == nullptr || (mode != 1 && mode != 2)) return 0;
  MusicClipRequest clip;
  // sizeof(MusicClipRequest) bytes are copied from the caller's buffer into a local record; only
  // its region is used.
  std::memcpy(&clip, request, sizeof(clip));
  Host& host = CurrentHost();
  // Mode 2 asks Copy to cut as well; Copy's answer is passed back unchanged as the clip token.
  return host.clipboard.Copy(host.document, clip.region, mode == 2);
}

std::int32_t TONARO_CALL InsertMergeMusic(std::int32_t token, void* request, std::int32_t, std::uint32_t version) {
  if (!EnterService("HK_InsertMergeMusic", version) || request == nullptr) return 0;
  MusicClipRequest clip;
  std::memcpy(&clip, request, sizeof(clip));
  Host& host = CurrentHost();
  // The third argument is ignored; the token and the request's region go to Paste, whose result
  // becomes 1 or 0.
  return host.clipboard.Paste(host.document, token, clip.region) ? 1 : 0;
}

std::int32_t TONARO_CALL DisposeTonClipFileToken(std::int32_t token, std::uint32_t version) {
  if (!EnterService("HK_DisposeTonClipFileToken", version)) return 0;
  // The clipboard decides whether the token is known; its answer becomes 1 or 0.
  return CurrentHost().clipboard.Dispose(token) ? 1 : 0;
}

// Fills the caller's measure-metrics record (hostmeaning.h) for a staff and measure.
std::int32_t TONARO_CALL GetMeasureMetrics(std::int32_t staff, std::int32_t measure, void* metrics, std::int32_t,
                                           std::uint32_t version) {
  if (!EnterService("HK_GetMeasureMetrics", version) || metrics == nullptr) return 0;
  const std::int32_t duration = CurrentHost().document.MeasureDuration(std::int16_t(staff), std::int16_t(measure));
  // A zero or negative length, as for an unknown staff or measure, fills nothing and answers 0.
  if (duration <= 0) return 0;
  auto* record = static_cast<std::uint8_t*>(metrics);
  // The whole record is zeroed first, so every field other than the width and the two scales reads
  // 0.
  std::memset(record, 0, kMeasureMetricsSize);
  // Multiplying before dividing keeps parts of a quarter: a measure of two and a half quarters
  // gets a width of 2.5 times kSpaceUnitsPerQuarter, rounded down, instead of 2 times.
  const std::int32_t width = duration * kSpaceUnitsPerQuarter / kQuarterNote;
  std::memcpy(record + kMetricsWidthOffset, &width, sizeof width);
  std::memcpy(record + kMetricsHorizontalScaleOffset, &kFullScale, sizeof kFullScale);
  std::memcpy(record + kMetricsVerticalScaleOffset, &kFullScale, sizeof kFullScale);
  return 1;
}

}  // namespace

// The names here match those each function passes to EnterService, so the call log and the table
// use the same names.
void AppendScoreServices(std::vector<ServiceEntry>& services) {
  services.insert(services.end(), {
                                      MakeService("HK_SlotToInst", &SlotToInst),
                                      MakeService("HK_InstToSlot", &InstToSlot),
                                      MakeService("HK_GetMeasureDuration", &GetMeasureDuration),
                                      MakeService("HK_GetCurERegions", &GetCurERegions),
                                      MakeService("HK_SetCurERegion", &SetCurERegion),
                                      MakeService("HK_RebeamRegion", &RebeamRegion),
                                      MakeService("HK_RedrawMusic", &RedrawMusic),
                                      MakeService("HK_CopyCutMusic", &CopyCutMusic),
                                      MakeService("HK_InsertMergeMusic", &InsertMergeMusic),
                                      MakeService("HK_DisposeTonClipFileToken", &DisposeTonClipFileToken),
                                      MakeService("HK_GetMeasureMetrics", &GetMeasureMetrics),
                                  });
}

}  // namespace simhost
