// Evaluation of each node kind: operators, calls, fields, variables, IIF.
#include "expr/nodes.h"

#include <cmath>
#include <limits>

#include "xbase/dates.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::expr::detail {

namespace {

// Evaluates the nodes of a compiled expression. Constructors derive type, width, decimals and
// depth from children that are already built, so a tree grows from its leaves up. At run time
// eval() takes the operands' results by reference and mostly stores its own in out_, where it
// lasts until that node is evaluated again. The first failure is kept in the EvalCtx and passed
// up, so a parent tests ctx.failed() before it uses an operand. Joining texts has a second path,
// append_to(), which hands one buffer down the operands.
const Value kNilValue;

std::string type_pair(const Value& a, const Value& b) {
  std::string s = type_name(a.type());
  s += " and ";
  s += type_name(b.type());
  return s;
}

int max_depth(const NodePtr& a, const NodePtr& b) {
  // A missing child counts as 0 and a leaf has depth 1, so an operator over two leaves has depth
  // 2.
  return 1 + std::max(a ? a->depth : 0, b ? b->depth : 0);
}

// Days added to a date: truncated toward zero and kept far inside the range
// where the date arithmetic cannot overflow.
std::int64_t day_count(double n) {
  // NaN has to be caught first: it passes both limit tests below, and converting it to an integer
  // is undefined.
  if (std::isnan(n)) return 0;
  constexpr double kLimit = 1e8;
  if (n > kLimit) return static_cast<std::int64_t>(kLimit);
  if (n < -kLimit) return static_cast<std::int64_t>(-kLimit);
  return static_cast<std::int64_t>(n);
}

// Decimals of a sum: the larger of the two, unknown when either is unknown
// (a quotient), so STR() does not cut the fraction of 2.5 + 1.
int max_decimals(const Value& a, const Value& b) {
  const int da = a.number().decimals;
  const int db = b.number().decimals;
  // Decimals of 2 and 1 give 2; decimals of 2 and -1 give -1, since a known count would promise
  // digits the other side cannot vouch for.
  return da < 0 || db < 0 ? -1 : std::max(da, db);
}

}  // namespace

// Builds messages of the form "String overflow at column 5 of expression 'A + B'". The expression
// text is copied into the message, so the error may outlive the text it was made from.
Error expression_error(ErrorKind kind, int gen_code, std::string_view what, std::string_view text,
                       int column, std::string_view operation) {
  std::string msg(what);
  msg += " at column ";
  msg += std::to_string(column);
  msg += " of expression '";
  msg.append(text.data(), text.size());
  msg += "'";
  Error e = make_error(kind, std::move(msg), {}, std::string(operation));
  e.gen_code = gen_code;
  return e;
}

const Value& EvalCtx::fail(int column, ErrorKind kind, int gen_code, std::string_view what) {
  // Later failures are dropped, so the error nearest the cause survives while callers further up
  // report their own.
  if (!error) error = expression_error(kind, gen_code, what, text, column, "evaluate");
  return kNilValue;
}

const Value& EvalCtx::fail_with(int column, Error e) {
  if (!error) {
    // The message is rebuilt to add the column and the expression text. That makes a new Error, so
    // the file, system error, sub-code and retry flag must be carried over by hand or they would
    // be lost.
    Error full = expression_error(e.kind, e.gen_code, e.message, text, column, "evaluate");
    full.file = std::move(e.file);
    full.os_error = e.os_error;
    full.sub_code = e.sub_code;
    full.can_retry = e.can_retry;
    error = std::move(full);
  }
  return kNilValue;
}

const char* type_name(Type t) {
  switch (t) {
    case Type::kCharacter: return "text";
    case Type::kNumeric: return "number";
    case Type::kDate: return "date";
    case Type::kLogical: return "logical";
    case Type::kArray: return "array";
    case Type::kNil: break;
  }
  return "NIL";
}

