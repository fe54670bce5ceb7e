// The federal service list of a record (VID_VME).
#include "import/checks/care/federal_services.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/packed_text.h"
#include "app/reference_lookups.h"
#include "import/checks/care/service_list_checks.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using lorgis::text::str;

// The kinds of record of the check.
enum Kind { kOutpatient = 1, kHospital = 2, kDialysis = 3, kDental = 4, kHighTechOrDispensary = 5,
            // The order of values matters: dated_kind() takes kRehabilitation and anything above
            // it as kinds whose items carry a service day, so a new kind without days must be
            // numbered below 6.
            kRehabilitation = 6, kDispensaryObservation = 7, kDiabetesSchool = 8 };

// Specialties of psychologists keep their lists free before June 2024.
constexpr std::string_view kPsychologistListsFrom = "202405";

// Oncology service types of an empty list: {type, error of outpatient
// records, error of hospital records without regional services}.
struct OncologyType {
  // Searched for as literal text in CONK_USL, so it must match the markup there character for
  // character.
  std::string_view tag;
  int outpatient, hospital;
};
// empty_list() stops at the first tag it finds, so the order here is a priority: a record holding
// types 1 and 3 gets only the error of type 1.
constexpr OncologyType kOncologyTypes[] = {
    {"<USL_TIP>1</USL_TIP>", 1573, 1577},
    {"<USL_TIP>3</USL_TIP>", 1574, 1578},
    {"<USL_TIP>4</USL_TIP>", 1575, 1579},
    {"<USL_TIP>6</USL_TIP>", 1688, 1687},
};

// A diabetes school takes at least this many days of lessons by the
// specialty's TYPED (adults 0, children 1).
constexpr int kSchoolDaysAdult = 5, kSchoolDaysChild = 10;

