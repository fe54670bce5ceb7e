#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "common/golden_bytes.h"
#include "import/intake/file_copy.h"
#include "import/intake/intake.h"
#include "import/intake/intake_names.h"
#include "intake_fixture.h"
#include "platform/fault_file.h"
#include "xbase/strings.h"

namespace lorgis::import {
namespace {

using namespace testing_intake;
using S = std::string;
using xbase::Value;

std::vector<storage::FieldSpec> full_fields(const char* year, const char* period) {
  auto s = base_fields();
  (void)ensure_working_fields(s, {year, period, 1, false, 12}, {});
  return s;
}

std::vector<Row> two_rows() {
  return {{{"GUID1", Value("G1")}, {"PLACE", Value(1)}, {"COD_LPU", Value(12)}},
          {{"GUID1", Value("G2")}, {"PLACE", Value(1)}, {"COD_LPU", Value(12)}}};
}

std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Whether this process has the file at `path` open.
bool open_here(const std::string& path) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec))
    if (std::filesystem::read_symlink(fd.path(), ec) == path) return true;
  return false;
}

TEST(WorkingCopy, UnattendedFileUnderItsWorkingNameIsItself) {
  IntakeWorld w;
  w.unattended();
  make_table(w.imp("n0122405.dbf"), full_fields("2024", "202405"), two_rows());
  ASSERT_TRUE(w.open_src(w.imp("n0122405.dbf")));
  std::string path = FCRNATIVE(w.env, w.ctx, w.imp("n0122405.dbf"), nullptr);
  EXPECT_EQ(path, w.imp("n0122405.dbf"));
  EXPECT_EQ(folder_names(w.imp("")), (std::vector<std::string>{"n0122405.dbf"}));
  storage::WorkArea* src = w.ws.find("SRC");
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->recno(), 1u);
}

TEST(WorkingCopy, UnattendedRebuildUnderTheSameNameLeavesNothingBehind) {
  IntakeWorld w;
  w.unattended();
  make_table(w.imp("N0122405.DBF"), base_fields(), two_rows(), {false, true});
  ASSERT_TRUE(w.open_src(w.imp("N0122405.DBF")));
  std::string path = FCRNATIVE(w.env, w.ctx, w.imp("N0122405.DBF"), nullptr);
  ASSERT_EQ(path, w.imp("N0122405.DBF"));
  // The received file replaced goes in the background.
  platform::wait_for_background_removals();
  EXPECT_EQ(folder_names(w.imp("")), (std::vector<std::string>{"N0122405.DBF"}));
  storage::WorkArea* src = w.ws.find("SRC");
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->table().structure().size(), full_fields("2024", "202405").size());
  EXPECT_EQ(*src->last_rec(), 2u);
  ASSERT_TRUE(src->go_to(2).ok());
  EXPECT_TRUE(src->deleted());  // the flag is carried over
  EXPECT_EQ(S(xbase::rtrim(src->get("GUID1")->str())), "G2");
  EXPECT_EQ(w.dialog.transcript().front(), S("progress Создание файла 2"_cp));
}

TEST(WorkingCopy, UnattendedFileUnderAnotherNameIsRenamed) {
  IntakeWorld w;
  w.unattended();
  make_table(w.imp("n0122405x.dbf"), full_fields("2024", "202405"), two_rows());
  ASSERT_TRUE(w.open_src(w.imp("n0122405x.dbf")));
  std::string path = FCRNATIVE(w.env, w.ctx, w.imp("n0122405x.dbf"), nullptr);
  EXPECT_EQ(path, w.imp("N0122405.DBF"));
  EXPECT_EQ(folder_names(w.imp("")), (std::vector<std::string>{"N0122405.DBF"}));
}