long long to_count(double d) {
  if (std::isnan(d)) return 0;
  // 1e15 is exact as a double and far below the long long maximum of about 9.2e18, which leaves
  // callers room to add to a count without overflow.
  constexpr double kLimit = 1e15;
  if (d > kLimit) return static_cast<long long>(kLimit);
  if (d < -kLimit) return static_cast<long long>(-kLimit);
  return static_cast<long long>(d);
}

// The general way to append: evaluate into the node's own slot, then copy. It serves nodes that
// have no direct way to write into the caller's buffer.
bool Node::append_to(EvalCtx& ctx, std::string& out) const {
  const Value& v = eval(ctx);
  if (ctx.failed()) return false;
  if (!v.is_string()) {
    ctx.fail(column, ErrorKind::kType, kGenArgument, std::string("Argument error: + of a ") + type_name(v.type()));
    return false;
  }
  // out already holds the text of earlier operands, so the limit applies to the whole
  // concatenation: 65000 bytes gathered plus 600 more fails, although each part is short. The test
  // comes before the append, so out does not grow past the limit here.
  if (out.size() + v.str().size() > kMaxText) {
    ctx.fail(column, ErrorKind::kArgument, kGenStringOverflow, "String overflow");
    return false;
  }
  out += v.str();
  return true;
}

// ---------------------------------------------------------------- leaves

ConstNode::ConstNode(int col, Value v) : Node(col), value_(std::move(v)) {
  // The facts are read from value_, not from v, which has been moved from by now. The other
  // constructors use their members for the same reason.
  type = value_.type();
  sure_type = true;
  if (value_.is_string()) {
    width = static_cast<int>(value_.str().size());
  } else if (value_.is_number()) {
    width = value_.number().width;
    decimals = value_.number().decimals;
  } else if (value_.is_date()) {
    width = 8;
  } else if (value_.is_logical()) {
    width = 1;
  }
}

FieldNode::FieldNode(int col, const FieldBinding& b) : Node(col), binding_(b) {
  type = b.type;
  // A binding without a type leaves the check to evaluation.
  sure_type = type != Type::kNil;
  width = b.width;
  decimals = b.type == Type::kNumeric ? b.decimals : -1;
}

const Value& FieldNode::eval(EvalCtx& ctx) const {
  if (ctx.env.records == nullptr)
    return ctx.fail(column, ErrorKind::kNotFound, kGenNoAlias, "No record to read a field from");
  // Reading into out_ on every call lets a text field reuse the buffer of the previous record. The
  // returned reference therefore shows the new record after the next read.
  Status st = ctx.env.records->read(binding_, out_);
  if (!st.ok()) return ctx.fail_with(column, st.take_error());
  return out_;
}

MemvarNode::MemvarNode(int col, const MemvarBinding& b, std::string name)
    : Node(col), binding_(b), name_(std::move(name)) {
  // sure_type stays false, because the variable may be set to another type after compiling.
  // Parents then check the type at each evaluation.
  type = b.type;
  width = b.width;
}

const Value& MemvarNode::eval(EvalCtx& ctx) const {
  // Looked up by slot at every evaluation, so a changed variable is seen without recompiling. The
  // result refers to the table's own value and is not copied into out_.
  const Value* v = ctx.env.memvars ? ctx.env.memvars->value(binding_.index) : nullptr;
  if (v == nullptr)
    return ctx.fail(column, ErrorKind::kNotFound, kGenNoVariable, "Variable does not exist: " + name_);
  return *v;
}

// ---------------------------------------------------------------- unary

UnaryNode::UnaryNode(int col, UnaryOp op, NodePtr a) : Node(col), op_(op), a_(std::move(a)) {
  depth = a_->depth + 1;
  if (op_ == UnaryOp::kNot) {
    type = Type::kLogical;
    width = 1;
  } else {
    type = Type::kNumeric;
    // A negated number is a new one: it keeps its decimals but not its
    // width (STR(-VAL("10")) is ten wide, as any computed number).
    width = op_ == UnaryOp::kPlus ? a_->width : -1;
    decimals = a_->decimals;
  }
}

