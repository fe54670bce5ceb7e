/*
 * Sets up a small, self-contained surrounding for tests of the import record loop and reads back
 * what the loop reported. RecordBuilder supplies the field values of one record, small_reference
 * fills the lookup tables held in memory, and LoopHarness joins them with a temporary folder, a
 * workspace and a run context. Its prepare step writes the records to disk and opens the tables;
 * then run passes them through the whole loop, while run_probes calls one check directly on the
 * first record. A test changes the context, the reference data or the extra fields after
 * constructing the harness and before prepare or run, because the tables are built and opened
 * there. Results come back as rows of the error table, as text lists, or as the errors held in the
 * context.
 */
#include "test_kit.h"

#include "import/money/billing_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"
#include "text/cp866.h"

namespace lorgis::import::testkit {

namespace {

using xbase::Value;
using V = std::vector<Value>;

using lorgis::text::str;

// Splits each pair into two parallel vectors, so row i and key i belong together. The rows stay in
// the order given, and nothing checks a key against the values of its row: whoever adds a row must
// spell the key to match.
KeyedCopy keyed(std::vector<std::string> fields, std::vector<std::pair<std::string, V>> rows) {
  std::vector<V> values;
  std::vector<std::string> keys;
  for (auto& [k, v] : rows) {
    keys.push_back(k);
    values.push_back(v);
  }
  return KeyedCopy(TableCopy(std::move(fields), std::move(values), std::move(keys)));
}

}  // namespace

// Each entry gives name, type, width and decimals; a numeric width includes the decimal point, so
// 8 with 5 decimals leaves two digits before it. This list decides what reaches the disk:
// make_working_copy passes over a builder value whose field is neither here nor among the extra
// fields, and reports no error. A test that sets a new field must therefore have it declared in
// one of the two places.
std::vector<storage::FieldSpec> working_copy_fields() {
  return {
      {"NUMBER", 'C', 20, 0},   {"SPOLIC", 'C', 10, 0},   {"VPOLIC", 'N', 1, 0},    {"NOVOR", 'C', 9, 0},
      {"OKATO_OMS", 'C', 11, 0}, {"FAMILY", 'C', 40, 0},  {"NAME", 'C', 40, 0},     {"FATHER", 'C', 40, 0},
      {"SEX", 'N', 1, 0},       {"DATE", 'D', 8, 0},      {"FAM_P", 'C', 40, 0},    {"IM_P", 'C', 40, 0},
      {"OT_P", 'C', 40, 0},     {"SEX_P", 'N', 1, 0},     {"DATE_P", 'D', 8, 0},    {"SNILS", 'C', 14, 0},
      {"ATTACH", 'N', 4, 0},    {"COD_LPU", 'N', 4, 0},   {"PLACE", 'N', 2, 0},     {"PURPOSE", 'C', 2, 0},
      {"COD_SPEC", 'N', 4, 0},  {"USL_OK", 'N', 1, 0},    {"VIDPOM", 'N', 2, 0},    {"FOR_POM", 'N', 1, 0},
      {"SG", 'N', 1, 0},        {"DET", 'N', 1, 0},       {"IDDOCT", 'C', 25, 0},   {"NHISTORY", 'C', 50, 0},
      {"COD_MKB", 'C', 7, 0},   {"DATE_BEG", 'D', 8, 0},  {"DATE_END", 'D', 8, 0},  {"DATE_POST", 'D', 8, 0},
      {"DATE_VIPIS", 'D', 8, 0}, {"VISIT_DATE", 'D', 8, 0}, {"VISIT_NXT", 'D', 8, 0}, {"TIME_BEG", 'C', 5, 0},
      {"TIME_END", 'C', 5, 0},  {"ISHOD", 'N', 3, 0},     {"RSLT", 'N', 3, 0},      {"COD_PRER", 'N', 2, 0},
      {"BED_REAN", 'N', 4, 0},  {"BED_CARE", 'N', 4, 0},  {"KPG", 'N', 3, 0},       {"KSG", 'N', 3, 0},
      {"MODEL_ID", 'N', 2, 0},  {"KZ", 'N', 8, 5},        {"KOEF_UP", 'N', 8, 5},   {"HMP_ID", 'N', 4, 0},
      {"K_ZP", 'N', 8, 5},
      {"VID_HMP", 'C', 12, 0},  {"METOD_HMP", 'N', 4, 0}, {"MEDUS_ID", 'C', 254, 0}, {"UET", 'N', 5, 2},
      {"TARIF", 'N', 10, 2},    {"DELETED", 'N', 1, 0},   {"PR_NOV", 'N', 1, 0},    {"DEL_PREV", 'N', 1, 0},
      {"GUID1", 'C', 32, 0},    {"GUID2", 'C', 32, 0},    {"GUID3", 'C', 32, 0},    {"OBR_VIS", 'N', 1, 0},
      {"P_OTK", 'N', 1, 0},     {"LPU_FROM", 'N', 4, 0},  {"ATTACH_VIS", 'N', 4, 0}, {"SP_SPEC", 'N', 3, 0},
      // Working fields of the intake.
      {"DISP_TYP", 'N', 2, 0},  {"DISP_SPEC", 'N', 4, 0}, {"DETAIL", 'N', 1, 0},    {"DIAL", 'N', 1, 0},
      {"OVER_BASE", 'N', 2, 0}, {"KVAL", 'C', 1, 0},      {"DATE_RUL", 'D', 8, 0},  {"CATEGORY", 'N', 1, 0},
      {"MUT_FD", 'N', 1, 0},    {"BED_STAT", 'N', 6, 0},  {"AGE_DISP", 'N', 5, 2},  {"DISP_LEVEL", 'N', 1, 0},
      {"NSCHET", 'C', 15, 0},   {"DSCHET", 'D', 8, 0},
      // Insurer, unified number and territory of insurance.
      {"COD_SMO", 'C', 2, 0},   {"UIP", 'C', 16, 0},      {"OKATOG", 'C', 11, 0},
      // Sanctions and their act.
      {"SANK", 'N', 3, 0},      {"S_TIP", 'N', 1, 0},     {"DATE_ACT", 'D', 8, 0},  {"NUM_ACT", 'C', 20, 0},
      {"REV_ID", 'N', 6, 0},
      // Payment method, purpose, diagnoses and their attributes.
      {"IDSP", 'N', 2, 0},      {"P_CEL", 'C', 3, 0},     {"GZ", 'C', 2, 0},
      {"PR_D_N", 'N', 1, 0},    {"DS1_PR", 'N', 1, 0},    {"C_ZAB", 'N', 1, 0},     {"COD_MKB0", 'C', 7, 0},
      {"COD_MKB1", 'C', 100, 0}, {"COD_MKB2", 'C', 100, 0},
      // Tariff size and date.
      {"SIZETAR_ID", 'N', 2, 0}, {"PR", 'N', 3, 0},        {"DATE_TAR", 'D', 8, 0},
      // Fragments of cancer cases, drugs, staff and devices.
      {"DS_ONK", 'N', 1, 0},    {"REAB", 'N', 1, 0},      {"WEI", 'N', 5, 1},       {"XFILE", 'C', 30, 0},
      {"CRIT_EX", 'C', 60, 0},  {"VID_VME", 'C', 254, 0}, {"ONK_SL", 'C', 254, 0},  {"ONK_USL", 'C', 254, 0},
      {"ONK_USL1", 'C', 254, 0}, {"ONK_USL2", 'C', 254, 0}, {"NAPR", 'C', 254, 0},  {"CONS", 'C', 254, 0},
      {"LEK_PR", 'C', 254, 0},  {"LEK_PR1", 'C', 254, 0}, {"MR_USL_N", 'C', 254, 0}, {"MED_DEV", 'C', 254, 0},
      {"NAZ", 'C', 254, 0},     {"TEL", 'C', 20, 0},      {"VBR", 'N', 1, 0},       {"DISP_ORG", 'N', 1, 0},
      // Identity: reliability codes, special cases, document, social category.
      {"DOST", 'C', 12, 0},     {"DOST_P", 'C', 12, 0},   {"OS_SLUCH", 'C', 10, 0}, {"DOCTYPE", 'C', 2, 0},
      {"DOCSER", 'C', 10, 0},   {"DOCNUM", 'C', 20, 0},   {"DOCDATE", 'D', 8, 0},   {"DOCORG", 'C', 100, 0},
      {"SOC", 'C', 3, 0},
      // Stays, cases and billing groups.
      {"ID_GOSPIT", 'N', 6, 0}, {"ID_SLUCH", 'N', 2, 0},  {"KSG_OPLAT", 'N', 1, 0}, {"KSG_SLUCH", 'N', 3, 0},
      {"KPG_SLUCH", 'N', 3, 0}, {"IDC", 'N', 6, 0},       {"SPEC1_T", 'N', 1, 0},   {"SPEC1_V", 'N', 4, 0},
      {"SPEC1_FLD", 'C', 50, 0}, {"SL_KOEF", 'C', 100, 0},
      {"VNOV_M", 'C', 20, 0},   {"P_PER", 'N', 1, 0},     {"PODR", 'N', 6, 0},      {"BED_PATHOL", 'N', 5, 0},
      {"MYKSG", 'N', 3, 0},     {"MYKPG", 'N', 3, 0},     {"DRUG_MODE", 'N', 1, 0},
      // Referral.
      {"NPR_MO", 'C', 6, 0},    {"NPR_DATE", 'D', 8, 0},
      {"LPU_TO", 'N', 4, 0},    {"LPU_REF", 'N', 4, 0},
      // Ambulance calls.
      {"SP_DATE", 'D', 8, 0},   {"SP_TIME", 'C', 5, 0},   {"SP_REAS", 'N', 2, 0},   {"SP_VID", 'N', 2, 0},
      {"SP_BRIG", 'N', 2, 0},   {"SP_FROM", 'N', 2, 0},   {"SP_TRAG", 'N', 2, 0},   {"SP_KM", 'N', 6, 1},
      {"SP_DT1", 'C', 16, 0},   {"SP_DT2", 'C', 16, 0},   {"SP_DT3", 'C', 16, 0},   {"SP_DT4", 'C', 16, 0},
      // Stay fields, the high-tech ticket, newborn weight, disability.
      {"TYP_VIPIS", 'N', 1, 0}, {"VB_P", 'N', 1, 0},      {"NPL", 'N', 1, 0},       {"TAL_D", 'D', 8, 0},
      {"TAL_P", 'D', 8, 0},     {"TAL_NUM", 'C', 17, 0},  {"VNOV_D", 'N', 4, 0},    {"INV", 'C', 1, 0},
      {"MSE", 'N', 1, 0},       {"CNT_VISIT", 'N', 2, 0},
      // Procedure counts and the additional dialysis tariff.
      {"BED_DAY", 'N', 4, 0},   {"TARIF_DOP", 'N', 10, 2}, {"DATE_TAR_D", 'D', 8, 0},
      // Dispensary fields, additional attributes, oncology follow-up.
      {"DISP_OUT", 'N', 1, 0},  {"RES_DOSM", 'N', 1, 0},  {"NAT_ADD", 'C', 254, 0}, {"STIMULZR", 'C', 254, 0},
  };
}

// The federal service of the kit's paraclinic records.
constexpr std::string_view kKitService = "A06.09.007";

// The region prefix is followed by the number zero-padded to four digits, so 55 ends in "0055".
// The records' NPR_MO and the MCOD rows of the kit's registers are both made here, which keeps
// them equal.
std::string federal_code(int mo) { return std::string(kKitRegion) + xbase::strzero(mo, 4); }

// Lays down values common to all kinds of record, then lets the branch for nvid replace or add its
// own. Nothing is recomputed later: a test that changes one value through set must also change
// those that depend on it.
RecordBuilder::RecordBuilder(int nvid, int mo, std::string_view yyyymm) {
  xbase::Date first = xbase::stod(std::string(yyyymm) + "01");
  // Nine days after the first is the tenth: for "202406" this is 10 June 2024. The common dates
  // all use it, so a record lasts one day unless its branch moves the start.
  xbase::Date day = xbase::add_days(first, 9);
  // GUID1 starts as a short name built from the period, such as "G202406", and is the same for
  // each record of that period. make_working_copy tells such names apart by adding the record's
  // number.
  values_ = {
      {"NUMBER", Value("1234567")},          {"VPOLIC", Value(1)},       {"NOVOR", Value("0")},
      {"FAMILY", Value(str("ИВАНОВ"_cp))},     {"NAME", Value(str("ИВАН"_cp))}, {"FATHER", Value(str("ИВАНОВИЧ"_cp))},
      {"SEX", Value(1)},                     {"DATE", Value(xbase::stod("19510307"))},
      {"SNILS", Value("")},                  {"COD_LPU", Value(mo)},    {"ATTACH", Value(mo)},
      {"IDDOCT", Value("s11223344595")},     {"NHISTORY", Value("123/45")}, {"COD_MKB", Value("J06.9")},
      {"DATE_BEG", Value(day)},              {"DATE_END", Value(day)},  {"DATE_POST", Value(day)},
      {"DATE_VIPIS", Value(day)},            {"VISIT_DATE", Value(day)}, {"ISHOD", Value(1)},
      {"RSLT", Value(1)},                  {"GUID1", Value("G" + std::string(yyyymm))},
      {"COD_SMO", Value("1 ")},               {"C_ZAB", Value(1)},
      // A birth certificate: valid at any age.
      {"DOCTYPE", Value("3")},               {"DOCSER", Value(str("XIV-АБ"_cp))}, {"DOCNUM", Value("123456")},
      {"DOCDATE", Value(xbase::stod("20010320"))}, {"DOCORG", Value(str("ОВД района"_cp))},
  };
  // The default branch takes any kind other than 2, 3 and 4 as a polyclinic visit, so an
  // unexpected nvid still gives a filled record rather than a failure.
  switch (nvid) {
    case 2:
      values_["PLACE"] = Value(5);
      values_["PURPOSE"] = Value(str("К"_cp));
      values_["USL_OK"] = Value(1);
      values_["COD_SPEC"] = Value(27);
      // The start and DATE_POST move together to the 2nd, while DATE_END and DATE_VIPIS keep the
      // 10th. Counted with both ends that is 10 - 2 + 1 = 9 days, the value BED_STAT gets below; a
      // test that shifts the dates has to set BED_STAT again.
      values_["DATE_BEG"] = Value(xbase::add_days(first, 1));
      values_["DATE_POST"] = Value(xbase::add_days(first, 1));
      values_["BED_STAT"] = Value(9);
      values_["VIDPOM"] = Value(31);
      values_["FOR_POM"] = Value(3);
      values_["IDSP"] = Value(33);
      // Chosen once for the common end day, the 10th. Setting another DATE_END afterwards does not
      // choose the model again.
      values_["MODEL_ID"] = Value(payment_model(day));
      values_["P_PER"] = Value(1);
      // A one-bed stay pays: it states the base rate.
      values_["TARIF"] = Value(25000.0);
      // This is a marker, not an identifier. make_working_copy replaces it with the GUID1 of the
      // record that closes the case, which cannot be known until all the records are together.
      values_["GUID2"] = Value(std::string(kOwnGuid));
      values_["VISIT_DATE"] = Value(xbase::Date());  // beds and calls have no visit date
      // A planned stay is referred (by the МО itself, the day before) and
      // lies in the kit's department.
      values_["NPR_MO"] = Value(federal_code(mo));
      values_["NPR_DATE"] = Value(first);
      values_["PODR"] = Value(kKitDepartment);
      break;
    case 4:
      values_["PLACE"] = Value(20);
      values_["PURPOSE"] = Value(str("С"_cp));
      values_["USL_OK"] = Value(4);
      values_["COD_SPEC"] = Value(27);
      values_["SP_SPEC"] = Value(1);
      // Replaces the common value 1, which the other branches keep.
      values_["C_ZAB"] = Value(0);
      values_["VISIT_DATE"] = Value(xbase::Date());
      // A call from 10:00 to 10:40 ended on the spot (result 1: no arrival).
      values_["TIME_BEG"] = Value("10:00");
      values_["TIME_END"] = Value("10:40");
      values_["SP_REAS"] = Value(2);
      values_["SP_VID"] = Value(1);
      values_["SP_BRIG"] = Value(1);
      values_["SP_FROM"] = Value(1);
      values_["SP_KM"] = Value(3.5);
      {
        // dtos gives eight digits, such as "20240610", which are cut into "2024-06-10T". With the
        // time added, "2024-06-10T10:00" is 16 characters and exactly fills the SP_DT fields. The
        // first three moments are written here, and SP_DT4 is left unset.
        const std::string d = xbase::dtos(day);
        const std::string iso = d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + "T";
        values_["SP_DT1"] = Value(iso + "10:00");
        values_["SP_DT2"] = Value(iso + "10:02");
        values_["SP_DT3"] = Value(iso + "10:15");
      }
      values_["VIDPOM"] = Value(21);
      values_["FOR_POM"] = Value(1);
      values_["IDSP"] = Value(36);
      break;
    case 3:
      values_["PLACE"] = Value(10);
      // An examination needs its own outcome and result in place of the common 1. Both 4s have
      // rows for condition of care 3 in the V012 and V009 copies.
      values_["ISHOD"] = Value(4);
      values_["RSLT"] = Value(4);
      values_["PURPOSE"] = Value(str("Л"_cp));
      values_["USL_OK"] = Value(3);
      values_["COD_SPEC"] = Value(27);
      values_["VIDPOM"] = Value(13);
      values_["FOR_POM"] = Value(3);
      values_["IDSP"] = Value(28);
      // The same constant goes into the V001 table that open_kit_v001 writes, so the service is
      // found there. A test that brings its own classifiers has to include it or set another
      // VID_VME.
      values_["VID_VME"] = Value(std::string(kKitService));
      // An examination is referred, on its day.
      values_["NPR_MO"] = Value(federal_code(mo));
      values_["NPR_DATE"] = Value(day);
      break;
    default:
      values_["PLACE"] = Value(1);
      values_["PURPOSE"] = Value(str("Л"_cp));
      values_["USL_OK"] = Value(3);
      values_["COD_SPEC"] = Value(27);
      values_["VIDPOM"] = Value(13);
      values_["FOR_POM"] = Value(3);
      values_["IDSP"] = Value(29);
      values_["P_CEL"] = Value("1.0");
      break;
  }
}

// Adds the field or replaces its earlier value, and returns the builder so that calls can be
// chained. The name is not checked here.
RecordBuilder& RecordBuilder::set(const std::string& field, xbase::Value v) {
  values_[field] = std::move(v);
  return *this;
}

// Counts the ticket's dates back from DATE_BEG as it stands at the moment of the call, so a test
// that moves the start must do so first. For a stay of kind 2 in "202406" the start is 2 June,
// which gives TAL_D 23 May and TAL_P 1 June. The number is 17 characters long, the full width of
// TAL_NUM.
RecordBuilder& RecordBuilder::high_tech_ticket() {
  const xbase::Date beg = values_["DATE_BEG"].date();
  return set("P_PER", 0)
      .set("TAL_D", Value(xbase::add_days(beg, -10)))
      .set("TAL_P", Value(xbase::add_days(beg, -1)))
      .set("TAL_NUM", Value("01.0001.00001.001"));
}

namespace {

// A field counts as filled when it is present, numeric and not zero, and either of the two is
// enough. Since the constructor fills both ISHOD and RSLT, a test makes an inner bed of a stay by
// setting both to 0.
bool closes_case(const RecordBuilder& b) {
  auto filled = [&](const char* f) {
    auto it = b.values().find(f);
    return it != b.values().end() && it->second.is_number() && it->second.num() != 0;
  };
  return filled("ISHOD") || filled("RSLT");
}

// The record whose GUID1 a kOwnGuid stands for: the record itself when it
// closes its case, else the nearest record of the same patient that
// closes one (later records first), as the beds of a stay name their
// discharge bed.
std::size_t case_head(const std::vector<RecordBuilder>& records, std::size_t n) {
  if (closes_case(records[n])) return n;
  // The at call throws when NUMBER is absent. The constructor sets it for each record, so this
  // holds as long as a test replaces the value and does not build the map another way.
  const Value& person = records[n].values().at("NUMBER");
  // A candidate must close its case, belong to the same patient and itself carry the kOwnGuid
  // marker. The last condition keeps out a closing record to which the test gave an explicit
  // GUID2, as that one belongs to a case of its own.
  auto same = [&](std::size_t i) {
    auto g2 = records[i].values().find("GUID2");
    return closes_case(records[i]) && g2 != records[i].values().end() && g2->second.is_string() &&
           g2->second.str() == kOwnGuid && records[i].values().at("NUMBER").str() == person.str();
  };
  // Later records are searched first, nearest first. With three beds of one patient where only the
  // third has an outcome, the first bed (n = 0) passes over record 1 and takes record 2.
  for (std::size_t i = n + 1; i < records.size(); ++i)
    if (same(i)) return i;
  // The decrement happens inside the condition, so the unsigned index runs from n - 1 down to 0
  // and the loop ends without using a wrapped value. For n = 0 the body does not run.
  for (std::size_t i = n; i-- > 0;)
    if (same(i)) return i;
  // With no closing record of the patient the record names itself, so GUID2 still receives a real
  // identifier and not the marker.
  return n;
}

}  // namespace

// Works in two phases: the records are written through a plain table, which is then closed and
// opened again in the workspace under the alias SRC. The first failure of any step is returned to
// the caller. Row n + 1 of the table is records[n], so tests can speak of records by their
// position.
Result<storage::WorkArea*> make_working_copy(storage::Workspace& ws, const std::string& dir,
                                             const std::vector<RecordBuilder>& records,
                                             const std::vector<storage::FieldSpec>& extra_fields) {
  const std::string path = dir + "/SRC.DBF";
  {
    std::vector<storage::FieldSpec> fields = working_copy_fields();
    // An extra field the kit already has is taken once, as the kit has it.
    for (const storage::FieldSpec& f : extra_fields)
      if (std::none_of(fields.begin(), fields.end(), [&](const storage::FieldSpec& k) { return k.name == f.name; }))
        fields.push_back(f);
    auto t = storage::DbfTable::create(path, fields);
    if (!t) return t.take_error();
    // A short GUID1 is a name: the record's number makes it unique, and
    // it is written as a well-formed identifier.
    std::vector<std::string> guid1s;
    // All identifiers are settled before any row is written, because an early bed may need the
    // GUID1 of a later one. Names under ten characters are expanded: the first record's "G202406"
    // becomes guid("G202406-1"). Since guid reads 16 characters, a name of nine still leaves six
    // digits for the number. A GUID1 that is not a string counts as an empty name and is expanded
    // too; longer values are taken as they are, duplicates included.
    for (const RecordBuilder& b : records) {
      const Value& g = b.values().at("GUID1");
      std::string guid1 = g.is_string() ? g.str() : std::string();
      guid1s.push_back(guid1.size() < 10 ? guid(guid1 + "-" + std::to_string(guid1s.size() + 1)) : guid1);
    }
    for (std::size_t n = 0; n < records.size(); ++n) {
      const RecordBuilder& b = records[n];
      LORGIS_TRY((*t)->append());
      for (const auto& [field, v] : b.values()) {
        // A value without a column is dropped silently. This lets the builder carry more than the
        // layout holds, but it also hides a misspelt field name.
        if ((*t)->field_slot(field) < 0) continue;
        LORGIS_TRY((*t)->put(field, v));
      }
      // Overwrites the short name that the loop above has just stored, so it has to come after the
      // loop.
      LORGIS_TRY((*t)->put("GUID1", Value(guid1s[n])));
      auto g2 = b.values().find("GUID2");
      // Likewise overwrites the stored marker, before the row is committed. A GUID2 set to
      // anything else stays as the test wrote it.
      if (g2 != b.values().end() && g2->second.is_string() && g2->second.str() == kOwnGuid)
        LORGIS_TRY((*t)->put("GUID2", Value(guid1s[case_head(records, n)])));
      LORGIS_TRY((*t)->commit());
    }
    // The table has to be closed before the workspace opens the same file exclusively.
    LORGIS_TRY((*t)->close());
  }
  auto wa = ws.use(path, "SRC", storage::ShareMode::kExclusive);
  if (!wa) return wa.take_error();
  LORGIS_TRY((*wa)->create_index(dir + "/SRC1.NTX", "GUID1"));
  // Order 0 is the natural record order. The index on GUID1 exists, but the records are read in
  // the order the test listed them, not sorted by identifier.
  LORGIS_TRY((*wa)->set_order(0));
  return *wa;
}

// The diagnoses of the kit's ICD-10 copy.
constexpr const char* kKitDiagnoses[] = {
    "A01",   "A01.1", "A16.1", "A16.2", "A16.3", "B01",   "C18.7", "C34",   "C50",   "C50.1", "C50.9", "C71.0",
    "C91.0", "D05.1", "D09",   "D10.0", "D44.9", "D45",   "D46.3", "D47.9", "D48",   "D70.0", "E11",   "E11.9",
    "E74",   "I10",   "I10.0", "I21.0", "I63.5", "J06.9", "J18.9", "K35.8", "N18.5", "O99.8", "P07.3", "S06.1",
    "S12.0", "S22.4", "S72.0", "T06.8", "U07.1", "Z00.0", "Z01.2", "Z25.8", "Z34.0"};

// Fills just enough of each table for the records of RecordBuilder to find their codes. Keys are
// written out as padded text, with numbers aligned to the right: specialty 27 in four columns is "
// 27". A key must agree with the values of its row in spelling and width, since a lookup goes by
// the key.
ReferenceData small_reference(int mo) {
  ReferenceData r;
  r.mo = mo;
  // add_specialty rebuilds this table from its own list of the same eight columns in the same
  // order, so a column added here has to be added there as well.
  r.DOC = keyed({"NPP", "NAME", "TYPED", "PARAM_EX", "SEX", "PRMP2", "PRVS4", "PURPOSE"},
                {{"  27", {Value(27), Value(str("Терапевт"_cp)), Value(0), Value(""), Value(2), Value(97), Value(76), Value("")}},
                 {"  49", {Value(49), Value(str("Педиатр"_cp)), Value(1), Value(""), Value(2), Value(68), Value(49), Value("")}},
                 {" 100", {Value(100), Value(str("Консультант КДЦ"_cp)), Value(0), Value("{KDC=1}"), Value(2), Value(97),
                           Value(76), Value("")}},
                 {" 101", {Value(101), Value(str("Гинеколог"_cp)), Value(0), Value(""), Value(0), Value(136), Value(2),
                           Value("")}}});
  r.PLAC = keyed({"PLACE", "COMMENT", "SOKR"}, {{" 1", {Value(1), Value(str("Поликлиника"_cp)), Value(str("пол."_cp))}},
                                                {" 5", {Value(5), Value(str("Стационар"_cp)), Value(str("стац."_cp))}},
                                                {" 7", {Value(7), Value(str("Стоматология"_cp)), Value(str("стом."_cp))}},
                                                {"10", {Value(10), Value(str("Параклиника"_cp)), Value(str("паракл."_cp))}},
                                                {"20", {Value(20), Value(str("Скорая"_cp)), Value(str("СМП"_cp))}}});
  // The key is the place in two columns followed by the purpose padded to two, four in all.
  r.PURP = keyed({"PLACE", "PURPOSE", "SOKR"}, {{str(" 5К "_cp), {Value(5), Value(str("К"_cp)), Value(str("кругл"_cp))}},
                                                {str(" 5Д "_cp), {Value(5), Value(str("Д"_cp)), Value(str("дн.ст"_cp))}},
                                                {str(" 7Л "_cp), {Value(7), Value(str("Л"_cp)), Value(str("леч."_cp))}},
                                                {str("20С "_cp), {Value(20), Value(str("С"_cp)), Value(str("выз."_cp))}},
                                                {str("10Л "_cp), {Value(10), Value(str("Л"_cp)), Value(str("обсл."_cp))}}});
  // The МО of the file and 99 lie in territory 500.
  // The МО of the file and 99 lie in territory 500; they give outpatient
  // and 24-hour care.
  r.LPU = keyed({"NPP", "NAME", "DATE_BEG", "DATE_END", "OKFS", "MASTER", "NPPPREV", "FOMC", "FIN_END", "SKOR_MP", "TYPE1",
                 "TYPE2"},
                {{xbase::str(mo, 4, 0), {Value(mo), Value(str("Больница"_cp)), Value(xbase::stod("20100101")), Value(xbase::Date()),
                                          Value("14"), Value(true), Value(500), Value(true), Value(xbase::Date()), Value(2),
                                          Value(true), Value(true)}},
                 {"  99", {Value(99), Value(str("Другая"_cp)), Value(xbase::stod("20100101")), Value(xbase::Date()), Value("12"),
                           Value(false), Value(500), Value(true), Value(xbase::Date()), Value(0), Value(true), Value(true)}},
                 {"  77", {Value(77), Value(str("Фондодержатель"_cp)), Value(xbase::stod("20100101")), Value(xbase::Date()),
                           Value("12"), Value(true), Value(500), Value(true), Value(xbase::Date()), Value(0), Value(true),
                           Value(true)}},
                 {" 500", {Value(500), Value(str("Район"_cp)), Value(xbase::stod("20100101")), Value(xbase::Date()), Value(""),
                           Value(false), Value(0), Value(false), Value(xbase::Date()), Value(0), Value(false), Value(false)}}});
  // Derived from LPU, so it has to come after that table is filled. A test that replaces LPU later
  // must derive the parents again.
  r.lpu_parents = lpu_parent_codes(r.LPU);
  r.SMO = keyed({"NPP", "NAME"}, {{" 0", {Value(0), Value(str("Незастрахованные"_cp))}},
                                  {" 1", {Value(1), Value(str("Первая СМО"_cp))}},
                                  {" 5", {Value(5), Value(str("Пятая СМО"_cp))}},
                                  {"31", {Value(31), Value(str("СМО 31"_cp))}},
                                  {"33", {Value(33), Value(str("СМО 33"_cp))}},
                                  {"39", {Value(39), Value(str("СМО 39"_cp))}}});
  // Sanction reason 11 from 2020, 12 only from 02.05.2024.
  r.F014 = DatedCopy(TableCopy({"KOD", "DATEBEG", "DATEEND"},
                               {{Value(11), Value(xbase::stod("20200101")), Value(xbase::Date())},
                                {Value(12), Value(xbase::stod("20240502")), Value(xbase::Date())}},
                               {" 1120200101", " 1220240502"}),
                     3, app::DatedSpec{"DATEBEG", "DATEEND", app::Window::kDay});
  r.SNP = keyed({"SMO_ID", "S", "NB", "NE"}, {{str(" 39АБВ     1000"_cp), {Value(39), Value(str("АБВ"_cp)), Value(1000), Value(1999)}}});
  std::vector<std::pair<std::string, V>> outcomes;
  // Makes 4 x 6 = 24 rows, one for each pair. The key is the condition of care in two columns and
  // the outcome in three: condition 3 with outcome 4 gives " 3  4".
  for (int usl_ok = 1; usl_ok <= 4; ++usl_ok)
    for (int ishod = 1; ishod <= 6; ++ishod)
      outcomes.push_back({xbase::str(usl_ok, 2, 0) + xbase::str(ishod, 3, 0),
                          {Value(usl_ok), Value(ishod), Value(str("Исход "_cp) + std::to_string(ishod))}});
  r.V012 = keyed({"USL_OK", "ISHOD", "IZNAME"}, outcomes);
  // Results of care: 1 to 9 under every condition of care, and the
  // dispensary results.
  std::vector<std::pair<std::string, V>> results;
  // Keys are built as for the outcomes, so condition 3 with result 47 gives " 3 47". The codes 10,
  // 19 and 20 are among those left out, which gives a test a result that the table does not know.
  for (int usl_ok = 1; usl_ok <= 4; ++usl_ok)
    for (int rslt : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25, 32, 43, 44, 47, 53, 55,
                     56, 57, 58, 73, 74, 75, 76, 77, 78, 79})
      results.push_back({xbase::str(usl_ok, 2, 0) + xbase::str(rslt, 3, 0),
                         {Value(usl_ok), Value(rslt), Value(str("Результат "_cp) + std::to_string(rslt))}});
  r.V009 = keyed({"USL_OK", "RSLT", "RMPNAME"}, results);
  // Allowed results of polyclinic visits: every kind allows 1 to 15.
  std::vector<V> rules;
  // The four kinds share one comma-separated list. It has no 10, in line with the results above,
  // where 10 has no row either.
  for (int typ = 1; typ <= 4; ++typ)
    rules.push_back({Value(typ), Value("1,2,3,4,5,6,7,8,9,11,12,13,14,15"), Value(""), Value(""), Value(""), Value(""),
                     Value(""), Value(xbase::stod("20100101")), Value(xbase::Date())});
  r.RSLTVLD = TableCopy({"TYP", "RSLT", "COND1", "COND2", "COND3", "COND4", "COND5", "DATE_BEG", "DATE_END"}, rules);
  r.V008 = keyed({"IDVP", "VMPNAME"}, {{"  31", {Value(31), Value(str("Специализированная"_cp))}}});
  r.HMP = keyed({"HMP_ID", "PARAM_EX", "VID_HMP", "METOD_HMP"},
                {{" 501", {Value(501), Value("{OVER_BASE=1}"), Value("01.00.001.001"), Value(12)}}});
  // In the dated copies an empty end date means that the row is still in force. The number passed
  // to each DatedCopy is the count of key characters that stand before the eight of the start
  // date: 3 for "  1" + "20200101", 6 for a specialty in four columns and a kind of care in two.
  // When a key changes its width, that number has to change with it.
  const app::DatedSpec window{"DATE_BEG", "DATE_END", app::Window::kDay};
  // Code 2 has two rows with a gap between them: the first ends on 30 April 2024 and the second
  // starts on 15 May. A call from 1 to 14 May finds no valid row, while one before or after finds
  // a different name.
  r.SP_SPEC = DatedCopy(
      TableCopy({"CODE", "NAME", "PARAM_EX", "DATE_BEG", "DATE_END"},
                {{Value(1), Value(str("Общепрофильная"_cp)), Value(""), Value(xbase::stod("20200101")), Value(xbase::Date())},
                 {Value(2), Value(str("Старая"_cp)), Value(""), Value(xbase::stod("20200101")), Value(xbase::stod("20240430"))},
                 {Value(2), Value(str("Новая"_cp)), Value(""), Value(xbase::stod("20240515")), Value(xbase::Date())},
                 {Value(3), Value(str("Эвакуационная"_cp)), Value("{EVAC=1}"), Value(xbase::stod("20200101")), Value(xbase::Date())}},
                {"  120200101", "  220200101", "  220240515", "  320200101"}),
      3, window);
  const std::vector<std::string> code_fields{"CODE"};
  r.SP_REAS = keyed(code_fields, {{" 1", {Value(1)}}, {" 2", {Value(2)}}});
  r.SP_VID = keyed(code_fields, {{" 1", {Value(1)}}});
  r.SP_FROM = keyed(code_fields, {{" 1", {Value(1)}}, {" 5", {Value(5)}}});
  r.SP_TRAG = keyed(code_fields, {{" 1", {Value(1)}}});
  // The examination plan: the therapist (27) examines on every type, the
  // specialty 330 on type 10, every age, from 2010.
  {
    std::vector<std::vector<Value>> plan;
    std::vector<std::string> keys;
    // Adds the row and its key in one step, so the two vectors cannot drift apart. The call
    // add(10, 330) gives the key "10 33020100101", that is type in two columns, specialty in four,
    // then the start date.
    auto add = [&](int typ, int specialty) {
      plan.push_back({Value(typ), Value(specialty), Value(0.0), Value(99.0), Value(0.0), Value(99.0),
                      Value(xbase::stod("20100101")), Value(xbase::Date())});
      keys.push_back(xbase::str(typ, 2, 0) + xbase::str(specialty, 4, 0) + "20100101");
    };
    for (int typ = 1; typ <= 10; ++typ) add(typ, 27);
    // Comes after the loop to keep the keys ascending: "10 330" follows "10  27". The dated lookup
    // relies on key order, and nothing here sorts the rows.
    add(10, 330);
    r.DISPSPC = DatedCopy(TableCopy({"TYP", "SPECIAL_ID", "AGE_BEGIN", "AGE_END", "AGE_1", "AGE_2", "DATE_BEG", "DATE_END"},
                                    plan, keys),
                          6, app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay});
  }
  r.KSG_SPC = DatedCopy(TableCopy({"COD_SPEC", "STAC_ID", "DATE_BEG", "DATE_END"},
                                  {{Value(27), Value(1), Value(xbase::stod("20200101")), Value(xbase::Date())},
                                   {Value(27), Value(2), Value(xbase::stod("20200101")), Value(xbase::Date())}},
                                  {"  27 120200101", "  27 220200101"}),
                        6, window);
  // Identity documents: the passport (14), the birth certificate (3), a
  // free series (22), a foreign document with two-character series (9).
  r.DOCTYPE = keyed({"CODE", "SDOCTMPL", "NDOCTMPL"},
                    {{" 3", {Value(3), Value(str("R-ББ"_cp)), Value("999999")}},
                     {" 9", {Value(9), Value(str("ЦЦ"_cp)), Value("9999999")}},
                     {"14", {Value(14), Value("99 99"), Value("9999990")}},
                     {"21", {Value(21), Value(""), Value("00000000000")}},
                     {"22", {Value(22), Value("S0000000"), Value("00000000")}},
                     {"23", {Value(23), Value("S"), Value("00000000")}}});
  // The tariff of high-tech method 501 in round-the-clock care.
  r.HMP_TAR = DatedCopy(TableCopy({"HMP_ID", "COD_LPU", "STAC_ID", "TARIF", "DATE_TAR", "DATE_END"},
                                  {{Value(501), Value(0), Value(1), Value(150000.0), Value(xbase::stod("20200101")),
                                    Value(xbase::Date())}},
                                  {" 501   0 120200101"}),
                        10, app::DatedSpec{"DATE_TAR", "DATE_END", app::Window::kDay});
  // The base rate of round-the-clock and day-stay care in the hospital,
  // and the full tariff size of a finished stay in both.
  r.KSG_BS = DatedCopy(TableCopy({"STAC_ID", "COD_SPEC", "BS", "NFZ", "KOEF_PRI", "DATE_BEG", "DATE_END"},
                                 {{Value(1), Value(0), Value(25000.0), Value(0), Value(0), Value(xbase::stod("20200101")),
                                   Value(xbase::Date())},
                                  {Value(2), Value(0), Value(25000.0), Value(0), Value(0), Value(xbase::stod("20200101")),
                                   Value(xbase::Date())}},
                                 {" 1   020200101", " 2   020200101"}),
                       6, app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay});
  const xbase::Date since = xbase::stod("20200101");
  r.sizes = TariffSizeTables({{0, 1, 0, 1, 0, 1, "", since, {}}, {0, 2, 0, 1, 0, 1, "", since, {}}},
                             {{1, 100, 0, 0, since, {}}});
  // ICD-10: the diagnoses the tests write, valid from 2010, paid in the
  // territory and in the basic programme, none a heading with subcodes;
  // each fits over-base care of kind 1 (the high-tech method 501).
  {
    std::vector<V> rows;
    std::vector<std::string> keys;
    // The rows take the order of kKitDiagnoses, which is ascending, so a new code has to be put in
    // its sorted place. Codes are padded to seven characters, the code length given to the copy:
    // "J06.9" becomes "J06.9  20100101".
    for (const char* code : kKitDiagnoses) {
      rows.push_back({Value(code), Value(xbase::stod("20100101")), Value(xbase::Date()), Value(""), Value("1"), Value("1"),
                      Value(1), Value(0)});
      keys.push_back(xbase::padr(code, 7) + "20100101");
    }
    r.MKB10 = DatedCopy(TableCopy({"KMKB", "DB", "DE", "PARAM_EX", "TERR_USE", "BASE_USE", "OVER_BASE", "ITEMS"}, rows, keys),
                        7, app::DatedSpec{"DB", "DE", app::Window::kDay});
  }
  r.V027 = keyed({"IDCZ"}, {{"1", {Value(1)}}, {"2", {Value(2)}}, {"3", {Value(3)}}});
  // Starts without rows; add_specialty_diagnosis puts in the pairs a test needs.
  r.SPECMKB = DatedCopy(TableCopy({"COD_SPEC", "COD_MKB", "DATE_BEG", "DATE_END"}, {}, {}), 11, window);
  r.PRER = keyed({"CODE", "NAME"}, {{" 0", {Value(0), Value(str("Нет"_cp))}}, {" 1", {Value(1), Value(str("Перевод"_cp))}}});
  r.rules = app::default_check_rules();
  return r;
}

