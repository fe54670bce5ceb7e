// The preparation pass over a working copy, per record in record order
// (records flagged deleted are skipped, as everywhere in the import):
//
//   1 before 202210 a four-character diagnosis ending in "." loses the dot
//   2 NHISTORY and DOCSER upper case (DOCSER trimmed), empty NOVOR "0"
//   3 the working fields reset (table below)
//   4 BED_STAT: bed-days of hospital-type records
//   5 earlier periods of re-sent records -> APR_NOV2 / APR_NOV3
//   6 late submissions of inter-territorial files -> APR_NOV0
//   7 the two sets of sanction fields completed from each other
//   8 the first sanction act per financing insurer -> ANUM_ACT1, ADATE_ACT1
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "import/intake/financing_insurer.h"
#include "import/intake/hospital_kind.h"
#include "import/intake/intake.h"
#include "import/kit/field_key.h"
#include "storage/dbf.h"
#include "storage/dbf_value.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

using storage::WorkArea;
using xbase::Date;
using xbase::Value;

// A working field and the value the pass gives it.
struct Reset {
  std::string_view field;
  Value value;
  std::string_view before = {};  // only in report periods before this one
  bool inter_territorial = false;  // only in inter-territorial files
  int slot = -1;  // in the working copy, found once for the pass
};

// The resets of a pass over records of one layout. Every record takes the
// same bytes: a record laid out aside takes those of each run of adjacent
// reset fields at once, made once for the pass. A field that does not take
// its value is put as a value, which tells so.
struct Resets {
  struct Run {
    std::size_t offset;
    std::string bytes;
  };
  std::vector<Reset> fields;
  std::vector<Run> runs;              // by offset
  std::vector<std::size_t> by_value;  // the fields outside the runs
};

std::vector<Reset> reset_table() {
  const Value zero(0), empty_date{Date()};
  std::vector<Reset> t;
  for (const char* f : {"SUMP", "MUT_FD", "PR", "CATEGORY", "ID_GOSPIT", "OVER_BASE", "DISP_SPEC", "DISP_TYP",
                        "DISP_LEVEL", "DETAIL", "DISP_OPLAT"})
    t.push_back({f, zero});
  t.push_back({"DISPPERIOD", zero, "202304"});
  t.push_back({"SUMZAK", zero});
  t.push_back({"SUMGOSP", zero});
  t.push_back({"N_REG", zero, {}, true});
  for (const char* f : {"KSG_SLUCH", "KPG_SLUCH"}) t.push_back({f, zero});
  t.push_back({"BED_PATHOL", zero, "202304"});
  for (const char* f : {"IDC", "ID_SLUCH", "KSG_OPLAT", "SUMV2", "SUMP2", "TAR1_T2", "TAR1_S2", "MYKPG", "MYKSG"})
    t.push_back({f, zero});
  t.push_back({"CATEG2", zero, "202304"});
  for (const char* f : {"SPEC1_T", "SPEC1_V", "DIAL", "LPU_FROM", "SIZETAR_ID", "CNT_VISIT", "SUMD1_T", "SUMD1_V",
                        "SUMD1_P", "SUMD2_T", "SUMD2_V", "SUMD2_P", "DZP", "KOEF_PRI"})
    t.push_back({f, zero});
  t.push_back({"GZ", Value(" ")});
  t.push_back({"AGE_DISP", Value(-1)});
  t.push_back({"KOEFF", Value(1)});
  t.push_back({"KOEF_IDS", Value("")});
  t.push_back({"SPEC1_FLD", Value("")});
  t.push_back({"LVL", Value("   ")});
  t.push_back({"KVAL", Value(" ")});
  for (const char* f : {"DATE_RUL", "DATE_TAR", "DATE_TAR_D", "TAR1_D", "TAR2_D"}) t.push_back({f, empty_date});
  return t;
}

// The bytes the steps overwrite on the records of a block, kept as they
// were, so that a record whose steps fail is put back as it came: the
// steps write some tens of narrow fields on records thousands of bytes
// wide, so the record is not copied whole beforehand.
class Journal {
 public:
  // A block of `count` records, numbered from 0.
  void start(std::size_t count) {
    entries_.clear();
    old_.clear();
    marks_.assign(count + 1, 0);
  }
  // What is kept between the two belongs to record i.
  void begin_record(std::size_t i) { marks_[i] = marks_[i + 1] = entries_.size(); }
  void end_record(std::size_t i) { marks_[i + 1] = entries_.size(); }
  void keep(char* at, std::size_t n) {
    entries_.push_back({at, n, old_.size()});
    old_.append(at, n);
  }
  // Record i's bytes as they were before its steps (again, if already).
  void undo(std::size_t i) {
    for (std::size_t e = marks_[i + 1]; e > marks_[i]; --e) {
      const Entry& x = entries_[e - 1];
      std::memcpy(x.at, old_.data() + x.old, x.n);
    }
  }

