// The regional service list of a record.
#include "import/checks/care/service_list_checks.h"

#include <algorithm>
#include <cstdint>

#include "app/reference_lookups.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using app::ServItem;
using Branch = LoopState::ServiceBranch;

using lorgis::text::str;

// Codes are padded to this width before the search, because the index key holds them padded.
constexpr std::size_t kCodeWidth = 16;  // USLUGI->MEDUS_ID

// The texts of the item messages of error 230.
const std::string_view kSection = "указан код раздела"_cp;
const std::string_view kNotValid =
    "код мед.услуги не найден в справочнике USLUGI.DBF или является недействующим на дату оказания МП"_cp;

// L: the list as the details name it.
std::string list_text(const CheckArgs& a) { return "MedUs_Id='" + a.ctx.record.CMEDUS_IDSRC.get() + "'"; }

// The item as the details name it in a list of several: "'A~2', ".
std::string item_part(const ServItem& it, std::size_t count) {
  // A single item is already plain from the list text, so it is not named again; in a longer list
  // a quantity of "1" is left out.
  if (count <= 1) return {};
  return "'" + it.code + (it.quantity != "1" ? "~" + it.quantity : std::string()) + "', ";
}

// The codes of a comma list value of a tag ("{MEDUS=A,B}").
std::vector<std::string> tag_list(std::string_view tags, std::string_view opening, bool* present = nullptr) {
  app::ParamValue v = app::FVALPARAM(tags, opening);
  // Set before the kind is tested, so a caller can tell a missing tag from one that is there but
  // has no text value; both return an empty list.
  if (present) *present = v.found();
  std::vector<std::string> out;
  if (v.kind != app::ParamValue::Kind::kText) return out;
  for (const std::string& c : app::split_exact(v.text, ",")) out.emplace_back(xbase::alltrim(c));
  return out;
}

bool listed(const std::vector<std::string>& list, std::string_view code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

// The source list is also the target of the correction, so CMEDUS_IDSRC may change during this
// call. A detail text built before it shows the list as it was, one built after it shows the
// normal form.
Result<std::vector<ServItem>> parse_list(CheckArgs& a) {
  app::RecordCorrection c = record_correction(a);
  // The list is read here; the reader may then write its normal form back.
  const std::string& list = a.ctx.record.CMEDUS_IDSRC.get();
  c.CMEDUS_IDSRC = &a.ctx.record.CMEDUS_IDSRC.mutable_ref();
  return app::FSTR2MAS3(c, list);
}

// The tags of a valid service, or none after the item's error (section
// code, not valid) written by `say`.
template <class Say>
std::optional<std::string> item_tags(CheckArgs& a, const ServItem& it, Say say) {
  // Tested before the lookup so that a section code gets its own message and not the general one
  // for a service that is not valid.
  if (section_code(it.code)) {
    say(kSection);
    return std::nullopt;
  }
  auto tags = FSEEKUSLUGI(a.ref, it.code, a.ctx.record.DDATE_END);
  // Not found and found without tags differ: the first is reported and returns no value, the
  // second returns an empty string and the item goes on.
  if (!tags) say(kNotValid);
  return tags;
}

// --- Dental units ----------------------------------------------------------

// A unit value in ten-thousandths, read exactly from its text.
std::int64_t units_of(std::string_view text) {
  // "1.25" gives 12500, "2" gives 20000 and ".5" gives 5000. Reading stops at the first character
  // that is neither a digit nor the first point, so a text with no leading digits gives 0.
  // Integers keep the sum free of binary rounding.
  text = xbase::alltrim(text);
  std::int64_t whole = 0, frac = 0;
  int frac_digits = 0;
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (!point) {
        // The whole part stops growing at ten digits, which keeps the product with 10000 well
        // inside 64 bits.
        if (whole < 1'000'000'000) whole = whole * 10 + (c - '0');
      } else if (frac_digits < 4) {
        frac = frac * 10 + (c - '0');
        ++frac_digits;
      }
    } else {
      break;
    }
  }
  while (frac_digits++ < 4) frac *= 10;
  return whole * 10000 + frac;
}

