/*
 * Checks a module's identity answers in turn: code 0's info, code 13's extended info, code 33's
 * short name, then the minimum and maximum input counts of code 10 against the count the checked
 * module's type takes. Findings go into the journal as fails or warnings and the checks carry on;
 * only a null answer to code 0 ends the row early. Texts the module points to are read through
 * ModuleText::read with a byte limit, which reports whether a terminating zero was found within
 * it. A summary line with the version, type, name, identifier and inputs closes the row.
 */
#include "IdentityRow.h"

#include "CheckedModule.h"
#include "ModuleText.h"
#include "RowJournal.h"

#include <cstring>

namespace
{
// Description and about texts are shown in a host's browser: longer than
// this, or unterminated, is a text a host cannot show.
constexpr std::size_t longTextLimit = 1024;
// Long enough for any short name; one that runs on past it is unterminated.
constexpr std::size_t shortNameLimit = 64;

// 0 gives "no input", 1 gives "one input", 3 gives "3 inputs".
std::string inputWord(int inputs)
{
    return inputs == 0 ? "no input" : inputs == 1 ? "one input" : std::to_string(inputs) + " inputs";
}
} // namespace

std::string IdentityRow::what() const
{
    return "codes 0, 13 and 33: an FFGL 2 API version, a known type, a printable identifier and name within their "
           "fields, texts terminated, and the input counts of capabilities 10 and 11 fitting the type";
}

void IdentityRow::run(CheckedModule& checked, RowJournal& journal) const
{
    const LoadedModule& module = checked.module();
    journal.step("code 0 (plug-in info)");
    const PluginInfoStruct* info = module.info();
    if (info == nullptr)
    {
        journal.fail("code 0 (plug-in info) answered null");
        return;
    }
    // Takes the whole field rather than stopping at a zero, so a zero byte inside the identifier
    // is kept and handed to printable.
    const std::string id(info->PluginUniqueID, sizeof info->PluginUniqueID);
    if (!ModuleText::printable(id))
        journal.fail("the identifier " + ModuleText::quoted(id) +
                     " is not four printable characters; hosts key saved sets by it");
    const std::string name = LoadedModule::fieldText(info->PluginName, sizeof info->PluginName);
    if (name.empty())
        journal.fail("the name (code 0) is empty");
    else if (!ModuleText::printable(name))
        journal.fail("the name " + ModuleText::quoted(name) + " holds characters a host cannot show");
    // Scans from where the name's text ends to the end of the field; for a four-character name
    // that is bytes 4 onwards. Only the first stray byte is reported.
    for (std::size_t k = name.size(); k < sizeof info->PluginName; ++k)
        if (info->PluginName[k] != '\0')
        {
            journal.warn("the name's field holds bytes after the zero that ends it, at byte " + std::to_string(k) +
                         "; hosts that show all 16 bytes show them");
            break;
        }
    if (info->APIMinorVersion > 9)
        journal.warn("API minor version " + std::to_string(info->APIMinorVersion) + " is unusual");

    journal.step("code 13 (extended info)");
    const PluginExtendedInfoStruct* extended = module.extendedInfo();
    // Stays "no version" when code 13 answers null and goes into the summary as it is.
    std::string version = "no version";
    if (extended == nullptr)
    {
        journal.warn("code 13 (extended info) answered null: hosts show no version, description or about text");
    }
    else
    {
        version = "version " + std::to_string(extended->PluginMajorVersion) + "." +
                  std::to_string(extended->PluginMinorVersion);
        const std::pair<const char*, const char*> texts[] = {{"description", extended->Description},
                                                             {"about", extended->About}};
        for (const auto& [what, address] : texts)
        {
            journal.step(std::string("code 13's ") + what + " text");
            bool terminated = false;
            const std::string text = ModuleText::read(address, longTextLimit, terminated);
            // A null address is not a failure here; only a text at a real address that reaches the
            // limit without a terminating zero is.
            if (address != nullptr && !terminated)
                journal.fail(std::string("the ") + what + " text of code 13 runs on past " +
                             std::to_string(longTextLimit) + " bytes with no terminating zero");
        }
        // A size of 0 with a null block passes; only a positive size at a null address fails.
        if (extended->FreeFrameExtendedDataSize > 0 && extended->FreeFrameExtendedDataBlock == nullptr)
            journal.fail("code 13 gives extended data of " + std::to_string(extended->FreeFrameExtendedDataSize) +
                         " bytes at a null address");
    }

    journal.step("code 33 (short name)");
    // Code 33 is called twice, its answer taken once as a pointer and once as an integer; the text
    // is read only when the pointer is non-null and the integer is not FF_FAIL. A null short name
    // gives no finding.
    const auto* shortName = static_cast<const char*>(module.call(FF_GET_PLUGIN_SHORT_NAME).PointerValue);
    if (shortName != nullptr && module.call(FF_GET_PLUGIN_SHORT_NAME).UIntValue != FF_FAIL)
    {
        bool terminated = false;
        const std::string text = ModuleText::read(shortName, shortNameLimit, terminated);
        if (!terminated)
            journal.fail("the short name (code 33) runs on past " + std::to_string(shortNameLimit) +
                         " bytes with no terminating zero");
        else if (!ModuleText::printable(text))
            journal.fail("the short name " + ModuleText::quoted(text) + " holds characters a host cannot show");
    }

    // A host hands a frame as many inputs as the type says; the counts the
    // module gives must agree.
    const int inputs = checked.inputs();
    const std::pair<FFUInt32, const char*> counts[] = {{FF_CAP_MINIMUM_INPUT_FRAMES, "minimum"},
                                                       {FF_CAP_MAXIMUM_INPUT_FRAMES, "maximum"}};
    // Each count is checked on its own. FF_FAIL warns only when the type takes inputs, so a type
    // with none may answer FF_FAIL; any other answer must equal the count exactly, so an answer of
    // 2 from a one-input type fails.
    for (const auto& [capability, which] : counts)
    {
        journal.step("code 10, capability " + std::to_string(capability));
        const FFUInt32 answer = module.capability(capability);
        if (answer == FF_FAIL)
        {
            if (inputs > 0)
                journal.warn(std::string("code 10 gives no ") + which + " input count (capability " +
                             std::to_string(capability) + " answered FF_FAIL); a " + checked.kind() + " takes " +
                             inputWord(inputs));
        }
        else if (static_cast<int>(answer) != inputs)
        {
            journal.fail(std::string("code 10 says the ") + which + " input count is " + std::to_string(answer) +
                         " (capability " + std::to_string(capability) + "), but a " + checked.kind() + " takes " +
                         inputWord(inputs));
        }
    }
    // Written whatever failed above, with the API version read from code 0.
    journal.summary("FFGL " + std::to_string(info->APIMajorVersion) + "." + std::to_string(info->APIMinorVersion) +
                    " " + checked.kind() + " " + ModuleText::quoted(name) + " (" + id + "), " + version + ", " +
                    inputWord(inputs));
}