 private:
  struct Entry {
    char* at;
    std::size_t n, old;
  };
  std::vector<Entry> entries_;
  std::string old_;
  std::vector<std::size_t> marks_;  // by record: its first entry; [i + 1] its end
};

// Field access by name on the record being prepared: the current record of
// a work area, or a record of the working copy laid out aside before it is
// written (the fields of `layout`, its bytes at `bytes`). Absent fields read
// as nil.
class Record {
 public:
  explicit Record(WorkArea& a) : area_(&a), layout_(a.table()) {}
  explicit Record(const storage::DbfTable& layout) : layout_(layout) {}
  // The record's bytes at `bytes`; what the steps overwrite is kept in
  // `journal` first, when given.
  void lay_out(char* bytes, Journal* journal = nullptr) {
    bytes_ = bytes;
    journal_ = journal;
  }
  int slot(FieldKey name) const {
    // The names are numbered ("NAME"_f): each keeps its slot at its number,
    // found in the layout the first time it is asked.
    if (name.id >= slots_.size()) slots_.resize(std::max<std::size_t>(name.id + 1, 256), kUnasked);
    int& s = slots_[name.id];
    if (s == kUnasked) s = layout_.field_slot(name.name());
    return s;
  }
  bool has(FieldKey name) const { return slot(name) >= 0; }
  Result<Value> get(FieldKey name) {
    int s = slot(name);
    if (s < 0) return Value();
    if (area_) return area_->get(s);
    const storage::DbfField& f = field(s);
    if (f.type == 'M') return unwritable(f);
    return storage::decode_field(f, std::string_view(bytes_ + f.offset, static_cast<std::size_t>(f.length)));
  }
  Result<double> num(FieldKey name) {
    auto v = get(name);
    if (!v.ok()) return v.take_error();
    return v->is_number() ? v->num() : 0.0;
  }
  Result<Date> date(FieldKey name) {
    auto v = get(name);
    if (!v.ok()) return v.take_error();
    return v->is_date() ? v->date() : Date();
  }
  Result<std::string> text(FieldKey name) {
    auto v = get(name);
    if (!v.ok()) return v.take_error();
    return v->is_string() ? v->str() : std::string();
  }
  // text() without a copy on a record laid out aside: the bytes of a field
  // whose bytes are its text, in place until the field is written. Any
  // other is copied, and kept until the next call.
  Result<std::string_view> text_view(FieldKey name) {
    const int s = slot(name);
    if (!area_ && s >= 0) {
      const storage::DbfField& f = field(s);
      if (f.type != 'N' && f.type != 'D' && f.type != 'L' && f.type != 'M')
        return std::string_view(bytes_ + f.offset, static_cast<std::size_t>(f.length));
    }
    auto t = text(name);
    if (!t.ok()) return t.take_error();
    text_kept_ = std::move(*t);
    return std::string_view(text_kept_);
  }
  Status put(FieldKey name, const Value& v) {
    int s = slot(name);
    return s < 0 ? ok_status() : put(s, v);
  }
  Status put(int s, const Value& v) {
    if (area_) return area_->put(s, v);
    // Laid out aside, a value the field does not take is an error without
    // the storage's wording: the caller prepares such a copy again in the
    // work area, which tells it as the storage does.
    const storage::DbfField& f = field(s);
    if (f.type == 'M') return unwritable(f);
    staged_.assign(static_cast<std::size_t>(f.length), ' ');
    if (storage::encode_field(f, v, staged_.data()) != storage::FieldFit::kOk) return unwritable(f);
    write(static_cast<std::size_t>(f.offset), staged_.data(), staged_.size());
    return ok_status();
  }
  // Every reset of the pass.
  Status reset(const Resets& z) {
    if (area_) {
      for (const Reset& f : z.fields) LORGIS_TRY(area_->put(f.slot, f.value));
      return ok_status();
    }
    for (const Resets::Run& run : z.runs) write(run.offset, run.bytes.data(), run.bytes.size());
    for (std::size_t k : z.by_value) LORGIS_TRY(put(z.fields[k].slot, z.fields[k].value));
    return ok_status();
  }

