// The regional service list of a record (MEDUS_ID): the service catalogue
// lookup, the quantity of a service, the order-free comparison of two
// lists, and the five checks the record kind chooses among (hospital and
// billing-group records, thrombolysis teams, dental visits, evacuation and
// dispensary records, high-tech care).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/packed_text.h"
#include "import/check_kit.h"

namespace lorgis::import {

// FSEEKUSLUGI: the service valid on the date (code as stored, padded to
// the catalogue's width). Mode 1: its tags, right-trimmed, none when not
// valid; other modes: its name, and when not valid the empty text (mode 2:
// the code right-trimmed).
std::optional<std::string> FSEEKUSLUGI(const ReferenceData& ref, std::string_view code, xbase::Date date, int mode = 1);

// FCHCNT_USL: the quantity of a service is "1".."99" without a leading
// zero and within the service's {MAX_CNT=n}; else an error with the
// detail. `code` is the error of the first two tests.
bool FCHCNT_USL(CheckArgs& a, std::string_view quantity, std::optional<std::string_view> tags, const std::string& detail,
                int code = 230);

// FDIFFMEDUS: the lists name different services (order and quantities
// aside); exactly one empty list differs.
bool FDIFFMEDUS(const std::vector<app::ServItem>& x, const std::vector<app::ServItem>& y);

// UNMEDUS_ID: the record's service list, right-trimmed.
std::string UNMEDUS_ID(const RecordView& rec);

// A code with fewer than two dots names a section of the catalogue.
bool section_code(std::string_view code);

// The list the checks read (CMEDUS_IDSRC), then the check of the
// record's kind.
Status derive_medus_src(CheckArgs& a);
// The service list of hospital and billing-group records other than high-tech
// care.
Status PMEDUS_ID1(CheckArgs& a);  // 680, 801, 1909, 802, 1616, 1659, 1957, 1877, 623, 230, 609, 1661, 681, 803, 804, 1403, 1550, 2098
// The one service a thrombolysis team states (A11.12.003.002).
Status PMEDUS_ID4(CheckArgs& a);  // 774
// The service list of a dental visit (place 7).
Status PMEDUS_ID5(CheckArgs& a);  // 846, 230, 858
// The service list of evacuation and dispensary records against the services
// allowed them.
Status PMEDUS_ID6(CheckArgs& a);  // 230, 2051, 2052, 2053, 2072, 2073
// The high-tech method a high-tech record states in MEDUS_ID.
Status PMEDUS_ID7(CheckArgs& a);  // 1689, 1681

}  // namespace lorgis::import
