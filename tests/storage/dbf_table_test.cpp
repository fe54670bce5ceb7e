#include "storage/dbf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>
#include <iterator>

#include "common/temp_dir.h"
#include "platform/error_codes.h"
#include "platform/fault_file.h"
#include "storage/dbf_value.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::storage {
namespace {

using lorgis::testing::TempDir;
using xbase::Date;
using xbase::Value;

int le16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::vector<FieldSpec> kPeople = {
    {"name", 'C', 20, 0}, {"sum", 'N', 10, 2}, {"born", 'D', 8, 0},
    {"alive", 'L', 1, 0}, {"note", 'M', 10, 0},
};

std::unique_ptr<DbfTable> make(const std::string& path, const std::vector<FieldSpec>& f = kPeople) {
  auto t = DbfTable::create(path, f);
  EXPECT_TRUE(t.ok()) << t.error().describe();
  return t.ok() ? std::move(*t) : nullptr;
}

TEST(DbfTable, CreateWritesTheClassicHeader) {
  TempDir dir;
  ASSERT_TRUE(make(dir.file("t.dbf"))->close().ok());
  std::string b = slurp(dir.file("t.dbf"));
  ASSERT_EQ(b.size(), 32u + 5 * 32 + 1 + 1);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x83);  // memo fields present
  EXPECT_EQ(le16(b, 8), 32 + 5 * 32 + 1);
  EXPECT_EQ(le16(b, 10), 1 + 20 + 10 + 8 + 1 + 10);
  EXPECT_EQ(b.substr(32, 4), std::string("NAME"));
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(static_cast<unsigned char>(b[32 + 32 + 17]), 2);  // decimals of SUM
  EXPECT_EQ(static_cast<unsigned char>(b[32 + 5 * 32]), 0x0D);
  EXPECT_EQ(static_cast<unsigned char>(b.back()), 0x1A);
  EXPECT_TRUE(std::ifstream(dir.file("t.dbt")).good());
}

TEST(DbfTable, RefusesABadStructure) {
  TempDir dir;
  const std::vector<std::vector<FieldSpec>> bad = {
      {},
      {{"", 'C', 5, 0}},
      {{"TOOLONGNAME1", 'C', 5, 0}},
      {{"A", 'C', 0, 0}},
      {{"A", 'N', 20, 0}},
      {{"A", 'N', 5, 4}},
      {{"A", 'X', 5, 0}},
      {{"A", 'C', 5, 0}, {"a", 'N', 5, 0}},
  };
  for (std::size_t i = 0; i < bad.size(); ++i) {
    auto t = DbfTable::create(dir.file("t.dbf"), bad[i]);
    EXPECT_FALSE(t.ok()) << "case " << i;
  }
}

TEST(DbfTable, FieldsRoundTripByNameAndPosition) {
  TempDir dir;
  {
    auto t = make(dir.file("t.dbf"));
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put("NAME", Value(std::string("Иванов"_cp))).ok());
    ASSERT_TRUE(t->put("sum", Value(1234.5)).ok());
    ASSERT_TRUE(t->put(2, Value(Date::from_ymd(2024, 2, 29))).ok());
    ASSERT_TRUE(t->put("Alive", Value(true)).ok());
    ASSERT_TRUE(t->put("note", Value(std::string("first line\r\nsecond"))).ok());
    ASSERT_TRUE(t->close().ok());
  }
  auto t = DbfTable::open(dir.file("t.dbf"), ShareMode::kReadOnly);
  ASSERT_TRUE(t.ok()) << t.error().describe();
  DbfTable& r = **t;
  EXPECT_EQ(*r.record_count(), 1u);
  EXPECT_EQ(r.recno(), 1u);
  EXPECT_FALSE(r.eof());
  EXPECT_EQ(r.get("name")->str(), std::string("Иванов"_cp) + std::string(14, ' '));
  Value sum = *r.get(1);
  EXPECT_DOUBLE_EQ(sum.num(), 1234.5);
  EXPECT_EQ(sum.number().width, 10);
  EXPECT_EQ(sum.number().decimals, 2);
  EXPECT_EQ(r.field_raw(1), "   1234.50");
  EXPECT_EQ(r.get("BORN")->date(), Date::from_ymd(2024, 2, 29));
  EXPECT_EQ(r.field_raw(2), "20240229");
  EXPECT_TRUE(r.get("alive")->logical());
  EXPECT_EQ(r.get("note")->str(), "first line\r\nsecond");
  EXPECT_FALSE(r.get("nothing").ok());
  EXPECT_EQ(r.get("nothing").error().kind, ErrorKind::kNotFound);
  EXPECT_FALSE(r.get(9).ok());
}

TEST(DbfTable, WrongTypeIsRefusedAndLeavesTheFieldAlone) {
  TempDir dir;
  auto t = make(dir.file("t.dbf"));
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(t->put("sum", Value(5)).ok());
  Status s = t->put("sum", Value("5"));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, ErrorKind::kType);
  EXPECT_EQ(s.error().gen_code, platform::kEgDataType);
  EXPECT_EQ(t->get("sum")->num(), 5);
  EXPECT_FALSE(t->put("born", Value(true)).ok());
  EXPECT_FALSE(t->put("note", Value(1)).ok());
}

TEST(DbfTable, NumberTooWideIsRefusedNotStoredAsAsterisks) {
  TempDir dir;
  auto t = make(dir.file("t.dbf"), {{"N", 'N', 5, 2}});
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(t->put(0, Value(99.99)).ok());
  Status s = t->put(0, Value(100.0));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().gen_code, platform::kEgDataWidth);
  EXPECT_EQ(t->field_raw(0), "99.99");
  ASSERT_TRUE(t->put(0, Value(-9.99)).ok());
  EXPECT_FALSE(t->put(0, Value(-10.0)).ok());
}

struct NumberCase {
  double value;
  int width, decimals;
  const char* text;
};

TEST(DbfValue, NumbersAreStoredRightAligned) {
  const NumberCase cases[] = {
      {0, 5, 0, "    0"},       {12, 5, 0, "   12"},    {-12, 5, 0, "  -12"},
      {1.5, 6, 2, "  1.50"},     {2.675, 6, 2, "  2.68"},  {-2.675, 6, 2, " -2.68"},
      {0.125, 5, 2, " 0.13"},    {99999, 5, 0, "99999"},   {100000, 5, 0, "*****"},
      {1234.5, 6, 2, "******"},  {0.4, 3, 0, "  0"},       {-0.4, 3, 0, "  0"},
      {1e300, 19, 2, "*******************"},
      // Sums in kopecks, whose double is the nearest one to their decimal.
      {1234567.89, 12, 2, "  1234567.89"}, {-0.05, 6, 2, " -0.05"},  {0.07, 4, 2, "0.07"},
      {-98765.43, 9, 2, "-98765.43"},      {98765.43, 7, 2, "*******"},
      // A last binary digit off the decimal, more decimals than the field.
      {0.1 + 0.2, 6, 2, "  0.30"},         {1.0000005, 10, 6, "  1.000001"}, {123.456789, 8, 3, " 123.457"},
      {0.000123, 8, 5, " 0.00012"},
  };
  for (const auto& c : cases) {
    std::string out(static_cast<std::size_t>(c.width), '?');
    format_numeric(c.value, c.width, c.decimals, out.data());
    EXPECT_EQ(out, c.text) << c.value << " in " << c.width << "," << c.decimals;
  }
}

TEST(DbfValue, NumericFieldTextReadsAsTheRuntimeReadsIt) {
  const std::pair<const char*, double> cases[] = {
      {"   12.50", 12.5}, {"      ", 0}, {"", 0},      {"  -3", -3},   {"7", 7},
      {"  1x2", 0},       {"**********", 0},           {" . ", 0},     {"- 5", -5},
      {"00042", 42},      {"  1.2.3", 0},              {"1e5", 0},     {" +8 ", 8},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_DOUBLE_EQ(parse_numeric(text), expected) << "'" << text << "'";
  }
}

// The number read is the double strtod gives for the text, to the last bit.
TEST(DbfValue, NumericFieldTextReadsToTheLastBit) {
  const char* texts[] = {"0.1", "12345.67", "-0.07", "99999999999999.99", "123456789012345678901",
                         "9007199254740993", "0.30000000000000004", "-123.456789012"};
  for (const char* t : texts) EXPECT_EQ(parse_numeric(t), std::strtod(t, nullptr)) << t;
}

// The reading of a numeric field's text, digit by digit, as it stood before
// the fast reading: the fast one must give the same double, bit for bit.
double numeric_by_digits(std::string_view s) {
  std::size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  while (n > i && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  if (i == n) return 0;
  bool neg = false;
  if (s[i] == '-' || s[i] == '+') {
    neg = s[i] == '-';
    ++i;
    while (i < n && s[i] == ' ') ++i;
  }
  const std::size_t first = i;
  std::uint64_t mantissa = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; i < n; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (++digits <= 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return 0;
    }
  }
  if (digits == 0) return 0;
  double v;
  if (digits <= 19 && mantissa <= (std::uint64_t{1} << 53) && decimals <= 22) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    v = static_cast<double>(mantissa) / kPow10[decimals];
  } else {
    const std::string text(s.substr(first, n - first));
    v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v)) return 0;
  }
  return neg ? -v : v;
}

