// Form 12: the rows and columns of its two views.
#include <algorithm>
#include <tuple>

#include "forms/form7_12/form12.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

using xbase::Value;

namespace {

// LTRIM(STR(x, 14, d)), "" for zero.
std::string number_text(double x, int decimals) {
  // An empty text keeps a pair without volume, or a share that rounds to zero, out of the printed
  // row.
  if (x == 0) return {};
  return std::string(xbase::ltrim(xbase::str(x, 14, decimals)));
}

// The percentage of `value` in `whole`, to one decimal: 1 of 3 gives 33.3. A zero whole yields 0
// instead of a division by zero, and number_text then turns that 0 into a blank cell. Each share
// is rounded alone, so three equal parts add up to 99.9, not 100.
double share(double value, double whole) { return whole != 0 ? xbase::fround(value * 100 / whole, 1) : 0; }

// A row of `cells` empty texts.
reports::Row blank_row(int cells) { return reports::Row(static_cast<std::size_t>(cells), Value(std::string())); }

// Two empty rows, the second naming the heading.
void heading(std::vector<reports::Row>& rows, int cells, const std::string& name) {
  rows.push_back(blank_row(cells));
  reports::Row named = blank_row(cells);
  // The name goes into cell 0, so `cells` must be at least 1; both views pass 1 plus their value
  // cells.
  named[0] = Value(name);
  rows.push_back(std::move(named));
}

// The cells must run in the order of volume_columns_by_mo: name, then volume and percentage for
// each pair. Here they are numbers, while key_row writes its cells as texts.
reports::Row mo_row(const MoVolumes& mo, int pairs) {
  reports::Row row{Value(mo.name)};
  for (int i = 0; i < pairs; ++i) {
    const double v = mo.values[static_cast<std::size_t>(i)];
    row.push_back(Value(v));
    // The МО is the whole its keys are measured against, so its own percentage is 100 wherever it
    // has volume and 0 elsewhere.
    row.push_back(Value(v != 0 ? 100.0 : 0.0));
  }
  return row;
}

// `k` has to be one of the keys of `mo`, because the МО's total of the same pair is the divisor. A
// key with 30 of the МО's 120 gives the cells "30" and "25.0".
reports::Row key_row(const MoVolumes& mo, const KeyVolumes& k, int pairs) {
  reports::Row row{Value(" - " + k.text)};
  for (int i = 0; i < pairs; ++i) {
    const double v = k.values[static_cast<std::size_t>(i)];
    row.push_back(Value(number_text(v, 0)));
    row.push_back(Value(number_text(share(v, mo.values[static_cast<std::size_t>(i)]), 1)));
  }
  return row;
}

}  // namespace

// Territory headings come from comparing each МО with the last one printed, so with `whole_list`
// the input must already have the МО of a territory side by side; a territory that returns later
// in the list would get a second heading.
std::vector<reports::Row> volume_rows_by_mo(const std::vector<MoVolumes>& mos, VolumeKind kind, bool whole_list) {
  const int pairs = volume_pairs(kind), cells = 1 + 2 * pairs;
  std::vector<reports::Row> rows;
  const MoVolumes* prev = nullptr;
  for (const MoVolumes& mo : mos) {
    // Skipping comes before the heading test, so a territory whose МО are all empty gets no
    // heading.
    if (mo.empty()) continue;
    if (whole_list && (prev == nullptr || prev->territory_code != mo.territory_code))
      heading(rows, cells, mo.territory);
    // The list is const and also feeds the view by key, so the keys are sorted in a copy.
    MoVolumes sorted = mo;
    sort_keys(sorted);
    rows.push_back(blank_row(cells));
    rows.push_back(mo_row(sorted, pairs));
    for (const KeyVolumes& k : sorted.keys) rows.push_back(key_row(sorted, k, pairs));
    // This points at the caller's element, not at `sorted`, which is gone when the iteration ends.
    prev = &mo;
  }
  return rows;
}

// The МО-to-keys nesting is turned inside out: each pair of МО and key becomes one line, the lines
// are sorted by key, and headings are opened where the key or territory changes. The cells are
// shares of the МО's volume, not volumes.
std::vector<reports::Row> volume_rows_by_key(const std::vector<MoVolumes>& mos, VolumeKind kind, bool whole_list) {
  // Both pointers lead into `mos`, which stays unchanged while the lines are in use.
  struct Line {
    const MoVolumes* mo;
    const KeyVolumes* key;
  };
  std::vector<Line> lines;
  for (const MoVolumes& mo : mos)
    for (const KeyVolumes& k : mo.keys) lines.push_back({&mo, &k});
  // The first member is false for the key "-1", and false sorts before true, so those lines lead
  // the list. The key then comes ahead of its text, which keeps the lines of one key together as
  // the heading test below requires. Keys compare as texts, so "10" precedes "9".
  auto order = [](const Line& l) {
    return std::make_tuple(l.key->key != "-1", l.key->key, xbase::upper(xbase::padr(l.key->text, 60)),
                           xbase::upper(xbase::padr(l.mo->territory, 30)), xbase::upper(xbase::padr(l.mo->name, 50)));
  };
  std::stable_sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) { return order(a) < order(b); });
  const int pairs = volume_pairs(kind), cells = 1 + pairs;
  std::vector<reports::Row> rows;
  const Line* prev = nullptr;
  for (const Line& l : lines) {
    // Keys are compared by code, not by text, so two keys with the same text still get separate
    // headings.
    const bool new_key = prev == nullptr || prev->key->key != l.key->key;
    if (new_key) heading(rows, cells, l.key->text);
    // A new key repeats the territory heading even when the territory is that of the line before.
    // The test of `new_key` must also stand first, because it is true when `prev` is null.
    if (whole_list && (new_key || prev->mo->territory_code != l.mo->territory_code))
      heading(rows, cells, l.mo->territory);
    reports::Row row{Value(l.mo->name)};
    for (int i = 0; i < pairs; ++i) {
      const std::size_t p = static_cast<std::size_t>(i);
      // Padding on the left lines up the decimals of the texts: 12.5 becomes three blanks and
      // "12.5", and a zero share becomes seven blanks.
      row.push_back(Value(xbase::padl(number_text(share(l.key->values[p], l.mo->values[p]), 1), 7)));
    }
    rows.push_back(std::move(row));
    prev = &l;
  }
  return rows;
}

