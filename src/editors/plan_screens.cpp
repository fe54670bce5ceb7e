// The plan screens VIEWPLANY, VIEWPLANM and VIEWOTHER: their columns and the
// month editor they share.

#include "editors/plan_screens.h"

#include "app/lookup_fields.h"
#include "app/operators.h"
#include "app/statement_views.h"
#include "editors/editor_forms.h"
#include "editors/plan_tables.h"
#include "screen/input_form.h"
#include "screen/menu.h"
#include "screen/table_browser.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::editors {

namespace sc = lorgis::screen;
using xbase::Value;

namespace {

using lorgis::text::str;

// Shows the plans of the МО on the current LPU row and writes the edited figures back. The monthly
// screens share one editor, which fills a work copy, lets the column browser change it and saves
// it after the browser has closed. The yearly screen has no work copy: it reads four values, runs
// a form over them and saves them in one call. On both paths the right to edit is asked once at
// the start and decides both whether the cells can be changed and whether anything is saved.
struct CurrentMo {
  int code = 0;
  std::string name;
};

// Without an open LPU table the result is code 0 with an empty name.
CurrentMo current_mo(app::Road& road) {
  storage::WorkArea* lpu = road.ws.find("LPU");
  if (lpu == nullptr) return {};
  return {app::field_num(*lpu, "NPP"), std::string(xbase::alltrim(app::field_text(*lpu, "NAME")))};
}

// Edits reach only the work copy while the browser runs, and the real table is written after it
// ends. The copy has to stay open until save_month_copy is done, because that function finds it
// again by its alias.
void run_month_editor(app::Road& road, const MonthTable& table, const std::vector<app::ColumnSpec>& columns,
                      int height) {
  const CurrentMo mo = current_mo(road);
  const int year = year_of_work(road);
  const bool may_edit = app::FEDIT(road.ws, table.alias);
  auto opened = open_month_copy(road.ws, road.settings.CPATHTMP, table, year, mo.code);
  if (!opened) return;
  storage::WorkArea& copy = **opened;
  app::ColumnView view{copy, {year, 0, 0}, may_edit, {}, nullptr};
  app::ColumnBrowser setup;
  setup.title = mo.name;
  setup.height = height;
  setup.leading = {month_column(copy, 10)};
  // The setup keeps pointers into `columns`, so the vector must outlive the browser run. The
  // static vectors of plan_columns do.
  for (const app::ColumnSpec& c : columns) setup.specs.push_back(&c);
  (void)copy.go_top();
  (void)app::run_column_browser(road, view, std::move(setup));
  if (may_edit) {
    // The result lists the months whose rows were locked elsewhere; those kept their old figures,
    // and the user is told which they are.
    auto refused = save_month_copy(road.ws, table, year, mo.code);
    if (refused) tell_refused_months(road, *refused);
  }
  (void)road.ws.close(table.copy);
}

}  // namespace

namespace {

// Columns are totalled unless the last argument says otherwise. UVP switches it off, since shares
// of different months do not add up to a meaningful sum.
app::ColumnSpec plan_column(std::string caption, std::string field, int width, int decimals = 0, bool totalled = true) {
  app::ColumnSpec c;
  c.caption = std::move(caption);
  c.field = std::move(field);
  c.width = width;
  c.decimals = decimals;
  c.totalled = totalled;
  return c;
}

}  // namespace

// The vectors are static, so references and pointers to their columns stay valid between calls.
// Any kind other than 0 and 1 gives the other-financing columns.
const std::vector<app::ColumnSpec>& plan_columns(int kind) {
  static const std::vector<app::ColumnSpec> polyclinic = {
      plan_column(str("Посещен.|пол-ка "_cp), "VISPOL", 9),
      plan_column(str("Пролечен|дневн.|стац-р"_cp), "VISSTPOLD", 9),
      plan_column(str("Пролечен|стац-р|на дому"_cp), "VISSTPOLN", 9),
      plan_column(str("Посещен.|стоматол."_cp), "VISUET", 9),
      plan_column(str("Удел.вес|проф|осмотров "_cp), "UVP", 9, 0, false),
      plan_column(str("Норматив|по|УЕТ "_cp), "UET_ALL", 10, 2)};
  static const std::vector<app::ColumnSpec> hospital = {
      plan_column(str("Пролечен|в кругл.|стац-ре|всего"_cp), "VISSTACK", 8),
      plan_column(str("В т.ч.|новорожд.|берем.и|рожен."_cp), "VISNOVORK", 9),
      plan_column(str("В т.ч.|онколог."_cp), "VISONKOLK", 8),
      plan_column(str("К-дни|по уходу"_cp), "BED_CARE", 8),
      plan_column(str("К-дни|по реан."_cp), "BED_REAN", 8),
      plan_column(str("К-дни|дневного|стац."_cp), "BED_DNSTAC", 8),
      plan_column(str("Федер.|норматив"_cp), "FEDNORMSTK", 8)};
  static const std::vector<app::ColumnSpec> other = {
      plan_column(str("ДШО"_cp), "SUM_MUN", 12, 2),
      plan_column(str("Муниц.|здравпункт"_cp), "SUM_ZDRAV", 10, 2),
      plan_column(str("Параклиника"_cp), "SUM_PAR", 12, 2),
      plan_column(str("Ре-|экспертиза|по пол-ке"_cp), "REEXPERTP", 10, 2),
      plan_column(str("Ре-|экспертиза|по стац."_cp), "REEXPERTS", 10, 2)};
  return kind == 0 ? polyclinic : kind == 1 ? hospital : other;
}