// STR(sum, 5, 2) of a sum in ten-thousandths, rounded half up.
std::string units_text(std::int64_t units) {
  // Half up at the second decimal: 12349 becomes 123 and reads 1.23, 12350 becomes 124 and reads
  // 1.24.
  const std::int64_t hundredths = (units + 50) / 100;
  std::string t = std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") + std::to_string(hundredths % 100);
  // Five characters hold at most 99.99; a longer sum turns into asterisks, as STR does. Shorter
  // ones are padded on the left, because the caller compares the text with the output of
  // xbase::str.
  return t.size() > 5 ? std::string(5, '*') : xbase::padl(t, 5);
}

// The patient is an adult on the visit day (18 years = 216 months).
bool adult(const CheckArgs& a) {
  // From report period "202308" the end date of the record decides, before that the visit date.
  const xbase::Date visit = a.report_period() >= "202308" ? a.rec.date("DATE_END"_f) : a.rec.date("VISIT_DATE"_f);
  const xbase::Date birth = a.rec.date("DATE"_f);
  // The 18th birthday itself counts as adult. If either date is missing the patient is treated as
  // a child.
  return !birth.empty() && !visit.empty() && visit >= xbase::add_months(birth, 216);
}

// --- Hospital records ------------------------------------------------------

// The KSG whose {MEDUS=} list names the code, by its number text.
std::string ksg_naming(CheckArgs& a, std::string_view code) {
  if (!a.ref.KSG) return {};
  auto id = a.ref.ksg_by_value(a.loop.usl_ok, 99, "{MEDUS", "}", xbase::Value(std::string(code)), "C",
                           a.ctx.record.DDATE_END);
  // An empty text just leaves the hint in message 1909 without a group number.
  if (!id || *id == 0) return {};
  auto num = a.ref.ksg_row(a.rec.raw("PURPOSE"_f), *id, a.ctx.record.DDATE_END, 3, 0, 0, false);
  return num && num->is_string() ? str(xbase::alltrim(num->str())) : std::string();
}

// The dialysis service of a record: the specialty's list, then the
// billing group's (1909); a service that passes keeps the group.
Status dialysis_service(CheckArgs& a, const std::vector<ServItem>& items, const std::string& p) {
  const std::string L = list_text(a);
  // Here p holds tags only for a single valid item with quantity "1". A list of several services,
  // or one such as "A~2", therefore fails the {DIAL test and ends in 801.
  const std::string code = items.size() == 1 ? items[0].code : std::string();
  if (!has_tag(p, "{DIAL") || !listed(tag_list(a.ctx.record.CPARAM_EX, "{MEDUS"), code)) {
    report(a, Finding::error(801, L));
    return ok_status();
  }
  // The second list is read only when the record is paid by a group and the KSG table is there;
  // otherwise the specialty's list is enough.
  if (a.ctx.record.LDIALKSG && !a.rec.empty("KSG"_f) && a.ref.KSG) {
    auto tags = a.ref.ksg_row(a.rec.raw("PURPOSE"_f), a.rec.n("KSG"_f), a.ctx.record.DDATE_END, 6, 0, 0, false);
    if (!tags) return tags.take_error();
    bool present = false;
    const auto own = tag_list(tags->is_string() ? tags->str() : std::string(), "{MEDUS", &present);
    // A group without {MEDUS=} accepts whatever the specialty allowed; a group that has the tag
    // must name the code.
    if (present && !listed(own, code)) {
      report(a, Finding::error(1909, "(" + L + str(", д.б. КСГ"_cp) + ksg_naming(a, code) + ")"));
      return ok_status();
    }
  }
  // Reached only by a service that passed both lists; after 801 or 1909 these two fields are not
  // written.
  LORGIS_TRY(a.rec.put("MYKSG"_f, xbase::Value(a.rec.num("KSG"_f))));
  return a.rec.put("MYKPG"_f, xbase::Value(a.rec.num("KPG"_f)));
}

bool some_item_tagged(const CheckArgs& a, const std::vector<ServItem>& items, std::string_view tag) {
  return std::any_of(items.begin(), items.end(), [&](const ServItem& it) {
    // An item missing from USLUGI counts as untagged here; hospital_items reports it separately.
    auto t = FSEEKUSLUGI(a.ref, it.code, a.ctx.record.DDATE_END);
    return t && has_tag(*t, tag);
  });
}

