// PCHNAZ: the referral items of NAZ, "N=1~R=3~V=2~..." joined by "_".
#include "import/checks/dispensary/dispensary_referrals.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/packed_text.h"
#include "app/reference_lookups.h"
#include "import/kit/case_records.h"
#include "import/checks/dispensary/dispensary_attributes.h"
#include "import/kit/fragment_reader.h"
#include "import/checks/care/result_checks.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "app/lookup_fields.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;

// What every part test of one item reads.
struct Item {
  int kind = 0;       // R, 1 to 6
  S parts;            // the text after the second "~"
  S tail;             // I: the item's place, text and the whole field
  bool cancer = false;  // DS_ONK 1
};

// Besides the form, the length limit protects the conversions that follow: at most 9 digits fit a
// 32-bit integer, so std::stoi and std::stol cannot overflow. Signs, spaces and empty text fail.
bool digits(std::string_view v, std::size_t most) {
  if (v.empty() || v.size() > most) return false;
  for (char c : v)
    if (c < '0' || c > '9') return false;
  return true;
}

bool has_part(const Item& it, std::string_view name) { return it.parts.find(name) != S::npos; }

void item_error(CheckArgs& a, const Item& it, const S& text) { report(a, Finding::error(1210, text + it.tail)); }

// A code of a classifier open for the run, sought by its first index.
Result<bool> in_classifier(CheckArgs& a, std::string_view alias, const S& key) {
  return a.ref.classifier_has(alias, key);
}

// Keeps empty pieces and returns one more than there are separators: "a~~b" gives "a", "", "b",
// and empty text gives a single empty piece.
std::vector<S> split(const S& text, char sep) {
  std::vector<S> out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(sep, from)) != S::npos; from = at + 1) out.push_back(text.substr(from, at - from));
  out.push_back(text.substr(from));
  return out;
}

// The kind and suspicion rules NAPRD and NAPRMO share; true when one fired.
bool misplaced_direction(CheckArgs& a, const Item& it, const S& prefix) {
  // The comma expressions report first and then yield true, so a caller stops after one finding.
  // The kind is tested before the suspicion of cancer, and prefix names the field at fault.
  if (it.kind != 2 && it.kind != 3)
    return item_error(a, it, prefix + S("заполнятся, если в поле NAZ_R проставлены коды 2 или 3; "_cp)), true;
  if (!it.cancer)
    return item_error(a, it, prefix + S("заполнятся только при направлении на обследование в случае подозрения на ЗНО (DS_ONK=1); Ds_Onk="_cp) +
                                 std::to_string(a.rec.n("DS_ONK"_f)) + "; "),
           true;
  return false;
}

// The value ends at the next "~" or "_" or at the end of the text. With no separator left the
// count becomes huge and substr cuts it to what remains. A missing part and an empty value both
// return empty text.
S part_value(const Item& it, std::string_view name) {
  const std::size_t at = it.parts.find(S(name) + "=");
  if (at == S::npos) return {};
  const std::size_t from = at + name.size() + 1;
  return it.parts.substr(from, it.parts.find_first_of("~_", from) - from);
}

// A code of up to three digits valid on the case end in a dated classifier.
using DatedSeek = Result<bool> (*)(storage::WorkArea&, int, xbase::Date);
// A malformed code simply counts as not valid, without opening the classifier, and the caller
// words the finding. An error result is kept for failures of the classifier itself. The code must
// be all digits before std::stoi, which would throw on other text.
Result<bool> valid_on_end(CheckArgs& a, std::string_view alias, DatedSeek seek, const S& v) {
  if (!digits(v, 3)) return false;
  auto ws = a.ref.classifier(alias);
  if (!ws) return ws.take_error();
  return seek(*(*ws)->find(alias), std::stoi(v), a.ctx.record.DDATE_END);
}

