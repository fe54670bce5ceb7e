#include "import/kit/record_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/temp_dir.h"
#include "import/check_kit.h"
#include "storage/dbf.h"
#include "storage/dbf_value.h"
#include "storage/workspace.h"

namespace lorgis::import {
namespace {

using xbase::Value;

// One record of each kind of field, written as raw bytes so that garbage can
// stand where a number or a date belongs.
class RecordViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = dir.file("R.DBF");
    auto t = storage::DbfTable::create(path, {{"NAME", 'C', 30, 0},
                                              {"SUM", 'N', 10, 2},
                                              {"BAD", 'N', 5, 0},
                                              {"DAY", 'D', 8, 0},
                                              {"NODAY", 'D', 8, 0},
                                              {"FLAG", 'L', 1, 0},
                                              {"BLANK", 'C', 20, 0},
                                              {"ZERO", 'N', 3, 0}});
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->append().ok());
    ASSERT_TRUE((*t)->put_raw(0, "  Ivanov").ok());
    ASSERT_TRUE((*t)->put_raw(1, "    -12.50").ok());
    ASSERT_TRUE((*t)->put_raw(2, "1x!").ok());
    ASSERT_TRUE((*t)->put_raw(3, "20240229").ok());
    ASSERT_TRUE((*t)->put_raw(4, "2024ab01").ok());
    ASSERT_TRUE((*t)->put_raw(5, "T").ok());
    ASSERT_TRUE((*t)->put_raw(7, "  0").ok());
    ASSERT_TRUE((*t)->close().ok());
    auto a = ws.use(path, "R", storage::ShareMode::kExclusive);
    ASSERT_TRUE(a.ok());
    area = *a;
    ASSERT_TRUE(area->go_to(1).ok());
  }
  // Asks for more names than a short-lived view does, so that the view
  // answers from its table of known names.
  static void warm(RecordView& rec) {
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(rec.has("NOFIELD" + std::to_string(i)));
  }
  testing::TempDir dir;
  expr::MemvarTable memvars;
  storage::Workspace ws{&memvars};
  storage::WorkArea* area = nullptr;
};

// What each reading gives for each kind of field, a missing one included.
TEST_F(RecordViewTest, ReadingsByKindOfField) {
  struct Case {
    const char* field;
    const char* text;
    const char* trim;
    double num;
    bool empty;
    char type;
  };
  const Case cases[] = {
      {"NAME", "  Ivanov", "Ivanov", 0, false, 'C'}, {"SUM", "", "", -12.5, false, 'N'},
      {"BAD", "", "", 0, true, 'N'},                 {"DAY", "", "", 0, false, 'D'},
      {"NODAY", "", "", 0, true, 'D'},               {"FLAG", "", "", 0, false, 'L'},
      {"BLANK", "", "", 0, true, 'C'},               {"ZERO", "", "", 0, true, 'N'},
      {"MISSING", "", "", 0, true, '\0'},
  };
  RecordView rec(*area);
  for (int round = 0; round < 3; ++round) {  // later rounds answer from the names found
    if (round == 1) warm(rec);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.field);
      EXPECT_EQ(rec.text(c.field), c.text);
      EXPECT_EQ(rec.trim(c.field), c.trim);
      EXPECT_EQ(rec.num(c.field), c.num);
      EXPECT_EQ(rec.n(c.field), static_cast<int>(c.num));
      EXPECT_EQ(rec.empty(c.field), c.empty);
      EXPECT_EQ(rec.type(c.field), c.type);
      EXPECT_EQ(rec.has(c.field), c.type != '\0');
    }
  }
  EXPECT_EQ(rec.raw("NAME"), "  Ivanov" + std::string(22, ' '));
  EXPECT_EQ(rec.stored("SUM"), "    -12.50");
  EXPECT_EQ(rec.shown("SUM"), "    -12.50");
  EXPECT_EQ(rec.date("DAY"), xbase::Date::from_ymd(2024, 2, 29));
  EXPECT_TRUE(rec.date("NODAY").empty());
  EXPECT_TRUE(rec.date("NAME").empty());
  EXPECT_EQ(rec.shown("DAY"), "29.02.2024");
}

// A name built at run time, in a buffer that held another, finds its own
// field.
TEST_F(RecordViewTest, ReusedNameBufferFindsItsOwnField) {
  RecordView rec(*area);
  warm(rec);
  std::string name = "SUM";
  EXPECT_EQ(rec.num(name), -12.5);
  name = "DAY";  // same buffer, other letters
  EXPECT_EQ(rec.date(name), xbase::Date::from_ymd(2024, 2, 29));
  name = "NAME";
  EXPECT_EQ(rec.trim(name), "Ivanov");
  name = "NOPE";
  EXPECT_FALSE(rec.has(name));
  for (const char* again : {"SUM", "DAY", "NAME"}) {
    name = again;
    EXPECT_TRUE(rec.has(name)) << again;
  }
  EXPECT_EQ(rec.num(std::string("SUM")), -12.5);
  // Longer names than the table keeps, and names alike but for their length.
  EXPECT_FALSE(rec.has("NAME_LONGER_THAN_SIXTEEN"));
  EXPECT_FALSE(rec.has(std::string_view("SUM\0", 4)));
  EXPECT_FALSE(rec.has("SU"));
  EXPECT_TRUE(rec.has("SUM"));
}