TEST(WorkingCopy, InteractiveImportNeverChangesTheChosenFile) {
  for (bool rebuilt : {false, true}) {
    for (bool in_program_folder : {false, true}) {
      IntakeWorld w;
      const std::string chosen = in_program_folder ? w.prog("mine.dbf") : w.in("mine.dbf");
      make_table(chosen, rebuilt ? base_fields() : full_fields("2024", "202405"), two_rows());
      const std::string before = read_bytes(chosen);
      ASSERT_TRUE(w.open_src(chosen));
      std::string path = FCRNATIVE(w.env, w.ctx, chosen, nullptr);
      EXPECT_EQ(path, w.prog("N0122405.DBF"));
      ASSERT_TRUE(w.ws.close("SRC").ok());
      EXPECT_EQ(read_bytes(chosen), before) << rebuilt << in_program_folder;
    }
  }
}

TEST(WorkingCopy, InteractiveChoiceOfTheWorkingCopyItselfIsRefused) {
  IntakeWorld w;
  make_table(w.prog("N0122405.DBF"), base_fields(), two_rows());
  const std::string before = read_bytes(w.prog("N0122405.DBF"));
  ASSERT_TRUE(w.open_src(w.prog("N0122405.DBF")));
  EXPECT_EQ(FCRNATIVE(w.env, w.ctx, w.prog("N0122405.DBF"), nullptr), "");
  EXPECT_EQ(read_bytes(w.prog("N0122405.DBF")), before);
}

TEST(WorkingCopy, FieldOfAnotherTypeIsRefusedByName) {
  IntakeWorld w;
  w.unattended();
  auto fields = base_fields();
  fields.push_back({"KVAL", 'N', 1, 0});  // a working field expected as text
  make_table(w.in("p.dbf"), fields, two_rows());
  ProtocolFile err;
  ASSERT_TRUE(err.create(w.imp("P.TXT")).ok());
  ASSERT_TRUE(w.open_src(w.in("p.dbf")));
  EXPECT_EQ(FCRNATIVE(w.env, w.ctx, w.in("p.dbf"), &err), "");
  EXPECT_EQ(read_bytes(err.name),
            S("Неверный тип поля KVAL Прием файла перс.учета по поликлинике невозможен..."_cp) + "\r\n");
  EXPECT_FALSE(std::filesystem::exists(w.imp("N0122405.DBF")));
}

TEST(WorkingCopy, InterTerritorialFileGivesWayToItsRebuiltCopy) {
  IntakeWorld w;
  w.unattended("6");
  w.ctx.run.LMTR = true;
  make_table(w.in("ext.dbf"), base_fields(), two_rows());
  ASSERT_TRUE(w.open_src(w.in("ext.dbf")));
  EXPECT_EQ(FCRNATIVE(w.env, w.ctx, w.in("ext.dbf"), nullptr), w.in("N0122405.DBF"));
  EXPECT_EQ(folder_names(w.in("")), (std::vector<std::string>{"N0122405.DBF"}));
  EXPECT_GE(w.ws.find("SRC")->table().field_slot("N_REG"), 0);
}

// The checks begin on a rebuilt copy under its temporary name while it goes
// to the disk and to its working name; what they write stays in it, and
// whatever gave way to it is gone once it is in place. Without syncs (an
// installation built aside) the rename comes at once, before the copy
// could be opened under its temporary name if it were sent on its way
// first.
TEST(WorkingCopy, RebuildPutInPlaceInTheBackgroundKeepsWhatWasWrittenMeanwhile) {
  for (bool synced : {true, false})
  for (int round = 0; round < (synced ? 1 : 20); ++round)
  for (bool inter_territorial : {false, true}) {
    SCOPED_TRACE(std::string(synced ? "synced" : "no syncs") + (inter_territorial ? ", inter-territorial" : ""));
    std::optional<platform::SyncDeferral> no_syncs;
    if (!synced) no_syncs.emplace();
    IntakeWorld w;
    w.unattended(inter_territorial ? "6" : "0");
    w.ctx.run.LMTR = inter_territorial;
    const S incoming = inter_territorial ? w.in("ext.dbf") : w.imp("N0122405.DBF");
    const S working = inter_territorial ? w.in("N0122405.DBF") : w.imp("N0122405.DBF");
    make_table(incoming, base_fields(), two_rows());
    ASSERT_TRUE(w.open_src(incoming));
    ReplaceInBackground replace;
    IntakeOptions o;
    o.replace = &replace;
    // The copy is open here before it can be renamed away.
    bool open_when_renamed = false;
    o.on_point = [&](std::string_view p) {
      if (p == "synced") open_when_renamed = open_here(rebuild_temp_path(working));
    };
    ASSERT_EQ(FCRNATIVE(w.env, w.ctx, incoming, nullptr, o), working);
    storage::WorkArea* src = w.ws.find("SRC");
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->table().path(), rebuild_temp_path(working));
    ASSERT_TRUE(src->go_to(2).ok());
    ASSERT_TRUE(src->put("GUID1", Value("CHECKED")).ok());
    ASSERT_TRUE(src->commit().ok());

    ASSERT_TRUE(working_copy_in_place(w.env, w.ctx, replace));
    EXPECT_TRUE(open_when_renamed);
    EXPECT_EQ(src->table().path(), working);
    ASSERT_TRUE(w.ws.close("SRC").ok());
    platform::wait_for_background_removals();
    EXPECT_EQ(folder_names(folder_part(working)), (std::vector<S>{"N0122405.DBF"}));
    auto t = storage::DbfTable::open(working, storage::ShareMode::kReadOnly);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(*(*t)->record_count(), 2u);
    EXPECT_GT((*t)->fields().size(), base_fields().size());
    ASSERT_TRUE((*t)->go_to(2).ok());
    EXPECT_EQ(S(xbase::rtrim((*t)->get("GUID1")->str())), "CHECKED");
    EXPECT_TRUE(w.console.empty());
  }
}

