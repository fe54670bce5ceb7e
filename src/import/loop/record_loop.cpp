// run_record_loop: every record through the step table, its findings written
// to the protocols and the register MEK, and the operator's stop.
#include "import/loop/record_loop.h"

#include "import/loop/record_header.h"
#include "import/loop/record_slice.h"
#include "import/loop/record_steps.h"
#include "text/cp866.h"
#include "xbase/numbers.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

constexpr std::string_view kWarningsPreface =
    "Прием возможен! Но данные требуют дополнит.проверки периода лечения, и(или) даты рождения, и(или) паспортных данных!"_cp;
constexpr std::string_view kEditsPreface =
    "Это не ошибки, а служебная информация! Корректировка полей не влияет на прием файла."_cp;

Status run_steps(std::span<const RecordStep> steps, CheckArgs& a) {
  for (const RecordStep& s : steps)
    if (s.run) LORGIS_TRY(s.run(a));
  return ok_status();
}

void read_fields(RecordView& rec, LoopState& s) {
  s.place = rec.n("PLACE"_f);
  s.usl_ok = rec.n("USL_OK"_f);
  s.disp_typ = rec.n("DISP_TYP"_f);
  s.detail = rec.n("DETAIL"_f);
  s.obr_vis = rec.n("OBR_VIS"_f);
  s.cod_spec = rec.n("COD_SPEC"_f);
}

// The ownership test: the record belongs to the МО of the file.
bool owned(const ImportContext& ctx, RecordView& rec) {
  const int mo = ctx.run.mo;
  if (ctx.run.packet_kind == 2) return rec.n("ATTACH"_f) == mo && rec.n("COD_LPU"_f) != mo;
  return rec.n("COD_LPU"_f) == mo;
}

// A DELETED-5 record in import mode "1" writes no rejection entry.
bool removed_in_mode1(const ImportContext& ctx, RecordView& rec) {
  return rec.n("DELETED"_f) == 5 && ctx.run.import_mode && *ctx.run.import_mode == "1";
}

// The lists and the register MEK themselves: the loop of one process.
class ListsOut final : public FindingsOut {
 public:
  ListsOut(ImportContext& ctx, ImportEnv& env, RecordLoopFiles& f) : ctx_(ctx), env_(env), f_(f) {}

  bool entry(ProtocolList list, const std::string& text) override {
    ProtocolFile& file = list == ProtocolList::kErrors ? f_.errors : list == ProtocolList::kWarnings ? f_.warnings : f_.edits;
    const std::string_view preface = list == ProtocolList::kWarnings ? kWarningsPreface
                                     : list == ProtocolList::kEdits  ? kEditsPreface
                                                                     : std::string_view();
    if (!preface.empty() && !file.written && !FWRERRFILE(env_, ctx_.run.unattended(), file, preface)) return false;
    if (!FWRERRFILE(env_, ctx_.run.unattended(), file, text)) return false;
    file.written = true;
    return true;
  }
  Status mek_row(const MekRow& row) override { return write_mek_row(f_.mek, row); }

 private:
  ImportContext& ctx_;
  ImportEnv& env_;
  RecordLoopFiles& f_;
};

class Writer {
 public:
  Writer(ImportContext& ctx, RecordLoopFiles& f, FindingsOut& out)
      : ctx_(ctx), f_(f), out_(out), add_row_([this](const MekRow& row) { return out_.mek_row(row); }) {}

  // The findings of a record of the МО: its errors to the error list and the
  // register MEK, its warnings and corrections to their lists.
  Result<bool> findings(CheckArgs& a) {
    ImportRecord& r = ctx_.record;
    if (r.AERR.empty() && r.CERRVARNING.empty() && r.CERREDIT.empty()) return true;
    const std::string head = header_first_text(*a.loop.head) + header_second_part(a);
    if (!r.AERR.empty() && !(removed_in_mode1(ctx_, a.rec) && !FERRDELETED(ctx_, r.AERR))) {
      auto lines = FMEK(ctx_, f_.src, add_row_, r.AERR);
      if (!lines) return lines.take_error();
      if (!out_.entry(ProtocolList::kErrors, head + *lines)) return false;
    }
    if (!r.CERRVARNING.empty() && !out_.entry(ProtocolList::kWarnings, head + r.CERRVARNING)) return false;
    if (!r.CERREDIT.empty()) {
      ++ctx_.counts.NKOLEDIT;
      if (!out_.entry(ProtocolList::kEdits, head + r.CERREDIT)) return false;
    }
    return true;
  }

