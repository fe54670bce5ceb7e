// The report dialog's fields as one table: labels, the forms and years they
// show in, their values and what leaving a field does to the others.
#include "forms/road/dialog_fields.h"

#include <algorithm>

#include "forms/road/payment_kinds.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using C = ReportChoices;

bool in(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// Kinds of care with the outpatient tariff-payment list.
bool outpatient_kind(int vid) { return vid == 1 || (vid >= 16 && vid <= 19); }

// The stationary-source kind stays for these kinds of care and years.
bool keeps_source(int vid, int source, int year, bool ambulatory_from_2020) {
  // Codes 0, 1 and 3 count as small. VID 15 also keeps 2 and 4, since its test is only an upper
  // bound. In 2016, for example, VID 1 keeps source 3 but loses 4, while VID 15 keeps both. Before
  // 2015 nothing passes here; kinds that keep any source are tested by the callers.
  const bool small = source <= 1 || source == 3;
  if (vid == 1 && year >= 2015 && small) return true;
  if (vid == 15 && year >= 2015 && source <= 4) return true;
  return ambulatory_from_2020 && year >= 2020 && small;
}

// --- consequences of leaving the kind of care, by form ----------------------

bool leave_kind_simple(DialogState& s) {
  // The field that edits VIDSTAC exists in forms 4, 6 and 10. Forms 1, 8 and 9, which use this
  // function, give the user no way to change it, so it goes back to 0.
  s.c.VIEWSPEC = s.c.VID == 2;
  PVIDPF(s.r, s.c.VID, s.year);
  s.c.VIDSTAC = 0;
  return true;
}

bool leave_kind_speciality(DialogState& s) {
  // Form 2 offers the kinds 6 to 9, and subtracting 5 turns them into 1 to 4 for SETDOCT: VID 8
  // passes 3. The result is written through the pointer, so it outlasts the dialog. Without a
  // search or a pointer the step is skipped and the focus may still move on.
  if (s.search != nullptr && s.speciality != nullptr) *s.speciality = SETDOCT(s.road, *s.search, s.c.VID - 5, true);
  return true;
}

// Brings the other choices in line with the new kind of care. Most of the resets cover fields that
// the new kind locks: a value left there would still take part in the report although the user
// could no longer change it. It never refuses the value.
bool leave_kind_form4(DialogState& s) {
  C& c = s.c;
  const int y = s.year;
  c.VIEWSPEC = c.VID == 2;
  PVIDPF(s.r, c.VID, y);
  // PROFIL goes to 0 where its field becomes locked, and for VID 3 when the code is above 2. VID
  // 17 and 18 start from 3 instead; leave_breakdown later lets the user keep 1, 2 or 3 for them.
  if (in(c.VID, {11, 12}) || (c.VID == 2 && c.VIDSTAC == 2) || (c.VID == 3 && c.PROFIL > 2))
    c.PROFIL = 0;
  else if (in(c.VID, {17, 18}))
    c.PROFIL = 3;
  // VID 2 and 13 keep any source. VID 3 and 18 keep 0, 1 or 3 from 2020 on. Going from VID 2 with
  // source 2 to VID 1 in 2016 therefore sets VIDSTAC to 0.
  const bool keep = in(c.VID, {2, 13}) || keeps_source(c.VID, c.VIDSTAC, y, in(c.VID, {3, 18}));
  if (!keep) c.VIDSTAC = 0;
  if (c.VID == 13) c.VIDMO = 0;
  // These cases follow the editable tests of the two VIDTAR fields, so change them together. VID 3
  // is spared in 2013 because its field can be edited in that year.
  if (in(c.VID, {13, 11}) || (c.VID == 12 && y >= 2015) || (c.VID == 3 && y != 2013)) c.VIDTAR = 1;
  if (c.VID == 13) c.VIDLONG_R = 0;
  if (!in(c.VID, {1, 17}) && y >= 2013) c.VIDATT = 1;
  return true;
}

// The form 6 counterpart of leave_kind_form4. It has its own rules for VIDMZ and VIDKOEF and
// leaves PROFIL alone, because form 6 has no field for it.
bool leave_kind_form6(DialogState& s) {
  C& c = s.c;
  const int y = s.year;
  PVIDPF(s.r, c.VID, y);
  if (!in(c.VID, {1, 16, 17}) && y >= 2013) c.VIDATT = 1;
  if (c.VID == 4 && y < 2016) c.VIDMZ = 2;
  if (in(c.VID, {4, 5, 16})) c.VIDKOEF = 0;
  // VID 3 keeps its VIDTAR when VIDPAR is 20 or the year is 2013, the same two exceptions that
  // leave the 2011-2013 field editable for it.
  if ((c.VID == 4 && y < 2015) || c.VID == 11 || (c.VID == 12 && y >= 2015) ||
      (c.VID == 3 && c.VIDPAR != 20 && y != 2013))
    c.VIDTAR = 1;
  // From 2020 the kinds 3, 16 and 18 upwards keep the sources 0, 1 and 3. VID 16 with source 3
  // keeps it in 2021 but drops to 0 in 2019.
  const bool keep = c.VID == 2 || keeps_source(c.VID, c.VIDSTAC, y, c.VID == 3 || c.VID == 16 || c.VID >= 18);
  if (!keep) c.VIDSTAC = 0;
  return true;
}

// Form 10 does not call PVIDPF and tests the source itself, because here VID 14 keeps any source
// as VID 2 does. Example: choosing VID 3 in 2018 sets VIDATT to 1, VIDTAR to 1, VIDMZ to 2 and
// VIDSTAC to 0.
bool leave_kind_form10(DialogState& s) {
  C& c = s.c;
  const int y = s.year;
  if (!in(c.VID, {1, 10, 14}) && y >= 2013) c.VIDATT = 1;
  if ((c.VID == 4 && y < 2015) || c.VID == 3) c.VIDTAR = 1;
  if ((c.VID == 4 && y < 2016) || (c.VID == 3 && y < 2020)) c.VIDMZ = 2;
  const bool small = c.VIDSTAC <= 1 || c.VIDSTAC == 3;
  const bool keep = in(c.VID, {2, 14}) || (c.VID == 1 && y >= 2015 && small) || (c.VID == 3 && y >= 2020 && small);
  if (!keep) c.VIDSTAC = 0;
  return true;
}

// --- other consequences -------------------------------------------------------

bool leave_source(DialogState& s) {
  // The two adjustments come before the check, so they apply even when the source is then refused.
  // VIDTAR 7 and 8 cannot stand with the sources 2, 3 or 7 and above and go back to 1.
  C& c = s.c;
  if (in(c.VID, {1, 14}) && c.VIDSTAC == 3) c.VIDATT = 1;
  if (in(c.VIDTAR, {7, 8}) && (in(c.VIDSTAC, {2, 3}) || c.VIDSTAC >= 7)) c.VIDTAR = 1;
  const int v = c.VIDSTAC;
  // Decides which sources each kind accepts. VID 2 and 13 take any. For VID 15 source 2 is
  // accepted from 2023, and source 4 is refused from 2017 to 2022 but accepted before and after.
  // VID 14 takes 0, 1, 3 and 4; the next group takes the same without 4. Other kinds are not
  // checked.
  if (in(c.VID, {2, 13})) return true;
  if (c.VID == 15) return !in(v, {7, 8}) && !(v == 2 && s.year < 2023) && !(v == 4 && s.year >= 2017 && s.year <= 2022);
  if (c.VID == 14) return in(v, {0, 1, 3, 4});
  if (in(c.VID, {1, 3, 16}) || c.VID >= 18) return in(v, {0, 1, 3});
  return true;
}

bool leave_breakdown(DialogState& s) {
  C& c = s.c;
  // Corrects the value instead of refusing it, by the same limits as leave_kind_form4. With VID
  // 17, for instance, code 5 becomes 3 while 1 and 2 stay.
  if (c.VID == 3 && c.PROFIL > 2) c.PROFIL = 0;
  if (in(c.VID, {17, 18}) && (c.PROFIL == 0 || c.PROFIL > 3)) c.PROFIL = 3;
  return true;
}

bool leave_out_of_territory(DialogState& s) {
  // The VIDRAZR field of forms 4 and 6 can be edited only while VIDEXT is 1. Once VIDEXT is back
  // at 0, its value returns to 1, a code both forms offer.
  if (s.c.VIDEXT == 0) s.c.VIDRAZR = 1;
  return true;
}

// Code 3 is accepted for VID 2 only; with another kind the focus stays on the field.
bool leave_index_coefficient(DialogState& s) { return !(s.c.VIDKOEF == 3 && s.c.VID != 2); }

// --- editable-when -------------------------------------------------------------

bool no_out_of_territory(const DialogState& s) { return s.c.VIDEXT == 0; }
bool out_of_territory(const DialogState& s) { return s.c.VIDEXT == 1; }
// TYP 0 stands for the highlighted row, so the row's parent decides then; any wider selection
// passes whatever the parent.
bool whole_selection(const DialogState& s) { return s.row_parent == 0 || s.row_parent == 27 || s.c.TYP != 0; }

// The listed kinds are locked when VIDMO is 2, while VID 4 from 2016 ignores VIDMO. VID 12 has a
// gap: it is listed up to 2014 and again from 2021, but not from 2015 to 2020.
bool payment_editable(const DialogState& s) {
  const int vid = s.c.VID;
  const bool listed = vid == 1 || vid == 5 || (vid >= 16 && vid <= 19) || (vid == 12 && s.year <= 2014) ||
                      (in(vid, {11, 12}) && s.year >= 2021);
  return (listed && s.c.VIDMO != 2) || (vid == 4 && s.year >= 2016);
}

bool attachment_period(const DialogState& s) {
  // Year and month are joined as text, so 2009 and month 3 give "200903". The padding is needed
  // because the comparison is by characters: "20093" would sort after "200912". The two settings
  // must have the same six-digit form; both ends of the period are included.
  const std::string period = std::to_string(s.year) + xbase::strzero(s.r.NBEG, 2);
  const auto& st = s.road.settings;
  return period >= st.CBEGATTACH && period <= st.CENDATTACH && s.c.VIDEXT != 1;
}

// The first test applies to every form that uses the field, the second to form 10 alone. VID 14
// with source 3 is locked here, which is why leave_source sets VIDATT to 1 for that pair.
bool attachment_from_2013(const DialogState& s) {
  const C& c = s.c;
  if (outpatient_kind(c.VID) && s.r.NVIDPF == 4) return true;
  return s.form == 10 && (in(c.VID, {1, 10}) || (c.VID >= 16 && c.VID <= 19) || (c.VID == 14 && c.VIDSTAC != 3)) &&
         c.VIDMO != 2;
}

bool out_of_territory_editable(const DialogState& s) {
  const C& c = s.c;
  // The code tested changes in 2014 because the VIDOTH list does: "по расч.вед." is 1 in the
  // 2009-2011 field, "по р/вед" is 3 in the field from 2014. Once VIDEXT is 1, the kind of care
  // and VIDOTH are locked in turn, so the user must set it back to 0 to change them.
  const bool kind = (c.VIDOTH == 1 && s.year < 2014) || (c.VIDOTH == 3 && s.year >= 2014);
  return c.VID == 2 && kind && c.VIDATT == 1 && c.VIDKOEF == 0 && c.VIDFMBA == 0;
}

// Reads the row on which DOC stands at the moment of the call, so the answer follows the table's
// position. A missing table, end of file, a failed read or a value that is not a number gives
// false.
bool speciality_is_outpatient(const DialogState& s) {
  storage::WorkArea* doc = s.road.ws.find("DOC");
  if (doc == nullptr || doc->eof()) return false;
  auto v = doc->get("FUNICUM");
  return v.ok() && v->is_number() && static_cast<int>(v->num()) == 1;
}

// --- lists made at run time --------------------------------------------------

std::vector<ShownValue> selection_values(const DialogState& s) {
  // The meaning of a code depends on the form and the row. Code 1 is "Все территории" in form 4 on
  // a row with parent 0, but "Все МО" or "Все районы" in form 10, where the territories are code
  // 2. In the last branch the districts caption also needs parent 27.
  const bool districts = s.road.settings.LRAION;
  const std::string mos(districts ? "Все районы"_cp : "Все МО"_cp);
  std::vector<ShownValue> out = {{0, s.row_name}};
  if (s.form == 8) {
    out.push_back({1, mos});
  } else if (s.form >= 9 && s.form <= 11) {
    out.push_back({1, mos});
    out.push_back({2, std::string("Все территории"_cp)});
  } else if (s.row_parent == 0) {
    out.push_back({1, std::string("Все территории"_cp)});
  } else {
    out.push_back({1, std::string(districts && s.row_parent == 27 ? "Все районы"_cp : "Все МО"_cp)});
  }
  return out;
}

std::vector<ShownValue> purpose_values(const DialogState& s) {
  std::vector<ShownValue> out;
  for (const app::PurposeItem& p : s.road.par_purposes) out.push_back({p.code, p.text});
  return out;
}

// Copied into the table at the first dialog_fields() call, so that call must not come from another
// file's static initialization, which may run before this list is built.
const std::vector<ValueSpec> kYesNo = {{1, "да"_cp}, {0, "нет"_cp}};

}  // namespace

