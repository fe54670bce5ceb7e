// The accepted-period rules PERRULE (delivered rows, reading, writing) and FPERIOD2,
// which turns them into the periods one file of an МО may submit.

#include "app/accepted_periods.h"

#include <algorithm>

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"

namespace lorgis::app {

namespace {

constexpr int kPolyclinic = 1, kHospital = 2, kAmbulance = 4;
constexpr int kLateMonths = 1, kLateConditions = 2;

std::string month_text(std::string_view year, int month) { return std::string(year) + (month < 10 ? "0" : "") + std::to_string(month); }

bool contains(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

bool rule_applies(int vid, int mo, std::string_view period, const AcceptedPeriodInput& in) {
  return vid == in.NVID && (mo == 0 || mo == in.mo) && period == in.CYEARMONTH;
}

}  // namespace

AcceptedPeriodRules default_accepted_period_rules() {
  AcceptedPeriodRules r;
  for (const char* p : {"202406", "202402", "202303", "202302", "202202"}) r.late.push_back({kHospital, 0, p, ""});
  for (const char* p : {"202303", "202403"}) r.late.push_back({kPolyclinic, 0, p, ""});
  r.late.push_back({kHospital, 85, "202309", "202307"});
  const std::pair<const char*, const char*> ambulance164[] = {
      {"202312", "202310"}, {"202403", "202402"}, {"202404", "202403"}, {"202405", "202404"},
      {"202406", "202405"}, {"202407", "202406"}, {"202408", "202407"}, {"202410", "202409"}};
  for (const auto& [period, add] : ambulance164) r.late.push_back({kAmbulance, 164, period, add});
  r.late.push_back({kHospital, 440, "202404", "202403"});

  for (const char* p : {"202404", "202405", "202406", "202407", "202408", "202410", "202403", "202312"})
    r.conditions.push_back({kAmbulance, 164, p, 4, 2, 0});
  r.conditions.push_back({kHospital, 0, "202406", 1, 32, 1});
  r.conditions.push_back({kHospital, 440, "202404", 1, 32, 0});
  r.conditions.push_back({kPolyclinic, 0, "202403", 2, 31, 1});
  for (const char* p : {"202402", "202302", "202202"}) r.conditions.push_back({kHospital, 0, p, 1, 32, 0});
  r.conditions.push_back({kHospital, 0, "202303", 1, 32, 1});
  r.conditions.push_back({kPolyclinic, 0, "202303", 2, 31, 1});
  r.conditions.push_back({kHospital, 85, "202309", 1, 32, 1});
  return r;
}

std::vector<storage::FieldSpec> accepted_period_rule_fields() {
  return {{"NPP", 'N', 4, 0},    {"KIND", 'N', 1, 0},    {"VID", 'N', 1, 0},
          {"NPPLPU", 'N', 4, 0}, {"PERIOD", 'C', 6, 0},  {"ADD_PER", 'C', 6, 0},
          {"USL_OK", 'N', 1, 0}, {"VIDPOM", 'N', 2, 0},  {"OVER_BASE", 'N', 1, 0}};
}

Status write_accepted_period_rules(storage::DbfTable& t, const AcceptedPeriodRules& rules) {
  int npp = 0;
  auto row = [&](int kind, int vid, int mo, const std::string& period, const std::string& add, int usl_ok,
                 int vidpom, int over_base) -> Status {
    LORGIS_TRY(t.append());
    LORGIS_TRY(t.put("NPP", xbase::Value(++npp)));
    LORGIS_TRY(t.put("KIND", xbase::Value(kind)));
    LORGIS_TRY(t.put("VID", xbase::Value(vid)));
    LORGIS_TRY(t.put("NPPLPU", xbase::Value(mo)));
    LORGIS_TRY(t.put("PERIOD", xbase::Value(period)));
    LORGIS_TRY(t.put("ADD_PER", xbase::Value(add)));
    LORGIS_TRY(t.put("USL_OK", xbase::Value(usl_ok)));
    LORGIS_TRY(t.put("VIDPOM", xbase::Value(vidpom)));
    LORGIS_TRY(t.put("OVER_BASE", xbase::Value(over_base)));
    return t.commit();
  };
  for (const auto& r : rules.late) LORGIS_TRY(row(kLateMonths, r.vid, r.mo, r.period, r.add, 0, 0, 0));
  for (const auto& r : rules.conditions)
    LORGIS_TRY(row(kLateConditions, r.vid, r.mo, r.period, "", r.usl_ok, r.vidpom, r.over_base));
  return ok_status();
}

Result<AcceptedPeriodRules> load_accepted_period_rules(storage::WorkArea& perrule) {
  struct Numbered {
    int npp;
    int kind;
    LateConditionRule rule;
    std::string add;
  };
  std::vector<Numbered> rows;
  PositionGuard guard(perrule);
  LORGIS_TRY(perrule.go_top());
  while (!perrule.eof()) {
    Numbered n;
    auto npp = read_int(perrule, "NPP");
    if (!npp) return npp.take_error();
    n.npp = *npp;
    auto kind = read_int(perrule, "KIND");
    if (!kind) return kind.take_error();
    n.kind = *kind;
    for (auto [field, out] : {std::pair{"VID", &n.rule.vid}, std::pair{"NPPLPU", &n.rule.mo},
                              std::pair{"USL_OK", &n.rule.usl_ok}, std::pair{"VIDPOM", &n.rule.vidpom},
                              std::pair{"OVER_BASE", &n.rule.over_base}}) {
      auto v = read_int(perrule, field);
      if (!v) return v.take_error();
      *out = *v;
    }
    auto period = read_text(perrule, "PERIOD");
    if (!period) return period.take_error();
    n.rule.period = std::move(*period);
    auto add = read_text(perrule, "ADD_PER");
    if (!add) return add.take_error();
    n.add = std::move(*add);
    rows.push_back(std::move(n));
    LORGIS_TRY(perrule.skip());
  }
  LORGIS_TRY(guard.restore());
  std::stable_sort(rows.begin(), rows.end(), [](const Numbered& a, const Numbered& b) { return a.npp < b.npp; });
  AcceptedPeriodRules rules;
  for (const auto& n : rows) {
    if (n.kind == kLateMonths) rules.late.push_back({n.rule.vid, n.rule.mo, n.rule.period, n.add});
    if (n.kind == kLateConditions) rules.conditions.push_back(n.rule);
  }
  return rules;
}

std::vector<AcceptedPeriod> FPERIOD2(AcceptedPeriodInput& in, const AcceptedPeriodRules& rules) {
  std::vector<AcceptedPeriod> list;
  const std::string report(in.CYEARMONTH);
  auto in_list = [&](std::string_view p, int kind) {
    return std::any_of(list.begin(), list.end(), [&](const AcceptedPeriod& e) { return e.period == p && e.kind == kind; });
  };

  // 1. Re-sent records of earlier periods.
  if (in.NSETMONTH != 1) {
    for (const auto& p : in.APR_NOV2)
      if (p < report) list.push_back({p, true, 2, 0, 0, 9, "", 0});
    for (const auto& p : in.APR_NOV3)
      if (p < report) list.push_back({p, true, 3, 0, 0, 9, "", 0});
  }

  // 2. Late submissions the fund allowed for this file.
  if (!in.LMTR && report.size() == 6) {
    const std::string year = report.substr(0, 4);
    const int month = std::stoi(report.substr(4, 2));
    auto add = [&](const std::string& p) {
      if (!contains(in.APR_NOV0, p)) in.APR_NOV0.push_back(p);
    };
    for (const auto& r : rules.late) {
      if (!rule_applies(r.vid, r.mo, r.period, in)) continue;
      if (r.add.empty()) {
        for (int m = 1; m < month; ++m) add(month_text(year, m));
      } else {
        add(r.add);
      }
    }
  }

  // 3. Late submissions enter under the first matching condition rule.
  for (const auto& p : in.APR_NOV0) {
    if (in_list(p, 0)) continue;
    if (in.LMTR) {
      list.push_back({p, true, 0, 0, 0, 0, "", 0});
      continue;
    }
    for (const auto& r : rules.conditions)
      if (rule_applies(r.vid, r.mo, r.period, in)) {
        list.push_back({p, false, 0, r.usl_ok, r.vidpom, r.over_base, "", 0});
        break;
      }
  }

  // 4. Earlier months of the year.
  if (!in.LMTR && in.NSETMONTH >= 2 && (!in.LFILE_MO || in.LFILE_KORR))
    for (int m = 1; m < in.NSETMONTH; ++m) list.push_back({month_text(in.CSETYEAR, m), false, 1, 0, 0, 9, "", 0});

  // 5. The reporting month.
  if (std::none_of(list.begin(), list.end(), [&](const AcceptedPeriod& e) { return e.period == report; }))
    list.push_back({report, true, 0, 0, 0, 9, "", 0});
  return list;
}

}  // namespace lorgis::app