// Replaces the whole DOC copy with one that has the old rows and the new one at the end. Nothing
// is sorted, and a code that is already there is not replaced but gets a second row under the same
// key. Apart from the code and the tags, the new row has the values of the therapist's row, with a
// name of its own.
void add_specialty(ReferenceData& ref, int code, const std::string& tags) {
  std::vector<std::string> fields{"NPP", "NAME", "TYPED", "PARAM_EX", "SEX", "PRMP2", "PRVS4", "PURPOSE"};
  std::vector<V> rows;
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < ref.DOC.rows().size(); ++i) {
    RowRef r = ref.DOC.rows().row(i);
    V row;
    // The three text columns are read as text and the rest as numbers, so that the values keep
    // their types in the new copy. A further text column has to be named in this condition.
    for (const std::string& f : fields)
      row.push_back(f == "NAME" || f == "PARAM_EX" || f == "PURPOSE" ? Value(r.raw(f)) : Value(r.num(f)));
    rows.push_back(row);
    keys.push_back(ref.DOC.rows().key(i));
  }
  rows.push_back({Value(code), Value(str("Особая"_cp)), Value(0), Value(tags), Value(2), Value(97), Value(76), Value("")});
  keys.push_back(xbase::str(code, 4, 0));
  ref.DOC = KeyedCopy(TableCopy(fields, rows, keys));
}

