// Running the extraction program, reading its extract and writing the
// discrepancy protocols (PCMPFACT, PFACT4SMO).

#include "editors/withheld_reconcile.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "app/audit_stamp.h"
#include "app/lookup_fields.h"
#include "app/reference_lookups.h"
#include "app/statement_views.h"
#include "app/told_write.h"
#include "editors/editor_forms.h"
#include "editors/withheld_sums.h"
#include "platform/file.h"
#include "platform/process.h"
#include "reports/report_files.h"
#include "screen/word_wrap.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::editors {

using xbase::Value;

namespace {

// The Russian literals here are UTF-8. They are converted before any padding or wrapping, so that
// padc, padl and PWRAP count one byte as one column.
std::string cp(const char* utf8) { return text::from_utf8(utf8); }
// Right-justified in the given width with leading blanks, as the index keys need: 3 in width 2
// gives " 3", not "03".
std::string n(int v, int width) { return xbase::str(static_cast<double>(v), width); }
std::string money(std::int64_t kop) { return std::string(xbase::alltrim(app::minor_text(kop, 20, 2))); }

const char* const kExtractFields[] = {"YEAR", "MONTH", "COD_SMO", "COD_LPU", "STAC", "TYP_STAC", "S_FACT"};

// One row of the extract.
struct ExtractRow {
  // The first six numbers identify the row: PCMPFACT compares them with its request, PFACT4SMO
  // sorts by them.
  int year = 0, month = 0, smo = 0, mo = 0, stac = 0, typ = 0;
  // In kopecks, so that it can be compared exactly with the MEE amount, which is converted the
  // same way.
  std::int64_t fact = 0;
};

// The ini file of the configured folder, or nothing when the program, the
// folder or the file is missing.
std::optional<std::string> configured_ini(const WithheldView& v, const char* ini) {
  // Nothing is told to the user here. Both reconciliations simply return false, so an installation
  // without the program works on without them.
  const ExtractProgram& cfg = v.extract;
  if (cfg.command.empty() || cfg.folder.empty()) return std::nullopt;
  std::string path = platform::path_in_folder(cfg.folder, ini);
  if (!platform::file_exists(path)) return std::nullopt;
  return path;
}

std::string extract_path(app::Road& road) { return road.settings.CPATHTMP + kExtractFile; }

// The error code overload keeps a missing or held file from throwing; the result is deliberately
// dropped.
void remove_file(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(platform::os_name(path), ec);
}

// Runs the program; true when it left an extract.
bool run_extraction(const WithheldView& v, const std::string& ini, const std::string& query) {
  app::Road& road = v.road;
  // The extract is looked for in the temporary folder, which is also the program's working folder.
  const std::string out = extract_path(road);
  remove_file(out);  // a stale extract must never pass for a fresh one
  platform::ProcessOptions options;
  options.working_folder = road.settings.CPATHTMP;
  (void)platform::run_program(v.extract.command, {ini, query, "hide"}, options);
  // The program's own result is ignored; the presence of the file is the only test of success.
  // That is why the old file has to go before the run.
  return platform::file_exists(out);
}

// Reads the extract; a missing field is told to the user and gives nothing.
std::optional<std::vector<ExtractRow>> read_extract(app::Road& road) {
  const std::string path = extract_path(road);
  auto opened = storage::DbfTable::open(path, storage::ShareMode::kShared);
  if (!opened.ok()) {
    road.dialog.tell(cp("Сообщение|Не удалось получить файл с фактическим удержанием ORA2DBF.DBF !"));
    return std::nullopt;
  }
  storage::DbfTable& t = **opened;
  // All the fields are checked before a row is read, because the reader below turns an unreadable
  // value into 0 and a missing column would otherwise pass for zero sums.
  for (const char* f : kExtractFields) {
    bool has = false;
    for (const auto& field : t.fields()) has = has || field.name == f;
    if (!has) {
      road.dialog.tell(cp("Сообщение|В файле ORA2DBF.DBF нет поля ") + f + " !");
      (void)t.close();
      return std::nullopt;
    }
  }
  std::vector<ExtractRow> rows;
  auto count = t.record_count();
  for (std::uint32_t r = 1; count.ok() && r <= *count; ++r) {
    // Records marked as deleted are still physically in a DBF file and have to be passed over.
    if (!t.go_to(r).ok() || t.deleted()) continue;
    auto num = [&t](const char* f) {
      auto v = t.get(f);
      return v.ok() && v->is_number() ? v->num() : 0.0;
    };
    // S_FACT becomes kopecks at once: 1234.56 is kept as 123456. The other fields are cut to whole
    // numbers.
    rows.push_back({static_cast<int>(num("YEAR")), static_cast<int>(num("MONTH")), static_cast<int>(num("COD_SMO")),
                    static_cast<int>(num("COD_LPU")), static_cast<int>(num("STAC")), static_cast<int>(num("TYP_STAC")),
                    app::to_minor(num("S_FACT"), 2)});
  }
  (void)t.close();
  return rows;
}

std::string today_text() { return xbase::dtoc(app::stamp_now().date); }

// The МО list scopes LPU to the territory it shows, and a scope holds in
// whatever order a lookup switches to: a name sought there misses every
// МО outside that territory (the protocols would print codes and nameless
// territory headings). While a protocol is built the table is whole; the
// list's scope and filter come back afterwards.
class WholeMoTable {
 public:
  // With LPU not open the pointer stays null, and both the constructor and the destructor do
  // nothing.
  explicit WholeMoTable(app::Road& road) : lpu_(road.ws.find("LPU")) {
    if (lpu_ == nullptr) return;
    // The two limits are saved apart, since either may be absent. They must be read before the
    // scope is cleared below.
    top_ = lpu_->scope_top();
    bottom_ = lpu_->scope_bottom();
    filter_ = lpu_->filter();
    lpu_->set_scope(std::nullopt);
    lpu_->set_filter(nullptr);
  }
  // Runs on every return of the reconciliation that holds the object, so the early exits need no
  // restoring code of their own.
  ~WholeMoTable() {
    if (lpu_ == nullptr) return;
    lpu_->set_filter(std::move(filter_));
    lpu_->set_scope_top(std::move(top_));
    lpu_->set_scope_bottom(std::move(bottom_));
  }
  // A copy would put the scope and filter back a second time, possibly while the other object
  // still needs the whole table.
  WholeMoTable(const WholeMoTable&) = delete;
  WholeMoTable& operator=(const WholeMoTable&) = delete;

