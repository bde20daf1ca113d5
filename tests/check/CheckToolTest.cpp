// skeinfly-check end to end, as a plug-in author runs it: on the fixture
// plug-ins, each with one planted fault that must fail exactly its row with
// evidence naming the fault, on the correct fixtures and Skeinfly, which
// pass every row, and on files it must refuse with exit code 2 and a clear
// message, without hanging.
#include "ProgramRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The fixtures' paths by target name, from the build.
std::map<std::string, std::string> fixturePaths()
{
    std::map<std::string, std::string> paths;
    std::istringstream list{std::string(CHECK_FIXTURES)};
    for (std::string entry; std::getline(list, entry, '|');)
    {
        const auto equals = entry.find('=');
        paths[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return paths;
}

std::string fixture(const std::string& name)
{
    static const auto paths = fixturePaths();
    const auto found = paths.find(name);
    return found != paths.end() ? found->second : name + " (not built)";
}

class CheckTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("skeinfly-check-test-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The checker this suite runs: the Linux one here, the Windows one
    // under Wine in WindowsCheck.
    virtual ProgramRun check(const std::vector<std::string>& arguments, const std::string& tag = "check")
    {
        ProgramRun run(SKEINFLY_CHECK_PATH, arguments, folder.string(), tag);
        run.wait();
        return run;
    }

    // The report of a whole check as JSON, and each row's verdict.
    struct Report
    {
        int exitCode = -1;
        nlohmann::json document;
        std::map<std::string, std::string> verdicts;
        std::string text;
    };
    Report report(const std::string& module, std::vector<std::string> more = {})
    {
        std::vector<std::string> arguments = {module, "--json"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const ProgramRun run = check(arguments);
        Report r;
        r.exitCode = run.exitCode;
        r.text = run.command + "\n" + run.err;
        try
        {
            r.document = nlohmann::json::parse(run.out);
        }
        catch (const std::exception& e)
        {
            ADD_FAILURE() << run.command << ": no JSON report (" << e.what() << ")\n" << run.out << run.err;
            return r;
        }
        for (const auto& row : r.document["rows"])
            r.verdicts[row["row"]] = row["verdict"];
        r.text = r.document.dump(2);
        return r;
    }

    static std::string failuresOf(const Report& r, const std::string& row)
    {
        for (const auto& entry : r.document["rows"])
            if (entry["row"] == row)
            {
                std::string all;
                for (const auto& failure : entry["failures"])
                    all += failure.get<std::string>() + "\n";
                return all;
            }
        return {};
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
};

struct PlantedFault
{
    const char* fixture;
    // The rows that fail; the first holds the evidence.
    std::vector<std::string> rows;
    // Words the first row's evidence must hold.
    std::vector<std::string> evidence;
    // Whether every other row must pass: a member without a value holds
    // whatever the heap held before, and other rows may meet a value that
    // stops the drawing too.
    bool othersPass = true;
};

// A failure names the fixture, not the bytes of the case.
void PrintTo(const PlantedFault& fault, std::ostream* out)
{
    *out << fault.fixture;
}

// clang-format off
const std::vector<PlantedFault> plantedFaults = {
    {"CheckFixture_Blending",       {"frames"},     {"code 17 left blending on; FFGL's default is off"}},
    {"CheckFixture_Framebuffer",    {"frames"},     {"changed the host's GL_DRAW_FRAMEBUFFER_BINDING", "GL_READ_FRAMEBUFFER_BINDING"}},
    {"CheckFixture_TextureLeak",    {"instances"},  {"GL objects grew by 5 textures over 5 instances created and deleted"}},
    {"CheckFixture_Thread",         {"instances"},  {"threads of the module still running"}},
    {"CheckFixture_Global",         {"threads"},    {"differs from the same instance drawn alone"}},
    // One per kind of GL object: each row of the census counts.
    {"CheckFixture_LeakBuffer",       {"instances"}, {"GL objects grew by 5 buffers over 5 instances"}},
    {"CheckFixture_LeakVertexArray",  {"instances"}, {"GL objects grew by 5 vertex arrays over 5 instances"}},
    {"CheckFixture_LeakFramebuffer",  {"instances"}, {"GL objects grew by 5 framebuffers over 5 instances"}},
    {"CheckFixture_LeakRenderbuffer", {"instances"}, {"GL objects grew by 5 renderbuffers over 5 instances"}},
    {"CheckFixture_LeakProgram",      {"instances"}, {"GL objects grew by 5 programs over 5 instances"}},
    {"CheckFixture_LeakShader",       {"instances"}, {"GL objects grew by 5 shaders over 5 instances"}},
    {"CheckFixture_LeakSampler",      {"instances"}, {"GL objects grew by 5 samplers over 5 instances"}},
    {"CheckFixture_LeakQuery",        {"instances"}, {"GL objects grew by 5 queries over 5 instances"}},
    // A texture left by every frame shows wherever frames are counted.
    {"CheckFixture_FrameLeak",      {"frames", "instances", "resize"},
                                    {"GL objects grew by 8 textures over 8 frames of one instance: each frame leaves some behind"}},
    {"CheckFixture_Viewport",       {"frames", "inputs", "resize"},
                                    {"pixels outside the host's viewport of 96 x 72 at 16, 16 in 128 x 96",
                                     "changed the host's GL_VIEWPORT from 16, 16, 96, 72 to 0, 0, 96, 72"}},
    {"CheckFixture_DisplayText",    {"values"},     {"code 7 (parameter display) for \"Amount\" after 1e30 answered"}},
    {"CheckFixture_EventOption",    {"values"},     {"after the event \"Next tint\" raised, the option \"Tint\" reads back 0.5, the value of none of its elements"}},
    {"CheckFixture_Uninitialised",  {"frames"},     {"the byte 0xA5, code 17 left the host's framebuffer untouched",
                                                     "the module reads memory it never initialised"}},
    // A small block, which the C library's thread caches would hand back as
    // the last instance left it.
    {"CheckFixture_UninitialisedMember", {"frames"}, {"the byte 0xA5, code 17 left the host's framebuffer untouched",
                                                      "the module reads memory it never initialised"}, false},
};
// clang-format on

class PlantedFaults : public CheckTool, public ::testing::WithParamInterface<PlantedFault>
{
};

std::string faultName(const ::testing::TestParamInfo<PlantedFault>& info)
{
    return std::string(info.param.fixture).substr(std::string("CheckFixture_").size());
}

// Under AddressSanitizer malloc is the sanitizer's, which ignores the C
// library's M_PERTURB: the checker cannot fill a module's fresh memory there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool allocatorTakesPatterns = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool allocatorTakesPatterns = false;
#else
constexpr bool allocatorTakesPatterns = true;
#endif
#else
constexpr bool allocatorTakesPatterns = true;
#endif

// A row's notes or warnings, a line each.
std::string listed(const nlohmann::json& document, const std::string& row, const char* kind)
{
    std::string all;
    for (const auto& entry : document["rows"])
        if (entry["row"] == row)
            for (const auto& line : entry[kind])
                all += line.get<std::string>() + "\n";
    return all;
}

std::string notesOf(const nlohmann::json& document, const std::string& row)
{
    return listed(document, row, "notes");
}

std::string warningsOf(const nlohmann::json& document, const std::string& row)
{
    return listed(document, row, "warnings");
}
} // namespace

TEST_P(PlantedFaults, FailExactlyTheirRowWithEvidence)
{
    const PlantedFault& fault = GetParam();
    const Report r = report(fixture(fault.fixture));
    if (!allocatorTakesPatterns && std::string(fault.fixture) == "CheckFixture_UninitialisedMember")
        GTEST_SKIP() << "the sanitizer fills a small block with a pattern of its own, which the fixture never "
                        "draws with";
    if (!allocatorTakesPatterns && std::string(fault.fixture) == "CheckFixture_Uninitialised")
    {
        // A block that large is fresh pages under the sanitizer too: the
        // fixture draws, and the checker says what it could not try.
        EXPECT_EQ(r.exitCode, 0) << r.text;
        EXPECT_NE(notesOf(r.document, "frames").find("not tried here"), std::string::npos) << r.text;
        return;
    }
    EXPECT_EQ(r.exitCode, 1) << r.text;
    ASSERT_FALSE(r.verdicts.empty()) << r.text;
    for (const auto& [row, verdict] : r.verdicts)
    {
        const bool expected = std::find(fault.rows.begin(), fault.rows.end(), row) != fault.rows.end();
        if (expected)
        {
            EXPECT_EQ(verdict, "fail") << row << "\n" << r.text;
        }
        else if (fault.othersPass)
        {
            EXPECT_NE(verdict, "fail") << row << " failed too:\n" << failuresOf(r, row);
        }
    }
    const std::string evidence = failuresOf(r, fault.rows.front());
    for (const auto& words : fault.evidence)
        EXPECT_NE(evidence.find(words), std::string::npos) << "no \"" << words << "\" in:\n" << evidence;
    // A failing row's summary counts its findings instead of telling what
    // passed.
    for (const auto& entry : r.document["rows"])
        if (entry["verdict"] == "fail")
        {
            EXPECT_NE(entry["summary"].get<std::string>().find("failure"), std::string::npos) << entry.dump(2);
            EXPECT_EQ(entry["why"], "fails what a host that keeps FFGL's rules relies on");
        }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PlantedFaults, ::testing::ValuesIn(plantedFaults), faultName);

namespace
{
// Faults beyond the FFGL contract: a host that keeps its rules never meets
// them, so they warn (exit code 0) and fail only under --strict.
struct BeyondTheContract
{
    const char* fixture;
    const char* row;
    std::vector<std::string> evidence;
};

void PrintTo(const BeyondTheContract& fault, std::ostream* out)
{
    *out << fault.fixture;
}

// clang-format off
const std::vector<BeyondTheContract> warnedFaults = {
    // Crashed, or under a sanitizer ended by it: either way in its own case.
    {"CheckFixture_NullInput", "inputs",     {"in inputs, case \"a null input record\"", "beyond the FFGL contract"}},
    {"CheckFixture_PackState", "hostile",    {"the host left GL_PACK_ROW_LENGTH 4096", "the picture then differed"}},
    {"CheckFixture_LongName",  "parameters", {"\"Amount of the tint mix\" is 22 bytes long: legal in FFGL 2"}},
    // Two crashes in one row: the states after the first still ran.
    {"CheckFixture_HostileCrash", "hostile", {"in hostile, case \"the host left the scissor test on with a 2 x 2 box\"",
                                              "in hostile, case \"the host left the depth test on with GL_NEVER\""}},
};
// clang-format on

class WarnedFaults : public CheckTool, public ::testing::WithParamInterface<BeyondTheContract>
{
};

std::string warnedName(const ::testing::TestParamInfo<BeyondTheContract>& info)
{
    return std::string(info.param.fixture).substr(std::string("CheckFixture_").size());
}
} // namespace

TEST_P(WarnedFaults, WarnInTheirRowAndFailOnlyUnderStrict)
{
    const BeyondTheContract& fault = GetParam();
    const Report r = report(fixture(fault.fixture));
    EXPECT_EQ(r.exitCode, 0) << r.text;
    for (const auto& [row, verdict] : r.verdicts)
    {
        if (row == fault.row)
            EXPECT_EQ(verdict, "warning") << r.text;
        else
            EXPECT_NE(verdict, "fail") << row << " failed:\n" << failuresOf(r, row);
    }
    const std::string evidence = warningsOf(r.document, fault.row);
    for (const auto& words : fault.evidence)
        EXPECT_NE(evidence.find(words), std::string::npos) << "no \"" << words << "\" in:\n" << evidence;

    const Report strict = report(fixture(fault.fixture), {"--strict", "--row", fault.row});
    EXPECT_EQ(strict.exitCode, 1) << strict.text;
    EXPECT_EQ(strict.verdicts.at(fault.row), "fail") << strict.text;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WarnedFaults, ::testing::ValuesIn(warnedFaults), warnedName);

// Habits that look odd and keep FFGL's rules: reading code 35's record
// unchecked (a crash only with the null record no host sends), options
// valued 0..n-1, colour-channel, position and integer types, a 20-byte name,
// values kept as sent. No row fails.
TEST_F(CheckTool, LegalHabitsFailNoRow)
{
    const Report r = report(fixture("CheckFixture_LegalHabits"));
    EXPECT_EQ(r.exitCode, 0) << r.text;
    ASSERT_FALSE(r.verdicts.empty());
    for (const auto& [row, verdict] : r.verdicts)
        EXPECT_NE(verdict, "fail") << row << ":\n" << failuresOf(r, row);
    EXPECT_EQ(r.text.find("does not know"), std::string::npos) << r.text;
    EXPECT_NE(warningsOf(r.document, "codes").find("code 35 (parameter element name) with a null record"),
              std::string::npos)
        << warningsOf(r.document, "codes");
}

// The correct fixtures, one of each kind, and Skeinfly: no row fails and
// none warns. Skeinfly's swarm flies differently in every run; without
// particles its pictures repeat, and the rows compare them too.
TEST_F(CheckTool, CorrectPlugInsPassEveryRow)
{
    const std::vector<std::vector<std::string>> checks = {
        {fixture("CheckFixture_Effect")},
        {fixture("CheckFixture_Source")},
        {fixture("CheckFixture_Mixer")},
        {SKEINFLY_MODULE_PATH},
        {SKEINFLY_MODULE_PATH, "--set", "Num particles=0"},
    };
    for (const auto& arguments : checks)
    {
        SCOPED_TRACE(arguments.size() > 1 ? arguments.front() + " " + arguments.back() : arguments.front());
        const Report r = report(arguments.front(), {arguments.begin() + 1, arguments.end()});
        EXPECT_EQ(r.exitCode, 0) << r.text;
        ASSERT_FALSE(r.verdicts.empty());
        for (const auto& [row, verdict] : r.verdicts)
            EXPECT_TRUE(verdict == "pass" || verdict == "info" || verdict == "skip") << row << ": " << verdict << "\n"
                                                                                     << r.text;
        const bool compared =
            r.text.find("not compared") == std::string::npos && r.text.find("not judged") == std::string::npos;
        if (arguments.front() != SKEINFLY_MODULE_PATH || arguments.size() > 1)
        {
            EXPECT_TRUE(compared) << "a row could not compare pictures:\n" << r.text;
        }
    }
}

// A frame that draws no pixel is caught by every row that looks at the
// host's framebuffer after a frame; the hostile row compares it with its own
// (empty) picture under the default state, and passes.
TEST_F(CheckTool, AFrameThatDrawsNothingFailsTheRowsThatLookAtThePicture)
{
    const Report r = report(fixture("CheckFixture_NoDraw"));
    EXPECT_EQ(r.exitCode, 1) << r.text;
    const std::map<std::string, std::string> evidence = {
        {"frames", "code 17 left the host's framebuffer untouched (every pixel still the host's colour) in 6 of 6"},
        {"inputs", "on a viewport of 96 x 72 left the host's framebuffer untouched"},
        {"time", "left the host's framebuffer untouched in 30 of 30 frames"},
        {"resize", "a frame at 96 x 72 drew nothing"},
    };
    for (const auto& [row, verdict] : r.verdicts)
    {
        const auto expected = evidence.find(row);
        EXPECT_EQ(verdict == "fail", expected != evidence.end()) << row << ": " << verdict << "\n" << r.text;
        if (expected != evidence.end())
        {
            EXPECT_NE(failuresOf(r, row).find(expected->second), std::string::npos) << failuresOf(r, row);
        }
    }
}

TEST_F(CheckTool, TheTextReportHasALinePerRowAndTheCount)
{
    const ProgramRun run = check({fixture("CheckFixture_Blending"), "--row", "identity", "--row", "frames"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("\"Check fixture\" (Tck1), an FFGL 2.1 source"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("pass     identity"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("fail     frames      code 17 left blending on"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 rows: 1 passed, 1 failed"), std::string::npos) << run.out;
    // Every line says which verdict and why; the count says what each means.
    EXPECT_NE(run.out.find("[fail: fails what a host that keeps FFGL's rules relies on]"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("warning: robustness beyond the contract (exit code 1 only with --strict)"),
              std::string::npos)
        << run.out;
}

// A script that asks for JSON gets a document with the reason, also for a
// module the checker refuses.
TEST_F(CheckTool, JsonOnARefusedModuleSaysWhy)
{
    std::ofstream(path("notes.txt")) << "not a module\n";
    const ProgramRun run = check({path("notes.txt"), "--json"});
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    nlohmann::json document;
    ASSERT_NO_THROW(document = nlohmann::json::parse(run.out)) << run.out;
    EXPECT_NE(document["refused"].get<std::string>().find("is not a plug-in module"), std::string::npos)
        << document.dump(2);
    EXPECT_EQ(document["exit code"], 2);
}

TEST_F(CheckTool, AModuleThatHangsIsReportedHungAndTheCheckEnds)
{
    // That the check ends at all is the test's ending; the limit is far
    // above what a call of the identity row takes on a loaded machine.
    Report r = report(fixture("CheckFixture_Hang"), {"--row", "frames", "--row", "identity", "--time-limit", "10"});
    EXPECT_EQ(r.exitCode, 1) << r.text;
    EXPECT_EQ(r.verdicts["identity"], "pass");
    EXPECT_EQ(r.verdicts["frames"], "fail");
    EXPECT_NE(failuresOf(r, "frames").find("hung in frames: no end within 10 s during code 17"), std::string::npos)
        << failuresOf(r, "frames");
}

// Files the checker cannot check at all: exit code 2 and one message that
// says what the file is.
TEST_F(CheckTool, RefusesWhatItCannotCheck)
{
    // A copy of a module that says it is for another processor, and the
    // first bytes of a Windows DLL.
    {
        std::ifstream in(SKEINFLY_MODULE_PATH, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 20u);
        bytes[18] = static_cast<char>(183); // EM_AARCH64
        bytes[19] = 0;
        std::ofstream(path("arm64.so"), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::vector<char> pe(512, 0);
        pe[0] = 'M';
        pe[1] = 'Z';
        pe[0x3c] = static_cast<char>(0x80);
        std::memcpy(&pe[0x80], "PE\0\0\x64\x86", 6);
        std::ofstream(path("plugin.dll"), std::ios::binary).write(pe.data(), static_cast<std::streamsize>(pe.size()));
        std::ofstream(path("notes.txt")) << "not a module\n";
    }
    struct Refusal
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Refusal refusals[] = {
        {{path("notes.txt")}, "is not a plug-in module: it is neither a Linux shared object (ELF), a Windows DLL"},
        {{path("missing.so")}, "cannot read " + path("missing.so")},
        {{path("plugin.dll")},
         "is a Windows DLL (PE, x86-64); this checker loads Linux shared objects (ELF, x86-64): "
         "check it with skeinfly-check.exe on Windows or under Wine"},
        {{path("arm64.so")}, "is a Linux shared object (ELF, arm64); this checker runs on x86-64"},
        {{PASSTHROUGH_NO_ENTRY_PATH}, "is not an FFGL plug-in: it has no plugMain"},
        {{}, "no module: give the FFGL module to check"},
        {{SKEINFLY_MODULE_PATH, "--row", "frame"}, "no row \"frame\""},
        {{SKEINFLY_MODULE_PATH, "--set", "Speedy=0.5"}, "--set Speedy=0.5"},
        {{SKEINFLY_MODULE_PATH, "--set", "Speed=7"}, "--set Speed=7"},
    };
    for (const auto& refusal : refusals)
    {
        const ProgramRun run = check(refusal.arguments);
        SCOPED_TRACE(run.command);
        EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
        EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

namespace
{
// The Windows checker under Wine on the Windows build's DLL and fixtures,
// which lie beside it as the Windows build makes them. Runs only when
// SKEINFLY_WINDOWS_CHECK names skeinfly-check.exe (scripts/test-windows.sh
// does, after the cross build); Wine and an X display must be there.
class WindowsCheck : public CheckTool
{
protected:
    void SetUp() override
    {
        const char* exe = std::getenv("SKEINFLY_WINDOWS_CHECK");
        if (exe == nullptr || *exe == '\0')
            GTEST_SKIP() << "SKEINFLY_WINDOWS_CHECK is not set (scripts/test-windows.sh sets it)";
        windowsCheck = exe;
        wine = ProgramRun::onPath("wine");
        if (wine.empty())
            GTEST_SKIP() << "no wine on the PATH";
        CheckTool::SetUp();
    }
    ProgramRun check(const std::vector<std::string>& arguments, const std::string& tag = "check") override
    {
        std::vector<std::string> withExe = {windowsCheck};
        withExe.insert(withExe.end(), arguments.begin(), arguments.end());
        ProgramRun run(wine, withExe, folder.string(), tag);
        run.wait();
        return run;
    }
    std::string build() const { return fs::path(windowsCheck).parent_path().string(); }
    std::string windowsFixture(const std::string& name) const
    {
        return (fs::path(build()) / "tests" / "check" / "fixtures" / (name + ".dll")).string();
    }

    std::string windowsCheck;
    std::string wine;
};
} // namespace

// Skeinfly's DLL and the correct fixtures pass every row under Wine too,
// and each planted fault fails exactly its row.
TEST_F(WindowsCheck, TheWindowsBuildPassesAndEachFaultFailsItsRow)
{
    const std::vector<std::vector<std::string>> passing = {
        {(fs::path(build()) / "Skeinfly_FFGL21.dll").string(), "--set", "Num particles=0"},
        {windowsFixture("CheckFixture_Effect")},
        {windowsFixture("CheckFixture_Source")},
        {windowsFixture("CheckFixture_Mixer")},
    };
    for (const auto& arguments : passing)
    {
        SCOPED_TRACE(arguments.front());
        const Report r = report(arguments.front(), {arguments.begin() + 1, arguments.end()});
        EXPECT_EQ(r.exitCode, 0) << r.text;
        ASSERT_EQ(r.verdicts.size(), 12u) << r.text;
        for (const auto& [row, verdict] : r.verdicts)
            EXPECT_TRUE(verdict == "pass" || verdict == "info" || verdict == "skip") << row << ": " << verdict << "\n"
                                                                                     << r.text;
    }
    for (const auto& fault : plantedFaults)
    {
        // Fresh memory is filled with a pattern only by the GNU C library:
        // on Windows the frames row says it could not try.
        if (std::string(fault.fixture).rfind("CheckFixture_Uninitialised", 0) == 0)
            continue;
        SCOPED_TRACE(fault.fixture);
        const Report r = report(windowsFixture(fault.fixture));
        EXPECT_EQ(r.exitCode, 1) << r.text;
        for (const auto& [row, verdict] : r.verdicts)
            EXPECT_EQ(verdict == "fail", std::find(fault.rows.begin(), fault.rows.end(), row) != fault.rows.end())
                << row << ": " << verdict << "\n"
                << failuresOf(r, row);
        const std::string evidence = failuresOf(r, fault.rows.front());
        for (const auto& words : fault.evidence)
            EXPECT_NE(evidence.find(words), std::string::npos) << "no \"" << words << "\" in:\n" << evidence;
    }
}

TEST_F(WindowsCheck, AHangIsReportedAndALinuxModuleRefused)
{
    Report r = report(windowsFixture("CheckFixture_Hang"), {"--row", "frames", "--time-limit", "10"});
    EXPECT_EQ(r.exitCode, 1) << r.text;
    EXPECT_NE(failuresOf(r, "frames").find("hung in frames: no end within 10 s during code 17"), std::string::npos)
        << failuresOf(r, "frames");

    const ProgramRun linuxModule = check({SKEINFLY_MODULE_PATH});
    EXPECT_EQ(linuxModule.exitCode, 2) << linuxModule.out << linuxModule.err;
    EXPECT_NE(linuxModule.err.find("is a Linux shared object (ELF, x86-64); this checker loads Windows DLLs (PE, "
                                   "x86-64): check it with skeinfly-check on Linux"),
              std::string::npos)
        << linuxModule.err;
}
