// The realistic program: routines of every Parallax mnemonic in each of its operand
// shapes, with Microchip lines, literal tables, long branches, skips, equates, storage,
// comments and a few lines that cannot be translated, and the listing that goes with it.
#include "Generator.h"

#include "GeneratorParts.h"

#include <algorithm>

namespace marnolt::bench {

namespace {

/// One operand shape of a mnemonic, and the words it assembles to. In the operands,
/// %r is a file register, %l a literal, %b a bit operand, %t a jump target (local,
/// global or "a:b"), %g a global label, %w the W register, %p a port, %x a hex byte
/// and %n a bit number.
struct Shape {
    std::string_view mnemonic;
    std::string_view operands;
    int words;
};

constexpr auto kShapes = std::to_array<Shape>({
    {"add", "%r,#%l", 2},
    {"add", "%w,%r", 1},
    {"add", "%r,%w", 1},
    {"add", "%r,%r", 2},
    {"add", "%w,#%l", 2},
    {"addb", "%r,%b", 2},
    {"addb", "%r,/%b", 2},
    {"and", "%w,#%l", 1},
    {"and", "%r,#%l", 2},
    {"and", "%w,%r", 1},
    {"and", "%r,%w", 1},
    {"and", "%r,%r", 2},
    {"call", "%g", 1},
    {"call", "%t", 1},
    {"cja", "%r,#%l,%t", 4},
    {"cja", "%r,%r,%t", 4},
    {"cjae", "%r,#%l,%t", 4},
    {"cjae", "%r,%r,%t", 4},
    {"cjb", "%r,#%l,%t", 4},
    {"cjb", "%r,%r,%t", 4},
    {"cjbe", "%r,#%l,%t", 4},
    {"cjbe", "%r,%r,%t", 4},
    {"cje", "%r,#%l,%t", 4},
    {"cje", "%r,%r,%t", 4},
    {"cjne", "%r,#%l,%t", 4},
    {"cjne", "%r,%r,%t", 4},
    {"clc", "", 1},
    {"clr", "%r", 1},
    {"clr", "%w", 1},
    {"clr", "wdt", 1},
    {"clr", "WDT", 1},
    {"clrb", "%b", 1},
    {"clz", "", 1},
    {"csa", "%r,#%l", 3},
    {"csa", "%r,%r", 3},
    {"csae", "%r,#%l", 3},
    {"csae", "%r,%r", 3},
    {"csb", "%r,#%l", 3},
    {"csb", "%r,%r", 3},
    {"csbe", "%r,#%l", 3},
    {"csbe", "%r,%r", 3},
    {"cse", "%r,#%l", 3},
    {"cse", "%r,%r", 3},
    {"csne", "%r,#%l", 3},
    {"csne", "%r,%r", 3},
    {"dec", "%r", 1},
    {"decsz", "%r", 1},
    {"djnz", "%r,%t", 2},
    {"djnz", "%r,#%t", 2},
    {"ijnz", "%r,%t", 2},
    {"inc", "%r", 1},
    {"incsz", "%r", 1},
    {"jb", "%b,%t", 2},
    {"jc", "%t", 2},
    {"jmp", "%t", 1},
    {"jmp", "%w", 1},
    {"jmp", "pc+w", 1},
    {"jmp", "pc + w", 1},
    {"jnb", "%b,%t", 2},
    {"jnc", "%t", 2},
    {"jnz", "%t", 2},
    {"jz", "%t", 2},
    {"mov", "%w,#%l", 1},
    {"mov", "%r,#%l", 2},
    {"mov", "!option,#%l", 2},
    {"mov", "!OPTION,%w", 1},
    {"mov", "option,%w", 1},
    {"mov", "option,%r", 2},
    {"mov", "!%p,%w", 1},
    {"mov", "!%p,#%l", 2},
    {"mov", "!%p,%r", 2},
    {"mov", "%r,%r", 2},
    {"mov", "%r,%w", 1},
    {"mov", "%w,%r", 1},
    {"mov", "%w,/%r", 1},
    {"mov", "%w,++%r", 1},
    {"mov", "%w,--%r", 1},
    {"mov", "%w,<<%r", 1},
    {"mov", "%w,>>%r", 1},
    {"mov", "%w,<>%r", 1},
    {"mov", "%w,%r-w", 1},
    {"mov", "%p,%r", 2},
    {"movb", "%b,%b", 4},
    {"movb", "%b,/%b", 4},
    {"movsz", "%w,++%r", 2},
    {"movsz", "%w,--%r", 2},
    {"nop", "", 1},
    {"not", "%r", 1},
    {"not", "%w", 1},
    {"or", "%w,#%l", 1},
    {"or", "%r,#%l", 2},
    {"or", "%w,%r", 1},
    {"or", "%r,%w", 1},
    {"or", "%r,%r", 2},
    {"ret", "", 1},
    {"reti", "", 1},
    {"rl", "%r", 1},
    {"rr", "%r", 1},
    {"sb", "%b", 1},
    {"sc", "", 1},
    {"setb", "%b", 1},
    {"sleep", "", 1},
    {"snb", "%b", 1},
    {"snc", "", 1},
    {"snz", "", 1},
    {"stc", "", 1},
    {"stz", "", 1},
    {"sub", "%r,#%l", 2},
    {"sub", "%r,%w", 1},
    {"sub", "%r,%p", 2},
    {"sub", "%r,%r", 2},
    {"subb", "%r,%b", 2},
    {"subb", "%r,/%b", 2},
    {"swap", "%r", 1},
    {"sz", "", 1},
    {"test", "%r", 1},
    {"test", "%w", 1},
    {"xor", "%w,#%l", 1},
    {"xor", "%r,#%l", 2},
    {"xor", "%w,%r", 1},
    {"xor", "%r,%w", 1},
    {"xor", "%r,%r", 2},
    {"inc", "%p", 1},
});

/// Lines already in Microchip notation, passed through by the converter.
constexpr auto kMicrochipShapes = std::to_array<Shape>({
    {"movwf", "%r", 1},    {"bsf", "status,rp0", 1}, {"bcf", "status,rp0", 1},
    {"bcf", "%r,%n", 1},   {"goto", "%g", 1},        {"movlw", "%x", 1},
    {"clrwdt", "", 1},     {"retlw", "%x", 1},       {"btfss", "status,z", 1},
    {"skpnz", "", 1},      {"decfsz", "%r,f", 1},    {"incf", "%r,f", 1},
    {"tris", "portb", 1},  {"option", "", 1},        {"iorlw", "0x0F", 1},
    {"addwf", "pcl,f", 1}, {"bz", "%g", 1},          {"setc", "", 1},
    {"movf", "%r,w", 1},   {"retfie", "", 1},
});

/// Lines that the converter rejects, each with exactly one error block.
constexpr auto kUntranslatable = std::to_array<Shape>({
    {"mov", "#%l,%w", 1},
    {"add", "%r", 1},
    {"jmp", "", 1},
    {"djnz", "%r", 1},
    {"jb", "%r,%t", 2},
    {"movb", "%r,%b", 4},
    {"cja", "%r,%r", 4},
    {"csb", "%r", 3},
    {"mov", "%w,++", 1},
    {"movsz", "%r,++%r", 2},
    {"mov", "!,#%l", 2},
});

constexpr std::array<std::string_view, 8> kRegisterStems = {"count", "temp",  "index", "flags",
                                                            "value", "timer", "ptr",   "total"};
constexpr std::array<std::string_view, 6> kBitStems = {"led",  "flag", "ready",
                                                       "busy", "done", "pin"};
constexpr std::array<std::string_view, 8> kRoutineStems = {"Main", "Delay",  "Send", "Read",
                                                           "Init", "Update", "Scan", "Show"};
constexpr std::array<std::string_view, 8> kLocals = {":loop",  ":next",  ":wait", ":done",
                                                     ":again", ":retry", ":exit", ":check"};
constexpr std::array<std::string_view, 13> kDefaultBits = {
    "c", "z", "dc", "rp0", "rp1", "gie", "t0if", "rbif", "intf", "to", "pd", "C", "Z"};
constexpr std::array<std::string_view, 6> kStrings = {"'Hello'",         "'Hi there'", "'a,b'",
                                                      "'Press any key'", "'OK'",       "'Error: '"};

std::string Stemmed(std::string_view stem, int64_t k, int64_t stems) {
    return std::string(stem) + std::to_string(k / stems);
}

std::string RegisterName(int64_t k) {
    return Stemmed(kRegisterStems[static_cast<size_t>(k % 8)], k, 8);
}
std::string BitName(int64_t k) {
    return Stemmed(kBitStems[static_cast<size_t>(k % 6)], k, 6);
}
std::string RoutineName(int64_t k) {
    return Stemmed(kRoutineStems[static_cast<size_t>(k % 8)], k, 8);
}

/// A byte in the assembler's hex notation: a leading 0 when the first digit is a letter.
std::string HexByte(uint32_t v) {
    std::string h = Hex4(v & 0xFF).substr(2);
    return (h[0] > '9' ? "0" : "") + h + "h";
}

class RealisticProgram {
public:
    RealisticProgram(int64_t lines, uint64_t seed, ProgramText& out)
        : rng_(seed), w_(out), lines_(lines), registers_(std::max<int64_t>(16, lines / 150)),
          bits_(std::max<int64_t>(12, lines / 150)), routines_(std::max<int64_t>(4, lines / 35)) {}