 private:
  storage::WorkArea* lpu_;
  std::optional<std::string> top_, bottom_;
  std::function<bool(storage::WorkArea&)> filter_;
};

std::string territory_of(app::Road& road, int mo) {
  storage::WorkArea* lpu = road.ws.find("LPU");
  if (lpu == nullptr) return {};
  // The search moves the record pointer and may switch the order. Both are put back, the order
  // first, so that the caller's LPU record stays current.
  const std::uint32_t back = lpu->recno();
  const int order = lpu->order();
  auto ter = app::SEEKTER(*lpu, mo);
  (void)lpu->set_order(order);
  (void)lpu->go_to(back);
  // Empty when the МО is not found; the protocol then groups it under a heading of dashes alone.
  return ter.ok() ? std::string(xbase::alltrim(ter->first)) : std::string();
}

Status write_lines(const std::string& path, const std::vector<std::string>& lines) {
  reports::TEXTDOC doc;
  doc.lines = lines;
  return reports::write_report_file(path, doc, reports::BoxScheme::kBoxDrawing);
}

void show(app::Road& road, const std::string& title, const std::string& file, int print_format) {
  if (road.hooks.VIEWDOC) road.hooks.VIEWDOC(title, file, 0, print_format);
}

std::string operator_name(app::Road& road) {
  storage::WorkArea* opr = road.ws.find("OPR");
  return opr != nullptr ? std::string(xbase::alltrim(app::field_text(*opr, "NAME"))) : std::string();
}

}  // namespace

// The six values are the ones PCMPFACT later checks in the returned row. Year 2012, month 3,
// insurer 5, МО 123, scope 1 and type 2 give "year=2012&month= 3&cod_smo= 5&cod_lpu=
// 123&stac=1&typ_stac=2".
std::string row_query(int year, int month, int smofin, int mo, int stac, int typ_stac) {
  return "year=" + n(year, 4) + "&month=" + n(month, 2) + "&cod_smo=" + n(smofin, 2) + "&cod_lpu=" + n(mo, 4) +
         "&stac=" + n(stac, 1) + "&typ_stac=" + n(typ_stac, 1);
}

