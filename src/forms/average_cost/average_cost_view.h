// The territory list's average-cost reports (forms 1 and 2) in the text
// viewer: the viewer's create callback runs the report dialog of the form
// and shows the text it returns; the report file is deleted afterwards
// when this run wrote it, and no other file of the temporary folder is
// touched.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/road/report_context.h"
#include "reports/print_settings.h"
#include "reports/text_viewer.h"

namespace lorgis::forms {

// The report text as one document: the lines of every sheet in order.
reports::TEXTDOC report_text_document(const std::vector<Sheet>& text);

struct AverageCostView {
  std::string folder;  // CPATHTMP
  // The report dialog of the form (GETTIME): the report text, empty when
  // the user left without making one.
  std::function<std::vector<Sheet>(int form)> make_text;
  // The viewer: title, file, create callback, print format number.
  std::function<void(const std::string& title, const std::string& file, reports::CreateDocument create,
                     int print_format)>
      view;
};

// Shows form 1 or 2 (print format = form number) under the title.
void view_average_cost(const AverageCostView& v, int form, const std::string& title);

}  // namespace lorgis::forms
