// Form 6's setup and rows, the column set builder, and one set per kind of
// care with the titles above it.
#include "forms/form6/form6_columns.h"

#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::forms {

// Gives form 6 its run-wide answers: period texts, row cells, the column set with its captions,
// and the title. form6_columns picks a set by VID, and the set functions fill a SetBuilder in
// column order, then take the result. Column numbers count from 1, the name column, so a row's
// cells begin at column 2 and header groups use the same numbers. form6_conditions supplies the
// period and flags that settle captions and optional columns. Period texts are the year plus a
// two-digit month, such as "202303", so they can be compared as text.
std::string Form6Setup::period_end() const { return std::to_string(year) + xbase::strzero(nend, 2, 0); }
std::string Form6Setup::period_begin() const { return std::to_string(year) + xbase::strzero(nbeg, 2, 0); }

// Column 2 is stored in cells[0], so column 5 lands in cells[3]. A number below 2 or past the
// row's size is dropped silently, so cells must be sized before values are added.
void Form6Row::add(int column, Cents value) {
  const int i = column - 2;
  if (i >= 0 && i < static_cast<int>(cells.size())) cells[static_cast<std::size_t>(i)] += value;
}

// Uses the same shift of two as add. A column outside the row reads as 0, which a caller cannot
// tell from a column that summed to nothing.
Cents Form6Row::at(int column) const {
  const int i = column - 2;
  return i >= 0 && i < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(i)] : 0;
}

namespace form6_detail {

SetBuilder::SetBuilder(std::string name_caption, int name_width) {
  reports::ColumnDef d;
  d.id = "1";
  d.caption = reports::always(std::move(name_caption));
  d.width = name_width;
  d.fixed = true;
  d.total = false;
  set_.columns.push_back(std::move(d));
}

SetBuilder& SetBuilder::col(reports::VariantText caption, int width, int decimals) {
  reports::ColumnDef d;
  // The size is read before the push: with just the name column present it is 1, so the first col
  // call gets id "2".
  d.id = std::to_string(set_.columns.size() + 1);
  d.caption = std::move(caption);
  d.width = width;
  d.decimals = decimals;
  set_.columns.push_back(std::move(d));
  return *this;
}

// The modifiers change columns.back(), so each must follow its own col call directly; called
// before any col, it would alter the name column.
SetBuilder& SetBuilder::no_total() { set_.columns.back().total = false; return *this; }
SetBuilder& SetBuilder::no_zero() { set_.columns.back().show_zero = false; return *this; }
SetBuilder& SetBuilder::fixed() { set_.columns.back().fixed = true; return *this; }
SetBuilder& SetBuilder::kept_when(std::string flag) { set_.columns.back().kept_when = std::move(flag); return *this; }
// The flag is just a name here. form6_conditions inserts "pens" and no other, so a column tied to
// a different flag needs that flag added there too.
SetBuilder& SetBuilder::present_when(std::string flag) {
  set_.columns.back().present_when = std::move(flag);
  return *this;
}

// Both ends are inclusive column numbers and are not checked against count(), so inserting a
// column means shifting the ranges of later groups by hand.
SetBuilder& SetBuilder::top(reports::VariantText caption, int first, int last) {
  set_.top.push_back(reports::GroupDef{std::move(caption), first, last, {}});
  return *this;
}

SetBuilder& SetBuilder::second(std::string caption, int first, int last) {
  set_.second.push_back(reports::GroupDef{reports::always(std::move(caption)), first, last, {}});
  return *this;
}

SetBuilder& SetBuilder::fix_range(int first, int last) {
  // The upper end is cut at the columns present at the time of the call, so fixing has to come
  // after adding. 'first' must be at least 1, because n - 1 is the index.
  for (int n = first; n <= last && n <= count(); ++n) set_.columns[static_cast<std::size_t>(n - 1)].fixed = true;
  return *this;
}

reports::VariantText since(std::string before, std::string from, std::string after) {
  // The empty start sorts before any period, so the first text serves from the beginning. A bare
  // year works beside a six-digit period as text: "2017" sorts after "201612" and before "201701".
  return {reports::PeriodText{"", std::move(before)}, reports::PeriodText{std::move(from), std::move(after)}};
}

}  // namespace form6_detail

std::string form6_sum_caption(int vidtar) {
  return std::string(vidtar == 6 || vidtar == 8 ? "Сумма"_cp : "Сумма|с/инд"_cp);
}

std::string form6_name_caption(const Form6Setup& s) {
  // VIDFIN 1 is tested first, so it wins over lter when both are set.
  std::string word(s.c.VIDFIN == 1 ? "СМО"_cp : s.lter ? "филиала"_cp : "МО"_cp);
  return std::string("Наименование "_cp) + word;
}

