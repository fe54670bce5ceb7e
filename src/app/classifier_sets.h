// Sets of federal classifiers an import opens from CPATHECO for its run and
// closes at its end, and the dated lookups on them.
//
//   set                 tables (index files)                             notice
//   oncology            N002 N003 N004 N005 N021 N009 N012 (1, 2);        "Открытие классификаторов по онкологии"
//                       N001 N007 N010 N013 N014 N015 N016 N017 N019
//                       N008 N011 N020 N006 N018 (1); then N021 again
//                       with 1 to 6
//   devices and drugs   V031 V032 V036 UNITS GMDN PVLP (1)
//   rehabilitation      REABSPC REABUSL IROKSO (1), from the period 202206
//
// Each table is opened shared under an alias equal to its file name, with
// the index files file name + number + ".NTX". Tables bound to a diagnosis
// have index 1 diagnosis + code + begin date and index 2 diagnosis + begin
// date.
#pragma once

#include <string_view>

#include "app/app_settings.h"
#include "platform/result.h"
#include "screen/user_dialog.h"
#include "storage/workspace.h"
#include "xbase/value.h"

namespace lorgis::app {

// Opens the oncology set with its notice, N021 last with all six indexes.
Status POPEN_N(storage::Workspace& ws, const AppSettings& settings, screen::UserDialog& dialog);
// Opens the set of devices and drugs with its notice.
Status POPEN_H(storage::Workspace& ws, const AppSettings& settings, screen::UserDialog& dialog);
// Opens the rehabilitation set with its notice.
Status POPEN_R(storage::Workspace& ws, const AppSettings& settings, screen::UserDialog& dialog);
// Close the tables of a set that are open: oncology (N), devices and drugs
// (H), rehabilitation (R).
Status PCLOSE_N(storage::Workspace& ws);
Status PCLOSE_H(storage::Workspace& ws);
Status PCLOSE_R(storage::Workspace& ws);

// STR of the numeric field cField equals cKey, the date in the row's window.
Result<bool> FSEEKN001(storage::Workspace& ws, std::string_view cAlias, std::string_view cKey, std::string_view cField,
                       xbase::Date dDate);
// The same for a text field.
Result<bool> FSEEKN020(storage::Workspace& ws, std::string_view cAlias, std::string_view cKey, std::string_view cField,
                       xbase::Date dDate);
// Two codes, left-padded to 2 and 3.
Result<bool> FSEEKN008(storage::Workspace& ws, std::string_view cAlias, std::string_view cCode1,
                       std::string_view cCode2, std::string_view cFieldName1, std::string_view cFieldName2,
                       xbase::Date dDate);
// Codes bound to the diagnosis cMkb of the imported record: false when no
// diagnosis level has a valid row.
Result<bool> FSEEKN002(storage::Workspace& ws, std::string_view cAlias, std::string_view cCode,
                       std::string_view cCodeField, std::string_view cMkbField, xbase::Date dDate,
                       std::string_view cMkb);
// The same, but true when no diagnosis level has a valid row.
Result<bool> FSEEKN009(storage::Workspace& ws, std::string_view cAlias, std::string_view cCode,
                       std::string_view cCodeField, std::string_view cMkbField, xbase::Date dDate,
                       std::string_view cMkb);

}  // namespace lorgis::app
