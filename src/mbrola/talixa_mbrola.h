/* libtalixa-mbrola: a diphone synthesizer with the C entry points of the MBROLA
 * library. It reads databases of our own format (mbrola/diphone_db.h), takes
 * phoneme lines ("a 87 50 230": name, duration in ms, pairs of position in % and
 * pitch in Hz) and returns 16-bit samples at the database's sample rate, made by
 * TD-PSOLA on the stored pitch marks.
 *
 * One synthesis channel per process (the MBROLA library's one-channel mode);
 * every call is serialised by a lock. No call throws; a failing call returns a
 * negative number (minus one of the codes below) and leaves its code for
 * lastError_MBR.
 *
 * Errors stay readable through lastError_MBR / lastErrorStr_MBR until the next
 * write_MBR or reset_MBR, which clear them.
 *
 * Streaming: write_MBR only queues; read_MBR synthesises what is ready. A phoneme
 * is ready once the phoneme after it is known (or flush_MBR was called) and its
 * pitch is known: a pitch target at or after its end has arrived, or 300 ms of
 * phonemes after it are queued without one (the pitch is then held).
 *
 * Sample rate: the database's. setFreq_MBR does not resample: it accepts only the
 * database's rate (another value is refused with TALIXA_MBR_ERR_UNSUPPORTED).
 */
#ifndef TALIXA_MBROLA_H
#define TALIXA_MBROLA_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(TALIXA_MBROLA_BUILDING)
#define TALIXA_MBR_API __attribute__((visibility("default")))
#else
#define TALIXA_MBR_API
#endif

/* Codes of lastError_MBR (0: no error). */
#define TALIXA_MBR_OK 0
#define TALIXA_MBR_ERR_NOT_READY 1         /* no database: init_MBR not called, failed, or closed */
#define TALIXA_MBR_ERR_DATABASE 2          /* init: missing, foreign (a real MBROLA voice) or damaged file */
#define TALIXA_MBR_ERR_SYNTAX 3            /* a line that cannot be parsed */
#define TALIXA_MBR_ERR_UNKNOWN_PHONEME 4   /* a phoneme name the database does not hold */
#define TALIXA_MBR_ERR_UNKNOWN_DIPHONE 5   /* a pair the database lacks (not in no-error mode) */
#define TALIXA_MBR_ERR_RANGE 6             /* duration, position or pitch out of range */
#define TALIXA_MBR_ERR_TOO_MANY_PITCH 7    /* more pitch pairs on one line than allowed */
#define TALIXA_MBR_ERR_BINARY 8            /* control bytes, an embedded line end, an over-long line */
#define TALIXA_MBR_ERR_QUEUE_FULL 9        /* too much written and not read */
#define TALIXA_MBR_ERR_ARGUMENT 10         /* a null pointer, a bad size or type */
#define TALIXA_MBR_ERR_UNSUPPORTED 11      /* a feature this library does not have */
#define TALIXA_MBR_ERR_INTERNAL 12         /* out of memory */

/* Bounds of a phoneme line. */
#define TALIXA_MBR_MAX_LINE 1024           /* bytes, line end excluded */
#define TALIXA_MBR_MAX_DURATION_MS 20000
#define TALIXA_MBR_MAX_PITCH_PAIRS 32
#define TALIXA_MBR_MAX_PITCH_HZ 2000

/* Sample types of readtype_MBR. */
#define TALIXA_MBR_LIN16 0  /* 16-bit signed, native byte order */
#define TALIXA_MBR_LIN8 1   /* 8-bit unsigned, 128 = silence */
#define TALIXA_MBR_ULAW 2   /* G.711 mu-law */
#define TALIXA_MBR_ALAW 3   /* G.711 A-law */

/* Opens the database at `path` (closing any open one). 0, or below 0 when it
 * cannot be used; lastErrorStr_MBR then tells why. */
