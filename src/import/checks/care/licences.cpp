// Permitted tariff codes of the МО.
#include "import/checks/care/licences.h"

#include <algorithm>
#include <tuple>

#include "app/lookup_guard.h"
#include "app/statement_views.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Tests a record's tariff code against an in-memory copy of licence rows and gathers the refusals.
// PCRTLIC fills the copy from the work area and licence_copy from rows it is given; both build the
// same key, so look_up can seek either copy by code, purpose and month. CHLICENZ chooses the
// purpose and, when no row covers the case end, reports an error and adds to the file's findings,
// which licence_finding_texts sorts for listing. Both builders push row values in the order of
// kFields.
const std::vector<std::string> kFields{"NPPDOCTOR", "PURPOSE", "DTBEGIN", "DTEND"};
const app::DatedSpec kWindow{"DTBEGIN", "DTEND", app::Window::kDay};

// The code is right-aligned in four places and the purpose padded to two, so the key keeps a fixed
// length of six, as kLicenceCodeLen expects: code 76 with purpose "Д" gives "  76Д ".
std::string licence_key(int code, std::string_view purpose) {
  return xbase::str(code, 4, 0) + xbase::padr(purpose, 2);
}

// Rows and keys pair up by position and are not sorted here, so the callers must push both in step
// and in key order.
std::shared_ptr<LicenceCopy> make_copy(std::vector<std::vector<xbase::Value>> rows, std::vector<std::string> keys) {
  return std::make_shared<LicenceCopy>(TableCopy(kFields, std::move(rows), std::move(keys)), kLicenceCodeLen,
                                       kWindow);
}

// What the lookup of a code and purpose found for the case end.
struct LicenceLookup {
  RowRef row;          // the row the month-keyed seek stopped on, of the code and purpose
  bool valid = false;  // that row covers the case end
};

// A row that was found but does not cover the date is still returned, because partial_month words
// the text from its dates.
LicenceLookup look_up(const LicenceCopy& tlic, int code, std::string_view purpose, xbase::Date end) {
  LicenceLookup l;
  l.row = tlic.seek_month(licence_key(code, purpose), xbase::dtos(end).substr(0, 6));
  if (!l.row) return l;
  const xbase::Date b = tlic.begin(l.row), e = tlic.end(l.row);
  // An empty end leaves the period open, an empty begin never counts, and both boundary days are
  // included.
  l.valid = !b.empty() && b <= end && (e.empty() || end <= e);
  return l;
}

// " (разрешено с ... по ...)" when the row found starts inside the case
// month after its first day or ends inside it before its last day.
std::string partial_month(const LicenceCopy& tlic, RowRef row, xbase::Date end) {
  if (!row) return {};
  const xbase::Date first = xbase::bom(end), last = xbase::eom(end);
  const xbase::Date b = tlic.begin(row), e = tlic.end(row);
  const bool starts_inside = b > first && b <= last;
  const bool ends_inside = !e.empty() && e >= first && e < last;
  if (!starts_inside && !ends_inside) return {};
  // The period is cut to the case month. With a row of 10.01.2024 to 20.03.2024 and a case end of
  // 25.03.2024, ends_inside holds and the text names 01.03.2024 to 20.03.2024.
  const xbase::Date from = std::max(b, first), to = e.empty() ? last : std::min(e, last);
  return std::string(" (разрешено с "_cp) + dmy(from) + std::string(" по "_cp) + dmy(to) + ")";
}

std::string month_year(xbase::Date end) {
  return ", " + app::month_name(end.month()) + ", " + std::to_string(end.year());
}

// The specialty part of a text: name, age group and code.
std::string specialty_text(RowRef doc, int code, bool spec_tar) {
  return doc.text("NAME") + "(" + std::string(doc.n("TYPED") == 1 ? "дет"_cp : "взр"_cp) +
         std::string(") (код "_cp) + std::to_string(code) + (spec_tar ? std::string(", спец.тар."_cp) : std::string()) +
         ")";
}

void add_finding(CheckArgs& a, int code, const std::string& text, LicenceFinding entry) {
  report(a, Finding::error(code, a.ctx.run.LMTR ? "(" + text + ")" : std::string()));
  std::vector<LicenceFinding>& list = a.ctx.file.licence_findings;
  // The error is reported for each record, but the list takes a key once, so the text of the first
  // record stays.
  const bool known = std::any_of(list.begin(), list.end(), [&](const LicenceFinding& f) { return f.key == entry.key; });
  if (!known) list.push_back(std::move(entry));
}

// The licence purpose a record other than a polyclinic visit of a
// polyclinic specialty without qualification is tested with.
std::string tested_purpose(const CheckArgs& a, int funicum) {
  // Two blanks are a real key part, not a wildcard: they match rows stored with a blank purpose.
  switch (a.ctx.run.NVID) {
    case 1:
      if (funicum == 2) return a.rec.raw("PURPOSE"_f);
      return std::string(funicum == 1 && a.loop.kval == "Ф"_cp ? "Ф "_cp : "  ");
    case 2:
      return a.rec.raw("PURPOSE"_f);
    default:
      return "  ";
  }
}

// The purpose part of a text for a non-blank purpose.
std::string purpose_text(const CheckArgs& a, std::string_view purpose, int funicum) {
  if (a.ctx.run.NVID == 2) return std::string(xbase::alltrim(purpose)) + std::string(funicum == 4 ? "С"_cp : "");
  if (a.ctx.run.NVID == 1 && funicum == 2) return std::string(xbase::alltrim(purpose) == "Д"_cp ? "ДС"_cp : "СД"_cp);
  return std::string("Фельдш.помощь"_cp);
}

}  // namespace