std::uint64_t bits_of(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Every text of up to six bytes over blanks, digits, signs, points, NUL and
// garbage, then numbers as writers leave them in widths to 30 (right- and
// left-aligned, signs, decimals to 22, blanks inside, long digit runs past
// 19 and 2^53, a bad byte anywhere): the same double as digit by digit,
// -0 and all.
TEST(DbfValue, NumericFieldFastReadingIsTheDigitByDigitOne) {
  const char bytes[] = {' ', '0', '5', '9', '.', '-', '+', '\0', 'x'};
  std::string text;
  std::size_t checked = 0;
  for (std::size_t len = 0; len <= 6; ++len) {
    std::size_t combos = 1;
    for (std::size_t k = 0; k < len; ++k) combos *= std::size(bytes);
    text.assign(len, ' ');
    for (std::size_t c = 0; c < combos; ++c) {
      std::size_t rest = c;
      for (std::size_t k = 0; k < len; ++k, rest /= std::size(bytes)) text[k] = bytes[rest % std::size(bytes)];
      ASSERT_EQ(bits_of(parse_numeric(text)), bits_of(numeric_by_digits(text))) << "'" << text << "'";
      ++checked;
    }
  }
  std::mt19937_64 rng(50);
  const auto below = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int k = 0; k < 300000; ++k) {
    const std::size_t width = 1 + below(30);
    std::string digits;
    const std::size_t nd = below(width + 1);
    for (std::size_t d = 0; d < nd; ++d) digits += static_cast<char>('0' + (below(4) == 0 ? 9 : below(10)));
    if (!digits.empty() && below(3) != 0) digits.insert(below(digits.size() + 1), 1, '.');
    if (below(4) == 0) digits.insert(0, below(3) == 0 ? "- " : (below(2) ? "-" : "+"));
    if (below(20) == 0 && !digits.empty()) digits[below(digits.size())] = "x \0.-"[below(5)];
    if (digits.size() > width) digits.resize(width);
    text = below(5) == 0 ? digits + std::string(width - digits.size(), below(2) ? ' ' : '\0')
                         : std::string(width - digits.size(), ' ') + digits;
    ASSERT_EQ(bits_of(parse_numeric(text)), bits_of(numeric_by_digits(text))) << "'" << text << "'";
    ++checked;
  }
  EXPECT_EQ(checked, 597871u + 300000u);
}

// The reading in line at the caller takes only blanks and digits of a short
// field, the full reading everything else: both give the same double for
// every text a short field can hold, -0 and all.
TEST(DbfValue, NumericFieldInLineReadingIsTheFullOne) {
  const char* const tricky[] = {"",      " ",      "0",       "7",       "-5",      "+5",     "- 5",  "5-",
                                "1.5",   ".5",     "5.",      "-.5",     "-0",      "1 2",    "12 ",  " 12",
                                "1",     "x",      "1x!",     "**",      "-",       ".",      "+",    "1e3",
                                "0x1A",  "9999999", "0000000", "\xff\x39",  "  -0.00", " +  7",  "\t5",  "5\t",
                                "1234567", "-999999", "12345678", "4294967296", "99999999", "       ", "        "};
  for (const char* t : tricky)
    for (const std::string& text : {std::string(t), std::string(t) + '\0', std::string(t) + std::string(2, '\0')})
      ASSERT_EQ(bits_of(parse_numeric(text)), bits_of(parse_numeric_text(text))) << "'" << text << "'";
  const char bytes[] = {' ', '0', '9', '-', '+', '.', '\0', 'x', '\xb0'};
  std::string text;
  for (std::size_t len = 0; len <= 7; ++len) {
    // Every text of up to five bytes; longer ones of the bytes a number holds.
    const std::size_t kinds = len <= 5 ? std::size(bytes) : 6;
    std::size_t combos = 1;
    for (std::size_t k = 0; k < len; ++k) combos *= kinds;
    text.assign(len, ' ');
    for (std::size_t c = 0; c < combos; ++c) {
      std::size_t rest = c;
      for (std::size_t k = 0; k < len; ++k, rest /= kinds) text[k] = bytes[rest % kinds];
      ASSERT_EQ(bits_of(parse_numeric(text)), bits_of(parse_numeric_text(text))) << "'" << text << "'";
    }
  }
}

// A sequential scan reads records ahead; what this table writes, and what
// another handle wrote a while ago, is seen all the same.
TEST(DbfTable, SequentialScanSeesChanges) {
  TempDir dir;
  const std::string path = dir.file("s.dbf");
  {
    auto t = make(path, {{"N", 'N', 6, 0}});
    for (int i = 1; i <= 100; ++i) {
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(0, Value(i)).ok());
    }
    ASSERT_TRUE(t->close().ok());
  }
  auto a = DbfTable::open(path, ShareMode::kShared);
  auto b = DbfTable::open(path, ShareMode::kShared);
  ASSERT_TRUE(a.ok() && b.ok());
  auto scan = [&](DbfTable& t, std::uint32_t from, std::uint32_t to) {
    double sum = 0;
    for (std::uint32_t r = from; r <= to; ++r) {
      EXPECT_TRUE(t.go_to(r).ok());
      sum += t.get(0)->num();
    }
    return sum;
  };
  EXPECT_EQ(scan(**a, 1, 40), 40 * 41 / 2);
  // Another handle changes record 50 while the scan is under way.
  ASSERT_TRUE((*b)->go_to(50).ok() && (*b)->lock_record(50).ok());
  ASSERT_TRUE((*b)->put(0, Value(-50)).ok() && (*b)->commit().ok() && (*b)->unlock_all().ok());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(scan(**a, 41, 60), (41 + 60) * 20 / 2 - 100);
  // This handle's own change, under its lock, ahead of its scan.
  ASSERT_TRUE((*a)->go_to(70).ok() && (*a)->lock_record(70).ok());
  ASSERT_TRUE((*a)->put(0, Value(0)).ok() && (*a)->commit().ok() && (*a)->unlock_all().ok());
  EXPECT_EQ(scan(**a, 61, 80), (61 + 80) * 20 / 2 - 70);
}

// 300 records numbered 1..300 in N, T blank.
void make_numbered(const std::string& path) {
  auto t = make(path, {{"N", 'N', 6, 0}, {"T", 'C', 10, 0}});
  for (int i = 1; i <= 300; ++i) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(0, Value(i)).ok());
  }
  ASSERT_TRUE(t->close().ok());
}

// A scan that rewrites each record it passes, and now and then one ahead of
// it, reads on from memory: the writes go into the records read ahead.
TEST(DbfTable, ScanWritingItsRecordsReadsAheadOnce) {
  TempDir dir;
  const std::string path = dir.file("w.dbf");
  make_numbered(path);
  auto plan = std::make_shared<platform::FaultPlan>();
  auto t = DbfTable::open(path, ShareMode::kExclusive, platform::faulty_opener(plan));
  ASSERT_TRUE(t.ok());
  const int reads_at_open = plan->reads;
  for (std::uint32_t r = 1; r <= 300; ++r) {
    ASSERT_TRUE((*t)->go_to(r).ok());
    ASSERT_TRUE((*t)->put(1, Value("rec" + std::to_string(r))).ok());
    if (r % 50 == 0 && r + 3 <= 300) {  // a record ahead changed through a move there and back
      ASSERT_TRUE((*t)->go_to(r + 3).ok() && (*t)->put(0, Value(-1)).ok() && (*t)->go_to(r).ok());
    }
  }
  ASSERT_TRUE((*t)->commit().ok());
  // Records 1..8 one by one, then one block of all; each jump reads two
  // records. Dropping the block at each write would read some 300 times.
  EXPECT_LT(plan->reads - reads_at_open, 40);
  ASSERT_TRUE((*t)->close().ok());
  auto check = DbfTable::open(path, ShareMode::kReadOnly);
  ASSERT_TRUE(check.ok());
  for (std::uint32_t r = 1; r <= 300; ++r) {
    ASSERT_TRUE((*check)->go_to(r).ok());
    EXPECT_EQ((*check)->get(1)->str(), ("rec" + std::to_string(r) + "      ").substr(0, 10)) << r;
    const bool changed = r > 3 && (r - 3) % 50 == 0;
    EXPECT_EQ((*check)->get(0)->num(), changed ? -1.0 : static_cast<double>(r)) << r;
  }
}

// Alone with the table, moves back and forth among the records read ahead
// (a walk over the neighbours of the record in hand) read nothing and see
// what the table wrote; the file ends up with the same bytes.
TEST(DbfTable, TableHeldAloneWalksAmongItsRecordsReadAhead) {
  TempDir dir;
  const std::string path = dir.file("a.dbf");
  make_numbered(path);
  auto plan = std::make_shared<platform::FaultPlan>();
  auto t = DbfTable::open(path, ShareMode::kExclusive, platform::faulty_opener(plan));
  ASSERT_TRUE(t.ok());
  // Records 1..8 one by one, then all of them from 9 on in one read.
  for (std::uint32_t r = 1; r <= 20; ++r) ASSERT_TRUE((*t)->go_to(r).ok());
  const int reads_after_scan = plan->reads;
  ASSERT_TRUE((*t)->go_to(15).ok() && (*t)->put(1, Value("fifteen")).ok());
  const std::pair<std::uint32_t, const char*> walk[] = {
      {12, ""}, {19, ""}, {15, "fifteen"}, {200, ""}, {9, ""}, {15, "fifteen"}};
  for (const auto& [r, text] : walk) {
    ASSERT_TRUE((*t)->go_to(r).ok());
    EXPECT_EQ((*t)->get(0)->num(), static_cast<double>(r));
    EXPECT_EQ(xbase::rtrim((*t)->get(1)->str()), text) << r;
  }
  EXPECT_EQ(plan->reads, reads_after_scan);
  ASSERT_TRUE((*t)->close().ok());
  auto check = DbfTable::open(path, ShareMode::kReadOnly);
  ASSERT_TRUE(check.ok());
  for (std::uint32_t r = 1; r <= 300; ++r) {
    ASSERT_TRUE((*check)->go_to(r).ok());
    EXPECT_EQ(xbase::rtrim((*check)->get(1)->str()), r == 15 ? "fifteen" : "") << r;
  }
}

