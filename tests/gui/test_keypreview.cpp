// The keyboard convention of the work windows: Enter moves the focus once and
// still reaches the control; Esc, F4 and F9 run their actions with the buttons
// disabled; nothing presses a default button.

#include "shell/keypreview.h"
#include "shell/maskdatebox.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace gongsa;

namespace {

// A line edit that notes the key presses it receives.
class NotingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        keys.append(e->key());
        QLineEdit::keyPressEvent(e);
    }
};

struct Counts {
    int escape = 0, f4 = 0, f9 = 0, other = 0;
};

// A work window: three boxes in a nested frame, and the three buttons.
struct WorkWindow {
    explicit WorkWindow(bool dialog = false)
    {
        window = dialog ? new QDialog : new QWidget;
        auto *layout = new QVBoxLayout(window);
        auto *frame = new QWidget(window);
        auto *inner = new QVBoxLayout(frame);
        a = new NotingEdit(frame);
        b = new NotingEdit(frame);
        date = new MaskDateBox(frame);
        inner->addWidget(a);
        inner->addWidget(b);
        inner->addWidget(date);
        layout->addWidget(frame);
        ok = new QPushButton(QStringLiteral("조회(F9)"), window);
        cancel = new QPushButton(QStringLiteral("취소(Esc)"), window);
        exit = new QPushButton(QStringLiteral("종료(F4)"), window);
        for (QPushButton *p : {ok, cancel, exit})
            layout->addWidget(p);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++clicked; });
        installKeyPreview(window, WorkWindowKeys{[this] { ++counts.escape; }, [this] { ++counts.f4; },
                                                 [this] { ++counts.f9; },
                                                 [this](QKeyEvent *) { ++counts.other; }});
    }
    ~WorkWindow() { delete window; }

    bool showActive()
    {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    QWidget *window;
    NotingEdit *a, *b;
    MaskDateBox *date;
    QPushButton *ok, *cancel, *exit;
    Counts counts;
    int clicked = 0;
};

} // namespace

class TestKeyPreview : public QObject {
    Q_OBJECT
private slots:
    void enterMovesFocusOnceAndStillReachesTheControl_data();
    void enterMovesFocusOnceAndStillReachesTheControl();
    void enterStillClimbsToTheDialog();
    void keysRunActionsWithDisabledButtons_data();
    void keysRunActionsWithDisabledButtons();
    void otherKeysAreNotHandled();
    void mdiChildWindowPreviewsItsKeys();
    void windowsWithoutPreviewAreLeftAlone();
};

void TestKeyPreview::enterMovesFocusOnceAndStillReachesTheControl_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TestKeyPreview::enterMovesFocusOnceAndStillReachesTheControl()
{
    QFETCH(int, key);
    WorkWindow w;
    QVERIFY(w.showActive());
    w.a->setFocus();
    QCOMPARE(QApplication::focusWidget(), w.a);
    QTest::keyClick(w.a, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // One step on, although the line edit let the key climb to its parents.
    QCOMPARE(QApplication::focusWidget(), w.b);
    QCOMPARE(w.a->keys, QList<int>{key});
    QVERIFY(w.b->keys.isEmpty());
    QTest::keyClick(w.b, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), w.date);
    QCOMPARE(w.b->keys, QList<int>{key});
    // The date box's own key handler sees the Enter too.
    QList<int> dateKeys;
    connect(w.date, &MaskDateBox::keyDown, w.date, [&](QKeyEvent *e) { dateKeys.append(e->key()); });
    QTest::keyClick(w.date, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), w.ok);
    QCOMPARE(dateKeys, QList<int>{key});
    QCOMPARE(w.counts.other, 3);
}

void TestKeyPreview::enterStillClimbsToTheDialog()
{
    // The guard against moving the focus twice does not swallow the key: in a
    // plain dialog the Return that climbs out of the line edit still reaches
    // the dialog, which presses its default button once. (The job window
    // ignores Return itself; its tests show no button is pressed there.)
    WorkWindow w(true);
    QVERIFY(w.showActive());
    w.a->setFocus();
    QTest::keyClick(w.a, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.b);
    QCOMPARE(w.a->keys, QList<int>{Qt::Key_Return});
    QCOMPARE(w.clicked, 1);
}

void TestKeyPreview::keysRunActionsWithDisabledButtons_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("escape");
    QTest::addColumn<int>("f4");
    QTest::addColumn<int>("f9");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 1 << 0 << 0;
    QTest::newRow("F4") << int(Qt::Key_F4) << 0 << 1 << 0;
    QTest::newRow("F9") << int(Qt::Key_F9) << 0 << 0 << 1;
}

void TestKeyPreview::keysRunActionsWithDisabledButtons()
{
    QFETCH(int, key);
    QFETCH(int, escape);
    QFETCH(int, f4);
    QFETCH(int, f9);
    WorkWindow w;
    for (QPushButton *p : {w.ok, w.cancel, w.exit})
        p->setEnabled(false);
    QVERIFY(w.showActive());
    w.b->setFocus();
    QTest::keyClick(w.b, Qt::Key(key));
    QCOMPARE(w.counts.escape, escape);
    QCOMPARE(w.counts.f4, f4);
    QCOMPARE(w.counts.f9, f9);
    QCOMPARE(QApplication::focusWidget(), w.b);  // no focus move
    QCOMPARE(w.b->keys, QList<int>{key});        // and the control still gets it
}

void TestKeyPreview::otherKeysAreNotHandled()
{
    WorkWindow w;
    QVERIFY(w.showActive());
    w.a->setFocus();
    QTest::keyClick(w.a, Qt::Key_F10);
    QTest::keyClick(w.a, Qt::Key_A);
    QCOMPARE(w.counts.escape + w.counts.f4 + w.counts.f9, 0);
    QCOMPARE(QApplication::focusWidget(), w.a);
    QCOMPARE(w.a->text(), QStringLiteral("a"));
    QCOMPARE(w.counts.other, 2);
}

void TestKeyPreview::mdiChildWindowPreviewsItsKeys()
{
    QMdiArea area;
    auto *child = new QWidget;
    auto *layout = new QVBoxLayout(child);
    auto *a = new NotingEdit(child);
    auto *b = new NotingEdit(child);
    layout->addWidget(a);
    layout->addWidget(b);
    int f9 = 0;
    installKeyPreview(child, WorkWindowKeys{{}, {}, [&] { ++f9; }, {}});
    area.addSubWindow(child)->show();
    area.show();
    area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), b);
    QTest::keyClick(b, Qt::Key_F9);
    QCOMPARE(f9, 1);
}

void TestKeyPreview::windowsWithoutPreviewAreLeftAlone()
{
    WorkWindow w;
    QWidget other;
    auto *layout = new QVBoxLayout(&other);
    auto *x = new NotingEdit(&other);
    auto *y = new NotingEdit(&other);
    layout->addWidget(x);
    layout->addWidget(y);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    x->setFocus();
    QTest::keyClick(x, Qt::Key_Return);
    QTest::keyClick(x, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), x);
    QCOMPARE(w.counts.escape, 0);
    QCOMPARE(w.counts.other, 0);
}

QTEST_MAIN(TestKeyPreview)
#include "test_keypreview.moc"