// A copy that cannot take the working name is told as at once or from the
// background alike, and the name keeps what it held.
TEST(WorkingCopy, CopyThatCannotTakeTheWorkingNameIsToldTheSameEitherWay) {
  std::vector<S> told[2];
  for (bool background : {false, true}) {
    IntakeWorld w;
    w.unattended();
    make_table(w.in("p.dbf"), base_fields(), two_rows());
    // A folder under the working name: no file is renamed over it.
    std::filesystem::create_directories(w.imp("N0122405.DBF/kept"));
    ASSERT_TRUE(w.open_src(w.in("p.dbf")));
    ReplaceInBackground replace;
    IntakeOptions o;
    if (background) o.replace = &replace;
    const S path = FCRNATIVE(w.env, w.ctx, w.in("p.dbf"), nullptr, o);
    if (background) {
      EXPECT_EQ(path, w.imp("N0122405.DBF"));
      EXPECT_FALSE(working_copy_in_place(w.env, w.ctx, replace));
    } else {
      EXPECT_EQ(path, "");
    }
    EXPECT_TRUE(std::filesystem::is_directory(w.imp("N0122405.DBF/kept")));
    for (S line : w.console) {
      if (const std::size_t at = line.find(w.dir.path()); at != S::npos) line.replace(at, w.dir.path().size(), "<dir>");
      told[background].push_back(line);
    }
  }
  ASSERT_FALSE(told[0].empty());
  EXPECT_EQ(told[0].back(), S("  Повторите прием !"_cp));
  EXPECT_EQ(told[0], told[1]);
}

TEST(WorkingCopy, XFileIsCopiedOrMoved) {
  IntakeWorld w("2025", 1);
  make_table(w.in("xp.dbf"), {{"GUID1", 'C', 32, 0}}, {{{"GUID1", Value("G1")}}});
  EXPECT_EQ(FCRNATX(w.env, w.ctx, w.in("xp.dbf"), nullptr), w.prog("XN0122501.DBF"));
  EXPECT_TRUE(std::filesystem::exists(w.in("xp.dbf")));
  EXPECT_NE(w.ws.find("XSRC"), nullptr);

  IntakeWorld u("2025", 1);
  u.unattended();
  make_table(u.imp("xn0122501a.dbf"), {{"GUID1", 'C', 32, 0}}, {});
  EXPECT_EQ(FCRNATX(u.env, u.ctx, u.imp("xn0122501a.dbf"), nullptr), u.imp("XN0122501.DBF"));
  EXPECT_EQ(folder_names(u.imp("")), (std::vector<std::string>{"XN0122501.DBF"}));
}

