/*
 * Tries every FFGL code from 0 to 51 on the module as a host might send it, and judges each answer
 * against what the code promises. A table of Contract entries gives each code its scope, input and
 * kind of answer; CodeProbe sends each call through the module, records it as a step and turns a
 * wrong answer into a failure, or into a warning when the probe is beyond the contract. run tries
 * module codes before any instance exists, then instance codes without an instance, then a 64 x 48
 * instance with one frame, and ends with code 2 twice and code 34. The isolated cases, one per
 * null-record code, then FFGL 1's codes, then undefined codes, are numbered in the order
 * isolatedCases lists them, and runCase maps each index back the same way.
 */
#include "CodesRow.h"

#include "CheckedModule.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "RowJournal.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Who a code is answered for.
enum class Scope
{
    module,    // the module; an instance, when given, changes nothing
    instance,  // an instance: fails without one
    either,    // hosts send it with or without one
    legacy,    // FFGL 1 (CPU) codes an FFGL 2 host never sends: anything but a crash
    extension, // a later FFGL 2.x code an older plug-in may not know: anything but a crash
    undefined, // no code of FFGL 2: fails
};

// What the input carries.
enum class Takes
{
    nothing,
    number, // a number or a parameter index
    record, // the address of a record, which a host may leave null
};

// What the answer is.
enum class Gives
{
    result,  // FF_SUCCESS or FF_FAIL
    number,  // a count, a type, a flag; FF_FAIL on failure
    value,   // a float's bits; FF_FAIL on failure
    address, // null (or FF_FAIL) on failure
};

// One entry of the table: the code, the name reports show, and the scope, input and answer that
// decide which checks apply to it.
struct Contract
{
    FFUInt32 code;
    const char* name;
    Scope scope;
    Takes takes;
    Gives gives;
};

// clang-format off
constexpr Contract contracts[] = {
    { 0, "plug-in info",                Scope::module,    Takes::nothing, Gives::address},
    { 1, "FFGL 1 initialise",           Scope::legacy,    Takes::nothing, Gives::result},
    { 2, "deinitialise",                Scope::module,    Takes::nothing, Gives::result},
    { 3, "FFGL 1 process frame",        Scope::legacy,    Takes::record,  Gives::result},
    { 4, "parameter count",             Scope::module,    Takes::nothing, Gives::number},
    { 5, "parameter name",              Scope::module,    Takes::number,  Gives::address},
    { 6, "parameter default",           Scope::module,    Takes::number,  Gives::value},
    { 7, "parameter display",           Scope::instance,  Takes::number,  Gives::address},
    { 8, "set parameter",               Scope::instance,  Takes::record,  Gives::result},
    { 9, "get parameter",               Scope::instance,  Takes::number,  Gives::value},
    {10, "plug-in capability",          Scope::module,    Takes::number,  Gives::number},
    {11, "FFGL 1 instantiate",          Scope::legacy,    Takes::record,  Gives::result},
    {12, "FFGL 1 deinstantiate",        Scope::legacy,    Takes::nothing, Gives::result},
    {13, "extended info",               Scope::module,    Takes::nothing, Gives::address},
    {14, "FFGL 1 process frame copy",   Scope::legacy,    Takes::record,  Gives::result},
    {15, "parameter type",              Scope::module,    Takes::number,  Gives::number},
    {16, "input status",                Scope::instance,  Takes::number,  Gives::number},
    {17, "process OpenGL",              Scope::instance,  Takes::record,  Gives::result},
    {18, "instantiate GL",              Scope::module,    Takes::record,  Gives::address},
    {19, "deinstantiate GL",            Scope::instance,  Takes::nothing, Gives::result},
    {20, "set time",                    Scope::instance,  Takes::record,  Gives::result},
    {21, "connect",                     Scope::instance,  Takes::nothing, Gives::result},
    {22, "disconnect",                  Scope::instance,  Takes::nothing, Gives::result},
    {23, "resize",                      Scope::instance,  Takes::record,  Gives::result},
    {24, "(undefined)",                 Scope::undefined, Takes::nothing, Gives::result},
    {25, "(undefined)",                 Scope::undefined, Takes::nothing, Gives::result},
    {26, "(undefined)",                 Scope::undefined, Takes::nothing, Gives::result},
    {27, "(undefined)",                 Scope::undefined, Takes::nothing, Gives::result},
    {28, "(undefined)",                 Scope::undefined, Takes::nothing, Gives::result},
    {29, "(undefined)",                 Scope::undefined, Takes::nothing, Gives::result},
    {30, "(undefined)",                 Scope::undefined, Takes::nothing, Gives::result},
    {31, "parameter element count",     Scope::module,    Takes::number,  Gives::number},
    {32, "parameter usage",             Scope::module,    Takes::number,  Gives::number},
    {33, "short name",                  Scope::module,    Takes::nothing, Gives::address},
    {34, "initialise",                  Scope::module,    Takes::nothing, Gives::result},
    {35, "parameter element name",      Scope::module,    Takes::record,  Gives::address},
    {36, "parameter element value",     Scope::module,    Takes::record,  Gives::value},
    {37, "set parameter element value", Scope::instance,  Takes::record,  Gives::result},
    {38, "set beat",                    Scope::instance,  Takes::record,  Gives::result},
    {39, "set host info",               Scope::either,    Takes::record,  Gives::result},
    {40, "set sample rate",             Scope::either,    Takes::number,  Gives::result},
    {41, "parameter range",             Scope::module,    Takes::record,  Gives::result},
    {42, "thumbnail",                   Scope::module,    Takes::record,  Gives::result},
    {43, "file extension count",        Scope::module,    Takes::number,  Gives::number},
    {44, "file extension",              Scope::module,    Takes::record,  Gives::address},
    {45, "parameter visibility",        Scope::either,    Takes::number,  Gives::number},
    {46, "parameter events",            Scope::instance,  Takes::record,  Gives::result},
    {47, "element separator count",     Scope::extension, Takes::number,  Gives::number},
    {48, "separator element index",     Scope::extension, Takes::number,  Gives::number},
    {49, "enable plug-in capability",   Scope::extension, Takes::number,  Gives::result},
    {50, "parameter group",             Scope::module,    Takes::record,  Gives::result},
    {51, "parameter display name",      Scope::instance,  Takes::record,  Gives::result},
};
// clang-format on

