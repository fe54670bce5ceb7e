#include "storage/workarea.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>

#include "common/temp_dir.h"
#include "expr/memvars.h"
#include "storage/ntx_verify.h"
#include "storage/workspace.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::storage {
namespace {

using xbase::Value;

// A table NPP N 4, NAME C 10 with the given rows, opened in a workspace.
class WorkAreaTest : public ::testing::Test {
 protected:
  WorkArea& open(const std::vector<std::pair<int, std::string>>& rows, const std::string& name = "T",
                 ShareMode mode = ShareMode::kExclusive) {
    std::string path = dir_.file(name + ".dbf");
    {
      auto t = DbfTable::create(path, {{"NPP", 'N', 4, 0}, {"NAME", 'C', 10, 0}});
      EXPECT_TRUE(t.ok()) << t.error().describe();
      for (auto& [npp, nm] : rows) {
        EXPECT_TRUE((*t)->append().ok());
        EXPECT_TRUE((*t)->put("NPP", Value(npp)).ok());
        EXPECT_TRUE((*t)->put("NAME", Value(nm)).ok());
      }
      EXPECT_TRUE((*t)->close().ok());
    }
    auto a = ws_.use(path, name, mode);
    EXPECT_TRUE(a.ok()) << a.error().describe();
    return **a;
  }
  std::vector<int> walk(WorkArea& a) {
    std::vector<int> out;
    EXPECT_TRUE(a.go_top().ok());
    while (!a.eof()) {
      out.push_back(static_cast<int>(a.get("NPP")->num()));
      EXPECT_TRUE(a.skip().ok());
    }
    return out;
  }
  std::vector<int> walk_back(WorkArea& a) {
    std::vector<int> out;
    EXPECT_TRUE(a.go_bottom().ok());
    while (!a.bof() && !a.eof()) {
      out.push_back(static_cast<int>(a.get("NPP")->num()));
      EXPECT_TRUE(a.skip(-1).ok());
    }
    return out;
  }

  lorgis::testing::TempDir dir_;
  Workspace ws_;
};

TEST_F(WorkAreaTest, EmptyTableIsBothEofAndBof) {
  WorkArea& a = open({});
  EXPECT_TRUE(a.eof());
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.recno(), 1u);
  ASSERT_TRUE(a.skip(-1).ok());
  EXPECT_TRUE(a.eof());
  EXPECT_TRUE(a.get("NAME")->str() == std::string(10, ' '));  // the phantom record is blank
}

// A scan in natural order meets the records another handle appends while
// it runs, however far it had seen the table.
TEST_F(WorkAreaTest, NaturalScanMeetsRecordsAppendedMeanwhile) {
  WorkArea& a = open({{1, "a"}, {2, "b"}, {3, "c"}}, "T", ShareMode::kShared);
  auto other = DbfTable::open(dir_.file("T.dbf"), ShareMode::kShared);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(a.go_top().ok());
  std::vector<int> seen;
  while (!a.eof()) {
    seen.push_back(static_cast<int>(a.get("NPP")->num()));
    if (seen.size() == 2 || seen.size() == 3) {  // before the last record and on it
      ASSERT_TRUE((*other)->append().ok() && (*other)->put("NPP", Value(static_cast<int>(seen.size()) + 8)).ok());
      ASSERT_TRUE((*other)->commit().ok());
    }
    ASSERT_TRUE(a.skip().ok());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 10, 11}));
}

TEST_F(WorkAreaTest, PointerLandsWhereTheRuntimeLeavesIt) {
  WorkArea& a = open({{3, "C"}, {1, "A"}, {2, "B"}});
  ASSERT_TRUE(a.go_top().ok());
  EXPECT_EQ(a.recno(), 1u);
  ASSERT_TRUE(a.skip(-1).ok());  // before the first: stays on it with BOF
  EXPECT_TRUE(a.bof());
  EXPECT_FALSE(a.eof());
  EXPECT_EQ(a.recno(), 1u);
  ASSERT_TRUE(a.skip(5).ok());  // past the end: EOF on the phantom record
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.recno(), 4u);
  ASSERT_TRUE(a.skip(1).ok());  // further skips stay at EOF
  EXPECT_EQ(a.recno(), 4u);
  ASSERT_TRUE(a.skip(-1).ok());  // back from EOF: the last record
  EXPECT_FALSE(a.eof());
  EXPECT_EQ(a.recno(), 3u);
  ASSERT_TRUE(a.go_to(99).ok());  // an impossible record number: EOF
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.recno(), 4u);
}

