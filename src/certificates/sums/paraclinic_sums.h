// The paraclinic rows of the statement table PAR on the certificates
// (PSPRAVPAR, read after each scanning attachment pass of the engine) and
// the settlement of the paraclinic certificate (PSPRPAR). Paraclinic
// figures of the polyclinic and the hospital go into their rows; kind 3
// has its own rows: before 2020 sum, deductions, to pay; from 2020 the
// examination categories within and over the base programme.
#pragma once

#include <functional>
#include <string>

#include "certificates/engine/certificate_row.h"
#include "certificates/engine/engine.h"
#include "certificates/engine/statement_values.h"
#include "platform/result.h"
#include "storage/workspace.h"

namespace lorgis::certificates {

// What one paraclinic row holds besides the statement values.
struct ParaclinicValues {
  StatementValues row;  // МО, attachment, month, purpose, dates, codes, population slots
  int lpu_from = 0;     // the referring МО
  int stacionar = 0;    // 0 polyclinic, 1 hospital, 2 day hospital, 3 other
  int mut_fd = 0;       // 1: a mutual settlement of a fund-holder
};

// The speciality codes the paraclinic routing names.
struct ParaclinicSpecialities {
  int excluded_22_from = 2778, excluded_22_to = 2781;         // "22" not counted as its category from 2021
  std::vector<int> excluded_23{2777, 2766, 2767, 2768};       // "23" likewise
  std::vector<int> histology_ihc{2822, 2823};                 // over the base programme, "26"
  std::vector<int> glycated{3299, 3364};                      // "30" over the base programme
  std::vector<int> occult_blood{3300};
  std::vector<int> cervical_1{3301, 3366};
  std::vector<int> cervical_2{3302, 3367};
};
const ParaclinicSpecialities& paraclinic_specialities();

// One call: the engine's choices and the state of its attachment pass,
// and whether identification accounts are made.
struct ParaclinicCall : ScanState {
  bool lident = false;
  // The МО's paraclinic rows are read by the programme certificates
  // (before 2013; a rule of MORULE).
  bool programme_mo = false;
};

// Whether the call reads PAR at all (by year, kind, VID, the choices).
bool paraclinic_read(const ParaclinicCall& p);
// Whether a row is used; sets Vp.
bool paraclinic_row_used(const ParaclinicCall& p, const ParaclinicValues& v,
                         const std::function<bool(int mo)>& attach_holder, bool& volume);
// Adds the population slot `slot` of a used row to its rows (the
// financing row of its side and key, the executor sub-row).
void route_paraclinic(const ParaclinicCall& p, const ParaclinicValues& v, int slot, bool volume, CertTable& table,
                      const CertRow& tmpl, const FinancingNames& names,
                      const std::function<std::string(int mo)>& mo_name);

// PSPRAVPAR: walks PAR for the МО month in the order of its МО field and
// routes the rows used. PAR keeps its order and position.
Status PSPRAVPAR(storage::Workspace& ws, const ParaclinicCall& p, CertTable& table, const CertRow& tmpl,
                 const FinancingNames& names, const std::function<bool(int mo)>& attach_holder,
                 const std::function<std::string(int mo)>& mo_name);

// PSPRPAR: the paraclinic settlement of one side.
void PSPRPAR(CertSide& side, int year, int filter);

}  // namespace lorgis::certificates
