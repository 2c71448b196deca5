// SPDX-License-Identifier: GPL-3.0-or-later
// A bare usb2snes client for the tests: connects to ws://127.0.0.1:PORT and sends its steps in
// order, printing each message that comes back on a line of its own ("text: " and the JSON made
// compact, "binary: " and the bytes in hex) and, when the server closes, "closed: CODE REASON".
// A step is a JSON request sent as a text message ('{' first), "bin:HEX" (a binary message),
// "wait:MS" (read what comes for MS milliseconds), "bytes:N:MS" (read until N more binary bytes
// came, at most MS milliseconds; status 1 if they did not), or "texts:N:MS" (likewise for N more
// text messages). The program ends after its last step
// with status 0, or 1 when the connection could not be made or closed before the steps were done.
// Usage: usb2snes_command PORT STEP...
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTextStream>
#include <QWebSocket>

#include <functional>

namespace {

QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        Out() << "Usage: usb2snes_command PORT STEP...\n";
        return 2;
    }
    QWebSocket socket;
    qsizetype binaryBytes = 0;
    qsizetype texts = 0;
    bool closed = false;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
        ++texts;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        Out() << "text: "
              << (document.isNull() ? text
                                    : QString::fromUtf8(document.toJson(QJsonDocument::Compact)))
              << Qt::endl;
    });
    QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [&](const QByteArray& bytes) {
        binaryBytes += bytes.size();
        Out() << "binary: " << bytes.toHex() << Qt::endl;
    });
    QObject::connect(&socket, &QWebSocket::disconnected, [&] {
        closed = true;
        Out() << "closed: " << int(socket.closeCode()) << ' ' << socket.closeReason() << Qt::endl;
    });
    const auto runFor = [&](int ms, const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && !closed && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return done();
    };
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(arguments[0])));
    if (!runFor(5000, [&] { return socket.state() == QAbstractSocket::ConnectedState; })) {
        Out() << "no connection: " << socket.errorString() << Qt::endl;
        return 1;
    }
    for (const QString& step : arguments.mid(1)) {
        if (closed) return 1;
        if (step.startsWith(u'{')) {
            socket.sendTextMessage(step);
        } else if (step.startsWith(u"bin:")) {
            socket.sendBinaryMessage(QByteArray::fromHex(step.mid(4).toLatin1()));
        } else if (step.startsWith(u"wait:")) {
            runFor(step.mid(5).toInt(), [] { return false; });
        } else if (step.startsWith(u"bytes:") || step.startsWith(u"texts:")) {
            const QStringList parts = step.split(u':');
            qsizetype& count = step.startsWith(u"bytes:") ? binaryBytes : texts;
            const qsizetype wanted = count + parts.value(1).toInt();
            if (!runFor(parts.value(2).toInt(), [&] { return count >= wanted; })) return 1;
        } else {
            Out() << "unknown step: " << step << Qt::endl;
            return 2;
        }
    }
    socket.flush();
    runFor(20, [] { return false; });
    QObject::disconnect(&socket, nullptr, nullptr, nullptr);
    return 0;
}
