// The fields of an ambulance call.
#include "import/checks/care/ambulance_call.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "import/checks/care/result_checks.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

bool one_of(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// An empty text is not a number here, so a missing part fails the callers' tests. The unsigned
// char parameter keeps bytes above 127 within the range isdigit accepts.
bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The fields refused outside ambulance files, with the name their detail
// shows.
struct Refusal {
  FieldKey field;
  int code;
  std::string_view name;
};

// Tests the fields one by one, so a record with several filled call fields gets a finding for each
// of them.
void refuse_call_fields(CheckArgs& a) {
  static const Refusal kRefusals[] = {
      {"TIME_BEG"_f, 358, "Time_Beg"}, {"TIME_END"_f, 359, "Time_End"}, {"SP_REAS"_f, 360, "Sp_Reas"},
      {"SP_VID"_f, 361, "Sp_Vid"},     {"SP_BRIG"_f, 362, "Sp_Brig"},   {"SP_FROM"_f, 363, "Sp_From"},
      {"SP_DATE"_f, 364, "Sp_Date"},   {"SP_TIME"_f, 365, "Sp_Time"},   {"SP_KM"_f, 366, "Sp_Km"},
      {"SP_SPEC"_f, 771, "Sp_Spec"},   {"SP_TRAG"_f, 930, "SP_TRAG"},   {"SP_DT1"_f, 931, "SP_DT1"},
      {"SP_DT2"_f, 932, "SP_DT2"},     {"SP_DT3"_f, 933, "SP_DT3"},     {"SP_DT4"_f, 934, "SP_DT4"},
  };
  for (const Refusal& r : kRefusals)
    if (!a.rec.empty(r.field)) report(a, Finding::error(r.code, "(" + std::string(r.name) + "=" + shown_trimmed(a.rec, r.field) + ")"));
}

// The base code of a code field and its table (null: the team code, not
// looked up).
struct CodeField {
  std::string_view field;
  // Reported as it stands when the field is empty. An unknown code gives base + 4, as 346 gives
  // 350, except that SP_TRAG goes from 935 to 936.
  int base;
  // A pointer to member lets the constant table name a copy before any ReferenceData exists;
  // CHSPRAVSP applies it to a.ref.
  KeyedCopy ReferenceData::*table;
};
constexpr CodeField kCodeFields[] = {
    {"SP_REAS", 346, &ReferenceData::SP_REAS}, {"SP_VID", 347, &ReferenceData::SP_VID},
    {"SP_BRIG", 348, nullptr},                 {"SP_FROM", 349, &ReferenceData::SP_FROM},
    {"SP_TRAG", 935, &ReferenceData::SP_TRAG},
};

// Team codes holding both the values 4 and 2, and 8, 16, 24, are not used.
bool forbidden_team(int code) { return (code & 6) == 6 || code == 8 || code == 16 || code == 24; }

// A time stamp YYYYMMDDHHMM of a date and a valid time.
std::string stamp(xbase::Date d, std::string_view time) {
  // The time must have passed FCHECKTIME: the fixed positions skip the colon, and substr would
  // throw on a text shorter than three characters. 5 March 2024 with "07:45" gives 202403050745.
  std::string t(xbase::rtrim(time));
  return xbase::dtos(d) + t.substr(0, 2) + t.substr(3, 2);
}

// A stamp is filled only together with its flag, so test the flag before using the text. The parts
// run from year to minute at fixed width, which makes a plain string comparison chronological.
struct CallStamps {
  bool beg_ok = false, end_ok = false;
  std::string beg, end;
};

CallStamps call_times(CheckArgs& a) {
  CallStamps s;
  struct Time {
    std::string_view field, date_field;
    int empty_code, bad_code;
    std::string_view name;
    bool* ok;
    std::string* stamp;
  };
  // The rows point into s, so the loop below fills the result directly.
  const Time times[] = {{"TIME_BEG", "DATE_BEG", 329, 331, "Time_Beg", &s.beg_ok, &s.beg},
                        {"TIME_END", "DATE_END", 330, 332, "Time_End", &s.end_ok, &s.end}};
  for (const Time& t : times) {
    const std::string value = a.rec.raw(t.field);
    // Emptiness is tested first, so that a blank time gets 329 or 330 and not the malformed code
    // as well.
    if (a.rec.empty(t.field)) {
      report(a, Finding::error(t.empty_code));
    } else if (!FCHECKTIME(value)) {
      report(a, Finding::error(t.bad_code, "(" + std::string(t.name) + "=" + value + ")"));
    } else {
      *t.ok = true;
      *t.stamp = stamp(a.rec.date(t.date_field), value);
    }
  }
  // Equal stamps pass; a call may begin and end in the same minute.
  if (s.beg_ok && s.end_ok && s.beg > s.end) report(a, Finding::error(333));
  return s;
}

// The crew's arrival; returns its stamp when it was formed.
std::string arrival(CheckArgs& a, const CallStamps& call, int rslt, const std::string& r) {
  const xbase::Date date = a.rec.date("SP_DATE"_f);
  const std::string time = a.rec.raw("SP_TIME"_f);
  const bool has_time = !a.rec.empty("SP_TIME"_f);
  const std::string detail = "(Sp_Date=" + dmy(date) + ", Sp_Time=" + time + ")";
  // A date needs a valid time, and a time needs a date. Past this test a filled date guarantees a
  // time that stamp() can cut up; both fields empty also pass and are judged by the result below.
  if ((!date.empty() && !FCHECKTIME(time)) || (date.empty() && has_time)) {
    report(a, Finding::error(336, detail));
    return {};
  }
  const bool required = one_of(rslt, {2, 3, 4, 5, 6, 11});
  if (required && date.empty()) report(a, Finding::error(337, r));
  if (!required && !date.empty()) report(a, Finding::error(338, r));
  if (date.empty()) return {};
  const std::string at = stamp(date, time);
  if (call.beg_ok && call.end_ok) {
    // Results 2 to 6 need the arrival within the call, both ends included, while result 11 has
    // only the upper limit. For a call from 10:00 to 11:00, an arrival at 09:50 gives 339 with
    // result 4 and nothing with result 11.
    if (one_of(rslt, {2, 3, 4, 5, 6}) && (at < call.beg || at > call.end))
      report(a, Finding::error(339, r + " " + detail));
    if (rslt == 11 && at > call.end) report(a, Finding::error(340, r + " " + detail));
  }
  return at;
}

void stage_order(CheckArgs& a, const CallStamps& call, const std::string& at, int rslt, const std::string& r) {
  // Index 0 stays unused, so that an index equals the digit in the field name.
  bool ok[5] = {};
  std::string st[5], v[5];
  for (int i = 1; i <= 3; ++i) {
    const std::string f = "SP_DT" + std::to_string(i);
    ok[i] = CHSP_DT(a, f);
    v[i] = a.rec.raw(f);
    // Formed even from a malformed value; the comparisons below look at ok[i] before they use it.
    st[i] = FDEFSP_DT(v[i]);
  }
  v[4] = a.rec.raw("SP_DT4"_f);
  // The fourth stage belongs to results 2, 3 and 6. With other results a filled one is reported
  // and ok[4] stays false, which keeps it out of the order tests.
  if (one_of(rslt, {2, 3, 6})) {
    ok[4] = CHSP_DT(a, "SP_DT4");
    st[4] = FDEFSP_DT(v[4]);
  } else if (!a.rec.empty("SP_DT4"_f)) {
    report(a, Finding::error(941, "(Sp_DT4=" + v[4] + ") " + r));
  }
  if (ok[1] && call.beg_ok && st[1] < call.beg) report(a, Finding::error(946, "(Sp_DT1=" + v[1] + ")"));
  // Neighbours are compared only when both are valid, with codes 947 to 949. A malformed SP_DT2
  // therefore drops both the 1-2 and the 2-3 comparison, and stages 1 and 3 are not compared
  // directly.
  for (int i = 2; i <= 4; ++i)
    if (ok[i] && ok[i - 1] && st[i] < st[i - 1])
      report(a, Finding::error(945 + i, "(Sp_DT" + std::to_string(i - 1) + "=" + v[i - 1] + ", Sp_DT" +
                                            std::to_string(i) + "=" + v[i] + ")"));
  if (at.empty()) return;
  const std::string detail = "(Sp_Date=" + dmy(a.rec.date("SP_DATE"_f)) + ", Sp_Time=" + a.rec.raw("SP_TIME"_f) + ")";
  // The arrival is held against the last stage the result calls for: the fourth for 2, 3 and 6,
  // the third for 4, 5 and 11.
  if (one_of(rslt, {2, 3, 6})) {
    if (ok[4] && at < st[4]) report(a, Finding::error(950, "(Sp_DT4=" + v[4] + ")" + detail));
  } else if (one_of(rslt, {4, 5, 11})) {
    if (ok[3] && at < st[3]) report(a, Finding::error(rslt == 11 ? 952 : 951, "(Sp_DT3=" + v[3] + ")" + detail));
  } else if (ok[3] && call.end_ok && call.end < st[3]) {
    report(a, Finding::error(953, "(Sp_DT3=" + v[3] + ")"));
  }
}

}  // namespace

