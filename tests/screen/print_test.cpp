#include "screen/print.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "common/temp_dir.h"
#include "screen/keys.h"
#include "wm_fixture.h"

namespace lorgis::screen {
namespace {

using lorgis::testing::TempDir;
using testing::WmTest;

// Binary mode keeps the bytes as they are. A path that can't be opened gives an empty string, just
// like an empty file.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tests change ports after target has been built and expect PPRINT to use the new sinks, so
// target has to refer to ports and not hold a copy. Members are built in the order they are
// declared, so shell and ports must stay above target.
class PrintTest : public WmTest {
 protected:
  PrintTest() {
    wm.set_board(0, 0, 23, 79);
    device = dir.file("lp0");
    // Creates the file empty. A device sink whose path doesn't exist is the failing case, as set
    // up for the second port below.
    std::ofstream{device};
    ports.lpt[0] = {platform::PrinterSink::Kind::kDevice, device, {}, {}};
    ports.lpt[1] = {platform::PrinterSink::Kind::kDevice, dir.file("missing-lp1"), {}, {}};
  }
  // The screen as text while the next message box waits for a key.
  void snapshot_at_next_wait() {
    screen.set_key_action(K_F12, [this] { shot = term.text_lines(); });
    // F12 copies the screen and leaves the wait running. Esc then closes the message box or, when
    // a print job is running, stops it.
    keys({K_F12, K_ESC});
  }
  // Searches row by row, so a text that the box splits over two rows is not found.
  bool shows(const std::string& utf8) const {
    for (const std::string& line : shot)
      if (line.find(utf8) != std::string::npos) return true;
    return false;
  }

