// The record identifiers and the links between records: GUID1 (PCHGUID1), the
// case link GUID2 (PCHGUID2), the bed link GUID3 (PCHGUID3) and PDEFSPEC1.
#include "import/checks/care/record_links.h"

#include <algorithm>

#include "app/lookup_guard.h"
#include "import/loop/record_derive.h"
#include "import/stays/stay_history.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using S = std::string;

// The bed groups of the stay split and their codes: own bed, referenced
// bed; group 11 changed its codes with the report period 202301.
struct BedGroupRow {
  int group;
  BedGroupCodes codes;
  BedGroupCodes before_202301;
};
// In each pair the first code is for the bed carrying GUID3, the second for the bed it names. Just
// group 11 differs between the two pairs.
constexpr BedGroupRow kBedGroups[] = {
    {1, {1194, 1201}, {1194, 1201}},  {2, {1196, 1203}, {1196, 1203}},  {3, {1195, 1202}, {1195, 1202}},
    {5, {1413, 1417}, {1413, 1417}},  {6, {1414, 1418}, {1414, 1418}},  {7, {1415, 1419}, {1415, 1419}},
    {8, {1416, 1420}, {1416, 1420}},  {10, {1552, 1553}, {1552, 1553}}, {11, {1938, 1939}, {1831, 1832}},
    {12, {1837, 1838}, {1837, 1838}}, {13, {1840, 1841}, {1840, 1841}},
};

// The specialty's PARAM_EX from DOC, looked up by the code right-aligned in four places.
std::string tags_of(const CheckArgs& a, int cod_spec) {
  return S(xbase::alltrim(a.ref.DOC.find(xbase::str(cod_spec, 4, 0)).raw("PARAM_EX")));
}

// What the links read of the record a GUID2 names.
struct Target {
  int place = 0, obr_vis = 0;
  std::string tags;
};

// Follows GUID2 to the record whose GUID1 it equals and returns the few values the link rules
// compare. An empty optional means no such record; a failed seek or restore comes back as an error
// instead.
Result<std::optional<Target>> target_of(CheckArgs& a, const std::string& guid2) {
  storage::WorkArea& src = a.rec.area();
  // Without the GUID1 order nothing can be sought, so the answer is the same as for a missing
  // record and PCHGUID2 reports 1444.
  if (kGuid1Order > src.index_count()) return std::optional<Target>();
  // The records of a case come one after another and name the same record:
  // its answer is kept for the next one (see CaseSeek).
  CaseSeek& seek = a.ctx.file.by_guid2;
  const CaseSeek::LinkTarget* kept = seek.target.find(guid2);
  if (!kept) {
    app::PositionGuard back(src, kGuid1Order, app::PositionGuard::SeekNext{});
    LORGIS_TRY(back.status());
    LORGIS_TRY(src.seek_key(guid2));
    CaseSeek::LinkTarget t;
    t.found = src.found() && !src.eof();
    if (t.found) {
      // a.rec reads from the row the work area stands on, so after the seek these are the values
      // of the named record, not of the one under check.
      t.place = a.rec.n("PLACE"_f);
      t.obr_vis = a.rec.n("OBR_VIS"_f);
      t.tags = tags_of(a, a.rec.n("COD_SPEC"_f));
    }
    // The area must be back on the record under check before returning, since the caller goes on
    // reading a.rec.
    LORGIS_TRY(back.restore());
    // A miss is kept too, with found false, so a GUID2 that leads nowhere is not sought again
    // while its entry is kept.
    kept = &seek.target.keep(guid2, std::move(t));
  }
  if (!kept->found) return std::optional<Target>();
  return std::optional<Target>(Target{kept->place, kept->obr_vis, kept->tags});
}

// Returns 0 for a bed that has no group; kBedGroups has no row 0, so bed_group_codes then gives no
// code and nothing is reported.
int bed_group(const ImportContext& ctx, std::uint32_t recno) {
  ctx.file.slice.note(recno);
  for (const auto& [bed, group] : ctx.file.AGRPBED)
    if (bed == recno) return group;
  return 0;
}

bool dental(int place) { return place == 7; }

