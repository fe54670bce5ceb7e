// The index key STR(NPP,4)+DTOS(DATEBEG) computed by the compiled expression
// against the same key written by hand, both reading the record through the
// same RecordSource so that only the expression machinery differs.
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
  // A different record each iteration, the same for both benchmarks.
  void next(int i) {
    records.set(area, "NPP", Value(i % 10000));
    records.set(area, "DATEBEG", Value(Date::from_julian(2460000 + i % 3000)));
  }
  MemoryRecords records;
  Env env;
  int area = 0;
};

void BM_ExprIndexKey(benchmark::State& state) {
  Record r;
  auto key = Expression::compile("STR(NPP,4)+DTOS(DATEBEG)", r.records);
  if (!key.ok()) {
    state.SkipWithError(key.error().message.c_str());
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
  const FieldBinding npp = *r.records.field("", "NPP");
  const FieldBinding datebeg = *r.records.field("", "DATEBEG");
  Value n, d;
  std::string key;
  int i = 0;
  for (auto _ : state) {
    if ((++i & 1023) == 0) r.next(i);
    if (!r.records.read(npp, n).ok() || !r.records.read(datebeg, d).ok()) {
      state.SkipWithError("read failed");
      return;
    }
    char buf[16];
    const int len = lorgis::xbase::str_to(n.number(), 4, std::nullopt, buf, 8);
    lorgis::xbase::dtos_to(d.date(), buf + len);
    key.assign(buf, static_cast<std::size_t>(len) + 8);
    benchmark::DoNotOptimize(key.data());
  }
}
BENCHMARK(BM_HandWrittenIndexKey);

}  // namespace

LORGIS_BENCH_MAIN({{"expr_index_key", "BM_ExprIndexKey", "BM_HandWrittenIndexKey"}});
