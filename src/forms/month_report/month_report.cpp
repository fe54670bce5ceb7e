// The МО month report's shared pieces: the kind of care of a place, the run's
// state, title labels, the table of a sheet and the row filters and walk.
#include "forms/month_report/month_report.h"

#include <algorithm>

#include "app/statement_views.h"
#include "text/cp866.h"
#include "xbase/strings.h"
#include "xbase/numbers.h"

namespace lorgis::forms::month_report {

// The hospital, paraclinic and ambulance places are listed, and everything else falls to the
// polyclinic. Places 1 and 7 arrive there, and so would a new place until it is added above.
CareKind care_kind(int place) {
  if (place == 10) return CareKind::kParaclinic;
  if (place == 20) return CareKind::kAmbulance;
  if (place == 4 || place == 14 || place == 5 || place == 15 || place == 9) return CareKind::kHospital;
  return CareKind::kPolyclinic;
}

std::string care_kind_label(CareKind kind) {
  switch (kind) {
    case CareKind::kPolyclinic: return std::string("по поликлинике"_cp);
    case CareKind::kHospital: return std::string("по стационару"_cp);
    case CareKind::kParaclinic: return std::string("по параклинике"_cp);
    case CareKind::kAmbulance: return std::string("по скорой помощи"_cp);
  }
  return {};
}

MonthReport month_state(const app::AppSettings& settings, int month, int mo, std::string mo_name,
                        const MonthChoices& c) {
  MonthReport m;
  m.year = settings.CSETYEAR.empty() ? 0 : std::stoi(settings.CSETYEAR);
  m.month = month;
  m.CFILEYEAR = settings.CFILEYEAR;
  // The zero padding matters: month 9 must give "09", since the next line compares these values as
  // text.
  m.CYEARMONTH = settings.CSETYEAR + xbase::strzero(month, 2);
  m.LSTATUS = settings.CBEGSTATUS <= m.CYEARMONTH && m.CYEARMONTH < "202010";
  // With the split the two slots are 1 and 2; without it both are 2.
  m.NPOP1 = m.LSTATUS ? 1 : 2;
  m.NPOP2 = 2;
  m.mo = mo;
  m.mo_name = std::move(mo_name);
  m.c = c;
  // A paraclinic quarter q reads months 3q-2 to 3q, a free period the months entered.
  if (c.KVART >= 1 && c.KVART <= 4) {
    // Quarter 2 gives months 4 to 6. KVART 0, or any value outside 1 to 4, takes BEG and END as
    // entered, without checking their order.
    m.NBEG = 3 * c.KVART - 2;
    m.NEND = 3 * c.KVART;
  } else {
    m.NBEG = c.BEG;
    m.NEND = c.END;
  }
  return m;
}

std::string financing_label(int vidfin) {
  switch (vidfin) {
    case 1: return std::string("застрахованных"_cp);
    case 2: return std::string("незастрахованных"_cp);
    default: return std::string("всех"_cp);
  }
}

std::string volumes_label(int vidmz) {
  switch (vidmz) {
    case 0: return std::string("в рамках МЗ"_cp);
    case 1: return std::string("сверх МЗ"_cp);
    case 2: return std::string("все(кроме дог.ГПХ)"_cp);
    default: return std::string("по дог.ГПХ"_cp);
  }
}

std::string report_line(const MonthReport& m, bool with_other_territories, bool old_form) {
  std::string other;
  if (with_other_territories && m.c.VIDEXT == 1)
    other = std::string("(иногородние"_cp) + std::string(m.c.VIDREG == 1 ? ",б/з др.регионов и безадресных"_cp : "") +
            ")";
  std::string out;
  // The two wordings treat VIDOTH differently. From 2014 kinds 1 and 2 add a bracket and 3 adds
  // nothing; in the older form 2 replaces the heading, 3 adds a bracket after the text on other
  // territories, and 1 adds nothing.
  if (m.year >= 2014 && !old_form) {
    out = std::string("Отчет по МО"_cp);
    if (m.c.VIDOTH == 1) out += std::string(" (по МП,оказанной "_cp) + std::string("в отч.периоде)"_cp);
    if (m.c.VIDOTH == 2) out += std::string(" (по МП,оказанной "_cp) + std::string("ранее отч.пер.)"_cp);
    out += other;
  } else {
    out = std::string(m.c.VIDOTH == 2 ? "Идентифицированные"_cp : "Отчет по МО"_cp) + other;
    if (m.c.VIDOTH == 3) out += std::string("(с идент.)"_cp);
  }
  return out + " : " + m.mo_name;
}

// Each "|" starts a new title line. The bracket opened in the third line is closed at the return,
// so every optional part has to be added before it.
std::string insurer_split_lines(const MonthReport& m, const std::string& first_line, std::string_view kind_words,
                                bool single_channel) {
  std::string out = first_line + std::string("|Период времени: "_cp) + app::month_name(m.month) + " " + m.CFILEYEAR +
                    std::string(" г."_cp) + "|(" + std::string(kind_words) + financing_label(m.c.VIDFIN) +
                    std::string(", в разрезе СМП"_cp);
  if (m.c.VIDMZ != 2) out += ", " + volumes_label(m.c.VIDMZ);
  if (single_channel && m.c.VIDTAR >= 4) out += std::string(", включая однокан.фин-ние"_cp);
  return out + ")";
}

// On success the optional is always filled. It is there to match the table makers, whose empty
// result means no data, so a caller must decide that before calling.
Result<std::optional<reports::REPDOC>> month_table(ReportRun& run, const MonthReport& m, const std::string& title,
                                                   const reports::ColumnSet& set, std::vector<reports::Row> rows) {
  reports::GeneratorOptions options;
  options.number_columns = true;
  options.centre_title = false;
  options.progress = run.table_progress;
  auto doc = reports::generate_table(title, set, {m.CYEARMONTH, {}}, std::move(rows), options);
  if (!doc) return doc.take_error();
  return std::optional<reports::REPDOC>(std::move(*doc));
}

// The key is trimmed first, so " -1" also counts as uninsured. A vidfin outside 1 to 3 admits no
// row.
bool financing_admits(int vidfin, std::string_view key) {
  const bool uninsured = xbase::alltrim(key) == "-1";
  return vidfin == 3 || (vidfin == 1 && !uninsured) || (vidfin == 2 && uninsured);
}

// Choice 2 admits 0, 1 and 2 but not 3, while choice 3 admits 3 alone.
bool volume_admits(int vidmz, int over_mz) { return vidmz == 2 ? over_mz != 3 : over_mz == vidmz; }

// Returns the prefix alone, not the name. A key of "12" gives a blank, which sorts ahead of
// letters and digits; "00" gives an empty string.
std::string numbered(const std::string& key) {
  return xbase::val(key.substr(0, std::min<std::size_t>(2, key.size()))).value != 0 ? " " : "";
}

// The prefix test covers the first row too, so the row the seek stops on reaches `each` only if
// its key begins with `scope`. An empty scope matches every key and walks to the end of the area.
Status for_each_in_scope(storage::WorkArea& area, const std::string& scope, const std::function<Status()>& each) {
  LORGIS_TRY(area.seek_key(scope, true));
  for (bool first = true; !area.eof(); first = false) {
    // Skipping starts from the current record, so `each` must leave the area on its row and in the
    // same order. When `each` fails, the walk returns without moving on.
    if (!first) LORGIS_TRY(area.skip(1));
    if (area.eof()) break;
    auto key = area.current_key();
    if (!key || key->compare(0, scope.size(), scope) != 0) break;
    LORGIS_TRY(each());
  }
  return ok_status();
}

// The scope is a fixed-width key, blank-padded on the left: МО 57, month 3, place 1 gives "  57 3
// 1". The widths 4, 2 and 2 must agree with the key of the first order, which stays selected
// afterwards.
Status for_each_row(storage::WorkArea& ved, const MonthReport& m, int place, const std::function<Status()>& each) {
  LORGIS_TRY(ved.set_order(1));
  return for_each_in_scope(ved, xbase::str(m.mo, 4, 0) + xbase::str(m.month, 2, 0) + xbase::str(place, 2, 0), each);
}

}  // namespace lorgis::forms::month_report