// The record loop's walk: each record in turn, and around it the records of
// its stay on both sides, changed as it goes. Past the records read ahead
// it reads the next run around the record in hand, not record by record;
// the file ends up holding every change.
TEST(DbfTable, TableHeldAloneReadsTheRunAroundAWalkThatLeavesItsRecordsReadAhead) {
  TempDir dir;
  const std::string path = dir.file("wide.dbf");
  constexpr std::uint32_t kRecords = 1000;
  {
    // Records of some 2 KB: a run read ahead holds a few hundred of them.
    std::vector<FieldSpec> fields{{"N", 'N', 6, 0}, {"T", 'C', 10, 0}};
    for (int i = 0; i < 8; ++i) fields.push_back({"F" + std::to_string(i), 'C', 250, 0});
    auto t = make(path, fields);
    for (std::uint32_t i = 1; i <= kRecords; ++i) ASSERT_TRUE(t->append().ok() && t->put(0, Value(static_cast<int>(i))).ok());
    ASSERT_TRUE(t->close().ok());
  }
  auto plan = std::make_shared<platform::FaultPlan>();
  auto t = DbfTable::open(path, ShareMode::kExclusive, platform::faulty_opener(plan));
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE((*t)->set_write_behind(true).ok());
  const int reads_at_open = plan->reads;
  for (std::uint32_t r = 1; r <= kRecords; ++r) {
    for (std::uint32_t n : {r, r > 3 ? r - 3 : r, r + 2 <= kRecords ? r + 2 : r, r}) {
      ASSERT_TRUE((*t)->go_to(n).ok());
      EXPECT_EQ((*t)->get(0)->num(), static_cast<double>(n));
    }
    ASSERT_TRUE((*t)->put(1, Value("rec" + std::to_string(r))).ok());
  }
  ASSERT_TRUE((*t)->set_write_behind(false).ok());
  // A few runs of some 190 new records each; record by record it would
  // read some thousands of times.
  EXPECT_LT(plan->reads - reads_at_open, 40);
  ASSERT_TRUE((*t)->close().ok());
  auto check = DbfTable::open(path, ShareMode::kReadOnly);
  ASSERT_TRUE(check.ok());
  for (std::uint32_t r = 1; r <= kRecords; ++r) {
    ASSERT_TRUE((*check)->go_to(r).ok());
    EXPECT_EQ(xbase::rtrim((*check)->get(1)->str()), "rec" + std::to_string(r)) << r;
  }
}

// A pass holding back its writes: they reach the file a block of records at
// a time, the pass and its jumps back see them at once, and after it the
// file reads as if every write had gone straight there. A table others may
// open cannot hold writes back.
TEST(DbfTable, WriteBehindPassWritesABlockAtATime) {
  TempDir dir;
  const std::string path = dir.file("w.dbf");
  make_numbered(path);
  {
    auto shared = DbfTable::open(path, ShareMode::kShared);
    ASSERT_TRUE(shared.ok());
    EXPECT_EQ((*shared)->set_write_behind(true).error().kind, ErrorKind::kUnsupported);
  }
  auto plan = std::make_shared<platform::FaultPlan>();
  auto t = DbfTable::open(path, ShareMode::kExclusive, platform::faulty_opener(plan));
  ASSERT_TRUE(t.ok());
  constexpr int kWrites = 100000;
  plan->writes_before_failure = kWrites;
  ASSERT_TRUE((*t)->set_write_behind(true).ok());
  for (std::uint32_t r = 1; r <= 300; ++r) {
    ASSERT_TRUE((*t)->go_to(r).ok());
    ASSERT_TRUE((*t)->put(1, Value("rec" + std::to_string(r))).ok());
    if (r % 50 == 0) {  // back to a record changed a moment ago
      ASSERT_TRUE((*t)->go_to(r - 2).ok());
      EXPECT_EQ((*t)->get(1)->str(), ("rec" + std::to_string(r - 2) + "      ").substr(0, 10));
      ASSERT_TRUE((*t)->put(0, Value(-1)).ok() && (*t)->go_to(r).ok());
    }
  }
  ASSERT_TRUE((*t)->set_write_behind(false).ok());
  // The first records one by one, then some per block; one each per jump.
  EXPECT_LT(kWrites - plan->writes_before_failure, 40);
  ASSERT_TRUE((*t)->close().ok());
  auto check = DbfTable::open(path, ShareMode::kReadOnly);
  ASSERT_TRUE(check.ok());
  for (std::uint32_t r = 1; r <= 300; ++r) {
    ASSERT_TRUE((*check)->go_to(r).ok());
    EXPECT_EQ((*check)->get(1)->str(), ("rec" + std::to_string(r) + "      ").substr(0, 10)) << r;
    const bool changed = (r + 2) % 50 == 0;
    EXPECT_EQ((*check)->get(0)->num(), changed ? -1.0 : static_cast<double>(r)) << r;
  }
}

// Records appended as a block leave the file as appending them one by one
// does (the date of the last change aside), in one write on a table held
// exclusively; a shared table takes them one by one under its append lock.
// Bytes that are no whole records are refused and change nothing.
TEST(DbfTable, RecordsAppendedAsABlockAreTheRecordsAppendedOneByOne) {
  TempDir dir;
  const std::vector<FieldSpec> layout = {{"N", 'N', 6, 0}, {"T", 'C', 10, 0}};
  auto rec = [](int n, const std::string& t, bool gone = false) {
    char num[7];
    format_numeric(n, 6, 0, num);
    return std::string(gone ? "*" : " ") + std::string(num, 6) + (t + std::string(10, ' ')).substr(0, 10);
  };
  const std::string block = rec(1, "one") + rec(2, "two", true) + rec(3, "three");
  const std::string path1 = dir.file("one.dbf");
  {
    auto t = make(path1, layout);
    for (std::size_t at = 0; at < block.size(); at += 17) ASSERT_TRUE(t->append_record(block.substr(at, 17)).ok());
    ASSERT_TRUE(t->append_record(rec(4, "four")).ok());
    ASSERT_TRUE(t->close().ok());
  }
  for (ShareMode mode : {ShareMode::kExclusive, ShareMode::kShared}) {
    SCOPED_TRACE(mode == ShareMode::kExclusive ? "exclusive" : "shared");
    const std::string path2 = dir.file(mode == ShareMode::kExclusive ? "x.dbf" : "s.dbf");
    { auto made = make(path2, layout); ASSERT_TRUE(made->close().ok()); }
    auto plan = std::make_shared<platform::FaultPlan>();
    constexpr int kWrites = 1000;
    plan->writes_before_failure = kWrites;
    auto t = DbfTable::open(path2, mode, platform::faulty_opener(plan));
    ASSERT_TRUE(t.ok());
    EXPECT_EQ((*t)->append_records(block.substr(1)).error().kind, ErrorKind::kArgument);
    EXPECT_EQ(*(*t)->record_count(), 0u);
    ASSERT_TRUE((*t)->append_records(block).ok());
    if (mode == ShareMode::kExclusive) {
      EXPECT_EQ(kWrites - plan->writes_before_failure, 3);  // the records, the end mark, the count
    }
    EXPECT_EQ((*t)->recno(), 3u);
    EXPECT_EQ((*t)->get(1)->str(), "three     ");
    ASSERT_TRUE((*t)->append_records(rec(4, "four")).ok());
    ASSERT_TRUE((*t)->append_records("").ok());
    EXPECT_EQ(*(*t)->record_count(), 4u);
    ASSERT_TRUE((*t)->close().ok());
    const std::string a = slurp(path1), b = slurp(path2);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a.substr(0, 1), b.substr(0, 1));
    EXPECT_EQ(a.substr(4), b.substr(4));
  }
}

// Writes held back that fail to reach the file are reported, and kept for
// the next try: close writes them.
TEST(DbfTable, WriteBehindFailureIsReportedAndKept) {
  TempDir dir;
  const std::string path = dir.file("f.dbf");
  {
    auto t = make(path, {{"N", 'N', 6, 0}});
    for (int i = 1; i <= 40; ++i) ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->close().ok());
  }
  auto plan = std::make_shared<platform::FaultPlan>();
  auto t = DbfTable::open(path, ShareMode::kExclusive, platform::faulty_opener(plan));
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE((*t)->set_write_behind(true).ok());
  for (std::uint32_t r = 1; r <= 40; ++r) ASSERT_TRUE((*t)->go_to(r).ok() && (*t)->put(0, Value(static_cast<int>(r))).ok());
  ASSERT_TRUE((*t)->commit().ok());
  plan->writes_before_failure = 0;
  Status s = (*t)->set_write_behind(false);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, ErrorKind::kWrite);
  plan->writes_before_failure = -1;
  ASSERT_TRUE((*t)->close().ok());
  auto check = DbfTable::open(path, ShareMode::kReadOnly);
  ASSERT_TRUE(check.ok());
  for (std::uint32_t r = 1; r <= 40; ++r) {
    ASSERT_TRUE((*check)->go_to(r).ok());
    EXPECT_EQ((*check)->get(0)->num(), static_cast<double>(r)) << r;
  }
}

