// The two parts of a record's header in the protocols: the record and patient,
// and the case.
#include "import/loop/record_header.h"

#include "import/checks/patient/policy_text.h"
#include "import/checks/patient/sex_check.h"
#include "import/checks/tariffs/tariff_checks.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

// Copies the parts instead of making the text: Writer needs the header only when there is
// something to write, and steps that run later may have changed the record by then.
Status header_first_part(CheckArgs& a) {
  RecordView& rec = a.rec;
  HeadParts& h = *a.loop.head;
  h.recno = a.loop.recno;
  // One HeadParts serves all records of a slice, so without this the previous record's bytes would
  // stand in front of GUID1.
  h.bytes.clear();
  // FAMILY, NAME and FATHER are shown right-trimmed: trimmed when shown.
  const FieldKey parts[] = {"GUID1"_f, "NUMBER"_f, "SPOLIC"_f, "FAMILY"_f, "NAME"_f, "FATHER"_f};
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    h.bytes += rec.raw_view(parts[i]);
    // Each end is a running total over the joined bytes. Raw widths of 36, 20 and 10 would give
    // 36, 56 and 66, so the order of parts[] must match the HeadParts indexes.
    h.ends[i] = static_cast<std::uint32_t>(h.bytes.size());
  }
  h.vpolic = rec.n("VPOLIC"_f);
  h.birth = rec.date("DATE"_f);
  h.sex = rec.num("SEX"_f);
  // The sex code's error belongs to this step, whether a header is shown or not.
  if (!known_sex(h.sex)) FCHECKSEX(a.ctx, h.sex, true);
  // An unknown sex code is a finding, not a failure; an error status here would end the whole
  // loop.
  return ok_status();
}

std::string header_first_text(const HeadParts& h) {
  std::string t("#");
  // The number is padded on the left to six places: record 42 reads "#    42".
  t += xbase::str(h.recno, 6, 0);
  t += ' ';
  t += h.part(HeadParts::kGuid);
  t += ' ';
  t += FSNPOLIC(h.part(HeadParts::kNumber), h.part(HeadParts::kSeries), h.vpolic);
  t += ", ";
  t += xbase::rtrim(h.part(HeadParts::kFamily));
  t += ' ';
  t += xbase::rtrim(h.part(HeadParts::kName));
  t += ' ';
  t += xbase::rtrim(h.part(HeadParts::kFather));
  t += ", д/р "_cp;
  t += dmy(h.birth);
  t += ", ";
  t += sex_shown(h.sex);
  return t;
}