  // A record of another МО: its rejection to the error list and the
  // register MEK (none for a removed record in import mode "1").
  Result<bool> other_mo(CheckArgs& a) {
    RecordView& rec = a.rec;
    const int mo = ctx_.run.mo;
    if (ctx_.run.packet_kind == 2) {
      if (rec.n("ATTACH"_f) != mo)
        report(a, Finding::error(kErrOtherAttach, "(Attach=" + shown_trimmed(rec, "ATTACH") + ")"));
      else if (rec.n("COD_LPU"_f) == mo)
        report(a, Finding::error(kErrOwnMoInPacket2, "(Cod_Lpu=" + shown_trimmed(rec, "COD_LPU") + ")"));
    } else {
      report(a, Finding::error(kErrOtherMo, "(Cod_Lpu=" + shown_trimmed(rec, "COD_LPU") + ")"));
    }
    if (removed_in_mode1(ctx_, rec)) return true;
    auto lines = FMEK(ctx_, f_.src, add_row_, ctx_.record.AERR);
    if (!lines) return lines.take_error();
    return out_.entry(ProtocolList::kErrors, header_first_text(*a.loop.head) + *lines);
  }

 private:
  ImportContext& ctx_;
  RecordLoopFiles& f_;
  FindingsOut& out_;
  std::function<Status(const MekRow&)> add_row_;
};

// The operator's stop: Esc waiting in the keyboard, confirmed by the operator.
bool cancelled(ImportContext& ctx, ImportEnv& env) {
  if (ctx.run.unattended() || !env.escape_typed()) return false;
  env.sound(200, 1);
  env.sound(200, 1);
  return env.dialog.ask("Соообщение|Завершить контроль ведомости ?"_cp, "~Нет|~Да "_cp, 2, 1) == 2;
}

}  // namespace

std::unique_ptr<FindingsOut> lists_out(ImportContext& ctx, ImportEnv& env, RecordLoopFiles& files) {
  return std::make_unique<ListsOut>(ctx, env, files);
}

Result<LoopResult> check_slice(ImportContext& ctx, ImportEnv& env, RecordLoopFiles& files, ReferenceData& ref,
                               const LoopSlice& slice) {
  LoopResult result;
  RecordView rec(files.src);
  ListsOut lists(ctx, env, files);
  Writer writer(ctx, files, slice.out ? *slice.out : lists);
  const xbase::Date today = slice.today ? *slice.today : env.today ? env.today() : xbase::Date();
  HeadParts head;
  auto last = files.src.last_rec();
  if (!last) return last.take_error();
  LORGIS_TRY(files.src.set_order(0));
  if (slice.first > 1) {
    LORGIS_TRY(files.src.go_to(slice.first));
  } else {
    LORGIS_TRY(files.src.go_top());
  }
  while (!files.src.eof()) {
    if (!files.src.deleted()) {
      ++result.records;
      LoopState state;
      state.recno = files.src.recno();
      state.head = &head;
      read_fields(rec, state);
      CheckArgs a{ctx, rec, ref, state, today};
      ctx.reset_record();
      LORGIS_TRY(run_steps(steps_before_ownership(), a));
      state.own = owned(ctx, rec);
      Result<bool> written = true;
      if (state.own) {
        LORGIS_TRY(run_steps(own_record_steps(), a));
        if (state.disp_typ != 0) ++result.dispensary;
        written = writer.findings(a);
      } else {
        ++result.other_mo;
        written = writer.other_mo(a);
      }
      if (!written) return written.take_error();
      LORGIS_TRY(files.src.commit());
      if (!*written) {
        result.end = LoopEnd::kWriteFailed;
        return result;
      }
      if (!slice.out) env.dialog.progress_step(static_cast<long>(state.recno));
      if (cancelled(ctx, env)) {
        result.end = LoopEnd::kCancelled;
        return result;
      }
      if (slice.stop && slice.stop()) {
        result.end = LoopEnd::kCancelled;
        return result;
      }
    }
    if (files.passed) files.passed(rec);
    // A slice ends on its last record: the next is another's.
    if (slice.last != 0 && files.src.recno() >= slice.last) break;
    LORGIS_TRY(files.src.skip());
  }
  return result;
}

Result<LoopResult> run_record_loop(ImportContext& ctx, ImportEnv& env, RecordLoopFiles& files, ReferenceData& ref) {
  ctx.file.NID_GOSPIT = 0;
  // The pass writes the derived fields of almost every record it reads:
  // held back, they go to the working copy a block of records at a time.
  storage::DbfTable& table = files.src.table();
  LORGIS_TRY(table.set_write_behind(true));
  env.loop_workers_used = 1;
  std::optional<Result<LoopResult>> shared = check_in_workers(ctx, env, files, ref);
  Result<LoopResult> result = shared ? std::move(*shared) : check_slice(ctx, env, files, ref, LoopSlice{});
  Status written = table.set_write_behind(false);
  if (result.ok() && !written.ok()) return written.take_error();
  return result;
}

}  // namespace lorgis::import
