// Translators still to come: each gives up on its line for now.
#include "TForm1.h"

namespace marnolt {

int32_t TForm1::ExtractADD() {
    return 0;
}
int32_t TForm1::ExtractADDB() {
    return 0;
}
int32_t TForm1::ExtractAND() {
    return 0;
}
int32_t TForm1::ExtractCLR() {
    return 0;
}
int32_t TForm1::ExtractCLRB() {
    return 0;
}
int32_t TForm1::ExtractDEC() {
    return 0;
}
int32_t TForm1::ExtractINC() {
    return 0;
}
int32_t TForm1::ExtractNOT() {
    return 0;
}
int32_t TForm1::ExtractOR() {
    return 0;
}
int32_t TForm1::ExtractRL() {
    return 0;
}
int32_t TForm1::ExtractRR() {
    return 0;
}
int32_t TForm1::ExtractSB() {
    return 0;
}
int32_t TForm1::ExtractSETB() {
    return 0;
}
int32_t TForm1::ExtractSNB() {
    return 0;
}
int32_t TForm1::ExtractSUB() {
    return 0;
}
int32_t TForm1::ExtractSUBB() {
    return 0;
}
int32_t TForm1::ExtractSWAP() {
    return 0;
}
int32_t TForm1::ExtractTEST() {
    return 0;
}
int32_t TForm1::ExtractXOR() {
    return 0;
}

} // namespace marnolt
