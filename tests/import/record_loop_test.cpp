#include <gtest/gtest.h>

#include <set>

#include "import/loop/record_steps.h"
#include "platform/terminal_headless.h"
#include "screen/keys.h"
#include "screen/user_dialog.h"
#include "test_kit.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/numbers.h"

namespace lorgis::import {
namespace {

using testkit::LoopHarness;
using testkit::RecordBuilder;
using testkit::run_cases;
using testkit::with;
using S = std::string;

TEST(RecordLoop, CleanRecordsWriteNothing) {
  LoopHarness h(1, 55, "202405");
  auto r = h.run({RecordBuilder(1, 55, "202405"), RecordBuilder(1, 55, "202405")});
  ASSERT_TRUE(r.ok()) << r.error().describe();
  EXPECT_EQ(r->end, LoopEnd::kDone);
  EXPECT_EQ(r->records, 2);
  EXPECT_EQ(r->other_mo, 0);
  EXPECT_TRUE(h.mek_codes().empty());
  EXPECT_EQ(h.list(1), "");
}

struct OwnershipCase {
  const char* name;
  int packet_kind;
  int cod_lpu, attach;
  int code;  // 0: the record is the МО's
  std::string detail;
};

TEST(RecordLoop, RecordsOfAnotherMoAreRejectedWithTheShortHeader) {
  const OwnershipCase cases[] = {
      {"own records: another МО", 1, 99, 55, 203, "(Cod_Lpu=99)"},
      {"own records: the МО", 1, 55, 77, 0, ""},
      {"attached: another attachment", 2, 99, 77, 410, "(Attach=77)"},
      {"attached: the МО's own record", 2, 55, 55, 412, "(Cod_Lpu=55)"},
      {"attached: performed elsewhere", 2, 99, 55, 0, ""},
  };
  for (const auto& c : cases) {
    LoopHarness h(1, 55, "202405");
    h.ctx.run.packet_kind = c.packet_kind;
    auto r = h.run({RecordBuilder(1, 55, "202405")
                        .set("VPOLIC", 3)
                        .set("NUMBER", S("5056840842123458"))
                        .set("COD_LPU", c.cod_lpu)
                        .set("ATTACH", c.attach)});
    ASSERT_TRUE(r.ok()) << c.name;
    EXPECT_EQ(r->other_mo, c.code ? 1 : 0) << c.name;
    std::vector<int> want;
    if (c.code) want.push_back(c.code);
    EXPECT_EQ(h.mek_codes(), want) << c.name;
    if (c.code) {
      const S expected = "#     1 " + testkit::guid("G202405-1") + " " + S("НП"_cp) + " '5056840842123458', " +
                         S("ИВАНОВ ИВАН ИВАНОВИЧ, д/р 07.03.1951, муж"_cp) + h.ctx.run.CREDSTR + S("Код ошибки "_cp) +
                         xbase::str(c.code, 4, 0) + " " + c.detail + "\r\n";
      EXPECT_EQ(h.list(1), expected) << c.name;
    }
  }
}

TEST(RecordLoop, DeletedFiveInModeOneWritesNoRejectionEntry) {
  for (const char* mode : {"0", "1"}) {
    LoopHarness h(1, 55, "202405");
    h.ctx.run.import_mode = mode;
    auto r = h.run({RecordBuilder(1, 55, "202405").set("COD_LPU", 99).set("DELETED", 5)});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(h.mek_codes().size(), S(mode) == "0" ? 1u : 0u) << mode;
  }
}

TEST(RecordLoop, InvalidSexIsAnErrorOfThePatientInTheHeader) {
  LoopHarness h(1, 55, "202405");
  auto r = h.run({RecordBuilder(1, 55, "202405").set("SEX", 5)});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(h.mek_codes(), std::vector<int>{2});
  EXPECT_NE(h.list(1).find(S("д/р 07.03.1951, пол (SEX='5')"_cp)), S::npos) << h.list(1);
}

TEST(RecordLoop, DeletedRecordsAreSkipped) {
  LoopHarness h(1, 55, "202405");
  ASSERT_TRUE(h.run({}).ok());
}

TEST(RecordLoop, EscConfirmedEndsTheInteractiveRun) {
  for (int answer : {1, 2}) {
    LoopHarness h(1, 55, "202405");
    h.ctx.run.import_mode.reset();
    h.dialog = screen::RecordingDialog({answer, answer});
    h.env.esc_pressed = [] { return true; };
    auto r = h.run({RecordBuilder(1, 55, "202405"), RecordBuilder(1, 55, "202405")});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->end, answer == 2 ? LoopEnd::kCancelled : LoopEnd::kDone) << answer;
    EXPECT_EQ(r->records, answer == 2 ? 1 : 2) << answer;
  }
}

// A keyboard on which the user types while the loop runs: the scripted
// keys come only after the program has looked at the keyboard `quiet`
// times without waiting. Whenever the program waits for a key, what the
// screen shows is kept.
class TypingTerminal : public platform::HeadlessTerminal {
 public:
  explicit TypingTerminal(int quiet) : quiet_(quiet) {}
  int read_key(double seconds) override {
    if (seconds == 0 && looks_ < quiet_) {
      ++looks_;
      return 0;
    }
    if (seconds != 0) waited_on.push_back(text_lines());
    return HeadlessTerminal::read_key(seconds);
  }
  std::vector<std::vector<std::string>> waited_on;

