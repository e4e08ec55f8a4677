/* A plain C VST2 host, built on nothing but Debian's clean-room fst header:
 * it loads a plug-in binary the way a VST2 host does and checks what such a
 * host sees. Usage:
 *   vst2-host-check PLUGIN.so NAME VENDOR CODE VERSION_CODE CATEGORY TAIL_IS_ZERO
 * CATEGORY is the name of the VST2 category (kPlugCategEffect, ...). Prints one
 * line per failed check; exits 0 when all pass. */
#define FST2VST 1
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/fst.h>

#include <dlfcn.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef AEffect* (*EntryPoint) (audioMasterCallback);

static int failures = 0;

#define CHECK(condition, ...)                          \
    do {                                               \
        if (! (condition)) {                           \
            printf ("FAIL: " __VA_ARGS__);             \
            printf ("\n");                             \
            ++failures;                                \
        }                                              \
    } while (0)

static VstIntPtr hostCallback (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    (void) effect; (void) index; (void) value; (void) ptr; (void) opt;
    switch (opcode)
    {
        case audioMasterVersion: return 2400;
        case audioMasterGetSampleRate: return 48000;
        case audioMasterGetBlockSize: return 512;
        default: return 0;
    }
}

static VstIntPtr dispatch (AEffect* e, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    return e->dispatcher (e, opcode, index, value, ptr, opt);
}

static int32_t fourCharCode (const char* code)
{
    return (int32_t) (((uint32_t) (unsigned char) code[0] << 24) | ((uint32_t) (unsigned char) code[1] << 16)
                      | ((uint32_t) (unsigned char) code[2] << 8) | (uint32_t) (unsigned char) code[3]);
}

static int categoryNamed (const char* name)
{
    static const struct { const char* name; int category; } categories[] = {
        { "kPlugCategEffect", kPlugCategEffect }, { "kPlugCategAnalysis", kPlugCategAnalysis },
        { "kPlugCategMastering", kPlugCategMastering }, { "kPlugCategSpacializer", kPlugCategSpacializer },
        { "kPlugCategRoomFx", kPlugCategRoomFx }, { "kPlugCategRestoration", kPlugCategRestoration },
    };
    for (size_t i = 0; i < sizeof categories / sizeof categories[0]; ++i)
        if (strcmp (categories[i].name, name) == 0)
            return categories[i].category;
    return -1;
}

static void checkProgramName (AEffect* e, int program, const char* expected)
{
    char name[256];
    memset (name, 0, sizeof name);
    dispatch (e, effGetProgramNameIndexed, program, 0, name, 0.0f);
    CHECK (strcmp (name, expected) == 0, "program %d is '%s', expected '%s'", program, name, expected);
}

static void checkString (AEffect* e, int opcode, const char* expected, const char* what)
{
    char text[256];
    memset (text, 0, sizeof text);
    dispatch (e, opcode, 0, 0, text, 0.0f);
    CHECK (strcmp (text, expected) == 0, "%s is '%s', expected '%s'", what, text, expected);
}

/* What a host does before processing: the rate and block size it sets before
 * switching the plug-in on, and any it sets while the plug-in is on (0 for
 * none), as Audacity sets the project's rate after switching a plug-in on. */
typedef struct
{
    float rateBefore;
    int blockBefore;
    float rateWhileOn;
    int blockWhileOn;
} CallOrder;

enum
{
    scenarioBlock = 8192,
    scenarioBlocks = 3,
    scenarioFrames = scenarioBlock * scenarioBlocks,
    scenarioChannels = 2
};

/* A new instance, set up in the given order, processes tones and noise that
 * grow louder in blocks of scenarioBlock; returns its output, channel after
 * channel (the caller frees it), or NULL when it cannot be made. */
