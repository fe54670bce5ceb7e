// The values the record loop derives for a record between its checks (specialty
// tags, periods, record kind, dispensary role, representative ...).
#include "import/loop/record_derive.h"

#include "app/lookup_fields.h"
#include "app/reference_lookups.h"
#include "import/intake/hospital_kind.h"
#include "import/stays/stay_history.h"
#include "import/sums_lookups.h"
#include "import/checks/care/visits.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using Branch = LoopState::ServiceBranch;

// Where the tags set the over-base value: file kind, place (0 any), care
// condition (0 any) and the first report period of the row.
struct OverBaseScope {
  int nvid, place, usl_ok;
  std::string_view from;
};
// An empty from sorts below any period text, so such a row has no lower limit, and a 0 in place or
// usl_ok matches any value. File kind 1 at place 6 with report period 202202 fails, because
// "202202" is less than "202203"; 202203 passes.
constexpr OverBaseScope kOverBaseScopes[] = {
    {2, 0, 1, ""},       {2, 0, 2, "202312"}, {3, 0, 0, ""},
    {1, 7, 0, ""},       {1, 1, 0, "202403"}, {1, 6, 0, "202203"},
};

bool over_base_applies(const CheckArgs& a) {
  for (const auto& s : kOverBaseScopes)
    if (s.nvid == a.ctx.run.NVID && (s.place == 0 || s.place == a.loop.place) &&
        (s.usl_ok == 0 || s.usl_ok == a.loop.usl_ok) && a.report_period() >= s.from)
      return true;
  return false;
}

// Tags of polyclinic places 1-2 and their flags.
struct TagFlag {
  std::string_view tag;
  // A pointer to member lets one loop in derive_specialty_tags fill all these flags; a new
  // polyclinic flag needs just a row in the table below.
  bool ImportRecord::*flag;
};
const TagFlag kPolyclinicTags[] = {
    {"{KDC=1}", &ImportRecord::LKDC},           {"{NEOTLOG=1}", &ImportRecord::LNEOTLOG},
    {"{EKO_STEP=5}", &ImportRecord::LEKO_STEP5}, {"{DS1_ITOG=U07", &ImportRecord::LCOVID19},
    {"{REABIL=2", &ImportRecord::LREABIL2},      {"{DN=2", &ImportRecord::LDN2},
    {"{PULMO=1", &ImportRecord::LPULMO},         {"{OPHTHAL=1", &ImportRecord::LOPHTHAL},
    {"{SCHOOL_DIAB=1", &ImportRecord::LSCHOOL_DIAB},
};

// dtos gives YYYYMMDD, so the first six characters are the period: 15 March 2024 becomes "202403".
// An empty date gives an empty text, which sorts before any real period in the comparisons below.
std::string month_of(xbase::Date d) { return d.empty() ? std::string() : xbase::dtos(d).substr(0, 6); }

}  // namespace

Status derive_specialty_tags(CheckArgs& a) {
  ImportRecord& r = a.ctx.record;
  LoopState& s = a.loop;
  // The key is the code as text of width 4, so 76 is looked up as two spaces and "76". With no row
  // found, the step ends before it writes CPARAM_EX or any flag.
  s.doc = a.ref.DOC.find(xbase::str(s.cod_spec, 4, 0));
  if (!s.doc) return ok_status();
  r.CPARAM_EX = std::string(xbase::alltrim(s.doc.raw("PARAM_EX")));
  const std::string& tags = r.CPARAM_EX;
  const int nvid = a.ctx.run.NVID;
  const bool poly12 = nvid == 1 && (s.place == 1 || s.place == 2);
  if (poly12) {
    s.health_centre = has_tag(tags, "{CZ=1}");
    s.mobile_team = has_tag(tags, "{VB=");
    s.tele = has_tag(tags, "{TELE=1}");
    // Both outcomes are assigned, so a missing tag clears its flag as well. Outside polyclinic
    // places 1 and 2 these flags are not touched here.
    for (const auto& t : kPolyclinicTags) r.*t.flag = has_tag(tags, t.tag);
  }
  if (poly12 || nvid == 3) s.onco_centre = has_tag(tags, "{CAOP=1}");
  if (nvid == 4) {
    r.LTLT = has_tag(tags, "{TLT=1}");
    r.LEVAC = has_tag(tags, "{EVAC=1}");
  }
  r.LREABIL = has_tag(tags, "{REABIL=");
  if (nvid == 2 || (nvid == 1 && (s.place == 1 || s.place == 6))) {
    if (has_tag(tags, "{DIAL=")) {
      r.LDIAL = true;
      // The value 1 is written just for the exact tag; any other DIAL value gives 2.
      LORGIS_TRY(a.rec.put("DIAL"_f, xbase::Value(has_tag(tags, "{DIAL=1}") ? 1 : 2)));
    }
    if (has_tag(tags, "{DETAIL=3}")) {
      LORGIS_TRY(a.rec.put("DETAIL"_f, xbase::Value(3)));
      // The loop's copy has to follow the field, since the LDIALSLUCH test below,
      // derive_record_kind and derive_hospital_kind read s.detail and not the record.
      s.detail = a.rec.has("DETAIL"_f) ? 3 : s.detail;
    }
    // Must come after the DETAIL step: a detail of 3 rules this flag out. The flag keeps a
    // dialysis bed out of the hospital branch in derive_record_kind.
    r.LDIALSLUCH = r.LDIAL && s.detail == 0 && (s.place == 1 || has_tag(tags, "{KPG=0"));
  }
  if (has_tag(tags, "OVER_BASE") && over_base_applies(a))
    LORGIS_TRY(a.rec.put("OVER_BASE"_f, xbase::Value(tag_value(tags, "{OVER_BASE"))));
  return ok_status();
}

