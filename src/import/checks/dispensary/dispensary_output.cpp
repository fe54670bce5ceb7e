// The dispensary section of list 1: the record title FERR0 and FERRDISP.
#include "import/check_kit.h"
#include "import/checks/dispensary/dispensary_cases.h"
#include "import/checks/patient/policy_text.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using lorgis::text::str;

// The record's notes after its title, each on a line of its own.
std::string notes(PassArgs& a, RecordView& r, bool head) {
  // The separator goes before each note, so the result can be appended straight to the title and
  // is empty when no note applies.
  const std::string& cr = a.ctx.run.CREDSTR;
  std::string out;
  const int deleted = r.n("DELETED"_f), p_otk = r.n("P_OTK"_f);
  if (deleted == 5) out += cr + str("Запись о мед.услуге, снятой с оплаты по МЭК (кроме превышения МЗ)"_cp) + " (DELETED=5)";
  // A record that is not the head names its DISP_SPEC, the specialty of the final record it
  // belongs to.
  if (!head) {
    const int specialty_code = r.n("DISP_SPEC"_f);
    out += cr + r.shown("DISP_SPEC"_f) + " " + a.specialty(specialty_code).text("NAME");
  }
  if (deleted == 7) out += cr + str("Запись неоплачиваемого случая диспансеризации/ мед.осмотра"_cp) + " (DELETED=7)";
  if (p_otk == 1)
    out += cr + str("Запись по отказу от прохождения "_cp) +
           (head ? str("диспансеризации/мед.осмотра в целом"_cp) : str("осмотра/исследования"_cp)) + " (P_OTK=1)";
  if (p_otk == 2)
    out += cr + str("Запись по исследованию, проведение которого невозможно по мед.показаниям"_cp) + " (P_OTK=2)";
  if (!head && r.n("DISP_OUT"_f) == 1)
    out += cr + str("Запись по осмотру/исследованию, выполненному ранее и/или вне рамок диспансеризации"_cp) +
           " (DISP_OUT=1)";
  return out;
}

}  // namespace

std::string FERR0(PassArgs& a) {
  RecordView r(a.src);
  const int typ = r.n("DISP_TYP"_f), sex = r.n("SEX"_f), specialty_code = r.n("COD_SPEC"_f);
  // The head is the final record, whose own specialty was written to DISP_SPEC. The test for 0
  // keeps a record with both fields empty from passing as one.
  const bool head = specialty_code != 0 && specialty_code == r.n("DISP_SPEC"_f);
  RowRef doc = a.specialty(specialty_code);
  std::string t = "#" + num_text(r.recno(), 6) + " " + r.raw("GUID1"_f) + " " +
                  FSNPOLIC(r.raw("NUMBER"_f), r.raw("SPOLIC"_f), r.n("VPOLIC"_f)) + ", " + patient_names(a) + ", ";
  // A value other than 0 or 1 is printed as it stands after a question mark, so a bad code stays
  // visible in the list.
  t += sex == 0 ? str("жен"_cp) : sex == 1 ? str("муж"_cp) : str("?пол "_cp) + r.shown("SEX"_f);
  t += str(", д/р "_cp) + dmy(r.date("DATE"_f));
  // The trimmed text decides whether the newborn part appears, so both blanks and "0" leave it
  // out; what is printed is the raw field.
  const std::string novor(xbase::alltrim(r.raw("NOVOR"_f)));
  if (!novor.empty() && novor != "0") t += str(", новорожд. "_cp) + r.raw("NOVOR"_f);
  t += str(", № амб.карты "_cp) + r.raw("NHISTORY"_f) + str(", период "_cp);
  // Types 3 to 6, and also 0 or a negative type, are titled as medical examinations.
  t += (typ == 1 || typ == 2 || typ >= 7) ? str("диспанс. "_cp) : str("мед.осмотра "_cp);
  t += dmy(r.date("DATE_POST"_f)) + "-" + dmy(r.date("DATE_VIPIS"_f)) + str(", дата "_cp);
  t += r.n("DETAIL"_f) == 2 ? str("исслед. "_cp) : str("осмотра "_cp);
  // The month is compared as year and month text, so "202307" still takes VISIT_DATE and "202308"
  // takes DATE_END. PCHDISP_OUT chooses its date in the same way.
  t += dmy(r.date(a.ctx.run.CYEARMONTH >= "202308" ? "DATE_END"_f : "VISIT_DATE"_f)) + ", ";
  t += r.shown("COD_SPEC"_f) + " " + doc.text("NAME") + "(" + (doc.n("TYPED") == 1 ? str("дет"_cp) : str("взр"_cp)) + ")" + " ";
  t += str(", док. "_cp) + r.raw("IDDOCT"_f) + ", Kval=" + r.raw("KVAL"_f) + str(", МКБ "_cp) + r.raw("COD_MKB"_f);
  t += ", Ishod=" + r.shown("ISHOD"_f) + ", Rslt=" + r.shown("RSLT"_f) + ", Guid2=" + r.raw("GUID2"_f);
  return t + notes(a, r, head);
}

// Returns the count of records written so far: unchanged when nothing is printed, one more after a
// successful write, and -1 when the write fails. A failed FMEK goes out through a.failed.
long FERRDISP(PassArgs& a, const ErrorList& errors, long count) {
  if (errors.empty()) return count;
  RecordView r(a.src);
  // In this mode a record with DELETED 5 is printed only if FERRDELETED accepts its errors.
  if (a.mode_one() && r.n("DELETED"_f) == 5 && !FERRDELETED(a.ctx, errors)) return count;
  // The case end goes into the shared context before FMEK is handed that context.
  a.ctx.record.DDATE_END = r.date("DATE_END"_f);
  auto lines = FMEK(a.ctx, a.src, a.mek, errors, 2);
  if (!lines.ok()) return a.failed(lines.error());
  // The section heading is tied to a count of 0, so it stands once above the first printed record
  // as long as the returned count is passed back in.
  std::string text = count == 0 ? str("\r\nПроверка данных по случаям диспансеризации или мед.осмотров\r\n"_cp) : str("");
  if (!a.write(1, text + FERR0(a) + *lines)) return -1;
  return count + 1;
}

}  // namespace lorgis::import
