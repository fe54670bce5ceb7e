// The choices of one call of the certificate engine FSPRAVKA, in the order
// the forms pass them; the defaults are those of a form 9 call.
#pragma once

#include <string>

namespace lorgis::certificates {

enum class Programme { kTp = 1, kPm = 2, kOkf = 3 };

struct EngineCall {
  // 2: kind of care 1 polyclinic, 2 hospital, 3 paraclinic, 4 ambulance.
  int kind = 1;
  // 3: report kind VIDOTH (1 pass 1, 2 pass 2, 3 both).
  int vidoth = 1;
  // 4: data pass: 1 rows without a treatment date, 2 rows with one.
  int pass = 1;
  // 5-7: the МО, its name and its territory's name.
  int mo = 0;
  std::string mo_name;
  std::string territory;
  // 9: month 1-12.
  int month = 1;
  // 10: VIDATT.
  int vidatt = 1;
  // 11: DOPLNOIDEN (the surcharge of the unidentified kept).
  bool doplnoiden = false;
  // 13: ALLDOGSMO (contracts joined per insurer).
  bool join_contracts = false;
  // 14: form 9 or 10.
  int form = 9;
  // 15: certificate programme.
  Programme programme = Programme::kTp;
  // 16-18: VIDTAR, VIDMZ, VIDMO (-1 no МО filter).
  int vidtar = 1;
  int vidmz = 2;
  int vidmo = -1;
  // 19: build executor sub-rows.
  bool subrows = true;
  // 20: care source filter of this call.
  int filter = 0;
  // 21-22: VID and VIDSTAC as chosen in the dialog (0: not given).
  int vid = 0;
  int vidstac = 0;
  // 23: paraclinic care included (before 2020 CT and MRT).
  bool paraclinic = true;
  // 24: additional financing included.
  bool extra_financing = false;
  // 25: the re-submitted rule (.F. when the user excluded or counted the
  // re-submitted volumes removed earlier for exceeding the state order).
  bool resubmitted_rule = true;
};

}  // namespace lorgis::certificates
