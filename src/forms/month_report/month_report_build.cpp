// The building of the МО month report: which tables, joined how, and the
// messages when there is nothing to show.
#include <algorithm>
#include <functional>

#include "app/statement_views.h"
#include "forms/month_report/month_report.h"
#include "forms/rows/statement_source.h"
#include "reports/report_tables_guard.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::forms::month_report {

namespace {

constexpr int kPolyclinicPlaces[] = {1, 2, 3, 6, 7};
constexpr int kPensionerPlaces[] = {1, 2, 7};

std::string place_caption(const app::AppSettings& s, int place) {
  for (const auto& p : s.APLACE)
    if (p.code == place) return p.name;
  return {};
}

int first_line_width(const reports::REPDOC& d) { return d.head.empty() ? 0 : static_cast<int>(d.head[0].size()); }

std::string kind_line(const MonthReport& m, CareKind kind) {
  std::string out = "(" + care_kind_label(kind) + ", " + financing_label(m.c.VIDFIN);
  if (m.c.VIDMZ != 2) out += ", " + volumes_label(m.c.VIDMZ);
  if (m.c.VIDTAR >= 4) out += std::string(", включая однокан.фин-ние"_cp);
  return out + ")";
}

std::string report_kind_label(int vidoth) {
  switch (vidoth) {
    case 1: return std::string("по расч.ведомости"_cp);
    case 2: return std::string("по идентифицированным"_cp);
    default: return std::string("по р/вед. и идент."_cp);
  }
}

// "Сообщение|Нет данных за ..." of the menu and the one text.
std::string no_data(const MonthReport& m, CareKind kind, bool with_report_kind) {
  std::string out = std::string("Сообщение|Нет данных за "_cp) + app::month_name(m.month) + " " +
                    std::to_string(m.year) + std::string("г."_cp) + "|" + std::string(" по МО: "_cp) + m.mo_name +
                    "|(";
  if (m.c.VIDEXT == 1)
    out += std::string("по иногородним"_cp) +
           std::string(m.c.VIDREG == 1 ? "(б/з др.регионов и безадресных)"_cp : ""_cp) + ",";
  out += care_kind_label(kind) + ", " + financing_label(m.c.VIDFIN);
  if (with_report_kind) out += ", " + report_kind_label(m.c.VIDOTH);
  if (m.c.VIDMZ != 2) out += ", " + volumes_label(m.c.VIDMZ);
  if (m.c.VIDTAR >= 4) out += std::string(", включая однокан.фин-ние"_cp);
  return out + ")";
}

// The first `count` lines of the text become the given lines, each padded
// to the width.
void replace_head(reports::TEXTDOC& text, const std::vector<std::string>& lines, int width,
                  std::size_t count = 3) {
  count = std::min(count, text.lines.size());
  text.lines.erase(text.lines.begin(), text.lines.begin() + static_cast<std::ptrdiff_t>(count));
  std::vector<std::string> head;
  for (const std::string& l : lines) head.push_back(xbase::padr(l, width));
  text.lines.insert(text.lines.begin(), head.begin(), head.end());
}

// The number of title lines of a table: the lines above its top border,
// the first line that begins with the border's corner (a title never makes
// empty lines of its separators, so "| |caption" gives two).
std::size_t title_lines(const reports::REPDOC& d) {
  const std::size_t lead = d.top_border.find_first_not_of(' ');
  if (lead == std::string::npos) return 0;
  for (std::size_t i = 0; i < d.head.size(); ++i) {
    const std::size_t first = d.head[i].find_first_not_of(' ');
    if (first != std::string::npos && d.head[i][first] == d.top_border[lead]) return i;
  }
  return 0;
}

Status pensioners(ReportRun& run, const MonthReport& m, const MonthFacts& facts) {
  const std::string bracket = std::string("(по пол-ке по застрах.нераб.пенсионерам, фин-ние ч/з "_cp) +
                              run.settings.pens_subsidy_smo + ")";
  if (facts.self_dental) {
    run.dialog.tell(std::string("Сообщение|Субсидии на доп.оплату мед.услуг, оказанных застрах.нераб.пенсионерам,|"
                                "для самостоятельных стоматологий не предоставляются !|МО: "_cp) +
                    m.mo_name);
    return ok_status();
  }
  reports::TEXTDOC text{{"", ""}};
  int width = 0;
  for (int place : kPensionerPlaces) {
    auto doc = SVODMONTH(run, m, place);
    if (!doc) return doc.take_error();
    if (!*doc) continue;
    width = std::max(width, first_line_width(**doc));
    reports::FAADDTEXT(text, **doc);
  }
  if (width == 0) {
    run.dialog.tell(std::string("Сообщение|Нет данных за "_cp) + app::month_name(m.month) + " " +
                    std::to_string(m.year) + std::string("г.|"_cp) + std::string(" по МО: "_cp) + m.mo_name + "|" +
                    bracket);
    return ok_status();
  }
  replace_head(text,
               {std::string("Отчет по МО : "_cp) + m.mo_name,
                std::string("Период времени: "_cp) + app::month_name(m.month) + " " + m.CFILEYEAR +
                    std::string(" г."_cp),
                bracket},
               width);
  LORGIS_TRY(run.sink.write(0, text, std::string("Отчет"_cp)));
  run.sink.show(kMonthReportPrintFormat);
  return ok_status();
}

// One table of the report: how it is made, its sheet number and caption.
struct Table {
  std::function<Result<std::optional<reports::REPDOC>>()> make;
  int view = 0;
  std::string caption;
};

// The tables of a kind of care in sheet order. The sheet menu (never
// asked with the modernisation programme alone) adds the programme's
// tables for the programmes joined with it (VIDTAR 3 and 5); one text
// holds the month's tables unless the programme alone is asked (VIDTAR
// 2), and the programme's unless the territorial programme is asked
// without it (VIDTAR 1 and 4).
std::vector<Table> tables_of(ReportRun& run, const MonthReport& m, CareKind kind, bool menu) {
  std::vector<Table> out;
  const bool own = menu || m.c.VIDTAR != 2;
  const bool modernisation = menu ? (m.c.VIDTAR == 3 || m.c.VIDTAR == 5) : (m.c.VIDTAR != 1 && m.c.VIDTAR != 4);
  int view = 0;
  if (kind == CareKind::kPolyclinic) {
    for (int place : kPolyclinicPlaces) {
      ++view;
      if (own)
        out.push_back({[&run, &m, place] { return SVODMONTH(run, m, place); }, view, place_caption(run.settings, place)});
    }
    if (modernisation)
      out.push_back({[&run, &m] { return SVODMDR(run, m); }, ++view, std::string("Оплата по модернизации"_cp)});
  } else if (kind == CareKind::kHospital) {
    for (const HospitalTable& t : hospital_tables()) {
      ++view;
      if (own) out.push_back({[&run, &m, &t] { return SVODMONTHS(run, m, t); }, view, t.caption});
    }
    if (modernisation)
      for (const HospitalTable& t : modernisation_tables())
        out.push_back({[&run, &m, &t] { return SVODMDRS(run, m, t); }, ++view, t.caption});
  }
  return out;
}

// The paraclinic report is always a menu of its two variants.
Status paraclinic_menu(ReportRun& run, const MonthReport& m, bool build) {
  const std::string split = m.c.VIDSMP == 1 ? std::string("СМП, "_cp) : std::string();
  const std::string captions[] = {std::string("В разрезе "_cp) + split + std::string("вид.обследований"_cp),
                                  std::string("В разрезе "_cp) + split +
                                      std::string("прикрепл.МО, вид.обследований"_cp)};
  for (int variant = 1; build && variant <= 2; ++variant) {
    auto doc = SVODMONTHP(run, m, variant);
    if (!doc) return doc.take_error();
    if (!*doc) continue;
    reports::TEXTDOC text;
    reports::FAADDTEXT(text, **doc);
    LORGIS_TRY(run.sink.write(variant, text, captions[variant - 1]));
  }
  if (run.sink.written().empty()) {
    run.dialog.tell("Сообщение|Нет данных по выбранным критериям"_cp);
    return ok_status();
  }
  run.sink.show(kMonthReportPrintFormat);
  return ok_status();
}

Status sheet_menu(ReportRun& run, const MonthReport& m, CareKind kind) {
  for (const Table& t : tables_of(run, m, kind, true)) {
    auto doc = t.make();
    if (!doc) return doc.take_error();
    if (!*doc) continue;
    reports::TEXTDOC text;
    reports::FAADDTEXT(text, **doc);
    LORGIS_TRY(run.sink.write(t.view, text, t.caption));
  }
  if (run.sink.written().empty()) {
    run.dialog.tell(no_data(m, kind, true));
    return ok_status();
  }
  run.sink.show(kMonthReportPrintFormat);
  return ok_status();
}

Status one_text(ReportRun& run, const MonthReport& m, CareKind kind) {
  reports::TEXTDOC text;
  int width = 0;
  std::size_t first_title = 0;
  for (const Table& t : tables_of(run, m, kind, false)) {
    auto doc = t.make();
    if (!doc) return doc.take_error();
    if (!*doc) continue;
    if (width == 0) first_title = title_lines(**doc);
    width = std::max(width, first_line_width(**doc));
    reports::FAADDTEXT(text, **doc);
  }
  if (width == 0) {
    run.dialog.tell(no_data(m, kind, false));
    return ok_status();
  }
  replace_head(text,
               {report_line(m, true),
                std::string("Период времени: "_cp) + app::month_name(m.month) + " " + m.CFILEYEAR +
                    std::string(" г."_cp),
                kind_line(m, kind)},
               width, first_title);
  LORGIS_TRY(run.sink.write(0, text, std::string("Отчет"_cp)));
  run.sink.show(kMonthReportPrintFormat);
  return ok_status();
}

}  // namespace

