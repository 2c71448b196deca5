// SPDX-License-Identifier: GPL-3.0-or-later
// The number reader, the rounding and the byte conversions, as tables of texts and the
// numbers and bytes they must give; once more under a comma-decimal locale.
#include "state/number.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>

using duskvale::Field;

// Pins down how typed text becomes a number, how a number becomes a stored byte, and how a byte
// becomes text again. Qt Test runs a slot once per row that its partner with the _data suffix
// adds, and QFETCH picks up the row's values by column name, so name and type must agree on both
// sides. The locale and long-text slots have no table and build their inputs themselves. The
// reader is lenient and yields 0 where no number starts, while the byte conversion refuses text
// that is not a number throughout. The locale slot is the one that changes process-wide state, and
// it puts that back before it can skip.
class TestNumber : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readNumber_data();
    void readNumber();
    void readNumberUnderCommaLocale();
    void readNumberOfVeryLongText();
    void roundHalfEven_data();
    void roundHalfEven();
    void textToByte_data();
    void textToByte();
    void byteToText_data();
    void byteToText();
};

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

// The rows describe a reader that skips blanks, takes the longest start of the text that forms a
// number and ignores the rest. Where no number starts, the result is 0, so a 0 alone does not tell
// "0" from "abc12".
void TestNumber::readNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    QTest::newRow("plain") << QStringLiteral("7") << 7.0;
    QTest::newRow("leading blanks") << QStringLiteral("  7") << 7.0;
    QTest::newRow("decimal") << QStringLiteral("7.9") << 7.9;
    QTest::newRow("negative") << QStringLiteral("-3") << -3.0;
    QTest::newRow("plus sign") << QStringLiteral("+4") << 4.0;
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("letters first") << QStringLiteral("abc12") << 0.0;
    QTest::newRow("letters after") << QStringLiteral("12abc") << 12.0;
    QTest::newRow("x7") << QStringLiteral("x7") << 0.0;
    // Space, tab and line feed are dropped even between digits, so "1 2" is 12 and not 1. Carriage
    // return is not among them and ends the number.
    QTest::newRow("blank inside") << QStringLiteral("1 2") << 12.0;
    QTest::newRow("tab and line feed inside") << QStringLiteral("1\t2\n3") << 123.0;
    QTest::newRow("carriage return stops") << QStringLiteral("1\r2") << 1.0;
    QTest::newRow("blank after sign") << QStringLiteral("- 5") << -5.0;
    QTest::newRow("second point stops") << QStringLiteral("1.2.3") << 1.2;
    QTest::newRow("point only") << QStringLiteral(".") << 0.0;
    QTest::newRow("leading point") << QStringLiteral(".5") << 0.5;
    QTest::newRow("trailing point") << QStringLiteral("5.") << 5.0;
    QTest::newRow("exponent") << QStringLiteral("1e3") << 1000.0;
    QTest::newRow("capital exponent") << QStringLiteral("2E2") << 200.0;
    QTest::newRow("signed fraction exponent") << QStringLiteral("+.5e-3") << 0.0005;
    // An e counts only once a digit follows it, with or without a sign between; otherwise the
    // number ends before the e and the 1 stands.
    QTest::newRow("exponent without digits") << QStringLiteral("1e") << 1.0;
    QTest::newRow("exponent sign without digits") << QStringLiteral("1e+x") << 1.0;
    QTest::newRow("blank in exponent") << QStringLiteral("1 e 2") << 100.0;
    QTest::newRow("comma is no point") << QStringLiteral("7,9") << 7.0;
    QTest::newRow("two signs") << QStringLiteral("--5") << 0.0;
    QTest::newRow("sign only") << QStringLiteral("-") << 0.0;
    QTest::newRow("inf") << QStringLiteral("inf") << 0.0;
    QTest::newRow("infinity") << QStringLiteral("Infinity") << 0.0;
    QTest::newRow("nan") << QStringLiteral("nan") << 0.0;
    // The leading 0 is read and the x ends the number, so the result is 0 and not 16.
    QTest::newRow("hex prefix") << QStringLiteral("0x10") << 0.0;
    QTest::newRow("basic hex") << QStringLiteral("&H10") << 0.0;
    QTest::newRow("too large") << QStringLiteral("1e999") << kInf;
    QTest::newRow("too large negative") << QStringLiteral("-1e999") << -kInf;
    // This exponent has twenty digits and does not fit a 64-bit integer. It must still act as a
    // huge exponent and not wrap round to a small or negative one.
    QTest::newRow("huge exponent") << QStringLiteral("1e99999999999999999999") << kInf;
    QTest::newRow("too small") << QStringLiteral("1e-999") << 0.0;
    QTest::newRow("largest double")
        << QStringLiteral("1.7976931348623157e308") << std::numeric_limits<double>::max();
    QTest::newRow("just past the largest") << QStringLiteral("1.8e308") << kInf;
    QTest::newRow("leading zeros") << QStringLiteral("007") << 7.0;
    QTest::newRow("zeros after point") << QStringLiteral("0.005") << 0.005;
    // Decimal digits of every script count, worth their value.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << 12.0;
    QTest::newRow("fullwidth digits") << QStringLiteral("\uFF11") << 1.0;
    QTest::newRow("fullwidth with point and exponent")
        << QStringLiteral("\uFF11.\uFF15e\uFF12") << 150.0;
    // Digits from different scripts may share one number: ASCII 1, Arabic-Indic 2 and Devanagari 4
    // give 124.
    QTest::newRow("scripts mixed") << QStringLiteral("1\u0662\u096A") << 124.0;
    // Each of these digits takes two UTF-16 units, so the reader has to join a surrogate pair
    // before it asks for the digit's value: 1, then 0, gives 10.
    QTest::newRow("digit beyond the BMP") << QStringLiteral("\U0001D7D9\U0001D7D8") << 10.0;
    // 0xD835 is the first half of such a pair with nothing behind it. It ends the number, and the
    // 7 before it is kept.
    QTest::newRow("lone surrogate stops") << QStringLiteral("7") + QChar(0xD835) << 7.0;
    QTest::newRow("superscript is no decimal digit") << QStringLiteral("\u00B2") << 0.0;
    QTest::newRow("circled is no decimal digit") << QStringLiteral("\u2460") << 0.0;
    // The literal is split because a hex escape takes every hex digit that follows: "\x025" would
    // be one character instead of \x02 and a 5.
    QTest::newRow("control characters") << QStringLiteral(
                                               "\x01\x02"
                                               "5")
                                        << 0.0;
    QTest::newRow("no-break space is not skipped") << QStringLiteral("\u00A07") << 0.0;
}

