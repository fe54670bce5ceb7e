// The choices of the report dialog and their keeping in the table REPORT:
// one record per operator, form and year, so that a form opens with what the
// operator chose last time. One table of the stored fields (name, member,
// default, years it is kept for) drives both the load and the save.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/workarea.h"

namespace lorgis::forms {

// The choices the form dispatcher takes, in its order of arguments.
struct ReportChoices {
  int KVART = 0;      // quarter 1-4, 0 a free period
  int TYP = 0;        // 0 the highlighted row, 1 all rows of the list, 2 all territories
  int VID = 1;        // report kind of care
  int VIDOTH = 1;     // report kind
  int VIDFIN = 1;     // financing: 1 insured, 2 uninsured, 3 all
  int VIDPOP = 3;     // population: 1 working, 2 non-working, 3 all
  int FELD = 0;       // form 2: feldsher visits only; form 4: network
  int VIDVED = 1;     // kept, shown by no field
  int VIDEXT = 0;     // out-of-territory patients
  int VIDRAZR = 1;    // breakdown
  int VIDREG = 0;     // other regions and patients without address: 0 include
  int VIDKOEF = 0;    // index coefficient kind
  int VIDLPU = 2;     // referring МО kind (paraclinic)
  int VIDPAR = 0;     // paraclinic purpose code
  int VIDATT = 1;     // care given by whom
  int VIDFMBA = 0;    // tariffs for which МО
  int VIDCATEG = 0;   // level of care
  int VIDLONG_R = 0;  // reanimation stay kind
  int PROFIL = 0;     // row breakdown of form 4
  bool DOPLNOIDEN = true;
  bool ALLDOGSMO = false;
  int VIDTAR = 1;     // tariff programme paid
  int TARMES = 3;     // tariff of the standards of care
  bool VIEWSPEC = false;
  int VIDMZ = 2;      // volumes within or above the state order
  int VIDMO = 0;      // МО in per-capita financing or not
  int VIDPF = 0;      // tariff-payment kind
  int VIDSTAC = 0;    // kind of care by source of money
  int VIDSMP = 2;     // the МО month report: split by insurer 1, not 2
  int VIDDOG = 2;     // the МО month report: split by financing contract 1, not 2
};

// What a REPORT record holds: the choices and the months of a free period.
struct SavedChoices : ReportChoices {
  int BEG = 0, END = 0;
};

// Whose and which record: operator code, form number, year of work.
struct ChoiceKey {
  int oper = 0;
  int form = 0;
  int year = 0;
};
// The bytes the record is sought by: STR(OPER_ID) + STR(MODE,2) + year.
std::string choice_key_bytes(const ChoiceKey& key);

// The defaults of a form with no record yet.
SavedChoices default_choices(int year);

// The choices of the key: the record's where it exists (the fields of
// other years and, without the out-of-territory list, the out-of-territory
// fields keep their defaults), else the defaults. A paraclinic purpose not
// among `purposes` (the year's codes) becomes the first of them.
SavedChoices load_report_choices(storage::WorkArea& report, const ChoiceKey& key, bool lextmain,
                                 const std::vector<int>& purposes);

// Writes the choices back: appends the key's record when it is missing,
// then writes every choice under the record lock (the out-of-territory
// fields only with `lextmain`). A record that cannot be locked is left as
// it is, without a message: the report has been made already. True when
// written.
bool save_report_choices(storage::WorkArea& report, const ChoiceKey& key, const SavedChoices& choices,
                         bool lextmain);

}  // namespace lorgis::forms