Status check_iddokt(CheckArgs& a, const Item& it, const S& v) {
  // From report period 202204 the specialty is accepted with every kind, in step with
  // check_required, which then demands it for all of them.
  if (a.report_period() < "202204" && it.kind != 1 && it.kind != 2)
    return item_error(a, it, S("поле NAZ_IDDOKT (Специальность мед.работника, выдавш.напр.) в файле формата XML заполнятся, если в поле NAZ_R проставлены коды 1 или 2; "_cp)),
           ok_status();
  auto valid = valid_on_end(a, "V021", app::FSEEKV021, v);
  if (!valid) return valid.take_error();
  if (!*valid)
    item_error(a, it, S("код специальности врача '"_cp) + v + S("', указанный в поле NAZ_IDDOKT в файле формата XML, не найден или является недействующим на дату оказания МП в справочнике V021; "_cp));
  return ok_status();
}

Status check_method(CheckArgs& a, const Item& it, const S& v) {
  if (it.kind != 3)
    return item_error(a, it, S("поле NAZ_V (Метод диагностического исследования) в файле формата XML заполнятся, если в поле NAZ_R проставлен код 3; "_cp)),
           ok_status();
  // The code is padded on the left to two characters to match the width of the index key, so "5"
  // is sought as a two-character key. Anything but one or two digits is reported without a search.
  auto k = digits(v, 2) ? in_classifier(a, "V029", xbase::padl(v, 2)) : Result<bool>(false);
  if (!k) return k.take_error();
  if (!*k)
    item_error(a, it, S("код метода диагностического исследования '"_cp) + v + S("', указанный в поле NAZ_V в файле формата XML, не соответствует классификатору V029; "_cp));
  return ok_status();
}

Status check_care_profile(CheckArgs& a, const Item& it, const S& v) {
  if (it.kind != 4 && it.kind != 5)
    return item_error(a, it, S("поле NAZ_PMP (профиль МП) в файле формата XML заполнятся, если в поле NAZ_R проставлены коды 4 или 5; "_cp)),
           ok_status();
  // Validity is judged on the end of the case, so a profile that has expired by then is reported
  // in the same words as an unknown one.
  auto valid = valid_on_end(a, "V002", app::FSEEKV002, v);
  if (!valid) return valid.take_error();
  if (!*valid)
    item_error(a, it, S("код профиля МП '"_cp) + v + S("', указанный в поле NAZ_PMP в файле формата XML, не найден или является недействующим на дату оказания МП в справочнике V002; "_cp));
  return ok_status();
}

Status check_bed_profile(CheckArgs& a, const Item& it, const S& v) {
  if (it.kind != 6)
    return item_error(a, it, S("поле NAZ_PK (профиль койки) в файле формата XML заполнятся, если в поле NAZ_R проставлен код 6; "_cp)),
           ok_status();
  bool found = false;
  // The length limit keeps padl from being given a code wider than the three-character key.
  if (!v.empty() && v.size() <= 3) {
    auto ws = a.ref.classifier("V020");
    if (!ws) return ws.take_error();
    storage::WorkArea& t = *(*ws)->find("V020");
    LORGIS_TRY(t.seek_key(xbase::padl(v, 3)));
    found = t.found();
    if (found) {
      const int profile = app::field_num(t, "IDK_PR");
      // A code that exists but whose IDK_PR lies outside 30 to 33 gets 1510. It still counts as
      // found, so the finding below is not added.
      if (profile < 30 || profile > 33)
        report(a, Finding::error(1510, S("(NAZ_PK="_cp) + v + " '" + app::field_text(t, "K_PRNAME") + "'); " + it.tail));
    }
  }
  if (!found)
    item_error(a, it, S("код профиля койки '"_cp) + v + S("', указанный в поле NAZ_PK в файле формата XML, не найден в справочнике V020; "_cp));
  return ok_status();
}

