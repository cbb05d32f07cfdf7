#pragma once
// The per-user values of the program ("Software\WeVO") and the installation's settings, kept
// in a store the window supplies (QSettings there, a map in tests and in wevo-cli).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wevo {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    // `key` is the folder of the value, "Software/WeVO" for the program's own values.
    virtual std::optional<std::string> readText(std::string_view key, std::string_view name) = 0;
    virtual void writeText(std::string_view key, std::string_view name, std::string_view value) = 0;
    virtual std::optional<std::int64_t> readInteger(std::string_view key,
                                                    std::string_view name) = 0;
    virtual void writeInteger(std::string_view key, std::string_view name, std::int64_t value) = 0;
};

// A store in memory: tests, and programs that keep nothing between runs.
class MemorySettingsStore : public SettingsStore {
  public:
    std::optional<std::string> readText(std::string_view key, std::string_view name) override;
    void writeText(std::string_view key, std::string_view name, std::string_view value) override;
    std::optional<std::int64_t> readInteger(std::string_view key, std::string_view name) override;
    void writeInteger(std::string_view key, std::string_view name, std::int64_t value) override;

  private:
    std::map<std::string, std::string> texts_;
    std::map<std::string, std::int64_t> integers_;
};

// The folder of a registry-style key: "\Software\WeVO", "Software\WeVO" and "Software/WeVO/"
// all name "Software/WeVO".
std::string SettingsKey(std::string_view key);

// Registry-style access. Reading swallows every error: a missing or unreadable value gives the
// empty text or false. A flag is stored as the whole number 1 or 0.
std::string ReadRegistryString(SettingsStore& store, std::string_view key, std::string_view name);
bool ReadRegistryBool(SettingsStore& store, std::string_view key, std::string_view name);
void WriteRegistryString(SettingsStore& store, std::string_view key, std::string_view name,
                         std::string_view value);
void WriteRegistryBool(SettingsStore& store, std::string_view key, std::string_view name,
                       bool value);

// ------------------------------------------------------------------------- named values

// The program's folder of per-user values.
constexpr std::string_view ProgramKey = "Software\\WeVO";

struct TextSetting {
    std::string_view Name;
    std::string_view Default;
    // The stored value, or the default when none is stored (or reading fails).
    std::string Read(SettingsStore& store) const;
    void Write(SettingsStore& store, std::string_view value) const;
};

struct BoolSetting {
    std::string_view Name;
    bool Default;
    bool Read(SettingsStore& store) const;
    void Write(SettingsStore& store, bool value) const;
};

// The window scale percentage, a text holding a whole number.
inline constexpr TextSetting FormScaleFactor{"FormScaleFactor", "100"};
// Set the counselling date to today on every plan change.
inline constexpr BoolSetting AbiBeratungsDatumAuto{"AbiBeratungsDatumAuto", false};
// The password of the installation's planning databases. SQLite files carry no password; the
// value only fills the connect string, as the teachers' edition expects it.
inline constexpr TextSetting DatenbankKennwort{"DatenbankKennwort", "WKTdmE*R"};
// The password of the ZIP archive a planning file travels in; the teachers' edition uses the same.
inline constexpr TextSetting ArchivKennwort{"ArchivKennwort", "gHaV$Ry"};

// "FormScaleFactor" as a percentage: empty counts as 100, a text that is no whole number too.
int ReadFormScalePercent(SettingsStore& store);

}  // namespace wevo
