// Work areas held in memory: a Resolver and RecordSource over records that a
// caller fills by hand. Used where no table file is involved (tests, the
// fuzz target, benchmarks, a record being edited before it is written).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "expr/binding.h"
#include "expr/memvars.h"

namespace lorgis::expr {

class MemoryRecords : public Resolver, public RecordSource {
 public:
  // Adds a work area and returns its number; the first one is current.
  int add_area(std::string_view alias);
  void select(int area) { current_ = area; }
  // Declares a field of an area, empty until set.
  void add_field(int area, std::string_view name, xbase::Type type, int width, int decimals = 0);
  // Stores a field value as a record holds it: texts padded or cut to the
  // field width, numbers carrying the field's width and decimals. False
  // when there is no such field or the type differs.
  bool set(int area, std::string_view name, xbase::Value value);
  // Memory variables the resolver binds after the fields (may be null).
  void use_memvars(const MemvarTable* memvars) { memvars_ = memvars; }

  std::optional<FieldBinding> field(std::string_view alias, std::string_view name) const override;
  std::optional<MemvarBinding> memvar(std::string_view name) const override;
  bool has_alias(std::string_view alias) const override;
  Status read(const FieldBinding& field, xbase::Value& out) const override;

 private:
  struct Field {
    std::string name;
    FieldBinding binding;
    xbase::Value value;
  };
  struct Area {
    std::string alias;
    std::vector<Field> fields;
  };
  int find_area(std::string_view alias) const;
  const Field* find_field(int area, std::string_view name) const;

  std::vector<Area> areas_;
  int current_ = 0;
  const MemvarTable* memvars_ = nullptr;
};

}  // namespace lorgis::expr