 private:
  const storage::DbfField& field(int s) const { return layout_.fields()[static_cast<std::size_t>(s)]; }
  // n bytes into the record laid out, from `offset` on.
  void write(std::size_t offset, const char* bytes, std::size_t n) {
    char* at = bytes_ + offset;
    if (journal_) journal_->keep(at, n);
    std::memcpy(at, bytes, n);
  }
  static Error unwritable(const storage::DbfField& f) {
    return make_error(ErrorKind::kArgument, "field " + f.name + " does not take the value", "", "prepare");
  }

  WorkArea* area_ = nullptr;
  const storage::DbfTable& layout_;
  char* bytes_ = nullptr;
  Journal* journal_ = nullptr;
  std::string staged_;
  std::string text_kept_;
  static constexpr int kUnasked = -2;
  mutable std::vector<int> slots_;  // by the names' numbers; -1: not in the layout
};

#define TRY_GET(var, expr)                        \
  auto var##_r = (expr);                          \
  if (!var##_r.ok()) return var##_r.take_error(); \
  auto var = *var##_r

std::string period_of(Date d) { return xbase::dtos(d).substr(0, 6); }

void add_once(std::vector<std::string>& list, const std::string& p) {
  if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
}

// Whether upper case changes a character of `s`.
bool changes_in_upper(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return text::upper(u) != u;
  });
}

// The received values brought to one form: a four-character diagnosis
// loses its trailing dot (before 202210), the history number and the
// document series are upper case, a blank newborn sign reads 0.
Status normalise(Record& r, const ImportContext& ctx) {
  if (ctx.run.CYEARMONTH < "202210" && r.has("COD_MKB"_f)) {
    TRY_GET(mkb, r.text("COD_MKB"_f));
    std::string t(xbase::alltrim(mkb));
    if (t.size() == 4 && t.back() == '.') LORGIS_TRY(r.put("COD_MKB"_f, Value(t.substr(0, 3))));
  }
  // Most values are upper case already: the text is looked at in place,
  // and made again only when it changes.
  if (r.has("NHISTORY"_f)) {
    TRY_GET(h, r.text_view("NHISTORY"_f));
    if (changes_in_upper(h)) LORGIS_TRY(r.put("NHISTORY"_f, Value(text::upper(h))));
  }
  if (r.has("DOCSER"_f)) {
    TRY_GET(d, r.text_view("DOCSER"_f));
    const std::string_view t = xbase::alltrim(d);
    if (t.size() != xbase::rtrim(d).size() || changes_in_upper(t))
      LORGIS_TRY(r.put("DOCSER"_f, Value(text::upper(t))));
  }
  if (r.has("NOVOR"_f)) {
    TRY_GET(n, r.text_view("NOVOR"_f));
    if (xbase::alltrim(n).empty()) LORGIS_TRY(r.put("NOVOR"_f, Value("0")));
  }
  return ok_status();
}

// BED_STAT: the bed days of a hospital or day-hospital record, from its
// dates and hospital kind (a round-the-clock stay of one day counts one); 0
// on every other record.
Status bed_days(Record& r, const ImportContext& ctx) {
  if (!r.has("BED_STAT"_f)) return ok_status();
  LORGIS_TRY(r.put("BED_STAT"_f, Value(0)));
  TRY_GET(place, r.num("PLACE"_f));
  if (!((ctx.run.NVID == 1 && place == 6) || ctx.run.NVID == 2)) return ok_status();
  TRY_GET(purpose, r.text("PURPOSE"_f));
  const int kind = FSTAC_ID(static_cast<int>(place), purpose);
  TRY_GET(beg, r.date("DATE_BEG"_f));
  TRY_GET(end, r.date("DATE_END"_f));
  if (kind == 0 || beg.empty() || end.empty() || beg > end) return ok_status();
  const std::int64_t diff = xbase::date_diff(end, beg);
  const std::int64_t days = kind == 1 ? (diff == 0 ? 1 : diff) : diff + 1;
  return r.put("BED_STAT"_f, Value(static_cast<long>(days)));
}

// The treatment date of the resubmitted and the late periods: the discharge
// date, or the next visit of an interrupted polyclinic visit.
Result<Date> treatment_date(Record& r, const ImportContext& ctx) {
  TRY_GET(vipis, r.date("DATE_VIPIS"_f));
  if (ctx.run.NVID != 1) return vipis;
  TRY_GET(usl_ok, r.num("USL_OK"_f));
  TRY_GET(obr, r.num("OBR_VIS"_f));
  TRY_GET(nxt, r.date("VISIT_NXT"_f));
  if (usl_ok == 3 && (obr == 0 || obr == 1) && !nxt.empty()) return nxt;
  return vipis;
}

