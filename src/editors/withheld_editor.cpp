// The withheld-sums browsers and their key handler EDITSUMSMO: the row form, the
// duplicate test, the audit of changes and the closing of a month.

#include "editors/withheld_editor.h"

#include "app/audit_stamp.h"
#include "app/insurer_picker.h"
#include "app/insurers.h"
#include "app/lookup_fields.h"
#include "app/operators.h"
#include "app/told_write.h"
#include <fstream>
#include <sstream>

#include "app/statement_views.h"
#include "platform/file.h"
#include "platform/install_folder.h"
#include "platform/platform_settings.h"
#include "editors/editor_forms.h"
#include "editors/withheld_reconcile.h"
#include "editors/withheld_sums.h"
#include "screen/input_form.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "text/cp866.h"
#include "xbase/convert.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::editors {

using app::ColumnSpec;
using xbase::Value;
namespace sc = screen;

namespace {

std::string cp(const char* utf8) { return text::from_utf8(utf8); }
// Pads with blanks on the left, as the index keys need: n(3, 2) is " 3".
std::string n(int v, int width) { return xbase::str(static_cast<double>(v), width); }

// The table must be open; run_withheld_browser() checks this before any handler can get here.
storage::WorkArea& area_of(WithheldView& v) { return *v.road.ws.find(v.alias()); }

// The key prefix of the view in index 1.
std::string view_key(const WithheldView& v) {
  // Year 2024, МО 12, March, scope 1, type 0 give "2024  12 310". The modernisation key has no
  // type, so it ends one character earlier.
  std::string k = n(v.year, 4) + n(v.mo, 4) + n(v.month, 2) + n(v.scope, 1);
  if (!v.modernisation) k += n(v.type, 1);
  return k;
}

const std::vector<ColumnSpec>& table_of(const WithheldView& v) {
  return v.modernisation ? sumsmom_columns(v.scope) : sumsmo_columns();
}

// The text of the group a row's SMO code shows as.
std::string group_text(app::Road& road, int smo) {
  const auto& labels = road.settings.AVIDSMP;
  if (smo == 0) return cp("незадейств.договорами");
  // Codes below the setting share the first label; higher ones count down from 100, so 99 gives
  // the second label. An index outside the list gives a blank text.
  const int i = smo < road.settings.NLASTVIDSMP ? 1 : 101 - smo;
  return i >= 1 && i <= static_cast<int>(labels.size()) ? labels[static_cast<std::size_t>(i - 1)] : std::string();
}

// All fields but the audit stamp (FILLALLVAR).
std::vector<Value> all_values(storage::WorkArea& a) {
  // The last three fields are the stamp and are left out, so that a new stamp alone does not count
  // as a change. An unreadable field still adds an empty value, because put_all() and
  // same_values() go by position.
  std::vector<Value> out;
  const int last = a.table().field_count() - 3;
  for (int i = 0; i < last; ++i) {
    auto v = a.get(i);
    out.push_back(v.ok() ? *v : Value());
  }
  return out;
}

// Values are compared as text, which works for every field type without telling them apart.
bool same_values(const std::vector<Value>& a, const std::vector<Value>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (xbase::to_text(a[i]) != xbase::to_text(b[i])) return false;
  return true;
}

// Expects the list from all_values(): entry i goes to field i, and the stamp fields stay
// untouched.
void put_all(storage::WorkArea& a, const std::vector<Value>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) (void)a.put(static_cast<int>(i), values[i]);
}

// Another row with the same key and flow as the current one.
bool has_duplicate(storage::WorkArea& a) {
  // The flow is compared separately because it is not relied on as part of the key. The position
  // is put back before returning, since the caller goes on to change or delete this very row; the
  // order stays at index 1.
  const std::uint32_t self = a.recno();
  auto key = a.current_key(1);
  if (!key.ok()) return false;
  const int flow = app::field_num(a, "FIN_FLOW");
  bool dup = false;
  (void)a.set_order(1);
  // A seek finds the first row of the key; the rows after it are read
  // while their key begins with it (found() speaks of the seek only).
  const bool hit = a.seek_key(*key).ok() && a.found();
  for (bool go = hit; go && !a.eof(); go = a.skip(1).ok()) {
    auto k = a.current_key(1);
    if (!k.ok() || *k != *key) break;
    if (a.recno() != self && app::field_num(a, "FIN_FLOW") == flow) {
      dup = true;
      break;
    }
  }
  (void)a.go_to(self);
  return dup;
}