// Wide records (some 2 KB), a few hundred to a run read ahead.
void make_wide(const std::string& path, std::uint32_t records) {
  std::vector<FieldSpec> fields{{"N", 'N', 6, 0}, {"T", 'C', 10, 0}};
  for (int i = 0; i < 8; ++i) fields.push_back({"F" + std::to_string(i), 'C', 250, 0});
  auto t = make(path, fields);
  for (std::uint32_t i = 1; i <= records; ++i) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(0, Value(static_cast<int>(i))).ok());
    ASSERT_TRUE(t->put(2, Value("f" + std::to_string(i))).ok());
  }
  ASSERT_TRUE(t->close().ok());
}

// A table held alone gives the records read ahead where they lie, and a
// change makes the record its own copy: the record in hand shows the change
// and keeps its other fields, the run keeps the record as the file holds it
// until the change is written, and moves back over run ends see the
// changes. With and without write-behind.
TEST(DbfTable, RecordsReadWhereTheyLieAreChangedAsTheirOwnCopy) {
  for (const bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "write-behind" : "written at once");
    TempDir dir;
    const std::string path = dir.file("wide.dbf");
    constexpr std::uint32_t kRecords = 700;
    make_wide(path, kRecords);
    auto t = DbfTable::open(path, ShareMode::kExclusive);
    ASSERT_TRUE(t.ok());
    DbfTable& d = **t;
    ASSERT_TRUE(d.set_write_behind(behind).ok());
    const int slot_t = 1, slot_f = 2;
    for (std::uint32_t r = 1; r <= kRecords; ++r) {
      ASSERT_TRUE(d.go_to(r).ok());
      const std::string as_read(d.record());
      ASSERT_EQ(d.get(0)->num(), static_cast<double>(r));
      if (r % 3 == 0) continue;
      ASSERT_TRUE(d.put(slot_t, Value("rec" + std::to_string(r))).ok());
      // Only the field changed, and the record in hand shows it at once.
      std::string expected = as_read;
      expected.replace(static_cast<std::size_t>(d.fields()[slot_t].offset), 10,
                       ("rec" + std::to_string(r) + "          ").substr(0, 10));
      ASSERT_EQ(d.record(), expected) << r;
      EXPECT_EQ(xbase::rtrim(d.field_raw(slot_f)), "f" + std::to_string(r));
      // A second field changed goes into the same copy.
      if (r % 5 == 0) ASSERT_TRUE(d.put(slot_f, Value("g" + std::to_string(r))).ok());
      EXPECT_EQ(d.get(0)->num(), static_cast<double>(r));
      if (r % 50 == 0) {
        // Back over the records just changed, whichever run they lie in.
        for (std::uint32_t back : {r - 1, r - 2, r - 40}) {
          ASSERT_TRUE(d.go_to(back).ok());
          EXPECT_EQ(xbase::rtrim(d.get(slot_t)->str()), back % 3 == 0 ? "" : "rec" + std::to_string(back)) << back;
        }
        ASSERT_TRUE(d.go_to(r).ok());
        EXPECT_EQ(xbase::rtrim(d.get(slot_t)->str()), "rec" + std::to_string(r));
      }
    }
    ASSERT_TRUE(d.set_write_behind(false).ok());
    ASSERT_TRUE(d.close().ok());
    auto check = DbfTable::open(path, ShareMode::kReadOnly);
    ASSERT_TRUE(check.ok());
    for (std::uint32_t r = 1; r <= kRecords; ++r) {
      ASSERT_TRUE((*check)->go_to(r).ok());
      EXPECT_EQ((*check)->get(0)->num(), static_cast<double>(r));
      EXPECT_EQ(xbase::rtrim((*check)->get(slot_t)->str()), r % 3 == 0 ? "" : "rec" + std::to_string(r)) << r;
      const bool second = r % 3 != 0 && r % 5 == 0;
      EXPECT_EQ(xbase::rtrim((*check)->get(slot_f)->str()), (second ? "g" : "f") + std::to_string(r)) << r;
    }
  }
}

// Writes held back reach the file a few calls at a time: changed spans near
// one another go out as one write with the bytes between, spans far apart
// in writes of their own. Spans that fail to reach the file stay held and
// are written later, and nothing between them is lost.
TEST(DbfTable, WriteBehindJoinsNearSpansAndKeepsThoseThatFailed) {
  TempDir dir;
  const std::string path = dir.file("wide.dbf");
  constexpr std::uint32_t kRecords = 60;
  make_wide(path, kRecords);  // about 2 KB a record: all in one run
  auto plan = std::make_shared<platform::FaultPlan>();
  auto t = DbfTable::open(path, ShareMode::kExclusive, platform::faulty_opener(plan));
  ASSERT_TRUE(t.ok());
  DbfTable& d = **t;
  ASSERT_TRUE(d.set_write_behind(true).ok());
  const int reads_before = plan->reads;
  for (std::uint32_t r = 1; r <= 10; ++r) ASSERT_TRUE(d.go_to(r).ok());
  EXPECT_EQ(plan->reads - reads_before, 8) << "reads";  // seven records one by one, then the run
  // Records 1-20 lie a record apart (one write); 40, 50 and 60 ten records
  // apart, farther than a flush joins (a write each).
  auto changed = [](std::uint32_t r) { return r <= 20 || r == 40 || r == 50 || r == 60; };
  for (std::uint32_t r = 1; r <= kRecords; ++r)
    if (changed(r)) ASSERT_TRUE(d.go_to(r).ok() && d.put(1, Value("rec" + std::to_string(r))).ok());
  ASSERT_TRUE(d.commit().ok());
  const int writes_before = plan->writes;
  plan->writes_before_failure = 2;  // the third write (record 50) fails
  Status s = d.set_write_behind(false);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, ErrorKind::kWrite);
  EXPECT_EQ(plan->writes - writes_before, 2) << "writes that reached the file";
  plan->writes_before_failure = -1;
  ASSERT_TRUE(d.set_write_behind(false).ok());
  EXPECT_EQ(plan->writes - writes_before, 4) << "the two spans left held, a write each";
  ASSERT_TRUE(d.close().ok());
  auto check = DbfTable::open(path, ShareMode::kReadOnly);
  ASSERT_TRUE(check.ok());
  for (std::uint32_t r = 1; r <= kRecords; ++r) {
    ASSERT_TRUE((*check)->go_to(r).ok());
    EXPECT_EQ((*check)->get(0)->num(), static_cast<double>(r)) << r;
    EXPECT_EQ(xbase::rtrim((*check)->get(1)->str()), changed(r) ? "rec" + std::to_string(r) : "") << r;
    EXPECT_EQ(xbase::rtrim((*check)->get(2)->str()), "f" + std::to_string(r)) << r;
  }
}

