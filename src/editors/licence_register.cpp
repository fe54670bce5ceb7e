// The registers of permitted tariff codes (month and general), from the
// licence view TDOC and LIC.
#include "app/lookup_fields.h"
#include "app/statement_views.h"
#include "editors/licence_rows.h"
#include "editors/licences.h"
#include "reports/report_files.h"
#include "reports/report_generator.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::editors {

namespace {

// Builds the register of permitted tariff codes as a text file from the open licence view. The
// month register reads only the ticks in the view, while the general one looks up the intervals of
// each code in LIC, so switched ticks show there only once they are saved. Both put the cells of
// leading_cells first, which must stay in step with leading_columns. The row builders move the
// view's record pointer, and write_licence_register puts it back.
constexpr int kNameWidth = 60;

// The clamp keeps the index inside the table: a kind above 2 reads as 2, a negative one as 0.
std::string kind_text(int kind) {
  static const std::string_view names[] = {"поликлиника"_cp, "стационар"_cp, "параклиника"_cp};
  return std::string(names[std::clamp(kind, 0, 2)]);
}

// Leaves the last bracket open; the caller closes it at once for the general register, or after
// the month and year.
std::string title_of(int kind, const std::string& mo_name) {
  return std::string("|Реестр тарифов,|разрешенных для оплаты мед.помощи в соответствии с ТС и лицензией,|"_cp) +
         mo_name + "|(" + kind_text(kind);
}

reports::REPCOL text_col(std::string caption, int width) {
  reports::REPCOL c;
  c.caption = std::move(caption);
  c.width = width;
  return c;
}

std::vector<reports::REPCOL> leading_columns(int kind) {
  static const std::string_view suffix[] = {"|(врач.специальности/ проф.койки"_cp, " (профиля койки"_cp,
                                            " (паракл. услуги"_cp};
  return {text_col(std::string("Наименование тарифа"_cp) + std::string(suffix[std::clamp(kind, 0, 2)]) + ")",
                   kNameWidth),
          text_col(std::string("Тип"_cp), 3), text_col(std::string("Код"_cp), 4)};
}

std::vector<xbase::Value> leading_cells(storage::WorkArea& view) {
  const std::string type = app::field_num(view, "TYPED") == 0 ? std::string("взр"_cp) : std::string("дет"_cp);
  return {xbase::Value(std::string(xbase::alltrim(app::field_text(view, "NAME")))), xbase::Value(type),
          xbase::Value(xbase::str(app::field_num(view, "NPP"), 4))};
}

// Purposes arrive padded to two characters, so they are trimmed before the comparison. Blank means
// doctor's care, and an unknown purpose serves as its own label.
std::string group_label(const std::string& purpose) {
  const std::string p(xbase::alltrim(purpose));
  if (p.empty()) return std::string("Врачебная помощь"_cp);
  if (p == "К"_cp) return std::string("Круглосуточный стационар"_cp);
  if (p == "Ф"_cp) return std::string("Фельдшерская помощь"_cp);
  if (p == "Д"_cp) return std::string("Дневной стационар"_cp);
  if (p == "Н"_cp) return std::string("Стационар на дому"_cp);
  return p;
}

Result<std::vector<reports::Row>> month_rows(storage::WorkArea& view, int kind) {
  std::vector<reports::Row> rows;
  LORGIS_TRY(view.go_top());
  while (!view.eof()) {
    const bool t1 = app::field_bool(view, "PRIZN");
    // Kind 2 has no second purpose, so its second tick is ignored and that column later drops out
    // as empty.
    const bool t2 = kind != 2 && app::field_bool(view, "PRIZN2");
    if (t1 || t2) {
      reports::Row row = leading_cells(view);
      const std::string tick = "  " + std::string("√ "_cp);
      // Both tick cells are added even when blank, so every row has the same cell positions when
      // the caller looks for unfilled columns.
      row.emplace_back(t1 ? tick : std::string());
      row.emplace_back(t2 ? tick : std::string());
      rows.push_back(std::move(row));
    }
    LORGIS_TRY(view.skip(1));
  }
  return rows;
}

// The outer loop runs over the tick columns, so all rows of the first purposes come before those
// of the second. A code with two intervals gives two rows.
Result<std::vector<reports::Row>> general_rows(storage::WorkArea& view, storage::WorkArea& lic, int kind, int mo) {
  std::vector<reports::Row> rows;
  std::string last_group;
  // For kind 2 the second purpose is an empty string; key_rows compares by prefix, so it would
  // match the code's rows of every purpose.
  for (int column = 1; column <= (kind == 2 ? 1 : 2); ++column) {
    LORGIS_TRY(view.go_top());
    while (!view.eof()) {
      const std::string purpose = licence_purpose(kind, app::field_num(view, "FUNICUM"), column);
      auto intervals = key_rows(lic, lic_key(mo, app::field_num(view, "NPP"), purpose));
      if (!intervals) return intervals.take_error();
      // The heading waits until a code has intervals, so no group is printed without rows. Only
      // the last label is remembered, so a label can come again after another group.
      if (!intervals->empty() && kind != 2 && group_label(purpose) != last_group) {
        last_group = group_label(purpose);
        rows.push_back({xbase::Value(xbase::padc(last_group, kNameWidth, '-'))});
      }
      for (const KeyRow& r : *intervals) {
        reports::Row row = leading_cells(view);
        row.emplace_back(xbase::dtoc(r.interval.begin));
        row.emplace_back(r.interval.end.empty() ? std::string() : xbase::dtoc(r.interval.end));
        rows.push_back(std::move(row));
      }
      LORGIS_TRY(view.skip(1));
    }
  }
  return rows;
}

}  // namespace