  TempDir dir;
  std::string device;
  platform::PrinterPorts ports;
  Shell shell{screen, settings};
  PrintTarget target{wm, shell, ports};
  std::vector<std::string> shot;
};

TEST_F(PrintTest, FileGoesToThePortSink) {
  std::string file = dir.file("svod.txt");
  // Control bytes at both ends and a CR LF inside show that nothing is converted on the way to the
  // port.
  std::string bytes = std::string("\x1b@") + std::string("Итого\r\n"_cp) + "\x0c";
  std::ofstream(file, std::ios::binary) << bytes;
  EXPECT_TRUE(PPRINT(target, file, "Форма 1"_cp));
  EXPECT_EQ(slurp(device), bytes);
  EXPECT_TRUE(term.tones().empty());
}

TEST_F(PrintTest, MissingFileIsReported) {
  snapshot_at_next_wait();
  EXPECT_FALSE(PPRINT(target, dir.file("none.txt"), "Форма 1"_cp));
  EXPECT_TRUE(shows("Не могу откpыть файл '"));
  EXPECT_TRUE(shows("none.txt'")) << "the real name, not an upper-cased copy";
  EXPECT_TRUE(shows("Форма 1"));
  // Has to stop the test here, because front() on an empty list is undefined.
  ASSERT_FALSE(term.tones().empty());
  EXPECT_EQ(term.tones().front().frequency, 2000);
  EXPECT_EQ(slurp(device), "");
}

TEST_F(PrintTest, FailingSinkIsReportedNotSuccess) {
  std::string file = dir.file("svod.txt");
  std::ofstream(file) << "text";
  snapshot_at_next_wait();
  // Ports count from 1 in PPRINT, so 2 is ports.lpt[1], the path that doesn't exist.
  EXPECT_FALSE(PPRINT(target, file, "Протокол"_cp, 'R', 2));
  EXPECT_TRUE(shows("Ошибка печати файла '"));
  EXPECT_TRUE(shows("svod.txt' в LPT2"));
  EXPECT_TRUE(shows("Файл не найден")) << "the system says why, in Russian";
  EXPECT_TRUE(shows("Протокол"));
  ASSERT_FALSE(term.tones().empty());
  EXPECT_EQ(term.tones().front().frequency, 2000);
}

// A printer that takes nothing never holds the program: the notice with
// its status line stays up and Esc stops the printing. A FIFO stands for
// the printer: once with nobody at its other end, once with a reader that
// never reads (the writes fill the pipe and then wait).
TEST_F(PrintTest, PrinterThatTakesNothingIsStoppedByEsc) {
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ports.lpt[2] = {platform::PrinterSink::Kind::kDevice, fifo, {}, {}};
  std::string file = dir.file("big.txt");
  // One megabyte is far more than a pipe holds by default, so with a reader that never reads the
  // writes must come to a halt.
  std::ofstream(file, std::ios::binary) << std::string(1 << 20, 'x');
  for (bool reader : {false, true}) {
    // Without O_NONBLOCK, opening a FIFO for reading would itself wait for a writer and hang the
    // test.
    int fd = reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    ASSERT_EQ(fd >= 0, reader);
    // The second pass must not find the picture or the tones of the first.
    shot.clear();
    term.clear_tones();
    snapshot_at_next_wait();
    EXPECT_FALSE(PPRINT(target, file, "Форма 1"_cp, 'R', 3)) << reader;
    EXPECT_TRUE(shows("Esc - остановить печать")) << reader;
    EXPECT_TRUE(shows("Форма 1")) << reader;
    EXPECT_TRUE(term.tones().empty()) << "a stop is no failure";
    EXPECT_EQ(term.pending_keys(), 0u);
    if (fd >= 0) ::close(fd);
  }
}

// A print command that runs long shows the same notice and is stopped.
TEST_F(PrintTest, LongPrintCommandIsStoppedByEsc) {
  ports.lpt[0] = {platform::PrinterSink::Kind::kCommand, {}, "/bin/sh", {"-c", "sleep 30"}};
  std::string file = dir.file("svod.txt");
  std::ofstream(file) << "text";
  snapshot_at_next_wait();
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(PPRINT(target, file));
  // The command would sleep for 30 seconds, so a return within 10 shows that Esc ended it.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
  EXPECT_TRUE(shows("Esc - остановить печать"));
}

TEST_F(PrintTest, FailingPrintCommandIsReported) {
  // The command starts without trouble, so its exit code alone has to make PPRINT return false.
  ports.lpt[0] = {platform::PrinterSink::Kind::kCommand, {}, "/bin/sh", {"-c", "exit 1"}};
  std::string file = dir.file("svod.txt");
  std::ofstream(file) << "text";
  EXPECT_FALSE(PPRINT(target, file));
}

TEST(PrintWindow, AtMostNineteenInformationLinesAligned) {
  std::string info;
  // Twenty-five parts with both separators in turn, six more than the window takes.
  for (int i = 1; i <= 25; ++i) info += "L" + std::to_string(i) + (i % 2 ? "|" : ";");
  auto lines = print_window_lines(info, 'R');
  ASSERT_EQ(lines.size(), 19u);
  // Every line is filled up to 36 columns. The letter names the side that gets the blanks: "R"
  // puts them after the text, "L" before it, and "C" splits the 34 left over "ab" into 17 and 17.
  EXPECT_EQ(lines.front(), "L1" + std::string(34, ' '));
  EXPECT_EQ(lines.back(), "L19" + std::string(33, ' '));
  EXPECT_EQ(print_window_lines("|ab|", 'L').front(), std::string(34, ' ') + "ab");
  EXPECT_EQ(print_window_lines("ab", 'C').front(), std::string(17, ' ') + "ab" + std::string(17, ' '));
}

TEST_F(PrintTest, TextToPort) {
  EXPECT_TRUE(PNPRNTEXT(ports, "abc", 0).ok());
  EXPECT_TRUE(PNPRNTEXT(ports, "def", 1).ok());
  // Ports 0 and 1 both reach the first sink, and the second text follows the first instead of
  // replacing it.
  EXPECT_EQ(slurp(device), "abcdef");
  EXPECT_FALSE(PNPRNTEXT(ports, "x", 2).ok());
  EXPECT_FALSE(PNPRNTEXT(ports, "x", 7).ok());
}

}  // namespace
}  // namespace lorgis::screen
