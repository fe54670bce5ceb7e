// The work area: the record pointer over the controlling index, filters,
// scopes, relations, and keeping the open indexes up to date.
#include "storage/workarea.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "storage/dbf_value.h"
#include "storage/field_binding.h"
#include "xbase/dates.h"

namespace lorgis::storage {

Result<std::string> index_key_bytes(const xbase::Value& v, int key_size, int key_decimals) {
  switch (v.type()) {
    case xbase::Type::kCharacter:
      return v.str();
    case xbase::Type::kNumeric:
      return ntx_numeric_key(v.num(), key_size, key_decimals);
    case xbase::Type::kDate:
      return xbase::dtos(v.date());
    case xbase::Type::kLogical:
      return std::string(v.logical() ? "T" : "F");
    default:
      return make_error(ErrorKind::kType, "index key value has no key form", {}, "seek");
  }
}

WorkArea::WorkArea(std::unique_ptr<DbfTable> table, std::string alias, const RuntimeSettings* settings)
    : table_(std::move(table)), alias_(std::move(alias)), settings_(settings) {
  table_->add_observer(this);
  eof_ = table_->eof();
  bof_ = eof_;
}

WorkArea::~WorkArea() {
  if (table_) table_->remove_observer(this);
}

// --- Indexes ----------------------------------------------------------------

namespace {

// Resolves as the table's resolver does and notes the fields a key binds:
// they are all the record a key can read.
class KeyFieldsResolver : public expr::Resolver {
 public:
  KeyFieldsResolver(const DbfTable& table, std::string alias) : table_(table, std::move(alias)) {}
  std::optional<expr::FieldBinding> field(std::string_view alias, std::string_view name) const override {
    auto b = table_.field(alias, name);
    if (b) slots_.push_back(b->index);
    return b;
  }
  std::optional<expr::MemvarBinding> memvar(std::string_view name) const override { return table_.memvar(name); }
  bool has_alias(std::string_view alias) const override { return table_.has_alias(alias); }
  const std::vector<int>& slots() const { return slots_; }

 private:
  TableResolver table_;
  mutable std::vector<int> slots_;
};

}  // namespace

std::unique_ptr<WorkArea::Order> WorkArea::new_order(std::unique_ptr<NtxIndex> ntx, expr::Expression key,
                                                     const std::vector<int>& key_slots) const {
  auto o = std::make_unique<Order>(Order{std::move(ntx), nullptr, std::move(key), {}, false});
  o->cursor = std::make_unique<NtxCursor>(*o->ntx);
  o->volatile_key = o->key.is_volatile();
  const auto& fields = table_->fields();
  for (int slot : key_slots) {
    const DbfField& f = fields[static_cast<std::size_t>(slot)];
    o->key_spans.emplace_back(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length));
  }
  std::sort(o->key_spans.begin(), o->key_spans.end());
  o->key_spans.erase(std::unique(o->key_spans.begin(), o->key_spans.end()), o->key_spans.end());
  return o;
}

bool WorkArea::key_may_differ(const Order& o, std::string_view a, std::string_view b) {
  if (o.volatile_key || a.size() != b.size()) return true;
  for (const auto& [offset, length] : o.key_spans) {
    if (offset + length > a.size()) return true;
    if (std::memcmp(a.data() + offset, b.data() + offset, length) != 0) return true;
  }
  return false;
}

bool WorkArea::wants_records(std::size_t from, std::size_t to) const {
  const std::size_t length = table_->record().size();
  for (const auto& o : orders_) {
    if (o->volatile_key) return true;
    for (const auto& [offset, size] : o->key_spans)
      if (offset + size > length || (offset < to && from < offset + size)) return true;
  }
  return false;
}

Result<std::unique_ptr<WorkArea::Order>> WorkArea::make_order(std::unique_ptr<NtxIndex> ntx) {
  KeyFieldsResolver resolver(*table_, alias_);
  auto key = expr::Expression::compile(ntx->key_expr(), resolver);
  if (!key.ok()) {
    Error e = key.take_error();
    e.file = ntx->path();
    return e;
  }
  return new_order(std::move(ntx), std::move(*key), resolver.slots());
}

