// The identity document of a record: its type against DOCTYPE, the series
// and number against the type's templates, the holder's age, the date of
// issue and the issuer.
#include <algorithm>

#include "app/packed_text_numbers.h"
#include "app/validators.h"
#include "import/checks/patient/identity_checks.h"
#include "text/cp866.h"
#include "xbase/dates.h"
#include "xbase/strings.h"

namespace lorgis::import {

namespace {

// Types whose holder must be 14 or older, each right-aligned in two and
// followed by a comma.
constexpr std::string_view kAdultTypes = "14, 1, 4, 5, 6, 7, 8,16,17,26,29,";
// Types whose numbers are digits and Latin capitals, as the record writes them.
constexpr std::string_view kLatinNumberTypes[] = {"9 ", "21", "22", "23", "24"};

// The bounds are plain ASCII characters, so Cyrillic bytes are refused whatever the locale.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_capital(char c) { return app::cyrillic_capitals().find(c) != std::string_view::npos; }

// The document is required: inter-territorial files, and treatment months
// from 202305.
bool document_required(const CheckArgs& a) { return a.ctx.run.LMTR || a.ctx.record.CYM2 >= "202305"; }
bool from_202305(const CheckArgs& a) { return a.ctx.record.CYM2 >= "202305"; }

// The holder is under 14 on the day of admission.
void check_holder_age(CheckArgs& a, std::string_view type) {
  const bool repr = a.ctx.record.LPREDST;
  // With a representative the age tested is the representative's, not the patient's.
  const xbase::Date birth = a.rec.date(repr ? "DATE_P"_f : "DATE"_f);
  // The comma keeps the match on a whole two-character key: type "4" is looked up as " 4,", which
  // does not match inside "14,". A new type must be added to the list in the same right-aligned
  // form.
  if (kAdultTypes.find(doc_type_key(type) + ",") == std::string_view::npos) return;
  // 168 months are 14 years. For a birth date of 10.05.2010 the limit is 10.05.2024: admission on
  // 09.05.2024 is reported, admission on the birthday itself is not.
  if (!(a.rec.date("DATE_POST"_f) < xbase::add_months(birth, 168))) return;
  const std::string who = repr ? std::string("представителя (Date_P="_cp) + dmy(birth) + "),"
                               : std::string("пациента"_cp);
  report(a, Finding::error(from_202305(a) ? 1970 : 399, who + " (DocType='" + std::string(type) + "')"));
}

// A free series (template starting with "S"): the fault text, or empty.
std::string free_series_fault(std::string_view tmpl, std::string_view series) {
  const std::string digits_blanks_dashes("cерия может состоять из цифр, пробелов, тире"_cp);
  // CHECKNAME gives an empty text when the series passes. A template of exactly "S" allows
  // Cyrillic letters, digits, blanks and dashes, but no Latin letters.
  if (tmpl == "S")
    return app::CHECKNAME(series, true, false, true, " -").empty() ? std::string()
                                                                    : digits_blanks_dashes + std::string(", букв русского алфавита"_cp);
  // Roman numerals between blanks and dashes count as their numbers.
  std::string s, part;
  // Ends the part collected so far. ROMTONUM giving 0 means the part is not a Roman numeral, and
  // it is kept as written. In "IV-АБ" the first part becomes "4", so its Latin letters no longer
  // clash with the Cyrillic ones after the dash.
  auto flush = [&] {
    const int n = app::ROMTONUM(part);
    s += n != 0 ? std::to_string(n) : part;
    part.clear();
  };
  for (char c : series) {
    // A separator closes the part before it and is copied itself, so the rebuilt text keeps the
    // blanks and dashes for CHECKNAME to judge.
    if (c == ' ' || c == '-') {
      flush();
      s += c;
    } else {
      part += c;
    }
  }
  // The last part has no separator after it; without this call it would be missing from the text
  // that is checked.
  flush();
  // One Cyrillic capital left after the conversion makes the whole series Cyrillic, so a Latin
  // letter beside it fails. Without one, the Latin alphabet is allowed instead.
  const bool cyrillic = std::any_of(s.begin(), s.end(), is_capital);
  if (app::CHECKNAME(s, cyrillic, !cyrillic, true, " -").empty()) return {};
  return digits_blanks_dashes + std::string(", букв русского (или) латинского алфавитов (одновременно русские и латинские запрещены)"_cp);
}

// A template walked position by position: true when the series fits.
bool series_fits(std::string_view tmpl, std::string_view s) {
  // Digits are matched from the left, but separators and letters from the right, because one 'R'
  // may stand for several characters. With template "R-ББ" and series "XVIII-АБ", the dash is
  // third from the right in both, though its index is 1 in the template and 5 in the series.
  // Template characters not named here put no condition on the series.
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    const char t = tmpl[i];
    if (t == 'R') {
      // The numeral runs up to the first dash, or over the whole series when there is none. Its
      // letters are tested, not their order.
      const std::string_view roman = s.substr(0, s.find('-'));
      if (roman.empty() || roman.find_first_not_of("IVXLC") != std::string_view::npos) return false;
    } else if (t == '-' || t == ' ' || t == "Б"_cp[0]) {
      const std::size_t k = tmpl.size() - i;  // from the right, 1-based
      if (s.size() < k) return false;
      const char c = s[s.size() - k];
      if (t == "Б"_cp[0] ? !is_capital(c) : c != t) return false;
    } else if (t == '9') {
      // A series that ends before a '9' position does not fit, so the length is tested before the
      // character is read.
      if (s.size() <= i || !is_digit(s[i])) return false;
    }
  }
  return true;
}

}  // namespace

