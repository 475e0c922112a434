#include "realtime/frmdown.h"

#include "base/error.h"
#include "base/format.h"
#include "base/text.h"
#include "db/inputhelpers.h"
#include "db/mduconn.h"
#include "realtime/senderlock.h"
#include "base/clock.h"
#include "shell/fwgrid.h"
#include "shell/hourglass.h"
#include "shell/keypreview.h"
#include "shell/lifetime.h"
#include "shell/maskdatebox.h"
#include "shell/msgbox.h"
#include "tray/tray.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace gongsa {

namespace {

frmDown *g_instance = nullptr;

QLabel *label(const QString &text, QWidget *parent, const char *name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit *textBox(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QPushButton *button(const QString &text, QWidget *parent, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter moves the focus in this window; it never presses a button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

QIcon frmDown::jobIcon()
{
    // A sheet with lines going out on a green arrow, on a blue ground.
    QImage image(48, 48, QImage::Format_RGB888);
    image.fill(QColor(0x1f, 0x4e, 0x9a));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, 48);
    ground.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
    ground.setColorAt(1, QColor(0x1f, 0x4e, 0x9a));
    p.fillRect(QRect(0, 0, 48, 48), ground);

    QPainterPath sheet;
    sheet.moveTo(7, 5);
    sheet.lineTo(26, 5);
    sheet.lineTo(33, 12);
    sheet.lineTo(33, 40);
    sheet.lineTo(7, 40);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x20, 0x30, 0x50), 1.5));
    p.setBrush(QColor(0xfa, 0xfa, 0xf5));
    p.drawPath(sheet);
    p.setPen(QPen(QColor(0x7a, 0x8a, 0xa0), 2));
    for (int y = 15; y <= 33; y += 6)
        p.drawLine(11, y, 28, y);

    QPainterPath arrow;
    arrow.moveTo(22, 27);
    arrow.lineTo(34, 27);
    arrow.lineTo(34, 20);
    arrow.lineTo(45, 32);
    arrow.lineTo(34, 44);
    arrow.lineTo(34, 37);
    arrow.lineTo(22, 37);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x0b, 0x5d, 0x1e), 1.5));
    p.setBrush(QColor(0x2e, 0xb8, 0x4b));
    p.drawPath(arrow);
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

frmDown *frmDown::obtain(const Settings &settings)
{
    if (!g_instance)
        g_instance = new frmDown(settings);
    return g_instance;
}

frmDown *frmDown::instance()
{
    return g_instance;
}

void frmDown::destroyInstance()
{
    delete g_instance;
}

frmDown::frmDown(const Settings &settings)
    : QDialog(nullptr), m_settings(settings), m_lock(std::make_unique<SenderLock>(settings.iniPath()))
{
    CycleHost &host = *this;
    m_cycle = std::make_unique<PollingCycle>(host, m_settings);
    setObjectName(QStringLiteral("frmDown"));
    setWindowTitle(QStringLiteral("실시산 자료 전송 작업"));
    setWindowIcon(jobIcon());
    // An ordinary sizable window with minimise, maximise and close boxes.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    buildControls();
    installKeyPreview(this, WorkWindowKeys{
                                [this] { cmdCancel_Click(); },
                                [this] { cmdExit_Click(); },
                                {},
                                {},
                            });
    Form_Load();
}

frmDown::~frmDown()
{
    if (g_instance == this)
        g_instance = nullptr;
    if (m_loaded) {
        tray::RemoveTrayIcon();
        tray::unloadTrayWindow();
        tray::UnhookJobWindow(this);
        m_loaded = false;
        Lifetime::instance().setJobWindowLoaded(false);
    }
}

