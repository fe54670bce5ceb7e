// The lists the billing-group grouper combines for one bed: diagnoses with
// their classes, accompanying diagnoses, complications, services,
// criteria, fraction criteria, age codes, sex code and length-of-stay
// codes, each ending with the blank item. A rehabilitation bed keeps only
// what rehabilitation groups are found by.
//
// An item repeated in a list is kept once: a repeat could only repeat a
// candidate, and a candidate tied with its own copy would trigger the
// tie rules between two different groups.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/stays/grouping_table.h"
#include "xbase/value.h"

namespace lorgis::import {

// What the lists are made of.
struct GrouperBed {
  int usl_ok = 0, model_id = 0, sex = 0, bed_stat = 0;
  xbase::Date birth, admission, date_end;  // DATE, DATE_POST, DDATE_END
  std::string cod_mkb, cod_mkb1, cod_mkb2, crit_ex;
  std::vector<std::string> services;       // codes of the service list, in order
  bool rehab = false;                      // the specialty's tags hold "{REABIL=1}"
  // Whether a service's tags hold "{REABIL=1}" (rehabilitation beds only).
  std::function<bool(std::string_view code)> rehab_service;
};

GroupingLists grouper_lists(const GrouperBed& b);
// The same into `lists`, whose vectors keep their room: the grouper fills
// one set for every bed.
void grouper_lists(const GrouperBed& b, GroupingLists& lists);

}  // namespace lorgis::import