// The earlier treatment periods the file resubmits (PR_NOV 1): APR_NOV2
// with DEL_PREV 0, APR_NOV3 with DEL_PREV 9.
Status resent_periods(Record& r, ImportContext& ctx, int month_of_work) {
  if (ctx.run.LMTR || month_of_work < 2) return ok_status();
  TRY_GET(rslt, r.num("RSLT"_f));
  TRY_GET(pr_nov, r.num("PR_NOV"_f));
  TRY_GET(del_prev, r.num("DEL_PREV"_f));
  TRY_GET(vipis, r.date("DATE_VIPIS"_f));
  if (rslt == 0 || pr_nov != 1 || (del_prev != 0 && del_prev != 9) || vipis.empty()) return ok_status();
  TRY_GET(d, treatment_date(r, ctx));
  const std::string p = period_of(d);
  if (p < ctx.run.CYEARMONTH) add_once(del_prev == 0 ? ctx.file.APR_NOV2 : ctx.file.APR_NOV3, p);
  return ok_status();
}

// The window of late submissions starts with January of the year
// of work up to April, and three months back from May.
std::string late_window_start(const ImportContext& ctx, int month_of_work) {
  const std::string year = ctx.run.CYEARMONTH.substr(0, 4);
  if (month_of_work <= 4) return year + "01";
  return period_of(xbase::add_months(ctx.run.first_day, -3));
}

bool exempted(const IntakeOptions& o, const ImportContext& ctx, const std::string& treatment,
              std::string_view policy) {
  for (const LateExemption& e : o.late_exemptions)
    if (e.mo == ctx.run.mo && e.report_period == ctx.run.CYEARMONTH && e.treatment_period == treatment &&
        xbase::alltrim(e.policy) == xbase::alltrim(policy))
      return true;
  return false;
}

bool late_rule_open(const IntakeOptions& o, const ImportContext& ctx, int month_of_work) {
  if (month_of_work >= 2) return true;
  if (ctx.run.NVID != 1 && ctx.run.NVID != 2) return false;
  return std::any_of(o.late_exemptions.begin(), o.late_exemptions.end(), [&](const LateExemption& e) {
    return e.mo == ctx.run.mo && e.report_period == ctx.run.CYEARMONTH;
  });
}

Status late_periods(Record& r, ImportContext& ctx, int month_of_work, const IntakeOptions& o) {
  if (!ctx.run.LMTR || !late_rule_open(o, ctx, month_of_work)) return ok_status();
  TRY_GET(pr_nov, r.num("PR_NOV"_f));
  TRY_GET(rslt, r.num("RSLT"_f));
  TRY_GET(vipis, r.date("DATE_VIPIS"_f));
  if (pr_nov != 0 || rslt == 0 || vipis.empty()) return ok_status();
  TRY_GET(d, treatment_date(r, ctx));
  const std::string p = period_of(d);
  if (!(p < ctx.run.CYEARMONTH)) return ok_status();
  bool admitted = p >= late_window_start(ctx, month_of_work);
  if (!admitted) {
    TRY_GET(policy, r.text("NUMBER"_f));
    admitted = exempted(o, ctx, p, policy);
  }
  if (admitted) add_once(ctx.file.APR_NOV0, p);
  return ok_status();
}

// The two sanction pairs of a record completed from each other: the pair
// left empty (SANK and S_TIP, or SANK2 and S_TIP2) takes the other's values.
Status sanction_pairs(Record& r) {
  if (!r.has("SANK2"_f)) return ok_status();
  TRY_GET(sank, r.num("SANK"_f));
  TRY_GET(sank2, r.num("SANK2"_f));
  if (sank2 != 0 && sank == 0) {
    TRY_GET(tip2, r.get("S_TIP2"_f));
    LORGIS_TRY(r.put("SANK"_f, Value(sank2)));
    LORGIS_TRY(r.put("S_TIP"_f, tip2));
  } else if (sank != 0 && sank2 == 0) {
    TRY_GET(tip, r.get("S_TIP"_f));
    LORGIS_TRY(r.put("SANK2"_f, Value(sank)));
    LORGIS_TRY(r.put("S_TIP2"_f, tip));
  }
  return ok_status();
}

