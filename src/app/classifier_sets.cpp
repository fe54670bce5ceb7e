// Opening and closing the classifier sets of an import (POPEN_*, PCLOSE_*) and
// the dated seeks on the oncology classifiers (FSEEKN*).

#include "app/classifier_sets.h"

#include <vector>

#include "app/dated_lookup.h"
#include "app/lookup_fields.h"
#include "platform/file.h"
#include "text/cp866.h"

namespace lorgis::app {

namespace {

// A table name and the number of its index files, which are called by the table name followed by
// 1, 2 and so on.
struct SetTable {
  const char* name;
  int indexes;
};

// The tables passed to FSEEKN002 or FSEEKN009 need two indexes, because diagnosis_bound() switches
// between orders 1 and 2.
const std::vector<SetTable> kOncology = {
    {"N002", 2}, {"N003", 2}, {"N004", 2}, {"N005", 2}, {"N021", 2}, {"N009", 2}, {"N012", 2},
    {"N001", 1}, {"N007", 1}, {"N010", 1}, {"N013", 1}, {"N014", 1}, {"N015", 1}, {"N016", 1},
    {"N017", 1}, {"N019", 1}, {"N008", 1}, {"N011", 1}, {"N020", 1}, {"N006", 1}, {"N018", 1}};
const std::vector<SetTable> kDevices = {{"V031", 1}, {"V032", 1}, {"V036", 1}, {"UNITS", 1}, {"GMDN", 1}, {"PVLP", 1}};
const std::vector<SetTable> kRehabilitation = {{"REABSPC", 1}, {"REABUSL", 1}, {"IROKSO", 1}};

const DatedSpec kDay{"DATEBEG", "DATEEND", Window::kDay};

// A table that is already open is left as it is, with whatever indexes it has; t.indexes matters
// only when the table is opened here.
Status open_table(storage::Workspace& ws, const AppSettings& settings, const SetTable& t) {
  if (ws.find(t.name)) return ok_status();  // already open for this run
  // The selected area is remembered so that opening a set does not change the caller's current
  // area.
  int selected = ws.selected();
  auto path = platform::resolve_in_folder(settings.CPATHECO, std::string(t.name) + ".dbf");
  if (!path) return path.take_error();
  auto wa = ws.use(*path, t.name, storage::ShareMode::kShared);
  if (!wa) return wa.take_error();
  // The index files are added in numeric order, for N002 first N0021.ntx and then N0022.ntx.
  for (int i = 1; i <= t.indexes; ++i) {
    auto ntx = platform::resolve_in_folder(settings.CPATHECO, std::string(t.name) + std::to_string(i) + ".ntx");
    if (!ntx) return ntx.take_error();
    LORGIS_TRY((*wa)->add_index(*ntx));
  }
  ws.select(selected);
  return ok_status();
}

Status open_set(storage::Workspace& ws, const AppSettings& settings, screen::UserDialog& dialog,
                std::string_view notice, const std::vector<SetTable>& tables, bool reopen_n021) {
  dialog.notice_open(notice);
  // The work runs inside a lambda because LORGIS_TRY returns from the enclosing function: a
  // failure then leaves only the lambda, and the notice is still closed below.
  Status st = [&]() -> Status {
    for (const auto& t : tables) LORGIS_TRY(open_table(ws, settings, t));
    if (reopen_n021) {
      // open_table() skips an open table, so N021 has to be closed before it can be opened with
      // six indexes instead of two.
      LORGIS_TRY(ws.close("N021"));
      LORGIS_TRY(open_table(ws, settings, {"N021", 6}));
    }
    return ok_status();
  }();
  dialog.notice_close();
  return st;
}

// A failed close does not stop the loop: the remaining tables are still closed and the first error
// is returned. Tables that are not open are skipped, so calling it again does no harm.
Status close_set(storage::Workspace& ws, const std::vector<SetTable>& tables) {
  Status first;
  for (const auto& t : tables)
    if (ws.find(t.name)) {
      Status st = ws.close(t.name);
      if (!st && first) first = std::move(st);
    }
  return first;
}

// Turns a missing alias into an error, so the callers may dereference the pointer once the result
// is good.
Result<storage::WorkArea*> area(storage::Workspace& ws, std::string_view alias) {
  storage::WorkArea* wa = ws.find(alias);
  if (!wa) return make_error(ErrorKind::kNotFound, "classifier not open", std::string(alias), "lookup");
  return wa;
}

// The field as its key holds it: numbers in the field's width, text as is.
Result<bool> field_is(storage::WorkArea& wa, std::string_view field, std::string_view text) {
  auto v = wa.get(field);
  if (!v) return v.take_error();
  // The comparison is exact, so the text must carry the field's padding: 5 in a field two wide is
  // " 5" and does not equal "5". Text fields below ignore trailing blanks, and other types never
  // match.
  if (v->is_number()) return str_f(wa, field, v->num()) == text;
  if (v->is_string()) return xbase::rtrim(v->str()) == xbase::rtrim(text);
  return false;
}

// Looks for the diagnosis from the narrowest level to the widest. The first level with a row valid
// on the date decides alone: if C50.1 has rows but none with this code, the answer is false even
// when C50 has one. When no level has a row, when_unbound is the answer.
Result<bool> diagnosis_bound(storage::Workspace& ws, std::string_view cAlias, std::string_view cCode,
                             std::string_view cCodeField, std::string_view cMkbField, xbase::Date dDate,
                             std::string_view cMkb, bool blank_level, bool when_unbound) {
  auto wa = area(ws, cAlias);
  if (!wa) return wa.take_error();
  storage::WorkArea& t = **wa;
  // Levels are padded to five characters to match the key: "C50.1" gives "C50.1" and "C50  ". A
  // three-character diagnosis gives the same level twice, which only repeats a failed seek.
  std::vector<std::string> levels{xbase::padr(cMkb.substr(0, std::min<std::size_t>(5, cMkb.size())), 5),
                                  xbase::padr(cMkb.substr(0, std::min<std::size_t>(3, cMkb.size())), 5)};
  // The blank level finds rows that carry no diagnosis, and comes last so that a specific row
  // wins.
  if (blank_level) levels.emplace_back(5, ' ');
  for (const auto& level : levels) {
    // Order 2 is sought by diagnosis alone, to learn whether the level is bound at all; order 1
    // below is sought by diagnosis followed by code.
    LORGIS_TRY(t.set_order(2));
    auto any = dated_lookup_by(t, level, dDate, kDay, [&](storage::WorkArea& a) { return field_is(a, cMkbField, level); });
    if (!any) return any.take_error();
    if (!*any) continue;
    LORGIS_TRY(t.set_order(1));
    return dated_lookup_by(t, level + std::string(cCode), dDate, kDay, [&](storage::WorkArea& a) -> Result<bool> {
      auto d = field_is(a, cMkbField, level);
      // Returning d passes on either an error or a plain mismatch.
      if (!d || !*d) return d;
      return field_is(a, cCodeField, cCode);
    });
  }
  // Order 1 is set again here too, since the seeks that do not choose an order, such as FSEEKN001,
  // use whichever is current.
  LORGIS_TRY(t.set_order(1));
  return when_unbound;
}

}  // namespace

// Of the three sets only this one contains N021, hence the true that reopens it with its six
// indexes.
Status POPEN_N(storage::Workspace& ws, const AppSettings& settings, screen::UserDialog& dialog) {
  return open_set(ws, settings, dialog, "Сообщение|Открытие классификаторов по онкологии"_cp, kOncology, true);
}

Status POPEN_H(storage::Workspace& ws, const AppSettings& settings, screen::UserDialog& dialog) {
  return open_set(ws, settings, dialog, "Сообщение|Открытие справочников V031, V032, V036, UNITS, GMDN, PVLP"_cp,
                  kDevices, false);
}

Status POPEN_R(storage::Workspace& ws, const AppSettings& settings, screen::UserDialog& dialog) {
  return open_set(ws, settings, dialog, "Сообщение|Открытие справочников REABSPC, REABUSL, IROKSO"_cp,
                  kRehabilitation, false);
}

// Closing goes by name, so a table that was already open before POPEN_N is closed as well.
Status PCLOSE_N(storage::Workspace& ws) { return close_set(ws, kOncology); }
Status PCLOSE_H(storage::Workspace& ws) { return close_set(ws, kDevices); }
Status PCLOSE_R(storage::Workspace& ws) { return close_set(ws, kRehabilitation); }

// The key serves both for the seek and for the field test, so for a numeric field it must come
// padded to the field's width.
Result<bool> FSEEKN001(storage::Workspace& ws, std::string_view cAlias, std::string_view cKey, std::string_view cField,
                       xbase::Date dDate) {
  auto wa = area(ws, cAlias);
  if (!wa) return wa.take_error();
  return dated_lookup_by(**wa, cKey, dDate, kDay, [&](storage::WorkArea& a) { return field_is(a, cField, cKey); });
}

// Unlike FSEEKN001 this compares the field as read_text() gives it, and only the key is stripped
// of trailing blanks.
Result<bool> FSEEKN020(storage::Workspace& ws, std::string_view cAlias, std::string_view cKey, std::string_view cField,
                       xbase::Date dDate) {
  auto wa = area(ws, cAlias);
  if (!wa) return wa.take_error();
  return dated_lookup_by(**wa, cKey, dDate, kDay, [&](storage::WorkArea& a) -> Result<bool> {
    auto v = read_text(a, cField);
    if (!v) return v.take_error();
    return *v == xbase::rtrim(cKey);
  });
}

Result<bool> FSEEKN008(storage::Workspace& ws, std::string_view cAlias, std::string_view cCode1,
                       std::string_view cCode2, std::string_view cFieldName1, std::string_view cFieldName2,
                       xbase::Date dDate) {
  auto wa = area(ws, cAlias);
  if (!wa) return wa.take_error();
  // Fixed widths keep the two codes apart in the joined key: 1 and 12 give " 1 12", while 11 and 2
  // give "11  2"; unpadded, both would be "112". The padded parts are also what field_is() needs
  // for numeric fields.
  std::string c1 = xbase::padl(xbase::alltrim(cCode1), 2), c2 = xbase::padl(xbase::alltrim(cCode2), 3);
  return dated_lookup_by(**wa, c1 + c2, dDate, kDay, [&](storage::WorkArea& a) -> Result<bool> {
    auto f1 = field_is(a, cFieldName1, c1);
    if (!f1 || !*f1) return f1;
    return field_is(a, cFieldName2, c2);
  });
}

// Falls back to rows without a diagnosis, and answers false when even those are absent on the
// date. cCode goes into the key as given, so the caller must pad it.
Result<bool> FSEEKN002(storage::Workspace& ws, std::string_view cAlias, std::string_view cCode,
                       std::string_view cCodeField, std::string_view cMkbField, xbase::Date dDate,
                       std::string_view cMkb) {
  return diagnosis_bound(ws, cAlias, cCode, cCodeField, cMkbField, dDate, cMkb, true, false);
}

// Here a diagnosis with no rows on the date is unrestricted and any code passes; rows with a blank
// diagnosis are not used as a fallback.
Result<bool> FSEEKN009(storage::Workspace& ws, std::string_view cAlias, std::string_view cCode,
                       std::string_view cCodeField, std::string_view cMkbField, xbase::Date dDate,
                       std::string_view cMkb) {
  return diagnosis_bound(ws, cAlias, cCode, cCodeField, cMkbField, dDate, cMkb, false, true);
}

}  // namespace lorgis::app