namespace {

// A copy with the rows of `copy` and one more row, keyed as the others.
DatedCopy with_row(const DatedCopy& copy, const std::vector<std::string>& fields, V row, std::string key,
                   std::size_t code_len, const app::DatedSpec& specialty) {
  std::vector<V> rows;
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < copy.rows().size(); ++i) {
    V values;
    // Values are copied by column name, so `fields` must name columns that the old copy has. They
    // are taken as they are, whatever their type, which is why no split into text and numbers is
    // needed here.
    for (const std::string& f : fields) values.push_back(copy.rows().at(i, copy.rows().slot(f)));
    rows.push_back(std::move(values));
    keys.push_back(copy.rows().key(i));
  }
  rows.push_back(std::move(row));
  keys.push_back(std::move(key));
  // The lookup reads the rows in key order, as the table's index gives them.
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts positions instead of rows, so that rows and keys can be rearranged by the same order.
  // For example, "J06.8  20100101" moves in front of "J06.9  20100101". The sort is stable: a new
  // row whose key is already present comes after the old one.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
  std::vector<V> sorted_rows;
  std::vector<std::string> sorted_keys;
  for (std::size_t i : order) {
    sorted_rows.push_back(rows[i]);
    sorted_keys.push_back(keys[i]);
  }
  return DatedCopy(TableCopy(fields, sorted_rows, sorted_keys), code_len, specialty);
}

}  // namespace