const Value& UnaryNode::eval(EvalCtx& ctx) const {
  const Value& a = a_->eval(ctx);
  if (ctx.failed()) return a;
  if (op_ == UnaryOp::kNot) {
    if (!a.is_logical())
      return ctx.fail(column, ErrorKind::kType, kGenArgument,
                      std::string("Argument error: .NOT. of a ") + type_name(a.type()));
    out_ = Value(!a.logical());
    return out_;
  }
  if (!a.is_number())
    return ctx.fail(column, ErrorKind::kType, kGenArgument,
                    std::string("Argument error: sign of a ") + type_name(a.type()));
  // A plus sign changes nothing, so the operand's own value is handed on with its width and
  // decimals.
  if (op_ == UnaryOp::kPlus) return a;
  // Copying the whole number keeps its decimals: the negative of 2.50 still has two.
  xbase::Number n = a.number();
  n.value = -n.value;
  n.width = -1;
  out_ = Value(n);
  return out_;
}

// ---------------------------------------------------------------- binary

const char* op_symbol(BinaryOp op) {
  switch (op) {
    case BinaryOp::kAdd: return "+";
    case BinaryOp::kSub: return "-";
    case BinaryOp::kMul: return "*";
    case BinaryOp::kDiv: return "/";
    case BinaryOp::kMod: return "%";
    case BinaryOp::kPow: return "**";
    case BinaryOp::kEqual: return "=";
    case BinaryOp::kExactEqual: return "==";
    case BinaryOp::kNotEqual: return "!=";
    case BinaryOp::kLess: return "<";
    case BinaryOp::kLessEqual: return "<=";
    case BinaryOp::kGreater: return ">";
    case BinaryOp::kGreaterEqual: return ">=";
    case BinaryOp::kContains: return "$";
  }
  return "?";
}

// Tells apart two kinds of doubt: nullopt means the operand types can never work together, while
// kNil means that only evaluation can tell. For example, text plus logical gives nullopt, and text
// plus an unknown type gives kNil.
std::optional<Type> BinaryNode::result_type(BinaryOp op, Type a, Type b) {
  const bool unknown = a == Type::kNil || b == Type::kNil;
  switch (op) {
    case BinaryOp::kAdd:
      if (unknown) return Type::kNil;
      if (a == Type::kNumeric && b == Type::kNumeric) return Type::kNumeric;
      if (a == Type::kCharacter && b == Type::kCharacter) return Type::kCharacter;
      if ((a == Type::kDate && b == Type::kNumeric) || (a == Type::kNumeric && b == Type::kDate))
        return Type::kDate;
      return std::nullopt;
    case BinaryOp::kSub:
      if (unknown) return Type::kNil;
      if (a == Type::kNumeric && b == Type::kNumeric) return Type::kNumeric;
      if (a == Type::kCharacter && b == Type::kCharacter) return Type::kCharacter;
      // Only this order is accepted: a number minus a date has no meaning, unlike a sum, where the
      // date may stand on either side.
      if (a == Type::kDate && b == Type::kNumeric) return Type::kDate;
      if (a == Type::kDate && b == Type::kDate) return Type::kNumeric;
      return std::nullopt;
    case BinaryOp::kMul:
    case BinaryOp::kDiv:
    case BinaryOp::kMod:
    case BinaryOp::kPow:
      // One known operand of the wrong type is enough to reject the pair. An unknown one passes,
      // because the result can only be a number and arithmetic() checks the actual types.
      if ((a != Type::kNil && a != Type::kNumeric) || (b != Type::kNil && b != Type::kNumeric))
        return std::nullopt;
      return Type::kNumeric;
    case BinaryOp::kContains:
      if ((a != Type::kNil && a != Type::kCharacter) || (b != Type::kNil && b != Type::kCharacter))
        return std::nullopt;
      return Type::kLogical;
    default:
      // The comparisons end here. Their result is logical whatever the operands are, so an unknown
      // operand does not make the result unknown.
      if (unknown) return Type::kLogical;
      if (a != b || a == Type::kArray) return std::nullopt;
      return Type::kLogical;
  }
}

