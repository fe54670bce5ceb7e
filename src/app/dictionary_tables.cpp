// Writing list.dbf, Ntx.dbf and Struct.dbf and their indexes from the parsed source.

#include "app/dictionary_tables.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file.h"
#include "storage/dbf.h"
#include "storage/workspace.h"
#include "text/cp866.h"

namespace lorgis::app {

namespace {

// Turns the parsed table definitions into three database tables: one row per definition, one per
// index key and one per field, tied together by the running number of the definition. The same
// definitions also supply the structure and index keys of these three tables, so the source must
// describe them itself. Tables are created empty and reopened under an alias, then filled, and
// indexed only when the rows are in. A failing step ends the work at once with its error, leaving
// what was written so far.
std::vector<storage::FieldSpec> specs_of(const TableDef& t) {
  std::vector<storage::FieldSpec> out;
  for (const auto& f : t.fields) out.push_back({f.name, f.type, f.len, f.dec});
  return out;
}

Status put(storage::WorkArea& a, const char* field, const xbase::Value& v) { return a.put(field, v); }

}  // namespace

Result<std::vector<TableDef>> load_dictionary_source(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return make_error(ErrorKind::kOpen, "cannot read the dictionary source", path, "open");
  std::stringstream ss;
  ss << in.rdbuf();
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path serves as
  // the name.
  std::string name = path.substr(path.find_last_of('/') + 1);
  return parse_dictionary_source(ss.str(), name);
}

Status write_dictionary_tables(const std::vector<TableDef>& tables, const std::string& folder_in) {
  std::string folder = folder_in;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::error_code ec;
  // The error_code overload keeps a failure here from throwing.
  std::filesystem::create_directories(platform::os_name(folder), ec);
  const TableDef* list = find_table(tables, "list");
  const TableDef* ntx = find_table(tables, "Ntx");
  const TableDef* str = find_table(tables, "Struct");
  // Checked before old files are touched: an incomplete source leaves existing tables alone.
  if (list == nullptr || ntx == nullptr || str == nullptr)
    return make_error(ErrorKind::kNotFound, "the source lacks the entries list, Ntx and Struct", folder, "dictionary");

  struct Out {
    const TableDef* def;
    const char* file;
    const char* alias;
    const char* stem;
  };
  const Out outs[] = {{list, "list.dbf", "LST", "list"}, {ntx, "Ntx.dbf", "NTX", "Ntx"}, {str, "Struct.dbf", "STR", "Struct"}};
  storage::Workspace ws;
  for (const Out& o : outs) {
    std::string path = platform::path_in_folder(folder, o.file);
    // Numbers start at 1, so two keys for list mean list1.ntx and list2.ntx. Old ones go before
    // the new table is created under them.
    for (std::size_t n = 1; n <= o.def->index_keys.size(); ++n) {
      std::string ix = platform::path_in_folder(folder, std::string(o.stem) + std::to_string(n) + ".ntx");
      if (platform::file_exists(ix)) LORGIS_TRY(platform::remove_file(ix));
    }
    auto t = storage::DbfTable::create(path, specs_of(*o.def));
    if (!t.ok()) return t.take_error();
    // The fresh table is closed so that the workspace can open it exclusively under its alias.
    LORGIS_TRY((*t)->close());
    auto a = ws.use(path, o.alias, storage::ShareMode::kExclusive);
    if (!a.ok()) return a.take_error();
  }
  // The aliases are in use by now, since a failed open has already returned.
  storage::WorkArea& l = *ws.find("LST");
  storage::WorkArea& x = *ws.find("NTX");
  storage::WorkArea& s = *ws.find("STR");
  int npp = 0;
  for (const TableDef& t : tables) {
    // The number goes into NPP of LST and NPPLIST of the other two; it is what joins them.
    ++npp;
    LORGIS_TRY(l.append());
    LORGIS_TRY(put(l, "NPP", npp));
    LORGIS_TRY(put(l, "ALIAS", text::from_utf8(t.name)));
    LORGIS_TRY(put(l, "PATH", text::from_utf8(t.path)));
    LORGIS_TRY(put(l, "TEXT", text::from_utf8(t.text)));
    LORGIS_TRY(put(l, "MYALIAS", text::from_utf8(t.alias)));
    // Restarts for each definition: the two keys of the third table become NPPLIST 3 with NPP 1
    // and 2. Fields are counted afresh below.
    int n = 0;
    for (const std::string& key : t.index_keys) {
      LORGIS_TRY(x.append());
      LORGIS_TRY(put(x, "NPPLIST", npp));
      LORGIS_TRY(put(x, "NPP", ++n));
      LORGIS_TRY(put(x, "INDEXKEY", text::from_utf8(key)));
    }
    n = 0;
    for (const FieldDef& f : t.fields) {
      LORGIS_TRY(s.append());
      LORGIS_TRY(put(s, "NPPLIST", npp));
      LORGIS_TRY(put(s, "NPP", ++n));
      LORGIS_TRY(put(s, "NAME", f.name));
      LORGIS_TRY(put(s, "TYPE", std::string(1, f.type)));
      LORGIS_TRY(put(s, "LENGTH", f.len));
      LORGIS_TRY(put(s, "DEC", f.dec));
      LORGIS_TRY(put(s, "TEXT", text::from_utf8(f.text)));
    }
  }
  for (const Out& o : outs) {
    storage::WorkArea& a = *ws.find(o.alias);
    // Commit first, then build each index once over the complete rows.
    LORGIS_TRY(a.commit());
    for (std::size_t n = 1; n <= o.def->index_keys.size(); ++n) {
      std::string ix = platform::path_in_folder(folder, std::string(o.stem) + std::to_string(n) + ".ntx");
      // File number n belongs to key n - 1 of the definition.
      LORGIS_TRY(a.create_index(ix, text::from_utf8(o.def->index_keys[n - 1])));
    }
  }
  return ws.close_all();
}

}  // namespace lorgis::app
