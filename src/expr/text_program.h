// A text expression built by concatenation (an index key such as
// STR(NPP,4)+DTOS(DATEBEG)+NAME) flattened into a list of steps, each
// appending one piece to the key buffer. Internal to the expression compiler.
//
// The pieces keys are made of -- a text field, STR() of a numeric field with
// constant length and decimals, DTOS() of a date field, a constant text --
// run as steps of their own, with the field binding and the STR() layout
// worked out once; any other piece is a step that evaluates its subtree.
// The result is byte for byte what the tree gives, errors included.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "expr/node.h"

namespace lorgis::expr::detail {

enum class StepKind : std::uint8_t {
  kText,   // a constant text
  kField,  // a text field as read
  kStr,    // STR() of a numeric field
  kDtos,   // DTOS() of a date field
  kNode,   // anything else: the subtree appends its own text
};

struct TextStep {
  StepKind kind = StepKind::kNode;
  int column = 0;  // of the field read, for its errors
  FieldBinding field;
  std::optional<int> len, dec;  // STR()
  std::string text;             // kText
  const Node* node = nullptr;   // kNode
  mutable Value value;          // the field as last read (keeps a text's buffer)
};

class TextProgram {
 public:
  // The program of root, or null when the tree does as well (a root that is
  // not text for sure, a lone field or constant, no piece of the kinds above).
  static std::unique_ptr<TextProgram> of(const Node& root);

  enum class Outcome : std::uint8_t {
    kDone,     // the text is in out
    kFailed,   // the error is in ctx
    kUseTree,  // the text grew past the limit: the tree tells where it fails
  };
  Outcome run(EvalCtx& ctx, std::string& out) const;

 private:
  explicit TextProgram(std::vector<TextStep> steps) : steps_(std::move(steps)) {}
  std::vector<TextStep> steps_;
};

}  // namespace lorgis::expr::detail
