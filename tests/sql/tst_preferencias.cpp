#include "sql/preferenciasSql.h"
#include "support/arquivosTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TstPreferencias : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FPasta;
    int FCaso = 0;
    // A file of its own for every case: nothing read by one case is another's.
    QString FArquivo;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FPasta.isValid());
        // Nothing of this test goes near the user's own files.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FPasta.filePath("config")));
    }

    void init()
    {
        FArquivo = FPasta.filePath(QStringLiteral("caso%1/janela-sql.ini").arg(++FCaso));
    }

    // What the file says, as the window takes it: a value that makes no sense is no value.
    void ler_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        // -1 none, 0 by database, 1 by result, 2 by difference.
        QTest::addColumn<int>("agrupamento");
        QTest::addColumn<QSize>("tamanho");

        QTest::newRow("everything")
            << QByteArray("[General]\nagrupamento=base\nlargura=1000\naltura=640\n") << 0
            << QSize(1000, 640);
        QTest::newRow("by result, no size")
            << QByteArray("[General]\nagrupamento=resultado\n") << 1 << QSize();
        QTest::newRow("by difference")
            << QByteArray("[General]\nagrupamento=diferenca\n") << 2 << QSize();
        QTest::newRow("an empty file") << QByteArray() << -1 << QSize();
        QTest::newRow("a grouping of another kind")
            << QByteArray("[General]\nagrupamento=valor\nlargura=900\naltura=600\n") << -1
            << QSize(900, 600);
        QTest::newRow("a width that is no number")
            << QByteArray("[General]\nagrupamento=base\nlargura=larga\naltura=600\n") << 0
            << QSize();
        QTest::newRow("a negative width")
            << QByteArray("[General]\nlargura=-900\naltura=600\n") << -1 << QSize();
        QTest::newRow("a height of zero")
            << QByteArray("[General]\nlargura=900\naltura=0\n") << -1 << QSize();
        QTest::newRow("a width without a height")
            << QByteArray("[General]\nlargura=900\n") << -1 << QSize();
        QTest::newRow("not an INI file at all")
            << QByteArray("\x00\xff\xfe", 3) + QByteArray(" binário \n\n=====") << -1 << QSize();
    }
    void ler()
    {
        QFETCH(QByteArray, conteudo);
        QFETCH(int, agrupamento);
        QFETCH(QSize, tamanho);
        QVERIFY(QDir().mkpath(QFileInfo(FArquivo).path()));
        escreverArquivo(FArquivo, conteudo);

        const TPreferenciasSql preferencias(FArquivo);
        QCOMPARE(preferencias.agrupamento(),
                 agrupamento < 0 ? std::nullopt : std::optional<int>(agrupamento));
        QCOMPARE(preferencias.tamanho(),
                 tamanho.isValid() ? std::optional<QSize>(tamanho) : std::nullopt);
    }

    // No file yet: nothing kept. What is written is read back by the next opening, the
    // folder made when it is missing; a size that is not valid leaves the one kept before.
    void gravarELer()
    {
        QVERIFY(!QFileInfo::exists(QFileInfo(FArquivo).path()));
        {
            TPreferenciasSql preferencias(FArquivo);
            QCOMPARE(preferencias.agrupamento(), std::nullopt);
            QCOMPARE(preferencias.tamanho(), std::nullopt);
            preferencias.gravar(2, QSize(1000, 640));
        }
        QVERIFY(QFileInfo::exists(FArquivo));
        {
            TPreferenciasSql preferencias(FArquivo);
            QCOMPARE(preferencias.agrupamento(), std::optional<int>(2));
            QCOMPARE(preferencias.tamanho(), std::optional<QSize>(QSize(1000, 640)));
            preferencias.gravar(1, QSize());
            QCOMPARE(preferencias.tamanho(), std::optional<QSize>(QSize(1000, 640)));
        }
        const TPreferenciasSql depois(FArquivo);
        QCOMPARE(depois.agrupamento(), std::optional<int>(1));
        QCOMPARE(depois.tamanho(), std::optional<QSize>(QSize(1000, 640)));
    }

    // A file that cannot be read or written is reported, and the values given stay for this
    // opening.
    void naoGravavel()
    {
        // A folder where the file should be.
        QVERIFY(QDir().mkpath(FArquivo));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Preferências da janela SQL não lidas"));
        TPreferenciasSql preferencias(FArquivo);
        QCOMPARE(preferencias.agrupamento(), std::nullopt);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Preferências da janela SQL não gravadas"));
        preferencias.gravar(0, QSize(900, 600));
        QCOMPARE(preferencias.agrupamento(), std::optional<int>(0));
        QCOMPARE(preferencias.tamanho(), std::optional<QSize>(QSize(900, 600)));
        QVERIFY(QFileInfo(FArquivo).isDir());
    }

    // The place the window uses by default is the user's configuration folder, never the
    // program's, nor the data folder of the history.
    void arquivoPadrao()
    {
        const QString arquivo = TPreferenciasSql::arquivoPadrao();
        QCOMPARE(arquivo, FPasta.filePath("config") + u'/' + QCoreApplication::applicationName() +
                              "/janela-sql.ini");
        QVERIFY(!arquivo.startsWith(QCoreApplication::applicationDirPath()));
    }
};

QTEST_GUILESS_MAIN(TstPreferencias)
#include "tst_preferencias.moc"