void TestNumber::readNumber() {
    QFETCH(QString, text);
    QFETCH(double, number);
    QCOMPARE(duskvale::ReadNumber(text), number);
}

// Both the Qt default locale and the C locale can turn the decimal point into a comma, so both are
// switched. "7,9" must still stop at the comma and give 7.
void TestNumber::readNumberUnderCommaLocale() {
    // A default-constructed QLocale copies the current default, so this has to come before
    // setDefault.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Returns null and changes nothing if the locale is not installed. The pointer is only tested
    // for null further down, since a later setlocale call may overwrite the string behind it.
    const char* cLocale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    QCOMPARE(duskvale::ReadNumber(u"7.9"), 7.9);
    QCOMPARE(duskvale::ReadNumber(u"7,9"), 7.0);
    QCOMPARE(duskvale::ReadNumber(u"+.5e-3"), 0.0005);
    // Both locales are reset ahead of the skip, because QSKIP leaves the function at once and the
    // slots that follow share the process.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(previous);
    if (!cLocale)
        QSKIP("de_DE.UTF-8 is not generated on this machine; Qt's default locale was German");
}

// Length alone must not change the result: 100000 nines overflow to infinity, a 1 after 100000
// zeros behind the point underflows to 0, and long runs of letters or blanks are passed over as in
// short texts.
void TestNumber::readNumberOfVeryLongText() {
    QCOMPARE(duskvale::ReadNumber(QString(100000, u'9')), kInf);
    QCOMPARE(duskvale::ReadNumber(QStringLiteral("0.") + QString(100000, u'0') + u'1'), 0.0);
    // More digits than a double holds: 1.000…0001 rounds to 1.
    QCOMPARE(duskvale::ReadNumber(QStringLiteral("1.") + QString(2000, u'0') + u'1'), 1.0);
    QCOMPARE(duskvale::ReadNumber(QStringLiteral("12") + QString(100000, u'x')), 12.0);
    QCOMPARE(duskvale::ReadNumber(QString(100000, u' ') + u'3'), 3.0);
}

// A value halfway between two integers goes to the even one, so 2.5 falls to 2 while 3.5 rises to
// 4.
void TestNumber::roundHalfEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    QTest::newRow("15.5") << 15.5 << 16.0;
    QTest::newRow("14.5") << 14.5 << 14.0;
    QTest::newRow("4.5") << 4.5 << 4.0;
    QTest::newRow("7.9") << 7.9 << 8.0;
    QTest::newRow("7.1") << 7.1 << 7.0;
    // The result may be negative zero, which compares equal to 0.0.
    QTest::newRow("-0.5") << -0.5 << 0.0;
    QTest::newRow("-1.5") << -1.5 << -2.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    // The largest double below 0.5. Adding 0.5 and taking the floor would give 1, because the sum
    // itself rounds up to 1.0.
    QTest::newRow("0.49999999999999994") << 0.49999999999999994 << 0.0;
    // This is 2^52 + 1. Doubles of this size have no fraction bits left, so the value is already
    // whole.
    QTest::newRow("large") << 4503599627370497.0 << 4503599627370497.0;
}

void TestNumber::roundHalfEven() {
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(duskvale::RoundHalfEven(value), rounded);
}

