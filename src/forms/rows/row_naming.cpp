// Names, types and payment percent of the rows of the statement reports.
#include "forms/rows/row_naming.h"

#include "app/lookup_fields.h"
#include "app/reference_lookups.h"
#include "forms/rows/statement_slots.h"
#include "forms/rows/tariff_titles.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using app::field_num;
using app::field_text;

constexpr int kServiceRow = 3;  // DETAIL of a service row of a case

// A missing table reads as an empty text here and as 0 in num_of, so the naming code can read
// optional tables without testing them first.
std::string rtrim_text(storage::WorkArea* wa, std::string_view field) {
  return wa == nullptr ? std::string() : std::string(xbase::rtrim(field_text(*wa, field)));
}
int num_of(storage::WorkArea* wa, std::string_view field) { return wa == nullptr ? 0 : field_num(*wa, field); }

std::string type_text(int typed) { return std::string(typed == 0 ? "взр"_cp : "дет"_cp); }

// In code page 866 a Cyrillic letter is one byte, so the first character of PURPOSE can be
// compared with the converted letter.
bool day_purpose(storage::WorkArea& row) { return field_text(row, "PURPOSE").substr(0, 1) == "Д"_cp; }

// "Д" without a billing group of the case and without high-tech care.
bool plain_day_row(storage::WorkArea& row) {
  return day_purpose(row) && field_num(row, "KSG_SLUCH") == 0 && field_num(row, "HMP_ID") == 0;
}

// The name and type of a profile in PROF (key STR(profile,3)); none when
// the table or the row is missing.
struct Profile {
  bool found = false;
  std::string name;
  int typed = 0;
};
// A failed seek counts as a missing profile, not as an error. PROF stays where the seek left it.
Profile bed_profile(storage::WorkArea* prof, int code) {
  Profile p;
  if (prof == nullptr || !prof->seek_key(xbase::str(code, 3, 0)).ok() || !prof->found()) return p;
  p.found = true;
  p.name = rtrim_text(prof, "NAME");
  p.typed = field_num(*prof, "TYPED");
  return p;
}
// The hit is confirmed by comparing IDPR with the code, not by found(). The type stays 0, because
// V002 is read for the name alone.
Profile care_profile(storage::WorkArea* v002, int code) {
  Profile p;
  if (v002 == nullptr || !v002->seek_key(xbase::str(code, 3, 0), true).ok() || v002->eof() ||
      field_num(*v002, "IDPR") != code)
    return p;
  p.found = true;
  p.name = rtrim_text(v002, "PRNAME");
  return p;
}

// A profile name, or "*" + the fallback name + "(" + type + ")".
std::string profile_or_star(const Profile& p, const std::string& fallback, int typed) {
  // The star shows that the profile was not found: a speciality X with type 1 comes out as
  // "*X(дет)".
  return p.found ? p.name : "*" + fallback + "(" + type_text(typed) + ")";
}

// --- paraclinic rows ---------------------------------------------------------

std::string paraclinic_name(NamingTables& t, storage::WorkArea& row, int profil) {
  // From 2020 the name comes from DOC, before that from RSRCH. Both must already stand on the
  // record that belongs to the row, since nothing here seeks them.
  if (t.year >= 2020) {
    const std::string name = rtrim_text(t.DOC, "NAME");
    const int typed = num_of(t.DOC, "TYPED");
    if (profil == 1) return profile_or_star(bed_profile(t.PROF, num_of(t.DOC, "COD_PROFIL")), name, typed);
    if (profil == 2) return profile_or_star(care_profile(t.V002, num_of(t.DOC, "PRMP2")), name, typed);
    return name;
  }
  const std::string name = rtrim_text(t.RSRCH, "NAME");
  const bool typed_purpose = xbase::rtrim(field_text(row, "PURPOSE")) == "18";
  // Before 2020 the type is added to the fallback name just for purpose 18, the purpose for which
  // paraclinic_type gives a type as well.
  const std::string star = "*" + name + (typed_purpose ? "(" + type_text(field_num(row, "TYPED")) + ")" : "");
  if (profil == 1) {
    Profile p = bed_profile(t.PROF, num_of(t.RSRCH, "PROFIL"));
    return p.found ? p.name : star;
  }
  if (profil == 2) {
    Profile p = care_profile(t.V002, num_of(t.RSRCH, "PRMP2"));
    return p.found ? p.name : star;
  }
  std::string out = name;
  const int cond = field_num(row, "COND_ID");
  // The condition is sought by study and condition number together. Without the table or a
  // matching row the bare name is returned.
  if (cond != 0 && t.CNDPTAR != nullptr &&
      t.CNDPTAR->seek_key(field_text(row, "RSRCH_ID") + xbase::str(cond, 3, 0)).ok() && t.CNDPTAR->found())
    out += "(" + rtrim_text(t.CNDPTAR, "SHORTNAME") + ")";
  return out;
}

