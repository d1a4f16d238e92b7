// The pathological programs: many symbols, long calls without listing words, many
// skips, and one very long line; and the choice of program by kind.
#include "Generator.h"

#include "GeneratorParts.h"

#include <algorithm>
#include <numeric>

namespace marnolt::bench {

namespace {

constexpr std::array<std::string_view, 6> kKindNames = {"realistic", "labels",   "longcalls",
                                                        "skips",     "longline", "stress"};

void Preamble(ProgramWriter& w, std::string_view title) {
    w.Other(Cat("; ", title));
    w.Other("\tdevice\tpic16c84,hs_osc,wdt_off");
    w.Org("\torg\t0", 0);
}

/// Symbol k: two bit equates, then an alias of the first of them, then a label.
std::string SymbolName(int64_t k) {
    static constexpr std::array<std::string_view, 4> kStems = {"bit", "bit", "alias", "Place"};
    return Cat(kStems[static_cast<size_t>(k % 4)], std::to_string(k));
}

void DefineSymbol(ProgramWriter& w, Rng& rng, int64_t k) {
    const std::string name = SymbolName(k);
    switch (k % 4) {
    case 0:
    case 1:
        w.Equate(name + "\t=\tflags" + std::to_string(rng.Below(64)) + "." +
                     std::to_string(rng.Below(8)) + "\t; flag " + std::to_string(k),
                 0x0C + rng.Below(0x40));
        break;
    case 2:
        w.Equate(name + "\tequ\t" + SymbolName(k - 2) + "\t; same flag", 0x0C);
        break;
    default:
        w.Label(name + "\t\t; entry " + std::to_string(k));
        break;
    }
}

/// An instruction that resolves symbol k; a label is reached by a bit jump on a port
/// pin, a bit operand that is no symbol.
std::string LookUpSymbol(Rng& rng, int64_t k) {
    static constexpr std::array<std::string_view, 6> kBitOps = {"setb", "clrb", "sb",
                                                                "snb",  "jb",   "movb"};
    const std::string name = SymbolName(k);
    if (k % 4 == 3) {
        return Cat("\tjb\trb.", std::to_string(rng.Below(8)), ",", name);
    }
    const std::string_view op = rng.Pick(kBitOps);
    if (op == "jb") {
        return "\tjb\t" + name + ",:next";
    }
    if (op == "movb") {
        return "\tmovb\t" + name + ",/ra." + std::to_string(rng.Below(4));
    }
    return Cat("\t", op, "\t", name);
}

ProgramText GenerateLabels(int64_t symbols, uint64_t seed) {
    ProgramText text;
    ProgramWriter w(text);
    Rng rng(seed);
    Preamble(w, "every symbol defined once and looked up once");
    // A stride prime to the count visits every symbol once, in an order unrelated to
    // the order of definition.
    int64_t stride = 1000003;
    while (symbols > 1 && std::gcd(stride, symbols) != 1) {
        stride += 2;
    }
    for (int64_t k = 0; k < symbols; ++k) {
        DefineSymbol(w, rng, k);
        const int64_t target = static_cast<int64_t>((static_cast<uint64_t>(k) * stride) %
                                                    static_cast<uint64_t>(symbols));
        w.Code(LookUpSymbol(rng, target), 2, rng);
    }
    return text;
}

ProgramText GenerateLongCalls(int64_t branches, uint64_t seed) {
    ProgramText text;
    ProgramWriter w(text);
    Rng rng(seed);
    Preamble(w, "long jumps with their words; long calls in a block the listing left out");
    for (int64_t k = 0; k < branches; ++k) {
        if (k % 16 == 0) {
            w.Place(Cat("Far", std::to_string(k / 16)));
            w.Label(Cat("Far", std::to_string(k / 16), "\t\t; far routine"));
        }
        const std::string target = Cat("Far", std::to_string(rng.Below(branches / 16 + 1)));
        if (k % 2 == 0) {
            const uint32_t page = rng.Percent(50) ? 0x158A : 0x118A;
            w.Code("\tljmp\t" + target, {page, 0x2800 | rng.Below(0x800)}, 2);
            w.SelectsPageOf(target, 1);
        } else {
            w.Unassembled("\tlcall\t" + target);
            w.ExpectError();
        }
    }
    w.FixPageWords();
    return text;
}

ProgramText GenerateSkips(int64_t skips, uint64_t seed) {
    static constexpr std::array<std::string_view, 5> kNext = {
        "\tinc\tcount", "\tclrb\trb.3", "\tjmp\t:next", "\tmov\tw,#10", "\tsetb\tc"};
    ProgramText text;
    ProgramWriter w(text);
    Rng rng(seed);
    Preamble(w, "skips, each with the bit test the listing shows for it");
    for (int64_t k = 0; k < skips / 10; ++k) {
        w.Code(Cat("\tlcall\tSub", std::to_string(k)), {0x158A, 0x2000 | rng.Below(0x800)}, 2);
    }
    for (int64_t k = 0; k < skips; ++k) {
        if (k % 32 == 0) {
            w.Label(Cat("Test", std::to_string(k / 32), "\t\t; next test"));
        }
        // The skip tests bit 0 of PCL, set or clear by the address of the skip.
        w.Code("\tskip", {(w.Address() & 1) != 0 ? 0x1802U : 0x1C02U}, 1);
        w.Code(std::string(rng.Pick(kNext)), 1, rng);
    }
    return text;
}

ProgramText GenerateLongLine(int64_t bytes, uint64_t seed) {
    static constexpr std::array<std::string_view, 8> kElements = {
        "'Hello'", "'a,b'", "1+'AB'+1", "'A'+1", "x+10", "'Hi there'", "'Z'", "7Fh"};
    ProgramText text;
    ProgramWriter w(text);
    Rng rng(seed);
    std::string line = "Table\tretw\t";
    line.reserve(static_cast<size_t>(bytes) + 64);
    int64_t words = 0;
    const std::string_view tail = "\t; one long table";
    while (static_cast<int64_t>(line.size() + tail.size()) < bytes) {
        if (words > 0) {
            const uint32_t s = rng.Below(10);
            line += s == 0 ? ",\t" : s == 1 ? ", " : ",";
        }
        if (rng.Percent(60)) {
            line += std::to_string(rng.Below(256));
        } else {
            line += rng.Pick(kElements);
        }
        ++words;
    }
    line += tail;
    w.Code(line, {0x3448, 0x3465}, static_cast<int>(std::min<int64_t>(words, 0x1FFF)));
    return text;
}

/// The names of the stress program: a few, each defined again and again, several of them
/// names MPASM cannot keep (a directive's name, names that differ only by case), so that
/// the renaming is at work on most lines.
constexpr std::array<std::string_view, 8> kStressNames = {"page",  "Count", "count", "title",
                                                          "limit", "Flags", "flags", "local"};

ProgramText GenerateStress(int64_t lines, uint64_t seed) {
    static constexpr std::array<std::string_view, 6> kUses = {"\tmov\tw,%",  "\tinc\t%",
                                                              "\tmov\t%,w",  "\tcjne\t%,#10,:next",
                                                              "\tadd\t%,#3", "\tmov\tw,#%+1"};
    ProgramText text;
    ProgramWriter w(text);
    Rng rng(seed);
    Preamble(w, "few names defined many times, renamed, one line in ten untranslatable");
    while (w.Lines() < lines) {
        const std::string_view name = rng.Pick(kStressNames);
        const uint32_t shape = rng.Below(10);
        if (shape == 0) {
            // A long call the listing shows no words for: the line cannot be translated.
            w.Unassembled(Cat("\tlcall\t", name));
            w.ExpectError();
        } else if (shape <= 2) {
            const uint32_t value = 0x0C + rng.Below(0x40);
            w.Equate(Cat(name, "\t=\t", std::to_string(value), "\t; defined again"), value);
        } else {
            std::string line(rng.Pick(kUses));
            const size_t at = line.find('%');
            line.replace(at, 1, name);
            if (rng.Percent(30)) {
                line += Cat("\t", RandomComment(rng));
            }
            w.Code(line, line.find("cjne") != std::string::npos ? 3 : 2, rng);
        }
    }
    return text;
}

} // namespace

ProgramText GenerateProgram(ProgramKind kind, int64_t size, uint64_t seed) {
    switch (kind) {
    case ProgramKind::Labels:
        return GenerateLabels(size, seed);
    case ProgramKind::LongCalls:
        return GenerateLongCalls(size, seed);
    case ProgramKind::Skips:
        return GenerateSkips(size, seed);
    case ProgramKind::LongLine:
        return GenerateLongLine(size, seed);
    case ProgramKind::Stress:
        return GenerateStress(size, seed);
    case ProgramKind::Realistic:
        break;
    }
    return GenerateRealistic(size, seed);
}

std::string_view ProgramKindName(ProgramKind kind) {
    return kKindNames[static_cast<size_t>(kind)];
}

bool ParseProgramKind(std::string_view name, ProgramKind& kind) {
    for (size_t i = 0; i < kKindNames.size(); ++i) {
        if (kKindNames[i] == name) {
            kind = static_cast<ProgramKind>(i);
            return true;
        }
    }
    return false;
}

} // namespace marnolt::bench