// Leaves out МО, scope and type, so one run brings the insurer's whole month.
std::string month_query(int year, int month, int smofin) {
  return "year=" + n(year, 4) + "&month=" + n(month, 2) + "&cod_smo=" + n(smofin, 2);
}

// Takes the last two digits of each number, padded with a zero: prefix E, insurer 5, year 2012,
// month 3 give "E051203.TXT".
std::string protocol_copy_name(char prefix, int smofin, int year, int month) {
  auto two = [](int v) {
    std::string s = std::to_string(v % 100);
    return s.size() < 2 ? "0" + s : s;
  };
  return std::string(1, prefix) + two(smofin) + two(year) + two(month) + ".TXT";
}

std::vector<std::string> row_protocol_lines(const RowProtocol& p) {
  std::vector<std::string> out = {"", p.mo_name, p.insurer_name,
                                  app::month_name(p.month) + " " + std::to_string(p.year) + cp(" г."),
                                  kind_text(p.stac, p.typ_stac), "", "", xbase::padc(cp("Протокол"), 75), "", ""};
  // One sentence serves both outcomes: " не" is put in only when the sums differ. Entered 10000
  // and fact 9550 kopecks read as 100.00 not matching 95.50.
  const std::string text = cp("  Сумма, введенная оператором со справки об оплате услуг, ") + money(p.entered) +
                           (p.entered != p.fact ? cp(" не") : std::string()) +
                           cp(" соответствует фактически удержанной сумме с МО, поданной СМО в отдел медицинской "
                              "экспертизы, ") +
                           money(p.fact);
  // PWRAP only marks a line broken inside a word; the hyphen itself has to be added here.
  for (const auto& l : screen::PWRAP(text, 75)) out.push_back(l.text + (l.hyphen ? "-" : ""));
  out.push_back("");
  out.push_back("");
  out.push_back(xbase::padl(p.date, 75));
  return out;
}

Result<reports::TEXTDOC> discrepancy_protocol(const std::string& insurer_name, int year, int month,
                                              std::vector<Discrepancy> rows, const std::string& footer) {
  // Rows of one territory must stand together, because a heading is printed at each change of
  // territory. The upper-case key matches the case-blind comparison in the loop below.
  std::stable_sort(rows.begin(), rows.end(), [](const Discrepancy& a, const Discrepancy& b) {
    return std::make_tuple(xbase::upper(a.territory), a.mo_name) < std::make_tuple(xbase::upper(b.territory), b.mo_name);
  });
  // The comment column appears only when some row has a comment, that is, when the extract held
  // rows foreign to the request.
  const bool comments = std::any_of(rows.begin(), rows.end(), [](const Discrepancy& d) { return !d.comment.empty(); });
  auto col = [](const char* caption, int width, int decimals, bool total) {
    reports::REPCOL c;
    c.caption = cp(caption);
    c.width = width;
    c.decimals = decimals;
    c.total = total;
    return c;
  };
  std::vector<reports::REPCOL> cols = {col("Наименование территории, МО", 40, 0, false), col("Вид МП", 30, 0, false),
                                       col("Данные|справки", 9, 2, true), col("Факт.|удержание", 9, 2, true)};
  if (comments) cols.push_back(col("Комментарий", 30, 0, false));
  std::vector<reports::Row> body;
  std::string territory;
  // Needed for an empty territory sorted first: it equals the initial empty string and would
  // otherwise get no heading.
  bool first = true;
  for (const auto& d : rows) {
    if (first || xbase::upper(d.territory) != xbase::upper(territory)) {
      // A heading row has a single cell, the name centred in dashes over the 40 columns of the
      // first column.
      body.push_back({Value(xbase::padc(d.territory, 40, '-'))});
      territory = d.territory;
      first = false;
    }
    // Kopecks turn back into roubles only here, for printing: 9550 becomes 95.50.
    reports::Row r = {Value(d.mo_name), Value(d.kind), Value::number(static_cast<double>(d.entered) / 100.0, 9, 2),
                      Value::number(static_cast<double>(d.fact) / 100.0, 9, 2)};
    // The cell is added under the same condition as its column, so that rows and columns agree in
    // number.
    if (comments) r.push_back(Value(d.comment));
    body.push_back(std::move(r));
  }
  const std::string title = cp("Протокол разногласий мужду данными справки и фактическим удержанием,| СМО '") +
                            insurer_name + "', " + app::month_name(month) + " " + std::to_string(year) + cp("г.");
  reports::GeneratorOptions options;
  options.footer = footer;
  auto doc = reports::MYGENER1(title, {}, {}, std::move(cols), std::move(body), options);
  if (!doc.ok()) return doc.take_error();
  reports::TEXTDOC text;
  reports::FAADDTEXT(text, *doc);
  return text;
}

