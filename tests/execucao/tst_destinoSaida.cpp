#include "execucao/destinoSaida.h"
#include "platform/erros.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The command line's output file: put in place only when written whole and not stopped.
class TstDestinoSaida : public QObject
{
    Q_OBJECT

private:
    static QByteArray conteudo(const QString &arquivo)
    {
        QFile lido(arquivo);
        return lido.open(QIODevice::ReadOnly) ? lido.readAll() : QByteArray("(unreadable)");
    }

private Q_SLOTS:
    // Stopped part way (a signal while the last of a large result is written), or dropped:
    // the old file stays as it was, nothing is left beside it; whole, it replaces the old one.
    void substituicao_data()
    {
        QTest::addColumn<int>("interromperApos");
        QTest::addColumn<bool>("descartar");
        QTest::addColumn<bool>("substitui");
        QTest::newRow("whole") << -1 << false << true;
        QTest::newRow("stopped part way") << 3 << false << false;
        QTest::newRow("dropped") << -1 << true << false;
    }
    void substituicao()
    {
        QFETCH(int, interromperApos);
        QFETCH(bool, descartar);
        QFETCH(bool, substitui);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("saida.csv"));
        {
            QFile velho(arquivo);
            QVERIFY(velho.open(QIODevice::WriteOnly));
            velho.write("old\n");
        }
        // Lines larger than the destination's own buffer, so that each reaches the file.
        const QByteArray linha(100 * 1024, 'x');
        TDestinoSaida destino(arquivo);
        destino.abrir();
        int escritas = 0;
        destino.interromperQuando(
            [&]() { return interromperApos >= 0 && escritas >= interromperApos; });
        bool falhou = false;
        for (int i = 0; i < 6 && !falhou; ++i, ++escritas)
            falhou = destino.write(linha) != linha.size();
        QCOMPARE(falhou, interromperApos >= 0);
        QCOMPARE(destino.falhou(), falhou);
        if (falhou) {
            QVERIFY(destino.interrompido());
            QCOMPARE(destino.errorString(),
                     QStringLiteral("Não foi possível gravar %1: interrompido").arg(arquivo));
            QVERIFY_THROWS_EXCEPTION(EZamErro, destino.concluir());
        } else if (descartar) {
            destino.descartar();
        } else {
            destino.concluir();
        }
        QCOMPARE(conteudo(arquivo), substitui ? linha.repeated(6) : QByteArray("old\n"));
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("saida.csv")});
    }
};

QTEST_GUILESS_MAIN(TstDestinoSaida)
#include "tst_destinoSaida.moc"
