// Answers of the lookups on shared reference tables, kept for one record
// loop. The import only reads those tables, so a question asked again
// (the same code on the same date) gets the answer the table gave the
// first time, without seeking the shared index (a read lock and a header
// read per seek) and reading the row again.
//
// The answers are kept by a key the caller makes of everything the lookup
// depends on. The memo forgets all of them when it holds too many, so that
// a file of many distinct questions does not grow it without end; an
// answer forgotten is asked of the table again and comes out the same.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/result.h"

namespace lorgis::import {

template <class Answer>
class AnswerMemo {
 public:
  static constexpr std::size_t kMaxAnswers = 1u << 16;

  // The answer kept for `key`, else the one `ask` gives (kept unless it is
  // an error).
  template <class Ask>
  Result<Answer> get(std::string_view key, Ask&& ask) {
    if (auto it = answers_.find(key); it != answers_.end()) return it->second;
    Result<Answer> got = std::forward<Ask>(ask)();
    if (!got) return got;
    if (answers_.size() >= kMaxAnswers) answers_.clear();
    answers_.emplace(std::string(key), *got);
    return got;
  }
  std::size_t size() const { return answers_.size(); }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Answer, KeyHash, std::equal_to<>> answers_;
};

}  // namespace lorgis::import
