#include "export/exportwindow.h"

#include "base/clock.h"
#include "base/error.h"
#include "shell/hourglass.h"
#include "shell/inputcontrols.h"
#include "shell/keypreview.h"
#include "shell/maskdatebox.h"
#include "shell/mdimain.h"
#include "shell/msgbox.h"
#include "shell/statuspanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace gongsa {

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

ExportWindow::ExportWindow(ExportWindowConfig config, const Settings &settings, QWidget *parent)
    : QWidget(parent), m_config(std::move(config)), m_settings(settings)
{
    setObjectName(m_config.name);
    setWindowTitle(m_config.caption);

    auto *lblDate = label(this, "lblDate", QStringLiteral("작업일자"));
    m_mebSDate = new MaskDateBox(this);
    m_mebSDate->setObjectName(QStringLiteral("mebSDate"));
    auto *label2 = label(this, "Label2", QStringLiteral("~"));
    m_mebEDate = new MaskDateBox(this);
    m_mebEDate->setObjectName(QStringLiteral("mebEDate"));
    m_cmdSearch = button(this, "cmdSearch", QStringLiteral("조회(F9)"));
    m_cmdStart = button(this, "cmdStart", QStringLiteral("변환"));
    m_cmdStart->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_cmdCancel = button(this, "cmdCancel", QStringLiteral("취소(Esc)"));
    m_cmdPrint = button(this, "cmdPrint", QStringLiteral("출력(F10)"));
    m_cmdExit = button(this, "cmdExit", QStringLiteral("종료(F4)"));

    m_grid = new FwGrid(this);
    m_grid->setObjectName(QStringLiteral("fwgQDetl"));
    m_grid->setColumnCount(int(m_config.columns.size()));
    for (int i = 0; i < m_config.columns.size(); ++i)
        m_grid->setColumn(i, m_config.columns.at(i));
    m_grid->setBackColorOdd(QColor(192, 255, 192));
    m_grid->setRowHeightTwips(255);
    m_grid->setSplitter(5, true);
    if (!m_config.headerFontFamily.isEmpty())
    {
        QFont f = m_grid->font();
        f.setFamilies(QStringList{m_config.headerFontFamily} + f.families());
        f.setPointSize(m_config.headerFontPoints);
        m_grid->horizontalHeader()->setFont(f);
    }

    auto *label1 = label(this, "Label1", QStringLiteral("합     계"));
    m_lblsTon = label(this, "lblsTon", QString());
    m_lblsAmt = label(this, "lblsAmt", QString());
    for (QLabel *l : {m_lblsTon, m_lblsAmt}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(120);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    m_pgsBar = new QProgressBar(this);
    m_pgsBar->setObjectName(QStringLiteral("pgsBar"));
    m_pgsBar->setRange(0, 100);
    m_pgsBar->setValue(0);
    m_pgsBar->setTextVisible(false);

    auto *top = new QHBoxLayout;
    top->addWidget(lblDate);
    top->addWidget(m_mebSDate);
    top->addWidget(label2);
    top->addWidget(m_mebEDate);
    top->addStretch(1);
    for (QPushButton *b : {m_cmdSearch, m_cmdStart, m_cmdCancel, m_cmdPrint, m_cmdExit})
        top->addWidget(b);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_pgsBar, 1);
    bottom->addWidget(label1);
    bottom->addWidget(m_lblsTon);
    bottom->addWidget(m_lblsAmt);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    // Tab order: the two dates, search, convert, cancel, exit. The print
    // button and the grid take the focus only when clicked.
    m_cmdPrint->setFocusPolicy(Qt::ClickFocus);
    m_grid->setFocusPolicy(Qt::ClickFocus);
    m_pgsBar->setFocusPolicy(Qt::NoFocus);
    setTabOrder(m_mebSDate, m_mebEDate);
    setTabOrder(m_mebEDate, m_cmdSearch);
    setTabOrder(m_cmdSearch, m_cmdStart);
    setTabOrder(m_cmdStart, m_cmdCancel);
    setTabOrder(m_cmdCancel, m_cmdExit);

    connect(m_cmdSearch, &QPushButton::clicked, this, &ExportWindow::cmdSearch_Click);
    connect(m_cmdStart, &QPushButton::clicked, this, &ExportWindow::cmdStart_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &ExportWindow::cmdCancel_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &ExportWindow::cmdExit_Click);
    // "출력(F10)" has no action, and F10 is not bound.
    connect(m_mebSDate, &MaskDateBox::gotFocus, this, &ExportWindow::mebSDate_GotFocus);
    connect(m_mebEDate, &MaskDateBox::gotFocus, this, &ExportWindow::mebEDate_GotFocus);
    connect(m_mebSDate, &MaskDateBox::keyDown, this, [this](QKeyEvent *e) { dateBoxEnter(m_mebSDate, e); });
    connect(m_mebEDate, &MaskDateBox::keyDown, this, [this](QKeyEvent *e) { dateBoxEnter(m_mebEDate, e); });

    installKeyPreview(this, WorkWindowKeys{[this] { cmdCancel_Click(); }, [this] { cmdExit_Click(); },
                                           [this] { cmdSearch_Click(); }, {}});
    m_mebSDate->setFocus();
}