Result<std::string> WorkArea::key_of(const Order& o, std::string_view record) const {
  RawRecordSource src(*table_, record);
  expr::Env env;
  env.records = &src;
  Error err;
  const xbase::Value* v = o.key.evaluate_ref(env, &err);
  if (!v) {
    err.file = o.ntx->path();
    return err;
  }
  // A text key (nearly every key) is cut or padded straight from the text.
  if (v->is_string()) return o.ntx->normalize_key(v->str());
  auto bytes = index_key_bytes(*v, o.ntx->key_size(), o.ntx->key_decimals());
  if (!bytes.ok()) return bytes;
  return o.ntx->normalize_key(*bytes);
}

Result<std::string> WorkArea::current_key(int n) {
  if (n == 0) n = order_;
  if (n < 1 || n > index_count())
    return make_error(ErrorKind::kArgument, "no index number " + std::to_string(n), table_->path(), "key");
  return key_of(*orders_[static_cast<std::size_t>(n - 1)], table_->record());
}

Status WorkArea::add_index(const std::string& path) {
  LORGIS_TRY(commit());
  NtxOpenOptions opt;
  opt.shared = table_->mode() == ShareMode::kShared;
  opt.read_only = table_->mode() == ShareMode::kReadOnly;
  auto ntx = NtxIndex::open(path, opt);
  if (!ntx.ok()) return ntx.take_error();
  auto o = make_order(std::move(*ntx));
  if (!o.ok()) return o.take_error();
  orders_.push_back(std::move(*o));
  if (order_ == 0) {
    order_ = 1;
    if (scope_top_) orders_[0]->cursor->set_scope_top(scope_top_);
    if (scope_bottom_) orders_[0]->cursor->set_scope_bottom(scope_bottom_);
    return sync_cursor();
  }
  return ok_status();
}

namespace {

// The header of an index on `key_expr` compiled as `key`.
Result<NtxSpec> key_spec(const expr::Expression& key, std::string_view key_expr, bool unique,
                         const std::string& path) {
  if (key.width() <= 0 || key.width() > 256)
    return make_error(ErrorKind::kArgument, "index key has no fixed width: " + std::string(key_expr), path,
                      "index");
  NtxSpec desc;
  desc.key_expr = std::string(key_expr);
  desc.key_size = static_cast<std::uint16_t>(key.width());
  desc.key_decimals =
      static_cast<std::uint16_t>(key.type() == xbase::Type::kNumeric && key.decimals() > 0 ? key.decimals() : 0);
  desc.unique = unique;
  return desc;
}

// Adds the key of record `recno` (its bytes `record`, laid out as
// `table`'s) to `entries`; `other_key` holds a key that is not text.
Status append_key(const expr::Expression& key, const NtxSpec& desc, const DbfTable& table, std::uint32_t recno,
                  std::string_view record, NtxEntries& entries, std::string& other_key) {
  RawRecordSource src(table, record);
  expr::Env env;
  env.records = &src;
  Error err;
  const xbase::Value* v = key.evaluate_ref(env, &err);
  if (!v) return err;
  // A text key is taken as it is, without a copy; every key is cut or
  // padded to the key length as it goes in.
  std::string_view k;
  if (v->is_string()) {
    k = v->str();
  } else {
    auto bytes = index_key_bytes(*v, desc.key_size, desc.key_decimals);
    if (!bytes.ok()) return bytes.take_error();
    other_key = std::move(*bytes);
    k = other_key;
  }
  k = k.substr(0, desc.key_size);
  entries.keys += k;
  entries.keys.append(desc.key_size - k.size(), ' ');
  entries.recnos.push_back(recno);
  return ok_status();
}

// The fields a key reads, as a layout check: keys gathered over one table
// stand for another's only where these are the same.
std::vector<DbfField> key_fields(const DbfTable& table, const std::vector<int>& slots) {
  std::vector<DbfField> out;
  for (int slot : slots) out.push_back(table.fields()[static_cast<std::size_t>(slot)]);
  return out;
}

bool same_fields(const std::vector<DbfField>& a, const std::vector<DbfField>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DbfField& x, const DbfField& y) {
    return x.name == y.name && x.type == y.type && x.length == y.length && x.decimals == y.decimals &&
           x.offset == y.offset;
  });
}

}  // namespace

struct IndexKeys::State {
  std::string alias;
  std::string key_expr;
  expr::Expression key;
  NtxSpec desc;
  std::vector<DbfField> fields;
  std::size_t record_length = 0;
  NtxEntries entries;
  bool unusable = false;  // a record taken out of order, or a key not made
  std::string other_key;
};

