// The contract editor EDITFNS: its form, the lock of the row, and the overlap test
// POSTBEG against the other contracts of the МО.

#include "editors/financing_contracts.h"

#include <tuple>

#include "app/told_write.h"
#include "app/audit_stamp.h"
#include "app/insurer_picker.h"
#include "app/lookup_fields.h"
#include "app/mo_browser.h"
#include "app/operators.h"
#include "app/told_write.h"
#include "editors/editor_forms.h"
#include "screen/input_form.h"
#include "screen/keys.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::editors {

namespace sc = lorgis::screen;
using xbase::Value;

namespace {

// Makes one number of a year and month so that spans compare with plain operators: 2010 and 3 give
// 201003, which is greater than 200912.
int ym(int year, int month) { return year * 100 + month; }

// Value 2 is the whole (the entire ЛПУ, or the entire population) and meets either part. So 0
// against 1 is false, while 0 against 2 and 1 against 1 are true.
bool covers_part(int other, int mine) { return other == mine || other == 2 || mine == 2; }

}  // namespace

// Gives the first contract in force in the month in which `c` begins. That starting month is what
// is tested; the end of `c` plays no part.
std::optional<Contract> covering_contract(const std::vector<Contract>& others, const Contract& c) {
  const int begin = ym(c.year_beg, c.month_beg);
  for (const Contract& o : others) {
    // A contract read from the table must not be found as its own rival, so the row with its
    // record number is passed over. Number 0 stands for no row, and then the list is checked in
    // full.
    if (o.recno == c.recno && c.recno != 0) continue;
    // Contracts compete when МО, financing insurer and SMO code all agree; a difference in one of
    // them lets both stand.
    if (o.mo != c.mo || o.smofin != c.smofin || o.smo != c.smo) continue;
    if (!covers_part(o.stac, c.stac) || !covers_part(o.pop, c.pop)) continue;
    const bool open = o.year_end == 0;
    // Both ends of the span count as covered, and an end year of 0 means no end. Against a
    // contract from 200901 to 200912, one beginning in 200912 is caught and one beginning in
    // 201001 is not.
    if (ym(o.year_beg, o.month_beg) <= begin && (open || ym(o.year_end, o.month_end) >= begin)) return o;
  }
  return std::nullopt;
}

Result<std::vector<Contract>> contracts_of(storage::WorkArea& fns, int mo, int smofin) {
  std::vector<Contract> out;
  // The widths must match the key of order 2, with numbers padded on the left by spaces: МО 12 and
  // insurer 3 give "  12 3". Another width would find no rows or the wrong ones.
  const std::string key = xbase::str(mo, 4) + xbase::str(smofin, 2);
  LORGIS_TRY(fns.set_order(2));
  LORGIS_TRY(fns.seek_key(key));
  while (!fns.eof()) {
    auto k = fns.current_key();
    if (!k) return k.take_error();
    // Just the leading part is compared, since the index key may go on after the insurer. The rows
    // are sorted by it, so the first different key ends the walk.
    if (k->compare(0, key.size(), key) != 0) break;
    // Rows marked as deleted are left out, but the walk goes on past them.
    if (!fns.deleted()) {
      auto n = [&fns](const char* f) { return app::field_num(fns, f); };
      out.push_back({fns.recno(), n("NPPLPU"), n("SMOFIN"), n("SMO"), n("STAC"), n("POP"), n("YEARBEG"),
                     n("MONTHBEG"), n("YEAREND"), n("MONTHEND")});
    }
    LORGIS_TRY(fns.skip(1));
  }
  return out;
}

