// Form 6 column sets of hospital care (with its programme-2 and
// financing-source-9 shapes), day stays of all types and ambulance care.
#include "forms/form6/form6_columns.h"
#include "text/cp866.h"

namespace lorgis::forms {

using form6_detail::SetBuilder;
using form6_detail::since;

namespace {

using lorgis::text::str;
// "Cумма" with a Latin C, as the tables have always printed it.
std::string latin_c_sum() { return "C" + str("умма"_cp); }

// Lays out 11 columns: three pairs of cases and bed days (2-7), then four sums (8-11). The loop
// gives the pairs identical captions, so the second header row is what tells them apart.
reports::ColumnSet hospital_by_source(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  for (int i = 0; i < 3; ++i) b.col(str("Случаи"_cp), 6).col(str("К/дни|(стат)"_cp), 6);
  b.col(str("КС|за|искл.|ВМП"_cp), 5, 2).col(str("ВМП"_cp), 5, 2).col(str("ДС"_cp), 5, 2).col(str("Итого"_cp), 5, 2);
  b.top(str("Объемы МП"_cp), 2, 7).top(str("Предъявлено к оплате"_cp), 8, 11);
  b.second(str("КС за искл. ВМП"_cp), 2, 3).second(str("ВМП"_cp), 4, 5).second(str("ДС"_cp), 6, 7);
  return b.take();
}

// Two blocks of the same shape, 2-7 and 8-13, each with four counts followed by two sums by
// source, and then the overall sums in 14-16. The sums are fixed one by one because fixed()
// reaches just the column before it; the counts may still be dropped when empty.
reports::ColumnSet hospital_modernisation(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  b.col(str("Кол-во "_cp), 7).col(str("К/дни"_cp), 7).col(str("Кол-во|(стат)"_cp), 7).col(str("К/дни|(стат)"_cp), 6);
  b.col(str("ФФОМС"_cp), 8, 2).fixed().col(str("ГЛАВФОНД"_cp), 8, 2).fixed();
  b.col(str("Кол-во"_cp), 6).col(str("К/дни "_cp), 6).col(str("Кол-во|(стат)"_cp), 7).col(str("К/дни|(стат)"_cp), 6);
  b.col(str("ФФОМС"_cp), 8, 2).fixed().col(str("ГЛАВФОНД"_cp), 8, 2).fixed();
  b.col(str("ФФОМС"_cp), 8, 2).fixed().col(str("ГЛАВФОНД"_cp), 8, 2).fixed().col(str("Всего"_cp), 8, 2).fixed();
  b.top(str("Пролеченные по МЭС"_cp), 2, 7).top(str("Реанимация"_cp), 8, 13).top(str("Итого"_cp), 14, 16);
  b.second(str("Сумма"_cp), 6, 7);
  return b.take();
}

// Seven columns of a treated block: count, days, statistical count and days, dialysis, sum, of which dialysis.
void treated_block(SetBuilder& b, std::string count, std::string days, int count_width, int days_width,
                   const std::string& sum) {
  // Adds exactly seven columns, and the caller's later numbers and header ranges depend on that:
  // called after the name column it fills 2-8, and after column 10 it fills 11-17. Captions and
  // widths of the first two columns are parameters because the two calls differ in them.
  b.col(std::move(count), count_width).col(std::move(days), days_width);
  b.col(str("Кол-во|(стат)"_cp), 7).col(str("К/дни|(стат)"_cp), 6);
  b.col(str("Кол-во|усл.|диализа"_cp), 7).col(sum, 5, 2).col(str("В т.ч.|за усл.|диализа"_cp), 8, 2);
}

}  // namespace

reports::ColumnSet form6_hospital_columns(const Form6Setup& st) {
  // The source test comes before the programme test, so a run with VIDSTAC 9 and VIDTAR 2 gets the
  // by-source table.
  if (st.c.VIDSTAC == 9) return hospital_by_source(st);
  if (st.c.VIDTAR == 2) return hospital_modernisation(st);
  const std::string sum = form6_sum_caption(st.c.VIDTAR);
  SetBuilder b(form6_name_caption(st));
  treated_block(b, str("Кол-во "_cp), str("К/дни"_cp), 7, 7, sum);      // 2-8
  b.col(str("К/дни"_cp), 5).col(sum, 5, 2);                           // 9-10
  treated_block(b, str("Кол-во"_cp), str("К/дни "_cp), 6, 6, sum);      // 11-17
  b.col(str("Кол-во"_cp), 7).col(str("Койко-|дни"_cp), 6).col(str("Кол-во|(стат)"_cp), 7).col(str("К/дни|(стат)"_cp), 6);
  // This block is written out instead of calling treated_block because its dialysis captions
  // changed in 2017, while treated_block has one fixed wording.
  b.col(since(str("Кол-во|процед.|диализа|(услуг|/дней|обмена)"_cp), "2017", str("Кол-во|усл.|диализа"_cp)), 7);
  b.col(sum, 5, 2);
  // The caption follows the run's first period and the width follows st.year. Both turn at 2017,
  // since the period text begins with that same year; if one boundary moves, the other has to move
  // with it.
  b.col(since(str("В т.ч. за|процед.|диализа|(услуг|/дней|обмена)"_cp), "2017", str("В т.ч.|за усл.|диализа"_cp)),
        st.year < 2017 ? 9 : 8, 2);                                 // 18-24
  b.col(str("Случ."_cp), 5).col(str("Кол-во|услуг"_cp), 7).col(str("Сумма"_cp), 5, 2);  // 25-27
  b.col(str("Кол-во|пролеч."_cp), 7).col(str("Койко-|дни"_cp), 6).col(str("Сумма|б/инд"_cp), 5, 2).col(sum, 5, 2);
  b.col(str("Кол-во|пролеч."_cp), 7).col(str("Койко-|дни"_cp), 6);      // 28-33
  // Kept in a variable because it is used three times: twice as a caption of column 34 and once as
  // the header group over 34-35.
  const std::string subject = str("В т.ч. сумма|по доп.тар.|в КС из ср-в|МБТ субъекта"_cp);
  const std::string col30 = str("Гр.30"_cp);
  // Each entry holds until the next one starts. The 2015 wording lasted a single year, so the
  // earlier text is listed again at 2016; without that entry a 2017 run would still show the 2015
  // caption.
  b.col(reports::VariantText{{"", subject},
                             {"2015", str("В т.ч. сумма|по доп.тар.|за счет НСЗ|на лек.обес."_cp)},
                             {"2016", subject},
                             {"2018", str("по профилю|\"мед.реаб.\""_cp)},
                             {"2024", str("В т.ч. сумма|по доп.тар.|в КС из ср-в|МБТ ФФОМС|на идикатив."_cp)}},
        12, 2);                                                      // 34
  // The steps at 2018 and 2024 match those of column 34, because between them the two columns form
  // a pair under one header group.
  b.col(reports::VariantText{{"", col30},
                             {"2018", str("по профилю|\"ССХ\"|(тромбоэк-|стракция)"_cp)},
                             {"2024", str("Гр.35"_cp)}},
        12, 2);                                                      // 35
  b.col(str("Кол-во"_cp), 6).col(str("К/дни "_cp), 6).col(str("Кол-во|(стат)"_cp), 7).col(str("К/дни|(стат)"_cp), 6);
  b.col(latin_c_sum(), 8, 2);                                        // 36-40
  // Column 41 stands alone: the last header group ends at 40.
  b.col(str("В т.ч.|за усл.|диализа|(при опл.|по КСГ,|ВМП)"_cp), 8, 2);  // 41
  b.top(str("Пролеченные"_cp), 2, 8).top(str("По уходу   "_cp), 9, 10).top(str("Реанимация"_cp), 11, 17);
  b.top(str("Стац.дневн.пребыв."_cp), 18, 24).top(str("Диализ в ДС"_cp), 25, 27).top(str("Итого"_cp), 28, 33);
  // From 2018 to 2023 the captions of 34 and 35 name just the care profiles, so this group
  // supplies the words about the sum and its source. In other years column 34 carries such words
  // itself and no group is added. The bounds must agree with the caption years above.
  if (st.year >= 2018 && st.year <= 2023) b.top(subject, 34, 35);
  b.top(str("В т.ч. по ВМП|из средств|МБТ субъекта|сверх БП ОМС"_cp), 36, 40);
  // Before 2011 the second header row splits the totals into 28-31 and 32-33; from 2011 the first
  // four columns have no second-row heading, and the statistical pair keeps its own.
  if (st.year < 2011) b.second(str("Р/ведомость"_cp), 28, 31);
  b.second(str("Статистика"_cp), 32, 33);
  return b.take();
}

reports::ColumnSet form6_day_stay_columns(const Form6Setup& st) {
  const std::string sum = form6_sum_caption(st.c.VIDTAR);
  SetBuilder b(form6_name_caption(st));
  // Block number k starts at column 2 + 5k, so block 2 covers 12-16. That is the day hospital
  // within an inpatient hospital, whose days are marked as statistical; the other three use the
  // plain caption.
  for (int block = 0; block < 4; ++block) {  // 2-6, 7-11, 12-16, 17-21
    b.col(str("Случ."_cp), 5).col(block == 2 ? str("Дни|лечения|(стат.)"_cp) : str("Дни|лечения"_cp), 7);
    b.col(str("Кол-во|усл.|диализа"_cp), 7).col(sum, 5, 2).col(str("В т.ч.|за усл.|диализа"_cp), 8, 2);
  }
  b.col(str("Случ."_cp), 5).col(str("Кол-во|услуг"_cp), 7).col(str("Сумма"_cp), 5, 2);                       // 22-24
  b.col(str("Кол-во|пролеч.|больных"_cp), 7).col(str("Дни|лечения"_cp), 7).col(str("Сумма"_cp), 5, 2);       // 25-27
  b.col(str("Случ."_cp), 5).col(str("Дни|лечения|(стат.)"_cp), 7).col(sum, 5, 2);                         // 28-30
  // From 2019 the captions of cases and days say that dialysis cases are left out. The width of 8
  // serves both wordings, so no choice by year is needed here.
  b.col(since(str("Случаи"_cp), "2019", str("Случаи|(без сл.|диализа)"_cp)), 8);
  b.col(since(str("Дни|лечения"_cp), "2019", str("Дни|лечения|(без сл.|диализа)"_cp)), 8);
  b.col(str("Сумма|б/инд"_cp), 5, 2).col(sum, 5, 2);                                                     // 31-34
  b.col(str("В т.ч.|за усл.|диализа|(при опл.|по КСГ,|ВМП)"_cp), 8, 2);                                  // 35
  b.col(str("Случ."_cp), 5).col(str("Дни|лечения|(стат.)"_cp), 7).col(sum, 5, 2);                         // 36-38
  b.col(str("Случ."_cp), 5).col(str("Дни|лечения"_cp), 7).col(sum, 5, 2);                                 // 39-41
  // The groups leave out column 35, the dialysis share of the totals, so it stands under its own
  // caption between the total group (31-34) and the group for 36-38.
  b.top(str("ДС при АПП"_cp), 2, 6).top(str("СД при АПП"_cp), 7, 11).top(str("ДС при КС"_cp), 12, 16);
  b.top(str("ЭКО"_cp), 17, 21).top(str("Диализ в ДС"_cp), 22, 24);
  b.top(str("ЭКО криоперенос в ДС (сверх БП ОМС)"_cp), 25, 27).top(str("ВМП в ДС"_cp), 28, 30);
  b.top(str("Итого"_cp), 31, 34).top(str("В т.ч. по ВМП|из средств|МБТ субъекта|сверх БП ОМС"_cp), 36, 38);
  // The narrower 2024 wording replaces the whole group caption; the three columns beneath keep
  // their numbers and captions, so rows are placed the same way in either period.
  b.top(since(str("В т.ч. за МП в ДС|по профилям|'Онкология',|'Радиология'|из средств|МБТ субъекта|сверх БП ОМС"_cp),
              "2024",
              str("В т.ч. за МП в ДС|по профилю|'Онкология'|лек.тер.ЗНО|(кроме лимф.и|кров.тканей)|из средств|МБТ субъекта|сверх БП ОМС"_cp)),
        39, 41);
  return b.take();
}

namespace {

reports::ColumnSet ambulance_thrombolysis(const Form6Setup& st) {
  // One list feeds both the call counts (2-5) and the sums (8-11), which keeps the drugs in the
  // same order on both sides. A fifth drug would move the totals from 6-7 to 7-8 and the sums to
  // 9-13, so both header ranges would have to change.
  const std::string drugs[4] = {str("проуро-|киназы"_cp), str("алте-|плазы"_cp), str("тенекте-|плазы"_cp),
                                str("рекомбин.|белка"_cp)};
  SetBuilder b(form6_name_caption(st));
  // no_zero is repeated inside the loops because it affects just the column added last.
  for (const auto& d : drugs) b.col(d, 9).no_zero();
  b.col(str("Итого|вызовов|с пров.|ТЛТ"_cp), 7).no_zero();
  b.col(str("Сумма,|предъяв.|к оплате|за вызов|с пров.|ТЛТ"_cp), 9, 2).no_zero();
  for (const auto& d : drugs) b.col(d, 9, 2).no_zero();
  b.top(str("Число вызовов с проведением ТЛТ с применением "_cp), 2, 5);
  b.top(str("В т.ч. за вызов с проведением ТЛТ с применением "_cp), 8, 11);
  return b.take();
}

reports::ColumnSet ambulance_evacuation(const Form6Setup& st) {
  // Each caption travels with its width, as the longer age wording needs 16 instead of 14. The
  // list is walked twice, for counts in 2-5 and sums in 8-11, with the totals in 6-7 between them.
  const std::pair<std::string, int> teams[4] = {{str("выездная|реан.бригада|(дети до 1 г.)"_cp), 14},
                                                {str("выездная|спец.бригада|(дети до 1 г.)"_cp), 14},
                                                {str("выездная|реан.бригада|(дети от 1 г.|до 18 лет, взр.)"_cp), 16},
                                                {str("выездная|спец.бригада|(дети от 1 г.|до 18 лет, взр.)"_cp), 16}};
  SetBuilder b(form6_name_caption(st));
  for (const auto& [caption, width] : teams) b.col(caption, width).no_zero();
  b.col(str("Итого|вызовов|с пров.|мед.эвак."_cp), 9).no_zero();
  b.col(str("Сумма,|предъяв.|к оплате|за вызов|с пров.|мед.эвак."_cp), 9, 2).no_zero();
  for (const auto& [caption, width] : teams) b.col(caption, width, 2).no_zero();
  b.top(str("Число вызовов с проведением мед.эвакуации"_cp), 2, 5);
  b.top(str("В т.ч. за вызов с проведением мед.эвакуации"_cp), 8, 11);
  return b.take();
}

}  // namespace

reports::ColumnSet form6_ambulance_columns(const Form6Setup& st) {
  // VIDPF 8 and 9 replace the whole table with an 11-column one, so the code below never meets
  // these values.
  if (st.c.VIDPF == 8) return ambulance_thrombolysis(st);
  if (st.c.VIDPF == 9) return ambulance_evacuation(st);
  const std::string sum_pc = str("Сумма|подуш.|финанс."_cp);
  SetBuilder b(form6_name_caption(st));
  b.col(str("Числен.|обслуж.|насел."_cp), 7, st.year >= 2023 ? 1 : 0);                    // 2
  // Rates per person are kept out of the totals, since adding rates of different rows gives no
  // meaningful figure; the population and the sums beside them are added up.
  b.col(str("Подуш.|нормат.|финанс."_cp), 7, 2).no_total();                               // 3
  b.col(sum_pc, 7, 2);                                                                    // 4
  b.col(str("Доп.|подуш.|нормат.|финанс."_cp), 7, 2).no_total();                          // 5
  // Either branch adds exactly one column, so the numbers from 7 on stay put. A single-month run
  // has a short caption here and takes the explanation from the group over 5-6 added further down;
  // a longer run has no such group and carries the words in a wider column.
  if (st.single_month())
    b.col(sum_pc, 7, 2);
  else
    b.col(str("В т.ч. сумма|по доп.фин.|обесп.|из средств|МБТ ФФОМС|(индикативы)"_cp), 12, 2);  // 6
  b.col(str("Число|вызовов|с пров.|ТЛТ"_cp), 7);
  b.col(str("Сумма,|предъяв.|к оплате|за вызов|с пров.|ТЛТ"_cp), 8, 2);
  b.col(str("Число|вызовов|с пров.|мед.эвак."_cp), 9);
  b.col(str("Сумма,|предъяв.|к оплате|за вызов|с пров.|мед.эвак."_cp), 9, 2);
  b.col(str("Итого|за|СМП"_cp), 7, 2);                                                     // 7-11
  std::string all = str("Всего"_cp);
  // The comparison is between texts of six digits, so a run starting in "201607" keeps the short
  // caption and one starting in "201608" gets the long one.
  if (st.c.VIDPF == 2 && st.period_begin() >= "201608") all += str("(вкл.|вызовы|с пров.|ТЛТ и|мед.эвак.)"_cp);
  b.col(all, 10);                                                                        // 12
  const std::string teams[7] = {str("Врачеб. |бригада"_cp), str("Фельдш. |бригада"_cp), str("Специал.|бригада"_cp),
                                str("Кардиол.|бригада"_cp), str("Реанимац|бригада"_cp), str("Невролог|бригада"_cp),
                                str("Педиатр.|бригада"_cp)};
  for (const auto& t : teams) b.col(t, 8);                                               // 13-19
  b.col(str("Выездная|реаним. |с пров.|мед.эвак.|(конс.)"_cp), 9);
  b.col(str("Выездная|специал.|с пров.|мед.эвак.|(конс.)"_cp), 9);                       // 20-21
  if (st.c.VIDTAR != 8) {  // the calls stay even when empty; the paediatric teams from March 2017
    // This has to follow the loop over the teams, because fix_range ignores columns not yet added.
    // Columns 20-21 are left out and can still be dropped when empty; with VIDTAR 8 that goes for
    // 12-19 as well.
    b.fix_range(12, 18);
    if (st.period_begin() >= "201703") b.fix_range(19, 19);
  }
  b.top(str("Количество вызовов бригад СМП"_cp), 12, 21);
  if (st.single_month()) b.top(str("В т.ч.|по доп.фин.обесп.|из средств|МБТ ФФОМС|(индикативы)"_cp), 5, 6);
  b.second(str("В том числе"_cp), 14, 19);
  return b.take();
}

}  // namespace lorgis::forms
