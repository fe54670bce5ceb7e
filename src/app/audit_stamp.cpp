// The current date and time of the audit stamp and PEDITZAP, which writes it.

#include "app/audit_stamp.h"

#include <cstdio>
#include <ctime>

namespace lorgis::app {

// The clock is read once and both parts come from that one reading, so the date and the time
// cannot fall on different sides of midnight.
StampTime stamp_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  // The tm structure counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes
  // January 2024.
  return {xbase::Date::from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), buf};
}

Status PEDITZAP(storage::Workspace& ws, std::string_view alias) { return PEDITZAP(ws, alias, stamp_now()); }

Status PEDITZAP(storage::Workspace& ws, std::string_view alias, const StampTime& when) {
  storage::WorkArea* area = ws.find(alias);
  storage::WorkArea* opr = ws.find("OPR");
  // Both aliases are checked before the first put, so a missing one leaves the record unchanged.
  if (area == nullptr) return make_error(ErrorKind::kNotFound, "alias not open", std::string(alias));
  if (opr == nullptr) return make_error(ErrorKind::kNotFound, "alias not open", "OPR");
  auto code = opr->get("NPP");
  if (!code) return code.take_error();
  if (Status s = area->put("NPPOPER", *code); !s) return s;
  if (Status s = area->put("DATEZAP", xbase::Value(when.date)); !s) return s;
  return area->put("TIMEZAP", xbase::Value(when.time));
}

}  // namespace lorgis::app
