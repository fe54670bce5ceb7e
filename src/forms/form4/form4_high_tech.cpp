// Form 4's high-tech care tables: the description of a row, its cells and
// the grouped printing.
#include "forms/form4/form4_high_tech.h"

#include <algorithm>
#include <vector>

#include "app/lookup_fields.h"
#include "app/reference_lookups.h"
#include "forms/form4/form4_columns.h"
#include "forms/road/report_run.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using S = std::string;
using form4_columns::col;
using form4_columns::group;
using form4_columns::ratio;

// The columns of the description before the numbers.
constexpr std::size_t kTextColumns = 5;
// Equal to the width of the type name column, in which STACHMP centres the group's name.
constexpr std::size_t kGroupNameWidth = 35;

}  // namespace

// The order must follow the fields of HighTechTables: all are pointers of one type, so a swapped
// pair would still compile and describe rows from the wrong table.
HighTechTables HighTechTables::of(storage::Workspace& ws) {
  return HighTechTables{ws.find("HMP"), ws.find("V018"), ws.find("V019"),
                        ws.find("HMP_MOD"), ws.find("V022"), ws.find("HMP_P17")};
}

// Takes the codes from HMP first, then sets each text to its code and replaces it with the
// looked-up name if the table is there. Without HMP, or without the row in it, the codes stay
// empty or 0 and the lookups run with those. A failed lookup ends the whole description with its
// error.
Result<HighTechDescription> PFILLHMP(HighTechTables& t, int hmp_id, const std::string& period, xbase::Date date) {
  HighTechDescription d;
  int model = 0, kind = 0, list_group = 0;
  if (t.HMP != nullptr) {
    // The key is the number right-aligned in four characters: 57 is sought as two spaces and "57".
    LORGIS_TRY(t.HMP->seek_key(xbase::str(hmp_id, 4, 0)));
    if (t.HMP->found()) {
      d.type_code = S(xbase::alltrim(app::field_text(*t.HMP, "VID_HMP")));
      d.method_number = app::field_num(*t.HMP, "METOD_HMP");
      model = app::field_num(*t.HMP, "MODEL_HMP");
      kind = app::field_num(*t.HMP, "VID_LECH");
      list_group = app::field_num(*t.HMP, "HMP_P17_ID");
    }
  }
  d.type_name = d.type_code;
  if (t.V018 != nullptr) {
    auto name = app::SEEKVID_HMP(*t.V018, d.type_code, period);
    if (!name) return name.take_error();
    d.type_name = *name;
  }
  d.model = xbase::str(model, 5, 0);
  // The model's name needs both tables; with either one absent the number stays as the text.
  if (t.HMP_MOD != nullptr && t.V022 != nullptr) {
    auto name = app::SEEKMOD_HMP(*t.HMP_MOD, *t.V022, model, period);
    if (!name) return name.take_error();
    d.model = *name;
  }
  d.treatment = app::SEEKLECH_HMP(kind);
  d.method = std::to_string(d.method_number);
  if (t.V019 != nullptr) {
    auto name = app::SEEKMET_HMP(*t.V019, d.method_number, d.type_code, period);
    if (!name) return name.take_error();
    d.method = *name;
  }
  // The fallback is two characters wide, as STACHMP groups by the first two characters of this
  // text: 5 becomes " 5", and no group " 0".
  d.group = xbase::str(list_group, 2, 0);
  if (t.HMP_P17 != nullptr) {
    auto name = app::SEEKHMP_P17(*t.HMP_P17, list_group, date);
    if (!name) return name.take_error();
    d.group = *name;
  }
  return d;
}

// Columns 9 and 10 are skipped because they are ratios computed from 6, 7 and 8. The numbers are
// positions in high_tech_columns and must change together with it.
void FILLMASHMP(SectionRow& row, const HighTechValues& v, bool extra_fin) {
  row.add(6, v.count);
  row.add(7, v.days);
  row.add(8, v.sum_k);
  row.add(11, v.care_days);
  if (!extra_fin) return;
  row.add(12, v.extra);
  // The above-base values are a part of the totals: they are added again in 13 to 15, not moved
  // from 6 to 8. All three additions depend on the condition.
  if (v.above_base) row.add(13, v.count), row.add(14, v.days), row.add(15, v.sum_k);
}

