#include "shell/singleinstance.h"

#include "realtime/frmdown.h"
#include "shell/mdimain.h"
#include "tray/tray.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace gongsa {

namespace {
const QByteArray kRaise = QByteArrayLiteral("raise\n");
}

SingleInstance::SingleInstance(const QString &iniPath, QObject *parent)
    : QObject(parent), m_name(serverNameFor(iniPath))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverNameFor(const QString &iniPath)
{
    QString path = QDir::cleanPath(QFileInfo(iniPath).absoluteFilePath());
#ifdef Q_OS_WIN
    path = path.toLower();
#endif
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return QStringLiteral("gongsa-desktop-") + QString::fromLatin1(hash);
}

bool SingleInstance::forwardToRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRaise);
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // A name left behind by a program that died (Unix socket files stay).
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name)) {
            delete server;
            return false;
        }
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains("raise"))
                    emit activationRequested();
            });
        }
    });
    m_server = server;
    return true;
}

void bringRunningProgramToFront()
{
    frmDown *job = frmDown::instance();
    auto front = [](QWidget *w) {
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    };
    if (job && job->isLoaded() && job->isVisible()) {
        front(job);
        return;
    }
    mdiMain *main = mdiMain::instance();
    if (main && main->isVisible()) {
        front(main);
        return;
    }
    if (job && job->isLoaded())
        tray::mRestore_Click();
}

} // namespace gongsa