// The test chooses the code, tags, payment marks and subcode count; the validity from 2010 and
// OVER_BASE 1 are the same as for the kit's own diagnoses. The column list must match the one in
// small_reference, since the old rows are read by these names.
void add_diagnosis(ReferenceData& ref, const DiagnosisRow& d) {
  ref.MKB10 = with_row(ref.MKB10, {"KMKB", "DB", "DE", "PARAM_EX", "TERR_USE", "BASE_USE", "OVER_BASE", "ITEMS"},
                       {Value(d.code), Value(xbase::stod("20100101")), Value(xbase::Date()), Value(d.tags),
                        Value(d.terr_use), Value(d.base_use), Value(1), Value(d.items)},
                       xbase::padr(d.code, 7) + "20100101", 7, app::DatedSpec{"DB", "DE", app::Window::kDay});
}

// The key takes four columns for the specialty and seven for the diagnosis, which is the code
// length of 11. Specialty 27 with "J06.9" gives "  27J06.9  20100101".
void add_specialty_diagnosis(ReferenceData& ref, int specialty, const std::string& code) {
  ref.SPECMKB = with_row(ref.SPECMKB, {"COD_SPEC", "COD_MKB", "DATE_BEG", "DATE_END"},
                         {Value(specialty), Value(code), Value(xbase::stod("20100101")), Value(xbase::Date())},
                         xbase::str(specialty, 4, 0) + xbase::padr(code, 7) + "20100101", 11,
                         app::DatedSpec{"DATE_BEG", "DATE_END", app::Window::kDay});
}

