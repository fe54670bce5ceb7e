// Statement tables of one МО for the certificate engine's tests, the
// engine's environment with plain lookups, and a text dump of a
// certificate table (non-zero slots only) for golden files.
#pragma once

#include <string>
#include <vector>

#include "certificates/engine/engine.h"
#include "forms/forms_fixture.h"

namespace lorgis::certificates::testing {

using app::testing::Row;
using xbase::Value;

// One statement row; slot 1 (working population) and slot 2 (plain), with
// the programmes' federal and fund parts (SUMMA_FF, SUMMA_TF) and the
// single-channel sum of slot 2.
struct Ved {
  int mo = 101, month = 3, place = 1;
  const char* purpose = "Л ";
  int attach = 0;
  xbase::Date date_lech{};
  int detail = 0, nppdoctor = 1;
  const char* key1 = "-1";
  double visit1 = 0, sum1 = 0;
  const char* key = "-1";
  double visit = 0, sum = 0, bed_day = 0, uet = 0, care = 0, care_sum = 0;
  xbase::Date date_tar{};
  int pr_nov = 0;
  int mes_id = 0, over_mz = 0;
  double ff = 0, tf = 0, sngl = 0, bed_stat = 0;
  int over_base = 0;
  int hmp_id = 0;  // high-tech care
  xbase::Date date_tar_d{};  // a day stay's second tariff date (over the base programme)
  double sum_dop = 0;        // its price by that date (and a dialysis stay's extra tariff)
};

// One paraclinic statement row (PAR) of slot 2, with the programmes'
// federal and fund parts (SUMMA_FF, SUMMA_TF) and the single-channel sum.
struct Par {
  int mo = 101, month = 3;
  const char* purpose = "26";
  int attach = 0, lpu_from = 0, stacionar = 0, over_base = 0, over_mz = 0, doctor = 1;
  const char* key = "12_2_12";
  double visit = 1, sum = 0, ff = 0, tf = 0, sngl = 0;
};

class EngineFixture : public forms::testing::FormsFixture {
 protected:
  void statements(const std::vector<Ved>& rows);
  // The June 2006 statement table VED0606 (the program's VED2006 of
  // another folder), indexed by МО, month, place and purpose alone.
  void june_2006_statements(const std::vector<Ved>& rows);
  void par(const std::vector<Par>& rows);
  void places(int kind, std::vector<std::pair<int, std::vector<const char*>>> places);
  // January 2007 of МО 101 for the methodology of those years: polyclinic
  // visits of both population slots and of the uninsured, preventive
  // visits, a day hospital; the yearly and monthly plans of both groups.
  void methodology_january_2007();
  EngineEnv env();
  Result<CertTable> run(EngineCall call, const CertRow& tmpl);
  // LPU again with the attachment fields: the МО of `codes` are
  // fund-holders (NOR_PAY 2), every МО financed by the fund, none closed.
  void fund_holders(std::initializer_list<int> codes);
  bool fund_holder = false;

 private:
  void statement_table(const std::string& file, const std::string& alias, const std::vector<Ved>& rows,
                       const std::vector<std::string>& keys);
};

// The table as text: per side each row's name, key and text, then its
// non-zero slots as "k=value"; executor sub-rows indented.
std::string dump(const CertTable& t);

}  // namespace lorgis::certificates::testing
