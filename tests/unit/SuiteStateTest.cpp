// Saved state of every processor of the suite: exact round trips, and a
// deterministic stream of damaged, foreign and hostile state blocks that must
// be taken or ignored without a crash, a hang or a parameter that is not a
// finite value in its range.
#include "support/SuiteCases.h"

using kellwyn::test::SuiteCase;
using kellwyn::test::isMeter;

namespace
{
juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

juce::MemoryBlock toBytes (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    return block;
}

/** The saved bytes as they can be compared: a meter parameter (the gain
    reduction shown to the host) is written by the processor's own timer at any
    moment, so its value is left out; everything a user or host sets stays. */
juce::MemoryBlock comparable (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());
    bool anyMeter = false;

    for (auto* parameter : kellwyn::test::rangedParameters (processor))
    {
        if (isMeter (*parameter))
        {
            anyMeter = true;
            tree.getChildWithProperty ("id", parameter->paramID).removeProperty ("value", nullptr);
        }
    }

    return anyMeter ? toBytes (tree) : block;
}

/** A stream of state blocks of every kind a host may hand over after a crash,
    a disk error, a copy between plug-ins or a hand-edited project. */
class StateBlockGenerator
{
public:
    StateBlockGenerator (const SuiteCase& c, std::uint32_t seed) : rng (seed)
    {
        rootType = c.plugin->identity.name;

        auto model = c.create();
        for (auto* parameter : kellwyn::test::rangedParameters (*model))
        {
            ids.push_back (parameter->paramID);
            ranges.push_back (parameter->getNormalisableRange());
        }

        // Genuine states of this plug-in and of every other one built, with
        // random settings.
        for (const auto& plugin : kellwyn::suite())
        {
            for (int i = 0; i < 3; ++i)
            {
                auto source = plugin.create();
                kellwyn::test::randomiseParameters (*source, rng);
                (rootType == plugin.identity.name ? ownStates : foreignStates).push_back (saveState (*source));
            }
        }
    }

    juce::MemoryBlock next (int index)
    {
        switch (index % 7)
        {
            case 0: return randomBytes();
            case 1: return truncated();
            case 2: return withBytesChanged();
            case 3: return toBytes (treeWithWrongTypes());
            case 4: return toBytes (treeWithExtremeValues());
            case 5: return foreign();
            default: return crafted (index / 7);
        }
    }

private:
    std::mt19937 rng;
    juce::String rootType;
    std::vector<juce::String> ids;
    std::vector<juce::NormalisableRange<float>> ranges;
    std::vector<juce::MemoryBlock> ownStates, foreignStates;

    int uniform (int low, int high) { return std::uniform_int_distribution<int> (low, high) (rng); }
    bool chance (double p) { return std::bernoulli_distribution (p) (rng); }
    const juce::MemoryBlock& anyOwnState() { return ownStates[size_t (uniform (0, int (ownStates.size()) - 1))]; }
    const juce::String& anyId() { return ids[size_t (uniform (0, int (ids.size()) - 1))]; }

    juce::MemoryBlock randomBytes()
    {
        juce::MemoryOutputStream out;
        if (chance (0.5))
            out.writeString (rootType); // gets the reader past the root type
        for (int i = uniform (0, 300); --i >= 0;)
            out.writeByte (static_cast<char> (uniform (0, 255)));
        return out.getMemoryBlock();
    }

    juce::MemoryBlock truncated()
    {
        const auto& state = anyOwnState();
        return { state.getData(), size_t (uniform (1, int (state.getSize()) - 1)) };
    }

    juce::MemoryBlock withBytesChanged()
    {
        auto state = anyOwnState();
        for (int i = uniform (1, 3); --i >= 0;)
            state[uniform (0, int (state.getSize()) - 1)] = static_cast<char> (uniform (0, 255));
        return state;
    }

