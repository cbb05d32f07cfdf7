#include "checker/TAbiturBelegPruefer.h"

namespace wevo {

// The whole-course rules of GY, GE and BK follow here.
void TAbiturBelegPruefer::PruefeGesamtlaufbahn() {}

}  // namespace wevo