// A received file of the given fields (plus the second sanction pair) with
// `rows`, taken in as a working copy unattended: rebuilt when its fields lack
// the working ones, copied and then prepared in a pass of its own when it
// has them all. Returns the working copy's records and the world.
struct TakenIn {
  IntakeWorld w;
  std::string path;
  std::vector<std::string> records;
  TakenIn(bool with_working_fields, const std::vector<Row>& rows, const std::vector<bool>& deleted,
          const IntakeOptions& options = {}) {
    w.unattended();
    w.ctx.run.NVID = 2;
    auto fields = base_fields();
    fields.push_back({"SANK2", 'N', 3, 0});
    fields.push_back({"S_TIP2", 'N', 2, 0});
    if (with_working_fields) (void)ensure_working_fields(fields, {"2024", "202405", 2, false, 12}, {});
    make_table(w.in("p.dbf"), fields, rows, deleted);
    EXPECT_TRUE(w.open_src(w.in("p.dbf")));
    path = FCRNATIVE(w.env, w.ctx, w.in("p.dbf"), nullptr, options);
    if (path.empty()) return;
    storage::WorkArea* src = w.ws.find("SRC");
    for (std::uint32_t r = 1; r <= *src->last_rec(); ++r) {
      EXPECT_TRUE(src->go_to(r).ok());
      records.emplace_back(src->table().record());
    }
  }
  // The console, the world's folder left out of the paths it names.
  std::vector<std::string> console() const {
    std::vector<std::string> out;
    for (std::string line : w.console) {
      for (std::size_t at; (at = line.find(w.dir.path())) != std::string::npos;) line.erase(at, w.dir.path().size());
      out.push_back(line);
    }
    return out;
  }
  bool prepared_in_a_pass() const {
    const auto& t = w.dialog.transcript();
    return std::find(t.begin(), t.end(), S("progress Подготовка файла 3"_cp)) != t.end();
  }
};

Row received(const char* docser, int sank, int sank2, const char* beg, const char* end, int del_prev) {
  return {{"GUID1", Value("G")},          {"DOCSER", Value(docser)},   {"NHISTORY", Value("ist")},
          {"NOVOR", Value("")},           {"PLACE", Value(5)},         {"PURPOSE", Value(S("К"_cp))},
          {"DATE_BEG", Value(d(beg))},    {"DATE_END", Value(d(end))}, {"DATE_VIPIS", Value(d(end))},
          {"RSLT", Value(1)},             {"PR_NOV", Value(1)},        {"DEL_PREV", Value(del_prev)},
          {"SANK", Value(sank)},          {"S_TIP", Value(1)},         {"SANK2", Value(sank2)},
          {"S_TIP2", Value(2)},           {"NUM_ACT", Value("A1")},    {"DATE_ACT", Value(d("20240415"))},
          {"COD_SMO", Value("01")}};
}

TEST(WorkingCopy, RecordsPreparedWhileRebuiltAreThoseOfThePreparationPass) {
  // Normalised fields, bed days, both sanction pairs, earlier periods and
  // a first act; the deleted record stays as received.
  const std::vector<Row> rows = {received(" ab ", 0, 5, "20240301", "20240310", 0),
                                 received("cd", 7, 0, "20240201", "20240203", 9),
                                 received("ef", 3, 0, "20240101", "20240105", 0)};
  TakenIn rebuilt(false, rows, {false, false, true});
  TakenIn passed(true, rows, {false, false, true});
  ASSERT_FALSE(rebuilt.path.empty());
  ASSERT_FALSE(passed.path.empty());
  EXPECT_FALSE(rebuilt.prepared_in_a_pass());
  EXPECT_TRUE(passed.prepared_in_a_pass());
  ASSERT_EQ(rebuilt.records.size(), 3u);
  EXPECT_EQ(rebuilt.records, passed.records);
  EXPECT_EQ(rebuilt.w.ctx.file.APR_NOV2, (std::vector<std::string>{"202403"}));
  EXPECT_EQ(rebuilt.w.ctx.file.APR_NOV3, (std::vector<std::string>{"202402"}));
  EXPECT_EQ(rebuilt.w.ctx.file.ANUM_ACT1, passed.w.ctx.file.ANUM_ACT1);
  EXPECT_EQ(rebuilt.w.ctx.file.ADATE_ACT1, passed.w.ctx.file.ADATE_ACT1);
  EXPECT_EQ(rebuilt.w.ctx.file.ANUM_ACT1.size(), 1u);
  storage::WorkArea* src = rebuilt.w.ws.find("SRC");
  ASSERT_TRUE(src->go_to(1).ok());
  EXPECT_EQ(S(xbase::rtrim(src->get("DOCSER")->str())), "AB");
  EXPECT_EQ(src->get("BED_STAT")->num(), 9);
  EXPECT_EQ(src->get("SANK")->num(), 5);
  ASSERT_TRUE(src->go_to(3).ok());
  EXPECT_EQ(S(xbase::rtrim(src->get("DOCSER")->str())), "ef");
}

