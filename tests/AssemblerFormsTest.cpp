// Every Parallax form, Microchip mnemonic and special mnemonic against the words gpasm makes
// of the Microchip instructions it stands for, on a 14-bit and a 12-bit part.
#include "Assembler.h"
#include "Harness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace marnolt::pasm {
namespace {

/// A source line and the Microchip lines it stands for (";" between them); core 12 or 14
/// when the row belongs to that core only.
struct TFormRow {
    std::string source;
    std::string microchip;
    int core = 0;
};

// The names of the source lines, with the numbers the Microchip lines write for them.
const std::string kNames = "f1 = 0Ch\n"
                           "f2 = 0Dh\n"
                           "b1 = 0Eh.3\n"
                           "b2 = 0Fh.5\n"
                           "lit = 5Ah\n" // its complement: 0A5h
                           "addr = 0A3h\n"
                           "port = 6\n";

const std::vector<TFormRow> kRows = {
    // byte-oriented operations
    {"mov w,#lit", "movlw 0x5A"},
    {"mov w,f1", "movf 0x0C,0"},
    {"mov f1,w", "movwf 0x0C"},
    {"mov f1,#lit", "movlw 0x5A; movwf 0x0C"},
    {"mov f1,f2", "movf 0x0D,0; movwf 0x0C"},
    {"add w,#lit", "addlw 0x5A", 14},
    {"add w,f1", "addwf 0x0C,0"},
    {"add f1,w", "addwf 0x0C,1"},
    {"add f1,#lit", "movlw 0x5A; addwf 0x0C,1"},
    {"add f1,f2", "movf 0x0D,0; addwf 0x0C,1"},
    {"mov w,#lit-w", "sublw 0x5A", 14},
    {"mov w,f1-w", "subwf 0x0C,0"},
    {"sub f1,w", "subwf 0x0C,1"},
    {"sub f1,#lit", "movlw 0x5A; subwf 0x0C,1"},
    {"sub f1,f2", "movf 0x0D,0; subwf 0x0C,1"},
    {"and w,#lit", "andlw 0x5A"},
    {"and w,f1", "andwf 0x0C,0"},
    {"and f1,w", "andwf 0x0C,1"},
    {"and f1,#lit", "movlw 0x5A; andwf 0x0C,1"},
    {"and f1,f2", "movf 0x0D,0; andwf 0x0C,1"},
    {"or w,#lit", "iorlw 0x5A"},
    {"or w,f1", "iorwf 0x0C,0"},
    {"or f1,w", "iorwf 0x0C,1"},
    {"or f1,#lit", "movlw 0x5A; iorwf 0x0C,1"},
    {"or f1,f2", "movf 0x0D,0; iorwf 0x0C,1"},
    {"xor w,#lit", "xorlw 0x5A"},
    {"xor w,f1", "xorwf 0x0C,0"},
    {"xor f1,w", "xorwf 0x0C,1"},
    {"xor f1,#lit", "movlw 0x5A; xorwf 0x0C,1"},
    {"xor f1,f2", "movf 0x0D,0; xorwf 0x0C,1"},
    {"clr w", "clrw"},
    {"clr f1", "clrf 0x0C"},
    {"mov w,++f1", "incf 0x0C,0"},
    {"inc f1", "incf 0x0C,1"},
    {"mov w,--f1", "decf 0x0C,0"},
    {"dec f1", "decf 0x0C,1"},
    {"mov w,>>f1", "rrf 0x0C,0"},
    {"rr f1", "rrf 0x0C,1"},
    {"mov w,<<f1", "rlf 0x0C,0"},
    {"rl f1", "rlf 0x0C,1"},
    {"mov w,<>f1", "swapf 0x0C,0"},
    {"swap f1", "swapf 0x0C,1"},
    {"not w", "xorlw 0xFF"},
    {"mov w,/f1", "comf 0x0C,0"},
    {"not f1", "comf 0x0C,1"},
    {"test w", "iorlw 0"},
    {"test f1", "movf 0x0C,1"},
    // bit-oriented operations
    {"clrb b1", "bcf 0x0E,3"},
    {"clc", "bcf 3,0"},
    {"clz", "bcf 3,2"},
    {"setb b1", "bsf 0x0E,3"},
    {"stc", "bsf 3,0"},
    {"stz", "bsf 3,2"},
    {"addb f1,b1", "btfsc 0x0E,3; incf 0x0C,1"},
    {"addb f1,/b1", "btfss 0x0E,3; incf 0x0C,1"},
    {"subb f1,b1", "btfsc 0x0E,3; decf 0x0C,1"},
    {"subb f1,/b1", "btfss 0x0E,3; decf 0x0C,1"},
    {"movb b1,b2", "btfss 0x0F,5; bcf 0x0E,3; btfsc 0x0F,5; bsf 0x0E,3"},
    {"movb b1,/b2", "btfsc 0x0F,5; bcf 0x0E,3; btfss 0x0F,5; bsf 0x0E,3"},
    // inc/dec-conditional branches
    {"movsz w,++f1", "incfsz 0x0C,0"},
    {"incsz f1", "incfsz 0x0C,1"},
    {"ijnz f1,addr", "incfsz 0x0C,1; goto 0xA3"},
    {"ijnz f1,#addr", "incfsz 0x0C,1; goto 0xA3"}, // a target marked as a literal
    {"movsz w,--f1", "decfsz 0x0C,0"},
    {"decsz f1", "decfsz 0x0C,1"},
    {"djnz f1,addr", "decfsz 0x0C,1; goto 0xA3"},
    {"djnz f1,#addr", "decfsz 0x0C,1; goto 0xA3"},
    // compare-conditional branches
    {"csa f1,#lit", "movlw 0xA5; addwf 0x0C,0; btfss 3,0"},
    {"csa f1,f2", "movf 0x0C,0; subwf 0x0D,0; btfsc 3,0"},
    {"csae f1,#lit", "movlw 0x5A; subwf 0x0C,0; btfss 3,0"},
    {"csae f1,f2", "movf 0x0D,0; subwf 0x0C,0; btfss 3,0"},
    {"csb f1,#lit", "movlw 0x5A; subwf 0x0C,0; btfsc 3,0"},
    {"csb f1,f2", "movf 0x0D,0; subwf 0x0C,0; btfsc 3,0"},
    {"csbe f1,#lit", "movlw 0xA5; addwf 0x0C,0; btfsc 3,0"},
    {"csbe f1,f2", "movf 0x0C,0; subwf 0x0D,0; btfss 3,0"},
    {"cse f1,#lit", "movlw 0x5A; subwf 0x0C,0; btfss 3,2"},
    {"cse f1,f2", "movf 0x0D,0; subwf 0x0C,0; btfss 3,2"},
    {"csne f1,#lit", "movlw 0x5A; subwf 0x0C,0; btfsc 3,2"},
    {"csne f1,f2", "movf 0x0D,0; subwf 0x0C,0; btfsc 3,2"},
    {"cja f1,#lit,addr", "movlw 0xA5; addwf 0x0C,0; btfsc 3,0; goto 0xA3"},
    {"cja f1,f2,addr", "movf 0x0C,0; subwf 0x0D,0; btfss 3,0; goto 0xA3"},
    {"cjae f1,#lit,addr", "movlw 0x5A; subwf 0x0C,0; btfsc 3,0; goto 0xA3"},
    {"cjae f1,f2,addr", "movf 0x0D,0; subwf 0x0C,0; btfsc 3,0; goto 0xA3"},
    {"cjb f1,#lit,addr", "movlw 0x5A; subwf 0x0C,0; btfss 3,0; goto 0xA3"},
    {"cjb f1,f2,addr", "movf 0x0D,0; subwf 0x0C,0; btfss 3,0; goto 0xA3"},
    {"cjbe f1,#lit,addr", "movlw 0xA5; addwf 0x0C,0; btfss 3,0; goto 0xA3"},
    {"cjbe f1,f2,addr", "movf 0x0C,0; subwf 0x0D,0; btfsc 3,0; goto 0xA3"},
    {"cje f1,#lit,addr", "movlw 0x5A; subwf 0x0C,0; btfsc 3,2; goto 0xA3"},
    {"cje f1,f2,addr", "movf 0x0D,0; subwf 0x0C,0; btfsc 3,2; goto 0xA3"},
    {"cjne f1,#lit,addr", "movlw 0x5A; subwf 0x0C,0; btfss 3,2; goto 0xA3"},
    {"cjne f1,f2,addr", "movf 0x0D,0; subwf 0x0C,0; btfss 3,2; goto 0xA3"},
    // bit-conditional branches
    {"sb b1", "btfss 0x0E,3"},
    {"sc", "btfss 3,0"},
    {"sz", "btfss 3,2"},
    {"snb b1", "btfsc 0x0E,3"},
    {"snc", "btfsc 3,0"},
    {"snz", "btfsc 3,2"},
    {"jb b1,addr", "btfsc 0x0E,3; goto 0xA3"},
    {"jb b1,#addr", "btfsc 0x0E,3; goto 0xA3"},
    {"jc addr", "btfsc 3,0; goto 0xA3"},
    {"jz addr", "btfsc 3,2; goto 0xA3"},
    {"jnb b1,addr", "btfss 0x0E,3; goto 0xA3"},
    {"jnb b1,#addr+300h", "btfss 0x0E,3; goto 0x3A3"},
    {"jnc addr", "btfss 3,0; goto 0xA3"},
    {"jnz addr", "btfss 3,2; goto 0xA3"},
    // unconditional branches
    {"skip", "btfsc 10,7", 14},
    {"skip", "btfss 4,7", 12},
    {"jmp addr", "goto 0xA3"},
    {"jmp pc+w", "addwf 2,1"},
    {"jmp PC + W", "addwf 2,1"},
    {"jmp w", "movwf 2"},
    {"call addr", "call 0xA3"},
    {"ret", "return", 14},
    {"ret", "retlw 0", 12},
    {"retw 1,lit,'A'", "retlw 1; retlw 0x5A; retlw 0x41"},
    {"retw 'Hi!',0", "retlw 0x48; retlw 0x69; retlw 0x21; retlw 0"},
    {"reti", "retfie", 14},
    // i/o and control operations
    {"mov !port,w", "tris 6"},
    {"mov !rb,#lit", "movlw 0x5A; tris 6"},
    {"mov !port,f1", "movf 0x0C,0; tris 6"},
    {"mov !option,w", "option"},
    {"mov !OPTION,#lit", "movlw 0x5A; option"},
    {"mov !option,f1", "movf 0x0C,0; option"},
    {"clr wdt", "clrwdt"},
    {"sleep", "sleep"},
    {"nop", "nop"},
    // banked registers by their 7 bits, literals by their 8
    {"mov option,#3", "movlw 3; movwf 0x01", 14},
    {"mov w,#-1", "movlw 0xFF"},
    {"mov w,#<1234h", "movlw 0x12"},
    {"mov w,#>1234h", "movlw 0x34"},
    {"setb rp0", "bsf 3,5", 14},
    {"setb pa0", "bsf 3,5", 12},
    {"clrb rtif", "bcf 0x0B,2", 14},
    {"jb rb0,addr", "btfsc 6,0; goto 0xA3"},
    // "$" is the line's first word, also in a later word
    {"djnz f1,$", "decfsz 0x0C,1; goto $-1"},
    {"cjb f1,f2,$+7", "movf 0x0D,0; subwf 0x0C,0; btfss 3,0; goto $+4"},
    // Microchip's special mnemonics
    {"clrc", "bcf 3,0"},
    {"setc", "bsf 3,0"},
    {"clrdc", "bcf 3,1"},
    {"setdc", "bsf 3,1"},
    {"clrz", "bcf 3,2"},
    {"setz", "bsf 3,2"},
    {"skpc", "btfss 3,0"},
    {"skpnc", "btfsc 3,0"},
    {"skpdc", "btfss 3,1"},
    {"skpndc", "btfsc 3,1"},
    {"skpz", "btfss 3,2"},
    {"skpnz", "btfsc 3,2"},
    {"tstf f1", "movf 0x0C,1"},
    {"movfw f1", "movf 0x0C,0"},
    {"negf f1", "comf 0x0C,1; incf 0x0C,1"},
    {"addcf f1", "btfsc 3,0; incf 0x0C,1"},
    {"subcf f1", "btfsc 3,0; decf 0x0C,1"},
    {"adddcf f1", "btfsc 3,1; incf 0x0C,1"},
    {"subdcf f1", "btfsc 3,1; decf 0x0C,1"},
    {"b addr", "goto 0xA3"},
    {"bc addr", "btfsc 3,0; goto 0xA3"},
    {"bnc addr", "btfss 3,0; goto 0xA3"},
    {"bdc addr", "btfsc 3,1; goto 0xA3"},
    {"bndc addr", "btfss 3,1; goto 0xA3"},
    {"bz addr", "btfsc 3,2; goto 0xA3"},
    {"bnz addr", "btfss 3,2; goto 0xA3"},
    // Microchip instructions, with every way of writing a destination and a bit
    {"addwf f1,w", "addwf 0x0C,0"},
    {"addwf f1,F", "addwf 0x0C,1"},
    {"addwf f1,0", "addwf 0x0C,0"},
    {"addwf f1,1", "addwf 0x0C,1"},
    {"addwf f1", "addwf 0x0C,1"},
    {"andwf f1,w", "andwf 0x0C,0"},
    {"clrf f1", "clrf 0x0C"},
    {"clrw", "clrw"},
    {"comf f1,w", "comf 0x0C,0"},
    {"decf f1,f", "decf 0x0C,1"},
    {"decfsz f1,w", "decfsz 0x0C,0"},
    {"incf f1", "incf 0x0C,1"},
    {"incfsz f1,w", "incfsz 0x0C,0"},
    {"iorwf f1,w", "iorwf 0x0C,0"},
    {"movf f1,w", "movf 0x0C,0"},
    {"movwf f1", "movwf 0x0C"},
    {"rlf f1,w", "rlf 0x0C,0"},
    {"rrf f1,f", "rrf 0x0C,1"},
    {"subwf f1,w", "subwf 0x0C,0"},
    {"swapf f1,w", "swapf 0x0C,0"},
    {"xorwf f1,f", "xorwf 0x0C,1"},
    {"bcf f1,7", "bcf 0x0C,7"},
    {"bsf f1.7", "bsf 0x0C,7"},
    {"btfsc b1", "btfsc 0x0E,3"},
    {"btfss STATUS,Z", "btfss 3,2"},
    {"btfss status.2", "btfss 3,2"},
    {"addlw lit", "addlw 0x5A", 14},
    {"andlw 0Fh", "andlw 0x0F"},
    {"call addr", "call 0xA3"},
    {"clrwdt", "clrwdt"},
    {"goto addr", "goto 0xA3"},
    {"iorlw %1010", "iorlw 0x0A"},
    {"movlw h'41'", "movlw 0x41"},
    {"option", "option"},
    {"retfie", "retfie", 14},
    {"retlw 'A'", "retlw 0x41"},
    {"return", "return", 14},
    {"sleep", "sleep"},
    {"sublw 10", "sublw 10", 14},
    {"tris 7", "tris 7"},
    {"xorlw $FF", "xorlw 0xFF"},
};

/// Each row at its own origin, four words apart: the longest forms take four.
constexpr int kRowWords = 4;

std::map<int, int> OurWords(const TAssembly& a) {
    std::map<int, int> words;
    for (const TLineWords& line : a.lines) {
        for (size_t k = 0; k < line.words.size(); ++k) {
            words[static_cast<int>(line.address + k)] = line.words[k];
        }
    }
    return words;
}

std::vector<int> RowWords(const std::map<int, int>& words, int row) {
    std::vector<int> out;
    for (int a = row * kRowWords; a < (row + 1) * kRowWords; ++a) {
        if (const auto it = words.find(a); it != words.end()) {
            out.push_back(it->second);
        }
    }
    return out;
}

void ExpectRowsAssembleAsGpasm(const std::string& processor, int core) {
    std::vector<const TFormRow*> rows;
    for (const TFormRow& row : kRows) {
        if (row.core == 0 || row.core == core) {
            rows.push_back(&row);
        }
    }
    std::string source = kNames;
    std::string microchip = "\tradix dec\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string org = "\torg " + std::to_string(i * kRowWords) + "\n";
        source += org + "\t" + rows[i]->source + "\n";
        microchip += org;
        std::string steps = rows[i]->microchip;
        for (size_t at = 0; at != std::string::npos;) {
            const size_t end = steps.find(';', at);
            microchip += "\t" + steps.substr(at, end == std::string::npos ? end : end - at) + "\n";
            at = end == std::string::npos ? end : end + 1;
        }
    }
    microchip += "\tend\n";

