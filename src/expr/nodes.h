// Node kinds of the compiled tree. Internal to the expression compiler.
#pragma once

#include <vector>

#include "expr/functions.h"
#include "expr/node.h"

namespace lorgis::expr::detail {

class ConstNode final : public Node {
 public:
  ConstNode(int col, Value v);
  const Value& eval(EvalCtx&) const override { return value_; }
  const Value* constant() const override { return &value_; }
  void add_text_steps(std::vector<TextStep>& steps) const override;

 private:
  Value value_;
};

class FieldNode final : public Node {
 public:
  FieldNode(int col, const FieldBinding& b);
  const Value& eval(EvalCtx& ctx) const override;
  void add_text_steps(std::vector<TextStep>& steps) const override;
  const FieldBinding* bound_field() const override { return &binding_; }

 private:
  FieldBinding binding_;
};

class MemvarNode final : public Node {
 public:
  MemvarNode(int col, const MemvarBinding& b, std::string name);
  const Value& eval(EvalCtx& ctx) const override;

 private:
  MemvarBinding binding_;
  std::string name_;
};

enum class UnaryOp { kNegate, kPlus, kNot };

class UnaryNode final : public Node {
 public:
  UnaryNode(int col, UnaryOp op, NodePtr a);
  const Value& eval(EvalCtx& ctx) const override;

 private:
  UnaryOp op_;
  NodePtr a_;
};

enum class BinaryOp {
  kAdd, kSub, kMul, kDiv, kMod, kPow,
  kEqual, kExactEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual, kContains,
};

const char* op_symbol(BinaryOp op);

class BinaryNode final : public Node {
 public:
  BinaryNode(int col, BinaryOp op, NodePtr a, NodePtr b);
  const Value& eval(EvalCtx& ctx) const override;
  bool append_to(EvalCtx& ctx, std::string& out) const override;
  void add_text_steps(std::vector<TextStep>& steps) const override;
  // The result type for known operand types: kNil when it cannot be told,
  // nullopt when the operand types are wrong for the operator.
  static std::optional<Type> result_type(BinaryOp op, Type a, Type b);

 private:
  const Value& arithmetic(EvalCtx& ctx, const Value& a, const Value& b) const;
  const Value& comparison(EvalCtx& ctx, const Value& a, const Value& b) const;
  const Value& type_error(EvalCtx& ctx, const Value& a, const Value& b) const;
  BinaryOp op_;
  NodePtr a_, b_;
  // Text + text as both operands are known to be: the operands append to
  // one buffer.
  bool joins_text_ = false;
};

// .AND. / .OR., evaluating the right side only when it decides.
class LogicNode final : public Node {
 public:
  LogicNode(int col, bool is_and, NodePtr a, NodePtr b);
  const Value& eval(EvalCtx& ctx) const override;

 private:
  bool is_and_;
  NodePtr a_, b_;
};

// IF()/IIF(): evaluates the condition and one branch only.
class IifNode final : public Node {
 public:
  IifNode(int col, NodePtr c, NodePtr a, NodePtr b);
  const Value& eval(EvalCtx& ctx) const override;

 private:
  NodePtr c_, a_, b_;
};

class CallNode final : public Node {
 public:
  CallNode(int col, const FunctionDef& def, std::vector<NodePtr> args);
  const Value& eval(EvalCtx& ctx) const override;
  bool append_to(EvalCtx& ctx, std::string& out) const override;
  bool volatile_value() const override { return def_.is_volatile; }
  void add_text_steps(std::vector<TextStep>& steps) const override;

 private:
  // Evaluates the arguments into vals and checks their types.
  bool eval_args(EvalCtx& ctx, const Value** vals) const;
  const FunctionDef& def_;
  std::vector<NodePtr> args_;
  // Bit i set: argument i is of a type the function takes whatever its
  // value (known when compiled), so its type is not checked again.
  unsigned typed_args_ = 0;
  const Value* constants_[kMaxArgs] = {};  // constant arguments, taken as they are
};

}  // namespace lorgis::expr::detail
