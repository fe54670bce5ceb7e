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

std::string s(std::string_view t) { return std::string(t); }

struct CurrentMo {
  int code = 0;
  std::string name;
};

CurrentMo current_mo(app::Road& road) {
  storage::WorkArea* lpu = road.ws.find("LPU");
  if (lpu == nullptr) return {};
  return {app::field_num(*lpu, "NPP"), std::string(xbase::alltrim(app::field_text(*lpu, "NAME")))};
}

sc::TabCol plan_column(storage::WorkArea& copy, const PlanColumn& p) {
  sc::TabCol c;
  const std::string field = p.field;
  const int width = p.width, decimals = p.decimals;
  c.get = [&copy, field, width, decimals] {
    auto v = copy.get(field);
    return v.ok() && v->is_number() ? Value::number(v->num(), width, decimals) : Value();
  };
  c.set = [&copy, field](const Value& v) { (void)copy.put(field, v); };
  c.width = p.width;
  c.header = p.caption;
  return c;
}

void run_month_editor(app::Road& road, const MonthTable& table, const std::vector<PlanColumn>& columns, int height) {
  const CurrentMo mo = current_mo(road);
  const int year = year_of_work(road);
  const bool may_edit = app::FEDIT(road.ws, table.alias);
  auto opened = open_month_copy(road.ws, road.settings.CPATHTMP, table, year, mo.code);
  if (!opened) return;
  storage::WorkArea& copy = **opened;
  sc::BrowserSpec desc;
  sc::TabCol month;
  month.get = [&copy] { return Value(app::month_name(app::field_num(copy, "MONTH"))); };
  month.width = 10;
  month.header = s("Месяц"_cp);
  month.editable = [] { return false; };
  desc.columns.push_back(std::move(month));
  for (const PlanColumn& p : columns) desc.columns.push_back(plan_column(copy, p));
  desc.window.height = height;
  desc.window.title = mo.name;
  desc.window.frame = true;
  desc.window.shadow = true;
  desc.window.dim_previous = true;
  desc.window.position_mode = sc::WPOS_CENTER;
  desc.alias = table.copy;
  run_copy_browser(road, copy, std::move(desc), may_edit);
  if (may_edit) {
    auto refused = save_month_copy(road.ws, table, year, mo.code);
    if (refused) tell_refused_months(road, *refused);
  }
  (void)road.ws.close(table.copy);
}

}  // namespace

const std::vector<PlanColumn>& plan_columns(int kind) {
  static const std::vector<PlanColumn> polyclinic = {
      {s("Посещен.|пол-ка "_cp), "VISPOL", 9, 0, true},
      {s("Пролечен|дневн.|стац-р"_cp), "VISSTPOLD", 9, 0, true},
      {s("Пролечен|стац-р|на дому"_cp), "VISSTPOLN", 9, 0, true},
      {s("Посещен.|стоматол."_cp), "VISUET", 9, 0, true},
      {s("Удел.вес|проф|осмотров "_cp), "UVP", 9, 0, false},
      {s("Норматив|по|УЕТ "_cp), "UET_ALL", 10, 2, true}};
  static const std::vector<PlanColumn> hospital = {
      {s("Пролечен|в кругл.|стац-ре|всего"_cp), "VISSTACK", 8, 0, true},
      {s("В т.ч.|новорожд.|берем.и|рожен."_cp), "VISNOVORK", 9, 0, true},
      {s("В т.ч.|онколог."_cp), "VISONKOLK", 8, 0, true},
      {s("К-дни|по уходу"_cp), "BED_CARE", 8, 0, true},
      {s("К-дни|по реан."_cp), "BED_REAN", 8, 0, true},
      {s("К-дни|дневного|стац."_cp), "BED_DNSTAC", 8, 0, true},
      {s("Федер.|норматив"_cp), "FEDNORMSTK", 8, 0, true}};
  static const std::vector<PlanColumn> other = {
      {s("ДШО"_cp), "SUM_MUN", 12, 2, true},
      {s("Муниц.|здравпункт"_cp), "SUM_ZDRAV", 10, 2, true},
      {s("Параклиника"_cp), "SUM_PAR", 12, 2, true},
      {s("Ре-|экспертиза|по пол-ке"_cp), "REEXPERTP", 10, 2, true},
      {s("Ре-|экспертиза|по стац."_cp), "REEXPERTS", 10, 2, true}};
  return kind == 0 ? polyclinic : kind == 1 ? hospital : other;
}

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
  values.resize(4, Value(0));
  static const std::string_view labels[] = {"~Посещения в поликлинике                          "_cp,
                                            "~Пролеченные больные в дневном стационаре         "_cp,
                                            "~Пролеченные больные в стационаре на дому         "_cp,
                                            "~Посещения в стоматологии                         "_cp};
  std::vector<sc::GetField> fields;
  for (int i = 0; i < 4; ++i) {
    sc::GetField f;
    f.label_row = 3 + i;
    f.label_col = 1;
    f.label = std::string(labels[i]);
    f.var = sc::bind_value(values[static_cast<std::size_t>(i)]);
    f.picture = "999999999";
    if (!may_edit) f.when = false;
    fields.push_back(std::move(f));
  }
  sc::GetField exit;
  const std::string caption = s("~Выход из карточки"_cp);
  exit.label_row = 8;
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
  road.wm.say(1, 1, s("Пол-ка. План.ср/месячные показатели"_cp));
  auto form = sc::XPNEWGET(road.browser_env.read_system(), std::move(fields));
  sc::XPRUNGET(*form);
  if (road.wm.PWCURWIN() != handle) road.wm.PWSELECT(handle, true);
  road.wm.XPWCLOSE();
  if (!may_edit) return;
  auto saved = save_year_plan(road.ws, year, mo.code, values);
  if (saved && !*saved) road.dialog.tell(sc::kRecordBusyMsg);
}

}  // namespace lorgis::editors
