// The screens of the tariff coefficients (VIEWKOEFTAR, EDITTKOEF) and of the
// territorial coefficients (VIEWKOEF), with the month-copy dialog.

#include "editors/coefficient_screens.h"

#include "app/column_editor.h"
#include "app/lookup_fields.h"
#include "app/operators.h"
#include "app/statement_views.h"
#include "editors/editor_forms.h"
#include "editors/tariff_coefficient_columns.h"
#include "editors/tariff_coefficient_report.h"
#include "editors/tariff_coefficients.h"
#include "editors/territorial_coefficients.h"
#include "reports/report_files.h"
#include "screen/input_form.h"
#include "screen/keys.h"
#include "screen/table_browser.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::editors {

namespace sc = lorgis::screen;
using xbase::Value;

namespace {

// Gives a month as six characters, year first and zero-padded, so that comparing two of them as
// strings compares them as dates: year 2009 and month 3 give "200903", which sorts before
// "200910".
std::string period_of(int year, int month) { return xbase::strzero(year, 4) + xbase::strzero(month, 2); }

// --- the copy form ---

sc::GetField form_field(int row, int col, std::string label, Value& var) {
  sc::GetField f;
  f.label_row = row;
  f.label_col = col;
  f.label = std::move(label);
  // The field is bound to the caller's Value and not to a copy. The caller reads the answer from
  // that variable after the form ends, so it must live as long as the form runs.
  f.var = sc::bind_value(var);
  return f;
}

sc::GetField button(int row, int col, std::string caption) {
  sc::GetField f;
  f.label_row = row;
  f.label_col = col;
  f.input_row = row;
  f.input_col = col;
  f.label = std::move(caption);
  f.kind = sc::GK_BUTTON;
  // The button holds no value of its own. Its action returns the save command, and run_form then
  // tells a save from an escape by the exit states of the fields.
  f.action = [] { return std::optional<int>(sc::GC_SAVE); };
  return f;
}

// Runs a form in a centred window; true when it ended by saving.
bool run_form(app::Road& road, int height, int width, const std::string& title, std::vector<sc::GetField> fields) {
  sc::WinElem e;
  e.height = height;
  e.width = width;
  e.title = title;
  e.frame = true;
  e.shadow = true;
  e.dim_previous = true;
  e.position_mode = sc::WPOS_CENTER;
  const int handle = road.wm.XPWOPEN(e);
  // Without a window the form counts as not saved, so the callers return without copying or
  // reporting.
  if (handle < 0) return false;
  auto form = sc::XPNEWGET(road.browser_env.read_system(), std::move(fields));
  sc::XPRUNGET(*form);
  bool saved = false;
  // One field that left with GE_WRITE is enough for the whole form to count as saved. The values
  // themselves are not returned here: they are in the variables the callers bound to the fields.
  for (const auto& f : form->fields) saved = saved || f->exit_state == sc::GE_WRITE;
  // XPWCLOSE is given no handle, so the form's own window is made the current one first, in case
  // another was selected while the form ran.
  if (road.wm.PWCURWIN() != handle) road.wm.PWSELECT(handle, true);
  road.wm.XPWCLOSE();
  return saved;
}

// A value that is not a number counts as 0, and a fraction is cut off.
int num(const Value& v) { return v.is_number() ? static_cast<int>(v.num()) : 0; }

// Asks until the source month lies before the target month, or gives nothing when the form is left
// without saving. The first proposal is the current month and the one after it, across the year's
// end too: month 12 of 2010 proposes month 1 of 2011.
std::optional<std::pair<MonthYear, MonthYear>> ask_copy_months(app::Road& road, int current_month) {
  const int year = year_of_work(road);
  MonthYear from{current_month, year};
  MonthYear to = current_month == 12 ? MonthYear{1, year + 1} : MonthYear{current_month + 1, year};
  for (;;) {
    // The form's variables are made anew in each round from `from` and `to`. These take over what
    // was entered, so after a refusal the user corrects the last input instead of starting again.
    Value fm = Value::number(from.month, 2, 0), fy = Value::number(from.year, 4, 0);
    Value tm = Value::number(to.month, 2, 0), ty = Value::number(to.year, 4, 0);
    std::vector<sc::GetField> fields;
    fields.push_back(form_field(1, 2, std::string("~С  месяца "_cp), fm));
    fields.back().kind = sc::GK_MENU;
    fields.back().menu = month_menu();
    fields.push_back(form_field(1, 26, std::string("~Год "_cp), fy));
    fields.back().picture = "9999";
    fields.push_back(form_field(3, 2, std::string("~На месяц  "_cp), tm));
    fields.back().kind = sc::GK_MENU;
    fields.back().menu = month_menu();
    fields.push_back(form_field(3, 26, std::string("~Год "_cp), ty));
    fields.back().picture = "9999";
    fields.push_back(button(5, 14, std::string("~Копирование"_cp)));
    if (!run_form(road, 9, 40, std::string("Копирование коэфф. на тариф для всех ЛПУ и исключений"_cp),
                  std::move(fields)))
      return std::nullopt;
    from = {num(fm), num(fy)};
    to = {num(tm), num(ty)};
    // MonthYear compares the year first and then the month: 12/2010 to 1/2011 passes, while 3/2010
    // to 3/2010 is refused, so a month is not copied onto itself.
    if (from < to) return std::make_pair(from, to);
    road.dialog.tell(std::string("Сообщение|Параметры для копирования заданы некорректно!"_cp));
  }
}

// --- the report ---

void tariff_report(app::Road& road, int nMO, int current_month) {
  Value month = Value::number(current_month, 2, 0);
  std::vector<sc::GetField> fields;
  fields.push_back(form_field(1, 2, std::string("~Месяц  "_cp), month));
  fields.back().kind = sc::GK_MENU;
  fields.back().menu = month_menu();
  fields.push_back(button(3, 8, std::string("~Создание"_cp)));
  if (!run_form(road, 7, 30, std::string("Коэффициенты на тариф"_cp), std::move(fields))) return;
  const int year = year_of_work(road);
  // The edits still held in the work copy are saved before the report is written. Cells that
  // another user holds are told to the user and do not stop the report.
  auto refused = PSAVEKFT(road.ws, year, nMO);
  if (refused) tell_refused(road, std::string("Не сохранены коэффициенты (месяц/графа):"_cp), *refused);
  const std::string path = road.settings.CPATHTMP + "SVOD16.TXT";
  auto made = write_tariff_coefficient_report(road.ws, year, num(month), path);
  // A failed write and a report without rows end the same way, with the notice that there is no
  // data.
  if (!made || !*made) {
    road.dialog.tell(std::string("Сообщение|Нет данных"_cp));
    return;
  }
  // The viewer is an optional hook. The file is deleted as soon as the hook returns, so the hook
  // must have finished with it by then.
  if (road.hooks.VIEWDOC) road.hooks.VIEWDOC(std::string("Коэффициенты на тариф"_cp), path, 0, 16);
  (void)reports::PDELFILEOUT(road.settings.CPATHTMP, "SVOD16.TXT");
}

void EDITTKOEF(app::Road& road, int nMO, int key, sc::TableBrowser& b) {
  // On an empty list there is no row to work on, so just Esc and F10 get through, and both reach
  // the browser's own handling below.
  if (b.empty && key != sc::K_ESC && key != sc::K_F10) return;
  storage::WorkArea* copy = road.ws.find("TKOEFF");
  // The row under the cursor gives the month that the copy and the report propose. January stands
  // in when the work copy is not open.
  const int month = copy != nullptr ? app::field_num(*copy, "MONTH") : 1;
  switch (key) {
    case sc::K_F5:
      copy_tariff_dialog(road, nMO, month);
      // The copy may have changed rows of the work copy beneath the browser, so the browser has to
      // read them again.
      sc::PTCOMMAND(b, sc::PTC_RESYNC);
      return;
    case sc::K_F9:
      tariff_report(road, nMO, month);
      return;
    default:
      sc::PTAPPLYKEY(b, key);
      return;
  }
}

}  // namespace