BinaryNode::BinaryNode(int col, BinaryOp op, NodePtr a, NodePtr b)
    : Node(col), op_(op), a_(std::move(a)), b_(std::move(b)) {
  depth = max_depth(a_, b_);
  // Both sides must be certain to be text, because the append path never considers adding numbers
  // or dates. A variable as operand sends the node through arithmetic(), which goes by the actual
  // types.
  joins_text_ = op_ == BinaryOp::kAdd && a_->type == Type::kCharacter && b_->type == Type::kCharacter &&
                a_->sure_type && b_->sure_type;
  // Passing the certainty up lets chains join: in A + B + C the inner sum is sure to be text, so
  // the outer one qualifies too and all three fill one buffer.
  sure_type = joins_text_;
  // A pair that cannot work becomes kNil here, and evaluating it reports the type error.
  type = result_type(op_, a_->type, b_->type).value_or(Type::kNil);
  if (type == Type::kLogical) {
    width = 1;
  } else if (type == Type::kCharacter && a_->width >= 0 && b_->width >= 0) {
    width = a_->width + b_->width;  // both + and - keep every character
  } else if (type == Type::kDate) {
    width = 8;
  } else if (type == Type::kNumeric) {
    // Decimals as evaluation gives them, so STR() without a length knows its width.
    const int da = a_->decimals;
    const int db = b_->decimals;
    const bool known = da >= 0 && db >= 0;
    switch (op_) {
      case BinaryOp::kAdd:
      case BinaryOp::kMod: decimals = known ? std::max(da, db) : -1; break;
      // A date minus a date is a whole number of days, hence 0 decimals although dates themselves
      // have none known.
      case BinaryOp::kSub: decimals = a_->type == Type::kDate ? 0 : (known ? std::max(da, db) : -1); break;
      // Decimals add up in a product: 1.5 * 2.25 is 3.375, with 1 + 2 = 3.
      case BinaryOp::kMul: decimals = known ? da + db : -1; break;
      // Quotients and powers keep -1, matching the numbers arithmetic() produces for them.
      default: break;
    }
  }
}

const Value& BinaryNode::type_error(EvalCtx& ctx, const Value& a, const Value& b) const {
  return ctx.fail(column, ErrorKind::kType, kGenArgument,
                  std::string("Argument error: ") + op_symbol(op_) + " of " + type_pair(a, b));
}

bool BinaryNode::append_to(EvalCtx& ctx, std::string& out) const {
  if (!joins_text_) return Node::append_to(ctx, out);
  // When the right side fails, out already holds the left side's text. Callers must not use the
  // buffer after a false result.
  if (!a_->append_to(ctx, out) || !b_->append_to(ctx, out)) return false;
  // Measured again because a call may write through its function's own append, and CallNode does
  // not check the length there.
  if (out.size() > kMaxText) {
    ctx.fail(column, ErrorKind::kArgument, kGenStringOverflow, "String overflow");
    return false;
  }
  return true;
}

const Value& BinaryNode::eval(EvalCtx& ctx) const {
  if (joins_text_) {
    // Operands never write this node's slot (only a constant's value is
    // handed out by reference), so they may append to it.
    std::string& s = text_slot(out_);
    // Needed because append_to() adds to what is there; without it the text of the previous record
    // would stay in front.
    s.clear();
    (void)append_to(ctx, s);  // a failure is in ctx
    return out_;
  }
  // The left reference stays usable while the right side is evaluated, since each node writes only
  // its own slot.
  const Value& a = a_->eval(ctx);
  if (ctx.failed()) return a;
  const Value& b = b_->eval(ctx);
  if (ctx.failed()) return b;
  // Relies on the order of BinaryOp: the arithmetic operators must come first and end with kPow. A
  // new operator has to be placed on the right side of that line.
  if (op_ <= BinaryOp::kPow) return arithmetic(ctx, a, b);
  return comparison(ctx, a, b);
}

