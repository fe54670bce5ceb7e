// GETTIME, the report dialog: the form's fields, the dispatcher on
// "~Создание" and the choices written back.
#include "forms/road/report_dialog.h"

#include <algorithm>
#include <ctime>

#include "app/insurer_picker.h"
#include "app/lookup_fields.h"
#include "forms/road/dialog_fields.h"
#include "forms/road/payment_kinds.h"
#include "forms/road/report_extra_tables.h"
#include "screen/input_form.h"
#include "screen/menu.h"
#include "screen/shell.h"
#include "screen/window.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

namespace sc = screen;
using xbase::Value;

constexpr int kFirstFieldRow = 4;
constexpr int kInputCol = 19;

// tm_mon counts from 0, so January comes out as 1.
int clock_month() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_mon + 1;
}

// Called with null the block reads, with a number it writes first; either way it returns the
// current value. It holds a reference, so the variable must outlive the form.
sc::GetSetBlock bind_int(int& v, int width = 2) {
  return [&v, width](const Value* a) {
    if (a != nullptr && a->is_number()) v = static_cast<int>(a->num());
    return Value::number(v, width, 0);
  };
}

// The yes/no menu works with the codes 0 and 1, so the bool is translated both ways; any number
// other than 0 counts as true.
sc::GetSetBlock bind_bool_as_code(bool& v) {
  return [&v](const Value* a) {
    if (a != nullptr && a->is_number()) v = a->num() != 0;
    return Value(v ? 1 : 0);
  };
}

// The three lists run in parallel: one index gives the value, its caption and whether it can be
// chosen.
sc::GetMenu menu_of(const std::vector<ShownValue>& values, int width) {
  sc::GetMenu m;
  m.width = width;
  for (const ShownValue& v : values) {
    m.values.push_back(Value(v.code));
    m.captions.push_back(v.caption);
    m.enabled.push_back(v.enabled);
  }
  return m;
}

sc::FieldCondition test_of(const StateTest& t, DialogState& s) {
  // An empty test must give an empty condition; wrapped in the lambda below it would throw when
  // called.
  if (!t) return {};
  return [t, &s](sc::EditField&) { return t(s); };
}

// The state the dialog starts in: the saved choices, the values fields
// force each time, and the members of the run made here.
void start_state(DialogState& s, const DialogEnv& env, DialogMemory& memory) {
  SavedChoices& c = s.c;
  // The month and payment fields edit the run's context, not the saved choices, so the saved
  // values are copied there first and copied back when the form is created or closed.
  s.r.NBEG = c.BEG;
  s.r.NEND = c.END;
  s.r.NVIDPF = c.VIDPF;
  s.r.LIDENT = s.year >= 2009 && s.year <= 2011 && (s.form == 4 || s.form == 6 || (s.form >= 9 && s.form <= 11));
  // Form 8 opens on the previous month: in March on 2, in January on 12. The month can be supplied
  // by env in place of the clock.
  if (s.form == 8) {
    const int month = env.month_now ? env.month_now() : clock_month();
    s.r.NBEG = month == 1 ? 12 : month - 1;
  }
  if (s.form == 6) c.FELD = 2;
  // A negative forced or absent_value means none. The presence of a field is tested against the
  // state as changed so far, so a value set for one field can affect the fields after it.
  for (const FieldSpec& f : dialog_fields()) {
    auto* member = std::get_if<int ReportChoices::*>(&f.member);
    // Fields not bound to an int choice, such as the yes/no ones, are passed over.
    if (member == nullptr) continue;
    const bool present = field_present(f, s);
    if (present && f.forced >= 0) c.**member = f.forced;
    if (!present && f.absent_value >= 0) c.**member = f.absent_value;
  }
  // For form 2 the kind of care is not chosen but follows from the speciality remembered from the
  // last dialog.
  if (s.form == 2) {
    storage::WorkArea* doc = s.road.ws.find("DOC");
    // The kind stays 0 when DOC is not open or does not hold the speciality.
    int kind = 0;
    if (doc != nullptr) {
      const int order = doc->order();
      (void)doc->set_order(1);
      if (doc->seek_key(xbase::str(memory.speciality, 4, 0)).ok() && doc->found())
        kind = app::field_num(*doc, "FUNICUM");
      // The row is noted after the search, so DOC gets its order back but is left on the row the
      // search reached.
      const std::uint32_t at = doc->recno();
      (void)doc->set_order(order);
      (void)doc->go_to(at);
    }
    // The kind is shifted by 5, with 0 treated like 1: kind 0 or 1 gives VID 6, kind 3 gives VID
    // 8.
    c.VID = kind + 5 == 5 ? 6 : kind + 5;
  }
  // This must come last, since the payment kinds offered depend on the final VID; it may also
  // replace the saved NVIDPF.
  PVIDPF(s.r, c.VID, s.year);
}

