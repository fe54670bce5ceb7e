// A settlement statement laid out as a document: header lines, tables from the
// column sets, and rows grouped by financing insurer (FILLPRN633).
#include "import/statements/statement_document.h"

#include <algorithm>

#include "import/statement_rows.h"
#include "reports/box_codes.h"
#include "reports/report_files.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

// Reading moves ldat's record pointer from record 1 to the last and skips deleted records. An
// error from last_rec is handed back at once, while a field that cannot be read or holds another
// type quietly becomes 0, an empty string or an empty date.
Result<std::vector<StatementRow>> read_statement_rows(storage::WorkArea& ldat) {
  std::vector<StatementRow> rows;
  auto last = ldat.last_rec();
  if (!last.ok()) return last.take_error();
  auto num = [&ldat](const char* f) {
    auto v = ldat.get(f);
    return v.ok() && v->is_number() ? v->num() : 0.0;
  };
  auto text = [&ldat](const char* f) {
    auto v = ldat.get(f);
    return v.ok() && v->is_string() ? v->str() : std::string();
  };
  auto date = [&ldat](const char* f) {
    auto v = ldat.get(f);
    return v.ok() && v->is_date() ? v->date() : xbase::Date();
  };
  for (std::uint32_t r = 1; r <= *last; ++r) {
    LORGIS_TRY(ldat.go_to(r));
    if (ldat.deleted()) continue;
    StatementRow s;
    // The pairs hold pointers into s, so s has to be a fresh row for each record before these
    // loops write through them. The cast to int drops any fraction.
    for (auto [f, to] : {std::pair<const char*, int*>{"NPPLPU", &s.npplpu}, {"PLACE", &s.place},
                         {"NPPSMO", &s.nppsmo}, {"NPPDOCTOR", &s.nppdoctor}, {"OVER_MZ", &s.over_mz}, {"PR", &s.pr},
                         {"PR_NOV", &s.pr_nov}, {"MUT_FD", &s.mut_fd}, {"ATTACH", &s.attach},
                         {"OBR_VIS", &s.obr_vis}, {"DISP_TYP", &s.disp_typ}, {"DETAIL", &s.detail},
                         {"DISP_OPLAT", &s.disp_oplat}, {"DISP_PRE", &s.disp_pre}, {"P_OTK", &s.p_otk},
                         {"HMP_ID", &s.hmp_id}, {"OVER_BASE", &s.over_base}, {"MODEL_ID", &s.model_id},
                         {"KSG_SLUCH", &s.ksg_sluch}, {"SPEC1_T", &s.spec1_t}, {"SP_SPEC", &s.sp_spec}})
      *to = static_cast<int>(num(f));
    for (auto [f, to] : {std::pair<const char*, double*>{"VISIT", &s.visit}, {"BED_DAY", &s.bed_day},
                         {"BED_STAT", &s.bed_stat}, {"BED_CARE", &s.bed_care}, {"VISIT_STAT", &s.visit_stat},
                         {"UET_ALL", &s.uet_all}, {"SUMMA", &s.summa}, {"SUM_K", &s.sum_k},
                         {"SUMD1_V", &s.sumd1_v}, {"SUMD2_V", &s.sumd2_v}, {"TAR1_S", &s.tar1_s},
                         {"TAR2_S", &s.tar2_s}})
      *to = num(f);
    // These strings keep the blanks of the field; code that compares them whole has to trim first,
    // as InsurerRows::of does with smofin.
    s.purpose = text("PURPOSE");
    s.kval = text("KVAL");
    s.smofin = text("SMOFIN");
    s.smo_name = std::string(xbase::rtrim(text("SMO_NAME")));
    s.date_tar = date("DATE_TAR");
    // An empty DATE_LECH makes earlier() false, which keeps the row out of the columns for earlier
    // treatment months.
    s.date_lech = date("DATE_LECH");
    rows.push_back(std::move(s));
  }
  return rows;
}

// Trims the key and takes the digits up to the first "_": "102_7" gives 102. Without "_" find
// returns npos and the whole key is converted, so "-1" gives -1.
int financing_insurer_of_key(std::string_view key) {
  std::string_view k = xbase::alltrim(key);
  return static_cast<int>(xbase::val(k.substr(0, k.find('_'))).value);
}

// Looks the pair up by trimmed key and insurer number and creates it on first use. The name comes
// from the first row of the pair; later rows do not change it. The returned reference stays valid
// while other pairs are added, because map nodes do not move.
std::vector<double>& InsurerRows::of(const StatementRow& r) {
  const std::string key(xbase::alltrim(r.smofin));
  auto [it, added] = rows_.try_emplace({key, r.nppsmo});
  if (added) {
    it->second.smofin = key;
    it->second.insurer = r.nppsmo;
    it->second.name = r.smo_name;
    // One element more than the column count, so that the column number is the index; elements 0
    // and 1 do not reach the printed row, whose first cell is the name.
    it->second.values.assign(static_cast<std::size_t>(columns_) + 1, 0.0);
  }
  return it->second.values;
}

