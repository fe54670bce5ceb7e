// Setting, finding and binding memory variables by name.
#include "expr/memvars.h"

#include "text/cp866.h"

namespace lorgis::expr {

void MemvarTable::set(std::string_view name, xbase::Value value) {
  std::string key = text::upper(name);
  auto it = index_.find(key);
  if (it != index_.end()) {
    values_[static_cast<std::size_t>(it->second)] = std::move(value);
    return;
  }
  index_.emplace(std::move(key), static_cast<int>(values_.size()));
  values_.push_back(std::move(value));
}

const xbase::Value* MemvarTable::find(std::string_view name) const {
  auto it = index_.find(text::upper(name));
  return it == index_.end() ? nullptr : &values_[static_cast<std::size_t>(it->second)];
}

std::optional<MemvarBinding> MemvarTable::bind(std::string_view name) const {
  auto it = index_.find(text::upper(name));
  if (it == index_.end()) return std::nullopt;
  const xbase::Value& v = values_[static_cast<std::size_t>(it->second)];
  MemvarBinding b;
  b.index = it->second;
  // Only the index is promised: a setting may be given another type later,
  // so the compiler checks types but evaluation checks again.
  b.type = v.type();
  b.width = -1;  // the text may be set to another length later
  return b;
}

const xbase::Value* MemvarTable::value(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= values_.size()) return nullptr;
  return &values_[static_cast<std::size_t>(index)];
}

}  // namespace lorgis::expr
