// The column sets of the settlement statements, as data.
#include "import/statements/statement_columns.h"

#include "text/cp866.h"

namespace lorgis::import::statement_columns {

namespace {

using reports::ColumnDef;
using reports::ColumnSet;
using reports::GroupDef;
using reports::VariantText;

// Copies the caption into a string of its own and gives it to every period alike. Captions that
// change with the period are built as a VariantText instead.
VariantText t(std::string_view cp) { return reports::always(std::string(cp)); }

// Everything but caption, width and decimals keeps the defaults of ColumnDef. The helpers below
// take a column by value, set their marks and return it, so they nest around this call, as in
// when(c(kIndic, 10, 2), kExtra).
ColumnDef c(std::string_view caption, int width, int decimals = 0) {
  ColumnDef d;
  d.caption = t(caption);
  d.width = width;
  d.decimals = decimals;
  return d;
}
// The same for a caption that varies by period; the type of the first argument picks the overload,
// so both kinds can stand in one column list.
ColumnDef c(VariantText caption, int width, int decimals = 0) {
  ColumnDef d;
  d.caption = std::move(caption);
  d.width = width;
  d.decimals = decimals;
  return d;
}
// Keeps the column in the table where an unmarked one may be dropped. It leaves the total alone,
// which is the difference from name().
ColumnDef fixed(ColumnDef d) {
  d.fixed = true;
  return d;
}
// The name column: never dropped, never totalled.
ColumnDef name(ColumnDef d) {
  d.fixed = true;
  d.total = false;
  return d;
}
// Records only the name of the condition. The sets are built once and shared, so whether it holds
// has to be settled for each table, from the conditions handed over with it.
ColumnDef when(ColumnDef d, const char* flag) {
  d.present_when = flag;
  return d;
}
// Sets kept_when rather than present_when, so the two marks are independent. In the polyclinic set
// it stands on visit columns and on the two sums of the main group, but not on the appeals between
// them.
ColumnDef home(ColumnDef d) {
  d.kept_when = kHome;
  return d;
}
// First and last are one-based column numbers, both included, with the name column as 1. They are
// plain numbers: a column inserted into a set shifts every group to its right, and these must then
// be renumbered by hand.
GroupDef g(std::string_view caption, int first, int last) { return GroupDef{t(caption), first, last, {}}; }
GroupDef g(VariantText caption, int first, int last) { return GroupDef{std::move(caption), first, last, {}}; }

// Four slots of earlier treatment months (late, correction, two kinds of
// resubmission), three columns each.
void earlier_slots(std::vector<ColumnDef>& cols, std::string_view count, int count_width, int count_decimals = 0) {
  // The columns carry no sign of which slot they belong to; only the groups laid over them tell.
  // If the first slot starts at column 34, the others start at 37, 40 and 43, and the captions
  // kLate, kCorr, kResub and kResubMek must follow in that order.
  for (int k = 0; k < 4; ++k) {
    cols.push_back(c(count, count_width, count_decimals));
    cols.push_back(c("б/инд"_cp, 7, 2));
    cols.push_back(c("с/инд"_cp, 7, 2));
  }
}

// The bar parts the lines of a caption. Texts used more than once are kept here, and some serve
// both as a column caption and as a group heading, so a change of wording shows in several tables.
const std::string_view kDial = "по доп.|тарифу|на оплату|проезда|диализ.|больных"_cp;
const std::string_view kIndic = "по доп.|тарифу|из средств|МБТ ФФОМС|(индикат.)"_cp;
const std::string_view kLate = "В т.ч. по|досылке МП,|оказанной ранее|отч.периода"_cp;
const std::string_view kCorr = "В т.ч. по|коррект. МП,|оказанной ранее|отч.периода"_cp;
const std::string_view kResub = "В т.ч. по повторно|поданным записям,|снятым ранее с оплаты"_cp;
const std::string_view kResubMek =
    "В т.ч. по повторно|поданным записям,|оплаченным ранее и|снятым с оплаты|на повторном МЭК"_cp;
// The longest line has 20 characters, which is the width given to it as a single column of the
// polyclinic register. In the polyclinic table the same text heads a group of three narrower
// columns.
const std::string_view kCovid =
    "В т.ч. по МП,оказан.|пациентам с заболев.|и(или) подозрен. на|заболеван. COVID-19|(БП ОМС)"_cp;

// Two variants, each with the period it starts from; the empty start covers everything before
// 2024. Put the variants in rising order when adding one, as the other period lists here do.
VariantText by_2024(std::string_view before, std::string_view from) {
  return {{"", std::string(before)}, {"2024", std::string(from)}};
}

ColumnSet make_polyclinic() {
  ColumnSet s;
  auto& x = s.columns;
  // This list makes columns 1 to 33. The sums repeat one pattern, without and with the index and
  // then the dialysis travel addition, for the polyclinic (15 to 17), the day hospital (20 to 22)
  // and the grand total (27 to 29). Only in the grand total does the addition depend on kExtra.
  x = {name(c("Наименование СМО / СМП"_cp, 33)),
       home(c("Пос.|л.-д."_cp, 5)), c("Обр."_cp, 5), c("Случ.|леч.|с|диал."_cp, 5), home(c("Пос.|проф."_cp, 5)),
       c("Случ."_cp, 7), c("Пос./|исслед."_cp, 7), c("Случ."_cp, 7), c("Пос./|исслед."_cp, 7),
       c("Случ."_cp, 5), c("Пос./|исслед."_cp, 5),
       home(c("Пос.|л.-д."_cp, 5)), c("Обр."_cp, 5), home(c("Пос.|проф."_cp, 5)),
       home(c("б/инд"_cp, 7, 2)), home(c("с/инд"_cp, 7, 2)), c(kDial, 9, 2),
       c("Дневной"_cp, 5), c("На дому"_cp, 5), c("б/инд"_cp, 7, 2), c("с/инд"_cp, 7, 2), c(kDial, 9, 2),
       c("Случ."_cp, 5), c("б/инд"_cp, 7, 2), c("с/инд"_cp, 7, 2), c("в части|доп.|затрат"_cp, 7, 2),
       fixed(c("б/инд"_cp, 7, 2)), fixed(c("с/инд"_cp, 7, 2)),
       when(c(kDial, 9, 2), kExtra), when(c(kIndic, 10, 2), kExtra), when(c("всего|с/инд"_cp, 7, 2), kExtra),
       c("В т.ч.|сумма за|услуги|диализа|в ДС"_cp, 8, 2), c("В т.ч.|сумма за|услуги|диализа|в пол."_cp, 8, 2)};
  // Adds columns 34 to 45, which the four groups for earlier months below cover three at a time.
  // The columns pushed after this call therefore start at 46.
  earlier_slots(x, "Посещ/|случ."_cp, 6);
  for (auto cap : {"Диспанс."_cp, "Мед.осм."_cp}) x.push_back(c(cap, 7));
  x.push_back(c("Кроме того|отказы от|осм./иссл.|в оплач.сл.|диспанс."_cp, 11));
  x.push_back(c("Кроме того|отказы от|осм./иссл.|в оплач.сл.|мед.осм."_cp, 11));
  x.push_back(c("Кроме того|кол-во|осм./иссл.,|выполненных|ранее и/или|вне дисп."_cp, 11));
  x.push_back(c("В т.ч.|сумма за|неотлож.|МП"_cp, 8, 2));
  x.push_back(c("Посещ"_cp, 5));
  x.push_back(c("Обращ"_cp, 5));
  x.push_back(c("Сумма"_cp, 8, 2));
  x.push_back(c("Случ."_cp, 5));
  x.push_back(c("Сумма"_cp, 8, 2));
  // Three pairs of visits and sum, columns 57 to 62, for rehabilitation, follow-up care and the
  // diabetes school. The pairs look alike and are told apart only by their groups, so the order of
  // those groups matters.
  for (int i = 0; i < 3; ++i) {
    x.push_back(c("Посещ"_cp, 5));
    x.push_back(c("Сумма"_cp, 8, 2));
  }
  x.push_back(c("Случ."_cp, 5));
  x.push_back(c("Сумма"_cp, 8, 2));
  x.push_back(c("Обр."_cp, 5));
  x.push_back(c("Сумма"_cp, 8, 2));
  // Groups may leave gaps: columns 32, 33 and 48 to 51 have no heading above them and explain
  // themselves in their own captions. The last group ends at 66, the last column, which is a quick
  // check after any change to the list.
  s.top = {g("Поликлиника"_cp, 2, 11), g("На дому"_cp, 12, 14), g("Сумма"_cp, 15, 17),
           g("Стационар в поликлинике"_cp, 18, 22), g("ЭКО"_cp, 23, 26), g("Итого"_cp, 27, 31),
           g(kLate, 34, 36), g(kCorr, 37, 39), g(kResub, 40, 42), g(kResubMek, 43, 45),
           g("Кроме того|незаконч.случаев"_cp, 46, 47), g(kCovid, 52, 54),
           g("В т.ч.|ЭКО|криоперенос|в ДС|(сверх БП ОМС)"_cp, 55, 56),
           g("В т.ч. по|мед.реабилитации|по тарифу|за компл.|посещение"_cp, 57, 58),
           g("В т.ч. по|дисп.наблюдению|по тарифу|за компл.|посещение"_cp, 59, 60),
           g("В т.ч. школа|сахарного|диабета|по тарифу|за компл.|посещение"_cp, 61, 62),
           g(by_2024("В т.ч.|по профилям|'Онкология',|'Радиология'|в ДС|(сверх БП ОМС)"_cp,
                     "В т.ч.|по профилю|'Онкология'|лек.тер.ЗНО|(кроме лимф.и|кров.тканей)|в ДС|(сверх БП ОМС)"_cp),
             63, 64),
           g("В т.ч.|ЭКО|криоперенос|в АПП|(сверх БП ОМС)"_cp, 65, 66)};
  // The second heading row lies inside the first: 6 to 7, 8 to 9 and 10 to 11 divide the
  // polyclinic group of 2 to 11. For the earlier months it covers just the two sums, so 35 to 36
  // leaves out the count in 34.
  s.second = {g("Диспансеризация|по тарифу|за зак.случ."_cp, 6, 7), g("Диспансеризация|по тарифу|за осм./иссл."_cp, 8, 9),
              g("Мед.осмотры"_cp, 10, 11), g("Сумма"_cp, 20, 22), g("Сумма"_cp, 35, 36), g("Сумма"_cp, 38, 39),
              g("Сумма"_cp, 41, 42), g("Сумма"_cp, 44, 45)};
  return s;
}

ColumnSet make_dentistry() {
  ColumnSet s;
  auto& x = s.columns;
  // Visits (2) and treatment units (5) are each followed by two columns that are parts of them,
  // for check-ups and examinations. Those parts are not to be added to the column they follow.
  x = {name(c("Наименование СМО / СМП"_cp, 33)), fixed(c("Посещ"_cp, 5)), c("в т.ч.|по|диспан."_cp, 7),
       c("в т.ч.|по|мед.осм"_cp, 7), fixed(c("УЕТ"_cp, 5, 2)), c("в т.ч.|по|диспан."_cp, 7, 2),
       c("в т.ч.|по|мед.осм"_cp, 7, 2), c("Обр."_cp, 5), fixed(c("б/инд"_cp, 7, 2)), fixed(c("с/инд"_cp, 7, 2)),
       when(c(kIndic, 10, 2), kExtra), when(c("всего|с/инд"_cp, 7, 2), kExtra)};
  // The count here is in treatment units, which are fractional, hence two decimals where the other
  // tables count whole cases. The slots take columns 13 to 24.
  earlier_slots(x, "УЕТ"_cp, 5, 2);
  x.push_back(c("Посещ"_cp, 5));
  x.push_back(c("УЕТ"_cp, 5, 2));
  x.push_back(c("Обращ"_cp, 5));
  x.push_back(c("Сумма"_cp, 8, 2));
  // The first slot has its own wording here in place of kLate; the other three use the shared
  // captions.
  s.top = {g("Сумма"_cp, 9, 12), g("В т.ч. за МП,|оказанную ранее|отч.периода"_cp, 13, 15), g(kCorr, 16, 18),
           g(kResub, 19, 21), g(kResubMek, 22, 24),
           g("В т.ч. по|стомат.помощи|сверх БП ОМС|(по|решению|ВК)"_cp, 25, 28)};
  s.second = {g("Сумма"_cp, 14, 15), g("Сумма"_cp, 17, 18), g("Сумма"_cp, 20, 21), g("Сумма"_cp, 23, 24)};
  return s;
}

// The source of the money named in the caption changes for 2024 alone: a 2023 statement and a 2025
// one read the same text. The third variant is needed because without it the 2024 wording would
// run on.
VariantText hospital_indicative() {
  const std::string other(
      "по доп.|тарифу|в КС|из средств|МБТ|субъекта"_cp);
  return {{"", other}, {"2024", std::string("по доп.|тарифу|из средств|МБТ ФФОМС|(индикат.)"_cp)}, {"2025", other}};
}

ColumnSet make_round_the_clock() {
  ColumnSet s;
  auto& x = s.columns;
  // Columns 2 to 7 count cases by the share of the tariff paid, from 100% down to 40%. All but the
  // 70% column are fixed, so that one alone may be missing from the scale.
  x = {name(c("Наименование СМО / СМП"_cp, 33)),
       fixed(c("Случай|лечения|(100%)"_cp, 9)), fixed(c("Случай|лечения|(85%)"_cp, 9)),
       fixed(c("Случай|лечения|(80%)"_cp, 9)), c("Случай|лечения|(70%)"_cp, 9),
       fixed(c("Случай|лечения|(50%)"_cp, 9)), fixed(c("Случай|лечения|(40%)"_cp, 9)),
       c("К/дни"_cp, 5), fixed(c("б/инд"_cp, 7, 2)), fixed(c("с/инд"_cp, 7, 2)),
       c("Случ."_cp, 6), c("б/инд"_cp, 7, 2), c("с/инд"_cp, 7, 2), c("б/инд"_cp, 7, 2), c("с/инд"_cp, 7, 2),
       when(c(hospital_indicative(), 10, 2), kExtra), when(c("всего|с/инд"_cp, 7, 2), kExtra),
       fixed(c("Пролеч"_cp, 6)), fixed(c("К/дни"_cp, 5)), c("В т.ч.|сумма за|услуги|диализа"_cp, 8, 2)};
  // Twelve columns, 21 to 32, after the dialysis sum in 20; the COVID-19 sum pushed next becomes
  // 33 and stands outside the groups.
  earlier_slots(x, "Случ."_cp, 6);
  x.push_back(c("В т.ч.|сумма за|МП,оказ.|пациентам|c COVID-19"_cp, 10, 2));
  // A group may span a single column: 8 to 8 puts a heading over the bed days of care without
  // merging anything.
  s.top = {g("Количество случаев"_cp, 2, 7), g("По уходу"_cp, 8, 8), g("Сумма"_cp, 9, 10),
           g("Реанимация"_cp, 11, 13), g("Итого"_cp, 14, 17), g("Статистика"_cp, 18, 19),
           g(kLate, 21, 23), g(kCorr, 24, 26), g(kResub, 27, 29), g(kResubMek, 30, 32)};
  s.second = {g("Сумма"_cp, 12, 13), g("Сумма"_cp, 22, 23), g("Сумма"_cp, 25, 26), g("Сумма"_cp, 28, 29),
              g("Сумма"_cp, 31, 32)};
  return s;
}

ColumnSet make_day_care() {
  ColumnSet s;
  auto& x = s.columns;
  // The sums with their additions are columns 3 to 7, of which 5 to 7 appear under kExtra.
  // Discharged patients and bed days (8 and 9) are statistics beside the paid cases in column 2.
  x = {name(c("Наименование СМО / СМП"_cp, 33)), fixed(c("Случ."_cp, 5)), fixed(c("б/инд"_cp, 7, 2)),
       fixed(c("с/инд"_cp, 7, 2)), when(c(kDial, 9, 2), kExtra), when(c(kIndic, 10, 2), kExtra),
       when(c("всего|с/инд"_cp, 7, 2), kExtra), fixed(c("Пролеч"_cp, 6)), fixed(c("К/дни"_cp, 5)),
       c("В т.ч.|сумма за|услуги|диализа"_cp, 8, 2)};
  earlier_slots(x, "Случ"_cp, 6);
  s.top = {g("Сумма"_cp, 3, 7), g("Статистика"_cp, 8, 9), g(kLate, 11, 13),
           g("В т.ч. по|корректировке МП,|оказанной ранее|отч.периода"_cp, 14, 16), g(kResub, 17, 19),
           g(kResubMek, 20, 22)};
  s.second = {g("Сумма"_cp, 12, 13), g("Сумма"_cp, 15, 16), g("Сумма"_cp, 18, 19), g("Сумма"_cp, 21, 22)};
  return s;
}

ColumnSet make_high_tech() {
  ColumnSet s;
  auto& x = s.columns;
  x = {name(c("Наименование СМО / СМП"_cp, 33)), fixed(c("Случ."_cp, 6)), c("К/дни|по|уходу"_cp, 5),
       fixed(c("Сумма"_cp, 7, 2)), c("Кроме того|сумма за|услуги|диализа"_cp, 10, 2), c("Всего"_cp, 7, 2),
       fixed(c("Пролеч"_cp, 6)), fixed(c("К/дни"_cp, 5))};
  // High-tech care has one sum per slot instead of a pair without and with the index, so
  // earlier_slots does not fit. Four pairs take columns 9 to 16, and with no pair of sums to join
  // there is no second heading row.
  for (int k = 0; k < 4; ++k) {
    x.push_back(c("Случ."_cp, 6));
    x.push_back(c("Сумма"_cp, 7, 2));
  }
  s.top = {g("Статистика"_cp, 7, 8), g(kLate, 9, 10), g(kCorr, 11, 12),
           g("В т.ч. по|повторно|поданным|записям,|снятым ранее|с оплаты"_cp, 13, 14), g(kResubMek, 15, 16)};
  return s;
}

const std::string_view kRegisterName = "Наименование догов.СМО,СМП"_cp;

// The registers give each kind of earlier month a single sum, in the same order as the slots of
// the detailed tables. Exactly four columns are added, so what a register pushes afterwards starts
// four places further on.
void register_tail_earlier(std::vector<ColumnDef>& x) {
  for (auto cap : {"В т.ч.сумма|по досылке|МП,оказанн.|ранее отч.пер."_cp,
                   "В т.ч.сумма|по коррект.|МП,оказанн.|ранее отч.пер."_cp,
                   "В т.ч. сумма|по повторно|поданным|записям,|снятым ранее|с оплаты"_cp,
                   "В т.ч. сумма|по повторно|поданным|записям,|оплаченным|ранее и|снятым с|оплаты на|повт.МЭК"_cp})
    x.push_back(c(cap, 14, 2));
}

ColumnSet make_polyclinic_register() {
  ColumnSet s;
  auto& x = s.columns;
  // A register sets the kinds of care side by side, one sum each, where the detailed tables show
  // counts. Columns captioned as a part repeat money already held in a column before them, so the
  // total in 12 is not the plain sum of everything to its left.
  x = {name(c(kRegisterName, 33)), fixed(c("Пол-ка"_cp, 7, 2)), c("в т.ч.|по диспан.|по тарифу|за зак.сл."_cp, 10, 2),
       c("в т.ч.|по диспан.|по тарифу|за осм./|исслед."_cp, 10, 2), c("в т.ч.|по мед.|осмотрам"_cp, 8, 2),
       c("Пол-ка|по доп.|тарифу|на оплату|проезда|диализ.|больных"_cp, 9, 2), fixed(c("Стац. в|пол-ке"_cp, 8, 2)),
       c("Стац. в|пол-ке|по доп.|тарифу|на оплату|проезда|диализ.|больных"_cp, 9, 2), c("ЭКО"_cp, 7, 2),
       fixed(c("Стомат."_cp, 7, 2)), c("в т.ч.|по мед.|осмотрам"_cp, 8, 2), fixed(c("Всего"_cp, 7, 2)),
       when(c(kIndic, 10, 2), kExtra), when(c("Итого"_cp, 7, 2), kExtra),
       c("В т.ч.|сумма за|услуги|диализа|в ДС"_cp, 8, 2), c("В т.ч.|сумма за|услуги|диализа|в пол-ке"_cp, 8, 2)};
  // Takes columns 17 to 20. The eight sums that follow, 21 to 28, match the special groups of the
  // dentistry and polyclinic tables, each reduced to its money.
  register_tail_earlier(x);
  x.push_back(c("В т.ч. по|стомат.помощи|(по|решению|ВК)|сверх БП ОМС"_cp, 14, 2));
  x.push_back(c(kCovid, 20, 2));
  x.push_back(c("В т.ч.|ЭКО|криоперенос|в ДС|(сверх|БП ОМС)"_cp, 11, 2));
  x.push_back(c("В т.ч. по|мед.реабилитации|по тарифу|за компл.посещение"_cp, 18, 2));
  x.push_back(c("В т.ч. по|дисп.наблюдению|по тарифу|за компл.посещение"_cp, 17, 2));
  x.push_back(c("В т.ч. школа|сахарного|диабета|по тарифу|за компл.|посещение"_cp, 12, 2));
  x.push_back(c(by_2024("В т.ч.|по профилям|'Онкология',|'Радиология'|в ДС|(сверх|БП ОМС)"_cp,
                        "В т.ч.|по профилю|'Онкология'|лек.тер.ЗНО|(кроме лимф.и|кров.тканей)|в ДС|(сверх|БП ОМС)"_cp),
                12, 2));
  x.push_back(c("В т.ч.|ЭКО|криоперенос|в АПП|(сверх|БП ОМС)"_cp, 11, 2));
  s.top = {g("Сумма"_cp, 2, 10)};
  return s;
}

ColumnSet make_hospital_register() {
  ColumnSet s;
  auto& x = s.columns;
  // Columns 10 to 15 hold care paid over the basic programme by profile, and 16 is their own
  // total, shown under kManyOverBase. Column 14 changes its meaning with the period: cardiac
  // surgery before 2019, oncology from 2019 on. Column 19 words its caption apart from
  // hospital_indicative(), because day care has a like column beside it and the place must be
  // named.
  x = {name(c(kRegisterName, 33)), fixed(c("Кругл.|стац."_cp, 7, 2)), c("Реани-|мация"_cp, 7, 2),
       fixed(c("Днев.|стац."_cp, 7, 2)), c("Днев.|стац.|по доп.|тарифу|на оплату|проезда|диализ.|больных"_cp, 9, 2),
       c("ВМП в КС"_cp, 7, 2), c("ВМП в КС|сумма за|услуги|диализа"_cp, 10, 2), c("ВМП в ДС"_cp, 7, 2),
       c("ВМП в ДС|сумма за|услуги|диализа"_cp, 10, 2), c("по проф.|коек|'Инфекц.|(ВИЧ)'"_cp, 9, 2),
       c("по проф.|'Мед.реаб.'"_cp, 10, 2),
       c("по проф.|'ссх','кардиол.'|(план.коронарография)|за счет|средств МБТ|субъекта"_cp, 11, 2),
       c("ВМП|по проф.|'серд.-сосуд.|хирургия'|за счет|средств МБТ|субъекта"_cp, 13, 2),
       c(VariantText{{"", std::string("по проф.|'Кардиохир.'|за счет|средств МБТ|субъекта"_cp)},
                     {"2019", std::string("по проф.|'Онкологич.'|в КС за счет|средств МБТ|субъекта"_cp)}},
         12, 2),
       c(by_2024("по проф.|'Онкологич.',|'Радиологич.'|в ДС за счет|средств МБТ|субъекта"_cp,
                 "по проф.|'Онкологич.'|лек.тер.ЗНО|(кроме лимф.и|кров.тканей)|в ДС за счет|средств МБТ|субъекта"_cp),
         13, 2),
       when(c("Всего"_cp, 9, 2), kManyOverBase), fixed(c("Всего"_cp, 7, 2)),
       when(c("по доп.|тарифу|в ДС|из средств|МБТ ФФОМС|(индикат.)"_cp, 10, 2), kExtra),
       when(c(VariantText{{"", std::string("по доп.|тарифу|в КС|из средств|МБТ|субъекта"_cp)},
                          {"2024", std::string("по доп.|тарифу|в КС|из средств|МБТ ФФОМС|(индикат.)"_cp)},
                          {"2025", std::string("по доп.|тарифу|в КС|из средств|МБТ|субъекта"_cp)}},
              10, 2),
            kExtra),
       when(c("Итого"_cp, 7, 2), kExtra), c("В т.ч.|сумма за|услуги|диализа"_cp, 8, 2)};
  register_tail_earlier(x);
  x.push_back(c("В т.ч.|сумма за|МП,оказ.|пациентам|c COVID-19"_cp, 10, 2));
  // The heading depends on the same flag as the subtotal in column 16, so the two come and go
  // together. It is built apart because g() leaves the condition empty.
  GroupDef over_base = g("МП сверх БП ОМС"_cp, 10, 16);
  over_base.present_when = kManyOverBase;
  s.top = {over_base};
  return s;
}

ColumnSet make_per_capita() {
  ColumnSet s;
  // A rate per person must not be added up over insurers, so its total is switched off; the
  // headcount and the amount around it keep theirs.
  ColumnDef rate = fixed(c("Тариф на основе|подушевого|норматива|финансирования"_cp, 15, 2));
  rate.total = false;
  s.columns = {name(c("Наименование СМО"_cp, 30)), fixed(c("Численность|прикрепленного|населения"_cp, 14)), rate,
               fixed(c("Объем|финансовых|средств"_cp, 14, 2)), c("Доп.тариф|на фин.обесп.|ФП/ФАП"_cp, 14, 2),
               c("Сумма|на финанс.|обеспеч.|ФП/ФАП"_cp, 14, 2),
               c("Доп.тариф|на фин.обесп.|стимул.выплат|по результ.МО"_cp, 14, 2),
               c("Сумма|на финанс.|обеспес.|стимул.выплат|по результ.МО"_cp, 14, 2),
               c("Доп.тариф|за счет|МБТ ФФОМС|(индикативы)"_cp, 14, 2),
               c("Сумма|за счет|МБТ ФФОМС|(индикативы)"_cp, 14, 2), c("Итого"_cp, 14, 2)};
  return s;
}

ColumnSet make_fund_holder_executor() {
  ColumnSet s;
  // Columns 2 to 4 and 5 to 7 repeat the same three captions, for the clinic and for home visits,
  // and only the groups tell them apart. The sum in 8 covers both places; 9 to 11 are the part
  // from earlier months.
  s.columns = {name(c("Наименование СМО / СМП"_cp, 33)), fixed(c("Пос.|л.-д."_cp, 5)), c("Обр."_cp, 5),
               fixed(c("Пос.|проф."_cp, 5)), fixed(c("Пос.|л.-д."_cp, 5)), c("Обр."_cp, 5),
               fixed(c("Пос.|проф."_cp, 5)), fixed(c("Сумма"_cp, 7, 2)), c("Посещ"_cp, 5), c("Обр."_cp, 5),
               c("Сумма"_cp, 7, 2)};
  s.top = {g("Поликлиника"_cp, 2, 4), g("На дому"_cp, 5, 7), g("В т.ч. за МП,|оказанную|ранее отч.пер."_cp, 9, 11)};
  return s;
}

ColumnSet make_fund_holder_total() {
  ColumnSet s;
  s.columns = {name(c("Наименование СМО"_cp, 30)), fixed(c("Объем|финансовых|средств"_cp, 14, 2)),
               c("В т.ч.сумма|за МП,оказанн.|ранее отч.пер."_cp, 14, 2)};
  return s;
}

ColumnSet make_ambulance_per_capita() {
  ColumnSet s;
  ColumnDef rate = fixed(c("Подушевой|норматив|финансирования"_cp, 14, 2));
  rate.total = false;
  // per_capita_pass fills these seven columns by position and changes the decimals of the second
  // on its copy. A column added or moved here needs the same change there.
  s.columns = {name(c("Наименование СМО"_cp, 30)), fixed(c("Численность|обслуживаемого|населения"_cp, 14)), rate,
               fixed(c("Сумма|подушевого|финансирования"_cp, 14, 2)),
               c("Доп.тариф|за счет|МБТ ФФОМС|(индикативы)"_cp, 14, 2),
               c("Сумма|за счет|МБТ ФФОМС|(индикативы)"_cp, 14, 2), c("Итого"_cp, 14, 2)};
  return s;
}

ColumnSet make_ambulance_calls() {
  ColumnSet s;
  // Columns 4 and 5 repeat 2 and 3 for the earlier months only and are already included in them.
  // They are not fixed, unlike the main pair.
  s.columns = {name(c("Наименование СМО / СМП"_cp, 30)), fixed(c("Кол-во|вызовов"_cp, 8)),
               fixed(c("Сумма"_cp, 14, 2)), c("Кол-во|вызовов"_cp, 8), c("Сумма"_cp, 14, 2)};
  s.top = {g("В том числе ранее отч.пер."_cp, 4, 5)};
  return s;
}

ColumnSet make_ambulance_volumes() {
  ColumnSet s;
  // The column numbers are written out in volume_row. The inner heading over 6 to 9 marks those
  // crews as parts of the specialised crews in 5, and column 10 lies outside the outer heading
  // because it cuts across all crews.
  s.columns = {name(c("Наименование СМО / СМП"_cp, 30)), fixed(c("Всего"_cp, 8)), fixed(c("Врачеб. |бригада"_cp, 8)),
               fixed(c("Фельдш. |бригада"_cp, 8)), fixed(c("Специал.|бригада"_cp, 8)),
               fixed(c("Кардиол.|бригада"_cp, 8)), fixed(c("Реанимац|бригада"_cp, 8)),
               fixed(c("Невролог|бригада"_cp, 8)), c("Педиатр.|бригада"_cp, 8),
               c("В т.ч.|кол.выз.|ранее|отч.пер."_cp, 8)};
  s.top = {g("Количество вызовов бригад скорой помощи"_cp, 2, 9)};
  s.second = {g("В том числе"_cp, 6, 9)};
  return s;
}

ColumnSet make_evacuation_volumes() {
  ColumnSet s;
  // Here the two crews in 3 and 4 make up the whole of column 2: volume_row puts sp_spec 7 into 3
  // and every other code into 4.
  s.columns = {name(c("Наименование СМО / СМП"_cp, 30)), fixed(c("Всего"_cp, 8)), fixed(c("Реанимац|бригада"_cp, 8)),
               fixed(c("Специал.|бригада"_cp, 8)), c("В т.ч.|кол.выз.|ранее|отч.пер."_cp, 8)};
  s.top = {g("Количество вызовов выездных бригад при проведении мед. эвакуации (консультации)"_cp, 2, 4)};
  return s;
}

ColumnSet make_paraclinic_table() {
  ColumnSet s;
  // No column but the name is fixed. Columns 6 to 8 and 9 to 10 are parts of the main figures, for
  // earlier months and for the outpatient cancer centre.
  s.columns = {name(c("Наименование СМО / СМП"_cp, 33)), c("Кол-во|обследований"_cp, 6), c("б/инд"_cp, 7, 2),
               c("с/инд"_cp, 7, 2), c("в части|доп.|затрат"_cp, 7, 2), c("Кол-во|обследований"_cp, 6),
               c("б/инд"_cp, 7, 2), c("с/инд"_cp, 7, 2), c("Кол-во|обслед."_cp, 7), c("Сумма"_cp, 7, 2)};
  s.top = {g("Сумма"_cp, 3, 5), g("В т.ч. за МП,|оказанную ранее|отч.периода"_cp, 6, 8),
           g("В т.ч. за МП,|оказанную в ЦАОП"_cp, 9, 10)};
  s.second = {g("Сумма"_cp, 7, 8)};
  return s;
}

ColumnSet make_paraclinic_register() {
  ColumnSet s;
  s.columns = {name(c(kRegisterName, 33))};
  // Columns 2-11 take their captions from the purposes 22 to 31 (filled by
  // the builder), then the totals.
  for (int p = 22; p <= 31; ++p) s.columns.push_back(c(std::string_view(), 14, 2));
  for (auto cap : {"Всего"_cp, "В т.ч.сумма|по МП,оказанн.|ранее отч.пер."_cp, "В т.ч.сумма|по МП|сверх БП ОМС"_cp,
                   "В т.ч.сумма|по МП|в ЦАОП"_cp})
    s.columns.push_back(c(cap, 14, 2));
  s.top = {g("Сумма"_cp, 2, 11)};
  return s;
}

}  // namespace

// Like the accessors after it, this builds its set at the first call and returns the same constant
// object from then on, so the reference stays good for the rest of the run. A caller that needs a
// change for one statement copies the set first.
const ColumnSet& polyclinic() {
  static const ColumnSet s = make_polyclinic();
  return s;
}
const ColumnSet& dentistry() {
  static const ColumnSet s = make_dentistry();
  return s;
}
const ColumnSet& round_the_clock() {
  static const ColumnSet s = make_round_the_clock();
  return s;
}
const ColumnSet& day_care() {
  static const ColumnSet s = make_day_care();
  return s;
}
const ColumnSet& high_tech() {
  static const ColumnSet s = make_high_tech();
  return s;
}
const ColumnSet& polyclinic_register() {
  static const ColumnSet s = make_polyclinic_register();
  return s;
}
const ColumnSet& hospital_register() {
  static const ColumnSet s = make_hospital_register();
  return s;
}
const ColumnSet& per_capita() {
  static const ColumnSet s = make_per_capita();
  return s;
}
const ColumnSet& fund_holder_executor() {
  static const ColumnSet s = make_fund_holder_executor();
  return s;
}
const ColumnSet& fund_holder_total() {
  static const ColumnSet s = make_fund_holder_total();
  return s;
}
const ColumnSet& ambulance_per_capita() {
  static const ColumnSet s = make_ambulance_per_capita();
  return s;
}
const ColumnSet& ambulance_calls() {
  static const ColumnSet s = make_ambulance_calls();
  return s;
}
const ColumnSet& ambulance_volumes() {
  static const ColumnSet s = make_ambulance_volumes();
  return s;
}
const ColumnSet& evacuation_volumes() {
  static const ColumnSet s = make_evacuation_volumes();
  return s;
}
const ColumnSet& paraclinic_table() {
  static const ColumnSet s = make_paraclinic_table();
  return s;
}
const ColumnSet& paraclinic_register() {
  static const ColumnSet s = make_paraclinic_register();
  return s;
}

}  // namespace lorgis::import::statement_columns