// The IVF list of a specialty with {MEDUS2=} (1659), else the one service
// allowed from April 2023 (1957).
void ivf_list(CheckArgs& a, const std::vector<ServItem>& items) {
  const std::string L = list_text(a);
  bool present = false;
  const std::vector<std::string> required = tag_list(a.ctx.record.CPARAM_EX, "{MEDUS2", &present);
  const bool from_apr23 = a.ctx.record.CYM2 >= "202304";
  if (!present) {
    // An empty list passes here; only a different service is an error.
    if (from_apr23 && !a.ctx.record.CMEDUS_IDSRC->empty() && a.ctx.record.CMEDUS_IDSRC != "A11.20.017")
      report(a, Finding::error(1957, "(" + L + ")"));
    return;
  }
  // The first item must be one of the required codes with quantity "1", and every item must carry
  // an {IVF tag. With {MEDUS2=A,B} the list "A" can pass before April 2023.
  bool ok = !items.empty() && listed(required, items[0].code) && items[0].quantity == "1";
  for (const ServItem& it : items) {
    auto t = FSEEKUSLUGI(a.ref, it.code, a.ctx.record.DDATE_END);
    ok = ok && t && has_tag(*t, "{IVF");
  }
  // From April 2023 each required code must also be in the list, so with {MEDUS2=A,B} "A" alone is
  // now 1659.
  if (ok && from_apr23)
    for (const std::string& c : required)
      ok = ok && std::any_of(items.begin(), items.end(), [&](const ServItem& it) { return it.code == c; });
  if (!ok) {
    app::ParamValue v = app::FVALPARAM(a.ctx.record.CPARAM_EX, "{MEDUS2");
    report(a, Finding::error(1659, "(" + L + str(", эл-т {MEDUS2="_cp) + v.text + "})"));
  }
}

// The first of the record-level tests of a hospital list.
Status hospital_list(CheckArgs& a, const std::vector<ServItem>& items, const std::string& p) {
  const std::string& tags = a.ctx.record.CPARAM_EX;
  const std::string L = list_text(a);
  const int over_base = a.rec.n("OVER_BASE"_f);
  // The branches exclude each other and the order sets the priority: one record gets at most one
  // of these errors. A voice specialty whose service has the tag falls through to the branches
  // below.
  if (has_tag(tags, "{VOICE=1}") && !has_tag(p, "{VOICE=1}")) {
    report(a, Finding::error(680, L));
  } else if (a.loop.detail == 3) {
    // The dialysis branch writes fields and can fail, so its status is passed on rather than
    // dropped.
    return dialysis_service(a, items, p);
  } else if (has_tag(tags, "{REABIL=1}")) {
    if (!some_item_tagged(a, items, "{REABIL=1}")) report(a, Finding::error(802, L));
  } else if (over_base == 3) {
    if (!some_item_tagged(a, items, "{KAG=1}")) report(a, Finding::error(1616, L));
  } else if (a.rec.n("MODEL_ID"_f) >= 9 && has_tag(tags, "{EKO=1}") && has_tag(tags, "{IVF=")) {
    ivf_list(a, items);
  } else if (over_base == 9 && a.ctx.record.CMEDUS_IDSRC != "A11.20.030.001") {
    report(a, Finding::error(1877, "(" + L + ")"));
  }
  return ok_status();
}

// The service's tag against the specialty: the first error that applies.
int hospital_item_code(const CheckArgs& a, const ServItem& it, const std::string& t, std::size_t count) {
  const std::string& specialty_tags = a.ctx.record.CPARAM_EX;
  // The order matters when several tags clash: a service with {EKO=1} and {IVF= under a specialty
  // with neither gives 609, not 1661.
  if (has_tag(t, "{EKO=1}") && !has_tag(specialty_tags, "{EKO=1}")) return 609;
  if (has_tag(t, "{IVF=") && !has_tag(specialty_tags, "{IVF=")) return 1661;
  if (has_tag(t, "{VOICE=1}") && !has_tag(specialty_tags, "{VOICE=1}")) return 681;
  if (has_tag(t, "{DIAL") && a.loop.detail == 0) return 803;
  if (has_tag(t, "{REABIL=1}") && !has_tag(specialty_tags, "{REABIL=1}")) return 804;
  // Such a service must stand alone in the list and be given once, so "A~2" fails as much as a
  // second code does.
  if (has_tag(t, "{PORT=1}") && (count > 1 || it.quantity != "1")) return 1403;
  if (has_tag(t, "{REAN2=1}") && a.loop.place != 14) return 1550;
  return 0;
}

