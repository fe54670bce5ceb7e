// The reader of the flat XML fragments in a record's text fields: the text of a
// tag and the repeated elements of a list.
#include "import/kit/fragment_reader.h"

#include "app/packed_text.h"
#include "xbase/dates.h"

namespace lorgis::import {

namespace {

bool name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':';
}

enum class Mark { kOther, kOpen, kClose, kPartial };

// What stands at text[at] ('<'): an opening or closing tag of the element,
// a partial one, or something else (another element's tag).
Mark mark_at(std::string_view text, std::size_t at, std::string_view tag, std::size_t& length) {
  std::size_t p = at + 1;
  const bool closing = p < text.size() && text[p] == '/';
  if (closing) ++p;
  if (text.compare(p, tag.size(), tag) != 0) return Mark::kOther;
  p += tag.size();
  if (p < text.size() && text[p] == '>') {
    length = p + 1 - at;
    return closing ? Mark::kClose : Mark::kOpen;
  }
  if (p < text.size() && name_char(text[p])) return Mark::kOther;  // a longer name: "<B_DIAGX>"
  return Mark::kPartial;
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

Elements read_elements(std::string_view text, std::string_view tag) {
  Elements out;
  if (tag.empty()) return out;
  bool any = false, open = false, broken = text.size() > kMaxFragment;
  std::size_t open_at = 0, inner_from = 0;
  for (std::size_t at = text.find('<'); !broken && at != std::string_view::npos; at = text.find('<', at + 1)) {
    std::size_t length = 0;
    const Mark m = mark_at(text, at, tag, length);
    if (m == Mark::kOther) continue;
    any = true;
    if (m == Mark::kPartial) {
      broken = true;
    } else if (m == Mark::kOpen) {
      broken = open;  // an element inside one of its own name
      open = true;
      open_at = at;
      inner_from = at + length;
    } else if (!open) {
      broken = true;  // a closing tag first
    } else {
      open = false;
      // The element's own span, where FVALTAG finds exactly its inner text.
      const std::string_view span = text.substr(open_at, at + length - open_at);
      const std::string_view inner = span.substr(inner_from - open_at, at - inner_from);
      broken = blank(inner);
      out.items.push_back(inner);
    }
    at += length > 0 ? length - 1 : 0;
  }
  if (broken && text.size() > kMaxFragment) any = true;
  if (!any) return out;
  if (broken || open) {
    out.shape = Elements::Shape::kBroken;
    out.items.clear();
  } else {
    out.shape = Elements::Shape::kFine;
  }
  return out;
}

std::string fragment_tag(std::string_view text, std::string_view tag) {
  std::string open, close;
  open.reserve(tag.size() + 2);
  open.append("<").append(tag).append(">");
  close.reserve(tag.size() + 3);
  close.append("</").append(tag).append(">");
  return app::FVALTAG(text, open, close);
}

bool has_tag_open(std::string_view text, std::string_view tag) {
  std::string open;
  open.append("<").append(tag).append(">");
  return text.find(open) != std::string_view::npos;
}

std::optional<xbase::Date> fragment_date(std::string_view value) {
  std::string digits;
  for (char c : value)
    if (c != '-') digits.push_back(c);
  if (digits.size() != 8) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  const xbase::Date d = xbase::stod(digits);
  if (d.empty()) return std::nullopt;
  return d;
}

xbase::Date DEFDATEXML(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return {};
  return fragment_date(text).value_or(xbase::Date{});
}

}  // namespace lorgis::import
