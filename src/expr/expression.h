// xBase expressions compiled once and evaluated many times: index keys,
// filters and the folder expressions of the data dictionary.
//
//   auto key = Expression::compile("STR(NPP,4)+DTOS(DATEBEG)", resolver);
//   if (!key) return key.take_error();      // syntax, unknown name, type
//   key->width();                           // 12: the index key length
//   Result<Value> v = key->evaluate(env);   // on the current record
//
// The language: numbers, texts in '...', "..." or [...], logicals .T. .F.
// .Y. .N.; unary - + ; ** ^ ; * / % ; + - ; the comparisons = == != <> # < <=
// > >= $ ; .NOT. ! ; .AND. ; .OR. ; parentheses; calls of the functions of
// the function table; IF()/IIF() evaluating one branch; field names,
// ALIAS->FIELD, FIELD->NAME and M->NAME. An unqualified name is a field of
// the current work area if there is one, otherwise a memory variable.
// Nothing else runs: no macros, no code blocks, no assignment.
//
// A compiled expression keeps the buffers of its last evaluation, so that a
// key evaluated over many records allocates nothing; one expression is
// therefore evaluated by one thread at a time (compile one per thread).
// Texts longer than 65535 bytes and nesting deeper than the compiler allows
// are errors, never unbounded memory or stack.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "expr/binding.h"
#include "platform/result.h"
#include "xbase/value.h"

namespace lorgis::expr {

namespace detail {
class Node;
class TextProgram;
}

class Expression {
 public:
  // Compiles text, binding its names through resolver. Errors name the
  // expression and the 1-based column: kSyntax (also a wrong number of
  // arguments and a nesting too deep), kNotFound (unknown function, field,
  // alias or variable), kType (operand types known to be wrong).
  static Result<Expression> compile(std::string_view text, const Resolver& resolver);

  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;
  ~Expression();

  // Evaluates on the current record and variables of env. A type error that
  // only the values show, or a failed field read, is returned as an Error.
  Result<xbase::Value> evaluate(const Env& env) const;
  // The same without copying the result: a pointer to the value, valid until
  // the next evaluation of this expression, or null with *error filled.
  const xbase::Value* evaluate_ref(const Env& env, Error* error) const;

  // Result type known at compile time; kNil when only evaluation can tell
  // (a variable, IIF() with branches of different types).
  xbase::Type type() const;
  // Width of a text result (or of a number) when known at compile time, -1
  // otherwise; for an index key this is the key length.
  int width() const;
  int decimals() const;
  // Whether the whole expression is a constant.
  bool is_constant() const;
  // Whether it calls a function whose value differs between calls (DATE()):
  // then it is not a function of the fields it reads alone.
  bool is_volatile() const { return volatile_; }
  const std::string& text() const { return text_; }

 private:
  Expression(std::string text, std::unique_ptr<detail::Node> root);
  std::string text_;
  std::unique_ptr<detail::Node> root_;
  // A key built by concatenation runs as a flat list of steps into text_out_.
  std::unique_ptr<detail::TextProgram> program_;
  mutable xbase::Value text_out_;
  bool volatile_ = false;
};

}  // namespace lorgis::expr
