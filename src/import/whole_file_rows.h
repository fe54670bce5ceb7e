// The fields of the working copy the whole-file duplicate passes compare,
// read in one scan of SRC for all of them (whole_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/result.h"
#include "xbase/value.h"

namespace lorgis::import {

struct PassArgs;

// A record with a non-blank GUID1.
struct Guid1Row {
  std::string guid1;
  std::uint32_t recno = 0;
  bool removed = false;  // DELETED 5
};

// A record of the stay pass (groups 1 to 3; group 4 takes no part).
struct StayRow {
  char group = '4';  // 3 dialysis service, 2 dialysis, 1 hospital or day stay, 4 other
  int vpolic = 0;
  std::string number, spolic, novor;
  xbase::Date beg, end;
  int ishod = 0;
  std::uint32_t recno = 0;
  int dial = 0, usl_ok = 0;
  bool removed = false;    // DELETED 5
  bool extra_bed = false;  // additional-payment bed of a round-the-clock stay (ABED_DOP)
  bool therapy = false;    // PURPOSE "Л"
  std::string purpose;
  int vipis_month = 0;         // YYYYMM of DATE_VIPIS
  std::string guid3, service;  // dialysis services: GUID3, the first service code of MEDUS_ID

  auto key() const { return std::tie(group, vpolic, number, spolic, novor, end, beg, ishod, recno); }
  bool same_person(const StayRow& o) const {
    return number == o.number && spolic == o.spolic && vpolic == o.vpolic && novor == o.novor;
  }
};

// A head record of a dispensary case (types 1 to 10) with a policy kind,
// not of an unpaid case (DELETED 7) and, in mode "1", not removed.
struct DispRow {
  int vpolic = 0;
  std::string spolic, number, novor;  // SPOLIC upper-cased
  int typ = 0, level = 0, level_key = 0;  // level_key: DISP_LEVEL for types 1 and 8, else 0
  double age_disp = 0;
  std::uint32_t recno = 0;
  xbase::Date birth, vipis;

  bool same_person(const DispRow& o) const {
    return number == o.number && spolic == o.spolic && vpolic == o.vpolic && novor == o.novor;
  }
};

struct WorkingRows {
  std::vector<Guid1Row> guid1;
  std::vector<StayRow> stays;
  std::vector<DispRow> disp_heads;
};

// One scan of SRC under the progress window `title`.
Status read_working_rows(PassArgs& a, std::string_view title, WorkingRows& rows);

}  // namespace lorgis::import
