// Form 6 column sets of hospital care (with its programme-2 and
// financing-source-9 shapes), day stays of all types and ambulance care.
#include "forms/form6/form6_columns.h"
#include "text/cp866.h"

namespace lorgis::forms {

using form6_detail::SetBuilder;
using form6_detail::since;

namespace {

std::string s(std::string_view cp) { return std::string(cp); }
// "Cумма" with a Latin C, as the tables have always printed it.
std::string latin_c_sum() { return "C" + s("умма"_cp); }

reports::ColumnSet hospital_by_source(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  for (int i = 0; i < 3; ++i) b.col(s("Случаи"_cp), 6).col(s("К/дни|(стат)"_cp), 6);
  b.col(s("КС|за|искл.|ВМП"_cp), 5, 2).col(s("ВМП"_cp), 5, 2).col(s("ДС"_cp), 5, 2).col(s("Итого"_cp), 5, 2);
  b.top(s("Объемы МП"_cp), 2, 7).top(s("Предъявлено к оплате"_cp), 8, 11);
  b.second(s("КС за искл. ВМП"_cp), 2, 3).second(s("ВМП"_cp), 4, 5).second(s("ДС"_cp), 6, 7);
  return b.take();
}

reports::ColumnSet hospital_modernisation(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  b.col(s("Кол-во "_cp), 7).col(s("К/дни"_cp), 7).col(s("Кол-во|(стат)"_cp), 7).col(s("К/дни|(стат)"_cp), 6);
  b.col(s("ФФОМС"_cp), 8, 2).fixed().col(s("ГЛАВФОНД"_cp), 8, 2).fixed();
  b.col(s("Кол-во"_cp), 6).col(s("К/дни "_cp), 6).col(s("Кол-во|(стат)"_cp), 7).col(s("К/дни|(стат)"_cp), 6);
  b.col(s("ФФОМС"_cp), 8, 2).fixed().col(s("ГЛАВФОНД"_cp), 8, 2).fixed();
  b.col(s("ФФОМС"_cp), 8, 2).fixed().col(s("ГЛАВФОНД"_cp), 8, 2).fixed().col(s("Всего"_cp), 8, 2).fixed();
  b.top(s("Пролеченные по МЭС"_cp), 2, 7).top(s("Реанимация"_cp), 8, 13).top(s("Итого"_cp), 14, 16);
  b.second(s("Сумма"_cp), 6, 7);
  return b.take();
}

// Seven columns of a treated block: count, days, statistical count and days, dialysis, sum, of which dialysis.
void treated_block(SetBuilder& b, std::string count, std::string days, int count_width, int days_width,
                   const std::string& sum) {
  b.col(std::move(count), count_width).col(std::move(days), days_width);
  b.col(s("Кол-во|(стат)"_cp), 7).col(s("К/дни|(стат)"_cp), 6);
  b.col(s("Кол-во|усл.|диализа"_cp), 7).col(sum, 5, 2).col(s("В т.ч.|за усл.|диализа"_cp), 8, 2);
}

}  // namespace

reports::ColumnSet form6_hospital_columns(const Form6Setup& st) {
  if (st.c.VIDSTAC == 9) return hospital_by_source(st);
  if (st.c.VIDTAR == 2) return hospital_modernisation(st);
  const std::string sum = form6_sum_caption(st.c.VIDTAR);
  SetBuilder b(form6_name_caption(st));
  treated_block(b, s("Кол-во "_cp), s("К/дни"_cp), 7, 7, sum);      // 2-8
  b.col(s("К/дни"_cp), 5).col(sum, 5, 2);                           // 9-10
  treated_block(b, s("Кол-во"_cp), s("К/дни "_cp), 6, 6, sum);      // 11-17
  b.col(s("Кол-во"_cp), 7).col(s("Койко-|дни"_cp), 6).col(s("Кол-во|(стат)"_cp), 7).col(s("К/дни|(стат)"_cp), 6);
  b.col(since(s("Кол-во|процед.|диализа|(услуг|/дней|обмена)"_cp), "2017", s("Кол-во|усл.|диализа"_cp)), 7);
  b.col(sum, 5, 2);
  b.col(since(s("В т.ч. за|процед.|диализа|(услуг|/дней|обмена)"_cp), "2017", s("В т.ч.|за усл.|диализа"_cp)),
        st.year < 2017 ? 9 : 8, 2);                                 // 18-24
  b.col(s("Случ."_cp), 5).col(s("Кол-во|услуг"_cp), 7).col(s("Сумма"_cp), 5, 2);  // 25-27
  b.col(s("Кол-во|пролеч."_cp), 7).col(s("Койко-|дни"_cp), 6).col(s("Сумма|б/инд"_cp), 5, 2).col(sum, 5, 2);
  b.col(s("Кол-во|пролеч."_cp), 7).col(s("Койко-|дни"_cp), 6);      // 28-33
  const std::string subject = s("В т.ч. сумма|по доп.тар.|в КС из ср-в|МБТ субъекта"_cp);
  const std::string col30 = s("Гр.30"_cp);
  b.col(reports::VariantText{{"", subject},
                             {"2015", s("В т.ч. сумма|по доп.тар.|за счет НСЗ|на лек.обес."_cp)},
                             {"2016", subject},
                             {"2018", s("по профилю|\"мед.реаб.\""_cp)},
                             {"2024", s("В т.ч. сумма|по доп.тар.|в КС из ср-в|МБТ ФФОМС|на идикатив."_cp)}},
        12, 2);                                                      // 34
  b.col(reports::VariantText{{"", col30},
                             {"2018", s("по профилю|\"ССХ\"|(тромбоэк-|стракция)"_cp)},
                             {"2024", s("Гр.35"_cp)}},
        12, 2);                                                      // 35
  b.col(s("Кол-во"_cp), 6).col(s("К/дни "_cp), 6).col(s("Кол-во|(стат)"_cp), 7).col(s("К/дни|(стат)"_cp), 6);
  b.col(latin_c_sum(), 8, 2);                                        // 36-40
  b.col(s("В т.ч.|за усл.|диализа|(при опл.|по КСГ,|ВМП)"_cp), 8, 2);  // 41
  b.top(s("Пролеченные"_cp), 2, 8).top(s("По уходу   "_cp), 9, 10).top(s("Реанимация"_cp), 11, 17);
  b.top(s("Стац.дневн.пребыв."_cp), 18, 24).top(s("Диализ в ДС"_cp), 25, 27).top(s("Итого"_cp), 28, 33);
  if (st.year >= 2018 && st.year <= 2023) b.top(subject, 34, 35);
  b.top(s("В т.ч. по ВМП|из средств|МБТ субъекта|сверх БП ОМС"_cp), 36, 40);
  if (st.year < 2011) b.second(s("Р/ведомость"_cp), 28, 31);
  b.second(s("Статистика"_cp), 32, 33);
  return b.take();
}

reports::ColumnSet form6_day_stay_columns(const Form6Setup& st) {
  const std::string sum = form6_sum_caption(st.c.VIDTAR);
  SetBuilder b(form6_name_caption(st));
  for (int block = 0; block < 4; ++block) {  // 2-6, 7-11, 12-16, 17-21
    b.col(s("Случ."_cp), 5).col(block == 2 ? s("Дни|лечения|(стат.)"_cp) : s("Дни|лечения"_cp), 7);
    b.col(s("Кол-во|усл.|диализа"_cp), 7).col(sum, 5, 2).col(s("В т.ч.|за усл.|диализа"_cp), 8, 2);
  }
  b.col(s("Случ."_cp), 5).col(s("Кол-во|услуг"_cp), 7).col(s("Сумма"_cp), 5, 2);                       // 22-24
  b.col(s("Кол-во|пролеч.|больных"_cp), 7).col(s("Дни|лечения"_cp), 7).col(s("Сумма"_cp), 5, 2);       // 25-27
  b.col(s("Случ."_cp), 5).col(s("Дни|лечения|(стат.)"_cp), 7).col(sum, 5, 2);                         // 28-30
  b.col(since(s("Случаи"_cp), "2019", s("Случаи|(без сл.|диализа)"_cp)), 8);
  b.col(since(s("Дни|лечения"_cp), "2019", s("Дни|лечения|(без сл.|диализа)"_cp)), 8);
  b.col(s("Сумма|б/инд"_cp), 5, 2).col(sum, 5, 2);                                                     // 31-34
  b.col(s("В т.ч.|за усл.|диализа|(при опл.|по КСГ,|ВМП)"_cp), 8, 2);                                  // 35
  b.col(s("Случ."_cp), 5).col(s("Дни|лечения|(стат.)"_cp), 7).col(sum, 5, 2);                         // 36-38
  b.col(s("Случ."_cp), 5).col(s("Дни|лечения"_cp), 7).col(sum, 5, 2);                                 // 39-41
  b.top(s("ДС при АПП"_cp), 2, 6).top(s("СД при АПП"_cp), 7, 11).top(s("ДС при КС"_cp), 12, 16);
  b.top(s("ЭКО"_cp), 17, 21).top(s("Диализ в ДС"_cp), 22, 24);
  b.top(s("ЭКО криоперенос в ДС (сверх БП ОМС)"_cp), 25, 27).top(s("ВМП в ДС"_cp), 28, 30);
  b.top(s("Итого"_cp), 31, 34).top(s("В т.ч. по ВМП|из средств|МБТ субъекта|сверх БП ОМС"_cp), 36, 38);
  b.top(since(s("В т.ч. за МП в ДС|по профилям|'Онкология',|'Радиология'|из средств|МБТ субъекта|сверх БП ОМС"_cp),
              "2024",
              s("В т.ч. за МП в ДС|по профилю|'Онкология'|лек.тер.ЗНО|(кроме лимф.и|кров.тканей)|из средств|МБТ субъекта|сверх БП ОМС"_cp)),
        39, 41);
  return b.take();
}

namespace {

reports::ColumnSet ambulance_thrombolysis(const Form6Setup& st) {
  const std::string drugs[4] = {s("проуро-|киназы"_cp), s("алте-|плазы"_cp), s("тенекте-|плазы"_cp),
                                s("рекомбин.|белка"_cp)};
  SetBuilder b(form6_name_caption(st));
  for (const auto& d : drugs) b.col(d, 9).no_zero();
  b.col(s("Итого|вызовов|с пров.|ТЛТ"_cp), 7).no_zero();
  b.col(s("Сумма,|предъяв.|к оплате|за вызов|с пров.|ТЛТ"_cp), 9, 2).no_zero();
  for (const auto& d : drugs) b.col(d, 9, 2).no_zero();
  b.top(s("Число вызовов с проведением ТЛТ с применением "_cp), 2, 5);
  b.top(s("В т.ч. за вызов с проведением ТЛТ с применением "_cp), 8, 11);
  return b.take();
}

reports::ColumnSet ambulance_evacuation(const Form6Setup& st) {
  const std::pair<std::string, int> teams[4] = {{s("выездная|реан.бригада|(дети до 1 г.)"_cp), 14},
                                                {s("выездная|спец.бригада|(дети до 1 г.)"_cp), 14},
                                                {s("выездная|реан.бригада|(дети от 1 г.|до 18 лет, взр.)"_cp), 16},
                                                {s("выездная|спец.бригада|(дети от 1 г.|до 18 лет, взр.)"_cp), 16}};
  SetBuilder b(form6_name_caption(st));
  for (const auto& [caption, width] : teams) b.col(caption, width).no_zero();
  b.col(s("Итого|вызовов|с пров.|мед.эвак."_cp), 9).no_zero();
  b.col(s("Сумма,|предъяв.|к оплате|за вызов|с пров.|мед.эвак."_cp), 9, 2).no_zero();
  for (const auto& [caption, width] : teams) b.col(caption, width, 2).no_zero();
  b.top(s("Число вызовов с проведением мед.эвакуации"_cp), 2, 5);
  b.top(s("В т.ч. за вызов с проведением мед.эвакуации"_cp), 8, 11);
  return b.take();
}

}  // namespace

reports::ColumnSet form6_ambulance_columns(const Form6Setup& st) {
  if (st.c.VIDPF == 8) return ambulance_thrombolysis(st);
  if (st.c.VIDPF == 9) return ambulance_evacuation(st);
  const std::string sum_pc = s("Сумма|подуш.|финанс."_cp);
  SetBuilder b(form6_name_caption(st));
  b.col(s("Числен.|обслуж.|насел."_cp), 7, st.year >= 2023 ? 1 : 0);                    // 2
  b.col(s("Подуш.|нормат.|финанс."_cp), 7, 2).no_total();                               // 3
  b.col(sum_pc, 7, 2);                                                                    // 4
  b.col(s("Доп.|подуш.|нормат.|финанс."_cp), 7, 2).no_total();                          // 5
  if (st.single_month())
    b.col(sum_pc, 7, 2);
  else
    b.col(s("В т.ч. сумма|по доп.фин.|обесп.|из средств|МБТ ФФОМС|(индикативы)"_cp), 12, 2);  // 6
  b.col(s("Число|вызовов|с пров.|ТЛТ"_cp), 7);
  b.col(s("Сумма,|предъяв.|к оплате|за вызов|с пров.|ТЛТ"_cp), 8, 2);
  b.col(s("Число|вызовов|с пров.|мед.эвак."_cp), 9);
  b.col(s("Сумма,|предъяв.|к оплате|за вызов|с пров.|мед.эвак."_cp), 9, 2);
  b.col(s("Итого|за|СМП"_cp), 7, 2);                                                     // 7-11
  std::string all = s("Всего"_cp);
  if (st.c.VIDPF == 2 && st.period_begin() >= "201608") all += s("(вкл.|вызовы|с пров.|ТЛТ и|мед.эвак.)"_cp);
  b.col(all, 10);                                                                        // 12
  const std::string teams[7] = {s("Врачеб. |бригада"_cp), s("Фельдш. |бригада"_cp), s("Специал.|бригада"_cp),
                                s("Кардиол.|бригада"_cp), s("Реанимац|бригада"_cp), s("Невролог|бригада"_cp),
                                s("Педиатр.|бригада"_cp)};
  for (const auto& t : teams) b.col(t, 8);                                               // 13-19
  b.col(s("Выездная|реаним. |с пров.|мед.эвак.|(конс.)"_cp), 9);
  b.col(s("Выездная|специал.|с пров.|мед.эвак.|(конс.)"_cp), 9);                       // 20-21
  if (st.c.VIDTAR != 8) {  // the calls stay even when empty; the paediatric teams from March 2017
    b.fix_range(12, 18);
    if (st.period_begin() >= "201703") b.fix_range(19, 19);
  }
  b.top(s("Количество вызовов бригад СМП"_cp), 12, 21);
  if (st.single_month()) b.top(s("В т.ч.|по доп.фин.обесп.|из средств|МБТ ФФОМС|(индикативы)"_cp), 5, 6);
  b.second(s("В том числе"_cp), 14, 19);
  return b.take();
}

}  // namespace lorgis::forms
