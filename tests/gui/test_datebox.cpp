// The masked date box and the window-side input helpers.

#include "shell/inputcontrols.h"
#include "shell/maskdatebox.h"
#include "shell/msgbox.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace gongsa;

class TestDateBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { MsgBox::setRecording(true); }
    void init() { MsgBox::takeShown(); }

    void emptyBoxShowsPromptsAndHyphens();
    void typedDigitsFillThePlaces();
    void setTextThroughTheMask_data();
    void setTextThroughTheMask();
    void selectionStartAndLength();
    void emptySelectedTextRestoresPrompts();
    void checkDate_data();
    void checkDate();
    void clearTextControlsEmptiesOnlyDateBoxes();
    void clearTextControlsWithoutDateBoxes();
    void selectAllText();
    void gotFocusComesAfterTheBoxsOwnFocusHandling();
};

void TestDateBox::emptyBoxShowsPromptsAndHyphens()
{
    MaskDateBox box;
    QCOMPARE(box.maskText(), QStringLiteral("____-__-__"));
    QCOMPARE(box.maskText().size(), 10);
    QCOMPARE(box.inputMask(), QStringLiteral("0000-00-00;_"));
    QCOMPARE(MaskDateBox::emptyText(), box.maskText());
}

void TestDateBox::typedDigitsFillThePlaces()
{
    MaskDateBox box;
    box.show();
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("2010"));
    QCOMPARE(box.maskText(), QStringLiteral("2010-__-__"));
    QTest::keyClicks(&box, QStringLiteral("0122"));
    QCOMPARE(box.maskText(), QStringLiteral("2010-01-22"));
    // Letters do not enter a digit place.
    box.setMaskText(QString());
    box.setSelStart(0);
    QTest::keyClicks(&box, QStringLiteral("ab1"));
    QCOMPARE(box.maskText(), QStringLiteral("1___-__-__"));
}

void TestDateBox::setTextThroughTheMask_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("date") << QStringLiteral("2010-01-22") << QStringLiteral("2010-01-22");
    QTest::newRow("empty") << QString() << QStringLiteral("____-__-__");
    QTest::newRow("partial") << QStringLiteral("2010-0") << QStringLiteral("2010-0_-__");
    QTest::newRow("prompts") << QStringLiteral("____-__-__") << QStringLiteral("____-__-__");
}

void TestDateBox::setTextThroughTheMask()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    MaskDateBox box;
    box.setMaskText(input);
    QCOMPARE(box.maskText(), text);
    QCOMPARE(box.maskText().size(), 10);
}

void TestDateBox::selectionStartAndLength()
{
    MaskDateBox box;
    box.setMaskText(QStringLiteral("2010-01-22"));
    box.setSelStart(5);
    QCOMPARE(box.selStart(), 5);
    QCOMPARE(box.selLength(), 0);
    box.setSelLength(2);
    QCOMPARE(box.selStart(), 5);
    QCOMPARE(box.selLength(), 2);
    QCOMPARE(box.selText(), QStringLiteral("01"));
    // Setting the start empties the selection.
    box.setSelStart(0);
    QCOMPARE(box.selLength(), 0);
    box.setSelLength(100);
    QCOMPARE(box.selLength(), 10);
}

void TestDateBox::emptySelectedTextRestoresPrompts()
{
    MaskDateBox box;
    box.setMaskText(QStringLiteral("2010-01-22"));
    box.setSelStart(5);
    box.setSelLength(2);
    box.setSelText(QString());
    QCOMPARE(box.maskText(), QStringLiteral("2010-__-22"));
    box.setSelStart(0);
    box.setSelLength(10);
    box.setSelText(QString());
    QCOMPARE(box.maskText(), QStringLiteral("____-__-__"));
    // Replacing with digits types them in.
    box.setSelStart(0);
    box.setSelLength(4);
    box.setSelText(QStringLiteral("2011"));
    QCOMPARE(box.maskText(), QStringLiteral("2011-__-__"));
}

void TestDateBox::checkDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty box") << QStringLiteral("____-__-__") << false;
    QTest::newRow("30 February") << QStringLiteral("2010-02-30") << false;
    QTest::newRow("13th month") << QStringLiteral("2010-13-01") << false;
    QTest::newRow("partial") << QStringLiteral("2010-02-__") << false;
    QTest::newRow("28 February") << QStringLiteral("2010-02-28") << true;
    QTest::newRow("leap day") << QStringLiteral("2012-02-29") << true;
}

void TestDateBox::checkDate()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(CheckDate(text), valid);
    const QList<MsgBox::Shown> shown = MsgBox::takeShown();
    if (valid) {
        QVERIFY(shown.isEmpty());
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("일자를 확인하세요..!!"));
        QCOMPARE(shown[0].title, QStringLiteral("다솜누리(주)"));
        QCOMPARE(shown[0].icon, MsgBox::Icon::Information);
    }
}

void TestDateBox::clearTextControlsEmptiesOnlyDateBoxes()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *start = new MaskDateBox(&window);
    auto *inner = new QWidget(&window);
    auto *end = new MaskDateBox(inner);
    auto *plain = new QLineEdit(&window);
    layout->addWidget(start);
    layout->addWidget(inner);
    layout->addWidget(plain);
    start->setMaskText(QStringLiteral("2010-01-01"));
    end->setMaskText(QStringLiteral("2010-01-31"));
    plain->setText(QStringLiteral("그대로"));
    ClearTextControls(&window);
    QCOMPARE(start->maskText(), QStringLiteral("____-__-__"));
    QCOMPARE(end->maskText(), QStringLiteral("____-__-__"));
    QCOMPARE(plain->text(), QStringLiteral("그대로"));
}

void TestDateBox::clearTextControlsWithoutDateBoxes()
{
    QWidget window;
    auto *plain = new QLineEdit(&window);
    plain->setText(QStringLiteral("abc"));
    ClearTextControls(&window);
    QCOMPARE(plain->text(), QStringLiteral("abc"));
    ClearTextControls(nullptr);
}

void TestDateBox::selectAllText()
{
    MaskDateBox box;
    box.setMaskText(QStringLiteral("2010-01-22"));
    box.setSelStart(3);
    SelectAllText(&box);
    QCOMPARE(box.selStart(), 0);
    QCOMPARE(box.selLength(), 10);
    QCOMPARE(box.maskText(), QStringLiteral("2010-01-22"));
    box.setMaskText(QString());
    SelectAllText(&box);
    QCOMPARE(box.selLength(), 10);
}

void TestDateBox::gotFocusComesAfterTheBoxsOwnFocusHandling()
{
    // A GotFocus handler that selects the text must keep its selection.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *box = new MaskDateBox(&window);
    layout->addWidget(first);
    layout->addWidget(box);
    box->setMaskText(QStringLiteral("2010-01-22"));
    connect(box, &MaskDateBox::gotFocus, box, [box] { SelectAllText(box); });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->selLength(), 10);
}

QTEST_MAIN(TestDateBox)
#include "test_datebox.moc"
