#include "kit/lv2/Turtle.h"

#include "kit/lv2/Ports.h"

#include <cstdio>
#include <cstdlib>

namespace kellwyn::lv2
{
namespace
{
/** A Turtle string literal. */
juce::String quoted (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n") + "\"";
}

/** The shortest decimal that reads back as the same float. */
juce::String number (float value)
{
    char text[48] {};
    for (int decimals = 1; decimals <= 12; ++decimals)
    {
        std::snprintf (text, sizeof (text), "%.*f", decimals, static_cast<double> (value));
        if (std::strtof (text, nullptr) == value)
            return text;
    }
    std::snprintf (text, sizeof (text), "%.9e", static_cast<double> (value));
    return text;
}

const char* unitOf (ValueUnit unit)
{
    switch (unit)
    {
        case ValueUnit::decibels: return "units:db";
        case ValueUnit::kilohertz: return "units:khz";
        case ValueUnit::onOff:
        case ValueUnit::plain: break;
    }
    return nullptr;
}

juce::String audioPort (bool isInput, int channel, int numChannels, uint32_t index)
{
    // As earlier builds described them: hosts that saved connections by
    // symbol find them again.
    const auto group = isInput ? "plug:input_group_1" : "plug:output_group_1";
    juce::String ttl;
    ttl << "\t\ta lv2:" << (isInput ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
        << "\t\tlv2:index " << juce::String (index) << " ;\n"
        << "\t\tlv2:symbol " << quoted (isInput ? Ports::audioInputSymbol (channel) : Ports::audioOutputSymbol (channel)) << " ;\n"
        << "\t\tlv2:name \"Audio " << (isInput ? "In " : "Out ") << juce::String (channel + 1) << "\" ;\n"
        << "\t\tpg:group " << group << " ;\n";
    if (numChannels == 2)
        ttl << "\t\tlv2:designation pg:" << (channel == 0 ? "left" : "right") << " ;\n";
    return ttl;
}

juce::String inputPort (const InputPort& port, uint32_t index)
{
    juce::String ttl;
    ttl << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << juce::String (index) << " ;\n"
        << "\t\tlv2:symbol " << quoted (port.symbol) << " ;\n"
        << "\t\tlv2:name " << quoted (port.name) << " ;\n"
        << "\t\tlv2:default " << number (port.defaultValue) << " ;\n"
        << "\t\tlv2:minimum " << number (port.minimum) << " ;\n"
        << "\t\tlv2:maximum " << number (port.maximum) << " ;\n";
    if (port.role == InputPort::Role::enabledSwitch)
        ttl << "\t\tlv2:designation lv2:enabled ;\n";
    if (port.role == InputPort::Role::freeWheeling)
        ttl << "\t\tlv2:designation lv2:freeWheeling ;\n"
            << "\t\tlv2:portProperty lv2:connectionOptional , pprop:notOnGUI ;\n";
    if (port.unit == ValueUnit::onOff)
        ttl << "\t\tlv2:portProperty lv2:toggled ;\n";
    if (const auto* unit = unitOf (port.unit))
        ttl << "\t\tunits:unit " << unit << " ;\n";
    return ttl;
}

juce::String outputPort (const OutputPort& port, uint32_t index)
{
    juce::String ttl;
    ttl << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << juce::String (index) << " ;\n"
        << "\t\tlv2:symbol " << quoted (port.symbol) << " ;\n"
        << "\t\tlv2:name " << quoted (port.name) << " ;\n"
        << "\t\tlv2:minimum " << number (port.minimum) << " ;\n"
        << "\t\tlv2:maximum " << number (port.maximum) << " ;\n";
    if (port.meter == nullptr)
        ttl << "\t\tunits:unit units:db ;\n";
    return ttl;
}

juce::String pluginTurtle (ProcessorBase& processor, const Ports& ports)
{
    const auto& identity = processor.getIdentity();
    const juce::String uri (identity.lv2Uri);
    const auto version = juce::StringArray::fromTokens (identity.version, ".", "");

    // clang-format off
    juce::String ttl = "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                       "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                       "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                       "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
                       "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                       "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                       "@prefix plug:  <" + uri + ":> .\n"
                       "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                       "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                       "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                       "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
                       "\n"
                       "plug:input_group_1\n"
                       "\ta pg:InputGroup ;\n"
                       "\tlv2:name \"Input\" ;\n"
                       "\tlv2:symbol \"input_group_1\" .\n"
                       "\n"
                       "plug:output_group_1\n"
                       "\ta pg:OutputGroup ;\n"
                       "\tlv2:name \"Output\" ;\n"
                       "\tlv2:symbol \"output_group_1\" .\n"
                       "\n"
                       "<" + uri + ">\n"
                       "\ta lv2:Plugin , lv2:" + identity.lv2Class + " ;\n"
                       "\tlv2:project <" + uri + "#project> ;\n"
                       "\tdoap:name " + quoted (identity.name) + " ;\n"
                       "\tdoap:description " + quoted (identity.description) + " ;\n"
                       "\tlv2:minorVersion " + version[1] + " ;\n"
                       "\tlv2:microVersion " + version[2] + " ;\n"
                       "\tui:ui <" + uri + ":UI> ;\n"
                       "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;\n"
                       "\tlv2:extensionData state:interface ;\n"
                       "\topts:supportedOption bufs:maxBlockLength , bufs:nominalBlockLength ;\n"
                       "\tpg:mainInput plug:input_group_1 ;\n"
                       "\tpg:mainOutput plug:output_group_1 ;\n"
                       "\tlv2:port [\n";
    // clang-format on

    juce::StringArray entries;
    uint32_t index = 0;
    for (int c = 0; c < ports.numAudioInputs(); ++c)
        entries.add (audioPort (true, c, ports.numAudioInputs(), index++));
    for (int c = 0; c < ports.numAudioOutputs(); ++c)
        entries.add (audioPort (false, c, ports.numAudioOutputs(), index++));
    for (const auto& port : ports.inputs)
        entries.add (inputPort (port, index++));
    for (const auto& port : ports.outputs)
        entries.add (outputPort (port, index++));
    ttl << entries.joinIntoString ("\t] , [\n") << "\t] .\n";

    // clang-format off
    ttl << "\n<" << uri << "#project>\n"
           "\ta doap:Project ;\n"
           "\tdoap:name " << quoted (identity.name) << " ;\n"
           "\tdoap:maintainer [\n"
           "\t\ta foaf:Person ;\n"
           "\t\tfoaf:name " << quoted (identity.maker) << " ;\n"
           "\t\tfoaf:homepage <" << identity.website << "> ;\n"
           "\t\tfoaf:mbox <mailto:" << identity.contactEmail << "> ;\n"
           "\t] ;\n"
           "\tdoap:release [\n"
           "\t\ta doap:Version ;\n"
           "\t\tdoap:revision " << quoted (identity.version) << " ;\n"
           "\t] .\n";
    // clang-format on
    return ttl;
}

juce::String editorTurtle (const juce::String& uri)
{
    // clang-format off
    return "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix ui:  <http://lv2plug.in/ns/extensions/ui#> .\n"
           "\n"
           "<" + uri + ":UI>\n"
           "\ta ui:X11UI ;\n"
           "\tlv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
           "\tlv2:optionalFeature ui:resize , ui:noUserResize , ui:touch ;\n"
           "\tlv2:extensionData ui:idleInterface , ui:resize .\n";
    // clang-format on
}

juce::String presetsTurtle (const juce::String& uri, const Ports& ports, const std::vector<BundlePreset>& presets)
{
    // clang-format off
    juce::String ttl = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                       "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                       "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                       "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                       "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n"
                       "\n"
                       "<" + uri + ":StateString>\n"
                       "\ta rdf:Property ;\n"
                       "\trdfs:label \"State\" ;\n"
                       "\trdfs:comment \"The plug-in's saved state, in base64 text.\" ;\n"
                       "\trdfs:range xsd:string .\n";
    // clang-format on

    for (const auto& preset : presets)
    {
        jassert (preset.portValues.size() == ports.inputs.size());
        ttl << "\n<" << presetUri (uri, preset.name) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << uri << "> ;\n"
            << "\trdfs:label " << quoted (preset.name) << " ;\n"
            << "\trdfs:comment " << quoted (preset.description) << " ;\n"
            << "\tlv2:port ";
        juce::StringArray values;
        for (size_t i = 0; i < ports.inputs.size(); ++i)
            if (ports.inputs[i].role != InputPort::Role::freeWheeling) // the host's to set
                values.add ("[\n\t\tlv2:symbol " + quoted (ports.inputs[i].symbol) + " ;\n\t\tpset:value " + number (preset.portValues[i]) + "\n\t]");
        ttl << values.joinIntoString (" , ") << " ;\n"
            << "\tstate:state [\n\t\t<" << uri << ":StateString> " << quoted (preset.state.toBase64Encoding()) << "\n\t] .\n";
    }
    return ttl;
}

juce::String manifestTurtle (const juce::String& uri, const juce::String& binary, const std::vector<BundlePreset>& presets)
{
    // clang-format off
    juce::String ttl = "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                       "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                       "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                       "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n"
                       "\n"
                       "<" + uri + ">\n"
                       "\ta lv2:Plugin ;\n"
                       "\tlv2:binary <" + binary + "> ;\n"
                       "\trdfs:seeAlso <dsp.ttl> .\n"
                       "\n"
                       "<" + uri + ":UI>\n"
                       "\ta ui:X11UI ;\n"
                       "\tlv2:binary <" + binary + "> ;\n"
                       "\trdfs:seeAlso <ui.ttl> .\n";
    // clang-format on
    for (const auto& preset : presets)
        ttl << "\n<" << presetUri (uri, preset.name) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << uri << "> ;\n"
            << "\trdfs:seeAlso <presets.ttl> .\n";
    return ttl;
}
} // namespace

juce::String presetUri (const juce::String& pluginUri, const juce::String& presetName)
{
    const auto slug = presetName.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 -").trim().replace (" ", "-");
    return pluginUri + "/presets/" + slug;
}

BundleFiles describeBundle (ProcessorBase& processor, const juce::String& binary, const std::vector<BundlePreset>& presets)
{
    const Ports ports (processor);
    const juce::String uri (processor.getIdentity().lv2Uri);
    return { manifestTurtle (uri, juce::URL::addEscapeChars (binary, false), presets), pluginTurtle (processor, ports),
             editorTurtle (uri), presetsTurtle (uri, ports, presets) };
}
} // namespace kellwyn::lv2
