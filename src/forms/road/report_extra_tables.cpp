// Tables some old years' forms read beside the statements, opened for the
// time of the report dialog.
#include "forms/road/report_extra_tables.h"

#include "app/lookup_fields.h"
#include "app/startup.h"
#include "platform/file.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

// A folder text of the setup table (SETUP open, or read from the data
// folder's SETUP.DBF), trimmed.
std::string setup_text(app::Road& road, std::string_view field) {
  // Works in two ways. A SETUP that is already open belongs to the rest of the program, so it is
  // used in place and stays open; otherwise the file is opened here and closed again. A missing or
  // unreadable file gives an empty text, on which both callers open nothing.
  storage::WorkArea* setup = road.ws.find("SETUP");
  std::string value;
  if (setup != nullptr) {
    // Other code may rely on the current record of the open table, so its number is kept and gone
    // back to after the read.
    const std::uint32_t back = setup->recno();
    (void)setup->go_to(1);
    // In a table without records go_to(1) ends at eof, and the value stays empty.
    if (!setup->eof()) value = app::field_text(*setup, field);
    (void)setup->go_to(back);
    return std::string(xbase::alltrim(value));
  }
  const std::string path = platform::path_in_folder(road.settings.CPATHDAT, "SETUP.DBF");
  if (!platform::file_exists(path)) return {};
  auto a = road.ws.use(path, "SETUP", storage::ShareMode::kReadOnly);
  if (!a.ok()) return {};
  (void)(*a)->go_to(1);
  if (!(*a)->eof()) value = app::field_text(**a, field);
  (void)road.ws.close("SETUP");
  return std::string(xbase::alltrim(value));
}

// The program folder: the documents folder is always its "DOC" folder.
std::string program_folder(const app::AppSettings& s) {
  // For "/srv/app/DOC/" the end slash is dropped first, then everything after the last remaining
  // slash, which leaves "/srv/app/". Without the first step the result would be the documents
  // folder itself. A bare "DOC" gives an empty text.
  std::string doc = s.CPATHDOC;
  while (!doc.empty() && doc.back() == '/') doc.pop_back();
  const auto slash = doc.rfind('/');
  return slash == std::string::npos ? std::string() : doc.substr(0, slash + 1);
}

}  // namespace

// SETUP is looked up only when form and year match, so other reports leave it alone. The area
// selected before is selected again at the end, because opening tables may change the selection.
ExtraTables::ExtraTables(app::Road& road, int form, int year) : road_(road) {
  const int selected = road.ws.selected();
  if (year == 2006 && form >= 8 && form <= 11) open_june_2006(setup_text(road, "VED200606"));
  if ((year == 2010 || year == 2011) && (form == 9 || form == 10)) open_expertise(setup_text(road, "EXPERTIZ"));
  road.ws.select(selected);
}

ExtraTables::~ExtraTables() {
  const int selected = road_.ws.selected();
  // Closes just the aliases open() recorded; a table that could not be opened is not in the list.
  for (const std::string& alias : opened_) (void)road_.ws.close(alias);
  road_.ws.select(selected);
}

bool ExtraTables::open(const std::string& path, const std::string& alias, const std::vector<std::string>& indexes) {
  auto a = road_.ws.use(path, alias, storage::ShareMode::kReadOnly);
  if (!a.ok()) return false;
  // Recorded before the indexes are added, so the table is closed at the end even if an index
  // fails, which is not reported.
  opened_.push_back(alias);
  for (const std::string& index : indexes) (void)(*a)->add_index(index);
  // Order 1 is the first index of the list: for EXZ_HDR that is HEADER3.NTX, with HEADER6.NTX as
  // order 2.
  if (!indexes.empty()) (void)(*a)->set_order(1);
  return true;
}

void ExtraTables::open_june_2006(const std::string& folder) {
  if (folder.empty()) return;
  const std::string dir = app::FFULLPATH(folder, program_folder(road_.settings));
  // The name without extension serves the message alone. A missing file is passed over silently,
  // while one that exists but cannot be opened is told to the user.
  const std::string name = dir + "VED2006";
  if (!platform::file_exists(platform::path_in_folder(dir, "VED2006.DBF"))) return;
  if (!open(platform::path_in_folder(dir, "VED2006.DBF"), "VED0606", {platform::path_in_folder(dir, "VED20063.ntx")}))
    road_.dialog.tell(std::string("Сообщение|Невозможен коллективный доступ к файлу|"_cp) + name);
}

void ExtraTables::open_expertise(const std::string& folder) {
  if (folder.empty()) return;
  const std::string dir = app::FFULLPATH(folder, program_folder(road_.settings));
  // The seven files count as one set: if a single one is missing, none of the three tables is
  // opened.
  for (const char* file : {"HEADER.DBF", "HEADER3.NTX", "HEADER6.NTX", "KARTA.DBF", "KARTA1.NTX", "HISTORY.DBF",
                           "HISTORY1.NTX"})
    if (!platform::file_exists(platform::path_in_folder(dir, file))) return;
  auto in = [&dir](const char* file) { return platform::path_in_folder(dir, file); };
  (void)open(in("HEADER.DBF"), "EXZ_HDR", {in("HEADER3.NTX"), in("HEADER6.NTX")});
  (void)open(in("KARTA.DBF"), "EXZ_KRT", {in("KARTA1.NTX")});
  (void)open(in("HISTORY.DBF"), "EXZ_HST", {in("HISTORY1.NTX")});
}

}  // namespace lorgis::forms
