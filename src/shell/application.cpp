#include "shell/application.h"

#include "base/error.h"
#include "base/settings.h"
#include "db/mduconn.h"
#include "export/exportwindow.h"
#include "realtime/frmdown.h"
#include "shell/lifetime.h"
#include "shell/mdimain.h"
#include "shell/msgbox.h"
#include "shell/singleinstance.h"

#include <QApplication>
#include <memory>

namespace gongsa {

int runDesktop(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gongsa"));
    QApplication::setWindowIcon(frmDown::jobIcon());
    // Hidden windows and the tray icon do not count as open windows for Qt;
    // the program ends through Lifetime instead.
    app.setQuitOnLastWindowClosed(false);

    const QString iniPath = Settings::locate();
    SingleInstance single(iniPath);
    if (single.forwardToRunning())
        return 0;
    single.listen();

    std::unique_ptr<Settings> settings;
    try {
        settings = std::make_unique<Settings>(Settings::load(iniPath));
        mduConn::configure(settings->connectionSettings());
    } catch (const Error &e) {
        MsgBox::show(nullptr, e.description(), MsgBox::Icon::Critical);
        return 1;
    }

    QObject::connect(&single, &SingleInstance::activationRequested, &app, &bringRunningProgramToFront);
    QObject::connect(&Lifetime::instance(), &Lifetime::endRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    registerExportWindows();
    int rc = 0;
    {
        auto *main = new mdiMain(*settings);
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->show();
        rc = app.exec();
        delete mdiMain::instance();
    }
    frmDown::destroyInstance();
    return rc;
}

} // namespace gongsa
