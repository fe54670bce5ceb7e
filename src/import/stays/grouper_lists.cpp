// The lists the grouper combines for one bed (diagnoses, services, criteria,
// age, sex and length-of-stay codes), without repeats.
#include "import/stays/grouper_lists.h"

#include <algorithm>
#include <iterator>

#include "app/packed_text.h"
#include "app/packed_text_numbers.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using xbase::Date;

// Turns the fields of one bed into lists of key texts, one list for each part a grouping row is
// matched on. The by-reference grouper_lists clears the lists, takes in services and criteria,
// then either filters them for a rehabilitation bed or adds the diagnosis lists, and finishes with
// age, sex and stay codes. A last pass trims the items, drops repeats and makes sure each list
// holds a blank item. Which codes apply depends on model_id, usl_ok and the end date of the bed.
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool between(std::string_view code3, std::string_view from, std::string_view to) { return code3 >= from && code3 <= to; }

// The lists below are filled into the (empty) list given, so that a list
// kept from one bed to the next keeps its room.
using List = std::vector<std::string>;

void age_codes(const GrouperBed& b, List& out) {
  const int years = app::FCALAGE(b.birth, b.admission);
  // Days are counted only below one year of age; 91 lies just past the 90-day limit, so older
  // patients fall through both day tests.
  const std::int64_t days = years < 1 ? xbase::date_diff(b.admission, b.birth) : 91;
  // The end date picks the code set, while age is taken at admission. A patient of 19 gets 7 and 6
  // here, but 6 alone when the bed ends a day before this date.
  if (b.date_end >= Date::from_ymd(2022, 9, 1)) {
    if (days <= 28) return out.assign({"1", "4", "5", "7"});
    if (days <= 90) return out.assign({"2", "4", "5", "7"});
    if (years < 1) return out.assign({"3", "4", "5", "7"});
    if (years < 2) return out.assign({"4", "5", "7"});
    if (years < 18) return out.assign({"5", "7"});
    if (years < 21) return out.assign({"7", "6"});
    return out.assign({"6"});
  }
  if (days <= 28) return out.assign({"1", "4", "5"});
  if (days <= 90) return out.assign({"2", "4", "5"});
  if (years < 1) return out.assign({"3", "4", "5"});
  if (years < 2) return out.assign({"4", "5"});
  if (years < 18) return out.assign({"5"});
  return out.assign({"6"});
}

void stay_codes(const GrouperBed& b, List& out) {
  const int d = b.bed_stat;
  if (d <= 3) return out.assign({"1"});
  // Leaves the list empty; grouper_lists then puts the blank item in it, so only rows with a blank
  // stay part can match.
  if (b.model_id < 9 || d > 30) return;
  if (d <= 10) return out.assign({"2"});
  if (d <= 20) return out.assign({"3"});
  // Day 30 is split from the 21 to 30 range for usl_ok 2: code 5 alone before April 2024, later 4
  // and 5 for the two diagnoses below and 4 for the rest.
  if (d == 30 && b.model_id >= 12 && b.usl_ok == 2) {
    const std::string dx(xbase::alltrim(b.cod_mkb));
    if (b.date_end < Date::from_ymd(2024, 4, 1)) return out.assign({"5"});
    if (dx == "B18.0" || dx == "B18.1") return out.assign({"4", "5"});
  }
  out.assign({"4"});
}

// The main diagnosis and its classes.
void diagnoses(const GrouperBed& b, List& out) {
  const std::string dx(xbase::alltrim(b.cod_mkb));
  // Cut to three characters so that subcodes stay inside the upper end of a range: the whole C80.9
  // would sort after C80.
  const std::string d3 = dx.substr(0, 3);
  out.push_back(dx);
  if (starts(dx, "C")) {
    // Classes are added beside the exact code, so rows written for either can match: C50.1 gives
    // C50.1, C. and C00-C80.
    out.push_back("C.");
    if (between(d3, "C00", "C80")) out.push_back("C00-C80");
    else if (b.model_id >= 9 && between(d3, "C81", "C96")) out.push_back("C81-C96");
  } else if (starts(dx, "D0")) {
    out.push_back("D00-D09");
  } else if (b.model_id >= 9 && between(d3, "D45", "D47")) {
    out.push_back("D45-D47");
  } else if (starts(dx, "I")) {
    out.push_back("I.");
  } else if (between(d3, "Q20", "Q28")) {
    out.push_back("Q20-Q28");
  }
}