void copy_tariff_dialog(app::Road& road, int nMO, int current_month) {
  auto months = ask_copy_months(road, current_month);
  if (!months) return;
  const auto [from, to] = *months;
  const std::string question = std::string("Запрос|Вы действительно хотите копировать коэффициенты на тариф|для всех ЛПУ|с "_cp) +
                               app::month_name(from.month) + "," + std::to_string(from.year) + std::string(" на "_cp) +
                               app::month_name(to.month) + "," + std::to_string(to.year) + " ?";
  // Answer 1, the first choice "Да", starts the copy. Every other answer leaves the coefficients
  // as they are.
  if (road.dialog.ask(question, "~Да|~Нет "_cp, 1, 2) != 1) return;
  auto copied = copy_tariff_month(road.ws, from.year, from.month, to.year, to.month);
  if (!copied) return;
  // After a refusal the function returns before the work copy is touched, so the screen keeps the
  // values it had.
  if (copied->refused) {
    road.dialog.tell(std::string("Сообщение|Данные захвачены другим пользователем !|Коэффициенты не скопированы"_cp));
    return;
  }
  storage::WorkArea* copy = road.ws.find("TKOEFF");
  // The open work copy holds the twelve months of the year of work, so a copy into another year
  // has no row there. Copying 12/2010 to 1/2011 while working in 2010 leaves the screen unchanged,
  // while a copy into 2010 updates the row of the target month with the values of nMO.
  if (copy != nullptr && to.year == year_of_work(road)) (void)take_copied_values(*copy, to.month, nMO, copied->rows);
}