// A table held alone reads runs of records ahead and serves moves from
// them. A walk over a file many runs long (wide records split by the runs'
// ends), with changes written at once or held, appends past the end,
// deletions packed away and a zap, must read at every step what a model of
// the records holds, and leave the model's bytes in the file.
TEST(DbfTable, RunsReadAheadReadWhatTheFileAndTheHeldChangesHold) {
  struct Case {
    const char* name;
    bool wide;  // 8 KB records over many runs, or narrow ones
    bool behind;
    std::uint32_t records, steps;
  };
  const Case cases[] = {
      {"wide, written at once", true, false, 1300, 3000},
      {"wide, write-behind", true, true, 1300, 3000},
      {"narrow, write-behind", false, true, 2000, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("m.dbf");
    std::vector<FieldSpec> fields{{"N", 'N', 6, 0}, {"T", 'C', 10, 0}};
    if (c.wide)
      for (int i = 0; i < 32; ++i) fields.push_back({"F" + std::to_string(i), 'C', 250, 0});
    std::vector<std::string> model;
    std::mt19937 rng(50);
    auto new_record = [&](std::uint32_t r) {
      std::string rec(1, ' ');
      for (const FieldSpec& f : fields) {
        std::string v = std::to_string(r) + "/" + f.name + "/" + std::to_string(rng() % 1000);
        v.resize(static_cast<std::size_t>(f.length), static_cast<char>('a' + rng() % 26));
        rec += v.substr(0, static_cast<std::size_t>(f.length));
      }
      return rec;
    };
    {
      auto t = make(path, fields);
      for (std::uint32_t r = 1; r <= c.records; ++r) {
        model.push_back(new_record(r));
        ASSERT_TRUE(t->append_record(model.back()).ok());
      }
      ASSERT_TRUE(t->close().ok());
    }
    auto t = DbfTable::open(path, ShareMode::kExclusive);
    ASSERT_TRUE(t.ok());
    DbfTable& d = **t;
    ASSERT_TRUE(d.set_write_behind(c.behind).ok());
    std::uint32_t at = 1;
    auto count = [&] { return static_cast<std::uint32_t>(model.size()); };
    for (std::uint32_t step = 0; step < c.steps; ++step) {
      const unsigned pick = static_cast<unsigned>(rng() % 100);
      if (step == c.steps / 2) {
        // Deletions packed away: the file shrinks under the runs.
        for (std::uint32_t r = 1; r <= count(); r += 7) {
          ASSERT_TRUE(d.go_to(r).ok() && d.remove().ok());
          model[r - 1][0] = '*';
        }
        ASSERT_TRUE(d.pack().ok());
        std::erase_if(model, [](const std::string& r) { return r[0] == '*'; });
        at = 1;
      } else if (step == c.steps * 3 / 4 && !c.wide) {
        ASSERT_TRUE(d.zap().ok());
        model.clear();
        for (std::uint32_t r = 1; r <= 1000; ++r) {
          model.push_back(new_record(r));
          ASSERT_TRUE(d.append_record(model.back()).ok());
        }
        at = 1;
      } else if (pick < 55) {
        at = at < count() ? at + 1 : 1;  // the scan
      } else if (pick < 65) {
        at = at > 30 ? at - 1 - static_cast<std::uint32_t>(rng() % 30) : 1;  // a step back
      } else if (pick < 68) {
        at = 1 + static_cast<std::uint32_t>(rng() % count());  // far away, and on from there
      } else if (pick < 90) {
        // A field of the record in hand: its neighbours' changes are held
        // beside it, or joined with them.
        const int slot = static_cast<int>(rng() % fields.size());
        const std::string v = "c" + std::to_string(step);
        ASSERT_TRUE(d.put_raw(slot, v).ok());
        const DbfField& f = d.fields()[static_cast<std::size_t>(slot)];
        std::string padded = v;
        padded.resize(static_cast<std::size_t>(f.length), ' ');
        model[at - 1].replace(static_cast<std::size_t>(f.offset), padded.size(), padded);
        ASSERT_EQ(d.record(), model[at - 1]) << step;
        continue;
      } else if (pick < 93) {
        // Past the end of the file.
        model.push_back(new_record(count() + 1));
        ASSERT_TRUE(d.append_record(model.back()).ok());
        at = count();
      }
      ASSERT_TRUE(d.go_to(at).ok());
      ASSERT_EQ(d.recno(), at);
      ASSERT_EQ(d.record(), model[at - 1]) << "step " << step << ", record " << at;
    }
    ASSERT_TRUE(d.close().ok());
    const std::string file = slurp(path);
    const std::size_t head = file.size() - model.size() * model[0].size() - 1;
    std::string records;
    for (const auto& r : model) records += r;
    EXPECT_EQ(file.substr(head, records.size()) == records, true);
    EXPECT_EQ(static_cast<unsigned char>(file.back()), 0x1A);
  }
}

TEST(DbfValue, DatesAndLogicalsDecode) {
  DbfField d{"D", 'D', 8, 0, 1};
  EXPECT_EQ(decode_field(d, "20250101").date(), Date::from_ymd(2025, 1, 1));
  EXPECT_TRUE(decode_field(d, "        ").date().empty());
  EXPECT_TRUE(decode_field(d, "20250230").date().empty());
  EXPECT_TRUE(decode_field(d, "2025-1-1").date().empty());
  DbfField l{"L", 'L', 1, 0, 1};
  for (const char* t : {"T", "t", "Y", "y"}) EXPECT_TRUE(decode_field(l, t).logical()) << t;
  for (const char* t : {"F", "f", "N", " ", "?"}) EXPECT_FALSE(decode_field(l, t).logical()) << t;
}

// Decoding into a value that held something else, of its type or not,
// gives what decoding afresh gives: type, text, number with its width and
// decimals.
TEST(DbfValue, DecodingIntoAValueReplacesWhatItHeld) {
  struct Case {
    DbfField field;
    const char* raw;
  };
  const Case cases[] = {
      {{"C", 'C', 6, 0, 1}, "ab  c "},
      {{"C", 'C', 1, 0, 1}, " "},
      {{"M", 'M', 10, 0, 1}, "        12"},
      {{"N", 'N', 8, 2, 1}, "  -12.50"},
      {{"N", 'N', 4, 0, 1}, "    "},
      {{"D", 'D', 8, 0, 1}, "20240229"},
      {{"D", 'D', 8, 0, 1}, "20230229"},
      {{"L", 'L', 1, 0, 1}, "T"},
  };
  const Value before[] = {Value(std::string(40, 'x')), Value(""), Value::number(7, 3, 1),
                          Value(Date::from_ymd(2020, 1, 1)), Value(false), Value()};
  for (const Case& c : cases) {
    const Value fresh = decode_field(c.field, c.raw);
    for (const Value& b : before) {
      Value v = b;
      decode_field_into(c.field, c.raw, v);
      ASSERT_EQ(v.type(), fresh.type()) << c.raw;
      switch (v.type()) {
        case xbase::Type::kCharacter: EXPECT_EQ(v.str(), c.raw); break;
        case xbase::Type::kNumeric:
          EXPECT_EQ(v.num(), fresh.num()) << c.raw;
          EXPECT_EQ(v.number().width, c.field.length) << c.raw;
          EXPECT_EQ(v.number().decimals, c.field.decimals) << c.raw;
          break;
        case xbase::Type::kDate: EXPECT_EQ(v.date(), fresh.date()) << c.raw; break;
        default: EXPECT_EQ(v.logical(), fresh.logical()) << c.raw; break;
      }
    }
  }
}

TEST(DbfTable, AppendWritesCountDateAndEndMark) {
  TempDir dir;
  auto t = make(dir.file("t.dbf"), {{"A", 'C', 3, 0}});
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(0, Value(std::to_string(i))).ok());
  }
  ASSERT_TRUE(t->commit().ok());
  std::string b = slurp(dir.file("t.dbf"));
  EXPECT_EQ(b[4], 3);
  EXPECT_GT(b[1], 100);  // year after 2000
  EXPECT_EQ(b.size(), 32u + 32 + 1 + 3 * 4 + 1);
  EXPECT_EQ(b.substr(65, 12), " 0   1   2  ");
  EXPECT_EQ(static_cast<unsigned char>(b.back()), 0x1A);
  EXPECT_TRUE(t->eof() == false);
  EXPECT_EQ(t->recno(), 3u);
}

TEST(DbfTable, GoToOutsideGivesTheBlankEndRecord) {
  TempDir dir;
  auto t = make(dir.file("t.dbf"), {{"A", 'C', 3, 0}, {"N", 'N', 4, 1}});
  EXPECT_TRUE(t->eof());
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(t->put(0, Value("abc")).ok());
  for (std::uint32_t r : {0u, 2u, 99u}) {
    ASSERT_TRUE(t->go_to(r).ok());
    EXPECT_TRUE(t->eof()) << r;
    EXPECT_EQ(t->recno(), 2u) << r;
    EXPECT_EQ(t->get(0)->str(), "   ");
    EXPECT_EQ(t->get(1)->num(), 0);
  }
  ASSERT_TRUE(t->go_to(1).ok());
  EXPECT_EQ(t->get(0)->str(), "abc");
}

TEST(DbfTable, DeleteRecallPackAndZap) {
  TempDir dir;
  auto t = make(dir.file("t.dbf"), {{"N", 'N', 3, 0}, {"M", 'M', 10, 0}});
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(0, Value(i)).ok());
    ASSERT_TRUE(t->put(1, Value("memo " + std::to_string(i))).ok());
  }
  for (std::uint32_t r : {2u, 4u, 5u}) {
    ASSERT_TRUE(t->go_to(r).ok());
    ASSERT_TRUE(t->remove().ok());
  }
  ASSERT_TRUE(t->go_to(5).ok());
  ASSERT_TRUE(t->recall().ok());
  ASSERT_TRUE(t->go_to(2).ok());
  EXPECT_TRUE(t->deleted());
  ASSERT_TRUE(t->go_to(5).ok());
  EXPECT_FALSE(t->deleted());
  ASSERT_TRUE(t->pack().ok());
  EXPECT_EQ(*t->record_count(), 3u);
  std::vector<double> left;
  std::vector<std::string> memos;
  for (std::uint32_t r = 1; r <= 3; ++r) {
    ASSERT_TRUE(t->go_to(r).ok());
    left.push_back(t->get(0)->num());
    memos.push_back(t->get(1)->str());
  }
  EXPECT_EQ(left, (std::vector<double>{1, 3, 5}));
  EXPECT_EQ(memos, (std::vector<std::string>{"memo 1", "memo 3", "memo 5"}));
  EXPECT_EQ(slurp(dir.file("t.dbf")).size(), 32u + 64 + 1 + 3 * 14 + 1);
  ASSERT_TRUE(t->zap().ok());
  EXPECT_EQ(*t->record_count(), 0u);
  EXPECT_TRUE(t->eof());
  EXPECT_EQ(slurp(dir.file("t.dbf")).size(), 32u + 64 + 1 + 1);
  EXPECT_EQ(slurp(dir.file("t.dbt")).size(), 512u);
}

TEST(DbfTable, PackAndZapNeedExclusiveUse) {
  TempDir dir;
  make(dir.file("t.dbf"), {{"A", 'C', 1, 0}})->close().ok();
  auto t = DbfTable::open(dir.file("t.dbf"), ShareMode::kShared);
  ASSERT_TRUE(t.ok());
  EXPECT_FALSE((*t)->pack().ok());
  EXPECT_FALSE((*t)->zap().ok());
}

