// Federal classifiers and local code tables tested one value at a time.
#include "app/dated_lookup.h"
#include "app/lookup_fields.h"
#include "app/lookup_guard.h"
#include "app/reference_lookups.h"
#include "platform/file.h"

namespace lorgis::app {

namespace {

const DatedSpec kDay{"DATEBEG", "DATEEND", Window::kDay};

std::string padr_f(storage::WorkArea& wa, std::string_view field, std::string_view text) {
  return xbase::padr(text, field_width(wa, field));
}

// Opens a classifier of CPATHECO with its first index for one exact seek
// of the code left-padded to 2.
Result<bool> seek_once(storage::Workspace& ws, const AppSettings& settings, std::string_view name,
                       std::string_view cCode) {
  if (cCode.size() > 2) return false;
  int selected = ws.selected();
  auto path = platform::resolve_in_folder(settings.CPATHECO, std::string(name) + ".dbf");
  if (!path) return path.take_error();
  auto wa = ws.use(*path, name, storage::ShareMode::kShared);
  if (!wa) return wa.take_error();
  Result<bool> found = false;
  auto ntx = platform::resolve_in_folder(settings.CPATHECO, std::string(name) + "1.ntx");
  if (!ntx) {
    found = ntx.take_error();
  } else if (auto st = (*wa)->add_index(*ntx); !st) {
    found = st.take_error();
  } else if (auto sk = (*wa)->seek_key(xbase::padl(cCode, 2)); !sk) {
    found = sk.take_error();
  } else {
    found = (*wa)->found();
  }
  Status closed = ws.close(name);
  ws.select(selected);
  if (found && !closed) return closed.take_error();
  return found;
}

}  // namespace

Result<int> FSEEKMKB(storage::WorkArea& MKB, std::string_view cCode, xbase::Date dDate) {
  auto hit = dated_lookup(MKB, padr_f(MKB, "KMKB", cCode), dDate, {"DB", "DE", Window::kDay});
  if (!hit) return hit.take_error();
  if (!*hit) return 0;
  return read_int(MKB, "IDC");
}

Result<bool> FSEEKF003(storage::WorkArea& F003, std::string_view cMcod, xbase::Date dDate) {
  return dated_lookup(F003, padr_f(F003, "MCOD", cMcod), dDate, {"D_BEGIN", "D_END", Window::kDay});
}

Result<bool> FSEEKV002(storage::WorkArea& V002, int nProfile, xbase::Date dDate) {
  return dated_lookup(V002, str_f(V002, "IDPR", nProfile), dDate, kDay);
}

Result<bool> FSEEKV021(storage::WorkArea& V021, int nSpec, xbase::Date dDate) {
  return dated_lookup(V021, str_f(V021, "IDSPEC", nSpec), dDate, kDay);
}

Result<bool> FSEEKV001(storage::WorkArea& V001, std::string_view cCode) {
  if (cCode.size() > 16) return false;
  LORGIS_TRY(V001.seek_key("1" + xbase::padr(cCode, 16)));
  return V001.found();
}

Result<bool> FSEEKV028(storage::Workspace& ws, const AppSettings& settings, std::string_view cCode) {
  return seek_once(ws, settings, "V028", cCode);
}

Result<bool> FSEEKV029(storage::Workspace& ws, const AppSettings& settings, std::string_view cCode) {
  return seek_once(ws, settings, "V029", cCode);
}

Result<bool> FSEEKN018(storage::WorkArea& N018, std::string_view cCode) {
  if (cCode.size() > 2) return false;
  LORGIS_TRY(N018.seek_key(xbase::padl(cCode, 2)));
  return N018.found();
}

Result<bool> FSEEKOTD(storage::WorkArea& OTD, int nMO, int nDept, xbase::Date dDate) {
  std::string code = str_f(OTD, "LPU", nMO) + str_f(OTD, "IDOTD", nDept);
  auto hit = dated_lookup(OTD, code, dDate, kDay);
  if (!hit || *hit) return hit;
  // Callers read the department's row even outside its window.
  if (!OTD.eof()) {
    auto key = OTD.current_key();
    if (!key) return key.take_error();
    if (key->compare(0, code.size(), code) == 0) return false;
  }
  LORGIS_TRY(OTD.seek_key(code));
  return false;
}

Result<bool> FSEEKPROTD(storage::WorkArea& PROTD, int nDept, int nProfile, int nTyped, xbase::Date dDate) {
  std::string code = str_f(PROTD, "IDOTD", nDept) + str_f(PROTD, "IDK_PR", nProfile) + str_f(PROTD, "TYPED", nTyped);
  return dated_lookup(PROTD, code, dDate, kDay);
}

Result<bool> SEEKHMPOTD(storage::WorkArea& HMPOTD, int nDept, xbase::Date dDate) {
  return dated_lookup(HMPOTD, str_f(HMPOTD, "IDOTD", nDept), dDate, kDay);
}

Result<bool> CHLPUFROM2(storage::WorkArea& LPUFROM, int nTyp, std::string_view cRsrchId, int nMO, xbase::Date dDate) {
  LORGIS_TRY(LPUFROM.set_order(2));
  std::string code = str_f(LPUFROM, "TYP", nTyp) + xbase::padr(cRsrchId.substr(0, std::min<std::size_t>(5, cRsrchId.size())), 5) +
                     str_f(LPUFROM, "COD_LPU", nMO);
  auto hit = dated_lookup(LPUFROM, code, dDate, {"DATE_BEG", "DATE_END", Window::kDay});
  LORGIS_TRY(LPUFROM.set_order(1));
  return hit;
}

Result<int> FSEEKGUID1(storage::WorkArea& SRC, std::string_view cGuid) {
  std::uint32_t recno = SRC.recno();
  LORGIS_TRY(SRC.set_order(1));
  LORGIS_TRY(SRC.seek_key(cGuid));
  int specialty = 0;
  if (SRC.found()) {
    auto v = read_int(SRC, "COD_SPEC");
    if (!v) return v.take_error();
    specialty = *v;
  }
  LORGIS_TRY(SRC.set_order(0));
  LORGIS_TRY(SRC.go_to(recno));
  return specialty;
}

Result<std::string> FSEEKDOC(storage::WorkArea& DOC, int nSpec) {
  PositionGuard guard(DOC);
  LORGIS_TRY(DOC.seek_key(str_n(nSpec, 4)));
  if (!DOC.found()) return std::string();
  auto p = read_text(DOC, "PARAM_EX");
  if (!p) return p.take_error();
  return std::string(xbase::alltrim(*p));
}

}  // namespace lorgis::app
