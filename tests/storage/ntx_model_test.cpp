// Random inserts, replaces and deletes checked against an in-memory model:
// after every batch the file must pass the verifier and every move of a
// cursor must land where the model says.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>
#include <set>

#include "ntx_test_util.h"
#include "storage/ntx_cursor.h"
#include "storage/ntx_index.h"
#include "storage/ntx_verify.h"

namespace lorgis::storage {
namespace {

using Entry = std::pair<std::string, std::uint32_t>;

class NtxModel : public ::testing::TestWithParam<std::uint16_t> {
 protected:
  std::string random_key(std::mt19937& rng) {
    // Few distinct leading parts so that duplicates and prefix seeks abound.
    std::string k = ntxtest::test_key(rng() % 400);
    k.resize(GetParam(), static_cast<char>('a' + rng() % 3));
    return k;
  }
  void check_against_model(NtxIndex& ix, const std::set<Entry>& model,
                           const std::map<std::uint32_t, std::string>& records, std::mt19937& rng);
};

void NtxModel::check_against_model(NtxIndex& ix, const std::set<Entry>& model,
                                   const std::map<std::uint32_t, std::string>& records,
                                   std::mt19937& rng) {
  NtxVerifyOptions opt;
  opt.expected_key = [&](std::uint32_t r) -> Result<std::string> {
    auto it = records.find(r);
    if (it == records.end()) return make_error(ErrorKind::kNotFound, "deleted record");
    return it->second;
  };
  auto rep = verify_ntx_file(ix.path(), opt);
  ASSERT_TRUE(rep.ok());
  ASSERT_TRUE(rep->ok()) << rep->describe();
  ASSERT_EQ(rep->keys, model.size());
  ASSERT_EQ(ix.key_count().value(), model.size());

  const std::vector<Entry> seq(model.begin(), model.end());
  NtxCursor c(ix);
  ASSERT_TRUE(c.go_top().ok());
  for (const auto& e : seq) {
    ASSERT_FALSE(c.eof());
    ASSERT_EQ(c.key(), e.first);
    ASSERT_EQ(c.recno(), e.second);
    ASSERT_TRUE(c.skip(1).ok());
  }
  ASSERT_TRUE(c.eof());
  ASSERT_TRUE(c.go_bottom().ok());
  for (auto it = seq.rbegin(); it != seq.rend(); ++it) {
    ASSERT_EQ(c.recno(), it->second);
    ASSERT_TRUE(c.skip(-1).ok());
  }
  if (!seq.empty()) {
    EXPECT_TRUE(c.bof());
  }

  for (int i = 0; i < 60 && !seq.empty(); ++i) {
    // Seek on a leading part of a random key, soft and hard.
    std::string probe = random_key(rng).substr(0, 1 + rng() % GetParam());
    auto lb = std::lower_bound(seq.begin(), seq.end(), probe,
                               [](const Entry& e, const std::string& p) { return e.first.compare(0, p.size(), p) < 0; });
    const bool match = lb != seq.end() && lb->first.compare(0, probe.size(), probe) == 0;
    ASSERT_TRUE(c.seek(probe, true).ok());
    ASSERT_EQ(c.found(), match) << "seek \"" << probe << "\"";
    ASSERT_EQ(c.eof(), lb == seq.end()) << "seek \"" << probe << "\"";
    if (lb == seq.end()) continue;
    ASSERT_EQ(c.recno(), lb->second) << "seek \"" << probe << "\"";
    std::size_t pos = static_cast<std::size_t>(lb - seq.begin());
    ASSERT_EQ(c.key_no().value(), pos + 1) << "seek \"" << probe << "\"";
    const int n = static_cast<int>(rng() % 41) - 20;
    ASSERT_TRUE(c.skip(n).ok());
    const long target = static_cast<long>(pos) + n;
    if (target >= static_cast<long>(seq.size())) {
      ASSERT_TRUE(c.eof()) << "skip " << n;
    } else if (target < 0) {
      ASSERT_TRUE(c.bof()) << "skip " << n;
      ASSERT_EQ(c.recno(), seq.front().second);
    } else {
      ASSERT_EQ(c.recno(), seq[static_cast<std::size_t>(target)].second) << "skip " << n;
      ASSERT_EQ(c.key_no().value(), static_cast<std::uint64_t>(target) + 1) << "skip " << n;
    }
  }
}

TEST_P(NtxModel, RandomChangesMatchTheModel) {
  ntxtest::TempFolder dir;
  const std::string path = dir.file("m.ntx");
  std::mt19937 rng(20261214u + GetParam());
  std::set<Entry> model;
  std::map<std::uint32_t, std::string> records;
  NtxEntries initial;
  std::uint32_t next_rec = 1;
  for (; next_rec <= 300; ++next_rec) {
    std::string k = random_key(rng);
    initial.keys += k;
    initial.recnos.push_back(next_rec);
    model.insert({k, next_rec});
    records[next_rec] = k;
  }
  NtxSpec desc = ntxtest::test_spec(GetParam());
  auto created = NtxIndex::create(path, desc, std::move(initial));
  ASSERT_TRUE(created.ok()) << created.error().describe();
  std::unique_ptr<NtxIndex> ix = std::move(created.value());

  for (int batch = 0; batch < 12; ++batch) {
    const bool as_batch = batch % 3 == 1;
    if (as_batch) {
      ASSERT_TRUE(ix->begin_update().ok());
    }
    for (int op = 0; op < 250; ++op) {
      const unsigned what = rng() % 10;
      if (what < 4 || records.empty()) {
        std::string k = random_key(rng);
        ASSERT_TRUE(ix->insert(k, next_rec).value());
        model.insert({k, next_rec});
        records[next_rec++] = k;
      } else {
        auto it = records.begin();
        std::advance(it, static_cast<long>(rng() % records.size()));
        if (what < 7) {
          std::string k = random_key(rng);
          ASSERT_TRUE(ix->replace(it->second, k, it->first).ok());
          model.erase({it->second, it->first});
          model.insert({k, it->first});
          it->second = k;
        } else {
          ASSERT_TRUE(ix->remove(it->second, it->first).value());
          model.erase({it->second, it->first});
          records.erase(it);
        }
      }
    }
    if (as_batch) {
      ASSERT_TRUE(ix->end_update().ok());
    }
    if (batch % 4 == 3) {  // the file alone must hold everything
      ix.reset();
      auto reopened = NtxIndex::open(path);
      ASSERT_TRUE(reopened.ok()) << reopened.error().describe();
      ix = std::move(reopened.value());
    }
    check_against_model(*ix, model, records, rng);
    if (HasFatalFailure()) return;
  }
  // Deleting everything leaves one empty root page and the rest unused.
  for (const auto& [rec, key] : records) ASSERT_TRUE(ix->remove(key, rec).value());
  model.clear();
  records.clear();
  check_against_model(*ix, model, records, rng);
}

INSTANTIATE_TEST_SUITE_P(KeySizes, NtxModel, ::testing::Values(7, 24, 120, 250),
                         [](const auto& info) { return "Key" + std::to_string(info.param); });

}  // namespace
}  // namespace lorgis::storage
