// Form 4's paraclinic part: the filter and scan of the PAR rows of an МО
// month and the paraclinic tables of kind 3.
#include "forms/form4/form4_paraclinic.h"

#include <algorithm>

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/year_menu.h"
#include "forms/form4/form4_columns.h"
#include "forms/form4/form4_outpatient.h"
#include "forms/road/report_run.h"
#include "forms/rows/statement_filters.h"
#include "forms/rows/statement_slots.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using S = std::string;

// A field that cannot be read counts as empty, so the caller needs no error path of its own.
bool empty_field(storage::WorkArea& area, std::string_view field) {
  auto v = area.get(field);
  return !v.ok() || xbase::empty(*v);
}

}  // namespace

// The tests run from the row's kind to its category, and the first that fails ends the check with
// nullopt. A row that passes them all keeps the sign found on the way, which the caller multiplies
// into each value.
std::optional<int> paraclinic_row_sign(storage::WorkArea& par, const ParaclinicFilter& f, int month, int NBEG,
                                       int NEND) {
  if (!report_kind_admits(par, f.VIDOTH)) return std::nullopt;
  const int over_base = app::field_num(par, "OVER_BASE");
  // VIDSTAC 1 keeps rows within the base programme, 3 those paid over it and 0 both. Any other
  // value admits no paraclinic row at all.
  if (f.VIDSTAC == 1 && over_base != 0) return std::nullopt;
  if (f.VIDSTAC == 3 && over_base == 0) return std::nullopt;
  if (f.VIDSTAC != 0 && f.VIDSTAC != 1 && f.VIDSTAC != 3) return std::nullopt;
  const int over_mz = app::field_num(par, "OVER_MZ");
  const bool resubmitted = app::field_num(par, "PR_NOV") == 2;
  // VIDMZ 2 takes every OVER_MZ except 3, other values need an exact match. With VIDMZ 1 a row
  // with PR_NOV 2 also passes, whatever its OVER_MZ, once the user has answered yes to the
  // resubmission question.
  const bool volume = f.VIDMZ == 2 ? over_mz != 3
                                   : over_mz == f.VIDMZ || (f.VIDMZ == 1 && resubmitted && !f.resubmitted_default);
  if (!volume) return std::nullopt;
  // Passing the volume test is not enough: this call can still turn the row away, and it alone
  // decides between plus and minus.
  const std::optional<int> sign = resubmission_sign(par, f.VIDMZ, f.resubmitted_default, month, NBEG, NEND);
  if (!sign) return std::nullopt;
  // Any FELD other than 0 and 1, such as the default -1, switches this filter off.
  if ((f.FELD == 0 || f.FELD == 1) && app::field_num(par, "TYPED") != f.FELD) return std::nullopt;
  const int category = app::field_num(par, "CATEGORY");
  if ((f.VIDFMBA == 1 && category >= 5) || (f.VIDFMBA == 2 && category < 5)) return std::nullopt;
  // Categories come in pairs four apart: VIDCATEG 2 admits 2 and 6. The VIDFMBA test above has
  // already cut the range at 5, so together they can leave just one of the pair.
  if (f.VIDCATEG != 0 && category != f.VIDCATEG && category != f.VIDCATEG + 4) return std::nullopt;
  return sign;
}

// Example for vid 13, smo 3, joined 7: the key "0712" becomes "0312", while "0512" comes back
// unchanged. Keys shorter than two characters are returned as they are.
std::string joined_financing_key(const std::string& key, int vid, int smo, int joined) {
  if (vid != 13) return key;
  if (joined == 0 || key.size() < 2 || std::atoi(key.substr(0, 2).c_str()) != joined) return key;
  return xbase::strzero(smo, 2, 0) + key.substr(2);
}

