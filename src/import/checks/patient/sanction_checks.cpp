// Checks of removal codes, sanctions and their acts, and of records of an
// earlier period submitted again (PCHPR_NOV, PCHDEL_PREV, PCHREV_ID).
#include "import/checks/patient/sanction_checks.h"

#include "import/intake/financing_insurer.h"
#include "import/checks/patient/removal_codes.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Judges the sanction fields of the current record against its removal code DELETED, and the
// resubmission fields against the period and the insurer. Bad data is reported and the check still
// returns ok; a failed status can come just from the writes that clear a removal. That clearing
// empties the fields which the sanction checks read, so they see the new values when they run
// after CHDELETED. The act checks also compare the record with the file's lists of first acts,
// which are read here and must be filled beforehand.
constexpr std::string_view kOtherTerritory = "мед.помощь, оказанная застрахованным на терр.иных субъектов РФ, "_cp;

// The over-volume sanction code of the report period; 274 is accepted beside it.
int over_volume_code(std::string_view cyearmonth) { return cyearmonth < "202204" ? 212 : 273; }

// The mode is dereferenced without its own test, so this relies on an unattended run having one
// set.
bool mode5(const CheckArgs& a) { return a.ctx.run.unattended() && *a.ctx.run.import_mode == "5"; }

std::string n_text(const CheckArgs& a, std::string_view field) { return num_trim(a.rec.num(field)); }

// The first act of the record's financing insurer met on another record.
const SanctionAct* earlier_act(const CheckArgs& a, const std::vector<SanctionAct>& acts) {
  // Acts are matched by the financing insurer for the report period, not by the raw COD_SMO.
  const int insurer = FSMOFIN(a.rec.raw("COD_SMO"_f), a.report_period());
  // The first entry of the insurer decides. When it belongs to this very record the answer is
  // null, so a record is not compared with itself. The pointer leads into the list and holds while
  // the list is unchanged.
  for (const SanctionAct& act : acts)
    if (act.insurer == insurer) return act.recno != a.rec.recno() ? &act : nullptr;
  return nullptr;
}

// ", Deleted=" + the removal code, in polyclinic files.
std::string deleted_part(const CheckArgs& a) {
  return a.ctx.run.NVID == 1 ? ", Deleted=" + n_text(a, "DELETED") : std::string();
}

// No insurer, or a polyclinic record of an unpaid dispensary case.
bool no_insurer_or_unpaid(const CheckArgs& a) {
  // The code is compared as text, so an empty COD_SMO does not count as "0" here.
  return a.rec.trim("COD_SMO"_f) == "0" || (a.ctx.run.NVID == 1 && a.rec.n("DELETED"_f) == 7);
}

Status clear_removal_mtr(CheckArgs& a) {
  // The text quotes the old values, so it must be built before the writes below.
  std::string line = std::string("Очищено поле DELETED' (было DELETED="_cp) + n_text(a, "DELETED") + ")";
  struct Cleared {
    const char* field;
    const char* label;
  };
  for (Cleared c : {Cleared{"SANK", "SANK"}, Cleared{"S_TIP", "S_TIP"}, Cleared{"DATE_ACT", "Date_Act"},
                    Cleared{"NUM_ACT", "Num_Act"}}) {
    // Empty fields are left out of the message, though all of them are written below.
    if (a.rec.empty(c.field)) continue;
    const std::string v = std::string_view(c.field) == "DATE_ACT" ? dmy(a.rec.date(c.field))
                          : std::string_view(c.field) == "NUM_ACT" ? a.rec.text(c.field)
                                                                  : n_text(a, c.field);
    line += std::string(", очищено поле "_cp) + c.label + std::string(" (было "_cp) + c.label + "=" + v + ")";
  }
  line += ": " + std::string(kOtherTerritory) + std::string("принимается по факту"_cp);
  report(a, Finding::correction(line));
  LORGIS_TRY(a.rec.put("DELETED"_f, xbase::Value(0.0)));
  LORGIS_TRY(a.rec.put("SANK"_f, xbase::Value(0.0)));
  LORGIS_TRY(a.rec.put("S_TIP"_f, xbase::Value(0.0)));
  LORGIS_TRY(a.rec.put("DATE_ACT"_f, xbase::Value(xbase::Date())));
  return a.rec.put("NUM_ACT"_f, xbase::Value(std::string()));
}

}  // namespace

bool FSEEKF014(const CheckArgs& a, int code, xbase::Date date) {
  // The key is the code padded to three characters plus the month: 1 March 2024 is sought under
  // "202403". The row found is compared with the code again before its dates are used.
  const RowRef row = a.ref.F014.seek_month(xbase::str(code, 3, 0), xbase::dtos(date).substr(0, 6));
  if (!row || row.n("KOD") != code) return false;
  // Both ends of the validity are inclusive, and an empty DATEEND leaves it open.
  const xbase::Date end = row.date("DATEEND");
  return row.date("DATEBEG") <= date && (end.empty() || date <= end);
}

