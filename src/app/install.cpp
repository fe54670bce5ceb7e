/*
 * Builds a runnable installation folder step by step: subfolders first, then the dictionary
 * tables, the setup table and the optional help file, then the tables the dictionary describes,
 * and last the demo rows. The order matters, because the dictionary object opens what was written
 * to PRJ, and the demo rows go into work areas that exist only once the tables are created and
 * opened. The steps share one workspace, one settings object and one recording dialog, whose
 * transcript is searched for questions that nobody was there to answer. Nearly every step returns
 * a Status, and the first failure ends the build, leaving the files written so far in the folder.
 */
#include "app/install.h"

#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "app/accepted_periods.h"
#include "app/app_settings.h"
#include "app/dictionary.h"
#include "app/dictionary_tables.h"
#include "app/help_file.h"
#include "app/insurers.h"
#include "app/operators.h"
#include "app/reference_lookups.h"
#include "expr/memvars.h"
#include "platform/file.h"
#include "platform/file_replace.h"
#include "screen/user_dialog.h"
#include "storage/dbf.h"
#include "storage/workspace.h"
#include "text/cp866.h"
#include "xbase/dates.h"

namespace lorgis::app {

namespace {

using xbase::Date;
using xbase::Value;

using Field = std::pair<const char*, Value>;

// An empty string stays empty instead of becoming "/", so a missing folder can still be recognised
// by the caller and never turns into the root of the disk. "a" gives "a/", and "a/" is returned
// unchanged.
std::string slash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

// Literals with Cyrillic text have to pass through here, because the source holds them in UTF-8;
// pure ASCII literals may go straight into a Value.
Value T(const char* utf8) { return Value(text::from_utf8(utf8)); }
Value D(int y, int m, int d) { return Value(Date::from_ymd(y, m, d)); }

// Appends one row; fields the table lacks are skipped, so the demo data
// survive changes of the dictionary.
Status add(storage::WorkArea& a, std::initializer_list<Field> fields) {
  // The order is append, put, commit: the values go into the row just appended, and a failed put
  // returns before the commit. A negative field_slot means the table has no such field, so a
  // misspelt name is dropped without an error and has to be checked against the dictionary by
  // hand.
  LORGIS_TRY(a.append());
  for (const Field& f : fields)
    if (a.table().field_slot(f.first) >= 0) LORGIS_TRY(a.put(f.first, f.second));
  return a.commit();
}

// The setup table of the program folder.
Status write_setup(const std::string& dat) {
  // The structure is fixed here and not taken from the dictionary. A field added to this list also
  // needs an entry in the values below if it is not to stay blank.
  const std::vector<storage::FieldSpec> fields = {
      {"DAT", 'C', 60, 0},       {"PRJ", 'C', 60, 0},       {"ECO", 'C', 60, 0},      {"MED", 'C', 60, 0},
      {"EXPORT", 'C', 60, 0},    {"BEGSUMKOEF", 'C', 6, 0}, {"BEG9K", 'C', 6, 0},     {"BEGATTACH", 'C', 6, 0},
      {"ENDATTACH", 'C', 6, 0},  {"NOVOROGD", 'C', 60, 0},  {"ONKOLOG", 'C', 60, 0},  {"VIDKOEF", 'L', 1, 0},
      {"VER", 'C', 5, 0},        {"IMPORT", 'C', 60, 0},    {"USER", 'N', 3, 0},      {"VED200606", 'C', 60, 0},
      {"EXPERTIZ", 'C', 60, 0},  {"REGION", 'C', 2, 0},     {"RECONCIL", 'C', 60, 0}, {"PENSSMO", 'C', 60, 0}};
  auto t = storage::DbfTable::create(dat + "SETUP.DBF", fields);
  if (!t.ok()) return t.take_error();
  storage::DbfTable& s = **t;
  LORGIS_TRY(s.append());
  // Each name must exist in the field list above, since these puts do not go through add() and its
  // check for lacking fields. The folder entries are bare names such as "EXPERT" and "EXCHANGE",
  // and they must match the subfolders that build_installation creates.
  const std::pair<const char*, Value> values[] = {
      {"DAT", Value("DAT")},          {"PRJ", Value("PRJ")},          {"ECO", Value("ECO")},
      {"MED", Value("MED")},          {"EXPORT", Value("EXPORT")},    {"BEGSUMKOEF", Value("201101")},
      {"BEG9K", Value("201301")},     {"BEGATTACH", Value("201301")}, {"ENDATTACH", Value("209912")},
      {"NOVOROGD", Value(" 68  69")}, {"ONKOLOG", Value(" 60")},      {"VIDKOEF", Value(false)},
      {"VER", Value("25.01")},        {"IMPORT", Value("IMPORT")},    {"USER", Value(1)},
      {"VED200606", Value("DAT")},    {"EXPERTIZ", Value("EXPERT")},  {"REGION", Value("99")},
      {"RECONCIL", Value("EXCHANGE")}, {"PENSSMO", T("АО \"Страховая компания Медицина\"")}};
  for (const auto& [name, v] : values) LORGIS_TRY(s.put(name, v));
  // The result of the close is the result of the function, so an error that appears only while
  // closing is still reported.
  return s.close();
}

// Needs the tables open in ws. Each block looks its table up by alias and is skipped when the
// alias is not found, so a dictionary without one of these tables still gives a working build.
// Rows are appended without looking for existing ones, so a second run on the same tables would
// double them.
Status demo_reference(storage::Workspace& ws, int year) {
  const int prev = year - 1;
  auto area = [&](const char* alias) -> storage::WorkArea* { return ws.find(alias); };
  // A small region: two territories, districts and МО.
  if (auto* a = area("LPU")) {
    // One node of the region tree: prev holds the npp of the parent, 0 for a top node.
    struct Node {
      int npp, prev;
      const char* name;
      int category;
      bool master;
      bool amb, round;
    };
    // Parents stand before their children. 101 hangs under district 11, which hangs under
    // territory 1, while 104 and 105 hang directly under territory 2 with no district between. The
    // numbers 101 to 105 are used again in the history, contract and coefficient rows below, so
    // renumbering here means changing those too.
    const Node nodes[] = {
        {1, 0, "Приозерная территория", 0, false, false, false},
        {2, 0, "Северная территория", 0, false, false, false},
        {11, 1, "Центральный район", 0, false, false, false},
        {12, 1, "Заречный район", 0, false, false, false},
        {101, 11, "ГБУЗ \"Центральная городская больница\"", 3, true, true, true},
        {102, 11, "ГБУЗ \"Городская поликлиника N 1\"", 2, true, true, false},
        {103, 12, "ГБУЗ \"Заречная районная больница\"", 2, false, true, true},
        {104, 2, "ГБУЗ \"Северная центральная районная больница\"", 2, true, true, true},
        {105, 2, "ООО \"Медицинский центр Здоровье\"", 1, false, true, false},
    };
    for (const Node& n : nodes) {
      // Category 0 marks a territory or district; such a row gets an empty start date and a false
      // FOMC. 104 has category 2 and so gets FOMC true and the start date 1 January 2010.
      bool mo = n.category > 0;
      LORGIS_TRY(add(*a, {{"NPP", n.npp},
                          {"NPPPREV", n.prev},
                          {"NAME", T(n.name)},
                          {"CATEGORY", n.category},
                          {"FOMC", mo},
                          {"DATE_BEG", mo ? D(2010, 1, 1) : Value(Date())},
                          {"NOR_PAY", n.master ? 2 : 0},
                          {"MASTER", n.master},
                          {"SKOR_MP", n.npp == 104 ? 1 : 0},
                          {"TYPE1", n.amb},
                          {"TYPE2", n.round},
                          {"OKFS", Value(n.npp == 105 ? "16" : "13")}}));
    }
  }
  // History of the МО: the fund-holder flag and a change of level by date.
  // The history lookups take a row only with its end date: rows still in
  // force end on the far date.
  const Value open_end = D(2099, 12, 31);
  if (auto* a = area("LPUHIST")) {
    // The NOR_PAY rows cover 101, 102 and 104, the nodes with the master flag, and carry the same
    // value 2 that their LPU rows got. Change the flag and the history together.
    LORGIS_TRY(add(*a, {{"NPP", 101}, {"NAME_FLD", Value("NOR_PAY")}, {"DATE_BEG", D(2013, 1, 1)}, {"DATE_END", open_end}, {"TYPE_FLD", Value("N")}, {"VAL_N", 2}}));
    LORGIS_TRY(add(*a, {{"NPP", 102}, {"NAME_FLD", Value("NOR_PAY")}, {"DATE_BEG", D(2013, 1, 1)}, {"DATE_END", open_end}, {"TYPE_FLD", Value("N")}, {"VAL_N", 2}}));
    // The two CATEGORY rows of 103 must meet without a gap or overlap. With year 2025, level 1
    // ends on 30 June 2024 and level 2 starts on 1 July 2024. The later value equals the category
    // 2 in the node list, so the history and the current row agree.
    LORGIS_TRY(add(*a, {{"NPP", 103}, {"NAME_FLD", Value("CATEGORY")}, {"DATE_BEG", D(2010, 1, 1)}, {"DATE_END", D(prev, 6, 30)}, {"TYPE_FLD", Value("N")}, {"VAL_N", 1}}));
    LORGIS_TRY(add(*a, {{"NPP", 103}, {"NAME_FLD", Value("CATEGORY")}, {"DATE_BEG", D(prev, 7, 1)}, {"DATE_END", open_end}, {"TYPE_FLD", Value("N")}, {"VAL_N", 2}}));
    LORGIS_TRY(add(*a, {{"NPP", 104}, {"NAME_FLD", Value("NOR_PAY")}, {"DATE_BEG", D(prev, 1, 1)}, {"DATE_END", open_end}, {"TYPE_FLD", Value("N")}, {"VAL_N", 2}}));
  }
  // Code tables of ambulance calls.
  struct Code {
    const char* alias;
    int code;
    const char* name;
  };
  // Codes within a table need not be consecutive: SP_FROM goes from 3 to 5, 8 and 12. Each row
  // names its own table, so one list fills four of them.
  const Code call_codes[] = {
      {"SP_REAS", 1, "Несчастный случай"}, {"SP_REAS", 2, "Внезапное заболевание"},
      {"SP_REAS", 3, "Роды и патология беременности"}, {"SP_REAS", 4, "Перевозка больного"},
      {"SP_VID", 1, "Первичный"}, {"SP_VID", 2, "Повторный"}, {"SP_VID", 3, "Активное посещение"},
      {"SP_FROM", 1, "Квартира"}, {"SP_FROM", 2, "Улица"}, {"SP_FROM", 3, "Общественное место"},
      {"SP_FROM", 5, "Медицинская организация"}, {"SP_FROM", 8, "Приемное отделение"},
      {"SP_FROM", 12, "Другая территория"},
      {"SP_TRAG", 1, "Бытовая"}, {"SP_TRAG", 2, "Уличная"}, {"SP_TRAG", 3, "Дорожно-транспортная"},
  };
  // The alias is looked up for every row, so an absent table loses just its own codes and the
  // others are still filled.
  for (const Code& c : call_codes)
    if (auto* a = area(c.alias)) LORGIS_TRY(add(*a, {{"CODE", c.code}, {"NAME", T(c.name)}}));
  // Identity-document types with their series and number templates.
  if (auto* a = area("DOCTYPE")) {
    struct Doc {
      int code;
      const char* name;
      const char* series;
      const char* number;
    };
    // The series templates are converted with T because one of them, "R-ББ", contains Cyrillic
    // letters; the number templates are plain ASCII.
    const Doc docs[] = {
        {3, "Свидетельство о рождении, выданное в Российской Федерации", "R-ББ", "999999"},
        {9, "Паспорт иностранного гражданина", "S0000000000", "000000000000"},
        {12, "Вид на жительство в Российской Федерации", "99", "9999999"},
        {14, "Паспорт гражданина Российской Федерации", "99 99", "9999990"},
        {22, "Удостоверение беженца", "S0000000000", "000000000000"},
        {23, "Разрешение на временное проживание", "S0000000000", "000000000000"},
        {24, "Свидетельство о рождении, выданное иностранным государством", "S0000000000", "000000000000"},
    };
    for (const Doc& d : docs)
      LORGIS_TRY(add(*a, {{"CODE", d.code}, {"NAME", T(d.name)}, {"SDOCTMPL", T(d.series)}, {"NDOCTMPL", Value(d.number)}}));
  }
  // Insurers and their population flag by date.
  if (auto* a = area("SMO")) {
    LORGIS_TRY(add(*a, {{"NPP", 1}, {"NAME", T("АО \"Страховая компания Медицина\"")}, {"PRIZN_POP", 2}}));
    LORGIS_TRY(add(*a, {{"NPP", 2}, {"NAME", T("ООО \"СМК Здоровье-Полис\"")}, {"PRIZN_POP", 2}}));
    // Insurer 3 is the closed one, with its insured assigned to insurer 1. With year 2025 its
    // DATE_END is 31 December 2023 and END_ASSIGN is 31 March 2024, so the assignment ends three
    // months after the insurer does.
    LORGIS_TRY(add(*a, {{"NPP", 3}, {"NAME", T("Филиал \"Восток-Мед\"")}, {"DATE_END", D(prev - 1, 12, 31)}, {"PRIZN_POP", 2}, {"PRIZN_OLD", true}, {"SMO_ASSIGN", 1}, {"END_ASSIGN", D(prev, 3, 31)}}));
  }
  if (auto* a = area("SMOHIST")) {
    // The bounds follow the insurers 1 to 3 added above; a further insurer needs the loop extended
    // to get a history row.
    for (int smo = 1; smo <= 3; ++smo)
      LORGIS_TRY(add(*a, {{"NPP", smo}, {"DATE_BEG", D(2011, 1, 1)}, {"DATE_END", open_end}, {"PRIZN_POP", 2}}));
  }
  // Financing contracts: every insurer with the uninsured for each МО.
  if (auto* a = area("FNS")) {
    // No YEAREND or MONTHEND is put, so these contracts carry no end of their own, unlike the
    // closed one after the loop.
    for (int mo : {101, 102, 103, 104, 105}) {
      LORGIS_TRY(add(*a, {{"NPPLPU", mo}, {"SMOFIN", 1}, {"SMO", 98}, {"STAC", 2}, {"POP", 2}, {"YEARBEG", prev}, {"MONTHBEG", 1}}));
    }
    // A contract with both ends: for year 2025 it runs from January to December 2024, which gives
    // the demo data an expired contract beside the running ones.
    LORGIS_TRY(add(*a, {{"NPPLPU", 105}, {"SMOFIN", 2}, {"SMO", 2}, {"STAC", 0}, {"POP", 2}, {"YEARBEG", prev}, {"MONTHBEG", 1}, {"YEAREND", prev}, {"MONTHEND", 12}}));
    // Contracts for all МО (NPPLPU 0), the ones the financing key reads
    // from 2010: each working insurer finances its own insured, insurer 1
    // the non-working uninsured (group 98).
    LORGIS_TRY(add(*a, {{"NPPLPU", 0}, {"SMOFIN", 1}, {"SMO", 1}, {"STAC", 2}, {"POP", 2}, {"YEARBEG", prev}, {"MONTHBEG", 1}}));
    LORGIS_TRY(add(*a, {{"NPPLPU", 0}, {"SMOFIN", 2}, {"SMO", 2}, {"STAC", 2}, {"POP", 2}, {"YEARBEG", prev}, {"MONTHBEG", 1}}));
    LORGIS_TRY(add(*a, {{"NPPLPU", 0}, {"SMOFIN", 1}, {"SMO", 98}, {"STAC", 2}, {"POP", 1}, {"YEARBEG", prev}, {"MONTHBEG", 1}}));
  }
  // Places of care and their purposes.
  if (auto* a = area("PLAC")) {
    struct P {
      int place, kind;
      const char* name;
      const char* shortname;
    };
    // PLACE and FUNICUM are different numberings: the hospital is place 5 but kind 4. Places 1 and
    // 2 share kind 1, so a kind alone does not determine the place. The tariff block below turns
    // kinds back into places and must be kept in step with this list.
    const P places[] = {{1, 1, "Поликлиника", "Поликл."},
                        {2, 1, "На дому", "На дому"},
                        {5, 4, "Стационар", "Стац."},
                        {6, 2, "Дневной стационар при поликлинике", "Дн.стац."},
                        {7, 3, "Стоматология", "Стомат."},
                        {9, 6, "Скорая помощь", "Скорая"},
                        {10, 5, "Параклиника", "Паракл."}};
    for (const P& p : places)
      LORGIS_TRY(add(*a, {{"PLACE", p.place}, {"COMMENT", T(p.name)}, {"FUNICUM", p.kind}, {"SOKR", T(p.shortname)}, {"DATEBEG", D(2010, 1, 1)}}));
  }
  if (auto* a = area("PURP")) {
    struct P {
      int place;
      const char* purpose;
      const char* name;
      const char* shortname;
    };
    // A purpose is identified by place and code together: "Л " occurs under places 1 and 2, and "Д
    // " under 5 and 6. Codes are padded with a space to two characters, and the specialties and
    // tariffs below use the same padded form.
    const P purposes[] = {{1, "1 ", "Обращение по заболеванию", "Обр."},
                          {1, "Л ", "Лечебно-диагностическое посещение", "Леч."},
                          {1, "П ", "Профилактическое посещение", "Проф."},
                          {2, "Л ", "Посещение на дому", "Дом"},
                          {5, "К ", "Круглосуточный стационар", "Кругл"},
                          {5, "Д ", "Дневное пребывание в стационаре", "Дн."},
                          {6, "Д ", "Дневной стационар", "ДС"},
                          {6, "Н ", "Стационар на дому", "СНД"},
                          {7, "У ", "Стоматология по УЕТ", "УЕТ"},
                          {9, "С ", "Вызов скорой помощи", "Выз."},
                          {10, "1 ", "Рентгенологические исследования", "Рент"},
                          {10, "2 ", "Ультразвуковые исследования", "УЗИ"},
                          {10, "3 ", "Лабораторные исследования", "Лаб."}};
    for (const P& p : purposes)
      LORGIS_TRY(add(*a, {{"PLACE", p.place}, {"PURPOSE", T(p.purpose)}, {"COMMENT", T(p.name)}, {"SOKR", T(p.shortname)}, {"DATEBEG", D(2010, 1, 1)}}));
  }
  // Specialties with their parameter tags and tariffs of two years.
  struct Specialty {
    int npp, typed, kind;
    const char* name;
    const char* param;
    int profile;
    const char* purpose;
    double tariff;
  };
  // One list feeds both DOC and TAR, so a specialty added here gets its tariffs as well. Its
  // purpose must exist in PURP for the place its kind leads to, for example kind 4, place 5,
  // purpose "К ".
  const Specialty specs[] = {
      {27, 0, 1, "Терапевт участковый", "{PRVS=76}{VIS=1}", 97, "Л ", 412.50},
      {49, 0, 1, "Хирург", "{PRVS=112}{VIS=1}", 112, "Л ", 455.00},
      {68, 1, 1, "Педиатр участковый", "{PRVS=68}{VIS=1}{CHILD=1}", 68, "Л ", 430.20},
      {60, 0, 1, "Онколог", "{PRVS=41}{ONK=1}", 60, "Л ", 610.00},
      {201, 0, 4, "Терапия (круглосуточный стационар)", "{PROF=97}{KSG=1}", 97, "К ", 24850.00},
      {202, 0, 2, "Терапия (дневной стационар)", "{PROF=97}{KSG=1}", 97, "Д ", 13240.00},
      {301, 0, 3, "Стоматолог", "{PRVS=86}{UET=1}", 86, "У ", 168.40},
      {401, 0, 6, "Скорая медицинская помощь", "{PROF=84}", 84, "С ", 2350.00},
      {501, 0, 5, "Рентгенология", "{PRVS=60}", 78, "1 ", 520.00},
  };
  if (auto* a = area("DOC")) {
    for (const Specialty& s : specs)
      LORGIS_TRY(add(*a, {{"NPP", s.npp}, {"NAME", T(s.name)}, {"TYPED", s.typed}, {"FUNICUM", s.kind}, {"PARAM_EX", T(s.param)}, {"SEX", 2}, {"PRMP2", s.profile}, {"PURPOSE", T(s.purpose)}}));
  }
  if (auto* a = area("TAR")) {
    for (const Specialty& s : specs) {
      // Reverses the kind column of the places list. Kind 1 belongs to two places and falls to the
      // default, place 1; a new kind would also land there unless it is added to this chain.
      int place = s.kind == 4 ? 5 : s.kind == 2 ? 6 : s.kind == 3 ? 7 : s.kind == 6 ? 9 : s.kind == 5 ? 10 : 1;
      // The row of the previous year is closed on 31 December, so it does not overlap the next
      // one, which starts on 1 January.
      LORGIS_TRY(add(*a, {{"COD_SPEC", s.npp}, {"PLACE", place}, {"PURPOSE", T(s.purpose)}, {"DATE_TAR", D(prev, 1, 1)}, {"DATE_END", D(prev, 12, 31)}, {"TARIF", s.tariff}}));
      // The tariff of the current year is 6 percent higher, for example 412.50 becomes 437.25. It
      // has no DATE_END, because no later tariff follows it.
      LORGIS_TRY(add(*a, {{"COD_SPEC", s.npp}, {"PLACE", place}, {"PURPOSE", T(s.purpose)}, {"DATE_TAR", D(year, 1, 1)}, {"TARIF", s.tariff * 1.06}}));
    }
    // The district therapist also bills preventive visits.
    LORGIS_TRY(add(*a, {{"COD_SPEC", 27}, {"PLACE", 1}, {"PURPOSE", T("П ")}, {"DATE_TAR", D(prev, 1, 1)}, {"DATE_END", D(prev, 12, 31)}, {"TARIF", 395.00}}));
    // Follows the same pattern as the loop: 395.00 closed at the end of the previous year, then
    // 418.70 with no end date.
    LORGIS_TRY(add(*a, {{"COD_SPEC", 27}, {"PLACE", 1}, {"PURPOSE", T("П ")}, {"DATE_TAR", D(year, 1, 1)}, {"TARIF", 395.00 * 1.06}}));
  }
  // Coefficients of both years: levels, territorial and tariff coefficients.
  if (auto* a = area("KOEF")) {
    // The counter runs on across both years so that ID stays unique: the previous year takes 1 to
    // 4 and the current year 5 to 8.
    int id = 0;
    for (int y : {prev, year}) {
      // KOEF1 grows with the level: 0.9 + 0.1 * lvl gives 1.0, 1.1 and 1.2. LVL is stored as text,
      // hence the to_string.
      for (int lvl = 1; lvl <= 3; ++lvl)
        LORGIS_TRY(add(*a, {{"ID", ++id}, {"TYP", 1}, {"USL_OK", 1}, {"LVL", Value(std::to_string(lvl))}, {"KOEF1", 0.9 + 0.1 * lvl}, {"KOEF2", 1.0}, {"COMMENT", T("Коэффициент уровня")}, {"DATEBEG", D(y, 1, 1)}, {"DATEEND", D(y, 12, 31)}}));
      LORGIS_TRY(add(*a, {{"ID", ++id}, {"TYP", 2}, {"TYP2", 1}, {"USL_OK", 1}, {"KOEF", 1.1}, {"PARAM_EX", T("{AGE=75}")}, {"COMMENT", T("Сложность: возраст старше 75 лет")}, {"DATEBEG", D(y, 1, 1)}, {"DATEEND", D(y, 12, 31)}}));
    }
  }
  if (auto* a = area("KOEFF")) {
    // One row per year, territory and month, 48 in all. Territory 2 gets 1.05 and territory 1 the
    // neutral 1.0, so a territorial effect can be seen in the demo figures.
    for (int y : {prev, year})
      for (int ter : {1, 2})
        for (int m = 1; m <= 12; ++m)
          LORGIS_TRY(add(*a, {{"YEAR", y}, {"MONTH", m}, {"COD_TER", ter}, {"KOEFF", ter == 2 ? 1.05 : 1.0}, {"KOEFFS", 1.0}, {"KOEFFR", 1.0}, {"NPPOPER", 0}, {"DATEZAP", D(prev, 1, 1)}}));
  }
  if (auto* a = area("KFT")) {
    // Here there is a single row per year, for month 1, and not one per month as in the block
    // above. 101 gets 1.12, while 103 gets a neutral 1.0.
    for (int y : {prev, year})
      for (int mo : {101, 103})
        LORGIS_TRY(add(*a, {{"YEAR", y}, {"MONTH", 1}, {"NPPLPU", mo}, {"PLACE", 5}, {"PURPOSE", T("К ")}, {"KOEFF", mo == 101 ? 1.12 : 1.0}, {"NPPOPER", 0}, {"DATEZAP", D(prev, 1, 1)}}));
  }
  if (auto* a = area("TARPF")) {
    // The last digit of the number makes the tariffs differ: 101 gives 153.3, 102 gives 154.3 and
    // 104 gives 156.3. The three are the nodes with the master flag.
    for (int y : {prev, year})
      for (int mo : {101, 102, 104})
        LORGIS_TRY(add(*a, {{"TYP", 2}, {"COD_LPU", mo}, {"DATE_TAR", D(y, 1, 1)}, {"DATE_END", D(y, 12, 31)}, {"TARIF", 152.3 + mo % 10}}));
  }
  // Operators: the automatic operator 0 and a demo operator whose
  // password the first login sets. The demo operator works as the fund's
  // economist: rights level 2, which may edit the withheld sums, plans,
  // other financing, permitted tariff codes and coefficients.
  if (auto* a = area("OPR")) {
    LORGIS_TRY(add(*a, {{"NPP", 0}, {"NAME", Value(automatic_operator_name())}, {"PREDIT", 1}}));
    // The level must be the same constant that the EDT rows below use, since PREDIT is what links
    // an operator to the tables listed there.
    LORGIS_TRY(add(*a, {{"NPP", 1}, {"NAME", T("Демонстрационный оператор")}, {"PREDIT", kEconomistLevel}}));
  }
  if (auto* a = area("EDT")) {
    // The list comes from economist_tables(), so a change of these rights belongs there and not
    // here.
    for (const char* alias : economist_tables())
      LORGIS_TRY(add(*a, {{"PREDIT", kEconomistLevel}, {"TABALIAS", Value(alias)}}));
  }
  return ok_status();
}

// The help file of the installation, made from the delivered help text.
Status write_delivered_help(const std::string& source, const std::string& root) {
  // The source is read and parsed before anything is written, so an unreadable or malformed help
  // text leaves the help file in root as it was.
  auto text = platform::read_whole_file(source);
  if (!text.ok()) return text.take_error();
  auto help = help_from_source(*text);
  if (!help) return make_error(ErrorKind::kCorrupt, "not a help export", source, "install");
  return platform::replace_whole_file(platform::path_in_folder(root, kHelpFileName), help_file_bytes(*help));
}

}  // namespace

// The subfolder names must stay equal to those build_installation creates; note that CPATHTMP
// points to REPORT. Every path ends with a slash, because callers append file names directly. An
// empty folder gives relative paths such as "DAT/".
AppSettings installation_settings(const std::string& folder) {
  std::string root = slash(folder);
  AppSettings settings = make_app_settings();
  settings.CPATHDAT = root + "DAT/";
  settings.CPATHPRJ = root + "PRJ/";
  settings.CPATHECO = root + "ECO/";
  settings.CPATHMED = root + "MED/";
  settings.CPATHEXP = root + "EXPORT/";
  settings.CPATHIMP = root + "IMPORT/";
  settings.CPATHDOC = root + "DOC/";
  settings.CPATHTMP = root + "REPORT/";
  return settings;
}

// An empty folder name is taken as the current directory. The setup table alone decides, and it is
// written before the dictionary's tables are made, so true does not show that a build ran to its
// end.
bool installation_exists(const std::string& folder) {
  auto dat = platform::resolve_in_folder(slash(folder).empty() ? "." : folder, "DAT");
  return dat.ok() && platform::resolve_in_folder(*dat, "SETUP.DBF").ok();
}

Status build_installation(const InstallOptions& o) {
  std::string root = slash(o.folder);
  // Without this stop an empty root would make every path below relative and spread the
  // installation over the current directory.
  if (root.empty()) return make_error(ErrorKind::kArgument, "no installation folder given");
  // Clears what an earlier operation may have recorded, so that a full disk reported by failure()
  // below belongs to this build.
  platform::forget_disk_full();
  int year = o.year, month = o.month;
  // Year and month are filled separately, so a given value is kept when the other one is 0.
  // tm_year counts from 1900 and tm_mon from 0: 125 and 0 become 2025 and 1.
  if (year == 0 || month == 0) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    if (year == 0) year = tm.tm_year + 1900;
    if (month == 0) month = tm.tm_mon + 1;
  }
  // EXPERT and EXCHANGE have no path in installation_settings; the setup table names them. A
  // folder that already exists is not an error for create_directories, and passing ec makes a
  // failure come back as a code instead of an exception.
  for (const char* sub : {"DAT", "PRJ", "ECO", "MED", "EXPORT", "IMPORT", "DOC", "REPORT", "EXPERT", "EXCHANGE"}) {
    std::error_code ec;
    std::filesystem::create_directories(platform::os_name(root + sub), ec);
    if (ec) return make_error(ErrorKind::kWrite, "cannot create the folder: " + ec.message(), root + sub, "install");
  }
  // The dictionary in the project folder.
  auto defs = load_dictionary_source(o.dictionary_source);
  if (!defs.ok()) return defs.take_error();
  // Must come before MAKEAFBP, which is given this same PRJ folder.
  LORGIS_TRY(write_dictionary_tables(*defs, root + "PRJ/"));
  LORGIS_TRY(write_setup(root + "DAT/"));
  if (!o.help_source.empty()) LORGIS_TRY(write_delivered_help(o.help_source, root));

