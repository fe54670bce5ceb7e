// The table of functions an expression may call. Internal to the compiler.
//
// Each entry names the function, its arity and the types each argument
// takes; the compiler checks arity and known types once, and the call node
// checks the types of the values before calling the implementation, so an
// implementation may take its arguments' types for granted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "expr/node.h"

namespace lorgis::expr::detail {

inline constexpr int kMaxArgs = 5;

struct Call {
  EvalCtx& ctx;
  int column;
  const Value* const* args;
  int argc;

  const Value& arg(int i) const { return *args[i]; }
  bool has(int i) const { return i < argc; }
  // Records an error of this call; returns false for the implementation to return.
  bool fail(ErrorKind kind, int gen_code, std::string_view what) {
    ctx.fail(column, kind, gen_code, what);
    return false;
  }
};

// Computes the call's value into out; false after c.fail().
using FunctionImpl = bool (*)(Call& c, Value& out);
// Appends the call's text to out (functions of text whose result a key
// concatenates); false after c.fail().
using FunctionAppend = bool (*)(Call& c, std::string& out);
// Sets the static type, width and decimals of a call from its arguments
// (which may be constants); the default is the entry's result type.
using FunctionInfer = void (*)(const Node* const* args, int argc, Node& self);

struct FunctionDef {
  std::string_view name;
  int min_args;
  int max_args;
  unsigned arg_types[kMaxArgs];  // allowed types of each argument
  Type result;                   // kNil when the arguments decide
  FunctionImpl impl;
  FunctionInfer infer = nullptr;
  bool is_volatile = false;      // a different value each call (DATE())
  FunctionAppend append = nullptr;  // the text straight into a buffer (optional)
};

// Length and decimals of STR() and STRZERO() from their second and third
// arguments (null when not given): a length of 0 or less is none, the
// decimals count only with a length. False when the length is longer than
// a text may be.
bool str_layout(const Value* len_arg, const Value* dec_arg, std::optional<int>& len, std::optional<int>& dec);
// Appends STR() of n in that layout.
void append_str_text(const xbase::Number& n, std::optional<int> len, std::optional<int> dec, std::string& out);

// The entry of an upper-cased name, or null.
const FunctionDef* find_function(std::string_view upper_name);

}  // namespace lorgis::expr::detail