namespace {

// Whether the speciality of the PAR row carries the COVID-19 RNA test tag:
// read from the row's own speciality, wherever DOC stands (the statement
// rows walked before may have left it on theirs).
Result<bool> covid_test(storage::Workspace& ws, int speciality) {
  storage::WorkArea* doc = ws.find("DOC");
  if (doc == nullptr) return false;
  app::PositionGuard guard(*doc);
  // A speciality that is not found is no error; it simply has no tag.
  LORGIS_TRY(doc->seek_key(app::str_n(speciality, 4)));
  return doc->found() && speciality_has_tag(doc, "CV19PCR=1");
}

// The slots of the current PAR row that count, each handed on.
Status par_row(ParaclinicScan& scan, const SlotReader& reader, int month) {
  storage::WorkArea& par = scan.par;
  ReportContext& r = scan.run.report;
  const ParaclinicFilter& f = scan.filter;
  const std::optional<int> sign = paraclinic_row_sign(par, f, month, r.NBEG, r.NEND);
  if (!sign) return ok_status();
  ParaclinicValues v;
  v.purpose = app::field_text(par, "PURPOSE");
  // The lookup in DOC is made for purpose "30" alone. The receiver of the values sees "90" and
  // needs no check of its own.
  if (v.purpose == "30") {
    auto covid = covid_test(scan.run.ws, app::field_num(par, "NPPDOCTOR"));
    if (!covid) return covid.take_error();
    if (*covid) v.purpose = "90";
  }
  v.stacionar = app::field_num(par, "STACIONAR");
  v.over_base = app::field_num(par, "OVER_BASE");
  const SlotValue units = v.purpose == "19" ? SlotValue::kBedDay : SlotValue::kUetAll;
  // The asked range is cut to the slots from kWorkingSlot to kPlainSlot; if nothing is left the
  // loop does not run. Months and slots count from 1, the APOP indexes from 0.
  for (int slot = std::max(r.NPOP1, kWorkingSlot); slot <= std::min(r.NPOP2, kPlainSlot); ++slot) {
    if (!r.APOP[static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(slot - 1)]) continue;
    // The key is stored in the shared report context before LFIN tests it, and it still stands
    // there while take runs for this slot.
    r.NSMOFIN = joined_financing_key(reader.smofin(slot), f.VID, f.smo, f.joined);
    const int insurer = std::atoi(r.NSMOFIN.substr(0, std::min<std::size_t>(2, r.NSMOFIN.size())).c_str());
    // There are two ways in. Either LFIN accepts the key and the insurer is unrestricted or, with
    // VIDFIN 1, equals the chosen one; or an identified row with DATE_LECH filled passes under
    // VIDOTH 3 and VIDFIN 2, regardless of the key and the insurer.
    const bool insurer_passes = (r.LFIN(r.NSMOFIN) && (f.smo == 0 || (f.VIDFIN == 1 && insurer == f.smo))) ||
                                (r.LIDENT && f.VIDOTH == 3 && f.VIDFIN == 2 && !empty_field(par, "DATE_LECH"));
    // The count decides whether the slot is handed on: a slot with sums but a zero count is
    // dropped. A count of 2 on a row with sign -1 becomes -200.
    v.n = to_hundredths(reader.num(SlotValue::kVisit, slot)) * *sign;
    if (!insurer_passes || v.n == 0) continue;
    v.u = to_hundredths(reader.num(units, slot)) * *sign;
    v.m = reader.kopecks(SlotValue::kSumma, slot) * *sign;
    v.k = reader.kopecks(SlotValue::kSumK, slot) * *sign;
    LORGIS_TRY(scan.take(v));
  }
  return ok_status();
}

}  // namespace

Status SVOD4PAR(ParaclinicScan& scan, int mo, int month) {
  storage::WorkArea& par = scan.par;
  // The seek and the loop below rely on PAR being ordered by МО and month: the scan stops at the
  // first row that differs in either.
  LORGIS_TRY(par.seek_key(app::str_n(mo, 4) + app::str_n(month, 2)));
  if (!par.found()) return ok_status();
  const SlotReader reader(par);
  while (!par.eof() && app::field_num(par, "NPPLPU") == mo && app::field_num(par, "MONTH") == month) {
    LORGIS_TRY(par_row(scan, reader, month));
    LORGIS_TRY(par.skip(1));
  }
  return ok_status();
}