// The specialty's list of required services: kind 1 {MEDUS=}, 2
// {MEDUS2=}, 3 {MEDUS3=}; 0 none.
struct RequiredList {
  int kind = 0;
  // The list as written in the parameter, kept for the messages.
  std::string text;
  std::vector<std::string> codes;
  // Parallel to codes: used[i] is set once an accepted item supplies codes[i].
  std::vector<bool> used;
  bool listed(std::string_view code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
  // Gives codes.size() for a code that is absent, which is no valid index into used, so call
  // listed() first.
  std::size_t at(std::string_view code) const {
    return static_cast<std::size_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
  }
};

// Finds which tag the specialty carries and splits its value into codes. A value that is not text
// leaves both text and codes empty while kind stays set, so kind != 0 does not promise any codes.
RequiredList required_list(const std::string& tags) {
  RequiredList l;
  if (!has_tag(tags, "{MEDUS")) return l;
  // The numbered tags are tried before falling back to 1, because the shorter "{MEDUS" is the
  // common beginning of all three. With both numbered tags present, 2 wins.
  l.kind = has_tag(tags, "{MEDUS2") ? 2 : has_tag(tags, "{MEDUS3") ? 3 : 1;
  const char* name = l.kind == 2 ? "{MEDUS2" : l.kind == 3 ? "{MEDUS3" : "{MEDUS";
  app::ParamValue v = app::FVALPARAM(tags, name);
  if (v.kind == app::ParamValue::Kind::kText) l.text = v.text;
  for (const app::RangeItem& r : app::FFILLMAS(l.text, "C")) l.codes.push_back(r.from_text);
  // Must follow the filling of codes, since the two vectors share their indexes.
  l.used.assign(l.codes.size(), false);
  return l;
}

// Only the opening of the tag; the caller adds the list text and the closing brace.
std::string list_name(int kind) { return kind == 2 ? "{MEDUS2=" : kind == 3 ? "{MEDUS3=" : "{MEDUS="; }

struct Item {
  // The quantity stays text until it has been checked; an item without "~" counts as one service.
  std::string code, quantity = "1", day;
  bool has_day = false;
};

// Items of the kinds with service days: code, "~" quantity, "#" day.
Item dated_item(std::string_view text) {
  Item it;
  // The day is cut off first, so that the quantity is not read with the day attached:
  // "X~2#20240115" gives day "20240115", then quantity "2" and code "X". A trailing "#" sets
  // has_day with an empty day.
  const std::size_t hash = text.find('#');
  if (hash != std::string_view::npos) {
    it.day = str(text.substr(hash + 1));
    it.has_day = true;
    text = text.substr(0, hash);
  }
  const std::size_t tilde = text.find('~');
  it.code = str(text.substr(0, tilde));
  if (tilde != std::string_view::npos) it.quantity = str(text.substr(tilde + 1));
  return it;
}

bool dated_kind(int kind) { return kind >= kRehabilitation; }

// Dated kinds are split here by dated_item(), the others by FSTR2MAS3, which yields code and
// quantity only. Empty elements of a dated list are dropped, so a filled field can still give no
// items; filled_list() reports that case.
Result<std::vector<Item>> read_items(CheckArgs& a, int kind) {
  app::RecordCorrection c = record_correction(a);
  std::vector<Item> items;
  if (dated_kind(kind)) {
    auto list = app::FSTR2MAS(c, "VID_VME", 1);
    if (!list) return list.take_error();
    for (const std::string& t : *list)
      if (!t.empty()) items.push_back(dated_item(t));
    return items;
  }
  auto list = app::FSTR2MAS3(c, a.rec.text("VID_VME"_f), -1, 2);
  if (!list) return list.take_error();
  for (const app::ServItem& si : *list) items.push_back(Item{si.code, si.quantity, {}, false});
  return items;
}

bool psychologist_free(const CheckArgs& a) {
  // The comparison is strict: with the tag present, "202404" is free and "202405" is not.
  return has_tag(a.ctx.record.CPARAM_EX, "{PSYCHOLOG=1}") && a.ctx.record.CYM2 < kPsychologistListsFrom;
}

// --- Empty list -------------------------------------------------------------

void empty_list(CheckArgs& a, int kind) {
  // The branches exclude each other, so an empty field yields at most one finding. Rehabilitation
  // and the diabetes school can never be empty, whatever the specialty's parameters say.
  const RequiredList list = required_list(a.ctx.record.CPARAM_EX);
  const std::string& onk = a.ctx.record.CONK_USL;
  if (kind == kRehabilitation) {
    report(a, Finding::error(1885));
  } else if (kind == kDiabetesSchool) {
    report(a, Finding::error(1961));
  } else if (kind == kOutpatient && list.kind != 0) {
    // Leaves the function altogether, so the later branches are not tried for a freed
    // psychologist.
    if (psychologist_free(a)) return;
    const int code = list.kind == 3 ? 1952 : list.kind == 2 ? 2127 : 2062;
    report(a, Finding::error(code, "(" + list_name(list.kind) + list.text + "})"));
  } else if (a.ctx.run.NVID == 3) {
    report(a, Finding::error(1542));
  } else if (a.ctx.record.LDS_ONKO && (kind == kOutpatient || (kind == kHospital && a.rec.text("MEDUS_ID"_f).empty()))) {
    for (const OncologyType& t : kOncologyTypes)
      if (onk.find(t.tag) != std::string::npos) {
        // The enclosing condition admits only outpatient and hospital records, so whatever is not
        // outpatient takes the hospital column.
        report(a, Finding::error(kind == kOutpatient ? t.outpatient : t.hospital));
        return;
      }
  }
}

// --- One item -----------------------------------------------------------------

// The first reason the code is refused, or empty.
Result<std::string> refused_code(CheckArgs& a, int kind, const Item& it) {
  // Reasons are tried in order and the first one wins, so the kind-specific hints about MEDUS_ID
  // come before the general V001 lookup. A failed lookup is returned as an error, distinct from
  // the empty string that means accepted.
  if (section_code(it.code)) return str("указан код раздела"_cp);
  const xbase::Date end = a.ctx.record.DDATE_END;
  if (kind == kHospital && FSEEKUSLUGI(a.ref, it.code, end))
    return str("на дату оказания МП код мед.услуги найден в справочнике USLUGI.DBF, поэтому должен указываться в поле MEDUS_ID"_cp);
  if (kind == kDialysis) {
    // Dialysis compares with the services of this very record, not with the whole regional
    // catalogue as the hospital branch does.
    const auto regional = app::FSTR2MAS4(a.ctx.record.CMEDUS_IDSRC.get(), 1);
    if (std::any_of(regional.begin(), regional.end(), [&](const app::ServItem& r) { return r.code == it.code; }))
      return str("код мед.услуги указан в поле MEDUS_ID"_cp);
  }
  if (kind == kDental) {
    // Being in the catalogue is not enough for a refusal here: the entry must also carry the {UET
    // tag. A code the catalogue lacks goes on to V001.
    auto tags = FSEEKUSLUGI(a.ref, it.code, end);
    if (tags && has_tag(*tags, "{UET")) return str("стоматологическая мед.услуга должна указываться в поле MEDUS_ID"_cp);
  }
  auto ws = a.ref.classifier("V001");
  if (!ws) return ws.take_error();
  auto known = app::FSEEKV001(*(*ws)->find("V001"), it.code);
  if (!known) return known.take_error();
  if (!*known) return str("код мед.услуги не найден в справочнике V001.DBF или является недействующим (REL=0)"_cp);
  return std::string();
}

// The service day: given, a date, inside the visit.
void check_day(CheckArgs& a, const Item& it, const std::string& E, const std::string& D) {
  const std::string tail = E + ")" + D;
  // An absent "#" and a "#" with nothing after it are reported alike.
  if (!it.has_day || it.day.empty()) {
    report(a, Finding::error(1398, str("не указана дата оказания услуги"_cp) + E + D));
    return;
  }
  // Only eight digits reach stod(); other text becomes an empty date and is refused below.
  const bool digits = it.day.size() == 8 && std::all_of(it.day.begin(), it.day.end(), [](char c) { return c >= '0' && c <= '9'; });
  const xbase::Date d = digits ? xbase::stod(it.day) : xbase::Date();
  // Converting back catches impossible days: "20240230" has eight digits, but no real date can
  // print as that text again.
  if (d.empty() || xbase::dtos(d) != it.day) {
    report(a, Finding::error(1398, str("некорректно указана дата оказания услуги (дата "_cp) + it.day + str(", услуга"_cp) + tail));
    return;
  }
  // Both ends are inclusive, and an empty end of the visit leaves that side unchecked.
  const xbase::Date beg = a.rec.date("DATE_BEG"_f), end = a.rec.date("DATE_END"_f);
  if ((!beg.empty() && d < beg) || (!end.empty() && d > end))
    report(a, Finding::error(1398, str("дата оказания услуги д.б. не больше даты окончания комплексного посещения и не меньше даты начала комплексного посещения (дата "_cp) +
                                       it.day + str(", услуга"_cp) + tail));
}

// What the programme and school counts read: services by list number and day.
struct Given {
  // NPP_LIST of the service for rehabilitation; 0 when REABUSL has no row for it, and for all
  // lessons of the diabetes school.
  int list = 0;
  std::string day;
  // The quantity of the item, not a number of items.
  int count = 0;
};

// --- After the items ------------------------------------------------------------

struct DayCount {
  std::string day;
  int count = 0;
};

// Days (in order of first mention) with their service counts.
std::vector<DayCount> days_of(const std::vector<Given>& given, int list) {
  std::vector<DayCount> out;
  for (const Given& g : given) {
    // Services without a day are left out, so a list can have been given and still have no days.
    if (g.list != list || g.day.empty()) continue;
    auto at = std::find_if(out.begin(), out.end(), [&](const DayCount& d) { return d.day == g.day; });
    // Quantities of one day add up: two items of "20240110" with quantities 1 and 2 become one day
    // with count 3.
    if (at == out.end()) out.push_back({g.day, g.count});
    else at->count += g.count;
  }
  return out;
}

// Compares the given services with each programme row of the specialty. A row yields at most one
// finding, tested in this order: list not given, too few days, too few full days.
Status rehabilitation_programme(CheckArgs& a, const std::vector<Given>& given, const std::string& D) {
  if (!a.ref.REABSPC)
    return make_error(ErrorKind::kNotFound, str("Невозможно открыть справочник REABSPC"_cp), "REABSPC", "open");
  const TableCopy& rows = *a.ref.REABSPC;
  const xbase::Date end = a.ctx.record.DDATE_END;
  std::vector<RowRef> programme;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    RowRef r = rows.row(i);
    const xbase::Date b = r.date("DATE_BEG"), e = r.date("DATE_END");
    // A row applies if the end of treatment lies within its dates, an empty bound being open.
    // Without an end date no row applies and nothing is reported.
    if (r.n("COD_SPEC") == a.loop.cod_spec && !end.empty() && (b.empty() || b <= end) && (e.empty() || end <= e))
      programme.push_back(r);
  }
  // Findings follow the list numbers; rows sharing a number keep their table order.
  std::stable_sort(programme.begin(), programme.end(), [](RowRef x, RowRef y) { return x.n("NPP_LIST") < y.n("NPP_LIST"); });
  const std::string q = "\"";
  for (RowRef r : programme) {
    const int list = r.n("NPP_LIST"), min_day = r.n("MIN_DAY"), min_usl = r.n("MIN_USL");
    const std::string names = q + r.text("NAME_SPEC") + ", " + r.text("NAME_USL") + q;
    // The parenthesis stays open on purpose; the messages below append their figures and close it.
    const std::string head = "(" + xbase::str(list, 2, 0) + ". " + names;
    const std::vector<DayCount> days = days_of(given, list);
    // Looks at given, not at days: a service without a day makes the list given, so it falls under
    // the day count and not under the missing list.
    const bool any = std::any_of(given.begin(), given.end(), [&](const Given& g) { return g.list == list; });
    if (!any) {
      // A list that is not mandatory may be left out without a finding.
      if (r.n("MUST") == 1) report(a, Finding::error(1887, "(" + num_trim(list) + ". " + names + ")" + D));
    } else if (static_cast<int>(days.size()) < min_day) {
      report(a, Finding::error(1888, head + ", MIN_DAY=" + num_trim(min_day) + str(", факт.дней:"_cp) +
                                         num_trim(static_cast<double>(days.size())) + ")" + D));
    } else if (min_usl > 1) {
      // Only days reaching MIN_USL count here. With MIN_DAY=3, MIN_USL=2 and daily counts 2, 2, 1
      // the three days pass the test above, but only two are full, so 1895 is reported.
      const int full = static_cast<int>(std::count_if(days.begin(), days.end(), [&](const DayCount& d) { return d.count >= min_usl; }));
      if (full < min_day) {
        std::string given_text;
        for (const DayCount& d : days)
          given_text += (given_text.empty() ? " " : "; ") + d.day + " - " + num_trim(d.count) + str(" усл."_cp);
        report(a, Finding::error(1895, head + ", MIN_DAY=" + num_trim(min_day) + q + ", MIN_USL=" + num_trim(min_usl) +
                                           str(", факт. оказано:"_cp) + given_text + ")" + D));
      }
    }
  }
  return ok_status();
}

