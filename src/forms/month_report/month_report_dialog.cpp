// The МО month report as F8 of the statement views opens it: the options
// dialog (kept in REPORT under form 13), then the building on the current
// МО and month of work.
#include <cstdlib>

#include "app/financing_key.h"
#include "app/lookup_fields.h"
#include "forms/month_report/month_report.h"
#include "forms/road/report_entry.h"
#include "screen/input_form.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/shell.h"
#include "screen/window.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms::month_report {

namespace {

namespace sc = screen;
using xbase::Value;

// Together with the operator's code and the year this forms the ChoiceKey of the saved record, so
// another number here would no longer find the choices already kept.
constexpr int kForm = 13;
constexpr int kWidth = 51;
// The list labels are padded to 17 characters from column 1, so they end in column 17 and leave
// one blank before the input. The period field sets its own column.
constexpr int kInputCol = 19;
constexpr int kListWidth = 30;

struct Item {
  int code;
  std::string caption;
  bool enabled = true;
};

// Values, captions and enabled flags are parallel lists: entry i of each describes the same item,
// so they must be filled together.
sc::GetMenu menu_of(const std::vector<Item>& items, int width) {
  sc::GetMenu m;
  m.width = width;
  for (const Item& i : items) {
    m.values.push_back(Value(i.code));
    m.captions.push_back(i.caption);
    m.enabled.push_back(i.enabled);
  }
  return m;
}

// Called with null the block just reads; with a number it stores the truncated integer first. A
// value of another type is ignored, and the current value is returned in each case. The block
// keeps a reference, so the bound int must outlive the form.
sc::GetSetBlock bind(int& v, int width = 1) {
  return [&v, width](const Value* a) {
    if (a != nullptr && a->is_number()) v = static_cast<int>(a->num());
    return Value::number(v, width, 0);
  };
}

// What the dialog works on: the choices and the facts of the run that
// decide which fields are offered and editable.
struct DialogState {
  explicit DialogState(MonthChoices& choices) : c(choices) {}
  // Refers to the caller's choices, so the fields edit them directly, with no copy to hand back;
  // this is why they can be saved after Esc too.
  MonthChoices& c;
  int year = 0;
  // Year and two-digit month, as "201204"; at this fixed width comparing the strings compares the
  // months.
  std::string yearmonth;
  CareKind kind = CareKind::kPolyclinic;
  int place = 0;
  std::string purpose;
  bool lextmain = false;
  bool district = false;  // the navigator shows a district list
  bool ident_window = false;     // CBEGIDENT <= CYEARMONTH <= CENDIDENT
  bool pensioner_window = false;  // CBEGPENS <= CYEARMONTH <= CENDPENS
  std::string mo_name;
  // The report kind the out-of-region fields need.
  bool whole_kind() const { return c.VIDOTH == (year >= 2014 ? 3 : 1); }
};

// Without a condition the field gets no `when` at all. The test on line entry matters because
// calling an empty std::function throws.
sc::GetField list_field(int row, std::string_view label, int& member, std::function<sc::GetMenu()> menu,
                        std::function<bool()> editable = {}) {
  sc::GetField f;
  f.label_row = row;
  f.label_col = 1;
  f.label = std::string(label);
  f.input_row = row;
  f.input_col = kInputCol;
  f.var = bind(member);
  f.kind = sc::GK_MENU;
  f.menu = std::move(menu);
  f.refresh = true;
  if (editable) f.when = [editable = std::move(editable)](sc::EditField&) { return editable(); };
  return f;
}

// Both month fields share row 1, so the input follows its own label instead of standing in the
// common column.
sc::GetField month_field(std::string_view label, int col, int& month, std::function<bool()> when,
                         std::function<bool()> valid) {
  sc::GetField f;
  f.label_row = 1;
  f.label_col = col;
  f.label = std::string(label);
  f.input_row = 1;
  // The tilde is stripped before measuring because it takes no place on the screen: "~По " at
  // column 31 counts 3 characters and puts the input at 34.
  f.input_col = col + static_cast<int>(sc::strip_tilde(label).size());
  f.var = bind(month, 2);
  f.picture = "99";
  f.when = [when = std::move(when)](sc::EditField&) { return when(); };
  f.valid = [valid = std::move(valid)](sc::EditField&) { return valid(); };
  f.refresh = true;
  return f;
}

// Captions come in as UTF-8 literals and are converted here, so text already made with _cp must
// not be passed in.
std::vector<Item> fixed(std::initializer_list<std::pair<int, const char*>> items) {
  std::vector<Item> out;
  for (auto [code, caption] : items) out.push_back({code, text::from_utf8(caption)});
  return out;
}

// The fields in their order; returns the row of the create button.
int add_fields(std::vector<sc::GetField>& out, DialogState& s) {
  // The menus and conditions below hold c and s by reference and run after this function has
  // returned, while the form is being edited. The state must therefore outlive the form.
  MonthChoices& c = s.c;
  int row = 1;
  const bool paraclinic = s.kind == CareKind::kParaclinic;
  if (paraclinic) {
    sc::GetField q = list_field(1, "~За период  "_cp, c.KVART,
                                [] {
                                  return menu_of(fixed({{0, "Произвольно"},
                                                        {1, "~1-й Квартал"},
                                                        {2, "~2-й Квартал"},
                                                        {3, "~3-й Квартал"},
                                                        {4, "~4-й Квартал"}}),
                                                 11);
                                });
    q.input_col = 1 + static_cast<int>(sc::strip_tilde("~За период  "_cp).size());
    out.push_back(std::move(q));
    // The months can be typed only for a free period (KVART 0). The start must be 1 to 12 and the
    // end must lie between the start and 12, so a period cannot run into the next year: start 3
    // admits ends 3 to 12.
    out.push_back(month_field(" ~С "_cp, 24, c.BEG, [&c] { return c.KVART == 0; },
                              [&c] { return c.BEG >= 1 && c.BEG <= 12; }));
    out.push_back(month_field("~По "_cp, 31, c.END, [&c] { return c.KVART == 0 && c.BEG > 0; },
                              [&c] { return c.BEG <= c.END && c.END <= 12; }));
    row += 2;
    std::string all = std::string(s.district ? "Все районы"_cp : "Все МО"_cp);
    sc::GetField typ = list_field(row, "~Выборка          "_cp, c.TYP, [&s, all] {
      return menu_of({{0, s.mo_name}, {1, all}, {2, std::string("Все территории"_cp)}}, kListWidth);
    });
    // Going back to the single МО clears the level, because the level field is closed for TYP 0
    // and an earlier choice could not be undone there.
    typ.valid = [&c](sc::EditField&) {
      if (c.TYP == 0) c.VIDCATEG = 0;
      return true;
    };
    out.push_back(std::move(typ));
    row += 2;
    out.push_back(list_field(
        row, "~Уровень оказ.МП  "_cp, c.VIDCATEG,
        [] { return menu_of(fixed({{0, "все уровни"}, {1, "I"}, {2, "II"}, {3, "III"}, {4, "IV"}}), kListWidth); },
        [&c] { return c.TYP != 0; }));
    row += 2;
  }
  if (s.year >= 2014) {
    // Closed while out-of-region patients are chosen. Since that choice in turn needs kind 3, the
    // user must first set VIDEXT back to 0 to pick another kind.
    out.push_back(list_field(
        row, "~Вид отчета       "_cp, c.VIDOTH,
        [] {
          return menu_of(fixed({{1, "по МП,оказанной в отч.периоде"},
                                {2, "по МП,оказанной ранее отч.пер."},
                                {3, "по р/вед"}}),
                         kListWidth);
        },
        [&c] { return c.VIDEXT == 0; }));
    row += 2;
  } else if ((s.kind == CareKind::kPolyclinic || s.kind == CareKind::kHospital) && s.ident_window) {
    // Before 2014 the kind is offered to these two care kinds and only inside the identification
    // window; otherwise it stays at the 1 preset by month_dialog.
    out.push_back(list_field(row, "~Вид отчета       "_cp, c.VIDOTH, [] {
      return menu_of(fixed({{1, "по расч.вед."}, {2, "по идентифицированным"}, {3, "по р/вед + идент."}}),
                     kListWidth);
    }));
    row += 2;
  }
  if (s.year >= 2011 && s.year <= 2013) {
    // These flags decide which payment sources can be picked. In 2011 outside place 10 they are
    // codes 1 to 3, in 2012 outside place 10 codes 1 to 5, in 2012 at place 10 and in 2013 codes 1
    // and 4.
    const bool early = s.year <= 2012 && s.place != 10;
    const bool from2012 = s.year >= 2012;
    const bool only2012 = s.year == 2012 && s.place != 10;
    // The paraclinic may change this before 2013 only with purpose "20"; the other care kinds are
    // not restricted.
    out.push_back(list_field(
        row, "~МП оплачена по   "_cp, c.VIDTAR,
        [early, from2012, only2012] {
          std::vector<Item> items = fixed({{1, "Тер.программе"},
                                           {2, "Программе модернизации"},
                                           {3, "Тер.пр-ме + ПМ"},
                                           {4, "Тер.пр-ме + однокан.фин."},
                                           {5, "ТП + ПМ + ОКФ"},
                                           {6, "Одноканальное финансир."}});
          // The indexes count from 0, so items[1] is code 2. Reordering the list above would
          // switch the wrong entries.
          items[1].enabled = items[2].enabled = early;
          items[3].enabled = from2012;
          items[4].enabled = only2012;
          items[5].enabled = false;
          return menu_of(items, kListWidth);
        },
        [&s] { return s.kind != CareKind::kParaclinic || s.purpose == "20" || s.year >= 2013; }));
    row += 2;
  }
  if (s.yearmonth >= "201204") {
    out.push_back(list_field(row, "~Объемы мед.услуг "_cp, c.VIDMZ, [] {
      std::vector<Item> items;
      for (int i = 0; i <= 3; ++i) items.push_back({i, volumes_label(i)});
      return menu_of(items, kListWidth);
    }));
    row += 2;
  }
  out.push_back(list_field(row, "~Финансирование   "_cp, c.VIDFIN, [] {
    return menu_of(fixed({{1, "ч/з СМО"}, {2, "ч/з филиал"}, {3, "общее"}}), kListWidth);
  }));
  row += 2;
  out.push_back(list_field(row, "~СМП              "_cp, c.VIDSMP,
                           [] { return menu_of(fixed({{1, "раскрывать"}, {2, "не раскрывать"}}), kListWidth); }));
  row += 2;
  // Contracts matter only for financing through insurers whose names are not disclosed: with
  // VIDSMP 1 the hospital tables are already grouped, whatever VIDDOG says.
  out.push_back(list_field(
      row, "~Договора по фин. "_cp, c.VIDDOG,
      [] { return menu_of(fixed({{1, "раскрывать"}, {2, "не раскрывать"}}), kListWidth); },
      [&c] { return c.VIDFIN == 1 && c.VIDSMP == 2; }));
  row += 2;
  if (s.kind == CareKind::kPolyclinic && s.pensioner_window) {
    out.push_back(list_field(row, "~Оплата мед.услуг "_cp, c.VIDVED, [] {
      return menu_of(fixed({{1, "всех"}, {2, "застрах.нераб.пенс"}}), kListWidth);
    }));
    row += 2;
  }
  if (s.kind == CareKind::kHospital && s.lextmain) {
    out.push_back(list_field(
        row, "~Иногородние      "_cp, c.VIDEXT,
        [] { return menu_of(fixed({{0, "нет (все)"}, {1, "да"}}), kListWidth); },
        [&s] { return s.whole_kind(); }));
    // Sits directly under the previous field, which is why the row then advances by 3 and not 2.
    // It opens only once out-of-region patients are chosen.
    out.push_back(list_field(
        row + 1, "~Др.рег.,безадр.  "_cp, c.VIDREG,
        [] { return menu_of(fixed({{0, "включать"}, {1, "не включать"}}), kListWidth); },
        [&s] { return s.c.VIDEXT == 1 && s.whole_kind(); }));
    row += 3;
  }
  // For a hospital in 2016 with LEXTMAIN set the fields take rows 1, 3, 5, 7, 9, 11 and 12, the
  // button row 14, and the window is 18 high.
  return row;
}

// The window "Отчет" over the fields; true unless it was left with Esc.
bool run_window(app::Road& road, DialogState& s) {
  std::vector<sc::GetField> fields;
  const int row = add_fields(fields, s);
  sc::GetField b;
  b.label_row = row;
  b.label_col = 9;
  b.input_row = row;
  b.input_col = 9;
  b.label = std::string(11, ' ') + std::string("~Создание"_cp) + std::string(11, ' ');
  b.kind = sc::GK_BUTTON;
  b.action = [] { return std::optional<int>(sc::GC_SAVE); };
  fields.push_back(std::move(b));
  sc::WinElem e;
  e.palette = sc::PAL_WINDOW;
  e.height = row + 4;
  e.width = kWidth;
  e.title = std::string("Отчет"_cp);
  e.frame = true;
  e.shadow = true;
  e.dim_previous = true;
  e.position_mode = sc::WPOS_CENTER;
  sc::ScreenImage status;
  // The image taken here goes back through PRESTSTAT at the end, also when the window could not be
  // opened.
  if (road.shell != nullptr) status = road.shell->PSTAT(std::string_view{});
  // Starts as true so that a window that fails to open counts as cancelled and no report is built.
  bool escaped = true;
  const int handle = road.wm.XPWOPEN(e);
  if (handle >= 0) {
    sc::ReadSystem rs(road.wm);
    // The key that ended the form tells Esc from the create button and the
    // save keys; the key block only watches.
    int last_key = 0;
    auto form = sc::XPNEWGET(rs, std::move(fields), 1, [&last_key](int key, sc::EditField&) {
      last_key = key;
      return sc::ReadAction{};
    });
    sc::XPRUNGET(*form);
    escaped = last_key == sc::K_ESC;
    // XPWCLOSE takes no handle, so the dialog's window is made current again before closing.
    if (road.wm.PWCURWIN() != handle) road.wm.PWSELECT(handle, true);
    road.wm.XPWCLOSE();
  }
  if (road.shell != nullptr) road.shell->PRESTSTAT(status);
  return !escaped;
}

// Without an open OPR area the code is 0, and the choices are then looked up and kept under
// operator 0.
int operator_code(app::Road& road) {
  storage::WorkArea* opr = road.ws.find("OPR");
  return opr == nullptr ? 0 : app::field_num(*opr, "NPP");
}

// The lookup needs order 1 and moves the record pointer, so the caller's order and record are
// noted first and put back afterwards. A failed order switch or seek counts as no record.
bool has_record(storage::WorkArea& report, const ChoiceKey& key) {
  const int order = report.order();
  const std::uint32_t back = report.recno();
  const bool found = report.set_order(1).ok() && report.seek_key(choice_key_bytes(key)).ok() && report.found();
  (void)report.set_order(order);
  (void)report.go_to(back);
  return found;
}

// A new choice must be added here and in load_month_choices as well, or it will not survive to the
// next run.
void copy_month(const MonthChoices& from, SavedChoices& to) {
  to.BEG = from.BEG, to.END = from.END, to.KVART = from.KVART, to.TYP = from.TYP, to.VIDCATEG = from.VIDCATEG;
  to.VIDOTH = from.VIDOTH, to.VIDTAR = from.VIDTAR, to.VIDMZ = from.VIDMZ, to.VIDFIN = from.VIDFIN;
  to.VIDSMP = from.VIDSMP, to.VIDDOG = from.VIDDOG, to.VIDVED = from.VIDVED, to.VIDEXT = from.VIDEXT;
  to.VIDREG = from.VIDREG;
}

}  // namespace

