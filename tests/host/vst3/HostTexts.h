#pragma once

#include "EditorCapture.h"
#include "hosting/Vst3Instance.h"

#include <string>
#include <utility>
#include <vector>

// What a host shows for each of the editor's text boxes but the title, by
// the box's what: the parameter's title for a dial's name, its value text for
// its value. The editor must draw the same.
inline std::vector<std::pair<std::string, std::string>> hostTexts (Vst3Instance& instance)
{
    using namespace Steinberg;
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& box : editorTextBoxes())
    {
        if (box.kind == TextBox::Kind::value)
            texts.emplace_back (box.what, instance.valueText (box.parameter));
        else if (box.kind == TextBox::Kind::name)
            for (int32 i = 0; i < instance.controller().getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                if (instance.controller().getParameterInfo (i, info) == kResultOk && info.id == box.parameter)
                    texts.emplace_back (box.what, toUtf8 (info.title));
            }
    }
    return texts;
}