TEST(WorkingCopy, ValueTheRebuiltCopyCannotTakeIsToldAsByThePreparationPass) {
  // Bed days of a stay since 1990 do not fit their four digits: the second
  // record stops both ways with the same words.
  const std::vector<Row> rows = {received("ab", 0, 0, "20240301", "20240310", 0),
                                 received("cd", 0, 0, "19900101", "20240301", 0),
                                 received("ef", 0, 0, "20240101", "20240105", 0)};
  TakenIn rebuilt(false, rows, {});
  TakenIn passed(true, rows, {});
  EXPECT_TRUE(rebuilt.path.empty());
  EXPECT_TRUE(passed.path.empty());
  ASSERT_FALSE(passed.w.console.empty());
  EXPECT_NE(passed.w.console.back().find("BED_STAT"), std::string::npos);
  EXPECT_EQ(rebuilt.console(), passed.console());
}

// Three hundred records of every kind the preparation meets: sanction pairs
// to complete, first acts of several insurers, earlier periods of both
// kinds, deleted records; `unfit` (from 1) has bed days its field cannot
// take.
std::vector<Row> many_received(std::size_t unfit = 0) {
  static const char* const kInsurers[] = {"36", "42", "43", "57"};
  static const char* const kEnds[] = {"20240110", "20240215", "20240320", "20240425", "20240505"};
  std::vector<Row> rows;
  for (std::size_t i = 1; i <= 300; ++i) {
    Row r = received(i % 3 ? " ab " : "Cd", static_cast<int>(i % 4), static_cast<int>(i % 5 == 0 ? 2 : 0),
                     i == unfit ? "19900101" : "20240101", kEnds[i % 5], i % 2 ? 0 : 9);
    r["COD_SMO"] = Value(kInsurers[(i / 7) % 4]);
    r["GUID1"] = Value("G" + std::to_string(i));
    rows.push_back(std::move(r));
  }
  return rows;
}

std::vector<bool> every_seventh_deleted() {
  std::vector<bool> deleted(300);
  for (std::size_t i = 0; i < deleted.size(); i += 7) deleted[i] = true;
  return deleted;
}

TEST(WorkingCopy, ManyRecordsPreparedWhileRebuiltAreThoseOfThePreparationPass) {
  const std::vector<Row> rows = many_received();
  TakenIn rebuilt(false, rows, every_seventh_deleted());
  TakenIn passed(true, rows, every_seventh_deleted());
  ASSERT_EQ(rebuilt.records.size(), 300u);
  EXPECT_FALSE(rebuilt.prepared_in_a_pass());
  EXPECT_TRUE(rebuilt.records == passed.records);
  EXPECT_EQ(rebuilt.w.ctx.file.APR_NOV2, passed.w.ctx.file.APR_NOV2);
  EXPECT_EQ(rebuilt.w.ctx.file.APR_NOV3, passed.w.ctx.file.APR_NOV3);
  EXPECT_EQ(rebuilt.w.ctx.file.ANUM_ACT1, passed.w.ctx.file.ANUM_ACT1);
  EXPECT_EQ(rebuilt.w.ctx.file.ADATE_ACT1, passed.w.ctx.file.ADATE_ACT1);
  // The lists are in record order, not merely the same sets.
  EXPECT_EQ(rebuilt.w.ctx.file.APR_NOV2, (std::vector<std::string>{"202404", "202401", "202403", "202402"}));
  EXPECT_EQ(rebuilt.w.ctx.file.APR_NOV3, (std::vector<std::string>{"202403", "202402", "202401", "202404"}));
  // The first records with a sanction act of type 1 per financing insurer
  // (42 and 43 finance as 58).
  EXPECT_EQ(rebuilt.w.ctx.file.ANUM_ACT1, (std::vector<SanctionAct>{{36, "A1", {}, 2, "G2"},
                                                                    {58, "A1", {}, 7, "G7"},
                                                                    {57, "A1", {}, 21, "G21"}}));
}

