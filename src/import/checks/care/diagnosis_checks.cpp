// The diagnoses of a record.
#include "import/checks/care/diagnosis_checks.h"

#include <string>
#include <vector>

#include "app/packed_text.h"

namespace lorgis::import {

bool FDS_ONKO(std::string_view ds) {
  if (ds.starts_with("C") || ds.starts_with("D0")) return true;
  // Three characters are compared, so subcodes follow their heading: "D46.3" gives "D46" and is
  // inside. An empty or shorter text such as "D4" sorts below "D45" and is outside.
  const std::string_view head = ds.substr(0, 3);
  return head >= "D45" && head <= "D47";
}

Status derive_ds_onko(CheckArgs& a) {
  // PCHC_ZAB reads this flag to decide whether hospital care needs C_ZAB, so this step has to run
  // before it.
  a.ctx.record.LDS_ONKO = FDS_ONKO(a.rec.text("COD_MKB"_f));
  return ok_status();
}

namespace {

// The codes of a diagnosis list, as written between its separators.
std::vector<std::string> codes_of(std::string_view list) {
  std::vector<std::string> out;
  for (const std::string& c : app::split_exact(list, "_"))
    if (!c.empty()) out.push_back(c);
  return out;
}

}  // namespace

Status CHCROSSMKB(CheckArgs& a) {
  const std::string main = a.rec.text("COD_MKB"_f);
  const std::string mkb1 = a.rec.text("COD_MKB1"_f), mkb2 = a.rec.text("COD_MKB2"_f);
  // Containment is a text search: I10 is found in I10.0.
  if (!main.empty() && mkb1.find(main) != std::string::npos) report(a, Finding::error(739, "(" + mkb1 + ")"));
  if (!main.empty() && mkb2.find(main) != std::string::npos) report(a, Finding::error(740, "(" + mkb2 + ")"));
  if (mkb1.empty() || mkb2.empty()) return ok_status();
  const std::vector<std::string> codes = codes_of(mkb1);
  // Each accompanying code found gives its own 1586; the code is named only when the list holds
  // several.
  for (const std::string& code : codes)
    if (mkb2.find(code) != std::string::npos)
      report(a, Finding::error(1586, ": " + (codes.size() > 1 ? " '" + code + "'" : std::string()) + " (Cod_Mkb1='" + mkb1 +
                                         "')" + ", (Cod_Mkb2='" + mkb2 + "')"));
  return ok_status();
}

Status PCHDS1_PR(CheckArgs& a) {
  if (a.rec.empty("DS1_PR"_f)) return ok_status();
  const std::string detail = "(Ds1_Pr=" + num_trim(a.rec.num("DS1_PR"_f)) + ")";
  if (a.rec.text("COD_MKB"_f).empty())
    report(a, Finding::error(1071, detail));
  else if (a.rec.n("DS1_PR"_f) != 1)
    report(a, Finding::error(989, detail));
  return ok_status();
}

Status PCHDS_ONK(CheckArgs& a) {
  if (a.rec.empty("DS_ONK"_f)) return ok_status();
  const std::string detail = "(Ds_Onk=" + num_trim(a.rec.num("DS_ONK"_f)) + ")";
  // The first rule that applies gives the only finding, so a DS_ONK of 2 on a detail 3 record
  // gives 1507, not 1237.
  if (a.loop.detail == 3)
    report(a, Finding::error(1507, detail));
  else if (a.loop.disp_typ > 0 && a.rec.n("P_OTK"_f) != 0)
    report(a, Finding::error(1508, detail));
  else if (a.rec.num("DS_ONK"_f) > 1)
    report(a, Finding::error(1237, detail));
  return ok_status();
}

}  // namespace lorgis::import