// A month of the free period on row 1: label at `col`, the two digits
// after it.
sc::GetField month_field(std::string_view label, int col, int& month, std::function<bool()> when,
                         std::function<bool()> valid) {
  sc::GetField f;
  f.label_row = 1;
  f.label_col = col;
  f.label = std::string(label);
  f.input_row = 1;
  // CP866 has one byte per character, so the label's size is its width, the "~" included: "~С " at
  // column 24 puts the input at 27.
  f.input_col = col + static_cast<int>(label.size());
  f.var = bind_int(month);
  f.picture = "99";
  f.when = [when = std::move(when)](sc::EditField&) { return when(); };
  f.valid = [valid = std::move(valid)](sc::EditField&) { return valid(); };
  f.refresh = true;
  return f;
}

// Row 1: the quarter and a free period, or for form 8 the month.
void add_period(std::vector<sc::GetField>& out, DialogState& s) {
  static const char* const kMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  if (s.form == 8) {
    sc::GetField f;
    f.label_row = 1;
    f.label_col = 1;
    f.label = "~За месяц"_cp;
    f.input_row = 1;
    f.input_col = 11;
    f.var = bind_int(s.r.NBEG);
    f.kind = sc::GK_MENU;
    sc::GetMenu m;
    m.width = 9;
    for (int i = 0; i < 12; ++i) {
      m.values.push_back(Value(i + 1));
      // The names are UTF-8 literals and must be converted to the screen's code page.
      m.captions.push_back(text::from_utf8(kMonths[i]));
    }
    f.menu = std::move(m);
    f.refresh = true;
    // Form 8 covers a single month, so the last month follows the first.
    f.valid = [&s](sc::EditField&) {
      s.r.NEND = s.r.NBEG;
      return s.r.NBEG != 0;
    };
    out.push_back(std::move(f));
    return;
  }
  sc::GetField q;
  q.label_row = 1;
  q.label_col = 1;
  q.label = "~За период"_cp;
  q.input_row = 1;
  q.input_col = 11;
  q.var = bind_int(s.c.KVART, 1);
  q.kind = sc::GK_MENU;
  q.menu = menu_of({{0, std::string("Произвольно"_cp)},
                    {1, std::string("~1-й Квартал"_cp)},
                    {2, std::string("~2-й Квартал"_cp)},
                    {3, std::string("~3-й Квартал"_cp)},
                    {4, std::string("~4-й Квартал"_cp)}},
                   11);
  q.refresh = true;
  out.push_back(std::move(q));
  // The two months can be edited only while the quarter is 0. The first must lie in 1-12; the
  // second opens once the first is set and may not precede it, so 5 to 4 is refused.
  out.push_back(month_field("~С "_cp, 24, s.r.NBEG, [&s] { return s.c.KVART == 0; },
                            [&s] { return s.r.NBEG > 0 && s.r.NBEG < 13; }));
  out.push_back(month_field("~По "_cp, 31, s.r.NEND, [&s] { return s.c.KVART == 0 && s.r.NBEG > 0; },
                            [&s] { return s.r.NBEG <= s.r.NEND && s.r.NEND < 13; }));
}

