// How a row's verdict follows from its parts: the journal of its body and
// of each isolated case, and how each process ended. A crash in a case
// beyond the FFGL contract warns, anywhere else it fails; --strict fails
// warnings; a failing row's summary counts its findings.
#include "RowResult.h"
#include "RowJournal.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
// Builds an ending of the given kind; exit code and cause default to 0 and empty, as for a process
// that simply exited.
RowProcess::Ending ended(RowProcess::Ending::Kind kind, int exitCode = 0, const std::string& cause = "")
{
    RowProcess::Ending ending;
    ending.kind = kind;
    ending.exitCode = exitCode;
    ending.cause = cause;
    return ending;
}

// Builds one part of a row: an empty caseName marks the row's body, any other name an isolated
// case, and beyondContract decides whether that case's crash warns or fails.
RowResult::Part part(const std::string& caseName, bool beyondContract, const std::string& journal,
                     const RowProcess::Ending& ending)
{
    RowResult::Part p;
    p.caseName = caseName;
    p.beyondContract = beyondContract;
    p.journal = journal;
    p.ending = ending;
    return p;
}

// A body journal that passes, and its summary line carries "all well", which a passing row's
// summary must equal exactly.
const std::string passedBody = "step trying\nsummary all well\ndone \n";

// One parameterised case: the parts fed to read, the verdict expected, and a fragment its single
// finding must contain.
struct Verdicts
{
    const char* name;
    std::vector<RowResult::Part> parts;
    RowResult::Verdict verdict;
    // Words the one failure or warning holds ("" for none).
    std::string finding;
};

// A failure names the case, not its bytes.
void PrintTo(const Verdicts& c, std::ostream* out)
{
    *out << c.name;
}

// Names each instance after its case, so every name must stay a valid gtest identifier.
std::string verdictsName(const ::testing::TestParamInfo<Verdicts>& info)
{
    return info.param.name;
}

class RowVerdicts : public ::testing::TestWithParam<Verdicts>
{
};
} // namespace

TEST_P(RowVerdicts, FollowTheContract)
{
    const Verdicts& c = GetParam();
    // 3.0 is the time limit in seconds, the "3 s" that the hang case's finding quotes.
    const RowResult result = RowResult::read("codes", c.parts, false, 3.0);
    // Compares verdict names rather than enum values, so a mismatch prints readable words instead
    // of numbers.
    EXPECT_EQ(RowResult::verdictName(result.verdict), RowResult::verdictName(c.verdict));
    // Failures and warnings are joined with newlines, so the expected fragment is found in either
    // list and a miss prints every finding.
    std::string all;
    for (const auto& finding : result.failures)
        all += finding + "\n";
    for (const auto& finding : result.warnings)
        all += finding + "\n";
    if (!c.finding.empty())
    {
        EXPECT_NE(all.find(c.finding), std::string::npos) << all;
    }
    // A failing or warning row's summary counts its findings, so the body's "all well" must not
    // survive into it; a passing row keeps the body's summary word for word.
    if (result.verdict == RowResult::Verdict::fail || result.verdict == RowResult::Verdict::warning)
    {
        EXPECT_EQ(result.summary.find("all well"), std::string::npos) << result.summary;
    }
    else
    {
        EXPECT_EQ(result.summary, "all well");
    }
}

using K = RowProcess::Ending::Kind;
// clang-format off
INSTANTIATE_TEST_SUITE_P(Parts, RowVerdicts, ::testing::Values(
    Verdicts{"BodyAlonePasses",
             {part("", false, passedBody, ended(K::exited))},
             RowResult::Verdict::pass, ""},
    Verdicts{"CrashInACaseBeyondTheContractWarns",
             {part("", false, passedBody, ended(K::exited)),
              part("code 35 with a null record", true, "step code 35\n", ended(K::crashed, 0, "SIGSEGV, a bad memory access"))},
             RowResult::Verdict::warning,
             "crashed in codes, case \"code 35 with a null record\" (SIGSEGV, a bad memory access) during code 35 (beyond the FFGL contract"},
    Verdicts{"CrashInALegalCaseFails",
             {part("", false, passedBody, ended(K::exited)),
              part("codes FFGL 2 does not define", false, "step code 24\n", ended(K::crashed, 0, "SIGSEGV, a bad memory access"))},
             RowResult::Verdict::fail, "crashed in codes, case \"codes FFGL 2 does not define\""},
    Verdicts{"ACaseRunsOnAfterTheBodyFailed",
             {part("", false, "step one\nfail code 4 answered FF_FAIL\ndone \n", ended(K::exited)),
              part("a case", true, "warn odd answer\ndone \n", ended(K::exited))},
             RowResult::Verdict::fail, "odd answer"},
    Verdicts{"AnExceptionIsNamedByTheCheckersOwnCode",
             {part("", false, "step reading\n", ended(K::exited, RowResult::exceptionExitCode))},
             RowResult::Verdict::fail, "exit code 70, the checker's own code for an exception it caught in a row"},
    Verdicts{"AHangHintsAtTheTimeLimit",
             {part("", false, "step code 17 (frame 1)\n", ended(K::hung))},
             RowResult::Verdict::fail, "no end within 3 s during code 17 (frame 1) (a slow GPU or a software renderer may need more: --time-limit SECONDS)"}),
    verdictsName);
// clang-format on

TEST(RowStrictness, MakesAWarningFailAndSaysWhy)
{
    RowResult result = RowResult::read(
        "hostile", {part("", false, "warn the host left scissor on\ndone \n", ended(RowProcess::Ending::Kind::exited))},
        false, 3.0);
    // Asserted so that the checks below start from a warning and its own reason.
    ASSERT_EQ(result.verdict, RowResult::Verdict::warning);
    EXPECT_EQ(result.why(), "robustness beyond the FFGL contract (a failure only with --strict)");
    // Turns the warning into a failure, and why() then names --strict as the cause.
    result.makeWarningsFail();
    EXPECT_EQ(result.verdict, RowResult::Verdict::fail);
    EXPECT_EQ(result.why(), "warnings, which --strict fails");
}
