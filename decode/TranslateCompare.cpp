// Translators still to come: each gives up on its line for now.
#include "TForm1.h"

namespace marnolt {

int32_t TForm1::ExtractCJA() {
    return 0;
}
int32_t TForm1::ExtractCJAE() {
    return 0;
}
int32_t TForm1::ExtractCJB() {
    return 0;
}
int32_t TForm1::ExtractCJBE() {
    return 0;
}
int32_t TForm1::ExtractCJE() {
    return 0;
}
int32_t TForm1::ExtractCJNE() {
    return 0;
}
int32_t TForm1::ExtractCSA() {
    return 0;
}
int32_t TForm1::ExtractCSAE() {
    return 0;
}
int32_t TForm1::ExtractCSB() {
    return 0;
}
int32_t TForm1::ExtractCSBE() {
    return 0;
}
int32_t TForm1::ExtractCSE() {
    return 0;
}
int32_t TForm1::ExtractCSNE() {
    return 0;
}

} // namespace marnolt
