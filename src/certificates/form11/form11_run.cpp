// The run of form 11 and its layout.
#include <algorithm>
#include <optional>

#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "certificates/form11/form11.h"
#include "certificates/form8/form8.h"
#include "certificates/form9/form9.h"
#include "forms/road/form_dispatch.h"
#include "forms/form7_12/forms_7_12.h"
#include "forms/rows/mo_tree_walkers.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::certificates {

namespace {

using forms::ReportRun;
using reports::Row;
using xbase::Value;

constexpr int kColumns = 7;

// Slots 0 and 1 carry no figures; the name of `to` is kept.
void add_into(DentalRow& to, const DentalRow& from) {
  for (int k = 2; k <= kColumns; ++k) to[k] += from[k];
}

// Slot k goes to cell k - 1, the name taking cell 0. Slots 2 to 4 are units of labour with two
// decimals, slots 5 to 7 sums in whole numbers.
Row printed(const DentalRow& r) {
  Row out(kColumns, Value(std::string()));
  out[0] = Value(r.name);
  for (int k = 2; k <= kColumns; ++k) {
    const int dec = k <= 4 ? 2 : 0;
    out[static_cast<std::size_t>(k - 1)] = Value::number(to_double(fround(r[k], dec)), 14, dec);
  }
  return out;
}

// The territories of the run: the highlighted row's (TYP 0 and 1), every
// top-level row (TYP 2); code and name.
Result<std::vector<std::pair<int, std::string>>> dental_territories(storage::WorkArea& lpu, int typ) {
  std::vector<int> codes;
  if (typ == 2) {
    auto rows = forms::child_rows(lpu, 0);
    if (!rows) return rows.take_error();
    codes = std::move(*rows);
  } else {
    // Reads the record LPU stands on, so the caller must not move the table off the highlighted
    // row before this.
    auto code = app::read_int(lpu, "NPP");
    if (!code) return code.take_error();
    codes.push_back(*code);
  }
  std::vector<std::pair<int, std::string>> out;
  for (int code : codes) {
    auto ter = app::SEEKTER(lpu, code);
    if (!ter) return ter.take_error();
    // SEEKTER gives the name first and the code second; the pair is turned round here.
    out.emplace_back(ter->second, ter->first);
  }
  return out;
}

}  // namespace

reports::ColumnSet form11_columns() {
  reports::ColumnSet s;
  auto col = [](int k, std::string_view caption, int width, int dec) {
    return reports::flagged_column("c" + std::to_string(k), std::string(caption), width, dec, k == 1 ? "Z" : "ZT");
  };
  s.columns = {col(1, "Наименование терр.,СМО"_cp, 25, 0), col(2, "План|УЕТ"_cp, 5, 2),
               col(3, "Факт|УЕТ"_cp, 5, 2),                 col(4, "Отклонение|УЕТ"_cp, 10, 2),
               col(5, "Сумма|по р/в"_cp, 6, 0),            col(6, "Сумма|снятия"_cp, 6, 0),
               col(7, "Сумма|оплач."_cp, 6, 0)};
  return s;
}