// A copy whose records are all prepared as it is rebuilt leaves their GUID1
// keys, a block at a time, for its index: the index they make is the one a
// walk over the copy makes. A copy prepared in a pass of its own leaves
// none, as the pass may change them.
TEST(WorkingCopy, RebuiltCopyLeavesTheKeysOfItsGuid1Index) {
  const std::vector<Row> rows = many_received();
  for (bool with_working_fields : {false, true}) {
    storage::IndexKeys keys;
    IntakeOptions options;
    options.copy_block = 7;
    options.guid1_keys = &keys;
    TakenIn taken(with_working_fields, rows, every_seventh_deleted(), options);
    ASSERT_EQ(taken.records.size(), 300u);
    if (with_working_fields) {
      EXPECT_EQ(keys.count(), 0u);
      continue;
    }
    ASSERT_EQ(keys.count(), 300u);
    storage::WorkArea* src = taken.w.ws.find("SRC");
    ASSERT_TRUE(src->create_index(taken.w.in("walked.ntx"), "GUID1").ok());
    ASSERT_TRUE(src->create_index(taken.w.in("gathered.ntx"), "GUID1", false, &keys).ok());
    ASSERT_TRUE(src->clear_indexes().ok());
    EXPECT_EQ(lorgis::testing::file_bytes(taken.w.in("gathered.ntx")), lorgis::testing::file_bytes(taken.w.in("walked.ntx")));
  }
}

// A rebuilt copy of an unattended check leaves the GUID2 of each record
// that names a case, for the cuts of the record loop: what a read of the
// copy finds, record by record. A hospital file's loop cuts by its stays
// instead, and a copy taken as it was received leaves none.
TEST(WorkingCopy, RebuiltCopyLeavesTheCaseKeysOfItsRecords) {
  auto fields = base_fields();
  fields.push_back({"GUID2", 'C', 36, 0});
  std::vector<Row> rows;
  for (const char* guid2 : {"A", "", "B", "A", " ", "C"})
    rows.push_back({{"GUID1", Value(S("G") + guid2)}, {"GUID2", Value(guid2)}, {"COD_LPU", Value(12)}});
  for (int nvid : {1, 2}) {
    IntakeWorld w;
    w.unattended();
    w.ctx.run.NVID = nvid;
    make_table(w.imp("N0122405.DBF"), fields, rows);
    ASSERT_TRUE(w.open_src(w.imp("N0122405.DBF")));
    ASSERT_FALSE(FCRNATIVE(w.env, w.ctx, w.imp("N0122405.DBF"), nullptr).empty());
    if (nvid == 2) {
      EXPECT_FALSE(w.ctx.file.case_keys.has_value());
      continue;
    }
    ASSERT_TRUE(w.ctx.file.case_keys.has_value());
    EXPECT_EQ(w.ctx.file.case_keys->records, 6u);
    storage::DbfTable& copy = w.ws.find("SRC")->table();
    const int slot = copy.field_slot("GUID2");
    std::vector<std::pair<std::uint64_t, std::uint32_t>> read, left;
    for (std::uint32_t r : {1u, 3u, 4u, 6u}) {
      ASSERT_TRUE(copy.go_to(r).ok());
      read.emplace_back(std::hash<std::string_view>{}(copy.field_raw(slot)), r);
    }
    for (const CaseKey& k : w.ctx.file.case_keys->keys) left.emplace_back(k.guid2_hash, k.recno);
    EXPECT_EQ(left, read);
    EXPECT_EQ(left[0].first, left[2].first);  // records 1 and 4 share a case
  }
  // The same file again: its structure now holds the working fields, so
  // it is taken as it is.
  IntakeWorld w;
  w.unattended();
  make_table(w.imp("N0122405.DBF"), full_fields("2024", "202405"), two_rows());
  w.ctx.file.case_keys = CaseKeys{};
  ASSERT_TRUE(w.open_src(w.imp("N0122405.DBF")));
  ASSERT_EQ(FCRNATIVE(w.env, w.ctx, w.imp("N0122405.DBF"), nullptr), w.imp("N0122405.DBF"));
  EXPECT_FALSE(w.ctx.file.case_keys.has_value());
}