// The first sanction act of each financing insurer in the file, with its
// number (ANUM_ACT1) and date (ADATE_ACT1), from the first record that
// states both for a sanction with S_TIP 1.
Status first_act(Record& r, ImportContext& ctx, std::uint32_t recno) {
  if (ctx.run.LMTR) return ok_status();
  TRY_GET(sank, r.num("SANK"_f));
  TRY_GET(tip, r.num("S_TIP"_f));
  TRY_GET(num, r.text("NUM_ACT"_f));
  TRY_GET(date, r.date("DATE_ACT"_f));
  if (!(sank > 0) || tip != 1 || xbase::alltrim(num).empty() || date.empty()) return ok_status();
  TRY_GET(smo, r.text("COD_SMO"_f));
  const int insurer = FSMOFIN(smo, ctx.run.CYEARMONTH);
  auto& acts = ctx.file.ANUM_ACT1;
  if (std::any_of(acts.begin(), acts.end(), [&](const SanctionAct& a) { return a.insurer == insurer; }))
    return ok_status();
  TRY_GET(guid, r.text("GUID1"_f));
  SanctionAct a{insurer, std::string(xbase::alltrim(num)), {}, recno, std::string(xbase::alltrim(guid))};
  acts.push_back(a);
  a.num_act.clear();
  a.date_act = date;
  ctx.file.ADATE_ACT1.push_back(a);
  return ok_status();
}

// The working fields the pass resets in this run, with their slots in
// `layout`, and their bytes there.
Resets resets_of(const ImportContext& ctx, const storage::DbfTable& layout) {
  Resets resets;
  for (Reset& z : reset_table()) {
    if (!z.before.empty() && !(ctx.run.CYEARMONTH < z.before)) continue;
    if (z.inter_territorial && !ctx.run.LMTR) continue;
    z.slot = layout.field_slot(z.field);
    if (z.slot >= 0) resets.fields.push_back(std::move(z));
  }
  // The fields' bytes in the order they lie, adjacent ones joined.
  std::vector<std::pair<std::size_t, std::string>> placed;
  for (std::size_t k = 0; k < resets.fields.size(); ++k) {
    const Reset& z = resets.fields[k];
    const storage::DbfField& f = layout.fields()[static_cast<std::size_t>(z.slot)];
    std::string bytes(static_cast<std::size_t>(f.length), ' ');
    if (f.type != 'M' && !bytes.empty() &&
        storage::encode_field(f, z.value, bytes.data()) == storage::FieldFit::kOk)
      placed.emplace_back(static_cast<std::size_t>(f.offset), std::move(bytes));
    else
      resets.by_value.push_back(k);
  }
  std::sort(placed.begin(), placed.end());
  for (auto& [offset, bytes] : placed) {
    Resets::Run* last = resets.runs.empty() ? nullptr : &resets.runs.back();
    if (last && last->offset + last->bytes.size() == offset)
      last->bytes += bytes;
    else
      resets.runs.push_back({offset, std::move(bytes)});
  }
  return resets;
}

// Every step of the pass on record `recno` (not flagged deleted).
Status prepare_record(Record& r, ImportContext& ctx, const Resets& resets, int month_of_work,
                      const IntakeOptions& options, std::uint32_t recno) {
  LORGIS_TRY(normalise(r, ctx));
  LORGIS_TRY(r.reset(resets));
  LORGIS_TRY(bed_days(r, ctx));
  LORGIS_TRY(resent_periods(r, ctx, month_of_work));
  LORGIS_TRY(late_periods(r, ctx, month_of_work, options));
  LORGIS_TRY(sanction_pairs(r));
  return first_act(r, ctx, recno);
}

// The same steps in two parts. The steps that change the record alone read
// nothing but the record and the run's settings, so records may go through
// them side by side. The steps that fill the run's lists only read the
// record, fields none of the others write (the periods read the result,
// the kind of submission and the dates; the first act reads the sanction
// pair after it was completed, as it does in the order above), and take
// the records in order.
Status record_steps(Record& r, const ImportContext& ctx, const Resets& resets) {
  LORGIS_TRY(normalise(r, ctx));
  LORGIS_TRY(r.reset(resets));
  LORGIS_TRY(bed_days(r, ctx));
  return sanction_pairs(r);
}

Status list_steps(Record& r, ImportContext& ctx, int month_of_work, const IntakeOptions& options,
                  std::uint32_t recno) {
  LORGIS_TRY(resent_periods(r, ctx, month_of_work));
  LORGIS_TRY(late_periods(r, ctx, month_of_work, options));
  return first_act(r, ctx, recno);
}

}  // namespace