void diabetes_school(CheckArgs& a, const std::vector<Given>& given, const RequiredList& list, const std::string& V) {
  // filled_list() stores lessons under list 0, so this picks up all of them.
  const std::vector<DayCount> days = days_of(given, 0);
  // Without a specialty row TYPED becomes -1, and like any value other than 0 and 1 it asks for a
  // single day.
  const int typed = a.loop.doc ? a.loop.doc.n("TYPED") : -1;
  const int needed = typed == 0 ? kSchoolDaysAdult : typed == 1 ? kSchoolDaysChild : 1;
  const int n = static_cast<int>(days.size());
  if (n == 0 || n < needed) {
    report(a, Finding::error(1962, "({MEDUS3=" + list.text + str("}, проведено "_cp) + xbase::str(n, 2, 0) +
                                       str(" дней занятий, VID_VME="_cp) + V + ")"));
    // The limit of one lesson a day is looked at only when there are enough days.
    return;
  }
  for (const DayCount& d : days)
    if (d.count > 1)
      report(a, Finding::error(1963, "(" + d.day + str(" выполнено "_cp) + xbase::str(d.count, 2, 0) +
                                         str(" услуги B04.012.001, VID_VME="_cp) + V + ")"));
}

// --- Filled list ------------------------------------------------------------------