// The initialiser of env calls dir.path(), and members are initialised in the order of their
// declaration, so dir must be declared before env in the class. The body then sets up a run for
// one file of one period, and a test may change the public parts before it calls run.
LoopHarness::LoopHarness(int nvid, int mo, std::string_view yyyymm)
    : env(settings, ws, dialog, dir.path() + "/") {
  // The period "202406" is cut into the year "2024" and the month 6. This call has to come first,
  // because the clock below takes its day from the run context.
  ctx.start(yyyymm.substr(0, 4), std::stoi(std::string(yyyymm.substr(4, 2))));
  ctx.run.NVID = nvid;
  ctx.run.mo = mo;
  ctx.run.import_mode = "0";
  ctx.run.home_region = std::string(kKitRegion);
  ctx.file.LPF_SP = nvid == 4;  // ambulance care financed per capita
  // The lambda keeps its own copy of last_day. Today is thus fixed at five days past it, and a
  // later change to ctx.run.last_day does not move it; a test that needs another date replaces
  // env.today.
  env.today = [d = ctx.run.last_day] { return xbase::add_days(d, 5); };
  ref = small_reference(mo);
  // The file's own period is the one accepted at first. A test of records from earlier months adds
  // those periods to the list itself.
  app::AcceptedPeriod current;
  current.period = std::string(yyyymm);
  ctx.file.periods.push_back(current);
}

