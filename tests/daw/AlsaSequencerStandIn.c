/* A stand-in for the ALSA sequencer on a machine that has none (no /dev/snd),
 * preloaded (LD_PRELOAD) into a host that will not start its engine without
 * one, such as Qtractor. It answers the sequencer calls that take a handle as
 * a sequencer with no other client would: the host gets its client, ports and
 * queue, finds nobody to connect to, and never receives an event; what it sends
 * goes nowhere. Calls that only read or write the library's own records (the
 * *_info, *_status and *_tempo accessors, the MIDI event coder) stay ALSA's.
 */
#define _GNU_SOURCE
#include <alsa/asoundlib.h>

#include <errno.h>
#include <string.h>
#include <unistd.h>

#define SO_EXPORT __attribute__ ((visibility ("default")))

enum
{
    ownClient = 128 /* the first number ALSA gives a program's client */
};

/* Never written: the host waits on it for input that never comes. */
static int silentPipe[2] = { -1, -1 };
static int nextPort = 0;
static char sequencer; /* the handle's address; never read */

SO_EXPORT int snd_seq_open (snd_seq_t** handle, const char* name, int streams, int mode)
{
    (void) name, (void) streams, (void) mode;
    if (silentPipe[0] < 0 && pipe (silentPipe) != 0)
        return -errno;
    *handle = (snd_seq_t*) &sequencer;
    return 0;
}

SO_EXPORT int snd_seq_close (snd_seq_t* handle) { (void) handle; return 0; }
SO_EXPORT int snd_seq_client_id (snd_seq_t* handle) { (void) handle; return ownClient; }
SO_EXPORT int snd_seq_set_client_name (snd_seq_t* handle, const char* name) { (void) handle, (void) name; return 0; }

SO_EXPORT int snd_seq_poll_descriptors_count (snd_seq_t* handle, short events)
{
    (void) handle, (void) events;
    return 1;
}

SO_EXPORT int snd_seq_poll_descriptors (snd_seq_t* handle, struct pollfd* fds, unsigned int space, short events)
{
    (void) handle, (void) events;
    if (space < 1)
        return 0;
    fds[0].fd = silentPipe[0];
    fds[0].events = POLLIN;
    fds[0].revents = 0;
    return 1;
}

SO_EXPORT int snd_seq_create_simple_port (snd_seq_t* handle, const char* name, unsigned int caps, unsigned int type)
{
    (void) handle, (void) name, (void) caps, (void) type;
    return nextPort++;
}

SO_EXPORT int snd_seq_delete_simple_port (snd_seq_t* handle, int port) { (void) handle, (void) port; return 0; }

SO_EXPORT int snd_seq_get_port_info (snd_seq_t* handle, int port, snd_seq_port_info_t* info)
{
    (void) handle;
    memset (info, 0, snd_seq_port_info_sizeof());
    snd_seq_port_info_set_client (info, ownClient);
    snd_seq_port_info_set_port (info, port);
    return 0;
}

SO_EXPORT int snd_seq_set_port_info (snd_seq_t* handle, int port, snd_seq_port_info_t* info)
{
    (void) handle, (void) port, (void) info;
    return 0;
}

/* Nobody else: no other client, no port of another, no subscriber. */
SO_EXPORT int snd_seq_query_next_client (snd_seq_t* handle, snd_seq_client_info_t* info) { (void) handle, (void) info; return -ENOENT; }
SO_EXPORT int snd_seq_query_next_port (snd_seq_t* handle, snd_seq_port_info_t* info) { (void) handle, (void) info; return -ENOENT; }
SO_EXPORT int snd_seq_query_port_subscribers (snd_seq_t* handle, snd_seq_query_subscribe_t* query) { (void) handle, (void) query; return -ENOENT; }
SO_EXPORT int snd_seq_get_any_client_info (snd_seq_t* handle, int client, snd_seq_client_info_t* info) { (void) handle, (void) client, (void) info; return -ENOENT; }
SO_EXPORT int snd_seq_get_any_port_info (snd_seq_t* handle, int client, int port, snd_seq_port_info_t* info) { (void) handle, (void) client, (void) port, (void) info; return -ENOENT; }
SO_EXPORT int snd_seq_subscribe_port (snd_seq_t* handle, snd_seq_port_subscribe_t* subscription) { (void) handle, (void) subscription; return -ENOENT; }
SO_EXPORT int snd_seq_unsubscribe_port (snd_seq_t* handle, snd_seq_port_subscribe_t* subscription) { (void) handle, (void) subscription; return -ENOENT; }

