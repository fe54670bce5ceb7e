/*
 * Runs three record checks, on medical workers, body weight and implanted devices, against tables
 * of small cases. Helper functions write the XML fragments for staff and devices, and callbacks
 * put them, with dates and file names, into a RecordBuilder. run_direct takes a table and the
 * check to call; a row holds a name, a number, a period, the callback, the finding codes expected
 * (an empty list for none) and sometimes a second callback that changes CheckArgs. Many rows start
 * from a valid base and alter one thing, so an unexpected code points at that change.
 */
#include <gtest/gtest.h>

#include "import/checks/care/staff_devices.h"
#include "onko_fixture.h"
#include "xbase/dates.h"

namespace lorgis::import {
namespace {

using testkit::DirectCase;
using testkit::RecordBuilder;
using testkit::run_direct;
using xbase::Value;
using S = std::string;

// An empty argument leaves its whole tag out instead of writing an empty one, which is how rows
// reach the codes for missing data: without PRVS the row expects 1719, while a wrong PRVS of 77
// expects 1718. Results can be joined with + because each is a closed element.
S worker(const S& n, const S& prvs, const S& md) {
  S e = "<MR_USL_N>";
  if (!n.empty()) e += "<MR_N>" + n + "</MR_N>";
  if (!prvs.empty()) e += "<PRVS>" + prvs + "</PRVS>";
  if (!md.empty()) e += "<CODE_MD>" + md + "</CODE_MD>";
  return e + "</MR_USL_N>";
}

// The returned callback copies text, sex and the pointer born, so born must point at a string that
// outlives it, such as a literal or kChild. The default birth date gives 72 full years in
// September 2023, enough for the geriatrician row without findings; the row born in 1980 expects
// 1797.
std::function<void(RecordBuilder&)> staff(S text, const char* born = "19510307", int sex = 1) {
  return [=](RecordBuilder& b) {
    b.set("MR_USL_N", Value(text)).set("DATE", Value(xbase::stod(born))).set("SEX", Value(sex));
  };
}
constexpr const char* kChild = "20070101";  // 17 in 2024

TEST(StaffDevices, MedicalWorkers) {
  // The last two digits are a check number: the nine digits before them, weighted 9 down to 1,
  // give 9+8+14+12+15+12+12+8+5 = 95. That is why the row ending in 96 expects 1722. Changing a
  // digit here means working out the sum again.
  const S good = "112-233-445 95";
  // The same child record expects 1997 with this flag set and 1795 without it, so the flag alone
  // picks the code.
  auto appeal = [](CheckArgs& a) { a.loop.obr_vis = 1; };
  // The period matters as much as the data: 11223344595 needs a leading s in 202204, while 202206
  // accepts the dashed form. In the two rows with disp_typ 2 the worker's specialty is 25 both
  // times and only loop.doc differs: 27 gives no finding, 49 gives 1998.
  run_direct(
      {
          {"one worker", 1, "202309", staff(worker("1", "76", good)), {}},
          {"two workers", 1, "202309", staff(worker("1", "76", good) + worker("2", "25", good)), {}},
          {"number out of order", 1, "202309", staff(worker("1", "76", good) + worker("3", "76", good)), {1716}},
          {"number missing", 1, "202309", staff(worker("", "76", good)), {1717}},
          {"number with letters", 1, "202309", staff(worker("1a", "76", good)), {1716}},
          {"specialty missing", 1, "202309", staff(worker("1", "", good)), {1719}},
          {"specialty not in V021", 1, "202309", staff(worker("1", "77", good)), {1718}},
          {"specialty of four", 1, "202309", staff(worker("1", "1234", good)), {1718}},
          {"specialty with letters", 1, "202309", staff(worker("1", "7a", good)), {1718}},
          {"broken elements", 1, "202309", staff("<MR_USL_N><MR_N>1</MR_N>"), {1724}},
          {"insurance number missing", 1, "202309", staff(worker("1", "76", "")), {1723}},
          {"insurance number with dashes in 202206", 1, "202206", staff(worker("1", "76", good)), {}},
          {"wrong check number in 202206", 1, "202206", staff(worker("1", "76", "112-233-445 96")), {1722}},
          {"letters in the number", 1, "202206", staff(worker("1", "76", "112-233-44A 95")), {1721}},
          {"before 202205 without s", 1, "202204", staff(worker("1", "76", "11223344595")), {1720}},
          {"before 202205 with s", 1, "202204", staff(worker("1", "76", "s11223344595")), {}},
          {"17-year-old, adult specialty, appeal of 202309", 1, "202309", staff(worker("1", "25", good), kChild), {1997},
           appeal},
          {"17-year-old, adult specialty, other record of 202309", 1, "202309", staff(worker("1", "25", good), kChild),
           {1795}},
          {"adult, children's specialty, dispensary", 1, "202309", staff(worker("1", "49", good)), {1996},
           [](CheckArgs& a) { a.loop.disp_typ = 3; }},
          {"dispensary type 2, child, adult cardiologist on an adult record specialty", 1, "202309",
           staff(worker("1", "25", good), kChild), {},
           [](CheckArgs& a) { a.loop.disp_typ = 2; a.loop.doc = a.ref.DOC.find("  27"); }},
          {"dispensary type 2, child, adult cardiologist on a child record specialty", 1, "202309",
           staff(worker("1", "25", good), kChild), {1998},
           [](CheckArgs& a) { a.loop.disp_typ = 2; a.loop.doc = a.ref.DOC.find("  49"); }},
          {"therapist for a 14-year-old", 1, "202309", staff(worker("1", "76", good), "20100101"), {1796}},
          {"geriatrician under 60", 1, "202309", staff(worker("1", "11", good), "19800101"), {1797}},
          {"geriatrician at 72", 1, "202309", staff(worker("1", "11", good)), {}},
          {"gynaecologist for a man", 1, "202309", staff(worker("1", "2", good)), {1798}},
          {"gynaecologist for a woman", 1, "202309", staff(worker("1", "2", good), "19510307", 2), {}},
          {"dialysis service", 1, "202309", [](RecordBuilder& b) { staff(worker("1", "2", "112-233-445 95"))(b); b.set("DETAIL", Value(3)); },
           {2025}},
          {"refusal on the final record", 1, "202309",
           [](RecordBuilder& b) { staff(worker("1", "76", "112-233-445 95"))(b); b.set("P_OTK", Value(1)); }, {1725},
           [](CheckArgs& a) { a.loop.disp_role = 2; }},
          {"refusal on a component", 1, "202309",
           [](RecordBuilder& b) { staff(worker("1", "76", "112-233-445 95"))(b); b.set("P_OTK", Value(1)); }, {1726},
           [](CheckArgs& a) { a.loop.disp_role = 1; }},
          {"H file without services", 1, "202309",
           [](RecordBuilder& b) { staff(worker("1", "76", "112-233-445 95"))(b); b.set("XFILE", Value("HM550001")); },
           {1792}},
          {"empty on a component", 1, "202309", {}, {1727}, [](CheckArgs& a) { a.loop.disp_role = 1; }},
          {"empty on an H file with services", 1, "202309",
           [](RecordBuilder& b) { b.set("XFILE", Value("HM550001")).set("MEDUS_ID", Value("B01.001.001")); }, {1825}},
      },
      PCHMR_USL_N);
}

// The first row meets every condition and expects 2149; the rows for weight, stt5, pregnancy,
// rehabilitation, child and file name each take one away and expect nothing. In 202406 the finding
// needs LFILE_KORR, in 202407 it does not.
TEST(StaffDevices, WeightOfCovidPatients) {
  auto covid = [](const char* period_file, int reab = 0) {
    (void)period_file;
    return [=](RecordBuilder& b) {
      // WEI is left unset, which is what brings the finding. Rows that change one of these fields
      // run this callback first and overwrite afterwards; in the other order the base value would
      // win.
      b.set("COD_MKB", Value("U07.1")).set("XFILE", Value("HM55")).set("CRIT_EX", Value("stt2")).set("REAB", Value(reab));
    };
  };
  run_direct(
      {
          {"adult COVID-19 in 24-hour care", 2, "202407", covid(""), {2149}},
          {"with weight", 2, "202407", [&](RecordBuilder& b) { covid("")(b); b.set("WEI", Value(80.5)); }, {}},
          {"202406 not a correction file", 2, "202406", covid(""), {}},
          {"202406 correction file", 2, "202406", covid(""), {2149}, [](CheckArgs& a) { a.ctx.run.LFILE_KORR = true; }},
          {"criterion stt5", 2, "202407", [&](RecordBuilder& b) { covid("")(b); b.set("CRIT_EX", Value("stt5")); }, {}},
          {"pregnant", 2, "202407", [&](RecordBuilder& b) { covid("")(b); b.set("COD_MKB1", Value("Z34.0")); }, {}},
          {"rehabilitation", 2, "202407", covid("", 1), {}},
          {"child", 2, "202407", [&](RecordBuilder& b) { covid("")(b); b.set("DATE", Value(xbase::stod("20100101"))); }, {}},
          {"not an H file", 2, "202407", [&](RecordBuilder& b) { covid("")(b); b.set("XFILE", Value("CM55")); }, {}},
      },
      PCHWEI);
}

// Dates go in as text with dashes, unlike the eight-digit strings given to stod, so a day that
// does not exist, such as 2024-02-30, can reach the check. An empty argument drops its tag: no
// date expects 1801, a bad one 1800.
S device(const S& date, const S& code, const S& ser) {
  S e = "<MED_DEV>";
  if (!date.empty()) e += "<DATE_MED>" + date + "</DATE_MED>";
  if (!code.empty()) e += "<CODE_MEDDEV>" + code + "</CODE_MEDDEV>";
  if (!ser.empty()) e += "<NUMBER_SER>" + ser + "</NUMBER_SER>";
  return e + "</MED_DEV>";
}

TEST(StaffDevices, ImplantedDevices) {
  // A hospital case of 02.06.2024 to 10.06.2024 with a service needing a device.
  auto h_file = [](const S& dev, const char* service = "A16.10.014") {
    // The capture copies the string behind dev, so the callback does not depend on the caller's
    // temporary. With the default service a missing device is a finding; with B01.001.001 it is
    // the device itself that expects 1822.
    return [=](RecordBuilder& b) { b.set("XFILE", Value("HM55")).set("VID_VME", Value(S(service))).set("MED_DEV", Value(dev)); };
  };
  // The first day of the case, 2024-06-02, is accepted, while 2024-06-11, one day past the end,
  // expects 1800. Kind 100002 depends on the period: accepted in 202209, refused with 1802 in
  // 202406.
  run_direct(
      {
          {"device given", 2, "202406", h_file(device("2024-06-05", "100001", "X1")), {}},
          {"two devices", 2, "202406", h_file(device("2024-06-05", "100001", "X1") + device("2024-06-02", "100001", "X2")), {}},
          {"device missing", 2, "202406", h_file(""), {1826}},
          {"parameter 2 needs none", 2, "202406", h_file("", "B01.001.001"), {}},
          {"device without such a service", 2, "202406", h_file(device("2024-06-05", "100001", "X1"), "B01.001.001"), {1822}},
          {"not an H file with a device", 2, "202406",
           [](RecordBuilder& b) { b.set("XFILE", Value("CM55")).set("MED_DEV", Value(device("2024-06-05", "100001", "X1"))); },
           {1822}},
          {"broken", 2, "202406", h_file("<MED_DEV><DATE_MED>"), {1805}},
          {"date missing", 2, "202406", h_file(device("", "100001", "X1")), {1801}},
          {"date outside the case", 2, "202406", h_file(device("2024-06-11", "100001", "X1")), {1800}},
          {"date 2024-02-30", 2, "202406", h_file(device("2024-02-30", "100001", "X1")), {1800}},
          {"kind missing", 2, "202406", h_file(device("2024-06-05", "", "X1")), {1803}},
          {"kind unknown", 2, "202406", h_file(device("2024-06-05", "100003", "X1")), {1802}},
          {"kind of seven digits", 2, "202406", h_file(device("2024-06-05", "1000011", "X1")), {1802}},
          {"kind no longer current", 2, "202406", h_file(device("2024-06-05", "100002", "X1")), {1802}},
          {"kind no longer current before 202210", 2, "202209", h_file(device("2022-09-05", "100002", "X1")), {}},
          {"series missing", 2, "202406", h_file(device("2024-06-05", "100001", "")), {1804}},
      },
      PCHMED_DEV);
}

}  // namespace
}  // namespace lorgis::import