// Returns the number 0, not a text, where no type applies: care profiles and, before 2020,
// purposes other than 18. Elsewhere the type of a bed profile that was found outranks the type of
// the speciality or the row.
xbase::Value paraclinic_type(NamingTables& t, storage::WorkArea& row, int profil) {
  int typed = 0;
  if (t.year >= 2020) {
    if (profil == 2) return xbase::Value(0);
    typed = num_of(t.DOC, "TYPED");
    if (profil == 1) {
      Profile p = bed_profile(t.PROF, num_of(t.DOC, "COD_PROFIL"));
      if (p.found) typed = p.typed;
    }
  } else {
    if (xbase::rtrim(field_text(row, "PURPOSE")) != "18" || profil == 2) return xbase::Value(0);
    typed = field_num(row, "TYPED");
    if (profil == 1) {
      Profile p = bed_profile(t.PROF, num_of(t.RSRCH, "PROFIL"));
      if (p.found) typed = p.typed;
    }
  }
  return xbase::Value(type_text(typed));
}

// --- statement rows ----------------------------------------------------------

// Keeps DOC on its record while a service row is named after its case.
class DocReturn {
 public:
  explicit DocReturn(storage::WorkArea* doc) : doc_(doc), recno_(doc ? doc->recno() : 0) {}
  ~DocReturn() {
    // A destructor cannot return an error, so the result of going back is dropped on purpose.
    if (doc_ != nullptr && moved_) (void)doc_->go_to(recno_);
  }
  DocReturn(const DocReturn&) = delete;
  DocReturn& operator=(const DocReturn&) = delete;
  void to_speciality(int code) {
    if (doc_ == nullptr) return;
    // Set before the seek, so that a seek that finds nothing is undone too.
    moved_ = true;
    (void)doc_->seek_key(xbase::str(code, 4, 0));
  }

 private:
  storage::WorkArea* doc_;
  std::uint32_t recno_;
  bool moved_ = false;
};

std::string dialysis_suffix(storage::WorkArea& row, int place, int profil) {
  if (place == 1 || plain_day_row(row)) return {};
  // For profil 4 and 5 the suffix is left out because group_name writes its own endings for
  // high-tech care.
  if (field_num(row, "HMP_ID") != 0) return profil < 4 ? std::string(" (с диализом при оказании ВМП)"_cp) : "";
  return std::string(" (с диализом)"_cp);
}

std::string tariff_name(NamingTables& t, storage::WorkArea& row, const NameOptions& o) {
  std::string out = rtrim_text(t.DOC, "NAME");
  const int type_r = field_num(row, "TYPE_R"), long_r = field_num(row, "LONG_R");
  const bool stay = o.long_r && long_r > 0;
  // One pair of brackets holds both notes. TYPE_R 1 with LONG_R 2 gives " (дет.реан," followed by
  // the second text of ALONG_R and ")".
  if (type_r > 0 || stay) {
    out += " (";
    if (type_r > 0) out += type_r == 1 ? "дет.реан"_cp : "взр+дет.реан"_cp;
    if (type_r > 0 && stay) out += ",";
    // LONG_R counts from 1 and the vector from 0, hence the minus one; the size test keeps a
    // number beyond the list from reading outside it.
    if (stay && t.ALONG_R != nullptr && long_r <= static_cast<int>(t.ALONG_R->size()))
      out += (*t.ALONG_R)[static_cast<std::size_t>(long_r - 1)];
    out += ")";
  }
  if (o.zs && field_num(row, "PR") != 100 && field_num(row, "PRIZN_ZS") == 1) out += "  (ЗС)"_cp;
  if (field_num(row, "DISP_TYP") == 9 && field_num(row, "DISP_LEVEL") == 1 && field_num(row, "DISP_OPLAT") == 0 &&
      field_num(row, "DETAIL") <= 1)
    out += " (с доп.исслед.)"_cp;
  return out;
}

