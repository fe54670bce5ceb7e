/*
 * Builds the small tables the certificate engine reads, runs the engine on them and prints its
 * result as text. A test sets the year in the settings first, since statements and par name their
 * files by it, then fills tables and calls run, which takes a new environment from env and hands
 * it to FSPRAVKA. Tables are written by position: each row's values must stand in the order of the
 * field list beside them. The dump function turns the resulting table into text that shows both
 * sides and nested rows.
 */
#include "engine_fixture.h"

#include <algorithm>

#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::certificates::testing {

// The alias stays VED whatever the year, so a test that builds the statements again closes VED
// first. Keys are fixed-width text: МО 101, month 3, place 7 and purpose "У " give " 101 3 7У " in
// the third index. The fourth starts with ATTACH instead of the МО's own number.
void EngineFixture::statements(const std::vector<Ved>& rows) {
  statement_table("VED" + settings.CSETYEAR, "VED", rows,
                  {"STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + STR(NPPSMO,2)",
                   "STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + STR(NPPDOCTOR,4)",
                   "STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + PURPOSE",
                   "STR(ATTACH,4) + STR(MONTH,2) + STR(PLACE,2) + PURPOSE"});
}

// File and alias are fixed and do not follow the year of the settings. The one index has the same
// key as the third index of VED, but here it is the first.
void EngineFixture::june_2006_statements(const std::vector<Ved>& rows) {
  statement_table("VED0606", "VED0606", rows, {"STR(NPPLPU,4) + STR(MONTH,2) + STR(PLACE,2) + PURPOSE"});
}

void EngineFixture::statement_table(const std::string& file, const std::string& alias, const std::vector<Ved>& rows,
                                    const std::vector<std::string>& keys) {
  std::vector<Row> out;
  // The purpose is converted from UTF-8 because PURPOSE is two bytes wide: "У " takes three bytes
  // in UTF-8 and two in code page 866. NPPSMO is 1 in each row, and sum1 and sum each fill two
  // columns, so SUMMA and SUM_K are equal.
  for (const Ved& r : rows)
    out.push_back({Value(r.mo), Value(r.month), Value(r.place), Value(text::from_utf8(r.purpose)), Value(1),
                   Value(r.attach), Value(r.date_lech), Value(r.detail), Value(r.nppdoctor), Value(r.date_tar),
                   Value(r.pr_nov), Value(std::string(r.key1)), Value(r.visit1), Value(r.sum1), Value(r.sum1),
                   Value(std::string(r.key)), Value(r.visit), Value(r.sum), Value(r.sum), Value(r.bed_day),
                   Value(r.uet), Value(r.care), Value(r.care_sum), Value(r.mes_id), Value(r.over_mz), Value(r.ff),
                   Value(r.tf), Value(r.sngl), Value(r.bed_stat), Value(r.over_base), Value(r.hmp_id),
                   Value(r.date_tar_d), Value(r.sum_dop)});
  table(file, alias,
        {{"NPPLPU", 'N', 4, 0},    {"MONTH", 'N', 2, 0},     {"PLACE", 'N', 2, 0},     {"PURPOSE", 'C', 2, 0},
         {"NPPSMO", 'N', 2, 0},    {"ATTACH", 'N', 4, 0},    {"DATE_LECH", 'D', 8, 0}, {"DETAIL", 'N', 1, 0},
         {"NPPDOCTOR", 'N', 4, 0}, {"DATE_TAR", 'D', 8, 0},  {"PR_NOV", 'N', 1, 0},    {"SMOFIN1", 'C', 10, 0},
         {"VISIT1", 'N', 9, 0},    {"SUMMA1", 'N', 14, 2},   {"SUM1_K", 'N', 14, 2},   {"SMOFIN", 'C', 10, 0},
         {"VISIT", 'N', 9, 0},     {"SUMMA", 'N', 14, 2},    {"SUM_K", 'N', 14, 2},    {"BED_DAY", 'N', 9, 0},
         {"UET_ALL", 'N', 9, 2},   {"BED_CARE", 'N', 9, 0},  {"SUM_CARE_K", 'N', 14, 2}, {"MES_ID", 'N', 6, 0},
         {"OVER_MZ", 'N', 1, 0},   {"SUMMA_FF", 'N', 14, 2}, {"SUMMA_TF", 'N', 14, 2}, {"SUM_SNGL", 'N', 14, 2},
         {"BED_STAT", 'N', 9, 0},  {"OVER_BASE", 'N', 2, 0}, {"HMP_ID", 'N', 6, 0},    {"DATE_TAR_D", 'D', 8, 0},
         {"SUM_DOP", 'N', 14, 2}},
        out, keys);
}

