// Form 6 of paraclinic care: the filters of a PAR row that differ from the
// statement rows', and the purpose code the dialog's purpose reads.
#include <gtest/gtest.h>

#include "app/app_settings.h"
#include "forms/form6/form6_paraclinic.h"

namespace lorgis::forms {
namespace {

TEST(Form6Paraclinic, DirectingUnitOfTheRow) {
  struct Case {
    int vidlpu, stacionar;
    bool taken;
  };
  const Case cases[] = {
      {0, 0, true},  {0, 3, true},  {0, 1, false}, {0, 2, false},  // the polyclinic and its day hospital
      {1, 1, true},  {1, 2, true},  {1, 0, false}, {1, 3, false},  // the hospital and its day hospital
      {2, 0, true},  {2, 1, true},  {2, 2, true},  {2, 3, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(paraclinic_directed_from(c.vidlpu, c.stacionar), c.taken) << c.vidlpu << " " << c.stacionar;
}

TEST(Form6Paraclinic, VolumeChoiceOfTheSettlementGathering) {
  struct Case {
    int vidmz, over_mz;
    bool resubmitted, no_resubmission, taken;
  };
  const Case cases[] = {
      {2, 0, false, true, true},   {2, 1, false, true, true},  {2, 3, false, true, false},  // all but civil contracts
      {0, 0, false, true, true},   {0, 1, false, true, false},                              // within the plan
      {1, 1, false, true, true},   {1, 0, false, true, false},                              // over it
      {1, 0, true, true, false},   {1, 0, true, false, true},   // resubmitted, counted once "Учитывать" is chosen
      {3, 3, false, true, true},   {3, 0, false, true, false},  // civil contracts
  };
  for (const Case& c : cases)
    EXPECT_EQ(paraclinic_volume_admits(c.vidmz, c.over_mz, c.resubmitted, c.no_resubmission), c.taken)
        << c.vidmz << " " << c.over_mz << " " << c.resubmitted << " " << c.no_resubmission;
}

TEST(Form6Paraclinic, PurposeCodeOfTheDialogsPurpose) {
  app::AppSettings s;
  s.APLACE1.assign(4, {});
  s.APLACE1[2].push_back(app::PlaceOfCare{10, "", {"7 ", "18", "30"}});
  EXPECT_EQ(paraclinic_purpose_code(s, 7, true), "7 ");
  EXPECT_EQ(paraclinic_purpose_code(s, 18, true), "18");
  // The COVID-19 RNA test reads the rows of purpose 30; the settlement
  // gathering does not map it.
  EXPECT_EQ(paraclinic_purpose_code(s, 90, true), "30");
  EXPECT_EQ(paraclinic_purpose_code(s, 90, false), "90");
  // A code the year's places do not list, as the table stores codes.
  EXPECT_EQ(paraclinic_purpose_code(s, 3, true), "3 ");
  EXPECT_EQ(paraclinic_purpose_code(s, 22, true), "22");
}

}  // namespace
}  // namespace lorgis::forms