TEST_F(WorkAreaTest, IndexOrderSeekAndSoftSeek) {
  WorkArea& a = open({{30, "C"}, {10, "A"}, {20, "B"}, {20, "BB"}});
  ASSERT_TRUE(a.create_index(dir_.file("T1.ntx"), "STR(NPP,4)+NAME").ok());
  EXPECT_EQ(walk(a), (std::vector<int>{10, 20, 20, 30}));
  EXPECT_EQ(walk_back(a), (std::vector<int>{30, 20, 20, 10}));

  struct Case {
    std::string key;
    bool soft;
    bool found;
    bool eof;
    std::uint32_t recno;  // when not eof
  } cases[] = {
      {"  20", false, true, false, 3},    // leading part of the key, first match
      {"  20BB", false, true, false, 4},  // whole key
      {"  25", false, false, true, 0},    // exact miss: EOF
      {"  25", true, false, false, 1},    // soft miss: next key (30)
      {"  99", true, false, true, 0},     // soft miss past the end: EOF
      {"   1", true, false, false, 2},    // soft before the first key
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(a.seek(Value(c.key), c.soft).ok()) << c.key;
    EXPECT_EQ(a.found(), c.found) << c.key << " soft=" << c.soft;
    EXPECT_EQ(a.eof(), c.eof) << c.key << " soft=" << c.soft;
    if (!c.eof) {
      EXPECT_EQ(a.recno(), c.recno) << c.key;
    } else {
      EXPECT_EQ(a.recno(), 5u) << c.key;
    }
  }
}

// A record whose key changes moves in the order, whether the change is
// written by the next move or by releasing the lock.
TEST_F(WorkAreaTest, RecordFollowsItsNewKeyWhenTheUnlockWritesIt) {
  WorkArea& a = open({{1, "A"}, {2, "B"}, {3, "C"}}, "T", ShareMode::kShared);
  ASSERT_TRUE(a.create_index(dir_.file("T1.ntx"), "STR(NPP,4)").ok());
  ASSERT_TRUE(a.go_top().ok());
  ASSERT_TRUE(a.lock_record(a.recno()).ok());
  ASSERT_TRUE(a.put("NPP", Value(9)).ok());
  ASSERT_TRUE(a.unlock_all().ok());
  ASSERT_TRUE(a.skip().ok());
  EXPECT_TRUE(a.eof());
  ASSERT_TRUE(a.skip(-1).ok());
  EXPECT_EQ(a.recno(), 1u);
  ASSERT_TRUE(a.skip(-1).ok());
  EXPECT_EQ(a.recno(), 3u);
}

TEST_F(WorkAreaTest, NumericAndDateKeysSeekByValue) {
  WorkArea& a = open({{-5, "N"}, {7, "P"}, {0, "Z"}});
  ASSERT_TRUE(a.create_index(dir_.file("T1.ntx"), "NPP").ok());
  EXPECT_EQ(walk(a), (std::vector<int>{-5, 0, 7}));
  ASSERT_TRUE(a.seek(Value(-5)).ok());
  EXPECT_TRUE(a.found());
  EXPECT_EQ(a.recno(), 1u);
  ASSERT_TRUE(a.seek(Value(1), true).ok());
  EXPECT_FALSE(a.found());
  EXPECT_EQ(a.recno(), 2u);
}