Status CHDELETED(CheckArgs& a) {
  const int del = a.rec.n("DELETED"_f);
  const std::string v = n_text(a, "DELETED");
  if (del != 0 && del != 3 && del != 5 && del != 7) report(a, Finding::error(229, "(DELETED=" + v + ")", "DELETED"));
  // An inter-territorial removal with code 3 is corrected, not reported, and the remaining tests
  // are skipped.
  if (del == 3 && a.ctx.run.LMTR) return clear_removal_mtr(a);
  if (del == 5 && a.ctx.run.LMTR)
    report(a, Finding::error(957, std::string(kOtherTerritory) + std::string("не подлежит снятию по МЭК"_cp) + " (DELETED=5)",
                             "DELETED"));
  if (del == 7 && a.loop.disp_typ == 0)
    report(a, Finding::error(957,
                             std::string("значение \"7\" можно указывать только на записях неоплачиваемых случаев "
                                         "диспансеризации/ мед.осмотров, начиная с июня 2017 года"_cp) +
                                 " (DELETED=7)",
                             "DELETED"));
  return ok_status();
}

Status PCHSANK(CheckArgs& a) {
  const std::string& field = a.ctx.run.CFLD_SANK;
  const int s = a.rec.n(field), del = a.rec.n("DELETED"_f);
  // For report period "202203" this is 212, from "202204" on it is 273.
  const int v = over_volume_code(a.report_period());
  const bool over_volume = s == v || s == 274;
  // A removal code other than 0, 3, 5 and 7 meets no branch, so the sanction code stays invalid
  // whatever its value.
  bool valid = false;
  if (del == 0 || del == 7) valid = s == 0;
  if (del == 3) valid = over_volume;
  // An over-volume code belongs to removal 3 and is refused for 5 without a look into F014. Other
  // codes must be valid on the first day of the run's month.
  if (del == 5) valid = !over_volume && FSEEKF014(a, s, a.ctx.run.first_day);
  if (valid) return ok_status();
  const std::string code = n_text(a, field);
  // 956 means that F014 does not confirm the code of a removal 5; each other mismatch, an
  // over-volume code with removal 5 included, gives 517.
  if (del == 5 && !over_volume)
    report(a, Finding::error(956, "(" + field + "=" + code + ")", field));
  else
    report(a, Finding::error(517, "(" + field + "=" + code + ", DELETED=" + n_text(a, "DELETED").substr(0, 1) + ")", field));
  return ok_status();
}

Status PCHS_TIP(CheckArgs& a) {
  const std::string& field = a.ctx.run.CFLD_S_TIP;
  const int t = a.rec.n(field), del = a.rec.n("DELETED"_f);
  // No sanction kind fits a removal code outside these pairs, so such a record is reported here as
  // well.
  const bool valid = ((del == 0 || del == 7) && t == 0) || (del == 3 && t == 1) || (del == 5 && (t == 0 || t == 1));
  if (!valid)
    report(a, Finding::error(1031, "(" + field + "=" + n_text(a, field) + ", DELETED=" + n_text(a, "DELETED") + ")", field));
  return ok_status();
}

Status CHDATE_ACT(CheckArgs& a) {
  const xbase::Date date = a.rec.date("DATE_ACT"_f);
  // The amount in SANK decides whether an act is due: date and sanction must be present together
  // or absent together.
  const bool sanction = a.rec.num("SANK"_f) > 0;
  const std::string detail = "(Date_Act=" + dmy(date) + ")";
  if (!date.empty() && sanction) {
    // With the month ending 31 March and today 10 April, 1 to 10 April pass and 31 March fails.
    // Mode 5 skips this window but still reaches the comparison with the earlier act; a date that
    // fails the window is not compared.
    if ((date <= a.ctx.run.last_day || date > a.today) && !mode5(a)) {
      report(a, Finding::error(1350, detail));
    } else if (a.rec.n("S_TIP"_f) == 1) {
      const SanctionAct* first = earlier_act(a, a.ctx.file.ADATE_ACT1);
      if (first && first->date_act != date)
        report(a, Finding::error(1358, std::string("(на текущей записи Date_Act="_cp) + dmy(date) +
                                           std::string(", на записи #"_cp) + std::to_string(first->recno) + " " +
                                           first->guid1 + " Date_Act=" + dmy(first->date_act) + ")"));
    }
  } else if (!date.empty()) {
    report(a, Finding::error(1351, detail));
  } else if (sanction) {
    report(a, Finding::error(1352));
  }
  return ok_status();
}

