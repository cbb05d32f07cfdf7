#include "checker/TAbiturBelegPruefer.h"

namespace wevo {

// The rules of the Weiterbildungskolleg follow here.
void TAbiturBelegPruefer::PruefeEPhaseWB() {}
void TAbiturBelegPruefer::PruefeQPhaseWB() {}

}  // namespace wevo
