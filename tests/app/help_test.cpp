// The help: the help file read and written (also damaged ones), anchors,
// the delivered help text, and the help window run headless.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/help_file.h"
#include "app/help_window.h"
#include "platform/fault_file.h"
#include "platform/file_replace.h"
#include "screen/help_topics.h"
#include "screen/keys.h"
#include "screen/wm_fixture.h"
#include "text/cp866.h"

namespace lorgis::app {
namespace {

namespace sc = lorgis::screen;

std::string cp(std::string_view utf8) { return text::from_utf8(utf8); }

// Two topics; Step2 begins on row 4.
HelpFile sample_help() {
  HelpFile h;
  h.index = {{cp("Общее"), "", 1, 0}, {cp("Второй шаг"), "Step2", 4, 0}, {cp("Месяц"), "Month", 6, 0}};
  h.text = cp(" ОБЩЕЕ\r\n текст 1\r\n\r\n ВТОРОЙ ШАГ           \r\n текст 2\r\n МЕСЯЦ              \r\n текст 3\r\n");
  // The places of the anchors: the blanks after the headings.
  h.index[1].position = static_cast<long>(h.text.find(cp("ВТОРОЙ ШАГ")) + 12);
  h.index[2].position = static_cast<long>(h.text.find(cp("МЕСЯЦ")) + 7);
  return h;
}

TEST(HelpFileTest, RoundTripOfTheInvertedFile) {
  const HelpFile h = sample_help();
  const std::string bytes = help_file_bytes(h);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xAB);  // "T" inverted
  EXPECT_EQ(read_help_bytes(bytes), h);
  const std::string plain = format_help_plain(h, false);
  EXPECT_EQ(plain.substr(0, 22), "TarvoHelp          3\r\n");
  EXPECT_NE(plain.find(cp("Ё 1 0 Общее\r\n")), std::string::npos);
  EXPECT_NE(plain.find(cp("Step2 4 0 Второй шаг\r\n")), std::string::npos);
}

TEST(HelpFileTest, DamagedFilesGiveTheEmptyIndex) {
  const std::string good = format_help_plain(sample_help(), true);
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    const char* name;
    std::string plain;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"foreign", "Hello, world\r\n"},
      {"header only", "TarvoHelp          3\r\n"},
      {"count larger than the index", replaced("         3", "       999")},
      {"count zero", replaced("         3", "         0")},
      {"count not a number", replaced("         3", "         x")},
      {"huge count", replaced("         3", "9999999999")},
      {"truncated index", good.substr(0, good.find("Month"))},
      {"row not a number", replaced("Step2 4 ", "Step2 four ")},
      {"position not a number", replaced("Step2 4 ", "Step2 4 -")},
      {"index line without parts", replaced("Step2 4 ", "Step2")},
  };
  const HelpFile empty = empty_help();
  ASSERT_EQ(empty.index.size(), 1u);
  EXPECT_EQ(empty.index[0].title, cp("Невыбpанный"));
  for (const Case& c : cases) EXPECT_EQ(read_help_bytes(invert_bytes(c.plain)), empty) << c.name;
}

TEST(HelpFileTest, AnchorsArePlacedAndSettled) {
  HelpFile h = sample_help();
  const HelpFile stored = h;
  place_anchors(h);
  EXPECT_NE(h.text.find(cp("ЁStep2")), std::string::npos);
  EXPECT_NE(h.text.find(cp("ЁMonth")), std::string::npos);
  settle_anchors(h);
  EXPECT_EQ(h, stored);
  // A deleted anchor leaves its entry at row 1.
  place_anchors(h);
  h.text.replace(h.text.find(cp("ЁMonth")), 6, "      ");
  settle_anchors(h);
  EXPECT_EQ(h.index[2].row, 1);
  EXPECT_EQ(h.index[1].row, 4);
}

TEST(HelpFileTest, TopicsMatchWithoutRegardToCase) {
  const HelpFile h = sample_help();
  ASSERT_NE(find_help_entry(h, " step2 "), nullptr);
  EXPECT_EQ(find_help_entry(h, "STEP2")->row, 4);
  EXPECT_EQ(find_help_entry(h, "Step"), nullptr);
  EXPECT_EQ(find_help_entry(h, ""), nullptr);
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every topic the program pushes, as the code names it: the screens'
// pushes, the menus' item topics and the protocol views of the import.
std::set<std::string> pushed_topics() {
  // A topic is a quoted word or a number.
  const std::string topic = R"re((?:"(\w+)"|(\d+)))re";
  const std::vector<std::regex> patterns = {
      std::regex(R"re(push_help\()re" + topic + R"re(\))re"),
      std::regex(R"re(HLPPUSH\([^,;]+,\s*(?:xbase::)?Value\()re" + topic + R"re(\)\))re"),
      std::regex(R"re(MenuItem::item\([^;]*?,\s*(?:true|false),\s*Value\()re" + topic + R"re(\)\))re"),
      std::regex(R"re(run\.view\([^;]*,\s*)re" + topic + R"re(\))re"),
  };
  std::set<std::string> topics;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(LORGIS_SOURCE_DIR) + "/src")) {
    if (entry.path().extension() != ".cpp") continue;
    // Only the statements that start with a pattern's call are searched: the
    // patterns end at the statement's ';', and the whole sources are large.
    const std::string whole = read_text(entry.path().string());
    std::string code;
    for (const char* call : {"push_help(", "HLPPUSH(", "MenuItem::item(", "run.view("})
      for (std::size_t at = whole.find(call); at != std::string::npos; at = whole.find(call, at + 1)) {
        const std::size_t end = whole.find(';', at);
        code += whole.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        code += ";\n";
      }
    for (const std::regex& re : patterns)
      for (auto it = std::sregex_iterator(code.begin(), code.end(), re); it != std::sregex_iterator(); ++it)
        topics.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
  }
  return topics;
}