IndexKeys::IndexKeys() = default;
IndexKeys::IndexKeys(IndexKeys&&) noexcept = default;
IndexKeys& IndexKeys::operator=(IndexKeys&&) noexcept = default;
IndexKeys::~IndexKeys() = default;

Result<IndexKeys> IndexKeys::start(const DbfTable& table, std::string alias, std::string_view key_expr,
                                   std::uint32_t records) {
  KeyFieldsResolver resolver(table, alias);
  auto key = expr::Expression::compile(key_expr, resolver);
  if (!key.ok()) return key.take_error();
  // A key whose value differs between calls (DATE()) is not known from
  // the record alone.
  if (key->is_volatile())
    return make_error(ErrorKind::kUnsupported, "index key is not one of the record alone: " + std::string(key_expr),
                      table.path(), "index");
  auto desc = key_spec(*key, key_expr, false, table.path());
  if (!desc.ok()) return desc.take_error();
  IndexKeys k;
  k.state_ = std::unique_ptr<State>(new State{std::move(alias), std::string(key_expr), std::move(*key),
                                              std::move(*desc), key_fields(table, resolver.slots()),
                                              table.header().record_length, {}, false, {}});
  k.state_->entries.keys.reserve(static_cast<std::size_t>(records) * k.state_->desc.key_size);
  k.state_->entries.recnos.reserve(records);
  return k;
}

void IndexKeys::take(const DbfTable& table, std::uint32_t recno, std::string_view record) {
  State& s = *state_;
  if (s.unusable) return;
  if (recno != s.entries.size() + 1 || record.size() != s.record_length ||
      !append_key(s.key, s.desc, table, recno, record, s.entries, s.other_key).ok())
    s.unusable = true;
}

std::uint32_t IndexKeys::count() const { return state_ ? static_cast<std::uint32_t>(state_->entries.size()) : 0; }

Status WorkArea::create_index(const std::string& path, std::string_view key_expr, bool unique,
                              IndexKeys* gathered) {
  LORGIS_TRY(commit());
  std::unique_ptr<IndexKeys::State> keys = gathered ? std::move(gathered->state_) : nullptr;
  KeyFieldsResolver resolver(*table_, alias_);
  auto key = expr::Expression::compile(key_expr, resolver);
  if (!key.ok()) return key.take_error();
  auto header = key_spec(*key, key_expr, unique, path);
  if (!header.ok()) return header.take_error();
  const NtxSpec& desc = *header;
  NtxOpenOptions opt;
  opt.shared = table_->mode() == ShareMode::kShared;
  auto count = table_->record_count();
  if (!count.ok()) return count.take_error();
  std::uint32_t keep = table_->eof() ? 0 : table_->recno();
  NtxEntries entries;
  if (keys && !keys->unusable && keys->key_expr == key_expr && keys->alias == alias_ &&
      keys->desc.key_size == desc.key_size && keys->desc.key_decimals == desc.key_decimals &&
      keys->record_length == table_->header().record_length && keys->entries.size() == *count &&
      same_fields(keys->fields, key_fields(*table_, resolver.slots()))) {
    entries = std::move(keys->entries);
  } else {
    entries.keys.reserve(static_cast<std::size_t>(*count) * desc.key_size);
    entries.recnos.reserve(*count);
    RecordScan scan(*table_);
    std::string other_key;
    for (std::uint32_t r = 1; r <= *count; ++r) {
      auto rec = scan.record(r);
      if (!rec.ok()) return rec.take_error();
      LORGIS_TRY(append_key(*key, desc, *table_, r, *rec, entries, other_key));
    }
  }
  keys.reset();
  auto ntx = NtxIndex::create(path, desc, std::move(entries), opt);
  if (!ntx.ok()) return ntx.take_error();
  orders_.push_back(new_order(std::move(*ntx), std::move(*key), resolver.slots()));
  order_ = index_count();
  LORGIS_TRY(table_->go_to(keep ? keep : *count + 1));
  return sync_cursor();
}

Status WorkArea::clear_indexes() {
  LORGIS_TRY(commit());
  Status first;
  for (auto& o : orders_) {
    Status s = o->ntx->flush();
    if (!s.ok() && first.ok()) first = std::move(s);
  }
  orders_.clear();
  order_ = 0;
  return first;
}

Status WorkArea::set_order(int n) {
  LORGIS_TRY(set_order_to_seek(n));
  return sync_cursor();
}

