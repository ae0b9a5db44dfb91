#pragma once

#include <QTest>

// Register 06B's writes as the protocol gives them, for the command's text and for what the
// engineering panel puts on the line: columns value and bytes.
inline void AddRegisterWriteRows()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("0") << 0 << QByteArray("W R06B:00\r");
    QTest::newRow("10") << 10 << QByteArray("W R06B:0A\r");
    QTest::newRow("64, Felso's start") << 64 << QByteArray("W R06B:40\r");
    QTest::newRow("128, Also's start") << 128 << QByteArray("W R06B:80\r");
    QTest::newRow("255") << 255 << QByteArray("W R06B:FF\r");
}