// Reconciles the current SUMSMO row: fetches its actual sum, stores it in S_FACT and shows the row
// protocol. The caller must already hold the record's lock, as this function takes none. False
// after the extraction step can still leave S_FACT changed, when only the protocol file could not
// be written.
bool PCMPFACT(WithheldView& v) {
  app::Road& road = v.road;
  auto ini = configured_ini(v, "fact4ved.ini");
  if (!ini) return false;
  storage::WorkArea* a = road.ws.find("SUMSMO");
  if (a == nullptr || a->eof()) return false;
  // The request is built from the record itself, not from the view.
  const int year = app::field_num(*a, "YEAR"), month = app::field_num(*a, "MONTH");
  const int smofin = app::field_num(*a, "SMOFIN"), mo = app::field_num(*a, "NPPLPU");
  const int stac = app::field_num(*a, "STAC"), typ = app::field_num(*a, "TYP_STAC");
  const WholeMoTable whole(road);
  if (!run_extraction(v, *ini, row_query(year, month, smofin, mo, stac, typ))) {
    road.dialog.tell(cp("Сообщение|Не удалось получить файл с фактическим удержанием ORA2DBF.DBF !"));
    return false;
  }
  auto rows = read_extract(road);
  // Removed as soon as it is read, whether or not the reading succeeded.
  remove_file(extract_path(road));
  if (!rows) return false;
  // Stays 0 when the extract is empty or its first row answers another request, so S_FACT then
  // receives 0 and the protocol compares with 0.00.
  std::int64_t fact = 0;
  if (!rows->empty()) {
    const ExtractRow& r = rows->front();
    if (r.year == year && r.month == month && r.smo == smofin && r.mo == mo && r.stac == stac && r.typ == typ)
      fact = r.fact;
  }
  (void)a->put("S_FACT", Value::number(static_cast<double>(fact) / 100.0, 14, 2));
  RowProtocol p;
  p.mo_name = mo_name_of(road, mo);
  p.insurer_name = insurer_name(road, smofin);
  p.year = year;
  p.month = month;
  p.stac = stac;
  p.typ_stac = typ;
  p.entered = app::to_minor(a->get("MEE")->num(), 2);
  p.fact = fact;
  p.date = today_text();
  const std::string file = road.settings.CPATHTMP + kRowProtocol;
  if (!write_lines(file, row_protocol_lines(p)).ok()) return false;
  show(road, cp("Просмотр протокола"), file, 17);
  return true;
}