void hospital_items(CheckArgs& a, const std::vector<ServItem>& items) {
  const std::string L = list_text(a);
  // Looks for the text in the whole list and reports once, however many items contain it.
  if (has_tag(a.ctx.record.CPARAM_EX, "{A16=0}") && a.ctx.record.CMEDUS_IDSRC->find("A16") != std::string::npos)
    report(a, Finding::error(623, L));
  for (const ServItem& it : items) {
    const std::string d = "(" + item_part(it, items.size()) + L + ")";
    auto t = item_tags(a, it, [&](std::string_view text) { report(a, Finding::error(230, str(text) + " " + d)); });
    if (!t) continue;
    // An item gets one error at most: a clash of tags ends it before the drug scheme and the
    // quantity are tested.
    if (int code = hospital_item_code(a, it, *t, items.size()); code != 0) {
      report(a, Finding::error(code, d));
      continue;
    }
    // The code must appear in NAT_ADD as a complete VID_VME element, so a longer code that starts
    // with the same text does not count.
    if (a.ctx.record.CYM2 >= "202404" && has_tag(*t, "{DRUG_MODE") &&
        a.rec.text("NAT_ADD"_f).find("<VID_VME>" + it.code + "</VID_VME>") == std::string::npos) {
      report(a, Finding::error(2098, d));
      continue;
    }
    (void)FCHCNT_USL(a, it.quantity, *t, d);
  }
}

// --- Evacuation and dispensary records -------------------------------------

struct AllowedList {
  int kind = 0;  // 0 none, 1 {MEDUS=}, 2 {MEDUS2=}
  std::vector<std::string> codes;
};

// When both tags are there {MEDUS2=} wins. Kind 0 outside dispensary records means there is no
// list to compare with.
AllowedList allowed_list(const CheckArgs& a) {
  AllowedList l;
  const std::string& tags = a.ctx.record.CPARAM_EX;
  if (a.loop.disp_typ <= 0 || !has_tag(tags, "{MEDUS")) return l;
  bool two = false;
  l.codes = tag_list(tags, "{MEDUS2", &two);
  l.kind = two ? 2 : 1;
  if (!two) l.codes = tag_list(tags, "{MEDUS");
  return l;
}

// A high-tech method valid on the date: from the first row of the code on
// (V019 in its order, STR(IDHM,4) first), the first row of the code valid.
bool hmp_method_valid(const ReferenceData& ref, int method, xbase::Date date) {
  const TableCopy& rows = ref.V019;
  // The number is right-aligned to four places as in the key: method 12 searches for "  12".
  const std::string code = xbase::str(method, 4, 0);
  std::size_t lo = 0, hi = rows.size();
  // Halving finds the first row whose key is not below the code, which works only while V019 stays
  // sorted by key. If the code is absent, the loop below ends at once.
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (rows.key(mid).compare(0, 4, code) < 0) lo = mid + 1; else hi = mid;
  }
  for (; lo < rows.size() && rows.key(lo).compare(0, 4, code) == 0; ++lo) {
    RowRef r = rows.row(lo);
    const xbase::Date beg = r.date("DATEBEG"), end = r.date("DATEEND");
    // Both bounds are inclusive and an empty one is open; a record without a date matches no row.
    // A method can have several rows, so one outside its dates does not end the search.
    if (!date.empty() && (beg.empty() || beg <= date) && (end.empty() || date <= end)) return true;
  }
  return false;
}

}  // namespace

// "A11.12" has one point and is a section, "A11.12.003" has two and is a service. An empty code
// also counts as a section.
bool section_code(std::string_view code) { return std::count(code.begin(), code.end(), '.') < 2; }

