// A table of memory variables by name: the settings that folder expressions
// and filters name (CPATHDAT, CSETYEAR, ...). It resolves names at compile
// time and serves the values at evaluation time, so an expression sees a
// variable's current value, not the one it had when it was compiled.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "expr/binding.h"

namespace lorgis::expr {

class MemvarTable : public MemvarSource {
 public:
  // Creates or replaces a variable. Names are case-insensitive.
  void set(std::string_view name, xbase::Value value);
  // Null when there is no such variable.
  const xbase::Value* find(std::string_view name) const;
  // The binding a Resolver hands out for the name.
  std::optional<MemvarBinding> bind(std::string_view name) const;

  const xbase::Value* value(int index) const override;

 private:
  std::map<std::string, int, std::less<>> index_;  // upper-cased name -> slot
  std::deque<xbase::Value> values_;                // slots never move
};

}  // namespace lorgis::expr