// The text is read, rounded half to even, lowered by one for Lives, and only then held against 0
// to 255. -1 can stand for "no byte" because it lies outside that range.
void TestNumber::textToByte_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byte");  // -1: no byte
    const int hearts = int(Field::Hearts), lives = int(Field::Lives), stage = int(Field::Stage);
    // Only a text that is wholly a number has a byte.
    QTest::newRow("empty has none") << hearts << QString() << -1;
    QTest::newRow("blanks have none") << hearts << QStringLiteral(" \t") << -1;
    QTest::newRow("letters have none") << hearts << QStringLiteral("ab") << -1;
    QTest::newRow("l6 has none") << hearts << QStringLiteral("l6") << -1;
    QTest::newRow("O9 has none") << hearts << QStringLiteral("O9") << -1;
    // ReadNumber gives 12 for this text, but here the unread rest rules it out.
    QTest::newRow("12abc has none") << hearts << QStringLiteral("12abc") << -1;
    QTest::newRow("1e has none") << hearts << QStringLiteral("1e") << -1;
    QTest::newRow("sign alone has none") << hearts << QStringLiteral("-") << -1;
    QTest::newRow("point alone has none") << hearts << QStringLiteral(".") << -1;
    QTest::newRow("blanks around 7") << hearts << QStringLiteral(" 7\n") << 7;
    QTest::newRow("fullwidth 12") << hearts << QStringLiteral("\uFF11\uFF12") << 12;
    QTest::newRow("1e2") << hearts << QStringLiteral("1e2") << 100;
    QTest::newRow("5. is 5") << hearts << QStringLiteral("5.") << 5;
    QTest::newRow("7.9 is 8") << stage << QStringLiteral("7.9") << 8;
    QTest::newRow("4.5 is 4") << stage << QStringLiteral("4.5") << 4;
    QTest::newRow("2.5 is 2") << stage << QStringLiteral("2.5") << 2;
    QTest::newRow("255") << hearts << QStringLiteral("255") << 255;
    // Rounding comes before the range check: 255.5 is a tie, goes to the even 256 and no longer
    // fits. By the same order -0.5 becomes 0 and does fit.
    QTest::newRow("255.5 has none") << hearts << QStringLiteral("255.5") << -1;
    QTest::newRow("256 has none") << hearts << QStringLiteral("256") << -1;
    QTest::newRow("-1 has none") << hearts << QStringLiteral("-1") << -1;
    QTest::newRow("-0.5 is 0") << hearts << QStringLiteral("-0.5") << 0;
    QTest::newRow("1e999 has none") << hearts << QStringLiteral("1e999") << -1;
    QTest::newRow("lives 3 is 2") << lives << QStringLiteral("3") << 2;
    QTest::newRow("lives 1 is 0") << lives << QStringLiteral("1") << 0;
    QTest::newRow("lives 50 is 49") << lives << QStringLiteral("50") << 49;
    QTest::newRow("lives 0 has none") << lives << QStringLiteral("0") << -1;
    // 2.5 rounds to 2 and then loses one, giving 1. Subtracting first would give 1.5, which rounds
    // to 2.
    QTest::newRow("lives 2.5 rounds first") << lives << QStringLiteral("2.5") << 1;
    // For Lives the accepted numbers run from 1 to 256, one above the byte, so 256 fits here
    // although it has no byte under Hearts.
    QTest::newRow("lives 256 is 255") << lives << QStringLiteral("256") << 255;
}

void TestNumber::textToByte() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(int, byte);
    const auto result = duskvale::TextToByte(Field(field), text);
    QCOMPARE(result ? int(*result) : -1, byte);
}

void TestNumber::byteToText_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("text");
    QTest::newRow("stage 0") << int(Field::Stage) << 0 << QStringLiteral("0");
    QTest::newRow("stage 7") << int(Field::Stage) << 7 << QStringLiteral("7");
    QTest::newRow("stage 255") << int(Field::Stage) << 255 << QStringLiteral("255");
    QTest::newRow("hearts 150 in full") << int(Field::Hearts) << 150 << QStringLiteral("150");
    QTest::newRow("lives 0 shows 1") << int(Field::Lives) << 0 << QStringLiteral("1");
    QTest::newRow("lives 2 shows 3") << int(Field::Lives) << 2 << QStringLiteral("3");
    QTest::newRow("lives 255 shows 256") << int(Field::Lives) << 255 << QStringLiteral("256");
}

// Checks both directions with one row: the expected text is also the input for the way back. For
// Lives, byte 255 gives "256", and 256 less one is 255 again.
void TestNumber::byteToText() {
    QFETCH(int, field);
    QFETCH(int, byte);
    QFETCH(QString, text);
    QCOMPARE(duskvale::ByteToText(Field(field), std::uint8_t(byte)), text);
    // Every byte's text is saved as the same byte again.
    const auto back = duskvale::TextToByte(Field(field), text);
    // QVERIFY leaves the function when there is no byte, so the dereference below is reached only
    // with a value.
    QVERIFY(back);
    QCOMPARE(int(*back), byte);
}

// Supplies main with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestNumber)
#include "test_number.moc"
