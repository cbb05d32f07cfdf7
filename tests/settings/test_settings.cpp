// The per-user values: registry-style keys, flags, named values with their defaults, and a store
// that cannot be read.

#include <gtest/gtest.h>

#include <stdexcept>

#include "settings/Settings.h"

namespace wevo {
namespace {

class FailingStore : public MemorySettingsStore {
  public:
    std::optional<std::string> readText(std::string_view, std::string_view) override {
        throw std::runtime_error("kein Zugriff");
    }
    std::optional<std::int64_t> readInteger(std::string_view, std::string_view) override {
        throw std::runtime_error("kein Zugriff");
    }
};

TEST(Settings, RegistryValuesKeysAndDefaults) {
    MemorySettingsStore store;
    EXPECT_EQ(ReadRegistryString(store, "Software\\WeVO", "FormScaleFactor"), "");
    EXPECT_FALSE(ReadRegistryBool(store, "Software\\WeVO", "AbiBeratungsDatumAuto"));
    WriteRegistryBool(store, "\\Software\\WeVO", "AbiBeratungsDatumAuto", true);
    EXPECT_TRUE(ReadRegistryBool(store, "Software\\WeVO", "AbiBeratungsDatumAuto"));
    EXPECT_TRUE(AbiBeratungsDatumAuto.Read(store));
    WriteRegistryString(store, "Software/WeVO/", "FormScaleFactor", "abc");
    EXPECT_EQ(ReadFormScalePercent(store), 100);
    FormScaleFactor.Write(store, "125");
    EXPECT_EQ(ReadFormScalePercent(store), 125);
    FormScaleFactor.Write(store, "");
    EXPECT_EQ(ReadFormScalePercent(store), 100);
    EXPECT_EQ(DatenbankKennwort.Read(store), "WKTdmE*R");

    FailingStore failing;
    EXPECT_EQ(ReadRegistryString(failing, "Software\\WeVO", "FormScaleFactor"), "");
    EXPECT_FALSE(ReadRegistryBool(failing, "Software\\WeVO", "AbiBeratungsDatumAuto"));
    EXPECT_EQ(DatenbankKennwort.Read(failing), "WKTdmE*R");
}

}  // namespace
}  // namespace wevo