// Mode 1 returns the tags, or no value when the service is not found. The other modes return the
// name; for a missing service mode 2 gives the code back and the rest give an empty string.
std::optional<std::string> FSEEKUSLUGI(const ReferenceData& ref, std::string_view code, xbase::Date date, int mode) {
  RowRef r = ref.USLUGI.find(xbase::padr(code, kCodeWidth), date);
  if (mode == 1) {
    if (!r) return std::nullopt;
    return str(xbase::rtrim(r.raw("PARAM_EX")));
  }
  if (!r) return mode == 2 ? str(xbase::rtrim(code)) : std::string();
  return str(xbase::rtrim(r.raw("MEDUS_NAME")));
}

bool FCHCNT_USL(CheckArgs& a, std::string_view q, std::optional<std::string_view> tags, const std::string& detail,
                int code) {
  // The first digit must be 1 to 9, so "0", "01" and "2x" fail. The test for an empty text comes
  // first because the next ones read the first character.
  const bool well_formed = !q.empty() && q[0] >= '1' && q[0] <= '9' &&
                           std::all_of(q.begin() + 1, q.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!well_formed) {
    report(a, Finding::error(code, str("некорректно указана кратность услуги "_cp) + detail));
    return false;
  }
  // Two digits at most, which also keeps the number in range for stoi below.
  if (q.size() >= 3) {
    report(a, Finding::error(code, str("кратность услуги не должна превышать '99' "_cp) + detail));
    return false;
  }
  const int n = std::stoi(std::string(q));
  if (tags) {
    app::ParamValue max = app::FVALPARAM(*tags, "{MAX_CNT");
    // The limit itself is allowed: with {MAX_CNT=5} a quantity of 5 passes and 6 fails. This error
    // is 230 whatever code the caller passed.
    if (max.kind == app::ParamValue::Kind::kText && n > xbase::val(max.text).value) {
      report(a, Finding::error(230, str("кратность услуги не должна превышать '"_cp) + str(xbase::alltrim(max.text)) +
                                        str("' (значение параметра MAX_CNT в поле PARAM_EX справочника USLUGI.DBF) "_cp) +
                                        detail));
      return false;
    }
  }
  return true;
}

// Compares the lists as sets of codes: order, quantity and repeats make no difference, so "A~2, B"
// equals "B, A". Two empty lists are equal.
bool FDIFFMEDUS(const std::vector<ServItem>& x, const std::vector<ServItem>& y) {
  if (x.empty() != y.empty()) return true;
  auto covered = [](const std::vector<ServItem>& from, const std::vector<ServItem>& in) {
    return std::all_of(from.begin(), from.end(), [&](const ServItem& a) {
      return std::any_of(in.begin(), in.end(),
                         [&](const ServItem& b) { return xbase::padr(a.code, 16) == xbase::padr(b.code, 16); });
    });
  };
  // Both directions are needed: "A" is covered by "A, B", but not the other way round.
  return !covered(x, y) || !covered(y, x);
}

std::string UNMEDUS_ID(const RecordView& rec) { return rec.text("MEDUS_ID"_f); }

// Has to run before PMEDUS_ID1, PMEDUS_ID5 and PMEDUS_ID6, which read CMEDUS_IDSRC. For other
// branches the value stays as it was.
Status derive_medus_src(CheckArgs& a) {
  switch (a.loop.service_branch) {
    case Branch::kHospital:
    case Branch::kPlace7:
    case Branch::kEvacuation:
    case Branch::kDispensary:
      a.ctx.record.CMEDUS_IDSRC = UNMEDUS_ID(a.rec);
      break;
    default:
      break;
  }
  return ok_status();
}