namespace {

// Only lengthens: text already wider than the width is returned whole, so a caller that needs an
// exact length cuts it as well.
std::string padded(std::string s, int width) {
  if (static_cast<int>(s.size()) < width) s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

std::string number_text(double v, int decimals) {
  return std::string(xbase::alltrim(xbase::str(v, 20, decimals)));
}

}  // namespace

// Walks the sorted pairs, opens a group row at each new financing key, puts a detail row below it
// for each pair and adds the detail's figures into the group row. close_group then settles how the
// finished group looks. The set may not have more columns than the table was constructed with,
// since values are read up to the set's last column.
std::vector<reports::Row> InsurerRows::FILLPRN633(const reports::ColumnSet& set, const StatementNames& names) const {
  struct Sorted {
    const Entry* e;
    std::string fin_name;
  };
  std::vector<Sorted> order;
  for (const auto& [k, e] : rows_)
    order.push_back({&e, names.financing_name ? names.financing_name(e.smofin) : e.smofin});
  // Order of the groups: the unfinanced key "-1" first, then by the first 60 bytes of the
  // financing name. Inside a group insurer 0 comes first and the others follow by name.
  std::stable_sort(order.begin(), order.end(), [](const Sorted& a, const Sorted& b) {
    const bool ua = a.e->smofin == "-1", ub = b.e->smofin == "-1";
    if (ua != ub) return ua;
    const std::string fa = padded(a.fin_name, 60).substr(0, 60), fb = padded(b.fin_name, 60).substr(0, 60);
    if (fa != fb) return fa < fb;
    if ((a.e->insurer == 0) != (b.e->insurer == 0)) return a.e->insurer == 0;
    return a.e->name < b.e->name;
  });
  const int n = static_cast<int>(set.columns.size());
  const int name_width = set.columns.empty() ? 30 : set.columns[0].width;
  std::vector<reports::Row> out;
  std::size_t group_at = 0;
  std::vector<const Entry*> details;
  std::string group_key;
  // Afterwards each pair's figures stand as numbers in one row only. A sole detail whose insurer
  // is the financing insurer is dropped and the group row keeps its numbers; with another insurer
  // the group's cells are blanked. With several details the group's sums become text. For key
  // "5_1", insurer 5 alone gives one line, insurer 7 alone gives a heading and a detail.
  auto close_group = [&]() {
    if (details.empty()) return;
    reports::Row& group = out[group_at];
    if (details.size() == 1) {
      if (details[0]->insurer == financing_insurer_of_key(group_key)) {
        // The sole detail is the last row of out at this point, because close_group runs before
        // anything is appended for the next group.
        out.pop_back();
      } else {
        for (int c = 1; c < n; ++c) group[static_cast<std::size_t>(c)] = xbase::Value();
      }
    } else {
      for (int c = 1; c < n; ++c) {
        auto& cell = group[static_cast<std::size_t>(c)];
        cell = xbase::Value(number_text(cell.num(), set.columns[static_cast<std::size_t>(c)].decimals));
      }
    }
    details.clear();
  };
  for (const Sorted& s : order) {
    // The test for empty details catches the first pair, whose key could be empty and so equal the
    // initial group_key.
    if (details.empty() || s.e->smofin != group_key) {
      close_group();
      if (!out.empty()) STREMPTYC(out, n);
      reports::Row group(static_cast<std::size_t>(n), xbase::Value(0.0));
      group[0] = xbase::Value(padded(" - " + s.fin_name, name_width));
      out.push_back(std::move(group));
      // An index is kept instead of a reference, because later push_back calls may move the rows
      // of out.
      group_at = out.size() - 1;
      group_key = s.e->smofin;
    }
    reports::Row detail(static_cast<std::size_t>(n), xbase::Value(0.0));
    detail[0] = xbase::Value(padded("   " + s.e->name, name_width));
    for (int c = 1; c < n; ++c) {
      // Cells count from 0 and values from column number 1, so cell 1 is column 2 and reads
      // values[2].
      const double v = s.e->values[static_cast<std::size_t>(c + 1)];
      detail[static_cast<std::size_t>(c)] = xbase::Value(v);
      double sum = out[group_at][static_cast<std::size_t>(c)].num();
      // Every column goes through the rounding to hundredths, volumes as well as money, which
      // keeps binary fractions from piling up in the sum.
      add_money(sum, v);
      out[group_at][static_cast<std::size_t>(c)] = xbase::Value(sum);
    }
    out.push_back(std::move(detail));
    details.push_back(s.e);
  }
  // The loop closes a group only when the next one starts, so the last one is closed here.
  close_group();
  return out;
}

// The rows are consumed. When the layout fails, the error is returned before anything is appended,
// so the document keeps its former text.
Status StatementDocument::add_table(std::string_view title, const reports::ColumnSet& set,
                                    const reports::ColumnConditions& c, std::vector<reports::Row> rows) {
  if (rows.empty()) return ok_status();
  reports::GeneratorOptions o;
  o.number_columns = false;
  auto doc = reports::generate_table(title, set, c, std::move(rows), o);
  if (!doc.ok()) return doc.take_error();
  reports::FAADDTEXT(text_, *doc);
  return ok_status();
}

// Widths are compared by shown_length and not by byte count. Only the first line is lengthened,
// and that changes text_ itself. A document without lines skips the padding and is still written.
Status StatementDocument::write(const std::string& path) {
  if (!text_.lines.empty()) {
    std::size_t widest = 0;
    for (const std::string& l : text_.lines) widest = std::max(widest, reports::shown_length(l));
    const std::size_t first = reports::shown_length(text_.lines[0]);
    if (first < widest) text_.lines[0].append(widest - first, ' ');
  }
  return reports::write_report_file(path, text_, reports::BoxScheme::kBoxDrawing);
}

}  // namespace lorgis::import
