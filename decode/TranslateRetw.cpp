// Translators still to come: each gives up on its line for now.
#include "TForm1.h"

namespace marnolt {

int32_t TForm1::ExtractRETW() {
    return 0;
}

} // namespace marnolt