Status WorkArea::set_order_to_seek(int n) {
  if (n < 0 || n > index_count())
    return make_error(ErrorKind::kArgument, "no index number " + std::to_string(n), table_->path(), "order");
  LORGIS_TRY(commit());
  order_ = n;
  if (Order* o = controlling()) {
    o->cursor->set_scope_top(scope_top_);
    o->cursor->set_scope_bottom(scope_bottom_);
  }
  return ok_status();
}

Status WorkArea::reindex() {
  LORGIS_TRY(commit());
  std::uint32_t keep = table_->eof() ? 0 : table_->recno();
  LORGIS_TRY(rebuild_orders());
  auto count = table_->record_count();
  if (!count.ok()) return count.take_error();
  LORGIS_TRY(table_->go_to(keep ? keep : *count + 1));
  return sync_cursor();
}

// Builds every open index anew from the table's records.
Status WorkArea::rebuild_orders() {
  auto count = table_->record_count();
  if (!count.ok()) return count.take_error();
  RecordScan scan(*table_);
  for (auto& o : orders_) {
    Order& ord = *o;
    LORGIS_TRY(ord.ntx->build(*count, [&](std::uint32_t r) -> Result<std::string> {
      auto rec = scan.record(r);
      if (!rec.ok()) return rec.take_error();
      return key_of(ord, *rec);
    }));
  }
  return ok_status();
}

// --- Index maintenance --------------------------------------------------------

Status WorkArea::on_append(DbfTable&, std::uint32_t recno, std::string_view record) {
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    auto key = key_of(*orders_[i], record);
    Status s = key.ok() ? Status() : Status(key.take_error());
    if (s.ok()) {
      auto added = orders_[i]->ntx->insert(*key, recno);
      if (!added.ok()) s = added.take_error();
    }
    if (!s.ok()) {
      // Take the entry out of the indexes that already have it.
      for (std::size_t j = 0; j < i; ++j) {
        auto k = key_of(*orders_[j], record);
        if (k.ok()) (void)orders_[j]->ntx->remove(*k, recno);
      }
      return s;
    }
  }
  return ok_status();
}

Status WorkArea::on_replace(DbfTable&, std::uint32_t recno, std::string_view old_record,
                            std::string_view new_record) {
  // The keys moved so far, to move back should a later order fail: most
  // replaces move none, and then nothing is kept.
  struct Moved {
    std::size_t order;
    std::string before, after;
  };
  std::vector<Moved> done;
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    if (!key_may_differ(*orders_[i], old_record, new_record)) continue;
    auto before = key_of(*orders_[i], old_record);
    auto after = before.ok() ? key_of(*orders_[i], new_record) : Result<std::string>(before.error());
    Status s = after.ok() ? Status() : Status(after.take_error());
    const bool moves = s.ok() && *before != *after;
    if (moves) {
      s = orders_[i]->ntx->replace(*before, *after, recno);
      if (s.ok() && static_cast<int>(i) == order_ - 1 && recno == table_->recno()) moved_key_ = true;
    }
    if (!s.ok()) {
      for (const Moved& m : done) (void)orders_[m.order]->ntx->replace(m.after, m.before, recno);
      return s;
    }
    if (moves) done.push_back({i, std::move(*before), std::move(*after)});
  }
  return ok_status();
}

Status WorkArea::on_rebuild(DbfTable&) { return rebuild_orders(); }

// --- Record pointer -----------------------------------------------------------

bool WorkArea::visible() {
  if (table_->eof()) return false;
  if (settings_ && settings_->deleted && table_->deleted()) return false;
  if (filter_ && !filter_(*this)) return false;
  return true;
}

Status WorkArea::set_eof() {
  auto count = table_->record_count();
  if (!count.ok()) return count.take_error();
  LORGIS_TRY(table_->go_to(*count + 1));
  eof_ = true;
  return ok_status();
}

Status WorkArea::land_on_cursor() {
  Order* o = controlling();
  if (o->cursor->eof()) return set_eof();
  LORGIS_TRY(table_->go_to(o->cursor->recno()));
  eof_ = table_->eof();
  return ok_status();
}

Status WorkArea::sync_cursor() {
  Order* o = controlling();
  if (!o || table_->eof()) return ok_status();
  auto key = key_of(*o, table_->record());
  if (!key.ok()) return key.take_error();
  return o->cursor->go_to(*key, table_->recno());
}

