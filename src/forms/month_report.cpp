/*
 * Turns a statement's place and the operator's choices into what the month report starts from: a
 * kind of care, a filled run state and the wording of its headings. month_state has to come before
 * report_line, which reads the year, the МО's name and the choices stored in that state. The label
 * functions are plain lookups from a number to a text and share no state. No table is read and
 * nothing is written here.
 */
#include "forms/month_report.h"

#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::forms::month_report {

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
  // An empty year becomes 0, which report_line words like any year before 2014. A year that is not
  // empty must begin with a number, or stoi throws.
  m.year = settings.CSETYEAR.empty() ? 0 : std::stoi(settings.CSETYEAR);
  m.month = month;
  m.CFILEYEAR = settings.CFILEYEAR;
  m.CYEARMONTH = settings.CSETYEAR + xbase::strzero(month, 2);
  // Comparing text gives the order of time because both sides are a four-digit year and a
  // two-digit month: "202009" passes and "202010" does not. The starting month itself is included.
  m.LSTATUS = settings.CBEGSTATUS <= m.CYEARMONTH && m.CYEARMONTH < "202010";
  m.NPOP1 = m.LSTATUS ? 1 : 2;
  m.NPOP2 = 2;
  m.mo = mo;
  m.mo_name = std::move(mo_name);
  m.c = c;
  // A paraclinic quarter q reads months 3q-2 to 3q, a free period the months entered.
  if (c.KVART >= 1 && c.KVART <= 4) {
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
    // Takes 3 and also any number outside 0 to 2.
    default: return std::string("по дог.ГПХ"_cp);
  }
}

std::string report_line(const MonthReport& m, bool with_other_territories) {
  std::string other;
  if (with_other_territories && m.c.VIDEXT == 1)
    other = std::string("(иногородние"_cp) + std::string(m.c.VIDREG == 1 ? ",б/з др.регионов и безадресных"_cp : "") +
            ")";
  std::string out;
  if (m.year >= 2014) {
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

}  // namespace lorgis::forms::month_report