Status PMEDUS_ID1(CheckArgs& a) {
  // High-tech records of the hospital branch go to PMEDUS_ID7, where the field holds a method
  // number and not a service list.
  if (a.loop.service_branch != Branch::kHospital || a.ctx.record.LHMP) return ok_status();
  const int model = a.rec.n("MODEL_ID"_f);
  // Models 1 to 9 leave here; 0 and 10 upwards are tested.
  if (model >= 1 && model <= 9) return ok_status();
  auto items = parse_list(a);
  if (!items) return items.take_error();
  std::string p;
  // For a longer list, a quantity above 1 or a service that is not valid p stays empty, and the
  // tests of hospital_list that need its tag then fail.
  if (items->size() == 1 && (*items)[0].quantity == "1")
    p = FSEEKUSLUGI(a.ref, (*items)[0].code, a.ctx.record.DDATE_END).value_or("");
  // Runs for an empty list as well, since a missing service can itself be the error, such as 802
  // or 1616.
  LORGIS_TRY(hospital_list(a, *items, p));
  if (!items->empty()) hospital_items(a, *items);
  return ok_status();
}

Status PMEDUS_ID4(CheckArgs& a) {
  if (a.loop.service_branch != Branch::kThrombolysis) return ok_status();
  const std::string value = UNMEDUS_ID(a.rec);
  // The whole field is compared, so a second code or a quantity after the code is an error too.
  if (value != "A11.12.003.002") report(a, Finding::error(774, " (MedUs_Id='" + value + "')"));
  return ok_status();
}

Status PMEDUS_ID5(CheckArgs& a) {
  if (a.loop.service_branch != Branch::kPlace7) return ok_status();
  const std::string L = list_text(a);
  auto items = parse_list(a);
  if (!items) return items.take_error();
  if (items->empty()) {
    report(a, Finding::error(846, L));
    return ok_status();
  }
  const int over_base = a.rec.n("OVER_BASE"_f);
  const std::string x = over_base == 0 ? "" : "_OVER8";
  const bool grown = adult(a);
  // Kept in ten-thousandths, as units_of returns it, and rounded once at the end, so small values
  // do not lose parts item by item.
  std::int64_t sum = 0;
  for (const ServItem& it : *items) {
    const std::string tail = (items->size() > 1 ? " " + item_part(it, items->size()) : std::string()) + L;
    auto say = [&](std::string_view text) { report(a, Finding::error(230, str(text) + tail)); };
    auto t = item_tags(a, it, say);
    // A rejected item adds nothing to the sum, so one bad item can bring error 858 for the record
    // as well.
    if (!t) continue;
    if (!has_tag(*t, "{UET")) {
      say("мед.услуга не является стоматологической"_cp);
      continue;
    }
    if (over_base == 0 && !has_tag(*t, "{UET=") && !has_tag(*t, "{UET0=") && !has_tag(*t, "{UET1=")) {
      say("мед.услуга не подлежит оплате в рамках БП ОМС "_cp);
      continue;
    }
    if (over_base == 8 && !has_tag(*t, "_OVER8=")) {
      say("мед.услуга не подлежит оплате сверх БП ОМС "_cp);
      continue;
    }
    // In these tags 1 marks a child and 0 an adult: an adult is refused a service with {TYPED=1},
    // a child one with {TYPED=0}.
    if (has_tag(*t, "{TYPED" + x + "=" + (grown ? "1}" : "0}"))) {
      report(a, Finding::error(230, str("мед.услуга не соответствует возрасту пациента ("_cp) + it.code + ", Param_Ex='" + *t + "')"));
      continue;
    }
    // The value common to both ages is tried first, then the one for the patient's age: {UET0 for
    // an adult, {UET1 for a child, each with the _OVER8 suffix when OVER_BASE is not 0.
    app::ParamValue u = app::FVALPARAM(*t, "{UET" + x);
    if (!u.found()) u = app::FVALPARAM(*t, "{UET" + std::string(grown ? "0" : "1") + x);
    const std::int64_t unit = u.kind == app::ParamValue::Kind::kText ? units_of(u.text) : 0;
    // The quantity is tested first so that its error is reported even for a service worth 0, and
    // stoi sees only checked digits. Items of 1.25 taken twice and 0.5 once add 25000 and 5000,
    // which reads " 3.00".
    if (FCHCNT_USL(a, it.quantity, *t, tail) && unit != 0) sum += unit * std::stoi(it.quantity);
  }
  const std::string uet = xbase::str(a.rec.num("UET"_f), 5, 2), total = units_text(sum);
  // Both sides are text of width 5 with two decimals, so differences beyond the second decimal do
  // not count.
  if (uet != total)
    report(a, Finding::error(858, "UET='" + uet + str("', сумма значений УЕТ стомат.услуг='"_cp) + total + "', " + L));
  return ok_status();
}

