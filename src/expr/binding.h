// What an expression's names are bound to when it is compiled, and where the
// values come from when it is evaluated.
//
// A compiled expression never looks a name up while it runs: every field is
// bound once to a work area and a field position, every memory variable to an
// index into the variable table. Evaluation then asks a RecordSource for the
// field of the current record and a MemvarSource for the variable.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/result.h"
#include "xbase/value.h"

namespace lorgis::expr {

// A field of a work area as the resolver numbers them. The declared type and
// size fix the result type and width of the expression (an index needs the
// key length before any record is read) and the width STR() takes without a
// length argument.
struct FieldBinding {
  int area = 0;   // work area, numbered by the resolver
  int index = 0;  // field position in the record
  xbase::Type type = xbase::Type::kNil;
  int width = 0;
  int decimals = 0;
};

// A memory variable. The type is that of the value at compile time, or kNil
// when the resolver cannot promise it; evaluation checks the value it finds.
struct MemvarBinding {
  int index = 0;
  xbase::Type type = xbase::Type::kNil;
  int width = -1;  // text length when known, -1 otherwise
};

// Compile-time name lookup. Names arrive upper-cased; the alias is empty for
// an unqualified name, which means the current work area.
class Resolver {
 public:
  virtual ~Resolver() = default;
  virtual std::optional<FieldBinding> field(std::string_view alias, std::string_view name) const = 0;
  virtual std::optional<MemvarBinding> memvar(std::string_view name) const = 0;
  // Whether an alias names an open work area; only used to tell an unknown
  // alias from an unknown field in error messages.
  virtual bool has_alias(std::string_view alias) const {
    (void)alias;
    return true;
  }
};

// Evaluation-time field access: the current record of a work area.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Fills out with the field's value: text exactly as stored (the field's
  // full width), numbers carrying the field's width and decimals.
  virtual Status read(const FieldBinding& field, xbase::Value& out) const = 0;
};

// Evaluation-time memory variables by the index the resolver handed out.
class MemvarSource {
 public:
  virtual ~MemvarSource() = default;
  // Null when the index names no variable any more.
  virtual const xbase::Value* value(int index) const = 0;
};

// Everything an evaluation reads besides the expression itself.
struct Env {
  const RecordSource* records = nullptr;
  const MemvarSource* memvars = nullptr;
  // Today's date for DATE(); the system's local date when empty. Tests and
  // unattended runs inject a fixed clock here.
  std::function<xbase::Date()> today;
};

}  // namespace lorgis::expr
