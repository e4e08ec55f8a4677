/* kellwyn_jack_recorder OUTPUT FIRST FRAMES PORT...
 *
 * Plays a JACK host's timeline and records what its output ports give, by
 * the timeline's own clock: connects each PORT to an input of its own, locates
 * the JACK transport to frame 0 and starts it, and keeps frames FIRST to
 * FIRST + FRAMES - 1 of the timeline, each cycle's frames at the place the
 * transport gives for that cycle. A host that follows the JACK transport
 * (Qtractor) plays ahead of it by its ports' playback latency, so that what it
 * plays for frame f reaches the speakers at f: the recording is shifted back
 * by that latency, and sample i of the file is what the host played for
 * timeline frame FIRST + i, wherever the cycles fell. Then it stops the
 * transport and writes a 32-bit float WAV at the server's rate, one channel
 * per port.
 *
 * A cycle the server misses (an xrun) can leave the host's timeline and the
 * transport apart (Qtractor moves its play-head on one): such a take is still
 * written, with exit status 3, for the caller to play again if it shows the
 * gap. Exit status 0 when written without one; 1 when the server, a port or
 * the file failed, or the server dropped the recorder; 2 for wrong arguments.
 */
#include <jack/jack.h>
#include <jack/transport.h>

#include <errno.h>
#include <semaphore.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum
{
    maxPorts = 8
};

static jack_client_t* client;
static jack_port_t* inputs[maxPorts];
static float* recorded[maxPorts];
static int numPorts;
static jack_nframes_t first, wanted;
static jack_nframes_t ahead;   /* how far ahead of the transport the host plays */
static jack_nframes_t highest; /* one past the last frame kept so far, from `first` */
static volatile int finished, xruns;
static sem_t done;

/* The audio thread: copies, and posts the semaphore once; nothing else. */
static int processCycle (jack_nframes_t nframes, void* unused)
{
    (void) unused;
    jack_position_t position;
    if (finished || jack_transport_query (client, &position) != JackTransportRolling)
        return 0;

    /* The part of this cycle's frames [start, start + nframes) that falls in
       [first, first + wanted). */
    const int64_t start = (int64_t) position.frame + ahead - first;
    const int64_t from = start < 0 ? -start : 0;
    const int64_t to = start + nframes > wanted ? (int64_t) wanted - start : nframes;
    if (from < to)
    {
        for (int p = 0; p < numPorts; ++p)
        {
            const float* audio = jack_port_get_buffer (inputs[p], nframes);
            memcpy (recorded[p] + start + from, audio + from, (size_t) (to - from) * sizeof (float));
        }
        if ((jack_nframes_t) (start + to) > highest)
            highest = (jack_nframes_t) (start + to);
    }
    if (highest >= wanted)
    {
        finished = 1;
        sem_post (&done);
    }
    return 0;
}

/* The server dropped the recorder (it took too long, or the server ended):
   no more cycles come. */
static volatile int dropped;
static void shutDown (void* unused)
{
    (void) unused;
    dropped = 1;
    sem_post (&done);
}

static int countXrun (void* unused)
{
    (void) unused;
    if (! finished)
        ++xruns;
    return 0;
}

static void put32 (FILE* file, uint32_t value)
{
    const unsigned char bytes[4] = { (unsigned char) value, (unsigned char) (value >> 8), (unsigned char) (value >> 16), (unsigned char) (value >> 24) };
    fwrite (bytes, 1, 4, file);
}

static void put16 (FILE* file, uint16_t value)
{
    const unsigned char bytes[2] = { (unsigned char) value, (unsigned char) (value >> 8) };
    fwrite (bytes, 1, 2, file);
}

