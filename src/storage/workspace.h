// The numbered work areas of a run: opening tables under aliases, the
// current area, relations between areas, and name resolution for
// expressions (ALIAS->FIELD, unqualified fields of the current area, memory
// variables).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "expr/binding.h"
#include "expr/expression.h"
#include "expr/memvars.h"
#include "storage/workarea.h"

namespace lorgis::storage {

class Workspace : public expr::Resolver, public expr::RecordSource {
 public:
  explicit Workspace(expr::MemvarTable* memvars = nullptr) : memvars_(memvars) {}
  ~Workspace() override;

  RuntimeSettings& settings() { return settings_; }

  // USE path ALIAS alias NEW: opens the table in the first free area and
  // selects it. An alias already in use is an error (the runtime's
  // "alias already in use").
  Result<WorkArea*> use(const std::string& path, std::string_view alias, ShareMode mode,
                        const platform::FileOpener& opener = {});
  // Closes an area (its relations and the relations into it go too).
  Status close(std::string_view alias);
  Status close_all();

  WorkArea* find(std::string_view alias) const;
  WorkArea* area(int n) const;  // 1-based; null when free
  int area_number(std::string_view alias) const;
  // SELECT: by alias (false when unknown) or by number.
  bool select(std::string_view alias);
  void select(int n) { current_ = n; }
  int selected() const { return current_; }
  WorkArea* current() const { return area(current_); }

  // Compiles an expression against the areas and variables as they are now.
  Result<expr::Expression> compile(std::string_view text) const;
  expr::Env env() const;

  // SET RELATION TO key INTO child, added to the parent's relations; the
  // key is compiled with the parent as the current area.
  Status set_relation(std::string_view parent, std::string_view child, std::string_view key_expr);
  void clear_relations(std::string_view parent);

  // Resolver
  std::optional<expr::FieldBinding> field(std::string_view alias, std::string_view name) const override;
  std::optional<expr::MemvarBinding> memvar(std::string_view name) const override;
  bool has_alias(std::string_view alias) const override;
  // RecordSource
  Status read(const expr::FieldBinding& field, xbase::Value& out) const override;

 private:
  RuntimeSettings settings_;
  expr::MemvarTable* memvars_;
  std::vector<std::unique_ptr<WorkArea>> areas_;  // index n-1 is area n
  int current_ = 1;
  int compile_area_ = 0;  // area an unqualified name refers to while compiling (0: current)
};

}  // namespace lorgis::storage