void accompanying(const GrouperBed& b, List& out) {
  const std::vector<std::string> items = app::FSTR2MAS2(b.cod_mkb1);
  const std::string_view text = b.cod_mkb1;
  // Searches the raw text, not the split items, so T31 is also found inside T31.2.
  auto has = [&](std::string_view s) { return text.find(s) != std::string_view::npos; };
  if (b.usl_ok == 1 && b.model_id >= 9) {
    out.assign(items.begin(), items.end());
    if (has("C")) out.push_back("C.");
  } else if (b.usl_ok == 1) {
    // One of these codes lets the whole list through, not just the code that was found.
    if (has("T31") || has("T32") || has("P05") || has("P07") || has("R54")) out.assign(items.begin(), items.end());
    for (const char* j : {"J12", "J13", "J14", "J15", "J16", "J17", "J18"})
      if (has(j)) {
        out.push_back("J12-J18");
        break;
      }
  } else {
    if (b.model_id >= 9 && has("C")) out.push_back("C.");
    // Compares whole items, so a longer code that merely contains this text does not count.
    if (b.model_id >= 11 && std::find(items.begin(), items.end(), "Z25.8") != items.end()) out.push_back("Z25.8");
  }
}

bool rehab_diagnosis(const GrouperBed& b) {
  const std::string dx(xbase::alltrim(b.cod_mkb));
  if (b.model_id < 9) return false;
  return starts(dx, "C40") || starts(dx, "C41") || starts(dx, "C50") || dx == "C79.5" ||
         (b.model_id >= 11 && starts(dx, "G35")) ||
         (b.model_id >= 13 && (dx == "T91.1" || dx == "T91.3" || dx == "T93.6"));
}

}  // namespace

GroupingLists grouper_lists(const GrouperBed& b) {
  GroupingLists l;
  grouper_lists(b, l);
  return l;
}

void grouper_lists(const GrouperBed& b, GroupingLists& l) {
  // Clearing first matters because several helpers append, and stay_codes may return without
  // touching its list.
  for (List& list : l) list.clear();
  List& services = l[kService];
  List& criteria = l[kCriterion];
  List& fractions = l[kFraction];
  services.assign(b.services.begin(), b.services.end());
  for (std::string& item : app::FSTR2MAS2(b.crit_ex, 1)) {
    if (starts(item, "supt")) continue;
    (starts(item, "fr") ? fractions : criteria).push_back(std::move(item));
  }
  if (b.rehab) {
    if (rehab_diagnosis(b)) l[kDiagnosis].push_back(std::string(xbase::alltrim(b.cod_mkb)));
    // Without a rehab_service callback no service of a rehabilitation bed is kept.
    std::erase_if(services, [&](const std::string& s) { return !b.rehab_service || !b.rehab_service(s); });
    std::erase_if(criteria, [&](const std::string& c) {
      const bool rb = starts(c, "rb") && c != "rbpt";
      return !(rb || (b.model_id >= 11 && starts(c, "ykur")));
    });
  } else {
    diagnoses(b, l[kDiagnosis]);
    accompanying(b, l[kAccompanying]);
    // For other values of usl_ok the complication list ends up with just the blank item.
    if (b.usl_ok == 1) {
      std::vector<std::string> complications = app::FSTR2MAS2(b.cod_mkb2);
      l[kComplication].assign(std::make_move_iterator(complications.begin()), std::make_move_iterator(complications.end()));
    }
  }
  age_codes(b, l[kAge]);
  l[kSex].push_back(b.sex == 1 ? std::string("М"_cp) : std::string("Ж"_cp));
  stay_codes(b, l[kStay]);
  // Each list trimmed and without repeats where it stands, the blank item
  // last unless it is there already.
  for (std::vector<std::string>& list : l) {
    // Compacts in place: everything before kept is already trimmed and distinct, so each item is
    // compared with that prefix only. For example "A ", "B", "A" becomes "A", "B" and then the
    // blank item.
    auto kept = list.begin();
    for (std::string& item : list) {
      const std::string_view t = xbase::alltrim(item);
      if (t.size() != item.size()) item = std::string(t);
      if (std::find(list.begin(), kept, item) != kept) continue;
      // Skips the move while nothing has been dropped yet, since the item would be moved onto
      // itself.
      if (&*kept != &item) *kept = std::move(item);
      ++kept;
    }
    list.erase(kept, list.end());
    // The blank item lets a row that leaves this part blank match; with an empty list the table
    // walk would stop at this level and find nothing.
    if (std::find(list.begin(), list.end(), std::string_view()) == list.end()) list.emplace_back();
  }
}

}  // namespace lorgis::import
