// The header lines of a settlement statement: title, МО and month, the counts
// of the file, the accepted periods and the protocol lists.
#include "import/statements/statement_header.h"

#include <set>

#include "app/statement_views.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using lorgis::text::str;

// A count line: the 20-character label and the number in seven places; a
// number of seven digits or more is kept apart from the label by a blank
// (it would otherwise run into the label's last word).
std::string count_line(std::string_view label, long n) {
  // 42 gets five blanks in front and fills seven places; 1234567 already has seven digits and gets
  // one blank.
  std::string num = std::to_string(n);
  num.insert(0, num.size() < 7 ? 7 - num.size() : 1, ' ');
  return std::string(label) + num;
}

// Opens a bracket and leaves closing it to the text passed in or to the caller.
std::string within(long n, std::string_view text) { return str(" (в т.ч. "_cp) + std::to_string(n) + std::string(text); }

// The bracketed additions of the accepted or the rejected side.
std::string additions(const std::array<long, 3>& deleted, const std::array<long, 4>& fixes) {
  std::string out;
  // The text for deleted[0] has no closing bracket, so the repeated part from deleted[2] can go
  // inside it before the ")" is added. Without deleted[0] the repeated count is not shown at all.
  if (deleted[0] != 0) {
    out += within(deleted[0], " по МП сверх объемов МЗ"_cp);
    if (deleted[2] != 0) out += str(", из них "_cp) + std::to_string(deleted[2]) + str(" повторно"_cp);
    out += ")";
  }
  if (deleted[1] != 0) out += within(deleted[1], " зап., снятых по МЭК)"_cp);
  // The position of each text is the index of its counter in fixes, so the two orders must change
  // together.
  static const std::string_view kFixTexts[] = {
      " по досылке МП, оказанной ранее отч.периода)"_cp,
      " по корректировке МП, оказанной ранее отч.периода)"_cp,
      " повторно поданных записей, снятых ранее с оплаты по причине превышения МЗ)"_cp,
      " повторно поданных записей, оплаченных ранее и снятых с оплаты на повторном МЭК)"_cp};
  for (std::size_t k = 0; k < 4; ++k)
    if (fixes[k] != 0) out += within(fixes[k], kFixTexts[k]);
  return out;
}

// Only classes 0, 1 and 4 have a title of their own; any other class adds nothing, which suits the
// statement over all records.
std::string class_title(int cls) {
  switch (cls) {
    case 4: return str(" (по мед.помощи, снятой с оплаты по МЭК (кроме превышения объемов МЗ))"_cp);
    case 0: return str(" (по мед.помощи, оказанной "_cp) + str("в рамках объемов МЗ и не снятой по МЭК)"_cp);
    case 1: return str(" (по мед.помощи, оказанной "_cp) + str("сверх объемов МЗ)"_cp);
    default: return {};
  }
}

// The period is read as four digits of year and two of month. With year "2024", "202312" gives the
// name of month 12 followed by ",2023", while "202403" gives the month alone. A period shorter
// than six characters asks for month 0.
std::string month_text(const std::string& period, const std::string& year) {
  std::string t = app::month_name(period.size() >= 6 ? std::atoi(period.substr(4, 2).c_str()) : 0);
  if (period.substr(0, 4) != year) t += "," + period.substr(0, 4);
  return t;
}