    void Generate();

private:
    std::string Register();
    std::string Literal();
    std::string Bit();
    std::string Target();
    std::string Expand(std::string_view pattern);
    std::string_view Comment(uint32_t percent) {
        return rng_.Percent(percent) ? RandomComment(rng_) : std::string_view();
    }

    void Header();
    void Equates();
    void Storage();
    void Item();
    void StartRoutine();
    void Instruction(const Shape& shape, std::string_view label);
    void LongBranch();
    void Skip();
    void Retw();
    void Directive();

    Rng rng_;
    ProgramWriter w_;
    int64_t lines_;
    int64_t registers_;
    int64_t bits_;
    int64_t routines_;
    int64_t routine_ = 0;
    int64_t routineEnd_ = 0;
    int64_t storage_ = 0;
    std::string pendingLabel_;
};

std::string RealisticProgram::Register() {
    static constexpr std::array<std::string_view, 5> kBuiltIn = {"fsr", "ind", "rtcc", "status",
                                                                 "pcl"};
    static constexpr std::array<std::string_view, 5> kPorts = {"ra", "rb", "rc", "RB", "portb"};
    const uint32_t r = rng_.Below(100);
    if (r < 70) {
        return RegisterName(rng_.Below(static_cast<uint64_t>(registers_)));
    }
    if (r < 78) {
        return std::string(rng_.Pick(kBuiltIn));
    }
    if (r < 90) {
        return std::string(rng_.Pick(kPorts));
    }
    return HexByte(0x0C + rng_.Below(0x44));
}

std::string RealisticProgram::Literal() {
    const uint32_t r = rng_.Below(100);
    if (r < 30) {
        return std::to_string(rng_.Below(256));
    }
    if (r < 50) {
        return HexByte(rng_.Below(256));
    }
    if (r < 60) {
        std::string b;
        for (int i = 0; i < 8; ++i) {
            b += rng_.Percent(50) ? '1' : '0';
        }
        return b + "b";
    }
    if (r < 70) {
        return std::string("'") + static_cast<char>('A' + rng_.Below(26)) + "'";
    }
    if (r < 80) {
        return RegisterName(rng_.Below(static_cast<uint64_t>(registers_))) +
               (rng_.Percent(50) ? "+1" : "-1");
    }
    if (r < 86) {
        return Cat(rng_.Percent(50) ? "<" : ">", RoutineName(rng_.Below(routines_)));
    }
    if (r < 94) {
        return std::to_string(rng_.Below(10));
    }
    return RegisterName(rng_.Below(static_cast<uint64_t>(registers_)));
}

std::string RealisticProgram::Bit() {
    const uint32_t r = rng_.Below(100);
    if (r < 30) {
        return Register() + "." + std::to_string(rng_.Below(8));
    }
    if (r < 55) {
        return std::string(rng_.Pick(kDefaultBits));
    }
    if (r < 85) {
        return BitName(rng_.Below(static_cast<uint64_t>(bits_)));
    }
    return Cat("lamp", std::to_string(rng_.Below(static_cast<uint64_t>(bits_ / 4))));
}

std::string RealisticProgram::Target() {
    const uint32_t r = rng_.Below(100);
    if (r < 55) {
        return std::string(rng_.Pick(kLocals));
    }
    if (r < 85) {
        return RoutineName(rng_.Below(routines_));
    }
    if (r < 95) {
        return RoutineName(rng_.Below(routines_)) + std::string(rng_.Pick(kLocals));
    }
    return HexByte(rng_.Below(256));
}

std::string RealisticProgram::Expand(std::string_view pattern) {
    std::string s;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            s += pattern[i];
            continue;
        }
        switch (pattern[++i]) {
        case 'r':
            s += Register();
            break;
        case 'l':
            s += Literal();
            break;
        case 'b':
            s += Bit();
            break;
        case 't':
            s += Target();
            break;
        case 'g':
            s += RoutineName(rng_.Below(routines_));
            break;
        case 'w':
            s += rng_.Percent(80) ? "w" : "W";
            break;
        case 'p':
            s += rng_.Percent(80) ? "rb" : "ra";
            break;
        case 'x':
            s += Cat("0x", Hex4(rng_.Below(256)).substr(2));
            break;
        case 'n':
            s += std::to_string(rng_.Below(8));
            break;
        default:
            s += pattern[i];
            break;
        }
    }
    return s;
}