struct RecordPreparation::State {
  const storage::DbfTable& layout;
  ImportContext& ctx;
  const IntakeOptions& options;
  const int month_of_work;
  Resets resets;
  Record record;
  std::string scratch;
  bool whole = true;
  Journal journal;                             // what the block's own steps overwrote
  std::vector<unsigned char> fit;              // by record of the block: its own steps went through

  // Every step on the record at `bytes` in order; the record is left as it
  // was received, and the preparation ends, when one fails.
  bool prepare_one(char* bytes, std::uint32_t recno) {
    // The steps change the record one field at a time: made on a copy, a
    // step that fails leaves the record as it was received.
    scratch.assign(bytes, layout.header().record_length);
    record.lay_out(scratch.data());
    if (!prepare_record(record, ctx, resets, month_of_work, options, recno).ok()) {
      whole = false;
      return false;
    }
    std::memcpy(bytes, scratch.data(), scratch.size());
    return true;
  }
};

RecordPreparation::RecordPreparation(const ImportEnv& env, ImportContext& ctx, const storage::DbfTable& layout,
                                     const IntakeOptions& options)
    : state_(new State{layout, ctx, options, env.settings.NSETMONTH, resets_of(ctx, layout), Record(layout), {},
                       true, {}, {}}) {}

RecordPreparation::~RecordPreparation() = default;

bool RecordPreparation::prepare_block(char* records, std::size_t count, std::uint32_t first_recno) {
  State& st = *state_;
  if (!st.whole) return false;
  if (count == 0) return true;
  const std::size_t len = st.layout.header().record_length;
  st.journal.start(count);
  st.fit.assign(count, 0);
  // The record's own steps first, over the whole block. A record whose
  // step fails is put back as it came.
  for (std::size_t i = 0; i < count; ++i) {
    char* bytes = records + i * len;
    st.journal.begin_record(i);
    if (bytes[0] == '*') continue;
    st.record.lay_out(bytes, &st.journal);
    const bool fit = record_steps(st.record, st.ctx, st.resets).ok();
    st.journal.end_record(i);
    if (fit)
      st.fit[i] = 1;
    else
      st.journal.undo(i);
  }
  // The lists, record by record in order. A record whose steps did not all
  // go through takes every step again as it was received, in the order of
  // the pass, so the lists and the end come as they would record by record
  // (what a failed step had added to a list is added once).
  for (std::size_t i = 0; i < count; ++i) {
    char* bytes = records + i * len;
    if (bytes[0] == '*') continue;
    const auto recno = first_recno + static_cast<std::uint32_t>(i);
    if (st.fit[i]) {
      st.record.lay_out(bytes);
      if (list_steps(st.record, st.ctx, st.month_of_work, st.options, recno).ok()) continue;
      st.journal.undo(i);
    }
    if (st.prepare_one(bytes, recno)) continue;
    // The preparation ends here: the records after it stay as received.
    for (std::size_t k = i + 1; k < count; ++k) st.journal.undo(k);
    return false;
  }
  return true;
}

bool RecordPreparation::whole() const { return state_->whole; }

Status prepare_working_copy(const ImportEnv& env, ImportContext& ctx, WorkArea& src, const IntakeOptions& options) {
  const Resets resets = resets_of(ctx, src.table());
  auto count = src.last_rec();
  if (!count.ok()) return count.take_error();
  const int month_of_work = env.settings.NSETMONTH;
  Record r(src);
  env.dialog.progress_start("Подготовка файла"_cp, static_cast<long>(*count));
  // The pass writes nearly every record it reads: held back, the changes
  // reach the copy a block of records at a time (a copy that is not ours
  // alone is written record by record).
  storage::DbfTable& table = src.table();
  const bool held = table.set_write_behind(true).ok();
  Status s;
  for (std::uint32_t n = 1; n <= *count && s.ok(); ++n) {
    s = src.go_to(n);
    if (!s.ok() || src.deleted()) continue;
    s = prepare_record(r, ctx, resets, month_of_work, options, n);
    if (s.ok()) s = src.commit();
    env.dialog.progress_step(static_cast<long>(n));
  }
  if (held) {
    Status written = table.set_write_behind(false);
    if (s.ok()) s = written;
  }
  env.dialog.progress_end();
  return s;
}

}  // namespace lorgis::import
