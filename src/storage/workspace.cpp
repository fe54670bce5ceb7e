// Work areas of a run: use and close, select, relations, and resolving
// the names of expressions.
#include "storage/workspace.h"

#include "storage/dbf_value.h"
#include "storage/field_binding.h"
#include "text/cp866.h"

namespace lorgis::storage {

// Keeps open tables in numbered slots: area n is areas_[n - 1], and closing one empties its slot
// without renumbering the others. Aliases are stored in upper case and found by a scan that gives
// 0 for no match. Expressions compile with this object as their resolver: field() ties a name to
// an area number and a field slot, and read() later fetches the value by those two numbers. An
// unqualified name means current_, unless compile_area_ overrides it while a relation key
// compiles.
Workspace::~Workspace() { (void)close_all(); }

WorkArea* Workspace::area(int n) const {
  // Number 0, which area_number() gives for an unknown alias, ends here as null, so find() needs
  // no check of its own.
  if (n < 1 || static_cast<std::size_t>(n) > areas_.size()) return nullptr;
  return areas_[static_cast<std::size_t>(n - 1)].get();
}

int Workspace::area_number(std::string_view alias) const {
  std::string a = text::upper(alias);
  for (std::size_t i = 0; i < areas_.size(); ++i)
    if (areas_[i] && areas_[i]->alias() == a) return static_cast<int>(i + 1);
  return 0;
}

WorkArea* Workspace::find(std::string_view alias) const { return area(area_number(alias)); }

bool Workspace::select(std::string_view alias) {
  int n = area_number(alias);
  if (n == 0) return false;
  current_ = n;
  return true;
}

Result<WorkArea*> Workspace::use(const std::string& path, std::string_view alias, ShareMode mode,
                                 const platform::FileOpener& opener) {
  std::string a = text::upper(alias);
  // Checked before the file is opened, so a refused alias leaves nothing to close. An empty alias
  // is refused too.
  if (a.empty() || area_number(a) != 0)
    return make_error(ErrorKind::kArgument, "alias already in use: " + a, path, "use");
  auto table = DbfTable::open(path, mode, opener);
  if (!table.ok()) return table.take_error();
  // The lowest free slot is reused: with areas 1 and 3 open, the new table becomes area 2.
  std::size_t slot = 0;
  while (slot < areas_.size() && areas_[slot]) ++slot;
  if (slot == areas_.size()) areas_.emplace_back();
  areas_[slot] = std::make_unique<WorkArea>(std::move(*table), a, &settings_);
  areas_[slot]->set_relation_env(env());
  current_ = static_cast<int>(slot + 1);
  Status top = areas_[slot]->go_top();
  if (!top.ok()) return top.take_error();
  return areas_[slot].get();
}

Status Workspace::close(std::string_view alias) {
  int n = area_number(alias);
  if (n == 0) return make_error(ErrorKind::kNotFound, "no work area " + std::string(alias), {}, "close");
  WorkArea* gone = area(n);
  // Relations hold plain pointers to their child, so they must go before the area is destroyed
  // below.
  for (auto& a : areas_)
    if (a) a->drop_relations_to(gone);
  Status s = gone->clear_indexes();
  Status c = gone->table().close();
  areas_[static_cast<std::size_t>(n - 1)].reset();
  // The table is closed and the area freed even when closing the indexes failed; that error is the
  // one reported.
  if (!s.ok()) return s;
  return c;
}

Status Workspace::close_all() {
  Status first;
  // Relations go in a pass of their own, since the next pass destroys areas that others may still
  // point to.
  for (auto& a : areas_) {
    if (!a) continue;
    a->clear_relations();
  }
  for (auto& a : areas_) {
    if (!a) continue;
    Status s = a->clear_indexes();
    Status c = a->table().close();
    if (first.ok() && !s.ok()) first = std::move(s);
    if (first.ok() && !c.ok()) first = std::move(c);
    a.reset();
  }
  areas_.clear();
  current_ = 1;
  return first;
}

Result<expr::Expression> Workspace::compile(std::string_view text) const {
  return expr::Expression::compile(text, *this);
}

expr::Env Workspace::env() const {
  expr::Env e;
  e.records = this;
  e.memvars = memvars_;
  return e;
}

Status Workspace::set_relation(std::string_view parent, std::string_view child, std::string_view key_expr) {
  int p = area_number(parent);
  int c = area_number(child);
  if (p == 0 || c == 0)
    return make_error(ErrorKind::kNotFound, "no work area " + std::string(p == 0 ? parent : child), {},
                      "relation");
  compile_area_ = p;
  auto key = compile(key_expr);
  // Reset before the result is checked, so a key that fails to compile does not leave later
  // unqualified names bound to the parent.
  compile_area_ = 0;
  if (!key.ok()) return key.take_error();
  area(p)->add_relation(Relation{area(c), std::move(*key)});
  return ok_status();
}

void Workspace::clear_relations(std::string_view parent) {
  if (WorkArea* a = find(parent)) a->clear_relations();
}

std::optional<expr::FieldBinding> Workspace::field(std::string_view alias, std::string_view name) const {
  int n = 0;
  if (alias.empty() || alias == "FIELD")
    n = compile_area_ ? compile_area_ : current_;
  else
    n = area_number(alias);
  WorkArea* a = area(n);
  if (!a) return std::nullopt;
  int slot = a->table().field_slot(name);
  if (slot < 0) return std::nullopt;
  return bind_field(a->table().fields()[static_cast<std::size_t>(slot)], n, slot);
}

std::optional<expr::MemvarBinding> Workspace::memvar(std::string_view name) const {
  if (!memvars_) return std::nullopt;
  return memvars_->bind(name);
}

bool Workspace::has_alias(std::string_view alias) const { return area_number(alias) != 0; }

Status Workspace::read(const expr::FieldBinding& field, xbase::Value& out) const {
  WorkArea* a = area(field.area);
  if (!a) return make_error(ErrorKind::kNotFound, "work area closed", {}, "read");
  DbfTable& t = a->table();
  // A binding can outlive its table: if the area now holds a table of three fields, index 5 is
  // refused here instead of reading past the field list.
  if (field.index < 0 || field.index >= t.field_count())
    return make_error(ErrorKind::kNotFound, "field no longer in the table", t.path(), "read");
  const DbfField& f = t.fields()[static_cast<std::size_t>(field.index)];
  // A memo's text lies outside the record, so the table fetches it; other types are decoded
  // straight from the record's bytes.
  if (f.type == 'M') {
    auto v = t.get(field.index);
    if (!v.ok()) return v.take_error();
    out = std::move(*v);
    return ok_status();
  }
  decode_field_into(f, t.field_raw(field.index), out);
  return ok_status();
}

}  // namespace lorgis::storage
