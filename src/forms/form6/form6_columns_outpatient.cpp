// Form 6 column sets of the outpatient kinds: polyclinic and outpatient
// plus dental care (with their modernisation-programme variant), volumes
// and sums, volumes in the polyclinic, dispensarisation and examinations.
#include "forms/form6/form6_columns.h"
#include "text/cp866.h"

namespace lorgis::forms {

using form6_detail::SetBuilder;
using form6_detail::since;

namespace {

using lorgis::text::str;

// The pensioners' two columns, shown only when the run has pensioner sums.
void pensioner_columns(SetBuilder& b) {
  // These two must stay the last columns of a set: form6_value_columns takes them off the end of
  // the count, so a row has no cells for them.
  b.col(str("Доп.|оплата|25%"_cp), 5, 2).present_when("pens");
  b.col(str("Всего|с доп.|оплат."_cp), 6, 2).present_when("pens");
}

// Five columns of a day-stay block: cases, days, dialysis services, sum, of which dialysis.
void day_stay_block(SetBuilder& b, const Form6Setup& st, const std::string& sum) {
  // Chooses just the width of the last column, to suit the longer wording used before 2017; the
  // wording itself is settled by period through since.
  const bool old = st.year < 2017;
  b.col(str("Случ."_cp), 5).col(str("Дни|лечен"_cp), 5);
  b.col(since(str("Кол-во|процед.|диализа|(услуг|/дней|обмена)"_cp), "2017", str("Кол-во|усл.|диализа"_cp)), 7);
  b.col(sum, 5, 2);
  b.col(since(str("В т.ч. за|процед.|диализа|(услуги|/дни|обмена)"_cp), "2017", str("В т.ч.|за усл.|диализа"_cp)),
        old ? 9 : 8, 2);
}

// The per-capita columns 2-10.
void per_capita_columns(SetBuilder& b, const Form6Setup& st) {
  const std::string sum_pc = str("Сумма|подуш.|финанс."_cp);
  const std::string extra_tariff = str("Доп.|подуш.|нормат.|финанс."_cp);
  // The population is shown with one decimal from 2023 and as a whole number before.
  b.col(str("Числен.|обслуж.|насел."_cp), 7, st.year >= 2023 ? 1 : 0);
  b.col(str("Подуш.|нормат.|финанс."_cp), 7, 2).no_total();
  b.col(sum_pc, 7, 2).no_zero();
  const bool one = st.single_month();
  // The order of this array fixes the columns: entry i takes the rate in 5 + 2i and the sum in 6 +
  // 2i, so the last entry stands in 9-10. The texts are used as column captions just for runs of
  // several months.
  const reports::VariantText several[3] = {
      since(str("В т.ч. сумма|по доп.фин.|обесп.АПП|из средств|МБТ субъекта"_cp), "2020",
            str("В т.ч. сумма|на финанс.|обеспеч.|ФП/ФАП"_cp)),
      reports::always(str("В т.ч. сумма|на финанс.|обеспеч.|стимулир.|выплат|по резуль-|тативности|МО"_cp)),
      reports::always(str("В т.ч. сумма|по доп.фин.|обесп.АПП|из средств|МБТ ФФОМС|(индикативы)"_cp))};
  for (const auto& caption : several) {
    // The rate column is added for runs of any length, so each pass adds two columns and the
    // numbering after 10 does not depend on the run's months. Like the main rate in column 3, it
    // is not totalled.
    b.col(extra_tariff, 7, 2).no_total();
    if (one)
      b.col(sum_pc, 7, 2);
    else
      b.col(caption, 12, 2);
  }
  // In a single-month run the three sums share one short caption, and these groups say which
  // financing each pair belongs to. Their order and their 2020 change must match the array above,
  // which says the same for longer runs.
  if (one) {
    b.top(since(str("В т.ч.|по доп.фин.обесп.|АПП из средств|МБТ субъекта"_cp), "2020",
                str("В т.ч.|на финанс.|обеспеч.|ФП/ФАП"_cp)),
          5, 6);
    b.top(str("В т.ч.|на финанс.|обеспеч.|стимулир.|выплат|по резуль-|тативности|МО"_cp), 7, 8);
    b.top(str("В т.ч.|по доп.фин.обесп.|АПП из средств|МБТ ФФОМС|(индикативы)"_cp), 9, 10);
  }
}

}  // namespace

reports::ColumnSet form6_outpatient_columns(const Form6Setup& st) {
  const std::string sum = form6_sum_caption(st.c.VIDTAR);
  SetBuilder b(form6_name_caption(st));
  // Must run first: the groups it adds name columns 5-10 outright, which is right just when the
  // builder holds nothing but the name column.
  per_capita_columns(b, st);
  for (int block = 0; block < 2; ++block)  // 11-13 polyclinic, 14-16 at home
    b.col(str("Л.-д.|посещ"_cp), 5).col(str("Проф.|посещ"_cp), 5).col(str("Обращ.|(кроме|обращ.|с|одно-|крат.|пос.)"_cp), 6);
  b.col(str("Посещ"_cp), 5).col(str("Обращ."_cp), 6).col(sum, 5, 2);                            // 17-19
  b.col(str("Случ."_cp), 5).col(str("Кол-во|услуг/|дней|обмена"_cp), 7).col(str("Сумма"_cp), 5, 2);  // 20-22
  // The two calls produce identical captions; the groups over 23-27 and 28-32 are what separate
  // the day hospital from the home one.
  day_stay_block(b, st, sum);                                                               // 23-27
  day_stay_block(b, st, sum);                                                               // 28-32
  b.col(str("Случ."_cp), 5).col(str("Кол-во|услуг"_cp), 7).col(str("Сумма"_cp), 5, 2);              // 33-35
  b.col(str("Посещ"_cp), 5).col(str("УЕТ"_cp), 3, 2).col(str("Обращ."_cp), 7).col(sum, 5, 2);        // 36-39
  b.col(str("Посещ"_cp), 5).col(str("Обращ."_cp), 7).col(str("Сумма|б/инд"_cp), 5, 2).col(sum, 5, 2);  // 40-43
  // Column 44 follows the total block but lies outside its group (40-43), so its caption has to
  // explain itself. The source named in it changes in 2024.
  b.col(since(str("В т.ч. сумма|по доп.тар.|в АПП из ср-в|МБТ субъекта"_cp), "2024",
              str("В т.ч. сумма|по доп.тар.|в АПП из ср-в|МБТ ФФОМС|(индикативы)"_cp)),
        12, 2);                                                                              // 44
  b.col(str("Случ."_cp), 5).col(sum, 5, 2);                                                    // 45-46
  b.col(str("Посещ"_cp), 5).col(str("Обращ."_cp), 6).col(sum, 5, 2);                             // 47-49
  b.col(str("Случ."_cp), 5).col(sum, 5, 2);                                                    // 50-51
  // Added after all value columns, which keeps 2-51 in line with the cells of a row whether or not
  // the pair is shown.
  pensioner_columns(b);                                                                      // 52-53
  b.top(str("Поликлиника"_cp), 11, 13).top(str("На дому"_cp), 14, 16);
  // The longer heading needs both conditions: a 2024 run with another VIDSTAC, or a 2023 run with
  // VIDSTAC 3, keeps the plain one.
  b.top(st.year >= 2024 && st.c.VIDSTAC == 3 ? str("Всего|(Криоперенос в АПП)"_cp) : str("Всего"_cp), 17, 19);
  b.top(str("Диализ в АПП"_cp), 20, 22).top(str("Дневной стационар"_cp), 23, 27).top(str("Стационар на дому"_cp), 28, 32);
  b.top(str("Диализ в ДС"_cp), 33, 35).top(str("Стоматология по УЕТ"_cp), 36, 39).top(str("Итого"_cp), 40, 43);
  b.top(str("в т.ч.|по углубл. дисп. взр. нас. (БП ОМС)"_cp), 45, 46);
  b.top(str("в т.ч.|АПП обр. с МКБ-10: U07.1,U07.2, РП РФ №109-р (БП ОМС)"_cp), 47, 49);
  b.top(str("в т.ч.|по дисп. по оценке репродукт. здоровья взр. нас. (БП ОМС)"_cp), 50, 51);
  return b.take();
}

// Visits stand in 2-4 and sums in 5-9, where the first two sums follow the order of the visit
// columns and 7-9 split the specialists' sum by source with its total. The pensioners' pair comes
// last, in 10-11.
reports::ColumnSet form6_modernisation_columns(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  b.col(str("Диспан.|14-|летних|подрост."_cp), 8).col(str("Центр|кризис.|берем-|менности"_cp), 8);
  b.col(str("Врачи-|специал."_cp), 8);
  b.col(str("Диспан.|14-|летних|подрост.|(ФФОМС)"_cp), 8, 2).col(str("Центр|кризис.|берем-|менности|(ФФОМС)"_cp), 8, 2);
  b.col(str("ФФОМС"_cp), 8, 2).col(str("ГЛАВФОНД"_cp), 8, 2).col(str("Всего"_cp), 8, 2);
  pensioner_columns(b);
  // The ranges skip exactly 3 and 6, the visits and the sum of the crisis centre. The pensioners'
  // columns are fixed in neither branch, as their presence depends on the "pens" flag.
  if (st.year < 2012)  // the crisis-centre columns came in 2012: dropped when empty before
    b.fix_range(2, 2).fix_range(4, 5).fix_range(7, 9);
  else
    b.fix_range(2, 9);
  b.top(str("Кол-во посещений"_cp), 2, 4).top(str("Суммы по р/вед., руб"_cp), 5, 9);
  b.second(str("Врачи-специалисты"_cp), 7, 9);
  return b.take();
}

// Kinds 17, 18 and 19 share this one layout, and just the title tells them apart. Volumes fill
// 2-14, with visits and УЕТ side by side, and sums fill 15-25.
reports::ColumnSet form6_volume_sum_columns(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  b.col(str("Пос.c|проф.|целью"_cp), 6).col(str("Пос.c|проф.|целью|УЕТ"_cp), 6, 2);                // 2-3
  b.col(str("Однократ.|пос.с л/д|целью"_cp), 9).col(str("Однократ.|пос.с л/д|целью|УЕТ"_cp), 9, 2);  // 4-5
  b.col(str("Всего|посещ."_cp), 6).col(str("Всего|УЕТ"_cp), 6, 2);                                  // 6-7
  b.col(str("Неотлож.|помощь|посещ."_cp), 8).col(str("Неотлож.|помощь|УЕТ"_cp), 8, 2);              // 8-9
  b.col(str("Посещ."_cp), 6).col(str("УЕТ"_cp), 6, 2).col(str("Обращ."_cp), 6);                       // 10-12
  b.col(str("Итого|посещ."_cp), 6).col(str("Итого|УЕТ"_cp), 6, 2);                                  // 13-14
  b.col(str("Сумма|подуш.|финанс."_cp), 7, 2).no_zero();                                          // 15
  // The wording is picked by st.year for 2023 and 2024 alone and returns to the older text in any
  // other year. since could not express this, as it holds a single change; the return would need a
  // third period entry.
  b.col(st.year == 2023 || st.year == 2024 ? str("В т.ч. сумма|по доп.тар.|в АПП из ср-в|МБТ ФФОМС|(индикативы)"_cp)
                                           : str("В т.ч.|по доп.фин.|обесп.АПП|из средств|МБТ субъекта"_cp),
        12, 2);                                                                                 // 16
  b.col(str("Пос.c|проф.|целью"_cp), 6, 2).col(str("Однократ.|пос.с л/д|целью"_cp), 9, 2);          // 17-18
  b.col(str("Всего"_cp), 6, 2).col(str("Неотлож.|помощь"_cp), 8, 2);                                // 19-20
  b.col(str("МП|в связи с|заболеван."_cp), 10, 2).col(str("Итого"_cp), 6, 2);                       // 21-22
  // Columns 23-25 come after the group of sums, which ends at 22, so each caption names its own
  // purpose or source in full.
  b.col(since(str("В т.ч. сумма|по доп.тар.|из ср-в|МБТ субъекта"_cp), "2020",
              str("В т.ч. сумма|на финанс.|обеспеч.|ФП/ФАП"_cp)),
        12, 2);                                                                                 // 23
  b.col(str("В т.ч. сумма|на финанс.|обеспеч.|стимулир.|выплат|по резуль-|тативности|МО"_cp), 12, 2);  // 24
  b.col(str("В т.ч. сумма|по доп.тар.|в АПП из ср-в|МБТ ФФОМС|(индикативы)"_cp), 12, 2);              // 25
  b.top(str("Объемы"_cp), 2, 14).top(str("Суммы"_cp), 15, 22);
  // Columns 8-9 and 13-14 get no second-row heading, because their own captions already say urgent
  // care and grand total. The heading for preventive care appears again over 17-19, the sums that
  // answer to 2-7.
  b.second(str("МП с проф. и иной целью"_cp), 2, 7).second(str("МП в связи с заболеванием (л/д цель)"_cp), 10, 12);
  b.second(str("МП с проф. и иной целью"_cp), 17, 19);
  return b.take();
}

// This table holds volumes with no sums, which is why it does not ask for the sum caption. The
// decimals belong to the УЕТ columns; visits, cases and days are whole numbers.
reports::ColumnSet form6_polyclinic_volume_columns(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  for (int block = 0; block < 2; ++block)  // 2-6 doctors, 7-11 paramedics
    b.col(str("Л.-д."_cp), 5).col(str("Проф."_cp), 5).col(str("На дому"_cp), 7).col(str("Всего"_cp), 5).col(str("Обращ"_cp), 5);
  b.col(str("Врачеб.|в пол."_cp), 7).col(str("Фельдш.|в пол."_cp), 7);                  // 12-13
  b.col(str("Врачеб.|на дому"_cp), 7).col(str("Фельдш.|на дому"_cp), 7);                // 14-15
  b.col(str("Посещ"_cp), 5).col(str("Обращ"_cp), 5);                                    // 16-17
  // Two passes of seven columns, ending at 24 and 31. The loop has no braces and its body is one
  // chained statement, so a column added as a separate statement would be run once, after both
  // passes.
  for (int block = 0; block < 2; ++block)  // 18-24 doctors, 25-31 paramedics
    b.col(str("Л.-д.|посещ"_cp), 5).col(str("Л.-д.| УЕТ "_cp), 5, 2).col(str("Проф.|посещ"_cp), 5)
        .col(str("Проф.| УЕТ "_cp), 5, 2).col(str("Всего|посещ"_cp), 5).col(str("Всего| УЕТ "_cp), 5, 2).col(str("Обращ"_cp), 5);
  b.col(str("Врачеб.|посещ"_cp), 7).col(str("Врачеб.| УЕТ "_cp), 7, 2);                 // 32-33
  b.col(str("Фельдш.|посещ"_cp), 7).col(str("Фельдш.| УЕТ "_cp), 7, 2);                 // 34-35
  // The dental totals close the block that began at 18, so the group set below runs to 38. Columns
  // 39-40 then combine visits and appeals for the whole table.
  b.col(str("Посещ"_cp), 5).col(str(" УЕТ "_cp), 5, 2).col(str("Обращ"_cp), 5);           // 36-38
  b.col(str("Посещ"_cp), 5).col(str("Обращ"_cp), 5);                                    // 39-40
  for (int block = 0; block < 2; ++block)  // 41-43 day stay, 44-46 home stay
    b.col(str("Случ."_cp), 5).col(str("Дни|лечен"_cp), 5).col(str("Кол-во|усл.|диализа"_cp), 7);
  b.col(str("Случ."_cp), 5).col(str("Кол-во|услуг/|дней|обмена"_cp), 6);                // 47-48
  b.col(str("Случ."_cp), 5).col(str("Кол-во|услуг"_cp), 6);                             // 49-50
  b.top(str("Посещения в поликлинике и на дому"_cp), 2, 17).top(str("Посещения в стоматологии"_cp), 18, 38);
  b.top(str("Итого"_cp), 39, 40).top(str("Дневной|стационар"_cp), 41, 43).top(str("Стационар|на дому"_cp), 44, 46);
  b.top(str("Диализ в АПП"_cp), 47, 48).top(str("Диализ в ДС"_cp), 49, 50);
  // The second row repeats the same headings for the general part (2-17) and the dental part
  // (18-38); the top row is what distinguishes them. The blocks differ in size, five columns
  // against seven, so the ranges cannot be copied from one part to the other.
  b.second(str("Врачебные"_cp), 2, 6).second(str("Фельдшерские"_cp), 7, 11).second(str("Неотложная помощь"_cp), 12, 15);
  b.second(str("Всего"_cp), 16, 17).second(str("Врачебные"_cp), 18, 24).second(str("Фельдшерские"_cp), 25, 31);
  b.second(str("Неотложная помощь"_cp), 32, 35).second(str("Всего"_cp), 36, 38);
  return b.take();
}

namespace {

// Pairs of cases and sum from column 2 on.
void case_sum_pairs(SetBuilder& b, int pairs, const std::string& sum) {
  // Pair i takes columns 2 + 2i and 3 + 2i, provided the builder holds just the name column. Nine
  // pairs therefore end at column 19 and seventeen at column 35.
  for (int i = 0; i < pairs; ++i) b.col(str("Случ."_cp), 5).col(sum, 5, 2);
}

}  // namespace

reports::ColumnSet form6_dispensary_columns(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  // Seventeen pairs fill 2-35 with identical captions, so the two header rows below carry the
  // whole meaning of each column. Changing the number of pairs means revising both rows.
  case_sum_pairs(b, 17, form6_sum_caption(st.c.VIDTAR));
  b.top(str("Диспансеризация взрослого населения"_cp), 2, 5);
  b.top(str("в т.ч. диспансеризация студентов, обучающихся по очной форме"_cp), 6, 9);
  b.top(str("Диспансеризация детей-сирот и детей, находящихся в трудной жизненной ситуации"_cp), 10, 13);
  b.top(str("Диспансеризация детей-сирот и детей без попечения родителей"_cp), 14, 17);
  b.top(str("Диспансеризация участников ВОВ"_cp), 18, 21).top(str("Итого"_cp), 22, 23);
  // The last two groups stand after the total in 22-23, and their wording says that they come in
  // addition to it. Each covers three pairs: first stage, second stage and both together.
  b.top(str("Кроме того по углубл. дисп. взр. нас. из ср-в МБТ субъекта (БП ОМС)"_cp), 24, 29);
  b.top(str("Кроме того по дисп. по оценке репродук. здоровья взр. нас."_cp), 30, 35);
  const std::string first = str("I этап"_cp), second = str("II этап"_cp), both = str("I и II этапы"_cp),
                    plus = str("I+II эт."_cp);
  // Each number is the first column of a pair, and the loop covers it and the next one: {second,
  // 26} heads 26-27. There are sixteen entries for seventeen pairs because the total at 22-23 has
  // no stages.
  const std::pair<std::string, int> pairs[] = {{first, 2},  {second, 4}, {first, 6},  {second, 8},
                                               {first, 10}, {both, 12},  {first, 14}, {both, 16},
                                               {first, 18}, {second, 20}, {first, 24}, {second, 26},
                                               {plus, 28},  {first, 30}, {second, 32}, {plus, 34}};
  for (const auto& [caption, col] : pairs) b.second(caption, col, col + 1);
  return b.take();
}

reports::ColumnSet form6_examination_columns(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  // Nine pairs fill 2-19, and the header groups below cover all of them without a gap.
  case_sum_pairs(b, 9, form6_sum_caption(st.c.VIDTAR));
  b.top(str("Проф.|мед.осмотры|взр.нас."_cp), 2, 5);
  b.top(str("Профилактические|мед.осмотры|несовершеннолетних"_cp), 6, 9);
  b.top(str("Предварительные|мед.осмотры|несовершеннолетних"_cp), 10, 13);
  b.top(str("Периодические|мед.осмотры|несовершеннолетних"_cp), 14, 15);
  b.top(str("Всего по|мед.осмотрам|несовершеннолетних"_cp), 16, 17).top(str("Итого"_cp), 18, 19);
  // Just the first three groups are divided further. Periodic examinations (14-15) and the two
  // totals (16-17 and 18-19) are one pair each, so they need no second heading.
  b.second(str("всего"_cp), 2, 3).second(str("в т.ч. студентов, обучающихся по очной форме"_cp), 4, 5);
  b.second(str("I этап"_cp), 6, 7).second(str("I и II этапы"_cp), 8, 9);
  b.second(str("I этап"_cp), 10, 11).second(str("I и II этапы"_cp), 12, 13);
  return b.take();
}

}  // namespace lorgis::forms