namespace {

// The browser columns of the tariff coefficients of a year: a cell may be
// edited for a single МО and in the column's periods; an edit of a column
// with a hidden twin goes to the twin too.
std::vector<app::ColumnSpec> tariff_specs(app::Road& road, const KoefColumnYears& set, int nMO, int year) {
  std::vector<app::ColumnSpec> out;
  for (const KoefColumn& k : set.shown) {
    app::ColumnSpec c;
    c.caption = k.caption;
    c.field = work_field(k.number);
    c.width = k.width;
    c.decimals = 3;
    // The closure keeps a pointer to the column inside `set.shown`, so the set must outlive the
    // specs. The year is fixed when the specs are built, but the month is read from the current
    // row at each call, so one column can be open in some rows and closed in others.
    c.row_editable = [&road, column = &k, nMO, year](storage::WorkArea& copy) {
      return nMO != 0 && koef_cell_editable(*column, period_of(year, app::field_num(copy, "MONTH")),
                                            road.settings.CBEG15K, road.settings.CBEG9K);
    };
    // A `copied_to` of 0 means that the column has no twin.
    if (k.copied_to != 0) c.copied_to = {work_field(k.copied_to)};
    out.push_back(std::move(c));
  }
  return out;
}

// The columns of the territorial coefficients of a year.
std::vector<app::ColumnSpec> territorial_specs(app::Road& road, int nYear) {
  auto number = [](std::string caption, std::string field) {
    app::ColumnSpec c;
    c.caption = std::move(caption);
    c.field = std::move(field);
    c.width = 6;
    c.decimals = 3;
    return c;
  };
  std::vector<app::ColumnSpec> out = {number(std::string("По|пол-ке"_cp), "KOEFF"),
                                      number(std::string("По|стац."_cp), "KOEFFS"),
                                      number(std::string("По|реан."_cp), "KOEFFR")};
  // The condition goes to the last column of the list above, KOEFFR, so the order of that list
  // matters: a column added after it would take over the condition.
  out.back().row_editable = [&road, nYear](storage::WorkArea& copy) {
    // The month must lie before CBEG9K, and an empty setting closes the column altogether. The
    // comparison is one of strings, which is why period_of puts the year first: with a CBEG9K of
    // "201001", December 2009 ("200912") can be edited and January 2010 cannot.
    return !road.settings.CBEG9K.empty() && period_of(nYear, app::field_num(copy, "MONTH")) < road.settings.CBEG9K;
  };
  app::ColumnSpec lowering;
  lowering.caption = std::string("Примен|пониж.|по|метод?"_cp);
  lowering.width = 6;
  // This column names no field of its own. It shows the logical KOEFLOWS as a word through
  // `display`, and the toggle below flips it in the work copy; save_territorial_copy runs after
  // the browser is left.
  lowering.display = [](storage::WorkArea& copy) {
    return app::field_bool(copy, "KOEFLOWS") ? std::string("Да"_cp) : std::string("Нет"_cp);
  };
  lowering.toggle = [](storage::WorkArea& copy) {
    (void)copy.put("KOEFLOWS", Value(!app::field_bool(copy, "KOEFLOWS")));
  };
  lowering.edit_when = {app::ShowWhen{0, 2008, {}, {}}};
  out.push_back(std::move(lowering));
  return out;
}

// The browser of a work copy of twelve months: "Месяц", then the columns.
void run_month_copy(app::Road& road, app::ColumnView& view, app::ColumnBrowser setup, int month_width,
                    const std::vector<app::ColumnSpec>& specs) {
  setup.leading = {month_column(view.area, month_width)};
  // The browser gets pointers to the caller's specs. The vector must therefore stay alive and
  // unchanged until the browser returns, which is why both screens keep it in a local variable.
  for (const app::ColumnSpec& c : specs) setup.specs.push_back(&c);
  (void)view.area.go_top();
  (void)app::run_column_browser(road, view, std::move(setup));
}

}  // namespace

