// Recursive-descent parser of xBase expressions into bound nodes.
//
// Precedence, lowest first (operators of one level group left to right):
//   .OR.
//   .AND.
//   .NOT. !                    (so .NOT. A = B is .NOT. (A = B))
//   = == != <> # < <= > >= $
//   + -
//   * / %
//   ** ^
//   unary - +                  (so -2 ** 2 is 4)
//   literals, names, calls, ( )
#include "expr/parser.h"

#include <charconv>

#include "expr/lexer.h"
#include "expr/nodes.h"

namespace lorgis::expr::detail {

namespace {

// Deepest nesting of parentheses, calls and prefix operators the parser
// follows; it bounds the parser's own recursion.
constexpr int kMaxNesting = 64;

// Each parse_* level consumes tokens from toks_ at pos_ and returns a bound node or an error, and
// a caller that gets an error returns it at once, so the first failure in the text is the one
// reported. Operator and call nodes pass through finish(), which means type checks, depth checks
// and folding happen bottom-up while the tree is built.
class Parser {
 public:
  // text is kept as a view and resolver as a reference, so both must outlive the parser.
  Parser(std::string_view text, std::vector<Token> tokens, const Resolver& resolver)
      : text_(text), toks_(std::move(tokens)), resolver_(resolver) {}

  // An expression must use up the whole text: in "A B" the level functions stop after A, and the
  // leftover B is reported here.
  Result<NodePtr> parse() {
    auto root = parse_or();
    if (!root.ok()) return root;
    if (peek().kind != Tok::kEnd) return unexpected(peek());
    return root;
  }
  bool saw_volatile() const { return saw_volatile_; }

 private:
  // ------------------------------------------------------------ helpers
  const Token& peek() const { return toks_[pos_]; }
  // Stays on the last token instead of moving past it, so peek() is valid even after the end token
  // was taken. The token list must hold at least that one token. The returned reference stays good
  // through later calls because toks_ is not changed after construction.
  const Token& take() { return toks_[pos_ < toks_.size() - 1 ? pos_++ : pos_]; }

  Error error(ErrorKind kind, int gen, std::string_view what, int column) const {
    return expression_error(kind, gen, what, text_, column, "compile");
  }
  Error unexpected(const Token& t) const {
    return error(ErrorKind::kSyntax, kGenSyntax, "Syntax error: unexpected " + describe(t), t.column);
  }
  Error type_error(int column, std::string_view what) const {
    return error(ErrorKind::kType, kGenArgument, "Argument error: " + std::string(what), column);
  }

  // Counts one level for as long as the guard lives, so the many early returns of errors cannot
  // leave nesting_ raised.
  struct Nesting {
    explicit Nesting(int& d) : depth(d) { ++depth; }
    ~Nesting() { --depth; }
    int& depth;
  };
  // The guard has already counted the current level when this is asked. The outermost parse_or()
  // takes one of the 64 levels, which leaves 63 nested parentheses. A call with arguments takes
  // two, its own and that of parse_or().
  bool too_deep() const { return nesting_ > kMaxNesting; }
  Error too_complex(int column) const {
    return error(ErrorKind::kSyntax, kGenComplexity, "Expression too complex", column);
  }

  // Checks the depth of a new node and replaces a node of constant operands
  // by its value, so constant parts cost nothing when evaluated.
  Result<NodePtr> finish(NodePtr n, bool operands_constant) {
    // Checked before the evaluation below, which recurses through the tree. nesting_ does not
    // cover this: A+A+A+A groups to the left and gets deeper with each operator while the nesting
    // stays the same.
    if (n->depth > kMaxDepth) return too_complex(n->column);
    // A volatile call is kept as a node even when its arguments are constant, or when it has none;
    // folding it would freeze the value of the moment of compiling.
    if (!operands_constant || n->volatile_value()) return n;
    // An empty environment is enough, since no operand here reads a field or a memory variable.
    Env no_data;
    EvalCtx ctx(no_data, text_);
    const Value& v = n->eval(ctx);
    // A constant part that fails makes the whole expression fail to compile, even inside an IIF()
    // branch that would not be taken at run time. The operation is renamed to match the errors the
    // parser raises itself.
    if (ctx.failed()) {
      Error e = std::move(*ctx.error);
      e.operation = "compile";
      return e;
    }
    // eval() returns a reference that may point into n or ctx. ConstNode takes its value by copy,
    // so the result survives when both are destroyed on return.
    NodePtr c = std::make_unique<ConstNode>(n->column, v);
    return c;
  }

