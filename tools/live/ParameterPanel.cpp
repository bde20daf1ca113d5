#include "ParameterPanel.h"

#include "ColourGroup.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

void ParameterPanel::attach(const std::vector<LoadedModule::Parameter>& parameters)
{
    table = parameters;
    current.clear();
    texts.assign(table.size(), std::string());
    for (const auto& p : table)
        current.push_back(p.defaultValue);
    resendAll();
}

std::size_t ParameterPanel::position(FFUInt32 index) const
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].index == index)
            return i;
    return table.size();
}

void ParameterPanel::change(std::size_t i, float value)
{
    current[i] = value;
    pending.emplace_back(table[i].index, value);
}

void ParameterPanel::set(FFUInt32 index, float value)
{
    const std::size_t i = position(index);
    if (i < table.size())
        change(i, value);
}

void ParameterPanel::raise(FFUInt32 index)
{
    const std::size_t i = position(index);
    if (i >= table.size())
        return;
    change(i, 1.0f);
    raised.push_back(i);
}

void ParameterPanel::resendAll()
{
    pending.clear();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].type != FF_TYPE_TEXT && table[i].type != FF_TYPE_FILE)
            pending.emplace_back(table[i].index, current[i]);
}

std::vector<std::pair<FFUInt32, float>> ParameterPanel::takeChanges()
{
    std::vector<std::pair<FFUInt32, float>> result;
    result.swap(pending);
    // An event is one frame long: it was sent with 1 on the last frame, so it
    // goes back to 0 on the next.
    std::vector<std::size_t> fired;
    fired.swap(raised);
    for (std::size_t i : fired)
    {
        current[i] = 0.0f;
        pending.emplace_back(table[i].index, 0.0f);
    }
    return result;
}

std::vector<std::pair<FFUInt32, std::string>> ParameterPanel::takeTextChanges()
{
    std::vector<std::pair<FFUInt32, std::string>> result;
    result.swap(pendingTexts);
    return result;
}

bool ParameterPanel::drawColourGroup(std::size_t& i)
{
    const std::size_t length = ColourGroup::length(table, i);
    if (length == 0)
        return false;
    const bool withAlpha = length == 4;
    float hsva[4] = {current[i], std::min(current[i + 1], 1.0f), std::min(current[i + 2], 1.0f),
                     withAlpha ? current[i + 3] : 1.0f};
    ImGuiColorEditFlags flags = ImGuiColorEditFlags_InputHSV | ImGuiColorEditFlags_DisplayHSV |
                                ImGuiColorEditFlags_Float | ImGuiColorEditFlags_PickerHueWheel;
    if (!withAlpha)
        flags |= ImGuiColorEditFlags_NoAlpha;
    else
        flags |= ImGuiColorEditFlags_AlphaBar;
    if (ImGui::ColorEdit4(table[i].name.c_str(), hsva, flags))
        for (std::size_t k = 0; k < (withAlpha ? 4u : 3u); ++k)
            if (hsva[k] != current[i + k])
                change(i + k, hsva[k]);
    i += withAlpha ? 3 : 2;
    return true;
}

void ParameterPanel::draw()
{
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const auto& p = table[i];
        if (!p.visible)
            continue;
        ImGui::PushID(static_cast<int>(i));
        if (drawColourGroup(i))
        {
            ImGui::PopID();
            continue;
        }
        float value = current[i];
        switch (p.type)
        {
        case FF_TYPE_BOOLEAN:
        {
            bool on = value > 0.5f;
            if (ImGui::Checkbox(p.name.c_str(), &on))
                change(i, on ? 1.0f : 0.0f);
            break;
        }
        case FF_TYPE_EVENT:
            if (ImGui::Button(p.name.c_str()))
                raise(p.index);
            break;
        case FF_TYPE_OPTION:
        {
            std::string shown = "?";
            for (const auto& [name, elementValue] : p.elements)
                if (elementValue == value)
                    shown = name;
            if (ImGui::BeginCombo(p.name.c_str(), shown.c_str()))
            {
                for (const auto& [name, elementValue] : p.elements)
                    if (ImGui::Selectable(name.c_str(), elementValue == value))
                        change(i, elementValue);
                ImGui::EndCombo();
            }
            break;
        }
        case FF_TYPE_TEXT:
        case FF_TYPE_FILE:
        {
            char buffer[256];
            std::strncpy(buffer, texts[i].c_str(), sizeof buffer - 1);
            buffer[sizeof buffer - 1] = '\0';
            if (ImGui::InputText(p.name.c_str(), buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue))
            {
                texts[i] = buffer;
                pendingTexts.emplace_back(p.index, texts[i]);
            }
            break;
        }
        default:
            if (ImGui::SliderFloat(p.name.c_str(), &value, std::min(p.minimum, p.maximum),
                                   std::max(p.minimum, p.maximum), "%.3f"))
                change(i, value);
            break;
        }
        ImGui::PopID();
    }
}
