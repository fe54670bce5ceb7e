// The default installation with the tables the certificate engine reads
// besides the forms' own, worked in a year of its statements.
#pragma once

#include <initializer_list>
#include <utility>

#include "../forms/forms_on_demo.h"

namespace lorgis::certificates {

class CertificatesOnDemo : public demo::FormsOnDemo {
 protected:
  explicit CertificatesOnDemo(int year = 2025) : FormsOnDemo(year) {
    for (auto [name, indexes] : std::initializer_list<std::pair<const char*, int>>{
             {"OTHER", 1}, {"SUMSMO", 2}, {"SUMSMOM", 1}, {"PCNT", 1}, {"KOEFF", 1}, {"KFT", 1}, {"TARPF", 1},
             {"PLANM", 1}, {"PLANY", 1}, {"MORULE", 0}})
      open(name, name, indexes);
    EXPECT_TRUE(ws.find("LPU")->set_order(2).ok());
  }
};

}  // namespace lorgis::certificates
