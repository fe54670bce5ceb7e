// FDUBLSTAC: duplicate and overlapping stays, dialysis beds and dialysis
// services of one insured person.
#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "import/error_list.h"
#include "import/passes/whole_file.h"
#include "import/passes/whole_file_rows.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using lorgis::text::str;

// The finding on a pair: sanction code and text; code 0 when none.
struct PairFinding {
  int code = 0;
  std::string text;
};

PairFinding stay_finding(const StayRow& p, const StayRow& c) {
  if (p.beg == c.beg && p.end == c.end && (p.end > p.beg || (p.ishod != 0 && c.ishod != 0)))
    return {222, str(" Дубль лечения"_cp)};
  if (p.end > c.beg) {
    const int round_clock = (p.usl_ok == 1) + (c.usl_ok == 1);
    return {round_clock == 2 ? 226 : round_clock == 1 ? 225 : 207, str(" Пересечение сроков лечения"_cp)};
  }
  return {};
}

std::string dialysis_what(const StayRow& p, const StayRow& c) {
  if (c.dial == 2) return str("случаев лечения с проведением перитонеального диализа"_cp);
  if (!p.therapy && !c.therapy) return str("коек по диализу"_cp);
  if (p.therapy && c.therapy) return str("случаев лечения с проведением гемодиализа"_cp);
  return str("лечения (на койке по диализу и случая лечения с проведением гемодиализа)"_cp);
}

// `nearest`: p is the record just before c; only then is the same purpose
// within the month a finding of its own.
PairFinding dialysis_finding(const TextBlock& t, const StayRow& p, const StayRow& c, bool nearest) {
  if (p.beg == c.beg && p.end == c.end) return {222, str(" Дубль "_cp) + dialysis_what(p, c)};
  if (p.end >= c.beg) return {207, str(" Пересечение "_cp) + dialysis_what(p, c)};
  if (nearest && p.text(t, StayRow::kPurpose) == c.text(t, StayRow::kPurpose)) return {207, str(" Кратность "_cp) + dialysis_what(p, c)};
  return {};
}

PairFinding service_finding(const TextBlock& t, const StayRow& p, const StayRow& c) {
  const bool same_service = p.text(t, StayRow::kService) == c.text(t, StayRow::kService);
  if (p.text(t, StayRow::kGuid3) == c.text(t, StayRow::kGuid3) && same_service) {
    if (p.beg == c.beg && p.end == c.end)
      return {222, str(" Дубль записей по услугам диализа одного вида (Medus_Id)"_cp)};
    if (p.end >= c.beg) return {207, str(" Пересечение записей по услугам диализа одного вида (Medus_Id)"_cp)};
  }
  if (p.end >= c.beg)
    return {207, str(" Пересечение записей по услугам диализа "_cp) + (same_service ? str("одного"_cp) : str("разного"_cp)) +
                     str(" вида (Medus_Id)"_cp)};
  return {};
}

PairFinding finding(const TextBlock& t, char group, const StayRow& p, const StayRow& c, bool nearest) {
  if (group == '1') return stay_finding(p, c);
  if (group == '2') return dialysis_finding(t, p, c, nearest);
  return service_finding(t, p, c);
}

class StayPass {
 public:
  explicit StayPass(PassArgs& a) : a_(a) {}

  bool read() {
    WorkingRows* all = a_.rows("Проверка на дубли в КС и ДС"_cp);
    if (!all) return false;
    rows_ = std::move(all->stays);  // this pass alone reads them
    texts_ = &all->texts;
    std::sort(rows_.begin(), rows_.end(),
              [&](const StayRow& x, const StayRow& y) { return x.before(y, *texts_); });
    return true;
  }

  // One pass over the rows of a group and DIAL; false when a write failed.
  // Each record is compared with the person's stay of the latest end so
  // far (the record before it in end order) and then with the person's
  // earlier stays not yet reported that still end on or after its start: a
  // stay lying inside a longer one is reported even when other stays end
  // between them.
  bool pass(char group, int dial) {
    const StayRow* prev = nullptr;
    std::vector<const StayRow*> open;  // the person's stays not reported yet, in end order
    for (const StayRow& cur : rows_) {
      if (cur.group != group || cur.vpolic < 1) continue;
      if ((a_.mode_one() && cur.removed) || cur.extra_bed || cur.dial != dial) continue;
      if (!prev || !cur.same_person(*prev, *texts_) || (group == '2' && cur.vipis_month != prev->vipis_month)) {
        prev = &cur;
        open.assign(1, &cur);
        continue;
      }
      bool reported = false;
      if (PairFinding f = finding(*texts_, group, *prev, cur, true); f.code != 0) {
        if (!write_pair(*prev, cur, f)) return false;
        reported = true;
        std::erase(open, prev);
      }
      for (std::size_t i = open.size(); i-- > 0;) {
        const StayRow* p = open[i];
        if (p->end < cur.beg) break;
        PairFinding f = finding(*texts_, group, *p, cur, false);
        if (f.code == 0) continue;
        if (!write_pair(*p, cur, f)) return false;
        reported = true;
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
      }
      if (!reported) open.push_back(&cur);
      prev = &cur;
    }
    return true;
  }

  long pairs() const { return pairs_; }

 private:
  bool write_pair(const StayRow& p, const StayRow& c, const PairFinding& f) {
    ++pairs_;
    std::size_t width = 0;
    for (const StayRow* r : {&p, &c}) {
      if (Status st = a_.go(r->recno); !st.ok()) return a_.failed(st.error()), false;
      width = std::max(width, patient_names(a_).size());
    }
    std::string text;
    if (pairs_ == 1)
      text = "\r\n" + str("Дубли и(или) пересечение по срокам лечения (по застрахованному населению)"_cp) + "\r\n\r\n";
    text += xbase::str(static_cast<double>(pairs_), 6, 0) + f.text + "\r\n";
    for (const StayRow* r : {&p, &c}) {
      if (Status st = a_.go(r->recno); !st.ok()) return a_.failed(st.error()), false;
      const std::string line = stay_line(a_, width);
      if (!a_.write(1, text + line)) return false;
      text.clear();
      MekRow row;
      row.n_rec = r->recno;
      row.guid1 = RecordView(a_.src).raw("GUID1");
      row.mek_id = f.code;
      row.npp_err = pairs_;
      row.comment = xbase::str(static_cast<double>(pairs_), 6, 0) + f.text + " " + line;
      row.prizn = 1;
      if (Status st = write_mek_row(a_.mek, row); !st.ok()) return a_.failed(st.error()), false;
    }
    return true;
  }

  PassArgs& a_;
  std::vector<StayRow> rows_;
  const TextBlock* texts_ = nullptr;  // of the rows, held by the pass arguments
  long pairs_ = 0;
};

}  // namespace

long FDUBLSTAC(PassArgs& a) {
  StayPass p(a);
  if (!p.read()) return -1;
  const std::pair<char, int> passes[] = {{'1', 0}, {'2', 1}, {'2', 2}, {'3', 1}, {'3', 2}};
  for (const auto& [group, dial] : passes)
    if (!p.pass(group, dial)) return -1;
  return p.pairs();
}

}  // namespace lorgis::import
