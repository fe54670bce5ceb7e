// The register MEK: one row per rejection or sanction reason of a record.
#include "import/error_list.h"
#include "import/core/import_context.h"
#include "platform/file.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Counts bytes; a text shorter than n comes back whole and is not padded.
std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// A table without the field, or a value that is no string, gives an empty text; only a failed read
// is an error.
Result<std::string> src_text(storage::WorkArea& src, std::string_view field) {
  if (src.table().field_slot(field) < 0) return std::string();
  auto v = src.get(field);
  if (!v.ok()) return v.take_error();
  return v->is_string() ? v->str() : std::string();
}

// PR_NOV of the current record; a file without the field counts as 0.
Result<int> src_pr_nov(storage::WorkArea& src) {
  if (src.table().field_slot("PR_NOV") < 0) return 0;
  auto v = src.get("PR_NOV");
  if (!v.ok()) return v.take_error();
  return v->is_number() ? static_cast<int>(v->num()) : 0;
}

// The empty test comes first: without it an entry that names no field would match whenever
// CFLD_SANK or CFLD_S_TIP is itself empty.
bool names_removal(const ImportContext& ctx, const AERRELEM& e) {
  if (e.field.empty()) return false;
  return e.field == "DELETED" || e.field == ctx.run.CFLD_SANK || e.field == ctx.run.CFLD_S_TIP;
}

}  // namespace

// The widths are tied to other code here: N_REC and PRIZN to the index key in PCREATEMEK, GUID1
// and COMMENT to the cuts in write_mek_row.
std::vector<storage::FieldSpec> mek_fields() {
  return {
      {"N_REC", 'N', 6, 0},   {"GUID1", 'C', 32, 0},    {"MEK_ID", 'N', 3, 0},
      {"NPP_ERR", 'N', 6, 0}, {"COMMENT", 'C', static_cast<int>(kMekCommentLength), 0},
      {"PRIZN", 'N', 1, 0},   {"S_TIP", 'N', 2, 0},     {"EXPANDED", 'N', 1, 0},
      {"METKA", 'C', 200, 0},
  };
}

// An area still open as MEK is closed first, because its file is created anew below.
Result<storage::WorkArea*> PCREATEMEK(storage::Workspace& ws, const std::string& folder) {
  if (ws.find("MEK")) LORGIS_TRY(ws.close("MEK"));
  const std::string dbf = platform::path_in_folder(folder, "MEK.DBF");
  const std::string ntx = platform::path_in_folder(folder, "MEK1.NTX");
  {
    // The new table is closed explicitly, so that a failure to close is reported, and before the
    // same file is opened again exclusively.
    auto t = storage::DbfTable::create(dbf, mek_fields());
    if (!t.ok()) return t.take_error();
    LORGIS_TRY((*t)->close());
  }
  auto area = ws.use(dbf, "MEK", storage::ShareMode::kExclusive);
  if (!area.ok()) return area.take_error();
  // STR pads on the left, so the text order of the keys is the numeric order: record 42 with PRIZN
  // 1 gives four blanks and then 421.
  LORGIS_TRY((*area)->create_index(ntx, "STR(N_REC,6)+STR(PRIZN,1)"));
  LORGIS_TRY((*area)->set_order(1));
  // The register names records of patients: the owner and the group only.
  LORGIS_TRY(platform::restrict_to_group(dbf));
  LORGIS_TRY(platform::restrict_to_group(ntx));
  return *area;
}

// The commit comes last; when a put fails, the appended row is left partly filled and the error
// goes to the caller.
Status write_mek_row(storage::WorkArea& mek, const MekRow& row) {
  LORGIS_TRY(mek.append());
  LORGIS_TRY(mek.put("N_REC", xbase::Value(static_cast<long>(row.n_rec))));
  LORGIS_TRY(mek.put("GUID1", xbase::Value(cut(row.guid1, 32))));
  LORGIS_TRY(mek.put("MEK_ID", xbase::Value(row.mek_id)));
  LORGIS_TRY(mek.put("NPP_ERR", xbase::Value(row.npp_err)));
  LORGIS_TRY(mek.put("COMMENT", xbase::Value(cut(row.comment, kMekCommentLength))));
  LORGIS_TRY(mek.put("PRIZN", xbase::Value(row.prizn)));
  // A zero is not stored: the field stays as append left it.
  if (row.s_tip != 0) LORGIS_TRY(mek.put("S_TIP", xbase::Value(row.s_tip)));
  return mek.commit();
}

// Only binds the table writer to the overload below, so both ways of adding rows build them alike.
Result<std::string> FMEK(ImportContext& ctx, storage::WorkArea& src, storage::WorkArea& mek,
                         const ErrorList& errors, int prizn) {
  return FMEK(ctx, src, [&mek](const MekRow& row) { return write_mek_row(mek, row); }, errors, prizn);
}

// GUID1 and PR_NOV are read once, before the loop, so a failed read stops the call before any row
// is added. A failed add ends it at once, but the rows already added stay. No errors give an empty
// text.
Result<std::string> FMEK(ImportContext& ctx, storage::WorkArea& src, const std::function<Status(const MekRow&)>& add,
                         const ErrorList& errors, int prizn) {
  auto guid = src_text(src, "GUID1");
  if (!guid.ok()) return guid.take_error();
  auto pr_nov = src_pr_nov(src);
  if (!pr_nov.ok()) return pr_nov.take_error();
  std::string lines;
  for (const AERRELEM& e : errors) {
    // The case end only when the text is not found for the report period:
    // a record of another МО has none of its own (it is the last one set).
    ErrorText t = ctx.run.ERR_NAT.text_of(e.code, ctx.run.CYEARMONTH, *pr_nov,
                                          [&ctx] { return ctx.record.DDATE_END.get(); });
    MekRow row;
    row.n_rec = src.recno();
    row.guid1 = *guid;
    row.mek_id = t.mek_id;
    row.npp_err = e.code;
    row.comment = cut(e.detail, kMekCommentLength);
    row.prizn = prizn;
    LORGIS_TRY(add(row));
    // CREDSTR goes before each entry, the first one too.
    lines += ctx.run.CREDSTR;
    lines += t.text;
    lines += " ";
    lines += xbase::rtrim(row.comment);
    // Only ever set here, never cleared, so it outlasts this call.
    if (names_removal(ctx, e)) ctx.counts.LERRDELETED = true;
  }
  return lines;
}

// Takes mek_id ready made, without asking ERR_NAT, and leaves LERRDELETED alone; the text returned
// on success is empty.
Result<std::string> FMEK(storage::WorkArea& src, storage::WorkArea& mek, int mek_id, long npp_err,
                         std::string_view comment, int prizn) {
  auto guid = src_text(src, "GUID1");
  if (!guid.ok()) return guid.take_error();
  MekRow row;
  row.n_rec = src.recno();
  row.guid1 = *guid;
  row.mek_id = mek_id;
  row.npp_err = npp_err;
  row.comment = std::string(comment);
  row.prizn = prizn;
  LORGIS_TRY(write_mek_row(mek, row));
  return std::string();
}

// The same test as in FMEK, but without rows and without touching the counts.
bool FERRDELETED(const ImportContext& ctx, const ErrorList& errors) {
  for (const AERRELEM& e : errors)
    if (names_removal(ctx, e)) return true;
  return false;
}

}  // namespace lorgis::import