// Keys gathered as a table was written stand for a walk over it when they
// fit: the same expression under the same alias, every record in order.
// Other keys are dropped and the records read. To tell which, the first
// record's key changes after the keys are gathered: gathered keys still
// place it by its old key.
TEST_F(WorkAreaTest, GatheredKeysStandForTheWalkOnlyWhenTheyFit) {
  struct Case {
    const char* what;
    std::string index_expr, gathered_expr, gathered_alias;
    std::vector<std::uint32_t> taken;  // records taken, in this order
    bool used;
  } cases[] = {
      {"fitting text keys", "STR(NPP,4)", "STR(NPP,4)", "", {1, 2, 3}, true},
      {"fitting numeric keys", "NPP", "NPP", "", {1, 2, 3}, true},
      {"another expression", "STR(NPP,4)", "NPP", "", {1, 2, 3}, false},
      {"another alias", "STR(NPP,4)", "STR(NPP,4)", "OTHER", {1, 2, 3}, false},
      {"a record short", "STR(NPP,4)", "STR(NPP,4)", "", {1, 2}, false},
      {"out of order", "STR(NPP,4)", "STR(NPP,4)", "", {2, 1, 3}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "G" + std::to_string(n++);
    WorkArea& a = open({{30, "C"}, {10, "A"}, {20, "B"}}, name);
    auto keys = IndexKeys::start(a.table(), c.gathered_alias.empty() ? name : c.gathered_alias, c.gathered_expr);
    ASSERT_TRUE(keys.ok()) << c.what;
    for (std::uint32_t r : c.taken) {
      ASSERT_TRUE(a.table().go_to(r).ok());
      keys->take(a.table(), r, a.table().record());
    }
    ASSERT_TRUE(a.go_to(1).ok());
    ASSERT_TRUE(a.put("NPP", Value(5)).ok());
    ASSERT_TRUE(a.commit().ok());
    ASSERT_TRUE(a.create_index(dir_.file(name + ".ntx"), c.index_expr, false, &*keys).ok()) << c.what;
    EXPECT_EQ(keys->count(), 0u) << c.what << ": the keys are used up";
    EXPECT_EQ(walk(a), (c.used ? std::vector<int>{10, 20, 5} : std::vector<int>{5, 10, 20})) << c.what;
  }
}

// Gathered keys build the same index file as the walk over the records.
TEST_F(WorkAreaTest, GatheredKeysBuildTheSameIndexFile) {
  std::vector<std::pair<int, std::string>> rows;
  for (int i = 0; i < 500; ++i) rows.emplace_back((i * 7919) % 613, std::string(1, static_cast<char>('A' + i % 26)));
  WorkArea& a = open(rows);
  auto keys = IndexKeys::start(a.table(), "T", "STR(NPP,4)+NAME");
  ASSERT_TRUE(keys.ok());
  for (std::uint32_t r = 1; r <= rows.size(); ++r) {
    ASSERT_TRUE(a.table().go_to(r).ok());
    keys->take(a.table(), r, a.table().record());
  }
  ASSERT_TRUE(a.create_index(dir_.file("walked.ntx"), "STR(NPP,4)+NAME").ok());
  ASSERT_TRUE(a.create_index(dir_.file("gathered.ntx"), "STR(NPP,4)+NAME", false, &*keys).ok());
  EXPECT_EQ(keys->count(), 0u);
  ASSERT_TRUE(a.clear_indexes().ok());
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string walked = bytes(dir_.file("walked.ntx"));
  EXPECT_GT(walked.size(), 1024u);
  EXPECT_EQ(bytes(dir_.file("gathered.ntx")), walked);
}

TEST_F(WorkAreaTest, IndexesFollowReplacesAppendsAndDeletes) {
  WorkArea& a = open({{1, "A"}, {2, "B"}, {3, "C"}});
  ASSERT_TRUE(a.create_index(dir_.file("T1.ntx"), "STR(NPP,4)").ok());
  ASSERT_TRUE(a.create_index(dir_.file("T2.ntx"), "UPPER(NAME)").ok());
  ASSERT_TRUE(a.set_order(1).ok());
  ASSERT_TRUE(a.seek(Value("   1")).ok());
  ASSERT_TRUE(a.put("NPP", Value(9)).ok());
  ASSERT_TRUE(a.skip().ok());  // the record moved to the end of the order: nothing after it
  EXPECT_TRUE(a.eof());
  ASSERT_TRUE(a.append().ok());
  ASSERT_TRUE(a.put("NPP", Value(5)).ok());
  ASSERT_TRUE(a.put("NAME", Value("a")).ok());
  ASSERT_TRUE(a.commit().ok());
  EXPECT_EQ(walk(a), (std::vector<int>{2, 3, 5, 9}));
  ASSERT_TRUE(a.set_order(2).ok());
  EXPECT_EQ(walk(a), (std::vector<int>{9, 5, 2, 3}));  // "a" keys as "A": equal keys by record number

  ws_.settings().deleted = true;
  ASSERT_TRUE(a.seek(Value("B")).ok());
  ASSERT_TRUE(a.remove().ok());
  EXPECT_EQ(walk(a), (std::vector<int>{9, 5, 3}));
  ASSERT_TRUE(a.seek(Value("B")).ok());  // a deleted match is not found
  EXPECT_FALSE(a.found());
  ws_.settings().deleted = false;
  ASSERT_TRUE(a.pack().ok());
  EXPECT_EQ(walk(a), (std::vector<int>{9, 5, 3}));

  auto count = a.last_rec();
  for (int n = 1; n <= 2; ++n) {
    NtxVerifyOptions opt;
    opt.record_count = *count;
    auto r = verify_ntx_file(a.index(n).path(), opt);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->ok()) << r->describe();
  }
}

