// The conditions of form 10's columns, the polyclinic and hospital layouts
// of both programmes, and the choice of a layout by kind.
#include "certificates/form10/form10_columns.h"

#include "certificates/form10/form10_columns_build.h"

namespace lorgis::certificates {

using namespace form10_build;

// Builds the run's set of flags, by which groups appear and empty columns are kept. The layouts
// name these flags as plain text, for instance "Y>=2013" on the polyclinic's second-level group,
// so a flag and its user have to be spelled alike. The period is expected as six digits; an empty
// one gives year 0, which sets every "Y<" flag of the loop and both "P<" flags.
reports::ColumnConditions form10_conditions(const Form10Setup& s) {
  reports::ColumnConditions c;
  c.period = s.period;
  const int year = year_of(s.period);
  // A bare year flag holds in that one year. The advance columns marked "Y=2012" are therefore
  // kept when empty in a 2012 run and dropped when empty in other years.
  c.flags.insert("Y=" + std::to_string(year));
  // Each year from 2000 to 2040 gets exactly one of the two flags. A run ending in 2012 has
  // "Y>=2000" to "Y>=2012" and "Y<2013" to "Y<2040", so "Y<2012" does not hold for 2012 itself.
  // The brackets matter: the prefix is chosen first and the number joined to it afterwards. A
  // condition on a year outside this range would find no flag.
  for (int y = 2000; y <= 2040; ++y) c.flags.insert((y <= year ? "Y>=" : "Y<") + std::to_string(y));
  // Text comparison orders these periods correctly because they have six digits with the year
  // first: "202005" is below "202006", while June 2020 itself no longer sets the flag.
  if (s.period < "202006") c.flags.insert("P<202006");
  if (s.period < "202101") c.flags.insert("P<202101");
  // Joins a year and a programme choice in one flag, since a column carries a single kept_when
  // text. The early combined layout uses it for its single-channel sums.
  if (year == 2012 && (s.vidtar == 4 || s.vidtar == 5)) c.flags.insert("Y=2012&VIDTAR45");
  return c;
}

namespace {

// Tail text for the polyclinic and the hospital under the territorial programme. It opens with a
// bar, so it can follow a title or another tail directly.
constexpr std::string_view kParaclinicIncluded = "|(включены данные по параклиническим услугам)"_cp;

// The polyclinic under the territorial programme.
Form10Layout polyclinic_tp(const Form10Setup& s) {
  const int year = year_of(s.period);
  // Decimals of the money columns: a run ending 201112 shows whole amounts, one ending 201201 two
  // decimals. Columns written with a plain 2 keep two decimals in earlier years as well.
  const int R = year >= 2012 ? 2 : 0;
  Form10Layout l;
  // apply_header_changes finds this layout by the number 1201 and then widens its column 13, so
  // neither the number nor the place of that column can change alone.
  l.print_format = 1201;
  l.label = std::string("по пол-ке"_cp);
  // Only the value 1 picks the stand-alone wording; other values get the plain one. The pieces are
  // turned into std::string so that + can join them.
  l.head = std::string("Сводная справка об оплате мед.услуг по "_cp) +
           std::string(s.vidrazr == 1 ? "самостоятельным поликлиникам"_cp : "поликлинике"_cp);
  // The tail may hold both notes, one or none, with the paraclinic note first. For 2021 with
  // paraclinic care included and the surcharge left out, both follow the title; for 2019 the same
  // settings leave only the surcharge note.
  if (year >= 2020 && s.paraclinic) l.tail += kParaclinicIncluded;
  if (!s.doplnoiden) l.tail += "|(не включена доплата за п/о по неидентифицированным)"_cp;
  // Six slots whatever the period, unlike the hospital layout, where the number depends on the
  // year.
  l.hidden_slots = 6;
  ColumnSet& c = l.columns;
  // The list runs in column order without gaps, c1 first, because widen reaches column k at
  // position k - 1 and the groups below name columns by number. Some columns change their meaning:
  // column 9 is a diagnostics sum, 7 wide with two decimals, up to 2016, and a count of dialysis
  // cases, 6 wide without decimals, from 2017. Captions and widths keep all their variants, while
  // the decimals are fixed here from the year, so the three must switch at the same period.
  c.columns = {
      name_column("Наименование тер-рии,СМО"_cp),
      col(2, "Застрах|насел.|в МО-ФД"_cp, 7, year >= 2023 ? 1 : 0),
      col(3, "Посещ.|МО-Исп|для|МО-ФД"_cp, 6, 0),
      col(4, vt({{"", "Посещ."_cp}, {"2013", "Посещ.|МО как|МО-Исп"_cp}}), 6, 0),
      col(5, "Случ.|в ДС|и СД"_cp, 5, 0),
      col(6, "Случ.|ЭКО"_cp, 5, 0),
      col(7, "УЕТ|по|стом."_cp, 5, 2),
      col(8, vt({{"", "Обслед|КТ,МРТ"_cp}, {"2020", "Исслед|пар-ка"_cp}}), 6, 0),
      widths(col(9, vt({{"", "R-хир.|методы|диагн."_cp}, {"2017", "Случ.|диал.|в ДС"_cp}}), 6, year < 2017 ? 2 : 0),
             {{"", 7}, {"2017", 6}}),
      widths(col(10, vt({{"", "Прена-|тальн.|диагн."_cp}, {"2017", "Случ.|диал.|в|полик."_cp}}), 6,
                 year < 2017 ? 2 : 0),
             {{"", 7}, {"2017", 6}}),
      col(11,
          vt({{"", "МО-ФД|в части|осн.|затрат"_cp},
              {"2014", "МО как|МО-ФД"_cp},
              {"201508", "МО-ФД|по осн.|подуш.|тарифу"_cp}}),
          7, R),
      col(12,
          vt({{"", "МО-ФД|в части|доп.|затрат"_cp},
              {"2015", "МО-ФД|по доп.|подуш.|тарифу|за счет|МБТ субъекта"_cp},
              {"2020", "МО-ФД|по доп.|подуш.|тарифу|на фин.|обеспеч.|ФП/ФАП"_cp}}),
          7, R),
      col(13, "Всего|по|МО-ФД"_cp, 7, R),
      col(14, "МО-Исп|для|МО-ФД"_cp, 6, R),
      col(15, vt({{"", "АПП"_cp}, {"2013", "МО как|МО-Исп"_cp}}), 6, R),
      col(16, "Итого по АПП"_cp, 6, R),
      col(17, "ДС и СД"_cp, 7, R),
      col(18, "Стом.|помощь"_cp, 6, R),
      widths(col(19,
                 vt({{"", "ДШО"_cp},
                     {"2020", "В т.ч.|стом.|помощь|из средств|МБТ|субъекта|сверх|БП ОМС|(по решению|ВК)"_cp}}),
                 10, R),
             {{"", 5}, {"2020", 10}}),
      col(20, "Здравпункт"_cp, 5, R),
      widths(col(21,
                 vt({{"", "Базов.|пара-|клин."_cp},
                     {"2020", "Диагн.|(лабор.)|исслед.,|в т.ч.|иные|паракл.|услуги"_cp}}),
                 8, R),
             {{"", 6}, {"2020", 8}}),
      widths(col(22,
                 vt({{"", "КТ,|МРТ"_cp},
                     {"2020", "В т.ч.|гистология|вкл.ИГХ|из средств|МБТ|субъекта|сверх|БП ОМС"_cp},
                     {"202006", "В т.ч.|исследов.|из средств|МБТ|субъекта|сверх|БП ОМС"_cp}}),
                 10, R),
             {{"", 5}, {"2020", 10}}),
      col(23, vt({{"", "R-хир.|методы|диагн."_cp}, {"2017", "Диализ|в АПП"_cp}}), 6, year < 2017 ? R : 2),
      widths(col(24, vt({{"", "Прена-|тальн.|диагн."_cp}, {"2017", "В т.ч.|диализ|в АПП по|МП сверх|БП ОМС"_cp}}), 8,
                 year < 2017 ? R : 2),
             {{"", 6}, {"2017", 8}}),
      col(25, vt({{"", "Диализ"_cp}, {"2019", "Диализ|в ДС"_cp}}), 6, year < 2019 ? R : 2),
      widths(col(26, vt({{"", "Радио-|нуклид|диагн."_cp}, {"2019", "В т.ч.|диализ|в ДС по|МП сверх|БП ОМС"_cp}}), 8,
                 year < 2019 ? R : 2),
             {{"", 6}, {"2019", 8}}),
      col(27, "ЭКО"_cp, 5, R),
      col(28, "Итого"_cp, 5, R),
      col(29, "Допл.|за|проф-|осмот|ры"_cp, 5, 0),
      col(30, "Част.|фондо|держа|ние"_cp, 5, 0),
      col(31, "По УЕТ"_cp, 5, R),
      col(32, "Нецел|испол|ср-в"_cp, 5, R),
      col(33, "ФСС"_cp, 5, R),
      widths(col(34,
                 vt({{"", "Не-|лицен|посещ"_cp},
                     {"2009", "Возме-|щено|застра|хован-|ным"_cp},
                     {"2015", "по|погаш|задол|по ПФ"_cp}}),
                 5, year < 2009 ? 0 : year < 2015 ? R : 2),
             {{"", 5}, {"2009", 6}, {"2015", 5}}),
      col(35, vt({{"", "ВККМП"_cp}, {"2014", "по|Пр230|(МЭЭ,|ЭКМП)"_cp}}), 5, R),
      col(36, "Итого"_cp, 5, R),
      col(37, "Доп.|финан|сиро-|вание"_cp, 5, 0),
      col(38, "Итого"_cp, 5, R),
      col(39, "Пол-ка"_cp, 6, R),
      col(40, "Паракл."_cp, 6, R),
      col(41, "Стац.|при|пол-ке"_cp, 6, R),
      col(42, "Стомат."_cp, 6, R),
      col(43, "Итого по|однокан.|финанс."_cp, 8, R),
      kept(col(44, "Аванс"_cp, 5, R), "Y=2012"),
      kept(col(45, "Итого к|оплате"_cp, 5, R), "Y=2012"),
      col(46, "Долг|пред.|периода"_cp, 7, 2),
      col(47, "Окончат|с учет.|долга"_cp, 7, 2),
      col(48, "Долг|переход"_cp, 7, 2),
      col(49, "*Справочно:|сумма,|исключаемая|из оплаты по|результатам|проведения|МЭК(за объемы|сверх МЗ)"_cp, 13,
          2),
      col(50, "*Справ.:|сумма|месячн.|долга"_cp, 8, 2),
      col(51, "*Справ.:|сумма|погашен.|долга"_cp, 8, 2),
      col(52, "Кол-во|пролеч.|больных"_cp, 7, 0),
      col(53, "Кол-во|услуг|диал"_cp, 7, 0),
      widths(col(54, vt({{"", "Сумма,|предъяв.|к оплате"_cp}, {"2020", "Кол-во|исслед.|пар-ка"_cp}}), 7,
                 year < 2020 ? 2 : 0),
             {{"", 8}, {"2020", 7}}),
      widths(col(55,
                 vt({{"", "Снятие|по|Пр230|(МЭЭ,|ЭКМП)"_cp},
                     {"2020", "Кол-во|обращ.|стомат."_cp},
                     {"202404", "Кол-во|обращ.|стомат.,АПП"_cp}}),
                 7, year < 2020 ? 2 : 0),
             {{"", 8}, {"2020", 7}}),
      col(56, vt({{"", "Итого к|оплате"_cp}, {"2020", "Сумма,|предъяв.|к оплате"_cp}}), 8, 2),
      col(57,
          vt({{"", "*Справ.:|в т.ч.|сумма|доп.фин.|за счет МБТ|субъекта"_cp},
              {"2020", "*Справ.:|в т.ч.|сумма|на финанс.|обеспеч.|ФП/ФАП"_cp}}),
          10, 2),
      col(58, "*Справ.:|в т.ч.|сумма|за услуги|диализа|в ДС|(при опл.|по КСГ)"_cp, 9, 2),
      col(59, "Компл.|посещ."_cp, 6, 0),
      col(60, "Сумма,|предъяв.|к оплате"_cp, 8, 2),
      col(61, "Обращ."_cp, 6, 0),
      col(62, "Сумма,|предъяв.|к оплате"_cp, 8, 2),
      col(63, "Кол-во|пролеч.|больных"_cp, 7, 0),
      col(64, "Сумма,|предъяв.|к оплате"_cp, 8, 2),
      col(65, "*Справ.:|в т.ч.|сумма|на финанс.|обеспеч.|стимулир.|выплат|по резуль-|тативности|МО"_cp, 10, 2),
      col(66, "*Справ.:|в т.ч.|сумма|по доп.фин.|из средств|МБТ ФФОМС|(индикативы)"_cp, 10, 2),
      col(67, "Кол-во|пролеч.|больных"_cp, 7, 0),
      col(68, "Сумма,|предъяв.|к оплате"_cp, 8, 2),
      col(69, "Компл.|посещ."_cp, 6, 0),
      col(70, "Сумма,|предъяв.|к оплате"_cp, 8, 2),
      col(71, "Кол-во|обращ."_cp, 7, 0),
      col(72, "Сумма,|предъяв.|к оплате"_cp, 8, 2),
  };
  // Shared opening of the groups over 63 to 64 and 71 to 72. The oncology group over 67 to 68
  // spells out the same words in both of its variants, so a change of wording has to be made there
  // too.
  const std::string_view subject = "*Справочно|в т.ч.|из средств|МБТ|субъекта|сверх|БП ОМС|"_cp;
  // Group bounds are column numbers with both ends included, and the groups do not overlap.
  // Columns between them, such as 29, 30, 37 and 38 or the debts in 46 to 48, stand without a
  // heading above. A column inserted or moved calls for new bounds here.
  c.top = {
      group("Количество"_cp, 2, 10),
      group("Суммы по р/вед"_cp, 11, 28),
      group("Снятие"_cp, 31, 36),
      group("Кроме того суммы по одноканал.финанс."_cp, 39, 43),
      group("*Справочно по МП сверх БП ОМС"_cp, 52, 56),
      group("*Справочно|углубл.дисп.|в рамках БП ОМС"_cp, 59, 60),
      group("*Справочно|АПП обр. с МКБ-10: U07.1,U07.2, РП РФ №109-р"_cp, 61, 62),
      group(std::string(subject) + std::string("криоперенос в ДС"_cp), 63, 64),
      group(vt({{"", "*Справочно|в т.ч.|из средств|МБТ|субъекта|сверх|БП ОМС|онкология в ДС"_cp},
                {"2024",
                 "*Справочно|в т.ч.|из средств|МБТ|субъекта|сверх|БП ОМС|онкология|лек.тер.ЗНО|(кроме лимф.и|кров.тканей)|в ДС"_cp}}),
            67, 68),
      group("*Справочно|дисп. по оценке|репродуктивного|здоровья"_cp, 69, 70),
      group(std::string(subject) + std::string("криоперенос в АПП"_cp), 71, 72),
  };
  // Lies within the sums group 11 to 28. Its flag lets it appear from 2013, the year in which
  // columns 4 and 15 also change their captions.
  c.second = {group("по АПП"_cp, 11, 16, "Y>=2013")};
  return l;
}

// The polyclinic under the modernisation programme alone.
Form10Layout polyclinic_pm(const Form10Setup& s) {
  const int year = year_of(s.period);
  const int R = year >= 2012 ? 2 : 0;
  Form10Layout l;
  // A number of its own keeps this layout out of apply_header_changes, which alters 1201 and 1501
  // only.
  l.print_format = 1401;
  l.label = std::string("по пол-ке"_cp);
  l.head = std::string("Сводная справка об оплате мед.услуг по поликлинике"_cp);
  // Caption pieces shared by the count, sum and deduction columns. The fund is added as a separate
  // ending, so one piece serves both: doctors with ffoms makes column 7, with glav column 8.
  const std::string_view teen = "Диспан.|14-|летних|подрост."_cp;
  const std::string_view centre = "Центры|мед.-соц.|поддержки|берем."_cp;
  const std::string_view doctors = "Врачи-|специал."_cp;
  const std::string ffoms = std::string("|(ФФОМС)"_cp), glav = std::string("|(ГЛАВФОНД)"_cp);
  // Up to 2011 the fund has to stand in the captions of columns 13 and 15 themselves. From 2012
  // the second-level groups over 13 to 14 and 15 to 17 name it, so the ending is left off. This
  // test and the "Y>=2012" flags of those groups must therefore keep the same boundary.
  const std::string teen13 = std::string(teen) + (year < 2012 ? ffoms : std::string());
  // Common part of columns 21 to 23, which differ only in the ending: one fund, the other, or the
  // total.
  const std::string mek = std::string(
      "*Справочно:|сумма,|исключаемая|из оплаты по|результатам|проведения|МЭК(за объемы|сверх МЗ)"_cp);
  ColumnSet& c = l.columns;
  c.columns = {name_column("Наименование тер-рии,СМО"_cp),
               col(2, teen, 8, 0),
               col(3, centre, 9, 0),
               col(4, doctors, 8, 0)};
  // Writes the same four captions twice: k = 5 gives columns 5 to 8, the sums, and k = 9 gives 9
  // to 12, the first deductions. With the four columns already in the list this makes twelve, so
  // the next one pushed has to be 13.
  for (int k : {5, 9}) {
    c.columns.push_back(col(k, std::string(teen) + ffoms, 8, R));
    c.columns.push_back(col(k + 1, std::string(centre) + ffoms, 9, R));
    c.columns.push_back(col(k + 2, std::string(doctors) + ffoms, 8, R));
    c.columns.push_back(col(k + 3, std::string(doctors) + glav, 8, R));
  }
  c.columns.push_back(col(13, teen13, 8, R));
  c.columns.push_back(col(14, centre, 9, R));
  // The one column besides the name that this layout prints even when it is empty.
  c.columns.push_back(printed(col(15, teen13, 8, R)));
  c.columns.push_back(col(16, centre, 9, R));
  c.columns.push_back(col(17, "Всего|сумма|средств"_cp, 9, R));
  c.columns.push_back(col(18, std::string(doctors) + ffoms, 8, R));
  c.columns.push_back(col(19, std::string(doctors) + glav, 8, R));
  c.columns.push_back(col(20, "Всего по|врачам-|специал."_cp, 8, R));
  // Columns 21 to 23 keep two decimals before 2012 as well, whereas 5 to 20 follow R.
  c.columns.push_back(col(21, mek + ffoms, 13, 2));
  c.columns.push_back(col(22, mek + glav, 13, 2));
  c.columns.push_back(col(23, mek + std::string("|Всего"_cp), 13, 2));
  c.top = {group("Кол-во посещений"_cp, 2, 4), group("Суммы по р/вед"_cp, 5, 8), group("Снятие"_cp, 9, 14),
           group("ИТОГО к оплате"_cp, 15, 20)};
  // The part over 9 to 12 has no flag and so does not depend on the year; the other two need
  // "Y>=2012". Columns 18 to 20 have no second level under the heading of the amount to pay.
  c.second = {group("Нецелевое использование"_cp, 9, 12), group("ВККМП (ФФОМС)"_cp, 13, 14, "Y>=2012"),
              group("Диспан.14-лет.подрост.(ФФОМС)"_cp, 15, 17, "Y>=2012")};
  return l;
}

// Hospital group A under the territorial programme.
Form10Layout hospital_tp(const Form10Setup& s) {
  const int year = year_of(s.period);
  const int R = year >= 2012 ? 2 : 0;
  Form10Layout l;
  l.print_format = 1202;
  l.label = std::string("по стац."_cp);
  l.head = std::string("Сводная справка об оплате мед.услуг по стационару"_cp);
  // The hospital's tail takes no note about the surcharge for the unidentified, so doplnoiden has
  // no effect on this layout.
  if (year >= 2020 && s.paraclinic) l.tail += kParaclinicIncluded;
  // Two slots from 2015 and none before; code that fills the rows has to use the same year
  // boundary.
  l.hidden_slots = year >= 2015 ? 2 : 0;
  const std::string q = "\"";
  // Opening of the reference captions for care in "КС". Columns 42 to 44 use it with a profile in
  // quotes; the variants of column 42 from 2023 speak of "ДС" and spell out their own opening.
  const std::string ref = std::string("*Справ.:|в т.ч. сумма|за МП в КС,|оказанную|по профилю|"_cp);
  ColumnSet& c = l.columns;
  // In 2018 several sums move to other numbers: "по реан." goes from column 12 to 13, "по ДС" from
  // 13 to 14, "Итого по р/в" from 14 to 17 and dialysis from 18 to 15. A column number therefore
  // says what it holds only together with the period, and the values placed in the rows must move
  // at the same boundary as the captions.
  c.columns = {
      name_column("Наименование тер-рии,СМО"_cp),
      col(2, "кол-во|больных|(б/нов,|берем.|рожен.,|онкол.)"_cp, 7, 0),
      col(3, "кол-|во|новор|берем|и рож"_cp, 5, 0),
      col(4, "кол-|во|онкол"_cp, 5, 0),
      col(5, vt({{"", "итого"_cp}, {"2012", "про-|леч.|в КС"_cp}, {"2014", "случ.|леч.|в КС"_cp}}), 6, 0),
      col(6, "к/дни|по|уходу"_cp, 5, 0),
      col(7, vt({{"", "к/дни|по|реан."_cp}, {"2012", "про-|леч.|в|реан."_cp}}), 5, 0),
      col(8, vt({{"", "к/дни|по ДС"_cp}, {"2019", "случ.|диал.|в ДС"_cp}}), 5, 0),
      col(9, vt({{"", "про-|леч.|в ДС"_cp}, {"2014", "случ.|леч.|в ДС"_cp}}), 5, 0),
      widths(col(10, vt({{"", "по|пролеч|больн.|(с/нов,|берем.|рожен.,|онкол.)"_cp}, {"2014", "по КС"_cp}}), 7, R),
             {{"", 7}}),
      widths(col(11,
                 vt({{"", "по|уходу"_cp},
                     {"2015", "по|доп.фин.|обеспеч.|ТП ОМС|(лек.ср-ва|и ИМН)"_cp},
                     {"2016", "по доп.|фин. КС|из средств|МБТ|субъекта"_cp},
                     {"2017", "по доп.|фин. КС|из средств|МБТ|субъекта|(мед.реаб.)"_cp},
                     {"2018", "по доп.фин.|КС|из средств|МБТ субъекта|(тромбо-|экстракция)"_cp}}),
                 12, year < 2015 ? R : 2),
             {{"", 5}, {"2015", 10}, {"2018", 12}}),
      widths(col(12,
                 vt({{"", "по|реан."_cp},
                     {"2018", std::string("по доп.фин.|КС|из средств|МБТ субъекта|на профиле|"_cp) + q +
                                  std::string("мед.реаб."_cp) + q},
                     {"2024", "по доп.фин.|КС|из средств|МБТ ФФОМС|на индикат."_cp}}),
                 12, 2),
             {{"", 12}}),
      col(13, vt({{"", "по ДС"_cp}, {"2018", "по|реан."_cp}}), 5, R),
      col(14, vt({{"", "Итого|по р/в"_cp}, {"2018", "по ДС"_cp}}), 5, R),
      col(15, vt({{"", "по|КТ,|МРТ"_cp}, {"2018", "по|диализу|в ДС"_cp}}), 6, 2),
      col(16, vt({{"", "по|R-хир.|методы|диагн."_cp}, {"2018", "В т.ч.|по диализу|в ДС по|МП сверх|БП ОМС"_cp}}), 8,
          2),
      col(17, vt({{"", "по|прена-|тальн.|диагн."_cp}, {"2018", "Итого|по р/в"_cp}}), 6, R),
      col(18,
          vt({{"", "по|диализу"_cp},
              {"2018",
               "Параклин.|услуги по|гистологии|для исслед.|последов|в род.отд.|из средств|МБТ субъекта|сверх БП ОМС|(КС)"_cp}}),
          12, R),
      col(19, vt({{"", "по|радио-|нуклид|диагн."_cp}, {"2018", "Гр.19"_cp}}), 6, R),
      col(20, "Итого|по р/в с|параклин"_cp, 8, R),
      col(21, "по|муниц.|заказу"_cp, 6, 0),
      col(22, "нецел|испол|ср-в"_cp, 5, R),
      col(23, "ФСС"_cp, 5, R),
      col(24, vt({{"", "ВККМП"_cp}, {"2014", "по|Пр230|(МЭЭ,|ЭКМП)"_cp}}), 5, R),
      col(25, "Возме-|щено|застра|хован-|ным"_cp, 6, R),
      col(26, "Итого"_cp, 5, R),
      col(27, "Доп.|финан|сиро-|вание"_cp, 5, 0),
      col(28, "Итого"_cp, 5, R),
      col(29, "КС"_cp, 6, R),
      col(30, "ДС при|КС"_cp, 6, R),
      col(31, "Итого по|однокан.|финанс."_cp, 8, R),
      kept(col(32, "Аванс"_cp, 5, R), "Y=2012"),
      kept(col(33, "Итого к|оплате"_cp, 5, R), "Y=2012"),
      col(34, "Кол-во|пролеч.|больных"_cp, 7, 0),
      col(35, "Кол-во|услуг|диал"_cp, 7, 0),
      widths(col(36, vt({{"", "Сумма,|предъяв.|к оплате"_cp}, {"2020", "Кол-во|паракл.|исслед."_cp}}), 7,
                 year < 2020 ? 2 : 0),
             {{"", 8}, {"2020", 7}}),
      widths(col(37, vt({{"", "Снятие|по|Пр230|(МЭЭ,|ЭКМП)"_cp}, {"2020", "Гр.37"_cp}}), 7, year < 2020 ? 2 : R),
             {{"", 8}, {"2020", 7}}),
      col(38, vt({{"", "Итого к|оплате"_cp}, {"2020", "Сумма,|предъяв.|к оплате"_cp}}), 8, 2),
      col(39, "*Справ.:|сумма,|исключаемая|из оплаты по|результатам|проведения|МЭК(за объемы|сверх МЗ)"_cp, 13, 2),
      col(40, "*Справ.:|в т.ч.|сумма|доп.фин.|за счет МБТ|субъекта"_cp, 10, 2),
      col(41,
          vt({{"", "*Справ.:|в т.ч.|сумма|за услуги|диализа|в ДС,КС|(при опл.|по КСГ)"_cp},
              {"2021", "*Справ.:|в т.ч.|сумма|за услуги|диализа|в ДС,КС|(при опл.|по КСГ,|ВМП)"_cp}}),
          9, 2),
      col(42,
          vt({{"", ref + q + std::string("мед.реаб."_cp) + q + std::string("|сверх БП ОМС"_cp)},
              {"2023", std::string("*Справ.:|в т.ч. сумма|за МП в ДС,|оказанную|по профилю|"_cp) + q +
                           std::string("онкологич."_cp) + q + std::string("|сверх БП ОМС"_cp)},
              {"2024", std::string("*Справ.:|в т.ч. сумма|за МП в ДС,|оказанную|по профилю|"_cp) + q +
                           std::string("онкологич."_cp) + q +
                           std::string("|лек.тер.ЗНО|(кроме лимф.и|кров.тканей)|сверх БП ОМС"_cp)}}),
          12, 2),
      col(43,
          vt({{"", ref + q + std::string("кардиолог."_cp) + q + std::string("|сверх БП ОМС"_cp)},
              {"2020",
               "*Справ.:|в т.ч. сумма|за МП в КС,|оказанную|по профилям|ССХ,кардиол.|(планов.|коронаро-|графия)|сверх БП ОМС"_cp},
              {"202106",
               "*Справ.:|в т.ч. сумма|за МП в КС,|оказанную|по профилям|ССХ,кардиол.|(коронаро-|графия)|сверх БП ОМС"_cp}}),
          12, 2),
      col(44,
          vt({{"", ref + q + std::string("кардиохир."_cp) + q + std::string("|сверх БП ОМС"_cp)},
              {"2019", ref + q + std::string("онкологич."_cp) + q + std::string("|сверх БП ОМС"_cp)}}),
          12, 2),
      col(45, "*Справ.:|в т.ч.|сумма|по ВМП в КС|из средств|МБТ субъекта|сверх БП ОМС"_cp, 12, 2),
      col(46, "*Справ.:|в т.ч.|сумма|по ВМП в ДС|из средств|МБТ субъекта|сверх БП ОМС"_cp, 12, 2),
  };
  // There is no second level here. Columns 27, 28, 32, 33 and 39 to 46 lie outside the groups and
  // rely on their own captions.
  c.top = {group("Объемы по р/вед"_cp, 2, 9), group("Суммы по р/вед"_cp, 10, 20), group("Снятие"_cp, 21, 26),
           group("Кроме того суммы по одноканал.финанс."_cp, 29, 31), group("В т.ч. по МП сверх БП ОМС"_cp, 34, 38)};
  return l;
}

// Hospital under the modernisation programme alone.
Form10Layout hospital_pm(const Form10Setup& s) {
  const int year = year_of(s.period);
  const int R = year >= 2012 ? 2 : 0;
  Form10Layout l;
  // Label and head are the same text as in the territorial hospital layout, so the number and the
  // columns are what set the two apart.
  l.print_format = 1402;
  l.label = std::string("по стац."_cp);
  l.head = std::string("Сводная справка об оплате мед.услуг по стационару"_cp);
  ColumnSet& c = l.columns;
  c.columns = {name_column("Наименование тер-рии,СМО"_cp),
               col(2, "кол-во|больных|(б/нов,|берем.|рожен.,|онкол.)"_cp, 7, 0),
               col(3, "кол-|во|новор|берем|и рож"_cp, 5, 0),
               col(4, "кол-|во|онкол"_cp, 5, 0),
               col(5, vt({{"", "итого"_cp}, {"2012", "про-|леч.|в КС"_cp}}), 6, 0),
               col(6, vt({{"", "к/дни|по|реан."_cp}, {"2012", "про-|леч.|в|реан."_cp}}), 5, 0),
               col(7, "ФФОМС"_cp, 6, R),
               col(8, "ГЛАВФОНД"_cp, 6, R),
               col(9, "Итого|по р/в"_cp, 6, R)};
  // Six pairs, one column for each fund: k = 10 gives 10 and 11, and k = 20 gives 20 and 21. Five
  // pairs are deductions and the last is the amount to pay, which column 22 then totals.
  for (int k = 10; k <= 20; k += 2) {
    c.columns.push_back(col(k, "ФФОМС"_cp, 6, R));
    c.columns.push_back(col(k + 1, "ГЛАВФОНД"_cp, 6, R));
  }
  c.columns.push_back(col(22, "Всего"_cp, 6, R));
  // The caption marks this as a part of a sum shown elsewhere, not a further amount, and no group
  // covers it.
  c.columns.push_back(col(23, "в т.ч.|сумма|ГЛАВФОНД|по реанимации"_cp, 6, R));
  c.columns.push_back(col(24, "ФФОМС"_cp, 6, 2));
  c.columns.push_back(col(25, "ГЛАВФОНД"_cp, 6, 2));
  c.columns.push_back(col(26, "Всего"_cp, 6, 2));
  // The deductions heading ends at 19, one pair before the loop does, because 20 and 21 belong
  // with the total in 22.
  c.top = {group("Объемы по р/вед"_cp, 2, 6), group("Суммы по р/вед"_cp, 7, 9), group("Снятие"_cp, 10, 19),
           group("Итого к оплате"_cp, 20, 22),
           group("*Справочно: сумма,|исключаемая из оплаты по|результатам проведения|МЭК(за объемы сверх МЗ)"_cp, 24,
                 26)};
  // Splits the deductions 10 to 19 into the loop's pairs, each with its own reason; the last pair
  // is their total. If the loop's order changes, these bounds have to follow.
  c.second = {group("нецел.испол.|средств"_cp, 10, 11), group("ВККМП (МЭЭ,|ЭКМП,РЕЭ,МЭК)"_cp, 12, 13),
              group("Возмещено|застрахован-|ным"_cp, 14, 15), group("ФСС"_cp, 16, 17), group("Итого"_cp, 18, 19)};
  return l;
}

}  // namespace

// Only programme choice 2 leads to the modernisation layout; other values, 4 and 5 included, take
// the territorial one.
Form10Layout form10_polyclinic(const Form10Setup& s) { return s.vidtar == 2 ? polyclinic_pm(s) : polyclinic_tp(s); }

// Follows the same rule as the polyclinic. The hospital filter plays no part here, as
// form10_layout has already branched on it.
Form10Layout form10_hospital(const Form10Setup& s) { return s.vidtar == 2 ? hospital_pm(s) : hospital_tp(s); }

namespace {
// Appends to every caption variant of a column and prints it 13 wide.
void widen(Form10Layout& l, int column, std::string_view suffix) {
  // Column numbers start at 1 and list positions at 0. at() throws if the layout has fewer
  // columns, so a wrong number does not write outside the list.
  reports::ColumnDef& c = l.columns.columns.at(static_cast<std::size_t>(column - 1));
  // Each variant gets the suffix, so it shows whichever period applies. A second call on the same
  // layout would append it again.
  for (reports::PeriodText& v : c.caption) v.text += suffix;
  c.width = 13;
  // Period widths are removed so that 13 is the only width left for the column.
  c.widths.clear();
}
}  // namespace

// Changes a finished layout in place, recognised by its print format; other formats pass through
// untouched. Call it once per layout, since the suffixes add up.
void apply_header_changes(Form10Layout& l, const Form10ViewFlags& f) {
  // The outer test ensures that at least one flag is set, so the last arm means both. With
  // performance alone, "Всего|по|МО-ФД" becomes "Всего|по|МО-ФД|(вкл. рез-ть)" and its width goes
  // from 7 to 13.
  if (l.print_format == 1201 && (f.performance || f.indicators))
    widen(l, 13,
          !f.indicators    ? "|(вкл. рез-ть)"_cp
          : !f.performance ? "|(вкл.|МБТ ФФОМС|(индикативы))"_cp
                           : "|(вкл.|МБТ ФФОМС|(индикативы);|рез-ть)"_cp);
  if (l.print_format == 1501 && f.ambulance_indicators) widen(l, 3, "|(вкл.|МБТ ФФОМС|(индикативы))"_cp);
}

// Kinds 1, 4 and 10 ignore the hospital filter; kind 3 and the default pass it on to their
// builders.
Form10Layout form10_layout(int vid, int vidstac, const Form10Setup& s) {
  switch (vid) {
    case 1: return form10_polyclinic(s);
    case 2:
      // Filters 2, 7 and 8 share the high-tech layout. A filter not named in these tests, such as
      // 0, ends at the general hospital layout.
      if (vidstac == 2 || vidstac == 7 || vidstac == 8) return form10_high_tech(s);
      if (vidstac == 3) return form10_over_base(s);
      if (vidstac == 9) return form10_federal(s);
      return form10_hospital(s);
    case 3: return form10_paraclinic(s, vidstac);
    case 4: return form10_ambulance(s);
    case 10: return form10_combined10(s);
    // Takes kind 14 and also any number not listed above, so an unknown kind gives a combined
    // layout and not an error.
    default: return form10_combined14(s, vidstac);
  }
}

}  // namespace lorgis::certificates
