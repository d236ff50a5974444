// The module loaded when voice is switched on: PocketSphinx decoding the command grammar, and the
// default microphone through Qt Multimedia. Entry points are plain C so the loader can find them.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <cstdio>
#include <cstring>

namespace {
void copyText(const char *text, char *out, int size)
{
    if (size > 0)
        std::snprintf(out, size_t(size), "%s", text);
}
}

extern "C" {

struct Decoder {
    ps_decoder_t *ps = nullptr;
    bool inUtterance = false;
    // Samples given since the decoder opened, and where the current utterance began.
    long long samples = 0;
    long long utteranceStart = 0;
};

// A decoder of the command grammar `grammar` (a PocketSphinx FSG file) over `model` (an acoustic
// model folder) and `dictionary`, cut into utterances by its voice activity detection; null with
// `error` filled.
Q_DECL_EXPORT void *kt_voice_open(const char *model, const char *dictionary, const char *grammar,
                                  const char *silenceFrames, char *error, int errorSize)
{
    err_set_logfp(nullptr);
    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model, "-dict", dictionary, "-fsg", grammar,
                                   "-vad_postspeech", silenceFrames, "-dither", "yes", "-logfn", "/dev/null", nullptr);
    if (!config) {
        copyText("the recognizer refused its settings", error, errorSize);
        return nullptr;
    }
    ps_decoder_t *ps = ps_init(config);
    cmd_ln_free_r(config);
    if (!ps || ps_start_utt(ps) < 0) {
        if (ps)
            ps_free(ps);
        copyText("the recognizer could not load its model, pronunciations or grammar", error, errorSize);
        return nullptr;
    }
    return new Decoder{ps};
}

// Decodes `count` samples; `last` ends the feed, and an utterance still going with it. Returns 1
// when an utterance ended in them: the grammar's reading goes
// to `phrase`, its path score to `score`, the sample (from the decoder's start) where its
// speech began to `speechStart` and where its last word ended to `wordEnd`.
Q_DECL_EXPORT int kt_voice_process(void *handle, const qint16 *samples, int count, int last, char *phrase,
                                   int phraseSize, int *score, long long *speechStart, long long *wordEnd)
{
    auto *decoder = static_cast<Decoder *>(handle);
    if (ps_process_raw(decoder->ps, samples, size_t(count), FALSE, FALSE) < 0)
        return 0;
    decoder->samples += count;
    const bool speaking = ps_get_in_speech(decoder->ps);
    if (!decoder->inUtterance || (speaking && !last)) {
        decoder->inUtterance = decoder->inUtterance || speaking;
        return 0;
    }
    ps_end_utt(decoder->ps);
    int32 pathScore = 0;
    const char *hypothesis = ps_get_hyp(decoder->ps, &pathScore);
    int found = 0;
    if (hypothesis && *hypothesis) {
        int firstFrame = -1, startFrame = 0, endFrame = 0;
        for (ps_seg_t *segment = ps_seg_iter(decoder->ps); segment; segment = ps_seg_next(segment)) {
            ps_seg_frames(segment, &startFrame, &endFrame);
            if (firstFrame < 0 && ps_seg_word(segment)[0] != '<' && ps_seg_word(segment)[0] != '[')
                firstFrame = startFrame;
            if (ps_seg_word(segment)[0] != '<' && ps_seg_word(segment)[0] != '[')
                *wordEnd = decoder->utteranceStart + (long long)(endFrame + 1) * 160;
        }
        *speechStart = decoder->utteranceStart + (long long)qMax(firstFrame, 0) * 160;
        *score = pathScore;
        copyText(hypothesis, phrase, phraseSize);
        found = 1;
    }
    ps_start_utt(decoder->ps);
    decoder->inUtterance = false;
    decoder->utteranceStart = decoder->samples;
    return found;
}

Q_DECL_EXPORT void kt_voice_close(void *handle)
{
    auto *decoder = static_cast<Decoder *>(handle);
    ps_end_utt(decoder->ps);
    ps_free(decoder->ps);
    delete decoder;
}

// Starts the default audio input in the decoder's format: the source, a child of `parent` that
// stops when deleted, and in `device` what to read from; null with `error` filled when none starts.
Q_DECL_EXPORT QObject *kt_voice_microphone(QObject *parent, QIODevice **device, char *error, int errorSize)
{
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull()) {
        copyText("no microphone", error, errorSize);
        return nullptr;
    }
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!input.isFormatSupported(format)) {
        copyText("the microphone cannot give 16 kHz mono 16-bit audio", error, errorSize);
        return nullptr;
    }
    auto *source = new QAudioSource(input, format, parent);
    *device = source->start();
    if (!*device) {
        delete source;
        copyText("the microphone did not start", error, errorSize);
        return nullptr;
    }
    return source;
}
}