TEST_F(WorkAreaTest, FilterScopesAndKeyNumbers) {
  WorkArea& a = open({{1, "A"}, {2, "B"}, {2, "C"}, {2, "D"}, {3, "E"}});
  ASSERT_TRUE(a.create_index(dir_.file("T1.ntx"), "STR(NPP,4)+NAME").ok());
  a.set_scope("   2");
  EXPECT_EQ(walk(a), (std::vector<int>{2, 2, 2}));
  ASSERT_TRUE(a.go_bottom().ok());
  EXPECT_EQ(a.recno(), 4u);
  EXPECT_EQ(*a.key_no(), 3u);
  EXPECT_EQ(*a.key_count(), 3u);
  a.set_filter([](WorkArea& w) { return w.get("NAME")->str()[0] != 'C'; });
  EXPECT_EQ(walk_back(a), (std::vector<int>{2, 2}));
  a.set_filter(nullptr);
  a.set_scope(std::nullopt);
  EXPECT_EQ(*a.key_count(), 5u);
}

TEST_F(WorkAreaTest, RelationPositionsTheChild) {
  WorkArea& child = open({{10, "ten"}, {20, "twenty"}}, "CHILD");
  ASSERT_TRUE(child.create_index(dir_.file("CHILD1.ntx"), "STR(NPP,4)").ok());
  WorkArea& parent = open({{20, "p1"}, {30, "p2"}, {10, "p3"}}, "PARENT");
  ASSERT_TRUE(ws_.set_relation("PARENT", "CHILD", "STR(NPP,4)").ok());
  ASSERT_TRUE(parent.go_top().ok());
  EXPECT_EQ(child.recno(), 2u);
  ASSERT_TRUE(parent.skip().ok());  // 30: no child row, the child is at EOF
  EXPECT_TRUE(child.eof());
  ASSERT_TRUE(parent.skip().ok());
  EXPECT_EQ(child.recno(), 1u);
  auto name = ws_.compile("CHILD->NAME");
  ASSERT_TRUE(name.ok()) << name.error().describe();
  EXPECT_EQ(name->evaluate(ws_.env())->str(), "ten       ");
  EXPECT_FALSE(ws_.set_relation("PARENT", "NOPE", "NPP").ok());
}

TEST_F(WorkAreaTest, AliasesAreUniqueAndCaseBlind) {
  open({{1, "A"}}, "T");
  EXPECT_NE(ws_.find("t"), nullptr);
  auto again = ws_.use(dir_.file("T.dbf"), "t", ShareMode::kShared);
  EXPECT_FALSE(again.ok());
  ASSERT_TRUE(ws_.close("T").ok());
  EXPECT_EQ(ws_.find("T"), nullptr);
}