/* One queue, which keeps the tempo the host sets and stands at its start. */
SO_EXPORT int snd_seq_alloc_queue (snd_seq_t* handle) { (void) handle; return 0; }
SO_EXPORT int snd_seq_free_queue (snd_seq_t* handle, int queue) { (void) handle, (void) queue; return 0; }
SO_EXPORT int snd_seq_control_queue (snd_seq_t* handle, int queue, int type, int value, snd_seq_event_t* event) { (void) handle, (void) queue, (void) type, (void) value, (void) event; return 0; }
SO_EXPORT int snd_seq_set_queue_timer (snd_seq_t* handle, int queue, snd_seq_queue_timer_t* timer) { (void) handle, (void) queue, (void) timer; return 0; }

static snd_seq_queue_tempo_t* queueTempo (void)
{
    static snd_seq_queue_tempo_t* tempo = NULL;
    if (tempo == NULL && snd_seq_queue_tempo_malloc (&tempo) == 0)
    {
        snd_seq_queue_tempo_set_tempo (tempo, 500000); /* 120 bpm */
        snd_seq_queue_tempo_set_ppq (tempo, 96);
        snd_seq_queue_tempo_set_skew (tempo, 0x10000);
        snd_seq_queue_tempo_set_skew_base (tempo, 0x10000);
    }
    return tempo;
}

SO_EXPORT int snd_seq_set_queue_tempo (snd_seq_t* handle, int queue, snd_seq_queue_tempo_t* tempo)
{
    (void) handle, (void) queue;
    snd_seq_queue_tempo_copy (queueTempo(), tempo);
    return 0;
}

SO_EXPORT int snd_seq_get_queue_tempo (snd_seq_t* handle, int queue, snd_seq_queue_tempo_t* tempo)
{
    (void) handle, (void) queue;
    snd_seq_queue_tempo_copy (tempo, queueTempo());
    return 0;
}

SO_EXPORT int snd_seq_get_queue_status (snd_seq_t* handle, int queue, snd_seq_queue_status_t* status)
{
    (void) handle, (void) queue;
    memset (status, 0, snd_seq_queue_status_sizeof());
    return 0;
}

/* Events: none arrive; what the host sends is taken and dropped. */
SO_EXPORT int snd_seq_event_input (snd_seq_t* handle, snd_seq_event_t** event) { (void) handle; *event = NULL; return -EAGAIN; }
SO_EXPORT int snd_seq_event_input_pending (snd_seq_t* handle, int fetch) { (void) handle, (void) fetch; return 0; }
SO_EXPORT int snd_seq_event_output (snd_seq_t* handle, snd_seq_event_t* event) { (void) handle, (void) event; return 0; }
SO_EXPORT int snd_seq_event_output_direct (snd_seq_t* handle, snd_seq_event_t* event) { (void) handle; return (int) snd_seq_event_length (event); }
SO_EXPORT int snd_seq_drain_output (snd_seq_t* handle) { (void) handle; return 0; }
SO_EXPORT int snd_seq_drop_output (snd_seq_t* handle) { (void) handle; return 0; }
SO_EXPORT int snd_seq_drop_input (snd_seq_t* handle) { (void) handle; return 0; }
SO_EXPORT int snd_seq_remove_events (snd_seq_t* handle, snd_seq_remove_events_t* removal) { (void) handle, (void) removal; return 0; }