// Codes a plug-in may leave unimplemented, answering FF_FAIL: the optional
// queries and the host's news that it may ignore.
bool mayBeUnimplemented(FFUInt32 code)
{
    // Used in two places: needsSuccess lets these codes answer FF_FAIL in place of success, and
    // the per-parameter loop lets code 32 answer FF_FAIL while codes 15 and 31, which are not
    // listed, must answer something else.
    switch (code)
    {
    case 13: // extended info
    case 21: // connect
    case 22: // disconnect
    case 32: // parameter usage
    case 33: // short name
    case 38: // beat
    case 39: // host info
    case 40: // sample rate
    case 41: // range
    case 42: // thumbnail
    case 43: // file extensions
    case 44:
    case 45: // visibility
    case 46: // events
    case 50: // group
    case 51: // display name
        return true;
    default:
        return false;
    }
}

// The address answers a host takes for a failure.
bool failedAddress(FFMixed answer)
{
    // An FFMixed is read both ways, so an address answer fails when it is null or when its bits
    // equal FF_FAIL.
    return answer.PointerValue == nullptr || answer.UIntValue == FF_FAIL;
}

std::string hex(FFUInt32 value)
{
    char text[16];
    // Eight hex digits after "0x", as in 0xFFFFFFFF; the 16 bytes hold those ten characters and
    // the terminator.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string answerText(FFMixed answer, Gives gives)
{
    // Addresses are shown only as null or not, never by their value.
    if (gives == Gives::address)
        return answer.PointerValue == nullptr ? "null" : "an address";
    // FF_FAIL is tested before the float case, so a value whose bits equal FF_FAIL is shown as
    // FF_FAIL.
    if (answer.UIntValue == FF_FAIL)
        return "FF_FAIL";
    if (gives == Gives::value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(floatFromBits(answer.UIntValue)));
        return text;
    }
    // Small numbers print in decimal and large ones in hex: 3 gives "3", while 65536 gives
    // "0x00010000".
    return answer.UIntValue < 0x10000u ? std::to_string(answer.UIntValue) : hex(answer.UIntValue);
}

// Pads a host's buffer with bytes the module must leave alone.
constexpr unsigned char guardByte = 0xA5;
// Each buffer a host offers here is followed by this many guard bytes.
constexpr std::size_t guardLength = 64;

bool guardIntact(const std::vector<unsigned char>& buffer, std::size_t from)
{
    // from is the length the module was told it may use, so with 8 bytes offered, bytes 8 to 71
    // must still hold the guard byte.
    for (std::size_t k = from; k < buffer.size(); ++k)
        if (buffer[k] != guardByte)
            return false;
    return true;
}

class CodeProbe
{
public:
    // beyondContract: what is tried is beyond the FFGL contract, so a wrong
    // answer is a warning.
    CodeProbe(const CheckedModule& module, RowJournal& journal, bool beyondContract = false)
        : module(module), journal(journal), beyondContract(beyondContract)
    {
    }

    FFMixed call(const Contract& contract, FFMixed input, FFInstanceID instance, const std::string& how)
    {
        // calls counts every code sent for the row's summary; the frame, sent outside call, is
        // counted by hand further down.
        ++calls;
        journal.step(describe(contract) + " " + how);
        return module.module().call(contract.code, input, instance);
    }

    // The answer must be a failure: FF_FAIL, or null for an address.
    void expectFailure(const Contract& contract, FFMixed answer, const std::string& how)
    {
        // Address codes accept null or the bits of FF_FAIL; every other kind accepts only FF_FAIL.
        const bool failed = contract.gives == Gives::address ? failedAddress(answer) : answer.UIntValue == FF_FAIL;
        expect(failed, contract, how,
               answerText(answer, contract.gives) + "; a host expects " +
                   (contract.gives == Gives::address ? "null" : "FF_FAIL"));
    }

    void expect(bool ok, const Contract& contract, const std::string& how, const std::string& finding)
    {
        if (ok)
            return;
        // beyondContract holds for the whole probe, so each isolated case that is beyond the
        // contract makes a probe of its own.
        if (beyondContract)
            journal.warn(describe(contract) + " " + how + " answered " + finding +
                         " (beyond the FFGL contract: a host that keeps its rules never sends this)");
        else
            journal.fail(describe(contract) + " " + how + " answered " + finding);
    }