// Looks for a contract that covers the start of `c` and words the notice for the user. An empty
// text means there is none, so a caller must look at both the error state and the text.
Result<std::string> POSTBEG(app::Road& road, const Contract& c) {
  storage::WorkArea* fns = road.ws.find("FNS");
  if (fns == nullptr) return make_error(ErrorKind::kArgument, "table not open", "FNS");
  const std::uint32_t at = fns->recno();
  auto all = contracts_of(*fns, c.mo, c.smofin);
  if (!all) return all.take_error();
  const auto o = covering_contract(*all, c);
  if (!o) {
    (void)fns->go_to(at);
    return std::string();
  }
  // The insurer texts as the contract list shows them.
  (void)fns->go_to(o->recno);
  // contract_row is given no record, so the area is moved to the rival contract before the call
  // and back to the starting row after it.
  const std::vector<std::string> shown = app::contract_row(road);
  (void)fns->go_to(at);
  // The first two cells of the list row are the insurer and the group. A shorter row gives empty
  // texts instead of reading past its end.
  const std::string insurer = shown.size() > 0 ? std::string(xbase::alltrim(shown[0])) : std::string();
  const std::string group = shown.size() > 1 ? std::string(xbase::alltrim(shown[1])) : std::string();
  static const std::string_view scopes[] = {"пол-ке"_cp, "стац-ру"_cp, "ЛПУ"_cp};
  static const std::string_view pops[] = {"работающее"_cp, "неработающее"_cp, "всего"_cp};
  std::string text = std::string("Сообщение|С СМО "_cp) + insurer +
                     std::string("|уже заключен договор на финансирование"_cp) + std::string("|по "_cp) +
                     std::string(scopes[std::clamp(o->stac, 0, 2)]) + std::string(",население  "_cp) +
                     std::string(pops[std::clamp(o->pop, 0, 2)]) + std::string(",СМП "_cp) +
                     group + std::string("|начало финансирования : год "_cp) +
                     std::to_string(o->year_beg) + std::string(" месяц "_cp) + std::to_string(o->month_beg);
  if (o->year_end != 0)
    text += std::string("|оконч. финансирования : год "_cp) + std::to_string(o->year_end) +
            std::string(" месяц "_cp) + std::to_string(o->month_end);
  return text;
}

// Reads the row as it stands in the work area, including values put there and not yet committed.
// edit_contract relies on this to test new values before they are saved.
Contract current_contract(storage::WorkArea& fns) {
  auto n = [&fns](const char* f) { return app::field_num(fns, f); };
  return {fns.recno(), n("NPPLPU"), n("SMOFIN"), n("SMO"), n("STAC"), n("POP"), n("YEARBEG"), n("MONTHBEG"),
          n("YEAREND"), n("MONTHEND")};
}

namespace {

int num(const Value& v) { return v.is_number() ? static_cast<int>(v.num()) : 0; }

// The group of a contract's SMO code: 1 (the financing insurer itself) for
// an insurer, else 101 - code.
int group_of_code(const app::Road& road, int smo) { return smo < road.settings.NLASTVIDSMP ? 1 : 101 - smo; }

sc::GetMenu labels_menu(const std::vector<std::string>& labels, int first_value, int width) {
  sc::GetMenu m;
  m.width = width;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The values count up from `first_value` in the order of the labels. The groups start at 1 and
    // the parts of a contract at 0, so reordering the labels would change the meaning of stored
    // numbers.
    m.values.push_back(Value::number(first_value + static_cast<int>(i), 1, 0));
    m.captions.push_back(labels[i]);
  }
  return m;
}

// The form's values of a contract.
struct ContractForm {
  // The insurer is a plain number because the picker sets it. The other values are bound to input
  // fields and have to be of type Value.
  int smofin = 0;
  Value group, stac, pop, year_beg, month_beg, year_end, month_end;
};

sc::GetField labelled(int row, int col, const std::string& label, Value& var) {
  sc::GetField f;
  f.label_row = row;
  f.label_col = col;
  f.label = label;
  f.var = sc::bind_value(var);
  return f;
}

sc::FieldCondition number_within(int low, int high, bool zero_too = false) {
  return [low, high, zero_too](sc::EditField& f) {
    // The check reads what is in the edit field at that moment. With `zero_too` a 0 passes
    // although it lies outside the range, which the month of an open end needs.
    const int v = num(f.untransform());
    return (zero_too && v == 0) || (v >= low && v <= high);
  };
}