  // ------------------------------------------------------------ levels
  Result<NodePtr> parse_or() {
    // Parentheses and call arguments come back through this function, so guarding it bounds the
    // recursion of those two; prefix operators have guards of their own.
    Nesting guard(nesting_);
    if (too_deep()) return too_complex(peek().column);
    auto left = parse_and();
    while (left.ok() && peek().kind == Tok::kOr) {
      const int col = take().column;
      auto right = parse_and();
      if (!right.ok()) return right;
      // The tree so far becomes the left operand of the next operator, which gives left-to-right
      // grouping. The other binary levels use the same loop.
      left = make_logic(false, col, std::move(*left), std::move(*right));
    }
    return left;
  }

  Result<NodePtr> parse_and() {
    auto left = parse_not();
    while (left.ok() && peek().kind == Tok::kAnd) {
      const int col = take().column;
      auto right = parse_not();
      if (!right.ok()) return right;
      left = make_logic(true, col, std::move(*left), std::move(*right));
    }
    return left;
  }

  Result<NodePtr> parse_not() {
    if (peek().kind != Tok::kNot) return parse_relation();
    Nesting guard(nesting_);
    if (too_deep()) return too_complex(peek().column);
    const int col = take().column;
    auto a = parse_not();
    if (!a.ok()) return a;
    // kNil stands for a type that is not known while compiling, so such an operand is let through
    // and its type matters when the node is evaluated.
    if ((*a)->type != Type::kNil && (*a)->type != Type::kLogical)
      return type_error(col, std::string(".NOT. of a ") + type_name((*a)->type));
    // Has to be read before the operand is moved into the new node, after which *a is null.
    const bool c = (*a)->constant() != nullptr;
    return finish(std::make_unique<UnaryNode>(col, UnaryOp::kNot, std::move(*a)), c);
  }

  static std::optional<BinaryOp> relation_op(Tok t) {
    switch (t) {
      case Tok::kEqual: return BinaryOp::kEqual;
      case Tok::kExactEqual: return BinaryOp::kExactEqual;
      case Tok::kNotEqual: return BinaryOp::kNotEqual;
      case Tok::kLess: return BinaryOp::kLess;
      case Tok::kLessEqual: return BinaryOp::kLessEqual;
      case Tok::kGreater: return BinaryOp::kGreater;
      case Tok::kGreaterEqual: return BinaryOp::kGreaterEqual;
      case Tok::kDollar: return BinaryOp::kContains;
      default: return std::nullopt;
    }
  }

  // Relations may be chained: A = B = C becomes (A = B) = C, so the logical result of the first is
  // compared with C.
  Result<NodePtr> parse_relation() {
    auto left = parse_additive();
    while (left.ok()) {
      auto op = relation_op(peek().kind);
      if (!op) break;
      const int col = take().column;
      auto right = parse_additive();
      if (!right.ok()) return right;
      left = make_binary(*op, col, std::move(*left), std::move(*right));
    }
    return left;
  }

  Result<NodePtr> parse_additive() {
    auto left = parse_multiplicative();
    while (left.ok() && (peek().kind == Tok::kPlus || peek().kind == Tok::kMinus)) {
      const Token& t = take();
      const BinaryOp op = t.kind == Tok::kPlus ? BinaryOp::kAdd : BinaryOp::kSub;
      const int col = t.column;
      auto right = parse_multiplicative();
      if (!right.ok()) return right;
      left = make_binary(op, col, std::move(*left), std::move(*right));
    }
    return left;
  }

