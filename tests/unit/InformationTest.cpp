// What the information box tells: format, version, computer, sample rate,
// precision and the maker's details.
#include "kit/gui/Information.h"
#include "zanthe/PluginProcessor.h"

#include <gtest/gtest.h>

#include <unistd.h>

using Wrapper = juce::AudioProcessor::WrapperType;

namespace
{
/** A Zanthe processor as the given format's wrapper would create it. */
std::unique_ptr<ZantheAudioProcessor> zantheLoadedAs (Wrapper type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<ZantheAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

const struct
{
    Wrapper type;
    const char* name;
} formatCases[] = {
    { juce::AudioProcessor::wrapperType_VST, "VST" },
    { juce::AudioProcessor::wrapperType_VST3, "VST3" },
    { juce::AudioProcessor::wrapperType_AudioUnit, "AU" },
    { juce::AudioProcessor::wrapperType_AAX, "AAX" },
    { juce::AudioProcessor::wrapperType_LV2, "LV2" },
    { juce::AudioProcessor::wrapperType_Standalone, "???" },
    { juce::AudioProcessor::wrapperType_Undefined, "???" },
    { juce::AudioProcessor::wrapperType_AudioUnitv3, "???" },
    { juce::AudioProcessor::wrapperType_Unity, "???" },
};
} // namespace

TEST (InformationText, NamesTheFormatItRunsIn)
{
    for (const auto& c : formatCases)
    {
        const auto processor = zantheLoadedAs (c.type);
        EXPECT_EQ (kellwyn::formatName (processor->wrapperType), c.name);
        EXPECT_TRUE (kellwyn::informationText (*processor, "Studio").startsWith (juce::String (c.name) + " V1.3.1\r\n")) << c.name;
    }
}

TEST (InformationText, HasEveryLineInOrderWithoutATrailingBreak)
{
    const auto processor = zantheLoadedAs (juce::AudioProcessor::wrapperType_VST);
    const auto& identity = processor->getIdentity();

    const auto expected = juce::String ("VST V1.3.1\r\n"
                                        "Computer Name: Studio\r\n"
                                        "Sample Rate: 44100\r\n"
                                        "Double Precision: No\r\n"
                                        "-------------------------------\r\n"
                                        "KELLWYN\r\n")
                          + identity.website + "\r\n"
                          + "Contact: " + identity.contactEmail;
    EXPECT_EQ (kellwyn::informationText (*processor, "Studio"), expected);
    EXPECT_STREQ (identity.contactEmail, "contact@kellwyn.com"); // Zanthe gives the general address
}

TEST (InformationText, ShowsTheRateAndPrecisionOfTheLastPreparation)
{
    const struct
    {
        double rate;
        juce::AudioProcessor::ProcessingPrecision precision;
        const char* rateText;
        const char* precisionText;
    } cases[] = {
        { 48000.0, juce::AudioProcessor::doublePrecision, "Sample Rate: 48000\r\n", "Double Precision: Yes\r\n" },
        { 88200.0, juce::AudioProcessor::singlePrecision, "Sample Rate: 88200\r\n", "Double Precision: No\r\n" },
        { 44100.5, juce::AudioProcessor::singlePrecision, "Sample Rate: 44100.5\r\n", "Double Precision: No\r\n" },
    };

    for (const auto& c : cases)
    {
        ZantheAudioProcessor processor;
        processor.setProcessingPrecision (c.precision);
        processor.prepareToPlay (c.rate, 256);
        const auto text = kellwyn::informationText (processor, {});
        EXPECT_TRUE (text.contains ("\r\nComputer Name: \r\n")) << "no name leaves the line empty";
        EXPECT_TRUE (text.contains (c.rateText)) << text;
        EXPECT_TRUE (text.contains (c.precisionText)) << text;
    }
}

TEST (ComputerName, DropsTheLastLocalSuffixInAnyCase)
{
    const struct
    {
        const char* reported;
        const char* shown;
    } cases[] = {
        { "Studio", "Studio" },
        { "Studio.local", "Studio" },
        { "Studio.LOCAL.local", "Studio.LOCAL" },
        { "Mixing-Room.Local", "Mixing-Room" },
        { ".local", "" },
        { "", "" },
        { "R\xe9gie", "R\xc3\xa9gie" }, // each byte one character
    };

    for (const auto& c : cases)
        EXPECT_EQ (kellwyn::displayedHostName (c.reported), juce::String::fromUTF8 (c.shown)) << c.reported;
}

TEST (ComputerName, IsTheOperatingSystemsHostName)
{
    char name[256] = {};
    ASSERT_EQ (gethostname (name, sizeof (name) - 1), 0);
    EXPECT_EQ (kellwyn::computerName(), kellwyn::displayedHostName (name));
}