// The fields and their closures refer to `form`, `fns` and `road` themselves, so all three must
// stay in place until the form has ended.
std::vector<sc::GetField> contract_fields(app::Road& road, storage::WorkArea& fns, ContractForm& form) {
  std::vector<sc::GetField> fields;
  sc::GetField insurer;
  insurer.label_row = 1;
  insurer.label_col = 1;
  insurer.label = std::string("Финанс.СМО     "_cp);
  insurer.kind = sc::GK_BUTTON;
  // This condition is there for its side effect: it writes the insurer's name beside the button.
  // It returns true each time, so the button can be entered.
  insurer.when = sc::FieldCondition([&road, &form](sc::EditField&) {
    app::SAY_SMO(road, form.smofin, 1, 20);
    return true;
  });
  insurer.action = [&road, &fns, &form]() -> std::optional<int> {
    // The picker starts on the form's insurer; the record changes only
    // when the form is saved.
    auto read = fns.get("SMOFIN");
    // The stored insurer is kept so that it can be put back after the picker. If it cannot be
    // read, 0 is put back.
    const Value was = read.ok() ? *read : Value::number(0, 2, 0);
    (void)fns.put("SMOFIN", Value::number(form.smofin, 2, 0));
    form.smofin = app::GETSMO(road, "FNS");
    (void)fns.put("SMOFIN", was);
    app::SAY_SMO(road, form.smofin, 1, 20);
    return sc::GC_REFRESH;
  };
  fields.push_back(std::move(insurer));
  fields.push_back(labelled(3, 1, std::string("СМП(незастрах.)"_cp), form.group));
  fields.back().kind = sc::GK_MENU;
  // The position of a label in AVIDSMP becomes the group and, through it, the stored code: the
  // second label is group 2 and is saved as 99.
  fields.back().menu = labels_menu(road.settings.AVIDSMP, 1, 25);
  fields.push_back(labelled(5, 1, std::string("Договор по     "_cp), form.stac));
  fields.back().kind = sc::GK_MENU;
  fields.back().menu = labels_menu({std::string("пол-ке"_cp), std::string("стац-ру"_cp), std::string("ЛПУ"_cp)}, 0, 12);
  fields.push_back(labelled(7, 1, std::string("Население      "_cp), form.pop));
  fields.back().kind = sc::GK_MENU;
  fields.back().menu =
      labels_menu({std::string("работающее"_cp), std::string("неработающее"_cp), std::string("всего"_cp)}, 0, 12);
  fields.push_back(labelled(9, 1, std::string("Начало финансирования : год "_cp), form.year_beg));
  fields.back().picture = "9999";
  // The picture limits the year to four digits, and this check refuses years before 1994, an empty
  // year among them.
  fields.back().valid = number_within(1994, 9999);
  fields.push_back(labelled(9, 35, std::string("месяц "_cp), form.month_beg));
  fields.back().picture = "99";
  fields.back().valid = number_within(1, 12);
  fields.push_back(labelled(11, 1, std::string("Оконч. финансирования : год "_cp), form.year_end));
  fields.back().picture = "9999";
  // An end year of 0 leaves the contract open. Any other year must not be earlier than the
  // starting year held in the form.
  fields.back().valid = sc::FieldCondition([&form](sc::EditField& f) {
    const int v = num(f.untransform());
    return v == 0 || v >= num(form.year_beg);
  });
  fields.push_back(labelled(11, 35, std::string("месяц "_cp), form.month_end));
  fields.back().picture = "99";
  fields.back().valid = number_within(1, 12, true);
  return fields;
}