  Result<NodePtr> parse_multiplicative() {
    auto left = parse_power();
    while (left.ok()) {
      BinaryOp op;
      switch (peek().kind) {
        case Tok::kStar: op = BinaryOp::kMul; break;
        case Tok::kSlash: op = BinaryOp::kDiv; break;
        case Tok::kPercent: op = BinaryOp::kMod; break;
        default: return left;
      }
      const int col = take().column;
      auto right = parse_power();
      if (!right.ok()) return right;
      left = make_binary(op, col, std::move(*left), std::move(*right));
    }
    return left;
  }

  // Grouping is to the left here too: 2 ** 3 ** 2 is 8 ** 2 = 64, not 2 ** 9 = 512. The right
  // operand is a unary, so 2 ** -1 needs no parentheses.
  Result<NodePtr> parse_power() {
    auto left = parse_unary();
    while (left.ok() && peek().kind == Tok::kPower) {
      const int col = take().column;
      auto right = parse_unary();
      if (!right.ok()) return right;
      left = make_binary(BinaryOp::kPow, col, std::move(*left), std::move(*right));
    }
    return left;
  }

  Result<NodePtr> parse_unary() {
    const Tok k = peek().kind;
    // parse_not() takes a full relation as its operand, so A = !B = C reads as A = (.NOT. (B =
    // C)).
    if (k == Tok::kNot) return parse_not();  // A = !B
    if (k != Tok::kMinus && k != Tok::kPlus) return parse_primary();
    Nesting guard(nesting_);
    if (too_deep()) return too_complex(peek().column);
    const int col = take().column;
    auto a = parse_unary();
    if (!a.ok()) return a;
    if ((*a)->type != Type::kNil && (*a)->type != Type::kNumeric)
      return type_error(col, std::string("sign of a ") + type_name((*a)->type));
    const bool c = (*a)->constant() != nullptr;
    const UnaryOp op = k == Tok::kMinus ? UnaryOp::kNegate : UnaryOp::kPlus;
    return finish(std::make_unique<UnaryNode>(col, op, std::move(*a)), c);
  }

  Result<NodePtr> parse_primary() {
    const Token& t = take();
    switch (t.kind) {
      case Tok::kNumber: return number_literal(t);
      case Tok::kString:
        if (t.text.size() > kMaxText)
          return error(ErrorKind::kSyntax, kGenStringOverflow, "String overflow", t.column);
        return NodePtr(std::make_unique<ConstNode>(t.column, Value(t.text)));
      case Tok::kTrue: return NodePtr(std::make_unique<ConstNode>(t.column, Value(true)));
      case Tok::kFalse: return NodePtr(std::make_unique<ConstNode>(t.column, Value(false)));
      // Parentheses leave no node of their own; the inner tree is returned with the column it
      // already has.
      case Tok::kLParen: {
        auto inner = parse_or();
        if (!inner.ok()) return inner;
        if (peek().kind != Tok::kRParen) return unexpected(peek());
        take();
        return inner;
      }
      case Tok::kName:
        // The token after the name decides what the name is, so a field may share its name with a
        // function: followed by a parenthesis it is a call, otherwise it is looked up as data.
        if (peek().kind == Tok::kLParen) return parse_call(t);
        if (peek().kind == Tok::kArrow) return parse_aliased(t);
        return bind_name(t);
      default: return unexpected(t);
    }
  }

