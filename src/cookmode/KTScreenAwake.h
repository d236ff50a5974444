#pragma once

#include <QObject>

// Keeps the screen from blanking while a class plays: one inhibit of the desktop's screen saver
// (org.freedesktop.ScreenSaver on the session bus) is held while the class plays and the app is
// in front, and released as soon as either ends. Every call is asynchronous, so the screen never
// waits on the bus; without a bus or such a service nothing happens.
class KTScreenAwake : public QObject
{
    Q_OBJECT

public:
    static const QString service;
    static const QString path;

    explicit KTScreenAwake(QObject *parent = nullptr);
    ~KTScreenAwake() override;

    void setPlaying(bool playing);
    bool isPlaying() const { return playing; }
    // Whether an inhibit is held, or asked for and not yet answered.
    bool isInhibiting() const { return state != State::Released; }

private:
    enum class State { Released, Asking, Held };

    bool wanted() const { return playing && !background; }
    void update();
    void inhibit();
    void inhibitAnswered(bool ok, uint cookie);
    static void release(uint cookie);

    bool playing = false;
    bool background = false;
    State state = State::Released;
    uint cookie = 0;
};