// Cells are edited in the work copy TKOEFF, and PSAVEKFT takes them to the table when the browser
// is left, or earlier when the F9 report is made. Without the edit right for KFT the same list is
// shown with no key bar, no key handler and no save.
void VIEWKOEFTAR(app::Road& road, int nMO, const std::string& cTitle) {
  const int year = year_of_work(road);
  const bool may_edit = app::FEDIT(road.ws, "KFT");
  auto opened = open_tariff_copy(road.ws, road.settings.CPATHTMP, year, nMO);
  if (!opened) return;
  storage::WorkArea& copy = **opened;
  const std::vector<app::ColumnSpec> specs = tariff_specs(road, tariff_coefficient_columns(year), nMO, year);
  app::ColumnView view{copy, {year, 0, 0}, may_edit, {}, nullptr};
  app::ColumnBrowser setup;
  setup.title = std::string("Коэффициенты на тариф"_cp);
  setup.footer = cTitle;
  setup.height = 20;
  setup.top = 3;
  setup.left = 18;
  if (may_edit) {
    setup.key_bar = std::string("5Копир 9Отчет"_cp);
    setup.keys = [&road, nMO](int key, sc::TableBrowser& b) { EDITTKOEF(road, nMO, key, b); };
  }
  run_month_copy(road, view, std::move(setup), 8, specs);
  if (may_edit) {
    road.dialog.notice_open(std::string("Ждите... |Идет сохранение данных"_cp));
    // The save runs however the browser was left, so Esc does not discard the edits made in the
    // cells.
    auto refused = PSAVEKFT(road.ws, year, nMO);
    road.dialog.notice_close();
    if (refused) tell_refused(road, std::string("Не сохранены коэффициенты (месяц/графа):"_cp), *refused);
  }
  (void)road.ws.close("TKOEFF");
}

void VIEWKOEF(app::Road& road, int nCode, int nYear, const std::string& cName, int nMode) {
  // Both conditions are needed: a nMode other than 1 stays read-only even for a user who has the
  // right, and the right is not asked for in that case.
  const bool may_edit = nMode == 1 && app::FEDIT(road.ws, "KOEFF");
  auto opened = open_territorial_copy(road.ws, road.settings.CPATHTMP, nCode, nYear);
  if (!opened) return;
  storage::WorkArea& copy = **opened;
  const std::vector<app::ColumnSpec> specs = territorial_specs(road, nYear);
  app::ColumnView view{copy, {nYear, 0, 0}, may_edit, {}, nullptr};
  app::ColumnBrowser setup;
  setup.title = std::string("Коэффициенты терр.(ЛПУ)"_cp);
  setup.footer = cName;
  setup.height = 19;
  setup.top = 3;
  setup.left = 39;
  run_month_copy(road, view, std::move(setup), 9, specs);
  if (may_edit) {
    // Saving is by month here: the months that were refused are named to the user, and the work
    // copy is closed afterwards in either case.
    auto refused = save_territorial_copy(road.ws, nCode, nYear);
    if (refused) tell_refused_months(road, *refused);
  }
  (void)road.ws.close(kTerritorialCopy);
}

}  // namespace lorgis::editors