void stamp(WithheldView& v) { (void)app::PEDITZAP(v.road.ws, v.alias()); }

}  // namespace

// Reads "key=value" lines ending in LF or CRLF; lines without "=" and unknown keys are passed
// over, and a repeated key takes its last value. The key is trimmed and upper-cased but the value
// is not, so " extract.folder =/srv/out" is accepted, while a blank after "=" makes the value be
// ignored.
ExtractProgram parse_extract_program(std::string_view text) {
  ExtractProgram p;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key = xbase::upper(xbase::alltrim(line.substr(0, eq)));
    const std::string value(line.substr(eq + 1));
    if (value.empty() || value.front() != '/') continue;  // only absolute paths
    if (key == "EXTRACT.COMMAND") p.command = value;
    if (key == "EXTRACT.FOLDER") p.folder = value;
  }
  return p;
}

ExtractProgram load_extract_program() {
  const std::string cfg =
      platform::path_in_folder(platform::installation_folder(), std::string(platform::kPlatformSettingsFile));
  // A settings file that cannot be opened reads as empty text, which gives a program with both
  // fields empty. Binary mode leaves any CR for the parser to strip.
  std::ifstream in(platform::os_name(cfg), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return parse_extract_program(ss.str());
}

std::string insurer_name(app::Road& road, int code) {
  storage::WorkArea* smo = road.ws.find("SMO");
  if (smo == nullptr) return {};
  return std::string(xbase::rtrim(app::say_smo_text(road, code)));
}

// Describes the current row, so it must be called before the row is deleted or restored. The "|"
// marks break the lines of the message. The group number serves as an index, which needs
// insurer_groups() to be numbered from 1 in list order.
std::string duplicate_message(WithheldView& v, bool added) {
  storage::WorkArea& a = area_of(v);
  const int smo = app::field_num(a, "SMO"), flow = app::field_num(a, "FIN_FLOW");
  std::string s = cp("Сообщение|Будьте внимательны!|") + (added ? cp("Добавленная") : cp("Отредактированная")) +
                  cp(" запись по финанс.СМО '") + insurer_name(v.road, app::field_num(a, "SMOFIN")) +
                  cp("',|население '") + population_label(app::field_num(a, "POP")) + cp("', СМП '") +
                  insurer_groups()[static_cast<std::size_t>(group_of(smo) - 1)].label + "'";
  // The type is named only for the years and scopes in which it separates rows that would
  // otherwise read the same.
  if (v.year >= 2014 && v.scope == 1) s += v.type == 0 ? cp(", КС за иключением ВМП") : cp(", ВМП");
  if (v.year >= 2024 && v.scope == 9)
    s += v.type == 0 ? cp(", МП за искл. МП сверх БП ОМС") : cp(", МП сверх БП ОМС (кроме пар-ки)");
  if (v.year >= 2024 && flow != 0) s += cp(",|фин.поток '") + flow_label(flow) + "'";
  return s + cp("|является дублем и будет удалена !|Для корректировки суммы найдите нужную запись.");
}

// Runs after a cell edit in the browser. A change of MEE also calls PCMPFACT, as
// edit_withheld_row() does for a change made in the form.
void FOOTCOL1_after(WithheldView& v, const ColumnSpec& c, sc::TableBrowser&) {
  stamp(v);
  if (!v.modernisation && c.field == "MEE") PCMPFACT(v);
}

// The form works on local copies, and the row is written only when the form is saved. The checks
// after it run in any case, so a new row whose form was cancelled with no sums entered is removed
// again. With `added` a duplicate is deleted, otherwise the old values return. `b` may be null,
// and then no browser is refreshed.
void edit_withheld_row(WithheldView& v, bool added, sc::TableBrowser* b) {
  app::Road& road = v.road;
  storage::WorkArea& a = area_of(v);
  const std::uint32_t recno = a.recno();
  // A row that was already locked on entry stays locked on exit; only a lock taken here is
  // released.
  const bool held = a.table().is_locked(recno);
  if (!held && !a.lock_record(recno).ok()) {
    road.dialog.ask(cp("Сообщение|Кто-то редактирует эту запись ..."), cp("Немного подождите"));
    return;
  }
  road.dialog.notice_open(cp("Подождите, сохранение данных..."));
  // The snapshot serves twice: to restore an edited row that became a duplicate, and to tell
  // whether anything changed.
  const std::vector<Value> old = all_values(a);
  road.dialog.notice_close();
  // Compared in whole hundredths, so 12.34 is 1234 and rounding noise does not look like a change.
  // The modernisation table is not asked for MEE.
  const std::int64_t old_mee = v.modernisation ? 0 : app::to_minor(a.get("MEE")->num(), 2);

  // The form's values.
  int smofin = app::field_num(a, "SMOFIN");
  // The menu works with group numbers; smo_of_group() turns the choice back into an SMO code when
  // saving.
  Value group = Value::number(group_of(app::field_num(a, "SMO")), 1, 0);
  Value pop = Value::number(app::field_num(a, "POP"), 1, 0);
  Value flow = Value::number(app::field_num(a, "FIN_FLOW"), 2, 0);
  const auto specs = app::visible_columns(table_of(v), v.column_scope());
  std::vector<app::FormValue> sums = app::read_form_values(a, specs);

  std::vector<sc::GetField> fields;
  sc::GetField insurer;
  insurer.label_row = 1;
  insurer.label_col = 1;
  insurer.label = cp("СМО(филиал)");
  // The button stands at the start of its row: the chosen insurer's name
  // is shown beside it, from column 20.
  insurer.input_row = 1;
  insurer.input_col = 1;
  insurer.kind = sc::GK_BUTTON;
  // The condition also repaints the insurer's name beside the button, besides telling whether the
  // button may be used.
  insurer.when = sc::FieldCondition([&](sc::EditField&) {
    app::SAY_SMO(road, smofin, 1, 20);
    return v.may_edit;
  });
  // The callbacks hold references to the locals of this function, so the form must finish before
  // it returns. Choosing no insurer (0) also sets population 2 and group 6, and the refresh shows
  // this in the menus below.
  insurer.action = [&]() -> std::optional<int> {
    if (auto code = app::pick_insurer(road, smofin)) smofin = *code;
    if (smofin == 0) {
      pop = Value::number(2, 1, 0);
      group = Value::number(6, 1, 0);
    }
    app::SAY_SMO(road, smofin, 1, 20);
    return sc::GC_REFRESH;
  };
  fields.push_back(std::move(insurer));
  auto menu_field = [&](int row, const char* label, Value& var, sc::GetMenu m) {
    sc::GetField f;
    f.label_row = row;
    f.label_col = 1;
    f.label = cp(label);
    f.var = sc::bind_value(var);
    f.kind = sc::GK_MENU;
    f.menu = std::move(m);
    f.when = v.may_edit;
    fields.push_back(std::move(f));
  };
  {
    sc::GetMenu g;
    g.width = 25;
    for (const auto& grp : insurer_groups()) {
      g.values.push_back(Value::number(grp.number, 1, 0));
      g.captions.push_back(grp.label);
      // A group outside its years stays listed but cannot be chosen.
      g.enabled.push_back(v.year >= grp.year_from && v.year <= grp.year_to);
    }
    menu_field(3, "СМП(незастрах.)   ", group, g);
  }
  {
    sc::GetMenu p;
    p.width = 12;
    for (int i = 0; i <= 2; ++i) {
      p.values.push_back(Value::number(i, 1, 0));
      p.captions.push_back(population_label(i));
      // Population 2 can be chosen in any year, 0 and 1 only up to 2010.
      p.enabled.push_back(i == 2 || v.year <= 2010);
    }
    menu_field(5, "Статус населения  ", pop, p);
  }
  int next_row = 7;
  // Only here does the form offer the flow; otherwise `flow` keeps the value read from the row and
  // is written back unchanged.
  if (!v.modernisation && v.year >= 2024 && v.type == 2) {
    sc::GetMenu f;
    f.width = 34;
    for (int fl : flows_of_scope(v.scope)) {
      f.values.push_back(Value::number(fl, 2, 0));
      f.captions.push_back(flow_label(fl));
    }
    menu_field(7, "Финансовый поток  ", flow, f);
    next_row = 9;
  }
  auto sum_fields = app::column_form_fields(sums, next_row, 1, v.may_edit, v.column_scope());
  // With the sums starting at row 7 and five of them, the last row is 11 and the window is 15
  // high.
  const int last_row = next_row + static_cast<int>(sum_fields.size()) - 1;
  for (auto& f : sum_fields) fields.push_back(std::move(f));

  sc::WinElem e;
  e.height = v.modernisation ? 9 + static_cast<int>(sums.size()) : last_row + 4;
  e.width = v.modernisation ? 50 : 56;
  e.title = cp("Суммы на снятие");
  e.frame = true;
  e.shadow = true;
  e.dim_previous = true;
  e.position_mode = sc::WPOS_CENTER;
  const int handle = road.wm.XPWOPEN(e);
  sc::ReadSystem rs(road.wm);
  auto form = sc::XPNEWGET(rs, std::move(fields));
  sc::XPRUNGET(*form);
  bool saved = false;
  // The form counts as saved if at least one field was left with the write state; otherwise the
  // local values are dropped.
  for (const auto& f : form->fields) saved = saved || f->exit_state == sc::GE_WRITE;
  // The window is selected before closing, since XPWCLOSE takes no handle.
  if (road.wm.is_open(handle)) {
    road.wm.PWSELECT(handle, true);
    road.wm.XPWCLOSE();
  }

  if (saved) {
    // The fallbacks cover a menu variable that no longer holds a number: group 1, population 2,
    // flow 0.
    const int g = group.is_number() ? static_cast<int>(group.num()) : 1;
    (void)a.put("SMOFIN", Value::number(smofin, 2, 0));
    (void)a.put("SMO", Value::number(smo_of_group(g, smofin), 3, 0));
    (void)a.put("POP", Value::number(pop.is_number() ? pop.num() : 2, 1, 0));
    if (!v.modernisation) (void)a.put("FIN_FLOW", Value::number(flow.is_number() ? flow.num() : 0, 2, 0));
    app::write_form_values(a, sums);
    // PCMPFACT comes after the sums are written, and only when MEE really differs from its value
    // on entry.
    if (!v.modernisation && app::to_minor(a.get("MEE")->num(), 2) != old_mee) PCMPFACT(v);
  }
  // Emptiness is tested first, so an abandoned new row goes without a message about duplicates.
  if (app::fields_empty(a, row_sum_fields(a, v.modernisation))) {
    stamp(v);
    (void)a.remove();
  } else if (has_duplicate(a)) {
    road.dialog.tell(duplicate_message(v, added));
    if (added) {
      stamp(v);
      (void)a.remove();
    } else {
      // The row keeps its old values: deleting it would lose its sums.
      put_all(a, old);
    }
  } else {
    road.dialog.notice_open(cp("Подождите, анализ изменений..."));
    // A form closed without changes keeps the old stamp, and with it the trace of the last real
    // edit.
    if (!same_values(old, all_values(a))) stamp(v);
    road.dialog.notice_close();
  }
  // A failed write is told and the row keeps what the file holds.
  (void)app::commit_or_tell(road.dialog, a);
  if (!held) (void)a.unlock_record(recno);
  if (b != nullptr) sc::PTCOMMAND(*b, sc::PTC_RESYNC);
}

// Marks the rows of all МО that share the current row's insurer and population for the month,
// scope and type, not just the row under the cursor. Returns true only if every one was marked and
// written.
bool close_month(WithheldView& v) {
  app::Road& road = v.road;
  storage::WorkArea& a = area_of(v);
  if (a.eof()) return false;
  const int smofin = app::field_num(a, "SMOFIN"), pop = app::field_num(a, "POP");
  const std::string question = cp("Запрос|Подтверждаете, что ввод справок по| СМО '") + insurer_name(road, smofin) +
                               "',|" + app::month_name(v.month) + " " + std::to_string(v.year) + cp(" г.,|") +
                               kind_text(v.scope, v.type) + cp("| завершен?");
  if (road.dialog.ask(question, cp("~Да|~Нет "), 2, 2) != 1) return false;
  // Record, order and scope are remembered here and put back at the end, because the browser goes
  // on using the same area.
  const std::uint32_t back = a.recno();
  const int order = a.order();
  const std::optional<std::string> scope_top = a.scope_top(), scope_bottom = a.scope_bottom();
  // The browser's scope covers a single МО and would hide the rows of the others.
  a.set_scope(std::nullopt);
  (void)a.set_order(2);
  // Year 2024, insurer 3, March, scope 1, type 0, population 2 give "2024 3 3102". The rows are
  // matched by this prefix, so whatever follows it in index 2 does not matter.
  const std::string key = n(v.year, 4) + n(smofin, 2) + n(v.month, 2) + n(v.scope, 1) + n(v.type, 1) + n(pop, 1);
  std::vector<std::uint32_t> rows;
  std::vector<std::string> held_by_others;
  // A seek finds the first row of the key; the rows after it are read
  // while their key begins with it (found() speaks of the seek only).
  const bool hit = a.seek_key(key).ok() && a.found();
  for (bool go = hit; go && !a.eof(); go = a.skip(1).ok()) {
    auto k = a.current_key(2);
    if (!k.ok() || k->compare(0, key.size(), key) != 0) break;
    rows.push_back(a.recno());
  }
  // Every row is locked before any is written: a row another user holds
  // leaves the whole month open, never half closed.
  std::vector<std::uint32_t> locked;
  for (std::uint32_t r : rows) {
    if (a.table().is_locked(r) || a.lock_record(r).ok()) {
      locked.push_back(r);
      continue;
    }
    (void)a.go_to(r);
    // Collects the МО of each row that could not be locked, so that the user can see who is
    // holding up the month.
    held_by_others.push_back(std::to_string(app::field_num(a, "NPPLPU")));
  }
  bool closed = held_by_others.empty();
  if (closed) {
    // Moving to the next row writes the one before; the first failed write
    // stops the closing, and the rows already written get their old mark
    // back, so that the month is not left half closed.
    std::vector<std::pair<std::uint32_t, Value>> written;
    Status s = ok_status();
    for (std::uint32_t r : rows) {
      s = a.go_to(r);
      if (!s.ok()) break;
      // The old mark is read before it is overwritten and joins `written` only once the put has
      // succeeded, so the way back touches just the rows that were changed.
      auto was = a.get("PR_FINISH");
      s = was.ok() ? a.put("PR_FINISH", Value::number(1, 1, 0)) : Status(was.error());
      if (!s.ok()) break;
      written.push_back({r, *was});
    }
    // The last row has no move after it, so it needs its own commit.
    if (s.ok()) s = a.commit();
    if (!app::written_or_told(road.dialog, a, s)) {
      closed = false;
      for (const auto& [r, was] : written)
        if (a.go_to(r).ok() && a.put("PR_FINISH", was).ok()) (void)a.commit();
      (void)a.table().reread();
    }
  }
  for (std::uint32_t r : locked) (void)a.unlock_record(r);
  (void)a.set_order(order);
  a.set_scope_top(scope_top);
  a.set_scope_bottom(scope_bottom);
  (void)a.go_to(back);
  tell_refused(road, cp("Ввод справок не завершен, записи МО:"), held_by_others);
  return closed;
}

void EDITSUMSMO(WithheldView& v, int key, sc::TableBrowser& b) {
  // Without the right to edit, every key gets the browser's default handling, so none of the
  // actions below can be reached.
  if (!v.may_edit || key == sc::kBrowserStartKey) {
    sc::PTAPPLYKEY(b, key);
    return;
  }
  app::Road& road = v.road;
  storage::WorkArea& a = area_of(v);
  switch (key) {
    case sc::K_F2: {
      if (!a.append().ok()) {
        road.double_beep();
        road.dialog.tell(cp("Сообщение|Не могу добавить запись | ошибка в сети ..."));
        return;
      }
      // A new row starts with a flow only where the form offers the choice: 1 for scope 9, 8 for
      // the other scopes. Everywhere else it is 0.
      const int flow = !v.modernisation && v.year >= 2024 && v.type == 2 ? (v.scope == 9 ? 1 : 8) : 0;
      (void)a.put("YEAR", Value::number(v.year, 4, 0));
      (void)a.put("MONTH", Value::number(v.month, 2, 0));
      (void)a.put("NPPLPU", Value::number(v.mo, 4, 0));
      (void)a.put("STAC", Value::number(v.scope, 1, 0));
      (void)a.put("TYP_STAC", Value::number(v.type, 1, 0));
      (void)a.put("SMOFIN", Value::number(3, 2, 0));
      (void)a.put("POP", Value::number(2, 1, 0));
      (void)a.put("SMO", Value::number(3, 3, 0));
      (void)a.put("FIN_FLOW", Value::number(flow, 2, 0));
      stamp(v);
      // The new row is written and unlocked before the form opens, and edit_withheld_row() then
      // takes its own lock. If the write failed, the form is not opened.
      const bool written = app::commit_or_tell(road.dialog, a);
      (void)a.unlock_record(a.recno());
      sc::PTCOMMAND(b, sc::PTC_RESYNC);
      if (written) edit_withheld_row(v, true, &b);
      return;
    }
    case sc::K_F4:
    case sc::K_ENTER:
      if (!b.empty) edit_withheld_row(v, false, &b);
      return;
    case sc::K_F3: {
      if (b.empty) return;
      const std::uint32_t r = a.recno();
      if (!a.lock_record(r).ok()) {
        road.dialog.tell(sc::kRecordBusyMsg);
        return;
      }
      // Stamped while the row is still there, so that the deletion can be traced.
      stamp(v);
      (void)a.remove();
      (void)app::commit_or_tell(road.dialog, a);
      (void)a.unlock_record(r);
      sc::PTCOMMAND(b, sc::PTC_RESYNC);
      return;
    }
    case sc::K_F5:
      // Closing and reconciling are not offered for modernisation sums. The resync follows because
      // close_month() may have changed the rows on show.
      if (!v.modernisation && !b.empty) {
        close_month(v);
        sc::PTCOMMAND(b, sc::PTC_RESYNC);
      }
      return;
    case sc::K_F9:
      if (!v.modernisation && !b.empty) {
        PFACT4SMO(v);
        sc::PTCOMMAND(b, sc::PTC_RESYNC);
      }
      return;
    default: sc::PTAPPLYKEY(b, key); return;
  }
}

// Limits the area to one МО, month, scope and type, runs the browser on it, then clears the scope
// and restores the order. The callbacks hold `v` by reference, so it must live until the browser
// has ended.
void run_withheld_browser(WithheldView& v) {
  app::Road& road = v.road;
  storage::WorkArea* area = road.ws.find(v.alias());
  if (area == nullptr) return;
  const int saved_order = area->order();
  (void)area->set_order(1);
  area->set_scope(view_key(v));
  (void)area->go_top();
  app::ColumnView view{*area, v.column_scope(), v.may_edit, {}};
  view.after_edit = [&v](const ColumnSpec& c, const Value&, sc::TableBrowser& b) { FOOTCOL1_after(v, c, b); };
  app::ColumnBrowser setup;
  sc::TabCol insurer, population;
  insurer.get = [&road, area, &v] {
    const std::size_t w = v.modernisation ? 10 : 15;
    return Value(xbase::padr(insurer_name(road, app::field_num(*area, "SMOFIN")), w));
  };
  insurer.width = v.modernisation ? 10 : 15;
  insurer.header = v.modernisation ? cp("Финанс.СМО(филиал)") : cp("Финанс.СМО|(филиал)");
  // Insurer and population are read-only in the table; they are changed through the row form,
  // which checks for duplicates.
  insurer.editable = [] { return false; };
  population.get = [area, &v] {
    const int p = app::field_num(*area, "POP");
    return Value(xbase::padr(v.modernisation ? n(p, 3) : population_short(p), v.modernisation ? 3 : 5));
  };
  population.width = v.modernisation ? 3 : 5;
  population.header = v.modernisation ? cp("Население") : cp("Стат.|насел");
  population.editable = [] { return false; };
  setup.leading = {insurer, population};
  setup.specs = app::visible_columns(table_of(v), v.column_scope());
  setup.height = 18;
  if (v.modernisation)
    setup.title = cp("ПрМодерн., ") + (v.scope == 0 ? cp("пол-ка") : cp("стац.")) + ", " + app::month_name(v.month) +
                 ", " + v.mo_name;
  else
    setup.title = (scope_title(v.scope).empty() ? std::string() : scope_title(v.scope) + " ") +
                 app::month_name(v.month) + ", " + v.mo_name;
  if (v.may_edit)
    setup.key_bar = v.modernisation ? cp("2Добавит 3Удалить 4Редакт")
                                   : cp("2Добавит 3Удалить 4Редакт 5ЗакрВвод 9Сверка");
  setup.keys = [&v](int key, sc::TableBrowser& b) { EDITSUMSMO(v, key, b); };
  // MYEVSUMSMO: the group of the current row under column 1.
  setup.event = [&road, area](int event, sc::TableBrowser& b) {
    // Acts only once the browser has settled on a row; an empty table has no current row to read.
    if (event != sc::PTE_STABLE || b.empty) return false;
    sc::PTFOOT(b, cp("СМП:") + group_text(road, app::field_num(*area, "SMO")), 1, false);
    return true;
  };
  app::run_column_browser(road, view, std::move(setup));
  area->set_scope(std::nullopt);
  (void)area->set_order(saved_order);
}

namespace {

// The МО of the list and the rights of the road.
WithheldView view_of_mo(app::Road& road) {
  // Takes the МО from LPU's current row, so the list must stand on the wanted one. Scope, type and
  // month are left for the caller to set.
  WithheldView v{road};
  if (storage::WorkArea* lpu = road.ws.find("LPU")) {
    v.mo = app::field_num(*lpu, "NPP");
    v.mo_name = std::string(xbase::alltrim(app::field_text(*lpu, "NAME")));
  }
  v.year = year_of_work(road);
  v.may_edit = app::FEDIT(road.ws, "SUMSMO");
  v.extract = load_extract_program();
  return v;
}

int previous_month() {
  const int m = app::stamp_now().date.month();
  // Only a starting value for the month choice: in January it gives 12, and the year of work is
  // not moved back.
  return m == 1 ? 12 : m - 1;
}

}  // namespace

void run_withheld_item(app::Road& road, int item) {
  WithheldView v = view_of_mo(road);
  const std::vector<TypeChoice> choices = type_choices(item, v.year);
  std::size_t chosen = 0;
  // A single choice is taken without a menu, so type_choices() must return at least one entry.
  // Menu numbers start at 1, hence the minus one below; zero or less means the user left the menu.
  if (choices.size() > 1) {
    std::vector<sc::MenuItem> items;
    for (std::size_t i = 0; i < choices.size(); ++i)
      items.push_back(sc::MenuItem::item(choices[i].caption, static_cast<int>(i) + 1));
    const int c = sc::PMENU(road.wm, std::nullopt, std::nullopt, items, 1);
    if (c <= 0) return;
    chosen = static_cast<std::size_t>(c - 1);
  }
  v.type = choices[chosen].type;
  v.scope = choices[chosen].scope;
  v.month = choose_month(road, previous_month());
  if (v.month <= 0) return;
  run_withheld_browser(v);
}

void run_modernisation_sums(app::Road& road) {
  WithheldView v = view_of_mo(road);
  v.modernisation = true;
  std::vector<sc::MenuItem> items = {sc::MenuItem::item(modernisation_caption(0), 1),
                                     sc::MenuItem::item(modernisation_caption(1), 2)};
  const int c = sc::PMENU(road.wm, std::nullopt, std::nullopt, items, 1);
  if (c <= 0) return;
  // Menu item 1 becomes scope 0 and item 2 scope 1. The type is not set, since the modernisation
  // key does not contain it.
  v.scope = c - 1;
  v.month = choose_month(road, previous_month());
  if (v.month <= 0) return;
  run_withheld_browser(v);
}

}  // namespace lorgis::editors
