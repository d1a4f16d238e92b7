// Translators still to come: each gives up on its line for now.
#include "TForm1.h"

namespace marnolt {

int32_t TForm1::ExtractDECSZ() {
    return 0;
}
int32_t TForm1::ExtractDJNZ() {
    return 0;
}
int32_t TForm1::ExtractIJNZ() {
    return 0;
}
int32_t TForm1::ExtractINCSZ() {
    return 0;
}
int32_t TForm1::ExtractJB() {
    return 0;
}
int32_t TForm1::ExtractJC() {
    return 0;
}
int32_t TForm1::ExtractJMP() {
    return 0;
}
int32_t TForm1::ExtractJNB() {
    return 0;
}
int32_t TForm1::ExtractJNC() {
    return 0;
}
int32_t TForm1::ExtractJNZ() {
    return 0;
}
int32_t TForm1::ExtractJZ() {
    return 0;
}

} // namespace marnolt