TEST(DbfTable, MemosGrowMoveAndShrinkInPlace) {
  TempDir dir;
  auto t = make(dir.file("t.dbf"), {{"M", 'M', 10, 0}, {"K", 'M', 10, 0}});
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(t->put(0, Value(std::string(100, 'a'))).ok());
  EXPECT_EQ(t->field_raw(0), "         1");
  ASSERT_TRUE(t->put(1, Value(std::string(600, 'b'))).ok());  // two blocks
  EXPECT_EQ(t->field_raw(1), "         2");
  ASSERT_TRUE(t->put(0, Value(std::string(510, 'c'))).ok());  // still fits block 1
  EXPECT_EQ(t->field_raw(0), "         1");
  ASSERT_TRUE(t->put(0, Value(std::string(511, 'd'))).ok());  // 511 + 2 marks: moves
  EXPECT_EQ(t->field_raw(0), "         4");
  ASSERT_TRUE(t->put(1, Value(std::string())).ok());
  EXPECT_EQ(t->field_raw(1), "          ");
  EXPECT_EQ(t->get(0)->str(), std::string(511, 'd'));
  EXPECT_EQ(t->get(1)->str(), "");
  std::string dbt = slurp(dir.file("t.dbt"));
  EXPECT_EQ(dbt[0], 6);  // next free block
  EXPECT_EQ(dbt.size(), 6u * 512);
}

TEST(DbfTable, UpperCaseTableGetsAnUpperCaseMemoFileAndFindsItInAnyCase) {
  TempDir dir;
  {
    auto t = make(dir.file("LPU.DBF"), {{"M", 'M', 10, 0}});
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(0, Value("x")).ok());
  }
  EXPECT_TRUE(std::ifstream(dir.file("LPU.DBT")).good());
  ASSERT_EQ(std::rename(dir.file("LPU.DBT").c_str(), dir.file("lpu.dbt").c_str()), 0);
  auto t = DbfTable::open(dir.file("LPU.DBF"), ShareMode::kShared);
  ASSERT_TRUE(t.ok()) << t.error().describe();
  EXPECT_EQ((*t)->get(0)->str(), "x");
}

TEST(DbfTable, MissingMemoFileIsAnOpenError) {
  TempDir dir;
  make(dir.file("t.dbf"))->close().ok();
  std::remove(dir.file("t.dbt").c_str());
  auto t = DbfTable::open(dir.file("t.dbf"), ShareMode::kShared);
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().kind, ErrorKind::kOpen);
  EXPECT_EQ(t.error().gen_code, platform::kEgOpen);
  EXPECT_EQ(t.error().file, dir.file("t.dbt"));
}

TEST(DbfTable, ReadOnlyRefusesChanges) {
  TempDir dir;
  {
    auto t = make(dir.file("t.dbf"), {{"A", 'C', 1, 0}});
    ASSERT_TRUE(t->append().ok());
  }
  auto t = DbfTable::open(dir.file("t.dbf"), ShareMode::kReadOnly);
  ASSERT_TRUE(t.ok());
  EXPECT_EQ((*t)->put(0, Value("x")).error().gen_code, platform::kEgReadOnly);
  EXPECT_FALSE((*t)->append().ok());
  EXPECT_FALSE((*t)->remove().ok());
  EXPECT_FALSE((*t)->lock_record(1).ok());
}

TEST(DbfTable, SharedChangesNeedTheRecordLock) {
  TempDir dir;
  {
    auto t = make(dir.file("t.dbf"), {{"A", 'C', 1, 0}});
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->append().ok());
  }
  auto a = DbfTable::open(dir.file("t.dbf"), ShareMode::kShared);
  auto b = DbfTable::open(dir.file("t.dbf"), ShareMode::kShared);
  ASSERT_TRUE(a.ok() && b.ok());
  DbfTable& ta = **a;
  DbfTable& tb = **b;
  Status s = ta.put(0, Value("x"));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().gen_code, platform::kEgUnlocked);
  ASSERT_TRUE(ta.lock_record(1).ok());
  EXPECT_TRUE(ta.is_locked(1));
  EXPECT_FALSE(ta.is_locked(2));
  Status busy = tb.lock_record(1);
  ASSERT_FALSE(busy.ok());
  EXPECT_EQ(busy.error().kind, ErrorKind::kLock);
  EXPECT_TRUE(busy.error().can_retry);
  EXPECT_FALSE(tb.lock_file().ok());
  ASSERT_TRUE(ta.put(0, Value("x")).ok());
  ASSERT_TRUE(ta.unlock_record(1).ok());  // commits
  ASSERT_TRUE(tb.lock_record(1).ok());    // re-reads
  EXPECT_EQ(tb.get(0)->str(), "x");
  ASSERT_TRUE(tb.unlock_all().ok());
  ASSERT_TRUE(ta.lock_file().ok());
  EXPECT_TRUE(ta.is_locked(2));
  EXPECT_FALSE(tb.lock_record(2).ok());
  EXPECT_FALSE(tb.append().ok());
  EXPECT_EQ(tb.append().error().gen_code, platform::kEgAppendLock);
  ASSERT_TRUE(ta.unlock_all().ok());
  ASSERT_TRUE(tb.append().ok());  // the new record comes locked
  EXPECT_TRUE(tb.is_locked(3));
  ASSERT_TRUE(tb.put(0, Value("n")).ok());
  ASSERT_TRUE(tb.commit().ok());
  ASSERT_TRUE(ta.go_to(3).ok());  // appended by the other opener, found
  EXPECT_FALSE(ta.eof());
  EXPECT_EQ(ta.get(0)->str(), "n");
  EXPECT_EQ(*ta.record_count(), 3u);
}

TEST(DbfTable, SharedAndExclusiveOpensExcludeEachOther) {
  TempDir dir;
  make(dir.file("t.dbf"), {{"A", 'C', 1, 0}})->close().ok();
  {
    auto ex = DbfTable::open(dir.file("t.dbf"), ShareMode::kExclusive);
    ASSERT_TRUE(ex.ok());
    for (ShareMode m : {ShareMode::kShared, ShareMode::kReadOnly, ShareMode::kExclusive}) {
      auto other = DbfTable::open(dir.file("t.dbf"), m);
      ASSERT_FALSE(other.ok());
      EXPECT_EQ(other.error().kind, ErrorKind::kOpen);
      EXPECT_EQ(other.error().gen_code, platform::kEgOpen);
      EXPECT_EQ(other.error().sub_code, platform::kSubOpen);
      EXPECT_TRUE(other.error().can_retry);
    }
  }
  auto sh = DbfTable::open(dir.file("t.dbf"), ShareMode::kShared);
  ASSERT_TRUE(sh.ok());
  EXPECT_TRUE(DbfTable::open(dir.file("t.dbf"), ShareMode::kReadOnly).ok());
  EXPECT_FALSE(DbfTable::open(dir.file("t.dbf"), ShareMode::kExclusive).ok());
  EXPECT_FALSE(DbfTable::create(dir.file("t.dbf"), {{"B", 'C', 1, 0}}).ok());
}

struct Recorder : DbfObserver {
  std::vector<std::string> log;
  Status on_append(DbfTable&, std::uint32_t recno, std::string_view) override {
    log.push_back("append " + std::to_string(recno));
    return ok_status();
  }
  Status on_replace(DbfTable&, std::uint32_t recno, std::string_view old_record,
                    std::string_view new_record) override {
    log.push_back("replace " + std::to_string(recno) + " '" + std::string(old_record) + "' -> '" +
                  std::string(new_record) + "'");
    return ok_status();
  }
  Status on_rebuild(DbfTable&) override {
    log.push_back("rebuild");
    return ok_status();
  }
};

TEST(DbfTable, ObserversSeeOldAndNewRecords) {
  TempDir dir;
  auto t = make(dir.file("t.dbf"), {{"A", 'C', 2, 0}});
  Recorder rec;
  t->add_observer(&rec);
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(t->put(0, Value("ab")).ok());
  ASSERT_TRUE(t->put(0, Value("cd")).ok());
  ASSERT_TRUE(t->go_to(1).ok());
  ASSERT_TRUE(t->remove().ok());
  ASSERT_TRUE(t->commit().ok());
  ASSERT_TRUE(t->pack().ok());
  t->remove_observer(&rec);
  ASSERT_TRUE(t->append().ok());
  EXPECT_EQ(rec.log, (std::vector<std::string>{"append 1", "replace 1 '   ' -> ' cd'",
                                               "replace 1 ' cd' -> '*cd'", "rebuild"}));
}

TEST(DbfTable, OnlyChangedBytesMakeAChangeAndReachTheFile) {
  TempDir dir;
  const std::string path = dir.file("t.dbf");
  auto t = make(path, {{"A", 'C', 3, 0}, {"B", 'C', 3, 0}, {"C", 'N', 3, 0}});
  Recorder rec;
  ASSERT_TRUE(t->append().ok());
  ASSERT_TRUE(t->put(0, Value("aaa")).ok());
  ASSERT_TRUE(t->put(1, Value("bbb")).ok());
  ASSERT_TRUE(t->put(2, Value(7)).ok());
  ASSERT_TRUE(t->commit().ok());
  t->add_observer(&rec);
  // The same values again: the record stays clean, no observer hears of it.
  ASSERT_TRUE(t->put(0, Value("aaa")).ok());
  ASSERT_TRUE(t->put_raw(1, "bbb").ok());
  ASSERT_TRUE(t->put(2, Value(7.0)).ok());
  EXPECT_FALSE(t->changed());
  // The last and first fields change (the changed span grows both ways),
  // the middle one changes and comes back.
  ASSERT_TRUE(t->put(2, Value(12)).ok());
  ASSERT_TRUE(t->put(1, Value("zzz")).ok());
  ASSERT_TRUE(t->put(0, Value("xy")).ok());
  ASSERT_TRUE(t->put(1, Value("bbb")).ok());
  EXPECT_TRUE(t->changed());
  ASSERT_TRUE(t->commit().ok());
  EXPECT_EQ(rec.log, (std::vector<std::string>{"replace 1 ' aaabbb  7' -> ' xy bbb 12'"}));
  t->remove_observer(&rec);
  t.reset();
  const std::string bytes = slurp(path);
  EXPECT_NE(bytes.find(" xy bbb 12"), std::string::npos);
}

