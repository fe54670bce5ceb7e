// Form 6's breakdown views: the builders that group the sorted rows into
// sections of total and detail rows, per МО or per financing key.
#include "forms/form6/form6_views.h"

#include <algorithm>
#include <map>

#include "app/statement_views.h"
#include "forms/form6/form6_rows.h"
#include "forms/rows/tariff_titles.h"
#include "text/cp866.h"
#include "xbase/strings.h"

namespace lorgis::forms {

namespace {

using RowRefs = std::vector<const Form6Row*>;
using Lines = std::vector<ViewLine>;

// How a builder lists the rows of a section under its total row.
enum class Detail { kNone, kMo, kInsurer, kKey, kKeyInsurer, kInsurerIsp, kInsurer623 };

// Chosen anew for each pass by builder_for(). `dashed` has no effect in pass 0, where total_name()
// returns the section name as it is.
struct Builder {
  Detail detail = Detail::kNone;
  bool dashed = false;  // the total rows of the split passes are named " -" + label
};

ViewLine empty_line() {
  ViewLine l;
  l.empty = true;
  return l;
}

ViewLine dashes_line() {
  ViewLine l;
  l.dashes = true;
  return l;
}

// Copies the per-capita tariffs of the first row that has them into the
// tariff columns of the line (they are not totalled).
void put_tariffs(const ViewSettings& s, const RowRefs& rows, ViewLine& line) {
  // Columns count from 1 with the name as column 1, so column 3 is cells[1]. The values overwrite
  // what sum_line() has added up there, which is why it calls this after its summing loop.
  const bool outpatient = s.kind == kF6Polyclinic || s.kind == kF6OutpatientDental;
  if (!outpatient && s.kind != kF6Ambulance) return;
  for (const Form6Row* r : rows) {
    // A row with all four tariffs zero is passed over; if no row has one, the summed cells stay as
    // they are.
    if (r->tariff == 0 && r->tariff_a == 0 && r->tariff_c == 0 && r->tariff_d == 0) continue;
    auto put = [&line](int column, Cents v) {
      if (column - 2 < static_cast<int>(line.cells.size())) line.cells[static_cast<std::size_t>(column - 2)] = v;
    };
    put(3, r->tariff);
    if (outpatient) {
      put(5, r->tariff_a);
      put(7, r->tariff_c);
      put(9, r->tariff_d);
    } else {  // the ambulance set has one additional tariff column
      // The single column takes the first non-zero of tariff_d, tariff_a and tariff_c, in that
      // order.
      put(5, r->tariff_d != 0 ? r->tariff_d : r->tariff_a != 0 ? r->tariff_a : r->tariff_c);
    }
    return;
  }
}

// Builds a line from source rows, never from finished lines, so a total and its details are
// computed independently and tariffs are not added twice. Cells beyond the shorter of row and line
// are ignored. `pensioners` is the caller's wish for this line; the columns are filled only if
// s.pens is set too.
ViewLine sum_line(const ViewSettings& s, const RowRefs& rows, std::string name, bool pensioners) {
  ViewLine l;
  l.name = std::move(name);
  l.cells.assign(static_cast<std::size_t>(s.cells), 0);
  Cents payment = 0;
  for (const Form6Row* r : rows) {
    for (std::size_t i = 0; i < r->cells.size() && i < l.cells.size(); ++i) l.cells[i] += r->cells[i];
    payment += r->pens_payment;
  }
  put_tariffs(s, rows, l);
  if (pensioners && s.pens && s.cells >= 2) {
    // The payment, and the row's indexed total with it.
    l.cells[static_cast<std::size_t>(s.cells - 2)] += payment;
    // Column 43 is index 41, as the name column has no cell. With 100 in that column and a payment
    // of 5, the last cell grows by 105 and the one before it by 5.
    l.cells[static_cast<std::size_t>(s.cells - 1)] += l.cells[43 - 2] + payment;
  }
  return l;
}

// Rows grouped by a key in the order the keys first appear.
template <typename Key>
std::vector<RowRefs> runs_by(const RowRefs& rows, Key key) {
  // Equal keys need not be adjacent: codes 7, 3, 7 give the groups {7, 7} and {3}. The order of
  // the input therefore fixes the order of the detail lines, and sorting the rows beforehand is
  // how callers control it. No group is ever empty, so callers may use front() on each; empty
  // input gives no groups.
  std::vector<RowRefs> out;
  std::vector<decltype(key(*rows.front()))> keys;
  for (const Form6Row* r : rows) {
    auto k = key(*r);
    auto it = std::find(keys.begin(), keys.end(), k);
    if (it == keys.end()) {
      keys.push_back(k);
      out.push_back({r});
    } else {
      out[static_cast<std::size_t>(it - keys.begin())].push_back(r);
    }
  }
  return out;
}

std::string own_insurer_name(const ViewSettings& s, const Form6Row& r, bool pad) {
  // Code 0 marks the uninsured, who stand at the level of "-По СМП"; the insurers get a space to
  // sit one level below it.
  const std::string name = (r.insurer_code == 0 ? "-" : " ") + r.insurer;
  return pad ? xbase::padr(name, s.name_width) : name;
}

// FILL623's detail: a row per insurer code, the insurers also summed in "-По СМП".
void insurer_623(const ViewSettings& s, const RowRefs& rows, bool pens, Lines& out) {
  // The rows behind the insurer lines are kept so that "-По СМП" can be summed from them after the
  // loop. For codes 5, 0, 7 the output is "-По СМП" (5 and 7), then 5, then 7, then the uninsured
  // line.
  RowRefs insured;
  Lines insurers, uninsured;
  for (const RowRefs& run : runs_by(rows, [](const Form6Row& r) { return r.insurer_code; })) {
    ViewLine l = sum_line(s, run, own_insurer_name(s, *run.front(), true), pens);
    if (run.front()->insurer_code == 0) {
      uninsured.push_back(std::move(l));
    } else {
      insured.insert(insured.end(), run.begin(), run.end());
      insurers.push_back(std::move(l));
    }
  }
  if (insurers.size() == 1) {
    // A sum over one insurer would repeat its line, so that line takes the dash itself; trimming
    // removes the leading space and the padding first.
    insurers.front().name = "-" + std::string(xbase::alltrim(insurers.front().name));
  } else if (!insurers.empty()) {
    ViewLine all = sum_line(s, insured, std::string("-По СМП"_cp), pens);
    // The insurer lines below carry the same amounts as numbers, so the sum must be text or the
    // table total would count them twice.
    all.text = true;
    out.push_back(std::move(all));
  }
  out.insert(out.end(), insurers.begin(), insurers.end());
  out.insert(out.end(), uninsured.begin(), uninsured.end());
}

// FILL633's detail: per key, per insurer within it.
void key_insurer(const ViewSettings& s, const RowRefs& rows, bool pens, Lines& out) {
  // A key whose only insurer is its own gives one numeric line. Any other key gives a text heading
  // followed by a line per insurer.
  for (const RowRefs& key : runs_by(rows, [](const Form6Row& r) { return r.financing_key; })) {
    ViewLine head = sum_line(s, key, "-" + key.front()->financing_name, pens);
    const auto insurers = runs_by(key, [](const Form6Row& r) { return r.insurer_code; });
    if (insurers.size() == 1) {
      const Form6Row& r = *insurers.front().front();
      // The first two characters of the key are read as an insurer code, so a key starting "07"
      // belongs to insurer 7. A prefix without digits reads as 0.
      const int own = std::atoi(r.financing_key.substr(0, 2).c_str());
      if (r.insurer_code == own) {
        out.push_back(std::move(head));
        continue;
      }
      // With one foreign insurer the heading's figures would equal the line below, so only its
      // name is shown; with several insurers they remain as a text sum.
      head.blank = true;
    }
    head.text = true;
    out.push_back(std::move(head));
    for (const RowRefs& ins : insurers) out.push_back(sum_line(s, ins, " " + ins.front()->insurer, pens));
  }
}

// An empty result means the section has no detail, and build_section() relies on that to leave the
// total row numeric.
Lines details_of(const ViewSettings& s, Detail d, const RowRefs& rows, bool pens) {
  Lines out;
  auto simple = [&](auto key, auto name) {
    for (const RowRefs& run : runs_by(rows, key)) out.push_back(sum_line(s, run, name(*run.front()), pens));
  };
  switch (d) {
    case Detail::kNone: break;
    case Detail::kMo:
      simple([](const Form6Row& r) { return r.mo_code; }, [](const Form6Row& r) { return "-" + r.name; });
      break;
    case Detail::kInsurer:
    case Detail::kInsurerIsp:
      simple([](const Form6Row& r) { return r.insurer_code; }, [](const Form6Row& r) { return "-" + r.insurer; });
      break;
    case Detail::kKey:
      simple([](const Form6Row& r) { return r.financing_key; },
             [](const Form6Row& r) { return "-" + r.financing_name; });
      break;
    case Detail::kKeyInsurer: key_insurer(s, rows, pens, out); break;
    case Detail::kInsurer623: insurer_623(s, rows, pens, out); break;
  }
  return out;
}

// Pass 0 is an unsplit section, passes 1 and 2 are its rows of group "1" and "2", and pass 3 is
// all its rows together.
std::string total_name(const Builder& b, int pass, const std::string& section, const std::string& label) {
  if (pass == 0) return section;
  if (pass == 3) return std::string(b.dashed ? " -Итого по Мед.орг."_cp : "Итого по Мед.орг."_cp);
  return (b.dashed ? " -" : "") + label;
}

// One section (or one pass of it): its total row and its detail rows.
void build_section(Lines& out, const ViewSettings& s, const Builder& b, int pass, const std::string& section,
                   const RowRefs& rows, bool all_text) {
  // Besides omitting the empty pass, this protects the rows.front() below. Before 2013 a split
  // section may have no rows of group "2".
  if (rows.empty()) return;
  if (pass > 0) out.push_back(empty_line());
  // The pensioners' payment is added only where the whole section is summed, so it does not appear
  // in passes 1 and 2.
  const bool pens = pass == 0 || pass == 3;
  ViewLine total = sum_line(s, rows, total_name(b, pass, section, rows.front()->group_label), pens);
  Lines details = details_of(s, b.detail, rows, pens);
  total.text = true;
  // Without details the total row is the only carrier of the amounts and has to stay numeric,
  // unless the whole section is to be text.
  if (details.empty() && !all_text) total.text = false;
  const bool single = b.detail == Detail::kInsurer623 && details.size() == 1;
  // One detail line would show the same figures as the total, so the total keeps only its name.
  if (single) total.blank = true;
  out.push_back(std::move(total));
  for (ViewLine& d : details) {
    if (all_text) d.text = true;
    out.push_back(std::move(d));
  }
}

// In a split view, passes 1 and 3 can use a coarser or different detail than pass 2 and unsplit
// sections: code 614 lists МО in passes 1 and 3 but insurers in pass 2. Without a split view the
// pass makes no difference. An unknown code gets a plain total row.
Builder builder_for(int code, int pass, bool split_view) {
  const bool outer = split_view && (pass == 1 || pass == 3);
  switch (code) {
    case 622: return {Detail::kNone, true};
    case 623: return outer ? Builder{Detail::kNone, true} : split_view ? Builder{Detail::kInsurerIsp, false}
                                                                       : Builder{Detail::kInsurer623, false};
    case 632: return {Detail::kKey, false};
    case 633: return outer ? Builder{Detail::kKey, false} : Builder{Detail::kKeyInsurer, false};
    case 611: return {Detail::kNone, true};
    case 612: return {Detail::kMo, false};
    case 614: return outer ? Builder{Detail::kMo, false} : Builder{Detail::kInsurer, false};
    default: return {};
  }
}

// The order of a section's rows in its third pass.
void resort_third_pass(int code, bool split_view, std::vector<Form6Row>& rows) {
  auto by = [&rows](auto key) {
    std::stable_sort(rows.begin(), rows.end(), [&](const Form6Row& a, const Form6Row& b) { return key(a) < key(b); });
  };
  // The leading space sorts insurers ahead of an uninsured name that starts with a letter,
  // whatever the alphabet says.
  auto insurer = [](const Form6Row& r) { return (r.insurer_code == 0 ? "" : " ") + text::upper(r.insurer); };
  if (code == 632 || (code == 633 && split_view)) by([](const Form6Row& r) { return key_prefix(r); });
  else if (code == 633) by([&](const Form6Row& r) { return key_prefix(r) + insurer(r); });
  else if (code == 623 && !split_view) by(insurer);
}

// The pointers refer into `rows`, which must outlive them and must not be reordered or resized
// while they are in use. An empty `group` selects all rows.
RowRefs refs(const std::vector<Form6Row>& rows, const std::string& group = {}) {
  RowRefs out;
  for (const Form6Row& r : rows)
    if (group.empty() || r.group_code == group) out.push_back(&r);
  return out;
}

// `split` reports that at least one section went through the three passes; walk_with_total() needs
// it to decide on the total for code 622.
struct WalkResult {
  Lines lines;
  bool split = false;
};

// A section is a run of adjacent rows with the same МО or key, unlike the groups of runs_by(). The
// rows must arrive sorted accordingly, since a key that returned later would open a second
// section.
WalkResult walk(bool by_mo, int code, const ViewSettings& s, const std::vector<Form6Row>& rows, bool all_text) {
  WalkResult w;
  const int plain_code = by_mo ? 622 : 611;
  std::size_t i = 0;
  int section_no = 0;
  while (i < rows.size()) {
    std::size_t j = i;
    while (j < rows.size() && (by_mo ? rows[j].mo_code == rows[i].mo_code
                                     : rows[j].financing_key == rows[i].financing_key))
      ++j;
    // A copy, because the third pass reorders the section and `rows` belongs to the caller.
    std::vector<Form6Row> section(rows.begin() + static_cast<std::ptrdiff_t>(i),
                                  rows.begin() + static_cast<std::ptrdiff_t>(j));
    if (section_no++ > 0) {
      w.lines.push_back(empty_line());
      // The plain codes 622 and 611 have no detail rows, so an empty line is enough between their
      // sections; the others also get a row of dashes.
      if (code != plain_code) w.lines.insert(w.lines.end(), {dashes_line(), empty_line()});
    }
    const std::string name = by_mo ? section.front().name : section.front().financing_name;
    const bool has1 = std::any_of(section.begin(), section.end(), [](const Form6Row& r) { return r.group_code == "1"; });
    const bool has2 = std::any_of(section.begin(), section.end(), [](const Form6Row& r) { return r.group_code == "2"; });
    // From 2013 a section is split only if it has rows of both groups; before that, rows of group
    // "1" are enough.
    if (has1 && (has2 || s.year < 2013)) {
      w.split = true;
      ViewLine head;
      head.name = name;
      head.text = head.blank = true;
      w.lines.push_back(std::move(head));
      const bool split_view = s.attachment_split();
      // Passes 1 and 2 are forced to text because pass 3 sums the same rows again, and only one of
      // these may enter the table totals.
      build_section(w.lines, s, builder_for(code, 1, split_view), 1, name, refs(section, "1"), true);
      build_section(w.lines, s, builder_for(code, 2, split_view), 2, name, refs(section, "2"), true);
      // This has to come after the passes above and before refs() below: sorting moves rows under
      // any pointers already taken.
      resort_third_pass(code, split_view, section);
      build_section(w.lines, s, builder_for(code, 3, split_view), 3, name, refs(section), all_text);
    } else {
      build_section(w.lines, s, builder_for(code, 0, s.attachment_split()), 0, name, refs(section), all_text);
    }
    i = j;
  }
  return w;
}

// The total section is made by a second walk over a copy of the rows in which every row carries
// the same section name and key, so that walk() sees a single section.
Lines walk_with_total(bool by_mo, int code, const ViewSettings& s, const std::vector<Form6Row>& rows) {
  WalkResult w = walk(by_mo, code, s, rows, false);
  // A single МО without `lter` needs no overall total. Code 622 gets one only if some section was
  // split.
  const bool wanted = !(s.one_mo && !s.lter) && (code != 622 || w.split);
  if (!wanted || rows.empty()) return w.lines;
  std::vector<Form6Row> all = rows;
  const std::string name(s.lter ? "Всего по области"_cp : "Всего по территории"_cp);
  for (Form6Row& r : all) {
    if (by_mo) {
      r.name = name;
      r.mo_code = 0;
    } else {
      r.financing_name = name;
      r.financing_key = "";
    }
    // With the tariffs cleared, put_tariffs() finds nothing to copy, so from 2013 the first МО's
    // tariffs do not appear as those of the whole selection.
    if (s.year >= 2013) r.tariff = r.tariff_a = r.tariff_c = r.tariff_d = 0;
  }
  // Groups must come first, then the key prefix and the insurer, as the details appear in row
  // order. Code 623 leaves out the prefix because its details are insurers only.
  std::stable_sort(all.begin(), all.end(), [code](const Form6Row& a, const Form6Row& b) {
    auto key = [code](const Form6Row& r) {
      const std::string insurer = (r.insurer_code == 0 ? "" : " ") + text::upper(r.insurer);
      return r.group_code + (code == 623 ? "" : key_prefix(r)) + insurer;
    };
    return key(a) < key(b);
  });
  WalkResult t = walk(by_mo, code, s, all, true);
  w.lines.insert(w.lines.end(), {empty_line(), dashes_line(), empty_line()});
  for (ViewLine& l : t.lines) {
    // This also covers lines that walk() did not mark, so nothing in the total section is counted
    // on top of the sections above.
    l.text = true;
    w.lines.push_back(std::move(l));
  }
  return w.lines;
}

// Takes the first four characters as the year and the next two as the month; a shorter string,
// such as an empty one, is returned unchanged.
std::string month_year(const std::string& dtos) {
  if (dtos.size() < 6) return dtos;
  return app::month_name(std::atoi(dtos.substr(4, 2).c_str())) + ", " + dtos.substr(0, 4) + std::string("г"_cp);
}

}  // namespace

std::vector<ViewLine> FILLPRNLPU(int code, const ViewSettings& s, const std::vector<Form6Row>& rows) {
  return walk_with_total(true, code, s, rows);
}

std::vector<ViewLine> FILLPRNSMO(int code, const ViewSettings& s, const std::vector<Form6Row>& rows) {
  return walk_with_total(false, code, s, rows);
}

std::vector<ViewLine> FILLPRN625(const ViewSettings& s, const std::vector<Form6Row>& rows) {
  Lines out;
  RowRefs insured, uninsured;
  // Each row goes to exactly one part, and order within the parts is kept, so the МО lines appear
  // in the order of the input.
  for (const Form6Row& r : rows) (r.insurer_code == 0 ? uninsured : insured).push_back(&r);
  auto section = [&](const RowRefs& part, std::string name) {
    if (part.empty()) return;
    ViewLine head = sum_line(s, part, std::move(name), true);
    // The МО lines under the heading hold the same amounts as numbers.
    head.text = true;
    out.push_back(std::move(head));
    for (const RowRefs& mo : runs_by(part, [](const Form6Row& r) { return r.mo_code; })) {
      out.push_back(empty_line());
      out.push_back(sum_line(s, mo, mo.front()->name, true));
    }
  };
  section(insured, std::string("-По СМП"_cp));
  if (!uninsured.empty()) {
    out.insert(out.end(), {empty_line(), empty_line()});
    section(uninsured, "-" + uninsured.front()->insurer);
  }
  return out;
}

std::vector<ViewLine> FILLPRN626(const ViewSettings& s, const std::vector<Form6Row>& rows) {
  Lines out;
  // There is no total row above these lines: with several insurers "-По СМП" is the text sum, and
  // a lone insurer is just its own numeric line.
  insurer_623(s, refs(rows), true, out);
  return out;
}

std::vector<ViewLine> FILLID614(const ViewSettings& s, const std::vector<Form6Row>& rows) {
  Lines out;
  for (const RowRefs& key : runs_by(refs(rows), [](const Form6Row& r) { return r.financing_key; })) {
    ViewLine head = sum_line(s, key, "-" + key.front()->financing_name, false);
    // Groups compare the whole date_lech string, while the label shows only its month and year.
    const auto dates = runs_by(key, [](const Form6Row& r) { return r.date_lech; });
    head.text = true;
    // With a single group the heading would repeat the line below it, so its figures are left out.
    head.blank = dates.size() == 1;
    out.push_back(std::move(head));
    out.push_back(empty_line());
    for (const RowRefs& d : dates) out.push_back(sum_line(s, d, " " + month_year(d.front()->date_lech), false));
  }
  return out;
}

std::vector<ViewLine> FILLID622(const ViewSettings& s, const std::vector<Form6Row>& rows) {
  Lines out;
  // The temporary from refs() may vanish before the loop body runs: the groups hold their own
  // copies of the pointers, which lead to the caller's rows.
  for (const RowRefs& d : runs_by(refs(rows), [](const Form6Row& r) { return r.date_lech; }))
    out.push_back(sum_line(s, d, "-" + month_year(d.front()->date_lech), false));
  return out;
}

std::vector<ViewLine> FILLILL1(const ViewSettings& s, const std::vector<Form6Row>& rows) {
  Lines out;
  for (const RowRefs& place : runs_by(refs(rows), [](const Form6Row& r) { return r.settlement_code; }))
    out.push_back(sum_line(s, place, place.front()->settlement, false));
  return out;
}

namespace {

// A row per outer run with the inner runs under it.
template <typename Outer, typename Inner, typename OuterName, typename InnerName>
Lines two_levels(const ViewSettings& s, const std::vector<Form6Row>& rows, Outer outer, Inner inner,
                 OuterName outer_name, InnerName inner_name) {
  Lines out;
  // The inner grouping starts afresh inside each outer group, so one settlement or МО can appear
  // under several headings, each time with only that heading's share.
  for (const RowRefs& run : runs_by(refs(rows), outer)) {
    ViewLine head = sum_line(s, run, outer_name(*run.front()), false);
    head.text = true;
    out.push_back(std::move(head));
    for (const RowRefs& in : runs_by(run, inner)) out.push_back(sum_line(s, in, "-" + inner_name(*in.front()), false));
  }
  return out;
}

}  // namespace

std::vector<ViewLine> FILLILL2(const ViewSettings& s, const std::vector<Form6Row>& rows) {
  return two_levels(
      s, rows, [](const Form6Row& r) { return r.settlement_code; }, [](const Form6Row& r) { return r.mo_code; },
      [](const Form6Row& r) { return r.settlement; }, [](const Form6Row& r) { return r.name; });
}

std::vector<ViewLine> FILLPRN632(const ViewSettings& s, const std::vector<Form6Row>& rows) {
  return two_levels(
      s, rows, [](const Form6Row& r) { return r.mo_code; }, [](const Form6Row& r) { return r.settlement_code; },
      [](const Form6Row& r) { return r.name; }, [](const Form6Row& r) { return r.settlement; });
}

namespace form6_ext {

namespace {

// section_key() and section_name() must be called with the same flag, or sections would be
// labelled from a field they were not grouped by.
std::string section_key(const Form6Row& r, bool by_settlement) {
  return by_settlement ? r.settlement_code : r.financing_key;
}
std::string section_name(const Form6Row& r, bool by_settlement) {
  return by_settlement ? r.settlement : r.financing_name;
}

}  // namespace

// One row per section: the only rows of the table, so they stay numbers.
std::vector<ViewLine> FILLPRN622(const ViewSettings& s, const std::vector<Form6Row>& rows) {
  Lines out;
  for (const RowRefs& mo : runs_by(refs(rows), [](const Form6Row& r) { return r.mo_code; }))
    out.push_back(sum_line(s, mo, mo.front()->name, false));
  return out;
}

std::vector<ViewLine> FILLPRN611(const ViewSettings& s, const std::vector<Form6Row>& rows, bool by_settlement) {
  Lines out;
  // The name is taken from the first row of each group, so rows sharing a key are expected to
  // share its name.
  for (const RowRefs& sec : runs_by(refs(rows), [&](const Form6Row& r) { return section_key(r, by_settlement); }))
    out.push_back(sum_line(s, sec, section_name(*sec.front(), by_settlement), false));
  return out;
}

std::vector<ViewLine> FILLPRN612(const ViewSettings& s, const std::vector<Form6Row>& rows, bool by_settlement) {
  Lines out;
  for (const RowRefs& sec : runs_by(refs(rows), [&](const Form6Row& r) { return section_key(r, by_settlement); })) {
    const auto mos = runs_by(sec, [](const Form6Row& r) { return r.mo_code; });
    ViewLine head = sum_line(s, sec, "-" + section_name(*sec.front(), by_settlement), false);
    head.text = true;
    // One МО would repeat the section's figures, so the heading then shows only the name.
    head.blank = mos.size() == 1;
    out.insert(out.end(), {empty_line(), std::move(head), empty_line()});
    for (const RowRefs& mo : mos) out.push_back(sum_line(s, mo, mo.front()->name, false));
  }
  return out;
}

std::vector<ViewLine> FILLPRN614(const ViewSettings& s, const std::vector<Form6Row>& rows) {
  Lines out;
  for (const RowRefs& key : runs_by(refs(rows), [](const Form6Row& r) { return r.financing_key; })) {
    ViewLine head = sum_line(s, key, "-" + key.front()->financing_name, false);
    // Unlike FILLPRN612, the heading keeps its figures even when only one settlement group
    // follows.
    head.text = true;
    out.insert(out.end(), {empty_line(), std::move(head), empty_line()});
    for (const RowRefs& place : runs_by(key, [](const Form6Row& r) { return r.settlement_code; }))
      out.push_back(sum_line(s, place, xbase::padr(place.front()->settlement, 25), false));
  }
  return out;
}

}  // namespace form6_ext

std::vector<reports::Row> view_rows(const std::vector<ViewLine>& lines, const reports::ColumnSet& set) {
  std::vector<reports::Row> out;
  // Runs parallel to set.columns, the name column included, so cell i of a line uses cols[i + 1].
  // CHANGEN_C gets the same list.
  std::vector<reports::REPCOL> cols;
  for (const reports::ColumnDef& d : set.columns) {
    reports::REPCOL c;
    c.width = d.width;
    c.decimals = d.decimals;
    cols.push_back(std::move(c));
  }
  const int name_width = set.columns.empty() ? 31 : set.columns.front().width;
  for (const ViewLine& l : lines) {
    // Every cell starts as an empty string, so empty lines, blank headings and columns beyond the
    // line's cells need no further handling.
    reports::Row row(set.columns.size(), xbase::Value(std::string()));
    if (l.dashes) row[0] = xbase::Value(std::string(static_cast<std::size_t>(name_width), '-'));
    if (!l.empty && !l.dashes) row[0] = xbase::Value(l.name);
    if (!l.empty && !l.dashes && !l.blank)
      for (std::size_t i = 0; i < l.cells.size() && i + 1 < row.size(); ++i) {
        const reports::REPCOL& c = cols[i + 1];
        // Cells hold hundredths: 12345 becomes 123.45, with the width and decimals of its column.
        row[i + 1] = xbase::Value::number(static_cast<double>(l.cells[i]) / 100.0, c.width, c.decimals);
      }
    out.push_back(std::move(row));
    // The row has to be in `out` already, as CHANGEN_C is given its index. Blank, empty and dashed
    // lines hold no numbers to convert.
    if (l.text && !l.blank && !l.empty && !l.dashes) CHANGEN_C(out, cols, out.size() - 1);
  }
  return out;
}

}  // namespace lorgis::forms