// With no REPORT area or no record for the key the result is the plain MonthChoices defaults;
// load_report_choices is not asked at all.
MonthChoices load_month_choices(storage::WorkArea* report, const ChoiceKey& key, bool lextmain) {
  MonthChoices c;
  if (report == nullptr || !has_record(*report, key)) return c;
  const SavedChoices saved = load_report_choices(*report, key, lextmain, {});
  // Untouched defaults for the two year-bound fields: VIDTAR is taken from the record for 2013,
  // but from here for 2014 and 2016.
  MonthChoices d;
  c.BEG = saved.BEG, c.END = saved.END, c.KVART = saved.KVART, c.TYP = saved.TYP, c.VIDCATEG = saved.VIDCATEG;
  c.VIDOTH = saved.VIDOTH, c.VIDFIN = saved.VIDFIN, c.VIDSMP = saved.VIDSMP, c.VIDDOG = saved.VIDDOG;
  c.VIDVED = saved.VIDVED, c.VIDEXT = saved.VIDEXT, c.VIDREG = saved.VIDREG;
  // Fields not kept in the year keep this report's own defaults.
  c.VIDTAR = key.year >= 2011 && key.year <= 2015 && key.year != 2014 ? saved.VIDTAR : d.VIDTAR;
  c.VIDMZ = key.year >= 2012 ? saved.VIDMZ : d.VIDMZ;
  return c;
}

