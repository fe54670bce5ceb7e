// The protocol lines of corrections and cleared fields, and the detail text of
// a finding.
#include <string>

#include "app/packed_text.h"
#include "import/error_list.h"

namespace lorgis::import {

std::string correction_line(std::string_view credstr, std::string_view field, std::string_view old_value,
                            std::string_view new_value) {
  return app::field_note(field, old_value, new_value, credstr);
}

std::string cleared_line(std::string_view credstr, std::string_view field, std::string_view old_value) {
  std::string s(credstr);
  s += "Очищено поле "_cp;
  s += field;
  s += " (";
  s += "было "_cp;
  s += field;
  s += "=";
  s += old_value;
  s += ")";
  return s;
}

std::string field_detail(std::string_view label, std::string_view value) {
  std::string s = "(";
  s += label;
  s += "=";
  s += value;
  s += ")";
  return s;
}

}  // namespace lorgis::import
