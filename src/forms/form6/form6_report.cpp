// Form 6's breakdown tables: the views a run offers, their names, files and
// builders, each laid out as a table and offered in the menu.
#include "forms/form6/form6_report.h"

#include <array>
#include <algorithm>
#include <functional>

#include "forms/form6/form6_columns.h"
#include "forms/form6/form6_rows.h"
#include "reports/report_generator.h"
#include "text/cp866.h"

namespace lorgis::forms {

namespace {

using Names = std::vector<std::string_view>;

// View names by mode (1-3) and financing (1-3).
const Names& base_names(int mode, int financing) {
  // The first index is mode - 1, the second financing - 1, and a view's number is its position in
  // the list plus one. The lists differ in length, so a view number valid for one pair can be past
  // the end of another. Mode 2, financing 2, view 3 gives "СМП, МО".
  static const std::array<std::array<Names, 3>, 3> kNames{{
      {{{"догов.СМО"_cp, "догов.СМО, территорий"_cp, "территорий"_cp, "догов.СМО, СМП"_cp,
         "догов.СМО, мес.лечения"_cp, "территорий, догов.СМО"_cp, "мес.лечения"_cp},
        {"территорий"_cp, "территорий, СМП"_cp, "СМП, территорий"_cp, "СМП"_cp},
        {"территорий"_cp, "СМП"_cp, "СМП, территорий"_cp, "территорий, догов.СМО"_cp}}},
      {{{"догов.СМО"_cp, "догов.СМО, МО"_cp, "МО"_cp, "догов.СМО, СМП"_cp, "догов.СМО, мес.лечения "_cp,
         "МО, догов.СМО"_cp, "мес.лечения"_cp},
        {"МО"_cp, "МО, СМП"_cp, "СМП, МО"_cp, "СМП"_cp},
        {"МО"_cp, "МО, догов.СМО"_cp, "МО, догов.СМО, СМП"_cp, "СМП"_cp, "СМП, МО"_cp}}},
      {{{"МО"_cp, "МО, догов.СМО"_cp, "МО, догов.СМО, СМП"_cp, "догов.СМО, мес.лечения"_cp, "мес.лечения"_cp},
        {"МО"_cp, "МО, СМП"_cp},
        {"МО"_cp, "МО, догов.СМО"_cp, "МО, догов.СМО, СМП"_cp, "СМП"_cp}}},
  }};
  // Both arguments must lie in 1 to 3: a zero would wrap to a huge index, and nothing here checks
  // the range.
  return kNames[static_cast<std::size_t>(mode - 1)][static_cast<std::size_t>(financing - 1)];
}

// One replaced name, found by the exact triple of mode, financing and view. A triple that is not
// in the table keeps its base name.
struct Replacement {
  int mode, financing, view;
  std::string_view view2, view4;  // attachment view 2; attachment view 4 before 2013
};

// The view numbers here are positions in the base_names lists, not SVODn file numbers. They differ
// in places: for financing 3 per territory, view 4 is written as file 3.
const Replacement kReplacements[] = {
    {1, 1, 4, "догов.СМО, МО-И для МО-ФД"_cp, "догов.СМО, МО-ФД"_cp},
    {1, 1, 6, "территорий, догов.СМО, МО-И для МО-ФД"_cp, "территорий, догов.СМО,, МО-ФД"_cp},
    {1, 2, 2, "территорий, МО-И для МО-ФД"_cp, "территорий, МО-ФД"_cp},
    {1, 3, 4, "территорий, догов.СМО, МО-И для МО-ФД"_cp, "территорий, догов.СМО,, МО-ФД"_cp},
    {2, 1, 4, "догов.СМО, МО-И для МО-ФД"_cp, "догов.СМО, МО-ФД"_cp},
    {2, 1, 6, "МО, догов.СМО, МО-И для МО-ФД"_cp, "МО, догов.СМО, МО-ФД"_cp},
    {2, 2, 2, "МО, МО-И для МО-ФД"_cp, "МО, МО-ФД"_cp},
    {2, 3, 3, "МО, догов.СМО, МО-И для МО-ФД"_cp, "МО, догов.СМО, МО-ФД"_cp},
    {3, 1, 3, "МО, догов.СМО, МО-И для МО-ФД"_cp, "МО, МО-ФД"_cp},
    {3, 2, 2, "МО, МО-И для МО-ФД"_cp, "МО, МО-ФД"_cp},
    {3, 3, 3, "МО, догов.СМО, МО-И для МО-ФД"_cp, "МО, догов.СМО, МО-ФД"_cp},
};

// From 2013 on view 4 is handled as view 3, which has no replaced names: 4 in 2012 stays 4, 4 in
// 2013 becomes 3.
int effective_attachment(int view, int year) { return view == 4 && year >= 2013 ? 3 : view; }

ViewSettings view_settings(const Form6Gathered& g) {
  const Form6Setup& s = g.setup;
  ViewSettings v;
  v.kind = s.c.VID;
  v.year = s.year;
  // The first column carries the row's name and its width is passed on as name_width, so it is
  // left out of the count of value cells.
  v.cells = static_cast<int>(form6_columns(s).columns.size()) - 1;
  v.attachment_view = effective_attachment(s.c.VIDATT, s.year);
  v.lter = s.lter;
  v.one_mo = g.one_mo;
  v.pens = s.pens;
  v.name_width = form6_columns(s).columns.front().width;
  return v;
}

// Takes the rows by value and sorts the copy, so the gathered order stays as it was for the
// builders that are handed the rows directly.
template <typename Sort>
std::vector<Form6Row> sorted(std::vector<Form6Row> rows, Sort sort) {
  sort(rows);
  return rows;
}

// Paraclinic care: the views by the patients' settlement group, and the
// rows of a territory's settlements when it was chosen by itself.
void paraclinic_views(const Form6Gathered& g, const ViewSettings& v, std::vector<Form6View>& out) {
  // Works on a copy, and the sort is stable, so rows with equal keys keep their gathered order.
  auto by = [](std::vector<Form6Row> rows, auto key) {
    std::stable_sort(rows.begin(), rows.end(), [&](const Form6Row& a, const Form6Row& b) { return key(a) < key(b); });
    return rows;
  };
  // The zero byte between the two parts sorts below every letter. A settlement whose name begins
  // another's therefore comes first with all its rows, and the two groups cannot interleave.
  auto settlement_then_name = [](const Form6Row& r) { return text::upper(r.settlement) + '\0' + text::upper(r.name); };
  auto name_then_settlement = [](const Form6Row& r) { return text::upper(r.name) + '\0' + text::upper(r.settlement); };
  const std::string units(g.setup.lter ? "терр.МО"_cp : "МО"_cp);
  const std::string patients("терр.пациентов"_cp);
  if (!g.rows.empty()) {
    const auto by_settlement = by(g.rows, settlement_then_name);
    out.emplace_back("SVOD1.ILL", std::string("территорий пациентов"_cp), FILLILL1(v, by_settlement));
    // With one МО a breakdown by units would have a single unit, so these two tables are left out
    // then, unless the rows are per territory.
    if (g.setup.lter || !g.one_mo) {
      out.emplace_back("SVOD2.ILL", patients + ", " + units, FILLILL2(v, by_settlement));
      // Here the units lead and the settlements follow, so the rows need the opposite sort from
      // the two tables before.
      out.emplace_back("SVOD3.ILL", units + ", " + patients, FILLPRN632(v, by(g.rows, name_then_settlement)));
    }
  }
  // This does not depend on g.rows: when the selection itself gave no rows but the settlements
  // did, this table is still offered.
  if (!g.settlements.empty())
    out.emplace_back("SVOD4.ILL", std::string("терр.МО, МО (по пациентам выбр.терр.)"_cp),
                     FILLILL2(v, by(g.settlements, settlement_then_name)), std::string("территорий МО, МО"_cp), true);
}

}  // namespace

// LTER is tested first, so a run per territory is mode 1 even when the selection holds one МО.
int form6_mode(const Form6Gathered& g) { return g.setup.lter ? 1 : g.one_mo ? 3 : 2; }

// A replaced name wins over the base name. For mode 2, financing 2, view 2 in attachment view 2
// the name is "МО, МО-И для МО-ФД" instead of "МО, СМП".
std::string form6_view_name(int mode, int financing, int view, int attachment_view, int year) {
  const int att = effective_attachment(attachment_view, year);
  if (att == 2 || att == 4)
    for (const Replacement& r : kReplacements)
      if (r.mode == mode && r.financing == financing && r.view == view)
        return std::string(att == 2 ? r.view2 : r.view4);
  const Names& names = base_names(mode, financing);
  // A view number outside the list gives an empty name rather than an error.
  return view >= 1 && view <= static_cast<int>(names.size()) ? std::string(names[static_cast<std::size_t>(view - 1)])
                                                             : std::string();
}

std::vector<Form6View> form6_views(const Form6Gathered& g) {
  const Form6Setup& s = g.setup;
  const ViewSettings v = view_settings(g);
  const int mode = form6_mode(g);
  const int fin = s.c.VIDFIN;
  // The attachment split changes which builder is used, or which views are offered at all, in the
  // branches below.
  const bool split = v.attachment_split();
  std::vector<Form6View> out;
  // File number and name are given apart because a branch may borrow another mode's names or
  // number its files differently from the name list. The order of the calls is the order of the
  // menu.
  auto add = [&](int file, int name_mode, int name_view, std::vector<ViewLine> lines) {
    out.push_back({file, form6_view_name(name_mode, fin, name_view, s.c.VIDATT, s.year), std::move(lines)});
  };
  const auto& rows = g.rows;
  if (fin == 1 && mode != 3) {
    // The contract views group by key prefix first, while the rows arrive sorted per МО or
    // territory. Each order is therefore made once as a copy, and `rows` still serves the other
    // views.
    const auto contract = sorted(rows, sort_by_contract);
    const auto contract_insurer = sorted(rows, sort_by_contract_and_insurer);
    add(1, mode, 1, FILLPRNSMO(611, v, contract));
    add(2, mode, 2, FILLPRNSMO(612, v, contract));
    add(3, mode, 3, FILLPRNLPU(622, v, rows));
    add(4, mode, 4, FILLPRNSMO(614, v, contract_insurer));
    // File 6 is added before 5 and 7, because those two exist just when the identification list
    // has rows.
    add(6, mode, 6, FILLPRNLPU(split ? 633 : 632, v, rows));
    if (!g.ident.empty()) {
      add(5, mode, 5, FILLID614(v, sorted(g.ident, sort_identification_rows)));
      // date_lech is year-month-day text, so text order is date order. Rows of the same day keep
      // the order in which they were gathered.
      auto by_date = g.ident;
      std::stable_sort(by_date.begin(), by_date.end(),
                       [](const Form6Row& a, const Form6Row& b) { return a.date_lech < b.date_lech; });
      add(7, mode, 7, FILLID622(v, by_date));
    }
  } else if (fin == 1) {
    add(1, 3, 1, FILLPRNLPU(622, v, rows));
    add(2, 3, 2, FILLPRNLPU(632, v, rows));
    add(3, 3, 3, FILLPRNLPU(633, v, rows));
    if (!g.ident.empty()) {
      add(4, 3, 4, FILLID614(v, sorted(g.ident, sort_identification_rows)));
      add(5, 3, 5, FILLID622(v, g.ident));
    }
  } else if (fin == 2) {
    // A split or a single МО gets the first two tables with mode 2's names. Otherwise the mode's
    // own names are used and the insurer view is added.
    const bool full = mode != 3 && !split;
    const int names = full ? mode : 2;
    add(1, names, 1, FILLPRNLPU(622, v, rows));
    add(2, names, 2, FILLPRNLPU(623, v, rows));
    if (full) add(3, names, 3, FILLPRN625(v, sorted(rows, sort_by_insurer)));
  } else if (s.lter) {
    add(1, 1, 1, FILLPRNLPU(622, v, rows));
    // The name numbers follow the base list of mode 1, financing 3: file 3 takes name 4, file 4
    // name 2 and file 5 name 3.
    add(3, 1, 4, FILLPRNLPU(split ? 633 : 632, v, rows));
    if (!split) {
      add(4, 1, 2, FILLPRN626(v, sorted(rows, sort_by_insurer)));
      add(5, 1, 3, FILLPRN625(v, sorted(rows, sort_by_insurer)));
    }
  } else {
    // Several МО and one МО share mode 2's names, whose first four equal those of mode 3. The
    // fifth, insurer by МО, is left out for one МО.
    add(1, 2, 1, FILLPRNLPU(622, v, rows));
    add(2, 2, 2, FILLPRNLPU(632, v, rows));
    add(3, 2, 3, FILLPRNLPU(633, v, rows));
    if (!split) {
      add(4, 2, 4, FILLPRN626(v, sorted(rows, sort_by_insurer)));
      if (mode != 3) add(5, 2, 5, FILLPRN625(v, sorted(rows, sort_by_insurer)));
    }
  }
  if (s.c.VID == kF6Paraclinic) paraclinic_views(g, v, out);
  return out;
}

Status write_form6_views(ReportRun& run, const Form6Setup& setup, const std::string& title,
                         const std::vector<Form6View>& views) {
  const reports::ColumnSet base = form6_columns(setup);
  const reports::ColumnConditions conditions = form6_conditions(setup);
  // The window stays open while the tables are laid out.
  reports::ProgressScope window(run.table_progress);
  for (const Form6View& view : views) {
    // Each view works on its own copy, because the caption of the name column is changed for that
    // view alone.
    reports::ColumnSet set = base;
    set.columns.front().caption =
        reports::always(std::string("Наименование "_cp) + (view.caption.empty() ? view.name : view.caption));
    const std::string t =
        title + ";" + std::string(view.settlement_rows ? " в разрезе "_cp : "( в разрезе "_cp) + view.name + " )";
    reports::GeneratorOptions options;
    options.progress = run.table_progress;
    // The first table that cannot be laid out ends the run of views with its error, so the menu
    // below is not shown.
    auto doc = reports::generate_table(t, set, conditions, view_rows(view.lines, set), options);
    if (!doc) return doc.take_error();
    reports::TEXTDOC text;
    reports::FAADDTEXT(text, *doc);
    const std::string item = std::string("Сводный отчет в разрезе "_cp) + view.name;
    if (view.file_name.empty())
      LORGIS_TRY(run.sink.write(view.file, text, item));
    else
      LORGIS_TRY(run.sink.write_named(view.file_name, text, item));
  }
  // The menu is opened after every view has been written, since its items are the files passed to
  // the sink above.
  run.sink.show(6);
  return {};
}

Status PREPORT6(ReportRun& run, const Form6Gathered& g) { return write_form6_views(run, g.setup, g.title, form6_views(g)); }

}  // namespace lorgis::forms
