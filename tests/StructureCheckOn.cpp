// Part of every test program: the Jet writer checks each file it makes, in the test program and
// in every program the test starts, and stops at a structural fault (jet/Writer.cpp).
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kStructureCheckOn = ::setenv("WEVO_JET_STRUCTURE_CHECK", "1", 1) == 0;

}  // namespace