// One raw step in the controlling order; *end when there is no record that
// way (at the end the area is left at EOF, at the start on its record).
Status WorkArea::step(int dir, bool* end) {
  *end = false;
  if (Order* o = controlling()) {
    LORGIS_TRY(o->cursor->skip(dir));
    if (dir < 0 && o->cursor->bof()) {
      *end = true;
      return ok_status();
    }
    if (o->cursor->eof()) {
      *end = true;
      return set_eof();
    }
    LORGIS_TRY(table_->go_to(o->cursor->recno()));
    eof_ = table_->eof();
    return ok_status();
  }
  // A record below the last count seen is there still (only pack and zap
  // take records away, and they need the table exclusively): a scan reads
  // the header at its end only.
  if (dir > 0 && !table_->eof() && table_->recno() < table_->header().record_count) {
    LORGIS_TRY(table_->go_to(table_->recno() + 1));
    eof_ = table_->eof();
    return ok_status();
  }
  auto count = table_->record_count();
  if (!count.ok()) return count.take_error();
  std::uint32_t r = table_->recno();
  if (dir > 0) {
    if (r >= *count) {
      *end = true;
      return set_eof();
    }
    LORGIS_TRY(table_->go_to(r + 1));
  } else {
    if (r <= 1) {
      *end = true;
      return ok_status();
    }
    LORGIS_TRY(table_->go_to(std::min(r - 1, *count)));
  }
  eof_ = table_->eof();
  return ok_status();
}

Status WorkArea::settle_forward() {
  bool end = false;
  while (!eof_ && !visible()) {
    LORGIS_TRY(step(+1, &end));
    if (end) break;
  }
  return ok_status();
}

Status WorkArea::go_top() {
  LORGIS_TRY(commit());
  found_ = false;
  bof_ = false;
  if (Order* o = controlling()) {
    LORGIS_TRY(o->cursor->go_top());
    LORGIS_TRY(land_on_cursor());
  } else {
    LORGIS_TRY(table_->go_to(1));
    eof_ = table_->eof();
    if (eof_) LORGIS_TRY(set_eof());
  }
  LORGIS_TRY(settle_forward());
  if (eof_) bof_ = true;
  return after_move();
}

Status WorkArea::go_bottom() {
  LORGIS_TRY(commit());
  found_ = false;
  bof_ = false;
  if (Order* o = controlling()) {
    LORGIS_TRY(o->cursor->go_bottom());
    LORGIS_TRY(land_on_cursor());
  } else {
    auto count = table_->record_count();
    if (!count.ok()) return count.take_error();
    LORGIS_TRY(table_->go_to(*count == 0 ? 1 : *count));
    eof_ = table_->eof();
  }
  if (eof_) {
    bof_ = true;
    LORGIS_TRY(set_eof());
    return after_move();
  }
  bool end = false;
  while (!visible()) {
    LORGIS_TRY(step(-1, &end));
    if (end) {
      // Nothing visible at all.
      LORGIS_TRY(set_eof());
      bof_ = true;
      break;
    }
  }
  return after_move();
}

Status WorkArea::skip(std::int64_t n) {
  LORGIS_TRY(commit());
  found_ = false;
  bof_ = false;
  if (n == 0) {
    LORGIS_TRY(table_->reread());
    return after_move();
  }
  bool end = false;
  if (n > 0) {
    for (std::int64_t i = 0; i < n && !eof_; ++i) {
      do {
        LORGIS_TRY(step(+1, &end));
      } while (!end && !visible());
    }
    return after_move();
  }
  for (std::int64_t i = 0; i < -n; ++i) {
    if (eof_) {
      // Back from the end: the last visible record.
      LORGIS_TRY(go_bottom());
      if (eof_) {
        bof_ = true;
        break;
      }
      continue;
    }
    std::uint32_t from = table_->recno();
    do {
      LORGIS_TRY(step(-1, &end));
    } while (!end && !visible());
    if (end) {
      LORGIS_TRY(table_->go_to(from));
      eof_ = table_->eof();
      LORGIS_TRY(sync_cursor());
      bof_ = true;
      break;
    }
  }
  return after_move();
}

Status WorkArea::go_to(std::uint32_t recno) {
  LORGIS_TRY(commit());
  found_ = false;
  bof_ = false;
  LORGIS_TRY(table_->go_to(recno));
  eof_ = table_->eof();
  LORGIS_TRY(sync_cursor());
  return after_move();
}