void EngineFixture::par(const std::vector<Par>& rows) {
  std::vector<Row> out;
  // The first financing slot is fixed at "-1" with no visits or money, so a row's figures stand in
  // the second slot alone. Unlike in the statements, the purpose is stored as given, without
  // conversion from UTF-8.
  for (const Par& r : rows)
    out.push_back({Value(r.mo), Value(r.month), Value(std::string(r.purpose)), Value(r.attach), Value(r.lpu_from),
                   Value(r.stacionar), Value(0), Value(r.over_base), Value(r.over_mz), Value(0), Value(r.doctor),
                   Value(std::string("-1")), Value(0.0), Value(0.0), Value(0.0), Value(std::string(r.key)),
                   Value(r.visit), Value(r.sum), Value(r.sum), Value(r.ff), Value(r.tf), Value(r.sngl)});
  table("PAR" + settings.CSETYEAR, "PAR",
        {{"NPPLPU", 'N', 4, 0},    {"MONTH", 'N', 2, 0},     {"PURPOSE", 'C', 2, 0},   {"ATTACH", 'N', 4, 0},
         {"LPU_FROM", 'N', 4, 0},  {"STACIONAR", 'N', 1, 0}, {"MUT_FD", 'N', 1, 0},    {"OVER_BASE", 'N', 2, 0},
         {"OVER_MZ", 'N', 1, 0},   {"PR_NOV", 'N', 1, 0},    {"NPPDOCTOR", 'N', 4, 0}, {"SMOFIN1", 'C', 10, 0},
         {"VISIT1", 'N', 9, 0},    {"SUMMA1", 'N', 14, 2},   {"SUM1_K", 'N', 14, 2},   {"SMOFIN", 'C', 10, 0},
         {"VISIT", 'N', 9, 0},     {"SUMMA", 'N', 14, 2},    {"SUM_K", 'N', 14, 2},    {"SUMMA_FF", 'N', 14, 2},
         {"SUMMA_TF", 'N', 14, 2}, {"SUM_SNGL", 'N', 14, 2}},
        out,
        {"STR(NPPLPU,4) + STR(MONTH,2) + PURPOSE", "STR(LPU_FROM,4) + STR(MONTH,2)", "STR(NPPLPU,4) + STR(MONTH,2)",
         "STR(ATTACH,4) + STR(MONTH,2) + PURPOSE"});
}

void EngineFixture::places(int kind, std::vector<std::pair<int, std::vector<const char*>>> list) {
  // Four groups exist after this, so kind must be 1 to 4 and picks the group at kind - 1. That
  // group is replaced, while those set for other kinds stay.
  settings.APLACE1.resize(4);
  auto& group = settings.APLACE1[static_cast<std::size_t>(kind - 1)];
  group.clear();
  for (auto& [code, purposes] : list) {
    app::PlaceOfCare p;
    p.code = code;
    for (const char* s : purposes) p.purposes.push_back(text::from_utf8(s));
    group.push_back(p);
  }
}

// Rebuilds LPU with seven fixed entries, where the listed codes get NOR_PAY 2 and the others 0; a
// code outside the seven has no effect. The tree is 101 and 102 under 1, 20 and 202 under 2, and
// 201 under 20.
void EngineFixture::fund_holders(std::initializer_list<int> codes) {
  auto holder = [&codes](int code, int parent, const char* name) {
    Row r = mo(code, parent, name, code > 100, false);
    r.push_back(Value(std::find(codes.begin(), codes.end(), code) != codes.end() ? 2 : 0));
    r.push_back(Value(true));
    r.push_back(Value(xbase::Date()));
    return r;
  };
  // The old table must be closed before its alias is used again, and lpu is then pointed at the
  // new one. A failed assertion leaves this function but does not by itself stop the calling test.
  ASSERT_TRUE(ws.close("LPU").ok());
  lpu = &table("LPU", "LPU",
               {{"NPP", 'N', 4, 0}, {"NPPPREV", 'N', 4, 0}, {"NAME", 'C', 100, 0}, {"TYPE1", 'L', 1, 0},
                {"TYPE2", 'L', 1, 0}, {"NOR_PAY", 'N', 1, 0}, {"FOMC", 'L', 1, 0}, {"DATE_END", 'D', 8, 0}},
               {holder(1, 0, "Город"), holder(2, 0, "Район"), holder(101, 1, "Больница"), holder(102, 1, "Аптека"),
                holder(20, 2, "Округ"), holder(201, 20, "Поликлиника"), holder(202, 2, "Амбулатория")},
               {"STR(NPP,4)", "STR(NPPPREV,4) + UPPER(NAME)"});
}

