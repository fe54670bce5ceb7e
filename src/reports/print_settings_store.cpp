// Reading and writing print formats, densities and the printer fields of OPR.

#include "reports/print_settings_store.h"

#include <cmath>

#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::reports {

namespace {

int as_int(const Result<xbase::Value>& v) {
  return v.ok() && v->is_number() ? static_cast<int>(std::lround(v->num())) : 0;
}
double as_num(const Result<xbase::Value>& v) { return v.ok() && v->is_number() ? v->num() : 0.0; }
bool as_bool(const Result<xbase::Value>& v) { return v.ok() && v->is_logical() && v->logical(); }

std::string key1(int n) { return xbase::str(static_cast<double>(n), 1, 0); }

// Whether this program holds the current record already (its record lock
// or the file lock). Such a lock is its holder's: the operator's record is
// locked from the login to the end of the program, and a write of the
// printer strings must not give it up.
bool held_already(storage::WorkArea& a) {
  return a.table().file_locked() || (!a.eof() && a.table().is_locked(a.recno()));
}

}  // namespace

DbfPrintSettingsStore::DbfPrintSettingsStore(app::RetryEnv& env) : env_(env) {
  if (storage::WorkArea* opr = env_.ws.find("OPR"); opr && !opr->eof()) {
    printer_.TYPE_PRN = as_int(opr->get("TYPE_PRN"));
    auto on = opr->get("FILE_ON"), off = opr->get("FILE_OFF");
    if (on.ok() && on->is_string()) printer_.FILE_ON = on->str();
    if (off.ok() && off->is_string()) printer_.FILE_OFF = off->str();
  }
}

Result<storage::WorkArea*> DbfPrintSettingsStore::area(std::string_view alias) {
  storage::WorkArea* a = env_.ws.find(alias);
  if (!a) return make_error(ErrorKind::kNotFound, "alias not open: " + std::string(alias));
  return a;
}

Result<std::optional<PrintFormat>> DbfPrintSettingsStore::find_format(int npp) {
  auto frm = area("FRM");
  if (!frm.ok()) return frm.take_error();
  storage::WorkArea& a = **frm;
  LORGIS_TRY(a.seek(xbase::Value(npp)));
  if (!a.found()) return std::optional<PrintFormat>{};
  PrintFormat f;
  f.NPP = npp;
  f.LEN_LINE = as_int(a.get("LEN_LINE"));
  f.SIZE_PAPER = as_int(a.get("SIZE_PAPER"));
  f.ORNT_PAPER = as_int(a.get("ORNT_PAPER"));
  f.LEFT = as_int(a.get("LEFT"));
  f.SHEMA = as_bool(a.get("SHEMA"));
  f.DIV_PAGE = as_bool(a.get("DIV_PAGE"));
  f.STREMPTY = as_bool(a.get("STREMPTY"));
  return std::optional<PrintFormat>(f);
}

Status DbfPrintSettingsStore::put_format(storage::WorkArea& a, const PrintFormat& f, bool held) {
  LORGIS_TRY(a.put("NPP", xbase::Value(f.NPP)));
  LORGIS_TRY(a.put("LEN_LINE", xbase::Value(f.LEN_LINE)));
  LORGIS_TRY(a.put("SIZE_PAPER", xbase::Value(f.SIZE_PAPER)));
  LORGIS_TRY(a.put("ORNT_PAPER", xbase::Value(f.ORNT_PAPER)));
  LORGIS_TRY(a.put("LEFT", xbase::Value(f.LEFT)));
  LORGIS_TRY(a.put("SHEMA", xbase::Value(f.SHEMA)));
  LORGIS_TRY(a.put("DIV_PAGE", xbase::Value(f.DIV_PAGE)));
  LORGIS_TRY(a.put("STREMPTY", xbase::Value(f.STREMPTY)));
  LORGIS_TRY(a.commit());
  return held ? ok_status() : a.unlock_record(a.recno());
}

Status DbfPrintSettingsStore::add_format(const PrintFormat& f) {
  auto frm = area("FRM");
  if (!frm.ok()) return frm.take_error();
  if (!app::ADDREC(env_, "FRM")) return make_error(ErrorKind::kLock, "print format not added", "FRM", "append");
  return put_format(**frm, f, false);
}

Status DbfPrintSettingsStore::write_format(const PrintFormat& f) {
  auto frm = area("FRM");
  if (!frm.ok()) return frm.take_error();
  LORGIS_TRY((*frm)->seek(xbase::Value(f.NPP)));
  if (!(*frm)->found()) return add_format(f);
  const bool held = held_already(**frm);
  if (!app::MYLOCK(env_, "FRM", "r")) return make_error(ErrorKind::kLock, "print format locked", "FRM", "lock");
  return put_format(**frm, f, held);
}

Result<std::vector<DensityRow>> DbfPrintSettingsStore::densities(int type, int paper, int orientation) {
  auto den = area("DEN");
  if (!den.ok()) return den.take_error();
  storage::WorkArea& a = **den;
  const auto& fields = a.table().fields();
  std::string length_field = "LEN_LINE";
  bool has_len = false;
  for (const auto& f : fields) has_len = has_len || f.name == "LEN_LINE";
  if (!has_len) {
    if (fields.size() < 4) return make_error(ErrorKind::kCorrupt, "density table without a line length", a.table().path());
    length_field = fields[3].name;
  }
  std::string prefix = key1(type) + key1(paper) + key1(orientation);
  std::vector<DensityRow> rows;
  LORGIS_TRY(a.seek_key(prefix, true));
  while (!a.eof()) {
    auto key = a.current_key();
    if (!key.ok()) return key.take_error();
    if (key->compare(0, prefix.size(), prefix) != 0) break;
    DensityRow r;
    r.TYPE_PRN = type;
    r.SIZE_PAPER = paper;
    r.ORNT_PAPER = orientation;
    r.line_length = as_int(a.get(length_field));
    r.DENSITY = as_num(a.get("DENSITY"));
    r.SIZE_PAGE = as_int(a.get("SIZE_PAGE"));
    r.VMI = as_int(a.get("VMI"));
    r.HEIGHT = as_num(a.get("HEIGHT"));
    rows.push_back(r);
    LORGIS_TRY(a.skip(1));
  }
  return rows;
}

Status DbfPrintSettingsStore::write_printer() {
  auto opr = area("OPR");
  if (!opr.ok()) return opr.take_error();
  storage::WorkArea& a = **opr;
  for (const auto& f : a.table().fields()) {
    std::size_t need = f.name == "FILE_ON" ? printer_.FILE_ON.size() : f.name == "FILE_OFF" ? printer_.FILE_OFF.size() : 0;
    if (need > static_cast<std::size_t>(f.length))
      return make_error(ErrorKind::kArgument, "control string longer than its field " + f.name, a.table().path(), "write");
  }
  const bool held = held_already(a);
  if (!app::MYLOCK(env_, "OPR", "r")) return make_error(ErrorKind::kLock, "operator record locked", "OPR", "lock");
  LORGIS_TRY(a.put("TYPE_PRN", xbase::Value(printer_.TYPE_PRN)));
  LORGIS_TRY(a.put("FILE_ON", xbase::Value(printer_.FILE_ON)));
  LORGIS_TRY(a.put("FILE_OFF", xbase::Value(printer_.FILE_OFF)));
  LORGIS_TRY(a.commit());
  return held ? ok_status() : a.unlock_record(a.recno());
}

}  // namespace lorgis::reports
