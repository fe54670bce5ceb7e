// The reader of the XML fragments a record carries in its text fields
// (ONK_SL, ONK_USL, NAPR, CONS, LEK_PR, MR_USL_N, MED_DEV ...). It is not an
// XML parser: the fragments are written by the МО's own programs in one
// flat form, and the checks read them the way the fund always has:
//
//   fragment_tag(text, "STAD")     the text between the first "<STAD>" and the
//                               first "</STAD>" (FVALTAG), "" when missing
//   read_elements(text, "B_DIAG")
//                               the repeated elements: opening and closing
//                               tags counted literally, equally many and not
//                               zero, then one element after the other
//
// A fragment is broken when its tags of the element do not pair up in
// order (a closing tag first, one missing, a partial "<B_DIAG" or
// "</B_DIAG" without its ">"), when an element holds another of its own
// name, when an element is empty, or when the text is longer than any
// fragment the fund accepts. The reader looks at every character a fixed
// number of times: the time is linear in the text and the memory is the
// list of element views.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace lorgis::import {

// Longest fragment read: a text beyond it is broken (a whole memo field of
// garbage is not read element by element).
inline constexpr std::size_t kMaxFragment = 65535;

struct Elements {
  enum class Shape { kNone, kBroken, kFine };
  Shape shape = Shape::kNone;              // kNone: no tag of the element at all
  std::vector<std::string_view> items;     // inner texts, in order (kFine only)
  bool fine() const { return shape == Shape::kFine; }
};

Elements read_elements(std::string_view text, std::string_view tag);

// FVALTAG over "<tag>" and "</tag>".
std::string fragment_tag(std::string_view text, std::string_view tag);
// The opening "<tag>" is somewhere in the text.
bool has_tag_open(std::string_view text, std::string_view tag);

// A fragment date "YYYY-MM-DD", read with the dashes removed; nullopt when
// it is not a date.
std::optional<xbase::Date> fragment_date(std::string_view value);
// DEFDATEXML: a text of the shape "????-??-??" whose other characters are
// digits, read as YYYYMMDD; anything else (a day that does not exist
// included) gives the empty date.
xbase::Date DEFDATEXML(std::string_view text);

}  // namespace lorgis::import