Status check_service(CheckArgs& a, const Item& it, const S& v) {
  const S field = S("поле NAZ_USL (Медицинская услуга (код), указанная в направлении) в файле формата XML заполнятся"_cp);
  if (it.kind != 3) return item_error(a, it, field + S(", если в поле NAZ_R проставлен код 3; "_cp)), ok_status();
  if (!it.cancer)
    return item_error(a, it, field + S(" только при направлении на обследование в случае подозрения на ЗНО (DS_ONK=1); Ds_Onk="_cp) +
                                 std::to_string(a.rec.n("DS_ONK"_f)) + "; "),
           ok_status();
  // An empty code or one longer than 16 characters is reported as unknown without searching V001.
  bool valid = !v.empty() && v.size() <= 16;
  if (valid) {
    auto ws = a.ref.classifier("V001");
    if (!ws) return ws.take_error();
    auto f = app::FSEEKV001(*(*ws)->find("V001"), v);
    if (!f) return f.take_error();
    valid = *f;
  }
  if (!valid)
    item_error(a, it, S("код медицинской услуги '"_cp) + v + S("', указанный в поле NAZ_USL в файле формата XML, не найден в справочнике V001; "_cp));
  return ok_status();
}

// The tests build on each other and stop at the first failure: kind and suspicion, then the
// presence of NAPRMO, then a readable date. Only then is the date held against the end of the
// case, and a referral on that very day passes.
void check_direction_date(CheckArgs& a, const Item& it, const S& v) {
  const S d = S("поле NAPR_DATE (Дата направлении) в файле формата XML "_cp);
  if (misplaced_direction(a, it, d)) return;
  if (!has_part(it, "NAPRMO="))
    return item_error(a, it, d + S("заполнятся при указании кода МО, куда оформлено направление, (поле NARR_MO); "_cp));
  const xbase::Date day = DEFDATEXML(v);
  if (day.empty()) return item_error(a, it, d + S("д.б. заполнено в формате ГГГГ-ММ-ДД"_cp));
  if (day > a.ctx.record.DDATE_END) report(a, Finding::error(1511, S("(NAPR_DATE="_cp) + v + "), " + it.tail));
}

Status check_direction_mo(CheckArgs& a, const Item& it, const S& v) {
  const S m = S("поле NAPR_MO (Код МО, куда оформлено направление) в файле формата XML "_cp);
  // The register of organisations changes with the report period, and the same choice serves the
  // lookup, the validity test and the wording of the findings.
  const S reg = a.report_period() >= "202211" ? "F032" : "F003";
  if (misplaced_direction(a, it, m)) return ok_status();
  // A kind 2 referral must not point to the organisation that sent the record. Its own code is the
  // home region followed by COD_LPU in four digits, so 37 adds "0037".
  if (it.kind == 2 && v == a.ctx.run.home_region + xbase::strzero(a.rec.n("COD_LPU"_f), 4))
    return report(a, Finding::error(1512, S("(NAZ_R="_cp) + std::to_string(it.kind) + ", NAPR_MO=" + v + "), " + it.tail)),
           ok_status();
  // A code that is not exactly six characters long counts as unknown and is not searched for.
  auto known = v.size() == 6 ? in_classifier(a, reg, v) : Result<bool>(false);
  if (!known) return known.take_error();
  if (!*known)
    return item_error(a, it, S("код МО, куда оформлено направление, указанный в поле NAPR_MO в файле формата XML не найдено в справочнике "_cp) + reg + ".DBF; "),
           ok_status();
  // The organisation must be valid on the day of the referral, which stands in another part of the
  // same item. Without a readable date this test is skipped; check_direction_date reports a date
  // it cannot read.
  const xbase::Date day = DEFDATEXML(part_value(it, "NAPRD"));
  if (day.empty()) return ok_status();
  auto valid = a.ref.mo_register_valid(reg, v, day);
  if (!valid) return valid.take_error();
  if (!*valid)
    item_error(a, it, S("в "_cp) + m + S("указан код недействующей на дату направления МО в соответствии со справочником "_cp) + reg + "; ");
  return ok_status();
}