namespace {

// The first cell of the block of a STACIONAR value; 0 for none.
int block_of(int stacionar) {
  // The blocks are four cells wide and must match the column groups of paraclinic_columns.
  switch (stacionar) {
    case 0: return 3;   // "АПП"
    case 3: return 7;   // "Дневной стационар при АПП"
    case 1: return 11;  // "Круглосуточный стационар"
    case 2: return 15;  // "Дневной стационар при КС"
    default: return 0;
  }
}

// The totals fill cells 19 to 22. Columns 23 to 26 are prices worked out from them, so the next
// stored cells are 27 and 28.
constexpr int kTotalBlock = 19;
constexpr int kOverBaseCount = 27;
constexpr int kOverBaseSum = 28;

void add_block(SectionRow& row, int first, const ParaclinicValues& v) {
  row.add(first, v.n);
  row.add(first + 1, v.u);
  row.add(first + 2, v.m);
  row.add(first + 3, v.k);
}

}  // namespace

// With stacionar 3 the values go to cells 7-10 and again to 19-22. An unknown stacionar reaches
// the totals alone. Rows over the base programme are counted in these blocks too, and the last two
// cells repeat their count and indexed sum.
void add_paraclinic(SectionRow& row, const ParaclinicValues& v) {
  if (const int first = block_of(v.stacionar); first != 0) add_block(row, first, v);
  add_block(row, kTotalBlock, v);
  if (v.over_base != 0) row.add(kOverBaseCount, v.n), row.add(kOverBaseSum, v.k);
}

namespace {

using form4_columns::col;
using form4_columns::group;
using reports::ColumnDef;

// Purposes whose units are priced always; the others' unit prices drop
// when empty.
bool units_priced(const std::string& purpose) {
  // Codes are compared at their full two characters, hence the blank in "7 ".
  return purpose == "7 " || purpose == "17" || purpose == "20" || purpose == "19";
}

// A price: the ratio of two cells of the row, of the totals on the totals
// line.
ColumnDef price(std::string_view caption, int numerator, int denominator, bool droppable) {
  ColumnDef d = col(caption, 5, 2, droppable ? "D" : "Z");
  d.ratio = reports::Ratio{numerator, denominator, true};
  return d;
}

// The generator row of a paraclinic row: name and type, then the numbers.
reports::Row paraclinic_row(const reports::ColumnSet& set, const SectionKey& key, const SectionRow& row) {
  reports::Row out(set.columns.size());
  out[0] = xbase::Value(key.name);
  out[1] = xbase::Value(key.type);
  for (std::size_t i = 2; i < set.columns.size(); ++i) {
    const ColumnDef& d = set.columns[i];
    // Column i + 1 is printed from the cell of the same number, brought back from hundredths. For
    // a ratio both operands are in hundredths, so their scale cancels.
    const double v = d.ratio ? ratio_value(row.cell(d.ratio->numerator), row.cell(d.ratio->denominator))
                             : static_cast<double>(row.cell(static_cast<int>(i) + 1)) / 100.0;
    out[i] = xbase::Value::number(v, d.width, d.decimals);
  }
  return out;
}

}  // namespace