namespace {

// The first case that fits wins, so the order matters: a dispensary record at place 1 shows its
// examination period, not the visit date tested further down.
std::string period_text(CheckArgs& a) {
  RecordView& rec = a.rec;
  const LoopState& s = a.loop;
  const ImportRecord& r = a.ctx.record;
  if (s.place == 20)
    return std::string("нач./оконч. вызова "_cp) + dmy(rec.date("DATE_BEG"_f)) + " " + rec.raw("TIME_BEG"_f) + " - " +
           dmy(rec.date("DATE_END"_f)) + " " + rec.raw("TIME_END"_f);
  if (s.place == 10) return std::string("дата обслед. "_cp) + dmy(rec.date("DATE_END"_f));
  if (s.disp_typ != 0 || s.obr_vis != 0) {
    // With both disp_typ and obr_vis set, the appeal wording is used.
    const bool appeal = s.obr_vis != 0;
    std::string t = std::string("период "_cp);
    t += appeal ? std::string("обращ."_cp) : s.disp_kind == 1 ? std::string("диспанс. "_cp) : std::string("мед.осмотра "_cp);
    t += dmy(rec.date("DATE_POST"_f)) + "-" + dmy(rec.date("DATE_VIPIS"_f)) + std::string(", дата "_cp);
    t += appeal ? std::string("пос. "_cp) : std::string("осм./иссл. "_cp);
    // Periods are compared as year-and-month text: "202307" takes VISIT_DATE, "202308" and later
    // take DATE_END.
    t += dmy(a.report_period() >= "202308" ? rec.date("DATE_END"_f) : rec.date("VISIT_DATE"_f));
    return t;
  }
  if ((s.place == 1 || s.place == 2 || s.place == 7) && !r.LDIAL && !r.LREABIL2 && !r.LDN2 && !r.LSCHOOL_DIAB)
    return std::string("дата пос. "_cp) + dmy(rec.date("DATE_END"_f));
  std::string t = std::string("пер.леч.случ. "_cp) + dmy(rec.date("DATE_BEG"_f)) + "-" + dmy(rec.date("DATE_END"_f));
  // The dates of the whole case are added only if at least one differs: treatment 05.03-10.03
  // within a case 01.03-10.03 shows both ranges, equal ranges show one.
  if ((a.hospital_type() || r.LDIAL) &&
      (rec.date("DATE_BEG"_f) != rec.date("DATE_POST"_f) || rec.date("DATE_END"_f) != rec.date("DATE_VIPIS"_f)))
    t += std::string(" (пер.леч.зак.случ. "_cp) + dmy(rec.date("DATE_POST"_f)) + "-" + dmy(rec.date("DATE_VIPIS"_f)) + ")";
  return t;
}

std::string place_and_specialty(CheckArgs& a) {
  RecordView& rec = a.rec;
  const LoopState& s = a.loop;
  const int nvid = a.ctx.run.NVID;
  std::string t;
  // For NVID 1 only place 7 gets here; NVID 2 and 3 do at any place, and NVID 3 shows the purpose
  // without the place.
  if ((nvid == 1 && s.place == 7) || nvid == 2 || nvid == 3) {
    if (nvid != 3) t += ", " + a.ref.PLAC.find(xbase::str(s.place, 2, 0)).text("SOKR");
    std::string purpose = s.purpose == "##" ? rec.raw("PURPOSE"_f) : s.purpose;
    // The key is the place in two characters plus the purpose padded to two: place 7 with purpose
    // "1" looks up " 71 ".
    t += ", " + a.ref.PURP.find(xbase::str(s.place, 2, 0) + xbase::padr(purpose, 2)).text("SOKR");
  }
  if (nvid == 3) {
    t += std::string(", усл."_cp);
  } else {
    t += ", ";
    // Dialysis services take precedence over the wording chosen by NVID.
    t += s.detail == 3 ? std::string("усл.диализа"_cp)
         : nvid == 1   ? std::string("вр.спец."_cp)
         : nvid == 2   ? std::string("проф.коек"_cp)
                       : std::string("проф.бригады"_cp);
    if (nvid == 4 && !s.crew_name.empty()) t += " " + s.crew_name + ",";
  }
  t += " " + rec.trim("COD_SPEC"_f);
  if (s.doc) t += " " + s.doc.text("NAME") + "(" + (s.doc.n("TYPED") == 0 ? std::string("взр"_cp) : std::string("дет"_cp)) + ")";
  if (!rec.empty("KVAL"_f)) t += std::string(", квалиф. "_cp) + "\"" + rec.raw("KVAL"_f) + "\"";
  t += std::string(", док. "_cp) + rec.text("IDDOCT"_f);
  return t;
}

// Puts CREDSTR before the text, so callers pass their notes without a separator.
void note(std::string& t, const CheckArgs& a, std::string_view text) {
  t += a.ctx.run.CREDSTR;
  t += text;
}

std::string notes(CheckArgs& a) {
  RecordView& rec = a.rec;
  const LoopState& s = a.loop;
  const ImportRecord& r = a.ctx.record;
  std::string t;
  const int over_base = rec.n("OVER_BASE"_f);
  if (a.ctx.run.NVID <= 3 && over_base != 0)
    note(t, a, std::string("Запись по МП, оказанной сверх БП ОМС (Over_Base="_cp) + num_trim(over_base) + ")");
  // At most one of these three notes appears; a dialysis service hides the appeal notes.
  if (s.detail == 3)
    note(t, a, std::string("Запись по услуге диализа"_cp));
  else if (s.obr_vis == 1)
    note(t, a, std::string("Итоговая запись по обращению"_cp));
  else if (s.obr_vis == 2)
    note(t, a, std::string("Запись по посещению в рамках обращения"_cp));
  if (!r.DVISIT_NXT->empty())
    note(t, a,
         (s.obr_vis == 0 ? std::string("Прерванное пос., назнач.дата след.пос. (VISIT_NXT) "_cp)
                         : std::string("Прерванное обр., назнач.дата след.пос. на посл.пос. (VISIT_NXT) "_cp)) +
             dmy(r.DVISIT_NXT));
  // Again one choice: the DISP_SPEC specialty comes before high-tech care, and that before the
  // billing group.
  if (s.disp_role == 1) {
    int disp_spec = rec.n("DISP_SPEC"_f);
    note(t, a, xbase::str(disp_spec, 4, 0) + " " + a.ref.DOC.find(xbase::str(disp_spec, 4, 0)).text("NAME"));
  } else if (r.LHMP) {
    // The text of FERRHMP is appended as it comes, without going through note().
    t += FERRHMP(a);
  } else if (!rec.empty("KSG"_f)) {
    note(t, a, std::string("КСГ"_cp) + xbase::str(rec.num("KSG"_f), 3, 0));
  }
  const int deleted = rec.n("DELETED"_f);
  if (deleted == 3) note(t, a, std::string("Запись о мед.услуге, оказанной сверх МЗ"_cp) + " (DELETED=3)");
  if (deleted == 5) note(t, a, std::string("Запись о мед.услуге, снятой с оплаты по МЭК (кроме превышения МЗ)"_cp) + " (DELETED=5)");
  // DELETED=7 and P_OTK are explained only for dispensary records, while DELETED 3 and 5 above are
  // explained for any record.
  if (s.disp_typ != 0) {
    if (deleted == 7) note(t, a, std::string("Запись неоплачиваемого случая диспансеризации/ мед.осмотра"_cp) + " (DELETED=7)");
    const int p_otk = rec.n("P_OTK"_f);
    if (p_otk == 1)
      note(t, a,
           std::string("Запись по отказу от прохождения "_cp) +
               (s.detail == 0 ? std::string("диспансеризации/мед.осмотра в целом"_cp) : std::string("осмотра/исследования"_cp)) + " (P_OTK=1)");
    if (p_otk == 2)
      note(t, a, std::string("Запись по исследованию, проведение которого невозможно по мед.показаниям"_cp) + " (P_OTK=2)");
  }
  // Shared by the two notes below; the VISIT_NXT part is left out when that date is empty.
  std::string dates = dmy(r.DDATE_END) + (r.DVISIT_NXT->empty() ? "" : ", VISIT_NXT=" + dmy(r.DVISIT_NXT));
  if (s.period_kind == 2)
    note(t, a, std::string("Повторно поданная запись (PR_NOV=1, DATE_Z_2 (DATE_VIPIS в файле формата DBF)="_cp) + dates +
                   std::string("), снятая ранее с оплаты по причине превышения МЗ"_cp));
  if (s.period_kind == 3)
    note(t, a, std::string("Повторно поданная запись (PR_NOV=1, DEL_PREV=9, DATE_Z_2 (DATE_VIPIS в файле формата DBF)="_cp) +
                   dates + std::string("), оплаченная ранее и снятая с оплаты на повторном МЭК"_cp));
  return t;
}

}  // namespace

// Reads the record after its own steps have run, so it shows fields as those steps left them,
// unlike the first part, which was copied before the ownership test.
std::string header_second_part(CheckArgs& a) {
  return ", " + period_text(a) + std::string(", МКБ "_cp) + a.rec.text("COD_MKB"_f) + place_and_specialty(a) + notes(a);
}

}  // namespace lorgis::import
