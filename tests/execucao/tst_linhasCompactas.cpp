#include "execucao/formatosSaida.h"
#include "execucao/gravadorRegistros.h"
#include "execucao/linhasCompactas.h"
#include "execucaoEscrita.h"
#include "platform/erros.h"
#include "support/execucaoTeste.h"

#include <QBuffer>
#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

std::vector<QStringList> lerTodas(const TLinhasCompactas &compactas)
{
    std::vector<QStringList> linhas;
    TLinhasCompactas::TLeitor leitor(compactas);
    QStringList linha;
    while (leitor.proxima(linha))
        linhas.push_back(linha);
    return linhas;
}

// The values a row of the tests may hold: a NULL beside the empty text, text outside Latin-1,
// the separators of the formats, a line break, a value longer than the pieces the temporary
// file is read in.
QStringList linhaDeTeste(int n)
{
    QStringList linha{QString::number(n), QString(), QStringLiteral(""),
                      QStringLiteral("łódź Ω 😀 ç"), QStringLiteral("a;\"b\"\r\nc")};
    if (n % 1000 == 7)
        linha[4] = QString(300 * 1024, QChar(u'é'));
    return linha;
}

// The same outcome with its rows as values and as compact rows.
TResultadoBase comoCompacto(const TResultadoBase &original, qint64 limiteMemoria)
{
    TResultadoBase compacto = original;
    const int colunas =
        original.linhas.empty() ? int(original.campos.size()) : int(original.linhas.front().size());
    auto linhas = std::make_shared<TLinhasCompactas>(colunas, limiteMemoria);
    for (const TLinhaTexto linha : original.linhas)
        linhas->adicionar(linha);
    linhas->concluir();
    compacto.linhas.clear();
    compacto.compactas = std::move(linhas);
    return compacto;
}

QByteArray escrever(TFormatoSaida formato, TAgrupamentoSaida agrupamento,
                    std::vector<TResultadoBase> resultados)
{
    QBuffer saida;
    saida.open(QIODevice::WriteOnly);
    TGravadorResultados gravador(formato, agrupamento, saida);
    // Two batches, the later database first, as the engine may hand them over.
    std::vector<TResultadoBase> primeiro(std::make_move_iterator(resultados.begin() + 2),
                                         std::make_move_iterator(resultados.end()));
    std::vector<TResultadoBase> segundo(std::make_move_iterator(resultados.begin()),
                                        std::make_move_iterator(resultados.begin() + 2));
    const TExecucaoEmLotes execucao = execucaoEmLotes({primeiro, segundo});
    for (const std::vector<int> &lote : execucao.lotes)
        gravador.adicionar(execucao.execucao, lote);
    gravador.concluir(execucao.execucao);
    return saida.data();
}

} // namespace