ExportWindow::~ExportWindow()
{
    removeKeyPreview(this);
}

int ExportWindow::twipsToPixels(int twips) const
{
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    return (twips * dpi + 720) / 1440;
}

void ExportWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void ExportWindow::Form_Load()
{
    Hourglass hourglass;
    // Left 10, Top 10 and the size are those of the window's frame.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!frame)
        frame = this;
    frame->setGeometry(twipsToPixels(10), twipsToPixels(10), twipsToPixels(m_config.widthTwips),
                       twipsToPixels(m_config.heightTwips));
}

void ExportWindow::closeEvent(QCloseEvent *event)
{
    setStatusPanel1(QString());
    event->accept();
}

void ExportWindow::mebSDate_GotFocus()
{
    m_mebSDate->setSelText(Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    SelectAllText(m_mebSDate);
}

void ExportWindow::mebEDate_GotFocus()
{
    m_mebEDate->setSelText(m_mebSDate->maskText());
    SelectAllText(m_mebEDate);
}

void ExportWindow::dateBoxEnter(MaskDateBox *box, QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    // The window has already moved the focus on; a wrong date takes it back.
    if (!CheckDate(box->maskText(), this))
        box->setFocus();
}

void ExportWindow::cmdSearch_Click()
{
    if (CheckDate(m_mebSDate->maskText(), this)) {
        m_grid->clear();
        FillGrid();
    } else {
        m_mebSDate->setFocus();
    }
}

void ExportWindow::FillGrid()
{
    Hourglass hourglass;
    try {
        m_gridRs = openRangeSearch(*m_config.side, m_mebSDate->maskText(), m_mebEDate->maskText());
        if (m_gridRs->bof() && m_gridRs->eof()) {
            m_grid->clear();
            MsgBox::show(this, kNotFoundMessage);
            m_mebSDate->setFocus();
        } else {
            m_grid->clear();
            m_grid->load(m_gridRs->GetRows());
            Get_Total();
        }
    } catch (const Error &e) {
        m_grid->clear();
        hourglass.restore();
        MsgBox::show(this, e.description(), MsgBox::Icon::Critical);
    }
}

void ExportWindow::Get_Total()
{
    m_lblsTon->setText(ExportTotals::zeroWeightText());
    m_lblsAmt->setText(ExportTotals::zeroAmountText());
    if (!m_gridRs)
        return;
    const ExportTotals totals = computeTotals(*m_config.side, *m_gridRs);
    m_lblsTon->setText(totals.weightText());
    m_lblsAmt->setText(totals.amountText());
}

void ExportWindow::cmdStart_Click()
{
    runConversion(*m_config.side, m_settings, m_mebSDate->maskText(), m_mebEDate->maskText(), *this);
}

void ExportWindow::cmdCancel_Click()
{
    m_grid->clear();
    ClearTextControls(this);
    m_lblsTon->setText(ExportTotals::zeroWeightText());
    m_lblsAmt->setText(ExportTotals::zeroAmountText());
    m_mebSDate->setFocus();
    setStatusPanel1(QString());
}

void ExportWindow::cmdExit_Click()
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void ExportWindow::setProgressRange(int minimum, int maximum)
{
    m_pgsBar->setRange(minimum, maximum);
}

void ExportWindow::setProgressValue(int value)
{
    m_pgsBar->setValue(value);
}

void ExportWindow::showHourglass()
{
    if (!m_runHourglass)
        m_runHourglass = std::make_unique<Hourglass>();
}

void ExportWindow::showNormalPointer()
{
    m_runHourglass.reset();
}

void ExportWindow::showMessage(const QString &text)
{
    MsgBox::show(this, text);
}

FwGridColumn exportGridColumn(const char *header, int alignment, int widthTwips, const char *numberFormat,
                              bool visible)
{
    FwGridColumn c;
    c.header = QString::fromUtf8(header);
    c.alignment = alignment;
    c.widthTwips = widthTwips;
    c.numberFormat = QString::fromUtf8(numberFormat);
    c.visible = visible;
    return c;
}

void registerExportWindows()
{
    mdiMain::setExportWindowFactory(mdiMain::ExportWindow::Settlement, [](mdiMain *frame) -> QWidget * {
        return new ExportWindow(std24Config(), frame->settings());
    });
    mdiMain::setExportWindowFactory(mdiMain::ExportWindow::Correction, [](mdiMain *frame) -> QWidget * {
        return new ExportWindow(std25Config(), frame->settings());
    });
}

} // namespace gongsa
