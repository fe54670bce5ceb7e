// Compiling an expression and evaluating it, with its type, width and
// decimals.
#include "expr/expression.h"

#include "expr/node.h"
#include "expr/parser.h"
#include "expr/text_program.h"

namespace lorgis::expr {

// Turns expression text into a node tree and computes values from it. The constructor also derives
// a TextProgram from *root_, which relies on root_ being declared before program_. evaluate_ref()
// runs that program when there is one; without one, or when the run ends neither done nor failed,
// it walks the tree. evaluate() wraps it and copies the value.
Expression::Expression(std::string text, std::unique_ptr<detail::Node> root)
    : text_(std::move(text)), root_(std::move(root)), program_(detail::TextProgram::of(*root_)) {}
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::~Expression() = default;

Result<Expression> Expression::compile(std::string_view text, const Resolver& resolver) {
  bool calls_volatile = false;
  auto root = detail::parse(text, resolver, &calls_volatile);
  if (!root.ok()) return root.take_error();
  Expression e(std::string(text), std::move(*root));
  e.volatile_ = calls_volatile;
  return e;
}

const xbase::Value* Expression::evaluate_ref(const Env& env, Error* error) const {
  detail::EvalCtx ctx(env, text_);
  if (program_) {
    using Outcome = detail::TextProgram::Outcome;
    const Outcome o = program_->run(ctx, detail::text_slot(text_out_));
    if (o == Outcome::kDone) return &text_out_;
    if (o == Outcome::kFailed) {
      if (error != nullptr) *error = std::move(*ctx.error);
      return nullptr;
    }
  }
  const xbase::Value& v = root_->eval(ctx);
  // eval() hands back a reference even after a failure, so v means nothing until the context has
  // been checked.
  if (ctx.failed()) {
    if (error != nullptr) *error = std::move(*ctx.error);
    return nullptr;
  }
  return &v;
}

Result<xbase::Value> Expression::evaluate(const Env& env) const {
  Error e;
  const xbase::Value* v = evaluate_ref(env, &e);
  // A null pointer is the sign of failure, and e is filled in just that case.
  if (v == nullptr) return e;
  return *v;
}

xbase::Type Expression::type() const { return root_->type; }
int Expression::width() const { return root_->width; }
int Expression::decimals() const { return root_->decimals; }
bool Expression::is_constant() const { return root_->constant() != nullptr; }

}  // namespace lorgis::expr
