/*
 * Gathers every group's service rows into one table, built once on the first call of AllServices
 * and shared by all later calls.
 */
#include "simhost/host.h"

namespace simhost {

const std::vector<ServiceEntry>& AllServices() {
  static const std::vector<ServiceEntry> services = [] {
    std::vector<ServiceEntry> all;
    AppendSessionServices(all);
    AppendScoreServices(all);
    AppendFrameServices(all);
    AppendRecordServices(all);
    AppendEngravingServices(all);
    AppendTextServices(all);
    AppendViewServices(all);
    return all;
  }();
  return services;
}

}  // namespace simhost