  // Every table of the dictionary, then the year tables of this and the
  // previous year.
  AppSettings settings = installation_settings(root);
  // Declared before ws, which receives its address: locals are destroyed in reverse order, so the
  // table outlives the workspace.
  expr::MemvarTable memvars;
  publish_folders(settings, memvars);
  storage::Workspace ws(&memvars);
  // Records the dialogs in a transcript, so the build can run unattended; the lines starting with
  // "ask " are inspected afterwards.
  screen::RecordingDialog dialog;
  DataDictionary dictionary(settings, ws, memvars, dialog, root);
  // A full disk takes precedence over the general message, because it is the cause the caller can
  // act on. Otherwise the recorded questions are appended to the text, since the dictionary calls
  // themselves return just true or false.
  auto failure = [&](std::string what) {
    if (auto full = platform::first_disk_full()) return *full;
    std::string out = what;
    for (const auto& l : dialog.transcript())
      if (l.rfind("ask ", 0) == 0) out += "; " + l;
    return make_error(ErrorKind::kWrite, out, root, "install");
  };
  // Comes before the MAKEOFBP calls, which create tables from the dictionary opened here.
  if (!dictionary.MAKEAFBP(settings.CPATHPRJ)) return failure("the dictionary could not be opened");
  // With year 2025 this makes VED2024, PAR2024, VED2025 and PAR2025 in the DAT folder. The demo
  // tariffs and coefficients cover the same two years.
  for (int y : {year - 1, year}) {
    std::string ys = std::to_string(y);
    if (!dictionary.MAKEOFBP("", "VED", settings.CPATHDAT + "VED" + ys, {}) ||
        !dictionary.MAKEOFBP("", "PAR", settings.CPATHDAT + "PAR" + ys, {}))
      return failure("the year tables of " + ys + " could not be created");
  }
  // A question asked during creation counts as a failure even when every call returned true,
  // because no user was there to answer it. The check stands before the demo rows, so none are
  // written into doubtful tables.
  for (const auto& l : dialog.transcript())
    if (l.rfind("ask ", 0) == 0) return failure("creating the tables");

  // Demo data: reference tables through the start-up opening. The
  // statement rows are not written here: the set-up makes them by
  // importing generated files (demo/demo_statements.h).
  if (!dictionary.OPENFILES()) return failure("the tables could not be opened");
  LORGIS_TRY(demo_reference(ws, year));
  // Closing is part of the build and its status is checked, so an error met while closing the
  // tables is not lost in a destructor.
  LORGIS_TRY(ws.close_all());
  return ok_status();
}

}  // namespace lorgis::app