void RealisticProgram::Generate() {
    Header();
    Equates();
    Storage();
    w_.Org("\torg\t0", 0);
    while (w_.Lines() < lines_) {
        if (w_.Lines() >= routineEnd_) {
            StartRoutine();
        } else {
            Item();
        }
    }
    w_.FixPageWords();
}

void RealisticProgram::Header() {
    const std::string stars = Cat(";", std::string(64, '*'));
    w_.Other(stars);
    w_.Other(Cat(";\tController firmware\t\tbuild ", std::to_string(rng_.Below(1000))));
    w_.Other(";\tPIC16C84 at 4 MHz, 9600 baud");
    w_.Other(stars);
    w_.Other("");
    w_.Other("\tdevice\tpic16c84,hs_osc,wdt_off,pwrt_on,protect_off");
    w_.Other("\tid\t'MARN'");
    w_.Other("");
}

void RealisticProgram::Equates() {
    for (int64_t k = 0; k < registers_; ++k) {
        const uint32_t address = 0x0C + static_cast<uint32_t>(k % 0x44);
        const bool equ = rng_.Percent(25);
        const std::string value = rng_.Percent(50) ? HexByte(address) : std::to_string(address);
        w_.Equate(FormatLine(LineStyle::Random(rng_), RegisterName(k), equ ? "equ" : "=", value,
                             Comment(85)),
                  address);
    }
    for (int64_t k = 0; k < bits_; ++k) {
        const uint32_t r = rng_.Below(100);
        std::string value;
        if (r < 40) {
            value = std::string(rng_.Percent(50) ? "ra" : "rb") + "." +
                    std::to_string(rng_.Below(r < 20 ? 4 : 8));
        } else if (r < 85 || k == 0) {
            value = RegisterName(rng_.Below(static_cast<uint64_t>(registers_))) + "." +
                    std::to_string(rng_.Below(8));
        } else if (r < 93) {
            value = Cat("status.", std::to_string(rng_.Below(3)), "+1");
        } else {
            value = BitName(rng_.Below(static_cast<uint64_t>(k))) + "+1";
        }
        w_.Equate(FormatLine(LineStyle::Random(rng_), BitName(k), "=", value, RandomComment(rng_)),
                  0x05 + rng_.Below(0x40));
    }
    for (int64_t k = 0; k < bits_ / 4; ++k) {
        w_.Equate(FormatLine(LineStyle::Random(rng_), Cat("lamp", std::to_string(k)), "equ",
                             BitName(rng_.Below(static_cast<uint64_t>(bits_))), "; alias"),
                  0x06);
    }
    w_.Other("");
}