// Reads the saved set, overlays this report's choices and writes the whole set back.
bool save_month_choices(storage::WorkArea& report, const ChoiceKey& key, const MonthChoices& c, bool lextmain) {
  // The record's other fields stay as they are.
  SavedChoices saved = load_report_choices(report, key, lextmain, {});
  copy_month(c, saved);
  return save_report_choices(report, key, saved, lextmain);
}

std::optional<MonthChoices> month_dialog(app::Road& road, CareKind kind) {
  app::AppSettings& st = road.settings;
  const int year = std::atoi(st.CSETYEAR.c_str());
  const ChoiceKey key{operator_code(road), kForm, year};
  storage::WorkArea* report = road.ws.find("REPORT");
  MonthChoices c = load_month_choices(report, key, st.LEXTMAIN);
  // Other care kinds have no field for this, and a kept 1 would lock the report kind with no way
  // to release it. The record's key does not hold the care kind, so the 0 is also what gets saved.
  if (kind != CareKind::kHospital) c.VIDEXT = 0;
  // The report kind is not kept from one run to the next.
  c.VIDOTH = year >= 2014 ? 3 : 1;
  DialogState s(c);
  s.year = year;
  // The zero padding keeps string order equal to time order: unpadded, April 2012 would be "20124"
  // and sort after October's "201210".
  s.yearmonth = st.CSETYEAR + xbase::strzero(st.NSETMONTH, 2);
  s.kind = kind;
  s.place = st.MYPLACE;
  s.purpose = std::string(xbase::alltrim(st.MYPURPOSE));
  s.lextmain = st.LEXTMAIN;
  s.district = st.LRAION;
  // Both ends of the window are included.
  s.ident_window = st.CBEGIDENT <= s.yearmonth && s.yearmonth <= st.CENDIDENT;
  s.pensioner_window = st.CBEGPENS <= s.yearmonth && s.yearmonth <= st.CENDPENS;
  if (storage::WorkArea* lpu = road.ws.find("LPU"); lpu != nullptr && !lpu->eof())
    s.mo_name = std::string(xbase::alltrim(app::field_text(*lpu, "NAME")));
  const bool create = run_window(road, s);
  // Saved however the form was left.
  if (report != nullptr) (void)save_month_choices(*report, key, c, st.LEXTMAIN);
  if (!create) return std::nullopt;
  return c;
}