// Splits at the first "=", so a value may itself contain one, and hands the value to the check for
// that name. Parts are checked in the order they stand.
Status check_part(CheckArgs& a, const Item& it, std::string_view part) {
  const std::size_t eq = part.find('=');
  const S name(part.substr(0, eq));
  const S v = eq == std::string_view::npos ? S() : S(part.substr(eq + 1));
  if (eq != std::string_view::npos) {
    if (name == "IDDOKT") return check_iddokt(a, it, v);
    if (name == "V") return check_method(a, it, v);
    if (name == "PMP") return check_care_profile(a, it, v);
    if (name == "PK") return check_bed_profile(a, it, v);
    if (name == "USL") return check_service(a, it, v);
    if (name == "NAPRD") return check_direction_date(a, it, v), ok_status();
    if (name == "NAPRMO") return check_direction_mo(a, it, v);
  }
  // Reached by a part with an unknown name or without "=". It is an error only from report period
  // 202204; before that it is passed over.
  if (a.report_period() >= "202204") item_error(a, it, "");
  return ok_status();
}

// The parts of an item the kind requires.
void check_required(CheckArgs& a, const Item& it) {
  const int r = it.kind;
  const S f = S("при указании в поле NAZ_R в файле формата XML "_cp);
  // The first three tests return after their finding and hide the rest. From 202204 a missing
  // IDDOKT therefore stands alone, and the later IDDOKT test for kinds 1 and 2 can fire only for
  // earlier periods.
  if (a.report_period() >= "202204" && !has_part(it, "IDDOKT="))
    return item_error(a, it, S("в поле NAZ_IDDOKT необходимо указать код специальности мед.работника, выдавшего направление, в соответствии с V021; "_cp));
  if ((r == 4 || r == 5) && !has_part(it, "PMP="))
    return item_error(a, it, f + S("кодов вида назначения 4 или 5 в поле NAZ_PMP необходимо указать код профиля МП в соответствии с V002; "_cp));
  if (r == 6 && !has_part(it, "PK="))
    return item_error(a, it, f + S("кода вида назначения 6 в поле NAZ_PK необходимо указать код профиля койки в соответствии с V020; "_cp));
  if ((r == 1 || r == 2) && !has_part(it, "IDDOKT="))
    item_error(a, it, f + S("кодов вида назначения 1 или 2 в поле NAZ_IDDKT необходимо указать код специальности мед.работника, выдавшего направление, в соответствии с V021; "_cp));
  // From here findings add up: a kind 3 item under suspicion of cancer that lacks V, USL, NAPRD
  // and NAPRMO gets four of them.
  if (r == 3 && !has_part(it, "V="))
    item_error(a, it, f + S("кода вида назначения 3 в поле NAZ_V необходимо указать код метода диагностического исследования; "_cp));
  if (r == 3 && it.cancer && !has_part(it, "USL="))
    item_error(a, it, f + S("кода вида назначения 3 и при подозрении на ЗНО (DS_ONK=1) в поле NAZ_USL необходимо указать код медицинской услуги; "_cp));
  if ((r == 2 || r == 3) && it.cancer) {
    const S g = f + S("кодов вида назначения 2 или 3 и в случае подозрения на ЗНО (DS_ONK=1) в поле "_cp);
    if (!has_part(it, "NAPRD="))
      item_error(a, it, g + S("NAPR_DATE необходимо указать дату направления; "_cp));
    if (!has_part(it, "NAPRMO="))
      item_error(a, it, g + S("NAPR_MO необходимо указать код МО, куда оформлено направление; "_cp));
  }
}

// The parts of P: split at "~"; before report period 202203 the parts were
// taken between "_", as many as "~" separates.
std::vector<S> parts_of(const CheckArgs& a, const S& p) {
  std::vector<S> by_tilde = split(p, '~');
  if (a.report_period() >= "202203") return by_tilde;
  std::vector<S> by_bar = split(p, '_');
  // Surplus pieces are dropped and missing ones filled with empty text. The empty ones do no harm,
  // because check_part reports a part without "=" only from 202204, later than the periods that
  // get here.
  by_bar.resize(by_tilde.size());
  return by_bar;
}