const Value& BinaryNode::arithmetic(EvalCtx& ctx, const Value& a, const Value& b) const {
  const Type ta = a.type();
  const Type tb = b.type();
  if (ta == Type::kNumeric && tb == Type::kNumeric) {
    const double x = a.num();
    const double y = b.num();
    switch (op_) {
      // Computed numbers carry width -1; only the decimals are derived from the operands.
      case BinaryOp::kAdd: set_number(out_, x + y, -1, max_decimals(a, b)); break;
      case BinaryOp::kSub: set_number(out_, x - y, -1, max_decimals(a, b)); break;
      case BinaryOp::kMul: {
        int d = a.number().decimals < 0 || b.number().decimals < 0
                    ? -1
                    : a.number().decimals + b.number().decimals;
        set_number(out_, x * y, -1, d);
        break;
      }
      // A zero divisor gives 0 and the expression goes on, as the system's
      // run-time error handler has always answered it.
      case BinaryOp::kDiv: set_number(out_, xbase::safe_div(x, y)); break;
      case BinaryOp::kMod: set_number(out_, xbase::remainder_op(x, y), -1, max_decimals(a, b)); break;
      case BinaryOp::kPow: set_number(out_, std::pow(x, y)); break;
      default: return type_error(ctx, a, b);
    }
    return out_;
  }
  if (ta == Type::kCharacter && tb == Type::kCharacter &&
      (op_ == BinaryOp::kAdd || op_ == BinaryOp::kSub)) {
    const std::string_view x = a.str();
    const std::string_view y = b.str();
    if (x.size() + y.size() > kMaxText)
      return ctx.fail(column, ErrorKind::kArgument, kGenStringOverflow, "String overflow");
    // Operands may be this node's own slot only through a constant, never
    // the slot itself, so writing out_ cannot clobber them.
    std::string& s = text_slot(out_);
    if (op_ == BinaryOp::kAdd) {
      s.assign(x.data(), x.size());
      s.append(y.data(), y.size());
    } else {
      // Text minus text: the left side's trailing blanks move to the end.
      const std::string_view head = xbase::rtrim(x);
      s.assign(head.data(), head.size());
      s.append(y.data(), y.size());
      // As many blanks are added as were trimmed, so the length stays the sum of both sides: "AB
      // " - "CD" gives "ABCD  ", six bytes.
      s.append(x.size() - head.size(), ' ');
    }
    return out_;
  }
  if (op_ == BinaryOp::kAdd) {
    if (ta == Type::kDate && tb == Type::kNumeric) {
      out_ = Value(xbase::add_days(a.date(), day_count(b.num())));
      return out_;
    }
    if (ta == Type::kNumeric && tb == Type::kDate) {
      out_ = Value(xbase::add_days(b.date(), day_count(a.num())));
      return out_;
    }
  }
  if (op_ == BinaryOp::kSub) {
    if (ta == Type::kDate && tb == Type::kNumeric) {
      // Negating is free of overflow because day_count() stays within 100 million either way.
      out_ = Value(xbase::add_days(a.date(), -day_count(b.num())));
      return out_;
    }
    if (ta == Type::kDate && tb == Type::kDate) {
      set_number(out_, static_cast<double>(xbase::date_diff(a.date(), b.date())), -1, 0);
      return out_;
    }
  }
  // Reached by every pair without a rule, such as text times number or number minus date, and by
  // pairs whose types were unknown at compile time.
  return type_error(ctx, a, b);
}