namespace {

// The position of a caption is the pair number that pair_of returns, so the two must be changed
// together.
std::vector<std::string> pair_captions(VolumeKind kind) {
  if (kind == VolumeKind::kHospital)
    return {std::string("Круглос.стац."_cp), std::string("Стац.дневн.пребыв."_cp)};
  return {std::string("Поликлиника"_cp), std::string("Дневной стационар"_cp), std::string("Стационар на дому"_cp),
          std::string("Стоматология по УЕТ"_cp)};
}

reports::ColumnDef column(std::string caption, int width, int decimals, bool total) {
  reports::ColumnDef c;
  c.caption = reports::always(std::move(caption));
  c.width = width;
  c.decimals = decimals;
  c.total = total;
  c.show_zero = false;
  return c;
}

}  // namespace

reports::ColumnSet volume_columns_by_mo(VolumeKind kind) {
  // One entry per pair, in the order of pair_captions; the loop below indexes the captions by the
  // position in this list.
  const std::vector<std::pair<std::string, int>> values =
      kind == VolumeKind::kHospital
          ? std::vector<std::pair<std::string, int>>{{std::string("Пролеченные"_cp), 11},
                                                     {std::string("Койко-дни"_cp), 10}}
          : std::vector<std::pair<std::string, int>>{{std::string("Посещения"_cp), 9},
                                                     {std::string("Случаи"_cp), 6},
                                                     {std::string("Случаи"_cp), 6},
                                                     {std::string("Посещения"_cp), 9}};
  reports::ColumnSet set;
  reports::ColumnDef name = column(std::string("Наименование МО, догов.СМО"_cp), 45, 0, false);
  name.fixed = true;
  set.columns.push_back(std::move(name));
  const std::vector<std::string> groups = pair_captions(kind);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Volumes are marked for totalling, but percentages are not, since shares taken of different
    // wholes do not add up.
    set.columns.push_back(column(values[i].first, values[i].second, 0, true));
    set.columns.push_back(column("%", 5, 1, false));
    // Columns count from 1 and the name is column 1, so pair 0 spans columns 2 and 3, and pair 3
    // spans 8 and 9.
    const int first = 2 + 2 * static_cast<int>(i);
    set.top.push_back({reports::always(groups[i]), first, first + 1, {}});
  }
  return set;
}

reports::ColumnSet volume_columns_by_key(VolumeKind kind) {
  reports::ColumnSet set;
  reports::ColumnDef name = column(std::string("Наименование догов.СМО, МО"_cp), 45, 0, false);
  name.fixed = true;
  set.columns.push_back(std::move(name));
  // One column per pair, to match the single share text that volume_rows_by_key writes for it.
  for (std::string& caption : pair_captions(kind)) {
    reports::ColumnDef c = column(std::move(caption), 9, 0, false);
    c.fixed = true;
    set.columns.push_back(std::move(c));
  }
  return set;
}

std::string volume_title(VolumeKind kind, const std::string& title, bool by_key) {
  std::string out = kind == VolumeKind::kHospital ? std::string("Объемы по стационару "_cp)
                                                  : std::string("Объемы по поликлинике "_cp);
  out += title;
  // The suffix ends with a closing bracket that is not opened here, so the balance of the line
  // depends on `title`.
  out += by_key ? std::string("; в разрезе догов.СМО, МО )"_cp) : std::string("; в разрезе МО, догов.СМО )"_cp);
  return out;
}

// Paraclinic care has a name here because sum_volumes adds nothing for that kind.
std::string volume_no_data(VolumeKind kind, const std::string& title) {
  std::string what = kind == VolumeKind::kParaclinic ? std::string("Параклиника"_cp)
                     : kind == VolumeKind::kPolyclinic ? std::string("Поликлиника"_cp)
                                                       : std::string("Стационар"_cp);
  return std::string("Сообщение|"_cp) + what + std::string(" : нет данных по выбранным критериям|"_cp) + title;
}

}  // namespace lorgis::forms
