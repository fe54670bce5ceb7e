// The scheme-drug classifier N021 in memory, built once per import on its
// first use: which drug (ID_LEKP) and extra drug identifier (IDLEKP_EXT)
// belong to which therapy scheme (CODE_SH), each row valid from DATEBEG to
// DATEEND (open when empty). The six lookups the drug checks make are
// hash lookups on the day of the case.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/result.h"
#include "storage/workarea.h"
#include "xbase/value.h"

namespace lorgis::import {

struct SchemeDrugRow {
  std::string scheme, drug, ext;  // trimmed
  xbase::Date begin, end;
};

class SchemeDrugs {
 public:
  SchemeDrugs() = default;
  explicit SchemeDrugs(std::vector<SchemeDrugRow> rows);
  static Result<SchemeDrugs> build(storage::WorkArea& n021);

  bool drug(std::string_view drug, xbase::Date day) const;
  // A row of the drug whose scheme begins with the prefix ("gemop").
  bool drug_in_schemes(std::string_view drug, std::string_view prefix, xbase::Date day) const;
  bool pair(std::string_view scheme, std::string_view drug, xbase::Date day) const;
  bool ext(std::string_view ext, xbase::Date day) const;
  bool scheme_ext(std::string_view scheme, std::string_view ext, xbase::Date day) const;
  bool scheme(std::string_view scheme, xbase::Date day) const;

 private:
  template <class Pred>
  bool any(const std::unordered_multimap<std::string, std::size_t>& by, std::string_view key, xbase::Date day,
           Pred pred) const;
  std::vector<SchemeDrugRow> rows_;
  std::unordered_multimap<std::string, std::size_t> by_drug_, by_scheme_, by_ext_;
};

}  // namespace lorgis::import
