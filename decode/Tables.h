// The converter's built-in tables and the texts the user sees.
#pragma once

#include "LineWords.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt {

/// Default bit names: ":register" header lines, each followed by the bits it holds.
extern const std::array<std::string_view, 202> Defaultmemo;

/// A name of the Parallax assembler and what the processor headers call the same thing.
struct TNameAlias {
    std::string_view parallax; // lower case
    std::string_view mpasm;
};
/// The value a #define's name takes in the symbol table: the assembler expands it.
inline constexpr std::string_view kDefineMark = "#define";
/// Register names older Parallax sources use where the headers have none.
inline constexpr std::array<TNameAlias, 3> ParallaxRegisters{{
    {"rtcc", "tmr0"},
    {"indirect", "indf"},
    {"option", "option_reg"},
}};
/// Bit names older Parallax sources use, with the register.bit they stand for.
extern const std::array<TNameAlias, 4> ParallaxBits;
/// A built-in bit of the Parallax assembler on the parts of one core, as a header without a
/// bit of that name has it: register.bit, the bit a name of the header or a number.
struct TBitSpelling {
    std::string_view parallax; // lower case
    std::string_view mpasm;
    uint8_t coreBits;
};
/// The built-in bits that some parts' headers spell otherwise or leave unnamed.
extern const std::array<TBitSpelling, 8> ParallaxBitSpellings;
/// Processors (lower case, without "pic") whose header names full code protection
/// "_CP_ALL" and defines no "_CP_ON".
extern const std::array<std::string_view, 65> CpAllProcessors;
inline constexpr std::string_view kProtectOn = "protect_on";
inline constexpr std::string_view kCpAll = "_CP_ALL";
/// The processor families that a DEVICE may name but the output cannot serve.
inline constexpr std::array<std::string_view, 4> kSxProcessors = {"sx18", "sx28", "sx48", "sx52"};

/// What a Parallax mnemonic takes, as a failed line's reason names it ("DJNZ takes a
/// register and an address"): the word (lower case) and its operands.
struct TMnemonicOperands {
    std::string_view word;
    std::string_view operands;
};
extern const std::array<TMnemonicOperands, 51> MnemonicOperands;
/// "DJNZ takes a register and an address"; empty for a word without a row.
std::string WhatMnemonicTakes(std::string_view word);

/// A directive of the Parallax assembler with an MPASM counterpart: the word (lower case),
/// the text that takes its place, and whether the operand is a file name to put in quotes.
struct TDirective {
    std::string_view word;
    std::string_view replacement;
    bool fileName;
};
extern const std::array<TDirective, 1> Directives;

/// Numbers that the output leaves in source notation are decimal, as the Parallax
/// assembler read them.
inline constexpr std::string_view kRadixLine = "LIST R = DEC";
/// The comment that tells a reader of the output that it was made without a listing.
inline constexpr std::string_view kWithoutListingNote =
    "; Converted without a listing: long calls, long jumps and page sets select their page "
    "with PAGESEL, and the assembler chooses the page bits.";

/// The maker's addresses, shown in the output banner and the help text.
inline constexpr std::string_view kMakerWebAddress = "www.hollinsoftware.com";
inline constexpr std::string_view kMakerEmailAddress = "sales@hollinsoftware.com";

/// The help panel, one entry per row: the fixed rows, then the two contact rows.
extern const std::array<std::string_view, 40> HelpTextHead;
std::vector<std::string> HelpText();

inline constexpr std::string_view kCaption = "Marnolt by Hollin Software";
inline constexpr std::string_view kDialogTitle = "File Open";
inline constexpr std::string_view kDialogDefaultExt = "src";
inline constexpr std::string_view kShowHelp = "Show Help";
inline constexpr std::string_view kHideHelp = "Hide Help";
inline constexpr int kClientWidth = 315;
inline constexpr int kHelpHiddenHeight = 77;
inline constexpr int kHelpShownHeight = 207;

inline constexpr std::string_view kListFileMissing = "Cannot convert. List file missing.";
inline constexpr std::string_view kListFileIsFolder = "Cannot convert. List file is a directory.";
inline constexpr std::string_view kOfferWithoutListing =
    "Convert from the source alone? Long calls, long jumps and page sets then select their "
    "page with the assembler's PAGESEL.";
inline constexpr std::string_view kListFileEmpty = "Cannot convert. List file empty.";
inline constexpr std::string_view kSourceIsAsm =
    "Cannot convert. The source file already has the extension .asm.";
inline constexpr std::string_view kSourceIsListing =
    "Cannot convert. The source file has the extension .lst.";
inline constexpr std::string_view kSourceMissing = "Cannot convert. Source file missing.";
inline constexpr std::string_view kOutputIsSource =
    "Cannot convert. The output file is the source file.";
inline constexpr std::string_view kOutputIsListing =
    "Cannot convert. The output file is the list file.";
inline constexpr std::string_view kSxNotSupported =
    "Cannot convert. SX processors are not supported.";
inline constexpr std::string_view kErrorsDetected = " error(s) were detected during conversion.";
/// What the summary says in place of its full stop when the save failed.
inline constexpr std::string_view kNothingWritten = "; nothing was written.";
inline constexpr std::string_view kNotAllWritten = "; not everything was written.";
inline constexpr std::string_view kNoProcessor = "no processor named: give one with --processor";
inline constexpr std::string_view kNamelessLocalLabel = "a local label without a name";
inline constexpr std::string_view kErrorMarker = "<<<<<<< Marnolt ERROR Found >>>>>>>>";

} // namespace marnolt
