// The age rules of the specialty: age ranges of its tags, child and adult
// specialties, the child sign, and the age profile of a consultative centre.
#include "app/packed_text.h"
#include "app/packed_text_numbers.h"
#include "import/checks/record/driver_checks.h"
#include "import/stays/stay_rows.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// The codes of one age rule by period: the newest from treatment period
// "202408"; before it, the report periods before "202308", then by kind of
// record (appeal, outpatient care, dialysis service, other).
struct AgeCodes {
  int since_202408, before_202308, appeal, outpatient, dialysis, other;
};
constexpr AgeCodes kRangeCodes{2161, 1547, 2026, 2027, 2028, 1979};
constexpr AgeCodes kDayCodes{2162, 1548, 2029, 2030, 2031, 1980};
constexpr AgeCodes kChildSpecialtyCodes{2163, 1545, 2014, 2015, 2016, 1978};
constexpr AgeCodes kAdultSpecialtyCodes{2164, 0, 2018, 2019, 2020, 2017};

int age_code(const CheckArgs& a, const AgeCodes& c) {
  if (a.ctx.record.CYM2 >= "202408") return c.since_202408;
  if (c.before_202308 != 0 && a.report_period() < "202308") return c.before_202308;
  if (a.loop.obr_vis != 0) return c.appeal;
  if (a.loop.usl_ok == 3) return c.outpatient;
  if (a.loop.detail == 3) return c.dialysis;
  return c.other;
}

bool in_ranges(std::string_view list, double value) {
  for (const auto& r : app::FFILLMAS(list, "N"))
    if (r.from <= value && value <= r.to) return true;
  return false;
}

std::string tag_text(std::string_view tags, std::string_view name) { return app::FVALPARAM(tags, name).text; }

xbase::Date reference_date(const CheckArgs& a) {
  if (a.ctx.record.CYM2 >= "202408") return a.rec.date("DATE_POST"_f);
  if (a.report_period() >= "202308" && (a.loop.obr_vis != 0 || (a.loop.detail == 3 && a.loop.usl_ok == 3)))
    return a.rec.date("DATE_POST"_f);
  // A hospital dialysis service is aged at the start of the bed it was
  // done on.
  if (a.report_period() >= "202308" && a.loop.detail == 3)
    if (const BedRow* bed = dialysis_service_bed(a); bed && !bed->date_beg.empty()) return bed->date_beg;
  return a.rec.date("DATE_BEG"_f);
}

// The young-adult oncology exemption: an age of 18 to 20 counts as 17.
bool counts_as_child(const CheckArgs& a) {
  if (a.ctx.run.LMTR) return false;
  const app::CheckRules& rules = a.ref.rules;
  app::CheckRuleQuery q;
  q.report_period = a.report_period();
  q.treatment_period = a.ctx.record.CYM2.get();
  q.korr = a.ctx.run.LFILE_KORR;
  const int profile = a.loop.doc.n("PRMP2");
  if (rules.holds("ONCO_MO", a.ctx.run.mo, q) && has_tag(a.ctx.record.CPARAM_EXMKB, "{AGE_ONCO=18-20}") &&
      (rules.holds("ONCO_PROF", profile, q) || rules.holds("ONCO_PRVS", a.loop.doc.n("PRVS4"), q)))
    return true;
  q.value = profile;
  return rules.holds("ONCO_P18", a.ctx.run.mo, q);
}

bool adult_specialty_allowed(const CheckArgs& a) {
  app::CheckRuleQuery q;
  q.usl_ok = a.loop.usl_ok;
  q.for_pom = a.rec.n("FOR_POM"_f);
  q.report_period = a.report_period();
  q.treatment_period = a.loop.period;
  return a.ref.rules.holds("ADULT_SPC", a.loop.cod_spec, q) || a.loop.doc.raw("PURPOSE") == "28";
}

bool day_rule_exempt(const CheckArgs& a) {
  if (a.ctx.run.LMTR || a.ctx.run.NVID != 4 || a.loop.period_kind != 0 || a.loop.period >= a.report_period())
    return false;
  app::CheckRuleQuery q;
  q.mo = a.ctx.run.mo;
  q.report_period = a.report_period();
  return a.ref.rules.holds("DAY_EXEMPT", a.loop.cod_spec, q);
}

