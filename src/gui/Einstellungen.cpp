/*
 * Stores the program's texts and integers in QSettings, under a path that pfad builds from key and
 * name. Reading gives nullopt for a missing value, so the caller can tell "not set" from an empty
 * text.
 */
#include "gui/Einstellungen.h"

namespace wevo::gui {

namespace {

QString pfad(std::string_view key, std::string_view name) {
    // The slash is the group separator of QSettings, so the name becomes an entry inside the key's
    // group.
    return QString::fromStdString(SettingsKey(key) + "/" + std::string(name));
}

}  // namespace

QtSettingsStore::QtSettingsStore() : settings_(QStringLiteral("WeVO"), QStringLiteral("WeVO")) {}

std::optional<std::string> QtSettingsStore::readText(std::string_view key, std::string_view name) {
    const auto wert = settings_.value(pfad(key, name));
    if (!wert.isValid()) return std::nullopt;
    return wert.toString().toStdString();
}

void QtSettingsStore::writeText(std::string_view key, std::string_view name,
                                std::string_view value) {
    // A string_view need not end in a zero byte, so its length is passed along.
    settings_.setValue(pfad(key, name), QString::fromUtf8(value.data(), value.size()));
}

std::optional<std::int64_t> QtSettingsStore::readInteger(std::string_view key,
                                                         std::string_view name) {
    const auto wert = settings_.value(pfad(key, name));
    bool ok = false;
    // A stored text "12" reads as 12, while "abc" leaves ok false and counts as not set.
    const auto zahl = wert.toLongLong(&ok);
    if (!wert.isValid() || !ok) return std::nullopt;
    return zahl;
}

void QtSettingsStore::writeInteger(std::string_view key, std::string_view name,
                                   std::int64_t value) {
    settings_.setValue(pfad(key, name), static_cast<qlonglong>(value));
}

}  // namespace wevo::gui