// Each leaf's months and passes are added into one row, which is then either kept as an МО row or
// added into its territory. A table that is not open or a run without data is told to the user and
// ends with an ok status; failed reads return their error.
Status SVOD11(ReportRun& run, const Form11Choices& c) {
  storage::WorkArea* lpu = run.ws.find("LPU");
  if (lpu == nullptr) {
    forms::tell_table_not_open(run, "LPU");
    return ok_status();
  }
  // The МО list scopes LPU to its district; the title climbs to the
  // territory and the run walks other rows, so it sees the whole table.
  // The list gets its scope back however the run ends.
  app::ScopeOff unscoped(*lpu);
  forms::TitleConditions tc;
  tc.report_kind = c.vidoth;
  const bool by_territory = c.typ == 2;
  auto title = certificate_title(run, *lpu, c.quarter, by_territory ? 1 : c.typ, by_territory ? 10 : 9, tc);
  if (!title) return title.take_error();
  std::string head = std::string("Справка об оплате стоматологии "_cp) + *title;
  if (run.year() >= 2009) head += std::string(" (финанс. ч/з СМО)"_cp);

  // Set before the territories are looked up, because SEEKTER and the walks below move LPU away
  // from the highlighted row.
  app::PositionGuard lpu_place(*lpu);
  auto territories = dental_territories(*lpu, c.typ);
  if (!territories) return territories.take_error();
  EngineEnv engine = make_engine_env(run);
  // Holds references into `engine` and `run`, so `engine` must live as long as `env` is used.
  const DentalEnv env{run.ws, run.settings, engine.rules, engine.financed, engine.fund_holder};
  forms::TreeTables tree(*lpu, run.settings.CSETYEAR, run.report.NBEG, run.ws.find("VED"));
  const forms::LeafDataTest test;
  std::vector<DentalRow> mo_rows, territory_rows;
  bool several = false;
  for (const auto& [code, name] : *territories) {
    std::vector<forms::Leaf> leaves;
    // TYP 0 takes the user's selection in the order it comes; the other types take all leaves of
    // the territory, sorted by name without regard to case.
    if (c.typ == 0) {
      LORGIS_TRY(forms::selection_leaves(tree, 0, leaves, test));
    } else {
      LORGIS_TRY(forms::territory_leaves(tree, code, leaves, test));
      std::stable_sort(leaves.begin(), leaves.end(), [](const forms::Leaf& a, const forms::Leaf& b) {
        return xbase::upper(a.name) < xbase::upper(b.name);
      });
    }
    // Counts the leaves walked, not the rows found: two МО of which one has data still get the
    // title of the list by МО.
    several = several || leaves.size() > 1;
    DentalRow territory{std::string(xbase::alltrim(name)), {}};
    bool territory_data = false;
    // The leaves are worked through with LPU in order 1. The guard is restored after each
    // territory, so the next one starts from the same place.
    app::PositionGuard by_code(*lpu, 1);
    LORGIS_TRY(by_code.status());
    for (const forms::Leaf& leaf : leaves) {
      if (run.progress) run.progress(std::string_view(leaf.name).substr(0, 48));
      const std::string mo_name(xbase::alltrim(leaf.name));
      std::optional<DentalRow> mo;
      for (int month = run.report.NBEG; month <= run.report.NEND; ++month) {
        if (engine.rules.form11_skips(leaf.code, run.settings.CSETYEAR + xbase::strzero(month, 2, 0))) continue;
        for (int pass = 1; pass <= 2; ++pass) {
          // Kind 1 runs pass 1 only and kind 2 pass 2 only; with any other value both passes are
          // added together.
          if ((c.vidoth == 1 && pass == 2) || (c.vidoth == 2 && pass == 1)) continue;
          auto d = FSPRAVSTOM(env, pass, leaf.code, mo_name, month);
          if (!d) return d.take_error();
          if (!*d) continue;
          if (!mo) mo = DentalRow{mo_name, {}};
          // FSPRAVSTOM has already rounded the statement sum of its month and pass, so the printed
          // total is a sum of rounded figures: 10.4 in each of two months gives 20, not 21.
          add_into(*mo, **d);
        }
      }
      // An МО without data in any month gets no row, and a territory is listed only if at least
      // one of its МО had some.
      if (!mo) continue;
      if (by_territory) {
        add_into(territory, *mo);
        territory_data = true;
      } else {
        mo_rows.push_back(std::move(*mo));
      }
    }
    LORGIS_TRY(by_code.restore());
    if (territory_data) territory_rows.push_back(std::move(territory));
  }
  // The highlighted row is back in place before the message or the view appears.
  LORGIS_TRY(lpu_place.restore());
  const std::vector<DentalRow>& shown = by_territory ? territory_rows : mo_rows;
  if (shown.empty()) {
    run.dialog.tell(std::string("Сообщение|"_cp) + head + std::string("|Нет данных по выбранным критериям!"_cp));
    return ok_status();
  }
  reports::ColumnSet set = form11_columns();
  std::string view_title;
  std::vector<Row> rows;
  if (by_territory) {
    set.columns.front().caption = reports::always(std::string("Наименование территории"_cp));
    view_title = std::string("Справка об оплате стоматологии (по терр.)"_cp);
    for (const DentalRow& r : shown) rows.push_back(printed(r));
  } else {
    set.columns.front().caption = reports::always(std::string("Наименование МО"_cp));
    if (several) {
      view_title = std::string("Справка об оплате стоматологии (по МО)"_cp);
      for (const DentalRow& r : shown) rows.push_back(printed(r));
    } else {
      view_title = std::string("Справка об оплате стоматологии"_cp);
      // Without `several` there is exactly one row here: TYP other than 2 yields a single
      // territory, it had at most one leaf, and an empty list has already returned.
      rows.push_back(printed(shown.front()));
    }
  }
  {
    // The inner block ends the progress window once the table is written, before the view is
    // shown.
    reports::ProgressScope window(run.table_progress);
    LORGIS_TRY(forms::write_table_view(run, 0, head, set, std::move(rows), view_title));
  }
  // The written view is shown first and deleted after; the outcome of the deletion becomes the
  // status of the run.
  run.sink.show(1301);
  return run.sink.delete_written();
}

// Must be called before the dispatcher can build "SVOD11"; the builder passes on just the quarter,
// type and kind of the user's choices.
void register_form_11() {
  forms::register_form_builder("SVOD11", [](ReportRun& run, const forms::ReportChoices& ch) {
    Form11Choices c;
    c.quarter = ch.KVART;
    c.typ = ch.TYP;
    c.vidoth = ch.VIDOTH;
    return SVOD11(run, c);
  });
}

}  // namespace lorgis::certificates