// Gives false, and writes no file, when there are no rows to print.
Result<bool> write_licence_register(storage::Workspace& ws, int kind, int mo, const std::string& mo_name, int year,
                                    int month, bool general, const std::string& path) {
  storage::WorkArea* view = ws.find(kLicenceView);
  storage::WorkArea* lic = ws.find("LIC");
  if (view == nullptr || lic == nullptr) return make_error(ErrorKind::kArgument, "licence view not open");
  const std::uint32_t at = view->recno();
  std::vector<reports::REPCOL> columns = leading_columns(kind);
  std::string title = title_of(kind, mo_name);
  Result<std::vector<reports::Row>> rows = std::vector<reports::Row>{};
  if (general) {
    title += ")";
    columns.push_back(text_col(std::string("Дата|начала"_cp), 10));
    columns.push_back(text_col(std::string("Дата|окончания"_cp), 10));
    rows = general_rows(*view, *lic, kind, mo);
  } else {
    title += ", " + app::month_name(month) + ", " + std::to_string(year) + std::string(" год)"_cp);
    rows = month_rows(*view, kind);
    // A tick column that no row fills is left out.
    for (std::size_t column = 0; rows && column < 2; ++column) {
      // The cell index follows the columns kept so far. With three leading columns the first tick
      // is cell 3; if it is dropped, the second tick moves from cell 4 to 3 and is tested there,
      // otherwise it is tested at 4.
      const std::size_t cell = columns.size();
      bool filled = false;
      for (const reports::Row& r : *rows) filled = filled || !r[cell].str().empty();
      if (!filled) {
        for (reports::Row& r : *rows) r.erase(r.begin() + static_cast<std::ptrdiff_t>(cell));
        continue;
      }
      // Counted from the tick and not from the cell, so the second tick keeps its own caption when
      // the first column was dropped.
      const int n = static_cast<int>(column) + 1;
      columns.push_back(kind == 2 ? text_col(std::string("Разреш."_cp), 7) : text_col(licence_tick_caption(kind, n), 6));
    }
  }
  // The position is restored before the row result is checked, so a failed row builder does not
  // leave the browser on another record.
  LORGIS_TRY(view->go_to(at));
  if (!rows) return rows.take_error();
  if (rows->empty()) return false;
  auto doc = reports::MYGENER1(title, {}, {}, std::move(columns), std::move(*rows));
  if (!doc) return doc.take_error();
  reports::TEXTDOC text;
  reports::FAADDTEXT(text, *doc);
  LORGIS_TRY(reports::write_report_file(path, text, reports::BoxScheme::kBoxDrawing));
  return true;
}

}  // namespace lorgis::editors