// Type "3" becomes " 3", while "14" stays as it is. The age list and the DOCTYPE lookup both
// depend on this form.
std::string doc_type_key(std::string_view type) { return xbase::padl(xbase::alltrim(type), 2); }

DocumentType _CHECKCDOC(CheckArgs& a, std::string_view type, std::string_view series, std::string_view number,
                        xbase::Date date, std::string_view issuer) {
  const std::string t(xbase::rtrim(type));
  if (xbase::alltrim(type).empty()) {
    // One finding at most comes from this chain. When a document is not required, or the policy
    // kind is 3, a blank type is accepted as long as the series, number, date and issuer are blank
    // too; the first filled one is reported.
    if (document_required(a) && a.rec.n("VPOLIC"_f) != 3) {
      report(a, Finding::error(from_202305(a) ? 1969 : 401));
    } else if (!xbase::alltrim(series).empty()) {
      report(a, Finding::error(262, "(DocSer='" + std::string(xbase::rtrim(series)) + "')"));
    } else if (!xbase::alltrim(number).empty()) {
      report(a, Finding::error(263, "(DocNum='" + std::string(xbase::rtrim(number)) + "')"));
    } else if (!date.empty()) {
      report(a, Finding::error(1461, "(DocDate='" + dmy(date) + "')"));
    } else if (!xbase::alltrim(issuer).empty()) {
      report(a, Finding::error(1462, "(DocOrg='" + std::string(xbase::rtrim(issuer)) + "')"));
    }
    // The default result has accepted false, which makes check_document skip the remaining
    // document checks.
    return {};
  }
  // A type that is not blank leaves at least one character after the right trim, so the first one
  // can be read. A leading blank has to be caught here, because doc_type_key would trim it and the
  // lookup could then succeed.
  if (t[0] == ' ') {
    report(a, Finding::error(264, std::string(": значение в символьном поле д.б. прижато слева"_cp) + " (DocType='" + t + "')"));
    return {};
  }
  const RowRef row = a.ref.DOCTYPE.find(doc_type_key(t));
  if (!row) {
    report(a, Finding::error(264, std::string(" : код не найден в справочнике"_cp) + " (DocType='" + t + "')"));
    return {};
  }
  // An age finding does not reject the type: its series, number, date and issuer are still
  // checked.
  if (document_required(a)) check_holder_age(a, t);
  return {true, row};
}

void _CHECKSDOC(CheckArgs& a, const DocumentType& doc, std::string_view type, std::string_view series) {
  const std::string p = doc.row.text("SDOCTMPL");
  // Trailing blanks do not count towards the length compared with the template.
  const std::string s(xbase::rtrim(series));
  // The detail, made only for a finding.
  const auto x = [&] {
    return " (DocType='" + std::string(xbase::rtrim(type)) + "', DocSer='" + s + std::string("', шаблон серии='"_cp) + p + "')";
  };
  const bool free = !p.empty() && p[0] == 'S';
  // Templates with 'R' or a leading 'S' are exempt from the length limit, since one template
  // letter there can cover a series of varying length. Elsewhere a series that is too long gets
  // 265 alone.
  if (p.find('R') == std::string::npos && !free && s.size() > p.size()) {
    report(a, Finding::error(265, x()));
    return;
  }
  std::string text;
  bool fault = false;
  if (free) {
    text = free_series_fault(p, s);
    fault = !text.empty();
  } else if (p == "ЦЦ"_cp) {
    // The empty test comes first because front() and back() need a character. The limit above has
    // already ruled out more than two characters, so the first and last are all there is to
    // compare; "1А" fails because both must be of the same kind.
    fault = s.empty() || !((is_capital(s.front()) && is_capital(s.back())) || (is_digit(s.front()) && is_digit(s.back())));
    if (fault) text = std::string("серия должна состоять из двух цифр или двух русских заглавных букв"_cp);
  } else {
    fault = !series_fits(p, s);
  }
  if (fault) report(a, Finding::error(267, (text.empty() ? std::string() : ": " + text) + x()));
}