// The dialysis tag of a specialty: 1 for {DIAL=1}, 2 for {DIAL=2}, else 0.
int dial_tag(const std::string& tags) { return has_tag(tags, "{DIAL=1}") ? 1 : has_tag(tags, "{DIAL=2}") ? 2 : 0; }

// A record of a polyclinic or hospital file that opens a case, and the
// code it gets when its GUID2 names another record; 0 when it opens none.
int case_opener_code(CheckArgs& a) {
  // The order of the tests decides the code when several apply: a place 1 record with both LDIAL
  // and a dispensary type gets 878, not 887.
  if (a.ctx.record.LDIAL && a.loop.place == 1) return 878;
  if (a.loop.disp_typ != 0) return 887;
  if (a.loop.obr_vis == 1) return 886;
  if (a.hospital_type() && a.rec.n("RSLT"_f) != 0) return 1205;
  return 0;
}

// Handles dialysis services (detail 3, place 1) and visits of an appeal (obr_vis 2). Other
// dependent records pass through without a further test.
Status dependent_links(CheckArgs& a, const std::optional<Target>& target, const S& g) {
  const bool filled = !a.rec.text("GUID2"_f).empty();
  if (a.loop.detail == 3 && a.loop.place == 1) {
    if (!filled) {
      report(a, Finding::error(875));
      return ok_status();
    }
    // PCHGUID2 has already reported the missing record as 1444, so there is nothing to compare and
    // no second error.
    if (!target) return ok_status();
    const std::string& own = a.ctx.record.CPARAM_EX;
    const int tag = dial_tag(own);
    // The named record must be at place 1, must not itself be a service, and must carry the same
    // non-zero dialysis tag. The code follows the record's own tag: own 2 against 1 gives 889, own
    // 1 against 2 or no own tag gives 879.
    if (target->place != 1 || has_tag(target->tags, "{DETAIL=3}") || tag == 0 || tag != dial_tag(target->tags))
      report(a, Finding::error(tag == 2 ? 889 : 879, g));
  } else if (a.loop.obr_vis == 2) {
    if (!filled) {
      report(a, Finding::error(924));
      return ok_status();
    }
    // A visit must name a record with obr_vis 1, and either both are at the dental place or
    // neither is.
    if (target && (target->obr_vis != 1 || dental(target->place) != dental(a.loop.place)))
      report(a, Finding::error(892, g));
  }
  return ok_status();
}

}  // namespace

std::optional<BedGroupCodes> bed_group_codes(int group, const std::string& report_period) {
  // Periods are YYYYMM text, so comparing strings compares dates. Group 11 gives 1831 and 1832 for
  // "202212", but 1938 and 1939 for "202301".
  for (const BedGroupRow& r : kBedGroups)
    if (r.group == group) return report_period >= "202301" ? r.codes : r.before_202301;
  return std::nullopt;
}

Result<std::uint32_t> record_of_guid1(RecordView& rec, const std::string& guid1) {
  storage::WorkArea& src = rec.area();
  if (kGuid1Order > src.index_count()) return std::uint32_t{0};
  app::PositionGuard back(src, kGuid1Order, app::PositionGuard::SeekNext{});
  LORGIS_TRY(back.status());
  LORGIS_TRY(src.seek_key(guid1));
  // The number is taken before the restore, which moves the area off the record found.
  const std::uint32_t found = src.found() && !src.eof() ? src.recno() : 0;
  LORGIS_TRY(back.restore());
  return found;
}

