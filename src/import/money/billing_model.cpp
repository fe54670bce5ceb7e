// The payment model of a case year, the check of the stated MODEL_ID and the
// multiple-trauma criterion.
#include "import/money/billing_model.h"

#include <array>
#include <vector>

#include "import/money/billing_checks.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

struct ModelFrom {
  int year, month, model;
};
// Newest first: the first row whose start the date reaches.
constexpr ModelFrom kModels[] = {
    {2025, 1, 13}, {2024, 1, 12}, {2023, 1, 11}, {2022, 1, 10}, {2021, 1, 9}, {2020, 1, 8},
    {2019, 1, 7},  {2018, 1, 6},  {2017, 1, 5},  {2016, 10, 4},
};
constexpr int kModelBefore = 3;

// The first region of T1..T7 holding the diagnosis on the date; 0 none.
// The key is "T<region> " and the code padded or cut to seven bytes; it is
// asked seven times for every diagnosis of a case, so it is laid out once
// on the stack and only the region digit changes.
int region_of(const DatedCopy& ksg_ar, std::string_view code, xbase::Date d) {
  constexpr std::size_t kCode = 7;
  std::array<char, 3 + kCode> key;
  key.fill(' ');
  key[0] = 'T';
  code.copy(key.data() + 3, kCode);
  const std::string_view whole(key.data(), key.size());
  for (int region = 1; region <= 7; ++region) {
    key[1] = static_cast<char>('0' + region);
    if (ksg_ar.find(whole, d)) return region;
  }
  return 0;
}

}  // namespace

int payment_model(xbase::Date date_end) {
  for (const ModelFrom& m : kModels)
    if (date_end >= xbase::Date::from_ymd(m.year, m.month, 1)) return m.model;
  return kModelBefore;
}

bool FDEFPLT(const DatedCopy& ksg_ar, std::string_view cod_mkb, std::string_view cod_mkb1,
             std::string_view cod_mkb2, xbase::Date date_end) {
  const int main_region = region_of(ksg_ar, xbase::alltrim(cod_mkb), date_end);
  if (main_region == 0) return false;
  std::array<bool, 8> noted{};
  noted[static_cast<std::size_t>(main_region)] = true;
  for (std::string_view list : {cod_mkb1, cod_mkb2}) {
    list = xbase::alltrim(list);
    while (!list.empty()) {
      const std::size_t cut = list.find('_');
      const std::string_view item = xbase::alltrim(list.substr(0, cut));
      list = cut == std::string_view::npos ? std::string_view() : list.substr(cut + 1);
      if (item.empty()) continue;
      if (int r = region_of(ksg_ar, item, date_end); r != 0) noted[static_cast<std::size_t>(r)] = true;
    }
  }
  int count = 0;
  for (bool b : noted) count += b ? 1 : 0;
  return noted[7] || count >= 2;
}

bool FDEFPLT(CheckArgs& a) {
  // The diagnoses as views of the record's bytes; a memo's text is kept by
  // the view of the record and may move when another memo is read, so
  // memos are read as texts of their own.
  const auto memo = [&a](FieldRef f) { return a.rec.type(f) == 'M'; };
  if (memo("COD_MKB"_f) || memo("COD_MKB1"_f) || memo("COD_MKB2"_f))
    return FDEFPLT(a.ref.KSG_AR, a.rec.raw("COD_MKB"_f), a.rec.raw("COD_MKB1"_f), a.rec.raw("COD_MKB2"_f),
                   a.ctx.record.DDATE_END);
  return FDEFPLT(a.ref.KSG_AR, a.rec.raw_view("COD_MKB"_f), a.rec.raw_view("COD_MKB1"_f), a.rec.raw_view("COD_MKB2"_f),
                 a.ctx.record.DDATE_END);
}

Status PCHMODEL_ID(CheckArgs& a) {
  const ImportRecord& r = a.ctx.record;
  if (!billing_group_checked(a) || !(r.LKSG || r.LDIALKSG)) return ok_status();
  const int stated = a.rec.n("MODEL_ID"_f);
  const std::string detail = "(MODEL_ID=" + num_trim(stated) + ")";
  if (stated != payment_model(r.DDATE_END)) report(a, Finding::error(1168, detail));
  if (stated >= 1 && stated <= 9) report(a, Finding::error(1921, detail));
  return ok_status();
}

}  // namespace lorgis::import