namespace {

// The rows of the month in SUMSMO (index 2), of all МО.
struct MonthRow {
  std::uint32_t recno = 0;
  int mo = 0, stac = 0, typ = 0, pop = 0;
  std::int64_t mee = 0;
};

std::vector<MonthRow> month_rows(storage::WorkArea& a, int year, int smofin, int month) {
  std::vector<MonthRow> out;
  // The first 8 characters of the index 2 key. Year 2012, insurer 5, month 3 give "2012 5 3",
  // which every row of that month begins with.
  const std::string key = n(year, 4) + n(smofin, 2) + n(month, 2);
  // A seek finds the first row of the key; the rows after it are read
  // while their key begins with it (found() speaks of the seek only).
  const bool hit = a.seek_key(key).ok() && a.found();
  for (bool go = hit; go && !a.eof(); go = a.skip(1).ok()) {
    auto k = a.current_key(2);
    if (!k.ok() || k->compare(0, key.size(), key) != 0) break;
    out.push_back({a.recno(), app::field_num(a, "NPPLPU"), app::field_num(a, "STAC"), app::field_num(a, "TYP_STAC"),
                   app::field_num(a, "POP"), app::to_minor(a.get("MEE")->num(), 2)});
  }
  return out;
}

void send_copies(app::Road& road, const std::string& file, int smofin, int year, int month) {
  // The answer is the number of the choice: 1 is "Нет", 2 is "Да". Anything but 2 sends nothing.
  if (road.dialog.ask(cp("Запрос|Отправить протокол разногласий в СМО ?"), cp("~Нет|~Да "), 1, 1) != 2) return;
  const std::string& folder = road.settings.reconcile_folder;
  if (folder.empty()) {
    road.dialog.tell(cp("Сообщение|Папка обмена протоколами не задана.|Протокол в СМО не отправлен."));
    return;
  }
  // The same protocol goes out under two names. A failed copy ends the loop, so when E fails, M is
  // not tried.
  for (char prefix : {'E', 'M'}) {
    const std::string name = protocol_copy_name(prefix, smofin, year, month);
    road.dialog.notice_open(cp("Копирование файла ") + name);
    std::error_code ec;
    // Sending the month again replaces the earlier copy.
    std::filesystem::copy_file(platform::os_name(file), platform::os_name(platform::path_in_folder(folder, name)),
                               std::filesystem::copy_options::overwrite_existing, ec);
    road.dialog.notice_close();
    if (ec) {
      road.dialog.tell(cp("Сообщение|Не удалось скопировать файл ") + name);
      return;
    }
  }
}

}  // namespace