void RealisticProgram::Storage() {
    w_.Other("\torg\t0Ch");
    for (int64_t k = 0; k < std::max<int64_t>(4, lines_ / 500); ++k) {
        Directive();
    }
}

void RealisticProgram::StartRoutine() {
    const std::string name = RoutineName(routine_ % routines_);
    ++routine_;
    routineEnd_ = w_.Lines() + 8 + rng_.Below(53);
    if (rng_.Percent(3)) {
        const uint32_t page = (w_.Address() + 0x100) & 0x1F00;
        w_.Org(Cat("\torg\t", Hex4(page), "h"), page);
    }
    if (rng_.Percent(70)) {
        w_.Place(name);
        w_.Label(FormatLine(LineStyle::Random(rng_), name, "", "", Comment(60)));
    } else {
        pendingLabel_ = name;
    }
}

void RealisticProgram::Item() {
    const uint32_t r = rng_.Below(1000);
    if (r < 700) {
        Instruction(kShapes[rng_.Below(kShapes.size())],
                    rng_.Percent(4) ? rng_.Pick(kLocals) : std::string_view());
    } else if (r < 740) {
        const Shape& s = kMicrochipShapes[rng_.Below(kMicrochipShapes.size())];
        const std::string_view label = rng_.Percent(10) ? rng_.Pick(kLocals) : std::string_view();
        w_.Code(
            FormatLine(LineStyle::Random(rng_), label, s.mnemonic, Expand(s.operands), Comment(40)),
            1, rng_);
    } else if (r < 800) {
        static constexpr std::array<std::string_view, 4> kLead = {"", "\t", "    ", "\t\t"};
        w_.Other(std::string(rng_.Pick(kLead)) + std::string(RandomComment(rng_)));
    } else if (r < 850) {
        w_.Other(rng_.Percent(80) ? "" : "\t");
    } else if (r < 880) {
        w_.Label(FormatLine(LineStyle::Random(rng_), rng_.Pick(kLocals), "", "", Comment(30)));
    } else if (r < 910) {
        LongBranch();
    } else if (r < 925) {
        Skip();
    } else if (r < 940) {
        Retw();
    } else if (r < 945) {
        const Shape& s = kUntranslatable[rng_.Below(kUntranslatable.size())];
        w_.Code(FormatLine(LineStyle::Random(rng_), "", s.mnemonic, Expand(s.operands), ""),
                s.words, rng_);
        w_.ExpectError();
    } else if (r < 947) {
        w_.Code(FormatLine(LineStyle::Random(rng_), ":", "mov", "w,#1", Comment(50)), 1, rng_);
        w_.ExpectError();
    } else if (r < 957) {
        Directive();
    } else {
        Instruction(kShapes[rng_.Below(kShapes.size())], {});
    }
}

