// The compiled form of an expression: a tree of nodes whose names are already
// bound. Internal to the expression compiler.
//
// Every node keeps its last result in a member, so evaluating a key over
// many records reuses the same text buffers instead of allocating, and a
// constant returns a reference to its value without copying it. The price is
// that one compiled expression is evaluated by one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expr/binding.h"
#include "platform/result.h"
#include "xbase/value.h"

namespace lorgis::expr::detail {

using xbase::Type;
using xbase::Value;

// Longest text any operation may produce; beyond it the evaluation fails
// instead of eating memory (the classic runtime's own limit was 64 KB).
inline constexpr std::size_t kMaxText = 65535;
// Deepest nesting of the tree; deeper expressions do not compile.
inline constexpr int kMaxDepth = 256;

// The runtime's generic error numbers the expression errors carry.
inline constexpr int kGenArgument = 1;
inline constexpr int kGenStringOverflow = 3;
inline constexpr int kGenSyntax = 7;
inline constexpr int kGenComplexity = 8;
inline constexpr int kGenNoFunction = 12;
inline constexpr int kGenNoVariable = 14;
inline constexpr int kGenNoAlias = 15;

// An error of expression `text` at 1-based `column`.
Error expression_error(ErrorKind kind, int gen_code, std::string_view what, std::string_view text,
                       int column, std::string_view operation);

struct EvalCtx {
  EvalCtx(const Env& e, std::string_view t) : env(e), text(t) {}
  const Env& env;
  std::string_view text;
  std::optional<Error> error;

  bool failed() const { return error.has_value(); }
  // Records the first failure; returns a nil value for the caller to pass up.
  const Value& fail(int column, ErrorKind kind, int gen_code, std::string_view what);
  const Value& fail_with(int column, Error e);
};

// Bit masks of types for argument checks.
constexpr unsigned type_bit(Type t) { return 1u << static_cast<unsigned>(t); }
inline constexpr unsigned kC = type_bit(Type::kCharacter);
inline constexpr unsigned kN = type_bit(Type::kNumeric);
inline constexpr unsigned kD = type_bit(Type::kDate);
inline constexpr unsigned kL = type_bit(Type::kLogical);
inline constexpr unsigned kAny = 0xFFu;

// Name of a type for messages.
const char* type_name(Type t);

struct TextStep;  // text_program.h

class Node {
 public:
  explicit Node(int col) : column(col) {}
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Evaluates the node. On failure records the error in ctx and returns a
  // nil value; callers check ctx.failed() before using the result.
  virtual const Value& eval(EvalCtx& ctx) const = 0;
  // Appends the text the node evaluates to (its static type is text) to
  // out: a concatenation hands one buffer down its operands instead of
  // copying each result into the next. False after a failure (in ctx).
  virtual bool append_to(EvalCtx& ctx, std::string& out) const;
  // The value of a node that is a constant, else null.
  virtual const Value* constant() const { return nullptr; }
  // Whether evaluating the node can give different results for the same
  // record and variables (DATE()); such nodes are never folded.
  virtual bool volatile_value() const { return false; }
  // Adds the steps that append this node's text to a flat program
  // (text_program.h); by default one step that calls append_to.
  virtual void add_text_steps(std::vector<TextStep>& steps) const;
  // The binding of a node that reads a field, else null.
  virtual const FieldBinding* bound_field() const { return nullptr; }

  // Static facts: the type (kNil when only evaluation can tell), the width
  // of a text or number and the decimals of a number (-1 when unknown).
  Type type = Type::kNil;
  int width = -1;
  int decimals = -1;
  // Whether every value has the static type (a variable may change its
  // type between evaluations; a field or a constant may not).
  bool sure_type = false;
  int column;     // 1-based position in the expression text
  int depth = 1;  // height of the subtree

 protected:
  mutable Value out_;
};

using NodePtr = std::unique_ptr<Node>;

// Helpers that store a result in a node's slot, reusing a text's buffer.
inline std::string& text_slot(Value& v) {
  if (!v.is_string()) v = Value(std::string());
  return v.str();
}
inline void set_text(Value& v, std::string_view s) { text_slot(v).assign(s.data(), s.size()); }
inline void set_number(Value& v, double d, int width = -1, int decimals = -1) {
  v = Value::number(d, width, decimals);
}

// A double argument as a count or position: NaN is 0 and huge values are
// clamped, so no conversion is undefined.
long long to_count(double d);

}  // namespace lorgis::expr::detail
