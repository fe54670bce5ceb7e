// The dispensary duplicate passes: FDUBLDISP (types 1 to 8), FDUBLDISP9
// (in-depth examinations of types 9 and 10) and their printer FPRNDUBL.
#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

#include "app/packed_text_numbers.h"
#include "import/error_list.h"
#include "import/passes/whole_file.h"
#include "import/passes/whole_file_rows.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// The head records of the types `wanted` accepts.
bool read_heads(PassArgs& a, std::string_view title, bool (*wanted)(int typ, int given), int given,
                std::vector<DispRow>& rows) {
  WorkingRows* all = a.rows(title);
  if (!all) return false;
  // The rows are copied, not moved out, because both dispensary passes read this same list.
  for (const DispRow& r : all->disp_heads)
    if (wanted(r.typ, given)) rows.push_back(r);
  return true;
}

// Prints records once each, continuing the running count.
class DuplicatePrinter {
 public:
  // The starting count lets a later pass go on with the numbers of an earlier one.
  DuplicatePrinter(PassArgs& a, long count) : a_(a), count_(count) {}
  bool print(std::uint32_t recno) {
    // A record can belong to several pairs: with A, B and C all equal, the pairs A-B and B-C print
    // three lines, not four. One already printed counts as success.
    if (std::find(printed_.begin(), printed_.end(), recno) != printed_.end()) return true;
    printed_.push_back(recno);
    if (Status st = a_.go(recno); !st.ok()) return a_.failed(st.error()), false;
    count_ = FPRNDUBL(a_, count_);
    // FPRNDUBL gives -1 when its write fails, and the false returned here stops the whole pass.
    return count_ >= 0;
  }
  bool pair(std::uint32_t partner, std::uint32_t record) { return print(partner) && print(record); }
  void next_person() { printed_.clear(); }
  long count() const { return count_; }

 private:
  PassArgs& a_;
  long count_;
  std::vector<std::uint32_t> printed_;  // of the current person only
};

// The partner of a further head record of a person, 0 when it is none.
std::uint32_t partner_of(const DispRow& cur, const DispRow& prev, const std::array<const DispRow*, 11>& first,
                         double age) {
  // Gives 0 for a type not met yet, which can't be mistaken for a record, as record numbers start
  // at 1.
  auto rec = [&](int typ) { return first[static_cast<std::size_t>(typ)] ? first[static_cast<std::size_t>(typ)]->recno : 0; };
  // The sort puts equal records of one type side by side, so looking at the previous one is
  // enough. A type 8 that differs from it may still pair with an earlier type 1, or else type 3.
  if (cur.typ == prev.typ) {
    if (cur.level_key == prev.level_key && cur.age_disp == prev.age_disp) return prev.recno;
    if (cur.typ == 8) return rec(1) ? rec(1) : rec(3);
    return 0;
  }
  // The order of these tests picks the partner: a type 7 at age 3 or more with both types 2 and 4
  // before it pairs with 2. Type 7 needs no age for type 2, while type 4 does.
  if (((cur.typ == 4 && age >= 3) || cur.typ == 7) && rec(2)) return rec(2);
  if (age >= 3 && cur.typ == 7 && rec(4)) return rec(4);
  if ((cur.typ == 3 || cur.typ == 8) && rec(1)) return rec(1);
  if (cur.typ == 8) return rec(3);
  return 0;
}

// One person's head records, sorted: prints every duplicate.
bool person_duplicates(DuplicatePrinter& p, std::span<const DispRow> heads) {
  // Also guards the access to the second record below.
  if (heads.size() < 2) return true;
  const DispRow& second = heads[1];
  const double age = (second.typ == 2 || second.typ == 4 || second.typ == 7)
                         ? app::FCALAGEYM(second.birth, second.vipis, second.age_disp)
                         : 0.0;
  std::array<const DispRow*, 11> first{};
  first[static_cast<std::size_t>(heads[0].typ)] = &heads[0];
  for (std::size_t i = 1; i < heads.size(); ++i) {
    const DispRow& cur = heads[i];
    if (std::uint32_t partner = partner_of(cur, heads[i - 1], first, age); partner != 0)
      if (!p.pair(partner, cur.recno)) return false;
    // Set after the lookup, so a record is never its own partner. Types 1, 3, 8 run like this: 3
    // pairs with 1 and both are printed, then 8 pairs with 1 and only 8 is added.
    if (!first[static_cast<std::size_t>(cur.typ)]) first[static_cast<std::size_t>(cur.typ)] = &cur;
  }
  return true;
}

