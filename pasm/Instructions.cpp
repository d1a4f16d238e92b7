// The instruction tables of the assembler of the Parallax source.
#include "Instructions.h"

namespace marnolt::pasm {

namespace {

using enum TOperands;

// clang-format off
constexpr TInstruction kInstructions[] = {
    // mnemonic   operands   14-bit pattern          12-bit pattern
    {"addwf",  FileDest, "00 0111 dfff ffff",  "0001 11df ffff"},
    {"andwf",  FileDest, "00 0101 dfff ffff",  "0001 01df ffff"},
    {"clrf",   File,     "00 0001 1fff ffff",  "0000 011f ffff"},
    {"clrw",   None,     "00 0001 0000 0011",  "0000 0100 0000"},
    {"comf",   FileDest, "00 1001 dfff ffff",  "0010 01df ffff"},
    {"decf",   FileDest, "00 0011 dfff ffff",  "0000 11df ffff"},
    {"decfsz", FileDest, "00 1011 dfff ffff",  "0010 11df ffff"},
    {"incf",   FileDest, "00 1010 dfff ffff",  "0010 10df ffff"},
    {"incfsz", FileDest, "00 1111 dfff ffff",  "0011 11df ffff"},
    {"iorwf",  FileDest, "00 0100 dfff ffff",  "0001 00df ffff"},
    {"movf",   FileDest, "00 1000 dfff ffff",  "0010 00df ffff"},
    {"movwf",  File,     "00 0000 1fff ffff",  "0000 001f ffff"},
    {"nop",    None,     "00 0000 0000 0000",  "0000 0000 0000"},
    {"rlf",    FileDest, "00 1101 dfff ffff",  "0011 01df ffff"},
    {"rrf",    FileDest, "00 1100 dfff ffff",  "0011 00df ffff"},
    {"subwf",  FileDest, "00 0010 dfff ffff",  "0000 10df ffff"},
    {"swapf",  FileDest, "00 1110 dfff ffff",  "0011 10df ffff"},
    {"xorwf",  FileDest, "00 0110 dfff ffff",  "0001 10df ffff"},
    {"bcf",    Bit,      "01 00bb bfff ffff",  "0100 bbbf ffff"},
    {"bsf",    Bit,      "01 01bb bfff ffff",  "0101 bbbf ffff"},
    {"btfsc",  Bit,      "01 10bb bfff ffff",  "0110 bbbf ffff"},
    {"btfss",  Bit,      "01 11bb bfff ffff",  "0111 bbbf ffff"},
    {"addlw",  Literal,  "11 1110 kkkk kkkk",  ""},
    {"andlw",  Literal,  "11 1001 kkkk kkkk",  "1110 kkkk kkkk"},
    {"call",   Address,  "10 0kkk kkkk kkkk",  "1001 kkkk kkkk"},
    {"clrwdt", None,     "00 0000 0110 0100",  "0000 0000 0100"},
    {"goto",   Address,  "10 1kkk kkkk kkkk",  "101k kkkk kkkk"},
    {"iorlw",  Literal,  "11 1000 kkkk kkkk",  "1101 kkkk kkkk"},
    {"movlw",  Literal,  "11 0000 kkkk kkkk",  "1100 kkkk kkkk"},
    {"option", None,     "00 0000 0110 0010",  "0000 0000 0010"},
    {"retfie", None,     "00 0000 0000 1001",  ""},
    {"retlw",  Literal,  "11 0100 kkkk kkkk",  "1000 kkkk kkkk"},
    {"return", None,     "00 0000 0000 1000",  ""},
    {"sleep",  None,     "00 0000 0110 0011",  "0000 0000 0011"},
    {"sublw",  Literal,  "11 1100 kkkk kkkk",  ""},
    {"tris",   Port,     "00 0000 0110 0fff",  "0000 0000 0fff"},
    {"xorlw",  Literal,  "11 1010 kkkk kkkk",  "1111 kkkk kkkk"},
};

// The order matters where shapes overlap: "#lit-w" before "#lit", "fr-w" and the prefixed
// registers before "fr", "!option" before "!port", "wdt" and "pc+w" before the plain ones.
constexpr TForm kForms[] = {
    // byte-oriented operations
    {"mov",   "w,#lit-w",     "sublw b"},
    {"mov",   "w,#lit",       "movlw b"},
    {"mov",   "w,fr-w",       "subwf b,0"},
    {"mov",   "w,++fr",       "incf b,0"},
    {"mov",   "w,--fr",       "decf b,0"},
    {"mov",   "w,>>fr",       "rrf b,0"},
    {"mov",   "w,<<fr",       "rlf b,0"},
    {"mov",   "w,<>fr",       "swapf b,0"},
    {"mov",   "w,/fr",        "comf b,0"},
    {"mov",   "w,fr",         "movf b,0"},
    {"mov",   "!option,w",    "option"},
    {"mov",   "!option,#lit", "movlw b; option"},
    {"mov",   "!option,fr",   "movf b,0; option"},
    {"mov",   "!port,w",      "tris a"},
    {"mov",   "!port,#lit",   "movlw b; tris a"},
    {"mov",   "!port,fr",     "movf b,0; tris a"},
    {"mov",   "fr,w",         "movwf a"},
    {"mov",   "fr,#lit",      "movlw b; movwf a"},
    {"mov",   "fr,fr",        "movf b,0; movwf a"},
    {"add",   "w,#lit",       "addlw b"},
    {"add",   "w,fr",         "addwf b,0"},
    {"add",   "fr,w",         "addwf a,1"},
    {"add",   "fr,#lit",      "movlw b; addwf a,1"},
    {"add",   "fr,fr",        "movf b,0; addwf a,1"},
    {"sub",   "fr,w",         "subwf a,1"},
    {"sub",   "fr,#lit",      "movlw b; subwf a,1"},
    {"sub",   "fr,fr",        "movf b,0; subwf a,1"},
    {"and",   "w,#lit",       "andlw b"},
    {"and",   "w,fr",         "andwf b,0"},
    {"and",   "fr,w",         "andwf a,1"},
    {"and",   "fr,#lit",      "movlw b; andwf a,1"},
    {"and",   "fr,fr",        "movf b,0; andwf a,1"},
    {"or",    "w,#lit",       "iorlw b"},
    {"or",    "w,fr",         "iorwf b,0"},
    {"or",    "fr,w",         "iorwf a,1"},
    {"or",    "fr,#lit",      "movlw b; iorwf a,1"},
    {"or",    "fr,fr",        "movf b,0; iorwf a,1"},
    {"xor",   "w,#lit",       "xorlw b"},
    {"xor",   "w,fr",         "xorwf b,0"},
    {"xor",   "fr,w",         "xorwf a,1"},
    {"xor",   "fr,#lit",      "movlw b; xorwf a,1"},
    {"xor",   "fr,fr",        "movf b,0; xorwf a,1"},
    {"clr",   "w",            "clrw"},
    {"clr",   "wdt",          "clrwdt"},
    {"clr",   "fr",           "clrf a"},
    {"inc",   "fr",           "incf a,1"},
    {"dec",   "fr",           "decf a,1"},
    {"rr",    "fr",           "rrf a,1"},
    {"rl",    "fr",           "rlf a,1"},
    {"swap",  "fr",           "swapf a,1"},
    {"not",   "w",            "xorlw 255"},
    {"not",   "fr",           "comf a,1"},
    {"test",  "w",            "iorlw 0"},
    {"test",  "fr",           "movf a,1"},
    // bit-oriented operations
    {"clrb",  "bit",          "bcf a"},
    {"clc",   "",             "bcf 3,0"},
    {"clz",   "",             "bcf 3,2"},
    {"setb",  "bit",          "bsf a"},
    {"stc",   "",             "bsf 3,0"},
    {"stz",   "",             "bsf 3,2"},
    {"addb",  "fr,/bit",      "btfss b; incf a,1"},
    {"addb",  "fr,bit",       "btfsc b; incf a,1"},
    {"subb",  "fr,/bit",      "btfss b; decf a,1"},
    {"subb",  "fr,bit",       "btfsc b; decf a,1"},
    {"movb",  "bit,/bit",     "btfsc b; bcf a; btfss b; bsf a"},
    {"movb",  "bit,bit",      "btfss b; bcf a; btfsc b; bsf a"},
    // inc/dec-conditional branches
    {"movsz", "w,++fr",       "incfsz b,0"},
    {"movsz", "w,--fr",       "decfsz b,0"},
    {"incsz", "fr",           "incfsz a,1"},
    {"ijnz",  "fr,addr",      "incfsz a,1; goto b"},
    {"ijnz",  "fr,#addr",     "incfsz a,1; goto b"}, // the target marked as a literal
    {"decsz", "fr",           "decfsz a,1"},
    {"djnz",  "fr,addr",      "decfsz a,1; goto b"},
    {"djnz",  "fr,#addr",     "decfsz a,1; goto b"},
    // compare-conditional branches
    {"csa",   "fr,#lit",      "movlw /b; addwf a,0; btfss 3,0"},
    {"csa",   "fr,fr",        "movf a,0; subwf b,0; btfsc 3,0"},
    {"csae",  "fr,#lit",      "movlw b; subwf a,0; btfss 3,0"},
    {"csae",  "fr,fr",        "movf b,0; subwf a,0; btfss 3,0"},
    {"csb",   "fr,#lit",      "movlw b; subwf a,0; btfsc 3,0"},
    {"csb",   "fr,fr",        "movf b,0; subwf a,0; btfsc 3,0"},
    {"csbe",  "fr,#lit",      "movlw /b; addwf a,0; btfsc 3,0"},
    {"csbe",  "fr,fr",        "movf a,0; subwf b,0; btfss 3,0"},
    {"cse",   "fr,#lit",      "movlw b; subwf a,0; btfss 3,2"},
    {"cse",   "fr,fr",        "movf b,0; subwf a,0; btfss 3,2"},
    {"csne",  "fr,#lit",      "movlw b; subwf a,0; btfsc 3,2"},
    {"csne",  "fr,fr",        "movf b,0; subwf a,0; btfsc 3,2"},
    {"cja",   "fr,#lit,addr", "movlw /b; addwf a,0; btfsc 3,0; goto c"},
    {"cja",   "fr,fr,addr",   "movf a,0; subwf b,0; btfss 3,0; goto c"},
    {"cjae",  "fr,#lit,addr", "movlw b; subwf a,0; btfsc 3,0; goto c"},
    {"cjae",  "fr,fr,addr",   "movf b,0; subwf a,0; btfsc 3,0; goto c"},
    {"cjb",   "fr,#lit,addr", "movlw b; subwf a,0; btfss 3,0; goto c"},
    {"cjb",   "fr,fr,addr",   "movf b,0; subwf a,0; btfss 3,0; goto c"},
    {"cjbe",  "fr,#lit,addr", "movlw /b; addwf a,0; btfss 3,0; goto c"},
    {"cjbe",  "fr,fr,addr",   "movf a,0; subwf b,0; btfsc 3,0; goto c"},
    {"cje",   "fr,#lit,addr", "movlw b; subwf a,0; btfsc 3,2; goto c"},
    {"cje",   "fr,fr,addr",   "movf b,0; subwf a,0; btfsc 3,2; goto c"},
    {"cjne",  "fr,#lit,addr", "movlw b; subwf a,0; btfss 3,2; goto c"},
    {"cjne",  "fr,fr,addr",   "movf b,0; subwf a,0; btfss 3,2; goto c"},
    // bit-conditional branches
    {"sb",    "bit",          "btfss a"},
    {"sc",    "",             "btfss 3,0"},
    {"sz",    "",             "btfss 3,2"},
    {"snb",   "bit",          "btfsc a"},
    {"snc",   "",             "btfsc 3,0"},
    {"snz",   "",             "btfsc 3,2"},
    {"jb",    "bit,addr",     "btfsc a; goto b"},
    {"jb",    "bit,#addr",    "btfsc a; goto b"},
    {"jc",    "addr",         "btfsc 3,0; goto a"},
    {"jz",    "addr",         "btfsc 3,2; goto a"},
    {"jnb",   "bit,addr",     "btfss a; goto b"},
    {"jnb",   "bit,#addr",    "btfss a; goto b"},
    {"jnc",   "addr",         "btfss 3,0; goto a"},
    {"jnz",   "addr",         "btfss 3,2; goto a"},
    // unconditional branches
    {"skip",  "",             "btfsc 10,7", 14},
    {"skip",  "",             "btfss 4,7", 12},
    {"jmp",   "pc+w",         "addwf 2,1"},
    {"jmp",   "w",            "movwf 2"},
    {"jmp",   "addr",         "goto a"},
    {"ret",   "",             "return", 14},
    {"ret",   "",             "retlw 0", 12},
    {"reti",  "",             "retfie"},
    {"lset",  "addr",         "page a"},
    {"ljmp",  "addr",         "page a; goto a"},
    {"lcall", "addr",         "page a; call a"},
    // Microchip's special mnemonics
    {"clrc",   "",            "bcf 3,0"},
    {"setc",   "",            "bsf 3,0"},
    {"clrdc",  "",            "bcf 3,1"},
    {"setdc",  "",            "bsf 3,1"},
    {"clrz",   "",            "bcf 3,2"},
    {"setz",   "",            "bsf 3,2"},
    {"skpc",   "",            "btfss 3,0"},
    {"skpnc",  "",            "btfsc 3,0"},
    {"skpdc",  "",            "btfss 3,1"},
    {"skpndc", "",            "btfsc 3,1"},
    {"skpz",   "",            "btfss 3,2"},
    {"skpnz",  "",            "btfsc 3,2"},
    {"tstf",   "fr",          "movf a,1"},
    {"movfw",  "fr",          "movf a,0"},
    {"negf",   "fr",          "comf a,1; incf a,1"},
    {"addcf",  "fr",          "btfsc 3,0; incf a,1"},
    {"subcf",  "fr",          "btfsc 3,0; decf a,1"},
    {"adddcf", "fr",          "btfsc 3,1; incf a,1"},
    {"subdcf", "fr",          "btfsc 3,1; decf a,1"},
    {"b",      "addr",        "goto a"},
    {"bc",     "addr",        "btfsc 3,0; goto a"},
    {"bnc",    "addr",        "btfss 3,0; goto a"},
    {"bdc",    "addr",        "btfsc 3,1; goto a"},
    {"bndc",   "addr",        "btfss 3,1; goto a"},
    {"bz",     "addr",        "btfsc 3,2; goto a"},
    {"bnz",    "addr",        "btfss 3,2; goto a"},
};
// clang-format on

} // namespace

const TInstruction* FindInstruction(std::string_view mnemonic) {
    for (const TInstruction& i : kInstructions) {
        if (i.mnemonic == mnemonic) {
            return &i;
        }
    }
    return nullptr;
}

int FieldBits(std::string_view pattern, char letter) {
    int n = 0;
    for (const char c : pattern) {
        n += c == letter ? 1 : 0;
    }
    return n;
}

uint16_t Encode(std::string_view pattern, const TFields& fields) {
    // Each letter takes its field's bits from the highest the pattern has room for down.
    int left[4] = {FieldBits(pattern, 'f'), FieldBits(pattern, 'd'), FieldBits(pattern, 'b'),
                   FieldBits(pattern, 'k')};
    const int64_t values[4] = {fields.f, fields.d, fields.b, fields.k};
    constexpr std::string_view kLetters = "fdbk";
    uint32_t word = 0;
    for (const char c : pattern) {
        if (c == '0' || c == '1') {
            word = (word << 1) | static_cast<uint32_t>(c - '0');
        } else if (const size_t field = kLetters.find(c); field != std::string_view::npos) {
            --left[field];
            word = (word << 1) | static_cast<uint32_t>((values[field] >> left[field]) & 1);
        }
    }
    return static_cast<uint16_t>(word);
}

std::span<const TForm> AllForms() {
    return kForms;
}

} // namespace marnolt::pasm
