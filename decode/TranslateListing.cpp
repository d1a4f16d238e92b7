// Translators still to come: each gives up on its line for now.
#include "TForm1.h"

namespace marnolt {

int32_t TForm1::ExtractLCALL() {
    return 0;
}
int32_t TForm1::ExtractLJMP() {
    return 0;
}
int32_t TForm1::ExtractLSET() {
    return 0;
}
int32_t TForm1::ExtractSKIP() {
    return 0;
}

} // namespace marnolt