Status build_month_report(ReportRun& run, const MonthReport& m, CareKind kind, const MonthFacts& facts) {
  // The statement view that started the report shows one insurer of the
  // МО, month and place; the report reads every row of them, and the view
  // gets its state back (on the year's table, when the other territories'
  // table was read meanwhile).
  reports::ReportTablesGuard whole_tables(run.ws);
  StatementSource source(run.ws, run.settings, run.dialog);
  // A table held elsewhere has been named; the report ends without reading.
  if (m.c.VIDEXT == 1 && !source.use_other_territories().ok()) return source.restore();
  const bool build = m.c.VIDFIN != 1 || facts.financed;
  Status s = ok_status();
  if (m.c.VIDVED == 2) {
    if (build) s = pensioners(run, m, facts);
  } else if (kind == CareKind::kAmbulance) {
    // No table is defined for ambulance calls: say so instead of ending silently.
    run.dialog.tell(no_data(m, kind, false));
  } else if (kind == CareKind::kParaclinic) {
    s = paraclinic_menu(run, m, build);
  } else if (kind == CareKind::kPolyclinic || kind == CareKind::kHospital) {
    const bool menu = m.c.VIDSMP == 1 && m.c.VIDTAR != 2;
    if (!build)
      run.dialog.tell(no_data(m, kind, menu));
    else
      s = menu ? sheet_menu(run, m, kind) : one_text(run, m, kind);
  }
  Status back = source.restore();
  return s.ok() ? back : s;
}

}  // namespace lorgis::forms::month_report
