// Rules of the payment certificates that name particular МО, with their
// periods. The delivered values are these defaults; the program keeps them
// with the other МО rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lorgis::certificates {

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

struct CertificateRules {
  // The engine's second МО-number passes.
  std::vector<SecondNumber> engine_numbers{
      {116, 541, "", "201010"}, {89, 115, "200701", "200706"}, {146, 293, "200912", "201002"}, {439, 101, "200904", "201002"}};
  // The methodology's and the dental certificate's (116 in every period).
  std::vector<SecondNumber> methodology_numbers{
      {116, 541, "", ""}, {89, 115, "200701", "200706"}, {146, 293, "200912", "201002"}, {439, 101, "200904", "201002"}};
  // The МО whose base paraclinic sum is summed from its rows from a period.
  int own_paraclinic_mo = 410;
  std::string own_paraclinic_from = "201109";
  // The МО whose base paraclinic sum goes to the largest row.
  int paraclinic_to_largest_mo = 446;
  // The МО whose dental deduction goes to the largest row in one period.
  int dental_to_largest_mo = 408;
  std::string dental_to_largest_period = "200809";

  // The second number of an МО in a period, 0 when none.
  int second_number(const std::vector<SecondNumber>& list, int mo, std::string_view period) const {
    for (const SecondNumber& s : list)
      if (s.mo == mo && s.covers(period)) return s.second;
    return 0;
  }
  bool own_paraclinic(int mo, std::string_view period) const {
    return mo == own_paraclinic_mo && period >= own_paraclinic_from;
  }
};

// The delivered rules.
const CertificateRules& delivered_certificate_rules();

}  // namespace lorgis::certificates