void frmDown::buildControls()
{
    auto *root = new QGridLayout(this);
    root->setColumnStretch(0, 3);
    root->setColumnStretch(1, 2);

    pbmState = new QProgressBar(this);
    pbmState->setObjectName(QStringLiteral("pbmState"));
    pbmState->setRange(0, 100);
    pbmState->setValue(0);
    pbmState->setTextVisible(false);
    root->addWidget(pbmState, 0, 0, 1, 2);

    // The job log, in a frame without caption.
    auto *logFrame = new QFrame(this);
    logFrame->setFrameShape(QFrame::StyledPanel);
    auto *logLayout = new QVBoxLayout(logFrame);
    fwgDisplay = new FwGrid(logFrame);
    fwgDisplay->setObjectName(QStringLiteral("fwgDisplay"));
    fwgDisplay->setColumnCount(1);
    fwgDisplay->setColumn(0, FwGridColumn{QStringLiteral("내용"), 6000, 0, 2, QString(), true, QString()});
    fwgDisplay->setHeadBold(true);
    fwgDisplay->horizontalHeader()->setStretchLastSection(true);
    logLayout->addWidget(fwgDisplay);
    root->addWidget(logFrame, 1, 0);

    // Buttons, and the frame with the database choice and the work date.
    auto *side = new QVBoxLayout;
    cmdStart = button(QStringLiteral("전송"), this, "cmdStart");
    cmdStart->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    cmdCancel = button(QStringLiteral("전송 중지"), this, "cmdCancel");
    cmdCancel->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    cmdExit = button(QStringLiteral("종료(F4)"), this, "cmdExit");
    cmdExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QPushButton *b : {cmdStart, cmdCancel, cmdExit}) {
        b->setMinimumHeight(36);
        side->addWidget(b);
    }
    auto *dbFrame = new QFrame(this);
    dbFrame->setFrameShape(QFrame::StyledPanel);
    auto *dbLayout = new QGridLayout(dbFrame);
    Label1 = label(QStringLiteral("DB 선택"), dbFrame, "Label1");
    optDB = new QRadioButton(QStringLiteral("Oracle"), dbFrame);
    optDB->setObjectName(QStringLiteral("optDB"));
    lbl7 = label(QStringLiteral("작업일자"), dbFrame, "lbl7");
    mebDate = new MaskDateBox(dbFrame);
    mebDate->setObjectName(QStringLiteral("mebDate"));
    dbLayout->addWidget(Label1, 0, 0);
    dbLayout->addWidget(optDB, 0, 1);
    dbLayout->addWidget(lbl7, 1, 0);
    dbLayout->addWidget(mebDate, 1, 1);
    side->addWidget(dbFrame);
    side->addStretch(1);
    root->addLayout(side, 1, 1);

    fraResult = new QGroupBox(QStringLiteral("조회내역"), this);
    fraResult->setObjectName(QStringLiteral("fraResult"));
    auto *resultLayout = new QVBoxLayout(fraResult);
    fwgDis = new FwGrid(fraResult);
    fwgDis->setObjectName(QStringLiteral("fwgDis"));
    resultLayout->addWidget(fwgDis);
    auto *countRow = new QHBoxLayout;
    countRow->addStretch(1);
    Label3 = label(QStringLiteral("Total Count : "), fraResult, "Label3");
    lblTCnt = label(QString(), fraResult, "lblTCnt");
    lblTCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTCnt->setMinimumWidth(QFontMetrics(lblTCnt->font()).horizontalAdvance(QStringLiteral("9,999,999,999  ")));
    countRow->addWidget(Label3);
    countRow->addWidget(lblTCnt);
    resultLayout->addLayout(countRow);
    root->addWidget(fraResult, 2, 0);

    fraConnect = new QGroupBox(QStringLiteral("접속"), this);
    fraConnect->setObjectName(QStringLiteral("fraConnect"));
    auto *connectLayout = new QGridLayout(fraConnect);
    Label4 = label(QStringLiteral("&Server Name : "), fraConnect, "Label4");
    txtServer = textBox(fraConnect, "txtServer");
    Label5 = label(QStringLiteral("&Login Name : "), fraConnect, "Label5");
    txtID = textBox(fraConnect, "txtID");
    Label6 = label(QStringLiteral("&Password : "), fraConnect, "Label6");
    txtPass = textBox(fraConnect, "txtPass");
    txtPass->setEchoMode(QLineEdit::Password);
    Label7 = label(QStringLiteral("&DataBase Name : "), fraConnect, "Label7");
    txtDataBase = textBox(fraConnect, "txtDataBase");
    int row = 0;
    for (auto [l, e] : {std::pair{Label4, txtServer}, {Label5, txtID}, {Label6, txtPass}, {Label7, txtDataBase}}) {
        l->setBuddy(e);
        connectLayout->addWidget(l, row, 0);
        connectLayout->addWidget(e, row, 1);
        ++row;
    }
    cmdTest = button(QStringLiteral("연결 테스트"), fraConnect, "cmdTest");
    connectLayout->addWidget(cmdTest, row, 1, Qt::AlignRight);
    root->addWidget(fraConnect, 2, 1);

    fraSQL = new QGroupBox(QStringLiteral("SQL문 직접 입력"), this);
    fraSQL->setObjectName(QStringLiteral("fraSQL"));
    auto *sqlLayout = new QHBoxLayout(fraSQL);
    txtSQL = textBox(fraSQL, "txtSQL");
    cmdSearch = button(QStringLiteral("조회"), fraSQL, "cmdSearch");
    sqlLayout->addWidget(txtSQL, 1);
    sqlLayout->addWidget(cmdSearch);
    root->addWidget(fraSQL, 3, 0, 1, 2);

    root->setRowStretch(1, 3);
    root->setRowStretch(2, 2);

    tmrTran = new QTimer(this);
    tmrTran->setObjectName(QStringLiteral("tmrTran"));
    tmrTran->setInterval(3000);

    connect(cmdStart, &QPushButton::clicked, this, &frmDown::cmdStart_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDown::cmdCancel_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmDown::cmdExit_Click);
    connect(cmdSearch, &QPushButton::clicked, this, &frmDown::cmdSearch_Click);
    connect(tmrTran, &QTimer::timeout, this, &frmDown::tmrTran_Timer);
    connect(mebDate, &MaskDateBox::gotFocus, this, &frmDown::mebDate_GotFocus);
    connect(mebDate, &MaskDateBox::keyDown, this, &frmDown::mebDate_KeyDown);

    QWidget::setTabOrder(cmdStart, cmdCancel);
    QWidget::setTabOrder(cmdCancel, cmdExit);
    QWidget::setTabOrder(cmdExit, optDB);
    QWidget::setTabOrder(optDB, mebDate);
    QWidget::setTabOrder(mebDate, txtServer);
    QWidget::setTabOrder(txtServer, txtID);
    QWidget::setTabOrder(txtID, txtPass);
    QWidget::setTabOrder(txtPass, txtDataBase);
    QWidget::setTabOrder(txtDataBase, cmdTest);
    QWidget::setTabOrder(cmdTest, txtSQL);
    QWidget::setTabOrder(txtSQL, cmdSearch);
    QWidget::setTabOrder(cmdSearch, fwgDis);
    QWidget::setTabOrder(fwgDis, fwgDisplay);

    resize(820, 620);
}

