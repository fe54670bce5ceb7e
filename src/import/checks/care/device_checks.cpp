// Body weight of COVID-19 patients in 24-hour care and implanted devices.
#include <algorithm>
#include <string>

#include "app/packed_text.h"
#include "app/packed_text_numbers.h"
#include "import/kit/case_window.h"
#include "import/kit/fragment_reader.h"
#include "import/checks/oncology/onko_case.h"
#include "import/checks/care/staff_devices.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

constexpr char Q = '"';

bool digits(std::string_view t) {
  // The emptiness test is needed because all_of is true for an empty range.
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first service of the record that needs a device (V036 PARAMETER 1
// or 3), "" when none; only files of type "H" need devices.
Result<std::string> device_service(CheckArgs& a) {
  if (xml_file_type(a) != 'H') return std::string();
  std::string list = a.rec.trim("MEDUS_ID"_f);
  const std::string vme = a.rec.trim("VID_VME"_f);
  // The separator goes in only between two filled fields, so neither one alone gains an empty
  // item. MEDUS_ID stands first, so its services are tried before those of VID_VME.
  if (!list.empty() && !vme.empty()) list += "_";
  list += vme;
  if (list.empty()) return std::string();
  auto ws = a.ref.classifier("V036");
  if (!ws) return ws.take_error();
  storage::WorkArea& v036 = *(*ws)->find("V036");
  for (const app::ServItem& s : app::FSTR2MAS4(list)) {
    // The lookup key is 16 wide, so a longer code cannot be a key and is passed over.
    if (s.code.empty() || s.code.size() > 16) continue;
    LORGIS_TRY(v036.seek_key(xbase::padr(s.code, 16)));
    if (!v036.found()) continue;
    auto p = v036.get("PARAMETER");
    if (!p) return p.take_error();
    // A PARAMETER that is not a number becomes 0 and so does not call for a device.
    const int parameter = p->is_number() ? static_cast<int>(p->num()) : 0;
    if (parameter == 1 || parameter == 3) return s.code;
  }
  return std::string();
}

Result<bool> device_kind_valid(CheckArgs& a, const std::string& code) {
  // A malformed code is refused before the classifier is opened; the caller reports it as 1802,
  // just like an unknown one.
  if (code.size() > 6 || !digits(code)) return false;
  auto ws = a.ref.classifier("GMDN");
  if (!ws) return ws.take_error();
  storage::WorkArea& gmdn = *(*ws)->find("GMDN");
  LORGIS_TRY(gmdn.seek_key(xbase::padl(code, 6)));
  if (!gmdn.found()) return false;
  // Before October 2022 a row in GMDN is enough. From then on a numeric ACTUAL of 0 refuses the
  // code, while a value that is not a number lets it pass.
  if (a.loop.period < "202210") return true;
  auto actual = gmdn.get("ACTUAL");
  if (!actual) return actual.take_error();
  return !(actual->is_number() && actual->num() == 0);
}

// Date, device code and serial number are tested independently, so one element can give three
// findings. `x` is the text that identifies the element in each of them.
Status check_device(CheckArgs& a, std::string_view element, const std::string& x) {
  const std::string date = fragment_tag(element, "DATE_MED");
  if (date.empty()) {
    report(a, Finding::error(1801, "(" + x + ")"));
  } else if (const auto d = fragment_date(date); !d || !within_case(a, *d)) {
    // A date that could not be read is reported bare; one that was read but lies outside the case
    // also gets the explanation.
    const std::string prefix = d ? std::string(": дата д.б. не больше даты окончания лечения случая (даты посещения) и не меньше даты начала лечения случая (даты посещения) "_cp) : std::string();
    report(a, Finding::error(1800, prefix + "(Date_Med=" + date + "; " + x + ")"));
  }
  const std::string code = fragment_tag(element, "CODE_MEDDEV");
  if (code.empty()) {
    report(a, Finding::error(1803, "(" + x + ")"));
  } else {
    auto valid = device_kind_valid(a, code);
    if (!valid) return valid.take_error();
    if (!*valid) report(a, Finding::error(1802, "(Code_MedDev=" + code + "; " + x + ")"));
  }
  if (fragment_tag(element, "NUMBER_SER").empty()) report(a, Finding::error(1804, "(" + x + ")"));
  return ok_status();
}

}  // namespace

bool covid_main(const CheckArgs& a) {
  const std::string mkb = a.rec.text("COD_MKB"_f);
  return mkb == "U07.1" || mkb == "U07.2";
}

bool pregnancy(const CheckArgs& a) {
  const std::string m = a.rec.text("COD_MKB1"_f);
  // This is a search through the whole list, not a test of its first code: "I10_O24.4" counts
  // because of the letter O in its second item.
  return m.find('O') != std::string::npos || m.find("Z34") != std::string::npos || m.find("Z35") != std::string::npos;
}

bool stt_criterion(const CheckArgs& a) {
  for (const std::string& c : app::FSTR2MAS2(a.rec.text("CRIT_EX"_f)))
    if (c.rfind("stt", 0) == 0 && c != "stt5") return true;
  return false;
}

Status PCHWEI(CheckArgs& a) {
  // These two lines and the age test narrow the records step by step; 2149 is reported only when
  // none of the exits is taken.
  if (!a.rec.empty("WEI"_f) || !covid_main(a) || xml_file_type(a) != 'H' || !rehabilitation_by_field(a)) return ok_status();
  if (a.loop.usl_ok != 1 || !stt_criterion(a) || pregnancy(a) || a.rec.n("REAB"_f) == 1) return ok_status();
  if (app::FCALAGE(a.rec.date("DATE"_f), a.rec.date("DATE_BEG"_f)) < 18) return ok_status();
  report(a, Finding::error(2149));
  return ok_status();
}

Status PCHMED_DEV(CheckArgs& a) {
  // The service is looked up before MED_DEV is read because both mismatches depend on it: a
  // service without MED_DEV gives 1826, MED_DEV without a service gives 1822. Only when both are
  // present are the elements read.
  auto service = device_service(a);
  if (!service) return service.take_error();
  const std::string text = a.rec.text("MED_DEV"_f);
  if (text.empty()) {
    if (!service->empty())
      report(a, Finding::error(1826, "(" + *service + std::string(" - услуга, входящая в справочник V036 и для которой Parameter=1 или Parameter=3)"_cp) + service_suffix(a)));
    return ok_status();
  }
  const std::string v = std::string("Med_Dev=") + Q + text + Q;
  if (service->empty()) return report(a, Finding::error(1822, "(" + v + ")" + service_suffix(a))), ok_status();
  const Elements els = read_elements(text, "MED_DEV");
  // Text that does not read as elements ends the check with 1805, so check_device sees only
  // elements from a good read.
  if (!els.fine()) return report(a, Finding::error(1805, "(" + v + ")")), ok_status();
  // The element's number and text are added only when there are several; a single one is
  // identified by the whole field.
  const bool several = els.items.size() > 1;
  for (std::size_t i = 0; i < els.items.size(); ++i) {
    const std::string x = several ? std::to_string(i + 1) + std::string(" элемент в MED_DEV "_cp) + Q +
                                        std::string(els.items[i]) + Q + "; " + v
                                  : v;
    LORGIS_TRY(check_device(a, els.items[i], x));
  }
  return ok_status();
}

}  // namespace lorgis::import