Status CHNUM_ACT(CheckArgs& a) {
  const std::string n = a.rec.text("NUM_ACT"_f);
  const bool sanction = a.rec.num("SANK"_f) > 0;
  const std::string detail = "(Num_Act=" + n + ")";
  if (!n.empty() && sanction) {
    const int tip = a.rec.n("S_TIP"_f);
    // Kind 0 takes exactly "0" as its number, and no comparison with other records follows.
    if (tip == 0 && n != "0") report(a, Finding::error(1353, detail));
    if (tip == 1) {
      // Blanks are not dropped here, so "12 3" fails while "12-3/4" passes. Unlike the date check,
      // a malformed number is still compared with the earlier act, and both errors can appear.
      if (!CHSTRNUM(n, "-/")) report(a, Finding::error(1354, detail));
      const SanctionAct* first = earlier_act(a, a.ctx.file.ANUM_ACT1);
      if (first && first->num_act != n)
        report(a, Finding::error(1357, std::string("(на текущей записи Num_Act="_cp) + n + std::string(", на записи #"_cp) +
                                           std::to_string(first->recno) + " " + first->guid1 + " Num_Act=" +
                                           first->num_act + ")"));
    }
  } else if (!n.empty()) {
    report(a, Finding::error(1355, detail));
  } else if (sanction) {
    report(a, Finding::error(1356, detail));
  }
  return ok_status();
}

Status PCHPR_NOV(CheckArgs& a) {
  const int pr_nov = a.rec.n("PR_NOV"_f);
  const std::string v = n_text(a, "PR_NOV");
  const std::string p = "(Pr_Nov=" + v + ")";
  // The branches exclude each other, so a record gets at most one of these errors.
  if (pr_nov != 0 && pr_nov != 1) {
    report(a, Finding::error(1683, p));
  } else if (pr_nov == 1) {
    const ImportRecord& r = a.ctx.record;
    if (a.ctx.run.LMTR) {
      report(a, Finding::error(1684, p));
    } else if (r.CYM2 >= a.report_period()) {
      if (!(a.ctx.run.LFILE_MO && a.ctx.run.LFILE_KORR)) report(a, Finding::error(1884, p));
    } else if (no_insurer_or_unpaid(a)) {
      // The message names the next visit, or the end date when there is no next visit.
      const std::string when = r.DVISIT_NXT->empty() ? ", Date_End=" + dmy(r.DDATE_END0) : ", Visit_Nxt=" + dmy(r.DVISIT_NXT);
      report(a, Finding::error(1696, "(Pr_Nov=" + v + when + ", Cod_Smo=" + a.rec.trim("COD_SMO"_f) + deleted_part(a) + ")"));
    }
  }
  return ok_status();
}

Status PCHDEL_PREV(CheckArgs& a) {
  const int del_prev = a.rec.n("DEL_PREV"_f);
  if (del_prev == 0) return ok_status();
  const std::string v = n_text(a, "DEL_PREV");
  const std::string p = "(Del_Prev=" + v + ")";
  const std::string r = "(Del_Prev=" + v + ", Pr_Nov=" + n_text(a, "PR_NOV") + ", Cod_Smo=" + a.rec.trim("COD_SMO"_f) +
                        deleted_part(a) + ")";
  // Code 9 is known from report period "202411": in "202410" it falls to the last branch with
  // 1697, a month later it is tested like code 5.
  const bool from_202411 = a.report_period() >= "202411";
  // The earlier removal has a meaning only on a record marked as submitted again and having an
  // insurer that pays for it.
  const bool unusable = a.rec.n("PR_NOV"_f) == 0 || no_insurer_or_unpaid(a);
  if (del_prev == 5) {
    if (a.ctx.run.LMTR)
      report(a, Finding::error(1698, p));
    else if (unusable)
      report(a, Finding::error(1699, r));
  } else if (del_prev == 9 && from_202411) {
    if (a.ctx.run.LMTR)
      report(a, Finding::error(2178, p));
    else if (unusable)
      report(a, Finding::error(2179, r));
  } else {
    report(a, Finding::error(from_202411 ? 2180 : 1697, p));
  }
  return ok_status();
}

Status PCHREV_ID(CheckArgs& a) {
  // Any value other than zero is reported, whatever PR_NOV says; PR_NOV is merely quoted in the
  // message.
  if (a.rec.num("REV_ID"_f) != 0)
    report(a, Finding::error(1686, "(Rev_Id=" + std::string(xbase::alltrim(a.rec.shown("REV_ID"_f))) + ", Pr_Nov=" + n_text(a, "PR_NOV") + ")"));
  return ok_status();
}

}  // namespace lorgis::import
