// The tariff of a dispensary record: FSEEKTARIF and PDISPTARIF.
#include "import/check_kit.h"
#include "import/checks/dispensary/dispensary_cases.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using lorgis::text::str;

// Finds the tariff row for a record's specialty, place and purpose, then holds the stated TARIF
// against it. Months are compared as YYYYMM text, whose fixed width makes text order match date
// order.
std::string month_of(xbase::Date d) { return xbase::dtos(d).substr(0, 6); }

// The tariff rows of these periods are read: from 2023, for
// inter-territorial files and for type 9.
bool tariff_period(const PassArgs& a, std::string_view month, int typ) {
  return month >= "202301" || a.ctx.run.LMTR || typ == 9;
}

std::string money(double v) { return std::string(xbase::alltrim(xbase::str(v, 12, 2))); }

std::string row_detail(RecordView& r, int mut_fd) {
  return "(COD_SPEC=" + num_trim(r.num("COD_SPEC"_f)) + ", PLACE=" + num_trim(r.num("PLACE"_f)) + ", PURPOSE=" +
         r.raw("PURPOSE"_f) + ", CATEGORY=0" + ", MUT_FD=" + num_trim(mut_fd) + ", OBR_VIS=0" + ", CNT_VIS=0" + ")";
}

}  // namespace

RowRef FSEEKTARIF(PassArgs& a, const DispensaryTables& t, ErrorList& errors, xbase::Date day) {
  RecordView r(a.src);
  const std::string month = month_of(day);
  const int typ = r.n("DISP_TYP"_f);
  // The lookup uses 0 from 2023 and for type 9, and 2 for earlier months, whatever the record's
  // own MUT_FD holds.
  const int mut_fd = (month >= "202301" || typ == 9) ? 0 : 2;
  // The numbers are padded to fixed widths, so specialty 12 takes four characters, two of them
  // leading blanks.
  const std::string key = xbase::str(r.num("COD_SPEC"_f), 4, 0) + xbase::str(mut_fd, 1, 0) + " 000" +
                          xbase::str(r.num("PLACE"_f), 2, 0) + r.raw("PURPOSE"_f) + "0 0";
  RowRef row = t.TAR.seek_month(key, month);
  // The seek goes by month, so a row can match yet not cover the exact day; it is dropped here and
  // reported as 247, like a missing one.
  if (row && !app::in_window(row.date("DATE_TAR"), row.date("DATE_END"), day, app::Window::kDay)) row = RowRef();
  if (!row) errors.push_back({247, row_detail(r, mut_fd), {}});
  return row;
}

// A failed lookup has already put 247 in the list, so the function just returns. Otherwise a zero
// TARIF, a TARIF outside the periods read and a wrong amount are told apart, in that order.
void PDISPTARIF(PassArgs& a, const DispensaryTables& t, ErrorList& errors, xbase::Date day, const std::string& extra) {
  RowRef row = FSEEKTARIF(a, t, errors, day);
  if (!row) return;
  RecordView r(a.src);
  const int typ = r.n("DISP_TYP"_f);
  // The test for nonzero keeps a record with both specialties blank from passing as the head.
  const bool head = r.n("COD_SPEC"_f) != 0 && r.n("COD_SPEC"_f) == r.n("DISP_SPEC"_f);
  const bool refused_component = !head && r.n("P_OTK"_f) != 0;
  const double tariff = row.num("TARIF"), stated = r.num("TARIF"_f);
  const bool period = tariff_period(a, month_of(day), typ);
  if (stated == 0) {
    // A zero tariff is accepted on a refused component, or when the table's own tariff is zero.
    if (period && !refused_component && tariff != 0) {
      const int code = typ == 4 ? (head ? 1097 : 1100) : 1640;
      errors.push_back({code, str("(д.б. "_cp) + money(tariff) + ")" + extra, {}});
    }
    return;
  }
  // Returns before DATE_TAR and PR are written, so those fields are set only where the tariff
  // applies.
  if (!period) {
    errors.push_back({1783, "(Tarif=" + money(stated) + ")", {}});
    return;
  }
  (void)r.put("DATE_TAR"_f, xbase::Value(row.date("DATE_TAR")));
  (void)r.put("PR"_f, xbase::Value(100));
  // A refused component must state no tariff, so any amount is an error, even one equal to the
  // table's.
  if (refused_component) {
    // Whole kopecks are compared, so floating-point noise in the two doubles does not count as a
    // difference.
    errors.push_back({980, "(Tarif=" + money(stated) + ", P_Otk=" + num_trim(r.num("P_OTK"_f)) + ")", {}});
  } else if (xbase::to_kopecks(stated) != xbase::to_kopecks(tariff)) {
    errors.push_back({128, "(Tarif=" + money(stated) + str(", д.б. "_cp) + money(tariff) + "), " +
                               row_detail(r, r.n("MUT_FD"_f)), {}});
  }
}

}  // namespace lorgis::import