void _CHECKNDOC(CheckArgs& a, const DocumentType& doc, std::string_view type, std::string_view number) {
  const std::string p = doc.row.text("NDOCTMPL");
  const std::string n(xbase::rtrim(number)), t(xbase::rtrim(type));
  // The details, made only for a finding.
  const auto shown = [&] { return "(DocType='" + t + "', DocNum='" + n + "'"; };
  const auto with_template = [&] { return shown() + std::string(", шаблон номера='"_cp) + p + "')"; };
  // From here on the number is no longer than its template, for the Latin types as well.
  if (n.size() > p.size()) {
    report(a, Finding::error(268, with_template()));
    return;
  }
  // The trailing blanks are already gone, so a blank found here stands before or inside the
  // number.
  if (n.find(' ') != std::string::npos) {
    report(a, Finding::error(269, shown() + ")"));
    return;
  }
  // The lambda runs only for report periods from 202303. Its key is padded on the right ("9 "),
  // unlike the right-aligned key of doc_type_key, and must match the spelling in
  // kLatinNumberTypes.
  const bool latin = a.report_period() >= "202303" && [&] {
    const std::string key = xbase::padr(xbase::alltrim(t), 2);
    return std::find(std::begin(kLatinNumberTypes), std::end(kLatinNumberTypes), key) != std::end(kLatinNumberTypes);
  }();
  if (latin) {
    if (!app::CHECKNAME(n, false, true, true).empty())
      report(a, Finding::error(270, std::string(": номер может состоять из цифр и прописных букв латинского алфавита"_cp) + " " +
                                        shown() + ")"));
    // For these types the template limits just the length; its positions are not compared.
    return;
  }
  bool fault = !std::all_of(n.begin(), n.end(), is_digit);
  // Template positions beyond the end of the number are optional unless they hold '9'. With
  // template "9990" the number "123" passes, while "12" fails at the third position. An empty
  // number is judged by this loop alone.
  for (std::size_t i = n.size(); i < p.size() && !fault; ++i) fault = p[i] == '9';
  if (fault)
    report(a, Finding::error(270, std::string(": не соответствует шаблону номера для данного типа документа УДЛ"_cp) + " " +
                                      with_template()));
}

void _CHDOCDATE(CheckArgs& a, std::string_view number, xbase::Date date) {
  // An inter-territorial file needs the date only beside a filled number. Other files need it from
  // treatment month 202305 whatever the number, except with policy kind 3.
  if (a.ctx.run.LMTR) {
    if (date.empty() && !xbase::alltrim(number).empty())
      report(a, Finding::error(1463, "(DOCNUM=" + std::string(xbase::rtrim(number)) + ")"));
  } else if (from_202305(a) && date.empty() && a.rec.n("VPOLIC"_f) != 3) {
    report(a, Finding::error(1971));
  }
}

void _CHDOCORG(CheckArgs& a, std::string_view number, std::string_view issuer) {
  // The same conditions as for the date in _CHDOCDATE, applied to the issuer; a change to one
  // usually concerns both.
  if (a.ctx.run.LMTR) {
    if (xbase::alltrim(issuer).empty() && !xbase::alltrim(number).empty())
      report(a, Finding::error(1464, "(DOCNUM=" + std::string(xbase::rtrim(number)) + ")"));
  } else if (from_202305(a) && xbase::alltrim(issuer).empty() && a.rec.n("VPOLIC"_f) != 3) {
    report(a, Finding::error(1972));
  }
}

Status check_document(CheckArgs& a) {
  // Views of the record's bytes: the document checks only report, they
  // neither write the record nor move off it.
  const std::string_view type = a.rec.raw_view("DOCTYPE"_f), series = a.rec.text_view("DOCSER"_f);
  const std::string_view number = a.rec.text_view("DOCNUM"_f), issuer = a.rec.text_view("DOCORG"_f);
  const xbase::Date date = a.rec.date("DOCDATE"_f);
  const DocumentType doc = _CHECKCDOC(a, type, series, number, date, issuer);
  // The series and number checks read their templates from doc.row, which is set only for an
  // accepted type.
  if (!doc.accepted) return ok_status();
  _CHECKSDOC(a, doc, type, series);
  _CHECKNDOC(a, doc, type, number);
  _CHDOCDATE(a, number, date);
  _CHDOCORG(a, number, issuer);
  // Findings travel through report, not through the status, so a faulty document still ends with
  // ok.
  return ok_status();
}

}  // namespace lorgis::import