// Random appends, replaces, deletes and packs against an in-memory model;
// after each step every index is walked and compared, and checked by the
// verifier.
// A record appended whole writes the table as the blank append and the
// change of its fields do, and its keys reach every index once: shared one
// row at a time, shared under the file lock with the indexes in a batch,
// and alone.
TEST_F(WorkAreaTest, RecordAppendedWholeIsTheBlankAppendAndItsChange) {
  struct Case {
    const char* name;
    ShareMode mode;
    bool file_locked;
  };
  const Case cases[] = {{"shared", ShareMode::kShared, false},
                        {"file locked", ShareMode::kShared, true},
                        {"exclusive", ShareMode::kExclusive, false}};
  const std::vector<std::pair<int, std::string>> rows = {{7, "G"}, {3, "C"}, {7, "A"}, {1, "Z"}, {5, "E"}};
  auto record = [](int npp, const std::string& name) { return " " + xbase::str(npp, 4) + xbase::padr(name, 10); };
  auto bytes = [](const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return b.size() > 4 ? b.substr(4) : b;  // the date of the last change aside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stem = c.file_locked ? "L" : (c.mode == ShareMode::kShared ? "S" : "X");
    std::string paths[2];
    for (int whole = 0; whole < 2; ++whole) {
      const std::string name = stem + std::to_string(whole);
      WorkArea& a = open({{2, "B"}, {9, "I"}}, name, c.mode);
      paths[whole] = a.table().path();
      ASSERT_TRUE(a.create_index(dir_.file(name + "1.ntx"), "STR(NPP,4)").ok());
      ASSERT_TRUE(a.create_index(dir_.file(name + "2.ntx"), "NAME+STR(NPP,4)").ok());
      if (c.file_locked) {
        ASSERT_TRUE(a.set_order(0).ok());
        ASSERT_TRUE(a.lock_file().ok());
        for (int n = 1; n <= 2; ++n) ASSERT_TRUE(a.index(n).begin_update().ok());
      }
      for (const auto& [npp, nm] : rows) {
        if (whole) {
          ASSERT_TRUE(a.append_record(record(npp, nm)).ok());
          EXPECT_EQ(a.get("NPP")->num(), npp);
        } else {
          ASSERT_TRUE(a.append().ok());
          ASSERT_TRUE(a.put("NPP", Value(npp)).ok());
          ASSERT_TRUE(a.put("NAME", Value(nm)).ok());
          ASSERT_TRUE(a.commit().ok());
        }
      }
      EXPECT_EQ(a.append_record(record(1, "A") + " ").error().kind, ErrorKind::kArgument);
      if (c.file_locked)
        for (int n = 2; n >= 1; --n) ASSERT_TRUE(a.index(n).end_update().ok());
      ASSERT_TRUE(a.set_order(1).ok());
      EXPECT_EQ(walk(a), (std::vector<int>{1, 2, 3, 5, 7, 7, 9}));
      ASSERT_TRUE(a.set_order(2).ok());
      EXPECT_EQ(walk(a), (std::vector<int>{7, 2, 3, 5, 7, 9, 1}));
      for (int n = 1; n <= 2; ++n) {
        NtxVerifyOptions opt;
        opt.record_count = 7;
        auto r = verify_ntx_file(a.index(n).path(), opt);
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(r->ok()) << r->describe();
      }
      ASSERT_TRUE(ws_.close(name).ok());
    }
    EXPECT_EQ(bytes(paths[0]), bytes(paths[1]));
  }
}

// Under the file lock the count is kept in memory; once the lock goes, the
// appends of another handle count again.
TEST_F(WorkAreaTest, CountUnderTheFileLockFollowsOthersOnceTheLockGoes) {
  WorkArea& a = open({{1, "A"}}, "T", ShareMode::kShared);
  auto other = DbfTable::open(dir_.file("T.dbf"), ShareMode::kShared);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(a.lock_file().ok());
  ASSERT_TRUE(a.append_record(" " + xbase::str(2, 4) + xbase::padr("B", 10)).ok());
  EXPECT_EQ((*other)->append().error().kind, ErrorKind::kLock);  // the file lock holds appends off
  ASSERT_TRUE(a.append().ok());
  EXPECT_EQ(a.recno(), 3u);
  ASSERT_TRUE(a.unlock_all().ok());
  ASSERT_TRUE((*other)->append().ok());
  EXPECT_EQ((*other)->recno(), 4u);
  ASSERT_TRUE((*other)->unlock_all().ok());
  ASSERT_TRUE(a.lock_file().ok());
  ASSERT_TRUE(a.append().ok());
  EXPECT_EQ(a.recno(), 5u);
  EXPECT_EQ(*a.last_rec(), 5u);
}