Status derive_qualification(CheckArgs& a) {
  const std::string& tags = a.ctx.record.CPARAM_EX;
  // Ф is tested first and wins when both tags are present. With neither, the value is one space,
  // not an empty text. CPARAM_EX must already be filled by derive_specialty_tags.
  a.loop.kval = has_tag(tags, "{KVAL=Ф}"_cp) ? "Ф"_cp : has_tag(tags, "{KVAL=В}"_cp) ? "В"_cp : " ";
  return ok_status();
}

Status derive_hmp_tags(CheckArgs& a) {
  int hmp_id = a.rec.n("HMP_ID"_f);
  if (hmp_id == 0) return ok_status();
  RowRef h = a.ref.HMP.find(xbase::str(hmp_id, 4, 0));
  if (!h) return ok_status();
  a.ctx.record.CPARAM_EXHMP = std::string(xbase::alltrim(h.raw("PARAM_EX")));
  // Writes the same field as derive_specialty_tags, so the later of the two steps decides the
  // value. The scope table is not consulted here.
  if (has_tag(a.ctx.record.CPARAM_EXHMP, "OVER_BASE"))
    LORGIS_TRY(a.rec.put("OVER_BASE"_f, xbase::Value(tag_value(a.ctx.record.CPARAM_EXHMP, "{OVER_BASE"))));
  return ok_status();
}

Status derive_locals(CheckArgs& a) {
  a.loop.period_kind = 0;
  a.loop.stac_id = 0;
  a.loop.onco_drug = 0;
  a.loop.purpose = "##";
  a.loop.place_usable = true;
  a.ctx.reset_own_record();
  return ok_status();
}

Status derive_discharge(CheckArgs& a) {
  a.ctx.record.DDATE_END = a.rec.date("DATE_VIPIS"_f);
  // Both fields must be empty; with either one filled the bed stays a discharge bed. The flag
  // decides whether derive_hospital_kind or derive_case_result supplies the result.
  if (a.hospital_type() && a.rec.empty("ISHOD"_f) && a.rec.empty("RSLT"_f)) {
    a.loop.transfer_bed = true;
    a.ctx.record.LBED_VIPIS = false;
  }
  return ok_status();
}

Status derive_next_visit(CheckArgs& a) {
  ImportRecord& r = a.ctx.record;
  // Keeps the end date from derive_discharge before the next visit replaces it. With DATE_VIPIS 10
  // June 2022 and a visit on 5 July, DDATE_END becomes 5 July, DDATE_END0 stays 10 June and the
  // period is "202207". A visit before 1 May 2022 moves both dates.
  r.DDATE_END0 = r.DDATE_END;
  auto next = FVISIT_NXT(a.rec, a.ctx.run.NVID, kGuid1Order);
  if (!next) return next.take_error();
  r.DVISIT_NXT = *next;
  if (!r.DVISIT_NXT->empty()) {
    r.DDATE_END = r.DVISIT_NXT;
    if (r.DVISIT_NXT < xbase::Date::from_ymd(2022, 5, 1)) r.DDATE_END0 = r.DVISIT_NXT;
  }
  a.loop.period = month_of(r.DDATE_END);
  return ok_status();
}

Status derive_category(CheckArgs& a) {
  ImportRecord& r = a.ctx.record;
  if (a.loop.period_row) {
    for (const CategoryOfPeriod& c : a.ctx.file.ACATEGORY)
      if (c.period == a.loop.period && !c.levels.empty()) {
        LORGIS_TRY(a.rec.put("CATEGORY"_f, xbase::Value(c.levels.front().category)));
        break;
      }
  }
  // CYM2 has to be taken before the period is recomputed below. For a discharge in June 2022 with
  // a visit in July, CYM2 keeps "202207" while the loop's period returns to "202206".
  r.CYM2 = a.loop.period;
  if (!r.DVISIT_NXT->empty() && r.DVISIT_NXT >= xbase::Date::from_ymd(2022, 5, 1)) {
    r.DDATE_END = a.rec.date("DATE_VIPIS"_f);
    a.loop.period = month_of(r.DDATE_END);
  }
  return ok_status();
}

