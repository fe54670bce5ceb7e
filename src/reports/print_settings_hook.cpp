// The print-settings callback BSETPRN for the current operator.

#include "reports/print_settings_hook.h"

#include "reports/print_settings_store.h"

namespace lorgis::reports {

// Each call builds its own store and context. The callback copies services but not what its
// pointers refer to, so retry and progress must outlive it.
app::AppSettings::PrintSettingsHook make_bsetprn(PrintSettingsServices services) {
  return [services = std::move(services)](int npp, const std::string& file, const std::any& document,
                                          bool show_dialog, std::optional<int> length, bool& overflow) {
    if (services.retry == nullptr) return false;
    // The any must hold exactly a const Document*; another type throws std::bad_any_cast. An empty
    // one means plain text.
    const Document* doc = document.has_value() ? std::any_cast<const Document*>(document) : nullptr;
    static const Document kNone;
    DbfPrintSettingsStore store(*services.retry);
    SetPrnContext ctx{store, services.retry->dialog, services.unattended, &overflow, services.progress,
                      services.edit};
    return SETPRN(ctx, npp, file, doc != nullptr ? *doc : kNone, show_dialog, length);
  };
}

PrintSettingsCallback bsetprn(const app::AppSettings& settings) {
  if (!settings.BSETPRN) return {};
  // Settings is captured by reference and must outlive the callback. The document travels as a
  // pointer, valid only during the call.
  return [&settings](int npp, const std::string& file, const Document& doc, bool show_dialog,
                     std::optional<int> length, bool& overflow) {
    return settings.BSETPRN(npp, file, std::any(&doc), show_dialog, length, overflow);
  };
}

}  // namespace lorgis::reports