TEST_F(WorkAreaTest, RandomChangesKeepEveryIndexRight) {
  WorkArea& a = open({});
  ASSERT_TRUE(a.create_index(dir_.file("T1.ntx"), "STR(NPP,4)").ok());
  ASSERT_TRUE(a.create_index(dir_.file("T2.ntx"), "NAME+STR(NPP,4)").ok());
  std::mt19937 rng(12345);
  std::vector<std::pair<int, std::string>> model;  // by record number - 1
  std::vector<bool> gone;
  auto random_name = [&] {
    std::string s(1 + rng() % 4, 'A');
    for (auto& c : s) c = static_cast<char>('A' + rng() % 5);
    return s;
  };
  for (int step = 0; step < 1500; ++step) {
    int op = static_cast<int>(rng() % 100);
    if (op < 45 || model.empty()) {
      int npp = static_cast<int>(rng() % 500);
      std::string nm = random_name();
      ASSERT_TRUE(a.append().ok());
      ASSERT_TRUE(a.put("NPP", Value(npp)).ok());
      ASSERT_TRUE(a.put("NAME", Value(nm)).ok());
      model.emplace_back(npp, nm);
      gone.push_back(false);
    } else if (op < 85) {
      std::uint32_t r = 1 + rng() % model.size();
      ASSERT_TRUE(a.go_to(r).ok());
      int npp = static_cast<int>(rng() % 500);
      ASSERT_TRUE(a.put("NPP", Value(npp)).ok());
      model[r - 1].first = npp;
    } else if (op < 98) {
      std::uint32_t r = 1 + rng() % model.size();
      ASSERT_TRUE(a.go_to(r).ok());
      ASSERT_TRUE(a.remove().ok());
      gone[r - 1] = true;
    } else {
      ASSERT_TRUE(a.pack().ok());
      std::vector<std::pair<int, std::string>> kept;
      for (std::size_t i = 0; i < model.size(); ++i)
        if (!gone[i]) kept.push_back(model[i]);
      model = kept;
      gone.assign(model.size(), false);
    }
    if (step % 50 != 49) continue;
    ASSERT_TRUE(a.commit().ok());
    // Order 1 walked against the model.
    std::multiset<std::pair<int, std::uint32_t>> expect;
    for (std::size_t i = 0; i < model.size(); ++i) expect.insert({model[i].first, static_cast<std::uint32_t>(i + 1)});
    ASSERT_TRUE(a.set_order(1).ok());
    std::vector<std::pair<int, std::uint32_t>> seen;
    ASSERT_TRUE(a.go_top().ok());
    while (!a.eof()) {
      seen.push_back({static_cast<int>(a.get("NPP")->num()), a.recno()});
      ASSERT_TRUE(a.skip().ok());
    }
    std::vector<std::pair<int, std::uint32_t>> want(expect.begin(), expect.end());
    ASSERT_EQ(seen, want) << "step " << step;
    for (int n = 1; n <= 2; ++n) {
      NtxVerifyOptions opt;
      opt.record_count = static_cast<std::uint32_t>(model.size());
      opt.expected_key = [&, n](std::uint32_t r) -> Result<std::string> {
        const auto& m = model[r - 1];
        std::string num = xbase::str(m.first, 4);
        if (n == 1) return num;
        std::string nm = m.second;
        nm.resize(10, ' ');
        return nm + num;
      };
      auto rep = verify_ntx_file(a.index(n).path(), opt);
      ASSERT_TRUE(rep.ok());
      ASSERT_TRUE(rep->ok()) << "step " << step << " index " << n << ": " << rep->describe();
    }
  }
}

// A change is written to an index only when it touches a field the key
// reads: single-field puts at random against four keys that read different
// fields (one through a branch), every index checked key by key.
TEST_F(WorkAreaTest, IndexesFollowTheFieldsTheirKeysRead) {
  const std::string path = dir_.file("K.dbf");
  {
    auto t = DbfTable::create(path, {{"A", 'C', 5, 0},
                                     {"B", 'N', 4, 0},
                                     {"C", 'D', 8, 0},
                                     {"E", 'C', 3, 0},
                                     {"F", 'N', 6, 2},
                                     {"G", 'C', 8, 0}});
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->close().ok());
  }
  auto opened = ws_.use(path, "K", ShareMode::kExclusive);
  ASSERT_TRUE(opened.ok());
  WorkArea& a = **opened;
  const char* keys[] = {"A", "STR(B,4)+A", "IIF(B>5,E,LEFT(A,3))", "DTOS(C)+STR(F,6,2)"};
  for (int n = 0; n < 4; ++n)
    ASSERT_TRUE(a.create_index(dir_.file("K" + std::to_string(n + 1) + ".ntx"), keys[n]).ok()) << keys[n];
  struct Row {
    std::string a = "     ", e = "   ";
    int b = 0;
    xbase::Date c;
    double f = 0;
  };
  std::vector<Row> model;
  auto expected = [&](int n, std::uint32_t r) -> std::string {
    const Row& m = model[r - 1];
    switch (n) {
      case 1:
        return m.a;
      case 2:
        return xbase::str(m.b, 4) + m.a;
      case 3:
        return m.b > 5 ? m.e : m.a.substr(0, 3);
      default:
        return (m.c.empty() ? std::string(8, ' ') : xbase::dtos(m.c)) + xbase::str(m.f, 6, 2);
    }
  };
  std::mt19937 rng(2718);
  auto text = [&](std::size_t len) {
    std::string s(len, ' ');
    for (auto& ch : s) ch = static_cast<char>('A' + rng() % 3);
    return s;
  };
  for (int step = 0; step < 600; ++step) {
    if (model.empty() || rng() % 10 == 0) {
      ASSERT_TRUE(a.append().ok());
      model.emplace_back();
    } else {
      const std::uint32_t r = 1 + rng() % model.size();
      ASSERT_TRUE(a.go_to(r).ok());
      Row& m = model[r - 1];
      switch (rng() % 6) {
        case 0:
          m.a = text(5);
          ASSERT_TRUE(a.put("A", Value(m.a)).ok());
          break;
        case 1:
          m.b = static_cast<int>(rng() % 10);
          ASSERT_TRUE(a.put("B", Value(m.b)).ok());
          break;
        case 2:
          m.c = xbase::Date::from_ymd(2026, 1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
          ASSERT_TRUE(a.put("C", Value(m.c)).ok());
          break;
        case 3:
          m.e = text(3);
          ASSERT_TRUE(a.put("E", Value(m.e)).ok());
          break;
        case 4:
          m.f = static_cast<double>(rng() % 10000) / 100;
          ASSERT_TRUE(a.put("F", Value(m.f)).ok());
          break;
        default:  // a field no key reads
          ASSERT_TRUE(a.put("G", Value(text(8))).ok());
          break;
      }
    }
    if (step % 20 != 19) continue;
    ASSERT_TRUE(a.commit().ok());
    for (int n = 1; n <= 4; ++n) {
      NtxVerifyOptions opt;
      opt.record_count = static_cast<std::uint32_t>(model.size());
      opt.expected_key = [&, n](std::uint32_t r) -> Result<std::string> { return expected(n, r); };
      auto rep = verify_ntx_file(a.index(n).path(), opt);
      ASSERT_TRUE(rep.ok());
      ASSERT_TRUE(rep->ok()) << "step " << step << " key " << keys[n - 1] << ": " << rep->describe();
    }
  }
}