ContractForm form_of(app::Road& road, const Contract& c) {
  ContractForm f;
  f.smofin = c.smofin;
  f.group = Value::number(group_of_code(road, c.smo), 1, 0);
  f.stac = Value::number(c.stac, 1, 0);
  f.pop = Value::number(c.pop, 1, 0);
  f.year_beg = Value::number(c.year_beg, 4, 0);
  f.month_beg = Value::number(c.month_beg, 2, 0);
  f.year_end = Value::number(c.year_end, 4, 0);
  f.month_end = Value::number(c.month_end, 2, 0);
  return f;
}

// Writes the form's values into the current row without committing them. The МО is not among them,
// so a new row must get its NPPLPU from the caller.
void put_contract(storage::WorkArea& fns, const Contract& c) {
  (void)fns.put("SMOFIN", Value::number(c.smofin, 2, 0));
  (void)fns.put("SMO", Value::number(c.smo, 3, 0));
  (void)fns.put("STAC", Value::number(c.stac, 1, 0));
  (void)fns.put("POP", Value::number(c.pop, 1, 0));
  (void)fns.put("YEARBEG", Value::number(c.year_beg, 4, 0));
  (void)fns.put("MONTHBEG", Value::number(c.month_beg, 2, 0));
  (void)fns.put("YEAREND", Value::number(c.year_end, 4, 0));
  (void)fns.put("MONTHEND", Value::number(c.month_end, 2, 0));
}

// Runs the form once; the contract it gives, nothing on Esc.
std::optional<Contract> run_contract_form(app::Road& road, int nMO, storage::WorkArea& fns, const Contract& c) {
  ContractForm form = form_of(road, c);
  sc::WinElem e;
  e.height = 15;
  e.width = 50;
  e.title = nMO == 0 ? std::string("Финансирование"_cp) : mo_name_of(road, nMO);
  e.frame = true;
  e.shadow = true;
  e.dim_previous = true;
  e.position_mode = sc::WPOS_CENTER;
  const int handle = road.wm.XPWOPEN(e);
  if (handle < 0) return std::nullopt;
  sc::ReadSystem rs(road.wm);
  auto get = sc::XPNEWGET(rs, contract_fields(road, fns, form));
  sc::XPRUNGET(*get);
  bool saved = false;
  for (const auto& f : get->fields) saved = saved || f->exit_state == sc::GE_WRITE;
  if (road.wm.is_open(handle)) {
    road.wm.PWSELECT(handle, true);
    road.wm.XPWCLOSE();
  }
  if (!saved) return std::nullopt;
  // Starting from `c` carries over the record number and the МО, which the form does not show.
  Contract out = c;
  out.smofin = form.smofin;
  const int group = num(form.group);
  // Group 1 stands for the insurer itself, so its own code is stored; the others count down from
  // 99: group 2 gives 99 and group 3 gives 98.
  out.smo = group <= 1 ? form.smofin : 101 - group;
  out.stac = num(form.stac);
  out.pop = num(form.pop);
  out.year_beg = num(form.year_beg);
  out.month_beg = num(form.month_beg);
  out.year_end = num(form.year_end);
  out.month_end = num(form.month_end);
  return out;
}

// The current contract's lock; a refusal is told.
bool lock_contract(app::Road& road, storage::WorkArea& fns) {
  if (fns.lock_record(fns.recno()).ok()) return true;
  road.dialog.ask(std::string("Сообщение|Кто-то редактирует эту запись ..."_cp), std::string("Немного подожду"_cp));
  return false;
}

}  // namespace