// ------------------------------------------------------------ load / unload

void frmDown::Form_Load()
{
    if (m_loaded)
        return;
    // The controls as they are at creation.
    fwgDisplay->clear();
    fwgDis->clear();
    lblTCnt->clear();
    pbmState->setRange(0, 100);
    pbmState->setValue(0);
    cmdStart->setEnabled(true);
    cmdCancel->setEnabled(true);
    for (QLineEdit *e : {txtSQL, txtServer, txtID, txtPass, txtDataBase})
        e->clear();
    mebDate->setMaskText(QString());
    optDB->setChecked(false);
    cmdStart->setFocus();

    m_loaded = true;
    tmrTran->start();
    Lifetime::instance().setJobWindowLoaded(true);
    emit loadedChanged(true);
}

void frmDown::Form_Unload()
{
    tray::RemoveTrayIcon();
    tray::unloadTrayWindow();
    tray::UnhookJobWindow(this);
    tmrTran->stop();
    m_lock->release();
    m_loaded = false;
    emit loadedChanged(false);
    Lifetime::instance().setJobWindowLoaded(false);
}

void frmDown::showFromMenu()
{
    Form_Load();
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    exec();
}

void frmDown::closeEvent(QCloseEvent *event)
{
    if (m_jobStarted && !tray::ExitRequested()) {
        // A running (or stopped) job stays in the tray: hide instead of closing.
        event->ignore();
        hide();
        tray::AnimateToTray(this);
        return;
    }
    event->accept();
    if (m_loaded)
        Form_Unload();
}