reports::ColumnSet form6_columns(const Form6Setup& s) {
  switch (s.c.VID) {
    case kF6Polyclinic:
    case kF6OutpatientDental:
      return s.c.VIDTAR == 2 ? form6_modernisation_columns(s) : form6_outpatient_columns(s);
    case kF6OutpatientSums:
    case kF6DentalSums:
    case kF6OutpatientDentalSums: return form6_volume_sum_columns(s);
    case kF6PolyclinicVolumes: return form6_polyclinic_volume_columns(s);
    case kF6Dispensarisation: return form6_dispensary_columns(s);
    case kF6Examinations: return form6_examination_columns(s);
    case kF6Hospital: return form6_hospital_columns(s);
    case kF6DayStays: return form6_day_stay_columns(s);
    case kF6Ambulance: return form6_ambulance_columns(s);
    case kF6Paraclinic: return form6_paraclinic_columns(s);
    default: return form6_outpatient_columns(s);
  }
}

int form6_value_columns(const Form6Setup& s) {
  const int all = static_cast<int>(form6_columns(s).columns.size()) - 1;
  const bool pensioners = s.c.VID == kF6Polyclinic || s.c.VID == kF6OutpatientDental;
  // The outpatient set has 53 columns, so all is 52 and a row carries 50 cells, for columns 2 to
  // 51; the modernisation set has 11, which leaves 8. This holds because the pensioners' pair
  // stands last in both sets.
  return pensioners ? all - 2 : all;
}

reports::ColumnConditions form6_conditions(const Form6Setup& s) {
  // The first month decides the captions, so a run that crosses a change keeps the older wording
  // throughout.
  reports::ColumnConditions c{s.period_begin(), {}};
  if (s.pens) c.flags.insert("pens");
  return c;
}

namespace {

std::string outpatient_extra(const Form6Setup& s) {
  if (!s.extra) return {};
  std::string t(" (включая доп.фин. из средств МБТ субъекта"_cp);
  // Runs of 2024 that end in November or December name a second source as well; the closing
  // bracket follows either wording.
  if (s.year == 2024 && s.nend >= 11) t += "/ФФОМС"_cp;
  return t + ")";
}

std::string ambulance_words(int vidpf) {
  switch (vidpf) {
    case 2: return std::string("(с учетом проведения ТЛТ и мед.эвакуации)"_cp);
    case 8: return std::string(", оказанной с проведением ТЛТ,"_cp);
    case 9: return std::string(", оказанной с проведением мед.эвакуации),"_cp);
    case 0: return std::string(", оказанной с проведением ТЛТ и мед.эвакуации),"_cp);
    default: return {};
  }
}

std::string paraclinic_title(const Form6Setup& s, const std::string& title) {
  std::string t = std::string("Сводный отчет по паракл.услугам '"_cp) + s.purpose_name + "'" + title;
  // VIDLPU 2 adds no referral note; 0 names the polyclinic and any other value the hospital.
  if (s.c.VIDLPU != 2)
    t += std::string("|(по направлениям из "_cp) + std::string(s.c.VIDLPU == 0 ? "поликлиники"_cp : "стационара"_cp) + ")";
  return t;
}

}  // namespace

std::string form6_title(const Form6Setup& s, const std::string& title) {
  switch (s.c.VID) {
    case kF6Polyclinic: return std::string("Сводный отчет по поликлинике "_cp) + title + outpatient_extra(s);
    case kF6OutpatientDental:
      return std::string("Сводный отчет по АПП (вкл.стоматологию) "_cp) + title + outpatient_extra(s);
    case kF6OutpatientSums: return std::string("Объемы и суммы по АПП "_cp) + title + outpatient_extra(s);
    case kF6DentalSums: return std::string("Объемы и суммы по стоматологии "_cp) + title + outpatient_extra(s);
    case kF6OutpatientDentalSums:
      return std::string("Объемы и суммы по АПП (вкл.стоматологию) "_cp) + title + outpatient_extra(s);
    case kF6PolyclinicVolumes: return std::string("Сводный отчет по объемам в поликлинике "_cp) + title;
    case kF6Dispensarisation: return std::string("Сводный отчет по диспансеризации "_cp) + title;
    case kF6Examinations: return std::string("Сводный отчет по мед.осмотрам "_cp) + title;
    case kF6Hospital: {
      std::string t = std::string("Сводный отчет по стационару "_cp) + title;
      // The 2015 wording holds for that year alone, as does the 2015 caption of column 34 in
      // form6_hospital_columns.
      if (s.extra)
        t += s.year == 2015 ? " (включая доп.лек.обеспечению за счет средств НСЗ ФФОМС)"_cp
                            : " (включая доп.фин. из средств МБТ субъекта)"_cp;
      return t;
    }
    case kF6DayStays: {
      std::string t = std::string("Сводный отчет по МП, оказанной в условиях дневных стационаров "_cp) + title;
      if (s.extra) t += " (включая доп.фин. из средств МБТ субъекта)"_cp;
      return t;
    }
    case kF6Ambulance: {
      std::string t = std::string("Сводный отчет по скорой помощи "_cp) + ambulance_words(s.c.VIDPF) + title;
      if (s.extra) t += " (включая доп.фин. из средств МБТ ФФОМС)"_cp;
      return t;
    }
    case kF6Paraclinic: return paraclinic_title(s, title);
    default: return title;
  }
}

}  // namespace lorgis::forms