// A block of records prepared at once comes out as the same records given
// one by one: the same bytes, lists and end. A record with a value its field
// cannot take ends the preparation there, and it and every record after it
// stay as received, wherever it lies in the block.
TEST(WorkingCopy, BlockOfRecordsIsPreparedAsRecordByRecord) {
  for (std::size_t unfit : {std::size_t{0}, std::size_t{2}, std::size_t{150}, std::size_t{300}}) {
    SCOPED_TRACE(unfit);
    IntakeWorld at_once, by_one;
    auto fields = base_fields();
    fields.push_back({"SANK2", 'N', 3, 0});
    fields.push_back({"S_TIP2", 'N', 2, 0});
    (void)ensure_working_fields(fields, {"2024", "202405", 2, false, 12}, {});
    make_table(at_once.in("w.dbf"), fields, many_received(unfit), every_seventh_deleted());
    auto layout = storage::DbfTable::open(at_once.in("w.dbf"), storage::ShareMode::kReadOnly);
    ASSERT_TRUE(layout.ok());
    std::string received_bytes;
    for (std::uint32_t r = 1; r <= 300; ++r) {
      ASSERT_TRUE((*layout)->go_to(r).ok());
      received_bytes += (*layout)->record();
    }
    const std::size_t len = received_bytes.size() / 300;
    std::string block = received_bytes, single = received_bytes;
    for (IntakeWorld* w : {&at_once, &by_one}) w->ctx.run.NVID = 2;
    const IntakeOptions options;
    RecordPreparation whole_block(at_once.env, at_once.ctx, **layout, options);
    RecordPreparation one_by_one(by_one.env, by_one.ctx, **layout, options);
    EXPECT_EQ(whole_block.prepare_block(block.data(), 300, 1), unfit == 0);
    for (std::uint32_t r = 1; r <= 300; ++r) (void)one_by_one.prepare_block(single.data() + (r - 1) * len, 1, r);
    EXPECT_EQ(whole_block.whole(), unfit == 0);
    EXPECT_EQ(one_by_one.whole(), unfit == 0);
    EXPECT_TRUE(block == single);
    EXPECT_EQ(at_once.ctx.file.APR_NOV2, by_one.ctx.file.APR_NOV2);
    EXPECT_EQ(at_once.ctx.file.APR_NOV3, by_one.ctx.file.APR_NOV3);
    EXPECT_EQ(at_once.ctx.file.ANUM_ACT1, by_one.ctx.file.ANUM_ACT1);
    EXPECT_EQ(at_once.ctx.file.ADATE_ACT1, by_one.ctx.file.ADATE_ACT1);
    if (unfit > 0) {
      EXPECT_TRUE(block.substr((unfit - 1) * len) == received_bytes.substr((unfit - 1) * len));
      EXPECT_FALSE(whole_block.prepare_block(block.data(), 1, 301));
    } else {
      EXPECT_FALSE(block == received_bytes);
    }
    // The second record (the first is deleted) was prepared unless it is
    // the unfit one: its document series is upper case.
    EXPECT_EQ(std::string_view(block.data() + len, len).find("AB") != std::string_view::npos, unfit != 2);
  }
}