void RealisticProgram::Instruction(const Shape& shape, std::string_view label) {
    std::string l(label);
    if (!pendingLabel_.empty()) {
        l = std::move(pendingLabel_);
        pendingLabel_.clear();
        w_.Place(l);
    }
    w_.Code(
        FormatLine(LineStyle::Random(rng_), l, shape.mnemonic, Expand(shape.operands), Comment(35)),
        shape.words, rng_);
}

void RealisticProgram::LongBranch() {
    // Page-select words as the assembler emits them: BCF/BSF PCLATH,3 and PCLATH,4.
    static constexpr std::array<uint32_t, 4> kPageWords = {0x118A, 0x158A, 0x120A, 0x160A};
    const uint32_t kind = rng_.Below(5); // lcall, ljmp twice as often as lset
    const std::string_view mnemonic = kind < 2 ? "lcall" : kind < 4 ? "ljmp" : "lset";
    const std::string target = kind >= 2 && kind < 4 && rng_.Percent(15)
                                   ? std::string(rng_.Pick(kLocals))
                                   : RoutineName(rng_.Below(routines_));
    const std::string line = FormatLine(LineStyle::Random(rng_), "", mnemonic, target, Comment(30));
    const uint32_t page3 = kPageWords[rng_.Below(2)];
    const uint32_t page4 = kPageWords[2 + rng_.Below(2)];
    const uint32_t jump = (kind < 2 ? 0x2000 : 0x2800) | rng_.Below(0x800);
    const bool both = rng_.Percent(50);
    if (kind == 4) {
        if (both) {
            w_.Code(line, {page3, page4}, 2);
        } else {
            w_.Code(line, {page3}, 1);
        }
    } else if (both) {
        w_.Code(line, {page3, page4, jump}, 3);
    } else {
        w_.Code(line, {page3, jump}, 2);
    }
    w_.SelectsPageOf(target, both ? 2 : 1);
}