// Reports on the periods in front of the last one. The check for more than one period keeps end()
// - 1 valid and `before` filled.
void period_lines(std::vector<std::string>& lines, const StatementHeaderInput& in) {
  if (in.packet_kind != 1 || in.periods.size() <= 1) return;
  const std::vector<app::AcceptedPeriod> before(in.periods.begin(), in.periods.end() - 1);
  // The set gives each kind one block, in rising order, however many periods share it.
  std::set<int> kinds;
  for (const app::AcceptedPeriod& p : before) kinds.insert(p.kind);
  for (int kind : kinds) {
    if (kind == 2 || kind == 3) {
      lines.emplace_back();
      lines.push_back(kind == 2
                          ? str("В отчетном периоде МО повторно подала записи, снятые ранее с оплаты по причине превышения МЗ"_cp)
                          : str("В отчетном периоде МО повторно подала записи, оплаченные ранее и снятые с оплаты на повторном МЭК"_cp));
      continue;
    }
    // Kinds outside 0 to 3 produce no lines.
    if (kind != 0 && kind != 1) continue;
    std::string allowed, sent;
    for (const app::AcceptedPeriod& p : before) {
      if (p.kind != kind) continue;
      // The first list takes every period of the kind, the second only those marked used. When
      // none was used, its line is still printed, with nothing after the label.
      allowed += (allowed.empty() ? "" : "; ") + month_text(p.period, in.year);
      if (p.used) sent += (sent.empty() ? "" : "; ") + month_text(p.period, in.year);
    }
    lines.emplace_back();
    lines.push_back(str("В отчетном периоде МО может подавать "_cp) + (kind == 0 ? str("досылку"_cp) : str("корректировку"_cp)) +
                    str(" оплаты МП,"_cp));
    lines.push_back(str("оказанной ранее отч.периода:"_cp));
    lines.push_back(str("- допустимо подавать: "_cp) + allowed);
    lines.push_back(str("- фактически подано:  "_cp) + sent);
  }
}

// Tariff codes the licence did not permit, when records were rejected.
void licence_lines(std::vector<std::string>& lines, const StatementHeaderInput& in) {
  if (in.licence_texts.empty() || in.counts->NBRAK == 0) return;
  lines.emplace_back();
  lines.push_back(str("ВНИМАНИЕ! Есть тарифы (спец./профили коек), которые не разрешены для оплаты МП в соответствии с ТС и(или) лицензией по справочнику LICENZ.DBF:"_cp));
  for (const std::string& t : in.licence_texts) lines.push_back("- " + t);
}

// Each block starts with an empty line and ends by pointing to a list by name. lists[0] serves two
// blocks: the general one and the one that names the kinds of error found.
void list_lines(std::vector<std::string>& lines, const StatementHeaderInput& in) {
  const std::string see("          см."_cp);
  const auto& l = in.lists;
  const ImportCounters& c = *in.counts;
  const bool passes = c.disp_errors != 0 || c.dubl_stac != 0 || c.dubl_disp != 0 || c.dubl_guid1 != 0;
  // A nonzero pass counter is enough to mention the first list, even when its written flag is not
  // set.
  if (l[0].written || passes) {
    lines.emplace_back();
    lines.push_back(str("ВНИМАНИЕ! Есть данные, которые забракованы по объективным причинам"_cp));
    lines.push_back(see + l[0].name);
  }
  if (passes) {
    lines.emplace_back();
    if (c.dubl_stac != 0) lines.push_back(str("ВНИМАНИЕ! Есть дубли и(или) пересечение по срокам лечения"_cp));
    // Errors and duplicates of these cases share one line, so either counter brings it out once.
    if (c.disp_errors != 0 || c.dubl_disp != 0)
      lines.push_back(str("ВНИМАНИЕ! Есть ошибки и(или) дубли по случаям диспансеризации и(или) мед.осмотрам"_cp));
    if (c.dubl_guid1 != 0) lines.push_back(str("ВНИМАНИЕ! Есть дубли по GUID1"_cp));
    lines.push_back(see + l[0].name);
  }
  if (l[1].written) {
    lines.emplace_back();
    lines.push_back(str("ВНИМАНИЕ! Есть данные, требующие дополнит.проверки периода лечения и(или) даты рождения,"_cp));
    lines.push_back(see + l[1].name);
  }
  if (l[2].written) {
    lines.emplace_back();
    lines.push_back(str("ВНИМАНИЕ! У "_cp) + std::to_string(in.counts->NKOLEDIT) + str(" записей была корректировка полей"_cp));
    lines.push_back(see + l[2].name);
  }
}

}  // namespace

