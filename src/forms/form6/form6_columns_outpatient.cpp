// Form 6 column sets of the outpatient kinds: polyclinic and outpatient
// plus dental care (with their modernisation-programme variant), volumes
// and sums, volumes in the polyclinic, dispensarisation and examinations.
#include "forms/form6/form6_columns.h"
#include "text/cp866.h"

namespace lorgis::forms {

using form6_detail::SetBuilder;
using form6_detail::since;

namespace {

std::string s(std::string_view cp) { return std::string(cp); }

// The pensioners' two columns, shown only when the run has pensioner sums.
void pensioner_columns(SetBuilder& b) {
  b.col(s("Доп.|оплата|25%"_cp), 5, 2).present_when("pens");
  b.col(s("Всего|с доп.|оплат."_cp), 6, 2).present_when("pens");
}

// Five columns of a day-stay block: cases, days, dialysis services, sum, of which dialysis.
void day_stay_block(SetBuilder& b, const Form6Setup& st, const std::string& sum) {
  const bool old = st.year < 2017;
  b.col(s("Случ."_cp), 5).col(s("Дни|лечен"_cp), 5);
  b.col(since(s("Кол-во|процед.|диализа|(услуг|/дней|обмена)"_cp), "2017", s("Кол-во|усл.|диализа"_cp)), 7);
  b.col(sum, 5, 2);
  b.col(since(s("В т.ч. за|процед.|диализа|(услуги|/дни|обмена)"_cp), "2017", s("В т.ч.|за усл.|диализа"_cp)),
        old ? 9 : 8, 2);
}

// The per-capita columns 2-10.
void per_capita_columns(SetBuilder& b, const Form6Setup& st) {
  const std::string sum_pc = s("Сумма|подуш.|финанс."_cp);
  const std::string extra_tariff = s("Доп.|подуш.|нормат.|финанс."_cp);
  b.col(s("Числен.|обслуж.|насел."_cp), 7, st.year >= 2023 ? 1 : 0);
  b.col(s("Подуш.|нормат.|финанс."_cp), 7, 2).no_total();
  b.col(sum_pc, 7, 2).no_zero();
  const bool one = st.single_month();
  const reports::VariantText several[3] = {
      since(s("В т.ч. сумма|по доп.фин.|обесп.АПП|из средств|МБТ субъекта"_cp), "2020",
            s("В т.ч. сумма|на финанс.|обеспеч.|ФП/ФАП"_cp)),
      reports::always(s("В т.ч. сумма|на финанс.|обеспеч.|стимулир.|выплат|по резуль-|тативности|МО"_cp)),
      reports::always(s("В т.ч. сумма|по доп.фин.|обесп.АПП|из средств|МБТ ФФОМС|(индикативы)"_cp))};
  for (const auto& caption : several) {
    b.col(extra_tariff, 7, 2).no_total();
    if (one)
      b.col(sum_pc, 7, 2);
    else
      b.col(caption, 12, 2);
  }
  if (one) {
    b.top(since(s("В т.ч.|по доп.фин.обесп.|АПП из средств|МБТ субъекта"_cp), "2020",
                s("В т.ч.|на финанс.|обеспеч.|ФП/ФАП"_cp)),
          5, 6);
    b.top(s("В т.ч.|на финанс.|обеспеч.|стимулир.|выплат|по резуль-|тативности|МО"_cp), 7, 8);
    b.top(s("В т.ч.|по доп.фин.обесп.|АПП из средств|МБТ ФФОМС|(индикативы)"_cp), 9, 10);
  }
}

}  // namespace

reports::ColumnSet form6_outpatient_columns(const Form6Setup& st) {
  const std::string sum = form6_sum_caption(st.c.VIDTAR);
  SetBuilder b(form6_name_caption(st));
  per_capita_columns(b, st);
  for (int block = 0; block < 2; ++block)  // 11-13 polyclinic, 14-16 at home
    b.col(s("Л.-д.|посещ"_cp), 5).col(s("Проф.|посещ"_cp), 5).col(s("Обращ.|(кроме|обращ.|с|одно-|крат.|пос.)"_cp), 6);
  b.col(s("Посещ"_cp), 5).col(s("Обращ."_cp), 6).col(sum, 5, 2);                            // 17-19
  b.col(s("Случ."_cp), 5).col(s("Кол-во|услуг/|дней|обмена"_cp), 7).col(s("Сумма"_cp), 5, 2);  // 20-22
  day_stay_block(b, st, sum);                                                               // 23-27
  day_stay_block(b, st, sum);                                                               // 28-32
  b.col(s("Случ."_cp), 5).col(s("Кол-во|услуг"_cp), 7).col(s("Сумма"_cp), 5, 2);              // 33-35
  b.col(s("Посещ"_cp), 5).col(s("УЕТ"_cp), 3, 2).col(s("Обращ."_cp), 7).col(sum, 5, 2);        // 36-39
  b.col(s("Посещ"_cp), 5).col(s("Обращ."_cp), 7).col(s("Сумма|б/инд"_cp), 5, 2).col(sum, 5, 2);  // 40-43
  b.col(since(s("В т.ч. сумма|по доп.тар.|в АПП из ср-в|МБТ субъекта"_cp), "2024",
              s("В т.ч. сумма|по доп.тар.|в АПП из ср-в|МБТ ФФОМС|(индикативы)"_cp)),
        12, 2);                                                                              // 44
  b.col(s("Случ."_cp), 5).col(sum, 5, 2);                                                    // 45-46
  b.col(s("Посещ"_cp), 5).col(s("Обращ."_cp), 6).col(sum, 5, 2);                             // 47-49
  b.col(s("Случ."_cp), 5).col(sum, 5, 2);                                                    // 50-51
  pensioner_columns(b);                                                                      // 52-53
  b.top(s("Поликлиника"_cp), 11, 13).top(s("На дому"_cp), 14, 16);
  b.top(st.year >= 2024 && st.c.VIDSTAC == 3 ? s("Всего|(Криоперенос в АПП)"_cp) : s("Всего"_cp), 17, 19);
  b.top(s("Диализ в АПП"_cp), 20, 22).top(s("Дневной стационар"_cp), 23, 27).top(s("Стационар на дому"_cp), 28, 32);
  b.top(s("Диализ в ДС"_cp), 33, 35).top(s("Стоматология по УЕТ"_cp), 36, 39).top(s("Итого"_cp), 40, 43);
  b.top(s("в т.ч.|по углубл. дисп. взр. нас. (БП ОМС)"_cp), 45, 46);
  b.top(s("в т.ч.|АПП обр. с МКБ-10: U07.1,U07.2, РП РФ №109-р (БП ОМС)"_cp), 47, 49);
  b.top(s("в т.ч.|по дисп. по оценке репродукт. здоровья взр. нас. (БП ОМС)"_cp), 50, 51);
  return b.take();
}

reports::ColumnSet form6_modernisation_columns(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  b.col(s("Диспан.|14-|летних|подрост."_cp), 8).col(s("Центр|кризис.|берем-|менности"_cp), 8);
  b.col(s("Врачи-|специал."_cp), 8);
  b.col(s("Диспан.|14-|летних|подрост.|(ФФОМС)"_cp), 8, 2).col(s("Центр|кризис.|берем-|менности|(ФФОМС)"_cp), 8, 2);
  b.col(s("ФФОМС"_cp), 8, 2).col(s("ГЛАВФОНД"_cp), 8, 2).col(s("Всего"_cp), 8, 2);
  pensioner_columns(b);
  if (st.year < 2012)  // the crisis-centre columns came in 2012: dropped when empty before
    b.fix_range(2, 2).fix_range(4, 5).fix_range(7, 9);
  else
    b.fix_range(2, 9);
  b.top(s("Кол-во посещений"_cp), 2, 4).top(s("Суммы по р/вед., руб"_cp), 5, 9);
  b.second(s("Врачи-специалисты"_cp), 7, 9);
  return b.take();
}

reports::ColumnSet form6_volume_sum_columns(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  b.col(s("Пос.c|проф.|целью"_cp), 6).col(s("Пос.c|проф.|целью|УЕТ"_cp), 6, 2);                // 2-3
  b.col(s("Однократ.|пос.с л/д|целью"_cp), 9).col(s("Однократ.|пос.с л/д|целью|УЕТ"_cp), 9, 2);  // 4-5
  b.col(s("Всего|посещ."_cp), 6).col(s("Всего|УЕТ"_cp), 6, 2);                                  // 6-7
  b.col(s("Неотлож.|помощь|посещ."_cp), 8).col(s("Неотлож.|помощь|УЕТ"_cp), 8, 2);              // 8-9
  b.col(s("Посещ."_cp), 6).col(s("УЕТ"_cp), 6, 2).col(s("Обращ."_cp), 6);                       // 10-12
  b.col(s("Итого|посещ."_cp), 6).col(s("Итого|УЕТ"_cp), 6, 2);                                  // 13-14
  b.col(s("Сумма|подуш.|финанс."_cp), 7, 2).no_zero();                                          // 15
  b.col(st.year == 2023 || st.year == 2024 ? s("В т.ч. сумма|по доп.тар.|в АПП из ср-в|МБТ ФФОМС|(индикативы)"_cp)
                                           : s("В т.ч.|по доп.фин.|обесп.АПП|из средств|МБТ субъекта"_cp),
        12, 2);                                                                                 // 16
  b.col(s("Пос.c|проф.|целью"_cp), 6, 2).col(s("Однократ.|пос.с л/д|целью"_cp), 9, 2);          // 17-18
  b.col(s("Всего"_cp), 6, 2).col(s("Неотлож.|помощь"_cp), 8, 2);                                // 19-20
  b.col(s("МП|в связи с|заболеван."_cp), 10, 2).col(s("Итого"_cp), 6, 2);                       // 21-22
  b.col(since(s("В т.ч. сумма|по доп.тар.|из ср-в|МБТ субъекта"_cp), "2020",
              s("В т.ч. сумма|на финанс.|обеспеч.|ФП/ФАП"_cp)),
        12, 2);                                                                                 // 23
  b.col(s("В т.ч. сумма|на финанс.|обеспеч.|стимулир.|выплат|по резуль-|тативности|МО"_cp), 12, 2);  // 24
  b.col(s("В т.ч. сумма|по доп.тар.|в АПП из ср-в|МБТ ФФОМС|(индикативы)"_cp), 12, 2);              // 25
  b.top(s("Объемы"_cp), 2, 14).top(s("Суммы"_cp), 15, 22);
  b.second(s("МП с проф. и иной целью"_cp), 2, 7).second(s("МП в связи с заболеванием (л/д цель)"_cp), 10, 12);
  b.second(s("МП с проф. и иной целью"_cp), 17, 19);
  return b.take();
}

reports::ColumnSet form6_polyclinic_volume_columns(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  for (int block = 0; block < 2; ++block)  // 2-6 doctors, 7-11 paramedics
    b.col(s("Л.-д."_cp), 5).col(s("Проф."_cp), 5).col(s("На дому"_cp), 7).col(s("Всего"_cp), 5).col(s("Обращ"_cp), 5);
  b.col(s("Врачеб.|в пол."_cp), 7).col(s("Фельдш.|в пол."_cp), 7);                  // 12-13
  b.col(s("Врачеб.|на дому"_cp), 7).col(s("Фельдш.|на дому"_cp), 7);                // 14-15
  b.col(s("Посещ"_cp), 5).col(s("Обращ"_cp), 5);                                    // 16-17
  for (int block = 0; block < 2; ++block)  // 18-24 doctors, 25-31 paramedics
    b.col(s("Л.-д.|посещ"_cp), 5).col(s("Л.-д.| УЕТ "_cp), 5, 2).col(s("Проф.|посещ"_cp), 5)
        .col(s("Проф.| УЕТ "_cp), 5, 2).col(s("Всего|посещ"_cp), 5).col(s("Всего| УЕТ "_cp), 5, 2).col(s("Обращ"_cp), 5);
  b.col(s("Врачеб.|посещ"_cp), 7).col(s("Врачеб.| УЕТ "_cp), 7, 2);                 // 32-33
  b.col(s("Фельдш.|посещ"_cp), 7).col(s("Фельдш.| УЕТ "_cp), 7, 2);                 // 34-35
  b.col(s("Посещ"_cp), 5).col(s(" УЕТ "_cp), 5, 2).col(s("Обращ"_cp), 5);           // 36-38
  b.col(s("Посещ"_cp), 5).col(s("Обращ"_cp), 5);                                    // 39-40
  for (int block = 0; block < 2; ++block)  // 41-43 day stay, 44-46 home stay
    b.col(s("Случ."_cp), 5).col(s("Дни|лечен"_cp), 5).col(s("Кол-во|усл.|диализа"_cp), 7);
  b.col(s("Случ."_cp), 5).col(s("Кол-во|услуг/|дней|обмена"_cp), 6);                // 47-48
  b.col(s("Случ."_cp), 5).col(s("Кол-во|услуг"_cp), 6);                             // 49-50
  b.top(s("Посещения в поликлинике и на дому"_cp), 2, 17).top(s("Посещения в стоматологии"_cp), 18, 38);
  b.top(s("Итого"_cp), 39, 40).top(s("Дневной|стационар"_cp), 41, 43).top(s("Стационар|на дому"_cp), 44, 46);
  b.top(s("Диализ в АПП"_cp), 47, 48).top(s("Диализ в ДС"_cp), 49, 50);
  b.second(s("Врачебные"_cp), 2, 6).second(s("Фельдшерские"_cp), 7, 11).second(s("Неотложная помощь"_cp), 12, 15);
  b.second(s("Всего"_cp), 16, 17).second(s("Врачебные"_cp), 18, 24).second(s("Фельдшерские"_cp), 25, 31);
  b.second(s("Неотложная помощь"_cp), 32, 35).second(s("Всего"_cp), 36, 38);
  return b.take();
}

namespace {

// Pairs of cases and sum from column 2 on.
void case_sum_pairs(SetBuilder& b, int pairs, const std::string& sum) {
  for (int i = 0; i < pairs; ++i) b.col(s("Случ."_cp), 5).col(sum, 5, 2);
}

}  // namespace

reports::ColumnSet form6_dispensary_columns(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  case_sum_pairs(b, 17, form6_sum_caption(st.c.VIDTAR));
  b.top(s("Диспансеризация взрослого населения"_cp), 2, 5);
  b.top(s("в т.ч. диспансеризация студентов, обучающихся по очной форме"_cp), 6, 9);
  b.top(s("Диспансеризация детей-сирот и детей, находящихся в трудной жизненной ситуации"_cp), 10, 13);
  b.top(s("Диспансеризация детей-сирот и детей без попечения родителей"_cp), 14, 17);
  b.top(s("Диспансеризация участников ВОВ"_cp), 18, 21).top(s("Итого"_cp), 22, 23);
  b.top(s("Кроме того по углубл. дисп. взр. нас. из ср-в МБТ субъекта (БП ОМС)"_cp), 24, 29);
  b.top(s("Кроме того по дисп. по оценке репродук. здоровья взр. нас."_cp), 30, 35);
  const std::string first = s("I этап"_cp), second = s("II этап"_cp), both = s("I и II этапы"_cp),
                    plus = s("I+II эт."_cp);
  const std::pair<std::string, int> pairs[] = {{first, 2},  {second, 4}, {first, 6},  {second, 8},
                                               {first, 10}, {both, 12},  {first, 14}, {both, 16},
                                               {first, 18}, {second, 20}, {first, 24}, {second, 26},
                                               {plus, 28},  {first, 30}, {second, 32}, {plus, 34}};
  for (const auto& [caption, col] : pairs) b.second(caption, col, col + 1);
  return b.take();
}

reports::ColumnSet form6_examination_columns(const Form6Setup& st) {
  SetBuilder b(form6_name_caption(st));
  case_sum_pairs(b, 9, form6_sum_caption(st.c.VIDTAR));
  b.top(s("Проф.|мед.осмотры|взр.нас."_cp), 2, 5);
  b.top(s("Профилактические|мед.осмотры|несовершеннолетних"_cp), 6, 9);
  b.top(s("Предварительные|мед.осмотры|несовершеннолетних"_cp), 10, 13);
  b.top(s("Периодические|мед.осмотры|несовершеннолетних"_cp), 14, 15);
  b.top(s("Всего по|мед.осмотрам|несовершеннолетних"_cp), 16, 17).top(s("Итого"_cp), 18, 19);
  b.second(s("всего"_cp), 2, 3).second(s("в т.ч. студентов, обучающихся по очной форме"_cp), 4, 5);
  b.second(s("I этап"_cp), 6, 7).second(s("I и II этапы"_cp), 8, 9);
  b.second(s("I этап"_cp), 10, 11).second(s("I и II этапы"_cp), 12, 13);
  return b.take();
}

}  // namespace lorgis::forms
