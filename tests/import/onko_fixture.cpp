/*
 * Builds small DBF reference tables on disk and runs one check function against a single built
 * record. The helpers codes, bound and results shape the rows and index keys of their kind of
 * table and hand them to table, which writes, reopens and indexes the file in the workspace. For
 * each case run_direct makes a fresh harness, opens these tables in it, fills the loop state by
 * hand, calls the check and compares the codes left in AERR. The tables must be open and
 * h.ref.classifiers set before the check runs.
 */
#include "onko_fixture.h"

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "storage/dbf.h"
#include "xbase/dates.h"

namespace lorgis::import::testkit {

namespace {

using xbase::Value;
using Row = std::vector<Value>;

// Appends the two validity columns to the caller's fields, writes the rows, then opens the file
// under its alias with one index file per key expression. A row must hold a value for each of the
// caller's own fields, because the begin date is put at position row.size(): one value short and
// it would land in a data column. Nothing is put in the end column. A failed ASSERT returns from
// this helper only, so the caller goes on to its next table.
void table(storage::Workspace& ws, const std::string& dir, const std::string& alias,
           std::vector<storage::FieldSpec> fields, const std::vector<Row>& rows, const std::vector<std::string>& keys,
           const char* begin = "DATEBEG", const char* end = "DATEEND") {
  fields.push_back({begin, 'D', 8, 0});
  fields.push_back({end, 'D', 8, 0});
  const std::string path = dir + "/" + alias + ".DBF";
  {
    auto t = storage::DbfTable::create(path, fields);
    ASSERT_TRUE(t.ok()) << alias;
    for (const Row& row : rows) {
      ASSERT_TRUE((*t)->append().ok());
      for (std::size_t i = 0; i < row.size(); ++i) ASSERT_TRUE((*t)->put(static_cast<int>(i), row[i]).ok()) << alias;
      // Columns count from 0, so after two data values this is index 2, the begin date.
      ASSERT_TRUE((*t)->put(static_cast<int>(row.size()), Value(xbase::stod("20180101"))).ok());
    }
    // The writer is closed before the workspace opens the same path in exclusive mode.
    ASSERT_TRUE((*t)->close().ok());
  }
  auto a = ws.use(path, alias, storage::ShareMode::kExclusive);
  ASSERT_TRUE(a.ok()) << alias;
  // Index files are numbered from 1: the two keys of N002 go to N0021.NTX and N0022.NTX, and the
  // first becomes the active order.
  for (std::size_t i = 0; i < keys.size(); ++i)
    ASSERT_TRUE((*a)->create_index(dir + "/" + alias + std::to_string(i + 1) + ".NTX", keys[i]).ok()) << keys[i];
  ASSERT_TRUE((*a)->set_order(1).ok());
}

// A code table: one numeric code field of the width.
void codes(storage::Workspace& ws, const std::string& dir, const std::string& alias, const std::string& field,
           int width, std::vector<int> values) {
  std::vector<Row> rows;
  for (int v : values) rows.push_back({Value(v)});
  // STR pads the code on the left to the field width, so code 1 of width 2 is keyed as a space, 1
  // and 20180101, and codes sort as numbers. The width in the key must stay that of the field.
  table(ws, dir, alias, {{field, 'N', static_cast<std::uint8_t>(width), 0}}, rows,
        {"STR(" + field + "," + std::to_string(width) + ")+DTOS(DATEBEG)"});
}

// A table of codes bound to diagnoses.
void bound(storage::Workspace& ws, const std::string& dir, const std::string& alias, const std::string& field,
           int width, const std::string& ds, const std::vector<std::pair<int, const char*>>& values) {
  std::vector<Row> rows;
  for (const auto& [v, d] : values) rows.push_back({Value(v), Value(d)});
  const std::string w = std::to_string(width);
  // The diagnosis leads both keys. Code 1 of N002 is keyed as C50 padded to five characters, the
  // code padded to three, then 20180101. The second key leaves the code out, so it can find
  // whether a diagnosis has rows at all. An empty diagnosis is keyed as five spaces.
  table(ws, dir, alias, {{field, 'N', static_cast<std::uint8_t>(width), 0}, {ds, 'C', 5, 0}}, rows,
        {ds + "+STR(" + field + "," + w + ")+DTOS(DATEBEG)", ds + "+DTOS(DATEBEG)"});
}

// Results of a test code.
void results(storage::Workspace& ws, const std::string& dir, const std::string& alias, const std::string& code,
             const std::string& result, const std::vector<std::pair<int, int>>& values) {
  std::vector<Row> rows;
  for (const auto& [c, r] : values) rows.push_back({Value(c), Value(r)});
  table(ws, dir, alias, {{code, 'N', 2, 0}, {result, 'N', 3, 0}}, rows,
        {"STR(" + code + ",2)+STR(" + result + ",3)+DTOS(DATEBEG)"});
}

}  // namespace

void onko_classifiers(storage::Workspace& ws, const std::string& dir) {
  codes(ws, dir, "N018", "ID_REAS", 2, {0, 1, 2, 3, 4, 5, 6, 21, 22});
  bound(ws, dir, "N002", "ID_ST", 3, "DS_ST", {{1, "C50"}, {2, "C50"}, {3, "C34"}, {9, ""}});
  bound(ws, dir, "N003", "ID_T", 4, "DS_T", {{1, "C50"}, {2, "C50"}, {9, ""}});
  bound(ws, dir, "N004", "ID_N", 4, "DS_N", {{1, "C50"}, {9, ""}});
  bound(ws, dir, "N005", "ID_M", 4, "DS_M", {{1, "C50"}, {9, ""}});
  codes(ws, dir, "N007", "ID_MRF", 2, {1, 2, 3});
  codes(ws, dir, "N010", "ID_IGH", 2, {1, 2, 4, 5, 6, 12});
  results(ws, dir, "N008", "ID_MRF", "ID_R_M", {{1, 1}, {1, 2}, {2, 4}});
  // Code 4 of N010 has no result row here, just as code 3 of N007 has none in N008, so codes with
  // and without results are both on hand.
  results(ws, dir, "N011", "ID_IGH", "ID_R_I", {{1, 1}, {1, 2}, {2, 4}, {5, 11}, {6, 13}, {12, 25}});
  bound(ws, dir, "N009", "ID_MRF", 2, "DS_MRF", {{1, "C50"}, {2, "C50"}, {3, "C34"}});
  // Code 2 is bound to both C50 and C34, so the code alone does not pick one row; the diagnosis at
  // the front of the key does.
  bound(ws, dir, "N012", "ID_IGH", 2, "DS_IGH", {{1, "C50"}, {2, "C50"}, {12, "C50"}, {2, "C34"}, {5, "C34"}});
  codes(ws, dir, "N001", "ID_PROT", 1, {0, 1, 2, 3, 4, 5, 6});
  codes(ws, dir, "N013", "ID_TLECH", 1, {1, 2, 3, 4, 5, 6});
  codes(ws, dir, "N014", "ID_THIR", 1, {1, 2, 3, 4, 5});
  codes(ws, dir, "N015", "ID_TLEK_L", 1, {1, 2, 3, 4, 5, 6});
  codes(ws, dir, "N016", "ID_TLEK_V", 1, {1, 2, 3, 4, 5});
  codes(ws, dir, "N017", "ID_TLUCH", 1, {1, 2, 3, 4});
  codes(ws, dir, "N019", "ID_CONS", 2, {0, 1, 2, 3, 4});
  codes(ws, dir, "V021", "IDSPEC", 4, {2, 11, 18, 25, 49, 76});
  // Services that need a device, by code padded to 16.
  table(ws, dir, "V036", {{"S_CODE", 'C', 16, 0}, {"PARAMETER", 'N', 1, 0}},
        {{Value("A16.10.014"), Value(1)}, {Value("B01.001.001"), Value(2)}, {Value("A16.20.001"), Value(3)}}, {"S_CODE"});
  // Device kinds: 100001 current, 100002 no longer current.
  codes(ws, dir, "V028", "IDVN", 2, {1, 2, 3, 4});
  codes(ws, dir, "V029", "IDMET", 2, {1, 2, 3});
  codes(ws, dir, "V002", "IDPR", 3, {97, 136});
  // Bed profiles: 30 to 33 take referrals after an examination, 29 not.
  table(ws, dir, "V020", {{"IDK_PR", 'N', 3, 0}, {"K_PRNAME", 'C', 40, 0}},
        {{Value(29), Value("ortho")}, {Value(30), Value("rehab")}}, {"STR(IDK_PR,3)"});
  // PADR fills the ten characters of A06.09.007 with six spaces, so the key is 17 characters long
  // with the kind in front.
  table(ws, dir, "V001", {{"KIND", 'C', 1, 0}, {"IDRB", 'C', 16, 0}}, {{Value("1"), Value("A06.09.007")}},
        {"KIND+PADR(IDRB,16)"});
  // Both registers get the same two codes. Their validity columns have other names than the
  // default, so the names passed to table and the one in the key expression must agree.
  for (const char* reg : {"F003", "F032"})
    table(ws, dir, reg, {{"MCOD", 'C', 6, 0}}, {{Value("550101")}, {Value(federal_code(55))}}, {"MCOD+DTOS(D_BEGIN)"},
          "D_BEGIN", "D_END");
  // Drugs: 000074, 002120, 001235; schemes sh0001 (000074), sh0002 (002120),
  // gemop1 (001235) and gem, sh9003 without rows.
  table(ws, dir, "N020", {{"ID_LEKP", 'C', 6, 0}}, {{Value("000074")}, {Value("002120")}, {Value("001235")}},
        {"ID_LEKP+DTOS(DATEBEG)"});
  // CODE_SH is ten wide, so the key holds sh0001, four spaces and 000074. The row of gemop1 has an
  // empty IDLEKP_EXT, unlike the other two.
  table(ws, dir, "N021", {{"CODE_SH", 'C', 10, 0}, {"ID_LEKP", 'C', 6, 0}, {"IDLEKP_EXT", 'C', 25, 0}},
        {{Value("sh0001"), Value("000074"), Value("E74")},
         {Value("sh0002"), Value("002120"), Value("E2120")},
         {Value("gemop1"), Value("001235"), Value("")}},
        {"CODE_SH+ID_LEKP"});
  // Schemes of the drug items and criteria of billing-group cases (the
  // hospital's, USL_OK 1) with the tags their rules read.
  table(ws, dir, "KSG_CRI", {{"USL_OK", 'N', 1, 0}, {"CODE", 'C', 10, 0}, {"TYP", 'N', 2, 0}, {"PARAM_EX", 'C', 254, 0}},
        {{Value(1), Value("sh0001"), Value(2), Value("")}, {Value(1), Value("sh0002"), Value(2), Value("")},
         {Value(1), Value("mt001"), Value(5), Value("")}, {Value(2), Value("sh0001"), Value(2), Value("")},
         {Value(1), Value("gem"), Value(15), Value("")}, {Value(1), Value("gemop1"), Value(13), Value("")},
         {Value(2), Value("sh0002"), Value(2), Value("")}, {Value(1), Value("sh9003"), Value(2), Value("{DRUG_MODE}")},
         {Value(1), Value("it1"), Value(1), Value("")}, {Value(1), Value("it2"), Value(1), Value("")},
         {Value(1), Value("rb3"), Value(3), Value("")}, {Value(1), Value("ivf2"), Value(16), Value("")},
         {Value(1), Value("pt1"), Value(19), Value("")}, {Value(1), Value("irs1"), Value(25), Value("")},
         {Value(1), Value("irs2"), Value(25), Value("")}, {Value(1), Value("supt02"), Value(45), Value("")},
         {Value(1), Value("dm1"), Value(30), Value("{DRUG_MODE}")},
         {Value(1), Value("ms1"), Value(31), Value("{MEDUS3=A16.20.001~2,B01.001.001}")},
         {Value(1), Value("ag1"), Value(44), Value("{AGE=18-65}")}, {Value(1), Value("agx"), Value(44), Value("{AGE=abc}")},
         {Value(1), Value("bd50"), Value(50), Value("")}, {Value(1), Value("rn58"), Value(58), Value("{X=1}")}},
        {"STR(USL_OK,1)+CODE+DTOS(DATE_BEG)"}, "DATE_BEG", "DATE_END");
  // Morphology 8140 and TNM code 101 of the oncology follow-up.
  table(ws, dir, "MKB_O", {{"CODE", 'N', 4, 0}}, {{Value(8140)}}, {"STR(CODE,4)"});
  table(ws, dir, "TNM", {{"CODE", 'N', 5, 0}}, {{Value(101)}}, {"STR(CODE,5)"});
  // Values 1 to 6 of the rehabilitation routing scale (22).
  table(ws, dir, "IROKSO", {{"SCALE", 'N', 5, 0}, {"VALUE", 'N', 5, 0}},
        {{Value(22), Value(1)}, {Value(22), Value(2)}, {Value(22), Value(3)}, {Value(22), Value(4)}, {Value(22), Value(5)},
         {Value(22), Value(6)}},
        {"STR(SCALE,5)+STR(VALUE,5)"});
  table(ws, dir, "V032", {{"CODE_SH", 'C', 10, 0}}, {{Value("cov01")}, {Value("cov02")}}, {"CODE_SH+DTOS(DATEBEG)"});
  table(ws, dir, "V031", {{"CODE", 'C', 1, 0}, {"MANINDMNN", 'N', 1, 0}}, {{Value("1"), Value(1)}, {Value("2"), Value(0)}},
        {"CODE+DTOS(DATEBEG)"});
  table(ws, dir, "UNITS", {{"CODE", 'C', 3, 0}}, {{Value("111")}}, {"CODE+DTOS(DATEBEG)"});
  // Route 1 is a group heading, 2 a route of it.
  table(ws, dir, "PVLP", {{"CODE", 'C', 3, 0}, {"PARENT", 'C', 3, 0}}, {{Value("1"), Value("")}, {Value("2"), Value("1")}},
        {"CODE+DTOS(DATEBEG)"});
  table(ws, dir, "GMDN", {{"RZN", 'N', 6, 0}, {"ACTUAL", 'N', 1, 0}},
        {{Value(100001), Value(1)}, {Value(100002), Value(0)}}, {"STR(RZN,6)"});
}

void run_direct(const std::vector<DirectCase>& cases, CheckFn check) {
  for (const DirectCase& c : cases) {
    LoopHarness h(c.nvid, 55, c.period);
    onko_classifiers(h.ws, h.dir.path());
    h.ref.classifiers = &h.ws;
    RecordBuilder b(c.nvid, 55, c.period);
    // Set before the case's own edits, so that a case can replace the diagnosis.
    b.set("COD_MKB", Value("C50.1"));
    if (c.record) c.record(b);
    auto wa = make_working_copy(h.ws, h.dir.path(), {b});
    ASSERT_TRUE(wa.ok()) << c.name;
    ASSERT_TRUE((*wa)->go_to(1).ok());
    RecordView rec(**wa);
    LoopState loop;
    loop.recno = 1;
    loop.period = c.period;
    // Read after the case's edits, so a COD_SPEC set by a case reaches the loop state as well.
    loop.place = rec.n("PLACE");
    loop.usl_ok = rec.n("USL_OK");
    loop.disp_typ = rec.n("DISP_TYP");
    loop.cod_spec = rec.n("COD_SPEC");
    loop.obr_vis = rec.n("OBR_VIS");
    h.ctx.record.LDS_ONKO = true;
    h.ctx.record.DDATE_END = rec.date("DATE_END");
    CheckArgs a{h.ctx, rec, h.ref, loop, xbase::stod("20260101")};
    // Runs last before the check, so it can override LDS_ONKO, DDATE_END and the values copied
    // from the record.
    if (c.before) c.before(a);
    Status st = check(a);
    ASSERT_TRUE(st.ok()) << c.name << ": " << st.error().describe();
    std::vector<int> got;
    std::string details;
    for (const AERRELEM& e : h.ctx.record.AERR) {
      got.push_back(e.code);
      details += std::to_string(e.code) + " " + e.detail + "\n";
      const ErrorCodeRow* row = find_error_code(e.code);
      ASSERT_NE(row, nullptr) << c.name << ": " << e.code;
      // The finding's text must begin with the detail from the table and may go on after it; a
      // finding without text is not compared.
      if (!e.detail.empty()) {
        EXPECT_EQ(e.detail.substr(0, row->detail.size()), row->detail) << c.name << ": " << e.code;
      }
    }
    // The vectors are compared whole, so order, repeats and extra codes count.
    EXPECT_EQ(got, c.codes) << c.name << "\n" << details;
  }
}

}  // namespace lorgis::import::testkit