Status PMEDUS_ID6(CheckArgs& a) {
  const Branch b = a.loop.service_branch;
  if (b != Branch::kEvacuation && b != Branch::kDispensary) return ok_status();
  const std::string L = list_text(a);
  auto items = parse_list(a);
  if (!items) return items.take_error();
  const bool dispensary = a.loop.disp_typ > 0;
  const AllowedList allowed = allowed_list(a);
  // One flag for each allowed code, at the same index; kind 2 needs them to see which codes were
  // left out.
  std::vector<bool> used(allowed.codes.size(), false);
  bool unaccepted = false;
  for (const ServItem& it : *items) {
    const std::string tail = (items->size() > 1 ? " " + item_part(it, items->size()) : std::string()) + L;
    auto t = item_tags(a, it, [&](std::string_view text) { report(a, Finding::error(230, str(text) + tail)); });
    if (t) (void)FCHCNT_USL(a, it.quantity, *t, tail);
    // Evacuation records stop here: their items are tested for validity and quantity, but there is
    // no list to match.
    if (!dispensary) continue;
    const auto at = std::find(allowed.codes.begin(), allowed.codes.end(), it.code);
    const bool accepted = t && allowed.kind != 0 && at != allowed.codes.end() && (*items)[0].quantity == "1";
    if (accepted)
      used[static_cast<std::size_t>(at - allowed.codes.begin())] = true;
    else
      unaccepted = true;
  }
  if (!dispensary) return ok_status();
  const bool services = !items->empty();
  // With {MEDUS=A,B} either code alone passes, while both together, another code or an empty list
  // do not. Without a tag it is the presence of a service that is wrong.
  bool violation = (allowed.kind == 0 && services) || (allowed.kind != 0 && !services) || unaccepted ||
                   (allowed.kind == 1 && items->size() > 1);
  // {MEDUS2=A,B} asks for the full set, so "A" alone is a violation.
  if (allowed.kind == 2) violation = violation || std::find(used.begin(), used.end(), false) != used.end();
  // Before "202404" a violation is reported for type 10 only.
  if (!violation || !(a.loop.disp_typ == 10 || a.ctx.record.CYM2 >= "202404")) return ok_status();
  const std::string& tags = a.ctx.record.CPARAM_EX;
  // The kind is added to the base code: 2051, 2052 or 2053 with services. Without services kind 0
  // is no violation, which leaves 2072 and 2073.
  if (services)
    report(a, Finding::error(2051 + allowed.kind, "(" + L + ", Param_Ex=" + tags + "})"));
  else
    report(a, Finding::error(2071 + allowed.kind, "(Param_Ex=" + tags + "})"));
  return ok_status();
}

Status PMEDUS_ID7(CheckArgs& a) {
  if (a.loop.service_branch != Branch::kHospital || !a.ctx.record.LHMP) return ok_status();
  const std::string value = UNMEDUS_ID(a.rec);
  if (value.empty()) {
    // An empty method is an error only for an LDS_ONKO record whose CONK_USL has a service of type
    // 1, 3 or 4.
    const std::string& onk = a.ctx.record.CONK_USL;
    const bool typed = onk.find("<USL_TIP>1</USL_TIP>") != std::string::npos ||
                       onk.find("<USL_TIP>3</USL_TIP>") != std::string::npos ||
                       onk.find("<USL_TIP>4</USL_TIP>") != std::string::npos;
    if (a.ctx.record.LDS_ONKO && typed) report(a, Finding::error(1689));
    return ok_status();
  }
  // The digit test stands before stoi, which would throw on other text, and the empty value has
  // already returned above. Four digits is the width of the V019 key.
  const bool method = value.size() <= 4 && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                      hmp_method_valid(a.ref, std::stoi(value), a.ctx.record.DDATE_END);
  if (!method) report(a, Finding::error(1681, "(Medus_Id='" + value + "')"));
  return ok_status();
}

}  // namespace lorgis::import