static int writeWav (const char* path, jack_nframes_t rate)
{
    FILE* file = fopen (path, "wb");
    if (file == NULL)
        return 0;
    const uint32_t dataBytes = (uint32_t) (wanted * (jack_nframes_t) numPorts * sizeof (float));
    fwrite ("RIFF", 1, 4, file);
    put32 (file, 36 + dataBytes);
    fwrite ("WAVEfmt ", 1, 8, file);
    put32 (file, 16);
    put16 (file, 3); /* IEEE float */
    put16 (file, (uint16_t) numPorts);
    put32 (file, rate);
    put32 (file, rate * (uint32_t) numPorts * 4);
    put16 (file, (uint16_t) (numPorts * 4));
    put16 (file, 32);
    fwrite ("data", 1, 4, file);
    put32 (file, dataBytes);
    for (jack_nframes_t i = 0; i < wanted; ++i)
        for (int p = 0; p < numPorts; ++p)
            fwrite (&recorded[p][i], sizeof (float), 1, file);
    return fclose (file) == 0;
}

int main (int argc, char** argv)
{
    if (argc < 5 || argc - 4 > maxPorts || atol (argv[2]) < 0 || atol (argv[3]) <= 0)
    {
        fprintf (stderr, "usage: %s OUTPUT FIRST FRAMES PORT... (at most %d ports)\n", argv[0], maxPorts);
        return 2;
    }
    first = (jack_nframes_t) atol (argv[2]);
    wanted = (jack_nframes_t) atol (argv[3]);
    numPorts = argc - 4;
    char** sources = argv + 4;

    /* Everything the audio thread touches exists before it runs. */
    for (int p = 0; p < numPorts; ++p)
        if ((recorded[p] = calloc (wanted, sizeof (float))) == NULL)
            return 1;
    sem_init (&done, 0, 0);

    client = jack_client_open ("kellwyn_recorder", JackNoStartServer, NULL);
    if (client == NULL)
    {
        fprintf (stderr, "no JACK server\n");
        return 1;
    }
    for (int p = 0; p < numPorts; ++p)
    {
        char name[16];
        snprintf (name, sizeof name, "in_%d", p + 1);
        inputs[p] = jack_port_register (client, name, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (inputs[p] == NULL)
            return 1;
    }
    jack_set_process_callback (client, processCycle, NULL);
    jack_set_xrun_callback (client, countXrun, NULL);
    jack_on_shutdown (client, shutDown, NULL);
    if (jack_activate (client) != 0)
        return 1;
    jack_recompute_total_latencies (client);
    for (int p = 0; p < numPorts; ++p)
    {
        jack_port_t* source = jack_port_by_name (client, sources[p]);
        if (source == NULL || jack_connect (client, sources[p], jack_port_name (inputs[p])) != 0)
        {
            fprintf (stderr, "cannot connect %s\n", sources[p]);
            return 1;
        }
        jack_latency_range_t range;
        jack_port_get_latency_range (source, JackPlaybackLatency, &range);
        if (p > 0 && range.max != ahead)
        {
            fprintf (stderr, "the ports play ahead by different latencies: %u, %u\n", (unsigned) ahead, (unsigned) range.max);
            return 1;
        }
        ahead = range.max;
    }
    if (ahead > first)
    {
        fprintf (stderr, "the host plays %u frames ahead of the transport: the first of them is never played (FIRST %u)\n", (unsigned) ahead, (unsigned) first);
        return 1;
    }

    jack_transport_locate (client, 0);
    jack_transport_start (client);
    while (sem_wait (&done) != 0 && errno == EINTR)
        continue;
    if (dropped)
    {
        fprintf (stderr, "the JACK server dropped the recorder\n");
        return 1;
    }
    jack_transport_stop (client);

    const jack_nframes_t rate = jack_get_sample_rate (client);
    jack_deactivate (client);
    jack_client_close (client);
    if (! writeWav (argv[1], rate))
    {
        fprintf (stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    printf ("recorded frames %u to %u of the timeline, %d channel(s) at %u Hz (the host playing %u frames ahead of the transport)",
            (unsigned) first, (unsigned) (first + wanted - 1), numPorts, (unsigned) rate, (unsigned) ahead);
    if (xruns > 0)
        printf ("; %d cycle(s) missed while recording", xruns);
    printf ("\n");
    return xruns > 0 ? 3 : 0;
}