namespace {

// Every letter a digit or one of A..F. Asked of every record's GUID1: a
// plain test per letter, not a search of the allowed set for each.
bool upper_hex(std::string_view g) {
  return std::all_of(g.begin(), g.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

}  // namespace

// The length is tested first and the letters just for a GUID1 of 32 characters, so one record gets
// at most one 734.
Status PCHGUID1(CheckArgs& a) {
  const S g = a.rec.text("GUID1"_f);
  if (g.empty()) {
    report(a, Finding::error(738));
    return ok_status();
  }
  if (g.size() != 32)
    report(a, Finding::error(734, S("GUID1 должен состоять из 32 символов"_cp) + " (GUID1=" + g + ")"));
  else if (!upper_hex(g))
    report(a, Finding::error(734, S("GUID1 должен состоять из следующих символов '0123456789ABCDEF'"_cp) +
                                      " (GUID1=" + g + ")"));
  return ok_status();
}

// First follows a filled GUID2, then applies the rules by the record's role: dependent records go
// to dependent_links, while the rest either open a case or stand alone. A 1444 does not end the
// check, so a role error can follow it.
Status PCHGUID2(CheckArgs& a) {
  const S guid2 = a.rec.text("GUID2"_f);
  const S g = "(Guid2='" + guid2 + "')";
  std::optional<Target> target;
  if (!guid2.empty()) {
    // The seek takes the stored form of the field; the trimmed text serves for comparisons and
    // messages.
    auto t = target_of(a, a.rec.stored("GUID2"_f));
    if (!t) return t.take_error();
    target = *t;
    if (!target) report(a, Finding::error(1444, g));
  }
  const int nvid = a.ctx.run.NVID;
  // A record is dependent when it has a detail kind, is a visit of an appeal, or is a hospital
  // record with RSLT 0.
  const bool dependent = a.loop.detail != 0 || a.loop.obr_vis == 2 || (a.hospital_type() && a.rec.n("RSLT"_f) == 0);
  if (dependent) return dependent_links(a, target, g);
  if (!guid2.empty()) {
    if (nvid == 3 || nvid == 4) {
      report(a, Finding::error(874, g));
    } else if (nvid == 1 || nvid == 2) {
      // Code 0 means the record opens no case and may not have a GUID2 at all. A case opener may
      // name itself, so its code is reported just when GUID2 differs from its own GUID1.
      if (const int code = case_opener_code(a); code == 0)
        report(a, Finding::error(873, g));
      else if (guid2 != a.rec.text("GUID1"_f))
        report(a, Finding::error(code, "(GUID1=" + a.rec.text("GUID1"_f) + ", GUID2=" + guid2 + ")"));
    }
    return ok_status();
  }
  // From here GUID2 is empty and the record is not dependent, so what remains is to report the
  // kinds that need a link.
  if (nvid == 1 && ((a.ctx.record.LDIAL && a.loop.place == 1) || a.loop.disp_typ != 0 || a.loop.obr_vis != 0))
    report(a, Finding::error(876, g));
  else if ((nvid == 1 || nvid == 2) && (a.loop.usl_ok == 1 || a.loop.usl_ok == 2))
    report(a, Finding::error(1206, g));
  return ok_status();
}

namespace {

// The pointer leads into h.bed_rows and holds as long as that list is unchanged; null means no bed
// has this GUID1.
const BedRow* bed_with_guid1(const StayHistory& h, const S& guid) {
  for (const BedRow& b : h.bed_rows)
    if (xbase::rtrim(b.guid1) == guid) return &b;
  return nullptr;
}

bool names_dialysis_service(const ImportContext& ctx, const S& guid) {
  return std::any_of(ctx.record.AUSLDIAL.begin(), ctx.record.AUSLDIAL.end(),
                     [&](const DialysisRow& r) { return xbase::rtrim(r.guid1) == guid; });
}

// Gives 0 when the record is not among the stay's bed rows.
int own_bed_number(const CheckArgs& a) {
  for (const BedRow& b : a.ctx.record.AHISTORY.bed_rows)
    if (b.recno == a.rec.recno()) return b.bed_no;
  return 0;
}

// Compared from period 202406 on; an earlier service may differ from its bed in P_PER.
void p_per_link(CheckArgs& a, const BedRow& b, const S& t) {
  if (a.loop.period < "202406" || a.rec.n("P_PER"_f) == b.p_per) return;
  report(a, Finding::error(2130, S("(на записи по услуге диализа P_Per='"_cp) + shown_trimmed(a.rec, "P_PER") +
                                     S("', на записи койки P_Per='"_cp) + xbase::str(b.p_per, 1, 0) + "') " + t));
}

// A dialysis service of a hospital stay against the bed it names.
void dialysis_service_bed(CheckArgs& a, const BedRow& b, const S& t) {
  // With usl_ok 2 the place, department and diagnosis tests below do not apply: a bed with
  // over_base set gives 2044, otherwise P_PER is compared.
  if (a.loop.usl_ok == 2) {
    if (b.over_base != 0)
      report(a, Finding::error(2044, t));
    else
      p_per_link(a, b, t);
    return;
  }
  // This error stands apart from the chain below, so it can appear together with one more. In the
  // chain the first mismatch ends the comparison, and P_PER is reached when the diagnosis,
  // department and place tests all pass.
  if (b.ksg == 0 && b.hmp_id == 0) report(a, Finding::error(1680, t));
  const S dq = "\"";
  if (b.place == 14 && xbase::rtrim(b.cod_mkb) != "N18.5" && b.cod_mkb1.find("N18.5") == S::npos) {
    report(a, Finding::error(1422, t + S(". На записи койки COD_MKB="_cp) + dq + S(xbase::rtrim(b.cod_mkb)) + dq +
                                       ", COD_MKB1=" + dq + b.cod_mkb1 + dq));
  } else if (a.rec.n("PODR"_f) != b.podr) {
    report(a, Finding::error(1163, S("(на записи по услуге диализа PODR='"_cp) + num_trim(a.rec.num("PODR"_f)) +
                                       S("', на записи койки PODR='"_cp) + num_trim(b.podr) + "') " + t));
  } else if (a.loop.place != b.place) {
    report(a, Finding::error(1559, S("(на записи по услуге диализа PLACE='"_cp) + shown_trimmed(a.rec, "PLACE") +
                                       S("', на записи койки PLACE='"_cp) + xbase::str(b.place, 2, 0) + "') " + t));
  } else {
    p_per_link(a, b, t);
  }
}

Status dialysis_guid3(CheckArgs& a, const S& guid3, const S& t) {
  if (guid3.empty()) {
    report(a, Finding::error(a.loop.place == 1 ? 1235 : 1188));
    return ok_status();
  }
  // Outside hospital files there is no bed to look for: GUID3 must simply repeat GUID2.
  if (!a.hospital_type()) {
    if (guid3 != a.rec.text("GUID2"_f)) report(a, Finding::error(1236, t));
    return ok_status();
  }
  // Stays null unless the last branch finds a bed, so the bed comparison is skipped after each of
  // the errors here.
  const BedRow* b = nullptr;
  if (guid3 == a.rec.text("GUID1"_f))
    report(a, Finding::error(1189, t + " (GUID1=" + a.rec.text("GUID1"_f) + ")"));
  else if (names_dialysis_service(a.ctx, guid3))
    report(a, Finding::error(1190, t));
  else if (b = bed_with_guid1(a.ctx.record.AHISTORY, guid3); b == nullptr)
    report(a, Finding::error(1191, t));
  if (b) dialysis_service_bed(a, *b, t);
  return ok_status();
}

// An additional-payment bed: its own bed group, then the bed it names.
void extra_bed_guid3(CheckArgs& a, const S& guid3, const S& t) {
  const S& rp = a.report_period();
  if (guid3 == a.rec.text("GUID1"_f)) {
    report(a, Finding::error(1189, t + " (GUID1=" + a.rec.text("GUID1"_f) + ")"));
    return;
  }
  // This tests the bed that carries the link and does not return, so an error on the named bed can
  // follow. With the record's bed in group 1, for example, the own code 1194 is reported.
  if (a.rec.n("KSG"_f) == 0) {
    report(a, Finding::error(1193, t));
  } else if (auto c = bed_group_codes(bed_group(a.ctx, a.rec.recno()), rp)) {
    report(a, Finding::error(c->own, t));
  }
  // Dialysis services are looked up before beds, so a link to a service gets 1197 rather than the
  // "no such bed" code 1198.
  if (names_dialysis_service(a.ctx, guid3)) {
    report(a, Finding::error(1197, t));
    return;
  }
  const BedRow* b = bed_with_guid1(a.ctx.record.AHISTORY, guid3);
  const S dq = "\"";
  if (b == nullptr) {
    report(a, Finding::error(1198, t));
  } else if (b->ksg == 0) {
    report(a, Finding::error(1199, t));
  } else if (const int own = own_bed_number(a); b->bed_no > own) {
    // The named bed must not have a higher number than the bed that refers to it: bed 2 may name
    // bed 1, but naming bed 3 gives 796.
    report(a, Finding::error(796, t + S(": № койки "_cp) + dq + S("основного"_cp) + dq + S(" заболевания - "_cp) +
                                      num_trim(b->bed_no) + S(", № койки,которая на нее ссылается, - "_cp) +
                                      num_trim(own)));
  } else if (!xbase::rtrim(b->guid3).empty()) {
    // Links may not be chained: a bed that is named must not carry a GUID3 of its own.
    report(a, Finding::error(1200, t + S(" На койке "_cp) + dq + S("основного"_cp) + dq + S(" заболевания Guid3="_cp) +
                                       S(xbase::rtrim(b->guid3))));
  } else if (auto c = bed_group_codes(bed_group(a.ctx, b->recno), rp)) {
    report(a, Finding::error(c->referenced, t));
  }
}

}  // namespace

Status PCHGUID3(CheckArgs& a) {
  const S guid3 = a.rec.text("GUID3"_f);
  const S t = "(Guid3='" + guid3 + "')";
  // Dialysis services go first because for them an empty GUID3 is itself an error, while for other
  // records it ends the check.
  if (a.loop.detail == 3) return dialysis_guid3(a, guid3, t);
  if (guid3.empty()) return ok_status();
  if (a.ctx.run.NVID != 2) {
    report(a, Finding::error(1204, t));
    return ok_status();
  }
  extra_bed_guid3(a, guid3, t);
  return ok_status();
}

// Writes the summary record's specialty into the records sharing this GUID2. It does nothing
// unless the first record of the case is an outpatient summary naming itself.
Status PDEFSPEC1(CheckArgs& a) {
  if (a.rec.text("GUID2"_f).empty()) return ok_status();
  auto orders = file_orders(a);
  if (!orders) return orders.take_error();
  const StayOrders& o = **orders;
  const StayOrders::Span span = o.case_of(a.rec.stored("GUID2"_f));
  // The span is half-open over o.by_case, so equal ends mean the case has no records.
  if (span.begin == span.end) return ok_status();
  storage::WorkArea& src = a.rec.area();
  app::PositionGuard back(src, 0);
  LORGIS_TRY(back.status());
  LORGIS_TRY(src.go_to(o.by_case[span.begin]));
  // The area now stands on the first record of the case, which counts as the summary when GUID1
  // equals GUID2 and USL_OK is 3. Otherwise nothing is written.
  if (a.rec.stored("GUID1"_f) != a.rec.stored("GUID2"_f) || a.rec.n("USL_OK"_f) != 3) return back.restore();
  // Both values are fixed before the loop moves the area; read inside it, COD_SPEC would come from
  // each record in turn.
  const xbase::Value specialty(a.rec.n("COD_SPEC"_f));
  const xbase::Value kind(a.ctx.record.LDIAL ? 1 : 2);
  for (std::uint32_t p = span.begin; p < span.end; ++p) {
    LORGIS_TRY(src.go_to(o.by_case[p]));
    LORGIS_TRY(a.rec.put("SPEC1_V"_f, specialty));
    LORGIS_TRY(a.rec.put("SPEC1_T"_f, kind));
  }
  // Returning the restore's status passes on a failure to get back to the record under check.
  return back.restore();
}

Status case_specialty(CheckArgs& a) {
  const bool dialysis_case = a.loop.place == 1 && a.ctx.record.LDIAL && a.loop.detail != 3;
  const bool appeal = a.ctx.run.NVID == 1 && a.loop.usl_ok == 3 && a.loop.obr_vis == 1 && a.report_period() < "202211";
  // The condition groups as (dialysis_case || appeal), so either one starts the copying.
  return dialysis_case || appeal ? PDEFSPEC1(a) : ok_status();
}

}  // namespace lorgis::import
