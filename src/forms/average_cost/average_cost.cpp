// Forms 1 and 2, the average cost of a visit, case or bed-day: the rows per
// territory, speciality or МО, their tables and the report text.
#include "forms/average_cost/average_cost.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/lookup_fields.h"
#include "forms/average_cost/average_cost_columns.h"
#include "forms/average_cost/average_cost_summers.h"
#include "forms/road/form_dispatch.h"
#include "forms/rows/mo_tree_walkers.h"
#include "forms/road/report_titles.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {
namespace {

using reports::Row;
using reports::RowCells;
using S = std::string;

// One report row: its name and the tallies of each summer it needs.
struct CostRow {
  std::string name;
  // Kept apart because the same counter means different things per summer: NV2 is a sum of money
  // in day_hospital, but days in round_the_clock. The row builders below hold the mapping.
  CostTallies outpatient, day_hospital, dental, round_the_clock, reanimation, day_stay;
};

// ROUND(a / b, 2) through the one zero-safe division.
double per(std::int64_t a, std::int64_t b) { return xbase::round_dec(xbase::safe_div(tally(a), tally(b)), 2); }
xbase::Value num(std::int64_t hundredths) { return xbase::Value(tally(hundredths)); }

// The speciality of form 2: the DOC record the dialog left current.
struct Speciality {
  // kind selects both the summers and the table of form 2: 1 outpatient, 2 day hospital, 3 dental,
  // 4 hospital. With the default 0 nothing is summed and the report ends in its no-data line.
  int code = 0, kind = 0;
  std::string docname;
  bool detail = false;
};

// Without a DOC table or a current record the defaults are returned, not an error; the empty
// docname then also drops out of the titles.
Speciality speciality_of(storage::WorkArea* doc) {
  Speciality s;
  if (doc == nullptr || doc->eof()) return s;
  s.code = app::field_num(*doc, "NPP");
  s.kind = app::field_num(*doc, "FUNICUM");
  s.docname = S(xbase::rtrim(app::field_text(*doc, "NAME"))) +
              (app::field_num(*doc, "TYPED") == 0 ? S(" взр"_cp) : S(" дет"_cp));
  // The detailed layout is switched on by this exact marker anywhere in the PARAM_EX text.
  s.detail = app::field_text(*doc, "PARAM_EX").find("{DETAIL=3}") != std::string::npos;
  return s;
}

// Everything one run of the forms reads.
struct CostRun {
  // Holds references to the arguments and tables of one average_cost() call, so it must not
  // outlive that call.
  ReportRun& run;
  const ReportChoices& c;
  storage::WorkArea& lpu;
  // May be null, unlike lpu; sum_mo() then adds nothing.
  storage::WorkArea* ved;
  Speciality speciality;
  std::vector<CostSummer> summers;
};

// The two outpatient summers share one set of tallies. That does not mix figures because
// summers_of() never puts both in the same run.
CostTallies& tallies_of(CostRow& row, CostSummer s) {
  switch (s) {
    case CostSummer::kOutpatient:
    case CostSummer::kOutpatientDoc: return row.outpatient;
    case CostSummer::kDayHospital: return row.day_hospital;
    case CostSummer::kDental: return row.dental;
    case CostSummer::kRoundTheClock: return row.round_the_clock;
    case CostSummer::kReanimation: return row.reanimation;
    case CostSummer::kDayStay: return row.day_stay;
  }
  return row.outpatient;
}

// Adds the statement rows of the МО `mo` to the report row.
Status sum_mo(CostRun& k, int mo, CostRow& row) {
  // Without statements the tallies stay zero. The table builders skip such rows, so the report
  // still gets its title and a no-data line.
  if (k.ved == nullptr) return ok_status();
  SummerSource src{*k.ved, k.run.ws.find("FNS"), k.run.report, k.c, k.run.year(), k.speciality.code};
  // Adds to what the row already holds, so calling sum_mo() for several leaves with the same row
  // gives their total.
  for (CostSummer s : k.summers) LORGIS_TRY(sum_rows(src, s, mo, tallies_of(row, s)));
  return ok_status();
}

TreeTables tree_of(CostRun& k) {
  TreeTables t(k.lpu);
  t.VED = k.ved;
  t.year = k.run.settings.CSETYEAR;
  t.NBEG = k.run.report.NBEG;
  t.progress = k.run.progress;
  return t;
}

// The rows of the browser's list (all with TYP 1, the highlighted one with
// TYP 0), each summed over its leaves.
Result<std::vector<CostRow>> browser_rows(CostRun& k) {
  // The list is read completely before anything is summed, because GODOWN1 below moves the same
  // LPU work area and would lose the place in the list.
  std::vector<int> codes;
  std::vector<std::string> names;
  if (k.c.TYP == 1) {
    // The list's rows: its scope on the МО tree, as far as its filter holds.
    const ReportRun::BrowserList& list = k.run.list;
    LORGIS_TRY(list.top ? k.lpu.seek_key(*list.top, true) : k.lpu.go_top());
    while (!k.lpu.eof()) {
      auto key = k.lpu.current_key();
      if (!key) return key.take_error();
      // Only as many characters as bottom has are compared, so it works as a prefix: with bottom
      // "12" the key "1234" still belongs to the list and "13" ends it.
      if (list.bottom && key->compare(0, list.bottom->size(), *list.bottom) > 0) break;
      // The first record that fails the filter ends the list; later records are not tried.
      if (list.filter && !list.filter(k.lpu)) break;
      codes.push_back(app::field_num(k.lpu, "NPP"));
      names.push_back(app::field_text(k.lpu, "NAME"));
      LORGIS_TRY(k.lpu.skip(1));
    }
  } else if (!k.lpu.eof()) {
    // The highlighted row is simply the record LPU stands on, so nothing may move LPU before this
    // point. At end of file the result is an empty list.
    codes.push_back(app::field_num(k.lpu, "NPP"));
    names.push_back(app::field_text(k.lpu, "NAME"));
  }
  std::vector<CostRow> rows;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    CostRow row;
    row.name = names[i];
    TreeTables t = tree_of(k);
    // The callback runs with LPU on the visited МО, whose NPP it reads, and adds to row by
    // reference. The row is therefore moved into the list after the walk has finished.
    LORGIS_TRY(GODOWN1(t, codes[i], [&]() -> Status { return sum_mo(k, app::field_num(k.lpu, "NPP"), row); }));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Form 2 with TYP 0: one row per leaf МО under the highlighted row that has
// statement rows.
Result<std::vector<CostRow>> leaf_rows(CostRun& k) {
  std::vector<CostRow> rows;
  if (k.lpu.eof()) return rows;
  std::vector<Leaf> leaves;
  TreeTables t = tree_of(k);
  LeafDataTest test;
  test.table = k.ved;
  // The leaves are collected first and summed afterwards. The test is given the statement table,
  // so the walk can leave out an МО without statement rows.
  LORGIS_TRY(GODOWN3(t, app::field_num(k.lpu, "NPP"), leaves, test));
  for (const Leaf& leaf : leaves) {
    if (k.run.progress) k.run.progress(xbase::left(leaf.name, 48));
    CostRow row;
    row.name = leaf.name;
    // A row is added even if its tallies come out zero; the choice of rows to print is made per
    // table.
    LORGIS_TRY(sum_mo(k, leaf.code, row));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string trimmed(const std::string& name) { return S(xbase::alltrim(name)); }
// Cuts to 20 characters without trimming, unlike trimmed().
std::string short_name(const std::string& name) { return S(xbase::left(name, 20)); }

// --- rows of the tables -----------------------------------------------------

Row polyclinic_row(const CostRow& r, const reports::ColumnSet& set) {
  const CostTallies& t = r.outpatient;
  const std::int64_t all = t.NV1 + t.NV2 + t.NV3 + t.NV4;
  // Three shares are rounded to one decimal and the fourth takes the rest, so the printed line
  // adds up to 100. For visits 1, 1, 1 and 3 the first three are 16.7 each, and the last is 100 -
  // 50.1 = 49.9 instead of 50.0.
  auto share = [&](std::int64_t v) { return xbase::round_dec(xbase::safe_div(tally(v) * 100.0, tally(all)), 1); };
  const double p1 = share(t.NV1), p2 = share(t.NV2), p3 = share(t.NV3);
  // The rest of 100 goes to the last share, but only when it has visits:
  // the rounding residual alone is no share.
  const double p4 = t.NV4 == 0 ? 0.0 : xbase::round_dec(100.0 - (p1 + p2 + p3), 1);
  RowCells cells(set);
  cells.put("NAME", xbase::Value(trimmed(r.name)))
      .put("NV1", num(t.NV1)).put("P1", p1).put("NV2", num(t.NV2)).put("P2", p2)
      .put("NV3", num(t.NV3)).put("P3", p3).put("NV4", num(t.NV4)).put("P4", p4)
      .put("T", num(all)).put("NS", num(t.NS)).put("AVG", per(t.NS, all));
  return cells.take();
}

Row outpatient_row(const CostRow& r, const reports::ColumnSet& set, bool detail, const std::string& name) {
  const CostTallies& t = r.outpatient;
  RowCells cells(set);
  cells.put("NAME", xbase::Value(name));
  if (!detail) {
    const std::int64_t all = t.NV1 + t.NV2 + t.NV3 + t.NV4;
    cells.put("NV1", num(t.NV1)).put("NV2", num(t.NV2)).put("NV3", num(t.NV3)).put("NV4", num(t.NV4))
        .put("T", num(all)).put("NS", num(t.NS)).put("AVG", per(t.NS, all));
  } else {
    // In the detailed layout the four visit columns are zero, and the total and the average both
    // rest on NV1 alone.
    cells.put("NV1", 0.0).put("NV2", 0.0).put("NV3", 0.0).put("NV4", 0.0)
        .put("T", num(t.NV1)).put("NS", num(t.NS)).put("AVG", per(t.NS, t.NV1));
  }
  return cells.take();
}

void put_block(RowCells& cells, const std::string& tag, std::int64_t cases, std::int64_t days, std::int64_t sum) {
  // The column ids are built from the tag: "D" fills CASESD, DAYSD, SUMD, PERCASED and PERDAYD,
  // and an empty tag the bare names. The column set must contain them. Zero cases or days need no
  // test, as per() divides zero-safely.
  cells.put("CASES" + tag, num(cases)).put("DAYS" + tag, num(days)).put("SUM" + tag, num(sum))
      .put("PERCASE" + tag, per(sum, cases)).put("PERDAY" + tag, per(sum, days));
}

Row dssd_row(const CostRow& r, const reports::ColumnSet& set, const std::string& name) {
  const CostTallies& t = r.day_hospital;
  RowCells cells(set);
  cells.put("NAME", xbase::Value(name));
  // The counters are not in the order of the columns: block D takes cases, days and sum from NV1,
  // NV5 and NV2, block H from NV3, NV6 and NV4.
  put_block(cells, "D", t.NV1, t.NV5, t.NV2);
  put_block(cells, "H", t.NV3, t.NV6, t.NV4);
  return cells.take();
}

Row uet_row(const CostRow& r, const reports::ColumnSet& set, const std::string& name) {
  const CostTallies& t = r.dental;
  RowCells cells(set);
  // NV3 is the sum here, averaged once over NV1 and once over NV2.
  cells.put("NAME", xbase::Value(name)).put("NV1", num(t.NV1)).put("NV2", num(t.NV2)).put("NV3", num(t.NV3))
      .put("PERVISIT", per(t.NV3, t.NV1)).put("PERUET", per(t.NV3, t.NV2));
  return cells.take();
}

Row stack_row(const CostRow& r, const reports::ColumnSet& set, const std::string& name) {
  const CostTallies& t = r.round_the_clock;
  RowCells cells(set);
  cells.put("NAME", xbase::Value(name));
  put_block(cells, "1", t.NV1, t.NV2, t.NV3);
  put_block(cells, "R", t.NV11, t.NV12, t.NV13);
  // Zeros for now: whether this block is filled depends on all rows together, which
  // fill_all_treated() decides once they are built.
  put_block(cells, "ALL", 0, 0, 0);
  cells.put("CAREDAYS", num(t.NV4)).put("CARESUM", num(t.NV5)).put("CAREAVG", per(t.NV5, t.NV4));
  return cells.take();
}

// The block of all treated patients, filled only when some row has
// patients both with and without reanimation.
void fill_all_treated(std::vector<CostRow>& source, std::vector<Row>& rows, const reports::ColumnSet& set,
                      const std::vector<std::size_t>& taken) {
  bool both = false;
  for (std::size_t i : taken) {
    const CostTallies& t = source[i].round_the_clock;
    // Both groups must occur in the same row, by cases or by days. One such row is enough to fill
    // the block in all rows, so the column stays comparable down the table.
    if ((t.NV1 != 0 && t.NV11 != 0) || (t.NV2 != 0 && t.NV12 != 0)) both = true;
  }
  if (!both) return;
  for (std::size_t k = 0; k < taken.size(); ++k) {
    // rows[k] was built from source[taken[k]], so the two lists must be in the same order and of
    // the same length.
    const CostTallies& t = source[taken[k]].round_the_clock;
    RowCells cells(set);
    put_block(cells, "ALL", t.NV1 + t.NV11, t.NV2 + t.NV12, t.NV3 + t.NV13);
    Row block = cells.take();
    // The block is computed in a scratch row and just its five cells are copied, which keeps the
    // name and the other figures already in rows[k].
    for (const char* id : {"CASESALL", "DAYSALL", "SUMALL", "PERCASEALL", "PERDAYALL"}) {
      const auto i = static_cast<std::size_t>(reports::column_index(set, id));
      rows[k][i] = block[i];
    }
  }
}

Row stacrd_row(const CostTallies& t, const reports::ColumnSet& set, const std::string& name) {
  RowCells cells(set);
  cells.put("NAME", xbase::Value(name));
  // The reanimation and day-stay tables share this layout, so the caller picks the tallies.
  put_block(cells, "", t.NV1, t.NV2, t.NV3);
  return cells.take();
}

// --- the forms -------------------------------------------------------------

struct Tables {
  Sheet& sheet;
  int width = 0;
  bool any = false;
  reports::ColumnConditions conditions;
  std::string name_caption;
  reports::ReportProgress* progress = nullptr;
  Status add(std::string_view title, const reports::ColumnSet& set, std::vector<Row> rows) {
    // An empty table adds neither title nor heading and leaves any false, which is how the forms
    // know to print a no-data line.
    if (rows.empty()) return ok_status();
    any = true;
    auto w = append_table(sheet, width, title, set, name_caption, conditions, std::move(rows), progress);
    if (!w) return w.take_error();
    // append_table() gets the width so far and returns the new one, so the tables must be added
    // one after another through this object.
    width = *w;
    return ok_status();
  }
};

std::string with_doc(std::string_view title, const std::string& docname) {
  return docname.empty() ? S(title) : S(title) + "|" + docname;
}

Status hospital_tables(Tables& out, std::vector<CostRow>& rows, int form, bool detail, const std::string& docname,
                       bool short_names) {
  const reports::ColumnSet& stack = FTABSTACK_columns(detail);
  std::vector<Row> stack_rows;
  std::vector<std::size_t> taken;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CostTallies& t = rows[i].round_the_clock;
    // A row is kept for cases or days, with or without reanimation; a sum alone does not keep it.
    if (t.NV1 == 0 && t.NV2 == 0 && t.NV11 == 0 && t.NV12 == 0) continue;
    stack_rows.push_back(stack_row(rows[i], stack, trimmed(rows[i].name)));
    taken.push_back(i);
  }
  // Must come before stack_rows is moved into the table below.
  fill_all_treated(rows, stack_rows, stack, taken);
  LORGIS_TRY(out.add(with_doc(" |Средняя стоимость в круглосуточном стационаре"_cp, docname), stack,
                     std::move(stack_rows)));
  for (CostSummer kind : {CostSummer::kReanimation, CostSummer::kDayStay}) {
    const reports::ColumnSet& set = FTABSTACRD_columns(detail);
    std::vector<Row> list;
    for (CostRow& r : rows) {
      const CostTallies& t = tallies_of(r, kind);
      // Form 1 wants a sum, while form 2 also keeps rows with cases but no sum: NV1 of 2 with NV3
      // of 0 is printed in form 2 and skipped in form 1.
      if (t.NV3 == 0 && (form == 1 || t.NV1 == 0)) continue;
      list.push_back(stacrd_row(t, set, short_names ? short_name(r.name) : trimmed(r.name)));
    }
    const S where = kind == CostSummer::kReanimation ? S("реанимации"_cp) : S("стационаре дневн.пребывания"_cp);
    LORGIS_TRY(out.add(with_doc(S(" |Средняя стоимость в "_cp) + where, docname), set, std::move(list)));
  }
  return ok_status();
}

Status form1_tables(Tables& out, std::vector<CostRow>& rows, int vid) {
  if (vid == 1) {
    const reports::ColumnSet& poly = polyclinic_cost_columns();
    std::vector<Row> list;
    for (const CostRow& r : rows) {
      const CostTallies& t = r.outpatient;
      if (t.NV1 + t.NV2 + t.NV3 + t.NV4 != 0) list.push_back(polyclinic_row(r, poly));
    }
    LORGIS_TRY(out.add(" |Средняя стоимость в поликлинике"_cp, poly, std::move(list)));
    // The list was moved from in the line above; clear() puts it back into a known empty state for
    // the next table.
    list.clear();
    for (const CostRow& r : rows)
      if (r.day_hospital.NV1 != 0 || r.day_hospital.NV3 != 0)
        list.push_back(dssd_row(r, FTABDSSD_columns(false), trimmed(r.name)));
    LORGIS_TRY(out.add(" |Средняя стоимость в ДС и СД"_cp, FTABDSSD_columns(false), std::move(list)));
    list.clear();
    for (const CostRow& r : rows)
      if (r.dental.NV1 != 0) list.push_back(uet_row(r, FTABUET_columns(), trimmed(r.name)));
    LORGIS_TRY(out.add(" |Средняя стоимость в стоматологии"_cp, FTABUET_columns(), std::move(list)));
    if (!out.any) out.sheet.insert(out.sheet.end(), {" ", S("Поликлиника : нет данных за выбранный период"_cp), " "});
    return ok_status();
  }
  LORGIS_TRY(hospital_tables(out, rows, 1, false, {}, false));
  if (!out.any) out.sheet.insert(out.sheet.end(), {"  ", S("Стационар : нет данных за выбранный период"_cp)});
  return ok_status();
}

Status form2_tables(Tables& out, std::vector<CostRow>& rows, const Speciality& speciality, const ReportChoices& c) {
  const bool by_territory = c.TYP == 1;
  // The suffix applies to outpatient specialities alone and goes into both the table title and the
  // no-data line.
  const std::string feldsher = speciality.kind == 1 && c.FELD == 1 ? S("(фельдшер)"_cp) : S();
  std::vector<Row> list;
  switch (speciality.kind) {
    case 1: {
      const reports::ColumnSet& set = outpatient_cost_columns(speciality.detail);
      for (const CostRow& r : rows) {
        const CostTallies& t = r.outpatient;
        if (t.NV1 + t.NV2 + t.NV3 + t.NV4 == 0) continue;
        // Names are cut to 20 characters for territories and for the detailed layout; otherwise
        // the full trimmed name is used.
        const bool short_row = by_territory || speciality.detail;
        list.push_back(outpatient_row(r, set, speciality.detail, short_row ? short_name(r.name) : trimmed(r.name)));
      }
      LORGIS_TRY(out.add(S("Стоимость посещения к врачу|"_cp) + speciality.docname + feldsher, set, std::move(list)));
      break;
    }
    case 2:
      for (const CostRow& r : rows) {
        const CostTallies& t = r.day_hospital;
        if (t.NV1 != 0 || t.NV2 != 0 || t.NV3 != 0)
          list.push_back(dssd_row(r, FTABDSSD_columns(speciality.detail), trimmed(r.name)));
      }
      LORGIS_TRY(out.add(with_doc(" |Средняя стоимость в ДС и СД"_cp, speciality.docname), FTABDSSD_columns(speciality.detail),
                         std::move(list)));
      break;
    // Rows are chosen by NV2 here, whereas the dental table of form 1 goes by NV1.
    case 3:
      for (const CostRow& r : rows)
        if (r.dental.NV2 != 0)
          list.push_back(uet_row(r, FTABUET_columns(), by_territory ? short_name(r.name) : trimmed(r.name)));
      LORGIS_TRY(out.add(with_doc(" |Средняя стоимость в стоматологии"_cp, speciality.docname), FTABUET_columns(),
                         std::move(list)));
      break;
    case 4: LORGIS_TRY(hospital_tables(out, rows, 2, speciality.detail, speciality.docname, by_territory)); break;
    // An unknown kind adds no table and so falls through to the no-data line.
    default: break;
  }
  if (!out.any)
    out.sheet.insert(out.sheet.end(), {" ", speciality.docname + feldsher + S(": нет данных за выбранный период"_cp)});
  return ok_status();
}

// Has to agree with form1_tables() and form2_tables(): a table whose summer is missing here would
// see zero tallies and silently disappear. Form 1 goes by vid and ignores kind, form 2 the
// reverse.
std::vector<CostSummer> summers_of(int form, int vid, int kind) {
  if (form == 1)
    return vid == 1 ? std::vector{CostSummer::kOutpatient, CostSummer::kDayHospital, CostSummer::kDental}
                    : std::vector{CostSummer::kRoundTheClock, CostSummer::kReanimation, CostSummer::kDayStay};
  switch (kind) {
    case 1: return {CostSummer::kOutpatientDoc};
    case 2: return {CostSummer::kDayHospital};
    case 3: return {CostSummer::kDental};
    case 4: return {CostSummer::kRoundTheClock, CostSummer::kReanimation, CostSummer::kDayStay};
    default: return {};
  }
}

}  // namespace

Status average_cost(ReportRun& run, const ReportChoices& c) {
  storage::WorkArea* lpu = run.ws.find("LPU");
  if (lpu == nullptr) return make_error(ErrorKind::kArgument, "LPU is not open");
  storage::WorkArea* doc = run.form == 2 ? run.ws.find("DOC") : nullptr;
  // Remembered so that DOC can be put back at the end; 0 means there is nothing to restore.
  const std::uint32_t doc_record = doc != nullptr ? doc->recno() : 0;
  CostRun k{run, c, *lpu, run.ws.find("VED"), run.form == 2 ? speciality_of(doc) : Speciality{}, {}};
  // Needs the speciality read in the line above, so it cannot be part of the initializer list's
  // empty last member.
  k.summers = summers_of(run.form, c.VID, k.speciality.kind);
  // The index order depends on the form and must be set before any statement row is summed.
  if (k.ved != nullptr) LORGIS_TRY(k.ved->set_order(run.form == 2 ? 2 : 1));

  ReportContext& r = run.report;
  new_sheet(r);
  TitleSources titles{*lpu, nullptr, run.settings, r};
  TitleChoices tc;
  tc.quarter = c.KVART;
  tc.typ = c.TYP;
  tc.conditions.financing = c.VIDFIN;
  tc.conditions.population = c.VIDPOP;
  // The titles are given LPU and so are built before the row walks below, which move it.
  LORGIS_TRY(PTITLE(titles, r.ATEXT, tc));
  Sheet& sheet = r.ATEXT.front();

  // One row per leaf МО is specific to form 2 with TYP 0; the other combinations sum whole
  // branches of the tree.
  auto rows = run.form == 2 && c.TYP == 0 ? leaf_rows(k) : browser_rows(k);
  if (!rows) return rows.take_error();
  Tables out{sheet, 0, false, {}, {}, run.table_progress};
  // Year followed by a two-digit month, at least 01: a CSETYEAR of "2024" with NEND 3 gives
  // "202403", and with NEND 0 "202401".
  out.conditions.period = run.settings.CSETYEAR + xbase::strzero(std::max(r.NEND, 1), 2);
  out.name_caption = run.form == 2 && c.TYP == 0 ? S("Наименование МО"_cp) : S("Наименование территории"_cp);
  if (run.form == 1) LORGIS_TRY(form1_tables(out, *rows, c.VID));
  else LORGIS_TRY(form2_tables(out, *rows, k.speciality, c));
  // The print settings take the first line's length as the line length.
  const int width = std::max(out.width, 80);
  if (!sheet.empty()) sheet.front() = xbase::padr(sheet.front(), width);
  if (doc != nullptr && doc_record != 0) LORGIS_TRY(doc->go_to(doc_record));
  return ok_status();
}

// Has to run before the form can be found under kAverageCost.
void register_average_cost() { register_form_builder(std::string(kAverageCost), average_cost); }

}  // namespace lorgis::forms