// Checks the frame of an item first, then its number and kind, and only then its parts, because
// the part checks depend on a valid kind. A fault in the frame ends this item with one finding;
// the status stays good, so PCHNAZ goes on to the next item.
Status check_item(CheckArgs& a, const S& item, int n, const S& whole) {
  Item it;
  it.cancer = a.rec.n("DS_ONK"_f) == 1;
  it.tail = S("назначение № "_cp) + std::to_string(n) + " '" + item + "' " + whole;
  const std::size_t r_at = item.find("~R=");
  if (item.rfind("N=", 0) != 0 || r_at == S::npos)
    return item_error(a, it, S("не соответствует шаблону \"N=*~R=*\" ("_cp) + it.tail + ")"), ok_status();
  // The failures of the number and kind lead the detail, I follows them.
  it.tail = "; " + it.tail;
  // In "N=1~R=3~V=2" the first "~" is at 3, so the number is the one character at 2. R's value
  // starts at 6 and ends before the "~" at 7, which gives "3", and the parts are what follows that
  // "~", "V=2".
  const S number = item.substr(2, item.find('~') - 2);
  // The length test must come before std::stol. The number has to equal the item's place counted
  // from 1, so gaps, repeats and a wrong order are all reported.
  if (!digits(number, 9) || std::stol(number) != n)
    return item_error(a, it, S("в поле NAZ_N в файле формата XML неверно указан номер по порядку '"_cp) + number + "'"), ok_status();
  const std::size_t r_end = item.find('~', r_at + 3);
  const S kind = item.substr(r_at + 3, r_end == S::npos ? S::npos : r_end - r_at - 3);
  if (kind.size() != 1 || kind[0] < '1' || kind[0] > '6')
    return item_error(a, it, S("в поле NAZ_R в файле формата XML неверно указан вид назначения '"_cp) + kind + S("' (д.б. значение от 1 до 6)"_cp)),
           ok_status();
  // From here the finding text comes first again, so the tail drops the leading "; " used for the
  // number and kind.
  it.tail = S("назначение № "_cp) + std::to_string(n) + " '" + item + "' " + whole;
  it.kind = kind[0] - '0';
  // Only items with a correct number and kind are recorded, and before their parts are checked, so
  // an item with faulty parts is still in the list.
  a.ctx.record.ANAZ_N_R.push_back({n, it.kind});
  const std::size_t second = item.find('~', item.find('~') + 1);
  it.parts = second == S::npos ? S() : item.substr(second + 1);
  check_required(a, it);
  // The required parts were tested above even for an empty list. Splitting empty text would give
  // one empty part, which check_part reports from 202204.
  if (it.parts.empty()) return ok_status();
  for (const S& part : parts_of(a, it.parts)) LORGIS_TRY(check_part(a, it, part));
  return ok_status();
}

int rslt(const CheckArgs& a) { return a.rec.n("RSLT"_f); }
char group(const CheckArgs& a) {
  // The first character of GZ, or a space when it is empty. A space sorts below '2', so a record
  // without a group never counts as needing a referral.
  const S gz = a.rec.raw("GZ"_f);
  return gz.empty() ? ' ' : gz[0];
}

// Where NAZ may stand: 1896 from treatment month 202207, 1209 before.
bool placed_well(CheckArgs& a, const S& whole) {
  const bool late = a.loop.period >= "202207";
  const bool polyclinic = polyclinic_dispensary(a);
  const int detail = a.rec.n("DETAIL"_f);
  if (late) {
    // From 202207 the place depends on the examination, not on the health group: DETAIL 1 or 4
    // without a refusal.
    if (polyclinic && (detail == 1 || detail == 4) && a.rec.n("P_OTK"_f) == 0) return true;
    return report(a, Finding::error(1896, whole)), false;
  }
  if (polyclinic && group(a) > '2' && rslt(a) != 57 && rslt(a) != 58) return true;
  S detail_text = whole;
  // The addition to the text gives the likely cause, the group before the result; a record that
  // fails for another reason gets the field alone.
  if (group(a) == '1' || group(a) == '2')
    detail_text += S(" (гр.зд. "_cp) + a.rec.raw("GZ"_f) + ")";
  else if (rslt(a) == 57 || rslt(a) == 58)
    detail_text += S(" (направлен на II этап)"_cp);
  return report(a, Finding::error(1209, detail_text)), false;
}

