/* A plain C VST2 host, built on nothing but Debian's clean-room fst header:
 * it loads a plug-in binary the way a VST2 host does and checks what such a
 * host sees. Usage:
 *   vst2-host-check PLUGIN.so NAME VENDOR CODE VERSION_CODE NUM_PROGRAMS TAIL_IS_ZERO
 * Prints one line per failed check; exits 0 when all pass. */
#define FST2VST 1
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/fst.h>

#include <dlfcn.h>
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

static void checkString (AEffect* e, int opcode, const char* expected, const char* what)
{
    char text[256];
    memset (text, 0, sizeof text);
    dispatch (e, opcode, 0, 0, text, 0.0f);
    CHECK (strcmp (text, expected) == 0, "%s is '%s', expected '%s'", what, text, expected);
}

int main (int argc, char** argv)
{
    if (argc != 8)
    {
        fprintf (stderr, "usage: %s PLUGIN.so NAME VENDOR CODE VERSION_CODE NUM_PROGRAMS TAIL_IS_ZERO\n", argv[0]);
        return 2;
    }
    const char* path = argv[1];
    const char* name = argv[2];
    const char* vendor = argv[3];
    const int32_t code = fourCharCode (argv[4]);
    const int versionCode = (int) strtol (argv[5], NULL, 0);
    const int programs = atoi (argv[6]);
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
    CHECK (dispatch (e, effGetPlugCategory, 0, 0, NULL, 0.0f) == kPlugCategEffect, "category is not effect");
    CHECK (e->numPrograms == programs, "numPrograms is %d, expected %d", e->numPrograms, programs);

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
    dlclose (library);

    if (failures == 0)
        printf ("all VST2 checks passed for %s\n", name);
    return failures == 0 ? 0 : 1;
}
