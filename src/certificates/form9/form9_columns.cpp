// The column sets of form 9's polyclinic and hospital certificates.
#include "certificates/form9/form9_columns.h"

#include <cstdlib>

#include "text/cp866.h"

namespace lorgis::certificates {

namespace {

using reports::ColumnDef;
using reports::ColumnSet;
using reports::GroupDef;

// A printed money or count column: 0 decimals, zeros shown, totalled;
// `dropped` names the flag under which an empty column is left out ("":
// always printed).
ColumnDef col(int k, std::string_view caption, int width, std::string dropped = {}, int decimals = 0) {
  ColumnDef c;
  // The id follows k and not the place in the list, so the calls in the tables below have to
  // number the columns without gaps: code that reaches a column by index relies on c22 being
  // columns[21].
  c.id = "c" + std::to_string(k);
  c.caption = reports::always(std::string(caption));
  c.width = width;
  c.decimals = decimals;
  c.fixed = dropped.empty();
  c.droppable_when = dropped;
  return c;
}

// `first` and `last` are column numbers counted from 1, both included: the hospital's groups 2 to
// 9 and 10 to 21 meet without overlapping.
GroupDef group(std::string_view caption, int first, int last) {
  return GroupDef{reports::always(std::string(caption)), first, last, {}};
}

}  // namespace

// The period is text that starts with the four-digit year. Several flags can hold at once:
// "201003" sets "Y<2011", "Y>=2009", "Y>=2010", "Y2010-2011" and "always", while "200805" sets
// just "Y<2011" and "always".
reports::ColumnConditions form9_conditions(std::string_view period) {
  reports::ColumnConditions c;
  c.period = std::string(period);
  // atoi needs a terminated string, which a string_view does not promise, hence the copy. Text
  // without leading digits, or an empty period, gives year 0 and so counts as before 2011.
  const int year = std::atoi(std::string(period.substr(0, 4)).c_str());
  if (year < 2011) c.flags.insert("Y<2011");
  if (year >= 2009) c.flags.insert("Y>=2009");
  if (year >= 2010) c.flags.insert("Y>=2010");
  if (year == 2010 || year == 2011) c.flags.insert("Y2010-2011");
  // Set whatever the year, so a column marked "always" may be left out when empty in any period.
  // That differs from a column without a flag, which `col` makes fixed.
  c.flags.insert("always");
  return c;
}

reports::ColumnSet form9_polyclinic_columns(std::string_view period) {
  ColumnSet s;
  // Comparing as text works because year and month have a fixed number of digits: "200705" is old,
  // "200706" already belongs to the new layout.
  const bool old = period < std::string_view("200706");
  // Columns 1 to 11 are shared by both eras; what follows them depends on `old`.
  s.columns = {col(1, "Наименование терр.,СМО"_cp, 25), col(2, "Сумма|по р/вед"_cp, 5), col(3, "ДШО"_cp, 5),
               col(4, "Здравпункт"_cp, 5), col(5, "Базов.|пара-|клини-|ка"_cp, 6), col(6, "КТ,|МРТ"_cp, 5),
               col(7, "R-хир.|методы|диагн."_cp, 6), col(8, "Прена-|тальн.|диагн."_cp, 6),
               col(9, "Диализ"_cp, 6, "Y<2011"), col(10, "Радио-|нуклид|диагн."_cp, 6, "always"),
               col(11, "Итого"_cp, 5)};
  // The first column holds names, so there is nothing to add up.
  s.columns.front().total = false;
  if (old) {
    // From here the same number means different things in the two eras: column 14 is a total here
    // but "По УЕТ" in the later layout. Captions and groups must therefore be changed together,
    // per era. None of these ten columns carries a flag.
    for (auto c : {col(12, "(-)"_cp, 5), col(13, "(+)"_cp, 5), col(14, "Итого"_cp, 5), col(15, "По УЕТ"_cp, 5),
                   col(16, "Нецел|испол|ср-в"_cp, 5), col(17, "Реэкспертиза"_cp, 5), col(18, "ВККМП"_cp, 5),
                   col(19, "Всего"_cp, 5), col(20, "Аванс"_cp, 5), col(21, "Окончат|расчет"_cp, 7)})
      s.columns.push_back(c);
    s.top = {group("Методика"_cp, 12, 14), group("Снятие"_cp, 15, 18)};
  } else {
    // A second split inside the new layout: column 17 changes caption and width from "200901", its
    // number stays.
    const bool before_2009 = period < std::string_view("200901");
    for (auto c : {col(12, "Допл.|за|проф-|осмот|ры"_cp, 5), col(13, "Част.|фондо|держа|ние"_cp, 5, "Y>=2009"),
                   col(14, "По УЕТ"_cp, 5), col(15, "Нецел|испол|ср-в"_cp, 5), col(16, "ФСС"_cp, 5),
                   before_2009 ? col(17, "Не-|лицен|посещ"_cp, 5) : col(17, "Возме-|щено|застра|хован-|ным"_cp, 6),
                   col(18, "ВККМП"_cp, 5), col(19, "Всего"_cp, 5), col(20, "Аванс"_cp, 5, "Y2010-2011"),
                   col(21, "Част.|фондо|держа|ние"_cp, 5, "Y>=2009"), col(22, "Долг|пред.|периода"_cp, 7, "Y>=2010"),
                   col(23, "Окончат|с учет.|долга"_cp, 7, "Y>=2010"), col(24, "Долг|переход"_cp, 7, "Y>=2010")})
      s.columns.push_back(c);
    s.top = {group("Снятие"_cp, 14, 18)};
  }
  return s;
}

reports::ColumnSet form9_hospital_columns(std::string_view period) {
  ColumnSet s;
  s.columns = {
      col(1, "Наименование терр.,СМО"_cp, 25),
      col(2, "кол-во|больных|(б/нов,|берем.|рожен.,|онкол.)"_cp, 7),
      col(3, "кол-|во|новор|берем|и рож"_cp, 5),
      col(4, "кол-|во|онкол"_cp, 5),
      col(5, "итого"_cp, 5),
      col(6, "к/дни|по|уходу"_cp, 5),
      col(7, "к/дни|по|реан."_cp, 5),
      col(8, "к/дни|по ДС"_cp, 5),
      col(9, "про-|леч.|в ДС"_cp, 5, "Y<2011"),
      col(10, "по|пролеч|больн.|(с/нов,|берем.|рожен.,|онкол.)"_cp, 7),
      col(11, "по|уходу"_cp, 5),
      col(12, "по|реан."_cp, 5, "Y<2011"),
      col(13, "по ДС"_cp, 5),
      col(14, "Всего|по р/в"_cp, 6),
      col(15, "В т.ч.|пролеч|б/нов,|берем,|рожен,|онкол."_cp, 6, "Y>=2010"),
      col(16, "КТ,|МРТ"_cp, 5, "Y<2011"),
      col(17, "R-хир.|методы|диагн."_cp, 6, "Y<2011"),
      col(18, "Прена-|тальн.|диагн."_cp, 6, "Y<2011"),
      col(19, "по|диализу"_cp, 7, "always"),
      col(20, "по|радио-|нуклид|диагн."_cp, 6, "always"),
      col(21, "Всего|по р/в с|параклин"_cp, 8, "always"),
      col(22, "Пониж.|коэф.|инд."_cp, 6, "Y>=2009", 3),
      col(23, "по|муниц.|заказу"_cp, 6, "Y>=2009"),
      col(24, "нецел|испол|ср-в"_cp, 5),
      col(25, "ФСС"_cp, 5),
      col(26, "ВККМП"_cp, 5),
      col(27, "Возме-|щено|застра|хован-|ным"_cp, 6),
      col(28, "Доп.|финан|сиро-|вание"_cp, 5, "Y>=2009"),
      col(29, "Всего"_cp, 6),
      col(30, "Аванс"_cp, 5, "Y2010-2011"),
      col(31, "Доп.|финан|сиро-|вание"_cp, 5, "Y>=2009"),
      col(32, "Долг|пред.|периода"_cp, 7, "Y>=2010"),
      col(33, "Окончат|с учет.|долга"_cp, 7, "Y>=2010"),
      col(34, "Долг|переход"_cp, 7, "Y>=2010"),
  };
  // This and the next statement pick columns by position. Index 21 is c22 because the list starts
  // at c1, so a column inserted ahead of it would shift the totals switch onto a neighbour.
  s.columns.front().total = false;
  // Before 2009 the lowered coefficient is a share, not a sum.
  s.columns[21].total = period >= std::string_view("200901");
  // Column 22 stands between two groups and belongs to neither, as a coefficient is neither an
  // accepted sum nor a deduction.
  s.top = {group("Объемы,принятые к оплате"_cp, 2, 9), group("Сумма,принятая к оплате,(руб)"_cp, 10, 21),
           group("Снятие"_cp, 23, 27)};
  return s;
}

// Only 2 selects the hospital; any other value falls through to the polyclinic.
reports::ColumnSet form9_columns(int vid, std::string_view period) {
  return vid == 2 ? form9_hospital_columns(period) : form9_polyclinic_columns(period);
}

}  // namespace lorgis::certificates
