// Compiles arbitrary bytes as an xBase expression against a small fixed set
// of work areas and variables, and evaluates what compiles. Any crash, leak,
// undefined behaviour, runaway recursion or huge allocation is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "expr/expression.h"
#include "expr/memory_records.h"
#include "expr/memvars.h"

namespace {

using lorgis::expr::Env;
using lorgis::expr::Expression;
using lorgis::expr::MemoryRecords;
using lorgis::expr::MemvarTable;
using lorgis::xbase::Date;
using lorgis::xbase::Type;
using lorgis::xbase::Value;

struct World {
  World() {
    const int ved = records.add_area("VED");
    records.add_field(ved, "NPP", Type::kNumeric, 4);
    records.add_field(ved, "SUMMA", Type::kNumeric, 12, 2);
    records.add_field(ved, "DATEBEG", Type::kDate, 8);
    records.add_field(ved, "NAME", Type::kCharacter, 20);
    records.add_field(ved, "FLAG", Type::kLogical, 1);
    records.set(ved, "NPP", Value(17));
    records.set(ved, "SUMMA", Value(1234.56));
    records.set(ved, "DATEBEG", Value(Date::from_ymd(2024, 1, 15)));
    records.set(ved, "NAME", Value("Ivanov"));
    records.set(ved, "FLAG", Value(true));
    const int lst = records.add_area("LST");
    records.add_field(lst, "ALIAS", Type::kCharacter, 8);
    records.set(lst, "ALIAS", Value("list"));
    memvars.set("CPATHDAT", Value("C:\\DATA\\"));
    memvars.set("CSETYEAR", Value("2024"));
    memvars.set("NLIMIT", Value(5));
    records.use_memvars(&memvars);
    env.records = &records;
    env.memvars = &memvars;
    env.today = [] { return Date::from_ymd(2025, 3, 1); };
  }
  MemoryRecords records;
  MemvarTable memvars;
  Env env;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto e = Expression::compile(text, world.records);
  if (!e.ok()) return 0;
  for (int i = 0; i < 2; ++i) {  // twice: the second run reuses the nodes' buffers
    auto v = e->evaluate(world.env);
    if (!v.ok()) continue;
    // What the compiler promised about the result must hold: an index built
    // with a wrong key length would be corrupt.
    if (e->type() != Type::kNil && v->type() != e->type()) __builtin_trap();
    if (v->is_string() && e->width() >= 0 && v->str().size() != static_cast<std::size_t>(e->width()))
      __builtin_trap();
  }
  return 0;
}
