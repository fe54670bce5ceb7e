// A record of a statement table, a second work area and the settings, shared
// by the expression tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "expr/expression.h"
#include "expr/memory_records.h"
#include "expr/memvars.h"
#include "xbase/dates.h"

namespace lorgis::expr::testing {

using xbase::Type;
using xbase::Value;

// A value as a short text the tables below compare with: C:'text', N:12.5,
// D:20240115, L:.T., U:NIL.
inline std::string render(const Value& v) {
  switch (v.type()) {
    case Type::kCharacter: return "C:'" + v.str() + "'";
    case Type::kNumeric: {
      char buf[64];
      // Ten significant digits with trailing zeros dropped, so 1234.50 becomes N:1234.5 and 17
      // becomes N:17.
      std::snprintf(buf, sizeof buf, "N:%.10g", v.num());
      return buf;
    }
    case Type::kDate: return "D:" + xbase::dtos(v.date());
    case Type::kLogical: return v.logical() ? "L:.T." : "L:.F.";
    default: return "U:NIL";
  }
}

// SetUp() fills one record in each of two areas and points env_ at them; compile() needs only
// records_, while evaluation reads through env_. A test may therefore change a field or swap
// env_.records after compiling and evaluate the same expression again.
class ExprFixture : public ::testing::Test {
 public:
  void SetUp() override {
    ved_ = records_.add_area("VED");
    records_.add_field(ved_, "NPP", Type::kNumeric, 4);
    records_.add_field(ved_, "DATEBEG", Type::kDate, 8);
    records_.add_field(ved_, "NAME", Type::kCharacter, 20);
    records_.add_field(ved_, "SUMMA", Type::kNumeric, 12, 2);
    records_.add_field(ved_, "FLAG", Type::kLogical, 1);
    records_.set(ved_, "NPP", Value(17));
    records_.set(ved_, "DATEBEG", Value(xbase::Date::from_ymd(2024, 1, 15)));
    records_.set(ved_, "NAME", Value("Ivanov"));
    records_.set(ved_, "SUMMA", Value(1234.5));
    records_.set(ved_, "FLAG", Value(true));

    lst_ = records_.add_area("LST");
    // NPP is in both areas on purpose: plain NPP gives 17 from VED, LST->NPP gives 5 from here.
    records_.add_field(lst_, "NPP", Type::kNumeric, 3);
    records_.add_field(lst_, "ALIAS", Type::kCharacter, 8);
    records_.set(lst_, "NPP", Value(5));
    records_.set(lst_, "ALIAS", Value("list"));

    memvars_.set("CPATHDAT", Value("C:\\DATA\\"));
    memvars_.set("CSETYEAR", Value("2024"));
    memvars_.set("nLimit", Value(5));
    // compile() is given records_ and not env_, so variable names have to be reachable through
    // records_ as well as through env_.memvars below.
    records_.use_memvars(&memvars_);

    env_.records = &records_;
    env_.memvars = &memvars_;
    // A fixed day keeps results that depend on today the same whenever the tests run.
    env_.today = [] { return xbase::Date::from_ymd(2025, 3, 1); };
  }

  Result<Expression> compile(std::string_view text) { return Expression::compile(text, records_); }

  // Compiles and evaluates; the rendered value or "ERROR: <message>".
  std::string run(std::string_view text) {
    auto e = compile(text);
    // Compile and evaluation errors get the same prefix, so an expected text does not tell which
    // of the two stages failed.
    if (!e.ok()) return "ERROR: " + e.error().message;
    auto v = e->evaluate(env_);
    if (!v.ok()) return "ERROR: " + v.error().message;
    return render(*v);
  }

  MemoryRecords records_;
  MemvarTable memvars_;
  Env env_;
  int ved_ = 0;
  int lst_ = 0;
};

}  // namespace lorgis::expr::testing
