#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>

// The window program ends on SIGINT and SIGTERM within 3 s whatever it shows: the main
// window, or a message box of the start-up, which has a modal loop of its own. The program
// runs as a user starts it, a copy of it in a folder of its own that holds its lists.
class TstEncerramento : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sinal_data()
    {
        QTest::addColumn<bool>("caixaDeErro");
        QTest::addColumn<int>("sinal");
        QTest::newRow("start-up error box, SIGTERM") << true << int(SIGTERM);
        QTest::newRow("start-up error box, SIGINT") << true << int(SIGINT);
        QTest::newRow("main window, SIGTERM") << false << int(SIGTERM);
    }
    void sinal()
    {
        QFETCH(bool, caixaDeErro);
        QFETCH(int, sinal);
        QTemporaryDir pasta;
        const QString programa = pasta.filePath(QStringLiteral("zamdados"));
        QVERIFY(QFile::copy(QStringLiteral(ZAMDADOS_JANELA), programa));
        const QString hosts = pasta.filePath(QStringLiteral("ZamDados.Hosts.txt"));
        if (caixaDeErro) {
            // A list that cannot be read: an error box opens while the window is made.
            QVERIFY(QDir().mkpath(hosts));
        } else {
            QVERIFY(QDir().mkpath(pasta.filePath(QStringLiteral("dados/ZAM_DADOS"))));
            QFile lista(hosts);
            QVERIFY(lista.open(QIODevice::WriteOnly));
            lista.write(QFile::encodeName(pasta.filePath(QStringLiteral("dados"))) + "\r\n");
        }
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        processo.setProcessEnvironment(ambiente);
        processo.start(programa, {});
        QVERIFY(processo.waitForStarted());
        // Time to reach the box or the window; nothing here turns an event loop meanwhile.
        QThread::msleep(1500);
        QCOMPARE(processo.state(), QProcess::Running);
        QElapsedTimer relogio;
        relogio.start();
        ::kill(pid_t(processo.processId()), sinal);
        const bool terminou = processo.waitForFinished(3000);
        if (!terminou)
            processo.kill();
        QVERIFY2(terminou, qPrintable(QString::number(relogio.elapsed())));
        QCOMPARE(processo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(processo.exitCode(), 128 + sinal);
    }
};

QTEST_GUILESS_MAIN(TstEncerramento)
#include "tst_encerramento.moc"