// The date a billing group is named on.
xbase::Date group_date(NamingTables& t, storage::WorkArea& row, const std::string& period) {
  // The period is year and month in six digits: "202305" gives 1 May 2023. Other text would make
  // stoi or substr throw, so FDOCNAME fills in an empty period beforehand.
  const xbase::Date first = xbase::Date::from_ymd(std::stoi(period.substr(0, 4)), std::stoi(period.substr(4, 2)), 1);
  app::CheckRuleQuery q;
  q.mo = field_num(row, "NPPLPU");
  q.value = field_num(row, "PLACE");
  q.report_period = period;
  q.treatment_period = period;
  // Where the rule holds for the row's МО and place, the first day of the month is used even if
  // the row has a treatment date. Otherwise DATE_LECH is taken, and the first day again when it is
  // empty or not a date.
  if (t.rules.holds("KSG_1STDAY", q.mo, q)) return first;
  auto lech = row.get("DATE_LECH");
  return lech.ok() && lech->is_date() && !lech->date().empty() ? lech->date() : first;
}

// Builds the number, then goes through the special cases from the speciality's tag to the plain
// lookup. The order matters, since the first case that fits returns and a row may fit several.
Result<std::string> group_name(NamingTables& t, storage::WorkArea& row, const NameOptions& o, int profil) {
  const bool service = field_num(row, "DETAIL") == kServiceRow;
  // A service row outside the dialysis naming is numbered by its own KPG and KSG, and just when
  // KPG is 99; other rows take the numbers of the case.
  const bool own_kpg = service && !o.dialysis;
  int kpg = 0, ksg = 0;
  if (own_kpg) {
    if (field_num(row, "KPG") == 99) kpg = 99, ksg = profil == 5 ? field_num(row, "KSG") : 0;
  } else {
    kpg = field_num(row, "KPG_SLUCH");
    ksg = profil == 5 ? field_num(row, "KSG_SLUCH") : 0;
  }
  // The number fills ten places: three for KPG, a dot, six for KSG or blanks. KPG 12 without KSG
  // is " 12." and six blanks. PNAMEKPG cuts names at these positions, so the widths must change
  // together.
  std::string out = xbase::str(kpg, 3, 0) + "." + (ksg == 0 ? std::string(6, ' ') : xbase::str(ksg, 6, 0));
  const int hmp = field_num(row, "HMP_ID"), row_kpg = field_num(row, "KPG");
  if (speciality_has_tag(t.DOC, "{KPG=0}")) return out + " " + rtrim_text(t.DOC, "NAME");
  // A high-tech service row with KPG 99 outside the dialysis naming is let through here; if it
  // gets as far as the lookup, its note is added at the end.
  if (hmp != 0 && (!service || row_kpg != 99 || o.dialysis))
    return out + std::string(field_num(row, "DETAIL") == 0 ? " ВМП"_cp : " Диализ при оказании ВМП"_cp);
  if (field_num(row, "OVER_BASE") != 0) return out + std::string(" МП сверх БП ОМС"_cp);
  if (own_kpg && row_kpg != 99) return out + std::string(" Диализ при оказании МП по КСГ"_cp);
  if (t.KSG == nullptr) return out + " ***";
  auto g = app::billing_group_text(*t.KSG, field_text(row, "PURPOSE"), kpg, ksg, group_date(t, row, o.period));
  if (!g) return g.take_error();
  std::string text = g->text();
  if (!service) return text;
  // Short forms for service rows of a day stay: profil 4 drops the six KSG places, so " 12.
  // X" becomes "12.X", and profil 5 drops the KPG and its dot. They return before the notes about
  // the case are added.
  if (plain_day_row(row))
    return profil == 4 ? std::string(xbase::ltrim(text.substr(0, 3))) + "." + text.substr(11)
                       : std::string(xbase::ltrim(text.substr(4)));
  if (!o.dialysis) text += hmp != 0 ? " (при оказании ВМП)"_cp : " (при оказании МП по КСГ)"_cp;
  return text;
}

}  // namespace