// The level of care of a hospital-type bed (and of a dialysis service of
// the second half of 2022, paid by billing group then) from the МО's levels
// of the treatment period, before the coefficients of the case read it.
// CYM2 is the period as the accepted-period rules left it.
Status derive_level(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  if (!a.loop.period_row || !a.hospital_type()) return ok_status();
  const int detail = a.rec.n("DETAIL"_f);
  // Periods are six-digit texts, so plain comparison orders them. Detail 3 passes for CYM2
  // "202207" to "202212"; any other non-zero detail leaves LVL alone.
  if (detail != 0 && !(detail == 3 && r.CYM2 >= "202207" && r.CYM2 <= "202212")) return ok_status();
  if (auto lvl = PDEFLVL(a.ctx.file.ACATEGORY, r.CYM2.get(), a.loop.usl_ok, 0, 0))
    LORGIS_TRY(a.rec.put("LVL"_f, xbase::Value(*lvl)));
  return ok_status();
}

Status derive_record_kind(CheckArgs& a) {
  ImportRecord& r = a.ctx.record;
  LoopState& s = a.loop;
  const bool hosp = a.hospital_type();
  const bool dial_place1 = s.place == 1 && s.detail == 3;
  // The branches below are tried in order and the first match wins, so a bed with LTLT set still
  // takes the hospital branch unless LDIALSLUCH excludes it.
  s.vid_vme_mode = 0;
  if ((hosp && !r.LDIALSLUCH) || dial_place1) {
    s.service_branch = Branch::kHospital;
    if (s.detail != 3) {
      const int hmp_id = a.rec.n("HMP_ID"_f);
      if (!has_tag(r.CPARAM_EX, "{KPG=0}") && hmp_id == 0) r.LKSG = true;
      // The group is looked up by the case end date, for high-tech records too. An empty text in
      // the answer counts as no group and leaves onco_drug as derive_locals set it.
      if (!r.DDATE_END->empty() && a.ref.KSG) {
        auto found = a.ref.ksg_group(a.rec.raw_view("PURPOSE"_f), a.rec.n("KPG"_f), a.rec.n("KSG"_f), r.DDATE_END);
        if (!found) return found.take_error();
        if (!(*found)->text.empty()) {
          s.onco_drug = static_cast<int>(tag_value((*found)->param_ex, "{ONCO_DRUG"));
          r.CKSG_NUM2 = std::string(xbase::alltrim((*found)->num2));
        }
      }
      if (hmp_id != 0) r.LHMP = true;
    } else if (s.period >= "202207" && s.period <= "202212" && (s.usl_ok == 1 || s.usl_ok == 2)) {
      r.LDIALKSG = true;
    }
    // High-tech care outranks dialysis: with both flags set the mode is 5.
    s.vid_vme_mode = r.LHMP ? 5 : r.LDIAL ? 3 : 2;
  } else if (r.LTLT) {
    s.service_branch = Branch::kThrombolysis;
    s.vid_vme_mode = 3;
  } else if (s.place == 7 && s.obr_vis != 1 && s.disp_typ == 0) {
    s.service_branch = Branch::kPlace7;
    s.vid_vme_mode = 4;
  } else if (r.LEVAC) {
    s.service_branch = Branch::kEvacuation;
    s.vid_vme_mode = 2;
  } else if (s.period >= "202403" && s.disp_typ > 0) {
    s.service_branch = Branch::kDispensary;
    s.vid_vme_mode = 5;
  } else {
    s.service_branch = Branch::kOther;
    // Earlier flags win: LREABIL2 with LDN2 gives 6. With none of the three, an ordinary record
    // gets 1 and a dispensary one, here from a period before 202403, gets 5.
    s.vid_vme_mode = r.LREABIL2 ? 6 : r.LDN2 ? 7 : r.LSCHOOL_DIAB ? 8 : s.disp_typ == 0 ? 1 : 5;
  }
  return ok_status();
}

Status derive_dispensary(CheckArgs& a) {
  LoopState& s = a.loop;
  if (s.disp_typ == 0) return ok_status();
  s.disp_role = s.cod_spec == a.rec.n("DISP_SPEC"_f) ? 2 : 1;
  s.disp_kind = s.disp_typ == 3 || s.disp_typ == 4 ? 2 : 1;
  // Kind and class are independent: type 3 gives kind 2 and class 1, type 4 gives 2 and 2, type 7
  // gives 1 and 2.
  s.exam_class = s.disp_typ == 2 || s.disp_typ == 4 || s.disp_typ == 7 ? 2 : 1;
  return ok_status();
}