    static std::string describe(const Contract& contract)
    {
        const std::string name = contract.name;
        // A name in parentheses is appended as it stands, and any other name is wrapped: code 24
        // gives "code 24 (undefined)", code 0 gives "code 0 (plug-in info)". Every name in the
        // table is non-empty, which front needs.
        return "code " + std::to_string(contract.code) + (name.front() == '(' ? " " + name : " (" + name + ")");
    }

    int calls = 0;

private:
    const CheckedModule& module;
    RowJournal& journal;
    bool beyondContract;
};

const Contract& contract(FFUInt32 code)
{
    // A code not in the table gets code 0's entry, so callers pass only codes 0 to 51.
    for (const auto& c : contracts)
        if (c.code == code)
            return c;
    return contracts[0];
}

// A readable input for a code that takes a record, so that a failure
// without an instance cannot be put down to the input.
struct Records
{
    SetParameterStruct set{};
    // A frame record with no inputs; it is sent only where the call must fail for want of an
    // instance.
    ProcessOpenGLStruct frame{0, nullptr, 0};
    // The same size as the instance run makes later.
    FFGLViewportStruct viewport{0, 0, 64, 48};
    double time = 1.0;
    GetParameterElementNameStruct element{0, 0};
    SetParameterElementValueStruct elementValue{0, 0, 0.0f};
    SetBeatinfoStruct beat{120.0f, 0.0f};
    SetHostinfoStruct host{CheckedModule::hostName, "1"};
    GetRangeStruct range{0, 0.0f, 0.0f};
    GetThumbnailStruct thumbnail{0, 0, nullptr};
    GetFileExtensionStruct extension{0, 0};
    GetParamEventsStruct events{0, nullptr};
    char text[16] = {};
    // parameterText points at this object's own text array, so a copy of Records would still point
    // into the original's array.
    GetParameterTextStruct parameterText{0, {text, sizeof text}};

    const void* forCode(FFUInt32 code) const
    {
        // Each code the table marks as taking a record maps to a record here; every other code
        // gets null.
        switch (code)
        {
        case 8:
            return &set;
        case 3:
        case 14:
        case 17:
            return &frame;
        case 11:
        case 18:
        case 23:
            return &viewport;
        case 20:
            return &time;
        case 35:
        case 36:
            return &element;
        case 37:
            return &elementValue;
        case 38:
            return &beat;
        case 39:
            return &host;
        case 41:
            return &range;
        case 42:
            return &thumbnail;
        case 44:
            return &extension;
        case 46:
            return &events;
        case 50:
        case 51:
            return &parameterText;
        default:
            return nullptr;
        }
    }
};

bool isTextType(FFUInt32 type)
{
    // Parameters of these types are left out of the checks that read a value as a float.
    return type == FF_TYPE_TEXT || type == FF_TYPE_FILE;
}

// The codes whose isolated case sends a null record.
std::vector<const Contract*> nullRecordCodes()
{
    // The record codes that are not FFGL 1's, in table order: 16 codes, so cases 0 to 15 are
    // these, case 16 is FFGL 1's codes and case 17 the undefined codes.
    std::vector<const Contract*> codes;
    for (const auto& c : contracts)
        if (c.takes == Takes::record && c.scope != Scope::legacy)
            codes.push_back(&c);
    return codes;
}

// An instance of 64 x 48 for a case, on a host framebuffer of its own.
class CaseInstance
{
public:
    // The framebuffer is made before the instance; instantiate also sends host info, the size and
    // the user's values.
    explicit CaseInstance(const CheckedModule& checked) : checked(checked)
    {
        target.create(64, 48, true);
        id = checked.instantiate(64, 48);
    }
    ~CaseInstance()
    {
        // Only an instance the module gave is released; then the default framebuffer is bound
        // again before the target goes.
        if (id != nullptr)
            checked.module().deinstantiate(id);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        target.release();
    }
    CaseInstance(const CaseInstance&) = delete;
    CaseInstance& operator=(const CaseInstance&) = delete;

    FFInstanceID id = nullptr;

private:
    const CheckedModule& checked;
    HostFramebuffer target;
};
} // namespace

std::vector<CheckRow::IsolatedCase> CodesRow::isolatedCases(int) const
{
    std::vector<IsolatedCase> cases;
    // Every null-record case is beyond the contract, so a crash or a wrong answer there only
    // warns.
    for (const Contract* c : nullRecordCodes())
        cases.push_back({CodeProbe::describe(*c) + " with a null record", true});
    cases.push_back({"FFGL 1's codes, which an FFGL 2 host never sends", true});
    // Undefined codes are within the contract: a wrong answer or a crash there fails.
    cases.push_back({"codes FFGL 2 does not define", false});
    return cases;
}

