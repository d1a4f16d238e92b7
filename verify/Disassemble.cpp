// A short Microchip disassembly of one program word, over the instruction set's table.
#include "Verify.h"

#include "Isa.h"
#include "SharedText.h"

namespace marnolt::verify {

namespace {

/// A number as MPASM writes hex: `digits` digits, a 0 in front when the first is a letter,
/// then h ("0Ch", "3Fh", "013h").
std::string Hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        s[static_cast<size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    if (s[0] > '9') {
        s.insert(s.begin(), '0');
    }
    return s + 'h';
}

/// A field of `bits` bits read as a signed number.
int64_t Signed(int64_t field, int bits) {
    return field >= (int64_t{1} << (bits - 1)) ? field - (int64_t{1} << bits) : field;
}

/// A signed number in hex, with a sign when it is negative ("-01h", "05h").
std::string SignedHex(int64_t value) {
    return (value < 0 ? "-" : "") + Hex(static_cast<unsigned>(value < 0 ? -value : value), 2);
}

/// What follows the mnemonic, as the instruction's operands show its fields.
std::string Operands(const isa::TDecoded& d) {
    const isa::TFields& x = d.fields;
    const auto f = static_cast<unsigned>(x.f);
    const std::string fsr = "FSR" + std::to_string(x.n);
    switch (d.instruction->operands) {
    case isa::TOperands::None:
        return {};
    case isa::TOperands::File:
    case isa::TOperands::Port:
        return ' ' + Hex(f, 2);
    case isa::TOperands::FileDest:
        return ' ' + Hex(f, 2) + (x.d != 0 ? ",F" : ",W");
    case isa::TOperands::Bit:
        return ' ' + Hex(f, 2) + ',' + static_cast<char>('0' + x.b);
    case isa::TOperands::Literal:
        return ' ' + Hex(static_cast<unsigned>(x.k), 2);
    case isa::TOperands::Address:
        return ' ' + Hex(static_cast<unsigned>(x.k), 3);
    case isa::TOperands::Relative: { // from the next word on
        const int64_t offset = Signed(x.k, 9) + 1;
        return std::string(" $") + (offset < 0 ? "" : "+") + SignedHex(offset);
    }
    case isa::TOperands::FsrAdd:
        return ' ' + fsr + ',' + SignedHex(Signed(x.k, 6));
    case isa::TOperands::FsrStep: {
        static constexpr const char* kSteps[] = {"++#", "--#", "#++", "#--"};
        std::string step = kSteps[x.m & 3];
        return ' ' + step.replace(step.find('#'), 1, fsr);
    }
    case isa::TOperands::FsrOffset:
        return ' ' + SignedHex(Signed(x.k, 6)) + '[' + fsr + ']';
    }
    return {};
}

} // namespace

std::string Disassemble(uint16_t word, isa::TCore core) {
    if (const std::optional<isa::TDecoded> d = isa::Decode(word, core)) {
        return text::UpperCase(d->instruction->mnemonic) + Operands(*d);
    }
    return "DW " + Hex(word, word > 0xFFF || core != isa::TCore::Twelve ? 4 : 3);
}

std::string Disassemble(uint16_t word, int coreBits) {
    return Disassemble(word, coreBits == 12 ? isa::TCore::Twelve : isa::TCore::Fourteen);
}

} // namespace marnolt::verify