// The tables are borrowed pointers and ALONG_R points into settings, so both workspace and
// settings must outlive the result.
NamingTables NamingTables::of(storage::Workspace& ws, const app::AppSettings& settings) {
  NamingTables t;
  t.DOC = ws.find("DOC");
  t.PROF = ws.find("PROF");
  t.V002 = ws.find("V002");
  t.RSRCH = ws.find("RSRCH");
  t.CNDPTAR = ws.find("CNDPTAR");
  t.KSG = ws.find("KSG");
  t.ALONG_R = &settings.ALONG_R;
  // An empty year of work becomes 0, which takes the branches for years before 2020.
  t.year = settings.CSETYEAR.empty() ? 0 : std::stoi(settings.CSETYEAR);
  // If the rules are missing or do not load, t.rules keeps its default value and no error is
  // raised.
  if (storage::WorkArea* chk = ws.find("CHKRULE"))
    if (auto r = app::load_check_rules(*chk); r.ok()) t.rules = std::move(*r);
  return t;
}

// Turns the naming asked for into the one the row can carry: 3 becomes 0, 1 and 2 stay, and 4 and
// 5 fall back to 0 for rows that are not named by a billing group.
int effective_profil(NamingTables& t, storage::WorkArea& row, int profil, bool dialysis) {
  if (profil == 3) return 0;
  if (profil != 4 && profil != 5) return profil;
  // Tested before the fallbacks, so such a service row keeps its group naming even when FUNICUM is
  // 1 or 3.
  if (field_num(row, "DETAIL") == kServiceRow && field_num(row, "KPG") == 99 && !dialysis) return profil;
  const int funicum = num_of(t.DOC, "FUNICUM");
  if (funicum == 1 || funicum == 3) return 0;
  // A day row that is over base keeps its group naming, which lets group_name write the over-base
  // text.
  if (plain_day_row(row) && field_num(row, "OVER_BASE") == 0) return 0;
  return profil;
}

Result<std::string> FDOCNAME(NamingTables& t, storage::WorkArea& row, const NameOptions& o) {
  if (o.paraclinic) return paraclinic_name(t, row, o.profil);
  NameOptions opt = o;
  // The default is January of the year of work: 2023 gives "202301".
  if (opt.period.empty()) opt.period = std::to_string(t.year) + "01";
  DocReturn doc_back(t.DOC);
  std::string suffix;
  if (o.dialysis && field_num(row, "SPEC1_T") == 1) {
    suffix = dialysis_suffix(row, field_num(row, "PLACE"), o.profil);
    // From here to the return DOC stands on the speciality in SPEC1_V, so effective_profil and the
    // name below read that record. This must stay ahead of both; doc_back returns DOC on every way
    // out.
    if (field_num(row, "DETAIL") == kServiceRow) doc_back.to_speciality(field_num(row, "SPEC1_V"));
  }
  const int profil = effective_profil(t, row, o.profil, o.dialysis);
  std::string name;
  if (profil == 0) {
    name = tariff_name(t, row, opt);
  } else if (profil == 1 || profil == 2) {
    const Profile p = profil == 1 ? bed_profile(t.PROF, num_of(t.DOC, "COD_PROFIL"))
                                  : care_profile(t.V002, num_of(t.DOC, "PRMP2"));
    name = profile_or_star(p, rtrim_text(t.DOC, "NAME"), num_of(t.DOC, "TYPED"));
  } else {
    auto g = group_name(t, row, opt, profil);
    if (!g) return g.take_error();
    name = std::move(*g);
  }
  return name + suffix;
}

// Uses effective_profil like FDOCNAME, so a group row that falls back to the tariff name also
// shows the speciality's type. Rows that stay with groups show "взр", and care profiles give the
// number 0.
xbase::Value FTYPED(NamingTables& t, storage::WorkArea& row, const NameOptions& o) {
  if (o.paraclinic) return paraclinic_type(t, row, o.profil);
  const int profil = effective_profil(t, row, o.profil, o.dialysis);
  if (profil == 2) return xbase::Value(0);
  if (profil == 4 || profil == 5) return xbase::Value(type_text(0));
  int typed = num_of(t.DOC, "TYPED");
  if (profil == 1) {
    Profile p = bed_profile(t.PROF, num_of(t.DOC, "COD_PROFIL"));
    if (p.found) typed = p.typed;
  }
  return xbase::Value(type_text(typed));
}

