#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace gongsa {

// Every message box of the program goes through here: OK button only, the
// application's title unless a title is named. Tests switch on recording, and
// the boxes are then noted and answered OK at once instead of being shown.
class MsgBox {
public:
    enum class Icon { None, Information, Warning, Critical };

    // Shows the box modally over `parent` (the active window when null) and
    // returns when the user has pressed OK.
    static void show(QWidget *parent, const QString &text, Icon icon = Icon::None,
                     const QString &title = QString());

    // The title of a box that names none.
    static QString applicationTitle();
    static void setApplicationTitle(const QString &title);

    // Tests.
    struct Shown {
        Icon icon;
        QString title;
        QString text;
        QWidget *parent;
    };
    static void setRecording(bool on);
    static bool isRecording();
    static QList<Shown> takeShown();
};

} // namespace gongsa