// The first applicable rule of the age table.
void age_rules(CheckArgs& a, int age, std::int64_t days) {
  const std::string& tags = a.ctx.record.CPARAM_EX;
  if (has_tag(tags, "{AGE=")) {
    if (!in_ranges(tag_text(tags, "{AGE"), age)) report(a, Finding::error(age_code(a, kRangeCodes)));
    return;
  }
  if (has_tag(tags, "{AGE")) {
    if (a.ctx.run.LMTR && a.ctx.record.CYM2 >= "202307" && has_tag(tags, "{AGE2=") &&
        !in_ranges(tag_text(tags, "{AGE2"), age))
      report(a, Finding::error(1977, "(PARAM_EX=" + tags + ")"));
    return;
  }
  if (has_tag(tags, "{DAY=")) {
    if (!in_ranges(tag_text(tags, "{DAY"), static_cast<double>(days)) && !day_rule_exempt(a))
      report(a, Finding::error(age_code(a, kDayCodes)));
    return;
  }
  const int typed = a.loop.doc.n("TYPED");
  if (typed == 1) {
    if (age >= 18) report(a, Finding::error(age_code(a, kChildSpecialtyCodes)));
    return;
  }
  if (a.ctx.record.CYM2 >= "202308" && typed == 0 && age < 18 && !adult_specialty_allowed(a))
    report(a, Finding::error(age_code(a, kAdultSpecialtyCodes),
                             a.loop.usl_ok == 1 ? "(For_Pom=" + a.rec.shown("FOR_POM"_f) + ")" : std::string()));
}

void child_sign(CheckArgs& a, int real_age, int counted_age) {
  if (a.ctx.record.CYM2 < "202408") return;
  const int det = a.rec.n("DET"_f);
  if (real_age >= 21 && det == 1)
    report(a, Finding::error(2165, "(Det=1)"));
  else if (real_age < 18 && det == 0)
    report(a, Finding::error(2166, "(Det=0)"));
  else if (real_age >= 18 && real_age <= 20 && counted_age < 18 && det == 0)
    report(a, Finding::error(2167, "(Det=0)"));
  else if (real_age >= 18 && real_age <= 20 && counted_age >= 18 && det == 1)
    report(a, Finding::error(2168, "(Det=1)"));
}

}  // namespace

Status check_ages(CheckArgs& a) {
  if (a.loop.specialty_missing || a.loop.disp_typ != 0) return ok_status();
  const xbase::Date birth = a.rec.date("DATE"_f);
  const xbase::Date when = reference_date(a);
  if (birth.empty() || when.empty()) return ok_status();
  const int real_age = app::FCALAGE(birth, when);
  const int age = real_age >= 18 && real_age <= 20 && counts_as_child(a) ? 17 : real_age;
  const std::int64_t days = xbase::date_diff(when, birth);
  age_rules(a, age, days);
  const std::string& tags = a.ctx.record.CPARAM_EX;
  if (has_tag(tags, "{-DAY=") && in_ranges(tag_text(tags, "{-DAY"), static_cast<double>(days)))
    report(a, Finding::error(age_code(a, kDayCodes)));
  child_sign(a, real_age, age);
  return ok_status();
}

Status check_age_profile(CheckArgs& a) {
  if (a.loop.specialty_missing || !a.ctx.record.LKDC) return ok_status();
  const int profile = a.ctx.file.lpu_age;
  if (profile != 2 && profile != a.loop.doc.n("TYPED"))
    report(a, Finding::error(profile == 0 ? 488 : 489,
                             std::string(": следовательно для оплаты мед.услуги можно применять только "_cp) +
                                 std::string(profile == 0 ? "взрослый"_cp : "детский"_cp) + std::string(" тариф"_cp)));
  return ok_status();
}

// Before 2023-08 a dialysis service was paid at the tariff of its bed's age
// group, so the service's specialty must be of the same group as the bed's.
// A bed whose specialty is unknown has no group to compare (its own record
// gets the missing specialty).
Status check_dialysis_bed_age(CheckArgs& a) {
  if (a.loop.specialty_missing || a.report_period() >= "202308") return ok_status();
  const BedRow* bed = dialysis_service_bed(a);
  if (!bed || bed->typed < 0) return ok_status();
  const int typed = a.loop.doc.n("TYPED");
  if (bed->typed == typed) return ok_status();
  auto group = [](int t) { return std::string(t == 0 ? "взр"_cp : "дет"_cp); };
  report(a, Finding::error(1185, std::string("(на записи по услуге диализа - '"_cp) + group(typed) +
                                     std::string("', на койке, на которой она выполнялась - '"_cp) + group(bed->typed) + "')"));
  return ok_status();
}

}  // namespace lorgis::import