// Builds title, МО line, rule and counts for one class. Classes 0, 1 and 4 return right after
// their three counts; any other value goes on to the whole-file counts, periods, licence findings
// and lists. in.counts is dereferenced without a test, so it must be set.
std::vector<std::string> statement_header_lines(const StatementHeaderInput& in, int cls) {
  const ImportCounters& c = *in.counts;
  std::vector<std::string> lines;
  lines.push_back((in.LMTR ? str("Реестр счетов "_cp) : str("Расчетная ведомость "_cp)) + in.kind_text +
                  (in.LFILE_KORR ? str(" (корректирующий файл)"_cp) : std::string()) + class_title(cls));
  const std::string second = in.mo_name + "(" + in.territory + "), " + app::month_name(in.month) + " " + in.year +
                             str(" год "_cp);
  lines.push_back(second);
  std::string rule;
  // One dash per byte of the line above; in CP866 a character is one byte, so the rule is as wide
  // as the text.
  for (std::size_t i = 0; i < second.size(); ++i) rule += str("─"_cp);
  lines.push_back(rule);
  // The leading blanks bring the labels to the same 20 characters, which lines the numbers up.
  const std::string_view given = "Всего записей подано"_cp, taken = "      из них принято"_cp,
                         rejected = "         отбраковано"_cp;
  switch (cls) {
    // Class 1 counts with element 0 of both arrays: 5 accepted and 2 rejected give 7 submitted.
    // Element 2 is the part withdrawn again and appears only when it is not zero.
    case 1: {
      lines.push_back(count_line(given, c.ADELETED[0] + c.ABRAKDELETED[0]));
      auto again = [](long n) { return n != 0 ? within(n, " по МП, снятой с оплаты повторно)"_cp) : std::string(); };
      lines.push_back(count_line(taken, c.ADELETED[0]) + again(c.ADELETED[2]));
      lines.push_back(count_line(rejected, c.ABRAKDELETED[0]) + again(c.ABRAKDELETED[2]));
      return lines;
    }
    case 4:
      lines.push_back(count_line(given, c.ADELETED[1] + c.ABRAKDELETED[1]));
      lines.push_back(count_line(taken, c.ADELETED[1]));
      lines.push_back(count_line(rejected, c.ABRAKDELETED[1]));
      return lines;
    // Class 0 is what remains after classes 1 and 4. With 100 records, 5 and 3 in ADELETED, 2 and
    // 1 in ABRAKDELETED, it shows 89 submitted; class 1 shows 7 and class 4 shows 4, together 100
    // again.
    case 0:
      lines.push_back(count_line(given, in.records - c.ADELETED[0] - c.ADELETED[1] - c.ABRAKDELETED[0] -
                                            c.ABRAKDELETED[1]));
      lines.push_back(count_line(taken, c.NOK - c.ADELETED[0] - c.ADELETED[1]));
      lines.push_back(count_line(rejected, c.NBRAK - c.ABRAKDELETED[0] - c.ABRAKDELETED[1]));
      return lines;
    default:
      break;
  }
  lines.push_back(count_line(given, in.records));
  lines.push_back(count_line(taken, c.NOK) + additions(c.ADELETED, c.AFIX_NAT));
  if (c.NOBR != 0) lines.push_back(count_line("    в т.ч. обращений"_cp, c.NOBR));
  lines.push_back(count_line(rejected, c.NBRAK) + additions(c.ABRAKDELETED, c.ABRAKFIX_NAT));
  const std::pair<std::string_view, long> passes[] = {{"ошибки по дисп,м/осм"_cp, c.disp_errors},
                                                      {"дубли по срокам леч."_cp, c.dubl_stac},
                                                      {"дубли по дисп.,м/осм"_cp, c.dubl_disp},
                                                      {"      дубли по GUID1"_cp, c.dubl_guid1}};
  for (const auto& [label, n] : passes)
    if (n != 0) lines.push_back(count_line(label, n));
  if (in.other_mo != 0) lines.push_back(count_line("не соответствуют ЛПУ"_cp, in.other_mo));
  // Records counted neither as accepted nor as rejected: 100 records with 80 accepted and 15
  // rejected leave 5. The line appears for any difference other than zero.
  if (const long flagged = in.records - c.NOK - c.NBRAK; flagged != 0)
    lines.push_back(count_line("     ранее удаленные"_cp, flagged));
  period_lines(lines, in);
  licence_lines(lines, in);
  list_lines(lines, in);
  return lines;
}

}  // namespace lorgis::import