  Result<NodePtr> number_literal(const Token& t) {
    double v = 0;
    const char* b = t.text.data();
    const char* e = b + t.text.size();
    auto [p, ec] = std::from_chars(b, e, v);
    // The token has to be consumed to its last character, and a value out of range for a double
    // also ends here.
    if (ec != std::errc() || p != e)
      return error(ErrorKind::kSyntax, kGenSyntax, "Syntax error: bad number", t.column);
    const auto point = t.text.find('.');
    // Counts the digits after the point: "1.250" has size 5 and its point at 1, so 5 - 1 - 1 = 3
    // decimals. "5." gives 0, and more than 99 are capped at 99.
    const int dec = point == std::string::npos ? 0 : static_cast<int>(t.text.size() - point - 1);
    return NodePtr(std::make_unique<ConstNode>(t.column, Value::number(v, -1, std::min(dec, 99))));
  }

  // ------------------------------------------------------------ names
  Result<NodePtr> bind_name(const Token& t) {
    // A field hides a memory variable of the same name; M->NAME still reaches the variable.
    if (auto f = resolver_.field({}, t.text)) return NodePtr(std::make_unique<FieldNode>(t.column, *f));
    if (auto m = resolver_.memvar(t.text))
      return NodePtr(std::make_unique<MemvarNode>(t.column, *m, t.text));
    return error(ErrorKind::kNotFound, kGenNoVariable, "Variable does not exist: " + t.text, t.column);
  }

  Result<NodePtr> parse_aliased(const Token& alias) {
    take();  // ->
    const Token& name = take();
    if (name.kind != Tok::kName) return unexpected(name);
    const std::string& a = alias.text;
    // Tested before has_alias(), so M and MEMVAR mean memory variables even if a table is open
    // under such an alias.
    if (a == "M" || a == "MEMVAR") {
      if (auto m = resolver_.memvar(name.text))
        return NodePtr(std::make_unique<MemvarNode>(alias.column, *m, name.text));
      return error(ErrorKind::kNotFound, kGenNoVariable, "Variable does not exist: " + name.text, name.column);
    }
    const bool current = a == "FIELD" || a == "_FIELD";
    // The alias is checked apart from the field so that an unknown alias and a missing field give
    // different errors, at the alias and at the field name respectively.
    if (!current && !resolver_.has_alias(a))
      return error(ErrorKind::kNotFound, kGenNoAlias, "Alias does not exist: " + a, alias.column);
    if (auto f = resolver_.field(current ? std::string_view() : std::string_view(a), name.text))
      return NodePtr(std::make_unique<FieldNode>(alias.column, *f));
    return error(ErrorKind::kNotFound, kGenNoVariable, "Field does not exist: " + a + "->" + name.text,
                 name.column);
  }

  // ------------------------------------------------------------ calls
  Result<NodePtr> parse_call(const Token& name) {
    Nesting guard(nesting_);
    if (too_deep()) return too_complex(name.column);
    const bool is_iif = name.text == "IIF" || name.text == "IF";
    // IF and IIF have no FunctionDef, so def stays null for them and must not be used before the
    // is_iif return below. Looking the name up first also means an unknown function is reported
    // ahead of mistakes in its arguments.
    const FunctionDef* def = is_iif ? nullptr : find_function(name.text);
    if (!is_iif && def == nullptr)
      return error(ErrorKind::kNotFound, kGenNoFunction, "Unknown function: " + name.text, name.column);
    take();  // (
    std::vector<NodePtr> args;
    if (peek().kind != Tok::kRParen) {
      for (;;) {
        auto a = parse_or();
        if (!a.ok()) return a;
        args.push_back(std::move(*a));
        if (peek().kind != Tok::kComma) break;
        // A comma after kMaxArgs arguments is refused without parsing further, which bounds the
        // list for IIF() too. The true count is unknown at this point, hence "or more" in the
        // message.
        if (args.size() == static_cast<std::size_t>(kMaxArgs))
          return arity_error(name, def, kMaxArgs + 1, true);
        take();
      }
    }
    if (peek().kind != Tok::kRParen) return unexpected(peek());
    take();  // )
    const int count = static_cast<int>(args.size());
    if (is_iif) return make_iif(name, std::move(args));
    if (count < def->min_args || count > def->max_args) return arity_error(name, def, count);
    bool all_constant = true;
    for (int i = 0; i < count; ++i) {
      const Node& a = *args[static_cast<std::size_t>(i)];
      if (a.constant() == nullptr) all_constant = false;
      // arg_types[i] is a mask of the accepted types. The arity check above keeps i below
      // max_args.
      if (a.type != Type::kNil && (def->arg_types[i] & type_bit(a.type)) == 0)
        return type_error(a.column, std::string(def->name) + "() argument " + std::to_string(i + 1) +
                                        " is a " + type_name(a.type));
    }
    // Set for a volatile call anywhere in the text, including in an IIF() branch that may never
    // run.
    saw_volatile_ = saw_volatile_ || def->is_volatile;
    return finish(std::make_unique<CallNode>(name.column, *def, std::move(args)), all_constant);
  }