// Needs the rows sorted by person, since a group ends at the first row of somebody else. The loop
// runs one step past the last row to close the final group; an empty list calls nothing and
// succeeds.
template <typename Fn>
bool each_person(std::vector<DispRow>& rows, DuplicatePrinter& p, Fn fn) {
  std::size_t from = 0;
  for (std::size_t i = 1; i <= rows.size(); ++i) {
    if (i < rows.size() && rows[i].same_person(rows[from])) continue;
    p.next_person();
    if (!fn(std::span<const DispRow>(rows.data() + from, i - from))) return false;
    from = i;
  }
  return true;
}

}  // namespace

// Works on the record the cursor stands on, so the caller must move there first. Returns the new
// count, which is also the number of the line just written.
long FPRNDUBL(PassArgs& a, long count) {
  const std::string line = dispensary_line(a, count + 1);
  std::string text = count == 0 ? std::string("\r\nДубли по случаям диспансеризации и мед.осмотров\r\n"_cp) : std::string();
  if (!a.write(1, text + line)) return -1;
  MekRow row;
  row.n_rec = a.src.recno();
  row.guid1 = RecordView(a.src).raw("GUID1");
  row.mek_id = 222;
  row.npp_err = count + 1;
  row.comment = line;
  row.prizn = 3;
  if (Status st = write_mek_row(a.mek, row); !st.ok()) return a.failed(st.error());
  return count + 1;
}

long FDUBLDISP(PassArgs& a) {
  std::vector<DispRow> rows;
  if (!read_heads(a, "Проверка на дубли в диспансеризации"_cp, [](int typ, int) { return typ >= 1 && typ <= 8; }, 0,
                  rows))
    return -1;
  // The person's fields come first for each_person, then the type, so that lower types are known
  // before higher ones look for a partner. The record number last makes the order the same on
  // every run.
  std::sort(rows.begin(), rows.end(), [](const DispRow& x, const DispRow& y) {
    return std::tie(x.vpolic, x.spolic, x.number, x.novor, x.typ, x.level_key, x.age_disp, x.recno) <
           std::tie(y.vpolic, y.spolic, y.number, y.novor, y.typ, y.level_key, y.age_disp, y.recno);
  });
  DuplicatePrinter p(a, 0);
  if (!each_person(rows, p, [&](std::span<const DispRow> heads) { return person_duplicates(p, heads); })) return -1;
  // Counts printed records, not pairs: a single pair gives 2.
  return p.count();
}

long FDUBLDISP9(PassArgs& a, long count, int disp_typ) {
  std::vector<DispRow> rows;
  if (!read_heads(a, "Проверка на дубли в углубл.диспансеризации взр.нас."_cp,
                  [](int typ, int given) { return typ == given; }, disp_typ, rows))
    return -1;
  std::sort(rows.begin(), rows.end(), [](const DispRow& x, const DispRow& y) {
    return std::tie(x.vpolic, x.spolic, x.number, x.novor, x.level, x.recno) <
           std::tie(y.vpolic, y.spolic, y.number, y.novor, y.level, y.recno);
  });
  DuplicatePrinter p(a, count);
  const bool done = each_person(rows, p, [&](std::span<const DispRow> heads) {
    // Rows of one level are neighbours after the sort, so comparing each with the one before finds
    // them all.
    for (std::size_t i = 1; i < heads.size(); ++i)
      if (heads[i].level == heads[i - 1].level && !p.pair(heads[i - 1].recno, heads[i].recno)) return false;
    return true;
  });
  return done ? p.count() : -1;
}

}  // namespace lorgis::import
