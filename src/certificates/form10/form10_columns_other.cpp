// The layouts of form 10 whose columns print the engine's slots as they
// are: high-tech care, care over the base programme, care from federal
// transfers, the ambulance and paraclinic care.
#include "certificates/form10/form10_columns.h"
#include "certificates/form10/form10_columns_build.h"
#include "text/cp866.h"

namespace lorgis::certificates {

using namespace form10_build;

namespace {
// Goes into the tail of the over-programme layout alone, and there only when the period and the
// paraclinic flag both call for it.
constexpr std::string_view kParaclinicIncluded = "|(включены данные по параклиническим услугам)"_cp;
// Shared by slot 9 of the high-tech layout, slot 21 of the over-programme layout and slot 12 of
// the ambulance layout, so a change of wording or line breaks shows in all three. Slot 23 of the
// paraclinic layout spells out its own variant and has to be edited separately.
constexpr std::string_view kMek =
    "*Справ.:|сумма,|исключаемая|из оплаты по|результатам|проведения|МЭК(за объемы|сверх МЗ)"_cp;

using lorgis::text::str;
}  // namespace

// The setup is not read here: what depends on the period sits in captions and widths keyed by the
// period they start from, with the empty key covering the time before. Slot 4 is a reserve until
// 2024 and then the day-hospital patient count. Slot 5 turns from extra financing into the
// day-hospital sum, and its width drops from 10 to 8 at the same key, so the two lists must change
// together.
Form10Layout form10_high_tech(const Form10Setup& setup) {
  Form10Layout l;
  l.print_format = 1204;
  l.label = str("по ВМП"_cp);
  l.head = str("Сводная справка об оплате ВМП"_cp);
  ColumnSet& c = l.columns;
  c.columns = {name_column("Наименование тер-рии,СМО"_cp),
               printed(col(2, "Кол-во|пролеч.|больных|в КС"_cp, 7, 0)),
               printed(col(3, "Сумма|в КС"_cp, 8, 2)),
               col(4, vt({{"", "Резерв"_cp}, {"2024", "Кол-во|пролеч.|больных|в ДС"_cp}}), 7, 0),
               widths(col(5, vt({{"", "Доп.фин.|обеспеч.|ТП ОМС|(лек.ср-ва|и ИМН)"_cp}, {"2024", "Сумма|в ДС"_cp}}), 8,
                          2),
                      {{"", 10}, {"2024", 8}}),
               col(6, "Всего"_cp, 10, 2),
               printed(col(7, "Снятие|по|Пр230|(МЭЭ,|ЭКМП)"_cp, 8, 2)),
               printed(col(8, "Итого к|оплате"_cp, 8, 2)),
               col(9, kMek, 13, 2)};
  // Steps by two because a count and its sum take neighbouring slots: 10 and 11, 12 and 13, 14 and
  // 15. These pairs share plain captions and are told apart only by the group headings below.
  for (int k = 10; k <= 14; k += 2) {
    c.columns.push_back(col(k, "Кол-во|пролеч.|больных"_cp, 7, 0));
    c.columns.push_back(col(k + 1, "Сумма"_cp, 8, 2));
  }
  // The ranges are slot numbers, both ends included, and must follow any renumbering of the
  // columns. Slots 7 to 9 stay outside the groups because they carry complete captions of their
  // own.
  c.top = {group("Предъявлено к оплате"_cp, 2, 6),
           group("*Справ.:|в т.ч. из ср-в|МБТ ФФОМС|в КС"_cp, 10, 11),
           group("*Справ.:|в т.ч. из ср-в|МБТ субъекта|сверх БП ОМС|в КС"_cp, 12, 13),
           group("*Справ.:|в т.ч. из ср-в|МБТ субъекта|сверх БП ОМС|в ДС"_cp, 14, 15)};
  (void)setup;
  return l;
}

Form10Layout form10_over_base(const Form10Setup& setup) {
  Form10Layout l;
  l.print_format = 1206;
  l.label = str("по МП сверх БП ОМС"_cp);
  l.head = str("Сводная справка об оплате МП сверх БП ОМС"_cp);
  // Both conditions are needed: for 2019 the note is left out even with the flag set, and from
  // 2020 it still depends on the flag.
  if (year_of(setup.period) >= 2020 && setup.paraclinic) l.tail = str(kParaclinicIncluded);
  ColumnSet& c = l.columns;
  c.columns = {name_column("Наименование тер-рии,СМО"_cp)};
  // Fills slots 2 to 13 with six pairs of patient count and sum. What each pair is for appears
  // only in the group headings, which vary with the period.
  for (int k = 2; k <= 12; k += 2) {
    c.columns.push_back(col(k, "Кол-во|пролеч.|больных"_cp, 10, 0));
    c.columns.push_back(col(k + 1, "Сумма"_cp, 10, 2));
  }
  // Dialysis travel breaks the pattern of pairs: it has patients, dialysis services and a sum in
  // slots 14 to 16, so the loop above cannot simply run further.
  c.columns.push_back(col(14, "Кол-во|пролеч.|больных"_cp, 10, 0));
  c.columns.push_back(col(15, "Кол-во|усл.|диализа"_cp, 10, 0));
  c.columns.push_back(col(16, "Сумма"_cp, 10, 2));
  c.columns.push_back(col(17, "Кол-во|исслед."_cp, 10, 0));
  c.columns.push_back(col(18, "Сумма"_cp, 10, 2));
  c.columns.push_back(printed(col(19, "Снятие|по|Пр230|(МЭЭ,|ЭКМП)"_cp, 8, 2)));
  c.columns.push_back(printed(col(20, "Итого к|оплате"_cp, 8, 2)));
  c.columns.push_back(col(21, kMek, 13, 2));
  c.columns.push_back(col(22, "*Справ.:|в т.ч.|по случаям|диализа|в ДС"_cp, 13, 2));
  // Built as a std::string so that the pieces below can be joined with +. Every group heading of
  // this layout starts with it.
  const std::string p = str("Предъявлено к оплате|"_cp);
  const std::string ks = str("за МП в КС,|оказанную|по профилю|"_cp);
  // The same slots hold different care in different periods, so a slot number alone does not
  // identify the care. Slots 4 and 5 are rehabilitation before 2023 and day-hospital oncology
  // after; slots 8 and 9 turn from cardiac surgery to oncology in 2019. Keys may be a year or a
  // year with a month: for slots 6 and 7, May 2021 still takes the 2020 heading and June 2021
  // takes the 202106 one.
  c.top = {
      group(p + str("за МП в КС,|оказанную|ВИЧ-инфицированным"_cp), 2, 3),
      group(vt({{"", p + ks + kQ + str("мед.реабил."_cp) + kQ},
                {"2023", p + str("за МП в ДС,оказанную|по профилю|"_cp) + kQ + str("онкологич."_cp) + kQ},
                {"2024", p + str("за МП в ДС,оказанную|по профилю|"_cp) + kQ +
                             str("онкологич.|лек.тер.ЗНО|(кроме лимф.и|кров.тканей)"_cp) + kQ}}),
            4, 5),
      group(vt({{"", p + ks + kQ + str("кардиолог."_cp) + kQ},
                {"2020", p + str("за МП в КС,|оказанную|по профилям|ССХ,кардиолог.|(плановая|коронарография)"_cp)},
                {"202106", p + str("за МП в КС,|оказанную|по профилям|ССХ,кардиолог.|(коронарография)"_cp)}}),
            6, 7),
      group(vt({{"", p + ks + kQ + str("кардиохир."_cp) + kQ}, {"2019", p + ks + kQ + str("онкологич."_cp) + kQ}}), 8, 9),
      group(p + str("по ВМП в КС|из средств|МБТ субъекта"_cp), 10, 11),
      group(p + str("по ВМП в ДС|из средств|МБТ субъекта"_cp), 12, 13),
      group(p + str("по обесп.проезда|диализн.|пациентов"_cp), 14, 16),
      group(p + str("по параклин.услугам|по гистологии для|исслед.последов|в род.отд. из|средств МБТ субъекта"_cp), 17,
            18),
  };
  return l;
}

// Sets a label but no head, unlike the other layouts here, and has no captions that vary with the
// period.
Form10Layout form10_federal(const Form10Setup& setup) {
  Form10Layout l;
  l.print_format = 1210;
  l.label = str("по МП из МБТ ФФОМС"_cp);
  ColumnSet& c = l.columns;
  c.columns = {name_column("Наименование терр./МО,|СМО"_cp)};
  const std::string_view kinds[] = {"КС|за|искл.|ВМП"_cp, "ВМП"_cp, "ДС"_cp};
  // Counts and sums are added in two passes to keep each block together: slots 2 to 4 are cases
  // without decimals, slots 5 to 7 are money with two. A single loop would give the order 2, 5, 3,
  // 6 and split the groups. Kind 1, for example, fills slots 3 and 6.
  for (int k = 0; k < 3; ++k) c.columns.push_back(col(2 + k, kinds[k], 5, 0));
  for (int k = 0; k < 3; ++k) c.columns.push_back(col(5 + k, kinds[k], 5, 2));
  // The total lies under the money group, slots 5 to 8; the cases have no total column.
  c.columns.push_back(col(8, "Итого"_cp, 5, 2));
  c.top = {group("Объемы МП (случаи)"_cp, 2, 4), group("Предъявлено к оплате"_cp, 5, 8)};
  (void)setup;
  return l;
}

Form10Layout form10_ambulance(const Form10Setup& setup) {
  const int year = year_of(setup.period);
  // Decimals for the deductions and the totals, slots 6 to 10: none for 2011 and earlier, two from
  // 2012. The other money columns have two decimals in every year.
  const int R = year >= 2012 ? 2 : 0;
  Form10Layout l;
  l.print_format = 1501;
  l.label = str("по скор.помощи"_cp);
  l.head = str("Сводная справка об оплате скорой медицинской помощи"_cp);
  ColumnSet& c = l.columns;
  // The population served in slot 2 gets one decimal from 2023 and is a whole number before. Slot
  // 9 is the total of the deductions and so falls inside their group, while slot 10, the amount
  // payable, stays outside it.
  c.columns = {name_column("Наименование тер-рии,СМО"_cp),
               col(2, "Числен.|обслуж.|застрах.|насел."_cp, 8, year >= 2023 ? 1 : 0),
               col(3, "Сумма,|предъявл.|к оплате|по подуш.|нормативу"_cp, 14, 2),
               col(4, "Сумма,|предъявл.|к оплате|за вызов с|провед.ТЛТ"_cp, 14, 2),
               col(5, "Сумма,|предъявл.|к оплате|за вызов с|провед.мед.|эвакуации"_cp, 14, 2),
               col(6, "Нецел|испол|ср-в"_cp, 5, R),
               col(7, "ФСС"_cp, 5, R),
               col(8, vt({{"", "ВККМП"_cp}, {"2014", "по|Пр230|(МЭЭ,|ЭКМП)"_cp}}), 5, R),
               col(9, "Итого"_cp, 5, R),
               col(10, "Итого к|оплате"_cp, 5, R),
               col(11, "*Справ.:|в т.ч.|сумма|доп.фин.|за счет МБТ|субъекта"_cp, 10, 2),
               col(12, kMek, 13, 2),
               col(13, "*Справ.:|в т.ч.|сумма|по доп.фин.|из средств|МБТ ФФОМС|(индикативы)"_cp, 13, 2)};
  c.top = {group("Снятие"_cp, 6, 9)};
  return l;
}

// Picks one of three layouts: 1208 for the years before 2020, then 1212 when vidstac is 3 and 1211
// for any other value. The label is common to all of them.
Form10Layout form10_paraclinic(const Form10Setup& setup, int vidstac) {
  const int year = year_of(setup.period);
  Form10Layout l;
  l.label = str("по парак-ке"_cp);
  ColumnSet& c = l.columns;
  // Before 2020 vidstac has no effect, and the early return leaves both rows of group headings
  // unset. The deduction caption in slot 3 names the new order from July 2019.
  if (year < 2020) {
    l.print_format = 1208;
    l.head = str("Сводная справка об оплате внешних медицинских услуг, оказываемых по КТ,МРТ"_cp);
    c.columns = {
        name_column("Наименование тер-рии,СМО"_cp), printed(col(2, "Сумма,|предъяв.|к оплате"_cp, 8, 2)),
        printed(col(3,
                    vt({{"", "Снятие|по|пр.№230|(МЭЭ,|ЭКМП)"_cp},
                        {"201907", "Сумма, не|подлежащая|оплате по|приказу ФФОМС|от 28.02.2019|№36(МЭЭ,ЭКМП)"_cp},
                        {"2020", "Снятие|по|пр.№230|(МЭЭ,|ЭКМП)"_cp}}),
                    7, 2)),
        printed(col(4, "Итого к|оплате"_cp, 8, 2))};
    return l;
  }
  const std::string_view name = "Наименование МО/тер-рии, СМО"_cp;
  const std::string_view ct_covid = "КТ|при|подозр.|пневм.,|вызванн.|вирусом|COVID-19"_cp;
  const std::string_view ct_other = "КТ|при|забол.,|не|вызванн.|вирусом|COVID-19"_cp;
  // Used by both layouts from 2020, in slot 21 of one and slot 13 of the other.
  const VariantText deductions =
      vt({{"", "Сумма, не|подлежащая|оплате по|приказу|ФФОМС от|28.02.2019|№36|(МЭЭ,ЭКМП)"_cp},
          {"202107", "Снятия|(МЭЭ,|ЭКМП)"_cp}});
  // The width keys repeat the caption keys, so that June 2021 gets the long text at width 10 and
  // July 2021 the short one at width 7. A new caption key needs a matching width key if its text
  // has other line lengths.
  auto deduction_col = [&](int k) {
    // Until the middle of 2021 the wider caption of the order.
    return printed(widths(col(k, deductions, 7, 2), {{"", 10}, {"202107", 7}}));
  };
  const std::string_view accepted = "Сумма|счета,|принятая|к оплате|с учетом|снятий"_cp;
  if (vidstac != 3) {
    l.print_format = 1211;
    l.head = str("Сводная справка об оплате параклинических услуг"_cp);
    c.columns = {
        name_column(name),
        printed(col(2, "КТ"_cp, 8, 2)),
        printed(col(3, "МРТ"_cp, 8, 2)),
        printed(col(4, "УЗИ|сердечно-|сосудистой|системы"_cp, 10, 2)),
        printed(col(5, "Эндоскопические|диагностические|исследования"_cp, 12, 2)),
        printed(col(6, "Молекулярно-|генетические|исследования|с целью|выявления|онкологических|заболеваний"_cp, 12, 2)),
        printed(col(7,
                    vt({{"", "Гистологические|исследования|с целью|выявления|онкологических|заболеваний"_cp},
                        {"2021", "Патологоанатомические|исследования|с целью|выявления|онкологических|заболеваний"_cp}}),
                    12, 2)),
        printed(col(8, "Тестирование|на выявление|новой|коронавирус-|ной инфекции|(COVID-19)"_cp, 12, 2)),
        printed(col(9, "Сумма счета,|предъявленная|к оплате"_cp, 12, 2)),
        printed(col(10, "Иные|параклинические|услуги"_cp, 12, 2)),
        printed(col(11, "Итого|на|параклинику"_cp, 11, 2)),
        col(12, "Гистология,|вкл.ИГХ"_cp, 11, 2),
        col(13, ct_covid, 8, 2),
        col(14, ct_other, 8, 2),
        col(15, "МРТ"_cp, 8, 2),
        col(16, "Эндоскоп.диагност.исслед."_cp, 9, 2),
        col(17, "Иные исслед."_cp, 9, 2),
        col(18, "Гистология|для исслед.|последов в|родильных|отделениях"_cp, 11, 2),
        col(19, "Итого на|параклинику|по МП|сверх БП ОМС"_cp, 12, 2),
        printed(col(20, "Всего|на|параклинику"_cp, 11, 2)),
        deduction_col(21),
        printed(col(22, accepted, 10, 2)),
        col(23, "*Справочно:|сумма,|исключаемая|из оплаты по|результатам|проведения|МЭК(за объемы|сверх МЗ)"_cp, 13,
            2)};
    // Slots 2 to 11 are care within the base programme and 12 to 19 care over it, each ending in
    // its own total. Slots 20 to 23 cover both and therefore stand under no group.
    c.top = {group("МП рамках БП ОМС"_cp, 2, 11), group("МП сверх БП ОМС|из средств|МБТ субъекта"_cp, 12, 19)};
    // The second row splits by place of care. Slot 19 is left out because it totals the outpatient
    // slots 12 to 17 together with the inpatient slot 18.
    c.second = {group("АПП"_cp, 2, 11), group("АПП"_cp, 12, 17), group("KC"_cp, 18, 18)};
  } else {
    l.print_format = 1212;
    // The adjacent literals are joined before the suffix applies, so the one suffix at the end
    // converts the whole heading.
    l.head = str("Сводная справка об оплате исследований |из средств МБТ субъекта сверх БП ОМС,|проведенным "
               "застрахованным гражданам в амбулаторно-поликлинических и|стационарных учреждениях (подразделениях) "_cp);
    c.columns = {name_column(name),
                 printed(col(2, "Гистология,|вкл.ИГХ"_cp, 12, 2)),
                 col(3, ct_covid, 8, 2),
                 col(4, ct_other, 8, 2),
                 col(5, "МРТ"_cp, 8, 2),
                 col(6, "Эндоскоп.диагност.исслед."_cp, 9, 2),
                 col(7, "Исследов.|гликир.|гемо-|глобина|в крови"_cp, 9, 2),
                 col(8, "Исследов.|кала на|скрытую|кровь"_cp, 9, 2),
                 col(9, "Онкоскрининг|на ЗНО шейки|матки|методом|жидкостной|цитологии"_cp, 9, 2),
                 col(10, "Онкоскрининг|на ЗНО шейки|матки|методом|Папаниколау"_cp, 9, 2),
                 printed(col(11, "Гистология|(для исслед.|последов в |родильных|отделениях)"_cp, 12, 2)),
                 printed(col(12, "Итого"_cp, 11, 2)),
                 deduction_col(13),
                 printed(col(14, accepted, 10, 2))};
    // The two CT columns may be dropped when empty only in the months
    // before their kind of study was paid.
    c.columns[2].droppable_when = "P<202006";
    // The index is a place in the vector, one less than the slot number because the name column
    // comes first: index 3 is slot 4, CT for other diseases. A column inserted before it would
    // move the condition to the wrong study. For September 2020 this column may be dropped, but
    // the COVID-19 one may not.
    c.columns[3].droppable_when = "P<202101";
    c.top = {group("Предъявлено к оплате"_cp, 2, 12)};
    // Slot 12, the total, gets no second heading because it spans the outpatient slots 2 to 10 and
    // the inpatient slot 11.
    c.second = {group("АПП"_cp, 2, 10), group("KC"_cp, 11, 11)};
  }
  return l;
}

}  // namespace lorgis::certificates