// One field of the table at `row`; returns the rows it took.
int add_field(std::vector<sc::GetField>& out, const FieldSpec& desc, DialogState& s, DialogMemory& memory, int row) {
  sc::GetField f;
  f.label_row = row;
  f.label_col = 1;
  f.label = padded_label(desc);
  f.input_row = row;
  // A label wider than the usual column (the two long questions of forms 9
  // and 10) puts its input after it, not over it.
  f.input_col = std::max(kInputCol, f.label_col + static_cast<int>(f.label.size()));
  f.when = test_of(desc.editable, s);
  f.refresh = true;
  // The lambdas keep a reference to the field's description, so the field table must outlive the
  // form.
  if (desc.on_leave) f.valid = [&desc, &s](sc::EditField&) { return desc.on_leave(s); };
  int rows = 1;
  switch (desc.kind) {
    case FieldKind::kList:
    case FieldKind::kTwoRowList:
      f.var = bind_int(s.c.*std::get<int ReportChoices::*>(desc.member));
      f.kind = sc::GK_MENU;
      // The list is given as a function, not a finished menu, so it is built from the state at the
      // moment of the call and can follow choices made in other fields.
      f.menu = [&desc, &s] { return menu_of(shown_values(desc, s), desc.list_width); };
      // Here the label has a row to itself and the input starts at column 1 of the next, so the
      // caller must advance by two rows.
      if (desc.kind == FieldKind::kTwoRowList) {
        f.label = std::string(desc.label);
        f.input_row = row + 1;
        f.input_col = 1;
        rows = 2;
      }
      break;
    case FieldKind::kYesNo:
      f.var = bind_bool_as_code(s.c.*std::get<bool ReportChoices::*>(desc.member));
      f.kind = sc::GK_MENU;
      f.menu = [&desc, &s] { return menu_of(shown_values(desc, s), desc.list_width); };
      break;
    case FieldKind::kPayment:
      f.var = bind_int(s.r.NVIDPF);
      f.kind = sc::GK_UNI;
      // The width matches the 30 characters SAYVIDPF pads to, so a shorter label covers a longer
      // one shown before.
      f.uni.width = 30;
      f.uni.display = [&s](int r, int c, const Value&, sc::EditField&) { s.road.wm.say(r, c, SAYVIDPF(s.r)); };
      f.uni.edit = [&s](const Value&, sc::EditField&) { return Value(SETVIDPF(s.road.wm, s.r)); };
      break;
    case FieldKind::kSpeciality:
      // Four digits, as wide as the key by which start_state looks the speciality up in DOC.
      f.var = bind_int(memory.speciality, 4);
      f.kind = sc::GK_UNI;
      f.uni.width = 56;
      f.uni.display = [&s](int r, int c, const Value&, sc::EditField&) { SAYDOCT(s.road, r, c); };
      f.uni.edit = [&s, &memory](const Value&, sc::EditField&) {
        // Taking 5 away undoes the shift made in start_state: VID 8 passes kind 3.
        memory.speciality = SETDOCT(s.road, memory.search, s.c.VID - 5);
        return Value(memory.speciality);
      };
      break;
    case FieldKind::kInsurer:
      f.label = std::string(desc.label);
      f.input_col = 1;
      f.kind = sc::GK_BUTTON;
      f.action = [&s] {
        s.r.NCODSMO = app::GETSMO(s.road, s.r.NCODSMO);
        return std::optional<int>(sc::GC_REFRESH);
      };
      // The result of SAY_SMO decides whether the button can be entered; the row is captured by
      // value because it is a local of this call.
      f.when = [&s, row](sc::EditField&) { return app::SAY_SMO(s.road, s.r.NCODSMO, row, 15, true); };
      break;
  }
  out.push_back(std::move(f));
  return rows;
}

// The "~Создание" button, centred in 30 columns.
sc::GetField create_button(DialogState& s, const DialogEnv& env, int row, int width) {
  sc::GetField b;
  b.label_row = row;
  // The 32 columns are the 30 of the button and two more: a window of 51 gives column 9, one of 78
  // gives 23.
  b.label_col = (width - 32) / 2;
  b.input_row = row;
  b.input_col = b.label_col;
  b.label = std::string(11, ' ') + std::string("~Создание"_cp) + std::string(11, ' ');
  b.kind = sc::GK_BUTTON;
  // The button opens once there is a period: a quarter, or a last month of a free one.
  b.when = [&s](sc::EditField&) { return s.c.KVART > 0 || s.r.NEND > 0; };
  // The edited values go back into the choices before the report is made, so the dispatcher
  // receives the same months and payment kind as the context. The report is made while the
  // dialog's window is still open.
  b.action = [&s, &env] {
    s.c.BEG = s.r.NBEG;
    s.c.END = s.r.NEND;
    s.c.VIDPF = s.r.NVIDPF;
    if (env.makedoc) env.makedoc(s.r, s.form, s.c);
    return std::optional<int>(sc::GC_SAVE);
  };
  return b;
}