TALIXA_MBR_API int init_MBR(char* path);
/* As init_MBR, then renames and clones phonemes. `rename` holds pairs "old new"
 * (the input then says new for the database's old, and old is no longer
 * accepted); `clone` holds pairs "old new" (new is accepted as well as old).
 * Either may be NULL or empty. */
TALIXA_MBR_API int init_rename_MBR(char* path, char* rename, char* clone);
/* Closes the database and frees everything; init_MBR may be called again. */
TALIXA_MBR_API void close_MBR(void);
/* Discards every queued line and sample and clears the error. 0, or below 0
 * before init. */
TALIXA_MBR_API int reset_MBR(void);

/* Queues one phoneme line (it may end in LF or CR LF). 1 when a phoneme was
 * queued, 0 for a comment, an empty line or a flush mark ("#"), below 0 when
 * the line is refused (nothing of it is queued). */
TALIXA_MBR_API int write_MBR(char* line);
/* Everything queued is synthesised to its end; the next line starts afresh
 * (after a silence context, with a new pitch contour). 0, or below 0. */
TALIXA_MBR_API int flush_MBR(void);
/* Up to `wanted` samples that are ready; 0 when none is ready now; below 0 on
 * an error. */
TALIXA_MBR_API int read_MBR(short* buffer, int wanted);
/* As read_MBR, in one of the sample types above; `wanted` counts samples. */
TALIXA_MBR_API int readtype_MBR(void* buffer, int wanted, int type);

TALIXA_MBR_API int lastError_MBR(void);
/* The last error's reason, zero-terminated, cut to size - 1 bytes. Returns the
 * number of bytes written (without the zero), below 0 on a bad buffer. */
TALIXA_MBR_API int lastErrorStr_MBR(char* buffer, int size);

/* With 1, a diphone the database lacks is bridged by a short silence instead
 * of refusing the line (unknown phoneme names are still refused). */
TALIXA_MBR_API void setNoError_MBR(int no_error);
TALIXA_MBR_API int getNoError_MBR(void);

/* The output rate is the database's; see above. */
TALIXA_MBR_API void setFreq_MBR(int freq);
/* The output sample rate, below 0 before init. */
TALIXA_MBR_API int getFreq_MBR(void);

/* Samples are multiplied by the ratio (0 to 8; 1 by default) and clipped. */
TALIXA_MBR_API void setVolumeRatio_MBR(float ratio);
TALIXA_MBR_API float getVolumeRatio_MBR(void);

/* The library's name and version; as lastErrorStr_MBR. */
TALIXA_MBR_API int getVersion_MBR(char* buffer, int size);
/* Index 0: the database's phoneme set, rate, natural pitch and diphone count;
 * index 1: its phoneme names. As lastErrorStr_MBR; 0 for any other index;
 * below 0 before init. */
TALIXA_MBR_API int getDatabaseInfo_MBR(char* buffer, int size, int index);

/* Outside parsers are not supported: NULL (the built-in parser) gives 0,
 * anything else -TALIXA_MBR_ERR_UNSUPPORTED. */
TALIXA_MBR_API int setParser_MBR(void* parser);

/* A phoneme object, as an outside parser would build: a name, a duration and
 * pitch pairs. Kept for the binding; the built-in parser does not use it. */
typedef struct TalixaPhone TalixaPhone;
/* NULL for a null or over-long name or a duration out of range. */
TALIXA_MBR_API TalixaPhone* init_Phone(const char* name, float length_ms);
/* Removes its pitch pairs. 0, or below 0 for NULL. */
TALIXA_MBR_API int reset_Phone(TalixaPhone* phone);
TALIXA_MBR_API void close_Phone(TalixaPhone* phone);
/* Adds a pitch pair. 0, or below 0 (NULL, out of range, too many pairs). */
TALIXA_MBR_API int appendf0_Phone(TalixaPhone* phone, float position, float f0);

#ifdef __cplusplus
}
#endif

#endif /* TALIXA_MBROLA_H */
