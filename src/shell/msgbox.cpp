#include "shell/msgbox.h"

#include <QApplication>
#include <QMessageBox>

namespace gongsa {

namespace {

struct State {
    QString title = QStringLiteral("관리공사 자료 전송");
    bool recording = false;
    QList<MsgBox::Shown> shown;
};

State &state()
{
    static State s;
    return s;
}

QMessageBox::Icon qtIcon(MsgBox::Icon icon)
{
    switch (icon) {
    case MsgBox::Icon::Information: return QMessageBox::Information;
    case MsgBox::Icon::Warning: return QMessageBox::Warning;
    case MsgBox::Icon::Critical: return QMessageBox::Critical;
    case MsgBox::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void MsgBox::show(QWidget *parent, const QString &text, Icon icon, const QString &title)
{
    const QString caption = title.isEmpty() ? applicationTitle() : title;
    if (!parent)
        parent = QApplication::activeWindow();
    // A hidden parent would hide the box with it.
    if (parent && !parent->isVisible())
        parent = nullptr;
    if (state().recording) {
        state().shown.append({icon, caption, text, parent});
        return;
    }
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

QString MsgBox::applicationTitle()
{
    return state().title;
}

void MsgBox::setApplicationTitle(const QString &title)
{
    state().title = title;
}

void MsgBox::setRecording(bool on)
{
    state().recording = on;
    state().shown.clear();
}

bool MsgBox::isRecording()
{
    return state().recording;
}

QList<MsgBox::Shown> MsgBox::takeShown()
{
    return std::exchange(state().shown, {});
}

} // namespace gongsa