// An empty NAZ where a referral was due.
Status check_missing(CheckArgs& a) {
  if (!polyclinic_dispensary(a)) return ok_status();
  const int r = rslt(a);
  // A referral is due from group 3 upwards, unless the result is 57 or 58.
  const bool due = group(a) > '2' && r != 57 && r != 58;
  if (a.loop.period < "202207") {
    if (due) report(a, Finding::error(1708, a.loop.disp_role == 2 ? " (" + FDEFRSLT(a) + " (V009))" : S()));
    return ok_status();
  }
  const int detail = a.rec.n("DETAIL"_f);
  // Suspicion of cancer on DETAIL 1 or 4 requires a referral whatever the group, and its finding
  // replaces the search through the case.
  if ((detail == 1 || detail == 4) && a.rec.n("DS_ONK"_f) == 1)
    return report(a, Finding::error(1897, "(DS_ONK=1)")), ok_status();
  const bool late = a.loop.period >= "202406";
  // From period 202406 result 79 also lifts the requirement.
  if (!due || (late && r == 79)) return ok_status();
  auto seek = FSEEKNAZ(a);
  if (!seek) return seek.take_error();
  // Only 1 is a fault: the other records of the case were looked at and none has a referral. With
  // 0 there was no record to judge by, and with 2 the referral stands in another record.
  if (*seek == 1) report(a, Finding::error(late ? 2131 : 1898, "(" + FDEFRSLT(a) + " (V009))"));
  return ok_status();
}

}  // namespace

// Answers for the other records of the same case: 0 when none counts, 1 when those that count all
// have an empty NAZ, 2 as soon as one is filled, which ends the loop.
Result<int> FSEEKNAZ(CheckArgs& a) {
  auto records = case_records(a, a.rec.stored("GUID2"_f));
  if (!records) return records.take_error();
  storage::WorkArea& src = a.rec.area();
  // a.rec reads through the area that the loop moves, so within the loop its fields are those of
  // the other record. The position is kept here and restored before the answer is returned, since
  // later checks must see the current record again.
  const std::uint32_t here = src.recno();
  int found = 0;
  for (auto it = records->begin(); it != records->end() && found < 2; ++it) {
    if (*it == here) continue;
    LORGIS_TRY(src.go_to(*it));
    const RowRef doc = a.ref.DOC.find(xbase::padl(std::to_string(a.rec.n("COD_SPEC"_f)), 4));
    // Records whose specialty is tagged DETAIL=2 and those with P_OTK set are not expected to hold
    // a referral, so they leave the answer as it was.
    if (has_tag(doc.raw("PARAM_EX"), "{DETAIL=2}") || a.rec.n("P_OTK"_f) != 0) continue;
    found = xbase::alltrim(a.rec.text("NAZ"_f)).empty() ? 1 : 2;
  }
  LORGIS_TRY(src.go_to(here));
  return found;
}

Status PCHNAZ(CheckArgs& a) {
  if (!a.rec.has("NAZ"_f)) return ok_status();
  const S naz = a.rec.text("NAZ"_f);
  // A blank field is judged by check_missing alone. A filled one must first be allowed in this
  // record; if it is not, its items are not examined, which avoids follow-on findings.
  if (xbase::alltrim(naz).empty()) return check_missing(a);
  const S whole = "(Naz='" + naz + "')";
  if (!placed_well(a, whole)) return ok_status();
  const std::vector<S> items = app::FSTR2MAS2(naz, 1);
  // Places are passed counting from 1, as check_item compares them with N. Findings do not stop
  // the loop; only a failed status does.
  for (std::size_t i = 0; i < items.size(); ++i) LORGIS_TRY(check_item(a, items[i], static_cast<int>(i) + 1, whole));
  return ok_status();
}

}  // namespace lorgis::import
