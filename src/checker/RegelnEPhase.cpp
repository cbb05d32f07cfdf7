#include "checker/TAbiturBelegPruefer.h"

namespace wevo {

void TAbiturBelegPruefer::PruefeEPhase() {}

}  // namespace wevo
