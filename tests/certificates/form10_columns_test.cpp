// The printed layouts of form 10: every layout's columns are numbered in
// order and its groups lie inside it in every year; captions, widths,
// decimals and the drop rules follow the period.
#include <gtest/gtest.h>

#include "certificates/form10/form10_columns.h"
#include "text/cp866.h"

namespace lorgis::certificates {
namespace {

// Sets only the period and vidtar; the other switches keep the defaults of Form10Setup, so a test
// that depends on one of them must set it itself.
Form10Setup setup(const char* period, int vidtar = 1) {
  Form10Setup s;
  s.period = period;
  s.vidtar = vidtar;
  return s;
}

// The first four fields select a layout and the last three are what it must turn out to be. The
// width and the number of hidden slots are written out as numbers, so adding a column to a layout
// means changing its row here too.
struct LayoutCase {
  int vid, vidstac, vidtar;
  const char* period;
  int print_format;
  int columns;
  int hidden;
};

// Which layout a report takes, and how wide it is.
const LayoutCase kLayouts[] = {
    {1, 0, 1, "201203", 1201, 72, 6},  {1, 0, 2, "201203", 1401, 23, 0},  {2, 1, 1, "201403", 1202, 46, 0},
    {2, 0, 1, "201803", 1202, 46, 2},  {2, 1, 2, "201103", 1402, 26, 0},  {2, 2, 1, "202403", 1204, 15, 0},
    {2, 7, 1, "201903", 1204, 15, 0},  {2, 8, 1, "201903", 1204, 15, 0},  {2, 3, 1, "202003", 1206, 22, 0},
    {2, 9, 1, "201603", 1210, 8, 0},   {4, 0, 1, "202303", 1501, 13, 0},  {3, 0, 1, "201903", 1208, 4, 0},
    {3, 0, 1, "202003", 1211, 23, 0},  {3, 3, 1, "202003", 1212, 14, 0},  {10, 0, 1, "201503", 1209, 34, 0},
    {10, 0, 1, "201412", 1203, 29, 0}, {10, 0, 2, "201203", 1403, 25, 0}, {14, 1, 1, "201503", 1205, 36, 3},
    {14, 3, 1, "202403", 1207, 14, 0},
};

// The same kind of care can change its layout with the period: kind 3 has 4 columns in 201903 and
// 23 in 202003, and kind 10 goes from format 1203 in 201412 to 1209 in 201503. In the other
// direction, vidstac 2, 7 and 8 share format 1204.
TEST(Form10Columns, EachReportTakesItsLayout) {
  for (const LayoutCase& c : kLayouts) {
    const Form10Layout l = form10_layout(c.vid, c.vidstac, setup(c.period, c.vidtar));
    SCOPED_TRACE(c.print_format);
    EXPECT_EQ(l.print_format, c.print_format);
    EXPECT_EQ(static_cast<int>(l.columns.columns.size()), c.columns);
    EXPECT_EQ(l.hidden_slots, c.hidden);
    EXPECT_FALSE(l.label.empty());
  }
}

// In every year the columns are c1..cN in order, every caption and width
// is there, and every group spans columns of its own layout.
TEST(Form10Columns, EveryColumnAndGroupLiesInsideItsLayout) {
  // Only vid, vidstac and vidtar are taken from the table here; its period is replaced by three
  // months of each year from 2008 to 2025. A rule whose window leaves a gap between two captions
  // would show up as an empty caption in one of these months.
  for (const LayoutCase& c : kLayouts)
    for (int year = 2008; year <= 2025; ++year)
      for (const char* month : {"01", "06", "12"}) {
        Form10Setup s;
        // The period is written as year and month without a separator, for example 200801.
        s.period = std::to_string(year) + month;
        s.vidtar = c.vidtar;
        const Form10Layout l = form10_layout(c.vid, c.vidstac, s);
        SCOPED_TRACE(std::to_string(l.print_format) + " " + s.period);
        const auto& cols = l.columns.columns;
        // Resolving picks the caption, width and decimals that hold for the period. Columns that
        // may be dropped are still in the result, only flagged, so it has the same length as the
        // definition and both can be read with one index.
        const reports::ResolvedColumns r = reports::resolve_columns(l.columns, form10_conditions(s));
        // A fatal check, because the loop below indexes both lists by the same i.
        ASSERT_EQ(r.columns.size(), cols.size());
        for (std::size_t i = 0; i < cols.size(); ++i) {
          // Ids count from 1 and the vector from 0, so cols[0] must be c1. A column inserted in
          // the middle without renumbering the rest fails here.
          EXPECT_EQ(cols[i].id, "c" + std::to_string(i + 1));
          EXPECT_FALSE(r.columns[i].caption.empty()) << cols[i].id;
          EXPECT_GT(r.columns[i].width, 0) << cols[i].id;
          EXPECT_LE(r.columns[i].decimals, 2) << cols[i].id;
          // Captions never start or end with a broken line.
          EXPECT_NE(r.columns[i].caption.front(), '|') << cols[i].id;
          EXPECT_NE(r.columns[i].caption.back(), '|') << cols[i].id;
        }
        // The first column is neither summed nor removed when empty, whatever the period.
        EXPECT_FALSE(r.columns[0].total);
        EXPECT_FALSE(r.columns[0].drop_empty);
        // Both levels of grouped headings obey the same limits.
        for (const auto* groups : {&l.columns.top, &l.columns.second})
          for (const reports::GroupDef& g : *groups) {
            // Group bounds are column numbers counted from 1 and both ends are included. The first
            // column stands outside the groups, hence the lower limit of 2.
            EXPECT_GE(g.first, 2);
            EXPECT_LE(g.first, g.last);
            EXPECT_LE(g.last, static_cast<int>(cols.size()));
          }
      }
}

// The column is counted from 1 as in the ids. In the caption a vertical bar separates the printed
// lines, so moving a bar changes the heading even when the words stay the same.
struct CaptionCase {
  int vid, vidstac;
  const char* period;
  int column;
  std::string_view caption;
  int width, decimals;
};

// Many rows come in pairs that stand on the two sides of a change. For instance, column 28 of the
// polyclinic has no decimals in 201112 and two in 201201, and column 9 changes its meaning between
// 201612 and 201701. When a boundary moves, both rows of its pair have to be looked at.
const CaptionCase kCaptions[] = {
    // The polyclinic: the executor visits before and from 2013, the
    // population with a decimal from 2023, money without decimals before 2012.
    {1, 0, "201212", 4, "Посещ."_cp, 6, 0},
    {1, 0, "201301", 4, "Посещ.|МО как|МО-Исп"_cp, 6, 0},
    {1, 0, "202212", 2, "Застрах|насел.|в МО-ФД"_cp, 7, 0},
    {1, 0, "202301", 2, "Застрах|насел.|в МО-ФД"_cp, 7, 1},
    {1, 0, "201112", 28, "Итого"_cp, 5, 0},
    {1, 0, "201201", 28, "Итого"_cp, 5, 2},
    {1, 0, "201507", 11, "МО как|МО-ФД"_cp, 7, 2},
    {1, 0, "201508", 11, "МО-ФД|по осн.|подуш.|тарифу"_cp, 7, 2},
    {1, 0, "201612", 9, "R-хир.|методы|диагн."_cp, 7, 2},
    {1, 0, "201701", 9, "Случ.|диал.|в ДС"_cp, 6, 0},
    {1, 0, "200812", 34, "Не-|лицен|посещ"_cp, 5, 0},
    {1, 0, "201001", 34, "Возме-|щено|застра|хован-|ным"_cp, 6, 0},
    {1, 0, "202005", 22, "В т.ч.|гистология|вкл.ИГХ|из средств|МБТ|субъекта|сверх|БП ОМС"_cp, 10, 2},
    {1, 0, "202403", 55, "Кол-во|обращ.|стомат."_cp, 7, 0},
    {1, 0, "202404", 55, "Кол-во|обращ.|стомат.,АПП"_cp, 7, 0},
    // The hospital: the columns 12 of 2018 and 2024.
    {2, 1, "201801", 12, "по доп.фин.|КС|из средств|МБТ субъекта|на профиле|\"мед.реаб.\""_cp, 12, 2},
    {2, 1, "202401", 12, "по доп.фин.|КС|из средств|МБТ ФФОМС|на индикат."_cp, 12, 2},
    {2, 1, "202105", 43,
     "*Справ.:|в т.ч. сумма|за МП в КС,|оказанную|по профилям|ССХ,кардиол.|(планов.|коронаро-|графия)|сверх БП ОМС"_cp,
     12, 2},
    {2, 1, "202106", 43,
     "*Справ.:|в т.ч. сумма|за МП в КС,|оказанную|по профилям|ССХ,кардиол.|(коронаро-|графия)|сверх БП ОМС"_cp, 12, 2},
    // Kind 14: column 4 goes back and forth within 2016 to 2018.
    {14, 1, "201608", 4, "КС|за искл.:|ВМП;|МП сверх|БП ОМС"_cp, 10, 2},
    {14, 1, "201610", 4, "КС|за искл.:|ВМП;|МП сверх|БП ОМС;|МП ФГУ из|МБТ ФФОМС;|МП из |МБТ субъекта"_cp, 10, 2},
    {14, 1, "201703", 4, "КС|за искл.:|ВМП;|МП сверх|БП ОМС"_cp, 10, 2},
    {14, 1, "201704", 4, "КС|за искл.:|ВМП;|МП сверх|БП ОМС;|МП из|МБТ субъекта"_cp, 12, 2},
    {14, 1, "201805", 4, "КС|за искл.:|ВМП;|МП сверх|БП ОМС"_cp, 10, 2},
    {14, 1, "202012", 4, "КС|за искл.:|ВМП;|МП сверх|БП ОМС;|МП из|МБТ субъекта"_cp, 12, 2},
    {14, 1, "202007", 5, "ВМП|в КС"_cp, 6, 2},
    {14, 1, "202008", 5, "ВМП|в КС|за искл.|МП из|МБТ субъекта|сверх БП ОМС"_cp, 12, 2},
    {14, 1, "201506", 7, "КС|ФГУ из|НСЗ ФФОМС"_cp, 10, 2},
    {14, 1, "201606", 7, "КС|ФГУ из|МБТ ФФОМС"_cp, 10, 2},
    {14, 1, "202301", 2, "АПП|за искл.|углубл.|дисп."_cp, 7, 2},
    {14, 3, "202401", 2, "Предъявлено к|оплате сверх|БП ОМС|ВМП в ДС|из средств|МБТ субъекта"_cp, 15, 2},
    // Kind 10 from 2015: the deductions by the order of 2019.
    {10, 0, "201906", 10, "Снятие|по|пр.№230|(МЭЭ,|ЭКМП)"_cp, 7, 2},
    {10, 0, "201907", 10, "Сумма, не|подлежащая|оплате по|приказу ФФОМС|от 28.02.2019|№36(МЭЭ,ЭКМП)"_cp, 7, 2},
    {10, 0, "202107", 10, "Снятия|(МЭЭ,|ЭКМП)"_cp, 7, 2},
    {10, 0, "201709", 5, "ВМП|в КС"_cp, 7, 2},
    {10, 0, "201710", 5, "ВМП|в КС|(вкл.|сверх|БП ОМС)"_cp, 7, 2},
    {10, 0, "202401", 5, "ВМП|в КС и ДС|(вкл.сверх|БП ОМС)"_cp, 10, 2},
    {10, 0, "202301", 29, "*Справ.:|в т.ч.|сумма|по доп.фин.|обесп.АПП|из средств|МБТ ФФОМС|(индикативы)"_cp, 10, 2},
    {10, 0, "202401", 29, "*Справ.:|в т.ч.|сумма|по доп.фин.|обесп.|из средств|МБТ ФФОМС|(индикативы)"_cp, 10, 2},
    // Paraclinic care: the order of 2019 from July 2019.
    {3, 0, "201907", 3, "Сумма, не|подлежащая|оплате по|приказу ФФОМС|от 28.02.2019|№36(МЭЭ,ЭКМП)"_cp, 7, 2},
    {3, 0, "202106", 21, "Сумма, не|подлежащая|оплате по|приказу|ФФОМС от|28.02.2019|№36|(МЭЭ,ЭКМП)"_cp, 10, 2},
    {3, 0, "202107", 21, "Снятия|(МЭЭ,|ЭКМП)"_cp, 7, 2},
    // The ambulance's population.
    {4, 0, "202301", 2, "Числен.|обслуж.|застрах.|насел."_cp, 8, 1},
};

TEST(Form10Columns, CaptionsWidthsAndDecimalsFollowThePeriod) {
  for (const CaptionCase& c : kCaptions) {
    const Form10Setup s = setup(c.period);
    const Form10Layout l = form10_layout(c.vid, c.vidstac, s);
    // The same setup has to be used for building the layout and for resolving it, since both
    // depend on the period.
    const reports::ResolvedColumns r = reports::resolve_columns(l.columns, form10_conditions(s));
    SCOPED_TRACE(std::to_string(l.print_format) + " " + c.period + " c" + std::to_string(c.column));
    // Turns the column number into an index. With at() a layout that is too short raises an
    // exception, which fails the test instead of reading past the end.
    const auto& col = r.columns.at(static_cast<std::size_t>(c.column - 1));
    EXPECT_EQ(col.caption, std::string(c.caption));
    EXPECT_EQ(col.width, c.width);
    EXPECT_EQ(col.decimals, c.decimals);
  }
}

// Selects a layout and one of its columns, counted from 1. Here vidtar matters as well: in 201203
// column 9 of kind 10 may be dropped for vidtar 1 but not for 4.
struct DropCase {
  int vid, vidstac, vidtar;
  const char* period;
  int column;
  bool dropped;  // dropped when empty
};

// The rules do not all move in one direction. Column 44 of the polyclinic becomes droppable
// between 201201 and 201301, while column 3 of kind 3 with vidstac 3 is droppable in 202005 and
// fixed from 202006.
const DropCase kDrops[] = {
    {1, 0, 1, "201201", 44, false}, {1, 0, 1, "201301", 44, true},  {1, 0, 1, "201201", 45, false},
    {1, 0, 1, "202401", 6, true},   {1, 0, 1, "202401", 27, true},  {2, 1, 1, "201212", 33, false},
    {2, 1, 1, "201312", 33, true},  {3, 3, 1, "202005", 3, true},   {3, 3, 1, "202006", 3, false},
    {3, 3, 1, "202012", 4, true},   {3, 3, 1, "202101", 4, false},  {3, 3, 1, "202101", 5, true},
    {3, 0, 1, "202101", 11, false}, {3, 0, 1, "202101", 12, true},  {10, 0, 1, "201203", 9, true},
    {10, 0, 4, "201203", 9, false}, {10, 0, 1, "201203", 10, false}, {10, 0, 1, "201303", 10, true},
    {10, 0, 1, "201303", 23, false}, {10, 0, 1, "201303", 20, true}, {10, 0, 1, "201403", 20, false},
    {10, 0, 1, "200812", 4, false}, {10, 0, 1, "200912", 4, true},  {10, 0, 1, "201503", 11, false},
    {14, 1, 1, "201503", 26, true}, {14, 1, 1, "201503", 24, false}, {14, 1, 1, "201503", 25, false},
    {10, 0, 2, "201103", 3, true},  {10, 0, 2, "201203", 3, false}, {10, 0, 2, "201103", 5, false},
    {10, 0, 2, "201203", 5, true}, {10, 0, 2, "201103", 14, false},
    {10, 0, 2, "201203", 14, true}, {1, 0, 2, "201103", 15, false}, {1, 0, 2, "201103", 16, true},
};

TEST(Form10Columns, EmptyColumnsAreDroppedByTheirRules) {
  for (const DropCase& c : kDrops) {
    const Form10Setup s = setup(c.period, c.vidtar);
    const Form10Layout l = form10_layout(c.vid, c.vidstac, s);
    const reports::ResolvedColumns r = reports::resolve_columns(l.columns, form10_conditions(s));
    SCOPED_TRACE(std::to_string(l.print_format) + " " + c.period + " c" + std::to_string(c.column));
    // Only the flag is compared. No rows are involved, so the test says which columns may go when
    // empty and not that they are removed.
    EXPECT_EQ(r.columns.at(static_cast<std::size_t>(c.column - 1)).drop_empty, c.dropped);
  }
}

TEST(Form10Columns, HeadingsSayWhatTheReportHolds) {
  // One setup is changed step by step through the whole test, so a switch set earlier still holds
  // later; inserting a case in the middle can alter the ones after it.
  Form10Setup s;
  s.period = "202003";
  s.paraclinic = true;
  s.doplnoiden = false;
  // Two remarks are added after the caller's text: one because paraclinic is on, the other because
  // doplnoiden is off. Each starts with a bar and so begins a new line.
  EXPECT_EQ(form10_polyclinic(s).heading("T"),
            std::string("Сводная справка об оплате мед.услуг по поликлинике"_cp) + "T" +
                std::string("|(включены данные по параклиническим услугам)|(не включена доплата за п/о по "
                            "неидентифицированным)"_cp));
  // With vidrazr 1 the title itself changes, and reversing the two other switches removes both
  // remarks.
  s.vidrazr = 1;
  s.paraclinic = false;
  s.doplnoiden = true;
  EXPECT_EQ(form10_polyclinic(s).heading("T"),
            std::string("Сводная справка об оплате мед.услуг по самостоятельным поликлиникам"_cp) + "T");
  s.period = "201312";
  EXPECT_EQ(form10_combined10(s).heading("T"),
            std::string("Сводная справка об оплате мед.услуг по поликлинике, стационару и скорой мед.помощи"_cp) + "T");
  // For kind 14 the paraclinic switch gives a different remark from the one the polyclinic prints.
  s.period = "201912";
  s.paraclinic = true;
  s.vidatt = 2;
  EXPECT_EQ(form10_combined14(s, 1).heading("T"),
            std::string("Сводная справка об оплате мед.услуг по всем видам МП "_cp) + "T" +
                std::string("|(включены данные по КТ, МРТ)"_cp));
  // This layout adds no title of its own and returns the caller's text unchanged, even with
  // paraclinic still on.
  EXPECT_EQ(form10_federal(s).heading("T"), "T");
  // The paid-over-base studies of kind 14 are written with a Latin C.
  s.period = "202006";
  const Form10Layout all = form10_combined14(s, 1);
  const auto r = reports::resolve_columns(all.columns, form10_conditions(s));
  // Index 18 is column 19. The last letter is kept outside the converted literal because the
  // comparison goes by bytes: a Cyrillic letter of the same shape would not match.
  EXPECT_EQ(r.columns.at(18).caption,
            std::string("Диагн.|(лабор.)|исслед.|в АПП и КС|из средств|МБТ субъекта|по МП сверх|БП ОМ"_cp) + "C");
}

TEST(Form10Columns, TheRunWidensTheTotalsItFoundPaymentsFor) {
  struct Case {
    int vid;
    Form10ViewFlags flags;
    int column;
    std::string_view caption;
    int width;
  };
  // Flags act only on their own kind of care. The polyclinic ignores the ambulance flag and stays
  // 7 wide, and the ambulance ignores the performance flag and stays 14 wide. With its own flag
  // the ambulance column goes to 13, so the new width replaces the old one and can be smaller.
  const Case cases[] = {
      {1, {.performance = true}, 13, "Всего|по|МО-ФД|(вкл. рез-ть)"_cp, 13},
      {1, {.indicators = true}, 13, "Всего|по|МО-ФД|(вкл.|МБТ ФФОМС|(индикативы))"_cp, 13},
      {1, {.performance = true, .indicators = true}, 13, "Всего|по|МО-ФД|(вкл.|МБТ ФФОМС|(индикативы);|рез-ть)"_cp,
       13},
      {1, {.ambulance_indicators = true}, 13, "Всего|по|МО-ФД"_cp, 7},
      {4, {.ambulance_indicators = true}, 3,
       "Сумма,|предъявл.|к оплате|по подуш.|нормативу|(вкл.|МБТ ФФОМС|(индикативы))"_cp, 13},
      {4, {.performance = true}, 3, "Сумма,|предъявл.|к оплате|по подуш.|нормативу"_cp, 14},
  };
  for (const Case& c : cases) {
    const Form10Setup s = setup("202403");
    Form10Layout l = form10_layout(c.vid, 0, s);
    // Changes the layout in place and has to run before the columns are resolved, because the
    // result below is read from the resolved copy.
    apply_header_changes(l, c.flags);
    const auto r = reports::resolve_columns(l.columns, form10_conditions(s));
    const auto& col = r.columns.at(static_cast<std::size_t>(c.column - 1));
    SCOPED_TRACE(std::to_string(c.vid) + " c" + std::to_string(c.column));
    EXPECT_EQ(col.caption, std::string(c.caption));
    EXPECT_EQ(col.width, c.width);
  }
}

}  // namespace
}  // namespace lorgis::certificates
