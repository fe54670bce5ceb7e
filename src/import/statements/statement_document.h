// The settlement statement of an import as a document: the driver's header
// lines followed by tables laid out from the aggregate LDAT through column
// sets, with one row per pair {financing key, insurer} shaped into groups
// by financing insurer (FILLPRN633).
#pragma once

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "reports/column_set.h"
#include "reports/report_generator.h"
#include "storage/workarea.h"
#include "xbase/dates.h"

namespace lorgis::import {

// One statement row of the aggregate as the statements read it.
struct StatementRow {
  int npplpu = 0, place = 0, nppsmo = 0, nppdoctor = 0, over_mz = 0, pr = 0, pr_nov = 0, mut_fd = 0;
  int attach = 0, obr_vis = 0, disp_typ = 0, detail = 0, disp_oplat = 0, disp_pre = 0, p_otk = 0;
  int hmp_id = 0, over_base = 0, model_id = 0, ksg_sluch = 0, spec1_t = 0, sp_spec = 0;
  std::string purpose, kval, smofin, smo_name;
  xbase::Date date_tar, date_lech;
  double visit = 0, bed_day = 0, bed_stat = 0, bed_care = 0, visit_stat = 0, uet_all = 0;
  double summa = 0, sum_k = 0, sumd1_v = 0, sumd2_v = 0, tar1_s = 0, tar2_s = 0;
  bool earlier() const { return !date_lech.empty(); }
};

// Every row of LDAT in record order.
Result<std::vector<StatementRow>> read_statement_rows(storage::WorkArea& ldat);

// The financing insurer of a financing key: the number before the first
// "_" (so that three-digit insurers are read whole); -1 for the
// unfinanced key "-1".
int financing_insurer_of_key(std::string_view key);

// Names the statements look up: the readable name of a financing key
// (SEEKSMOFIN), a specialty's tags (DOC), a purpose's comment (PURP).
struct StatementNames {
  std::function<std::string(const std::string& key)> financing_name;
  std::function<std::optional<std::string>(int specialty)> specialty_tags;  // none: not in DOC
  std::function<std::string(int place, const std::string& purpose)> purpose_comment;
};

// Values of one table, one row per pair {financing key, insurer}.
class InsurerRows {
 public:
  explicit InsurerRows(int columns) : columns_(columns) {}
  // The values of the row's pair (column 1 is the name; index by column
  // number, 1-based).
  std::vector<double>& of(const StatementRow& r);
  bool empty() const { return rows_.empty(); }
  // FILLPRN633: the printed rows, sorted and grouped by financing key.
  std::vector<reports::Row> FILLPRN633(const reports::ColumnSet& set, const StatementNames& names) const;

 private:
  struct Entry {
    std::string smofin;
    int insurer = 0;
    std::string name;
    std::vector<double> values;
  };
  int columns_;
  std::map<std::pair<std::string, int>, Entry> rows_;
};

// Adds money to the kopeck.
inline void add_money(double& to, double amount) {
  to = static_cast<double>(std::llround(to * 100) + std::llround(amount * 100)) / 100;
}

// The statement document: header lines, then tables.
class StatementDocument {
 public:
  explicit StatementDocument(std::vector<std::string> header) { text_.lines = std::move(header); }
  // Lays out a table and appends it; a table without rows is left out.
  Status add_table(std::string_view title, const reports::ColumnSet& set, const reports::ColumnConditions& c,
                   std::vector<reports::Row> rows);
  // Pads the first line to the widest line and writes the file.
  Status write(const std::string& path);
  const reports::TEXTDOC& text() const { return text_; }

 private:
  reports::TEXTDOC text_;
};

}  // namespace lorgis::import
