#include "KTVoiceDecoder.h"

#include "KTVoiceAudio.h"
#include "platform/KTLoadableModule.h"
#include <QLoggingCategory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

Q_LOGGING_CATEGORY(lcVoice, "savorlane.voice", QtInfoMsg)

namespace {
// The entry points of libsavorlane_voice.so (KTVoiceModule.cpp).
struct VoiceModule {
    void *(*open)(const char *model, const char *dictionary, const char *grammar, const char *silenceFrames,
                  char *error, int errorSize) = nullptr;
    int (*process)(void *handle, const qint16 *samples, int count, int last, char *phrase, int phraseSize, int *score,
                   long long *speechStart, long long *wordEnd) = nullptr;
    void (*close)(void *handle) = nullptr;
    QObject *(*microphone)(QObject *parent, QIODevice **device, char *error, int errorSize) = nullptr;
};

// The silence (in 10 ms frames) that ends an utterance: a command is read this long after its
// last word.
constexpr const char *kSilenceFrames = "20";
// Most speech that is no command ends in the grammar's phone loop; of the few sentences that the
// grammar still reads as a command, only short ones that fit it well would count. The score
// bound sits midway between the worst spoken command (about -6650 a second) and the
// best-fitting sample class narration sentence (-8510, tests/cookmode); the longest command
// lasts 1.56 s.
constexpr double kLongestCommandSeconds = 1.8;
constexpr double kWorstScorePerSecond = -7600;

// Loaded once, when voice is first switched on, and kept for the life of the process.
const VoiceModule *voiceModule(QString *failure)
{
    static QMutex lock;
    static VoiceModule module;
    static QString loadFailure;
    static bool tried = false;
    QMutexLocker locker(&lock);
    if (!tried) {
        tried = true;
        const QList<QFunctionPointer> entries = KTLoadableModule::load(
            QStringLiteral("libsavorlane_voice.so"), QStringLiteral(SAVORLANE_VOICE_MODULE_DIR),
            {QStringLiteral("kt_voice_open"), QStringLiteral("kt_voice_process"), QStringLiteral("kt_voice_close"),
             QStringLiteral("kt_voice_microphone")},
            &loadFailure);
        if (!entries.isEmpty()) {
            module.open = reinterpret_cast<decltype(module.open)>(entries.at(0));
            module.process = reinterpret_cast<decltype(module.process)>(entries.at(1));
            module.close = reinterpret_cast<decltype(module.close)>(entries.at(2));
            module.microphone = reinterpret_cast<decltype(module.microphone)>(entries.at(3));
        }
    }
    *failure = loadFailure;
    return module.open ? &module : nullptr;
}

// The pronunciations and the command grammar: in "voice" beside the executable when installed, else
// beside the module in the build.
QString voiceFile(const QString &name)
{
    QStringList places;
    if (QCoreApplication::instance())
        places << QCoreApplication::applicationDirPath();
    places << QStringLiteral(SAVORLANE_VOICE_MODULE_DIR);
    for (const QString &place : places) {
        const QString path = QDir(place).filePath(QStringLiteral("voice/") + name);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}
}

QString KTVoiceDecoder::defaultModelDirectory()
{
    return QStringLiteral(SAVORLANE_VOICE_MODEL_DIR);
}

KTVoiceDecoder::~KTVoiceDecoder()
{
    if (handle) {
        QString failure;
        voiceModule(&failure)->close(handle);
    }
}

KTVoiceError KTVoiceDecoder::open(const QString &modelDirectory, QString *detail)
{
    const VoiceModule *module = voiceModule(detail);
    if (!module)
        return KTVoiceError::ModuleMissing;
    // Besides the usual pronunciations, the dictionary has "next" without its N, which merges into
    // the wake word's closing N when spoken fast, and "back" with the open vowel of British
    // English (without them those two were heard as "repeat" and "pause"), and one word for each
    // phone of the model, for the grammar's loop.
    const QString dictionary = voiceFile(QStringLiteral("savorlane-voice.dict"));
    const QString grammar = voiceFile(QStringLiteral("savorlane-voice.fsg"));
    // PocketSphinx reports a missing model folder only through its log; tell it here.
    if (dictionary.isEmpty() || grammar.isEmpty() || !QFileInfo(modelDirectory + QStringLiteral("/mdef")).exists()) {
        *detail = QStringLiteral("the voice model is not installed (") + modelDirectory + QLatin1Char(')');
        return KTVoiceError::ModelMissing;
    }
    char error[256] = {};
    handle = module->open(QFile::encodeName(modelDirectory).constData(), QFile::encodeName(dictionary).constData(),
                          QFile::encodeName(grammar).constData(), kSilenceFrames, error, sizeof error);
    if (!handle) {
        *detail = QString::fromUtf8(error);
        return KTVoiceError::ModelMissing;
    }
    return KTVoiceError::None;
}

std::optional<KTHeardCommand> KTVoiceDecoder::process(const QByteArray &pcm, bool last)
{
    if (!handle)
        return std::nullopt;
    QString failure;
    const VoiceModule *module = voiceModule(&failure);
    char phrase[64] = {};
    int score = 0;
    long long speechStart = 0;
    long long wordEnd = 0;
    const int count = int(pcm.size() / KTVoiceAudio::kBytesPerSample);
    if (!module->process(handle, reinterpret_cast<const qint16 *>(pcm.constData()), count, last, phrase, sizeof phrase, &score,
                         &speechStart, &wordEnd))
        return std::nullopt;
    const std::optional<KTVoiceCommand> command = voiceCommandForPhrase(QString::fromUtf8(phrase));
    const double seconds = double(wordEnd - speechStart) / KTVoiceAudio::kSampleRate;
    qCDebug(lcVoice).noquote() << "heard" << phrase << "score" << score << "over" << seconds << "s";
    if (!command || seconds <= 0 || seconds > kLongestCommandSeconds || score / seconds < kWorstScorePerSecond)
        return std::nullopt;
    return KTHeardCommand{*command, double(wordEnd) / KTVoiceAudio::kSampleRate};
}

QObject *KTVoiceDecoder::startMicrophone(QObject *parent, QIODevice **device, KTVoiceError *error, QString *detail)
{
    const VoiceModule *module = voiceModule(detail);
    if (!module) {
        *error = KTVoiceError::ModuleMissing;
        return nullptr;
    }
    char text[256] = {};
    QObject *source = module->microphone(parent, device, text, sizeof text);
    if (!source) {
        *error = KTVoiceError::NoMicrophone;
        *detail = QString::fromUtf8(text);
    }
    return source;
}
