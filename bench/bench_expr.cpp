// The index key STR(NPP,4)+DTOS(DATEBEG) computed by the compiled expression
// against the same key written by hand, both reading the record through the
// same RecordSource and formatting with the same runtime functions, so that
// only the expression machinery differs. Both build the key in a buffer
// kept across records; before timing, the two keys are checked to be the
// same bytes on a range of records.
#include <string>

#include "expr/expression.h"
#include "expr/memory_records.h"
#include "ratio.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace {

using lorgis::expr::Env;
using lorgis::expr::Expression;
using lorgis::expr::FieldBinding;
using lorgis::expr::MemoryRecords;
using lorgis::xbase::Date;
using lorgis::xbase::Type;
using lorgis::xbase::Value;

struct Record {
  Record() {
    area = records.add_area("VED");
    records.add_field(area, "NPP", Type::kNumeric, 4);
    records.add_field(area, "DATEBEG", Type::kDate, 8);
    records.add_field(area, "NAME", Type::kCharacter, 30);
    env.records = &records;
  }
  // The record for iteration i, the same for both benchmarks. They move to
  // the next one every 1024 iterations: setting a record costs more than
  // its key, and setting it each time would hide what is compared.
  void next(int i) {
    records.set(area, "NPP", Value(i % 10000));
    records.set(area, "DATEBEG", Value(Date::from_julian(2460000 + i % 3000)));
  }
  MemoryRecords records;
  Env env;
  int area = 0;
};

// The key as a hand-written index routine builds it: the two fields read,
// formatted into a local buffer and stored in key. False when a read fails.
struct HandWrittenKey {
  explicit HandWrittenKey(const Record& r)
      : npp(*r.records.field("", "NPP")), datebeg(*r.records.field("", "DATEBEG")) {}
  bool build(const Record& r) {
    if (!r.records.read(npp, n).ok() || !r.records.read(datebeg, d).ok()) return false;
    char buf[16];
    const int len = lorgis::xbase::str_to(n.number(), 4, std::nullopt, buf, 8);
    lorgis::xbase::dtos_to(d.date(), buf + len);
    key.assign(buf, static_cast<std::size_t>(len) + 8);
    return true;
  }
  const FieldBinding npp, datebeg;
  Value n, d;
  std::string key;
};

// Whether the compiled key and the hand-written one give the same bytes on
// a range of records of their own (numbers of one to four digits).
bool same_keys(const Expression& compiled) {
  Record r;
  HandWrittenKey hand(r);
  for (int i = 0; i < 3000; i += 7) {
    r.next(i);
    lorgis::Error err;
    const Value* v = compiled.evaluate_ref(r.env, &err);
    if (v == nullptr || !v->is_string() || !hand.build(r) || v->str() != hand.key) return false;
  }
  return true;
}

void BM_ExprIndexKey(benchmark::State& state) {
  Record r;
  auto key = Expression::compile("STR(NPP,4)+DTOS(DATEBEG)", r.records);
  if (!key.ok()) {
    state.SkipWithError(key.error().message.c_str());
    return;
  }
  if (!same_keys(*key)) {
    state.SkipWithError("the compiled key differs from the hand-written one");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    if ((++i & 1023) == 0) r.next(i);
    lorgis::Error err;
    const Value* v = key->evaluate_ref(r.env, &err);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(v->str().data());
  }
}
BENCHMARK(BM_ExprIndexKey);

void BM_HandWrittenIndexKey(benchmark::State& state) {
  Record r;
  HandWrittenKey hand(r);
  int i = 0;
  for (auto _ : state) {
    if ((++i & 1023) == 0) r.next(i);
    if (!hand.build(r)) {
      state.SkipWithError("read failed");
      return;
    }
    benchmark::DoNotOptimize(hand.key.data());
  }
}
BENCHMARK(BM_HandWrittenIndexKey);

}  // namespace

LORGIS_BENCH_MAIN({{"expr_index_key", "BM_ExprIndexKey", "BM_HandWrittenIndexKey"}});