Status WorkArea::seek(const xbase::Value& key, bool soft, bool last) {
  Order* o = controlling();
  if (!o) return make_error(ErrorKind::kArgument, "seek without a controlling index", table_->path(), "seek");
  auto bytes = index_key_bytes(key, o->ntx->key_size(), o->ntx->key_decimals());
  if (!bytes.ok()) return bytes.take_error();
  return seek_key(*bytes, soft, last);
}

Status WorkArea::seek_key(std::string_view key, bool soft, bool last) {
  LORGIS_TRY(commit());
  found_ = false;
  bof_ = false;
  Order* o = controlling();
  if (!o) return make_error(ErrorKind::kArgument, "seek without a controlling index", table_->path(), "seek");
  LORGIS_TRY(o->cursor->seek(key, soft, last));
  LORGIS_TRY(land_on_cursor());
  found_ = !eof_ && o->cursor->found();
  if (!eof_ && !visible()) {
    LORGIS_TRY(settle_forward());
    // A hidden match does not count; a later visible one still does.
    found_ = !eof_ && o->cursor->key().compare(0, key.size(), key) == 0;
  }
  if (!found_ && !soft && !eof_) LORGIS_TRY(set_eof());
  return after_move();
}

void WorkArea::set_scope_top(std::optional<std::string> value) {
  scope_top_ = std::move(value);
  if (Order* o = controlling()) o->cursor->set_scope_top(scope_top_);
}

void WorkArea::set_scope_bottom(std::optional<std::string> value) {
  scope_bottom_ = std::move(value);
  if (Order* o = controlling()) o->cursor->set_scope_bottom(scope_bottom_);
}

Result<std::uint64_t> WorkArea::key_no() {
  if (Order* o = controlling()) {
    if (eof_) return std::uint64_t{0};
    return o->cursor->key_no();
  }
  if (eof_) return std::uint64_t{0};
  return std::uint64_t{table_->recno()};
}

Result<std::uint64_t> WorkArea::key_count() {
  if (Order* o = controlling()) return o->cursor->key_count();
  auto n = table_->record_count();
  if (!n.ok()) return n.take_error();
  return std::uint64_t{*n};
}

Result<double> WorkArea::position() {
  if (eof_) return 1.0;
  if (Order* o = controlling()) return o->cursor->fraction();
  auto n = table_->record_count();
  if (!n.ok()) return n.take_error();
  if (*n <= 1) return 0.0;
  return static_cast<double>(table_->recno() - 1) / static_cast<double>(*n - 1);
}

// --- Changes -------------------------------------------------------------------

// Writes the record; when that moved it in the controlling order (here or
// in an unlock that wrote it), the cursor follows it to its new key.
Status WorkArea::commit() {
  if (table_->changed()) LORGIS_TRY(table_->commit());
  if (!moved_key_) return ok_status();
  moved_key_ = false;
  return sync_cursor();
}

Status WorkArea::append() {
  LORGIS_TRY(commit());
  LORGIS_TRY(table_->append());
  eof_ = false;
  bof_ = false;
  found_ = false;
  return sync_cursor();
}

Status WorkArea::append_record(std::string_view record) {
  LORGIS_TRY(commit());
  LORGIS_TRY(table_->append_record(record));
  eof_ = false;
  bof_ = false;
  found_ = false;
  return sync_cursor();
}

Status WorkArea::pack() {
  LORGIS_TRY(commit());
  LORGIS_TRY(table_->pack());
  return go_top();
}

Status WorkArea::zap() {
  LORGIS_TRY(commit());
  LORGIS_TRY(table_->zap());
  return go_top();
}

// --- Relations -----------------------------------------------------------------

void WorkArea::drop_relations_to(const WorkArea* child) {
  std::erase_if(relations_, [child](const Relation& r) { return r.child == child; });
}

Status WorkArea::after_move() {
  for (auto& rel : relations_) {
    auto key = rel.key.evaluate(relation_env_);
    if (!key.ok()) return key.take_error();
    WorkArea& child = *rel.child;
    if (child.controlling()) {
      LORGIS_TRY(child.seek(*key));
    } else if (key->is_number()) {
      LORGIS_TRY(child.go_to(static_cast<std::uint32_t>(key->num() < 0 ? 0 : key->num())));
    } else {
      return make_error(ErrorKind::kType, "relation key is not a record number: " + rel.key.text(),
                        child.table().path(), "relation");
    }
  }
  return ok_status();
}

}  // namespace lorgis::storage
