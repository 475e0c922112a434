#include "shell/application.h"

#include <QApplication>
#include <QMainWindow>

namespace gongsa {

int runDesktop(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("관리공사 자료 전송"));
    w.show();
    return app.exec();
}

} // namespace gongsa
