// The columns of SUMSMO and SUMSMOM by year and scope, the insurer groups and
// flows, and the row tests FSUMSMO and FSUMSMOM.

#include "editors/withheld_sums.h"

#include "app/lookup_fields.h"
#include "text/cp866.h"

namespace lorgis::editors {

using app::ColumnSpec;
using app::ShowWhen;

namespace {

// Captions, labels and names here are written as UTF-8 literals, while the screen texts are CP866,
// so a literal has to pass through this before it is stored or returned.
std::string cp(const char* utf8) { return text::from_utf8(utf8); }

// Years from..to, of the scopes and types given (empty: any).
ShowWhen when(int from, int to, std::vector<int> scopes = {}, std::vector<int> types = {}) {
  // Both end years belong to the range: when(2012, 2012) covers just 2012. An empty list leaves
  // its dimension open, so when(2013, 2014, {0}, {}) means those two years, scope 0, whatever the
  // type.
  ShowWhen w;
  w.year_from = from;
  w.year_to = to;
  w.scopes = std::move(scopes);
  w.types = std::move(types);
  return w;
}

// `shown` holds alternatives, so a column can come and go: AVANS appears up to 2009 and again in
// 2012. `edit_when` is a separate list, which lets a column be visible on rows where it cannot be
// edited.
ColumnSpec sum(const char* caption, const char* label, const char* field, int width, int decimals,
               std::vector<ShowWhen> shown, std::vector<ShowWhen> edit_when = {}) {
  ColumnSpec c;
  c.caption = cp(caption);
  c.label = cp(label);
  c.field = field;
  c.width = width;
  c.decimals = decimals;
  c.shown = std::move(shown);
  c.edit_when = std::move(edit_when);
  c.totalled = true;
  return c;
}

// The push order is the browser order. One field may appear under several captions, and then its
// year ranges must not overlap: MEE is split into 0..2014, 2015..2018 and 2019 onwards, so a given
// year shows it once. NOLICEN likewise changes both caption and format in 2009, from whole numbers
// to two decimals.
std::vector<ColumnSpec> make_sumsmo_columns() {
  std::vector<ColumnSpec> t;
  t.push_back(sum("Аванс", "Аванс", "AVANS", 11, 2, {when(0, 2009), when(2012, 2012)}));
  t.push_back(sum("Долг|пред.|периода", "Долг пред.периода", "DOLGPREV", 8, 0, {when(0, 2009)}));
  // Built by hand because it is a text and not a sum: it has no field of its own and is not marked
  // for totalling. The display function turns FIN_FLOW of the current row into its label each
  // time.
  ColumnSpec flow;
  flow.caption = cp("Финансовый поток");
  flow.width = 34;
  flow.shown = {when(2024, 9999, {}, {2})};
  flow.display = [](storage::WorkArea& a) { return flow_label(app::field_num(a, "FIN_FLOW")); };
  t.push_back(flow);
  t.push_back(sum("Долг|пред.|пер.ФД", "Долг пред.пер.ФД", "DOLGPREVFD", 10, 2,
                  {when(2009, 2009), when(2013, 2014, {0}, {}), when(2015, 9999, {9}, {0})}));
  t.push_back(sum("Долг|пред.пер.|МО-Заказ.", "Долг пред.пер.МО-Зак.", "DOLGPREPAR", 10, 2, {when(2015, 2019, {2}, {})}));
  t.push_back(sum("ВККМП", "ВККМП", "MEE", 11, 2, {when(0, 2014)}));
  t.push_back(sum("Снятие по|пр.№230", "Снятие по пр.№230", "MEE", 11, 2, {when(2015, 2018)}));
  t.push_back(sum("Снятие по|пр.№36", "Снятие по пр.№36", "MEE", 11, 2, {when(2019, 9999)}));
  // Shown for every type up to 2013, but editable on rows of type 0 only; FSS below follows the
  // same rule.
  t.push_back(sum("Нецелев|испол.|ср-в", "Нецел.испол.ср-в", "NOPURP", 10, 2, {when(0, 2013)}, {when(0, 9999, {}, {0})}));
  t.push_back(sum("ФСС", "ФСС", "FSS", 10, 2, {when(0, 2013)}, {when(0, 9999, {}, {0})}));
  t.push_back(sum("Част.|фондо-|держан.", "Част.фондодержан.", "FONDODER", 7, 0, {when(0, 2008, {0}, {})}));
  t.push_back(sum("Нелиц.|посещ.", "Нелицен.посещ.", "NOLICEN", 7, 0, {when(0, 2008, {0}, {})}));
  t.push_back(sum("Возмеще|но за-|страхов", "Возмещ.застрахов.", "NOLICEN", 10, 2, {when(2009, 2012)}));
  t.push_back(sum("Доп.|финанс.", "Доп.финансир.", "DOPFIN", 7, 0, {when(0, 2008, {1, 2, 3, 9}, {})}));
  t.push_back(sum("Погашен.|задолжен.|по ПФ", "Погашен.задолж.ФД", "DELDOLGFD", 10, 2, {when(2015, 9999, {9}, {0})}));
  return t;
}

// Scope 0 gets the polyclinic set, any other value the hospital set. The field names must also
// stand in kSumsmomSums, otherwise a row holding only the new sum would be taken for an empty one.
std::vector<ColumnSpec> make_sumsmom_columns(int scope) {
  std::vector<ColumnSpec> t;
  if (scope == 0) {
    t.push_back(sum("Нецелев|исп.ср.|14-х|подрост", "Нецел.исп.ср.14-х подрост", "NOPURP14", 10, 2, {}));
    t.push_back(sum("Нецелев|исп.ср.|спец.|ФФОМС", "Нецел.исп.ср.спец.ФФОМС  ", "NOPURPFF", 10, 2, {}));
    t.push_back(sum("Нецелев|исп.ср.|спец.|ГЛАВФОНД", "Нецел.исп.ср.спец.ГЛАВФОНД ", "NOPURPTF", 10, 2, {}));
    t.push_back(sum("ВККМП|14-х|подрост", "ВККМП 14-х подрост", "MEE14", 10, 2, {}));
    // The two columns of this centre are limited to 2012; the others of the set carry no year
    // condition.
    t.push_back(sum("Нецелев|исп.ср.|Центр|криз.бер.", "Нецел.исп.ср.ЦентрКризБер", "NOPURPCKB", 10, 2, {when(2012, 2012)}));
    t.push_back(sum("ВККМП|Центр|криз.бер.", "ВККМП ЦентрКризБер", "MEECKB", 10, 2, {when(2012, 2012)}));
    return t;
  }
  t.push_back(sum("Нецелев|исп.ср.|спец.|ФФОМС", "Нецел.исп.ср.спец.ФФОМС ", "NOPURPFF", 10, 2, {}));
  t.push_back(sum("Нецелев|исп.ср.|спец.|ГЛАВФОНД", "Нецел.исп.ср.спец.ГЛАВФОНД", "NOPURPTF", 10, 2, {}));
  t.push_back(sum("ВККМП|ФФОМС", "ВККМП ФФОМС", "MEEFF", 10, 2, {}));
  t.push_back(sum("ВККМП|ГЛАВФОНД", "ВККМП ГЛАВФОНД", "MEETF", 10, 2, {}));
  t.push_back(sum("Возмеще|но за-|страхов|ФФОМС", "Возмещ.застрахов.ФФОМС ", "NOLICENFF", 10, 2, {}));
  t.push_back(sum("Возмеще|но за-|страхов|ГЛАВФОНД", "Возмещ.застрахов.ГЛАВФОНД", "NOLICENTF", 10, 2, {}));
  t.push_back(sum("ФСС|ФФОМС", "ФСС ФФОМС", "FSSFF", 10, 2, {}));
  t.push_back(sum("ФСС|ГЛАВФОНД", "ФСС ГЛАВФОНД", "FSSTF", 10, 2, {}));
  return t;
}

// Indexed by the type number 0..2 and also picked by index in the menus, so the order is fixed.
const char* const kTypes[] = {"МП за искл. МП сверх БП ОМС", "ВМП", "МП сверх БП ОМС"};

}  // namespace

// Built on the first call and kept for the life of the program, so callers may hold the reference.
const std::vector<ColumnSpec>& sumsmo_columns() {
  static const std::vector<ColumnSpec> t = make_sumsmo_columns();
  return t;
}

const std::vector<ColumnSpec>& sumsmom_columns(int scope) {
  static const std::vector<ColumnSpec> poly = make_sumsmom_columns(0), hosp = make_sumsmom_columns(1);
  return scope == 0 ? poly : hosp;
}

// Scope 9 is named by its type alone. Other scopes give the scope, then the type unless it is 0:
// (1, 0) gives "стац", (1, 1) gives "стац, ВМП". Unknown numbers appear as digits, so (7, 5) gives
// "7, 5".
std::string FNAMEMP(int stac, int typ_stac) {
  auto type_name = [](int t) { return t >= 0 && t <= 2 ? cp(kTypes[t]) : std::to_string(t); };
  if (stac == 9) return type_name(typ_stac);
  std::string s;
  switch (stac) {
    case 0: s = cp("пол-ка"); break;
    case 1: s = cp("стац"); break;
    case 2: s = cp("пар-ка"); break;
    case 3: s = cp("ск.пом."); break;
    default: s = std::to_string(stac); break;
  }
  if (typ_stac != 0) s += ", " + type_name(typ_stac);
  return s;
}

std::string kind_text(int stac, int typ_stac) {
  if (stac == 2) return cp("параклиника");
  return typ_stac == 0 ? cp(kTypes[0]) : cp(kTypes[2]);
}

// A code outside 0..2 is shown as its number, which keeps a bad value visible and the array index
// in range.
std::string population_short(int pop) {
  static const char* const k[] = {"работ.", "нераб.", "р+н"};
  return pop >= 0 && pop <= 2 ? cp(k[pop]) : std::to_string(pop);
}

std::string population_label(int pop) {
  static const char* const k[] = {"работающее", "неработающее", "раб.+нераб."};
  return pop >= 0 && pop <= 2 ? cp(k[pop]) : std::to_string(pop);
}

// The years keep the wording in step with the period: group 2 ends in 2006, groups 3 and 4 cover
// 2007..2008, group 5 only 2009. Group 1 is offered throughout.
const std::vector<InsurerGroup>& insurer_groups() {
  static const std::vector<InsurerGroup> g = {
      {1, cp("финанс.СМО"), 0, 9999},           {2, cp("всех СМО"), 0, 2006},
      {3, cp("всех СМО+незастрах."), 2007, 2008}, {4, cp("недейств.СМО+незастр."), 2007, 2008},
      {5, cp("действ.СМО"), 2009, 2009},         {6, cp("незадейств.договорами"), 2006, 2007}};
  return g;
}

// The group codes run against the group numbers: 99 is group 2, 98 is 3, 97 is 4 and 96 is 5. Zero
// must be tested first, or it would fall through to group 1.
int group_of(int smo) {
  if (smo == 0) return 6;
  if (smo >= 96 && smo <= 99) return 101 - smo;
  return 1;
}

// Groups 2..5 mirror group_of, for example 101 - 4 = 97. Groups 1 and 6 have no code of their own
// and take `smofin` as passed.
int smo_of_group(int group, int smofin) { return group == 1 || group == 6 ? smofin : 101 - group; }

// Flows count from 1 and the array from 0, hence flow - 1. Anything outside 1..14 gives an empty
// text, so a row with flow 0 shows a blank cell.
std::string flow_label(int flow) {
  static const char* const k[] = {"ССХ,кардиол.(коронарография)",
                                  "ВМП",
                                  "Онкология в КС",
                                  "Стоматология (зубопротезир.)",
                                  "ЭКО криоперенос в ДС",
                                  "ЭКО криоперенос в АПП",
                                  "Онкология в ДС (лек.тер.ЗНО)",
                                  "Гистология, вкл.ИГХ",
                                  "КТ",
                                  "Исследов.гликир.гемоглобина в крови",
                                  "Исследов.кала на скрытую кровб",
                                  "Онкоскрин.на ЗНО шейки матки мет.жидк.цитол.",
                                  "Онкоскрин.на ЗНО шейки матки мет.Папаниколау",
                                  "Гистология (для исслед.последов в род.отд.)"};
  return flow >= 1 && flow <= 14 ? cp(k[flow - 1]) : std::string();
}

// Each scope has seven consecutive flows, so the order of the labels in flow_label matters: the
// first seven serve the general scopes, the last seven scope 2.
std::vector<int> flows_of_scope(int scope) {
  std::vector<int> out;
  const int first = scope == 2 ? 8 : 1;
  for (int f = first; f < first + 7; ++f) out.push_back(f);
  return out;
}

namespace {

// The sums of a row, by name. The key fields, the financial flow, the
// closing mark and the reconciled amount stand before them in the
// dictionary, and their order there may change: a position would take one
// of those for a sum (a closed row could then never be emptied).
constexpr std::string_view kSumsmoSums[] = {"AVANS", "DOLGPREV", "DOLGPREVFD", "DOLGPREPAR", "MEE",      "NOPURP",
                                            "FSS",   "FONDODER", "NOLICEN",    "DOPFIN",     "DELDOLGFD"};
// Covers the columns of both scopes together, since one table holds the rows of either.
constexpr std::string_view kSumsmomSums[] = {"NOPURP14", "NOPURPFF", "NOPURPTF",  "MEE14",     "NOPURPCKB", "MEECKB",
                                             "MEEFF",    "MEETF",    "NOLICENFF", "NOLICENTF", "FSSFF",     "FSSTF"};

// A negative slot means the table lacks the field; such names are dropped, so tables of differing
// structure can be tested without an error. The order of the list is kept.
template <std::size_t N>
std::vector<std::string> present(storage::WorkArea& area, const std::string_view (&names)[N]) {
  std::vector<std::string> out;
  for (std::string_view f : names)
    if (area.table().field_slot(f) >= 0) out.emplace_back(f);
  return out;
}

}  // namespace

std::vector<std::string> row_sum_fields(storage::WorkArea& area, bool modernisation) {
  return modernisation ? present(area, kSumsmomSums) : present(area, kSumsmoSums);
}

// The advance and the debts of earlier periods are not withheld: a row
// holding only them does not count.
bool FSUMSMO(storage::WorkArea& sumsmo) {
  // A row with only AVANS filled gives false, while any amount in MEE makes it count.
  std::vector<std::string> counted;
  for (std::string& f : row_sum_fields(sumsmo, false))
    if (f != "AVANS" && f.rfind("DOLGPREV", 0) != 0) counted.push_back(std::move(f));
  return !app::fields_empty(sumsmo, counted);
}

// The key fields before the sums (`SMO`, `POP`, `FIN_FLOW`) are filled on
// every row, so they cannot make a row count.
bool FSUMSMOM(storage::WorkArea& sumsmom) { return !app::fields_empty(sumsmom, row_sum_fields(sumsmom, true)); }

// Each choice carries its own scope, because the pick sets type and scope together.
std::vector<TypeChoice> type_choices(int item, int year) {
  if (item == 6 && year == 2014)
    return {{cp("КС за искл. ВМП и МП сверх БП ОМС"), 0, 1}, {cp("ВМП"), 1, 1}, {cp("МП сверх БП ОМС"), 2, 1}};
  if (item == 16 && year >= 2015 && year <= 2019)
    return {{cp(kTypes[0]), 0, 9}, {cp(kTypes[2]), 2, 9}};
  // Here two choices share type 2 and differ only in scope: 9 for the general one, 2 for
  // paraclinic.
  if (item == 16 && year >= 2020)
    return {{cp(kTypes[0]), 0, 9}, {cp("МП сверх БП ОМС (кроме пар-ки)"), 2, 9}, {cp("МП сверх БП ОМС по пар-ке"), 2, 2}};
  // Reached by all other items, and by 6 and 16 outside the years above. The single choice has no
  // caption because no menu is shown: item 6 in 2013 gives type 0, scope 1. An unlisted item falls
  // back to scope 0.
  int scope = 0;
  switch (item) {
    case 6: scope = 1; break;
    case 8: scope = 3; break;
    case 16: scope = 9; break;
    case 17: scope = 2; break;
    default: break;
  }
  return {{std::string(), 0, scope}};
}

// Splits the scopes as sumsmom_columns does, so the caption matches the columns shown.
std::string modernisation_caption(int scope) {
  return scope == 0 ? cp("Пол-ка. Мес.суммы по СМО по Прог.модернизации(ВККМП, нецел.исп.ср-в)")
                    : cp("Стац-р. Мес.суммы по СМО по Прог.модернизации(ВККМП,нецел.исп.ср-в,ФСС...)");
}

// Scope 9 has no prefix; it gets the empty text like any unlisted scope.
std::string scope_title(int scope) {
  switch (scope) {
    case 0: return cp("пол-ка,");
    case 1: return cp("стац.,");
    case 2: return cp("параклин.,");
    case 3: return cp("СкорПом.,");
    default: return std::string();
  }
}

}  // namespace lorgis::editors