Status derive_master(CheckArgs& a) {
  a.ctx.record.LMASTER2 = a.ctx.file.LMASTER;
  return ok_status();
}

namespace {

// Whether the fund-holder settlement flag is withheld for the record.
bool mut_fd_exempt(const CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  const LoopState& s = a.loop;
  const std::string& rp = a.report_period();
  // The rule set is chosen by the report period, not the treatment period. For types 1 to 8 in
  // 202211 and 202212 the tag flags are not consulted, except LSCHOOL_DIAB at the end.
  if (rp >= "202211") {
    if (s.disp_typ >= 9) return true;
    if (s.disp_typ >= 1 && s.disp_typ <= 8 && rp >= "202301") return true;
    if (s.disp_typ == 0 && (r.LNEOTLOG || s.health_centre || s.mobile_team || r.LKDC || r.LDIAL || r.LEKO_STEP5 ||
                            s.onco_centre || r.LCOVID19 || r.LREABIL2 || r.LDN2 || r.LPULMO || r.LOPHTHAL))
      return true;
    // This test alone uses the treatment period, CYM2, so derive_category must have run.
    return r.LSCHOOL_DIAB && r.CYM2 >= "202309";
  }
  if (r.LNEOTLOG || s.health_centre) return true;
  // Before 202201 a mobile team is enough by itself; from then on it also needs a dispensary type
  // of 1 to 8.
  if (s.mobile_team && (rp < "202201" || (s.disp_typ >= 1 && s.disp_typ <= 8))) return true;
  if (s.disp_typ == 9) return true;
  return r.LKDC || r.LDIAL || r.LEKO_STEP5 || s.onco_centre || r.LCOVID19 || r.LREABIL2;
}

}  // namespace

Status derive_mut_fd(CheckArgs& a) {
  // LMASTER2 comes from derive_master and the exemption flags from derive_specialty_tags, so both
  // must run first. A withheld record keeps its MUT_FD field untouched.
  if (a.ctx.run.NVID != 1 || (a.loop.place != 1 && a.loop.place != 2) || !a.ctx.record.LMASTER2) return ok_status();
  if (mut_fd_exempt(a)) return ok_status();
  return a.rec.put("MUT_FD"_f, xbase::Value(a.ctx.run.LMTR ? 2 : 1));
}

Status derive_hospital_kind(CheckArgs& a) {
  // The hospital kind (FSTAC_ID); a discharge bed's own result and
  // interruption reason for the tariff size (a transfer bed's come from its
  // stay, derive_case_result).
  a.loop.interrupt_reason = 0;
  // Cleared before the early returns, so a record that is not a bed, or is a dialysis or transfer
  // bed, does not carry over the previous record's values.
  a.loop.result = 0;
  if (!a.hospital_type()) return ok_status();
  a.loop.stac_id = FSTAC_ID(a.loop.place, a.rec.raw_view("PURPOSE"_f));
  if (a.loop.detail == 3 || a.loop.transfer_bed) return ok_status();
  a.loop.result = a.rec.n("RSLT"_f);
  a.loop.interrupt_reason = a.rec.n("COD_PRER"_f);
  return ok_status();
}

Status derive_case_result(CheckArgs& a) {
  if (!a.hospital_type() || a.loop.detail == 3 || !a.loop.transfer_bed) return ok_status();
  const ImportRecord& r = a.ctx.record;
  if (!r.DDATE_END0->empty()) {
    // Has to run after derive_hospital_kind, which zeroes both values. The test below may then
    // replace them with the bed's own COD_PRER and a result of 0.
    a.loop.result = r.AVIPISKA.rslt;
    a.loop.interrupt_reason = r.AVIPISKA.cod_prer;
  }
  // A transfer bed outside the discharge bed's case is a case of its own.
  if (!r.LKSG || FSLUCH_VIP(a.ctx, r.AHISTORY.ksg_rows) != a.rec.n("ID_SLUCH"_f)) {
    a.loop.interrupt_reason = a.rec.n("COD_PRER"_f);
    a.loop.result = 0;
  }
  return ok_status();
}

Status derive_representative(CheckArgs& a) {
  // One filled field out of the five is enough, even a birth date or sex without a name.
  a.ctx.record.LPREDST = !a.rec.empty("FAM_P"_f) || !a.rec.empty("IM_P"_f) || !a.rec.empty("OT_P"_f) ||
                         !a.rec.empty("DATE_P"_f) || !a.rec.empty("SEX_P"_f);
  return ok_status();
}

Status derive_representative_sign(CheckArgs& a) {
  a.loop.repr_sign = a.ctx.record.LPREDST ? 'D' : ' ';
  return ok_status();
}

}  // namespace lorgis::import
