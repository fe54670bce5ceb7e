// Form 6: the columns of a row that receive the values of one statement
// slot, one small rule per kind of care.
#include "forms/form6/form6_placement.h"

#include "text/cp866.h"

namespace lorgis::forms {

// In CP866 one letter is one byte, so the first character is enough. An empty kval gives an empty
// substr and so false, not an exception.
bool SlotFacts::paramedic() const { return kval.substr(0, 1) == "Ф"_cp; }
bool SlotFacts::purpose_is(std::string_view letter) const { return purpose.substr(0, letter.size()) == letter; }

// A placement may name the same column twice: row.add is called for both puts and the column
// receives their sum. place_per_capita relies on this for its column 44.
void apply(Form6Row& row, const Placement& p) {
  for (const Put& put : p)
    if (put.value != 0) row.add(put.column, put.value);
}

Cents dialysis_sum(const Form6Setup& s, const SlotFacts& f, const SlotValues& v) {
  const bool with_dop = (s.c.VIDSTAC == 0 || s.c.VIDSTAC == 3) && f.date_tar_d;
  return v.dial_sum + (with_dop ? v.sum_dop : 0);
}

namespace {

// Dispensary rows of a case add no count (their components do).
Cents counted(const SlotFacts& f, Cents count) { return f.disp_typ != 0 && f.detail == 0 ? 0 : count; }

const std::string_view kCovid = "DS1_ITOG=U07.1";
const std::string_view kRehab = "REABIL=2";
const std::string_view kUrgent = "NEOTLOG";

// Places 1 and 2 of kinds 1 and 16.
void outpatient_visits(Placement& p, const SlotFacts& f, const SlotValues& v, Cents n) {
  // Place 1 uses columns 11 to 13 and place 2 uses 14 to 16, in the order treatment, other
  // purpose, appeal. An appeal at place 2 gives 14 + 2 = 16, whatever its purpose.
  const int column = (f.place == 1 ? 11 : 14) + (f.appeal() ? 2 : (f.purpose_is("Л"_cp) ? 0 : 1));
  if (f.visit()) {
    p.push_back({column, n});
    p.push_back({17, n});
    // A rehabilitation visit is counted twice by design of the columns: as a visit in 17 and among
    // the appeals in 18.
    if (f.tagged(kRehab)) p.push_back({18, n});
    p.push_back({19, v.indexed});
    if (f.tagged(kCovid)) p.insert(p.end(), {{47, n}, {49, v.indexed}});
  } else {  // an appeal fills its own "Обращ." column as well as the total
    p.push_back({column, n});
    p.push_back({18, n});
    if (f.tagged(kCovid)) p.push_back({48, n});
  }
  // These pairs come on top of the columns above. For a row whose count was zeroed by counted()
  // the sum still goes in.
  if (f.disp_typ == 9) p.insert(p.end(), {{45, n}, {46, v.indexed}});
  if (f.disp_typ == 10) p.insert(p.end(), {{50, n}, {51, v.indexed}});
}

}  // namespace

Placement place_outpatient(const Form6Setup& s, const SlotFacts& f, const SlotValues& v) {
  Placement p;
  const Cents n = counted(f, v.count);
  if (f.place == 1 || f.place == 2) {
    // Dialysis replaces the visit columns at places 1 and 2. Rows with DETAIL 3 give services, the
    // others give the count, so the two never mix in one column.
    if (f.dialysis()) {
      if (f.detail == 3)
        p.push_back({21, v.dial_days});
      else
        p.push_back({20, n});
      p.push_back({22, dialysis_sum(s, f, v)});
    } else {
      outpatient_visits(p, f, v, n);
    }
  } else if (f.place == 6 && s.c.VID == kF6Polyclinic) {
    // A dialysis row with a nonzero ksg_sluch is not taken here and falls to the ordinary block of
    // five columns below.
    if (f.dialysis() && f.ksg_sluch == 0) {
      if (f.detail == 3)
        p.push_back({34, v.dial_days});
      else
        p.push_back({33, n});
      p.push_back({35, dialysis_sum(s, f, v)});
    } else {
      const int first = f.purpose_is("Д"_cp) ? 23 : 28;
      p.insert(p.end(), {{first, n}, {first + 1, v.days}, {first + 2, v.dial_days}, {first + 3, v.indexed},
                         {first + 4, v.dial_sum}});
    }
  } else if ((f.place == 7 && f.purpose_is("У"_cp)) || f.place == 3) {
    if (f.visit())
      p.insert(p.end(), {{36, n}, {37, v.units}, {39, v.indexed}});
    else
      p.push_back({38, n});
  }
  // The dental columns are added to whatever the place gave above, without looking at the place.
  if (s.c.VID == kF6OutpatientDental) {
    if (f.appeal()) {
      p.push_back({41, n});
    } else {
      p.push_back({40, n});
      if (f.tagged(kRehab)) p.push_back({41, n});
    }
  }
  // The totals stand outside the place branches, so a row that matched none of them still reaches
  // 42 and 43.
  p.insert(p.end(), {{42, v.sum}, {43, v.indexed}});
  if (s.extra) p.push_back({44, v.tar1_s});
  return p;
}

Placement place_outpatient_modernisation(const SlotFacts& f, const SlotValues& v) {
  if (f.speciality >= 1400 && f.speciality <= 1403) return {{2, v.count}, {5, v.federal}};
  if (f.speciality == 1414 || f.speciality == 1415) return {{3, v.count}, {6, v.federal}};
  // Only this last group carries fund money and the joint total: 10000 federal and 5000 fund put
  // 15000 into column 9.
  return {{4, v.count}, {7, v.federal}, {8, v.fund}, {9, v.federal + v.fund}};
}

Placement place_volume_sums(const Form6Setup& s, const SlotFacts& f, const SlotValues& v) {
  const Cents n = counted(f, v.count);
  // An appeal gives its count and nothing else: no units, no sum and no extra tariff.
  if (f.appeal()) return {{12, n}};
  const Cents units = s.c.VID == kF6DentalSums ? v.units : 0;
  Placement p;
  // Columns 10, 11 and 21 remain for visits of an appeal and for single rehabilitation visits, the
  // latter also adding to 12. The urgent tag is tested first, so it wins over both.
  int pair = 10, sum = 21;
  if (f.tagged(kUrgent)) {
    pair = 8, sum = 20;
  } else if (f.obr_vis == 0 && f.tagged(kRehab)) {
    p.push_back({12, n});
  } else if (f.obr_vis == 0) {
    // Either PURPOSE or PURP7 may mark treatment. Such a visit fills 4, 5 and 18, another one 2, 3
    // and 17, and both fill the subtotals 6, 7 and 19.
    const bool treatment = f.purpose_is("Л"_cp) || f.purp7.rfind(std::string("Л"_cp), 0) == 0;
    pair = treatment ? 4 : 2;
    sum = treatment ? 18 : 17;
    p.insert(p.end(), {{6, n}, {7, units}, {19, v.indexed}});
  }
  p.insert(p.end(), {{pair, n}, {pair + 1, units}, {sum, v.indexed}, {13, n}, {14, units}, {22, v.indexed}});
  if (s.extra) p.push_back({s.year == 2024 ? 25 : 23, v.tar1_s});
  return p;
}

Placement place_polyclinic_volumes(const SlotFacts& f, const SlotValues& v) {
  const Cents n = counted(f, v.count);
  const bool para = f.paramedic();
  const bool urgent = f.tagged(kUrgent);
  Placement p;
  if (f.place == 1 || f.place == 2) {
    if (f.dialysis()) return {{f.detail == 3 ? 48 : 47, f.detail == 3 ? v.dial_days : n}};
    if (f.appeal()) return {{para ? 11 : 6, n}, {17, n}, {40, n}};
    if (urgent) {
      // Columns 12 and 13 are place 1, 14 and 15 place 2, with the paramedic second: a paramedic
      // at place 2 gives 12 + 1 + 2 = 15.
      p.push_back({12 + (para ? 1 : 0) + (f.place == 2 ? 2 : 0), n});
    } else {
      // At place 2 the purpose no longer matters: a paramedic there gives 7 + 2 = 9, while at
      // place 1 treatment gives 7 and another purpose 8.
      const int column = (para ? 7 : 2) + (f.place == 2 ? 2 : (f.purpose_is("Л"_cp) ? 0 : 1));
      p.insert(p.end(), {{para ? 10 : 5, n}, {column, n}});
    }
    p.insert(p.end(), {{16, n}, {39, n}});
    if (!urgent && f.tagged(kRehab)) p.insert(p.end(), {{para ? 11 : 6, n}, {17, n}, {40, n}});
    return p;
  }
  if (f.place == 6) {
    if (f.dialysis() && f.ksg_sluch == 0) return {{f.detail == 3 ? 50 : 49, f.detail == 3 ? v.dial_days : n}};
    const int first = f.purpose_is("Д"_cp) ? 41 : 44;
    return {{first, n}, {first + 1, v.days}, {first + 2, v.dial_days}};
  }
  if ((f.place == 7 && f.purpose_is("У"_cp)) || f.place == 3) {
    if (f.appeal()) return {{para ? 31 : 24, n}, {38, n}, {40, n}};
    if (urgent) {
      p.insert(p.end(), {{para ? 34 : 32, n}, {para ? 35 : 33, v.units}});
    } else {
      p.insert(p.end(), {{para ? 29 : 22, n}, {para ? 30 : 23, v.units}});
      // A PURP7 of one space means not filled, and such a row stays only in the general pair
      // above. A paramedic's row with a PURP7 not beginning with "Л" gives 25 + 2 = 27 and 28.
      if (f.purp7 != " " && !f.purp7.empty()) {
        const int first = (para ? 25 : 18) + (f.purp7.rfind(std::string("Л"_cp), 0) == 0 ? 0 : 2);
        p.insert(p.end(), {{first, n}, {first + 1, v.units}});
      }
    }
    p.insert(p.end(), {{36, n}, {37, v.units}, {39, n}});
  }
  return p;
}

Placement place_dispensary(const SlotFacts& f, const SlotValues& v) {
  static const std::pair<int, int> kFirst[] = {{1, 2}, {2, 10}, {7, 14}, {8, 18}, {9, 24}, {10, 30}};
  int column = 0;
  for (const auto& [type, first] : kFirst)
    if (f.disp_typ == type) column = first;
  if (column == 0) return {};
  // Each type has two level pairs side by side: type 2 gives 10 and 11 at level 1, and 12 and 13
  // at another level.
  if (f.disp_level != 1) column += 2;
  const Cents n = f.tagged("DETAIL") ? 0 : v.count;
  Placement p{{column, n}, {column + 1, v.indexed}};
  // For type 1 the pair four columns further repeats the row: level 1 gives 6 and 7, another level
  // 8 and 9.
  if (f.disp_typ == 1 && f.pens == "S") p.insert(p.end(), {{column + 4, n}, {column + 5, v.indexed}});
  const int total = f.disp_typ < 9 ? 22 : f.disp_typ == 9 ? 28 : 34;
  p.insert(p.end(), {{total, n}, {total + 1, v.indexed}});
  return p;
}

Placement place_examinations(const SlotFacts& f, const SlotValues& v) {
  const Cents n = f.detail != 0 ? 0 : v.count;
  Placement p;
  if (f.disp_typ == 3) {
    p.insert(p.end(), {{2, n}, {3, v.indexed}});
    if (f.pens == "S") p.insert(p.end(), {{4, n}, {5, v.indexed}});
  } else if (f.disp_typ >= 4 && f.disp_typ <= 6) {
    // Types 4 to 6 take four columns each, two per level. Type 5 at a level other than 1 gives 6 +
    // 4 + 2 = 12 and 13.
    const int column = 6 + 4 * (f.disp_typ - 4) + (f.disp_level != 1 ? 2 : 0);
    p.insert(p.end(), {{16, n}, {17, v.indexed}, {column, n}, {column + 1, v.indexed}});
  }
  p.insert(p.end(), {{18, n}, {19, v.indexed}});
  return p;
}

}  // namespace lorgis::forms