// The reading follows the record under the cursor, and writes are seen.
TEST_F(RecordViewTest, FollowsTheCurrentRecordAndItsWrites) {
  RecordView rec(*area);
  EXPECT_EQ(rec.num("ZERO"), 0);
  ASSERT_TRUE(rec.put("ZERO", Value(7)).ok());
  EXPECT_EQ(rec.n("ZERO"), 7);
  EXPECT_FALSE(rec.empty("ZERO"));
  ASSERT_TRUE(rec.put("BLANK", Value(std::string("x"))).ok());
  EXPECT_EQ(rec.text("BLANK"), "x");
  EXPECT_TRUE(rec.put("MISSING", Value(1)).ok());
}

// Numbers and dates are decoded once per record, so what the view keeps
// must give way to every change of the record: a write past the view, a
// move to another record, the same record read again after a rollback.
TEST_F(RecordViewTest, KeptValuesFollowEveryChangeOfTheRecord) {
  RecordView rec(*area);
  warm(rec);
  EXPECT_DOUBLE_EQ(rec.num("SUM"), -12.5);
  EXPECT_EQ(rec.date("DAY"), xbase::Date::from_ymd(2024, 2, 29));

  // Written through the work area, not the view.
  ASSERT_TRUE(area->put("SUM", Value(3.25)).ok());
  ASSERT_TRUE(area->put("DAY", Value(xbase::Date::from_ymd(2025, 1, 2))).ok());
  EXPECT_DOUBLE_EQ(rec.num("SUM"), 3.25);
  EXPECT_EQ(rec.date("DAY"), xbase::Date::from_ymd(2025, 1, 2));
  EXPECT_FALSE(rec.empty("DAY"));
  // A write of one field: the others keep what was read, the written one
  // is read anew.
  EXPECT_EQ(rec.text("NAME"), "  Ivanov");
  ASSERT_TRUE(area->put("ZERO", Value(5)).ok());
  EXPECT_EQ(rec.text("NAME"), "  Ivanov");
  EXPECT_DOUBLE_EQ(rec.num("SUM"), 3.25);
  EXPECT_EQ(rec.n("ZERO"), 5);
  ASSERT_TRUE(area->table().put_raw(0, "Petrov").ok());
  EXPECT_EQ(rec.text("NAME"), "Petrov");
  EXPECT_EQ(rec.n("ZERO"), 5);

  // A second record: the readings are its own.
  ASSERT_TRUE(area->commit().ok());
  ASSERT_TRUE(area->table().append().ok());
  ASSERT_TRUE(area->table().put_raw(1, "      1.00").ok());
  EXPECT_DOUBLE_EQ(rec.num("SUM"), 1.0);
  EXPECT_TRUE(rec.empty("DAY"));
  EXPECT_TRUE(rec.date("DAY").empty());

  // Back to the first: what was written there, not what was kept.
  ASSERT_TRUE(area->go_to(1).ok());
  EXPECT_DOUBLE_EQ(rec.num("SUM"), 3.25);
  EXPECT_EQ(rec.n("SUM"), 3);
  EXPECT_EQ(rec.date("DAY"), xbase::Date::from_ymd(2025, 1, 2));
}

// A record read anew keeps the values of a short field only where its bytes
// are the ones they were decoded from: a change of any one byte, in a field
// of each width, is read as the new value.
TEST_F(RecordViewTest, KeptValuesStandOnlyForTheSameBytes) {
  RecordView rec(*area);
  warm(rec);
  storage::DbfTable& t = area->table();
  const auto record = [&](const char* zero, const char* bad, const char* sum, const char* day) {
    ASSERT_TRUE(t.put_raw(7, zero).ok());
    ASSERT_TRUE(t.put_raw(2, bad).ok());
    ASSERT_TRUE(t.put_raw(1, sum).ok());
    ASSERT_TRUE(t.put_raw(3, day).ok());
    ASSERT_TRUE(area->commit().ok());
  };
  record("123", "12345", "    123.45", "20240229");
  ASSERT_TRUE(t.append().ok());
  record("133", "12045", "    124.45", "20240219");
  ASSERT_TRUE(t.append().ok());
  record("133", "12045", "    124.45", "20240219");
  const auto read = [&](std::uint32_t recno, int zero, int bad, double sum, xbase::Date day) {
    ASSERT_TRUE(area->go_to(recno).ok());
    EXPECT_EQ(rec.n("ZERO"), zero);
    EXPECT_EQ(rec.n("BAD"), bad);
    EXPECT_DOUBLE_EQ(rec.num("SUM"), sum);
    EXPECT_EQ(rec.date("DAY"), day);
    EXPECT_EQ(rec.text("NAME"), recno == 1 ? "  Ivanov" : "");
  };
  for (std::uint32_t recno : {1u, 2u, 3u, 1u, 3u, 2u, 1u})
    read(recno, recno == 1 ? 123 : 133, recno == 1 ? 12345 : 12045, recno == 1 ? 123.45 : 124.45,
         xbase::Date::from_ymd(2024, 2, recno == 1 ? 29 : 19));
}