    juce::var anyValueOfTheWrongKind()
    {
        juce::MemoryBlock binary (size_t (uniform (0, 16)), true);
        juce::Array<juce::var> array { 0.5, "x" };

        switch (uniform (0, 9))
        {
            case 0: return "0.5";
            case 1: return "nan";
            case 2: return "inf";
            case 3: return "";
            case 4: return true;
            case 5: return juce::int64 (1) << 62;
            case 6: return array;
            case 7: return binary;
            case 8: return {};
            default: return std::numeric_limits<int>::min();
        }
    }

    juce::ValueTree parameterChild (const juce::var& id, const juce::var& value)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", value, nullptr);
        return child;
    }

    juce::ValueTree treeWithWrongTypes()
    {
        juce::ValueTree tree (chance (0.8) ? rootType : juce::String ("PARAM"));
        for (const auto& id : ids)
        {
            if (chance (0.2))
                continue;

            juce::ValueTree child;
            switch (uniform (0, 4))
            {
                case 0:
                    child = parameterChild (chance (0.5) ? juce::var (uniform (0, 99)) // id is a number
                                                         : juce::var (std::numeric_limits<double>::quiet_NaN()),
                                            0.5);
                    break;
                case 1:
                    child = juce::ValueTree ("PARAM").setProperty ("id", id, nullptr); // no value
                    break;
                case 2:
                    child = parameterChild (id, anyValueOfTheWrongKind()).setProperty ("value2", 1, nullptr);
                    child.appendChild (parameterChild (id, 0.25), nullptr); // a nested look-alike
                    break;
                case 3:
                    child = juce::ValueTree ("NOTPARAM").setProperty ("id", id, nullptr).setProperty ("value", anyValueOfTheWrongKind(), nullptr);
                    break;
                default: child = parameterChild (id, anyValueOfTheWrongKind()); break;
            }
            tree.appendChild (child, nullptr);
        }
        if (chance (0.3))
            tree.setProperty ("id", anyId(), nullptr).setProperty ("value", anyValueOfTheWrongKind(), nullptr);
        return tree;
    }

    juce::ValueTree treeWithExtremeValues()
    {
        const double extremes[] = {
            std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
            1.0e300, -1.0e300, 1.0e39, -1.0e39, double (std::numeric_limits<float>::max()),
            std::numeric_limits<double>::denorm_min(), -0.0, 0.0
        };

        juce::ValueTree tree (rootType);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            const auto& range = ranges[i];
            double value;
            switch (uniform (0, 2))
            {
                case 0: value = extremes[uniform (0, int (std::size (extremes)) - 1)]; break;
                case 1: value = double (range.start) - std::abs (double (range.end - range.start)) * uniform (1, 1000); break;
                default: value = double (range.end) + std::abs (double (range.end - range.start)) * uniform (1, 1000); break;
            }
            tree.appendChild (parameterChild (ids[i], value), nullptr);
            if (chance (0.1))
                tree.appendChild (parameterChild (ids[i], std::numeric_limits<double>::quiet_NaN()), nullptr); // a duplicate
        }
        return tree;
    }

    juce::MemoryBlock foreign()
    {
        if (! foreignStates.empty() && chance (0.5))
            return foreignStates[size_t (uniform (0, int (foreignStates.size()) - 1))];

        // Another plug-in of the suite: some identifiers shared, some not, and
        // a root property and child of its own.
        static const char* const others[] = { "Trevane", "Quenlow", "VESK", "Morlisk", "Zanthe", "Ombrel" };
        juce::ValueTree tree (others[uniform (0, 5)]);
        tree.setProperty ("pluginScale", 1.5, nullptr);
        tree.appendChild (juce::ValueTree ("pluginScale"), nullptr);
        tree.appendChild (parameterChild ("inputgain", 2.0), nullptr);
        tree.appendChild (parameterChild ("dynamics", 0.5), nullptr);
        tree.appendChild (parameterChild (anyId(), double (ranges[0].start)), nullptr);
        return toBytes (tree);
    }

    /** Blocks whose counts or nesting no writer produces: the sizes a damaged
        or hostile block claims must never be trusted. */
    juce::MemoryBlock crafted (int variant)
    {
        juce::MemoryOutputStream out;
        const auto hugeCount = [&out] (bool negative, juce::uint32 magnitude) {
            out.writeByte (static_cast<char> (negative ? 0x84 : 0x04));
            out.writeInt (static_cast<int> (magnitude));
        };

        out.writeString (rootType);
        switch (variant % 8)
        {
            case 0: hugeCount (false, 0x7fffffff); break; // properties
            case 1:
                out.writeCompressedInt (0);
                hugeCount (false, 0x7fffffff);
                break; // children
            case 2:
                out.writeCompressedInt (0);
                hugeCount (false, 0x10000000);
                break;
            case 3: hugeCount (true, 0x80000000u); break; // a count of -2^31
            case 4:
                out.writeCompressedInt (0);
                hugeCount (true, 5);
                break; // a negative count
            case 5:    // a property whose value claims gigabytes
                out.writeCompressedInt (1);
                out.writeString ("value");
                hugeCount (false, 0x7fffffff);
                out.writeByte (8); // binary
                break;
            case 6: // an array value claiming two billion elements
                out.writeCompressedInt (1);
                out.writeString ("value");
                out.writeCompressedInt (6);
                out.writeByte (7);
                hugeCount (false, 0x7fffffff);
                break;
            default: // nesting far deeper than any state
                for (int depth = 0; depth < 2000; ++depth)
                {
                    out.writeCompressedInt (0);
                    out.writeCompressedInt (1);
                    out.writeString ("PARAM");
                }
                break;
        }
        return out.getMemoryBlock();
    }
};

