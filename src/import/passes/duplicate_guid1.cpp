// FDUBLGUID1: records that share one GUID1.
#include <algorithm>
#include <optional>
#include <vector>

#include "import/error_list.h"
#include "import/passes/whole_file.h"
#include "import/passes/whole_file_rows.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Writes one pair: the title before the first, the pair number with the
// previous record's line, the current record's line, and a MEK row of kind
// 6 for each. False when a write failed; `err` holds a table failure.
bool write_pair(PassArgs& a, const TextBlock& texts, long pair, const Guid1Row& prev, const Guid1Row& cur,
                std::optional<Error>& err) {
  std::size_t width = 0;
  for (const Guid1Row* r : {&prev, &cur}) {
    if (Status st = a.go(r->recno); !st.ok()) return err = st.error(), false;
    width = std::max(width, patient_names(a).size());
  }
  std::string text = pair == 1 ? std::string("\r\nДубли по Guid1 (заполненным)\r\n\r\n"_cp) : std::string();
  text += xbase::str(static_cast<double>(pair), 6, 0) + "\r\n";
  for (const Guid1Row* r : {&prev, &cur}) {
    if (Status st = a.go(r->recno); !st.ok()) return err = st.error(), false;
    const std::string line = guid1_line(a, width);
    text += line;
    if (!a.write(1, text)) return false;
    text.clear();
    MekRow row;
    row.n_rec = r->recno;
    row.guid1 = std::string(texts.get(r->guid1, 0));
    row.mek_id = 207;
    row.npp_err = pair;
    row.comment = xbase::str(static_cast<double>(pair), 6, 0) + std::string(" Дубль Guid1 "_cp) + line;
    row.prizn = 6;
    if (Status st = write_mek_row(a.mek, row); !st.ok()) return err = st.error(), false;
  }
  return true;
}

}  // namespace

long FDUBLGUID1(PassArgs& a) {
  WorkingRows* all = a.rows("Проверка на дубли по GUID1"_cp);
  if (!all) return -1;
  std::vector<Guid1Row> rows = std::move(all->guid1);  // this pass alone reads them
  const TextBlock& texts = all->texts;
  auto guid1 = [&](const Guid1Row& r) { return texts.get(r.guid1, 0); };
  std::stable_sort(rows.begin(), rows.end(), [&](const Guid1Row& x, const Guid1Row& y) { return guid1(x) < guid1(y); });
  const bool mode_one = a.mode_one();
  long pairs = 0;
  std::size_t first = 0;  // the first record of the group of equal identifiers
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (guid1(rows[i]) != guid1(rows[i - 1])) {
      first = i;
      continue;
    }
    if (mode_one && rows[first].removed && rows[i].removed) continue;
    std::optional<Error> err;
    if (!write_pair(a, texts, ++pairs, rows[i - 1], rows[i], err)) return err ? a.failed(*err) : -1;
  }
  return pairs;
}

}  // namespace lorgis::import