    TAssembleOptions options;
    options.processor = processor;
    const TAssembly ours = AssembleText(source, options);
    ASSERT_NE(ours.chip, nullptr);
    for (const TMessage& m : ours.errors) {
        ADD_FAILURE() << "line " << m.line << ": " << m.text;
    }
    const test::Assembly theirs = test::AssembleAlone(microchip, processor);
    ASSERT_EQ(theirs.status, 0) << theirs.messages;
    const std::map<int, int> ourWords = OurWords(ours);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        EXPECT_EQ(RowWords(ourWords, row), RowWords(theirs.words, row))
            << processor << ": " << rows[i]->source << " = " << rows[i]->microchip;
    }
}

TEST(AssemblerForms, EveryFormAssemblesAsItsMicrochipInstructionsOnA14BitPart) {
    ExpectRowsAssembleAsGpasm("16f84", 14);
}

TEST(AssemblerForms, EveryFormAssemblesAsItsMicrochipInstructionsOnA12BitPart) {
    ExpectRowsAssembleAsGpasm("16c57", 12);
}

TEST(AssemblerForms, SomeWordsWrittenOut) {
    // A few words by hand, apart from gpasm: the fixed skip words, a page selection.
    struct TCase {
        std::string processor;
        std::string line;
        std::vector<uint16_t> words;
    };
    const std::vector<TCase> cases = {
        {"16f84", "skip", {0x1B8A}},
        {"16c57", "skip", {0x07E4}},
        {"16f84", "ret", {0x0008}},
        {"16c57", "ret", {0x0800}},
        {"16f84", "mov !rb,#11111110b", {0x30FE, 0x0066}},
        {"16f84", "cjb 0Eh,#4,3", {0x3004, 0x020E, 0x1C03, 0x2803}},
        {"16c57", "mov !option,#7", {0x0C07, 0x0002}},
        {"16f877", "lcall 0800h", {0x158A, 0x120A, 0x2000}},
        {"16f877", "ljmp 1805h", {0x158A, 0x160A, 0x2805}},
        {"16f877", "lset 0", {0x118A, 0x120A}},
        {"16c57", "ljmp 3A3h", {0x05A3, 0x04C3, 0x0BA3}},
        {"16c56", "lcall 200h", {0x05A3, 0x0900}},
        {"16c54", "lcall 0A3h", {0x09A3}},
        {"16f84", "lcall 0A3h", {0x20A3}},
        // A RETW text in an expression: the text in front with the first character, the
        // text behind with the last.
        {"16f84", "retw 'HELLO'+80h", {0x3448, 0x3445, 0x344C, 0x344C, 0x34CF}},
        {"16f84", "retw 80h+'AB',0", {0x34C1, 0x3442, 0x3400}},
        {"16c57", "retw 1,'ab'|80h,'x'+1", {0x0801, 0x0861, 0x08E2, 0x0879}},
    };
    for (const TCase& c : cases) {
        TAssembleOptions options;
        options.processor = c.processor;
        const TAssembly a = AssembleText("\t" + c.line + "\n", options);
        ASSERT_EQ(a.lines.size(), 1u) << c.processor << ": " << c.line;
        EXPECT_EQ(a.lines[0].words, c.words) << c.processor << ": " << c.line;
        EXPECT_TRUE(a.errors.empty()) << c.processor << ": " << c.line;
    }
}

TEST(AssemblerForms, FourteenBitFormsAreRefusedOnA12BitPart) {
    for (const std::string line :
         {"add w,#1", "mov w,#1-w", "reti", "addlw 1", "sublw 1", "return", "retfie"}) {
        TAssembleOptions options;
        options.processor = "16c57";
        const TAssembly a = AssembleText("\t" + line + "\n\tnop\n", options);
        ASSERT_EQ(a.errors.size(), 1u) << line;
        EXPECT_EQ(a.errors[0].line, 1u) << line;
        ASSERT_EQ(a.lines.size(), 1u) << line;
        EXPECT_EQ(a.lines[0].address, 0u) << line; // the refused line took no room
    }
}

} // namespace
} // namespace marnolt::pasm