// One matching condition is enough for 100; without any it is 80. With DISP_TYP 3 and nothing else
// set, 2017 gives 80 and 2018 gives 100.
int outpatient_percent(NamingTables& t, storage::WorkArea& row) {
  const int disp = field_num(row, "DISP_TYP");
  const bool full = field_text(row, "KVAL").substr(0, 1) == "В"_cp || speciality_has_tag(t.DOC, "{KVAL=Ф}"_cp) ||
                    speciality_has_tag(t.DOC, "{DETAIL") || field_num(row, "DISP_OPLAT") == 1 || disp == 1 ||
                    disp >= 8 || (disp == 3 && t.year >= 2018);
  return full ? 100 : 80;
}

int dispensary_percent(NamingTables& t, storage::WorkArea& row, int profil) {
  if (profil != 0) return 0;
  const int pr = field_num(row, "PR");
  return pr != 0 ? pr : outpatient_percent(t, row);
}

// A percent stored in PR outranks the derived one, and 0 means that none applies, as for a nonzero
// profil. Places 1, 2 and 7 follow the outpatient rule; elsewhere just the two day-stay cases
// below give 100.
int payment_percent(NamingTables& t, storage::WorkArea& row, int profil, bool inpatient_tables) {
  if (profil != 0) return 0;
  const int pr = field_num(row, "PR");
  if (pr != 0) return pr;
  const int place = field_num(row, "PLACE");
  if (place == 1 || place == 2 || place == 7) return outpatient_percent(t, row);
  // HMP_ID is not tested here, unlike in plain_day_row, so a dialysis day row with high-tech care
  // also gets 100.
  if (day_purpose(row) && field_num(row, "KSG_SLUCH") == 0 && speciality_has_tag(t.DOC, "DIAL")) return 100;
  if (inpatient_tables && plain_day_row(row)) return 100;
  return 0;
}

// Shortens the fixed-width numbers that group_name put before the names. The last row sets the
// width for profil 4, so the rows should come sorted with the widest KPG at the end.
void PNAMEKPG(std::vector<reports::Row>& rows, const std::vector<reports::REPCOL>& cols, int profil) {
  if (rows.empty()) return;
  auto name_of = [](const reports::Row& r) { return r.empty() || !r[0].is_string() ? std::string() : r[0].str(); };
  const std::size_t width = xbase::alltrim(name_of(rows.back()).substr(0, 3)).size();
  const int first_width = cols.empty() ? 0 : cols[0].width;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string name = name_of(rows[i]);
    // Shorter names cannot hold the ten places and the blank after them, so they stay as they are;
    // this also skips empty rows and first cells that are not text.
    if (name.size() < 11) continue;
    const std::string ksg(xbase::alltrim(name.substr(4, 6)));
    const std::string kpg = name.substr(0, 3);
    std::string number;
    if (!ksg.empty()) {
      number = ksg;
    } else if (profil == 4) {
      const std::string trimmed(xbase::rtrim(kpg));
      // Keeps the rightmost characters so that the numbers line up: with a last KPG of 12 the
      // width is 2, and "  3" becomes " 3".
      number = trimmed.size() > width ? trimmed.substr(trimmed.size() - width) : trimmed;
    } else {
      number = std::string(xbase::ltrim(kpg));
    }
    std::string renamed = number + "." + (name.size() > 11 ? name.substr(11) : std::string());
    if (profil == 5) {
      if (!ksg.empty()) {
        CHANGEN_C(rows, cols, i, 4);
      } else {
        // A row without a KSG is a heading in profil 5 and is centred between dashes over the
        // first column.
        renamed = xbase::padc(renamed, first_width, '-');
      }
    }
    // Stored after CHANGEN_C has run, so the shortened name is what the first cell ends up with.
    rows[i][0] = xbase::Value(renamed);
  }
}

}  // namespace lorgis::forms