 private:
  int quiet_;
  int looks_ = 0;
};

bool shows(const std::vector<std::string>& lines, const std::string& utf8) {
  for (const std::string& l : lines)
    if (l.find(utf8) != std::string::npos) return true;
  return false;
}

// Interactively the loop looks at the keyboard after every record. Esc typed
// in the middle of a long file, twice and with another key, asks once,
// after two short tones; the keys typed before the question answer nothing.
// "Да" (Enter on the default) ends the loop there, "Нет" (Esc) lets it run
// to the end.
TEST(RecordLoop, EscTypedDuringALongLoopAsksWhetherToEndIt) {
  constexpr int kRecords = 2000, kTypedAfter = 600;
  for (int answer : {screen::K_ENTER, screen::K_ESC}) {
    SCOPED_TRACE(answer);
    LoopHarness h(1, 55, "202405");
    h.ctx.run.import_mode.reset();
    ASSERT_TRUE(h.prepare(std::vector<RecordBuilder>(kRecords, RecordBuilder(1, 55, "202405"))).ok());
    TypingTerminal term(kTypedAfter);
    term.push_keys({screen::K_ESC, screen::K_ESC, 'a'});
    term.push_idle(1);
    term.push_key(answer);
    screen::Screen scr(term);
    screen::ScreenSettings ss;
    screen::WindowManager wm(scr, ss);
    screen::ScreenDialog dialog(wm);
    ImportEnv env(h.settings, h.ws, dialog, h.dir.path() + "/");
    env.today = h.env.today;
    RecordLoopFiles files{*h.src, *h.mek, h.lists[0], h.lists[1], h.lists[2]};
    dialog.progress_start("Проверка файла перс.учета Native.dbf"_cp, kRecords);
    auto r = run_record_loop(h.ctx, env, files, h.ref);
    dialog.progress_end();
    ASSERT_TRUE(r.ok()) << r.error().describe();
    const bool yes = answer == screen::K_ENTER;
    EXPECT_EQ(r->end, yes ? LoopEnd::kCancelled : LoopEnd::kDone);
    EXPECT_EQ(r->records, yes ? kTypedAfter + 1 : kRecords);
    ASSERT_EQ(term.waited_on.size(), 1u) << "one question, answered by the key typed for it";
    EXPECT_TRUE(shows(term.waited_on[0], "Завершить контроль ведомости ?"));
    EXPECT_EQ(term.tones(), (std::vector<platform::HeadlessTerminal::Tone>{{200, 1}, {200, 1}}));
    EXPECT_EQ(term.pending_keys(), 0u);
  }
}

TEST(RecordLoop, PrefacesComeOnceBeforeTheFirstEntryOfTheirList) {
  LoopHarness h(1, 55, "202405");
  RecordBuilder old(1, 55, "202405");
  old.set("DATE", xbase::stod("19200101")).set("KPG", 1);
  auto r = h.run({old, old});
  ASSERT_TRUE(r.ok());
  for (int n : {2, 3}) {
    const S list = h.list(n);
    const S preface = n == 2 ? S("Прием возможен! Но данные требуют дополнит.проверки периода лечения, и(или) даты "
                                 "рождения, и(или) паспортных данных!\r\n"_cp)
                             : S("Это не ошибки, а служебная информация! Корректировка полей не влияет на прием "
                                 "файла.\r\n"_cp);
    EXPECT_EQ(list.find(preface), 0u) << n;
    EXPECT_EQ(list.find(preface, 1), S::npos) << n;
    EXPECT_NE(list.find("#     2 "), S::npos) << n;
  }
  EXPECT_NE(h.list(2).find(S("Подозрительная дата рождения '01.01.1920'"_cp)), S::npos);
  EXPECT_EQ(h.ctx.counts.NKOLEDIT, 2);
}

// The members a record read while the loop did not know what the record
// before it left there (ImportRecord::forget_carried).
std::vector<S> carried_read_while_unknown(const ImportRecord& r) {
  const std::pair<const char*, bool> members[] = {
      {"DDATE_END", r.DDATE_END.read_while_unknown()},       {"DDATE_END0", r.DDATE_END0.read_while_unknown()},
      {"DVISIT_NXT", r.DVISIT_NXT.read_while_unknown()},     {"CYM2", r.CYM2.read_while_unknown()},
      {"LKSG", r.LKSG.read_while_unknown()},                 {"LHMP", r.LHMP.read_while_unknown()},
      {"CKSG_NUM2", r.CKSG_NUM2.read_while_unknown()},       {"LMASTER2", r.LMASTER2.read_while_unknown()},
      {"LPREDST", r.LPREDST.read_while_unknown()},           {"CMEDUS_IDSRC", r.CMEDUS_IDSRC.read_while_unknown()},
      {"NRECBEDFIRST", r.NRECBEDFIRST.read_while_unknown()}, {"LNOVSTAC", r.LNOVSTAC.read_while_unknown()},
  };
  std::vector<S> out;
  for (const auto& [name, read] : members)
    if (read) out.emplace_back(name);
  return out;
}

// A part of the file checked on its own starts with the members an earlier
// record would have left unknown. A record of the МО assigns each of them
// before it reads it; a record of another МО reads none of them: the texts
// of its errors in the register ask for the case end the record before it
// left only when the report period's dictionary lacks the code.
TEST(RecordLoop, ARecordOfTheMoAssignsWhatItCarriesBeforeItReadsIt) {
  const struct {
    const char* name;
    int nvid;
    int cod_lpu;
    std::vector<S> read;
  } cases[] = {
      {"a polyclinic record of the МО", 1, 55, {}},
      {"a hospital record of the МО", 2, 55, {}},
      {"a record of another МО", 1, 99, {}},
  };
  for (const auto& c : cases) {
    LoopHarness h(c.nvid, 55, "202405");
    const std::vector<RecordBuilder> records = {RecordBuilder(c.nvid, 55, "202405"),
                                                RecordBuilder(c.nvid, 55, "202405").set("COD_LPU", c.cod_lpu)};
    ASSERT_TRUE(h.prepare(records).ok()) << c.name;
    std::vector<S> read;
    bool second_checked = false;
    // The first record as the last of the part before; the second starts a part.
    auto passed = [&](RecordView& rec) {
      if (rec.recno() == 1) {
        h.ctx.record.forget_carried();
      } else {
        read = carried_read_while_unknown(h.ctx.record);
        second_checked = h.ctx.record.read_carried_while_unknown() == !read.empty();
      }
    };
    RecordLoopFiles files{*h.src, *h.mek, h.lists[0], h.lists[1], h.lists[2], passed};
    auto r = run_record_loop(h.ctx, h.env, files, h.ref);
    for (auto& l : h.lists) l.close();
    ASSERT_TRUE(r.ok()) << c.name;
    EXPECT_TRUE(second_checked) << c.name;
    EXPECT_EQ(read, c.read) << c.name;
  }
}

TEST(ReferenceData, AMissingTableStopsTheRunNamingIt) {
  storage::Workspace ws;
  auto ref = load_reference_data(workspace_tables(ws), 55);
  ASSERT_FALSE(ref.ok());
  EXPECT_EQ(ref.error().message, S("Невозможно открыть справочник DOC"_cp));
}

TEST(RecordSteps, NamesAreUniqueAndStepsAscend) {
  std::set<std::string_view> names;
  int last = 0;
  for (auto steps : {steps_before_ownership(), own_record_steps()})
    for (const RecordStep& s : steps) {
      EXPECT_TRUE(names.insert(s.name).second) << s.name;
      EXPECT_GE(s.step, last) << s.name;
      last = s.step;
    }
  EXPECT_LT(steps_before_ownership().back().step, 9);
  EXPECT_GT(own_record_steps().front().step, 9);
}

TEST(RecordSteps, EveryStepRunsItsCheckUnlessItSaysWhyNot) {
  for (std::string_view name : steps_not_built()) ADD_FAILURE() << "no function: " << name;
  std::vector<std::string_view> left_empty;
  for (auto steps : {steps_before_ownership(), own_record_steps()})
    for (const RecordStep& s : steps) {
      if (s.run) {
        EXPECT_TRUE(s.empty_because.empty()) << s.name;
      } else {
        left_empty.push_back(s.name);
      }
    }
  // Only the account of inter-territorial files, whose import is refused.
  EXPECT_EQ(left_empty, std::vector<std::string_view>{"CHOKATO_OMS"});
}

TEST(RecordSteps, ChecksOfSomePeriodsRunOnlyInThem) {
  auto broken_drugs = with({{"LEK_PR", xbase::Value(S("abc"))}});
  run_cases({
      {"drug items of a treatment period before 202202 are not read", 1, "202201", broken_drugs, {}},
      {"drug items from 202202", 1, "202202", broken_drugs, {1813}},
  });
}

// The level of care is set on hospital beds when their period is resolved,
// before any check of the case reads it.
TEST(RecordSteps, TheLevelOfCareOfAHospitalBedComesFromItsPeriod) {
  const struct {
    const char* name;
    int nvid;
    int detail;
    const char* lvl;
  } cases[] = {
      {"a round-the-clock bed", 2, 0, "3.1"},
      {"a dialysis service outside the second half of 2022", 2, 3, "   "},
      {"a polyclinic visit", 1, 0, "   "},
  };
  for (const auto& c : cases) {
    LoopHarness h(c.nvid, 55, "202405");
    h.extra_fields = {{"LVL", 'C', 3, 0}};
    h.ctx.file.ACATEGORY = {{"202405", {app::LevelEntry{1, "3.1", 1, 0, 0}, app::LevelEntry{1, "9.9", 3, 0, 0}}}};
    auto r = h.run({RecordBuilder(c.nvid, 55, "202405").set("DETAIL", c.detail)});
    ASSERT_TRUE(r.ok()) << c.name;
    ASSERT_TRUE(h.src->go_to(1).ok());
    EXPECT_EQ(RecordView(*h.src).raw("LVL"), c.lvl) << c.name;
  }
}

}  // namespace
}  // namespace lorgis::import