Result<std::shared_ptr<LicenceCopy>> PCRTLIC(ImportEnv& env, storage::WorkArea& lic, int mo) {
  env.dialog.notice_open("Ждите... | Идет создание временного файла TLIC.DBF"_cp);
  std::vector<std::vector<xbase::Value>> rows;
  std::vector<std::string> keys;
  // Reading sits in a lambda so that the notice is closed after a failure as well as after
  // success.
  auto read = [&]() -> Status {
    app::PositionGuard by_mo(lic, 1);
    LORGIS_TRY(by_mo.status());
    LORGIS_TRY(lic.seek_key(xbase::str(mo, 4, 0)));
    // An МО without rows yields an empty copy, not a null one; CHLICENZ then still tests the codes
    // and finds none permitted.
    if (!lic.found()) return by_mo.restore();
    while (!lic.eof()) {
      std::vector<xbase::Value> row;
      // NPPLPU is read first to detect the end of the МО's run, then erased so that the row
      // matches kFields.
      for (const std::string& f : {std::string("NPPLPU"), kFields[0], kFields[1], kFields[2], kFields[3]}) {
        auto v = lic.get(f);
        if (!v) return v.take_error();
        row.push_back(std::move(*v));
      }
      if (static_cast<int>(row[0].num()) != mo) break;
      row.erase(row.begin());
      keys.push_back(licence_key(static_cast<int>(row[0].num()), row[1].is_string() ? row[1].str() : "") +
                     xbase::dtos(row[2].is_date() ? row[2].date() : xbase::Date()));
      rows.push_back(std::move(row));
      LORGIS_TRY(lic.skip());
    }
    return by_mo.restore();
  };
  Status s = read();
  env.dialog.notice_close();
  if (!s.ok()) return s.error();
  return make_copy(std::move(rows), std::move(keys));
}

std::shared_ptr<LicenceCopy> licence_copy(std::vector<LicenceRow> given) {
  // Sorting by code, purpose and begin gives the order of the keys built below.
  std::sort(given.begin(), given.end(), [](const LicenceRow& x, const LicenceRow& y) {
    return std::tie(x.code, x.purpose, x.begin) < std::tie(y.code, y.purpose, y.begin);
  });
  std::vector<std::vector<xbase::Value>> rows;
  std::vector<std::string> keys;
  for (const LicenceRow& r : given) {
    rows.push_back({xbase::Value(r.code), xbase::Value(r.purpose), xbase::Value(r.begin), xbase::Value(r.end)});
    keys.push_back(licence_key(r.code, r.purpose) + xbase::dtos(r.begin));
  }
  return make_copy(std::move(rows), std::move(keys));
}

Status CHLICENZ(CheckArgs& a) {
  const LicenceCopy* tlic = a.ref.TLIC.get();
  const int nvid = a.ctx.run.NVID;
  const xbase::Date end = a.ctx.record.DDATE_END;
  if (tlic == nullptr || a.ctx.run.packet_kind != 1 || nvid < 1 || nvid > 3 || end.empty()) return ok_status();
  if (a.loop.disp_role == 2 || a.rec.n("LPU_REF"_f) != 0) return ok_status();
  RowRef doc = a.loop.doc;
  RowRef place = a.ref.PLAC.find(xbase::str(a.loop.place, 2, 0));
  if (!doc || !place || doc.n("FUNICUM") != place.n("FUNICUM")) return ok_status();
  const int code = a.loop.cod_spec, funicum = doc.n("FUNICUM");
  const bool spec_tar = has_tag(doc.raw("PARAM_EX"), "SPEC_TAR");
  const std::string period = xbase::dtos(end).substr(0, 6);
  // Here a row with a blank purpose or with "Ф " is enough. The entry carries the code without the
  // month, unlike the general path below, so a code is listed once for the file.
  if (nvid == 1 && funicum == 1 && a.loop.kval == " ") {
    if (look_up(*tlic, code, "  ", end).valid || look_up(*tlic, code, "Ф "_cp, end).valid) return ok_status();
    const std::string text = specialty_text(doc, code, false) + month_year(end);
    add_finding(a, spec_tar ? 1779 : 1778, text, {std::to_string(code), text, std::to_string(funicum)});
    return ok_status();
  }
  const std::string purpose = xbase::padr(tested_purpose(a, funicum), 2);
  const LicenceLookup found = look_up(*tlic, code, purpose, end);
  if (found.valid) return ok_status();
  std::string text = specialty_text(doc, code, spec_tar);
  if (!xbase::alltrim(purpose).empty()) text += ", " + purpose_text(a, purpose, funicum);
  text += month_year(end) + partial_month(*tlic, found.row, end);
  // LKSG takes precedence over the special tariff when the error code is chosen.
  const int err = a.ctx.record.LKSG ? 1777 : spec_tar ? 1779 : 1778;
  add_finding(a, err, text, {std::to_string(code) + purpose + period, text, std::to_string(funicum) + purpose});
  return ok_status();
}

std::vector<std::string> licence_finding_texts(const std::vector<LicenceFinding>& findings) {
  std::vector<const LicenceFinding*> order;
  for (const LicenceFinding& f : findings) order.push_back(&f);
  // Pointers are sorted, so the caller's list keeps its order; entries with equal group and text
  // stay in the order they were found.
  std::stable_sort(order.begin(), order.end(), [](const LicenceFinding* x, const LicenceFinding* y) {
    return std::pair(x->group, xbase::upper(x->text)) < std::pair(y->group, xbase::upper(y->text));
  });
  std::vector<std::string> texts;
  for (const LicenceFinding* f : order) texts.push_back(f->text);
  return texts;
}

}  // namespace lorgis::import