// A numeric field of any width, read from the bytes the view keeps or read
// anew in place, gives for every record what the full reading of the bytes
// standing there gives, whatever they are (garbage, blanks, signs,
// decimals, NULs), whichever reading of the field comes first, and the same
// record read again or after another.
TEST(RecordViewNumbers, EveryFieldWidthReadsAsTheFullReadingOfItsBytes) {
  testing::TempDir dir;
  expr::MemvarTable memvars;
  storage::Workspace ws{&memvars};
  const std::string path = dir.file("N.DBF");
  std::vector<storage::FieldSpec> specs;
  std::vector<std::string> names;
  for (int width = 1; width <= 10; ++width) {
    names.push_back("W" + std::to_string(width));
    specs.push_back({names.back(), 'N', width, 0});
  }
  names.push_back("D5");
  specs.push_back({"D5", 'N', 5, 2});
  const char* const tricky[] = {"",    " ",    "0",    "7",    "-5",    "+5",   "- 5",   "5-",     "1.5",
                                ".5",  "5.",   "-.5",  "-0",   "1 2",   "x",    "1x!",   "**",     "-",
                                ".",   "+",    "1e3",  "-0.0", "\t5",   "42",   "999",   "1234567", "9999999",
                                "-999999", "12345678", "4294967296", "0000000007"};
  auto t = storage::DbfTable::create(path, specs);
  ASSERT_TRUE(t.ok());
  // Each text right-aligned, left-aligned and followed by a NUL, in every
  // field it fits, one record for each.
  std::vector<std::vector<std::string>> records;
  for (const char* text : tricky)
    for (int align = 0; align < 3; ++align) {
      std::vector<std::string> bytes;
      for (const storage::FieldSpec& f : specs) {
        const auto width = static_cast<std::size_t>(f.length);
        std::string b = text;
        if (align == 2) b += '\0';
        if (b.size() > width) b = std::string(width, '3');
        bytes.push_back(align == 0 ? std::string(width - b.size(), ' ') + b : b + std::string(width - b.size(), ' '));
      }
      ASSERT_TRUE((*t)->append().ok());
      for (std::size_t k = 0; k < bytes.size(); ++k) ASSERT_TRUE((*t)->put_raw(static_cast<int>(k), bytes[k]).ok());
      records.push_back(std::move(bytes));
    }
  ASSERT_TRUE((*t)->close().ok());
  auto a = ws.use(path, "N", storage::ShareMode::kExclusive);
  ASSERT_TRUE(a.ok());
  storage::WorkArea& area = **a;
  RecordView rec(area);
  const auto bits = [](double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  const auto n = static_cast<std::uint32_t>(records.size());
  for (int pass = 0; pass < 4; ++pass)
    for (std::uint32_t k = 0; k < 2 * n; ++k) {
      // Forwards, then each record twice, then back and forth.
      const std::uint32_t recno = pass == 0 ? k / 2 + 1 : pass == 1 ? k % n + 1 : pass == 2 ? n - k % n : (k * 7) % n + 1;
      ASSERT_TRUE(area.go_to(recno).ok());
      for (std::size_t f = 0; f < names.size(); ++f) {
        const std::string& bytes = records[recno - 1][f];
        SCOPED_TRACE(names[f] + " '" + bytes + "'");
        ASSERT_EQ(rec.stored(names[f]), bytes);
        double expected = storage::parse_numeric_text(bytes);
        if (!std::isfinite(expected)) expected = 0;
        if ((k + f + static_cast<std::size_t>(pass)) % 3 == 0) EXPECT_EQ(rec.empty(names[f]), expected == 0);
        if ((k + f) % 4 == 1) EXPECT_EQ(rec.text(names[f]), "");
        EXPECT_EQ(bits(rec.num(names[f])), bits(expected));
        EXPECT_EQ(rec.n(names[f]), expected > 2e9 || expected < -2e9 ? 0 : static_cast<int>(expected));
        EXPECT_TRUE(rec.date(names[f]).empty());
        EXPECT_EQ(rec.empty(names[f]), expected == 0);
      }
    }
}

// The numbers and dates of the details read as LTRIM(STR(n)) and
// DTOC() with the century would write them.
TEST(CheckKit, DetailNumbersAndDates) {
  const std::pair<double, const char*> numbers[] = {
      {0, "0"},         {-0.0, "0"},        {7, "7"},           {-12, "-12"},       {999999999, "999999999"},
      {-999999999, "-999999999"}, {2.5, "3"}, {-2.4, "-2"},     {1e10, "**********"}, {12345678901.0, "**********"},
  };
  for (const auto& [n, text] : numbers) EXPECT_EQ(num_trim(n), text) << n;
  EXPECT_EQ(dmy(xbase::Date::from_ymd(2024, 2, 9)), "09.02.2024");
  EXPECT_EQ(dmy(xbase::Date()), "  .  .    ");
}

}  // namespace
}  // namespace lorgis::import