const reports::ColumnSet& high_tech_columns() {
  static const reports::ColumnSet set = [] {
    // Used for columns 6 and 13, so that both switch to the statistical caption when STACHMP sets
    // the "reanimation" flag.
    auto count = [] {
      reports::ColumnDef d = col("Кол-во|пролеч."_cp, 7, 0, "ZT");
      d.caption_when = {{"reanimation", reports::always(S("Кол-во|пролеч.|(стат)"_cp))}};
      return d;
    };
    reports::ColumnSet s;
    s.columns = {col("Код вида ВМП"_cp, 12, 0, ""),
                 col("Наименование вида ВМП"_cp, 35, 0, ""),
                 col("Модель пациента"_cp, 35, 0, ""),
                 col("Вид лечения"_cp, 6, 0, ""),
                 col("Метод"_cp, 35, 0, ""),
                 count(),
                 col("К/дни|(стат)"_cp, 6, 0, "ZT"),
                 col("Сумма"_cp, 5, 2, "ZT"),
                 ratio("Ст-ть 1|пролеч."_cp, 7, 8, 6),
                 ratio("Ст-ть 1|к/дня|(стат)"_cp, 7, 8, 7),
                 col("К/дни|по|уходу"_cp, 5, 0, "ZT"),
                 col("В т.ч. сумма|по доп.тар.|за счет НСЗ|на лек.обес."_cp, 12, 2, "ZT"),
                 count(),
                 col("К/дни|(стат)"_cp, 6, 0, "ZT"),
                 col("Cумма"_cp, 8, 2, "ZT")};
    s.top = {group(form4_columns::kAboveBase, 13, 15)};
    return s;
  }();
  return set;
}

namespace {

// A generator row: the description's texts, then the cells (as text for
// a detail row).
reports::Row described(const HighTechDescription& d, const SectionRow& cells) {
  // The key is empty because the first five cells are overwritten with the texts below; the
  // numbers start after them.
  reports::Row out = section_row(high_tech_columns(), SectionKey{}, cells, kTextColumns);
  const S texts[kTextColumns] = {d.type_code, d.type_name, d.model, d.treatment, d.method};
  for (std::size_t i = 0; i < kTextColumns; ++i) out[i] = xbase::Value(texts[i]);
  return out;
}

// Each cell holds an empty text, one for each column of the set.
reports::Row empty_row() { return reports::Row(high_tech_columns().columns.size(), xbase::Value(S())); }

// The cells that add up in a group's total row; the ratios are computed
// from them.
const std::vector<ColumnRange> kGroupCells = {{6, 8}, {11, 15}};

}  // namespace

// Sorts pointers into `rows`, which stays unchanged, then walks the order group by group: one pass
// adds up the total, since that row is printed first, and a second prints the group's rows.
Result<int> STACHMP(Sheet& sheet, int width, const HighTechRows& rows, int vidrazr, HighTechMode mode,
                    const std::string& period) {
  std::vector<const HighTechRow*> order;
  for (const auto& entry : rows) order.push_back(&entry.second);
  auto sort_key = [](const HighTechRow* r) {
    // Fixed widths make the joined text compare field by field. The method number is
    // right-aligned, so 9 comes before 10.
    return xbase::padr(r->d.group, 254) + xbase::padr(r->d.type_code, 12) + xbase::str(r->d.method_number, 4, 0);
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](const HighTechRow* a, const HighTechRow* b) { return sort_key(a) < sort_key(b); });
  std::vector<reports::Row> out;
  for (std::size_t i = 0; i < order.size();) {
    // Rows belong together by the first two characters of the group, which the sort has made
    // neighbours. The first row matches itself, so a group is not empty and the outer loop, which
    // has no step of its own, moves on.
    const S head = order[i]->d.group.substr(0, 2);
    std::size_t end = i;
    SectionRow total;
    while (end < order.size() && order[end]->d.group.substr(0, 2) == head) add_cells(total, order[end++]->cells, kGroupCells);
    total.subrows.clear();
    HighTechDescription name;
    name.type_name = xbase::padc(order[i]->d.group, kGroupNameWidth, '-');
    out.push_back(empty_row());
    out.push_back(described(name, total));
    out.push_back(empty_row());
    for (; i < end; ++i) {
      // A copy, because the detail flag is set only for printing and the rows are const.
      SectionRow row = order[i]->cells;
      row.detail = true;
      out.push_back(described(order[i]->d, row));
      if (vidrazr != 2) continue;
      // Territories are labelled in the type name column and leave the other texts empty. They are
      // not added to the group total again, as their values are already in the row's cells.
      for (const auto& [code, sub] : order[i]->cells.subrows) {
        SectionRow territory = sub;
        territory.detail = true;
        HighTechDescription label;
        label.type_name = sub.label;
        out.push_back(described(label, territory));
      }
    }
  }
  static const std::string_view kTitles[] = {" |Высокотехнологичная медицинская помощь в КС"_cp,
                                             " |Реанимация (ВМП)"_cp,
                                             " |Высокотехнологичная медицинская помощь в ДС"_cp};
  reports::ColumnConditions conditions{period, {}};
  if (mode == HighTechMode::kReanimation) conditions.flags.insert("reanimation");
  reports::GeneratorOptions options;
  options.number_columns = false;
  // The titles stand in the order of HighTechMode, whose values start at 1; a new mode needs its
  // title at the matching place.
  return append_table(sheet, width, kTitles[static_cast<int>(mode) - 1], high_tech_columns(),
                      S("Код вида ВМП"_cp), conditions, std::move(out), nullptr, options);
}

}  // namespace lorgis::forms