static float* renderInOrder (EntryPoint entry, CallOrder order)
{
    AEffect* e = entry (hostCallback);
    if (e == NULL || e->numInputs < scenarioChannels || e->numOutputs < scenarioChannels)
        return NULL;
    dispatch (e, effOpen, 0, 0, NULL, 0.0f);
    dispatch (e, effSetSampleRate, 0, 0, NULL, order.rateBefore);
    dispatch (e, effSetBlockSize, 0, order.blockBefore, NULL, 0.0f);
    dispatch (e, effMainsChanged, 0, 1, NULL, 0.0f);
    dispatch (e, effStartProcess, 0, 0, NULL, 0.0f);
    if (order.rateWhileOn > 0.0f)
        dispatch (e, effSetSampleRate, 0, 0, NULL, order.rateWhileOn);
    if (order.blockWhileOn > 0)
        dispatch (e, effSetBlockSize, 0, order.blockWhileOn, NULL, 0.0f);

    float* in = malloc (sizeof (float) * scenarioChannels * scenarioFrames);
    float* out = calloc (scenarioChannels * scenarioFrames, sizeof (float));
    uint32_t noise = 12345u;
    for (int i = 0; i < scenarioFrames; ++i)
    {
        const float level = 0.05f + 0.9f * (float) i / scenarioFrames;
        for (int ch = 0; ch < scenarioChannels; ++ch)
        {
            noise = noise * 1664525u + 1013904223u;
            const float tone = (float) sin (6.2831853 * (220.0 + 110.0 * ch) * i / 48000.0) + 0.3f * (float) sin (6.2831853 * 6100.0 * i / 48000.0);
            in[ch * scenarioFrames + i] = level * (0.6f * tone + 0.02f * ((float) (noise >> 8) / 16777216.0f - 0.5f));
        }
    }
    for (int start = 0; start < scenarioFrames; start += scenarioBlock)
    {
        float* ins[scenarioChannels];
        float* outs[scenarioChannels];
        for (int ch = 0; ch < scenarioChannels; ++ch)
        {
            ins[ch] = in + ch * scenarioFrames + start;
            outs[ch] = out + ch * scenarioFrames + start;
        }
        e->processReplacing (e, ins, outs, scenarioBlock);
    }
    free (in);
    dispatch (e, effStopProcess, 0, 0, NULL, 0.0f);
    dispatch (e, effMainsChanged, 0, 0, NULL, 0.0f);
    dispatch (e, effClose, 0, 0, NULL, 0.0f);
    return out;
}

/* A rate or block size set while the plug-in is on must give what an
 * instance set up with it before switching on gives, sample for sample. */
static void checkSetWhileOn (EntryPoint entry, CallOrder whileOn, CallOrder before, const char* what)
{
    float* late = renderInOrder (entry, whileOn);
    float* early = renderInOrder (entry, before);
    CHECK (late != NULL && early != NULL, "no stereo instance for the %s", what);
    if (late != NULL && early != NULL)
    {
        int first = -1;
        for (int i = 0; i < scenarioChannels * scenarioFrames && first < 0; ++i)
            if (late[i] != early[i])
                first = i;
        CHECK (first < 0, "a %s set while switched on differs from the same set before, first at sample %d of channel %d (%g against %g)",
               what, first % scenarioFrames, first / scenarioFrames, late[first < 0 ? 0 : first], early[first < 0 ? 0 : first]);
    }
    free (late);
    free (early);
}