  Error arity_error(const Token& name, const FunctionDef* def, int count, bool more = false) const {
    // A null def means IF or IIF, which take exactly three arguments. Equal bounds print as one
    // number, others as a range such as "2 to 3".
    const int lo = def ? def->min_args : 3;
    const int hi = def ? def->max_args : 3;
    std::string what = "Wrong number of arguments: " + name.text + "() takes ";
    what += lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
    what += ", given " + std::to_string(count);
    if (more) what += " or more";
    return error(ErrorKind::kSyntax, kGenArgument, what, name.column);
  }

  Result<NodePtr> make_iif(const Token& name, std::vector<NodePtr> args) {
    if (args.size() != 3) return arity_error(name, nullptr, static_cast<int>(args.size()));
    const Node& c = *args[0];
    if (c.type != Type::kNil && c.type != Type::kLogical)
      return type_error(c.column, name.text + "() condition is a " + type_name(c.type));
    // A constant condition alone is not enough to fold: all three must be constant. The two
    // branches may differ in type, as only the condition is checked.
    const bool all_constant = args[0]->constant() && args[1]->constant() && args[2]->constant();
    return finish(std::make_unique<IifNode>(name.column, std::move(args[0]), std::move(args[1]),
                                            std::move(args[2])),
                  all_constant);
  }

  // ------------------------------------------------------------ operators
  Result<NodePtr> make_binary(BinaryOp op, int col, NodePtr a, NodePtr b) {
    // An empty result means the operand types do not suit the operator. kNil is a valid result and
    // leaves the question to evaluation.
    if (!BinaryNode::result_type(op, a->type, b->type))
      return type_error(col, std::string(op_symbol(op)) + " of " + type_name(a->type) + " and " +
                                 type_name(b->type));
    const bool c = a->constant() && b->constant();
    return finish(std::make_unique<BinaryNode>(col, op, std::move(a), std::move(b)), c);
  }

  Result<NodePtr> make_logic(bool is_and, int col, NodePtr a, NodePtr b) {
    for (const Node* n : {a.get(), b.get()}) {
      if (n->type != Type::kNil && n->type != Type::kLogical)
        return type_error(col, std::string(is_and ? ".AND." : ".OR.") + " of a " + type_name(n->type));
    }
    const bool c = a->constant() && b->constant();
    return finish(std::make_unique<LogicNode>(col, is_and, std::move(a), std::move(b)), c);
  }

  std::string_view text_;
  std::vector<Token> toks_;
  std::size_t pos_ = 0;
  int nesting_ = 0;
  bool saw_volatile_ = false;
  const Resolver& resolver_;
};

}  // namespace

Result<NodePtr> parse(std::string_view text, const Resolver& resolver, bool* calls_volatile) {
  auto tokens = tokenize(text);
  if (!tokens.ok()) return tokens.take_error();
  Parser p(text, std::move(*tokens), resolver);
  auto root = p.parse();
  // Read after parse(), which sets the flag, and stored even when parsing failed. A text that
  // cannot be split into tokens returns earlier and leaves *calls_volatile untouched.
  if (calls_volatile != nullptr) *calls_volatile = p.saw_volatile();
  return root;
}

}  // namespace lorgis::expr::detail
