// Form 6 column sets of paraclinic care: dialysis (purpose "19"), CT and
// MRI (purpose "18"), the other purposes, and the programme-2 set. Every
// set but the last repeats its columns in one block per directing unit
// after the "Итого" block.
#include "forms/form6/form6_columns.h"
#include "forms/form6/form6_placement.h"
#include "text/cp866.h"

namespace lorgis::forms {

using form6_detail::SetBuilder;

namespace {

using lorgis::text::str;
// The first letter is a Latin C joined outside the converted literal, and the rest is Cyrillic.
// The caption looks like a wholly Cyrillic one in print but does not compare equal to it.
std::string latin_c_unindexed() { return "C" + str("умма|б/инд"_cp); }

// Column 1 is the name, so "Итого" spans 2 to first_of_blocks - 1 and each unit takes the next
// `width` columns. With 8 and 5 that gives 2-7, then 8-12, 13-17, 18-22 and 23-27. Both numbers
// must match the columns the caller has added.
void unit_blocks(SetBuilder& b, int first_of_blocks, int width) {
  const std::string names[5] = {str("Итого"_cp), str("АПП"_cp), str("Дневной стационар при АПП"_cp),
                                str("Круглосуточный стационар"_cp), str("Дневной стационар при КС"_cp)};
  b.top(names[0], 2, first_of_blocks - 1);
  for (int k = 1; k <= 4; ++k) {
    const int first = first_of_blocks + (k - 1) * width;
    b.top(names[k], first, first + width - 1);
  }
}

reports::ColumnSet dialysis_set(const Form6Setup& st, const std::string& sum) {
  SetBuilder b(form6_name_caption(st), 31);
  b.col(str("Кол-во|сеанс."_cp), 6).col(sum, 7, 2).col(str("Кол-во|обменов"_cp), 7).col(sum, 7, 2);
  b.col(latin_c_unindexed(), 7, 2).col(sum, 7, 2);
  b.second(str("Гемодиализ"_cp), 2, 3).second(str("Перитонеальный диализ"_cp), 4, 5).second(str("Всего"_cp), 6, 7);
  for (int k = 1; k <= 4; ++k) {
    // The second-level captions get their place from paraclinic_block_first and the top ones from
    // unit_blocks(b, 8, 5). The two must agree, or the captions of a block part. A unit has five
    // columns against six under "Итого", as it carries no unindexed sum.
    const int first = paraclinic_block_first(19, k);
    b.col(str("Кол-во|сеанс."_cp), 6).col(sum, 7, 2).col(str("Кол-во|обменов"_cp), 7).col(sum, 7, 2).col(sum, 7, 2);
    b.second(str("Гемодиализ"_cp), first, first + 1).second(str("Перитонеальный диализ"_cp), first + 2, first + 3);
  }
  unit_blocks(b, 8, 5);
  return b.take();
}

reports::ColumnSet tomography_set(const Form6Setup& st, const std::string& sum) {
  const std::string count = str("Кол-во|обслед"_cp);
  SetBuilder b(form6_name_caption(st), 31);
  b.col(count, 6).col(sum, 7, 2).col(count, 6).col(sum, 7, 2).col(count, 6);
  b.col(latin_c_unindexed(), 7, 2).col(sum, 7, 2);
  b.second(str("КТ"_cp), 2, 3).second(str("МРТ"_cp), 4, 5).second(str("Всего"_cp), 6, 8);
  for (int k = 1; k <= 4; ++k) {
    const int first = paraclinic_block_first(18, k);
    // Three count and sum pairs make the six columns of a unit: blocks start at 9, 15, 21 and 27,
    // after seven total columns.
    for (int pair = 0; pair < 3; ++pair) b.col(count, 6).col(sum, 7, 2);
    b.second(str("КТ"_cp), first, first + 1).second(str("МРТ"_cp), first + 2, first + 3);
    b.second(str("Всего"_cp), first + 4, first + 5);
  }
  unit_blocks(b, 9, 6);
  return b.take();
}

reports::ColumnSet other_set(const Form6Setup& st, const std::string& sum) {
  SetBuilder b(form6_name_caption(st), 35);
  b.col(str("Кол-во|обслед"_cp), 6).col(str("Кол-во|УЕ"_cp), 6, 2).col(str("Сумма|б/инд"_cp), 7, 2).col(sum, 7, 2);
  for (int k = 1; k <= 4; ++k) b.col(str("Кол-во|обслед"_cp), 6).col(str("Кол-во|УЕ"_cp), 6, 2).col(sum, 7, 2);
  // Four total columns fill 2-5, so the units of three columns start at 6, 9, 12 and 15.
  unit_blocks(b, 6, 3);
  return b.take();
}

reports::ColumnSet modernisation_set(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st), 35);
  b.col(str("Кол-во|обслед"_cp), 6).col(str("Кол-во|УЕ"_cp), 6, 2);
  b.col(str("ФФОМС"_cp), 8, 2).fixed().col(str("ГЛАВФОНД"_cp), 8, 2).fixed();
  b.top(str("Итого к оплате по р/в"_cp), 4, 5);
  return b.take();
}

}  // namespace

// The purpose is tested before the programme: purposes 19 and 18 keep their own sets even under
// programme 2, which decides only for the remaining purposes.
reports::ColumnSet form6_paraclinic_columns(const Form6Setup& st) {
  const std::string sum = form6_sum_caption(st.c.VIDTAR);
  if (st.c.VIDPAR == 19) return dialysis_set(st, sum);
  if (st.c.VIDPAR == 18) return tomography_set(st, sum);
  if (st.c.VIDTAR == 2) return modernisation_set(st);
  return other_set(st, sum);
}

}  // namespace lorgis::forms
