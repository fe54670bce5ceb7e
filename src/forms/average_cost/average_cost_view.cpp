// The average-cost reports of the territory list shown in the text viewer.
#include "forms/average_cost/average_cost_view.h"

#include "forms/road/report_sink.h"

namespace lorgis::forms {

reports::TEXTDOC report_text_document(const std::vector<Sheet>& text) {
  reports::TEXTDOC doc;
  for (const Sheet& sheet : text) doc.lines.insert(doc.lines.end(), sheet.begin(), sheet.end());
  return doc;
}

void view_average_cost(const AverageCostView& v, int form, const std::string& title) {
  if (!v.view) return;
  ReportSink sink(SinkServices{v.folder, {}, {}});
  const std::string file = sink.path(0);
  reports::CreateDocument create = [&]() -> std::optional<reports::Document> {
    if (!v.make_text) return std::nullopt;
    std::vector<Sheet> text = v.make_text(form);
    if (text.empty()) return std::nullopt;
    // The viewer writes the document into the file: it is this run's now.
    sink.adopt(file);
    return reports::Document(report_text_document(text));
  };
  v.view(title, file, std::move(create), form);
}

}  // namespace lorgis::forms
