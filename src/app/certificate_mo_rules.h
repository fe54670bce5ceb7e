// Rules of the payment certificates that name particular МО, with their
// periods. They are rows of the configuration table MORULE, whose columns
// RULE and NPPLPU name the rule and the МО (as for KOEF_UP2), NPPLPU2 a
// second number of the МО and PER_FROM, PER_TO a window of report periods:
//
//   RULE        meaning of a row
//   CERT_NUM2   the engine also reads МО NPPLPU's rows stored under
//               NPPLPU2 in the report periods PER_FROM..PER_TO
//   METH_NUM2   the same for the methodology and the dental certificate
//   PAR_OWN     the base paraclinic sum of МО NPPLPU is summed from its
//               rows from PER_FROM
//   PAR_LARGE   the base paraclinic sum of МО NPPLPU goes to its largest row
//   PAR_PROG    the certificates of the modernisation programme and of
//               single-channel financing read МО NPPLPU's paraclinic rows
//               (before 2013, when only this МО's were theirs)
//   DNT_LARGE   the dental deduction of МО NPPLPU goes to its largest row in
//               the periods PER_FROM..PER_TO
//   F9_SKIP     form 9 leaves out the months PER_FROM..PER_TO of МО NPPLPU
//               (its rows are read under the МО's older number)
//   F11_SKIP    the dental certificate leaves out those months likewise
//
// Form 8 leaves out an МО in the periods where it is the second number of
// a METH_NUM2 row: its rows are counted under the first.
//
// PER_FROM and PER_TO are "YYYYMM", empty for an open end. A table of the
// older two-column structure holds none of these rows: the delivered values
// apply to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "storage/dbf.h"
#include "storage/workarea.h"

namespace lorgis::app {

// An МО whose rows are also stored under a later number in a window of
// report periods ("" open).
struct SecondNumber {
  int mo = 0;
  int second = 0;
  std::string from, to;
  bool covers(std::string_view period) const {
    return (from.empty() || period >= from) && (to.empty() || period <= to);
  }
};

// A rule naming one МO in a window of report periods ("" open).
struct NamedMo {
  int mo = 0;
  std::string from, to;
  bool covers(int m, std::string_view period) const {
    return m == mo && (from.empty() || period >= from) && (to.empty() || period <= to);
  }
};

struct CertificateRules {
  // The engine's second МО-number passes.
  std::vector<SecondNumber> engine_numbers{
      {116, 541, "", "201010"}, {89, 115, "200701", "200706"}, {146, 293, "200912", "201002"}, {439, 101, "200904", "201002"}};
  // The methodology's and the dental certificate's (116 in every period).
  std::vector<SecondNumber> methodology_numbers{
      {116, 541, "", ""}, {89, 115, "200701", "200706"}, {146, 293, "200912", "201002"}, {439, 101, "200904", "201002"}};
  // The МО whose base paraclinic sum is summed from its rows from a period.
  std::vector<NamedMo> own_paraclinic_mo{{410, "201109", ""}};
  // The МО whose base paraclinic sum goes to the largest row.
  std::vector<NamedMo> paraclinic_to_largest_mo{{446, "", ""}};
  // The МО whose paraclinic rows the programme certificates read.
  std::vector<NamedMo> programme_paraclinic_mo{{410, "", ""}};
  // The МО whose dental deduction goes to the largest row in one period.
  std::vector<NamedMo> dental_to_largest_mo{{408, "200809", "200809"}};
  // The months form 9 leaves out of an МО.
  std::vector<NamedMo> form9_skipped{{115, "", ""}, {541, "", ""}, {293, "200912", ""}, {101, "200904", ""}};
  // The months the dental certificate leaves out of an МО.
  std::vector<NamedMo> form11_skipped{{115, "", ""}, {541, "", ""}, {293, "200912", ""}, {101, "200904", ""}};

  // The second number of an МО in a period, 0 when none.
  int second_number(const std::vector<SecondNumber>& list, int mo, std::string_view period) const {
    for (const SecondNumber& s : list)
      if (s.mo == mo && s.covers(period)) return s.second;
    return 0;
  }
  static bool named(const std::vector<NamedMo>& list, int mo, std::string_view period) {
    for (const NamedMo& n : list)
      if (n.covers(mo, period)) return true;
    return false;
  }
  bool own_paraclinic(int mo, std::string_view period) const { return named(own_paraclinic_mo, mo, period); }
  bool paraclinic_to_largest(int mo, std::string_view period) const {
    return named(paraclinic_to_largest_mo, mo, period);
  }
  bool programme_paraclinic(int mo, std::string_view period) const {
    return named(programme_paraclinic_mo, mo, period);
  }
  bool dental_to_largest(int mo, std::string_view period) const { return named(dental_to_largest_mo, mo, period); }
  bool form9_skips(int mo, std::string_view period) const { return named(form9_skipped, mo, period); }
  bool form11_skips(int mo, std::string_view period) const { return named(form11_skipped, mo, period); }
  // Form 8: the МО is the later number under which another МО's rows of
  // the period are read.
  bool form8_skips(int mo, std::string_view period) const {
    for (const SecondNumber& s : methodology_numbers)
      if (s.second == mo && s.covers(period)) return true;
    return false;
  }
};

// Reads the certificate rules of MORULE (rows of other rules are left;
// the order of the rows is kept). MORULE keeps its position.
Result<CertificateRules> load_certificate_rules(storage::WorkArea& morule);
// Appends the rules to MORULE (the delivered content when created).
Status write_certificate_rules(storage::DbfTable& morule, const CertificateRules& rules);

}  // namespace lorgis::app
