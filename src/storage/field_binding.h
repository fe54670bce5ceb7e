// Binding the names of an expression to the fields of one table, and reading
// them from a raw record: what index keys are compiled and evaluated with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "expr/binding.h"
#include "storage/dbf.h"

namespace lorgis::storage {

// Type, width and decimals an expression sees for a table field.
expr::FieldBinding bind_field(const DbfField& f, int area, int slot);

// Resolves the fields of one table, unqualified or under its alias (or
// FIELD->); knows no memory variables.
class TableResolver : public expr::Resolver {
 public:
  TableResolver(const DbfTable& table, std::string alias) : table_(table), alias_(std::move(alias)) {}
  std::optional<expr::FieldBinding> field(std::string_view alias, std::string_view name) const override;
  std::optional<expr::MemvarBinding> memvar(std::string_view) const override { return std::nullopt; }
  bool has_alias(std::string_view alias) const override;

 private:
  const DbfTable& table_;
  std::string alias_;
};

// Reads fields of the table's layout out of a record's raw bytes (memo
// fields give their block number text).
class RawRecordSource : public expr::RecordSource {
 public:
  RawRecordSource(const DbfTable& table, std::string_view record) : table_(table), record_(record) {}
  Status read(const expr::FieldBinding& field, xbase::Value& out) const override;

 private:
  const DbfTable& table_;
  std::string_view record_;
};

// Visits records by number (for building indexes); moves the table's
// record pointer.
class RecordScan {
 public:
  explicit RecordScan(DbfTable& table) : table_(table) {}
  Result<std::string_view> record(std::uint32_t recno) {
    LORGIS_TRY(table_.go_to(recno));
    return table_.record();
  }

 private:
  DbfTable& table_;
};

}  // namespace lorgis::storage
