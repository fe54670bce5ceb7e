// Tables some old years' forms read beside the statements, opened for the
// time of the report dialog: the polyclinic statements of June 2006 (forms
// 8 to 11 in 2006) and the expertise register (forms 9 and 10 in 2010 and
// 2011). Opened shared and read-only when their files exist; a table that
// is missing is simply not there for the forms.
#pragma once

#include <string>
#include <vector>

#include "app/login.h"

namespace lorgis::forms {

class ExtraTables {
 public:
  ExtraTables(app::Road& road, int form, int year);
  ~ExtraTables();
  ExtraTables(const ExtraTables&) = delete;
  ExtraTables& operator=(const ExtraTables&) = delete;

  const std::vector<std::string>& opened() const { return opened_; }

 private:
  bool open(const std::string& path, const std::string& alias, const std::vector<std::string>& indexes);
  void open_june_2006(const std::string& folder);
  void open_expertise(const std::string& folder);

  app::Road& road_;
  std::vector<std::string> opened_;
};

}  // namespace lorgis::forms
