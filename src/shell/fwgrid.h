#pragma once

#include "db/recordset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QTableView>
#include <QVector>

namespace gongsa {

// One design-time column of a grid, under the grid control's own setting names.
struct FwGridColumn {
    QString header;              // colheader
    int widthTwips = 1200;       // colwidth, in twips (1440 a logical inch)
    int alignment = 0;           // colalignment: 1 right, 2 centre, anything else left
    int captionAlignment = 2;    // captionalignment: 1 right, 2 centre, anything else left
    QString numberFormat;        // numberformat: a number mask such as "###,###,##0.0"
    bool visible = true;         // visible: false hides the column
    // The result column this grid column shows when an array is loaded; empty
    // means by position (grid column i shows array column i).
    QString field;
    // When 0 or more: the array column this grid column shows, by position
    // (a result column without a name, such as a constant); overrides field.
    int sourceIndex = -1;
};

// The model behind FwGrid: a view over a RowArray (shared, never copied) and
// the lines appended after it. Texts are made only for the cells on screen,
// so a million-row load costs no more than the array itself.
class FwGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FwGridModel(QObject *parent = nullptr);

    // Design time.
    void setColumnCount(int n);
    int designColumnCount() const { return int(m_columns.size()); }
    void setColumn(int column, const FwGridColumn &settings);
    const FwGridColumn &column(int column) const;
    void setBackColorOdd(const QColor &color);
    QColor backColorOdd() const { return m_backColorOdd; }
    void setHeadBold(bool bold);
    bool headBold() const { return m_headBold; }

    // Run time.
    void clear();
    void load(const RowArray &array);
    void append(const QString &text);

    // The text a cell shows (number mask applied), and the value behind it
    // (nullptr for an appended line or an empty cell).
    QString cellText(int row, int column) const;
    const Value *cellValue(int row, int column) const;
    // Which array column a grid column shows; -1 when none.
    int sourceColumn(int column) const;
    const RowArray &array() const { return m_array; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void remap();

    QVector<FwGridColumn> m_columns;
    QColor m_backColorOdd;
    bool m_headBold = false;
    RowArray m_array;
    QStringList m_appended;
    QVector<int> m_map; // grid column -> array column
};

// The grid of every table on screen: rows cannot be added, edited, deleted or
// resized by the user. Design-time settings are set once after construction;
// the four run-time operations are clear, load, append and afterAppend.
//
// Columns: with design-time columns (setColumnCount > 0) the grid shows
// exactly those; without, a load shows the array's columns headed by their
// field names, and an append a single column.
class FwGrid : public QTableView {
    Q_OBJECT
public:
    explicit FwGrid(QWidget *parent = nullptr);

    // Design-time settings.
    void setColumnCount(int n);                          // cntcol
    void setColumn(int column, const FwGridColumn &settings);
    const FwGridColumn &columnSettings(int column) const;
    void setColHeader(int column, const QString &text);  // colheader
    void setColWidth(int column, int twips);             // colwidth
    void setColAlignment(int column, int alignment);     // colalignment
    void setCaptionAlignment(int column, int alignment); // captionalignment
    void setNumberFormat(int column, const QString &mask); // numberformat
    void setColVisible(int column, bool visible);        // visible
    void setColField(int column, const QString &resultColumn);
    // Map every grid column to a result column by name, in grid column order.
    void setColumnFields(const QStringList &resultColumns);
    void setBackColorOdd(const QColor &color);           // backcolorodd: 1st, 3rd, 5th... row
    void setRowHeightTwips(int twips);                   // rowheight
    void setHeadBold(bool bold);                         // headbold / headweight
    // splitterpos / splittervisible: a vertical line after the first
    // `columns` columns; 0 or visible=false shows none.
    void setSplitter(int columns, bool visible = true);
    int splitterColumns() const { return m_splitterVisible ? m_splitter : 0; }

    // Run-time operations.
    void clear();
    void load(const RowArray &array);
    void append(const QString &text);
    void afterAppend();   // brings the new last row into view

    int rowCount() const { return m_model->rowCount(); }
    int columnCount() const { return m_model->columnCount(); }
    QString cellText(int row, int column) const { return m_model->cellText(row, column); }
    FwGridModel *gridModel() const { return m_model; }

    // Twips to pixels at this widget's logical resolution (15 twips = 1 px at 96 dpi).
    int twipsToPixels(int twips) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyColumnLayout();

    FwGridModel *m_model;
    int m_splitter = 0;
    bool m_splitterVisible = false;
};

} // namespace gongsa