const Value& BinaryNode::comparison(EvalCtx& ctx, const Value& a, const Value& b) const {
  const Type ta = a.type();
  // Nothing is converted for a comparison: a number against a text is an error, not false.
  if (ta != b.type()) return type_error(ctx, a, b);
  bool r = false;
  if (op_ == BinaryOp::kContains) {
    if (ta != Type::kCharacter) return type_error(ctx, a, b);
    r = xbase::contains(a.str(), b.str());
  } else {
    int c = 0;
    switch (ta) {
      case Type::kCharacter:
        if (op_ == BinaryOp::kExactEqual) {
          // Exact equality has no order, so 1 merely stands for "different"; only the == case
          // reads it.
          c = xbase::text_exact_equal(a.str(), b.str()) ? 0 : 1;
        } else {
          c = xbase::compare_text(a.str(), b.str(), false);
        }
        break;
      case Type::kNumeric: c = a.num() < b.num() ? -1 : (a.num() > b.num() ? 1 : 0); break;
      case Type::kDate: c = a.date() < b.date() ? -1 : (a.date() > b.date() ? 1 : 0); break;
      // False counts as 0 and true as 1, so .F. < .T. holds with c = -1.
      case Type::kLogical: c = static_cast<int>(a.logical()) - static_cast<int>(b.logical()); break;
      default: return type_error(ctx, a, b);
    }
    // From here c is a three-way result, negative, zero or positive, and each operator only tests
    // its sign.
    switch (op_) {
      case BinaryOp::kEqual:
      case BinaryOp::kExactEqual: r = c == 0; break;
      case BinaryOp::kNotEqual: r = c != 0; break;
      case BinaryOp::kLess: r = c < 0; break;
      case BinaryOp::kLessEqual: r = c <= 0; break;
      case BinaryOp::kGreater: r = c > 0; break;
      case BinaryOp::kGreaterEqual: r = c >= 0; break;
      default: break;
    }
  }
  out_ = Value(r);
  return out_;
}

// ---------------------------------------------------------------- logic

LogicNode::LogicNode(int col, bool is_and, NodePtr a, NodePtr b)
    : Node(col), is_and_(is_and), a_(std::move(a)), b_(std::move(b)) {
  depth = max_depth(a_, b_);
  type = Type::kLogical;
  width = 1;
}

const Value& LogicNode::eval(EvalCtx& ctx) const {
  const char* op = is_and_ ? ".AND." : ".OR.";
  const Value& a = a_->eval(ctx);
  if (ctx.failed()) return a;
  if (!a.is_logical())
    return ctx.fail(column, ErrorKind::kType, kGenArgument,
                    std::string("Argument error: ") + op + " of a " + type_name(a.type()));
  // The left side decides alone when it is false for .AND. or true for .OR.: false != true and
  // true != false both hold. The right side is then not evaluated, so an error or a wrong type in
  // it goes unnoticed.
  if (a.logical() != is_and_) {
    out_ = Value(a.logical());
    return out_;
  }
  const Value& b = b_->eval(ctx);
  if (ctx.failed()) return b;
  if (!b.is_logical())
    return ctx.fail(column, ErrorKind::kType, kGenArgument,
                    std::string("Argument error: ") + op + " of a " + type_name(b.type()));
  // The left side was neutral, so the right side is the answer: .T. .AND. x is x, and so is .F.
  // .OR. x.
  out_ = Value(b.logical());
  return out_;
}

IifNode::IifNode(int col, NodePtr c, NodePtr a, NodePtr b)
    : Node(col), c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {
  depth = 1 + std::max({c_->depth, a_->depth, b_->depth});
  // With branches of different types the type stays kNil, as it depends on the condition. Width
  // and decimals are likewise kept only where both agree: "AB" and "CD" give width 2, "AB" and
  // "CDE" give -1.
  if (a_->type == b_->type) {
    type = a_->type;
    if (a_->width == b_->width) width = a_->width;
    if (a_->decimals == b_->decimals) decimals = a_->decimals;
  }
}

const Value& IifNode::eval(EvalCtx& ctx) const {
  const Value& c = c_->eval(ctx);
  if (ctx.failed()) return c;
  if (!c.is_logical())
    return ctx.fail(column, ErrorKind::kType, kGenArgument,
                    std::string("Argument error: IIF() condition is a ") + type_name(c.type()));
  // Only the chosen branch is evaluated, so the other may hold something that would fail for this
  // record. Its result or failure passes up unchanged, without a copy into out_.
  return c.logical() ? a_->eval(ctx) : b_->eval(ctx);
}

