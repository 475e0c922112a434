#include "shell/fwgrid.h"

#include "base/format.h"

#include <QFont>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace gongsa {

namespace {

const FwGridColumn &defaultColumn()
{
    static const FwGridColumn c;
    return c;
}

Qt::Alignment cellAlignment(int vbAlignment)
{
    switch (vbAlignment) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

// ---------------------------------------------------------------- model

FwGridModel::FwGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void FwGridModel::setColumnCount(int n)
{
    beginResetModel();
    m_columns.resize(qMax(0, n));
    remap();
    endResetModel();
}

void FwGridModel::setColumn(int column, const FwGridColumn &settings)
{
    if (column < 0)
        return;
    if (column >= m_columns.size())
        setColumnCount(column + 1);
    m_columns[column] = settings;
    remap();
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

const FwGridColumn &FwGridModel::column(int column) const
{
    if (column >= 0 && column < m_columns.size())
        return m_columns[column];
    return defaultColumn();
}

void FwGridModel::setBackColorOdd(const QColor &color)
{
    m_backColorOdd = color;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void FwGridModel::setHeadBold(bool bold)
{
    m_headBold = bold;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void FwGridModel::clear()
{
    beginResetModel();
    m_array = RowArray();
    m_appended.clear();
    remap();
    endResetModel();
}

void FwGridModel::load(const RowArray &array)
{
    beginResetModel();
    m_array = array;
    m_appended.clear();
    remap();
    endResetModel();
}

void FwGridModel::append(const QString &text)
{
    const int row = rowCount();
    if (m_columns.isEmpty() && m_array.columnCount() == 0 && m_appended.isEmpty()) {
        // The first line of a grid without columns brings its one column.
        beginResetModel();
        m_appended.append(text);
        endResetModel();
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_appended.append(text);
    endInsertRows();
}

void FwGridModel::remap()
{
    const int n = columnCount();
    m_map.resize(n);
    const QStringList names = m_array.columnCount() ? m_array.columnNames() : QStringList();
    for (int c = 0; c < n; ++c) {
        const QString field = c < m_columns.size() ? m_columns[c].field : QString();
        const int index = c < m_columns.size() ? m_columns[c].sourceIndex : -1;
        if (index >= 0) {
            m_map[c] = index < m_array.columnCount() ? index : -1;
        } else if (field.isEmpty()) {
            m_map[c] = c < m_array.columnCount() ? c : -1;
        } else {
            m_map[c] = -1;
            for (int i = 0; i < names.size(); ++i) {
                if (names[i].compare(field, Qt::CaseInsensitive) == 0) {
                    m_map[c] = i;
                    break;
                }
            }
        }
    }
}

int FwGridModel::sourceColumn(int column) const
{
    return column >= 0 && column < m_map.size() ? m_map[column] : -1;
}

int FwGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_array.rowCount() + int(m_appended.size());
}

int FwGridModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (!m_columns.isEmpty())
        return int(m_columns.size());
    if (m_array.columnCount() > 0)
        return m_array.columnCount();
    return m_appended.isEmpty() ? 0 : 1;
}

const Value *FwGridModel::cellValue(int row, int column) const
{
    if (row < 0 || row >= m_array.rowCount())
        return nullptr;
    const int source = sourceColumn(column);
    if (source < 0)
        return nullptr;
    return &m_array.at(source, row);
}

QString FwGridModel::cellText(int row, int column) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return QString();
    if (row >= m_array.rowCount()) {
        const int line = row - m_array.rowCount();
        if (line >= m_appended.size() || column != 0)
            return QString();
        return m_appended[line];
    }
    const Value *v = cellValue(row, column);
    if (!v)
        return QString();
    const QString &mask = this->column(column).numberFormat;
    if (!mask.isEmpty() && !v->isNull()) {
        if (v->isNumber())
            return formatNumber(v->toDecimal(), mask);
        if (v->isText()) {
            if (const auto d = Decimal::parse(v->textValue()))
                return formatNumber(*d, mask);
        }
    }
    return v->toText();
}

QVariant FwGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(cellAlignment(column(index.column()).alignment));
    case Qt::BackgroundRole:
        // Rows count from 1 as the user sees them: the 1st, 3rd, 5th... are odd.
        if (m_backColorOdd.isValid() && index.row() % 2 == 0)
            return m_backColorOdd;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant FwGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        if (section < m_columns.size())
            return m_columns[section].header;
        if (section < m_array.columnCount())
            return m_array.columnNames().value(section);
        return QString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(cellAlignment(column(section).captionAlignment));
    case Qt::FontRole:
        if (m_headBold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags FwGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---------------------------------------------------------------- view

FwGrid::FwGrid(QWidget *parent) : QTableView(parent), m_model(new FwGridModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    // A narrow column clips its text, as the grid on Windows does, rather than
    // trading the last digits of a date for an ellipsis.
    setTextElideMode(Qt::ElideNone);
    // Tab leaves the grid (the Enter key of the work windows sends one).
    setTabKeyNavigation(false);
    setDragEnabled(false);
    setAcceptDrops(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setMinimumSectionSize(1); // widths come from the settings alone
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsMovable(false);
    verticalHeader()->hide();
    setRowHeightTwips(270);
    // The widths in twips were laid out for 9 pt Gulim on Korean Windows;
    // Nanum Gothic is the closest in width where Gulim is missing.
    QFont f = font();
    f.setFamilies({QStringLiteral("굴림"), QStringLiteral("Gulim"), QStringLiteral("NanumGothic"),
                   QStringLiteral("Malgun Gothic")});
    f.setPointSize(9);
    setFont(f);
    horizontalHeader()->setFont(f);

    connect(m_model, &QAbstractItemModel::modelReset, this, &FwGrid::applyColumnLayout);
}

int FwGrid::twipsToPixels(int twips) const
{
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    return qMax(0, (twips * dpi + 720) / 1440);
}

void FwGrid::applyColumnLayout()
{
    const int n = m_model->columnCount();
    const bool design = m_model->designColumnCount() > 0;
    for (int c = 0; c < n; ++c) {
        const FwGridColumn &col = m_model->column(c);
        if (design) {
            setColumnWidth(c, twipsToPixels(col.widthTwips));
            setColumnHidden(c, !col.visible);
        } else {
            setColumnHidden(c, false);
            // A grid without columns of its own sizes a loaded result to fit
            // its header and first rows, and a log line to the whole width.
            if (n == 1 && m_model->array().columnCount() == 0)
                horizontalHeader()->setStretchLastSection(true);
            else
                horizontalHeader()->setStretchLastSection(false);
            resizeColumnToContents(c);
        }
    }
    viewport()->update();
}

void FwGrid::setColumnCount(int n)
{
    m_model->setColumnCount(n);
}

void FwGrid::setColumn(int column, const FwGridColumn &settings)
{
    m_model->setColumn(column, settings);
    applyColumnLayout();
}

const FwGridColumn &FwGrid::columnSettings(int column) const
{
    return m_model->column(column);
}

#define GONGSA_GRID_SET(member, value)           \
    FwGridColumn c = m_model->column(column);    \
    c.member = value;                            \
    setColumn(column, c)

void FwGrid::setColHeader(int column, const QString &text) { GONGSA_GRID_SET(header, text); }
void FwGrid::setColWidth(int column, int twips) { GONGSA_GRID_SET(widthTwips, twips); }
void FwGrid::setColAlignment(int column, int alignment) { GONGSA_GRID_SET(alignment, alignment); }
void FwGrid::setCaptionAlignment(int column, int alignment) { GONGSA_GRID_SET(captionAlignment, alignment); }
void FwGrid::setNumberFormat(int column, const QString &mask) { GONGSA_GRID_SET(numberFormat, mask); }
void FwGrid::setColVisible(int column, bool visible) { GONGSA_GRID_SET(visible, visible); }
void FwGrid::setColField(int column, const QString &resultColumn) { GONGSA_GRID_SET(field, resultColumn); }

#undef GONGSA_GRID_SET

void FwGrid::setColumnFields(const QStringList &resultColumns)
{
    for (int i = 0; i < resultColumns.size(); ++i)
        setColField(i, resultColumns[i]);
}

void FwGrid::setBackColorOdd(const QColor &color)
{
    m_model->setBackColorOdd(color);
}

void FwGrid::setRowHeightTwips(int twips)
{
    const int px = qMax(1, twipsToPixels(twips));
    verticalHeader()->setMinimumSectionSize(qMin(px, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(px);
}

void FwGrid::setHeadBold(bool bold)
{
    m_model->setHeadBold(bold);
    QFont f = horizontalHeader()->font();
    f.setBold(bold);
    horizontalHeader()->setFont(f);
}

void FwGrid::setSplitter(int columns, bool visible)
{
    m_splitter = qMax(0, columns);
    m_splitterVisible = visible;
    viewport()->update();
}

void FwGrid::clear()
{
    m_model->clear();
}

void FwGrid::load(const RowArray &array)
{
    m_model->load(array);
}

void FwGrid::append(const QString &text)
{
    m_model->append(text);
}

void FwGrid::afterAppend()
{
    const int last = m_model->rowCount() - 1;
    if (last < 0)
        return;
    int column = 0;
    while (column < m_model->columnCount() && isColumnHidden(column))
        ++column;
    scrollTo(m_model->index(last, qMin(column, m_model->columnCount() - 1)), QAbstractItemView::PositionAtBottom);
}

void FwGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    const int columns = splitterColumns();
    if (columns <= 0 || columns > m_model->columnCount())
        return;
    // The line sits after the last visible column of the first `columns`.
    int x = -1;
    for (int c = 0; c < columns; ++c) {
        if (!isColumnHidden(c))
            x = columnViewportPosition(c) + columnWidth(c);
    }
    if (x < 0)
        return;
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::WindowText), 2));
    p.drawLine(x - 1, 0, x - 1, viewport()->height());
}

} // namespace gongsa