void frmDown::keyPressEvent(QKeyEvent *event)
{
    // Return and Esc are the key preview's business here; the dialog's own
    // handling would press a default button or reject the window.
    event->ignore();
}

// ------------------------------------------------------------ buttons

void frmDown::cmdStart_Click()
{
    // One sender per settings file: a second one would hand out the same
    // sequence numbers.
    if (!m_lock->tryAcquire()) {
        MsgBox::show(this, m_lock->refusal(), MsgBox::Icon::Warning);
        return;
    }
    m_cycle->cleanUpShare();

    fwgDisplay->clear();
    tmrTran->start();
    cmdStart->setEnabled(false);
    cmdCancel->setEnabled(true);
    m_jobStarted = true;
    tray::HookJobWindow(this);
    hide();
    tray::loadTrayWindow(this);
}

void frmDown::cmdCancel_Click()
{
    tmrTran->stop();
    cmdStart->setEnabled(true);
    cmdCancel->setEnabled(false);
}

void frmDown::cmdExit_Click()
{
    tmrTran->stop();
    m_jobStarted = false;
    close();
}

void frmDown::tmrTran_Timer()
{
    m_cycle->tick();
}

// ------------------------------------------------------------ query console

void frmDown::cmdSearch_Click()
{
    fwgDis->clear();
    lblTCnt->setText(QStringLiteral("0"));
    Hourglass hourglass;
    try {
        std::shared_ptr<Recordset> &rs = m_cycle->rsQueue();
        const QString statement = trimBlanks(txtSQL->text());
        if (!statement.isEmpty())
            rs = mduConn::OpenRecordset(Sql(QStringLiteral(" ") + statement + QStringLiteral(" ")), 1);
        if (!rs)
            throw Error(QStringLiteral("개체 변수 또는 With 블록 변수가 설정되어 있지 않습니다."));
        if (!(rs->bof() && rs->eof())) {
            fwgDis->clear();
            const RowArray rows = rs->GetRows();
            fwgDis->load(rows);
            lblTCnt->setText(formatNumber(Decimal::fromInt(rs->RecordCount()),
                                          QStringLiteral("###,###,###,##0"))
                             + QStringLiteral("  "));
        }
    } catch (const Error &e) {
        hourglass.restore();
        MsgBox::show(this, e.description());
        return;
    } catch (const std::exception &e) {
        hourglass.restore();
        MsgBox::show(this, QString::fromUtf8(e.what()));
        return;
    }
    hourglass.restore();
    cmdStart->setEnabled(true);
}

// ------------------------------------------------------------ date box

void frmDown::mebDate_GotFocus()
{
    cmdStart->setEnabled(true);
    Mask_GotFocus(mebDate);
}

void frmDown::Mask_GotFocus(MaskDateBox *box)
{
    const QString text = box->maskText();
    if (removeChars(text, u" ").startsWith(MaskDateBox::kPrompt)) {
        box->setMaskText(Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    } else if (const auto date = recogniseDate(text)) {
        box->setMaskText(date->toString(QStringLiteral("yyyy-MM-dd")));
    }
    box->setSelStart(0);
    box->setSelLength(int(box->maskText().size()));
    box->setFocus();
}

void frmDown::mebDate_KeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (!isDate(mebDate->maskText())) {
        MsgBox::show(this, QStringLiteral("일자를 체크하세요!!!"));
        mebDate->setFocus();
    }
}

// ------------------------------------------------------------ cycle host

bool frmDown::jobRunning() const
{
    return !cmdStart->isEnabled();
}

void frmDown::pumpMessages()
{
    QCoreApplication::processEvents();
}

void frmDown::appendLog(const QString &line)
{
    fwgDisplay->append(line);
}

void frmDown::afterAppend()
{
    fwgDisplay->afterAppend();
}

void frmDown::setProgressRange(int minimum, int maximum)
{
    pbmState->setRange(minimum, maximum);
}

void frmDown::setProgressValue(int value)
{
    pbmState->setValue(value);
}

void frmDown::pause(int ms)
{
    QThread::msleep(ms);
}

} // namespace gongsa