namespace {

// The federal nomenclature the harness opens when a test gives no
// classifiers of its own: the kit's paraclinic service.
Status open_kit_v001(storage::Workspace& ws, const std::string& dir) {
  const std::string path = dir + "/V001.DBF";
  {
    auto t = storage::DbfTable::create(path, {{"KIND", 'C', 1, 0}, {"IDRB", 'C', 16, 0}});
    if (!t) return t.take_error();
    LORGIS_TRY((*t)->append());
    LORGIS_TRY((*t)->put("KIND", Value("1")));
    LORGIS_TRY((*t)->put("IDRB", Value(std::string(kKitService))));
    LORGIS_TRY((*t)->commit());
    LORGIS_TRY((*t)->close());
  }
  auto a = ws.use(path, "V001", storage::ShareMode::kExclusive);
  if (!a) return a.take_error();
  // The key is 17 characters long: the kind, then the service code padded to 16. The kit's row is
  // thus found under "1A06.09.007" followed by six spaces.
  LORGIS_TRY((*a)->create_index(dir + "/V0011.NTX", "KIND+PADR(IDRB,16)"));
  return (*a)->set_order(1);
}

// A table of the harness's folder with its rows, open exclusively under
// `alias` with one index.
Result<storage::WorkArea*> kit_table(storage::Workspace& ws, const std::string& dir, const std::string& alias,
                                     const std::vector<storage::FieldSpec>& fields, const std::vector<V>& rows,
                                     const std::string& key) {
  // The alias names everything: "OTD" gives OTD.DBF and its index OTD1.NTX. As with the working
  // copy, the table is filled, closed and only then opened in the workspace.
  const std::string path = dir + "/" + alias + ".DBF";
  {
    auto t = storage::DbfTable::create(path, fields);
    if (!t) return t.take_error();
    for (const V& row : rows) {
      LORGIS_TRY((*t)->append());
      // Values go to columns by position, so a row must follow the order of `fields` and must not
      // be longer. A shorter row leaves its last columns blank.
      for (std::size_t i = 0; i < row.size(); ++i) LORGIS_TRY((*t)->put(fields[i].name, row[i]));
      LORGIS_TRY((*t)->commit());
    }
    LORGIS_TRY((*t)->close());
  }
  auto a = ws.use(path, alias, storage::ShareMode::kExclusive);
  if (!a) return a.take_error();
  LORGIS_TRY((*a)->create_index(dir + "/" + alias + "1.NTX", key));
  LORGIS_TRY((*a)->set_order(1));
  return *a;
}

// The federal registers of МО (the kit's МО, 99, 77, the territory 500
// and 1234, which LPU lacks, of the home region; 770001 of another region
// and 770009, closed at the end of 2015), unless the test opened its own,
// and the departments of the kit's МО: department 1 with the bed profiles
// of adults and children, 2 closed at the end of 2020, 3 without beds.
Status open_kit_mo_tables(LoopHarness& h, int mo) {
  // Each table is made only when the test has not supplied it. The two registers are looked for by
  // alias in the workspace, while OTD and PROTD count as supplied when their pointers in the
  // reference data are set. A test that opens its own departments therefore has to assign the
  // pointer, not just open the table.
  const xbase::Date since = xbase::stod("20100101");
  for (const char* reg : {"F032", "F003"}) {
    if (h.ws.find(reg) != nullptr) continue;
    std::vector<V> rows;
    for (const std::string& code : {federal_code(mo), federal_code(99), federal_code(77), federal_code(500),
                                    federal_code(1234), std::string("770001")})
      rows.push_back({Value(code), Value(since), Value(xbase::Date())});
    rows.push_back({Value("770009"), Value(since), Value(xbase::stod("20151231"))});
    auto t = kit_table(h.ws, h.dir.path(), reg, {{"MCOD", 'C', 6, 0}, {"D_BEGIN", 'D', 8, 0}, {"D_END", 'D', 8, 0}}, rows,
                       "MCOD+DTOS(D_BEGIN)");
    if (!t) return t.take_error();
  }
  if (h.ref.OTD == nullptr) {
    // The key has four columns for the МО, ten for the department and eight for the start date.
    // For МО 55, department 2 stands under "  55", then nine spaces and "2", then "20100101".
    auto t = kit_table(h.ws, h.dir.path(), "OTD",
                       {{"LPU", 'N', 4, 0}, {"IDOTD", 'N', 10, 0}, {"DATEBEG", 'D', 8, 0}, {"DATEEND", 'D', 8, 0}},
                       {{Value(mo), Value(kKitDepartment), Value(since), Value(xbase::Date())},
                        {Value(mo), Value(2), Value(since), Value(xbase::stod("20201231"))},
                        {Value(mo), Value(3), Value(since), Value(xbase::Date())}},
                       "STR(LPU,4)+STR(IDOTD,10)+DTOS(DATEBEG)");
    if (!t) return t.take_error();
    h.ref.OTD = *t;
  }
  if (h.ref.PROTD == nullptr) {
    std::vector<V> rows;
    // Writes one row for each value of TYPED, 0 and 1, and for the kit's department alone, so
    // departments 2 and 3 have no bed profile.
    for (int typed : {0, 1}) rows.push_back({Value(kKitDepartment), Value(0), Value(typed), Value(since), Value(xbase::Date())});
    auto t = kit_table(h.ws, h.dir.path(), "PROTD",
                       {{"IDOTD", 'N', 10, 0}, {"IDK_PR", 'N', 3, 0}, {"TYPED", 'N', 1, 0}, {"DATEBEG", 'D', 8, 0},
                        {"DATEEND", 'D', 8, 0}},
                       rows, "STR(IDOTD,10)+STR(IDK_PR,3)+STR(TYPED,1)+DTOS(DATEBEG)");
    if (!t) return t.take_error();
    h.ref.PROTD = *t;
  }
  return ok_status();
}

}  // namespace