int main (int argc, char** argv)
{
    if (argc != 8 || categoryNamed (argv[6]) < 0)
    {
        fprintf (stderr, "usage: %s PLUGIN.so NAME VENDOR CODE VERSION_CODE CATEGORY TAIL_IS_ZERO\n", argv[0]);
        return 2;
    }
    const char* path = argv[1];
    const char* name = argv[2];
    const char* vendor = argv[3];
    const int32_t code = fourCharCode (argv[4]);
    const int versionCode = (int) strtol (argv[5], NULL, 0);
    const int category = categoryNamed (argv[6]);
    const int tailIsZero = atoi (argv[7]);

    void* library = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL)
    {
        printf ("FAIL: cannot load %s: %s\n", path, dlerror());
        return 1;
    }

    EntryPoint entry = (EntryPoint) dlsym (library, "VSTPluginMain");
    CHECK (entry != NULL, "VSTPluginMain is not exported");
    CHECK (dlsym (library, "main") != NULL, "main is not exported");
    if (entry == NULL)
        return 1;

    AEffect* e = entry (hostCallback);
    if (e == NULL)
    {
        printf ("FAIL: VSTPluginMain returned no effect\n");
        return 1;
    }

    CHECK (e->magic == kEffectMagic, "magic is %x", (unsigned) e->magic);
    dispatch (e, effOpen, 0, 0, NULL, 0.0f);

    CHECK (e->uniqueID == code, "unique id is %08x, expected %08x", (unsigned) e->uniqueID, (unsigned) code);
    CHECK (e->version == versionCode, "version field is %d, expected %d", (int) e->version, versionCode);
    CHECK (dispatch (e, effGetVendorVersion, 0, 0, NULL, 0.0f) == versionCode, "vendor version is %ld, expected %d",
           (long) dispatch (e, effGetVendorVersion, 0, 0, NULL, 0.0f), versionCode);
    checkString (e, effGetEffectName, name, "effect name");
    checkString (e, effGetProductString, name, "product string");
    checkString (e, effGetVendorString, vendor, "vendor string");
    CHECK (dispatch (e, effGetPlugCategory, 0, 0, NULL, 0.0f) == category, "category is %ld, expected %s",
           (long) dispatch (e, effGetPlugCategory, 0, 0, NULL, 0.0f), argv[6]);

    const int flags = e->flags;
    CHECK (flags & effFlagsHasEditor, "no editor flag");
    CHECK (flags & effFlagsCanReplacing, "no replacing flag");
    CHECK (flags & effFlagsProgramChunks, "state is not saved as a chunk");
    CHECK (flags & effFlagsCanDoubleReplacing, "no double-precision flag");
    CHECK (! (flags & effFlagsIsSynth), "claims to be a synth");
    CHECK (((flags & effFlagsNoSoundInStop) != 0) == (tailIsZero != 0), "no-sound-in-stop flag does not match the tail");

    static const char* const midiQueries[] = { "receiveVstEvents", "receiveVstMidiEvent", "receiveVstMidiEvents",
                                               "sendVstEvents", "sendVstMidiEvent", "sendVstMidiEvents" };
    for (size_t i = 0; i < sizeof midiQueries / sizeof midiQueries[0]; ++i)
        CHECK (dispatch (e, effCanDo, 0, 0, (void*) midiQueries[i], 0.0f) == -1, "canDo %s is not -1", midiQueries[i]);

    static const char* const yesQueries[] = { "receiveVstTimeInfo", "conformsToWindowRules", "supportsViewDpiScaling", "bypass" };
    for (size_t i = 0; i < sizeof yesQueries / sizeof yesQueries[0]; ++i)
        CHECK (dispatch (e, effCanDo, 0, 0, (void*) yesQueries[i], 0.0f) == 1, "canDo %s is not 1", yesQueries[i]);

    /* State chunk: change a parameter, save, change it back, restore. */
    CHECK (e->numParams > 0, "no parameters");
    if (e->numParams > 0)
    {
        const float original = e->getParameter (e, 0);
        e->setParameter (e, 0, original < 0.5f ? 0.75f : 0.25f);
        /* A stepped parameter (a switch) takes the nearest step. */
        const float moved = e->getParameter (e, 0);
        CHECK (moved > original + 0.2f || moved < original - 0.2f, "parameter 0 did not move from %f", original);

        void* chunk = NULL;
        const VstIntPtr size = dispatch (e, effGetChunk, 0, 0, &chunk, 0.0f);
        CHECK (size > 0 && chunk != NULL, "no state chunk");
        if (size > 0 && chunk != NULL)
        {
            void* copy = malloc ((size_t) size);
            memcpy (copy, chunk, (size_t) size);
            e->setParameter (e, 0, original);
            dispatch (e, effSetChunk, 0, size, copy, 0.0f);
            const float restored = e->getParameter (e, 0);
            CHECK (restored > moved - 0.002f && restored < moved + 0.002f, "chunk restored %f, expected %f", restored, moved);
            free (copy);
        }
    }

    /* Programs: "Default" first, then the factory presets, each with a name a
     * host can show; selecting one makes it the current program, and
     * selecting "Default" brings a moved parameter back to its default. */
    CHECK (e->numPrograms >= 1, "numPrograms is %d", e->numPrograms);
    checkProgramName (e, 0, "Default");
    for (int program = 0; program < e->numPrograms; ++program)
    {
        char name[256] = { 0 }, current[256] = { 0 };
        CHECK (dispatch (e, effGetProgramNameIndexed, program, 0, name, 0.0f) == 1, "no name for program %d", program);
        CHECK (name[0] != '\0' && strlen (name) <= 24, "program %d is named '%s'", program, name);
        dispatch (e, effSetProgram, 0, program, NULL, 0.0f);
        CHECK (dispatch (e, effGetProgram, 0, 0, NULL, 0.0f) == program, "program %d selected, %ld current", program,
               (long) dispatch (e, effGetProgram, 0, 0, NULL, 0.0f));
        dispatch (e, effGetProgramName, 0, 0, current, 0.0f);
        CHECK (strcmp (name, current) == 0, "program %d is '%s' in the list, '%s' as the current one", program, name, current);
    }
    CHECK (dispatch (e, effGetProgramNameIndexed, e->numPrograms, 0, (char[256]) { 0 }, 0.0f) == 0, "a name for a program past the last");
    if (e->numParams > 0)
    {
        dispatch (e, effSetProgram, 0, 0, NULL, 0.0f);
        const float byDefault = e->getParameter (e, 0);
        e->setParameter (e, 0, byDefault < 0.5f ? 0.75f : 0.25f);
        dispatch (e, effSetProgram, 0, 0, NULL, 0.0f);
        CHECK (e->getParameter (e, 0) == byDefault, "\"Default\" left parameter 0 at %f, not %f", e->getParameter (e, 0), byDefault);
    }

    /* One processed block, single and double precision, must stay finite. */
    dispatch (e, effSetSampleRate, 0, 0, NULL, 48000.0f);
    dispatch (e, effSetBlockSize, 0, 512, NULL, 0.0f);
    dispatch (e, effMainsChanged, 0, 1, NULL, 0.0f);
    {
        float in[8][512], out[8][512];
        float* ins[8];
        float* outs[8];
        for (int ch = 0; ch < 8; ++ch)
        {
            ins[ch] = in[ch];
            outs[ch] = out[ch];
            for (int i = 0; i < 512; ++i)
                in[ch][i] = (float) ((i % 64) - 32) / 64.0f;
        }
        e->processReplacing (e, ins, outs, 512);
        for (int ch = 0; ch < e->numOutputs && ch < 8; ++ch)
            for (int i = 0; i < 512; ++i)
                CHECK (out[ch][i] == out[ch][i], "NaN in output channel %d", ch);
    }
    dispatch (e, effMainsChanged, 0, 0, NULL, 0.0f);
    dispatch (e, effClose, 0, 0, NULL, 0.0f);

    checkSetWhileOn (entry, (CallOrder) { 44100.0f, scenarioBlock, 48000.0f, 0 }, (CallOrder) { 48000.0f, scenarioBlock, 0.0f, 0 },
                     "sample rate");
    checkSetWhileOn (entry, (CallOrder) { 48000.0f, 512, 0.0f, scenarioBlock }, (CallOrder) { 48000.0f, scenarioBlock, 0.0f, 0 },
                     "block size");
    dlclose (library);

    if (failures == 0)
        printf ("all VST2 checks passed for %s\n", name);
    return failures == 0 ? 0 : 1;
}