// Reconciles a whole month of one insurer over all МО in two passes: the extract against SUMSMO,
// then SUMSMO against the extract. The first also stores S_FACT. True means the comparison was
// carried out, whether or not it found discrepancies.
bool PFACT4SMO(WithheldView& v) {
  app::Road& road = v.road;
  auto ini = configured_ini(v, "fact4smo.ini");
  if (!ini) return false;
  storage::WorkArea* a = road.ws.find("SUMSMO");
  if (a == nullptr || a->eof()) return false;
  // Insurer and population come from the current row, year and month from the view.
  const int smofin = app::field_num(*a, "SMOFIN"), pop = app::field_num(*a, "POP");
  const int year = v.year, month = v.month;
  // Position, order and scope of the browser are saved, since the passes below change all three.
  const std::uint32_t back = a->recno();
  const int order = a->order();
  const std::optional<std::string> top = a->scope_top(), bottom = a->scope_bottom();
  const WholeMoTable whole(road);
  road.dialog.notice_open(cp("Подождите... | Идет выгрузка данных из Oracle"));
  const bool got = run_extraction(v, *ini, month_query(year, month, smofin));
  std::optional<std::vector<ExtractRow>> rows;
  if (got) rows = read_extract(road);
  else road.dialog.tell(cp("Сообщение|Не удалось получить файл с фактическим удержанием ORA2DBF.DBF !"));
  remove_file(extract_path(road));
  if (!rows) {
    road.dialog.notice_close();
    return false;
  }
  // The extract is walked in the order of year, insurer, month, МО, scope
  // and type; its few rows are sorted in memory, no index file is needed.
  std::sort(rows->begin(), rows->end(), [](const ExtractRow& x, const ExtractRow& y) {
    return std::tie(x.year, x.smo, x.month, x.mo, x.stac, x.typ) < std::tie(y.year, y.smo, y.month, y.mo, y.stac, y.typ);
  });
  // The browser's scope would hide the rows of other МО from the seeks.
  a->set_scope(std::nullopt);
  (void)a->set_order(2);
  std::vector<Discrepancy> found;
  // The МО, scope and type the extract answered for; the second pass skips these so that no sum is
  // listed twice.
  std::set<std::tuple<int, int, int>> reported;
  std::vector<std::string> not_stored;
  std::optional<Error> write_error;
  for (const ExtractRow& r : *rows) {
    Discrepancy d{mo_name_of(road, r.mo), FNAMEMP(r.stac, r.typ), 0, r.fact, {}, territory_of(road, r.mo)};
    // A row of another year, insurer or month is listed with a comment but never stored, nor does
    // it count as reported.
    if (r.year != year || r.smo != smofin || r.month != month) {
      d.comment = cp("Данные из ORACLE не соответствуют запросу или|неверная структура ORA2DBF.DBF|Year=") +
                  std::to_string(r.year) + ", Cod_Smo=" + std::to_string(r.smo) + ", Month=" + std::to_string(r.month);
      found.push_back(d);
      continue;
    }
    reported.insert({r.mo, r.stac, r.typ});
    // The full index 2 key: the month key followed by scope, type, population and МО. Scope 1,
    // type 2, population 1, МО 123 give "2012 5 3121 123".
    const std::string key = n(year, 4) + n(smofin, 2) + n(month, 2) + n(r.stac, 1) + n(r.typ, 1) + n(pop, 1) + n(r.mo, 4);
    if (a->seek_key(key).ok() && a->found()) {
      const std::uint32_t rec = a->recno();
      // A lock that was there before is kept; only one taken here is released below.
      const bool held = a->table().is_locked(rec);
      if (held || a->lock_record(rec).ok()) {
        Status w = a->put("S_FACT", Value::number(static_cast<double>(r.fact) / 100.0, 14, 2));
        // Written out before the lock is released, so that another station cannot take the row
        // with the amount still pending.
        if (w.ok()) w = a->commit();
        if (!w.ok()) {
          // Told once below; the row keeps the amount the file holds.
          (void)a->table().reread();
          // Only the first error is kept, and the loop goes on with the remaining rows.
          if (!write_error) write_error = w.error();
        }
        if (!held) (void)a->unlock_record(rec);
      } else {
        not_stored.push_back(std::to_string(r.mo));
      }
      // The comparison is with the extract's amount whether or not it
      // could be stored.
      const std::int64_t mee = app::to_minor(a->get("MEE")->num(), 2);
      if (mee != r.fact) {
        d.entered = mee;
        found.push_back(d);
      }
    } else if (r.fact != 0) {
      // SUMSMO has no such row, so the entered sum stays 0. A zero fact is no discrepancy and is
      // passed over.
      found.push_back(d);
    }
  }
  // The reverse pass: sums entered by the operator for which the extract has no row are listed
  // with a fact of 0. It relies on order 2 and the lifted scope still being in force.
  for (const MonthRow& m : month_rows(*a, year, smofin, month))
    if (m.mee != 0 && !reported.count({m.mo, m.stac, m.typ}))
      found.push_back({mo_name_of(road, m.mo), FNAMEMP(m.stac, m.typ), m.mee, 0, {}, territory_of(road, m.mo)});
  // Messages wait until both passes are done, so no dialog stops the loop while a record is
  // locked.
  if (write_error) app::tell_write_error(road.dialog, *write_error);
  tell_refused(road, cp("Фактическое удержание не записано, записи МО:"), not_stored);
  if (found.empty()) {
    road.dialog.tell(cp("Сообщение|Данные справки совпадают с фактическим удержанием!"));
  } else {
    const app::StampTime now = app::stamp_now();
    const std::string footer = cp("Исп. ") + operator_name(road) + "|" + xbase::dtoc(now.date) + ", " + now.time;
    auto doc = discrepancy_protocol(insurer_name(road, smofin), year, month, std::move(found), footer);
    const std::string file = road.settings.CPATHTMP + kMonthProtocol;
    // If the protocol cannot be built or written, viewing and sending are skipped, but the
    // browser's state is still restored below.
    if (doc.ok() && reports::write_report_file(file, *doc, reports::BoxScheme::kBoxDrawing).ok()) {
      show(road, cp("Просмотр протокола разногласий"), file, 18);
      send_copies(road, file, smofin, year, month);
    }
  }
  (void)a->set_order(order);
  // The limits are keys of the browser's order, so they go back after it, and the record last of
  // all.
  a->set_scope_top(top);
  a->set_scope_bottom(bottom);
  (void)a->go_to(back);
  road.dialog.notice_close();
  return true;
}

}  // namespace lorgis::editors
