// Reading plan rows: the subject's J/N flags at the storage edge.

#include "PlanFixture.h"

using namespace wevo;
using namespace wevo::testing;

namespace {

class Planzeilen : public PlanFixture {
  protected:
    void SetUp() override { oeffne(); }

    static const SchuelerFachZeile& zeileVon(const std::vector<SchuelerFachZeile>& plan,
                                             const char* fachKrz) {
        for (const auto& z : plan) {
            if (z.FachKrz == fachKrz) return z;
        }
        throw std::out_of_range(fachKrz);
    }
};

// "J" and "N" as stored, NULL and any other text as NULL; both readers of plan rows agree.
TEST_F(Planzeilen, SubjectFlagsKeepNullAndBothReadersAgree) {
    db.execute(
        "update ABP_Faecher set E1='J', E2='N', Q1=null, Q2='j', LK_Moegl=null, Abi_Moegl='X', "
        "AlsNeueFSInSII='J', NurMuendlich='N' where FachKrz='BI'");
    const auto plan = LiesPlan(db, 1);
    const auto alle = LiesAllePlaene(db, LiesSchulfaecher(db));
    for (const auto* bi : {&zeileVon(plan, "BI"), &zeileVon(alle.at(1), "BI")}) {
        EXPECT_TRUE(bi->E1.IstJa());
        EXPECT_TRUE(bi->E2.IstNein());
        EXPECT_TRUE(bi->Q1.IstNull());
        EXPECT_TRUE(bi->Q2.IstNull());
        EXPECT_TRUE(bi->AF12_Moegl.IstNull());
        EXPECT_TRUE(bi->AF14_Moegl.IstNull());
        EXPECT_TRUE(bi->AlsNeueFSInSII.IstJa());
        EXPECT_TRUE(bi->NurMuendlich.IstNein());
    }
}

}  // namespace
