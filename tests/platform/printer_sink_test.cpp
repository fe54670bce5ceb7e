#include "platform/printer_sink.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/platform_settings.h"
#include "common/temp_dir.h"

namespace lorgis::platform {
namespace {

using lorgis::testing::TempDir;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

PrinterSink device(const std::string& path) { return {PrinterSink::Kind::kDevice, path, {}, {}}; }

TEST(PrinterSink, DeviceReceivesEveryByteAppended) {
  TempDir dir;
  std::string dev = dir.file("lp0");
  std::ofstream(dev) << "old";
  std::string bytes("\x1b@\x0f line\r\n\x00\xff\x0c", 12);
  ASSERT_TRUE(send_to_sink(device(dev), bytes).ok());
  EXPECT_EQ(slurp(dev), "old" + bytes);
}

TEST(PrinterSink, MissingDeviceFailsAndIsNotCreated) {
  TempDir dir;
  std::string dev = dir.file("lp9");
  auto st = send_to_sink(device(dev), "x");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().kind, ErrorKind::kOpen);
  EXPECT_FALSE(std::ifstream(dev).good());
}

TEST(PrinterSink, FileIsCopiedToTheDevice) {
  TempDir dir;
  std::string dev = dir.file("lp0"), src = dir.file("svod.txt");
  std::ofstream{dev};
  std::string big(200000, 'a');
  big[100000] = '\0';
  std::ofstream(src, std::ios::binary) << big;
  ASSERT_TRUE(send_file_to_sink(device(dev), src).ok());
  EXPECT_EQ(slurp(dev), big);
  EXPECT_FALSE(send_file_to_sink(device(dev), dir.file("none.txt")).ok());
}

TEST(PrinterSink, CommandReadsTheBytesOnItsInput) {
  TempDir dir;
  std::string out = dir.file("printed file");
  PrinterSink cmd{PrinterSink::Kind::kCommand, {}, "/bin/sh", {"-c", "cat > \"$0\"", out}};
  ASSERT_TRUE(send_to_sink(cmd, "text; $(x)\r\n").ok());
  EXPECT_EQ(slurp(out), "text; $(x)\r\n");
  std::string src = dir.file("svod.txt");
  std::ofstream(src) << "file";
  ASSERT_TRUE(send_file_to_sink(cmd, src).ok());
  EXPECT_EQ(slurp(out), "file");
}

TEST(PrinterSink, FailingCommandReportsFailure) {
  PrinterSink cmd{PrinterSink::Kind::kCommand, {}, "/bin/sh", {"-c", "exit 3"}};
  EXPECT_FALSE(send_to_sink(cmd, "x").ok());
  PrinterSink relative{PrinterSink::Kind::kCommand, {}, "lp", {}};
  EXPECT_FALSE(send_to_sink(relative, "x").ok());
}

TEST(PrinterPorts, PortNumbers) {
  PrinterPorts p;
  EXPECT_EQ(p.port(0), p.port(1));
  EXPECT_EQ(p.port(4)->device, "/dev/lp3");
  EXPECT_EQ(p.port(5), nullptr);
  EXPECT_EQ(p.port(-1), nullptr);
}

TEST(PlatformSettings, PortsAndDrives) {
  auto parsed = parse_platform_settings(
      "# printers\n"
      "LPT1.command=/usr/bin/lp\n"
      "LPT1.arg=-d\n"
      "lpt1.arg=Office printer \n"
      "LPT2.device=/dev/usb/lp0\r\n"
      "DRIVE.D=/srv/data\n"
      "DRIVE.C=/home/fund\n"
      "EXTRACT.command=/opt/fund/ora2dbf\n");
  EXPECT_TRUE(parsed.problems.empty());
  const PrinterPorts& p = parsed.settings.printers;
  EXPECT_EQ(p.lpt[0].kind, PrinterSink::Kind::kCommand);
  EXPECT_EQ(p.lpt[0].program, "/usr/bin/lp");
  EXPECT_EQ(p.lpt[0].args, (std::vector<std::string>{"-d", "Office printer "}));
  EXPECT_EQ(p.lpt[1].device, "/dev/usb/lp0");
  EXPECT_EQ(p.lpt[2].device, "/dev/lp2");
  const DriveTable& d = parsed.settings.drives;
  ASSERT_EQ(d.drives().size(), 2u);
  EXPECT_EQ(d.find('d')->folder, "/srv/data/");
  EXPECT_EQ(d.current(), 'C');
  EXPECT_EQ(d.drive_of("/home/fund/import/x.dbf")->letter, 'C');
  EXPECT_EQ(d.drive_of("/etc"), nullptr);
}

TEST(PlatformSettings, UnusableLinesAreReported) {
  struct Case {
    const char* line;
  } cases[] = {{"LPT1.command=lp"}, {"DRIVE.E=relative"}, {"LPT5.device=/dev/x"},
               {"no equals sign"}, {"LPT1.colour=red"}, {"LPT2.device="}, {"LPT1.arg=-d"}};
  for (const Case& c : cases) {
    auto parsed = parse_platform_settings(c.line);
    EXPECT_EQ(parsed.problems.size(), 1u) << c.line;
    EXPECT_EQ(parsed.settings.printers.lpt[0].device, "/dev/lp0") << c.line;
    EXPECT_EQ(parsed.settings.drives.drives().size(), 1u) << c.line;
  }
}

TEST(DriveTable, ReadyDrivesAndCurrentFolders) {
  TempDir dir;
  DriveTable d({{'c', dir.path()}, {'E', dir.file("missing")}});
  EXPECT_TRUE(d.ready('C'));
  EXPECT_FALSE(d.ready('E'));
  EXPECT_FALSE(d.ready('Q'));
  EXPECT_FALSE(d.make_current('E'));
  EXPECT_EQ(d.current(), 'C');
  EXPECT_EQ(d.current_folder('C'), dir.path() + "/");
  EXPECT_TRUE(folder_writable(dir.path(), "probe.tmp"));
  EXPECT_TRUE(disk_space(dir.path()).ok());
}

}  // namespace
}  // namespace lorgis::platform
