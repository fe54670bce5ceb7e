// Who the patient is: the names, sex, newborn code, special cases and
// reliability codes, the identity document and the social category. When
// the record names a legal representative (LPREDST), the names, sex and
// birth date checked are the representative's and the errors are the
// representative's codes.
#pragma once

#include <string>
#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

// The error codes of the name checks for the patient and for a
// representative (one data table, found by the test).
struct NameCodes {
  int surname, surname_sex, no_name, name, patronymic, patronymic_sex;
};
const NameCodes& name_codes(bool representative);

// PCHECKFIO2: surname, first name and patronymic against the name rules
// (35 ... 39 for the patient, 205 ... 208, 260, 1466 for a representative).
Status PCHECKFIO2(CheckArgs& a, std::string_view surname, std::string_view name, std::string_view patronymic,
                  double sex);
// PCHECKNOVOR: the newborn code of a record with a representative (243, 249 ... 252).
Status PCHECKNOVOR(CheckArgs& a);
// PCHOS_SLUCH: the special-case codes (255, 253, 367, 254, 256); the list is
// normalised with a correction note.
Status PCHOS_SLUCH(CheckArgs& a);
// PCHDOST: the reliability codes of field "DOST" or "DOST_P" (508 ... 510,
// 1467 ... 1469, 553, 554).
Status PCHDOST(CheckArgs& a, std::string_view field, std::string_view surname, std::string_view name,
               std::string_view patronymic, xbase::Date birth);
// PCHSOC: the social category (2209, 2215).
Status PCHSOC(CheckArgs& a);

// The identity document. _CHECKCDOC accepts the type (true) and gives its
// row of DOCTYPE, which _CHECKSDOC and _CHECKNDOC read.
struct DocumentType {
  bool accepted = false;
  RowRef row;
};
DocumentType _CHECKCDOC(CheckArgs& a, std::string_view type, std::string_view series, std::string_view number,
                        xbase::Date date = {}, std::string_view issuer = "");
// The document series against the series template of its type.
void _CHECKSDOC(CheckArgs& a, const DocumentType& doc, std::string_view type, std::string_view series);
// The document number against the number template of its type.
void _CHECKNDOC(CheckArgs& a, const DocumentType& doc, std::string_view type, std::string_view number);
// The issue date a document must state.
void _CHDOCDATE(CheckArgs& a, std::string_view number, xbase::Date date);
// The issuer a document must state.
void _CHDOCORG(CheckArgs& a, std::string_view number, std::string_view issuer);
// The key of a document type in DOCTYPE: trimmed, right-aligned in two.
std::string doc_type_key(std::string_view type);

// The checks of the loop steps.
Status check_names(CheckArgs& a);                    // PCHECKFIO2
Status check_representative_sex(CheckArgs& a);       // FCHECKSEX of the representative (241)
Status check_reliability(CheckArgs& a);              // PCHDOST
Status check_newborn_code(CheckArgs& a);             // PCHECKNOVOR with a representative
Status check_document(CheckArgs& a);                 // _CHECKCDOC and what follows it
Status check_social_category(CheckArgs& a);          // PCHSOC from report period 202501

}  // namespace lorgis::import
