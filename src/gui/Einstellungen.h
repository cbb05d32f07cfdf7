#pragma once
// The per-user values of the program in QSettings (organisation "WeVO"); the registry-style
// folder "Software\WeVO" becomes the settings group "Software/WeVO".

#include <QSettings>

#include "settings/Settings.h"

namespace wevo::gui {

class QtSettingsStore : public SettingsStore {
  public:
    QtSettingsStore();
    std::optional<std::string> readText(std::string_view key, std::string_view name) override;
    void writeText(std::string_view key, std::string_view name, std::string_view value) override;
    std::optional<std::int64_t> readInteger(std::string_view key, std::string_view name) override;
    void writeInteger(std::string_view key, std::string_view name, std::int64_t value) override;

  private:
    QSettings settings_;
};

}  // namespace wevo::gui
