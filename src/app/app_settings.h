// The main program's settings: one instance for the run, filled at start-up
// and passed by reference to every subsystem that reads them. Member names
// are the system's own (C text, N number, L logical, A array, B callback).
#pragma once

#include <any>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_settings.h"

namespace lorgis::app {

// One place of care of a year with its purposes (built by the year set-up).
struct PlaceOfCare {
  int code = 0;
  std::string name;                   // code page 866
  std::vector<std::string> purposes;  // purpose codes (C 2)
};

struct AppSettings {
  // Folders, absolute, ending in a path separator.
  std::string CPATHPRJ;  // data dictionary
  std::string CPATHDAT;  // data
  std::string CPATHECO;  // federal classifiers
  std::string CPATHMED;  // named only by dictionary folder expressions
  std::string CPATHEXP;  // export folder of accepted files
  std::string CPATHIMP;  // import folder of the workstation
  std::string CPATHDOC;  // saved reports
  std::string CPATHTMP;  // temporary files of reports and imports
  std::string CPATHVED;  // another statement database (inter-territorial variant), empty when unused
  std::string program_folder;  // PCEXEPATH, the installation: interactive imports make their working copies there

  // Print settings callback handed to the text viewer: (print format
  // number, file, document, show dialog, line length of a plain text,
  // overflow flag) -> whether it wrote the file. The document belongs to the
  // report layer above this one and travels as a pointer to it inside the
  // std::any. Installed at start-up (empty until then).
  using PrintSettingsHook =
      std::function<bool(int, const std::string&, const std::any&, bool, std::optional<int>, bool&)>;
  PrintSettingsHook BSETPRN;

  int NREGION = 0;       // territory entered in the territory browser
  bool LRAION = false;   // a district list is shown
  bool LAUTO = false;    // unattended run: no dialogs
  int NSETMONTH = 0;     // month of work 1..12
  std::string CFILEYEAR; // year chosen, C 4
  std::string CSETYEAR;  // year of the rules in force, C 4
  std::vector<PlaceOfCare> APLACE;                // places of care of the year, in PLAC order
  std::vector<std::vector<PlaceOfCare>> APLACE1;  // four groups of places
  std::vector<std::string> APARPURPOSE;           // paraclinic purposes of the year
  int MYPLACE = 1;                // place shown in the statement view
  std::string MYPURPOSE = "1 ";   // paraclinic purpose shown in the statement view
  std::string CNOVOROGD;  // specialty codes counted as newborn care
  std::string CONKOLOG;   // specialty codes counted as oncology
  bool LEXTMAIN = false;     // territory 27 entered before 2021: reports offer the out-of-territory choices
  bool LSETVIDKOEF = false;  // setup VIDKOEF: the report dialog offers the indexation choice

  // Fixed period boundaries ("YYYYMM").
  std::string CBEGPENS = "200605", CENDPENS = "200612";
  std::string CBEGKOLPENS = "200609";
  std::string CBEGSTATUS = "200509";
  std::string CBEGMEDIS = "200608";
  std::string CBEGIDENT = "200903", CENDIDENT = "201109";
  std::string CBEG15K = "201004";
  std::string CBEGLONGR = "201007";
  // Period boundaries from the setup table.
  std::string CBEGSUMKOEF, CBEG9K;
  std::string CBEGATTACH, CENDATTACH;

  // Labels of the stay-in-intensive-care codes (13 labels and an empty 14th)
  // and of the insurer-group codes 96..100 (code c is label 101 - c).
  std::vector<std::string> ALONG_R;
  std::vector<std::string> AVIDSMP;
  int NLASTVIDSMP = 96;

  // Printer ports and drive letters of this installation ("lorgis.cfg").
  platform::PlatformSettings platform;

  // Installation values the setup table supplies.
  std::string home_region;       // two-digit code of the home region
  std::string reconcile_folder;  // exchange folder of reconciliation protocols
  std::string pens_subsidy_smo;  // insurer that carried the pensioners' subsidy of 2006
};

// The start values of the members that have fixed ones (labels included).
AppSettings make_app_settings();

}  // namespace lorgis::app
