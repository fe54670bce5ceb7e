// The settings of a fresh run with their fixed lists filled in.

#include "app/app_settings.h"

#include "text/cp866.h"

namespace lorgis::app {

AppSettings make_app_settings() {
  AppSettings s;
  for (std::string_view l :
       {"I реан."_cp, "II реан."_cp, "III реан."_cp, "<1сут."_cp, "1сут."_cp, "2сут."_cp, "3сут."_cp, "4сут."_cp,
        ">4сут."_cp, "только с/реан."_cp, "только б/реан."_cp, "без указания срока преб.в реан."_cp,
        "только с/реан.,без указания срока преб.в реан."_cp, ""_cp})
    s.ALONG_R.emplace_back(l);
  for (std::string_view l :
       {"фин.СМО"_cp, "всех СМО"_cp, "всех СМО+незастрах."_cp, "недейств.СМО+незастр."_cp, "действ.СМО"_cp})
    s.AVIDSMP.emplace_back(l);
  return s;
}

}  // namespace lorgis::app