// What readers keep of a field stands until that field is written or a
// record is read: a write of another field, a delete mark or the same
// bytes again leave it.
TEST(DbfTable, FieldGenerationChangesWithItsWritesAndEveryRead) {
  TempDir dir;
  auto t = make(dir.file("g.dbf"), {{"A", 'C', 3, 0}, {"B", 'N', 3, 0}});
  ASSERT_TRUE(t->append().ok() && t->append().ok());
  ASSERT_TRUE(t->go_to(1).ok());
  const auto a0 = t->field_generation(0), b0 = t->field_generation(1);
  ASSERT_TRUE(t->put(1, Value(5)).ok());
  EXPECT_EQ(t->field_generation(0), a0);
  EXPECT_NE(t->field_generation(1), b0);
  const auto b1 = t->field_generation(1);
  ASSERT_TRUE(t->put(1, Value(5)).ok());
  ASSERT_TRUE(t->remove().ok());
  EXPECT_EQ(t->field_generation(0), a0);
  EXPECT_EQ(t->field_generation(1), b1);
  ASSERT_TRUE(t->put_raw(0, "x").ok());
  EXPECT_NE(t->field_generation(0), a0);
  const auto a1 = t->field_generation(0);
  ASSERT_TRUE(t->commit().ok());
  ASSERT_TRUE(t->go_to(2).ok());
  EXPECT_NE(t->field_generation(0), a1);
  EXPECT_NE(t->field_generation(1), b1);
  // Alone with the table, a move to the record in hand reads nothing; when
  // others may write it, the record is read anew.
  const auto a2 = t->field_generation(0);
  ASSERT_TRUE(t->go_to(2).ok());
  EXPECT_EQ(t->field_generation(0), a2);
  ASSERT_TRUE(t->close().ok());
  auto shared = DbfTable::open(dir.file("g.dbf"), ShareMode::kShared);
  ASSERT_TRUE(shared.ok());
  ASSERT_TRUE((*shared)->go_to(2).ok());
  const auto s0 = (*shared)->field_generation(0);
  ASSERT_TRUE((*shared)->go_to(2).ok());
  EXPECT_NE((*shared)->field_generation(0), s0);
}

TEST(DbfTable, FailedAppendWriteLeavesTheCountAlone) {
  TempDir dir;
  {
    auto t = make(dir.file("t.dbf"), {{"A", 'C', 2, 0}});
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(0, Value("ok")).ok());
  }
  auto plan = std::make_shared<platform::FaultPlan>();
  auto t = DbfTable::open(dir.file("t.dbf"), ShareMode::kExclusive, platform::faulty_opener(plan));
  ASSERT_TRUE(t.ok());
  plan->writes_before_failure = 0;
  Status s = (*t)->append();
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, ErrorKind::kWrite);
  plan->writes_before_failure = -1;
  ASSERT_TRUE((*t)->close().ok());
  auto again = DbfTable::open(dir.file("t.dbf"), ShareMode::kReadOnly);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*(*again)->record_count(), 1u);
  EXPECT_EQ((*again)->get(0)->str(), "ok");
}

TEST(DbfTable, FieldSlotsAreFoundByNameInAnyCaseAmongManyFields) {
  TempDir dir;
  std::vector<FieldSpec> fields;
  for (int i = 0; i < 200; ++i) fields.push_back({"F" + std::to_string(i), 'C', 1, 0});
  fields.push_back({"DATE_TAR", 'D', 8, 0});
  fields.push_back({"DATE_TAR_D", 'D', 8, 0});
  auto t = make(dir.file("wide.dbf"), fields);
  ASSERT_TRUE(t->close().ok());
  auto again = DbfTable::open(dir.file("wide.dbf"), ShareMode::kReadOnly);
  ASSERT_TRUE(again.ok());
  DbfTable& r = **again;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "F" + std::to_string(i);
    EXPECT_EQ(r.field_slot(name), i) << name;
    EXPECT_EQ(r.field_slot("f" + std::to_string(i)), i) << name;
    EXPECT_EQ(r.field_slot(name + "  "), i) << name;
  }
  const struct {
    const char* name;
    int slot;
  } cases[] = {{"DATE_TAR", 200}, {"date_tar_d", 201}, {"Date_Tar_D ", 201}, {"DATE_TA", -1},
               {"DATE_TAR_DX", -1}, {"F200", -1}, {"", -1}, {"   ", -1},
               {"A_NAME_LONGER_THAN_SIXTEEN", -1}};
  for (const auto& c : cases) EXPECT_EQ(r.field_slot(c.name), c.slot) << '"' << c.name << '"';
}

TEST(DbfTable, ExclusiveCountFollowsItsAppendsAndIsReadAgainAfterAFailedWrite) {
  TempDir dir;
  const std::string path = dir.file("t.dbf");
  ASSERT_TRUE(make(path, {{"A", 'C', 2, 0}})->close().ok());
  auto plan = std::make_shared<platform::FaultPlan>();
  auto t = DbfTable::open(path, ShareMode::kExclusive, platform::faulty_opener(plan));
  ASSERT_TRUE(t.ok());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE((*t)->append().ok());
  EXPECT_EQ(*(*t)->record_count(), 3u);
  ASSERT_TRUE((*t)->go_to(9).ok());
  EXPECT_TRUE((*t)->eof());
  EXPECT_EQ((*t)->recno(), 4u);
  // The record goes to the file, its count does not: the file's header
  // still says three.
  plan->writes_before_failure = 1;
  ASSERT_FALSE((*t)->append().ok());
  plan->writes_before_failure = -1;
  EXPECT_EQ(*(*t)->record_count(), 3u);
  ASSERT_TRUE((*t)->close().ok());
  auto again = DbfTable::open_for_repair(path);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*(*again)->record_count(), 4u);
}

TEST(DbfTable, CopyStructureAndRecordsConvertingTypes) {
  TempDir dir;
  auto src = make(dir.file("src.dbf"),
                  {{"CODE", 'N', 5, 1}, {"DAY", 'D', 8, 0}, {"FLAG", 'L', 1, 0}, {"TXT", 'C', 6, 0},
                   {"TXT2", 'C', 8, 0}, {"ONLY", 'C', 2, 0}, {"MEMO", 'M', 10, 0}});
  ASSERT_TRUE(src->append().ok());
  ASSERT_TRUE(src->put("CODE", Value(12.3)).ok());
  ASSERT_TRUE(src->put("DAY", Value(Date::from_ymd(2023, 7, 1))).ok());
  ASSERT_TRUE(src->put("FLAG", Value(true)).ok());
  ASSERT_TRUE(src->put("TXT", Value(" 42.57")).ok());
  ASSERT_TRUE(src->put("TXT2", Value("20240101")).ok());
  ASSERT_TRUE(src->put("MEMO", Value("long text")).ok());
  ASSERT_TRUE(src->append().ok());
  ASSERT_TRUE(src->remove().ok());
  ASSERT_TRUE(src->copy_structure(dir.file("same.dbf")).ok());
  auto same = DbfTable::open(dir.file("same.dbf"), ShareMode::kExclusive);
  ASSERT_TRUE(same.ok());
  EXPECT_EQ((*same)->field_count(), 7);
  EXPECT_EQ((*same)->fields()[0].decimals, 1);

  auto dst = make(dir.file("dst.dbf"),
                  {{"code", 'C', 8, 0}, {"day", 'C', 8, 0}, {"flag", 'C', 1, 0}, {"txt", 'N', 6, 2},
                   {"txt2", 'D', 8, 0}, {"memo", 'C', 20, 0}, {"extra", 'N', 3, 0}});
  ASSERT_TRUE(append_from(*dst, *src).ok());
  ASSERT_EQ(*dst->record_count(), 2u);
  ASSERT_TRUE(dst->go_to(1).ok());
  EXPECT_EQ(dst->get("code")->str(), "12.3    ");
  EXPECT_EQ(dst->get("day")->str(), "20230701");
  EXPECT_EQ(dst->get("flag")->str(), "T");
  EXPECT_DOUBLE_EQ(dst->get("txt")->num(), 42.57);
  EXPECT_EQ(dst->get("txt2")->date(), Date::from_ymd(2024, 1, 1));
  EXPECT_EQ(dst->get("memo")->str(), "long text" + std::string(11, ' '));
  EXPECT_EQ(dst->field_raw(6), "   ");
  ASSERT_TRUE(dst->go_to(2).ok());
  EXPECT_TRUE(dst->deleted());
  ASSERT_TRUE(dst->zap().ok());
  ASSERT_TRUE(append_from(*dst, *src, /*skip_deleted=*/true).ok());
  EXPECT_EQ(*dst->record_count(), 1u);
}