TEST(DeliveredHelpTest, EveryPushedTopicHasAnEntry) {
  auto help = help_from_source(read_text(std::string(LORGIS_SOURCE_DIR) + "/data/help.txt"));
  ASSERT_TRUE(help.has_value());
  const std::set<std::string> topics = pushed_topics();
  for (const char* known : {"Step1", "Step2", "Step4", "Step7", "Month", "Shell", "BrakError", "301", "302"})
    EXPECT_TRUE(topics.count(known)) << "the scan of the code misses " << known;
  for (const std::string& t : topics) {
    const HelpEntry* e = find_help_entry(*help, t);
    ASSERT_NE(e, nullptr) << t;
    EXPECT_GT(e->row, 1) << t << ": its anchor is missing in the text";
  }
  // Lines fit the 70 columns of the help window; anchors are blanked.
  for (const std::string& line : help_lines(help->text)) EXPECT_LE(line.size(), 70u) << line;
  EXPECT_EQ(help->text.find(kHelpAnchor), std::string::npos);
}

// --- the window ---

class HelpWindowTest : public sc::testing::WmTest {
 protected:
  HelpWindowTest() {
    folder = std::filesystem::temp_directory_path() / ("help_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    env.folder = folder.string() + "/";
    // A bound key shows what the window shows at that moment.
    screen.set_key_action(sc::K_ALT_F9, [this] { seen = screen_text(); });
  }
  ~HelpWindowTest() override { std::filesystem::remove_all(folder); }

  std::string screen_text() const {
    std::string all;
    for (int r = 0; r < 25; ++r) all += text(r, 0, 80) + "\n";
    return all;
  }
  std::string hlp() const { return (folder / "tarvo.hlp").string(); }
  void write_sample() { ASSERT_TRUE(platform::replace_whole_file(hlp(), help_file_bytes(sample_help())).ok()); }
  // The first text row of the help window (client row 1).
  std::string first_shown_line() const {
    std::istringstream in(seen);
    std::string line;
    for (int r = 0; std::getline(in, line); ++r)
      if (line.find("Помощь") != std::string::npos) {
        std::getline(in, line);
        std::getline(in, line);
        return line;
      }
    return {};
  }

  std::filesystem::path folder;
  HelpEnv env{wm};
  std::string seen;
};

TEST_F(HelpWindowTest, OpensAtTheRowOfThePushedTopic) {
  write_sample();
  for (const char* topic : {"Step2", "step2"}) {
    sc::HLPPUSH(wm, xbase::Value(topic));
    keys({sc::K_ALT_F9, sc::K_ESC});
    HELP_(env);
    EXPECT_NE(first_shown_line().find("ВТОРОЙ ШАГ"), std::string::npos) << topic << "\n" << seen;
    sc::HLPPOP(wm);
  }
  EXPECT_TRUE(wm.help_topics.empty());
}

TEST_F(HelpWindowTest, AnEmptyStackOpensAtRowOneAndF9BeepsThere) {
  write_sample();
  keys({sc::K_F9, sc::K_ALT_F9, sc::K_ESC});
  HELP_(env);
  EXPECT_EQ(term.double_beeps(), 1);
  EXPECT_NE(first_shown_line().find("ОБЩЕЕ"), std::string::npos) << seen;
}

TEST_F(HelpWindowTest, LeavingWithoutEditsLeavesTheFileByteIdentical) {
  write_sample();
  const std::string before = read_text(hlp());
  const auto stamp = std::filesystem::last_write_time(hlp());
  keys({sc::K_DOWN, sc::K_F2, sc::K_ESC, sc::K_ESC});
  HELP_(env);
  EXPECT_EQ(read_text(hlp()), before);
  EXPECT_EQ(static_cast<unsigned char>(before[0]), 0xAB);
  // Not even rewritten: the shared file is left alone.
  EXPECT_EQ(std::filesystem::last_write_time(hlp()), stamp);
  env.editing = true;
  keys({sc::K_ESC});
  HELP_(env);
  EXPECT_EQ(read_text(hlp()), before);
}

TEST_F(HelpWindowTest, NoFileShowsTheEmptyIndexAndCreatesAWellFormedFile) {
  keys({sc::K_F2, sc::K_ALT_F9, sc::K_ESC, sc::K_ESC});
  HELP_(env);
  EXPECT_NE(seen.find("Невыбpанный"), std::string::npos) << seen;
  const HelpFile written = read_help_bytes(read_text(hlp()));
  EXPECT_EQ(written, empty_help());
  EXPECT_TRUE(parse_help_plain(invert_bytes(read_text(hlp()))).has_value());
}

TEST_F(HelpWindowTest, TheIndexPushesTheChosenTopicOnlyWhileOpen) {
  write_sample();
  // F2, down to "Месяц", Enter: the text shows that topic.
  keys({sc::K_F2, sc::K_DOWN, sc::K_DOWN, sc::K_ENTER, sc::K_ALT_F9, sc::K_F9, sc::K_ESC});
  HELP_(env);
  EXPECT_NE(first_shown_line().find("МЕСЯЦ"), std::string::npos) << seen;
  EXPECT_TRUE(wm.help_topics.empty());
  EXPECT_EQ(term.double_beeps(), 0);
}

TEST_F(HelpWindowTest, EditingADeletedAnchorLeavesItsEntryAtRowOne) {
  write_sample();
  env.editing = true;
  // The Month heading is the sixth line: Ctrl-Y deletes it with its anchor.
  keys({sc::K_DOWN, sc::K_DOWN, sc::K_DOWN, sc::K_DOWN, sc::K_DOWN, sc::K_CTRL_Y, sc::K_ESC});
  HELP_(env);
  const HelpFile after = read_help_bytes(read_text(hlp()));
  EXPECT_EQ(after.index[2].row, 1);
  EXPECT_EQ(after.index[1].row, 4);
  EXPECT_EQ(after.text.find(cp("МЕСЯЦ")), std::string::npos);
}

TEST_F(HelpWindowTest, DeletingTheOnlyEntryLeavesItUndefined) {
  env.editing = true;
  keys({sc::K_F2, sc::K_F3, sc::K_ESC, sc::K_ESC});
  HELP_(env);
  EXPECT_EQ(term.double_beeps(), 1);
  const HelpFile after = read_help_bytes(read_text(hlp()));
  ASSERT_EQ(after.index.size(), 1u);
  EXPECT_EQ(after.index[0].title, cp("Неопpеделен"));
  EXPECT_TRUE(after.index[0].label.empty());
}

TEST_F(HelpWindowTest, ExportAndImportRoundTrip) {
  write_sample();
  env.editing = true;
  // F3 exports and opens the help again (F1 queued; here nothing binds it).
  keys({sc::K_F3});
  HELP_(env);
  EXPECT_EQ(screen.read_key(0), sc::K_F1);
  const std::string txt = read_text((folder / "tarvo.txt").string());
  auto exported = parse_help_plain(txt);
  ASSERT_TRUE(exported.has_value());
  EXPECT_NE(exported->text.find(cp("ЁStep2")), std::string::npos);
  settle_anchors(*exported);
  EXPECT_EQ(exported->text, sample_help().text);
  EXPECT_EQ(exported->index[1].row, 4);

  // An edited export imported back: the title changed, the help follows.
  std::string edited = txt;
  edited.replace(edited.find(cp("Месяц")), cp("Месяц").size(), cp("Месяцы"));
  const std::string path = (folder / "new.txt").string();
  ASSERT_TRUE(platform::replace_whole_file(path, edited).ok());
  keys({sc::K_F4});
  keys_text(path);
  keys({sc::K_ENTER, sc::K_ENTER});
  HELP_(env);
  EXPECT_EQ(screen.read_key(0), sc::K_F1);
  const HelpFile after = read_help_bytes(read_text(hlp()));
  EXPECT_EQ(after.index[2].title, cp("Месяцы"));
  EXPECT_EQ(after.index[2].row, 6);
  EXPECT_EQ(after.text, sample_help().text);
  EXPECT_TRUE(std::filesystem::exists(folder / "tarvo.bak"));
}

TEST_F(HelpWindowTest, AFailedWriteWhileEditingIsReportedAndTheOldFileStays) {
  write_sample();
  const std::string before = read_text(hlp());
  env.editing = true;
  auto plan = std::make_shared<platform::FaultPlan>();
  plan->writes_before_failure = 0;
  env.opener = platform::faulty_opener(plan);
  // A typed character changes the text; the message box is answered.
  keys({'x', sc::K_ESC, sc::K_ALT_F9, sc::K_ENTER});
  HELP_(env);
  EXPECT_NE(seen.find("Файл не записан"), std::string::npos) << seen;
  EXPECT_EQ(read_text(hlp()), before);
}

}  // namespace
}  // namespace lorgis::app