void SVODLPU(app::Road& road, const SinkServices& services) {
  app::AppSettings& st = road.settings;
  const CareKind kind = care_kind(st.MYPLACE);
  storage::WorkArea* lpu = road.ws.find("LPU");
  // With no current МО it ends silently, before the dialog is shown.
  if (lpu == nullptr || lpu->eof()) return;
  const int mo = app::field_num(*lpu, "NPP");
  const std::string name = std::string(xbase::alltrim(app::field_text(*lpu, "NAME")));
  const bool master = app::field_bool(*lpu, "MASTER");
  const int nor_pay = app::field_num(*lpu, "NOR_PAY");
  MonthFacts facts;
  facts.self_dental = app::field_bool(*lpu, "SELF_STOM");
  const std::optional<MonthChoices> c = month_dialog(road, kind);
  if (!c) return;
  MonthReport m = month_state(st, st.NSETMONTH, mo, name, *c);
  // The МО counts as a fund holder only if MASTER is set, NOR_PAY is 2 and the report month lies
  // within the attachment period. The hospital table uses this when it chooses a row's group.
  m.fund_holder = master && nor_pay == 2 && st.CBEGATTACH <= m.CYEARMONTH && m.CYEARMONTH <= st.CENDATTACH;
  road.dialog.notice_open("Работа с диском|  Минуточку..."_cp);
  Status s = ok_status();
  {
    if (c->VIDFIN == 3) {
      facts.financed = false;
    } else if (storage::WorkArea* fns = road.ws.find("FNS"); fns != nullptr) {
      // A failed lookup does not stop the report; `financed` then keeps its initial value.
      auto f = app::FINLPU(*fns, m.year, mo, m.month);
      facts.financed = f.ok() && *f;
    }
    ReportContext context;
    // The inner block ends the life of the sink and the run before the notice is closed and an
    // error is shown.
    ReportSink sink(services);
    ReportRun run(st, road.ws, road.dialog, context, sink);
    s = build_month_report(run, m, kind, facts);
  }
  // Closed on success and failure alike, so the error message does not appear over the waiting
  // notice.
  road.dialog.notice_close();
  if (!s.ok()) road.dialog.tell(std::string("Сообщение|"_cp) + s.error().describe());
}

void install_month_report(app::Road& road) {
  // The hook keeps a reference to road, so road must stay in place as long as the hook can be
  // called. The sink services are made anew for each call.
  road.hooks.SVODLPU = [&road] { SVODLPU(road, road_sink_services(road)); };
}

}  // namespace lorgis::forms::month_report