Status filled_list(CheckArgs& a, int kind) {
  const std::string V = a.rec.text("VID_VME"_f);
  const std::string D = "(Vid_Vme='" + V + "')";
  // For this kind any content is an error, so the items are not even read; disp_typ only chooses
  // the wording.
  if (kind == kHighTechOrDispensary) {
    const std::string why = a.loop.disp_typ > 0 ? str("в случаях диспансеризации/ мед.осмотров поле не заполняется"_cp)
                                                 : str("при оказании ВМП поле не заполняется"_cp);
    report(a, Finding::error(1398, why + " (Vid_Vme=" + V + ")"));
    return ok_status();
  }
  auto items = read_items(a, kind);
  if (!items) return items.take_error();
  if (items->empty()) {
    report(a, Finding::error(1398, D));
    return ok_status();
  }
  RequiredList list = required_list(a.ctx.record.CPARAM_EX);
  // Collected over all items and reported once after the loop, so several mismatches with the
  // required list give one finding.
  bool violation = false;
  std::vector<Given> given;
  for (const Item& it : *items) {
    // Names the item in messages. A sole item needs no name because D already quotes the whole
    // field. The text must keep its leading space: the quantity check drops the first character
    // with substr(1).
    const std::string E = items->size() == 1
                              ? std::string(" ")
                              : " '" + it.code + (it.quantity != "1" ? "~" + it.quantity : std::string()) +
                                    (kind == kRehabilitation && it.has_day ? "#" + it.day : std::string()) + "', ";
    auto refused = refused_code(a, kind, it);
    if (!refused) return refused.take_error();
    if (!refused->empty()) report(a, Finding::error(1398, *refused + E + D));
    const bool code_ok = refused->empty();
    const bool quantity_ok = FCHCNT_USL(a, it.quantity, std::nullopt, E.substr(1) + D, 1398);
    // Only items with a good code and quantity are compared with the required list, so a required
    // code inside a refused item stays unused. The diabetes school has its own count instead.
    if (kind != kDiabetesSchool && list.kind != 0 && code_ok && quantity_ok) {
      if (list.listed(it.code)) {
        // Kinds 1 and 2 accept nothing but listed codes in quantity "1". Kind 3 takes any quantity
        // and tolerates other codes beside the listed ones.
        if (list.kind == 3 || it.quantity == "1") list.used[list.at(it.code)] = true;
        else violation = true;
      } else if (list.kind != 3) {
        violation = true;
      }
    }
    // Runs before the skip below, so an item with a refused code still has its day checked. The
    // result does not affect whether the item is counted.
    if (dated_kind(kind)) check_day(a, it, E, D);
    if (!code_ok || !quantity_ok) continue;
    // std::stoi throws on text that is not a number, so this must stay behind the quantity_ok
    // test.
    const int quantity = std::stoi(it.quantity);
    if (kind == kRehabilitation) {
      if (!a.ref.REABUSL)
        return make_error(ErrorKind::kNotFound, str("Невозможно открыть справочник REABUSL"_cp), "REABUSL", "open");
      // The key is built from fixed widths: the specialty right-aligned in 4 characters, then the
      // code padded to 16. For specialty 39 it starts with two spaces and "39".
      RowRef r = a.ref.REABUSL->find(xbase::str(a.loop.cod_spec, 4, 0) + xbase::padr(it.code, 16), a.ctx.record.DDATE_END);
      given.push_back({r ? r.n("NPP_LIST") : 0, it.day, quantity});
    } else if (kind == kDiabetesSchool && !list.codes.empty() && it.code == list.codes[0]) {
      // Only the first code of the required list counts as a lesson; other services are ignored by
      // the day count.
      given.push_back({0, it.day, quantity});
    }
  }
  if (kind == kRehabilitation) LORGIS_TRY(rehabilitation_programme(a, given, D));
  if (kind == kDiabetesSchool) {
    // Returns before the list checks because the loop never marks used for this kind, so every
    // listed code would look missing.
    diabetes_school(a, given, list, V);
    return ok_status();
  }
  // An empty list has nothing unused.
  const bool unused = std::find(list.used.begin(), list.used.end(), false) != list.used.end();
  if (list.kind == 3 && unused)
    report(a, Finding::error(1944, "({MEDUS3=" + list.text + "}, VID_VME=" + V + ")"));
  // Kind 2 wants every listed code, kind 1 exactly one item. With codes A and B listed, A alone
  // satisfies kind 1 and violates kind 2, while A and B together do the reverse.
  if ((list.kind == 2 && unused) || (list.kind == 1 && items->size() > 1)) violation = true;
  // The psychologists' exemption covers kinds 1 and 2 only; 1944 above is reported regardless of
  // it.
  if (violation && (list.kind == 1 || list.kind == 2) && !psychologist_free(a))
    report(a, Finding::error(list.kind == 1 ? 2063 : 2126,
                             str(list.kind == 1 ? "({, MEDUS=" : "({, MEDUS2=") + list.text + "}, VID_VME=" + V + ")"));
  return ok_status();
}

}  // namespace

Status PCHVID_VME(CheckArgs& a) {
  const int kind = a.loop.vid_vme_mode;
  // Mode 0 means the loop asks for no check of this record, and a record without the field is
  // passed over, unlike one where the field exists but is empty.
  if (kind == 0 || !a.rec.has("VID_VME"_f)) return ok_status();
  if (a.rec.text("VID_VME"_f).empty()) {
    empty_list(a, kind);
    return ok_status();
  }
  return filled_list(a, kind);
}

}  // namespace lorgis::import
