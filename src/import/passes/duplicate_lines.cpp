// The record lines of the whole-file passes and their shared arguments.
#include "import/check_kit.h"
#include "import/checks/patient/policy_text.h"
#include "import/kit/record_view.h"
#include "import/passes/whole_file.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using lorgis::text::str;

// Both a blank field and "0" mean that the patient is not a newborn.
bool newborn(const RecordView& r) { return xbase::alltrim(r.raw("NOVOR")) != "0" && !r.empty("NOVOR"); }

// The separating spaces are added even for an empty part, so a person without the third name gets
// a trailing space, which counts in the width the passes measure.
std::string three_names(const RecordView& r, const char* f, const char* i, const char* o) {
  std::string out = r.trim(f);
  for (const char* part : {i, o}) {
    out += " ";
    out += r.trim(part);
  }
  return out;
}

// The width is in bytes, which equals letters in code page 866. Longer text is never cut, and
// width 0 leaves it as it is.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string policy(const RecordView& r) { return FSNPOLIC(r.raw("NUMBER"), r.raw("SPOLIC"), r.n("VPOLIC")); }

// What the stay and GUID1 lines share up to the treatment period.
std::string person_part(PassArgs& a, RecordView& r, std::size_t names_width) {
  // The passes take the width as the larger patient_names size of the two records. With names of
  // 20 and 26 bytes the shorter gets 6 spaces, so the names take equal room in both lines;
  // measuring and printing must therefore use the same text.
  std::string line = ", " + padded(patient_names(a), names_width) + str(", д/р "_cp) + dmy(r.date("DATE"));
  if (newborn(r)) {
    line += str(", новорожд. "_cp) + r.raw("NOVOR");
    if (!r.empty("VNOV_D")) line += str("(вес "_cp) + num_text(r.num("VNOV_D"), 4) + ")";
    line += str(", представ. "_cp) + three_names(r, "FAM_P", "IM_P", "OT_P");
  }
  if (r.n("PR_NOV") != 0) line += ", Pr_Nov=" + r.shown("PR_NOV");
  return line;
}

std::string head_part(RecordView& r) {
  // The star and the space take one place each, so the mark doesn't shift the rest of the line.
  return "#" + num_text(r.recno(), 6) + " " + r.raw("GUID1") + (r.n("DELETED") == 5 ? "*" : " ");
}

std::string specialty_name(PassArgs& a, int code) { return a.specialty(code).text("NAME"); }

}  // namespace

// Reads the record under the cursor, as the line builders below do: call it only after moving to
// the wanted record.
std::string patient_names(PassArgs& a) { return three_names(RecordView(a.src), "FAMILY", "NAME", "FATHER"); }

std::string stay_line(PassArgs& a, std::size_t names_width) {
  RecordView r(a.src);
  const int usl_ok = r.n("USL_OK");
  std::string line = head_part(r) + " " + policy(r) + person_part(a, r, names_width);
  line += str(", период лечения "_cp) + dmy(r.date("DATE_BEG")) + "-" + dmy(r.date("DATE_END")) + ", ";
  // All three labels are four bytes long, which keeps the specialty in one column. Any value other
  // than 1 or 2, 0 included, gets the last one.
  line += usl_ok == 1 ? str("КС, "_cp) : usl_ok == 2 ? str("ДС, "_cp) : str("АПП,"_cp);
  line += " " + r.shown("COD_SPEC") + " " + specialty_name(a, r.n("COD_SPEC"));
  line += str(", док. "_cp) + r.trim("IDDOCT") + str(", МКБ "_cp) + r.trim("COD_MKB");
  line += ", Ishod=" + r.shown("ISHOD") + ", Rslt=" + r.shown("RSLT");
  // The care kind decides here, so a group of 0 is still shown; guid1_line goes by the group
  // itself and leaves 0 out.
  if (usl_ok <= 2) line += str(", КСГ"_cp) + r.shown("KSG");
  line += str(", №ИБ "_cp) + r.raw("NHISTORY");
  return line;
}

std::string guid1_line(PassArgs& a, std::size_t names_width) {
  RecordView r(a.src);
  std::string line = head_part(r) + r.raw("GUID1") + " " + policy(r) + person_part(a, r, names_width);
  line += str(", период леч.случ. "_cp) + dmy(r.date("DATE_BEG")) + "-" + dmy(r.date("DATE_END"));
  line += ", " + r.shown("PLACE") + ", " + r.raw("PURPOSE") + ", ";
  line += " " + r.shown("COD_SPEC") + " " + specialty_name(a, r.n("COD_SPEC")) + " ";
  line += str(", док. "_cp) + r.trim("IDDOCT") + str(", МКБ "_cp) + r.trim("COD_MKB");
  line += ", Ishod=" + r.shown("ISHOD") + ", Rslt=" + r.shown("RSLT");
  if (r.n("KSG") != 0) line += str(", КСГ"_cp) + r.shown("KSG");
  return line;
}

// The line carries its own number, so FPRNDUBL can store it unchanged as the row's comment. The
// stay and GUID1 passes put the pair number in front themselves.
std::string dispensary_line(PassArgs& a, long number) {
  RecordView r(a.src);
  std::string line = num_text(static_cast<double>(number), 6) + " #" + num_text(r.recno(), 6) + " " + r.raw("GUID1");
  line += r.n("DELETED") == 5 ? "* " : "  ";
  line += r.shown("COD_SPEC") + " " + specialty_name(a, r.n("COD_SPEC")) + " " + policy(r) + ", " + patient_names(a);
  line += str(", д/р "_cp) + dmy(r.date("DATE"));
  if (newborn(r))
    line += ", Novor=" + r.raw("NOVOR") + str(", представитель "_cp) + three_names(r, "FAM_P", "IM_P", "OT_P") +
            str(", д/р "_cp) + dmy(r.date("DATE_P"));
  if (r.n("PR_NOV") != 0) line += ", Pr_Nov=" + r.shown("PR_NOV");
  line += str(", № амб.карты "_cp) + r.trim("NHISTORY");
  // Year and month are compared as text, which follows the calendar because the digits have a
  // fixed width: "202307" takes VISIT_DATE, "202312" takes DATE_END.
  line += str(", д/пос. "_cp) + dmy(r.date(a.ctx.run.CYEARMONTH >= "202308" ? "DATE_END" : "VISIT_DATE"));
  line += ", Guid2=" + r.raw("GUID2");
  return line;
}

}  // namespace lorgis::import
