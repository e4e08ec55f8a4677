#pragma once

namespace kellwyn::bench
{
/** The floor both benchmarks measure the plug-ins against: what any stereo
    effect that touches every sample with a gain and a filter costs at least,
    written the simplest way. A gain ramped over each block (alternately
    towards 0.99 and back to unity) and one biquad per channel, both channels
    in one loop so the two filters' feedback paths overlap. */
class FloorLoop
{
public:
    /** One block; the output may be the input. */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept
    {
        constexpr float b0 = 0.2f, b1 = 0.4f, b2 = 0.2f, a1 = -0.6f, a2 = 0.2f;
        const float target = gain == 1.0f ? 0.99f : 1.0f;
        const float step = numSamples > 0 ? (target - gain) / float (numSamples) : 0.0f;
        float g = gain;
        float l1 = left1, l2 = left2, r1 = right1, r2 = right2;

        for (int i = 0; i < numSamples; ++i)
        {
            const float l = inLeft[i] * g, r = inRight[i] * g;
            g += step;

            const float outL = b0 * l + l1;
            l1 = b1 * l - a1 * outL + l2;
            l2 = b2 * l - a2 * outL;
            const float outR = b0 * r + r1;
            r1 = b1 * r - a1 * outR + r2;
            r2 = b2 * r - a2 * outR;

            outLeft[i] = outL;
            outRight[i] = outR;
        }

        gain = target;
        left1 = l1, left2 = l2, right1 = r1, right2 = r2;
    }

private:
    float gain = 1.0f;
    float left1 = 0, left2 = 0, right1 = 0, right2 = 0;
};
} // namespace kellwyn::bench
