// Descriptions the fuzzer found to escape the builder's refusal: each must be refused with a
// BeschreibungsFehler naming its cause, and leave no planning file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "database/Beschreibung.h"
#include "support/Files.h"

using namespace wevo;
namespace fs = std::filesystem;

namespace {

struct Fall {
    const char* text;
    const char* grund;  // part of the refusal's message
};

// Reads and builds the description as `wevo-cli new` does; returns the refusal's message.
std::string Ablehnung(const std::string& text, const fs::path& ordner) {
    const auto quelle = ordner / "beschreibung.json";
    std::ofstream(quelle) << text;
    try {
        BaueBeratungsdatei(LiesBeschreibungsdatei(quelle.string()), (ordner / "plan.wvo").string());
    } catch (const BeschreibungsFehler& e) {
        return e.what();
    }
    return "<built>";
}

}  // namespace

TEST(BeschreibungAusDemFuzzer, IsRefusedWithItsCauseAndLeavesNoFile) {
    const test::TempDir tmp;
    const auto ordner = tmp.path();
    const Fall faelle[] = {
        {R"({"students": [{"Name": "A", "Vorname": "B", "ID": 488888888E888}]})",
         "not valid JSON ([json.exception.out_of_range.406] number overflow"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.text);
        const auto meldung = Ablehnung(f.text, ordner);
        EXPECT_NE(meldung.find(f.grund), std::string::npos) << meldung;
        EXPECT_FALSE(fs::exists(ordner / "plan.wvo"));
        EXPECT_FALSE(fs::exists(ordner / "plan.wvo.tmp"));
    }
}