void run_form(DialogState& s, const DialogEnv& env, DialogMemory& memory) {
  std::vector<sc::GetField> fields;
  add_period(fields, s);
  // The row moves on by what each present field took, and ends as the row of the button, from
  // which the window's height is reckoned.
  int row = kFirstFieldRow;
  for (const FieldSpec& desc : dialog_fields())
    if (field_present(desc, s)) row += add_field(fields, desc, s, memory, row);
  // A speciality input of 56 columns starting at column 19 reaches 75, too wide for the usual 51.
  const int width = s.form == 2 ? 78 : 51;
  fields.push_back(create_button(s, env, row, width));
  sc::WinElem e;
  e.palette = sc::PAL_WINDOW;
  e.height = row + 4;
  e.width = width;
  e.title = dialog_title(s.form);
  e.frame = true;
  e.shadow = true;
  e.position_mode = sc::WPOS_CENTER;
  sc::ScreenImage status;
  if (s.road.shell != nullptr) status = s.road.shell->PSTAT(std::string_view{});
  const int handle = s.road.wm.XPWOPEN(e);
  // If the window cannot be opened the form is skipped, but the status line is still restored.
  if (handle >= 0) {
    sc::ReadSystem rs(s.road.wm);
    auto form = sc::XPNEWGET(rs, std::move(fields));
    sc::XPRUNGET(*form);
    // XPWCLOSE takes no handle, so the dialog's window is made current again in case another one
    // was left selected.
    if (s.road.wm.PWCURWIN() != handle) s.road.wm.PWSELECT(handle, true);
    s.road.wm.XPWCLOSE();
  }
  if (s.road.shell != nullptr) s.road.shell->PRESTSTAT(status);
}

int operator_code(app::Road& road) {
  storage::WorkArea* opr = road.ws.find("OPR");
  // Without the table OPR the choices are kept under operator 0.
  return opr == nullptr ? 0 : app::field_num(*opr, "NPP");
}

}  // namespace

DialogMemory& dialog_memory() {
  static DialogMemory memory;
  return memory;
}

std::vector<Sheet> GETTIME(app::Road& road, int form, const DialogEnv& env) {
  // A memory supplied by env replaces the shared one, which lasts as long as the program and
  // carries the speciality and search over to the next dialog.
  DialogMemory& memory = env.memory != nullptr ? *env.memory : dialog_memory();
  const int year = std::atoi(road.settings.CSETYEAR.c_str());
  std::vector<int> purposes;
  for (const app::PurposeItem& p : road.par_purposes) purposes.push_back(p.code);
  const ChoiceKey key{operator_code(road), form, year};
  storage::WorkArea* report = road.ws.find("REPORT");
  // With REPORT not open the dialog starts from the defaults and nothing is saved at the end.
  SavedChoices choices = report != nullptr ? load_report_choices(*report, key, road.settings.LEXTMAIN, purposes)
                                           : default_choices(year);
  ReportContext r;
  DialogState s(road, r, choices);
  s.form = form;
  s.year = year;
  s.search = &memory.search;
  s.speciality = &memory.speciality;
  if (storage::WorkArea* lpu = road.ws.find("LPU"); lpu != nullptr && !lpu->eof()) {
    s.row_parent = app::field_num(*lpu, "NPPPREV");
    s.row_name = app::field_text(*lpu, "NAME");
  }
  start_state(s, env, memory);
  {
    // The inner block ends the life of the extra tables before the choices are saved.
    ExtraTables extra(road, form, year);
    run_form(s, env, memory);
  }
  // Copied again because the form may have been left without the button, and because the months
  // may have been set from a quarter while the report was made. The choices are saved in either
  // case.
  choices.BEG = r.NBEG;
  choices.END = r.NEND;
  choices.VIDPF = r.NVIDPF;
  if (report != nullptr) (void)save_report_choices(*report, key, choices, road.settings.LEXTMAIN);
  // ATEXT is a member of a local, which a plain return would copy; the move hands the sheets over.
  return std::move(r.ATEXT);
}

}  // namespace lorgis::forms
