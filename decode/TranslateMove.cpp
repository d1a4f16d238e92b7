// Translators still to come: each gives up on its line for now.
#include "TForm1.h"

namespace marnolt {

int32_t TForm1::ExtractMOV() {
    return 0;
}
int32_t TForm1::ExtractMOVB() {
    return 0;
}
int32_t TForm1::ExtractMOVSZ() {
    return 0;
}

} // namespace marnolt