const std::vector<FieldSpec>& dialog_fields() {
  // Built once, on the first call, and shared by all later dialogs. Entries must therefore not
  // capture a state: whatever depends on the form, year or choices is a function that receives the
  // state when it is asked.
  static const std::vector<FieldSpec> table = [] {
    std::vector<FieldSpec> t;
    // Designated initializers must follow the order of the members in FieldSpec, for example
    // .present before .values and .editable before .on_leave; otherwise the entry does not
    // compile.
    auto add = [&t](FieldSpec f) { t.push_back(std::move(f)); };
    // The bits 4, 6 and 10 give 16 + 64 + 1024 = 1104; forms 4 and 6 alone give 80.
    const std::uint32_t k4_6_10 = forms_of({4, 6, 10});
    const std::uint32_t k4_6 = forms_of({4, 6});

    add({.label = "~Выборка"_cp, .member = &C::TYP, .forms = forms_of({1, 2, 4, 6, 7, 8, 9, 10, 11, 12}),
         .present = [](const DialogState& s) { return s.form != 7 || s.year < 2010; },
         .values_of = selection_values});
    // Several entries edit VID under this one label. Their form masks do not overlap, so a form
    // shows at most one of them, with its own codes and its own leaving rule. Keep the masks apart
    // when adding a form.
    const std::string_view kind = "~Вид мед.помощи"_cp;
    add({.label = kind, .member = &C::VID, .forms = forms_of({1, 8, 9}),
         .values = {{1, "поликлиника"_cp}, {2, "стационар"_cp}}, .editable = no_out_of_territory,
         .on_leave = leave_kind_simple});
    add({.label = kind, .member = &C::VID, .forms = forms_of({2}),
         .values = {{6, "АПМП"_cp}, {7, "стационар при пол-ке"_cp}, {8, "стоматология"_cp}, {9, "КС, ДС при КС"_cp}},
         .on_leave = leave_kind_speciality});
    // The number after a caption is the first year of the value. In 2012, code 15 is listed but
    // greyed, and codes 17 and 18 stay grey until 2018.
    add({.label = kind, .member = &C::VID, .forms = forms_of({4}),
         .values = {{1, "поликлиника"_cp}, {2, "стационар"_cp}, {15, "ДС всех типов"_cp, 2013},
                    {3, "параклиника"_cp}, {11, "диспансеризация"_cp, 2013}, {12, "мед.осмотры"_cp, 2013},
                    {17, "объемы и суммы в АПП"_cp, 2018}, {18, "объемы и суммы в стомат."_cp, 2018},
                    {13, "объемы МП(эксп.)"_cp, 2013}},
         .editable = no_out_of_territory, .on_leave = leave_kind_form4});
    add({.label = kind, .member = &C::VID, .forms = forms_of({6}),
         .values = {{1, "поликлиника"_cp}, {2, "стационар"_cp}, {16, "АПП+стомат."_cp, 2013},
                    {15, "ДС всех типов"_cp, 2013}, {3, "параклиника"_cp}, {4, "скорая помощь"_cp, 2013},
                    {11, "диспансеризация"_cp, 2013}, {12, "мед.осмотры"_cp, 2013}, {5, "объемы в пол-ке"_cp},
                    {17, "объемы и суммы в АПП"_cp, 2018}, {18, "объемы и суммы в стомат."_cp, 2018},
                    {19, "объемы и суммы в АПП+стомат."_cp, 2018}},
         .editable = no_out_of_territory, .on_leave = leave_kind_form6});
    add({.label = kind, .member = &C::VID, .forms = forms_of({10}),
         .values = {{1, "поликлиника"_cp}, {2, "стационар"_cp}, {3, "параклиника"_cp, 2015},
                    {4, "скорая помощь"_cp, 2013}, {10, "пол.+стац.+скор.пом."_cp},
                    {14, "вся МП (с 2015 г.)"_cp, 2015}},
         .on_leave = leave_kind_form10});
    add({.label = kind, .member = &C::VID, .forms = forms_of({12}),
         .values = {{1, "поликлиника"_cp}, {2, "стационар"_cp}, {3, "параклиника"_cp}}});
    add({.label = "~Вид паракл.пом."_cp, .member = &C::VIDPAR, .forms = forms_of({6}), .values_of = purpose_values,
         .editable = [](const DialogState& s) { return s.c.VID == 3; }});
    // Two years after a caption are the first and the last. In 2016 the codes 5, 7, 8 and 9 can be
    // chosen and 6 is grey; from 2017 all five are grey. An enabled code may still be refused by
    // leave_source for the current kind.
    add({.label = "~Вид МП"_cp, .member = &C::VIDSTAC, .forms = k4_6_10, .from = 2014,
         .values = {{0, "МП, вкл.ВМП,МП сверх БП ОМС,МП из МБТ(НСЗ) ФФОМС"_cp},
                    {1, "МП за искл.ВМП,МП сверх БП ОМС,МП из МБТ(НСЗ) ФФОМС"_cp},
                    {2, "ВМП"_cp},
                    {7, "ВМП за искл. ВМП из МБТ ФФОМС"_cp, 2016, 2016},
                    {8, "ВМП из МБТ ФФОМС"_cp, 2016, 2016},
                    {3, "МП сверх БП ОМС"_cp},
                    {4, "МП, вкл.ВМП,МП из МБТ(НСЗ) ФФОМС(за искл.МП сверх БП ОМС)"_cp},
                    {5, "МП, вкл.МП из МБТ(НСЗ) ФФОМС(за искл.ВМП,МП сверх БП ОМС)"_cp, 2015, 2016},
                    {6, "МП из НСЗ ФФОМС (2015 г.)"_cp, 2015, 2015},
                    {9, "МП из МБТ ФФОМС (2016 г.)"_cp, 2016, 2016}},
         .editable =
             [](const DialogState& s) {
               // Must agree with the keep rules of the leave_kind functions: a kind that is
               // editable here but not kept there would lose its source each time the kind field
               // is left.
               const int v = s.c.VID;
               return in(v, {2, 13, 14, 15}) || (v == 1 && s.year >= 2015) ||
                      ((v == 3 || v == 16 || v >= 18) && s.year >= 2020);
             },
         .on_leave = leave_source});
    add({.label = "~Мед.организации"_cp, .member = &C::VIDMO, .forms = k4_6_10, .from = 2013,
         .values = {{0, "все"_cp}, {1, "участв.в подуш.фин."_cp}, {2, "не участв.в подуш.фин"_cp}},
         .editable =
             [](const DialogState& s) {
               return (in(s.c.VID, {1, 5, 11, 12}) || (s.c.VID >= 16 && s.c.VID <= 19)) &&
                      (s.row_parent == 0 || s.row_parent == 27 || s.c.TYP != 0);
             }});
    add({.label = "~Оплата МП по тар."_cp, .forms = k4_6, .from = 2013, .kind = FieldKind::kPayment,
         .editable = payment_editable});
    // VIDTAR has one field for 2011-2013 and another for 2015, each with its own codes besides 1;
    // in other years neither appears. In 2013, codes 2, 3 and 5 are grey, 4 can be chosen, and 6
    // can be chosen in form 6 but is missing in the other forms.
    add({.label = "~МП оплачена по"_cp, .member = &C::VIDTAR, .forms = k4_6_10, .from = 2011, .to = 2013,
         .values = {{1, "Тер.программе"_cp}, {2, "Программе модернизации"_cp, 0, 2012},
                    {3, "Тер.пр-ме + ПМ(ГЛАВФОНД)"_cp, 0, 2012}, {4, "Тер.пр-ме + однокан.фин."_cp, 2012},
                    {5, "ТП + ПМ(ГЛАВФОНД) + ОКФ"_cp, 2012, 2012},
                    {6, "Одноканальное финансир."_cp, 2012, 9999, forms_of({6})}},
         .editable =
             [](const DialogState& s) {
               return !in(s.c.VID, {3, 4, 11, 13}) || (s.c.VID == 3 && (s.c.VIDPAR == 20 || s.year == 2013));
             }});
    add({.label = "~МП оплачена"_cp, .member = &C::VIDTAR, .forms = k4_6_10, .from = 2015, .to = 2015,
         .values = {{1, "за искл. ДопФинОб ТП ОМС"_cp}, {7, "вкл. ДопФинОб ТП ОМС"_cp},
                    {8, "по ДопФинОб ТП ОМС"_cp, 0, 9999, forms_of({6, 10})}},
         .editable = [](const DialogState& s) { return !in(s.c.VID, {3, 11, 12, 13}); }});
    add({.label = "~Объемы МП"_cp, .member = &C::VIDMZ, .forms = k4_6_10, .from = 2012,
         .values = {{0, "в рамках МЗ"_cp}, {1, "сверх МЗ"_cp}, {2, "все(кроме дог.ГПХ)"_cp},
                    {3, "по дог.ГПХ"_cp, 2015, 2015}},
         .editable = [](const DialogState& s) { return s.r.NVIDPF != 3 || s.year >= 2017; }});
    const std::uint32_t identification = forms_of({4, 6, 9, 10, 11});
    add({.label = "~Вид отчета"_cp, .member = &C::VIDOTH, .forms = identification, .from = 2009, .to = 2011,
         .values = {{1, "по расч.вед."_cp}, {2, "по идентиф."_cp}, {3, "по р/вед + идентиф."_cp}},
         .editable = [](const DialogState& s) { return !(s.c.VID == 3 || s.c.VIDTAR == 2 || s.c.VIDEXT == 1); }});
    const std::string_view given = "~Мед.помощь, оказанная"_cp;
    add({.label = given, .member = &C::VIDATT, .forms = forms_of({6, 9, 10}), .from = 2009, .to = 2010,
         .kind = FieldKind::kTwoRowList, .list_width = 47,
         .values = {{1, "МО всем гражданам (по перс.учету)"_cp}, {2, "всеми МО обл.гражд.,прикрепл.к МО-ФД(пилотам)"_cp},
                    {3, "МО в кач.МО-И гражд.,прикрепл.к МО-И(не пилотам)"_cp},
                    {4, "МО в кач.МО-И гражд.,прикрепл.к МО-ФД(пилотам)"_cp}},
         .editable = attachment_period});
    add({.label = "~Вкл.доплату за п/о неидент.Iкварт? "_cp, .member = &C::DOPLNOIDEN, .forms = forms_of({9, 10}),
         .from = 2009, .to = 2009, .kind = FieldKind::kYesNo, .list_width = 3, .values = kYesNo,
         .editable = [](const DialogState& s) { return s.c.VID == 1; }});
    // The same choice as the 2009-2011 field, but the codes have other meanings: 3 was "по р/вед +
    // идентиф." and is now "по р/вед". Setting it to 3 at each opening keeps a code saved under
    // the old meaning from being used here.
    add({.label = "~Вид отчета"_cp, .member = &C::VIDOTH, .forms = identification, .from = 2014,
         .values = {{1, "по МП,оказанной в отч.периоде"_cp}, {2, "по МП,оказанной ранее отч.пер."_cp}, {3, "по р/вед"_cp}},
         .editable = no_out_of_territory, .forced = 3});
    // The masks split the list: form 10 shows codes 1 and 2, forms 4 and 6 show 1, 3 and 4.
    add({.label = given, .member = &C::VIDATT, .forms = k4_6_10, .from = 2013, .kind = FieldKind::kTwoRowList,
         .list_width = 47,
         .values = {{1, "МО по файлу перс.учета"_cp},
                    {2, "МО с учетом МП,оказанной МО-Исполнителями"_cp, 0, 9999, forms_of({10})},
                    {3, "МО в кач.МО-И гражданам, не прикрепленным к ФД"_cp, 0, 9999, k4_6},
                    {4, "МО в кач.МО-И гражданам, прикрепленным к ФД"_cp, 0, 9999, k4_6}},
         .editable = attachment_from_2013});
    // Each code stands twice, with captions up to 2008 and from 2009. The flag leaves out the set
    // of the other years; without it the list would show six rows with every code doubled.
    add({.label = "~Финансирование"_cp, .member = &C::VIDFIN, .forms = forms_of({1, 2, 4, 6}),
         .values = {{1, "ч/з СМО"_cp, 0, 2008}, {2, "ч/з филиал"_cp, 0, 2008}, {3, "общее"_cp, 0, 2008},
                    {1, "застрахованных"_cp, 2009}, {2, "незастрахованных"_cp, 2009}, {3, "всех"_cp, 2009}},
         .values_outside_years_absent = true});
    // Outside 2005-2020 the field is gone and the choice becomes 3, "все", so that an earlier
    // selection does not go on limiting the report unseen.
    add({.label = "~Население"_cp, .member = &C::VIDPOP, .forms = forms_of({1, 2, 4, 6}), .from = 2005, .to = 2020,
         .values = {{1, "работающие"_cp}, {2, "неработающие"_cp}, {3, "все"_cp}}, .absent_value = 3});
    add({.label = "~Врач/профиль коек"_cp, .forms = forms_of({2}), .kind = FieldKind::kSpeciality});
    add({.label = "~В отчет?"_cp, .member = &C::FELD, .forms = forms_of({2}),
         .values = {{0, "Всех"_cp}, {1, "Фельдшера"_cp}}, .editable = speciality_is_outpatient});
    add({.label = "~Срок преб.в реан."_cp, .member = &C::VIDLONG_R, .forms = k4_6, .from = 2010, .to = 2013,
         .values = {{0, "все"_cp}, {1, "до 1 суток"_cp}, {2, "от 2 до 4 суток"_cp}, {3, "более 4 суток"_cp},
                    {4, "<1суток"_cp}, {5, "1 сутки"_cp}, {6, "2 суток"_cp}, {7, "3 суток"_cp}, {8, "4 суток"_cp},
                    {9, ">4 суток"_cp}, {10, "с преб.в реан."_cp}, {11, "без пребывания в реан."_cp},
                    {12, "все (б/указ.ср.преб.в реан.)"_cp, 0, 9999, forms_of({4})},
                    {13, "с преб.в реан.(б/указ.ср.преб.в реан.)"_cp, 0, 9999, forms_of({4})}},
         .editable = [](const DialogState& s) { return in(s.c.VID, {2, 13}); }});
    add({.label = "~По тарифам для"_cp, .member = &C::VIDFMBA, .forms = forms_of({4}), .from = 2010, .to = 2013,
         .values = {{1, "всех МО(кроме ФМБА)"_cp}, {2, "ФМБА"_cp}, {0, "всех МО"_cp}}, .editable = whole_selection});
    // The Roman numerals are plain ASCII letters, whose bytes are the same in CP866, so they need
    // no _cp.
    add({.label = "~Уровень оказан.МП"_cp, .member = &C::VIDCATEG, .forms = forms_of({4}),
         .values = {{0, "все уровни"_cp}, {1, "I"}, {2, "II"}, {3, "III"}, {4, "IV"}}, .editable = whole_selection});
    // FELD also serves form 2, with other captions. In form 4 it starts from 2 each time the
    // dialog opens.
    add({.label = "~Вид сети"_cp, .member = &C::FELD, .forms = forms_of({4}),
         .values = {{0, "Взрослая"_cp}, {1, "Детская"_cp}, {2, "Взр.+Дет."_cp}}, .forced = 2});
    add({.label = "~Вид МО(направ.)"_cp, .member = &C::VIDLPU, .forms = forms_of({6}),
         .values = {{0, "поликлиника"_cp}, {1, "стационар"_cp}, {2, "пол-ка+стац."_cp}},
         .editable = [](const DialogState& s) { return s.c.VID == 3; }});
    // When the field is absent the choice becomes 0. This matters to out_of_territory_editable,
    // which needs VIDKOEF 0: a leftover value would lock that field with nothing on the screen to
    // correct it.
    add({.label = "~Коэф.инд."_cp, .member = &C::VIDKOEF, .forms = forms_of({6}), .from = 2007, .to = 2012,
         .present = [](const DialogState& s) { return s.road.settings.LSETVIDKOEF; },
         .values = {{0, "общий"_cp}, {1, "терр."_cp}, {2, "на тариф"_cp}, {3, "на реан."_cp}},
         .editable = [](const DialogState& s) { return !in(s.c.VID, {4, 5}); },
         .on_leave = leave_index_coefficient, .absent_value = 0});
    add({.label = "~Спец.(проф.коек)"_cp, .member = &C::PROFIL, .forms = forms_of({4}),
         .values = {{0, "по тарифам ГЛАВФОНД"_cp}, {1, "по профилям МЗ"_cp}, {2, "по профилям МП (V002)"_cp},
                    {3, "по тарифам ГЛАВФОНД (без %)"_cp}, {4, "по КПГ"_cp, 2014}, {5, "по КПГ/КСГ"_cp, 2014}},
         .editable =
             [](const DialogState& s) {
               const C& c = s.c;
               return (in(c.VID, {1, 3, 17, 18}) || (in(c.VID, {2, 15}) && !in(c.VIDSTAC, {2, 7, 8}))) &&
                      c.VIDTAR != 2;
             },
         .on_leave = leave_breakdown});
    const StateTest with_out_of_territory = [](const DialogState& s) { return s.road.settings.LEXTMAIN; };
    add({.label = "~Иногородние"_cp, .member = &C::VIDEXT, .forms = k4_6, .present = with_out_of_territory,
         .values = {{0, "нет (все)"_cp}, {1, "да"_cp}}, .editable = out_of_territory_editable,
         .on_leave = leave_out_of_territory});
    add({.label = "~Др.рег.,безадр."_cp, .member = &C::VIDREG, .forms = k4_6, .present = with_out_of_territory,
         .values = {{0, "включать"_cp}, {1, "не включать"_cp}}, .editable = out_of_territory});
    // Codes 1 and 2 have one caption for form 6 and another for form 4, told apart by the masks.
    // The years 0 and 9999 are written out only to reach the mask, the last member of ValueSpec.
    add({.label = "~В разрезе"_cp, .member = &C::VIDRAZR, .forms = k4_6, .present = with_out_of_territory,
         .values = {{1, "МО; МО,тер-рий"_cp, 0, 9999, forms_of({6})}, {2, "тер-рий; тер-рий,МО"_cp, 0, 9999, forms_of({6})},
                    {3, "СМО; СМО,тер-рий"_cp, 0, 9999, forms_of({6})}, {1, "Коек"_cp, 0, 9999, forms_of({4})},
                    {2, "Коек,тер-рий"_cp, 0, 9999, forms_of({4})}},
         .editable = out_of_territory});
    add({.label = "~Тариф по МЭС"_cp, .member = &C::TARMES, .forms = k4_6, .from = 2011, .to = 2012,
         .values = {{1, "полный"_cp}, {2, "тариф ГЛАВФОНД"_cp}, {3, "полный+тариф ГЛАВФОНД"_cp}},
         .editable =
             [](const DialogState& s) {
               return s.c.VID == 2 && s.c.VIDOTH == 1 && s.c.VIDEXT == 0 && s.c.VIDTAR == 2;
             }});
    add({.label = "~По ПМ проф./спец."_cp, .member = &C::VIEWSPEC, .forms = forms_of({4}), .from = 2011, .to = 2012,
         .kind = FieldKind::kYesNo, .values = {{1, "раскрывать"_cp}, {0, "не раскрывать"_cp}},
         .editable = [](const DialogState& s) { return s.c.VIDOTH == 1 && s.c.VIDTAR == 2; }});
    add({.label = "Финанс.СМО"_cp, .forms = forms_of({7}), .kind = FieldKind::kInsurer});
    // In form 10 VIDRAZR has other codes, 0 and 1, so it is set to 0 at each opening and does not
    // start from a value chosen in form 4 or 6.
    add({.label = "~В разрезе"_cp, .member = &C::VIDRAZR, .forms = forms_of({10}),
         .values = {{0, "Всех МО"_cp}, {1, "Сам.поликлиник"_cp}},
         .editable = [](const DialogState& s) { return s.c.TYP >= 1 && s.c.VID == 1; }, .forced = 0});
    // The label has 29 characters, more than the default width of 18, so it gets a width of its
    // own and is padded to 36.
    add({.label = "~Договора по СМО объединять ?"_cp, .member = &C::ALLDOGSMO, .forms = forms_of({9, 10}), .to = 2010,
         .kind = FieldKind::kYesNo, .list_width = 3, .values = kYesNo, .label_width = 36});
    return t;
  }();
  return table;
}