bool FCHECKTIME(std::string_view text) {
  const std::string_view t = xbase::rtrim(text);
  // The length is tested first, which keeps the index accesses in bounds. Leading blanks are not
  // trimmed, so " 7:45" fails on its first character.
  if (t.size() != 5 || t[2] != ':' || !digits(t.substr(0, 2)) || !digits(t.substr(3, 2))) return false;
  const int hh = (t[0] - '0') * 10 + (t[1] - '0'), mm = (t[3] - '0') * 10 + (t[4] - '0');
  return hh <= 23 && mm <= 59;
}

// Checks nothing itself. "2024-03-05T07:45" becomes 202403050745, the same form stamp() gives, so
// stage stamps compare directly with call and arrival stamps.
std::string FDEFSP_DT(std::string_view stamp) {
  std::string out;
  for (char c : xbase::rtrim(stamp))
    if (c != '-' && c != 'T' && c != ':') out += c;
  return out;
}

bool CHSP_DT(CheckArgs& a, std::string_view field) {
  // The stage number comes from the last character of the name and picks the code: SP_DT3 gives
  // 939 when empty and 944 when malformed.
  const int n = field.back() - '0';
  if (a.rec.empty(field)) {
    report(a, Finding::error(936 + n));
    return false;
  }
  const std::string value = a.rec.raw(field);
  const std::string_view v = xbase::rtrim(value);
  const bool shape = v.size() == 16 && v[4] == '-' && v[7] == '-' && v[10] == 'T' && v[13] == ':';
  const std::string date = shape ? std::string(v.substr(0, 4)) + std::string(v.substr(5, 2)) + std::string(v.substr(8, 2)) : "";
  // The order matters: a wrong shape ends the test before substr(11), which would throw on a
  // shorter text, and stod gets digits only.
  if (!shape || !digits(date) || xbase::stod(date).empty() || !FCHECKTIME(v.substr(11))) {
    report(a, Finding::error(941 + n, "(" + std::string(field) + "=" + value + ")"));
    return false;
  }
  return true;
}

