// RET, ADD W,#k and MOV W,#k-W must mean what the Parallax assembler made of them: each is
// converted, assembled by gpasm, and its machine words are run on the model of the PIC core
// for every byte value of W and of the literal, with the carry, digit carry and zero flags
// checked as the data sheet gives them.
#include "Harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace marnolt::test {
namespace {

constexpr int kStatus = PicCore::kStatus;
constexpr int kArithmeticFlags = PicCore::kCarry | PicCore::kDigitCarry | PicCore::kZero;
// Flags left by earlier code must not matter: none of C, DC, Z set, and all of them.
constexpr uint8_t kStatusBefore[] = {0x18, 0x1F};

// Where the program below puts its parts.
constexpr int kCallKeep = 0;   // call a routine that is only RET
constexpr int kCallGive = 3;   // call a routine that loads W, then RETs
constexpr int kGiven = 'A';    // what that routine loads
constexpr int kAdds = 7;       // ADD W,#k for k = 0 to 255
constexpr int kSubs = 7 + 256; // MOV W,#k-W for k = 0 to 255

/// k as the source writes it, in a notation that changes with k, so that every notation
/// (and a quoted character wherever one can stand for k) is met on the way.
std::string Literal(int k) {
    char text[16];
    switch (k % 6) {
    case 0:
        return std::to_string(k);
    case 1:
        std::snprintf(text, sizeof text, "$%02X", k);
        return text;
    case 2: {
        std::string bits = "%";
        for (int b = 7; b >= 0; --b) {
            bits += ((k >> b) & 1) != 0 ? '1' : '0';
            bits += b == 4 ? "_" : "";
        }
        return bits;
    }
    case 3:
        // A quote or a backslash would be no character of its own inside quotes, and a ";"
        // opens the comment.
        if (k >= ' ' && k <= '~' && k != '\'' && k != '\\' && k != ';') {
            return std::string("'") + static_cast<char>(k) + "'";
        }
        std::snprintf(text, sizeof text, "0%02Xh", k);
        return text;
    case 4:
        return k >= 10 ? std::to_string(k / 10) + "_" + std::to_string(k % 10) : std::to_string(k);
    default:
        std::snprintf(text, sizeof text, "0%02Xh", k);
        return text;
    }
}

std::string Program() {
    std::string src = "        device  pic16f84\r\n        org     0\r\n";
    src += "        call    keep\r\n        nop\r\nkeep    ret\r\n";
    src += "        call    give\r\n        nop\r\ngive    mov     w,#'A'\r\n        ret\r\n";
    for (int k = 0; k < 256; ++k) {
        src += "        add     w,#" + Literal(k) + "\r\n";
    }
    for (int k = 0; k < 256; ++k) {
        // W in either case.
        src += "        mov     W,#" + Literal(k) + (k % 2 == 0 ? "-W" : "-w") + "\r\n";
    }
    return src;
}

/// A core set up with W and the status register, at start.
PicCore Core(int start, int w, uint8_t status) {
    PicCore m;
    m.pc = start;
    m.w = static_cast<uint8_t>(w);
    m.file[kStatus] = status;
    return m;
}

/// Runs until pc reaches stop; false when a word is unknown or the run goes elsewhere.
bool RunTo(const std::vector<int>& program, PicCore& m, int stop) {
    for (int steps = 0; steps < 8 && m.pc != stop; ++steps) {
        if (m.pc < 0 || m.pc >= static_cast<int>(program.size()) || !m.Step(program[m.pc])) {
            return false;
        }
    }
    return m.pc == stop;
}

class WorkingRegisterSemantics : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto c = Convert(Program());
        ASSERT_TRUE(c.saved);
        ASSERT_EQ(c.errorCount, 0);
        const auto a = Assemble(c.asmText);
        ASSERT_EQ(a.status, 0) << a.messages;
        ASSERT_EQ(a.messages.find("Error"), std::string::npos) << a.messages;
        program_ = ProgramWords(a, 0x800);
    }
    static std::vector<int> program_;
};

std::vector<int> WorkingRegisterSemantics::program_;

TEST_F(WorkingRegisterSemantics, RetKeepsWAndTheFlags) {
    int failures = 0;
    for (int w = 0; w < 256; ++w) {
        for (const uint8_t status : kStatusBefore) {
            PicCore m = Core(kCallKeep, w, status);
            const bool back = RunTo(program_, m, kCallKeep + 1);
            if ((!back || m.w != w || m.file[kStatus] != status || !m.stack.empty()) &&
                ++failures <= 10) {
                ADD_FAILURE() << "call of a bare ret with W=" << w << ": "
                              << (back ? "W=" + std::to_string(m.w) : "did not come back");
            }
        }
    }
    EXPECT_EQ(failures, 0);
    // A value a routine passes back in W arrives.
    PicCore m = Core(kCallGive, 0, 0x18);
    ASSERT_TRUE(RunTo(program_, m, kCallGive + 1));
    EXPECT_EQ(m.w, kGiven);
}

/// What the data sheet gives for W and the flags after an eight-bit addition or
/// subtraction, and what the model computed, for one pair of values.
struct Outcome {
    int w;
    bool c, dc, z;
    bool operator==(const Outcome&) const = default;
};

std::string Show(const Outcome& o) {
    return "W=" + std::to_string(o.w) + (o.c ? " C" : " -") + (o.dc ? " DC" : " -") +
           (o.z ? " Z" : " -");
}

/// Runs the one-word block for k with W = w; every other register must stay as it was.
Outcome RunBlock(const std::vector<int>& program, int start, int w, uint8_t status, bool& ok) {
    PicCore m = Core(start, w, status);
    ok = RunTo(program, m, start + 1) &&
         (m.file[kStatus] & ~kArithmeticFlags) == (status & ~kArithmeticFlags);
    for (size_t f = 0; f < m.file.size(); ++f) {
        ok = ok && (f == static_cast<size_t>(kStatus) || m.file[f] == 0);
    }
    return {m.w, m.Flag(PicCore::kCarry), m.Flag(PicCore::kDigitCarry), m.Flag(PicCore::kZero)};
}

TEST_F(WorkingRegisterSemantics, AddLiteralToWAndLiteralMinusW) {
    int failures = 0;
    for (int k = 0; k < 256; ++k) {
        for (int w = 0; w < 256; ++w) {
            // W + k: a carry out of bit 7 and out of bit 3.
            const int sum = (w + k) & 0xFF;
            const Outcome add{sum, w + k > 0xFF, (w & 0x0F) + (k & 0x0F) > 0x0F, sum == 0};
            // k - W: the carry is set when there is no borrow, the digit carry when the low
            // nibble needs none.
            const int difference = (k - w) & 0xFF;
            const Outcome sub{difference, k >= w, (k & 0x0F) >= (w & 0x0F), difference == 0};
            for (const uint8_t status : kStatusBefore) {
                for (const auto& [start, want, form] : {std::tuple{kAdds + k, add, "add w,#"},
                                                        std::tuple{kSubs + k, sub, "mov w,#"}}) {
                    bool ok = false;
                    const Outcome got = RunBlock(program_, start, w, status, ok);
                    if ((!ok || got != want) && ++failures <= 20) {
                        ADD_FAILURE() << form << Literal(k) << (start >= kSubs ? "-w" : "")
                                      << " with W=" << w << ": " << Show(got) << ", wanted "
                                      << Show(want) << (ok ? "" : " (ran astray)");
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(program_[kSubs + 256], -1) << "one word for each block";
}

} // namespace
} // namespace marnolt::test
