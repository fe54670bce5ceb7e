// The year menu, the year set-up (places and purposes of the year, the
// year tables VED and PAR with their relations) and the year loop of the
// interactive run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/app_settings.h"
#include "app/login.h"
#include "storage/workspace.h"

namespace lorgis::app {

class Startup;

// Items of the year menu: one per year table "ved????.dbf" of the data
// folder (sorted by name) as year + " год", then the year after the last
// one, or the current year when there is none. `first` is the 1-based item
// preselected: the current year when it has a table, else the first.
struct YearItems {
  std::vector<std::string> items;  // code page 866
  int first = 1;
};
YearItems year_menu_items(const std::string& data_folder, int current_year);

// MENUYEAR: the year chosen (four digits) or empty text on Esc.
std::string MENUYEAR(Road& road);

// Steps 1-4 of the year set-up: APLACE, APLACE1 (outpatient, hospital,
// paraclinic, ambulance) and the purposes, from PLAC and PURP. Returns
// the purpose menu of place 10 with its codes (AppSettings::APARPURPOSE
// holds the texts in the same order).
std::vector<PurposeItem> year_places(AppSettings& settings, storage::Workspace& ws, int year);
// The menu text of a paraclinic purpose: the purpose's COMMENT, with the
// texts the menu gives some codes of its own ("31", "29", the COVID-19
// RNA test "90").
std::string paraclinic_purpose_text(std::string_view code, std::string_view comment);

// A year table (file `name` + ".dbf" in `folder`, any case on disk) opened
// shared and writable under `alias`, in a new work area; an area already
// under the alias is closed first.
Result<storage::WorkArea*> open_shared_table(storage::Workspace& ws, std::string_view alias,
                                             const std::string& folder, const std::string& name);
// Its index files `name` + "1.ntx" to "4.ntx" (those that exist), order 1
// controlling, on the top row.
Status attach_year_indexes(storage::WorkArea& area, const std::string& folder, const std::string& name);
// The relations a statement area gets from the year set-up: DOC by the
// speciality, PURP by place and purpose, TAR by the tariff key of the year.
// The area's earlier relations are cleared first.
void relate_statement_rows(storage::Workspace& ws, std::string_view alias, int year);

// The year tables: creates ved/par (and ext before 2021) when missing or on
// rebuild, opens ved and par shared under VED and PAR with their four
// indexes and the relations of the year. False (after the message) when a
// table cannot be opened shared: the program ends.
bool open_year_tables(Road& road, const std::string& year);
void close_year_tables(storage::Workspace& ws);

// The year loop of the interactive run after start-up: login, temporary
// folders, year menu, year set-up, territory browser, exit question, and
// the last operator written to the workstation's setup copy.
void main_road(Road& road, Startup& startup);

}  // namespace lorgis::app