void RealisticProgram::Skip() {
    // The bit test the assembler chose for the skip: BTFSS/BTFSC PCL,0 or STATUS,2/3.
    static constexpr std::array<uint32_t, 6> kSkipWords = {0x1C02, 0x1802, 0x1D03,
                                                           0x1903, 0x1C03, 0x1803};
    const std::string_view label = rng_.Percent(5) ? rng_.Pick(kLocals) : std::string_view();
    w_.Code(FormatLine(LineStyle::Random(rng_), label, "skip", "", Comment(30)),
            {rng_.Pick(kSkipWords)}, 1);
}

void RealisticProgram::Retw() {
    std::string list;
    int words = 0;
    const uint32_t elements = 1 + rng_.Below(8);
    for (uint32_t e = 0; e < elements; ++e) {
        if (e > 0) {
            list += rng_.Percent(85) ? "," : " , ";
        }
        const uint32_t r = rng_.Below(100);
        std::string element;
        if (r < 35) {
            element = std::to_string(rng_.Below(256));
        } else if (r < 50) {
            element = HexByte(rng_.Below(256));
        } else if (r < 60) {
            element = std::string("'") + static_cast<char>('0' + rng_.Below(43)) + "'";
        } else if (r < 78) {
            element = std::string(rng_.Pick(kStrings));
            words += static_cast<int>(element.size()) - 3;
        } else if (r < 88) {
            element = RegisterName(rng_.Below(static_cast<uint64_t>(registers_))) + "+10";
        } else if (r < 94) {
            element = "1+'AB'+1";
            ++words;
        } else {
            element = "'A'+1";
        }
        list += element;
        ++words;
    }
    const std::string label =
        rng_.Percent(60) ? Cat("Table", std::to_string(rng_.Below(100000))) : std::string();
    LineStyle style = LineStyle::Random(rng_);
    style.blankAfterComma = false; // a blank inside a quoted string would be a character
    w_.Code(FormatLine(style, label, "retw", list, Comment(30)), words, rng_);
}

void RealisticProgram::Directive() {
    const LineStyle style = LineStyle::Random(rng_);
    if (rng_.Percent(50)) {
        const uint32_t bytes = 1 + rng_.Below(8);
        const std::string name =
            rng_.Percent(10) ? std::string("seconds") : Cat("rxbuf", std::to_string(storage_++));
        w_.Data(FormatLine(style, name, "ds", std::to_string(bytes), Comment(50)), bytes);
        return;
    }
    const uint32_t value = 0x20 + rng_.Below(0x20);
    w_.Equate(FormatLine(style, Cat("tmp", std::to_string(storage_++)),
                         rng_.Percent(30) ? "equ" : "=", HexByte(value), Comment(70)),
              value);
}

} // namespace

ProgramText GenerateRealistic(int64_t lines, uint64_t seed) {
    ProgramText text;
    text.source.reserve(static_cast<size_t>(lines) * 32);
    text.listing.reserve(static_cast<size_t>(lines) * 52);
    RealisticProgram(lines, seed, text).Generate();
    return text;
}

} // namespace marnolt::bench