TEST(FileOrigin, XmlNameAndCorrectionFiles) {
  const std::vector<storage::FieldSpec> with_x = {{"XFILE", 'C', 60, 0}, {"PR_NOV", 'N', 1, 0}};
  const std::vector<storage::FieldSpec> without_pr_nov = {{"XFILE", 'C', 60, 0}};
  const std::string good = "hm570001t57_24051.xml";
  const struct {
    const char* name;
    std::vector<storage::FieldSpec> fields;
    std::vector<Row> rows;
    bool mo, korr;
  } cases[] = {
      {"no XFILE field", {{"PR_NOV", 'N', 1, 0}}, {{{"PR_NOV", Value(1)}}}, false, false},
      {"exchange name, a current record", with_x,
       {{{"XFILE", Value(good)}, {"PR_NOV", Value(1)}}, {{"XFILE", Value(good)}, {"PR_NOV", Value(0)}}}, true, false},
      {"exchange name, only earlier records", with_x,
       {{{"XFILE", Value(good)}, {"PR_NOV", Value(1)}}, {{"XFILE", Value(good)}, {"PR_NOV", Value(1)}}}, true, true},
      {"other region", with_x, {{{"XFILE", Value("HM580001T58_1.XML")}, {"PR_NOV", Value(1)}}}, false, false},
      {"no PR_NOV field", without_pr_nov, {{{"XFILE", Value(good)}}}, true, false},
  };
  for (const auto& c : cases) {
    IntakeWorld w;
    make_table(w.in("o.dbf"), c.fields, c.rows);
    ASSERT_TRUE(w.open_src(w.in("o.dbf")));
    auto o = file_origin(*w.ws.find("SRC"), "57");
    ASSERT_TRUE(o.ok()) << c.name;
    EXPECT_EQ(o->LFILE_MO, c.mo) << c.name;
    EXPECT_EQ(o->LFILE_KORR, c.korr) << c.name;
  }
}

TEST(CopyFile, CopiesReplacesAndTells) {
  IntakeWorld w;
  make_table(w.in("a.dbf"), base_fields(), two_rows());
  make_table(w.prog("b.dbf"), {{"X", 'C', 1, 0}}, {});
  EXPECT_TRUE(COPYF(w.env, false, w.in("a.dbf"), w.prog("b.dbf"), "Прием Native.dbf"_cp));
  EXPECT_EQ(read_bytes(w.prog("b.dbf")), read_bytes(w.in("a.dbf")));
  EXPECT_FALSE(std::filesystem::exists(copy_temp_path(w.prog("b.dbf"))));
  EXPECT_EQ(w.dialog.open_notices(), 0);
  EXPECT_EQ(w.dialog.transcript().front(), S("notice Прием Native.dbf|Ждите... Идет копирование файла|~"_cp) +
                                               w.in("a.dbf") + S("~|в файл|~"_cp) + w.prog("b.dbf") + "~");

  EXPECT_FALSE(COPYF(w.env, false, w.in("none.dbf"), w.prog("c.dbf")));
  EXPECT_EQ(w.dialog.transcript().back(), S("ask Сообщение|Нет файла|"_cp) + w.in("none.dbf") +
                                              S("|Обратитесь в тех поддержку -> 1"_cp));
  EXPECT_FALSE(COPYF(w.env, true, w.in("none.dbf"), w.prog("c.dbf")));
  EXPECT_EQ(w.console.back(), S("Нет файла "_cp) + w.in("none.dbf"));
}

TEST(CopyFile, FailedWriteLeavesTheTargetAsItWas) {
  IntakeWorld w;
  make_table(w.in("a.dbf"), base_fields(), two_rows());
  make_table(w.prog("b.dbf"), {{"X", 'C', 1, 0}}, {});
  const std::string before = read_bytes(w.prog("b.dbf"));
  auto plan = std::make_shared<platform::FaultPlan>();
  plan->writes_before_failure = 0;
  w.env.opener = platform::faulty_opener(plan);
  EXPECT_FALSE(COPYF(w.env, true, w.in("a.dbf"), w.prog("b.dbf")));
  EXPECT_EQ(read_bytes(w.prog("b.dbf")), before);
  EXPECT_FALSE(std::filesystem::exists(copy_temp_path(w.prog("b.dbf"))));
  EXPECT_EQ(w.console.back(), S("  Файл "_cp) + w.in("a.dbf") + S("не скопирован!"_cp));
}

}  // namespace
}  // namespace lorgis::import
