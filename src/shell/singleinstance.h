#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace gongsa {

// One desktop program per settings file on a machine: the first start
// listens under a name made from the INI path; a second start finds it,
// asks it to come to the front and ends. (Which program may send is the
// sender lock's business; this only spares the user a second window.)
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &iniPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString serverNameFor(const QString &iniPath);

    // True when another program runs on these settings; it has then been
    // asked to come to the front.
    bool forwardToRunning(int timeoutMs = 1000);
    // Listen for later starts. False when the name cannot be taken.
    bool listen();

signals:
    // A later start asked this program to come to the front.
    void activationRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};

// What "come to the front" means: the visible job window, else the main
// window, else a job window running hidden in the tray is restored.
void bringRunningProgramToFront();

} // namespace gongsa