// Hospital captions have up to four parts between the bars and the polyclinic ones at most three;
// the hospital browser is one row higher.
void VIEWPLANM(app::Road& road, int nKind) {
  run_month_editor(road, plan_month_table(), plan_columns(nKind == 1 ? 1 : 0), nKind == 1 ? 19 : 18);
}

void VIEWOTHER(app::Road& road) { run_month_editor(road, other_month_table(), plan_columns(2), 18); }

void VIEWPLANY(app::Road& road) {
  const CurrentMo mo = current_mo(road);
  const int year = year_of_work(road);
  const bool may_edit = app::FEDIT(road.ws, "PLANY");
  auto read = read_year_plan(road.ws, year, mo.code);
  if (!read) return;
  std::vector<Value> values = *read;
  // The form has exactly four figures: missing ones are filled with 0 and further ones dropped, so
  // the loop below can index `values` without a check.
  values.resize(4, Value(0));
  // The form's four figures are the fields from the 3rd on, as the data
  // dictionary orders them.
  static const std::string_view labels[] = {"~Посещения в поликлинике                          "_cp,
                                            "~Пролеченные больные в дневном стационаре         "_cp,
                                            "~Пролеченные больные в стационаре на дому         "_cp,
                                            "~Посещения в стоматологии                         "_cp};
  storage::WorkArea* plany = road.ws.find("PLANY");
  // Counting from the 3rd field matches read_year_plan, so label, field name and value with the
  // same index belong together. Changing one start without the other would show figures under the
  // wrong labels.
  const std::vector<std::string> names = plany != nullptr ? app::data_fields_from(*plany, 3) : std::vector<std::string>{};
  // Sized in full at once because `figures` stores addresses of its elements; growing the vector
  // later could move them and leave those pointers dangling.
  std::vector<app::ColumnSpec> specs(4);
  std::vector<app::FormValue> figures;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    specs[i].label = std::string(labels[i]);
    specs[i].field = i < names.size() ? names[i] : std::string();
    specs[i].width = 9;
    figures.push_back({&specs[i], values[i], plany != nullptr ? app::column_decimals(*plany, specs[i]) : 0});
  }
  std::vector<sc::GetField> fields = app::column_form_fields(figures, 3, 1, may_edit, {year, 0, 0});
  sc::GetField exit;
  const std::string caption = str("~Выход из карточки"_cp);
  exit.label_row = 8;
  // Centres the button by its caption without the tilde. The 17 letters here give (35 - 17 - 2) /
  // 2 = 8, and 1 + 8 + 14 puts it in column 23.
  exit.label_col = 1 + (35 - static_cast<int>(sc::strip_tilde(caption).size()) - 2) / 2 + 14;
  exit.input_row = exit.label_row;
  exit.input_col = exit.label_col;
  exit.label = caption;
  exit.kind = sc::GK_BUTTON;
  exit.action = [] { return std::optional<int>(sc::GC_SAVE); };
  fields.push_back(std::move(exit));
  sc::WinElem e;
  e.height = 12;
  e.width = 65;
  e.title = mo.name;
  e.frame = true;
  e.shadow = true;
  e.dim_previous = true;
  e.position_mode = sc::WPOS_CENTER;
  const int handle = road.wm.XPWOPEN(e);
  if (handle < 0) return;
  road.wm.say(1, 1, str("Пол-ка. План.ср/месячные показатели"_cp));
  auto form = sc::XPNEWGET(road.browser_env.read_system(), std::move(fields));
  sc::XPRUNGET(*form);
  // XPWCLOSE takes no handle, so the form's own window is made current again before closing if
  // another one is current after the form.
  if (road.wm.PWCURWIN() != handle) road.wm.PWSELECT(handle, true);
  road.wm.XPWCLOSE();
  if (!may_edit) return;
  // The edited figures are read back from `figures`, which therefore has to live until the form
  // has ended. The result of XPRUNGET is not consulted, so the values are saved as they stand
  // however the form was left.
  for (std::size_t i = 0; i < figures.size(); ++i) values[i] = figures[i].value;
  auto saved = save_year_plan(road.ws, year, mo.code, values);
  // False means the existing row could not be locked and kept its old figures.
  if (saved && !*saved) road.dialog.tell(sc::kRecordBusyMsg);
}

}  // namespace lorgis::editors
