// Listing analysis: still to come.
#include "TForm1.h"

namespace marnolt {

bool TForm1::FindLInstructs() {
    LongTable.clear();
    LongCursor = 0;
    return true;
}
std::string TForm1::ExtractLHexCode(std::string_view) const {
    return {};
}
std::string TForm1::ExtractFile(std::string_view) const {
    return {};
}
std::string TForm1::ExtractBits(std::string_view) const {
    return {};
}
std::string TForm1::HexToBin(char) const {
    return {};
}
std::string TForm1::BinToHex(std::string_view, int32_t) const {
    return {};
}

} // namespace marnolt
