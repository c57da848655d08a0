#include "execucao/formatosSaida.h"
#include "listaTeste.h"
#include "sql/execucaoSql.h"
#include "support/execucaoTeste.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

namespace {

using TLotes = std::vector<std::vector<TResultadoBase>>;

// "valor=contagem: base base ..." per group, in their order.
QString grupo(const QString &valor, const QString &contagem, const QStringList &bases)
{
    return valor + u'=' + contagem + QStringLiteral(": ") + bases.join(u' ');
}

// The groups the SQL window shows, fed the batches as a run feeds it, filed in small slices.
QStringList naJanela(const TLotes &lotes)
{
    TZamListView lista;
    lista.setGroupView(true);
    TExecutaSqlsPorResultado porResultado(lista, 7);
    const TExecucaoEmLotes execucao = execucaoEmLotes(lotes);
    for (const std::vector<int> &lote : execucao.lotes)
        porResultado.adicionar(execucao.execucao, lote);
    porResultado.concluir();
    QStringList grupos;
    for (const TGrupoVisto &v : gruposVistos(lista))
        grupos << grupo(v.grupo.Header, v.grupo.Footer, v.legendas);
    return grupos;
}

// The groups zamdados-sql writes as jsonl, fed the same batches.
QStringList naLinhaDeComando(const TLotes &lotes)
{
    QBuffer saida;
    saida.open(QIODevice::WriteOnly);
    TGravadorResultados gravador(TFormatoSaida::Jsonl, TAgrupamentoSaida::Resultado, saida);
    const TExecucaoEmLotes execucao = execucaoEmLotes(lotes);
    for (const std::vector<int> &lote : execucao.lotes)
        gravador.adicionar(execucao.execucao, lote);
    gravador.concluir(execucao.execucao);
    QStringList grupos;
    for (const QByteArray &linha : saida.data().split('\n')) {
        if (linha.isEmpty())
            continue;
        const QJsonObject objeto = QJsonDocument::fromJson(linha).object();
        QStringList bases;
        for (const QJsonValue &base : objeto.value(QStringLiteral("bases")).toArray())
            bases << base.toString();
        grupos << grupo(objeto.value(QStringLiteral("valor")).toString(),
                        QString::number(objeto.value(QStringLiteral("contagem")).toInteger()),
                        bases);
    }
    return grupos;
}

TResultadoBase resultado(int indice, const QStringList &valores, const QString &erro = {})
{
    TResultadoBase r;
    r.indice = indice;
    r.nome = QStringLiteral("base%1").arg(indice);
    r.erro = erro;
    r.campos = {QStringLiteral("v"), QStringLiteral("w")};
    for (const QString &valor : valores)
        r.linhas.push_back({valor, QStringLiteral("outro campo")});
    return r;
}

} // namespace

Q_DECLARE_METATYPE(TLotes)

// The window grouped by result and zamdados-sql grouped by result show the same groups for
// the same outcomes: the same values heading them in the same order, the same counts and the
// same databases under each.
class TstGruposIguais : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mesmosGrupos_data()
    {
        QTest::addColumn<TLotes>("lotes");
        QTest::addColumn<QStringList>("esperado");

        QTest::newRow("ties, folding, a failure")
            << TLotes{{resultado(0, {"b", "A"}), resultado(1, {}, "sem conexão")},
                      {resultado(2, {"a", "B", "c"}), resultado(3, {}, "Sem conexão")}}
            << QStringList{"A=2: base0 base2", "b=2: base0 base2", "sem conexão=2: base1 base3",
                           "c=1: base2"};
        QTest::newRow("a value twice in one database")
            << TLotes{{resultado(0, {"x", "x", "y"}), resultado(1, {"y"})}}
            << QStringList{"x=2: base0 base0", "y=2: base0 base1"};
        // The engine never hands over such an outcome; should one come, its message alone
        // stands for the database in both.
        QTest::newRow("a failure that kept rows")
            << TLotes{{resultado(0, {"x"}, "tempo esgotado"), resultado(1, {"x"})}}
            << QStringList{"tempo esgotado=1: base0", "x=1: base1"};
    }
    void mesmosGrupos()
    {
        QFETCH(TLotes, lotes);
        QFETCH(QStringList, esperado);

        QCOMPARE(naJanela(lotes), esperado);
        QCOMPARE(naLinhaDeComando(lotes), esperado);
    }

    // NULL and empty text: one group in both, headed by the first (an empty header either way).
    void nuloEVazio()
    {
        const TLotes lotes{{resultado(0, {QString(), QStringLiteral("")}), resultado(1, {"z"})}};
        const QStringList esperado{"=2: base0 base0", "z=1: base1"};
        QCOMPARE(naJanela(lotes), esperado);
        QCOMPARE(naLinhaDeComando(lotes), esperado);
    }

    // Random runs: values with their case changed, failures, batches of different sizes.
    void aoAcaso_data()
    {
        QTest::addColumn<quint32>("semente");
        QTest::addColumn<int>("valores");
        QTest::newRow("few values") << 1u << 6;
        QTest::newRow("many values") << 2u << 400;
        QTest::newRow("mostly distinct") << 3u << 100000;
    }
    void aoAcaso()
    {
        QFETCH(quint32, semente);
        QFETCH(int, valores);

        QRandomGenerator aleatorio(semente);
        TLotes lotes;
        int indice = 0;
        for (int l = 0; l < 12; ++l) {
            std::vector<TResultadoBase> lote;
            const int bases = 1 + int(aleatorio.bounded(5));
            for (int b = 0; b < bases; ++b) {
                if (aleatorio.bounded(8) == 0) {
                    lote.push_back(resultado(indice++, {},
                                             QStringLiteral("falha %1").arg(aleatorio.bounded(2))));
                    continue;
                }
                QStringList linhas;
                const int n = int(aleatorio.bounded(30));
                for (int r = 0; r < n; ++r) {
                    QString valor = QStringLiteral("v%1").arg(aleatorio.bounded(valores));
                    if (aleatorio.bounded(2) == 1)
                        valor = valor.toUpper();
                    linhas << valor;
                }
                lote.push_back(resultado(indice++, linhas));
            }
            lotes.push_back(std::move(lote));
        }
        const QStringList janela = naJanela(lotes);
        QVERIFY(janela.size() > 1);
        QCOMPARE(janela, naLinhaDeComando(lotes));
    }
};

QTEST_MAIN(TstGruposIguais)
#include "tst_gruposIguais.moc"