void CodesRow::runCase(std::size_t index, CheckedModule& checked, RowJournal& journal) const
{
    // Built the same way as in isolatedCases, so index means the same case in both.
    const std::vector<const Contract*> nullRecords = nullRecordCodes();
    if (index < nullRecords.size())
    {
        const Contract& c = *nullRecords[index];
        CodeProbe probe(checked, journal, true);
        // An instance code goes only with an instance, so that its failure cannot be put down to
        // the missing instance.
        if (c.scope != Scope::instance)
            probe.expectFailure(c, probe.call(c, ffMixedFromPointer(nullptr), nullptr, "with a null record"),
                                "with a null record");
        // Code 39, the one record code a host sends either way, is tried both without an instance
        // and with one.
        if (c.scope == Scope::instance || c.scope == Scope::either)
        {
            journal.step("code 18 for " + CodeProbe::describe(c) + " with a null record");
            const CaseInstance instance(checked);
            // When the module refuses the instance, the case sends nothing more.
            if (instance.id != nullptr)
                probe.expectFailure(
                    c, probe.call(c, ffMixedFromPointer(nullptr), instance.id, "with a null record and an instance"),
                    "with a null record and an instance");
        }
        return;
    }
    if (index == nullRecords.size())
    {
        CodeProbe probe(checked, journal, true);
        const CaseInstance instance(checked);
        // No answer is judged here; the only thing that can mark this case is a crash, which
        // counts as a warning.
        for (const auto& c : contracts)
            if (c.scope == Scope::legacy)
            {
                probe.call(c, ffMixedFromPointer(nullptr), nullptr, "with null input");
                if (instance.id != nullptr)
                    probe.call(c, ffMixedFromPointer(nullptr), instance.id, "with null input and an instance");
            }
        return;
    }
    // Codes FFGL 2 does not define, with and without an instance.
    CodeProbe probe(checked, journal);
    for (const auto& c : contracts)
        if (c.scope == Scope::undefined)
            probe.expectFailure(c, probe.call(c, ffMixedFromUInt(0), nullptr, ""), "");
    // Codes past the table, up to the largest 32-bit value, each get an entry made on the spot, so
    // describe shows "code 52 (undefined)" and so on.
    for (const FFUInt32 code : {52u, 100u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    {
        const Contract beyond{code, "(undefined)", Scope::undefined, Takes::nothing, Gives::result};
        probe.expectFailure(beyond, probe.call(beyond, ffMixedFromUInt(0), nullptr, ""), "");
    }
    // The instance is made only after the calls that go without one.
    const CaseInstance instance(checked);
    if (instance.id != nullptr)
        for (const auto& c : contracts)
            if (c.scope == Scope::undefined)
                probe.expectFailure(c, probe.call(c, ffMixedFromUInt(0), instance.id, "with an instance"),
                                    "with an instance");
}

std::string CodesRow::what() const
{
    return "every code 0-51 with and without an instance, with unknown indices, and (each in a process of its "
           "own) with null records: answers within the contract, nothing written past a host's buffer, no crash";
}

void CodesRow::run(CheckedModule& checked, RowJournal& journal) const
{
    const LoadedModule& module = checked.module();
    CodeProbe probe(checked, journal);
    const auto& parameters = checked.parameters();
    const auto count = static_cast<FFUInt32>(parameters.size());
    // With 3 parameters these are 3, 4, 1000 and 4294967295: the first index past the last, the
    // next one, a large one and the largest.
    const FFUInt32 unknownIndices[] = {count, count + 1, 1000, 0xFFFFFFFFu};
    Records records;
    // Gives code 8's record parameter 0 and its default; with no parameters it stays zeroed.
    if (count > 0)
    {
        records.set.ParameterNumber = 0;
        records.set.NewParameterValue = ffMixedFromFloat(parameters[0].defaultValue);
    }

    // Module codes first, answered before any instance exists.
    {
        const Contract& info = contract(0);
        const FFMixed first = probe.call(info, ffMixedFromUInt(0), nullptr, "");
        // Code 0 is asked twice and must give the same address both times.
        const FFMixed again = probe.call(info, ffMixedFromUInt(0), nullptr, "asked again");
        probe.expect(!failedAddress(first), info, "", "null");
        probe.expect(first.PointerValue == again.PointerValue, info, "asked twice",
                     "two different addresses; a host may keep the first");
        const Contract& extended = contract(13);
        // Code 13 may be left unimplemented, so its answer is not judged.
        probe.call(extended, ffMixedFromUInt(0), nullptr, "");
        const Contract& initialise = contract(34);
        // CheckedModule already sent code 34, so this one goes to an initialised module and must
        // still succeed.
        probe.expect(probe.call(initialise, ffMixedFromUInt(0), nullptr, "").UIntValue == FF_SUCCESS, initialise,
                     "on a loaded module", "failure");
        const Contract& parameterCount = contract(4);
        // Must match the parameter table read at load.
        probe.expect(probe.call(parameterCount, ffMixedFromUInt(0), nullptr, "").UIntValue == count, parameterCount,
                     "asked again", "another count than the first time");
        const Contract& shortName = contract(33);
        probe.call(shortName, ffMixedFromUInt(0), nullptr, "");

        const Contract& capability = contract(10);
        for (FFUInt32 cap : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 12u, 13u, 14u, 15u, 16u, 100u, 0xFFFFFFFFu})
        {
            // Every capability on the list, known or not, must answer FF_SUPPORTED, FF_UNSUPPORTED
            // or FF_FAIL.
            const FFUInt32 answer = probe.call(capability, ffMixedFromUInt(cap), nullptr, "").UIntValue;
            probe.expect(answer == FF_SUPPORTED || answer == FF_UNSUPPORTED || answer == FF_FAIL, capability,
                         "for capability " + std::to_string(cap),
                         answerText(ffMixedFromUInt(answer), Gives::number) +
                             "; a host expects FF_SUPPORTED (1), FF_UNSUPPORTED (0) or FF_FAIL");
        }

        // Per parameter: an answer of the right kind for each query.
        for (const auto& p : parameters)
        {
            const std::string which = "for parameter " + std::to_string(p.index) + " \"" + p.name + "\"";
            const auto index = ffMixedFromUInt(p.index);
            // A known parameter must have a name.
            probe.expect(!failedAddress(probe.call(contract(5), index, nullptr, which)), contract(5), which, "null");
            const FFMixed fallback = probe.call(contract(6), index, nullptr, which);
            // Text and file parameters are not held to a finite default.
            if (!isTextType(p.type))
                probe.expect(std::isfinite(floatFromBits(fallback.UIntValue)), contract(6), which,
                             answerText(fallback, Gives::value) + ", no finite value");
            for (FFUInt32 code : {15u, 31u, 32u})
                probe.expect(probe.call(contract(code), index, nullptr, which).UIntValue != FF_FAIL ||
                                 mayBeUnimplemented(code),
                             contract(code), which, "FF_FAIL");
            const FFUInt32 visible = probe.call(contract(45), index, nullptr, which).UIntValue;
            probe.expect(visible == 0 || visible == 1 || visible == FF_FAIL, contract(45), which,
                         answerText(ffMixedFromUInt(visible), Gives::number) +
                             "; a host expects 0, 1 or FF_FAIL (not implemented)");
            // For a known parameter only the kind of answer is judged, not the range it gives.
            GetRangeStruct range{p.index, 0.0f, 0.0f};
            const FFUInt32 ranged = probe.call(contract(41), ffMixedFromPointer(&range), nullptr, which).UIntValue;
            probe.expect(ranged == FF_SUCCESS || ranged == FF_FAIL, contract(41), which,
                         answerText(ffMixedFromUInt(ranged), Gives::result));
            if (p.type == FF_TYPE_OPTION)
            {
                // Each element of an option needs a name and a finite value, and the element just
                // past the last must fail for both codes.
                for (FFUInt32 e = 0; e < p.elements.size(); ++e)
                {
                    GetParameterElementNameStruct element{p.index, e};
                    const std::string part = which + ", element " + std::to_string(e);
                    probe.expect(!failedAddress(probe.call(contract(35), ffMixedFromPointer(&element), nullptr, part)),
                                 contract(35), part, "null");
                    const FFMixed value = probe.call(contract(36), ffMixedFromPointer(&element), nullptr, part);
                    probe.expect(std::isfinite(floatFromBits(value.UIntValue)), contract(36), part,
                                 answerText(value, Gives::value) + ", no finite value");
                }
                GetParameterElementNameStruct beyond{p.index, static_cast<FFUInt32>(p.elements.size())};
                const std::string past = which + ", an element past the last";
                probe.expectFailure(contract(35), probe.call(contract(35), ffMixedFromPointer(&beyond), nullptr, past),
                                    past);
                probe.expectFailure(contract(36), probe.call(contract(36), ffMixedFromPointer(&beyond), nullptr, past),
                                    past);
            }
            const FFUInt32 extensions = probe.call(contract(43), index, nullptr, which).UIntValue;
            // Asked only for file parameters whose count is not FF_FAIL, and at most 64 of them: a
            // count of 3 asks extensions 0, 1 and 2, and a count of 1000 asks 0 to 63.
            if (p.type == FF_TYPE_FILE && extensions != FF_FAIL)
                for (FFUInt32 e = 0; e < extensions && e < 64; ++e)
                {
                    GetFileExtensionStruct extension{p.index, e};
                    const std::string part = which + ", extension " + std::to_string(e);
                    probe.expect(
                        !failedAddress(probe.call(contract(44), ffMixedFromPointer(&extension), nullptr, part)),
                        contract(44), part, "null");
                }
            // Code 50 copies at most maxToWrite bytes into the host's buffer.
            std::vector<unsigned char> group(8 + guardLength, guardByte);
            GetParameterTextStruct request{p.index, {reinterpret_cast<char*>(group.data()), 8}};
            const FFUInt32 grouped = probe.call(contract(50), ffMixedFromPointer(&request), nullptr, which).UIntValue;
            probe.expect(grouped == FF_SUCCESS || grouped == FF_FAIL, contract(50), which,
                         answerText(ffMixedFromUInt(grouped), Gives::result) +
                             "; a host expects FF_SUCCESS or FF_FAIL");
            // The guard is checked whatever code 50 answered.
            probe.expect(guardIntact(group, 8), contract(50), which + " with room for 8 bytes",
                         "success, but wrote past the 8 bytes it was given");
        }

        // Unknown parameter indices.
        for (const FFUInt32 unknown : unknownIndices)
        {
            const std::string which = "for unknown parameter " + std::to_string(unknown);
            // For an unknown index each of these codes must fail, code 45 included, although a
            // known index may still answer 0 or 1 there.
            for (FFUInt32 code : {5u, 6u, 15u, 31u, 32u, 45u})
                probe.expectFailure(contract(code),
                                    probe.call(contract(code), ffMixedFromUInt(unknown), nullptr, which), which);
            GetParameterElementNameStruct element{unknown, 0};
            for (FFUInt32 code : {35u, 36u})
                probe.expectFailure(contract(code),
                                    probe.call(contract(code), ffMixedFromPointer(&element), nullptr, which), which);
            GetFileExtensionStruct extension{unknown, 0};
            probe.expectFailure(contract(44), probe.call(contract(44), ffMixedFromPointer(&extension), nullptr, which),
                                which);
            const FFUInt32 extensions = probe.call(contract(43), ffMixedFromUInt(unknown), nullptr, which).UIntValue;
            // A count of extensions for an unknown index must be 0 or FF_FAIL.
            probe.expect(extensions == 0 || extensions == FF_FAIL, contract(43), which,
                         answerText(ffMixedFromUInt(extensions), Gives::number) + "; a host expects 0 or FF_FAIL");
            GetRangeStruct range{unknown, 0.0f, 0.0f};
            const FFUInt32 ranged = probe.call(contract(41), ffMixedFromPointer(&range), nullptr, which).UIntValue;
            // Success passes only with a finite, ordered range: 0 to 1 passes, 1 to 0 fails, and
            // so does a NaN on either side.
            probe.expect(ranged == FF_FAIL || (ranged == FF_SUCCESS && std::isfinite(range.min) &&
                                               std::isfinite(range.max) && range.min <= range.max),
                         contract(41), which,
                         "success with the range " + std::to_string(range.min) + " to " + std::to_string(range.max));
            // Success with an empty text is as good as a failure.
            std::vector<unsigned char> group(8 + guardLength, guardByte);
            GetParameterTextStruct request{unknown, {reinterpret_cast<char*>(group.data()), 8}};
            const FFUInt32 grouped = probe.call(contract(50), ffMixedFromPointer(&request), nullptr, which).UIntValue;
            // group[0] being 0 means the module wrote an empty text; a guard byte left there
            // counts as a text.
            probe.expect(grouped == FF_FAIL || (grouped == FF_SUCCESS && group[0] == 0), contract(50), which,
                         grouped == FF_SUCCESS ? "success with a text"
                                               : answerText(ffMixedFromUInt(grouped), Gives::result));
            probe.expect(guardIntact(group, 8), contract(50), which + " with room for 8 bytes",
                         "wrote past the 8 bytes it was given");
        }

        // The thumbnail: its size first, then the picture into a buffer of
        // that size, past which nothing may be written.
        const Contract& thumbnail = contract(42);
        // The first call carries no pixel buffer and asks only for the size.
        GetThumbnailStruct size{0, 0, nullptr};
        const FFUInt32 offered =
            probe.call(thumbnail, ffMixedFromPointer(&size), nullptr, "asked for its size").UIntValue;
        if (offered == FF_SUCCESS && size.width > 0 && size.height > 0)
        {
            // A size over 4096 on either side is reported and no picture is asked for.
            const bool sane = size.width <= 4096 && size.height <= 4096;
            probe.expect(sane, thumbnail, "asked for its size",
                         std::to_string(size.width) + " x " + std::to_string(size.height) +
                             ", larger than 4096 x 4096");
            if (sane)
            {
                // Four bytes a pixel, counted in size_t: 64 x 48 gives 12288 bytes, with the 64
                // guard bytes after them.
                const std::size_t bytes = std::size_t{size.width} * size.height * 4;
                std::vector<unsigned char> pixels(bytes + guardLength, guardByte);
                GetThumbnailStruct picture{size.width, size.height, pixels.data()};
                probe.expect(
                    probe.call(thumbnail, ffMixedFromPointer(&picture), nullptr, "for its picture").UIntValue ==
                        FF_SUCCESS,
                    thumbnail, "for the picture of the size it gave", "failure");
                probe.expect(guardIntact(pixels, bytes), thumbnail, "for its picture",
                             "success, but wrote past the buffer of the size it gave");
            }
        }
        else
        {
            // Success with a zero side passes here as well as FF_FAIL; any other answer fails.
            probe.expect(offered == FF_FAIL || offered == FF_SUCCESS, thumbnail, "asked for its size",
                         answerText(ffMixedFromUInt(offered), Gives::result));
        }
    }

    // Without an instance: every instance code fails, given a readable
    // input, so that only the missing instance can be the reason.
    for (const auto& c : contracts)
    {
        if (c.scope != Scope::instance)
            continue;
        // Each instance code gets a readable input, so that only the missing instance can make it
        // fail.
        const FFMixed input =
            c.takes == Takes::record ? ffMixedFromPointer(records.forCode(c.code)) : ffMixedFromUInt(0);
        probe.expectFailure(c, probe.call(c, input, nullptr, "without an instance"), "without an instance");
    }
    // The later FFGL 2.x codes, which an older plug-in may not know: a
    // readable record of zeros as input, whatever the code takes.
    const std::vector<unsigned char> zeros(64, 0);
    // The answers of codes 47 to 49 are not judged; only a crash would show.
    for (const auto& c : contracts)
        if (c.scope == Scope::extension)
            probe.call(c, ffMixedFromPointer(zeros.data()), nullptr, "");

    // With an instance on the host's framebuffer: the instance codes.
    constexpr int width = 64, height = 48;
    HostFramebuffer target;
    target.create(width, height, true);
    // The target is made here but bound only for the frame, and until then the default framebuffer
    // stays bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<InputTexture> inputs(static_cast<std::size_t>(checked.inputs()));
    std::vector<FFGLTextureStruct> textures;
    for (auto& input : inputs)
    {
        // One grey texture per input, 128 in every channel: none for a source, one for an effect,
        // two for a mixer.
        const std::vector<unsigned char> grey(width * height * 4, 128);
        input.create(width, height, grey.data());
        textures.push_back(input.record());
    }
    const Contract& instantiate = contract(18);
    FFGLViewportStruct viewport{0, 0, width, height};
    // Sent through the probe rather than CheckedModule::instantiate, so the instance starts
    // without host info, size or --set values, and codes 39 and 23 then reach it as calls under
    // test.
    const FFMixed made = probe.call(instantiate, ffMixedFromPointer(&viewport), nullptr, "");
    if (failedAddress(made))
    {
        // A refused instance fails the row and skips every instance check; the inputs and the
        // target are still released below.
        journal.fail("code 18 (instantiate GL) refused an instance of 64 x 48 on an OpenGL " +
                     std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + " core context");
    }
    else
    {
        const FFInstanceID instance = made.PointerValue;
        // needsSuccess accepts success, or FF_FAIL for a code listed in mayBeUnimplemented: code
        // 23 must succeed, code 39 may fail.
        const auto needsSuccess = [&](FFUInt32 code, FFMixed input, const std::string& how)
        {
            const FFUInt32 answer = probe.call(contract(code), input, instance, how).UIntValue;
            probe.expect(answer == FF_SUCCESS || (answer == FF_FAIL && mayBeUnimplemented(code)), contract(code), how,
                         "failure");
        };
        SetHostinfoStruct host{CheckedModule::hostName, "1"};
        needsSuccess(39, ffMixedFromPointer(&host), "with an instance");
        needsSuccess(23, ffMixedFromPointer(&viewport), "with the instance's size");
        // A host sends its time only to a module that reads it.
        double seconds = 0.5;
        if (checked.readsTime())
            needsSuccess(20, ffMixedFromPointer(&seconds), "with 0.5 s");
        SetBeatinfoStruct beat{128.0f, 0.25f};
        needsSuccess(38, ffMixedFromPointer(&beat), "with 128 bpm");
        needsSuccess(40, ffMixedFromUInt(48000), "with 48000 Hz");
        // Connect, disconnect and connect again; each may answer success or FF_FAIL.
        for (FFUInt32 code : {21u, 22u, 21u})
        {
            const FFUInt32 answer = probe.call(contract(code), ffMixedFromUInt(0), instance, "").UIntValue;
            probe.expect(answer == FF_SUCCESS || answer == FF_FAIL, contract(code), "",
                         answerText(ffMixedFromUInt(answer), Gives::result));
        }
        // Runs one past the last input: an effect's input 0 must answer 0 or 1, and its input 1
        // FF_FAIL or 0.
        for (int input = 0; input <= checked.inputs(); ++input)
        {
            const std::string which = "for input " + std::to_string(input);
            const FFUInt32 status =
                probe.call(contract(16), ffMixedFromUInt(static_cast<FFUInt32>(input)), instance, which).UIntValue;
            if (input < checked.inputs())
                probe.expect(status == 0 || status == 1, contract(16), which,
                             answerText(ffMixedFromUInt(status), Gives::number) + "; a host expects 0 or 1");
            else
                probe.expect(status == FF_FAIL || status == 0, contract(16),
                             which + " of a " + checked.kind() + " with " + std::to_string(checked.inputs()),
                             answerText(ffMixedFromUInt(status), Gives::number) + "; a host expects FF_FAIL or 0");
        }
        for (const auto& p : parameters)
        {
            const std::string which = "for parameter " + std::to_string(p.index) + " \"" + p.name + "\"";
            // Code 7's answer is not judged.
            probe.call(contract(7), ffMixedFromUInt(p.index), instance, which);
            const FFMixed held = probe.call(contract(9), ffMixedFromUInt(p.index), instance, which);
            if (!isTextType(p.type))
            {
                probe.expect(std::isfinite(floatFromBits(held.UIntValue)), contract(9), which,
                             answerText(held, Gives::value) + ", no finite value");
                SetParameterStruct set{};
                set.ParameterNumber = p.index;
                // The value the instance reports is sent back unchanged, so code 8 is exercised
                // without changing what the instance holds.
                set.NewParameterValue = ffMixedFromFloat(floatFromBits(held.UIntValue));
                needsSuccess(8, ffMixedFromPointer(&set), which + " with the value it holds");
            }
            const FFUInt32 visible = probe.call(contract(45), ffMixedFromUInt(p.index), instance, which).UIntValue;
            probe.expect(visible == 0 || visible == 1 || visible == FF_FAIL, contract(45), which + " with an instance",
                         answerText(ffMixedFromUInt(visible), Gives::number) +
                             "; a host expects 0, 1 or FF_FAIL (not implemented)");
            std::vector<unsigned char> label(8 + guardLength, guardByte);
            GetParameterTextStruct request{p.index, {reinterpret_cast<char*>(label.data()), 8}};
            const FFUInt32 labelled = probe.call(contract(51), ffMixedFromPointer(&request), instance, which).UIntValue;
            probe.expect(labelled == FF_SUCCESS || labelled == FF_FAIL, contract(51), which,
                         answerText(ffMixedFromUInt(labelled), Gives::result));
            probe.expect(guardIntact(label, 8), contract(51), which + " with room for 8 bytes",
                         "success, but wrote past the 8 bytes it was given");
            // An option's element 0 takes the value of its first element and a buffer's takes 0.5;
            // the element whose index equals the count must then fail.
            if ((p.type == FF_TYPE_OPTION && !p.elements.empty()) || p.type == FF_TYPE_BUFFER)
            {
                const float value = p.type == FF_TYPE_OPTION ? p.elements[0].second : 0.5f;
                SetParameterElementValueStruct element{p.index, 0, value};
                needsSuccess(37, ffMixedFromPointer(&element), which + ", element 0");
                const auto elements =
                    p.type == FF_TYPE_OPTION ? static_cast<FFUInt32>(p.elements.size()) : p.elementCount;
                SetParameterElementValueStruct beyond{p.index, elements, 0.5f};
                probe.expectFailure(contract(37),
                                    probe.call(contract(37), ffMixedFromPointer(&beyond), instance,
                                               which + ", an element past the last"),
                                    which + ", an element past the last");
            }
        }
        for (const FFUInt32 unknown : unknownIndices)
        {
            const std::string which = "for unknown parameter " + std::to_string(unknown);
            // Codes 7 and 9 for an unknown index are sent, but their answers are not judged.
            probe.call(contract(7), ffMixedFromUInt(unknown), instance, which);
            probe.call(contract(9), ffMixedFromUInt(unknown), instance, which);
            SetParameterStruct set{};
            set.ParameterNumber = unknown;
            set.NewParameterValue = ffMixedFromFloat(0.5f);
            // Code 8 with an unknown index may succeed or fail; only some other answer fails.
            const FFUInt32 answer = probe.call(contract(8), ffMixedFromPointer(&set), instance, which).UIntValue;
            probe.expect(answer == FF_SUCCESS || answer == FF_FAIL, contract(8), which,
                         answerText(ffMixedFromUInt(answer), Gives::result));
            SetParameterElementValueStruct element{unknown, 0, 0.5f};
            probe.expectFailure(contract(37), probe.call(contract(37), ffMixedFromPointer(&element), instance, which),
                                which);
            std::vector<unsigned char> label(8 + guardLength, guardByte);
            GetParameterTextStruct request{unknown, {reinterpret_cast<char*>(label.data()), 8}};
            const FFUInt32 labelled = probe.call(contract(51), ffMixedFromPointer(&request), instance, which).UIntValue;
            // As with code 50, success counts only when the text is empty.
            probe.expect(labelled == FF_FAIL || (labelled == FF_SUCCESS && label[0] == 0), contract(51), which,
                         labelled == FF_SUCCESS ? "success with a text"
                                                : answerText(ffMixedFromUInt(labelled), Gives::result));
            probe.expect(guardIntact(label, 8), contract(51), which + " with room for 8 bytes",
                         "wrote past the 8 bytes it was given");
        }
        // Events: how many are pending, then into a host's array, past
        // which nothing may be written.
        GetParamEventsStruct pending{0, nullptr};
        // The pending count is asked with no array to write into.
        needsSuccess(46, ffMixedFromPointer(&pending), "asked how many are pending");
        // Four slots are offered and four more follow as a guard, all filled with the guard
        // pattern; only their ParameterNumber is checked afterwards.
        std::vector<ParamEventStruct> slots(4 + 4);
        for (auto& slot : slots)
            slot = {0xA5A5A5A5u, 0xA5A5A5A5A5A5A5A5ull};
        GetParamEventsStruct events{4, slots.data()};
        needsSuccess(46, ffMixedFromPointer(&events), "with room for 4");
        // The module may report at most the four events it was given room for.
        probe.expect(events.numEvents <= 4, contract(46), "with room for 4",
                     std::to_string(events.numEvents) + " events");
        bool spared = true;
        for (std::size_t k = 4; k < slots.size(); ++k)
            spared = spared && slots[k].ParameterNumber == 0xA5A5A5A5u;
        probe.expect(spared, contract(46), "with room for 4", "success, but wrote past the 4 slots it was given");

        // One frame as a host sends it, then the release.
        journal.step("code 17 (process OpenGL) with the host's framebuffer");
        target.bind();
        const FFUInt32 framed =
            checked.errors().during([&] { return module.processFrame(instance, textures, target.framebuffer()); });
        ++probe.calls;
        probe.expect(framed == FF_SUCCESS, contract(17),
                     "with the host's framebuffer and " + std::to_string(textures.size()) + " inputs", "failure");
        // The default framebuffer is bound again before code 19 releases the instance.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        needsSuccess(19, ffMixedFromUInt(0), "");
    }
    for (auto& input : inputs)
        input.release();
    target.release();

    // Deinitialise is harmless twice, and the module initialises again.
    for (const char* how : {"", "a second time"})
        probe.expect(probe.call(contract(2), ffMixedFromUInt(0), nullptr, how).UIntValue == FF_SUCCESS, contract(2),
                     how, "failure");
    probe.expect(probe.call(contract(34), ffMixedFromUInt(0), nullptr, "after code 2").UIntValue == FF_SUCCESS,
                 contract(34), "after code 2", "failure");
    // The summary gives how many calls were made and how many unknown indices were tried.
    journal.summary(std::to_string(probe.calls) + " calls of codes 0-51, with and without an instance and with " +
                    std::to_string(std::size(unknownIndices)) +
                    " unknown indices, answered within the contract; null records, FFGL 1's codes and undefined "
                    "codes each a case of its own");
}