// The plans are for 2007, so the caller sets that year before the call, or the statements go to
// another year's file. Place 1 holds 20 + 60 + 40 = 120 visits, equal to the month's VISPOL, for
// 2000 + 6000 + 4135 = 12135. The year's plan has other figures (100 and 15 against 120 and 12),
// which shows which plan was read.
void EngineFixture::methodology_january_2007() {
  statements({{.month = 1, .place = 1, .purpose = "Л ", .key1 = " 3_1_ 3", .visit1 = 20, .sum1 = 2000,
               .key = "12_2_12", .visit = 60, .sum = 6000},
              {.month = 1, .place = 1, .purpose = "П ", .key = "12_2_12", .visit = 40, .sum = 4135},
              {.month = 1, .place = 2, .purpose = "Л ", .key = "-1", .visit = 20, .sum = 1900},
              {.month = 1, .place = 6, .purpose = "Д ", .key = "12_2_12", .visit = 10, .sum = 7000}});
  table("PLANY", "PLANY",
        {{"YEAR", 'C', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"VISPOL", 'N', 9, 0}, {"VISSTPOLD", 'N', 9, 0},
         {"VISSTPOLN", 'N', 9, 0}},
        {{Value("2007"), Value(101), Value(100), Value(15), Value(0)}}, {"YEAR + STR(NPPLPU,4)"});
  table("PLANM", "PLANM",
        {{"YEAR", 'C', 4, 0}, {"NPPLPU", 'N', 4, 0}, {"MONTH", 'N', 2, 0}, {"VISPOL", 'N', 9, 0},
         {"VISSTPOLD", 'N', 9, 0}, {"VISSTPOLN", 'N', 9, 0}, {"UVP", 'N', 5, 1}},
        {{Value("2007"), Value(101), Value(1), Value(120), Value(12), Value(0), Value(25.0)}},
        {"YEAR + STR(NPPLPU,4) + STR(MONTH,2)"});
}

EngineEnv EngineFixture::env() {
  EngineEnv e(ws, settings);
  e.nbeg = e.nend = 3;
  // Reads the fixture's member at each call, so a change made after env() still counts; the
  // environment must not outlive the fixture.
  e.fund_holder = [this](int, const std::string&, int) { return fund_holder; };
  e.financed = [](int, int) { return true; };
  e.financing_text = [](std::string_view key) { return "SMO " + std::string(key); };
  e.insurer_name = [](int code) { return "INSURER " + std::to_string(code); };
  e.mo_name = [](int mo) { return "MO " + std::to_string(mo); };
  return e;
}

Result<CertTable> EngineFixture::run(EngineCall call, const CertRow& tmpl) {
  EngineEnv e = env();
  return FSPRAVKA(e, {}, call, tmpl);
}

namespace {

// Columns that are zero and columns the row does not hold are both left out, so the text cannot
// tell them apart. A 1440 in column 5 reads " 5=1440.000". Subrows follow their parent, four
// spaces deeper at each level.
void dump_row(std::string& out, const CertRow& r, const std::string& indent) {
  out += indent + "[" + r.name + "|" + r.key + "|" + r.financing_text + "]";
  for (int k = 2; k <= r.width(); ++k)
    if (r.holds(k) && r.column(k) != 0)
      out += " " + std::to_string(k) + "=" + std::string(xbase::alltrim(xbase::str(to_double(r.column(k)), 14, 3)));
  out += "\n";
  for (const CertRow& sub : r.subrows) dump_row(out, sub, indent + "    ");
}

}  // namespace

std::string dump(const CertTable& t) {
  std::string out;
  // Sides are numbered from 1, and both headings are printed even when a side has no rows.
  for (int s = 1; s <= 2; ++s) {
    out += "side " + std::to_string(s) + "\n";
    for (const CertRow& r : t.side(s)) dump_row(out, r, "  ");
  }
  return out;
}

}  // namespace lorgis::certificates::testing