// A table confined to records 4..7 of 10 (NPP = the record number, an index
// on NPP) never makes another record current: every way there fails, marks
// the first record it aimed at, and leaves the table where it was. Within
// the slice everything moves as before.
TEST_F(WorkAreaTest, ConfinedMovesAndChangesOutsideTheSliceEscape) {
  struct Case {
    const char* what;
    std::uint32_t first, last;
    std::uint32_t start;  // the record in hand when the confinement begins
    bool ordered;         // the index on NPP controls
    std::function<Status(WorkArea&)> act;
    std::uint32_t escaped;
  };
  const std::vector<Case> cases = {
      {"go_to before the slice", 4, 7, 5, false, [](WorkArea& a) { return a.go_to(3); }, 3},
      {"go_to after the slice", 4, 7, 5, false, [](WorkArea& a) { return a.go_to(8); }, 8},
      {"skip past the last", 4, 7, 7, false, [](WorkArea& a) { return a.skip(); }, 8},
      {"skip past the last in order", 4, 7, 7, true, [](WorkArea& a) { return a.skip(); }, 8},
      {"skip back before the first", 4, 7, 4, false, [](WorkArea& a) { return a.skip(-1); }, 3},
      {"go_top", 4, 7, 5, false, [](WorkArea& a) { return a.go_top(); }, 1},
      {"go_bottom in order", 4, 7, 5, true, [](WorkArea& a) { return a.go_bottom(); }, 10},
      {"seek landing outside", 4, 7, 5, true, [](WorkArea& a) { return a.seek(Value(9)); }, 9},
      {"skip 0 rereads a record outside", 4, 7, 2, false, [](WorkArea& a) { return a.skip(0); }, 2},
      {"delete of a record outside", 4, 7, 2, false, [](WorkArea& a) { return a.remove(); }, 2},
      {"replace of a record outside", 4, 7, 2, false,
       [](WorkArea& a) -> Status {
         LORGIS_TRY(a.put("NAME", Value("x")));
         return a.commit();
       },
       2},
      {"append", 4, 7, 5, false, [](WorkArea& a) { return a.append(); }, 11},
      {"pack", 4, 7, 5, false, [](WorkArea& a) { return a.pack(); }, 1},
      {"zap", 1, 7, 5, false, [](WorkArea& a) { return a.zap(); }, 8},
  };
  std::vector<std::pair<int, std::string>> rows;
  for (int i = 1; i <= 10; ++i) rows.emplace_back(i, "r" + std::to_string(i));
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "E" + std::to_string(n++);
    WorkArea& a = open(rows, name);
    ASSERT_TRUE(a.create_index(dir_.file(name + ".ntx"), "NPP").ok()) << c.what;
    ASSERT_TRUE(a.set_order(c.ordered ? 1 : 0).ok()) << c.what;
    ASSERT_TRUE(a.go_to(c.start).ok()) << c.what;
    DbfTable& t = a.table();
    ASSERT_TRUE(t.confine(c.first, c.last).ok()) << c.what;
    if (t.recno() >= c.first && t.recno() <= c.last) {
      ASSERT_TRUE(a.go_to(c.first).ok()) << c.what;
      for (std::uint32_t r = c.first + 1; r <= c.last; ++r) {
        ASSERT_TRUE(a.skip().ok()) << c.what;
        EXPECT_EQ(a.recno(), r) << c.what;
      }
      if (c.ordered) ASSERT_TRUE(a.seek(Value(static_cast<int>(c.first))).ok() && a.found()) << c.what;
      ASSERT_TRUE(a.go_to(c.start).ok()) << c.what;
    }
    EXPECT_EQ(t.escaped_at(), 0u) << c.what;
    EXPECT_FALSE(c.act(a).ok()) << c.what;
    EXPECT_EQ(t.escaped_at(), c.escaped) << c.what;
    EXPECT_EQ(t.recno(), c.start) << c.what;
    EXPECT_EQ(a.get("NPP")->num(), static_cast<double>(c.start)) << c.what;
    // The first escape stands.
    const std::uint32_t other = c.escaped != c.last + 1 ? c.last + 1 : c.first > 1 ? 1 : c.last + 2;
    EXPECT_FALSE(t.go_to(other).ok()) << c.what;
    EXPECT_EQ(t.escaped_at(), c.escaped) << c.what;
    ASSERT_TRUE(t.undo_confined().ok()) << c.what;
    EXPECT_EQ(*a.last_rec(), 10u) << c.what;
  }
}