void CHSPRAVSP(CheckArgs& a, std::string_view field) {
  const CodeField* cf = std::find_if(std::begin(kCodeFields), std::end(kCodeFields),
                                     [&](const CodeField& c) { return c.field == field; });
  if (cf == std::end(kCodeFields)) return;
  if (a.rec.empty(field)) {
    report(a, Finding::error(cf->base));
    return;
  }
  const int code = a.rec.n(field);
  // The key is padded to two places, so code 5 is looked up as " 5".
  const std::string key = xbase::str(code, 2, 0);
  const std::string d = "(" + std::string(field) + "=" + key + ")";
  // The team code has no table and is tested by range. The special rules that follow apply only to
  // a valid code, so one call reports at most one finding.
  const bool valid = cf->table ? static_cast<bool>((a.ref.*(cf->table)).find(key)) : code >= 1 && code <= 31;
  if (!valid)
    report(a, Finding::error(cf->base == 935 ? 936 : cf->base + 4, d));
  else if (field == "SP_BRIG" && forbidden_team(code))
    report(a, Finding::error(352, d));
  else if (field == "SP_FROM" && a.ctx.record.LEVAC && !one_of(code, {5, 8, 12}))
    report(a, Finding::error(862, d));
}

Status PCHECKSP(CheckArgs& a) {
  if (a.ctx.run.NVID != 4) {
    refuse_call_fields(a);
    return ok_status();
  }
  const int rslt = a.rec.n("RSLT"_f);
  const std::string r = FDEFRSLT(a);
  // The call stamps come first because arrival and stage_order measure against them; the arrival
  // stamp in turn feeds stage_order.
  const CallStamps call = call_times(a);
  if (!a.ctx.record.LEVAC && !a.ctx.file.LPF_SP) report(a, Finding::error(865));
  const std::string at = arrival(a, call, rslt, r);
  if (a.rec.num("SP_KM"_f) < 0) report(a, Finding::error(345));
  for (std::string_view f : {"SP_REAS", "SP_VID", "SP_BRIG", "SP_FROM"}) CHSPRAVSP(a, f);
  // The injury code is demanded only with reason 1, where an empty one gives 935; with another
  // reason a filled one is refused.
  if (a.rec.n("SP_REAS"_f) == 1)
    CHSPRAVSP(a, "SP_TRAG");
  else if (!a.rec.empty("SP_TRAG"_f))
    report(a, Finding::error(930, "(SP_TRAG=" + a.rec.shown("SP_TRAG"_f) + ", SP_REAS=" + a.rec.shown("SP_REAS"_f) + ")"));
  stage_order(a, call, at, rslt, r);
  return ok_status();
}

}  // namespace lorgis::import
