#include "import/record_view.h"

#include <cmath>

#include "import/check_kit.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

int RecordView::slot(std::string_view field) const {
  auto it = slots_.find(field);
  if (it != slots_.end()) return it->second;
  int s = src_.table().field_slot(field);
  slots_.emplace(std::string(field), s);
  return s;
}

xbase::Value RecordView::get(std::string_view field) const {
  int s = slot(field);
  if (s < 0) return {};
  auto v = src_.get(s);
  return v.ok() ? std::move(*v) : xbase::Value();
}

std::string RecordView::raw(std::string_view field) const {
  xbase::Value v = get(field);
  return v.is_string() ? v.str() : std::string();
}

std::string RecordView::stored(std::string_view field) const {
  int s = slot(field);
  return s < 0 ? std::string() : std::string(src_.table().field_raw(s));
}

char RecordView::type(std::string_view field) const {
  int s = slot(field);
  return s < 0 ? '\0' : src_.table().fields()[static_cast<std::size_t>(s)].type;
}

std::string RecordView::text(std::string_view field) const { return std::string(xbase::rtrim(raw(field))); }

std::string RecordView::trim(std::string_view field) const { return std::string(xbase::alltrim(raw(field))); }

std::string RecordView::shown(std::string_view field) const {
  int s = slot(field);
  if (s < 0) return {};
  xbase::Value v = get(field);
  const auto& f = src_.table().fields()[static_cast<std::size_t>(s)];
  if (v.is_number()) return xbase::str(v.num(), f.length, f.decimals);
  if (v.is_date()) return dmy(v.date());
  if (v.is_string()) return v.str();
  return {};
}

double RecordView::num(std::string_view field) const {
  xbase::Value v = get(field);
  if (!v.is_number()) return 0.0;
  double d = v.num();
  return std::isfinite(d) ? d : 0.0;
}

int RecordView::n(std::string_view field) const {
  double d = num(field);
  if (d > 2e9 || d < -2e9) return 0;
  return static_cast<int>(d);
}

xbase::Date RecordView::date(std::string_view field) const {
  xbase::Value v = get(field);
  return v.is_date() ? v.date() : xbase::Date();
}

bool RecordView::empty(std::string_view field) const {
  xbase::Value v = get(field);
  if (v.is_string()) return xbase::alltrim(v.str()).empty();
  if (v.is_number()) return v.num() == 0;
  if (v.is_date()) return v.date().empty();
  if (v.is_logical()) return !v.logical();
  return true;
}

Status RecordView::put(std::string_view field, const xbase::Value& v) {
  int s = slot(field);
  if (s < 0) return ok_status();
  return src_.put(s, v);
}

}  // namespace lorgis::import