// The order of steps matters. The working copy and the reference tables are opened before the
// before_loop hook, so the hook can change records and rely on the tables; the error table and the
// lists are created after it. The first error stops the preparation.
Status LoopHarness::prepare(const std::vector<RecordBuilder>& records,
                            const std::vector<storage::FieldSpec>& extra_fields) {
  auto wa = make_working_copy(ws, dir.path(), records, extra_fields);
  if (!wa) return wa.take_error();
  src = *wa;
  // A test that sets its own classifiers keeps them. Otherwise V001 is opened in the harness's
  // workspace, and that workspace itself serves as the place where classifiers are found.
  if (!ref.classifiers) {
    LORGIS_TRY(open_kit_v001(ws, dir.path()));
    ref.classifiers = &ws;
  }
  LORGIS_TRY(open_kit_mo_tables(*this, ctx.run.mo));
  if (before_loop) LORGIS_TRY(before_loop(*src));
  auto m = PCREATEMEK(ws, dir.path() + "/");
  if (!m) return m.take_error();
  mek = *m;
  const char* names[] = {"ERR.TXT", "WARN.TXT", "EDIT.TXT"};
  // The lists are numbered from 0 here, but list() takes 1 to 3: 1 reads ERR.TXT, 2 WARN.TXT and 3
  // EDIT.TXT.
  for (int i = 0; i < 3; ++i) LORGIS_TRY(lists[i].create(dir.file(names[i])));
  return ok_status();
}

// Prepares with the harness's own extra_fields, so a test sets that member before the call. A
// failed preparation is returned without starting the loop.
Result<LoopResult> LoopHarness::run(const std::vector<RecordBuilder>& records) {
  LORGIS_TRY(prepare(records, extra_fields));
  RecordLoopFiles files{*src, *mek, lists[0], lists[1], lists[2]};
  auto r = run_record_loop(ctx, env, files, ref);
  // The lists are closed whether the loop succeeded or not, so that list() can read complete files
  // from disk even after an error.
  for (auto& l : lists) l.close();
  return r;
}

