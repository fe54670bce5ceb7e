// The year menu MENUYEAR, opening and relating the year tables, and the year loop
// of the interactive run.

#include "app/year_menu.h"

#include <algorithm>
#include <cctype>

#include "app/dictionary.h"
#include "app/lookup_fields.h"
#include "app/startup.h"
#include "app/territory_browser.h"
#include "platform/file.h"
#include "platform/folder_entries.h"
#include "screen/menu.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::app {

using xbase::Value;

namespace {

bool year_table_name(const std::string& name) {
  if (name.size() != 11) return false;
  std::string low = name;
  for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (low.compare(0, 3, "ved") != 0 || low.compare(7, 4, ".dbf") != 0) return false;
  return std::all_of(low.begin() + 3, low.begin() + 7, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

int year_of(const Value& v) { return v.is_date() && !v.date().empty() ? v.date().year() : 0; }

// Valid in the year: begins not after it and ends (if at all) not before it.
bool valid_in(storage::WorkArea& a, int year) {
  auto beg = a.get("DATEBEG");
  auto end = a.get("DATEEND");
  const int by = beg.ok() ? year_of(*beg) : 0;
  const int ey = end.ok() ? year_of(*end) : 0;
  return by <= year && (ey == 0 || ey >= year);
}

}  // namespace

YearItems year_menu_items(const std::string& data_folder, int current_year) {
  YearItems out;
  std::vector<std::string> names;
  if (auto list = platform::folder_entry_names(data_folder); list.ok())
    for (const auto& n : *list)
      if (year_table_name(n)) names.push_back(n);
  // Names differ in case between installations: sort by the year.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return a.substr(3, 4) < b.substr(3, 4); });
  const std::string suffix(" год"_cp);
  int next = current_year;
  int index = 0;
  for (const auto& n : names) {
    ++index;
    const std::string year = n.substr(3, 4);
    out.items.push_back(year + suffix);
    if (std::stoi(year) == current_year) out.first = index;
    next = std::stoi(year) + 1;
  }
  out.items.push_back(std::to_string(next) + suffix);
  return out;
}

std::string MENUYEAR(Road& road) {
  YearItems years = year_menu_items(road.settings.CPATHDAT, road.year_now());
  std::vector<screen::MenuItem> items;
  int n = 0;
  for (const auto& caption : years.items) items.push_back(screen::MenuItem::item(caption, ++n, true, Value("Step1")));
  auto status = road.status_text("Выберите год кл. ~ENTER~"_cp);
  road.push_help("Step1");
  const int chosen = screen::PMENU(road.wm, std::nullopt, std::nullopt, items, years.first);
  road.pop_help();
  if (chosen <= 0 || chosen > static_cast<int>(years.items.size())) return {};
  return years.items[static_cast<std::size_t>(chosen - 1)].substr(0, 4);
}

std::string paraclinic_purpose_text(std::string_view code, std::string_view comment) {
  if (code == "31") return std::string("Тестирование на наличие респираторных инфекций, включая вирус гриппа"_cp);
  if (code == "90") return std::string("Определение РНК COVID-19"_cp);
  std::string text(xbase::alltrim(comment));
  if (code == "29") text += std::string(" (ПЭТ/ОФЭКТ)"_cp);
  return text;
}

std::vector<PurposeItem> year_places(AppSettings& settings, storage::Workspace& ws, int year) {
  settings.APLACE.clear();
  settings.APLACE1.assign(4, {});
  settings.APARPURPOSE.clear();
  std::vector<PurposeItem> purposes;
  storage::WorkArea* plac = ws.find("PLAC");
  storage::WorkArea* purp = ws.find("PURP");
  if (plac == nullptr) return purposes;
  for (Status s = plac->go_top(); s.ok() && !plac->eof(); s = plac->skip(1)) {
    const int place = field_num(*plac, "PLACE");
    if (place == 8 || place == 11 || place == 12) continue;
    if (!valid_in(*plac, year)) continue;
    PlaceOfCare p;
    p.code = place;
    p.name = std::string(xbase::rtrim(field_text(*plac, "COMMENT")));
    const int kind = field_num(*plac, "FUNICUM");
    const std::size_t group = kind == 4 ? 1 : kind == 5 ? 2 : kind == 6 ? 3 : 0;
    settings.APLACE1[group].push_back(p);
  }
  for (auto& group : settings.APLACE1) {
    for (auto& p : group) {
      if (purp == nullptr || !purp->seek_key(str_n(p.code, 2)).ok()) continue;
      for (; !purp->eof() && field_num(*purp, "PLACE") == p.code; (void)purp->skip(1)) {
        if (!valid_in(*purp, year)) continue;
        const std::string code = field_text(*purp, "PURPOSE");
        p.purposes.push_back(code);
        if (p.code != 10) continue;
        PurposeItem item;
        item.code = static_cast<int>(xbase::val(code).value);
        item.text = paraclinic_purpose_text(code, field_text(*purp, "COMMENT"));
        purposes.push_back(item);
      }
    }
  }
  // APLACE in the order of PLAC, with the purposes found.
  for (Status s = plac->go_top(); s.ok() && !plac->eof(); s = plac->skip(1)) {
    const int place = field_num(*plac, "PLACE");
    for (const auto& group : settings.APLACE1)
      for (const auto& p : group)
        if (p.code == place) settings.APLACE.push_back(p);
  }
  if (year >= 2020) purposes.push_back({paraclinic_purpose_text("90", ""), 90});
  std::stable_sort(purposes.begin(), purposes.end(), [](const PurposeItem& a, const PurposeItem& b) {
    return xbase::upper(a.text) < xbase::upper(b.text);
  });
  for (const auto& p : purposes) settings.APARPURPOSE.push_back(p.text);
  return purposes;
}

namespace {

// Folder and base name of a year table as it lies on disk (any case).
std::string table_base(const std::string& folder, const std::string& name) {
  std::string dbf = platform::path_in_folder(folder, name + ".dbf");
  return dbf.substr(0, dbf.size() - 4);
}

bool ensure_table(Road& road, std::string_view alias, const std::string& folder, const std::string& name) {
  const std::string base = table_base(folder, name);
  const bool missing = !platform::file_exists(base + ".dbf") ||
                       !platform::file_exists(platform::path_in_folder(folder, name + "1.ntx"));
  if (!missing && !road.rebuild) return true;
  if (road.dictionary == nullptr) return !missing;
  return road.dictionary->MAKEOFBP(road.settings.CPATHPRJ, alias, base, {}, false);
}

// A failed open or index other than another station's hold goes to the
// run-time error handler (through the dictionary, which may re-create it).
bool open_one(Road& road, std::string_view alias, const std::string& folder, const std::string& name) {
  (void)ensure_table(road, alias, folder, name);
  storage::WorkArea* area = nullptr;
  auto open = [&]() -> Status {
    auto a = open_shared_table(road.ws, alias, folder, name);
    if (!a.ok()) return a.take_error();
    area = *a;
    return ok_status();
  };
  auto attach = [&]() -> Status { return attach_year_indexes(*area, folder, name); };
  if (road.dictionary != nullptr)
    return road.dictionary->open_or_report(open, folder + name) && road.dictionary->open_or_report(attach);
  if (!open().ok()) {
    road.dialog.tell(std::string("Сообщение|Невозможен коллективный доступ к файлу|"_cp) + folder + name);
    return false;
  }
  (void)attach();
  return true;
}

void relate(storage::Workspace& ws, std::string_view parent, std::string_view child, std::string_view key) {
  if (ws.find(child) != nullptr) (void)ws.set_relation(parent, child, key);
}

}  // namespace

Result<storage::WorkArea*> open_shared_table(storage::Workspace& ws, std::string_view alias,
                                             const std::string& folder, const std::string& name) {
  if (ws.find(alias) != nullptr) (void)ws.close(alias);
  return ws.use(table_base(folder, name) + ".dbf", alias, storage::ShareMode::kShared);
}

Status attach_year_indexes(storage::WorkArea& area, const std::string& folder, const std::string& name) {
  LORGIS_TRY(area.clear_indexes());
  for (int i = 1; i <= 4; ++i) {
    std::string index = platform::path_in_folder(folder, name + std::to_string(i) + ".ntx");
    if (platform::file_exists(index)) LORGIS_TRY(area.add_index(index));
  }
  if (area.index_count() > 0) LORGIS_TRY(area.set_order(1));
  return area.go_top();
}

void relate_statement_rows(storage::Workspace& ws, std::string_view alias, int year) {
  ws.clear_relations(alias);
  relate(ws, alias, "DOC", "STR(NPPDOCTOR,4)");
  relate(ws, alias, "PURP", "STR(PLACE,2) + PURPOSE");
  if (year >= 2020)
    relate(ws, alias, "TAR",
           "STR(NPPDOCTOR,4) + \"0 000\" + STR(PLACE,2) + PURPOSE + STR(OBR_VIS,1) + STR(CNT_VIS,2) + DTOS(DATE_TAR)");
  else
    relate(ws, alias, "TAR",
           "STR(NPPDOCTOR,4) + STR(MUT_FD,1) + STR(LONG_R,2) + STR(TYPE_R,1) + STR(CATEGORY,1) + STR(PLACE,2) + "
           "PURPOSE + \"0 0\" + DTOS(DATE_TAR)");
}

bool open_year_tables(Road& road, const std::string& year) {
  const std::string& dat = road.settings.CPATHDAT;
  const int y = std::stoi(year);
  close_year_tables(road.ws);
  if (!open_one(road, "VED", dat, "ved" + year)) return false;
  if (!open_one(road, "PAR", dat, "par" + year)) return false;
  storage::Workspace& ws = road.ws;
  relate_statement_rows(ws, "VED", y);
  if (y >= 2020) {
    relate(ws, "PAR", "DOC", "STR(NPPDOCTOR,4)");
    relate(ws, "PAR", "TAR", "STR(NPPDOCTOR,4) + \"0 00010\" + PURPOSE + \"0 0\" + DTOS(DATE_TAR)");
  } else {
    relate(ws, "PAR", "RSRCH", "RSRCH_ID");
    relate(ws, "PAR", "PTAR",
           "RSRCH_ID + STR(COND_ID,3) + STR(TYPED,1) + STR(CATEGORY,1) + PURPOSE + STR(MUT_FD,1) + DTOS(DATE_TAR)");
  }
  if (y < 2021) (void)ensure_table(road, "EXT", dat, "ext" + year);
  return true;
}

void close_year_tables(storage::Workspace& ws) {
  for (const char* alias : {"VED", "PAR"})
    if (ws.find(alias) != nullptr) (void)ws.close(alias);
}

namespace {

// The operator's code in the workstation's setup copy, under its record lock.
void remember_operator(Road& road, const std::string& setup_path) {
  storage::WorkArea* opr = road.ws.find("OPR");
  if (opr == nullptr || setup_path.empty()) return;
  auto code = opr->get("NPP");
  if (!code.ok()) return;
  auto a = road.ws.use(setup_path, "SETUPUSR", storage::ShareMode::kShared);
  if (!a.ok()) return;
  if ((*a)->go_top().ok() && !(*a)->eof() && (*a)->lock_record((*a)->recno()).ok()) {
    (void)(*a)->put("USER", *code);
    (void)(*a)->commit();
    (void)(*a)->unlock_all();
  }
  (void)road.ws.close("SETUPUSR");
}

}  // namespace

void main_road(Road& road, Startup& startup) {
  AppSettings& s = road.settings;
  road.rebuild = startup.words.rebuild;
  if (!CHOPER(road, startup.last_operator, startup.data_elsewhere)) {
    remember_operator(road, startup.workstation_setup);
    return;
  }
  storage::WorkArea* opr = road.ws.find("OPR");
  auto code = opr->get("NPP");
  startup.finish_temp_folders(code.ok() && code->is_number() ? static_cast<int>(code->num()) : 0);
  bool topic_pushed = false;
  for (;;) {
    const std::string year = MENUYEAR(road);
    if (year.empty()) break;
    s.CFILEYEAR = year;
    s.CSETYEAR = year;
    s.LEXTMAIN = false;
    road.par_purposes = year_places(s, road.ws, std::stoi(year));
    if (!open_year_tables(road, year)) break;
    road.rebuild = false;
    if (storage::WorkArea* lpu = road.ws.find("LPU")) {
      road.ws.select("LPU");
      (void)lpu->set_order(2);
      (void)lpu->go_top();
    }
    road.push_help("Step2");
    run_territories(road);
    road.pop_help();
    road.push_help("Step7");
    if (road.dialog.ask(login_text::leave_question(), "~Нет|~Да "_cp, 2, 1) == 2) {
      topic_pushed = true;
      break;
    }
    road.pop_help();
    close_year_tables(road.ws);
  }
  remember_operator(road, startup.workstation_setup);
  if (topic_pushed) road.pop_help();
}

}  // namespace lorgis::app
