#pragma once

#include "base/settings.h"
#include "export/conversionrun.h"
#include "export/exportside.h"
#include "shell/fwgrid.h"

#include <QVector>
#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace gongsa {

class Hourglass;
class MaskDateBox;

// What makes STD24 and STD25 differ; the window itself is written once.
struct ExportWindowConfig {
    QString name;            // STD24, STD25
    QString caption;         // the window's title
    int widthTwips = 0;
    int heightTwips = 0;
    const ExportSide *side = nullptr;
    QVector<FwGridColumn> columns;
    QString headerFontFamily; // empty: the grid's own font
    int headerFontPoints = 0;
};

// An export window: two date boxes with their focus fill, search, convert,
// cancel and exit (Enter, Esc, F4, F9), the grid with its totals, and the
// progress bar of a conversion run. A window of the main frame's MDI area.
class ExportWindow : public QWidget, private ConversionView {
    Q_OBJECT
public:
    ExportWindow(ExportWindowConfig config, const Settings &settings, QWidget *parent = nullptr);
    ~ExportWindow() override;

    const ExportWindowConfig &config() const { return m_config; }

    // The window's controls, under their names.
    MaskDateBox *mebSDate() const { return m_mebSDate; }
    MaskDateBox *mebEDate() const { return m_mebEDate; }
    QPushButton *cmdSearch() const { return m_cmdSearch; }
    QPushButton *cmdStart() const { return m_cmdStart; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QPushButton *cmdExit() const { return m_cmdExit; }
    QPushButton *cmdPrint() const { return m_cmdPrint; }
    FwGrid *fwgQDetl() const { return m_grid; }
    QLabel *lblsTon() const { return m_lblsTon; }
    QLabel *lblsAmt() const { return m_lblsAmt; }
    QProgressBar *pgsBar() const { return m_pgsBar; }

    // The totals of the grid recordset into the two labels.
    void Get_Total();

public slots:
    void cmdSearch_Click();
    void cmdStart_Click();
    void cmdCancel_Click();
    void cmdExit_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void FillGrid();
    void mebSDate_GotFocus();
    void mebEDate_GotFocus();
    void dateBoxEnter(MaskDateBox *box, QKeyEvent *event);
    int twipsToPixels(int twips) const;

    // The conversion run's view.
    void setProgressRange(int minimum, int maximum) override;
    void setProgressValue(int value) override;
    void showHourglass() override;
    void showNormalPointer() override;
    void showMessage(const QString &text) override;

    ExportWindowConfig m_config;
    Settings m_settings;
    std::shared_ptr<Recordset> m_gridRs;
    std::unique_ptr<Hourglass> m_runHourglass;
    bool m_loaded = false;

    MaskDateBox *m_mebSDate = nullptr;
    MaskDateBox *m_mebEDate = nullptr;
    QPushButton *m_cmdSearch = nullptr;
    QPushButton *m_cmdStart = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QPushButton *m_cmdExit = nullptr;
    QPushButton *m_cmdPrint = nullptr;
    FwGrid *m_grid = nullptr;
    QLabel *m_lblsTon = nullptr;
    QLabel *m_lblsAmt = nullptr;
    QProgressBar *m_pgsBar = nullptr;
};

// A grid column of an export window; alignment 0 left, 1 right, 2 centre.
// It shows the result column at its own position unless field or
// sourceIndex say otherwise.
FwGridColumn exportGridColumn(const char *header, int alignment, int widthTwips, const char *numberFormat = "",
                              bool visible = true);

// The two configurations.
ExportWindowConfig std24Config();
ExportWindowConfig std25Config();

// Hands the main window's menu its two export windows.
void registerExportWindows();

} // namespace gongsa