// Meant for use after run, which closes the files. The number must be from 1 to 3. The bytes are
// read unchanged, with their line ends and code page, and a file that cannot be opened gives an
// empty string.
std::string LoopHarness::list(int n) const {
  std::ifstream in(lists[n - 1].name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Returns the rows in the order they were written, since order 0 ignores the indexes. The result
// is empty when there is no error table or it cannot be positioned, and a failed skip ends it with
// the rows read so far. The call moves the table's current record.
std::vector<std::pair<int, int>> LoopHarness::mek_rows() {
  std::vector<std::pair<int, int>> out;
  if (!mek || !mek->set_order(0).ok() || !mek->go_top().ok()) return out;
  while (!mek->eof()) {
    out.emplace_back(static_cast<int>(mek->get("N_REC")->num()), static_cast<int>(mek->get("NPP_ERR")->num()));
    if (!mek->skip().ok()) break;
  }
  return out;
}

// Keeps repeated codes and the order of writing, so a comparison with an expected list checks
// both.
std::vector<int> LoopHarness::mek_codes() {
  std::vector<int> out;
  for (auto [rec, code] : mek_rows()) out.push_back(code);
  return out;
}

// Order and repeats come from `all`; `mine` only says which codes count. With all = {5, 7, 5, 9}
// and mine = {9, 5} the result is {5, 5, 9}. This lets a test look at the codes of one check and
// ignore the rest.
std::vector<int> codes_among(const std::vector<int>& all, const std::vector<int>& mine) {
  std::vector<int> out;
  for (int c : all)
    if (std::find(mine.begin(), mine.end(), c) != mine.end()) out.push_back(c);
  return out;
}

// Has to be called before the loop runs, since it gives the loop its table through h.ref.KSG. One
// num2 fills both number columns and one `up` both KOEF_UP columns, and MODEL is fixed at 12.
// DATE_END is not written, so the groups have no last day.
Status install_groups(LoopHarness& h, const std::vector<KitGroup>& groups) {
  const std::string path = h.dir.path() + "/KSG.DBF";
  {
    auto t = storage::DbfTable::create(path, {{"USL_OK", 'N', 1, 0}, {"KPG_ID", 'N', 3, 0}, {"KSG_ID", 'N', 3, 0},
                                              {"KSG_NUM", 'C', 10, 0}, {"KSG_NUM2", 'C', 10, 0}, {"NAME", 'C', 60, 0},
                                              {"MODEL", 'N', 2, 0}, {"KZ", 'N', 6, 3}, {"KOEF_UP", 'N', 6, 3},
                                              {"KOEF_UP2", 'N', 6, 3}, {"DZP", 'N', 6, 4}, {"PARAM_EX", 'C', 60, 0},
                                              {"DATE_BEG", 'D', 8, 0}, {"DATE_END", 'D', 8, 0}});
    if (!t) return t.take_error();
    for (const KitGroup& g : groups) {
      LORGIS_TRY((*t)->append());
      // The first pair spells out its type so that the shorter braces after it can be read as
      // pairs of the same type.
      for (auto [f, v] : {std::pair<const char*, Value>{"USL_OK", Value(g.usl_ok)}, {"KPG_ID", Value(g.kpg)},
                          {"KSG_ID", Value(g.ksg)}, {"KSG_NUM", Value(g.num2)}, {"KSG_NUM2", Value(g.num2)},
                          {"NAME", Value("G" + g.num2)}, {"MODEL", Value(12)}, {"KZ", Value(g.kz)},
                          {"KOEF_UP", Value(g.up)}, {"KOEF_UP2", Value(g.up)}, {"DZP", Value(g.dzp)},
                          {"PARAM_EX", Value(g.tags)}, {"DATE_BEG", Value(g.since)}})
        LORGIS_TRY((*t)->put(f, v));
    }
    LORGIS_TRY((*t)->close());
  }
  auto a = h.ws.use(path, "KSG", storage::ShareMode::kExclusive);
  if (!a) return a.take_error();
  // Order 1 finds a group within its KPG_ID, order 2 by KSG_ID alone. For usl_ok 1, kpg 12 and ksg
  // 345 from 1 January 2024 the first key is "1 1234520240101" and the second "134520240101".
  LORGIS_TRY((*a)->create_index(h.dir.path() + "/KSG1.NTX", "STR(USL_OK,1) + STR(KPG_ID,3) + STR(KSG_ID,3) + DTOS(DATE_BEG)"));
  LORGIS_TRY((*a)->create_index(h.dir.path() + "/KSG2.NTX", "STR(USL_OK,1) + STR(KSG_ID,3) + DTOS(DATE_BEG)"));
  // Selects the first order explicitly, since the second index was the last one created.
  LORGIS_TRY((*a)->set_order(1));
  h.ref.KSG = *a;
  return ok_status();
}

// Runs each case in a harness of its own, so no table or context carries over to the next. The
// setup hook runs before the record is built and changes the harness; the record hook then changes
// the one record. A failed ASSERT returns from the function and leaves the later cases unrun,
// whereas a failed EXPECT lets them go on.
void run_cases(const std::vector<GroupCase>& cases) {
  for (const GroupCase& c : cases) {
    LoopHarness h(c.nvid, 55, c.period);
    if (c.setup) c.setup(h);
    RecordBuilder b(c.nvid, 55, c.period);
    if (c.record) c.record(b);
    auto r = h.run({b});
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().describe();
    // The whole sequence of codes must match, so a case lists any further codes its record causes,
    // in the order they are written. The text of the error list is added to the message to show
    // what was reported.
    EXPECT_EQ(h.mek_codes(), c.codes) << c.name << "\n" << h.list(1);
    // Every code written is in the table of codes, its detail (when it has
    // one: some details are given only in some cases) starting as the table says.
    for (const AERRELEM& e : h.ctx.record.AERR) {
      const ErrorCodeRow* row = find_error_code(e.code);
      ASSERT_NE(row, nullptr) << c.name << ": " << e.code;
      if (!e.detail.empty()) {
        // Compares only as many characters as the table's detail has, so text that follows it is
        // accepted. When the table's detail is empty the comparison holds for any text.
        EXPECT_EQ(e.detail.substr(0, row->detail.size()), row->detail) << c.name << ": " << e.code;
      }
    }
  }
}

// Copies from the current record those parts of the loop's state that the checks under probe read.
// The remaining members keep their defaults; a probe whose check needs another one sets it in its
// setup hook.
LoopState probe_state(RecordView& rec, std::string_view period) {
  LoopState loop;
  loop.recno = rec.recno();
  loop.usl_ok = rec.n("USL_OK");
  loop.place = rec.n("PLACE");
  loop.cod_spec = rec.n("COD_SPEC");
  loop.detail = rec.n("DETAIL");
  loop.obr_vis = rec.n("OBR_VIS");
  loop.disp_typ = rec.n("DISP_TYP");
  loop.period = std::string(period);
  loop.purpose = rec.raw("PURPOSE");
  return loop;
}

// Calls a single check without the loop, so the expected errors are those of that check alone. The
// record under probe is record 1, and the records in p.more follow it as its neighbours in the
// working copy.
void run_probes(const std::vector<Probe>& probes, const char* period) {
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    RecordBuilder b(p.nvid, 55, period);
    if (p.record) p.record(b);
    LoopHarness h(p.nvid, 55, period);
    std::vector<RecordBuilder> records{b};
    records.insert(records.end(), p.more.begin(), p.more.end());
    ASSERT_TRUE(h.prepare(records).ok());
    ASSERT_TRUE(h.src->go_to(1).ok());
    RecordView rec(*h.src);
    LoopState loop = probe_state(rec, period);
    // Clears the per-record state first; NRECBEDFIRST is set after that because the reset would
    // wipe it.
    h.ctx.record = {};
    h.ctx.record.NRECBEDFIRST = 1;
    // The date is fixed and does not follow `period`. It is the builder's common day for "202406";
    // a probe run with another period still receives 10 June 2024.
    CheckArgs a{h.ctx, rec, h.ref, loop, xbase::stod("20240610")};
    if (p.setup) p.setup(a);
    ASSERT_TRUE(p.fn(a).ok());
    EXPECT_EQ(h.src->recno(), 1u) << "the check leaves the working copy on its record";
    const ErrorList& got = h.ctx.record.AERR;
    // The counts have to agree before the loop below, which uses one index for both lists.
    ASSERT_EQ(got.size(), p.errors.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].code, p.errors[i].first);
      // An expected error with an empty text has only its code checked. A text that is given must
      // match in full, which is stricter than the comparison of beginnings in run_cases.
      if (!p.errors[i].second.empty()) {
        EXPECT_EQ(got[i].detail, p.errors[i].second);
      }
    }
  }
}

// Writes the first 16 bytes of the name as hexadecimal digits and fills up with zeros on the left
// to 32. "G1" has the bytes 47 and 31, so the result is 28 zeros and "4731". The same name gives
// the same identifier each time, and names that agree in their first 16 bytes share one.
std::string guid(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  // The bytes are taken as unsigned, because a letter above 127 could otherwise become negative
  // and index outside the digit table. The cut at 16 bytes keeps hex within 32 digits, so the
  // subtraction below cannot go under zero.
  for (unsigned char c : name.substr(0, 16)) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  return std::string(32 - hex.size(), '0') + hex;
}

// Returns a function that fits the record hooks of run_cases and run_probes. It owns its list of
// fields and can be called on several builders. Fields are set in the order given, so when a name
// is repeated the last value stays.
std::function<void(RecordBuilder&)> with(std::vector<std::pair<std::string, xbase::Value>> fields) {
  return [fields = std::move(fields)](RecordBuilder& b) {
    for (const auto& [f, v] : fields) b.set(f, v);
  };
}

}  // namespace lorgis::import::testkit