// The end of the table holds no record of anybody's: a confined table
// goes there (a seek that finds nothing lands there) without escaping.
TEST_F(WorkAreaTest, ConfinedMovesToTheEndOfTheTableDoNotEscape) {
  std::vector<std::pair<int, std::string>> rows;
  for (int i = 1; i <= 10; ++i) rows.emplace_back(i, "r" + std::to_string(i));
  WorkArea& a = open(rows);
  ASSERT_TRUE(a.create_index(dir_.file("END.ntx"), "NPP").ok());
  ASSERT_TRUE(a.set_order(1).ok() && a.go_to(5).ok());
  DbfTable& t = a.table();
  ASSERT_TRUE(t.confine(4, 10).ok());
  ASSERT_TRUE(a.seek(Value(99)).ok());
  EXPECT_FALSE(a.found());
  EXPECT_TRUE(a.eof());
  ASSERT_TRUE(a.go_to(10).ok() && a.skip().ok());
  EXPECT_TRUE(a.eof());
  ASSERT_TRUE(a.go_to(11).ok());
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(t.escaped_at(), 0u);
  t.end_confinement();
}

// The whole-table walk of an index built inside the loop reads every
// record: under OutsideReads a confined table lets it, and the loop's
// record is in hand again after it.
TEST_F(WorkAreaTest, IndexOfTheWholeTableIsBuiltUnderOutsideReads) {
  WorkArea& a = open({{3, "C"}, {1, "A"}, {2, "B"}, {5, "E"}, {4, "D"}});
  DbfTable& t = a.table();
  ASSERT_TRUE(a.go_to(2).ok() && t.confine(2, 3).ok());
  EXPECT_FALSE(a.create_index(dir_.file("T1.ntx"), "NPP").ok());
  EXPECT_EQ(t.escaped_at(), 1u);
  ASSERT_TRUE(t.undo_confined().ok() && a.clear_indexes().ok());
  ASSERT_TRUE(a.go_to(2).ok() && t.confine(2, 3).ok());
  {
    DbfTable::OutsideReads reads(t);
    ASSERT_TRUE(a.create_index(dir_.file("T2.ntx"), "NPP").ok());
  }
  EXPECT_EQ(t.escaped_at(), 0u);
  EXPECT_EQ(a.recno(), 2u);
  ASSERT_TRUE(a.seek(Value(2)).ok() && a.found());
  EXPECT_EQ(a.recno(), 3u);
  ASSERT_TRUE(a.put("NAME", Value("b")).ok() && a.commit().ok());
  EXPECT_FALSE(a.seek(Value(5)).ok());
  EXPECT_EQ(t.escaped_at(), 4u);
  t.end_confinement();
}
}  // namespace
}  // namespace lorgis::storage