// ---------------------------------------------------------------- calls

CallNode::CallNode(int col, const FunctionDef& def, std::vector<NodePtr> args)
    : Node(col), def_(def), args_(std::move(args)) {
  for (const auto& a : args_) depth = std::max(depth, a->depth + 1);
  // The bound keeps i inside the arrays of kMaxArgs entries.
  for (std::size_t i = 0; i < args_.size() && i < static_cast<std::size_t>(kMaxArgs); ++i) {
    const Type t = args_[i]->type;
    if (args_[i]->sure_type && t != Type::kNil && (def_.arg_types[i] & type_bit(t)) != 0) {
      // Bit i marks an argument whose type is proven here, letting eval_args() skip its check.
      // With the first and third proven, the mask is binary 101, or 5.
      typed_args_ |= 1u << i;
      // A constant argument of a type the function takes is the same value
      // at every call: no evaluation, no check.
      if (!args_[i]->volatile_value()) constants_[i] = args_[i]->constant();
    }
  }
  type = def_.result;
  sure_type = def_.result != Type::kNil;
  // Runs last, so the function can refine the type, width or decimals set above from its
  // arguments. It gets borrowed pointers; args_ keeps ownership.
  if (def_.infer != nullptr) {
    const Node* raw[kMaxArgs] = {};
    for (std::size_t i = 0; i < args_.size() && i < static_cast<std::size_t>(kMaxArgs); ++i)
      raw[i] = args_[i].get();
    def_.infer(raw, static_cast<int>(args_.size()), *this);
  }
}

// Fills vals with one pointer per argument, left to right, stopping at the first failure. The
// array must have room for all arguments, so a call may not have more than kMaxArgs.
bool CallNode::eval_args(EvalCtx& ctx, const Value** vals) const {
  const int n = static_cast<int>(args_.size());
  for (int i = 0; i < n; ++i) {
    if (constants_[i] != nullptr) {
      vals[i] = constants_[i];
      continue;
    }
    const Value& v = args_[static_cast<std::size_t>(i)]->eval(ctx);
    if (ctx.failed()) return false;
    // A type that was not proven at compile time, such as a variable's, is tested against the
    // function's mask on every call. The error points to the column of the call and names the
    // argument by its 1-based number.
    if ((typed_args_ >> i & 1u) == 0 && (def_.arg_types[i] & type_bit(v.type())) == 0) {
      ctx.fail(column, ErrorKind::kType, kGenArgument,
               "Argument error: " + std::string(def_.name) + "() argument " + std::to_string(i + 1) + " is a " +
                   type_name(v.type()));
      return false;
    }
    // Points into the argument's own storage, so it is good only until that argument is evaluated
    // again.
    vals[i] = &v;
  }
  return true;
}

const Value& CallNode::eval(EvalCtx& ctx) const {
  const Value* vals[kMaxArgs];
  if (!eval_args(ctx, vals)) return out_;
  Call call{ctx, column, vals, static_cast<int>(args_.size())};
  // A function that recorded its own error before returning false keeps it, as fail() ignores
  // later ones. "Failed" shows only when it gave no reason.
  if (!def_.impl(call, out_)) return ctx.fail(column, ErrorKind::kInternal, 0, "Failed");
  return out_;
}

bool CallNode::append_to(EvalCtx& ctx, std::string& out) const {
  // Without a direct append the base version runs eval() and copies from out_. With one, the
  // function writes straight into the caller's buffer and out_ is left untouched.
  if (def_.append == nullptr) return Node::append_to(ctx, out);
  const Value* vals[kMaxArgs];
  if (!eval_args(ctx, vals)) return false;
  Call call{ctx, column, vals, static_cast<int>(args_.size())};
  if (!def_.append(call, out)) {
    ctx.fail(column, ErrorKind::kInternal, 0, "Failed");
    return false;
  }
  return true;
}

}  // namespace lorgis::expr::detail