TEST(DbfTable, ScaledNumbersAreWrittenAsTheirValuesWouldBe) {
  // Two tables written side by side, one through put with the value, one
  // through put_scaled with the whole number: the same bytes, the same
  // answer, the same change seen (or none for the same bytes again).
  TempDir dir;
  const std::vector<FieldSpec> fields = {{"M", 'N', 12, 2}, {"S", 'N', 5, 2}, {"W", 'N', 6, 3},
                                         {"R", 'N', 6, 0}, {"T", 'N', 1, 0}, {"C", 'C', 5, 0}};
  auto a = make(dir.file("a.dbf"), fields);
  auto b = make(dir.file("b.dbf"), fields);
  ASSERT_TRUE(a->append().ok());
  ASSERT_TRUE(b->append().ok());
  const std::int64_t units[] = {0, 5, -5, 100, -100, 12345, -12345, 9999, 10000, -999, -1000, 99999999999LL, 7, 7,
                                300, 300, -250, 1LL << 45};
  for (int slot = 0; slot < 6; ++slot)
    for (int scale : {2, 0, 1})
      for (std::int64_t u : units) {
        const std::uint64_t ga = a->field_generation(slot), gb = b->field_generation(slot);
        const double whole = static_cast<double>(u);
        const Status sa = a->put(slot, Value(scale == 2 ? whole / 100.0 : scale == 1 ? whole / 10.0 : whole));
        const Status sb = b->put_scaled(slot, u, scale);
        ASSERT_EQ(sa.ok(), sb.ok()) << slot << " " << u << "/" << scale;
        if (!sa.ok()) EXPECT_EQ(sa.error().gen_code, sb.error().gen_code);
        EXPECT_EQ(a->field_raw(slot), b->field_raw(slot)) << slot << " " << u << "/" << scale;
        EXPECT_EQ(a->field_generation(slot) == ga, b->field_generation(slot) == gb) << slot << " " << u;
        EXPECT_EQ(a->changed(), b->changed());
      }
  ASSERT_TRUE(a->commit().ok());
  ASSERT_TRUE(b->commit().ok());
  EXPECT_EQ(a->record(), b->record());
  EXPECT_FALSE(b->put_scaled(0, 5, 3).ok());
}


// A confined pass changes the records of its slice as the record loop does
// (write-behind on, several commits a record, a deletion, a change left
// unwritten at the end), reads its changes back, and undoes them: the file
// is again byte for byte as it was when the confinement began.
TEST(DbfTable, ConfinedChangesUndoToTheFileAsItWas) {
  TempDir dir;
  const std::string path = dir.file("slice.dbf");
  constexpr std::uint32_t kRecords = 600, kFirst = 100, kLast = 500;
  {
    // Records of some 1 KB: the slice spans more than one run read ahead.
    std::vector<FieldSpec> fields{{"N", 'N', 6, 0}, {"T", 'C', 10, 0}, {"S", 'N', 12, 2}};
    for (int i = 0; i < 4; ++i) fields.push_back({"F" + std::to_string(i), 'C', 250, 0});
    auto t = make(path, fields);
    for (std::uint32_t i = 1; i <= kRecords; ++i)
      ASSERT_TRUE(t->append().ok() && t->put(0, Value(static_cast<int>(i))).ok() && t->put(3, Value("x")).ok());
    ASSERT_TRUE(t->close().ok());
  }
  auto t = DbfTable::open(path, ShareMode::kExclusive);
  ASSERT_TRUE(t.ok());
  DbfTable& d = **t;
  ASSERT_TRUE(d.set_write_behind(true).ok());
  ASSERT_TRUE(d.go_to(kFirst).ok());
  ASSERT_TRUE(d.put(1, Value("before")).ok());
  EXPECT_FALSE(d.confine(kFirst, kLast).ok());  // an unwritten change belongs to before
  ASSERT_TRUE(d.commit().ok() && d.flush_held().ok());
  const std::string before = slurp(path);
  ASSERT_TRUE(d.confine(kFirst, kLast).ok());
  for (std::uint32_t r = kFirst; r <= kLast; ++r) {
    ASSERT_TRUE(d.go_to(r).ok()) << r;
    ASSERT_TRUE(d.put(1, Value("rec" + std::to_string(r))).ok() && d.commit().ok());
    ASSERT_TRUE(d.put_scaled(2, r * 100 + 5, 2).ok() && d.commit().ok());
    ASSERT_TRUE(d.put(1, Value("again")).ok() && d.put(4, Value("wide")).ok());
    if (r % 7 == 0) ASSERT_TRUE(d.remove().ok());
  }
  ASSERT_TRUE(d.go_to(kLast - 3).ok());  // back to a changed record, its change held
  EXPECT_TRUE(d.deleted());
  EXPECT_EQ(xbase::rtrim(d.get(1)->str()), "again");
  EXPECT_DOUBLE_EQ(d.get(2)->num(), (kLast - 3) + 0.05);
  ASSERT_TRUE(d.put(3, Value("unwritten")).ok());
  EXPECT_EQ(d.escaped_at(), 0u);
  ASSERT_TRUE(d.undo_confined().ok());
  EXPECT_FALSE(d.confined());
  EXPECT_TRUE(slurp(path) == before);
  // The record in hand and those read ahead are the file's again.
  EXPECT_FALSE(d.deleted());
  EXPECT_EQ(xbase::rtrim(d.get(3)->str()), "x");
  ASSERT_TRUE(d.go_to(kFirst + 1).ok());
  EXPECT_EQ(xbase::rtrim(d.get(1)->str()), "");
  // Ended without the undo, the changes stay.
  ASSERT_TRUE(d.confine(kFirst, kLast).ok());
  ASSERT_TRUE(d.go_to(kFirst).ok() && d.put(1, Value("kept")).ok() && d.commit().ok());
  d.end_confinement();
  ASSERT_TRUE(d.close().ok());
  auto check = DbfTable::open(path, ShareMode::kReadOnly);
  ASSERT_TRUE(check.ok() && (*check)->go_to(kFirst).ok());
  EXPECT_EQ(xbase::rtrim((*check)->get(1)->str()), "kept");
}

// The 300 numbered records, as w.dbf of the folder, held alone.
std::unique_ptr<DbfTable> open_numbered(const TempDir& dir) {
  make_numbered(dir.file("w.dbf"));
  auto t = DbfTable::open(dir.file("w.dbf"), ShareMode::kExclusive);
  EXPECT_TRUE(t.ok());
  return t.ok() ? std::move(*t) : nullptr;
}

// Inside an OutsideReads scope a confined table reads any record and is
// not marked; a change of such a record still escapes, and after the
// scope a move outside escapes again.
TEST(DbfTable, OutsideReadsLetAConfinedTableReadButNotWriteElsewhere) {
  TempDir dir;
  auto t = open_numbered(dir);
  ASSERT_TRUE(t);
  DbfTable& d = *t;
  ASSERT_TRUE(d.go_to(10).ok() && d.confine(10, 20).ok());
  {
    DbfTable::OutsideReads reads(d);
    for (std::uint32_t r = 1; r <= 300; ++r) {
      ASSERT_TRUE(d.go_to(r).ok()) << r;
      EXPECT_EQ(d.get(0)->num(), static_cast<double>(r));
    }
    ASSERT_TRUE(d.go_to(301).ok());  // the end of the table is a read too
    EXPECT_TRUE(d.eof());
    EXPECT_EQ(d.escaped_at(), 0u);
    ASSERT_TRUE(d.go_to(30).ok() && d.put(1, Value("no")).ok());
    EXPECT_FALSE(d.commit().ok());
    EXPECT_EQ(d.escaped_at(), 30u);
    ASSERT_TRUE(d.reread().ok());  // the change goes unwritten
  }
  EXPECT_FALSE(d.go_to(31).ok());
  EXPECT_EQ(d.recno(), 30u);
  ASSERT_TRUE(d.go_to(15).ok());
  EXPECT_EQ(d.escaped_at(), 30u);  // the first escape stands
  ASSERT_TRUE(d.undo_confined().ok());
  ASSERT_TRUE(d.go_to(30).ok());
  EXPECT_EQ(xbase::rtrim(d.get(1)->str()), "");
}

// Records another process changed under a table held alone (the workers of
// a confinement) are seen once the table forgets what it read ahead.
TEST(DbfTable, RecordsChangedElsewhereAreReadAnew) {
  TempDir dir;
  auto t = open_numbered(dir);
  ASSERT_TRUE(t);
  DbfTable& d = *t;
  for (std::uint32_t r = 1; r <= 40; ++r) ASSERT_TRUE(d.go_to(r).ok());  // a run read ahead
  ASSERT_TRUE(d.go_to(20).ok());
  {
    auto other = platform::open_file(dir.file("w.dbf"), platform::OpenMode::kReadWrite);
    ASSERT_TRUE(other.ok());
    const std::uint64_t length = d.header().record_length;
    for (std::uint64_t r : {20, 30}) {
      const std::uint64_t at = d.header().header_length + (r - 1) * length + 7;
      ASSERT_TRUE((*other)->write_at(at, "moved", 5).ok());
    }
  }
  ASSERT_TRUE(d.records_changed_elsewhere().ok());
  EXPECT_EQ(xbase::rtrim(d.get(1)->str()), "moved");
  ASSERT_TRUE(d.go_to(30).ok());
  EXPECT_EQ(xbase::rtrim(d.get(1)->str()), "moved");
}
}  // namespace
}  // namespace lorgis::storage