class TstLinhasCompactas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every value comes back as it went, NULL apart from the empty text, in memory and through
    // the temporary file (pieces, values larger than a piece), and a second reading gives the
    // same rows.
    void idaEVolta_data()
    {
        QTest::addColumn<int>("quantas");
        QTest::addColumn<qint64>("limite");
        QTest::addColumn<bool>("emArquivo");
        QTest::newRow("no row") << 0 << TLinhasCompactas::limitePadrao << false;
        QTest::newRow("in memory") << 50 << TLinhasCompactas::limitePadrao << false;
        QTest::newRow("in the file from the first row") << 50 << qint64(0) << true;
        QTest::newRow("in the file, many pieces") << 3000 << qint64(64 * 1024) << true;
    }
    void idaEVolta()
    {
        QFETCH(int, quantas);
        QFETCH(qint64, limite);
        QFETCH(bool, emArquivo);
        TLinhasCompactas compactas(5, limite);
        std::vector<QStringList> esperadas;
        for (int n = 0; n < quantas; ++n) {
            esperadas.push_back(linhaDeTeste(n));
            compactas.adicionar(esperadas.back());
        }
        compactas.concluir();
        QCOMPARE(compactas.quantas(), qint64(quantas));
        QCOMPARE(compactas.emArquivo(), emArquivo);
        for (int leitura = 0; leitura < 2; ++leitura) {
            const std::vector<QStringList> lidas = lerTodas(compactas);
            QCOMPARE(lidas.size(), esperadas.size());
            for (std::size_t i = 0; i < lidas.size(); ++i) {
                QCOMPARE(lidas[i], esperadas[i]);
                QVERIFY(lidas[i][1].isNull());
                QVERIFY(!lidas[i][2].isNull());
            }
        }
    }

    // The temporary file goes where the system keeps them and goes with the rows; one that
    // cannot be made is an error, not rows lost.
    void arquivoTemporario()
    {
        QTemporaryDir pasta;
        const QByteArray antes = qgetenv("TMPDIR");
        const auto restaurar = qScopeGuard([&]() { qputenv("TMPDIR", antes); });
        qputenv("TMPDIR", pasta.path().toLocal8Bit());
        {
            TLinhasCompactas compactas(5, 0);
            compactas.adicionar(linhaDeTeste(1));
            compactas.concluir();
            QVERIFY(compactas.emArquivo());
            QCOMPARE(lerTodas(compactas), std::vector<QStringList>{linhaDeTeste(1)});
        }
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        qputenv("TMPDIR", pasta.filePath(QStringLiteral("nao-existe")).toLocal8Bit());
        TLinhasCompactas compactas(5, 0);
        try {
            compactas.adicionar(linhaDeTeste(1));
            QFAIL("rows went nowhere without an error");
        } catch (const EZamErro &erro) {
            QVERIFY2(erro.mensagem().contains(QStringLiteral("nao-existe")),
                     qPrintable(erro.mensagem()));
        }
    }

    // Every format writes the same bytes whether the rows of a database are values or
    // compact rows (kept in memory or in the file): by database, by result, with a failure,
    // NULL, empty texts, separators and line breaks among the values.
    void mesmaSaida_data()
    {
        QTest::addColumn<int>("formato");
        QTest::addColumn<int>("agrupamento");
        QTest::addColumn<qint64>("limite");
        for (const auto &[nomeFormato, formato] :
             {std::pair{"csv", TFormatoSaida::Csv}, std::pair{"jsonl", TFormatoSaida::Jsonl},
              std::pair{"tabela", TFormatoSaida::Tabela}}) {
            for (const auto &[nomeGrupo, agrupamento] :
                 {std::pair{"base", TAgrupamentoSaida::Base},
                  std::pair{"resultado", TAgrupamentoSaida::Resultado}}) {
                for (const qint64 limite : {qint64(0), TLinhasCompactas::limitePadrao})
                    QTest::addRow("%s by %s, %s", nomeFormato, nomeGrupo,
                                  limite == 0 ? "in the file" : "in memory")
                        << int(formato) << int(agrupamento) << limite;
            }
        }
    }
    void mesmaSaida()
    {
        QFETCH(int, formato);
        QFETCH(int, agrupamento);
        QFETCH(qint64, limite);
        const TExecucao execucao =
            execucaoEscrita({"A=1,x|~,|2,~|3,\"a;b\"", "B=!arithmetic exception\nlinha 2",
                             "C=", "D=10,um texto mais longo que os outros|11,ç|12,a\nb", "E=1,x"});
        std::vector<TResultadoBase> valores = execucao.resultados();
        valores[4].linhas.clear();
        for (int n = 0; n < 40; ++n)
            valores[4].linhas.push_back(linhaDeTeste(n).mid(0, 2) << linhaDeTeste(n).mid(3, 1));
        valores[4].campos << QStringLiteral("c");
        std::vector<TResultadoBase> compactos;
        for (const TResultadoBase &r : valores)
            compactos.push_back(comoCompacto(r, limite));

        const QByteArray esperada =
            escrever(TFormatoSaida(formato), TAgrupamentoSaida(agrupamento), valores);
        QVERIFY(esperada.contains("arithmetic exception"));
        QCOMPARE(escrever(TFormatoSaida(formato), TAgrupamentoSaida(agrupamento), compactos),
                 esperada);
        // A jsonl line written a row at a time is the object a JSON writer gives whole; a
        // table, the rows aligned all at once.
        if (TFormatoSaida(formato) == TFormatoSaida::Jsonl) {
            for (const QByteArray &linha : esperada.split('\n')) {
                if (!linha.isEmpty())
                    QCOMPARE(QJsonDocument::fromJson(linha).toJson(QJsonDocument::Compact), linha);
            }
        } else if (TFormatoSaida(formato) == TFormatoSaida::Tabela &&
                   TAgrupamentoSaida(agrupamento) == TAgrupamentoSaida::Base) {
            std::vector<QStringList> tabela{valores[4].campos};
            for (const TLinhaTexto linha : valores[4].linhas)
                tabela.push_back(linha.lista());
            QVERIFY(esperada.contains(tabelaAlinhada(tabela).toUtf8()));
        }
    }
};

QTEST_GUILESS_MAIN(TstLinhasCompactas)
#include "tst_linhasCompactas.moc"
