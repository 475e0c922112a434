#include "shell/mdimain.h"

#include "base/clock.h"
#include "realtime/frmdown.h"
#include "shell/lifetime.h"
#include "shell/numlock.h"
#include "shell/statuspanel.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

namespace gongsa {

namespace {

QPointer<mdiMain> g_main;

mdiMain::ExportWindowFactory &factory(mdiMain::ExportWindow which)
{
    static mdiMain::ExportWindowFactory factories[2];
    return factories[which == mdiMain::ExportWindow::Settlement ? 0 : 1];
}

} // namespace

void setStatusPanel1(const QString &text)
{
    if (g_main)
        g_main->setPanel1(text);
}

void mdiMain::setExportWindowFactory(ExportWindow which, ExportWindowFactory f)
{
    factory(which) = std::move(f);
}

mdiMain *mdiMain::instance()
{
    return g_main;
}

mdiMain::mdiMain(const Settings &settings, QWidget *parent)
    : QMainWindow(parent), m_settings(settings)
{
    g_main = this;
    setObjectName(QStringLiteral("mdiMain"));
    setWindowTitle(QStringLiteral("관리공사 자료 전송"));
    // Room for an export window (1018 x 619 at 96 dpi) inside the frame.
    resize(1060, 760);

    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_area);

    // Four top-level entries without submenus.
    QMenuBar *bar = menuBar();
    m_munReal = bar->addAction(QStringLiteral("실시간 자료전송"));
    m_munReal->setObjectName(QStringLiteral("munReal"));
    m_mnuJung = bar->addAction(QStringLiteral("정산 자료 전송"));
    m_mnuJung->setObjectName(QStringLiteral("mnuJung"));
    m_munJungJung = bar->addAction(QStringLiteral("정정 자료 전송"));
    m_munJungJung->setObjectName(QStringLiteral("munJungJung"));
    m_mnuExit = bar->addAction(QStringLiteral("종료"));
    m_mnuExit->setObjectName(QStringLiteral("mnuExit"));
    // The export entries are delivered switched off; a site switches them on
    // in its settings ([menu] exports=true).
    const bool exports = settings.menuExports();
    for (QAction *a : {m_mnuJung, m_munJungJung}) {
        a->setEnabled(exports);
        a->setVisible(exports);
    }
    connect(m_munReal, &QAction::triggered, this, &mdiMain::munReal_Click);
    connect(m_mnuJung, &QAction::triggered, this, &mdiMain::mnuJung_Click);
    connect(m_munJungJung, &QAction::triggered, this, &mdiMain::munJungJung_Click);
    connect(m_mnuExit, &QAction::triggered, this, &mdiMain::mnuExit_Click);

    QStatusBar *status = statusBar();
    status->setObjectName(QStringLiteral("sbrState"));
    status->setSizeGripEnabled(true);
    static const int stretch[4] = {3, 2, 0, 0};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(status);
        label->setObjectName(QStringLiteral("sbrStatePanel%1").arg(i + 1));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        if (i >= 2) {
            label->setAlignment(Qt::AlignCenter);
            const QFontMetrics fm(label->font());
            label->setMinimumWidth(fm.horizontalAdvance(i == 2 ? QStringLiteral("NUM") : QStringLiteral("0000-00-00")) + 24);
        }
        status->addPermanentWidget(label, stretch[i]);
        m_panels[i] = label;
    }

    m_indicatorTimer = new QTimer(this);
    m_indicatorTimer->setInterval(500);
    connect(m_indicatorTimer, &QTimer::timeout, this, &mdiMain::refreshIndicators);
    m_indicatorTimer->start();
    refreshIndicators();

    Lifetime::instance().setMainWindowOpen(true);
}

mdiMain::~mdiMain()
{
    if (Lifetime::instance().mainWindowOpen())
        Lifetime::instance().setMainWindowOpen(false);
}

QStatusBar *mdiMain::sbrState() const
{
    return const_cast<mdiMain *>(this)->statusBar();
}

QLabel *mdiMain::panel(int number) const
{
    return number >= 1 && number <= 4 ? m_panels[number - 1] : nullptr;
}

void mdiMain::setPanel1(const QString &text)
{
    m_panels[0]->setText(text);
}

void mdiMain::refreshIndicators()
{
    const std::optional<bool> num = numLockState();
    m_panels[2]->setText(num.value_or(false) ? QStringLiteral("NUM") : QString());
    m_panels[3]->setText(Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
}

QWidget *mdiMain::exportWindow(ExportWindow which) const
{
    const QMdiSubWindow *sub = m_exportWindows[which == ExportWindow::Settlement ? 0 : 1];
    return sub ? sub->widget() : nullptr;
}

void mdiMain::munReal_Click()
{
    frmDown::obtain(m_settings)->showFromMenu();
}

void mdiMain::mnuJung_Click()
{
    openExportWindow(ExportWindow::Settlement);
}

void mdiMain::munJungJung_Click()
{
    openExportWindow(ExportWindow::Correction);
}

void mdiMain::openExportWindow(ExportWindow which)
{
    QPointer<QMdiSubWindow> &slot = m_exportWindows[which == ExportWindow::Settlement ? 0 : 1];
    if (!slot) {
        const ExportWindowFactory &make = factory(which);
        if (!make)
            return;
        QWidget *window = make(this);
        if (!window)
            return;
        slot = m_area->addSubWindow(window);
        // Closing the window unloads it; the menu makes a new one next time.
        slot->setAttribute(Qt::WA_DeleteOnClose);
        connect(window, &QObject::destroyed, slot.data(), [sub = slot.data()] { sub->close(); });
    }
    slot->show();
    slot->widget()->show();
    m_area->setActiveSubWindow(slot);
    slot->raise();
}

void mdiMain::mnuExit_Click()
{
    close();
}

void mdiMain::closeEvent(QCloseEvent *event)
{
    // The export windows close first, each with its own close handling.
    m_area->closeAllSubWindows();
    if (!m_area->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
    m_indicatorTimer->stop();
    Lifetime::instance().setMainWindowOpen(false);
}

// Num Lock changes show at once, not only at the next poll.
void mdiMain::keyPressEvent(QKeyEvent *event)
{
    QMainWindow::keyPressEvent(event);
    QTimer::singleShot(0, this, &mdiMain::refreshIndicators);
}

void mdiMain::keyReleaseEvent(QKeyEvent *event)
{
    QMainWindow::keyReleaseEvent(event);
    QTimer::singleShot(0, this, &mdiMain::refreshIndicators);
}

} // namespace gongsa
