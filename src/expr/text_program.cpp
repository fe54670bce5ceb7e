// Flattening a concatenation of texts into steps, and running the steps.
#include "expr/text_program.h"

#include <algorithm>

#include "expr/nodes.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::expr::detail {

namespace {

TextStep field_step(StepKind kind, const Node& field_node) {
  TextStep s;
  s.kind = kind;
  s.column = field_node.column;
  s.field = *field_node.bound_field();
  return s;
}

// Reads the step's field into its value, failing as a field node does.
bool read_field(EvalCtx& ctx, const TextStep& s) {
  if (ctx.env.records == nullptr) {
    ctx.fail(s.column, ErrorKind::kNotFound, kGenNoAlias, "No record to read a field from");
    return false;
  }
  Status st = ctx.env.records->read(s.field, s.value);
  if (!st.ok()) {
    ctx.fail_with(s.column, st.take_error());
    return false;
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------ flattening

void Node::add_text_steps(std::vector<TextStep>& steps) const {
  TextStep s;
  s.kind = StepKind::kNode;
  s.node = this;
  steps.push_back(std::move(s));
}

void ConstNode::add_text_steps(std::vector<TextStep>& steps) const {
  if (!value_.is_string()) return Node::add_text_steps(steps);
  TextStep s;
  s.kind = StepKind::kText;
  s.text = value_.str();
  steps.push_back(std::move(s));
}

void FieldNode::add_text_steps(std::vector<TextStep>& steps) const {
  if (type != Type::kCharacter) return Node::add_text_steps(steps);
  steps.push_back(field_step(StepKind::kField, *this));
}

void BinaryNode::add_text_steps(std::vector<TextStep>& steps) const {
  if (!joins_text_) return Node::add_text_steps(steps);
  a_->add_text_steps(steps);
  b_->add_text_steps(steps);
}

void CallNode::add_text_steps(std::vector<TextStep>& steps) const {
  const Node* arg = args_.empty() ? nullptr : args_[0].get();
  const bool of_field = arg != nullptr && arg->bound_field() != nullptr && (typed_args_ & 1u) != 0;
  if (of_field && def_.name == "DTOS" && arg->type == Type::kDate) {
    steps.push_back(field_step(StepKind::kDtos, *arg));
    return;
  }
  if (of_field && def_.name == "STR" && arg->type == Type::kNumeric) {
    // The length and decimals are worked out now when they are constants;
    // a length too long to be a text is left to the call, which fails.
    bool constant_layout = true;
    for (std::size_t i = 1; i < args_.size(); ++i)
      if (constants_[i] == nullptr) constant_layout = false;
    TextStep s = field_step(StepKind::kStr, *arg);
    if (constant_layout && str_layout(args_.size() > 1 ? constants_[1] : nullptr,
                                      args_.size() > 2 ? constants_[2] : nullptr, s.len, s.dec)) {
      steps.push_back(std::move(s));
      return;
    }
  }
  Node::add_text_steps(steps);
}

std::unique_ptr<TextProgram> TextProgram::of(const Node& root) {
  if (root.type != Type::kCharacter || !root.sure_type || root.constant() != nullptr) return nullptr;
  std::vector<TextStep> steps;
  root.add_text_steps(steps);
  const bool any_own_step = std::any_of(steps.begin(), steps.end(), [](const TextStep& s) {
    return s.kind != StepKind::kNode && s.kind != StepKind::kText;
  });
  if (!any_own_step) return nullptr;
  // A lone field is read straight into the tree's result already.
  if (steps.size() == 1 && steps[0].kind == StepKind::kField) return nullptr;
  return std::unique_ptr<TextProgram>(new TextProgram(std::move(steps)));
}

// ------------------------------------------------------------ running

TextProgram::Outcome TextProgram::run(EvalCtx& ctx, std::string& out) const {
  out.clear();
  for (const TextStep& s : steps_) {
    if (s.kind == StepKind::kText) {
      out += s.text;
    } else if (s.kind == StepKind::kNode) {
      if (!s.node->append_to(ctx, out)) return Outcome::kFailed;
    } else {
      if (!read_field(ctx, s)) return Outcome::kFailed;
      const std::size_t at = out.size();
      switch (s.kind) {
        case StepKind::kField:
          if (!s.value.is_string()) {
            ctx.fail(s.column, ErrorKind::kType, kGenArgument,
                     std::string("Argument error: + of a ") + type_name(s.value.type()));
            return Outcome::kFailed;
          }
          out += s.value.str();
          break;
        case StepKind::kStr:
          // With a length given the text is exactly that long (asterisks
          // when the number does not fit): it is written in place.
          if (s.len) {
            out.resize(at + static_cast<std::size_t>(*s.len));
            (void)xbase::str_to(s.value.number(), s.len, s.dec, out.data() + at, *s.len);
          } else {
            append_str_text(s.value.number(), s.len, s.dec, out);
          }
          break;
        default:
          out.resize(at + 8);
          xbase::dtos_to(s.value.date(), out.data() + at);
          break;
      }
    }
    // The tree checks the length where it joins two texts; the text of
    // each step is a prefix of what it joins, so a text past the limit
    // here means the tree fails too, and it tells at which column.
    if (out.size() > kMaxText) return Outcome::kUseTree;
  }
  return Outcome::kDone;
}

}  // namespace lorgis::expr::detail