reports::ColumnSet paraclinic_columns(const std::string& purpose) {
  const bool dialysis = purpose == "19";
  reports::ColumnSet set;
  auto& c = set.columns;
  c.push_back(col("", 40, 0, ""));
  reports::ColumnDef type = col("Тип"_cp, 3, 0, "D");
  type.droppable_when = "untyped";
  c.push_back(type);
  const S count = S("Кол-во|"_cp) + S(dialysis ? "сеансов|(обмен.)"_cp : "обслед."_cp);
  const S units = S("Кол-во|"_cp) + S(dialysis ? "к/дней,|(п/дней)"_cp : "УЕ"_cp);
  // Five blocks of four make columns 3 to 22, in the order in which add_block fills them: count,
  // units, sum without and with indexation.
  for (int block = 0; block < 5; ++block) {
    c.push_back(col(count, 8, 0, "ZT"));
    c.push_back(col(units, 8, dialysis ? 0 : 2, "ZT"));
    c.push_back(col("б/инд"_cp, 5, 2, "ZT"));
    c.push_back(col("с/инд"_cp, 5, 2, "ZT"));
  }
  // Prices come from the totals block: the sums 21 and 22 over the count 19, then over the units
  // 20.
  c.push_back(price("б/инд"_cp, 21, 19, false));  // 23
  c.push_back(price("с/инд"_cp, 22, 19, false));
  const bool droppable = !units_priced(purpose);
  c.push_back(price("б/инд"_cp, 21, 20, droppable));  // 25
  c.push_back(price("с/инд"_cp, 22, 20, droppable));
  c.push_back(col("Кол-во|обслед."_cp, 8, 0, "ZT"));  // 27
  c.push_back(col("Сумма"_cp, 8, 2, "ZT"));
  set.top = {group("АПП"_cp, 3, 6),
             group("Дневной стационар при АПП"_cp, 7, 10),
             group("Круглосуточный стационар"_cp, 11, 14),
             group("Дневной стационар при КС"_cp, 15, 18),
             group("Итого"_cp, 19, 26),
             group(form4_columns::kAboveBase, 27, 28)};
  // Starts at 5, 9, 13, 17 and 21, the two sum columns of each block.
  for (int first = 5; first <= 21; first += 4) set.second.push_back(group("Сумма"_cp, first, first + 1));
  set.second.push_back(group(S("Cр.ст-ть|"_cp) + S(dialysis ? "сеанса|(обмена)"_cp : "обслед."_cp), 23, 24));
  set.second.push_back(group(S("Cр.ст-ть|"_cp) + S(dialysis ? "к/дня,|(п/дня)"_cp : "УЕ"_cp), 25, 26));
  return set;
}

Result<int> PCLINIC(Sheet& sheet, int width, const ParaclinicGroups& groups, const std::string& period,
                    reports::ReportProgress* progress) {
  // The map is ordered by purpose code but the tables go by text. Sorting the indexes in at keeps
  // order and codes in step, and equal texts stay in code order.
  std::vector<const ParaclinicGroup*> order;
  std::vector<const std::string*> codes;
  for (const auto& [code, g] : groups) order.push_back(&g), codes.push_back(&code);
  std::vector<std::size_t> at(order.size());
  for (std::size_t i = 0; i < at.size(); ++i) at[i] = i;
  std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) {
    return xbase::padr(order[a]->text, 30) < xbase::padr(order[b]->text, 30);
  });
  for (std::size_t i : at) {
    const ParaclinicGroup& g = *order[i];
    // The count is net, so a purpose whose rows cancel out, say 300 and -300, gets no table.
    if (g.count == 0) continue;
    // The type column goes when no row of the purpose has a type.
    reports::ColumnConditions conditions{period, {"untyped"}};
    // The flag starts set and a single typed row clears it.
    for (const auto& [key, row] : g.rows.rows())
      if (!key.type.empty()) conditions.flags.clear();
    const reports::ColumnSet set = paraclinic_columns(*codes[i]);
    std::vector<reports::Row> rows;
    for (const SectionKey& key : print_order(g.rows, true)) rows.push_back(paraclinic_row(set, key, g.rows.rows().at(key)));
    auto w = append_table(sheet, width, S("|") + g.text, set, S("Вид обследования"_cp), conditions, std::move(rows),
                          progress);
    if (!w) return w;
    width = *w;
  }
  return width;
}

}  // namespace lorgis::forms