bool field_present(const FieldSpec& f, const DialogState& s) {
  // The form number is used as a shift and must lie between 0 and 31. Both year limits are
  // inclusive, and the field's own test runs only after form and year have passed.
  if ((f.forms & (1u << s.form)) == 0 || s.year < f.from || s.year > f.to) return false;
  return !f.present || f.present(s);
}

std::vector<ShownValue> shown_values(const FieldSpec& f, const DialogState& s) {
  // A list made at run time replaces the fixed values entirely, so the masks and years below are
  // not applied to it.
  if (f.values_of) return f.values_of(s);
  std::vector<ShownValue> out;
  for (const ValueSpec& v : f.values) {
    // A value of another form is dropped, while one outside its years normally stays as a disabled
    // row. In form 4, "по КПГ" is therefore listed but grey in 2013 and can be chosen from 2014.
    if (v.forms != 0 && (v.forms & (1u << s.form)) == 0) continue;
    const bool in_years = s.year >= v.from && s.year <= v.to;
    if (!in_years && f.values_outside_years_absent) continue;
    out.push_back({v.code, std::string(v.caption), in_years});
  }
  return out;
}

std::string padded_label(const FieldSpec& f) {
  const auto width = static_cast<std::size_t>(f.label_width);
  // CP866 uses one byte per character, so size() counts characters. A label at or over its width
  // is returned whole, because padr would cut a longer one.
  return f.label.size() >= width ? std::string(f.label) : xbase::padr(f.label, f.label_width);
}

std::string dialog_title(int form) {
  switch (form) {
    case 1: return std::string("Средняя стоимость по территории"_cp);
    case 2: return std::string("Средняя стоимость по врач.специальности/профилю коек"_cp);
    case 4: return std::string("Итоги"_cp);
    case 6: return std::string("Сводный отчет"_cp);
    case 7: return std::string("Реестр договоров финасирования"_cp);
    case 8: return std::string("Расчет по методике"_cp);
    case 9: return std::string("Справка об оплате мед.услуг"_cp);
    case 10: return std::string("Сводная справка об оплате мед.услуг"_cp);
    case 11: return std::string("Справка об оплате стоматологии"_cp);
    case 12: return std::string("Объемы"_cp);
    // Numbers without a title, such as 3 and 5, give an empty string.
    default: return {};
  }
}

}  // namespace lorgis::forms
