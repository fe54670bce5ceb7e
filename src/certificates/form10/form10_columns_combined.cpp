// The combined layouts of form 10: kind 10 (polyclinic, hospital, high-tech
// and ambulance) and kind 14 (all kinds of care, from 2015), where a row of
// every kind of care adds into one row per МО and contract.
#include "certificates/form10/form10_columns.h"
#include "certificates/form10/form10_columns_build.h"

namespace lorgis::certificates {

using namespace form10_build;

namespace {

// Same wording as the constant in form10_columns.cpp. Each file has its own in an unnamed
// namespace, so a change of text has to be made in both.
constexpr std::string_view kParaclinicIncluded = "|(включены данные по параклиническим услугам)"_cp;
// Name caption of the 2015 layout of kind 10 and of both layouts of kind 14. The early and
// modernisation layouts of kind 10 use the shorter caption of the single kinds of care.
constexpr std::string_view kCombinedName = "Наименование|МО (территории)/ СМО"_cp;

// The deductions column shared by the combined layouts; always printed.
ColumnDef deductions_column(int k) {
  // The width stays 7 while the wording changes in July 2019 and again in July 2021: a run ending
  // 202012 still names the order, one ending 202107 has the short caption. The column number is a
  // parameter because the layouts place it at 10, 25 and 13.
  return printed(colw(k,
                      {{"", str("Снятие|по|пр.№230|(МЭЭ,|ЭКМП)"_cp), 7},
                       {"201907", str("Сумма, не|подлежащая|оплате по|приказу ФФОМС|от 28.02.2019|№36(МЭЭ,ЭКМП)"_cp), 7},
                       {"202107", str("Снятия|(МЭЭ,|ЭКМП)"_cp), 7}},
                      2));
}

// The column of debts settled to the fund-holder's programme.
ColumnDef settled_debt_column(int k) {
  // Not marked as printed here, so the caller decides: the 2015 layout of kind 10 wraps it in
  // printed, while kind 14 lets it drop out when empty.
  return colw(k,
              {{"", str("Погашен|задолж|по ПФ"_cp), 7},
               {"201707", str("Сумма|погаш.|долга|по ПФ|(вкл.|погашен|задолж|по ПФ)"_cp), 7}},
              2);
}

// Before 2020 the caption names one profile in quotes; from 2020 it lists several, so those
// variants do not use the shared opening. From 202106 only the word "планов." goes. The hospital's
// column 43 has the same three texts at the same periods, and the two should change together.
ColumnDef cardiology_column(int k) {
  const std::string ks = str("*Справ.:|в т.ч. сумма|за МП в КС,|оказанную|по профилю|"_cp);
  return colw(
      k,
      {{"", ks + quoted("кардиолог."_cp) + str("|сверх БП ОМС"_cp), 12},
       {"2020",
        str("*Справ.:|в т.ч. сумма|за МП в КС,|оказанную|по профилям|ССХ,кардиол.|(планов.|коронаро-|графия)|сверх БП ОМС"_cp),
        12},
       {"202106",
        str("*Справ.:|в т.ч. сумма|за МП в КС,|оказанную|по профилям|ССХ,кардиол.|(коронаро-|графия)|сверх БП ОМС"_cp),
        12}},
      2);
}

// Up to 2018 this is the cardiac surgery profile and only from 2019 oncology, in spite of the
// function's name. The amounts put in the column have to switch at the same year.
ColumnDef oncology_column(int k) {
  const std::string ks = str("*Справ.:|в т.ч. сумма|за МП в КС,|оказанную|по профилю|"_cp);
  return colw(k,
              {{"", ks + quoted("кардиохир."_cp) + str("|сверх БП ОМС"_cp), 12},
               {"2019", ks + quoted("онкологич."_cp) + str("|сверх БП ОМС"_cp), 12}},
              2);
}

// The 2017 variant only adds "(АПП)" to the first caption, while the 2020 one replaces the purpose
// of the money. Layouts place it at column 23 and at column 33.
ColumnDef posts_column(int k) {
  return colw(k,
              {{"", str("*Справ.:|в т.ч.|сумма|доп.фин.|за счет МБТ|субъекта"_cp), 10},
               {"2017", str("*Справ.:|в т.ч.|сумма|доп.фин.|за счет МБТ|субъекта|(АПП)"_cp), 10},
               {"2020", str("*Справ.:|в т.ч.|сумма|на финанс.|обеспеч.|ФП/ФАП"_cp), 10}},
              2);
}

// From 2021 the last bracket also names "ВМП". The text equals that of the hospital's column 41,
// which changes in the same year.
ColumnDef dialysis_reference_column(int k) {
  return colw(k,
              {{"", str("*Справ.:|в т.ч.|сумма|за услуги|диализа|в ДС,КС|(при опл.|по КСГ)"_cp), 9},
               {"2021", str("*Справ.:|в т.ч.|сумма|за услуги|диализа|в ДС,КС|(при опл.|по КСГ,|ВМП)"_cp), 9}},
              2);
}

// a ends without a bar, so in 2023 "АПП" joins the last word and reads "обесп.АПП". The 2024 entry
// repeats the first caption on purpose: without it the 2023 wording would carry on into later
// years.
ColumnDef indicators_column(int k) {
  const std::string a = str("*Справ.:|в т.ч.|сумма|по доп.фин.|обесп."_cp);
  const std::string b = str("|из средств|МБТ ФФОМС|(индикативы)"_cp);
  return colw(k, {{"", a + b, 10}, {"2023", a + str("АПП"_cp) + b, 10}, {"2024", a + b, 10}}, 2);
}

// Has a single caption for all periods and is dropped when empty, so nothing ties it to a starting
// year.
ColumnDef incentives_column(int k) {
  return col(k, "*Справ.:|в т.ч.|сумма|на финанс.|обеспеч.|стимулир.|выплат|по резуль-|тативности|МО"_cp, 10, 2);
}

// Names the kinds of care that the heading covers, which grow by year: 2012 has polyclinic and
// hospital, 2013 adds the ambulance and 2014 "ВМП". The early layout keeps its columns for these
// by the same years, through "Y>=2013" and "Y>=2014".
std::string combined10_head(const Form10Setup& s) {
  const int year = year_of(s.period);
  return str("Сводная справка об оплате мед.услуг по "_cp) +
         str(year >= 2014   ? "поликлинике, стационару, ВМП и скорой мед.помощи"_cp
             : year == 2013 ? "поликлинике, стационару и скорой мед.помощи"_cp
                            : "поликлинике и стационару"_cp);
}

// Kind 10 from 2015.
Form10Layout combined10_2015(const Form10Setup& s) {
  const int year = year_of(s.period);
  // form10_combined10 calls this function for periods from 2015 only, so R comes out as 2 and
  // columns 15 to 17 match the rest.
  const int R = year >= 2012 ? 2 : 0;
  Form10Layout l;
  l.print_format = 1209;
  l.label = str("общ.(c 2015г.)"_cp);
  ColumnSet& c = l.columns;
  // Opening of most reference captions below. It ends with a bar, so the text added to it starts a
  // new part.
  const std::string over = str("*Справ.:|в т.ч.|сумма|"_cp);
  // Columns 9, 10, 11 and 13 are always printed, so the total, the deductions, the settled debt
  // and the amount to pay stay visible even when empty. In 2024 two captions change together:
  // column 3 starts to leave out "ВМП", and column 5 starts to name it for "ДС" as well as "КС"
  // and grows from 7 to 10. Changing one of them alone would leave that care in both captions or
  // in neither.
  c.columns = {
      name_column(kCombinedName),
      col(2, "АПП|(вкл.|стомат.)"_cp, 7, 2),
      colw(3,
           {{"", str("ДС всех|типов|(вкл.ЭКО,|диализ)"_cp), 9},
            {"2024", str("ДС всех|типов,за|искл.ВМП|(вкл.ЭКО,|диализ)"_cp), 9}},
           2),
      col(4, "КС,за|искл.ВМП"_cp, 8, 2),
      colw(5,
           {{"", str("ВМП|в КС"_cp), 7},
            {"201710", str("ВМП|в КС|(вкл.|сверх|БП ОМС)"_cp), 7},
            {"2024", str("ВМП|в КС и ДС|(вкл.сверх|БП ОМС)"_cp), 10}},
           2),
      col(6, "Скорая|помощь"_cp, 6, 2),
      col(7, "Диализ|в АПП"_cp, 6, 2),
      col(8, "Диализ|в ДС"_cp, 6, 2),
      printed(col(9, "Всего"_cp, 8, 2)),
      deductions_column(10),
      printed(settled_debt_column(11)),
      col(12, "Долг|пред.|пер."_cp, 5, 2),
      printed(col(13, "Итого|к оплате"_cp, 5, 2)),
      col(14, "Долг|переход"_cp, 7, 2),
      col(15, "Сумма|по|р/вед"_cp, 9, R),
      col(16, "Сумма|снятий"_cp, 9, R),
      col(17, "Итого|к оплате"_cp, 9, R),
      dialysis_reference_column(18),
      col(19, str("*Справ.:|в т.ч. сумма|за МП в КС,|оказанную|по профилю|"_cp) + quoted("мед.реаб."_cp) +
                  str("|сверх БП ОМС"_cp),
          12, 2),
      cardiology_column(20),
      oncology_column(21),
      col(22, over + str("по ВМП в КС|из средств|МБТ субъекта|сверх БП ОМС"_cp), 12, 2),
      posts_column(23),
      col(24, over + str("по стом.пом.|из средств|МБТ субъекта|сверх БП ОМС|(по решению|ВК)"_cp), 12, 2),
      col(25, over + str("по|углубл.дисп.|в рамках|БП ОМС"_cp), 12, 2),
      col(26, over + str("в|АПП по обр.|с МКБ-10:|U07.1,U07.2,|РП РФ №109-р"_cp), 12, 2),
      col(27, over + str("по|ЭКО|криоперенос|в ДС|из средств|МБТсубъекта|сверх БП ОМС"_cp), 12, 2),
      incentives_column(28),
      indicators_column(29),
      col(30, over + str("по ВМП в ДС|(в рамках|БП ОМС)"_cp), 10, 2),
      col(31, over + str("по ВМП в ДС|из средств|МБТ субъекта|сверх БП ОМС"_cp), 12, 2),
      colw(32,
           {{"", str("*Справ.:|в т.ч. сумма|за МП в ДС,|оказанную|по профилю|"_cp) + quoted("онкологич."_cp) +
                     str("|сверх БП ОМС"_cp),
             12},
            {"2024", str("*Справ.:|в т.ч. сумма|за МП в ДС,|оказанную|по профилю|"_cp) + quoted("онкологич."_cp) +
                         str("|лек.тер.ЗНО|(кроме лимф.и|кров.тканей)|сверх БП ОМС"_cp),
             12}},
           2),
      col(33, over + str("по|диспанс.|по оценке|репродукт.|здоровья"_cp), 12, 2),
      col(34, over + str("по|ЭКО|криоперенос|в АПП|из средств|МБТсубъекта|сверх БП ОМС"_cp), 12, 2),
  };
  // The second group covers 15 to 17, a breakdown of care over the base programme. The debts, the
  // deductions, the amount to pay and the reference columns from 18 on have no heading above.
  c.top = {group("Предъявлено к оплате"_cp, 2, 9), group("В т.ч. по МП сверх БП ОМС"_cp, 15, 17)};
  return l;
}

// Kind 10 before 2015.
Form10Layout combined10_early(const Form10Setup& s) {
  const int year = year_of(s.period);
  const int R = year >= 2012 ? 2 : 0;
  Form10Layout l;
  l.print_format = 1203;
  l.label = str("общ."_cp);
  ColumnSet& c = l.columns;
  // These captions recur in the blocks for each kind of care, and the group headings above tell
  // the blocks apart.
  const std::string_view sum = "Сумма|по|р/вед"_cp, deducted = "Сумма|снятий"_cp, to_pay = "Итого|к оплате"_cp;
  const std::string_view extra = "Доп.|финан|сиро-|вание"_cp;
  // Makes three neighbouring columns starting at k, once for the polyclinic at 9 and once for the
  // hospital at 17. It captures R by reference, which is fine as long as it is called only inside
  // this function.
  auto single_channel = [&](int k) {
    // In 2012 the advance and the amount to pay are kept even when empty, but the first column
    // only if the programme choice is also 4 or 5. In other years all three drop out when empty.
    return std::vector<ColumnDef>{kept(col(k, "Сумма по|однокан.|финансир."_cp, 9, R), "Y=2012&VIDTAR45"),
                                  kept(col(k + 1, "Аванс"_cp, 9, R), "Y=2012"),
                                  kept(col(k + 2, "Итого|к оплате"_cp, 9, R), "Y=2012")};
  };
  // Columns 2 to 8 open the polyclinic block. Column 3 is held when empty up to 2011, columns 4
  // and 6 up to 2008, while 2, 5 and 8 are always printed. Column 7 has no mark and shows only if
  // it has values.
  c.columns = {name_column("Наименование тер-рии,СМО"_cp),
               printed(col(2, sum, 9, R)),
               kept(col(3, "Допл.|за|проф-|осмот|ры"_cp, 5, 0), "Y<2012"),
               kept(col(4, "Част.|фондо|держа|ние"_cp, 5, 0), "Y<2009"),
               printed(col(5, deducted, 9, R)),
               kept(col(6, extra, 9, 0), "Y<2009"),
               col(7, "Долг|пред.|пер."_cp, 5, R),
               printed(col(8, to_pay, 9, R))};
  // Adds columns 9, 10 and 11. The returned vector lives until the loop ends, so its elements can
  // be moved out.
  for (ColumnDef& d : single_channel(9)) c.columns.push_back(std::move(d));
  c.columns.push_back(col(12, "Долг"_cp, 5, R));
  // The hospital block starts here and repeats the polyclinic's order of sum, deductions, extra
  // financing and total, without the surcharge, fund-holding and debt columns.
  c.columns.push_back(printed(col(13, sum, 9, R)));
  c.columns.push_back(printed(col(14, deducted, 9, R)));
  c.columns.push_back(kept(col(15, extra, 9, 0), "Y<2009"));
  c.columns.push_back(printed(col(16, "Итого"_cp, 9, R)));
  for (ColumnDef& d : single_channel(17)) c.columns.push_back(std::move(d));
  // Adds two blocks of three, 20 to 22 for "ВМП" and 23 to 25 for the ambulance, each under its
  // own flag. In a 2013 run the ambulance block is kept when empty and the "ВМП" block is not;
  // from 2014 both are kept. Both pairs must have the same type for the list to compile, so the
  // flags stay plain literals.
  for (auto [k, flag] : {std::pair{20, "Y>=2014"}, std::pair{23, "Y>=2013"}}) {
    c.columns.push_back(kept(col(k, sum, 9, R), flag));
    c.columns.push_back(kept(col(k + 1, deducted, 9, R), flag));
    c.columns.push_back(kept(col(k + 2, to_pay, 9, R), flag));
  }
  // The total over the kinds of care; it is always printed and belongs to no group.
  c.columns.push_back(printed(col(26, "Всего|к оплате"_cp, 9, R)));
  // The last three columns restate a part of the amounts, as their group heading says. They have
  // no flag and vanish when that part is empty.
  c.columns.push_back(col(27, sum, 9, R));
  c.columns.push_back(col(28, deducted, 9, R));
  c.columns.push_back(col(29, to_pay, 9, R));
  c.top = {group("Поликлиника"_cp, 2, 12), group("Стационар"_cp, 13, 19), group("ВМП"_cp, 20, 22),
           group("Скор.мед.помощь"_cp, 23, 25), group("В т.ч. по МП сверх БП ОМС"_cp, 27, 29)};
  return l;
}

// Kind 10 under the modernisation programme alone.
Form10Layout combined10_pm(const Form10Setup& s) {
  const int year = year_of(s.period);
  const int R = year >= 2012 ? 2 : 0;
  Form10Layout l;
  l.print_format = 1403;
  l.label = str("общ."_cp);
  ColumnSet& c = l.columns;
  c.columns = {name_column("Наименование тер-рии,СМО"_cp)};
  // k counts the columns as they are pushed, so the pushes must stay in the order in which the
  // groups below count them.
  int k = 2;
  // Three rounds of four columns: 2 to 5 are sums, 6 to 9 deductions and 10 to 13 the amount to
  // pay. The captions repeat, and only the second-level groups tell the rounds apart.
  for (int i = 0; i < 3; ++i) {
    c.columns.push_back(printed(col(k++, "Диспан.|14-|летних|подрост.|(ФФОМС)"_cp, 8, R)));
    // The second and fourth columns of a round have opposite flags. A 2011 run keeps 5, 9 and 13
    // when empty but not 3, 7 and 11; a 2012 run does the reverse.
    c.columns.push_back(kept(col(k++, "Центры|мед.-соц.|поддержки|берем.|(ФФОМС)"_cp, 8, R), "Y>=2012"));
    c.columns.push_back(printed(col(k++, "Врачи-|специал.|(ФФОМС)"_cp, 8, R)));
    c.columns.push_back(kept(col(k++, "Врачи-|специал.|(ГЛАВФОНД)"_cp, 8, R), "Y<2012"));
  }
  // Totals the two doctors' columns 12 and 13, so it is kept when empty for the same years as the
  // "ГЛАВФОНД" column.
  c.columns.push_back(kept(col(14, "Всего по|врачам-|специал."_cp, 8, R), "Y<2012"));
  c.columns.push_back(printed(col(15, "Всего"_cp, 8, R)));
  // The loop above left k at 14, and columns 14 and 15 were written by hand, so the count is set
  // on to 16.
  k = 16;
  // Again three rounds, now of three columns: 16 to 18, 19 to 21 and 22 to 24. All are always
  // printed, without regard to the year.
  for (int i = 0; i < 3; ++i) {
    c.columns.push_back(printed(col(k++, "ФФОМС"_cp, 6, R)));
    c.columns.push_back(printed(col(k++, "ГЛАВФОНД"_cp, 6, R)));
    c.columns.push_back(printed(col(k++, "Всего"_cp, 6, R)));
  }
  c.columns.push_back(printed(col(25, "Итого"_cp, 5, R)));
  c.top = {group("Поликлиника"_cp, 2, 15), group("Стационар"_cp, 16, 24)};
  // The third polyclinic part is wider than the first two, 10 to 15, as it also takes the totals
  // 14 and 15. Column 25, the sum of both kinds of care, lies outside both levels.
  c.second = {group("Суммы по р/вед"_cp, 2, 5),  group("Снятие"_cp, 6, 9),   group("Итого к оплате"_cp, 10, 15),
              group("Суммы по р/вед"_cp, 16, 18), group("Снятие"_cp, 19, 21), group("Итого к оплате"_cp, 22, 24)};
  return l;
}

// Kind 14, all kinds of care under the base programme and over it.
Form10Layout combined14_all(const Form10Setup& s) {
  const int year = year_of(s.period);
  Form10Layout l;
  l.print_format = 1205;
  l.label = str("вся МП (c 2015г)"_cp);
  l.head = str("Сводная справка об оплате мед.услуг по всем видам МП "_cp);
  // From 2020 the note covers paraclinic care as a whole. Before that only fund-holder runs get a
  // note, and it names only CT and MRI: a 2019 run for executors has no tail even with paraclinic
  // care included.
  if (s.paraclinic && year >= 2020) l.tail = str(kParaclinicIncluded);
  else if (s.paraclinic && s.vidatt == 2) l.tail = str("|(включены данные по КТ, МРТ)"_cp);
  // Three slots from 2015 and none before; the rows have to be filled by the same rule.
  l.hidden_slots = year >= 2015 ? 3 : 0;
  // Pieces for captions that come back in several periods. Most keep their exclusions in step with
  // other columns, so editing one changes the caption in each period that uses it.
  const std::string ks_excl = str("КС|за искл.:|ВМП;|МП сверх|БП ОМС"_cp);
  // The longer list of exclusions for "КС", used in column 4 from 201704 to the end of 2017 and
  // again from 201806.
  const std::string ks_excl_new = str("КС|за искл.:|ВМП;|МП сверх|БП ОМС;|МП из|МБТ субъекта"_cp);
  const std::string vmp_new = str("ВМП|в КС|за искл.|МП из|МБТ субъекта|сверх БП ОМС"_cp);
  const std::string ds_base = str("ДС|всех типов|за искл.|МП сверх|БП ОМС"_cp);
  const std::string app_excl = str("АПП|за искл.|углубл.|дисп."_cp);
  const std::string fgu = str("КС|ФГУ из|"_cp);
  const std::string over = str("КС|МП сверх|БП ОМС|по профилю|"_cp);
  // The last letter is added as a plain ASCII literal. It looks like the Cyrillic one but has
  // another code, so a search for the usual spelling does not find these captions of column 19.
  const std::string om_latin = str("|БП ОМ"_cp) + "C";  // written with a Latin C
  // Several columns are reused for other care. Column 7 goes from "ФГУ" sums to a "ССХ" profile in
  // 2018, to "АПП" for U07.1 and U07.2 in 202202, and to the reproductive health check in 2024. A
  // value is right only if it is placed by the same periods as the caption.
  ColumnSet& c = l.columns;
  // Variants are listed by rising period, and a caption that returns needs an entry of its own.
  // Column 5 shows it: the short text, 6 wide, holds from 2018, the long one, 12 wide, from
  // 201806, the short one again from 2019 and the long one from 201906. From 2021 the long one
  // stays. Leaving out a January entry would carry the previous year's exclusions on.
  c.columns = {
      name_column(kCombinedName),
      colw(2,
           {{"", str("АПП"_cp), 6},
            {"202107", app_excl, 7},
            {"202202", str("АПП|за искл.|углубл.|дисп.,|обр. с|МКБ-10:|U07.1,|U07.2,|РП РФ|№109-р"_cp), 7},
            {"202301", app_excl, 7},
            {"202403", str("АПП|за искл.|углубл.|дисп.,|дисп.по|оценке|репрод.|здоров.,|МП сверх|БП ОМС"_cp), 7}},
           2),
      colw(3,
           {{"", str("Стомат.|помощь"_cp), 7},
            {"202011", str("Стомат.|помощь|за искл.|МП из|МБТ субъекта|сверх БП ОМС"_cp), 12}},
           2),
      // The caption follows the months in which the kinds of care it leaves
      // out were paid, so it goes back and forth within the years.
      colw(4,
           {{"", ks_excl, 10},
            {"201507", ks_excl + str(";|МП ФГУ из|НСЗ ФФОМС"_cp), 10},
            {"201511", ks_excl + str(";|МП ФГУ из|НСЗ ФФОМС;|доп.фин.|обеспеч.|ТП ОМС|(лек.ср-ва|и ИМН)"_cp), 10},
            {"2016", ks_excl, 10},
            {"201609", ks_excl + str(";|МП ФГУ из|МБТ ФФОМС"_cp), 10},
            {"201610", ks_excl + str(";|МП ФГУ из|МБТ ФФОМС;|МП из |МБТ субъекта"_cp), 10},
            {"2017", ks_excl, 10},
            {"201704", ks_excl_new, 12},
            {"2018", ks_excl, 10},
            {"201806", ks_excl_new, 12}},
           2),
      colw(5,
           {{"", str("ВМП|в КС"_cp), 6},
            {"201609", str("ВМП|в КС|за искл.:|МП ФГУ из|МБТ ФФОМС"_cp), 10},
            {"201611", str("ВМП|в КС|за искл.:|МП ФГУ из|МБТ ФФОМС;|МП из|МБТ субъекта|сверх БП ОМС"_cp), 10},
            {"2017", str("ВМП|в КС"_cp), 6},
            {"201710", vmp_new, 12},
            {"2018", str("ВМП|в КС"_cp), 6},
            {"201806", vmp_new, 12},
            {"2019", str("ВМП|в КС"_cp), 6},
            {"201906", vmp_new, 12},
            {"2020", str("ВМП|в КС"_cp), 6},
            {"202008", vmp_new, 12},
            {"2021", vmp_new, 12}},
           2),
      colw(6,
           {{"", str("КС|МП сверх|БП ОМС|(за ВИЧ-|инфиц.)"_cp), 8},
            {"2024", str("ВМП|в ДС|за искл.|МП из|МБТ субъекта|сверх БП ОМС"_cp), 12}},
           2),
      colw(7,
           {{"", fgu + str("МБТ ФФОМС"_cp), 10},
            {"2015", fgu + str("НСЗ ФФОМС"_cp), 10},
            {"2016", fgu + str("МБТ ФФОМС"_cp), 10},
            {"2018", str("КС|доп.фин. из|МБТ субъекта|на профиле|"_cp) + quoted("ССХ"_cp) +
                         str("|(тромбоэк-|стракция)"_cp),
             12},
            {"202202", str("АПП|обр. с|МКБ-10:|U07.1,|U07.2,|РП РФ|№109-р"_cp), 6},
            {"2024", str("АПП|дисп.по|оценке|репрод.|здоров."_cp), 7}},
           2),
      colw(8, {{"", str("ВМП|в КС|ФГУ из|МБТ ФФОМС"_cp), 10}, {"2021", str("АПП|углубл.|дисп."_cp), 7}}, 2),
      colw(9,
           {{"", str("Доп.фин.|обеспеч.|ТП ОМС|(лек.ср-ва|и ИМН)"_cp), 10},
            {"2016", str("КС|доп.фин. из|МБТ субъекта"_cp), 8},
            {"2017", str("КС|доп.фин. из|МБТ субъекта|на профиле|"_cp) + quoted("мед.реаб."_cp), 12},
            {"2023", str("ДС|МП сверх|БП ОМС|на профиле|"_cp) + quoted("онкология"_cp), 12},
            {"2024", str("ДС|МП сверх|БП ОМС|на профиле|"_cp) + quoted("онкология"_cp) +
                         str("|лек.тер.ЗНО|(кроме лимф.и|кров.тканей)"_cp),
             12}},
           2),
      colw(10,
           {{"", over + quoted("мед.реаб."_cp), 12},
            {"2022", str("ДС|ЭКО|криоперенос|из средств|МБТсубъекта|сверх БП ОМС"_cp), 12}},
           2),
      colw(11,
           {{"", over + quoted("кардиолог."_cp), 12},
            {"2020", str("КС|МП сверх|БП ОМС|по профилям|ССХ,кардиол.|(планов.|коронаро-|графия)"_cp), 12},
            {"202106", str("КС|МП сверх|БП ОМС|по профилям|ССХ,кардиол.|(коронаро-|графия)"_cp), 12}},
           2),
      colw(12, {{"", over + quoted("кардиохир."_cp), 12}, {"2019", over + quoted("онкологич."_cp), 12}}, 2),
      col(13, "ВМП|в КС из|МБТ субъекта|сверх БП ОМС"_cp, 12, 2),
      colw(14,
           {{"", ds_base, 10},
            {"201507", str("ДС|всех типов|за искл.:|МП сверх|БП ОМС;|МП ФГУ из|НСЗ ФФОМС"_cp), 10},
            {"2016", ds_base, 10},
            {"201609", str("ДС|всех типов|за искл.:|МП сверх|БП ОМС;|МП ФГУ из|МБТ ФФОМС"_cp), 10},
            {"2017", ds_base, 10},
            {"2024", str("ДС|всех типов|за искл.|ВМП;|МП сверх|БП ОМС"_cp), 10}},
           2),
      colw(15,
           {{"", str("ДС|всех типов|по МП сверх|БП ОМС|(достав.|диализн.|пациент.)"_cp), 11},
            {"2024", str("АПП|ЭКО|криоперенос|из средств|МБТсубъекта|сверх БП ОМС"_cp), 12}},
           2),
      colw(16,
           {{"", str("ДС при КС|ФГУ из|МБТ ФФОМС"_cp), 10},
            {"2015", str("ДС при КС|ФГУ из|НСЗ ФФОМС"_cp), 10},
            {"2016", str("ДС при КС|ФГУ из|МБТ ФФОМС"_cp), 10},
            {"2020", str("Стомат.|помощь|из|МБТ субъекта|сверх БП ОМС|(по решению|ВК)"_cp), 12}},
           2),
      col(17, "Скорая|помощь"_cp, 6, 2),
      colw(18,
           {{"", str("КТ,|МРТ"_cp), 5},
            {"2020", str("Диагн.|(лабор.)|исслед.,|в т.ч.|иные|паракл.|услуги|за искл.|МП сверх|БП ОМС"_cp), 8}},
           2),
      colw(19,
           {{"", str("Гистология,|вкл.ИГХ,|в АПП и КС|из средств|МБТ субъекта|по МП сверх"_cp) + om_latin, 12},
            {"202006", str("Диагн.|(лабор.)|исслед.|в АПП и КС|из средств|МБТ субъекта|по МП сверх"_cp) + om_latin,
             12}},
           2),
      col(20, "Диализ|в АПП|за искл.|МП сверх|БП ОМС"_cp, 8, 2),
      col(21, "Диализ|в АПП|по МП сверх|БП ОМС|(достав.|диализн.|пациент.)"_cp, 11, 2),
      col(22, "Диализ|в ДС|за искл.|МП сверх|БП ОМС"_cp, 8, 2),
      col(23, "Диализ|в ДС|по МП сверх|БП ОМС|(достав.|диализн.|пациент.)"_cp, 11, 2),
      printed(col(24, "Всего"_cp, 8, 2)),
      deductions_column(25),
      settled_debt_column(26),
      col(27, "Погашен|задолж|МО-Зак."_cp, 7, 2),
      col(28, "Долг|пред.|пер.|МО-ФД"_cp, 5, 2),
      col(29, "Долг|пред.|пер.|МО-Зак."_cp, 5, 2),
      printed(col(30, "Итого|к оплате"_cp, 5, 2)),
      col(31, "Долг|переход|МО-ФД"_cp, 7, 2),
      col(32, "Долг|переход|МО-Зак"_cp, 7, 2),
      posts_column(33),
      dialysis_reference_column(34),
      incentives_column(35),
      indicators_column(36),
  };
  // Ends at 23, just before the total in 24. Deductions, debts and reference columns after it have
  // no group.
  c.top = {group("Предъявлено к оплате"_cp, 2, 23)};
  return l;
}

// Kind 14 over the base programme.
Form10Layout combined14_over(const Form10Setup& s) {
  const int year = year_of(s.period);
  Form10Layout l;
  l.print_format = 1207;
  l.label = str("МП сверх БП ОМС (c 2015г)"_cp);
  l.head = str("Сводная справка об оплате мед.услуг сверх БП ОМС по всем видам МП "_cp);
  // Unlike the layout of all care, this one has no note for periods before 2020.
  if (s.paraclinic && year >= 2020) l.tail = str(kParaclinicIncluded);
  // The captions are put together from these pieces. p and ks end with a bar and subject begins
  // with one, so p + ks + a quoted profile + subject needs nothing in between.
  const std::string p = str("Предъявлено к|оплате сверх|БП ОМС|"_cp);
  const std::string subject = str("|из средств|МБТ субъекта"_cp);
  const std::string ks = str("за МП в КС,|оказанную|по профилю|"_cp);
  ColumnSet& c = l.columns;
  // Columns 2 to 12 hold one kind of care each and drop out when empty, while the deductions and
  // the amount to pay stay. Column 2 turns from "КС" care to "ВМП в ДС" in 2024, and column 3 from
  // rehabilitation to oncology in 2023, with new widths: 18 to 15 and 15 to 13.
  c.columns = {
      name_column(kCombinedName),
      colw(2,
           {{"", p + str("за МП в КС,|оказанную|ВИЧ-инфицированным"_cp), 18},
            {"2024", p + str("ВМП в ДС|из средств|МБТ субъекта"_cp), 15}},
           2),
      colw(3,
           {{"", p + ks + quoted("мед.реабил."_cp) + subject, 15},
            {"2023", p + str("за МП в ДС,|оказанную|по профилю|"_cp) + quoted("онкология"_cp) + subject, 13},
            {"2024", p + str("за МП в ДС,|оказанную|по профилю|"_cp) + quoted("онкология"_cp) +
                         str("|лек.тер.ЗНО|(кроме лимф.и|кров.тканей)"_cp) + subject,
             13}},
           2),
      colw(4,
           {{"", p + ks + quoted("кардиолог."_cp) + subject, 15},
            {"2020", p + str("за МП в КС,|оказанную|по профилям|ССХ,кардиол.|(планов.|коронаро-|графия)"_cp), 15},
            {"202106", p + str("за МП в КС,|оказанную|по профилям|ССХ,кардиол.|(коронаро-|графия)"_cp), 15}},
           2),
      colw(5,
           {{"", p + str("за МП,|оказанную|по профилю|"_cp) + quoted("кардиохир."_cp) + subject, 13},
            {"2019", p + ks + quoted("онкология"_cp) + subject, 13}},
           2),
      col(6, p + str("ВМП в КС|из средств|МБТ субъекта"_cp), 15, 2),
      col(7, p + str("по обесп.проезда|диализных|пациентов в АПП"_cp), 16, 2),
      col(8, p + str("по обесп.проезда|диализных|пациентов в ДС"_cp), 16, 2),
      colw(9,
           {{"", p + str("гистология|вкл.ИГХ|из средств|МБТ субъекта"_cp), 14},
            {"202006", p + str("исследов.|из средств|МБТ|субъекта"_cp), 14}},
           2),
      col(10, p + str("по стоматол.|из средств|МБТ субъекта|(по решению|ВК)"_cp), 15, 2),
      col(11, p + str("ДС ЭКО|криоперенос|из средств|МБТсубъекта"_cp), 13, 2),
      col(12, p + str("АПП ЭКО|криоперенос|из средств|МБТсубъекта"_cp), 13, 2),
      deductions_column(13),
      printed(col(14, "Итого|к оплате"_cp, 5, 2)),
  };
  // No groups are set, because columns 2 to 12 carry the words of the heading in their own
  // captions through p.
  return l;
}

}  // namespace

// The programme choice is tested before the year, so choice 2 gives format 1403 even from 2015.
// The three builders leave the heading empty, and it is set here for whichever was chosen.
Form10Layout form10_combined10(const Form10Setup& s) {
  Form10Layout l = s.vidtar == 2                     ? combined10_pm(s)
                   : year_of(s.period) >= 2015 ? combined10_2015(s)
                                                     : combined10_early(s);
  l.head = combined10_head(s);
  // A plain assignment is enough, since none of the three builders sets a tail that could be lost.
  if (!s.doplnoiden) l.tail = str("|(не включена доплата за п/о по неидентифицированным)"_cp);
  return l;
}

// Filter 3 alone selects the layout over the base programme; any other value gives the one for all
// care.
Form10Layout form10_combined14(const Form10Setup& s, int vidstac) {
  return vidstac == 3 ? combined14_over(s) : combined14_all(s);
}

}  // namespace lorgis::certificates
