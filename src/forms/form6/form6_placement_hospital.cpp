// Form 6 placement rules of hospital care, day stays, ambulance care,
// per-capita financing and paraclinic care.
#include "forms/form6/form6_placement.h"
#include "text/cp866.h"

namespace lorgis::forms {

namespace {

bool purpose_k(const SlotFacts& f) { return f.purpose_is("К"_cp); }
// Rows of counted services (DETAIL 3) are kept out, so they never enter the over-base blocks that
// depend on this test.
bool over_base_4(const SlotFacts& f) { return f.over_base == 4 && f.detail != 3; }

Placement hospital_by_source(const SlotFacts& f, const SlotValues& v) {
  Placement p;
  if (purpose_k(f)) {
    const bool hmp = f.hmp_id != 0;
    // The first column of the group changes its measure with the place: cases at place 5, bed days
    // elsewhere. A nonzero hmp_id moves the row to 4, 5 and 9.
    p.insert(p.end(), {{hmp ? 4 : 2, f.place == 5 ? v.cases : v.bed_days},
                       {hmp ? 5 : 3, v.stat_bed_days},
                       {hmp ? 9 : 8, v.indexed}});
  } else if (f.purpose_is("Д"_cp)) {
    p.insert(p.end(), {{6, v.bed_days}, {7, v.stat_bed_days}, {10, v.indexed}});
  }
  // The total takes the row whatever its purpose, including one that filled no group above.
  p.push_back({11, v.indexed});
  return p;
}

Placement hospital_modernisation(const Form6Setup& s, const SlotFacts& f, const SlotValues& v) {
  Placement p;
  // TARMES 3 admits every row, 1 only rows with federal money, and another value only rows without
  // it. With TARMES 2 and federal 0 both sides are false, hence equal, and the row is admitted.
  const bool admitted = s.c.TARMES == 3 || (s.c.TARMES == 1) == (v.federal != 0);
  if (admitted && purpose_k(f)) {
    if (f.place == 5 || f.place == 15 || f.place == 9)
      p.insert(p.end(), {{2, v.cases}, {3, v.bed_days}, {4, v.stat_cases}, {5, v.stat_bed_days}, {6, v.federal},
                         {7, v.fund}});
    else if (f.place == 4 || f.place == 14)
      p.insert(p.end(), {{8, v.bed_days}, {9, v.cases}, {10, v.stat_cases}, {11, v.stat_bed_days}, {12, v.federal},
                         {13, v.fund}});
  }
  // The filter above governs only the detailed columns; a row it rejects still adds its federal
  // and fund money here.
  p.insert(p.end(), {{14, v.federal}, {15, v.fund}, {16, v.federal + v.fund}});
  return p;
}

// The extra-financed high-tech block 36-40 (cases and days in the order the caller gives).
void extra_block(Placement& p, Cents first, Cents second, const SlotValues& v) {
  p.insert(p.end(), {{36, first}, {37, second}, {38, v.stat_cases}, {39, v.stat_bed_days}, {40, v.indexed}});
}

}  // namespace

Placement place_hospital(const Form6Setup& s, const SlotFacts& f, const SlotValues& v) {
  // The order matters: a run with VIDSTAC 9 gets the by-source columns even when its programme is
  // 2. The two layouts give the same column numbers different meanings.
  if (s.c.VIDSTAC == 9) return hospital_by_source(f, v);
  if (s.c.VIDTAR == 2) return hospital_modernisation(s, f, v);
  Placement p;
  const bool before_2011 = s.year < 2011;
  if (purpose_k(f) && (f.place == 5 || f.place == 15 || f.place == 9)) {
    p.insert(p.end(), {{2, v.cases}, {3, v.bed_days}, {4, v.stat_cases}, {5, v.stat_bed_days}});
    // The dialysis sum goes to the block's own column and to 41, which the three branches share as
    // a common total.
    if (v.dial_days != 0) p.insert(p.end(), {{6, v.dial_days}, {8, v.dial_sum}, {41, v.dial_sum}});
    p.insert(p.end(), {{7, v.indexed}, {9, v.care_days}, {10, v.care_indexed}});
    if (before_2011) p.push_back({28, v.cases});
    if (s.extra) {
      p.insert(p.end(), {{34, v.tar1_s}, {35, v.tar2_s}});
      // The extra block repeats amounts already placed above. This branch passes cases before bed
      // days, while places 4 and 14 pass bed days first, following the order of their own columns.
      if (over_base_4(f) || f.fin_src == 3) extra_block(p, v.cases, v.bed_days, v);
    }
  } else if (purpose_k(f) && (f.place == 4 || f.place == 14)) {
    p.insert(p.end(), {{11, v.bed_days}, {12, v.cases}, {13, v.stat_cases}, {14, v.stat_bed_days}, {16, v.indexed}});
    if (v.dial_days != 0) p.insert(p.end(), {{15, v.dial_days}, {17, v.dial_sum}, {41, v.dial_sum}});
    if (before_2011) p.push_back({29, v.cases});
    if (s.extra) {
      p.insert(p.end(), {{34, v.tar1_s}, {35, v.tar2_s}});
      if (over_base_4(f) || f.fin_src == 3) extra_block(p, v.bed_days, v.cases, v);
    }
  } else if (f.purpose_is("Д"_cp)) {
    // Dialysis gets its own columns only when both ksg_sluch and hmp_id are 0. Otherwise the row
    // is an ordinary day stay and shows its services in 22 and their sum in 24.
    if (f.ksg_sluch == 0 && f.hmp_id == 0 && f.dialysis()) {
      p.push_back(f.detail == 3 ? Put{26, v.dial_days} : Put{25, v.bed_days});
      p.push_back({27, dialysis_sum(s, f, v)});
    } else {
      p.insert(p.end(), {{18, v.bed_days}, {19, v.cases}, {20, v.stat_cases}, {21, v.stat_bed_days},
                         {22, v.dial_days}, {24, v.dial_sum}, {41, v.dial_sum}, {23, v.indexed}});
      if (s.extra && over_base_4(f)) extra_block(p, v.cases, v.bed_days, v);
      if (before_2011) p.push_back({29, v.cases});
    }
  }
  // Care sums join the totals here: a sum of 100000 with a care sum of 20000 puts 120000 into
  // column 30.
  p.insert(p.end(), {{30, v.sum + v.care_sum}, {31, v.indexed + v.care_indexed}});
  if (before_2011) p.insert(p.end(), {{32, v.stat_cases}, {33, v.stat_bed_days}});
  return p;
}

namespace {

Placement day_stay_place6(const Form6Setup& s, const SlotFacts& f, const SlotValues& v) {
  Placement p;
  if (f.dialysis() && f.ksg_sluch == 0) {
    p.push_back(f.detail == 3 ? Put{23, v.dial_days} : Put{22, v.count});
    p.push_back({24, dialysis_sum(s, f, v)});
  } else {
    const bool frozen = f.over_base == 9;
    // The tests run from the narrowest to the widest, so over_base 9 wins over the tag, and the
    // tag over the purpose. The blocks begin at 25, 17, 2 and 7.
    const int first = frozen ? 25 : f.tagged("{EKO=1}") ? 17 : f.purpose_is("Д"_cp) ? 2 : 7;
    p.insert(p.end(), {{first, v.count}, {first + 1, v.days}});
    // The block at 25 is only three columns wide. Five would run into 28 and 29, which
    // day_stay_hospital fills.
    if (frozen) {
      p.push_back({first + 2, v.indexed});
    } else {
      p.insert(p.end(), {{first + 3, v.indexed}, {first + 2, v.dial_days}, {first + 4, v.dial_sum}, {35, v.dial_sum}});
    }
    if (f.over_base == 10 || f.over_base == 12) p.insert(p.end(), {{39, v.count}, {40, v.days}, {41, v.indexed}});
    // Dialysis rows skip the count and day totals in 31 and 32 but do enter the money totals 33
    // and 34 below.
    p.insert(p.end(), {{31, v.count}, {32, v.days}});
  }
  p.insert(p.end(), {{33, v.sum}, {34, v.indexed}});
  return p;
}

Placement day_stay_hospital(const Form6Setup& s, const SlotFacts& f, const SlotValues& v) {
  Placement p;
  if (f.ksg_sluch == 0 && f.hmp_id == 0 && f.dialysis()) {
    p.push_back(f.detail == 3 ? Put{23, v.dial_days} : Put{22, v.bed_days});
    p.push_back({24, dialysis_sum(s, f, v)});
  } else {
    // A DETAIL 3 row stays in the ordinary block even when hmp_id is set, because only that block
    // has columns for services and their sum.
    if (f.hmp_id == 0 || f.detail == 3)
      p.insert(p.end(), {{12, v.bed_days}, {13, v.stat_bed_days}, {15, v.indexed}, {14, v.dial_days},
                         {16, v.dial_sum}, {35, v.dial_sum}});
    else
      p.insert(p.end(), {{28, v.bed_days}, {29, v.stat_bed_days}, {30, v.indexed}});
    p.insert(p.end(), {{31, v.bed_days}, {32, v.stat_bed_days}});
    if (s.extra && over_base_4(f)) p.insert(p.end(), {{36, v.bed_days}, {37, v.stat_bed_days}, {38, v.indexed}});
    if (s.extra && (f.over_base == 10 || f.over_base == 12))
      p.insert(p.end(), {{39, v.bed_days}, {40, v.stat_bed_days}, {41, v.indexed}});
  }
  p.insert(p.end(), {{33, v.sum}, {34, v.indexed}});
  return p;
}

}  // namespace

Placement place_day_stay(const Form6Setup& s, int group, const SlotFacts& f, const SlotValues& v) {
  // Any group other than 1 is treated as hospital rows.
  return group == 1 ? day_stay_place6(s, f, v) : day_stay_hospital(s, f, v);
}

namespace {

// Returns 0 for a specialty without a column, and place_ambulance then drops the whole row, totals
// included.
int thrombolysis_column(int speciality) {
  switch (speciality) {
    case 2052: return 2;
    case 2053: return 3;
    case 2054: return 4;
    case 2902: return 5;
    default: return 0;
  }
}

// Here 0 only means that the team has no column of its own; the call is still counted among the
// specialised teams in 15.
int team_column(int sp_spec) {
  switch (sp_spec) {
    case 2: return 16;
    case 6: return 17;
    case 5: return 18;
    case 9: return 19;
    case 7: return 20;
    case 8: return 21;
    default: return 0;
  }
}

}  // namespace

Placement place_ambulance(const Form6Setup& s, const SlotFacts& f, const SlotValues& v) {
  // Without date_tar the call keeps its count but brings no money.
  const Cents call_sum = f.date_tar ? v.sum : 0;
  if (s.c.VIDPF == 8 || s.c.VIDPF == 9) {
    int column = 0;
    if (s.c.VIDPF == 8) {
      column = thrombolysis_column(f.speciality);
    } else {
      // Columns 4 and 5 serve typed 0 or the age tag, 2 and 3 the rest; sp_spec 7 takes the first
      // of its pair. A row with typed 1, no tag and sp_spec 7 gives 2.
      const bool grown = f.typed == 0 || f.tagged("{AGE=1-17}");
      column = (grown ? 4 : 2) + (f.sp_spec == 7 ? 0 : 1);
    }
    if (column == 0) return {};
    // The sum stands six columns after its count. Counts occupy 2 to 5 and sums 8 to 11, which
    // leaves 6 and 7 free for the totals.
    return {{column, v.count}, {6, v.count}, {column + 6, call_sum}, {7, call_sum}};
  }
  Placement p;
  if (f.date_tar) {
    const int first = f.tagged("TLT") ? 7 : 9;
    p.insert(p.end(), {{first, v.count}, {first + 1, call_sum}, {11, call_sum}});
  }
  p.push_back({12, v.count});
  if (f.paramedic()) {
    p.push_back({14, v.count});
  } else if (f.sp_spec == 1 || f.sp_spec == 10 || f.sp_spec == 3) {
    // The paramedic test comes first, so a paramedic row goes to 14 even when its sp_spec is 1, 3
    // or 10.
    p.push_back({13, v.count});
  } else {  // a specialised team counts as such and in its own column
    p.push_back({15, v.count});
    if (const int own = team_column(f.sp_spec)) p.push_back({own, v.count});
  }
  return p;
}

Placement place_per_capita(const Form6Setup& s, const PerCapitaAmounts& a) {
  const bool population_shown = s.single_month();
  switch (s.c.VID) {
    case kF6Ambulance: {
      Placement p;
      if (population_shown) p.push_back({2, a.population});
      p.push_back({4, a.total});
      // Periods are compared as year-and-month text, which sorts in calendar order because the
      // width is fixed.
      if (s.period_begin() >= "201608") p.push_back({11, a.total});
      if (s.extra && s.period_end() == "202411") p.push_back({6, a.sum_d});
      return p;
    }
    case kF6OutpatientSums:
    case kF6DentalSums:
    case kF6OutpatientDentalSums:
      // These columns are shared with place_volume_sums: its indexed total also goes to 22, so
      // per-capita money joins the total of the row.
      return {{15, a.total}, {22, a.total}, {23, a.sum_a}, {24, a.sum_c}, {16, a.sum_d}, {25, a.sum_d}};
    default: {
      Placement p;
      if (population_shown) p.push_back({2, a.population});
      p.push_back({4, a.total});
      if (s.c.VIDTAR != 6 && s.c.VIDTAR != 8) p.push_back({42, a.total});
      // Column 44 is listed twice on purpose of the sum: apply adds sum_d and extra_a together.
      // Column 43 is also the indexed total of place_outpatient.
      p.insert(p.end(), {{43, a.total}, {6, a.sum_a}, {8, a.sum_c}, {10, a.sum_d}, {44, a.sum_d}, {44, a.extra_a}});
      return p;
    }
  }
}

int paraclinic_block(int stacionar) {
  switch (stacionar) {
    case 0: return 1;
    case 3: return 2;
    case 1: return 3;
    case 2: return 4;
    default: return 1;
  }
}

// A block is 5 columns wide for purpose 19, 6 for purpose 18 and 3 for the others, after the
// totals at the front. Purpose 18, block 3 begins at 9 + 6 * 2 = 21.
int paraclinic_block_first(int purpose, int block) {
  if (purpose == 19) return 8 + 5 * (block - 1);
  if (purpose == 18) return 9 + 6 * (block - 1);
  return 6 + 3 * (block - 1);
}

bool is_haemodialysis(std::string_view code) { return code == "01.63.001" || code == "01.63.011"; }
bool is_peritoneal_dialysis(std::string_view code) { return code == "01.63.002"; }
bool is_ct(std::string_view code) {
  return code == "01.62.001" || code.starts_with("01.62.01") || code.starts_with("01.62.1");
}
bool is_mri(std::string_view code) {
  return code == "01.62.002" || code.starts_with("01.62.02") || code.starts_with("01.62.2");
}

Placement GETMASPAR(int purpose, int vidtar, const ParaclinicSlot& s) {
  const int first = paraclinic_block_first(purpose, paraclinic_block(s.stacionar));
  const std::string_view code = s.rsrch_id;
  Placement p;
  if (purpose == 19) {
    if (is_haemodialysis(code)) p.insert(p.end(), {{first, s.count}, {first + 1, s.indexed}, {2, s.count}, {3, s.indexed}});
    if (is_peritoneal_dialysis(code))
      p.insert(p.end(), {{first + 2, s.count}, {first + 3, s.indexed}, {4, s.count}, {5, s.indexed}});
    // This runs for each examination, so a code of neither dialysis kind still enters the block's
    // sum and the totals 6 and 7.
    p.insert(p.end(), {{first + 4, s.indexed}, {6, s.sum}, {7, s.indexed}});
  } else if (purpose == 18) {
    if (is_ct(code)) p.insert(p.end(), {{first, s.count}, {first + 1, s.indexed}, {2, s.count}, {3, s.indexed}});
    if (is_mri(code)) p.insert(p.end(), {{first + 2, s.count}, {first + 3, s.indexed}, {4, s.count}, {5, s.indexed}});
    p.insert(p.end(), {{6, s.count}, {7, s.sum}, {8, s.indexed}, {first + 4, s.count}, {first + 5, s.indexed}});
  } else if (vidtar == 2) {
    // Programme 2 has no blocks by directing unit, so first is not used and only the totals are
    // filled.
    p.insert(p.end(), {{2, s.count}, {3, s.units}, {4, s.federal}, {5, s.fund}});
  } else {
    p.insert(p.end(), {{2, s.count}, {first, s.count}, {3, s.units}, {first + 1, s.units}, {4, s.sum},
                       {5, s.indexed}, {first + 2, s.indexed}});
  }
  return p;
}

Placement GETMASKTCOMPL(int complexity, std::string_view code, Cents count, Cents sum) {
  int c = complexity + 1;
  // The pair number is the complexity plus one. With complexity 0 the code "01.62.013" has '3' as
  // its ninth character and gives pair 4; a short code or a non-digit there gives pair 1.
  if (complexity == 0) c = code.size() >= 9 && code[8] >= '0' && code[8] <= '9' ? code[8] - '0' + 1 : 1;
  int k = 0;
  if (code == "01.62.001" || code.starts_with("01.62.01")) k = 1;
  if (code == "01.62.002" || code.starts_with("01.62.02")) k = 2;
  if (k == 0) return {};
  // Each kind takes 18 columns, eight pairs and a total, and the third group sums both kinds. Code
  // "01.62.023" with complexity 0 gives k = 2, base 18 and c = 4: columns 26 and 27, totals 36 and
  // 37, then 44, 45, 54 and 55.
  const int base = 18 * (k - 1);
  return {{base + 2 * c, count}, {base + 2 * c + 1, sum}, {base + 18, count}, {base + 19, sum},
          {36 + 2 * c, count}, {37 + 2 * c, sum}, {54, count}, {55, sum}};
}

}  // namespace lorgis::forms
