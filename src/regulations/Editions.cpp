#include "regulations/Messenger.h"

// The two built-in editions of the catalogue, in table order.

namespace wevo {

const std::vector<std::string_view>& KatalogQuelltexteWB() {
    static const std::vector<std::string_view> quelle{
        "D_1|B|E|Deutsch muss in EF.1 und EF.2 schriftlich belegt werden.|100",
    };
    return quelle;
}

const std::vector<std::string_view>& KatalogQuelltexteAllgemein() {
    static const std::vector<std::string_view> quelle{
        "D_1|B|E|Deutsch muss in EF.1 schriftlich belegt werden|100",
    };
    return quelle;
}

}  // namespace wevo