class SuiteState : public testing::TestWithParam<SuiteCase>
{};
} // namespace

TEST_P (SuiteState, RoundTripIntoAFreshInstanceGivesIdenticalBytes)
{
    std::mt19937 rng (7u);

    for (int round = 0; round < 4; ++round)
    {
        auto original = GetParam().create();
        if (round > 0)
            kellwyn::test::randomiseParameters (*original, rng);
        const auto saved = saveState (*original);

        auto restored = GetParam().create();
        restoreState (*restored, saved);
        EXPECT_EQ (comparable (*restored, saveState (*restored)), comparable (*original, saved)) << "round " << round;

        for (auto* parameter : kellwyn::test::rangedParameters (*original))
        {
            if (isMeter (*parameter))
                continue;

            EXPECT_EQ (restored->parameters.getParameter (parameter->paramID)->getValue(), parameter->getValue())
                << parameter->paramID << ", round " << round;
        }

        // And back into the first one, which already had those values.
        restoreState (*original, saveState (*restored));
        EXPECT_EQ (comparable (*original, saveState (*original)), comparable (*original, saved)) << "round " << round;
    }
}

TEST_P (SuiteState, DamagedForeignAndHostileBlocksAreTakenOrIgnoredSafely)
{
    StateBlockGenerator generator (GetParam(), 0x5eedu);
    auto processor = GetParam().create();
    processor->prepareToPlay (48000.0, 64);

    auto reference = GetParam().create();
    std::mt19937 rng (11u);
    kellwyn::test::randomiseParameters (*reference, rng);
    const auto good = saveState (*reference);

    GetParam().withSampleType ([&] (auto zero) {
        using Sample = decltype (zero);
        juce::AudioBuffer<Sample> block (kellwyn::test::bufferChannels (*processor), 64);
        juce::MidiBuffer midi;

        for (int i = 0; i < 1000; ++i)
        {
            const auto bytes = generator.next (i);
            restoreState (*processor, bytes);
            ASSERT_EQ (kellwyn::test::parameterFaults (*processor), "") << "block " << i;

            kellwyn::test::fillNoise (block, rng);
            processor->processBlock (block, midi);
            ASSERT_EQ (kellwyn::test::firstNonFinite (block), -1) << "block " << i;

            // Whatever it took, it can save it and still take a good state exactly.
            if (i % 50 == 49)
            {
                saveState (*processor);
                restoreState (*processor, good);
                ASSERT_EQ (comparable (*processor, saveState (*processor)), comparable (*processor, good)) << "after block " << i;
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P (Suite, SuiteState, testing::ValuesIn (kellwyn::test::suiteCases()), kellwyn::test::suiteCaseName);
