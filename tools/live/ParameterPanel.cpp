#include "ParameterPanel.h"

#include "ColourGroup.h"
#include "DrawnColour.h"
#include "ParameterSections.h"
#include "ParameterValue.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>

void ParameterPanel::attach(const std::vector<LoadedModule::Parameter>& parameters)
{
    changes.attach(parameters);
    shownOrder = ParameterSections::order(parameters);
}

void ParameterPanel::offer(std::size_t i, float value)
{
    if (value == values()[i])
        return;
    std::string error;
    if (ParameterValue::check(parameters()[i], value, error))
        changes.change(i, value);
    else
        refusal = error;
}

std::string ParameterPanel::takeRefusal()
{
    std::string result;
    result.swap(refusal);
    return result;
}

void ParameterPanel::set(FFUInt32 index, float value)
{
    changes.change(changes.position(index), value);
}

void ParameterPanel::raise(FFUInt32 index)
{
    changes.raise(changes.position(index));
}

std::string ParameterPanel::shownName(std::size_t i) const
{
    // The host name stays the ID, so two parameters with one label still
    // keep their own controls.
    const auto& p = parameters()[i];
    const std::string& label = p.label && !p.label->empty() ? *p.label : p.name;
    return label + "##" + p.name;
}

void ParameterPanel::drawSlider(std::size_t i)
{
    const auto& p = parameters()[i];
    float value = values()[i];
    // Typing a number (ctrl+click) is held to the range as dragging is.
    if (ImGui::SliderFloat(shownName(i).c_str(), &value, std::min(p.minimum, p.maximum), std::max(p.minimum, p.maximum),
                           "%.3f", ImGuiSliderFlags_AlwaysClamp))
        offer(i, value);
}

bool ParameterPanel::drawColourGroup(std::size_t& i)
{
    const std::size_t length = ColourGroup::length(parameters(), i);
    if (length == 0)
        return false;
    const bool withAlpha = length == 4;
    // The picker holds the colour the effect draws, as red, green and blue:
    // its fields and hex code are that colour, whatever the members are.
    const std::array<float, 3> held = {values()[i], values()[i + 1], values()[i + 2]};
    const std::array<float, 3> drawn = DrawnColour::drawn(held);
    float rgba[4] = {drawn[0], drawn[1], drawn[2], withAlpha ? values()[i + 3] : 1.0f};
    // The swatch alone: fields beside it would be four numbers too narrow
    // for their R, G, B and A, and the members' own sliders follow below.
    // The picker it opens names its fields.
    ImGuiColorEditFlags flags = ImGuiColorEditFlags_InputRGB | ImGuiColorEditFlags_DisplayRGB |
                                ImGuiColorEditFlags_Float | ImGuiColorEditFlags_PickerHueWheel |
                                ImGuiColorEditFlags_NoInputs;
    flags |= withAlpha ? ImGuiColorEditFlags_AlphaBar : ImGuiColorEditFlags_NoAlpha;
    if (ImGui::ColorEdit4(shownName(i).c_str(), rgba, flags))
    {
        if (rgba[0] != drawn[0] || rgba[1] != drawn[1] || rgba[2] != drawn[2])
        {
            const std::array<float, 3> picked = DrawnColour::members({rgba[0], rgba[1], rgba[2]}, held);
            for (std::size_t k = 0; k < 3; ++k)
                offer(i + k, picked[k]);
        }
        if (withAlpha)
            offer(i + 3, rgba[3]);
    }
    // The members themselves, with the values the effect holds.
    ImGui::Indent();
    for (std::size_t k = 0; k < 3; ++k)
    {
        // The hue's slider has the picker's name.
        ImGui::PushID(static_cast<int>(k));
        drawSlider(i + k);
        ImGui::PopID();
    }
    ImGui::Unindent();
    i += withAlpha ? 3 : 2;
    return true;
}

void ParameterPanel::draw()
{
    // A slider's value is written across its middle: a thin handle that the
    // digits show through keeps them legible wherever the handle sits.
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, 4.0f);
    ImVec4 grab = ImGui::GetStyleColorVec4(ImGuiCol_SliderGrab);
    ImVec4 grabActive = ImGui::GetStyleColorVec4(ImGuiCol_SliderGrabActive);
    grab.w = 0.45f;
    grabActive.w = 0.6f;
    ImGui::PushStyleColor(ImGuiCol_SliderGrab, grab);
    ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, grabActive);
    drawControls();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar();
}

void ParameterPanel::drawControls()
{
    // The parameters of one group make one section that folds, as a host
    // that knows groups shows them; the order is the module's, but for
    // parameters appended to an earlier group.
    bool sectionOpen = true;
    for (std::size_t k = 0; k < shownOrder.size(); ++k)
    {
        std::size_t i = shownOrder[k];
        const auto& p = parameters()[i];
        const LoadedModule::Parameter* before = k > 0 ? &parameters()[shownOrder[k - 1]] : nullptr;
        if (!p.group.empty() && (before == nullptr || before->group != p.group))
            sectionOpen = ImGui::CollapsingHeader(p.group.c_str(), ImGuiTreeNodeFlags_DefaultOpen);
        else if (p.group.empty() && before != nullptr && !before->group.empty())
            sectionOpen = true;
        // A buffer's values come from the host's analysis of sound, not
        // from a control.
        if (!p.visible || !sectionOpen || p.type == FF_TYPE_BUFFER)
            continue;
        ImGui::PushID(static_cast<int>(i));
        if (drawColourGroup(i))
        {
            // A colour's members are consecutive in both orders.
            k += i - shownOrder[k];
            ImGui::PopID();
            continue;
        }
        float value = values()[i];
        switch (p.type)
        {
        case FF_TYPE_BOOLEAN:
        {
            bool on = value > 0.5f;
            if (ImGui::Checkbox(shownName(i).c_str(), &on))
                offer(i, on ? 1.0f : 0.0f);
            break;
        }
        case FF_TYPE_EVENT:
            if (ImGui::Button(shownName(i).c_str()))
                raise(p.index);
            break;
        case FF_TYPE_OPTION:
        {
            std::string shown = "?";
            for (const auto& [name, elementValue] : p.elements)
                if (elementValue == value)
                    shown = name;
            if (ImGui::BeginCombo(shownName(i).c_str(), shown.c_str()))
            {
                for (const auto& [name, elementValue] : p.elements)
                    if (ImGui::Selectable(name.c_str(), elementValue == value))
                        offer(i, elementValue);
                ImGui::EndCombo();
            }
            break;
        }
        case FF_TYPE_TEXT:
        case FF_TYPE_FILE:
        {
            char buffer[256];
            std::strncpy(buffer, changes.texts()[i].c_str(), sizeof buffer - 1);
            buffer[sizeof buffer - 1] = '\0';
            if (ImGui::InputText(shownName(i).c_str(), buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue))
            {
                changes.changeText(i, buffer);
            }
            break;
        }
        default:
            drawSlider(i);
            break;
        }
        ImGui::PopID();
    }
}