// Edits the current row of FNS, which must be open; the caller locks the row before and unlocks it
// after. The values go into the row first, are then tested against the other contracts and are
// committed last. The result is that of the commit, or false when an added row was taken out
// again.
bool edit_contract(app::Road& road, int nMO, bool added) {
  storage::WorkArea& fns = *road.ws.find("FNS");
  const Contract before = current_contract(fns);
  Contract shown = before;
  for (;;) {
    const auto edited = run_contract_form(road, nMO, fns, shown);
    // A new row needs no write on Esc, since it still holds the starting values that EDITFNS gave
    // it. An existing row gets its first values back, because earlier rounds may have written
    // others.
    if (edited) put_contract(fns, *edited);
    else if (!added) put_contract(fns, before);  // Esc: the contract as it was
    auto overlap = POSTBEG(road, current_contract(fns));
    if (overlap.ok() && !overlap->empty()) {
      road.dialog.tell(*overlap);
      // An added contract that overlaps gets no second round: its row is stamped, deleted and
      // committed at once. An existing one returns to the form below.
      if (added) {
        (void)app::PEDITZAP(road.ws, "FNS");
        (void)fns.remove();
        (void)app::commit_or_tell(road.dialog, fns);
        return false;
      }
      if (edited) {  // shown again until it overlaps nothing or is left
        // The next round begins with the refused values, so the user corrects them. `before` stays
        // as it was first read, so a later Esc still brings back the original contract.
        shown = *edited;
        continue;
      }
    }
    const Contract now = current_contract(fns);
    // The row is stamped when a value differs from the start or when it is new, so opening a
    // contract and leaving it unchanged adds no stamp. Record number and МО are not compared
    // because the form cannot change them.
    if (std::tie(now.smofin, now.smo, now.stac, now.pop, now.year_beg, now.month_beg, now.year_end, now.month_end) !=
        std::tie(before.smofin, before.smo, before.stac, before.pop, before.year_beg, before.month_beg,
                 before.year_end, before.month_end) || added)
      (void)app::PEDITZAP(road.ws, "FNS");
    return app::commit_or_tell(road.dialog, fns);
  }
}

void EDITFNS(app::Road& road, int nMO, int key, sc::TableBrowser& b) {
  storage::WorkArea* fns = road.ws.find("FNS");
  // Without the table or the edit right, and for the browser's start key, the key goes to the
  // browser's own handling, so the list can still be looked through.
  if (fns == nullptr || key == sc::kBrowserStartKey || !app::FEDIT(road.ws, "FNS")) {
    sc::PTAPPLYKEY(b, key);
    return;
  }
  switch (key) {
    case sc::K_F2: {
      if (!fns->append().ok()) {
        road.double_beep();
        road.dialog.tell(std::string("Сообщение|Не могу добавить запись | ошибка в сети ..."_cp));
        return;
      }
      // A new contract starts with no insurer, for the whole ЛПУ (2) and the working population
      // (0), from the year of work and the month NSETMONTH, with no end.
      const Contract fresh{fns->recno(), nMO, 0, 0, 2, 0, year_of_work(road), road.settings.NSETMONTH, 0, 0};
      (void)fns->put("NPPLPU", Value::number(nMO, 4, 0));
      put_contract(*fns, fresh);
      (void)edit_contract(road, nMO, true);
      (void)fns->unlock_record(fresh.recno);
      sc::PTCOMMAND(b, sc::PTC_RESYNC);
      return;
    }
    case sc::K_F4:
    case sc::K_ENTER: {
      if (b.empty) return;
      // The number is noted before editing, so that the row locked here is the one unlocked,
      // wherever the area stands by then.
      const std::uint32_t r = fns->recno();
      if (!lock_contract(road, *fns)) return;
      (void)edit_contract(road, nMO, false);
      (void)fns->unlock_record(r);
      sc::PTCOMMAND(b, sc::PTC_RESYNC);
      return;
    }
    case sc::K_F3: {
      if (b.empty) return;
      const std::uint32_t r = fns->recno();
      // The row is locked before it is stamped and deleted; when another user holds it, nothing is
      // changed.
      if (!lock_contract(road, *fns)) return;
      (void)app::PEDITZAP(road.ws, "FNS");
      (void)fns->remove();
      (void)app::commit_or_tell(road.dialog, *fns);
      (void)fns->unlock_record(r);
      // The deleted row may still be on the screen, so the browser is told to read the list again.
      sc::PTCOMMAND(b, sc::PTC_RESYNC);
      return;
    }
    default: sc::PTAPPLYKEY(b, key); return;
  }
}

}  // namespace lorgis::editors
